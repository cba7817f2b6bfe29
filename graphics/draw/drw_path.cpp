// Stroking and filling GDI paths: each path is classified as an ellipse, an
// axis-aligned rectangle or a general path and sent in the cheapest device
// form, after its clip, pen and brushes.
#include "drw.h"

#include "gst.h"
#include "job/job_services.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Device draw modes: the drawing kinds 1 stroke, 2 fill, 3 both.
const WORD kDrawFill = 2;
// Bézier curves in one device command (65,535 points).
const DWORD kMaxCurvesPerRun = 21845;

// GDI's fill modes.
const FLONG kAlternate = 1;  // FP_ALTERNATEMODE
const FLONG kWinding = 2;    // FP_WINDINGMODE

INT Clamp(LONGLONG v)
{
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<INT>(v);
}

// The first record of a path (false when it has none).
bool FirstRecord(PATHOBJ *path, PATHDATA *first, BOOL *more)
{
    PATHOBJ_vEnumStart(path);
    *first = PATHDATA{};
    *more = PATHOBJ_bEnum(path, first);
    return first->count > 0 && first->pptfx;
}

// No style, neither dashes nor the alternate style.
bool Unstyled(const LINEATTRS *line)
{
    return line && !(line->fl & LA_ALTERNATE) && (line->cstyle == 0 || !line->pstyle);
}

// The bounds of a path in whole device units (right and bottom rounded up).
RECTL DeviceBounds(const RECTFX &fx)
{
    RECTL r;
    r.left = fx.xLeft >> 4;
    r.top = fx.yTop >> 4;
    r.right = Clamp((static_cast<LONGLONG>(fx.xRight) + 16) >> 4);
    r.bottom = Clamp((static_cast<LONGLONG>(fx.yBottom) + 16) >> 4);
    return r;
}

