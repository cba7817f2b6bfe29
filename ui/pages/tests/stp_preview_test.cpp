// The stamp preview's colours and geometry: the font and pen sizes at the
// printer's resolution, the palette's lightened and grey entries, the page's
// place by orientation, and the stamp's box and turned frame.
#include "itm_option.h"
#include "pages/stp.h"

#include "pages/tests/stp_surface_testing.h"
#include "root_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the numbers behind the stamp preview first, then the painted result. The calculation
// tests feed small tables of inputs to the metric, palette, box and frame functions and compare
// exact values. The drawing tests take a page box from stp_PreviewPageBox, adjust the sample from
// Stamp(), pass both to stp_DrawStamp and inspect which pixels of a white memory surface changed.
// Page rectangles hold an origin and a size, so right and bottom are a width and a height
// throughout, and Surface::Count reads them the same way. Every drawing run gets a fresh surface,
// so paint from one case is not counted in the next.
TEST(StampPreview, FontAndPenFollowTheResolution)
{
    struct Case {
        const char *name;
        INT size, fontWidth, resolution;
        LONG height, width;
        INT pen;
    };
    // Heights are negative as in LOGFONT, where that asks for a character height instead of a cell
    // height. Size 72 gives 13 at both 600 and 300 dpi, so the preview size does not shrink with
    // the resolution.
    const Case cases[] = {
        {"72 points at 600 dpi is about 13 pixels high", 72, 0, 600, -13, 0, 1},
        {"4 points keeps the 4-pixel floor", 4, 0, 600, -4, 0, 1},
        {"720 points gets a pen wider than the floor", 720, 0, 600, -133, 0, 7},
        {"the font width scales like the height", 72, 72, 300, -13, 13, 1},
    };
    for (const Case &c : cases) {
        StampPreviewMetrics m = {};
        // A failed call would leave m zeroed, so the test stops here instead of comparing
        // meaningless values.
        ASSERT_EQ(stp_PreviewMetrics(c.size, c.fontWidth, c.resolution, &m), 1) << c.name;
        EXPECT_EQ(m.height, c.height) << c.name;
        EXPECT_EQ(m.width, c.width) << c.name;
        EXPECT_EQ(m.penWidth, c.pen) << c.name;
    }
}

TEST(StampPreview, NoScaleWithoutAResolution)
{
    for (INT resolution : {0, -1, -600}) {
        // An unlikely start value shows that a refused resolution leaves the caller's scale
        // untouched.
        float scale = -7.0f;
        StampPreviewMetrics m = {99, 99, 99};
        EXPECT_EQ(stp_PreviewScale(resolution, &scale), 0) << resolution;
        EXPECT_EQ(scale, -7.0f) << resolution;
        EXPECT_EQ(stp_PreviewMetrics(72, 0, resolution, &m), 0) << resolution;
    }
    // The resolution is valid here, so the refusal comes from the missing output alone.
    EXPECT_EQ(stp_PreviewMetrics(72, 0, 600, nullptr), 0);
}

TEST(StampPreview, PaletteHasPresetsStampAndLightenedHalf)
{
    // The channels are picked for the lightening rule 0x80 | (v >> 1): 0x10 becomes 0x88, 0x80
    // becomes 0xC0 and 0xFE becomes 0xFF.
    const COLORREF stamp = RGB(0x10, 0x80, 0xFE);
    PALETTEENTRY e[STP_PALETTE_SIZE] = {};
    stp_FillStampColours(stamp, 0, e);
    // Slots 0 to 6 hold the presets and slot 7 the stamp's own colour; slots 8 to 15 repeat these
    // eight in the same order, lightened.
    for (INT i = 0; i < 7; ++i) {
        COLORREF preset = 0;
        ASSERT_EQ(itm_GetPresetColor(0, &preset, i), 1);
        EXPECT_EQ(RGB(e[i].peRed, e[i].peGreen, e[i].peBlue), preset) << "preset " << i;
    }
    EXPECT_EQ(RGB(e[7].peRed, e[7].peGreen, e[7].peBlue), stamp);
    EXPECT_EQ(RGB(e[15].peRed, e[15].peGreen, e[15].peBlue), RGB(0x88, 0xC0, 0xFF));
    for (INT i = 0; i < 8; ++i)
        EXPECT_EQ(e[i + 8].peGreen, 0x80 | (e[i].peGreen >> 1)) << "light " << i;
    // PC_NOCOLLAPSE asks Windows to give the colour an unused system palette entry instead of
    // matching it to an existing one.
    for (const PALETTEENTRY &p : e)
        EXPECT_EQ(p.peFlags, PC_NOCOLLAPSE);
}

