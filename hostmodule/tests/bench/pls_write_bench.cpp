// PYX_Write into the page ring: 600-dpi A4 pages of raw lines (compressed by
// the parser as they come) handed in at chunk sizes from 512 bytes to 4 MiB,
// with the ring emptied between calls as the worker would empty it.
#include "hst.h"
#include "pjl.h"
#include "pls_ring.h"
#include "psw.h"
#include "pyx.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

BOOL WINAPI NoWrite(LPVOID, LPCVOID, DWORD length, LPDWORD written)
{
    *written = length;
    return TRUE;
}

BOOL WINAPI NoRead(LPVOID, LPVOID, DWORD, LPDWORD got)
{
    *got = 0;
    return TRUE;
}

// A job of four A4 pages with text-like lines: strokes in two of every three
// rows of a band, white margins and gaps between bands.
std::vector<BYTE> MakeJob(std::vector<BYTE> &bits)
{
    const DWORD width = 7040, height = 9984, stride = width / 8;
    bits.assign((size_t)stride * height, 0);
    unsigned x = 12345;
    for (DWORD r = 600; r < height - 600; ++r) {
        if ((r / 100) % 3 == 2 || r % 3 == 0)
            continue;
        for (DWORD c = 60; c < stride - 60; ++c) {
            x = x * 1103515245u + 12345u;
            if ((x >> 24) < 90)
                bits[(size_t)r * stride + c] = (BYTE)(x >> 8);
        }
    }
    static PswPage pages[4];
    for (PswPage &p : pages) {
        p = {};
        p.paper = 5;
        p.source = 2;
        p.compression = PSW_COMPRESSION_RAW;
        p.width = width;
        p.height = height;
        p.stride = stride;
        p.bitmap = bits.data();
    }
    PswJob job = {};
    job.copies = 1;
    job.qty = 1;
    job.pages = pages;
    job.pageCount = 4;
    PswStream s;
    psw_Init(&s);
    psw_WriteJob(&s, &job);
    std::vector<BYTE> stream(s.data, s.data + s.length);
    psw_Free(&s);
    return stream;
}

void BM_PyxWriteToRing(benchmark::State &state)
{
    static std::vector<BYTE> bits;
    static std::vector<BYTE> stream = MakeJob(bits);
    const DWORD chunk = (DWORD)state.range(0);
    HANDLE handle = NULL;
    if (!PYX_Open(NULL, NoWrite, NoRead, &handle)) {
        state.SkipWithError("PYX_Open failed");
        return;
    }
    HostContext *context = (HostContext *)handle;
    int64_t pages = 0;
    for (auto _ : state) {
        size_t pos = 0;
        while (pos < stream.size()) {
            DWORD n = stream.size() - pos < chunk ? (DWORD)(stream.size() - pos) : chunk;
            DWORD consumed = 0;
            PYX_Write(handle, stream.data() + pos, n, &consumed);
            pos += consumed;
            while (pls_PageToSend(context)) {
                pls_PageSent(context);
                pls_PagePrinted(context);
                ++pages;
            }
        }
        for (HostJobRecord *&job : context->jobs)
            if (job && job->ended) {
                pjl_FreeJobRecord(job);
                job = NULL;
            }
    }
    state.SetItemsProcessed(pages);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)stream.size());
    state.counters["pages/s"] = benchmark::Counter((double)pages, benchmark::Counter::kIsRate);
    PYX_Close(handle);
}

} // namespace

BENCHMARK(BM_PyxWriteToRing)->RangeMultiplier(8)->Range(512, 4 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
