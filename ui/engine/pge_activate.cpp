// WM_INITDIALOG of pages and sub-dialogs, the activation pass on
// PSN_SETACTIVE and the question to the rows on PSN_KILLACTIVE.
#include "engine/pge_dispatch.h"

#include "engine/pge_sheets.h"
#include "engine/pge_values.h"

#include "utl.h"
#include "utl_stamp.h"

#include <prsht.h>

#include <cstdlib>

namespace {

// The display name of the item as the window text, its line feeds dropped.
void ShowPendingTitle(HWND window, SheetState *sheet)
{
    WORD item = pge_GetPendingTitle(sheet);
    // Item 0 means no title is pending, so the window keeps its own text.
    if (!item)
        return;
    const WCHAR *name = nullptr;
    FeatureRecord *record = nullptr;
    WORD error = 0;
    if (ddd_GetFeatureInfo(sheet->model, item, nullptr, nullptr, &name, &record, &error) && name) {
        INT length = lstrlenW(name);
        // Sized for the whole name plus a terminator. Dropping line feeds only shortens the text,
        // and calloc's zeros end it: "Paper\nSize" has 10 characters, 9 are copied and element 9
        // stays zero.
        auto *joined = static_cast<WCHAR *>(calloc(static_cast<size_t>(length) + 1, sizeof(WCHAR)));
        if (joined) {
            INT out = 0;
            for (INT i = 0; i < length; ++i)
                if (name[i] != u'\n')
                    joined[out++] = name[i];
            SetWindowTextW(window, joined);
            free(joined);
        }
    }
    // Released only after the name has been copied and shown, so no code below may use the name.
    ddd_ReleaseRecord(record);
    // Cleared even when the lookup or the allocation failed, so a title is tried once and does not
    // reach the next window of the sheet.
    pge_SetPendingTitle(sheet, 0);
}

// The page's descriptor flag that asks for binding again.
void SetRebind(HWND window, INT page, DWORD rebind)
{
    if (PageDescriptor *descriptor = pge_GetPageDescriptor(window, page))
        descriptor->rebind = rebind;
}

// The common part with the page's rows, then the rebind flag cleared.
INT_PTR InitWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, SettingsSession *session, INT page,
                   PageCall *call)
{
    const ControlRow *rows = nullptr;
    INT count = 0;
    INT answer = pge_InitPageWindow(window, message, wParam, lParam, session, call ? call->context : nullptr, &rows,
                                    &count, page, call ? call->handlerKind : PGE_HANDLER_PAGE);
    // The rows go back to the caller because pge_OnInitDialogActive needs them for the activation
    // that follows in the same message.
    if (call) {
        call->rows = rows;
        call->count = count;
    }
    // Cleared whatever the answer, so the next activation binds again only if the flag has been
    // set to 1 in between.
    SetRebind(window, page, 0);
    return answer;
}

}  // namespace

// Ties a new window to its session, context and rows, then passes the message to the rows. The
// answer is theirs; 0 also stands for a missing session, a page without rows and a failed binding.
INT pge_InitPageWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, SettingsSession *session,
                       MessageContext *context, const ControlRow **rows, INT *count, INT page, WORD handlerKind)
{
    if (!session || !window)
        return 0;
    // Has to come first: pge_InitContext and the other lookups by window find the session through
    // this slot.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
    SheetState *sheet = session->sheet;
    if (sheet)
        ShowPendingTitle(window, sheet);
    const ControlRow *pageRows = nullptr;
    INT pageCount = 0;
    if (!pge_GetPageRows(window, page, &pageRows, &pageCount)) {
        pageRows = nullptr;
        pageCount = 0;
    }
    if (rows)
        *rows = pageRows;
    if (count)
        *count = pageCount;
    pge_InitContext(context, window, session->owner, page, static_cast<INT>(message), handlerKind);
    // The sheet holds one tooltip window for property pages and one for dialogs, so a later window
    // of the same kind reuses the one already there.
    if (sheet && !pge_GetTooltipWindow(sheet, handlerKind))
        pge_SetTooltipWindow(sheet, handlerKind, pge_CreateTooltipWindow(window, PGE_TIP_WIDTH));
    if (!pageRows || pageCount <= 0)
        return 0;
    // Binding precedes the broadcast so that the row handlers find their value slots and option
    // lists. A failed binding has already undone itself, so nothing is released here.
    if (!pge_BindPageControls(window, context, session, pageRows, pageCount))
        return 0;
    return pge_BroadcastToControls(context, message, wParam, lParam, pageRows, pageCount, 0);
}

INT_PTR pge_OnInitPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    if (message != WM_INITDIALOG)
        return 1;
    // A property page receives its PROPSHEETPAGEW here, with the session in that structure's
    // lParam; the dialog versions below receive the session directly.
    const auto *sheetPage = reinterpret_cast<const PROPSHEETPAGEW *>(lParam);
    auto *session = sheetPage ? reinterpret_cast<SettingsSession *>(sheetPage->lParam) : nullptr;
    // The first page to be initialised records the property sheet as owner; this must precede
    // InitWindow, which copies the owner into the context.
    if (session && !session->owner)
        session->owner = GetParent(window);
    return InitWindow(window, message, wParam, lParam, session, page, call);
}

INT_PTR pge_OnInitDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    if (message != WM_INITDIALOG)
        return 1;
    return InitWindow(window, message, wParam, lParam, reinterpret_cast<SettingsSession *>(lParam), page, call);
}

