// The table of control kinds and their default handlers, and the showing of
// a control by the constraint state of its value.
#include "controls/ctl.h"

#include "engine/pge.h"
#include "engine/pge_values.h"

#include "itm_option.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

#include <cstring>

const ControlKindRow ControlKindTable[CTL_KIND_ROWS + 1] = {
    {PGE_KIND_COMBO, ctl_ComboHandler},
    {PGE_KIND_LIST, ctl_ListHandler},
    {PGE_KIND_EDIT, ctl_EditHandler},
    {PGE_KIND_RADIO, ctl_RadioGroupHandler},
    {PGE_KIND_BUTTON, ctl_PushButtonHandler},
    {PGE_KIND_CHECK, ctl_CheckBoxHandler},
    {PGE_KIND_SCROLL, ctl_ScrollBarHandler},
    {PGE_KIND_UPDOWN, ctl_UpDownHandler},
    {PGE_KIND_TEXT, ctl_TextHandler},
    {PGE_KIND_ENTRY_TEXT, ctl_StaticTextHandler},
    {PGE_KIND_TRACKBAR, ctl_TrackbarHandler},
    {PGE_KIND_ICON, ctl_IconDisplayHandler},
    {PGE_KIND_STATE, ctl_StateOnlyHandler},
    {0, nullptr},
};

RowHandler ctl_GetKindHandler(WORD kind)
{
    const ControlKindRow *row = ControlKindTable;
    for (; row->handler; ++row)
        if ((WORD)(row->kind & 0xFFFF) == kind)
            break;
    return row->handler;
}

INT ctl_ApplyShowState(HWND control, SHORT state)
{
    if (!control)
        return 1;
    BOOL hidden = state == PGE_STATE_HIDDEN;
    BOOL disabled = hidden || state == PGE_STATE_DISABLED || state == PGE_STATE_LABEL_DISABLED;
    EnableWindow(control, !disabled);
    ShowWindow(control, hidden ? SW_HIDE : SW_SHOW);
    return 1;
}

INT ctl_ApplyEditShowState(HWND control, SHORT state)
{
    if (!control)
        return 1;
    BOOL hidden = state == PGE_STATE_HIDDEN;
    EnableWindow(control, !(hidden || state == PGE_STATE_DISABLED));
    ShowWindow(control, hidden ? SW_HIDE : SW_SHOW);
    SendMessageW(control, EM_SETREADONLY, state == CTL_STATE_READ_ONLY, 0);
    return 1;
}

namespace {

HWND ControlOf(HWND page, const ControlRow *row)
{
    DWORD controlId = 0;
    if (!page || !pge_GetControlId(row, &controlId))
        return nullptr;
    return controlId == PGE_PAGE_CONTROL ? page : GetDlgItem(page, (INT)controlId);
}

}  // namespace

HWND ctl_GetRowControl(MessageContext *context, const ControlRow *row)
{
    return ControlOf(pge_GetContextWindow(context), row);
}

INT ctl_UpdateControlState(HWND page, const ControlRow *row, SHORT *state)
{
    HWND control = ControlOf(page, row);
    if (!control)
        return 0;
    SHORT code = 0;
    INT extra = 0;
    if (!pge_GetControlState(page, row, &code, &extra))
        return 0;
    if (row->kind == PGE_KIND_EDIT)
        ctl_ApplyEditShowState(control, code);
    else
        ctl_ApplyShowState(control, code);
    if (state)
        *state = code;
    return 1;
}

UINT ctl_NotifyCode(UINT message, LPARAM lParam)
{
    if (message != WM_NOTIFY || !lParam)
        return 0;
    return ((const NMHDR *)lParam)->code;
}

INT ctl_IsShowPass(UINT message, LPARAM lParam)
{
    return message == PGE_MSG_REFRESH || ctl_NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE;
}

void ctl_PutNumber(WORD type, INT number, ValueSlot *slot)
{
    if (!slot)
        return;
    slot->raw = 0;
    size_t size = 4;
    if (type == ITEM_TYPE_BYTE)
        size = 1;
    else if (type == ITEM_TYPE_SHORT || type == ITEM_TYPE_WORD)
        size = 2;
    std::memcpy(slot->bytes, &number, size);
}

