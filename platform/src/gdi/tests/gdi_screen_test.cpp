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

// The header of a 32-bit top-down DIB.
BITMAPINFO Info32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, which is what lets Canvas index its bits
    // as y * width + x and Pixels answer the top row first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

// A 32-bit top-down DIB section in a memory context, its pixels readable.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    // Memory of the DIB section itself, not a copy: writes here are seen by the next drawing call,
    // and the pointer ends with the bitmap. Each pixel is 0x00RRGGBB.
    ULONG *bits = nullptr;
    int width = 0, height = 0;

    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h)
    {
        BITMAPINFO info = Info32(w, h);
        void *pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<ULONG *>(pixels);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        // A COLORREF keeps red in its low byte and the DIB keeps blue there, so the channels swap
        // places: RGB(255, 0, 0) is 0x0000FF as a COLORREF and is stored as 0xFF0000.
        for (int i = 0; i < w * h; i++)
            bits[i] = (ULONG)GetRValue(fill) << 16 | (ULONG)GetGValue(fill) << 8 | GetBValue(fill);
    }
    ~Canvas()
    {
        // The bitmap has to leave the context before it is deleted, so the one the context started
        // with is selected back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // The pixel as a COLORREF.
    COLORREF At(int x, int y) const
    {
        // Rows of 32-bit pixels need no padding, so the stride is the width; (2, 1) on an 8-wide
        // canvas is bits[10]. The masks below drop the unused top byte.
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

// Takes the counts of live GDI objects before each test and compares them after it, so a test that
// leaves a brush or bitmap behind fails itself. The canvases are locals of the test body and are
// gone before TearDown counts.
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
    // The rectangle (1, 1, 6, 5) covers x 1 to 5 and y 1 to 4, leaving red at x 2 to 4 on rows 2
    // and 3. The lines cover x 0 to 8 on row 6 and y 0 to 3 in column 8.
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
    // The clip keeps x 2 to 5 and y 0 to 2, while the fill below asks for x 0 to 7 and y 1 to 3.
    // They overlap at x 2 to 5 on rows 1 and 2: row 0 is missed by the fill and row 3 by the clip.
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
    // Both canvases are made anew for each operation, since the blit overwrites the destination
    // bits the next case depends on.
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
        // Green enters as (1, 1) and blue as (0, 0), so they must follow the last and first table
        // entries: SRCINVERT turns green to 0 and NOTSRCCOPY turns blue to 0xFF.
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
    // The colour is set on the source context, since a blit into a one-bit bitmap compares the
    // source's pixels with the source's own background colour.
    SetBkColor(colour.dc, RGB(255, 0, 255));
    ASSERT_TRUE(BitBlt(monoDc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY));
    // Monochrome to colour: 0 bits take the destination's text colour, 1 bits its background colour.
    Canvas back(4, 1);
    // Red and blue differ from the canvas's white and from the four source colours, so a pixel
    // left undrawn or copied without conversion would fail. The bits 1, 0, 0, 0 come back as blue,
    // red, red, red.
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
    // The size of the literal counts its terminator: 12 characters of 2 bytes, 24 bytes, within
    // the 32 characters lfFaceName holds.
    std::memcpy(lf.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    HFONT font = CreateFontIndirectW(&lf);
    {
        // The block ends the canvas, and with it the context holding the font, before the font is
        // deleted below. The earlier font is therefore not kept or selected back.
        Canvas c(40, 20);
        SelectObject(c.dc, font);
        SetBkMode(c.dc, TRANSPARENT);
        SetTextColor(c.dc, kRed);
        ASSERT_TRUE(TextOutW(c.dc, 2, 2, u"H", 1));
        int red = 0, other = 0;
        // Sorts each pixel into text colour, untouched white or something else; an antialiased
        // edge would blend red with white and land in other.
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++)
                red += c.At(x, y) == kRed, other += c.At(x, y) != kRed && c.At(x, y) != kWhite;
        EXPECT_GT(red, 10) << "the glyph's pixels";
        EXPECT_EQ(other, 0) << "aliased: the text colour or nothing";
        // Opaque text fills its cell with the background colour.
        SetBkMode(c.dc, OPAQUE);
        SetBkColor(c.dc, kBlack);
        // A space has no ink, so black at (21, 8), one pixel right and six below its origin, can
        // come only from the background fill.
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
    // The screen context was opened before these settings change, so its answers must follow the
    // settings at each query and not a copy taken when it was made.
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
    // Mirrored over 8 pixels, logical x becomes 7 - x: columns 0, 1 and 2 land on 7, 6 and 5.
    ASSERT_TRUE(PatBlt(c.dc, 0, 0, 3, 1, PATCOPY));
    SelectObject(c.dc, old);
    EXPECT_EQ(c.Row(0, kKey), ".....###") << "x = 0 is the right edge";
    EXPECT_EQ(GetLayout(reinterpret_cast<HDC>(0x1234)), GDI_ERROR);
}

} // namespace

namespace {

// An 8-bit DIB header with room for its 256 colours.
struct Dib8 {
    // The palette must follow the header with no gap, because the struct is passed to GetDIBits
    // and SetDIBits as a BITMAPINFO: 40 bytes, then 256 entries of 4.
    BITMAPINFOHEADER header{};
    RGBQUAD colours[256]{};
};
static_assert(sizeof(Dib8) == 1064, "the 1,064-byte header with palette the pictures read back with");

// A bitmap compatible with the screen, each pixel from the list.
HBITMAP ScreenBitmap(int width, int height, const std::vector<COLORREF> &pixels)
{
    HDC screen = GetDC(nullptr);
    // Made from the screen and not from the memory context, which starts with a one-bit bitmap and
    // would give a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (int i = 0; i < width * height; i++) {
        // Painting through a brush leaves the conversion to the screen's depth to the engine, so
        // this helper needs no knowledge of the pixel format. The list runs row by row: with width
        // 4, entry 5 is the pixel (1, 1).
        HBRUSH brush = CreateSolidBrush(pixels[(size_t)i]);
        HGDIOBJ was = SelectObject(memory, brush);
        PatBlt(memory, i % width, i / width, 1, 1, PATCOPY);
        SelectObject(memory, was);
        DeleteObject(brush);
    }
    // The bitmap leaves the context so that the caller, who now owns it, can select, read or
    // delete it.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// The pixels of a bitmap as 32-bit colours, top row first.
std::vector<ULONG> Pixels(HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info = Info32(width, height);
    // The filler has a non-zero top byte, so a pixel the read-back skips cannot equal an expected
    // 0x00RRGGBB value.
    std::vector<ULONG> out((size_t)width * height, 0xDEADBEEF);
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, (UINT)height, out.data(), &info, DIB_RGB_COLORS), height);
    return out;
}