TEST(StampPreview, MonochromeMakesEveryEntryGrey)
{
    PALETTEENTRY e[STP_PALETTE_SIZE] = {};
    stp_FillStampColours(RGB(0xFF, 0, 0), 1, e);
    for (const PALETTEENTRY &p : e) {
        EXPECT_EQ(p.peRed, p.peGreen);
        EXPECT_EQ(p.peGreen, p.peBlue);
    }
    // The grey weights are 85, 85 and 86 of 256, so white stays 255. Pure red gives 255 * 85 =
    // 21675, shifted down to 84.
    EXPECT_EQ(e[7].peRed, (0xFF * 85) >> 8);
    // Lightened red is FF 80 80: 383 * 85 + 128 * 86 = 43563, shifted down to 170.
    EXPECT_EQ(e[15].peRed, ((0xFF + 0x80) * 85 + 0x80 * 86) >> 8) << "lightened first, then grey";
}

TEST(StampPreview, TextColourIsTheStampOrItsLightEntry)
{
    const COLORREF stamp = RGB(0x20, 0x40, 0x60);
    struct Case {
        INT light;
        COLORREF text;
    };
    // With light set, the text takes the lightened stamp: 0x20, 0x40 and 0x60 become 0x90, 0xA0
    // and 0xB0.
    for (const Case &c : {Case{0, stamp}, Case{1, RGB(0x90, 0xA0, 0xB0)}}) {
        COLORREF text = 0;
        HPALETTE palette = stp_MakeStampPalette(stamp, 0, c.light, &text);
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(text, c.text) << c.light;
        PALETTEENTRY e[STP_PALETTE_SIZE + 1] = {};
        // Asking for one entry more than expected shows that the palette has no extra ones.
        EXPECT_EQ(GetPaletteEntries(palette, 0, STP_PALETTE_SIZE + 1, e), (UINT)STP_PALETTE_SIZE);
        // The caller owns the palette and must delete it.
        DeleteObject(palette);
    }
}

TEST(StampPreview, PageByOrientation)
{
    struct Case {
        BOOL landscape;
        WORD bitmap;
        RECT box;
    };
    // Landscape swaps both the origin and the size: 106 by 151 at (7, 42) becomes 151 by 106 at
    // (42, 7).
    const Case cases[] = {{FALSE, 529, {7, 42, 106, 151}}, {TRUE, 530, {42, 7, 151, 106}}};
    for (const Case &c : cases) {
        StampPreviewPage page;
        stp_PreviewPageBox(c.landscape, &page);
        EXPECT_EQ(page.bitmap, c.bitmap) << c.landscape;
        // RECT has no equality operator; vectors compare all four values at once and print them on
        // failure.
        EXPECT_EQ(std::vector<LONG>({page.box.left, page.box.top, page.box.right, page.box.bottom}),
                  std::vector<LONG>({c.box.left, c.box.top, c.box.right, c.box.bottom}))
            << c.landscape;
    }
}

TEST(StampPreview, StampBoxByFrame)
{
    struct Case {
        const char *name;
        StampSize text;
        WORD frame;
        INT italic;
        StampSize box;
    };
    // The circle case is the 3-4-5 triangle, its diameter being the text box's diagonal. The
    // italic case adds height * tan(15°), 10 * 0.267949, to the width and leaves the height alone.
    const Case cases[] = {
        {"no frame keeps the text box", {30, 10}, STP_FRAME_NONE, 0, {30, 10}},
        {"a rectangle adds a fifth", {30, 10}, STP_FRAME_RECTANGLE, 0, {36, 12}},
        {"a circle spans the diagonal", {4, 3}, STP_FRAME_CIRCLE, 0, {5, 5}},
        {"italic widens by its slant", {30, 10}, STP_FRAME_NONE, 1, {32.679492f, 10}},
    };
    for (const Case &c : cases) {
        StampSize box = stp_StampBox(c.text, c.frame, c.italic);
        EXPECT_NEAR(box.width, c.box.width, 1e-3) << c.name;
        EXPECT_NEAR(box.height, c.box.height, 1e-3) << c.name;
    }
}

