// Code pages: the system's ANSI and OEM pages, page information and the two
// conversions. Single- and double-byte pages are tables made once per process
// from iconv's converters; UTF-8 is converted here directly.
#include "windows.h"
#include "plt/root.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One known code page. Lead-byte ranges are pairs, ending with 0, 0.
struct PageInfo {
    UINT codePage;
    const char *iconvName;
    const char *iconvAltName;
    UINT maxCharSize;
    BYTE leadBytes[MAX_LEADBYTES];
    WCHAR unicodeDefault; // what undefined bytes become
};

const PageInfo kPages[] = {
    {437, "CP437", "IBM437", 1, {0}, '?'},
    {850, "CP850", "IBM850", 1, {0}, '?'},
    {852, "CP852", "IBM852", 1, {0}, '?'},
    {866, "CP866", "IBM866", 1, {0}, '?'},
    {874, "CP874", "WINDOWS-874", 1, {0}, '?'},
    {1250, "CP1250", "WINDOWS-1250", 1, {0}, '?'},
    {1251, "CP1251", "WINDOWS-1251", 1, {0}, '?'},
    {1252, "CP1252", "WINDOWS-1252", 1, {0}, '?'},
    {1253, "CP1253", "WINDOWS-1253", 1, {0}, '?'},
    {1254, "CP1254", "WINDOWS-1254", 1, {0}, '?'},
    {1255, "CP1255", "WINDOWS-1255", 1, {0}, '?'},
    {1256, "CP1256", "WINDOWS-1256", 1, {0}, '?'},
    {1257, "CP1257", "WINDOWS-1257", 1, {0}, '?'},
    {1258, "CP1258", "WINDOWS-1258", 1, {0}, '?'},
    {28591, "ISO-8859-1", "LATIN1", 1, {0}, '?'},
    {932, "CP932", "WINDOWS-31J", 2, {0x81, 0x9F, 0xE0, 0xFC, 0, 0}, 0x30FB},
    {936, "CP936", "GBK", 2, {0x81, 0xFE, 0, 0}, '?'},
    {949, "CP949", "UHC", 2, {0x81, 0xFE, 0, 0}, '?'},
    {950, "CP950", "BIG5", 2, {0x81, 0xFE, 0, 0}, '?'},
    {CP_UTF8, nullptr, nullptr, 4, {0}, 0xFFFD},
};
const size_t kPageCount = sizeof kPages / sizeof kPages[0];

// Code page 932 bytes that iconv leaves undefined and Windows maps to these.
struct SingleByteExtra {
    UINT codePage;
    BYTE byte;
    WCHAR wide;
};
const SingleByteExtra kExtras[] = {
    {932, 0x80, 0x0080}, {932, 0xA0, 0xF8F0}, {932, 0xFD, 0xF8F1}, {932, 0xFE, 0xF8F2}, {932, 0xFF, 0xF8F3},
};

const WORD kUnmapped = 0xFFFF; // a code no page uses

// Conversion tables of one single- or double-byte page.
struct PageTables {
    WCHAR single[256];      // 0 = undefined (except byte 0)
    std::vector<WCHAR> pair; // lead << 8 | trail -> character, 0 = undefined
    std::vector<WORD> fromWide; // character -> byte or lead << 8 | trail, kUnmapped = none
};

// The page a code-page argument names (CP_ACP and CP_OEMCP resolved).
UINT ResolvePage(UINT codePage)
{
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP)
        return GetACP();
    if (codePage == CP_OEMCP)
        return GetOEMCP();
    return codePage;
}

// Index of a known page in kPages, or -1.
int PageIndex(UINT codePage)
{
    UINT cp = ResolvePage(codePage);
    for (size_t i = 0; i < kPageCount; ++i)
        if (kPages[i].codePage == cp)
            return (int)i;
    return -1;
}

// True when the byte opens a two-byte character of the page.
bool IsLead(const PageInfo &page, BYTE b)
{
    for (int i = 0; i + 1 < MAX_LEADBYTES && page.leadBytes[i]; i += 2)
        if (b >= page.leadBytes[i] && b <= page.leadBytes[i + 1])
            return true;
    return false;
}

