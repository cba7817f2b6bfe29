// The engine's own drawing on an engine bitmap, the surface of the screen's
// contexts: EngFillPath fills the path's pixels by GDI's aliased rule (the
// pixels whose centres lie inside, the spans of gdc_PathRegion), EngStrokePath
// draws a cosmetic line through the pixels its points fall in (each segment
// without its last pixel) and a geometric one as the area its pen sweeps,
// EngLineTo one cosmetic line, EngTextOut the glyphs' one-bit images over the
// opaque rectangle, and EngCopyBits and EngStretchBlt are EngBitBlt and
// EngStretchBltROP with SRCCOPY. Colours are the surface's device colours
// (0x00RRGGBB), read and written through the bitmap's own format; the mix's
// foreground raster operation combines brush and destination.
#include <windows.h>
#include <winddi.h>

#include "eng_internal.h"
#include "gdi/gdi_dc.h"
#include "gdi/gdi_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The path's figures as device-space figures; the records in order, a new
// figure at each PD_BEGINSUBPATH.
DcPath ToDcPath(const std::vector<PltPathRecord> &records)
{
    DcPath path;
    for (const PltPathRecord &r : records) {
        size_t i = 0;
        // A record without PD_BEGINSUBPATH carries on the last figure from its end point. The
        // first record must open one even without the flag, since back() below needs a figure. A
        // record that would open a figure but has no points is skipped, as it gives no start.
        if ((r.flags & PD_BEGINSUBPATH) || path.figures.empty()) {
            if (r.points.empty())
                continue;
            path.figures.push_back(DcFigure{DcFix{r.points[0].x, r.points[0].y}, {}, false});
            // The first point is now the figure's start, so the segments begin at the second.
            i = 1;
        }
        DcFigure &f = path.figures.back();
        if (r.flags & PD_BEZIERS) {
            // Each curve takes two control points and an end point. A starting record of 7 points
            // gives its start and then curves at i = 1 and i = 4; a remainder of fewer than three
            // points is dropped.
            for (; i + 3 <= r.points.size(); i += 3) {
                DcSegment s{true, {{r.points[i].x, r.points[i].y}, {r.points[i + 1].x, r.points[i + 1].y},
                                   {r.points[i + 2].x, r.points[i + 2].y}}};
                f.segments.push_back(s);
            }
        } else {
            for (; i < r.points.size(); i++)
                f.segments.push_back(DcSegment{false, {{r.points[i].x, r.points[i].y}, {}, {}}});
        }
        // Only the mark is set: no segment back to the start is stored, so EngStrokePath adds the
        // start point again itself.
        if (r.flags & PD_CLOSEFIGURE)
            f.closed = true;
    }
    return path;
}

