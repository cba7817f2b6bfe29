// brenna ui show [--printer NAME|--resources FILE] --template ID[,ID...]
// [--script FILE] [--ok|--apply|--cancel] [--out FILE.png|DIR]: dialog
// templates drawn as created, without driver code: one id a dialog, several
// a sheet whose tabs are the templates (each made a child page, as a property
// sheet makes them), the script's actions taken on the showing as a user
// would, and the pictures written as PNG files.
// brenna ui choose --printer NAME [--inches] [--decline] ID=VALUE...: each
// change made as a user's choice on a page of the printer's sheet bound to
// the items, through the page engine's conflict rules, with the questions and
// messages it shows, their answers and the settings it changed; nothing is stored.
#include "commands.h"
#include "item_number.h"
#include "tool_settings.h"

#include "controls/ctl.h"
#include "ddd_session.h"
#include "dmv.h"
#include "engine/pge.h"
#include "engine/pge_values.h"
#include "itm_behav.h"
#include "itm_option.h"
#include "utl.h"
#include "uut.h"
#include "plt/user.h"

#include "pgf.h"
#include "plt/desktop.h"
#include "plt/paths.h"
#include "plt/text.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace brenna {

// The extern gives the text external linkage; a const array at namespace scope would otherwise be
// visible in this source file alone.
extern const char kUiHelp[] =
    "usage: brenna ui show [--printer NAME|--resources FILE] --template ID[,ID...] [--script FILE]\n"
    "                      [--ok|--apply|--cancel] [--out FILE.png|DIR]\n"
    "       brenna ui show --printer NAME --page NAME|INDEX [ID=VALUE...] [--script FILE]\n"
    "                      [--ok|--apply|--cancel] [--out FILE.png|DIR] [--devmode FILE]\n"    "       brenna ui show --printer NAME --page credentials [ID=TEXT...] [--script FILE] [--ok|--cancel]\n"
    "                      [--out FILE.png]\n"
    "       brenna ui choose --printer NAME [--inches] [--decline] ID=VALUE...\n"
    "       brenna ui pages --printer NAME [--sheet document|device]\n"
    "       brenna ui field --printer NAME ID [--kind edit|combo|list|check|radio|trackbar|updown]\n"
    "                       [--inches] [--type TEXT]... [--out FILE.png]\n"
    "       brenna ui prefs --printer NAME [--host app|shell|none] [ID=VALUE...] [--script FILE]\n"
    "                       [--ok|--apply|--cancel] [--out DIR]\n"
    "       brenna ui props --printer NAME [ID=VALUE...] [--script FILE] [--ok|--apply|--cancel] [--out DIR]\n"
    "       brenna ui credentials --printer NAME [--group 0|1] [ID=TEXT...] [--script FILE] [--ok|--cancel]\n"
    "                             [--out FILE.png]\n"
    "       brenna ui preview --printer NAME --kind layout|feed|colour [ID=VALUE...] [--out FILE.png]\n"
    "       brenna ui summary --printer NAME [N]\n"
    "pages: the tabs and sub-dialogs the sheet gets for the printer's model, in the sheet's order\n"
    "(a tab, then its sub-dialogs indented), each with its page index, name, template, handler\n"
    "kind (1 property page, 3 and 4 dialogs), row count and help id; which variant of a tab was\n"
    "chosen and why; then the filled slots of the page table that the sheet does not hold, and the\n"
    "print-time credentials prompt (credentials, outside the page table).\n"
    "  --sheet document|device  the printing-preferences (the default) or printer-properties sheet\n"
    "  exit status: 0 listed, 1 an unknown printer or sheet kind, 2 a wrong command line\n"
    "preview: the preview a page paints for the printer's own settings with the changes (layout:\n"
    "the page-layout preview, control 1186; feed: the paper-feed preview, 1527; colour: the\n"
    "colour-adjustment sample, 1282) and the layers it chose, one line each: the bitmap id and\n"
    "its x and y in the control. Nothing is stored.\n"
    "  --out FILE.png    the preview drawn as the control draws it\n"
    "  exit status: 0 built, 1 an unknown printer, kind or setting, a combination the model or\n"
    "  the preview's tables refuse, or a preview that cannot be drawn (one line on standard\n"
    "  error), 2 a wrong command line\n"
    "summary: the settings summary the favourites dialogs show, one line a setting (\"name : value\")\n"
    "indented under its group, a \"*\" before every value that differs from the model's default and\n"
    "\"[+]\" after every group the tree opens (those holding a star); without N the printer's own\n"
    "document settings, with N stored favourite N (as \"favourites show\" numbers them) with its\n"
    "per-paper margins. Nothing is stored.\n"
    "  exit status: 0 shown, 1 an unknown printer or a favourite that is not stored or not of the\n"
    "  printer's model, 2 a wrong command line\n"
    "choose: makes each change as a user's choice in a sheet of the printer's default settings,\n"
    "through the page engine's conflict rules, on a page bound to the items; prints the conflict\n"
    "class, each question or message with its answer and every setting changed, old and new.\n"
    "Nothing is stored.\n"
    "  --inches          the sheet shows lengths in inches\n"
    "  --decline         questions are answered Cancel (or No), else by their default button\n"
    "  exit status: 0 every change accepted or unchanged, 1 one was refused or failed (one line\n"
    "  each on standard error), 2 a wrong command line\n"
    "show: shows dialog templates as they are created, without the driver's code, and draws them.\n"
    "  --printer NAME    the templates of the printer's user-interface module\n"
    "  --resources FILE  the templates of a compiled resource file (brennarc's output)\n"
    "  --template IDS    one id shows that dialog; several make a sheet whose tabs are\n"
    "                    the templates in that order, each made a child page of the frame\n"
    "  --script FILE     actions taken on the showing one a line, as a user would take\n"
    "                    them (click, check, select, type, key, tab, enter, spin, drag,\n"
    "                    dblclick, command, picture FILE; in a sheet \"page N|TITLE\" turns\n"
    "                    to a tab); '#' starts a comment\n"
    "  --ok, --apply, --cancel  the button clicked after the pictures (else the showing\n"
    "                    is closed unanswered)\n"
    "  --out FILE.png    the picture of the dialog (of a sheet: its tab showing)\n"
    "  --out DIR         a folder (made when missing): template-ID.png, or for a sheet\n"
    "                    one picture a tab, page-ID.png\n"
    "Each picture written is named on a line with its size.\n"
    "  --page NAME|INDEX  the live tab of the printer's sheet as the driver filled it (by the\n"
    "                    names and indexes of brenna ui pages), opened as the shell opens it;\n"
    "                    --out FILE.png or DIR/page-INDEX.png pictures it after the script;\n"
    "                    a sub-dialog (page-INDEX or INDEX) opens from its tab through the\n"
    "                    tab's button for it (the command of a button the tab hides, as\n"
    "                    for truetype-font), else by its descriptor (banner), and closes with\n"
    "                    --ok or Cancel; the settings it changed are named by id; ID=VALUE\n"
    "                    makes a change on the sub-dialog's control bound to the setting first\n"
    "  --page header-footer  the header-and-footer dialog, which opens from the Stamp tab in a\n"
    "                    sheet of its own over the document settings; ID=VALUE for\n"
    "                    1296-1301 and 351-356 chooses the text's line in the list, then its\n"
    "                    check box or the radio of its place\n"
    "  --devmode FILE    (a sub-dialog) after OK, the DEVMODE of the sheet's settings is written\n"
    "                    to FILE, as a document is handed it (brenna print --devmode FILE)\n"
    "  --page stamp      the Stamp tab (page 17), which no sheet holds, in a sheet of its own over\n"
    "                    the printer's document settings with each ID=VALUE set in them first (as\n"
    "                    a document's settings: 297=Draft 299=DRAFT 20=600); the script acts on\n"
    "                    it (its first box lines answer what the tab asks as it opens), --ok\n"
    "                    lists the stamp settings it gives back\n"
    "  --page new-stamp, --page edit-stamp  the stamp editor, which opens from the Stamp tab in a\n"
    "                    sheet of its own; OK keeps the stamp in the user's store\n"
    "  --page credentials  the print-time credentials prompt as the start of a document runs it\n"
    "                    (its options are those of brenna ui credentials below)\n"
    "exit status: 0 drawn, 1 failed (one line on standard error), 2 a wrong command line\n"
    "field: shows setting ID on a page of one control with the default handler of the kind, on the\n"
    "printer's current settings: the text or entries it shows with their states, then each typed\n"
    "text typed into it and left as a user would, with what that gives: committed (the setting's\n"
    "old and new value), unchanged, refused with the warning or range message shown. Nothing is\n"
    "stored.\n"
    "  --kind KIND       the control (edit, the default; --type takes edit and updown)\n"
    "  --inches          the sheet shows lengths in inches\n"
    "  --type TEXT       a text typed into the field and left with Tab (repeatable)\n"
    "  --out FILE.png    the picture of the field after the typing\n"
    "  exit status: 0 shown and every text taken, 1 a text refused or a failure (one line on\n"
    "  standard error), 2 a wrong command line\n"
    "prefs: opens the printer's document sheet as its host would open it and acts on it as a user:\n"
    "  --host shell      the shell's printing-preferences window (the default): the user's defaults\n"
    "  --host app        an application asking for a job's settings (DM_PROMPT)\n"
    "  --host none       a user-default sheet in a window without a title\n"
    "  ID=VALUE          the change made on the control the sheet binds to the setting, as a\n"
    "                    user makes it: its tab shown, the choice selected or the value typed\n"
    "                    (a tray's paper, orientation or media after its tray is chosen in the\n"
    "                    device options tab's tray list)\n"
    "  --script FILE     longer sequences in the desktop's verbs (click, select, type, page N, ...)\n"
    "  --ok, --apply, --cancel  the button pressed at the end (else the sheet is closed unanswered);\n"
    "                    message boxes get their default button unless the script answers them\n"
    "  --out DIR         a folder (made when missing) with a picture of every tab, tab-N-NAME.png\n"
    "Prints where the settings went (per-job file, per-user key or printer data), the file,\n"
    "settings 439 and 374, each change as OK stored it (user ids and passwords as stars) and the\n"
    "messages shown.\n"
    "props: the device sheet through the shell's printer properties; prints whether it stored.\n"
    "exit status: 0 done, 1 an unknown printer, a change no control of the sheet takes or a\n"
    "sheet that did not run (one line on standard error), 2 a wrong command line\n"
    "credentials: the print-time credentials prompt over the printer's current settings, as the\n"
    "start of a document shows it, acted on as a user:\n"
    "  --group 0|1       the group chosen with its radio button (0 user name, password and\n"
    "                    department; 1 account id and PIN); else the one the settings select\n"
    "  ID=TEXT           TEXT typed into the field of setting ID (5174 user name, 5175 password,\n"
    "                    5176 department, 5184 account id, 5185 PIN) and the field left; an empty\n"
    "                    TEXT empties the field\n"
    "  --script FILE     further actions in the desktop's verbs (type, tab, check, click, enter, ...)\n"
    "  --ok, --cancel    the button pressed at the end (else the prompt is closed unanswered)\n"
    "  --out FILE.png    a picture of the prompt before that button, its masked fields as stars\n"
    "Prints each message shown, then what the prompt would store: the group and the five\n"
    "settings, secrets as one star a character. Nothing is stored.\n"
    "  exit status: 0 done (also when cancelled), 1 an entry refused (its message, one line on\n"
    "  standard error), an unknown printer or a prompt that cannot show, 2 a wrong command line\n";

