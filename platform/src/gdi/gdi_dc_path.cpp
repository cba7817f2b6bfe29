// Lines, curves, shapes and the path bracket of a device context. Every call
// builds its figures in device space (28.4) through the world transform and
// the viewport origin; outside a path bracket they are drawn at once, inside
// one they join the path. The geometry follows what Windows documents:
// bounding rectangles exclude their right and bottom edges in GM_COMPATIBLE,
// a PS_INSIDEFRAME geometric pen shrinks them by half its width, arcs go in
// the arc direction (counterclockwise as seen on the page by default) from
// the radial start point to the radial end point, and ellipses and rounded
// corners are Bézier quarter arcs.
#include "gdi_dc.h"

#include "gdi_internal.h"
#include "plt/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

const double kPi = 3.14159265358979323846;

// " (x, y) (x, y) ..." of a point list, for the drawing-call log.
std::string PointList(const POINT *points, int count)
{
    std::string text;
    for (int i = 0; i < count; i++)
        text += " (" + std::to_string(points[i].x) + ", " + std::to_string(points[i].y) + ")";
    return text;
}

// " left, top, right, bottom" of a shape's box, for the drawing-call log.
std::string BoxText(int left, int top, int right, int bottom)
{
    return " " + std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(right) + ", " +
           std::to_string(bottom);
}

// Figures in logical coordinates turned into device points as they are added.
struct Builder {
    const DcState &state;
    DcPath path;

    void Move(double x, double y)
    {
        path.figures.push_back(DcFigure{gdc_ToDevice(state, x, y), {}, false});
    }
    void Line(double x, double y)
    {
        DcSegment s{false, {gdc_ToDevice(state, x, y), {}, {}}};
        path.figures.back().segments.push_back(s);
    }
    void Bezier(double x1, double y1, double x2, double y2, double x3, double y3)
    {
        DcSegment s{true, {gdc_ToDevice(state, x1, y1), gdc_ToDevice(state, x2, y2), gdc_ToDevice(state, x3, y3)}};
        path.figures.back().segments.push_back(s);
    }
    void Close() { path.figures.back().closed = true; }

    // An elliptic arc of centre (cx, cy) and radii (rx, ry) from angle a over
    // sweep radians (positive: counterclockwise as seen with y down), in
    // pieces of at most a quarter turn; starts a figure when move is set, else
    // draws a line to the arc's start first.
    void Arc(double cx, double cy, double rx, double ry, double a, double sweep, bool move)
    {
        double sx = cx + rx * std::cos(a), sy = cy - ry * std::sin(a);
        if (move)
            Move(sx, sy);
        else
            Line(sx, sy);
        int pieces = std::max(1, (int)std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9));
        double step = sweep / pieces, k = 4.0 / 3.0 * std::tan(step / 4);
        for (int i = 0; i < pieces; i++) {
            double a0 = a + step * i, a1 = a0 + step;
            double x0 = cx + rx * std::cos(a0), y0 = cy - ry * std::sin(a0);
            double x3 = cx + rx * std::cos(a1), y3 = cy - ry * std::sin(a1);
            double x1 = x0 - k * rx * std::sin(a0), y1 = y0 - k * ry * std::cos(a0);
            double x2 = x3 + k * rx * std::sin(a1), y2 = y3 + k * ry * std::cos(a1);
            Bezier(x1, y1, x2, y2, x3, y3);
        }
    }
};

struct Box {
    double l, t, r, b;
};

DcPenRecord PenOf(const DcState &state)
{
    DcPenRecord pen{};
    std::vector<BYTE> bytes;
    if (gob_ObjectData(state.pen, nullptr, &bytes) && bytes.size() >= sizeof pen)
        memcpy(&pen, bytes.data(), sizeof pen);
    return pen;
}

