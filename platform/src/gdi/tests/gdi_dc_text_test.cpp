// Text on a printer device context of the GDI host, seen by a logging driver
// that hooks DrvTextOut: the string, font, extra rectangles, opaque box and
// clip GDI hands over for each text call; the metrics and extents against
// FreeType's own numbers; the face mapper; DrawTextW's measured box; font
// handles; and font lists whose faces cannot be realized.
#include "gdi_log_driver_testing.h"
#include "plt/fontobj.h"
#include "plt/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Surface size given to the fixture. The text cases start near (1000, 2000) with 100-pixel
// letters, well inside it, so the surface's own edges do not bring a clip into rows that expect
// DC_TRIVIAL.
const LONG kWidth = 5000, kHeight = 6000;

// What the logging driver was handed by one DrvTextOut.
struct TextCall {
    ULONG glyphs = 0;
    FLONG accel = 0;
    // The STROBJ's fixed advance. The fixed-pitch rows expect the letter width here and no
    // position array; the proportional rows expect 0.
    ULONG charInc = 0;
    // Whether the STROBJ arrived with pgp set. The positions below come from the enumeration
    // either way, so both forms can be compared.
    bool positionsGiven = false;
    std::vector<POINTL> positions;
    std::vector<HGLYPH> handles;
    std::u16string text;
    RECTL background{};
    FLONG fontType = 0;
    std::u16string family, face;
    std::vector<RECTL> extra;  // up to the all-zero entry
    // Set only when a rectangle pointer was passed, so a rectangle of zeros differs from none.
    bool hasOpaque = false;
    RECTL opaque{};
    // 0xFF is not one of the DC_ complexity values, so a null CLIPOBJ can be told from DC_TRIVIAL,
    // which is 0.
    BYTE clip = 0xFF;
    RECTL clipBounds{};
    // Solid colours of the two brushes; a null brush is logged as 0, the same as black.
    ULONG fore = 0, back = 0;
    MIX mix = 0;
    std::vector<RECTL> ink;  // each glyph's ink box placed at its position
};

// Filled by LogTextOut and emptied by the fixture and the tests. TextCall references taken from it
// are read before the next clear.
std::vector<TextCall> g_calls;
// What LogTextOut returns. A test sets it to FALSE to play a failing driver; SetUp puts it back.
BOOL g_answer = TRUE;

// Copies everything it is handed into a TextCall, because the objects behind the pointers belong
// to GDI and are good only during the call. The tests look at the copy afterwards.
BOOL APIENTRY LogTextOut(SURFOBJ *, STROBJ *str, FONTOBJ *font, CLIPOBJ *clip, RECTL *extra, RECTL *opaque,
                         BRUSHOBJ *fore, BRUSHOBJ *back, POINTL *, MIX mix)
{
    TextCall call;
    call.glyphs = str->cGlyphs;
    call.accel = str->flAccel;
    call.charInc = str->ulCharInc;
    call.positionsGiven = str->pgp != nullptr;
    call.background = str->rclBkGround;
    // Takes one character for each glyph, so cGlyphs is the length; the copy does not look for a
    // terminating zero.
    call.text.assign(str->pwszOrg, str->pwszOrg + str->cGlyphs);
    // Rewinds the enumeration so that the first batch starts with the first glyph.
    STROBJ_vEnumStart(str);
    BOOL more;
    do {
        ULONG count = 0;
        GLYPHPOS *glyphs = nullptr;
        // Glyphs may arrive in several batches. TRUE means more follow; FALSE comes with the last
        // batch, whose glyphs are still taken below before the loop ends.
        more = STROBJ_bEnum(str, &count, &glyphs);
        for (ULONG i = 0; i < count; i++) {
            call.positions.push_back(glyphs[i].ptl);
            call.handles.push_back(glyphs[i].hg);
            HGLYPH hg = glyphs[i].hg;
            GLYPHDATA *data = nullptr;
            // A glyph whose data is not given adds no ink box, so ink can be shorter than
            // positions. A test that loops over ink checks its size first.
            if (FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID *>(&data)) == 1) {
                // The ink box is relative to the glyph's origin, so the position is added: ink
                // from 5 to 60 at x 1000 is stored as 1005 to 1060.
                RECTL ink = data->rclInk;
                call.ink.push_back(RECTL{ink.left + glyphs[i].ptl.x, ink.top + glyphs[i].ptl.y,
                                         ink.right + glyphs[i].ptl.x, ink.bottom + glyphs[i].ptl.y});
            }
        }
    } while (more == TRUE);
    call.fontType = font->flFontType;
    // Without metrics the family and face stay empty, and a test comparing names fails instead of
    // reading through null.
    if (IFIMETRICS *ifi = FONTOBJ_pifi(font)) {
        // The name fields of IFIMETRICS are byte offsets from its start, hence the BYTE pointer;
        // added to a WCHAR pointer they would land twice as far.
        const BYTE *base = reinterpret_cast<const BYTE *>(ifi);
        call.family = reinterpret_cast<const WCHAR *>(base + ifi->dpwszFamilyName);
        call.face = reinterpret_cast<const WCHAR *>(base + ifi->dpwszFaceName);
    }
    // The list has no count and ends at a rectangle of four zeros. A null pointer gives an empty
    // list.
    for (RECTL *r = extra; r && (r->left || r->top || r->right || r->bottom); r++)
        call.extra.push_back(*r);
    if (opaque) {
        call.hasOpaque = true;
        call.opaque = *opaque;
    }
    if (clip) {
        call.clip = clip->iDComplexity;
        call.clipBounds = clip->rclBounds;
    }
    call.fore = fore ? fore->iSolidColor : 0;
    call.back = back ? back->iSolidColor : 0;
    call.mix = mix;
    // Logged before the answer is given, so a call that is made to fail is recorded too.
    g_calls.push_back(call);
    return g_answer;
}

