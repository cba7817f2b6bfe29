// Length units of the user interface, the user locale's paper region and
// country classes, and the setting ids of the older driver generation.
#include "utl.h"

#include "itm_ids.h"

#include <atomic>

namespace {

// Telephone country codes with their two classes: column 0 the paper and
// default class (4 North America, 3 Latin America, 2 East Asia, 1 Japan),
// column 1 set for the Chinese regions. Searched in this order.
const CountryRow kCountries[] = {
    {1, 4, 0},   {2, 4, 0},   {7, 0, 0},    {20, 0, 0},  {27, 0, 0},  {30, 0, 0},  {31, 0, 0},  {32, 0, 0},
    {33, 0, 0},  {34, 0, 0},  {36, 0, 0},   {39, 0, 0},  {40, 0, 0},  {41, 0, 0},  {43, 0, 0},  {44, 0, 0},
    {45, 0, 0},  {46, 0, 0},  {47, 0, 0},   {48, 0, 0},  {49, 0, 0},  {51, 3, 0},  {52, 3, 0},  {54, 3, 0},
    {55, 3, 0},  {56, 3, 0},  {57, 3, 0},   {58, 3, 0},  {60, 2, 0},  {61, 0, 0},  {63, 2, 0},  {64, 0, 0},
    {65, 2, 0},  {66, 2, 0},  {81, 1, 0},   {82, 2, 0},  {86, 2, 1},  {90, 0, 0},  {91, 0, 0},  {212, 0, 0},
    {351, 0, 0}, {353, 0, 0}, {358, 0, 0},  {359, 0, 0}, {420, 0, 0}, {852, 2, 1}, {886, 2, 0},
};
static_assert(sizeof(kCountries) / sizeof(kCountries[0]) == 47);

// Kept answers; 0 (region) and 255 (countries) mark a question not yet asked.
std::atomic<INT> g_region{0};
std::atomic<INT> g_regionClass{255};
std::atomic<INT> g_variant{255};

// The user locale's LOCALE_ICOUNTRY, or -1 when it cannot be read.
INT utl_UserCountry()
{
    WCHAR text[MAX_PATH] = {0};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, MAX_PATH) <= 0)
        return -1;
    return utl_ParseInt(text);
}

// A country answer of the user locale, asked once.
BYTE utl_CountryAnswer(std::atomic<INT> &kept, bool variant)
{
    INT answer = kept.load(std::memory_order_relaxed);
    if (answer != 255)
        return (BYTE)answer;
    INT country = utl_UserCountry();
    if (country < 0) {
        answer = UTL_COUNTRY_UNREADABLE;
    } else {
        const CountryRow *row = utl_FindCountryRow(country);
        answer = row ? (variant ? row->variant : row->regionClass) : 0;
    }
    kept.store(answer, std::memory_order_relaxed);
    return (BYTE)answer;
}

} // namespace

// 0.1 mm to 0.01 inch: (|v| x 1000 / 254 + 5) / 10 with the sign of v.
INT utl_MmTenthsToInchHundredths(INT value)
{
    long long magnitude = value < 0 ? -(long long)value : (long long)value;
    long long result = (magnitude * 1000 / 254 + 5) / 10;
    return (INT)(value < 0 ? -result : result);
}

INT utl_FormUnitsToMmTenths(LONG thousandths)
{
    return (INT)(((long long)thousandths + 50) / 100);
}

// 0.01 inch to 0.1 mm: (|v| x 254 / 10 + 5) / 10 with the sign of v, held to 32 bits.
INT utl_InchHundredthsToMmTenths(INT value)
{
    long long magnitude = value < 0 ? -(long long)value : (long long)value;
    long long result = (magnitude * 254 / 10 + 5) / 10;
    if (value < 0)
        result = -result;
    if (result > 0x7FFFFFFFLL)
        result = 0x7FFFFFFFLL;
    if (result < -0x7FFFFFFFLL - 1)
        result = -0x7FFFFFFFLL - 1;
    return (INT)result;
}

