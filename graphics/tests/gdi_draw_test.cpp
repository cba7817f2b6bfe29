// From the GDI host to pages: drawing calls on a printer device context of
// the monochrome sample go through the graphics module and the page-description
// library, whose rendered sheets are read back: a frame of the printable area
// lands at the page setup's printable offsets, filled shapes cover the dots
// asked for within one dot at their edges, and a clip path cuts where it should.
#include "gdv_testing.h"
#include "job/job.h"
#include "plt/paths.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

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
    EXPECT_TRUE(Ink(720, 120)) << "black leaves ink";
    EXPECT_FALSE(Ink(880, 120)) << "white leaves none";
    EXPECT_TRUE(Ink(880, 180)) << "the bottom row is black";
}

// A DIB header of width x height (bottom-up) and a depth with a colour table.
std::vector<BYTE> DibInfo(LONG width, LONG height, WORD bits, const std::vector<DWORD> &table)
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = BI_RGB;
    h.biClrUsed = static_cast<DWORD>(table.size());
    std::vector<BYTE> info(sizeof h + table.size() * 4);
    std::memcpy(info.data(), &h, sizeof h);
    if (!table.empty())
        std::memcpy(info.data() + sizeof h, table.data(), table.size() * 4);
    return info;
}

// Rows of a DIB of width x height whose left half has the pixel value black
// and whose right half white, at bits a pixel (rows padded to 4 bytes).
std::vector<BYTE> Halves(LONG width, LONG height, WORD bits, DWORD black, DWORD white)
{
    size_t stride = ((size_t)width * bits + 31) / 32 * 4;
    std::vector<BYTE> rows(stride * (size_t)height, 0);
    for (LONG y = 0; y < height; y++)
        for (LONG x = 0; x < width; x++) {
            DWORD v = x < width / 2 ? black : white;
            BYTE *row = rows.data() + stride * (size_t)y;
            if (bits == 24) {
                row[3 * x] = (BYTE)v;
                row[3 * x + 1] = (BYTE)(v >> 8);
                row[3 * x + 2] = (BYTE)(v >> 16);
            } else if (bits == 8) {
                row[x] = (BYTE)v;
            } else if (bits == 1 && v) {
                row[x / 8] |= (BYTE)(0x80 >> (x % 8));
            }
        }
    return rows;
}

