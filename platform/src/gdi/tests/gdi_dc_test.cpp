// Drawing on a printer device context of the GDI host, seen by a logging
// driver that hooks the path calls: what each drawing call hands
// DrvStrokePath, DrvFillPath and DrvStrokeAndFillPath (points in 28.4 device
// units, figure flags, PO_ELLIPSE, brush colour and realization, the MIX, the
// line attributes, the transform, the clip's complexity and bounds), the
// object counts, saved states and the clip combinations that are refused.
#include "gdi_log_driver_testing.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The surface size, which is also the clip's bounds when a test sets no clip.
const LONG kWidth = 1000, kHeight = 800;

// What the logging driver was handed by one drawing call.
struct Call {
    std::string fn;
    // The figures of the path, copied out while the driver call lasts; Describe turns them into
    // text for comparison.
    std::vector<PltPathRecord> records;
    FLONG pathFl = 0;
    // Not a DC_ code, so it marks a call without a clip object. The clip table uses the same value
    // for drawings that must not arrive at all.
    BYTE clip = 0xFF;
    RECTL clipBounds{};
    std::vector<PltPathRecord> clipPath;
    // Both default to 0, which is also black, so a test looks at fn before it trusts either of
    // them.
    ULONG stroke = 0, fill = 0;         // iSolidColor of each brush
    ULONG realizedHatch = 0xFFFF;       // the hatch index DrvRealizeBrush got (fill brush, else stroke brush)
    std::vector<ULONG> realizedColours; // entries of its translation
    MIX mix = 0;
    FLONG options = 0;
    bool hasLine = false;
    LINEATTRS line{};
    // The dash lengths, copied because the array belongs to the caller. Geometric lines use the
    // float member of each entry and cosmetic lines the integer one.
    std::vector<FLOAT_LONG> style;
    // 0xFFFF means that the call passed no transform, as DrvFillPath does not.
    ULONG xformClass = 0xFFFF;
    XFORML xform{};
};

// Filled by the three path hooks and read by the tests through Only(). It is global since the
// hooks are plain functions. A case clears it before drawing, and no reference to a call is used
// after that.
std::vector<Call> g_calls;
// With all three set, a shape with pen and brush arrives as a single DrvStrokeAndFillPath; the
// last test removes them one after the other.
const FLONG kPathHooks = HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH;

// What this driver stores as its realization of a brush. LogRealizeBrush writes it and TakeBrush
// reads it back later in the same drawing call.
struct Realization {
    ULONG hatch;
    ULONG colours[4];
    ULONG count;
};

// Runs when TakeBrush asks for the realization of a brush that is not solid. The memory is
// allocated on the brush object, which owns it, so nothing here frees it. A failed allocation is
// reported as FALSE and leaves the brush unrealized.
BOOL APIENTRY LogRealizeBrush(BRUSHOBJ *brush, SURFOBJ *, SURFOBJ *, SURFOBJ *, XLATEOBJ *xlate, ULONG hatch)
{
    auto *r = static_cast<Realization *>(BRUSHOBJ_pvAllocRbrush(brush, sizeof(Realization)));
    if (!r)
        return FALSE;
    r->hatch = hatch;
    r->count = 0;
    // Records at most the two colours of a hatch or one-bit pattern, fewer if the translation has
    // fewer, and none without a translation. count tells how many of the array's entries were set.
    for (ULONG i = 0; xlate && i < 2 && i < xlate->cEntries; i++)
        r->colours[r->count++] = XLATEOBJ_iXlate(xlate, i);
    return TRUE;
}

void TakeBrush(BRUSHOBJ *brush, ULONG *colour, Call &call)
{
    if (!brush)
        return;
    *colour = brush->iSolidColor;
    // A solid brush is fully described by its colour. 0xFFFFFFFF marks one that is not solid and
    // needs its realization.
    if (brush->iSolidColor != 0xFFFFFFFF)
        return;
    // This request is what makes the host call LogRealizeBrush; null means that the realization
    // failed, and the defaults stay.
    auto *r = static_cast<Realization *>(BRUSHOBJ_pvGetRbrush(brush));
    if (!r)
        return;
    // There is one place for a realization per call. DrvStrokeAndFillPath takes the stroke brush
    // first, so a patterned fill brush overwrites what a patterned stroke brush left.
    call.realizedHatch = r->hatch;
    call.realizedColours.assign(r->colours, r->colours + r->count);
}

// Copies the parts the three hooks share. Clip, transform and line attributes may be null, and a
// fill passes null for the last two because its entry point has no such arguments.
void TakeCommon(Call &call, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, LINEATTRS *line, MIX mix)
{
    call.records = plt_PathRecords(path);
    call.pathFl = path->fl;
    if (clip) {
        call.clip = clip->iDComplexity;
        call.clipBounds = clip->rclBounds;
        // Trivial and rectangular clips are complete with their bounds; a complex one has an
        // outline to fetch.
        if (clip->iDComplexity == DC_COMPLEX) {
            PATHOBJ *outline = CLIPOBJ_ppoGetPath(clip);
            if (outline) {
                call.clipPath = plt_PathRecords(outline);
                // The outline is a new path made for the driver, which has to delete it once the
                // records are copied.
                EngDeletePath(outline);
            }
        }
    }
    if (xform)
        call.xformClass = XFORMOBJ_iGetXform(xform, &call.xform);
    if (line) {
        call.hasLine = true;
        call.line = *line;
        // The pointer leads into the caller's memory, so the stored copy drops it and the lengths
        // go into style instead. A null pointer gives a length of 0 and an empty vector, whatever
        // cstyle says.
        call.line.pstyle = nullptr;
        call.style.assign(line->pstyle, line->pstyle + (line->pstyle ? line->cstyle : 0));
    }
    call.mix = mix;
}

// Reached by open lines and by shapes whose brush is hollow. The line attributes and the transform
// matter here, because a wide pen's width is in world units and the driver has to widen the line
// itself.
BOOL APIENTRY LogStrokePath(SURFOBJ *, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *brush, POINTL *,
                            LINEATTRS *line, MIX mix)
{
    Call call;
    call.fn = "DrvStrokePath";
    TakeCommon(call, path, clip, xform, line, mix);
    TakeBrush(brush, &call.stroke, call);
    g_calls.push_back(call);
    return TRUE;
}

// Reached by shapes drawn with a null pen. It has no line or transform, so hasLine stays false and
// xformClass stays 0xFFFF.
BOOL APIENTRY LogFillPath(SURFOBJ *, PATHOBJ *path, CLIPOBJ *clip, BRUSHOBJ *brush, POINTL *, MIX mix, FLONG options)
{
    Call call;
    call.fn = "DrvFillPath";
    TakeCommon(call, path, clip, nullptr, nullptr, mix);
    TakeBrush(brush, &call.fill, call);
    call.options = options;
    g_calls.push_back(call);
    return TRUE;
}

// One call for outline and inside, with a brush for each and a single mix and fill option. The
// order of the two TakeBrush calls decides whose realization is kept.
BOOL APIENTRY LogStrokeAndFillPath(SURFOBJ *, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *stroke,
                                   LINEATTRS *line, BRUSHOBJ *fill, POINTL *, MIX mix, FLONG options)
{
    Call call;
    call.fn = "DrvStrokeAndFillPath";
    TakeCommon(call, path, clip, xform, line, mix);
    TakeBrush(stroke, &call.stroke, call);
    TakeBrush(fill, &call.fill, call);
    call.options = options;
    g_calls.push_back(call);
    return TRUE;
}

