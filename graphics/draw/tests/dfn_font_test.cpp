// Device fonts: a device-font record (built by the model builder from its
// fields) into its metrics block: the width table, the IFIMETRICS field by
// field with its names and simulations, PANOSE by family, kerning pairs
// through the record's code page, the block's layout, the glyph-set copy and
// its rebasing, and the damaged records and glyph sets that are refused
// without a read past their bytes.
#include <windows.h>
#include <winddi.h>

#include "draw/dfn.h"
#include "mbd_font.h"
#include "root_fixture.h"
#include "utf16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A proportional Western record: widths from 'A' (65) to 'E' (69).
MbdFontMetrics Western()
{
    // The base record that the tests alter one field at a time, so changing a number here shifts
    // expected values across the file. defaultChar and breakChar count from firstChar: 2 means 65
    // + 2 = 67, 'C', and 0 means 65, 'A'. An averageWidth of 0 asks for the mean of the width
    // table.
    MbdFontMetrics m;
    m.vertRes = 300;
    m.horzRes = 600;
    m.ascent = 750;
    m.internalLeading = 150;
    m.externalLeading = 200;
    m.weight = 700;
    m.charset = 0;
    m.pitchAndFamily = 0x21;
    m.averageWidth = 0;
    m.maxWidth = 900;
    m.firstChar = 65;
    m.lastChar = 69;
    m.defaultChar = 2;
    m.breakChar = 0;
    m.face = "Brenna Sans";
    m.family = "Brenna";
    // One width for each code from firstChar to lastChar, five for 65 to 69. The fourth has its
    // high bit set, which the width table must read as 0.
    m.widths = {600, 700, 800, 0x8000, 500};
    // The tests reach into these 26 values by position: [7] is the cap height, [8] the x-height,
    // [9] the lower-case ascent, [11] the slant, [17] the underline width and [23] the strike-out
    // width. Inserting a value would shift those meanings.
    m.extended = {52, 240, 0, 1000, 4, 1000, 1000, 700, 500, 720, 210, 0, -340, 140, 510, 520,
                  100, 75, 0, 0, 0, 0, 260, 45, 0, 0};
    m.fontId = "2a";
    return m;
}

// Copies the builder's result into a plain byte vector, so that the damage cases can resize it and
// overwrite single bytes.
std::vector<BYTE> Bytes(const MbdFontMetrics &m)
{
    MbdBytes b = mbd_BuildFontMetrics(m);
    return std::vector<BYTE>(b.begin(), b.end());
}

// The block of a record (process heap), freed with the test.
struct Block {
    // Stays null when the record is refused, so a test asserts it non-null before calling ifi() or
    // Name(). The Block is the one owner: an implicit copy would share the pointer and free it a
    // second time.
    DeviceFontBlock *block = nullptr;
    // The record may be a temporary that dies with the declaration, as in Block b(Bytes(m)). The
    // block must therefore stand on its own bytes afterwards.
    explicit Block(const std::vector<BYTE> &record)
        : block(dfn_ConvertFontRecord(nullptr, record.data(), static_cast<DWORD>(record.size())))
    {
    }
    ~Block() { dfn_FreeFontBlock(nullptr, block); }
    IFIMETRICS *ifi() const { return dfn_BlockMetrics(block); }
    // The offset counts in bytes from the start of the IFIMETRICS, not from the start of the
    // block, which is why the pointer is cast to BYTE before adding. The text comes back narrow so
    // that it compares with ordinary literals.
    std::string Name(PTRDIFF at) const
    {
        return brtest::U8(reinterpret_cast<const WCHAR *>(reinterpret_cast<const BYTE *>(ifi()) + at));
    }
};

class DeviceFont : public brtest::RootFixture {};

