// Fuzz target of the packed-DIB check and the conversions after it: the first
// byte chooses the check's flags (bit 0: an icon), the rest is the DIB. An
// accepted DIB has every pixel byte read, is made a device bitmap with
// CreateDIBitmap and, when it is an icon, an icon; nothing may be read
// outside the block, and every object made is freed again.
#include "itm_option.h"
#include "utl.h"

#include "plt/gdi.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    DWORD flags = data[0] & UTL_DIB_ICON;
    // Exactly the block's bytes, so that a read past it is caught.
    std::vector<BYTE> dib(data + 1, data + size);
    PackedDibInfo info;
    if (!utl_CheckPackedDib(dib.empty() ? nullptr : dib.data(), (DWORD)dib.size(), flags, &info))
        return 0;
    if ((uint64_t)info.pixelsOffset + info.pixelBytes > dib.size())
        __builtin_trap();
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < info.pixelBytes; i++)
        sum = (BYTE)(sum + dib[info.pixelsOffset + i]);
    size_t objects = plt_GdiObjectCount(0);
    if (flags & UTL_DIB_ICON) {
        HICON icon = nullptr;
        HPALETTE palette = nullptr;
        if (itm_CreateIconFromDib(nullptr, reinterpret_cast<const BITMAPINFO *>(dib.data()), (DWORD)dib.size(),
                                  &icon, &palette) == 1) {
            DestroyIcon(icon);
            if (palette)
                DeleteObject(palette);
        }
    } else if (info.headerSize >= sizeof(BITMAPINFOHEADER) && (uint64_t)info.width * info.height <= 1 << 20) {
        HDC dc = CreateCompatibleDC(nullptr);
        const BITMAPINFO *header = reinterpret_cast<const BITMAPINFO *>(dib.data());
        HBITMAP bitmap = CreateDIBitmap(dc, &header->bmiHeader, CBM_INIT, dib.data() + info.pixelsOffset, header,
                                        DIB_RGB_COLORS);
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
    }
    if (plt_GdiObjectCount(0) != objects)
        __builtin_trap();
    return 0;
}
