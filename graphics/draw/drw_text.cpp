// The text body: the opaque background rectangle, each glyph of the string as
// a device glyph record (its outline, or its bitmap for simulated-bold text in
// two Chinese faces) at its position in the text colour, then the extra
// rectangles (underline and strike-out).
#include "drw.h"

#include "clr.h"
#include "dl.h"
#include "gst.h"
#include "job/job_services.h"
#include "trc.h"

#include <climits>

namespace {

// The device's colour kinds and the fill target.
const BYTE kKindGrey = 3;
const BYTE kKindRgb = 4;
const BYTE kFill = DRW_TARGET_FILL;
// Draw mode and fill mode of text and its rectangles.
const WORD kDrawFill = 2;
const WORD kFillAlternate = 1;

// The two faces whose simulated bold prints from the glyph bitmaps.
const WCHAR *const kBitmapFaces[] = {TEXT("仿宋_GB2312"), TEXT("楷体_GB2312")};

RECTL Ordered(const RECTL &r)
{
    return RECTL{r.left < r.right ? r.left : r.right, r.top < r.bottom ? r.top : r.bottom,
                 r.left < r.right ? r.right : r.left, r.top < r.bottom ? r.bottom : r.top};
}

bool IsZero(const RECTL &r)
{
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

bool SameName(const WCHAR *a, const WCHAR *b)
{
    if (*a == u'@')
        ++a;
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

bool IsBitmapFace(const WCHAR *name)
{
    for (const WCHAR *face : kBitmapFaces)
        if (SameName(name, face))
            return true;
    return false;
}

// A name of the font's metrics at its offset, or null when it lies outside them.
const WCHAR *MetricsName(const IFIMETRICS *ifi, PTRDIFF offset)
{
    if (offset < static_cast<PTRDIFF>(sizeof(IFIMETRICS)) || ifi->cjThis < sizeof(IFIMETRICS) ||
        offset >= static_cast<PTRDIFF>(ifi->cjThis) || (offset & 1))
        return nullptr;
    const WCHAR *name = reinterpret_cast<const WCHAR *>(reinterpret_cast<const BYTE *>(ifi) + offset);
    size_t room = (ifi->cjThis - static_cast<size_t>(offset)) / sizeof(WCHAR);
    for (size_t i = 0; i < room; ++i)
        if (!name[i])
            return name;
    return nullptr;  // not terminated inside the metrics
}

// The position of the run's glyph i and its character code.
POINTL Position(GlyphRun *run, const GLYPHPOS &glyph, WCHAR *code)
{
    STROBJ *str = run->str;
    if (run->index == 0)
        run->first = glyph.ptl;
    *code = str->pwszOrg && run->index < str->cGlyphs ? str->pwszOrg[run->index] : 0;
    return str->ulCharInc ? drw_FixedPitchPosition(run->first, run->index, str->ulCharInc, str->flAccel) : glyph.ptl;
}

// The outline of one glyph as a record at its position.
BOOL SendOutline(Pdev *pdev, const GlyphRun *run, HGLYPH glyph, POINTL at, DWORD glyphId)
{
    GLYPHDATA *data = nullptr;
    HGLYPH handle = glyph;
    if (FONTOBJ_cGetGlyphs(run->font, FO_PATHOBJ, 1, &handle, reinterpret_cast<PVOID *>(&data)) != 1 || !data ||
        !data->gdf.ppo)
        return FALSE;
    GlyphRecordHead *record = drw_MakeOutlineRecord(data->gdf.ppo, run->boldStrength, run->italic, run->emHeight);
    if (!record) {
        trc_Printf(TEXT("drw_SendOutlineGlyphs: glyph 0x%x cannot be made a record"), glyph);
        return FALSE;
    }
    INT sent = dl_RecordDataFont(pdev->channel, static_cast<FLOAT>(at.x), static_cast<FLOAT>(at.y), glyphId, record);
    GlobalFree(record);
    return sent == 0 ? TRUE : FALSE;
}

// The bounds of what the call draws, for the clip; false when the string's
// background box is empty (nothing then counts as inside the clip).
bool TextBounds(const STROBJ *str, const RECTL *opaque, const RECTL *extra, RECTL *bounds)
{
    RECTL b = Ordered(str->rclBkGround);
    if (b.left >= b.right || b.top >= b.bottom)
        return false;
    auto add = [&](const RECTL &r) {
        RECTL o = Ordered(r);
        b.left = o.left < b.left ? o.left : b.left;
        b.top = o.top < b.top ? o.top : b.top;
        b.right = o.right > b.right ? o.right : b.right;
        b.bottom = o.bottom > b.bottom ? o.bottom : b.bottom;
    };
    if (opaque)
        add(*opaque);
    for (const RECTL *r = extra; r && !IsZero(*r); ++r)
        add(*r);
    *bounds = b;
    return true;
}

}  // namespace

POINTL drw_FixedPitchPosition(POINTL first, ULONG index, ULONG charInc, FLONG accel)
{
    LONGLONG step = static_cast<LONGLONG>(index) * charInc;
    if (accel & SO_REVERSED)
        step = -step;
    auto clamp = [](LONGLONG v) {
        return static_cast<LONG>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    };
    if (accel & SO_VERTICAL)
        first.y = clamp(first.y + step);
    else
        first.x = clamp(first.x + step);
    return first;
}

BOOL drw_UsesBitmapGlyphs(DWORD systemClass, FONTOBJ *font)
{
    if (systemClass < 3 || !font || !(font->flFontType & FO_SIM_BOLD))
        return FALSE;
    IFIMETRICS *ifi = FONTOBJ_pifi(font);
    if (!ifi)
        return FALSE;
    const WCHAR *family = MetricsName(ifi, ifi->dpwszFamilyName);
    const WCHAR *face = MetricsName(ifi, ifi->dpwszFaceName);
    return family && face && IsBitmapFace(family) && IsBitmapFace(face) ? TRUE : FALSE;
}

BOOL drw_ConvertTextColour(Pdev *pdev, ULONG colour, BYTE *kind, BYTE bytes[3])
{
    if (!pdev || !kind || !bytes)
        return FALSE;
    BYTE pixel[3] = {static_cast<BYTE>(colour), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour >> 16)};
    if (clr_CensusImage(&pdev->lastClass, &pdev->jobState.census, pdev, pixel, 1, 1, nullptr, 0, CLR_KIND_RGB, 24) !=
        0)
        return FALSE;
    BYTE out[3] = {};
    INT r = clr_ConvertPixels(pdev->colourContext, &pdev->lastClass, &pdev->settings, pdev->deviceSettings,
                              job_IsStampPass(pdev) ? TRUE : FALSE, pixel, out, 1, 1, 0, TRUE);
    if (r == CLR_OUT_RGB) {
        // In the byte order every solid colour of the drawing goes out in.
        *kind = kKindRgb;
        drw_PixelToColourBytes(kKindRgb, out, bytes);
        return TRUE;
    }
    if (r == CLR_OUT_GRAY) {
        *kind = kKindGrey;
        bytes[0] = out[0];
        bytes[1] = bytes[2] = 0;
        return TRUE;
    }
    return FALSE;
}

BOOL drw_SetTextColour(Pdev *pdev, BRUSHOBJ *fore, MIX mix)
{
    CommandLayer *layer = pdev ? pdev->commandLayer : nullptr;
    if (!layer || !fore)
        return FALSE;
    if (gst_SetRopMode(layer, 1, mix & 0xFF) != 0)
        return FALSE;
    ULONG colour = fore->iSolidColor == 0xFFFFFFFFu ? 0 : fore->iSolidColor;
    if (job_IsStampPass(pdev)) {
        // Stamps are counted, not converted: the stamp's own colour goes out.
        BYTE pixel[3] = {static_cast<BYTE>(colour), static_cast<BYTE>(colour >> 8),
                         static_cast<BYTE>(colour >> 16)};
        if (clr_CensusImage(&pdev->lastClass, &pdev->jobState.census, pdev, pixel, 1, 1, nullptr, 0, CLR_KIND_RGB,
                            24) != 0)
            return FALSE;
        if (job_UsesStampPattern(pdev)) {
            DWORD swapped = (colour & 0xFF00FF00u) | ((colour & 0xFF) << 16) | ((colour >> 16) & 0xFF);
            return gst_SetGreyPattern(layer, kFill, swapped) == 0;
        }
        BYTE bytes[3];
        drw_PixelToColourBytes(kKindRgb, pixel, bytes);
        return gst_SetSolidColor(layer, kFill, kKindRgb, bytes) == 0;
    }
    BYTE kind = 0, bytes[3];
    if (!drw_ConvertTextColour(pdev, colour, &kind, bytes))
        return FALSE;
    return gst_SetSolidColor(layer, kFill, kind, bytes) == 0;
}

BOOL drw_FillOpaqueRect(Pdev *pdev, const RECTL *opaque, BRUSHOBJ *brush, const POINTL *origin, MIX mix)
{
    CommandLayer *layer = pdev ? pdev->commandLayer : nullptr;
    if (!layer || !opaque)
        return FALSE;
    ROP4 rop4 = drw_MixToRop4(mix);
    if (!drw_SelectBrush(pdev, kFill, origin, brush, &rop4) || gst_SetFillMode(layer, kFillAlternate) != 0)
        return FALSE;
    RECTL r = Ordered(*opaque);
    return gst_SetDrawMode(layer, kDrawFill) == 0 && gst_DrawRectangle(layer, r.left, r.top, r.right, r.bottom) == 0;
}

BOOL drw_FillExtraRects(Pdev *pdev, const RECTL *extra, BRUSHOBJ *fore, const POINTL *origin, MIX mix)
{
    CommandLayer *layer = pdev ? pdev->commandLayer : nullptr;
    if (!layer)
        return FALSE;
    if (!extra || IsZero(*extra))
        return TRUE;
    ROP4 rop4 = drw_MixToRop4(mix);
    if (!drw_SelectBrush(pdev, kFill, origin, fore, &rop4) || gst_SetFillMode(layer, kFillAlternate) != 0 ||
        gst_SetDrawMode(layer, kDrawFill) != 0)
        return FALSE;
    for (const RECTL *e = extra; !IsZero(*e); ++e) {
        RECTL r = Ordered(*e);
        if (gst_DrawRectangle(layer, r.left, r.top, r.right, r.bottom) != 0)
            return FALSE;
    }
    return TRUE;
}

BOOL drw_SendOutlineGlyphs(Pdev *pdev, GlyphRun *run, const GLYPHPOS *glyphs, ULONG count)
{
    if (!pdev || !run || !run->str || (count && !glyphs))
        return FALSE;
    for (ULONG i = 0; i < count; ++i, ++run->index) {
        WCHAR code;
        POINTL at = Position(run, glyphs[i], &code);
        if (!SendOutline(pdev, run, glyphs[i].hg, at, drw_GlyphId(run->font, code)))
            return FALSE;
    }
    return TRUE;
}

BOOL drw_SendBitmapGlyphs(Pdev *pdev, GlyphRun *run, const GLYPHPOS *glyphs, ULONG count)
{
    if (!pdev || !run || !run->str || (count && !glyphs))
        return FALSE;
    for (ULONG i = 0; i < count; ++i, ++run->index) {
        WCHAR code;
        POINTL at = Position(run, glyphs[i], &code);
        GLYPHDATA *data = nullptr;
        HGLYPH handle = glyphs[i].hg;
        if (FONTOBJ_cGetGlyphs(run->font, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID *>(&data)) != 1 ||
            !data || !data->gdf.pgb)
            return FALSE;
        GlyphRecordHead *record = nullptr;
        INT made = drw_MakeBitmapRecord(data->gdf.pgb, &record);
        if (made == DRW_BITMAP_TOO_LARGE) {
            // Its row bytes would not fit their byte: the outline goes instead.
            if (!SendOutline(pdev, run, glyphs[i].hg, at, drw_GlyphId(run->font, code)))
                return FALSE;
            continue;
        }
        if (made != DRW_BITMAP_MADE)
            return FALSE;
        FLOAT position[2] = {static_cast<FLOAT>(at.x), static_cast<FLOAT>(at.y)};
        INT sent = gst_DrawGlyph(pdev->commandLayer, position, record);
        GlobalFree(record);
        if (sent != 0)
            return FALSE;
    }
    return TRUE;
}

BOOL drw_DrawGlyphs(Pdev *pdev, STROBJ *str, FONTOBJ *font, BRUSHOBJ *fore, MIX mix)
{
    CommandLayer *layer = pdev ? pdev->commandLayer : nullptr;
    if (!layer || !str || !font)
        return FALSE;
    bool bitmaps = drw_UsesBitmapGlyphs(layer->systemClass, font) != FALSE;
    if (gst_SetDrawMode(layer, kDrawFill) != 0 || !drw_SetTextColour(pdev, fore, mix))
        return FALSE;
    GlyphRun run{};
    run.str = str;
    run.font = font;
    run.emHeight = drw_GetFontPointSize(pdev, font);
    run.boldStrength = (font->flFontType & FO_SIM_BOLD) ? drw_GetBoldStrength(pdev, run.emHeight) : 0;
    run.italic = (font->flFontType & FO_SIM_ITALIC) ? 1 : 0;
    auto send = [&](const GLYPHPOS *glyphs, ULONG count) {
        return bitmaps ? drw_SendBitmapGlyphs(pdev, &run, glyphs, count)
                       : drw_SendOutlineGlyphs(pdev, &run, glyphs, count);
    };
    // Positions given: all glyphs in one run; otherwise the engine's runs.
    if (str->pgp)
        return send(str->pgp, str->cGlyphs);
    STROBJ_vEnumStart(str);
    // A string has at most one run a glyph (and one more to end on): an
    // engine that keeps answering runs past that is not followed for ever.
    for (ULONGLONG runs = 0; runs <= static_cast<ULONGLONG>(str->cGlyphs); ++runs) {
        ULONG count = 0;
        GLYPHPOS *glyphs = nullptr;
        BOOL more = STROBJ_bEnum(str, &count, &glyphs);
        if (more == static_cast<BOOL>(DDI_ERROR) || !send(glyphs, count))
            return FALSE;
        if (!more)
            return TRUE;
    }
    trc_Printf(TEXT("drw_DrawGlyphs: the string's runs do not end after its %u glyphs"), str->cGlyphs);
    return FALSE;
}

BOOL drw_TextOut(SURFOBJ *surface, STROBJ *str, FONTOBJ *font, CLIPOBJ *clip, RECTL *extra, RECTL *opaque,
                 BRUSHOBJ *fore, BRUSHOBJ *opaqueBrush, POINTL *origin, MIX mix)
{
    Pdev *pdev = surface ? reinterpret_cast<Pdev *>(surface->dhpdev) : nullptr;
    if (!gdv_IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((pdev->flags & PDEV_JOB_FAILED) || !str || !font || !fore)
        return FALSE;
    // A fax queue prints nothing of the drawing.
    if (pdev->faxModel && pdev->faxQueue)
        return TRUE;
    // Held images go out before anything drawn after them; a failed flush has
    // lost them, and the text is not drawn over the gap.
    if (drw_FlushImageQueue(pdev, 1) != 0)
        return FALSE;
    if (pdev->flags & PDEV_OUTPUT_SUPPRESSED)
        return TRUE;
    if (job_EnsurePageOpen(pdev) < 0 || !pdev->commandLayer)
        return FALSE;
    if (!job_IsUnclippedPass(pdev)) {
        RECTL bounds;
        bool bounded = TextBounds(str, opaque, extra, &bounds);
        if (!drw_SetClip(pdev, job_IsStampPass(pdev) ? nullptr : clip, bounded ? &bounds : nullptr))
            return FALSE;
    }
    if (opaque && !drw_FillOpaqueRect(pdev, opaque, opaqueBrush, origin, mix))
        return FALSE;
    return drw_DrawGlyphs(pdev, str, font, fore, mix) && drw_FillExtraRects(pdev, extra, fore, origin, mix) ? TRUE
                                                                                                              : FALSE;
}
