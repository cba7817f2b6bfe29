// From the GDI host to pages: drawing calls on a printer device context of
// the monochrome sample go through the graphics module and the page-description
// library, whose rendered sheets are read back: a frame of the printable area
// lands at the page setup's printable offsets, filled shapes cover the dots
// asked for within one dot at their edges, a clip path cuts where it should,
// and images of every kind (pictures, indexed and one-bit images, masked
// blits, a JPEG through the application image escape) land where drawn with
// their black inked; on the colour sample a picture comes back as given, and
// with the colour engine on shows the engine's change.
#include "gdv_testing.h"
#include "itm_ids.h"
#include "job/job.h"
#include "plt/paths.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>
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
        DOCINFOW doc{sizeof(DOCINFOW), u"Shapes", nullptr, nullptr, 0};
        bool ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0;
        KeepPage(dc);
        if (ok)
            draw(dc);
        ok = ok && EndPage(dc) > 0 && EndDoc(dc) > 0;
        DeleteDC(dc);
        return ReadSheet(1) && ok;
    }
    // Prints a landscape page drawn by draw on the monochrome sample and keeps
    // its sheet: on a device context made landscape, or after a portrait page
    // on one reset to landscape within the document.
    bool PrintLandscapePage(bool reset, const std::function<void(HDC)> &draw)
    {
        EXPECT_TRUE(plt_SetSetting("krpdl_sheets", "C:\\sheets"));
        HDC dc = CreateDCW(nullptr, kMono, nullptr, nullptr);
        if (!dc)
            return false;
        // The device context's own DEVMODE as the driver holds it, turned to landscape.
        PltDcInfo info{};
        if (!plt_GetDcInfo(dc, &info)) {
            DeleteDC(dc);
            return false;
        }
        DriverDevmode turned;
        std::memcpy(&turned, &reinterpret_cast<Pdev *>(info.pdev)->settings.devmode, sizeof turned);
        turned.dm.dmFields |= DM_ORIENTATION;
        turned.dm.dmOrientation = DMORIENT_LANDSCAPE;
        DOCINFOW doc{sizeof(DOCINFOW), u"Landscape", nullptr, nullptr, 0};
        bool ok = true;
        if (reset) {
            ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0 && Rectangle(dc, 100, 100, 1000, 1000) &&
                 EndPage(dc) > 0 && ResetDCW(dc, &turned.dm) == dc;
        } else {
            DeleteDC(dc);
            dc = CreateDCW(nullptr, kMono, nullptr, &turned.dm);
            if (!dc)
                return false;
            ok = StartDocW(dc, &doc) > 0;
        }
        ok = ok && StartPage(dc) > 0;
        KeepPage(dc);
        if (ok)
            draw(dc);
        ok = ok && EndPage(dc) > 0 && EndDoc(dc) > 0;
        DeleteDC(dc);
        return ReadSheet(reset ? 2 : 1) && ok;
    }
    // The page's offsets and size as the device context tells them.
    void KeepPage(HDC dc)
    {
        offsetX_ = GetDeviceCaps(dc, PHYSICALOFFSETX);
        offsetY_ = GetDeviceCaps(dc, PHYSICALOFFSETY);
        pageWidth_ = GetDeviceCaps(dc, PHYSICALWIDTH);
        pageHeight_ = GetDeviceCaps(dc, PHYSICALHEIGHT);
    }
    // Reads the rendered sheet of the given number.
    bool ReadSheet(int number)
    {
        char name[32];
        std::snprintf(name, sizeof name, "C:\\sheets\\sheet%04d.pbm", number);
        std::string host;
        plt_MapPath(std::u16string(name, name + std::strlen(name)).c_str(), host, false);
        std::ifstream in(host, std::ios::binary);
        std::string magic;
        in >> magic >> sheet_.width >> sheet_.height;
        in.get();
        sheet_.bits.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The library lays a portrait page across a sheet that is wider than
        // high, turned a quarter clockwise: the page's top along the sheet's right.
        turned_ = (sheet_.width > sheet_.height) != (pageWidth_ > pageHeight_);
        return magic == "P4" && sheet_.bits.size() >= (size_t)(sheet_.width + 7) / 8 * sheet_.height;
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
    int offsetX_ = 0, offsetY_ = 0, pageWidth_ = 0, pageHeight_ = 0;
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

// A landscape page prints at its full size from its own top-left corner,
// whether the device context was made landscape or reset to it after a
// portrait page: a rectangle's edges and a line's ends land on the dots drawn.
TEST_F(GdiDraw, ALandscapePageLandsAtFullSizeFromItsTopLeft)
{
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset to landscape after a portrait page" : "made landscape");
        int h = 0, v = 0;
        ASSERT_TRUE(PrintLandscapePage(reset, [&](HDC dc) {
            h = GetDeviceCaps(dc, HORZRES);
            v = GetDeviceCaps(dc, VERTRES);
            SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
            ASSERT_TRUE(Rectangle(dc, 100, 100, 1000, 1000));
            ASSERT_TRUE(MoveToEx(dc, 0, 0, nullptr));
            ASSERT_TRUE(LineTo(dc, 6000, 4000));
        }));
        ASSERT_GT(pageWidth_, pageHeight_) << "a landscape page";
        ASSERT_GT(h, 6000);
        ASSERT_GT(v, 4000);
        auto row = Row(550, 0, h - 1);
        EXPECT_NEAR_DOT(row.first, 100);
        EXPECT_NEAR_DOT(row.second, 999);
        auto column = Column(550, 300, v - 1);
        EXPECT_NEAR_DOT(column.first, 366) << "the line crosses the column at two thirds of it";
        EXPECT_NEAR_DOT(column.second, 999);
        // The line's far end, and nothing beyond it.
        auto end = Row(4000, 3000, h - 1);
        EXPECT_NEAR_DOT(end.first, 6000);
        EXPECT_EQ(Row(4010, 0, h - 1).first, -1) << "no ink below the line's end";
        EXPECT_EQ(Column(6010, 0, v - 1).first, -1) << "no ink right of the line's end";
    }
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

// A w x h black DIB section through a one-bit mask of one half: set on the
// left half with the source drawn where the mask is 1 (0xAACC), or set on the
// right half with the source drawn where it is 0 (0xCCAA); the left half inked either way.
bool MaskedBlack(HDC dc, LONG l, LONG t, LONG w, LONG h, bool sourceWhereSet)
{
    std::vector<BYTE> info = DibInfo(w, h, 24, {});
    VOID *bits = nullptr;
    HBITMAP section =
        CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    size_t stride = (size_t)(w + 15) / 16 * 2;
    std::vector<BYTE> maskRows(stride * h, 0);
    LONG from = sourceWhereSet ? 0 : w / 2, to = sourceWhereSet ? w / 2 : w;
    for (LONG y = 0; y < h; y++)
        for (LONG x = from; x < to; x++)
            maskRows[(size_t)y * stride + x / 8] |= (BYTE)(0x80 >> (x % 8));
    HBITMAP mask = CreateBitmap(w, h, 1, 1, maskRows.data());
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, section);
    DWORD rop = sourceWhereSet ? MAKEROP4(SRCCOPY, 0x00AA0029) : MAKEROP4(0x00AA0029, SRCCOPY);
    plt_TakeEngineBlits();
    bool ok = section && bits && mask && MaskBlt(dc, l, t, w, h, memory, 0, 0, mask, 0, 0, rop);
    // The driver leaves 0xAACC to the engine, which reads back and writes through it.
    std::vector<std::string> engine = plt_TakeEngineBlits();
    if (sourceWhereSet)
        EXPECT_EQ(engine, std::vector<std::string>({"EngBitBlt reads back: DrvCopyBits -> 1",
                                                    "EngBitBlt writes: DrvCopyBits -> 1", "EngBitBlt AACC -> 1"}));
    else
        EXPECT_TRUE(engine.empty()) << "0xCCAA is drawn as an image with its mask";
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
    DeleteObject(mask);
    return ok;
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
        {"a black source through a mask of its left half", [&](HDC dc) { return MaskedBlack(dc, l, t, w, h, true); }},
        {"a black source where a mask of its right half is clear",
         [&](HDC dc) { return MaskedBlack(dc, l, t, w, h, false); }},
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

// On the colour sample, whose library renders one device pixel a page dot
// and keeps a colour sheet's colours: a picture drawn one device pixel per
// image pixel comes back as it was given (the colour chain of the default
// settings leaves colours alone), and with the colour engine on (setting
// 291) the engine examines it and changes it.
class GdiColour : public DriverFixture {
protected:
    // Prints one page drawn by draw on the colour sample with the settings
    // changed as given; false when the page did not print or its sheet
    // cannot be read.
    bool PrintColourPage(std::vector<std::pair<WORD, ULONGLONG>> changes, const std::function<void(HDC)> &draw)
    {
        EXPECT_TRUE(plt_SetSetting("krpdl_sheets", "C:\\sheets"));
        std::vector<BYTE> devmode = OwnDevmode(Printer(kColour), std::move(changes));
        HDC dc = CreateDCW(nullptr, kColour, nullptr, reinterpret_cast<DEVMODEW *>(devmode.data()));
        if (!dc)
            return false;
        offsetX_ = GetDeviceCaps(dc, PHYSICALOFFSETX);
        offsetY_ = GetDeviceCaps(dc, PHYSICALOFFSETY);
        int width = GetDeviceCaps(dc, PHYSICALWIDTH), height = GetDeviceCaps(dc, PHYSICALHEIGHT);
        DOCINFOW doc{sizeof(DOCINFOW), u"Colours", nullptr, nullptr, 0};
        bool ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0;
        if (ok)
            draw(dc);
        ok = EndPage(dc) > 0 && ok;
        ok = EndDoc(dc) > 0 && ok;
        DeleteDC(dc);
        std::string host;
        plt_MapPath(u"C:\\sheets\\sheet0001.png", host, false);
        cairo_surface_t *img = cairo_image_surface_create_from_png(host.c_str());
        bool read = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS;
        if (read) {
            cairo_surface_flush(img);
            sheetWidth_ = cairo_image_surface_get_width(img);
            sheetHeight_ = cairo_image_surface_get_height(img);
            int stride = cairo_image_surface_get_stride(img);
            const unsigned char *data = cairo_image_surface_get_data(img);
            sheet_.assign((size_t)sheetWidth_ * sheetHeight_, 0);
            for (int y = 0; y < sheetHeight_; y++)
                std::memcpy(&sheet_[(size_t)y * sheetWidth_], data + (size_t)y * stride, (size_t)sheetWidth_ * 4);
        }
        cairo_surface_destroy(img);
        turned_ = (sheetWidth_ > sheetHeight_) != (width > height);
        pageHeight_ = height;
        return ok && read;
    }
    // The colour (0x00RRGGBB) of the device dot (x, y) of the printable area.
    ULONG Colour(int x, int y) const
    {
        int sx = turned_ ? pageHeight_ - 1 - (offsetY_ + y) : offsetX_ + x;
        int sy = turned_ ? offsetX_ + x : offsetY_ + y;
        if (sx < 0 || sy < 0 || sx >= sheetWidth_ || sy >= sheetHeight_)
            return 0xFFFFFFFF;
        return sheet_[(size_t)sy * sheetWidth_ + sx] & 0xFFFFFF;
    }
    // The engine's calls that examine a series, from its log.
    static size_t Examined()
    {
        std::string host;
        plt_MapPath(u"C:\\brcolor.log", host, true);
        std::ifstream in(host);
        size_t n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.rfind("LUM_CreateParam32 ", 0) == 0;
        return n;
    }

    std::vector<uint32_t> sheet_;
    int sheetWidth_ = 0, sheetHeight_ = 0;
    bool turned_ = false;
    int offsetX_ = 0, offsetY_ = 0, pageWidth_ = 0, pageHeight_ = 0;
};

// A 16 x 8 picture of varied colours, 0x00RRGGBB, top row first.
std::vector<ULONG> Picture()
{
    std::vector<ULONG> out;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            out.push_back((ULONG)(x * 16 + 8) << 16 | (ULONG)(y * 32 + 16) << 8 | (ULONG)((x + y) * 10 + 30));
    return out;
}

// Draws the picture one device pixel per pixel at (400, 300) as a top-down 24-bit DIB.
void DrawPicture(HDC dc)
{
    std::vector<ULONG> picture = Picture();
    std::vector<BYTE> info = DibInfo(16, -8, 24, {});
    std::vector<BYTE> rows;
    for (ULONG p : picture) {
        rows.push_back((BYTE)p);
        rows.push_back((BYTE)(p >> 8));
        rows.push_back((BYTE)(p >> 16));
    }
    EXPECT_EQ(SetDIBitsToDevice(dc, 400, 300, 16, 8, 0, 0, 0, 8, rows.data(),
                                reinterpret_cast<BITMAPINFO *>(info.data()), DIB_RGB_COLORS),
              8);
}

TEST_F(GdiColour, APictureDrawnDotForDotComesBackAsGiven)
{
    ASSERT_TRUE(PrintColourPage({}, DrawPicture));
    std::vector<ULONG> picture = Picture();
    int differ = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            differ += Colour(400 + x, 300 + y) != picture[(size_t)y * 16 + x];
    EXPECT_EQ(differ, 0) << "the first dot " << std::hex << Colour(400, 300) << " for " << picture[0];
    EXPECT_EQ(Colour(399, 300), 0xFFFFFFu) << "white around it";
    EXPECT_EQ(Colour(416, 307), 0xFFFFFFu);
    EXPECT_EQ(Colour(400, 308), 0xFFFFFFu);
}

TEST_F(GdiColour, WithTheColourEngineOnThePictureShowsItsChange)
{
    // The engine is bound with the colour profiles, so colour matching is on
    // in both prints; only the second has the engine on.
    std::vector<std::pair<WORD, ULONGLONG>> matching = {{ITEM_COLOR_MODE, 2}, {ITEM_COLOR_MATCHING, 2}};
    ASSERT_TRUE(PrintColourPage(matching, DrawPicture));
    std::vector<ULONG> without;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            without.push_back(Colour(400 + x, 300 + y));
    ASSERT_TRUE(plt_SetSetting("brcolor_log", "C:\\brcolor.log"));
    matching.push_back({ITEM_COLOR_ENGINE_MODE, 2});
    ASSERT_TRUE(PrintColourPage(matching, DrawPicture));
    EXPECT_GE(Examined(), 1u) << "the engine examined the picture";
    // The engine moves every byte of the pixels it converts by one amount.
    std::set<int> amounts;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++) {
            ULONG was = without[(size_t)y * 16 + x], now = Colour(400 + x, 300 + y);
            for (int shift : {0, 8, 16})
                amounts.insert((int)((now >> shift) - (was >> shift)) & 0xFF);
        }
    ASSERT_EQ(amounts.size(), 1u) << "one amount for the whole picture";
    EXPECT_NE(*amounts.begin(), 0) << "the engine changed the picture";
    EXPECT_EQ(Colour(399, 300), 0xFFFFFFu) << "white around it";
}

} // namespace

