// The font engine: a TrueType face of a font file realized by FreeType at an
// em height in device pixels, its baseline turned by the escapement. It gives
// the font object's transform, its IFIMETRICS, glyph outlines (28.4 device
// units about the glyph's origin, y down) and one-bit glyph bitmaps, and the
// metrics the device context's text calls measure with. Outlines are loaded
// unhinted, so that outlines, bitmaps and advances all follow the same design.
#include "engine/eng_font_internal.h"

#include "plt/ddi.h"
#include "plt/fontobj.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <time.h>

namespace {

// Counts FtGlyph objects over all realizations; plt_LiveGlyphCount reports it.
std::atomic<size_t> g_liveGlyphs{0};

// One cached glyph in one mode. data points into path or bits of the same object, so a copy would
// point at another glyph's storage, and the constructor and destructor keep g_liveGlyphs in step.
struct FtGlyph {
    GLYPHDATA data{};
    PltDdiOwner<PATHOBJ> path;
    std::vector<ULONGLONG> bits;  // a GLYPHBITS with its rows (8-byte aligned storage)
    FtGlyph() { g_liveGlyphs++; }
    ~FtGlyph() { g_liveGlyphs--; }
    FtGlyph(const FtGlyph &) = delete;
    FtGlyph &operator=(const FtGlyph &) = delete;
};

// NO_BITMAP keeps FreeType from returning a bitmap embedded in the font, which ft_GetGlyph would
// reject because it needs an outline. ft_Advance loads with the same flags, so measured and drawn
// widths agree.
const FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

} // namespace

// A face at one size and angle, with a FreeType library of its own. The lock guards the face, its
// current transform and glyph slot, and the two caches. The metrics, ifi and xform are filled in
// by ft_Open and read afterwards without the lock.
struct FtRealization {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    double em = 0;
    double angle = 0;  // the escapement in radians, counter-clockwise
    LONG escapement = 0;
    PltDdiOwner<XFORMOBJ> xform;
    std::vector<ULONGLONG> ifi;  // IFIMETRICS with its names
    FntMetrics metrics{};
    std::mutex lock;
    std::map<HGLYPH, LONG> advances;
    // Keyed by mode and glyph, so an outline and a bitmap of the same glyph are separate entries.
    // The unique_ptr keeps each address fixed while the map grows, as callers hold pointers to the
    // data.
    std::map<std::pair<ULONG, HGLYPH>, std::unique_ptr<FtGlyph>> glyphs;
};

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
LONG ft_Round(double v)
{
    return static_cast<LONG>(std::lround(v));
}

// 26.6 FreeType units (y up) to 28.4 device units (y down).
POINTFIX ft_ToFix(double x, double y)
{
    // A pixel is 64 units in 26.6 and 16 in 28.4, hence the division by 4. The point (640, 128),
    // 10 pixels right and 2 up, becomes (160, -32).
    return POINTFIX{static_cast<FIX>(std::lround(x / 4.0)), static_cast<FIX>(std::lround(-y / 4.0))};
}

// Collects the figures of an outline as the engine's path builder takes them.
struct FtOutlineWalk {
    std::vector<PltPathFigure> figures;
    // Kept unrounded, because ft_ConicTo needs the start of its curve and FreeType passes just the
    // control and end points.
    double x = 0, y = 0;  // the current point in 26.6
};

// Starts a new figure for each contour. It is marked closed, as glyph contours are. The zero
// returned here and by the other callbacks tells FreeType to go on.
int ft_MoveTo(const FT_Vector *to, void *user)
{
    auto *walk = static_cast<FtOutlineWalk *>(user);
    PltPathFigure figure;
    figure.start = ft_ToFix((double)to->x, (double)to->y);
    figure.closed = true;
    walk->figures.push_back(figure);
    walk->x = (double)to->x;
    walk->y = (double)to->y;
    return 0;
}

// Joins consecutive segments of one kind into a single run: two lines and then a curve give a run
// of 2 points and a Bézier run of 3. Each curve adds three points, so Bézier runs stay multiples
// of three. Points that come before any figure are dropped.
void ft_AddPoints(FtOutlineWalk *walk, bool beziers, std::initializer_list<POINTFIX> points)
{
    if (walk->figures.empty())
        return;
    auto &runs = walk->figures.back().runs;
    if (runs.empty() || runs.back().beziers != beziers) {
        PltPathRun run;
        run.beziers = beziers;
        runs.push_back(run);
    }
    runs.back().points.insert(runs.back().points.end(), points);
}

