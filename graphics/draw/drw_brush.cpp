// Brushes as the device's pens and fills: GDI's MIX and ROP4 codes mapped to
// the device's ROP2 codes, solid colours, hatches, one-bit mask patterns and
// colour raster patterns, each colour through the census and the graphics
// chain; and the grey stamp pattern that replaces solid colours while stamps
// are drawn with the pattern option.
#include "drw.h"

#include "clr.h"
#include "gst.h"
#include "job/job_services.h"

#include <cstring>

namespace {

// ROP3 of each ROP2 code modulo 16 (R2_WHITE 16 at index 0).
const BYTE kRop2ToRop3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                              0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};

// The ROP3s the device draws, searched in this order, and its ROP2 code of each.
struct Rop3Code {
    BYTE rop3;
    BYTE device;
};
const Rop3Code kRop3ToDevice[16] = {{0xFF, 16}, {0x00, 1},  {0x05, 2},  {0x0A, 3}, {0x0F, 4},  {0x50, 5},
                                    {0x55, 6},  {0x5A, 7},  {0x5F, 8},  {0xA0, 9}, {0xA5, 10}, {0xAA, 11},
                                    {0xAF, 12}, {0xF0, 13}, {0xF5, 14}, {0xFA, 15}};

// The device's colour kinds.
const BYTE kKindGrey = 3;
const BYTE kKindRgb = 4;
// Pattern background flags: 1 opaque, 2 transparent (or the stamp pattern).
const BYTE kOpaque = 1;
const BYTE kTransparent = 2;

// Realized brush formats.
const DWORD kFormat1 = BMF_1BPP;
const DWORD kFormat4 = BMF_4BPP;
const DWORD kFormat8 = BMF_8BPP;
const DWORD kFormat24 = BMF_24BPP;
const DWORD kTopDown = 0x0001;  // BMF_TOPDOWN

// The bytes of a colour for the chains: blue, green, red (low byte first).
void ColourBytes(ULONG colour, BYTE out[3])
{
    out[0] = static_cast<BYTE>(colour);
    out[1] = static_cast<BYTE>(colour >> 8);
    out[2] = static_cast<BYTE>(colour >> 16);
}

// One converted colour.
struct Converted {
    BYTE kind;
    BYTE bytes[3];
};

bool ConvertOne(Pdev *pdev, ULONG colour, Converted *out)
{
    BYTE pixel[3], converted[3];
    ColourBytes(colour, pixel);
    if (drw_ConvertColours(pdev, pixel, 1, 1, converted, &out->kind) != TRUE)
        return false;
    drw_PixelToColourBytes(out->kind, converted, out->bytes);
    return true;
}

CommandLayer *LayerOf(Pdev *pdev)
{
    return pdev ? pdev->commandLayer : nullptr;
}

// The origin of a pattern: the brush origin, or (0, 0).
void Origin(const POINTL *origin, INT *x, INT *y)
{
    *x = origin ? origin->x : 0;
    *y = origin ? origin->y : 0;
}

// The stored row of a realized brush that is the output's row y (top first).
const BYTE *BrushRow(const RealizedBrush *brush, DWORD y)
{
    const BYTE *bits = reinterpret_cast<const BYTE *>(brush) + GDV_BRUSH_HEAD;
    DWORD height = static_cast<DWORD>(brush->height);
    DWORD row = (brush->flags & kTopDown) ? y : height - 1 - y;
    return bits + static_cast<size_t>(row) * brush->rowBytes;
}

// True when the brush's bits hold height rows of at least rowBytes bytes each,
// wholly before its colour table.
bool BitsHoldRows(const RealizedBrush *brush, ULONGLONG rowBytes)
{
    if (brush->width <= 0 || brush->height <= 0 || brush->rowBytes < rowBytes)
        return false;
    ULONGLONG bits = static_cast<ULONGLONG>(brush->rowBytes) * static_cast<ULONGLONG>(brush->height);
    return bits <= brush->bitsBytes && GDV_BRUSH_HEAD + static_cast<ULONGLONG>(brush->bitsBytes) <= brush->paletteOffset;
}

}  // namespace

// ---- codes ----

BYTE drw_Rop2ToRop3(DWORD rop2)
{
    return kRop2ToRop3[rop2 & 0xF];
}

BYTE drw_Rop3ToDeviceRop(BYTE rop3)
{
    for (const Rop3Code &c : kRop3ToDevice)
        if (c.rop3 == rop3)
            return c.device;
    return DRW_ROP2_COPYPEN;
}

ROP4 drw_MixToRop4(MIX mix)
{
    return static_cast<ROP4>(drw_Rop2ToRop3((mix >> 8) & 0xF)) << 8 | drw_Rop2ToRop3(mix & 0xF);
}

DWORD drw_Rop4ToDeviceRop(ROP4 rop4)
{
    return static_cast<DWORD>(drw_Rop3ToDeviceRop(static_cast<BYTE>(rop4 >> 8))) << 8 |
           drw_Rop3ToDeviceRop(static_cast<BYTE>(rop4));
}