// Images of each kind drawn into the rectangle (300, 300)-(500, 400), black
// on their left half and white on their right: the ink covers the left half
// only, its edges within a dot.
TEST_F(GdiDraw, ImagesOfEachKindLandWhereDrawnWithTheirBlackInked)
{
    const LONG l = 300, t = 300, w = 200, h = 100;
    struct Case {
        const char *name;
        std::function<bool(HDC)> draw;
    } cases[] = {
        {"a 24-bit picture stretched",
         [&](HDC dc) {
             std::vector<BYTE> info = DibInfo(8, 4, 24, {});
             std::vector<BYTE> rows = Halves(8, 4, 24, 0x000000, 0xFFFFFF);
             return StretchDIBits(dc, l, t, w, h, 0, 0, 8, 4, rows.data(), reinterpret_cast<BITMAPINFO *>(info.data()),
                                  DIB_RGB_COLORS, SRCCOPY) == 4;
         }},
        {"an indexed image of three colours",
         [&](HDC dc) {
             std::vector<BYTE> info = DibInfo(8, 4, 8, {0xFFFFFF, 0x000000, 0xFF0000});
             std::vector<BYTE> rows = Halves(8, 4, 8, 1, 0);
             return StretchDIBits(dc, l, t, w, h, 0, 0, 8, 4, rows.data(), reinterpret_cast<BITMAPINFO *>(info.data()),
                                  DIB_RGB_COLORS, SRCCOPY) == 4;
         }},
        {"a one-bit image painting the brush where it is black",
         [&](HDC dc) {
             std::vector<BYTE> info = DibInfo(8, 4, 1, {0x000000, 0xFFFFFF});
             std::vector<BYTE> rows = Halves(8, 4, 1, 0, 1);
             SelectObject(dc, GetStockObject(BLACK_BRUSH));
             return StretchDIBits(dc, l, t, w, h, 0, 0, 8, 4, rows.data(), reinterpret_cast<BITMAPINFO *>(info.data()),
                                  DIB_RGB_COLORS, 0x00B8074A) == 4;
         }},
        {"a black source through a mask of its left half",
         [&](HDC dc) {
             std::vector<BYTE> info = DibInfo(w, h, 24, {});
             VOID *bits = nullptr;
             HBITMAP section = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(info.data()), DIB_RGB_COLORS, &bits,
                                                nullptr, 0);
             std::vector<BYTE> maskRows((size_t)(w + 15) / 16 * 2 * h, 0);
             for (LONG y = 0; y < h; y++)
                 for (LONG x = 0; x < w / 2; x++)
                     maskRows[(size_t)y * ((w + 15) / 16 * 2) + x / 8] |= (BYTE)(0x80 >> (x % 8));
             HBITMAP mask = CreateBitmap(w, h, 1, 1, maskRows.data());
             HDC memory = CreateCompatibleDC(dc);
             HGDIOBJ old = SelectObject(memory, section);
             bool ok = section && bits && mask &&
                       MaskBlt(dc, l, t, w, h, memory, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
             SelectObject(memory, old);
             DeleteDC(memory);
             DeleteObject(section);
             DeleteObject(mask);
             return ok;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool drawn = false;
        ASSERT_TRUE(PrintPage([&](HDC dc) { drawn = c.draw(dc); }));
        EXPECT_TRUE(drawn);
        auto row = Row(t + h / 2, l - 50, l + w + 50);
        EXPECT_NEAR_DOT(row.first, l);
        EXPECT_NEAR_DOT(row.second, l + w / 2 - 1);
        auto column = Column(l + w / 4, t - 50, t + h + 50);
        EXPECT_NEAR_DOT(column.first, t);
        EXPECT_NEAR_DOT(column.second, t + h - 1);
        EXPECT_EQ(Column(l + 3 * w / 4, t - 50, t + h + 50).first, -1) << "the white half leaves no ink";
    }
}

// A JPEG of width x height whose left half is black and right half white.
std::vector<BYTE> JpegOfHalves(int width, int height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = (JDIMENSION)width;
    info.image_height = (JDIMENSION)height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<BYTE> row((size_t)width * 3);
    for (int x = 0; x < width; ++x)
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = x < width / 2 ? 0 : 255;
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<BYTE> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

TEST_F(GdiDraw, AJpegThroughTheApplicationImageEscapeLandsWhereDrawn)
{
    // A 16 x 8 picture scaled by ten to (600, 600)-(760, 680), in one piece.
    const WORD width = 16, height = 8;
    const SHORT x = 600, y = 600;
    std::vector<BYTE> jpeg = JpegOfHalves(width, height);
    const DWORD recordAt = 40, infoAt = recordAt + sizeof(AppImageRecord), dataAt = infoAt + sizeof(BITMAPINFOHEADER);
    std::vector<BYTE> in(dataAt + jpeg.size(), 0);
    AppImageHeader header{0, recordAt, (DWORD)jpeg.size(), 0, (DWORD)jpeg.size(), 0, 0};
    std::memcpy(in.data() + APPESC_IMAGE_HEADER_AT, &header, sizeof header);
    AppImageRecord record{};
    record.x = x;
    record.y = y;
    record.scaleWidth = width * 10;
    record.scaleHeight = height * 10;
    record.imageWidth = width;
    record.imageHeight = height;
    record.dataOffset = dataAt;
    record.infoOffset = infoAt;
    record.rop = SRCCOPY;
    std::memcpy(in.data() + recordAt, &record, sizeof record);
    BITMAPINFOHEADER bmi{};
    bmi.biSize = sizeof bmi;
    bmi.biWidth = width;
    bmi.biHeight = height;
    bmi.biPlanes = 1;
    bmi.biBitCount = 24;
    bmi.biCompression = BI_JPEG;
    std::memcpy(in.data() + infoAt, &bmi, sizeof bmi);
    std::memcpy(in.data() + dataAt, jpeg.data(), jpeg.size());
    int enabled = 0, drawn = 0;
    ASSERT_TRUE(PrintPage([&](HDC dc) {
        AppEscapeControl enable{8, 1, 0};
        enabled = ExtEscape(dc, APPESC_CONTROL, sizeof enable, reinterpret_cast<LPCSTR>(&enable), 0, nullptr);
        drawn = ExtEscape(dc, APPESC_IMAGE, (int)in.size(), reinterpret_cast<LPCSTR>(in.data()), 0, nullptr);
    }));
    EXPECT_EQ(enabled, 1);
    EXPECT_GT(drawn, 0);
    auto row = Row(y + 40, x - 50, x + 210);
    EXPECT_NEAR_DOT(row.first, x);
    EXPECT_NEAR_DOT(row.second, x + 79);
    auto column = Column(x + 40, y - 50, y + 130);
    EXPECT_NEAR_DOT(column.first, y);
    EXPECT_NEAR_DOT(column.second, y + 79);
    EXPECT_EQ(Column(x + 120, y - 50, y + 130).first, -1) << "the white half leaves no ink";
}

} // namespace