int ft_LineTo(const FT_Vector *to, void *user)
{
    auto *walk = static_cast<FtOutlineWalk *>(user);
    ft_AddPoints(walk, false, {ft_ToFix((double)to->x, (double)to->y)});
    walk->x = (double)to->x;
    walk->y = (double)to->y;
    return 0;
}

// A quadratic curve as the cubic Bézier of the same shape.
int ft_ConicTo(const FT_Vector *control, const FT_Vector *to, void *user)
{
    auto *walk = static_cast<FtOutlineWalk *>(user);
    double cx = (double)control->x, cy = (double)control->y;
    double ex = (double)to->x, ey = (double)to->y;
    // Each cubic control point lies two thirds of the way from an end point to the quadratic
    // control point. From (0,0) through (96,96) to (192,0), they are (64,64) and (128,64), which
    // ft_ToFix turns into (16,-16) and (32,-16).
    POINTFIX c1 = ft_ToFix(walk->x + 2.0 / 3.0 * (cx - walk->x), walk->y + 2.0 / 3.0 * (cy - walk->y));
    POINTFIX c2 = ft_ToFix(ex + 2.0 / 3.0 * (cx - ex), ey + 2.0 / 3.0 * (cy - ey));
    ft_AddPoints(walk, true, {c1, c2, ft_ToFix(ex, ey)});
    walk->x = ex;
    walk->y = ey;
    return 0;
}

int ft_CubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
{
    auto *walk = static_cast<FtOutlineWalk *>(user);
    ft_AddPoints(walk, true,
                 {ft_ToFix((double)c1->x, (double)c1->y), ft_ToFix((double)c2->x, (double)c2->y),
                  ft_ToFix((double)to->x, (double)to->y)});
    walk->x = (double)to->x;
    walk->y = (double)to->y;
    return 0;
}

// Sets the face's transform to the escapement. The transform persists in the face and ft_Advance
// clears it, so this must run before each glyph load, with the font's lock held.
void ft_SetTurn(FtRealization *font)
{
    if (font->escapement == 0) {
        FT_Set_Transform(font->face, nullptr, nullptr);
        return;
    }
    double c = std::cos(font->angle), s = std::sin(font->angle);
    FT_Matrix m;
    // A counter-clockwise rotation in 16.16 fixed point with y up. At 90 degrees xx and yy are 0,
    // xy is -65536 and yx is 65536.
    m.xx = (FT_Fixed)std::lround(c * 65536.0);
    m.xy = (FT_Fixed)std::lround(-s * 65536.0);
    m.yx = (FT_Fixed)std::lround(s * 65536.0);
    m.yy = (FT_Fixed)std::lround(c * 65536.0);
    FT_Set_Transform(font->face, &m, nullptr);
}

// Stores where the name will lie, in bytes from the start of the IFIMETRICS, then appends it with
// a terminator. After a first name of "Arial", six WCHARs with its terminator, the next offset is
// base + 12.
void ft_AppendName(std::u16string &names, const std::u16string &name, PTRDIFF &offset, size_t base)
{
    offset = static_cast<PTRDIFF>(base + names.size() * sizeof(WCHAR));
    names += name;
    names.push_back(0);
}

// Widens each byte to one WCHAR; a null pointer gives an empty string. The cast to unsigned keeps
// bytes above 0x7F from being sign-extended.
std::u16string ft_Ascii(const char *text)
{
    std::u16string out;
    for (const char *p = text ? text : ""; *p; p++)
        out.push_back(static_cast<unsigned char>(*p));
    return out;
}

// Fixed pitch wins over the PANOSE digits. Without an OS/2 table, or with digits outside the
// tested range, a proportional face counts as FF_ROMAN.
BYTE ft_Family(const TT_OS2 *os2, bool fixed)
{
    if (fixed)
        return FF_MODERN;
    if (os2 && os2->panose[0] == PAN_FAMILY_TEXT_DISPLAY && os2->panose[1] >= 11 && os2->panose[1] <= 13)
        return FF_SWISS;
    return FF_ROMAN;
}

