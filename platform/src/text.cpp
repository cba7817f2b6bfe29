// UTF-16 <-> UTF-8 conversion.
#include "plt/text.h"

// Turns UTF-16 into UTF-8 and back, one code point at a time, and reports no errors. What cannot
// be decoded, such as a lone surrogate or a cut-off sequence, becomes U+FFFD and the rest is still
// converted. The pointer overload does the encoding; a negative len means the text ends at its
// first zero, and null text gives an empty string.
std::string plt_ToUtf8(const WCHAR *text, int len)
{
    std::string out;
    if (!text)
        return out;
    size_t n = 0;
    if (len < 0)
        while (text[n])
            ++n;
    else
        n = static_cast<size_t>(len);
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = text[i];
        if (cp >= 0xd800 && cp < 0xdc00 && i + 1 < n && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000) {
            // Each half of a pair carries ten bits: d83d de00 gives 0x10000 + 0xf400 + 0x200 =
            // 0x1f600.
            cp = 0x10000 + ((cp - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            ++i;
        } else if (cp >= 0xd800 && cp < 0xe000) {
            cp = 0xfffd;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }
    return out;
}

std::string plt_ToUtf8(const std::u16string &text)
{
    // Passing the size keeps zero characters inside the string, where a len of -1 would stop at
    // the first.
    return plt_ToUtf8(text.data(), static_cast<int>(text.size()));
}

std::u16string plt_FromUtf8(const std::string &s)
{
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
        // Tested before the loop reads s[i + k], so a sequence cut off by the end of s is refused
        // unread.
        bool ok = n > 0 && i + n <= s.size();
        for (int k = 1; ok && k < n; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            ok = (t & 0xc0) == 0x80;
            cp = (cp << 6) | (t & 0x3f);
        }
        if (!ok || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000)) {
            out.push_back(0xfffd);
            // Only one byte is passed over, so a good character after a broken lead survives: e2
            // 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}