// The transparency mask of a layer as the pictures build it: magenta filled,
// inverted, the layer XORed in, so that exactly the magenta pixels are white;
// then every other pixel made black, by the 8-bit read-back (byDib) or by a
// copy through a monochrome bitmap.
HBITMAP MakeMask(HBITMAP layer, int width, int height, bool byDib)
{
    HDC screen = GetDC(nullptr);
    HBITMAP mask = CreateCompatibleBitmap(screen, width, height);
    HDC maskDc = CreateCompatibleDC(screen), layerDc = CreateCompatibleDC(screen);
    HGDIOBJ oldMask = SelectObject(maskDc, mask), oldLayer = SelectObject(layerDc, layer);
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    HGDIOBJ oldBrush = SelectObject(maskDc, magenta);
    // Magenta 0xFF00FF inverts to 0x00FF00. XOR with the layer then gives 0xFFFFFF for a magenta
    // pixel, 0xFF00FF for a white one and 0x00FF00 for a black one: only magenta is the exact
    // complement.
    PatBlt(maskDc, 0, 0, width, height, PATCOPY);
    SelectObject(maskDc, oldBrush);
    DeleteObject(magenta);
    BitBlt(maskDc, 0, 0, width, height, nullptr, 0, 0, DSTINVERT);
    BitBlt(maskDc, 0, 0, width, height, layerDc, 0, 0, SRCINVERT);
    SelectObject(layerDc, oldLayer);
    if (byDib) {
        // GetDIBits and SetDIBits need the bitmap out of its context, so this branch deselects it
        // before the read, while the other does so only after its last blit.
        SelectObject(maskDc, oldMask);
        Dib8 dib{};
        dib.header.biSize = sizeof dib.header;
        dib.header.biWidth = width;
        dib.header.biHeight = height;
        dib.header.biPlanes = 1;
        dib.header.biBitCount = 8;
        std::vector<BYTE> bits((size_t)((width + 3) / 4 * 4) * height);
        EXPECT_EQ(GetDIBits(screen, mask, 0, (UINT)height, bits.data(), reinterpret_cast<BITMAPINFO *>(&dib),
                            DIB_RGB_COLORS),
                  height);
        // The read-back fills the colour table, so the places of white and black are looked up in
        // it; the first match of each is kept and -1 means not found.
        int white = -1, black = -1;
        for (int i = 0; i < 256; i++) {
            const RGBQUAD &q = dib.colours[i];
            if (white < 0 && q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255)
                white = i;
            if (black < 0 && q.rgbRed == 0 && q.rgbGreen == 0 && q.rgbBlue == 0)
                black = i;
        }
        EXPECT_GE(white, 0) << "the read-back's table holds white";
        EXPECT_GE(black, 0) << "and black";
        for (BYTE &b : bits)
            if (b != white)
                b = (BYTE)black;
        // The same header and table go back, so the bottom-up row order cancels out and the
        // indices become colours of the screen's depth.
        EXPECT_EQ(SetDIBits(screen, mask, 0, (UINT)height, bits.data(), reinterpret_cast<BITMAPINFO *>(&dib),
                            DIB_RGB_COLORS),
                  height);
    } else {
        HBITMAP mono = CreateBitmap(width, height, 1, 1, nullptr);
        HDC monoDc = CreateCompatibleDC(screen);
        HGDIOBJ oldMono = SelectObject(monoDc, mono);
        // One setting serves both blits. On the way out white pixels become 1 and others 0; on the
        // way back 1 takes this white background and 0 the context's default black text colour.
        SetBkColor(maskDc, RGB(255, 255, 255));
        BitBlt(monoDc, 0, 0, width, height, maskDc, 0, 0, SRCCOPY);
        BitBlt(maskDc, 0, 0, width, height, monoDc, 0, 0, SRCCOPY);
        SelectObject(monoDc, oldMono);
        DeleteDC(monoDc);
        DeleteObject(mono);
        SelectObject(maskDc, oldMask);
    }
    DeleteDC(maskDc);
    DeleteDC(layerDc);
    ReleaseDC(nullptr, screen);
    return mask;
}

} // namespace

