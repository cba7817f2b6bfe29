// The engine's own bit-block transfers, EngBitBlt and EngStretchBltROP, on a
// surface the driver manages: the destination rectangle (cut to the surface
// and the clip's bounds) is read back into a 24-bit engine bitmap with the
// driver's DrvCopyBits, the ROP4 runs there pixel by pixel with the source
// (translated to the device's 0x00RRGGBB colours), the mask and the brush
// (solid, or its pattern tiled from the brush origin), and the result goes
// back through DrvCopyBits under the caller's clip. Each call is logged, in
// the host's log when a host serves the surface; a test may script answers.
#include <windows.h>
#include <winddi.h>

#include "eng_internal.h"
#include "gdi/gdi_internal.h"
#include "plt/ddi.h"
#include "plt/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int FormatBits(ULONG format)
{
    static const int kBits[] = {0, 1, 4, 8, 16, 24, 32};
    return format >= BMF_1BPP && format <= BMF_32BPP ? kBits[format] : 0;
}

const BYTE *Row(const SURFOBJ *so, LONG y)
{
    return static_cast<const BYTE *>(so->pvScan0) + static_cast<intptr_t>(y) * so->lDelta;
}

bool Inside(const SURFOBJ *so, LONG x, LONG y)
{
    return so && so->pvScan0 && x >= 0 && y >= 0 && x < so->sizlBitmap.cx && y < so->sizlBitmap.cy;
}

// The bits of one ROP3 over 24-bit colours: the operation index of each bit is
// pattern << 2 | source << 1 | destination.
ULONG Rop3(BYTE rop, ULONG p, ULONG s, ULONG d)
{
    ULONG out = 0;
    for (int i = 0; i < 8; i++) {
        if (!(rop & (1u << i)))
            continue;
        ULONG term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        out |= term;
    }
    return out & 0xFFFFFF;
}

bool UsesSource(BYTE rop)
{
    return ((rop >> 2) ^ rop) & 0x33;
}

bool UsesPattern(BYTE rop)
{
    return ((rop >> 4) ^ rop) & 0x0F;
}

} // namespace

ULONG eng_SourceColour(SURFOBJ *src, XLATEOBJ *xlate, LONG x, LONG y)
{
    if (!Inside(src, x, y))
        return 0;
    ULONG raw = geb_GetPixel(src, x, y);
    if (xlate && !(xlate->flXlate & XO_TRIVIAL))
        return XLATEOBJ_iXlate(xlate, raw) & 0xFFFFFF;
    return raw & 0xFFFFFF;
}

ULONG eng_BrushColour(BRUSHOBJ *brush, const POINTL &origin, LONG x, LONG y)
{
    if (!brush)
        return 0;
    if (brush->iSolidColor != 0xFFFFFFFF)
        return brush->iSolidColor & 0xFFFFFF;
    DdiBrush *b = ddi_Brush(brush);
    SURFOBJ *pattern = b && b->data ? b->data->pattern.get() : nullptr;
    if (!pattern || pattern->sizlBitmap.cx <= 0 || pattern->sizlBitmap.cy <= 0)
        return 0;
    LONG w = pattern->sizlBitmap.cx, h = pattern->sizlBitmap.cy;
    LONG px = static_cast<LONG>(((static_cast<int64_t>(x) - origin.x) % w + w) % w);
    LONG py = static_cast<LONG>(((static_cast<int64_t>(y) - origin.y) % h + h) % h);
    return eng_SourceColour(pattern, b->data->xlate.get(), px, py);
}

