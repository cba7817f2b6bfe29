// The sheet's counted option-list cache, the constraint states of the items of
// a session with the administrator policy laid over them, and the ranges of
// numeric rows.
#include "engine/pge.h"

#include "dmv_policy.h"
#include "utl.h"
#include "uut.h"

namespace {

ULONGLONG ItemKey(WORD item)
{
    return item;
}

OptionListRef *FindRef(KeyedList *cache, WORD item)
{
    return static_cast<OptionListRef *>(uut_KeyedListFind(cache, ItemKey(item), 0));
}

KeyedList *StatesOf(HWND window)
{
    SettingsSession *session = pge_GetWindowSession(window);
    return session && session->bindingPair ? session->bindingPair->states : nullptr;
}

// The item of a row's slot, 0 outside its items.
WORD RowItemAt(const ControlRow *row, INT index)
{
    const RowItem *item = pge_GetRowItem(row, index);
    return item ? item->item : 0;
}

} // namespace

// ---- option lists ----

// A cached list gains a reference; else the list is built for the sheet's
// current settings and units and cached with one reference.
INT pge_AcquireOptionList(HWND window, HMODULE module, ModelSession *model, WORD item, WORD flags,
                          WCHAR **argument, OptionList **list)
{
    if (list)
        *list = nullptr;
    KeyedList *cache = pge_GetOptionListCache(window);
    SettingsSession *session = pge_GetWindowSession(window);
    if (!cache || !session || !session->sheet || !model)
        return -1;
    OptionListRef *ref = FindRef(cache, item);
    if (ref) {
        ref->refs++;
        if (list)
            *list = ref->list;
        return 0;
    }
    INT units[2] = {};
    if (!uut_GetUnitOptions(session->sheet, units))
        return -1;
    OptionList *built = itm_BuildOptionList(session->sheet->printer, model, item, module, flags, argument,
                                            session->current.document, session->current.device, units);
    if (!built)
        return -2;
    ref = static_cast<OptionListRef *>(GlobalAlloc(GPTR, sizeof(OptionListRef)));
    if (!ref || !uut_KeyedListPush(cache, ItemKey(item), 0, ref)) {
        pge_FreeMemory(ref);
        itm_FreeOptionList(built);
        return -1;
    }
    ref->item = item;
    ref->list = built;
    ref->refs = 1;
    if (list)
        *list = built;
    return 0;
}

// The last reference frees the list and its entry.
INT pge_ReleaseOptionList(HWND window, WORD item)
{
    KeyedList *cache = pge_GetOptionListCache(window);
    OptionListRef *ref = FindRef(cache, item);
    if (!ref)
        return 0;
    if (--ref->refs <= 0) {
        uut_KeyedListRemove(cache, ItemKey(item), 0);
        itm_FreeOptionList(ref->list);
        GlobalFree(ref);
    }
    return 1;
}

OptionList *pge_FindOptionList(MessageContext *context, WORD item)
{
    if (!context)
        return nullptr;
    OptionListRef *ref = FindRef(pge_GetOptionListCache(context->window), item);
    return ref ? ref->list : nullptr;
}

OptionList *pge_GetRowOptionList(HWND window, const ControlRow *row, INT index)
{
    WORD item = RowItemAt(row, index);
    OptionListRef *ref = item ? FindRef(pge_GetOptionListCache(window), item) : nullptr;
    return ref ? ref->list : nullptr;
}

OptionList *pge_GetCurrentOptionList(HWND window, const ControlRow *row)
{
    return pge_GetRowOptionList(window, row, pge_GetCurrentIndex(window, row));
}

const WCHAR *pge_GetItemListName(HWND window, const ControlRow *row, INT index)
{
    OptionList *list = pge_GetRowOptionList(window, row, index);
    return list ? itm_GetOptionListName(list) : nullptr;
}

// The first entry equal to the value, -1 when none is.
INT pge_FindOptionByValue(const OptionList *list, const void *value, WORD type)
{
    if (!list || !value || !list->entries)
        return -1;
    for (INT i = 0; i < list->count; i++)
        if (itm_CompareValues(type, &list->entries[i].value, value) == 0)
            return i;
    return -1;
}