TEST_F(GdiScreen, TheTransparencyMaskIsTheSameByEitherPathAtEveryScreenDepth)
{
    const COLORREF kMagenta = RGB(255, 0, 255);
    // Magenta sits at indices 0 and 5. Several of the others share channels with it, such as
    // RGB(128, 0, 255), which differs in red alone, so a mask built from some channels only would
    // mistake them for it.
    const std::vector<COLORREF> layerPixels = {kMagenta, RGB(255, 255, 255), RGB(192, 192, 192), kBlack,
                                               RGB(128, 0, 255), kMagenta, kRed, RGB(0, 0, 255)};
    for (const char *depth : {"32", "16", "24"}) {
        SCOPED_TRACE(std::string("screen depth ") + depth);
        // The depth is set before the bitmaps are made, because CreateCompatibleBitmap takes it
        // from the screen at that moment.
        ASSERT_TRUE(plt_SetSetting("screen_depth", depth));
        HBITMAP layer = ScreenBitmap(4, 2, layerPixels);
        HBITMAP byDib = MakeMask(layer, 4, 2, true), byMono = MakeMask(layer, 4, 2, false);
        // Both masks are read before the drawing below, which inverts byDib and blackens parts of
        // the layer.
        std::vector<ULONG> a = Pixels(byDib, 4, 2), b = Pixels(byMono, 4, 2);
        EXPECT_EQ(a, b);
        std::vector<ULONG> expected = {0xFFFFFF, 0, 0, 0, 0, 0xFFFFFF, 0, 0};
        EXPECT_EQ(a, expected) << "white exactly where the layer is magenta";
        // Drawn over a grey background: target AND mask, the mask inverted,
        // layer AND inverted mask, target OR layer.
        HBITMAP target = ScreenBitmap(4, 2, std::vector<COLORREF>(8, RGB(128, 128, 128)));
        HDC t = CreateCompatibleDC(nullptr), m = CreateCompatibleDC(nullptr), l = CreateCompatibleDC(nullptr);
        HGDIOBJ ot = SelectObject(t, target), om = SelectObject(m, byDib), ol = SelectObject(l, layer);
        // Where the layer is magenta the mask is white and the grey stays; elsewhere the target
        // becomes 0. The inverted mask then clears the layer's magenta to 0, so the final OR gives
        // grey | 0 there and, at pixel 6, 0 | red.
        BitBlt(t, 0, 0, 4, 2, m, 0, 0, SRCAND);
        BitBlt(m, 0, 0, 4, 2, nullptr, 0, 0, DSTINVERT);
        BitBlt(l, 0, 0, 4, 2, m, 0, 0, SRCAND);
        BitBlt(t, 0, 0, 4, 2, l, 0, 0, SRCPAINT);
        // The bitmaps leave their contexts so that Pixels can read the target and all of them can
        // be deleted.
        SelectObject(t, ot);
        SelectObject(m, om);
        SelectObject(l, ol);
        DeleteDC(t);
        DeleteDC(m);
        DeleteDC(l);
        std::vector<ULONG> drawn = Pixels(target, 4, 2);
        // In five bits 128 becomes 128 >> 3 = 16; widened again by repeating its top bits, 16 << 3
        // | 16 >> 2 is 132, or 0x84.
        ULONG grey = strcmp(depth, "16") == 0 ? 0x848484u : 0x808080u;  // 5 bits a channel keep 0x84
        EXPECT_EQ(drawn[0], grey) << "magenta leaves the background";
        EXPECT_EQ(drawn[5], grey);
        EXPECT_EQ(drawn[1], 0xFFFFFFu) << "other colours cover it";
        EXPECT_EQ(drawn[3], 0u);
        EXPECT_EQ(drawn[6], 0xFF0000u);
        DeleteObject(target);
        DeleteObject(byDib);
        DeleteObject(byMono);
        DeleteObject(layer);
    }
}

