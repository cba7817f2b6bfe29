// The engine's text objects as a driver's DrvTextOut reads them: STROBJ runs
// and positions, and a FreeType-realized FONTOBJ's outlines, bitmaps,
// transform and metrics, checked against FreeType's own answers.
#include <windows.h>
#include <winddi.h>

#include "plt/ddi.h"
#include "plt/fontobj.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Collects the glyph positions of the whole string in order and, if runs is given, the size of
// each batch. The enumeration is restarted first, so the same string can be walked repeatedly.
std::vector<POINTL> EnumPositions(STROBJ *str, std::vector<ULONG> *runs = nullptr)
{
    std::vector<POINTL> out;
    STROBJ_vEnumStart(str);
    BOOL more;
    do {
        ULONG count = 0;
        GLYPHPOS *glyphs = nullptr;
        // The batch returned together with FALSE still holds glyphs, so it is stored before the
        // loop condition is tested.
        more = STROBJ_bEnum(str, &count, &glyphs);
        // DDI_ERROR is not zero and would count as "more" in the loop condition, so it has to be
        // caught first.
        if (more == static_cast<BOOL>(DDI_ERROR))
            break;
        if (runs && count)
            runs->push_back(count);
        for (ULONG i = 0; i < count; i++)
            out.push_back(glyphs[i].ptl);
    } while (more);
    return out;
}

// The Windows headers define POINTL as a plain struct without a comparison.
bool operator==(const POINTL &a, const POINTL &b)
{
    return a.x == b.x && a.y == b.y;
}

