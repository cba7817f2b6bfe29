// Speed of what a sheet does while it opens and refreshes its summary: the
// colour sample's document page list with its page cache and tab records, the
// font families of the desktop with the model's names, the zoom of a paper on
// another, the label of a field and a path with a directory macro.
#include "controls/ctl_helpers.h"
#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "uut_label.h"
#include "uut_macro.h"

#include "pge_testing.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using pgetest::PageWorld;

// A root of its own with the colour sample printer, made once.
PageWorld &TheWorld()
{
    return pgetest::BenchWorld("pge_sheet_bench");
}

// The document sheet's page list, the page cache made from it and the tab records, freed again.
void BM_DocumentSheetPages(benchmark::State &state)
{
    SheetState *sheet = TheWorld().Sheet();
    for (auto _ : state) {
        INT count = 0, pages = 0;
        const PageLink **list = pge_AllocSheetPageList(PGE_LIST_DOCUMENT, sheet, &count);
        pge_CollectSheetPages(PGE_LIST_DOCUMENT, sheet, list);
        PageCache *cache = pge_CreatePageCache(list, count);
        PROPSHEETPAGEW *records = pge_BuildPropSheetPages(list, sheet, count, &pages);
        benchmark::DoNotOptimize(records);
        pge_FreeMemory(records);
        pge_FreePageCache(cache);
        pge_FreeMemory((void *)list);
    }
}
BENCHMARK(BM_DocumentSheetPages);

// The font families of the desktop and the model's font names, freed again.
void BM_FontFamilyList(benchmark::State &state)
{
    ModelSession *model = TheWorld().Sheet()->model;
    for (auto _ : state) {
        FontFamilyList *list = ctl_BuildFontFamilyList(model);
        benchmark::DoNotOptimize(list);
        uut_FreeFontList(list);
    }
}
BENCHMARK(BM_FontFamilyList);

// The zoom of A4 on A5 with the model's paper records.
void BM_ZoomPercent(benchmark::State &state)
{
    PageWorld &world = TheWorld();
    const SettingsCopy &settings = world.Session()->current;
    for (auto _ : state) {
        INT percent = 0;
        ctl_ComputeZoomPercent(world.Sheet()->model, settings.document, settings.device, 9, 11, ITEM_TYPE_SHORT,
                               &percent);
        benchmark::DoNotOptimize(percent);
    }
}
BENCHMARK(BM_ZoomPercent);

// A field's label with its mnemonic placed, an extra text and a suffix.
void BM_ComposeLabel(benchmark::State &state)
{
    WCHAR label[UUT_LABEL_CHARS];
    for (auto _ : state) {
        uut_ComposeLabel(label, u"Paper size", u"(&S)", u"&", u":", u" A4");
        benchmark::DoNotOptimize(label);
    }
}
BENCHMARK(BM_ComposeLabel);

// A profile path in the colour folder.
void BM_ExpandPathMacros(benchmark::State &state)
{
    for (auto _ : state) {
        LPWSTR path = nullptr;
        uut_ExpandPathMacros(u"%ICM%", &path);
        benchmark::DoNotOptimize(path);
        uut_FreeBlock(path);
    }
}
BENCHMARK(BM_ExpandPathMacros);

}  // namespace

BENCHMARK_MAIN();
