// Drawing the library's calls onto a page with cairo, antialiasing off so that
// edges fall on exact dots. Shapes are drawn into a coverage mask over their
// box and then combined with the page by the brush and the ROP, run by run of
// covered dots, so that patterns and the AND, OR and XOR ROPs behave as on the
// device; a filled rectangle with sides along the axes goes onto the page
// without a mask, and a glyph outline's mask is kept and placed again where
// the same outline lands at the same place within a dot. Pictures are put a
// picture row at a time. The page is then halftoned into the session's
// sheet, a row at a time, skipping the bands of rows no drawing touched.
#include "krl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace {

// A ROP as a three-operand code: the result for pattern P, source S and
// destination D is bit (P << 2 | S << 1 | D) of the code, a set bit light.
// What a shape draws is both its pattern and its source; an image is the
// source and the fill brush its pattern.
BYTE RopCode(WORD kind, DWORD rop, bool &known)
{
    known = true;
    if (kind == 1 && rop >= 1 && rop <= 16) {
        // Two-operand codes 1 (black) to 16 (white): bit (S << 1 | D) of the
        // code less one, the pen drawing as the source (13 copies it).
        DWORD table = rop - 1;
        BYTE code = 0;
        for (int i = 0; i < 8; ++i)
            if ((table >> (i & 3)) & 1)
                code = static_cast<BYTE>(code | 1u << i);
        return code;
    }
    if (kind == 2 || kind == 3)
        return static_cast<BYTE>(rop & 0xFF);  // ROP3 bytes; of a ROP4 its foreground byte
    known = false;
    return 0xCC;
}

// Whether a code reads the pattern at all.
bool UsesPattern(BYTE code)
{
    return (code >> 4) != (code & 0x0F);
}

// A code on colour values, bit by bit, as GDI combines the bits of a
// colour page (so a white source XORed inverts).
BYTE Bitwise(BYTE code, BYTE pat, BYTE src, BYTE dst)
{
    switch (code) {
    case 0xCC: return src;
    case 0xF0: return pat;
    case 0x88: return src & dst;
    case 0xEE: return src | dst;
    case 0x66: return src ^ dst;
    case 0xAA: return dst;
    default: break;
    }
    BYTE r = 0;
    for (int i = 0; i < 8; ++i)
        if ((code >> i) & 1)
            r = static_cast<BYTE>(r | ((i & 4 ? pat : ~pat) & (i & 2 ? src : ~src) & (i & 1 ? dst : ~dst)));
    return r;
}

// A code on a grey page that is halftoned later: a light value v turns white
// at the thresholds t <= v (t from 1 to 255), so the code is applied at each
// threshold and the result is the number of thresholds at which it gives
// white. AND becomes the darker value, OR the lighter one, XOR their
// difference: the share of ink the halftoned operands would give.
BYTE Shares(BYTE code, BYTE pat, BYTE src, BYTE dst)
{
    switch (code) {
    case 0xCC: return src;
    case 0xF0: return pat;
    case 0x88: return std::min(src, dst);
    case 0xEE: return std::max(src, dst);
    case 0x66: return static_cast<BYTE>(src > dst ? src - dst : dst - src);
    case 0xAA: return dst;
    default: break;
    }
    BYTE edges[3] = {pat, src, dst};
    std::sort(edges, edges + 3);
    int count = 0, low = 0;
    for (int k = 0; k <= 3; ++k) {
        int high = k < 3 ? edges[k] : 255;
        if (high <= low)
            continue;
        // At every threshold in (low, high] a value is white when it reaches high.
        int i = (pat >= high) << 2 | (src >= high) << 1 | (dst >= high);
        if ((code >> i) & 1)
            count += high - low;
        low = high;
    }
    return static_cast<BYTE>(count);
}

BYTE Grey(const BYTE rgb[3])
{
    return static_cast<BYTE>((rgb[0] * 30u + rgb[1] * 59u + rgb[2] * 11u + 50u) / 100u);
}

// Grey values of a row of RGB light values.
void GreyRow(const BYTE *rgb, DWORD count, BYTE *grey)
{
    for (DWORD i = 0; i < count; ++i)
        grey[i] = Grey(rgb + 3 * static_cast<size_t>(i));
}

// 16 x 16 ordered-dither matrix, built once from the 2 x 2 recursion.
struct Bayer {
    BYTE t[16][16];
    Bayer()
    {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                int v = 0;
                for (int bit = 0; bit < 4; ++bit) {
                    int bx = (x >> bit) & 1, by = (y >> bit) & 1;
                    v |= ((bx ^ by) << (7 - 2 * bit)) | (by << (6 - 2 * bit));
                }
                // v runs over 0..255 once each; thresholds 1..255.
                t[y][x] = static_cast<BYTE>(1 + v * 255 / 256);
            }
    }
};
const Bayer kBayer;

// Words are read in the machine's order, the first byte of a row the low byte
// of its word.
static_assert(std::endian::native == std::endian::little, "the word-wide halftoning needs a little-endian machine");

// The high bit of each of eight bytes.
const uint64_t kHighBits = 0x8080808080808080ull;

// Eight bytes from p as one word (no alignment needed).
inline uint64_t Load8(const BYTE *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The bytes of a below those of b, unsigned, as their high bits: the borrow
// out of each byte's subtraction, with no borrow crossing between bytes.
inline uint64_t BelowBytes(uint64_t a, uint64_t b)
{
    uint64_t diff = ((a | kHighBits) - (b & ~kHighBits)) ^ ((a ^ ~b) & kHighBits);
    return ((~a & b) | (~(a ^ b) & diff)) & kHighBits;
}

// The high bits of eight bytes as one byte, the first byte's bit the highest.
inline BYTE GatherHighBits(uint64_t high)
{
    return static_cast<BYTE>(((high >> 7) * 0x8040201008040201ull) >> 56);
}

// Halftones dots from (a multiple of 8) to count of a row against its
// threshold row t (16 values, repeating), eight dots a word.
void HalftonePortable(const BYTE *light, DWORD from, DWORD count, const BYTE *t, BYTE *bits)
{
    DWORD x = from;
    for (; x + 8 <= count; x += 8)
        bits[x >> 3] = GatherHighBits(BelowBytes(Load8(light + x), Load8(t + (x & 8))));
    if (x < count) {
        BYTE last = 0;
        for (DWORD i = x; i < count; ++i)
            if (light[i] < t[i & 15])
                last = static_cast<BYTE>(last | 0x80 >> (i & 7));
        bits[x >> 3] = last;
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// True when the processor has AVX2.
bool HaveAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

// True while the sheet code uses AVX2: the processor has it and the code is
// not held to its portable path. Asked once at load.
bool g_avx2 = HaveAvx2();

// Halftones the whole groups of 32 dots of a row with AVX2; answers the dots done.
__attribute__((target("avx2"))) DWORD HalftoneAvx2(const BYTE *light, DWORD count, const BYTE *t, BYTE *bits)
{
    // Each group of eight dots reversed, so that the mask of a group's
    // compares has its first dot in the high bit.
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
                                             0, 15, 14, 13, 12, 11, 10, 9, 8);
    const __m256i thresholds = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t))), reverse);
    DWORD x = 0;
    for (; x + 32 <= count; x += 32) {
        __m256i values = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(light + x)), reverse);
        // White where the value reaches the threshold.
        __m256i white = _mm256_cmpeq_epi8(_mm256_max_epu8(values, thresholds), values);
        uint32_t black = ~static_cast<uint32_t>(_mm256_movemask_epi8(white));
        std::memcpy(bits + (x >> 3), &black, 4);
    }
    return x;
}
#endif

// Marks the bands of rows [y0, y1) as touched by drawing.
void MarkBands(KrlPage &p, int y0, int y1)
{
    if (p.bands.empty() || y1 <= y0)
        return;
    size_t first = static_cast<size_t>(std::max(y0, 0)) / KRL_BAND_ROWS;
    size_t last = static_cast<size_t>(std::max(y1 - 1, 0)) / KRL_BAND_ROWS;
    for (size_t b = first; b <= last && b < p.bands.size(); ++b)
        p.bands[b] = 1;
}

// Device hatch styles on an 8 x 8 cell: 2 horizontal, 3 vertical, 4 forward
// diagonal (top left to bottom right), 5 backward diagonal, 6 cross, 7
// diagonal cross; 1, the style of a brush that is no hatch, is all lines.
bool HatchOn(BYTE style, int x, int y)
{
    x &= 7;
    y &= 7;
    switch (style) {
    case 2: return y == 0;
    case 3: return x == 0;
    case 4: return x == y;
    case 5: return x == 7 - y;
    case 6: return x == 0 || y == 0;
    case 7: return x == y || x == 7 - y;
    default: return true;
    }
}

// Render dots per pattern cell.
int CellScale(const KrlSession *s)
{
    WORD res = s->page.patternResolution;
    if (!res || res >= s->renderX)
        return 1;
    return std::max(1, static_cast<int>((s->renderX + res / 2) / res));
}

// The pattern cell of dot v for a brush whose origin is at o, rounded down;
// in 64 bits, since an origin may lie anywhere in the 32-bit range.
long long CellOf(int v, int o, int scale)
{
    long long d = static_cast<long long>(v) - o;
    return d >= 0 ? d / scale : -((-d + scale - 1) / scale);
}

// The brush's colour at a dot; false where a transparent background leaves the page alone.
bool BrushAt(const KrlSession *s, const KrlBrush &b, int x, int y, const BYTE *&rgb)
{
    if (b.kind == KRL_BRUSH_SOLID) {
        rgb = b.fore;
        return true;
    }
    int scale = CellScale(s);
    long long cx = CellOf(x, b.originX, scale), cy = CellOf(y, b.originY, scale);
    bool on;
    if (b.kind == KRL_BRUSH_HATCH) {
        on = HatchOn(b.hatchStyle, static_cast<int>(cx & 7), static_cast<int>(cy & 7));
    } else {
        const long long w = b.width ? b.width : 1, h = b.height ? b.height : 1;
        const size_t px = static_cast<size_t>(((cx % w) + w) % w), py = static_cast<size_t>(((cy % h) + h) % h);
        if (b.kind == KRL_BRUSH_RASTER) {
            rgb = &b.cells[(py * static_cast<size_t>(w) + px) * 3];
            return true;
        }
        on = b.cells[py * static_cast<size_t>(w) + px] != 0;
    }
    if (on) {
        rgb = b.fore;
        return true;
    }
    rgb = b.back;
    return b.opaqueBack;
}

bool ClipAt(const KrlPage &p, int x, int y)
{
    return p.clipMask.empty() || p.clipMask[static_cast<size_t>(y) * p.width + x] != 0;
}

// Puts a source colour at a dot of the page by the ROP code, with the pattern's colour there.
inline void PutDot(KrlPage &p, BYTE code, int x, int y, const BYTE src[3], const BYTE pat[3])
{
    if (p.colour) {
        BYTE *d = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 3];
        for (int c = 0; c < 3; ++c)
            d[c] = Bitwise(code, pat[c], src[c], d[c]);
    } else {
        // A copy, the most common code by far, takes the source's grey.
        BYTE *d = &p.pixels[static_cast<size_t>(y) * p.width + x];
        *d = code == 0xCC ? Grey(src) : Shares(code, Grey(pat), Grey(src), *d);
    }
}