// The driver's enable entry: offers DrvTextOut as the one function of its own. The fixture's
// HOOK_TEXTOUT flag goes with this entry.
BOOL APIENTRY LogEnableDriver(ULONG, ULONG, DRVENABLEDATA *data)
{
    return brtest::LogEnableTable(data, {{INDEX_DrvTextOut, brtest::LogFn(LogTextOut)}});
}

// Builds a request with the other fields zero. A negative height asks for the em, a positive one
// for the whole cell.
LOGFONTW Font(const char16_t *face, LONG height, int weight = FW_NORMAL, bool italic = false)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    std::u16string name(face);
    // Copies at most 31 of the 32 places. The structure was zeroed, so the last place ends the
    // string even when a longer name is cut.
    std::memcpy(lf.lfFaceName, name.data(), std::min<size_t>(name.size(), LF_FACESIZE - 1) * sizeof(WCHAR));
    return lf;
}

// FreeType's own numbers of a face at an em height in pixels, unhinted.
struct OwnFace {
    // Both handles are made in the constructor and freed in the destructor, so the face and its
    // tables are usable only while the OwnFace lives.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    double em;
    OwnFace(const std::string &name, double emPixels) : em(emPixels)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, plt_BuildFontFile(name).c_str(), 0, &face);
        // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel: an em of 100 is passed
        // as 6400 and gives 100 pixels.
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    }
    ~OwnFace()
    {
        // The face goes first, since freeing the library would free its faces as well.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // The glyph's unhinted advance in whole pixels. The tests add these rounded numbers up, so an
    // expected line width is a sum of rounded advances, not one rounded total.
    LONG Advance(WCHAR ch)
    {
        FT_Load_Char(face, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        // linearHoriAdvance is 16.16 fixed point, so 65536 stands for one pixel.
        return std::lround(face->glyph->linearHoriAdvance / 65536.0);
    }
    // The table belongs to the face and must not be freed by the caller.
    const TT_OS2 *Os2() { return static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); }
    // Font units to pixels at this em: in a face of 2048 units an em, 1024 units at an em of 100
    // give 50.
    LONG Scaled(double units) { return std::lround(units * em / face->units_per_EM); }
};

// Printer context whose driver hooks text only. Tests choose fonts through Select and finish with
// Unselect, which frees the font and also ends the context.
class GdiText : public brtest::LogDcFixture {
protected:
    GdiText() : LogDcFixture(LogEnableDriver, {kWidth, kHeight, 0, HOOK_TEXTOUT}) {}
    void SetUp() override
    {
        // The globals outlive a test, and one test leaves g_answer at FALSE, so both are reset
        // before the base class sets up the context.
        g_calls.clear();
        g_answer = TRUE;
        LogDcFixture::SetUp();
    }
    // Selects a new font, freeing the one selected before (a stock font stays).
    void Select(const LOGFONTW &lf)
    {
        HFONT font = CreateFontIndirectW(&lf);
        ASSERT_NE(font, nullptr);
        // The new font has to be in the context before the old one can be deleted, because a
        // selected font cannot be freed.
        HGDIOBJ old = SelectObject(dc_, font);
        if (old) {
            EXPECT_TRUE(DeleteObject(old));
        }
        selected_ = font;
    }
    // Frees the font and then the context that held it. It must be the last use of dc_ in a test,
    // which is null afterwards.
    void Unselect()
    {
        // With no font noted there is nothing to free, and the context is left as it is.
        if (!selected_)
            return;
        // Selecting another font lets the old one go.
        LOGFONTW lf = Font(u"DejaVu Sans", -10);
        HFONT spare = CreateFontIndirectW(&lf);
        SelectObject(dc_, spare);
        EXPECT_TRUE(DeleteObject(selected_));
        // The spare font is still selected here, so the context is deleted before the spare is.
        DeleteDC(dc_);
        dc_ = nullptr;
        DeleteObject(spare);
        selected_ = nullptr;
    }
    const TextCall &Only() { return brtest::LogOnlyCall(g_calls); }
    // The font that Unselect has to free; null when there is none. A test that calls SelectObject
    // itself sets it by hand before Unselect.
    HFONT selected_ = nullptr;
};