// A bounding rectangle as a shape call uses it: ordered, its right and bottom
// edges excluded in GM_COMPATIBLE, and shrunk by half the width of a
// PS_INSIDEFRAME geometric pen.
Box ShapeBox(const DcState &state, int left, int top, int right, int bottom)
{
    Box box{(double)std::min(left, right), (double)std::min(top, bottom), (double)std::max(left, right),
            (double)std::max(top, bottom)};
    if (state.graphicsMode == GM_COMPATIBLE) {
        // The right and bottom edges as the device sees them lose one device
        // pixel (a mirroring page transform puts them at the logical left or top).
        XFORM page = gdc_WorldToDevice(state);
        double sx = gdc_Turns(page) ? 1 : page.eM11, sy = gdc_Turns(page) ? 1 : page.eM22;
        if (sx > 0)
            box.r -= std::min(1 / sx, box.r - box.l);
        else if (sx < 0)
            box.l += std::min(-1 / sx, box.r - box.l);
        if (sy > 0)
            box.b -= std::min(1 / sy, box.b - box.t);
        else if (sy < 0)
            box.t += std::min(-1 / sy, box.b - box.t);
    }
    DcPenRecord pen = PenOf(state);
    bool wide = (pen.style & PS_TYPE_MASK) == PS_GEOMETRIC || (pen.fromCreatePen && pen.width > 1);
    if ((pen.style & PS_STYLE_MASK) == PS_INSIDEFRAME && wide) {
        double half = std::min({pen.width / 2.0, (box.r - box.l) / 2, (box.b - box.t) / 2});
        box.l += half;
        box.t += half;
        box.r -= half;
        box.b -= half;
    }
    return box;
}

// The angle of the ellipse point on the ray from the box's centre to (x, y).
double RadialAngle(const Box &box, double x, double y)
{
    double cx = (box.l + box.r) / 2, cy = (box.t + box.b) / 2;
    double rx = std::max((box.r - box.l) / 2, 1e-9), ry = std::max((box.b - box.t) / 2, 1e-9);
    return std::atan2(-(y - cy) / ry, (x - cx) / rx);
}

// Whether arcs go counterclockwise in logical space (y down): in
// GM_COMPATIBLE the direction holds on the device, so a mirroring page
// transform turns it round; in GM_ADVANCED it holds in logical space.
bool Counterclockwise(const DcState &state)
{
    bool ccw = state.arcDirection == AD_COUNTERCLOCKWISE;
    if (state.graphicsMode == GM_COMPATIBLE) {
        XFORM x = gdc_WorldToDevice(state);
        if ((double)x.eM11 * x.eM22 - (double)x.eM12 * x.eM21 < 0)
            ccw = !ccw;
    }
    return ccw;
}

// The sweep from angle a to angle b in the arc direction; a full turn when they meet.
double Sweep(const DcState &state, double a, double b)
{
    double s = std::fmod(b - a, 2 * kPi);
    if (Counterclockwise(state)) {
        if (s <= 1e-12)
            s += 2 * kPi;
        return s;
    }
    if (s >= -1e-12)
        s -= 2 * kPi;
    return s;
}

// Draws the built figures, or adds them to the path being recorded.
BOOL Emit(HDC dc, DcDrawing *d, Builder &b, int kind)
{
    if (gdc_TakeOutOfRange()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (d->now.pathState == 1) {
        for (DcFigure &f : b.path.figures)
            d->now.path.figures.push_back(std::move(f));
        d->now.figureOpen = false;
        return TRUE;
    }
    return gdc_DrawPath(dc, d, b.path, kind);
}

// Begins a figure at the current position unless the recorded path has one open.
void OpenFigure(DcDrawing *d)
{
    if (!d->now.figureOpen) {
        d->now.path.figures.push_back(DcFigure{gdc_ToDevice(d->now, d->now.current.x, d->now.current.y), {}, false});
        d->now.figureOpen = true;
    }
}

BOOL ArcShape(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, int shape)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    Box box = ShapeBox(d->now, left, top, right, bottom);
    double cx = (box.l + box.r) / 2, cy = (box.t + box.b) / 2, rx = (box.r - box.l) / 2, ry = (box.b - box.t) / 2;
    double a = RadialAngle(box, xs, ys), sweep = Sweep(d->now, a, RadialAngle(box, xe, ye));
    Builder b{d->now, {}};
    if (shape == 2) {  // a pie: from the centre out to the arc and back
        b.Move(cx, cy);
        b.Arc(cx, cy, rx, ry, a, sweep, false);
    } else {
        b.Arc(cx, cy, rx, ry, a, sweep, true);
    }
    if (shape != 0)
        b.Close();
    return Emit(dc, d, b, shape == 0 ? 1 : 3);
}

} // namespace

BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (old)
        *old = d->now.current;
    d->now.current = POINT{x, y};
    d->now.figureOpen = false;
    return TRUE;
}

