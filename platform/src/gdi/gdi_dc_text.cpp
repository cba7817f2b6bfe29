// Fonts and text on device contexts: CreateFontIndirectW, the realization of
// the selected font for a device context (the face the mapper chooses, at the
// em height the context's transform gives), the text state, and TextOutW,
// ExtTextOutW, DrawTextW, GetTextExtentPoint32W and GetTextMetricsW. On a
// printer context the text reaches the driver's DrvTextOut as GDI hands it
// over: glyph positions for proportional text, ulCharInc for fixed pitch,
// underline and strike-out as extra rectangles, the opaque box when asked.
#include "engine/eng_font_internal.h"
#include "gdi_dc.h"
#include "gdi_internal.h"

#include "plt/fontobj.h"
#include "plt/fonts.h"
#include "plt/gdi.h"
#include "plt/gdihost.h"
#include "plt/system.h"
#include "plt/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

const double kPi = 3.14159265358979323846;

// A realized font, shared by the calls that draw or measure with it.
struct TextFont {
    // The destructor frees this object, and the face goes with it, so the face must not be used
    // once the last shared pointer to the font is gone.
    FntObject *object = nullptr;
    FtRealization *face = nullptr;  // owned by object
    // The logical font that first caused this realization. A later one that differs only in, say,
    // underline can share the entry, so such attributes are read again from the context.
    LOGFONTW lf{};
    PltMappedFace mapped;
    double em = 0;
    ~TextFont() { fnt_FreeObject(object); }
};

// Guards g_realized, both the lookup and the insertion in Realize.
std::mutex g_fontLock;
std::map<std::string, std::shared_ptr<TextFont>> g_realized;
const size_t kMaxRealized = 32;

// The logical font is read back from the bytes CreateFontIndirectW stored. With no font selected,
// or an object of another kind or size, the result is all zeros but for a normal weight, which
// Realize takes as an unnamed face at the default height.
LOGFONTW SelectedFont(const DcState &state)
{
    LOGFONTW lf{};
    std::vector<BYTE> bytes;
    int kind = 0;
    if (state.font && gob_ObjectData(state.font, &kind, &bytes) && kind == PLT_GDI_FONT && bytes.size() == sizeof lf)
        std::memcpy(&lf, bytes.data(), sizeof lf);
    else
        lf.lfWeight = FW_NORMAL;
    return lf;
}

// Device pixels of one logical unit (the transform's mean scale).
double DeviceScale(const DcState &state)
{
    XFORM x = gdc_WorldToDevice(state);
    // The square root of the determinant's size is the scale that keeps areas right, whatever the
    // rotation or mirroring: factors of 2 and -2 give 2. A transform that collapses to nothing
    // gives 1, so callers can divide by the result.
    double s = std::sqrt(std::fabs((double)x.eM11 * x.eM22 - (double)x.eM12 * x.eM21));
    return s > 0 ? s : 1.0;
}

// The device's own resolution is used for a host context that reports one in both directions;
// otherwise the screen's serves for both.
SIZE Resolution(HDC dc)
{
    DcTarget target{};
    if (plt_IsHostDc(dc) && gdh_DrawTarget(dc, &target) && target.gdiInfo.ulLogPixelsX && target.gdiInfo.ulLogPixelsY)
        return SIZE{(LONG)target.gdiInfo.ulLogPixelsX, (LONG)target.gdiInfo.ulLogPixelsY};
    // Falling back to the screen is not a failure, so no error from the attempt above is left
    // behind for the caller to see.
    SetLastError(ERROR_SUCCESS);
    return SIZE{plt_ScreenDpi(), plt_ScreenDpi()};
}

