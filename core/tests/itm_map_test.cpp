// Self-check of the item map: counts, bounds, ids inside their rows, and that
// entries share bytes only where the layout says they view the same words.
#include <windows.h>

#include "itm.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// One map entry with the bytes it covers in its block, from begin up to but not including end.
// Offsets compare only between entries of the same kind.
struct Placed {
    WORD item;
    WORD kind;
    WORD type;
    ULONGLONG begin;
    ULONGLONG end;
};

std::vector<Placed> AllEntries()
{
    // Two end markers stop the walk: a row without entries ends the map, and item 0 ends a row's
    // entries.
    std::vector<Placed> all;
    for (const ItemMapRange *row = itm_ItemMap; row->entries; ++row)
        for (const ItemMapEntry *e = row->entries; e->item; ++e)
            all.push_back({e->item, row->kind, e->type, e->offset, e->offset + itm_EntryFieldSize(e)});
    return all;
}

bool InRange(WORD item, WORD first, WORD last)
{
    // Both ends belong to the range.
    return item >= first && item <= last;
}

// The six runs of 32 flags that share one word, with the DWORD item that views
// the word (0 when none).
struct FlagRun {
    WORD kind;
    WORD first;
    ULONGLONG offset;
    WORD wordItem;
};
// Each run covers 32 ids in a row: 1281 to 1312 are the bits of the word at offset 288, and 1313
// starts the next word at 292. Item 260 views that first word as a whole.
const FlagRun kRuns[] = {
    {BLOCK_DEVMODE, 1281, 288, 260}, {BLOCK_DEVMODE, 1313, 292, 261}, {BLOCK_DEVMODE, 1345, 1516, 462},
    {BLOCK_DEVICE, 4097, 8, 0},      {BLOCK_DEVICE, 4129, 4444, 0},   {BLOCK_DEVICE, 4609, 2988, 0},
};

// Group an entry belongs to for sharing bytes; entries of one group may overlap.
int ShareGroup(const Placed &p)
{
    // The bound is the number of runs in kRuns. If a run is added there it must be raised too, or
    // the new flags would be reported as overlapping.
    for (int r = 0; r < 6; ++r) {
        const FlagRun &run = kRuns[r];
        // The non-zero test keeps the 0 of a run without a word item from being taken for an item
        // id.
        if (p.kind == run.kind && (InRange(p.item, run.first, run.first + 31) || (run.wordItem && p.item == run.wordItem)))
            return 100 + r;
    }
    // The fixed groups below all lie in the DEVMODE block. Their numbers stay under 100, so they
    // cannot meet those of the flag runs.
    if (p.kind == BLOCK_DEVMODE) {
        if (p.item == 304 || InRange(p.item, 305, 319))
            return 1;  // stamp font and its fields
        if (p.item == 357 || InRange(p.item, 358, 372))
            return 2;  // annotation font and its fields
        if (p.item == 297 || p.item == 298)
            return 3;
        if (InRange(p.item, 392, 394))
            return 4;
        if (InRange(p.item, 395, 397))
            return 5;
        if (InRange(p.item, 398, 400))
            return 6;
        if (InRange(p.item, 401, 403))
            return 7;
        // Item 14 is a DWORD at offset 90, so it covers the two 16-bit fields at 90 and 92.
        if (p.item == 14 || p.item == 15 || p.item == 20)
            return 8;  // the resolution pair over dmPrintQuality and dmColor
    }
    // 0 means that the entry may not share its bytes with any other.
    return 0;
}

