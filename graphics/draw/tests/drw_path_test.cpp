// Paths, pens and the clip in an open document: path classes, the pen's line
// attributes, the clip state machine as one table of transitions, long paths
// split as the device takes them, the clip-path cache and path copies,
// checked on the calls the stand-in library logged.
#include "drw_testing.h"

#include <cmath>

using namespace drwtest;

namespace {

// The flags are the path's hints, such as PO_ELLIPSE. They are passed on as given and not checked
// against the figures.
PltDdiOwner<PATHOBJ> PathOf(std::vector<PltPathFigure> figures, FLONG fl = 0)
{
    return plt_MakePath(figures, fl);
}

// An empty style is a solid line. The lengths of a cosmetic style are whole numbers in style
// units, which drw_SetPen scales to the device.
PltDdiOwner<LINEATTRS> Cosmetic(std::vector<LONG> style = {}, FLONG fl = 0)
{
    PltLineDesc desc;
    desc.fl = fl;
    desc.cosmeticStyle = style;
    return plt_MakeLineAttrs(desc);
}

// LA_GEOMETRIC is added here whatever the caller passes, because it decides whether the width and
// style are read as floats or as integers.
PltDdiOwner<LINEATTRS> Geometric(FLOATL width = 2.5f, std::vector<FLOATL> style = {}, FLONG fl = 0)
{
    PltLineDesc desc;
    desc.fl = fl | LA_GEOMETRIC;
    desc.geometricWidth = width;
    desc.geometricStyle = style;
    return plt_MakeLineAttrs(desc);
}

// A figure of Bézier curves from the start: count points after it.
PltPathFigure Curves(size_t points, bool closed = false)
{
    PltPathFigure f;
    f.start = Fx(0, 0);
    // Each curve takes three points, so a count that is a multiple of 3 makes whole curves: 12
    // points are four curves, enough for an ellipse. The remainders keep the coordinates small
    // while neighbouring points still differ.
    PltPathRun run;
    run.beziers = true;
    for (size_t i = 0; i < points; ++i)
        run.points.push_back(Fx(static_cast<LONG>(i % 500), static_cast<LONG>(i % 300)));
    f.runs.push_back(run);
    f.closed = closed;
    return f;
}

// Line attributes made by hand from a builder's desc.
struct HandLine {
    // The line points into the style vector beside it, so a copied HandLine would still point at
    // the style of the first one. Use it in place and keep it alive for as long as the line is in
    // use.
    LINEATTRS line{};
    std::vector<FLOAT_LONG> style;
    explicit HandLine(const PltLineDesc &desc)
    {
        // Width, style and style state are unions of a float and a LONG, and this flag alone says
        // which member is valid. Filling the wrong one would hand over the bits of the other type.
        bool geometric = desc.fl & LA_GEOMETRIC;
        line.fl = desc.fl;
        line.iJoin = desc.join;
        line.iEndCap = desc.endCap;
        line.eMiterLimit = desc.miterLimit;
        if (geometric) {
            line.elWidth.e = desc.geometricWidth;
            line.elStyleState.e = desc.geometricStyleState;
            // Braces set the first member of the union, the float. The cosmetic branch needs the
            // LONG, so it assigns that member by name.
            for (FLOATL f : desc.geometricStyle)
                style.push_back(FLOAT_LONG{f});
        } else {
            line.elWidth.l = desc.cosmeticWidth;
            line.elStyleState.l = desc.cosmeticStyleState;
            for (LONG l : desc.cosmeticStyle) {
                FLOAT_LONG v;
                v.l = l;
                style.push_back(v);
            }
        }
        line.cstyle = static_cast<ULONG>(style.size());
        // The address is taken after the last push_back, since a growing vector may move its
        // storage. A null style with a count of 0 means a solid line.
        line.pstyle = style.empty() ? nullptr : style.data();
    }
};

// The cheap rectangle form needs a single closed figure of four points whose first edge is
// horizontal. When stroked, the pen must also be solid and, if geometric, stand in an identity
// transform. The ellipse form needs the PO_ELLIPSE hint and, when stroked, a solid cosmetic pen. A
// path that misses one of these is general, which is also the answer for a lone Bézier curve.
TEST(DrwPathClass, PathsAreClassifiedByShapePenAndKind)
{
    const XFORML identity{1, 0, 0, 1, 0, 0}, scale{2, 0, 0, 2, 0, 0};
    PltDdiOwner<XFORMOBJ> same = plt_MakeXform(identity), scaled = plt_MakeXform(scale);
    PltDdiOwner<LINEATTRS> cosmetic = Cosmetic(), styled = Cosmetic({3, 1}), alternate = Cosmetic({}, LA_ALTERNATE),
                           geometric = Geometric();
    PltPathFigure ellipse = Curves(12, true);
    struct Case {
        const char *what;
        std::vector<PltPathFigure> figures;
        FLONG fl;
        INT kind;
        LINEATTRS *line;
        XFORMOBJ *xform;
        INT expected;
    } cases[] = {
        {"a rectangle along its top edge, filled", {Rectangle(10, 10, 50, 30)}, 0, DRW_PATH_FILL, nullptr, nullptr,
         DRW_PATH_RECTANGLE},
        {"a rectangle starting with a vertical edge", {Polygon({Fx(10, 10), Fx(10, 30), Fx(50, 30), Fx(50, 10)})}, 0,
         DRW_PATH_FILL, nullptr, nullptr, DRW_PATH_GENERAL},
        {"a rectangle of zero width", {Rectangle(10, 10, 10, 30)}, 0, DRW_PATH_FILL, nullptr, nullptr,
         DRW_PATH_RECTANGLE},
        {"an open four-point figure", {Polygon({Fx(10, 10), Fx(50, 10), Fx(50, 30), Fx(10, 30)}, false)}, 0,
         DRW_PATH_FILL, nullptr, nullptr, DRW_PATH_GENERAL},
        {"two rectangles", {Rectangle(0, 0, 5, 5), Rectangle(10, 10, 20, 20)}, 0, DRW_PATH_FILL, nullptr, nullptr,
         DRW_PATH_GENERAL},
        {"a rectangle stroked with a cosmetic pen", {Rectangle(10, 10, 50, 30)}, 0, DRW_PATH_STROKE, cosmetic.get(),
         nullptr, DRW_PATH_RECTANGLE},
        {"a rectangle stroked geometric in the identity", {Rectangle(10, 10, 50, 30)}, 0, DRW_PATH_BOTH,
         geometric.get(), same.get(), DRW_PATH_RECTANGLE},
        {"a rectangle stroked geometric in a scale", {Rectangle(10, 10, 50, 30)}, 0, DRW_PATH_STROKE, geometric.get(),
         scaled.get(), DRW_PATH_GENERAL},
        {"a rectangle stroked with dashes", {Rectangle(10, 10, 50, 30)}, 0, DRW_PATH_STROKE, styled.get(), nullptr,
         DRW_PATH_GENERAL},
        {"an ellipse filled", {ellipse}, PO_ELLIPSE, DRW_PATH_FILL, nullptr, nullptr, DRW_PATH_ELLIPSE},
        {"an ellipse stroked cosmetic and solid", {ellipse}, PO_ELLIPSE, DRW_PATH_STROKE, cosmetic.get(), nullptr,
         DRW_PATH_ELLIPSE},
        {"an ellipse stroked in the alternate style", {ellipse}, PO_ELLIPSE, DRW_PATH_STROKE, alternate.get(), nullptr,
         DRW_PATH_GENERAL},
        {"an ellipse stroked geometric", {ellipse}, PO_ELLIPSE, DRW_PATH_BOTH, geometric.get(), same.get(),
         DRW_PATH_GENERAL},
        {"Béziers of 3 points", {Curves(3)}, 0, DRW_PATH_FILL, nullptr, nullptr, DRW_PATH_GENERAL},
    };
    DRW_ASSERT_BUILT(PathOf({Rectangle(0, 0, 1, 1)}));
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        PltDdiOwner<PATHOBJ> path = PathOf(c.figures, c.fl);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(drw_ClassifyPath(path.get(), c.kind, c.line, c.xform), c.expected);
    }
    // All four corners of the first rectangle fall on one point, which is the degenerate case; two
    // units of width and height are enough to leave it. A stroked point needs this test because it
    // has no length to draw.
    PltDdiOwner<PATHOBJ> point = PathOf({Rectangle(7, 7, 7, 7)});
    EXPECT_TRUE(drw_PathEndsDegenerate(point.get()));
    PltDdiOwner<PATHOBJ> wide = PathOf({Rectangle(7, 7, 9, 9)});
    EXPECT_FALSE(drw_PathEndsDegenerate(wide.get()));
}

