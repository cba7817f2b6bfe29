// brenna ui show --printer NAME --page INDEX|page-INDEX for a sub-dialog: its
// tab is made over the printer's sheet settings as the driver fills it, and
// the sub-dialog opens from the tab through the push-button action of a
// sub-dialog, as the button of the tab that names it is clicked, or, where no
// control of the tab opens it, by its descriptor from the page table. The
// user's script acts on the sub-dialog, which is pictured and closed with OK
// or Cancel; then the settings it changed are named.
#include "commands.h"
#include "tool_settings.h"

#include "controls/ctl_button.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_sheets.h"
#include "item_number.h"
#include "itm_ids.h"
#include "pages/stp_annotation.h"
#include "pages/stp_editor.h"
#include "plt/desktop.h"
#include "plt/text.h"
#include "plt/user.h"
#include "plt/window.h"
#include "ui_sheet.h"
#include "utl.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brenna {

// The PNG writer of brenna ui show (cmd_ui.cpp).
bool WritePicture(const std::string &file, const PltPicture &picture, std::string *reason);
// A SheetState of the printer's model and options only, to choose the tabs'
// variants (GlobalFree); null when out of memory.
SheetState *NewSheetProbe(PrinterDefaults &run);
// A page that no tab opens, by its name or index, or null.
const PageLink *LoosePage(const std::string &name);

