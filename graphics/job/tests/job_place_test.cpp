// Page placement: where each page lands on its sheet for every pages-per-sheet
// value, page order and orientation, with gutters, zoom, alignment, image
// shift, turns and back sides; and the sheet colour state. The geometry is
// built by hand at 254 dots per inch, where a tenth of a millimetre is a dot.
#include "job/job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

namespace {

// A paper of the given size with a centred printable area and margins the size of its offsets.
JobPaperRecord Paper(SHORT w, SHORT h, SHORT pw, SHORT ph)
{
    JobPaperRecord p{};
    p.width = w;
    p.height = h;
    p.printableWidth = pw;
    p.printableHeight = ph;
    p.xOffset = static_cast<SHORT>((w - pw + 1) / 2);
    p.yOffset = static_cast<SHORT>((h - ph + 1) / 2);
    p.marginLeft = p.marginRight = p.xOffset;
    p.marginTop = p.marginBottom = p.yOffset;
    p.duplex = 1;
    return p;
}

// A4 page on A4 paper, one page per sheet, nothing else. A landscape page's
// record holds the paper as it is fed, upright.
PageGeometry A4(INT pages = 1, bool landscape = false)
{
    PageGeometry g{};
    g.paper = Paper(2100, 2970, 2000, 2870);
    g.landscape = landscape;
    g.outputPaper = Paper(2100, 2970, 2000, 2870);
    g.xResolution = g.yResolution = 254;
    g.zoomPercent = 100;
    g.pagesPerSheet = static_cast<WORD>(pages);
    static const struct {
        INT pages;
        WORD columns, rows;
    } kGrids[] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {8, 2, 4}, {16, 4, 4}, {32, 4, 8}};
    for (const auto &grid : kGrids) {
        if (grid.pages == pages) {
            g.columns = grid.columns;
            g.rows = grid.rows;
        }
    }
    g.layoutLandscape = landscape;
    g.gridTurned = pages == 2 || pages == 8 || pages == 32;
    g.sheetTurned = g.layoutLandscape ? !g.gridTurned : g.gridTurned;
    return g;
}

struct Point {
    float x, y;
};

Point Map(const PageTransform &t, float x, float y)
{
    return Point{x * t.m11 + y * t.m21 + t.dx, x * t.m12 + y * t.m22 + t.dy};
}

// The page's printable width and height in its own drawing coordinates
// (crosswise to its paper's for a landscape page).
std::pair<float, float> PageSize(const PageGeometry &g)
{
    if (g.landscape)
        return {static_cast<float>(g.paper.printableHeight), static_cast<float>(g.paper.printableWidth)};
    return {static_cast<float>(g.paper.printableWidth), static_cast<float>(g.paper.printableHeight)};
}

TEST(JobPlacement, OnePagePerSheetMapsThePrintableAreaOntoTheSheets)
{
    struct Case {
        SHORT w, h, pw, ph;
        SHORT resolution;
    } cases[] = {
        {2100, 2970, 2000, 2870, 254}, {2100, 2970, 2000, 2870, 600},  {2159, 2794, 2059, 2694, 600},
        {1480, 2100, 1400, 2000, 300}, {2970, 4200, 2870, 4100, 1200},
    };
    for (const Case &c : cases) {
        PageGeometry g = A4();
        g.paper = g.outputPaper = Paper(c.w, c.h, c.pw, c.ph);
        g.xResolution = g.yResolution = c.resolution;
        PageTransform t;
        ASSERT_EQ(job_PageTransformOnSheet(&t, &g, 0, 0), 0);
        const float k = static_cast<float>(c.resolution) / 254.0f;
        const float pw = c.pw * k, ph = c.ph * k;
        Point a = Map(t, 0, 0), b = Map(t, pw, ph);
        EXPECT_NEAR(a.x, g.outputPaper.xOffset * k, 1.0f) << c.w << " at " << c.resolution;
        EXPECT_NEAR(a.y, g.outputPaper.yOffset * k, 1.0f) << c.w << " at " << c.resolution;
        EXPECT_NEAR(b.x, (g.outputPaper.xOffset + c.pw) * k, 1.0f) << c.w << " at " << c.resolution;
        EXPECT_NEAR(b.y, (g.outputPaper.yOffset + c.ph) * k, 1.0f) << c.w << " at " << c.resolution;
    }
}