BYTE CurrentCode(const KrlPage &p)
{
    bool known;
    return RopCode(p.ropKind, p.rop, known);
}

// The axis and the scale to render dots as one matrix; false when it is singular.
bool DeviceMatrix(const KrlPage &p, cairo_matrix_t &m)
{
    cairo_matrix_init(&m, p.scaleX * p.axis[0], p.scaleY * p.axis[1], p.scaleX * p.axis[2], p.scaleY * p.axis[3],
                      p.scaleX * p.axis[4], p.scaleY * p.axis[5]);
    double det = m.xx * m.yy - m.xy * m.yx;
    return std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(m.x0) && std::isfinite(m.y0);
}

// Sets the scratch context's matrix to the axis; false when it is singular
// (the path then gets nothing, as every point would fall on one dot).
bool UseAxis(KrlPage &p)
{
    cairo_matrix_t m;
    if (!DeviceMatrix(p, m))
        return false;
    cairo_set_matrix(p.path, &m);
    return true;
}

// Resets the scratch context after a cairo error; the path is lost.
bool PathHealthy(KrlPage &p, std::string &why)
{
    if (cairo_status(p.path) == CAIRO_STATUS_SUCCESS)
        return true;
    why = std::string("the path could not be built: ") + cairo_status_to_string(cairo_status(p.path));
    cairo_destroy(p.path);
    p.path = cairo_create(p.scratch);
    p.hasPoint = false;
    return false;
}

// A coordinate held between two dot limits (NaN gives the lower), so that
// shapes far off the page never reach an integer they do not fit.
int Within(double v, int lo, int hi)
{
    if (!(v > lo))
        return lo;
    return v < hi ? static_cast<int>(v) : hi;
}

// The box of dots [l, r) x [t, b) the current path's shape may touch with a
// pad round it, before any clip; false when the path has no extent.
bool PathBox(const KrlPage &p, double pad, double &l, double &t, double &r, double &b)
{
    double ax, ay, bx, by;
    cairo_identity_matrix(p.path);
    cairo_path_extents(p.path, &ax, &ay, &bx, &by);
    if (!(ax <= bx && ay <= by))
        return false;
    l = std::floor(ax - pad) - 1;
    t = std::floor(ay - pad) - 1;
    r = std::ceil(bx + pad) + 1;
    b = std::ceil(by + pad) + 1;
    return true;
}

// The box of dots [x0, x1) x [y0, y1) a shape may touch, within page and clip.
bool ShapeBox(const KrlPage &p, double pad, int &x0, int &y0, int &x1, int &y1)
{
    double l, t, r, b;
    if (!PathBox(p, pad, l, t, r, b))
        return false;
    x0 = Within(l, p.clipLeft, p.clipRight);
    y0 = Within(t, p.clipTop, p.clipBottom);
    x1 = Within(r, p.clipLeft, p.clipRight);
    y1 = Within(b, p.clipTop, p.clipBottom);
    return x0 < x1 && y0 < y1;
}

// The table of a solid colour under a code, made afresh when the colour, the
// code or the page's kind changed since the last.
const KrlSolidTable &SolidTable(KrlPage &p, BYTE code, const BYTE rgb[3])
{
    KrlSolidTable &t = p.solid;
    if (t.valid && t.colour == p.colour && t.code == code && std::memcmp(t.rgb, rgb, 3) == 0)
        return t;
    t.valid = true;
    t.colour = p.colour;
    t.code = code;
    std::memcpy(t.rgb, rgb, 3);
    BYTE grey = Grey(rgb);
    for (int c = 0; c < (p.colour ? 3 : 1); ++c) {
        for (int d = 0; d < 256; ++d) {
            BYTE old = static_cast<BYTE>(d);
            t.value[c][d] = p.colour ? Bitwise(code, rgb[c], rgb[c], old) : Shares(code, grey, grey, old);
        }
        t.constant[c] = std::all_of(t.value[c], t.value[c] + 256, [&](BYTE v) { return v == t.value[c][0]; });
    }
    t.keepsWhite = t.value[0][255] == 255 && (!p.colour || (t.value[1][255] == 255 && t.value[2][255] == 255));
    return t;
}

// Paints dots [xa, xb) of row y within the clip by a brush and the code, as
// PutDot does each, and marks the row's band touched; a solid brush through
// its table t (null for a pattern).
void PaintRun(KrlSession *s, const KrlBrush &brush, const KrlSolidTable *t, BYTE code, int y, int xa, int xb)
{
    KrlPage &p = s->page;
    if (!p.bands.empty()) {
        // A band no drawing touched is white, which a colour that keeps white
        // white leaves as it is: the band stays untouched.
        BYTE &band = p.bands[static_cast<size_t>(y) / KRL_BAND_ROWS];
        if (!band && t && t->keepsWhite)
            return;
        band = 1;
    }
    size_t at = static_cast<size_t>(y) * p.width;
    const BYTE *clip = p.clipMask.empty() ? nullptr : &p.clipMask[at];
    if (!t) {
        // A pattern's colour holds over each of its cells' run of dots along
        // the row: it is looked up once a run.
        const int scale = CellScale(s);
        for (int x = xa; x < xb;) {
            int into = static_cast<int>(((static_cast<long long>(x) - brush.originX) % scale + scale) % scale);
            int end = std::min(xb, x + scale - into);
            const BYTE *rgb;
            if (!BrushAt(s, brush, x, y, rgb)) {
                x = end;
                continue;
            }
            for (; x < end; ++x)
                if (!clip || clip[x])
                    PutDot(p, code, x, y, rgb, rgb);
        }
        return;
    }
    if (!p.colour) {
        BYTE *d = &p.pixels[at];
        if (t->constant[0] && !clip) {
            std::memset(d + xa, t->value[0][0], static_cast<size_t>(xb - xa));
            return;
        }
        for (int x = xa; x < xb; ++x)
            if (!clip || clip[x])
                d[x] = t->value[0][d[x]];
        return;
    }
    BYTE *d = &p.pixels[at * 3];
    for (int x = xa; x < xb; ++x)
        if (!clip || clip[x])
            for (int c = 0; c < 3; ++c)
                d[3 * x + c] = t->value[c][d[3 * x + c]];
}

// The end of the run of mask values on one side of 128 that starts at x
// (covered: at or above it), eight values a word where they agree.
int RunEnd(const BYTE *row, int x, int w, bool covered)
{
    const uint64_t all = covered ? kHighBits : 0;
    while (x + 8 <= w && (Load8(row + x) & kHighBits) == all)
        x += 8;
    while (x < w && (row[x] >= 128) == covered)
        ++x;
    return x;
}

// Combines coverage over the box of w x h dots at (x0, y0), rows stride
// bytes apart, with the page through a brush: each run of covered dots of a
// row painted at once.
void CombineCoverage(KrlSession *s, const BYTE *data, int stride, int x0, int y0, int w, int h, const KrlBrush &brush)
{
    KrlPage &p = s->page;
    BYTE code = CurrentCode(p);
    if (!data || w <= 0 || h <= 0)
        return;
    const KrlSolidTable *t = brush.kind == KRL_BRUSH_SOLID ? &SolidTable(p, code, brush.fore) : nullptr;
    for (int y = 0; y < h; ++y) {
        const BYTE *row = data + static_cast<size_t>(y) * stride;
        for (int x = RunEnd(row, 0, w, false); x < w;) {
            int end = RunEnd(row, x, w, true);
            PaintRun(s, brush, t, code, y0 + y, x0 + x, x0 + end);
            x = RunEnd(row, end, w, false);
        }
    }
}

// Combines a coverage mask over a box with the page through a brush.
void CombineMask(KrlSession *s, cairo_surface_t *mask, int x0, int y0, const KrlBrush &brush)
{
    cairo_surface_flush(mask);
    CombineCoverage(s, cairo_image_surface_get_data(mask), cairo_image_surface_get_stride(mask), x0, y0,
                    cairo_image_surface_get_width(mask), cairo_image_surface_get_height(mask), brush);
}

// The dots of a strip of the page a filled path covers, by cairo as a mask
// of the strip would have them: one value a dot, nonzero where covered.
std::vector<BYTE> StripCoverage(const KrlPage &p, cairo_path_t *path, int x, int y, int width, int height)
{
    std::vector<BYTE> covered(static_cast<size_t>(width) * height, 0);
    cairo_surface_t *strip = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t *cm = cairo_create(strip);
    cairo_set_antialias(cm, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cm, -x, -y);
    cairo_append_path(cm, path);
    cairo_set_fill_rule(cm, p.fillMode == 2 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cm);
    cairo_destroy(cm);
    cairo_surface_flush(strip);
    const BYTE *data = cairo_image_surface_get_data(strip);
    int stride = cairo_image_surface_get_stride(strip);
    for (int r = 0; data && r < height; ++r)
        for (int c = 0; c < width; ++c)
            covered[static_cast<size_t>(r) * width + c] = data[static_cast<size_t>(r) * stride + c] >= 128;
    cairo_surface_destroy(strip);
    return covered;
}

// The one run [first, end) of nonzero values; false when there is none or more than one.
bool OneRun(const std::vector<BYTE> &values, int &first, int &end)
{
    auto a = std::find(values.begin(), values.end(), 1);
    if (a == values.end())
        return false;
    auto b = std::find(a, values.end(), 0);
    if (std::find(b, values.end(), 1) != values.end())
        return false;
    first = static_cast<int>(a - values.begin());
    end = static_cast<int>(b - values.begin());
    return true;
}