namespace {

// Reads the one-bit sheet of the given number that the library rendered; false when it is not one.
bool ReadSheetFile(int number, Sheet &sheet)
{
    char name[40];
    std::snprintf(name, sizeof name, "C:\\sheets\\sheet%04d.pbm", number);
    std::string pbm;
    plt_MapPath(std::u16string(name, name + std::strlen(name)).c_str(), pbm, false);
    std::ifstream in(pbm, std::ios::binary);
    std::string magic;
    in >> magic >> sheet.width >> sheet.height;
    in.get();
    sheet.bits.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return magic == "P4" && sheet.bits.size() >= (size_t)(sheet.width + 7) / 8 * sheet.height;
}

// Every resolution each sample model offers (setting 14's choices): a square
// drawn half an inch wide at that resolution prints as a square half an inch
// wide on the library's sheet, whatever the sheet's own resolution.
class GdiResolution : public DriverFixture {
protected:
    // The model's resolution choices (the dots per inch in the low word).
    std::vector<DWORD> Resolutions(HANDLE printer)
    {
        std::vector<DWORD> out;
        ModelSession *session = ddd_OpenSession(printer);
        EXPECT_NE(session, nullptr);
        if (!session)
            return out;
        WORD kind = 0, error = 0;
        DWORD count = 0;
        const WCHAR *name = nullptr;
        FeatureRecord *feature = nullptr;
        if (ddd_GetFeatureInfo(session, ITEM_DM_RESOLUTION_PAIR, &kind, &count, &name, &feature, &error) && feature)
            ddd_ReleaseRecord(feature);
        for (DWORD n = 1; n <= count; n++) {
            OptionValue *option = nullptr;
            if (ddd_GetOptionValue(session, ITEM_DM_RESOLUTION_PAIR, (WORD)n, &option, &error) && option) {
                DWORD value = 0;
                if (option->value)
                    std::memcpy(&value, option->value, sizeof value);
                out.push_back(value);
                ddd_FreeOptionValue(&option);
            }
        }
        ddd_CloseSession(session);
        return out;
    }
    // The inked box of the first sheet (one-bit or colour): width and height in sheet dots, and the sheet's size.
    static bool InkedBox(int &width, int &height, int &sheetWidth, int &sheetHeight)
    {
        std::string pbm, png;
        plt_MapPath(u"C:\\sheets\\sheet0001.pbm", pbm, false);
        plt_MapPath(u"C:\\sheets\\sheet0001.png", png, false);
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        auto mark = [&](int x, int y) {
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        };
        std::ifstream in(pbm, std::ios::binary);
        if (in) {
            std::string magic;
            in >> magic >> sheetWidth >> sheetHeight;
            in.get();
            std::vector<unsigned char> bits{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            size_t stride = (size_t)(sheetWidth + 7) / 8;
            if (magic != "P4" || bits.size() < stride * sheetHeight)
                return false;
            for (int y = 0; y < sheetHeight; y++)
                for (int x = 0; x < sheetWidth; x++)
                    if (bits[stride * y + x / 8] & (0x80 >> (x % 8)))
                        mark(x, y);
        } else {
            cairo_surface_t *img = cairo_image_surface_create_from_png(png.c_str());
            if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(img);
                return false;
            }
            cairo_surface_flush(img);
            sheetWidth = cairo_image_surface_get_width(img);
            sheetHeight = cairo_image_surface_get_height(img);
            int stride = cairo_image_surface_get_stride(img);
            const unsigned char *data = cairo_image_surface_get_data(img);
            for (int y = 0; y < sheetHeight; y++)
                for (int x = 0; x < sheetWidth; x++) {
                    uint32_t p;
                    std::memcpy(&p, data + (size_t)y * stride + (size_t)x * 4, 4);
                    if ((p & 0xFFFFFF) != 0xFFFFFF)
                        mark(x, y);
                }
            cairo_surface_destroy(img);
        }
        width = right - left + 1;
        height = bottom - top + 1;
        return right >= 0;
    }
};

TEST_F(GdiResolution, ASquareAtEveryResolutionOfEachModelPrintsSquareAtItsSize)
{
    ASSERT_TRUE(plt_SetSetting("krpdl_sheets", "C:\\sheets"));
    for (const SamplePrinter &sample : kSamplePrinters) {
        std::vector<DWORD> resolutions = Resolutions(Printer(sample.name));
        EXPECT_FALSE(resolutions.empty()) << sample.model;
        for (DWORD pair : resolutions) {
            const int dpi = (SHORT)(pair & 0xFFFF);
            SCOPED_TRACE(std::string(sample.model) + " at " + std::to_string(dpi) + " dpi");
            std::string host;
            plt_MapPath(u"C:\\sheets", host, true);
            std::filesystem::remove_all(host);
            std::vector<BYTE> devmode = OwnDevmode(Printer(sample.name), {{ITEM_DM_RESOLUTION_PAIR, pair}});
            HDC dc = CreateDCW(nullptr, sample.name, nullptr, reinterpret_cast<DEVMODEW *>(devmode.data()));
            ASSERT_NE(dc, nullptr);
            EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), dpi);
            EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpi);
            const int pageWidth = GetDeviceCaps(dc, PHYSICALWIDTH), pageHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
            DOCINFOW doc{sizeof(DOCINFOW), u"Square", nullptr, nullptr, 0};
            bool ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0;
            SelectObject(dc, GetStockObject(NULL_PEN));
            SelectObject(dc, GetStockObject(BLACK_BRUSH));
            // Half an inch each way, from half an inch in; a null pen's rectangle is one smaller.
            ok = ok && Rectangle(dc, dpi / 2, dpi / 2, dpi + 1, dpi + 1);
            ok = EndPage(dc) > 0 && ok;
            ok = EndDoc(dc) > 0 && ok;
            DeleteDC(dc);
            ASSERT_TRUE(ok);
            int width = 0, height = 0, sheetWidth = 0, sheetHeight = 0;
            ASSERT_TRUE(InkedBox(width, height, sheetWidth, sheetHeight));
            // The sheet's dots per inch, from its long side and the page's (the
            // library's paper may differ from the page by a few dots).
            double sheetDpi = (double)std::max(sheetWidth, sheetHeight) * dpi / std::max(pageWidth, pageHeight);
            double near = sheetDpi / 2 * 0.03 + 1;
            EXPECT_NEAR(width, height, 2.0) << "a square prints square";
            EXPECT_NEAR(width, sheetDpi / 2, near) << "half an inch wide on a sheet of " << sheetDpi << " dpi";
            EXPECT_NEAR(height, sheetDpi / 2, near) << "half an inch high on a sheet of " << sheetDpi << " dpi";
        }
    }
}

