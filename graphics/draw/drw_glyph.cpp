// Glyph records as the device takes them: an outline record of points and
// 4-bit segment codes from the glyph's path, a bitmap record of the glyph's
// one-bit image, the glyph id of an outline, the font's em height in points
// and the strength of simulated bold.
#include "drw.h"

#include "gst.h"
#include "utl.h"

#include <cmath>
#include <cstring>

namespace {

// Byte offsets inside a record.
const DWORD kOutlinePoints = 16;  // the first point of an outline
const DWORD kBitmapRows = 22;     // the first row of a bitmap
// What fills a bitmap record after its rows.
const BYTE kBitmapFill = 0x11;
// The resolution text is measured at, and the string that switches the stronger bold.
const WORD kTextResolutionItem = 20;
const UINT kStrongBoldString = 18;
const int kStrongBoldChars = 81;

// Walks a glyph path as its record holds it: code 1 and the first point of a
// figure, code 4 before each Bézier triple, code 2 for each line point, code 5
// for a closed figure's end and code 6 last. put(code, point or null) sees every
// code and point in order; false when a Bézier record is not in threes or put
// refuses.
template <typename Put>
bool WalkOutline(PATHOBJ *path, Put put)
{
    PATHOBJ_vEnumStart(path);
    BOOL more = TRUE;
    while (more) {
        PATHDATA data{};
        more = PATHOBJ_bEnum(path, &data);
        if (!data.pptfx || data.count == 0)
            continue;
        const POINTFIX *p = data.pptfx;
        ULONG count = data.count;
        if (data.flags & PD_BEGINSUBPATH) {
            if (!put(GLYPH_SEG_MOVE, p))
                return false;
            ++p;
            --count;
        }
        if (data.flags & PD_BEZIERS) {
            if (count % 3 != 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            for (ULONG i = 0; i < count; i += 3)
                if (!put(GLYPH_SEG_BEZIER, nullptr) || !put(0, p + i) || !put(0, p + i + 1) || !put(0, p + i + 2))
                    return false;
        } else {
            for (ULONG i = 0; i < count; ++i)
                if (!put(GLYPH_SEG_LINE, p + i))
                    return false;
        }
        if ((data.flags & (PD_ENDSUBPATH | PD_CLOSEFIGURE)) == (PD_ENDSUBPATH | PD_CLOSEFIGURE) &&
            !put(GLYPH_SEG_CLOSE, nullptr))
            return false;
    }
    return put(GLYPH_SEG_END, nullptr);
}

// Reads a put of WalkOutline: code 0 is a point that follows a Bézier code.
struct OutlineCounter {
    DWORD points = 0, codes = 0;
    bool operator()(DWORD code, const POINTFIX *point)
    {
        if (code)
            ++codes;
        if (point)
            ++points;
        return points <= DRW_GLYPH_MAX_ITEMS && codes <= DRW_GLYPH_MAX_ITEMS;
    }
};

}  // namespace

LONG drw_IntegerHypot(LONG a, LONG b)
{
    ULONGLONG ua = a < 0 ? 0ull - static_cast<ULONGLONG>(static_cast<LONGLONG>(a)) : static_cast<ULONGLONG>(a);
    ULONGLONG ub = b < 0 ? 0ull - static_cast<ULONGLONG>(static_cast<LONGLONG>(b)) : static_cast<ULONGLONG>(b);
    if (ua == 0)
        return static_cast<LONG>(ub > 0x7FFFFFFFull ? 0x7FFFFFFFull : ub);
    if (ub == 0)
        return static_cast<LONG>(ua > 0x7FFFFFFFull ? 0x7FFFFFFFull : ua);
    // Both are at most 2^31, so the sum fits 64 bits.
    ULONGLONG sum = ua * ua + ub * ub;
    ULONGLONG r = static_cast<ULONGLONG>(std::sqrt(static_cast<double>(sum)));
    while (r > 0 && r * r >= sum)
        --r;
    while (r * r < sum)
        ++r;
    return static_cast<LONG>(r > 0x7FFFFFFFull ? 0x7FFFFFFFull : r);
}

LONG drw_ParseNumber(LPCWSTR text)
{
    if (!text)
        return 0;
    while (*text == u' ' || *text == u'\t')
        ++text;
    bool negative = false;
    if (*text == u'+' || *text == u'-')
        negative = *text++ == u'-';
    ULONG base = 10;
    if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text += 2;
    } else if (text[0] == u'0') {
        base = 8;
    }
    ULONGLONG value = 0;
    for (;; ++text) {
        ULONG digit;
        if (*text >= u'0' && *text <= u'9')
            digit = static_cast<ULONG>(*text - u'0');
        else if (*text >= u'a' && *text <= u'f')
            digit = static_cast<ULONG>(*text - u'a' + 10);
        else if (*text >= u'A' && *text <= u'F')
            digit = static_cast<ULONG>(*text - u'A' + 10);
        else
            break;
        if (digit >= base)
            break;
        value = value * base + digit;
        if (value > 0x80000000ull)
            value = 0x80000000ull;  // held at the range's edge, as C does
    }
    if (negative)
        return value >= 0x80000000ull ? static_cast<LONG>(-0x7FFFFFFF - 1) : -static_cast<LONG>(value);
    return value > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<LONG>(value);
}