// Whether a path (in page dots) is one rectangle with sides along the axes:
// a move and lines round its corners (points on a side between their
// neighbours and repeated points aside), closed or not; its middle in mx, my.
bool IsBoxPath(const cairo_path_t *path, double &mx, double &my)
{
    struct Point {
        double x, y;
    };
    std::vector<Point> pts;
    bool closed = false;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t &d = path->data[i];
        if (d.header.length < 1)
            return false;
        switch (d.header.type) {
        case CAIRO_PATH_MOVE_TO: {
            if (d.header.length < 2)
                return false;
            Point at{path->data[i + 1].point.x, path->data[i + 1].point.y};
            // cairo puts a move to the start after a close; any other move starts a second shape.
            if (closed && !pts.empty() && at.x == pts[0].x && at.y == pts[0].y && i + d.header.length >= path->num_data)
                break;
            if (!pts.empty())
                return false;
            pts.push_back(at);
            break;
        }
        case CAIRO_PATH_LINE_TO:
            if (pts.empty() || closed || d.header.length < 2)
                return false;
            pts.push_back({path->data[i + 1].point.x, path->data[i + 1].point.y});
            break;
        case CAIRO_PATH_CLOSE_PATH:
            if (closed)
                return false;
            closed = true;
            break;
        default: return false;
        }
    }
    // Repeated points and points between their neighbours on one side go;
    // what is left must be four corners, each side along an axis.
    auto same = [](const Point &a, const Point &b) { return a.x == b.x && a.y == b.y; };
    auto between = [](const Point &a, const Point &b, const Point &c) {
        return (a.y == b.y && b.y == c.y && std::min(a.x, c.x) <= b.x && b.x <= std::max(a.x, c.x)) ||
               (a.x == b.x && b.x == c.x && std::min(a.y, c.y) <= b.y && b.y <= std::max(a.y, c.y));
    };
    for (bool changed = true; changed && pts.size() > 2;) {
        changed = false;
        for (size_t i = 0; i < pts.size() && pts.size() > 2; ++i) {
            const Point &a = pts[(i + pts.size() - 1) % pts.size()], &c = pts[(i + 1) % pts.size()];
            if (same(a, pts[i]) || between(a, pts[i], c)) {
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                break;
            }
        }
    }
    if (pts.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const Point &a = pts[i], &b = pts[(i + 1) % 4];
        if ((a.x == b.x) == (a.y == b.y))
            return false;
    }
    if (pts[0].x == pts[2].x || pts[0].y == pts[2].y)
        return false;
    mx = (pts[0].x + pts[2].x) / 2;
    my = (pts[0].y + pts[2].y) / 2;
    return std::isfinite(mx) && std::isfinite(my);
}

// Fills a rectangle with sides along the axes straight onto the page, without
// a mask of its box: cairo's coverage of the column through its middle gives
// the rows it fills and its coverage of one of those rows the columns, which
// are the same in every row of a box. False (nothing painted) for any other
// shape, or where the coverage is not one run.
bool FillBox(KrlSession *s, cairo_path_t *path, int x0, int y0, int x1, int y1, const KrlBrush &brush)
{
    KrlPage &p = s->page;
    double mx, my;
    if (!IsBoxPath(path, mx, my))
        return false;
    int column = std::min(std::max(Within(std::floor(mx), x0, x1), x0), x1 - 1);
    int rowFirst, rowEnd, colFirst, colEnd;
    if (!OneRun(StripCoverage(p, path, column, y0, 1, y1 - y0), rowFirst, rowEnd))
        return false;
    if (!OneRun(StripCoverage(p, path, x0, y0 + rowFirst, x1 - x0, 1), colFirst, colEnd))
        return false;
    BYTE code = CurrentCode(p);
    const KrlSolidTable *t = brush.kind == KRL_BRUSH_SOLID ? &SolidTable(p, code, brush.fore) : nullptr;
    for (int y = y0 + rowFirst; y < y0 + rowEnd; ++y)
        PaintRun(s, brush, t, code, y, x0 + colFirst, x0 + colEnd);
    return true;
}

enum PaintKind { PAINT_FILL = 1, PAINT_STROKE = 2 };

// An empty coverage mask of a box, on the page's kept mask memory (or, when
// that cannot grow, on cairo's own).
cairo_surface_t *NewMask(KrlPage &p, int width, int height)
{
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    size_t bytes = static_cast<size_t>(stride) * height;
    try {
        if (p.maskStore.size() < bytes)
            p.maskStore.resize(bytes);
    } catch (...) {
        return cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    }
    std::memset(p.maskStore.data(), 0, bytes);
    return cairo_image_surface_create_for_data(p.maskStore.data(), CAIRO_FORMAT_A8, width, height, stride);
}

// Fills or strokes a path (in page dots) into a coverage mask whose corner
// is the page's dot (x0, y0); m is the axis in render dots, the pen's.
void RenderMask(const KrlPage &p, cairo_surface_t *mask, cairo_path_t *path, int kind, int x0, int y0,
                const cairo_matrix_t &m, bool axisOk, double norm)
{
    cairo_t *cm = cairo_create(mask);
    cairo_set_antialias(cm, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cm, -x0, -y0);
    cairo_append_path(cm, path);
    if (kind == PAINT_FILL) {
        cairo_set_fill_rule(cm, p.fillMode == 2 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cm);
    } else {
        // The driver's codes: cap 1 flat, 2 round, 3 square; join 1 miter,
        // 2 round, 3 bevel. A job starts with 0, drawn round, as is any
        // other value.
        static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                                CAIRO_LINE_CAP_SQUARE};
        static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                  CAIRO_LINE_JOIN_BEVEL};
        cairo_set_line_cap(cm, caps[p.lineCap < 4 ? p.lineCap : 0]);
        cairo_set_line_join(cm, joins[p.lineJoin < 4 ? p.lineJoin : 0]);
        cairo_set_miter_limit(cm, p.miterLimit >= 1 ? p.miterLimit : 1);
        if (p.lineWidth > 0 && axisOk && norm > 0) {
            // The pen is in page units and turns and scales with the axis.
            cairo_transform(cm, &m);
            cairo_set_line_width(cm, p.lineWidth);
        } else {
            // Width 0 is the thinnest line, one dot.
            cairo_set_line_width(cm, 1.0);
        }
        if (!p.dashes.empty())
            cairo_set_dash(cm, p.dashes.data(), static_cast<int>(p.dashes.size()), p.dashOffset);
        cairo_stroke(cm);
    }
    cairo_destroy(cm);
}

// While true, glyph outlines are filled once and their masks placed again.
bool g_keepGlyphMasks = true;
// The memory a session's kept glyph masks may take; past it they are all let go.
const size_t kGlyphMaskBytes = 16u << 20;
// The longest side of a glyph mask that is kept, in dots.
const double kGlyphMaskSide = 1024;

void PushDouble(std::vector<int32_t> &key, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    key.push_back(static_cast<int32_t>(bits & 0xFFFFFFFFu));
    key.push_back(static_cast<int32_t>(bits >> 32));
}

// The key of a glyph's fill or stroke: what cairo is given, with the path's
// points in its fixed units (1/256 dot) from the whole dot (ox, oy) at or
// before the first point; false where a point is not in fixed units or lies
// too far from that dot to keep.
bool GlyphKey(const KrlPage &p, const cairo_path_t *path, int kind, const cairo_matrix_t &m, bool axisOk, double norm,
              std::vector<int32_t> &key, double &ox, double &oy)
{
    if (path->status != CAIRO_STATUS_SUCCESS || path->num_data < 2 || path->data[0].header.type != CAIRO_PATH_MOVE_TO ||
        path->data[0].header.length < 2)
        return false;
    ox = std::floor(path->data[1].point.x);
    oy = std::floor(path->data[1].point.y);
    if (!(std::fabs(ox) < 1e9 && std::fabs(oy) < 1e9))
        return false;
    key.clear();
    key.push_back(kind);
    if (kind == PAINT_FILL) {
        key.push_back(p.fillMode == 2);
    } else {
        key.push_back(p.lineCap < 4 ? p.lineCap : 0);
        key.push_back(p.lineJoin < 4 ? p.lineJoin : 0);
        PushDouble(key, p.miterLimit);
        PushDouble(key, p.lineWidth);
        key.push_back(p.lineWidth > 0 && axisOk && norm > 0);
        for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})
            PushDouble(key, v);
        key.push_back(static_cast<int32_t>(p.dashes.size()));
        for (double d : p.dashes)
            PushDouble(key, d);
        PushDouble(key, p.dashOffset);
    }
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t &d = path->data[i];
        if (d.header.length < 1 || d.header.length > path->num_data - i)
            return false;
        key.push_back(d.header.type);
        for (int k = 1; k < d.header.length; ++k) {
            double fx = (path->data[i + k].point.x - ox) * 256, fy = (path->data[i + k].point.y - oy) * 256;
            if (!(std::fabs(fx) < 0x1000000 && std::fabs(fy) < 0x1000000) || fx != std::floor(fx) ||
                fy != std::floor(fy))
                return false;
            key.push_back(static_cast<int32_t>(fx));
            key.push_back(static_cast<int32_t>(fy));
        }
    }
    return true;
}

uint64_t HashKey(const std::vector<int32_t> &key)
{
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the key's words
    for (int32_t v : key) {
        h ^= static_cast<uint32_t>(v);
        h *= 0x100000001b3ull;
    }
    return h;
}

// Fills or strokes a glyph's path through the kept masks: the mask of the
// same key placed again, or the path filled into a new mask over its whole
// box, kept, and placed. Placed within the clip, it covers the dots a mask of
// the clipped box would. False (nothing painted) where the glyph is too
// large or too far out to keep.
bool PaintKeptMask(KrlSession *s, cairo_path_t *path, int kind, const cairo_matrix_t &m, bool axisOk, double norm,
                   double pad, const KrlBrush &brush)
{
    KrlPage &p = s->page;
    std::vector<int32_t> key;
    double ox, oy;
    if (!GlyphKey(p, path, kind, m, axisOk, norm, key, ox, oy))
        return false;
    uint64_t hash = HashKey(key);
    const KrlGlyphMask *kept = nullptr;
    auto range = p.glyphMasks.equal_range(hash);
    for (auto it = range.first; it != range.second && !kept; ++it)
        if (it->second.key == key)
            kept = &it->second;
    if (!kept) {
        double l, t, r, b;
        if (!PathBox(p, pad, l, t, r, b) || !(r - l <= kGlyphMaskSide && b - t <= kGlyphMaskSide) ||
            !(std::fabs(l) < 1e9 && std::fabs(t) < 1e9))
            return false;
        KrlGlyphMask g;
        g.width = static_cast<INT>(r - l);
        g.height = static_cast<INT>(b - t);
        g.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, g.width);
        g.left = static_cast<INT>(l - ox);
        g.top = static_cast<INT>(t - oy);
        size_t bytes = static_cast<size_t>(g.stride) * g.height;
        try {
            if (p.glyphMaskBytes + bytes > kGlyphMaskBytes) {
                p.glyphMasks.clear();
                p.glyphMaskBytes = 0;
            }
            g.covered.assign(bytes, 0);
            cairo_surface_t *mask =
                cairo_image_surface_create_for_data(g.covered.data(), CAIRO_FORMAT_A8, g.width, g.height, g.stride);
            RenderMask(p, mask, path, kind, static_cast<int>(l), static_cast<int>(t), m, axisOk, norm);
            cairo_surface_flush(mask);
            bool ok = cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS;
            cairo_surface_destroy(mask);
            if (!ok)
                return false;
            g.key = std::move(key);
            kept = &p.glyphMasks.emplace(hash, std::move(g))->second;
            p.glyphMaskBytes += bytes;
        } catch (...) {
            return false;
        }
    }
    int bx = static_cast<int>(ox) + kept->left, by = static_cast<int>(oy) + kept->top;
    int x0 = std::max(bx, p.clipLeft), y0 = std::max(by, p.clipTop);
    int x1 = std::min(bx + kept->width, p.clipRight), y1 = std::min(by + kept->height, p.clipBottom);
    if (x0 < x1 && y0 < y1)
        CombineCoverage(s, kept->covered.data() + static_cast<size_t>(y0 - by) * kept->stride + (x0 - bx), kept->stride,
                        x0, y0, x1 - x0, y1 - y0, brush);
    return true;
}

