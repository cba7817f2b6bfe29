// The quarter turn of images into the job's one growing rotation buffer. Sizes
// are taken in 64 bits with a limit, so no product of sides wraps.
#include "clr.h"

#include "icc.h"

#include <cstring>

// Turns 8, 16, 24 and 32-bit images a quarter clockwise into one block that is kept from image to
// image. The caller makes a RotateBuffer, passes it to each clr_RotateImage call and frees it at
// the end. The block is replaced only when an image needs more than size bytes, so a result must
// be used before the next rotation, which overwrites or frees it.
RotateBuffer *clr_NewRotateBuffer()
{
    return static_cast<RotateBuffer *>(icc_Alloc(sizeof(RotateBuffer)));
}

void clr_FreeRotateBuffer(RotateBuffer *buffer)
{
    if (!buffer)
        return;
    if (buffer->size != 0)
        icc_Free(buffer->data);
    icc_Free(buffer);
}

INT clr_RotateImage(RotateBuffer *buffer, DWORD width, DWORD height, DWORD sourceRowBytes, DWORD bitsPerPixel,
                    const BYTE *pixels, DWORD rowAlignment, BYTE **out)
{
    if (!buffer || !pixels || !out)
        return CLR_NOT_ROTATED;
    DWORD n = 0;
    switch (bitsPerPixel) {
    case 8: n = 1; break;
    case 16: n = 2; break;
    case 24: n = 3; break;
    case 32: n = 4; break;
    default: return CLR_NOT_ROTATED;
    }
    if (width == 0 || height == 0 || sourceRowBytes < static_cast<ULONGLONG>(width) * n)
        return CLR_NOT_ROTATED;
    ULONGLONG align = rowAlignment == 0 ? 1 : rowAlignment;
    // A result row holds height pixels: 3 pixels of 3 bytes make 9, rounded up to 12 for an
    // alignment of 4.
    ULONGLONG rowBytes = (static_cast<ULONGLONG>(height) * n + align - 1) / align * align;
    ULONGLONG need = rowBytes * width;
    if (need > CLR_MAX_ROTATE_BYTES)
        return CLR_NOT_ROTATED;
    if (buffer->size < need) {
        BYTE *block = static_cast<BYTE *>(icc_Alloc(static_cast<SIZE_T>(need)));
        if (!block)
            return CLR_NOT_ROTATED;
        if (buffer->size != 0)
            icc_Free(buffer->data);
        buffer->data = block;
        buffer->size = static_cast<DWORD>(need);
    } else {
        // Clears the previous image's bytes, which would otherwise remain in the row padding.
        std::memset(buffer->data, 0, static_cast<size_t>(need));
    }
    for (DWORD j = 0; j < height; ++j) {
        const BYTE *row = pixels + static_cast<size_t>(j) * sourceRowBytes;
        // Source row 0 becomes the last column: with height 3 and n 3 it starts at byte 6, row 2
        // at byte 0.
        size_t column = static_cast<size_t>(height - 1 - j) * n;
        for (DWORD i = 0; i < width; ++i)
            std::memcpy(buffer->data + static_cast<size_t>(i) * rowBytes + column, row + static_cast<size_t>(i) * n, n);
    }
    *out = buffer->data;
    return CLR_ROTATED;
}
