// Pages per second of the page-description library stand-in on 600-dpi KRDL
// pages: a blank A4 page as the driver sends it, the calls the driver made for
// the LibreOffice letter (bench/letter.calls, a US Letter page), a page of
// 2,000 glyph outlines, a page of vector drawing and a page-size 24-bit photo.
// The time of a page is split into making the sheet (KR_StartPage), drawing
// (the drawing calls), halftoning (KR_ShowPage) and writing the page stream
// (KR_EndPage), reported as counters in milliseconds a page. Beside them, a
// memcpy of the page's 8-bit sheet timed in the same run (the median of
// five), and making, halftoning and writing together as multiples of it
// (sheet_x; a blank page's target is at most 5).
#include "plt/root.h"
#include "plt/spooler.h"

#include <windows.h>
#include <winspool.h>

#include "krl_calls.h"
#include "utf16.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#define KRL_DECLARE_EXPORT(result, name, params) extern "C" result WINAPI KR_##name params;
PDL_ENTRY_POINTS(KRL_DECLARE_EXPORT)
#undef KRL_DECLARE_EXPORT

namespace {

using Clock = std::chrono::steady_clock;

struct Bench {
    std::string root;
    HANDLE printer = nullptr;
    PdlDeviceBlock device{};
    PdlSpoolBlock spool{};
    PdlRenderBlock render{};
    PdlColourBlock colour{};
    PdlDebugBlock debug{};
    PdlNameBlock name{};
    PdlPageMode mode{};
    PdlPageSetup setup{};

