// The PCL XL reader on the pages the page-description library writes: the
// stand-in's PCL XL job reads back as the sheets it rendered, in both byte
// orders, and a colour page keeps its twenty-four bits.
#include "windows.h"
#include "winspool.h"

#include "krpdl_testing.h"
#include "pxr.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using brtest::W;
using krltest::InitLine;
using krltest::KrpdlRenderTest;
using krltest::KrpdlTest;
using krltest::ReadPbm;
using krltest::Sheet;
using krltest::StartPageLine;

// Each pass plays a two-page job, parses its bytes with pxr_ReadPages and compares every dot with
// the PBM sheet written for the same page, so the reader is checked against the library's own
// rendering.
TEST_F(KrpdlRenderTest, PclXlPagesReadBackAsTheRenderedSheets)
{
    // The binding character opens the stream header: ")" announces low-byte-first values, "("
    // high-byte-first.
    for (const char *binding : {")", "("}) {
        // The calls end in KR_Finalize, so a pass must not start with the handle of the one
        // before.
        handle_ = nullptr;
        // The second page draws nothing and has no KR_ShowPage, which covers a blank page in the
        // same job.
        std::vector<std::string> calls = {
            InitLine("PCLXL"),
            "KR_StartJob 2",
            std::string("KR_SendJobHeader \"\\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\\r\\n") + binding +
                " HP-PCL XL;2;0\\n\"",
            StartPageLine(70, 40),
            "KR_SetAxis 1 0 0 1 0 0",
            "KR_SetSolidColor 3 3 <ff>",
            "KR_SetDrawMode 2",
            "KR_DrawRectangle 3 4 50 20 1",
            "KR_SetSolidColor 3 3 <80>",
            "KR_DrawCircleArc 50 25 12 0 360",
            "KR_ShowPage",
            "KR_EndPage null",
            StartPageLine(33, 17),
            "KR_EndPage null",
            "KR_SendJobTrailer \"\\x1b%-12345X\"",
            "KR_EndJob",
            "KR_Finalize"};
        for (INT rc : Play(calls))
            ASSERT_EQ(rc, 0) << Log();
        std::vector<PxrPage> pages;
        std::string why;
        std::string job = JobBytes();
        ASSERT_TRUE(pxr_ReadPages(job, pages, why)) << why;
        ASSERT_EQ(pages.size(), 2u);
        for (size_t i = 0; i < pages.size(); ++i) {
            char name[48];
            std::snprintf(name, sizeof(name), "C:\\sheets\\sheet%04zu.pbm", i + 1);
            Sheet sheet;
            ASSERT_TRUE(ReadPbm(HostPath(name), sheet));
            const PxrPage &pg = pages[i];
            EXPECT_EQ(pg.width, sheet.width);
            EXPECT_EQ(pg.height, sheet.height);
            EXPECT_EQ(pg.depth, 0);
            // Rows are whole bytes rounded up to a multiple of four: 70 dots need 9 bytes and take
            // 12, 33 dots need 5 and take 8.
            size_t padded = (static_cast<size_t>(pg.width + 7) / 8 + 3) & ~static_cast<size_t>(3);
            ASSERT_EQ(pg.rows.size(), padded * pg.height);
            int differ = 0;
            // The leftmost dot is the top bit of its byte, so x = 10 is bit 5 of byte 1. A 0 bit
            // is black here, hence the negation before comparing with Black.
            for (int y = 0; y < pg.height; ++y)
                for (int x = 0; x < pg.width; ++x)
                    differ += sheet.Black(x, y) != !((pg.rows[y * padded + x / 8] >> (7 - x % 8)) & 1);
            EXPECT_EQ(differ, 0) << "page " << i + 1;
            // The rectangle alone gives 47 x 16 = 752 black dots, so 700 proves page one was
            // drawn. The bound of -1 lets the blank page pass with a count of zero.
            EXPECT_GT(sheet.CountBlack(0, 0, sheet.width, sheet.height), i == 0 ? 700 : -1);
        }
        // The stream follows the header as it came and the render block says PCL XL.
        EXPECT_EQ(job.find("\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n"), 0u);
        // The next byte order on a job and sheets of its own.
        EndDocPrinter(printer_);
        // The structure only points at these strings, so they have to outlive the StartDocPrinterW
        // call.
        std::u16string doc = W("calls2"), raw = TEXT("RAW");
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        std::error_code ec;
        // Without this the second pass could compare against sheets left by the first. The error
        // code overload keeps a failed removal from throwing.
        std::filesystem::remove_all(HostPath("C:\\sheets"), ec);
    }
}

