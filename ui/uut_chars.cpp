// The character check of edit fields. Texts are checked in their ANSI form, so
// that limits count a double-byte character as two bytes; the allowed and
// refused characters are byte lists in resource strings: hexadecimal byte
// values separated by commas ("30,39" is the range 0x30-0x39).
#include "uut.h"

#include "trc.h"
#include "utl.h"

#include <cstring>

namespace {

// Room for one resource string of a list.
const INT kListStringChars = 1024;

// A zero-ended byte list in a new block, or null for no list.
struct ByteList {
    BYTE *bytes = nullptr;
    bool given = false;
    ~ByteList() { GlobalFree(bytes); }
};

// The first ANSI byte of a resource string, or the fallback when the string
// is missing (a resource module without it still reads plain numbers).
char uut_FirstAnsiByte(UINT id, char fallback)
{
    WCHAR text[8] = {0};
    if (utl_LoadResourceString(id, text, 8) <= 0)
        return fallback;
    LPSTR ansi = nullptr;
    INT length = 0;
    char first = fallback;
    if (utl_WideToAnsiAlloc(text, &ansi, &length, 0) && length > 0)
        first = ansi[0];
    utl_FreeMemory(ansi);
    return first;
}

// Reads the comma-separated byte values of one text into out (room for at
// least as many values as the text has commas plus one); the count, or -1 when
// a value is not a byte in hexadecimal (spaces and tabs around it are skipped).
INT uut_ReadByteValues(LPCWSTR text, BYTE *out)
{
    INT count = 0;
    const WCHAR *p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && utl_HexDigit(p[2]) >= 0)
            p += 2;
        INT value = 0, digits = 0;
        for (INT d; (d = utl_HexDigit(*p)) >= 0; p++, digits++) {
            value = value * 16 + d;
            if (value > 0xFF)
                return -1;
        }
        if (!digits)
            return -1;
        while (*p == ' ' || *p == '\t')
            p++;
        out[count++] = (BYTE)value;
        if (!*p)
            return count;
        if (*p++ != ',')
            return -1;
    }
}

// Builds the byte list of a zero-ended list of string ids: their values in
// order and four zeros after them. False, with a trace line, when a string is
// missing or does not read as byte values.
bool uut_LoadByteList(const UINT *ids, ByteList &list)
{
    if (!ids)
        return true;
    list.given = true;
    INT strings = 0;
    while (ids[strings])
        strings++;
    SIZE_T room = (SIZE_T)strings * kListStringChars + 4;
    list.bytes = static_cast<BYTE *>(GlobalAlloc(GPTR, room));
    WCHAR *text = static_cast<WCHAR *>(GlobalAlloc(GPTR, kListStringChars * sizeof(WCHAR)));
    bool ok = list.bytes && text;
    SIZE_T used = 0;
    for (INT i = 0; ok && i < strings; i++) {
        text[0] = 0;
        INT n = utl_LoadResourceString(ids[i], text, kListStringChars) > 0 ? uut_ReadByteValues(text, list.bytes + used)
                                                                           : -1;
        if (n < 0) {
            trc_Printf(TEXT("The character list of string %u does not read as byte values."), ids[i]);
            ok = false;
        } else {
            used += (SIZE_T)n;
        }
    }
    GlobalFree(text);
    return ok;
}

// Whether a byte falls in one of the (low, high) pairs.
bool uut_InSingleRanges(const BYTE *list, BYTE b)
{
    for (; list[0]; list += 2)
        if (b >= list[0] && b <= list[1])
            return true;
    return false;
}

// Whether a character (lead, trail) falls in one of the four-byte ranges.
bool uut_InDoubleRanges(const BYTE *list, WORD c)
{
    for (; list[0]; list += 4) {
        WORD low = (WORD)(list[0] << 8 | list[1]), high = (WORD)(list[2] << 8 | list[3]);
        if (c >= low && c <= high)
            return true;
    }
    return false;
}

// Whether a byte is one of the refused ones.
bool uut_IsRefusedSingle(const BYTE *list, BYTE b)
{
    for (; *list; list++)
        if (*list == b)
            return true;
    return false;
}

// Whether (lead, trail) is one of the refused pairs.
bool uut_IsRefusedDouble(const BYTE *list, BYTE lead, BYTE trail)
{
    for (; list[0]; list += 2)
        if (list[0] == lead && list[1] == trail)
            return true;
    return false;
}

bool uut_IsBlank(BYTE b)
{
    return b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\v' || b == '\f';
}

} // namespace

