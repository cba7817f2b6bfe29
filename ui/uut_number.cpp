// Numbers in edit fields: plain decimal text with "." as the point and no digit
// grouping, read into 32-bit values and written back with an item's decimals.
#include "uut.h"

#include <cstring>

namespace {

// Largest decimals a 32-bit value can carry with a whole part.
const INT kMostDecimals = 9;

// 10^n for n from 0 to 9.
DWORD uut_PowerOfTen(INT n)
{
    DWORD p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

// Ten digits are compared as text with the largest accepted, then summed in
// 32 bits; a positive value above 2147483647 stays its 32-bit pattern.
INT uut_ParseDecimalInt(LPCSTR text, INT *value)
{
    if (!text || !value)
        return 0;
    bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+')
        text++;
    size_t n = std::strlen(text);
    if (n < 1 || n > 10)
        return 0;
    for (size_t i = 0; i < n; i++)
        if (text[i] < '0' || text[i] > '9')
            return 0;
    if (n == 10 && std::strcmp(text, negative ? "2147483648" : "4294967295") > 0)
        return 0;
    DWORD sum = 0, power = 1;
    for (size_t i = n; i-- > 0;) {
        sum += (DWORD)(text[i] - '0') * power;
        power *= 10;
    }
    *value = (INT)(negative ? 0u - sum : sum);
    return 1;
}

// Sign, whole part, "." and the fraction padded to decimals digits; a zero
// fraction is left out with UUT_EDIT_NO_BLANK.
INT uut_FormatFixedPoint(WCHAR **text, INT decimals, INT signAllowed, DWORD flags, INT value)
{
    if (!text)
        return 0;
    *text = nullptr;
    if (!(flags & UUT_EDIT_FIXED_POINT) || decimals < 0 || decimals > kMostDecimals)
        return 0;
    const WCHAR *sign = TEXT("");
    DWORD magnitude = (DWORD)value;
    if (signAllowed && value < 0) {
        sign = TEXT("-");
        magnitude = 0u - (DWORD)value;
    }
    DWORD scale = uut_PowerOfTen(decimals);
    DWORD whole = magnitude / scale, fraction = magnitude % scale;
    WCHAR *out = static_cast<WCHAR *>(GlobalAlloc(GPTR, 32 * sizeof(WCHAR)));
    if (!out)
        return 0;
    if (decimals == 0 || ((flags & UUT_EDIT_NO_BLANK) && fraction == 0)) {
        wsprintfW(out, TEXT("%s%lu"), sign, whole);
    } else {
        WCHAR zeros[kMostDecimals + 1] = {0};
        INT digits = 1;
        for (DWORD f = fraction; f >= 10; f /= 10)
            digits++;
        for (INT i = 0; i < decimals - digits; i++)
            zeros[i] = '0';
        wsprintfW(out, TEXT("%s%lu.%s%lu"), sign, whole, zeros, fraction);
    }
    *text = out;
    return 1;
}

// Fixed point with the decimals, else the value's own number text.
INT uut_FormatItemValue(WCHAR **text, INT decimals, INT signAllowed, WORD type, const void *value)
{
    if (!text)
        return 0;
    *text = nullptr;
    if (!value)
        return 0;
    if (decimals != 0)
        return uut_FormatFixedPoint(text, decimals, signAllowed, UUT_EDIT_FIXED_POINT,
                                    itm_GetIntFromValue(type, value));
    const DWORD chars = 24;
    WCHAR *out = static_cast<WCHAR *>(GlobalAlloc(GPTR, chars * sizeof(WCHAR)));
    if (!out)
        return 0;
    if (!itm_FormatValueText(type, value, out, chars)) {
        GlobalFree(out);
        return 0;
    }
    *text = out;
    return 1;
}