// A landscape page alone on its sheet keeps its size: its drawing area is
// turned a quarter onto the sheet's printable area, its top-left corner at
// the area's lower-left and its width up the sheet.
TEST(JobPlacement, ALandscapePageFillsItsSheetAtFullSize)
{
    PageGeometry g = A4(1, true);
    PageTransform t;
    ASSERT_EQ(job_PageTransformOnSheet(&t, &g, 0, 0), 0);
    EXPECT_FLOAT_EQ(t.m11, 0.0f);
    EXPECT_FLOAT_EQ(t.m12, -1.0f);
    EXPECT_FLOAT_EQ(t.m21, 1.0f);
    EXPECT_FLOAT_EQ(t.m22, 0.0f);
    auto [pw, ph] = PageSize(g);
    EXPECT_FLOAT_EQ(pw, 2870.0f);
    Point a = Map(t, 0, 0), b = Map(t, pw, ph);
    EXPECT_NEAR(a.x, 50.0f, 1.0f);
    EXPECT_NEAR(a.y, 2920.0f, 1.0f);
    EXPECT_NEAR(b.x, 2050.0f, 1.0f);
    EXPECT_NEAR(b.y, 50.0f, 1.0f);
}

// Every pages-per-sheet value, page order and orientation: the pages of a
// sheet take distinct cells inside the sheet's printable area, each page lies
// within its cell, and the page after the last starts the next sheet's first cell.
TEST(JobPlacement, EveryGridOrderAndOrientationFillsDistinctCells)
{
    for (INT pages : {1, 2, 4, 8, 16, 32}) {
        for (INT order = 0; order <= 6; order++) {
            for (bool landscape : {false, true}) {
                PageGeometry g = A4(pages, landscape);
                g.pageOrder = order;
                std::set<std::pair<INT, INT>> cells;
                for (INT i = 0; i < pages; i++) {
                    INT r[4];
                    ASSERT_EQ(job_CellRect(r, &g, i, 0), 0);
                    cells.insert({r[0], r[1]});
                    EXPECT_GE(r[0], 49);
                    EXPECT_GE(r[1], 49);
                    EXPECT_LE(r[2], 2051);
                    EXPECT_LE(r[3], 2921);
                    PageTransform t;
                    ASSERT_EQ(job_PageTransformOnSheet(&t, &g, i, 0), 0);
                    auto [pw, ph] = PageSize(g);
                    for (Point p : {Map(t, 0, 0), Map(t, pw, ph), Map(t, pw, 0), Map(t, 0, ph)}) {
                        EXPECT_GE(p.x, r[0] - 1.5f) << pages << "/" << order << "/" << landscape << " page " << i;
                        EXPECT_LE(p.x, r[2] + 1.5f) << pages << "/" << order << "/" << landscape << " page " << i;
                        EXPECT_GE(p.y, r[1] - 1.5f) << pages << "/" << order << "/" << landscape << " page " << i;
                        EXPECT_LE(p.y, r[3] + 1.5f) << pages << "/" << order << "/" << landscape << " page " << i;
                    }
                }
                EXPECT_EQ(cells.size(), static_cast<size_t>(pages)) << pages << "/" << order << "/" << landscape;
            }
        }
    }
}

TEST(JobPlacement, FourUpOrderThreeFillsRowsFromTheTopLeft)
{
    PageGeometry g = A4(4);
    g.pageOrder = 3;
    const INT expected[4][2] = {{50, 50}, {1050, 50}, {50, 1485}, {1050, 1485}};
    for (INT i = 0; i < 4; i++) {
        INT r[4];
        ASSERT_EQ(job_CellRect(r, &g, i, 0), 0);
        EXPECT_EQ(r[0], expected[i][0]) << i;
        EXPECT_EQ(r[1], expected[i][1]) << i;
    }
}

