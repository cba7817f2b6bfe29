// Speed of the paper-margins dialog as a user meets it on the colour sample:
// the dialog opened from the Basic tab over a full store (every paper of its
// list and twenty user papers stored per user and in the printer's table) and
// closed with Cancel, and the same with the defaults taken and OK, which
// writes the whole table at user level or at printer level.
#include "sto.h"
#include "sto_margin.h"

#include "driver_install.h"
#include "pages/tests/pap_subdialog_testing.h"
#include "pge_testing.h"
#include "plt/desktop.h"
#include "plt/window.h"

#include <windows.h>
#include <winspool.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char16_t kPrinter[] = u"bench margins";
// The user papers stored besides the dialog's own.
const WORD kFirstUserPaper = 256;
const int kUserPapers = 20;
const WORD kPapers[] = {8, 9, 1, 11, 5};

struct World {
    HANDLE printer = nullptr;  // every right: the stores are refilled between runs
    HWND owner = nullptr;
    ModelSession *model = nullptr;
    WCHAR *prefix = nullptr;
};

// Every paper of the list and the user papers, per user and in the printer's table.
void FillStores(World &w)
{
    PaperMarginTable *table = (PaperMarginTable *)GlobalAlloc(GPTR, sizeof(PaperMarginTable));
    MarginSet set = {{30, 40, 50, 60}};
    auto put = [&](WORD paper) {
        sto_WriteUserPaperMarginInOrder(w.printer, w.model, paper, &set, w.prefix, MARGIN_ORDER_SWAP_LAST);
        sto_SetPaperMargin(w.printer, paper, &set, table, MARGIN_ORDER_SWAP_LAST);
    };
    for (WORD paper : kPapers)
        put(paper);
    for (int i = 0; i < kUserPapers; ++i)
        put((WORD)(kFirstUserPaper + i));
    sto_SavePaperMarginTable(w.printer, table);
    sto_FreePaperMarginTable(table);
}

World &TheWorld()
{
    static World w = [] {
        World made;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        BYTE id[STO_PRNID_BYTES] = {};
        std::u16string name = kPrinter;
        std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
        bool rooted = pgetest::MakeBenchRoot("pap_margin_bench") && brtest::AddSamplePrinter(name, "brc5150");
        if (rooted)
            itm_InitModulePaths(pgetest::PageWorld::FakeModule(), module.c_str());
        if (!rooted || !itm_LoadSettingsLibrary(pgetest::PageWorld::FakeModule()) ||
            !OpenPrinterW(name.data(), &made.printer, &all) || !sto_GetPrnIdForWrite(made.printer, id) ||
            !(made.model = ddd_OpenSession(made.printer)) ||
            ddd_GetRegistryBasePath(made.model->mainFile, 0, &made.prefix) != DDD_OK) {
            std::fprintf(stderr, "pap_margin_bench: the sample printer cannot be set up\n");
            std::abort();
        }
        made.owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
        ShowWindow(made.owner, SW_SHOW);
        return made;
    }();
    return w;
}

// Seconds of one showing of the dialog with the script's actions.
double RunDialog(const std::string &script, bool printerLevel)
{
    World &w = TheWorld();
    FillStores(w);
    auto start = std::chrono::steady_clock::now();
    INT_PTR answer = paptests::OpenSubDialog(w.printer, w.owner, 28, script, printerLevel);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (answer < 0) {
        std::fprintf(stderr, "pap_margin_bench: the dialog did not show\n");
        std::abort();
    }
    return seconds;
}

void BM_MarginsLoad(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(RunDialog("click 1091\n", false));
}
BENCHMARK(BM_MarginsLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg: 0 user level, 1 printer level. The save's time: the dialog with its
// whole table stored less the dialog cancelled.
void BM_MarginsSave(benchmark::State &state)
{
    bool printerLevel = state.range(0) == 1;
    for (auto _ : state) {
        double with = RunDialog("check 1658\nclick 1090\ncheck 1658\nclick 1092\n", printerLevel);
        double without = RunDialog("check 1658\nclick 1090\ncheck 1658\nclick 1091\n", printerLevel);
        state.SetIterationTime(with > without ? with - without : 0.0);
    }
    state.SetLabel(printerLevel ? "printer level" : "user level");
}
BENCHMARK(BM_MarginsSave)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
