// The colour census over the rows of an A4 page at 600 dpi (4961 x 7016
// pixels) of 1-, 8- and 24-bit pixels, reported as rows per second. The page
// holds a few grey levels, so the census runs to its end.
#include "job/job.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const INT kWidth = 4961;
const INT kHeight = 7016;

void CountRows(benchmark::State &state)
{
    const INT bits = static_cast<INT>(state.range(0));
    const size_t rowBytes = bits == 1 ? (kWidth + 7) / 8 : bits == 8 ? kWidth : static_cast<size_t>(kWidth) * 3;
    const size_t pageBytes = rowBytes * kHeight;
    // The page repeats a short run of bytes: four grey levels of 8 bits, four
    // of 24 bits in bands of 97 pixels, or bands of 97 bytes of 1-bit pixels.
    const size_t run = bits == 8 ? 4 : bits == 24 ? 3 * 97 * 4 : 97 * 2;
    std::vector<BYTE> pattern;
    for (size_t at = 0; at < run; at++)
        pattern.push_back(bits == 8    ? static_cast<BYTE>(at % 4)
                          : bits == 24 ? static_cast<BYTE>((at / 3 / 97) % 4 * 0x40)
                                       : static_cast<BYTE>((at / 97) % 2 ? 0xA5 : 0x00));
    std::vector<BYTE> page(pageBytes);
    for (size_t at = 0; at < pageBytes; at += run)
        std::memcpy(page.data() + at, pattern.data(), std::min(run, pageBytes - at));
    // Grey entries 0, 0x40, 0x80 and 0xC0 with the colour flag: four colours of the fifteen.
    const BYTE palette[] = {0x00, 0x00, 0x00, 0x40, 0x40, 0x40, 0x80, 0x80, 0x80, 0xC0, 0xC0, 0xC0};
    bool counted = true;
    for (auto _ : state) {
        ColourCensus census;
        job_InitCensus(&census, 1, JOB_CENSUS_MAX, 1);
        job_CountRowColours(&census, page.data(), kWidth, kHeight, bits, 1, palette, 4);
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
