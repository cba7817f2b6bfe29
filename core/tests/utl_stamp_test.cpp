// Stamp placement (aligned, turned, tiled, degenerate boxes), point mapping,
// binding edge, staple and punch positions by layout, and the forms bridge.
#include "utl_stamp.h"

#include "sto_testing.h"

#include <cmath>

namespace {

using brtest::W;

// Tolerance for positions, which are computed in float. The matrix entries are held to a tighter
// 1e-5 below.
const float kEps = 0.01f;

TEST(UtlStampLayout, AlignedPlacements)
{
    struct Case {
        const char *what;
        SHORT angle;
        WORD mode;
        WORD alignment;
        float ox, oy;
    };
    // Centred, the origin is (1000 - 200) / 2 = 400 and (800 - 100) / 2 = 350. Turned by 90
    // degrees the box covers 100 x 200, and its origin moves down by the width, 200, so that the
    // turned box starts at the page's top. Turned by 180 about its centre, the origin lands on the
    // opposite corner, so the left, top case gives (200, 100) and the centred one (400 + 200, 350
    // + 100).
    const StampSize page = {1000, 800}, box = {200, 100};
    const float s30 = 0.5f;
    const Case cases[] = {
        {"centre, middle", 0, 0, 0x0202, 400, 350},
        {"left, top", 0, 0, 0x0101, 0, 0},
        {"right, bottom", 0, 0, 0x0303, 800, 700},
        {"90 degrees: origin (0, W)", 90, 0, 0x0101, 0, 200},
        {"-30 degrees: origin (H sin 30, 0)", -30, 0, 0x0101, 100 * s30, 0},
        {"turned about the centre, 180", 180, STAMP_MODE_CENTRE_TURN, 0x0101, 200, 100},
        {"turned about the centre aligns W x H", 180, STAMP_MODE_CENTRE_TURN, 0x0202, 600, 450},
    };
    for (const Case &c : cases) {
        StampLayout l;
        EXPECT_EQ(utl_LayoutStamp(&page, &box, c.angle, c.mode, c.alignment, &l), 1) << c.what;
        EXPECT_NEAR(l.originX, c.ox, kEps) << c.what;
        EXPECT_NEAR(l.originY, c.oy, kEps) << c.what;
        // 0 columns marks a single aligned placement, as opposed to tiling.
        EXPECT_EQ(l.columns, 0) << c.what;
        // The matrix must be a pure turn, so these four values hold for each mode and alignment.
        double a = c.angle * 3.1415926536 / 180;
        EXPECT_NEAR(l.matrix[0], cos(a), 1e-5) << c.what;
        EXPECT_NEAR(l.matrix[1], sin(a), 1e-5) << c.what;
        EXPECT_NEAR(l.matrix[2], -sin(a), 1e-5) << c.what;
        EXPECT_NEAR(l.matrix[3], cos(a), 1e-5) << c.what;
    }
}

TEST(UtlStampLayout, TilingCountsCellsAndGuardsEmptyBoxes)
{
    struct Case {
        const char *what;
        StampSize page, box;
        SHORT angle;
        INT count;
        WORD columns, rows;
    };
    // Alignment 0 tiles the page. Each side is divided by the cell and rounded up: 1000 / 300
    // gives 4, 800 / 300 gives 3, so 12 placements. At 90 degrees the 400 x 100 box counts as 100
    // x 400, which gives 11 x 3 = 33. A side of 0 counts as one cell instead of being divided by.
    // For the tiny box the columns and rows stop at 0xFFFF, and the returned count has its own
    // limit and is not their product.
    const Case cases[] = {
        {"300 x 300 on 1000 x 800", {1000, 800}, {300, 300}, 0, 12, 4, 3},
        {"exact fit takes no extra cell", {900, 600}, {300, 300}, 0, 6, 3, 2},
        {"90 degrees swaps the cell", {1050, 850}, {400, 100}, 90, 33, 11, 3},
        {"empty text box: one placement", {1000, 800}, {0, 0}, 0, 1, 1, 1},
        {"box of no width", {1000, 800}, {0, 100}, 0, 8, 1, 8},
        {"tiny box: the count is limited", {1e9f, 1e9f}, {1e-3f, 1e-3f}, 0, STAMP_MAX_PLACEMENTS, 0xFFFF, 0xFFFF},
    };
    for (const Case &c : cases) {
        StampLayout l;
        EXPECT_EQ(utl_LayoutStamp(&c.page, &c.box, c.angle, 0, 0, &l), c.count) << c.what;
        EXPECT_EQ(l.columns, c.columns) << c.what;
        EXPECT_EQ(l.rows, c.rows) << c.what;
    }
    StampLayout l;
    StampSize s = {1, 1};
    // A null argument gives -1, which cannot be mistaken for a count.
    EXPECT_EQ(utl_LayoutStamp(nullptr, &s, 0, 0, 0, &l), -1);
    EXPECT_EQ(utl_LayoutStamp(&s, nullptr, 0, 0, 0, &l), -1);
    EXPECT_EQ(utl_LayoutStamp(&s, &s, 0, 0, 0, nullptr), -1);
}

TEST(UtlStampLayout, PointsMapThroughMatrixAndTiles)
{
    StampSize page = {1000, 800}, box = {300, 300};
    StampLayout l;
    ASSERT_EQ(utl_LayoutStamp(&page, &box, 0, 0, 0, &l), 12);
    StampPoint p = {10, 20}, out;
    struct Case {
        WORD placement;
        INT rc;
        float x, y;
    };
    // Placements run along the rows, 4 to a row: number 11 is column 3, row 2, so (10, 20) maps to
    // 10 + 900 and 20 + 600. Number 12 is the first one past the end.
    const Case cases[] = {{0, 0, 10, 20}, {1, 0, 310, 20}, {4, 0, 10, 320}, {11, 0, 910, 620}, {12, -1, 0, 0}};
    for (const Case &c : cases) {
        // Reset for each case so that a refused call can be seen to leave the point alone.
        out = {-1, -1};
        EXPECT_EQ(utl_MapStampPoint(&l, &p, c.placement, &out), c.rc) << c.placement;
        if (c.rc == 0) {
            EXPECT_NEAR(out.x, c.x, kEps);
            EXPECT_NEAR(out.y, c.y, kEps);
        } else {
            EXPECT_EQ(out.x, -1);  // nothing written
        }
    }
    StampLayout r;
    // One aligned placement accepts index 0 only, although its column count is 0.
    ASSERT_EQ(utl_LayoutStamp(&page, &box, 90, 0, 0x0101, &r), 1);
    ASSERT_EQ(utl_MapStampPoint(&r, &p, 0, &out), 0);
    EXPECT_NEAR(out.x, 20, kEps);   // x cos + y sin
    EXPECT_NEAR(out.y, 290, kEps);  // -x sin + y cos + W
    EXPECT_EQ(utl_MapStampPoint(&r, &p, 1, &out), -1);
    EXPECT_EQ(utl_MapStampPoint(nullptr, &p, 0, &out), -1);
    EXPECT_EQ(utl_MapStampPoint(&r, nullptr, 0, &out), -1);
    EXPECT_EQ(utl_MapStampPoint(&r, &p, 0, nullptr), -1);
}

TEST(UtlFinishing, BindingEdgeByLayout)
{
    struct Case {
        WORD orientation, pages, logical;
        INT rc;
        WORD physical;
    };
    // The same logical edge maps to a different physical one as the layout changes: edge 1 in
    // orientation 1 gives 6 for one page and 5 for eight. Return value 1 marks a combination
    // without a mapping, such as 6 pages, edge 5 or orientation 3. Logical 0 gives 0 before the
    // page count matters, so even 3 pages pass.
    const Case cases[] = {
        {2, 2, 3, 0, 1}, {2, 4, 3, 0, 3}, {2, 6, 3, 1, 0}, {1, 1, 1, 0, 6}, {1, 8, 1, 0, 5}, {1, 16, 2, 0, 8},
        {1, 32, 4, 0, 7}, {2, 1, 4, 0, 7}, {2, 32, 2, 0, 8}, {1, 3, 0, 0, 0},  // logical 0 at once
        {1, 1, 5, 1, 0}, {3, 1, 1, 1, 0},
    };
    for (const Case &c : cases) {
        FinishingLayout l = {c.orientation, c.pages, c.logical};
        WORD physical = 0xEEEE;
        EXPECT_EQ(utl_MapBindingEdge(&l, &physical), c.rc) << c.orientation << "/" << c.pages << "/" << c.logical;
        if (c.rc == 0) {
            EXPECT_EQ(physical, c.physical) << c.orientation << "/" << c.pages << "/" << c.logical;
        }
    }
    WORD w;
    EXPECT_EQ(utl_MapBindingEdge(nullptr, &w), 1);
}

TEST(UtlFinishing, StapleAndPunchByLayout)
{
    struct Case {
        WORD target, orientation, pages, logical;
        INT rc;
        SHORT physical;
    };
    // The target takes part in the choice: 0x0103 on a single page maps to 2 for staples and is
    // refused for punching. Logical 0 maps to 0. The last case passes an item id in place of a
    // finisher target and must be refused.
    const Case cases[] = {
        {FINISHER_TARGET_STAPLE, 1, 1, 0x0103, 0, 2},  {FINISHER_TARGET_STAPLE, 1, 2, 0x0103, 0, 4},
        {FINISHER_TARGET_PUNCH, 1, 1, 0x0103, 1, 0},   {FINISHER_TARGET_STAPLE, 1, 1, 0x0606, 0, 9},
        {FINISHER_TARGET_STAPLE, 2, 8, 0x0606, 0, 9},  {FINISHER_TARGET_PUNCH, 2, 2, 0x0606, 0, 5},
        {FINISHER_TARGET_STAPLE, 1, 1, 0x0707, 0, 10}, {FINISHER_TARGET_STAPLE, 1, 1, 0, 0, 0},
        {FINISHER_TARGET_STAPLE, 1, 1, 0x0101, 0, 3},  {FINISHER_TARGET_PUNCH, 2, 1, 0x0101, 0, 3},
        {FINISHER_TARGET_PUNCH, 1, 2, 0x0404, 0, 4},   {FINISHER_TARGET_STAPLE, 1, 3, 0x0101, 1, 0},
        {FINISHER_TARGET_STAPLE, 1, 1, 0x0999, 1, 0},  {ITEM_STAPLE_POSITION, 1, 1, 0x0101, 1, 0},
    };
    for (const Case &c : cases) {
        FinishingLayout l = {c.orientation, c.pages, c.logical};
        // A value that no case expects, so a refused call can be seen to leave the result
        // unwritten.
        SHORT physical = 0x7EEE;
        EXPECT_EQ(utl_MapFinisherPosition(c.target, &l, &physical), c.rc) << c.target << " " << std::hex << c.logical;
        if (c.rc == 0)
            EXPECT_EQ(physical, c.physical) << c.target << " " << std::hex << c.logical;
        else
            EXPECT_EQ(physical, 0x7EEE);
    }
}

TEST(UtlFinishing, TableSearchStopsAtAnOddClass)
{
    const PositionRow rows[] = {{1, 3, 7, 0}, {1, 1, 5, 0}, {0, 99, 0, 0}};
    // The layout's logical value is 0, which neither of the first two rows holds; the search must
    // end with 1, not run past the array.
    FinishingLayout l = {1, 1, 0};
    WORD result = 0;
    EXPECT_EQ(utl_LookupPositionTable(rows, &l, &result), 1);
    l.orientation = 2;
    EXPECT_EQ(utl_LookupPositionTable(rows, &l, &result), 1);  // none for landscape
}

using UtlFormsTest = stotest::StoreFixture;

TEST_F(UtlFormsTest, FormsAndPaperIds)
{
    // Form indexes count from 1, so form 9 is element 8 of the enumerated array and 0 is no form.
    EXPECT_EQ(utl_IsBuiltinForm(printer_, 0), 0);
    EXPECT_EQ(utl_IsBuiltinForm(printer_, 9), 1);
    FORM_INFO_1W *forms = nullptr;
    DWORD needed = 0, returned = 0;
    // The names that pName points to lie in the same block as the array, so it is freed only after
    // the last comparison.
    ASSERT_EQ(utl_EnumFormsAlloc(printer_, &forms, &needed, &returned), 1);
    ASSERT_GE(returned, 9u);
    LPWSTR name = nullptr;
    EXPECT_EQ(utl_CopyFormName(printer_, 9, &name), 1);
    EXPECT_EQ(std::u16string(name), std::u16string(forms[8].pName));
    GlobalFree(name);
    // One past the last form gives 2 and sets the pointer to null, so the name freed just above is
    // not left behind in it.
    EXPECT_EQ(utl_CopyFormName(printer_, (WORD)(returned + 1), &name), 2);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(utl_CopyFormName(printer_, 1, nullptr), 10);
    EXPECT_EQ(utl_GetFormName(printer_, 0), nullptr);
    GlobalFree(forms);

    // A model with a paper-size feature: A4 (9) linked to the paper named "A4".
    MbdModel m = dddtest::RichModel();
    // The model must be written before the session is opened on the printer.
    Write(m);
    ModelSession *rich = ddd_OpenSession(printer_);
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(utl_ModelHasPaperId(rich, 9), 1);
    EXPECT_EQ(utl_ModelHasPaperId(rich, 1), 0);
    EXPECT_EQ(utl_PaperIdToFormIndex(9), 9);
    INT paper = -1;
    // The status is in the low word of the result, so the rest is masked off before comparing.
    EXPECT_EQ(utl_FormIndexToPaperId(printer_, 9, &paper) & 0xFFFF, 1);
    EXPECT_EQ(paper, 9);
    // Starting from -1 shows that a failed lookup writes 0.
    paper = -1;
    EXPECT_NE(utl_FormIndexToPaperId(printer_, 1, &paper) & 0xFFFF, 1);  // Letter: not a paper of this model
    EXPECT_EQ(paper, 0);
    ddd_CloseSession(rich);

    // A non-null start value shows that the failing call clears the pointer, so a caller may test
    // or free it afterwards.
    FORM_INFO_1W *none = (FORM_INFO_1W *)1;
    EXPECT_EQ(utl_EnumFormsAlloc(nullptr, &none, &needed, &returned), 3);
    EXPECT_EQ(none, nullptr);
}

} // namespace
