// Megabytes per second of the colour engine's page pass over a 600-dpi A4
// picture (4960 x 7016, 24 bits) held as 110 bands of 64 rows, through the
// engine's stand-in of the sample colour printer, with an image adjustment:
// both passes with the engine, and the same flush to free memory, which runs
// the passes (copies and the adjustment) without it. The difference is the
// engine's share (the stand-in reads every pixel it examines and writes every
// pixel it converts).
#include <windows.h>
#include <winspool.h>

#include "draw/clr.h"
#include "draw/drw.h"
#include "driver_install.h"
#include "plt/root.h"
#include "root_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const DWORD kWidth = 4960, kHeight = 7016, kBand = 64;

// The job's colour state and its queue of held bands, made once.
struct EngineJob {
    HANDLE printer = nullptr;
    ColourContext *context = nullptr;
    ImageQueue *queue = nullptr;
    bool ready = false;
};

EngineJob &Job()
{
    static EngineJob job = [] {
        EngineJob j;
        std::string root = brtest::MakeFreshRoot();
        if (root.empty() || !brtest::AddSamplePrinter(u"brenna Colour", "brc5150"))
            return j;
        std::u16string name = u"brenna Colour";
        if (!OpenPrinterW(name.data(), &j.printer, nullptr))
            return j;
        j.context = static_cast<ColourContext *>(icc_Alloc(sizeof(ColourContext)));
        if (!j.context || drw_NewImageQueue(&j.queue) != 0)
            return j;
        j.context->setupFlags = CLR_SETUP_ENGINE;
        j.context->engineMode = 2;
        clr_BindEngine(j.context, j.printer);
        if (utl_BuildColorAdjust(&j.context->adjustStorage[2], 10, 0, 0) != 0)
            return j;
        j.context->imageAdjust = &j.context->adjustStorage[2];
        for (DWORD y = 0; y < kHeight; y += kBand) {
            DWORD rows = kHeight - y < kBand ? kHeight - y : kBand;
            auto *e = static_cast<QueuedImage *>(GlobalAlloc(GPTR, sizeof(QueuedImage)));
            DWORD bytes = 3 * kWidth * rows;
            e->header.width = static_cast<WORD>(kWidth);
            e->header.height = static_cast<WORD>(rows);
            e->header.colourKind = CLR_KIND_RGB;
            e->header.bitsPerComponent = 8;
            e->header.imageBytes = bytes;
            e->bits = GlobalAlloc(GMEM_MOVEABLE, bytes);
            BYTE *p = static_cast<BYTE *>(GlobalLock(e->bits));
            for (DWORD i = 0; i < bytes; ++i)
                p[i] = static_cast<BYTE>((i * 7 + y) & 0xFF);
            GlobalUnlock(e->bits);
            e->previous = j.queue->last;
            if (j.queue->last)
                j.queue->last->next = e;
            else
                j.queue->first = e;
            j.queue->last = e;
            j.queue->count++;
        }
        j.ready = j.context->engineHandle != 0;
        return j;
    }();
    return job;
}

// One flush's page pass; restart 1 with the hold bit runs the engine.
void PagePass(benchmark::State &state, INT restart)
{
    EngineJob &job = Job();
    if (!job.ready) {
        state.SkipWithError("the sample colour printer's engine cannot be bound");
        return;
    }
    for (auto _ : state) {
        job.context->imageChain = CLR_CHAIN_HOLD | CLR_CHAIN_ADJUST;
        if (clr_EnginePagePass(job.context, job.queue, restart) != 0) {
            state.SkipWithError("the page pass failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 3ll * kWidth * kHeight);
}

void BM_PagePassWithEngine(benchmark::State &state)
{
    PagePass(state, 1);
}
void BM_PagePassWithoutEngine(benchmark::State &state)
{
    PagePass(state, 0);
}
BENCHMARK(BM_PagePassWithEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagePassWithoutEngine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
