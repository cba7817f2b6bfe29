// Icons, bitmaps and palettes: objects behind counted handles of their own
// range, so that leak checks can count what a caller still holds.
#include <windows.h>
#include <win_gdi.h>
#include <win_resource.h>
#include <winddi.h>

#include "engine/eng_internal.h"
#include "gdi_internal.h"
#include "plt/gdi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct GdiObject {
    int kind;
    bool shared;
    int width, height, planes, bitsPixel;
    std::vector<BYTE> andBits, xorBits;   // icon mask and image; a bitmap's pixels in xorBits
    std::vector<PALETTEENTRY> entries;
    // A device surface: the driver's handle, the engine device and hooks it
    // is associated with, and its format.
    ULONG_PTR dhsurf = 0, hdev = 0;
    DWORD hooks = 0, format = 0;
    bool associated = false;
    // A device surface a host serves: the driver's DrvCopyBits, through which the
    // engine reads and writes it, and the host's log of driver calls.
    PFN copyBits = nullptr;
    void (*log)(const char *) = nullptr;
    // A DIB section: its colour table (device form, 0x00RRGGBB) and bit masks
    // (red, green, blue; 0 for none).
    bool dibSection = false;
    std::vector<ULONG> colours;
    DWORD masks[3] = {0, 0, 0};
    // A palette of the engine: its mode and masks.
    DWORD palMode = 0;
    // A bitmap's row layout: bytes a row is padded to, and whether the top row comes first.
    int rowAlign = 4;
    bool topDown = false;
    // A pen, brush or region: its record as the drawing code keeps it, and how
    // many device-context states hold it selected (it cannot be deleted then).
    std::vector<BYTE> data;
    int holds = 0;
    // An engine bitmap's surface object (its bits in xorBits unless the
    // caller's), or a device surface's once locked.
    SURFOBJ so{};
    // An engine bitmap over a GDI bitmap's bits (gob_BitmapView): the
    // bitmap's format is known (its colours and masks above).
    bool view = false;
};

// The objects of the process: every module carries its own copy of this layer,
// so the first copy makes the record and publishes it in the environment, as
// the kernel record is, and a surface or palette a driver makes is seen (and
// counted) by the host that loaded it.
struct GdiShared {
    unsigned magic;
    size_t recordSize;
    std::mutex lock;
    std::map<ULONG_PTR, GdiObject> objects;
    std::map<std::pair<ULONG_PTR, ULONG_PTR>, ULONG_PTR> sharedIcons;  // (module, id) -> handle
    ULONG_PTR next = 0x60000;
    std::vector<PltEraseRecord> erases;  // EngEraseSurface calls not yet taken
    unsigned failSurface = 0, failPalette = 0, failBitmap = 0;  // the n-th next engine object fails
    std::vector<BOOL> blitScript;  // answers of the next engine blits, oldest first
    std::vector<std::string> blitLog;  // engine blits not yet taken
    // The parts other files of this layer keep in the record (the contexts,
    // the GDI host, the stock objects), each made by the first copy that asks.
    void *parts[GOB_PART_COUNT] = {};
    HBITMAP stockBitmap = nullptr;
};

const unsigned kGdiMagic = 0x47444953u;  // "GDIS"
const char kGdiEnvName[] = "BRENNA_PLT_GDI";
GdiShared *g_gdi = nullptr;

GdiShared &gob_Shared()
{
    if (g_gdi)
        return *g_gdi;
    if (const char *text = std::getenv(kGdiEnvName)) {
        long long pid = 0;
        unsigned long long address = 0;
        if (std::sscanf(text, "%lld:%llx", &pid, &address) == 2 && pid == (long long)getpid() && address) {
            auto *found = reinterpret_cast<GdiShared *>(address);
            if (found->magic == kGdiMagic && found->recordSize == sizeof(GdiShared))
                return *(g_gdi = found);
        }
    }
    auto *made = new GdiShared();
    made->magic = kGdiMagic;
    made->recordSize = sizeof(GdiShared);
    char value[64];
    std::snprintf(value, sizeof value, "%lld:%llx", (long long)getpid(),
                  (unsigned long long)reinterpret_cast<uintptr_t>(made));
    setenv(kGdiEnvName, value, 1);
    return *(g_gdi = made);
}

// Counts down an injected failure of engine surfaces or palettes; false when
// this creation must fail.
bool gob_TakeFailure(int kind)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    unsigned &n = kind == PLT_GDI_SURFACE   ? gob_Shared().failSurface
                  : kind == PLT_GDI_PALETTE ? gob_Shared().failPalette
                                            : gob_Shared().failBitmap;
    if (n == 0)
        return true;
    return --n != 0;
}

