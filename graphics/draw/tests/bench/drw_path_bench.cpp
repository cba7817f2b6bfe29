// Paths through drw_DrawPath into the stand-in library with rendering off: a
// realistic mix of rectangles, ellipses, Bézier paths, styled and wide pens,
// solid and hatched brushes and clip changes, reported as paths per second;
// and the clip-path compare of a 1,000-point clip against the cached one,
// timed apart (the cost every drawing under such a clip pays).
#include "../drw_open_doc_testing.h"

#include "draw/drw.h"
#include "draw/gst.h"
#include "plt/ddi.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

POINTFIX Fx(double x, double y)
{
    return POINTFIX{static_cast<FIX>(x * 16), static_cast<FIX>(y * 16)};
}

PltPathFigure Rectangle(double l, double t, double r, double b)
{
    PltPathFigure f;
    f.start = Fx(l, t);
    f.runs.push_back(PltPathRun{false, {Fx(r, t), Fx(r, b), Fx(l, b)}});
    f.closed = true;
    return f;
}

// An ellipse as GDI gives it: four Bézier quarters.
PltPathFigure Ellipse(double cx, double cy, double rx, double ry)
{
    const double k = 0.5523;
    PltPathFigure f;
    f.start = Fx(cx + rx, cy);
    f.runs.push_back(PltPathRun{true,
                                {Fx(cx + rx, cy + k * ry), Fx(cx + k * rx, cy + ry), Fx(cx, cy + ry),
                                 Fx(cx - k * rx, cy + ry), Fx(cx - rx, cy + k * ry), Fx(cx - rx, cy),
                                 Fx(cx - rx, cy - k * ry), Fx(cx - k * rx, cy - ry), Fx(cx, cy - ry),
                                 Fx(cx + k * rx, cy - ry), Fx(cx + rx, cy - k * ry), Fx(cx + rx, cy)}});
    f.closed = true;
    return f;
}

// A wavy open line of curves.
PltPathFigure Wave(double x, double y, int curves)
{
    PltPathFigure f;
    f.start = Fx(x, y);
    PltPathRun run{true, {}};
    for (int i = 0; i < curves; ++i) {
        double x0 = x + i * 30;
        run.points.push_back(Fx(x0 + 10, y - 20));
        run.points.push_back(Fx(x0 + 20, y + 20));
        run.points.push_back(Fx(x0 + 30, y));
    }
    f.runs.push_back(run);
    return f;
}

// The shape around a 1,000-point clip: a polygon on a circle.
PltDdiOwner<PATHOBJ> ThousandPointClip(double wobble)
{
    PltPathFigure f;
    f.start = Fx(2500 + 1000, 3000);
    PltPathRun run{false, {}};
    for (int i = 1; i < 1000; ++i) {
        double a = 2 * 3.14159265358979 * i / 1000;
        double r = 1000 + ((i % 7) ? 0 : wobble);
        run.points.push_back(Fx(2500 + r * std::cos(a), 3000 + r * std::sin(a)));
    }
    f.runs.push_back(run);
    f.closed = true;
    return plt_MakePath({f});
}

