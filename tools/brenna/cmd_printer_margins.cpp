// brenna printer margins --printer NAME [--user USER]: each paper's margins as
// the paper-margins dialog stores them, in millimetres: the printer-level
// table ("PaperMarginArray"), the per-user values of the current user or of
// USER, and the level setting 463 of the printer's own settings names. The
// stores are only read; nothing is created.
#include "commands.h"
#include "tool_settings.h"

#include "ddd.h"
#include "ddd_session.h"
#include "itm_ids.h"
#include "plt/text.h"
#include "sto.h"
#include "sto_margin.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace brenna {

namespace {

const char kUsage[] = "usage: brenna printer margins --printer NAME [--user USER]";

// Tenths of a millimetre as "4.2".
std::string Millimetres(LONG tenths)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%ld.%ld", tenths < 0 ? "-" : "", (long)(tenths < 0 ? -tenths : tenths) / 10,
                  (long)(tenths < 0 ? -tenths : tenths) % 10);
    return text;
}

// The four edges of a stored set as the dialog shows them upright: left,
// right, top and bottom (settings 1825, 1827, 1826, 1828).
std::string EdgesText(const MarginSet &stored)
{
    MarginSet shown = {}, copy = stored;
    if (sto_ConvertMarginOrder(MARGIN_TO_CALLER, MARGIN_ORDER_SWAP_LAST, &copy, &shown) != MARGIN_OK)
        return "?";
    std::string text;
    for (int e = 0; e < 4; ++e)
        text += (e ? " " : "") + Millimetres(shown.edges[e]);
    return text;
}

// The model's name of a paper, or its id.
std::string PaperName(ModelSession *session, WORD paperId)
{
    void *record = nullptr;
    std::string name = "paper " + std::to_string(paperId);
    if (ddd_LoadRecord(DDD_BRIEF, session->mainFile, session->linkedFile, DDD_T_PAPER, paperId, 0, &record) == DDD_OK &&
        record) {
        const PaperRecord *paper = (const PaperRecord *)record;
        if (paper->name && paper->name[0])
            name = plt_ToUtf8(paper->name);
        ddd_ReleaseRecord(record);
    }
    return name;
}

// The per-user values of the key (read only): one line a paper, false when the key is absent.
bool PrintUserValues(HKEY hive, const std::u16string &path, ModelSession *session)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, (LPCWSTR)path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    int shown = 0;
    for (DWORD index = 0;; ++index) {
        WCHAR name[32];
        DWORD chars = 32, type = 0, size = sizeof(UserPaperMargin);
        UserPaperMargin value = {};
        LSTATUS status = RegEnumValueW(key, index, name, &chars, nullptr, &type, (BYTE *)&value, &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_BINARY || size != sizeof(value)) {
            std::printf("  %-20s (not a margin value)\n", plt_ToUtf8(name).c_str());
            continue;
        }
        std::printf("  %-20s %s\n", PaperName(session, (WORD)value.paperId).c_str(), EdgesText(value.margins).c_str());
        ++shown;
    }
    RegCloseKey(key);
    if (!shown)
        std::printf("  (none)\n");
    return true;
}

}  // namespace

int RunPrinterMargins(int argc, char **argv)
{
    std::string printerName, user;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--printer" && i + 1 < argc)
            printerName = argv[++i];
        else if (a == "--user" && i + 1 < argc)
            user = argv[++i];
        else
            return Fail("printer margins: unknown or incomplete option '" + a + "'\n" + kUsage, 2);
    }
    if (printerName.empty())
        return Fail(std::string("printer margins: --printer is required\n") + kUsage, 2);
    std::string error;
    if (!RootIsMade(error))
        return Fail("printer margins: " + error);
    PrinterDefaults run;
    if (!OpenPrinterDefaults(printerName, run, error))
        return Fail("printer margins: " + error);
    if (!user.empty()) {
        HKEY hive = nullptr;
        if (RegOpenKeyExW(HKEY_USERS, (LPCWSTR)plt_FromUtf8(user).c_str(), 0, KEY_READ, &hive) != ERROR_SUCCESS)
            return Fail("printer margins: no user '" + user + "' in the system root.");
        RegCloseKey(hive);
    }
    LoadPrinterDocument(run);
    ULONGLONG level = itm_GetTypedValue(run.document.get(), run.device.get(), ITEM_MARGIN_LEVEL, ITEM_TYPE_BYTE);
    std::printf("paper margins of '%s' in millimetres (left right top bottom, upright)\n", printerName.c_str());
    std::printf("level of the last save (setting 463): %s\n", level == 1 ? "user" : "printer");
    std::printf("printer level (PaperMarginArray):\n");
    PaperMarginTable *table = sto_LoadPaperMarginTable(run.printer);
    if (!table)
        return Fail("printer margins: out of memory.");
    for (DWORD i = 0; i < table->count; ++i)
        std::printf("  %-20s %s\n", PaperName(run.session, table->entries[i].paperId).c_str(),
                    EdgesText(table->entries[i].margins).c_str());
    if (!table->count)
        std::printf("  (none)\n");
    sto_FreePaperMarginTable(table);
    WCHAR path[STO_USER_PATH_CHARS];
    if (!sto_BuildMarginKeyPath(run.printer, run.session, path))
        return Fail("printer margins: the printer has no per-user key (no identity or base path).");
    std::u16string key = (const char16_t *)path;
    std::printf("user level (%s):\n", user.empty() ? "the current user" : user.c_str());
    bool found = user.empty() ? PrintUserValues(HKEY_CURRENT_USER, key, run.session)
                              : PrintUserValues(HKEY_USERS, plt_FromUtf8(user) + u"\\" + key, run.session);
    if (!found)
        std::printf("  (no per-user margins)\n");
    return 0;
}

}  // namespace brenna