// The IFIMETRICS of the face (notional units) with its four names.
void ft_BuildIfi(FtRealization *font, const std::u16string &family, const std::u16string &faceName)
{
    FT_Face face = font->face;
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto *hhea = static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // The caller's names take precedence, so a font file listed under another family reports the
    // name it was requested by.
    std::u16string familyName = family.empty() ? ft_Ascii(face->family_name) : family;
    std::u16string style = ft_Ascii(face->style_name);
    std::u16string full = faceName.empty() ? familyName : faceName;
    IFIMETRICS ifi{};
    std::u16string names;
    ft_AppendName(names, familyName, ifi.dpwszFamilyName, sizeof(IFIMETRICS));
    ft_AppendName(names, style, ifi.dpwszStyleName, sizeof(IFIMETRICS));
    ft_AppendName(names, full, ifi.dpwszFaceName, sizeof(IFIMETRICS));
    ft_AppendName(names, full + u" " + style, ifi.dpwszUniqueName, sizeof(IFIMETRICS));
    size_t bytes = sizeof(IFIMETRICS) + names.size() * sizeof(WCHAR);
    ifi.cjThis = static_cast<ULONG>(bytes);
    bool fixed = FT_IS_FIXED_WIDTH(face);
    ifi.jWinCharSet = ANSI_CHARSET;
    ifi.jWinPitchAndFamily = static_cast<BYTE>((fixed ? FIXED_PITCH : VARIABLE_PITCH) | ft_Family(os2, fixed));
    ifi.usWinWeight = os2 ? os2->usWeightClass : FW_NORMAL;
    ifi.flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS |
                 FM_INFO_1BPP | FM_INFO_RIGHT_HANDED | (fixed ? FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH : 0);
    ifi.fsSelection = os2 ? static_cast<USHORT>(os2->fsSelection & (FM_SEL_ITALIC | FM_SEL_BOLD | FM_SEL_REGULAR)) : 0;
    ifi.fsType = os2 ? os2->fsType : 0;
    ifi.fwdUnitsPerEm = static_cast<FWORD>(face->units_per_EM);
    ifi.fwdLowestPPEm = 1;
    ifi.fwdWinAscender = os2 ? static_cast<FWORD>(os2->usWinAscent) : face->ascender;
    // The win descender is positive below the baseline, so the fallback negates FreeType's
    // descender, which is normally negative. The Mac descender below keeps its sign.
    ifi.fwdWinDescender = os2 ? static_cast<FWORD>(os2->usWinDescent) : static_cast<FWORD>(-face->descender);
    ifi.fwdMacAscender = hhea ? hhea->Ascender : face->ascender;
    ifi.fwdMacDescender = hhea ? hhea->Descender : face->descender;
    ifi.fwdMacLineGap = hhea ? hhea->Line_Gap : 0;
    if (os2) {
        ifi.fwdTypoAscender = os2->sTypoAscender;
        ifi.fwdTypoDescender = os2->sTypoDescender;
        ifi.fwdTypoLineGap = os2->sTypoLineGap;
        ifi.fwdAveCharWidth = os2->xAvgCharWidth;
        // Cap height and x-height exist in the OS/2 table from version 2 on.
        ifi.fwdCapHeight = os2->version >= 2 ? os2->sCapHeight : 0;
        ifi.fwdXHeight = os2->version >= 2 ? os2->sxHeight : 0;
        ifi.fwdSubscriptXSize = os2->ySubscriptXSize;
        ifi.fwdSubscriptYSize = os2->ySubscriptYSize;
        ifi.fwdSubscriptXOffset = os2->ySubscriptXOffset;
        ifi.fwdSubscriptYOffset = os2->ySubscriptYOffset;
        ifi.fwdSuperscriptXSize = os2->ySuperscriptXSize;
        ifi.fwdSuperscriptYSize = os2->ySuperscriptYSize;
        ifi.fwdSuperscriptXOffset = os2->ySuperscriptXOffset;
        ifi.fwdSuperscriptYOffset = os2->ySuperscriptYOffset;
        ifi.fwdStrikeoutSize = os2->yStrikeoutSize;
        ifi.fwdStrikeoutPosition = os2->yStrikeoutPosition;
        std::memcpy(ifi.achVendId, os2->achVendID, 4);
        std::memcpy(&ifi.panose, os2->panose, sizeof(ifi.panose));
    }
    ifi.fwdMaxCharInc = face->max_advance_width;
    ifi.fwdUnderscoreSize = face->underline_thickness;
    ifi.fwdUnderscorePosition = face->underline_position;
    // The character range comes from the metrics, so ft_FillMetrics has to run first, as it does
    // in ft_Open.
    const FntMetrics &m = font->metrics;
    ifi.chFirstChar = 0x20;
    ifi.chLastChar = 0xFF;
    ifi.chDefaultChar = 0x1F;
    ifi.chBreakChar = 0x20;
    ifi.wcFirstChar = m.firstChar;
    ifi.wcLastChar = m.lastChar;
    ifi.wcDefaultChar = m.defaultChar;
    ifi.wcBreakChar = m.breakChar;
    ifi.ptlBaseline = POINTL{1, 0};
    ifi.ptlAspect = POINTL{1, 1};
    ifi.ptlCaret = POINTL{0, 1};
    ifi.rclFontBox = RECTL{static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                           static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
    // Rounded up to whole 8-byte units for alignment. The names follow the structure directly,
    // which is where the offsets from ft_AppendName point.
    font->ifi.assign((bytes + 7) / 8, 0);
    std::memcpy(font->ifi.data(), &ifi, sizeof(ifi));
    std::memcpy(reinterpret_cast<BYTE *>(font->ifi.data()) + sizeof(ifi), names.data(),
                names.size() * sizeof(WCHAR));
}

void ft_FillMetrics(FtRealization *font)
{
    FT_Face face = font->face;
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto *hhea = static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // Pixels per design unit. With an em of 16, 2048 units per em, a win ascent of 1900 and a win
    // descent of 480, the ascent is 14.84, rounded to 15, the descent 3.75, rounded to 4, and the
    // internal leading 15 + 4 - 16 = 3.
    double scale = font->em / face->units_per_EM;
    FntMetrics &m = font->metrics;
    double winAscent = os2 ? os2->usWinAscent : face->ascender;
    double winDescent = os2 ? os2->usWinDescent : -face->descender;
    m.ascent = ft_Round(winAscent * scale);
    m.descent = ft_Round(winDescent * scale);
    // Computed from the rounded values so that the integers add up exactly.
    m.internalLeading = m.ascent + m.descent - ft_Round(font->em);
    double gap = 0;
    if (hhea)
        gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
    m.externalLeading = gap > 0 ? ft_Round(gap * scale) : 0;
    m.aveCharWidth = ft_Round((os2 ? os2->xAvgCharWidth : face->max_advance_width / 2) * scale);
    m.maxCharWidth = ft_Round(face->max_advance_width * scale);
    m.underlinePosition = ft_Round(-face->underline_position * scale);
    // At least one pixel, so the line does not vanish at small sizes; the strikeout gets the same
    // minimum.
    m.underlineThickness = std::max<LONG>(1, ft_Round(face->underline_thickness * scale));
    m.strikeoutPosition = ft_Round((os2 ? os2->yStrikeoutPosition : face->ascender / 3) * scale);
    m.strikeoutThickness = std::max<LONG>(1, ft_Round((os2 ? os2->yStrikeoutSize : face->underline_thickness) * scale));
    m.fixedPitch = FT_IS_FIXED_WIDTH(face);
    m.pitchAndFamily = ft_Family(os2, m.fixedPitch);
    m.weight = os2 ? os2->usWeightClass : FW_NORMAL;
    m.firstChar = os2 ? os2->usFirstCharIndex : 0x20;
    m.lastChar = os2 ? os2->usLastCharIndex : 0xFFFC;
    m.breakChar = 0x20;
    // The character just before the first one the font covers, so 0x20 gives 0x1F; a first
    // character of 0 stays 0.
    m.defaultChar = m.firstChar > 0 ? static_cast<WCHAR>(m.firstChar - 1) : 0;
}

// The glyph's data in a mode, loaded on first use; null when FreeType fails.
GLYPHDATA *ft_GetGlyph(void *realization, ULONG mode, HGLYPH hg)
{
    auto *font = static_cast<FtRealization *>(realization);
    if (mode != FO_PATHOBJ && mode != FO_GLYPHBITS)
        return nullptr;
    // Held to the end, as loading and rendering both work in the face's single glyph slot.
    std::lock_guard<std::mutex> hold(font->lock);
    auto key = std::make_pair(mode, hg);
    auto found = font->glyphs.find(key);
    if (found != font->glyphs.end())
        return &found->second->data;
    if (hg >= static_cast<HGLYPH>(font->face->num_glyphs))
        return nullptr;
    // The outline and bitmap come out turned, while the linear advance and the slot's metrics stay
    // those of the upright glyph.
    ft_SetTurn(font);
    FT_Error error = FT_Load_Glyph(font->face, hg, kLoadFlags);
    // Failures are not cached, so the next request tries again.
    if (error || font->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return nullptr;
    FT_GlyphSlot slot = font->face->glyph;
    auto glyph = std::make_unique<FtGlyph>();
    GLYPHDATA &d = glyph->data;
    d.hg = hg;
    double advance = slot->linearHoriAdvance / 65536.0;
    // The advance is rounded to whole pixels before it is turned, matching ft_Advance. 7.6 pixels
    // become 8, and fxD is 8 * 16 = 128.
    LONG whole = ft_Round(advance);
    d.fxD = whole * 16;
    d.fxA = static_cast<FIX>(std::lround(slot->metrics.horiBearingX / 4.0));
    d.fxAB = static_cast<FIX>(std::lround((slot->metrics.horiBearingX + slot->metrics.width) / 4.0));
    d.fxInkTop = static_cast<FIX>(std::lround(slot->metrics.horiBearingY / 4.0));
    d.fxInkBottom = static_cast<FIX>(std::lround((slot->metrics.horiBearingY - slot->metrics.height) / 4.0));
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Rounded outward so the box covers all the ink, with top and bottom swapped by the change to
    // y down. A yMax of 650 is 10.16 pixels up, giving a top of -11.
    d.rclInk = RECTL{static_cast<LONG>(std::floor(box.xMin / 64.0)), static_cast<LONG>(std::floor(-box.yMax / 64.0)),
                     static_cast<LONG>(std::ceil(box.xMax / 64.0)), static_cast<LONG>(std::ceil(-box.yMin / 64.0))};
    // The turned advance in 32.32 fixed point, hence the factor 2^32. y is negated because device
    // y grows downward: at 90 degrees a whole of 8 gives x = 0 and y = -8 pixels.
    d.ptqD.x.QuadPart = static_cast<LONGLONG>(std::llround(whole * std::cos(font->angle) * 4294967296.0));
    d.ptqD.y.QuadPart = static_cast<LONGLONG>(std::llround(-whole * std::sin(font->angle) * 4294967296.0));
    if (mode == FO_PATHOBJ) {
        FtOutlineWalk walk;
        FT_Outline_Funcs funcs{};
        funcs.move_to = ft_MoveTo;
        funcs.line_to = ft_LineTo;
        funcs.conic_to = ft_ConicTo;
        funcs.cubic_to = ft_CubicTo;
        if (FT_Outline_Decompose(&slot->outline, &funcs, &walk))
            return nullptr;
        // glyph keeps ownership of the path; the data just points to it.
        glyph->path = plt_MakePath(walk.figures);
        if (!glyph->path)
            return nullptr;
        d.gdf.ppo = glyph->path.get();
    } else {
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO))
            return nullptr;
        const FT_Bitmap &bm = slot->bitmap;
        LONG width = static_cast<LONG>(bm.width), height = static_cast<LONG>(bm.rows);
        bool blank = width <= 0 || height <= 0;
        // A glyph without ink, such as a space, gets a one-pixel bitmap with its bit clear rather
        // than an empty size.
        LONG w = blank ? 1 : width, h = blank ? 1 : height;
        size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
        // Rows are packed to whole bytes: 10 by 12 pixels take 2 bytes a row and 24 in all, after
        // the GLYPHBITS header.
        size_t bytes = offsetof(GLYPHBITS, aj) + rowBytes * static_cast<size_t>(h);
        glyph->bits.assign((std::max(bytes, sizeof(GLYPHBITS)) + 7) / 8, 0);
        auto *gb = reinterpret_cast<GLYPHBITS *>(glyph->bits.data());
        // FreeType measures bitmap_top upward from the baseline, so it is negated for y down.
        gb->ptlOrigin = blank ? POINTL{0, 0} : POINTL{slot->bitmap_left, -slot->bitmap_top};
        gb->sizlBitmap = SIZEL{w, h};
        if (!blank) {
            for (LONG y = 0; y < h; y++) {
                // Copies rows from the top down for either sign of pitch. With a negative pitch
                // the top row lies last in memory: for pitch -4 and 3 rows, y = 0 reads at offset
                // 8 and y = 2 at offset 0. rowBytes leaves out any padding FreeType added.
                const unsigned char *row = bm.buffer + (bm.pitch >= 0 ? y : y - h + 1) * bm.pitch;
                std::memcpy(gb->aj + y * rowBytes, row, rowBytes);
            }
        }
        d.gdf.pgb = gb;
    }
    // Taken before the move empties glyph. The pointer stays valid until ft_Close clears the
    // cache.
    GLYPHDATA *answer = &glyph->data;
    font->glyphs[key] = std::move(glyph);
    return answer;
}

