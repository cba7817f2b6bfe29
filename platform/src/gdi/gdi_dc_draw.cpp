// Handing a device context's paths to the driver as GDI does for a driver
// that hooks DrvStrokePath, DrvFillPath and DrvStrokeAndFillPath and announces
// GCAPS_BEZIERS and GCAPS_GEOMETRICWIDE: the path in 28.4 device units with
// its Béziers, an ellipse flagged PO_ELLIPSE, the clip as a CLIPOBJ (trivial
// when the drawing lies inside it), the world-to-device transform, the pen
// as LINEATTRS (cosmetic: width 1 in pixels, styles in style steps;
// geometric: width and styles in world units with cap, join and miter
// limit), brushes as BRUSHOBJs (solid colours in the device's PAL_BGR form,
// hatches and patterns realized by the driver on first use) and the MIX of
// the binary raster operation with the background's (R2_NOP when the
// background mode is TRANSPARENT).
#include "gdi_dc.h"

#include "gdi_internal.h"
#include "plt/ddi.h"
#include "plt/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The style arrays of the predefined dashes, in style steps for cosmetic pens
// and in pen widths for geometric ones (Windows documents no values; these
// are the stand-in's).
struct Dash {
    DWORD style;
    std::vector<LONG> steps;
};
const Dash kDashes[] = {
    {PS_DASH, {3, 1}},
    {PS_DOT, {1, 1}},
    {PS_DASHDOT, {3, 1, 1, 1}},
    {PS_DASHDOTDOT, {3, 1, 1, 1, 1, 1}},
};

ULONG DeviceColour(COLORREF c)
{
    return (ULONG)GetRValue(c) << 16 | (ULONG)GetGValue(c) << 8 | GetBValue(c);
}

DcPenRecord PenRecord(HGDIOBJ pen)
{
    DcPenRecord r{};
    std::vector<BYTE> bytes;
    if (gob_ObjectData(pen, nullptr, &bytes) && bytes.size() >= sizeof r)
        memcpy(&r, bytes.data(), sizeof r);
    else
        r.brushStyle = BS_NULL;
    return r;
}

} // namespace