// The product applies the world transform first and the axis second. For the quarter turn the
// offset (4, 5) passes through the axis as 4 + 10 = 14 and -5 + 500 = 495. The other order would
// give (-496, 15), so this row tells the two apart; the identity row could not.
TEST(DrwPen, TheWorldTransformComesBeforeTheAxis)
{
    const FLOAT axis[6] = {1, 0, 0, -1, 10, 500};
    const struct {
        const char *what;
        FLOAT x[6];
        FLOAT m[6];
    } cases[] = {
        {"identity", {1, 0, 0, 1, 0, 0}, {1, 0, 0, -1, 10, 500}},
        {"a scale", {2, 0, 0, 3, 0, 0}, {2, 0, 0, -3, 10, 500}},
        {"a quarter turn with an offset", {0, 1, -1, 0, 4, 5}, {0, -1, -1, 0, 14, 495}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FLOAT m[6];
        drw_PenTransformProduct(c.x, axis, m);
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(m[i], c.m[i]) << i;
    }
}

class DrwPath : public DrawFixture {
protected:
    // Draws a path with solid black brushes and the copy-pen mix.
    BOOL Draw(PATHOBJ *path, INT kind, CLIPOBJ *clip = nullptr, LINEATTRS *line = nullptr, XFORMOBJ *xform = nullptr,
              FLONG fill = FP_ALTERNATEMODE)
    {
        // A zeroed brush is solid with colour 0. Each brush is passed only for the part that the
        // kind draws, and a stroke without a pen of its own gets a default one that lives until
        // the call returns.
        BRUSHOBJ black{};
        HandLine pen(PltLineDesc{});
        if (!line && kind != DRW_PATH_FILL)
            line = &pen.line;
        return drw_DrawPath(&so_, path, clip, xform, kind == DRW_PATH_FILL ? nullptr : &black, line,
                            kind == DRW_PATH_STROKE ? nullptr : &black, nullptr, 0x0D0D, fill, kind);
    }
    // Picks the calls with the given names and keeps them in the order in which they were logged.
    // The second comparison takes calls without arguments, such as InitClip, whose line is the
    // bare name.
    std::vector<std::string> Only(const std::vector<std::string> &names)
    {
        std::vector<std::string> out;
        for (const std::string &l : Calls())
            for (const std::string &n : names)
                if (l.rfind(n + " ", 0) == 0 || l == n)
                    out.push_back(l);
        return out;
    }
};

TEST_F(DrwPath, PensSendTheirLineAttributes)
{
    Open();
    SetLastError(0);
    const struct Case {
        const char *what;
        // The values are, in order: flags, join, end cap, geometric width, cosmetic width, miter
        // limit, geometric style, cosmetic style, then the geometric and the cosmetic style state.
        // A pen uses just the width, style and state that belong to its type.
        PltLineDesc desc;
        // A cosmetic style unit is the resolution divided by 25, but at least 1. At 600 it is 24,
        // so {3, 1} goes out as [72 24]; at 10 the division gives 0, the unit becomes 1 and the
        // style stays [3 1]. The alternate style is not scaled.
        WORD resolution;  // the dash resolution of the model, 0: as the model says
        // The exact calls, in order. The device's dashes begin with a line, so a style that starts
        // with a gap is turned by one: {4, 2, 1} becomes [1 4 2], and the start moves on by the
        // length brought forward, 0.5 + 1 = 1.5. The miter limit of 0.5 goes out as 1.
        std::vector<std::string> calls;
    } cases[] = {
        {"geometric: round join, square cap, a miter limit below 1",
         {LA_GEOMETRIC, JOIN_ROUND, ENDCAP_SQUARE, 2.5f, 1, 0.5f, {}, {}, 0, 0},
         0,
         {"SetLineJoin 2", "SetLineCap 3", "SetMiterLimit 1", "SetLineWidth 2.5", "SetLineType 1 0 0 null"}},
        {"geometric: bevel, butt, dashes that start with a gap",
         {LA_GEOMETRIC | LA_STARTGAP, JOIN_BEVEL, ENDCAP_BUTT, 4.0f, 1, 3.0f, {4, 2, 1}, {}, 0.5f, 0},
         0,
         {"SetLineJoin 3", "SetLineCap 1", "SetMiterLimit 3", "SetLineWidth 4", "SetLineType 6 1.5 3 [1 4 2]"}},
        // A cosmetic pen of one unit or less is width 0, the thinnest line,
        // which the reset cache already holds: no width goes out.
        {"cosmetic alternate on 600 units: {1, 1} unscaled, one unit wide: the thinnest line",
         {LA_ALTERNATE, JOIN_ROUND, ENDCAP_ROUND, 1, 1, 10, {}, {}, 0, 0},
         600,
         {"SetLineType 6 0 2 [1 1]"}},
        {"cosmetic {3, 1} on 600 units: 24 each",
         {0, JOIN_ROUND, ENDCAP_ROUND, 1, 1, 10, {}, {3, 1}, 0, 0},
         600,
         {"SetLineType 6 0 2 [72 24]"}},
        {"cosmetic of width 0: the thinnest line",
         {0, JOIN_ROUND, ENDCAP_ROUND, 1, 0, 10, {}, {}, 0, 0},
         0,
         {"SetLineType 1 0 0 null"}},
        {"cosmetic {3, 1} below 25 units: a unit of 1",
         {0, JOIN_ROUND, ENDCAP_ROUND, 1, 2, 10, {}, {3, 1}, 0, 0},
         10,
         {"SetLineWidth 2", "SetLineType 6 0 2 [3 1]"}},
        {"cosmetic solid",
         {0, JOIN_ROUND, ENDCAP_ROUND, 1, 3, 10, {}, {}, 0, 0},
         0,
         {"SetLineWidth 3", "SetLineType 1 0 0 null"}},
    };
    WORD model = gdv_GetModelValue(pdev_, 21);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The value stays in the settings for the cases that follow. A case with 0 must therefore
        // not depend on it, which holds for geometric pens and solid lines.
        if (c.resolution) {
            ValueSlot slot{};
            slot.raw = c.resolution;
            const ItemMapEntry *entry = itm_FindEntry(21, nullptr);
            ASSERT_NE(entry, nullptr);
            ASSERT_TRUE(itm_SetItemValue(21, &pdev_->settings, pdev_->deviceSettings, -1, entry->type, &slot));
            ASSERT_EQ(gdv_GetModelValue(pdev_, 21), c.resolution);
        }
        HandLine hand(c.desc);
        LINEATTRS *line = &hand.line;
        // The style is remembered through the LONG member. For a geometric pen that compares the
        // bits of the floats, which is exact.
        std::vector<LONG> before(line->pstyle ? line->cstyle : 0);
        for (size_t i = 0; i < before.size(); ++i)
            before[i] = line->pstyle[i].l;
        // The layer leaves out values it has already sent. Without the reset, a case that shares a
        // join or width with the one before would miss calls.
        gst_ResetCache(Layer());
        Mark();
        ASSERT_TRUE(drw_SetPen(pdev_, line));
        EXPECT_EQ(Joined(Calls()), Joined(c.calls));
        // The style belongs to the caller, so turning or scaling the dashes has to happen in a
        // copy.
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(line->pstyle[i].l, before[i]) << "the caller's style array is left as it was";
    }
    (void)model;
}

