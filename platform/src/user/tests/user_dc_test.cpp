// Device contexts of windows: a window's context draws on its part of its
// top-level window's surface, children at their places; a mirrored window's
// context has the right-to-left layout; FillRect and DrawIcon at known pixels;
// every context given back and every surface freed with its window.
#include "windows.h"

#include "plt/fontobj.h"
#include "plt/gdi.h"
#include "root_fixture.h"

#include <vector>

namespace {

using UserDcTest = brtest::RootFixture;

const ULONG kBlack = 0x000000, kWhite = 0xFFFFFF;

struct Pixels {
    int width = 0, height = 0;
    std::vector<ULONG> at;
    ULONG operator()(int x, int y) const { return at[(size_t)y * width + x]; }
};

Pixels Read(HDC dc)
{
    Pixels p;
    EXPECT_TRUE(plt_ReadDcPixels(dc, &p.width, &p.height, &p.at));
    return p;
}

TEST_F(UserDcTest, AChildsContextDrawsOnItsPlaceOfTheTopLevelSurface)
{
    size_t bitmaps = plt_GdiObjectCount(PLT_GDI_BITMAP);
    HWND top = CreateWindowExW(0, u"Static", u"", WS_POPUP, 10, 10, 40, 30, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"Static", u"", WS_CHILD, 5, 6, 10, 8, top, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    HDC whole = GetWindowDC(top);
    RECT all{0, 0, 40, 30};
    ASSERT_TRUE(FillRect(whole, &all, (HBRUSH)(COLOR_WINDOW + 1)));
    HDC dc = GetDC(child);
    ASSERT_NE(dc, nullptr);
    Pixels own = Read(dc);
    EXPECT_EQ(own.width, 10);
    EXPECT_EQ(own.height, 8);
    RECT r{0, 0, 100, 100};
    ASSERT_TRUE(FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH))) << "cut to the child";
    EXPECT_EQ(ReleaseDC(child, dc), 1);
    EXPECT_EQ(ReleaseDC(child, dc), 0) << "given back once";
    Pixels p = Read(whole);
    ASSERT_EQ(p.width, 40);
    EXPECT_EQ(p(5, 6), kBlack);
    EXPECT_EQ(p(14, 13), kBlack);
    EXPECT_EQ(p(15, 13), GetSysColor(COLOR_WINDOW) == RGB(255, 255, 255) ? kWhite : p(15, 13));
    EXPECT_NE(p(15, 13), kBlack) << "the child's right edge is excluded";
    EXPECT_NE(p(5, 14), kBlack);
    EXPECT_NE(p(4, 6), kBlack);
    EXPECT_EQ(ReleaseDC(top, whole), 1);
    EXPECT_EQ(plt_OpenWindowDcCount(), 0u);
    EXPECT_EQ(GetDC((HWND)(uintptr_t)0x4321), nullptr);
    DestroyWindow(top);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_BITMAP), bitmaps) << "the surface goes with its window";
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_ENGINE_BITMAP), 0u);
}

TEST_F(UserDcTest, AMirroredWindowsContextIsRightToLeft)
{
    HWND plain = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 8, 2, nullptr, nullptr, nullptr, nullptr);
    HWND mirrored =
        CreateWindowExW(WS_EX_LAYOUTRTL, u"Static", u"", WS_POPUP, 0, 0, 8, 2, nullptr, nullptr, nullptr, nullptr);
    HDC a = GetDC(plain), b = GetDC(mirrored);
    EXPECT_EQ(GetLayout(a), 0u);
    EXPECT_EQ(GetLayout(b), (DWORD)LAYOUT_RTL);
    RECT all{0, 0, 8, 2}, left{0, 0, 2, 2};
    FillRect(b, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    FillRect(b, &left, (HBRUSH)GetStockObject(BLACK_BRUSH));
    Pixels p = Read(b);
    EXPECT_EQ(p(7, 0), kBlack) << "x = 0 is on the right";
    EXPECT_EQ(p(6, 1), kBlack);
    EXPECT_NE(p(5, 0), kBlack);
    EXPECT_NE(p(0, 0), kBlack);
    ReleaseDC(plain, a);
    ReleaseDC(mirrored, b);
    DestroyWindow(plain);
    DestroyWindow(mirrored);
}

TEST_F(UserDcTest, DrawIconMasksThenInvertsByTheIconsBits)
{
    // A 16 x 2 one-bit icon: the mask keeps the left half of the destination,
    // the image is white on its even pixels.
    std::vector<BYTE> mask = {0xFF, 0x00, 0xFF, 0x00}, image = {0xAA, 0xAA, 0xAA, 0xAA};
    HICON icon = CreateIcon(nullptr, 16, 2, 1, 1, mask.data(), image.data());
    ASSERT_NE(icon, nullptr);
    HWND w = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 16, 2, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(w);
    RECT all{0, 0, 16, 2};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(DrawIcon(dc, 0, 0, icon));
    Pixels p = Read(dc);
    // Left half: white kept, then inverted where the image is white. Right
    // half: cleared to black, then the image.
    for (int x = 0; x < 16; x++)
        EXPECT_EQ(p(x, 0), (x < 8) == (x % 2 == 0) ? kBlack : kWhite) << "pixel " << x;
    EXPECT_FALSE(DrawIcon(dc, 0, 0, (HICON)(uintptr_t)0x777));
    ReleaseDC(w, dc);
    DestroyWindow(w);
    DestroyIcon(icon);
}

} // namespace
