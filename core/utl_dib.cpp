// The soundness check of packed DIBs from the model description and the
// resource module, made before any of their bytes is used.
#include "utl.h"

#include <cstdint>
#include <cstring>

namespace {

const LONG kMaxSide = 32767;

bool KnownHeaderSize(DWORD size)
{
    return size == sizeof(BITMAPCOREHEADER) || size == sizeof(BITMAPINFOHEADER) || size == 52 || size == 56 ||
           size == 108 || size == 124;  // the V4 and V5 headers
}

} // namespace

INT utl_CheckPackedDib(const void *dib, DWORD size, DWORD flags, PackedDibInfo *info)
{
    if (!dib || size < sizeof(DWORD))
        return 0;
    const BYTE *base = static_cast<const BYTE *>(dib);
    DWORD headerSize = 0;
    memcpy(&headerSize, base, sizeof headerSize);
    if (!KnownHeaderSize(headerSize) || headerSize > size)
        return 0;
    PackedDibInfo found = {};
    found.headerSize = headerSize;
    LONG storedHeight = 0;
    WORD planes = 0;
    DWORD colourUsed = 0;
    DWORD entryBytes = sizeof(RGBQUAD);
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        memcpy(&core, base, sizeof core);
        found.width = core.bcWidth;
        storedHeight = core.bcHeight;
        planes = core.bcPlanes;
        found.bitCount = core.bcBitCount;
        found.compression = BI_RGB;
        entryBytes = 3;  // a core header's table holds RGB triples
    } else {
        BITMAPINFOHEADER header;
        memcpy(&header, base, sizeof header);
        found.width = header.biWidth;
        storedHeight = header.biHeight;
        planes = header.biPlanes;
        found.bitCount = header.biBitCount;
        found.compression = header.biCompression;
        colourUsed = header.biClrUsed;
    }
    WORD bits = found.bitCount;
    if (found.width < 1 || found.width > kMaxSide || storedHeight == 0 || storedHeight < -kMaxSide ||
        storedHeight > kMaxSide || planes != 1)
        return 0;
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return 0;
    bool fields = found.compression == BI_BITFIELDS;
    if (!(found.compression == BI_RGB || (fields && (bits == 16 || bits == 32))))
        return 0;
    found.topDown = storedHeight < 0;
    LONG rows = storedHeight < 0 ? -storedHeight : storedHeight;
    if (flags & UTL_DIB_ICON) {
        // An icon's height counts its image and its mask, bottom-up only.
        if (found.topDown || rows % 2)
            return 0;
        rows /= 2;
    }
    found.height = rows;
    // A colour table only at 8 bits or fewer, never longer than the bits can index.
    uint64_t table = 0;
    if (bits <= 8) {
        DWORD most = 1u << bits;
        if (colourUsed > most)
            return 0;
        found.colours = colourUsed ? colourUsed : most;
        table = (uint64_t)found.colours * entryBytes;
    } else if (colourUsed) {
        return 0;
    }
    // Bit-field masks follow a 40-byte header; the later headers hold them.
    uint64_t masks = fields && headerSize == sizeof(BITMAPINFOHEADER) ? 3 * sizeof(DWORD) : 0;
    uint64_t stride = ((uint64_t)found.width * bits + 31) / 32 * 4;
    uint64_t pixels = stride * (uint64_t)rows;
    if (flags & UTL_DIB_ICON)
        pixels += ((uint64_t)found.width + 31) / 32 * 4 * (uint64_t)rows;
    uint64_t offset = headerSize + masks + table;
    if (offset + pixels > size)
        return 0;
    found.pixelsOffset = (DWORD)offset;
    found.pixelBytes = (DWORD)pixels;
    if (info)
        *info = found;
    return 1;
}
