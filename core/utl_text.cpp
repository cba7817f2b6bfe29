// Text conversions and spooler queries of the core.
#include "utl_text.h"

#include <winspool.h>

namespace {

// The code page to use: the given one when it is non-zero and known, else the ANSI page.
UINT PickCodePage(UINT codePage)
{
    CPINFO info;
    if (codePage != 0 && GetCPInfo(codePage, &info))
        return codePage;
    return GetACP();
}

// New zero-filled global memory, or null.
void *NewBlock(SIZE_T bytes)
{
    return GlobalAlloc(GPTR, bytes);
}

} // namespace

// UTF-16 to a new multibyte string: size with the NUL first, then exactly that.
INT utl_WideToAnsiAlloc(LPCWSTR text, LPSTR *out, INT *length, UINT codePage)
{
    if (!out || !length)
        return 0;
    *out = nullptr;
    if (!text)
        return 0;
    UINT cp = PickCodePage(codePage);
    int bytes = WideCharToMultiByte(cp, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return 0;
    LPSTR result = static_cast<LPSTR>(NewBlock((SIZE_T)bytes));
    if (!result)
        return 0;
    if (WideCharToMultiByte(cp, 0, text, -1, result, bytes, nullptr, nullptr) != bytes) {
        GlobalFree(result);
        return 0;
    }
    *out = result;
    *length = bytes - 1;
    return 1;
}

// Multibyte to a new UTF-16 string; the length counts the NUL.
INT utl_AnsiToWideAlloc(LPCSTR text, LPWSTR *out, INT *length, UINT codePage)
{
    if (!out || !length)
        return 0;
    *out = nullptr;
    if (!text)
        return 0;
    UINT cp = PickCodePage(codePage);
    int chars = MultiByteToWideChar(cp, 0, text, -1, nullptr, 0);
    if (chars <= 0)
        return 0;
    LPWSTR result = static_cast<LPWSTR>(NewBlock((SIZE_T)chars * sizeof(WCHAR)));
    if (!result)
        return 0;
    if (MultiByteToWideChar(cp, 0, text, -1, result, chars) != chars) {
        GlobalFree(result);
        return 0;
    }
    *out = result;
    *length = chars;
    return 1;
}

// One hexadecimal digit's value.
INT utl_HexDigit(WCHAR c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The ANSI code page form of utl_WideToAnsiAlloc.
INT utl_WideToAcp(LPCWSTR text, LPSTR *out, INT *length)
{
    return utl_WideToAnsiAlloc(text, out, length, GetACP());
}

// The ANSI code page form of utl_AnsiToWideAlloc.
INT utl_AcpToWide(LPCSTR text, LPWSTR *out, INT *length)
{
    return utl_AnsiToWideAlloc(text, out, length, GetACP());
}

// Counts each character as one or two bytes by converting it alone, then
// converts the whole text into the caller's buffer. The NUL goes after the
// bytes the conversion really wrote, so a text whose whole conversion differs
// from the count (surrogate pairs) never leaves stray bytes before it.
INT utl_WideToAnsiDbcs(UINT codePage, LPCWSTR text, LPSTR buffer, INT capacity)
{
    if (!text || capacity < 0 || (capacity > 0 && !buffer))
        return 0;
    UINT cp = PickCodePage(codePage);
    INT count = 0;
    for (int i = 0; text[i]; ++i) {
        char scratch[2] = {0, 0};
        WideCharToMultiByte(cp, 0, text + i, 1, scratch, 2, nullptr, nullptr);
        count += scratch[1] ? 2 : 1;
    }
    if (capacity == 0)
        return count + 1;
    if (capacity < count + 1)
        return 0;
    int written = 0;
    if (text[0]) {
        written = WideCharToMultiByte(cp, 0, text, lstrlenW(text), buffer, capacity - 1, nullptr, nullptr);
        if (written <= 0)
            return 0;
    }
    buffer[written] = 0;
    return written;
}

// A new multibyte string sized by the double-byte count and one spare byte.
LPSTR utl_WideToAnsiDbcsAlloc(UINT codePage, LPCWSTR text)
{
    INT needed = utl_WideToAnsiDbcs(codePage, text, nullptr, 0);
    if (needed <= 0)
        return nullptr;
    LPSTR result = static_cast<LPSTR>(NewBlock((SIZE_T)needed + 1));
    if (!result)
        return nullptr;
    if (text[0] && utl_WideToAnsiDbcs(codePage, text, result, needed + 1) <= 0) {
        GlobalFree(result);
        return nullptr;
    }
    return result;
}

// Counts characters by lead bytes, converts the bytes counted and ends the
// result after the characters converted.
LPWSTR utl_AnsiToWideDbcsAlloc(UINT codePage, LPCSTR text, INT *count)
{
    if (count)
        *count = 0;
    if (!text)
        return nullptr;
    UINT cp = PickCodePage(codePage);
    int chars = 0;
    int bytes = 0;
    while (text[bytes]) {
        if (IsDBCSLeadByteEx(cp, (BYTE)text[bytes])) {
            if (!text[bytes + 1]) {
                ++bytes;
                ++chars;
                break;
            }
            bytes += 2;
        } else {
            ++bytes;
        }
        ++chars;
    }
    LPWSTR result = static_cast<LPWSTR>(NewBlock(((SIZE_T)chars + 1) * sizeof(WCHAR)));
    if (!result)
        return nullptr;
    int converted = 0;
    if (bytes > 0) {
        converted = MultiByteToWideChar(cp, 0, text, bytes, result, chars);
        if (converted < 0)
            converted = 0;
    }
    result[converted] = 0;
    if (count)
        *count = converted;
    return result;
}

// Characters before the first NUL, at most maximum.
ULONGLONG utl_BoundedWideLength(LPCWSTR text, ULONGLONG maximum)
{
    if (!text)
        return 0;
    ULONGLONG n = 0;
    while (n < maximum && text[n])
        ++n;
    return n;
}

// The decimal integer at the start of a text.
INT utl_ParseInt(LPCWSTR text)
{
    return text ? _wtoi(text) : 0;
}

// Frees a global-memory block.
INT utl_FreeMemory(void *memory)
{
    if (memory)
        GlobalFree(memory);
    return 1;
}

// GetPrinterW into new memory: the size query must fail with
// ERROR_INSUFFICIENT_BUFFER, then the record is read into a block of that size.
LPBYTE utl_GetPrinterAlloc(HANDLE printer, DWORD level)
{
    DWORD needed = 0;
    if (GetPrinterW(printer, level, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || !needed)
        return nullptr;
    LPBYTE result = static_cast<LPBYTE>(NewBlock(needed));
    if (!result)
        return nullptr;
    if (!GetPrinterW(printer, level, result, needed, &needed)) {
        GlobalFree(result);
        return nullptr;
    }
    return result;
}

// GetPrinterDriverW (current environment) into new memory, by the same protocol.
LPBYTE utl_GetPrinterDriverAlloc(HANDLE printer, DWORD level)
{
    DWORD needed = 0;
    if (GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || !needed)
        return nullptr;
    LPBYTE result = static_cast<LPBYTE>(NewBlock(needed));
    if (!result)
        return nullptr;
    if (!GetPrinterDriverW(printer, nullptr, level, result, needed, &needed)) {
        GlobalFree(result);
        return nullptr;
    }
    return result;
}