// The points of a figure with its Béziers flattened, in device pixels.
struct Point {
    double x, y;
};
std::vector<Point> Flatten(const DcFigure &f)
{
    // Path coordinates are fixed point with four fraction bits, so 40 becomes 2.5 pixels. The
    // start is stored first, which also means the result is never empty and out.back() below is
    // valid.
    std::vector<Point> out{{f.start.x / 16.0, f.start.y / 16.0}};
    for (const DcSegment &s : f.segments) {
        if (!s.bezier) {
            out.push_back(Point{s.points[0].x / 16.0, s.points[0].y / 16.0});
            continue;
        }
        Point p0 = out.back();
        Point p1{s.points[0].x / 16.0, s.points[0].y / 16.0}, p2{s.points[1].x / 16.0, s.points[1].y / 16.0};
        Point p3{s.points[2].x / 16.0, s.points[2].y / 16.0};
        // The control polygon is at least as long as the curve, so one step for every two pixels
        // of it keeps the chords short. A length of 9 gives ceil(4.5) = 5 steps; a curve of no
        // length still gives one, and 256 bounds the work on huge curves.
        double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                        std::hypot(p3.x - p2.x, p3.y - p2.y);
        int steps = std::clamp((int)std::ceil(length / 2), 1, 256);
        // Starts at 1 because p0 is already in the list; at the last step u is 0, so the curve
        // ends exactly on p3 and the next segment joins it.
        for (int i = 1; i <= steps; i++) {
            double t = (double)i / steps, u = 1 - t;
            out.push_back(Point{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                                u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
        }
    }
    return out;
}

// One binary raster operation (R2_BLACK to R2_WHITE) over 24-bit colours: the
// bits of r - 1 are the answers for pen << 1 | destination.
ULONG Rop2(int r, ULONG p, ULONG d)
{
    // R2_XORPEN is 7, so op is 6 (binary 0110): bit 1 adds ~p & d and bit 2 adds p & ~d, which
    // together are p ^ d. R2_COPYPEN is 13, op 12 (1100), and bits 2 and 3 leave p whatever d is.
    ULONG op = (ULONG)(r - 1) & 15, out = 0;
    for (int i = 0; i < 4; i++)
        if (op & (1u << i))
            out |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    // The complements set the top byte as well; the mask brings the result back to a 24-bit
    // colour.
    return out & 0xFFFFFF;
}

// Paints the pixels of a region with the brush by the mix's foreground operation.
void PaintRegion(EngCanvas &canvas, const DcRegion &region, BRUSHOBJ *brush, const POINTL &origin, MIX mix)
{
    // The low byte of the mix is its foreground operation. A value outside the sixteen operations,
    // zero included, paints as a plain copy.
    int rop = (int)(mix & 0xFF);
    if (rop < R2_BLACK || rop > R2_WHITE)
        rop = R2_COPYPEN;
    for (const DcBand &band : region.bands)
        for (LONG y = band.top; y < band.bottom; y++)
            for (const DcSpan &s : band.spans)
                for (LONG x = s.left; x < s.right; x++) {
                    ULONG p = eng_BrushColour(brush, origin, x, y);
                    // The destination is read only when the operation needs it, so a plain copy
                    // does no reading.
                    canvas.Write(x, y, rop == R2_COPYPEN ? p : Rop2(rop, p, canvas.Read(x, y)));
                }
}

// A cosmetic line from a to b through the pixels its points fall in, its last
// pixel left out, clipped to the region; style (pixels on and off from the
// first on) when given, else solid.
struct Styler {
    std::vector<LONG> runs;  // pixels on, off, on, ...
    bool alternate = false;
    // Counts pixels over the whole life of the object, so a pattern runs on through the segments
    // and figures drawn with the same Styler.
    LONG at = 0;
    bool On()
    {
        LONG n = at++;
        if (alternate)
            return (n & 1) == 0;
        if (runs.empty())
            return true;
        LONG total = 0;
        for (LONG r : runs)
            total += r;
        // Guards the modulo below against a total of zero.
        if (total <= 0)
            return true;
        // With runs {3, 6} the total is 9: pixel 10 becomes 1, inside the first run, so on; pixel
        // 4 leaves 1 after the first run and falls in the second, so off. Runs at even places are
        // on.
        n %= total;
        for (size_t i = 0; i < runs.size(); i++) {
            if (n < runs[i])
                return (i & 1) == 0;
            n -= runs[i];
        }
        return true;
    }
};

// Walks by Bresenham's method in any direction. The pixel of b is left for the next segment, which
// starts there, so a joint is painted once and an XOR mix does not undo itself. Two points in the
// same pixel paint nothing.
void CosmeticLine(EngCanvas &canvas, const DcRegion &clip, Point a, Point b, BRUSHOBJ *brush, const POINTL &origin,
                  int rop, Styler &style)
{
    // Floor, not a cast alone, so that -0.5 falls in pixel -1 and not in pixel 0.
    LONG x0 = (LONG)std::floor(a.x), y0 = (LONG)std::floor(a.y), x1 = (LONG)std::floor(b.x), y1 = (LONG)std::floor(b.y);
    // dy is kept negative so that one error term serves both axes. From (0,0) to (4,2), dx is 4,
    // dy is -2 and err starts at 2; the pixels painted are (0,0), (1,1), (2,1) and (3,2).
    LONG dx = std::labs(x1 - x0), dy = -std::labs(y1 - y0);
    LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    LONG err = dx + dy;
    LONG x = x0, y = y0;
    while (x != x1 || y != y1) {
        // The style is asked before the clip, because On() counts the pixel. In the other order
        // clipped pixels would not be counted and the dashes would shift with the clip region.
        if (style.On() && gdc_RegionHas(clip, x, y)) {
            ULONG p = eng_BrushColour(brush, origin, x, y);
            canvas.Write(x, y, rop == R2_COPYPEN ? p : Rop2(rop, p, canvas.Read(x, y)));
        }
        // Taken once before either step, so both tests judge the same error; when both hold, the
        // line moves diagonally.
        LONG e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The area a round pen of radius r sweeps along the points: a band for each
// segment and a disc at each point, all turning the same way so that the
// winding fill makes their union.
void SweepFigure(DcPath &area, const std::vector<Point> &points, double r, bool squareEnds, bool closed)
{
    auto add = [&area](std::vector<Point> poly) {
        // Twice the signed area of the polygon; its sign tells which way the corners turn.
        // Polygons turning opposite ways would cancel to a winding of zero where they overlap and
        // leave holes in the stroke.
        double twice = 0;
        for (size_t i = 0; i < poly.size(); i++) {
            const Point &p = poly[i], &q = poly[(i + 1) % poly.size()];
            twice += p.x * q.y - q.x * p.y;
        }
        if (twice < 0)
            std::reverse(poly.begin(), poly.end());
        // Back to sixteenths of a pixel, rounded to the nearest, as gdc_PathRegion takes the same
        // figures as ToDcPath makes.
        DcFigure f{DcFix{(LONG)std::lround(poly[0].x * 16), (LONG)std::lround(poly[0].y * 16)}, {}, true};
        for (size_t i = 1; i < poly.size(); i++)
            f.segments.push_back(
                DcSegment{false, {{(LONG)std::lround(poly[i].x * 16), (LONG)std::lround(poly[i].y * 16)}, {}, {}}});
        area.figures.push_back(std::move(f));
    };
    const int kDisc = 24;
    for (size_t i = 0; i + 1 < points.size(); i++) {
        Point a = points[i], b = points[i + 1];
        double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // A segment of no length has no direction, and dividing by len would fail.
        if (len == 0)
            continue;
        // The segment's direction scaled to r. It serves both to lengthen square ends and, turned
        // by a right angle, to offset the band's sides.
        double ux = dx / len * r, uy = dy / len * r;
        // A closed figure has no ends, so neither flag is set for it.
        bool first = i == 0 && !closed, last = i + 2 == points.size() && !closed;
        if (squareEnds && first) {
            a.x -= ux;
            a.y -= uy;
        }
        if (squareEnds && last) {
            b.x += ux;
            b.y += uy;
        }
        // The corners lie r to each side of the line. For (0,0) to (10,0) with r = 2 they are
        // (0,2), (10,2), (10,-2) and (0,-2), a band 4 wide.
        add({{a.x - uy, a.y + ux}, {b.x - uy, b.y + ux}, {b.x + uy, b.y - ux}, {a.x + uy, a.y - ux}});
    }
    // The discs fill the wedges between bands at the joins and round the ends of an open figure.
    // Square ends take none, since the lengthened band forms the cap.
    for (size_t i = 0; i < points.size(); i++) {
        bool end = !closed && (i == 0 || i + 1 == points.size());
        if (end && squareEnds)
            continue;
        std::vector<Point> disc;
        // The disc is a polygon of 24 corners, 15 degrees apart.
        for (int k = 0; k < kDisc; k++) {
            double t = 2 * 3.14159265358979323846 * k / kDisc;
            disc.push_back(Point{points[i].x + r * std::cos(t), points[i].y + r * std::sin(t)});
        }
        add(disc);
    }
}

// eng_OpenCanvas sets no last error, so this wrapper does it for the drawing calls, which then
// just return FALSE.
bool Opened(SURFOBJ *so, EngCanvas *canvas)
{
    if (!eng_OpenCanvas(so, canvas)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    return true;
}

} // namespace

BOOL APIENTRY EngFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix,
                          FLONG flOptions)
{
    EngCanvas canvas;
    // The pointers are tested before Opened runs. Inside, the same test tells the two failures
    // apart: with all of them present it was Opened that failed and its error stands, otherwise
    // the error is set here.
    if (!pso || !ppo || !pbo || !Opened(pso, &canvas))
        return pso && ppo && pbo ? FALSE : (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    DcPath path = ToDcPath(plt_PathRecords(ppo));
    DcRegion clip = eng_ClipRegion(pco, pso);
    // Only the rows of the clip are scanned, so a path reaching far outside it costs no extra
    // rows.
    RECTL b = gdc_RegionBounds(clip);
    DcRegion area = gdc_PathRegion(path, (flOptions & FP_WINDINGMODE) ? WINDING : ALTERNATE, b.top, b.bottom);
    PaintRegion(canvas, gdc_Intersect(area, clip), pbo, pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0}, mix);
    return TRUE;
}

// A geometric line wider than one pixel becomes an area and is filled; everything else, thin
// geometric lines included, goes through CosmeticLine.
BOOL APIENTRY EngStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                            POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix)
{
    EngCanvas canvas;
    if (!pso || !ppo || !pbo || !plineattrs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Opened(pso, &canvas))
        return FALSE;
    DcPath path = ToDcPath(plt_PathRecords(ppo));
    DcRegion clip = eng_ClipRegion(pco, pso);
    POINTL origin = pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0};
    int rop = (int)(mix & 0xFF);
    if (rop < R2_BLACK || rop > R2_WHITE)
        rop = R2_COPYPEN;
    if (plineattrs->fl & LA_GEOMETRIC) {
        // The pen's width in device pixels through the world transform.
        double scale = 1;
        XFORML m{};
        // The root of the determinant is a single scale for both axes: factors of 2 and 8 give 4.
        // With no transform, or when it can't be read, the scale stays 1.
        if (pxo && XFORMOBJ_iGetXform(pxo, &m) != DDI_ERROR)
            scale = std::sqrt(std::fabs((double)m.eM11 * m.eM22 - (double)m.eM12 * m.eM21));
        double r = plineattrs->elWidth.e * scale / 2;
        // A width of one pixel or less goes on to the cosmetic line, since so narrow an area could
        // miss pixel centres and leave gaps.
        if (r > 0.5) {
            // All figures are gathered into one area before painting, so that where strokes cross
            // a pixel is combined with the mix once.
            DcPath area;
            for (const DcFigure &f : path.figures) {
                std::vector<Point> points = Flatten(f);
                // Repeats the start so that the closing side gets a band too.
                if (f.closed && points.size() > 1)
                    points.push_back(points.front());
                SweepFigure(area, points, r, plineattrs->iEndCap == ENDCAP_SQUARE, f.closed);
            }
            RECTL b = gdc_RegionBounds(clip);
            PaintRegion(canvas, gdc_Intersect(gdc_PathRegion(area, WINDING, b.top, b.bottom), clip), pbo, origin,
                        mix);
            return TRUE;
        }
    }
    // A cosmetic line, styled in steps of three pixels.
    Styler style;
    style.alternate = (plineattrs->fl & LA_ALTERNATE) != 0;
    // The entries are read as integers: {1, 2} gives 3 pixels on and 6 off, and a zero entry still
    // takes one pixel. LA_ALTERNATE wins over the array, and thin geometric lines are drawn
    // without it.
    if ((plineattrs->fl & LA_STYLED) && !style.alternate && !(plineattrs->fl & LA_GEOMETRIC))
        for (ULONG i = 0; i < plineattrs->cstyle && plineattrs->pstyle; i++)
            style.runs.push_back(std::max<LONG>(1, plineattrs->pstyle[i].l * 3));
    for (const DcFigure &f : path.figures) {
        std::vector<Point> points = Flatten(f);
        if (f.closed)
            points.push_back(points.front());
        // One Styler is passed by reference to each segment, so the pattern does not restart at
        // corners.
        for (size_t i = 0; i + 1 < points.size(); i++)
            CosmeticLine(canvas, clip, points[i], points[i + 1], pbo, origin, rop, style);
    }
    return TRUE;
}

BOOL APIENTRY EngLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                        RECTL *prclBounds, MIX mix)
{
    (void)prclBounds;
    EngCanvas canvas;
    if (!pso || !pbo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Opened(pso, &canvas))
        return FALSE;
    int rop = (int)(mix & 0xFF);
    if (rop < R2_BLACK || rop > R2_WHITE)
        rop = R2_COPYPEN;
    Styler solid;
    // The ends are whole pixels, so flooring leaves them as they are; the pixel at (x2, y2) is not
    // painted.
    CosmeticLine(canvas, eng_ClipRegion(pco, pso), Point{(double)x1, (double)y1}, Point{(double)x2, (double)y2}, pbo,
                 POINTL{0, 0}, rop, solid);
    return TRUE;
}

BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                         RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix)
{
    (void)mix;
    EngCanvas canvas;
    if (!pso || !pstro || !pfo || !pboFore) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Opened(pso, &canvas))
        return FALSE;
    DcRegion clip = eng_ClipRegion(pco, pso);
    POINTL origin = pptlOrg ? *pptlOrg : POINTL{0, 0};
    // The background goes first, since it would cover glyphs drawn before it. It needs both the
    // rectangle and its brush.
    if (prclOpaque && pboOpaque)
        PaintRegion(canvas,
                    gdc_Intersect(gdc_RectRegion(prclOpaque->left, prclOpaque->top, prclOpaque->right,
                                                 prclOpaque->bottom),
                                  clip),
                    pboOpaque, origin, R2_COPYPEN);
    STROBJ_vEnumStart(pstro);
    BOOL more = TRUE;
    while (more) {
        ULONG count = 0;
        GLYPHPOS *glyphs = nullptr;
        // The last batch comes with a FALSE result and may still hold glyphs, so they are drawn
        // before the loop tests more. DDI_ERROR is nonzero and must be caught first, or it would
        // read as more to come.
        more = STROBJ_bEnum(pstro, &count, &glyphs);
        if (more == (BOOL)DDI_ERROR)
            return FALSE;
        for (ULONG i = 0; i < count && glyphs; i++) {
            HGLYPH hg = glyphs[i].hg;
            GLYPHDATA *data = nullptr;
            // Glyphs are fetched one at a time. One that fails or has no bitmap is skipped and the
            // rest of the string is still drawn.
            if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID *>(&data)) != 1 || !data ||
                !data->gdf.pgb)
                continue;
            const GLYPHBITS *gb = data->gdf.pgb;
            // The bitmap's origin is an offset from the glyph's position to its top left pixel.
            LONG left = glyphs[i].ptl.x + gb->ptlOrigin.x, top = glyphs[i].ptl.y + gb->ptlOrigin.y;
            // Rows are padded to whole bytes only: a glyph 10 pixels wide takes 2 bytes a row.
            size_t rowBytes = ((size_t)gb->sizlBitmap.cx + 7) / 8;
            for (LONG y = 0; y < gb->sizlBitmap.cy; y++)
                for (LONG x = 0; x < gb->sizlBitmap.cx; x++) {
                    // The leftmost pixel is the top bit of its byte, so x = 10 tests 0x20 in the
                    // second byte.
                    if (!(gb->aj[(size_t)y * rowBytes + (size_t)x / 8] & (0x80 >> (x & 7))))
                        continue;
                    if (gdc_RegionHas(clip, left + x, top + y))
                        canvas.Write(left + x, top + y, eng_BrushColour(pboFore, origin, left + x, top + y));
                }
        }
    }
    // Underline and strike-out: the extra rectangles, ended by an empty one.
    for (RECTL *r = prclExtra; r && !(r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0); r++)
        PaintRegion(canvas, gdc_Intersect(gdc_RectRegion(r->left, r->top, r->right, r->bottom), clip), pboFore,
                    origin, R2_COPYPEN);
    return TRUE;
}