// Attach while the library loads, under the loader's lock, so that two copies
// never make the record at once.
struct GdiAttachAtLoad {
    GdiAttachAtLoad() { gob_Shared(); }
} g_gdiAttachAtLoad;


} // namespace

void *gob_Part(int part, void *(*make)())
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    void *&slot = gob_Shared().parts[part];
    if (!slot)
        slot = make();
    return slot;
}

namespace {

// Registers an object and answers its new handle value.
ULONG_PTR gob_Add(GdiObject object)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    gob_Shared().next += 4;
    gob_Shared().objects.emplace(gob_Shared().next, std::move(object));
    return gob_Shared().next;
}

// Bytes of one row of bits pixels padded to a multiple of align bytes.
size_t gob_RowBytes(int width, int bits, int align)
{
    size_t rowBits = (size_t)width * (size_t)bits;
    size_t alignBits = (size_t)align * 8;
    return (rowBits + alignBits - 1) / alignBits * align;
}

bool gob_ValidDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The bytes of a module's resource of a type and integer id; false with the last error set.
bool gob_FindResource(HINSTANCE instance, LPCWSTR name, LPCWSTR type, const BYTE **data, DWORD *size)
{
    if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    HRSRC found = FindResourceW(instance, name, type);
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(instance, found);
    *data = loaded ? (const BYTE *)LockResource(loaded) : nullptr;
    *size = SizeofResource(instance, found);
    if (!*data) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

// Reads a DIB header (40-byte form only) with its colour table and pixel rows
// (height rows); false when the data is too short or damaged.
bool gob_ParseDib(const BYTE *data, DWORD size, int heightRows, BITMAPINFOHEADER *header, const BYTE **pixels,
                  size_t *colours)
{
    if (size < sizeof(BITMAPINFOHEADER))
        return false;
    memcpy(header, data, sizeof(*header));
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > size || header->biWidth <= 0 ||
        header->biWidth > 256 || header->biPlanes != 1 || !gob_ValidDepth(header->biBitCount) ||
        header->biCompression != BI_RGB)
        return false;
    int rows = heightRows;
    if (rows <= 0 || rows > 512)
        return false;
    size_t n = header->biClrUsed ? header->biClrUsed : (header->biBitCount <= 8 ? (1u << header->biBitCount) : 0);
    if (n > 256)
        return false;
    size_t offset = header->biSize + n * sizeof(RGBQUAD);
    size_t need = offset + gob_RowBytes(header->biWidth, header->biBitCount, 4) * (size_t)rows;
    if (need > size)
        return false;
    *pixels = data + offset;
    *colours = n;
    return true;
}

} // namespace

// Loads (once per module and id) the icon of an RT_ICON resource, or a system icon.
HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    ULONG_PTR id = (ULONG_PTR)name;
    {
        std::lock_guard<std::mutex> hold(gob_Shared().lock);
        auto known = gob_Shared().sharedIcons.find({(ULONG_PTR)instance, id});
        if (known != gob_Shared().sharedIcons.end())
            return (HICON)known->second;
    }
    GdiObject icon{PLT_GDI_ICON, true, 32, 32, 1, 1, {}, {}, {}};
    if (!instance) {
        if (!IS_INTRESOURCE(name) || id < 32512 || id > 32518) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        icon.andBits.assign(gob_RowBytes(32, 1, 2) * 32, 0);
        icon.xorBits.assign(gob_RowBytes(32, 1, 2) * 32, 0xFF);
    } else {
        const BYTE *data = nullptr;
        DWORD size = 0;
        if (!gob_FindResource(instance, name, RT_ICON, &data, &size))
            return nullptr;
        BITMAPINFOHEADER header;
        const BYTE *pixels = nullptr;
        size_t colours = 0;
        LONG storedHeight = size >= 12 ? *(const LONG *)(data + 8) : 0;
        if (storedHeight <= 0 || storedHeight % 2 ||
            !gob_ParseDib(data, size, storedHeight / 2, &header, &pixels, &colours)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        int width = header.biWidth, height = storedHeight / 2, bits = header.biBitCount;
        size_t dibRow = gob_RowBytes(width, bits, 4);
        size_t maskRow = gob_RowBytes(width, 1, 4);
        const BYTE *mask = pixels + dibRow * height;
        if ((size_t)(mask - data) + maskRow * height > size) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Stored bottom-up with 32-bit rows; the icon keeps top-down rows of 16 bits.
        icon.width = width;
        icon.height = height;
        icon.bitsPixel = bits;
        size_t xorRow = gob_RowBytes(width, bits, 2), andRow = gob_RowBytes(width, 1, 2);
        icon.xorBits.assign(xorRow * height, 0);
        icon.andBits.assign(andRow * height, 0);
        for (int r = 0; r < height; r++) {
            memcpy(&icon.xorBits[r * xorRow], pixels + dibRow * (height - 1 - r), xorRow);
            memcpy(&icon.andBits[r * andRow], mask + maskRow * (height - 1 - r), andRow);
        }
    }
    ULONG_PTR handle = gob_Add(std::move(icon));
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    gob_Shared().sharedIcons[{(ULONG_PTR)instance, id}] = handle;
    return (HICON)handle;
}