std::string gdc_ColourText(COLORREF colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

void gdc_LogShapeCall(const DcState &state, const std::string &call)
{
    DcPenRecord pen = PenRecord(state.pen);
    if (pen.brushStyle == BS_NULL || (pen.style & PS_STYLE_MASK) == PS_NULL)
        gdh_Log(call + " no pen");
    else
        gdh_Log(call + " pen " + std::to_string(pen.width) + " " + gdc_ColourText(pen.colour));
}

namespace {

// A brush's head and, after it, its colour table and rows.
bool BrushRecord(HGDIOBJ brush, DcBrushHead *head, std::vector<BYTE> *rest)
{
    std::vector<BYTE> bytes;
    if (!gob_ObjectData(brush, nullptr, &bytes) || bytes.size() < sizeof *head)
        return false;
    memcpy(head, bytes.data(), sizeof *head);
    rest->assign(bytes.begin() + sizeof *head, bytes.end());
    return true;
}

double TransformScale(const XFORM &x)
{
    return std::sqrt(std::fabs((double)x.eM11 * x.eM22 - (double)x.eM12 * x.eM21));
}

// Whether the pen is drawn geometric: ExtCreatePen says so; a CreatePen pen
// is geometric when wider than one device pixel.
bool Geometric(const DcPenRecord &pen, const DcState &state)
{
    if (!pen.fromCreatePen)
        return (pen.style & PS_TYPE_MASK) == PS_GEOMETRIC;
    return pen.width > 0 && pen.width * TransformScale(gdc_WorldToDevice(state)) > 1.0;
}

PltLineDesc LineSpec(const DcPenRecord &pen, const DcState &state)
{
    PltLineDesc desc;
    DWORD dash = pen.style & PS_STYLE_MASK;
    desc.miterLimit = state.miterLimit;
    bool geometric = Geometric(pen, state);
    if (geometric) {
        static const ULONG kJoins[] = {JOIN_ROUND, JOIN_BEVEL, JOIN_MITER};
        static const ULONG kCaps[] = {ENDCAP_ROUND, ENDCAP_SQUARE, ENDCAP_BUTT};
        desc.fl = LA_GEOMETRIC;
        desc.join = kJoins[std::min<DWORD>((pen.style & PS_JOIN_MASK) >> 12, 2)];
        desc.endCap = kCaps[std::min<DWORD>((pen.style & PS_ENDCAP_MASK) >> 8, 2)];
        desc.geometricWidth = (FLOATL)pen.width;
        // CreatePen's wide pens draw solid whatever their dash.
        if (dash == PS_USERSTYLE)
            for (DWORD i = 0; i < pen.count; i++)
                desc.geometricStyle.push_back((FLOATL)pen.lengths[i]);
        else if (!pen.fromCreatePen)
            for (const Dash &d : kDashes)
                if (d.style == dash)
                    for (LONG step : d.steps)
                        desc.geometricStyle.push_back((FLOATL)(step * (double)pen.width));
    } else {
        desc.fl = dash == PS_ALTERNATE ? LA_ALTERNATE : 0;
        desc.cosmeticWidth = 1;
        if (dash == PS_USERSTYLE)
            for (DWORD i = 0; i < pen.count; i++)
                desc.cosmeticStyle.push_back((LONG)pen.lengths[i]);
        for (const Dash &d : kDashes)
            if (d.style == dash)
                desc.cosmeticStyle = d.steps;
    }
    if (!desc.geometricStyle.empty() || !desc.cosmeticStyle.empty() || dash == PS_ALTERNATE)
        desc.fl |= LA_STYLED;
    return desc;
}

ULONG BitmapFormat(DWORD bits)
{
    switch (bits) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
    }
}

// A BRUSHOBJ of a brush record; null when it cannot be made.
PltDdiOwner<BRUSHOBJ> MakeBrush(const DcBrushHead &head, const std::vector<BYTE> &rest, const DcState &state,
                                const PltBrushTarget &target)
{
    switch (head.style) {
    case BS_SOLID:
        return plt_MakeSolidBrush(DeviceColour(head.colour));
    case BS_HATCHED:
        return plt_MakeHatchBrush(head.hatch, DeviceColour(head.colour), DeviceColour(state.bkColour), target);
    case BS_PATTERN:
    case BS_DIBPATTERNPT: {
        std::vector<ULONG> colours;
        size_t tableBytes = (size_t)head.colours * 4;
        if (rest.size() < tableBytes)
            return nullptr;
        if (head.style == BS_PATTERN && head.bits == 1)
            colours = {DeviceColour(state.textColour), DeviceColour(state.bkColour)};
        for (DWORD i = 0; i < head.colours; i++) {
            const BYTE *q = rest.data() + (size_t)i * 4;  // RGBQUAD: blue, green, red
            colours.push_back((ULONG)q[2] << 16 | (ULONG)q[1] << 8 | q[0]);
        }
        PltBitmapDesc desc;
        desc.format = BitmapFormat(head.bits);
        desc.width = head.width;
        desc.height = head.height;
        desc.topDown = true;
        desc.rows = rest.data() + tableBytes;
        return plt_MakePatternBrush(desc, colours, target);
    }
    default:
        return nullptr;
    }
}

// The figures of a path as the builders take them: runs of lines or curves.
std::vector<PltPathFigure> Figures(const DcPath &path)
{
    std::vector<PltPathFigure> out;
    for (const DcFigure &f : path.figures) {
        PltPathFigure fig;
        fig.start = POINTFIX{f.start.x, f.start.y};
        fig.closed = f.closed;
        for (const DcSegment &s : f.segments) {
            if (fig.runs.empty() || fig.runs.back().beziers != s.bezier)
                fig.runs.push_back(PltPathRun{s.bezier, {}});
            for (int i = 0; i < (s.bezier ? 3 : 1); i++)
                fig.runs.back().points.push_back(POINTFIX{s.points[i].x, s.points[i].y});
        }
        out.push_back(std::move(fig));
    }
    return out;
}

} // namespace

// A region's clip is its band rectangles as a path.
PltDdiOwner<CLIPOBJ> gdc_MakeClip(const DcState &state, const SURFOBJ *so, RECTL draw, bool *visible)
{
    *visible = true;
    DcRegion surface = gdc_RectRegion(0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy);
    DcRegion clip = state.clipped ? gdc_Intersect(state.clip, surface) : surface;
    RECTL b = gdc_RegionBounds(clip);
    if (gdc_RegionEmpty(clip) || draw.left >= b.right || draw.right <= b.left || draw.top >= b.bottom ||
        draw.bottom <= b.top) {
        *visible = false;
        return nullptr;
    }
    if (gdc_RegionKind(clip) == SIMPLEREGION) {
        if (draw.left >= b.left && draw.top >= b.top && draw.right <= b.right && draw.bottom <= b.bottom)
            return plt_MakeClipTrivial(b);
        return plt_MakeClipRect(b);
    }
    std::vector<PltPathFigure> figures;
    for (const DcBand &band : clip.bands)
        for (const DcSpan &s : band.spans) {
            PltPathFigure f;
            f.start = POINTFIX{s.left * 16, band.top * 16};
            f.runs.push_back(PltPathRun{false, {POINTFIX{s.right * 16, band.top * 16},
                                                POINTFIX{s.right * 16, band.bottom * 16},
                                                POINTFIX{s.left * 16, band.bottom * 16}}});
            f.closed = true;
            figures.push_back(std::move(f));
        }
    PltDdiOwner<PATHOBJ> outline = plt_MakePath(figures);
    return outline ? plt_MakeClipPath(outline.get()) : nullptr;
}

PltDdiOwner<BRUSHOBJ> gdc_SelectedBrush(const DcState &state, const PltBrushTarget &target, bool *hollow)
{
    DcBrushHead head{};
    std::vector<BYTE> rest;
    *hollow = !BrushRecord(state.brush, &head, &rest) || head.style == BS_NULL;
    return *hollow ? nullptr : MakeBrush(head, rest, state, target);
}

