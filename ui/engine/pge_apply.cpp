// Apply and reset of a page or sub-dialog, and the warnings of the sheet's
// opening shown at the first paint.
#include "engine/pge_dispatch.h"

#include "engine/pge_values.h"
#include "itm.h"
#include "itm_behav.h"
#include "itm_ids.h"
#include "trc.h"
#include "ui_warning.h"
#include "utl.h"
#include "uut.h"

#include <commctrl.h>
#include <compstui.h>
#include <prsht.h>

namespace {

// dmTTOption towards item 292.
const WORD kTowardsFontSubstitution = 17;

// Text of the failed apply.
const INT kApplyFailedString = 9248;

// Caption of the sheet's message boxes, and the longest caption loaded.
const INT kCaptionString = 265;
const INT kCaptionChars = 128;

// The PSHNOTIFY's lParam: 0 for Apply (the sheet stays open), 1 for OK; 0
// without a notification.
LPARAM NotifyCloses(LPARAM lParam)
{
    return lParam ? reinterpret_cast<const PSHNOTIFY *>(lParam)->lParam : 0;
}

bool IsNotification(UINT message, LPARAM lParam, INT code)
{
    return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR *>(lParam)->code == (UINT)code;
}

void SetNotifyCode(LPARAM lParam, INT code)
{
    if (lParam)
        reinterpret_cast<NMHDR *>(lParam)->code = (UINT)code;
}

// Tells the user that the settings could not be saved and traces the step.
void ReportUnprepared(HWND window, LPCWSTR step)
{
    trc_Printf(TEXT("pge_ApplyPage: the settings cannot be prepared for storing: %s failed"), step);
    uut_ResourceMessageBox(window, kCaptionString, nullptr, MB_OK | MB_ICONEXCLAMATION, kApplyFailedString, nullptr);
}

// Brings the document settings into shape for storing, each step only after the
// previous one succeeded; null when all did, else the name of the failing step.
LPCWSTR PrepareForStoring(SheetState *sheet, DocumentSettings *document, DeviceSettings *device)
{
    if (!itm_ResolveFormPaper(sheet->model, sheet->printer, document, device))
        return TEXT("itm_ResolveFormPaper");
    if (!itm_SyncTrueTypeOption(document, device, kTowardsFontSubstitution))
        return TEXT("itm_SyncTrueTypeOption");
    if (!itm_UpdateImageAdjustMask(document, device))
        return TEXT("itm_UpdateImageAdjustMask");
    if (!itm_SyncDefaultSourceFromTray(document, device))
        return TEXT("itm_SyncDefaultSourceFromTray");
    if (!itm_SyncIcmMethod(document, device))
        return TEXT("itm_SyncIcmMethod");
    if (!itm_SyncDevmodeColor(document, device))
        return TEXT("itm_SyncDevmodeColor");
    if (!itm_SyncScaleField(document))
        return TEXT("itm_SyncScaleField");
    if (!itm_SyncPaperDimFields(document))
        return TEXT("itm_SyncPaperDimFields");
    return nullptr;
}

// The sheet-wide part of a property page's apply: 1 done, 0 a failed commit,
// -1 settings that could not be prepared (nothing stored or reported).
INT ApplySheet(MessageContext *context, HWND window, SettingsSession *session, SheetState *sheet, LPARAM lParam)
{
    DocumentSettings *document = session->current.document;
    DeviceSettings *device = session->current.device;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value{};
    // Settings that cannot be read are not reported OK: the sheet stays open with nothing stored.
    if (itm_GetValue(ITEM_EXTRA_HOLD, document, device, &type, &size, &value) != ITM_STATUS_OK) {
        ReportUnprepared(window, TEXT("reading item 1339"));
        return -1;
    }
    if (sheet->model) {
        // A failing sync step stores nothing rather than half-synced settings.
        if (LPCWSTR step = PrepareForStoring(sheet, document, device)) {
            ReportUnprepared(window, step);
            return -1;
        }
    }
    sheet->applied = 1;
    if (sheet->pfnComPropSheet && sheet->pageHandles && sheet->pageHandleCount > 0)
        sheet->pfnComPropSheet(sheet->hComPropSheet, CPSFUNC_SET_RESULT, (LPARAM)sheet->pageHandles[0], CPSUI_OK);
    if (NotifyCloses(lParam) == 0 && !pge_CommitSettings(session))
        return 0;
    (void)context;
    return 1;
}

} // namespace