// Makes an owned icon from copies of the mask and image bits.
HICON WINAPI CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE *andBits,
                        const BYTE *xorBits)
{
    if (!andBits || !xorBits || width < 1 || width > 256 || height < 1 || height > 256 || planes != 1 ||
        !gob_ValidDepth(bitsPixel)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    GdiObject icon{PLT_GDI_ICON, false, width, height, planes, bitsPixel, {}, {}, {}};
    size_t andBytes = gob_RowBytes(width, 1, 2) * height;
    size_t xorBytes = gob_RowBytes(width, bitsPixel, 2) * height;
    icon.andBits.assign(andBits, andBits + andBytes);
    icon.xorBits.assign(xorBits, xorBits + xorBytes);
    return (HICON)gob_Add(std::move(icon));
}

// Frees an owned icon; a shared one stays.
BOOL WINAPI DestroyIcon(HICON icon)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)icon);
    if (found == gob_Shared().objects.end() || found->second.kind != PLT_GDI_ICON) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    if (!found->second.shared)
        gob_Shared().objects.erase(found);
    return TRUE;
}

// Makes a bitmap of an RT_BITMAP resource.
HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    const BYTE *data = nullptr;
    DWORD size = 0;
    if (!instance) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (!gob_FindResource(instance, name, RT_BITMAP, &data, &size))
        return nullptr;
    BITMAPINFOHEADER header;
    const BYTE *pixels = nullptr;
    size_t colours = 0;
    LONG storedHeight = size >= 12 ? *(const LONG *)(data + 8) : 0;
    LONG rows = storedHeight < 0 ? -storedHeight : storedHeight;
    if (!gob_ParseDib(data, size, rows, &header, &pixels, &colours)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    GdiObject bitmap{PLT_GDI_BITMAP, false, header.biWidth, rows, 1, header.biBitCount, {}, {}, {}};
    bitmap.xorBits.assign(pixels, pixels + gob_RowBytes(header.biWidth, header.biBitCount, 4) * rows);
    bitmap.rowAlign = 4;
    bitmap.topDown = storedHeight < 0;
    return (HBITMAP)gob_Add(std::move(bitmap));
}

// Makes a palette from a copy of its entries.
HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette)
{
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 || palette->palNumEntries > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    GdiObject object{PLT_GDI_PALETTE, false, 0, 0, 0, 0, {}, {}, {}};
    object.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return (HPALETTE)gob_Add(std::move(object));
}