// Includes the realization function next to the drawing calls; without it the hatch and pattern
// brushes would reach the hooks with nothing to read.
BOOL APIENTRY LogEnableDriver(ULONG, ULONG, DRVENABLEDATA *data)
{
    return brtest::LogEnableTable(data, {
                                            {INDEX_DrvStrokePath, brtest::LogFn(LogStrokePath)},
                                            {INDEX_DrvFillPath, brtest::LogFn(LogFillPath)},
                                            {INDEX_DrvStrokeAndFillPath, brtest::LogFn(LogStrokeAndFillPath)},
                                            {INDEX_DrvRealizeBrush, brtest::LogFn(LogRealizeBrush)},
                                        });
}

class GdiDc : public brtest::LogDcFixture {
protected:
    // The capability flags announce a device that takes Béziers, wide geometric lines and both
    // fill modes. The tests depend on this when they expect curves as Béziers and wide pens as
    // line attributes.
    GdiDc()
        : LogDcFixture(LogEnableDriver, {kWidth, kHeight,
                                         GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL,
                                         kPathHooks})
    {
    }
    void SetUp() override
    {
        // Drops the calls of an earlier test, since the log outlives the fixture.
        g_calls.clear();
        LogDcFixture::SetUp();
    }
    // The one call a drawing made.
    const Call &Only() { return brtest::LogOnlyCall(g_calls); }
};

// Converts device pixels to 28.4 fixed point, sixteen units a pixel: 109 becomes 1744. Fractions
// below a sixteenth are cut off.
POINTFIX Fx(double x, double y)
{
    return POINTFIX{(FIX)(x * 16), (FIX)(y * 16)};
}

// Writes each record as its flags and then its points in raw 28.4 units. The flags are sums of PD_
// bits: 3 is a figure begun and ended, 8 more closes it and 16 more makes it Béziers. So 11 is a
// closed polygon, 19 an open curve and 27 a closed curve.
std::string Describe(const std::vector<PltPathRecord> &records)
{
    std::string s;
    for (const auto &r : records) {
        s += "[" + std::to_string(r.flags) + ":";
        for (const auto &p : r.points)
            s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        s += "]";
    }
    return s;
}

