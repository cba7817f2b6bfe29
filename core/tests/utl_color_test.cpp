// The colour-adjust matrix and its application, and the ICC header check.
#include <windows.h>

#include "plt/root.h"
#include "root_fixture.h"
#include "utl.h"

#include <cstring>
#include <string>

namespace {

TEST(UtlColorAdjust, NeutralAndClampedInputsGiveTheIdentity)
{
    struct Case { SHORT b, s, c; LONG offset; };
    // Values are fixed point with 16 fraction bits, so 65536 is 1.0 and 0x320000 is 50. Brightness
    // counts half: 100 gives an offset of +50. An input of 200 is clamped to 100, and -32768 to
    // -100.
    const Case cases[] = {{0, 0, 0, 0}, {200, 0, 0, 0x320000}, {100, 0, 0, 0x320000}, {-32768, 0, 0, -0x320000}};
    for (const Case &c : cases) {
        ColorAdjust a;
        // Filled with a pattern so that an element the function fails to set cannot pass as a
        // zero.
        std::memset(&a, 0x55, sizeof(a));
        ASSERT_EQ(utl_BuildColorAdjust(&a, c.b, c.s, c.c), 0u);
        // In the 3 x 3 matrix the indices 0, 4 and 8 form the diagonal.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(a.m[i], (i % 4 == 0) ? 65536 : 0) << "b " << c.b << " m" << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(a.offset[i], c.offset) << c.b;
    }
    EXPECT_EQ(utl_BuildColorAdjust(nullptr, 0, 0, 0), 0xFFFFFFFFu);
}

TEST(UtlColorAdjust, SaturationAndContrastFactors)
{
    // With t for saturation and k for contrast, both 1 when neutral, the checked diagonal entries
    // are a weight times t plus the rest, and the others a weight times 1 - t. For m[0] at t = 0.5
    // that is 0.65 x 65536 = 42598.4, stored as 42598.
    ColorAdjust a;
    // Saturation -100: t = 0.5, k = 1.
    ASSERT_EQ(utl_BuildColorAdjust(&a, 0, -100, 0), 0u);
    EXPECT_EQ(a.m[0], 42598);   // 0.7 x 0.5 + 0.3
    EXPECT_EQ(a.m[1], 19333);   // 0.59 x 0.5
    EXPECT_EQ(a.m[8], 36372);   // 0.89 x 0.5 + 0.11
    // Saturation 100 (and 300, clamped): t = 2; negative factors truncate toward zero.
    for (SHORT s : {(SHORT)100, (SHORT)300}) {
        ASSERT_EQ(utl_BuildColorAdjust(&a, 0, s, 0), 0u);
        EXPECT_EQ(a.m[0], 111411);  // 1.4 + 0.3
        EXPECT_EQ(a.m[1], -38666);  // 0.59 x -1
        // The product is -7208.96, so this entry tells truncation from rounding, which would give
        // -7209.
        EXPECT_EQ(a.m[5], -7208);   // 0.11 x -1
    }
    // Contrast 100: k = 1.3, offset 255 x -0.3 = -76.5.
    ASSERT_EQ(utl_BuildColorAdjust(&a, 0, 0, 100), 0u);
    EXPECT_EQ(a.m[0], 71434);   // 0.7 + 0.3 x 1.3
    // -76.5 x 65536 is exactly -5013504, so the half is kept in the fraction bits.
    EXPECT_EQ(a.offset[0], -5013504);
    EXPECT_EQ(a.offset[2], -5013504);
}

TEST(UtlColorAdjust, ApplyingClampsAndKeepsTheByteOrder)
{
    ColorAdjust identity;
    utl_BuildColorAdjust(&identity, 0, 0, 0);
    const BYTE in[] = {10, 20, 30, 0, 1, 255};
    BYTE out[6] = {0};
    utl_ApplyColorAdjust(&identity, in, out, 2);
    EXPECT_EQ(std::memcmp(in, out, 6), 0);

    ColorAdjust bright;
    utl_BuildColorAdjust(&bright, 100, 0, 0);  // +50 on every channel
    // The values sit around the upper limit: 205 + 50 reaches 255 exactly, while 210 + 50 = 260
    // has to be clamped. For the dark case below, 0 and 1 would fall under zero and must stop at
    // 0.
    const BYTE px[] = {0, 100, 205, 210, 255, 1};
    BYTE res[6] = {0};
    utl_ApplyColorAdjust(&bright, px, res, 2);
    const BYTE expected[] = {50, 150, 255, 255, 255, 51};
    EXPECT_EQ(std::memcmp(res, expected, 6), 0);

    ColorAdjust dark;
    utl_BuildColorAdjust(&dark, -100, 0, 0);  // -50
    utl_ApplyColorAdjust(&dark, px, res, 2);
    const BYTE darker[] = {0, 50, 155, 160, 205, 0};
    EXPECT_EQ(std::memcmp(res, darker, 6), 0);

    // Without an adjustment the pixels are copied; a null pointer does nothing.
    utl_ApplyColorAdjust(nullptr, px, res, 2);
    EXPECT_EQ(std::memcmp(res, px, 6), 0);
    // These two calls pass by returning; no output is compared after them.
    utl_ApplyColorAdjust(&identity, nullptr, res, 2);
    utl_ApplyColorAdjust(&identity, px, nullptr, 2);
}

TEST(UtlColorAdjust, ExtremeMatrixValuesDoNotOverflow)
{
    // A channel of 65535 times a coefficient near 2^29, three times over, needs
    // 64 bits; 32-bit products would wrap and give a wrong colour.
    struct Case { LONG m; LONG offset; BYTE in; BYTE expected; };
    // One value fills all nine coefficients and one all three channels, so the result does not
    // depend on which byte is which channel. When the input is 255 the matrix sum outweighs even
    // an opposite extreme offset; when it is 0 the offset alone decides.
    const Case cases[] = {
        {0x7FFFFFFF, 0, 255, 255}, {(LONG)0x80000000, 0, 255, 0}, {0x7FFFFFFF, (LONG)0x80000000, 255, 255},
        {(LONG)0x80000000, 0x7FFFFFFF, 255, 0}, {0x7FFFFFFF, 0, 0, 0}, {(LONG)0x80000000, 0x7FFFFFFF, 0, 255},
    };
    for (const Case &c : cases) {
        ColorAdjust a;
        for (LONG &m : a.m)
            m = c.m;
        for (LONG &o : a.offset)
            o = c.offset;
        const BYTE px[3] = {c.in, c.in, c.in};
        // 7 is neither of the expected results, so a byte left unwritten would show.
        BYTE out[3] = {7, 7, 7};
        utl_ApplyColorAdjust(&a, px, out, 1);
        for (BYTE b : out)
            EXPECT_EQ(b, c.expected) << std::hex << c.m << " " << c.offset << " " << (int)c.in;
    }
    // Opposite extremes in one row cancel to -1 before the offset: 0.
    ColorAdjust mixed = {};
    mixed.m[0] = 0x7FFFFFFF;
    mixed.m[1] = (LONG)0x80000000;
    const BYTE px[3] = {0, 255, 255};
    BYTE out[3];
    utl_ApplyColorAdjust(&mixed, px, out, 1);
    EXPECT_EQ(out[2], 0);
}

TEST(UtlGray, RowsToGray)
{
    // Two rows of three pixels, 9 bytes each, follow one another without padding.
    const BYTE rgb[] = {9, 9, 9, 255, 0, 0, 0, 255, 0, 255, 255, 254, 0, 0, 0, 1, 2, 3};
    BYTE gray[6] = {0};
    utl_RgbRowsToGray(rgb, gray, 3, 2);
    // Equal channels keep their value, as 9, 9, 9 gives 9. Full first and second channels give 84
    // and 85, so the two do not weigh the same, and 255, 255, 254 gives 254.
    const BYTE expected[] = {9, 84, 85, 254, 0, 2};
    EXPECT_EQ(std::memcmp(gray, expected, 6), 0);
}

class UtlIcc : public brtest::RootFixture {
protected:
    // Writes a profile file of size bytes with the given header fields; its ANSI path.
    std::string Profile(const char *name, size_t size, const char *cls, const char *space, const char *pcs,
                        const char *signature)
    {
        std::string bytes(size, '\0');
        // Copies exactly four characters, so each text needs at least four, with padding such as
        // "RGB ". Bytes past the end of the file are dropped, which lets the same helper build the
        // short and empty profiles.
        auto put = [&](size_t at, const char *text) {
            for (size_t i = 0; i < 4 && at + i < size; ++i)
                bytes[at + i] = text[i];
        };
        put(12, cls);
        put(16, space);
        put(20, pcs);
        put(36, signature);
        EXPECT_TRUE(plt_WriteFileAtomic(RootPath(std::string("drives/c/") + name), bytes));
        return std::string("C:\\") + name;
    }
};

TEST_F(UtlIcc, HeaderChecksInOrder)
{
    struct Case { const char *name; size_t size; const char *cls, *space, *pcs, *sig; INT expected; };
    // The smallest accepted size is 132 bytes, the 128-byte ICC header and the four-byte tag
    // count. The 100 and 131 byte files carry correct fields, so only their length fails. A wrong
    // colour space also reports UTL_ICC_WRONG_CLASS: order1 gets it although its PCS is bad too,
    // while order2, with a good colour space, reports the PCS before its class.
    const Case cases[] = {
        {"monitor.icm", 132, "mntr", "RGB ", "XYZ ", "acsp", UTL_ICC_OK},
        {"scanner.icm", 3000, "scnr", "RGB ", "Lab ", "acsp", UTL_ICC_OK},
        {"short.icm", 100, "mntr", "RGB ", "XYZ ", "acsp", UTL_ICC_SHORT},
        {"oneless.icm", 131, "mntr", "RGB ", "XYZ ", "acsp", UTL_ICC_SHORT},
        {"empty.icm", 0, "mntr", "RGB ", "XYZ ", "acsp", UTL_ICC_SHORT},
        {"nosig.icm", 132, "mntr", "RGB ", "XYZ ", "ACSP", UTL_ICC_NO_SIGNATURE},
        {"cmyk.icm", 132, "prtr", "CMYK", "Lab ", "acsp", UTL_ICC_WRONG_CLASS},
        {"printer.icm", 132, "prtr", "RGB ", "Lab ", "acsp", UTL_ICC_WRONG_CLASS},
        {"pcs.icm", 132, "mntr", "RGB ", "RGB ", "acsp", UTL_ICC_WRONG_PCS},
        // The colour space is checked before the PCS, the PCS before the class.
        {"order1.icm", 132, "prtr", "GRAY", "abcd", "acsp", UTL_ICC_WRONG_CLASS},
        {"order2.icm", 132, "prtr", "RGB ", "abcd", "acsp", UTL_ICC_WRONG_PCS},
    };
    for (const Case &c : cases) {
        std::string path = Profile(c.name, c.size, c.cls, c.space, c.pcs, c.sig);
        EXPECT_EQ(utl_CheckIccProfile(path.c_str()), c.expected) << c.name;
    }
    EXPECT_EQ(utl_CheckIccProfile(nullptr), UTL_ICC_NULL_PATH);
    EXPECT_EQ(utl_CheckIccProfile("C:\\missing.icm"), UTL_ICC_CANNOT_OPEN);
}

} // namespace