BOOL WINAPI LineTo(HDC dc, int x, int y)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    gdc_TakeOutOfRange();
    if (d->now.pathState == 1) {
        DcFix to = gdc_ToDevice(d->now, x, y);
        DcFix from = gdc_ToDevice(d->now, d->now.current.x, d->now.current.y);
        if (gdc_TakeOutOfRange()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        (void)from;
        OpenFigure(d);
        d->now.path.figures.back().segments.push_back(DcSegment{false, {to, {}, {}}});
        d->now.current = POINT{x, y};
        return TRUE;
    }
    Builder b{d->now, {}};
    b.Move(d->now.current.x, d->now.current.y);
    b.Line(x, y);
    if (gdc_TakeOutOfRange()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL ok = gdc_DrawPath(dc, d, b.path, 1);
    if (ok)
        d->now.current = POINT{x, y};
    return ok;
}

BOOL WINAPI Polyline(HDC dc, const POINT *points, int count)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (gdh_LogsDrawCall(dc))
        gdc_LogShapeCall(d->now, "Polyline" + PointList(points, count));
    Builder b{d->now, {}};
    b.Move(points[0].x, points[0].y);
    for (int i = 1; i < count; i++)
        b.Line(points[i].x, points[i].y);
    return Emit(dc, d, b, 1);
}

BOOL WINAPI PolyBezier(HDC dc, const POINT *points, DWORD count)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (!points || count < 4 || (count - 1) % 3 != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Builder b{d->now, {}};
    b.Move(points[0].x, points[0].y);
    for (DWORD i = 1; i + 2 < count + 0u; i += 3)
        b.Bezier(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x, points[i + 2].y);
    return Emit(dc, d, b, 1);
}

namespace {

// PolylineTo and PolyBezierTo: from the current position, which moves to the
// last point; inside a path bracket they continue its open figure.
BOOL PolyTo(HDC dc, const POINT *points, DWORD count, bool bezier)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (!points || count < 1 || count > 0x7FFFFFF || (bezier && count % 3 != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    gdc_TakeOutOfRange();
    Builder b{d->now, {}};
    b.Move(d->now.current.x, d->now.current.y);
    for (DWORD i = 0; i < count; i += bezier ? 3 : 1)
        if (bezier)
            b.Bezier(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x, points[i + 2].y);
        else
            b.Line(points[i].x, points[i].y);
    if (gdc_TakeOutOfRange()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL ok = TRUE;
    if (d->now.pathState == 1) {
        OpenFigure(d);
        for (const DcSegment &s : b.path.figures.back().segments)
            d->now.path.figures.back().segments.push_back(s);
    } else {
        ok = gdc_DrawPath(dc, d, b.path, 1);
    }
    if (ok)
        d->now.current = points[count - 1];
    return ok;
}

} // namespace

BOOL WINAPI PolylineTo(HDC dc, const POINT *points, DWORD count)
{
    return PolyTo(dc, points, count, false);
}

BOOL WINAPI PolyBezierTo(HDC dc, const POINT *points, DWORD count)
{
    return PolyTo(dc, points, count, true);
}

BOOL WINAPI PolyPolygon(HDC dc, const POINT *points, const INT *counts, int polygons)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (!points || !counts || polygons < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (int p = 0; p < polygons; p++)
        if (counts[p] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    Builder b{d->now, {}};
    size_t at = 0;
    for (int p = 0; p < polygons; p++) {
        b.Move(points[at].x, points[at].y);
        for (int i = 1; i < counts[p]; i++)
            b.Line(points[at + (size_t)i].x, points[at + (size_t)i].y);
        b.Close();
        at += (size_t)counts[p];
    }
    return Emit(dc, d, b, 3);
}

BOOL WINAPI Polygon(HDC dc, const POINT *points, int count)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (gdh_LogsDrawCall(dc))
        gdc_LogShapeCall(d->now, "Polygon" + PointList(points, count));
    Builder b{d->now, {}};
    b.Move(points[0].x, points[0].y);
    for (int i = 1; i < count; i++)
        b.Line(points[i].x, points[i].y);
    b.Close();
    return Emit(dc, d, b, 3);
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (gdh_LogsDrawCall(dc))
        gdc_LogShapeCall(d->now, "Rectangle" + BoxText(left, top, right, bottom));
    Box box = ShapeBox(d->now, left, top, right, bottom);
    Builder b{d->now, {}};
    // Both directions start along the top edge.
    if (Counterclockwise(d->now)) {
        b.Move(box.r, box.t);
        b.Line(box.l, box.t);
        b.Line(box.l, box.b);
        b.Line(box.r, box.b);
    } else {
        b.Move(box.l, box.t);
        b.Line(box.r, box.t);
        b.Line(box.r, box.b);
        b.Line(box.l, box.b);
    }
    b.Close();
    return Emit(dc, d, b, 3);
}

BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    Box box = ShapeBox(d->now, left, top, right, bottom);
    double rx = std::min(std::fabs((double)width) / 2, (box.r - box.l) / 2);
    double ry = std::min(std::fabs((double)height) / 2, (box.b - box.t) / 2);
    if (rx <= 0 || ry <= 0)
        return Rectangle(dc, left, top, right, bottom);
    Builder b{d->now, {}};
    double h = kPi / 2;
    if (Counterclockwise(d->now)) {
        b.Move(box.r - rx, box.t);
        b.Line(box.l + rx, box.t);
        b.Arc(box.l + rx, box.t + ry, rx, ry, h, h, false);
        b.Line(box.l, box.b - ry);
        b.Arc(box.l + rx, box.b - ry, rx, ry, 2 * h, h, false);
        b.Line(box.r - rx, box.b);
        b.Arc(box.r - rx, box.b - ry, rx, ry, 3 * h, h, false);
        b.Line(box.r, box.t + ry);
        b.Arc(box.r - rx, box.t + ry, rx, ry, 0, h, false);
    } else {
        b.Move(box.l + rx, box.t);
        b.Line(box.r - rx, box.t);
        b.Arc(box.r - rx, box.t + ry, rx, ry, h, -h, false);
        b.Line(box.r, box.b - ry);
        b.Arc(box.r - rx, box.b - ry, rx, ry, 0, -h, false);
        b.Line(box.l + rx, box.b);
        b.Arc(box.l + rx, box.b - ry, rx, ry, 3 * h, -h, false);
        b.Line(box.l, box.t + ry);
        b.Arc(box.l + rx, box.t + ry, rx, ry, 2 * h, -h, false);
    }
    // The arcs' own first points repeat the lines' ends: drop those lines of zero length.
    for (DcFigure &f : b.path.figures) {
        std::vector<DcSegment> kept;
        DcFix at = f.start;
        for (const DcSegment &s : f.segments) {
            if (!s.bezier && s.points[0].x == at.x && s.points[0].y == at.y)
                continue;
            kept.push_back(s);
            at = s.points[s.bezier ? 2 : 0];
        }
        f.segments = kept;
    }
    b.Close();
    return Emit(dc, d, b, 3);
}

BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (gdh_LogsDrawCall(dc))
        gdc_LogShapeCall(d->now, "Ellipse" + BoxText(left, top, right, bottom));
    Box box = ShapeBox(d->now, left, top, right, bottom);
    double cx = (box.l + box.r) / 2, cy = (box.t + box.b) / 2, rx = (box.r - box.l) / 2, ry = (box.b - box.t) / 2;
    Builder b{d->now, {}};
    b.Arc(cx, cy, rx, ry, 0, Counterclockwise(d->now) ? 2 * kPi : -2 * kPi, true);
    b.Close();
    // An ellipse that stays axis-aligned on the page is flagged for the driver.
    b.path.ellipse = !gdc_Turns(gdc_WorldToDevice(d->now));
    return Emit(dc, d, b, 3);
}