bool Contains(const RECTL &outer, const RECTL &inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// What the clip step decided for the output.
struct PathClip {
    bool intersect = false;  // a rectangle fill cut to this rectangle (device units)
    RECTL rect{};
};

// How far a stroke may reach beyond its path, in whole device units: half the
// pen's width (a geometric width through its world transform's largest
// factor) times the miter limit, and a unit for rounding.
LONGLONG StrokeReach(const LINEATTRS *line, XFORMOBJ *xform)
{
    if (!line)
        return 0;
    if (!(line->fl & LA_GEOMETRIC))
        return static_cast<LONGLONG>(line->elWidth.l < 0 ? 0 : line->elWidth.l) + 1;
    double scale = 1.0;
    XFORML world{};
    if (xform && XFORMOBJ_iGetXform(xform, &world) != DDI_ERROR) {
        const double m[4] = {world.eM11, world.eM12, world.eM21, world.eM22};
        scale = 0.0;
        for (double v : m)
            scale = std::max(scale, std::fabs(v));
        scale *= 2.0;  // both rows may add up
    }
    double miter = line->eMiterLimit > 1.0f ? line->eMiterLimit : 1.0;
    double reach = std::fabs(static_cast<double>(line->elWidth.e)) * 0.5 * miter * scale + 1.0;
    // NaN or a reach past the page: the drawing never counts as inside a clip.
    return reach < 1e9 ? static_cast<LONGLONG>(std::ceil(reach)) : 0x40000000LL;
}

BOOL SetPathClip(Pdev *pdev, PATHOBJ *path, CLIPOBJ *clip, INT kind, const LINEATTRS *line, XFORMOBJ *xform,
                 PathClip *out)
{
    RECTFX fx{};
    PATHOBJ_vGetBounds(path, &fx);
    RECTL bounds = DeviceBounds(fx);
    if (kind != DRW_PATH_FILL) {
        // A stroke covers more than its path: the clip may be dropped only
        // when the whole stroke lies inside it.
        LONGLONG reach = StrokeReach(line, xform);
        bounds.left = Clamp(bounds.left - reach);
        bounds.top = Clamp(bounds.top - reach);
        bounds.right = Clamp(bounds.right + reach);
        bounds.bottom = Clamp(bounds.bottom + reach);
    }
    if (job_IsUnclippedPass(pdev))
        return TRUE;
    if (kind == DRW_PATH_FILL && !(path->fl & PO_ELLIPSE) && clip && clip->iDComplexity == DC_RECT &&
        !Contains(clip->rclBounds, bounds) && drw_RectFillNeedsNoClip(path)) {
        // The rectangle is cut here instead: no device clip may cut it further.
        out->intersect = true;
        out->rect = clip->rclBounds;
        return drw_SetClip(pdev, nullptr, nullptr);
    }
    return drw_SetClip(pdev, clip, &bounds);
}

BOOL SetPenAndBrush(Pdev *pdev, INT kind, INT pathClass, PATHOBJ *path, BRUSHOBJ *stroke, const LINEATTRS *line,
                    BRUSHOBJ *fill, const POINTL *origin, MIX mix, FLONG fillMode)
{
    bool strokes = kind == DRW_PATH_STROKE || kind == DRW_PATH_BOTH;
    bool fills = kind == DRW_PATH_FILL || kind == DRW_PATH_BOTH;
    if (strokes) {
        if (!line)
            return FALSE;
        LINEATTRS pen = *line;
        // A rectangle of no width is stroked with round joins, so that its ends show.
        if (pathClass == DRW_PATH_RECTANGLE && drw_PathEndsDegenerate(path))
            pen.iJoin = JOIN_ROUND;
        if (!drw_SetPen(pdev, &pen))
            return FALSE;
    }
    ROP4 rop4 = drw_MixToRop4(mix);
    if (strokes && !drw_SelectBrush(pdev, DRW_TARGET_PEN, origin, stroke, &rop4))
        return FALSE;
    if (fills) {
        if (!drw_SelectBrush(pdev, DRW_TARGET_FILL, origin, fill, &rop4))
            return FALSE;
        if (fillMode != kAlternate && fillMode != kWinding)
            return FALSE;
        if (gst_SetFillMode(pdev->commandLayer, static_cast<WORD>(fillMode)) != 0)
            return FALSE;
    }
    return TRUE;
}

BOOL DrawEllipsePath(Pdev *pdev, PATHOBJ *path, INT kind)
{
    CommandLayer *layer = pdev->commandLayer;
    RECTFX fx{};
    PATHOBJ_vGetBounds(path, &fx);
    FLOAT rx = (static_cast<FLOAT>(fx.xRight) - static_cast<FLOAT>(fx.xLeft)) / 16.0f * 0.5f;
    FLOAT ry = (static_cast<FLOAT>(fx.yBottom) - static_cast<FLOAT>(fx.yTop)) / 16.0f * 0.5f;
    if (gst_SetDrawMode(layer, static_cast<WORD>(kind)) != 0)
        return FALSE;
    if (rx > 0.0f && ry > 0.0f)
        return gst_DrawEllipse(layer, static_cast<FLOAT>(fx.xLeft) / 16.0f + rx, static_cast<FLOAT>(fx.yTop) / 16.0f + ry,
                               rx, ry, 0.0f, 360.0f) == 0;
    return gst_DrawRectangleFixed(layer, fx.xLeft, fx.yTop, fx.xRight, fx.yBottom) == 0;
}

BOOL DrawRectPath(Pdev *pdev, PATHOBJ *path, INT kind, const PathClip &clip)
{
    PATHDATA first;
    BOOL more;
    if (!FirstRecord(path, &first, &more) || more || !drw_IsRectangleRecord(&first))
        return FALSE;
    const POINTFIX &a = first.pptfx[1], &b = first.pptfx[3];
    LONG left = a.x < b.x ? a.x : b.x, right = a.x < b.x ? b.x : a.x;
    LONG top = a.y < b.y ? a.y : b.y, bottom = a.y < b.y ? b.y : a.y;
    if (left == right && top == bottom) {
        // A point still covers a sixteenth of a unit.
        right = Clamp(static_cast<LONGLONG>(right) + 1);
        bottom = Clamp(static_cast<LONGLONG>(bottom) + 1);
    }
    if (kind == DRW_PATH_FILL && clip.intersect) {
        RECTL c = clip.rect;
        LONG cl = Clamp(static_cast<LONGLONG>(c.left < c.right ? c.left : c.right) * 16);
        LONG cr = Clamp(static_cast<LONGLONG>(c.left < c.right ? c.right : c.left) * 16);
        LONG ct = Clamp(static_cast<LONGLONG>(c.top < c.bottom ? c.top : c.bottom) * 16);
        LONG cb = Clamp(static_cast<LONGLONG>(c.top < c.bottom ? c.bottom : c.top) * 16);
        left = left > cl ? left : cl;
        top = top > ct ? top : ct;
        right = right < cr ? right : cr;
        bottom = bottom < cb ? bottom : cb;
        // Nothing of the rectangle lies inside the clip: nothing to draw.
        if (left >= right || top >= bottom)
            return TRUE;
    }
    CommandLayer *layer = pdev->commandLayer;
    return gst_SetDrawMode(layer, static_cast<WORD>(kind)) == 0 &&
           gst_DrawRectangleFixed(layer, left, top, right, bottom) == 0;
}

BOOL DrawGeneralPath(Pdev *pdev, PATHOBJ *path, INT kind, const LINEATTRS *line, XFORMOBJ *xform)
{
    CommandLayer *layer = pdev->commandLayer;
    if (!drw_SendPath(pdev, path, nullptr))
        return FALSE;
    bool geometric = kind != DRW_PATH_FILL && line && (line->fl & LA_GEOMETRIC);
    if (!geometric)
        return gst_SetDrawMode(layer, static_cast<WORD>(kind == DRW_PATH_FILL ? kDrawFill : kind)) == 0 &&
               gst_DrawPath(layer) == 0;
    // A geometric pen is stroked in its world transform: the axis is set to
    // it around the drawing and given back afterwards.
    PageTransform saved;
    if (gst_GetAxis(layer, &saved.m11) != 0 || !drw_ApplyPenTransform(pdev, xform, &saved.m11))
        return FALSE;
    BOOL drawn = gst_SetDrawMode(layer, static_cast<WORD>(kind)) == 0 && gst_DrawPath(layer) == 0;
    BOOL restored = job_EmitPageTransform(pdev, &saved) == 0;
    return drawn && restored;
}

}  // namespace