TEST(JobPlacement, TwoUpPortraitOrdersChooseTheTopOrTheBottomCellFirst)
{
    for (INT order = 0; order <= 6; order++) {
        PageGeometry g = A4(2);
        g.pageOrder = order;
        EXPECT_EQ(g.columns, 1);
        EXPECT_EQ(g.rows, 2);
        EXPECT_EQ(g.sheetTurned, 1);
        INT r[4];
        ASSERT_EQ(job_CellRect(r, &g, 0, 0), 0);
        bool bottomFirst = order == 1 || order == 3 || order == 4;  // variant 1
        EXPECT_EQ(r[1], bottomFirst ? 1485 : 50) << order;
    }
}

TEST(JobPlacement, AlignmentMovesAZoomedPageInItsCell)
{
    const float expected[5][2] = {{50, 50}, {1050, 50}, {1050, 1485}, {50, 1485}, {550, 767.5f}};
    for (INT v = 0; v <= 4; v++) {
        PageGeometry g = A4();
        g.zoomOn = 1;
        g.zoomPercent = 50;
        g.alignment = v;
        PageTransform t;
        ASSERT_EQ(job_PageTransformOnSheet(&t, &g, 0, 0), 0);
        Point p = Map(t, 0, 0);
        EXPECT_NEAR(p.x, expected[v][0], 0.01f) << v;
        EXPECT_NEAR(p.y, expected[v][1], 0.01f) << v;
        EXPECT_NEAR(t.m11, 0.5f, 1e-6f) << v;
    }
}

TEST(JobPlacement, ZoomOnePointFiveKeepsTheFitScaleAtOne)
{
    PageGeometry g = A4();
    g.zoomOn = 1;
    g.zoomPercent = 150;
    PageTransform t;
    ASSERT_EQ(job_PageTransformOnSheet(&t, &g, 0, 0), 0);
    EXPECT_NEAR(t.m11, 1.5f, 1e-6f);
    EXPECT_NEAR(t.m22, 1.5f, 1e-6f);
}

TEST(JobPlacement, LongEdgeBackSidesAreTurnedShortEdgeOnesAreNot)
{
    for (INT mode : {0, 1, 2}) {
        PageGeometry g = A4();
        g.duplexMode = mode;
        PageTransform t;
        ASSERT_EQ(job_PageTransformOnSheet(&t, &g, 0, 1), 0);
        Point p = Map(t, 0, 0);
        if (mode == 2) {
            EXPECT_NEAR(p.x, 2050, 0.01f);
            EXPECT_NEAR(p.y, 2920, 0.01f);
        } else {
            EXPECT_NEAR(p.x, 50, 0.01f) << mode;
            EXPECT_NEAR(p.y, 50, 0.01f) << mode;
        }
    }
}

// Binding gutters: which edge takes them on each side, moving or shrinking the area.
TEST(JobPlacement, GuttersOnEachEdgeAndSide)
{
    struct Case {
        const char *name;
        INT binding, duplexMode, side, shrink;
        INT cell[4];
    } cases[] = {
        {"left edge moves the area", 1, 0, 0, 0, {200, 50, 2200, 2920}},
        {"left edge shrinks the area", 1, 0, 0, 1, {200, 50, 2050, 2920}},
        {"long-edge back side takes the right edge and the back gutter", 1, 2, 1, 0, {-200, 50, 1800, 2920}},
        {"long-edge back side shrinking", 1, 2, 1, 1, {50, 50, 1800, 2920}},
        {"edge 1 on the front", 3, 1, 0, 0, {50, 300, 2050, 3170}},
        {"edge 1 on a short-edge back side becomes edge 2", 3, 1, 1, 0, {50, -200, 2050, 2670}},
        {"one-sided job keeps the front edge on side 2", 3, 0, 1, 0, {50, 300, 2050, 3170}},
    };
    for (const Case &c : cases) {
        PageGeometry g = A4();
        g.bindingEdge = c.binding;
        g.duplexMode = c.duplexMode;
        g.frontGutter = c.side == 1 && c.duplexMode ? 200 : (c.binding == 3 ? 300 : 200);
        g.backGutter = 300;
        g.shrinkGutter = c.shrink;
        INT r[4];
        ASSERT_EQ(job_CellRect(r, &g, 0, c.side), 0) << c.name;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(r[i], c.cell[i]) << c.name << " [" << i << "]";
    }
}