BOOL WINAPI Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return ArcShape(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, 0);
}

BOOL WINAPI Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return ArcShape(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, 1);
}

BOOL WINAPI Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return ArcShape(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, 2);
}

// ---- the path bracket ----

BOOL WINAPI BeginPath(HDC dc)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    d->now.path = DcPath{};
    d->now.pathState = 1;
    d->now.figureOpen = false;
    return TRUE;
}

BOOL WINAPI EndPath(HDC dc)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (d->now.pathState != 1) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    d->now.pathState = 2;
    d->now.figureOpen = false;
    return TRUE;
}

BOOL WINAPI AbortPath(HDC dc)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    d->now.path = DcPath{};
    d->now.pathState = 0;
    d->now.figureOpen = false;
    return TRUE;
}

BOOL WINAPI CloseFigure(HDC dc)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (d->now.pathState != 1 || d->now.path.figures.empty()) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    d->now.path.figures.back().closed = true;
    d->now.figureOpen = false;
    return TRUE;
}

namespace {

// Draws the closed path (kind 1 stroke, 2 fill, 3 both) and discards it; a
// fill closes every open figure first.
BOOL DrawRecorded(HDC dc, int kind)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (d->now.pathState != 2) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    DcPath path = std::move(d->now.path);
    d->now.path = DcPath{};
    d->now.pathState = 0;
    if (kind & 2)
        for (DcFigure &f : path.figures)
            f.closed = true;
    return gdc_DrawPath(dc, d, path, kind);
}

} // namespace