IFIMETRICS *ft_GetIfi(void *realization)
{
    auto *font = static_cast<FtRealization *>(realization);
    return reinterpret_cast<IFIMETRICS *>(font->ifi.data());
}

void ft_Release(void *realization)
{
    ft_Close(static_cast<FtRealization *>(realization));
}

// The glyph loads timed while a program asks (plt_TimeFontGlyphs).
std::atomic<bool> g_timeGlyphs{false};
// A running total over all threads and fonts. Turning timing on or off does not reset it, so a
// caller measures by the difference of two readings.
std::atomic<unsigned long long> g_glyphNanoseconds{0};

// The calling thread's CPU time in nanoseconds.
unsigned long long ft_ThreadNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<unsigned long long>(t.tv_sec) * 1000000000ull + static_cast<unsigned long long>(t.tv_nsec);
}

// The glyph entry of kFtOps. With timing on it counts CPU time of the calling thread, so time
// spent blocked on the font's lock is left out.
GLYPHDATA *ft_GlyphOp(void *realization, ULONG mode, HGLYPH hg)
{
    if (!g_timeGlyphs.load(std::memory_order_relaxed))
        return ft_GetGlyph(realization, mode, hg);
    unsigned long long start = ft_ThreadNanoseconds();
    GLYPHDATA *data = ft_GetGlyph(realization, mode, hg);
    g_glyphNanoseconds += ft_ThreadNanoseconds() - start;
    return data;
}

