// Engine drawing objects: paths enumerated in records and their bounds, clip
// outlines fetched and deleted, transform classes and point transforms, brush
// realization through a driver's function table, colour translations, and
// engine bitmaps of every depth.
#include "windows.h"
#include "winddi.h"
#include "plt/ddi.h"
#include "plt/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes whole pixels and gives 28.4 fixed point, where 16 units make one pixel, so Fx(10, 50) is
// {160, 800}. Tests that need a fraction of a pixel write POINTFIX values directly instead.
POINTFIX Fx(LONG x, LONG y)
{
    return POINTFIX{x * 16, y * 16};
}

// The first member of a run says whether its points are Bezier control points; false makes them
// ends of straight lines. The figure's start point is not part of a run.
PltPathRun Lines(std::vector<POINTFIX> points)
{
    return PltPathRun{false, std::move(points)};
}

// Points are taken in threes, two control points and an end point, with the curve starting at the
// point before them. Nothing is checked here, so a test can hand plt_MakePath a bad count.
PltPathRun Curves(std::vector<POINTFIX> points)
{
    return PltPathRun{true, std::move(points)};
}

// A run of n line points along x from 1.
PltPathRun LineRun(int n)
{
    // The curve flag is left at its default, and the tests rely on that meaning lines. The y
    // values cycle 1, 2, 0, so a point that is lost or moved shows up when the points are
    // compared.
    PltPathRun run;
    for (int i = 1; i <= n; i++)
        run.points.push_back(Fx(i, i % 3));
    return run;
}

// What is left of a path record once its coordinates are dropped: the PD_ flags and the number of
// points. Expected splits can then be written as short pairs.
struct Rec {
    FLONG flags;
    ULONG count;
};

// Keeps the records in path order, since the order is part of what the split tests compare.
std::vector<Rec> Shape(const std::vector<PltPathRecord> &records)
{
    std::vector<Rec> out;
    for (const auto &r : records)
        out.push_back(Rec{r.flags, (ULONG)r.points.size()});
    return out;
}

// Comparing strings lets a failed expectation print both splits whole, for example "(1,6)" for a
// record with flag value 1 and six points.
std::string Text(const std::vector<Rec> &recs)
{
    std::string s;
    for (const auto &r : recs)
        s += "(" + std::to_string(r.flags) + "," + std::to_string(r.count) + ")";
    return s;
}

// Short names keep the tables of expected records readable; B | E marks a figure that begins and
// ends within one record.
const FLONG B = PD_BEGINSUBPATH, E = PD_ENDSUBPATH, C = PD_CLOSEFIGURE, Z = PD_BEZIERS;

// ---- paths ----

