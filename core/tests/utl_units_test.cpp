// Units, paper region and country classes of the user locale, the older
// generation's setting ids, the mode-item table and the version tests.
#include <windows.h>

#include "plt/root.h"
#include "root_fixture.h"
#include "itm_ids.h"
#include "utl.h"

#include <set>

namespace {

// The locale and version helpers remember their first answer for the whole process. This fixture
// drops those answers before and after each test, so none leaks in from an earlier test or out to
// a later one. Tests of plain arithmetic and fixed tables do without it.
class UtlUnits : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        utl_ResetLocaleAnswers();
        utl_ResetVersionAnswers();
    }
    // The answers are dropped first and the base class is torn down last, the reverse of SetUp.
    void TearDown() override
    {
        utl_ResetLocaleAnswers();
        utl_ResetVersionAnswers();
        RootFixture::TearDown();
    }
};

TEST(UtlLengths, ConversionsRoundAndKeepTheSign)
{
    struct Case { INT value; INT inch; INT mm; };
    // Each value goes through both conversions. 2100 tenths of a millimetre are 826.77 hundredths
    // of an inch, so 827; 2100 hundredths of an inch are 5334 tenths of a millimetre. Rounding
    // works on the size and the sign is put back, so -1 gives -3 just as 1 gives 3. A round trip
    // may drift: 2100 becomes 827, which becomes 2101.
    const Case cases[] = {
        {2100, 827, 5334}, {2970, 1169, 7544}, {1, 0, 3}, {2, 1, 5}, {0, 0, 0},
        {-2100, -827, -5334}, {-1, 0, -3}, {827, 326, 2101},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(utl_MmTenthsToInchHundredths(c.value), c.inch) << c.value;
        EXPECT_EQ(utl_InchHundredthsToMmTenths(c.value), c.mm) << c.value;
    }
}

TEST(UtlLengths, ExtremeValuesDoNotOverflow)
{
    // |v| x 1000 and |v| x 254 overflow 32 bits; the results are computed wide.
    EXPECT_EQ(utl_MmTenthsToInchHundredths(0x7FFFFFFF), 845466003);
    // The lowest INT has no positive counterpart in 32 bits, so its size has to be taken in a
    // wider type. It is spelled as a difference because the literal itself would not fit.
    EXPECT_EQ(utl_MmTenthsToInchHundredths(-0x7FFFFFFF - 1), -845466003);
    // A result beyond the INT range is held at the nearest limit instead of wrapping.
    EXPECT_EQ(utl_InchHundredthsToMmTenths(0x7FFFFFFF), 0x7FFFFFFF);
    EXPECT_EQ(utl_InchHundredthsToMmTenths(-0x7FFFFFFF - 1), -0x7FFFFFFF - 1);
    // The product 84,000,000 x 254 needs more than 32 bits although the result fits.
    EXPECT_EQ(utl_InchHundredthsToMmTenths(84000000), 213360000);
    // A form's 0.001 mm near the 32-bit limit rounds without overflowing.
    EXPECT_EQ(utl_FormUnitsToMmTenths(0x7FFFFFFD), 21474836);
    EXPECT_EQ(utl_FormUnitsToMmTenths(210000), 2100);
    // One tenth of a millimetre is 100 form units and a half rounds up: 210049 stays 2100, while
    // 210050 becomes 2101.
    EXPECT_EQ(utl_FormUnitsToMmTenths(210049), 2100);
    EXPECT_EQ(utl_FormUnitsToMmTenths(210050), 2101);
}