TEST_F(GdiScreen, DibBitsRoundTripAndBadHeadersAreRefused)
{
    HBITMAP bitmap = ScreenBitmap(3, 2, {kRed, kWhite, kBlack, RGB(0, 0, 255), RGB(0, 255, 0), kRed});
    // The header alone: the bitmap's size and depth.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    // With no buffer and a bit count of 0 the call only fills in the header; the positive height
    // it stores makes the read-backs below bottom-up.
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(info.bmiHeader.biWidth, 3);
    EXPECT_EQ(info.bmiHeader.biHeight, 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
    // A 24-bit bottom-up read-back: bottom row first, blue green red.
    info.bmiHeader.biBitCount = 24;
    // Three pixels of 3 bytes are 9, padded to 12 a row; the comparison below leaves the padding
    // out.
    std::vector<BYTE> rows(2 * 12, 0xEE);
    ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, 2, rows.data(), &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(std::vector<BYTE>(rows.begin(), rows.begin() + 9),
              std::vector<BYTE>({0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}));
    // Set back as a new bitmap of the screen: the same pixels.
    HDC screen = GetDC(nullptr);
    HBITMAP copy = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, rows.data(), &info, DIB_RGB_COLORS);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Pixels(copy, 3, 2), Pixels(bitmap, 3, 2));
    // A one-bit read-back gets black and white.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } mono{};
    mono.header = info.bmiHeader;
    mono.header.biBitCount = 1;
    // One bit a pixel still pads each row to 4 bytes, so the top row starts at byte 4. Its red,
    // white and black give the bits 010 at the high end, which is 0x40 under the mask 0xE0.
    std::vector<BYTE> monoRows(8, 0);
    ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, 2, monoRows.data(), reinterpret_cast<BITMAPINFO *>(&mono),
                        DIB_RGB_COLORS),
              2);
    EXPECT_EQ(mono.colours[0].rgbRed, 0);
    EXPECT_EQ(mono.colours[1].rgbRed, 255);
    EXPECT_EQ(monoRows[4] & 0xE0, 0x40) << "the top row: only white is nearer white";
    struct Bad {
        const char *why;
        void (*damage)(BITMAPINFOHEADER &);
    } bad[] = {
        {"a header size past the largest header", [](BITMAPINFOHEADER &h) { h.biSize = 0x7FFFFFFF; }},
        {"a header size short of BITMAPINFOHEADER", [](BITMAPINFOHEADER &h) { h.biSize = 12; }},
        {"two planes", [](BITMAPINFOHEADER &h) { h.biPlanes = 2; }},
        {"an unknown depth", [](BITMAPINFOHEADER &h) { h.biBitCount = 7; }},
        {"no width", [](BITMAPINFOHEADER &h) { h.biWidth = 0; }},
        {"more rows than the largest side", [](BITMAPINFOHEADER &h) { h.biHeight = 70000; }},
        {"a compression the blits do not read", [](BITMAPINFOHEADER &h) { h.biCompression = 1; }},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.why);
        // A fresh copy each time leaves one field wrong per case; the undamaged header has just
        // passed the round trip, so a refusal comes from that field alone.
        BITMAPINFO damaged = info;
        b.damage(damaged.bmiHeader);
        SetLastError(0xdeadbeef);
        EXPECT_EQ(SetDIBits(nullptr, copy, 0, 2, rows.data(), &damaged, DIB_RGB_COLORS), 0);
        EXPECT_NE(GetLastError(), 0xdeadbeefu);
        EXPECT_EQ(CreateDIBitmap(screen, &damaged.bmiHeader, CBM_INIT, rows.data(), &damaged, DIB_RGB_COLORS),
                  nullptr);
    }
    EXPECT_EQ(SetDIBits(nullptr, copy, 0, 2, rows.data(), &info, DIB_PAL_COLORS), 0);
    SetLastError(0xdeadbeef);
    // 32767 * 32767 * 4 is 4,294,705,156 bytes, which still fits 32 unsigned bits but not signed
    // ones, so a size kept in an int would overflow.
    EXPECT_EQ(CreateBitmap(32767, 32767, 1, 32, nullptr), nullptr) << "4 GB of bitmap are refused, not allocated";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    BITMAPINFOHEADER large = info.bmiHeader;
    large.biWidth = large.biHeight = 30000;
    EXPECT_EQ(CreateDIBitmap(screen, &large, CBM_INIT, rows.data(), nullptr, DIB_RGB_COLORS), nullptr)
        << "a DIB to set from is needed before any bitmap is made";
    EXPECT_EQ(GetDIBits(nullptr, reinterpret_cast<HBITMAP>(0x4444), 0, 2, rows.data(), &info, DIB_RGB_COLORS), 0);
    ReleaseDC(nullptr, screen);
    DeleteObject(copy);
    DeleteObject(bitmap);
}