INT_PTR pge_OnInitDialogActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page,
                               PageCall *call)
{
    if (message != WM_INITDIALOG)
        return 1;
    InitWindow(window, message, wParam, lParam, reinterpret_cast<SettingsSession *>(lParam), page, call);
    // A dialog outside a property sheet is sent no PSN_SETACTIVE, so one is made up here to run
    // the same activation pass.
    NMHDR header = {};
    header.hwndFrom = window;
    header.code = static_cast<UINT>(PSN_SETACTIVE);
    return pge_ActivatePage(call ? call->context : nullptr, window, WM_NOTIFY, 0, &header,
                            call ? call->rows : nullptr, call ? call->count : 0);
}

// Brings a page's controls in line with the current settings. Every path returns 0, so a caller
// cannot tell an abandoned pass from a complete one.
INT pge_ActivatePage(MessageContext *context, HWND window, UINT message, WPARAM wParam, const NMHDR *header,
                     const ControlRow *rows, INT count)
{
    SettingsSession *session = pge_GetWindowSession(window);
    SheetState *sheet = pge_GetSheetState(window);
    ModelSession *model = pge_GetModelData(context);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    INT page = pge_GetPageIndex(context);
    if (!context || !model || !utl_ResourceModule() || !sheet || !session ||
        !pge_GetSettingsPair(context, &document, &device) || page == PGE_NO_PAGE)
        return 0;
    pge_SetCurrentPage(sheet, page);
    // A real activation returns to the locale unit; the rerun after a refused value keeps the unit
    // the user was working in.
    if (wParam != PGE_RERUN_ACTIVATION)
        pge_ResetUnit(sheet);
    pge_SetEditedFlag(sheet, 0);
    PageDescriptor *descriptor = pge_GetPageDescriptor(window, page);
    BOOL rebound = FALSE;
    if (descriptor && descriptor->rebind == 1) {
        // A failure leaves the flag at 1, so the next activation tries the binding again.
        if (rows && count > 0 && !pge_BindPageControls(window, context, session, rows, count))
            return 0;
        rebound = TRUE;
    }
    if (descriptor)
        descriptor->rebind = 0;
    pge_SetApplyDone(sheet, 0);
    // Done only after a rebind: the item then holds a paper id, and a second mapping would read
    // that id as a form index. If no paper id is found, the stored value stays.
    if (rebound) {
        // The stored paper size is a spooler form index until the page maps it
        // back to the model's paper id.
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        if (itm_GetValue(ITEM_DM_PAPER_SIZE, document, device, &type, &size, &slot) == ITM_STATUS_OK) {
            INT paperId = 0;
            WORD form = static_cast<WORD>(itm_ReadIntValue(type, slot.bytes));
            if (LOWORD(utl_FormIndexToPaperId(sheet->printer, form, &paperId)) == 1)
                itm_SetTypedValue(document, device, ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT,
                                  static_cast<ULONGLONG>(static_cast<WORD>(paperId)));
        }
    }
    if (rows && count > 0) {
        // Selections are updated on both sides of the constraint pass, so that they also follow
        // what it changed. The first failing step ends the activation before the handlers, the
        // labels and the read-only pass.
        if (!pge_LoadPageValues(context, rows, count) || !pge_UpdateSelections(context, rows, count) ||
            !pge_ApplyConstraintsToPage(context, rows, count, PGE_PASS_ACTIVATE, nullptr) ||
            !pge_UpdateSelections(context, rows, count))
            return 0;
        pge_BroadcastToControls(context, message, wParam, reinterpret_cast<LPARAM>(header), rows, count, 0);
        pge_UpdateLabels(context, rows, count, 0);
    }
    // Comes last, so that no row handler of this pass runs after the controls were made read-only.
    // It also applies to a page without rows.
    if (!pge_IsEditable(context)) {
        PageCall call = {context, rows, count, pge_GetHandlerKind(context)};
        pge_ApplyReadOnly(window, message, wParam, reinterpret_cast<LPARAM>(header), page, &call);
    }
    return 0;
}

INT_PTR pge_OnSetActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (message != WM_NOTIFY || !header || header->code != static_cast<UINT>(PSN_SETACTIVE) || !call)
        return 1;
    return pge_ActivatePage(call->context, window, message, wParam, header, call->rows, call->count);
}

INT pge_DeactivatePage(MessageContext *context, HWND window, UINT message, LPARAM lParam, const ControlRow *rows,
                       INT count)
{
    if (pge_GetPageIndex(context) == PGE_NO_PAGE)
        return 0;
    // An answer of 1 means that a row refuses to let the page go.
    INT answer = pge_BroadcastToControls(context, message, 0, lParam, rows, count, 0);
    if (answer == 1) {
        // A row refused its value: show the page's values again, unit kept.
        pge_ActivatePage(context, window, WM_NOTIFY, PGE_RERUN_ACTIVATION, reinterpret_cast<const NMHDR *>(lParam),
                         rows, count);
    }
    return answer;
}

INT_PTR pge_OnKillActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (message != WM_NOTIFY || !header || header->code != static_cast<UINT>(PSN_KILLACTIVE) || !call)
        return 1;
    // The rows run before the result is stored, since messages this window handles meanwhile could
    // overwrite the slot. With answer 1 the sheet reads the 1 and stays on the page; with 0 the
    // page is left.
    INT answer = pge_DeactivatePage(call->context, window, message, lParam, call->rows, call->count);
    // The dialog manager reads the 1 only when the procedure answers non-zero.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);
    return answer;
}