// FreeType's own face at a pixel size, unhinted, as the engine loads it.
struct OwnFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Failures are reported with EXPECT because the ASSERT macros return from the function, which
    // a constructor does not allow.
    OwnFace(const std::string &file, double em)
    {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
        // FreeType takes the size in 26.6 points, and at 72 dpi a point is one pixel: 50 pixels
        // become 3200. A width of 0 means the same as the height.
        EXPECT_EQ(FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72), 0);
    }
    ~OwnFace()
    {
        // The face goes first, since FT_Done_FreeType also destroys the faces still open in its
        // library.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // The slot belongs to the face and is overwritten by the next Load, so callers must finish
    // with one glyph before they load another.
    FT_GlyphSlot Load(WCHAR ch)
    {
        EXPECT_EQ(FT_Load_Char(face, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        return face->glyph;
    }
};

PltFontDesc Sans(double em = 50.0)
{
    PltFontDesc desc;
    desc.file = plt_BuildFontFile("DejaVuSans.ttf");
    desc.emPixels = em;
    return desc;
}

} // namespace

TEST(GdiTextObjects, RunsOfTheEnumeration)
{
    struct Case {
        bool given;
        ULONG runGlyphs;
        std::vector<ULONG> runs;
    } cases[] = {
        {true, 2, {5}},        // positions given in pgp: one run
        {false, 0, {5}},       // one run of all
        {false, 2, {2, 2, 1}}, // runs of two
        {false, 5, {5}},
    };
    for (const Case &c : cases) {
        PltTextDesc desc;
        desc.text = u"abcde";
        desc.charInc = 10;
        desc.positionsGiven = c.given;
        desc.runGlyphs = c.runGlyphs;
        auto str = plt_MakeStringObject(desc);
        ASSERT_TRUE(str);
        // Only a string with given positions exposes them before enumeration; otherwise pgp starts
        // out null.
        EXPECT_EQ(str->pgp != nullptr, c.given);
        EXPECT_EQ(str->cGlyphs, 5u);
        std::vector<ULONG> runs;
        EXPECT_EQ(EnumPositions(str.get(), &runs).size(), 5u);
        EXPECT_EQ(runs, c.runs);
        // Started over, the same runs come again.
        std::vector<ULONG> again;
        EnumPositions(str.get(), &again);
        EXPECT_EQ(again, c.runs);
    }
    // Starts at 7 so that the check below proves the failing call sets the count to 0.
    ULONG count = 7;
    GLYPHPOS *glyphs = nullptr;
    EXPECT_EQ(STROBJ_bEnum(nullptr, &count, &glyphs), static_cast<BOOL>(DDI_ERROR));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(STROBJ_dwGetCodePage(nullptr), 0u);
}

TEST(GdiTextObjects, FixedPitchInEachDirection)
{
    // The flags choose the axis and the sign of the 12 pixel step from (100, 200). Device y grows
    // downward, so plain vertical text goes to 212 and reversed vertical text to 188.
    struct Case {
        FLONG accel;
        POINTL second;
    } cases[] = {
        {SO_HORIZONTAL, {112, 200}},
        {SO_HORIZONTAL | SO_REVERSED, {88, 200}},
        {SO_VERTICAL, {100, 212}},
        {SO_VERTICAL | SO_REVERSED, {100, 188}},
    };
    for (const Case &c : cases) {
        PltTextDesc desc;
        desc.text = u"xyz";
        desc.origin = POINTL{100, 200};
        desc.charInc = 12;
        desc.accel = c.accel;
        auto str = plt_MakeStringObject(desc);
        ASSERT_TRUE(str);
        EXPECT_EQ(str->ulCharInc, 12u);
        EXPECT_EQ(str->flAccel, c.accel);
        std::vector<POINTL> p = EnumPositions(str.get());
        // Fatal, because the lines below index into the positions.
        ASSERT_EQ(p.size(), 3u);
        EXPECT_TRUE(p[0] == (POINTL{100, 200}));
        EXPECT_TRUE(p[1] == c.second) << c.accel;
        EXPECT_EQ(str->pwszOrg[2], u'z');
        // No font is involved here, so the glyph handle is simply the character code.
        EXPECT_EQ(str->pgp[1].hg, static_cast<HGLYPH>(u'y'));
    }
    PltTextDesc mismatch;
    mismatch.text = u"ab";
    // Two letters with one position: the lengths must agree, or no string object is made.
    mismatch.positions = {POINTL{0, 0}};
    EXPECT_FALSE(plt_MakeStringObject(mismatch));
}

TEST(GdiTextObjects, ProportionalPositionsFollowTheAdvances)
{
    // Escapement is in tenths of a degree, counterclockwise: level, straight up and 30 degrees.
    for (LONG escapement : {0, 900, 300}) {
        PltFontDesc font = Sans();
        font.escapement = escapement;
        PltTextDesc text;
        text.text = u"AVo";
        text.origin = POINTL{1000, 1000};
        auto objects = plt_MakeTextObjects(font, text);
        ASSERT_TRUE(objects.font && objects.str);
        std::vector<POINTL> p = EnumPositions(objects.str.get());
        ASSERT_EQ(p.size(), 3u);
        LONG a = plt_FontAdvance(objects.font.get(), plt_FontGlyph(objects.font.get(), u'A'));
        OwnFace own(font.file, 50.0);
        // linearHoriAdvance is a 16.16 fixed-point number, so dividing by 65536 gives pixels. The
        // engine's advance is that value rounded to a whole pixel.
        EXPECT_EQ(a, std::lround(own.Load(u'A')->linearHoriAdvance / 65536.0));
        double angle = escapement * 3.14159265358979 / 1800.0;
        EXPECT_NEAR(p[1].x, 1000 + a * std::cos(angle), 1.0) << escapement;
        // The sine is subtracted because device y grows downward: at 900 the second glyph sits a
        // pixels above the first, at y = 1000 - a. The tolerance of 1 covers rounding to whole
        // pixels.
        EXPECT_NEAR(p[1].y, 1000 - a * std::sin(angle), 1.0) << escapement;
    }
}

TEST(GdiTextObjects, OutlineIsFreeTypesInDevice28_4)
{
    auto font = plt_MakeRealizedFont(Sans());
    ASSERT_TRUE(font);
    HGLYPH hg = plt_FontGlyph(font.get(), u'O');
    // Glyph 0 is the font's "missing glyph", so a zero here would mean that the letter was not
    // found.
    ASSERT_NE(hg, 0u);
    GLYPHDATA *data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID *>(&data)), 1u);
    ASSERT_TRUE(data && data->gdf.ppo);
    EXPECT_EQ(data->hg, hg);
    std::vector<PltPathRecord> records = plt_PathRecords(data->gdf.ppo);
    int figures = 0;
    for (const auto &r : records) {
        figures += (r.flags & PD_BEGINSUBPATH) ? 1 : 0;
        // A record that begins a subpath carries its start point ahead of the curve points. Each
        // Bezier then takes three more, so a starting record with two curves has 1 + 6 = 7 points.
        size_t start = (r.flags & PD_BEGINSUBPATH) ? 1 : 0;
        if (r.flags & PD_BEZIERS) {
            EXPECT_EQ((r.points.size() - start) % 3, 0u);
        }
        if (r.flags & PD_ENDSUBPATH) {
            EXPECT_TRUE(r.flags & PD_CLOSEFIGURE);
        }
    }
    EXPECT_EQ(figures, 2);  // the O's outer and inner contours
    OwnFace own(plt_BuildFontFile("DejaVuSans.ttf"), 50.0);
    FT_GlyphSlot slot = own.Load(u'O');
    FT_BBox box;
    // The control box includes off-curve points and not just the ink, which makes it comparable
    // with bounds taken from a path's points.
    FT_Outline_Get_CBox(&slot->outline, &box);
    RECTFX bounds;
    PATHOBJ_vGetBounds(data->gdf.ppo, &bounds);
    // 26.6 (y up) against 28.4 (y down), within a quarter pixel (control points of curves).
    EXPECT_NEAR(bounds.xLeft, box.xMin / 4.0, 4);
    EXPECT_NEAR(bounds.xRight, box.xMax / 4.0, 4);
    EXPECT_NEAR(bounds.yTop, -box.yMax / 4.0, 4);
    EXPECT_NEAR(bounds.yBottom, -box.yMin / 4.0, 4);
    // The advance is rounded to a whole pixel before it is scaled to 28.4, so fxD is a multiple of
    // 16.
    EXPECT_EQ(data->fxD, 16 * std::lround(slot->linearHoriAdvance / 65536.0));
    // The same glyph again is the same data; bad handles and modes fail.
    GLYPHDATA *again = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID *>(&again)), 1u);
    EXPECT_EQ(again, data);
    HGLYPH bad = 0xFFFFFF;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_PATHOBJ, 1, &bad, reinterpret_cast<PVOID *>(&again)), 0u);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_HGLYPHS, 1, &hg, reinterpret_cast<PVOID *>(&again)), 0u);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_PATHOBJ, 0, &hg, reinterpret_cast<PVOID *>(&again)), 0u);
    // A font object made without a font file behind it has neither glyphs nor metrics to give.
    auto plain = plt_MakeFontObject(1, nullptr);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(plain.get(), FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID *>(&again)), 0u);
    EXPECT_EQ(FONTOBJ_pifi(plain.get()), nullptr);
}