// A clip object of a complexity and bounds, as GDI hands it.
CLIPOBJ ClipOf(BYTE complexity, RECTL bounds = RECTL{0, 0, 0, 0})
{
    // Only complexity and bounds are filled in; there is no engine path behind the object. A
    // DC_COMPLEX clip made here needs its path handed to drw_UpdateClip as a captured copy.
    CLIPOBJ c{};
    c.iDComplexity = complexity;
    c.rclBounds = bounds;
    return c;
}

// A closed triangle as a captured path copy.
CopyBlock Triangle(LONG tip)
{
    // Two tips give paths of the same size and flags that differ in one coordinate, so telling
    // them apart takes a comparison of the points.
    return CopyBlock({{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {Fx(0, 0), Fx(300, 0), Fx(150, tip)}}});
}

// Clips on the device can only narrow. A rectangle inside the one held may go straight on top, but
// a larger one, or a change from a path, first needs InitClip to remove what is there. When that
// reset fails nothing more is sent and the state stays as it was, so the next call tries again.
TEST_F(DrwPath, ClipTransitionsSendOnlyWhatTheDeviceLacks)
{
    // The rectangle that the device is taken to hold, written into clipRect before each case. The
    // clips below are equal to it, inside it, around it or reversed against it.
    const RECTL held{100, 100, 200, 200};
    CLIPOBJ none = ClipOf(DC_TRIVIAL), same = ClipOf(DC_RECT, held), inside = ClipOf(DC_RECT, {120, 120, 180, 180}),
            larger = ClipOf(DC_RECT, {50, 50, 250, 250}), reversed = ClipOf(DC_RECT, {200, 200, 100, 100}),
            complex = ClipOf(DC_COMPLEX, {0, 0, 300, 300}), odd = ClipOf(2, held);
    CopyBlock shape = Triangle(300);
    // Bounds of a drawing that lies wholly inside the held rectangle. Such a drawing cannot be
    // cut, so a rectangle clip is left out or removed.
    const RECTL within{130, 130, 140, 140};
    const std::vector<std::string> path = {"InitPath", "MovePoint", "AddLinePath", "ClosePath", "SetDrawMode",
                                           "ClipPath"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char *what;
        bool resetFails;
        // The state put into the device before the call; the last field is the state expected
        // after it. DRW_CLIP_RESET_PENDING means that the device's clip is not known yet, as after
        // a page start.
        DWORD before;
        CLIPOBJ *clip;
        const RECTL *bounds;
        BOOL result;
        std::vector<std::string> sent;
        DWORD after;
    } cases[] = {
        {"no clip after a page start", false, DRW_CLIP_RESET_PENDING, nullptr, nullptr, TRUE, {"InitClip"},
         DRW_CLIP_NONE},
        {"no clip and none held", false, DRW_CLIP_NONE, nullptr, nullptr, TRUE, {}, DRW_CLIP_NONE},
        {"a trivial clip removes a rectangle", false, DRW_CLIP_RECT, &none, nullptr, TRUE, {"InitClip"},
         DRW_CLIP_NONE},
        {"a first rectangle after a page start", false, DRW_CLIP_RESET_PENDING, &same, nullptr, TRUE,
         {"InitClip", "SetRectangleClip"}, DRW_CLIP_RECT},
        {"the rectangle held", false, DRW_CLIP_RECT, &same, nullptr, TRUE, {}, DRW_CLIP_RECT},
        {"a rectangle inside the one held goes on top", false, DRW_CLIP_RECT, &inside, nullptr, TRUE,
         {"SetRectangleClip"}, DRW_CLIP_RECT},
        {"a larger rectangle after a reset", false, DRW_CLIP_RECT, &larger, nullptr, TRUE,
         {"InitClip", "SetRectangleClip"}, DRW_CLIP_RECT},
        {"a rectangle over a path", false, DRW_CLIP_PATH, &same, nullptr, TRUE, {"InitClip", "SetRectangleClip"},
         DRW_CLIP_RECT},
        {"a reversed rectangle is ordered", false, DRW_CLIP_NONE, &reversed, nullptr, TRUE, {"SetRectangleClip"},
         DRW_CLIP_RECT},
        {"drawing inside the rectangle needs no clip", false, DRW_CLIP_RECT, &same, &within, TRUE, {"InitClip"},
         DRW_CLIP_NONE},
        {"drawing inside with no clip held", false, DRW_CLIP_NONE, &same, &within, TRUE, {}, DRW_CLIP_NONE},
        {"a path clip", false, DRW_CLIP_NONE, &complex, nullptr, TRUE, path, DRW_CLIP_PATH},
        {"a path clip over a rectangle", false, DRW_CLIP_RECT, &complex, nullptr, TRUE, with({"InitClip"}, path),
         DRW_CLIP_PATH},
        {"an unknown complexity", false, DRW_CLIP_NONE, &odd, nullptr, FALSE, {}, DRW_CLIP_NONE},
        {"a failed reset after a page start", true, DRW_CLIP_RESET_PENDING, &none, nullptr, FALSE, {"InitClip"},
         DRW_CLIP_RESET_PENDING},
        {"a failed reset for a trivial clip", true, DRW_CLIP_RECT, &none, nullptr, FALSE, {"InitClip"},
         DRW_CLIP_RECT},
        {"a failed reset for no clip", true, DRW_CLIP_PATH, nullptr, nullptr, FALSE, {"InitClip"}, DRW_CLIP_PATH},
        {"a failed reset before a larger rectangle", true, DRW_CLIP_RECT, &larger, nullptr, FALSE, {"InitClip"},
         DRW_CLIP_RECT},
        {"a failed reset before a rectangle over a path", true, DRW_CLIP_PATH, &same, nullptr, FALSE, {"InitClip"},
         DRW_CLIP_PATH},
        {"a failed reset before a path", true, DRW_CLIP_RECT, &complex, nullptr, FALSE, {"InitClip"}, DRW_CLIP_RECT},
    };
    // The cases run in two rounds, each with a document of its own, because the fault that makes
    // InitClip fail is set before the document opens.
    for (bool failing : {false, true}) {
        if (failing) {
            ASSERT_TRUE(plt_SetSetting("krpdl_fault", "KR_InitClip:1=1"));
        }
        Open();
        for (const Case &c : cases) {
            if (c.resetFails != failing)
                continue;
            SCOPED_TRACE(c.what);
            // This must come before the lines below: it drops a cached path, but it also sets the
            // state to DRW_CLIP_RESET_PENDING, which the case then overwrites with its own.
            drw_ResetClipState(pdev_);
            gst_ResetCache(Layer());
            pdev_->clipState = c.before;
            pdev_->clipRect[0] = held.left;
            pdev_->clipRect[1] = held.top;
            pdev_->clipRect[2] = held.right;
            pdev_->clipRect[3] = held.bottom;
            Mark();
            // The triangle is passed in each case, though just the complex clips draw from it.
            EXPECT_EQ(drw_UpdateClip(pdev_, c.clip, nullptr, c.bounds, &shape.captured), c.result);
            EXPECT_EQ(Joined(Names()), Joined(c.sent));
            EXPECT_EQ(pdev_->clipState, c.after);
        }
        Close();
        // Cleared after each round, so that the document opened below and later tests have a
        // working InitClip.
        plt_SetSetting("krpdl_fault", "");
    }
    // The rectangle sent is ordered and cached.
    Open();
    // The corners given are (200,200) and (100,100). They are put in order before they are sent,
    // and the ordered values are also what later clips are compared with.
    ASSERT_TRUE(drw_SetClip(pdev_, &reversed, nullptr));
    EXPECT_EQ(Calls().back(), "SetRectangleClip 1 (100,100) (200,200)");
    EXPECT_EQ(pdev_->clipRect[0], 100);
    EXPECT_EQ(pdev_->clipRect[3], 200);
    // No clip object is a valid request to remove the clip; a missing device is an error.
    EXPECT_TRUE(drw_SetClip(pdev_, nullptr, nullptr));
    EXPECT_FALSE(drw_SetClip(nullptr, nullptr, nullptr));
}

