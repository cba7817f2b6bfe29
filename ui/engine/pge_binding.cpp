// Bindings of a page's controls: one ControlBinding per control and page
// window with a value slot per item of its row, bound with the page's option
// lists and item states and released with them, and the accessors of the slots.
#include "engine/pge.h"

#include "uut.h"
#include "utl.h"

#include <cstring>

namespace {

ULONGLONG WindowKey(HWND window)
{
    return static_cast<ULONGLONG>(reinterpret_cast<UINT_PTR>(window));
}

KeyedList *BindingsOf(HWND window)
{
    SettingsSession *session = pge_GetWindowSession(window);
    return session && session->bindingPair ? session->bindingPair->bindings : nullptr;
}

// Undoes what binding did for the rows before rowLimit and for the first
// itemLimit items of row rowLimit. Only a row whose binding is still there gives
// its items' references back, so a page unbound twice, or a failed bind, never
// takes the references that other pages hold.
void UnbindRows(HWND window, SettingsSession *session, const ControlRow *rows, INT count, INT rowLimit,
                INT itemLimit)
{
    KeyedList *bindings = session->bindingPair->bindings;
    KeyedList *states = session->bindingPair->states;
    for (INT r = 0; r < count && r <= rowLimit; r++) {
        const ControlRow &row = rows[r];
        if (row.itemCount <= 0 || !row.items)
            continue;
        if (!pge_UnbindControl(window, row.controlId, bindings))
            continue;
        INT items = r < rowLimit ? row.itemCount : itemLimit;
        for (INT i = 0; i < items && i < row.itemCount; i++) {
            pge_ReleaseOptionList(window, row.items[i].item);
            pge_ReleaseItemStates(row.items[i].item, states);
        }
    }
}

} // namespace

// Binds every row and item; any failure unbinds what this call bound and answers 0.
INT pge_BindPageControls(HWND window, MessageContext *context, SettingsSession *session, const ControlRow *rows,
                         INT count)
{
    HMODULE module = utl_ResourceModule();
    if (!context || !context->model || !module || !session || !session->bindingPair ||
        !session->bindingPair->bindings || !session->bindingPair->states || !pge_GetOptionListCache(window))
        return 0;
    if (!rows || count <= 0)
        return 1;
    for (INT r = 0; r < count; r++) {
        const ControlRow &row = rows[r];
        if (row.itemCount <= 0 || !row.items)
            continue;
        INT bound = pge_BindControl(window, &row, session->bindingPair->bindings);
        if (bound == -1) {
            UnbindRows(window, session, rows, count, r, 0);
            return 0;
        }
        // A row bound already holds its lists and states.
        if (bound == 2)
            continue;
        for (INT i = 0; i < row.itemCount; i++) {
            WORD item = row.items[i].item;
            OptionList *list = nullptr;
            INT acquired = pge_AcquireOptionList(window, module, context->model, item, 0, nullptr, &list);
            if (acquired == -2)
                continue;
            INT options = acquired == 0 ? itm_GetOptionListCount(list) : -1;
            if (options < 0 || pge_CreateItemStates(window, item, options) == -1) {
                if (acquired == 0)
                    pge_ReleaseOptionList(window, item);
                UnbindRows(window, session, rows, count, r, i);
                return 0;
            }
        }
    }
    return 1;
}

// Unbinds every row of the page with its items' lists and states.
INT pge_UnbindPageControls(HWND window, SettingsSession *session, const ControlRow *rows, INT count)
{
    if (!session || !session->bindingPair || !rows)
        return 1;
    UnbindRows(window, session, rows, count, count, 0);
    return 1;
}

// {control id, current index -6, a slot per item preset with its setting id}.
INT pge_BindControl(HWND window, const ControlRow *row, KeyedList *bindings)
{
    if (!row || !bindings || row->itemCount <= 0 || !row->items)
        return -1;
    if (uut_KeyedListFind(bindings, row->controlId, WindowKey(window)))
        return 2;
    SIZE_T bytes = sizeof(ControlBinding) + row->itemCount * sizeof(BindingSlot);
    ControlBinding *binding = static_cast<ControlBinding *>(GlobalAlloc(GPTR, bytes));
    if (!binding)
        return -1;
    binding->controlId = static_cast<INT>(row->controlId);
    binding->currentIndex = PGE_NO_INDEX;
    binding->slotCount = row->itemCount;
    binding->slots = reinterpret_cast<BindingSlot *>(binding + 1);
    for (INT i = 0; i < row->itemCount; i++) {
        binding->slots[i].optionIndex = -1;
        binding->slots[i].value.item = row->items[i].item;
    }
    if (!uut_KeyedListPush(bindings, row->controlId, WindowKey(window), binding)) {
        GlobalFree(binding);
        return -1;
    }
    return 0;
}

