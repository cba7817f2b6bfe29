// Held pages against pages sent directly, with the library's rendering off:
// a 20-page document in 10 collated copies (captured once, replayed ten
// times) beside the same 200 pages sent one by one, and a 20-page booklet.
// Each page draws a few lines through the command layer. Reported as pages
// per second (pages printed, copies included), with the ratio of the held
// copies' rate to the direct rate printed after the table.
#include "draw/gst.h"
#include "fuzz_printer_testing.h"
#include "gdv.h"
#include "itm.h"
#include "job/job.h"
#include "plt/root.h"

#include <benchmark/benchmark.h>
#include <winddi.h>
#include <winspool.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern "C" {
BOOL APIENTRY DrvSendPage(SURFOBJ *);
BOOL APIENTRY DrvStartPage(SURFOBJ *);
BOOL APIENTRY DrvStartDoc(SURFOBJ *, LPWSTR, DWORD);
BOOL APIENTRY DrvEndDoc(SURFOBJ *, FLONG);
HSURF APIENTRY DrvEnableSurface(DHPDEV);
VOID APIENTRY DrvDisableSurface(DHPDEV);
}

namespace {

bool SetItem(Pdev *pdev, WORD item, ULONGLONG value)
{
    const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
    ValueSlot slot{};
    slot.raw = value;
    return entry && itm_SetItemValue(item, &pdev->settings, pdev->deviceSettings, -1, entry->type, &slot);
}

// One document of pages pages; copies > 1 holds the pages and replays them collated.
bool PrintDocument(int pages, int copies, const std::vector<std::pair<WORD, ULONGLONG>> &settings)
{
    HANDLE printer = brtest::FuzzPrinter();
    GDIINFO gdi{};
    DEVINFO dev{};
    std::u16string name = brtest::kFuzzPrinter, doc = u"bench", raw = u"RAW";
    DHPDEV dh = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG *>(&gdi), sizeof dev,
                              &dev, reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x5e0000)), name.data(), printer);
    if (!dh || !DrvEnableSurface(dh))
        return false;
    Pdev *pdev = reinterpret_cast<Pdev *>(dh);
    bool ok = true;
    for (const auto &s : settings)
        ok = ok && SetItem(pdev, s.first, s.second);
    if (copies > 1)
        ok = ok && SetItem(pdev, 1312, 1);  // held, so that the copies can be collated
    SURFOBJ so{};
    so.dhpdev = dh;
    so.dhsurf = reinterpret_cast<DHSURF>(dh);
    so.iType = STYPE_DEVICE;
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    ok = ok && job != 0 && DrvStartDoc(&so, doc.data(), job);
    for (int i = 0; ok && i < pages; i++) {
        ok = DrvStartPage(&so) && job_EnsurePageOpen(pdev) == 0;
        CommandLayer *layer = pdev->commandLayer;
        for (int l = 0; ok && l < 20; l++) {
            const INT to[2] = {(100 + 10 * l) * 16, (4000 - 10 * i) * 16};
            ok = gst_SetLineWidth(layer, static_cast<FLOAT>(1 + l % 3)) == 0 && gst_InitPath(layer) == 0 &&
                 gst_MovePoint(layer, 100 * 16, (100 + 20 * l) * 16) == 0 && gst_AddLinePath(layer, 1, to) == 0 &&
                 gst_DrawPath(layer) == 0;
        }
        ok = ok && DrvSendPage(&so);
    }
    if (ok && copies > 1) {
        pdev->jobOptions.reverseOrder = 0;
        pdev->jobOptions.driverCollate = 1;
        pdev->jobOptions.copies = static_cast<SHORT>(copies);
    }
    ok = DrvEndDoc(&so, 0) && ok;
    DrvDisableSurface(dh);
    EndDocPrinter(printer);
    DrvDisablePDEV(dh);
    return ok;
}

bool Ready()
{
    static bool ready = [] {
        return brtest::FuzzPrinter() && brtest::InstallDriverFile("pdl/krpdl.dll", "krpdl.dll") &&
               plt_SetSetting("krpdl_render", "off") && plt_SetSetting("krpdl_log", "");
    }();
    return ready;
}

void Measure(benchmark::State &state, int pages, int copies, std::vector<std::pair<WORD, ULONGLONG>> settings)
{
    if (!Ready()) {
        state.SkipWithError("no sample printer");
        return;
    }
    for (auto _ : state) {
        if (!PrintDocument(pages, copies, settings)) {
            state.SkipWithError("the document did not print");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * pages * copies);
    state.SetLabel("items are pages printed");
}

void CollatedCopies(benchmark::State &state)
{
    Measure(state, 20, 10, {});
}
BENCHMARK(CollatedCopies)->Unit(benchmark::kMillisecond);

void SentDirectly(benchmark::State &state)
{
    Measure(state, 200, 1, {});
}
BENCHMARK(SentDirectly)->Unit(benchmark::kMillisecond);

void Booklet(benchmark::State &state)
{
    Measure(state, 20, 1, {{321, 2}});
}
BENCHMARK(Booklet)->Unit(benchmark::kMillisecond);

// The console table as usual, keeping the pages per second of each run.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            auto found = run.counters.find("items_per_second");
            if (found != run.counters.end())
                rates[run.benchmark_name()] = found->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto held = reporter.rates.find("CollatedCopies"), direct = reporter.rates.find("SentDirectly");
    if (held != reporter.rates.end() && direct != reporter.rates.end() && direct->second > 0)
        std::printf("collated copies held once / pages sent directly: %.2f\n", held->second / direct->second);
    benchmark::Shutdown();
    return 0;
}
