// Names that match without case: the upper-case folding the registry and the
// profile files share, and the comparison that sorts sub-keys.
#include "plt/registry.h"

WCHAR plt_FoldCase(WCHAR c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? WCHAR(c - 0x20) : c;
    if (c == 0xb5)
        return 0x39c;
    if ((c >= 0xe0 && c <= 0xfe && c != 0xf7))
        return WCHAR(c - 0x20);
    if (c == 0xff)
        return 0x178;
    if (c >= 0x100 && c <= 0x17f) {
        // Latin Extended-A pairs capital/small at even/odd positions, except
        // in 0x139-0x148 and 0x179-0x17e where the capital is odd.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e))
            return (c & 1) ? c : WCHAR(c - 1);
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17f)
            return c;
        return (c & 1) ? WCHAR(c - 1) : c;
    }
    if (c >= 0x3b1 && c <= 0x3c9 && c != 0x3c2)
        return WCHAR(c - 0x20);
    if (c >= 0x430 && c <= 0x44f)
        return WCHAR(c - 0x20);
    if (c >= 0x450 && c <= 0x45f)
        return WCHAR(c - 0x50);
    if (c >= 0xff41 && c <= 0xff5a)
        return WCHAR(c - 0x20);
    return c;
}

int plt_CompareNames(const std::u16string &a, const std::u16string &b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        WCHAR x = plt_FoldCase(a[i]), y = plt_FoldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