// The entry of the item's current value; a list acquired here stays until the sheet ends.
INT pge_FindCurrentOptionEntry(MessageContext *context, WORD item, OptionEntry **entry)
{
    if (entry)
        *entry = nullptr;
    if (!context || !entry)
        return 0;
    OptionList *list = pge_FindOptionList(context, item);
    if (!list && pge_AcquireOptionList(context->window, utl_ResourceModule(), context->model, item, 0, nullptr,
                                       &list) != 0)
        return 0;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot read = {};
    if (itm_GetValue(item, context->document, context->device, &type, &size, &read) != ITM_STATUS_OK)
        return 0;
    ValueSlot value = {};
    if (!itm_PutValue(type, &value, type == ITEM_TYPE_STRING ? read.pointer : &read))
        return 0;
    INT index = pge_FindOptionByValue(list, &value, type);
    if (index < 0)
        return 0;
    *entry = &list->entries[index];
    return 1;
}

INT pge_GetCurrentOption(MessageContext *context, WORD item, const WCHAR **text)
{
    OptionEntry *entry = nullptr;
    if (!text || !pge_FindCurrentOptionEntry(context, item, &entry))
        return 0;
    *text = entry->text;
    return 1;
}

// ---- item states ----

// States already there gain a holder: they go with the last binding that
// holds them, so a page unbound after a refused apply leaves the states of
// pages still bound in place.
INT pge_CreateItemStates(HWND window, WORD item, INT optionCount)
{
    KeyedList *states = StatesOf(window);
    if (!states || optionCount < 0)
        return -1;
    ItemStates *present = static_cast<ItemStates *>(uut_KeyedListFind(states, ItemKey(item), 0));
    if (present) {
        present->refs++;
        return 2;
    }
    ItemStates *record = static_cast<ItemStates *>(GlobalAlloc(GPTR, sizeof(ItemStates)));
    if (!record)
        return -1;
    record->item = item;
    record->optionCount = optionCount;
    record->refs = 1;
    bool ok = (record->whole = cst_NewResult()) != nullptr;
    if (ok && optionCount > 0)
        ok = (record->options = static_cast<ConstraintResult **>(
                  GlobalAlloc(GPTR, optionCount * sizeof(ConstraintResult *)))) != nullptr;
    for (INT i = 0; ok && i < optionCount; i++)
        ok = (record->options[i] = cst_NewResult()) != nullptr;
    if (ok && !uut_KeyedListPush(states, ItemKey(item), 0, record))
        ok = false;
    if (!ok) {
        pge_FreeItemStates(item, nullptr, record);
        return -1;
    }
    return 0;
}

// One holder less; the last frees the states.
INT pge_ReleaseItemStates(WORD item, KeyedList *states)
{
    ItemStates *record = static_cast<ItemStates *>(uut_KeyedListFind(states, ItemKey(item), 0));
    if (!record)
        return 1;
    if (--record->refs <= 0)
        pge_FreeItemStates(item, states, record);
    return 1;
}

// Unlinks the record from the list when one is given, frees its results and it.
INT pge_FreeItemStates(WORD item, KeyedList *states, ItemStates *record)
{
    if (!record)
        return 1;
    if (states && uut_KeyedListFind(states, ItemKey(item), 0) == record)
        uut_KeyedListRemove(states, ItemKey(item), 0);
    if (record->options) {
        for (INT i = 0; i < record->optionCount; i++)
            cst_FreeResult(record->options[i]);
        GlobalFree(record->options);
    }
    cst_FreeResult(record->whole);
    GlobalFree(record);
    return 1;
}

ItemStates *pge_FindItemStates(HWND window, WORD item)
{
    return static_cast<ItemStates *>(uut_KeyedListFind(StatesOf(window), ItemKey(item), 0));
}

ConstraintResult *pge_GetItemOptionResult(ItemStates *states, INT option)
{
    if (!states || !states->options || option < 0 || option >= states->optionCount)
        return nullptr;
    return states->options[option];
}

ConstraintResult *pge_FindOptionResult(HWND window, WORD item, INT option)
{
    return pge_GetItemOptionResult(pge_FindItemStates(window, item), option);
}

