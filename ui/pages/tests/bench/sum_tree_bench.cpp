// Speed of the settings summary tree, rebuilt from scratch each time the
// favourites dialogs show it: a favourite that differs from the defaults in
// every group (paper, tray, colour mode, an advanced option, per-paper margins
// with a stored paper), read from the store and built into a tree control.
#include "pages/sum.h"

#include "pge_testing.h"

#include "itm.h"
#include "itm_ids.h"
#include "sto.h"
#include "sto_fav.h"
#include "sto_margin.h"

#include <windows.h>
#include <commctrl.h>
#include <winspool.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

const int kTreeId = 1900;
const WORD kFavourite = 3;

pgetest::PageWorld &World()
{
    return pgetest::BenchWorld("sum_tree_bench");
}

void Set(DocumentSettings *document, WORD item, INT value)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    if (itm_GetValue(item, document, nullptr, &type, &size, &slot) != ITM_STATUS_OK)
        std::abort();
    itm_SetTypedValue(document, nullptr, item, type, static_cast<ULONGLONG>(value));
}

// The fixture page with its tree control and the favourite stored, made once.
HWND Page()
{
    static HWND page = [] {
        World();
        HWND owner = plt_CreateTestWindow(nullptr, reinterpret_cast<HINSTANCE>(0x400000));
        HWND made = World().OpenPage(owner);
        if (!made || !CreateWindowExW(0, WC_TREEVIEWW, nullptr, WS_CHILD, 0, 0, 200, 200, made,
                                      (HMENU)(INT_PTR)kTreeId, nullptr, nullptr))
            std::abort();
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        pge_GetCurrentSettings(made, &document, &device);
        Set(document, ITEM_DM_PAPER_SIZE, 8);
        Set(document, 265, 2);
        Set(document, 270, 1);
        Set(document, 345, 1);
        Set(document, ITEM_PAPER_MARGIN_MODE, 1);
        PRINTER_DEFAULTSW rights = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        std::u16string name = pgetest::kPrinter;
        HANDLE admin = nullptr;
        BYTE id[STO_PRNID_BYTES];
        if (!OpenPrinterW(name.data(), &admin, &rights) || !sto_GetPrnIdForWrite(admin, id))
            std::abort();
        ClosePrinter(admin);
        MarginSet margins = {};
        sto_GetDefaultMarginsInOrder(&margins, MARGIN_ORDER_SWAP_LAST);
        margins.edges[0] = 100;
        if (!sto_WriteFavorite(World().Printer(), World().Sheet()->model, kFavourite, document, u"Every group", u"",
                               nullptr) ||
            sto_WriteFavoriteMargin(World().Printer(), World().Sheet()->model, kFavourite, MARGIN_ORDER_SWAP_LAST,
                                    u"8", &margins) != MARGIN_OK)
            std::abort();
        return made;
    }();
    return page;
}

void BM_SummaryTreeOfAFavourite(benchmark::State &state)
{
    HWND page = Page();
    HWND tree = GetDlgItem(page, kTreeId);
    for (auto _ : state) {
        if (!sum_ShowTree(nullptr, page, World().Sheet()->model, nullptr, kFavourite, kTreeId))
            std::abort();
        benchmark::DoNotOptimize(tree);
    }
    state.counters["lines"] = (double)SendMessageW(tree, TVM_GETCOUNT, 0, 0);
}
BENCHMARK(BM_SummaryTreeOfAFavourite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