namespace {

// The buttons of a sub-dialog's skeleton.
const WORD kSubOk = 1092;
const WORD kSubCancel = 1091;

// OK and Cancel of a sub-dialog: the skeleton's, or the dialog's own where
// its template has others.
struct CloseButtons {
    INT page;
    WORD ok, cancel;
};
CloseButtons ClosingButtons(INT page)
{
    // The About dialog has OK alone.
    static const CloseButtons kOwn[] = {{23, 1307, 1308},
                                        {24, 1306, 1305},
                                        {8, 1092, 1092},
                                        {STP_PAGE_NEW_STAMP, STP_ID_SAVE, kSubCancel},
                                        {STP_PAGE_EDIT_STAMP, STP_ID_SAVE, kSubCancel}};
    for (const CloseButtons &own : kOwn)
        if (own.page == page)
            return own;
    return {page, kSubOk, kSubCancel};
}

// A sub-dialog of a tab of the sheet: the tab's link and the sub-dialog's page.
struct SubDialogPlace {
    INT sheetKind = 0;
    const PageLink *tab = nullptr;
    INT page = -1;
    const PageLink *extra = nullptr;  // a tab of no sheet, added with its dialogs to the sheet's pages
};

// The sub-dialog the name or index stands for, found in the tabs of either
// sheet (the variants the printer's model takes), else among the pages no
// tab opens; false when none.
bool FindSubDialog(PrinterDefaults &run, const std::string &name, SubDialogPlace *place)
{
    SheetState *sheet = NewSheetProbe(run);
    if (!sheet)
        return false;
    bool found = false;
    for (INT kind : {PGE_LIST_DOCUMENT, PGE_LIST_DEVICE}) {
        INT tabs = 0;
        const PageLink *const *all = pge_GetSheetTabs(kind, &tabs);
        for (INT i = 0; !found && i < tabs; ++i) {
            const PageLink *tab = pge_SelectPageVariant(all[i], sheet);
            for (WORD j = 0; tab->dialog && j < tab->dialog->subDialogCount; ++j) {
                INT page = tab->dialog->subDialogs[j]->pageIndex;
                const WCHAR *own = pge_GetPageName(page);
                std::string pageName = own ? plt_ToUtf8(own) : "page-" + std::to_string(page);
                if (name == pageName || name == std::to_string(page)) {
                    *place = {kind, tab, page};
                    found = true;
                    break;
                }
            }
        }
        if (found)
            break;
    }
    const PageLink *own = found ? nullptr : LoosePage(name);
    if (own) {
        if (const PageLink *stamp = pge_GetStampPageLink()) {
            *place = {PGE_LIST_DOCUMENT, stamp, own->pageIndex, stamp};
            found = true;
        }
    }
    GlobalFree(sheet);
    return found;
}

// The row of the tab whose button opens the sub-dialog, or null.
const ControlRow *OpeningButton(HWND tab, INT tabPage, INT page, WORD templateId)
{
    const ControlRow *rows = nullptr;
    INT count = 0;
    if (!pge_GetPageRows(tab, tabPage, &rows, &count) || !rows)
        return nullptr;
    // A button naming the page itself first: two pages may share a template (the stamp editor's).
    for (bool byTemplate : {false, true})
        for (INT i = 0; i < count; ++i) {
            const ControlRow &row = rows[i];
            const ButtonAction *action = static_cast<const ButtonAction *>(row.kindData);
            if (row.kind != PGE_KIND_BUTTON || !action || action->kind != CTL_ACTION_SUB_DIALOG || !action->data)
                continue;
            const SubDialogDescriptor *dialog = static_cast<const SubDialogSpec *>(action->data)->dialog;
            if (dialog && (byTemplate ? dialog->templateId == templateId : dialog->tabNumber == page))
                return &row;
        }
    return nullptr;
}

// The row of the tab whose button opens a nested sheet at the sub-dialog's
// template, with the template of the sheet's first tab (the showing a script
// answers); null when no button does.
const ControlRow *NestedSheetButton(const PageLink *tab, WORD templateId, WORD *firstTemplate)
{
    const PageDescriptor *descriptor = tab ? tab->page : nullptr;
    for (WORD i = 0; descriptor && descriptor->rows && i < descriptor->rowCount; ++i) {
        const ControlRow &row = descriptor->rows[i];
        const ButtonAction *action = static_cast<const ButtonAction *>(row.kindData);
        if (row.kind != PGE_KIND_BUTTON || !action || action->kind != CTL_ACTION_NESTED_SHEET || !action->data)
            continue;
        const NestedSheetSpec *nested = static_cast<const NestedSheetSpec *>(action->data);
        if (nested->tabs && nested->count > 0 && nested->startTemplateId == (INT)templateId) {
            *firstTemplate = nested->tabs[0].templateId;
            return &row;
        }
    }
    return nullptr;
}

// The sheet's settings session as the sheet opens it, with its page cache;
// a tab that is in no sheet (extra) joins the cache with its sub-dialogs.
SettingsSession *OpenSheetSession(PrinterDefaults &run, INT sheetKind, const PageLink *extra)
{
    SettingsSession *session = ui_CreateSheetContext(run.printer, nullptr);
    if (!session)
        return nullptr;
    SheetState *sheet = session->sheet;
    sheet->sheetMode = sheetKind == PGE_LIST_DEVICE ? PGE_SHEET_DEVICE : PGE_SHEET_DOCUMENT;
    sheet->editable = 1;
    INT count = 0;
    const PageLink **links = nullptr;
    bool ok = (sheet->model || (sheet->model = ddd_OpenSession(run.printer))) && pge_LoadModelOptions(sheet);
    if (ok) {
        pge_LoadMeasureSystem(sheet);
        pge_ResetUnit(sheet);
        links = pge_AllocSheetPageList(sheetKind, sheet, &count);
        ok = links && pge_CollectSheetPages(sheetKind, sheet, links);
        std::vector<const PageLink *> all(links, links + (ok ? count : 0));
        if (extra && extra->dialog) {
            all.push_back(extra);
            all.insert(all.end(), extra->dialog->subDialogs, extra->dialog->subDialogs + extra->dialog->subDialogCount);
        }
        ok = ok && (sheet->pageCache = pge_CreatePageCache(all.data(), (INT)all.size())) != nullptr;
    }
    pge_FreeMemory((void *)links);
    if (!ok) {
        ui_DestroySheetContext(session);
        return nullptr;
    }
    return session;
}

// Names the settings whose stored bytes differ between two copies, by id.
std::string ChangedSettings(const SettingsCopy &before, const SettingsCopy &after)
{
    std::string ids;
    for (DWORD item = 1; item < PGE_PSEUDO_ITEM; ++item) {
        WORD typeA = 0, typeB = 0;
        DWORD sizeA = 0, sizeB = 0;
        ValueSlot a = {}, b = {};
        if (itm_GetValue((WORD)item, before.document, before.device, &typeA, &sizeA, &a) != ITM_STATUS_OK ||
            itm_GetValue((WORD)item, after.document, after.device, &typeB, &sizeB, &b) != ITM_STATUS_OK)
            continue;
        // A font is compared by its record, not by where it lies.
        bool differs = typeA != typeB ||
                       (typeA == ITEM_TYPE_LOGFONT ? sizeA != sizeB || !a.pointer || !b.pointer ||
                                                         std::memcmp(a.pointer, b.pointer, sizeA) != 0
                                                   : itm_CompareValues(typeA, &a, &b) != 0);
        if (differs)
            ids += (ids.empty() ? "" : " ") + std::to_string(item);
    }
    return ids.empty() ? "none" : ids;
}

}  // namespace

