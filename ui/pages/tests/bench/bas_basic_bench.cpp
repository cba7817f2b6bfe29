// Speed of the Basic tab as a user meets it: the document sheet of each sample
// model opened on the Basic tab (and closed), and one refresh after a paper
// change, from the user's choice in the paper list to the page shown again.
#include "sto.h"

#include "driver_install.h"
#include "pge_testing.h"
#include "plt/desktop.h"
#include "plt/shell.h"
#include "plt/window.h"

#include <windows.h>
#include <winspool.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char *const kModels[] = {"brc5150", "brk2040", "brf300"};
// Two papers every sample has, chosen in turn.
const char *const kPapers[] = {"A5", "A4"};
const int kChanges = 20;

std::u16string PrinterOf(const char *model)
{
    return u"bench " + std::u16string(model, model + std::char_traits<char>::length(model));
}

// A root of its own with a printer of each sample model and an owner window; made once.
HWND TheOwner()
{
    static HWND owner = [] {
        if (!pgetest::MakeBenchRoot("bas_basic_bench")) {
            std::fprintf(stderr, "bas_basic_bench: no system root\n");
            std::abort();
        }
        for (const char *model : kModels) {
            std::u16string name = PrinterOf(model);
            HANDLE admin = nullptr;
            PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
            BYTE id[STO_PRNID_BYTES] = {};
            if (!brtest::AddSamplePrinter(name, model) || !OpenPrinterW(name.data(), &admin, &all) ||
                !sto_GetPrnIdForWrite(admin, id)) {
                std::fprintf(stderr, "bas_basic_bench: the printer of %s cannot be added\n", model);
                std::abort();
            }
            ClosePrinter(admin);
        }
        return plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    }();
    return owner;
}

// Seconds of one run of the document sheet with the script's actions, then Cancel.
double RunSheet(const char *model, const std::string &actions)
{
    std::string why;
    plt_SetDesktopScript("dialog 520\n" + actions + "cancel\n", &why);
    auto start = std::chrono::steady_clock::now();
    PltSheetRun run = plt_OpenDocumentSheet(PLT_HOST_APPLICATION, TheOwner(), PrinterOf(model), u"Report - Writer",
                                            nullptr);
    benchmark::DoNotOptimize(run.devmode.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arg: model index.
void BM_BasicTabOpen(benchmark::State &state)
{
    const char *model = kModels[state.range(0)];
    TheOwner();
    for (auto _ : state)
        RunSheet(model, "");
    state.SetLabel(model);
}
BENCHMARK(BM_BasicTabOpen)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Arg: model index. The time of one change: a sheet with twenty changes less
// one without, over twenty.
void BM_BasicTabPaperChange(benchmark::State &state)
{
    const char *model = kModels[state.range(0)];
    std::string changes;
    for (int i = 0; i < kChanges; ++i)
        changes += std::string("select 1006 ") + kPapers[i % 2] + "\n";
    TheOwner();
    for (auto _ : state) {
        double with = RunSheet(model, changes);
        double without = RunSheet(model, "");
        state.SetIterationTime(with > without ? (with - without) / kChanges : 0.0);
    }
    state.SetLabel(model);
}
BENCHMARK(BM_BasicTabPaperChange)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