TEST_F(DeviceFont, WidthTables)
{
    struct Case {
        const char *name;
        std::function<void(MbdFontMetrics &)> change;
        // A sample of codes rather than the full 256: the ends of the table, the neighbours of the
        // record's range, and the codes inside it.
        std::vector<std::pair<int, WORD>> expect;  // code, width
    };
    // Codes outside 65 to 69 take the default character's width, widths[2] = 800, so 64 and 70
    // read 800. Without a table the maximum width fills in: whole for a single-byte charset,
    // halved and rounded down for a double-byte one, so 101 gives 50 under charset 136 but 101
    // under charset 238.
    const Case cases[] = {
        {"extent table: default first, then the table, a high bit read as 0", [](MbdFontMetrics &) {},
         {{0, 800}, {64, 800}, {65, 600}, {66, 700}, {67, 800}, {68, 0}, {69, 500}, {70, 800}, {255, 800}}},
        {"no table: the maximum width", [](MbdFontMetrics &m) { m.widths.clear(); m.maxWidth = 100; },
         {{0, 100}, {65, 100}, {255, 100}}},
        {"no table, Shift-JIS: half the maximum",
         [](MbdFontMetrics &m) { m.widths.clear(); m.maxWidth = 100; m.charset = 128; },
         {{0, 50}, {128, 50}, {255, 50}}},
        {"no table, the other double-byte charsets: half",
         [](MbdFontMetrics &m) { m.widths.clear(); m.maxWidth = 101; m.charset = 136; }, {{7, 50}}},
        {"no table, a single-byte charset 238: whole",
         [](MbdFontMetrics &m) { m.widths.clear(); m.maxWidth = 101; m.charset = 238; }, {{7, 101}}},
    };
    for (const Case &c : cases) {
        MbdFontMetrics m = Western();
        c.change(m);
        std::vector<BYTE> record = Bytes(m);
        WORD widths[256];
        // Fills the array with 0xEEEE entries, so a code the builder fails to write shows up as a
        // wrong width instead of passing by chance on leftover stack contents.
        std::memset(widths, 0xEE, sizeof widths);
        ASSERT_TRUE(dfn_BuildWidthTable(widths, record.data(), static_cast<DWORD>(record.size()))) << c.name;
        for (auto [code, width] : c.expect)
            EXPECT_EQ(widths[code], width) << c.name << ", code " << code;
        Block b(record);
        ASSERT_NE(b.block, nullptr) << c.name;
        // The conversion must store the same 256 widths as the direct call, so the two entry
        // points cannot drift apart unnoticed.
        EXPECT_EQ(std::memcmp(b.block->widths, widths, sizeof widths), 0) << c.name;
    }
}

TEST_F(DeviceFont, IfiMetricsFields)
{
    Block b(Bytes(Western()));
    ASSERT_NE(b.block, nullptr);
    const IFIMETRICS &i = *b.ifi();
    // The face has 11 characters, the family 6: areas of (2 x 11 + 5) and
    // (2 x 6 + 5) bytes rounded down to a multiple of 4, 24 and 16.
    struct Field {
        const char *name;
        // Wide enough for both the signed and the unsigned fields, so negative descenders and
        // unsigned flags go through one comparison.
        long long actual, expected;
    };
    // The names start at 192, and the unique name shares the face name's offset. The face takes 24
    // bytes, so the family starts at 216. The style name points at the family's terminator, 216 +
    // 2 x 6 = 228, and so reads as empty. The simulations follow at 232 and take 72 bytes, 304 in
    // total. The line gap is external minus internal leading, 200 - 150 = 50, and the strike-out
    // position is half the lower-case ascent, 720 / 2 = 360.
    const Field fields[] = {
        {"cjThis", i.cjThis, 192 + 24 + 16 + 72},
        {"cjIfiExtra", i.cjIfiExtra, 0},
        {"dpwszFaceName", i.dpwszFaceName, 192},
        {"dpwszUniqueName", i.dpwszUniqueName, 192},
        {"dpwszFamilyName", i.dpwszFamilyName, 216},
        {"dpwszStyleName", i.dpwszStyleName, 216 + 12},
        {"dpFontSim", i.dpFontSim, 232},
        {"lEmbedId", i.lEmbedId, 0},
        {"lCharBias", i.lCharBias, 0},
        {"dpCharSets", i.dpCharSets, 0},
        {"jWinCharSet", i.jWinCharSet, 0},
        {"jWinPitchAndFamily", i.jWinPitchAndFamily, 0x22},
        {"usWinWeight", i.usWinWeight, 700},
        {"flInfo", i.flInfo, 0x82010},
        {"fsSelection", i.fsSelection, 0},
        {"fsType", i.fsType, FM_NO_EMBEDDING},
        {"fwdUnitsPerEm", i.fwdUnitsPerEm, 1000},
        {"fwdLowestPPEm", i.fwdLowestPPEm, 4},
        {"fwdWinAscender", i.fwdWinAscender, 750},
        {"fwdMacAscender", i.fwdMacAscender, 750},
        {"fwdTypoAscender", i.fwdTypoAscender, 750},
        {"fwdWinDescender", i.fwdWinDescender, 400},
        {"fwdMacDescender", i.fwdMacDescender, -400},
        {"fwdTypoDescender", i.fwdTypoDescender, -400},
        {"fwdMacLineGap", i.fwdMacLineGap, 50},
        {"fwdTypoLineGap", i.fwdTypoLineGap, 50},
        // The mean of 600, 700, 800, 0 and 500, rounded.
        {"fwdAveCharWidth", i.fwdAveCharWidth, 520},
        {"fwdMaxCharInc", i.fwdMaxCharInc, 900},
        {"fwdCapHeight", i.fwdCapHeight, 700},
        {"fwdXHeight", i.fwdXHeight, 500},
        {"fwdSubscriptXSize", i.fwdSubscriptXSize, 0},
        {"fwdSubscriptYSize", i.fwdSubscriptYSize, 520},
        {"fwdSubscriptYOffset", i.fwdSubscriptYOffset, 140},
        {"fwdSuperscriptYSize", i.fwdSuperscriptYSize, 510},
        {"fwdSuperscriptYOffset", i.fwdSuperscriptYOffset, -340},
        {"fwdUnderscoreSize", i.fwdUnderscoreSize, 75},
        {"fwdUnderscorePosition", i.fwdUnderscorePosition, -37},
        {"fwdStrikeoutSize", i.fwdStrikeoutSize, 45},
        {"fwdStrikeoutPosition", i.fwdStrikeoutPosition, 360},
        {"chFirstChar", i.chFirstChar, 65},
        {"chLastChar", i.chLastChar, 69},
        {"chDefaultChar", i.chDefaultChar, 67},
        {"chBreakChar", i.chBreakChar, 65},
        {"wcDefaultChar", i.wcDefaultChar, 'C'},
        {"wcBreakChar", i.wcBreakChar, 'A'},
        {"wcFirstChar", i.wcFirstChar, 0},
        {"wcLastChar", i.wcLastChar, 0x2122},
        {"ptlBaseline.x", i.ptlBaseline.x, 1},
        {"ptlBaseline.y", i.ptlBaseline.y, 0},
        {"ptlAspect.x", i.ptlAspect.x, 600},
        {"ptlAspect.y", i.ptlAspect.y, 300},
        {"lItalicAngle", i.lItalicAngle, 0},
        {"ptlCaret.x", i.ptlCaret.x, 0},
        {"ptlCaret.y", i.ptlCaret.y, 1},
        {"rclFontBox.left", i.rclFontBox.left, 0},
        {"rclFontBox.top", i.rclFontBox.top, 750},
        {"rclFontBox.right", i.rclFontBox.right, 900},
        {"rclFontBox.bottom", i.rclFontBox.bottom, -400},
        {"cKerningPairs", i.cKerningPairs, 0},
        {"ulPanoseCulture", i.ulPanoseCulture, 0},
        {"panose.bWeight", i.panose.bWeight, 8},
    };
    // EXPECT rather than ASSERT, so one run reports each field that differs, by name.
    for (const Field &f : fields)
        EXPECT_EQ(f.actual, f.expected) << f.name;
    // The vendor id is four characters with no terminator, so the length has to be given.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(i.achVendId), 4), "Unkn");
    EXPECT_EQ(b.Name(i.dpwszFaceName), "Brenna Sans");
    EXPECT_EQ(b.Name(i.dpwszFamilyName), "Brenna");
    EXPECT_EQ(b.Name(i.dpwszStyleName), "");
}

