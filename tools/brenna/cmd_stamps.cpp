// brenna stamps list|show --printer NAME [--user USER] [NAME]: the built-in
// stamps and those a user stored for a printer, with their nine fields, read
// from the printer's per-user stamp key without changing it (nothing is seeded).
#include "commands.h"
#include "tool_settings.h"

#include "ddd_session.h"
#include "sto.h"
#include "sto_stamp.h"

#include "plt/text.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <vector>

namespace brenna {

namespace {

const char kUsage[] = "usage: brenna stamps list|show --printer NAME [--user USER] [NAME]";

// Owns what the command opens and releases it on every return from RunStamps: the session first,
// then the printer handle, the settings library last. Each is released only when its member was
// set.
struct StampsRun {
    HANDLE printer = nullptr;
    ModelSession *session = nullptr;
    bool library = false;
    ~StampsRun()
    {
        if (session)
            ddd_CloseSession(session);
        if (printer)
            ClosePrinter(printer);
        if (library)
            DropSettingsLibrary();
    }
};

struct NamedStamp {
    bool builtin = false;
    StampRecord record = {};
};

// Stops at a null or after chars characters, whichever comes first, so a field filled to its whole
// width with no terminator is not read past its end.
std::string Text(const WCHAR *text, size_t chars)
{
    std::u16string bounded;
    for (size_t i = 0; i < chars && text[i]; ++i)
        bounded += text[i];
    return plt_ToUtf8(bounded.c_str());
}

// The built-in stamps, then the records stored in the user's key; false with
// a message when the key path cannot be made.
bool Collect(StampsRun &run, const std::string &user, std::vector<NamedStamp> &stamps, std::string &error)
{
    // Room for every built-in name at its full width, plus the one empty name that ends the list;
    // size passes that room in bytes, not characters.
    WCHAR names[STAMP_BUILTIN_COUNT * STAMP_NAME_CHARS + 1] = {};
    WORD count = 0;
    DWORD size = sizeof(names);
    // The names lie back to back, each with its null, and an empty one ends them: for "AB", "C"
    // the pointer moves 3 characters, then 2, then meets the null. When the listing fails, only
    // stored stamps are collected.
    if (sto_ListBuiltinStampNames(names, &count, &size) == STAMP_OK)
        for (LPCWSTR p = names; *p; p += lstrlenW(p) + 1) {
            NamedStamp stamp;
            stamp.builtin = true;
            if (sto_GetStamp(run.printer, p, &stamp.record, TRUE, run.session) == STAMP_OK)
                stamps.push_back(stamp);
        }
    WCHAR path[STO_USER_PATH_CHARS] = {};
    if (!sto_BuildStampKeyPath(run.printer, run.session, path, 0)) {
        error = "the stamp key path of the printer cannot be made";
        return false;
    }
    HKEY hive = HKEY_CURRENT_USER;
    std::u16string key = path;
    // Another user's key lies under HKEY_USERS with the user as its first part, so user U and path
    // P open U\P; without --user the path is opened in HKEY_CURRENT_USER.
    if (!user.empty()) {
        hive = HKEY_USERS;
        key = plt_FromUtf8(user) + u"\\" + key;
    }
    HKEY open = nullptr;
    if (RegOpenKeyExW(hive, key.c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS)
        return true;  // nothing stored yet
    // The name and data sizes are declared inside the loop because RegEnumValueW overwrites them
    // with the lengths it found; each call needs the full room again.
    for (DWORD index = 0;; ++index) {
        WCHAR valueName[256];
        DWORD chars = 256, type = 0;
        NamedStamp stamp;
        DWORD bytes = sizeof(stamp.record);
        LSTATUS status = RegEnumValueW(open, index, valueName, &chars, nullptr, &type, (BYTE *)&stamp.record, &bytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        // Values that are no stamp record are passed over.
        if (status != ERROR_SUCCESS || type != REG_BINARY || bytes != sizeof(stamp.record))
            continue;
        stamps.push_back(stamp);
    }
    RegCloseKey(open);
    return true;
}

// "user" is padded to the eight characters of "built-in", which keeps the text column aligned.
void PrintLine(const NamedStamp &stamp)
{
    std::printf("%-32s  %s  %s\n", Text(stamp.record.name, STAMP_NAME_CHARS).c_str(),
                stamp.builtin ? "built-in" : "user    ", Text(stamp.record.text, STAMP_TEXT_CHARS).c_str());
}

void PrintFields(const NamedStamp &stamp)
{
    const StampRecord &r = stamp.record;
    std::printf("name (297): %s\n", Text(r.name, STAMP_NAME_CHARS).c_str());
    std::printf("text (299): %s\n", Text(r.text, STAMP_TEXT_CHARS).c_str());
    std::printf("colour (301): 0x%06X\n", (unsigned)r.color);
    std::printf("colour choice (300): %u\n", (unsigned)r.item300);
    std::printf("light colour (1287): %u\n", (unsigned)r.flag1287);
    std::printf("frame (302): %u\n", (unsigned)r.item302);
    // One number holds both directions, the horizontal in the high byte and the vertical in the
    // low: 0x0102 prints horizontal 1, vertical 2.
    std::printf("alignment (303): horizontal %u, vertical %u\n", (unsigned)(r.alignment >> 8),
                (unsigned)(r.alignment & 0xFF));
    std::printf("repeat (1288): %u\n", (unsigned)r.flag1288);
    std::printf("font (304): \"%s\" height %d width %d escapement %d weight %d italic %u\n",
                Text(r.font.lfFaceName, LF_FACESIZE).c_str(), (int)r.font.lfHeight, (int)r.font.lfWidth,
                (int)r.font.lfEscapement, (int)r.font.lfWeight, (unsigned)r.font.lfItalic);
}

} // namespace

int RunStamps(int argc, char **argv)
{
    if (argc < 1)
        return Fail(kUsage);
    std::string verb = argv[0], printer, user, name;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, without its value, fails the i + 1 test, is kept from being a name
        // by its dash, and so ends in the usage message, as does a second name.
        if (a == "--printer" && i + 1 < argc)
            printer = argv[++i];
        else if (a == "--user" && i + 1 < argc)
            user = argv[++i];
        else if (name.empty() && !a.empty() && a[0] != '-')
            name = a;
        else
            return Fail(kUsage);
    }
    if (verb != "list" && verb != "show")
        return Fail("stamps: unknown subcommand '" + verb + "'\n" + kUsage);
    // The comparison refuses both mismatches: show without a name (true == true) and list with one
    // (false == false).
    if (printer.empty() || (verb == "show") == name.empty())
        return Fail(kUsage);
    std::string error;
    // The built-in stamps' names and texts are the resource module's, found through the module paths.
    StampsRun run;
    if (!TakeSettingsLibrary(error))
        return Fail(error);
    run.library = true;
    if (!OpenPrinterAndModel(printer, run.printer, run.session, error))
        return Fail(error);
    std::vector<NamedStamp> stamps;
    if (!Collect(run, user, stamps, error))
        return Fail(error);
    if (verb == "list") {
        for (const NamedStamp &stamp : stamps)
            PrintLine(stamp);
        return 0;
    }
    // A stored stamp of the same name stands before the built-in one.
    const NamedStamp *found = nullptr;
    // Collect puts the built-in stamps first, so a built-in match is kept only until a stored one
    // of that name replaces it; among several stored ones the last wins.
    for (const NamedStamp &stamp : stamps)
        if (Text(stamp.record.name, STAMP_NAME_CHARS) == name && (!found || !stamp.builtin))
            found = &stamp;
    if (!found)
        return Fail("no stamp '" + name + "'");
    PrintFields(*found);
    return 0;
}

} // namespace brenna
