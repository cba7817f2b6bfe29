// Speed of the stamp preview, painted again at every activation and refresh
// of the stamp pages: one stamp over the page, and a repeated stamp over the
// page at 600 dpi, the small one (the case with the most placements) turned.
#include "pages/stp.h"
#include "pages/tests/stp_surface_testing.h"

#include "pge_testing.h"

#include "plt/fonts.h"

#include <windows.h>

#include <benchmark/benchmark.h>

namespace {

// Arg: 0 one 72-point stamp in a rectangle, 1 the 72-point stamp repeated
// in an ellipse turned by 45 degrees, 2 a 4-point stamp repeated so (the grid
// with the most placements).
StampDrawing Case(int which)
{
    StampDrawing s = {};
    s.name = TEXT("Draft");
    s.text = which == 2 ? TEXT("A") : TEXT("DRAFT");
    lstrcpyW(s.font.lfFaceName, TEXT("Arial"));
    s.size = which == 2 ? 4 : 72;
    s.weight = FW_BOLD;
    s.frame = which > 0 ? STP_FRAME_CIRCLE : STP_FRAME_RECTANGLE;
    s.alignment = 0x0202;
    s.colour = RGB(0xFF, 0, 0);
    s.resolution = 600;
    s.repeat = which > 0 ? 1 : 0;
    s.angle = which > 0 ? 450 : 0;
    return s;
}

void BM_StampPreview(benchmark::State &state)
{
    pgetest::BenchWorld("stp_preview_bench");
    // The desktop's fonts, which measure the stamp's text.
    static const bool fonts = plt_WriteDefaultFontList();
    if (!fonts)
        state.SkipWithError("the font list cannot be written");
    stptests::Surface surface;
    StampPreviewPage page;
    stp_PreviewPageBox(FALSE, &page);
    StampDrawing stamp = Case(static_cast<int>(state.range(0)));
    INT placements = 0;
    for (auto _ : state) {
        placements = stp_DrawStamp(surface.dc, &page.box, &stamp);
        benchmark::DoNotOptimize(placements);
    }
    if (placements <= 0)
        state.SkipWithError("the stamp was not drawn");
    state.counters["placements"] = placements;
    static const char *const kLabels[] = {"one 72-point stamp", "72-point stamp repeated, turned",
                                          "4-point stamp repeated, turned, most placements"};
    state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_StampPreview)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