// The selected font realized for the context; null (with the last error) when
// no face can be realized.
std::shared_ptr<TextFont> Realize(HDC dc, const DcState &state)
{
    LOGFONTW lf = SelectedFont(state);
    PltMappedFace face;
    // The name ends at its first null or at the end of the array, so a name that fills all of
    // lfFaceName is not read past.
    std::u16string name(lf.lfFaceName, std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0'));
    if (!plt_MapFace(name, lf.lfWeight, lf.lfItalic != 0, lf.lfPitchAndFamily, &face)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    SIZE res = Resolution(dc);
    double scale = DeviceScale(state);
    double em = 0;
    // A negative height is the em height itself, a positive one is the height of the whole cell
    // and has to be turned into an em for this face, and zero means 12 points: at 600 pixels per
    // inch that is 600 * 12 / 72 = 100 pixels.
    if (lf.lfHeight < 0)
        em = -(double)lf.lfHeight * scale;
    else if (lf.lfHeight > 0)
        em = ft_EmForCell(face.file, lf.lfHeight * scale);
    else
        em = res.cy * 12.0 / 72.0;
    // Written as a negated comparison so that a NaN is refused along with zero and negative sizes.
    if (!(em > 0) || em > 100000.0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The key holds what shapes the realization: file, size, turn, simulations, resolution and
    // full name. The size is rounded to 1/64 pixel, so sizes closer than that can share an entry.
    // The remainder keeps its sign, so -900 and 2700 are separate entries though they point the
    // same way.
    std::string key = face.file + "|" + std::to_string(std::lround(em * 64)) + "|" +
                      std::to_string(lf.lfEscapement % 3600) + "|" + (face.simBold ? "b" : "") +
                      (face.simItalic ? "i" : "") + "|" + std::to_string(res.cx) + "x" + std::to_string(res.cy) +
                      "|" + std::string(reinterpret_cast<const char *>(face.fullName.data()),
                                        face.fullName.size() * sizeof(WCHAR));
    // The lock is held until the new font is stored, so two threads asking for the same font
    // cannot both open it.
    std::lock_guard<std::mutex> hold(g_fontLock);
    auto found = g_realized.find(key);
    if (found != g_realized.end())
        return found->second;
    FtRealization *ft = ft_Open(face.file, em, lf.lfEscapement % 3600, face.family, face.fullName);
    if (!ft) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto font = std::make_shared<TextFont>();
    FLONG type = FO_TYPE_TRUETYPE | (face.simBold ? FO_SIM_BOLD : 0) | (face.simItalic ? FO_SIM_ITALIC : 0);
    font->face = ft;
    font->object = ft_NewFontObject(ft, 1, type, res);
    font->lf = lf;
    font->mapped = face;
    font->em = em;
    // The whole cache is dropped at once when it is full; there is no order of use to keep.
    if (g_realized.size() >= kMaxRealized)
        g_realized.clear();  // the calls still using one keep it alive
    // Only a finished font is stored, so a failed open is tried again on the next call.
    g_realized[key] = font;
    return font;
}

// The glyphs of a string and their advances along the baseline in device pixels.
struct Layout {
    std::vector<HGLYPH> glyphs;
    std::vector<LONG> at;  // each glyph's offset from the first along the baseline
    LONG total = 0;
};

// Places each character's glyph one after another along an unturned baseline; TextToDriver turns
// the offsets afterwards. With dx the caller's logical advances replace the face's own, and scale
// is used only then. No characters give an empty layout with a total of 0, and text is not read.
Layout MakeLayout(TextFont &font, LPCWSTR text, UINT count, const INT *dx, double scale)
{
    Layout layout;
    double sum = 0;
    LONG along = 0;
    for (UINT i = 0; i < count; i++) {
        HGLYPH g = ft_Glyph(font.face, text[i]);
        layout.glyphs.push_back(g);
        layout.at.push_back(along);
        if (dx) {
            // The exact sum is rounded, not each advance, so errors do not pile up. Advances of 3,
            // 3 and 3 at scale 1.5 place the glyphs at 0, 5 and 9 with a total of 14; rounding
            // each one would give 15.
            sum += dx[i] * scale;
            along = (LONG)std::lround(sum);
        } else {
            along += ft_Advance(font.face, g);
        }
    }
    layout.total = along;
    return layout;
}

LONG ToLogical(double device, double scale)
{
    return (LONG)std::lround(device / scale);
}

// A mirroring transform can turn a rectangle's corners round, while code further on expects left
// before right and top before bottom.
RECTL Ordered(RECTL r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

RECTL DeviceRect(const DcState &state, const RECT &r)
{
    DcFix a = gdc_ToDevice(state, r.left, r.top), b = gdc_ToDevice(state, r.right, r.bottom);
    // Device coordinates come in sixteenths of a pixel, so 40 is 2.5 pixels and rounds to 3.
    return Ordered(RECTL{(LONG)std::lround(a.x / 16.0), (LONG)std::lround(a.y / 16.0), (LONG)std::lround(b.x / 16.0),
                         (LONG)std::lround(b.y / 16.0)});
}

// COLORREF keeps red in its lowest byte, while the value for the driver's brush has red in bits 16
// to 23: pure red goes from 0x0000FF to 0xFF0000.
ULONG DeviceColour(COLORREF c)
{
    return (ULONG)GetRValue(c) << 16 | (ULONG)GetGValue(c) << 8 | GetBValue(c);
}

// The direction flags of a baseline turned by escapement (tenths of a degree).
FLONG Direction(LONG escapement)
{
    // The remainder of a negative number is negative in C++, so a full turn is added and the
    // remainder taken again: -900 becomes 2700, straight down. Angles that are not quarter turns
    // get no flag, and TextToDriver then gives every glyph its own position.
    switch (((escapement % 3600) + 3600) % 3600) {
    case 0:
        return SO_HORIZONTAL;
    case 1800:
        return SO_HORIZONTAL | SO_REVERSED;
    case 2700:
        return SO_VERTICAL;
    case 900:
        return SO_VERTICAL | SO_REVERSED;
    default:
        return 0;
    }
}

// Draws one run of text through the driver. It realizes the font, lays out the glyphs, finds the
// baseline's origin from the alignment, and then builds the string object, rectangles, clip and
// brushes that the driver call takes. The context's state is changed only where the current
// position moves.
BOOL TextToDriver(HDC dc, DcDrawing *d, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count,
              const INT *dx)
{
    DcTarget target{};
    if (!gdh_DrawTarget(dc, &target))
        return FALSE;
    DcState &state = d->now;
    std::shared_ptr<TextFont> font = Realize(dc, state);
    if (!font)
        return FALSE;
    LOGFONTW lf = SelectedFont(state);  // underline and strike-out are the logical font's
    double scale = DeviceScale(state);
    const FntMetrics &m = ft_Metrics(font->face);
    LONG escapement = font->lf.lfEscapement % 3600;
    double angle = escapement * kPi / 1800.0;
    // Device y grows downwards, hence the minus sign. At an escapement of 900 the baseline
    // direction is (0, -1), straight up the page, and down from the baseline is (1, 0), to the
    // right.
    double ux = std::cos(angle), uy = -std::sin(angle);  // along the baseline
    double vx = std::sin(angle), vy = std::cos(angle);   // down from the baseline
    Layout layout = MakeLayout(*font, text, count, dx, scale);

    UINT align = state.textAlign;
    // In a right-to-left layout the text's leading edge is its right.
    if ((state.layout & LAYOUT_RTL) && (align & TA_CENTER) != TA_CENTER)
        align ^= TA_RIGHT;
    // With TA_UPDATECP the caller's x and y are ignored and the text starts at the current
    // position.
    POINT ref = (align & TA_UPDATECP) ? state.current : POINT{x, y};
    // The result is dropped on purpose: it clears what earlier conversions left, so the check
    // below speaks only for this one.
    gdc_TakeOutOfRange();
    DcFix r = gdc_ToDevice(state, ref.x, ref.y);
    if (gdc_TakeOutOfRange()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Whole masks are compared because TA_CENTER includes TA_RIGHT and TA_BASELINE includes
    // TA_BOTTOM; testing single bits first would take centred text for right-aligned text.
    double shift = (align & TA_CENTER) == TA_CENTER ? -layout.total / 2.0 : (align & TA_RIGHT) ? -layout.total : 0;
    // How far the baseline lies below the reference point. With an ascent of 80 and top alignment,
    // unturned text given at y 100 has its baseline at 180; bottom alignment moves it up by the
    // descent instead.
    double drop = (align & TA_BASELINE) == TA_BASELINE ? 0 : (align & TA_BOTTOM) ? -m.descent : m.ascent;
    double ox = r.x / 16.0 + shift * ux + drop * vx, oy = r.y / 16.0 + shift * uy + drop * vy;
    if (align & TA_UPDATECP) {
        // The current position moves to the text's end, for text drawn from the left.
        if ((align & TA_CENTER) == TA_LEFT) {
            // This happens before clipping and drawing, so the position also moves for text that
            // turns out to be invisible.
            state.current.x += ToLogical(layout.total * ux, scale);
            state.current.y += ToLogical(layout.total * uy, scale);
        }
    }
    POINTL origin{(LONG)std::lround(ox), (LONG)std::lround(oy)};

    // The text's box: its cells from ascent to descent, as a device rectangle.
    double xs[4], ys[4];
    int k = 0;
    // All four corners are turned with the baseline, and the smallest and largest of them, rounded
    // outwards, make the box, so it encloses the cells at any angle.
    for (double a : {0.0, (double)layout.total})
        for (double b : {(double)-m.ascent, (double)m.descent}) {
            xs[k] = origin.x + a * ux + b * vx;
            ys[k] = origin.y + a * uy + b * vy;
            k++;
        }
    RECTL box{(LONG)std::floor(*std::min_element(xs, xs + 4)), (LONG)std::floor(*std::min_element(ys, ys + 4)),
              (LONG)std::ceil(*std::max_element(xs, xs + 4)), (LONG)std::ceil(*std::max_element(ys, ys + 4))};

    PltTextDesc desc;
    desc.text.assign(text, text + count);
    FLONG direction = Direction(escapement);
    // Default placement is claimed only when the advances are the font's own and not the caller's.
    desc.accel = direction | (dx ? 0 : SO_FLAG_DEFAULT_PLACEMENT);
    desc.background = box;
    // A single increment can stand for the positions only when the glyphs have the font's own
    // spacing and run along an axis. The count is tested because the first glyph's advance is read
    // below.
    bool fixedPitch = m.fixedPitch && !dx && direction && count > 0;
    for (UINT i = 0; i < count; i++)
        desc.positions.push_back(POINTL{origin.x + (LONG)std::lround(layout.at[i] * ux),
                                        origin.y + (LONG)std::lround(layout.at[i] * uy)});
    if (fixedPitch) {
        desc.charInc = (ULONG)std::max<LONG>(1, ft_Advance(font->face, layout.glyphs[0]));
        desc.positionsGiven = false;  // the glyphs' places come from ulCharInc
    }
    PltStringObject str = plt_MakeStringObject(desc, &font->object->fo);

    RECTL opaque{};
    bool withOpaque = false;
    if ((options & ETO_OPAQUE) && rect) {
        opaque = DeviceRect(state, *rect);
        withOpaque = true;
    } else if (state.bkMode == OPAQUE && count > 0) {
        opaque = box;
        withOpaque = true;
    }
    // Underline and strike-out of unturned text go as extra rectangles.
    RECTL extra[3] = {};
    int extras = 0;
    if (escapement == 0 && count > 0) {
        if (lf.lfUnderline) {
            // The line is centred on its position: 10 below the baseline with a thickness of 4
            // covers the rows from 8 to 12 below it.
            LONG top = origin.y + m.underlinePosition - m.underlineThickness / 2;
            extra[extras++] = RECTL{origin.x, top, origin.x + layout.total, top + m.underlineThickness};
        }
        if (lf.lfStrikeOut) {
            LONG top = origin.y - m.strikeoutPosition - m.strikeoutThickness / 2;
            extra[extras++] = RECTL{origin.x, top, origin.x + layout.total, top + m.strikeoutThickness};
        }
    }

    // A copy takes the extra clipping, so ETO_CLIPPED holds for this call only and the context's
    // own clip region stays as it was.
    DcState clipState = state;
    if ((options & ETO_CLIPPED) && rect) {
        RECTL c = DeviceRect(state, *rect);
        DcRegion cut = gdc_RectRegion(c.left, c.top, c.right, c.bottom);
        // The rectangle can only narrow a clip region already set; without one it becomes the clip
        // region.
        clipState.clip = state.clipped ? gdc_Intersect(state.clip, cut) : cut;
        clipState.clipped = true;
    }
    // The clip object has to cover everything painted, so the box grows to include the opaque
    // rectangle, which can be larger than the text.
    RECTL draw = box;
    if (withOpaque) {
        draw.left = std::min(draw.left, opaque.left);
        draw.top = std::min(draw.top, opaque.top);
        draw.right = std::max(draw.right, opaque.right);
        draw.bottom = std::max(draw.bottom, opaque.bottom);
    }
    bool visible = true;
    PltDdiOwner<CLIPOBJ> clip = gdc_MakeClip(clipState, target.so, draw, &visible);
    // Text that is wholly clipped away counts as drawn, so this is tested before the objects are
    // checked for failure.
    if (!visible)
        return TRUE;
    PltDdiOwner<BRUSHOBJ> fore = plt_MakeSolidBrush(DeviceColour(state.textColour));
    PltDdiOwner<BRUSHOBJ> back = plt_MakeSolidBrush(DeviceColour(state.bkColour));
    if (!clip || !str || !fore || !back) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (!target.textOut || !(target.hooks & HOOK_TEXTOUT)) {
        // The surface leaves text to the engine, which cannot draw on a device surface.
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    POINTL brushOrigin{state.brushOrg.x, state.brushOrg.y};
    // The low byte is the mix for the foreground and the next one for the background; both simply
    // copy the brush's colour.
    MIX mix = (MIX)R2_COPYPEN | (MIX)R2_COPYPEN << 8;
    BOOL ok = reinterpret_cast<PFN_DrvTextOut>(reinterpret_cast<void *>(target.textOut))(
        target.so, str.get(), &font->object->fo, clip.get(), extras ? extra : nullptr, withOpaque ? &opaque : nullptr,
        fore.get(), back.get(), &brushOrigin, mix);
    if (!target.engine)
        gdh_Log(std::string("DrvTextOut -> ") + std::to_string(ok));
    return ok ? TRUE : FALSE;
}

} // namespace

// Keeps the caller's structure as plain bytes in a new font object. No face is looked up here;
// Realize does that when the font is first used for drawing or measuring.
HFONT WINAPI CreateFontIndirectW(const LOGFONTW *lplf)
{
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BYTE *bytes = reinterpret_cast<const BYTE *>(lplf);
    return reinterpret_cast<HFONT>(
        gob_AddObject(PLT_GDI_FONT, false, std::vector<BYTE>(bytes, bytes + sizeof(LOGFONTW))));
}

// Returns the alignment that was set before, or GDI_ERROR without a drawing state. Bits outside
// TA_MASK are dropped.
UINT WINAPI SetTextAlign(HDC hdc, UINT align)
{
    DcDrawing *d = gdc_State(hdc);
    if (!d)
        return GDI_ERROR;
    UINT old = d->now.textAlign;
    d->now.textAlign = align & TA_MASK;
    return old;
}

UINT WINAPI GetTextAlign(HDC hdc)
{
    DcDrawing *d = gdc_State(hdc);
    return d ? d->now.textAlign : GDI_ERROR;
}

COLORREF WINAPI GetTextColor(HDC hdc)
{
    DcDrawing *d = gdc_State(hdc);
    return d ? d->now.textColour : CLR_INVALID;
}

COLORREF WINAPI GetBkColor(HDC hdc)
{
    DcDrawing *d = gdc_State(hdc);
    return d ? d->now.bkColour : CLR_INVALID;
}

// Returns 0, which is neither OPAQUE nor TRANSPARENT, when the context has no drawing state.
int WINAPI GetBkMode(HDC hdc)
{
    DcDrawing *d = gdc_State(hdc);
    return d ? d->now.bkMode : 0;
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *lprect, LPCWSTR lpString, UINT c,
                        const INT *lpDx)
{
    DcDrawing *d = gdc_State(hdc);
    if (!d)
        return FALSE;
    // The string is checked before the logging below, which already reads it.
    if (c > 0 && !lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (c == 0)
        return TRUE;
    if (gdh_LogsDrawCall(hdc)) {
        LOGFONTW lf = SelectedFont(d->now);
        gdh_Log("ExtTextOutW " + std::to_string(x) + ", " + std::to_string(y) + " \"" +
                plt_ToUtf8(lpString, static_cast<int>(c)) + "\" font \"" + plt_ToUtf8(lf.lfFaceName) + "\" " +
                std::to_string(lf.lfHeight) + " weight " + std::to_string(lf.lfWeight) + " escapement " +
                std::to_string(lf.lfEscapement) + " colour " + gdc_ColourText(d->now.textColour));
    }
    return TextToDriver(hdc, d, x, y, options, lprect, lpString, c, lpDx);
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    // Checked before the cast, which would turn -1 into a count of over four billion.
    if (c < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, (UINT)c, nullptr);
}

// Measures with the same layout as drawing, then goes back from device pixels to logical units. An
// empty string has no width but still the height of a line.
BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    DcDrawing *d = gdc_State(hdc);
    if (!d)
        return FALSE;
    if (!psizl || c < 0 || (c > 0 && !lpString)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<TextFont> font = Realize(hdc, d->now);
    if (!font)
        return FALSE;
    double scale = DeviceScale(d->now);
    Layout layout = MakeLayout(*font, lpString, (UINT)c, nullptr, scale);
    const FntMetrics &m = ft_Metrics(font->face);
    psizl->cx = ToLogical(layout.total, scale);
    psizl->cy = ToLogical(m.ascent + m.descent, scale);
    return TRUE;
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm)
{
    DcDrawing *d = gdc_State(hdc);
    if (!d)
        return FALSE;
    if (!lptm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<TextFont> font = Realize(hdc, d->now);
    if (!font)
        return FALSE;
    double s = DeviceScale(d->now);
    const FntMetrics &m = ft_Metrics(font->face);
    TEXTMETRICW tm{};
    tm.tmAscent = ToLogical(m.ascent, s);
    tm.tmDescent = ToLogical(m.descent, s);
    // The height is added up from the rounded parts so that it always equals their sum. At scale 2
    // an ascent and descent of 5 pixels give 3 + 3 = 6, where GetTextExtentPoint32W rounds the sum
    // and gives 5.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = ToLogical(m.internalLeading, s);
    tm.tmExternalLeading = ToLogical(m.externalLeading, s);
    tm.tmAveCharWidth = ToLogical(m.aveCharWidth, s);
    tm.tmMaxCharWidth = ToLogical(m.maxCharWidth, s);
    // A face made bold by simulation has the weight of its regular design in its metrics, so bold
    // is reported instead.
    tm.tmWeight = font->mapped.simBold ? FW_BOLD : m.weight;
    SIZE res = font->object->fo.sizLogResPpi;
    tm.tmDigitizedAspectX = res.cx;
    tm.tmDigitizedAspectY = res.cy;
    tm.tmFirstChar = m.firstChar;
    tm.tmLastChar = m.lastChar;
    tm.tmDefaultChar = m.defaultChar;
    tm.tmBreakChar = m.breakChar;
    // These flags come from the font selected now, because the shared realization may have been
    // made for another logical font.
    LOGFONTW lf = SelectedFont(d->now);
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // Despite its name, a set TMPF_FIXED_PITCH bit means that the pitch varies, so it is set when
    // the face is not of fixed pitch.
    tm.tmPitchAndFamily = (BYTE)((m.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | m.pitchAndFamily);
    tm.tmCharSet = font->mapped.charset;
    *lptm = tm;
    return TRUE;
}

namespace {

// The width of a piece of a line in logical units; false when it cannot be measured.
bool LineWidth(HDC hdc, const std::u16string &line, size_t from, size_t to, LONG *width)
{
    SIZE size{};
    if (!GetTextExtentPoint32W(hdc, line.data() + from, (int)(to - from), &size))
        return false;
    *width = size.cx;
    return true;
}

// A line broken between words (at spaces) where the next word would pass the
// width: the spaces at a break are dropped, and a word wider than the width
// stands on a line of its own. A line that fits stays as it is.
bool BreakWords(HDC hdc, const std::u16string &line, LONG width, std::vector<std::u16string> *out)
{
    LONG whole = 0;
    if (!LineWidth(hdc, line, 0, line.size(), &whole))
        return false;
    if (whole <= width) {
        out->push_back(line);
        return true;
    }
    size_t n = line.size(), from = 0;
    while (from < n) {
        // Here end is where the last accepted word stops and scan is where the search for the next
        // one starts. Each try measures from the start of the line, so the spaces between words
        // count towards the width.
        size_t end = from, scan = from;
        bool any = false;
        while (scan < n) {
            size_t word = scan;
            while (word < n && line[word] == u' ')
                word++;
            if (word == n)
                break;  // only spaces are left
            size_t after = word;
            while (after < n && line[after] != u' ')
                after++;
            LONG w = 0;
            if (!LineWidth(hdc, line, from, after, &w))
                return false;
            // The first word is taken however wide it is, since otherwise the line would never
            // move on and the outer loop would not end.
            if (any && w > width)
                break;
            end = scan = after;
            any = true;
        }
        out->push_back(line.substr(from, end - from));
        // The next line starts at the first word after the break. With room for two words, "aa bb
        // cc" becomes "aa bb" and "cc".
        from = end;
        while (from < n && line[from] == u' ')
            from++;
    }
    return true;
}

// A line cut at its tabs into pieces, each with its start from the line's
// left: a tab moves on to the next stop past the text before it. stops are
// from the origin (each after the one before, in logical units); past the last
// one, or with none, the stops come every interval. False when a piece cannot
// be measured.
struct TabPiece {
    LONG at;
    std::u16string text;
};

bool TabPieces(HDC hdc, const std::u16string &line, const std::vector<LONG> &stops, LONG interval,
               std::vector<TabPiece> *pieces, LONG *width)
{
    pieces->clear();
    // Keeps the division by the interval further down from dividing by zero.
    interval = std::max<LONG>(1, interval);
    LONG x = 0;
    size_t from = 0;
    for (;;) {
        size_t tab = line.find(u'\t', from);
        std::u16string piece = line.substr(from, tab == std::u16string::npos ? std::u16string::npos : tab - from);
        LONG w = 0;
        if (!piece.empty() && !LineWidth(hdc, piece, 0, piece.size(), &w))
            return false;
        // Empty pieces are kept too, so a line always has at least one piece, and a tab at its end
        // still counts in the width.
        pieces->push_back({x, piece});
        x += w;
        if (tab == std::u16string::npos)
            break;
        // The value -1 means that no stop was found; x is never negative, so a stop past it cannot
        // be mistaken for this.
        LONG next = -1;
        for (LONG stop : stops)
            if (stop > x) {
                next = stop;
                break;
            }
        if (next < 0) {
            LONG last = stops.empty() ? 0 : std::max<LONG>(0, stops.back());
            // Adding one whole interval makes a tab always move on, even from a stop itself. With
            // an interval of 80, text ending at 20 goes to 80 and text ending at 80 goes to 160;
            // past a last stop of 100, text ending at 110 goes to 180.
            next = x < last ? last : last + ((x - last) / interval + 1) * interval;
        }
        x = next;
        from = tab + 1;
    }
    *width = x;
    return true;
}

} // namespace

// Prepares the text, splits it into lines, measures them all and only then draws, because
// alignment and DT_CALCRECT both need the widths first. Returns the height of all lines, or 0 when
// an argument is wrong or a step fails.
int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    DcDrawing *d = gdc_State(hdc);
    if (!d)
        return 0;
    if (!lpchText || !lprc || cchText < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string text;
    if (cchText == -1)
        text = lpchText;
    else
        text.assign(lpchText, lpchText + cchText);
    // A single ampersand marks the next character and is dropped, while a doubled one stands for
    // itself: "&Save && exit" becomes "Save & exit". An ampersand at the very end disappears.
    if (!(format & DT_NOPREFIX)) {
        std::u16string shown;
        for (size_t i = 0; i < text.size(); i++) {
            if (text[i] == u'&') {
                if (i + 1 < text.size() && text[i + 1] == u'&')
                    shown.push_back(u'&');
                i++;
                if (i < text.size() && text[i] != u'&')
                    shown.push_back(text[i]);
                continue;
            }
            shown.push_back(text[i]);
        }
        text = shown;
    }
    std::vector<std::u16string> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(text);
    } else {
        size_t at = 0;
        for (;;) {
            size_t end = text.find(u'\n', at);
            std::u16string line = text.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
            // Takes off the carriage return of a CR LF pair. Text that ends in a line feed yields
            // one more, empty line, which counts in the height.
            if (!line.empty() && line.back() == u'\r')
                line.pop_back();
            lines.push_back(line);
            if (end == std::u16string::npos)
                break;
            at = end + 1;
        }
    }
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(hdc, &tm))
        return 0;
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        // Each line broken between words at the rectangle's width.
        std::vector<std::u16string> broken;
        for (const std::u16string &line : lines)
            if (!BreakWords(hdc, line, lprc->right - lprc->left, &broken))
                return 0;
        lines.swap(broken);
    }
    LONG lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    // Tabs expand to stops every eight average characters.
    bool expand = (format & DT_EXPANDTABS) != 0;
    const std::vector<LONG> noStops;
    // Pieces and widths run parallel to lines, one entry for each, so they are made only after the
    // word breaking has settled how many lines there are.
    std::vector<std::vector<TabPiece>> pieces(lines.size());
    std::vector<LONG> widths;
    LONG widest = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        LONG width = 0;
        if (expand) {
            if (!TabPieces(hdc, lines[i], noStops, 8 * tm.tmAveCharWidth, &pieces[i], &width))
                return 0;
        } else {
            pieces[i].push_back({0, lines[i]});
            if (!LineWidth(hdc, lines[i], 0, lines[i].size(), &width))
                return 0;
        }
        widths.push_back(width);
        widest = std::max(widest, width);
    }
    LONG height = lineHeight * (LONG)lines.size();
    // Only measures: the right and bottom edges are moved to fit the text, and nothing is drawn.
    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + widest;
        lprc->bottom = lprc->top + height;
        return height;
    }
    LONG top = lprc->top;
    // Vertical placement applies to a single line only; several lines start at the top. A line of
    // height 20 in a rectangle from 0 to 100 is centred at 40.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = lprc->bottom - lineHeight;
    }
    // ExtTextOutW reads the alignment from the context, and the positions computed here are top
    // left corners. A leftover TA_RIGHT or TA_UPDATECP would misplace them, so the caller's
    // setting is put aside and restored below.
    UINT savedAlign = d->now.textAlign;
    d->now.textAlign = TA_LEFT | TA_TOP;
    BOOL ok = TRUE;
    // A failure ends the loops through ok and not by returning, so that the alignment is still
    // restored.
    for (size_t i = 0; i < lines.size() && ok; i++) {
        LONG left = lprc->left;
        if (format & DT_CENTER)
            left = lprc->left + (lprc->right - lprc->left - widths[i]) / 2;
        else if (format & DT_RIGHT)
            left = lprc->right - widths[i];
        for (size_t j = 0; j < pieces[i].size() && ok; j++) {
            const TabPiece &piece = pieces[i][j];
            if (piece.text.empty() && pieces[i].size() > 1)
                continue;
            ok = ExtTextOutW(hdc, left + piece.at, top + lineHeight * (LONG)i, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED,
                             lprc, piece.text.data(), (UINT)piece.text.size(), nullptr);
        }
    }
    d->now.textAlign = savedAlign;
    return ok ? height : 0;
}

LONG WINAPI TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int chCount, int nTabPositions,
                           const INT *lpnTabStopPositions, int nTabOrigin)
{
    DcDrawing *d = gdc_State(hdc);
    if (!d)
        return 0;
    if (chCount < 0 || (chCount > 0 && !lpString) || nTabPositions < 0 ||
        (nTabPositions > 0 && !lpnTabStopPositions)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(hdc, &tm))
        return 0;
    // One stop is the interval of them all; several are the stops (a negative one
    // right-aligns on Windows: taken here by its size); none, eight average characters.
    std::vector<LONG> stops;
    LONG interval = 8 * tm.tmAveCharWidth;
    if (nTabPositions == 1)
        interval = std::abs(lpnTabStopPositions[0]);
    else
        for (int i = 0; i < nTabPositions; i++)
            stops.push_back(std::abs(lpnTabStopPositions[i]) + nTabOrigin - x);
    std::u16string line(lpString ? lpString : u"", lpString ? lpString + chCount : lpString);
    std::vector<TabPiece> pieces;
    LONG width = 0;
    // A single stop of 0 cannot serve as an interval, so the default spacing is used.
    if (!TabPieces(hdc, line, stops, interval > 0 ? interval : 8 * tm.tmAveCharWidth, &pieces, &width))
        return 0;
    for (const TabPiece &piece : pieces)
        if (!piece.text.empty() &&
            !ExtTextOutW(hdc, x + piece.at, y, 0, nullptr, piece.text.data(), (UINT)piece.text.size(), nullptr))
            return 0;
    // The low word holds the width with its tabs, capped so that it does not wrap, and the high
    // word holds the height of the line.
    return MAKELONG((WORD)std::min<LONG>(width, 0xFFFF), (WORD)tm.tmHeight);
}