// Writes a window picture as a PNG file (the desktop's picture writer).
bool WritePicture(const std::string &file, const PltPicture &picture, std::string *reason)
{
    PgfImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.rgb = picture.rgb;
    if (pgf_WritePngRgb(file, image))
        return true;
    // The reason is optional: a caller may pass null, and on success the string is left untouched.
    if (reason)
        *reason = "cannot write " + file;
    return false;
}

namespace {

const char kUsage[] =
    "usage: brenna ui show [--printer NAME|--resources FILE] --template ID[,ID...] [--script FILE] "
    "[--ok|--apply|--cancel] [--out FILE.png|DIR] | brenna ui choose --printer NAME [--inches] [--decline] "
    "ID=VALUE... | brenna ui pages --printer NAME [--sheet document|device]";

// The Apply button of a sheet's frame.
const int kApplyId = 0x3021;

// Answers 2, the status of a wrong command line, where the failures that Show reports through Fail
// concern the work itself.
int Usage(const std::string &message)
{
    std::fprintf(stderr, "brenna: ui: %s\n%s\n", message.c_str(), kUsage);
    return 2;
}


// The procedure of a template shown without its driver code: the focus
// where the dialog manager puts it, and the closing buttons remembered.
INT_PTR CALLBACK ShownProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
        (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == kApplyId)) {
        // Only the button's id is kept in the window; the dialog is not ended here, so it still
        // exists when Show takes its pictures and later destroys it.
        SetWindowLongPtrW(dialog, GWLP_USERDATA, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// A sheet: the frame, its pages with their titles, the tab showing.
struct Sheet {
    HWND frame = nullptr;
    // pages, titles and ids run in parallel: index i is the same page in all three, and current is
    // an index into them. MakeSheet adds to the three together, which must stay so.
    std::vector<HWND> pages;
    std::vector<std::u16string> titles;
    std::vector<int> ids;
    size_t current = 0;
    RECT panel{};  // the page panel below the tabs, in the frame's client area
    int tabHeight = 0;
};
// The dialog procedure gets no pointer to the sheet, so painting finds it here. Show sets it
// before the frame is made and clears it after the frame is destroyed, since it points to a local
// of Show.
Sheet *g_sheet = nullptr;

// The tab of page i, in the frame's client area.
RECT TabRect(HDC dc, const Sheet &s, size_t i)
{
    // Tabs have no stored positions: each call adds up the widths of the titles before i, text
    // plus 12 pixels. With the panel's left at 10 and texts 30 and 40 wide, tab 1 runs from 52 to
    // 104. The device context must hold the frame's font, and i must be a valid page index.
    LONG x = s.panel.left;
    for (size_t j = 0; j <= i; ++j) {
        SIZE size{};
        GetTextExtentPoint32W(dc, s.titles[j].c_str(), (int)s.titles[j].size(), &size);
        LONG width = size.cx + 12;
        if (j == i)
            return RECT{x, s.panel.top - s.tabHeight, x + width, s.panel.top};
        x += width;
    }
    return RECT{};
}

// The frame paints its page panel and the tabs, the one showing raised
// above the others and open to the panel.
void PaintSheetFrame(HWND frame)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(frame, &ps);
    if (!dc || !g_sheet)
        return;
    const Sheet &s = *g_sheet;
    // The tabs are measured and drawn in the dialog's own font, the one MakeSheet used to work out
    // the tab height.
    HGDIOBJ oldFont = SelectObject(dc, (HFONT)SendMessageW(frame, WM_GETFONT, 0, 0));
    RECT panel = s.panel;
    DrawEdge(dc, &panel, EDGE_RAISED, BF_RECT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < s.pages.size(); ++i) {
        RECT tab = TabRect(dc, s, i);
        bool shown = i == s.current;
        // A tab at the back is drawn 2 pixels in at the left, top and right, which makes the
        // showing one look larger; that one reaches 1 pixel further down, into the panel's edge.
        if (!shown)
            tab = RECT{tab.left + 2, tab.top + 2, tab.right - 2, tab.bottom};
        else
            tab = RECT{tab.left, tab.top, tab.right, tab.bottom + 1};
        RECT edge = tab;
        // No BF_BOTTOM here, so a tab has no line between itself and the panel.
        DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_MIDDLE);
        RECT words{tab.left, tab.top + 2, tab.right, tab.bottom - 1};
        DrawTextW(dc, s.titles[i].c_str(), (int)s.titles[i].size(), &words, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (shown) {
            // Paints over the panel's raised upper edge under the showing tab so that the two
            // join. With the panel's top at 30, tab.bottom is 31 by now and the strip covers rows
            // 30 and 31, the two pixels of the edge.
            RECT join{tab.left + 1, tab.bottom - 1, tab.right - 2, tab.bottom + 1};
            // FillRect takes a system colour index plus one in place of a brush; such a value is
            // not a real object and needs no deletion.
            FillRect(dc, &join, (HBRUSH)(uintptr_t)(COLOR_BTNFACE + 1));
        }
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    EndPaint(frame, &ps);
}

INT_PTR CALLBACK FrameProc(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Only painting differs from a plain dialog. TRUE tells the dialog manager that the message is
    // dealt with; all else goes to ShownProc, so the frame's buttons are remembered the same way.
    if (msg == WM_PAINT) {
        PaintSheetFrame(frame);
        return TRUE;
    }
    return ShownProc(frame, msg, wParam, lParam);
}

// Shows page i of the sheet, hiding the others.
void TurnTo(Sheet &s, size_t i)
{
    // i must be a valid index; nothing here checks it. The tabs are painted by the frame and not
    // by the pages, so the frame has to be invalidated for the raised tab to move.
    s.current = i;
    for (size_t j = 0; j < s.pages.size(); ++j)
        ShowWindow(s.pages[j], j == i ? SW_SHOW : SW_HIDE);
    InvalidateRect(s.frame, nullptr, TRUE);
}

// A page's template as a child of the frame: the frame's styles taken out,
// WS_CHILD and DS_CONTROL put in (DLGTEMPLATE or DLGTEMPLATEEX).
std::vector<BYTE> AsPage(const BYTE *data, DWORD size)
{
    // Works on a copy, since the bytes given are the module's own resource data and must not be
    // written to.
    std::vector<BYTE> page(data, data + size);
    // An extended template begins with version 1 and signature 0xFFFF, the bytes 01 00 FF FF,
    // followed by the help id and the extended style, which puts its style at offset 12. A plain
    // template starts with its style, at offset 0.
    size_t at = size >= 16 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF ? 12 : 0;
    // Data too short to hold a style is handed back unchanged, which leaves it to the dialog's
    // creation to refuse it.
    if (page.size() < at + 4)
        return page;
    DWORD style;
    // Copied byte by byte because the vector's data is only bytes; the style is written back the
    // same way.
    std::memcpy(&style, page.data() + at, 4);
    // WS_VISIBLE goes as well, so a page stays hidden until TurnTo shows it. The caption's text
    // remains in the template, and MakeSheet reads it as the tab's title.
    style &= ~(DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE);
    style |= WS_CHILD | DS_CONTROL;
    std::memcpy(page.data() + at, &style, 4);
    return page;
}

struct Options {
    // Exactly one of printer and resources is filled when Show is called; RunUi refuses both and
    // neither.
    std::string printer, resources, script, out;
    std::vector<int> ids;
    // Holds the option without its dashes. "ok" and "cancel" are passed on as desktop actions as
    // they stand, while "apply" is turned into a click on the button's id.
    std::string close;  // "ok", "apply", "cancel" or ""
};

// Adds to the list without clearing it, so a repeated --template puts its ids after the earlier
// ones. On a refusal the ids read so far stay in the list, which the caller then gives up.
bool ParseIds(const std::string &text, std::vector<int> *ids)
{
    // A comma at the end is caught here because getline gives no empty last part: "101," would
    // otherwise pass as 101 alone. An empty part in the middle, as in "101,,102", is refused in
    // the loop.
    if (text.empty() || text.back() == ',')
        return false;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        char *end = nullptr;
        long v = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end || v <= 0 || v > 0xFFFF)
            return false;
        ids->push_back((int)v);
    }
    return !ids->empty();
}