// Lets each edge of inner stand out by slack pixels: with slack 1 and an outer left of 500, 499
// passes and 498 does not.
bool Inside(const RECTL &inner, const RECT &outer, LONG slack)
{
    return inner.left >= outer.left - slack && inner.top >= outer.top - slack && inner.right <= outer.right + slack &&
           inner.bottom <= outer.bottom + slack;
}

} // namespace

// Plays "Hello" at one reference point under different fonts, angles, alignments and modes, and
// compares the logged call with positions worked out from FreeType's numbers.
TEST_F(GdiText, WhatDrvTextOutIsHanded)
{
    // The em of 100 must match the height of -100 requested in the loop, or the expected widths
    // would belong to another size.
    OwnFace sans("DejaVuSans.ttf", 100), mono("DejaVuSansMono.ttf", 100);
    LONG ascent = sans.Scaled(sans.Os2()->usWinAscent), descent = sans.Scaled(sans.Os2()->usWinDescent);
    // Width of "Hello" from rounded advances, with the l counted twice. The right-aligned and
    // centred rows are placed by it.
    LONG hello = sans.Advance(u'H') + sans.Advance(u'e') + sans.Advance(u'l') * 2 + sans.Advance(u'o');
    struct Case {
        const char *name;
        const char16_t *face;
        LONG escapement;
        UINT align;
        int bkMode;
        bool underline, strike;
        POINTL first;       // where the first glyph goes (the reference point is 1000, 2000)
        POINTL second;      // the second glyph
        // Direction flags along with the default-placement flag. Turned up, the glyphs run against
        // growing y, so SO_REVERSED joins SO_VERTICAL.
        FLONG accel;
        bool positionsGiven;
        ULONG charInc;
        size_t extras;
        bool opaque;
    };
    LONG h = sans.Advance(u'H');
    LONG m = mono.Advance(u'H');
    // The escapement is in tenths of a degree counterclockwise: 900 runs up the page, so the
    // second glyph is at 2000 - h, and 2700 runs down, giving 2000 + m. Top alignment puts the
    // cell's top at y 2000, so the baseline is an ascent lower; bottom alignment puts it a descent
    // higher.
    const Case cases[] = {
        {"proportional", u"DejaVu Sans", 0, TA_BASELINE, TRANSPARENT, false, false, {1000, 2000}, {1000 + h, 2000},
         SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT, true, 0, 0, false},
        {"fixed pitch", u"DejaVu Sans Mono", 0, TA_BASELINE, TRANSPARENT, false, false, {1000, 2000}, {1000 + m, 2000},
         SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT, false, (ULONG)m, 0, false},
        {"turned up", u"DejaVu Sans", 900, TA_BASELINE, TRANSPARENT, false, false, {1000, 2000}, {1000, 2000 - h},
         SO_VERTICAL | SO_REVERSED | SO_FLAG_DEFAULT_PLACEMENT, true, 0, 0, false},
        {"fixed pitch turned down", u"DejaVu Sans Mono", 2700, TA_BASELINE, TRANSPARENT, false, false, {1000, 2000},
         {1000, 2000 + m}, SO_VERTICAL | SO_FLAG_DEFAULT_PLACEMENT, false, (ULONG)m, 0, false},
        {"top aligned", u"DejaVu Sans", 0, TA_TOP, TRANSPARENT, false, false, {1000, 2000 + ascent},
         {1000 + h, 2000 + ascent}, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT, true, 0, 0, false},
        {"bottom right", u"DejaVu Sans", 0, TA_BOTTOM | TA_RIGHT, TRANSPARENT, false, false,
         {1000 - hello, 2000 - descent}, {1000 - hello + h, 2000 - descent}, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT,
         true, 0, 0, false},
        {"centred", u"DejaVu Sans", 0, TA_CENTER | TA_BASELINE, TRANSPARENT, false, false,
         {1000 - (LONG)std::lround(hello / 2.0), 2000}, {1000 - (LONG)std::lround(hello / 2.0) + h, 2000},
         SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT, true, 0, 0, false},
        {"underlined and struck out", u"DejaVu Sans", 0, TA_BASELINE, TRANSPARENT, true, true, {1000, 2000},
         {1000 + h, 2000}, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT, true, 0, 2, false},
        {"opaque background", u"DejaVu Sans", 0, TA_BASELINE, OPAQUE, false, false, {1000, 2000}, {1000 + h, 2000},
         SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT, true, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only() is to see this row's call, so the earlier rows' calls go first.
        g_calls.clear();
        LOGFONTW lf = Font(c.face, -100);
        // Both angles are set alike, so the letters turn together with the line.
        lf.lfEscapement = lf.lfOrientation = c.escapement;
        lf.lfUnderline = c.underline;
        lf.lfStrikeOut = c.strike;
        Select(lf);
        SetTextAlign(dc_, c.align);
        SetBkMode(dc_, c.bkMode);
        SetTextColor(dc_, RGB(255, 0, 0));
        SetBkColor(dc_, RGB(0, 0, 255));
        ASSERT_TRUE(TextOutW(dc_, 1000, 2000, u"Hello", 5)) << GetLastError();
        const TextCall &call = Only();
        EXPECT_EQ(call.glyphs, 5u);
        EXPECT_EQ(call.text, u"Hello");
        EXPECT_EQ(call.accel, c.accel);
        EXPECT_EQ(call.positionsGiven, c.positionsGiven);
        EXPECT_EQ(call.charInc, c.charInc);
        ASSERT_EQ(call.positions.size(), 5u);
        // One pixel is allowed because the host's rounding may differ from the sums made here, as
        // with the halved width of the centred row.
        EXPECT_NEAR(call.positions[0].x, c.first.x, 1);
        EXPECT_NEAR(call.positions[0].y, c.first.y, 1);
        EXPECT_NEAR(call.positions[1].x, c.second.x, 1);
        EXPECT_NEAR(call.positions[1].y, c.second.y, 1);
        EXPECT_EQ(call.extra.size(), c.extras);
        EXPECT_EQ(call.hasOpaque, c.opaque);
        // RGB(255, 0, 0) is the COLORREF 0x000000FF, so red and blue have changed places on the
        // way to the driver.
        EXPECT_EQ(call.fore, 0xFF0000u);  // the device's 0x00RRGGBB
        EXPECT_EQ(call.back, 0x0000FFu);
        // R2_COPYPEN, 0x0D, for the foreground and the background alike.
        EXPECT_EQ(call.mix, 0x0D0Du);
        EXPECT_EQ(call.clip, DC_TRIVIAL);
        // Turned text has its box turned too, so the ascent and descent are compared in y for
        // upright rows only.
        if (c.escapement == 0) {
            // The background box spans the cells from ascent to descent.
            EXPECT_NEAR(call.background.top, call.positions[0].y - ascent, 1);
            EXPECT_NEAR(call.background.bottom, call.positions[0].y + descent, 1);
        }
        if (c.opaque) {
            EXPECT_EQ(call.opaque.left, call.background.left);
            EXPECT_EQ(call.opaque.bottom, call.background.bottom);
        }
        if (c.extras == 2) {
            EXPECT_GT(call.extra[0].top, 2000);     // the underline under the baseline
            EXPECT_LT(call.extra[1].bottom, 2000);  // the strike-out over it
            // The underline covers the string exactly, with no pixel of tolerance.
            EXPECT_EQ(call.extra[0].right - call.extra[0].left, hello);
        }
    }
    Unselect();
}

// Covers ExtTextOutW's own widths, its opaque and clipping rectangle, and the calls that end
// before the driver or fail.
TEST_F(GdiText, WidthsOpaqueAndClippedRectangles)
{
    Select(Font(u"DejaVu Sans", -100));
    // Each width leads from one glyph to the next: 1000 + 30 is 1030, and 40 more is 1070. The
    // last one, 50, only moves the end of the line.
    const INT dx[] = {30, 40, 50};
    RECT box{900, 1800, 1100, 2100};
    // Transparent mode, so the opaque rectangle seen below can only come from ETO_OPAQUE.
    SetBkMode(dc_, TRANSPARENT);
    ASSERT_TRUE(ExtTextOutW(dc_, 1000, 2000, ETO_OPAQUE | ETO_CLIPPED, &box, u"abc", 3, dx));
    const TextCall &call = Only();
    ASSERT_EQ(call.positions.size(), 3u);
    EXPECT_EQ(call.positions[1].x, 1030);
    EXPECT_EQ(call.positions[2].x, 1070);
    EXPECT_EQ(call.accel, static_cast<FLONG>(SO_HORIZONTAL));  // not the font's own placement
    EXPECT_TRUE(call.hasOpaque);
    EXPECT_EQ(call.opaque.left, 900);
    EXPECT_EQ(call.opaque.bottom, 2100);
    // The widths end at 1120, past the box's right edge at 1100, so the clip is a real rectangle
    // and not DC_TRIVIAL.
    EXPECT_EQ(call.clip, DC_RECT);
    EXPECT_EQ(call.clipBounds.right, 1100);
    // Text wholly outside the clip reaches no driver; an empty string draws nothing.
    g_calls.clear();
    RECT away{0, 0, 10, 10};
    EXPECT_TRUE(ExtTextOutW(dc_, 3000, 3000, ETO_CLIPPED, &away, u"abc", 3, nullptr));
    EXPECT_TRUE(TextOutW(dc_, 0, 0, u"", 0));
    EXPECT_TRUE(g_calls.empty());
    // A null string with a count of 3 is an error, unlike the empty string with a count of 0
    // above.
    EXPECT_FALSE(TextOutW(dc_, 0, 0, nullptr, 3));
    // A failing driver fails the call.
    g_answer = FALSE;
    EXPECT_FALSE(TextOutW(dc_, 1000, 2000, u"a", 1));
    Unselect();
}

// Compares the text metrics and a string's extent with OwnFace at the same em of 83, for a
// proportional and a fixed-pitch face.
TEST_F(GdiText, MetricsAndExtentsAreFreeTypes)
{
    for (const char *file : {"DejaVuSans.ttf", "DejaVuSansMono.ttf"}) {
        SCOPED_TRACE(file);
        bool mono = std::string(file).find("Mono") != std::string::npos;
        Select(Font(mono ? u"DejaVu Sans Mono" : u"DejaVu Sans", -83));
        OwnFace own(file, 83);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
        EXPECT_EQ(tm.tmAscent, own.Scaled(own.Os2()->usWinAscent));
        EXPECT_EQ(tm.tmDescent, own.Scaled(own.Os2()->usWinDescent));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // Internal leading is what the cell has beyond the em, here the height less 83.
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 83);
        EXPECT_EQ(tm.tmAveCharWidth, own.Scaled(own.Os2()->xAvgCharWidth));
        EXPECT_EQ(tm.tmMaxCharWidth, own.Scaled(own.face->max_advance_width));
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
        EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, mono);  // the bit means variable pitch
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"Wave, 1.", 8, &size));
        // The expected width is the sum of each character's rounded advance, which must match
        // exactly.
        LONG width = 0;
        for (WCHAR ch : std::u16string(u"Wave, 1."))
            width += own.Advance(ch);
        EXPECT_EQ(size.cx, width);
        EXPECT_EQ(size.cy, tm.tmHeight);
    }
    // A positive height is the cell: ascent and descent together.
    Select(Font(u"DejaVu Sans", 120));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    // The em has to be found from the cell height here, so the rounded ascent and descent may miss
    // 120 by a pixel.
    EXPECT_NEAR(tm.tmHeight, 120, 1);
    Unselect();
}

