// ANSI and double-byte text handling over the core's converters, small text
// cuts, paths and directories, and the administrator write probe.
#include "uut.h"

#include "trc.h"
#include "utl.h"

namespace {

// Bytes of one character (a surrogate pair is one) in the system ANSI code page.
INT uut_CharAnsiBytes(LPCWSTR at, INT units)
{
    char scratch[8];
    INT n = WideCharToMultiByte(CP_ACP, 0, at, units, scratch, (int)sizeof scratch, nullptr, nullptr);
    return n > 0 ? n : 1;
}

// Code units of the character at a position: 2 for a surrogate pair.
INT uut_CharUnits(LPCWSTR at)
{
    return (at[0] >= 0xD800 && at[0] <= 0xDBFF && at[1] >= 0xDC00 && at[1] <= 0xDFFF) ? 2 : 1;
}

} // namespace

// Over the core's converter, in the system ANSI code page.
INT uut_WideToAnsi(LPCWSTR text, LPSTR *out, INT *length)
{
    return utl_WideToAnsiAlloc(text, out, length, 0);
}

// Over the core's converter, from the system ANSI code page.
INT uut_AnsiToWide(LPCSTR text, LPWSTR *out, INT *length)
{
    return utl_AnsiToWideAlloc(text, out, length, 0);
}

// The ANSI form's length in bytes.
INT uut_AnsiByteLength(LPCWSTR text)
{
    LPSTR ansi = nullptr;
    INT length = 0;
    if (!uut_WideToAnsi(text, &ansi, &length))
        return 0;
    utl_FreeMemory(ansi);
    return length;
}

// Keeps whole characters while their ANSI bytes fit n.
INT uut_TruncateToAnsiBytes(INT n, LPWSTR text)
{
    if (!text || n < 0)
        return 0;
    INT bytes = 0;
    for (INT i = 0; text[i];) {
        INT units = uut_CharUnits(text + i);
        bytes += uut_CharAnsiBytes(text + i, units);
        if (bytes > n) {
            text[i] = 0;
            break;
        }
        i += units;
    }
    return 1;
}

// Copies the text over itself without the listed bytes, whole double-byte characters kept.
INT uut_RemoveChars(LPSTR text, LPCSTR characters)
{
    if (!text || !characters)
        return 0;
    char *to = text;
    for (const char *from = text; *from;) {
        if (IsDBCSLeadByte((BYTE)*from) && from[1]) {
            *to++ = *from++;
            *to++ = *from++;
            continue;
        }
        bool listed = false;
        for (const char *c = characters; *c && !listed; c++)
            listed = *c == *from;
        if (!listed)
            *to++ = *from;
        from++;
    }
    *to = 0;
    return 1;
}

// Cuts at the last "(".
INT uut_CutAtParenthesis(LPWSTR text)
{
    if (!text)
        return 0;
    WCHAR *last = nullptr;
    for (WCHAR *p = text; *p; p++)
        if (*p == '(')
            last = p;
    if (!last)
        return 0;
    *last = 0;
    return 1;
}

// Appends what fits.
INT uut_AppendBounded(LPWSTR buffer, LPCWSTR text, INT capacity)
{
    if (!buffer || !text || capacity <= 0)
        return 0;
    INT used = 0;
    while (used < capacity && buffer[used])
        used++;
    if (used >= capacity) {
        buffer[capacity - 1] = 0;
        return 1;
    }
    INT i = 0;
    for (; used + 1 < capacity && text[i]; i++, used++)
        buffer[used] = text[i];
    buffer[used] = 0;
    return 1;
}

// The text between the first open character and the last close character after it.
INT uut_ExtractDelimited(LPWSTR *out, INT *length, LPCWSTR text, WCHAR open, WCHAR close)
{
    if (out)
        *out = nullptr;
    if (length)
        *length = 0;
    if (!out || !length || !text || lstrlenW(text) < 2)
        return 0;
    LPCWSTR start = nullptr;
    for (LPCWSTR p = text; *p && !start; p++)
        if (*p == open)
            start = p + 1;
    if (!start)
        return 0;
    LPCWSTR end = nullptr;
    for (LPCWSTR p = start; *p; p++)
        if (*p == close)
            end = p;
    if (!end)
        return 0;
    INT n = (INT)(end - start);
    LPWSTR copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, ((SIZE_T)n + 1) * sizeof(WCHAR)));
    if (!copy)
        return 0;
    for (INT i = 0; i < n; i++)
        copy[i] = start[i];
    *out = copy;
    *length = n;
    return 1;
}

// After the last backslash.
LPCWSTR uut_PathTail(LPCWSTR path)
{
    if (!path)
        return nullptr;
    LPCWSTR tail = path;
    for (LPCWSTR p = path; *p; p++)
        if (*p == '\\')
            tail = p + 1;
    return tail;
}

// Tries the path as the current directory and goes back at once.
INT uut_DirectoryExists(LPCWSTR path)
{
    if (!path)
        return 0;
    WCHAR previous[MAX_PATH + 1] = {0};
    DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, previous);
    if (!SetCurrentDirectoryW(path))
        return 0;
    if (n > 0 && n <= MAX_PATH)
        SetCurrentDirectoryW(previous);
    return 1;
}

// Every prefix that ends before the second and later backslashes, then the whole path.
BOOL uut_CreateDirectoryPath(LPCWSTR path)
{
    if (!path)
        return FALSE;
    INT n = lstrlenW(path);
    LPWSTR prefix = static_cast<LPWSTR>(GlobalAlloc(GPTR, ((SIZE_T)n + 1) * sizeof(WCHAR)));
    if (!prefix)
        return FALSE;
    INT backslashes = 0;
    for (INT i = 0; i < n; i++) {
        if (path[i] == '\\' && ++backslashes >= 2) {
            prefix[i] = 0;
            CreateDirectoryW(prefix, nullptr);
        }
        prefix[i] = path[i];
    }
    GlobalFree(prefix);
    return CreateDirectoryW(path, nullptr);
}

// Writes the probe value directly under the machine key and takes it away again.
INT uut_TestAdminWrite()
{
    DWORD one = 1;
    if (RegSetValueExW(HKEY_LOCAL_MACHINE, TEXT("WriteCheck"), 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one),
                       sizeof one) != ERROR_SUCCESS)
        return 0;
    LSTATUS rc = RegDeleteValueW(HKEY_LOCAL_MACHINE, TEXT("WriteCheck"));
    if (rc != ERROR_SUCCESS)
        trc_Printf(TEXT("The write-check value under HKEY_LOCAL_MACHINE cannot be deleted (error %d)."), (INT)rc);
    return 1;
}
