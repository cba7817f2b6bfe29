// String calls: lengths, copies, comparisons, case mapping and character
// classes over the wide texts of the system, and their ANSI forms.
#include "windows.h"

#include <climits>
#include <string>

namespace {

// Upper-case letters and their lower-case forms: every stride-th character from
// first to last maps to itself plus delta.
struct CaseRange {
    WCHAR first, last;
    int delta;
    int stride;
};

const CaseRange kCaseRanges[] = {
    {0x0041, 0x005A, 32, 1},   // Basic Latin
    {0x00C0, 0x00D6, 32, 1},   // Latin-1 (not the multiplication sign)
    {0x00D8, 0x00DE, 32, 1},
    {0x0100, 0x012E, 1, 2},    // Latin Extended-A pairs
    {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2},
    {0x014A, 0x0176, 1, 2},
    {0x0178, 0x0178, -121, 1}, // Y with diaeresis <-> U+00FF
    {0x0179, 0x017D, 1, 2},
    {0x0386, 0x0386, 38, 1},   // Greek
    {0x0388, 0x038A, 37, 1},
    {0x038C, 0x038C, 64, 1},
    {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},
    {0x03A3, 0x03AB, 32, 1},
    {0x0400, 0x040F, 80, 1},   // Cyrillic
    {0x0410, 0x042F, 32, 1},
    {0x0460, 0x0480, 1, 2},
    {0x048A, 0x04BE, 1, 2},
    {0xFF21, 0xFF3A, 32, 1},   // full-width Latin
};

// Lower-case letters without a single upper-case form.
bool IsCaselessLower(WCHAR c)
{
    return c == 0x00DF || c == 0x00B5 || c == 0x0131 || c == 0x0138 || c == 0x0149 || c == 0x017F;
}

// Lower-case form of a character (itself when it has none).
WCHAR ToLower(WCHAR c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? (WCHAR)(c + 32) : c;
    for (const CaseRange &r : kCaseRanges)
        if (c >= r.first && c <= r.last && (c - r.first) % r.stride == 0)
            return (WCHAR)(c + r.delta);
    return c;
}

// Upper-case form of a character (itself when it has none).
WCHAR ToUpper(WCHAR c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? (WCHAR)(c - 32) : c;
    if (c == 0x03C2) // final sigma
        return 0x03A3;
    for (const CaseRange &r : kCaseRanges) {
        int u = (int)c - r.delta;
        if (u >= r.first && u <= r.last && (u - r.first) % r.stride == 0)
            return (WCHAR)u;
    }
    return c;
}

// Letters without case that the system's texts carry: Hebrew, Arabic, kana,
// CJK ideographs, Hangul and half-width katakana.
bool IsCaselessLetter(WCHAR c)
{
    struct Range {
        WCHAR first, last;
    };
    static const Range ranges[] = {
        {0x00AA, 0x00AA}, {0x00BA, 0x00BA}, {0x0130, 0x0130}, {0x05D0, 0x05EA}, {0x0621, 0x064A},
        {0x3041, 0x3096}, {0x309D, 0x309F}, {0x30A1, 0x30FA}, {0x30FC, 0x30FF},
        {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
        {0xFF66, 0xFF9F},
    };
    for (const Range &r : ranges)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

// True for decimal digits, their full-width and Arabic-Indic forms and superscripts.
bool IsDigitChar(WCHAR c)
{
    return (c >= '0' && c <= '9') || c == 0x00B2 || c == 0x00B3 || c == 0x00B9 ||
           (c >= 0x0660 && c <= 0x0669) || (c >= 0xFF10 && c <= 0xFF19);
}

// True for lower-case letters.
bool IsLower(WCHAR c)
{
    return ToUpper(c) != c || IsCaselessLower(c);
}

// True for letters, with case or without.
bool IsAlpha(WCHAR c)
{
    return ToLower(c) != c || IsLower(c) || IsCaselessLetter(c);
}

// Sort key of one character: symbols, then digits, then letters without case.
struct SortKey {
    int group;
    WCHAR value;
};

// Sort key of a character.
SortKey KeyOf(WCHAR c)
{
    if (IsDigitChar(c))
        return {1, c};
    if (IsAlpha(c))
        return {2, ToLower(c)};
    return {0, c};
}

// Compares two texts in word order; withCase breaks ties of texts that differ
// only in case with lower case first.
int Compare(LPCWSTR a, LPCWSTR b, bool withCase)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    int caseOrder = 0;
    for (size_t i = 0;; ++i) {
        WCHAR ca = a[i], cb = b[i];
        if (ca == 0 || cb == 0) {
            if (ca != cb)
                return ca == 0 ? -1 : 1;
            break;
        }
        SortKey ka = KeyOf(ca), kb = KeyOf(cb);
        if (ka.group != kb.group)
            return ka.group < kb.group ? -1 : 1;
        if (ka.value != kb.value)
            return ka.value < kb.value ? -1 : 1;
        if (caseOrder == 0 && ca != cb)
            caseOrder = IsLower(ca) ? -1 : 1;
    }
    return withCase ? caseOrder : 0;
}

// Wide form of an ANSI text for the comparisons.
std::u16string Widen(LPCSTR text)
{
    std::u16string out;
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n > 0) {
        out.resize(n);
        MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
        out.resize(n - 1);
    }
    return out;
}

// Compares two ANSI texts as their wide forms.
int CompareA(LPCSTR a, LPCSTR b, bool withCase)
{
    if (!a || !b)
        return Compare(a ? TEXT("") : nullptr, b ? TEXT("") : nullptr, withCase);
    std::u16string wa = Widen(a), wb = Widen(b);
    return Compare(wa.c_str(), wb.c_str(), withCase);
}

// True for combining diacritical marks.
bool IsCombining(WCHAR c)
{
    return c >= 0x0300 && c <= 0x036F;
}

// True for the first half of a surrogate pair.
bool IsHighSurrogate(WCHAR c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

// True for the second half of a surrogate pair.
bool IsLowSurrogate(WCHAR c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Maps a text in place (length < 0: up to the NUL).
void MapText(LPWSTR text, long long length, WCHAR (*map)(WCHAR))
{
    for (long long i = 0; length < 0 ? text[i] != 0 : i < length; ++i)
        text[i] = map(text[i]);
}

// The single-character or string form of CharUpperW and CharLowerW.
LPWSTR MapCall(LPWSTR text, WCHAR (*map)(WCHAR))
{
    if (IS_INTRESOURCE(text))
        return reinterpret_cast<LPWSTR>((ULONG_PTR)map((WCHAR)reinterpret_cast<ULONG_PTR>(text)));
    MapText(text, -1, map);
    return text;
}

// The C run time's decimal conversion, clamped to the 32-bit range.
LONG ParseDecimal(LPCWSTR text)
{
    if (!text)
        return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return (LONG)value;
}

// lstrlen for either character size: the length up to the NUL, 0 for null.
template <class C>
int Length(const C *text)
{
    if (!text)
        return 0;
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// lstrcpy for either character size: dest, or null when either is null.
template <class C>
C *Copy(C *dest, const C *src)
{
    if (!dest || !src)
        return nullptr;
    C *d = dest;
    while ((*d++ = *src++) != 0) {
    }
    return dest;
}

// lstrcpyn for either character size: at most max - 1 characters and a NUL.
template <class C>
C *CopyN(C *dest, const C *src, int max)
{
    if (!dest || (!src && max > 0))
        return nullptr;
    if (max <= 0)
        return dest;
    int i = 0;
    for (; i < max - 1 && src[i]; ++i)
        dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

// lstrcat for either character size: dest, or null when either is null.
template <class C>
C *Append(C *dest, const C *src)
{
    if (!dest || !src)
        return nullptr;
    Copy(dest + Length(dest), src);
    return dest;
}

} // namespace

int WINAPI lstrlenW(LPCWSTR text) { return Length(text); }
int WINAPI lstrlenA(LPCSTR text) { return Length(text); }
LPWSTR WINAPI lstrcpyW(LPWSTR dest, LPCWSTR src) { return Copy(dest, src); }
LPSTR WINAPI lstrcpyA(LPSTR dest, LPCSTR src) { return Copy(dest, src); }
LPWSTR WINAPI lstrcpynW(LPWSTR dest, LPCWSTR src, int max) { return CopyN(dest, src, max); }
LPSTR WINAPI lstrcpynA(LPSTR dest, LPCSTR src, int max) { return CopyN(dest, src, max); }
LPWSTR WINAPI lstrcatW(LPWSTR dest, LPCWSTR src) { return Append(dest, src); }
LPSTR WINAPI lstrcatA(LPSTR dest, LPCSTR src) { return Append(dest, src); }

int WINAPI lstrcmpW(LPCWSTR first, LPCWSTR second) { return Compare(first, second, true); }
int WINAPI lstrcmpiW(LPCWSTR first, LPCWSTR second) { return Compare(first, second, false); }
int WINAPI lstrcmpA(LPCSTR first, LPCSTR second) { return CompareA(first, second, true); }
int WINAPI lstrcmpiA(LPCSTR first, LPCSTR second) { return CompareA(first, second, false); }

LPWSTR WINAPI CharUpperW(LPWSTR text) { return MapCall(text, ToUpper); }
LPWSTR WINAPI CharLowerW(LPWSTR text) { return MapCall(text, ToLower); }

DWORD WINAPI CharUpperBuffW(LPWSTR text, DWORD length)
{
    if (!text)
        return 0;
    MapText(text, length, ToUpper);
    return length;
}

DWORD WINAPI CharLowerBuffW(LPWSTR text, DWORD length)
{
    if (!text)
        return 0;
    MapText(text, length, ToLower);
    return length;
}

LPWSTR WINAPI CharNextW(LPCWSTR text)
{
    if (!text || *text == 0)
        return const_cast<LPWSTR>(text);
    LPCWSTR p = text;
    if (IsHighSurrogate(p[0]) && IsLowSurrogate(p[1]))
        p += 2;
    else
        ++p;
    while (IsCombining(*p))
        ++p;
    return const_cast<LPWSTR>(p);
}

LPWSTR WINAPI CharPrevW(LPCWSTR start, LPCWSTR current)
{
    if (!start || !current || current <= start)
        return const_cast<LPWSTR>(start);
    LPCWSTR p = current - 1;
    while (p > start && IsCombining(*p))
        --p;
    if (p > start && IsLowSurrogate(*p) && IsHighSurrogate(p[-1]))
        --p;
    return const_cast<LPWSTR>(p);
}

LPSTR WINAPI CharNextExA(WORD codePage, LPCSTR text, DWORD flags)
{
    if (!text || *text == 0)
        return const_cast<LPSTR>(text);
    if (IsDBCSLeadByteEx(codePage, (BYTE)text[0]) && text[1] != 0)
        return const_cast<LPSTR>(text + 2);
    return const_cast<LPSTR>(text + 1);
}

LPSTR WINAPI CharNextA(LPCSTR text)
{
    return CharNextExA((WORD)GetACP(), text, 0);
}

LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR current)
{
    if (!start || !current || current <= start)
        return const_cast<LPSTR>(start);
    LPCSTR p = start;
    for (;;) {
        LPCSTR next = CharNextA(p);
        if (next >= current || next == p)
            return const_cast<LPSTR>(p);
        p = next;
    }
}

BOOL WINAPI IsCharAlphaW(WCHAR ch) { return IsAlpha(ch); }
BOOL WINAPI IsCharAlphaNumericW(WCHAR ch) { return IsAlpha(ch) || IsDigitChar(ch); }
BOOL WINAPI IsCharUpperW(WCHAR ch) { return ToLower(ch) != ch || ch == 0x0130; }
BOOL WINAPI IsCharLowerW(WCHAR ch) { return IsLower(ch); }

int _wtoi(LPCWSTR text) { return ParseDecimal(text); }
LONG _wtol(LPCWSTR text) { return ParseDecimal(text); }