TEST(StampPreview, FrameTurnsWithTheAngle)
{
    // A quarter turn about an origin at (50, 60) of the page box.
    StampLayout layout = {{0, 1, -1, 0}, 50, 60, 0, 0, 0, 0};
    const POINT origin = {7, 42};
    POINT p[4] = {};
    ASSERT_EQ(stp_FramePoints(&layout, {20, 10}, STP_FRAME_RECTANGLE, 0, origin, p), 4);
    // The first corner is the page origin plus the layout origin, (7 + 50, 42 + 60). The width of
    // 20 then runs up the screen to y 82, and the height of 10 runs right to x 67.
    const POINT corners[4] = {{57, 102}, {57, 82}, {67, 82}, {67, 102}};
    for (INT i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].x, corners[i].x) << i;
        EXPECT_EQ(p[i].y, corners[i].y) << i;
    }
    // A circle needs two points, the corners of its upright bounding box. The centre is half the
    // size along the turned axes, (62, 97), and the radius 5 gives (57, 92) to (67, 102).
    ASSERT_EQ(stp_FramePoints(&layout, {10, 10}, STP_FRAME_CIRCLE, 0, origin, p), 2);
    EXPECT_EQ(p[0].x, 57 + 5 - 5);
    EXPECT_EQ(p[0].y, 102 - 5 - 5);
    EXPECT_EQ(p[1].x, 57 + 5 + 5);
    EXPECT_EQ(p[1].y, 102 - 5 + 5);
    EXPECT_EQ(stp_FramePoints(&layout, {10, 10}, STP_FRAME_NONE, 0, origin, p), 0);
    EXPECT_EQ(stp_FramePoints(&layout, {10, 10}, STP_FRAME_RECTANGLE, 1, origin, p), 0)
        << "a single stamp has no second placement";
}

}  // namespace