    Bench()
    {
        root = std::string(BRENNA_TEST_TMP) + "/krpdl-bench-" + std::to_string(getpid());
        if (!plt_InitRoot(root) || !plt_InitSpooler() ||
            !plt_AddTestPrinter(brtest::W("Bench"), brtest::W("brenna test"), brtest::W("test.ddd")))
            std::abort();
        std::u16string n = brtest::W("Bench"), doc = brtest::W("bench"), raw = TEXT("RAW");
        OpenPrinterW(n.data(), &printer, nullptr);
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
        device.size = PDL_DEVICE_BLOCK_SIZE;
        device.dotsX = device.dotsY = device.resolutionX = device.resolutionY = 600;
        spool.size = PDL_SPOOL_BLOCK_SIZE;
        spool.printer = printer;
        render.size = PDL_RENDER_BLOCK_SIZE;
        debug.size = PDL_DEBUG_BLOCK_SIZE;
        name.size = PDL_NAME_BLOCK_SIZE;
        std::strcpy(name.name, "KRDL");
        mode = {PDL_PAGE_MODE_SIZE, 1, 4961, 7016, 1, 4960.63f, 7015.75f};
        setup.size = PDL_PAGE_SETUP_SIZE;
        setup.paperCode = 2;
        setup.trayCode = 1;
    }
    ~Bench()
    {
        EndDocPrinter(printer);
        ClosePrinter(printer);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Bench &TheBench()
{
    static Bench b;
    return b;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The median of five memcpy runs of a page's 8-bit sheet, in milliseconds,
// both buffers touched first.
double MemcpyMs(size_t bytes)
{
    std::vector<BYTE> from(bytes, 255), to(bytes, 0);
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        from[static_cast<size_t>(i)] = static_cast<BYTE>(i);
        Clock::time_point t0 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        runs.push_back(Ms(Clock::now() - t0));
    }
    std::sort(runs.begin(), runs.end());
    return runs[2];
}

// The time of each part of the pages run, in milliseconds.
struct Split {
    double making = 0, drawing = 0, halftoning = 0, writing = 0;
};

// Reports the split a page, and the memcpy of a sheet of width x height dots beside it.
void Report(benchmark::State &state, const Split &t, size_t width, size_t height)
{
    double pages = static_cast<double>(state.iterations());
    double copy = MemcpyMs(width * height);
    state.SetItemsProcessed(state.iterations());
    state.counters["make_ms"] = t.making / pages;
    state.counters["draw_ms"] = t.drawing / pages;
    state.counters["halftone_ms"] = t.halftoning / pages;
    state.counters["write_ms"] = t.writing / pages;
    state.counters["memcpy_ms"] = copy;
    state.counters["sheet_x"] = copy > 0 ? (t.making + t.halftoning + t.writing) / pages / copy : 0;
}

// Runs A4 pages of a drawing and reports the split.
template <typename Draw> void RunPages(benchmark::State &state, Draw draw)
{
    Bench &b = TheBench();
    PDLHANDLE h = KR_Initialize(&b.device, &b.spool, &b.render, &b.colour, &b.debug, &b.name);
    KR_StartJob(h, 2);
    std::string header = "\x1b%-12345X@PJL JOB MODE=PRINTER\r\n@PJL ENTER LANGUAGE=KRDL\r\n";
    std::vector<BYTE> block(sizeof(JobBlockHead) + header.size());
    JobBlockHead head{static_cast<INT>(block.size()), static_cast<INT>(header.size())};
    std::memcpy(block.data(), &head, sizeof(head));
    std::memcpy(block.data() + sizeof(head), header.data(), header.size());
    KR_SendJobHeader(h, reinterpret_cast<JobBlockHead *>(block.data()));
    Split t;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        KR_StartPage(h, &b.mode, &b.spool, &b.setup);
        Clock::time_point t1 = Clock::now();
        KR_SetAxis(h, 1, 0, 0, 1, 0, 0);
        draw(h);
        Clock::time_point t2 = Clock::now();
        KR_ShowPage(h);
        Clock::time_point t3 = Clock::now();
        KR_EndPage(h, nullptr);
        Clock::time_point t4 = Clock::now();
        t.making += Ms(t1 - t0);
        t.drawing += Ms(t2 - t1);
        t.halftoning += Ms(t3 - t2);
        t.writing += Ms(t4 - t3);
    }
    KR_EndJob(h);
    KR_Finalize(h);
    Report(state, t, static_cast<size_t>(b.mode.widthDots), static_cast<size_t>(b.mode.heightDots));
}

// A page with nothing drawn, shown and ended as the driver ends every page.
void BlankPage(benchmark::State &state)
{
    RunPages(state, [](PDLHANDLE) {});
}
BENCHMARK(BlankPage)->Unit(benchmark::kMillisecond);

// The driver's calls for the letter: those before its page once, its page
// (KR_StartPage to KR_EndPage) over and over, the rest once at the end.
void LetterPage(benchmark::State &state)
{
    Bench &b = TheBench();
    std::vector<KrlCall> calls;
    std::ifstream in(KRPDL_BENCH_LETTER_CALLS);
    for (std::string line; std::getline(in, line);) {
        KrlCall call;
        std::string error;
        if (krl_ParseLine(line, call, error))
            calls.push_back(call);
    }
    size_t start = 0, end = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].entry == PDL_INDEX_StartPage && !start)
            start = i;
        if (calls[i].entry == PDL_INDEX_EndPage && !end)
            end = i;
    }
    if (!start || end <= start) {
        state.SkipWithError("the letter's calls hold no page");
        return;
    }
    PdlFunctionTable table{};
    DWORD n = 0;
#define KRL_TABLE_ENTRY(result, name, params)                                                                          \
    table.entries[n++] = reinterpret_cast<FARPROC>(reinterpret_cast<void *>(&KR_##name));
    PDL_ENTRY_POINTS(KRL_TABLE_ENTRY)
#undef KRL_TABLE_ENTRY
    PDLHANDLE h = nullptr;
    for (size_t i = 0; i < start; ++i)
        krl_PlayCall(table, &h, b.printer, calls[i]);
    PdlPageMode mode{};
    std::memcpy(&mode, calls[start].args[0].bytes.data(), sizeof(mode));
    Split t;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        krl_PlayCall(table, &h, b.printer, calls[start]);
        Clock::time_point t1 = Clock::now();
        // The calls after KR_ShowPage (if any) count as drawing.
        Clock::time_point t2 = t1, t3 = t1;
        for (size_t i = start + 1; i < end; ++i) {
            bool show = calls[i].entry == PDL_INDEX_ShowPage;
            if (show)
                t2 = Clock::now();
            krl_PlayCall(table, &h, b.printer, calls[i]);
            if (show)
                t3 = Clock::now();
        }
        Clock::time_point t4 = Clock::now();
        krl_PlayCall(table, &h, b.printer, calls[end]);
        Clock::time_point t5 = Clock::now();
        t.making += Ms(t1 - t0);
        t.drawing += Ms(t2 - t1) + Ms(t4 - t3);
        t.halftoning += Ms(t3 - t2);
        t.writing += Ms(t5 - t4);
    }
    for (size_t i = end + 1; i < calls.size(); ++i)
        krl_PlayCall(table, &h, b.printer, calls[i]);
    Report(state, t, static_cast<size_t>(mode.widthDots), static_cast<size_t>(mode.heightDots));
}
BENCHMARK(LetterPage)->Unit(benchmark::kMillisecond);

