// Patterns the drawing code sends through the command layer: the hatch of a
// GDI hatch index and the grey stamp pattern.
#include "gst.h"

namespace {

// The grey stamp pattern: eight rows of eight one-bit pixels.
const BYTE kGreyStamp[8] = {0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE, 0xEE};
const BYTE kKindRgb = 4;
const BYTE kTransparent = 2;
// Device hatch styles of GDI's HS_HORIZONTAL (0) to HS_DIAGCROSS (5); 1 is not a hatch.
const BYTE kHatchStyles[6] = {2, 3, 4, 5, 6, 7};
const BYTE kNoHatch = 1;

}  // namespace

BYTE gst_HatchStyle(ULONG hatch)
{
    return hatch < 6 ? kHatchStyles[hatch] : kNoHatch;
}

INT gst_SetHatchStyle(CommandLayer *layer, BYTE target, BYTE kind, const BYTE *colour, const POINTL *origin,
                      ULONG hatch)
{
    INT x = origin ? origin->x : 0, y = origin ? origin->y : 0;
    return gst_SetHatchPattern(layer, x, y, target, kind, gst_HatchStyle(hatch), colour) == 0 ? 0 : -1;
}

INT gst_SetGreyPattern(CommandLayer *layer, BYTE target, DWORD colour)
{
    // Background and pattern in one byte order, so that the pattern prints in the stamp's colour.
    const BYTE rgb[3] = {static_cast<BYTE>(colour), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour >> 16)};
    if (gst_SetPatternBackground(layer, target, kKindRgb, kTransparent, rgb) != 0)
        return -1;
    return gst_SetMaskPattern(layer, 0, 0, target, kKindRgb, rgb, 8, 8, kGreyStamp) == 0 ? 0 : -1;
}