// Draws the same rectangle with three pairs of stock pen and brush. The path must be identical
// each time; just the entry point and the fields that belong to it differ.
TEST_F(GdiDc, ShapesReachTheDriverCallOfTheirPenAndBrush)
{
    // Rectangle (10, 20, 110, 70) excludes its right and bottom edges in GM_COMPATIBLE.
    const std::vector<POINTFIX> rect = {Fx(109, 20), Fx(10, 20), Fx(10, 69), Fx(109, 69)};
    struct Case {
        const char *name;
        int pen, brush;  // stock objects
        const char *fn;
    } cases[] = {
        {"pen and brush stroke and fill", BLACK_PEN, GRAY_BRUSH, "DrvStrokeAndFillPath"},
        {"a null pen only fills", NULL_PEN, GRAY_BRUSH, "DrvFillPath"},
        {"a hollow brush only strokes", BLACK_PEN, HOLLOW_BRUSH, "DrvStrokePath"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        SelectObject(dc_, GetStockObject(c.pen));
        SelectObject(dc_, GetStockObject(c.brush));
        ASSERT_TRUE(Rectangle(dc_, 10, 20, 110, 70));
        const Call &call = Only();
        EXPECT_EQ(call.fn, c.fn);
        ASSERT_EQ(call.records.size(), 1u) << Describe(call.records);
        EXPECT_EQ(call.records[0].flags, (FLONG)(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE));
        ASSERT_EQ(call.records[0].points.size(), 4u);
        // The order counts as well as the corners: the figure starts at the top right and goes by
        // way of the top left, as the default counterclockwise direction has it.
        for (size_t i = 0; i < 4; i++) {
            EXPECT_EQ(call.records[0].points[i].x, rect[i].x) << i;
            EXPECT_EQ(call.records[0].points[i].y, rect[i].y) << i;
        }
        // R2_COPYPEN is 13, or 0x0D, and stands in both the foreground and the background byte of
        // the mix.
        EXPECT_EQ(call.mix, 0x0D0Du);
        EXPECT_EQ(call.clip, DC_TRIVIAL);
        // The fill fields mean something just for the two calls that fill, and the line fields
        // below just for the two that stroke.
        if (call.fn != "DrvStrokePath") {
            EXPECT_EQ(call.fill, 0x808080u);
            EXPECT_EQ(call.options, (FLONG)FP_ALTERNATEMODE);
        }
        if (call.fn != "DrvFillPath") {
            EXPECT_EQ(call.stroke, 0u);
            ASSERT_TRUE(call.hasLine);
            EXPECT_EQ(call.line.fl, 0u) << "a cosmetic solid pen";
            // A cosmetic width is the integer member of the union; a geometric one would be the
            // float member.
            EXPECT_EQ(call.line.elWidth.l, 1);
            EXPECT_TRUE(call.style.empty());
        }
    }
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    g_calls.clear();
    // Success with nothing drawn: the driver is not troubled with an empty job.
    EXPECT_TRUE(Rectangle(dc_, 10, 20, 110, 70));
    EXPECT_TRUE(g_calls.empty()) << "neither pen nor brush: nothing to draw";
}

TEST_F(GdiDc, GeometryOfEachShapeCall)
{
    // Without a pen the shapes arrive as plain fills; the arc and the inside-frame case select a
    // pen of their own.
    SelectObject(dc_, GetStockObject(NULL_PEN));
    struct Case {
        const char *name;
        // Each lambda puts back whatever state it changed, because all rows share one device
        // context.
        BOOL (*draw)(HDC);
        const char *records;  // as Describe writes them
        FLONG pathFl;
    } cases[] = {
        {"advanced mode keeps the right and bottom edges",
         [](HDC dc) { SetGraphicsMode(dc, GM_ADVANCED); BOOL ok = Rectangle(dc, 0, 0, 10, 10); SetGraphicsMode(dc, GM_COMPATIBLE); return ok; },
         "[11: 160,0 0,0 0,160 160,160]", 0},
        {"clockwise rectangles also start along the top",
         [](HDC dc) { SetArcDirection(dc, AD_CLOCKWISE); BOOL ok = Rectangle(dc, 0, 0, 11, 11); SetArcDirection(dc, AD_COUNTERCLOCKWISE); return ok; },
         "[11: 0,0 160,0 160,160 0,160]", 0},
        {"the viewport origin moves the page",
         [](HDC dc) { SetViewportOrgEx(dc, 100, 50, nullptr); BOOL ok = Rectangle(dc, 0, 0, 11, 11); SetViewportOrgEx(dc, 0, 0, nullptr); return ok; },
         "[11: 1760,800 1600,800 1600,960 1760,960]", 0},
        {"a polygon is one closed figure",
         [](HDC dc) { POINT p[] = {{0, 0}, {10, 0}, {5, 8}}; return Polygon(dc, p, 3); },
         "[11: 0,0 160,0 80,128]", 0},
        {"an ellipse is four quarter Béziers flagged PO_ELLIPSE",
         [](HDC dc) { return Ellipse(dc, 0, 0, 21, 11); },
         "[27: 320,80 320,36 248,0 160,0 72,0 0,36 0,80 0,124 72,160 160,160 248,160 320,124 320,80]",
         PO_ELLIPSE | PO_BEZIERS},
        {"an arc is an open figure from its start ray to its end ray",
         [](HDC dc) {
             // An arc is a line with no inside, so the null pen selected for the other rows would
             // leave nothing to log.
             HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
             BOOL ok = Arc(dc, 0, 0, 21, 21, 30, 10, 10, -30);
             SelectObject(dc, old);
             return ok;
         },
         "[19: 320,160 320,72 248,0 160,0]", PO_BEZIERS},
        {"a wide inside-frame pen shrinks the frame by half its width",
         [](HDC dc) {
             // The compatible mode first drops the right and bottom edges, so 101 gives a frame
             // from 0 to 100. Half of the width of 10 is taken off each side, which leaves 5 to
             // 95, or 80 to 1520 in sixteenths.
             HPEN pen = CreatePen(PS_INSIDEFRAME, 10, 0);
             HGDIOBJ old = SelectObject(dc, pen);
             BOOL ok = Rectangle(dc, 0, 0, 101, 101);
             // The pen must be deselected before it can be deleted.
             SelectObject(dc, old);
             DeleteObject(pen);
             return ok;
         },
         "[11: 1520,80 80,80 80,1520 1520,1520]", 0},
        {"a pie goes from the centre to its arc and back",
         [](HDC dc) { return Pie(dc, 0, 0, 21, 21, 30, 10, 10, -30); },
         "[1: 160,160 320,160][26: 320,72 248,0 160,0]", PO_BEZIERS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        ASSERT_TRUE(c.draw(dc_));
        const Call &call = Only();
        // The ellipse's numbers follow from its box of 20 x 10 pixels, centre 160,80: control
        // points lie about 0.5523 of a radius along the tangent, so 80 * 0.5523 is 44 and 80 - 44
        // gives the 36 in the first curve.
        EXPECT_EQ(Describe(call.records), c.records);
        EXPECT_EQ(call.pathFl, c.pathFl);
    }
}

// Draws the same horizontal line with each pen, so the path is constant and the line attributes
// are what varies. Wide or PS_GEOMETRIC pens become LA_GEOMETRIC with a float width, and the rest
// are cosmetic with an integer width of 1.
TEST_F(GdiDc, PensBecomeCosmeticOrGeometricLineAttributes)
{
    struct Case {
        const char *name;
        HPEN (*make)();
        FLONG fl;
        // Compared for geometric pens alone; the values in the cosmetic rows are not checked.
        ULONG join, cap;
        double width;  // geometric: the float width; cosmetic: 1
        // Plain numbers for either kind of pen, cast to float or LONG when compared. A geometric
        // dash is 3 widths on and 1 off, so a width of 4 gives 12 and 4; a cosmetic dash keeps 3
        // and 1 as style steps.
        std::vector<double> style;
        ULONG colour;
    } cases[] = {
        {"a dashed zero-width pen is cosmetic in style steps", [] { return CreatePen(PS_DASH, 0, RGB(255, 0, 0)); },
         LA_STYLED, JOIN_ROUND, ENDCAP_ROUND, 1, {3, 1}, 0xFF0000},
        {"a one-pixel CreatePen pen is cosmetic", [] { return CreatePen(PS_SOLID, 1, RGB(0, 0, 255)); }, 0, JOIN_ROUND,
         ENDCAP_ROUND, 1, {}, 0x0000FF},
        {"a wide CreatePen pen is geometric with round caps and joins",
         [] { return CreatePen(PS_SOLID, 5, RGB(0, 128, 0)); }, LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, 5, {}, 0x008000},
        {"a wide dashed CreatePen pen draws solid", [] { return CreatePen(PS_DASH, 5, 0); }, LA_GEOMETRIC, JOIN_ROUND,
         ENDCAP_ROUND, 5, {}, 0},
        {"a geometric dash is in pen widths with its cap and join",
         [] {
             LOGBRUSH b{BS_SOLID, 0, 0};
             return ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 4, &b, 0, nullptr);
         },
         LA_GEOMETRIC | LA_STYLED, JOIN_MITER, ENDCAP_BUTT, 4, {12, 4}, 0},
        {"a geometric user style in logical units",
         [] {
             LOGBRUSH b{BS_SOLID, 0, 0};
             // User lengths are passed on as given and not multiplied by the width of 2.
             DWORD lengths[] = {5, 3, 1, 3};
             return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 2, &b, 4, lengths);
         },
         LA_GEOMETRIC | LA_STYLED, JOIN_BEVEL, ENDCAP_SQUARE, 2, {5, 3, 1, 3}, 0},
        {"a cosmetic alternate pen",
         [] {
             LOGBRUSH b{BS_SOLID, 0, 0};
             // PS_ALTERNATE is told by the flag LA_ALTERNATE and has no array of lengths.
             return ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &b, 0, nullptr);
         },
         LA_ALTERNATE | LA_STYLED, JOIN_ROUND, ENDCAP_ROUND, 1, {}, 0},
        {"a cosmetic user style in style steps",
         [] {
             LOGBRUSH b{BS_SOLID, 0, 0};
             DWORD lengths[] = {2, 1};
             return ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &b, 2, lengths);
         },
         LA_STYLED, JOIN_ROUND, ENDCAP_ROUND, 1, {2, 1}, 0},
    };
    // A value other than the default of 10, so that finding it in the line attributes proves it
    // came from the context.
    SetMiterLimit(dc_, 4.0f, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        HPEN pen = c.make();
        ASSERT_NE(pen, nullptr);
        HGDIOBJ old = SelectObject(dc_, pen);
        MoveToEx(dc_, 10, 10, nullptr);
        ASSERT_TRUE(LineTo(dc_, 100, 10));
        const Call &call = Only();
        EXPECT_EQ(call.fn, "DrvStrokePath");
        EXPECT_EQ(Describe(call.records), "[3: 160,160 1600,160]");
        EXPECT_EQ(call.line.fl, c.fl);
        EXPECT_EQ(call.stroke, c.colour);
        // Asserted and not just expected, because the loops below index call.style by the size of
        // the expected list.
        ASSERT_EQ(call.style.size(), c.style.size());
        if (c.fl & LA_GEOMETRIC) {
            EXPECT_EQ(call.line.iJoin, c.join);
            EXPECT_EQ(call.line.iEndCap, c.cap);
            EXPECT_FLOAT_EQ(call.line.elWidth.e, (float)c.width);
            EXPECT_FLOAT_EQ(call.line.eMiterLimit, 4.0f);
            for (size_t i = 0; i < c.style.size(); i++)
                EXPECT_FLOAT_EQ(call.style[i].e, (float)c.style[i]) << i;
        } else {
            EXPECT_EQ(call.line.elWidth.l, 1);
            for (size_t i = 0; i < c.style.size(); i++)
                EXPECT_EQ(call.style[i].l, (LONG)c.style[i]) << i;
        }
        // The context has no mapping or world transform at this point, so logical and device units
        // agree.
        EXPECT_EQ(call.xformClass, (ULONG)GX_IDENTITY);
        SelectObject(dc_, old);
        EXPECT_TRUE(DeleteObject(pen));
    }
}