ULONG drw_BrushColour(const RealizedBrush *brush, DWORD index)
{
    if (!brush || index >= brush->paletteEntries)
        return 0;
    // The table lies at its offset; a realization never places it before its head.
    if (brush->paletteOffset < GDV_BRUSH_HEAD)
        return 0;
    ULONG entry;
    std::memcpy(&entry, reinterpret_cast<const BYTE *>(brush) + brush->paletteOffset + 4ull * index, sizeof entry);
    return entry;
}

// ---- colours ----

BOOL drw_ConvertColours(Pdev *pdev, const BYTE *pixels, DWORD width, DWORD height, BYTE *out, BYTE *kind)
{
    if (!pdev || !pixels || !out || !kind)
        return FALSE;
    if (clr_CensusImage(&pdev->lastClass, &pdev->jobState.census, pdev, pixels, width, height, nullptr, 0,
                        CLR_KIND_RGB, 24) != 0)
        return FALSE;
    INT r = clr_ConvertPixels(pdev->colourContext, &pdev->lastClass, &pdev->settings, pdev->deviceSettings,
                              job_IsStampPass(pdev) ? TRUE : FALSE, pixels, out, width, height, 1, TRUE);
    if (r == CLR_OUT_RGB) {
        *kind = kKindRgb;
        return TRUE;
    }
    if (r == CLR_OUT_GRAY) {
        *kind = kKindGrey;
        return TRUE;
    }
    return FALSE;
}

void drw_PixelToColourBytes(BYTE kind, const BYTE pixel[3], BYTE out[3])
{
    if (kind == kKindRgb) {
        BYTE blue = pixel[0];
        out[1] = pixel[1];
        out[0] = pixel[2];
        out[2] = blue;
        return;
    }
    out[0] = pixel[0];
    out[1] = out[2] = 0;
}

BOOL drw_SetSolidBrushColour(Pdev *pdev, INT target, ULONG colour)
{
    Converted c;
    if (!ConvertOne(pdev, colour, &c))
        return FALSE;
    return gst_SetSolidColor(LayerOf(pdev), static_cast<BYTE>(target), c.kind, c.bytes) == 0;
}

BOOL drw_SetBackgroundOfPattern(Pdev *pdev, INT target, ULONG colour, const ROP4 *rop4)
{
    CommandLayer *layer = LayerOf(pdev);
    if (!layer)
        return FALSE;
    if (rop4 && (drw_Rop4ToDeviceRop(*rop4) >> 8) == DRW_ROP2_NOP) {
        BYTE pixel[3], bytes[3];
        ColourBytes(colour, pixel);
        drw_PixelToColourBytes(kKindRgb, pixel, bytes);
        return gst_SetPatternBackground(layer, static_cast<BYTE>(target), kKindRgb, kTransparent, bytes) == 0;
    }
    Converted c;
    if (!ConvertOne(pdev, colour, &c))
        return FALSE;
    return gst_SetPatternBackground(layer, static_cast<BYTE>(target), c.kind, kOpaque, c.bytes) == 0;
}

// ---- patterns ----

BOOL drw_SendMonoPattern(Pdev *pdev, INT target, const POINTL *origin, const RealizedBrush *brush, BYTE kind,
                         const BYTE *colour)
{
    CommandLayer *layer = LayerOf(pdev);
    if (!layer || !brush || !colour)
        return FALSE;
    // The wire carries 16-bit sides; a side of 0 or less is no pattern.
    if (brush->width < 1 || brush->width > 32767 || brush->height < 1 || brush->height > 32767)
        return FALSE;
    DWORD width = static_cast<DWORD>(brush->width), height = static_cast<DWORD>(brush->height);
    DWORD packed = (width + 7) >> 3;
    if (!BitsHoldRows(brush, packed))
        return FALSE;
    BYTE *bits = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(packed) * height));
    if (!bits)
        return FALSE;
    for (DWORD y = 0; y < height; ++y)
        std::memcpy(bits + static_cast<size_t>(y) * packed, BrushRow(brush, y), packed);
    INT x0, y0;
    Origin(origin, &x0, &y0);
    INT r = gst_SetMaskPattern(layer, x0, y0, static_cast<BYTE>(target), kind, colour, static_cast<WORD>(width),
                               static_cast<WORD>(height), bits);
    GlobalFree(bits);
    return r == 0;
}

