// The contexts of the screen: a memory context (CreateCompatibleDC) draws on
// the bitmap selected into it, a window's context (GetDC) on its window's part
// of the surface bitmap its top-level window keeps. Both draw through the
// engine's own calls on an engine bitmap made over the bitmap's bits, so the
// drawing code of gdi_dc*.cpp serves them as it serves a printer's surface.
// The contexts live in the process-wide record, so a module's copy of this
// layer draws on a context the application made. The screen's depth and
// resolution are root settings (plt/system.h).
#include "gdi_dc.h"

#include "engine/eng_internal.h"
#include "gdi_internal.h"
#include "plt/gdi.h"
#include "plt/gdihost.h"
#include "plt/root.h"
#include "plt/system.h"

#include <map>
#include <mutex>

namespace {

struct ScreenDc {
    bool window = false;
    // A memory context's bitmap (null: the stock one); a window context's
    // surface (null: the desktop's context, which draws nothing).
    HBITMAP bitmap = nullptr;
    RECT area{};  // a window context's part of the surface
    HWND hwnd = nullptr;
    DWORD layout = 0;  // the layout a window context starts with
    HSURF view = nullptr;  // the engine bitmap over the bits, made when first drawn
};

struct ScreenTables {
    std::mutex lock;
    std::map<ULONG_PTR, ScreenDc> dcs;
    ULONG_PTR nextWindowDc = 0xDC000;
};

ScreenTables &Screen()
{
    return gob_PartOf<ScreenTables>(GOB_PART_SURFACES);
}

bool Find(HDC dc, ScreenDc *out)
{
    std::lock_guard<std::mutex> hold(Screen().lock);
    auto found = Screen().dcs.find(reinterpret_cast<ULONG_PTR>(dc));
    if (found == Screen().dcs.end())
        return false;
    if (out)
        *out = found->second;
    return true;
}

// Drops the engine bitmap over a context's bits (its bitmap changed or it goes).
void DropView(HSURF view)
{
    if (view)
        EngDeleteSurface(view);
}

const LONG kScreenWidth = 1024, kScreenHeight = 768;  // as GetSystemMetrics answers

} // namespace

int plt_ScreenDepth()
{
    long long depth = plt_GetSettingInt("screen_depth", 32);
    return depth == 16 || depth == 24 ? (int)depth : 32;
}

int plt_ScreenDpi()
{
    long long dpi = plt_GetSettingInt("screen_dpi", 96);
    return dpi >= 48 && dpi <= 480 ? (int)dpi : 96;
}

// ---- memory contexts ----

bool gsc_IsMemoryDc(HDC dc)
{
    ScreenDc s;
    return dc && Find(dc, &s) && !s.window;
}

bool gsc_IsWindowDc(HDC dc)
{
    ScreenDc s;
    return dc && Find(dc, &s) && s.window;
}

bool gsc_MemoryBitmap(HDC dc, HBITMAP *bitmap)
{
    ScreenDc s;
    if (!dc || !Find(dc, &s) || s.window)
        return false;
    if (bitmap)
        *bitmap = s.bitmap ? s.bitmap : gob_StockBitmap();
    return true;
}

