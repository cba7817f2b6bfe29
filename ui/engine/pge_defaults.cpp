// Restoring defaults: one setting through the conflict rules, a page's rows,
// and a row that follows the item another row shows.
#include "engine/pge_values.h"

#include "cst.h"
#include "itm_behav.h"

namespace {

// Whether restore-defaults visits the row: it has a control and items and is not flagged 2.
bool Defaultable(const ControlRow *row)
{
    if (row->controlId == PGE_PAGE_CONTROL || row->itemCount <= 0)
        return false;
    return !row->flags || !(*row->flags & PGE_ROW_NO_DEFAULTS);
}

// The page's rows of the context, or false.
bool ContextRows(MessageContext *context, const ControlRow **rows, INT *count)
{
    HWND window = pge_GetContextWindow(context);
    return window && pge_GetPageRows(window, pge_GetPageIndex(context), rows, count) && *rows;
}

} // namespace

// Writes the item's model default as a default change, its conflicts resolved.
INT pge_ApplyItemDefault(HWND window, ModelSession *session, DocumentSettings *document, WORD item,
                         DeviceSettings *device)
{
    if (item == ITEM_DM_COPIES)
        return itm_ApplyItemDefault(session, document, item, device) ? 1 : 0;
    SheetState *sheet = pge_GetSheetState(window);
    if (!sheet || !session || !document || !device)
        return 0;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value;
    value.raw = 0;
    INT found = itm_GetItemDefault(session, item, &type, &size, &value);
    if (found == 2)
        return 1;
    if (found != 1)
        return 0;
    INT answer = 0;
    ConstraintResult *result = cst_NewResult();
    if (result && cst_CheckChange(3, sheet->printer, session, document, device, nullptr, item, type, &value, result,
                                  nullptr, 0) == CST_OK) {
        WORD *changed = nullptr;
        pge_ResolveConflict(window, sheet->printer, PGE_MODE_DEFAULT, session, document, device, item, type, &value,
                            &changed, result);
        pge_FreeMemory(changed);
        answer = 1;
    }
    cst_FreeResult(result);
    itm_FreeItemDefault(item, &value, type);
    return answer;
}

// The slots of the rows that restore-defaults visits.
INT pge_CountDefaultableSlots(MessageContext *context, INT *count)
{
    const ControlRow *rows = nullptr;
    INT rowCount = 0;
    if (!count)
        return 0;
    *count = 0;
    if (!ContextRows(context, &rows, &rowCount))
        return 0;
    for (INT i = 0; i < rowCount; ++i)
        if (Defaultable(&rows[i]))
            *count += rows[i].itemCount;
    return 1;
}

// Each visited slot's default; the ids restored are handed out zero-ended.
INT pge_ResetPageToDefaults(MessageContext *context, DocumentSettings *document, DeviceSettings *device,
                            INT *count, WORD **ids)
{
    const ControlRow *rows = nullptr;
    INT rowCount = 0;
    INT slots = 0;
    if (!count || !ids)
        return 0;
    *count = 0;
    *ids = nullptr;
    if (!ContextRows(context, &rows, &rowCount) || !pge_CountDefaultableSlots(context, &slots))
        return 0;
    WORD *list = static_cast<WORD *>(GlobalAlloc(GPTR, (slots + 1) * sizeof(WORD)));
    if (!list)
        return 0;
    HWND window = pge_GetContextWindow(context);
    ModelSession *session = pge_GetModelData(context);
    INT n = 0;
    for (INT r = 0; r < rowCount; ++r) {
        const ControlRow *row = &rows[r];
        if (!Defaultable(row))
            continue;
        for (INT i = 0; i < row->itemCount; ++i) {
            WORD item = row->items[i].item;
            if (pge_ApplyItemDefault(window, session, document, item, device) == 1)
                list[n++] = item;
        }
    }
    *count = n;
    *ids = list;
    return 1;
}

// Takes the current item of the other row as this row's current item.
INT pge_SyncRowSelection(HWND window, MessageContext *context, const ControlRow *row, INT pageIndex,
                         INT controlId)
{
    (void)context;
    const ControlRow *other = pge_FindRowByControlId(window, pageIndex, static_cast<DWORD>(controlId));
    if (!other || !row)
        return 0;
    WORD item = pge_GetCurrentItemId(window, other);
    INT index = 0;
    if (!item || !pge_FindItemIndex(row, item, &index))
        return 0;
    return pge_SetCurrentIndex(window, row, index);
}