TEST_F(DeviceFont, IfiMetricsFromOtherRecords)
{
    struct Case {
        const char *name;
        std::function<void(MbdFontMetrics &)> change;
        std::function<void(const IFIMETRICS &)> check;
    };
    // Each case changes the Western record and checks the fields that should follow. The limits
    // are tested at their edge: a lower-case ascent of 881 gives 881 / 4 = 220, while 880 still
    // gives 880 / 2 = 440.
    const Case cases[] = {
        {"weight 0 and above 1000 read 400", [](MbdFontMetrics &m) { m.weight = 0; },
         [](const IFIMETRICS &i) { EXPECT_EQ(i.usWinWeight, 400); EXPECT_EQ(i.panose.bWeight, 5); }},
        {"weight 1001", [](MbdFontMetrics &m) { m.weight = 1001; },
         [](const IFIMETRICS &i) { EXPECT_EQ(i.usWinWeight, 400); }},
        {"fixed pitch: constant width", [](MbdFontMetrics &m) { m.pitchAndFamily = 0x30; },
         [](const IFIMETRICS &i) {
             // Both fixed-pitch cases add 0x400000 to the base flags. The single-byte charset adds
             // 0x1000 with it, the double-byte one 0x10000000 instead. A clear low bit in the
             // record's pitch byte means fixed pitch, so 0x30 comes out as 0x31, while the base
             // 0x21 comes out as 0x22.
             EXPECT_EQ(i.flInfo, 0x82010u | 0x401000u);
             EXPECT_EQ(i.jWinPitchAndFamily, 0x31);
         }},
        {"fixed pitch, Korean: double-byte fixed pitch",
         [](MbdFontMetrics &m) { m.pitchAndFamily = 0x30; m.charset = 129; },
         [](const IFIMETRICS &i) {
             // The constant-width bit 0x1000 must stay clear here, because a double-byte font has
             // characters of two widths even when its pitch is fixed.
             EXPECT_EQ(i.flInfo, 0x82010u | 0x10400000u);
             // Charset 129 keeps code page 1252 for its characters.
             EXPECT_EQ(i.chDefaultChar, 67);
             EXPECT_EQ(i.wcDefaultChar, 'C');
             EXPECT_EQ(i.wcLastChar, 0x2122);
         }},
        {"Shift-JIS: fixed characters", [](MbdFontMetrics &m) { m.charset = 128; },
         [](const IFIMETRICS &i) {
             // The record's own default and break positions are ignored for this charset: 65 + 2
             // would have given 67. Byte 0xA5 is the half-width katakana middle dot in code page
             // 932, which is U+FF65, so the byte and wide values agree.
             EXPECT_EQ(i.chDefaultChar, 0xA5);
             EXPECT_EQ(i.chBreakChar, 0x20);
             EXPECT_EQ(i.wcDefaultChar, 0xFF65);
             EXPECT_EQ(i.wcBreakChar, 0x20);
             EXPECT_EQ(i.wcFirstChar, 0);
             EXPECT_EQ(i.wcLastChar, 0xFFE5);
         }},
        {"underline and strike-out", [](MbdFontMetrics &m) { m.underline = 1; m.strikeOut = 1; },
         [](const IFIMETRICS &i) { EXPECT_EQ(i.fsSelection, FM_SEL_UNDERSCORE | FM_SEL_STRIKEOUT); }},
        {"a slant turns the caret", [](MbdFontMetrics &m) { m.extended[11] = -120; },
         [](const IFIMETRICS &i) {
             // The record's slant passes through with its sign and the caret leaves the vertical
             // (0, 1). This real slant gives (1, 2), whereas the simulated italic of an upright
             // font gives (1, 3).
             EXPECT_EQ(i.lItalicAngle, -120);
             EXPECT_EQ(i.ptlCaret.x, 1);
             EXPECT_EQ(i.ptlCaret.y, 2);
         }},
        {"lower-case ascent above 880: a quarter", [](MbdFontMetrics &m) { m.extended[9] = 881; },
         [](const IFIMETRICS &i) { EXPECT_EQ(i.fwdStrikeoutPosition, 220); }},
        {"lower-case ascent of 880: a half", [](MbdFontMetrics &m) { m.extended[9] = 880; },
         [](const IFIMETRICS &i) { EXPECT_EQ(i.fwdStrikeoutPosition, 440); }},
        {"leading above the external: no gap", [](MbdFontMetrics &m) { m.externalLeading = 10; },
         [](const IFIMETRICS &i) { EXPECT_EQ(i.fwdTypoLineGap, 0); }},
        {"an average width given, a smaller maximum raised to it",
         [](MbdFontMetrics &m) { m.averageWidth = 950; },
         [](const IFIMETRICS &i) {
             // A non-zero average in the record replaces the computed mean of 520. As 950 exceeds
             // the record's maximum of 900, the maximum follows it, and the font box must use the
             // raised value too.
             EXPECT_EQ(i.fwdAveCharWidth, 950);
             EXPECT_EQ(i.fwdMaxCharInc, 950);
             EXPECT_EQ(i.rclFontBox.right, 950);
         }},
        {"the kerning count", [](MbdFontMetrics &m) { m.kernPairs = {{65, 66, -10}, {66, 67, 5}}; },
         [](const IFIMETRICS &i) { EXPECT_EQ(i.cKerningPairs, 2u); }},
    };
    for (const Case &c : cases) {
        // The checks sit in lambdas that do not know their case, so the trace supplies its name in
        // a failure message.
        SCOPED_TRACE(c.name);
        MbdFontMetrics m = Western();
        c.change(m);
        Block b(Bytes(m));
        ASSERT_NE(b.block, nullptr);
        c.check(*b.ifi());
    }
}