namespace {

// The length items kept in tenths of their shown unit.
bool utl_IsTenthsItem(WORD item)
{
    return item == ITEM_BINDING_MARGIN || item == ITEM_MARGIN_B || item == ITEM_STAMP_ESCAPEMENT_2 ||
           item == ITEM_MARGIN_C;
}

// The base factor of a colour-balance tone word: 1, 256 or 65536 by its place in the channel.
unsigned long long utl_BalanceBase(WORD item)
{
    return 1ull << (8 * ((item - ITEM_COLOR_BALANCE_FIRST) % 3));
}

// A colour-balance step as a factor: below -3 half the base, else base x 2^(step + 3).
INT utl_BalanceStepToFactor(WORD item, INT step)
{
    unsigned long long base = utl_BalanceBase(item);
    if (step < -3)
        return (INT)(DWORD)(base / 2);
    // A step past the 32-bit word stands for its highest bit, never for a shift out of it.
    unsigned long long shift = (unsigned long long)((long long)step + 3);
    unsigned long long room = 31 - (base == 1 ? 0 : base == 256 ? 8 : 16);
    if (shift > room)
        shift = room;
    return (INT)(DWORD)(base << shift);
}

// A colour-balance factor (a 32-bit word) as a step: -4 below the base, else the
// smallest step from -3 whose factor reaches it.
INT utl_BalanceFactorToStep(WORD item, INT factor)
{
    unsigned long long base = utl_BalanceBase(item);
    unsigned long long f = (DWORD)factor;
    if (f < base)
        return -4;
    INT step = -3;
    while ((base << (step + 3)) < f)
        step++;
    return step;
}

} // namespace

// Stored and shown forms of an item's value, and 0.1 mm in 0.01 inch.
INT utl_ConvertItemValue(WORD item, INT value, DWORD steps, INT *out)
{
    bool balance = item >= ITEM_COLOR_BALANCE_FIRST && item <= ITEM_COLOR_BALANCE_LAST;
    bool tenths = utl_IsTenthsItem(item);
    INT converted = 0;
    if (steps & (UTL_ITEM_TO_STORED | UTL_ITEM_TO_SHOWN)) {
        bool stored = (steps & UTL_ITEM_TO_STORED) != 0;
        if (tenths) {
            value = stored ? (INT)(SHORT)value * 10 : (INT)(SHORT)value / 10;
            converted = 1;
        } else if (balance) {
            value = stored ? utl_BalanceStepToFactor(item, value) : utl_BalanceFactorToStep(item, value);
            converted = 1;
        }
    }
    if (steps & UTL_ITEM_TO_INCH) {
        value = utl_MmTenthsToInchHundredths(value);
        if (item == ITEM_BINDING_MARGIN || item == ITEM_MARGIN_B || item == ITEM_MARGIN_C)
            value = value < -19 ? -19 : value > 19 ? 19 : value;
        converted = 1;
    }
    if (out)
        *out = value;
    return converted;
}

// Hundreds and the rest (or the rest's tens) of a value.
INT utl_SplitHundreds(INT flag, WORD value, WORD *high, WORD *low)
{
    if (!high || !low)
        return 0;
    *high = (WORD)(value / 100);
    *low = (WORD)(flag ? (value % 100) / 10 : value % 100);
    return 1;
}

// Inch for North America and the Latin American codes 50-59 and 500-599.
INT utl_RegionOfCountry(INT country)
{
    if ((country >= 1 && country <= 2) || (country >= 50 && country <= 59) || (country >= 500 && country <= 599))
        return UTL_REGION_INCH;
    return UTL_REGION_METRIC;
}

// The paper region, asked of the locale once for the process.
INT utl_IsInchRegion(INT flag)
{
    if (!flag)
        return UTL_REGION_METRIC;
    INT kept = g_region.load(std::memory_order_relaxed);
    if (kept)
        return kept;
    INT country = utl_UserCountry();
    INT region = country < 0 ? UTL_REGION_METRIC : utl_RegionOfCountry(country);
    g_region.store(region, std::memory_order_relaxed);
    return region;
}

// Sets the kept paper region; values other than inch or metric are ignored.
void utl_KeepPaperRegion(INT region)
{
    if (region == UTL_REGION_INCH || region == UTL_REGION_METRIC)
        g_region.store(region, std::memory_order_relaxed);
}

// The row of a country code, in table order.
const CountryRow *utl_FindCountryRow(INT country)
{
    for (const CountryRow &row : kCountries)
        if (row.country == country)
            return &row;
    return nullptr;
}

// Column 0 of the user's country.
BYTE utl_GetCountryRegionClass()
{
    return utl_CountryAnswer(g_regionClass, false);
}

// Column 1 of the user's country.
BYTE utl_GetCountryVariant()
{
    return utl_CountryAnswer(g_variant, true);
}

// Forgets the kept answers.
void utl_ResetLocaleAnswers()
{
    g_region.store(0);
    g_regionClass.store(255);
    g_variant.store(255);
}
