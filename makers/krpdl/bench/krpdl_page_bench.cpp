// Pages per second of the page-description library stand-in on 600-dpi A4
// KRDL pages: a blank page, a page of 2,000 glyph outlines, a page of vector
// drawing and a page-size 24-bit image. The time of a page is split into
// drawing (the drawing calls), halftoning (KR_ShowPage) and writing the page
// stream (KR_EndPage), reported as counters in milliseconds a page.
#include "plt/root.h"
#include "plt/spooler.h"

#include <windows.h>
#include <winspool.h>

#include "krl_calls.h"
#include "utf16.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

// Expands the entry-point list into plain C-linkage declarations, so the pages below call the KR_
// functions directly through the linker.
#define KRL_DECLARE_EXPORT(result, name, params) extern "C" result WINAPI KR_##name params;
PDL_ENTRY_POINTS(KRL_DECLARE_EXPORT)
#undef KRL_DECLARE_EXPORT

namespace {

using Clock = std::chrono::steady_clock;

// The surroundings that the benchmarks share. The blocks are members because KR_Initialize and
// KR_StartPage get their addresses, and the empty braces zero the fields that the constructor
// leaves alone.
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
        // The process id keeps two runs at the same time out of each other's directory.
        root = std::string(BRENNA_TEST_TMP) + "/krpdl-bench-" + std::to_string(getpid());
        // The order matters: the spooler needs the root, and the printer needs the spooler. The
        // first step that fails ends the program.
        if (!plt_InitRoot(root) || !plt_InitSpooler() ||
            !plt_AddTestPrinter(brtest::W("Bench"), brtest::W("brenna test"), brtest::W("test.ddd")))
            std::abort();
        // Named strings, because the print calls take pointers to writable text that must last
        // until they return.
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
        // A4 is 210 by 297 mm, so at 600 dpi 210 / 25.4 * 600 = 4960.63 and 297 / 25.4 * 600 =
        // 7015.75 dots. The whole-dot size rounds these up to 4961 by 7016.
        mode = {PDL_PAGE_MODE_SIZE, 1, 4961, 7016, 1, 4960.63f, 7015.75f};
        setup.size = PDL_PAGE_SETUP_SIZE;
        setup.paperCode = 2;
        setup.trayCode = 1;
    }
    ~Bench()
    {
        // The document ends while its handle is still open. The error code below keeps remove_all
        // from throwing out of a destructor.
        EndDocPrinter(printer);
        ClosePrinter(printer);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Built on the first call and destroyed at exit, so repeated runs of a benchmark function write
// into one open print document.
Bench &TheBench()
{
    static Bench b;
    return b;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Runs pages of a drawing and reports the split.
template <typename Draw> void RunPages(benchmark::State &state, bool show, Draw draw)
{
    Bench &b = TheBench();
    PDLHANDLE h = KR_Initialize(&b.device, &b.spool, &b.render, &b.colour, &b.debug, &b.name);
    KR_StartJob(h, 2);
    std::string header = "\x1b%-12345X@PJL JOB MODE=PRINTER\r\n@PJL ENTER LANGUAGE=KRDL\r\n";
    // The block is a head followed directly by the header text. The head holds the size of the
    // whole block first, then that of the text alone, without a terminating NUL.
    std::vector<BYTE> block(sizeof(JobBlockHead) + header.size());
    JobBlockHead head{static_cast<INT>(block.size()), static_cast<INT>(header.size())};
    std::memcpy(block.data(), &head, sizeof(head));
    std::memcpy(block.data() + sizeof(head), header.data(), header.size());
    KR_SendJobHeader(h, reinterpret_cast<JobBlockHead *>(block.data()));
    double drawing = 0, halftoning = 0, writing = 0;
    for (auto _ : state) {
        // Page start and axis setup come before the first clock reading, so they count in the
        // benchmark's total time but in none of the three counters.
        KR_StartPage(h, &b.mode, &b.spool, &b.setup);
        KR_SetAxis(h, 1, 0, 0, 1, 0, 0);
        Clock::time_point t0 = Clock::now();
        draw(h);
        Clock::time_point t1 = Clock::now();
        if (show)
            KR_ShowPage(h);
        Clock::time_point t2 = Clock::now();
        KR_EndPage(h, nullptr);
        Clock::time_point t3 = Clock::now();
        drawing += Ms(t1 - t0);
        halftoning += Ms(t2 - t1);
        writing += Ms(t3 - t2);
    }
    // Ending the job falls outside the timed loop, as does starting it.
    KR_EndJob(h);
    KR_Finalize(h);
    // One iteration is one page, so items per second are pages per second and the sums divide into
    // averages per page.
    double pages = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["draw_ms"] = drawing / pages;
    state.counters["halftone_ms"] = halftoning / pages;
    state.counters["write_ms"] = writing / pages;
}

// With show false KR_ShowPage is not called, so halftone_ms stays close to zero here.
void BlankPage(benchmark::State &state)
{
    RunPages(state, false, [](PDLHANDLE) {});
}
BENCHMARK(BlankPage)->Unit(benchmark::kMillisecond);

// An outline glyph: a square with a bezier notch, 8 points and 8 codes.
std::vector<BYTE> GlyphOutline()
{
    const float pts[8][2] = {{0, 0}, {40, 0}, {40, -20}, {30, -30}, {20, -40}, {40, -50}, {0, -50}, {0, 0}};
    // Two codes a byte, high half first: 0x12 is move, line and 0x24 is line, bezier. The bezier
    // takes three points and the other five drawing codes one each, which uses up the 8 points;
    // close and end take none.
    const BYTE codes[] = {0x12, 0x24, 0x22, 0x56};  // move, line, line, bezier, line, line, close, end
    // Two 8-byte heads, 64 bytes of points and 4 of codes make 84, already a multiple of 4. The
    // rounding matters once the outline changes.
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
    RunPages(state, true, [&](PDLHANDLE h) {
        KR_SetSolidColor(h, 3, 3, &black);
        // A grid of 80 columns and 25 rows; the last glyph starts at 4645, 3040, still on the
        // page. The same record goes out under a different number each time, 0 to 1999, and the
        // numbers repeat on the next page.
        for (int i = 0; i < 2000; ++i)
            KR_DrawDataFont(h, static_cast<FLOAT>(300 + (i % 80) * 55), static_cast<FLOAT>(400 + (i / 80) * 110),
                            static_cast<DWORD>(i), glyph.data());
    });
}
BENCHMARK(Glyphs2000)->Unit(benchmark::kMillisecond);

void VectorDrawing(benchmark::State &state)
{
    RunPages(state, true, [](PDLHANDLE h) {
        BYTE ink[] = {255, 128, 64};
        KR_SetLineWidth(h, 4);
        // 20 columns by 10 rows. The last cell starts at 4290, 5700 and its line ends at 4470,
        // 6260, inside the page. Ink and draw mode both follow i % 3, so 255 goes with mode 1, 128
        // with 2 and 64 with 3.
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

void Image24(benchmark::State &state)
{
    const WORD w = 4800, hgt = 6800;
    // Kept between calls and filled before RunPages, so making the 4800 * 3 * 6800 = 97,920,000
    // bytes is not timed.
    static std::vector<BYTE> pixels;
    if (pixels.empty()) {
        pixels.resize(static_cast<size_t>(w) * 3 * hgt);
        // The low byte of i * 7 / 3 gives a repeating ramp, 0, 2, 4, 7 and so on, which wraps to 0
        // at i = 110, so the image is not one flat colour.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<BYTE>(i * 7 / 3);
    }
    RunPages(state, true, [&](PDLHANDLE h) {
        KR_DrawImage(h, 80, 100, 1, 0, 0, 1, 0, 0, w, hgt, 0, 0, 0, 1, IMAGE_COLOUR_RGB, 0, 0, 0, 0, nullptr,
                     IMAGE_COMPRESSION_NONE, 8, 1, static_cast<DWORD>(pixels.size()), nullptr, pixels.data(), 0);
    });
}
BENCHMARK(Image24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