namespace {

bool MaskBit(SURFOBJ *mask, LONG x, LONG y)
{
    if (!Inside(mask, x, y))
        return false;
    return (Row(mask, y)[x >> 3] & (0x80 >> (x & 7))) != 0;
}

std::string Hex(ULONG v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04lX", static_cast<unsigned long>(v & 0xFFFF));
    return text;
}

void Log(void (*hostLog)(const char *), const std::string &line)
{
    gob_LogBlit(line);
    if (hostLog)
        hostLog(line.c_str());
}

// Where a destination pixel reads the source (and the mask): a plain blit by
// the offset from the destination's corner, a stretch by the rectangles' ratio.
struct Mapping {
    bool stretch = false;
    RECTL dest{};  // as the caller gave it (a stretch's inverted edges mirror)
    RECTL src{};
    POINTL srcPoint{0, 0};
    LONG Map(LONG v, bool vertical) const
    {
        LONG d0 = vertical ? dest.top : dest.left, d1 = vertical ? dest.bottom : dest.right;
        LONG s0 = vertical ? src.top : src.left, s1 = vertical ? src.bottom : src.right;
        if (!stretch)
            return (vertical ? srcPoint.y : srcPoint.x) + (v - std::min(d0, d1));
        double t = (v + 0.5 - d0) / (static_cast<double>(d1) - d0);
        return static_cast<LONG>(std::floor(s0 + t * (static_cast<double>(s1) - s0)));
    }
};

// Runs the ROP4 over the pixels of area (destination coordinates) on a
// canvas whose pixel (0, 0) is the destination's origin: the source and mask
// are read for the whole area before any pixel is written (a window's
// contexts share one surface, so source and destination may overlap).
void RunRop(EngCanvas &canvas, POINTL origin, const DcRegion &area, SURFOBJ *source, SURFOBJ *mask,
            XLATEOBJ *xlate, const Mapping &map, const POINTL *maskPoint, BRUSHOBJ *brush, const POINTL *brushOrigin,
            ROP4 rop4)
{
    BYTE fore = static_cast<BYTE>(rop4), back = static_cast<BYTE>(rop4 >> 8);
    bool needSource = UsesSource(fore) || UsesSource(back);
    RECTL b = gdc_RegionBounds(area);
    LONG w = b.right - b.left, h = b.bottom - b.top;
    std::vector<ULONG> from;
    std::vector<BYTE> rops;
    if (needSource || mask) {
        from.assign((size_t)w * (size_t)h, 0);
        rops.assign((size_t)w * (size_t)h, fore);
        POINTL maskAt = maskPoint ? *maskPoint : POINTL{0, 0};
        LONG maskBaseX = map.stretch ? std::min(map.src.left, map.src.right) : map.srcPoint.x;
        LONG maskBaseY = map.stretch ? std::min(map.src.top, map.src.bottom) : map.srcPoint.y;
        for (LONG y = b.top; y < b.bottom; y++) {
            LONG sy = map.Map(y, true);
            for (LONG x = b.left; x < b.right; x++) {
                LONG sx = map.Map(x, false);
                size_t at = (size_t)(y - b.top) * (size_t)w + (size_t)(x - b.left);
                if (mask && fore != back)
                    rops[at] = MaskBit(mask, maskAt.x + (sx - maskBaseX), maskAt.y + (sy - maskBaseY)) ? fore : back;
                if (needSource)
                    from[at] = eng_SourceColour(source, xlate, sx, sy);
            }
        }
    }
    POINTL at = brushOrigin ? *brushOrigin : POINTL{0, 0};
    for (const DcBand &band : area.bands)
        for (LONG y = band.top; y < band.bottom; y++)
            for (const DcSpan &span : band.spans)
                for (LONG x = span.left; x < span.right; x++) {
                    size_t i = (size_t)(y - b.top) * (size_t)w + (size_t)(x - b.left);
                    BYTE rop = rops.empty() ? fore : rops[i];
                    ULONG s = from.empty() ? 0 : from[i];
                    ULONG p = UsesPattern(rop) ? eng_BrushColour(brush, at, x, y) : 0;
                    LONG cx = x - origin.x, cy = y - origin.y;
                    ULONG d = rop == 0xCC || rop == 0xF0 ? 0 : canvas.Read(cx, cy);
                    canvas.Write(cx, cy, Rop3(rop, p, s, d));
                }
}

BOOL EngineBlit(const char *name, SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate,
                const Mapping &map, const POINTL *maskPoint, BRUSHOBJ *brush, const POINTL *brushOrigin, ROP4 rop4)
{
    BYTE fore = static_cast<BYTE>(rop4), back = static_cast<BYTE>(rop4 >> 8);
    bool needSource = UsesSource(fore) || UsesSource(back);
    bool needPattern = UsesPattern(fore) || UsesPattern(back);
    RECTL asked{std::min(map.dest.left, map.dest.right), std::min(map.dest.top, map.dest.bottom),
                std::max(map.dest.left, map.dest.right), std::max(map.dest.top, map.dest.bottom)};
    EngCanvas canvas;
    if (eng_OpenCanvas(target, &canvas)) {
        // An engine bitmap: computed in place, within the clip itself.
        if ((needSource && !source) || (needPattern && !brush)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        DcRegion area = gdc_Intersect(eng_ClipRegion(clip, target),
                                      gdc_RectRegion(asked.left, asked.top, asked.right, asked.bottom));
        if (!gdc_RegionEmpty(area))
            RunRop(canvas, POINTL{0, 0}, area, source, mask, xlate, map, maskPoint, brush, brushOrigin, rop4);
        return TRUE;
    }
    PFN copyBits = nullptr;
    void (*hostLog)(const char *) = nullptr;
    if (target)
        gob_SurfaceServer(target->hsurf, &copyBits, &hostLog);
    std::string head = std::string(name) + " " + Hex(rop4);
    BOOL scripted = FALSE;
    if (gob_TakeBlitScript(&scripted)) {
        Log(hostLog, head + " -> scripted " + std::to_string(scripted));
        return scripted;
    }
    if (!target || (needSource && !source) || (needPattern && !brush)) {
        Log(hostLog, head + " -> 0 (missing argument)");
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (target->iType != STYPE_DEVICE || !copyBits) {
        Log(hostLog, head + " -> 0 (no driver surface)");
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // The destination pixels to compute: the rectangle within the surface and the clip's bounds.
    RECTL r = asked;
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, target->sizlBitmap.cx);
    r.bottom = std::min<LONG>(r.bottom, target->sizlBitmap.cy);
    if (clip && clip->iDComplexity != DC_TRIVIAL) {
        r.left = std::max(r.left, clip->rclBounds.left);
        r.top = std::max(r.top, clip->rclBounds.top);
        r.right = std::min(r.right, clip->rclBounds.right);
        r.bottom = std::min(r.bottom, clip->rclBounds.bottom);
    }
    if (r.left >= r.right || r.top >= r.bottom) {
        Log(hostLog, head + " -> 1 (nothing visible)");
        return TRUE;
    }
    LONG w = r.right - r.left, h = r.bottom - r.top;
    HBITMAP work = EngCreateBitmap(SIZEL{w, h}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ *bits = work ? EngLockSurface(reinterpret_cast<HSURF>(work)) : nullptr;
    PltDdiOwner<XLATEOBJ> identity = plt_MakeXlateTrivial();
    if (!bits || !identity) {
        if (work)
            EngDeleteSurface(reinterpret_cast<HSURF>(work));
        Log(hostLog, head + " -> 0 (no memory)");
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    auto copy = reinterpret_cast<PFN_DrvCopyBits>(reinterpret_cast<void *>(copyBits));
    RECTL whole{0, 0, w, h};
    POINTL corner{r.left, r.top};
    BOOL read = copy(bits, target, nullptr, nullptr, &whole, &corner);
    Log(hostLog, std::string(name) + " reads back: DrvCopyBits -> " + std::to_string(read));
    BOOL ok = FALSE;
    if (read) {
        // The read-back holds the destination's colours as they are: run there, then written back under the clip.
        EngCanvas work;
        work.so = bits;
        RunRop(work, POINTL{r.left, r.top}, gdc_RectRegion(r.left, r.top, r.right, r.bottom), source, mask, xlate,
               map, maskPoint, brush, brushOrigin, rop4);
        POINTL origin{0, 0};
        ok = copy(target, bits, clip, identity.get(), &r, &origin);
        Log(hostLog, std::string(name) + " writes: DrvCopyBits -> " + std::to_string(ok));
    }
    EngDeleteSurface(reinterpret_cast<HSURF>(work));
    Log(hostLog, head + " -> " + std::to_string(ok));
    return ok;
}

} // namespace

ULONG geb_GetPixel(const SURFOBJ *so, LONG x, LONG y)
{
    if (!Inside(so, x, y))
        return 0;
    const BYTE *row = Row(so, y);
    switch (FormatBits(so->iBitmapFormat)) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8: return row[x];
    case 16: return static_cast<ULONG>(row[2 * x] | row[2 * x + 1] << 8);
    case 24: return static_cast<ULONG>(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    case 32: {
        ULONG v;
        std::memcpy(&v, row + 4 * static_cast<size_t>(x), 4);
        return v;
    }
    default: return 0;
    }
}

void geb_PutPixel(SURFOBJ *so, LONG x, LONG y, ULONG value)
{
    if (!Inside(so, x, y))
        return;
    BYTE *row = const_cast<BYTE *>(Row(so, y));
    switch (FormatBits(so->iBitmapFormat)) {
    case 1: {
        BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<BYTE>((value & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        BYTE &b = row[x >> 1];
        b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (value & 15)) : static_cast<BYTE>((b & 0x0F) | (value & 15) << 4);
        break;
    }
    case 8: row[x] = static_cast<BYTE>(value); break;
    case 16:
        row[2 * x] = static_cast<BYTE>(value);
        row[2 * x + 1] = static_cast<BYTE>(value >> 8);
        break;
    case 24:
        row[3 * x] = static_cast<BYTE>(value);
        row[3 * x + 1] = static_cast<BYTE>(value >> 8);
        row[3 * x + 2] = static_cast<BYTE>(value >> 16);
        break;
    case 32: std::memcpy(row + 4 * static_cast<size_t>(x), &value, 4); break;
    default: break;
    }
}

BOOL APIENTRY EngBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                        RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush,
                        ROP4 rop4)
{
    if (!prclTrg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Mapping map;
    map.dest = *prclTrg;
    map.srcPoint = pptlSrc ? *pptlSrc : POINTL{0, 0};
    // Without a source point the mask is read from the destination's corner offset.
    if (!pptlSrc)
        map.srcPoint = POINTL{std::min(prclTrg->left, prclTrg->right), std::min(prclTrg->top, prclTrg->bottom)};
    POINTL maskAt = pptlMask ? *pptlMask : POINTL{0, 0};
    // The mask's point travels with the source point: read the mask relative to it.
    return EngineBlit("EngBitBlt", psoTrg, psoSrc, psoMask, pco, pxlo, map, &maskAt, pbo, pptlBrush, rop4);
}

BOOL APIENTRY EngStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                               COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                               POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, DWORD rop4)
{
    (void)pca;
    (void)iMode;
    if (!prclDest || !prclSrc || prclDest->left == prclDest->right || prclDest->top == prclDest->bottom) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Mapping map;
    map.stretch = true;
    map.dest = *prclDest;
    map.src = *prclSrc;
    POINTL maskAt = pptlMask ? *pptlMask : POINTL{0, 0};
    return EngineBlit("EngStretchBltROP", psoDest, psoSrc, psoMask, pco, pxlo, map, &maskAt, pbo, pptlHTOrg,
                      static_cast<ROP4>(rop4 & 0xFFFF));
}