bool drw_IsRectangleRecord(const PATHDATA *record)
{
    if (!record || record->count != 4 || !record->pptfx || (record->flags & PD_BEZIERS) ||
        !(record->flags & PD_CLOSEFIGURE))
        return false;
    const POINTFIX *p = record->pptfx;
    return p[1].y == p[0].y && p[2].x == p[1].x && p[3].y == p[2].y && p[0].x == p[3].x;
}

BOOL drw_RectFillNeedsNoClip(PATHOBJ *path)
{
    PATHDATA first;
    BOOL more;
    return path && FirstRecord(path, &first, &more) && !more && drw_IsRectangleRecord(&first);
}

BOOL drw_PathEndsDegenerate(PATHOBJ *path)
{
    PATHDATA first;
    BOOL more;
    if (!path || !FirstRecord(path, &first, &more) || first.count < 4)
        return FALSE;
    return first.pptfx[1].x == first.pptfx[3].x && first.pptfx[1].y == first.pptfx[3].y;
}

INT drw_ClassifyPath(PATHOBJ *path, INT kind, const LINEATTRS *line, XFORMOBJ *xform)
{
    if (!path)
        return DRW_PATH_GENERAL;
    bool fill = kind == DRW_PATH_FILL;
    if (path->fl & PO_ELLIPSE) {
        if (fill)
            return DRW_PATH_ELLIPSE;
        if (Unstyled(line) && !(line->fl & LA_GEOMETRIC))
            return DRW_PATH_ELLIPSE;
    }
    PATHDATA first;
    BOOL more;
    if (!FirstRecord(path, &first, &more) || more || !drw_IsRectangleRecord(&first))
        return DRW_PATH_GENERAL;
    if (fill)
        return DRW_PATH_RECTANGLE;
    XFORML world{};
    bool simple = Unstyled(line) &&
                  (!(line->fl & LA_GEOMETRIC) || (xform && XFORMOBJ_iGetXform(xform, &world) == GX_IDENTITY));
    return simple ? DRW_PATH_RECTANGLE : DRW_PATH_GENERAL;
}

