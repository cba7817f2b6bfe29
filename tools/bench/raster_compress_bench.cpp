// The raster line encoder on whole 600-dpi A4 pages (4992 x 7040 dots) of four
// kinds, on its wide and its portable path, beside memcpy of the same page,
// zlib at level 1 and a plain delta-row coder (each line against the one
// before, as PCL's mode 3 codes it). Counters: bytes per second of page,
// encoded size and its ratio to the page. At the end a table gives, per kind
// of page, the encoder's CPU time as a multiple of memcpy's and how many times
// faster it is than zlib and the delta-row coder, each beside its target.
#include "pls_compress.h"
#include "rst.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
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

// The encoder held to its portable path (no wide instructions).
void BM_EncoderPortable(benchmark::State &state)
{
    pls_UseWideInstructions(FALSE);
    BM_Encoder(state);
    pls_UseWideInstructions(TRUE);
}

// Delta-row coding of line against prev (both n bytes): each stretch of up to
// eight changed bytes is a command byte (count - 1 in the top three bits, the
// offset from the end of the last stretch in the low five, 31 meaning offset
// bytes follow, 255 while more follow), then the new bytes.
size_t DeltaRowLine(const BYTE *line, const BYTE *prev, DWORD n, BYTE *out)
{
    size_t o = 0;
    for (DWORD i = 0, last = 0; i < n;) {
        if (line[i] == prev[i]) {
            i++;
            continue;
        }
        DWORD start = i;
        while (i < n && i - start < 8 && line[i] != prev[i]) {
            i++;
        }
        DWORD offset = start - last;
        out[o++] = (BYTE)((i - start - 1) << 5 | (offset < 31 ? offset : 31));
        for (offset = offset < 31 ? 0 : offset - 31 + 1; offset > 0; offset -= offset > 255 ? 255 : offset) {
            out[o++] = (BYTE)(offset > 255 ? 255 : offset - 1);
        }
        memcpy(out + o, line + start, i - start);
        o += i - start;
        last = i;
    }
    return o;
}

void BM_DeltaRow(benchmark::State &state)
{
    const std::vector<BYTE> &page = Page((int)state.range(0));
    // Worst case of a line: every byte changed, a command per eight bytes.
    std::vector<BYTE> out((size_t)(kLineBytes + kLineBytes / 8 + 8) * kHeight);
    const std::vector<BYTE> seed(kLineBytes, 0);
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        const BYTE *prev = seed.data();
        for (DWORD y = 0; y < kHeight; y++) {
            const BYTE *line = page.data() + (size_t)y * kLineBytes;
            total += DeltaRowLine(line, prev, kLineBytes, out.data() + total);
            prev = line;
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
BENCHMARK(BM_EncoderPortable)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib1)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeltaRow)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

namespace {

// The console report, keeping the CPU seconds per iteration of every run by
// benchmark and kind of page.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median of each benchmark is kept (the machine
        // may be shared), else its one run.
        for (const Run &run : runs) {
            if (run.error_occurred || run.iterations <= 0) {
                continue;
            }
            const double seconds = run.cpu_accumulated_time / (double)run.iterations;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[run.run_name.function_name][run.report_label] = seconds;
            } else if (run.run_type == Run::RT_Iteration) {
                seconds_[run.run_name.function_name][run.report_label] = seconds;
            }
        }
    }

    // The ratios per kind of page beside their targets; answers the number of
    // ratios outside their targets (0 when a benchmark was filtered out).
    int PrintRatios()
    {
        static const double kMostTimesMemcpy[] = {10.0, 4.0, 2.5, 10.0};
        const double kTimesFasterThanZlib = 5.0;
        int missed = 0;
        std::printf("\n%-9s %-9s %14s %14s %16s %14s\n", "page", "path", "x memcpy", "zlib-1 / enc",
                    "delta-row / enc", "enc ms");
        for (const char *path : {"BM_Encoder", "BM_EncoderPortable"}) {
            for (int kind = 0; kind < 4; kind++) {
                const char *name = kKindNames[kind];
                double enc = Seconds(path, name), copy = Seconds("BM_Memcpy", name);
                double zlib = Seconds("BM_Zlib1", name), delta = Seconds("BM_DeltaRow", name);
                if (enc <= 0 || copy <= 0 || zlib <= 0 || delta <= 0) {
                    continue;
                }
                // Targets are set for the path the processor takes.
                bool judged = std::string(path) == "BM_Encoder";
                bool ok = enc / copy <= kMostTimesMemcpy[kind] && zlib / enc >= kTimesFasterThanZlib && delta / enc > 1.0;
                missed += judged && !ok;
                std::printf("%-9s %-9s %6.2f (<=%4.1f) %7.1f (>=%.0f) %9.2f (>1) %11.3f %s\n", name,
                            judged ? "wide" : "portable", enc / copy, kMostTimesMemcpy[kind], zlib / enc,
                            kTimesFasterThanZlib, delta / enc, enc * 1000.0, judged ? (ok ? "ok" : "MISSED") : "");
            }
        }
        return missed;
    }

private:
    typedef std::map<std::string, std::map<std::string, double>> Table;

    double Seconds(const std::string &function, const std::string &label)
    {
        for (const Table *table : {&medians_, &seconds_}) {
            auto f = table->find(function);
            if (f != table->end()) {
                auto l = f->second.find(label);
                if (l != f->second.end()) {
                    return l->second;
                }
            }
        }
        return 0;
    }

    Table medians_;
    Table seconds_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
