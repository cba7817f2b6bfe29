// Sub-dialogs and nested property sheets opened by a push button: each runs on
// a settings session of its own over copies of the page's settings, and what
// it leaves in its copy is merged back into the page when it closes (a
// cancelled dialog has restored its copy first, so the merge changes nothing).
#include "controls/ctl_button.h"

#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"

#include "utl.h"

#include <prsht.h>

#include <cstdlib>

namespace {

// Longest title of a nested sheet, terminator excluded.
const INT kTitleChars = 128;

// The pre-check of a sub-dialog: the item's current value tested against the
// constraints and resolved. 1 go on, 0 done without the dialog (the user
// kept the value a warning refused), -1 failed.
INT PreCheck(HWND page, MessageContext *context, SheetState *sheet, WORD item)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    ModelSession *model = pge_GetModelData(context);
    if (!model || !pge_GetSettingsPair(context, &document, &device))
        return -1;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    // A pseudo item names a button or group and holds no value: only its rules are checked.
    if (item < PGE_PSEUDO_ITEM && itm_GetValue(item, document, device, &type, &size, &value) != ITM_STATUS_OK)
        return -1;
    ConstraintResult *result = cst_NewResult();
    if (!result)
        return -1;
    INT answer = -1;
    if (cst_CheckChange(0, sheet->printer, model, document, device, nullptr, item, type, nullptr, result, nullptr,
                        1) == CST_OK) {
        WORD *changed = nullptr;
        WORD resolved = pge_ResolveConflict(page, sheet->printer, PGE_MODE_CHOICE, model, document, device, item,
                                            type, nullptr, &changed, result);
        pge_FreeMemory(changed);
        answer = resolved == PGE_RESOLVE_REFUSED ? 0 : resolved == PGE_RESOLVE_ERROR ? -1 : 1;
    }
    cst_FreeResult(result);
    return answer;
}

// A notification of the sheet to the page's rows: PSN_KILLACTIVE (the rows'
// answer, 1 an objection) or PSN_SETACTIVE with the unit kept.
INT NotifyPage(MessageContext *context, HWND page, INT code, const ControlRow *rows, INT count)
{
    NMHDR header = {};
    header.hwndFrom = GetParent(page);
    header.code = (UINT)code;
    if (code == (INT)PSN_KILLACTIVE)
        return pge_DeactivatePage(context, page, WM_NOTIFY, (LPARAM)&header, rows, count);
    return pge_ActivatePage(context, page, WM_NOTIFY, PGE_RERUN_ACTIVATION, &header, rows, count);
}

// The dialog's copies into the page's session: current always, applied when
// the dialog applied one (the page's made first when it has none); 1 or 0.
INT MergeBack(SettingsSession *target, SettingsSession *source)
{
    if (!pge_CopySettings(&target->current, &source->current))
        return 0;
    return pge_IsSettingsCopyValid(&source->applied) ? pge_SetAppliedSettings(target, &source->applied) : 1;
}

// The sheet's title: the model's name of the item, else the string; false
// when there is none.
bool LoadSheetTitle(MessageContext *context, const NestedSheetSpec *nested, WCHAR *title)
{
    title[0] = 0;
    if (nested->titleItem != 0) {
        const WCHAR *name = nullptr;
        FeatureRecord *record = nullptr;
        WORD error = 0;
        ModelSession *model = pge_GetModelData(context);
        if (model && ddd_GetFeatureInfo(model, (WORD)nested->titleItem, nullptr, nullptr, &name, &record, &error) &&
            name)
            lstrcpynW(title, name, kTitleChars + 1);
        ddd_ReleaseRecord(record);
    } else if (nested->titleStringId != PGE_NONE) {
        if (HMODULE resources = utl_GetResourceModule())
            LoadStringW((HINSTANCE)resources, (UINT)nested->titleStringId, title, kTitleChars + 1);
    }
    return title[0] != 0;
}

}  // namespace

