// The value passes of a page (load, selections, constraint states) and the
// path of a user's choice.
#include "engine/pge_values.h"

#include "cst.h"
#include "dmv_policy.h"
#include "itm.h"
#include "itm_option.h"

namespace {

// Codes under which an item or option can be chosen.
bool Selectable(SHORT code)
{
    // Both codes count alike wherever a current item is picked or kept; any other code makes the
    // item lose its place as the current one.
    return code == 0 || code == 15;
}

// Reads the row's settings into the slots of its binding; pseudo items keep theirs.
bool LoadRow(HWND window, DocumentSettings *document, DeviceSettings *device, const ControlRow *row)
{
    // A row without a binding in this window counts as loaded, so it doesn't fail the rest of the
    // page.
    ControlBinding *binding = pge_FindControlBinding(window, row);
    if (!binding)
        return true;
    for (INT i = 0; i < row->itemCount; ++i) {
        WORD item = row->items[i].item;
        // Numbers from PGE_PSEUDO_ITEM upwards are not read from the settings, so whatever the
        // slot holds survives a reload.
        if (item >= PGE_PSEUDO_ITEM)
            continue;
        // Slots run parallel to the row's items, so index i means the same entry in both. Only
        // type, size and value are written; the item number in the slot, which the later passes
        // read, is not touched here.
        ValueRecord *v = &binding->slots[i].value;
        if (itm_GetValue(item, document, device, &v->type, &v->size, &v->value) != ITM_STATUS_OK)
            return false;
    }
    return true;
}

// The printer and model of the window's sheet.
bool SheetPrinter(HWND window, HANDLE *printer)
{
    SheetState *sheet = pge_GetSheetState(window);
    if (!sheet)
        return false;
    *printer = sheet->printer;
    return true;
}

} // namespace

// Every bound setting of the rows into its slot.
INT pge_LoadPageValues(MessageContext *context, const ControlRow *rows, INT count)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!context || !rows || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    HWND window = pge_GetContextWindow(context);
    // Stops at the first row that can't be read. Rows before it already hold fresh values, so
    // after a 0 the page may be partly loaded.
    for (INT i = 0; i < count; ++i)
        if (!LoadRow(window, document, device, &rows[i]))
            return 0;
    return 1;
}

// One row's settings into its slots.
INT pge_ReloadRowValues(MessageContext *context, const ControlRow *row)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!context || !row || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    return LoadRow(pge_GetContextWindow(context), document, device, row) ? 1 : 0;
}

// The current item of each bound row (the first selectable one unless the
// current one still is) and the option index of each slot of an enumerated list.
INT pge_UpdateSelections(MessageContext *context, const ControlRow *rows, INT count)
{
    // Uses the slot values and the item states as they stand, so both must be up to date before
    // this call. A 0 can come after some rows have already been changed.
    if (!context || !rows)
        return 0;
    HWND window = pge_GetContextWindow(context);
    for (INT r = 0; r < count; ++r) {
        const ControlRow *row = &rows[r];
        ControlBinding *binding = pge_FindControlBinding(window, row);
        if (!binding)
            continue;
        // An index outside the row is turned into PGE_NO_INDEX first, because the index is used on
        // the slots right below.
        if (binding->currentIndex < 0 || binding->currentIndex >= row->itemCount)
            binding->currentIndex = PGE_NO_INDEX;
        if (binding->currentIndex != PGE_NO_INDEX) {
            WORD item = binding->slots[binding->currentIndex].value.item;
            SHORT code = 0;
            // An item without an option list can't stay current. This is tested before the state
            // is asked for, so a missing list only drops the selection, while a failed state query
            // ends the pass.
            if (!pge_FindOptionList(context, item))
                binding->currentIndex = PGE_NO_INDEX;
            else if (!pge_GetItemState(window, item, &code, nullptr))
                return 0;
            else if (!Selectable(code))
                binding->currentIndex = PGE_NO_INDEX;
        }
        for (INT i = 0; i < row->itemCount; ++i) {
            BindingSlot *slot = &binding->slots[i];
            WORD item = slot->value.item;
            OptionList *list = pge_FindOptionList(context, item);
            if (!list)
                continue;
            SHORT code = 0;
            if (!pge_GetItemState(window, item, &code, nullptr))
                return 0;
            // Takes the first selectable item and then leaves the index alone. With codes 3, 0 and
            // 15 and no current item, index 1 is chosen; had index 2 been current, its code 15
            // would have kept it.
            if (binding->currentIndex == PGE_NO_INDEX && Selectable(code))
                binding->currentIndex = i;
            // Only on/off and list items have an option to point at. For other kinds the slot's
            // option index is left as it was.
            WORD kind = itm_GetOptionListKind(list);
            if (kind == ITM_CONTROL_ONOFF || kind == ITM_CONTROL_LIST)
                slot->optionIndex = pge_FindOptionByValue(list, &slot->value.value, slot->value.type);
        }
    }
    // A row with a single item has no alternative, so that item becomes current even if it isn't
    // selectable or has no option list. This runs after the first loop so that it applies only
    // where the normal choice found nothing.
    for (INT r = 0; r < count; ++r) {
        ControlBinding *binding = pge_FindControlBinding(window, &rows[r]);
        if (binding && rows[r].itemCount == 1 && binding->currentIndex == PGE_NO_INDEX)
            binding->currentIndex = 0;
    }
    return 1;
}