TEST_F(KrpdlTest, APclXlColourPageKeepsItsTwentyFourBits)
{
    std::string page = StartPageLine(20, 10);
    // The replaced text is eight characters long; if it were absent, find would give npos and
    // replace would throw.
    page.replace(page.find("colour=1"), 8, "colour=2");
    std::vector<std::string> calls = {
        InitLine("PCLXL"),
        "KR_StartJob 2",
        "KR_SendJobHeader \"\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\\r\\n) HP-PCL XL;2;0\\n\"",
        page,
        "KR_SetAxis 1 0 0 1 0 0",
        "KR_SetSolidColor 2 4 <ff0000>",
        "KR_SetDrawMode 2",
        "KR_DrawRectangle 2 3 6 5 1",
        "KR_ShowPage",
        "KR_EndPage null",
        "KR_SendJobTrailer \"\"",
        "KR_EndJob",
        "KR_Finalize"};
    // This has to come before the calls are played, since the PNG is later read from this folder.
    ASSERT_TRUE(plt_SetSetting("krpdl_sheets", "C:\\colour"));
    for (INT rc : Play(calls))
        ASSERT_EQ(rc, 0) << Log();
    std::vector<PxrPage> pages;
    std::string why;
    ASSERT_TRUE(pxr_ReadPages(JobBytes(), pages, why)) << why;
    ASSERT_EQ(pages.size(), 1u);
    const PxrPage &pg = pages[0];
    EXPECT_EQ(pg.depth, 2);
    EXPECT_EQ(pg.space, 2);
    ASSERT_EQ(pg.width, 20);
    // Twenty pixels of three bytes make 60, already a multiple of four, so these rows carry no
    // padding.
    size_t padded = (20 * 3 + 3) & ~3u;
    ASSERT_EQ(pg.rows.size(), padded * 10);
    int red = 0, white = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const BYTE *d = &pg.rows[y * padded + x * 3];
            red += d[0] == 255 && d[1] == 0 && d[2] == 0;
            white += d[0] == 255 && d[1] == 255 && d[2] == 255;
        }
    // The right and bottom edges are exclusive: corners 2,3 and 6,5 cover columns 2 to 5 and rows
    // 3 to 4, eight pixels. With the other 192 white, no pixel may have a third colour.
    EXPECT_EQ(red, 4 * 2);
    EXPECT_EQ(white, 200 - 8);
    // The sheet's PNG keeps the colours.
    cairo_surface_t *png = cairo_image_surface_create_from_png(HostPath("C:\\colour\\sheet0001.png").c_str());
    // Cairo reports a missing or broken file through the surface's status, not a null pointer, so
    // this check precedes any use of the data.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(png);
    const BYTE *data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    uint32_t inside, outside;
    // Cairo pixels are 32-bit words in native byte order, so offset 3 * stride + 2 * 4 is the
    // rectangle's first pixel. The top byte is masked off below because it holds no colour.
    std::memcpy(&inside, data + 3 * stride + 2 * 4, 4);
    std::memcpy(&outside, data, 4);
    EXPECT_EQ(inside & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(outside & 0xFFFFFF, 0xFFFFFFu);
    cairo_surface_destroy(png);
}

}  // namespace