// An iconv converter between the page and to, trying both names; (iconv_t)-1 when neither is known.
iconv_t OpenIconv(const char *to, const PageInfo &page, bool toWide)
{
    const char *names[] = {page.iconvName, page.iconvAltName};
    for (const char *name : names) {
        iconv_t cd = toWide ? iconv_open(to, name) : iconv_open(name, to);
        if (cd != (iconv_t)-1)
            return cd;
    }
    return (iconv_t)-1;
}

// The one UTF-16 character that iconv decodes the bytes to, or 0.
WCHAR DecodeOne(iconv_t cd, const BYTE *bytes, size_t count)
{
    char in[2];
    std::memcpy(in, bytes, count);
    char out[8];
    char *ip = in, *op = out;
    size_t il = count, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1 || il != 0 || op - out != 2)
        return 0;
    WCHAR w;
    std::memcpy(&w, out, 2);
    return w;
}

// The page's code for a character as iconv encodes it, or kUnmapped.
WORD EncodeOne(iconv_t cd, WCHAR w)
{
    char in[2];
    std::memcpy(in, &w, 2);
    char out[8];
    char *ip = in, *op = out;
    size_t il = 2, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1 || il != 0)
        return kUnmapped;
    size_t n = op - out;
    if (n == 1)
        return (BYTE)out[0];
    if (n == 2)
        return (WORD)(((BYTE)out[0] << 8) | (BYTE)out[1]);
    return kUnmapped;
}

// Makes a page's tables from iconv. Code page 1252's undefined bytes (and any
// undefined byte of a single-byte page) map to the character of the same
// number, as Windows maps them.
std::unique_ptr<PageTables> BuildTables(const PageInfo &page)
{
    auto t = std::make_unique<PageTables>();
    std::memset(t->single, 0, sizeof t->single);
    t->fromWide.assign(0x10000, kUnmapped);
    iconv_t dec = OpenIconv("UTF-16LE", page, true);
    bool dbcs = page.maxCharSize == 2;
    for (int b = 1; b < 256; ++b) {
        if (dbcs && IsLead(page, (BYTE)b))
            continue;
        BYTE byte = (BYTE)b;
        WCHAR w = dec != (iconv_t)-1 ? DecodeOne(dec, &byte, 1) : 0;
        if (!w && !dbcs)
            w = (WCHAR)b;
        t->single[b] = w;
    }
    for (const SingleByteExtra &e : kExtras)
        if (e.codePage == page.codePage && !t->single[e.byte])
            t->single[e.byte] = e.wide;
    if (dbcs) {
        t->pair.assign(0x10000, 0);
        for (int lead = 0x81; lead < 256; ++lead) {
            if (!IsLead(page, (BYTE)lead))
                continue;
            for (int trail = 0x30; trail < 256; ++trail) {
                BYTE two[2] = {(BYTE)lead, (BYTE)trail};
                t->pair[lead << 8 | trail] = dec != (iconv_t)-1 ? DecodeOne(dec, two, 2) : 0;
            }
        }
        iconv_t enc = OpenIconv("UTF-16LE", page, false);
        if (enc != (iconv_t)-1) {
            for (unsigned w = 1; w < 0x10000; ++w) {
                if (w >= 0xD800 && w <= 0xDFFF)
                    continue;
                WORD code = EncodeOne(enc, (WCHAR)w);
                // Keep only codes that decode back to the character.
                if (code != kUnmapped &&
                    (code > 0xFF ? t->pair[code] == w : t->single[code] == w))
                    t->fromWide[w] = code;
            }
            iconv_close(enc);
        }
    }
    if (dec != (iconv_t)-1)
        iconv_close(dec);
    t->fromWide[0] = 0;
    // Characters iconv does not encode but the page decodes to (extras, holes).
    for (int b = 1; b < 256; ++b)
        if (t->single[b] && t->fromWide[t->single[b]] == kUnmapped)
            t->fromWide[t->single[b]] = (WORD)b;
    return t;
}

std::once_flag g_built[kPageCount];
std::unique_ptr<PageTables> g_tables[kPageCount];

