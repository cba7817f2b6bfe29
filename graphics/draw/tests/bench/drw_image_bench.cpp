// A 600-dpi A4 picture (4960 x 7016, 24 bits, 104 MB) through drw_BitBlt
// into the stand-in library with rendering off: sent directly (mode 1), and
// captured into a stored page (mode 2) then replayed with dl_Play, each in
// megabytes of source per second, the second also as its ratio to the first.
// The steps of a send are timed apart: the source conversion
// (drw_ConvertSourceRows), the job's image chain (clr_ConvertImage, the
// sample printer's grey output), and the colour engine's two passes over the
// picture held as 110 bands of 64 rows (the colour sample's engine stand-in,
// which reads every pixel it examines and writes every pixel it converts).
#include "../drw_open_doc_testing.h"

#include "draw/clr.h"
#include "draw/dl.h"
#include "draw/drw.h"
#include "draw/gst.h"
#include "lum_library.h"
#include "plt/ddi.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Times one full-page blit end to end and then its stages alone, all from a single picture built
// once. Direct and CapturedAndReplayed both go through Blit, and the first leaves its average time
// in g_directSeconds for the second to divide by. SourceConversion and ColourChain call their
// stage without the blit, while the engine benchmarks work on a banded copy of the picture in a
// colour context separate from the document's. An engine pass has a fixed order: Examine first,
// then Convert or a bare delete. main binds the engine before any benchmark opens the document and
// frees it after the last one.
const LONG kWidth = 4960, kHeight = 7016, kBand = 64;
// 3 x 4960 x 7016 = 104,394,240 bytes of pixels, without any row padding; every MB/s figure counts
// these source bytes, whatever a stage writes.
const double kSourceBytes = 3.0 * kWidth * kHeight;

// The picture: smooth ramps in each channel with a little grain, as a photograph.
struct Picture {
    // Declared before surface so that it is destroyed after it: the bitmap is described by a
    // pointer into this vector, which must not be resized once surface is made.
    std::vector<BYTE> rows;
    PltDdiOwner<SURFOBJ> surface;
    PltDdiOwner<XLATEOBJ> xlate;
    PltDdiOwner<CLIPOBJ> clip;
    Picture()
    {
        LONG stride = plt_BitmapRowBytes(BMF_24BPP, kWidth);
        rows.assign(static_cast<size_t>(stride) * kHeight, 0);
        // The fixed seed gives the same picture on every run, so figures from different runs can
        // be compared.
        DWORD grain = 1;
        for (LONG y = 0; y < kHeight; ++y)
            for (LONG x = 0; x < kWidth; ++x) {
                grain = grain * 1664525u + 1013904223u;
                BYTE *p = &rows[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 3];
                // The shift keeps the top three bits of the generator, a grain of 0 to 7 on the
                // blue ramp.
                p[0] = static_cast<BYTE>(x * 255 / kWidth + (grain >> 29));
                p[1] = static_cast<BYTE>(y * 255 / kHeight);
                p[2] = static_cast<BYTE>((x + y) * 127 / kWidth);
            }
        PltBitmapDesc desc;
        desc.format = BMF_24BPP;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.rows = rows.data();
        desc.rowStep = stride;
        surface = plt_MakeBitmap(desc);
        xlate = plt_MakeXlateTrivial();
        clip = plt_MakeClipTrivial();
    }
};

// Built on the first call and kept until exit. Callers fetch it before their timed loops, so
// filling nearly 35 million pixels is not measured.
Picture &ThePicture()
{
    static Picture p;
    return p;
}

// Source and target are the same rectangle, so nothing is scaled, and 0xCCCC is a plain source
// copy for both halves of the ROP4.
BOOL Blit(drwtest::OpenDoc &d, Picture &p)
{
    RECTL target{0, 0, kWidth, kHeight};
    RECTL source = target;
    POINTL from{0, 0};
    return drw_BitBlt(&d.so, p.surface.get(), nullptr, p.clip.get(), p.xlate.get(), &target, &source, &from, nullptr,
                      nullptr, nullptr, 0xCCCC, DRW_BLT_COPY, nullptr, COLORONCOLOR);
}

// Seconds a direct send takes, for the ratio of the captured one.
double g_directSeconds = 0;