const PageLink *LoosePage(const std::string &name)
{
    const PageLink *stamp = pge_GetStampPageLink();
    for (WORD j = 0; stamp && stamp->dialog && j < stamp->dialog->subDialogCount; ++j) {
        const PageLink *link = stamp->dialog->subDialogs[j];
        const WCHAR *own = pge_GetPageName(link->pageIndex);
        std::string index = std::to_string(link->pageIndex);
        if ((own && name == plt_ToUtf8(own)) || name == index || name == "page-" + index)
            return link;
    }
    return nullptr;
}

bool LoosePageChangeLine(PrinterDefaults &run, const PageLink *page, const ItemChange &change, std::string &line)
{
    if (!page || page->pageIndex != STP_PAGE_ANNOTATION)
        return false;
    // A text's switch or place: its line chosen in the list first, then the
    // check box or the radio of the place clicked as a user would.
    INT slot = -1;
    bool place = false;
    if (change.item >= ITEM_ANNOTATION_SWITCH_FIRST && change.item < ITEM_ANNOTATION_SWITCH_FIRST + 6)
        slot = change.item - ITEM_ANNOTATION_SWITCH_FIRST;
    else if (change.item >= ITEM_ANNOTATION_VALUE_FIRST && change.item < ITEM_ANNOTATION_VALUE_FIRST + 6)
        slot = change.item - ITEM_ANNOTATION_VALUE_FIRST, place = true;
    WORD checkControl = 0;
    if (change.item == STP_ITEM_ANNOTATION_WEIGHT)
        checkControl = STP_ID_ANNOTATION_BOLD;
    else if (change.item == STP_ITEM_ANNOTATION_ITALIC)
        checkControl = STP_ID_ANNOTATION_ITALIC;
    else if (slot >= 0 && !place)
        checkControl = STP_ID_ANNOTATION_CHECK;
    std::string select = slot >= 0 ? "select " + std::to_string(STP_ID_ANNOTATION_LIST) + " #" +
                                         std::to_string(slot) + "\n"
                                   : "";
    if (checkControl) {
        // Bold is a weight of 700 or more; the other check boxes are on at any value but 0.
        auto on = [&](long long v) { return change.item == STP_ITEM_ANNOTATION_WEIGHT ? v >= FW_BOLD : v != 0; };
        bool now = on(itm_ReadIntItem(change.item, run.document.get(), run.device.get()));
        line = select + (on(change.number) == now ? "" : "click " + std::to_string(checkControl) + "\n");
        return true;
    }
    if (place) {
        INT units[2] = {0, 0};
        OptionList *list = itm_BuildOptionList(run.printer, run.session, change.item, utl_ResourceModule(), 0,
                                               nullptr, run.document.get(), run.device.get(), units);
        INT found = -1;
        for (INT i = 0; list && i < list->count && i <= STP_ID_PLACE_LAST - STP_ID_PLACE_FIRST; ++i)
            if (itm_ReadIntValue(list->valueType, &list->entries[i].value) == change.number)
                found = i;
        itm_FreeOptionList(list);
        if (found < 0)
            return false;
        line = select + "check " + std::to_string(STP_ID_PLACE_FIRST + found) + "\n";
        return true;
    }
    return false;
}

