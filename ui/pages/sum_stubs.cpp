// The summary functions whose bodies are still to come keep today's
// behaviour: the icon rows are painted by the picture handler, and no tree is
// built.
#include "pages/sum.h"

#include "pages/pic.h"

INT_PTR sum_IconsItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    return pic_PictureItemHandler(context, message, wParam, lParam, row, kindData);
}

namespace {
// The end mark is the only node, so a walk that stops at SUM_LIST_END visits nothing, yet the
// caller still gets a list and not null.
const SummaryNode kEmpty[] = {{SUM_LIST_END, 0, nullptr}};
}

const SummaryNode *sum_RootTemplate()
{
    return kEmpty;
}

INT sum_ShowTree(MessageContext *, HWND window, ModelSession *, const DocumentSettings *, INT, INT treeId)
{
    HWND tree = GetDlgItem(window, treeId);
    if (!tree)
        return 0;
    // TVI_ROOT deletes every item at once, so no lines of an earlier tree stay behind.
    SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
    return 1;
}

INT sum_BuildTree(MessageContext *, HWND, ModelSession *, DocumentSettings *, const SummaryNode *, HTREEITEM, INT,
                  INT, INT *changed)
{
    // With no line built, none below can carry the star.
    if (changed)
        *changed = 0;
    return 1;
}

INT sum_ValueText(HWND, ModelSession *, DeviceSettings *, INT, HTREEITEM, DocumentSettings *, const SummaryNode *,
                  WCHAR *text, INT textChars, INT *changed)
{
    // Even the terminator needs one character of room, so a textChars of 0 leaves the buffer
    // untouched.
    if (text && textChars > 0)
        text[0] = 0;
    if (changed)
        *changed = 0;
    return SUM_VALUE_LEFT_OUT;
}

INT sum_CreateIcons(MessageContext *)
{
    return 1;
}

INT sum_UpdateIconRects(MessageContext *, INT)
{
    return 1;
}

INT sum_FillIconTexts(HWND, DocumentSettings *, SummaryIconRecord *record)
{
    if (!record)
        return 0;
    // Clearing both fields drops whatever an earlier fill left in the record.
    for (SummaryIconEntry &entry : record->entries) {
        entry.shown = 0;
        entry.text[0] = 0;
    }
    return 1;
}