// The states of the slots whose pass mask shares a bit with the pass.
INT pge_ApplyConstraintsToPage(MessageContext *context, const ControlRow *rows, INT count, WORD pass,
                               const WORD *changed)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!context || !rows || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    HWND window = pge_GetContextWindow(context);
    for (INT r = 0; r < count; ++r) {
        const ControlRow *row = &rows[r];
        ControlBinding *binding = pge_FindControlBinding(window, row);
        if (!binding)
            continue;
        for (INT i = 0; i < row->itemCount; ++i) {
            // The mask is tested by bits: an item marked for both passes is handled in each of
            // them, one marked for the first alone is skipped in the second.
            if (!(row->items[i].passMask & pass))
                continue;
            const ValueRecord *v = &binding->slots[i].value;
            OptionList *list = pge_FindOptionList(context, v->item);
            // A slot with type 0 has no typed value to check, and without an option list there are
            // no options to check it against. Such slots are passed over without failing the page.
            if (!v->type || !list)
                continue;
            if (!pge_ComputeItemStates(window, document, device, row, v->item, v->type, list, i, pass, changed))
                return 0;
        }
    }
    return 1;
}

// The whole item's state, then every option's (pass 1) or the selected one's (pass 2).
INT pge_ComputeItemStates(HWND window, DocumentSettings *document, DeviceSettings *device, const ControlRow *row,
                          WORD item, WORD type, const OptionList *list, INT slot, WORD pass, const WORD *changed)
{
    HANDLE printer = nullptr;
    ItemStates *states = pge_FindItemStates(window, item);
    ModelSession *session = pge_GetWindowModelData(window);
    if (!states || !list || !session || !SheetPrinter(window, &printer))
        return 0;
    // Scope 1 with no value checks the item as a whole and writes the result into the item's
    // shared state. It comes before the kind is looked at, so range items get it too.
    if (cst_CheckChange(0, printer, session, document, device, changed, item, type, nullptr, states->whole, nullptr,
                        1) != CST_OK)
        return 0;
    WORD kind = itm_GetOptionListKind(list);
    if (kind == 0)
        return 0;
    // A range has no separate options, so the whole item's state is all there is to compute.
    if (kind == ITM_CONTROL_RANGE || kind == ITM_CONTROL_RANGE2)
        return 1;
    // The type stated by the option list goes before the slot's type, because the values compared
    // next come from the list's entries.
    WORD optionType = list->valueType ? list->valueType : type;
    auto check = [&](INT option) {
        ConstraintResult *result = pge_GetItemOptionResult(states, option);
        OptionEntry *entry = itm_GetOptionAt(list, option);
        return result && entry &&
               cst_CheckChange(0, printer, session, document, device, changed, item, optionType, &entry->value,
                               result, nullptr, 2) == CST_OK;
    };
    if (pass == PGE_PASS_ACTIVATE) {
        // Bounded by both counts: with 5 options and room for 3 results, only options 0 to 2 are
        // checked. The first failing check ends the pass and keeps the results already written.
        for (INT option = 0; option < list->count && option < states->optionCount; ++option)
            if (!check(option))
                return 0;
        return 1;
    }
    if (pass == PGE_PASS_REFRESH) {
        INT option = pge_GetSlotOptionIndex(window, row, slot);
        // With no option selected there is nothing more to check, and the whole item's state alone
        // counts as success.
        return option < 0 || check(option) ? 1 : 0;
    }
    // The pass is compared exactly here, unlike the bit test in pge_ApplyConstraintsToPage, so a
    // pass with both bits set ends in failure. Callers run one pass at a time.
    return 0;
}