BOOL drw_PatternBitsToRgb(const RealizedBrush *brush, BYTE **pixels, DWORD *bytes)
{
    if (!brush || !pixels || !bytes)
        return FALSE;
    *pixels = nullptr;
    *bytes = 0;
    DWORD bitsPerPixel = brush->format == kFormat4 ? 4 : brush->format == kFormat8 ? 8 : brush->format == kFormat24 ? 24 : 0;
    if (bitsPerPixel == 0)
        return FALSE;
    // The raster pattern carries 16-bit sides: checked before the buffer is made.
    if (brush->width < 1 || brush->width > 65535 || brush->height < 1 || brush->height > 65535)
        return FALSE;
    DWORD width = static_cast<DWORD>(brush->width), height = static_cast<DWORD>(brush->height);
    ULONGLONG stride = (static_cast<ULONGLONG>(width) * bitsPerPixel + 31) / 32 * 4;
    if (!BitsHoldRows(brush, stride))
        return FALSE;
    ULONGLONG size = static_cast<ULONGLONG>(width) * height * 3;
    // No more than the chains take in one piece.
    if (size > CLR_MAX_WORK_BYTES)
        return FALSE;
    BYTE *out = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(size)));
    if (!out)
        return FALSE;
    BYTE *to = out;
    for (DWORD y = 0; y < height; ++y) {
        const BYTE *row = BrushRow(brush, y);
        for (DWORD x = 0; x < width; ++x, to += 3) {
            if (bitsPerPixel == 24) {
                std::memcpy(to, row + 3ull * x, 3);
                continue;
            }
            DWORD index = bitsPerPixel == 8 ? row[x] : (x & 1) ? (row[x >> 1] & 0xF) : (row[x >> 1] >> 4);
            ColourBytes(drw_BrushColour(brush, index), to);
        }
    }
    *pixels = out;
    *bytes = static_cast<DWORD>(size);
    return TRUE;
}

BOOL drw_SendColourPattern(Pdev *pdev, INT target, const POINTL *origin, const RealizedBrush *brush)
{
    CommandLayer *layer = LayerOf(pdev);
    if (!layer)
        return FALSE;
    BYTE *pixels = nullptr;
    DWORD size = 0;
    if (!drw_PatternBitsToRgb(brush, &pixels, &size))
        return FALSE;
    BYTE kind = 0;
    BOOL ok = drw_ConvertColours(pdev, pixels, static_cast<DWORD>(brush->width), static_cast<DWORD>(brush->height),
                                 pixels, &kind);
    if (ok) {
        DWORD length = kind == kKindGrey ? size / 3 : size;
        INT x0, y0;
        Origin(origin, &x0, &y0);
        ok = gst_SetRasterPattern(layer, x0, y0, static_cast<BYTE>(target), kind, 8, static_cast<WORD>(brush->width),
                                  static_cast<WORD>(brush->height), 1, length, pixels) == 0;
    }
    GlobalFree(pixels);
    return ok;
}

// ---- selecting a brush ----

BOOL drw_SelectBrush(Pdev *pdev, INT target, const POINTL *origin, BRUSHOBJ *brush, const ROP4 *rop4)
{
    CommandLayer *layer = LayerOf(pdev);
    if (!brush || !layer)
        return FALSE;
    const RealizedBrush *realized = nullptr;
    if (brush->iSolidColor == 0xFFFFFFFFu) {
        realized = static_cast<const RealizedBrush *>(BRUSHOBJ_pvGetRbrush(brush));
        if (!realized)
            return FALSE;
    }
    if (rop4 && gst_SetRopMode(layer, 1, drw_Rop4ToDeviceRop(*rop4) & 0xFF) != 0)
        return FALSE;

    if (!realized) {
        if (job_IsStampPass(pdev) && job_UsesStampPattern(pdev)) {
            ULONG stamp = static_cast<ULONG>(
                itm_GetTypedValue(&pdev->settings, pdev->deviceSettings, ITEM_STAMP_COLOR, ITEM_TYPE_DWORD));
            // The stamp colour is a COLORREF (red low): the census takes blue, green, red.
            BYTE pixel[3] = {static_cast<BYTE>(stamp >> 16), static_cast<BYTE>(stamp >> 8), static_cast<BYTE>(stamp)};
            if (clr_CensusImage(&pdev->lastClass, &pdev->jobState.census, pdev, pixel, 1, 1, nullptr, 0,
                                CLR_KIND_RGB, 24) != 0)
                return FALSE;
            return gst_SetGreyPattern(layer, DRW_TARGET_BOTH, stamp) == 0;
        }
        return drw_SetSolidBrushColour(pdev, target, brush->iSolidColor);
    }

    if (realized->hatch < 6) {
        if (!drw_SetBackgroundOfPattern(pdev, target, drw_BrushColour(realized, 0), rop4))
            return FALSE;
        Converted fore;
        if (!ConvertOne(pdev, drw_BrushColour(realized, 1), &fore))
            return FALSE;
        return gst_SetHatchStyle(layer, static_cast<BYTE>(target), fore.kind, fore.bytes, origin, realized->hatch) == 0;
    }
    if (realized->format == kFormat1) {
        if (!drw_SetBackgroundOfPattern(pdev, target, drw_BrushColour(realized, 1), rop4))
            return FALSE;
        Converted fore;
        if (!ConvertOne(pdev, drw_BrushColour(realized, 0), &fore))
            return FALSE;
        return drw_SendMonoPattern(pdev, target, origin, realized, fore.kind, fore.bytes);
    }
    return drw_SendColourPattern(pdev, target, origin, realized);
}