namespace {

using stptests::Surface;

// The drawing tests draw text, with the fonts of a fresh system root.
class StampDrawingOnPage : public brtest::RootFixture {};

// A complete stamp that draws exactly once. Fields not set here stay zero, so repeat, angle, light
// and monochrome are off until a test turns them on.
StampDrawing Stamp()
{
    StampDrawing s = {};
    s.name = TEXT("Draft");
    s.text = TEXT("DRAFT");
    lstrcpyW(s.font.lfFaceName, TEXT("Arial"));
    s.size = 72;
    s.weight = FW_BOLD;
    s.frame = STP_FRAME_RECTANGLE;
    s.alignment = 0x0202;
    s.colour = RGB(0xFF, 0, 0);
    s.resolution = 600;
    return s;
}

TEST_F(StampDrawingOnPage, DrawsOnceInsideThePageBox)
{
    for (BOOL orientation : {FALSE, TRUE}) {
        Surface surface;
        StampPreviewPage page;
        stp_PreviewPageBox(orientation, &page);
        StampDrawing stamp = Stamp();
        // The return value is the number of placements drawn, so 1 means a single stamp.
        EXPECT_EQ(stp_DrawStamp(surface.dc, &page.box, &stamp), 1) << orientation;
        INT inside, outside;
        surface.Count(page.box, &inside, &outside);
        EXPECT_GT(inside, 0) << orientation;
        EXPECT_EQ(outside, 0) << "drawing is clipped to the page box, orientation " << orientation;
    }
}

TEST_F(StampDrawingOnPage, RepeatCoversThePageInAGrid)
{
    Surface surface;
    StampPreviewPage page;
    stp_PreviewPageBox(FALSE, &page);
    StampDrawing stamp = Stamp();
    stamp.repeat = 1;
    stamp.angle = 450;
    stamp.frame = STP_FRAME_CIRCLE;
    INT placements = stp_DrawStamp(surface.dc, &page.box, &stamp);
    EXPECT_GT(placements, 1);
    INT inside, outside;
    surface.Count(page.box, &inside, &outside);
    EXPECT_EQ(outside, 0);
    // Every quarter of the page gets some of the grid.
    const RECT quarters[4] = {{7, 42, 53, 75}, {60, 42, 53, 75}, {7, 117, 53, 76}, {60, 117, 53, 76}};
    // The quarters tile the 106 by 151 page without overlap; the odd height splits into 75 and 76
    // rows.
    for (const RECT &q : quarters) {
        INT in, out;
        surface.Count(q, &in, &out);
        EXPECT_GT(in, 0) << q.left << "," << q.top;
    }
}

TEST_F(StampDrawingOnPage, PageAloneWithoutTextOrResolution)
{
    struct Case {
        const char *name;
        // Each case breaks one field of a stamp that otherwise draws, so the refusal can be traced
        // to that field.
        void (*change)(StampDrawing *);
    };
    const Case cases[] = {
        {"empty name", [](StampDrawing *s) { s->name = TEXT(""); }},
        {"no text", [](StampDrawing *s) { s->text = nullptr; }},
        {"resolution 0", [](StampDrawing *s) { s->resolution = 0; }},
        {"negative resolution", [](StampDrawing *s) { s->resolution = -300; }},
    };
    for (const Case &c : cases) {
        Surface surface;
        StampPreviewPage page;
        stp_PreviewPageBox(FALSE, &page);
        StampDrawing stamp = Stamp();
        c.change(&stamp);
        EXPECT_EQ(stp_DrawStamp(surface.dc, &page.box, &stamp), 0) << c.name;
        INT inside, outside;
        surface.Count(page.box, &inside, &outside);
        // The sum covers the whole surface: not even the frame may be painted when the call
        // returns 0.
        EXPECT_EQ(inside + outside, 0) << c.name;
    }
}


TEST_F(StampDrawingOnPage, ColourLightAndGrey)
{
    struct Case {
        const char *name;
        INT light, monochrome;
        bool grey;
        BYTE darkest;  // no painted channel below this
        bool reddish;  // some pixel redder than green
    };
    const Case cases[] = {
        {"colour draws red", 0, 0, false, 0, true},
        {"the light colour is the lightened entry", 1, 0, false, 0x80, true},
        {"monochrome draws grey", 0, 1, true, 0, false},
    };
    for (const Case &c : cases) {
        Surface surface;
        StampPreviewPage page;
        stp_PreviewPageBox(FALSE, &page);
        StampDrawing stamp = Stamp();
        stamp.light = c.light;
        stamp.monochrome = c.monochrome;
        ASSERT_EQ(stp_DrawStamp(surface.dc, &page.box, &stamp), 1) << c.name;
        bool grey = true, reddish = false;
        BYTE darkest = 0xFF;
        INT painted = 0;
        for (INT i = 0; i < Surface::kWidth * Surface::kHeight; ++i) {
            // A pixel is 0x00RRGGBB; the mask drops the unused top byte, which would otherwise
            // upset the comparison with white.
            DWORD p = surface.bits[i] & 0xFFFFFF;
            if (p == 0xFFFFFF)
                continue;
            ++painted;
            BYTE b = (BYTE)p, g = (BYTE)(p >> 8), r = (BYTE)(p >> 16);
            grey = grey && r == g && g == b;
            reddish = reddish || r > g;
            darkest = std::min({darkest, r, g, b});
        }
        // Without painted pixels, grey and darkest would keep their starting values and could pass
        // unearned.
        EXPECT_GT(painted, 0) << c.name;
        // Greyness is required only where the case asks for it; a coloured case passes either way.
        EXPECT_TRUE(grey || !c.grey) << c.name;
        EXPECT_EQ(reddish, c.reddish) << c.name;
        // The lightened red is FF 80 80, and blending its edges with white only raises channels,
        // so 0x80 is the lower bound there.
        EXPECT_GE(darkest, c.darkest) << c.name;
    }
}

}  // namespace