TEST(GdiTextObjects, BitmapIsFreeTypesMonoRendering)
{
    auto font = plt_MakeRealizedFont(Sans(40.0));
    ASSERT_TRUE(font);
    OwnFace own(plt_BuildFontFile("DejaVuSans.ttf"), 40.0);
    for (WCHAR ch : {u'g', u'W', u' '}) {
        HGLYPH hg = plt_FontGlyph(font.get(), ch);
        GLYPHDATA *data = nullptr;
        ASSERT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID *>(&data)), 1u);
        GLYPHBITS *gb = data->gdf.pgb;
        ASSERT_TRUE(gb);
        FT_GlyphSlot slot = own.Load(ch);
        // Rendering turns the slot's outline into a bitmap in place, and the next Load replaces
        // it, so all comparisons for this letter happen within this pass.
        ASSERT_EQ(FT_Render_Glyph(slot, FT_RENDER_MODE_MONO), 0);
        // FreeType's bitmap for a space has no pixels, so the size comparisons below do not apply
        // to it.
        if (ch == u' ') {
            EXPECT_EQ(gb->sizlBitmap.cx, 1);  // a blank glyph is one clear pixel
            EXPECT_EQ(gb->aj[0], 0);
            continue;
        }
        EXPECT_EQ(gb->sizlBitmap.cx, static_cast<LONG>(slot->bitmap.width));
        EXPECT_EQ(gb->sizlBitmap.cy, static_cast<LONG>(slot->bitmap.rows));
        EXPECT_EQ(gb->ptlOrigin.x, slot->bitmap_left);
        // bitmap_top counts upward from the baseline while the origin's y counts downward, hence
        // the sign.
        EXPECT_EQ(gb->ptlOrigin.y, -slot->bitmap_top);
        // One bit per pixel, rounded up to whole bytes: a width of 17 takes 3. The engine's rows
        // follow each other at this length, while FreeType's rows are stepped by their own pitch.
        size_t rowBytes = (slot->bitmap.width + 7) / 8;
        size_t ink = 0;
        for (unsigned y = 0; y < slot->bitmap.rows; y++)
            for (size_t x = 0; x < rowBytes; x++) {
                EXPECT_EQ(gb->aj[y * rowBytes + x], slot->bitmap.buffer[y * slot->bitmap.pitch + x]);
                // Counts bytes with ink, so two blank bitmaps cannot pass as equal.
                ink += gb->aj[y * rowBytes + x] != 0;
            }
        EXPECT_GT(ink, 0u);
    }
}