// Makes a bitmap of a copy of rows padded to 16 bits, top row first.
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitCount, const VOID *bits)
{
    if (width < 1 || width > 32767 || height < 1 || height > 32767 || planes != 1 || !gob_ValidDepth((int)bitCount)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    size_t bytes = gob_RowBytes(width, (int)bitCount, 2) * (size_t)height;
    // As for a DIB section: a bitmap past 256 MB is refused, not allocated.
    if (bytes > (256u << 20)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    GdiObject bitmap{PLT_GDI_BITMAP, false, width, height, 1, (int)bitCount, {}, {}, {}};
    if (bits)
        bitmap.xorBits.assign((const BYTE *)bits, (const BYTE *)bits + bytes);
    else
        bitmap.xorBits.assign(bytes, 0);
    bitmap.rowAlign = 2;
    bitmap.topDown = true;
    return (HBITMAP)gob_Add(std::move(bitmap));
}

// A DIB section: zeroed rows padded to 4 bytes (bottom row first for a
// positive height) whose bits the caller writes, with the colour table or bit
// masks of its header. Only DIB_RGB_COLORS and no file mapping.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, VOID **bits, HANDLE section,
                                DWORD offset)
{
    (void)dc;
    (void)offset;
    if (bits)
        *bits = nullptr;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER &h = info->bmiHeader;
    int depth = h.biBitCount;
    bool indexed = depth >= 1 && depth <= 8;
    bool masks = h.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32);
    LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || !gob_ValidDepth(depth) || h.biWidth < 1 ||
        h.biWidth > 32767 || height < 1 || height > 32767 || (h.biCompression != BI_RGB && !masks) ||
        (indexed && h.biClrUsed > (1u << depth)) || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (section) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    size_t rowBytes = gob_RowBytes(h.biWidth, depth, 4);
    if (rowBytes * (size_t)height > (256u << 20)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    GdiObject bitmap{PLT_GDI_BITMAP, false, (int)h.biWidth, (int)height, 1, depth, {}, {}, {}};
    bitmap.xorBits.assign(rowBytes * (size_t)height, 0);
    bitmap.rowAlign = 4;
    bitmap.topDown = h.biHeight < 0;
    bitmap.dibSection = true;
    const BYTE *table = reinterpret_cast<const BYTE *>(info) + h.biSize;
    if (indexed) {
        DWORD entries = h.biClrUsed ? h.biClrUsed : 1u << depth;
        for (DWORD i = 0; i < entries; i++) {
            RGBQUAD q;
            memcpy(&q, table + (size_t)i * 4, sizeof q);
            bitmap.colours.push_back((ULONG)q.rgbRed << 16 | (ULONG)q.rgbGreen << 8 | q.rgbBlue);
        }
    } else if (masks) {
        memcpy(bitmap.masks, reinterpret_cast<const BYTE *>(info) + sizeof(BITMAPINFOHEADER), sizeof bitmap.masks);
        if (!bitmap.masks[0] || !bitmap.masks[1] || !bitmap.masks[2]) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    ULONG_PTR handle = gob_Add(std::move(bitmap));
    if (bits) {
        std::lock_guard<std::mutex> hold(gob_Shared().lock);
        *bits = gob_Shared().objects.at(handle).xorBits.data();
    }
    return (HBITMAP)handle;
}

// Frees a bitmap, palette, pen, brush or region. A stock object stays and the
// call succeeds, as Windows documents; an object still selected into a device
// context (or held by one of its saved states) is refused.
BOOL WINAPI DeleteObject(HGDIOBJ object)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)object);
    if (found == gob_Shared().objects.end() || found->second.kind == PLT_GDI_ICON ||
        found->second.kind == PLT_GDI_SURFACE || found->second.kind == PLT_GDI_ENGINE_BITMAP ||
        found->second.kind == PLT_GDI_PATH || found->second.kind == PLT_GDI_MEMORY_DC ||
        found->second.kind == PLT_GDI_ENHMETAFILE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (found->second.shared)
        return TRUE;
    if (found->second.holds > 0)
        return FALSE;
    gob_Shared().objects.erase(found);
    return TRUE;
}

// Describes a bitmap or palette.
int WINAPI GetObjectW(HANDLE object, int bytes, LPVOID buffer)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)object);
    if (found == gob_Shared().objects.end() || (found->second.kind != PLT_GDI_BITMAP &&
                                                found->second.kind != PLT_GDI_PALETTE &&
                                                found->second.kind != PLT_GDI_FONT)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const GdiObject &o = found->second;
    // A font answers the LOGFONTW it was made from.
    if (o.kind == PLT_GDI_FONT) {
        if (!buffer)
            return (int)sizeof(LOGFONTW);
        if (bytes < (int)sizeof(LOGFONTW) || o.data.size() < sizeof(LOGFONTW))
            return 0;
        memcpy(buffer, o.data.data(), sizeof(LOGFONTW));
        return (int)sizeof(LOGFONTW);
    }
    if (o.kind == PLT_GDI_PALETTE) {
        if (!buffer)
            return (int)sizeof(WORD);
        if (bytes < (int)sizeof(WORD))
            return 0;
        WORD count = (WORD)o.entries.size();
        memcpy(buffer, &count, sizeof(count));
        return (int)sizeof(WORD);
    }
    if (!buffer)
        return (int)sizeof(BITMAP);
    if (bytes < (int)sizeof(BITMAP))
        return 0;
    BITMAP info{};
    info.bmWidth = o.width;
    info.bmHeight = o.height;
    info.bmWidthBytes = (LONG)gob_RowBytes(o.width, o.bitsPixel, 2);
    info.bmPlanes = (WORD)o.planes;
    info.bmBitsPixel = (WORD)o.bitsPixel;
    if (o.dibSection) {
        info.bmWidthBytes = (LONG)gob_RowBytes(o.width, o.bitsPixel, 4);
        info.bmBits = (LPVOID)o.xorBits.data();
    }
    memcpy(buffer, &info, sizeof(info));
    return (int)sizeof(BITMAP);
}

// Copies palette entries.
UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY *entries)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)palette);
    if (found == gob_Shared().objects.end() || found->second.kind != PLT_GDI_PALETTE)
        return 0;
    const auto &e = found->second.entries;
    if (!entries)
        return (UINT)e.size();
    if (start >= e.size())
        return 0;
    UINT n = (UINT)std::min<size_t>(count, e.size() - start);
    memcpy(entries, e.data() + start, n * sizeof(PALETTEENTRY));
    return n;
}

