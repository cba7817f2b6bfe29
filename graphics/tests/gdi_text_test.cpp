// From the GDI host to pages, text: strings drawn on a printer device context
// of the monochrome sample go through the graphics module's text output and
// the page-description library, whose rendered sheet is read back and set
// against the font engine's own one-bit rendering of the same glyphs at the
// same places: plain text lands where drawn with about the same ink, simulated
// bold inks more and simulated italic leans, turned text runs along its
// baseline, DrawTextW's measured box holds its ink, and a face name written
// without spaces draws that face.
#include "gdv_testing.h"
#include "plt/fontobj.h"
#include "plt/paths.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace gdvtest;

namespace {

// The inked dots of a page area, and their bounds.
struct Ink {
    // The bounds start inverted, left and top huge and right and bottom -1, so the first Add sets
    // all four. An Ink without dots keeps them inverted, so the tests check count before they
    // compare edges.
    long count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    double sumX = 0, sumY = 0;
    void Add(int x, int y)
    {
        count++;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
        sumX += x;
        sumY += y;
    }
};

// One sheet is held at a time: PrintPage overwrites it, and Inked and PageInk answer for the last
// page printed. A test that compares several pages takes each page's Ink before it prints the
// next.
class GdiText : public SampleFixture {
protected:
    // Prints one page drawn by draw on the monochrome sample and keeps its sheet.
    bool PrintPage(const std::function<void(HDC)> &draw)
    {
        EXPECT_TRUE(plt_SetSetting("krpdl_sheets", "C:\\sheets"));
        HDC dc = CreateDCW(nullptr, kMono, nullptr, nullptr);
        if (!dc)
            return false;
        // Drawing coordinates start at the printable area's corner while the sheet holds the whole
        // page, so Inked adds these offsets. They are asked for here because the context is gone
        // by the time the sheet is read.
        offsetX_ = GetDeviceCaps(dc, PHYSICALOFFSETX);
        offsetY_ = GetDeviceCaps(dc, PHYSICALOFFSETY);
        dpi_ = GetDeviceCaps(dc, LOGPIXELSY);
        int width = GetDeviceCaps(dc, PHYSICALWIDTH), height = GetDeviceCaps(dc, PHYSICALHEIGHT);
        DOCINFOW doc{sizeof(DOCINFOW), u"Text", nullptr, nullptr, 0};
        bool ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0;
        // An ASSERT that fails inside draw returns from the lambda only; the page is still ended
        // and the sheet read.
        if (ok)
            draw(dc);
        ok = ok && EndPage(dc) > 0 && EndDoc(dc) > 0;
        DeleteDC(dc);
        std::string host;
        plt_MapPath(u"C:\\sheets\\sheet0001.pbm", host, false);
        std::ifstream in(host, std::ios::binary);
        std::string magic;
        in >> magic >> width_ >> height_;
        // Exactly one whitespace byte stands between the header and the dots. The formatted reads
        // leave it in the stream, and skipping more could swallow dots whose byte happens to look
        // like whitespace.
        in.get();
        bits_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // True when one of sheet and device page is wider than high and the other is not, as with
        // a 7000 x 5000 sheet for a 5000 x 7000 page.
        turned_ = (width_ > height_) != (width > height);
        pageHeight_ = height;
        // Rows are padded to whole bytes, so a width of 4961 dots takes 621 bytes a row. A sheet
        // that is missing fails on the magic, a short one on the size, so Inked never indexes past
        // bits_ after a true result.
        return ok && magic == "P4" && bits_.size() >= (size_t)(width_ + 7) / 8 * height_;
    }
    bool Inked(int x, int y) const
    {
        // On a turned sheet page x runs down the rows and page y runs backwards along the columns.
        // With a page height of 7000 and a vertical offset of 100, y = 0 is column 6899 and y = 1
        // is column 6898.
        int sx = turned_ ? pageHeight_ - 1 - (offsetY_ + y) : offsetX_ + x;
        int sy = turned_ ? offsetX_ + x : offsetY_ + y;
        // Places off the sheet count as blank, so an area may reach past the paper.
        if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_)
            return false;
        size_t stride = (size_t)(width_ + 7) / 8;
        // The leftmost dot is the high bit and a set bit is ink: column 10 is byte 1, mask 0x20.
        return bits_[stride * (size_t)sy + (size_t)sx / 8] & (0x80 >> (sx % 8));
    }
    // The area's right and bottom are excluded, as usual for a RECT, but the bounds in the
    // returned Ink are the last inked dots themselves.
    Ink PageInk(RECT area) const
    {
        Ink ink;
        for (int y = area.top; y < area.bottom; y++)
            for (int x = area.left; x < area.right; x++)
                if (Inked(x, y))
                    ink.Add(x, y);
        return ink;
    }
    // The font engine's one-bit glyphs of text at its em height, from origin along the baseline.
    static Ink EngineInk(const char *file, double em, const std::u16string &text, POINT origin)
    {
        PltFontDesc desc;
        desc.file = plt_BuildFontFile(file);
        desc.emPixels = em;
        auto font = plt_MakeRealizedFont(desc);
        Ink ink;
        if (!font)
            return ink;
        LONG x = origin.x;
        for (WCHAR ch : text) {
            HGLYPH hg = plt_FontGlyph(font.get(), ch);
            GLYPHDATA *data = nullptr;
            // One glyph that fails empties the whole result, so a partial rendering is never
            // compared; the caller's check on count then reports it.
            if (FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID *>(&data)) != 1)
                return Ink{};
            const GLYPHBITS *gb = data->gdf.pgb;
            LONG rowBytes = (gb->sizlBitmap.cx + 7) / 8;
            // ptlOrigin is the bitmap's top left corner relative to the pen, with y growing
            // downwards, so a glyph standing on the baseline has a negative y there.
            for (LONG r = 0; r < gb->sizlBitmap.cy; r++)
                for (LONG c = 0; c < gb->sizlBitmap.cx; c++)
                    if (gb->aj[r * rowBytes + c / 8] & (0x80 >> (c % 8)))
                        ink.Add(x + gb->ptlOrigin.x + c, origin.y + gb->ptlOrigin.y + r);
            x += plt_FontAdvance(font.get(), hg);
        }
        return ink;
    }
    static void Select(HDC dc, const char16_t *face, LONG height, int weight = FW_NORMAL, bool italic = false,
                       LONG escapement = 0)
    {
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        lf.lfItalic = italic ? 1 : 0;
        // Both angles are in tenths of a degree and are kept equal, so the glyphs turn together
        // with their line.
        lf.lfEscapement = lf.lfOrientation = escapement;
        std::u16string name(face);
        // No terminator is copied; the zeroed LOGFONTW supplies it, so a face name must stay under
        // 32 characters.
        std::memcpy(lf.lfFaceName, name.data(), name.size() * sizeof(WCHAR));
        HGDIOBJ old = SelectObject(dc, CreateFontIndirectW(&lf));
        // The font selected before is deleted here. On a new context that is the stock font, which
        // DeleteObject leaves alone.
        if (old) {
            DeleteObject(old);
        }
    }
    // Swaps the test's font for a small spare so that it can be deleted while the context lives.
    // The spare stays selected until PrintPage deletes the context, so it is kept in spare_ and
    // freed by the next Unselect or by TearDown. Call it last in draw.
    static void Unselect(HDC dc)
    {
        // The context's deletion lets the last font go; its handle is freed after.
        if (spare_)
            DeleteObject(spare_);
        LOGFONTW lf{};
        lf.lfHeight = -10;
        HFONT spare = CreateFontIndirectW(&lf);
        DeleteObject(SelectObject(dc, spare));
        spare_ = spare;
    }
    void TearDown() override
    {
        if (spare_)
            DeleteObject(spare_);
        // spare_ is static and outlives the fixture object; left set, it would make the next
        // test's first Unselect delete a stale handle.
        spare_ = nullptr;
        SampleFixture::TearDown();
    }

    std::vector<unsigned char> bits_;
    int width_ = 0, height_ = 0, offsetX_ = 0, offsetY_ = 0, pageHeight_ = 0, dpi_ = 0;
    bool turned_ = false;
    static HFONT spare_;
};

