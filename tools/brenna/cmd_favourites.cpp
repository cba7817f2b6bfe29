// brenna favourites list|show --printer NAME [--user USER] [N]: what a user has
// stored as favourites for a printer, read from the printer's per-user key
// without changing it (no identity is made, nothing is seeded). brenna
// favourites export --printer NAME N --out FILE and import --printer NAME FILE:
// the printer's document sheet opened, its edit-favourites dialog used as a
// user uses it and its file dialog answered, so that the dialog's checks apply.
#include "commands.h"
#include "tool_settings.h"

#include "ddd_session.h"
#include "sto.h"
#include "sto_margin.h"

#include "plt/desktop.h"
#include "plt/paths.h"
#include "plt/root.h"
#include "plt/shell.h"
#include "plt/text.h"
#include "plt/user.h"
#include "plt/window.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace brenna {

namespace {

// Reading and changing take separate paths. list and show open the printer into a FavouritesRun,
// derive its per-user key and print values straight from the registry. export and import write a
// script of control numbers, run the document sheet with it and judge the outcome from the desktop
// log and the message boxes. export needs both paths, because the stored order gives it the line
// to select in the dialog. Files pass between the host and the sheet through one staging file.
const char kUsage[] = "usage: brenna favourites list|show --printer NAME [--user USER] [N]\n"
                       "       brenna favourites export --printer NAME N --out FILE\n"
                       "       brenna favourites import --printer NAME FILE";

// The file the sheet's file dialog is answered with, inside the system root.
const char16_t kStaging[] = u"C:\\Temp\\brenna-favourite.ini";

// The model name of a stored DEVMODE: 32 characters at offset 4 of the private part.
const DWORD kModelNameOffset = 220 + 4;

// Owns what Open obtained, even when Open stopped half-way, so an early return needs no clean-up
// of its own. A copy would close the same handles twice: pass it by reference.
struct FavouritesRun {
    HANDLE printer = nullptr;
    ModelSession *session = nullptr;
    HKEY hive = HKEY_CURRENT_USER;
    std::u16string favouriteKey;  // the "Favorite" key under hive

    ~FavouritesRun()
    {
        if (session)
            ddd_CloseSession(session);
        if (printer)
            ClosePrinter(printer);
    }
};

// Opens the printer and finds its per-user favourites key; false with a message.
bool Open(const std::string &printer, const std::string &user, FavouritesRun &run, std::string &error)
{
    if (!OpenPrinterAndModel(printer, run.printer, run.session, error))
        return false;
    BYTE id[STO_PRNID_BYTES];
    if (!sto_ReadPrnId(run.printer, id)) {
        // RunFavourites looks for the words "no identity" in this text to let list end with status
        // 0, so a change of wording here must be made there too.
        error = "the printer has no identity yet: nothing is stored for it";
        return false;
    }
    LPWSTR base = sto_GetUserBasePath(run.session);
    if (!base) {
        error = "the model names no per-user base path";
        return false;
    }
    WCHAR path[STO_USER_PATH_CHARS];
    INT built = sto_BuildUserKeyPath(base, id, TEXT("Favorite"), path, STO_USER_PATH_CHARS);
    GlobalFree(base);
    if (!built) {
        error = "the per-user key path is too long";
        return false;
    }
    run.favouriteKey = path;
    // USER goes in front of the path unchanged, so it has to be the name of a subkey of
    // HKEY_USERS, in practice a security identifier such as S-1-5-18.
    if (!user.empty()) {
        run.hive = HKEY_USERS;
        run.favouriteKey = plt_FromUtf8(user) + u"\\" + run.favouriteKey;
    }
    return true;
}

// A text value of an open key, "" when absent.
std::string TextValue(HKEY key, const WCHAR *name)
{
    WCHAR text[300] = {};
    // One character is held back because a registry string may be stored without its terminator.
    // At most 598 bytes arrive, and 598 / 2 then puts the zero in the last place, 299. A longer
    // value fails the query and reads as absent.
    DWORD size = sizeof(text) - sizeof(WCHAR), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, (BYTE *)text, &size) != ERROR_SUCCESS || type != REG_SZ)
        return "";
    text[size / sizeof(WCHAR)] = 0;
    return plt_ToUtf8(text);
}