FLOAT drw_GetFontPointSize(Pdev *pdev, FONTOBJ *font)
{
    if (!pdev || !font)
        return 0.0f;
    IFIMETRICS *ifi = FONTOBJ_pifi(font);
    XFORMOBJ *xform = FONTOBJ_pxoGetXform(font);
    WORD resolution = gdv_GetModelValue(pdev, kTextResolutionItem);
    if (!ifi || !xform || resolution == 0)
        return 0.0f;
    POINTL em{0, ifi->fwdUnitsPerEm};
    POINTFIX device{};
    if (!XFORMOBJ_bApplyXform(xform, XF_LTOFX, 1, &em, &device))
        return 0.0f;
    LONG length = drw_IntegerHypot(device.x, device.y);
    return static_cast<FLOAT>(static_cast<double>(length) * 0.0625 * 72.0 / resolution);
}

BYTE drw_BoldStrengthOf(DWORD systemClass, LONG k, FLOAT points, DWORD resolution)
{
    double c;
    if (systemClass == 1 || systemClass == 2)
        c = k ? 360.0 : 485.0;
    else if (k)
        c = 640.0;
    else
        return 0;
    double x = static_cast<double>(resolution) * static_cast<double>(points) * 100.0 / 600.0;
    if (!(x > 0.0))
        return 0;  // no size, or not a number
    double d;
    if (x > 2900.0) {
        d = (x - 2900.0) / 600.0 + 2900.0 / c;
        if (d > 247.0)
            d = 247.0;
    } else {
        d = x / c + 0.5;
    }
    DWORD strength = static_cast<DWORD>(d);
    return strength ? static_cast<BYTE>(strength + 8) : 0;
}

BYTE drw_GetBoldStrength(Pdev *pdev, FLOAT points)
{
    if (!pdev || !pdev->commandLayer)
        return 0;
    WCHAR text[kStrongBoldChars] = {};
    HMODULE resources = utl_GetResourceModule();
    LONG k = resources && LoadStringW(resources, kStrongBoldString, text, kStrongBoldChars) > 0 ? drw_ParseNumber(text)
                                                                                                : 0;
    return drw_BoldStrengthOf(pdev->commandLayer->systemClass, k, points,
                              gdv_GetModelValue(pdev, kTextResolutionItem));
}

BOOL drw_CountGlyphOutline(PATHOBJ *path, DWORD *points, DWORD *codes)
{
    if (!path || !points || !codes)
        return FALSE;
    OutlineCounter counter;
    if (!WalkOutline(path, [&](DWORD code, const POINTFIX *point) { return counter(code, point); }))
        return FALSE;
    *points = counter.points;
    *codes = counter.codes;
    return TRUE;
}

DWORD drw_OutlineRecordLength(DWORD points, DWORD codes)
{
    return (kOutlinePoints + 8 * points + (codes + 1) / 2 + 3) & ~3u;
}