// ---- records of the drawing objects (gdi_internal.h) ----

ULONG_PTR gob_AddObject(int kind, bool shared, std::vector<BYTE> data)
{
    GdiObject object{kind, shared, 0, 0, 0, 0, {}, {}, {}};
    object.data = std::move(data);
    return gob_Add(std::move(object));
}

bool gob_ObjectData(HANDLE object, int *kind, std::vector<BYTE> *data)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)object);
    if (found == gob_Shared().objects.end())
        return false;
    if (kind)
        *kind = found->second.kind;
    if (data)
        *data = found->second.data;
    return true;
}

bool gob_BitmapRows(HANDLE bitmap, int *width, int *height, int *bits, std::vector<BYTE> *rows)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)bitmap);
    if (found == gob_Shared().objects.end() || found->second.kind != PLT_GDI_BITMAP)
        return false;
    const GdiObject &o = found->second;
    size_t from = gob_RowBytes(o.width, o.bitsPixel, o.rowAlign), to = gob_RowBytes(o.width, o.bitsPixel, 4);
    if (o.xorBits.size() < from * (size_t)o.height)
        return false;
    rows->assign(to * (size_t)o.height, 0);
    for (int r = 0; r < o.height; r++) {
        int source = o.topDown ? r : o.height - 1 - r;
        memcpy(rows->data() + to * (size_t)r, o.xorBits.data() + from * (size_t)source, std::min(from, to));
    }
    *width = o.width;
    *height = o.height;
    *bits = o.bitsPixel;
    return true;
}

bool gob_BitmapDib(HANDLE bitmap, std::vector<ULONG> *colours, DWORD masks[3])
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)bitmap);
    if (found == gob_Shared().objects.end() || found->second.kind != PLT_GDI_BITMAP || !found->second.dibSection)
        return false;
    *colours = found->second.colours;
    memcpy(masks, found->second.masks, sizeof found->second.masks);
    return true;
}

bool gob_RemoveObject(HANDLE object, int kind)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)object);
    if (found == gob_Shared().objects.end() || found->second.kind != kind || found->second.shared)
        return false;
    gob_Shared().objects.erase(found);
    return true;
}

void gob_MakeShared(HANDLE object)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)object);
    if (found != gob_Shared().objects.end())
        found->second.shared = true;
}

HBITMAP gob_StockBitmap()
{
    {
        std::lock_guard<std::mutex> hold(gob_Shared().lock);
        if (gob_Shared().stockBitmap)
            return gob_Shared().stockBitmap;
    }
    GdiObject bitmap{PLT_GDI_BITMAP, true, 1, 1, 1, 1, {}, {}, {}};
    bitmap.xorBits.assign(2, 0);
    bitmap.rowAlign = 2;
    bitmap.topDown = true;
    HBITMAP made = (HBITMAP)gob_Add(std::move(bitmap));
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    // Every copy answers the one stock bitmap; a second one made meanwhile stays unused.
    if (!gob_Shared().stockBitmap)
        gob_Shared().stockBitmap = made;
    return gob_Shared().stockBitmap;
}

void gob_Hold(HANDLE object, int delta)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)object);
    if (found != gob_Shared().objects.end() && !found->second.shared)
        found->second.holds += delta;
}

// Counts the owned live objects of a kind.
size_t plt_GdiObjectCount(int kind)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    size_t n = 0;
    for (const auto &entry : gob_Shared().objects)
        if (!entry.second.shared && (kind == 0 || entry.second.kind == kind))
            n++;
    return n;
}

// Kind of a live object.
int plt_GdiObjectKind(HANDLE object)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)object);
    return found == gob_Shared().objects.end() ? 0 : found->second.kind;
}

// Answers an icon's size and bits.
bool plt_GetIconInfo(HICON icon, int *width, int *height, int *bitsPixel, const BYTE **andBits, const BYTE **xorBits)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)icon);
    if (found == gob_Shared().objects.end() || found->second.kind != PLT_GDI_ICON)
        return false;
    const GdiObject &o = found->second;
    if (width) *width = o.width;
    if (height) *height = o.height;
    if (bitsPixel) *bitsPixel = o.bitsPixel;
    if (andBits) *andBits = o.andBits.data();
    if (xorBits) *xorBits = o.xorBits.data();
    return true;
}

// ---- engine surfaces and palettes ----

HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL size, ULONG formatCompat)
{
    if (size.cx <= 0 || size.cy <= 0 || formatCompat < BMF_1BPP || formatCompat > BMF_32BPP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!gob_TakeFailure(PLT_GDI_SURFACE)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    GdiObject object{PLT_GDI_SURFACE, false, (int)size.cx, (int)size.cy, 1, 0, {}, {}, {}};
    object.dhsurf = (ULONG_PTR)dhsurf;
    object.format = formatCompat;
    return (HSURF)gob_Add(std::move(object));
}

BOOL APIENTRY EngAssociateSurface(HSURF surface, HDEV device, FLONG hooks)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)surface);
    if (found == gob_Shared().objects.end() || found->second.kind != PLT_GDI_SURFACE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    found->second.hdev = (ULONG_PTR)device;
    found->second.hooks = hooks;
    found->second.associated = true;
    return TRUE;
}

BOOL APIENTRY EngDeleteSurface(HSURF surface)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)surface);
    if (found == gob_Shared().objects.end() ||
        (found->second.kind != PLT_GDI_SURFACE && found->second.kind != PLT_GDI_ENGINE_BITMAP)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    gob_Shared().objects.erase(found);
    return TRUE;
}

// A device surface holds no bits: the erase is recorded (rectangle and colour)
// so that a test can see what was erased. An engine bitmap's rectangle (cut to
// the bitmap) takes the colour, a pixel value of its format.
BOOL APIENTRY EngEraseSurface(SURFOBJ *surface, RECTL *rect, ULONG color)
{
    if (!surface || !rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (surface->iType == STYPE_BITMAP && surface->pvScan0) {
        LONG left = std::max<LONG>(std::min(rect->left, rect->right), 0);
        LONG top = std::max<LONG>(std::min(rect->top, rect->bottom), 0);
        LONG right = std::min<LONG>(std::max(rect->left, rect->right), surface->sizlBitmap.cx);
        LONG bottom = std::min<LONG>(std::max(rect->top, rect->bottom), surface->sizlBitmap.cy);
        for (LONG y = top; y < bottom; y++)
            for (LONG x = left; x < right; x++)
                geb_PutPixel(surface, x, y, color);
    }
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    PltEraseRecord record{(ULONG_PTR)surface->hsurf, *rect, color};
    gob_Shared().erases.push_back(record);
    return TRUE;
}

HPALETTE APIENTRY EngCreatePalette(ULONG mode, ULONG count, ULONG *colors, FLONG red, FLONG green, FLONG blue)
{
    GdiObject object{PLT_GDI_PALETTE, false, 0, 0, 0, 0, {}, {}, {}};
    object.palMode = mode;
    if (mode == PAL_INDEXED) {
        if (count == 0 || count > 1024 || !colors) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        for (ULONG i = 0; i < count; i++) {
            PALETTEENTRY e{(BYTE)(colors[i] >> 16), (BYTE)(colors[i] >> 8), (BYTE)colors[i], 0};
            object.entries.push_back(e);
        }
    } else if (mode == PAL_BITFIELDS) {
        if (!red || !green || !blue) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        object.masks[0] = red;
        object.masks[1] = green;
        object.masks[2] = blue;
    } else if (mode != PAL_RGB && mode != PAL_BGR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!gob_TakeFailure(PLT_GDI_PALETTE)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return (HPALETTE)gob_Add(std::move(object));
}

ULONG APIENTRY EngQueryPalette(HPALETTE palette, ULONG *mode, ULONG count, ULONG *colors)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)palette);
    if (found == gob_Shared().objects.end() || found->second.kind != PLT_GDI_PALETTE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const GdiObject &o = found->second;
    if (mode)
        *mode = o.palMode;
    // The direct modes answer their masks: PAL_BGR has blue lowest, PAL_RGB red lowest.
    std::vector<ULONG> values;
    if (o.palMode == PAL_INDEXED) {
        for (const PALETTEENTRY &e : o.entries)
            values.push_back(((ULONG)e.peRed << 16) | ((ULONG)e.peGreen << 8) | e.peBlue);
    } else if (o.palMode == PAL_BITFIELDS) {
        values.assign(o.masks, o.masks + 3);
    } else if (o.palMode == PAL_BGR) {
        values = {0xFF0000, 0x00FF00, 0x0000FF};
    } else {
        values = {0x0000FF, 0x00FF00, 0xFF0000};
    }
    if (count == 0)
        return (ULONG)values.size();
    if (!colors) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ULONG n = count < values.size() ? count : (ULONG)values.size();
    std::copy(values.begin(), values.begin() + n, colors);
    return n;
}

BOOL APIENTRY EngDeletePalette(HPALETTE palette)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)palette);
    if (found == gob_Shared().objects.end() || found->second.kind != PLT_GDI_PALETTE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    gob_Shared().objects.erase(found);
    return TRUE;
}