// Paints the scratch context's current path: filled and/or stroked; a
// glyph's through the kept masks.
void PaintPath(KrlSession *s, int kinds, bool glyph = false)
{
    KrlPage &p = s->page;
    cairo_matrix_t m;
    bool axisOk = DeviceMatrix(p, m);
    double norm = axisOk ? std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx)) : 0;
    double halfWidth = p.lineWidth > 0 ? p.lineWidth * std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy)) / 2 : 1;
    double pad = (kinds & PAINT_STROKE) ? halfWidth * std::max<double>(p.miterLimit, 1.5) + 2 : 0;
    int x0, y0, x1, y1;
    if (!ShapeBox(p, pad, x0, y0, x1, y1))
        return;
    cairo_path_t *path = cairo_copy_path(p.path);
    for (int kind : {PAINT_FILL, PAINT_STROKE}) {
        if (!(kinds & kind))
            continue;
        const KrlBrush &brush = kind == PAINT_FILL ? p.fill : p.pen;
        if (kind == PAINT_FILL && FillBox(s, path, x0, y0, x1, y1, brush))
            continue;
        if (glyph && g_keepGlyphMasks && PaintKeptMask(s, path, kind, m, axisOk, norm, pad, brush))
            continue;
        cairo_surface_t *mask = NewMask(p, x1 - x0, y1 - y0);
        RenderMask(p, mask, path, kind, x0, y0, m, axisOk, norm);
        CombineMask(s, mask, x0, y0, brush);
        cairo_surface_destroy(mask);
    }
    cairo_path_destroy(path);
}

// Paints a shape that a builder puts on the scratch context, keeping the current path.
template <typename Build> INT PaintShape(KrlSession *s, int kinds, Build build, std::string &why, bool glyph = false)
{
    KrlPage &p = s->page;
    cairo_identity_matrix(p.path);
    cairo_path_t *saved = cairo_copy_path(p.path);
    bool hadPoint = p.hasPoint;
    cairo_new_path(p.path);
    INT rc = 0;
    if (UseAxis(p)) {
        build(p.path);
        if (PathHealthy(p, why))
            PaintPath(s, kinds, glyph);
        else
            rc = -1;
    }
    cairo_identity_matrix(p.path);
    cairo_new_path(p.path);
    if (saved->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(p.path, saved);
    cairo_path_destroy(saved);
    p.hasPoint = hadPoint;
    return rc;
}

int DrawKinds(const KrlPage &p)
{
    switch (p.drawMode) {
    case 2: return PAINT_FILL;
    case 3: return PAINT_FILL | PAINT_STROKE;
    default: return PAINT_STROKE;
    }
}

// Ellipse arcs: centre, radii, start and end angle in degrees, counter-clockwise
// on the page (y grows downwards). An end at or before the start goes round once.
void EllipseArc(cairo_t *cr, double cx, double cy, double rx, double ry, double start, double end)
{
    if (rx == 0 || ry == 0)
        return;
    double sweep = end - start;
    if (sweep < 360) {
        sweep = std::fmod(sweep, 360.0);
        if (sweep <= 0)
            sweep += 360;
    } else {
        sweep = 360;
    }
    end = start + sweep;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, -ry);
    cairo_arc(cr, 0, 0, 1, start * M_PI / 180, end * M_PI / 180);
    cairo_restore(cr);
}

enum EllipseForm { FORM_ARC, FORM_CHORD, FORM_PIE };

void EllipseShape(cairo_t *cr, const float *v, bool circle, EllipseForm form)
{
    double cx = v[0], cy = v[1], rx = v[2], ry = circle ? v[2] : v[3];
    double start = circle ? v[3] : v[4], end = circle ? v[4] : v[5];
    cairo_new_sub_path(cr);
    if (form == FORM_PIE)
        cairo_move_to(cr, cx, cy);
    EllipseArc(cr, cx, cy, rx, ry, start, end);
    bool whole = std::fabs(std::fmod(end - start, 360.0)) < 1e-9 || (end - start) >= 360;
    if (form != FORM_ARC || whole)
        cairo_close_path(cr);
}

void RoundRectangle(cairo_t *cr, double l, double t, double r, double b, double rx, double ry)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    rx = std::min(std::fabs(rx), (r - l) / 2);
    ry = std::min(std::fabs(ry), (b - t) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    cairo_new_sub_path(cr);
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
        cairo_restore(cr);
    };
    corner(r - rx, t + ry, -M_PI / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, M_PI / 2);
    corner(l + rx, t + ry, M_PI);
    cairo_close_path(cr);
}

const float *Floats(const KrlCall &c, size_t i)
{
    return reinterpret_cast<const float *>(c.args[i].bytes.data());
}

// Colour bytes of a kind as a light RGB value; false for a kind without colour.
// The background flag of a transparent pattern background.
const DWORD kTransparentBack = 1;

bool ColourOf(const KrlArg &a, DWORD kind, BYTE rgb[3])
{
    if (kind == 3 && a.bytes.size() == 1) {
        // An amount of ink: 255 black.
        rgb[0] = rgb[1] = rgb[2] = static_cast<BYTE>(255 - a.bytes[0]);
        return true;
    }
    if (kind == 4 && a.bytes.size() == 3) {
        std::memcpy(rgb, a.bytes.data(), 3);
        return true;
    }
    return false;
}

// A pattern's background flag: 1 leaves the page alone between the pattern's
// lines or ones (a transparent background), 2 and any other value paint the
// back colour there.
bool OpaqueBack(DWORD flag)
{
    return flag != kTransparentBack;
}

void SetBrush(KrlPage &p, DWORD target, const KrlBrush &b)
{
    // 1 pen, 2 fill, 3 both.
    if (target & 1)
        p.pen = b;
    if (target & 2)
        p.fill = b;
}

// A rectangle edge as a dot between 0 and the page's extent (NaN gives 0), so
// that edges far off the page never reach an integer they do not fit.
int EdgeDot(double v, int extent)
{
    v = std::floor(v + 0.5);
    if (!(v > 0))
        return 0;
    return v < extent ? static_cast<int>(v) : extent;
}

// Intersects the clip with a rectangle of render dots.
void ClipRect(KrlPage &p, double l, double t, double r, double b)
{
    p.clipLeft = std::max(p.clipLeft, EdgeDot(std::min(l, r), p.width));
    p.clipTop = std::max(p.clipTop, EdgeDot(std::min(t, b), p.height));
    p.clipRight = std::min(p.clipRight, EdgeDot(std::max(l, r), p.width));
    p.clipBottom = std::min(p.clipBottom, EdgeDot(std::max(t, b), p.height));
    if (p.clipRight < p.clipLeft)
        p.clipRight = p.clipLeft;
    if (p.clipBottom < p.clipTop)
        p.clipBottom = p.clipTop;
}

// Drops the clip mask, its storage kept for the next one: memory the system
// hands over anew costs more than the mask's own writing.
void DropClipMask(KrlPage &p)
{
    if (p.clipSpare.size() < p.clipMask.size())
        p.clipSpare.swap(p.clipMask);
    p.clipMask.clear();
}

void ResetClip(KrlPage &p)
{
    p.clipLeft = p.clipTop = 0;
    p.clipRight = p.width;
    p.clipBottom = p.height;
    DropClipMask(p);
}

// Image source dot at (u, v) as light RGB; false where the mask is 0 (the
// page is left alone there, or, under a whole ROP4, takes its background byte).
// Grey pixels and grey palette entries are amounts of ink (255 black), as the
// driver's colour chains make them and as solid grey colours are read.
struct ImageSource {
    const KrlCall &c;
    WORD width, height, kind, bits;
    bool hasMask, hasSource;
    const BYTE *mask = nullptr, *data = nullptr, *palette = nullptr;
    DWORD paletteEntries = 0;
    DWORD rowBytes = 0;
    std::vector<BYTE> decoded;  // decompressed RGB rows, 3 bytes a dot

    bool At(int u, int v, BYTE rgb[3]) const
    {
        if (hasMask) {
            const BYTE *row = mask + static_cast<size_t>(v) * ((width + 7u) / 8u);
            if (!(row[u >> 3] & (0x80 >> (u & 7))))
                return false;
        }
        if (!hasSource) {
            rgb[0] = rgb[1] = rgb[2] = 0;
            return true;
        }
        if (!decoded.empty()) {
            std::memcpy(rgb, &decoded[(static_cast<size_t>(v) * width + u) * 3], 3);
            return true;
        }
        const BYTE *row = data + static_cast<size_t>(v) * rowBytes;
        if (kind == IMAGE_COLOUR_RGB) {
            const BYTE *p = row + static_cast<size_t>(u) * 3;  // blue, green, red
            rgb[0] = p[2];
            rgb[1] = p[1];
            rgb[2] = p[0];
            return true;
        }
        DWORD value;
        if (bits == 8)
            value = row[u];
        else if (bits == 4)
            value = (row[u >> 1] >> ((u & 1) ? 0 : 4)) & 15;
        else
            value = (row[u >> 3] >> (7 - (u & 7))) & 1;
        // Grey bytes are amounts of ink (255 black), as the driver's colour
        // chains make them for the device.
        if (kind == IMAGE_COLOUR_GREY) {
            BYTE ink = bits == 8   ? static_cast<BYTE>(value)
                       : bits == 4 ? static_cast<BYTE>(value * 17)
                                   : static_cast<BYTE>(value * 255);
            rgb[0] = rgb[1] = rgb[2] = static_cast<BYTE>(255 - ink);
            return true;
        }
        if (value >= paletteEntries) {
            rgb[0] = rgb[1] = rgb[2] = 255;
            return true;
        }
        if (kind == IMAGE_COLOUR_INDEXED_GREY) {
            rgb[0] = rgb[1] = rgb[2] = static_cast<BYTE>(255 - palette[value]);
        } else {
            const BYTE *e = palette + value * 3;  // blue, green, red
            rgb[0] = e[2];
            rgb[1] = e[1];
            rgb[2] = e[0];
        }
        return true;
    }
};

// PNG data read by cairo.
struct PngReader {
    const BYTE *data;
    size_t length;
    size_t pos;
};
cairo_status_t ReadPng(void *closure, unsigned char *out, unsigned int length)
{
    PngReader *r = static_cast<PngReader *>(closure);
    if (r->length - r->pos < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Decodes a PNG picture of the given size into RGB; false when it is not one.
bool DecodePng(const BYTE *data, size_t length, WORD width, WORD height, std::vector<BYTE> &rgb, std::string &why)
{
    PngReader r{data, length, 0};
    cairo_surface_t *img = cairo_image_surface_create_from_png_stream(ReadPng, &r);
    bool ok = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(img) == width &&
              cairo_image_surface_get_height(img) == height;
    if (!ok) {
        why = "the image's PNG data does not decode to its size";
    } else {
        cairo_surface_flush(img);
        const BYTE *px = cairo_image_surface_get_data(img);
        int stride = cairo_image_surface_get_stride(img);
        cairo_format_t format = cairo_image_surface_get_format(img);
        rgb.resize(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                BYTE *d = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                if (format == CAIRO_FORMAT_A8) {
                    d[0] = d[1] = d[2] = 255;
                    continue;
                }
                DWORD v;
                std::memcpy(&v, px + static_cast<size_t>(y) * stride + x * 4, 4);
                // Premultiplied over white.
                DWORD a = format == CAIRO_FORMAT_ARGB32 ? v >> 24 : 255;
                for (int ch = 0; ch < 3; ++ch) {
                    DWORD c = (v >> (16 - 8 * ch)) & 255;
                    d[ch] = static_cast<BYTE>(std::min<DWORD>(255, c + (255 - a)));
                }
            }
    }
    cairo_surface_destroy(img);
    return ok;
}

// libjpeg's errors end the decoding through a jump back to the caller.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf back;
};
void JpegFail(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError *>(info->err)->back, 1);
}
void JpegQuiet(j_common_ptr, int) {}