// Drops or refuses a leading sign and takes the point out of the copy.
INT uut_PrepareNumberText(DWORD flags, INT decimals, LPCSTR text, INT *length, LPSTR *copy)
{
    if (copy)
        *copy = nullptr;
    if (!text || !length || !copy || *length < 0)
        return 0;
    INT n = (INT)strnlen(text, (size_t)*length);
    LPSTR out = static_cast<LPSTR>(GlobalAlloc(GPTR, (SIZE_T)n + 1));
    if (!out)
        return 0;
    std::memcpy(out, text, (size_t)n);
    char minus = uut_FirstAnsiByte(UUT_STR_MINUS, '-');
    char plus = uut_FirstAnsiByte(UUT_STR_PLUS, '+');
    char point = uut_FirstAnsiByte(UUT_STR_POINT, '.');
    bool ok = true;
    if ((flags & UUT_EDIT_NUMERIC) && n > 0 && (out[0] == minus || out[0] == plus)) {
        if (flags & UUT_EDIT_SIGN_ALLOWED) {
            std::memmove(out, out + 1, (size_t)n);
            n--;
        } else if (flags & UUT_EDIT_SIGN_REFUSED) {
            ok = false;
        }
    }
    if (ok && (flags & UUT_EDIT_FIXED_POINT)) {
        char *at = std::strchr(out, point);
        if (at) {
            if (std::strchr(at + 1, point))
                ok = false;
            else if ((INT)std::strlen(at + 1) > decimals && !(flags & UUT_EDIT_ALLOW_EMPTY))
                ok = false;
            else {
                std::memmove(at, at + 1, std::strlen(at + 1) + 1);
                n--;
            }
        }
    }
    if (!ok || n == 0) {
        GlobalFree(out);
        return 0;
    }
    *copy = out;
    *length = n;
    return 1;
}

// Converts to ANSI, prepares a number, then tests each character in order.
INT uut_CheckTextChars(LPCWSTR text, const UINT *singleRanges, const UINT *doubleRanges, const UINT *refusedSingle,
                       const UINT *refusedDouble, DWORD flags, INT decimals)
{
    if (!text)
        return 0;
    LPSTR ansi = nullptr;
    INT length = 0;
    if (!utl_WideToAnsiAlloc(text, &ansi, &length, 0))
        return 0;
    if (length == 0) {
        utl_FreeMemory(ansi);
        return (flags & UUT_EDIT_ALLOW_EMPTY) ? 1 : 0;
    }
    if (flags & (UUT_EDIT_NUMERIC | UUT_EDIT_FIXED_POINT)) {
        LPSTR prepared = nullptr;
        INT ok = uut_PrepareNumberText(flags, decimals, ansi, &length, &prepared);
        utl_FreeMemory(ansi);
        if (!ok)
            return 0;
        ansi = prepared;
    }
    ByteList single, wide, noSingle, noWide, space;
    static const UINT kSpaceIds[] = {UUT_STR_WIDE_SPACE, 0};
    INT accepted = uut_LoadByteList(singleRanges, single) && uut_LoadByteList(doubleRanges, wide) &&
                   uut_LoadByteList(refusedSingle, noSingle) && uut_LoadByteList(refusedDouble, noWide);
    // Without its string the double-byte space is not told apart.
    WCHAR spaceText[2];
    if (accepted && utl_LoadResourceString(UUT_STR_WIDE_SPACE, spaceText, 2) > 0)
        accepted = uut_LoadByteList(kSpaceIds, space);
    INT spaces = 0;
    const BYTE *s = reinterpret_cast<const BYTE *>(ansi);
    for (INT i = 0; accepted && i < length;) {
        BYTE b = s[i];
        if (IsDBCSLeadByte(b) && i + 1 < length) {
            BYTE trail = s[i + 1];
            i += 2;
            if (wide.given && !uut_InDoubleRanges(wide.bytes, (WORD)(b << 8 | trail)))
                accepted = 0;
            else if (noWide.given && uut_IsRefusedDouble(noWide.bytes, b, trail))
                accepted = 0;
            else if (space.given && space.bytes[0] == b && space.bytes[1] == trail)
                spaces += 2;
        } else {
            i += 1;
            if (single.given && !uut_InSingleRanges(single.bytes, b))
                accepted = 0;
            else if (noSingle.given && uut_IsRefusedSingle(noSingle.bytes, b))
                accepted = 0;
            else if (uut_IsBlank(b))
                spaces += 1;
        }
    }
    if (accepted && (flags & UUT_EDIT_NO_BLANK) && spaces == length)
        accepted = 0;
    utl_FreeMemory(ansi);
    return accepted;
}
