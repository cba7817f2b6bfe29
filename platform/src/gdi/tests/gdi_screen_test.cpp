// The screen's contexts: memory contexts drawing on the bitmap they hold
// through the engine's own calls, GDI's aliased pixel rules seen at known
// pixels, the raster operations of BitBlt as a truth table, the conversions
// to and from monochrome, the screen's capabilities and mirrored layouts.
#include "windows.h"
#include "plt/gdi.h"
#include "plt/root.h"

#include "root_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A 32-bit top-down DIB section in a memory context, its pixels readable.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    ULONG *bits = nullptr;
    int width = 0, height = 0;

    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void *pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<ULONG *>(pixels);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < w * h; i++)
            bits[i] = (ULONG)GetRValue(fill) << 16 | (ULONG)GetGValue(fill) << 8 | GetBValue(fill);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // The pixel as a COLORREF.
    COLORREF At(int x, int y) const
    {
        ULONG v = bits[y * width + x];
        return RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
    }
    // The rows as text: one character a pixel by a key of colours, '?' for others.
    std::string Row(int y, const std::vector<std::pair<COLORREF, char>> &key) const
    {
        std::string out;
        for (int x = 0; x < width; x++) {
            char c = '?';
            for (const auto &k : key)
                if (k.first == At(x, y))
                    c = k.second;
            out += c;
        }
        return out;
    }
};

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);
const std::vector<std::pair<COLORREF, char>> kKey = {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}};

class GdiScreen : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        brtest::RootFixture::SetUp();
        objects_ = plt_GdiObjectCount(0);
        for (int kind = 1; kind <= PLT_GDI_FONT; kind++)
            kinds_[kind] = plt_GdiObjectCount(kind);
    }
    void TearDown() override
    {
        EXPECT_EQ(plt_GdiObjectCount(0), objects_) << "every object made is freed";
        for (int kind = 1; kind <= PLT_GDI_FONT; kind++)
            EXPECT_EQ(plt_GdiObjectCount(kind), kinds_[kind]) << "kind " << kind;
        brtest::RootFixture::TearDown();
    }
    size_t objects_ = 0;
    size_t kinds_[PLT_GDI_FONT + 1] = {};
};

TEST_F(GdiScreen, ShapesLightThePixelsGdiLights)
{
    Canvas c(10, 8);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ oldBrush = SelectObject(c.dc, red);
    // The outline on the edges' pixels, the right and bottom edges excluded;
    // the brush inside.
    ASSERT_TRUE(Rectangle(c.dc, 1, 1, 6, 5));
    SelectObject(c.dc, oldBrush);
    DeleteObject(red);
    // A line lights its first pixel and not its last.
    ASSERT_TRUE(MoveToEx(c.dc, 0, 6, nullptr));
    ASSERT_TRUE(LineTo(c.dc, 9, 6));
    ASSERT_TRUE(MoveToEx(c.dc, 8, 0, nullptr));
    ASSERT_TRUE(LineTo(c.dc, 8, 4));
    const char *expected[] = {
        "........#.", ".#####..#.", ".#rrr#..#.", ".#rrr#..#.", ".#####....", "..........", "#########.",
        "..........",
    };
    for (int y = 0; y < 8; y++)
        EXPECT_EQ(c.Row(y, kKey), expected[y]) << "row " << y;
}

TEST_F(GdiScreen, PatBltFillsWithTheBrushInsideTheClip)
{
    Canvas c(8, 4);
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    HGDIOBJ old = SelectObject(c.dc, black);
    ASSERT_EQ(IntersectClipRect(c.dc, 2, 0, 6, 3), SIMPLEREGION);
    ASSERT_TRUE(PatBlt(c.dc, 0, 1, 8, 3, PATCOPY));
    SelectObject(c.dc, old);
    EXPECT_EQ(c.Row(0, kKey), "........");
    EXPECT_EQ(c.Row(1, kKey), "..####..");
    EXPECT_EQ(c.Row(2, kKey), "..####..");
    EXPECT_EQ(c.Row(3, kKey), "........") << "the clip's bottom edge is excluded";
}