// Decodes JPEG data of the given size into RGB; false when it is not one.
// No object with a destructor lives in this function across the jump.
bool DecodeJpegInto(const BYTE *data, size_t length, WORD width, WORD height, BYTE *rgb)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegQuiet;
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_width != width || info.output_height != height || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb + static_cast<size_t>(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool DecodeJpeg(const BYTE *data, size_t length, WORD width, WORD height, std::vector<BYTE> &rgb, std::string &why)
{
    rgb.assign(static_cast<size_t>(width) * height * 3, 255);
    if (width == 0 || height == 0 || !DecodeJpegInto(data, length, width, height, rgb.data())) {
        why = "the image's JPEG data does not decode to its size";
        rgb.clear();
        return false;
    }
    return true;
}

// Draws an image or image mask placed by its matrix: each dot of the page
// whose centre maps into the picture takes the picture's dot there. A source
// is asked for picture dot (u, v) landing at page dot (px, py); positionFree
// says its answer does not depend on (px, py).
template <typename Source> void DrawPlaced(KrlSession *s, double x, double y, const float *mm, WORD width, WORD height,
                                           Source source, bool positionFree = false)
{
    KrlPage &p = s->page;
    cairo_matrix_t dev;
    if (!DeviceMatrix(p, dev) || width == 0 || height == 0)
        return;
    // Image space to page space: invert the device-to-image matrix.
    cairo_matrix_t toImage;
    cairo_matrix_init(&toImage, mm[0], mm[1], mm[2], mm[3], mm[4], mm[5]);
    cairo_matrix_t fromImage = toImage;
    if (cairo_matrix_invert(&fromImage) != CAIRO_STATUS_SUCCESS)
        return;
    // Corners of the picture on the page, for the box to visit.
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    for (int k = 0; k < 4; ++k) {
        double u = (k & 1) ? width : 0, v = (k & 2) ? height : 0;
        cairo_matrix_transform_point(&fromImage, &u, &v);
        u += x;
        v += y;
        cairo_matrix_transform_point(&dev, &u, &v);
        minX = std::min(minX, u);
        maxX = std::max(maxX, u);
        minY = std::min(minY, v);
        maxY = std::max(maxY, v);
    }
    int x0 = Within(std::floor(minX) - 1, p.clipLeft, p.clipRight);
    int x1 = Within(std::ceil(maxX) + 1, p.clipLeft, p.clipRight);
    int y0 = Within(std::floor(minY) - 1, p.clipTop, p.clipBottom);
    int y1 = Within(std::ceil(maxY) + 1, p.clipTop, p.clipBottom);
    cairo_matrix_t back = dev;
    if (cairo_matrix_invert(&back) != CAIRO_STATUS_SUCCESS)
        return;
    // Page dot to picture dot as one matrix: back to page units, to the
    // picture's origin, into the picture.
    cairo_matrix_t shift, toOrigin, all;
    cairo_matrix_init_translate(&shift, -x, -y);
    cairo_matrix_multiply(&toOrigin, &back, &shift);
    cairo_matrix_multiply(&all, &toOrigin, &toImage);
    BYTE code = CurrentCode(p);
    bool patterned = UsesPattern(code);
    MarkBands(p, y0, y1);
    // A page dot within the clip takes picture dot (u, v).
    auto dot = [&](int px, int py, int u, int v) {
        BYTE rgb[3];
        if (!ClipAt(p, px, py) || !source(u, v, px, py, rgb))
            return;
        // The fill brush is the pattern of a code that reads one.
        const BYTE *pat = rgb;
        if (patterned)
            BrushAt(s, p.fill, px, py, pat);
        PutDot(p, code, px, py, rgb, pat);
    };
    // Where the matrix keeps the axes apart, each page column's picture
    // column is worked out once, and each row's picture row, by the sums made
    // for every dot (whose other term is then a zero).
    if (all.xy == 0 && all.yx == 0) {
        std::vector<int> columns(static_cast<size_t>(std::max(x1 - x0, 0)));
        for (int px = x0; px < x1; ++px) {
            double cx = px + 0.5, cy = y0 + 0.5;
            double u = all.xx * cx + all.xy * cy + all.x0;
            columns[static_cast<size_t>(px - x0)] = u >= 0 && u < width ? static_cast<int>(u) : -1;
        }
        // A picture whose dots do not depend on where they land has each row
        // it shows converted once, at the picture columns the page uses, to
        // light values and greys, and put along the page row from them.
        std::vector<int> used;
        std::vector<BYTE> rowRgb, rowOk, rowGrey;
        if (positionFree) {
            for (int u : columns)
                if (u >= 0)
                    used.push_back(u);
            std::sort(used.begin(), used.end());
            used.erase(std::unique(used.begin(), used.end()), used.end());
            rowRgb.assign(static_cast<size_t>(width) * 3, 0);
            rowOk.assign(width, 0);
            rowGrey.assign(width, 0);
        }
        int converted = -1;
        for (int py = y0; py < y1; ++py) {
            double cx = x0 + 0.5, cy = py + 0.5;
            double v = all.yx * cx + all.yy * cy + all.y0;
            if (!(v >= 0 && v < height))
                continue;
            if (!positionFree) {
                for (int px = x0; px < x1; ++px)
                    if (columns[static_cast<size_t>(px - x0)] >= 0)
                        dot(px, py, columns[static_cast<size_t>(px - x0)], static_cast<int>(v));
                continue;
            }
            if (static_cast<int>(v) != converted) {
                converted = static_cast<int>(v);
                for (int u : used)
                    rowOk[u] = source(u, converted, 0, 0, &rowRgb[static_cast<size_t>(u) * 3]);
                // The greys of a stretch the page uses most of in one pass.
                size_t span = used.empty() ? 0 : static_cast<size_t>(used.back() - used.front() + 1);
                if (!p.colour && span && span <= 2 * used.size())
                    GreyRow(&rowRgb[static_cast<size_t>(used.front()) * 3], static_cast<DWORD>(span),
                            &rowGrey[used.front()]);
                else if (!p.colour)
                    for (int u : used)
                        rowGrey[u] = Grey(&rowRgb[static_cast<size_t>(u) * 3]);
            }
            const BYTE *clip = p.clipMask.empty() ? nullptr : &p.clipMask[static_cast<size_t>(py) * p.width];
            if (!p.colour && code == 0xCC) {
                // A copy onto a grey page takes the source's grey.
                BYTE *d = &p.pixels[static_cast<size_t>(py) * p.width];
                for (int px = x0; px < x1; ++px) {
                    int u = columns[static_cast<size_t>(px - x0)];
                    if (u >= 0 && rowOk[u] && (!clip || clip[px]))
                        d[px] = rowGrey[u];
                }
                continue;
            }
            for (int px = x0; px < x1; ++px) {
                int u = columns[static_cast<size_t>(px - x0)];
                if (u < 0 || !rowOk[u] || (clip && !clip[px]))
                    continue;
                const BYTE *rgb = &rowRgb[static_cast<size_t>(u) * 3], *pat = rgb;
                if (patterned)
                    BrushAt(s, p.fill, px, py, pat);
                PutDot(p, code, px, py, rgb, pat);
            }
        }
        return;
    }
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            double cx = px + 0.5, cy = py + 0.5;
            double u = all.xx * cx + all.xy * cy + all.x0, v = all.yx * cx + all.yy * cy + all.y0;
            if (u >= 0 && v >= 0 && u < width && v < height)
                dot(px, py, static_cast<int>(u), static_cast<int>(v));
        }
}

// Draws a one-bit picture, its rows rowBytes apart, in the fill brush where
// its bits are 1 (or 0, with inkWhereZero), placed by its matrix.
void DrawBitsInFill(KrlSession *s, double x, double y, const float *mm, WORD width, WORD height, const BYTE *bits,
                    DWORD rowBytes, bool inkWhereZero)
{
    DrawPlaced(
        s, x, y, mm, width, height,
        [&](int u, int v, int px, int py, BYTE rgb[3]) {
            bool bit = (bits[static_cast<size_t>(v) * rowBytes + (u >> 3)] & (0x80 >> (u & 7))) != 0;
            if (bit == inkWhereZero)
                return false;
            const BYTE *colour;
            if (!BrushAt(s, s->page.fill, px, py, colour))
                return false;
            std::memcpy(rgb, colour, 3);
            return true;
        },
        s->page.fill.kind == KRL_BRUSH_SOLID);
}

