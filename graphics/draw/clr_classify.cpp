// Colour classification of drawing data: exact grey, near grey or colour, for
// RGB triples and for palette images of 1, 4 and 8 bits. An index past the
// palette reads as black, so no pixel is looked up outside it.
#include "clr.h"

namespace {

// Tolerances of the near-grey test by (mean >> 6) & 3.
const float kTolerance[4] = {5.0f, 5.0f, 5.0f, 2.0f};

bool IsExactGray(const BYTE *p)
{
    return p[0] == p[1] && p[1] == p[2];
}

// The test of the mode for one triple.
bool Passes(const BYTE *p, INT mode)
{
    return mode == CLR_MODE_EXACT ? IsExactGray(p) : clr_IsNearGray(p[0], p[1], p[2]) != 0;
}

INT GrayResult(INT mode)
{
    return mode == CLR_MODE_EXACT ? CLR_CLASS_EXACT_GRAY : CLR_CLASS_NEAR_GRAY;
}

// Index of pixel i of a row at the depth: 8 bits a byte, 4 the high nibble
// first, 1 the most significant bit first.
DWORD IndexAt(const BYTE *row, DWORD i, DWORD bits)
{
    if (bits == 8)
        return row[i];
    if (bits == 4)
        return (i & 1) ? row[i / 2] & 0x0F : row[i / 2] >> 4;
    return (row[i / 8] >> (7 - (i & 7))) & 1;
}

}  // namespace

INT clr_IsNearGray(BYTE b0, BYTE b1, BYTE b2)
{
    if (b0 == b1 && b1 == b2)
        return 1;
    float mean = (b0 + b1 + b2) / 3.0f;
    float t = kTolerance[(static_cast<INT>(mean) >> 6) & 3];
    BYTE lo = b0 < b1 ? (b0 < b2 ? b0 : b2) : (b1 < b2 ? b1 : b2);
    BYTE hi = b0 > b1 ? (b0 > b2 ? b0 : b2) : (b1 > b2 ? b1 : b2);
    return lo >= mean - t && hi <= mean + t ? 1 : 0;
}

INT clr_ClassifyRgbImage(const BYTE *pixels, DWORD width, DWORD height, INT mode)
{
    if (mode != CLR_MODE_EXACT && mode != CLR_MODE_NEAR)
        return CLR_CLASS_NOT_EXAMINED;
    if (!pixels)
        return height == 0 || width == 0 ? GrayResult(mode) : CLR_CLASS_NOT_EXAMINED;
    ULONGLONG count = static_cast<ULONGLONG>(width) * height;
    for (ULONGLONG i = 0; i < count; ++i) {
        if (!Passes(pixels + i * 3, mode))
            return CLR_CLASS_COLOUR;
    }
    return GrayResult(mode);
}

INT clr_ClassifyPaletteImage(const BYTE *pixels, DWORD width, DWORD height, const BYTE *palette, DWORD entries,
                             DWORD bitsPerPixel, INT mode)
{
    if ((mode != CLR_MODE_EXACT && mode != CLR_MODE_NEAR) || !palette ||
        (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8))
        return CLR_CLASS_NOT_EXAMINED;
    // Only the entries an index of this depth can reach count.
    DWORD reachable = 1u << bitsPerPixel;
    DWORD used = entries < reachable ? entries : reachable;
    bool allGray = true;
    for (DWORD e = 0; e < used && allGray; ++e)
        allGray = Passes(palette + e * 3, mode);
    // An index past the palette reads as black, which is grey: a grey palette decides alone.
    if (allGray)
        return GrayResult(mode);
    if (!pixels)
        return CLR_CLASS_NOT_EXAMINED;
    ULONGLONG rowBytes = (static_cast<ULONGLONG>(bitsPerPixel) * width + 7) / 8;
    for (DWORD j = 0; j < height; ++j) {
        const BYTE *row = pixels + j * rowBytes;
        for (DWORD i = 0; i < width; ++i) {
            DWORD index = IndexAt(row, i, bitsPerPixel);
            if (index < used && !Passes(palette + index * 3, mode))
                return CLR_CLASS_COLOUR;
        }
    }
    return GrayResult(mode);
}

INT clr_PixelsAreGray(const DWORD *lastClass, const BYTE *pixels, DWORD width, DWORD height, INT colourKind,
                      DWORD bitsPerPixel, BOOL useClassification)
{
    if (!pixels)
        return CLR_BAD_ARGUMENT;
    if (lastClass && *lastClass == CLR_CLASS_EXACT_GRAY)
        return CLR_CLASS_EXACT_GRAY;
    if (useClassification && lastClass && *lastClass == CLR_CLASS_COLOUR)
        return CLR_CLASS_COLOUR;
    if (colourKind != CLR_KIND_RGB || bitsPerPixel != 24)
        return CLR_BAD_ARGUMENT;
    return clr_ClassifyRgbImage(pixels, width, height, CLR_MODE_EXACT) == CLR_CLASS_EXACT_GRAY ? CLR_CLASS_EXACT_GRAY
                                                                                               : CLR_CLASS_COLOUR;
}
