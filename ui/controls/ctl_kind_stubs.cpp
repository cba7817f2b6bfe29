// Default handlers of the kinds whose own code is not here yet: each answers
// as a handler does for a message it does not serve.
#include "controls/ctl.h"

INT_PTR ctl_EditHandler(MessageContext *, UINT, WPARAM, LPARAM, const ControlRow *, const void *)
{
    return 0;
}

// No text is read: the entry counts as failed.
INT ctl_ReadEditValue(MessageContext *, const ControlRow *, INT *, LPWSTR *, const EditSpec *, INT)
{
    return -1;
}

INT ctl_ShowEditValue(MessageContext *, const ControlRow *, const EditSpec *)
{
    return 1;
}

INT ctl_SetEditStepping(HWND, DWORD, DWORD)
{
    return 0;
}

// Nothing is committed: the entry counts as accepted.
INT ctl_CommitEdit(MessageContext *, UINT, const ControlRow *, const EditSpec *, INT)
{
    return 1;
}

EditCache *ctl_CreateEditCache(HWND, INT, const EditSpec *)
{
    return nullptr;
}

INT ctl_DropEditCache(HWND, INT)
{
    return 0;
}

INT_PTR ctl_RunButtonAction(MessageContext *, UINT, WPARAM, LPARAM, const ControlRow *row, const ButtonAction *)
{
    return row ? 0 : 1;
}