TEST(GdiTextObjects, TransformAndMetricsOfTheFace)
{
    PltFontDesc desc = Sans(100.0);
    desc.escapement = 900;
    desc.type = FO_TYPE_TRUETYPE | FO_SIM_BOLD;
    desc.family = u"DejaVu Serif";
    desc.face = u"DejaVu Serif Bold";
    auto font = plt_MakeRealizedFont(desc);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->flFontType, static_cast<FLONG>(FO_TYPE_TRUETYPE | FO_SIM_BOLD));
    IFIMETRICS *ifi = FONTOBJ_pifi(font.get());
    ASSERT_TRUE(ifi);
    EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
    // The dpwsz fields are byte offsets from the start of the structure, so they are added to a
    // byte pointer.
    const BYTE *base = reinterpret_cast<const BYTE *>(ifi);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR *>(base + ifi->dpwszFamilyName)), u"DejaVu Serif");
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR *>(base + ifi->dpwszFaceName)), u"DejaVu Serif Bold");
    EXPECT_LE(static_cast<size_t>(ifi->dpwszUniqueName), ifi->cjThis);
    EXPECT_EQ(ifi->jWinPitchAndFamily & 0x0F, VARIABLE_PITCH);
    // The em vector goes to device space turned by 90 degrees: the ascender
    // points left, 100 pixels long.
    XFORMOBJ *xo = FONTOBJ_pxoGetXform(font.get());
    ASSERT_TRUE(xo);
    // A vector one em tall in font units. At 100 pixels per em it becomes 100 * 16 = 1600 units of
    // 28.4, and the 90 degree turn makes it x = -1600.
    POINTL em{0, ifi->fwdUnitsPerEm};
    POINTFIX fx{};
    ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &em, &fx));
    EXPECT_NEAR(fx.x, -1600, 2);
    EXPECT_NEAR(fx.y, 0, 2);
    // The em along the baseline turns to point up, which is negative y on the device.
    POINTL base1{ifi->fwdUnitsPerEm, 0};
    ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &base1, &fx));
    EXPECT_NEAR(fx.x, 0, 2);
    EXPECT_NEAR(fx.y, -1600, 2);
    auto mono = plt_MakeRealizedFont(PltFontDesc{plt_BuildFontFile("DejaVuSansMono.ttf")});
    ASSERT_TRUE(mono);
    EXPECT_EQ(FONTOBJ_pifi(mono.get())->jWinPitchAndFamily & 0x0F, FIXED_PITCH);
    // Two realized fonts must have different iUniq values, so that a driver can tell them apart.
    EXPECT_NE(mono->iUniq, font->iUniq);
}

