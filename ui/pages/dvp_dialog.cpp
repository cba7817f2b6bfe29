// What the device tab's two sub-dialogs share: their procedure (the engine's
// kind-4 steps with a WM_INITDIALOG of their own), their WM_COMMAND (Escape
// and Cancel free the dialog's state first), and the state's free.
#include "pages/dvp_pages.h"

#include "engine/pge.h"
#include "engine/pge_dispatch.h"

void dvp_FreeDialogState(HWND window)
{
    if (SheetState *sheet = pge_GetSheetState(window)) {
        dvp_FreeUserForms(&sheet->userForms);
        dvp_FreeFontSubstState(&sheet->fontSubst);
    }
}

// WM_COMMAND: IDCANCEL frees the dialog's state before the engine's handling
// and ends the dialog; every other command goes to the engine unchanged.
static INT_PTR dvp_SubDialogCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    if (message != WM_COMMAND || LOWORD(wParam) != IDCANCEL)
        return pge_OnControlMessage(window, message, wParam, lParam, page, call);
    dvp_FreeDialogState(window);
    INT_PTR answer = pge_OnControlMessage(window, message, wParam, lParam, page, call);
    EndDialog(window, IDCANCEL);
    return answer;
}

INT_PTR dvp_RunSubDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, SlotHandler init)
{
    SlotHandler handler = nullptr;
    WORD slot = 0;
    if (!pge_LookupHandler(message, wParam, lParam, PGE_HANDLER_ACTIVATE, &handler, &slot))
        return 0;
    pge_OverrideHandler(init, 1, &handler, slot);
    pge_OverrideHandler(dvp_SubDialogCommand, 0, &handler, slot);
    return pge_DispatchMessage(window, message, wParam, lParam, page, PGE_HANDLER_ACTIVATE, handler);
}

INT_PTR dvp_CloseSubDialog(MessageContext *context, UINT message, WPARAM wParam, const ControlRow *row)
{
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return 1;
    HWND window = pge_GetContextWindow(context);
    dvp_FreeDialogState(window);
    EndDialog(window, (INT_PTR)row->controlId);
    return 0;
}
