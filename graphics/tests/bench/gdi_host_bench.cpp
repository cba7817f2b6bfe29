// A printer device context from CreateDCW to DeleteDC through the GDI host on
// the sample printer, and DrvEnablePDEV with DrvDisablePDEV alone, per call.
#include "driver_install.h"
#include "gdv.h"
#include "itm.h"
#include "plt/gdihost.h"
#include "plt/root.h"
#include "trc.h"

#include <benchmark/benchmark.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" {
BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG cj, DRVENABLEDATA *data);
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *devmode, LPWSTR logAddress, ULONG patternCount, HSURF *patterns,
                              ULONG capsBytes, ULONG *caps, ULONG devInfoBytes, DEVINFO *devInfo, HDEV hdev,
                              LPWSTR deviceName, HANDLE printer);
VOID APIENTRY DrvDisablePDEV(DHPDEV pdev);
}

namespace {

const char16_t kPrinter[] = u"brenna Bench";

// A root of its own with the sample printer, made once.
bool Setup()
{
    // The static runs the lambda once and keeps its answer, so both benchmarks share one root and
    // a failed setup is not tried again. The old directory goes first, so nothing from an earlier
    // run is reused.
    static bool ready = [] {
        std::string dir = std::string(BRENNA_TEST_TMP) + "/gdi_host_bench";
        std::filesystem::remove_all(dir);
        return plt_InitRoot(dir) && brtest::AddSamplePrinter(kPrinter, "brk2040");
    }();
    return ready;
}

void CreateToDelete(benchmark::State &state)
{
    if (!Setup()) {
        state.SkipWithError("no sample printer");
        return;
    }
    HDC keep = CreateDCW(nullptr, kPrinter, nullptr, nullptr);  // the driver stays loaded, as in an application
    for (auto _ : state) {
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
        if (!dc) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("CreateDCW failed");
            break;
        }
        DeleteDC(dc);
        // Done in each round so that the host's log does not carry over from one device context to
        // the next. Its cost is part of the measured time.
        plt_GdiHostClearLog();
    }
    if (keep)
        DeleteDC(keep);
}
BENCHMARK(CreateToDelete)->Unit(benchmark::kMicrosecond);

// Calls the driver's entry points directly, without the host. The module paths, the driver and the
// printer are set up before the loop, so only the enable and disable pair is timed.
void EnablePdevAlone(benchmark::State &state)
{
    if (!Setup()) {
        state.SkipWithError("no sample printer");
        return;
    }
    std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennagr.dll", name = kPrinter;
    // The module handle is a fixed number; no library is loaded here.
    itm_InitModulePaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e470000)), module.c_str());
    DRVENABLEDATA data{};
    DrvEnableDriver(0x20000, sizeof data, &data);
    HANDLE printer = nullptr;
    OpenPrinterW(name.data(), &printer, nullptr);
    for (auto _ : state) {
        // Both records are zeroed afresh for each call, inside the timed loop.
        GDIINFO gdi{};
        DEVINFO dev{};
        DHPDEV pdev = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG *>(&gdi), sizeof dev, &dev,
                                    reinterpret_cast<HDEV>(0x5e0000), name.data(), printer);
        if (!pdev) {
            state.SkipWithError("DrvEnablePDEV failed");
            break;
        }
        // Each record is disabled in its own round, so they do not pile up over the iterations.
        DrvDisablePDEV(pdev);
    }
    ClosePrinter(printer);
}
BENCHMARK(EnablePdevAlone)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