// The address of this table also marks font objects of this engine; ft_Realization compares
// against it.
const FntOps kFtOps = {ft_GlyphOp, ft_GetIfi, ft_Release};

} // namespace

FtRealization *ft_Open(const std::string &file, double emPixels, LONG escapement, const std::u16string &family,
                       const std::u16string &face)
{
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(emPixels > 0) || emPixels > 100000.0)
        return nullptr;
    auto font = std::make_unique<FtRealization>();
    if (FT_Init_FreeType(&font->library))
        return nullptr;
    // The tests rely on short-circuit order: the face is examined after it has opened. At 72 dpi a
    // point is a pixel, so the 26.6 size is the em in pixels times 64, 800 for 12.5.
    if (FT_New_Face(font->library, file.c_str(), 0, &font->face) || !FT_IS_SCALABLE(font->face) ||
        font->face->units_per_EM == 0 ||
        FT_Set_Char_Size(font->face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0)), 72, 72) ||
        FT_Select_Charmap(font->face, FT_ENCODING_UNICODE)) {
        // release() hands the object to ft_Close, because deleting it alone would leave the
        // FreeType face and library open.
        ft_Close(font.release());
        return nullptr;
    }
    font->em = emPixels;
    font->escapement = escapement;
    // The escapement is in tenths of a degree: 900 gives pi/2.
    font->angle = escapement * (3.14159265358979323846 / 1800.0);
    double s = emPixels / font->face->units_per_EM;
    double c = std::cos(font->angle), n = std::sin(font->angle);
    // Notional space is the face's design space (y up); device space is y down.
    XFORML m{};
    // Scale, turn and y flip in one matrix. At escapement 0 with an em of 20 and 2048 units per
    // em, the design point (0, 1024) lands at (0, -10), above the baseline.
    m.eM11 = static_cast<FLOATL>(s * c);
    m.eM12 = static_cast<FLOATL>(-s * n);
    m.eM21 = static_cast<FLOATL>(-s * n);
    m.eM22 = static_cast<FLOATL>(-s * c);
    font->xform = plt_MakeXform(m);
    // Metrics go first because ft_BuildIfi reads the character range from them.
    ft_FillMetrics(font.get());
    ft_BuildIfi(font.get(), family, face);
    return font.release();
}

