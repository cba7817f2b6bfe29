// Conversions between the values the settings hold and those the sheet shows:
// tenths, colour-balance steps, 0.1 mm and 0.01 inch, decimals per item, and
// pixels at the device's resolution. The conversion itself is the core's
// (utl_ConvertItemValue), which its range messages use too.
#include "uut.h"

#include "utl.h"

#include <cstring>

// Reads the value by the item's width and converts it one way.
INT uut_ConvertItemUnits(INT direction, WORD item, DWORD unused, const void *value, INT *out)
{
    (void)unused;
    if (!value || !out)
        return 0;
    INT v;
    if (item >= ITEM_COLOR_BALANCE_FIRST && item <= ITEM_COLOR_BALANCE_LAST) {
        std::memcpy(&v, value, sizeof v);
    } else {
        SHORT s;
        std::memcpy(&s, value, sizeof s);
        v = s;
    }
    return utl_ConvertItemValue(item, v, direction == UUT_TO_STORED ? UTL_ITEM_TO_STORED : UTL_ITEM_TO_SHOWN, out);
}

// 0.1 mm to 0.01 inch, held for the shown-in-millimetre offsets.
INT uut_TenthMmToHundredthInch(INT value, WORD item)
{
    INT inch = 0;
    utl_ConvertItemValue(item, value, UTL_ITEM_TO_INCH, &inch);
    return inch;
}

// 0.01 inch to 0.1 mm.
INT uut_HundredthInchToTenthMm(INT value)
{
    return utl_InchHundredthsToMmTenths(value);
}

// Lengths in 0.1 mm show two decimals in inches and one in millimetres; the
// offsets kept in millimetres one decimal in inches and none in millimetres.
INT uut_GetItemDecimals(WORD item, INT unit, INT *decimals)
{
    if (!decimals)
        return 0;
    bool inch = unit == 1;
    if (item == ITEM_IMAGE_SHIFT_X || item == ITEM_IMAGE_SHIFT_Y ||
        (item >= ITEM_MARGIN_FIRST && item <= ITEM_MARGIN_LAST) || itm_IsCustomPaperSizeItem(item)) {
        *decimals = inch ? 2 : 1;
        return 1;
    }
    if (item == ITEM_BINDING_MARGIN || item == ITEM_MARGIN_B || item == ITEM_MARGIN_C) {
        *decimals = inch ? 1 : 0;
        return 1;
    }
    return 0;
}

// Pixels at 96 dpi at the device's resolution on an axis.
INT uut_ScaleByDeviceDpi(HDC dc, INT pixels, INT axis)
{
    if (!dc)
        return 0;
    return MulDiv(pixels, GetDeviceCaps(dc, axis == LOGPIXELSX ? LOGPIXELSX : LOGPIXELSY), 96);
}