bool plt_GetSurfaceInfo(HANDLE surface, PltSurfaceInfo *info)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)surface);
    if (found == gob_Shared().objects.end() || found->second.kind != PLT_GDI_SURFACE || !info)
        return false;
    const GdiObject &o = found->second;
    info->dhsurf = (void *)o.dhsurf;
    info->hdev = (void *)o.hdev;
    info->width = o.width;
    info->height = o.height;
    info->format = o.format;
    info->hooks = o.hooks;
    info->associated = o.associated;
    return true;
}

std::vector<PltEraseRecord> plt_TakeSurfaceErases()
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    std::vector<PltEraseRecord> out;
    out.swap(gob_Shared().erases);
    return out;
}

void gob_ServeSurface(HSURF surface, PFN copyBits, void (*log)(const char *))
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)surface);
    if (found != gob_Shared().objects.end() && found->second.kind == PLT_GDI_SURFACE) {
        found->second.copyBits = copyBits;
        found->second.log = log;
    }
}

bool gob_SurfaceServer(HSURF surface, PFN *copyBits, void (**log)(const char *))
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)surface);
    if (found == gob_Shared().objects.end() || found->second.kind != PLT_GDI_SURFACE)
        return false;
    *copyBits = found->second.copyBits;
    *log = found->second.log;
    return true;
}

bool gob_TakeBlitScript(BOOL *answer)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto &script = gob_Shared().blitScript;
    if (script.empty())
        return false;
    *answer = script.front();
    script.erase(script.begin());
    return true;
}

void gob_LogBlit(const std::string &line)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    gob_Shared().blitLog.push_back(line);
}

void plt_ScriptEngineBlits(const std::vector<BOOL> &answers)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    gob_Shared().blitScript = answers;
}

std::vector<std::string> plt_TakeEngineBlits()
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    std::vector<std::string> out;
    out.swap(gob_Shared().blitLog);
    return out;
}

void plt_FailGdiObject(int kind, unsigned n)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    if (kind == PLT_GDI_SURFACE)
        gob_Shared().failSurface = n;
    else if (kind == PLT_GDI_PALETTE)
        gob_Shared().failPalette = n;
    else if (kind == PLT_GDI_ENGINE_BITMAP)
        gob_Shared().failBitmap = n;
}

// ---- engine bitmaps ----

namespace {

// Bits a pixel of an uncompressed engine format, or 0.
int gob_FormatBits(ULONG format)
{
    static const int kBits[] = {0, 1, 4, 8, 16, 24, 32};
    return format >= BMF_1BPP && format <= BMF_32BPP ? kBits[format] : 0;
}

// The largest engine bitmap the stand-in makes; larger ones fail as out of memory.
const ULONGLONG kMaxBitmapBytes = 256ull << 20;

} // namespace

HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits)
{
    int bits = gob_FormatBits(iFormat);
    if (sizl.cx <= 0 || sizl.cy <= 0 || bits == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ULONGLONG minRow = ((ULONGLONG)sizl.cx * (ULONGLONG)bits + 7) / 8;
    ULONGLONG stride = lWidth > 0 && (ULONGLONG)lWidth >= minRow ? (ULONGLONG)lWidth : (minRow + 3) / 4 * 4;
    if (pvBits && stride != (ULONGLONG)lWidth) {
        // The caller's block is laid out by its own row width, which must hold a row.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ULONGLONG total = stride * (ULONGLONG)sizl.cy;
    if (stride > 0x7FFFFFFF || total > kMaxBitmapBytes || !gob_TakeFailure(PLT_GDI_ENGINE_BITMAP)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    GdiObject object{PLT_GDI_ENGINE_BITMAP, false, (int)sizl.cx, (int)sizl.cy, 1, bits, {}, {}, {}};
    object.format = iFormat;
    if (!pvBits)
        object.xorBits.assign((size_t)total, (fl & BMF_NOZEROINIT) ? 0xCD : 0);
    ULONG_PTR handle = gob_Add(std::move(object));
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    GdiObject &made = gob_Shared().objects.at(handle);
    BYTE *base = pvBits ? static_cast<BYTE *>(pvBits) : made.xorBits.data();
    bool topDown = (fl & BMF_TOPDOWN) != 0;
    SURFOBJ &so = made.so;
    so.hsurf = (HSURF)handle;
    so.sizlBitmap = sizl;
    so.cjBits = (ULONG)total;
    so.pvBits = base;
    so.pvScan0 = topDown ? base : base + stride * (ULONGLONG)(sizl.cy - 1);
    so.lDelta = topDown ? (LONG)stride : -(LONG)stride;
    so.iUniq = 1;
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = (USHORT)(fl & BMF_TOPDOWN);
    return (HBITMAP)handle;
}

HSURF gob_BitmapView(HBITMAP bitmap, RECT area)
{
    GdiObject view{PLT_GDI_ENGINE_BITMAP, false, 0, 0, 1, 0, {}, {}, {}};
    BYTE *top = nullptr;
    LONG delta = 0;
    {
        std::lock_guard<std::mutex> hold(gob_Shared().lock);
        auto found = gob_Shared().objects.find((ULONG_PTR)bitmap);
        if (found == gob_Shared().objects.end() || found->second.kind != PLT_GDI_BITMAP)
            return nullptr;
        GdiObject &o = found->second;
        size_t stride = gob_RowBytes(o.width, o.bitsPixel, o.rowAlign);
        if (area.left < 0 || area.top < 0 || area.right > o.width || area.bottom > o.height ||
            area.left >= area.right || area.top >= area.bottom || ((size_t)area.left * o.bitsPixel) % 8 ||
            o.xorBits.size() < stride * (size_t)o.height)
            return nullptr;
        size_t row = o.topDown ? (size_t)area.top : (size_t)(o.height - 1 - area.top);
        top = o.xorBits.data() + row * stride + (size_t)area.left * o.bitsPixel / 8;
        delta = o.topDown ? (LONG)stride : -(LONG)stride;
        view.width = area.right - area.left;
        view.height = area.bottom - area.top;
        view.bitsPixel = o.bitsPixel;
        view.colours = o.colours;
        memcpy(view.masks, o.masks, sizeof view.masks);
        // A device bitmap: one bit is black and white, 16 bits are 5-5-5.
        if (!o.dibSection && o.bitsPixel == 1)
            view.colours = {0x000000, 0xFFFFFF};
        if (o.bitsPixel == 16 && !view.masks[0]) {
            view.masks[0] = 0x7C00;
            view.masks[1] = 0x03E0;
            view.masks[2] = 0x001F;
        }
    }
    static const ULONG kFormats[33] = {0, BMF_1BPP, 0, 0, BMF_4BPP, 0, 0, 0, BMF_8BPP, 0, 0, 0, 0, 0, 0, 0,
                                       BMF_16BPP, 0, 0, 0, 0, 0, 0, 0, BMF_24BPP, 0, 0, 0, 0, 0, 0, 0, BMF_32BPP};
    view.view = true;
    view.format = kFormats[view.bitsPixel];
    SIZEL size{view.width, view.height};
    ULONG format = view.format;
    ULONG_PTR handle = gob_Add(std::move(view));
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    SURFOBJ &so = gob_Shared().objects.at(handle).so;
    so.hsurf = (HSURF)handle;
    so.sizlBitmap = size;
    so.cjBits = (ULONG)((size_t)std::abs(delta) * (size_t)size.cy);
    so.pvBits = delta > 0 ? top : top + (LONG)(size.cy - 1) * delta;
    so.pvScan0 = top;
    so.lDelta = delta;
    so.iUniq = 1;
    so.iBitmapFormat = format;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = delta > 0 ? BMF_TOPDOWN : 0;
    return (HSURF)handle;
}

bool gob_SurfacePalette(HSURF surface, GobPalette *palette)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)surface);
    if (found == gob_Shared().objects.end() || !found->second.view)
        return false;
    palette->bits = found->second.bitsPixel;
    palette->colours = found->second.colours;
    memcpy(palette->masks, found->second.masks, sizeof palette->masks);
    return true;
}

// An engine bitmap's surface object, or one describing a device surface.
SURFOBJ *APIENTRY EngLockSurface(HSURF hsurf)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find((ULONG_PTR)hsurf);
    if (found == gob_Shared().objects.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    GdiObject &o = found->second;
    if (o.kind == PLT_GDI_SURFACE) {
        o.so = SURFOBJ{};
        o.so.dhsurf = (DHSURF)o.dhsurf;
        o.so.hsurf = hsurf;
        o.so.hdev = (HDEV)o.hdev;
        o.so.sizlBitmap = SIZEL{o.width, o.height};
        o.so.iBitmapFormat = o.format;
        o.so.iType = STYPE_DEVICE;
        return &o.so;
    }
    if (o.kind != PLT_GDI_ENGINE_BITMAP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return &o.so;
}

// Surface objects stay with their surface until it is deleted: nothing to undo.
VOID APIENTRY EngUnlockSurface(SURFOBJ *)
{
}

// ---- objects counted outside the table ----

ULONG_PTR gob_AddCounted(int kind)
{
    return gob_Add(GdiObject{kind, false, 0, 0, 0, 0, {}, {}, {}});
}

bool gob_RemoveCounted(ULONG_PTR handle, int kind)
{
    std::lock_guard<std::mutex> hold(gob_Shared().lock);
    auto found = gob_Shared().objects.find(handle);
    if (found == gob_Shared().objects.end() || found->second.kind != kind)
        return false;
    gob_Shared().objects.erase(found);
    return true;
}
