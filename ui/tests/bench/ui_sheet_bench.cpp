// Speed of a printing-preferences sheet as a user meets it: the document
// sheet of each sample model opened by each host to its first page, then
// closed with OK, which stores the settings where that host asks.
#include "sto.h"

#include "driver_install.h"
#include "pge_testing.h"
#include "plt/desktop.h"
#include "plt/shell.h"
#include "plt/window.h"

#include <windows.h>
#include <winspool.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char *const kModels[] = {"brc5150", "brk2040", "brf300"};
const PltSheetHost kHosts[] = {PLT_HOST_SHELL, PLT_HOST_APPLICATION, PLT_HOST_UNTITLED};
const char *const kHostNames[] = {"shell", "app", "none"};

// A root of its own with a printer of each sample model, each with its
// identity as adding a printer makes it, and an owner window; made once.
HWND TheOwner()
{
    static HWND owner = [] {
        if (!pgetest::MakeBenchRoot("ui_sheet_bench")) {
            std::fprintf(stderr, "ui_sheet_bench: no system root\n");
            std::abort();
        }
        for (const char *model : kModels) {
            std::u16string name = u"bench " + std::u16string(model, model + std::char_traits<char>::length(model));
            HANDLE admin = nullptr;
            PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
            BYTE id[STO_PRNID_BYTES] = {};
            if (!brtest::AddSamplePrinter(name, model) || !OpenPrinterW(name.data(), &admin, &all) ||
                !sto_GetPrnIdForWrite(admin, id)) {
                std::fprintf(stderr, "ui_sheet_bench: the printer of %s cannot be added\n", model);
                std::abort();
            }
            ClosePrinter(admin);
        }
        return plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    }();
    return owner;
}

// Args: model index, host index.
void BM_DocumentSheetOpenToOk(benchmark::State &state)
{
    const char *model = kModels[state.range(0)];
    PltSheetHost host = kHosts[state.range(1)];
    std::u16string printer = u"bench " + std::u16string(model, model + std::char_traits<char>::length(model));
    HWND owner = TheOwner();
    for (auto _ : state) {
        std::string why;
        plt_SetDesktopScript("dialog 520\nok\n", &why);
        PltSheetRun run = plt_OpenDocumentSheet(host, owner, printer, u"Report - Writer", nullptr);
        if (run.result != CPSUI_OK) {
            state.SkipWithError("the sheet did not close with OK");
            break;
        }
        benchmark::DoNotOptimize(run.devmode.data());
    }
    state.SetLabel(std::string(model) + " " + kHostNames[state.range(1)]);
}
BENCHMARK(BM_DocumentSheetOpenToOk)->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