// Accepts null and a partly opened font. The face goes before its library, since FT_Done_FreeType
// also destroys faces still open. All GLYPHDATA and IFIMETRICS pointers obtained from the font end
// here.
void ft_Close(FtRealization *font)
{
    if (!font)
        return;
    font->glyphs.clear();
    if (font->face)
        FT_Done_Face(font->face);
    if (font->library)
        FT_Done_FreeType(font->library);
    delete font;
}

// Finds the em whose ascent plus descent fills the requested cell. It measures at an em of 1000,
// where rounding matters little: if the cell there is 1164, a 16-pixel cell needs an em of about
// 13.75. Returns 0 when the file does not open or has no height.
double ft_EmForCell(const std::string &file, double cellPixels)
{
    FtRealization *font = ft_Open(file, 1000.0, 0, u"", u"");
    if (!font)
        return 0;
    double cell = font->metrics.ascent + font->metrics.descent;
    ft_Close(font);
    return cell > 0 ? cellPixels * 1000.0 / cell : 0;
}

// Looks up the Unicode charmap selected by ft_Open. Characters the face lacks give 0, the missing
// glyph.
HGLYPH ft_Glyph(FtRealization *font, char32_t ch)
{
    std::lock_guard<std::mutex> hold(font->lock);
    return FT_Get_Char_Index(font->face, ch);
}

