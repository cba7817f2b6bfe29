// brenna ui prefs --printer NAME [--host app|shell|none] [ID=VALUE...]
// [--script FILE] [--ok|--apply|--cancel] [--out DIR]: the printer's document
// sheet opened as that host opens it, the script's actions taken as a user's,
// then what the sheet stored: the store, the per-job file, settings 439 and
// 374, the messages shown. brenna ui props: the device sheet, through the
// shell's printer properties, with the same options.
#include "commands.h"
#include "item_number.h"
#include "tool_settings.h"

#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "pages/stp.h"
#include "itm_ids.h"
#include "pgf.h"
#include "utl.h"
#include "plt/desktop.h"
#include "plt/shell.h"
#include "plt/text.h"
#include "plt/user.h"
#include "plt/window.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace brenna {

// The PNG writer of brenna ui show (cmd_ui.cpp).
bool WritePicture(const std::string &file, const PltPicture &picture, std::string *reason);
// A SheetState of the printer's model and options only, to choose the tabs'
// variants (GlobalFree); null when out of memory (cmd_ui_subdialog.cpp).
SheetState *NewSheetProbe(PrinterDefaults &run);
// A dialog of the Stamp tab, which no sheet holds, by its name or index, or null; the script line
// that makes a change on its controls that a plain choice cannot make, false
// when it has none (cmd_ui_subdialog.cpp).
const PageLink *LoosePage(const std::string &name);
bool LoosePageChangeLine(PrinterDefaults &run, const PageLink *page, const ItemChange &change, std::string &line);
// A sub-dialog opened from its tab (cmd_ui_subdialog.cpp); -1 when the name is none.
int RunUiShowSubDialog(const std::string &printer, const std::string &name, const std::string &userScript,
                       const std::string &finish, const std::string &out, const std::string &devmode);
// The Stamp tab in a sheet of its own (cmd_ui_stamp.cpp).
int RunUiShowStamp(const std::string &printer, const std::vector<std::string> &changes, const std::string &userScript,
                   const std::string &finish, const std::string &out);