// The module whose templates are shown; null with the reason.
const BYTE *TemplateOf(HMODULE module, int id, DWORD *size);

// Whether the module holds every one of the templates.
bool HasTemplates(HMODULE module, const std::vector<int> &ids)
{
    // The size is not wanted, but TemplateOf writes it without testing the pointer.
    DWORD size = 0;
    for (int id : ids)
        if (!TemplateOf(module, id, &size))
            return false;
    return true;
}

// Opens the source of the templates as a data file, so its resources can be read without running
// its code. The caller frees the module and, when resFile was filled, deletes that staged file.
HMODULE OpenModule(const Options &o, std::string *resFile, std::string &error)
{
    if (!o.resources.empty()) {
        std::string bytes;
        if (!ReadInputFile(o.resources, bytes, error))
            return nullptr;
        // LoadLibraryExW needs a Windows path, so the resource file is first copied into the
        // system root's Temp folder; the process id in its name keeps two runs apart.
        std::u16string windows = u"C:\\Windows\\Temp\\brenna-ui-" + plt_FromUtf8(std::to_string(GetCurrentProcessId())) +
                                 u".res";
        std::string host;
        if (plt_MapPath(windows.c_str(), host, true) != ERROR_SUCCESS) {
            error = "the system root has no C:\\Windows\\Temp folder to stage " + o.resources + " in";
            return nullptr;
        }
        std::error_code ec;
        // The error code is not looked at: if the folder could not be made, writing the file just
        // below fails and gives the message.
        std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
        if (!WriteOutputFile(host, bytes, error))
            return nullptr;
        *resFile = host;
        // resFile is filled before this call, so the staged copy is deleted even when the file
        // cannot be loaded.
        HMODULE m = LoadLibraryExW(windows.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!m)
            error = o.resources + " is not a resource file";
        return m;
    }
    HANDLE printer = nullptr;
    std::u16string name = plt_FromUtf8(o.printer);
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr)) {
        error = "no printer '" + o.printer + "'";
        return nullptr;
    }
    DWORD needed = 0;
    // The first call, with no buffer, only asks for the size; the second fills it. The vector has
    // at least one byte even when the answer is 0, and the strings of the structure lie inside it,
    // so it must live until the paths are used.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    HMODULE m = nullptr;
    if (needed && GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed)) {
        const DRIVER_INFO_2W *d = reinterpret_cast<const DRIVER_INFO_2W *>(info.data());
        if (d->pConfigFile)
            m = LoadLibraryExW(d->pConfigFile, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // The dialogs the module shows from its resource module (the print-time
        // prompt): the resource module beside it when the module lacks the templates.
        std::u16string config = d->pConfigFile ? std::u16string((const char16_t *)d->pConfigFile) : u"";
        size_t slash = config.find_last_of(u'\\');
        HMODULE resources = nullptr;
        // The second module is tried only when the first lacks at least one id. For a first module
        // C:\D\M.DLL the path becomes C:\D\brennares.zrs.
        if (m && slash != std::u16string::npos && !HasTemplates(m, o.ids)) {
            std::u16string path = config.substr(0, slash + 1) + u"brennares.zrs";
            resources = LoadLibraryExW((LPCWSTR)path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        }
        // All the templates must come from one module, so the resource module takes over only if
        // it holds every one. Otherwise the first module is kept, and Show then names the template
        // that is not in it.
        if (resources && HasTemplates(resources, o.ids)) {
            FreeLibrary(m);
            m = resources;
        } else if (resources) {
            FreeLibrary(resources);
        }
    }
    ClosePrinter(printer);
    if (!m)
        error = "the user-interface module of printer '" + o.printer + "' cannot be opened";
    return m;
}

// The template's bytes in the module; null when it has none of that id.
const BYTE *TemplateOf(HMODULE module, int id, DWORD *size)
{
    // The pointer leads into the loaded module and is good only while that stays loaded, which is
    // why Show frees the module after its windows are gone.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    *size = found ? SizeofResource(module, found) : 0;
    return loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
}

bool IsFolderTarget(const std::string &out)
{
    std::error_code ec;
    // An existing folder counts as one whatever its name; a path that does not exist yet is a file
    // only if it ends in ".png", in lower case. So "shots" and "a.PNG" are folders. The length is
    // tested first because size() - 4 would wrap round for shorter names.
    return std::filesystem::is_directory(out, ec) || out.size() < 4 || out.compare(out.size() - 4, 4, ".png") != 0;
}

// Writes one picture of window to file and names it on a line.
bool Picture(HWND window, const std::string &file, std::string &error)
{
    PltPicture picture;
    std::string why;
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    // A bare file name has no parent folder to make. If making the folder fails, the writing below
    // fails and reports it.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    if (!plt_PaintWindow(window, &picture, &why)) {
        error = "no picture: " + why;
        return false;
    }
    if (!WritePicture(file, picture, &why)) {
        error = why;
        return false;
    }
    std::printf("%s: %u x %u pixels\n", file.c_str(), (unsigned)picture.width, (unsigned)picture.height);
    return true;
}