// Needs no device context, as the mapper is called directly.
class GdiTextFaces : public brtest::RootFixture {};

// Each row is a request and the face it must map to. A missing bold is simulated, as for DejaVu
// Serif; semibold italic Mono takes the real bold file and simulates only the slant. Unknown names
// go by pitch and family, with DejaVu Sans when these say nothing. The _GB2312 request keeps its
// own name although DejaVuSans.ttf draws it.
TEST_F(GdiTextFaces, MappedAsGdisMapperDoes)
{
    struct Case {
        const char16_t *request;
        int weight;
        bool italic;
        BYTE pitchAndFamily;
        const char16_t *fullName;
        bool simBold, simItalic;
        const char *file;
    } cases[] = {
        {u"DejaVu Sans", FW_NORMAL, false, 0, u"DejaVu Sans", false, false, "DejaVuSans.ttf"},
        {u"dejavu sans", FW_BOLD, false, 0, u"DejaVu Sans Bold", false, false, "DejaVuSans-Bold.ttf"},
        {u"DejaVuSansMono", FW_NORMAL, false, 0, u"DejaVu Sans Mono", false, false, "DejaVuSansMono.ttf"},
        {u"DejaVu Serif", FW_BOLD, false, 0, u"DejaVu Serif", true, false, "DejaVuSerif.ttf"},
        {u"DejaVu Sans", FW_NORMAL, true, 0, u"DejaVu Sans", false, true, "DejaVuSans.ttf"},
        {u"DejaVu Sans Mono", FW_SEMIBOLD, true, 0, u"DejaVu Sans Mono Bold", false, true, "DejaVuSansMono-Bold.ttf"},
        {u"Courier New", FW_NORMAL, false, FIXED_PITCH | FF_MODERN, u"DejaVu Sans Mono", false, false,
         "DejaVuSansMono.ttf"},
        {u"Times New Roman", FW_BOLD, false, VARIABLE_PITCH | FF_ROMAN, u"DejaVu Serif", true, false,
         "DejaVuSerif.ttf"},
        {u"Arial", FW_NORMAL, false, VARIABLE_PITCH | FF_SWISS, u"DejaVu Sans", false, false, "DejaVuSans.ttf"},
        {u"Nothing", FW_NORMAL, false, 0, u"DejaVu Sans", false, false, "DejaVuSans.ttf"},
        {u"", FW_NORMAL, false, 0, u"DejaVu Sans", false, false, "DejaVuSans.ttf"},
        {u"\u6977\u4f53_GB2312", FW_BOLD, false, 0, u"\u6977\u4f53_GB2312", true, false, "DejaVuSans.ttf"},
    };
    for (const Case &c : cases) {
        PltMappedFace face;
        ASSERT_TRUE(plt_MapFace(c.request, c.weight, c.italic, c.pitchAndFamily, &face));
        EXPECT_EQ(face.fullName, std::u16string(c.fullName)) << (int)c.pitchAndFamily;
        EXPECT_EQ(face.simBold, c.simBold);
        EXPECT_EQ(face.simItalic, c.simItalic);
        EXPECT_EQ(face.file, plt_BuildFontFile(c.file));
    }
}

