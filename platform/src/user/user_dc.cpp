// The device contexts of windows: a top-level window keeps a surface (a bitmap
// of the screen's depth and its size) in its record, made when a context is
// first asked for and remade when the window's size changed; each context of
// the window or of a child draws on its part of that surface through GDI's
// screen contexts. FillRect and DrawIcon draw with GDI's blits.
#include "user_internal.h"

#include "gdi/gdi_dc.h"
#include "plt/gdi.h"
#include "plt/system.h"

#include <algorithm>

namespace {

const HWND kDesktop = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0xDE5C0));

UsrWindowPtr Top(UsrWindowPtr w)
{
    while (w && (w->style & WS_CHILD) && w->parent) {
        UsrWindowPtr up = user_Peek(user_Handle(w->parent));
        if (!up)
            break;
        w = up;
    }
    return w;
}

// A context of the window: its client area, or the whole window.
HDC WindowDc(HWND hWnd, bool client)
{
    if (!hWnd || hWnd == kDesktop)
        return gsc_OpenWindowDc(kDesktop, nullptr, RECT{0, 0, 0, 0}, 0);
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return nullptr;
    UsrWindowPtr top = Top(w);
    HBITMAP surface = nullptr, stale = nullptr;
    RECT area{};
    DWORD layout = 0;
    {
        UsrLock hold = user_Lock();
        LONG width = std::max<LONG>(1, top->rect.right - top->rect.left);
        LONG height = std::max<LONG>(1, top->rect.bottom - top->rect.top);
        BITMAP info{};
        if (top->surface && (!GetObjectW(top->surface, sizeof info, &info) || info.bmWidth != width ||
                             info.bmHeight != height)) {
            stale = top->surface;
            top->surface = nullptr;
        }
        if (!top->surface)
            top->surface = CreateBitmap(width, height, 1, (UINT)plt_ScreenDepth(), nullptr);
        surface = top->surface;
        // The window's rectangle on the surface: its client area, or all of it.
        POINT origin = user_ClientOrigin(w), topOrigin = user_ClientOrigin(top);
        RECT topInset = user_FrameInsets(top->style, top->exStyle);
        LONG left = origin.x - (topOrigin.x - topInset.left), up = origin.y - (topOrigin.y - topInset.top);
        LONG cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
        if (client) {
            RECT in = user_FrameInsets(w->style, w->exStyle);
            cx -= in.left + in.right;
            cy -= in.top + in.bottom;
        } else {
            RECT in = user_FrameInsets(w->style, w->exStyle);
            left -= in.left;
            up -= in.top;
        }
        area = RECT{std::max<LONG>(left, 0), std::max<LONG>(up, 0), std::min<LONG>(left + cx, width),
                    std::min<LONG>(up + cy, height)};
        if (area.left >= area.right || area.top >= area.bottom)
            surface = nullptr;
        layout = (w->exStyle & WS_EX_LAYOUTRTL) ? LAYOUT_RTL : 0;
    }
    if (stale)
        DeleteObject(stale);
    return gsc_OpenWindowDc(hWnd, surface, area, layout);
}

} // namespace

void user_DropSurface(const UsrWindowPtr &w)
{
    HBITMAP surface = nullptr;
    {
        UsrLock hold = user_Lock();
        surface = w->surface;
        w->surface = nullptr;
    }
    if (surface)
        DeleteObject(surface);
}

HWND WINAPI GetDesktopWindow()
{
    return kDesktop;
}

HDC WINAPI GetDC(HWND hWnd)
{
    return WindowDc(hWnd, true);
}

HDC WINAPI GetWindowDC(HWND hWnd)
{
    return WindowDc(hWnd, false);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC)
{
    (void)hWnd;
    return gsc_CloseWindowDc(nullptr, hDC) ? 1 : 0;
}

int WINAPI FillRect(HDC hDC, const RECT *lprc, HBRUSH hbr)
{
    if (!lprc || !hbr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A small value names a system colour: its index plus one.
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(hbr);
    HBRUSH made = value <= COLOR_MENUBAR + 1 ? CreateSolidBrush(GetSysColor((int)value - 1)) : nullptr;
    HGDIOBJ old = SelectObject(hDC, made ? made : hbr);
    if (!old) {
        if (made)
            DeleteObject(made);
        return 0;
    }
    BOOL ok = PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, PATCOPY);
    SelectObject(hDC, old);
    if (made)
        DeleteObject(made);
    return ok ? 1 : 0;
}

BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    int width = 0, height = 0, bits = 0;
    const BYTE *andBits = nullptr, *xorBits = nullptr;
    if (!plt_GetIconInfo(hIcon, &width, &height, &bits, &andBits, &xorBits)) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    if (bits != 1 && bits != 24 && bits != 32) {
        // The icon keeps no colour table to draw an indexed image by.
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // Both parts are rows padded to 16 bits, top row first, as CreateBitmap takes them.
    HBITMAP mask = CreateBitmap(width, height, 1, 1, andBits);
    HBITMAP image = CreateBitmap(width, height, 1, (UINT)bits, xorBits);
    HDC memory = CreateCompatibleDC(hDC);
    BOOL ok = FALSE;
    if (mask && image && memory) {
        // One-bit parts draw their 0 bits black and their 1 bits white.
        COLORREF text = SetTextColor(hDC, RGB(0, 0, 0)), back = SetBkColor(hDC, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(memory, mask);
        ok = BitBlt(hDC, X, Y, width, height, memory, 0, 0, SRCAND);
        SelectObject(memory, image);
        ok = ok && BitBlt(hDC, X, Y, width, height, memory, 0, 0, SRCINVERT);
        SelectObject(memory, old);
        SetTextColor(hDC, text);
        SetBkColor(hDC, back);
    }
    if (memory)
        DeleteDC(memory);
    if (mask)
        DeleteObject(mask);
    if (image)
        DeleteObject(image);
    return ok;
}