namespace {

INT ReadResult(const ConstraintResult *result, SHORT *code, INT *extra)
{
    if (!result || !code)
        return 0;
    *code = result->code;
    // The core's result keeps its conflict bits where the extra value stood.
    if (extra)
        *extra = result->conflictBits;
    return 1;
}

} // namespace

// The administrator policy of the item decides first: hidden 6, dimmed 1,
// shown 0; otherwise the whole-item result's code.
INT pge_GetItemState(HWND window, WORD item, SHORT *code, INT *extra)
{
    if (!code)
        return 0;
    SheetState *sheet = pge_GetSheetState(window);
    WORD flags = 0;
    if (sheet && sheet->model && dmv_GetPolicyForItem(item, sheet->model->policy, &flags)) {
        if (flags & POLICY_HIDE) {
            *code = PGE_STATE_HIDDEN;
            return 1;
        }
        if (flags & POLICY_DIMOUT) {
            *code = PGE_STATE_DISABLED;
            return 1;
        }
        if (flags & POLICY_SHOW) {
            *code = PGE_STATE_SELECTABLE;
            return 1;
        }
    }
    ItemStates *states = pge_FindItemStates(window, item);
    return states ? ReadResult(states->whole, code, extra) : 0;
}

INT pge_SetItemState(HWND window, WORD item, SHORT code)
{
    ItemStates *states = pge_FindItemStates(window, item);
    if (!states || !states->whole)
        return 0;
    states->whole->code = code;
    return 1;
}

INT pge_GetOptionState(HWND window, WORD item, INT option, SHORT *code, INT *extra)
{
    return ReadResult(pge_FindOptionResult(window, item, option), code, extra);
}

INT pge_SetOptionState(HWND window, WORD item, INT option, SHORT code)
{
    ConstraintResult *result = pge_FindOptionResult(window, item, option);
    if (!result)
        return 0;
    result->code = code;
    return 1;
}

INT pge_GetControlState(HWND window, const ControlRow *row, SHORT *code, INT *extra)
{
    WORD item = pge_GetCurrentItemId(window, row);
    return item ? pge_GetItemState(window, item, code, extra) : 0;
}

INT pge_GetDependentItems(HWND window, const ControlRow *row, const WORD **items, WORD *count)
{
    if (!items || !count)
        return 0;
    WORD item = pge_GetCurrentItemId(window, row);
    ItemStates *states = item ? pge_FindItemStates(window, item) : nullptr;
    if (!states || !states->whole)
        return 0;
    *items = states->whole->items;
    *count = states->whole->itemCount;
    return 1;
}

// ---- numeric ranges ----

namespace {

// Fixed ranges of combo rows that take a typed number.
struct ComboRange {
    WORD item;
    INT minimum;
    INT maximum;
};
const ComboRange kComboRanges[] = {
    {ITEM_STAMP_FONT_HEIGHT, 7, 600},
    {ITEM_ANNOTATION_FONT_HEIGHT, 5, 24},
    {ITEM_NUMERIC_CHOICE, 50, 240},
};

} // namespace

// Combo rows by their item; other rows by the kind of the current item's list.
INT pge_GetNumericRange(MessageContext *context, const ControlRow *row, INT *minimum, INT *maximum)
{
    if (!context || !row || !minimum || !maximum)
        return 0;
    if (row->kind == PGE_KIND_COMBO) {
        ValueRecord *value = pge_GetCurrentValue(context->window, row);
        if (!value)
            return 0;
        for (const ComboRange &range : kComboRanges)
            if (range.item == value->item) {
                *minimum = range.minimum;
                *maximum = range.maximum;
            }
        return 1;
    }
    OptionList *list = pge_GetCurrentOptionList(context->window, row);
    if (!list)
        return 0;
    switch (list->kind) {
    case ITM_CONTROL_LIST:
        *minimum = 1;
        *maximum = list->count;
        return 1;
    case ITM_CONTROL_RANGE:
    case ITM_CONTROL_RANGE2: {
        if (list->count < 2 || !list->entries)
            return 0;
        WORD type = list->kind == ITM_CONTROL_RANGE ? list->valueType : ITEM_TYPE_SHORT;
        *minimum = itm_ReadIntValue(type, &list->entries[0].value);
        *maximum = itm_ReadIntValue(type, &list->entries[1].value);
        return 1;
    }
    default:
        return 0;
    }
}
