// The colour census over the rows of an A4 page at 600 dpi (4961 x 7016
// pixels) of 1-, 8- and 24-bit pixels, reported as rows per second. The page
// holds a few grey levels, so the census runs to its end.
#include "job/job.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const INT kWidth = 4961;
const INT kHeight = 7016;

void CountRows(benchmark::State &state)
{
    const INT bits = static_cast<INT>(state.range(0));
    const size_t rowBytes = bits == 1 ? (kWidth + 7) / 8 : bits == 8 ? kWidth : static_cast<size_t>(kWidth) * 3;
    std::vector<BYTE> page(rowBytes * kHeight);
    for (size_t i = 0; i < page.size(); i++)
        page[i] = bits == 8    ? static_cast<BYTE>(i % 4)
                  : bits == 24 ? static_cast<BYTE>((i / 3 / 97) % 4 * 0x40)
                               : static_cast<BYTE>((i / 97) % 2 ? 0xA5 : 0x00);
    // Grey entries 0, 0x40, 0x80 and 0xC0 with the colour flag: four colours of the fifteen.
    std::vector<BYTE> palette;
    for (BYTE g : {0x00, 0x40, 0x80, 0xC0})
        palette.insert(palette.end(), {g, g, g});
    bool counted = true;
    for (auto _ : state) {
        ColourCensus census;
        job_InitCensus(&census, 1, JOB_CENSUS_MAX, 1);
        job_CountRowColours(&census, page.data(), kWidth, kHeight, bits, 1, palette.data(), 4);
        benchmark::DoNotOptimize(census);
        counted = counted && census.enabled;
    }
    if (!counted)
        state.SkipWithError("the census gave up before the end of the page");
    state.SetItemsProcessed(state.iterations() * kHeight);
    state.SetLabel("items are rows");
}

BENCHMARK(CountRows)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
