// A white memory surface of the stamp preview control's size, its pixels at
// hand: the preview's tests and its benchmark draw on it.
#pragma once

#include <windows.h>

namespace stptests {

// A white 32-bit surface of the preview control's size, its pixels at hand.
struct Surface {
    static constexpr INT kWidth = 200, kHeight = 200;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    DWORD *bits = nullptr;
    Surface()
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void *pixels = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = (DWORD *)pixels;
        old = SelectObject(dc, bitmap);
        for (INT i = 0; i < kWidth * kHeight; ++i)
            bits[i] = 0xFFFFFF;
    }
    ~Surface()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Painted pixels inside and outside the rectangle (origin and size).
    void Count(const RECT &box, INT *inside, INT *outside) const
    {
        *inside = *outside = 0;
        for (INT y = 0; y < kHeight; ++y)
            for (INT x = 0; x < kWidth; ++x) {
                if ((bits[y * kWidth + x] & 0xFFFFFF) == 0xFFFFFF)
                    continue;
                bool in = x >= box.left && x < box.left + box.right && y >= box.top && y < box.top + box.bottom;
                ++*(in ? inside : outside);
            }
    }
};

}  // namespace stptests
