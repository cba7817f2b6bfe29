// Expansion of the directory macros of paths.
#include "uut_macro.h"

namespace {

// A macro name and what follows the system folder in its expansion.
struct PathMacro {
    const WCHAR *name;
    const WCHAR *tail;
};
const PathMacro kPathMacros[] = {
    {TEXT("SYSTEM"), TEXT("")},
    {TEXT("ICM"), TEXT("\\Spool\\Drivers\\Color")},
    {TEXT("DRIVER"), TEXT("\\Spool\\Drivers\\x64\\3")},
};

// Whether the n characters at text are exactly the name.
BOOL SameName(const WCHAR *text, int n, const WCHAR *name)
{
    int i = 0;
    for (; i < n && name[i]; ++i)
        if (text[i] != name[i])
            return FALSE;
    return i == n && name[i] == 0;
}

// A new block holding the n characters of each of the three parts, ended by a zero.
LPWSTR Join(const WCHAR *a, int na, const WCHAR *b, int nb, const WCHAR *c, int nc)
{
    size_t count = (size_t)na + (size_t)nb + (size_t)nc + 1;
    LPWSTR text = (LPWSTR)GlobalAlloc(GPTR, count * sizeof(WCHAR));
    if (!text)
        return nullptr;
    CopyMemory(text, a, (size_t)na * sizeof(WCHAR));
    CopyMemory(text + na, b, (size_t)nb * sizeof(WCHAR));
    CopyMemory(text + na + nb, c, (size_t)nc * sizeof(WCHAR));
    return text;
}

}  // namespace

DWORD uut_ExpandPathMacros(LPCWSTR path, LPWSTR *expanded)
{
    if (!expanded)
        return 0;
    *expanded = nullptr;
    if (!path)
        return 0;
    int open = 0;
    while (path[open] && path[open] != TEXT('%'))
        ++open;
    if (!path[open]) {
        *expanded = Join(path, open, TEXT(""), 0, TEXT(""), 0);
        return *expanded ? 1 : 0;
    }
    int close = open + 1;
    while (path[close] && path[close] != TEXT('%'))
        ++close;
    int nameLength = close - open - 1;
    if (!path[close] || nameLength == 0)
        return 0;
    for (const PathMacro &macro : kPathMacros) {
        if (!SameName(path + open + 1, nameLength, macro.name))
            continue;
        WCHAR system[MAX_PATH] = {};
        UINT n = GetSystemDirectoryW(system, MAX_PATH);
        if (n == 0 || n >= MAX_PATH)
            return 0;
        *expanded = Join(path, open, system, (int)n, macro.tail, lstrlenW(macro.tail));
        return *expanded ? 1 : 0;
    }
    return 0;
}