// An outline glyph: a square with a bezier notch, 8 points and 8 codes.
std::vector<BYTE> GlyphOutline()
{
    const float pts[8][2] = {{0, 0}, {40, 0}, {40, -20}, {30, -30}, {20, -40}, {40, -50}, {0, -50}, {0, 0}};
    const BYTE codes[] = {0x12, 0x24, 0x22, 0x56};  // move, line, line, bezier, line, line, close, end
    size_t length = (16 + sizeof(pts) + sizeof(codes) + 3) & ~static_cast<size_t>(3);
    std::vector<BYTE> g(length, 0);
    GlyphRecordHead head{GLYPH_KIND_OUTLINE, 0, 0, 0, static_cast<DWORD>(length)};
    GlyphOutlineBody body{12.0f, 8, 8};
    std::memcpy(g.data(), &head, 8);
    std::memcpy(g.data() + 8, &body, 8);
    std::memcpy(g.data() + 16, pts, sizeof(pts));
    std::memcpy(g.data() + 16 + sizeof(pts), codes, sizeof(codes));
    return g;
}

void Glyphs2000(benchmark::State &state)
{
    static const std::vector<BYTE> glyph = GlyphOutline();
    BYTE black = 255;
    RunPages(state, [&](PDLHANDLE h) {
        KR_SetSolidColor(h, 3, 3, &black);
        for (int i = 0; i < 2000; ++i)
            KR_DrawDataFont(h, static_cast<FLOAT>(300 + (i % 80) * 55), static_cast<FLOAT>(400 + (i / 80) * 110),
                            static_cast<DWORD>(i), glyph.data());
    });
}
BENCHMARK(Glyphs2000)->Unit(benchmark::kMillisecond);

void VectorDrawing(benchmark::State &state)
{
    RunPages(state, [](PDLHANDLE h) {
        BYTE ink[] = {255, 128, 64};
        KR_SetLineWidth(h, 4);
        for (int i = 0; i < 200; ++i) {
            KR_SetSolidColor(h, 3, 3, &ink[i % 3]);
            KR_SetDrawMode(h, static_cast<WORD>(1 + i % 3));
            FLOAT x = static_cast<FLOAT>(300 + (i % 20) * 210), y = static_cast<FLOAT>(300 + (i / 20) * 600);
            KR_DrawRectangle(h, x, y, x + 180, y + 300, 1);
            KR_DrawCircleArc(h, x + 90, y + 450, 80, 0, 360);
            FLOAT line[] = {x, y, x + 180, y + 560};
            KR_DrawLine(h, 2, line);
        }
    });
}
BENCHMARK(VectorDrawing)->Unit(benchmark::kMillisecond);

// A photo over the page: 24-bit RGB at one pixel a dot.
void Photo24(benchmark::State &state)
{
    const WORD w = 4800, hgt = 6800;
    static std::vector<BYTE> pixels;
    if (pixels.empty()) {
        pixels.resize(static_cast<size_t>(w) * 3 * hgt);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<BYTE>(i * 7 / 3);
    }
    RunPages(state, [&](PDLHANDLE h) {
        KR_DrawImage(h, 80, 100, 1, 0, 0, 1, 0, 0, w, hgt, 0, 0, 0, 1, IMAGE_COLOUR_RGB, 0, 0, 0, 0, nullptr,
                     IMAGE_COMPRESSION_NONE, 8, 1, static_cast<DWORD>(pixels.size()), nullptr, pixels.data(), 0);
    });
}
BENCHMARK(Photo24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
