// Two sample printers printing at the same time, each on a thread of its own:
// a document of several pages (text in two faces, pens, hatched and grey
// fills, a clip, a Bézier path and an image) through the GDI host and the
// graphics module. Each job's RAW stream is the stream the same document gives
// when it is printed alone, and nothing is left behind. The threads are the
// platform's, so they take part in its virtual time.
#include "gdv_testing.h"

#include "plt/handles.h"
#include "test_thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace gdvtest;

namespace {

const int kPages = 2;

// The document's fonts: a sans heading, a bold serif line and its italic.
// The device context keeps the last font selected until it is deleted, so
// they are deleted after it.
struct Fonts {
    HFONT heading = Make(u"DejaVu Sans", -60, FW_NORMAL, false);
    HFONT line = Make(u"DejaVu Serif", -40, FW_BOLD, false);
    HFONT italic = Make(u"DejaVu Serif", -40, FW_BOLD, true);
    ~Fonts()
    {
        for (HFONT f : {heading, line, italic})
            if (f)
                DeleteObject(f);
    }
    static HFONT Make(const char16_t *face, LONG height, int weight, bool italic)
    {
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        lf.lfItalic = italic ? 1 : 0;
        std::u16string name(face);
        std::memcpy(lf.lfFaceName, name.data(), name.size() * sizeof(WCHAR));
        return CreateFontIndirectW(&lf);
    }
};

// One page of the document; the page number changes what is drawn. The
// first call that failed is named in failed.
void DrawPage(HDC dc, const Fonts &fonts, int page, const char *&failed)
{
    auto step = [&](const char *what, bool done) {
        if (!done && !failed)
            failed = what;
    };
    SetBkMode(dc, TRANSPARENT);
    step("the fonts", fonts.heading && fonts.line && fonts.italic);
    SelectObject(dc, fonts.heading);
    std::u16string heading = u"Page " + std::u16string(1, static_cast<char16_t>(u'0' + page));
    step("TextOutW", TextOutW(dc, 200, 200, heading.c_str(), static_cast<int>(heading.size())));
    SelectObject(dc, page % 2 ? fonts.line : fonts.italic);
    step("TextOutW", TextOutW(dc, 200, 320, u"Two printers, two threads", 25));

    LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
    HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_BEVEL, 10 + 4 * page, &black, 0, nullptr);
    HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    HBRUSH hatch = CreateHatchBrush(page % 2 ? HS_DIAGCROSS : HS_CROSS, RGB(0, 0, 0));
    HBRUSH grey = CreateSolidBrush(RGB(40 * page, 40 * page, 40 * page));
    HRGN clip = CreateEllipticRgn(200, 500, 1400, 1300);
    step("the pens, brushes and clip", wide && dashed && hatch && grey && clip);
    HGDIOBJ oldPen = SelectObject(dc, wide), oldBrush = SelectObject(dc, hatch);
    POINT zigzag[] = {{200, 420}, {500, 480 + 20 * page}, {800, 420}, {1100, 480}};
    step("Polyline", Polyline(dc, zigzag, 4));
    step("Rectangle", Rectangle(dc, 200, 500, 1400, 1300));
    SaveDC(dc);
    SelectClipRgn(dc, clip);
    SelectObject(dc, grey);
    step("Ellipse", Ellipse(dc, 300 + 50 * page, 600, 1300, 1200));
    RestoreDC(dc, -1);
    SelectObject(dc, dashed);
    BeginPath(dc);
    POINT curve[4] = {{200, 1500}, {600, 1300 - 50 * page}, {1000, 1700}, {1400, 1500}};
    PolyBezier(dc, curve, 4);
    EndPath(dc);
    step("StrokePath", StrokePath(dc));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(wide);
    DeleteObject(dashed);
    DeleteObject(hatch);
    DeleteObject(grey);
    DeleteObject(clip);

    // An 8 x 4 grey ramp, bottom-up, 24 bits a pixel.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<BYTE> bits(4 * 24);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<BYTE>((i / 3 % 8) * 32 + page);
    step("StretchDIBits",
         StretchDIBits(dc, 200, 1800, 800, 200, 0, 0, 8, 4, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY) == 4);
}

// Prints the document on a printer with its defaults; answers the job's RAW
// stream, or "" (with a failure added) when a step fails.
std::string PrintDocument(const char16_t *printer)
{
    Fonts fonts;
    HDC dc = CreateDCW(nullptr, printer, nullptr, nullptr);
    if (!dc) {
        ADD_FAILURE() << "no device context, error " << GetLastError();
        return "";
    }
    DOCINFOW doc{sizeof(DOCINFOW), u"Threads", nullptr, nullptr, 0};
    int job = StartDocW(dc, &doc);
    const char *failed = job > 0 ? nullptr : "StartDocW";
    for (int page = 1; !failed && page <= kPages; ++page) {
        if (StartPage(dc) <= 0)
            failed = "StartPage";
        else
            DrawPage(dc, fonts, page, failed);
        if (!failed && EndPage(dc) <= 0)
            failed = "EndPage";
    }
    if (!failed && EndDoc(dc) <= 0)
        failed = "EndDoc";
    if (failed && job > 0)
        AbortDoc(dc);
    DeleteDC(dc);
    PltSpoolJob spooled;
    std::string bytes;
    if (failed || !plt_ReadSpoolJob(static_cast<DWORD>(job), spooled, &bytes)) {
        ADD_FAILURE() << "the document did not print (job " << job << "): "
                      << (failed ? failed : "not in the spooler");
        return "";
    }
    return bytes;
}

class TwoPrinters : public SampleFixture {};

// The monochrome sample and the fax sample (monochrome too) each print the
// document alone, then both at once on two threads: each job is the job it
// was alone, byte for byte (its page streams with it), and the memory blocks,
// GDI and engine objects and kernel handles are back where they were.
TEST_F(TwoPrinters, PrintingAtTheSameTimeOnTwoThreadsGivesTheJobsPrintedAlone)
{
    const char16_t *printers[2] = {kMono, kFax};
    // The jobs alone also load what stays loaded (the library's tables, the faces).
    std::string alone[2];
    for (int i = 0; i < 2; ++i) {
        alone[i] = PrintDocument(printers[i]);
        ASSERT_FALSE(alone[i].empty());
    }
    ASSERT_NE(alone[0], alone[1]) << "the two printers print differently";
    Live before = Live::Now();
    size_t handles = plt_OpenHandleCount(0), pens = plt_GdiObjectCount(PLT_GDI_PEN),
           brushes = plt_GdiObjectCount(PLT_GDI_BRUSH), regions = plt_GdiObjectCount(PLT_GDI_REGION),
           bitmaps = plt_GdiObjectCount(PLT_GDI_ENGINE_BITMAP);

    std::string together[2];
    {
        brtest::Thread first([&] { together[0] = PrintDocument(printers[0]); });
        brtest::Thread second([&] { together[1] = PrintDocument(printers[1]); });
        first.join();
        second.join();
    }
    EXPECT_EQ(together[0], alone[0]) << "the monochrome sample's job printed beside the fax sample's";
    EXPECT_EQ(together[1], alone[1]) << "the fax sample's job printed beside the monochrome sample's";
    EXPECT_EQ(plt_GdiHostDcCount(), 0u);
    EXPECT_EQ(Live::Now(), before);
    EXPECT_EQ(plt_OpenHandleCount(0), handles);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_PEN), pens);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_BRUSH), brushes);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_REGION), regions);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_ENGINE_BITMAP), bitmaps);
}

} // namespace