// The one conversion of shown and stored item values, with its steps combined
// as the range messages combine them.
TEST(UtlItemValues, StepsByItem)
{
    // A row gives an item, a value and the steps to apply, then the result and whether anything
    // was converted. Answer 0 means that the value was passed through unchanged.
    struct Case {
        // The margin items read only the low 16 bits, so 0x10019 counts as 25 and shows 2. An item
        // without a conversion keeps its whole value, as 70000 does.
        WORD item;
        INT value;
        // Steps are flags that can be combined, and the change to the shown unit comes before the
        // change to inches. For ITEM_MARGIN_C, 250 becomes 25 mm, which is 9.84 tenths of an inch
        // and rounds to 10. The step to the shown value cuts toward zero instead: 25 gives 2 and
        // -25 gives -2.
        DWORD steps;
        // Colour balance is stored as one bit, and the shown value is the bit's number minus 3.
        // For the first item 4 is bit 2 and shows -1. The last item starts 16 bits higher, so
        // 65536 x 64 is its bit 6 and shows 3. The lowest value, -4, is stored as no bit at all.
        INT out;
        INT answer;
    } cases[] = {
        {ITEM_BINDING_MARGIN, 25, UTL_ITEM_TO_SHOWN, 2, 1},
        {ITEM_BINDING_MARGIN, -25, UTL_ITEM_TO_SHOWN, -2, 1},
        {ITEM_MARGIN_C, 2, UTL_ITEM_TO_STORED, 20, 1},
        {ITEM_MARGIN_B, 0x10019, UTL_ITEM_TO_SHOWN, 2, 1},         // read as 16 bits
        {ITEM_STAMP_ESCAPEMENT_2, 900, UTL_ITEM_TO_SHOWN, 90, 1},
        {ITEM_DM_COPIES, 70000, UTL_ITEM_TO_SHOWN, 70000, 0},      // other items pass whole
        {ITEM_COLOR_BALANCE_FIRST, 4, UTL_ITEM_TO_SHOWN, -1, 1},
        {ITEM_COLOR_BALANCE_FIRST + 1, 128, UTL_ITEM_TO_SHOWN, -4, 1},
        {ITEM_COLOR_BALANCE_LAST, 65536 * 64, UTL_ITEM_TO_SHOWN, 3, 1},
        {ITEM_COLOR_BALANCE_LAST, -1, UTL_ITEM_TO_STORED, 65536 * 4, 1},
        {ITEM_COLOR_BALANCE_FIRST, -4, UTL_ITEM_TO_STORED, 0, 1},
        {ITEM_BINDING_MARGIN, 5000, UTL_ITEM_TO_SHOWN | UTL_ITEM_TO_INCH, 19, 1},  // 500 mm, held
        {ITEM_BINDING_MARGIN, -5000, UTL_ITEM_TO_SHOWN | UTL_ITEM_TO_INCH, -19, 1},
        {ITEM_MARGIN_C, 250, UTL_ITEM_TO_SHOWN | UTL_ITEM_TO_INCH, 10, 1},        // 25 mm in tenths of an inch
        {ITEM_STAMP_ESCAPEMENT_2, 5000, UTL_ITEM_TO_SHOWN | UTL_ITEM_TO_INCH, 197, 1},
        {ITEM_IMAGE_SHIFT_X, 2100, UTL_ITEM_TO_INCH, 827, 1},
        {ITEM_IMAGE_SHIFT_X, 2100, 0, 2100, 0},
    };
    for (const Case &c : cases) {
        // The start value shows that the result is written even when the answer is 0.
        INT out = 12345;
        EXPECT_EQ(utl_ConvertItemValue(c.item, c.value, c.steps, &out), c.answer) << c.item << " " << c.value;
        EXPECT_EQ(out, c.out) << c.item << " " << c.value << " steps " << c.steps;
    }
    // Without an output the call still tells whether the item would be converted.
    EXPECT_EQ(utl_ConvertItemValue(ITEM_BINDING_MARGIN, 25, UTL_ITEM_TO_SHOWN, nullptr), 1);
}

TEST(UtlLengths, SplitHundreds)
{
    WORD high = 9, low = 9;
    EXPECT_EQ(utl_SplitHundreds(0, 1169, &high, &low), 1);
    EXPECT_EQ(high, 11);
    EXPECT_EQ(low, 69);
    EXPECT_EQ(utl_SplitHundreds(1, 1169, &high, &low), 1);
    // With the flag set only the tens digit of the rest is kept, cut and not rounded: 69 gives 6.
    EXPECT_EQ(low, 6);
    EXPECT_EQ(utl_SplitHundreds(0, 5, nullptr, &low), 0);
    EXPECT_EQ(utl_SplitHundreds(0, 5, &high, nullptr), 0);
}