TEST(GdiTextObjects, BadFontFilesAreRefused)
{
    // Three ways to fail: a path with no file, a file with no content, and a good file at a size
    // of 0 pixels.
    EXPECT_FALSE(plt_MakeRealizedFont(PltFontDesc{plt_BuildFontDir() + "/missing.ttf"}));
    EXPECT_FALSE(plt_MakeRealizedFont(PltFontDesc{"/dev/null"}));
    PltFontDesc zero = Sans(0.0);
    EXPECT_FALSE(plt_MakeRealizedFont(zero));
    // When the font cannot be realized no string is made either, so a caller does not get half of
    // the pair.
    auto none = plt_MakeTextObjects(PltFontDesc{"/dev/null"}, PltTextDesc{u"a"});
    EXPECT_FALSE(none.font);
    EXPECT_FALSE(none.str);
}

TEST(GdiTextObjects, GlyphDataLivesWithItsFont)
{
    // Glyph data is counted across all fonts, so the test compares with the count before its own
    // font exists.
    size_t before = plt_LiveGlyphCount();
    {
        auto font = plt_MakeRealizedFont(Sans());
        ASSERT_TRUE(font);
        for (WCHAR ch : {u'a', u'b'}) {
            HGLYPH hg = plt_FontGlyph(font.get(), ch);
            PVOID data = nullptr;
            EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_PATHOBJ, 1, &hg, &data), 1u);
            EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 1, &hg, &data), 1u);
        }
        // Two letters in two forms: the outline and the bitmap of one glyph count as separate
        // data, which gives 4.
        EXPECT_EQ(plt_LiveGlyphCount(), before + 4);
    }
    // The font went out of scope with the block above and took its glyph data along. Pointers from
    // FONTOBJ_cGetGlyphs must therefore not be used after their font is gone.
    EXPECT_EQ(plt_LiveGlyphCount(), before);
}

// Glyph loads add to the font engine's time only while timing is on.
TEST(GdiTextObjects, GlyphLoadsAreTimedOnlyWhenAsked)
{
    auto font = plt_MakeRealizedFont(Sans());
    ASSERT_TRUE(font);
    // Each call below uses a new letter, because a glyph already loaded is answered with the same
    // data and might not reach the font engine again.
    auto load = [&](WCHAR ch) {
        HGLYPH hg = plt_FontGlyph(font.get(), ch);
        PVOID data = nullptr;
        return FONTOBJ_cGetGlyphs(font.get(), FO_PATHOBJ, 1, &hg, &data);
    };
    unsigned long long start = plt_FontGlyphNanoseconds();
    EXPECT_EQ(load(u'a'), 1u);
    // The untimed load must leave the total exactly as it was.
    EXPECT_EQ(plt_FontGlyphNanoseconds(), start);
    plt_TimeFontGlyphs(true);
    EXPECT_EQ(load(u'g'), 1u);
    // Turning timing off keeps the total collected so far, which is read next and must not grow
    // with the last load.
    plt_TimeFontGlyphs(false);
    unsigned long long timed = plt_FontGlyphNanoseconds();
    EXPECT_GT(timed, start);
    EXPECT_EQ(load(u'q'), 1u);
    EXPECT_EQ(plt_FontGlyphNanoseconds(), timed);
}