TEST_F(GdiScreen, APaletteSelectedIsHeldUntilTheDefaultComesBack)
{
    Canvas c(2, 2);
    // LOGPALETTE ends in an array of one entry, so a struct of the same layout makes room for
    // three.
    struct {
        WORD version, count;
        PALETTEENTRY entries[3];
    } logical{0x300, 3, {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE *>(&logical));
    ASSERT_NE(palette, nullptr);
    // The answer is the palette displaced; it is kept because selecting it back is what lets the
    // new palette be deleted.
    HPALETTE old = SelectPalette(c.dc, palette, FALSE);
    ASSERT_NE(old, nullptr) << "the default palette";
    EXPECT_EQ(RealizePalette(c.dc), 3u);
    EXPECT_FALSE(DeleteObject(palette)) << "selected";
    EXPECT_EQ(SelectPalette(c.dc, old, FALSE), palette);
    EXPECT_EQ(RealizePalette(c.dc), 20u) << "the default palette's static colours";
    EXPECT_TRUE(DeleteObject(palette));
    // An unknown palette is answered with null and an unknown context with GDI_ERROR, so the two
    // calls fail with different values.
    EXPECT_EQ(SelectPalette(c.dc, reinterpret_cast<HPALETTE>(0x999), FALSE), nullptr);
    EXPECT_EQ(RealizePalette(reinterpret_cast<HDC>(0x999)), GDI_ERROR);
}