TEST_F(DeviceFont, PanoseByFamily)
{
    struct Case {
        BYTE pitchAndFamily;
        BYTE familyType, serifStyle, proportion;
    };
    // The high digit picks the family and the low bit the pitch. A clear low bit gives proportion
    // 9, monospaced, except for family 0x30, which gives 3, modern, either way. Family 0x20 gets
    // serif style 11, normal sans. Families above 0x50, here 0x60 and 0xF0, get 1, no fit, for
    // type and serif.
    const Case cases[] = {
        {0x01, 0, 0, 0},  {0x11, 0, 0, 0},  {0x21, 0, 11, 0}, {0x31, 0, 0, 3},
        {0x41, 3, 0, 0},  {0x51, 4, 0, 0},  {0x61, 1, 1, 0},  {0xF1, 1, 1, 0},
        {0x00, 0, 0, 9},  {0x20, 0, 11, 9}, {0x30, 0, 0, 3},  {0x40, 3, 0, 9},
    };
    for (const Case &c : cases) {
        MbdFontMetrics m = Western();
        m.pitchAndFamily = c.pitchAndFamily;
        Block b(Bytes(m));
        ASSERT_NE(b.block, nullptr);
        const PANOSE &p = b.ifi()->panose;
        // The cast to int matters, since a BYTE would be streamed as a character instead of a
        // hexadecimal number.
        EXPECT_EQ(p.bFamilyType, c.familyType) << std::hex << int(c.pitchAndFamily);
        EXPECT_EQ(p.bSerifStyle, c.serifStyle) << std::hex << int(c.pitchAndFamily);
        EXPECT_EQ(p.bProportion, c.proportion) << std::hex << int(c.pitchAndFamily);
        // These are unsigned bytes added as int, so a sum of 0 means each of them is 0. The weight
        // is left out because it comes from the record and is 8 here.
        EXPECT_EQ(p.bContrast + p.bStrokeVariation + p.bArmStyle + p.bLetterform + p.bMidline + p.bXHeight, 0);
    }
}