BOOL drw_AddBezierRuns(Pdev *pdev, DWORD curves, const POINTFIX *points)
{
    CommandLayer *layer = pdev ? pdev->commandLayer : nullptr;
    if (!layer || (curves && !points))
        return FALSE;
    const INT *at = reinterpret_cast<const INT *>(points);
    while (curves) {
        DWORD run = curves < kMaxCurvesPerRun ? curves : kMaxCurvesPerRun;
        if (gst_AddBezierPath(layer, run, at) != 0)
            return FALSE;
        at += run * 6;
        curves -= run;
    }
    return TRUE;
}

BOOL drw_SendPath(Pdev *pdev, PATHOBJ *path, const CapturedClipPath *copy)
{
    CommandLayer *layer = pdev ? pdev->commandLayer : nullptr;
    if (!layer || (!path && (!copy || (copy->records && !copy->copy))))
        return FALSE;
    if (gst_InitPath(layer) != 0)
        return FALSE;
    bool sent = false;
    DWORD index = 0;
    BOOL more = TRUE;
    if (path)
        PATHOBJ_vEnumStart(path);
    while (path ? more : index < copy->records) {
        PATHDATA data{};
        if (path) {
            more = PATHOBJ_bEnum(path, &data);
        } else {
            data.flags = copy->copy[index].flags;
            data.count = copy->copy[index].count;
            data.pptfx = copy->copy[index].points;
            ++index;
        }
        if (!data.pptfx || data.count == 0)
            continue;
        const POINTFIX *points = data.pptfx;
        ULONG count = data.count;
        if (data.flags & PD_BEGINSUBPATH) {
            if (gst_MovePoint(layer, points[0].x, points[0].y) != 0)
                return FALSE;
            ++points;
            --count;
        }
        if (data.flags & PD_BEZIERS) {
            if (count % 3 != 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            if (!drw_AddBezierRuns(pdev, count / 3, points))
                return FALSE;
        } else if (count && gst_AddLinePath(layer, count, reinterpret_cast<const INT *>(points)) != 0) {
            return FALSE;
        }
        sent = sent || count > 0;
        if ((data.flags & (PD_ENDSUBPATH | PD_CLOSEFIGURE)) == (PD_ENDSUBPATH | PD_CLOSEFIGURE) &&
            gst_ClosePath(layer) != 0)
            return FALSE;
    }
    return sent ? TRUE : FALSE;
}

BOOL drw_DrawPath(SURFOBJ *surface, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *strokeBrush,
                  LINEATTRS *line, BRUSHOBJ *fillBrush, POINTL *brushOrigin, MIX mix, FLONG fillOptions, INT kind)
{
    Pdev *pdev = surface ? reinterpret_cast<Pdev *>(surface->dhpdev) : nullptr;
    if (!gdv_IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pdev->flags & PDEV_JOB_FAILED)
        return FALSE;
    if (!path || kind < DRW_PATH_STROKE || kind > DRW_PATH_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pdev->flags & PDEV_OUTPUT_SUPPRESSED)
        return TRUE;
    if (drw_FlushImageQueue(pdev, 1) != 0 || job_EnsurePageOpen(pdev) < 0 || !pdev->commandLayer)
        return FALSE;

    PathClip cut;
    if (!SetPathClip(pdev, path, clip, kind, line, xform, &cut))
        return FALSE;
    INT pathClass = drw_ClassifyPath(path, kind, line, xform);
    if (!SetPenAndBrush(pdev, kind, pathClass, path, strokeBrush, line, fillBrush, brushOrigin, mix, fillOptions))
        return FALSE;
    switch (pathClass) {
    case DRW_PATH_ELLIPSE:
        return DrawEllipsePath(pdev, path, kind);
    case DRW_PATH_RECTANGLE:
        return DrawRectPath(pdev, path, kind, cut);
    default:
        return DrawGeneralPath(pdev, path, kind, line, xform);
    }
}
