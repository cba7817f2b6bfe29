// The control data lists of a session: one record per (control, key window)
// in each of the three lists, other list numbers refused, the record freed on
// removal and the data left to its owner.
#include "pge_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace pgetest;

// Adds, finds and removes control data records on windows opened by the page fixture, with local
// variables as the data. One test follows the records in order: a table of adds, lookups of what
// was kept, then removals until the heap block count is back where it began.
class PgeControlData : public PageFixture {};

TEST_F(PgeControlData, OneRecordPerControlAndKeyWindowInEachList)
{
    HWND page = OpenPage();
    HWND other = OpenPage();
    // Counted after both pages are open and before the first add, so only the records' own blocks
    // can change it.
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    int a = 1, b = 2, c = 3;
    struct Case {
        INT list;
        INT control;
        HWND key;
        void *data;
        // 0 means a new record, 2 a pair already held, and -1 a refusal: null data, even for a
        // held pair, or a list outside 0 to 2.
        INT answer;
    } cases[] = {
        {0, ID_COMBO, page, &a, 0},  {0, ID_COMBO, page, &b, 2},  {0, ID_COMBO, other, &b, 0},
        {1, ID_COMBO, page, &c, 0},  {2, ID_LIST, page, &a, 0},   {2, ID_LIST, page, nullptr, -1},
        {3, ID_LIST, page, &a, -1},  {-1, ID_LIST, page, &a, -1},
    };
    for (const Case &k : cases)
        EXPECT_EQ(pge_AddControlData(k.list, page, k.control, k.key, k.data), k.answer) << k.list << " " << k.control;
    EXPECT_EQ(pge_FindControlData(0, page, ID_COMBO, page), &a) << "the first record stays";
    EXPECT_EQ(pge_FindControlData(0, page, ID_COMBO, other), &b);
    EXPECT_EQ(pge_FindControlData(1, page, ID_COMBO, page), &c);
    EXPECT_EQ(pge_FindControlData(1, page, ID_LIST, page), nullptr);
    EXPECT_EQ(pge_GetControlDataList(3, page), nullptr);
    EXPECT_EQ(pge_GetControlDataList(0, Owner()), nullptr) << "no session";
    EXPECT_EQ(*pge_GetControlDataList(2, page), Session()->controlData[2]);

    EXPECT_EQ(pge_RemoveControlData(0, page, ID_COMBO, page), 1);
    // The record went with the first removal, so the repeat finds nothing and answers 0.
    EXPECT_EQ(pge_RemoveControlData(0, page, ID_COMBO, page), 0);
    EXPECT_EQ(pge_FindControlData(0, page, ID_COMBO, other), &b);
    EXPECT_EQ(pge_RemoveControlData(0, page, ID_COMBO, other), 1);
    EXPECT_EQ(pge_RemoveControlData(1, page, ID_COMBO, page), 1);
    EXPECT_EQ(pge_RemoveControlData(2, page, ID_LIST, page), 1);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
    EXPECT_EQ(a + b + c, 6) << "the data is never freed by the lists";
}

} // namespace