TEST_F(DeviceFont, SimulationsChangeTheBaseValues)
{
    Block b(Bytes(Western()));
    ASSERT_NE(b.block, nullptr);
    // The three offsets in FONTSIM count from the FONTSIM itself, so this pointer serves as the
    // base for the differences read below.
    const BYTE *at = reinterpret_cast<const BYTE *>(b.ifi()) + b.ifi()->dpFontSim;
    FONTSIM sim;
    std::memcpy(&sim, at, sizeof sim);
    // The three offsets take 12 bytes and each FONTDIFF 20, which gives 12, 32 and 52 and an end
    // at 72, the size counted into cjThis.
    EXPECT_EQ(sim.dpBold, 12);
    EXPECT_EQ(sim.dpItalic, 32);
    EXPECT_EQ(sim.dpBoldItalic, 52);
    struct Case {
        const char *name;
        PTRDIFF offset;
        int weight, winWeight, selection, average, maximum, caretX, caretY;
    };
    // Bold lifts the weight from 700 to 1000 and widens the average and maximum by one unit, 520
    // to 521 and 900 to 901. Italic leaves weight and widths alone and tilts the caret. Bold
    // italic combines the two, its selection being 0x20 | 0x01.
    const Case cases[] = {
        {"bold", sim.dpBold, 9, 1000, 0x20, 521, 901, 0, 1},
        {"italic", sim.dpItalic, 8, 700, 0x01, 520, 900, 1, 3},
        {"bold italic", sim.dpBoldItalic, 9, 1000, 0x21, 521, 901, 1, 3},
    };
    for (const Case &c : cases) {
        FONTDIFF d;
        std::memcpy(&d, at + c.offset, sizeof d);
        EXPECT_EQ(d.jReserved1 + d.jReserved2 + d.jReserved3, 0) << c.name;
        EXPECT_EQ(d.bWeight, c.weight) << c.name;
        EXPECT_EQ(d.usWinWeight, c.winWeight) << c.name;
        EXPECT_EQ(d.fsSelection, c.selection) << c.name;
        EXPECT_EQ(d.fwdAveCharWidth, c.average) << c.name;
        EXPECT_EQ(d.fwdMaxCharInc, c.maximum) << c.name;
        EXPECT_EQ(d.ptlCaret.x, c.caretX) << c.name;
        EXPECT_EQ(d.ptlCaret.y, c.caretY) << c.name;
    }
}

TEST_F(DeviceFont, LongNamesAreCutTo32Characters)
{
    MbdFontMetrics m = Western();
    // One name is well over the limit, and the family at 33 is over by a single character, which
    // catches a limit that is off by one.
    m.face = std::string(40, 'F');
    m.family = std::string(33, 'G');
    std::vector<BYTE> record = Bytes(m);
    // The lengths count characters after the cut and leave out the terminator.
    EXPECT_EQ(dfn_GetFaceNameLength(record.data(), static_cast<DWORD>(record.size())), 32u);
    EXPECT_EQ(dfn_GetFamilyNameLength(record.data(), static_cast<DWORD>(record.size())), 32u);
    Block b(record);
    ASSERT_NE(b.block, nullptr);
    const IFIMETRICS &i = *b.ifi();
    // A cut name takes 2 x 32 + 5 = 69 bytes, rounded down to 68, which still has room for 32
    // characters and the terminator. The offsets are therefore 192, 260 and 328, and the total is
    // 328 + 72 = 400.
    EXPECT_EQ(i.dpwszFaceName, 192);
    EXPECT_EQ(i.dpwszFamilyName, 192 + 68);
    EXPECT_EQ(i.dpFontSim, 192 + 68 + 68);
    EXPECT_EQ(i.cjThis, 192u + 68 + 68 + 72);
    EXPECT_EQ(b.Name(i.dpwszFaceName), std::string(32, 'F'));
    EXPECT_EQ(b.Name(i.dpwszFamilyName), std::string(32, 'G'));
}