HGDIOBJ gsc_SelectBitmap(HDC dc, HGDIOBJ object)
{
    int kind = 0;
    if (!object || !gob_ObjectData(object, &kind, nullptr) || kind != PLT_GDI_BITMAP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(object);
    HSURF oldView = nullptr;
    HBITMAP old = nullptr;
    {
        std::lock_guard<std::mutex> hold(Screen().lock);
        auto found = Screen().dcs.find(reinterpret_cast<ULONG_PTR>(dc));
        if (found == Screen().dcs.end() || found->second.window) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // A bitmap is selected into one memory device context at a time.
        for (const auto &entry : Screen().dcs)
            if (entry.first != found->first && !entry.second.window && entry.second.bitmap == bitmap) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        old = found->second.bitmap ? found->second.bitmap : gob_StockBitmap();
        if (bitmap == gob_StockBitmap())
            bitmap = nullptr;
        if (bitmap)
            gob_Hold(bitmap, 1);
        if (found->second.bitmap)
            gob_Hold(found->second.bitmap, -1);
        found->second.bitmap = bitmap;
        oldView = found->second.view;
        found->second.view = nullptr;
    }
    DropView(oldView);
    return old;
}

bool gsc_DeleteMemoryDc(HDC dc)
{
    ScreenDc gone;
    {
        std::lock_guard<std::mutex> hold(Screen().lock);
        auto found = Screen().dcs.find(reinterpret_cast<ULONG_PTR>(dc));
        if (found == Screen().dcs.end() || found->second.window)
            return false;
        gone = found->second;
        Screen().dcs.erase(found);
    }
    gdc_ForgetDc(dc);
    DropView(gone.view);
    if (gone.bitmap)
        gob_Hold(gone.bitmap, -1);
    gob_RemoveObject(dc, PLT_GDI_MEMORY_DC);
    return true;
}

HDC WINAPI CreateCompatibleDC(HDC dc)
{
    if (dc && !plt_IsHostDc(dc) && !Find(dc, nullptr)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HDC memory = reinterpret_cast<HDC>(gob_AddObject(PLT_GDI_MEMORY_DC, false, {}));
    std::lock_guard<std::mutex> hold(Screen().lock);
    Screen().dcs[reinterpret_cast<ULONG_PTR>(memory)] = ScreenDc{};
    return memory;
}

// A bitmap of the context's depth: a printer's 24 bits, the screen's depth
// for a window's context, the selected bitmap's for a memory context.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height)
{
    int bits = 0;
    HBITMAP selected = nullptr;
    if (plt_IsHostDc(dc))
        bits = 24;
    else if (gsc_IsWindowDc(dc))
        bits = plt_ScreenDepth();
    else if (dc && gsc_MemoryBitmap(dc, &selected)) {
        int w = 0, h = 0;
        std::vector<BYTE> rows;
        if (!gob_BitmapRows(selected, &w, &h, &bits, &rows))
            bits = 1;
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (width == 0 || height == 0)
        return CreateBitmap(1, 1, 1, 1, nullptr);
    return CreateBitmap(width, height, 1, (UINT)bits, nullptr);
}

// ---- window contexts ----

HDC gsc_OpenWindowDc(HWND window, HBITMAP surface, RECT area, DWORD layout)
{
    std::lock_guard<std::mutex> hold(Screen().lock);
    ScreenTables &t = Screen();
    HDC dc = reinterpret_cast<HDC>(t.nextWindowDc);
    t.nextWindowDc += 4;
    ScreenDc s;
    s.window = true;
    s.bitmap = surface;
    s.area = area;
    s.hwnd = window;
    s.layout = layout;
    t.dcs[reinterpret_cast<ULONG_PTR>(dc)] = s;
    if (surface)
        gob_Hold(surface, 1);
    return dc;
}

bool gsc_CloseWindowDc(HWND window, HDC dc)
{
    ScreenDc gone;
    {
        std::lock_guard<std::mutex> hold(Screen().lock);
        auto found = Screen().dcs.find(reinterpret_cast<ULONG_PTR>(dc));
        if (found == Screen().dcs.end() || !found->second.window || (window && found->second.hwnd != window))
            return false;
        gone = found->second;
        Screen().dcs.erase(found);
    }
    gdc_ForgetDc(dc);  // what its state holds (a selected font) is let go
    DropView(gone.view);
    if (gone.bitmap)
        gob_Hold(gone.bitmap, -1);
    return true;
}

size_t plt_OpenWindowDcCount()
{
    std::lock_guard<std::mutex> hold(Screen().lock);
    size_t n = 0;
    for (const auto &entry : Screen().dcs)
        n += entry.second.window ? 1 : 0;
    return n;
}

DWORD gsc_StartLayout(HDC dc)
{
    ScreenDc s;
    return Find(dc, &s) ? s.layout : 0;
}

// ---- drawing ----

bool gsc_DrawTarget(HDC dc, DcTarget *target)
{
    SURFOBJ *so = nullptr;
    {
        std::lock_guard<std::mutex> hold(Screen().lock);
        auto found = Screen().dcs.find(reinterpret_cast<ULONG_PTR>(dc));
        if (found == Screen().dcs.end() || (found->second.window && !found->second.bitmap)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        ScreenDc &s = found->second;
        if (!s.view) {
            HBITMAP bitmap = s.bitmap ? s.bitmap : gob_StockBitmap();
            RECT area = s.area;
            if (!s.window) {
                int w = 0, h = 0, bits = 0;
                std::vector<BYTE> rows;
                if (!gob_BitmapRows(bitmap, &w, &h, &bits, &rows)) {
                    SetLastError(ERROR_INVALID_HANDLE);
                    return false;
                }
                area = RECT{0, 0, w, h};
            }
            s.view = gob_BitmapView(bitmap, area);
        }
        so = s.view ? EngLockSurface(s.view) : nullptr;
    }
    if (!so) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    *target = DcTarget{};
    target->so = so;
    target->engine = true;
    target->hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_COPYBITS |
                    HOOK_STRETCHBLTROP;
    target->strokePath = reinterpret_cast<PFN>(reinterpret_cast<void *>(EngStrokePath));
    target->fillPath = reinterpret_cast<PFN>(reinterpret_cast<void *>(EngFillPath));
    target->bitBlt = reinterpret_cast<PFN>(reinterpret_cast<void *>(EngBitBlt));
    target->copyBits = reinterpret_cast<PFN>(reinterpret_cast<void *>(EngCopyBits));
    target->stretchBlt = reinterpret_cast<PFN>(reinterpret_cast<void *>(EngStretchBlt));
    target->stretchBltROP = reinterpret_cast<PFN>(reinterpret_cast<void *>(EngStretchBltROP));
    target->textOut = reinterpret_cast<PFN>(reinterpret_cast<void *>(EngTextOut));
    GDIINFO &g = target->gdiInfo;
    g.ulTechnology = DT_RASDISPLAY;
    g.ulHorzRes = (ULONG)so->sizlBitmap.cx;
    g.ulVertRes = (ULONG)so->sizlBitmap.cy;
    g.ulLogPixelsX = g.ulLogPixelsY = (ULONG)plt_ScreenDpi();
    g.cBitsPixel = (ULONG)plt_ScreenDepth();
    g.cPlanes = 1;
    return true;
}

bool gsc_DeviceCaps(HDC dc, int index, int *answer)
{
    if (!Find(dc, nullptr))
        return false;
    int dpi = plt_ScreenDpi();
    switch (index) {
    case DRIVERVERSION: *answer = 0x4000; break;
    case TECHNOLOGY: *answer = DT_RASDISPLAY; break;
    case HORZRES: *answer = kScreenWidth; break;
    case VERTRES: *answer = kScreenHeight; break;
    case HORZSIZE: *answer = (int)((kScreenWidth * 254 / dpi + 5) / 10); break;
    case VERTSIZE: *answer = (int)((kScreenHeight * 254 / dpi + 5) / 10); break;
    case BITSPIXEL: *answer = plt_ScreenDepth(); break;
    case PLANES: *answer = 1; break;
    case NUMCOLORS: *answer = -1; break;  // more than 256 colours
    case ASPECTX: case ASPECTY: *answer = 36; break;
    case ASPECTXY: *answer = 51; break;
    case LOGPIXELSX: case LOGPIXELSY: *answer = dpi; break;
    case RASTERCAPS:
        *answer = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
        break;
    case SIZEPALETTE: case NUMRESERVED: *answer = 0; break;  // no palette device
    case COLORRES: *answer = 24; break;
    default: *answer = 0; break;
    }
    return true;
}

bool plt_ReadDcPixels(HDC dc, int *width, int *height, std::vector<ULONG> *pixels)
{
    DcTarget target{};
    EngCanvas canvas;
    if (!gsc_DrawTarget(dc, &target) || !eng_OpenCanvas(target.so, &canvas))
        return false;
    *width = target.so->sizlBitmap.cx;
    *height = target.so->sizlBitmap.cy;
    pixels->assign((size_t)*width * (size_t)*height, 0);
    for (int y = 0; y < *height; y++)
        for (int x = 0; x < *width; x++)
            (*pixels)[(size_t)y * (size_t)*width + (size_t)x] = canvas.Read(x, y);
    return true;
}
