// Fuzz target of the paper margins as the paper-margins dialog reads them:
// the per-user values ("Paper Margin", one a paper id) and the printer's
// chunked table ("PaperMarginArray") are written by a store script (see
// core/tests/fuzz/fuzz_printer_testing.h), then the dialog is opened on the
// colour sample, shown in millimetres and in inches, and closed with OK.
// Byte 0 picks the level (bit 0: printer), the paper shown (bits 1-3), whether
// per-paper margins are on (bit 4) and whether the defaults are taken (bit 5).
// Nothing may read outside a value or format past a buffer, the dialog must
// show, and a save with margins on leaves whole 20-byte values for every paper
// of the list at its level.
#include "sample_fuzzing.h"

#include "pages/tests/pap_subdialog_testing.h"
#include "pge_testing.h"

#include "plt/desktop.h"
#include "plt/user.h"
#include "plt/window.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using fuzzprinter::StoreName;

const char16_t kPrinter[] = u"fuzz margins";
// The papers of the sample's margin list, in its order.
const WORD kPapers[] = {8, 9, 1, 11, 5};

// Four rows: a name byte's number is a paper id (0 to 63) or a chunk number.
const StoreName kRows[4] = {
    {true, u"Paper Margin", u"%u", nullptr},
    {false, nullptr, u"PaperMarginArray%u", u"PaperMarginArraySize"},
    {true, u"Paper Margin", u"%u", nullptr},
    {false, nullptr, u"PaperMarginArray%u", u"PaperMarginArraySize"},
};

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "margins_fuzz: %s\n", what);
    std::abort();
}

struct World {
    fuzzprinter::Printer store;  // the printer with every right, its model and the root
    HWND owner = nullptr;
    WCHAR *prefix = nullptr;
};

World &TheWorld()
{
    static World *w = [] {
        World *made = new World();
        const char *why = nullptr;
        if (!samplefuzz::OpenColourSample("margins_fuzz", kPrinter, made->store, &made->owner, &why))
            Die(why);
        if (ddd_GetRegistryBasePath(made->store.session->mainFile, 0, &made->prefix) != DDD_OK)
            Die("the sample printer cannot be opened");
        fuzzprinter::RestoreStore(made->store);  // the first call takes the snapshot
        return made;
    }();
    return *w;
}

// Whether the paper has a whole value at the level.
bool StoredWhole(World &w, bool printerLevel, WORD paper)
{
    MarginSet set;
    if (!printerLevel)
        return sto_ReadUserPaperMargin(w.store.printer, w.store.session, w.prefix, paper, &set) == MARGIN_OK;
    PaperMarginTable *table = sto_LoadPaperMarginTable(w.store.printer);
    bool found = table && sto_FindPaperMargin(w.store.printer, table, paper, &set) == MARGIN_OK;
    sto_FreePaperMarginTable(table);
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    World &w = TheWorld();
    fuzzprinter::RestoreStore(w.store);
    const BYTE pick = static_cast<BYTE>(fuzzprinter::Take(data, size, 1));
    const bool printerLevel = pick & 1;
    const bool modeOn = pick & 0x10;
    fuzzprinter::StoreValues(w.store, kRows, 4, data, size);
    std::string script = std::string(modeOn ? "check 1658\n" : "") + "select 1361 #" +
                         std::to_string(((pick >> 1) & 7) % 5) + "\n" + "check 1690\ncheck 1674\n" +
                         (pick & 0x20 ? "click 1090\n" + std::string(modeOn ? "check 1658\n" : "") : "") +
                         "click 1092\nbox ok\nclick 1091\n";
    plt_ClearMessageBoxLog();
    INT_PTR answer = paptests::OpenSubDialog(w.store.printer, w.owner, 28, script, printerLevel);
    if (answer < 0)
        Die("the dialog did not show");
    // The defaults are shown after a reset; then every paper is stored whole.
    if (answer == CTL_ACTION_OK && modeOn && (pick & 0x20))
        for (WORD paper : kPapers)
            if (!StoredWhole(w, printerLevel, paper))
                Die("a paper of the list was not stored whole");
    return 0;
}