// Takes the script's lines on the showing (for a sheet, on its page showing).
bool RunScript(const std::string &text, HWND dialog, Sheet *sheet, std::string &error)
{
    // Runs the lines in order and stops at the first that fails. Whatever was done before that
    // stays done, and the error names the line.
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and comments are skipped, so the number in a message is the
        // line's place in the script file.
        ++number;
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        // The verb ends at the first space or tab, and exactly one separator is dropped before the
        // rest: "  page 2" gives "page" and "2". With no separator the count is far too large, and
        // substr cuts it at the end of the line.
        std::string verb = line.substr(start, line.find_first_of(" \t", start) - start);
        std::string rest = line.size() > start + verb.size() ? line.substr(start + verb.size() + 1) : "";
        std::string why;
        if (verb == "page" && sheet) {
            size_t i = 0;
            char *end = nullptr;
            long n = std::strtol(rest.c_str(), &end, 10);
            // A whole number that is a page index, counted from 0, is taken as one; anything else
            // is looked up as a title. In a sheet of three pages "page 2" turns to the last, while
            // "page 7" looks for a tab titled 7.
            if (!rest.empty() && !*end && n >= 0 && (size_t)n < sheet->pages.size())
                i = (size_t)n;
            else {
                std::u16string title = plt_FromUtf8(rest);
                // The empty loop only moves i to the first title that matches exactly; i at the
                // end means that there was none.
                for (i = 0; i < sheet->titles.size() && sheet->titles[i] != title; ++i) {
                }
                if (i == sheet->titles.size()) {
                    error = "script line " + std::to_string(number) + ": the sheet has no page " + rest;
                    return false;
                }
            }
            TurnTo(*sheet, i);
            continue;
        }
        // In a sheet the three closing buttons belong to the frame, and every other action goes to
        // the page showing, where the templates' control ids are. A single dialog takes them all
        // itself.
        bool onFrame = sheet && (verb == "ok" || verb == "cancel" || verb == "apply");
        HWND target = sheet ? (onFrame ? sheet->frame : sheet->pages[sheet->current]) : dialog;
        std::string act = verb == "apply" ? "click " + std::to_string(kApplyId) : line.substr(start);
        if (!plt_Act(target, act, &why)) {
            error = "script line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

// Makes the sheet's frame and pages from the templates.
bool MakeSheet(HMODULE module, const std::vector<int> &ids, Sheet &s, std::string &error)
{
    // The frame is built from a template in memory. Its size of 100 by 100 units only serves to
    // create it: the real size depends on the pages, which can be measured only after they exist
    // as children of the frame.
    PltDialogLayout frame;
    frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
    frame.caption = u"Properties";
    frame.face = u"MS Shell Dlg";
    frame.pointSize = 8;
    frame.cx = 100;
    frame.cy = 100;
    // The buttons are made without a position and placed in the last step, when the client area is
    // known.
    for (int id : {IDOK, IDCANCEL, kApplyId}) {
        PltDialogControl c;
        c.cls = u"Button";
        c.id = (WORD)id;
        c.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        c.text = id == IDOK ? u"OK" : id == IDCANCEL ? u"Cancel" : u"&Apply";
        c.cx = 50;
        c.cy = 14;
        frame.controls.push_back(c);
    }
    std::vector<BYTE> bytes = plt_WriteDialogTemplate(frame);
    s.frame = CreateDialogIndirectParamW((HINSTANCE)module, (LPCDLGTEMPLATEW)bytes.data(), nullptr, FrameProc, 0);
    // On this failure and the one below, what was made stays in s. Show destroys the frame, which
    // takes the pages made so far with it.
    if (!s.frame) {
        error = "the sheet's frame cannot be made";
        return false;
    }
    LONG width = 0, height = 0;
    for (int id : ids) {
        DWORD size = 0;
        // data cannot be null here, because Show has looked up every id before it calls this.
        const BYTE *data = TemplateOf(module, id, &size);
        std::vector<BYTE> page = AsPage(data, size);
        HWND h = CreateDialogIndirectParamW((HINSTANCE)module, (LPCDLGTEMPLATEW)page.data(), s.frame, ShownProc, 0);
        if (!h) {
            error = "template " + std::to_string(id) + " cannot be made a page";
            return false;
        }
        WCHAR title[256] = {};
        GetWindowTextW(h, title, 256);
        s.pages.push_back(h);
        // A template without a caption gets its id as the title, so its tab is not blank and a
        // script can still name it.
        s.titles.push_back(title[0] ? title : plt_FromUtf8(std::to_string(id)));
        s.ids.push_back(id);
        RECT r;
        GetWindowRect(h, &r);
        // The panel takes the widest width and the tallest height of all the pages, so that each
        // page fits whichever tab is showing.
        width = std::max(width, r.right - r.left);
        height = std::max(height, r.bottom - r.top);
    }
    // The frame's layout in pixels of its dialog units: a margin, the tabs, the
    // panel holding the page, then the buttons in a row at the bottom right.
    RECT unit{0, 0, 7, 14};
    MapDialogRect(s.frame, &unit);
    LONG margin = unit.right, buttonHeight = unit.bottom;
    RECT buttonSize{0, 0, 50, 14};
    MapDialogRect(s.frame, &buttonSize);
    HDC measure = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(measure, (HFONT)SendMessageW(s.frame, WM_GETFONT, 0, 0));
    TEXTMETRICW tm{};
    GetTextMetricsW(measure, &tm);
    // The old font is selected back first, since a device context should not be deleted with the
    // dialog's font still in it.
    SelectObject(measure, old);
    DeleteDC(measure);
    s.tabHeight = tm.tmHeight + 6;
    // With margin 12, tab height 22 and pages of 300 by 200, the panel is (12, 34, 316, 238); with
    // buttons 28 high the client area becomes 328 by 290. The 4 added pixels are the panel's
    // two-pixel edge on both sides.
    s.panel = RECT{margin, margin + s.tabHeight, margin + width + 4, margin + s.tabHeight + height + 4};
    LONG clientWidth = s.panel.right + margin, clientHeight = s.panel.bottom + margin + buttonHeight + margin;
    RECT outer{0, 0, clientWidth, clientHeight};
    RECT frameRect, clientRect;
    GetWindowRect(s.frame, &frameRect);
    GetClientRect(s.frame, &clientRect);
    // SetWindowPos takes the outer size, so the caption and borders are added, measured as the
    // window's present size less its client area. A window 206 wide with a client area of 200 adds
    // 6.
    outer.right += (frameRect.right - frameRect.left) - clientRect.right;
    outer.bottom += (frameRect.bottom - frameRect.top) - clientRect.bottom;
    SetWindowPos(s.frame, nullptr, 0, 0, outer.right, outer.bottom, SWP_NOMOVE | SWP_NOZORDER);
    // Each page starts 2 pixels inside the panel, clear of its edge. The pages keep their own
    // sizes, so a smaller one leaves the panel's face to its right and below.
    for (HWND page : s.pages)
        SetWindowPos(page, nullptr, s.panel.left + 2, s.panel.top + 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Placed from right to left, hence the reversed order of ids. With a client width of 328,
    // margin 12 and buttons 88 wide, Apply starts at 228, Cancel at 134 and OK at 40, with half a
    // margin between them.
    LONG x = clientWidth - margin;
    for (int id : {kApplyId, IDCANCEL, IDOK}) {
        x -= buttonSize.right;
        SetWindowPos(GetDlgItem(s.frame, id), nullptr, x, clientHeight - margin - buttonSize.bottom, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        x -= margin / 2;
    }
    // Apply starts out disabled, as on a property sheet where nothing has changed; Show enables it
    // just before --apply clicks it.
    EnableWindow(GetDlgItem(s.frame, kApplyId), FALSE);
    ShowWindow(s.frame, SW_SHOW);
    TurnTo(s, 0);
    return true;
}

// Checks the root, script, module, templates and output folder first, then makes the windows, runs
// the script, takes the pictures and presses the closing button. A failure skips the steps after
// it, but windows, module and staged file are still cleared away.
int Show(const Options &o)
{
    std::string error;
    if (!RootIsMade(error))
        return Fail("ui show: " + error);
    std::string script;
    if (!o.script.empty()) {
        if (!ReadInputFile(o.script, script, error))
            return Fail("ui show: " + error);
    }
    std::string resFile;
    HMODULE module = OpenModule(o, &resFile, error);
    // Every return after the module was asked for goes through here. The module is freed before
    // the staged file is removed, as it is loaded from that file, and the picture writer is taken
    // out again.
    auto done = [&](int status) {
        if (module)
            FreeLibrary(module);
        if (!resFile.empty())
            std::remove(resFile.c_str());
        plt_SetPictureWriter(nullptr);
        return status;
    };
    if (!module)
        return done(Fail("ui show: " + error));
    // All ids are checked before a window is made, so a missing template leaves no half-made
    // sheet, and MakeSheet can rely on finding each one.
    for (int id : o.ids) {
        DWORD size = 0;
        if (!TemplateOf(module, id, &size))
            return done(Fail("ui show: template " + std::to_string(id) + " is not in " +
                             (o.resources.empty() ? "the printer's module" : o.resources)));
    }
    // Set before the script runs, because a script may ask the desktop for pictures of its own.
    plt_SetPictureWriter(WritePicture);
    bool folder = !o.out.empty() && IsFolderTarget(o.out);
    if (folder) {
        std::error_code ec;
        std::filesystem::create_directories(o.out, ec);
        // The folder is tested instead of the error code, so one that existed before is as good as
        // a new one.
        if (!std::filesystem::is_directory(o.out, ec))
            return done(Fail("ui show: cannot make the folder " + o.out));
    }
    Sheet sheet;
    HWND shown = nullptr;
    bool ok;
    if (o.ids.size() == 1) {
        shown = CreateDialogParamW((HINSTANCE)module, MAKEINTRESOURCEW(o.ids[0]), nullptr, ShownProc, 0);
        if (!shown)
            return done(Fail("ui show: template " + std::to_string(o.ids[0]) + " cannot be shown (damaged)"));
        ShowWindow(shown, SW_SHOW);
        // Without a sheet the verb "page" is not treated specially and goes to the desktop like
        // any other action.
        ok = RunScript(script, shown, nullptr, error);
        if (ok && !o.out.empty())
            ok = Picture(shown, folder ? o.out + "/template-" + std::to_string(o.ids[0]) + ".png" : o.out, error);
    } else {
        g_sheet = &sheet;
        ok = MakeSheet(module, o.ids, sheet, error) && RunScript(script, nullptr, &sheet, error);
        // Taken even when MakeSheet failed, so that a frame already made is destroyed below.
        shown = sheet.frame;
        if (ok && folder) {
            // Picturing every tab turns the pages, so the one the script left showing is
            // remembered and shown again before the closing button is pressed.
            size_t keep = sheet.current;
            for (size_t i = 0; ok && i < sheet.pages.size(); ++i) {
                TurnTo(sheet, i);
                ok = Picture(sheet.frame, o.out + "/page-" + std::to_string(sheet.ids[i]) + ".png", error);
            }
            TurnTo(sheet, keep);
        } else if (ok && !o.out.empty()) {
            ok = Picture(sheet.frame, o.out, error);
        }
    }
    if (ok && !o.close.empty()) {
        std::string why;
        HWND target = shown;
        std::string act = o.close == "apply" ? "click " + std::to_string(kApplyId) : o.close;
        // sheet.frame is null for a single dialog, whose own Apply button keeps the state its
        // template gave it.
        if (o.close == "apply" && sheet.frame)
            EnableWindow(GetDlgItem(sheet.frame, kApplyId), TRUE);
        ok = plt_Act(target, act, &why);
        if (!ok)
            error = "--" + o.close + ": " + why;
        else
            std::printf("closed with %s\n", o.close.c_str());
    }
    // The closing action or the script may already have destroyed the window, so the handle is
    // tested before it is used again.
    if (shown && IsWindow(shown))
        DestroyWindow(shown);
    g_sheet = nullptr;
    if (!ok)
        return done(Fail("ui show: " + error));
    return done(0);
}


// ---- ui choose ----

// The page of the choices: one row a change, at page index 0, which no page
// of the driver takes.
const INT kChoosePage = 0;
// The first control id of the rows.
const WORD kFirstControl = 1001;
// Answers pushed for a declined showing: more than one choice ever shows.
const int kDeclineAnswers = 8;

struct ChooseOptions {
    std::string printer;
    bool inches = false;
    bool decline = false;
    // The ID=VALUE texts in the order given; Choose makes them one after another in that order.
    std::vector<std::string> changes;
};

// A row of the page and what its kind data points to.
struct ChoiceRow {
    // The engine's row is tied to this one by pointers: items points to item, and kindData to
    // editPointer, which points to edit, whose decimals point to decimals. A ChoiceRow must
    // therefore not move or be copied elsewhere once DescribeRow has filled it.
    RowItem item{};
    DecimalSpec decimals{};
    EditSpec edit{};
    const EditSpec *editPointer = nullptr;
};

// The fixture page's dialog procedure: the engine drives it, nothing is shown.
INT_PTR CALLBACK ChooseProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// The name of a box's answer.
const char *AnswerName(int answer)
{
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "another button";
    }
}

// Every setting of the two blocks by item id with its value text.
std::vector<std::pair<WORD, std::string>> AllSettings(ModelSession *session, DocumentSettings *document,
                                                      DeviceSettings *device)
{
    // The order is that of the groups and their entries, not of the ids. Choose compares two of
    // these lists place by place, so both must come from this same walk. A value that cannot be
    // read appears as "?".
    std::vector<std::pair<WORD, std::string>> out;
    for (DWORD group = 0; group < ITM_BEHAVIOUR_GROUPS; ++group) {
        const ItemBehaviour *entries = nullptr;
        WORD count = 0, kind = 0;
        if (!itm_GetItemGroup(group, &entries, &count, &kind))
            continue;
        for (WORD i = 0; i < count; ++i)
            out.emplace_back(entries[i].item, SettingValueText(session, entries[i].item, document, device));
    }
    return out;
}

// A row for the item: an edit for a range, with the decimals the sheet's unit
// gives a length, else a drop-down list.
void DescribeRow(ModelSession *session, HANDLE printer, WORD item, WORD unit, DocumentSettings *document,
                 DeviceSettings *device, ChoiceRow &row, ControlRow &control)
{
    // The row starts as a drop-down list, and only a range changes it into an edit further down.
    row.item = {item, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH};
    control.itemCount = 1;
    control.items = &row.item;
    control.kind = PGE_KIND_COMBO;
    control.labelId = PGE_NONE;
    control.labelMnemonicId = PGE_NONE;
    const INT units[2] = {unit == PGE_UNIT_INCH ? 1 : 0, 0};
    // The list is built only to learn what kind of control the item takes, and is freed as soon as
    // that has been read.
    OptionList *list = itm_BuildOptionList(printer, session, item, utl_GetResourceModule(), 0, nullptr, document,
                                           device, units);
    WORD kind = itm_GetOptionListKind(list);
    itm_FreeOptionList(list);
    if (kind != ITM_CONTROL_RANGE && kind != ITM_CONTROL_RANGE2)
        return;
    INT decimals = 0, sample = 0, shown = 0;
    bool length = uut_GetItemDecimals(item, unit, &decimals) != 0;
    row.decimals.decimals = static_cast<WORD>(decimals);
    // Converting a sample of 0 tells whether the item has a conversion in units at all; the
    // converted number itself is not used.
    row.decimals.convert = uut_ConvertItemUnits(UUT_TO_SHOWN, item, 0, &sample, &shown) ? 1 : 0;
    // The sign and digits are accepted for every range. The length flag is added when the item has
    // decimals defined for the unit, and the fixed point only when their number is not 0.
    row.edit.flags = UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED | (length ? UUT_EDIT_LENGTH : 0) |
                     (decimals ? UUT_EDIT_FIXED_POINT : 0);
    row.edit.maxLength = 16;
    row.edit.decimals = &row.decimals;
    row.editPointer = &row.edit;
    control.kind = PGE_KIND_EDIT;
    // kindData takes the address of the pointer and not of the edit description, which is why the
    // row keeps editPointer as a member.
    control.kindData = &row.editPointer;
}

// A dialog from memory with one control a row, as the page the rows belong to.
HWND MakeChoosePage(const std::vector<ControlRow> &controls)
{
    PltDialogLayout layout;
    layout.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    layout.cx = 200;
    // 16 units a row and 20 around them: three rows give a height of 68, with the controls at 7,
    // 23 and 39.
    layout.cy = static_cast<short>(20 + 16 * controls.size());
    layout.caption = u"Choices";
    layout.face = u"MS Shell Dlg";
    layout.pointSize = 8;
    short y = 7;
    for (const ControlRow &c : controls) {
        PltDialogControl control;
        // The class has to agree with the kind DescribeRow chose. The control id links the
        // window's control to its row, so both come from the same ControlRow.
        control.cls = c.kind == PGE_KIND_EDIT ? u"Edit" : u"ComboBox";
        control.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (c.kind == PGE_KIND_EDIT ? WS_BORDER : CBS_DROPDOWNLIST);
        control.x = 7;
        control.y = y;
        control.cx = 180;
        control.cy = 12;
        control.id = static_cast<WORD>(c.controlId);
        layout.controls.push_back(control);
        y = static_cast<short>(y + 16);
    }
    std::vector<BYTE> bytes = plt_WriteDialogTemplate(layout);
    // The template has no WS_VISIBLE and Choose does not show the window, so the page exists for
    // the engine alone.
    return CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, ChooseProc,
                                      0);
}

// Builds a sheet with one page and one row a change, then makes the choices in turn within a
// single session. Each choice meets the settings the earlier ones left, so their order can matter,
// unlike in settings check, where every change is checked against all the others.
int Choose(const ChooseOptions &o)
{
    PrinterDefaults run;
    std::string error;
    if (!OpenPrinterDefaults(o.printer, run, error))
        return Fail("ui choose: " + error);
    if (!run.complete)
        return Fail("ui choose: the default settings could not be built (the model description is damaged)");
    std::vector<ItemChange> changes(o.changes.size());
    // All the texts are parsed before the sheet is made, so one wrong change means that none is
    // tried.
    for (size_t i = 0; i < o.changes.size(); ++i)
        if (!ParseItemChange(o.changes[i].c_str(), nullptr, changes[i], error))
            return Fail("ui choose: " + error);
    WORD unit = o.inches ? PGE_UNIT_INCH : PGE_UNIT_MM;

    // The sheet: the printer's model and default settings, one page of rows.
    SheetState *sheet = static_cast<SheetState *>(GlobalAlloc(GPTR, sizeof(SheetState)));
    if (!sheet)
        return Fail("ui choose: out of memory");
    // The sheet borrows the printer and the session from run, which must outlive it; the end of
    // this function frees the sheet while run is still in scope.
    sheet->printer = run.printer;
    sheet->model = run.session;
    sheet->editable = 1;
    pge_LoadModelOptions(sheet);
    if (o.inches)
        sheet->modelOptions.words[1] |= 1u << (34 - 32);  // the model shows inches
    sheet->localeUnit = unit;
    pge_SetUnit(sheet, unit);
    pge_SetCurrentPage(sheet, kChoosePage);
    // Both vectors get their full size here and must not grow afterwards, because the rows, the
    // page descriptor and the engine hold pointers into them.
    std::vector<ChoiceRow> rows(changes.size());
    std::vector<ControlRow> controls(changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        controls[i].controlId = kFirstControl + static_cast<DWORD>(i);
        DescribeRow(run.session, run.printer, changes[i].item, unit, run.document.get(), run.device.get(), rows[i],
                    controls[i]);
    }
    PageDescriptor page = {controls.data(), static_cast<WORD>(controls.size()), 9999, nullptr, nullptr, 0};
    PageLink link = {kChoosePage, &page, nullptr};
    const PageLink *links[] = {&link};
    // Cache, session and window build on one another. When one cannot be made the later ones stay
    // null and bound stays false, which leads to the single failure message below.
    sheet->pageCache = pge_CreatePageCache(links, 1);
    SettingsCopy start = {run.document.get(), run.device.get(), 0, nullptr};
    SettingsSession *session = sheet->pageCache ? pge_CreateSession(nullptr, sheet, &start, nullptr) : nullptr;
    HWND window = session ? MakeChoosePage(controls) : nullptr;
    MessageContext context;
    bool bound = false;
    if (window) {
        // The window carries its settings session in its DWLP_USER slot, and is given it before
        // the context is set up and the controls are bound.
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
        pge_InitContext(&context, window, nullptr, kChoosePage, WM_COMMAND, PGE_HANDLER_PAGE);
        const INT count = static_cast<INT>(controls.size());
        // Each step needs the one before it, and the first failure ends the chain. The selections
        // are updated twice: after the values are loaded, and again once the constraints have been
        // applied to the page.
        bound = pge_BindPageControls(window, &context, session, controls.data(), count) &&
                pge_LoadPageValues(&context, controls.data(), count) &&
                pge_UpdateSelections(&context, controls.data(), count) &&
                pge_ApplyConstraintsToPage(&context, controls.data(), count, PGE_PASS_ACTIVATE, nullptr) &&
                pge_UpdateSelections(&context, controls.data(), count);
    }
    int status = 0;
    if (!bound) {
        status = Fail("ui choose: the page of the changes cannot be made");
    } else {
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        // The settings are read through the context and not from run, and the pointers are asked
        // for again after each accepted choice, so the comparison looks at the pair the session is
        // using.
        pge_GetSettingsPair(&context, &document, &device);
        for (size_t i = 0; i < changes.size(); ++i) {
            const ItemChange &c = changes[i];
            const ControlRow *row = &controls[i];
            std::printf("%s (%s): class %u\n", o.changes[i].c_str(), SettingName(run.session, c.item).c_str(),
                        pge_GetConflictClass(c.item, TRUE));
            auto before = AllSettings(run.session, document, device);
            // The log of message boxes keeps growing, so its length before the choice marks where
            // this choice's boxes begin: with 2 before and 4 after, boxes 2 and 3 are printed.
            size_t shown = plt_MessageBoxLog().size();
            // Answers are cleared before and after each choice, so Cancels left over from one
            // change cannot answer the boxes of the next.
            plt_ClearMessageBoxAnswers();
            if (o.decline)
                plt_PushMessageBoxAnswers(std::vector<int>(kDeclineAnswers, IDCANCEL));
            WORD *changed = nullptr;
            const ValueRecord *current = pge_GetCurrentValue(window, row);
            // A string is passed as the address of its pointer, any other type as the address of
            // its bytes; the settings check passes its proposed values in the same form.
            const void *proposed = c.type == ITEM_TYPE_STRING ? static_cast<const void *>(&c.value.pointer)
                                                              : static_cast<const void *>(c.value.bytes);
            INT answer = pge_ApplyUserChoice(&context, row, current, proposed, &changed);
            plt_ClearMessageBoxAnswers();
            std::vector<PltMessageBox> boxes = plt_MessageBoxLog();
            for (size_t b = shown; b < boxes.size(); ++b) {
                // A box with a single button leaves nothing to decide and counts as a message; two
                // or more buttons make it a question.
                bool question = plt_MessageBoxButtons(boxes[b].type).size() > 1;
                std::printf("  %s [%s]:\n", question ? "question" : "message", plt_ToUtf8(boxes[b].caption).c_str());
                PrintBoxText(boxes[b].text);
                std::printf("  answer: %s\n", AnswerName(boxes[b].answer));
            }
            if (answer == PGE_CHOICE_ACCEPTED) {
                // Only an accepted choice has settings to bring to the page. The list of changed
                // items is used here and released below, whatever the answer was.
                pge_RefreshPage(&context, changed);
                pge_GetSettingsPair(&context, &document, &device);
            }
            pge_FreeMemory(changed);
            auto after = AllSettings(run.session, document, device);
            size_t differences = 0;
            // The value texts are compared, so a setting that the conflict rules changed along
            // with the chosen one is listed too. A difference that its text does not show is not
            // counted.
            for (size_t k = 0; k < before.size() && k < after.size(); ++k) {
                if (before[k].second == after[k].second)
                    continue;
                ++differences;
                std::printf("  changed %u (%s): %s -> %s\n", before[k].first,
                            SettingName(run.session, before[k].first).c_str(), before[k].second.c_str(),
                            after[k].second.c_str());
            }
            if (!differences)
                std::printf("  no setting changed\n");
            const char *verdict = answer == PGE_CHOICE_ACCEPTED    ? "accepted"
                                  : answer == PGE_CHOICE_UNCHANGED ? "unchanged: the value is already set"
                                  : answer == PGE_CHOICE_REFUSED   ? "refused"
                                                                   : "failed";
            std::printf("  %s\n", verdict);
            // A refused or failed change does not stop the loop: the later ones are still tried.
            // The status is not set back, so one such change decides the exit status of the whole
            // run.
            if (answer == PGE_CHOICE_REFUSED)
                status = Fail("ui choose: " + o.changes[i] + " (" + SettingName(run.session, c.item) +
                              ") is refused; the settings stay as they were");
            else if (answer == PGE_CHOICE_FAILED)
                status = Fail("ui choose: " + o.changes[i] + " (" + SettingName(run.session, c.item) +
                              ") cannot be chosen (no list of values for it, or a value outside it)");
        }
        // Taken down in the reverse of the order in which it was built: the controls are unbound
        // while window and session both exist, then the window goes, then the session.
        pge_UnbindPageControls(window, session, controls.data(), static_cast<INT>(controls.size()));
    }
    if (window)
        DestroyWindow(window);
    pge_DestroySession(&session);
    // The cache is reached through the sheet, so it is freed before the sheet's own memory.
    pge_FreePageCache(sheet->pageCache);
    GlobalFree(sheet);
    return status;
}

}  // namespace

// Prints a box's text a line each.
void PrintBoxText(const std::u16string &text)
{
    std::string all = plt_ToUtf8(text);
    size_t start = 0;
    // With <= an empty text still prints one empty line, and a text ending in a newline prints one
    // after it. "a\nb" prints a and b: the start moves from 0 to 2 to 4, which is past its size of
    // 3.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::printf("    | %s\n", line.c_str());
        start = end + 1;
    }
}

