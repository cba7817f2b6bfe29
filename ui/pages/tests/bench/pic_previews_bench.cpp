// Speed of the previews, which are rebuilt from the settings on every paint:
// the layout preview's choice of layers alone, a whole layout paint (settings
// read, layers chosen, bitmaps loaded, composed into a memory context and
// freed), and the paper-feed preview's choice and loading.
#include "pages/pic.h"

#include "pge_testing.h"

#include "utl.h"

#include <windows.h>

#include <benchmark/benchmark.h>

namespace {

pgetest::PageWorld &World()
{
    return pgetest::BenchWorld("pic_previews_bench");
}

// The fixture page of the bench root, opened once.
HWND Page()
{
    static HWND page = [] {
        World();
        HWND owner = plt_CreateTestWindow(nullptr, reinterpret_cast<HINSTANCE>(0x400000));
        return World().OpenPage(owner);
    }();
    return page;
}

// Arg: 0 one page a sheet simplex, 1 the most layers (32 a sheet, duplex,
// staple, punch and every overlay).
LayoutState Case(int which)
{
    LayoutState s = {};
    s.orientation = 1, s.sheetOrientation = 1, s.duplex = 1, s.pagesPerSheet = 1, s.posterTiles = 514;
    s.setting458 = 2;
    if (which == 1) {
        s.pagesPerSheet = 32, s.pageOrder = 3, s.duplex = 2, s.staplePosition = 1, s.punchPosition = 1;
        s.collate = 1, s.setting1313 = 1, s.annotationItem = 1, s.setting1330 = 1, s.setting448 = 1;
        s.sheetOrientation = 2;
    }
    return s;
}

void BM_LayoutLayerChoice(benchmark::State &state)
{
    LayoutState s = Case(static_cast<int>(state.range(0)));
    LayerEntry rows[PIC_MOST_LAYOUT_ROWS];
    INT count = 0;
    for (auto _ : state) {
        pic_SelectLayoutLayers(&s, 0, rows, &count);
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(state.range(0) ? "15 layers" : "5 layers");
}
BENCHMARK(BM_LayoutLayerChoice)->DenseRange(0, 1)->Unit(benchmark::kNanosecond);

// The layout preview of the page's settings as a paint builds and draws it.
void BM_LayoutPaint(benchmark::State &state)
{
    HWND page = Page();
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    pge_GetCurrentSettings(page, &document, &device);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 200, 130);
    HGDIOBJ old = SelectObject(dc, target);
    RECT rect = {0, 0, 200, 130};
    INT drawn = 0;
    for (auto _ : state) {
        PictureLayer *layers = nullptr;
        HPALETTE palette = nullptr;
        if (pic_ComposeLayoutPreview(utl_ResourceModule(), utl_ResourceModule(), page, 1186, document, &layers,
                                     &palette) == PIC_OK &&
            pic_ComposeLayers(utl_ResourceModule(), page, dc, &rect, layers, palette, TRUE, TRUE,
                              PIC_BACK_BUTTON_FACE) == PIC_OK)
            drawn++;
        pic_FreeLayers(layers);
        if (palette)
            DeleteObject(palette);
    }
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_LayoutPaint)->Unit(benchmark::kMicrosecond);

void BM_FeedPreview(benchmark::State &state)
{
    HWND page = Page();
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    pge_GetCurrentSettings(page, &document, &device);
    for (auto _ : state) {
        PictureLayer *layers = nullptr;
        HPALETTE palette = nullptr;
        pic_ComposeFeedPreview(utl_ResourceModule(), page, document, device, &layers, &palette);
        pic_FreeLayers(layers);
        if (palette)
            DeleteObject(palette);
    }
}
BENCHMARK(BM_FeedPreview)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