INT DrawImageCall(KrlSession *s, const KrlCall &c, std::string &why)
{
    const float *m = nullptr;
    float mm[6];
    for (int i = 0; i < 6; ++i)
        mm[i] = static_cast<float>(c.args[2 + i].number);
    m = mm;
    ImageSource src{c,
                    static_cast<WORD>(c.args[8].number),
                    static_cast<WORD>(c.args[9].number),
                    static_cast<WORD>(c.args[14].number),
                    static_cast<WORD>(c.args[21].number),
                    c.args[10].number != 0,
                    c.args[13].number != 0};
    WORD compression = static_cast<WORD>(c.args[20].number);
    DWORD paletteBytes = static_cast<DWORD>(c.args[18].number);
    if (src.hasMask) {
        if (static_cast<DWORD>(c.args[12].number) != (src.width + 7u) / 8u * src.height || c.args[24].null) {
            why = "the image's mask length is not one bit a dot";
            return -1;
        }
        src.mask = c.args[24].bytes.data();
    }
    if (src.hasSource) {
        DWORD bytes = static_cast<DWORD>(c.args[23].number);
        if (c.args[25].null || bytes == 0) {
            why = "the image has no data";
            return -1;
        }
        src.data = c.args[25].bytes.data();
        if (compression == IMAGE_COMPRESSION_PNG) {
            if (!DecodePng(src.data, bytes, src.width, src.height, src.decoded, why))
                return -1;
        } else if (compression == IMAGE_COMPRESSION_JPEG) {
            if (!DecodeJpeg(src.data, bytes, src.width, src.height, src.decoded, why))
                return -1;
        } else if (compression != IMAGE_COMPRESSION_NONE) {
            why = "the image's compression kind " + std::to_string(compression) + " is unknown";
            return -1;
        } else {
            DWORD bpp;
            switch (src.kind) {
            case IMAGE_COLOUR_RGB: bpp = 24; break;
            case IMAGE_COLOUR_GREY:
            case IMAGE_COLOUR_INDEXED:
            case IMAGE_COLOUR_INDEXED_GREY: bpp = src.bits; break;
            default: why = "the image's colour kind " + std::to_string(src.kind) + " is unknown"; return -1;
            }
            if (src.kind != IMAGE_COLOUR_RGB && bpp != 1 && bpp != 4 && bpp != 8) {
                why = "the image's bits per component are not 1, 4 or 8";
                return -1;
            }
            src.rowBytes = (bpp * src.width + 7u) / 8u;
            if (static_cast<unsigned long long>(src.rowBytes) * src.height != bytes) {
                why = "the image's data length " + std::to_string(bytes) + " does not match its size";
                return -1;
            }
            if (src.kind == IMAGE_COLOUR_INDEXED || src.kind == IMAGE_COLOUR_INDEXED_GREY) {
                DWORD per = src.kind == IMAGE_COLOUR_INDEXED ? 3u : 1u;
                src.paletteEntries = static_cast<DWORD>(c.args[16].number);
                if (c.args[19].null || paletteBytes != src.paletteEntries * per ||
                    static_cast<DWORD>(c.args[17].number) != paletteBytes || src.paletteEntries > 256) {
                    why = "the image's palette length does not match its entries";
                    return -1;
                }
                src.palette = c.args[19].bytes.data();
            }
        }
    }
    if (!s->rendering)
        return 0;
    DrawPlaced(
        s, c.args[0].number, c.args[1].number, m, src.width, src.height,
        [&](int u, int v, int, int, BYTE rgb[3]) { return src.At(u, v, rgb); }, true);
    KrlPage &p = s->page;
    if (src.hasMask && p.ropKind == 3 && static_cast<BYTE>(p.rop >> 8) != 0xAA) {
        // A whole ROP4: its background byte where the mask is 0.
        ImageSource unmasked = src;
        unmasked.hasMask = false;
        WORD kind = p.ropKind;
        DWORD rop = p.rop;
        p.ropKind = 2;
        p.rop = rop >> 8 & 0xFF;
        DrawPlaced(
            s, c.args[0].number, c.args[1].number, m, src.width, src.height,
            [&](int u, int v, int, int, BYTE rgb[3]) {
                const BYTE *row = src.mask + static_cast<size_t>(v) * ((src.width + 7u) / 8u);
                return !(row[u >> 3] & (0x80 >> (u & 7))) && unmasked.At(u, v, rgb);
            },
            true);
        p.ropKind = kind;
        p.rop = rop;
    }
    return 0;
}

INT DrawImageMaskCall(KrlSession *s, const KrlCall &c, std::string &why)
{
    float mm[6];
    for (int i = 0; i < 6; ++i)
        mm[i] = static_cast<float>(c.args[2 + i].number);
    WORD width = static_cast<WORD>(c.args[8].number), height = static_cast<WORD>(c.args[9].number);
    bool whereZero = c.args[10].number != 0;
    if (static_cast<DWORD>(c.args[11].number) != (width + 7u) / 8u * height || c.args[12].null) {
        why = "the mask's length is not one bit a dot";
        return -1;
    }
    if (!s->rendering)
        return 0;
    DrawBitsInFill(s, c.args[0].number, c.args[1].number, mm, width, height, c.args[12].bytes.data(), (width + 7u) / 8u,
                   whereZero);
    return 0;
}

// Glyph records: outlines filled (bold also stroked by its strength, italic
// sheared), bitmaps put dot for dot at their origin.
INT DrawGlyph(KrlSession *s, const KrlCall &c, std::string &why)
{
    const std::vector<BYTE> &g = c.args[3].bytes;
    if (c.args[3].null || g.size() < sizeof(GlyphRecordHead)) {
        why = "the glyph record is missing";
        return -1;
    }
    GlyphRecordHead head;
    std::memcpy(&head, g.data(), sizeof(head));
    double gx = c.args[0].number, gy = c.args[1].number;
    if (head.kind == GLYPH_KIND_OUTLINE) {
        if (g.size() < 16) {
            why = "the glyph record is shorter than its head";
            return -1;
        }
        GlyphOutlineBody body;
        std::memcpy(&body, g.data() + 8, sizeof(body));
        size_t want = (16u + 8u * body.points + (body.codes + 1u) / 2u + 3u) & ~static_cast<size_t>(3);
        if (head.length != want || g.size() != want) {
            why = "the glyph record's length " + std::to_string(head.length) + " does not match its " +
                  std::to_string(body.points) + " points and " + std::to_string(body.codes) + " codes";
            return -1;
        }
        const BYTE *pts = g.data() + 16;
        const BYTE *codes = pts + 8u * body.points;
        double shear = head.italic ? 0.2 : 0;
        auto point = [&](DWORD i, double &x, double &y) {
            float v[2];
            std::memcpy(v, pts + 8u * i, 8);
            x = gx + v[0] - shear * v[1];
            y = gy + v[1];
        };
        // Check the codes against the points before drawing anything.
        DWORD used = 0;
        for (DWORD k = 0; k < body.codes; ++k) {
            BYTE code = (k & 1) ? (codes[k / 2] & 15) : (codes[k / 2] >> 4);
            DWORD need = code == GLYPH_SEG_MOVE || code == GLYPH_SEG_LINE ? 1 : code == GLYPH_SEG_BEZIER ? 3 : 0;
            if (code == GLYPH_SEG_END)
                break;
            if ((code != GLYPH_SEG_CLOSE && need == 0) || used + need > body.points ||
                (code != GLYPH_SEG_MOVE && used == 0)) {
                why = "the glyph record's segment " + std::to_string(k) + " (code " + std::to_string(code) +
                      ") does not fit its points";
                return -1;
            }
            used += need;
        }
        if (!s->rendering)
            return 0;
        KrlPage &p = s->page;
        KrlBrush savedPen = p.pen;
        FLOAT savedWidth = p.lineWidth;
        p.pen = p.fill;
        p.lineWidth = head.boldStrength;
        INT rc = PaintShape(
            s, head.boldStrength ? (PAINT_FILL | PAINT_STROKE) : PAINT_FILL,
            [&](cairo_t *cr) {
                DWORD at = 0;
                for (DWORD k = 0; k < body.codes; ++k) {
                    BYTE code = (k & 1) ? (codes[k / 2] & 15) : (codes[k / 2] >> 4);
                    double x, y, x2, y2, x3, y3;
                    if (code == GLYPH_SEG_END)
                        break;
                    if (code == GLYPH_SEG_MOVE) {
                        point(at++, x, y);
                        cairo_move_to(cr, x, y);
                    } else if (code == GLYPH_SEG_LINE) {
                        point(at++, x, y);
                        cairo_line_to(cr, x, y);
                    } else if (code == GLYPH_SEG_BEZIER) {
                        point(at, x, y);
                        point(at + 1, x2, y2);
                        point(at + 2, x3, y3);
                        at += 3;
                        cairo_curve_to(cr, x, y, x2, y2, x3, y3);
                    } else {
                        cairo_close_path(cr);
                    }
                }
            },
            why, true);
        p.pen = savedPen;
        p.lineWidth = savedWidth;
        return rc;
    }
    if (head.kind == GLYPH_KIND_BITMAP) {
        if (g.size() < 22) {
            why = "the glyph record is shorter than its head";
            return -1;
        }
        GlyphBitmapBody body;
        std::memcpy(&body, g.data() + 8, sizeof(body));
        size_t want = (static_cast<size_t>(body.height) * body.rowBytes + 25u) & ~static_cast<size_t>(3);
        if (head.length != want || g.size() != want || body.rowBytes < (body.width + 7u) / 8u) {
            why = "the glyph bitmap's length " + std::to_string(head.length) + " does not match its " +
                  std::to_string(body.height) + " rows of " + std::to_string(body.rowBytes) + " bytes";
            return -1;
        }
        if (!s->rendering)
            return 0;
        float mm[6] = {1, 0, 0, 1, 0, 0};
        DrawBitsInFill(s, gx + body.originX, gy + body.originY, mm, body.width, body.height, g.data() + 22,
                       body.rowBytes, false);
        return 0;
    }
    why = "the glyph record's kind " + std::to_string(head.kind) + " is neither outline nor bitmap";
    return -1;
}

}  // namespace

BYTE krl_Threshold(DWORD x, DWORD y)
{
    return kBayer.t[y & 15][x & 15];
}

void krl_UseWideInstructions(bool use)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    g_avx2 = use && HaveAvx2();
#else
    (void)use;
#endif
}

void krl_KeepGlyphMasks(bool keep)
{
    g_keepGlyphMasks = keep;
}

void krl_HalftoneRow(const BYTE *light, DWORD count, DWORD y, BYTE *bits)
{
    const BYTE *t = kBayer.t[y & 15];
    DWORD x = 0;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (g_avx2)
        x = HalftoneAvx2(light, count, t, bits);
#endif
    HalftonePortable(light, x, count, t, bits);
}

bool krl_BeginPage(KrlSession *s)
{
    KrlPage &p = s->page;
    krl_FreePage(&p);
    const PdlPageMode &mode = s->pageMode;
    double w = mode.width > 0 ? mode.width : mode.widthDots, h = mode.height > 0 ? mode.height : mode.heightDots;
    w = std::min(w, 30000.0);
    h = std::min(h, 30000.0);
    p.width = std::max(1, static_cast<int>(std::lround(w * s->renderX / 600.0)));
    p.height = std::max(1, static_cast<int>(std::lround(h * s->renderY / 600.0)));
    if (s->language == KRL_KRDL) {
        // The host module's raster: the page mode's rounded dots.
        p.width = std::max<int>(1, std::min<int>(mode.widthDots > 0 ? mode.widthDots : p.width, 30000));
        p.height = std::max<int>(1, std::min<int>(mode.heightDots > 0 ? mode.heightDots : p.height, 30000));
    }
    p.colour = s->language == KRL_PCLXL && mode.colourMode == PDL_PAGE_COLOUR;
    WORD resX = s->device.resolutionX ? s->device.resolutionX : 600;
    WORD resY = s->device.resolutionY ? s->device.resolutionY : 600;
    p.scaleX = static_cast<double>(s->renderX) / resX;
    p.scaleY = static_cast<double>(s->renderY) / resY;
    if (s->rendering) {
        // The pixels of the last page are kept for a page of the same size:
        // only the bands it touched are made white again.
        size_t rowBytes = static_cast<size_t>(p.width) * (p.colour ? 3 : 1);
        size_t bands = (static_cast<size_t>(p.height) + KRL_BAND_ROWS - 1) / KRL_BAND_ROWS;
        try {
            if (p.bandRowBytes == rowBytes && p.pixels.size() == rowBytes * p.height && p.bands.size() == bands) {
                for (size_t b = 0; b < bands; ++b) {
                    if (!p.bands[b])
                        continue;
                    size_t first = b * KRL_BAND_ROWS,
                           end = std::min(first + KRL_BAND_ROWS, static_cast<size_t>(p.height));
                    std::memset(&p.pixels[first * rowBytes], 255, (end - first) * rowBytes);
                    p.bands[b] = 0;
                }
            } else {
                p.bandRowBytes = 0;
                std::vector<BYTE>().swap(p.pixels);
                p.pixels.assign(rowBytes * p.height, 255);
                p.bands.assign(bands, 0);
                p.bandRowBytes = rowBytes;
            }
        } catch (...) {
            return false;
        }
    }
    // Each page starts with a zero axis, line width 0 and fill and draw mode 0,
    // and with the stroke attributes of the first page: a line drawn before
    // the page sets its cap, join or dash offset prints the same whatever page
    // came before it.
    std::fill(std::begin(p.axis), std::end(p.axis), 0.0);
    p.lineWidth = 0;
    p.fillMode = 0;
    p.drawMode = 0;
    const KrlPage fresh;
    p.lineCap = fresh.lineCap;
    p.lineJoin = fresh.lineJoin;
    p.miterLimit = fresh.miterLimit;
    p.dashes.clear();
    p.dashOffset = fresh.dashOffset;
    ResetClip(p);
    p.scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    p.path = cairo_create(p.scratch);
    p.hasPoint = false;
    p.open = true;
    return true;
}

