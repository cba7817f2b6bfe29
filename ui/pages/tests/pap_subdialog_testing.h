// Opening a sub-dialog of a sample printer's document sheet as a user meets
// it: the window of the tab it belongs to is made over the sheet's settings as
// the sheet makes it, and the dialog opens from it through the sub-dialog
// action of its descriptor, as a button of the tab would open it, with the
// desktop script acting on it. The sheet is opened as a user-default sheet of
// no known host (printer level) or as an application's sheet (user level).
// Shared by the page tests, the page benchmarks and the fuzz targets.
#pragma once

#include "ddd_session.h"
#include "ui_sheet.h"

#include "controls/ctl_button.h"
#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "plt/desktop.h"
#include "plt/window.h"
#include "utl.h"

#include <prsht.h>

#include <functional>
#include <string>
#include <vector>

namespace paptests {

// The document sheet's tab whose sub-dialog the page is, or null.
inline const PageLink *TabOf(INT page)
{
    INT tabs = 0;
    const PageLink *const *all = pge_GetSheetTabs(PGE_LIST_DOCUMENT, &tabs);
    for (INT i = 0; i < tabs; ++i)
        for (WORD j = 0; all[i]->dialog && j < all[i]->dialog->subDialogCount; ++j)
            if (all[i]->dialog->subDialogs[j]->pageIndex == page)
                return all[i];
    return nullptr;
}

// Opens page from the tab window of tabPage through the sub-dialog action of
// its descriptor, as a button of the tab would; armed runs just before. The
// dialog's answer from the desktop's log, -1 when it did not open.
inline INT_PTR RunFromTab(HWND tab, HWND owner, INT tabPage, INT page, const std::function<void()> &armed = {})
{
    const PageInfo *info = pge_GetPageInfo(page);
    if (!info)
        return -1;
    SubDialogDescriptor dialog = {info->templateId, pge_GetPageProcedure(page), page, PGE_NONE, 0};
    SubDialogSpec subDialog = {&dialog, 0, 0};
    ButtonAction action = {CTL_ACTION_SUB_DIALOG, &subDialog};
    ControlRow row = {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_BUTTON, nullptr, &action, PGE_NONE, PGE_NONE, nullptr};
    MessageContext context;
    pge_InitContext(&context, tab, owner, tabPage, WM_COMMAND, PGE_HANDLER_PAGE);
    if (armed)
        armed();
    INT_PTR answer = -1;
    if (dialog.procedure && ctl_RunSubDialog(tab, &context, &row, &action))
        for (const PltDesktopEvent &e : plt_DesktopLog())
            if (e.kind == "dialog" && e.id == info->templateId && e.text == "ended")
                answer = (INT_PTR)e.result;
    pge_FreeMemory(pge_GetChangedIds(&context));
    return answer;
}

// Opens page from its tab with the script (its "dialog TEMPLATE" line added);
// the settings the dialog left in *changed (may be null). prepare changes the
// sheet's settings before the tab is made; armed runs just before the dialog
// opens. A tab that is in no sheet (looseTab) opens it instead, its page and
// sub-dialogs added to the sheet's. The dialog's answer, -1 when it did not open.
inline INT_PTR OpenSubDialog(HANDLE printer, HWND owner, INT page, const std::string &script,
                             bool userDefaultSheet = false, SettingsCopy *changed = nullptr, DWORD unit = PGE_UNIT_MM,
                             const std::function<void(SettingsCopy &)> &prepare = {},
                             const std::function<void()> &armed = {}, const PageLink *looseTab = nullptr,
                             bool editable = true)
{
    const PageInfo *info = pge_GetPageInfo(page);
    if (!info)
        return -1;
    std::string why;
    if (!plt_SetDesktopScript("dialog " + std::to_string(info->templateId) + "\n" + script, &why))
        return -1;
    SettingsSession *session = ui_CreateSheetContext(printer, nullptr);
    if (!session)
        return -1;
    SheetState *sheet = session->sheet;
    sheet->sheetMode = userDefaultSheet ? PGE_SHEET_USER_DEFAULT : PGE_SHEET_DOCUMENT;
    sheet->editable = editable ? 1 : 0;
    INT count = 0;
    const PageLink **links = nullptr;
    bool ok = (sheet->model || (sheet->model = ddd_OpenSession(printer))) && pge_LoadModelOptions(sheet);
    if (ok) {
        pge_SetUnit(sheet, (WORD)unit);
        links = pge_AllocSheetPageList(PGE_LIST_DOCUMENT, sheet, &count);
        ok = links && pge_CollectSheetPages(PGE_LIST_DOCUMENT, sheet, links);
    }
    std::vector<const PageLink *> all(links, links + (ok ? count : 0));
    if (looseTab && looseTab->dialog) {
        all.push_back(looseTab);
        all.insert(all.end(), looseTab->dialog->subDialogs,
                   looseTab->dialog->subDialogs + looseTab->dialog->subDialogCount);
    }
    ok = ok && (sheet->pageCache = pge_CreatePageCache(all.data(), (INT)all.size())) != nullptr;
    pge_FreeMemory((void *)links);
    INT_PTR answer = -1;
    if (ok && prepare)
        prepare(session->current);
    if (ok) {
        PROPSHEETPAGEW sheetPage = {};
        sheetPage.dwSize = sizeof sheetPage;
        sheetPage.lParam = (LPARAM)session;
        const PageLink *link = looseTab ? looseTab : TabOf(page);
        HWND tab =
            link ? CreateDialogParamW((HINSTANCE)utl_GetResourceModule(), MAKEINTRESOURCEW(link->dialog->templateId),
                                      owner, link->dialog->procedure, (LPARAM)&sheetPage)
                 : nullptr;
        if (tab) {
            ShowWindow(tab, SW_SHOW);
            NMHDR header = {};
            header.hwndFrom = owner;
            header.code = (UINT)PSN_SETACTIVE;
            SendMessageW(tab, WM_NOTIFY, 0, (LPARAM)&header);
            answer = RunFromTab(tab, owner, link->pageIndex, page, armed);
            if (changed && pge_AllocSettingsCopy(changed))
                pge_CopySettings(changed, &session->current);
            DestroyWindow(tab);
        }
    }
    pge_FreePageCache(sheet->pageCache);
    sheet->pageCache = nullptr;
    ui_DestroySheetContext(session);
    return answer;
}

}  // namespace paptests
