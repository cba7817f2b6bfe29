// The tray list's columns and texts: widths fitted to wide and narrow
// controls, the paper and media texts cut from option texts, and texts
// shortened with the ellipsis on a drawing surface.
#include "pages/pcq.h"

#include "engine/tests/pge_testing.h"
#include "plt/gdi.h"
#include "utl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Cut(INT (*cut)(LPCWSTR, WCHAR *, INT), const std::u16string &text, INT capacity = 64)
{
    std::vector<WCHAR> out(capacity, u'?');
    EXPECT_EQ(cut(text.c_str(), out.data(), capacity), 1);
    return std::u16string(out.data());
}

struct FitCase {
    const char *name;
    INT width;
    std::vector<INT> candidates; // three levels per column
    std::vector<INT> expected;
};

TEST(TrayColumns, FitTheControl)
{
    const std::vector<INT> four = {100, 80, 60, 120, 90, 70, 40, 0, 0, 110, 80, 50};
    const FitCase cases[] = {
        // The wide widths (sum 370) fit: the columns grow in proportion.
        {"wide list grows", 740, four, {200, 240, 80, 220}},
        {"exactly wide", 370, four, {100, 120, 40, 110}},
        // The medium widths (sum 250) fit: each moves towards its wide width.
        {"between wide and medium", 310, four, {90, 105, 20, 95}},
        {"exactly medium", 250, four, {80, 90, 0, 80}},
        // The narrow widths (sum 180) fit: each moves towards its medium width.
        {"between medium and narrow", 215, four, {70, 80, 0, 65}},
        {"exactly narrow", 180, four, {60, 70, 0, 50}},
        // Not even the narrow widths fit: all shrink in proportion.
        {"narrow combo shrinks", 90, four, {30, 35, 0, 25}},
        {"rounded", 100, four, {33, 39, 0, 28}},
    };
    for (const FitCase &c : cases) {
        const INT count = static_cast<INT>(c.candidates.size() / 3);
        std::vector<INT> widths(count, -1);
        ASSERT_EQ(pcq_FitColumns(c.width, c.candidates.data(), count, 3, widths.data()), 1) << c.name;
        EXPECT_EQ(widths, c.expected) << c.name;
    }
}

TEST(TrayColumns, RefuseBadArguments)
{
    INT widths[1] = {};
    const INT candidates[3] = {1, 1, 1};
    EXPECT_EQ(pcq_FitColumns(10, nullptr, 1, 3, widths), 0);
    EXPECT_EQ(pcq_FitColumns(10, candidates, 0, 3, widths), 0);
    EXPECT_EQ(pcq_FitColumns(10, candidates, 1, 3, nullptr), 0);
}

TEST(TrayTexts, PaperTextEndsAtItsLastParenthesis)
{
    EXPECT_EQ(Cut(pcq_CutAtLastParen, u"A4 (210 x 297 mm)"), u"A4 ");
    EXPECT_EQ(Cut(pcq_CutAtLastParen, u"Letter (a) (8.5 x 11 in)"), u"Letter (a) ");
    EXPECT_EQ(Cut(pcq_CutAtLastParen, u"Envelope"), u"Envelope");
    EXPECT_EQ(Cut(pcq_CutAtLastParen, u"Executive (7.25 x 10.5 in)", 5), u"Exec");
}

TEST(TrayTexts, CustomSizeShowsTheSizeInParentheses)
{
    EXPECT_EQ(Cut(pcq_CustomSizeText, u"Custom size (100.0 x 150.0 mm)"), u"100.0 x 150.0 mm");
    EXPECT_EQ(Cut(pcq_CustomSizeText, u"Custom (a (b) c) tail"), u"a (b) c");
    // A ")" before the "(" closes nothing.
    EXPECT_EQ(Cut(pcq_CustomSizeText, u"Custom) size (wide"), u"Custom) size ");
    EXPECT_EQ(Cut(pcq_CustomSizeText, u"Custom size"), u"Custom size");
}

TEST(TrayTexts, MediaTextLosesItsParenthesisedPart)
{
    EXPECT_EQ(Cut(pcq_StripMediaParens, u"Plain paper (75-90 g/m2)"), u"Plain paper ");
    EXPECT_EQ(Cut(pcq_StripMediaParens, u"Thick (106-163 g/m2) 2"), u"Thick  2");
    EXPECT_EQ(Cut(pcq_StripMediaParens, u"User type 2 (not named"), u"User type 2 ");
    // The ")" before the last "(" does not close it: the text ends at the "(".
    EXPECT_EQ(Cut(pcq_StripMediaParens, u"Labels) (A"), u"Labels) ");
    EXPECT_EQ(Cut(pcq_StripMediaParens, u"Transparency"), u"Transparency");
}

// A white surface the fitted texts are drawn on; the columns holding ink.
class FittedText : public pgetest::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        page_ = OpenPage();
        ASSERT_NE(page_, nullptr);
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        surface_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, surface_);
    }
    void TearDown() override
    {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(surface_);
        PageFixture::TearDown();
    }
    // The rightmost column with ink after drawing text between left and right; -1 for none.
    INT Draw(INT left, INT right, LPCWSTR text)
    {
        RECT all = {0, 0, kWidth, kHeight};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EXPECT_EQ(pcq_DrawFittedText(dc_, (HINSTANCE)utl_GetResourceModule(), left, 2, right, text), 1);
        int w = 0, h = 0;
        std::vector<ULONG> pixels;
        EXPECT_TRUE(plt_ReadDcPixels(dc_, &w, &h, &pixels));
        INT rightmost = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((pixels[y * w + x] & 0xFFFFFF) != 0xFFFFFF && x > rightmost)
                    rightmost = x;
        return rightmost;
    }
    INT Width(LPCWSTR text)
    {
        RECT box = {0, 0, 0, 0};
        DrawTextW(dc_, text, -1, &box, DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE);
        return box.right;
    }
    static constexpr int kWidth = 400, kHeight = 30;
    HDC dc_ = nullptr;
    HBITMAP surface_ = nullptr;
    HGDIOBJ old_ = nullptr;
    HWND page_ = nullptr;
};

TEST_F(FittedText, ShortenedWithTheEllipsisToFit)
{
    const WCHAR *text = TEXT("Multi-purpose tray");
    const INT full = Width(text);
    ASSERT_GT(full, 20);
    // Room enough: the whole text, its ink within the column.
    EXPECT_LE(Draw(10, 10 + full + 5, text), 10 + full);
    EXPECT_GT(Draw(10, 10 + full + 5, text), 10 + full / 2);
    // Half the room: the shortened text with the ellipsis stays inside it.
    const INT right = 10 + full / 2;
    const INT ink = Draw(10, right, text);
    EXPECT_LE(ink, right);
    EXPECT_GT(ink, 10);
}

TEST_F(FittedText, ColumnNarrowerThanTheEllipsisEndsWithTheEllipsisAlone)
{
    const INT ellipsis = Width(TEXT("..."));
    ASSERT_GT(ellipsis, 4);
    // No character of the text is left: shortening ends and what is drawn
    // (the ellipsis alone) is cut at the column's edge.
    EXPECT_LE(Draw(10, 10 + ellipsis / 2, TEXT("Cassette 2")), 10 + ellipsis / 2);
    EXPECT_LE(Draw(10, 10, TEXT("Cassette 2")), 10);
    EXPECT_EQ(Draw(10, 11, TEXT("")), -1);
}

} // namespace
