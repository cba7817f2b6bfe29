// The colour census of drawing data: every image and solid colour is
// classified for the sheet being drawn (a colour marks the sheet as colour, so
// that a sheet without colour can print in monochrome) and its colours are
// counted in the sheet's census.
#include "clr.h"

#include "job/job_services.h"

#include <climits>

INT clr_CensusImage(DWORD *lastClass, ColourCensus *census, Pdev *pdev, const BYTE *pixels, DWORD width,
                    DWORD height, const BYTE *palette, DWORD entries, INT colourKind, DWORD bitsPerPixel)
{
    if (!lastClass)
        return -1;
    *lastClass = CLR_CLASS_NOT_EXAMINED;
    if (!pdev || !census || !pixels)
        return -1;
    bool rgb = colourKind == CLR_KIND_RGB && bitsPerPixel == 24;
    bool indexed = colourKind == CLR_KIND_INDEXED && palette &&
                   (bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8);
    // Other data cannot be looked at, on a decided sheet either: they would
    // escape the count.
    if (!rgb && !indexed)
        return -1;

    // Once the sheet's colour is decided (or no page is open) nothing more is
    // classified; the colours are still counted below.
    if (!job_IsSheetColourKnown(pdev)) {
        INT mode = job_WantsExactGray(pdev) ? CLR_MODE_EXACT : CLR_MODE_NEAR;
        INT result = rgb ? clr_ClassifyRgbImage(pixels, width, height, mode)
                         : clr_ClassifyPaletteImage(pixels, width, height, palette, entries, bitsPerPixel, mode);
        *lastClass = static_cast<DWORD>(result);
        if (result == CLR_CLASS_NOT_EXAMINED)
            return -1;
        if (result == CLR_CLASS_COLOUR && job_MarkSheetColour(pdev) != 0)
            return -1;
    }

    if (census->enabled == 1) {
        // The census counts in INT sides; larger data cannot be counted.
        if (width > static_cast<DWORD>(INT_MAX) || height > static_cast<DWORD>(INT_MAX))
            return -1;
        if (job_CountRowColours(census, pixels, static_cast<INT>(width), static_cast<INT>(height),
                                static_cast<INT>(bitsPerPixel), 1, indexed ? palette : nullptr,
                                indexed ? entries : 0) != 0)
            return -1;
    }
    return 0;
}