TEST(ItemMap, HoldsTwelveRowsOf730ItemsWithUniqueIds)
{
    int rows = 0;
    while (itm_ItemMap[rows].entries)
        ++rows;
    EXPECT_EQ(rows, (int)ITM_MAP_ROWS);
    // The end row is zero in these fields as well, not just in its entries pointer.
    EXPECT_EQ(itm_ItemMap[rows].kind, 0);
    EXPECT_EQ(itm_ItemMap[rows].firstItem, 0);
    std::vector<Placed> all = AllEntries();
    EXPECT_EQ(all.size(), ITM_MAP_ITEMS);
    std::set<WORD> ids;
    for (const Placed &p : all)
        EXPECT_TRUE(ids.insert(p.item).second) << "item " << p.item << " listed twice";
    // Entries per row, in map order. They add up to the 730 items, so moving an item between rows
    // shows up here even though the total stays the same.
    const int kCounts[] = {45, 46, 47, 28, 18, 96, 70, 74, 32, 71, 178, 25};
    for (int r = 0; r < rows; ++r) {
        int n = 0;
        for (const ItemMapEntry *e = itm_ItemMap[r].entries; e->item; ++e) {
            ++n;
            EXPECT_TRUE(InRange(e->item, itm_ItemMap[r].firstItem, itm_ItemMap[r].lastItem))
                << "item " << e->item << " outside row " << r;
        }
        EXPECT_EQ(n, kCounts[r]) << "row " << r;
    }
}

TEST(ItemMap, EveryEntryLiesInsideItsBlock)
{
    for (const Placed &p : AllEntries()) {
        EXPECT_GT(p.end, p.begin) << "item " << p.item << " has no size";
        // end is one past the last byte, so an entry may end exactly at the size of its block.
        EXPECT_LE(p.end, itm_BlockPartSize(p.kind)) << "item " << p.item << " runs past its block";
        EXPECT_NE(p.type, ITEM_TYPE_FLOAT) << "item " << p.item;
        EXPECT_TRUE(p.type >= ITEM_TYPE_FLAG && p.type <= ITEM_TYPE_INT) << "item " << p.item;
    }
}

TEST(ItemMap, EntriesShareBytesOnlyWhereTheLayoutViewsOneWord)
{
    std::vector<Placed> all = AllEntries();
    for (size_t i = 0; i < all.size(); ++i) {
        // Starting at i + 1 compares each pair once and never an entry with itself.
        for (size_t j = i + 1; j < all.size(); ++j) {
            const Placed &a = all[i];
            const Placed &b = all[j];
            // Entries that merely touch do not overlap: item 1 covers bytes 0 to 63 and item 2
            // starts at 64.
            if (a.kind != b.kind || a.end <= b.begin || b.end <= a.begin)
                continue;
            int g = ShareGroup(a);
            // Two ordinary entries both have group 0, so equality alone would let them overlap.
            // The group must also be non-zero.
            EXPECT_TRUE(g != 0 && g == ShareGroup(b)) << "items " << a.item << " and " << b.item << " overlap";
        }
    }
}

TEST(ItemMap, FlagRunsTakeOneBitEachOfTheirWord)
{
    for (const FlagRun &run : kRuns) {
        for (WORD k = 0; k < 32; ++k) {
            // 99 is no block kind in use here, so a lookup that leaves kind unwritten fails the
            // check below.
            WORD kind = 99;
            const ItemMapEntry *e = itm_FindEntry((WORD)(run.first + k), &kind);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(kind, run.kind);
            EXPECT_EQ(e->type, ITEM_TYPE_FLAG);
            EXPECT_EQ(e->offset, run.offset);
            // The bit follows the position in the run: 1281 is bit 0 and 1312 is bit 31, and 1313
            // starts again at bit 0 of its own word.
            EXPECT_EQ(itm_FlagBit(e), k) << "item " << run.first + k;
        }
    }
    // Flags with a word of their own use its bit 0.
    for (WORD item : {5168, 5173, 5186, 5648, 5650, 8201, 8206})
        EXPECT_EQ(itm_FlagBit(itm_FindEntry(item, nullptr)), 0u) << item;
}

