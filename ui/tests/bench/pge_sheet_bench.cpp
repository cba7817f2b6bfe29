// Speed of what a sheet does while it opens and refreshes its summary: the
// colour sample's document page list with its page cache and tab records, the
// font families of the desktop with the model's names, the zoom of a paper on
// another, the label of a field and a path with a directory macro.
#include "controls/ctl_helpers.h"
#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "uut_label.h"
#include "uut_macro.h"

#include "ddd_session.h"
#include "dmv.h"
#include "driver_install.h"
#include "itm.h"
#include "itm_behav.h"
#include "plt/root.h"

#include <windows.h>
#include <winspool.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const HMODULE kModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e4a0000));

// A root with the colour sample printer, its sheet state and default settings.
struct Sheet {
    std::string root;
    HANDLE printer = nullptr;
    SheetState *sheet = nullptr;
    SettingsCopy settings = {};

    Sheet()
    {
        root = std::string(BRENNA_TEST_TMP) + "/pge-sheet-bench-" + std::to_string(getpid());
        std::string why;
        if (!plt_InitRoot(root) || !plt_InstallSystemFiles(BRENNA_SYSTEM_STAGE, &why) ||
            !brtest::AddSamplePrinter(u"brenna Colour", "brc5150"))
            std::abort();
        std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
        itm_InitModulePaths(kModule, module.c_str());
        if (!itm_LoadSettingsLibrary(kModule) || !OpenPrinterW(const_cast<LPWSTR>(u"brenna Colour"), &printer, nullptr))
            std::abort();
        sheet = static_cast<SheetState *>(GlobalAlloc(GPTR, sizeof(SheetState)));
        sheet->printer = printer;
        sheet->model = ddd_OpenSession(printer);
        if (!sheet->model || !pge_AllocSettingsCopy(&settings) ||
            !itm_BuildDefaultSettings(sheet->model, settings.document, settings.device, u"brenna Colour"))
            std::abort();
        pge_LoadModelOptions(sheet);
    }
    ~Sheet()
    {
        pge_FreeSettingsCopy(&settings);
        pge_FreeTitleStrings(sheet);
        ddd_CloseSession(sheet->model);
        GlobalFree(sheet);
        ClosePrinter(printer);
        itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Sheet &TheSheet()
{
    static Sheet sheet;
    return sheet;
}

// The document sheet's page list, the page cache made from it and the tab records, freed again.
void BM_DocumentSheetPages(benchmark::State &state)
{
    Sheet &s = TheSheet();
    for (auto _ : state) {
        INT count = 0, pages = 0;
        const PageLink **list = pge_AllocSheetPageList(PGE_LIST_DOCUMENT, s.sheet, &count);
        pge_CollectSheetPages(PGE_LIST_DOCUMENT, s.sheet, list);
        PageCache *cache = pge_CreatePageCache(list, count);
        PROPSHEETPAGEW *records = pge_BuildPropSheetPages(list, s.sheet, count, &pages);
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
    Sheet &s = TheSheet();
    for (auto _ : state) {
        FontFamilyList *list = ctl_BuildFontFamilyList(s.sheet->model);
        benchmark::DoNotOptimize(list);
        uut_FreeFontList(list);
    }
}
BENCHMARK(BM_FontFamilyList);

// The zoom of A4 on A5 with the model's paper records.
void BM_ZoomPercent(benchmark::State &state)
{
    Sheet &s = TheSheet();
    for (auto _ : state) {
        INT percent = 0;
        ctl_ComputeZoomPercent(s.sheet->model, s.settings.document, s.settings.device, 9, 11, ITEM_TYPE_SHORT,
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