BOOL drw_FillGlyphOutline(PATHOBJ *path, GlyphRecordHead *record)
{
    if (!path || !record)
        return FALSE;
    GlyphOutlineBody body;
    std::memcpy(&body, reinterpret_cast<const BYTE *>(record) + sizeof(GlyphRecordHead), sizeof(body));
    if (record->length < drw_OutlineRecordLength(body.points, body.codes))
        return FALSE;
    BYTE *base = reinterpret_cast<BYTE *>(record);
    BYTE *pointsAt = base + kOutlinePoints;
    BYTE *codesAt = pointsAt + 8u * body.points;
    DWORD points = 0, codes = 0;
    bool walked = WalkOutline(path, [&](DWORD code, const POINTFIX *point) {
        if (code) {
            if (codes >= body.codes)
                return false;
            BYTE &b = codesAt[codes / 2];
            b = static_cast<BYTE>((codes & 1) ? (b | code) : (code << 4));
            ++codes;
        }
        if (point) {
            if (points >= body.points)
                return false;
            FLOAT xy[2] = {static_cast<FLOAT>(point->x * 0.0625), static_cast<FLOAT>(point->y * 0.0625)};
            std::memcpy(pointsAt + 8u * points, xy, sizeof(xy));
            ++points;
        }
        return true;
    });
    return walked && points == body.points && codes == body.codes ? TRUE : FALSE;
}

GlyphRecordHead *drw_MakeOutlineRecord(PATHOBJ *path, BYTE boldStrength, BYTE italic, FLOAT emHeight)
{
    DWORD points = 0, codes = 0;
    if (!drw_CountGlyphOutline(path, &points, &codes))
        return nullptr;
    DWORD length = drw_OutlineRecordLength(points, codes);
    auto *record = static_cast<GlyphRecordHead *>(GlobalAlloc(GPTR, length));
    if (!record)
        return nullptr;
    record->kind = GLYPH_KIND_OUTLINE;
    record->boldStrength = boldStrength;
    record->italic = italic;
    record->length = length;
    GlyphOutlineBody body{emHeight, static_cast<WORD>(points), static_cast<WORD>(codes)};
    std::memcpy(reinterpret_cast<BYTE *>(record) + sizeof(GlyphRecordHead), &body, sizeof(body));
    if (!drw_FillGlyphOutline(path, record)) {
        GlobalFree(record);
        return nullptr;
    }
    return record;
}

INT drw_MakeBitmapRecord(const GLYPHBITS *bits, GlyphRecordHead **record)
{
    if (!record)
        return DRW_BITMAP_FAILED;
    *record = nullptr;
    if (!bits || bits->sizlBitmap.cx < 0 || bits->sizlBitmap.cy < 0)
        return DRW_BITMAP_FAILED;
    if (bits->sizlBitmap.cx > DRW_GLYPH_MAX_BITMAP_WIDTH || bits->sizlBitmap.cy > DRW_GLYPH_MAX_BITMAP_HEIGHT)
        return DRW_BITMAP_TOO_LARGE;
    DWORD width = static_cast<DWORD>(bits->sizlBitmap.cx), height = static_cast<DWORD>(bits->sizlBitmap.cy);
    DWORD rowBytes = (width + 7) >> 3;
    DWORD rows = rowBytes * height;  // at most 255 x 65,535
    DWORD length = (rows + 25) & ~3u;
    auto *made = static_cast<GlyphRecordHead *>(GlobalAlloc(GPTR, length));
    if (!made)
        return DRW_BITMAP_FAILED;
    made->kind = GLYPH_KIND_BITMAP;
    made->length = length;
    GlyphBitmapBody body{static_cast<FLOAT>(bits->ptlOrigin.x), static_cast<FLOAT>(bits->ptlOrigin.y),
                         static_cast<WORD>(height), static_cast<WORD>(width), static_cast<BYTE>(rowBytes), 1};
    BYTE *base = reinterpret_cast<BYTE *>(made);
    std::memcpy(base + sizeof(GlyphRecordHead), &body, sizeof(body));
    if (rows)
        std::memcpy(base + kBitmapRows, bits->aj, rows);
    std::memset(base + kBitmapRows + rows, kBitmapFill, length - kBitmapRows - rows);
    *record = made;
    return DRW_BITMAP_MADE;
}

DWORD drw_GlyphId(const FONTOBJ *font, WCHAR code)
{
    // Only the low 16 bits of the font's number fit beside the character code.
    return font ? (font->iUniq << 16) | static_cast<DWORD>(code) : static_cast<DWORD>(code);
}