// A rectangle drawn with the default pen (cosmetic, one unit) keeps all four
// edges one dot wide when the page is scaled down onto a 2-up or a 4-up
// sheet; a geometric pen of a width scales with the page.
TEST_F(GdiResolution, HairlinesStayOneDotUnderNUp)
{
    ASSERT_TRUE(plt_SetSetting("krpdl_sheets", "C:\\sheets"));
    for (DWORD pages : {1u, 2u, 4u}) {
        SCOPED_TRACE(std::to_string(pages) + " pages a sheet");
        std::string host;
        plt_MapPath(u"C:\\sheets", host, true);
        std::filesystem::remove_all(host);
        std::vector<BYTE> devmode = OwnDevmode(Printer(kMono), {{ITEM_PAGES_PER_SHEET, pages}});
        HDC dc = CreateDCW(nullptr, kMono, nullptr, reinterpret_cast<DEVMODEW *>(devmode.data()));
        ASSERT_NE(dc, nullptr);
        DOCINFOW doc{sizeof(DOCINFOW), u"Hairlines", nullptr, nullptr, 0};
        bool ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0;
        SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
        ok = ok && Rectangle(dc, 1000, 1000, 3000, 3000);
        ok = EndPage(dc) > 0 && ok;
        ok = EndDoc(dc) > 0 && ok;
        DeleteDC(dc);
        ASSERT_TRUE(ok);
        Sheet sheet;
        ASSERT_TRUE(ReadSheetFile(1, sheet));
        // The frame's box on the sheet, then each edge inked along its middle half.
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        for (int y = 0; y < sheet.height; y++) {
            auto span = sheet.Span(y);
            if (span.first < 0)
                continue;
            left = std::min(left, span.first), right = std::max(right, span.second);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
        ASSERT_GT(right, left + 100) << "the frame is on the sheet";
        ASSERT_GT(bottom, top + 100);
        auto inked = [&](bool across, int at, int from, int to) {
            int n = 0;
            for (int i = from; i <= to; i++)
                n += across ? sheet.Ink(i, at) : sheet.Ink(at, i);
            return n;
        };
        const int w = right - left, h = bottom - top;
        EXPECT_EQ(inked(true, top, left + w / 4, right - w / 4), right - w / 4 - (left + w / 4) + 1) << "top edge";
        EXPECT_EQ(inked(true, bottom, left + w / 4, right - w / 4), right - w / 4 - (left + w / 4) + 1)
            << "bottom edge";
        EXPECT_EQ(inked(false, left, top + h / 4, bottom - h / 4), bottom - h / 4 - (top + h / 4) + 1) << "left edge";
        EXPECT_EQ(inked(false, right, top + h / 4, bottom - h / 4), bottom - h / 4 - (top + h / 4) + 1) << "right edge";
        EXPECT_FALSE(sheet.Ink(left + 2, top + h / 2)) << "one dot wide: the second column inside is white";
        EXPECT_FALSE(sheet.Ink(left + w / 2, top + 2)) << "one dot wide: the second row inside is white";
    }
}

// What a sheet of two pages shows as a reader holds it: the number of bars
// each half's page carries, left and right, with the sheet turned upright
// first when its pages stand upside down (their bars at the bottom).
std::pair<int, int> HalvesAsRead(const Sheet &sheet)
{
    int counts[2] = {0, 0};
    bool upsideDown = false;
    for (int half = 0; half < 2; half++) {
        const int from = half * sheet.width / 2, to = from + sheet.width / 2;
        int best = -1, most = -1;
        for (int x = from; x < to; x += 8) {
            int n = 0;
            for (int y = 0; y < sheet.height; y += 4)
                n += sheet.Ink(x, y);
            if (n > most)
                most = n, best = x;
        }
        bool inked = false;
        int first = -1;
        for (int y = 0; y < sheet.height; y++) {
            bool ink = sheet.Ink(best, y);
            counts[half] += ink && !inked;
            if (ink && first < 0)
                first = y;
            inked = ink;
        }
        upsideDown = first > sheet.height / 2;
    }
    return upsideDown ? std::pair<int, int>{counts[1], counts[0]} : std::pair<int, int>{counts[0], counts[1]};
}

// With the sample's default settings, four pages (page n carrying n bars) on
// 2-up sheets read [1|2] and [3|4], and as a two-sided booklet its outside
// reads [4|1] (page 1 is the front cover) and its inside [2|3].
TEST_F(GdiResolution, TwoUpAndBookletPagesReadInOrderByDefault)
{
    ASSERT_TRUE(plt_SetSetting("krpdl_sheets", "C:\\sheets"));
    struct Case {
        const char *what;
        std::vector<std::pair<WORD, ULONGLONG>> changes;
        std::vector<std::pair<int, int>> sheets;
    } cases[] = {
        {"2-up", {{ITEM_PAGES_PER_SHEET, 2}}, {{1, 2}, {3, 4}}},
        {"booklet", {{ITEM_LAYOUT_KIND, 2}, {ITEM_DM_DUPLEX, 2}}, {{4, 1}, {2, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string host;
        plt_MapPath(u"C:\\sheets", host, true);
        std::filesystem::remove_all(host);
        std::vector<BYTE> devmode = OwnDevmode(Printer(kMono), c.changes);
        HDC dc = CreateDCW(nullptr, kMono, nullptr, reinterpret_cast<DEVMODEW *>(devmode.data()));
        ASSERT_NE(dc, nullptr);
        DOCINFOW doc{sizeof(DOCINFOW), u"Order", nullptr, nullptr, 0};
        bool ok = StartDocW(dc, &doc) > 0;
        for (int page = 1; page <= 4 && ok; page++) {
            ok = StartPage(dc) > 0;
            SelectObject(dc, GetStockObject(BLACK_BRUSH));
            for (int bar = 0; bar < page; bar++)
                ok = ok && Rectangle(dc, 300, 300 + bar * 700, 1500, 800 + bar * 700);
            ok = EndPage(dc) > 0 && ok;
        }
        ok = EndDoc(dc) > 0 && ok;
        DeleteDC(dc);
        ASSERT_TRUE(ok);
        for (size_t n = 0; n < c.sheets.size(); n++) {
            Sheet sheet;
            ASSERT_TRUE(ReadSheetFile((int)n + 1, sheet)) << "sheet " << n + 1;
            EXPECT_EQ(HalvesAsRead(sheet), c.sheets[n]) << "sheet " << n + 1;
        }
    }
}

} // namespace
