// Speed of the favourites file: the export and the import of one favourite
// that differs from favourite 1 in every setting an export writes, on a page
// window of the colour sample's sheet. Prints the settings the file carries.
#include "pages/fav.h"

#include "pge_testing.h"

#include "dmv.h"
#include "itm.h"
#include "itm_ids.h"
#include "sto.h"
#include "sto_fav.h"

#include <winspool.h>

#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The one file both benchmarks share: the setup exports to it and counts its sections, each timed
// export writes it again, and the import benchmark puts a name into it before reading it back.
const char16_t kPath[] = u"C:\\Temp\\bench-favourite.ini";
const WORD kNumber = 3;

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "fav_file_bench: %s\n", what);
    std::abort();
}

// Each document setting changed where the settings take a change: numbers
// one up (or down), texts another text. The count of changed settings.
int ChangeEverything(DocumentSettings *settings)
{
    int changed = 0;
    // Walks the item map row by row, at most 12 rows, and stops early at the first row that has no
    // block. Within a row the items run until an item number of 0.
    for (DWORD row = 0; row < 12; ++row) {
        WORD kind = 0;
        if (!dmv_GetItemMapRowBlock(row, &kind))
            break;
        if (kind == 2)
            continue;
        for (DWORD j = 0;; ++j) {
            WORD item = dmv_GetItemMapRowItem(row, j);
            if (!item)
                break;
            if (item == ITEM_DM_DEVICE_NAME || item == ITEM_MODEL_NAME || item == ITEM_SELECTED_ENTRY)
                continue;
            WORD type = 0;
            DWORD size = 0;
            ValueSlot was = {};
            // The read supplies the type and size that the write below hands back. An item that
            // cannot be read is passed over and not counted.
            if (itm_GetValue(item, settings, nullptr, &type, &size, &was) != ITM_STATUS_OK ||
                type == ITEM_TYPE_LOGFONT)
                continue;
            ValueSlot value = {};
            WCHAR text[] = u"bench";
            DWORD length = size;
            // The text takes 12 bytes, five letters and the terminator at two bytes each, so a
            // text setting with room for fewer is left as it is.
            if (type == ITEM_TYPE_STRING) {
                if (size < sizeof(text))
                    continue;
                value.pointer = text;
                length = sizeof(text);
            } else {
                // A stored 4 becomes 5. If the setting refuses the new number, it keeps its old
                // one and stays out of the count.
                value.raw = was.raw + 1;
            }
            if (itm_SetValue(item, settings, nullptr, type, length, &value) == ITM_STATUS_OK)
                ++changed;
        }
    }
    return changed;
}

struct Bench {
    pgetest::PageWorld *world;
    HWND page;
};

// The setup runs once, on the first call, and later calls get the same world and page. Both
// benchmarks call this ahead of their loops, which keeps the setup out of the measured time.
Bench &TheBench()
{
    static Bench bench = [] {
        pgetest::PageWorld &world = pgetest::BenchWorld("fav_file_bench");
        CreateDirectoryW(u"C:\\Temp", nullptr);
        SheetState *sheet = world.Sheet();
        // The per-user store needs the printer's identity.
        std::u16string name = pgetest::kPrinter;
        // This handle serves only to get the identity made, which asks for write access; the bytes
        // returned in id are not used. The favourites below are stored through the sheet's own
        // printer handle.
        HANDLE admin = nullptr;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        BYTE id[STO_PRNID_BYTES] = {};
        if (!OpenPrinterW(name.data(), &admin, &all) || !sto_GetPrnIdForWrite(admin, id))
            Die("the printer has no identity");
        ClosePrinter(admin);
        if (!fav_CreateState(sheet))
            Die("no favourites state");
        sheet->favorites->presetCount = 3;
        sheet->favorites->maximumCount = 3 + FAVORITE_EXTRA_COUNT;
        HWND owner = CreateWindowExW(0, u"STATIC", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                     nullptr);
        HWND page = world.OpenPage(owner);
        DocumentSettings *document = world.Session()->current.document;
        // The changes go into a byte copy, so the session's document stays as it was and can be
        // stored as favourite 1, the base that favourite 3 differs from.
        std::vector<BYTE> copy(sizeof(DocumentSettings));
        DocumentSettings *changed = reinterpret_cast<DocumentSettings *>(copy.data());
        CopyMemory(changed, document, sizeof(DocumentSettings));
        DWORD preset = FAV_FLAG_PRESET, user = FAV_FLAG_USER;
        int count = ChangeEverything(changed);
        const WORD order[] = {kNumber, 1};
        // The chain stops at the first failure: the page must have opened, then favourite 1 is
        // stored as a preset, favourite 3 as a user favourite with a two-line comment, and last
        // the order, 3 before 1.
        if (!page || !sto_WriteFavorite(sheet->printer, sheet->model, 1, document, u"Base", u"", &preset) ||
            !sto_WriteFavorite(sheet->printer, sheet->model, kNumber, changed, u"Every", u"a\r\nb", &user) ||
            !sto_WriteFavoriteOrder(sheet->printer, sheet->model, order, 2))
            Die("the favourites cannot be stored");
        if (!fav_ExportFile(page, sheet->model, kNumber, kPath))
            Die("the favourite cannot be exported");
        std::vector<WCHAR> names(65536);
        GetPrivateProfileSectionNamesW(names.data(), (DWORD)names.size(), kPath);
        int sections = 0;
        // The names lie one after another, each with its terminator, and an empty one ends the
        // list: "A", "B", "" counts 2. The buffer starts zeroed, so a file without sections counts
        // 0.
        for (const WCHAR *p = names.data(); *p; p += lstrlenW(p) + 1)
            ++sections;
        std::printf("fav_file_bench: %d settings changed, %d sections in the file\n", count, sections);
        return Bench{&world, page};
    }();
    return bench;
}

void BM_FavouriteExport(benchmark::State &state)
{
    Bench &b = TheBench();
    for (auto _ : state)
        if (!fav_ExportFile(b.page, b.world->Sheet()->model, kNumber, kPath))
            state.SkipWithError("export failed");
}
BENCHMARK(BM_FavouriteExport)->Unit(benchmark::kMillisecond);

void BM_FavouriteImport(benchmark::State &state)
{
    Bench &b = TheBench();
    // The page has no name field: the file is given its name.
    fav_ExportFile(b.page, b.world->Sheet()->model, kNumber, kPath);
    // The name goes in after the export, into the file that leaves behind, and is the one
    // favourite 3 was stored under.
    WritePrivateProfileStringW(u"Header", u"Sel Name", u"Every", kPath);
    // One block serves every pass, so its allocation is not timed; name, comment and number start
    // empty each time.
    std::vector<BYTE> block(sizeof(DocumentSettings));
    for (auto _ : state) {
        WCHAR name[FAV_NAME_CHARS] = {};
        WCHAR *comment = nullptr;
        WORD number = 0;
        if (!fav_ImportFile(b.page, kPath, reinterpret_cast<DocumentSettings *>(block.data()), name, &comment,
                            &number))
            state.SkipWithError("import failed");
        // The comment text belongs to the caller after an import, so it is released on each pass,
        // and that release is part of the measured time.
        GlobalFree(comment);
    }
}
BENCHMARK(BM_FavouriteImport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