int RunUiPages(int argc, char **argv);
int RunUiField(int argc, char **argv);
int RunUiPrefs(const char *command, int argc, char **argv);
int RunUiShowPage(int argc, char **argv);
int RunUiCredentials(int argc, char **argv);
int RunUiPreview(int argc, char **argv);
int RunUiSummary(int argc, char **argv);

// Passes each subcommand on with its own name taken off the arguments. prefs and props share one
// handler, which therefore also gets the name. choose and the template form of show are parsed
// here.
int RunUi(int argc, char **argv)
{
    if (argc >= 1 && std::strcmp(argv[0], "credentials") == 0)
        return RunUiCredentials(argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "preview") == 0)
        return RunUiPreview(argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "summary") == 0)
        return RunUiSummary(argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "pages") == 0)
        return RunUiPages(argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "field") == 0)
        return RunUiField(argc - 1, argv + 1);
    if (argc >= 1 && (std::strcmp(argv[0], "prefs") == 0 || std::strcmp(argv[0], "props") == 0))
        return RunUiPrefs(argv[0], argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "choose") == 0) {
        ChooseOptions c;
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            // A known option without its value fails its test and reaches the "--" branch, hence
            // "unknown or incomplete". Whatever does not start with two dashes is taken as a
            // change and is judged by Choose.
            if (a == "--printer" && i + 1 < argc)
                c.printer = argv[++i];
            else if (a == "--inches")
                c.inches = true;
            else if (a == "--decline")
                c.decline = true;
            else if (a.rfind("--", 0) == 0)
                return Fail("ui choose: unknown or incomplete option '" + a + "'\n" + kUsage, 2);
            else
                c.changes.push_back(a);
        }
        if (c.printer.empty())
            return Fail(std::string("ui choose: --printer NAME is needed\n") + kUsage, 2);
        if (c.changes.empty())
            return Fail(std::string("ui choose: at least one ID=VALUE is needed\n") + kUsage, 2);
        return Choose(c);
    }
    if (argc < 1 || std::strcmp(argv[0], "show") != 0)
        return Usage(argc < 1 ? "a subcommand is needed" : std::string("unknown subcommand '") + argv[0] + "'");
    // --page may stand anywhere among the arguments and has a grammar of its own, so it is looked
    // for before the options of the template form are parsed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--page") != 0)
            continue;
        // The credentials prompt is no page of the sheet: it runs as the start of a document runs it.
        if (i + 1 < argc && std::strcmp(argv[i + 1], "credentials") == 0) {
            // The prompt's own command knows no --page, so that pair is left out along with
            // "show": "show --printer P --page credentials --ok" is passed on as "--printer P
            // --ok".
            std::vector<char *> rest;
            for (int j = 1; j < argc; ++j)
                if (j != i && j != i + 1)
                    rest.push_back(argv[j]);
            return RunUiCredentials(static_cast<int>(rest.size()), rest.data());
        }
        // Here --page and its value stay in the arguments, since the handler needs them to find
        // the page.
        return RunUiShowPage(argc - 1, argv + 1);
    }
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Every option that takes a value tests this, so one standing last falls through to the
        // final message.
        bool value = i + 1 < argc;
        if (a == "--printer" && value)
            o.printer = argv[++i];
        else if (a == "--resources" && value)
            o.resources = argv[++i];
        else if (a == "--template" && value) {
            if (!ParseIds(argv[++i], &o.ids))
                return Usage("--template takes ids from 1 to 65535 separated by commas");
        } else if (a == "--script" && value)
            o.script = argv[++i];
        else if (a == "--out" && value)
            o.out = argv[++i];
        else if (a == "--ok" || a == "--apply" || a == "--cancel") {
            // A second closing option is refused even when it repeats the first.
            if (!o.close.empty())
                return Usage("give one of --ok, --apply and --cancel");
            o.close = a.substr(2);
        } else
            return Usage("unknown or incomplete option '" + a + "'");
    }
    // Equal means that both are empty or both are given, and either way it is not clear where the
    // templates come from.
    if (o.printer.empty() == o.resources.empty())
        return Usage("give one of --printer NAME and --resources FILE");
    if (o.ids.empty())
        return Usage("--template ID is needed");
    return Show(o);
}

}  // namespace brenna