struct Mix {
    std::vector<PltDdiOwner<PATHOBJ>> rects, ellipses, waves;
    PltDdiOwner<LINEATTRS> thin, dashed, wide;
    PltDdiOwner<XFORMOBJ> identity, scaled;
    PltDdiOwner<BRUSHOBJ> black, grey, hatch;
    PltDdiOwner<CLIPOBJ> none, band, round;
    PltDdiOwner<PATHOBJ> roundShape;
    explicit Mix(SURFOBJ *so)
    {
        for (int i = 0; i < 10; ++i) {
            rects.push_back(plt_MakePath({Rectangle(100 + i * 400, 200, 400 + i * 400, 500)}));
            ellipses.push_back(plt_MakePath({Ellipse(300 + i * 400, 1200, 150, 90)}, PO_ELLIPSE));
            waves.push_back(plt_MakePath({Wave(100, 2000 + i * 100, 40)}));
        }
        PltLineDesc desc;
        desc.cosmeticWidth = 1;
        thin = plt_MakeLineAttrs(desc);
        desc.cosmeticStyle = {6, 2, 1, 2};
        dashed = plt_MakeLineAttrs(desc);
        PltLineDesc geometric;
        geometric.fl = LA_GEOMETRIC;
        geometric.geometricWidth = 12.0f;
        geometric.join = JOIN_MITER;
        geometric.endCap = ENDCAP_SQUARE;
        wide = plt_MakeLineAttrs(geometric);
        identity = plt_MakeXform(XFORML{1, 0, 0, 1, 0, 0});
        scaled = plt_MakeXform(XFORML{1.5f, 0, 0, 1.5f, 0, 0});
        PltBrushTarget target = plt_BrushTarget(so, reinterpret_cast<PFN>(reinterpret_cast<void *>(DrvRealizeBrush)));
        black = plt_MakeSolidBrush(0);
        grey = plt_MakeSolidBrush(0x808080);
        hatch = plt_MakeHatchBrush(4, 0x0000FF, 0xFFFFFF, target);
        none = plt_MakeClipTrivial();
        band = plt_MakeClipRect(RECTL{0, 150, 4800, 1500});
        roundShape = ThousandPointClip(0);
        round = plt_MakeClipPath(roundShape.get());
    }
};

void PathsPerSecond(benchmark::State &state)
{
    drwtest::OpenDoc &d = drwtest::OpenDocument();
    Mix m(&d.so);
    long paths = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            // Mostly rectangle clips and none; one path clip a pass (the stand-in
            // library makes a page-sized mask for each clip path it is sent).
            CLIPOBJ *clip = i == 9 ? m.round.get() : i % 2 ? m.band.get() : m.none.get();
            drw_DrawPath(&d.so, m.rects[i].get(), clip, nullptr, nullptr, nullptr, i % 2 ? m.grey.get() : m.hatch.get(),
                         nullptr, 0x0D0D, FP_ALTERNATEMODE, 2);
            drw_DrawPath(&d.so, m.rects[i].get(), m.none.get(), m.identity.get(), m.black.get(), m.thin.get(), nullptr,
                         nullptr, 0x0D0D, 0, 1);
            drw_DrawPath(&d.so, m.ellipses[i].get(), clip, m.identity.get(), m.black.get(), m.thin.get(),
                         m.grey.get(), nullptr, 0x0D0D, FP_WINDINGMODE, 3);
            drw_DrawPath(&d.so, m.waves[i].get(), clip, m.scaled.get(), m.black.get(),
                         i % 2 ? m.wide.get() : m.dashed.get(), nullptr, nullptr, 0x0D0D, 0, 1);
            paths += 4;
        }
    }
    state.counters["paths/s"] = benchmark::Counter(static_cast<double>(paths), benchmark::Counter::kIsRate);
}

// The compare of a 1,000-point clip path with the cached copy: the same path
// (a hit) and one that differs in a few points (a miss that takes the new copy).
void ClipCompare(benchmark::State &state)
{
    drwtest::OpenDoc &d = drwtest::OpenDocument();
    PltDdiOwner<PATHOBJ> a = ThousandPointClip(0), b = ThousandPointClip(state.range(0) ? 3 : 0);
    PltDdiOwner<CLIPOBJ> clipA = plt_MakeClipPath(a.get());
    if (!drw_SetClip(d.pdev, clipA.get(), nullptr))
        state.SkipWithError("the clip could not be set");
    bool flip = false;
    for (auto _ : state) {
        PATHOBJ *next = flip ? a.get() : b.get();
        flip = !flip;
        benchmark::DoNotOptimize(drw_CompareClipPath(d.pdev, next, nullptr));
    }
    drw_ResetClipState(d.pdev);
    state.counters["compares/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(PathsPerSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(ClipCompare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