TEST_F(DeviceFont, KerningPairsThroughTheRecordsCodePage)
{
    MbdFontMetrics m = Western();
    m.charset = 128;  // code page 932: 0xB1 is the half-width katakana A
    // Pairs hold single-byte codes and must come out as UTF-16. The katakana code stands once as
    // first and once as second character, so both sides are converted. Neither 0xB1 nor 'V' lies
    // within the record's 65 to 69, and the pairs are taken all the same.
    m.kernPairs = {{'A', 0xB1, -25}, {0xB1, 'V', 30}};
    std::vector<BYTE> record = Bytes(m);
    Block b(record);
    ASSERT_NE(b.block, nullptr);
    // Asserted rather than expected, because the reads below index the table by this count.
    ASSERT_EQ(b.block->kernCount, 2u);
    // kernOffset counts from the start of the block, unlike the name offsets, which count from the
    // IFIMETRICS.
    const auto *pairs =
        reinterpret_cast<const FD_KERNINGPAIR *>(reinterpret_cast<const BYTE *>(b.block) + b.block->kernOffset);
    EXPECT_EQ(pairs[0].wcFirst, u'A');
    EXPECT_EQ(pairs[0].wcSecond, 0xFF71);
    EXPECT_EQ(pairs[0].fwdKern, -25);
    EXPECT_EQ(pairs[1].wcFirst, 0xFF71);
    EXPECT_EQ(pairs[1].wcSecond, u'V');
    EXPECT_EQ(pairs[1].fwdKern, 30);
    // An entry of zeros closes the list, so the table holds one entry more than kernCount.
    EXPECT_EQ(pairs[2].wcFirst + pairs[2].wcSecond + pairs[2].fwdKern, 0);

    m.charset = 0;  // code page 1252: 0xB1 is the plus-minus sign
    Block western(Bytes(m));
    ASSERT_NE(western.block, nullptr);
    const auto *w = reinterpret_cast<const FD_KERNINGPAIR *>(reinterpret_cast<const BYTE *>(western.block) +
                                                             western.block->kernOffset);
    // The pairs are the same as before and the charset alone has changed, so the different result
    // must come from the code page.
    EXPECT_EQ(w[0].wcSecond, 0x00B1);
}

TEST_F(DeviceFont, BlockLayout)
{
    MbdFontMetrics m = Western();
    m.kernPairs = {{'A', 'V', -80}};
    std::vector<BYTE> record = Bytes(m);
    Block b(record);
    ASSERT_NE(b.block, nullptr);
    const DeviceFontBlock &k = *b.block;
    // The parts follow each other: fixed head and width table, IFIMETRICS with names and
    // simulations, kerning table, raw record. With cjThis at 304 the kerning table starts at 696 +
    // 304 = 1000.
    EXPECT_EQ(k.ifiOffset, 696u);
    EXPECT_EQ(k.version, 0x10000u);
    // The record's driver information "2a" is text and is read as a hexadecimal number.
    EXPECT_EQ(k.fontId, 0x2Au);
    EXPECT_EQ(k.kernCount, 1u);
    EXPECT_EQ(k.kernOffset, 696u + b.ifi()->cjThis);
    // One pair and the closing entry take 2 x 6 = 12 bytes, and the raw record then starts on a
    // multiple of 4: 1000 + 12 = 1012 needs no padding.
    EXPECT_EQ(k.rawOffset, (k.kernOffset + 12 + 3) & ~3u);
    EXPECT_EQ(k.rawSize, record.size());
    EXPECT_EQ(k.size, k.rawOffset + record.size());
    EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE *>(b.block) + k.rawOffset, record.data(), record.size()), 0);
    // Two values from the extended metrics, [7] and [23], show that the structure was copied from
    // its start to near its end without a shift.
    EXPECT_EQ(k.etm.emCapHeight, 700);
    EXPECT_EQ(k.etm.emStrikeOutWidth, 45);
    // Without pairs there is no kerning table.
    Block plain(Bytes(Western()));
    ASSERT_NE(plain.block, nullptr);
    EXPECT_EQ(plain.block->kernCount, 0u);
    // An offset of 0 marks the missing table, so a reader must look at the count or the offset
    // before using it.
    EXPECT_EQ(plain.block->kernOffset, 0u);
}

// Puts a 32-bit value at a record position.
void Put32(std::vector<BYTE> &r, size_t at, DWORD v)
{
    // Written byte by byte, low byte first, since the record's fields lie at odd positions such as
    // 45. The caller makes sure that at + 3 is inside the record.
    for (int i = 0; i < 4; i++)
        r[at + i] = static_cast<BYTE>(v >> (8 * i));
}