TEST_F(DrwPath, TheClipPathCacheSendsAPathOnce)
{
    Open();
    CLIPOBJ complex = ClipOf(DC_COMPLEX, {0, 0, 300, 301});
    // a and a2 have equal contents in different blocks, while b differs from them in one
    // coordinate. A hit on a2 therefore shows that contents are compared and not addresses.
    CopyBlock a = Triangle(300), b = Triangle(301), a2 = Triangle(300);
    ASSERT_TRUE(drw_UpdateClip(pdev_, &complex, nullptr, nullptr, &a.captured));
    EXPECT_NE(pdev_->clipPath, nullptr);
    EXPECT_NE(pdev_->clipPath, a.captured.copy) << "the cache holds a copy of its own";
    EXPECT_EQ(pdev_->clipPathBytes, a.captured.bytes);
    Mark();
    ASSERT_TRUE(drw_UpdateClip(pdev_, &complex, nullptr, nullptr, &a2.captured));
    EXPECT_TRUE(Calls().empty()) << "an equal copy is a hit: " << Joined(Calls());
    ASSERT_TRUE(drw_UpdateClip(pdev_, &complex, nullptr, nullptr, &b.captured));
    EXPECT_EQ(Names().front(), "InitClip") << "a miss resets and sends the new path";
    EXPECT_EQ(Names().back(), "ClipPath");
    EXPECT_EQ(drw_CompareClipPath(pdev_, nullptr, &b.captured), DRW_CLIP_SAME);

    // Out of memory: the cache is cleared and the path still sent from the copy given.
    size_t heap = plt_LiveBlocks(PLT_MEM_HEAP);
    // Makes the next heap allocation fail, which is the one for the new cache entry. The 0 after
    // the call turns this off again.
    plt_FailAllocation(PLT_MEM_HEAP, 1);
    Mark();
    ASSERT_TRUE(drw_UpdateClip(pdev_, &complex, nullptr, nullptr, &a.captured));
    plt_FailAllocation(PLT_MEM_HEAP, 0);
    EXPECT_EQ(pdev_->clipPath, nullptr);
    EXPECT_EQ(pdev_->clipPathBytes, 0u);
    EXPECT_EQ(pdev_->clipPathRecords, 0u);
    EXPECT_EQ(Names().back(), "ClipPath");
    EXPECT_EQ(pdev_->clipState, DRW_CLIP_PATH);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_HEAP), heap - 1) << "the old cache was given back";
    // With nothing cached the same path is sent again, and cached this time.
    Mark();
    // The state still says that a path is set, but there is nothing to compare with, so the path
    // cannot count as held and goes out once more.
    ASSERT_TRUE(drw_UpdateClip(pdev_, &complex, nullptr, nullptr, &a.captured));
    EXPECT_EQ(Names().back(), "ClipPath");
    EXPECT_NE(pdev_->clipPath, nullptr);

    // A page start forgets it.
    drw_ResetClipState(pdev_);
    EXPECT_EQ(pdev_->clipPath, nullptr);
    EXPECT_EQ(pdev_->clipState, DRW_CLIP_RESET_PENDING);
    // Caching a again had brought the count back to heap. One less shows that the reset frees the
    // copy as well as clearing the pointer.
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_HEAP), heap - 1);
}

