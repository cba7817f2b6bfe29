// From the GDI host to a colour page: solid brushes of the three primaries and
// a red text line drawn on the colour sample come out of the page-description
// library in the colours asked for, read on the rendered 24-bit page (a red
// whose bytes were passed in the wrong order prints blue).
#include "gdv_testing.h"
#include "plt/paths.h"
#include "plt/root.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

using namespace gdvtest;

namespace {

// Prints one page drawn by draw on the colour sample and keeps its rendered sheet.
class GdiColour : public SampleFixture {
protected:
    void TearDown() override
    {
        if (png_)
            cairo_surface_destroy(png_);
        SampleFixture::TearDown();
    }
    bool PrintPage(const std::function<bool(HDC)> &draw)
    {
        EXPECT_TRUE(plt_SetSetting("krpdl_sheets", "C:\\sheets"));
        HDC dc = CreateDCW(nullptr, kColour, nullptr, nullptr);
        if (!dc)
            return false;
        offsetX_ = GetDeviceCaps(dc, PHYSICALOFFSETX);
        offsetY_ = GetDeviceCaps(dc, PHYSICALOFFSETY);
        int width = GetDeviceCaps(dc, PHYSICALWIDTH);
        height_ = GetDeviceCaps(dc, PHYSICALHEIGHT);
        DOCINFOW doc{sizeof(DOCINFOW), u"Primaries", nullptr, nullptr, 0};
        bool ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0;
        ok = ok && draw(dc);
        ok = EndPage(dc) > 0 && EndDoc(dc) > 0 && ok;
        DeleteDC(dc);
        std::string host;
        plt_MapPath(u"C:\\sheets\\sheet0001.png", host, false);
        png_ = cairo_image_surface_create_from_png(host.c_str());
        if (cairo_surface_status(png_) != CAIRO_STATUS_SUCCESS)
            return false;
        cairo_surface_flush(png_);
        sheetW_ = cairo_image_surface_get_width(png_);
        sheetH_ = cairo_image_surface_get_height(png_);
        // A portrait page may lie across a wider sheet, turned a quarter clockwise.
        turned_ = (sheetW_ > sheetH_) != (width > height_);
        return ok;
    }
    // The printed colour (0x00RRGGBB) of the device dot (x, y) of the printable area.
    uint32_t At(int x, int y) const
    {
        int sx = turned_ ? height_ - 1 - (offsetY_ + y) : offsetX_ + x;
        int sy = turned_ ? offsetX_ + x : offsetY_ + y;
        if (sx < 0 || sy < 0 || sx >= sheetW_ || sy >= sheetH_)
            return 0xFFFFFFFFu;
        uint32_t v;
        std::memcpy(&v, cairo_image_surface_get_data(png_) + (size_t)sy * cairo_image_surface_get_stride(png_) +
                            (size_t)sx * 4,
                    4);
        return v & 0xFFFFFFu;
    }

    cairo_surface_t *png_ = nullptr;
    int offsetX_ = 0, offsetY_ = 0, height_ = 0, sheetW_ = 0, sheetH_ = 0;
    bool turned_ = false;
};

struct Swatch {
    const char *name;
    COLORREF colour;
    uint32_t printed;  // 0x00RRGGBB on the page
};

TEST_F(GdiColour, SolidBrushesPrintInTheirOwnColours)
{
    const Swatch swatches[] = {
        {"red", RGB(255, 0, 0), 0xFF0000u},
        {"green", RGB(0, 255, 0), 0x00FF00u},
        {"blue", RGB(0, 0, 255), 0x0000FFu},
    };
    ASSERT_TRUE(PrintPage([&](HDC dc) {
        SelectObject(dc, GetStockObject(NULL_PEN));
        for (int i = 0; i < 3; i++) {
            HBRUSH brush = CreateSolidBrush(swatches[i].colour);
            HGDIOBJ old = SelectObject(dc, brush);
            bool drawn = Rectangle(dc, 100 + 300 * i, 100, 301 + 300 * i, 301) != 0;
            SelectObject(dc, old);
            DeleteObject(brush);
            if (!drawn)
                return false;
        }
        return true;
    }));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(At(200 + 300 * i, 200), swatches[i].printed) << swatches[i].name;
    EXPECT_EQ(At(50, 50), 0xFFFFFFu) << "paper outside the rectangles";
}

TEST_F(GdiColour, RedTextPrintsRed)
{
    ASSERT_TRUE(PrintPage([&](HDC dc) {
        LOGFONTW lf{};
        lf.lfHeight = -150;
        std::memcpy(lf.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
        HFONT font = CreateFontIndirectW(&lf);
        if (!font)
            return false;
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_TOP | TA_LEFT);
        SetTextColor(dc, RGB(255, 0, 0));
        bool drawn = TextOutW(dc, 100, 400, u"HHHH", 4) != 0;
        SelectObject(dc, old);
        DeleteObject(font);
        return drawn;
    }));
    // Every inked dot of the line is red: none blue, none of any other colour.
    int red = 0, other = 0;
    for (int y = 400; y < 600; y++)
        for (int x = 100; x < 700; x++) {
            uint32_t c = At(x, y);
            if (c == 0xFF0000u)
                red++;
            else if (c != 0xFFFFFFu)
                other++;
        }
    EXPECT_GT(red, 1000);
    EXPECT_EQ(other, 0);
}

} // namespace