TEST(DdiPath, FiguresBecomeRecordsSplitAsGdiGivesThem)
{
    // Six points in all, the start and five line ends, which a limit of 2 splits into 2 + 2 + 2
    // and a limit of 4 into 4 + 2.
    PltPathFigure open{Fx(0, 0), {LineRun(5)}, false};
    // The start and two line ends share one record of 3. The six control points make two curves
    // and need a record of their own, because PD_BEZIERS applies to a whole record.
    PltPathFigure closedMixed{Fx(10, 10), {LineRun(2), Curves({Fx(1, 1), Fx(2, 2), Fx(3, 3), Fx(4, 4), Fx(5, 5), Fx(6, 6)})},
                              true};
    PltPathFigure lone{Fx(7, 7), {}, true};
    struct Case {
        const char *name;
        std::vector<PltPathFigure> figures;
        // Most points a record may hold, 0 meaning no limit. Curve records round it down to whole
        // curves, so 4 gives 3 points. A limit of 1 is exceeded where it must be: the first record
        // still takes the start with one line end, and a curve still takes 3.
        ULONG limit;
        std::vector<Rec> expected;
        // Segments rather than points: a line end counts one, three control points count one, and
        // a start counts nothing. The mixed figure therefore has 2 + 2 = 4, and the last case 5 +
        // 0 + 4 = 9.
        ULONG curves;
        FLONG fl;
    } cases[] = {
        {"one open figure, no limit", {open}, 0, {{B | E, 6}}, 5, 0},
        {"open figure in records of 2", {open}, 2, {{B, 2}, {0, 2}, {E, 2}}, 5, 0},
        {"open figure in records of 4", {open}, 4, {{B, 4}, {E, 2}}, 5, 0},
        {"closed lines then curves", {closedMixed}, 0, {{B, 3}, {Z | E | C, 6}}, 4, PO_BEZIERS},
        {"curves split at whole curves", {closedMixed}, 4, {{B, 3}, {Z, 3}, {Z | E | C, 3}}, 4, PO_BEZIERS},
        {"a limit below one curve still takes one", {closedMixed}, 1, {{B, 2}, {0, 1}, {Z, 3}, {Z | E | C, 3}}, 4,
         PO_BEZIERS},
        {"a move alone is one closed point", {lone}, 0, {{B | E | C, 1}}, 0, 0},
        {"several figures", {open, lone, closedMixed}, 0, {{B | E, 6}, {B | E | C, 1}, {B, 3}, {Z | E | C, 6}}, 9,
         PO_BEZIERS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto path = plt_MakePath(c.figures, 0, c.limit);
        ASSERT_TRUE(path);
        auto records = plt_PathRecords(path.get());
        // Flags and counts are checked first; the coordinates are compared separately below, so a
        // failure tells a wrong split from wrong points.
        EXPECT_EQ(Text(Shape(records)), Text(c.expected));
        EXPECT_EQ(path->cCurves, c.curves);
        EXPECT_EQ(path->fl, c.fl);
        // The points run in figure order whatever the split.
        std::vector<POINTFIX> all, want;
        for (const auto &r : records)
            all.insert(all.end(), r.points.begin(), r.points.end());
        for (const auto &f : c.figures) {
            want.push_back(f.start);
            for (const auto &run : f.runs)
                want.insert(want.end(), run.points.begin(), run.points.end());
        }
        // The sizes must agree before the memcmp, which takes its length from one vector and would
        // read past the end of a shorter one.
        ASSERT_EQ(all.size(), want.size());
        EXPECT_EQ(0, memcmp(all.data(), want.data(), all.size() * sizeof(POINTFIX)));
    }
}

TEST(DdiPath, EnumerationAnswersMoreUntilTheLastRecordAndStartsOver)
{
    // The start and six line ends make 7 points, which a limit of 3 cuts into records of 3, 3 and
    // 1.
    auto path = plt_MakePath({PltPathFigure{Fx(0, 0), {LineRun(6)}, false}}, 0, 3);
    ASSERT_TRUE(path);
    PATHOBJ_vEnumStart(path.get());
    PATHDATA pd;
    std::vector<BOOL> answers;
    std::vector<ULONG> counts;
    // Two more calls than there are records, to show what a driver gets when it goes on asking
    // after the end.
    for (int i = 0; i < 5; i++) {
        answers.push_back(PATHOBJ_bEnum(path.get(), &pd));
        counts.push_back(pd.count);
    }
    // TRUE means that more records follow, so the last record arrives together with FALSE. A loop
    // that stops on FALSE before using pd would lose the final point.
    EXPECT_EQ(answers, (std::vector<BOOL>{TRUE, TRUE, FALSE, FALSE, FALSE}));
    // The count tells the last record, FALSE with 1 point, from a call beyond the end, FALSE with
    // 0.
    EXPECT_EQ(counts, (std::vector<ULONG>{3, 3, 1, 0, 0}));
    // Enumeration keeps its position in the path object, so it has to be rewound before the first
    // record can be read again.
    PATHOBJ_vEnumStart(path.get());
    EXPECT_TRUE(PATHOBJ_bEnum(path.get(), &pd));
    // The begin flag stands alone because the figure goes on into later records; its end flag
    // comes with the third.
    EXPECT_EQ(pd.flags, PD_BEGINSUBPATH);
    EXPECT_EQ(pd.pptfx[0].x, 0);

    // A path without figures is still a valid object. Its enumeration ends at once with a count of
    // 0, which also overwrites the count left in pd by the call above.
    auto empty = plt_MakePath({});
    ASSERT_TRUE(empty);
    PATHOBJ_vEnumStart(empty.get());
    EXPECT_FALSE(PATHOBJ_bEnum(empty.get(), &pd));
    EXPECT_EQ(pd.count, 0u);
    // A null PATHDATA is answered with FALSE, at least for a path that has nothing to hand out.
    EXPECT_FALSE(PATHOBJ_bEnum(empty.get(), nullptr));
}

TEST(DdiPath, ALongLineComesInSeveralRecords)
{
    PltPathRun run;
    // Coordinates here are raw 28.4 units, so neighbouring points lie a sixteenth of a pixel
    // apart. The number of points is above 65535, which a 16-bit count could not hold.
    for (int i = 0; i < 70000; i++)
        run.points.push_back(POINTFIX{i, i & 15});
    auto path = plt_MakePath({PltPathFigure{POINTFIX{-1, 0}, {run}, false}}, 0, 8192);
    ASSERT_TRUE(path);
    auto records = plt_PathRecords(path.get());
    // With the start there are 70001 points: eight full records carry 8 * 8192 = 65536 and the
    // ninth the remaining 4465.
    ASSERT_EQ(records.size(), 9u);
    size_t total = 0;
    for (const auto &r : records)
        total += r.points.size();
    EXPECT_EQ(total, 70001u);
    // The last record carries the end flag alone: the figure began eight records earlier and is
    // open, so there is no close flag.
    EXPECT_EQ(records.back().flags, PD_ENDSUBPATH);
    EXPECT_EQ(path->cCurves, 70000u);
}

TEST(DdiPath, CurveRunsNotInThreesAreRefusedAndRawRecordsKeptAsGiven)
{
    // Four control points are one curve and one point over, so no path is made at all rather than
    // one cut down to three points.
    EXPECT_FALSE(plt_MakePath({PltPathFigure{Fx(0, 0), {Curves({Fx(1, 1), Fx(2, 2), Fx(3, 3), Fx(4, 4)})}, false}}));
    // A run without points is refused too, even for lines. A figure that is just a start has no
    // runs instead of an empty one.
    EXPECT_FALSE(plt_MakePath({PltPathFigure{Fx(0, 0), {Lines({})}, false}}));
    // Five points in a Bezier record, a start and four more, would fail the rule of threes.
    // plt_MakePathRecords skips that check, so tests can give a driver records that plt_MakePath
    // would not produce.
    auto raw = plt_MakePathRecords({PltPathRecord{B | Z | E, {Fx(0, 0), Fx(1, 1), Fx(2, 2), Fx(3, 3), Fx(4, 4)}}},
                                   PO_ELLIPSE);
    ASSERT_TRUE(raw);
    EXPECT_EQ(Text(Shape(plt_PathRecords(raw.get()))), Text({{B | Z | E, 5}}));
    // The ellipse flag is the one passed in; PO_BEZIERS is added because a record carries
    // PD_BEZIERS.
    EXPECT_EQ(raw->fl, (FLONG)(PO_ELLIPSE | PO_BEZIERS));
}

TEST(DdiPath, BoundsHoldEveryPointInFixedPoint)
{
    struct Case {
        const char *name;
        std::vector<PltPathFigure> figures;
        // In 28.4 units, with right and bottom being the largest coordinates themselves and not
        // one beyond, so a single point has equal opposite edges. The curve case shows that
        // control points count: its bottom is 50 * 16 = 800, although the curve itself only
        // reaches 600.
        RECTFX expected;
    } cases[] = {
        {"empty path", {}, {0, 0, 0, 0}},
        {"one point", {PltPathFigure{POINTFIX{5, -7}, {}, false}}, {5, -7, 5, -7}},
        {"lines on both sides of zero",
         {PltPathFigure{Fx(-2, 3), {Lines({Fx(4, -1), POINTFIX{9, 100}})}, true}},
         {-32, -16, 64, 100}},
        {"control points count", {PltPathFigure{Fx(0, 0), {Curves({Fx(0, 50), Fx(10, 50), Fx(10, 0)})}, false}},
         {0, 0, 160, 800}},
        {"two figures", {PltPathFigure{Fx(1, 1), {LineRun(1)}, false}, PltPathFigure{Fx(30, 40), {}, false}},
         {16, 16, 480, 640}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto path = plt_MakePath(c.figures);
        ASSERT_TRUE(path);
        // Starts with values that no case expects, so the zeros for the empty path must have been
        // written by the call.
        RECTFX r{1, 2, 3, 4};
        PATHOBJ_vGetBounds(path.get(), &r);
        EXPECT_EQ(r.xLeft, c.expected.xLeft);
        EXPECT_EQ(r.yTop, c.expected.yTop);
        EXPECT_EQ(r.xRight, c.expected.xRight);
        EXPECT_EQ(r.yBottom, c.expected.yBottom);
    }
}

// ---- clips ----

TEST(DdiClip, BuildersFillTheFieldsOfEachComplexity)
{
    // Bounds of 17..100 by 33..200 in 28.4 units are 1.06..6.25 by 2.06..12.5 pixels. Rounding the
    // near edges down and the far edges up gives the clip bounds {1, 2, 7, 13}.
    auto path = plt_MakePath({PltPathFigure{POINTFIX{17, 33}, {Lines({POINTFIX{100, 33}, POINTFIX{100, 200}})}, true}});
    auto trivial = plt_MakeClipTrivial();
    // Left and right, and top and bottom, are given the wrong way round on purpose; the builder
    // has to swap them into {10, 20, 30, 40}.
    auto rect = plt_MakeClipRect(RECTL{30, 40, 10, 20});
    auto complex = plt_MakeClipPath(path.get());
    ASSERT_TRUE(trivial && rect && complex);
    struct Case {
        const char *name;
        CLIPOBJ *clip;
        BYTE d, f;
        RECTL bounds;
    } cases[] = {
        {"trivial", trivial.get(), DC_TRIVIAL, 0, {0, 0, 0, 0}},
        {"rectangle with ordered edges", rect.get(), DC_RECT, FC_RECT, {10, 20, 30, 40}},
        {"path: the pixels its bounds touch", complex.get(), DC_COMPLEX, FC_COMPLEX, {1, 2, 7, 13}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.clip->iDComplexity, c.d);
        EXPECT_EQ(c.clip->iFComplexity, c.f);
        EXPECT_EQ(c.clip->iMode, TC_RECTANGLES);
        // A clip fresh from its builder has a nonzero iUniq, and two clips get different ones,
        // which a driver needs if it recognizes a cached clip by that number.
        EXPECT_NE(c.clip->iUniq, 0u);
        EXPECT_EQ(c.clip->rclBounds.left, c.bounds.left);
        EXPECT_EQ(c.clip->rclBounds.top, c.bounds.top);
        EXPECT_EQ(c.clip->rclBounds.right, c.bounds.right);
        EXPECT_EQ(c.clip->rclBounds.bottom, c.bounds.bottom);
    }
    EXPECT_NE(rect->iUniq, complex->iUniq);
    // Replaces the builder's values with chosen ones, zero iUniq included, so a test can show a
    // driver combinations that the builders do not make themselves.
    plt_SetClipFields(rect.get(), 0, FC_RECT4, TC_PATHOBJ, OC_BANK_CLIP);
    EXPECT_EQ(rect->iUniq, 0u);
    EXPECT_EQ(rect->iFComplexity, FC_RECT4);
    EXPECT_EQ(rect->iMode, TC_PATHOBJ);
    EXPECT_EQ(rect->fjOptions, OC_BANK_CLIP);
    auto empty = plt_MakePath({});
    // A path without points gives no clip outline, so the builder returns nothing rather than a
    // clip with zero bounds.
    EXPECT_FALSE(plt_MakeClipPath(empty.get()));
}

TEST(DdiClip, OutlinePathsRoundTripAndEveryOneIsCountedUntilDeleted)
{
    // Built with a limit of 4 so that the source has several records; the copies fetched later
    // must keep the same split, not just the same points.
    auto source = plt_MakePath({PltPathFigure{Fx(0, 0), {LineRun(7)}, true},
                                PltPathFigure{Fx(5, 5), {Curves({Fx(6, 6), Fx(7, 7), Fx(8, 5)})}, true}},
                               0, 4);
    auto complex = plt_MakeClipPath(source.get());
    auto rect = plt_MakeClipRect(RECTL{1, 2, 3, 4});
    auto trivial = plt_MakeClipTrivial();
    // Counts below are relative to this one, taken before the first fetch, so paths that are
    // already alive do not matter.
    size_t before = plt_LivePathCount();

    // Each fetch makes a new path that belongs to the caller and stays in the live count until
    // EngDeletePath, even when the same clip is asked twice.
    PATHOBJ *a = CLIPOBJ_ppoGetPath(complex.get());
    PATHOBJ *b = CLIPOBJ_ppoGetPath(complex.get());
    PATHOBJ *r = CLIPOBJ_ppoGetPath(rect.get());
    ASSERT_TRUE(a && b && r);
    EXPECT_NE(a, b);
    EXPECT_EQ(plt_LivePathCount(), before + 3);
    // A trivial clip has no outline. The null result must not leave a path behind, so the count is
    // checked again.
    EXPECT_EQ(CLIPOBJ_ppoGetPath(trivial.get()), nullptr);
    EXPECT_EQ(plt_LivePathCount(), before + 3);

    auto want = plt_PathRecords(source.get());
    auto got = plt_PathRecords(a);
    // The record shapes are asserted first, because the loop below indexes both lists and compares
    // by the length of one of them.
    ASSERT_EQ(Text(Shape(got)), Text(Shape(want)));
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_EQ(0, memcmp(got[i].points.data(), want[i].points.data(), got[i].points.size() * sizeof(POINTFIX)));
    EXPECT_EQ(a->fl, source->fl);
    EXPECT_EQ(a->cCurves, source->cCurves);

    auto rectRecords = plt_PathRecords(r);
    // The rectangle comes back as one closed figure of four corners; the closing edge is implied
    // by the flag and has no fifth point.
    ASSERT_EQ(Text(Shape(rectRecords)), Text({{B | E | C, 4}}));
    // A rectangle beyond what 28.4 carries is held at its limit.
    auto far = plt_MakeClipRect(RECTL{-0x7FFFFFFF, 0, 0x7FFFFFFF, 1});
    PATHOBJ *farPath = CLIPOBJ_ppoGetPath(far.get());
    RECTFX farBounds;
    PATHOBJ_vGetBounds(farPath, &farBounds);
    // The largest whole pixel whose 28.4 value fits a LONG is 0x7FFFFFFF / 16 = 0x7FFFFFF. Both
    // sides are held to that size instead of wrapping round when multiplied by 16.
    EXPECT_EQ(farBounds.xLeft, -0x7FFFFFF * 16);
    EXPECT_EQ(farBounds.xRight, 0x7FFFFFF * 16);
    // Deleted here so that the live count is back to the three paths a, b and r before the checks
    // below.
    EngDeletePath(farPath);
    RECTFX bounds;
    PATHOBJ_vGetBounds(r, &bounds);
    // The clip's left edge 1 and bottom edge 4 become 16 and 64 in 28.4 units.
    EXPECT_EQ(bounds.xLeft, 16);
    EXPECT_EQ(bounds.yBottom, 64);

    EngDeletePath(a);
    EXPECT_EQ(plt_LivePathCount(), before + 2);
    EngDeletePath(source.get());  // a builder's path stays with its owner
    EXPECT_EQ(plt_LivePathCount(), before + 2);
    EngDeletePath(b);
    EngDeletePath(r);
    EngDeletePath(nullptr);
    EXPECT_EQ(plt_LivePathCount(), before);
    // The source still lists its records after EngDeletePath was called on it, so its owner can go
    // on using it.
    EXPECT_EQ(plt_PathRecords(source.get()).size(), want.size());
}

// ---- transforms ----

TEST(DdiXform, ClassesFollowTheMatrix)
{
    struct Case {
        const char *name;
        // Members run eM11, eM12, eM21, eM22, eDx, eDy. Any value in the second or third makes the
        // class general; otherwise the diagonal decides between scale and the two unit classes,
        // and the translation counts just for a unit diagonal.
        XFORML m;
        ULONG expected;
    } cases[] = {
        {"identity", {1, 0, 0, 1, 0, 0}, GX_IDENTITY},
        {"translation only", {1, 0, 0, 1, 5, 0}, GX_OFFSET},
        {"scale", {2, 0, 0, 3, 0, 0}, GX_SCALE},
        {"scale with translation", {2, 0, 0, 1, 4, 4}, GX_SCALE},
        {"mirror is a scale", {-1, 0, 0, 1, 0, 0}, GX_SCALE},
        {"rotation", {0, 1, -1, 0, 0, 0}, GX_GENERAL},
        {"shear", {1, 0.5f, 0, 1, 0, 0}, GX_GENERAL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto x = plt_MakeXform(c.m);
        XFORML got{};
        EXPECT_EQ(XFORMOBJ_iGetXform(x.get(), &got), c.expected);
        // Compared byte for byte: the matrix must come back exactly as given, without rounding.
        EXPECT_EQ(0, memcmp(&got, &c.m, sizeof got));
        // The matrix pointer is optional; with null a driver learns the class alone.
        EXPECT_EQ(XFORMOBJ_iGetXform(x.get(), nullptr), c.expected);
    }
    // A null transform gives the error value, not the identity class.
    EXPECT_EQ(XFORMOBJ_iGetXform(nullptr, nullptr), DDI_ERROR);
}

TEST(DdiXform, PointsGoThroughTheTransformAndItsInverse)
{
    XFORML rotate{0, 1, -1, 0, 10, 20};  // (x, y) -> (10 - y, 20 + x)
    // Halving gives results that end in .5, which shows the rounding: 1.5 becomes 2 and -1.5
    // becomes -2. In 28.4 the same 1.5 is exactly 24 and needs no rounding.
    XFORML half{0.5f, 0, 0, 0.5f, 0, 0};
    struct Case {
        const char *name;
        XFORML m;
        ULONG mode;
        // Two points as x, y pairs. Rotated, (1, 2) becomes (10 - 2, 20 + 1) = (8, 21), which is
        // (128, 336) in 28.4; the inverse cases swap input and output.
        LONG in[4];
        LONG out[4];
    } cases[] = {
        {"forward", rotate, XF_LTOL, {1, 2, -3, 0}, {8, 21, 10, 17}},
        {"inverse", rotate, XF_INV_LTOL, {8, 21, 10, 17}, {1, 2, -3, 0}},
        {"forward to 28.4", rotate, XF_LTOFX, {1, 2, 0, 0}, {128, 336, 160, 320}},
        {"inverse from 28.4", rotate, XF_INV_FXTOL, {128, 336, 160, 320}, {1, 2, 0, 0}},
        {"halves round away from zero", half, XF_LTOL, {3, -3, 1, -1}, {2, -2, 1, -1}},
        {"fractions of 28.4 kept", half, XF_LTOFX, {3, 1, 0, 0}, {24, 8, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto x = plt_MakeXform(c.m);
        // Filled with 7, a value no case expects, so a coordinate that was not written is noticed.
        LONG out[4] = {7, 7, 7, 7};
        ASSERT_TRUE(XFORMOBJ_bApplyXform(x.get(), c.mode, 2, (PVOID)c.in, out));
        EXPECT_EQ(std::vector<LONG>(out, out + 4), std::vector<LONG>(c.out, c.out + 4));
    }
    // The determinant is 1 * 4 - 2 * 2 = 0. Points can still go forward, but there is no inverse,
    // so the inverse mode must fail.
    auto singular = plt_MakeXform(XFORML{1, 2, 2, 4, 0, 0});
    auto huge = plt_MakeXform(XFORML{1e9f, 0, 0, 1e9f, 0, 0});
    auto fine = plt_MakeXform(rotate);
    LONG pt[2] = {100, 100}, out[2];
    EXPECT_TRUE(XFORMOBJ_bApplyXform(singular.get(), XF_LTOL, 1, pt, out));
    EXPECT_FALSE(XFORMOBJ_bApplyXform(singular.get(), XF_INV_LTOL, 1, pt, out));
    // 100 * 1e9 * 16 is far beyond a LONG, and the call reports failure instead of storing a
    // wrapped coordinate.
    EXPECT_FALSE(XFORMOBJ_bApplyXform(huge.get(), XF_LTOFX, 1, pt, out));
    // A mode outside the four used above, a count of zero and a null input are each refused,
    // although the transform itself is usable.
    EXPECT_FALSE(XFORMOBJ_bApplyXform(fine.get(), 4, 1, pt, out));
    EXPECT_FALSE(XFORMOBJ_bApplyXform(fine.get(), XF_LTOL, 0, pt, out));
    EXPECT_FALSE(XFORMOBJ_bApplyXform(fine.get(), XF_LTOL, 1, nullptr, out));
    // In place, as drivers often do.
    EXPECT_TRUE(XFORMOBJ_bApplyXform(fine.get(), XF_LTOL, 1, pt, pt));
    // The point (100, 100) goes to (10 - 100, 20 + 100). With input and output shared, the old x
    // must be kept until y is worked out; using the new x would give 20 - 90 = -70.
    EXPECT_EQ(pt[0], -90);
    EXPECT_EQ(pt[1], 120);
}

TEST(DdiLine, GeometricAndCosmeticAttributesKeepTheirOwnNumberForms)
{
    PltLineDesc geometric;
    // The kind of line decides which half of each float-or-long union is filled: geometric lines
    // use the float member e, cosmetic lines the integer member l. Reading the other member would
    // give the same bits with another meaning.
    geometric.fl = LA_GEOMETRIC | LA_STARTGAP;
    geometric.join = JOIN_BEVEL;
    geometric.endCap = ENDCAP_SQUARE;
    geometric.geometricWidth = 2.5f;
    geometric.miterLimit = 4;
    geometric.geometricStyle = {3.0f, 1.5f};
    geometric.geometricStyleState = 0.5f;
    auto g = plt_MakeLineAttrs(geometric);
    EXPECT_EQ(g->fl, (FLONG)(LA_GEOMETRIC | LA_STARTGAP));
    EXPECT_EQ(g->iJoin, (ULONG)JOIN_BEVEL);
    EXPECT_EQ(g->iEndCap, (ULONG)ENDCAP_SQUARE);
    EXPECT_EQ(g->elWidth.e, 2.5f);
    EXPECT_EQ(g->eMiterLimit, 4.0f);
    // Asserted, not just expected, because the next check indexes the style array.
    ASSERT_EQ(g->cstyle, 2u);
    EXPECT_EQ(g->pstyle[1].e, 1.5f);
    EXPECT_EQ(g->elStyleState.e, 0.5f);

    PltLineDesc cosmetic;
    cosmetic.fl = LA_ALTERNATE;
    cosmetic.cosmeticWidth = 1;
    cosmetic.cosmeticStyle = {3, 1};
    // The cosmetic style state is passed on as a raw integer, so its bits must arrive unchanged
    // and without conversion to float.
    cosmetic.cosmeticStyleState = 0x00010000;
    auto c = plt_MakeLineAttrs(cosmetic);
    EXPECT_EQ(c->elWidth.l, 1);
    ASSERT_EQ(c->cstyle, 2u);
    EXPECT_EQ(c->pstyle[0].l, 3);
    EXPECT_EQ(c->elStyleState.l, 0x00010000);

    // The default description has no style in either form, which gives a count of 0 and a null
    // array. Drivers can test either one to recognize a solid line.
    auto solid = plt_MakeLineAttrs(PltLineDesc{});
    EXPECT_EQ(solid->cstyle, 0u);
    EXPECT_EQ(solid->pstyle, nullptr);
}

// ---- colour translations ----

TEST(DdiXlate, TranslationsMapIndexesAndPixels)
{
    // A table translation uses the incoming value as an index, so entry 1 answers 0x445566 and
    // valid inputs are 0 to 2.
    auto table = plt_MakeXlateTable({0x112233, 0x445566, 0x778899});
    auto trivial = plt_MakeXlateTrivial();
    auto bits555 = plt_MakeXlateBitfields(0x7C00, 0x03E0, 0x001F);
    auto bits565 = plt_MakeXlateBitfields(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(table->flXlate, (FLONG)XO_TABLE);
    EXPECT_EQ(table->cEntries, 3u);
    EXPECT_EQ(table->pulXlate[1], 0x445566u);
    EXPECT_EQ(trivial->flXlate, (FLONG)XO_TRIVIAL);
    // A bitfield translation has neither flag nor table, so a caller cannot look colours up itself
    // and has to go through XLATEOBJ_iXlate.
    EXPECT_EQ(bits555->flXlate, 0u);
    EXPECT_EQ(bits555->pulXlate, nullptr);
    struct Case {
        const char *name;
        XLATEOBJ *xlate;
        // A failed lookup answers 0xFFFFFFFF. Bitfield channels are widened to 8 bits over the
        // full range: 31 becomes 255, and 16 of 31 becomes 132, which is 0x84.
        ULONG in, out;
    } cases[] = {
        {"first entry", table.get(), 0, 0x112233},
        {"last entry", table.get(), 2, 0x778899},
        {"an index beyond the table fails", table.get(), 3, 0xFFFFFFFF},
        {"far beyond", table.get(), 0xFFFFFFFF, 0xFFFFFFFF},
        {"trivial keeps the colour", trivial.get(), 0x00ABCDEF, 0x00ABCDEF},
        {"no translation keeps the colour", nullptr, 42, 42},
        {"5-5-5 white", bits555.get(), 0x7FFF, 0xFFFFFF},
        {"5-5-5 red", bits555.get(), 0x7C00, 0xFF0000},
        {"5-5-5 half blue", bits555.get(), 0x0010, 0x000084},
        {"5-6-5 green", bits565.get(), 0x07E0, 0x00FF00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XLATEOBJ_iXlate(c.xlate, c.in), c.out);
    }
    EXPECT_NE(table->iUniq, trivial->iUniq);
}

// ---- engine bitmaps ----

TEST(DdiBitmap, EveryDepthTopDownAndBottomUp)
{
    struct Case {
        ULONG format;
        LONG width;
        // Bytes per row, rounded up to a multiple of 4. Nine pixels at 4 bits are 36 bits, so 5
        // bytes and a row of 8; 33 pixels at 1 bit also need 5 bytes and so 8.
        LONG rowBytes;
    } cases[] = {
        {BMF_1BPP, 9, 4}, {BMF_1BPP, 33, 8}, {BMF_4BPP, 9, 8},   {BMF_8BPP, 5, 8},
        {BMF_16BPP, 3, 8}, {BMF_24BPP, 3, 12}, {BMF_32BPP, 3, 12},
    };
    // The baseline for the count: one more while a bitmap lives, and the same again after the
    // loops.
    size_t before = plt_GdiObjectCount(PLT_GDI_ENGINE_BITMAP);
    for (const auto &c : cases) {
        for (bool topDown : {true, false}) {
            SCOPED_TRACE(std::to_string(c.format) + (topDown ? " top-down" : " bottom-up"));
            EXPECT_EQ(plt_BitmapRowBytes(c.format, c.width), c.rowBytes);
            const LONG height = 3;
            // The fill reaches at most 35 * 7 + 1 = 246 and is nowhere zero, padding included.
            // Clear padding in the bitmap therefore shows that the given padding was not copied.
            std::vector<BYTE> rows((size_t)c.rowBytes * height);
            for (size_t i = 0; i < rows.size(); i++)
                rows[i] = (BYTE)(i * 7 + 1);
            PltBitmapDesc desc{c.format, c.width, height, topDown, 0, rows.data(), 0};
            auto so = plt_MakeBitmap(desc);
            ASSERT_TRUE(so);
            EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_ENGINE_BITMAP), before + 1);
            EXPECT_EQ(plt_GdiObjectKind(so->hsurf), PLT_GDI_ENGINE_BITMAP);
            EXPECT_EQ(so->iType, STYPE_BITMAP);
            EXPECT_EQ(so->iBitmapFormat, c.format);
            EXPECT_EQ(so->sizlBitmap.cx, c.width);
            EXPECT_EQ(so->sizlBitmap.cy, height);
            EXPECT_EQ(so->cjBits, (ULONG)(c.rowBytes * height));
            // The sign of lDelta gives the direction: adding it moves one row down the picture in
            // both layouts, which is a step back in memory for a bottom-up bitmap.
            EXPECT_EQ(so->lDelta, topDown ? c.rowBytes : -c.rowBytes);
            EXPECT_EQ(so->fjBitmap & BMF_TOPDOWN, topDown ? BMF_TOPDOWN : 0);
            BYTE *first = static_cast<BYTE *>(so->pvBits);
            // pvScan0 is the top row of the picture. Bottom-up that is the last row in memory, so
            // with 3 rows of 8 bytes it lies 16 bytes after pvBits.
            EXPECT_EQ(so->pvScan0, topDown ? first : first + c.rowBytes * (height - 1));
            // Row r read through pvScan0 and lDelta is the r-th given row; the padding stays clear.
            static const size_t kBits[] = {0, 1, 4, 8, 16, 24, 32};
            // Whole bytes that hold pixels: 9 pixels at 1 bit give (9 + 7) / 8 = 2. Spare bits in
            // the last of them are compared as well, so they must be copied as given.
            size_t used = ((size_t)c.width * kBits[c.format] + 7) / 8;
            for (LONG r = 0; r < height; r++) {
                const BYTE *row = static_cast<const BYTE *>(so->pvScan0) + r * so->lDelta;
                EXPECT_EQ(0, memcmp(row, rows.data() + r * c.rowBytes, used)) << "row " << r;
                for (size_t k = used; k < (size_t)c.rowBytes; k++)
                    EXPECT_EQ(row[k], 0) << "row " << r << " byte " << k;
            }
            // The handle leads back to the very SURFOBJ that the builder returned, not to a copy.
            EXPECT_EQ(EngLockSurface(so->hsurf), so.get());
        }
    }
    // Each bitmap went when its owner left the inner loop, so no count may be left over from any
    // depth or direction.
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_ENGINE_BITMAP), before);
}

TEST(DdiBitmap, CreationChecksItsArguments)
{
    // Large enough for the 8 by 2 bitmap that uses it: two rows of 8 bytes.
    BYTE block[64] = {};
    struct Case {
        const char *name;
        SIZEL size;
        // The row length in bytes, not pixels. One that is too short is widened when the engine
        // allocates the bits, but refused when the caller supplies them, since the layout of the
        // caller's memory cannot be changed.
        LONG width;
        ULONG format;
        PVOID bits;
        DWORD error;  // 0: made
        // Negative because no top-down flag is passed, so the bitmaps are bottom-up. Five bytes
        // widen to 8, while a requested 20 stays 20.
        LONG delta;
    } cases[] = {
        {"zero width", {0, 4}, 0, BMF_8BPP, nullptr, ERROR_INVALID_PARAMETER, 0},
        {"negative height", {4, -1}, 0, BMF_8BPP, nullptr, ERROR_INVALID_PARAMETER, 0},
        {"compressed format", {4, 4}, 0, BMF_8RLE, nullptr, ERROR_INVALID_PARAMETER, 0},
        {"no format", {4, 4}, 0, 0, nullptr, ERROR_INVALID_PARAMETER, 0},
        {"caller's rows too narrow", {8, 2}, 7, BMF_8BPP, block, ERROR_INVALID_PARAMETER, 0},
        {"too large", {65536, 65536}, 0, BMF_32BPP, nullptr, ERROR_NOT_ENOUGH_MEMORY, 0},
        {"a narrow width is widened", {5, 2}, 1, BMF_8BPP, nullptr, 0, -8},
        {"a wider width is kept", {5, 2}, 20, BMF_8BPP, nullptr, 0, -20},
        {"caller's bits", {8, 2}, 8, BMF_8BPP, block, 0, -8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A marker value, so the error compared below must have been set by this call and not left
        // by an earlier one.
        SetLastError(0xdeadbeef);
        HBITMAP made = EngCreateBitmap(c.size, c.width, c.format, 0, c.bits);
        if (c.error) {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        ASSERT_NE(made, nullptr);
        SURFOBJ *so = EngLockSurface((HSURF)made);
        ASSERT_TRUE(so);
        EXPECT_EQ(so->lDelta, c.delta);
        if (c.bits) {
            // The surface lies directly on the caller's memory, so that block has to outlive it.
            EXPECT_EQ(so->pvBits, c.bits);
        }
        EngUnlockSurface(so);
        EXPECT_TRUE(EngDeleteSurface((HSURF)made));
        // The first deletion ends the handle, and a second one reports failure.
        EXPECT_FALSE(EngDeleteSurface((HSURF)made));
    }
    // Makes the next engine bitmap fail, once: the first creation below reports lack of memory and
    // the one after it succeeds.
    plt_FailGdiObject(PLT_GDI_ENGINE_BITMAP, 1);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(EngCreateBitmap(SIZEL{4, 4}, 0, BMF_8BPP, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    HBITMAP next = EngCreateBitmap(SIZEL{4, 4}, 0, BMF_8BPP, 0, nullptr);
    EXPECT_NE(next, nullptr);
    EXPECT_FALSE(DeleteObject((HGDIOBJ)next));  // engine bitmaps go with EngDeleteSurface
    EXPECT_TRUE(EngDeleteSurface((HSURF)next));
    EXPECT_EQ(EngLockSurface(nullptr), nullptr);
    // A negative distance between the given rows is refused by the builder; the direction is
    // chosen by the top-down member instead.
    EXPECT_FALSE(plt_MakeBitmap(PltBitmapDesc{BMF_8BPP, 4, 4, true, 0, block, -4}));
    EXPECT_FALSE(plt_MakeBitmap(PltBitmapDesc{BMF_8RLE, 4, 4, true, 0, nullptr, 0}));
}

// ---- brushes ----

// A fake driver's DrvRealizeBrush: records what it was handed and realizes
// into a block of g_realizeBytes, answering g_realizeAnswer.
struct RealizeCall {
    BRUSHOBJ *brush;
    SURFOBJ *target, *pattern, *mask;
    XLATEOBJ *xlate;
    ULONG hatch;
};
// Kept at namespace level because the driver function is called through a plain pointer and has no
// other way to reach the test. SetUp resets all three, so values do not carry over between tests.
std::vector<RealizeCall> g_realizeCalls;
ULONG g_realizeBytes = 64;
BOOL g_realizeAnswer = TRUE;

BOOL APIENTRY FakeRealizeBrush(BRUSHOBJ *brush, SURFOBJ *target, SURFOBJ *pattern, SURFOBJ *mask, XLATEOBJ *xlate,
                               ULONG hatch)
{
    // Recorded before the allocation, so a realization that fails for lack of memory still counts
    // as a call.
    g_realizeCalls.push_back(RealizeCall{brush, target, pattern, mask, xlate, hatch});
    void *block = BRUSHOBJ_pvAllocRbrush(brush, g_realizeBytes);
    if (!block)
        return FALSE;
    // Writes the whole block, so one smaller than requested could show up as memory damage.
    memset(block, (int)hatch, g_realizeBytes);
    // With FALSE set, the block has already been allocated, which leaves the engine to free it.
    return g_realizeAnswer;
}

// Gives brush tests a driver function table and a device surface to bind to. Brushes hold what
// Target() returned, and the surface, table and recorded calls belong to the fixture or the
// globals.
class DdiBrushTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_realizeCalls.clear();
        g_realizeBytes = 64;
        g_realizeAnswer = TRUE;
        // The realize entry comes second, after one with a null function, so it has to be found by
        // its index number and not by its place.
        functions_ = {DRVFN{INDEX_DrvEnablePDEV, nullptr},
                      DRVFN{INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void *>(&FakeRealizeBrush))}};
        // The table points into functions_, so that vector must not grow or be replaced after this
        // line.
        table_ = DRVENABLEDATA{DDI_DRIVER_VERSION_NT5_01, (ULONG)functions_.size(), functions_.data()};
        target_.iType = STYPE_DEVICE;
    }
    PltBrushTarget Target() { return plt_BrushTarget(&target_, table_); }

    std::vector<DRVFN> functions_;
    DRVENABLEDATA table_{};
    SURFOBJ target_{};
};

TEST_F(DdiBrushTest, HatchesRealizeOnceFromAnEightByEightOneBitSurfaceAndTwoColours)
{
    // Rows of the hatch surface, top first, for each standard hatch.
    const BYTE rows[HS_DDI_MAX][8] = {
        {0, 0, 0, 0, 0xFF, 0, 0, 0},
        {8, 8, 8, 8, 8, 8, 8, 8},
        {0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1},
        {1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80},
        {8, 8, 8, 8, 0xFF, 8, 8, 8},
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    };
    for (ULONG hatch = 0; hatch < HS_DDI_MAX; hatch++) {
        SCOPED_TRACE(hatch);
        g_realizeCalls.clear();
        // The hatch colour comes before the background here, while the translation has them the
        // other way round: bit 0 is background and bit 1 the lines.
        auto brush = plt_MakeHatchBrush(hatch, 0x0000FF, 0xFFFFFF, Target());
        ASSERT_TRUE(brush);
        // All ones marks a brush that is not one solid colour, which sends the driver to the
        // realization.
        EXPECT_EQ(brush->iSolidColor, 0xFFFFFFFFu);
        EXPECT_EQ(brush->pvRbrush, nullptr);
        // The first request calls the driver; the second must return the same block from pvRbrush,
        // which is why just one call is recorded after both.
        void *first = BRUSHOBJ_pvGetRbrush(brush.get());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.get()), first);
        EXPECT_EQ(brush->pvRbrush, first);
        ASSERT_EQ(g_realizeCalls.size(), 1u);
        const RealizeCall &call = g_realizeCalls[0];
        EXPECT_EQ(call.brush, brush.get());
        EXPECT_EQ(call.target, &target_);
        EXPECT_EQ(call.hatch, hatch);
        EXPECT_EQ(call.mask, nullptr);
        ASSERT_TRUE(call.pattern && call.xlate);
        EXPECT_EQ(call.pattern->iBitmapFormat, (ULONG)BMF_1BPP);
        EXPECT_EQ(call.pattern->sizlBitmap.cx, 8);
        EXPECT_EQ(call.pattern->sizlBitmap.cy, 8);
        for (int r = 0; r < 8; r++)
            EXPECT_EQ(static_cast<const BYTE *>(call.pattern->pvScan0)[r * call.pattern->lDelta], rows[hatch][r])
                << "row " << r;
        // Masked, so other flags may be set beside XO_TABLE without failing the test.
        EXPECT_EQ(call.xlate->flXlate & XO_TABLE, (FLONG)XO_TABLE);
        ASSERT_EQ(call.xlate->cEntries, 2u);
        EXPECT_EQ(call.xlate->pulXlate[0], 0xFFFFFFu);  // background
        EXPECT_EQ(call.xlate->pulXlate[1], 0x0000FFu);  // the hatch lines
        PltBrushInfo info{};
        ASSERT_TRUE(plt_GetBrushInfo(brush.get(), &info));
        EXPECT_EQ(info.realizeCalls, 1u);
        // Matches g_realizeBytes, the size the fake driver asked for.
        EXPECT_EQ(info.allocBytes, 64u);
    }
    // Hatch numbers run from 0 to HS_DDI_MAX - 1, so the limit itself is refused.
    EXPECT_FALSE(plt_MakeHatchBrush(HS_DDI_MAX, 0, 0, Target()));
}

TEST_F(DdiBrushTest, PatternsOfEveryDepthComeWithTheTranslationGdiGives)
{
    struct Case {
        ULONG format;
        FLONG flags;
        ULONG entries;
        // Up to 8 bits the pixel is a table index: 200 gives 200 * 0x010101 = 0xC8C8C8. At 16 bits
        // it is split as 5-5-5, so 0x7C00 is full red, and from 24 bits on it passes unchanged.
        ULONG pixel, device;  // a pixel value and its device colour
    } cases[] = {
        {BMF_1BPP, XO_TABLE, 2, 1, 0x00FF00},
        {BMF_4BPP, XO_TABLE, 16, 15, 0x0F0F0F},
        {BMF_8BPP, XO_TABLE, 256, 200, 0xC8C8C8},
        {BMF_16BPP, 0, 0, 0x7C00, 0xFF0000},
        {BMF_24BPP, XO_TRIVIAL, 0, 0x123456, 0x123456},
        {BMF_32BPP, XO_TRIVIAL, 0, 0x654321, 0x654321},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        g_realizeCalls.clear();
        // Stays empty above 8 bits per pixel, where the translation works without a colour table.
        std::vector<ULONG> colours;
        if (c.format == BMF_1BPP)
            colours = {0x000000, 0x00FF00};
        else if (c.format <= BMF_8BPP)
            for (ULONG i = 0; i < (c.format == BMF_4BPP ? 16u : 256u); i++)
                colours.push_back(i * 0x010101);
        LONG rowBytes = plt_BitmapRowBytes(c.format, 3);
        std::vector<BYTE> bits(rowBytes * 2, 0x5A);
        // Marks the second given row, the bottom one, so that the two rows can be told apart in
        // the stored surface.
        bits[rowBytes] = 0xA5;
        PltBitmapDesc desc{c.format, 3, 2, false, 0, bits.data(), 0};
        auto brush = plt_MakePatternBrush(desc, colours, Target());
        ASSERT_TRUE(brush);
        ASSERT_NE(BRUSHOBJ_pvGetRbrush(brush.get()), nullptr);
        ASSERT_EQ(g_realizeCalls.size(), 1u);
        const RealizeCall &call = g_realizeCalls[0];
        // One past the last hatch number tells the driver that this is a pattern and not a
        // standard hatch.
        EXPECT_EQ(call.hatch, (ULONG)HS_DDI_MAX);
        EXPECT_EQ(call.pattern->iBitmapFormat, c.format);
        EXPECT_EQ(call.pattern->sizlBitmap.cx, 3);
        EXPECT_LT(call.pattern->lDelta, 0);  // stored bottom-up
        EXPECT_EQ(call.xlate->flXlate, c.flags);
        EXPECT_EQ(call.xlate->cEntries, c.entries);
        EXPECT_EQ(XLATEOBJ_iXlate(call.xlate, c.pixel), c.device);
        // The top row first through pvScan0, the bottom row first in memory.
        EXPECT_EQ(static_cast<const BYTE *>(call.pattern->pvScan0)[0], 0x5A);
        EXPECT_EQ(static_cast<const BYTE *>(call.pattern->pvBits)[0], 0xA5);
    }
}

TEST_F(DdiBrushTest, SolidFailedAndTableLessBrushesRealizeNothing)
{
    // RGB keeps red in the low byte, so its value is 0x563412; the device colour has red on top,
    // giving 0x123456.
    EXPECT_EQ(plt_DeviceColor(RGB(0x12, 0x34, 0x56)), 0x123456u);
    auto solid = plt_MakeSolidBrush(0x00123456);
    EXPECT_EQ(solid->iSolidColor, 0x123456u);
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(solid.get()), 0x123456u);
    // A solid brush is fully described by its colour, so null is the normal answer here and the
    // driver is not called.
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid.get()), nullptr);
    EXPECT_TRUE(g_realizeCalls.empty());

    // A refused realization is not tried again; its block is freed.
    g_realizeAnswer = FALSE;
    auto refused = plt_MakeHatchBrush(2, 0, 0xFFFFFF, Target());
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(refused.get()), nullptr);
    // The failure is remembered: the repeated request answers null without a second call to the
    // driver.
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(refused.get()), nullptr);
    EXPECT_EQ(g_realizeCalls.size(), 1u);
    EXPECT_EQ(refused->pvRbrush, nullptr);
    PltBrushInfo info{};
    ASSERT_TRUE(plt_GetBrushInfo(refused.get(), &info));
    // The driver did allocate a block before refusing, so zero here shows that the engine took it
    // back.
    EXPECT_EQ(info.allocBytes, 0u);

    // No room for the realization: the driver's allocation fails.
    g_realizeAnswer = TRUE;
    g_realizeCalls.clear();
    auto starved = plt_MakeHatchBrush(0, 0, 0xFFFFFF, Target());
    plt_FailBrushAlloc(starved.get(), true);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(starved.get()), nullptr);
    // The driver was called and saw its own allocation fail; the null result comes through it and
    // not from an earlier check.
    EXPECT_EQ(g_realizeCalls.size(), 1u);
    // One byte over the largest block a realization may have.
    g_realizeBytes = plt_MaxRbrushBytes() + 1;
    auto huge = plt_MakeHatchBrush(0, 0, 0xFFFFFF, Target());
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(huge.get()), nullptr);
    SetLastError(0xdeadbeef);
    // Called directly, outside a realization: a request for 0 bytes is refused with the same error
    // as a lack of memory.
    EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(huge.get(), 0), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);

    // A driver without DrvRealizeBrush realizes nothing.
    g_realizeCalls.clear();
    // The cast selects the form of plt_BrushTarget that takes a function pointer, here with no
    // function to call.
    auto orphan = plt_MakeHatchBrush(0, 0, 0xFFFFFF, plt_BrushTarget(&target_, PFN(nullptr)));
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(orphan.get()), nullptr);
    EXPECT_TRUE(g_realizeCalls.empty());

    // A function pointer alone binds a brush as well as a table.
    auto direct = plt_MakeHatchBrush(
        1, 0, 0xFFFFFF,
        plt_BrushTarget(&target_, reinterpret_cast<PFN>(reinterpret_cast<void *>(&FakeRealizeBrush))));
    // Differs from the usual 64 bytes, so this realization does not depend on the default size.
    // The single call counted below is this brush's, as the orphan made none.
    g_realizeBytes = 48;
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(direct.get()), nullptr);
    EXPECT_EQ(g_realizeCalls.size(), 1u);
}

