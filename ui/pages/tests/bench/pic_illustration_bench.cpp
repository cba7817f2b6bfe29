// Speed of one paint of a device illustration of ten parts, as a user waits
// for it at every refresh: each part's conditions walked over the page's
// settings, its image checked and made a device bitmap, and the ten layers
// drawn with magenta left out over the button face, off screen and copied.
#include "pages/pic.h"

#include "dib_writer.h"
#include "pge_testing.h"
#include "plt/window.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kParts = 10;

void BM_DeviceIllustrationOfTenParts(benchmark::State &state)
{
    pgetest::PageWorld &world = pgetest::BenchWorld("pic_illustration_bench");
    static HWND page = world.OpenPage(plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000));
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!page || !pge_GetCurrentSettings(page, &document, &device)) {
        state.SkipWithError("no page");
        return;
    }
    INT orientation = 0;
    pic_ReadSetting(ITEM_DM_ORIENTATION, document, nullptr, &orientation);
    ULONGLONG value = (ULONGLONG)orientation;
    // Each part: an or-chain of two conditions on the orientation, the second holding.
    std::vector<ChainedCondition> conditions(2);
    for (size_t i = 0; i < 2; i++) {
        conditions[i].itemId = ITEM_DM_ORIENTATION;
        conditions[i].op = i ? 1 : 2;
        conditions[i].value.type = ITEM_TYPE_SHORT;
        conditions[i].value.length = 8;
        conditions[i].value.value = &value;
        conditions[i].combinator = i ? 3 : 2;
    }
    ChainedList list{2, conditions.data()};
    std::vector<brtest::DibBytes> images;
    for (int p = 0; p < kParts; p++)
        images.push_back(brtest::MakeDib(24 + p, 18, 24, [p](int x, int y) {
            return (x + y + p) % 3 ? 0xFF00FFu : 0x406080u + (DWORD)p;
        }));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, 200, 120);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, surface);
    RECT rect = {0, 0, 200, 120};
    for (auto _ : state) {
        LayerList layers;
        pic_StartLayers(&layers);
        HPALETTE palette = nullptr;
        for (int p = 0; p < kParts; p++) {
            PictureStatus status = PIC_OK;
            if (!pic_WalkIllustrationConditions(&list, 1187, 0, document, device, &status))
                continue;
            HBITMAP bitmap = nullptr;
            if (pic_ModelDibToBitmap(nullptr, images[(size_t)p].data(), (DWORD)images[(size_t)p].size(), &palette,
                                     &bitmap) == PIC_OK)
                pic_AppendLayer(&layers, bitmap, 16 * p, 8 * (p % 4));
        }
        pic_ComposeLayers(nullptr, nullptr, dc, &rect, layers.layers, palette, TRUE, TRUE, PIC_BACK_BUTTON_FACE);
        if (palette)
            DeleteObject(palette);
        pic_FreeLayers(layers.layers);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(surface);
    state.SetLabel("ten parts per paint");
}
BENCHMARK(BM_DeviceIllustrationOfTenParts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
