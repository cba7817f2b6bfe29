// Row handler of the summary icons whose tooltips are still to come: the
// rows are the layout previews, which the picture handler paints.
#include "pages/sum.h"

#include "pages/pic.h"

INT_PTR sum_IconsItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    return pic_PictureItemHandler(context, message, wParam, lParam, row, kindData);
}
