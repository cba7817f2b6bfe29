// Speed of two exports the spooler calls without a sheet: the paper list an
// application asks for (DC_PAPERS, the count and then the list, through
// DrvDeviceCapabilities) and one printer's settings migration through
// DrvUpgradePrinter, on the colour sample printer.
#include "itm_caps.h"
#include "pge_testing.h"
#include "ui_exports.h"

#include <windows.h>
#include <winspool.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pgetest::PageWorld;

// A root of its own with the colour sample printer, made once.
PageWorld &TheWorld()
{
    return pgetest::BenchWorld("ui_exports_bench");
}

// The paper count and the paper list, as an application asks for them.
void BM_DeviceCapabilitiesPapers(benchmark::State &state)
{
    HANDLE printer = TheWorld().Printer();
    std::u16string name = pgetest::kPrinter;
    std::vector<WORD> papers(256);
    for (auto _ : state) {
        DWORD count = DrvDeviceCapabilities(printer, name.data(), DC_PAPERS, nullptr, nullptr);
        DWORD listed = DrvDeviceCapabilities(printer, name.data(), DC_PAPERS, papers.data(), nullptr);
        benchmark::DoNotOptimize(count + listed);
    }
}
BENCHMARK(BM_DeviceCapabilitiesPapers);

// One printer's migration: its device settings, default document settings and
// font table read and written back.
void BM_MigratePrinter(benchmark::State &state)
{
    TheWorld();
    std::u16string name = pgetest::kPrinter;
    DRIVER_UPGRADE_INFO_1 info = {name.data(), nullptr};
    for (auto _ : state) {
        BOOL done = DrvUpgradePrinter(1, reinterpret_cast<LPBYTE>(&info));
        if (!done)
            state.SkipWithError("the migration failed");
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_MigratePrinter);

} // namespace

BENCHMARK_MAIN();