LONG ft_Advance(FtRealization *font, HGLYPH glyph)
{
    std::lock_guard<std::mutex> hold(font->lock);
    auto found = font->advances.find(glyph);
    if (found != font->advances.end())
        return found->second;
    LONG answer = 0;
    // Clears the turn left by ft_GetGlyph, since this is the advance along the baseline. A failed
    // load is remembered as 0.
    FT_Set_Transform(font->face, nullptr, nullptr);
    if (!FT_Load_Glyph(font->face, glyph, kLoadFlags))
        answer = ft_Round(font->face->glyph->linearHoriAdvance / 65536.0);
    font->advances[glyph] = answer;
    return answer;
}

const FntMetrics &ft_Metrics(FtRealization *font)
{
    return font->metrics;
}

// The object borrows the realization's transform and carries the realization with kFtOps, whose
// release entry closes it. The realization must therefore outlive the object's use of both.
FntObject *ft_NewFontObject(FtRealization *font, ULONG face, FLONG type, SIZE resolution)
{
    FntObject *object = fnt_NewObject(face, type, font->xform.get(), &kFtOps, font);
    object->fo.sizLogResPpi = resolution;
    object->fo.cxMax = static_cast<ULONG>(std::max<LONG>(1, font->metrics.maxCharWidth));
    return object;
}

// Gives null for font objects of other engines, whose realization pointer must not be cast to this
// type.
FtRealization *ft_Realization(FONTOBJ *font)
{
    FntObject *object = fnt_Object(font);
    return object && object->ops == &kFtOps ? static_cast<FtRealization *>(object->realization) : nullptr;
}

std::string plt_BuildFontDir()
{
    return PLT_FONT_DIR;
}

std::string plt_BuildFontFile(const std::string &name)
{
    return plt_BuildFontDir() + "/" + name;
}

// Null when the file cannot be realized. Otherwise the realization passes to the font object and
// is not closed here.
PltFontObject plt_MakeRealizedFont(const PltFontDesc &desc)
{
    FtRealization *font = ft_Open(desc.file, desc.emPixels, desc.escapement, desc.family, desc.face);
    if (!font)
        return nullptr;
    return PltFontObject(&ft_NewFontObject(font, desc.iFace, desc.type, desc.resolution)->fo);
}

// For a font of another engine the character code itself serves as the glyph handle.
HGLYPH plt_FontGlyph(FONTOBJ *font, WCHAR ch)
{
    FtRealization *r = ft_Realization(font);
    return r ? ft_Glyph(r, ch) : static_cast<HGLYPH>(ch);
}

// Whole pixels along the baseline whatever the escapement; 0 for a font of another engine.
LONG plt_FontAdvance(FONTOBJ *font, HGLYPH glyph)
{
    FtRealization *r = ft_Realization(font);
    return r ? ft_Advance(r, glyph) : 0;
}

size_t plt_LiveGlyphCount()
{
    return g_liveGlyphs.load();
}

void plt_TimeFontGlyphs(bool on)
{
    g_timeGlyphs = on;
}

unsigned long long plt_FontGlyphNanoseconds()
{
    return g_glyphNanoseconds.load();
}
