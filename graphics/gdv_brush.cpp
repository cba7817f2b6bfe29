// The body of DrvRealizeBrush: GDI hands a pattern brush's bitmap (or a hatch
// index) with its colour translation, and the driver keeps a copy in the
// form its drawing code reads (RealizedBrush): the head, the rows from the
// top padded to 4 bytes (16- and 32-bit pixels translated to 24 bits), then
// the translation's colour table.
#include "gdv_body.h"

#include <cstring>

namespace {

const ULONG kFirstPatternHatch = 6;  // hatch indices 0-5 are GDI's standard hatches
const DWORD kTopDown = 0x0001;       // BMF_TOPDOWN

BOOL Refuse()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Bits of one stored row of a pattern format, or 0 for a format not taken.
ULONGLONG RowBits(ULONG format, ULONGLONG width, DWORD *storedFormat)
{
    switch (format) {
    case BMF_1BPP:
        *storedFormat = BMF_1BPP;
        return width;
    case BMF_4BPP:
        *storedFormat = BMF_4BPP;
        return width * 4;
    case BMF_8BPP:
        *storedFormat = BMF_8BPP;
        return width * 8;
    case BMF_16BPP:
    case BMF_24BPP:
    case BMF_32BPP:
        *storedFormat = BMF_24BPP;
        return width * 24;
    default:
        return 0;
    }
}

// Bytes of a source row of a format and width.
ULONGLONG SourceRowBytes(ULONG format, ULONGLONG width)
{
    ULONGLONG bits = format == BMF_1BPP ? width : format == BMF_4BPP ? width * 4 : format == BMF_8BPP ? width * 8
                     : format == BMF_16BPP ? width * 16 : format == BMF_24BPP ? width * 24 : width * 32;
    return (bits + 7) / 8;
}

// Copies one row into its padded place: as it stands, translated, or byte for byte.
void CopyRow(const SURFOBJ *pattern, XLATEOBJ *xlate, const BYTE *from, BYTE *to, DWORD width)
{
    switch (pattern->iBitmapFormat) {
    case BMF_16BPP:
    case BMF_32BPP: {
        bool wide = pattern->iBitmapFormat == BMF_32BPP;
        for (DWORD x = 0; x < width; ++x) {
            ULONG pixel;
            if (wide) {
                std::memcpy(&pixel, from + 4ull * x, 4);
            } else {
                WORD w;
                std::memcpy(&w, from + 2ull * x, 2);
                pixel = w;
            }
            ULONG colour = XLATEOBJ_iXlate(xlate, pixel);
            to[3ull * x] = static_cast<BYTE>(colour);
            to[3ull * x + 1] = static_cast<BYTE>(colour >> 8);
            to[3ull * x + 2] = static_cast<BYTE>(colour >> 16);
        }
        break;
    }
    case BMF_24BPP:
        std::memcpy(to, from, 3ull * width);
        break;
    default:
        std::memcpy(to, from, static_cast<size_t>(SourceRowBytes(pattern->iBitmapFormat, width)));
        break;
    }
}

}  // namespace

BOOL gdv_RealizeBrush(BRUSHOBJ *brush, SURFOBJ *target, SURFOBJ *pattern, SURFOBJ *mask, XLATEOBJ *xlate,
                      ULONG hatch)
{
    (void)mask;
    if (!brush || !target || !pattern || !xlate || !gdv_IsValidPdev(reinterpret_cast<Pdev *>(target->dhpdev)))
        return Refuse();
    bool isPattern = hatch >= kFirstPatternHatch;
    DWORD storedFormat = 0;
    ULONGLONG rowBytes = 0, height = 0, width = 0;
    if (isPattern) {
        if (pattern->sizlBitmap.cx <= 0 || pattern->sizlBitmap.cy <= 0)
            return FALSE;
        width = static_cast<ULONGLONG>(pattern->sizlBitmap.cx);
        height = static_cast<ULONGLONG>(pattern->sizlBitmap.cy);
        ULONGLONG bits = RowBits(pattern->iBitmapFormat, width, &storedFormat);
        if (bits == 0)
            return FALSE;
        rowBytes = (bits + 31) / 32 * 4;
        // The source rows must hold the pixels they claim.
        ULONGLONG delta = pattern->lDelta < 0 ? 0ull - static_cast<ULONGLONG>(static_cast<LONGLONG>(pattern->lDelta))
                                              : static_cast<ULONGLONG>(pattern->lDelta);
        if (!pattern->pvScan0 || delta < SourceRowBytes(pattern->iBitmapFormat, width))
            return FALSE;
    }
    ULONGLONG entries = (xlate->flXlate & XO_TABLE) && xlate->pulXlate ? xlate->cEntries : 0;
    ULONGLONG bitsBytes = rowBytes * height;
    // In 64 bits: a realization larger than BRUSHOBJ_pvAllocRbrush takes is refused.
    ULONGLONG size = GDV_BRUSH_HEAD + bitsBytes + 4 * entries;
    if (size > GDV_BRUSH_MAX_BYTES)
        return FALSE;
    auto *realized = static_cast<RealizedBrush *>(BRUSHOBJ_pvAllocRbrush(brush, static_cast<ULONG>(size)));
    if (!realized)
        return FALSE;
    std::memset(realized, 0, GDV_BRUSH_HEAD);
    realized->hatch = hatch;
    realized->paletteEntries = static_cast<DWORD>(entries);
    realized->paletteOffset = static_cast<DWORD>(GDV_BRUSH_HEAD + bitsBytes);
    BYTE *base = reinterpret_cast<BYTE *>(realized);
    if (entries)
        std::memcpy(base + realized->paletteOffset, xlate->pulXlate, static_cast<size_t>(4 * entries));
    if (isPattern) {
        realized->width = static_cast<INT>(width);
        realized->height = static_cast<INT>(height);
        realized->format = storedFormat;
        realized->flags = pattern->fjBitmap | kTopDown;
        realized->rowBytes = static_cast<DWORD>(rowBytes);
        realized->bitsBytes = static_cast<DWORD>(bitsBytes);
        BYTE *to = base + GDV_BRUSH_HEAD;
        const BYTE *scan0 = static_cast<const BYTE *>(pattern->pvScan0);
        for (ULONGLONG y = 0; y < height; ++y) {
            std::memset(to, 0, static_cast<size_t>(rowBytes));
            const BYTE *from = scan0 + static_cast<LONGLONG>(y) * pattern->lDelta;
            CopyRow(pattern, xlate, from, to, static_cast<DWORD>(width));
            to += rowBytes;
        }
    }
    brush->pvRbrush = realized;
    return TRUE;
}