// Each row makes a brush, sets one piece of context state and fills a rectangle. Solid brushes
// must arrive as a colour with no realization, all others as 0xFFFFFFFF with a realization whose
// hatch index and colours are compared.
TEST_F(GdiDc, BrushesAndMixes)
{
    SelectObject(dc_, GetStockObject(NULL_PEN));
    // Eight rows of 8 one-bit pixels; CreateBitmap pads rows to 16 bits, so every second byte is
    // filler.
    static const BYTE kBits[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    struct Case {
        const char *name;
        HBRUSH (*make)();
        // Runs after the brush is selected, which means the colours must be looked up when the
        // shape is drawn and not when the brush is made or selected.
        void (*state)(HDC);
        ULONG solid;
        ULONG hatch;
        // Entry 0 is for 0 bits and entry 1 for 1 bits. A hatch therefore has the background first
        // and its own colour second, while a one-bit pattern has the text colour first and the
        // background second.
        std::vector<ULONG> colours;
        // The low byte is the foreground mix and the high byte the background mix. A transparent
        // background puts R2_NOP, 0x0B, in the high byte and gives 0x0B0D; R2_XORPEN fills both
        // with 7.
        MIX mix;
        FLONG options;
    } cases[] = {
        {"a solid colour in the device's PAL_BGR form", [] { return CreateSolidBrush(RGB(1, 2, 3)); },
         [](HDC) {}, 0x010203, 0xFFFF, {}, 0x0D0D, FP_ALTERNATEMODE},
        {"the raster operation is the mix", [] { return CreateSolidBrush(0); },
         [](HDC dc) { SetROP2(dc, R2_XORPEN); }, 0, 0xFFFF, {}, 0x0707, FP_ALTERNATEMODE},
        {"winding fill mode", [] { return CreateSolidBrush(0); }, [](HDC dc) { SetPolyFillMode(dc, WINDING); }, 0,
         0xFFFF, {}, 0x0D0D, FP_WINDINGMODE},
        {"a hatch over the background colour", [] { return CreateHatchBrush(HS_CROSS, RGB(255, 0, 0)); },
         [](HDC dc) { SetBkColor(dc, RGB(0, 0, 255)); }, 0xFFFFFFFF, HS_CROSS, {0x0000FF, 0xFF0000}, 0x0D0D,
         FP_ALTERNATEMODE},
        {"a transparent background leaves it alone", [] { return CreateHatchBrush(HS_DIAGCROSS, 0); },
         [](HDC dc) { SetBkMode(dc, TRANSPARENT); }, 0xFFFFFFFF, HS_DIAGCROSS, {0xFFFFFF, 0}, 0x0B0D,
         FP_ALTERNATEMODE},
        {"a one-bit pattern in the text and background colours",
         [] {
             HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, kBits);
             HBRUSH brush = CreatePatternBrush(bitmap);
             // The bitmap may go at once, since the brush has to work from its own copy.
             DeleteObject(bitmap);
             return brush;
         },
         [](HDC dc) { SetTextColor(dc, RGB(0, 255, 0)); }, 0xFFFFFFFF, HS_DDI_MAX, {0x00FF00, 0xFFFFFF}, 0x0D0D,
         FP_ALTERNATEMODE},
        {"a DIB pattern with its colour table",
         [] {
             // A packed DIB: header, two colours and rows follow one another in memory. A row of 8
             // one-bit pixels is padded to 4 bytes.
             struct {
                 BITMAPINFOHEADER h;
                 RGBQUAD table[2];
                 BYTE rows[8 * 4];
             } dib{};
             dib.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
             // RGBQUAD lists blue, green, red, so these bytes are the colour 0x102030 that the
             // driver is expected to see.
             dib.table[0] = RGBQUAD{0x30, 0x20, 0x10, 0};
             dib.table[1] = RGBQUAD{0x60, 0x50, 0x40, 0};
             // The DIB is a local that ends with the lambda, and the brush is used later, so its
             // bits must have been copied.
             return CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
         },
         [](HDC) {}, 0xFFFFFFFF, HS_DDI_MAX, {0x102030, 0x405060}, 0x0D0D, FP_ALTERNATEMODE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The saved state undoes whatever the row's state function changed and also brings back
        // the former brush.
        int saved = SaveDC(dc_);
        g_calls.clear();
        HBRUSH brush = c.make();
        ASSERT_NE(brush, nullptr);
        SelectObject(dc_, brush);
        c.state(dc_);
        ASSERT_TRUE(Rectangle(dc_, 10, 10, 50, 50));
        const Call &call = Only();
        EXPECT_EQ(call.fn, "DrvFillPath");
        EXPECT_EQ(call.fill, c.solid);
        EXPECT_EQ(call.realizedHatch, c.hatch);
        EXPECT_EQ(call.realizedColours, c.colours);
        EXPECT_EQ(call.mix, c.mix);
        EXPECT_EQ(call.options, c.options);
        EXPECT_FALSE(DeleteObject(brush)) << "still selected";
        // Restoring deselects the brush, which is what lets the deletion that failed a moment ago
        // succeed now.
        ASSERT_TRUE(RestoreDC(dc_, saved));
        EXPECT_TRUE(DeleteObject(brush));
    }
}

TEST_F(GdiDc, TheWorldTransformMovesPointsAndReachesTheDriverForWidePens)
{
    XFORM twice{2, 0, 0, 2, 0, 0};
    // A world transform is refused until the context is in GM_ADVANCED.
    EXPECT_FALSE(SetWorldTransform(dc_, &twice)) << "GM_COMPATIBLE";
    ASSERT_EQ(SetGraphicsMode(dc_, GM_ADVANCED), GM_COMPATIBLE);
    XFORM scale{2, 0, 0, 2, 5, 0};
    ASSERT_TRUE(SetWorldTransform(dc_, &scale));
    // The mode cannot go back while a world transform other than the identity is set, and the
    // refusal leaves the advanced mode in place for what follows.
    EXPECT_EQ(SetGraphicsMode(dc_, GM_COMPATIBLE), 0) << "only with the identity";
    HPEN pen = CreatePen(PS_SOLID, 3, 0);
    HGDIOBJ old = SelectObject(dc_, pen);
    MoveToEx(dc_, 10, 10, nullptr);
    ASSERT_TRUE(LineTo(dc_, 20, 10));
    {
        const Call &call = Only();
        // Points are fully mapped: x 10 becomes 10 * 2 + 5 = 25 pixels, or 400 sixteenths, and x
        // 20 becomes 45 pixels, or 720.
        EXPECT_EQ(Describe(call.records), "[3: 400,320 720,320]");
        EXPECT_EQ(call.line.fl, (FLONG)LA_GEOMETRIC);
        // The width is not scaled with the points. The driver applies the transform it is given,
        // so scaling here too would widen the line twice.
        EXPECT_FLOAT_EQ(call.line.elWidth.e, 3.0f) << "in world units";
        // The class stays GX_SCALE despite the offset of 5, which is read from eDx.
        EXPECT_EQ(call.xformClass, (ULONG)GX_SCALE);
        EXPECT_FLOAT_EQ(call.xform.eM11, 2.0f);
        EXPECT_FLOAT_EQ(call.xform.eDx, 5.0f);
    }
    // A turned ellipse is no axis-aligned ellipse for the driver.
    XFORM turn{0, 1, -1, 0, 100, 0};
    ASSERT_TRUE(SetWorldTransform(dc_, &turn));
    g_calls.clear();
    ASSERT_TRUE(Ellipse(dc_, 0, 0, 20, 10));
    // The quarter turn takes away PO_ELLIPSE and keeps PO_BEZIERS, so a driver that draws ellipses
    // natively falls back to the curves.
    EXPECT_EQ(Only().pathFl, (FLONG)PO_BEZIERS);
    SelectObject(dc_, old);
    DeleteObject(pen);
}

// Each map mode takes a logical line to the device (600 pixels an inch).
TEST_F(GdiDc, MapModesTakeLogicalUnitsToTheDevice)
{
    struct Case {
        const char *name;
        int mode;
        // A window width of 0 marks the rows of fixed modes, whose extents the loop does not set.
        SIZE window, viewport;  // set in the scalable modes
        POINT windowOrg, viewportOrg;
        // In sixteenths of a pixel. In MM_LOMETRIC, 100 units are 10 mm, 10 / 25.4 * 600 = 236.2
        // pixels, or 3780; y goes up, so 50 units lower 8000 by 1890 to 6110. In MM_TWIPS, 100 /
        // 1440 of an inch is 667.
        const char *path;  // the line from (0, 0) to (100, 50)
    } cases[] = {
        {"text with both origins", MM_TEXT, {}, {}, {10, 0}, {0, 20}, "[3: -160,320 1440,1120]"},
        {"tenths of a millimetre, y up", MM_LOMETRIC, {}, {}, {}, {0, 500}, "[3: 0,8000 3780,6110]"},
        {"hundredths of a millimetre", MM_HIMETRIC, {}, {}, {}, {}, "[3: 0,0 378,-189]"},
        {"hundredths of an inch", MM_LOENGLISH, {}, {}, {}, {}, "[3: 0,0 9600,-4800]"},
        {"thousandths of an inch", MM_HIENGLISH, {}, {}, {}, {}, "[3: 0,0 960,-480]"},
        {"twentieths of a point", MM_TWIPS, {}, {}, {}, {}, "[3: 0,0 667,-333]"},
        {"anisotropic, mirrored left to right", MM_ANISOTROPIC, {100, 100}, {-200, 300}, {}, {500, 0},
         "[3: 8000,0 4800,2400]"},
        {"isotropic keeps the shorter unit", MM_ISOTROPIC, {100, 100}, {200, 300}, {}, {}, "[3: 0,0 3200,1600]"},
        {"isotropic keeps the signs", MM_ISOTROPIC, {100, -100}, {300, 200}, {}, {}, "[3: 0,0 3200,-1600]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(SetMapMode(dc_, c.mode), 0);
        if (c.window.cx) {
            // The window extent goes first because MM_ISOTROPIC adjusts the viewport extent to it.
            // With a window of 100 x 100 a viewport of 200 x 300 offers 2 and 3 pixels a unit, and
            // the smaller scale is used for both.
            ASSERT_TRUE(SetWindowExtEx(dc_, c.window.cx, c.window.cy, nullptr));
            ASSERT_TRUE(SetViewportExtEx(dc_, c.viewport.cx, c.viewport.cy, nullptr));
        }
        SetWindowOrgEx(dc_, c.windowOrg.x, c.windowOrg.y, nullptr);
        SetViewportOrgEx(dc_, c.viewportOrg.x, c.viewportOrg.y, nullptr);
        g_calls.clear();
        MoveToEx(dc_, 0, 0, nullptr);
        ASSERT_TRUE(LineTo(dc_, 100, 50));
        EXPECT_EQ(Describe(Only().records), c.path);
        SIZE ext{};
        ASSERT_TRUE(GetViewportExtEx(dc_, &ext));
        if (c.mode == MM_ISOTROPIC) {
            // Holds because both isotropic rows have a square window; the signs may still differ.
            EXPECT_EQ(std::abs(ext.cx), std::abs(ext.cy)) << "a unit as long both ways";
        }
        SetMapMode(dc_, MM_TEXT);
    }
    // Going back to MM_TEXT does not clear the origins, so they are reset by hand.
    SetWindowOrgEx(dc_, 0, 0, nullptr);
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    // The fixed modes ignore new extents.
    ASSERT_TRUE(SetMapMode(dc_, MM_LOMETRIC));
    // The call reports success although it changes nothing; the extent read below is still the
    // mode's own.
    EXPECT_TRUE(SetWindowExtEx(dc_, 7, 7, nullptr));
    SIZE ext{};
    GetWindowExtEx(dc_, &ext);
    EXPECT_EQ(ext.cx, 2540);
    // A rectangle in GM_COMPATIBLE loses one device pixel at its device right
    // and bottom, which the y-up mode puts at its logical top.
    SelectObject(dc_, GetStockObject(NULL_PEN));
    g_calls.clear();
    // 254 tenths of a millimetre are one inch, 600 pixels. One pixel is lost at the right and
    // bottom, which leaves 599.
    ASSERT_TRUE(Rectangle(dc_, 0, 0, 254, -254));
    RECTL box{};
    ASSERT_EQ(Only().records.size(), 1u);
    // The bounding box is built from the points themselves, so the check does not depend on which
    // corner comes first in this mirrored mode.
    box.left = box.right = Only().records[0].points[0].x;
    box.top = box.bottom = Only().records[0].points[0].y;
    for (const POINTFIX &p : Only().records[0].points) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 599 * 16);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 599 * 16);
    // The saved state keeps the mapping.
    int saved = SaveDC(dc_);
    SetMapMode(dc_, MM_TEXT);
    // The map mode is part of the saved state, so MM_LOMETRIC returns after the switch to MM_TEXT.
    ASSERT_TRUE(RestoreDC(dc_, saved));
    EXPECT_EQ(GetMapMode(dc_), MM_LOMETRIC);
    SetMapMode(dc_, MM_TEXT);
}