// Here no captured copy is given, so drw_SetClip has to fetch the path from the clip object each
// time, even to find out that it is unchanged. Each fetched path must be deleted on a hit, on a
// miss and when memory runs out.
TEST_F(DrwPath, ClipPathsOfTheEngineAreComparedAndDeleted)
{
    PltDdiOwner<PATHOBJ> a = PathOf({Polygon({Fx(0, 0), Fx(300, 0), Fx(150, 300)})});
    DRW_ASSERT_BUILT(a);
    Open();
    PltDdiOwner<PATHOBJ> b = PathOf({Polygon({Fx(0, 0), Fx(300, 0), Fx(150, 301)})});
    PltDdiOwner<CLIPOBJ> clipA = plt_MakeClipPath(a.get()), clipB = plt_MakeClipPath(b.get());
    // Counted after the paths and clips are built, so a difference at the end can come only from
    // the calls under test.
    size_t paths = plt_LivePathCount();
    ASSERT_TRUE(drw_SetClip(pdev_, clipA.get(), nullptr));
    Mark();
    ASSERT_TRUE(drw_SetClip(pdev_, clipA.get(), nullptr));
    EXPECT_TRUE(Calls().empty()) << Joined(Calls());
    ASSERT_TRUE(drw_SetClip(pdev_, clipB.get(), nullptr));
    EXPECT_EQ(Names().back(), "ClipPath");
    plt_FailAllocation(PLT_MEM_HEAP, 1);
    Mark();
    ASSERT_TRUE(drw_SetClip(pdev_, clipA.get(), nullptr));
    plt_FailAllocation(PLT_MEM_HEAP, 0);
    EXPECT_EQ(pdev_->clipPath, nullptr);
    EXPECT_EQ(Names().back(), "ClipPath");
    EXPECT_EQ(plt_LivePathCount(), paths) << "every CLIPOBJ_ppoGetPath matched by EngDeletePath";
}