TEST(UtlRegion, CountryCodesGiveTheirRegion)
{
    struct Case { INT country; INT region; };
    // The rows sit on the edges of the ranges: 1 and 2, 50 to 59 and 500 to 599 are region 1.
    // Their neighbours 49, 60, 499 and 600 are region 2, as are 0 and negative codes.
    const Case cases[] = {{1, 1}, {2, 1}, {3, 2}, {49, 2}, {50, 1}, {52, 1}, {59, 1}, {60, 2},
                          {499, 2}, {500, 1}, {555, 1}, {599, 1}, {600, 2}, {0, 2}, {-1, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(utl_RegionOfCountry(c.country), c.region) << c.country;
}

TEST_F(UtlUnits, InchRegionComesFromTheLocaleOnceAndFlagZeroIsMetric)
{
    struct Case { const char *lcid; INT region; };
    // Among these locales only 1033, US English, uses inches. British English (2057) is metric,
    // and so is a locale that cannot be read.
    const Case cases[] = {{"1033", 1}, {"1031", 2}, {"2057", 2}, {"1041", 2}, {"9999", 2}};
    for (const Case &c : cases) {
        utl_ResetLocaleAnswers();
        ASSERT_TRUE(plt_SetSetting("lcid", c.lcid));
        // Flag 0 is asked first on purpose. For 1033 it says metric and flag 1 then still says 1,
        // so the flag 0 answer is not the one that is kept.
        EXPECT_EQ(utl_IsInchRegion(0), UTL_REGION_METRIC) << c.lcid;
        EXPECT_EQ(utl_IsInchRegion(1), c.region) << c.lcid;
    }
    // The first answer stays for the process, whatever the locale says later.
    ASSERT_TRUE(plt_SetSetting("lcid", "1033"));
    // The kept answer is that of the last row, 9999. The new locale would give inches.
    EXPECT_EQ(utl_IsInchRegion(1), UTL_REGION_METRIC);
    // An explicit choice replaces the kept answer, but only with a known region: 7 is ignored and
    // inches stay.
    utl_KeepPaperRegion(UTL_REGION_INCH);
    EXPECT_EQ(utl_IsInchRegion(1), UTL_REGION_INCH);
    utl_KeepPaperRegion(7);
    EXPECT_EQ(utl_IsInchRegion(1), UTL_REGION_INCH);
}

TEST(UtlCountry, TableRows)
{
    struct Case { INT country; bool listed; BYTE column0; BYTE column1; };
    const Case cases[] = {{86, true, 2, 1}, {852, true, 2, 1}, {886, true, 2, 0}, {44, true, 0, 0},
                          {1, true, 4, 0},  {2, true, 4, 0},   {51, true, 3, 0},  {58, true, 3, 0},
                          {81, true, 1, 0}, {82, true, 2, 0},  {61, true, 0, 0},  {972, false, 0, 0},
                          {53, false, 0, 0}};
    for (const Case &c : cases) {
        const CountryRow *row = utl_FindCountryRow(c.country);
        // A country without a row gives null, so this has to stop the test before the row is read.
        ASSERT_EQ(row != nullptr, c.listed) << c.country;
        if (row) {
            EXPECT_EQ(row->regionClass, c.column0) << c.country;
            EXPECT_EQ(row->variant, c.column1) << c.country;
        }
    }
}

TEST_F(UtlUnits, CountryAnswersOfTheLocale)
{
    struct Case { const char *lcid; BYTE regionClass; BYTE variant; };
    // Two kinds of "nothing found" differ here. The locale 1037 belongs to country 972, which has
    // no row, and gives 0 and 0; a locale that cannot be read gives 254 and 254.
    const Case cases[] = {{"2052", 2, 1}, {"2057", 0, 0}, {"1041", 1, 0}, {"1037", 0, 0}, {"9999", 254, 254}};
    for (const Case &c : cases) {
        utl_ResetLocaleAnswers();
        ASSERT_TRUE(plt_SetSetting("lcid", c.lcid));
        EXPECT_EQ(utl_GetCountryRegionClass(), c.regionClass) << c.lcid;
        EXPECT_EQ(utl_GetCountryVariant(), c.variant) << c.lcid;
    }
    // Kept for the process: an unreadable locale's 254 stays too.
    ASSERT_TRUE(plt_SetSetting("lcid", "2052"));
    EXPECT_EQ(utl_GetCountryRegionClass(), 254);
}

TEST(UtlItemIds, OldIdsMapToCurrentIds)
{
    struct Case { WORD old; WORD version; INT listed; WORD current; };
    // The version matters only for some ids: 448 and 1282 are known at 0x5002 and not at 0x5040,
    // while 449 stays 449 at the older version and becomes 1281 at the newer. Neither 0 nor 65535
    // is an old id.
    const Case cases[] = {
        {1025, 0x5040, 1, 5121}, {1026, 0x5040, 1, 1333}, {1311, 0x5040, 1, 5889}, {1321, 0x5040, 1, 5909},
        {448, 0x5002, 1, 448},   {448, 0x5040, 0, 0},     {1282, 0x5040, 0, 0},    {1282, 0x5002, 1, 1282},
        {449, 0x5002, 1, 449},   {449, 0x5040, 1, 1281},  {1, 0, 1, 1},            {25, 0, 1, 25},
        {26, 0, 0, 0},           {290, 0, 1, 1833},       {463, 0, 1, 4129},       {4104, 0, 1, 455},
        {4105, 0, 1, 458},       {961, 0, 1, 1348},       {1037, 0, 1, 456},       {1102, 0, 1, 5198},
        {1555, 0, 1, 5948},      {1440, 0, 0, 0},         {0, 0, 0, 0},            {65535, 0, 0, 0},
    };
    for (const Case &c : cases) {
        WORD current = 0;
        EXPECT_EQ(utl_MapOldItemId(c.old, &current, c.version), c.listed) << c.old;
        // The output is compared only for listed ids; for the others nothing is promised about it.
        if (c.listed) {
            EXPECT_EQ(current, c.current) << c.old;
        }
    }
    WORD current = 0;
    EXPECT_EQ(utl_MapOldItemId(1025, nullptr, 0), 0);
    EXPECT_EQ(utl_MapToOldItemId(5121, nullptr), 0);
    (void)current;
}

TEST(UtlItemIds, TableHolds647PairsEachIdOnceAndMapsBothWays)
{
    std::set<WORD> olds, currents;
    size_t pairs = 0;
    // Two nested lists with end markers: the rows end at a null run pointer and the runs of a row
    // end at first id 0. That is why 0 can never be an old id.
    for (const ItemIdRangeRow *row = utl_ItemIdRanges; row->runs; ++row) {
        for (const ItemIdRun *r = row->runs; r->firstOld; ++r) {
            ASSERT_GE(r->firstOld, row->firstOld);
            ASSERT_LE(r->lastOld, row->lastOld);
            // The counter is a WORD, so a run ending at 65535 would wrap and never finish.
            for (WORD id = r->firstOld; id <= r->lastOld; ++id, ++pairs) {
                // A run maps consecutive ids to consecutive ids, so the distance from its start
                // carries over.
                WORD currentId = (WORD)(r->firstCurrent + (id - r->firstOld));
                // insert reports false for a value already present, so an id used by two runs
                // fails here, on either side.
                EXPECT_TRUE(olds.insert(id).second) << id;
                EXPECT_TRUE(currents.insert(currentId).second) << currentId;
                WORD mapped = 0, back = 0;
                // Each pair in the table has to hold at 0x5040. An id that only an older version
                // knows, such as 448, therefore cannot stand in this table.
                EXPECT_EQ(utl_MapOldItemId(id, &mapped, 0x5040), 1) << id;
                EXPECT_EQ(mapped, currentId) << id;
                EXPECT_EQ(utl_MapToOldItemId(currentId, &back), 1) << currentId;
                EXPECT_EQ(back, id) << currentId;
            }
        }
    }
    EXPECT_EQ(pairs, 647u);
    WORD old = 0;
    EXPECT_EQ(utl_MapToOldItemId(1295, &old), 0);  // no old id names it
}

TEST(UtlModeTable, IdsAndPairs)
{
    WORD ids[5] = {0};
    ASSERT_EQ(utl_GetModeSettingIds(270, ids), 1);
    // The five ids of one setting lie 15 apart.
    const WORD expected[5] = {6149, 6164, 6179, 6194, 6209};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ids[i], expected[i]);
    EXPECT_EQ(utl_GetModeSettingIds(2, ids), 0);
    EXPECT_EQ(utl_GetModeSettingIds(1, nullptr), 0);
    WORD fourth = 0, fifth = 0;
    // The pair is looked up by the first id of a setting and gives the fourth and fifth, 45 and 60
    // higher. 6190 is itself a fourth id, so it finds nothing.
    EXPECT_EQ(utl_GetModeSettingPair(6145, &fourth, &fifth), 1);
    EXPECT_EQ(fourth, 6190);
    EXPECT_EQ(fifth, 6205);
    EXPECT_EQ(utl_GetModeSettingPair(6190, &fourth, &fifth), 0);
    EXPECT_EQ(utl_GetModeSettingPair(6150, &fourth, &fifth), 1);
    EXPECT_EQ(fifth, 6210);
}

TEST_F(UtlUnits, OsVersionCodes)
{
    struct Case { const char *platform, *major, *minor; DWORD code; INT upper; };
    // The high byte of the code is the platform and the low byte the step within it: 4.10 and
    // later on platform 1 give 0x102, and 5.0 and later on platform 2 give 0x202. No reset is
    // needed between rows, because this code is worked out anew on each call.
    const Case cases[] = {
        {"0", "3", "1", 0x000, 1}, {"1", "3", "0", 0x100, 0}, {"1", "4", "0", 0x101, 0},
        {"1", "4", "10", 0x102, 1}, {"1", "5", "0", 0x102, 1}, {"2", "3", "51", 0x200, 0},
        {"2", "4", "0", 0x201, 0}, {"2", "5", "0", 0x202, 1}, {"2", "10", "0", 0x202, 1},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(plt_SetSetting("os_platform", c.platform));
        ASSERT_TRUE(plt_SetSetting("os_major", c.major));
        ASSERT_TRUE(plt_SetSetting("os_minor", c.minor));
        WORD code = 0xEEEE;
        EXPECT_EQ(utl_GetOsVersionCode(&code), 1u);
        EXPECT_EQ(code, c.code) << c.platform << " " << c.major << "." << c.minor;
        SHORT out = 0;
        EXPECT_EQ(utl_IsWin98Or2000Up(&out), c.upper);
        // The output is 0x200 for every positive answer, also on platform 1, so it is not the
        // version code.
        EXPECT_EQ(out, c.upper ? 0x200 : 0);
    }
    EXPECT_EQ(utl_GetOsVersionCode(nullptr), 0xFFFFFFFFu);
    ASSERT_TRUE(plt_SetSetting("version_fail", "1"));
    WORD code = 0;
    EXPECT_EQ(utl_GetOsVersionCode(&code), 0xFFFFFFFFu);
    SHORT out = 0;
    // A failed query gives -1, which is not zero, so a caller that tests only for non-zero would
    // take it for a yes.
    EXPECT_EQ(utl_IsWin98Or2000Up(&out), -1);
}

TEST_F(UtlUnits, VersionAnswersAreKept)
{
    struct Case { const char *major, *minor; INT xp, win8; };
    // The first answer turns at 5.1 and the second at 6.2. The minor number counts only together
    // with the major one: 10.0 passes both.
    const Case cases[] = {{"5", "0", 0, 0}, {"5", "1", 1, 0}, {"6", "1", 1, 0}, {"6", "2", 1, 1}, {"10", "0", 1, 1}};
    for (const Case &c : cases) {
        utl_ResetVersionAnswers();
        ASSERT_TRUE(plt_SetSetting("os_major", c.major));
        ASSERT_TRUE(plt_SetSetting("os_minor", c.minor));
        // Only zero or non-zero is promised, so both sides are reduced to that before comparing.
        EXPECT_EQ(utl_IsWindowsXpOrLater() != 0, c.xp != 0) << c.major << "." << c.minor;
        EXPECT_EQ(utl_IsWindows8OrLater() != 0, c.win8 != 0) << c.major << "." << c.minor;
    }
    ASSERT_TRUE(plt_SetSetting("os_major", "5"));
    // The settings now say 5.0, which would give 0; the answer is still that of the last row,
    // 10.0.
    EXPECT_NE(utl_IsWindows8OrLater(), 0);  // asked once, kept
}

} // namespace