// Prints one favourite's name, comment and flag on a line; false when it is not there.
bool PrintSummary(FavouritesRun &run, unsigned n)
{
    WCHAR sub[40];
    wsprintfW(sub, TEXT("\\UserSel%02u"), n);
    std::u16string path = run.favouriteKey + sub;
    HKEY key;
    if (RegOpenKeyExW(run.hive, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD flag = 0, size = sizeof(flag), type = 0;
    bool hasFlag = RegQueryValueExW(key, TEXT("Flag"), nullptr, &type, (BYTE *)&flag, &size) == ERROR_SUCCESS &&
                   type == REG_DWORD;
    std::printf("%2u  %-39s  %s  %s\n", n, TextValue(key, TEXT("Name")).c_str(),
                hasFlag ? (flag == 0 ? "preset" : "user  ") : "?     ", TextValue(key, TEXT("Comment")).c_str());
    RegCloseKey(key);
    return true;
}

// The stored display order ("UserIndex"), empty when absent.
std::vector<WORD> ReadOrder(FavouritesRun &run)
{
    std::vector<WORD> order;
    HKEY key;
    if (RegOpenKeyExW(run.hive, run.favouriteKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return order;
    BYTE data[512];
    DWORD size = sizeof(data), type = 0;
    if (RegQueryValueExW(key, TEXT("UserIndex"), nullptr, &type, data, &size) == ERROR_SUCCESS)
        for (DWORD i = 0; i + 1 < size; i += 2) {
            // Each number is two bytes, low byte first, and a zero ends the list: 03 00 0C 00 00
            // 00 gives 3 and 12. The loop's condition leaves out an odd last byte.
            WORD n = (WORD)(data[i] | (data[i + 1] << 8));
            if (n == 0)
                break;
            order.push_back(n);
        }
    RegCloseKey(key);
    return order;
}

// Tries each number from 1 to 99 and does not follow the stored order, so a favourite that the
// order does not mention is still shown.
int List(FavouritesRun &run)
{
    std::vector<WORD> order = ReadOrder(run);
    std::printf("order:");
    for (WORD n : order)
        std::printf(" %u", n);
    std::printf("%s\n", order.empty() ? " (none stored)" : "");
    unsigned shown = 0;
    for (unsigned n = 1; n <= 99; ++n)
        shown += PrintSummary(run, n) ? 1 : 0;
    if (!shown)
        std::printf("no favourites stored\n");
    return 0;
}

int Show(FavouritesRun &run, unsigned n)
{
    if (!PrintSummary(run, n))
        return Fail("no favourite " + std::to_string(n));
    WCHAR sub[64];
    wsprintfW(sub, TEXT("\\UserSel%02u"), n);
    std::u16string path = run.favouriteKey + sub;
    HKEY key;
    if (RegOpenKeyExW(run.hive, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        std::vector<BYTE> settings(5364);
        DWORD size = (DWORD)settings.size(), type = 0;
        // The value must reach the end of the model name, 224 + 64 = 288 bytes, before either name
        // is copied. One larger than the buffer fails the query and counts as none stored.
        if (RegQueryValueExW(key, TEXT("DEVMODE"), nullptr, &type, settings.data(), &size) == ERROR_SUCCESS &&
            size >= kModelNameOffset + 64) {
            WCHAR device[33] = {}, model[33] = {};
            std::memcpy(device, settings.data(), 64);
            std::memcpy(model, settings.data() + kModelNameOffset, 64);
            std::printf("settings: %u bytes, device \"%s\", model \"%s\"\n", (unsigned)size, plt_ToUtf8(device).c_str(),
                        plt_ToUtf8(model).c_str());
        } else {
            std::printf("settings: none stored\n");
        }
        RegCloseKey(key);
    }
    std::u16string marginPath = path + u"\\PaperMargin";
    if (RegOpenKeyExW(run.hive, marginPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        std::printf("margins: none stored\n");
        return 0;
    }
    DWORD count = 0, size = sizeof(count), type = 0;
    RegQueryValueExW(key, TEXT("Num"), nullptr, &type, (BYTE *)&count, &size);
    std::printf("margins: %u paper(s), stored order in 0.1 mm\n", (unsigned)count);
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        // RegEnumValueW overwrites both sizes, so they are set again for each value.
        DWORD chars = 256;
        MarginSet m = {};
        DWORD bytes = sizeof(m);
        LSTATUS rc = RegEnumValueW(key, i, name, &chars, nullptr, &type, (BYTE *)&m, &bytes);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        // The count read above lies in the same key, so a DWORD Num turns up here too and is
        // passed over, as is a binary value of another length.
        if (rc != ERROR_SUCCESS || type != REG_BINARY || bytes != sizeof(m))
            continue;
        std::printf("  paper %s: %d %d %d %d\n", plt_ToUtf8(name).c_str(), (int)m.edges[0], (int)m.edges[1],
                    (int)m.edges[2], (int)m.edges[3]);
    }
    RegCloseKey(key);
    return 0;
}

// The document sheet of the printer with the user's lines on its Basic tab;
// the texts of the message boxes it showed. False when it did not open.
bool RunSheet(const std::string &printer, const std::string &lines, std::vector<std::string> &boxes)
{
    std::string why;
    // The caller's lines stand between opening the tab and the final ok. Each must end in a line
    // end, or ok would join the last of them.
    if (!plt_SetDesktopScript("dialog 520\n" + lines + "ok\n", &why))
        return false;
    // The logs outlive a sheet, so they are emptied first; otherwise an old box or failed action
    // would be taken for one of this run.
    plt_ClearMessageBoxLog();
    plt_ClearDesktopLog();
    HWND owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    PltSheetRun sheet = plt_OpenDocumentSheet(PLT_HOST_APPLICATION, owner, plt_FromUtf8(printer),
                                              u"Document - brenna", nullptr);
    plt_DestroyTestWindow(owner);
    for (const PltMessageBox &box : plt_MessageBoxLog())
        boxes.push_back(plt_ToUtf8(box.text.c_str()));
    return sheet.answer >= 0;
}

// Why the script could not act on a control, or "".
std::string Refusal()
{
    // Reads the log that RunSheet left and returns only the first failed action; callers look in
    // its text for a control's number.
    for (const PltDesktopEvent &e : plt_DesktopLog())
        if (e.kind == "action-failed")
            return e.text;
    return "";
}

std::string Staging()
{
    std::string host;
    // The result is not tested, since a folder that already exists makes the call fail too; the
    // path mapping below decides.
    CreateDirectoryW(u"C:\\Temp", nullptr);
    return plt_MapPath(kStaging, host, true) == ERROR_SUCCESS ? host : "";
}

bool CopyHostFile(const std::string &from, const std::string &to)
{
    std::string bytes;
    return plt_ReadFile(from, bytes) && plt_WriteFileAtomic(to, bytes);
}

int Export(const std::string &printer, unsigned n, const std::string &out)
{
    // N is the stored favourite's number, as show takes it: the dialog's list
    // line is its place in the stored order.
    FavouritesRun run;
    std::string error;
    if (!Open(printer, "", run, error))
        return Fail(error);
    std::vector<WORD> order = ReadOrder(run);
    size_t line = 0;
    while (line < order.size() && order[line] != n)
        ++line;
    if (line == order.size())
        return Fail("the list has no favourite " + std::to_string(n) + ".");
    std::string staging = Staging();
    if (staging.empty())
        return Fail("the staging folder cannot be made.");
    // An old staging file goes first. If the sheet then writes nothing, the copy below fails and
    // no earlier favourite is delivered.
    std::remove(staging.c_str());
    std::vector<std::string> boxes;
    std::string lines = "click 1356\ndialog 930\nselect 1707 #" + std::to_string(line) + "\nclick 1716\nfile " +
                        plt_ToUtf8(kStaging) + "\nbox ok\nclick 1092\n";
    if (!RunSheet(printer, lines, boxes))
        return Fail("the document sheet of " + printer + " did not open.");
    // RunSheet tells only whether the sheet opened. A control that could not be used shows in the
    // desktop log, and its number decides the message.
    std::string refused = Refusal();
    if (refused.find("1716") != std::string::npos)
        return Fail("favourite " + std::to_string(n) +
                    " is a preset: only the user's own favourites are exported.");
    if (refused.find("1707") != std::string::npos)
        return Fail("the list has no favourite " + std::to_string(n) + ".");
    for (const std::string &box : boxes)
        if (box.find("could not be exported") != std::string::npos)
            return Fail(box);
    if (!CopyHostFile(staging, out))
        return Fail(out + " cannot be written.");
    std::remove(staging.c_str());
    std::printf("favourite %u exported to %s\n", n, out.c_str());
    return 0;
}

// Works only through the sheet and does not call Open, so a printer without an identity is not
// turned away here.
int Import(const std::string &printer, const std::string &file)
{
    std::string staging = Staging();
    if (staging.empty())
        return Fail("the staging folder cannot be made.");
    if (!CopyHostFile(file, staging))
        return Fail(file + " cannot be read.");
    std::vector<std::string> boxes;
    std::string lines = "click 1356\ndialog 930\nclick 1715\nfile " + plt_ToUtf8(kStaging) + "\nclick 1092\n";
    // The result is kept until the staging file is removed, so the file goes whether or not the
    // sheet opened.
    bool opened = RunSheet(printer, lines, boxes);
    std::remove(staging.c_str());
    if (!opened)
        return Fail("the document sheet of " + printer + " did not open.");
    if (Refusal().find("1715") != std::string::npos)
        return Fail("the list of favourites is full.");
    for (const std::string &box : boxes)
        if (box.find("could not be imported") != std::string::npos)
            return Fail("the favourite could not be imported from " + file + ".");
    for (const std::string &box : boxes)
        std::printf("message: %s\n", box.c_str());
    std::printf("favourite imported from %s\n", file.c_str());
    return 0;
}

} // namespace

int RunFavourites(int argc, char **argv)
{
    if (argc < 1)
        return Fail(kUsage);
    // number takes the single plain argument: N for show and export, the file name for import. A
    // second one is a usage error.
    std::string verb = argv[0], printer, user, number, out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--printer" && i + 1 < argc)
            printer = argv[++i];
        else if (a == "--user" && i + 1 < argc)
            user = argv[++i];
        else if (a == "--out" && i + 1 < argc && verb == "export")
            out = argv[++i];
        else if (number.empty() && !a.empty() && a[0] != '-')
            number = a;
        else
            return Fail(kUsage);
    }
    if (verb != "list" && verb != "show" && verb != "export" && verb != "import")
        return Fail("favourites: unknown subcommand '" + verb + "'\n" + kUsage);
    bool numbered = verb == "show" || verb == "export" || verb == "import";
    // The tests work both ways: list with a number fails just as show without one does, and --out
    // belongs to export alone. export and import refuse --user because the sheet they work through
    // is given no user.
    if (printer.empty() || numbered != !number.empty() || (verb == "export") != !out.empty() ||
        ((verb == "export" || verb == "import") && !user.empty()))
        return Fail(kUsage);
    if (verb == "import") {
        std::string error;
        if (!RootIsMade(error))
            return Fail(error);
        return Import(printer, number);
    }
    unsigned n = 0;
    if (verb == "show" || verb == "export") {
        char *end = nullptr;
        // In 7x the parse stops at the x, so the text is refused; so are 0 and values above 99,
        // the range that List tries.
        unsigned long v = std::strtoul(number.c_str(), &end, 10);
        if (!end || *end || v == 0 || v > 99)
            return Fail("a favourite number is 1 to 99");
        n = (unsigned)v;
    }
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    if (verb == "export")
        return Export(printer, n, out);
    FavouritesRun run;
    if (!Open(printer, user, run, error)) {
        // A printer without an identity has nothing stored: a list says so.
        if (verb == "list" && run.printer && error.find("no identity") != std::string::npos) {
            std::printf("%s\n", error.c_str());
            return 0;
        }
        return Fail(error);
    }
    return verb == "list" ? List(run) : Show(run, n);
}

} // namespace brenna