TEST_F(DrwPath, CopyPathAnswersItsCodes)
{
    // Junk values, so that the zeros checked for the empty path must have been written by the
    // call.
    ClipPathRecord *copy = reinterpret_cast<ClipPathRecord *>(1);
    DWORD records = 9, bytes = 9;
    PATHOBJ bare{};
    // One argument is missing in each call. The path is a bare zeroed object, not one the engine
    // built, so the check has to come before the path is read.
    EXPECT_EQ(drw_CopyPath(nullptr, &copy, &records, &bytes), DRW_COPY_BAD_ARGUMENT);
    EXPECT_EQ(drw_CopyPath(&bare, nullptr, &records, &bytes), DRW_COPY_BAD_ARGUMENT);
    EXPECT_EQ(drw_CopyPath(&bare, &copy, nullptr, &bytes), DRW_COPY_BAD_ARGUMENT);
    EXPECT_EQ(drw_CopyPath(&bare, &copy, &records, nullptr), DRW_COPY_BAD_ARGUMENT);

    PltDdiOwner<PATHOBJ> path = PathOf({Rectangle(0, 0, 5, 5), Polygon({Fx(0, 0), Fx(9, 9), Fx(0, 9)})});
    DRW_ASSERT_BUILT(path);
    // A path without records is not an error: it has its own code, with a null copy and both
    // counts at 0.
    PltDdiOwner<PATHOBJ> empty = plt_MakePathRecords({});
    EXPECT_EQ(drw_CopyPath(empty.get(), &copy, &records, &bytes), DRW_COPY_EMPTY);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(records, 0u);
    EXPECT_EQ(bytes, 0u);
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    // The copy is global memory. When it cannot be had, the call answers its own code and leaves
    // no block behind.
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    EXPECT_EQ(drw_CopyPath(path.get(), &copy, &records, &bytes), DRW_COPY_NO_MEMORY);
    plt_FailAllocation(PLT_MEM_GLOBAL, 0);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
    ASSERT_EQ(drw_CopyPath(path.get(), &copy, &records, &bytes), DRW_COPY_DONE);
    std::vector<PltPathRecord> source = plt_PathRecords(path.get());
    ASSERT_EQ(records, source.size());
    size_t points = 0;
    for (DWORD i = 0; i < records; ++i) {
        EXPECT_EQ(copy[i].flags, source[i].flags);
        ASSERT_EQ(copy[i].count, source[i].points.size());
        EXPECT_EQ(std::memcmp(copy[i].points, source[i].points.data(), copy[i].count * sizeof(POINTFIX)), 0);
        const BYTE *at = reinterpret_cast<const BYTE *>(copy[i].points);
        // The points must lie in the same block as the records, because the caller frees the whole
        // copy with one GlobalFree and a pointer outside it would leak or dangle.
        EXPECT_TRUE(at >= reinterpret_cast<const BYTE *>(copy) && at < reinterpret_cast<const BYTE *>(copy) + bytes)
            << "points inside the block";
        points += copy[i].count;
    }
    // A record takes 16 bytes and a point 8. Two records with seven points between them, for
    // example, make (4 + 7) x 8 = 88 bytes.
    EXPECT_EQ(bytes, (2 * records + points) * 8);
    GlobalFree(copy);
}