BOOL gdc_DrawPath(HDC dc, DcDrawing *d, const DcPath &path, int kind)
{
    DcTarget target{};
    if (!gdh_DrawTarget(dc, &target))
        return FALSE;
    const DcState &state = d->now;
    DcPenRecord pen = PenRecord(state.pen);
    DcBrushHead brush{};
    std::vector<BYTE> brushRest;
    if (!BrushRecord(state.brush, &brush, &brushRest))
        brush.style = BS_NULL;
    bool stroke = (kind & 1) && pen.brushStyle != BS_NULL && (pen.style & PS_STYLE_MASK) != PS_NULL;
    bool fill = (kind & 2) && brush.style != BS_NULL;
    RECTL fix{};
    if ((!stroke && !fill) || !gdc_PathBounds(path, &fix))
        return TRUE;

    // The device pixels the drawing may touch: the path's (a cosmetic line
    // lights the pixels its points fall in), widened by half a geometric pen
    // and its miters.
    double widen = 0;
    if (stroke && Geometric(pen, state))
        widen = pen.width * TransformScale(gdc_WorldToDevice(state)) / 2 * std::max(1.0f, state.miterLimit) + 1;
    // A huge geometric pen (its width, the transform's scale and the miter
    // limit are the caller's) is held to a range a LONG holds.
    auto pixel = [](double v) { return (LONG)std::floor(std::clamp(v, -1073741824.0, 1073741824.0)); };
    RECTL draw{pixel(fix.left / 16.0 - widen), pixel(fix.top / 16.0 - widen), pixel(fix.right / 16.0 + widen) + 1,
               pixel(fix.bottom / 16.0 + widen) + 1};
    bool visible = true;
    PltDdiOwner<CLIPOBJ> clip = gdc_MakeClip(state, target.so, draw, &visible);
    if (!visible)
        return TRUE;
    PltDdiOwner<PATHOBJ> po = plt_MakePath(Figures(path), path.ellipse && path.figures.size() == 1 ? PO_ELLIPSE : 0);
    if (!clip || !po) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    XFORM w = gdc_WorldToDevice(state);
    PltDdiOwner<XFORMOBJ> xo = plt_MakeXform(XFORML{w.eM11, w.eM12, w.eM21, w.eM22, w.eDx, w.eDy});
    PltBrushTarget brushTarget = plt_BrushTarget(target.so, target.realizeBrush);
    PltDdiOwner<LINEATTRS> line;
    PltDdiOwner<BRUSHOBJ> penBrush, fillBrush;
    if (stroke) {
        line = plt_MakeLineAttrs(LineSpec(pen, state));
        DcBrushHead head{pen.brushStyle, pen.colour, pen.hatch, 8, 8, 1, 0};
        penBrush = MakeBrush(head, {}, state, brushTarget);
    }
    if (fill)
        fillBrush = MakeBrush(brush, brushRest, state, brushTarget);
    if (!xo || (stroke && (!line || !penBrush)) || (fill && !fillBrush)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    int background = state.bkMode == TRANSPARENT ? R2_NOP : state.rop2;
    MIX mix = (MIX)state.rop2 | (MIX)background << 8;
    FLONG options = state.fillMode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    POINTL origin{0, 0};
    bool canStroke = target.strokePath && (target.hooks & HOOK_STROKEPATH);
    bool canFill = target.fillPath && (target.hooks & HOOK_FILLPATH);
    bool canBoth = target.strokeAndFillPath && (target.hooks & HOOK_STROKEANDFILLPATH);
    BOOL ok = FALSE;
    std::string called;
    if (stroke && fill && canBoth) {
        ok = reinterpret_cast<PFN_DrvStrokeAndFillPath>(reinterpret_cast<void *>(target.strokeAndFillPath))(
            target.so, po.get(), clip.get(), xo.get(), penBrush.get(), line.get(), fillBrush.get(), &origin, mix,
            options);
        called = "DrvStrokeAndFillPath";
    } else if ((fill && !canFill) || (stroke && !canStroke)) {
        // The surface leaves this drawing to the engine, which cannot draw on a device surface.
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    } else {
        // Without the combined call the fill comes first, then the outline over it.
        ok = TRUE;
        if (fill) {
            ok = reinterpret_cast<PFN_DrvFillPath>(reinterpret_cast<void *>(target.fillPath))(
                target.so, po.get(), clip.get(), fillBrush.get(), &origin, mix, options);
            if (!target.engine)
                gdh_Log(std::string("DrvFillPath -> ") + std::to_string(ok));
            PATHOBJ_vEnumStart(po.get());
        }
        if (ok && stroke) {
            ok = reinterpret_cast<PFN_DrvStrokePath>(reinterpret_cast<void *>(target.strokePath))(
                target.so, po.get(), clip.get(), xo.get(), penBrush.get(), &origin, line.get(), mix);
            called = "DrvStrokePath";
        }
    }
    if (!called.empty() && !target.engine)
        gdh_Log(called + " -> " + std::to_string(ok));
    return ok ? TRUE : FALSE;
}
