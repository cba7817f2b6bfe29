// Fuzz target of the per-user data as the registry returns it: favourites
// (their order, settings, names, comments, flags and margins), stamps, and the
// paper margins per user and per printer. Byte 0 picks the readers' buffer
// sizes and margin order; the rest is a store script (see fuzz_printer_testing.h).
#include "fuzz_printer_testing.h"

#include "sto_fav.h"
#include "sto_margin.h"
#include "sto_stamp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using fuzzprinter::StoreName;

// Sixteen rows, so that a name byte carries numbers 0 to 15 (favourite
// numbers, paper ids, stamp names and chunk numbers).
const StoreName kRows[16] = {
    {true, u"Favorite", u"UserIndex", nullptr},
    {true, u"Favorite\\UserSel%2u", u"DEVMODE", nullptr},
    {true, u"Favorite\\UserSel%2u", u"Name", nullptr},
    {true, u"Favorite\\UserSel%2u", u"Comment", nullptr},
    {true, u"Favorite\\UserSel%2u", u"Flag", nullptr},
    {true, u"Favorite\\UserSel%2u\\PaperMargin", u"Num", nullptr},
    {true, u"Favorite\\UserSel01\\PaperMargin", u"%u", nullptr},
    {true, u"Stamps", u"Stamp %u", nullptr},
    {true, u"Stamps", u"Stamp Version", nullptr},
    {true, u"Stamps\\Others", u"Stamp Version", nullptr},
    {true, u"Paper Margin", u"%u", nullptr},
    {false, nullptr, u"PaperMarginArray%u", u"PaperMarginArraySize"},
    {true, u"Stamps", u"%u", nullptr},
    {true, u"Favorite\\UserSel%2u", u"DEVMODE", nullptr},
    {true, u"Stamps", u"Stamp %u", nullptr},
    {true, u"Paper Margin", u"%u", nullptr},
};

const LPCWSTR kMachinePrefix = TEXT("Software\\Brenna\\Machine\\");

void ReadFavorites(fuzzprinter::Printer &p, DWORD capacity, SHORT kind)
{
    WORD order[40] = {0};
    sto_ReadFavoriteOrder(p.printer, p.session, order, capacity);
    auto settings = std::make_unique<DocumentSettings>();
    for (WORD n = 0; n < 4; ++n) {
        WCHAR name[FAVORITE_NAME_CHARS + 1];
        WCHAR comment[FAVORITE_COMMENT_CHARS + 1];
        name[FAVORITE_NAME_CHARS] = comment[FAVORITE_COMMENT_CHARS] = 0xBEEF;
        DWORD flag = 0;
        if (sto_ReadFavorite(p.printer, p.session, &p.defaults, &p.device, n, settings.get(), name, comment, &flag,
                             32) &&
            (lstrlenW(name) >= FAVORITE_NAME_CHARS || lstrlenW(comment) >= FAVORITE_COMMENT_CHARS))
            std::abort();
        if (name[FAVORITE_NAME_CHARS] != 0xBEEF || comment[FAVORITE_COMMENT_CHARS] != 0xBEEF)
            std::abort();  // written past the caller's buffers
        HKEY key = nullptr;
        if (sto_OpenFavoriteMarginKey(p.printer, p.session, &key, n) && key) {
            WCHAR value[257];
            value[256] = 0xBEEF;
            MarginSet margins;
            for (DWORD index = 0; index < 6; ++index)
                sto_ReadFavoriteMarginAt(p.printer, key, index, kind, value, &margins);
            if (value[256] != 0xBEEF)
                std::abort();
            sto_ReadFavoriteMargin(p.printer, key, TEXT("9"), kind, &margins);
            RegCloseKey(key);
        }
    }
}

void ReadStamps(fuzzprinter::Printer &p, DWORD room)
{
    WORD count = 0;
    sto_CountStamps(p.printer, &count, p.session);
    // The list at the chosen size, with a guard behind it; then whole.
    std::vector<BYTE> small(room + 2, 0xA5);
    DWORD size = room;
    WORD listed = 0;
    sto_ListStampNames(p.printer, reinterpret_cast<LPWSTR>(small.data()), &listed, &size, p.session);
    if (small[room] != 0xA5 || small[room + 1] != 0xA5)
        std::abort();
    std::vector<WCHAR> names(MAX_STAMPS * (STAMP_NAME_CHARS + 8) + 1, 0);
    size = static_cast<DWORD>(names.size() * sizeof(WCHAR));
    if (sto_ListStampNames(p.printer, names.data(), &listed, &size, p.session) != STAMP_OK)
        return;
    int seen = 0;
    for (const WCHAR *name = names.data(); *name && seen < MAX_STAMPS + 8; name += lstrlenW(name) + 1, ++seen) {
        if (name >= names.data() + names.size())
            std::abort();
        StampRecord stamp;
        if (sto_GetStamp(p.printer, name, &stamp, FALSE, p.session) == STAMP_OK) {
            if (lstrlenW(stamp.name) >= STAMP_NAME_CHARS || lstrlenW(stamp.text) >= STAMP_TEXT_CHARS ||
                lstrlenW(stamp.font.lfFaceName) >= LF_FACESIZE)
                std::abort();  // a stamp handed out has terminated texts
            sto_CompareStamp(p.printer, &stamp, p.session);
        }
        sto_StampExists(p.printer, name, p.session);
    }
}