INT ctl_RunSubDialog(HWND page, MessageContext *context, const ControlRow *row, const ButtonAction *action)
{
    (void)row;
    const ControlRow *rows = nullptr;
    INT count = 0;
    SettingsSession *pageSession = pge_GetWindowSession(page);
    SheetState *sheet = pge_GetSheetState(page);
    // A page without rows yet (a skeleton) opens its sub-dialogs all the same.
    if (!action || !action->data || !pageSession || !sheet ||
        !pge_GetPageRows(page, pge_GetPageIndex(context), &rows, &count))
        return 0;
    if (!rows)
        count = 0;
    const SubDialogDescriptor *dialog = nullptr;
    if (action->kind == CTL_ACTION_SUB_DIALOG) {
        const SubDialogSpec *subDialog = (const SubDialogSpec *)action->data;
        if (subDialog->preCheck == 1) {
            INT checked = PreCheck(page, context, sheet, (WORD)subDialog->preCheckItem);
            if (checked <= 0)
                return checked == 0 ? 1 : 0;
        }
        dialog = subDialog->dialog;
    } else if (action->kind == CTL_ACTION_NESTED_SHEET) {
        const NestedSheetSpec *nested = (const NestedSheetSpec *)action->data;
        dialog = nested->count > 0 ? nested->tabs : nullptr;
    } else {
        return 0;
    }
    if (!dialog || dialog->templateId == 0)
        return 0;
    // The page is left before its settings are copied, so that an entry it
    // commits on leaving is in the copy the dialog starts from.
    if (NotifyPage(context, page, PSN_KILLACTIVE, rows, count) == 1)
        return 1;
    SettingsCopy start = {};
    SettingsSession *session =
        pge_GetCurrentSettingsCopy(context, &start) ? pge_CreateSession(page, sheet, &start, nullptr) : nullptr;
    if (!session) {
        NotifyPage(context, page, PSN_SETACTIVE, rows, count);
        return 0;
    }
    if (dialog->titleItemId)
        pge_SetPendingTitle(sheet, dialog->titleItemId);
    INT_PTR answer = -1;
    if (action->kind == CTL_ACTION_SUB_DIALOG) {
        HMODULE resources = utl_GetResourceModule();
        if (resources)
            answer = DialogBoxParamW((HINSTANCE)resources, MAKEINTRESOURCEW(dialog->templateId), page,
                                     dialog->procedure, (LPARAM)session);
    } else {
        answer = ctl_RunNestedSheet(page, context, row, action, session);
    }
    // A dialog that never showed leaves no pending title for the next one.
    pge_SetPendingTitle(sheet, 0);
    pge_SetApplyDone(sheet, 0);
    INT merged = MergeBack(pageSession, session);
    pge_DestroySession(&session);
    NotifyPage(context, page, PSN_SETACTIVE, rows, count);
    return merged && answer != -1 ? 1 : 0;
}

INT ctl_RunNestedSheet(HWND page, MessageContext *context, const ControlRow *row, const ButtonAction *action,
                       SettingsSession *session)
{
    (void)row;
    const NestedSheetSpec *nested = action ? (const NestedSheetSpec *)action->data : nullptr;
    HMODULE resources = utl_GetResourceModule();
    if (!nested || !nested->tabs || nested->count == 0 || !session || !resources)
        return -1;
    WCHAR title[kTitleChars + 1];
    if (!LoadSheetTitle(context, nested, title))
        return -1;
    auto *pages = (PROPSHEETPAGEW *)calloc(nested->count, sizeof(PROPSHEETPAGEW));
    if (!pages)
        return -1;
    UINT start = 0;
    for (WORD i = 0; i < nested->count; ++i) {
        const SubDialogDescriptor *tab = &nested->tabs[i];
        pages[i].dwSize = sizeof(PROPSHEETPAGEW);
        pages[i].dwFlags = PSP_HASHELP;
        pages[i].hInstance = (HINSTANCE)resources;
        pages[i].pszTemplate = MAKEINTRESOURCEW(tab->templateId);
        pages[i].pfnDlgProc = tab->procedure;
        pages[i].lParam = (LPARAM)session;
        if (nested->startTemplateId != PGE_NONE && (INT)tab->templateId == nested->startTemplateId && start == 0)
            start = i;
    }
    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof(PROPSHEETHEADERW);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = page;
    header.hInstance = (HINSTANCE)resources;
    header.pszCaption = title;
    header.nPages = nested->count;
    header.nStartPage = start;
    header.ppsp = pages;
    INT_PTR answer = PropertySheetW(&header);
    free(pages);
    return answer == 1 ? 1 : answer == 0 ? 2 : -1;
}