void Direct(benchmark::State &state)
{
    drwtest::OpenDoc &d = drwtest::OpenDocument();
    Picture &p = ThePicture();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (!Blit(d, p))
            state.SkipWithError("the blit failed");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Kept per picture because the two benchmarks may run different iteration counts. The library
    // can call this function several times while it settles on a count; the last call's average
    // stays.
    g_directSeconds = seconds / static_cast<double>(state.iterations());
    state.counters["MB/s"] = benchmark::Counter(kSourceBytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void CapturedAndReplayed(benchmark::State &state)
{
    drwtest::OpenDoc &d = drwtest::OpenDocument();
    Picture &p = ThePicture();
    OutputChannel *c = d.pdev->channel;
    // The size is passed to dl_Play as a WORD, so it must stay at or below 65535.
    std::vector<BYTE> buffer(32768);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Each step needs the one before it: the page is opened, drawn into, closed, sought and
        // only then played. The else-if chain stops at the first failure and reports that one
        // alone.
        WORD page = drwtest::BeginStoredPage(d);
        if (!Blit(d, p))
            state.SkipWithError("the capture failed");
        else if (och_EndStoredPage(c) != 0 || och_SeekStoredPage(c, page) != 0)
            state.SkipWithError("the stored page cannot be read back");
        else if (INT played = dl_Play(c, static_cast<WORD>(buffer.size()), buffer.data()); played != 0)
            state.SkipWithError(("the replay failed: " + std::to_string(played)).c_str());
        // Runs after a failed step too, so the next iteration starts from an idle cursor and a new
        // store. The close and reopen are inside the measured time.
        c->cursor.state = STORE_IDLE;
        // A fresh store for each picture keeps the work file at one page.
        och_CloseStore(c);
        och_OpenStore(c, 1, 4, 16);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["MB/s"] = benchmark::Counter(kSourceBytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    // Zero means Direct has not run, for example when a filter left it out, and then no ratio is
    // reported. With 0.50 s direct and 0.60 s here the counter shows 1.2.
    if (g_directSeconds > 0)
        state.counters["x direct"] = seconds / static_cast<double>(state.iterations()) / g_directSeconds;
}

void SourceConversion(benchmark::State &state)
{
    Picture &p = ThePicture();
    for (auto _ : state) {
        HGLOBAL handle = nullptr;
        BYTE *bits = nullptr;
        DWORD bytes = 0;
        if (drw_ConvertSourceRows(p.surface.get(), p.xlate.get(), 0, 0, kWidth, kHeight, FALSE, &handle, &bits, nullptr,
                                  &bytes) != 0) {
            state.SkipWithError("the conversion failed");
            break;
        }
        benchmark::DoNotOptimize(bits);
        // The caller owns the converted rows and gets them locked, so each iteration unlocks and
        // frees its own block; that cost is part of the figure.
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
    state.counters["MB/s"] = benchmark::Counter(kSourceBytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void ColourChain(benchmark::State &state)
{
    drwtest::OpenDoc &d = drwtest::OpenDocument();
    Picture &p = ThePicture();
    HGLOBAL handle = nullptr;
    BYTE *bits = nullptr;
    DWORD bytes = 0;
    // Converted once, ahead of the loop, so that only the image chain is timed.
    if (drw_ConvertSourceRows(p.surface.get(), p.xlate.get(), 0, 0, kWidth, kHeight, FALSE, &handle, &bits, nullptr,
                              &bytes) != 0) {
        state.SkipWithError("the conversion failed");
        return;
    }
    std::vector<BYTE> out(bytes);
    for (auto _ : state) {
        INT r = clr_ConvertImage(d.pdev->colourContext, bits, out.data(), kWidth, kHeight, nullptr, nullptr, 0,
                                 CLR_KIND_RGB, 24, FALSE);
        // Either result is a success: the chain may answer with colour or with grey, depending on
        // the document's colour context.
        if (r != CLR_OUT_RGB && r != CLR_OUT_GRAY) {
            state.SkipWithError("the image chain failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // A failure inside the loop only breaks out of it, so the rows are released on that path as
    // well.
    GlobalUnlock(handle);
    GlobalFree(handle);
    state.counters["MB/s"] = benchmark::Counter(kSourceBytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// The colour sample's engine bound in a context of its own, and the picture as bands.
struct Engine {
    // Stays null when the setup fails. There is no destructor to release it; FreeEngine does that.
    ColourContext *context = nullptr;
    std::vector<std::vector<BYTE>> bands;
    std::vector<BYTE> out;
    // F must be the signature that belongs to entry i, as nothing checks the pair. The step
    // through void * lets the stored pointer be cast to an unrelated function type.
    template <class F> F Entry(int i) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void *>(context->engineEntry[i]));
    }
};

Engine &TheEngine()
{
    static Engine e = [] {
        Engine e;
        brtest::FuzzPrinter();
        HANDLE printer = nullptr;
        std::u16string name = u"brenna Colour";
        if (!brtest::AddSamplePrinter(name.c_str(), "brc5150") || !OpenPrinterW(name.data(), &printer, nullptr))
            return e;
        e.context = static_cast<ColourContext *>(icc_Alloc(sizeof(ColourContext)));
        if (!e.context)
            return e;
        // The flags and the mode are filled in before the bind; the same mode is later handed to
        // the engine at the start of each first pass.
        e.context->setupFlags = CLR_SETUP_ENGINE;
        e.context->engineMode = 2;
        clr_BindEngine(e.context, printer);
        Picture &p = ThePicture();
        LONG stride = plt_BitmapRowBytes(BMF_24BPP, kWidth);
        for (LONG y = 0; y < kHeight; y += kBand) {
            // 7016 is not a multiple of 64: the last band starts at row 6976 and holds 40 rows.
            LONG rows = kHeight - y < kBand ? kHeight - y : kBand;
            std::vector<BYTE> band(3ull * kWidth * static_cast<size_t>(rows));
            // Copied row by row because the bitmap steps by its stride, while a band is packed at
            // 14,880 bytes a row.
            for (LONG r = 0; r < rows; ++r)
                std::copy_n(&p.rows[static_cast<size_t>(y + r) * static_cast<size_t>(stride)], 3ull * kWidth,
                            &band[3ull * kWidth * static_cast<size_t>(r)]);
            e.bands.push_back(std::move(band));
        }
        // Room for one full band, which each conversion overwrites; the shorter last band fits
        // too.
        e.out.resize(3ull * kWidth * kBand);
        return e;
    }();
    return e;
}

LONG BandRows(const std::vector<BYTE> &band)
{
    // Works only because bands are packed: 595,200 bytes / 14,880 gives the 40 rows of the last
    // one.
    return static_cast<LONG>(band.size() / (3ull * kWidth));
}

// The first pass: the engine examines every band of the series.
bool Examine(Engine &e, LumPassRecord &pass)
{
    LUMHANDLE h = e.context->engineHandle;
    if (e.Entry<PFN_LUM_CreateParam_Begin32>(CLR_LUM_BEGIN)(h, e.context->engineMode, &pass) != LUM_OK)
        return false;
    for (const auto &band : e.bands)
        if (e.Entry<PFN_LUM_CreateParam32>(CLR_LUM_EXAMINE)(h, band.data(), kWidth, BandRows(band)) != LUM_OK)
            return false;
    // What was learnt stays in the engine after this call, so the caller must follow with Convert
    // or a delete before examining again.
    return e.Entry<PFN_LUM_CreateParam_End32>(CLR_LUM_END)(h) == LUM_OK;
}

// The second pass: every band converted, then what the first pass learnt dropped.
bool Convert(Engine &e)
{
    LUMHANDLE h = e.context->engineHandle;
    for (const auto &band : e.bands)
        if (e.Entry<PFN_LUM_ColorConvert32>(CLR_LUM_CONVERT)(h, band.data(), e.out.data(), kWidth, BandRows(band)) !=
            LUM_OK)
            return false;
    // The delete means every Convert needs a fresh Examine before it.
    return e.Entry<PFN_LUM_DeleteParam32>(CLR_LUM_DELETE)(h) == LUM_OK;
}

void EngineFirstPass(benchmark::State &state)
{
    Engine &e = TheEngine();
    // The context can exist without a handle when the bind did not succeed, so both are tested.
    if (!e.context || !e.context->engineHandle) {
        state.SkipWithError("the colour sample's engine cannot be bound");
        return;
    }
    LumPassRecord pass{};
    for (auto _ : state) {
        if (!Examine(e, pass)) {
            state.SkipWithError("the first pass failed");
            break;
        }
        // Dropping the parameters readies the engine for the next iteration and is kept out of the
        // first pass's time.
        state.PauseTiming();
        e.Entry<PFN_LUM_DeleteParam32>(CLR_LUM_DELETE)(e.context->engineHandle);
        state.ResumeTiming();
    }
    state.counters["MB/s"] = benchmark::Counter(kSourceBytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void EngineSecondPass(benchmark::State &state)
{
    Engine &e = TheEngine();
    if (!e.context || !e.context->engineHandle) {
        state.SkipWithError("the colour sample's engine cannot be bound");
        return;
    }
    LumPassRecord pass{};
    for (auto _ : state) {
        // The examination is repeated for each iteration because Convert discards its result, and
        // it is not timed; the delete inside Convert is.
        state.PauseTiming();
        bool examined = Examine(e, pass);
        state.ResumeTiming();
        if (!examined || !Convert(e)) {
            state.SkipWithError("the second pass failed");
            break;
        }
    }
    state.counters["MB/s"] = benchmark::Counter(kSourceBytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void FreeEngine()
{
    Engine &e = TheEngine();
    if (e.context) {
        // The release takes the context, so it comes before the free; clearing the pointer makes a
        // second call do nothing.
        clr_ReleaseEngine(e.context);
        icc_Free(e.context);
        e.context = nullptr;
    }
}

}  // namespace

// Benchmarks run in the order registered here, and Direct must precede CapturedAndReplayed for the
// ratio to appear.
BENCHMARK(Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(CapturedAndReplayed)->Unit(benchmark::kMillisecond);
BENCHMARK(SourceConversion)->Unit(benchmark::kMillisecond);
BENCHMARK(ColourChain)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineFirstPass)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineSecondPass)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The engine is bound before the document loads its library.
    TheEngine();
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeEngine();
    return 0;
}