TEST_F(DrwPath, LongPathsGoOutInRunsTheDeviceTakes)
{
    Open();
    // 21,846 curves in one record after its start point: a run of 21,845 and one of 1.
    std::vector<POINTFIX> curves(1 + 21846 * 3);
    for (size_t i = 0; i < curves.size(); ++i)
        curves[i] = Fx(static_cast<LONG>(i % 500), static_cast<LONG>(i % 300));
    CopyBlock beziers({{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, curves}});
    ASSERT_TRUE(drw_SendPath(pdev_, nullptr, &beziers.captured));
    std::vector<std::string> sent = Only({"AddBezierPath"});
    ASSERT_EQ(sent.size(), 2u);
    // A Bézier call counts curves, while the line calls below count points.
    EXPECT_EQ(sent[0].substr(0, 20), "AddBezierPath 21845 ");
    EXPECT_EQ(sent[1].substr(0, 16), "AddBezierPath 1 ");

    // A line record of 70,000 points: a move and lines of 65,535 and 4,464.
    std::vector<POINTFIX> points;
    for (LONG i = 0; i < 70000; ++i)
        points.push_back(Fx(i % 1000, i % 777));
    CopyBlock lines({{PD_BEGINSUBPATH | PD_ENDSUBPATH, points}});
    Mark();
    ASSERT_TRUE(drw_SendPath(pdev_, nullptr, &lines.captured));
    sent = Only({"MovePoint", "AddLinePath"});
    // The first point is the move, which leaves 69,999 for the lines: 65,535 + 4,464.
    ASSERT_EQ(sent.size(), 3u) << Joined(Names());
    EXPECT_EQ(sent[1].substr(0, 18), "AddLinePath 65535 ");
    EXPECT_EQ(sent[2].substr(0, 17), "AddLinePath 4464 ");

    // A Bézier record not in threes, and a path with no segment.
    CopyBlock odd({{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, {Fx(0, 0), Fx(1, 1), Fx(2, 2), Fx(3, 3), Fx(4, 4)}}});
    // A marker value, so that the error code checked below must have been set by the call itself.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(drw_SendPath(pdev_, nullptr, &odd.captured));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CopyBlock moveOnly({{PD_BEGINSUBPATH | PD_ENDSUBPATH, {Fx(4, 4)}}});
    EXPECT_FALSE(drw_SendPath(pdev_, nullptr, &moveOnly.captured));
}

