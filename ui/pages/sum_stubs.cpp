// Row handlers of the summary icons whose drawing is still to come: each
// runs only the default handler of its row's kind.
#include "pages/sum.h"

#include "engine/pge.h"

INT_PTR sum_IconsItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    RowHandler fallback = pge_GetDefaultHandler(context);
    return fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
}
