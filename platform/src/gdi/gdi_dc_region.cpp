// Regions as GDI keeps them: bands of rows with their spans, right and
// bottom edges excluded, rows with the same spans joined into one band. A
// path becomes a region by sampling each row at its pixel centres with the
// fill mode, as a filled path covers pixels.
#include "gdi_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Appends a row's spans as a band, joining it to the band above when it has the same spans.
void AddRow(DcRegion &region, LONG top, LONG bottom, std::vector<DcSpan> spans)
{
    // Rows without spans are dropped here, so a gap in the region shows only as a jump from one
    // band's bottom to the next one's top.
    if (spans.empty() || bottom <= top)
        return;
    if (!region.bands.empty()) {
        DcBand &last = region.bands.back();
        // Rows arrive from top to bottom, so only the last band can be joined, and only if it ends
        // exactly where this row starts.
        bool same = last.bottom == top && last.spans.size() == spans.size();
        for (size_t i = 0; same && i < spans.size(); i++)
            same = last.spans[i].left == spans[i].left && last.spans[i].right == spans[i].right;
        if (same) {
            last.bottom = bottom;
            return;
        }
    }
    region.bands.push_back(DcBand{top, bottom, std::move(spans)});
}

// The spans two sorted span lists share.
std::vector<DcSpan> IntersectSpans(const std::vector<DcSpan> &a, const std::vector<DcSpan> &b)
{
    std::vector<DcSpan> out;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        LONG l = std::max(a[i].left, b[j].left), r = std::min(a[i].right, b[j].right);
        if (l < r)
            out.push_back(DcSpan{l, r});
        // Moves past whichever span ends first, as it cannot meet anything further along the other
        // list. {0,10} against {5,8} and {9,12} gives {5,8} and {9,10}.
        if (a[i].right < b[j].right)
            i++;
        else
            j++;
    }
    return out;
}

// Null means row y lies in a gap or outside the region. The pointer goes into the region's own
// band list, so it holds only while that list is unchanged.
const DcBand *BandAt(const DcRegion &region, LONG y)
{
    for (const DcBand &band : region.bands)
        if (y >= band.top && y < band.bottom)
            return &band;
    return nullptr;
}

// A straight side of a path in device pixels. The winding stays 0 until gdc_PathRegion has
// collected all edges and sets it from their direction.
struct Edge {
    double x0, y0, x1, y1;
    int winding;
};

// Flattens a Bézier into line edges (device units).
void FlattenBezier(std::vector<Edge> &edges, double x0, double y0, const DcFix *p)
{
    double x1 = p[0].x / 16.0, y1 = p[0].y / 16.0, x2 = p[1].x / 16.0, y2 = p[1].y / 16.0;
    double x3 = p[2].x / 16.0, y3 = p[2].y / 16.0;
    double length = std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1) + std::hypot(x3 - x2, y3 - y2);
    // One step for about every two pixels of the control polygon, which is never shorter than the
    // curve: a length of 10 gives 5 steps. One step is the least that reaches the end point, and
    // 256 bounds the work.
    int steps = std::clamp((int)std::ceil(length / 2), 1, 256);
    double px = x0, py = y0;
    for (int s = 1; s <= steps; s++) {
        // At the last step t is exactly 1 and u is 0, so the final edge ends on the third point
        // itself and meets the next segment without a gap.
        double t = (double)s / steps, u = 1 - t;
        double x = u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3;
        double y = u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3;
        edges.push_back(Edge{px, py, x, y, 0});
        px = x;
        py = y;
    }
}

} // namespace