HFONT GdiText::spare_ = nullptr;

// In the coordinates of the drawing calls; the text of each test starts inside it.
const RECT kArea{200, 200, 1800, 1400};

} // namespace

TEST_F(GdiText, TenPointSansLandsWhereTheEngineRendersIt)
{
    LONG em = 0;
    ASSERT_TRUE(PrintPage([&](HDC dc) {
        // Ten points in dots, rounded to nearest by the 36: at 300 dpi, 3036 / 72 gives 42, where
        // plain division would give 41. The negative height passed to Select asks for an em
        // height, which is what EngineInk takes too.
        em = (10 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72;
        Select(dc, u"DejaVu Sans", -em);
        SetBkMode(dc, TRANSPARENT);
        // Makes y = 600 the baseline, the line from which EngineInk places its glyphs.
        SetTextAlign(dc, TA_BASELINE);
        ASSERT_TRUE(TextOutW(dc, 300, 600, u"Brenna prints", 13));
        Unselect(dc);
    }));
    Ink page = PageInk(kArea);
    Ink engine = EngineInk("DejaVuSans.ttf", em, u"Brenna prints", POINT{300, 600});
    ASSERT_GT(engine.count, 100);
    ASSERT_GT(page.count, 0) << "the text printed";
    EXPECT_NEAR(page.left, engine.left, 1);
    EXPECT_NEAR(page.right, engine.right, 1);
    EXPECT_NEAR(page.top, engine.top, 1);
    EXPECT_NEAR(page.bottom, engine.bottom, 1);
    EXPECT_NEAR((double)page.count / engine.count, 1.0, 0.15) << page.count << " against " << engine.count;
}

TEST_F(GdiText, SimulatedBoldAndItalicDifferAsTheyShould)
{
    Ink plain, bold, italic;
    // Pass 0 is plain, 1 bold and 2 italic. Italic has to stay last, since lean reads the sheet
    // that is still loaded.
    for (int pass = 0; pass < 3; pass++) {
        ASSERT_TRUE(PrintPage([&](HDC dc) {
            Select(dc, u"DejaVu Serif", -200, pass == 1 ? FW_BOLD : FW_NORMAL, pass == 2);
            SetBkMode(dc, TRANSPARENT);
            ASSERT_TRUE(TextOutW(dc, 300, 800, u"IIII", 4));
            Unselect(dc);
        }));
        (pass == 0 ? plain : pass == 1 ? bold : italic) = PageInk(kArea);
    }
    ASSERT_GT(plain.count, 0);
    EXPECT_GT(bold.count, plain.count * 11 / 10) << "simulated bold inks more";
    // Italic leans right: the top half's ink lies right of the bottom half's.
    auto lean = [&](const Ink &box) {
        // The dots come from Inked, so box must belong to the last page printed. The result is the
        // mean x of the upper half less that of the lower half: upright stems give about 0, while
        // a shear of 0.2 over 140 rows gives about 14.
        double top = 0, bottom = 0;
        long nt = 0, nb = 0;
        int middle = (box.top + box.bottom) / 2;
        for (int y = box.top; y <= box.bottom; y++)
            for (int x = box.left; x <= box.right; x++)
                if (Inked(x, y)) {
                    (y < middle ? top : bottom) += x;
                    (y < middle ? nt : nb)++;
                }
        // A half without ink answers 0, which fails the check below instead of dividing by zero.
        return nt && nb ? top / nt - bottom / nb : 0.0;
    };
    EXPECT_GT(lean(italic), 10.0);
    EXPECT_NEAR(italic.count, plain.count, plain.count * 0.2);
}

TEST_F(GdiText, TextAtThirtyDegreesRunsAlongItsBaseline)
{
    ASSERT_TRUE(PrintPage([&](HDC dc) {
        Select(dc, u"DejaVu Sans", -100, FW_NORMAL, false, 300);
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_BASELINE);
        ASSERT_TRUE(TextOutW(dc, 400, 1200, u"__________", 10));
        Unselect(dc);
    }));
    Ink ink = PageInk(kArea);
    ASSERT_GT(ink.count, 0);
    // The underscores' line climbs by tan 30 degrees to the right.
    double slope = (double)(ink.bottom - ink.top) / (ink.right - ink.left);
    // y grows downwards, so bottom less top is the climb. The tangent is about 0.577, and slopes
    // from about 0.497 to 0.657 pass, which leaves room for the line's thickness.
    EXPECT_NEAR(slope, std::tan(30 * 3.14159265358979 / 180), 0.08);
    EXPECT_LE(ink.bottom, 1200 + 30);
    EXPECT_GE(ink.left, 400 - 2);
}