// The simulation flags and names chosen for a font must arrive in the driver's FONTOBJ and its
// metrics.
TEST_F(GdiText, SimulatedStylesReachTheFontObject)
{
    struct Case {
        LOGFONTW lf;
        FLONG type;
        const char16_t *family, *face;
    } cases[] = {
        {Font(u"DejaVu Serif", -50, FW_BOLD), FO_TYPE_TRUETYPE | FO_SIM_BOLD, u"DejaVu Serif", u"DejaVu Serif"},
        {Font(u"DejaVu Sans", -50, FW_BOLD, true), FO_TYPE_TRUETYPE | FO_SIM_ITALIC, u"DejaVu Sans",
         u"DejaVu Sans Bold"},
        {Font(u"\u4eff\u5b8b_GB2312", -50, FW_BOLD), FO_TYPE_TRUETYPE | FO_SIM_BOLD, u"\u4eff\u5b8b_GB2312",
         u"\u4eff\u5b8b_GB2312"},
    };
    for (const Case &c : cases) {
        g_calls.clear();
        Select(c.lf);
        ASSERT_TRUE(TextOutW(dc_, 100, 200, u"x", 1));
        // Compared whole, so a needless flag fails as well: DejaVu Sans has a bold file, so its
        // bold italic must show FO_SIM_ITALIC without FO_SIM_BOLD.
        EXPECT_EQ(Only().fontType, c.type);
        EXPECT_EQ(Only().family, std::u16string(c.family));
        EXPECT_EQ(Only().face, std::u16string(c.face));
    }
    Unselect();
}