void krl_FreePage(KrlPage *page)
{
    if (page->path)
        cairo_destroy(page->path);
    if (page->scratch)
        cairo_surface_destroy(page->scratch);
    page->path = nullptr;
    page->scratch = nullptr;
    DropClipMask(*page);
    page->open = false;
}

void krl_ReleasePage(KrlPage *page)
{
    krl_FreePage(page);
    std::vector<BYTE>().swap(page->pixels);
    std::vector<BYTE>().swap(page->bands);
    std::vector<BYTE>().swap(page->maskStore);
    std::vector<BYTE>().swap(page->clipMask);
    std::vector<BYTE>().swap(page->clipFill);
    std::vector<BYTE>().swap(page->clipSpare);
    page->glyphMasks.clear();
    page->glyphMaskBytes = 0;
    page->bandRowBytes = 0;
}

INT krl_Draw(KrlSession *s, const KrlCall &c, std::string &why)
{
    KrlPage &p = s->page;
    const char *sig = krl_Signature(c.entry);
    // Numbers beyond any page (or not numbers) are refused before cairo sees them.
    const double kReach = 1e7;
    for (size_t i = 0; sig[i]; ++i)
        if (sig[i] == 'f' && !(std::fabs(c.args[i].number) <= kReach)) {
            why = "argument " + std::to_string(i + 1) + " is not a number within reach of the page";
            return -1;
        }
    for (size_t i = 0; sig[i]; ++i)
        if (sig[i] == 'a')
            for (size_t k = 0; k + 4 <= c.args[i].bytes.size(); k += 4) {
                float f;
                std::memcpy(&f, c.args[i].bytes.data() + k, 4);
                if (!(std::fabs(f) <= kReach)) {
                    why = "argument " + std::to_string(i + 1) + " holds a number not within reach of the page";
                    return -1;
                }
            }
    auto F = [&](size_t i) { return c.args[i].number; };
    auto W = [&](size_t i) { return static_cast<DWORD>(c.args[i].number); };
    // State calls between pages only keep their values for the next page's use.
    bool onPage = p.open;
    switch (c.entry) {
    case PDL_INDEX_SetAxis:
        for (int i = 0; i < 6; ++i)
            p.axis[i] = F(i);
        return 0;
    case PDL_INDEX_InitClip: ResetClip(p); return 0;
    case PDL_INDEX_SetRectangleClip: {
        if (c.args[1].null || c.args[2].null) {
            why = "a clip corner is missing";
            return -1;
        }
        PdlPoint a, b;
        std::memcpy(&a, c.args[1].bytes.data(), 8);
        std::memcpy(&b, c.args[2].bytes.data(), 8);
        cairo_matrix_t m;
        if (!DeviceMatrix(p, m)) {
            ClipRect(p, 0, 0, 0, 0);
            return 0;
        }
        double ax = a.x, ay = a.y, bx = b.x, by = b.y;
        cairo_matrix_transform_point(&m, &ax, &ay);
        cairo_matrix_transform_point(&m, &bx, &by);
        ClipRect(p, ax, ay, bx, by);
        return 0;
    }
    case PDL_INDEX_ClipPath: {
        if (!onPage)
            return 0;
        if (!s->rendering) {
            // Nothing is painted, so the clip needs no mask.
            cairo_new_path(p.path);
            p.hasPoint = false;
            return 0;
        }
        // The current path filled becomes the clip (within the one there was).
        // The path is filled into an A8 surface of cairo's stride, then copied row by row
        // into a mask of exactly one byte a dot.
        // Both are made in buffers the session keeps from its last clip path.
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, p.width);
        std::vector<BYTE> &filled = p.clipFill;
        const size_t fillBytes = static_cast<size_t>(stride) * p.height;
        if (filled.size() == fillBytes)
            std::memset(filled.data(), 0, fillBytes);
        else
            filled.assign(fillBytes, 0);
        cairo_surface_t *surface =
            cairo_image_surface_create_for_data(filled.data(), CAIRO_FORMAT_A8, p.width, p.height, stride);
        cairo_t *cm = cairo_create(surface);
        cairo_set_antialias(cm, CAIRO_ANTIALIAS_NONE);
        cairo_identity_matrix(p.path);
        cairo_path_t *path = cairo_copy_path(p.path);
        cairo_append_path(cm, path);
        cairo_path_destroy(path);
        cairo_set_fill_rule(cm, p.fillMode == 2 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cm);
        cairo_destroy(cm);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        // Every byte of the new mask is written: the spare's old bytes do not matter.
        std::vector<BYTE> &mask = p.clipSpare;
        mask.resize(static_cast<size_t>(p.width) * p.height);
        for (int y = 0; y < p.height; ++y)
            std::memcpy(&mask[static_cast<size_t>(y) * p.width], &filled[static_cast<size_t>(y) * stride], p.width);
        if (!p.clipMask.empty())
            for (size_t i = 0; i < mask.size(); ++i)
                mask[i] = mask[i] && p.clipMask[i] ? 255 : 0;
        p.clipMask.swap(mask);  // the last mask, or an empty one, is the spare now
        cairo_new_path(p.path);
        p.hasPoint = false;
        return 0;
    }
    case PDL_INDEX_SetLineWidth:
        if (F(0) < 0) {
            why = "a line width below 0";
            return -1;
        }
        p.lineWidth = static_cast<FLOAT>(F(0));
        return 0;
    case PDL_INDEX_SetLineCap: p.lineCap = static_cast<WORD>(W(0)); return 0;
    case PDL_INDEX_SetLineJoin: p.lineJoin = static_cast<WORD>(W(0)); return 0;
    case PDL_INDEX_SetMiterLimit: p.miterLimit = static_cast<FLOAT>(F(0)); return 0;
    case PDL_INDEX_SetLineType: {
        std::vector<double> dashes;
        if (W(0) == 6) {
            double sum = 0;
            const float *d = c.args[3].null ? nullptr : Floats(c, 3);
            for (DWORD i = 0; d && i < W(2); ++i) {
                if (d[i] < 0) {
                    why = "a dash length below 0";
                    return -1;
                }
                sum += d[i];
                dashes.push_back(d[i]);
            }
            if (W(2) == 0 || sum <= 0) {
                why = "line type 6 needs dashes of some length";
                return -1;
            }
        }
        p.dashes = dashes;
        p.dashOffset = F(1);
        return 0;
    }
    case PDL_INDEX_AdjustStroke:
    case PDL_INDEX_SetGraphicsMode: return 0;
    case PDL_INDEX_SetFillMode: p.fillMode = static_cast<WORD>(W(0)); return 0;
    case PDL_INDEX_SetDrawMode: p.drawMode = static_cast<WORD>(W(0)); return 0;
    case PDL_INDEX_SetRopMode: {
        bool known;
        RopCode(static_cast<WORD>(W(0)), W(1), known);
        p.ropKind = static_cast<WORD>(W(0));
        p.rop = W(1);
        if (!known)
            why = "note: ROP kind " + std::to_string(W(0)) + " value " + std::to_string(W(1)) + " is drawn as copy";
        return 0;
    }
    case PDL_INDEX_SetPatternResolution: p.patternResolution = static_cast<WORD>(W(0)); return 0;
    case PDL_INDEX_SetSolidColor: {
        KrlBrush b;
        if (c.args[2].null || !ColourOf(c.args[2], W(1), b.fore)) {
            why = "colour kind " + std::to_string(W(1)) + " has no colour bytes";
            return -1;
        }
        SetBrush(p, W(0), b);
        return 0;
    }
    case PDL_INDEX_SetHatchPattern: {
        KrlBrush b;
        b.kind = KRL_BRUSH_HATCH;
        if (c.args[0].null || c.args[5].null || c.args[6].null || !ColourOf(c.args[5], W(2), b.fore) ||
            !ColourOf(c.args[6], W(3), b.back)) {
            why = "the hatch pattern's colours or style are not valid";
            return -1;
        }
        PdlPoint o;
        std::memcpy(&o, c.args[0].bytes.data(), 8);
        b.originX = static_cast<INT>(std::lround(o.x * p.scaleX));
        b.originY = static_cast<INT>(std::lround(o.y * p.scaleY));
        // The style byte comes as its high and low nibbles; a style past the
        // device's 1 to 7 is drawn as 1, the style of a brush that is no hatch.
        DWORD style = (W(4) & 0xF) * 16 + (W(8) & 0xF);
        if (W(4) > 15 || W(8) > 15 || style < 1 || style > 7) {
            why = "note: hatch style " + std::to_string(W(4)) + " " + std::to_string(W(8)) + " is drawn as style 1";
            style = 1;
        }
        b.hatchStyle = static_cast<BYTE>(style);
        b.opaqueBack = OpaqueBack(W(7));
        SetBrush(p, W(1), b);
        return 0;
    }
    case PDL_INDEX_SetMaskPattern: {
        KrlBrush b;
        b.kind = KRL_BRUSH_MASK;
        DWORD w = W(5), h = W(6);
        if (c.args[0].null || c.args[4].null || c.args[9].null || c.args[7].null || w == 0 || h == 0 || w > 256 ||
            h > 256 || !ColourOf(c.args[4], W(2), b.fore) || !ColourOf(c.args[9], W(8), b.back)) {
            why = "the mask pattern's size or colours are not valid";
            return -1;
        }
        PdlPoint o;
        std::memcpy(&o, c.args[0].bytes.data(), 8);
        b.originX = static_cast<INT>(std::lround(o.x * p.scaleX));
        b.originY = static_cast<INT>(std::lround(o.y * p.scaleY));
        b.width = static_cast<WORD>(w);
        b.height = static_cast<WORD>(h);
        b.opaqueBack = OpaqueBack(W(10));
        b.cells.resize(w * h);
        DWORD rowBytes = (w + 7) / 8;
        for (DWORD y = 0; y < h; ++y)
            for (DWORD x = 0; x < w; ++x)
                b.cells[y * w + x] = (c.args[7].bytes[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
        SetBrush(p, W(1), b);
        return 0;
    }
    case PDL_INDEX_SetRasterPattern: {
        KrlBrush b;
        b.kind = KRL_BRUSH_RASTER;
        // Rows of whole pixels, top row first, with no padding: three bytes
        // (blue, green, red) a pixel for colour, one light value for grey at
        // 8 bits or one bit a pixel (1 black) at 1 bit; the byte before the
        // length is 1 as the driver sends it (another value is noted).
        DWORD kind = W(2), bits = W(3), w = W(4), h = W(5), one = W(6), length = W(7);
        DWORD bpp = kind == IMAGE_COLOUR_RGB ? 24 : bits;
        DWORD rowBytes = (bpp * w + 7) / 8;
        if (c.args[0].null || c.args[8].null || w == 0 || h == 0 || w > 256 || h > 256 ||
            (kind != IMAGE_COLOUR_RGB && kind != IMAGE_COLOUR_GREY) || bits != (bpp == 24 ? 8 : bpp) ||
            (bpp != 1 && bpp != 8 && bpp != 24) || length != rowBytes * h) {
            why = "the raster pattern's size, bits or length are not valid";
            return -1;
        }
        if (one != 1)
            why = "note: the raster pattern's byte before the length is " + std::to_string(one) + ", not 1";
        PdlPoint o;
        std::memcpy(&o, c.args[0].bytes.data(), 8);
        b.originX = static_cast<INT>(std::lround(o.x * p.scaleX));
        b.originY = static_cast<INT>(std::lround(o.y * p.scaleY));
        b.width = static_cast<WORD>(w);
        b.height = static_cast<WORD>(h);
        b.cells.resize(static_cast<size_t>(w) * h * 3);
        const BYTE *d = c.args[8].bytes.data();
        for (DWORD y = 0; y < h; ++y)
            for (DWORD x = 0; x < w; ++x) {
                BYTE *cell = &b.cells[(static_cast<size_t>(y) * w + x) * 3];
                const BYTE *row = d + static_cast<size_t>(y) * rowBytes;
                if (bpp == 24) {
                    cell[0] = row[x * 3 + 2];
                    cell[1] = row[x * 3 + 1];
                    cell[2] = row[x * 3];
                } else if (bpp == 8) {
                    cell[0] = cell[1] = cell[2] = row[x];
                } else {
                    // One bit a cell, 1 black.
                    cell[0] = cell[1] = cell[2] = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
                }
            }
        SetBrush(p, W(1), b);
        return 0;
    }
    default: break;
    }

    // Path building and marking need the page's scratch context.
    if (!onPage || !p.path) {
        why = "no page is open";
        return -1;
    }
    switch (c.entry) {
    case PDL_INDEX_InitPath:
        cairo_new_path(p.path);
        p.hasPoint = false;
        return 0;
    case PDL_INDEX_ClosePath: cairo_close_path(p.path); return 0;
    case PDL_INDEX_MovePoint:
        if (UseAxis(p))
            cairo_move_to(p.path, F(0), F(1));
        p.hasPoint = true;
        return PathHealthy(p, why) ? 0 : -1;
    case PDL_INDEX_AddLinePath: {
        const float *v = c.args[1].null ? nullptr : Floats(c, 1);
        if (UseAxis(p))
            for (DWORD i = 0; v && i < W(0); ++i) {
                if (!p.hasPoint && i == 0)
                    cairo_move_to(p.path, v[0], v[1]);
                else
                    cairo_line_to(p.path, v[2 * i], v[2 * i + 1]);
            }
        p.hasPoint = p.hasPoint || W(0) > 0;
        return PathHealthy(p, why) ? 0 : -1;
    }
    case PDL_INDEX_AddBezierPath: {
        if (!p.hasPoint) {
            why = "a curve needs a current point";
            return -1;
        }
        const float *v = c.args[1].null ? nullptr : Floats(c, 1);
        if (UseAxis(p))
            for (DWORD i = 0; v && i < W(0); ++i)
                cairo_curve_to(p.path, v[6 * i], v[6 * i + 1], v[6 * i + 2], v[6 * i + 3], v[6 * i + 4], v[6 * i + 5]);
        return PathHealthy(p, why) ? 0 : -1;
    }
    case PDL_INDEX_AddRectanglePath: {
        if (!p.hasPoint) {
            why = "a rectangle needs a current point as its first corner";
            return -1;
        }
        if (UseAxis(p) && cairo_has_current_point(p.path)) {
            double x, y;
            cairo_get_current_point(p.path, &x, &y);
            cairo_rectangle(p.path, x, y, F(0) - x, F(1) - y);
        }
        return PathHealthy(p, why) ? 0 : -1;
    }
    case PDL_INDEX_AddEllipseArcPath:
    case PDL_INDEX_AddEllipseChordPath:
    case PDL_INDEX_AddEllipsePiePath: {
        float v[6];
        for (int i = 0; i < 6; ++i)
            v[i] = static_cast<float>(F(i));
        EllipseForm form = c.entry == PDL_INDEX_AddEllipseArcPath     ? FORM_ARC
                           : c.entry == PDL_INDEX_AddEllipseChordPath ? FORM_CHORD
                                                                      : FORM_PIE;
        if (UseAxis(p))
            EllipseShape(p.path, v, false, form);
        p.hasPoint = true;
        return PathHealthy(p, why) ? 0 : -1;
    }
    case PDL_INDEX_AddRoundRectanglePath:
        if (UseAxis(p))
            RoundRectangle(p.path, F(0), F(1), F(2), F(3), F(4), F(5));
        p.hasPoint = true;
        return PathHealthy(p, why) ? 0 : -1;
    case PDL_INDEX_DrawPath:
        if (s->rendering)
            PaintPath(s, DrawKinds(p));
        cairo_identity_matrix(p.path);
        cairo_new_path(p.path);
        p.hasPoint = false;
        return 0;
    case PDL_INDEX_DrawLine: {
        if (!s->rendering || c.args[1].null || W(0) == 0)
            return 0;
        const float *v = Floats(c, 1);
        return PaintShape(
            s, PAINT_STROKE,
            [&](cairo_t *cr) {
                cairo_move_to(cr, v[0], v[1]);
                for (DWORD i = 1; i < W(0); ++i)
                    cairo_line_to(cr, v[2 * i], v[2 * i + 1]);
            },
            why);
    }
    case PDL_INDEX_DrawBezier: {
        if (!s->rendering)
            return 0;
        const float *v = c.args[3].null ? nullptr : Floats(c, 3);
        return PaintShape(
            s, PAINT_STROKE,
            [&](cairo_t *cr) {
                cairo_move_to(cr, F(1), F(2));
                for (DWORD i = 0; v && i < W(0); ++i)
                    cairo_curve_to(cr, v[6 * i], v[6 * i + 1], v[6 * i + 2], v[6 * i + 3], v[6 * i + 4], v[6 * i + 5]);
            },
            why);
    }
    case PDL_INDEX_DrawRectangle:
        if (!s->rendering)
            return 0;
        return PaintShape(
            s, DrawKinds(p),
            [&](cairo_t *cr) {
                double l = std::min(F(0), F(2)), t = std::min(F(1), F(3));
                cairo_rectangle(cr, l, t, std::fabs(F(2) - F(0)), std::fabs(F(3) - F(1)));
            },
            why);
    case PDL_INDEX_DrawRoundRectangle:
        if (!s->rendering)
            return 0;
        return PaintShape(
            s, DrawKinds(p), [&](cairo_t *cr) { RoundRectangle(cr, F(0), F(1), F(2), F(3), F(4), F(5)); }, why);
    case PDL_INDEX_DrawCircleArc:
    case PDL_INDEX_DrawCirclePie:
    case PDL_INDEX_DrawEllipseArc:
    case PDL_INDEX_DrawEllipseChord:
    case PDL_INDEX_DrawEllipsePie: {
        if (!s->rendering)
            return 0;
        bool circle = c.entry == PDL_INDEX_DrawCircleArc || c.entry == PDL_INDEX_DrawCirclePie;
        float v[6] = {0, 0, 0, 0, 0, 0};
        for (size_t i = 0; i < c.args.size() && i < 6; ++i)
            v[i] = static_cast<float>(F(i));
        EllipseForm form = (c.entry == PDL_INDEX_DrawCirclePie || c.entry == PDL_INDEX_DrawEllipsePie) ? FORM_PIE
                           : c.entry == PDL_INDEX_DrawEllipseChord                                     ? FORM_CHORD
                                                                                                       : FORM_ARC;
        return PaintShape(
            s, DrawKinds(p), [&](cairo_t *cr) { EllipseShape(cr, v, circle, form); }, why);
    }
    case PDL_INDEX_DrawImage: return DrawImageCall(s, c, why);
    case PDL_INDEX_DrawImageMask: return DrawImageMaskCall(s, c, why);
    case PDL_INDEX_DrawDataFont: return DrawGlyph(s, c, why);
    default: why = "the call does not draw"; return -1;
    }
}

void krl_MakeSheet(KrlSession *s, bool blank)
{
    KrlPage &p = s->page;
    s->sheetWidth = static_cast<DWORD>(p.width);
    s->sheetHeight = static_cast<DWORD>(p.height);
    s->sheetStride = (s->sheetWidth + 7) / 8;
    // A page no drawing touched is all white, which halftones to no black bit.
    bool touched = std::find(p.bands.begin(), p.bands.end(), 1) != p.bands.end();
    if (blank || !s->rendering || p.pixels.empty() || !touched) {
        s->sheetBlank = true;
        return;
    }
    s->sheetBlank = false;
    DWORD width = s->sheetWidth, height = s->sheetHeight, stride = s->sheetStride;
    s->sheet.resize(static_cast<size_t>(stride) * height);
    std::vector<BYTE> grey(p.colour ? width : 0);
    for (DWORD first = 0; first < height; first += KRL_BAND_ROWS) {
        DWORD end = std::min<DWORD>(first + KRL_BAND_ROWS, height);
        BYTE *out = &s->sheet[static_cast<size_t>(first) * stride];
        if (!p.bands[first / KRL_BAND_ROWS]) {
            std::memset(out, 0, static_cast<size_t>(end - first) * stride);
            continue;
        }
        for (DWORD y = first; y < end; ++y, out += stride) {
            const BYTE *light = &p.pixels[static_cast<size_t>(y) * width * (p.colour ? 3 : 1)];
            if (p.colour) {
                GreyRow(light, width, grey.data());
                light = grey.data();
            }
            krl_HalftoneRow(light, width, y, out);
        }
    }
}

void krl_FillBlankSheet(KrlSession *s)
{
    if (!s->sheetBlank)
        return;
    s->sheet.assign(static_cast<size_t>(s->sheetStride) * s->sheetHeight, 0);
    s->sheetBlank = false;
}
