// Bitmaps of the pictures: resources and model images turned into device
// bitmaps, 8-bit ones through one palette per picture. Every DIB is checked
// with utl_CheckPackedDib before a byte of it is used.
#include "pages/pic.h"

#include "utl.h"

namespace {

// 1 when the header asks for the palette path: 256 colours, or an 8-bit image.
bool PalettePath(const PackedDibInfo &dib, const BITMAPINFO *info)
{
    // The older core header has no biClrUsed, so its count is taken as 0 instead of being read
    // from beyond its fields. An 8-bit image with biClrUsed 0 or 256 gives true, while one with
    // biClrUsed 16 gives false and takes the direct path.
    DWORD used = dib.headerSize >= sizeof(BITMAPINFOHEADER) ? info->bmiHeader.biClrUsed : 0;
    return used == 256 || (used == 0 && dib.bitCount == 8);
}

// Creates the picture's palette from the DIB unless the slot holds one.
PictureStatus FillPaletteSlot(const BITMAPINFO *info, HPALETTE *palette)
{
    if (!palette)
        return PIC_BAD_ARGUMENT;
    // A filled slot is kept, so several images drawn for one picture share the palette of the
    // first. The slot's owner deletes the palette, even when the image itself fails later.
    if (!*palette)
        *palette = pic_CreateDibPalette(info);
    return *palette ? PIC_OK : PIC_NO_MEMORY;
}

} // namespace

// The returned pointer leads into the loaded resource, so the caller keeps *resource until its
// last read and then hands it to pic_FreeResource. On failure the result and *resource are null
// and *size is 0.
const BYTE *pic_FindBitmapResource(HMODULE module, INT id, HGLOBAL *resource, DWORD *size)
{
    if (resource)
        *resource = nullptr;
    if (size)
        *size = 0;
    if (!module || !resource)
        return nullptr;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));  // RT_BITMAP
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const BYTE *data = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
    if (!data) {
        pic_FreeResource(loaded);
        return nullptr;
    }
    *resource = loaded;
    if (size)
        *size = SizeofResource(module, found);
    return data;
}

void pic_FreeResource(HGLOBAL resource)
{
    if (resource)
        FreeResource(resource);
}

HPALETTE pic_CreateDibPalette(const BITMAPINFO *info)
{
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biBitCount > 8)
        return nullptr;
    // A biClrUsed of 0 means the full table of the bit depth: 4 bits give 1 << 4 = 16 colours, 8
    // bits give 256.
    DWORD colours = info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : 1u << info->bmiHeader.biBitCount;
    if (colours > 256)
        return nullptr;
    // LOGPALETTE already contains one entry, so 255 more make room for the 256 allowed above.
    BYTE block[sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY)];
    LOGPALETTE *logical = reinterpret_cast<LOGPALETTE *>(block);
    logical->palVersion = 0x300;
    logical->palNumEntries = (WORD)colours;
    // The colour table starts after biSize bytes, not after a fixed structure, so longer headers
    // work too. Its length is not measured here: the DIB must have passed utl_CheckPackedDib
    // first.
    const RGBQUAD *table = reinterpret_cast<const RGBQUAD *>(reinterpret_cast<const BYTE *>(info) +
                                                             info->bmiHeader.biSize);
    for (DWORD c = 0; c < colours; c++)
        logical->palPalEntry[c] = PALETTEENTRY{table[c].rgbRed, table[c].rgbGreen, table[c].rgbBlue, 0};
    return CreatePalette(logical);
}

// Makes a screen-compatible bitmap that the caller must delete. Size and pixels come from the DIB
// itself; info may supply another header and colour table, and null means the DIB's own.
HBITMAP pic_DibToBitmap(HWND window, const BITMAPINFO *info, const BYTE *dib, DWORD dibSize, HPALETTE *palette)
{
    PackedDibInfo found;
    // A damaged DIB is refused before any of its bytes is read.
    if (!utl_CheckPackedDib(dib, dibSize, 0, &found) || found.headerSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    if (!info)
        info = reinterpret_cast<const BITMAPINFO *>(dib);
    HDC screen = GetDC(window);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    HBITMAP bitmap = nullptr;
    if (memory) {
        HPALETTE old = palette && *palette ? SelectPalette(memory, *palette, FALSE) : nullptr;
        if (old)
            RealizePalette(memory);
        // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap,
        // and one compatible with it would lose the colours.
        bitmap = CreateCompatibleBitmap(screen, found.width, found.height);
        // SetDIBits needs a bitmap that is not selected into a DC, so it is never selected here. A
        // result of 0 scan lines means failure.
        if (bitmap && SetDIBits(memory, bitmap, 0, (UINT)found.height, dib + found.pixelsOffset, info,
                                DIB_RGB_COLORS) == 0) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
        // The old palette goes back before the DC is deleted, so the picture's palette is free for
        // its owner to delete.
        if (old)
            SelectPalette(memory, old, FALSE);
        DeleteDC(memory);
    }
    if (screen)
        ReleaseDC(window, screen);
    return bitmap;
}

PictureStatus pic_ModelDibToBitmap(HWND window, const BYTE *dib, DWORD dibSize, HPALETTE *palette,
                                   HBITMAP *bitmap)
{
    if (!bitmap)
        return PIC_BAD_ARGUMENT;
    *bitmap = nullptr;
    PackedDibInfo found;
    // A damaged image of the model description is never read.
    if (!utl_CheckPackedDib(dib, dibSize, 0, &found) || found.headerSize < sizeof(BITMAPINFOHEADER))
        return PIC_MODEL_FAILED;
    const BITMAPINFO *info = reinterpret_cast<const BITMAPINFO *>(dib);
    if (PalettePath(found, info)) {
        // A null palette slot is an error only on this path; direct-colour images never touch it.
        PictureStatus status = FillPaletteSlot(info, palette);
        if (status != PIC_OK)
            return status;
        *bitmap = pic_DibToBitmap(window, info, dib, dibSize, palette);
    } else {
        HDC screen = GetDC(window);
        if (screen) {
            *bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, dib + found.pixelsOffset, info,
                                     DIB_RGB_COLORS);
            ReleaseDC(window, screen);
        }
    }
    return *bitmap ? PIC_OK : PIC_CALL_FAILED;
}

PictureStatus pic_LoadBitmapResource(HMODULE module, HWND window, INT resourceId, HPALETTE *palette,
                                     HBITMAP *bitmap)
{
    if (!bitmap)
        return PIC_BAD_ARGUMENT;
    *bitmap = nullptr;
    HGLOBAL resource = nullptr;
    DWORD size = 0;
    const BYTE *dib = pic_FindBitmapResource(module, resourceId, &resource, &size);
    if (!dib)
        return PIC_NO_RESOURCE;
    PackedDibInfo found;
    PictureStatus status = PIC_OK;
    // A damaged bitmap resource counts as a missing one.
    if (!utl_CheckPackedDib(dib, size, 0, &found) || found.headerSize < sizeof(BITMAPINFOHEADER)) {
        status = PIC_NO_RESOURCE;
    } else if (PalettePath(found, reinterpret_cast<const BITMAPINFO *>(dib))) {
        status = FillPaletteSlot(reinterpret_cast<const BITMAPINFO *>(dib), palette);
        if (status == PIC_OK)
            *bitmap = pic_DibToBitmap(window, nullptr, dib, size, palette);
    } else {
        *bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(resourceId));
    }
    // The DIB pointer leads into this resource, so it is released only after the bitmap has been
    // made.
    pic_FreeResource(resource);
    if (status == PIC_OK && !*bitmap)
        status = PIC_CALL_FAILED;
    return status;
}
