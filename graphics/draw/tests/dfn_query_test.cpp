// The font queries and the device-font record helpers on a printer whose
// model has four device fonts: a Shift-JIS face without an extent table, a
// second record of that face (not offered), a face an installed family
// shadows (not offered) and a Western face with widths and kerning pairs.
// Face n of every query is the n-th offered font.
#include "draw/dfn.h"
#include "draw/dfn_query.h"
#include "gdv_testing.h"
#include "mdc.h"
#include "plt/ddi.h"
#include "plt/fontobj.h"
#include "plt/fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace gdvtest;

namespace {

// Checks which of a printer model's fonts a driver offers and how it answers metrics, kerning,
// glyph-set and width queries about them. The four records below are spliced into an existing
// model, which the fixture compiles, writes to the driver directory and binds to a test printer
// before enabling it; the device handle that results is what the tests query and is released at
// teardown. Face numbers are not record ids: with one family shadowed and one record a repeat,
// faces 1 and 2 stand for records 1 and 4, and face 3 lies beyond the end.
const char kFonts[] =
    "  - type: font\n"
    "    id: 1\n"
    "    name: Brenna Gothic\n"
    "    familyName: Brenna Gothic\n"
    "    metrics: {charset: 128, pitchAndFamily: 0x30, averageWidth: 500, maxWidth: 1000, firstChar: 32,\n"
    "              lastChar: 255, face: Brenna Gothic, family: Brenna Gothic, fontId: 1C}\n"
    "  - type: font\n"
    "    id: 2\n"
    "    name: Brenna Gothic\n"
    "    familyName: Brenna Gothic\n"
    "    metrics: {charset: 128, pitchAndFamily: 0x30, maxWidth: 1000, firstChar: 32, lastChar: 255,\n"
    "              face: Brenna Gothic, family: Brenna Gothic, weight: 700}\n"
    "  - type: font\n"
    "    id: 3\n"
    "    name: Shadow Sans\n"
    "    familyName: Shadow Sans\n"
    "    metrics: {face: Shadow Sans, family: Shadow Sans}\n"
    "  - type: font\n"
    "    id: 4\n"
    "    name: Brenna Roman\n"
    "    familyName: Brenna Roman\n"
    "    metrics: {charset: 0, pitchAndFamily: 0x11, averageWidth: 450, maxWidth: 800, firstChar: 65,\n"
    "              lastChar: 67, defaultChar: 1, face: Brenna Roman, family: Brenna, widths: [700, 600, 500],\n"
    "              kernPairs: [[65, 86, -80], [84, 111, -60]], fontId: 4d,\n"
    "              extended: {underlineOffset: 100, underlineWidth: 50, strikeOutWidth: 0, lowerCaseAscent: 500}}\n";

std::string ModelSource()
{
    std::ifstream in(std::string(BRENNA_MODEL_SOURCES) + "/brk2040.yaml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    // The insertion point is just past the nine characters of this key line, so the fonts come
    // ahead of the model's own records. An unreadable source gives an empty string, which has no
    // such line and is returned without the fonts.
    size_t at = source.find("records:\n");
    if (at != std::string::npos)
        source.insert(at + 9, kFonts);
    return source;
}

class FontQueries : public DriverFixture {
protected:
    // The order matters: the model file must exist before a printer names it, and the printer
    // before it is enabled. A failed assertion here skips the test body but still runs TearDown.
    void SetUp() override
    {
        DriverFixture::SetUp();
        // The first entry has the family name of record 3 and so shadows it; Arial matches none of
        // the four records.
        ASSERT_TRUE(plt_SetFontList("Shadow Sans|Shadow Sans|Regular|truetype\n"
                                    "Arial|Arial|Regular|truetype\n"));
        MbdModel model;
        std::vector<std::string> warnings;
        MdcError error;
        ASSERT_TRUE(mdc_CompileText(ModelSource(), "fonttest.ddd", model, warnings, error))
            << error.line << ": " << error.message;
        std::string why;
        ASSERT_TRUE(mbd_WriteFiles(model, brtest::DriverDirectoryHostPath() + "/fonttest.ddd", &why)) << why;
        ASSERT_TRUE(plt_AddTestPrinter(u"font test", u"brenna fonttest", u"fonttest.ddd"));
        pdev_ = Enable(nullptr, Printer(u"font test"), u"font test");
        ASSERT_NE(pdev_, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        // The handle is still null when SetUp stopped before Enable succeeded.
        if (pdev_)
            DrvDisablePDEV(pdev_);
        DriverFixture::TearDown();
    }
    Pdev *P() { return reinterpret_cast<Pdev *>(pdev_); }
    // The name's position is a byte offset from the start of the metrics, so it is added to a BYTE
    // pointer before the cast to characters.
    static std::string Face(const IFIMETRICS *ifi)
    {
        return brtest::U8(reinterpret_cast<const WCHAR *>(reinterpret_cast<const BYTE *>(ifi) + ifi->dpwszFaceName));
    }
    DHPDEV pdev_ = nullptr;
};

TEST_F(FontQueries, OfferedFontsAreListedOnceAndNotShadowed)
{
    DWORD count = 0;
    ASSERT_EQ(dfn_CountDeviceFonts(P(), &count), 1);
    EXPECT_EQ(count, 4u);
    // Five entries hold the four record ids and the terminating 0. The vectors below read one
    // entry past the returned count so that the terminator is compared too.
    DWORD offered[5], all[5], offeredCount = 0, allCount = 0;
    ASSERT_EQ(dfn_ListDeviceFonts(P(), offered, &offeredCount, all, &allCount), 1);
    EXPECT_EQ(std::vector<DWORD>(offered, offered + offeredCount + 1), (std::vector<DWORD>{1, 4, 0}));
    EXPECT_EQ(std::vector<DWORD>(all, all + allCount + 1), (std::vector<DWORD>{1, 2, 3, 4, 0}));
    // The listing must leave no window DC open behind it.
    EXPECT_EQ(plt_OpenWindowDcCount(), 0u);
    // Without the installed family the shadowed face is offered too.
    ASSERT_EQ(dfn_ListDeviceFontsWith(P(), nullptr, offered, &offeredCount, all, &allCount), 1);
    EXPECT_EQ(std::vector<DWORD>(offered, offered + offeredCount + 1), (std::vector<DWORD>{1, 3, 4, 0}));

    // The three fonts just listed without installed families went to the caller's arrays; the
    // device itself still counts two.
    ASSERT_EQ(P()->deviceFontCount, 2u);
    struct Face {
        ULONG face;
        const char *name;
        BYTE charset, pitch;
        WORD weight;
    };
    // Face 2 is record 4, as records 2 and 3 are not offered. Neither record 1 nor record 4 gives
    // a weight and 400 is expected for both; 700 at face 1 would mean that the repeated record had
    // been taken.
    for (const Face &f : {Face{1, "Brenna Gothic", 128, 0x30, 400}, Face{2, "Brenna Roman", 0, 0x11, 400}}) {
        const FontFaceEntry *entry = dfn_FaceEntry(P(), f.face);
        ASSERT_NE(entry, nullptr) << f.name;
        EXPECT_EQ(brtest::U8(entry->faceName), f.name);
        EXPECT_EQ(entry->charset, f.charset) << f.name;
        EXPECT_EQ(entry->pitchAndFamily, f.pitch) << f.name;
        EXPECT_EQ(entry->weight, f.weight) << f.name;
    }
}

TEST_F(FontQueries, QueryFontByFace)
{
    struct Case {
        ULONG face;
        const char *name;  // null: refused
    };
    // Faces count from 1, so 0 and 3 are the nearest numbers outside the two offered fonts, and
    // the largest ULONG is the far end.
    for (const Case &c : {Case{0, nullptr}, Case{1, "Brenna Gothic"}, Case{2, "Brenna Roman"}, Case{3, nullptr},
                          Case{0xFFFFFFFF, nullptr}}) {
        // A value other than 0 shows that the call itself stores the 0, which it must do for
        // refused faces as well.
        ULONG_PTR id = 77;
        SetLastError(0);
        PIFIMETRICS ifi = DrvQueryFont(pdev_, 0, c.face, &id);
        EXPECT_EQ(id, 0u) << c.face;
        if (!c.name) {
            EXPECT_EQ(ifi, nullptr) << c.face;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.face;
            continue;
        }
        ASSERT_NE(ifi, nullptr) << c.face;
        EXPECT_EQ(Face(ifi), c.name);
    }
    EXPECT_EQ(DrvQueryFont(nullptr, 0, 1, nullptr), nullptr);
}

TEST_F(FontQueries, QueryFontTreeByMode)
{
    // Preset to a value other than 0, so that the check after the first query proves a write.
    ULONG_PTR id = 5;
    // Kerning pairs: the Western face's two pairs and the terminating entry.
    auto *pairs = static_cast<FD_KERNINGPAIR *>(DrvQueryFontTree(pdev_, 0, 2, QFT_KERNPAIRS, &id));
    EXPECT_EQ(id, 0u);
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs[0].wcFirst, u'A');
    EXPECT_EQ(pairs[0].wcSecond, u'V');
    EXPECT_EQ(pairs[0].fwdKern, -80);
    EXPECT_EQ(pairs[1].wcFirst, u'T');
    EXPECT_EQ(pairs[2].wcFirst, 0);
    // Record 1 has no kerning pairs, so this valid face still gives a null result.
    EXPECT_EQ(DrvQueryFontTree(pdev_, 0, 1, QFT_KERNPAIRS, &id), nullptr);
    // Glyph sets: the default one for the Western face, the resource's for Shift-JIS.
    EXPECT_EQ(DrvQueryFontTree(pdev_, 0, 2, QFT_GLYPHSET, &id), gdv_DefaultGlyphSet());
    auto *sjis = static_cast<const FD_GLYPHSET *>(DrvQueryFontTree(pdev_, 0, 1, QFT_GLYPHSET, &id));
    ASSERT_NE(sjis, nullptr);
    EXPECT_EQ(sjis, DrvQueryFontTree(pdev_, 0, 1, QFT_GLYPHSET, &id)) << "the copy is kept";
    EXPECT_EQ(sjis->flAccel, static_cast<FLONG>(GS_16BIT_HANDLES));
    EXPECT_GT(sjis->cRuns, 1u);
    // Hiragana A (U+3042) is 0x82A0, half-width katakana A (U+FF71) 0xB1, 'A' itself.
    auto handle = [&](WCHAR c) -> HGLYPH {
        for (ULONG r = 0; r < sjis->cRuns; r++) {
            const WCRUN &run = sjis->awcrun[r];
            if (c >= run.wcLow && c < run.wcLow + run.cGlyphs)
                return run.phg[c - run.wcLow];
        }
        return 0;
    };
    EXPECT_EQ(handle(u'\u3042'), 0x82A0u);
    EXPECT_EQ(handle(u'\uFF71'), 0xB1u);
    EXPECT_EQ(handle(u'A'), 0x41u);
    // The last run's handles must end exactly where the stated size ends, so a size that is too
    // small or too large shows up here.
    const BYTE *end = reinterpret_cast<const BYTE *>(sjis) + sjis->cjThis;
    const WCRUN &last = sjis->awcrun[sjis->cRuns - 1];
    EXPECT_EQ(reinterpret_cast<const BYTE *>(last.phg + last.cGlyphs), end);
    // Other modes and faces are refused.
    for (auto [face, mode] : {std::pair<ULONG, ULONG>{1, QFT_LIGATURES}, {1, 0}, {1, 4}, {0, QFT_GLYPHSET},
                              {3, QFT_KERNPAIRS}}) {
        SetLastError(0);
        EXPECT_EQ(DrvQueryFontTree(pdev_, 0, face, mode, &id), nullptr) << face << " " << mode;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << face << " " << mode;
    }
}

TEST_F(FontQueries, AdvanceWidthsAreRefusedWithoutTheirArguments)
{
    // Made without a transform, which the last row of the table depends on. Face 2 itself is
    // valid, so the other rows using this font fail for the argument they name.
    auto font = plt_MakeFontObject(2, nullptr);
    HGLYPH glyphs[2] = {'A', 'B'};
    USHORT widths[2] = {};
    struct Case {
        const char *name;
        FONTOBJ *font;
        ULONG mode;
        HGLYPH *glyphs;
        USHORT *widths;
        ULONG count;
        // True where the refusal must also set ERROR_INVALID_PARAMETER; where it is false, the
        // last error is not looked at.
        bool error;
    };
    auto other = plt_MakeFontObject(3, nullptr);
    const Case cases[] = {
        {"mode 2", font.get(), 2, glyphs, widths, 2, true},
        {"no font", nullptr, QAW_GETWIDTHS, glyphs, widths, 2, true},
        {"no glyphs", font.get(), QAW_GETWIDTHS, nullptr, widths, 2, true},
        {"no widths", font.get(), QAW_GETWIDTHS, glyphs, nullptr, 2, true},
        {"a face beyond the offered fonts", other.get(), QAW_GETWIDTHS, glyphs, widths, 2, true},
        {"no transform", font.get(), QAW_GETEASYWIDTHS, glyphs, widths, 2, false},
    };
    for (const Case &c : cases) {
        SetLastError(0);
        EXPECT_FALSE(DrvQueryAdvanceWidths(pdev_, c.font, c.mode, c.glyphs, c.widths, c.count)) << c.name;
        if (c.error) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
        }
    }
    // With no glyphs to measure the call succeeds, even though this font has no transform.
    EXPECT_TRUE(DrvQueryAdvanceWidths(pdev_, font.get(), QAW_GETWIDTHS, glyphs, widths, 0));
    EXPECT_FALSE(DrvQueryAdvanceWidths(nullptr, font.get(), QAW_GETWIDTHS, glyphs, widths, 2));
}

// A font transform of 10 points at 600 dpi: 1000 notional units to 83.3 dots.
PltDdiOwner<XFORMOBJ> TenPoints()
{
    // Ten points are 10/72 inch, or 83.33 dots at 600 dpi; divided by 1000 this gives 0.0833 dots
    // per notional unit, used on both axes.
    const FLOATL s = 600.0f * 10.0f / 72.0f / 1000.0f;
    return plt_MakeXform(XFORML{s, 0, 0, s, 0, 0});
}

TEST_F(FontQueries, AdvanceWidthsRoundedToWholeDotsIn28_4)
{
    auto xform = TenPoints();
    ASSERT_TRUE(xform);
    auto western = plt_MakeFontObject(2, xform.get());
    auto gothic = plt_MakeFontObject(1, xform.get());
    // s = |(4096, 0)| x 0.0833 in 28.4 = 5461; ((5461 w) >> 12) + 8, the low four bits cleared.
    struct Case {
        FONTOBJ *font;
        HGLYPH glyph;
        USHORT width;
    };
    // For 'A', (5461 x 700) >> 12 = 933; adding 8 gives 941, and clearing the low four bits leaves
    // 928 = 58 x 16. The average 450 gives 599, then 607, then 592 = 37 x 16. 'Z' lies past
    // lastChar 67 and takes the default character, whose number 1 counts from firstChar and so
    // means 'B', width 600.
    const Case cases[] = {
        {western.get(), 'A', 58 * 16},    // 700 x 0.0833 = 58.3 dots
        {western.get(), 'C', 42 * 16},    // 500: 41.7
        {western.get(), 'Z', 50 * 16},    // the default character's width, 600: 50
        {western.get(), 0x8140, 37 * 16}, // not in the table: the average, 450: 37.4
        {gothic.get(), 'A', 42 * 16},     // no extent table: the average, 500
    };
    for (const Case &c : cases) {
        // The query takes a pointer to non-const glyphs, so the table's constant value is copied
        // first.
        HGLYPH glyph = c.glyph;
        USHORT width = 0xFFFF;
        ASSERT_TRUE(DrvQueryAdvanceWidths(pdev_, c.font, QAW_GETWIDTHS, &glyph, &width, 1)) << c.glyph;
        EXPECT_EQ(width, c.width) << c.glyph;
    }
}

TEST_F(FontQueries, FontDataByMode)
{
    auto xform = TenPoints();
    ASSERT_TRUE(xform);
    auto font = plt_MakeFontObject(2, xform.get());
    // Larger than the 124-byte record, which leaves bytes behind it where an overrun would show.
    BYTE buffer[200];
    struct Case {
        const char *name;
        PVOID buffer;
        ULONG size;
        LONG answer;
    };
    const Case cases[] = {
        {"no buffer: the size", nullptr, 0, 124},
        {"a smaller buffer", buffer, 123, -1},
        {"the record's size", buffer, 124, 124},
        {"a larger buffer", buffer, sizeof buffer, 124},
    };
    for (const Case &c : cases) {
        // Refilled for each case, so that bytes the call leaves alone can be told from those it
        // writes.
        std::memset(buffer, 0xCD, sizeof buffer);
        EXPECT_EQ(DrvQueryFontData(pdev_, font.get(), QFD_MAXEXTENTS, 0, nullptr, c.buffer, c.size), c.answer)
            << c.name;
        if (c.buffer && c.answer < 0) {
            EXPECT_EQ(buffer[0], 0xCD) << c.name << ": nothing written";
        }
        if (c.buffer && c.size > 124) {
            EXPECT_EQ(buffer[124], 0xCD) << c.name << ": nothing written past the record";
        }
    }
    // The buffer still holds the answer to the last row, so that row must remain one that succeeds
    // with a buffer. The copy avoids reading the structure through a byte array that may not be
    // aligned for it.
    FD_DEVICEMETRICS m;
    std::memcpy(&m, buffer, sizeof m);
    // 66.7 dots round to 67, held in 28.4 as 67 x 16; the line thicknesses below are plain dots.
    EXPECT_EQ(m.fxMaxAscender, 67 * 16);  // 800 x 0.0833
    EXPECT_EQ(m.ptlULThickness.y, 4);     // 50 x 0.0833, rounded
    EXPECT_EQ(m.ptlSOThickness.y, 1) << "a line at least one dot thick";
    EXPECT_FLOAT_EQ(m.pteBase.x, 1.0f);

    GLYPHDATA data;
    // The fill makes the null bitmap pointer checked below something the call has to write.
    std::memset(&data, 0xCD, sizeof data);
    EXPECT_EQ(DrvQueryFontData(pdev_, font.get(), QFD_GLYPHANDBITMAP, 'A', &data, nullptr, 0), 0);
    EXPECT_EQ(data.hg, static_cast<HGLYPH>('A'));
    // The same 58 dots that the advance-width query gives for this glyph and transform.
    EXPECT_EQ(data.fxD, 58 * 16);
    EXPECT_EQ(data.fxInkTop, 67 * 16);
    EXPECT_EQ(data.gdf.pgb, nullptr);
    // The font, glyph and buffers are all valid here, so the mode alone causes the refusal.
    for (ULONG mode : {2u, 4u, 0u})
        EXPECT_EQ(DrvQueryFontData(pdev_, font.get(), mode, 'A', &data, buffer, sizeof buffer), -1) << mode;
    auto beyond = plt_MakeFontObject(3, xform.get());
    SetLastError(0);
    EXPECT_EQ(DrvQueryFontData(pdev_, beyond.get(), QFD_MAXEXTENTS, 0, nullptr, buffer, sizeof buffer), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