// The tables of a known single- or double-byte page, made on first use.
const PageTables &TablesOf(int index)
{
    std::call_once(g_built[index], [index] { g_tables[index] = BuildTables(kPages[index]); });
    return *g_tables[index];
}

// Plain forms of characters for best fit: each character of a range that the
// page lacks becomes the base letter in the character's case.
struct BestFitRange {
    WCHAR first, last;
    char upper;
};
const BestFitRange kBestFit[] = {
    {0x00C0, 0x00C5, 'A'}, {0x00C7, 0x00C7, 'C'}, {0x00C8, 0x00CB, 'E'}, {0x00CC, 0x00CF, 'I'},
    {0x00D1, 0x00D1, 'N'}, {0x00D2, 0x00D6, 'O'}, {0x00D8, 0x00D8, 'O'}, {0x00D9, 0x00DC, 'U'},
    {0x00DD, 0x00DD, 'Y'}, {0x00E0, 0x00E5, 'A'}, {0x00E7, 0x00E7, 'C'}, {0x00E8, 0x00EB, 'E'},
    {0x00EC, 0x00EF, 'I'}, {0x00F1, 0x00F1, 'N'}, {0x00F2, 0x00F6, 'O'}, {0x00F8, 0x00F8, 'O'},
    {0x00F9, 0x00FC, 'U'}, {0x00FD, 0x00FD, 'Y'}, {0x00FF, 0x00FF, 'Y'}, {0x0100, 0x0105, 'A'},
    {0x0106, 0x010D, 'C'}, {0x010E, 0x0111, 'D'}, {0x0112, 0x011B, 'E'}, {0x011C, 0x0123, 'G'},
    {0x0124, 0x0127, 'H'}, {0x0128, 0x0130, 'I'}, {0x0134, 0x0135, 'J'}, {0x0136, 0x0137, 'K'},
    {0x0139, 0x0142, 'L'}, {0x0143, 0x0148, 'N'}, {0x014C, 0x0151, 'O'}, {0x0154, 0x0159, 'R'},
    {0x015A, 0x0161, 'S'}, {0x0162, 0x0167, 'T'}, {0x0168, 0x0173, 'U'}, {0x0174, 0x0175, 'W'},
    {0x0176, 0x0178, 'Y'}, {0x0179, 0x017E, 'Z'},
};

// The page's code for a best-fit form of the character, or kUnmapped.
WORD BestFit(const PageTables &t, WCHAR w)
{
    WCHAR plain = 0;
    if (w >= 0xFF01 && w <= 0xFF5E) {
        plain = (WCHAR)(w - 0xFF01 + 0x21);
    } else {
        for (const BestFitRange &r : kBestFit) {
            if (w >= r.first && w <= r.last) {
                WCHAR upper = w;
                CharUpperBuffW(&upper, 1);
                plain = upper == w ? (WCHAR)r.upper : (WCHAR)(r.upper + 32);
                break;
            }
        }
    }
    return plain ? t.fromWide[plain] : kUnmapped;
}

// Collects converted output, counting when there is no buffer and noting
// when the buffer is too small.
template <typename T>
struct Sink {
    T *buffer;
    int capacity; // 0 = count only
    int count = 0;
    bool overflow = false;
    void Put(T v)
    {
        if (capacity) {
            if (count >= capacity) {
                overflow = true;
                return;
            }
            buffer[count] = v;
        }
        ++count;
    }
};

