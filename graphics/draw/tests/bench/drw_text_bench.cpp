// Text through drw_TextOut into the stand-in library with rendering off: lines
// of 10-point DejaVu Sans at 600 dpi, each glyph an outline record, sent
// directly (mode 1) and recorded into a stored page then replayed with
// dl_Play, reported as glyphs per second; and the font engine's outlines
// (FONTOBJ_cGetGlyphs with FO_PATHOBJ) of the same glyphs timed apart, the
// share of the text time that is the engine's rather than the driver's.
#include "../drw_open_doc_testing.h"

#include "draw/dl.h"
#include "draw/drw.h"
#include "plt/ddi.h"
#include "plt/fontobj.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const char16_t kLine[] = u"The quick brown fox jumps over the lazy dog, 0123456789 times.";
const int kLines = 20;

struct Text {
    std::vector<PltTextObjects> lines;
    PltDdiOwner<BRUSHOBJ> black = plt_MakeSolidBrush(0);
    ULONG glyphs = 0;
    Text()
    {
        PltFontDesc font;
        font.file = plt_BuildFontFile("DejaVuSans.ttf");
        font.emPixels = 10.0 * 600 / 72;
        for (int i = 0; i < kLines; ++i) {
            PltTextDesc text;
            text.text = kLine;
            text.origin = POINTL{300, 300 + 100 * i};
            // Every other line as GDI gives it without positions, in runs.
            text.positionsGiven = i % 2 == 0;
            text.runGlyphs = 16;
            lines.push_back(plt_MakeTextObjects(font, text));
            if (!lines.back().str)
                __builtin_trap();
            glyphs += lines.back().str->cGlyphs;
        }
    }
    // Draws every line; false when a call fails.
    bool Draw(SURFOBJ *so)
    {
        for (PltTextObjects &t : lines)
            if (!drw_TextOut(so, t.str.get(), t.font.get(), nullptr, nullptr, nullptr, black.get(), nullptr, nullptr,
                             0x0D0D))
                return false;
        return true;
    }
};

Text &Lines()
{
    static Text text;
    return text;
}

void GlyphsDirect(benchmark::State &state)
{
    drwtest::OpenDoc &d = drwtest::OpenDocument();
    Text &t = Lines();
    long glyphs = 0;
    for (auto _ : state) {
        if (!t.Draw(&d.so))
            state.SkipWithError("a text call failed");
        glyphs += t.glyphs;
    }
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}

void GlyphsCapturedAndReplayed(benchmark::State &state)
{
    drwtest::OpenDoc &d = drwtest::OpenDocument();
    Text &t = Lines();
    OutputChannel *c = d.pdev->channel;
    std::vector<BYTE> buffer(1024);
    long glyphs = 0;
    for (auto _ : state) {
        WORD page = drwtest::BeginStoredPage(d);
        if (!t.Draw(&d.so))
            state.SkipWithError("a text call failed");
        if (och_EndStoredPage(c) != 0 || och_SeekStoredPage(c, page) != 0 || dl_Play(c, 1024, buffer.data()) != 0)
            state.SkipWithError("the replay failed");
        c->cursor.state = STORE_IDLE;
        glyphs += t.glyphs;
    }
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}

// The engine's part alone: the outline of every glyph of the lines.
void EngineOutlines(benchmark::State &state)
{
    Text &t = Lines();
    long glyphs = 0;
    for (auto _ : state) {
        for (PltTextObjects &line : t.lines) {
            STROBJ *str = line.str.get();
            STROBJ_vEnumStart(str);
            BOOL more = TRUE;
            while (more) {
                ULONG count = 0;
                GLYPHPOS *run = nullptr;
                more = STROBJ_bEnum(str, &count, &run);
                if (more == static_cast<BOOL>(DDI_ERROR))
                    break;
                for (ULONG i = 0; i < count; ++i) {
                    GLYPHDATA *data = nullptr;
                    HGLYPH h = run[i].hg;
                    benchmark::DoNotOptimize(
                        FONTOBJ_cGetGlyphs(line.font.get(), FO_PATHOBJ, 1, &h, reinterpret_cast<PVOID *>(&data)));
                }
                glyphs += count;
            }
        }
    }
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(GlyphsDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(GlyphsCapturedAndReplayed)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
