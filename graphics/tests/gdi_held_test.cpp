// From the GDI host to held pages: shapes drawn through the drawing calls of a
// printer device context on the monochrome sample render to the same sheet
// whether the page goes to the device as it is drawn or is held in the page
// store and replayed at the document's end (reverse order holds the pages).
#include "gdv_testing.h"
#include "itm_ids.h"
#include "plt/paths.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace gdvtest;

namespace {

class GdiHeld : public DriverFixture {
protected:
    // Prints one page of shapes through a device context made with the
    // settings changed as given, and answers its rendered sheet (empty when
    // the page did not print).
    std::string PrintShapes(const char *sheets, std::vector<std::pair<WORD, ULONGLONG>> changes)
    {
        HDC dc = OpenPrinterDc(sheets, std::move(changes));
        if (!dc)
            return {};
        DOCINFOW doc{sizeof(DOCINFOW), u"Shapes", nullptr, nullptr, 0};
        bool ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0;
        EXPECT_TRUE(ok) << "the document and page started";
        if (ok) {
            ok = DrawShapes(dc);
            EXPECT_TRUE(ok) << "the shapes were drawn";
        }
        ok = EndPage(dc) > 0 && ok;
        ok = EndDoc(dc) > 0 && ok;
        DeleteDC(dc);
        std::string sheet = ReadSheet(sheets, u"\\sheet0001.pbm");
        return ok ? sheet : std::string();
    }
    // Prints a document of two pages drawn by first and second through a
    // device context made with the settings changed as given, and answers its
    // rendered sheets in the order they printed (none when a page failed).
    std::vector<std::string> PrintPages(const char *sheets, std::vector<std::pair<WORD, ULONGLONG>> changes,
                                        bool (*first)(HDC), bool (*second)(HDC))
    {
        HDC dc = OpenPrinterDc(sheets, std::move(changes));
        if (!dc)
            return {};
        DOCINFOW doc{sizeof(DOCINFOW), u"Pages", nullptr, nullptr, 0};
        bool ok = StartDocW(dc, &doc) > 0;
        for (bool (*draw)(HDC) : {first, second}) {
            ok = ok && StartPage(dc) > 0;
            ok = ok && draw(dc);
            ok = ok && EndPage(dc) > 0;
        }
        EXPECT_TRUE(ok) << "the two pages were drawn";
        ok = EndDoc(dc) > 0 && ok;
        DeleteDC(dc);
        std::vector<std::string> printed;
        for (const char16_t *name : {u"\\sheet0001.pbm", u"\\sheet0002.pbm"})
            printed.push_back(ReadSheet(sheets, name));
        return ok ? printed : std::vector<std::string>();
    }
    // A device context on the monochrome sample whose library renders into
    // the folder sheets, made with the settings changed as given (null when
    // it could not be made).
    HDC OpenPrinterDc(const char *sheets, std::vector<std::pair<WORD, ULONGLONG>> changes)
    {
        EXPECT_TRUE(plt_SetSetting("krpdl_sheets", sheets));
        std::vector<BYTE> devmode = OwnDevmode(Printer(kMono), std::move(changes));
        HDC dc = CreateDCW(nullptr, kMono, nullptr, reinterpret_cast<DEVMODEW *>(devmode.data()));
        EXPECT_NE(dc, nullptr) << "error " << GetLastError();
        return dc;
    }
    // The rendered sheet name in the folder sheets (empty when there is none).
    std::string ReadSheet(const char *sheets, const char16_t *name)
    {
        std::string host;
        std::u16string file = std::u16string(sheets, sheets + std::char_traits<char>::length(sheets)) + name;
        plt_MapPath(file.c_str(), host, false);
        std::ifstream in(host, std::ios::binary);
        std::string sheet((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(sheet.empty()) << "a sheet at " << host;
        return sheet;
    }
    // A line across the page at y in the pen, which it deletes; false when a
    // call fails.
    static bool DrawLineIn(HDC dc, HPEN pen, int y)
    {
        if (!pen)
            return false;
        HGDIOBJ old = SelectObject(dc, pen);
        bool ok = MoveToEx(dc, 100, y, nullptr) && LineTo(dc, 1100, y);
        SelectObject(dc, old);
        DeleteObject(pen);
        return ok;
    }
    // A line of a cosmetic dashed pen, drawn before anything sets a line cap.
    static bool DrawCosmeticDash(HDC dc) { return DrawLineIn(dc, CreatePen(PS_DASH, 0, RGB(0, 0, 0)), 150); }
    // A line of a wide round-capped pen, which leaves the device's cap set.
    static bool DrawRoundCappedLine(HDC dc)
    {
        LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
        return DrawLineIn(dc, ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_ROUND, 16, &black, 0, nullptr), 400);
    }
    // Lines of several pens, a Bézier, filled shapes in black and grey
    // brushes, and a clip path over a filled rectangle; false (with the call
    // that failed reported) when a call fails.
    static bool DrawShapes(HDC dc)
    {
        const char *failed = nullptr;
        auto step = [&](const char *what, bool done) {
            if (!done && !failed)
                failed = what;
        };
        LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
        HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_BEVEL, 12, &black, 0, nullptr);
        HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        step("the pens and brushes", wide && dashed && grey);
        HGDIOBJ oldPen = SelectObject(dc, wide);
        POINT zigzag[] = {{100, 100}, {300, 200}, {500, 100}, {700, 200}};
        step("Polyline", Polyline(dc, zigzag, 4));
        SelectObject(dc, dashed);
        step("MoveToEx", MoveToEx(dc, 100, 300, nullptr));
        step("LineTo", LineTo(dc, 700, 300));
        POINT curve[] = {{100, 400}, {300, 250}, {500, 550}, {700, 400}};
        step("PolyBezier", PolyBezier(dc, curve, 4));
        SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, grey);
        step("Ellipse", Ellipse(dc, 100, 600, 401, 801));
        step("RoundRect", RoundRect(dc, 450, 600, 751, 801, 60, 60));
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        POINT triangle[] = {{100, 900}, {400, 900}, {100, 1200}};
        step("Polygon", Polygon(dc, triangle, 3));
        step("SaveDC", SaveDC(dc) != 0);
        step("BeginPath", BeginPath(dc));
        step("the clip ellipse", Ellipse(dc, 450, 900, 751, 1201));
        step("EndPath", EndPath(dc));
        step("SelectClipPath", SelectClipPath(dc, RGN_COPY));
        step("the clipped Rectangle", Rectangle(dc, 400, 850, 800, 1250));
        step("RestoreDC", RestoreDC(dc, -1));
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        for (HGDIOBJ o : {static_cast<HGDIOBJ>(wide), static_cast<HGDIOBJ>(dashed), static_cast<HGDIOBJ>(grey)})
            if (o)
                DeleteObject(o);
        EXPECT_TRUE(!failed) << failed << " failed";
        return !failed;
    }
};