// Measures a string, then draws it into the measured box and checks that its ink stays there; then
// line breaks, centring and a null string.
TEST_F(GdiText, DrawTextMeasuresTheBoxItsInkFills)
{
    Select(Font(u"DejaVu Sans", -60));
    RECT calc{500, 700, 500, 700};
    // The single ampersand is a prefix and is dropped, and the double one becomes a single
    // character, which leaves the 14 characters of "Measured &text".
    int height = DrawTextW(dc_, u"&Measured &&text", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"Measured &text", 14, &size));
    EXPECT_EQ(height, size.cy);
    EXPECT_EQ(calc.right - calc.left, size.cx);
    EXPECT_EQ(calc.bottom - calc.top, size.cy);
    EXPECT_TRUE(g_calls.empty()) << "DT_CALCRECT draws nothing";
    RECT box = calc;
    EXPECT_EQ(DrawTextW(dc_, u"&Measured &&text", -1, &box, DT_SINGLELINE), height);
    const TextCall &call = Only();
    EXPECT_EQ(call.text, u"Measured &text");
    EXPECT_EQ(call.clip, DC_TRIVIAL);  // the text fits its box
    // Makes sure the loop below has ink boxes to check; with none it would pass without testing
    // anything.
    ASSERT_EQ(call.ink.size(), 14u);
    for (const RECTL &ink : call.ink)
        EXPECT_TRUE(Inside(ink, calc, 1)) << ink.left << "," << ink.top << " " << ink.right << "," << ink.bottom;
    // Without DT_NOPREFIX an ampersand marks; with it the text is as given.
    g_calls.clear();
    RECT lines{0, 0, 0, 0};
    // The line break gives two lines, so the height is twice that of one.
    EXPECT_EQ(DrawTextW(dc_, u"a&b\r\nc", -1, &lines, DT_CALCRECT | DT_NOPREFIX), 2 * size.cy);
    SIZE ab{};
    GetTextExtentPoint32W(dc_, u"a&b", 3, &ab);
    // The rectangle began at 0 and "a&b" is the wider line, so right is its width.
    EXPECT_EQ(lines.right, ab.cx);
    // Centred in a wider box, clipped to it unless DT_NOCLIP.
    RECT wide{0, 0, 4000, 1000};
    EXPECT_EQ(DrawTextW(dc_, u"mid", 3, &wide, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP), size.cy);
    SIZE mid{};
    GetTextExtentPoint32W(dc_, u"mid", 3, &mid);
    ASSERT_EQ(g_calls.size(), 1u);
    // Half the space left over goes before the text: with a width of 100 it would start at 1950.
    EXPECT_EQ(g_calls[0].positions[0].x, (4000 - mid.cx) / 2);
    EXPECT_EQ(DrawTextW(dc_, nullptr, 3, &wide, 0), 0);
    Unselect();
}

