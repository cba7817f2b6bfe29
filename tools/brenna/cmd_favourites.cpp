// brenna favourites list|show --printer NAME [--user USER] [N]: what a user has
// stored as favourites for a printer, read from the printer's per-user key
// without changing it (no identity is made, nothing is seeded).
#include "commands.h"
#include "tool_settings.h"

#include "ddd_session.h"
#include "sto.h"
#include "sto_margin.h"

#include "plt/text.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace brenna {

namespace {

const char kUsage[] = "usage: brenna favourites list|show --printer NAME [--user USER] [N]";

// The model name of a stored DEVMODE: 32 characters at offset 4 of the private part.
const DWORD kModelNameOffset = 220 + 4;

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
            WORD n = (WORD)(data[i] | (data[i + 1] << 8));
            if (n == 0)
                break;
            order.push_back(n);
        }
    RegCloseKey(key);
    return order;
}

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
        DWORD chars = 256;
        MarginSet m = {};
        DWORD bytes = sizeof(m);
        LSTATUS rc = RegEnumValueW(key, i, name, &chars, nullptr, &type, (BYTE *)&m, &bytes);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS || type != REG_BINARY || bytes != sizeof(m))
            continue;
        std::printf("  paper %s: %d %d %d %d\n", plt_ToUtf8(name).c_str(), (int)m.edges[0], (int)m.edges[1],
                    (int)m.edges[2], (int)m.edges[3]);
    }
    RegCloseKey(key);
    return 0;
}

} // namespace

int RunFavourites(int argc, char **argv)
{
    if (argc < 1)
        return Fail(kUsage);
    std::string verb = argv[0], printer, user, number;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--printer" && i + 1 < argc)
            printer = argv[++i];
        else if (a == "--user" && i + 1 < argc)
            user = argv[++i];
        else if (number.empty() && !a.empty() && a[0] != '-')
            number = a;
        else
            return Fail(kUsage);
    }
    if (verb != "list" && verb != "show")
        return Fail("favourites: unknown subcommand '" + verb + "'\n" + kUsage);
    if (printer.empty() || (verb == "show") != !number.empty())
        return Fail(kUsage);
    unsigned n = 0;
    if (verb == "show") {
        char *end = nullptr;
        unsigned long v = std::strtoul(number.c_str(), &end, 10);
        if (!end || *end || v == 0 || v > 99)
            return Fail("a favourite number is 1 to 99");
        n = (unsigned)v;
    }
    FavouritesRun run;
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    if (!Open(printer, user, run, error))
        return Fail(error);
    return verb == "list" ? List(run) : Show(run, n);
}

} // namespace brenna
