// From the GDI host to pages: drawing calls on a printer device context of
// the monochrome sample go through the graphics module and the page-description
// library, whose rendered sheets are read back: a frame of the printable area
// lands at the page setup's printable offsets, filled shapes cover the dots
// asked for within one dot at their edges, and a clip path cuts where it should.
#include "gdv_testing.h"
#include "plt/paths.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace gdvtest;

namespace {

// A rendered one-bit sheet (set bits are ink).
struct Sheet {
    int width = 0, height = 0;
    std::vector<unsigned char> bits;
    bool Ink(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        size_t stride = (size_t)(width + 7) / 8;
        return bits[stride * (size_t)y + (size_t)x / 8] & (0x80 >> (x % 8));
    }
    // The first and last inked columns of a row (-1 when none).
    std::pair<int, int> Span(int y) const
    {
        int first = -1, last = -1;
        for (int x = 0; x < width; x++)
            if (Ink(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
    std::pair<int, int> Column(int x) const
    {
        int first = -1, last = -1;
        for (int y = 0; y < height; y++)
            if (Ink(x, y)) {
                if (first < 0)
                    first = y;
                last = y;
            }
        return {first, last};
    }
};

class GdiDraw : public SampleFixture {
protected:
    // Prints one page drawn by draw on the monochrome sample and keeps its sheet.
    bool PrintPage(const std::function<void(HDC)> &draw)
    {
        EXPECT_TRUE(plt_SetSetting("krpdl_sheets", "C:\\sheets"));
        HDC dc = CreateDCW(nullptr, kMono, nullptr, nullptr);
        if (!dc)
            return false;
        offsetX_ = GetDeviceCaps(dc, PHYSICALOFFSETX);
        offsetY_ = GetDeviceCaps(dc, PHYSICALOFFSETY);
        int width = GetDeviceCaps(dc, PHYSICALWIDTH), height = GetDeviceCaps(dc, PHYSICALHEIGHT);
        DOCINFOW doc{sizeof(DOCINFOW), u"Shapes", nullptr, nullptr, 0};
        bool ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0;
        if (ok)
            draw(dc);
        ok = ok && EndPage(dc) > 0 && EndDoc(dc) > 0;
        DeleteDC(dc);
        std::string host;
        plt_MapPath(u"C:\\sheets\\sheet0001.pbm", host, false);
        std::ifstream in(host, std::ios::binary);
        std::string magic;
        in >> magic >> sheet_.width >> sheet_.height;
        in.get();
        sheet_.bits.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The library lays a portrait page across a sheet that is wider than
        // high, turned a quarter clockwise: the page's top along the sheet's right.
        turned_ = (sheet_.width > sheet_.height) != (width > height);
        pageHeight_ = height;
        return ok && magic == "P4" && sheet_.bits.size() >= (size_t)(sheet_.width + 7) / 8 * sheet_.height;
    }
    // Whether the device dot (x, y) of the printable area is inked on the sheet.
    bool Ink(int x, int y) const
    {
        return turned_ ? sheet_.Ink(pageHeight_ - 1 - (offsetY_ + y), offsetX_ + x)
                       : sheet_.Ink(offsetX_ + x, offsetY_ + y);
    }
    // The first and last inked device columns of row y between from and to (-1 when none).
    std::pair<int, int> Row(int y, int from, int to) const
    {
        std::pair<int, int> r{-1, -1};
        for (int x = from; x <= to; x++)
            if (Ink(x, y)) {
                if (r.first < 0)
                    r.first = x;
                r.second = x;
            }
        return r;
    }
    std::pair<int, int> Column(int x, int from, int to) const
    {
        std::pair<int, int> r{-1, -1};
        for (int y = from; y <= to; y++)
            if (Ink(x, y)) {
                if (r.first < 0)
                    r.first = y;
                r.second = y;
            }
        return r;
    }

    Sheet sheet_;
    bool turned_ = false;
    int offsetX_ = 0, offsetY_ = 0, pageHeight_ = 0;
};

#define EXPECT_NEAR_DOT(actual, wanted) EXPECT_NEAR((double)(actual), (double)(wanted), 1.0)

TEST_F(GdiDraw, AFrameOfThePrintableAreaLandsAtThePrintableOffsets)
{
    int h = 0, v = 0;
    ASSERT_TRUE(PrintPage([&](HDC dc) {
        h = GetDeviceCaps(dc, HORZRES);
        v = GetDeviceCaps(dc, VERTRES);
        SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
        ASSERT_TRUE(Rectangle(dc, 0, 0, h, v));
    }));
    ASSERT_GT(offsetX_, 0);
    ASSERT_GT(offsetY_, 0);
    auto row = Row(v / 2, -offsetX_, h + 10);
    EXPECT_NEAR_DOT(row.first, 0);
    EXPECT_NEAR_DOT(row.second, h - 1) << "the right edge is excluded in GM_COMPATIBLE";
    auto column = Column(h / 2, -offsetY_, v + 10);
    EXPECT_NEAR_DOT(column.first, 0);
    EXPECT_NEAR_DOT(column.second, v - 1);
    EXPECT_FALSE(Ink(h / 2, v / 2)) << "a hollow frame";
}

TEST_F(GdiDraw, FilledShapesCoverTheDotsAskedForWithinOneDot)
{
    ASSERT_TRUE(PrintPage([](HDC dc) {
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        ASSERT_TRUE(Rectangle(dc, 100, 100, 301, 201));
        ASSERT_TRUE(Ellipse(dc, 400, 100, 601, 301));
        POINT triangle[] = {{100, 400}, {300, 400}, {100, 600}};
        ASSERT_TRUE(Polygon(dc, triangle, 3));
    }));
    struct Case {
        const char *name;
        int y;            // device row
        int first, last;  // device columns inked, within one dot
    } rows[] = {
        {"a rectangle with a null pen is one smaller", 150, 100, 299},
        {"an ellipse's middle row", 200, 400, 599},
        {"a triangle's slanted edge", 500, 100, 200},
    };
    for (const Case &c : rows) {
        SCOPED_TRACE(c.name);
        auto r = Row(c.y, c.first - 20, c.last + 20);
        EXPECT_NEAR_DOT(r.first, c.first);
        EXPECT_NEAR_DOT(r.second, c.last);
    }
    auto column = Column(200, 50, 350);
    EXPECT_NEAR_DOT(column.first, 100);
    EXPECT_NEAR_DOT(column.second, 199);
    EXPECT_FALSE(Ink(350, 150)) << "between the shapes";
}

TEST_F(GdiDraw, AClipPathCutsWhereItShould)
{
    ASSERT_TRUE(PrintPage([](HDC dc) {
        BeginPath(dc);
        Ellipse(dc, 100, 100, 501, 301);
        EndPath(dc);
        ASSERT_TRUE(SelectClipPath(dc, RGN_COPY));
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        ASSERT_TRUE(Rectangle(dc, 0, 0, 1000, 1000));
    }));
    auto middle = Row(200, 0, 999);
    EXPECT_NEAR_DOT(middle.first, 100);
    EXPECT_NEAR_DOT(middle.second, 499);
    auto column = Column(300, 0, 999);
    EXPECT_NEAR_DOT(column.first, 100);
    EXPECT_NEAR_DOT(column.second, 299);
    EXPECT_FALSE(Ink(110, 110)) << "the corner outside the ellipse";
    EXPECT_TRUE(Ink(300, 200)) << "the middle";
}

TEST_F(GdiDraw, A24BitDibDrawnWithStretchDIBitsLandsWhereDrawn)
{
    // 4 x 2 pixels, bottom-up: the top row black then white halves, the bottom row black.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<BYTE> bits(2 * 12, 0);
    std::fill(bits.begin() + 12 + 6, bits.end(), 0xFF);  // the top row's right half
    int lines = 0;
    ASSERT_TRUE(PrintPage([&](HDC dc) {
        lines = StretchDIBits(dc, 700, 100, 200, 100, 0, 0, 4, 2, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }));
    EXPECT_EQ(lines, 2);
    // Where the image lies: inside its rectangle only, its halves changing at
    // x = 800 along the top row and at y = 150 down the right column.
    auto outside = Row(120, 600, 699);
    EXPECT_EQ(outside.first, -1);
    EXPECT_EQ(Row(120, 900, 999).first, -1);
    EXPECT_EQ(Column(880, 0, 99).first, -1);
    EXPECT_EQ(Column(880, 200, 400).first, -1);
    auto top = Row(120, 700, 899);
    ASSERT_NE(top.first, -1);
    bool leftInk = Ink(720, 120);
    for (int x = 700; x <= 899; x++)
        if (Ink(x, 120) != leftInk) {
            EXPECT_NEAR_DOT(x, 800);
            break;
        }
    bool topInk = Ink(880, 120);
    for (int y = 100; y <= 199; y++)
        if (Ink(880, y) != topInk) {
            EXPECT_NEAR_DOT(y, 150);
            break;
        }
    EXPECT_NE(Ink(720, 120), Ink(880, 120)) << "black and white halves differ";
    EXPECT_EQ(Ink(720, 120), Ink(880, 180)) << "both black quarters alike";
}

} // namespace