BOOL WINAPI StrokePath(HDC dc)
{
    return DrawRecorded(dc, 1);
}

BOOL WINAPI FillPath(HDC dc)
{
    return DrawRecorded(dc, 2);
}

BOOL WINAPI StrokeAndFillPath(HDC dc)
{
    return DrawRecorded(dc, 3);
}

// ---- clipping ----

namespace {

// Combines the clip with a region by mode; without a clip the clip is the
// whole surface.
int CombineClip(HDC dc, DcDrawing *d, const DcRegion *region, int mode)
{
    if (mode < RGN_AND || mode > RGN_COPY || (!region && mode != RGN_COPY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    if (!region) {  // RGN_COPY of no region: the clip is removed
        d->now.clipped = false;
        d->now.clip = DcRegion{};
        return SIMPLEREGION;
    }
    DcRegion next;
    if (mode == RGN_COPY) {
        next = *region;
    } else if (mode == RGN_AND && !d->now.clipped) {
        next = *region;
    } else {
        DcRegion current = d->now.clip;
        if (!d->now.clipped) {
            DcTarget target{};
            if (!gdh_DrawTarget(dc, &target))
                return ERROR;
            current = gdc_RectRegion(0, 0, target.so->sizlBitmap.cx, target.so->sizlBitmap.cy);
        }
        next = gdc_Combine(current, *region, mode);
    }
    d->now.clip = std::move(next);
    d->now.clipped = true;
    return gdc_RegionKind(d->now.clip);
}

// The rows of the device context's surface.
void SurfaceRows(HDC dc, LONG *top, LONG *bottom)
{
    DcTarget target{};
    *top = 0;
    *bottom = gdh_DrawTarget(dc, &target) ? target.so->sizlBitmap.cy : 0;
}

// The region of a logical rectangle: its device rectangle, or the region of
// its turned figure under a turning transform (on the surface's rows).
bool RectRegion(HDC dc, const DcState &state, int left, int top, int right, int bottom, DcRegion *region)
{
    Builder b{state, {}};
    double l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom), bo = std::max(top, bottom);
    b.Move(l, t);
    b.Line(r, t);
    b.Line(r, bo);
    b.Line(l, bo);
    b.Close();
    if (gdc_TakeOutOfRange()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!gdc_Turns(gdc_WorldToDevice(state))) {
        RECTL box{};
        gdc_PathBounds(b.path, &box);
        *region = gdc_RectRegion((box.left + 8) >> 4, (box.top + 8) >> 4, (box.right + 8) >> 4, (box.bottom + 8) >> 4);
    } else {
        LONG rowsFrom = 0, rowsTo = 0;
        SurfaceRows(dc, &rowsFrom, &rowsTo);
        *region = gdc_PathRegion(b.path, ALTERNATE, rowsFrom, rowsTo);
    }
    return true;
}

} // namespace

int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return ERROR;
    DcRegion region;
    if (!RectRegion(dc, d->now, left, top, right, bottom, &region))
        return ERROR;
    return CombineClip(dc, d, &region, RGN_AND);
}

int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return ERROR;
    DcRegion region;
    if (!RectRegion(dc, d->now, left, top, right, bottom, &region))
        return ERROR;
    return CombineClip(dc, d, &region, RGN_DIFF);
}

int WINAPI ExtSelectClipRgn(HDC dc, HRGN handle, int mode)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return ERROR;
    if (!handle)
        return CombineClip(dc, d, nullptr, mode);
    int kind = 0;
    std::vector<BYTE> bytes;
    DcRegion region;
    if (!gob_ObjectData(handle, &kind, &bytes) || kind != PLT_GDI_REGION || !gdc_RegionFromBytes(bytes, &region)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    return CombineClip(dc, d, &region, mode);
}

int WINAPI SelectClipRgn(HDC dc, HRGN handle)
{
    return ExtSelectClipRgn(dc, handle, RGN_COPY);
}

BOOL WINAPI SelectClipPath(HDC dc, int mode)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (d->now.pathState != 2) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    LONG rowsFrom = 0, rowsTo = 0;
    SurfaceRows(dc, &rowsFrom, &rowsTo);
    DcRegion region = gdc_PathRegion(d->now.path, d->now.fillMode, rowsFrom, rowsTo);
    if (CombineClip(dc, d, &region, mode) == ERROR)
        return FALSE;
    d->now.path = DcPath{};
    d->now.pathState = 0;
    return TRUE;
}
