// Speed of the tray list on the colour sample with every tray installed: one
// entry drawn as the list asks its page to draw it (WM_DRAWITEM), the columns
// measured from the model's option texts each time, on a narrow combo-wide
// list and on a wide one.
#include "pages/tests/pcq_traylist_testing.h"

#include "dmv.h"
#include "plt/window.h"

#include <windows.h>
#include <winspool.h>

#include <benchmark/benchmark.h>

namespace {

pgetest::PageWorld &World()
{
    static pgetest::PageWorld &world = []() -> pgetest::PageWorld & {
        pgetest::PageWorld &w = pgetest::BenchWorld("pcq_traylist_bench");
        // Every tray installed: the lower tray's option in the printer's settings and the sheet's.
        traylist::SetNumber(w, traylist::kLowerTrayOption, ITEM_TYPE_FLAG, 1);
        std::u16string name = pgetest::kPrinter;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE admin = nullptr;
        if (OpenPrinterW(name.data(), &admin, &all)) {
            dmv_SaveDeviceSettings(admin, w.Session()->current.device, w.Sheet()->model, 1);
            ClosePrinter(admin);
        }
        traylist::SetNumber(w, traylist::kLowerPaper, ITEM_TYPE_WORD, 8);
        traylist::SetNumber(w, traylist::kLowerFeed, ITEM_TYPE_WORD, 2);
        traylist::SetNumber(w, traylist::kLowerMedia, ITEM_TYPE_WORD, 14);
        traylist::SetText(w, 6402, u"Gloss film");
        return w;
    }();
    return world;
}

// Arg: the list's width in dialog units.
void BM_TrayEntry(benchmark::State &state)
{
    HWND owner = plt_CreateTestWindow(nullptr, reinterpret_cast<HINSTANCE>(0x400000));
    HWND page = traylist::OpenTrayPage(World(), owner, static_cast<short>(state.range(0)));
    HWND list = page ? GetDlgItem(page, traylist::kList) : nullptr;
    const LRESULT count = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
    if (count <= 0) {
        state.SkipWithError("the tray list has no entries");
        return;
    }
    RECT client = {};
    GetClientRect(list, &client);
    const LONG height = (LONG)SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, client.right, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_LISTBOX;
    draw.CtlID = traylist::kList;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = list;
    draw.hDC = dc;
    draw.rcItem = {0, 0, client.right, height};
    LRESULT entry = 0;
    for (auto _ : state) {
        draw.itemID = (UINT)entry;
        draw.itemData = (ULONG_PTR)SendMessageW(list, LB_GETITEMDATA, (WPARAM)entry, 0);
        benchmark::DoNotOptimize(SendMessageW(page, WM_DRAWITEM, traylist::kList, (LPARAM)&draw));
        entry = (entry + 1) % count;
    }
    state.SetLabel(std::to_string(count) + " trays");
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    traylist::CloseTrayPage(page);
    DestroyWindow(owner);
}
BENCHMARK(BM_TrayEntry)->Arg(113)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