BOOL APIENTRY EngCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDest,
                          POINTL *pptlSrc)
{
    // A ROP4 holds a foreground and a background operation; 0xCC in both bytes copies the source
    // for either.
    return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

BOOL APIENTRY EngStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                            COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                            POINTL *pptlMask, ULONG iMode)
{
    return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode,
                            nullptr, 0xCCCC);
}

// ---- the canvas ----

bool eng_OpenCanvas(SURFOBJ *so, EngCanvas *canvas)
{
    // Only bitmap surfaces with their bits in memory can be drawn on; others are refused and the
    // canvas is left untouched.
    if (!so || so->iType != STYPE_BITMAP || !so->pvScan0)
        return false;
    canvas->so = so;
    // When the palette is not found the surface is still accepted, and Read and Write then pass
    // raw pixel values through.
    canvas->known = gob_SurfacePalette(so->hsurf, &canvas->palette);
    return true;
}

namespace {

// The place of the mask's lowest set bit: 0x07E0 gives 5. An empty mask gives 0, where the loop
// would otherwise never end.
int Shift(DWORD mask)
{
    int s = 0;
    while (mask && !((mask >> s) & 1))
        s++;
    return s;
}

// The number of set bits, which is the field's width when they are adjacent: 0x07E0 gives 6.
int Width(DWORD mask)
{
    int w = 0;
    for (; mask; mask >>= 1)
        w += mask & 1;
    return w;
}

} // namespace