INT pge_ApplyPage(MessageContext *context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                  const ControlRow *rows, INT count, WORD handlerKind)
{
    SettingsSession *session = pge_GetWindowSession(window);
    SheetState *sheet = session ? session->sheet : nullptr;
    if (!sheet)
        return 0;
    if (handlerKind != PGE_HANDLER_PAGE)
        pge_SetTooltipWindow(sheet, handlerKind, nullptr);
    if (!pge_GetApplyDone(sheet)) {
        if (handlerKind == PGE_HANDLER_PAGE) {
            INT done = ApplySheet(context, window, session, sheet, lParam);
            if (done < 0)
                return 1;  // the apply is invalid: the sheet stays open on this page, still bound
            if (done == 0)
                return 0;
        } else if (HWND owner = pge_GetOwnerWindow(context)) {
            SendMessageW(GetParent(owner), PSM_CHANGED, (WPARAM)owner, 0);
        }
        pge_SetApplyDone(sheet, 1);
    }
    INT page = pge_GetPageIndex(context);
    if (page == PGE_NO_PAGE)
        return 0;
    SetNotifyCode(lParam, PSN_APPLY);
    INT answer = pge_BroadcastToControls(context, message, wParam, lParam, rows, count, 0);
    pge_UnbindPageControls(window, session, rows, count);
    if (PageDescriptor *descriptor = pge_GetPageDescriptor(window, page))
        descriptor->rebind = 1;
    // No activation follows an Apply (or a refused OK): the page in view binds again as its re-run activation does.
    if (handlerKind == PGE_HANDLER_PAGE && pge_GetCurrentPage(sheet) == page &&
        (NotifyCloses(lParam) == 0 || answer != 0)) {
        NMHDR header{};
        header.hwndFrom = GetParent(window);
        header.code = (UINT)PSN_SETACTIVE;
        INT applyDone = pge_GetApplyDone(sheet);
        pge_ActivatePage(context, window, WM_NOTIFY, PGE_RERUN_ACTIVATION, &header, rows, count);
        pge_SetApplyDone(sheet, applyDone);
    }
    return answer;
}

void pge_ResetPage(MessageContext *context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                   const ControlRow *rows, INT count, WORD handlerKind)
{
    SettingsSession *session = pge_GetWindowSession(window);
    SheetState *sheet = session ? session->sheet : nullptr;
    if (!sheet)
        return;
    pge_SetTooltipWindow(sheet, handlerKind, nullptr);
    if (!pge_GetApplyDone(sheet)) {
        pge_RestoreSettings(session, 0);
        pge_SetApplyDone(sheet, 1);
        // An earlier Apply stands: the common sheet hears OK again.
        if (handlerKind == PGE_HANDLER_PAGE && sheet->applied && sheet->pfnComPropSheet && sheet->pageHandles &&
            sheet->pageHandleCount > 0)
            sheet->pfnComPropSheet(sheet->hComPropSheet, CPSFUNC_SET_RESULT, (LPARAM)sheet->pageHandles[0],
                                   CPSUI_OK);
    }
    if (pge_GetPageIndex(context) == PGE_NO_PAGE)
        return;
    pge_BroadcastToControls(context, PGE_MSG_RESET_NOTICE, 0, 0, rows, count, 0);
    SetNotifyCode(lParam, PSN_RESET);
    pge_BroadcastToControls(context, message, wParam, lParam, rows, count, 0);
    pge_UnbindPageControls(window, session, rows, count);
}

// The slot handlers.

INT_PTR pge_OnApply(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT, PageCall *call)
{
    if (!IsNotification(message, lParam, PSN_APPLY))
        return 1;
    INT answer = pge_ApplyPage(call->context, window, message, wParam, lParam, call->rows, call->count,
                               call->handlerKind);
    SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);
    return answer;
}

INT_PTR pge_OnReset(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT, PageCall *call)
{
    if (!IsNotification(message, lParam, PSN_RESET))
        return 1;
    pge_ResetPage(call->context, window, message, wParam, lParam, call->rows, call->count,
                  call->handlerKind);
    return 0;
}

INT_PTR pge_OnEraseBackground(HWND window, UINT message, WPARAM, LPARAM, INT, PageCall *)
{
    if (message != WM_ERASEBKGND)
        return 1;
    SheetState *sheet = pge_GetSheetState(window);
    if (sheet && !sheet->warningsShown) {
        sheet->warningsShown = 1;
        INT error = 0;
        if (ui_GetWarningText(sheet->warnings, 0, &error))
            PostMessageW(window, PGE_MSG_SHOW_WARNINGS, 0, 0);
    }
    return 0;
}

INT_PTR pge_OnShowWarnings(HWND window, UINT message, WPARAM, LPARAM, INT, PageCall *)
{
    if (message != PGE_MSG_SHOW_WARNINGS)
        return 1;
    SheetState *sheet = pge_GetSheetState(window);
    if (!sheet)
        return 0;
    WCHAR caption[kCaptionChars + 1] = {};
    if (HMODULE resources = utl_GetResourceModule())
        LoadStringW((HINSTANCE)resources, kCaptionString, caption, kCaptionChars + 1);
    UINT style = MB_OK | MB_ICONEXCLAMATION;
    if (uut_IsRtlUiLanguage())
        style |= MB_RTLREADING | MB_RIGHT;
    for (INT slot = 0; slot < UI_WARNING_SLOTS; ++slot) {
        INT error = 0;
        if (const WCHAR *text = ui_GetWarningText(sheet->warnings, slot, &error))
            MessageBoxW(window, text, caption, style);
    }
    ui_FreeWarningPair(&sheet->warnings);
    sheet->warningsShown = 0;
    return 0;
}