INT ctl_ApplyRowValue(MessageContext *context, const ControlRow *row, const void *value)
{
    const ValueRecord *current = pge_GetCurrentValue(pge_GetContextWindow(context), row);
    if (!current || !value)
        return PGE_CHOICE_FAILED;
    WORD *changed = nullptr;
    INT answer = pge_ApplyUserChoice(context, row, current, value, &changed);
    if (answer == PGE_CHOICE_ACCEPTED && pge_RequestRefresh(context, 1, changed, row))
        return answer;
    pge_FreeMemory(changed);
    return answer;
}

INT ctl_AddChangedIds(MessageContext *context, const WORD *ids, INT count)
{
    if (!context)
        return 0;
    WORD *old = pge_GetChangedIds(context);
    INT held = 0;
    while (old && old[held])
        ++held;
    INT added = ids && count > 0 ? count : 0;
    WORD *list = (WORD *)GlobalAlloc(GPTR, (SIZE_T)(held + added + 1) * sizeof(WORD));
    if (!list)
        return 0;
    if (held)
        std::memcpy(list, old, (size_t)held * sizeof(WORD));
    // A 0 among the new ids would end the list early: it is left out.
    INT n = held;
    for (INT i = 0; i < added; ++i)
        if (ids[i])
            list[n++] = ids[i];
    pge_SetChangedIds(context, list);
    pge_FreeMemory(old);
    return 1;
}

INT ctl_TestControlValue(MessageContext *context, HWND page, const ControlProbe *probe, INT *result)
{
    if (!context || !page || !probe || !result)
        return 0;
    const ControlRow *rows = nullptr;
    INT count = 0;
    if (!pge_GetPageRows(page, pge_GetPageIndex(context), &rows, &count) || !rows)
        return 0;
    const ControlRow *row = nullptr;
    for (INT i = 0; i < count && !row; ++i)
        if (rows[i].controlId == probe->controlId)
            row = &rows[i];
    if (!row)
        return 0;
    const ValueRecord *current = pge_GetCurrentValue(page, row);
    *result = 0;
    if (!current || current->item != probe->item)
        return 1;
    if (probe->compare == 1 && itm_ReadIntValue(current->type, &current->value) != probe->value)
        return 1;
    *result = 1;
    return 1;
}

INT ctl_ReloadItemOptions(HWND page, INT pageIndex, WORD item)
{
    (void)pageIndex;
    SettingsSession *session = pge_GetWindowSession(page);
    KeyedList *cache = pge_GetOptionListCache(page);
    if (!session || !session->sheet || !session->bindingPair || !cache)
        return 0;
    // The cached list and its states are dropped whatever their holders, as
    // the page rebuilds them for every holder at once.
    OptionListRef *ref = (OptionListRef *)uut_KeyedListFind(cache, item, 0);
    INT refs = ref ? ref->refs : 1;
    if (ref) {
        uut_KeyedListRemove(cache, item, 0);
        itm_FreeOptionList(ref->list);
        GlobalFree(ref);
    }
    KeyedList *states = session->bindingPair->states;
    INT holders = 1;
    if (ItemStates *old = (ItemStates *)uut_KeyedListFind(states, item, 0)) {
        holders = old->refs;
        pge_FreeItemStates(item, states, old);
    }
    OptionList *list = nullptr;
    if (pge_AcquireOptionList(page, utl_ResourceModule(), session->sheet->model, item, 0, nullptr, &list) != 0)
        return 0;
    if (OptionListRef *fresh = (OptionListRef *)uut_KeyedListFind(cache, item, 0))
        fresh->refs = refs;
    if (pge_CreateItemStates(page, item, itm_GetOptionListCount(list)) == -1)
        return 0;
    if (ItemStates *fresh = (ItemStates *)uut_KeyedListFind(states, item, 0))
        fresh->refs = holders;
    return 1;
}
