// The raster line encoder on whole 600-dpi A4 pages (4992 x 7040 dots) of four
// kinds, beside memcpy of the same page and zlib at level 1. Counters: bytes
// per second of page, encoded size and its ratio to the page.
#include "rst.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

const DWORD kWidth = 4992;
const DWORD kHeight = 7040;
const DWORD kLineBytes = kWidth / 8;

enum PageKind { kText, kHalftone, kBlank, kRandom };
const char *const kKindNames[] = {"text", "halftone", "blank", "random"};

// A page of the kind, kLineBytes x kHeight bytes.
std::vector<BYTE> MakePage(int kind)
{
    std::vector<BYTE> page((size_t)kLineBytes * kHeight, 0);
    std::mt19937 rng(7);
    if (kind == kRandom) {
        for (BYTE &b : page) {
            b = (BYTE)rng();
        }
    } else if (kind == kHalftone) {
        // An 8 x 8 ordered dither of a smooth grey field.
        static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
        for (DWORD y = 0; y < kHeight; y++) {
            for (DWORD x = 0; x < kWidth; x++) {
                int grey = (int)((x * 64 / kWidth + y * 64 / kHeight) / 2);
                if (bayer[y & 7][x & 7] < grey) {
                    page[(size_t)y * kLineBytes + x / 8] |= (BYTE)(0x80 >> (x & 7));
                }
            }
        }
    } else if (kind == kText) {
        // Lines of 10-point text: 70 rows of glyphs, 30 rows of leading, one-inch
        // margins; glyphs are 40-dot cells with strokes and gaps between words.
        for (DWORD y = 600; y + 100 < kHeight - 600; y += 100) {
            DWORD x = 600;
            while (x + 40 < kWidth - 600) {
                if (rng() % 6 == 0) {
                    x += 40; // a word gap
                    continue;
                }
                unsigned shape = rng();
                for (DWORD r = 0; r < 70; r++) {
                    for (DWORD c = 0; c < 32; c++) {
                        bool stroke = ((shape >> ((r / 10 + c / 8) % 16)) & 1) && (c % 8 < 4 || r % 10 < 3);
                        if (stroke) {
                            DWORD px = x + c;
                            page[(size_t)(y + r) * kLineBytes + px / 8] |= (BYTE)(0x80 >> (px & 7));
                        }
                    }
                }
                x += 40;
            }
        }
    }
    return page;
}

const std::vector<BYTE> &Page(int kind)
{
    static std::vector<BYTE> pages[4];
    if (pages[kind].empty()) {
        pages[kind] = MakePage(kind);
    }
    return pages[kind];
}

void SetCounters(benchmark::State &state, size_t out)
{
    const size_t in = (size_t)kLineBytes * kHeight;
    state.SetBytesProcessed((int64_t)(state.iterations() * in));
    state.counters["out_bytes"] = (double)out;
    state.counters["ratio"] = (double)out / (double)in;
    state.SetLabel(kKindNames[state.range(0)]);
}

void BM_Encoder(benchmark::State &state)
{
    const std::vector<BYTE> &page = Page((int)state.range(0));
    std::vector<BYTE> out((size_t)(kLineBytes + 1) * kHeight);
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (DWORD y = 0; y < kHeight; y++) {
            total += rst_EncodeLine(page.data() + (size_t)y * kLineBytes, out.data() + total, kLineBytes);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, total);
}

void BM_Memcpy(benchmark::State &state)
{
    const std::vector<BYTE> &page = Page((int)state.range(0));
    std::vector<BYTE> out(page.size());
    for (auto _ : state) {
        memcpy(out.data(), page.data(), page.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, page.size());
}

void BM_Zlib1(benchmark::State &state)
{
    const std::vector<BYTE> &page = Page((int)state.range(0));
    std::vector<BYTE> out(compressBound((uLong)page.size()));
    uLongf size = 0;
    for (auto _ : state) {
        size = (uLongf)out.size();
        if (compress2(out.data(), &size, page.data(), (uLong)page.size(), 1) != Z_OK) {
            state.SkipWithError("compress2 failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, size);
}

} // namespace

BENCHMARK(BM_Encoder)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib1)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