INT pge_UnbindControl(HWND window, DWORD controlId, KeyedList *bindings)
{
    void *binding = uut_KeyedListFind(bindings, controlId, WindowKey(window));
    if (!binding)
        return 0;
    uut_KeyedListRemove(bindings, controlId, WindowKey(window));
    GlobalFree(binding);
    return 1;
}

ControlBinding *pge_FindControlBinding(HWND window, const ControlRow *row)
{
    if (!row)
        return nullptr;
    return static_cast<ControlBinding *>(uut_KeyedListFind(BindingsOf(window), row->controlId, WindowKey(window)));
}

// A row of one item always stands at index 0.
INT pge_GetCurrentIndex(HWND window, const ControlRow *row)
{
    if (row && row->itemCount == 1)
        return 0;
    ControlBinding *binding = pge_FindControlBinding(window, row);
    return binding ? binding->currentIndex : -1;
}

INT pge_SetCurrentIndex(HWND window, const ControlRow *row, INT index)
{
    ControlBinding *binding = pge_FindControlBinding(window, row);
    if (!binding || index < 0 || index >= binding->slotCount)
        return 0;
    binding->currentIndex = index;
    return 1;
}

INT pge_GetSlotOptionIndex(HWND window, const ControlRow *row, INT slot)
{
    ControlBinding *binding = pge_FindControlBinding(window, row);
    if (!binding || slot < 0 || slot >= binding->slotCount)
        return -1;
    return binding->slots[slot].optionIndex;
}

INT pge_GetCurrentOptionIndex(HWND window, const ControlRow *row)
{
    return pge_GetSlotOptionIndex(window, row, pge_GetCurrentIndex(window, row));
}

ValueRecord *pge_GetSlotValue(MessageContext *context, const ControlRow *row, INT slot)
{
    if (!context)
        return nullptr;
    ControlBinding *binding = pge_FindControlBinding(context->window, row);
    if (!binding || slot < 0 || slot >= binding->slotCount)
        return nullptr;
    return &binding->slots[slot].value;
}

ValueRecord *pge_GetCurrentValue(HWND window, const ControlRow *row)
{
    ControlBinding *binding = pge_FindControlBinding(window, row);
    INT index = pge_GetCurrentIndex(window, row);
    if (!binding || index < 0 || index >= binding->slotCount)
        return nullptr;
    return &binding->slots[index].value;
}

WORD pge_GetCurrentItemId(HWND window, const ControlRow *row)
{
    ValueRecord *value = pge_GetCurrentValue(window, row);
    return value ? value->item : 0;
}

INT pge_GetValueFields(const ValueRecord *value, WORD *item, WORD *type, DWORD *size, const ValueSlot **data)
{
    if (!value)
        return 0;
    if (item)
        *item = value->item;
    if (type)
        *type = value->type;
    if (size)
        *size = value->size;
    if (data)
        *data = &value->value;
    return 1;
}

INT pge_GetValueId(const ValueRecord *value, WORD *item)
{
    return item ? pge_GetValueFields(value, item, nullptr, nullptr, nullptr) : 0;
}

INT pge_GetValueType(const ValueRecord *value, WORD *type)
{
    return type ? pge_GetValueFields(value, nullptr, type, nullptr, nullptr) : 0;
}

INT pge_GetValueData(const ValueRecord *value, const ValueSlot **data)
{
    return data ? pge_GetValueFields(value, nullptr, nullptr, nullptr, data) : 0;
}

// Only a record that shows a resource string can take another string id.
INT pge_CloneValueWithInt(const TextSpec *textData, INT stringId, TextSpec **copy)
{
    if (!copy)
        return 0;
    *copy = nullptr;
    if (!textData || textData->mode != PGE_TEXT_MODE_STRING)
        return 0;
    TextSpec *record = static_cast<TextSpec *>(GlobalAlloc(GPTR, sizeof(TextSpec)));
    if (!record)
        return 0;
    memcpy(record, textData, sizeof(TextSpec));
    record->stringId = stringId;
    *copy = record;
    return 1;
}