TEST(JobPlacement, ImageShiftMovesTheAreaAcrossOrAlongTheGrid)
{
    struct Case {
        INT pages;
        INT cell[4];
    } cases[] = {
        {1, {150, 20, 2150, 2890}},  // upright: x by shift x, y by shift y
        {2, {20, -50, 2020, 1385}},  // turned grid: x by -shift y, y by shift x
    };
    for (const Case &c : cases) {
        PageGeometry g = A4(c.pages);
        g.shiftMode = 1;
        g.shiftX = 100;
        g.shiftY = 30;
        INT r[4];
        ASSERT_EQ(job_CellRect(r, &g, 0, 0), 0);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(r[i], c.cell[i]) << c.pages << " [" << i << "]";
    }
}

TEST(JobPlacement, AHalfTurnIsSnappedByOneDot)
{
    PageGeometry g = A4();
    g.turnMode = 3;
    PageTransform t;
    ASSERT_EQ(job_PageTransformOnSheet(&t, &g, 0, 0), 0);
    EXPECT_EQ(t.m11, -1.0f);
    EXPECT_EQ(t.m22, -1.0f);
    Point a = Map(t, 0, 0), b = Map(t, 2000, 2870);
    EXPECT_NEAR(a.x, 2049, 0.01f);
    EXPECT_NEAR(a.y, 2919, 0.01f);
    EXPECT_NEAR(b.x, 49, 0.01f);
    EXPECT_NEAR(b.y, 49, 0.01f);
    // Turn modes 1 and 2 turn only landscape or only portrait pages.
    g.turnMode = 1;
    ASSERT_EQ(job_PageTransformOnSheet(&t, &g, 0, 0), 0);
    EXPECT_EQ(t.m11, 1.0f);
}

TEST(JobPlacement, SnapRules)
{
    struct Case {
        PageTransform in;
        float dx, dy;
    } cases[] = {
        {{-1, 0, 0, -1, 10, 10}, 9, 9}, {{1, 0, 0, -1, 10, 10}, 9, 10},   {{-1, 0, 0, 1, 10, 10}, 10, 9},
        {{1, 0, 0, 1, 10, 10}, 10, 10}, {{0, 1, -1, 0, 10, 10}, 9, 10},   {{0, -1, 1, 0, 10, 10}, 10, 9},
        {{0, 1, 1, 0, 10, 10}, 9, 9},   {{0, -1, -1, 0, 10, 10}, 10, 10}, {{0.5f, 0.5f, 0, 1, 10, 10}, 10, 10},
    };
    for (const Case &c : cases) {
        PageTransform t = c.in;
        job_SnapTransform(&t);
        EXPECT_EQ(t.dx, c.dx) << c.in.m11 << " " << c.in.m12 << " " << c.in.m21 << " " << c.in.m22;
        EXPECT_EQ(t.dy, c.dy) << c.in.m11 << " " << c.in.m12 << " " << c.in.m21 << " " << c.in.m22;
    }
}

TEST(JobPlacement, RefusesBadIndexesSidesAndPagesWithoutAPrintableExtent)
{
    PageGeometry g = A4();
    PageTransform t;
    EXPECT_EQ(job_PageTransformOnSheet(&t, &g, 32, 0), -1);
    EXPECT_EQ(job_PageTransformOnSheet(&t, &g, -1, 0), -1);
    EXPECT_EQ(job_PageTransformOnSheet(&t, &g, 0, 2), -1);
    EXPECT_EQ(job_PageTransformOnSheet(nullptr, &g, 0, 0), -1);
    EXPECT_EQ(job_PageTransformOnSheet(&t, nullptr, 0, 0), -1);
    g.paper.printableWidth = 0;
    EXPECT_EQ(job_PageTransformOnSheet(&t, &g, 0, 0), -1);
    g = A4(4);
    g.columns = 0;  // a hostile grid places on a 1 x 1 grid rather than dividing by zero
    EXPECT_EQ(job_PageTransformOnSheet(&t, &g, 3, 0), 0);
    EXPECT_TRUE(std::isfinite(t.dx) && std::isfinite(t.dy));
}

struct PdevHolder {
    std::unique_ptr<Pdev> pdev = std::make_unique<Pdev>();
    PdevHolder()
    {
        std::memset(pdev.get(), 0, sizeof(Pdev));
    }
};