namespace {

const char kPrefsUsage[] = "usage: brenna ui prefs|props --printer NAME [--host app|shell|none] [ID=VALUE...] "
                           "[--script FILE] [--ok|--apply|--cancel] [--out DIR]";

struct PrefsOptions {
    std::string command;  // "prefs" or "props"
    std::string printer;
    std::string host = "shell";
    std::vector<std::string> changes;
    std::string script;
    std::string finish;  // "ok", "apply", "cancel" or ""
    std::string out;
    std::string page;  // show: the page by name or index
    std::string devmode;  // show: where a sub-dialog's DEVMODE goes after OK
};


// The sheet's tabs in order: their page names and the first tab's template.
bool SheetTabs(PrinterDefaults &run, INT kind, std::vector<std::string> &names, WORD &firstTemplate,
               std::vector<INT> *pages = nullptr)
{
    SheetState *sheet = NewSheetProbe(run);
    if (!sheet)
        return false;
    INT tabs = 0;
    const PageLink *const *all = pge_GetSheetTabs(kind, &tabs);
    for (INT i = 0; i < tabs; ++i) {
        const PageLink *tab = pge_SelectPageVariant(all[i], sheet);
        if (i == 0)
            firstTemplate = tab->dialog->templateId;
        if (pages)
            pages->push_back(tab->pageIndex);
        const WCHAR *name = pge_GetPageName(tab->pageIndex);
        names.push_back(name ? plt_ToUtf8(name) : "page-" + std::to_string(tab->pageIndex));
    }
    GlobalFree(sheet);
    return tabs > 0;
}

// The user's script: the sheet's first tab awaited, a picture of every tab
// when asked, the user's own lines, then the closing button.
std::string SheetScript(const PrefsOptions &o, WORD firstTemplate, const std::vector<std::string> &names,
                        const std::string &userScript, INT shownTab = -1, const std::string &picture = "")
{
    std::string script = "dialog " + std::to_string(firstTemplate) + "\n";
    if (shownTab >= 0) {
        script += "page " + std::to_string(shownTab) + "\n" + userScript;
        if (!userScript.empty() && userScript.back() != '\n')
            script += "\n";
        if (!picture.empty())
            script += "picture " + picture + "\n";
        return script + (o.finish == "apply" ? "apply\ncancel\n" : o.finish.empty() ? "cancel\n" : o.finish + "\n");
    }
    for (size_t i = 0; !o.out.empty() && i < names.size(); ++i)
        script += "page " + std::to_string(i) + "\npicture " + o.out + "/tab-" + std::to_string(i) + "-" + names[i] +
                  ".png\n";
    if (!o.out.empty())
        script += "page 0\n";
    script += userScript;
    if (!userScript.empty() && userScript.back() != '\n')
        script += "\n";
    if (o.finish == "apply")
        script += "apply\ncancel\n";
    else if (!o.finish.empty())
        script += o.finish + "\n";
    return script;
}

// The item a tray list shows (a tray key) on the device options tab.
const WORD kTrayShownItem = 8208;

// A tray's setting that a row shows among its items for the tray chosen in
// the page's tray list: the line choosing that tray first; false when the row
// does not show the setting or the page has no tray list.
bool TrayChoiceLine(PrinterDefaults &run, const PageDescriptor *page, const ControlRow &row, WORD item,
                    std::string &line)
{
    bool shown = false;
    for (INT i = 1; i < row.itemCount && !shown; ++i)
        shown = row.items[i].item == item;
    WORD key = 0;
    for (const ModeSettingRow &mode : utl_ModeSettingTable)
        for (WORD related : mode.related)
            if (related == item)
                key = mode.modeItem;
    if (!shown || !key)
        return false;
    for (INT r = 0; r < page->rowCount; ++r) {
        const ControlRow &list = page->rows[r];
        if (list.kind != PGE_KIND_LIST || list.itemCount != 1 || !list.items || list.items[0].item != kTrayShownItem)
            continue;
        std::string name = ChoiceName(run.session, kTrayShownItem, key);
        if (name.empty())
            return false;
        line = "select " + std::to_string(list.controlId) + " " + name + "\n";
        return true;
    }
    return false;
}

// The script line that makes a change on the page's first control bound to
// the setting as a user would (a choice in a list or combo box, a number or
// text typed and the field left); false when no control of the page takes it.
bool PageChangeLine(PrinterDefaults &run, const PageDescriptor *page, const ItemChange &change, std::string &line)
{
    for (INT r = 0; page && page->rows && r < page->rowCount; ++r) {
        const ControlRow &row = page->rows[r];
        std::string tray;
        if (row.controlId == PGE_PAGE_CONTROL || row.itemCount < 1 || !row.items ||
            (row.items[0].item != change.item && !TrayChoiceLine(run, page, row, change.item, tray)))
            continue;
        std::string id = std::to_string(row.controlId);
        std::string value =
            change.type == ITEM_TYPE_STRING ? plt_ToUtf8(change.text.c_str()) : std::to_string(change.number);
        if (row.kind == PGE_KIND_COMBO || row.kind == PGE_KIND_LIST) {
            // The list shows an entry's first text, before a carriage return.
            std::string choice = ChoiceName(run.session, change.item, change.number);
            choice = choice.substr(0, choice.find('\r'));
            if (choice.empty())
                continue;
            line = tray + "select " + id + " " + choice + "\n";
        } else if (row.kind == PGE_KIND_EDIT) {
            line = "type " + id + " " + value + "\ntab\n";
        } else {
            continue;
        }
        return true;
    }
    return false;
}

// The script lines that make a change as a user would: the tab of the first
// control bound to the setting is shown, then the control is used. False
// with the error line when no control takes it.
bool ChangeScript(PrinterDefaults &run, INT kind, const ItemChange &change, std::string &lines, std::string &error)
{
    SheetState *sheet = static_cast<SheetState *>(GlobalAlloc(GPTR, sizeof(SheetState)));
    if (!sheet) {
        error = "out of memory.";
        return false;
    }
    sheet->printer = run.printer;
    sheet->model = run.session;
    pge_LoadModelOptions(sheet);
    INT tabs = 0;
    const PageLink *const *all = pge_GetSheetTabs(kind, &tabs);
    bool found = false;
    for (INT t = 0; t < tabs && !found; ++t) {
        const PageLink *tab = pge_SelectPageVariant(all[t], sheet);
        std::string line;
        if (tab && PageChangeLine(run, tab->page, change, line)) {
            lines += "page " + std::to_string(t) + "\n" + line;
            found = true;
        }
    }
    GlobalFree(sheet);
    if (!found)
        error = "no control of the sheet shows setting " + std::to_string(change.item) + ".";
    return found;
}

// The script lines that make the changes on a sub-dialog that no button
// opens, by its name or index; false with the error line when the page is
// no such sub-dialog or none of its controls takes a change.
bool SubDialogChangeScript(PrinterDefaults &run, const std::string &name, const std::vector<std::string> &changes,
                           std::string &lines, std::string &error)
{
    const PageDescriptor *page = nullptr;
    for (INT kind : {PGE_LIST_DOCUMENT, PGE_LIST_DEVICE}) {
        INT tabs = 0;
        const PageLink *const *all = pge_GetSheetTabs(kind, &tabs);
        for (INT t = 0; t < tabs && !page; ++t)
            for (WORD j = 0; all[t]->dialog && j < all[t]->dialog->subDialogCount && !page; ++j) {
                const PageLink *sub = all[t]->dialog->subDialogs[j];
                const WCHAR *own = pge_GetPageName(sub->pageIndex);
                if (name == (own ? plt_ToUtf8(own) : "page-" + std::to_string(sub->pageIndex)) ||
                    name == std::to_string(sub->pageIndex))
                    page = sub->page;
            }
    }
    const PageLink *loose = page ? nullptr : LoosePage(name);
    if (loose)
        page = loose->page;
    for (const std::string &change : changes) {
        ItemChange parsed;
        std::string line;
        if (!ParseItemChange(change.c_str(), run.session, parsed, error))
            return false;
        if (!page || (!LoosePageChangeLine(run, loose, parsed, line) && !PageChangeLine(run, page, parsed, line))) {
            error = "no control of the page shows setting " + std::to_string(parsed.item) + ".";
            return false;
        }
        lines += line;
    }
    return true;
}

// Where a change went and what OK stored: a setting of the document's blocks
// as the output DEVMODE holds it, one of the user block as given; the user
// ids, passwords and box passwords as one star a character.
void PrintStoredChange(PrinterDefaults &run, const ItemChange &change)
{
    static const WORD kSecrets[] = {ITEM_USER_ID, ITEM_PASSWORD, ITEM_LONG_PASSWORD, ITEM_BOX_PASSWORD,
                                    ITEM_LONG_BOX_PASSWORD};
    bool secret = false;
    for (WORD item : kSecrets)
        secret = secret || item == change.item;
    if (change.item >= ITEM_OPTION_FIRST) {
        std::string shown = secret ? std::string(change.text.size(), '*') : plt_ToUtf8(change.text.c_str());
        std::printf("%u = %s: the user settings\n", (unsigned)change.item,
                    change.type == ITEM_TYPE_STRING ? shown.c_str() : std::to_string(change.number).c_str());
        return;
    }
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    if (itm_GetValue(change.item, run.document.get(), run.device.get(), &type, &size, &value) != ITM_STATUS_OK) {
        std::printf("%u: not stored\n", (unsigned)change.item);
        return;
    }
    const char *where = change.item >= ITEM_EXTENDED_LAYOUT_WORD ? "the extended settings" : "the DEVMODE";
    if (type == ITEM_TYPE_STRING) {
        std::string text = value.pointer ? plt_ToUtf8((const WCHAR *)value.pointer) : "";
        std::printf("%u = %s: %s\n", (unsigned)change.item, secret ? std::string(text.size(), '*').c_str() : text.c_str(),
                    where);
    } else {
        std::printf("%u = %d: %s\n", (unsigned)change.item, itm_ReadIntValue(type, &value), where);
    }
}

void PrintMessages()
{
    for (const PltMessageBox &box : plt_MessageBoxLog())
        std::printf("message: %s\n", plt_ToUtf8(box.text.c_str()).c_str());
}

// The first warning the sheet showed (an entry it refused), or "" when it
// showed none; information boxes are not refusals.
std::string RefusedEntry()
{
    for (const PltMessageBox &box : plt_MessageBoxLog())
        if ((box.type & MB_ICONMASK) == MB_ICONWARNING) {
            // One line: the box's line breaks and tabs become single spaces.
            std::string text;
            for (char c : plt_ToUtf8(box.text.c_str())) {
                bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
                if (!space)
                    text += c;
                else if (!text.empty() && text.back() != ' ')
                    text += ' ';
            }
            if (!text.empty() && text.back() == ' ')
                text.pop_back();
            return text.empty() || text.back() == '.' || text.back() == '?' || text.back() == '!' ? text
                                                                                               : text + ".";
        }
    return "";
}

// The root, the user's script and the printer with its defaults; false with
// the reason.
bool OpenSheetRun(const PrefsOptions &o, PrinterDefaults &run, std::string &userScript, std::string &error)
{
    return RootIsMade(error) && (o.script.empty() || ReadInputFile(o.script, userScript, error)) &&
           OpenPrinterDefaults(o.printer, run, error);
}

int RunSheet(const PrefsOptions &o)
{
    std::string error;
    std::string userScript;
    PrinterDefaults run;
    if (!OpenSheetRun(o, run, userScript, error))
        return Fail("ui " + o.command + ": " + error);
    INT kind = o.command == "prefs" ? PGE_LIST_DOCUMENT : PGE_LIST_DEVICE;
    // Each change is made on the control bound to it, before the user's own lines.
    std::string changes;
    std::vector<ItemChange> parsedChanges;
    for (const std::string &change : o.changes) {
        ItemChange parsed;
        if (!ParseItemChange(change.c_str(), run.session, parsed, error) ||
            !ChangeScript(run, kind, parsed, changes, error))
            return Fail("ui " + o.command + ": " + error);
        parsedChanges.push_back(parsed);
    }
    if (!changes.empty())
        userScript = changes + "page 0\n" + userScript;
    std::vector<std::string> names;
    WORD firstTemplate = 0;
    if (!SheetTabs(run, kind, names, firstTemplate))
        return Fail("ui " + o.command + ": the sheet has no tabs.");
    if (!o.out.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.out, ec);
        if (!std::filesystem::is_directory(o.out, ec))
            return Fail("ui " + o.command + ": cannot make the folder " + o.out + ".");
    }
    std::string why;
    if (!plt_SetDesktopScript(SheetScript(o, firstTemplate, names, userScript), &why))
        return Fail("ui " + o.command + ": the script has a bad line: " + why + ".");
    plt_SetPictureWriter(WritePicture);
    plt_ClearMessageBoxLog();
    HWND owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    std::u16string printer = plt_FromUtf8(o.printer);
    int status = 0;
    if (o.command == "props") {
        BOOL stored = plt_OpenPrinterProperties(owner, printer);
        std::printf("device sheet of %s: %s\n", o.printer.c_str(),
                    stored ? "stored to printer data" : "closed without storing");
        PrintMessages();
        if (!stored && (o.finish == "ok" || o.finish == "apply"))
            status = 1;
    } else {
        PltSheetHost host = o.host == "app" ? PLT_HOST_APPLICATION : o.host == "none" ? PLT_HOST_UNTITLED
                                                                                       : PLT_HOST_SHELL;
        PltSheetRun sheet = plt_OpenDocumentSheet(host, owner, printer, u"Document - brenna", nullptr);
        if (sheet.answer < 0) {
            std::printf("document sheet of %s (%s host): did not open\n", o.printer.c_str(), o.host.c_str());
            status = 1;
        } else if (sheet.devmode.size() < DRIVER_DEVMODE_SIZE) {
            std::printf("document sheet of %s (%s host): closed without storing\n", o.printer.c_str(),
                        o.host.c_str());
            if (o.finish == "ok" || o.finish == "apply")
                status = 1;
        } else {
            std::memcpy(run.document.get(), sheet.devmode.data(), DRIVER_DEVMODE_SIZE);
            BYTE choice = (BYTE)itm_GetTypedValue(run.document.get(), run.device.get(), ITEM_EXTENDED_IN_USER_STORE,
                                                  ITEM_TYPE_BYTE);
            const WCHAR *file = (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(run.document.get(), run.device.get(),
                                                                             ITEM_JOB_SETTINGS_PATH, ITEM_TYPE_STRING);
            std::string path = file ? plt_ToUtf8(file) : "";
            const char *store = choice == 0 ? "printer data" : path.empty() ? "per-user key" : "per-job file";
            std::printf("document sheet of %s (%s host): stored to %s\n", o.printer.c_str(), o.host.c_str(), store);
            std::printf("file: %s\n", path.empty() ? "-" : path.c_str());
            std::printf("439 = %u\n374 = %s\n", (unsigned)choice, path.c_str());
            for (const ItemChange &c : parsedChanges)
                PrintStoredChange(run, c);
        }
        PrintMessages();
    }
    for (size_t i = 0; !o.out.empty() && i < names.size(); ++i) {
        std::string file = o.out + "/tab-" + std::to_string(i) + "-" + names[i] + ".png";
        if (std::filesystem::exists(file))
            std::printf("picture: %s\n", file.c_str());
    }
    plt_SetPictureWriter(nullptr);
    plt_DestroyTestWindow(owner);
    std::string refused = RefusedEntry();
    if (!refused.empty())
        return Fail("ui " + o.command + ": the sheet refused an entry: " + refused);
    if (status == 1)
        return Fail("ui " + o.command + ": the sheet's settings were not stored.");
    return status;
}


// brenna ui show --printer NAME --page NAME|INDEX: the live tab of the
// printer's sheet that holds it, as the driver filled it, pictured.
int ShowPage(const PrefsOptions &o)
{
    std::string error;
    std::string userScript;
    PrinterDefaults run;
    if (!OpenSheetRun(o, run, userScript, error))
        return Fail("ui " + o.command + ": " + error);
    for (INT kind : {PGE_LIST_DOCUMENT, PGE_LIST_DEVICE}) {
        std::vector<std::string> names;
        std::vector<INT> pages;
        WORD firstTemplate = 0;
        if (!SheetTabs(run, kind, names, firstTemplate, &pages))
            continue;
        for (size_t i = 0; i < pages.size(); ++i) {
            if (o.page != names[i] && o.page != std::to_string(pages[i]))
                continue;
            // A tab's settings are changed through ui prefs; only a sub-dialog takes them here.
            if (!o.changes.empty())
                return Fail("ui show: no control of the page shows setting " + o.changes[0] + ".");
            std::string picture = o.out;
            if (!picture.empty() && (picture.size() < 4 || picture.substr(picture.size() - 4) != ".png")) {
                std::error_code ec;
                std::filesystem::create_directories(picture, ec);
                picture += "/page-" + std::to_string(pages[i]) + ".png";
            }
            std::string why;
            if (!plt_SetDesktopScript(SheetScript(o, firstTemplate, names, userScript, (INT)i, picture), &why))
                return Fail("ui show: the script has a bad line: " + why + ".");
            plt_SetPictureWriter(WritePicture);
            plt_ClearMessageBoxLog();
            HWND owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
            std::u16string printer = plt_FromUtf8(o.printer);
            bool shown = kind == PGE_LIST_DEVICE
                             ? (plt_OpenPrinterProperties(owner, printer), true)
                             : plt_OpenDocumentSheet(PLT_HOST_SHELL, owner, printer, u"", nullptr).answer >= 0;
            plt_SetPictureWriter(nullptr);
            plt_DestroyTestWindow(owner);
            PrintMessages();
            if (!shown)
                return Fail("ui show: the sheet of " + o.printer + " did not open.");
            std::printf("page %d (%s) of the %s sheet of %s shown\n", pages[i], names[i].c_str(),
                        kind == PGE_LIST_DOCUMENT ? "document" : "device", o.printer.c_str());
            if (!picture.empty() && std::filesystem::exists(picture))
                std::printf("picture: %s\n", picture.c_str());
            return 0;
        }
    }
    // The Stamp tab is in neither sheet: it opens in a sheet of its own.
    if (o.page == "stamp" || o.page == std::to_string(STP_PAGE_STAMP))
        return RunUiShowStamp(o.printer, o.changes, userScript, o.finish, o.out);
    // A sub-dialog takes its changes on its own controls, before the user's lines.
    std::string changes;
    if (!o.changes.empty() && !SubDialogChangeScript(run, o.page, o.changes, changes, error))
        return Fail("ui show: " + error);
    int shown = RunUiShowSubDialog(o.printer, o.page, changes + userScript, o.finish, o.out, o.devmode);
    if (shown >= 0)
        return shown;
    return Fail("ui show: the sheets of " + o.printer + " have no tab '" + o.page +
                "' (brenna ui pages lists them; a sub-dialog opens from its tab).");
}

// Reads the options of prefs, props and show --page into o; 0, or the status
// of a wrong command line (the line written).
int ParseSheetOptions(int argc, char **argv, PrefsOptions &o)
{
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        bool value = i + 1 < argc;
        if (a == "--printer" && value)
            o.printer = argv[++i];
        else if (a == "--host" && value && o.command == "prefs")
            o.host = argv[++i];
        else if (a == "--page" && value && o.command == "show")
            o.page = argv[++i];
        else if (a == "--script" && value)
            o.script = argv[++i];
        else if (a == "--out" && value)
            o.out = argv[++i];
        else if (a == "--devmode" && value && o.command == "show")
            o.devmode = argv[++i];
        else if (a == "--ok" || a == "--apply" || a == "--cancel")
            o.finish = a.substr(2);
        else if (a.rfind("--", 0) == 0)
            return Fail("ui " + o.command + ": unknown or incomplete option '" + a + "'.\n" + kPrefsUsage, 2);
        else
            o.changes.push_back(a);
    }
    if (o.printer.empty())
        return Fail("ui " + o.command + ": --printer NAME is needed.\n" + kPrefsUsage, 2);
    if (o.host != "shell" && o.host != "app" && o.host != "none")
        return Fail("ui prefs: there is no host '" + o.host + "'; the hosts are app, shell and none.", 2);
    return 0;
}

} // namespace

int RunUiShowPage(int argc, char **argv)
{
    PrefsOptions o;
    o.command = "show";
    if (int status = ParseSheetOptions(argc, argv, o))
        return status;
    return ShowPage(o);
}

int RunUiPrefs(const char *command, int argc, char **argv)
{
    PrefsOptions o;
    o.command = command;
    if (int status = ParseSheetOptions(argc, argv, o))
        return status;
    return RunSheet(o);
}

} // namespace brenna
