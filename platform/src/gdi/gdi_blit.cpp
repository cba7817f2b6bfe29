// Blits on a printer device context as GDI hands them to a driver that
// manages its own surface: the source (a DIB, or the bitmap of a memory
// device context) becomes an engine bitmap with the translation GDI builds
// for it (the DIB's colour table, its bit masks, 5-5-5 for 16 bits, trivial
// for 24 and 32 bits, text and background colour for a one-bit bitmap of a
// device context) to the device's PAL_BGR colours; the rectangles go to
// device units, the source is cut to its bitmap (and the destination with
// it), and the call reaches DrvCopyBits (a plain copy), DrvStretchBlt (a
// stretched or mirrored copy), DrvStretchBltROP (a stretch with another
// raster operation, or a stretched or mirrored MaskBlt with its mask) or
// DrvBitBlt (the rest), named in the host's log.
#include "gdi_dc.h"

#include "engine/eng_internal.h"
#include "gdi_internal.h"
#include "plt/ddi.h"
#include "plt/gdi.h"
#include "plt/gdihost.h"
#include "plt/system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

ULONG Device(const RGBQUAD &q)
{
    return (ULONG)q.rgbRed << 16 | (ULONG)q.rgbGreen << 8 | q.rgbBlue;
}

ULONG Device(COLORREF c)
{
    return plt_DeviceColor(c);
}

ULONG Format(int bits)
{
    switch (bits) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
    }
}

// A blit's source: the engine bitmap and its translation, and its size.
struct Source {
    PltDdiOwner<SURFOBJ> so;
    PltDdiOwner<XLATEOBJ> xlate;
    LONG width = 0, height = 0;
    bool bottomUp = false;  // a bottom-up DIB: source y counts from its lower-left corner
};

// The largest side and the most bytes a source may have.
const LONG kMaxSide = 65535;
const uint64_t kMaxBytes = 1ull << 30;
const DWORD kMaxHeaderBytes = 124;  // BITMAPV5HEADER