TEST(JobPlacement, SheetAndOverlayTransformsPlaceOnTheOutputPaper)
{
    PdevHolder h;
    h.pdev->pageGeometry = A4(4);
    PageTransform t;
    ASSERT_EQ(job_SheetTransform(h.pdev.get(), &t), 0);
    Point p = Map(t, 0, 0);  // drawing on the whole sheet: its corner is the origin
    EXPECT_NEAR(p.x, 0, 0.01f);
    EXPECT_NEAR(p.y, 0, 0.01f);
    EXPECT_EQ(t.m11, 1.0f);
    ASSERT_EQ(job_OverlayTransform(h.pdev.get(), &t, 0, 0, 0), 0);
    p = Map(t, 0, 0);
    EXPECT_NEAR(p.x, 50, 0.01f);
    EXPECT_NEAR(p.y, 50, 0.01f);
    EXPECT_EQ(job_OverlayLandscape(h.pdev.get()), 0);
    h.pdev->pageGeometry.layoutLandscape = 1;
    EXPECT_EQ(job_OverlayLandscape(h.pdev.get()), 1) << "several pages: the layout's orientation";
    h.pdev->jobOptions.booklet = 1;
    EXPECT_EQ(job_OverlayLandscape(h.pdev.get()), 0) << "booklet: the layout's inverted";
    EXPECT_EQ(job_OverlayTransform(nullptr, &t, 0, 0, 0), -1);
    EXPECT_EQ(job_NeutralPageTransform(h.pdev.get(), &t, 0, 0, 0), 0);
}

// An overlay instance placed at a point of the page lands where that point of
// the page lands, on a portrait and a landscape page: a tile or a footer away
// from the page's corner stays on the sheet.
TEST(JobPlacement, AnOverlayAtAPointLandsWhereThatPointOfThePageLands)
{
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        PdevHolder h;
        h.pdev->pageGeometry = A4(1, landscape);
        PageTransform origin, placed;
        ASSERT_EQ(job_OverlayTransform(h.pdev.get(), &origin, 0, 0, landscape), 0);
        for (Point at : {Point{120, 0}, Point{0, 340}, Point{1500, 2300}}) {
            ASSERT_EQ(job_OverlayTransform(h.pdev.get(), &placed, (INT)at.x, (INT)at.y, landscape), 0);
            Point p = Map(placed, 0, 0), expected = Map(origin, at.x, at.y);
            EXPECT_NEAR(p.x, expected.x, 0.01f) << at.x << ", " << at.y;
            EXPECT_NEAR(p.y, expected.y, 0.01f) << at.x << ", " << at.y;
            Point q = Map(placed, 10, 20), moved = Map(origin, at.x + 10, at.y + 20);
            EXPECT_NEAR(q.x, moved.x, 0.01f);
            EXPECT_NEAR(q.y, moved.y, 0.01f);
        }
    }
}

TEST(JobSheetColour, StateQueriesAndMarks)
{
    PdevHolder h;
    Pdev *pdev = h.pdev.get();
    for (INT v : {0, 1, 2, 3})
        EXPECT_EQ(job_SetSheetColourState(pdev, v), 0) << v;
    EXPECT_EQ(job_SetSheetColourState(pdev, 4), -1);
    EXPECT_EQ(pdev->jobState.sheetColour, 3) << "a refused value is not stored";
    EXPECT_EQ(job_SetSheetColourState(nullptr, 1), -1);
    EXPECT_EQ(job_IsSheetColourKnown(pdev), 1) << "no side is active";
    pdev->jobState.state = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE;
    job_SetSheetColourState(pdev, 0);
    EXPECT_EQ(job_IsSheetColourKnown(pdev), 0);
    EXPECT_EQ(job_WantsExactGray(pdev), 1);
    pdev->jobOptions.nearGrey = 1;
    EXPECT_EQ(job_WantsExactGray(pdev), 0);
    EXPECT_EQ(job_MarkSheetColour(pdev), 0);
    EXPECT_EQ(pdev->jobState.sheetColour, 2);
    EXPECT_EQ(job_MarkSheetColour(pdev), -1) << "already decided";
    EXPECT_EQ(job_IsSheetColourKnown(nullptr), 0);
}

}  // namespace