void ReadMargins(fuzzprinter::Printer &p, SHORT kind)
{
    PaperMarginTable *table = sto_LoadPaperMarginTable(p.printer);
    if (table && table->count * sizeof(PaperMarginEntry) > table->byteSize)
        std::abort();
    static const WORD kPapers[] = {1, 9, 0, 3, 0xFFFF};
    for (WORD paper : kPapers) {
        MarginSet margins;
        sto_FindPaperMargin(p.printer, table, paper, &margins);
        sto_GetPaperMarginInOrder(p.printer, paper, &margins, table, kind);
        sto_ReadUserPaperMargin(p.printer, p.session, kMachinePrefix, paper, &margins);
        sto_ReadUserPaperMarginInOrder(p.printer, p.session, paper, &margins, kMachinePrefix, kind);
    }
    if (table)
        sto_FreePaperMarginTable(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    fuzzprinter::Printer &p = fuzzprinter::Get();
    const BYTE pick = static_cast<BYTE>(fuzzprinter::Take(data, size, 1));
    fuzzprinter::StoreValues(p, kRows, 16, data, size);
    const SHORT kind = static_cast<SHORT>(pick & 3);
    ReadFavorites(p, (pick >> 2) & 1 ? 2 : 32, kind);
    ReadStamps(p, static_cast<DWORD>(pick >> 3) * 8);
    ReadMargins(p, kind);
    fuzzprinter::RestoreStore(p);
    return 0;
}

// Seeds: favourites, stamps and margins as the store writes them, read back
// from the registry and printer data into store scripts.
extern "C" int BrennaFuzzWriteSeeds(const char *dir)
{
    using namespace fuzzprinter;
    Printer &p = Get();
    RestoreStore(p);
    // Two favourites with margins, a stamp of the user's, margins per user and per printer.
    DWORD flag = 1;
    WORD order[2] = {2, 1};
    MarginSet wide = {{50, 60, 70, 80}};
    StampRecord stamp;
    sto_BuildBuiltinStamp(&stamp, &STO_BUILTIN_STAMPS[0]);
    std::memcpy(stamp.name, u"Stamp 3", 16);
    std::memcpy(stamp.text, u"DRAFT", 12);
    PaperMarginTable table = {};
    if (!sto_WriteFavorite(p.printer, p.session, 1, &p.defaults, TEXT("Office"), TEXT("two-sided"), &flag) ||
        !sto_WriteFavorite(p.printer, p.session, 2, &p.defaults, TEXT("Draft"), TEXT(""), &flag) ||
        !sto_WriteFavoriteOrder(p.printer, p.session, order, 2) ||
        !sto_WriteFavoriteMarginCount(p.printer, p.session, 1, 1) ||
        sto_WriteUserPaperMargin(p.printer, p.session, kMachinePrefix, 9, &wide) != MARGIN_OK ||
        sto_WriteStamp(p.printer, &stamp, p.session) != STAMP_OK ||
        sto_PutPaperMarginEntry(p.printer, &table, 9, &wide) != MARGIN_OK ||
        sto_SavePaperMarginTable(p.printer, &table) != MARGIN_OK)
        return 0;
    HKEY key = nullptr;
    if (sto_OpenFavoriteMarginKey(p.printer, p.session, &key, 1) && key) {
        UserPaperMargin stored = {9, wide};
        RegSetValueExW(key, TEXT("9"), 0, REG_BINARY, reinterpret_cast<const BYTE *>(&stored), sizeof(stored));
        RegCloseKey(key);
    }
    if (table.entries)
        GlobalFree(table.entries);
    // One seed of each kind of data, read back from where the store put it.
    struct Kind {
        const char *name;
        BYTE pick;
        unsigned firstRow, lastRow;
    };
    const Kind kKinds[] = {{"favorites", 0x40, 0, 6}, {"stamps", 0x81, 7, 9}, {"margins", 0x02, 10, 11}};
    std::vector<std::vector<BYTE>> seeds;
    for (const Kind &kind : kKinds) {
        seeds.emplace_back(1, kind.pick);
        PutStoredRows(p, kRows, 16, kind.firstRow, kind.lastRow, seeds.back());
    }
    RestoreStore(p);
    for (size_t i = 0; i < seeds.size(); ++i)
        if (!WriteSeed(dir, kKinds[i].name, seeds[i]))
            return 0;
    return 1;
}