ULONG EngCanvas::Read(LONG x, LONG y) const
{
    ULONG v = geb_GetPixel(so, x, y);
    if (!known)
        return v;
    if (palette.bits >= 24)
        return v & 0xFFFFFF;
    if (palette.bits == 16) {
        ULONG out = 0;
        for (int c = 0; c < 3; c++) {
            DWORD m = palette.masks[c];
            ULONG part = (v & m) >> Shift(m);
            // A five-bit 0x10 widens to 0x10 << 3 | 0x10 >> 2 = 0x84. Fields under four bits are
            // only shifted, because 2 * w - 8 would be a negative shift count.
            int w = Width(m);
            // Short fields repeat their top bits below, so that a full field
            // reads 0xFF and bitwise operations keep their meaning.
            ULONG wide = w >= 8 ? part >> (w - 8) : w >= 4 ? part << (8 - w) | part >> (2 * w - 8) : part << (8 - w);
            out = out << 8 | (wide & 0xFF);
        }
        return out;
    }
    // Indexed formats look the colour up; an index past the table reads as black.
    return v < palette.colours.size() ? palette.colours[v] : 0;
}

void EngCanvas::Write(LONG x, LONG y, ULONG rgb)
{
    if (!known || palette.bits >= 24) {
        geb_PutPixel(so, x, y, rgb);
        return;
    }
    if (palette.bits == 16) {
        ULONG out = 0;
        for (int c = 0; c < 3; c++) {
            DWORD m = palette.masks[c];
            ULONG part = (rgb >> (16 - 8 * c)) & 0xFF;
            int w = Width(m);
            // Keeps the top bits of each part, undoing the widening in Read: 0x84 >> 3 is 0x10
            // again, so a pixel read and written back keeps its value.
            out |= (w >= 8 ? part << (w - 8) : part >> (8 - w)) << Shift(m);
        }
        geb_PutPixel(so, x, y, out);
        return;
    }
    // The table search is slow and neighbouring pixels often share a colour, so the last answer is
    // kept. It holds only while the palette stays the same.
    if (!(cached && cachedColour == rgb)) {
        cached = true;
        cachedColour = rgb;
        cachedIndex = eng_NearestColour(palette.colours, rgb);
    }
    geb_PutPixel(so, x, y, cachedIndex);
}