TEST_F(DeviceFont, DamagedRecordsAreRefused)
{
    const std::vector<BYTE> good = Bytes(Western());
    // Offsets stored in the record count from its byte 6, so the name's first character is at
    // faceAt + 6. The low two bytes are enough for a record this small.
    const DWORD faceAt = good[45] | (good[46] << 8);
    struct Case {
        const char *name;
        std::function<void(std::vector<BYTE> &)> damage;
    };
    // Each case breaks one rule of a sound record. Default character 5 is one too many for five
    // characters numbered 0 to 4. The extended metrics at size - 40 have 34 bytes left where 52
    // are needed, and the widths at size - 12 have 6 where five of them take 10. The offset raised
    // by 0x10000 would look right to a reader that dropped its high word.
    const Case cases[] = {
        {"shorter than the fixed fields", [](std::vector<BYTE> &r) { r.resize(84); }},
        {"empty", [](std::vector<BYTE> &r) { r.clear(); }},
        {"first character above the last", [](std::vector<BYTE> &r) { r[35] = 70; r[36] = 69; }},
        {"default character beyond the table", [](std::vector<BYTE> &r) { r[37] = 5; }},
        {"face name past the end", [](std::vector<BYTE> &r) { Put32(r, 45, static_cast<DWORD>(r.size())); }},
        {"face name offset in the high word", [faceAt](std::vector<BYTE> &r) { Put32(r, 45, faceAt + 0x10000); }},
        {"no face name", [](std::vector<BYTE> &r) { Put32(r, 45, 0); }},
        {"empty face name", [faceAt](std::vector<BYTE> &r) { r[faceAt + 6] = 0; }},
        {"family name without its terminator", [](std::vector<BYTE> &r) {
             // The names end the record when nothing follows them.
             MbdFontMetrics m = Western();
             m.widths.clear();
             m.fontId.clear();
             r = Bytes(m);
             // Drops the family name's closing zero, so a search for the terminator would run off
             // the end of the record.
             r.pop_back();
         }},
        {"extended metrics cut", [](std::vector<BYTE> &r) { Put32(r, 59, static_cast<DWORD>(r.size()) - 40); }},
        {"extent table cut", [](std::vector<BYTE> &r) { Put32(r, 63, static_cast<DWORD>(r.size()) - 12); }},
        {"kerning pairs past the end", [](std::vector<BYTE> &r) {
             MbdFontMetrics m = Western();
             m.kernPairs = {{'A', 'B', 1}};
             r = Bytes(m);
             // Finds the pair count, which opens the kerning table, with the same shift of 6
             // bytes.
             DWORD at = (r[71] | (r[72] << 8)) + 6;
             r[at] = 0xFF;  // 255 pairs announced, one there
         }},
        {"pair-kern table past the end", [](std::vector<BYTE> &r) { Put32(r, 71, static_cast<DWORD>(r.size())); }},
        {"driver information without its terminator", [](std::vector<BYTE> &r) { r.back() = '7'; }},
        {"driver information past the end", [](std::vector<BYTE> &r) { Put32(r, 79, 0xFFF0); }},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, so that damage does not add up and each refusal has a single
        // cause.
        std::vector<BYTE> record = good;
        c.damage(record);
        // An exact copy of its size, so that a read past it is caught.
        std::vector<BYTE> exact(record);
        // An empty vector may return any pointer from data(), so the empty case passes null
        // explicitly along with size 0.
        const BYTE *bytes = exact.empty() ? nullptr : exact.data();
        DWORD size = static_cast<DWORD>(exact.size());
        // The entry points are called one by one because each can be handed a record directly and
        // has to refuse it by itself.
        EXPECT_EQ(dfn_ConvertFontRecord(nullptr, bytes, size), nullptr) << c.name;
        // Cleared first, so a fault found afterwards was set by the check.
        DeviceFontRecordInfo info{};
        EXPECT_FALSE(dfn_CheckFontRecord(bytes, size, &info)) << c.name;
        EXPECT_NE(info.fault, nullptr) << c.name << ": the refusal names its reason";
        WORD widths[256];
        EXPECT_FALSE(dfn_BuildWidthTable(widths, bytes, size)) << c.name;
        // A length of 0 stands for refusal. It cannot be mistaken for a real name, as an empty
        // face name is itself a damaged record.
        EXPECT_EQ(dfn_GetFaceNameLength(bytes, size), 0u) << c.name;
    }
    // The sound record itself is taken.
    Block b(good);
    EXPECT_NE(b.block, nullptr);
    DeviceFontRecordInfo info{};
    EXPECT_TRUE(dfn_CheckFontRecord(good.data(), static_cast<DWORD>(good.size()), &info));
    // The counterpart to the loop: without it, a check that refused everything would pass this
    // test.
    EXPECT_EQ(info.fault, nullptr);
}

