// Row handlers of the picture controls whose drawing is still to come: each
// runs only the default handler of its row's kind.
#include "pages/pic.h"

#include "engine/pge.h"

INT_PTR pic_PictureItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData)
{
    RowHandler fallback = pge_GetDefaultHandler(context);
    return fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
}