TEST_F(GdiText, DrawTextsMeasuredBoxHoldsItsInk)
{
    RECT box{400, 400, 400, 400};
    ASSERT_TRUE(PrintPage([&](HDC dc) {
        Select(dc, u"DejaVu Sans Mono", -120);
        SetBkMode(dc, TRANSPARENT);
        // DT_CALCRECT draws nothing; it only extends the empty box from its corner at 400, 400 to
        // the text's size.
        ASSERT_GT(DrawTextW(dc, u"Boxed (ink)", -1, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX), 0);
        // The drawing call gets a copy, so box stays as it was measured.
        RECT draw = box;
        ASSERT_GT(DrawTextW(dc, u"Boxed (ink)", -1, &draw, DT_SINGLELINE | DT_NOPREFIX), 0);
        Unselect(dc);
    }));
    Ink ink = PageInk(kArea);
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.left, box.left - 1);
    EXPECT_GE(ink.top, box.top - 1);
    // ink.right is the last inked column and box.right the first one outside, so equality allows
    // one dot over, the same slack as on the left.
    EXPECT_LE(ink.right, box.right);
    EXPECT_LE(ink.bottom, box.bottom);
}

TEST_F(GdiText, AFaceNameWithoutSpacesDrawsThatFace)
{
    Ink spaced, bare, other;
    const char16_t *faces[] = {u"DejaVu Sans Mono", u"DejaVuSansMono", u"DejaVu Serif"};
    for (int pass = 0; pass < 3; pass++) {
        ASSERT_TRUE(PrintPage([&](HDC dc) {
            Select(dc, faces[pass], -100);
            SetBkMode(dc, TRANSPARENT);
            ASSERT_TRUE(TextOutW(dc, 300, 800, u"mapping", 7));
            Unselect(dc);
        }));
        (pass == 0 ? spaced : pass == 1 ? bare : other) = PageInk(kArea);
    }
    // The same ink and right edge show that both spellings reached one face. The serif page is the
    // control: its different right edge shows that a substituted face would be noticed.
    EXPECT_EQ(bare.count, spaced.count);
    EXPECT_EQ(bare.right, spaced.right);
    EXPECT_NE(other.right, spaced.right);
}