// A world transform that scales and turns, built by ModifyWorldTransform
// and followed by the page transform; the driver gets their product.
TEST_F(GdiDc, ModifiedWorldTransformsComposeWithThePageTransform)
{
    ASSERT_EQ(SetGraphicsMode(dc_, GM_ADVANCED), GM_COMPATIBLE);
    XFORM scale{2, 0, 0, 2, 0, 0}, turn{0, 1, -1, 0, 0, 0};
    ASSERT_TRUE(ModifyWorldTransform(dc_, &scale, MWT_LEFTMULTIPLY));
    ASSERT_TRUE(ModifyWorldTransform(dc_, &turn, MWT_RIGHTMULTIPLY));  // scale, then turn
    XFORM w{};
    ASSERT_TRUE(GetWorldTransform(dc_, &w));
    // Row vectors are used: the scale by 2 times the quarter turn gives eM12 = 2 and eM21 = -2,
    // which takes (10, 0) to (0, 20).
    EXPECT_FLOAT_EQ(w.eM12, 2.0f);
    EXPECT_FLOAT_EQ(w.eM21, -2.0f);
    SetMapMode(dc_, MM_ANISOTROPIC);
    SetWindowExtEx(dc_, 1, 1, nullptr);
    // Three device pixels for each page unit; with the viewport origin of 100 this is the page
    // transform that follows the world transform.
    SetViewportExtEx(dc_, 3, 3, nullptr);
    SetViewportOrgEx(dc_, 100, 0, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 2, 0);
    HGDIOBJ old = SelectObject(dc_, pen);
    MoveToEx(dc_, 0, 0, nullptr);
    ASSERT_TRUE(LineTo(dc_, 10, 0));
    EXPECT_EQ(Describe(Only().records), "[3: 1600,0 1600,960]") << "(10, 0) turns to (0, 20), then times 3";
    EXPECT_EQ(Only().xformClass, (ULONG)GX_GENERAL);
    // The driver's transform is the product of both steps: 2 from the world times 3 from the page,
    // with the viewport origin as its offset.
    EXPECT_FLOAT_EQ(Only().xform.eM12, 6.0f);
    EXPECT_FLOAT_EQ(Only().xform.eDx, 100.0f);
    // MWT_IDENTITY does not use the matrix, so null is accepted.
    ASSERT_TRUE(ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY));
    g_calls.clear();
    MoveToEx(dc_, 0, 0, nullptr);
    ASSERT_TRUE(LineTo(dc_, 10, 0));
    // The page transform alone remains: x 10 becomes 10 * 3 + 100 = 130 pixels, or 2080.
    EXPECT_EQ(Describe(Only().records), "[3: 1600,0 2080,0]");
    SelectObject(dc_, old);
    DeleteObject(pen);
    SetMapMode(dc_, MM_TEXT);
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    // Allowed again because the world transform is back to the identity; with the turn still set
    // this would return 0.
    ASSERT_EQ(SetGraphicsMode(dc_, GM_COMPATIBLE), GM_ADVANCED);
}