// A tab moves the text after it to the next stop past the text before it:
// DT_EXPANDTABS has a stop every eight average characters; TabbedTextOutW takes
// one stop as their interval, several as the stops from its origin.
TEST_F(GdiText, TabsMoveTheTextToTheNextStop)
{
    Select(Font(u"DejaVu Sans", -60));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    SIZE a{}, b{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"a", 1, &a));
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"b", 1, &b));
    // The default stop distance, taken from the same metrics the host reports.
    const LONG eight = 8 * tm.tmAveCharWidth;
    RECT calc{0, 0, 0, 0};
    DrawTextW(dc_, u"a\tb", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    // "a" is narrower than eight average characters, so "b" starts at the first stop and its width
    // ends the line.
    EXPECT_EQ(calc.right, eight + b.cx);
    g_calls.clear();
    RECT box{100, 0, 4000, 1000};
    DrawTextW(dc_, u"a\tb", -1, &box, DT_SINGLELINE | DT_EXPANDTABS);
    // The tab itself is not drawn; the text on either side goes to the driver in a call of its
    // own.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].text, u"a");
    EXPECT_EQ(g_calls[1].text, u"b");
    // The stop counts from the rectangle's left edge at 100, so the distance between the two
    // pieces is the same as in the measured case.
    EXPECT_EQ(g_calls[1].positions[0].x - g_calls[0].positions[0].x, eight);
    struct Case {
        const char16_t *text;
        std::vector<INT> stops;
        LONG width;  // of the whole line, from x
    };
    const Case cases[] = {
        {u"a\tb", {300}, 300 + b.cx},            // one stop: the interval
        {u"a\t\tb", {300}, 600 + b.cx},         // two tabs: two intervals
        {u"a\tb", {a.cx - 1, 700}, 700 + b.cx}, // a stop not past the text is passed over
        {u"a\tb\tb", {200, 500}, 500 + b.cx},  // each tab to its stop
        {u"a\tb", {}, eight + b.cx},            // none: every eight characters
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(i);
        // The origin equals the starting x of 50, so the expected widths can be written straight
        // from the stops.
        LONG answer = TabbedTextOutW(dc_, 50, 0, c.text, (int)std::u16string(c.text).size(), (int)c.stops.size(),
                                     c.stops.data(), 50);
        // The answer packs the width into its low word and the height into its high word.
        EXPECT_EQ(LOWORD(answer), c.width);
        EXPECT_EQ(HIWORD(answer), tm.tmHeight);
    }
    // The stops count from the origin, not from where the text starts.
    const INT stops[] = {400, 900};
    // The text starts 100 past the origin, so the stop at 400 is 300 along the line, and the width
    // of "b" follows.
    EXPECT_EQ(LOWORD(TabbedTextOutW(dc_, 100, 0, u"a\tb", 3, 2, stops, 0)), 400 - 100 + b.cx);
    EXPECT_EQ(TabbedTextOutW(dc_, 0, 0, nullptr, 3, 0, nullptr, 0), 0);
    Unselect();
}

// DT_WORDBREAK breaks a line between words where the next word would pass
// the rectangle's right edge, dropping the spaces at the break; a word wider
// than the rectangle stands alone on its line, and DT_CALCRECT then widens
// the rectangle to it. Without the flag, or with DT_SINGLELINE, the line stays whole.
TEST_F(GdiText, DrawTextBreaksLinesBetweenWords)
{
    Select(Font(u"DejaVu Sans", -60));
    // Returns the whole SIZE; the callers pick cx or cy.
    auto width = [&](const char16_t *text) {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(dc_, text, (int)std::u16string(text).size(), &size));
        return size;
    };
    const LONG lineHeight = width(u"one").cy;
    const LONG twoWords = width(u"one two").cx, all = width(u"one two  three").cx;
    // The first row's box is one pixel wider than two words. It tests a break only if the whole
    // string does not fit there.
    ASSERT_LT(twoWords + 1, all);
    struct Case {
        const char *name;
        LONG boxWidth;
        UINT format;
        std::vector<std::u16string> lines;
        // Can be more than boxWidth: with a box of 1 it is the widest word, and with no breaking
        // the whole line.
        LONG calcWidth;  // DT_CALCRECT's width
    } cases[] = {
        {"the third word passes the edge", twoWords + 1, DT_WORDBREAK, {u"one two", u"three"}, twoWords},
        {"a box narrower than any word", 1, DT_WORDBREAK, {u"one", u"two", u"three"}, width(u"three").cx},
        {"a box the text fits stays one line", all, DT_WORDBREAK, {u"one two  three"}, all},
        {"no DT_WORDBREAK", 1, 0, {u"one two  three"}, all},
        {"DT_SINGLELINE wins", 1, DT_WORDBREAK | DT_SINGLELINE, {u"one two  three"}, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LONG height = lineHeight * (LONG)c.lines.size();
        // Starts with no height, so the bottom edge afterwards is the measured one.
        RECT calc{100, 200, 100 + c.boxWidth, 200};
        g_calls.clear();
        EXPECT_EQ(DrawTextW(dc_, u"one two  three", -1, &calc, c.format | DT_CALCRECT), height);
        EXPECT_EQ(calc.right - calc.left, c.calcWidth);
        EXPECT_EQ(calc.bottom - calc.top, height);
        EXPECT_TRUE(g_calls.empty());
        RECT box{100, 200, 100 + c.boxWidth, 2000};
        // DT_NOCLIP, so that the boxes one pixel wide do not clip the words away before the driver
        // sees them.
        EXPECT_EQ(DrawTextW(dc_, u"one two  three", -1, &box, c.format | DT_NOCLIP), height);
        // One driver call for each line, so the calls can be matched with the expected lines by
        // index.
        ASSERT_EQ(g_calls.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); i++) {
            EXPECT_EQ(g_calls[i].text, c.lines[i]) << i;
            ASSERT_FALSE(g_calls[i].positions.empty());
            EXPECT_EQ(g_calls[i].positions[0].x, g_calls[0].positions[0].x) << "each line from the left edge";
            EXPECT_EQ(g_calls[i].positions[0].y - g_calls[0].positions[0].y, lineHeight * (LONG)i) << i;
        }
    }
    Unselect();
}