// BitBlt's raster operations over every pair of source and destination bits:
// the colours 0x00 and 0xFF of each channel as the truth table's inputs.
TEST_F(GdiScreen, BitBltRasterOperationsFollowTheirTruthTables)
{
    struct Case {
        const char *name;
        DWORD rop;
        // The result for (source, destination) = (0,0), (0,1), (1,0), (1,1).
        int table[4];
    } cases[] = {
        {"SRCCOPY copies the source", SRCCOPY, {0, 0, 1, 1}},
        {"SRCAND ands", SRCAND, {0, 0, 0, 1}},
        {"SRCPAINT ors", SRCPAINT, {0, 1, 1, 1}},
        {"SRCINVERT xors", SRCINVERT, {0, 1, 1, 0}},
        {"DSTINVERT inverts the destination", DSTINVERT, {1, 0, 1, 0}},
        {"NOTSRCCOPY inverts the source", NOTSRCCOPY, {1, 1, 0, 0}},
        {"BLACKNESS", BLACKNESS, {0, 0, 0, 0}},
        {"WHITENESS", WHITENESS, {1, 1, 1, 1}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Pixel i has source bit i >> 1 and destination bit i & 1, red channel
        // only; green always 1 and blue always 0 check the channels apart.
        Canvas source(4, 1), dest(4, 1);
        for (int i = 0; i < 4; i++) {
            source.bits[i] = ((i >> 1) ? 0xFF0000u : 0) | 0x00FF00u;
            dest.bits[i] = ((i & 1) ? 0xFF0000u : 0) | 0x00FF00u;
        }
        ASSERT_TRUE(BitBlt(dest.dc, 0, 0, 4, 1, source.dc, 0, 0, k.rop));
        for (int i = 0; i < 4; i++) {
            ULONG v = dest.bits[i];
            EXPECT_EQ((v >> 16) & 0xFF, k.table[i] ? 0xFFu : 0u) << "pixel " << i;
        }
        // Green is 1 from both and blue 0 from both.
        auto both = [&](int s, int d) {
            int i = s << 1 | d;
            return k.table[i];
        };
        EXPECT_EQ((dest.bits[0] >> 8) & 0xFF, both(1, 1) ? 0xFFu : 0u) << "green";
        EXPECT_EQ(dest.bits[0] & 0xFF, both(0, 0) ? 0xFFu : 0u) << "blue";
    }
}

TEST_F(GdiScreen, MonochromeConversionsUseTheContextsColours)
{
    // Colour to monochrome: the source context's background colour becomes
    // white, every other colour black.
    Canvas colour(4, 1);
    colour.bits[0] = 0xFF00FF;
    colour.bits[1] = 0xFFFFFF;
    colour.bits[2] = 0xC0C0C0;
    colour.bits[3] = 0x000000;
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    SetBkColor(colour.dc, RGB(255, 0, 255));
    ASSERT_TRUE(BitBlt(monoDc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY));
    // Monochrome to colour: 0 bits take the destination's text colour, 1 bits its background colour.
    Canvas back(4, 1);
    SetTextColor(back.dc, kRed);
    SetBkColor(back.dc, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY));
    EXPECT_EQ(back.At(0, 0), RGB(0, 0, 255)) << "the background colour went white";
    EXPECT_EQ(back.At(1, 0), kRed) << "white is not the background colour";
    EXPECT_EQ(back.At(2, 0), kRed);
    EXPECT_EQ(back.At(3, 0), kRed);
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST_F(GdiScreen, TextDrawsGlyphsInTheTextColour)
{
    LOGFONTW lf{};
    lf.lfHeight = -14;
    std::memcpy(lf.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    HFONT font = CreateFontIndirectW(&lf);
    {
        Canvas c(40, 20);
        SelectObject(c.dc, font);
        SetBkMode(c.dc, TRANSPARENT);
        SetTextColor(c.dc, kRed);
        ASSERT_TRUE(TextOutW(c.dc, 2, 2, u"H", 1));
        int red = 0, other = 0;
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++)
                red += c.At(x, y) == kRed, other += c.At(x, y) != kRed && c.At(x, y) != kWhite;
        EXPECT_GT(red, 10) << "the glyph's pixels";
        EXPECT_EQ(other, 0) << "aliased: the text colour or nothing";
        // Opaque text fills its cell with the background colour.
        SetBkMode(c.dc, OPAQUE);
        SetBkColor(c.dc, kBlack);
        ASSERT_TRUE(TextOutW(c.dc, 20, 2, u" ", 1));
        EXPECT_EQ(c.At(21, 8), kBlack);
    }
    EXPECT_TRUE(DeleteObject(font)) << "free once its context is gone";
}

TEST_F(GdiScreen, ScreenCapabilitiesFollowTheRootsSettings)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    HDC memory = CreateCompatibleDC(screen);
    struct Case {
        int index, expected;
    } cases[] = {
        {TECHNOLOGY, DT_RASDISPLAY}, {BITSPIXEL, 32}, {PLANES, 1},        {LOGPIXELSX, 96},
        {LOGPIXELSY, 96},            {HORZRES, 1024}, {VERTRES, 768},     {NUMCOLORS, -1},
        {SIZEPALETTE, 0},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(GetDeviceCaps(screen, k.index), k.expected) << "index " << k.index;
        EXPECT_EQ(GetDeviceCaps(memory, k.index), k.expected) << "a memory context answers the screen's, index "
                                                              << k.index;
    }
    EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_BITBLT);
    ASSERT_TRUE(plt_SetSetting("screen_depth", "16"));
    ASSERT_TRUE(plt_SetSetting("screen_dpi", "120"));
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 120);
    HBITMAP compatible = CreateCompatibleBitmap(screen, 4, 4);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(compatible, sizeof info, &info), (int)sizeof info);
    EXPECT_EQ(info.bmBitsPixel, 16) << "a bitmap compatible with the screen has its depth";
    DeleteObject(compatible);
    ASSERT_TRUE(plt_SetSetting("screen_depth", "8"));
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32) << "a depth the screen cannot have gives 32";
    DeleteDC(memory);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(GdiScreen, MirroredLayoutDrawsFromTheRight)
{
    Canvas c(8, 1);
    EXPECT_EQ(GetLayout(c.dc), 0u);
    EXPECT_EQ(SetLayout(c.dc, LAYOUT_RTL), 0u);
    EXPECT_EQ(GetLayout(c.dc), (DWORD)LAYOUT_RTL);
    HGDIOBJ old = SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(PatBlt(c.dc, 0, 0, 3, 1, PATCOPY));
    SelectObject(c.dc, old);
    EXPECT_EQ(c.Row(0, kKey), ".....###") << "x = 0 is the right edge";
    EXPECT_EQ(GetLayout(reinterpret_cast<HDC>(0x1234)), GDI_ERROR);
}

} // namespace
