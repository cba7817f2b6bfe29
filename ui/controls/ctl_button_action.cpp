// A push button's click: the action of its kind data run with the action kind
// in progress, OK and Cancel of a sub-dialog, the page's help and a target
// opened through the shell.
#include "controls/ctl_button.h"

#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_sheets.h"
#include "engine/pge_values.h"

#include "utl.h"

#include <prsht.h>
#include <shellapi.h>

namespace {

// Longest shell target loaded from a string, terminator excluded.
const INT kTargetChars = 259;

// The rows of the context's page (none on a page without rows yet); false
// when the page is not in the sheet's table.
bool PageRows(MessageContext *context, HWND page, const ControlRow **rows, INT *count)
{
    *rows = nullptr;
    *count = 0;
    if (!pge_GetPageRows(page, pge_GetPageIndex(context), rows, count))
        return false;
    if (!*rows)
        *count = 0;
    return true;
}

// OK of a sub-dialog: the rows validate, the page is left and applied, and the
// dialog ends with 1; an objection keeps it open and shows the values again.
void SubDialogOk(MessageContext *context, HWND page)
{
    const ControlRow *rows = nullptr;
    INT count = 0;
    if (!PageRows(context, page, &rows, &count))
        return;
    PSHNOTIFY notify = {};
    notify.hdr.hwndFrom = page;
    notify.hdr.code = (UINT)PSN_KILLACTIVE;
    notify.lParam = 1;  // the dialog closes
    // A row that refuses its value when the page is left keeps the dialog open as a validation objection does.
    INT objection = pge_BroadcastToControls(context, PGE_MSG_VALIDATE, 0, 0, rows, count, 0);
    if (objection == 0)
        objection = pge_DeactivatePage(context, page, WM_NOTIFY, (LPARAM)&notify, rows, count);
    if (objection == 0) {
        notify.hdr.code = (UINT)PSN_APPLY;
        pge_ApplyPage(context, page, WM_NOTIFY, 0, (LPARAM)&notify, rows, count, pge_GetHandlerKind(context));
        EndDialog(page, CTL_ACTION_OK);
        return;
    }
    pge_SetRefreshFlag(context, 0);
    pge_RefreshPage(context, pge_GetChangedIds(context));
    pge_FreeMemory(pge_GetChangedIds(context));
    pge_SetChangedIds(context, nullptr);
}

// Cancel of a sub-dialog: the rows hear the reset notice, the page is left
// and reset (its working copy restored), and the dialog ends with 2.
void SubDialogCancel(MessageContext *context, HWND page)
{
    const ControlRow *rows = nullptr;
    INT count = 0;
    if (PageRows(context, page, &rows, &count)) {
        PSHNOTIFY notify = {};
        notify.hdr.hwndFrom = page;
        notify.hdr.code = (UINT)PSN_KILLACTIVE;
        pge_BroadcastToControls(context, PGE_MSG_RESET_NOTICE, 0, 0, rows, count, 0);
        pge_DeactivatePage(context, page, WM_NOTIFY, (LPARAM)&notify, rows, count);
        notify.hdr.code = (UINT)PSN_RESET;
        pge_ResetPage(context, page, WM_NOTIFY, 0, (LPARAM)&notify, rows, count, pge_GetHandlerKind(context));
    }
    EndDialog(page, CTL_ACTION_CANCEL);
}

// The page's help, as the sheet's Help button asks for it.
void ShowHelp(MessageContext *context, HWND page)
{
    NMHDR header = {};
    header.hwndFrom = page;
    header.code = (UINT)PSN_HELP;
    pge_ShowContextHelp(page, WM_NOTIFY, 0, (LPARAM)&header, pge_GetPageIndex(context));
}

// Opens the target's string, or the model's header string 29, through the shell.
void OpenShellTarget(MessageContext *context, const ShellTarget *target)
{
    if (!target)
        return;
    if (target->stringId != PGE_NONE) {
        WCHAR text[kTargetChars + 1] = {};
        HMODULE resources = utl_GetResourceModule();
        if (resources && LoadStringW((HINSTANCE)resources, (UINT)target->stringId, text, kTargetChars + 1) > 0)
            ShellExecuteW(nullptr, TEXT("open"), text, TEXT(""), TEXT(""), SW_SHOW);
        return;
    }
    ModelSession *model = pge_GetModelData(context);
    WCHAR *text = model ? ddd_GetHeaderStringOrNull(model->mainFile, CTL_HEADER_SHELL_TARGET, 0) : nullptr;
    if (!text)
        return;
    if (text[0])
        ShellExecuteW(nullptr, TEXT("open"), text, TEXT(""), TEXT(""), SW_SHOW);
    GlobalFree(text);
}

// Whether the focus goes back to the button after the action.
bool RefocusAfter(INT kind)
{
    return (kind >= CTL_ACTION_OK && kind <= CTL_ACTION_NESTED_SHEET) || kind == CTL_ACTION_OPEN_FILE ||
           kind == CTL_ACTION_SAVE_FILE;
}

}  // namespace

INT_PTR ctl_RunButtonAction(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const ButtonAction *action)
{
    (void)lParam;
    if (!action)
        return 0;
    if (!row)
        return 1;
    // Only the click itself runs the action, not the button's other notifications.
    if (message == WM_COMMAND && HIWORD(wParam) != BN_CLICKED)
        return 0;
    HWND page = pge_GetContextWindow(context);
    if (!page)
        return 0;
    INT kind = action->kind;
    pge_SetActionKind(context, kind);
    switch (kind) {
    case CTL_ACTION_OK: SubDialogOk(context, page); break;
    case CTL_ACTION_CANCEL: SubDialogCancel(context, page); break;
    case CTL_ACTION_DEFAULTS: ctl_RecheckAllSettings(context, row); break;
    case CTL_ACTION_SUB_DIALOG:
    case CTL_ACTION_NESTED_SHEET: ctl_RunSubDialog(page, context, row, action); break;
    case CTL_ACTION_HELP: ShowHelp(context, page); break;
    case CTL_ACTION_OPEN_FILE:
    case CTL_ACTION_SAVE_FILE: pge_SetActionResult(context, ctl_RunFileDialog(page, context, row, action)); break;
    case CTL_ACTION_SHELL: OpenShellTarget(context, (const ShellTarget *)action->data); break;
    default: break;
    }
    if (RefocusAfter(kind))
        if (HWND control = ctl_GetRowControl(context, row))
            SetFocus(control);
    pge_SetActionKind(context, 0);
    return 0;
}