// PolylineTo and PolyBezierTo go on from the current position, PolyPolygon
// fills its polygons as one path, CloseFigure closes a recorded figure.
TEST_F(GdiDc, CallsFromTheCurrentPositionAndPolygonsTogether)
{
    MoveToEx(dc_, 1, 2, nullptr);
    POINT to[] = {{3, 4}, {5, 6}, {7, 8}};
    ASSERT_TRUE(PolylineTo(dc_, to, 3));
    // The record begins with the current position (1, 2), so three points passed give four in the
    // path.
    EXPECT_EQ(Describe(Only().records), "[3: 16,32 48,64 80,96 112,128]");
    g_calls.clear();
    // The three points are two controls and an end; the start is the current position that
    // PolylineTo moved to (7, 8).
    ASSERT_TRUE(PolyBezierTo(dc_, to, 3));
    EXPECT_EQ(Describe(Only().records), "[19: 112,128 48,64 80,96 112,128]") << "from where the polyline ended";
    SelectObject(dc_, GetStockObject(NULL_PEN));
    g_calls.clear();
    POINT two[] = {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 20}, {30, 30}};
    INT counts[] = {3, 3};
    ASSERT_TRUE(PolyPolygon(dc_, two, counts, 2));
    EXPECT_EQ(Only().fn, "DrvFillPath");
    // One driver call with two figures, so the fill mode applies to both polygons together.
    EXPECT_EQ(Only().records.size(), 2u);
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    BeginPath(dc_);
    MoveToEx(dc_, 0, 0, nullptr);
    LineTo(dc_, 10, 0);
    LineTo(dc_, 10, 10);
    ASSERT_TRUE(CloseFigure(dc_));
    // Starts a second figure after the closed one. The current position is still (10, 10), the end
    // of the last line, and not the closed figure's start, which the last check reads as 160,160.
    PolylineTo(dc_, to, 1);
    EndPath(dc_);
    SetLastError(0);
    EXPECT_FALSE(CloseFigure(dc_)) << "outside the bracket";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CAN_NOT_COMPLETE);
    g_calls.clear();
    // Drawing the path also uses it up.
    ASSERT_TRUE(StrokePath(dc_));
    ASSERT_EQ(Only().records.size(), 2u);
    EXPECT_EQ(Only().records[0].flags & PD_CLOSEFIGURE, (FLONG)PD_CLOSEFIGURE);
    EXPECT_EQ(Only().records[1].flags & PD_CLOSEFIGURE, 0u) << "the next figure starts at the current position";
    EXPECT_EQ(Describe({Only().records[1]}), "[3: 160,160 48,64]");
}

// ExcludeClipRect takes a rectangle out; ExtSelectClipRgn combines a region
// with the clip, the whole surface when there is none.
TEST_F(GdiDc, ExcludedRectanglesAndCombinedRegions)
{
    SelectObject(dc_, GetStockObject(NULL_PEN));
    // With no clip set, the rectangle is taken from the whole surface. Cutting a full-width strip
    // off the top leaves one rectangle, hence SIMPLEREGION.
    ASSERT_EQ(ExcludeClipRect(dc_, 0, 0, kWidth, 100), SIMPLEREGION);
    g_calls.clear();
    ASSERT_TRUE(Rectangle(dc_, 0, 0, 50, 500));
    EXPECT_EQ(Only().clip, DC_RECT);
    EXPECT_EQ(Only().clipBounds.top, 100);
    HRGN region = CreateRectRgn(0, 200, 10, 300);
    // Takes a notch out of the left edge, so the rest is no longer one rectangle. The RGN_OR that
    // follows fills the same notch, and the result must be recognized as a single rectangle again.
    EXPECT_EQ(ExtSelectClipRgn(dc_, region, RGN_DIFF), COMPLEXREGION);
    EXPECT_EQ(ExtSelectClipRgn(dc_, region, RGN_OR), SIMPLEREGION) << "put back";
    EXPECT_EQ(ExtSelectClipRgn(dc_, region, RGN_COPY), SIMPLEREGION);
    g_calls.clear();
    ASSERT_TRUE(Rectangle(dc_, 0, 0, 50, 500));
    EXPECT_EQ(Only().clipBounds.right, 10);
    // A null region with RGN_COPY removes the clip, so the next combination starts from the whole
    // surface.
    EXPECT_EQ(ExtSelectClipRgn(dc_, nullptr, RGN_COPY), SIMPLEREGION);
    // The region lies inside the surface, so the exclusive or of the two is the surface with a
    // hole at its edge.
    EXPECT_EQ(ExtSelectClipRgn(dc_, region, RGN_XOR), COMPLEXREGION) << "the surface less the region";
    SelectClipRgn(dc_, nullptr);
    DeleteObject(region);
}