// Follows the count of live fonts while fonts are selected, saved with a context and released, and
// expects it back at its start.
TEST_F(GdiText, FontHandlesAreCountedAndHeld)
{
    size_t before = plt_GdiObjectCount(PLT_GDI_FONT);
    LOGFONTW lf = Font(u"DejaVu Sans", -40);
    HFONT a = CreateFontIndirectW(&lf), b = CreateFontIndirectW(&lf);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_FONT), before + 2);
    EXPECT_EQ(plt_GdiObjectKind(a), PLT_GDI_FONT);
    EXPECT_EQ(SelectObject(dc_, a), GetStockObject(SYSTEM_FONT));  // a context starts with the system font
    EXPECT_FALSE(DeleteObject(a)) << "a selected font stays";
    ASSERT_EQ(SaveDC(dc_), 1);
    EXPECT_EQ(SelectObject(dc_, b), a);
    EXPECT_FALSE(DeleteObject(a)) << "a saved state holds it";
    // Restoring selects the first font again, which lets go of the second, so the second can be
    // deleted next.
    EXPECT_TRUE(RestoreDC(dc_, -1));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    // The desktop window's context measures with a font and lets it go when given back.
    HDC screen = GetDC(GetDesktopWindow());
    ASSERT_NE(screen, nullptr);
    LOGFONTW small = Font(u"DejaVu Sans", -16);
    HFONT c = CreateFontIndirectW(&small);
    SelectObject(screen, c);
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(screen, &tm));
    EXPECT_EQ(tm.tmDigitizedAspectY, 96);
    EXPECT_FALSE(TextOutW(screen, 0, 0, u"a", 1)) << "it draws nothing";
    // Releasing the window's context drops its hold on the small font; the delete that follows
    // succeeds for that reason.
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), screen), 1);
    EXPECT_TRUE(DeleteObject(c));
    // The font was selected without Select, so it is handed over here for Unselect to free.
    selected_ = a;
    Unselect();
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_FONT), before);
}

// One font stays selected while the face list under it changes; the calls that need its face must
// then fail with the error that fits the list.
TEST_F(GdiText, FaceListsThatCannotDrawGiveErrors)
{
    struct Case {
        const char *list;
        DWORD error;
    } cases[] = {
        {"Arial|Arial|Regular|truetype\n", ERROR_FILE_NOT_FOUND},  // no face has a file
        {"Broken|Broken|Regular|truetype|0|/dev/null\n", ERROR_INVALID_DATA},
        {"Missing|Missing|Regular|truetype|0|nothing-here.ttf\n", ERROR_INVALID_DATA},
    };
    // Making and selecting the font succeeds; the errors come only when a call needs the face.
    Select(Font(u"Broken", -40));
    for (const Case &c : cases) {
        ASSERT_TRUE(plt_SetFontList(c.list));
        // Clears the error, so that the value read below was set by this TextOutW.
        SetLastError(0);
        EXPECT_FALSE(TextOutW(dc_, 10, 10, u"a", 1));
        EXPECT_EQ(GetLastError(), c.error) << c.list;
        TEXTMETRICW tm{};
        EXPECT_FALSE(GetTextMetricsW(dc_, &tm));
        SIZE size{};
        EXPECT_FALSE(GetTextExtentPoint32W(dc_, u"a", 1, &size));
        RECT r{0, 0, 100, 100};
        EXPECT_EQ(DrawTextW(dc_, u"a", 1, &r, DT_CALCRECT), 0);
    }
    // The failures come before the driver is called.
    EXPECT_TRUE(g_calls.empty());
    Unselect();
}