// Decodes UTF-8; answers false for an invalid sequence under strict.
bool DecodeUtf8(const BYTE *in, int length, bool strict, Sink<WCHAR> &out)
{
    int i = 0;
    while (i < length) {
        BYTE b = in[i];
        if (b < 0x80) {
            out.Put(b);
            ++i;
            continue;
        }
        int need = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xC2 && b <= 0xDF ? 1 : -1;
        unsigned cp = need == 3 ? b & 0x07 : need == 2 ? b & 0x0F : b & 0x1F;
        int j = 1;
        bool ok = need > 0;
        for (; ok && j <= need; ++j) {
            if (i + j >= length) {
                ok = false;
                break;
            }
            BYTE c = in[i + j];
            // Second-byte limits exclude overlong forms, surrogates and values past U+10FFFF.
            BYTE lo = 0x80, hi = 0xBF;
            if (j == 1) {
                if (b == 0xE0)
                    lo = 0xA0;
                else if (b == 0xED)
                    hi = 0x9F;
                else if (b == 0xF0)
                    lo = 0x90;
                else if (b == 0xF4)
                    hi = 0x8F;
            }
            if (c < lo || c > hi) {
                ok = false;
                break;
            }
            cp = cp << 6 | (c & 0x3F);
        }
        if (!ok) {
            if (strict)
                return false;
            out.Put(0xFFFD);
            i += j > 1 ? j : 1; // the valid start of a broken sequence counts as one
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.Put((WCHAR)(0xD800 | (cp >> 10)));
            out.Put((WCHAR)(0xDC00 | (cp & 0x3FF)));
        } else {
            out.Put((WCHAR)cp);
        }
        i += need + 1;
    }
    return true;
}

