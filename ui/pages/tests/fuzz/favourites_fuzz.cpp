// Fuzz target of the stored favourites as the Basic tab's favourites box, the
// edit dialog's summary and the apply read them: the order ("Favorite",
// "UserIndex"), each favourite's settings, name, comment and flag
// ("Favorite\UserSelNN") and its paper margins ("...\PaperMargin") are
// written by a store script (see core/tests/fuzz/fuzz_printer_testing.h) on
// the colour sample; then the document sheet is opened, an entry of the box
// is chosen, the edit dialog is opened on an entry and cancelled, and the
// sheet is closed with OK. Byte 0 picks the entry chosen (bits 0-2) and the
// one shown in the edit dialog (bits 3-5). Nothing may read outside a value
// or write past a buffer.
#include "sample_fuzzing.h"

#include "pge_testing.h"
#include "ui_exports.h"
#include "ui_sheet.h"

#include "plt/desktop.h"
#include "plt/user.h"
#include "plt/window.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzzprinter::StoreName;

const char16_t kPrinter[] = u"fuzz favourites";

// Eight rows: a name byte's number is the favourite's number.
const StoreName kRows[8] = {
    {true, u"Favorite", u"UserIndex", nullptr},
    {true, u"Favorite\\UserSel%2u", u"DEVMODE", nullptr},
    {true, u"Favorite\\UserSel%2u", u"Name", nullptr},
    {true, u"Favorite\\UserSel%2u", u"Comment", nullptr},
    {true, u"Favorite\\UserSel%2u", u"Flag", nullptr},
    {true, u"Favorite\\UserSel%2u\\PaperMargin", u"Num", nullptr},
    {true, u"Favorite\\UserSel%2u\\PaperMargin", u"9", nullptr},
    {true, u"Favorite\\UserSel%2u\\PaperMargin", u"1", nullptr},
};

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "favourites_fuzz: %s\n", what);
    std::abort();
}

struct World {
    fuzzprinter::Printer store;  // the printer with every right, its model and the root
    HWND owner = nullptr;
    std::u16string name = kPrinter;
    std::vector<BYTE> out;  // the sheet's output DEVMODE
};

World &TheWorld()
{
    static World *w = [] {
        World *made = new World();
        const char *why = nullptr;
        if (!samplefuzz::OpenColourSample("favourites_fuzz", made->name, made->store, &made->owner, &why))
            Die(why);
        made->out.assign(65536, 0);
        fuzzprinter::RestoreStore(made->store);  // the first call takes the snapshot
        return made;
    }();
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    World &w = TheWorld();
    fuzzprinter::RestoreStore(w.store);
    const BYTE pick = static_cast<BYTE>(fuzzprinter::Take(data, size, 1));
    fuzzprinter::StoreValues(w.store, kRows, 8, data, size);
    const std::string script = "dialog 520\nselect 1013 #" + std::to_string(pick & 7) +
                               "\nclick 1356\ndialog 930\nselect 1707 #" + std::to_string((pick >> 3) & 7) +
                               "\nclick 1091\nok\n";
    std::string why;
    if (!plt_SetDesktopScript(script, &why))
        Die("the script was refused");
    plt_ClearMessageBoxLog();
    DOCUMENTPROPERTYHEADER header = {};
    header.cbSize = sizeof header;
    header.hPrinter = w.store.printer;
    header.pszPrinterName = w.name.data();
    header.pdmOut = reinterpret_cast<PDEVMODEW>(w.out.data());
    header.fMode = DM_PROMPT | DM_COPY;
    DWORD result = 0;
    ui_CallCommonPropertySheet(w.owner, DrvDocumentPropertySheets, (LPARAM)&header, &result);
    return 0;
}