// A glyph set of runs (first character, glyph count) in the 64-bit layout,
// its handles numbered from 1, its pointers left 0.
std::vector<BYTE> GlyphSet(const std::vector<std::pair<WCHAR, USHORT>> &runs)
{
    size_t glyphs = 0;
    for (auto &r : runs)
        glyphs += r.second;
    // Starts from the offset of awcrun, not sizeof(FD_GLYPHSET), because the structure already
    // contains one run, which would be counted twice. The handles of all runs follow the last run
    // as one array.
    size_t head = offsetof(FD_GLYPHSET, awcrun) + runs.size() * sizeof(WCRUN);
    std::vector<BYTE> b(head + glyphs * sizeof(HGLYPH));
    FD_GLYPHSET top{};
    top.cjThis = static_cast<ULONG>(b.size());
    top.flAccel = GS_16BIT_HANDLES;
    top.cGlyphsSupported = static_cast<ULONG>(glyphs);
    top.cRuns = static_cast<ULONG>(runs.size());
    // Copies the fields before the run array; the runs themselves are written next, each at its
    // own place.
    std::memcpy(b.data(), &top, offsetof(FD_GLYPHSET, awcrun));
    for (size_t i = 0; i < runs.size(); i++) {
        WCRUN run{runs[i].first, runs[i].second, nullptr};
        std::memcpy(b.data() + offsetof(FD_GLYPHSET, awcrun) + i * sizeof(WCRUN), &run, sizeof run);
    }
    // Handles are numbered straight through the runs, so a handle's value tells its place in the
    // array, and a run pointed at the wrong place shows a wrong number.
    for (size_t g = 0; g < glyphs; g++) {
        HGLYPH h = static_cast<HGLYPH>(g + 1);
        std::memcpy(b.data() + head + g * sizeof(HGLYPH), &h, sizeof h);
    }
    return b;
}

TEST_F(DeviceFont, GlyphSetCopiesAreRebased)
{
    // Runs of 3, 2 and 4 glyphs hold handles 1 to 3, 4 to 5 and 6 to 9. The pointers arrive as 0,
    // so the copy has to work each one out by adding up the counts of the runs before it.
    std::vector<BYTE> bytes = GlyphSet({{0x20, 3}, {0x3041, 2}, {0xFF61, 4}});
    FD_GLYPHSET *set = dfn_CopyGlyphSet(bytes.data(), static_cast<DWORD>(bytes.size()));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->cRuns, 3u);
    EXPECT_EQ(set->awcrun[0].phg[0], 1u);
    EXPECT_EQ(set->awcrun[0].phg[2], 3u);
    EXPECT_EQ(set->awcrun[1].wcLow, 0x3041);
    EXPECT_EQ(set->awcrun[1].phg[0], 4u);
    EXPECT_EQ(set->awcrun[2].phg[3], 9u);
    // The end of the last run's handles must be the end of the set, which shows that the runs use
    // up the array exactly.
    EXPECT_EQ(reinterpret_cast<BYTE *>(set->awcrun[2].phg + 4), reinterpret_cast<BYTE *>(set) + set->cjThis);
    // The copy is global memory that belongs to the caller.
    GlobalFree(set);
}

TEST_F(DeviceFont, DamagedGlyphSetsAreRefused)
{
    const std::vector<BYTE> good = GlyphSet({{0x20, 3}, {0x3041, 2}});
    // Offsets used with this helper are those of the header: 0 for cjThis, 8 for cGlyphsSupported
    // and 12 for cRuns.
    auto put = [](std::vector<BYTE> &b, size_t at, ULONG v) { std::memcpy(b.data() + at, &v, sizeof v); };
    struct Case {
        const char *name;
        std::function<void(std::vector<BYTE> &)> damage;
    };
    // The sound set is 16 + 2 x 16 + 5 x 4 = 68 bytes. Position 16 + 16 + 2 is the low byte of the
    // second run's glyph count, which turns 2 into 255. The supported count of 6 disagrees with 3
    // + 2 = 5, and the cut leaves 64 bytes while cjThis still says 68.
    const Case cases[] = {
        {"shorter than its header", [](std::vector<BYTE> &b) { b.resize(20); }},
        {"size beyond the resource", [&](std::vector<BYTE> &b) { put(b, 0, static_cast<ULONG>(b.size()) + 4); }},
        {"no runs", [&](std::vector<BYTE> &b) { put(b, 12, 0); }},
        {"more runs than the bytes hold", [&](std::vector<BYTE> &b) { put(b, 12, 1000); }},
        {"run counts beyond the handles", [](std::vector<BYTE> &b) { b[16 + 16 + 2] = 0xFF; }},
        {"supported count not the runs' sum", [&](std::vector<BYTE> &b) { put(b, 8, 6); }},
        {"cut", [](std::vector<BYTE> &b) { b.resize(b.size() - 4); }},
    };
    for (const Case &c : cases) {
        std::vector<BYTE> bytes = good;
        c.damage(bytes);
        // Shrinking a vector keeps its old allocation, so a read past the new size would go
        // unnoticed in it. The fresh copy is allocated for the reduced size.
        std::vector<BYTE> exact(bytes);
        EXPECT_EQ(dfn_CopyGlyphSet(exact.data(), static_cast<DWORD>(exact.size())), nullptr) << c.name;
    }
}

} // namespace