// Encodes UTF-8; answers false for an unpaired surrogate under strict.
bool EncodeUtf8(const WCHAR *in, int length, bool strict, Sink<char> &out)
{
    for (int i = 0; i < length; ++i) {
        unsigned cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (strict)
                return false;
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.Put((char)cp);
        } else if (cp < 0x800) {
            out.Put((char)(0xC0 | cp >> 6));
            out.Put((char)(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.Put((char)(0xE0 | cp >> 12));
            out.Put((char)(0x80 | (cp >> 6 & 0x3F)));
            out.Put((char)(0x80 | (cp & 0x3F)));
        } else {
            out.Put((char)(0xF0 | cp >> 18));
            out.Put((char)(0x80 | (cp >> 12 & 0x3F)));
            out.Put((char)(0x80 | (cp >> 6 & 0x3F)));
            out.Put((char)(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

// True when two byte ranges overlap.
bool Overlap(const void *a, size_t aBytes, const void *b, size_t bBytes)
{
    auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
    return pa < pb + bBytes && pb < pa + aBytes;
}

// Answers the count, or 0 with the last error for an overflow.
int Finish(int count, bool overflow)
{
    if (overflow) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return count;
}

// Index in kPages of a conversion call's page when its other arguments are
// sound, or -1 with ERROR_INVALID_PARAMETER when they are not or it is unknown.
int ConversionPage(UINT codePage, bool argumentsSound)
{
    int index = argumentsSound ? PageIndex(codePage) : -1;
    if (index < 0)
        SetLastError(ERROR_INVALID_PARAMETER);
    return index;
}

} // namespace

UINT WINAPI GetACP()
{
    return (UINT)plt_GetSettingInt("acp", 1252);
}

UINT WINAPI GetOEMCP()
{
    return (UINT)plt_GetSettingInt("oemcp", 850);
}

BOOL WINAPI IsValidCodePage(UINT codePage)
{
    if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP)
        return FALSE;
    return PageIndex(codePage) >= 0;
}

BOOL WINAPI GetCPInfo(UINT codePage, LPCPINFO info)
{
    int index = PageIndex(codePage);
    if (index < 0 || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const PageInfo &page = kPages[index];
    info->MaxCharSize = page.maxCharSize;
    info->DefaultChar[0] = '?';
    info->DefaultChar[1] = 0;
    std::memcpy(info->LeadByte, page.leadBytes, MAX_LEADBYTES);
    return TRUE;
}

BOOL WINAPI IsDBCSLeadByteEx(UINT codePage, BYTE testChar)
{
    int index = PageIndex(codePage);
    if (index < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return IsLead(kPages[index], testChar);
}

BOOL WINAPI IsDBCSLeadByte(BYTE testChar)
{
    return IsDBCSLeadByteEx(CP_ACP, testChar);
}

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteBytes,
                               LPWSTR wide, int wideChars)
{
    int index = ConversionPage(
        codePage, multiByte && multiByteBytes != 0 && multiByteBytes >= -1 && wideChars >= 0 && (!wideChars || wide));
    if (index < 0)
        return 0;
    const PageInfo &page = kPages[index];
    DWORD known = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    if ((flags & ~known) || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE)) ||
        (page.codePage == CP_UTF8 && (flags & ~MB_ERR_INVALID_CHARS))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    int length = multiByteBytes < 0 ? (int)std::strlen(multiByte) + 1 : multiByteBytes;
    if (wideChars && Overlap(multiByte, length, wide, (size_t)wideChars * sizeof(WCHAR))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    auto in = reinterpret_cast<const BYTE *>(multiByte);
    Sink<WCHAR> out{wide, wideChars};
    if (page.codePage == CP_UTF8) {
        if (!DecodeUtf8(in, length, strict, out)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        return Finish(out.count, out.overflow);
    }
    const PageTables &t = TablesOf(index);
    bool dbcs = page.maxCharSize == 2;
    for (int i = 0; i < length;) {
        BYTE b = in[i];
        WCHAR w = 0;
        int used = 1;
        if (b == 0) {
            w = 0;
        } else if (dbcs && IsLead(page, b)) {
            // A lead byte takes its trail; a pair the page lacks becomes one
            // default character, a lead byte without a usable trail another.
            if (i + 1 < length && in[i + 1] >= 0x40) {
                used = 2;
                w = t.pair[b << 8 | in[i + 1]];
            }
        } else {
            w = t.single[b];
        }
        if (b != 0 && w == 0) {
            if (strict) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            w = page.unicodeDefault;
        }
        out.Put(w);
        i += used;
    }
    return Finish(out.count, out.overflow);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideChars, LPSTR multiByte,
                               int multiByteBytes, LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    int index = ConversionPage(
        codePage, wide && wideChars != 0 && wideChars >= -1 && multiByteBytes >= 0 && (!multiByteBytes || multiByte));
    if (index < 0)
        return 0;
    const PageInfo &page = kPages[index];
    int length = wideChars < 0 ? lstrlenW(wide) + 1 : wideChars;
    if (multiByteBytes && Overlap(wide, (size_t)length * sizeof(WCHAR), multiByte, multiByteBytes)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Sink<char> out{multiByte, multiByteBytes};
    if (page.codePage == CP_UTF8) {
        if (flags & ~WC_ERR_INVALID_CHARS) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        if (defaultChar || usedDefaultChar) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (!EncodeUtf8(wide, length, (flags & WC_ERR_INVALID_CHARS) != 0, out)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        return Finish(out.count, out.overflow);
    }
    DWORD known = WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_DISCARDNS | WC_SEPCHARS | WC_NO_BEST_FIT_CHARS;
    if (flags & ~known) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const PageTables &t = TablesOf(index);
    bool dbcs = page.maxCharSize == 2;
    // The default character: the caller's (two bytes when it is a lead byte
    // with a trail), else the page's '?'.
    BYTE fallback[2] = {'?', 0};
    int fallbackBytes = 1;
    if (defaultChar && defaultChar[0]) {
        fallback[0] = (BYTE)defaultChar[0];
        if (dbcs && IsLead(page, fallback[0]) && defaultChar[1]) {
            fallback[1] = (BYTE)defaultChar[1];
            fallbackBytes = 2;
        }
    }
    bool usedDefault = false;
    bool bestFit = !(flags & WC_NO_BEST_FIT_CHARS);
    for (int i = 0; i < length; ++i) {
        WCHAR w = wide[i];
        WORD code = kUnmapped;
        if (w >= 0xD800 && w <= 0xDFFF) {
            // A surrogate pair is one character the page lacks.
            if (w <= 0xDBFF && i + 1 < length && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
                ++i;
        } else {
            code = t.fromWide[w];
            if (code == kUnmapped && bestFit)
                code = BestFit(t, w);
        }
        if (code == kUnmapped) {
            usedDefault = true;
            for (int k = 0; k < fallbackBytes; ++k)
                out.Put((char)fallback[k]);
        } else if (code > 0xFF) {
            out.Put((char)(code >> 8));
            out.Put((char)(code & 0xFF));
        } else {
            out.Put((char)code);
        }
    }
    if (usedDefaultChar)
        *usedDefaultChar = usedDefault;
    return Finish(out.count, out.overflow);
}