TEST_F(DrwPath, ShapesGoOutInTheirCheapestForm)
{
    DRW_ASSERT_BUILT(PathOf({Rectangle(0, 0, 1, 1)}));
    Open();
    // The path's rectangle is (10,10) to (50,30). This clip cuts it to (20,20) to (40,30), the
    // second misses it and the third holds it whole.
    PltDdiOwner<CLIPOBJ> cut = plt_MakeClipRect(RECTL{20, 20, 40, 40});
    PltDdiOwner<CLIPOBJ> away = plt_MakeClipRect(RECTL{500, 500, 600, 600});
    PltDdiOwner<CLIPOBJ> wide = plt_MakeClipRect(RECTL{0, 0, 1000, 1000});
    PltDdiOwner<PATHOBJ> rect = PathOf({Rectangle(10, 10, 50, 30)});
    PltDdiOwner<PATHOBJ> point = PathOf({Rectangle(7, 7, 7, 7)});
    PltDdiOwner<PATHOBJ> ellipse = PathOf({Curves(12, true)}, PO_ELLIPSE);

    // A rectangle fill that the rectangle clip cuts: the cut rectangle, with the device clip removed.
    ASSERT_TRUE(Draw(rect.get(), DRW_PATH_FILL, cut.get()));
    // The cut is worked out before drawing, so the device gets a smaller rectangle and no clip.
    // InitClip is there because the clip is still pending after the page start.
    EXPECT_EQ(Joined(Only({"InitClip", "SetRectangleClip", "DrawRectangle"})),
              Joined({"InitClip", "DrawRectangle 20 20 40 30 1"}));
    EXPECT_EQ(pdev_->clipState, DRW_CLIP_NONE);
    // A clip held from before is removed for such a fill.
    ASSERT_TRUE(drw_SetClip(pdev_, away.get(), nullptr));
    Mark();
    ASSERT_TRUE(Draw(rect.get(), DRW_PATH_FILL, cut.get()));
    EXPECT_EQ(Names().front(), "InitClip");
    // Cut to nothing: nothing drawn, and that is a success.
    Mark();
    ASSERT_TRUE(Draw(rect.get(), DRW_PATH_FILL, away.get()));
    EXPECT_TRUE(Only({"DrawRectangle", "DrawPath"}).empty()) << Joined(Calls());
    // Inside a clip that holds it: drawn with no clip.
    Mark();
    ASSERT_TRUE(Draw(rect.get(), DRW_PATH_FILL, wide.get()));
    EXPECT_EQ(Joined(Only({"SetRectangleClip", "DrawRectangle"})), Joined({"DrawRectangle 10 10 50 30 1"}));

    // A point stroked as a rectangle widens by a sixteenth and joins round.
    PltLineDesc miter;
    miter.fl = LA_GEOMETRIC;
    miter.join = JOIN_MITER;
    PltDdiOwner<LINEATTRS> geometric = plt_MakeLineAttrs(miter);
    // A geometric pen keeps the rectangle form only in an identity transform; without it the point
    // would be classed as a general path.
    PltDdiOwner<XFORMOBJ> identity = plt_MakeXform(XFORML{1, 0, 0, 1, 0, 0});
    Mark();
    ASSERT_TRUE(Draw(point.get(), DRW_PATH_STROKE, nullptr, geometric.get(), identity.get()));
    // 7.0625 is 7 + 1/16. The pen asks for a miter join, so the 2 sent here shows that the round
    // join replaces it for a point.
    EXPECT_EQ(Joined(Only({"SetLineJoin", "DrawRectangle"})), Joined({"SetLineJoin 2", "DrawRectangle 7 7 7.0625 7.0625 1"}))
        << Joined(Calls());

    // An ellipse from its bounds.
    Mark();
    // The hint on the path makes four curves go out as a single ellipse call.
    ASSERT_TRUE(Draw(ellipse.get(), DRW_PATH_FILL));
    std::vector<std::string> e = Only({"DrawEllipseArc"});
    ASSERT_EQ(e.size(), 1u) << Joined(Calls());

    // A Bézier record not in threes.
    PltDdiOwner<PATHOBJ> odd = plt_MakePathRecords(
        {{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, {Fx(0, 0), Fx(1, 1), Fx(2, 2), Fx(3, 3), Fx(4, 4)}}});
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(Draw(odd.get(), DRW_PATH_FILL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A fill mode GDI does not have.
    EXPECT_FALSE(Draw(rect.get(), DRW_PATH_FILL, nullptr, nullptr, nullptr, 7));
}

// Whether a clip can be left out depends on the area the pen covers, not just on the points. The
// wide pen reaches 30 units to each side, so its round caps on a line from x = 20 to 80 cover -10
// to 110, past the clip's 0 to 100. The thin pen stays inside and needs no clip.
TEST_F(DrwPath, AStrokeKeepsTheClipItsPenReachesPast)
{
    PltDdiOwner<PATHOBJ> line = PathOf({Polygon({Fx(20, 50), Fx(80, 50)}, false)});
    DRW_ASSERT_BUILT(line);
    Open();
    CLIPOBJ clip = ClipOf(DC_RECT, {0, 0, 100, 100});
    PltDdiOwner<XFORMOBJ> identity = plt_MakeXform(XFORML{1, 0, 0, 1, 0, 0});
    struct Case {
        const char *what;
        PltLineDesc desc;
        bool clipped;
    } cases[] = {{"a thin pen inside the clip", PltLineDesc{}, false},
                 {"a pen 60 units wide", {LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, 60.0f, 1, 1.0f, {}, {}, 0, 0}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HandLine pen(c.desc);
        // The second case must not start with the clip or the state that the first one left
        // behind.
        drw_ResetClipState(pdev_);
        Mark();
        ASSERT_TRUE(Draw(line.get(), DRW_PATH_STROKE, &clip, &pen.line, identity.get()));
        EXPECT_EQ(Only({"SetRectangleClip"}).size(), c.clipped ? 1u : 0u) << Joined(Names());
    }
}

// A pen in a scaled world is drawn by changing the device's axis around the stroke: SetAxis,
// DrawPath, then SetAxis with the old values. If the axis were not given back, whatever is drawn
// next would be scaled as well.
TEST_F(DrwPath, AGeometricPenStrokesInItsWorldTransform)
{
    DRW_ASSERT_BUILT(PathOf({Rectangle(0, 0, 1, 1)}));
    Open();
    PltDdiOwner<PATHOBJ> line = PathOf({Polygon({Fx(0, 0), Fx(100, 0), Fx(100, 50)}, false)});
    PltDdiOwner<LINEATTRS> pen = Geometric(3.0f);
    PltDdiOwner<XFORMOBJ> scale = plt_MakeXform(XFORML{2, 0, 0, 2, 5, 5});
    FLOAT axis[6];
    // Read before the stroke, as the values to compare with afterwards.
    ASSERT_EQ(gst_GetAxis(Layer(), axis), 0);
    ASSERT_TRUE(Draw(line.get(), DRW_PATH_STROKE, nullptr, pen.get(), scale.get()));
    std::vector<std::string> axes = Only({"SetAxis", "DrawPath"});
    ASSERT_EQ(axes.size(), 3u) << Joined(Calls());
    EXPECT_EQ(axes[1], "DrawPath");
    FLOAT after[6];
    ASSERT_EQ(gst_GetAxis(Layer(), after), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(after[i], axis[i]) << "the axis is given back";
}

TEST_F(DrwPath, SuppressedOutputAndFailedJobs)
{
    Open();
    // A zeroed path that the engine did not build. The calls below have to answer from the flags
    // and arguments before they walk it.
    PATHOBJ rect{};
    // Suppressed output counts as success: the call answers TRUE and the device sees nothing.
    pdev_->flags |= PDEV_OUTPUT_SUPPRESSED;
    Mark();
    EXPECT_TRUE(Draw(&rect, DRW_PATH_FILL));
    EXPECT_TRUE(Calls().empty());
    pdev_->flags &= ~PDEV_OUTPUT_SUPPRESSED;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(Draw(nullptr, DRW_PATH_FILL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // 4 is not one of the kinds fill, stroke or both.
    EXPECT_FALSE(Draw(&rect, 4));
    SURFOBJ bad{};
    // A surface without a device behind it is refused, even with a path and a valid kind.
    EXPECT_FALSE(drw_DrawPath(&bad, &rect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D, 1, 2));
    // A job that has failed refuses further drawing, unlike suppressed output, which reports
    // success. The flag is taken off again before the fixture closes the document.
    pdev_->flags |= PDEV_JOB_FAILED;
    EXPECT_FALSE(Draw(&rect, DRW_PATH_FILL));
    pdev_->flags &= ~PDEV_JOB_FAILED;
}

}  // namespace
