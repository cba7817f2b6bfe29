// The fixed-point reader of numeric edit fields.
#include "controls/ctl.h"

#include "uut.h"

#include <cstring>

namespace {

// Largest decimals a 32-bit value can carry with a whole part.
const INT kMostDecimals = 9;

} // namespace

// Splits at the point, reads both parts as decimal digits, cuts or refuses
// extra fraction digits, lowers the first fraction digit to 0 or 5 on request
// and joins sign x (whole x 10^d + fraction).
INT ctl_ParseFixedPoint(LPSTR text, INT *value, INT decimals, DWORD flags)
{
    if (!text || !value || decimals < 0 || decimals > kMostDecimals)
        return 0;
    char *point = std::strchr(text, '.');
    char *fraction = nullptr;
    if (point) {
        if (std::strchr(point + 1, '.'))
            return 0;
        *point = 0;
        fraction = point + 1;
    }
    bool negative = text[0] == '-';
    const char *whole = negative ? text + 1 : text;
    // One sign only: "--1" would read the whole part as negative under the minus.
    if (negative && (whole[0] == '-' || whole[0] == '+'))
        return 0;
    INT wholeValue = 0;
    if (!uut_ParseDecimalInt(whole, &wholeValue))
        return 0;
    INT n = fraction ? (INT)std::strlen(fraction) : decimals;
    if (fraction) {
        // The fraction is digits only: a signed fraction ("1.-5", "1.+5") is refused, not read as 95 or 105.
        for (INT i = 0; i < n; i++)
            if (fraction[i] < '0' || fraction[i] > '9')
                return 0;
        if (n > decimals) {
            if (!(flags & UUT_EDIT_ALLOW_EMPTY))
                return 0;
            fraction[decimals] = 0;
            n = decimals;
        }
    }
    long long part = 0;
    for (INT i = 0; fraction && i < n; i++)
        part = part * 10 + (fraction[i] - '0');
    // Scaled to the full decimals before the first digit is lowered, so that
    // "1.7" and "1.70" are lowered alike.
    for (INT i = n; i < decimals; i++)
        part *= 10;
    if ((flags & UUT_EDIT_HALF_STEPS) && decimals > 0) {
        long long b = 1;
        for (INT i = 1; i < decimals; i++)
            b *= 10;
        long long c = part / b;
        if (c >= 1 && c <= 4)
            part %= b;
        else if (c >= 6 && c <= 9)
            part += (5 - c) * b;
    }
    long long scale = 1;
    for (INT i = 0; i < decimals; i++)
        scale *= 10;
    // The whole part is unsigned here: its ten-digit values keep their size.
    long long result = (long long)(DWORD)wholeValue * scale + part;
    if (negative)
        result = -result;
    // A number beyond 32 bits is refused rather than wrapped.
    if (result > 0x7FFFFFFFLL || result < -0x80000000LL)
        return 0;
    *value = (INT)result;
    return 1;
}