// Whether GDI takes the DIB header: its size from the 40 bytes of
// BITMAPINFOHEADER to the 124 of the largest header Windows defines (a size
// past that would send the colour table's reading beyond any header), one
// plane, a known depth, a size within the largest side, BI_RGB or bit masks
// of 16 or 32 bits, no more colours than the depth has, DIB_RGB_COLORS
// (palette indexes need a logical palette, which the stand-in's blits do
// not take). False with the last error set.
bool GoodDibHeader(const BITMAPINFOHEADER &h, UINT usage)
{
    int depth = h.biBitCount;
    bool indexed = depth >= 1 && depth <= 8;
    bool masks = h.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > kMaxHeaderBytes || h.biPlanes != 1 || !Format(depth) ||
        h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > kMaxSide || h.biHeight < -kMaxSide ||
        h.biHeight > kMaxSide || (h.biCompression != BI_RGB && !masks) ||
        (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) || (indexed && h.biClrUsed > (1u << depth))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (usage == DIB_PAL_COLORS) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    uint64_t stride = ((uint64_t)h.biWidth * (uint64_t)depth + 31) / 32 * 4;
    if (stride * (uint64_t)(h.biHeight < 0 ? -h.biHeight : h.biHeight) > kMaxBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// A DIB source of the scan lines [first, first + lines) of bits (storage
// order: bottom row first for a bottom-up DIB); the rest stays zero. False
// with the last error set for a header GDI refuses, and for one that asks
// for more bits than its biSizeImage gives.
bool DibSource(const BITMAPINFO *info, const VOID *bits, UINT usage, UINT first, UINT lines, bool allLines,
               Source *out)
{
    if (!info || !bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const BITMAPINFOHEADER &h = info->bmiHeader;
    int depth = h.biBitCount;
    bool indexed = depth >= 1 && depth <= 8;
    bool masks = h.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32);
    if (!GoodDibHeader(h, usage))
        return false;
    LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    uint64_t stride = ((uint64_t)h.biWidth * (uint64_t)depth + 31) / 32 * 4;
    if (allLines) {
        first = 0;
        lines = (UINT)height;
    }
    uint64_t given = stride * lines;
    if ((uint64_t)first + lines > (uint64_t)height || stride * (uint64_t)height > kMaxBytes ||
        (h.biSizeImage != 0 && h.biSizeImage < given)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const BYTE *table = reinterpret_cast<const BYTE *>(info) + h.biSize;
    if (indexed) {
        DWORD entries = h.biClrUsed ? h.biClrUsed : 1u << depth;
        std::vector<ULONG> colours;
        for (DWORD i = 0; i < entries; i++) {
            RGBQUAD q;
            memcpy(&q, table + (size_t)i * 4, sizeof q);
            colours.push_back(Device(q));
        }
        out->xlate = plt_MakeXlateTable(colours);
    } else if (masks) {
        DWORD m[3];
        memcpy(m, reinterpret_cast<const BYTE *>(info) + sizeof(BITMAPINFOHEADER), sizeof m);
        if (!m[0] || !m[1] || !m[2]) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        out->xlate = depth == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF
                         ? plt_MakeXlateTrivial()
                         : plt_MakeXlateBitfields(m[0], m[1], m[2]);
    } else if (depth == 16) {
        out->xlate = plt_MakeXlateBitfields(0x7C00, 0x03E0, 0x001F);
    } else {
        out->xlate = plt_MakeXlateTrivial();
    }
    // The rows top row first, as the engine bitmap is filled.
    bool bottomUp = h.biHeight > 0;
    std::vector<BYTE> rows((size_t)(stride * (uint64_t)height), 0);
    const BYTE *from = static_cast<const BYTE *>(bits);
    for (UINT s = 0; s < lines; s++) {
        LONG stored = (LONG)(first + s);
        LONG top = bottomUp ? height - 1 - stored : stored;
        memcpy(rows.data() + (size_t)top * stride, from + (size_t)s * stride, (size_t)stride);
    }
    PltBitmapDesc desc;
    desc.format = Format(depth);
    desc.width = h.biWidth;
    desc.height = height;
    desc.topDown = !bottomUp;
    desc.rows = rows.data();
    desc.rowStep = (LONG)stride;
    out->so = plt_MakeBitmap(desc);
    if (!out->so || !out->xlate) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    out->width = h.biWidth;
    out->height = height;
    out->bottomUp = bottomUp;
    return true;
}

// A bitmap as a source; a one-bit device bitmap draws its 0 bits in the
// colour zero and its 1 bits in the colour one.
bool BitmapSource(HBITMAP bitmap, ULONG zero, ULONG one, Source *out)
{
    int width = 0, height = 0, bits = 0;
    std::vector<BYTE> rows;
    if (!gob_BitmapRows(bitmap, &width, &height, &bits, &rows)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    std::vector<ULONG> colours;
    DWORD masks[3] = {0, 0, 0};
    if (gob_BitmapDib(bitmap, &colours, masks)) {
        // A DIB section draws by its own colour table or bit masks.
        if (bits <= 8)
            out->xlate = plt_MakeXlateTable(colours);
        else if (masks[0] && !(bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF))
            out->xlate = plt_MakeXlateBitfields(masks[0], masks[1], masks[2]);
        else if (bits == 16)
            out->xlate = plt_MakeXlateBitfields(0x7C00, 0x03E0, 0x001F);
        else
            out->xlate = plt_MakeXlateTrivial();
    } else if (bits == 1)
        out->xlate = plt_MakeXlateTable({zero, one});
    else if (bits == 16)
        out->xlate = plt_MakeXlateBitfields(0x7C00, 0x03E0, 0x001F);
    else if (bits == 24 || bits == 32)
        out->xlate = plt_MakeXlateTrivial();
    else {
        // A 4 or 8-bit device bitmap has no colour table to translate by.
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    PltBitmapDesc desc;
    desc.format = Format(bits);
    desc.width = width;
    desc.height = height;
    desc.rows = rows.data();
    out->so = plt_MakeBitmap(desc);
    if (!out->so || !out->xlate) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    out->width = width;
    out->height = height;
    return true;
}

// The bitmap of a memory device context as a source; a one-bit bitmap draws
// its 0 bits in the destination's text colour and its 1 bits in its background colour.
bool DcSource(HDC source, const DcState &dest, Source *out)
{
    HBITMAP bitmap = nullptr;
    if (!gsc_MemoryBitmap(source, &bitmap)) {
        // A printer's surface cannot be read back.
        SetLastError(plt_IsHostDc(source) ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
        return false;
    }
    return BitmapSource(bitmap, Device(dest.textColour), Device(dest.bkColour), out);
}

// A logical point in whole device units; false for a transform that turns
// or shears (the device context cannot blit that) or a point out of range.
bool DevicePoint(const DcState &state, LONG x, LONG y, LONG *dx, LONG *dy)
{
    if (gdc_Turns(gdc_WorldToDevice(state))) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    DcFix f = gdc_ToDevice(state, x, y);
    if (gdc_TakeOutOfRange()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *dx = (LONG)std::floor((f.x + 8) / 16.0);
    *dy = (LONG)std::floor((f.y + 8) / 16.0);
    return true;
}

// A blit in device units: the destination rectangle as asked (a negative
// width or height mirrors), the source rectangle in the source bitmap's
// rows from its top (null source: the operation takes none), the ROP3 index.
struct Blit {
    RECTL dest;
    Source *source = nullptr;
    LONG sx = 0, sy = 0, sw = 0, sh = 0;
    BYTE rop = 0;
    // A mask of MaskBlt: the one-bit surface, where the destination's corner
    // reads it, and the ROP3 where it is 0 (rop where it is 1).
    SURFOBJ *mask = nullptr;
    LONG mx = 0, my = 0;
    BYTE back = 0;
};

bool UsesSource(BYTE rop)
{
    return ((rop >> 2) ^ rop) & 0x33;
}

bool UsesPattern(BYTE rop)
{
    return ((rop >> 4) ^ rop) & 0x0F;
}

template <typename F>
F As(PFN fn)
{
    return reinterpret_cast<F>(reinterpret_cast<void *>(fn));
}

BOOL Run(HDC dc, DcDrawing *d, Blit &b)
{
    DcTarget target{};
    if (!gdh_DrawTarget(dc, &target))
        return FALSE;
    const DcState &state = d->now;
    int64_t dw = (int64_t)b.dest.right - b.dest.left, dh = (int64_t)b.dest.bottom - b.dest.top;
    bool masked = b.mask && b.back != b.rop;
    bool source = (UsesSource(b.rop) || (masked && UsesSource(b.back))) && b.source;
    if (dw == 0 || dh == 0 || (source && (b.sw == 0 || b.sh == 0)))
        return TRUE;
    if (std::llabs(dw) > kMaxSide || std::llabs(dh) > kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Well-ordered rectangles, the mirroring kept apart.
    bool mirrorX = false, mirrorY = false;
    RECTL dst{std::min(b.dest.left, b.dest.right), std::min(b.dest.top, b.dest.bottom),
              std::max(b.dest.left, b.dest.right), std::max(b.dest.top, b.dest.bottom)};
    RECTL src{};
    bool stretch = false;
    if (source) {
        mirrorX = (dw < 0) != (b.sw < 0);
        mirrorY = (dh < 0) != (b.sh < 0);
        int64_t l = b.sw < 0 ? (int64_t)b.sx + b.sw : b.sx, t = b.sh < 0 ? (int64_t)b.sy + b.sh : b.sy;
        int64_t w = std::llabs(b.sw), h = std::llabs(b.sh);
        if (w > kMaxSide || h > kMaxSide || l < -kMaxSide || t < -kMaxSide || l > kMaxSide || t > kMaxSide) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The part of the source inside its bitmap, and the destination with it.
        int64_t cl = std::max<int64_t>(l, 0), ct = std::max<int64_t>(t, 0);
        int64_t cr = std::min<int64_t>(l + w, b.source->width), cb = std::min<int64_t>(t + h, b.source->height);
        if (cl >= cr || ct >= cb)
            return TRUE;
        double fx = (double)(dst.right - dst.left) / (double)w, fy = (double)(dst.bottom - dst.top) / (double)h;
        auto cut = [](LONG lo, LONG hi, double f, int64_t before, int64_t after, bool mirror, LONG *nlo, LONG *nhi) {
            if (mirror)
                std::swap(before, after);
            *nlo = lo + (LONG)std::lround(before * f);
            *nhi = hi - (LONG)std::lround(after * f);
        };
        cut(dst.left, dst.right, fx, cl - l, l + w - cr, mirrorX, &dst.left, &dst.right);
        cut(dst.top, dst.bottom, fy, ct - t, t + h - cb, mirrorY, &dst.top, &dst.bottom);
        if (dst.left >= dst.right || dst.top >= dst.bottom)
            return TRUE;
        src = RECTL{(LONG)cl, (LONG)ct, (LONG)cr, (LONG)cb};
        stretch = mirrorX || mirrorY || src.right - src.left != dst.right - dst.left ||
                  src.bottom - src.top != dst.bottom - dst.top;
        // The mask moves with the part of the source kept.
        b.mx += (LONG)(cl - l);
        b.my += (LONG)(ct - t);
    }
    POINTL maskPoint{b.mx, b.my};
    // The mask must cover the source rectangle read, or without a source the
    // rectangle drawn.
    LONG coverW = source ? src.right - src.left : dst.right - dst.left;
    LONG coverH = source ? src.bottom - src.top : dst.bottom - dst.top;
    if (masked && (b.mx < 0 || b.my < 0 || (int64_t)b.mx + coverW > b.mask->sizlBitmap.cx ||
                   (int64_t)b.my + coverH > b.mask->sizlBitmap.cy)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool visible = true;
    PltDdiOwner<CLIPOBJ> clip = gdc_MakeClip(state, target.so, dst, &visible);
    if (!visible)
        return TRUE;
    if (!clip) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    PltDdiOwner<BRUSHOBJ> brush;
    if (UsesPattern(b.rop) || (masked && UsesPattern(b.back))) {
        bool hollow = false;
        brush = gdc_SelectedBrush(state, plt_BrushTarget(target.so, target.realizeBrush), &hollow);
        if (hollow)
            return TRUE;  // a hollow brush paints nothing
        if (!brush) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    SURFOBJ *so = source ? b.source->so.get() : nullptr;
    XLATEOBJ *xlate = source ? b.source->xlate.get() : nullptr;
    ROP4 rop4 = (ROP4)b.rop | (ROP4)(masked ? b.back : b.rop) << 8;
    POINTL srcPoint{src.left, src.top};
    POINTL brushOrg{state.brushOrg.x, state.brushOrg.y};
    // The destination as DrvStretchBlt takes it: inverted edges mirror.
    RECTL ordered = dst;
    if (mirrorX)
        std::swap(ordered.left, ordered.right);
    if (mirrorY)
        std::swap(ordered.top, ordered.bottom);
    COLORADJUSTMENT adjust{sizeof(COLORADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
    std::string fn;
    BOOL ok = FALSE;
    if (masked && stretch) {
        // A masked blit that mirrors or scales: the mask travels with the
        // source rectangle, its point naming the mask pixel of the source's
        // upper-left corner.
        fn = "DrvStretchBltROP";
        if (target.stretchBltROP && (target.hooks & HOOK_STRETCHBLTROP))
            ok = As<PFN_DrvStretchBltROP>(target.stretchBltROP)(target.so, so, b.mask, clip.get(), xlate, &adjust,
                                                                &brushOrg, &ordered, &src, &maskPoint,
                                                                (ULONG)state.stretchMode, brush.get(), rop4);
        else
            fn.clear();
    } else if (masked) {
        fn = "DrvBitBlt";
        if (target.bitBlt && (target.hooks & HOOK_BITBLT))
            ok = As<PFN_DrvBitBlt>(target.bitBlt)(target.so, so, b.mask, clip.get(), xlate, &dst,
                                                  source ? &srcPoint : nullptr, &maskPoint, brush.get(), &brushOrg,
                                                  rop4);
        else
            fn.clear();
    } else if (source && !stretch && b.rop == 0xCC) {
        fn = "DrvCopyBits";
        if (target.copyBits && (target.hooks & HOOK_COPYBITS))
            ok = As<PFN_DrvCopyBits>(target.copyBits)(target.so, so, clip.get(), xlate, &dst, &srcPoint);
        else
            fn.clear();
    } else if (stretch && b.rop == 0xCC) {
        fn = "DrvStretchBlt";
        if (target.stretchBlt && (target.hooks & HOOK_STRETCHBLT))
            ok = As<PFN_DrvStretchBlt>(target.stretchBlt)(target.so, so, nullptr, clip.get(), xlate, &adjust,
                                                          &brushOrg, &ordered, &src, nullptr,
                                                          (ULONG)state.stretchMode);
        else
            fn.clear();
    } else if (stretch) {
        fn = "DrvStretchBltROP";
        if (target.stretchBltROP && (target.hooks & HOOK_STRETCHBLTROP))
            ok = As<PFN_DrvStretchBltROP>(target.stretchBltROP)(target.so, so, nullptr, clip.get(), xlate, &adjust,
                                                                &brushOrg, &ordered, &src, nullptr,
                                                                (ULONG)state.stretchMode, brush.get(), rop4);
        else
            fn.clear();
    } else {
        fn = "DrvBitBlt";
        if (target.bitBlt && (target.hooks & HOOK_BITBLT))
            ok = As<PFN_DrvBitBlt>(target.bitBlt)(target.so, so, nullptr, clip.get(), xlate, &dst,
                                                  source ? &srcPoint : nullptr, nullptr, brush.get(), &brushOrg,
                                                  rop4);
        else
            fn.clear();
    }
    if (fn.empty()) {
        // The surface leaves this blit to the engine, which cannot draw on a device surface.
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (!target.engine)
        gdh_Log(fn + " -> " + std::to_string(ok));
    return ok ? TRUE : FALSE;
}

// A colour source drawn on a monochrome bitmap becomes white where it has the
// source context's background colour and black elsewhere, as GDI converts.
bool ToMonochrome(HDC dest, HDC source, Source *s)
{
    HBITMAP target = nullptr, from = nullptr;
    if (!gsc_MemoryBitmap(dest, &target) || !gsc_MemoryBitmap(source, &from))
        return true;
    int w = 0, h = 0, bits = 0, fromBits = 0;
    std::vector<BYTE> rows;
    std::vector<ULONG> colours;
    DWORD masks[3];
    if (!gob_BitmapRows(target, &w, &h, &bits, &rows) || bits != 1 || gob_BitmapDib(target, &colours, masks) ||
        !gob_BitmapRows(from, &w, &h, &fromBits, &rows) || fromBits == 1)
        return true;
    DcDrawing *sd = gdc_State(source);
    if (!sd)
        return false;
    ddi_XlateToMono(s->xlate.get(), Device(sd->now.bkColour));
    return true;
}

// The destination rectangle of a logical one in device units.
bool DeviceRect(const DcState &state, int x, int y, int width, int height, RECTL *rect)
{
    return DevicePoint(state, x, y, &rect->left, &rect->top) &&
           DevicePoint(state, (LONG)((int64_t)x + width), (LONG)((int64_t)y + height), &rect->right, &rect->bottom);
}

// A DIB's source rectangle in the bitmap's rows from the top.
void DibRect(const Source &s, int x, int y, int width, int height, Blit *b)
{
    b->sx = x;
    b->sw = width;
    b->sh = height;
    b->sy = s.bottomUp ? (LONG)((int64_t)s.height - y - height) : y;
}

} // namespace

// ---- blits ----

int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                         int srcWidth, int srcHeight, const VOID *bits, const BITMAPINFO *info, UINT usage,
                         DWORD rop)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return 0;
    Blit b;
    b.rop = (BYTE)(rop >> 16);
    Source s;
    if (UsesSource(b.rop)) {
        if (!DibSource(info, bits, usage, 0, 0, true, &s))
            return 0;
        b.source = &s;
        DibRect(s, xSrc, ySrc, srcWidth, srcHeight, &b);
    }
    if (!DeviceRect(d->now, xDest, yDest, destWidth, destHeight, &b.dest) || !Run(dc, d, b))
        return 0;
    return srcHeight < 0 ? -srcHeight : srcHeight;
}

int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                             UINT startScan, UINT lines, const VOID *bits, const BITMAPINFO *info, UINT usage)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return 0;
    if (width > (DWORD)kMaxSide || height > (DWORD)kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Source s;
    if (!DibSource(info, bits, usage, startScan, lines, false, &s))
        return 0;
    Blit b;
    b.rop = 0xCC;
    b.source = &s;
    DibRect(s, xSrc, ySrc, (int)width, (int)height, &b);
    // Only the scan lines given are drawn.
    LONG firstTop = s.bottomUp ? s.height - (LONG)(startScan + lines) : (LONG)startScan;
    LONG lastTop = firstTop + (LONG)lines;
    LONG top = std::max(b.sy, firstTop), bottom = std::min<LONG>(b.sy + b.sh, lastTop);
    if (top >= bottom)
        return (int)lines;
    LONG cutTop = top - b.sy;
    b.sy = top;
    b.sh = bottom - top;
    if (!DeviceRect(d->now, xDest, yDest + cutTop, (int)width, (int)b.sh, &b.dest) || !Run(dc, d, b))
        return 0;
    return (int)lines;
}

BOOL WINAPI StretchBlt(HDC dc, int xDest, int yDest, int destWidth, int destHeight, HDC source, int xSrc,
                       int ySrc, int srcWidth, int srcHeight, DWORD rop)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    Blit b;
    b.rop = (BYTE)(rop >> 16);
    Source s;
    if (UsesSource(b.rop)) {
        if (!DcSource(source, d->now, &s) || !ToMonochrome(dc, source, &s))
            return FALSE;
        b.source = &s;
        b.sx = xSrc;
        b.sy = ySrc;
        b.sw = srcWidth;
        b.sh = srcHeight;
    }
    if (!DeviceRect(d->now, xDest, yDest, destWidth, destHeight, &b.dest))
        return FALSE;
    return Run(dc, d, b);
}

BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(dc, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

BOOL WINAPI MaskBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, HBITMAP mask,
                    int xMask, int yMask, DWORD rop)
{
    if (!mask)
        return BitBlt(dc, x, y, width, height, source, xSrc, ySrc, rop & 0x00FFFFFF);
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    int mw = 0, mh = 0, mbits = 0;
    std::vector<BYTE> maskRows;
    if (!gob_BitmapRows(mask, &mw, &mh, &mbits, &maskRows) || mbits != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PltBitmapDesc desc;
    desc.format = BMF_1BPP;
    desc.width = mw;
    desc.height = mh;
    desc.rows = maskRows.data();
    PltDdiOwner<SURFOBJ> maskSurface = plt_MakeBitmap(desc);
    if (!maskSurface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    Blit b;
    b.rop = (BYTE)(rop >> 16);
    b.back = (BYTE)(rop >> 24);
    b.mask = maskSurface.get();
    b.mx = xMask;
    b.my = yMask;
    Source s;
    if (UsesSource(b.rop) || UsesSource(b.back)) {
        if (!DcSource(source, d->now, &s) || !ToMonochrome(dc, source, &s))
            return FALSE;
        b.source = &s;
        b.sx = xSrc;
        b.sy = ySrc;
        b.sw = width;
        b.sh = height;
    }
    if (!DeviceRect(d->now, x, y, width, height, &b.dest))
        return FALSE;
    return Run(dc, d, b);
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    if (UsesSource((BYTE)(rop >> 16))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return StretchBlt(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

int WINAPI SetStretchBltMode(HDC dc, int mode)
{
    DcDrawing *d = gdc_State(dc);
    if (!d || mode < BLACKONWHITE || mode > HALFTONE) {
        if (d)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = d->now.stretchMode;
    d->now.stretchMode = mode;
    return old;
}

int WINAPI GetStretchBltMode(HDC dc)
{
    DcDrawing *d = gdc_State(dc);
    return d ? d->now.stretchMode : 0;
}

BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (old)
        *old = d->now.brushOrg;
    d->now.brushOrg = POINT{x, y};
    return TRUE;
}

// ---- device-independent bits of bitmaps ----

namespace {

// The colour table GetDIBits gives a bitmap read back at a depth of 8 bits or
// less: black and white for 1 bit, the 16 standard colours for 4, and for 8 a
// halftone table: the 20 static colours at its ends (black first, white
// last), a 6 x 6 x 6 colour cube and 20 greys between.
std::vector<ULONG> DefaultTable(int depth)
{
    static const ULONG kStandard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    static const ULONG kStatic[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                      0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
                                      0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    if (depth == 1)
        return {0x000000, 0xFFFFFF};
    if (depth == 4)
        return std::vector<ULONG>(kStandard, kStandard + 16);
    std::vector<ULONG> table(kStatic, kStatic + 10);
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++)
                table.push_back((ULONG)(r * 51) << 16 | (ULONG)(g * 51) << 8 | (ULONG)(b * 51));
    for (int i = 1; i <= 20; i++) {
        ULONG v = (ULONG)(i * 255 / 21);
        table.push_back(v << 16 | v << 8 | v);
    }
    table.insert(table.end(), kStatic + 10, kStatic + 20);
    return table;
}

// Writes one pixel of a DIB row of the depth.
void PutDibPixel(BYTE *row, int depth, LONG x, ULONG value)
{
    switch (depth) {
    case 1: {
        BYTE bit = (BYTE)(0x80 >> (x & 7));
        row[x >> 3] = (BYTE)((value & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 4: row[x >> 1] = (BYTE)((x & 1) ? (row[x >> 1] & 0xF0) | (value & 15) : (row[x >> 1] & 0x0F) | (value & 15) << 4); break;
    case 8: row[x] = (BYTE)value; break;
    case 16: {
        WORD v = (WORD)((value >> 19 & 0x1F) << 10 | (value >> 11 & 0x1F) << 5 | (value >> 3 & 0x1F));
        memcpy(row + 2 * (size_t)x, &v, 2);
        break;
    }
    case 24:
        row[3 * (size_t)x] = (BYTE)value;
        row[3 * (size_t)x + 1] = (BYTE)(value >> 8);
        row[3 * (size_t)x + 2] = (BYTE)(value >> 16);
        break;
    default: memcpy(row + 4 * (size_t)x, &value, 4); break;
    }
}

} // namespace

int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    (void)hdc;
    int width = 0, height = 0, bits = 0;
    std::vector<BYTE> rows;
    if (!lpbmi || !gob_BitmapRows(hbm, &width, &height, &bits, &rows)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER &h = lpbmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > kMaxHeaderBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!lpvBits && h.biBitCount == 0) {
        // The bitmap's own size and depth.
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = (WORD)bits;
        h.biCompression = BI_RGB;
        h.biSizeImage = (DWORD)(((uint64_t)width * (uint64_t)bits + 31) / 32 * 4 * (uint64_t)height);
        return 1;
    }
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && !lpvBits)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    BITMAPINFOHEADER check = h;
    check.biCompression = BI_RGB;
    check.biClrUsed = 0;
    if (!GoodDibHeader(check, usage))
        return 0;
    int depth = h.biBitCount;
    LONG dibHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    uint64_t stride = ((uint64_t)h.biWidth * (uint64_t)depth + 31) / 32 * 4;
    h.biSizeImage = (DWORD)(stride * (uint64_t)dibHeight);
    h.biClrUsed = 0;
    std::vector<ULONG> table;
    if (depth <= 8) {
        std::vector<ULONG> own;
        DWORD masks[3];
        if (bits == depth && gob_BitmapDib(hbm, &own, masks) && !own.empty())
            table = own;
        else
            table = DefaultTable(depth);
        table.resize((size_t)1 << depth, 0);
        for (size_t i = 0; i < table.size(); i++) {
            RGBQUAD q{(BYTE)table[i], (BYTE)(table[i] >> 8), (BYTE)(table[i] >> 16), 0};
            memcpy(reinterpret_cast<BYTE *>(lpbmi) + h.biSize + i * sizeof q, &q, sizeof q);
        }
    }
    if (!lpvBits)
        return dibHeight;
    if (start >= (UINT)dibHeight)
        return 0;
    UINT lines = std::min<UINT>(cLines, (UINT)dibHeight - start);
    Source source;
    if (!BitmapSource(hbm, 0x000000, 0xFFFFFF, &source))
        return 0;
    bool bottomUp = h.biHeight > 0;
    BYTE *out = static_cast<BYTE *>(lpvBits);
    for (UINT s = 0; s < lines; s++) {
        LONG stored = (LONG)(start + s);
        LONG y = bottomUp ? dibHeight - 1 - stored : stored;
        BYTE *row = out + (size_t)s * stride;
        memset(row, 0, (size_t)stride);
        if (y >= height)
            continue;
        for (LONG x = 0; x < std::min<LONG>(h.biWidth, width); x++) {
            ULONG colour = eng_SourceColour(source.so.get(), source.xlate.get(), x, y);
            PutDibPixel(row, depth, x, depth <= 8 ? eng_NearestColour(table, colour) : colour);
        }
    }
    return (int)lines;
}

int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID *lpBits, const BITMAPINFO *lpbmi,
                     UINT ColorUse)
{
    (void)hdc;
    int width = 0, height = 0, bits = 0;
    std::vector<BYTE> rows;
    if (!gob_BitmapRows(hbm, &width, &height, &bits, &rows)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!lpbmi || !GoodDibHeader(lpbmi->bmiHeader, ColorUse))
        return 0;
    LONG dibHeight = lpbmi->bmiHeader.biHeight < 0 ? -lpbmi->bmiHeader.biHeight : lpbmi->bmiHeader.biHeight;
    if (start >= (UINT)dibHeight)
        return 0;
    UINT lines = std::min<UINT>(cLines, (UINT)dibHeight - start);
    Source source;
    if (!DibSource(lpbmi, lpBits, ColorUse, start, lines, false, &source))
        return 0;
    HSURF view = gob_BitmapView(hbm, RECT{0, 0, width, height});
    SURFOBJ *so = view ? EngLockSurface(view) : nullptr;
    EngCanvas canvas;
    if (!so || !eng_OpenCanvas(so, &canvas)) {
        if (view)
            EngDeleteSurface(view);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // The rows given, counted from the top.
    LONG first = source.bottomUp ? dibHeight - (LONG)(start + lines) : (LONG)start;
    for (LONG y = std::max<LONG>(first, 0); y < std::min<LONG>(first + (LONG)lines, height); y++)
        for (LONG x = 0; x < std::min<LONG>(source.width, width); x++)
            canvas.Write(x, y, eng_SourceColour(source.so.get(), source.xlate.get(), x, y));
    EngDeleteSurface(view);
    return (int)lines;
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *pbmih, DWORD flInit, const VOID *pjBits,
                              const BITMAPINFO *pbmi, UINT iUsage)
{
    if (!pbmih || pbmih->biSize < sizeof(BITMAPINFOHEADER) || pbmih->biSize > kMaxHeaderBytes ||
        pbmih->biWidth <= 0 || pbmih->biWidth > 32767 || pbmih->biHeight == 0 || pbmih->biHeight < -32767 ||
        pbmih->biHeight > 32767) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The DIB is checked before any bitmap is made for it.
    if ((flInit & CBM_INIT) && (!pbmi || !pjBits || !GoodDibHeader(pbmi->bmiHeader, iUsage))) {
        if (!pbmi || !pjBits)
            SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LONG height = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    HBITMAP bitmap = hdc ? CreateCompatibleBitmap(hdc, pbmih->biWidth, height)
                         : CreateBitmap(pbmih->biWidth, height, 1, (UINT)plt_ScreenDepth(), nullptr);
    if (!bitmap)
        return nullptr;
    if ((flInit & CBM_INIT) && SetDIBits(hdc, bitmap, 0, (UINT)height, pjBits, pbmi, iUsage) != height) {
        DWORD error = GetLastError();
        DeleteObject(bitmap);
        SetLastError(error);
        return nullptr;
    }
    return bitmap;
}
