// Default handlers of the kinds whose own code is not here yet: each answers
// as a handler does for a message it does not serve.
#include "controls/ctl.h"
#include "controls/ctl_button.h"

INT_PTR ctl_RunButtonAction(MessageContext *, UINT, WPARAM, LPARAM, const ControlRow *row, const ButtonAction *)
{
    return row ? 0 : 1;
}

INT ctl_RunSubDialog(HWND, MessageContext *, const ControlRow *, const ButtonAction *)
{
    return 0;
}

INT ctl_RunNestedSheet(HWND, MessageContext *, const ControlRow *, const ButtonAction *, SettingsSession *)
{
    return -1;
}

INT ctl_RunFileDialog(HWND, MessageContext *, const ControlRow *, const ButtonAction *)
{
    return -1;
}

INT ctl_CheckFileChoice(MessageContext *, const FileDialogSpec *, LPWSTR, WORD, WORD)
{
    return CTL_CHOICE_FAILED;
}

INT ctl_RecheckAllSettings(MessageContext *, const ControlRow *)
{
    return 0;
}