// Writes each band as its top, bottom and span count, followed by the left and right of each span,
// the layout gdc_RegionFromBytes reads back. The rectangle 0,0,10,20 becomes 0, 20, 1, 0, 10.
std::vector<BYTE> gdc_RegionBytes(const DcRegion &region)
{
    std::vector<LONG> words;
    for (const DcBand &band : region.bands) {
        words.push_back(band.top);
        words.push_back(band.bottom);
        words.push_back((LONG)band.spans.size());
        for (const DcSpan &s : band.spans) {
            words.push_back(s.left);
            words.push_back(s.right);
        }
    }
    std::vector<BYTE> bytes(words.size() * sizeof(LONG));
    if (!words.empty())
        memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// A length that is not a whole number of LONGs fails with the region untouched. A list cut short
// fails later, with the bands read so far already stored, so the region counts only when this
// returns true.
bool gdc_RegionFromBytes(const std::vector<BYTE> &bytes, DcRegion *region)
{
    if (bytes.size() % sizeof(LONG))
        return false;
    std::vector<LONG> words(bytes.size() / sizeof(LONG));
    if (!words.empty())
        memcpy(words.data(), bytes.data(), bytes.size());
    region->bands.clear();
    for (size_t at = 0; at < words.size();) {
        if (at + 3 > words.size())
            return false;
        DcBand band{words[at], words[at + 1], {}};
        size_t n = (size_t)words[at + 2];
        at += 3;
        // Dividing what is left avoids the overflow n * 2 could have. A negative count, turned
        // into a huge size_t, is refused here too.
        if (n > (words.size() - at) / 2)
            return false;
        for (size_t i = 0; i < n; i++, at += 2)
            band.spans.push_back(DcSpan{words[at], words[at + 1]});
        region->bands.push_back(std::move(band));
    }
    return true;
}

DcRegion gdc_RectRegion(LONG left, LONG top, LONG right, LONG bottom)
{
    DcRegion region;
    if (left < right && top < bottom)
        region.bands.push_back(DcBand{top, bottom, {DcSpan{left, right}}});
    return region;
}

// Solves the ellipse equation at each row's pixel centres. In the box 0,0,4,4 row 0 covers 1 to 3,
// rows 1 and 2 cover 0 to 4 and join into one band, and row 3 covers 1 to 3 again.
DcRegion gdc_EllipseRegion(LONG left, LONG top, LONG right, LONG bottom)
{
    DcRegion region;
    double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    if (rx <= 0 || ry <= 0)
        return region;
    for (LONG y = top; y < bottom; y++) {
        double dy = (y + 0.5 - cy) / ry;
        double half = 1 - dy * dy;
        if (half < 0)
            continue;
        double w = rx * std::sqrt(half);
        // Pixels whose centres lie inside the ellipse.
        LONG l = (LONG)std::ceil(cx - w - 0.5), r = (LONG)std::floor(cx + w - 0.5) + 1;
        if (l < r)
            AddRow(region, y, y + 1, {DcSpan{l, r}});
    }
    return region;
}

// Cuts the rows at every band edge of either region. Between two neighbouring cuts neither region
// changes, so one lookup at the upper cut stands for the whole strip.
DcRegion gdc_Intersect(const DcRegion &a, const DcRegion &b)
{
    DcRegion out;
    std::vector<LONG> edges;
    for (const DcRegion *r : {&a, &b})
        for (const DcBand &band : r->bands) {
            edges.push_back(band.top);
            edges.push_back(band.bottom);
        }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (size_t i = 0; i + 1 < edges.size(); i++) {
        const DcBand *x = BandAt(a, edges[i]), *y = BandAt(b, edges[i]);
        if (x && y)
            AddRow(out, edges[i], edges[i + 1], IntersectSpans(x->spans, y->spans));
    }
    return out;
}

namespace {

// The spans of two sorted span lists combined by mode (RGN_AND, RGN_OR,
// RGN_XOR, RGN_DIFF): each piece between two span edges is in the result
// when the mode keeps what it is in.
std::vector<DcSpan> CombineSpans(const std::vector<DcSpan> *a, const std::vector<DcSpan> *b, int mode)
{
    std::vector<LONG> edges;
    for (const std::vector<DcSpan> *list : {a, b})
        if (list)
            for (const DcSpan &s : *list) {
                edges.push_back(s.left);
                edges.push_back(s.right);
            }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    auto inside = [](const std::vector<DcSpan> *list, LONG x) {
        if (list)
            for (const DcSpan &s : *list)
                if (x >= s.left && x < s.right)
                    return true;
        return false;
    };
    std::vector<DcSpan> out;
    for (size_t i = 0; i + 1 < edges.size(); i++) {
        bool x = inside(a, edges[i]), y = inside(b, edges[i]);
        // Any mode other than the first three falls to the difference, what is in a but not in b.
        bool keep = mode == RGN_AND ? x && y : mode == RGN_OR ? x || y : mode == RGN_XOR ? x != y : x && !y;
        if (!keep)
            continue;
        // Touching pieces merge. {0,10} and {5,15} are cut at 0, 5, 10 and 15: their union comes
        // out as the single span {0,15}, their exclusive or as {0,5} and {10,15}.
        if (!out.empty() && out.back().right == edges[i])
            out.back().right = edges[i + 1];
        else
            out.push_back(DcSpan{edges[i], edges[i + 1]});
    }
    return out;
}

} // namespace

DcRegion gdc_Combine(const DcRegion &a, const DcRegion &b, int mode)
{
    if (mode == RGN_AND)
        return gdc_Intersect(a, b);
    DcRegion out;
    std::vector<LONG> edges;
    for (const DcRegion *r : {&a, &b})
        for (const DcBand &band : r->bands) {
            edges.push_back(band.top);
            edges.push_back(band.bottom);
        }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (size_t i = 0; i + 1 < edges.size(); i++) {
        const DcBand *x = BandAt(a, edges[i]), *y = BandAt(b, edges[i]);
        // Unlike in an intersection, a strip that only one region covers can still count, so a
        // missing band is passed on as null.
        AddRow(out, edges[i], edges[i + 1], CombineSpans(x ? &x->spans : nullptr, y ? &y->spans : nullptr, mode));
    }
    return out;
}

bool gdc_RegionEmpty(const DcRegion &region)
{
    return region.bands.empty();
}

RECTL gdc_RegionBounds(const DcRegion &region)
{
    if (region.bands.empty())
        return RECTL{0, 0, 0, 0};
    RECTL r{region.bands.front().spans.front().left, region.bands.front().top,
            region.bands.front().spans.back().right, region.bands.back().bottom};
    // Spans run from left to right, so only the first and last of each band can widen the box.
    for (const DcBand &band : region.bands) {
        r.left = std::min(r.left, band.spans.front().left);
        r.right = std::max(r.right, band.spans.back().right);
    }
    return r;
}

int gdc_RegionKind(const DcRegion &region)
{
    if (region.bands.empty())
        return NULLREGION;
    // This relies on AddRow joining equal rows: a rectangle left as several bands would count as
    // complex.
    return region.bands.size() == 1 && region.bands[0].spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The box is in sixteenths of a pixel, like the path. Bézier control points count too, so it can
// be larger than the curve, and right and bottom are the largest coordinates themselves, not one
// past them. Without figures, bounds is left unset.
bool gdc_PathBounds(const DcPath &path, RECTL *bounds)
{
    bool any = false;
    auto take = [&](const DcFix &p) {
        if (!any) {
            *bounds = RECTL{p.x, p.y, p.x, p.y};
            any = true;
        }
        bounds->left = std::min(bounds->left, p.x);
        bounds->top = std::min(bounds->top, p.y);
        bounds->right = std::max(bounds->right, p.x);
        bounds->bottom = std::max(bounds->bottom, p.y);
    };
    for (const DcFigure &f : path.figures) {
        take(f.start);
        for (const DcSegment &s : f.segments)
            for (int i = 0; i < (s.bezier ? 3 : 1); i++)
                take(s.points[i]);
    }
    return any;
}

DcRegion gdc_PathRegion(const DcPath &path, int fillMode, LONG rowsFrom, LONG rowsTo)
{
    // Every figure closed, Béziers flattened: the edges of the filled area.
    std::vector<Edge> edges;
    for (const DcFigure &f : path.figures) {
        double x = f.start.x / 16.0, y = f.start.y / 16.0;
        for (const DcSegment &s : f.segments) {
            if (s.bezier) {
                FlattenBezier(edges, x, y, s.points);
                x = s.points[2].x / 16.0;
                y = s.points[2].y / 16.0;
            } else {
                edges.push_back(Edge{x, y, s.points[0].x / 16.0, s.points[0].y / 16.0, 0});
                x = s.points[0].x / 16.0;
                y = s.points[0].y / 16.0;
            }
        }
        edges.push_back(Edge{x, y, f.start.x / 16.0, f.start.y / 16.0, 0});
    }
    DcRegion region;
    if (edges.empty())
        return region;
    double top = edges[0].y0, bottom = edges[0].y0;
    for (Edge &e : edges) {
        e.winding = e.y1 > e.y0 ? 1 : -1;
        top = std::min({top, e.y0, e.y1});
        bottom = std::max({bottom, e.y0, e.y1});
    }
    struct Crossing {
        double x;
        int winding;
    };
    std::vector<Crossing> crossings;
    // Only rows that the path reaches and the caller asked for are sampled.
    LONG first = std::max((LONG)std::floor(top), rowsFrom), last = std::min((LONG)std::ceil(bottom), rowsTo);
    for (LONG row = first; row < last; row++) {
        double yc = row + 0.5;
        crossings.clear();
        for (const Edge &e : edges) {
            double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
            // An edge counts at its smaller y but not at its larger, so a corner where one edge
            // hands over to the next is crossed once, not twice. Level edges are passed over,
            // which also keeps the division below from dividing by zero.
            if (yc < lo || yc >= hi || lo == hi)
                continue;
            double x = e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
            crossings.push_back(Crossing{x, e.winding});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing &a, const Crossing &b) { return a.x < b.x; });
        std::vector<DcSpan> spans;
        int count = 0;
        for (size_t i = 0; i + 1 < crossings.size(); i++) {
            // Winding adds 1 or -1 by the edge's direction and fills while the sum is not 0;
            // otherwise each crossing counts 1 and odd counts fill.
            count += fillMode == WINDING ? crossings[i].winding : 1;
            bool inside = fillMode == WINDING ? count != 0 : (count & 1) != 0;
            if (!inside)
                continue;
            // Pixels whose centres lie between the two crossings.
            LONG l = (LONG)std::ceil(crossings[i].x - 0.5), r = (LONG)std::ceil(crossings[i + 1].x - 0.5);
            // A centre on the left crossing counts and one on the right does not, so shapes
            // sharing a side neither overlap nor leave a gap. Crossings at 1.2 and 3.5 give pixels
            // 1 and 2.
            if (l >= r)
                continue;
            if (!spans.empty() && spans.back().right >= l)
                spans.back().right = std::max(spans.back().right, r);
            else
                spans.push_back(DcSpan{l, r});
        }
        AddRow(region, row, row + 1, std::move(spans));
    }
    return region;
}

bool gdc_RegionHas(const DcRegion &region, LONG x, LONG y)
{
    for (const DcBand &band : region.bands) {
        // The bands run from top to bottom, so a row above this one lies in a gap and no later
        // band can hold it.
        if (y < band.top)
            return false;
        if (y >= band.bottom)
            continue;
        for (const DcSpan &s : band.spans)
            if (x >= s.left && x < s.right)
                return true;
        return false;
    }
    return false;
}