TEST_F(DdiBrushTest, GivenObjectsAreHandedOnAndFreedWithTheBrush)
{
    size_t before = plt_GdiObjectCount(PLT_GDI_ENGINE_BITMAP);
    BYTE rows[8] = {0xF0, 0x0F};
    auto pattern = plt_MakeBitmap(PltBitmapDesc{BMF_1BPP, 4, 2, true, 0, rows, 1});
    auto mask = plt_MakeBitmap(PltBitmapDesc{BMF_1BPP, 4, 2, true, 0, rows, 1});
    // Taken before the moves below, which leave both owners empty. They serve just to check that
    // the driver receives these same objects and not copies.
    SURFOBJ *p = pattern.get(), *m = mask.get();
    {
        // The brush takes over the pattern, translation and mask. The 9 lies outside the standard
        // hatches and must reach the driver unchanged.
        auto brush = plt_MakePatternBrushOf(std::move(pattern), plt_MakeXlateTable({1}), std::move(mask), 9, Target());
        EXPECT_NE(BRUSHOBJ_pvGetRbrush(brush.get()), nullptr);
        ASSERT_EQ(g_realizeCalls.size(), 1u);
        EXPECT_EQ(g_realizeCalls[0].pattern, p);
        EXPECT_EQ(g_realizeCalls[0].mask, m);
        EXPECT_EQ(g_realizeCalls[0].hatch, 9u);
        EXPECT_EQ(g_realizeCalls[0].xlate->cEntries, 1u);
        // Pattern and mask are both still alive while the brush is, so a driver may read them
        // during realization.
        EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_ENGINE_BITMAP), before + 2);
    }
    // Leaving the block destroyed the brush, and its two surfaces went with it.
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_ENGINE_BITMAP), before);
}

} // namespace