SheetState *NewSheetProbe(PrinterDefaults &run)
{
    SheetState *sheet = static_cast<SheetState *>(GlobalAlloc(GPTR, sizeof(SheetState)));
    if (!sheet)
        return nullptr;
    sheet->printer = run.printer;
    sheet->model = run.session;
    pge_LoadModelOptions(sheet);
    return sheet;
}

// -1 when the name is no sub-dialog of a tab; else the command's status.
int RunUiShowSubDialog(const std::string &printer, const std::string &name, const std::string &userScript,
                       const std::string &finish, const std::string &out, const std::string &devmode)
{
    PrinterDefaults run;
    std::string error;
    if (!OpenPrinterDefaults(printer, run, error))
        return Fail("ui show: " + error);
    SubDialogPlace place;
    if (!FindSubDialog(run, name, &place))
        return -1;
    if (finish == "apply")
        return Fail("ui show: a sub-dialog has no Apply button; close it with --ok or --cancel.", 2);
    const PageInfo *info = pge_GetPageInfo(place.page);
    WORD templateId = info ? info->templateId : 0;
    std::string picture = out;
    if (!picture.empty() && (picture.size() < 4 || picture.substr(picture.size() - 4) != ".png")) {
        std::error_code ec;
        std::filesystem::create_directories(picture, ec);
        picture += "/page-" + std::to_string(place.page) + ".png";
    }
    // A sub-dialog that is a tab of a nested sheet shows as the sheet, which its frame's OK or Cancel closes.
    WORD shownTemplate = templateId;
    const ControlRow *nestedButton = NestedSheetButton(place.tab, templateId, &shownTemplate);
    std::string script = "dialog " + std::to_string(shownTemplate) + "\n" + userScript;
    if (!userScript.empty() && userScript.back() != '\n')
        script += "\n";
    if (!picture.empty())
        script += "picture " + picture + "\n";
    CloseButtons buttons = ClosingButtons(place.page);
    if (nestedButton)
        script += finish == "ok" ? "ok\n" : "cancel\n";
    else
        script += "click " + std::to_string(finish == "ok" ? buttons.ok : buttons.cancel) + "\n";
    std::string why;
    if (!plt_SetDesktopScript(script, &why))
        return Fail("ui show: the script has a bad line: " + why + ".");
    SettingsSession *session = OpenSheetSession(run, place.sheetKind, place.extra);
    if (!session)
        return Fail("ui show: the sheet of " + printer + " cannot be opened.");
    plt_SetPictureWriter(WritePicture);
    plt_ClearMessageBoxLog();
    plt_ClearDesktopLog();
    HWND owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    // The tab as the sheet makes it: its own procedure over the session.
    PROPSHEETPAGEW sheetPage = {};
    sheetPage.dwSize = sizeof sheetPage;
    sheetPage.lParam = (LPARAM)session;
    HWND tab = CreateDialogParamW((HINSTANCE)utl_GetResourceModule(), MAKEINTRESOURCEW(place.tab->dialog->templateId),
                                  owner, place.tab->dialog->procedure, (LPARAM)&sheetPage);
    // Shown as the sheet shows its page, so that a user can click the tab's buttons.
    if (tab) {
        ShowWindow(owner, SW_SHOW);
        ShowWindow(tab, SW_SHOW);
    }
    int status = 0;
    std::string how;
    SettingsCopy before = {};
    NMHDR header = {};
    header.hwndFrom = owner;
    header.code = (UINT)PSN_SETACTIVE;
    if (tab)
        SendMessageW(tab, WM_NOTIFY, 0, (LPARAM)&header);
    // What the tab shows once active is what the sub-dialog's changes are told against.
    if (!tab || !pge_AllocSettingsCopy(&before) || !pge_CopySettings(&before, &session->current)) {
        status = Fail("ui show: the tab of page " + std::to_string(place.page) + " cannot be made.");
    } else {
        INT tabPage = place.tab->pageIndex;
        const ControlRow *button = nestedButton ? nestedButton : OpeningButton(tab, tabPage, place.page, templateId);
        if (button) {
            // A button the tab keeps hidden is pressed by its command, as no user can click it.
            std::string id = std::to_string(button->controlId);
            bool hidden = !IsWindowVisible(GetDlgItem(tab, (INT)button->controlId));
            how = (hidden ? "the command of its hidden button " : "its button ") + id;
            if (!plt_Act(tab, hidden ? "command " + id + " 0" : "click " + id, &why))
                status = Fail("ui show: the button " + std::to_string(button->controlId) + " cannot be clicked: " +
                              why + ".");
        } else {
            how = "its descriptor";
            SubDialogDescriptor dialog = {templateId, pge_GetPageProcedure(place.page), place.page, PGE_NONE, 0};
            SubDialogSpec subDialog = {&dialog, 0, 0};
            ButtonAction action = {CTL_ACTION_SUB_DIALOG, &subDialog};
            ControlRow row = {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_BUTTON, nullptr, &action, PGE_NONE, PGE_NONE,
                              nullptr};
            MessageContext context;
            pge_InitContext(&context, tab, owner, tabPage, WM_COMMAND, PGE_HANDLER_PAGE);
            if (!dialog.procedure || !ctl_RunSubDialog(tab, &context, &row, &action))
                status = Fail("ui show: page " + std::to_string(place.page) + " did not open.");
            pge_FreeMemory(pge_GetChangedIds(&context));
        }
    }
    INT_PTR answer = -1;
    for (const PltDesktopEvent &e : plt_DesktopLog())
        if (e.kind == "dialog" && e.id == shownTemplate && e.text == "ended")
            answer = (INT_PTR)e.result;
    for (const PltMessageBox &box : plt_MessageBoxLog())
        std::printf("message: %s\n", plt_ToUtf8(box.text.c_str()).c_str());
    if (status == 0) {
        const WCHAR *tabName = pge_GetPageName(place.tab->pageIndex);
        std::printf("page %d of the %s sheet of %s shown from its tab %s through %s: %s\n", place.page,
                    place.sheetKind == PGE_LIST_DOCUMENT ? "document" : "device", printer.c_str(),
                    tabName ? plt_ToUtf8(tabName).c_str() : std::to_string(place.tab->pageIndex).c_str(), how.c_str(),
                    answer == CTL_ACTION_OK || answer == buttons.ok ? "OK" : answer == -1 ? "not shown" : "Cancel");
        std::printf("changed: %s\n", ChangedSettings(before, session->current).c_str());
        if (!picture.empty() && std::filesystem::exists(picture))
            std::printf("picture: %s\n", picture.c_str());
        if (answer == -1)
            status = Fail("ui show: page " + std::to_string(place.page) + " did not show.");
    }
    // The DEVMODE the sheet's settings make once the dialog closed with OK, as a document is handed it.
    if (status == 0 && !devmode.empty()) {
        bool closedOk = answer == CTL_ACTION_OK || answer == buttons.ok;
        std::ofstream file(devmode, std::ios::binary | std::ios::trunc);
        if (!closedOk)
            status = Fail("ui show: the dialog was not closed with OK: no DEVMODE is written.");
        else if (!file.write(reinterpret_cast<const char *>(&session->current.document->devmode),
                             sizeof session->current.document->devmode))
            status = Fail("ui show: the DEVMODE cannot be written to " + devmode + ".");
        else
            std::printf("devmode: %s\n", devmode.c_str());
    }
    pge_FreeSettingsCopy(&before);
    if (tab)
        DestroyWindow(tab);
    plt_SetPictureWriter(nullptr);
    plt_DestroyTestWindow(owner);
    pge_FreePageCache(session->sheet->pageCache);
    session->sheet->pageCache = nullptr;
    ui_DestroySheetContext(session);
    return status;
}

}  // namespace brenna