TEST_F(GdiHeld, APageHeldForReverseOrderRendersAsThePagePrintedDirectly)
{
    std::string direct = PrintShapes("C:\\sheets-direct", {});
    std::string held = PrintShapes("C:\\sheets-held", {{ITEM_REVERSE_ORDER, 1}});
    ASSERT_FALSE(direct.empty()) << "the direct page printed";
    ASSERT_FALSE(held.empty()) << "the held page printed";
    ASSERT_EQ(direct.rfind("P4", 0), 0u);
    size_t header = direct.find('\n', direct.find('\n') + 1) + 1;
    EXPECT_NE(direct.find_first_not_of('\0', header), std::string::npos) << "the shapes inked the sheet";
    EXPECT_EQ(held.size(), direct.size());
    EXPECT_TRUE(held == direct) << "the held page renders as the direct one";
}

// A cosmetic dashed line drawn before the page sets a line cap takes the
// device's cap at the page start. Held in reverse order, the page goes to the
// device after the page that follows it, whose round-capped pen set a cap: the
// replayed page still renders as the page printed first and directly.
TEST_F(GdiHeld, ACosmeticDashReplayedAfterACappedPageRendersAsThePagePrintedDirectly)
{
    std::vector<std::string> direct = PrintPages("C:\\sheets-direct", {}, DrawCosmeticDash, DrawRoundCappedLine);
    std::vector<std::string> held =
        PrintPages("C:\\sheets-held", {{ITEM_REVERSE_ORDER, 1}}, DrawCosmeticDash, DrawRoundCappedLine);
    ASSERT_EQ(direct.size(), 2u);
    ASSERT_EQ(held.size(), 2u);
    ASSERT_FALSE(direct[0].empty()) << "the dashed page printed directly";
    EXPECT_EQ(held[1].size(), direct[0].size());
    EXPECT_TRUE(held[1] == direct[0]) << "the dashed page, replayed second, renders as the direct one";
    EXPECT_TRUE(held[0] == direct[1]) << "the capped page, replayed first, renders as the direct one";
}

} // namespace
