// One page of a realistic mix of commands (state changes, paths, rectangles,
// glyph records, images) sent through the command layer directly to the
// stand-in library (mode 1), and the same page recorded into the page store
// (mode 2) and replayed with dl_Play, both with rendering off. Reports the
// commands per second each way, the ratio of record plus replay to direct, and
// the player's megabytes per second.
#include "../dl_store_page_testing.h"
#include "draw/dl.h"
#include "draw/gst.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The page's commands; answers how many were sent.
long Draw(CommandLayer *l)
{
    static const BYTE grey[1] = {0x40};
    static std::vector<BYTE> image(64 * 32 * 3, 0x7F);
    static BYTE glyph[24] = {GLYPH_KIND_BITMAP, 0, 0, 0, 24, 0, 0, 0};
    long n = 0;
    for (int row = 0; row < 40; ++row) {
        BYTE colour[3] = {static_cast<BYTE>(row * 5), 0x20, 0x80};
        gst_SetSolidColor(l, 2, 4, colour);
        gst_SetLineWidth(l, static_cast<FLOAT>(row % 3));
        n += 2;
        for (int i = 0; i < 20; ++i) {
            INT x = (i * 200) << 4, y = (row * 150) << 4;
            INT line[6] = {x + 0x400, y, x + 0x400, y + 0x400, x, y + 0x400};
            gst_InitPath(l);
            gst_MovePoint(l, x, y);
            gst_AddLinePath(l, 3, line);
            gst_ClosePath(l);
            gst_DrawPath(l);
            gst_DrawRectangle(l, i * 200, row * 150, i * 200 + 50, row * 150 + 40);
            FLOAT at[2] = {static_cast<FLOAT>(i * 200), static_cast<FLOAT>(row * 150 + 80)};
            gst_DrawGlyph(l, at, reinterpret_cast<const GlyphRecordHead *>(glyph));
            n += 7;
        }
        gst_SetSolidColor(l, 1, 3, grey);
        ImageHeader h{};
        h.x = 100.0f;
        h.y = static_cast<FLOAT>(row * 150);
        h.m[0] = h.m[3] = 1.0f;
        h.width = 64;
        h.height = 32;
        h.maskKind = 1;
        h.sourceKind = 2;
        h.colourKind = 4;
        h.compression = 1;
        h.bitsPerComponent = 8;
        h.attributesInline = 1;
        h.imageBytes = static_cast<DWORD>(image.size());
        gst_DrawImage(l, &h);
        gst_WriteImageData(l, image.data(), static_cast<DWORD>(image.size()));
        n += 3;
    }
    return n;
}

void Direct(benchmark::State &state)
{
    dltest::StorePage &p = dltest::OpenStorePage();
    CommandLayer *layer = gst_Create(p.pdev, 1);
    gst_SetCacheMode(layer, 0);
    long commands = 0;
    for (auto _ : state)
        commands += Draw(layer);
    gst_Destroy(layer);
    state.counters["commands/s"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}

void RecordAndReplay(benchmark::State &state)
{
    dltest::StorePage &p = dltest::OpenStorePage();
    CommandLayer *layer = gst_Create(p.pdev, 1);
    gst_SetCacheMode(layer, 0);
    long commands = 0;
    double bytes = 0;
    std::vector<BYTE> buffer(1024);
    for (auto _ : state) {
        OutputChannel *c = p.channel;
        if (c->pageCount >= 200) {
            och_CloseStore(c);
            och_OpenStore(c, 1, 4, 16);
        }
        c->cursor.state = STORE_IDLE;
        WORD page = static_cast<WORD>(c->firstPage + c->pageCount);
        och_BeginStoredPage(c, page);
        commands += Draw(layer);
        och_EndStoredPage(c);
        och_SeekStoredPage(c, page);
        PageIndexEntry entry{};
        och_ArrayGet(&c->pageIndex, static_cast<WORD>(page - c->firstPage), &entry);
        bytes += entry.end - entry.start;
        if (dl_Play(c, 1024, buffer.data()) != 0)
            state.SkipWithError("the replay failed");
    }
    gst_Destroy(layer);
    state.counters["commands/s"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
    state.counters["player MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordAndReplay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