// Checks the new value against the model and resolves the conflict it makes;
// the choice guard keeps a second choice out while a question is shown.
INT pge_ApplyUserChoice(MessageContext *context, const ControlRow *row, const ValueRecord *current,
                        const void *value, WORD **changed)
{
    HWND window = pge_GetContextWindow(context);
    if (!context || !window || !value || !changed)
        return PGE_CHOICE_FAILED;
    *changed = nullptr;
    SheetState *sheet = pge_GetSheetState(window);
    if (!sheet || !row || !current)
        return PGE_CHOICE_FAILED;
    // A choice that arrives while another is being settled is refused before anything is read or
    // changed, and the guard stays with the first one.
    if (sheet->choiceGuard)
        return PGE_CHOICE_REFUSED;
    sheet->choiceGuard = 1;
    INT answer = PGE_CHOICE_FAILED;
    ModelSession *session = pge_GetModelData(context);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    WORD policy = 0;
    // The block runs once; each break leads to the line that clears the guard. A return from
    // inside would leave the guard set and have every later choice refused. A break that sets no
    // answer reports PGE_CHOICE_FAILED.
    do {
        if (!session || !pge_GetSettingsPair(context, &document, &device))
            break;
        // Comes before the comparison, so an item under an enforced policy is refused even when
        // the value wouldn't change.
        if (dmv_GetPolicyForItem(current->item, session->policy, &policy) && (policy & POLICY_ENFORCED)) {
            answer = PGE_CHOICE_REFUSED;
            break;
        }
        if (itm_CompareValues(current->type, &current->value, value) == 0) {
            answer = PGE_CHOICE_UNCHANGED;
            break;
        }
        OptionList *list = pge_FindOptionList(context, current->item);
        ItemStates *states = pge_FindItemStates(window, current->item);
        WORD kind = itm_GetOptionListKind(list);
        if (!list || !states || kind == 0)
            break;
        ConstraintResult *target = states->whole;
        WORD scope = 1;
        if (kind != ITM_CONTROL_RANGE && kind != ITM_CONTROL_RANGE2) {
            // For an enumerated item the value must point at a ValueSlot. A value that isn't among
            // the options leaves no target, and the choice fails before any check against the
            // model.
            INT option = pge_FindOptionByValue(list, static_cast<const ValueSlot *>(value), current->type);
            target = option < 0 ? nullptr : pge_GetItemOptionResult(states, option);
            scope = 2;
        }
        if (!target)
            break;
        // Writes its result into the same target that pge_ResolveConflict reads next, so the two
        // calls must stay in this order. Scope 1 goes with the whole item, scope 2 with a single
        // option.
        if (cst_CheckChange(0, sheet->printer, session, document, device, nullptr, current->item, current->type,
                            value, target, nullptr, scope) != CST_OK)
            break;
        WORD resolved = pge_ResolveConflict(window, sheet->printer, PGE_MODE_CHOICE, session, document, device,
                                            current->item, current->type, value, changed, target);
        // Only an applied change is accepted and clears the apply mark. Every outcome other than
        // applied or error counts as a refusal.
        if (resolved == PGE_RESOLVE_APPLIED) {
            answer = PGE_CHOICE_ACCEPTED;
            // A change accepted after Apply makes the next apply store the settings again.
            pge_SetApplyDone(sheet, 0);
        } else if (resolved == PGE_RESOLVE_ERROR)
            answer = PGE_CHOICE_FAILED;
        else
            answer = PGE_CHOICE_REFUSED;
    } while (false);
    sheet->choiceGuard = 0;
    return answer;
}