TEST(ItemMap, NamedItemsStandWhereTheRestOfTheDriverReadsThem)
{
    struct Case {
        WORD item;
        WORD kind;
        WORD type;
        ULONGLONG offset;
        ULONGLONG maxSize;
    };
    // maxSize is in bytes and non-zero for the string items alone; types of fixed size have 0.
    // Offsets count from the start of the block, so 257, the first private item, stands at 220.
    // Entries need not be aligned: item 14 is a DWORD at 90 and item 329 starts at 693. Moving any
    // of them breaks code that reads the blocks at these places.
    const Case kCases[] = {
        {1, BLOCK_DEVMODE, ITEM_TYPE_STRING, 0, 64},      {2, BLOCK_DEVMODE, ITEM_TYPE_WORD, 64, 0},
        {5, BLOCK_DEVMODE, ITEM_TYPE_WORD, 70, 0},        {12, BLOCK_DEVMODE, ITEM_TYPE_SHORT, 86, 0},
        {14, BLOCK_DEVMODE, ITEM_TYPE_DWORD, 90, 0},      {19, BLOCK_DEVMODE, ITEM_TYPE_STRING, 102, 64},
        {25, BLOCK_DEVMODE, ITEM_TYPE_DWORD, 200, 0},     {257, BLOCK_DEVMODE, ITEM_TYPE_WORD, 220, 0},
        {259, BLOCK_DEVMODE, ITEM_TYPE_STRING, 224, 64},  {285, BLOCK_DEVMODE, ITEM_TYPE_SHORT, 350, 0},
        {298, BLOCK_DEVMODE, ITEM_TYPE_STRING, 382, 66},  {304, BLOCK_DEVMODE, ITEM_TYPE_LOGFONT, 588, 0},
        {321, BLOCK_DEVMODE, ITEM_TYPE_BYTE, 681, 0},     {329, BLOCK_DEVMODE, ITEM_TYPE_STRING, 693, 49},
        {336, BLOCK_DEVMODE, ITEM_TYPE_BYTE, 750, 0},     {374, BLOCK_DEVMODE, ITEM_TYPE_STRING, 930, 258},
        {439, BLOCK_DEVMODE, ITEM_TYPE_BYTE, 1484, 0},    {465, BLOCK_DEVMODE, ITEM_TYPE_BYTE, 1540, 0},
        {1793, BLOCK_EXTENDED, ITEM_TYPE_WORD, 0, 0},     {1829, BLOCK_EXTENDED, ITEM_TYPE_STRING, 2072, 256},
        {1828, BLOCK_EXTENDED, ITEM_TYPE_LONG, 2064, 0},  {1862, BLOCK_EXTENDED, ITEM_TYPE_BYTE, 3808, 0},
        {4362, BLOCK_DEVICE, ITEM_TYPE_BYTE, 4460, 0},    {5121, BLOCK_DEVICE, ITEM_TYPE_STRING, 18, 66},
        {5161, BLOCK_DEVICE, ITEM_TYPE_STRING, 3120, 34}, {5198, BLOCK_DEVICE, ITEM_TYPE_WORD, 4484, 0},
        {5908, BLOCK_DEVICE, ITEM_TYPE_WORD, 3768, 0},    {5948, BLOCK_DEVICE, ITEM_TYPE_STRING, 3772, 64},
        {6219, BLOCK_DEVICE, ITEM_TYPE_WORD, 1756, 0},    {6410, BLOCK_DEVICE, ITEM_TYPE_STRING, 2934, 50},
        {8202, BLOCK_DEVICE, ITEM_TYPE_WORD, 0, 0},       {8205, BLOCK_DEVICE, ITEM_TYPE_DWORD, 1124, 0},
    };
    for (const Case &c : kCases) {
        WORD kind = 99;
        const ItemMapEntry *e = itm_FindEntry(c.item, &kind);
        // Stops the test at a missing item, because the checks after it read through the pointer.
        ASSERT_NE(e, nullptr) << c.item;
        EXPECT_EQ(kind, c.kind) << c.item;
        EXPECT_EQ(e->type, c.type) << c.item;
        EXPECT_EQ(e->offset, c.offset) << c.item;
        EXPECT_EQ(e->maxSize, c.maxSize) << c.item;
    }
    // These ids lie just outside a range, such as 26, 256, 466, 1792 and 1863, or in a gap, such
    // as 5122. Item 0 must not be found either, since it marks the end of each entry list.
    for (WORD missing : {0, 26, 256, 289, 290, 337, 347, 378, 415, 434, 466, 1792, 1863, 4161, 5122, 5199, 8212, 0x9030})
        EXPECT_EQ(itm_FindEntry(missing, nullptr), nullptr) << missing;
}

} // namespace
