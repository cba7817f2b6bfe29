// UTF-16 <-> UTF-8 conversion.
#include "plt/text.h"

// Appends the UTF-8 form of one code point.
void plt_AppendUtf8(std::string &out, char32_t cp)
{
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

// Appends the UTF-16 form of one code point.
void plt_AppendUtf16(std::u16string &out, char32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// Decodes one UTF-8 sequence; answers its length, or 0 when it is not valid.
size_t plt_DecodeUtf8(const std::string &text, size_t pos, char32_t &cp)
{
    if (pos >= text.size())
        return 0;
    unsigned char c = static_cast<unsigned char>(text[pos]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || n > text.size() - pos)
        return 0;
    cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        unsigned char t = static_cast<unsigned char>(text[pos + k]);
        if ((t & 0xc0) != 0x80)
            return 0;
        cp = (cp << 6) | (t & 0x3f);
    }
    if (cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000))
        return 0;
    return n;
}

// UTF-8 form of a UTF-16 text, unpaired surrogates as U+FFFD.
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
            cp = 0x10000 + ((cp - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            ++i;
        } else if (cp >= 0xd800 && cp < 0xe000) {
            cp = 0xfffd;
        }
        plt_AppendUtf8(out, cp);
    }
    return out;
}

// UTF-8 form of a UTF-16 string.
std::string plt_ToUtf8(const std::u16string &text)
{
    return plt_ToUtf8(text.data(), static_cast<int>(text.size()));
}

// UTF-16 form of a UTF-8 text, each invalid byte as U+FFFD.
std::u16string plt_FromUtf8(const std::string &s)
{
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        size_t n = plt_DecodeUtf8(s, i, cp);
        if (n == 0) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        i += n;
        plt_AppendUtf16(out, cp);
    }
    return out;
}
