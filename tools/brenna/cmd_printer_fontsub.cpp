// brenna printer fontsub --printer NAME: the printer's font substitution table
// ("FontSubTable"), one TrueType face and the device font that replaces it a
// line, or the model's default table when the printer has none (or a damaged
// one), said so.
#include "commands.h"
#include "tool_settings.h"

#include "windows.h"
#include "winspool.h"

#include "ddd_session.h"
#include "plt/text.h"
#include "sto.h"
#include "utl.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace brenna {

namespace {

const char kUsage[] = "usage: brenna printer fontsub --printer NAME";

} // namespace

int RunPrinterFontSub(int argc, char **argv)
{
    std::string printerName;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc)
            printerName = argv[++i];
        else
            return Fail(std::string("printer fontsub: unknown or incomplete option '") + argv[i] + "'\n" + kUsage);
    }
    if (printerName.empty())
        return Fail(std::string("printer fontsub: --printer is required\n") + kUsage);
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    HANDLE printer = nullptr;
    ModelSession *model = nullptr;
    if (!OpenPrinterAndModel(printerName, printer, model, error)) {
        if (model)
            ddd_CloseSession(model);
        if (printer)
            ClosePrinter(printer);
        return Fail(error);
    }
    LPWSTR table = sto_ReadStoredFontSubstTable(printer);
    bool stored = table != nullptr;
    if (!table)
        table = utl_BuildFontSubstTable(model);
    ddd_CloseSession(model);
    ClosePrinter(printer);
    if (!table)
        return Fail("printer fontsub: the model's default table cannot be built");
    std::printf(stored ? "font substitution table of the printer:\n"
                       : "font substitution table: the printer has none, the model's default:\n");
    int pairs = 0;
    for (LPCWSTR p = table; *p;) {
        std::string face = plt_ToUtf8(p);
        p += lstrlenW(p) + 1;
        std::string font = plt_ToUtf8(p);
        p += lstrlenW(p) + 1;
        std::printf("  %s -> %s\n", face.c_str(), font.c_str());
        ++pairs;
    }
    if (!pairs)
        std::printf("  (no pairs)\n");
    GlobalFree(table);
    return 0;
}

} // namespace brenna
