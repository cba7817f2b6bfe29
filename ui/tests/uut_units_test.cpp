// Shown and stored values: tenths both ways, colour-balance steps and factors,
// 0.1 mm and 0.01 inch with the offsets held to -19..19, decimals per item.
#include "uut.h"

#include "root_fixture.h"

#include <cstring>

namespace {

// Runs the uut unit conversions over tables of cases and compares both the answer and the output
// value with the numbers in each row. The fixture class adds nothing of its own, so the tests
// share no values here and can run in any order. Most loops print the item and the input on
// failure, because that is the only way to tell which row broke. After some tables come calls with
// a null pointer or null device context, which must answer 0.
class UutUnits : public brtest::RootFixture {};

TEST_F(UutUnits, TenthsBothWaysOnSixteenBits)
{
    // To shown divides by ten and drops the rest toward zero, so 25 gives 2 and -25 gives -2. To
    // stored multiplies by ten. The copies rows are not held in tenths: the value passes through
    // unchanged and the answer is 0.
    struct Case {
        INT direction;
        WORD item;
        SHORT value;
        INT expected;
        INT answer;
    } cases[] = {
        {UUT_TO_SHOWN, ITEM_BINDING_MARGIN, 25, 2, 1},   {UUT_TO_SHOWN, ITEM_BINDING_MARGIN, -25, -2, 1},
        {UUT_TO_SHOWN, ITEM_MARGIN_C, 25, 2, 1},         {UUT_TO_SHOWN, ITEM_MARGIN_C, -25, -2, 1},
        {UUT_TO_STORED, ITEM_BINDING_MARGIN, 2, 20, 1},  {UUT_TO_STORED, ITEM_MARGIN_C, -2, -20, 1},
        {UUT_TO_STORED, ITEM_MARGIN_B, 7, 70, 1},        {UUT_TO_SHOWN, ITEM_STAMP_ESCAPEMENT_2, 459, 45, 1},
        {5, ITEM_MARGIN_B, 99, 9, 1},                    // any direction but 1 is to shown
        {UUT_TO_SHOWN, ITEM_DM_COPIES, -7, -7, 0},       {UUT_TO_STORED, ITEM_DM_COPIES, 300, 300, 0},
    };
    for (const Case &c : cases) {
        INT value[2] = {0, 0x7FFF0000};  // bytes past the 16 bits must not be read
        // Only two bytes are filled. For -25 the first INT is then 0x0000FFE7, which is 65511 as
        // 32 bits, so a wider read fails the row.
        std::memcpy(value, &c.value, sizeof c.value);
        // No row expects 12345, so a call that leaves the output unwritten is caught.
        INT out = 12345;
        EXPECT_EQ(uut_ConvertItemUnits(c.direction, c.item, 0xDEAD, value, &out), c.answer) << c.item << " " << c.value;
        EXPECT_EQ(out, c.expected) << c.item << " " << c.value;
    }
    INT out = 0;
    SHORT v = 1;
    EXPECT_EQ(uut_ConvertItemUnits(UUT_TO_SHOWN, ITEM_BINDING_MARGIN, 0, nullptr, &out), 0);
    EXPECT_EQ(uut_ConvertItemUnits(UUT_TO_SHOWN, ITEM_BINDING_MARGIN, 0, &v, nullptr), 0);
}

TEST_F(UutUnits, ColourBalanceStepsAndFactors)
{
    // A factor is the item's base shifted by step + 3, with base 1 for 392, 256 for 393 and 65536
    // for 394. Step 2 on 392 gives 1 << 5 = 32. Step -4 is half the base, which is 0 for base 1.
    struct Case {
        WORD item;
        INT step;    // to stored: the step given
        INT factor;  // the factor it gives
    } toStored[] = {
        {392, -3, 1},      {392, -4, 0},          {392, -9, 0},          {392, 0, 8},   {392, 2, 32},
        {393, -3, 256},    {393, -4, 128},        {393, -1, 1024},       {394, -3, 65536},
        {394, -4, 32768},  {394, 1, 65536 * 16},  {401, -3, 1},          {402, -2, 512}, {403, -3, 65536},
        {400, 12, (INT)0x80000000u},  // the highest bit of the word
        {400, 40, (INT)0x80000000u},  // a step past the word stays at its highest bit
    };
    for (const Case &c : toStored) {
        INT out = 0;
        EXPECT_EQ(uut_ConvertItemUnits(UUT_TO_STORED, c.item, 0, &c.step, &out), 1) << c.item << " " << c.step;
        EXPECT_EQ(out, c.factor) << c.item << " step " << c.step;
    }
    // Going back, a factor between two steps takes the higher one: 3 lies between 2 and 4 and
    // gives -1. Anything below the base gives -4, as 255 does for 393.
    struct Back {
        WORD item;
        INT factor;
        INT step;
    } toShown[] = {
        {392, 1, -3},     {392, 0, -4},       {392, 4, -1},     {392, 3, -1},  {392, 5, 0},
        {393, 1024, -1},  {393, 255, -4},     {393, 256, -3},   {394, 65536 * 4, -1},
        {394, 65535, -4}, {401, 2, -2},       {396, 256 * 4, -1}, {400, (INT)0x80000000u, 12},
        {392, (INT)0xFFFFFFFFu, 29},  // a factor above the highest step of base 1
    };
    for (const Back &c : toShown) {
        INT out = 0;
        EXPECT_EQ(uut_ConvertItemUnits(UUT_TO_SHOWN, c.item, 0, &c.factor, &out), 1) << c.item << " " << c.factor;
        EXPECT_EQ(out, c.step) << c.item << " factor " << c.factor;
    }
}

TEST_F(UutUnits, InchesWithTheOffsetsHeld)
{
    // Tenths of a millimetre are divided by 2.54 and rounded: 2100 gives 826.8, so 827. The same
    // 500 gives 197 for an item without limits but 19 for a margin.
    struct Case {
        INT tenthMm;
        WORD item;
        INT inch;
    } cases[] = {
        {2100, ITEM_IMAGE_SHIFT_X, 827}, {-2100, ITEM_IMAGE_SHIFT_X, -827}, {500, ITEM_BINDING_MARGIN, 19},
        {-500, ITEM_MARGIN_B, -19},      {500, ITEM_MARGIN_C, 19},          {48, ITEM_MARGIN_C, 19},
        {40, ITEM_MARGIN_C, 16},         {25, ITEM_BINDING_MARGIN, 10},     {500, ITEM_STAMP_ESCAPEMENT_2, 197},
        {0, ITEM_BINDING_MARGIN, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(uut_TenthMmToHundredthInch(c.tenthMm, c.item), c.inch) << c.tenthMm << " item " << c.item;
    // The way back rounds too, so a round trip need not be exact: 2100 becomes 827 and returns as
    // 2101.
    struct Back {
        INT inch;
        INT tenthMm;
    } back[] = {{827, 2101}, {-827, -2101}, {100, 254}, {0, 0}, {1, 3}};
    for (const Back &b : back)
        EXPECT_EQ(uut_HundredthInchToTenthMm(b.inch), b.tenthMm) << b.inch;
}

TEST_F(UutUnits, DecimalsByItemAndUnit)
{
    struct Case {
        WORD item;
        INT unit;
        INT answer;
        INT decimals;
    } cases[] = {
        {ITEM_IMAGE_SHIFT_X, 1, 1, 2},     {ITEM_IMAGE_SHIFT_Y, 0, 1, 1},   {ITEM_MARGIN_FIRST, 1, 1, 2},
        {ITEM_MARGIN_LAST, 0, 1, 1},       {ITEM_USER_PAPER_WIDTH, 1, 1, 2}, {ITEM_USER_PAPER_HEIGHT + 19, 0, 1, 1},
        {ITEM_BINDING_MARGIN, 1, 1, 1},    {ITEM_MARGIN_B, 0, 1, 0},        {ITEM_MARGIN_C, 1, 1, 1},
        {ITEM_DM_COPIES, 1, 0, -1},        {ITEM_STAMP_ESCAPEMENT_2, 1, 0, -1}, {ITEM_MARGIN_PAPER, 1, 0, -1},
    };
    for (const Case &c : cases) {
        // Rows with answer 0 expect this -1 again, which shows the output is left alone for items
        // without decimals.
        INT decimals = -1;
        EXPECT_EQ(uut_GetItemDecimals(c.item, c.unit, &decimals), c.answer) << c.item;
        EXPECT_EQ(decimals, c.decimals) << c.item << " unit " << c.unit;
    }
    EXPECT_EQ(uut_GetItemDecimals(ITEM_IMAGE_SHIFT_X, 1, nullptr), 0);
}

TEST_F(UutUnits, PixelsAtTheDevicesResolution)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // Expected values come from the device context itself, so the test doesn't depend on the
    // display scaling. The row with axis 0 shows that an axis other than LOGPIXELSX uses the
    // vertical resolution.
    INT x = GetDeviceCaps(dc, LOGPIXELSX), y = GetDeviceCaps(dc, LOGPIXELSY);
    struct Case {
        INT pixels, axis, expected;
    } cases[] = {{96, LOGPIXELSX, x}, {48, LOGPIXELSY, y / 2}, {10, 0, MulDiv(10, y, 96)}, {-96, LOGPIXELSX, -x}};
    for (const Case &c : cases)
        EXPECT_EQ(uut_ScaleByDeviceDpi(dc, c.pixels, c.axis), c.expected) << c.pixels << " axis " << c.axis;
    DeleteDC(dc);
    EXPECT_EQ(uut_ScaleByDeviceDpi(nullptr, 96, LOGPIXELSX), 0);
}

} // namespace