// The complexity depends on the drawing as well as on the clip: a clip that contains the whole
// drawing is reported as trivial, with its bounds still given, and a drawing wholly outside it
// makes no driver call.
TEST_F(GdiDc, ClipsReachTheDriverAsTrivialRectangleOrPath)
{
    SelectObject(dc_, GetStockObject(NULL_PEN));
    HRGN ellipse = CreateEllipticRgn(100, 100, 300, 200);
    struct Case {
        const char *name;
        // Sets the clip and returns a region code; the rows that set none return SIMPLEREGION so
        // that the loop's check for ERROR passes.
        int (*clip)(HDC, HRGN);
        RECT draw;
        BYTE complexity;  // 0xFF: nothing reaches the driver
        RECTL bounds;
    } cases[] = {
        {"no clip inside the page is trivial", [](HDC, HRGN) { return SIMPLEREGION; }, {10, 10, 50, 50}, DC_TRIVIAL,
         {0, 0, kWidth, kHeight}},
        {"no clip past the page edge cuts to the page", [](HDC, HRGN) { return SIMPLEREGION; }, {-10, 10, 50, 50},
         DC_RECT, {0, 0, kWidth, kHeight}},
        {"a clip rectangle that cuts", [](HDC dc, HRGN) { return IntersectClipRect(dc, 0, 0, 30, 40); },
         {10, 10, 50, 50}, DC_RECT, {0, 0, 30, 40}},
        {"a clip rectangle holding the drawing is trivial",
         [](HDC dc, HRGN) { return IntersectClipRect(dc, 0, 0, 500, 500); }, {10, 10, 50, 50}, DC_TRIVIAL,
         {0, 0, 500, 500}},
        {"two clip rectangles intersect",
         [](HDC dc, HRGN) {
             IntersectClipRect(dc, 0, 0, 30, 40);
             // Each call intersects with the clip so far: 0 to 30 and 20 to 100 leave 20 to 30,
             // while the height stays at the smaller 40.
             return IntersectClipRect(dc, 20, 0, 100, 100);
         },
         {10, 10, 50, 50}, DC_RECT, {20, 0, 30, 40}},
        {"an elliptic region is a path", [](HDC dc, HRGN e) { return SelectClipRgn(dc, e); }, {150, 120, 250, 180},
         DC_COMPLEX, {100, 100, 300, 200}},
        {"a drawing outside the clip is not handed on",
         [](HDC dc, HRGN) { return IntersectClipRect(dc, 600, 600, 700, 700); }, {10, 10, 50, 50}, 0xFF, {}},
        {"a rectangle clip path", [](HDC dc, HRGN) {
             BeginPath(dc);
             // Recorded in GM_COMPATIBLE, which drops the right and bottom edges, so 31 x 41 makes
             // a clip of exactly 30 x 40.
             Rectangle(dc, 0, 0, 31, 41);
             EndPath(dc);
             // Turns the BOOL into the region codes that the other rows return.
             return SelectClipPath(dc, RGN_COPY) ? SIMPLEREGION : ERROR;
         },
         {10, 10, 50, 50}, DC_RECT, {0, 0, 30, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int saved = SaveDC(dc_);
        g_calls.clear();
        EXPECT_NE(c.clip(dc_, ellipse), ERROR);
        // Also true for the drawing that the clip removes completely; being clipped away is no
        // error.
        ASSERT_TRUE(Rectangle(dc_, c.draw.left, c.draw.top, c.draw.right, c.draw.bottom));
        if (c.complexity == 0xFF) {
            EXPECT_TRUE(g_calls.empty());
        } else {
            const Call &call = Only();
            EXPECT_EQ(call.clip, c.complexity);
            EXPECT_EQ(call.clipBounds.left, c.bounds.left);
            EXPECT_EQ(call.clipBounds.top, c.bounds.top);
            EXPECT_EQ(call.clipBounds.right, c.bounds.right);
            EXPECT_EQ(call.clipBounds.bottom, c.bounds.bottom);
            // An outline must come with a complex clip and with no other kind.
            EXPECT_EQ(call.clipPath.empty(), c.complexity != DC_COMPLEX);
        }
        // Removes this row's clip, so rows do not depend on their order.
        ASSERT_TRUE(RestoreDC(dc_, saved));
    }
    EXPECT_TRUE(DeleteObject(ellipse)) << "the clip keeps a copy of the region";
}

TEST_F(GdiDc, ClipPathsCombineWithTheClipByEachMode)
{
    SelectObject(dc_, GetStockObject(NULL_PEN));
    // The clip (0, 0, 30, 40) with the path of the rectangle (20, 0, 60, 40).
    struct Case {
        int mode;
        BYTE complexity;
        // The clip spans x 0 to 30 and the path 20 to 60, with equal heights. RGN_AND leaves 20 to
        // 30, RGN_OR 0 to 60 and RGN_DIFF 0 to 20, each one rectangle. RGN_XOR leaves 0 to 20 and
        // 30 to 60, two pieces, so that one is complex.
        LONG left, right;
    } cases[] = {
        {RGN_AND, DC_RECT, 20, 30},
        {RGN_OR, DC_RECT, 0, 60},
        {RGN_XOR, DC_COMPLEX, 0, 60},
        {RGN_DIFF, DC_RECT, 0, 20},
        {RGN_COPY, DC_RECT, 20, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(SelectClipRgn(dc_, nullptr), SIMPLEREGION);
        ASSERT_EQ(IntersectClipRect(dc_, 0, 0, 30, 40), SIMPLEREGION);
        // Drawn with lines and not with Rectangle, which would lose its right and bottom edges and
        // shift the expected numbers.
        BeginPath(dc_);
        MoveToEx(dc_, 20, 0, nullptr);
        LineTo(dc_, 60, 0);
        LineTo(dc_, 60, 40);
        LineTo(dc_, 20, 40);
        CloseFigure(dc_);
        EndPath(dc_);
        ASSERT_TRUE(SelectClipPath(dc_, c.mode));
        g_calls.clear();
        // Larger than each of the combined clips, so none of them can be reported as trivial.
        ASSERT_TRUE(Rectangle(dc_, 0, 0, 100, 100));
        EXPECT_EQ(Only().clip, c.complexity);
        EXPECT_EQ(Only().clipBounds.left, c.left);
        EXPECT_EQ(Only().clipBounds.right, c.right);
    }
    SetLastError(0xdeadbeef);
    // The last SelectClipPath in the loop used up its path, so there is none left to select.
    EXPECT_FALSE(SelectClipPath(dc_, RGN_AND)) << "no path";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CAN_NOT_COMPLETE);
    EXPECT_EQ(ExtSelectClipRgn(dc_, nullptr, RGN_AND), ERROR) << "no region is only for RGN_COPY";
    // This code differs from the one checked just before, so it cannot be left over from that
    // call.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_F(GdiDc, PathsLinesAndBadInput)
{
    SetLastError(0xdeadbeef);
    POINT five[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // A Bézier polyline needs one start point and three more for each curve: 4 points are one
    // curve, and 5 fit no whole number of curves.
    EXPECT_FALSE(PolyBezier(dc_, five, 5));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(g_calls.empty());
    ASSERT_TRUE(PolyBezier(dc_, five, 4));
    EXPECT_EQ(Describe(Only().records), "[19: 0,0 16,16 32,32 48,48]");
    EXPECT_EQ(Only().pathFl, (FLONG)PO_BEZIERS);

    // LineTo carries the current position on.
    g_calls.clear();
    MoveToEx(dc_, 1, 1, nullptr);
    LineTo(dc_, 2, 1);
    LineTo(dc_, 2, 3);
    ASSERT_EQ(g_calls.size(), 2u);
    // The second line starts at (2, 1), where the first one ended, although no MoveToEx came
    // between them.
    EXPECT_EQ(Describe(g_calls[1].records), "[3: 32,16 32,48]");

    // Inside a bracket nothing is drawn until the path is.
    g_calls.clear();
    SetLastError(0xdeadbeef);
    // There is no recorded path yet, so there is nothing to stroke.
    EXPECT_FALSE(StrokePath(dc_));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CAN_NOT_COMPLETE);
    ASSERT_TRUE(BeginPath(dc_));
    MoveToEx(dc_, 0, 0, nullptr);
    LineTo(dc_, 10, 0);
    LineTo(dc_, 10, 10);
    // A shape inside the bracket joins the path as a figure of its own instead of being drawn.
    Rectangle(dc_, 20, 20, 31, 31);
    EXPECT_TRUE(g_calls.empty());
    ASSERT_TRUE(EndPath(dc_));
    ASSERT_TRUE(StrokeAndFillPath(dc_));
    const Call &call = Only();
    EXPECT_EQ(call.fn, "DrvStrokeAndFillPath");
    // Both figures arrive in one call. The two open lines have flags 11 like the rectangle, which
    // shows the closing bit added for the fill.
    EXPECT_EQ(Describe(call.records), "[11: 0,0 160,0 160,160][11: 480,320 320,320 320,480 480,480]")
        << "a fill closes the open figure";
    EXPECT_FALSE(StrokePath(dc_)) << "the path is gone";
}

// Each row makes one bad call and returns whether it succeeded. All must fail with
// ERROR_INVALID_PARAMETER, and none may reach the driver.
TEST_F(GdiDc, CallsRefuseWhatWindowsRefuses)
{
    LOGBRUSH solid{BS_SOLID, 0, 0}, pattern{BS_PATTERN, 0, 0};
    // Seventeen entries, one more than the sixteen lengths a user style may have. The row without
    // PS_USERSTYLE uses just the first two.
    DWORD lengths[17] = {1, 1};
    BYTE bits4[64] = {};
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD table[2];
        BYTE rows[32];
    } palDib{{sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {}, {}};
    struct Case {
        const char *name;
        bool (*call)(HDC, void *);
        // The lambdas capture nothing, so the test's local objects reach them through this
        // pointer.
        void *data;
    } cases[] = {
        {"a pen style past PS_INSIDEFRAME", [](HDC, void *) { return CreatePen(PS_USERSTYLE, 1, 0) != nullptr; }, nullptr},
        {"a cosmetic pen wider than one",
         [](HDC, void *b) { return ExtCreatePen(PS_COSMETIC | PS_SOLID, 2, (LOGBRUSH *)b, 0, nullptr) != nullptr; },
         &solid},
        {"a cosmetic pen of a pattern",
         [](HDC, void *b) { return ExtCreatePen(PS_COSMETIC | PS_SOLID, 1, (LOGBRUSH *)b, 0, nullptr) != nullptr; },
         &pattern},
        {"a geometric alternate pen",
         [](HDC, void *b) { return ExtCreatePen(PS_GEOMETRIC | PS_ALTERNATE, 4, (LOGBRUSH *)b, 0, nullptr) != nullptr; },
         &solid},
        {"seventeen user lengths",
         [](HDC, void *l) {
             LOGBRUSH b{BS_SOLID, 0, 0};
             return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 4, &b, 17, (DWORD *)l) != nullptr;
         },
         lengths},
        {"lengths without PS_USERSTYLE",
         [](HDC, void *l) {
             LOGBRUSH b{BS_SOLID, 0, 0};
             return ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 4, &b, 2, (DWORD *)l) != nullptr;
         },
         lengths},
        {"a hatch past HS_DIAGCROSS", [](HDC, void *) { return CreateHatchBrush(6, 0) != nullptr; }, nullptr},
        {"a four-bit bitmap has no colours for a pattern",
         [](HDC, void *bits) {
             HBITMAP b = CreateBitmap(8, 8, 1, 4, bits);
             // The answer is kept while the bitmap is deleted, so the refused pattern leaves no
             // object behind.
             bool made = CreatePatternBrush(b) != nullptr;
             DeleteObject(b);
             return made;
         },
         bits4},
        {"palette indexes in a DIB pattern",
         [](HDC, void *dib) { return CreateDIBPatternBrushPt(dib, DIB_PAL_COLORS) != nullptr; }, &palDib},
        {"an unknown mapping mode", [](HDC dc, void *) { return SetMapMode(dc, 9) != 0; }, nullptr},
        {"a world transform that cannot be inverted",
         [](HDC dc, void *) {
             SetGraphicsMode(dc, GM_ADVANCED);
             // The determinant is 1 * 4 - 2 * 2 = 0, so no inverse exists.
             XFORM flat{1, 2, 2, 4, 0, 0};
             bool set = SetWorldTransform(dc, &flat);
             // Restores the mode for later rows. It works because the refused matrix was not
             // stored, and it must not disturb the last error that the loop reads next.
             SetGraphicsMode(dc, GM_COMPATIBLE);
             return set;
         },
         nullptr},
        {"a miter limit below one", [](HDC dc, void *) { return SetMiterLimit(dc, 0.5f, nullptr) != FALSE; }, nullptr},
        {"a restore of state 0", [](HDC dc, void *) { return RestoreDC(dc, 0) != FALSE; }, nullptr},
        {"a point past what 28.4 carries",
         [](HDC dc, void *) { return Rectangle(dc, 0, 0, 200000000, 10) != FALSE; }, nullptr},
        {"a line to a point past what 28.4 carries", [](HDC dc, void *) { return LineTo(dc, -200000000, 0) != FALSE; },
         nullptr},
        {"a polyline of one point",
         [](HDC dc, void *) {
             POINT p{0, 0};
             return Polyline(dc, &p, 1) != FALSE;
         },
         nullptr},
        {"a zero window extent",
         [](HDC dc, void *) {
             SetMapMode(dc, MM_ANISOTROPIC);
             bool set = SetWindowExtEx(dc, 0, 10, nullptr);
             // Puts the context back for the rows that follow; the error of the refused extent has
             // to survive this call.
             SetMapMode(dc, MM_TEXT);
             return set;
         },
         nullptr},
        {"a world transform modified in GM_COMPATIBLE",
         [](HDC dc, void *) { return ModifyWorldTransform(dc, nullptr, MWT_IDENTITY) != FALSE; }, nullptr},
        {"Bézier points to the current position not in threes",
         [](HDC dc, void *) {
             // Each curve from the current position takes three points, so two are refused.
             POINT p[2] = {{0, 0}, {1, 1}};
             return PolyBezierTo(dc, p, 2) != FALSE;
         },
         nullptr},
        {"a polygon of one point among several",
         [](HDC dc, void *) {
             POINT p[3] = {{0, 0}, {1, 1}, {2, 0}};
             // The first polygon's count is acceptable; a single bad count makes the whole call
             // fail.
             INT counts[2] = {2, 1};
             return PolyPolygon(dc, p, counts, 2) != FALSE;
         },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A marker that no call here sets, so a refusal that sets no error is noticed. For the two
        // 28.4 rows, 200000000 * 16 is 3200000000, more than a signed 32-bit value holds.
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(c.call(dc_, c.data));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(GdiDc, ObjectsAreCountedAndSavedStatesHoldThem)
{
    // The count is taken first and later counts are compared with it, since the number of stock
    // pens is not assumed.
    size_t pens = plt_GdiObjectCount(PLT_GDI_PEN);
    HPEN a = CreatePen(PS_SOLID, 0, RGB(1, 0, 0)), b = CreatePen(PS_SOLID, 0, RGB(2, 0, 0));
    HRGN region = CreateRectRgn(0, 0, 10, 10);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_PEN), pens + 2);
    EXPECT_EQ(plt_GdiObjectKind(region), (int)PLT_GDI_REGION);
    // Deleting a stock object reports success and leaves it in place, as the next line checks.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
    EXPECT_NE(plt_GdiObjectKind(GetStockObject(BLACK_PEN)), 0);
    HGDIOBJ stock = SelectObject(dc_, a);
    EXPECT_EQ(stock, GetStockObject(BLACK_PEN));
    int saved = SaveDC(dc_);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(SelectObject(dc_, b), a);
    // Selecting a region sets the clip and returns its complexity, not a former object.
    EXPECT_EQ(SelectObject(dc_, region), reinterpret_cast<HGDIOBJ>((ULONG_PTR)SIMPLEREGION));
    // Pen a is no longer the current pen, but the state saved before b was selected still refers
    // to it.
    EXPECT_FALSE(DeleteObject(a)) << "held by the saved state";
    // One state is saved, so level 2 does not exist; the refusal leaves the saved state for the
    // next call.
    EXPECT_FALSE(RestoreDC(dc_, 2));
    // A negative number counts back from the current state, so -1 is the latest one saved.
    ASSERT_TRUE(RestoreDC(dc_, -1));
    g_calls.clear();
    MoveToEx(dc_, 0, 0, nullptr);
    LineTo(dc_, 50, 0);
    EXPECT_EQ(Only().stroke, 0x010000u) << "the saved pen is back";
    EXPECT_EQ(Only().clip, DC_TRIVIAL) << "and the clip it had";
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteObject(region));
    // After the restore a is the current pen again, so it is still held, now by the context
    // itself.
    EXPECT_FALSE(DeleteObject(a));
    SelectObject(dc_, stock);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_PEN), pens);
    // A device context deleted with objects selected lets them go.
    HBRUSH brush = CreateSolidBrush(0);
    SelectObject(dc_, brush);
    // The brush is now held twice, by the context and by its saved state. Deleting the context has
    // to release both before the brush can be deleted.
    SaveDC(dc_);
    EXPECT_TRUE(DeleteDC(dc_));
    dc_ = nullptr;
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiDc, WithoutTheCombinedHookFillsThenStrokesAndWithoutAHookFails)
{
    ASSERT_TRUE(DeleteDC(dc_));
    // The driver's table still has DrvStrokeAndFillPath, but the surface no longer hooks it. The
    // value is set before the context is made again, so the new surface takes it up.
    brtest::g_logDevice.hooks = HOOK_STROKEPATH | HOOK_FILLPATH;
    dc_ = CreateDCW(nullptr, u"Logger", nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
    g_calls.clear();
    ASSERT_TRUE(Rectangle(dc_, 0, 0, 10, 10));
    ASSERT_EQ(g_calls.size(), 2u);
    // The fill comes first, so that the outline drawn after it stays on top.
    EXPECT_EQ(g_calls[0].fn, "DrvFillPath");
    EXPECT_EQ(g_calls[1].fn, "DrvStrokePath");
    // The path is read to its end by the first call and must start from its beginning again for
    // the second.
    EXPECT_EQ(g_calls[0].records.size(), g_calls[1].records.size()) << "both see the whole path";
    ASSERT_TRUE(DeleteDC(dc_));
    brtest::g_logDevice.hooks = HOOK_FILLPATH;
    dc_ = CreateDCW(nullptr, u"Logger", nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
    g_calls.clear();
    SetLastError(0xdeadbeef);
    // A line can only be stroked, and there is no stroke hook left and no other call to take its
    // place, so the drawing fails.
    EXPECT_FALSE(LineTo(dc_, 10, 10));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
    EXPECT_TRUE(g_calls.empty());
}

} // namespace
