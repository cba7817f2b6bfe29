// The button kinds: check boxes, radio groups, the state of push buttons and
// of controls that only follow the constraint state.
#include "controls/ctl.h"

#include "engine/pge.h"
#include "engine/pge_values.h"

#include "cst.h"
#include "itm_option.h"

#include <prsht.h>

namespace {

// The value of option i of the row's current item, null outside its list.
const ValueSlot *EntryValue(MessageContext *context, const ControlRow *row, INT option)
{
    // The option number is the position in the row's current option list. Callers treat a null
    // answer as a failed choice and write nothing.
    OptionList *list = pge_GetCurrentOptionList(pge_GetContextWindow(context), row);
    OptionEntry *entry = itm_GetOptionAt(list, option);
    return entry ? &entry->value : nullptr;
}

// The check box shows option 0 checked and option 1 cleared.
void ShowCheck(MessageContext *context, const ControlRow *row, HWND control)
{
    // Any index other than 0 or 1 leaves the mark as it stands.
    INT option = pge_GetCurrentOptionIndex(pge_GetContextWindow(context), row);
    if (option == 0)
        SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
    else if (option == 1)
        SendMessageW(control, BM_SETCHECK, BST_UNCHECKED, 0);
}

// The position of the row's control in the group's id list, -1 when absent.
INT RadioPosition(const RadioSpec *radios, DWORD controlId)
{
    // The loop condition also covers a null spec or a null id list, so both end in -1 like an id
    // that is not in the group.
    for (INT i = 0; radios && radios->controlIds && i < radios->count; ++i)
        if (radios->controlIds[i] == controlId)
            return i;
    return -1;
}

// Checks the button of the current option and clears the others.
void ShowRadioGroup(HWND page, const ControlRow *row, const RadioSpec *radios)
{
    // When the current option matches no position in the group, every button ends up cleared.
    INT option = pge_GetCurrentOptionIndex(page, row);
    for (INT i = 0; i < radios->count; ++i)
        CheckDlgButton(page, (INT)radios->controlIds[i], i == option ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

// A show pass paints the box from the settings, and a click goes the other way, from the box to
// the settings. A command answers 0 when the value was taken or refused, and 1 when it failed or
// the notification was no click.
INT_PTR ctl_CheckBoxHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData)
{
    (void)kindData;
    HWND control = ctl_GetRowControl(context, row);
    if (!control)
        return 0;
    if (ctl_IsShowPass(message, lParam)) {
        ShowCheck(context, row, control);
        ctl_UpdateControlState(pge_GetContextWindow(context), row, nullptr);
        return 0;
    }
    if (message != WM_COMMAND)
        return 0;
    if (HIWORD(wParam) != BN_CLICKED)
        return 1;
    // The mark is read back from the control and turned into an option number: checked gives 0,
    // any other state gives 1.
    INT option = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 0 : 1;
    const ValueSlot *value = EntryValue(context, row, option);
    INT answer = value ? ctl_ApplyRowValue(context, row, value) : PGE_CHOICE_FAILED;
    // After a refusal the box still shows the click, so it is painted again from the option that
    // is current.
    if (answer == PGE_CHOICE_REFUSED)
        ShowCheck(context, row, control);
    return answer == PGE_CHOICE_FAILED ? 1 : 0;
}

// Each button has a row of its own, while the spec with the id list is shared by the group. The
// position of the row's control in that list is also its option number: the third id has position
// 2 and applies option 2.
INT_PTR ctl_RadioGroupHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    (void)wParam;
    const RadioSpec *radios = (const RadioSpec *)kindData;
    HWND page = pge_GetContextWindow(context);
    HWND control = ctl_GetRowControl(context, row);
    // A position of 0 or more also proves that the spec and its id list are not null, which the
    // code below relies on.
    INT position = row ? RadioPosition(radios, row->controlId) : -1;
    if (!control || position < 0)
        return 0;
    if (ctl_IsShowPass(message, lParam)) {
        // Only this row's own button gets its mark here, whereas the loop below goes through the
        // whole group.
        CheckDlgButton(page, (INT)row->controlId,
                       position == pge_GetCurrentOptionIndex(page, row) ? BST_CHECKED : BST_UNCHECKED);
        ctl_UpdateControlState(page, row, nullptr);
        WORD item = pge_GetCurrentItemId(page, row);
        // This loop only disables or hides buttons. One whose option has no state to report, or
        // any other state, is left as it is.
        for (INT i = 0; i < radios->count; ++i) {
            SHORT state = 0;
            INT extra = 0;
            if (!pge_GetOptionState(page, item, i, &state, &extra))
                continue;
            HWND button = GetDlgItem(page, (INT)radios->controlIds[i]);
            if (state == PGE_STATE_DISABLED)
                EnableWindow(button, FALSE);
            else if (state == PGE_STATE_HIDDEN)
                ShowWindow(button, SW_HIDE);
        }
        return 0;
    }
    // A command from a button that is not checked changes nothing, so a button losing its mark
    // does not write its option.
    if (message != WM_COMMAND || SendMessageW(control, BM_GETCHECK, 0, 0) != BST_CHECKED)
        return 0;
    const ValueSlot *value = EntryValue(context, row, position);
    INT answer = value ? ctl_ApplyRowValue(context, row, value) : PGE_CHOICE_FAILED;
    // The refused click concerns more than one button, so the whole group is painted again: the
    // mark leaves the clicked button and returns to the current option's.
    if (answer == PGE_CHOICE_REFUSED)
        ShowRadioGroup(page, row, radios);
    return 0;
}

namespace {

// The state of the row's setting as the constraints give it now, shown on
// its control; a sheet that may not be edited keeps 0 and 6 and shows the
// other codes disabled.
void ShowEvaluatedState(MessageContext *context, const ControlRow *row)
{
    HWND page = pge_GetContextWindow(context);
    HWND control = ctl_GetRowControl(context, row);
    const ValueRecord *current = pge_GetCurrentValue(page, row);
    SheetState *sheet = pge_GetSheetState(page);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!control || !current || !sheet || !pge_GetSettingsPair(context, &document, &device))
        return;
    ConstraintResult *result = cst_NewResult();
    if (!result)
        return;
    // When the check does not answer CST_OK, the control keeps the state it had.
    if (cst_CheckChange(0, sheet->printer, pge_GetModelData(context), document, device, nullptr, current->item,
                        current->type, nullptr, result, nullptr, 1) == CST_OK) {
        SHORT code = result->code;
        // Hidden is kept so that a locked sheet does not bring a hidden control back as a greyed
        // one.
        if (!pge_IsEditable(context) && code != PGE_STATE_SELECTABLE && code != PGE_STATE_HIDDEN)
            code = PGE_STATE_DISABLED;
        ctl_ApplyShowState(control, code);
    }
    cst_FreeResult(result);
}

}  // namespace

INT_PTR ctl_StateOnlyHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    (void)wParam;
    (void)kindData;
    if (ctl_IsShowPass(message, lParam))
        ShowEvaluatedState(context, row);
    return 0;
}

// The action in kindData is used only for a command, and its answer is returned unchanged. The
// show pass needs a current value for the row, without which the button's state is not touched.
INT_PTR ctl_PushButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    if (ctl_IsShowPass(message, lParam)) {
        ShowEvaluatedState(context, row);
        return 0;
    }
    if (message == WM_COMMAND)
        return ctl_RunButtonAction(context, message, wParam, lParam, row, (const ButtonAction *)kindData);
    return 0;
}