// The index with the smallest squared distance over red, green and blue. For 0x808080 in a table
// of black and white, white wins with 48387 against 49152. Equal distances keep the lower index,
// and an empty table gives 0.
ULONG eng_NearestColour(const std::vector<ULONG> &table, ULONG rgb)
{
    ULONG best = 0;
    long long bestDistance = -1;
    for (size_t i = 0; i < table.size(); i++) {
        ULONG c = table[i];
        // Widened to a signed type before subtracting, as the difference can be negative.
        long long dr = (long long)(c >> 16 & 0xFF) - (rgb >> 16 & 0xFF);
        long long dg = (long long)(c >> 8 & 0xFF) - (rgb >> 8 & 0xFF);
        long long db = (long long)(c & 0xFF) - (rgb & 0xFF);
        long long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = (ULONG)i;
        }
    }
    return best;
}

// Every region returned lies within the surface, whatever the clip says, so the drawing calls
// paint only pixels that exist.
DcRegion eng_ClipRegion(CLIPOBJ *clip, const SURFOBJ *so)
{
    DcRegion surface = gdc_RectRegion(0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy);
    if (!clip || clip->iDComplexity == DC_TRIVIAL)
        return surface;
    if (clip->iDComplexity == DC_RECT)
        return gdc_Intersect(surface, gdc_RectRegion(clip->rclBounds.left, clip->rclBounds.top,
                                                     clip->rclBounds.right, clip->rclBounds.bottom));
    // A complex clip is kept as path records and filled by the winding rule. One that ddi_Clip
    // does not know gives an empty region, so nothing is drawn rather than drawing unclipped.
    DdiClip *c = ddi_Clip(clip);
    if (!c)
        return DcRegion{};
    return gdc_Intersect(surface, gdc_PathRegion(ToDcPath(c->data->records), WINDING, 0, so->sizlBitmap.cy));
}
