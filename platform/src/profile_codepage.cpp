// Text in the system's ANSI code page (setting "acp"), converted with iconv:
// what the code page lacks becomes '?', as WideCharToMultiByte's default character.
#include "plt/registry.h"
#include "plt/root.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <string>

namespace {

std::mutex g_iconvLock;

// iconv name of a Windows code page.
std::string CodePageName(long long cp)
{
    if (cp == 65001)
        return "UTF-8";
    if (cp == 20127)
        return "ASCII";
    return "CP" + std::to_string(cp);
}

// The ANSI code page of the system root.
long long Acp()
{
    return plt_GetSettingInt("acp", 1252);
}

// Code page 1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined; Windows maps
// them to the C1 controls of the same number, and so do we, both ways.
bool IsCp1252Hole(unsigned c)
{
    return c == 0x81 || c == 0x8d || c == 0x8f || c == 0x90 || c == 0x9d;
}

} // namespace

std::string plt_WideToAcp(const std::u16string &text)
{
    long long cp = Acp();
    std::string out;
    std::lock_guard<std::mutex> lock(g_iconvLock);
    iconv_t cd = iconv_open(CodePageName(cp).c_str(), "UTF-16LE");
    if (cd == (iconv_t)-1) {
        for (char16_t c : text)
            out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }
    std::string in;
    in.reserve(text.size() * 2);
    for (char16_t c : text) {
        in += static_cast<char>(c & 0xff);
        in += static_cast<char>(c >> 8);
    }
    char *src = in.data();
    size_t left = in.size();
    char buf[256];
    while (left > 0) {
        char *dst = buf;
        size_t room = sizeof buf;
        size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, dst - buf);
        if (rc == (size_t)-1 && errno != E2BIG) {
            // One unit (or a surrogate pair) the code page lacks.
            unsigned c = static_cast<unsigned char>(src[0]) | (static_cast<unsigned char>(src[1]) << 8);
            size_t units = 1;
            if (c >= 0xd800 && c < 0xdc00 && left >= 4) {
                unsigned d = static_cast<unsigned char>(src[2]) | (static_cast<unsigned char>(src[3]) << 8);
                if (d >= 0xdc00 && d < 0xe000)
                    units = 2;
            }
            out += (cp == 1252 && IsCp1252Hole(c)) ? static_cast<char>(c) : '?';
            src += 2 * units;
            left -= 2 * units;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    {
        char *dst = buf;
        size_t room = sizeof buf;
        iconv(cd, nullptr, nullptr, &dst, &room);
        out.append(buf, dst - buf);
    }
    iconv_close(cd);
    return out;
}

std::u16string plt_AcpToWide(const std::string &text)
{
    long long cp = Acp();
    std::u16string out;
    std::lock_guard<std::mutex> lock(g_iconvLock);
    iconv_t cd = iconv_open("UTF-16LE", CodePageName(cp).c_str());
    if (cd == (iconv_t)-1) {
        for (unsigned char c : text)
            out += c < 0x80 ? char16_t(c) : u'?';
        return out;
    }
    std::string in(text);
    char *src = in.data();
    size_t left = in.size();
    char buf[256];
    auto take = [&](char *dst) {
        for (char *p = buf; p + 1 < dst; p += 2)
            out += static_cast<char16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
    };
    while (left > 0) {
        char *dst = buf;
        size_t room = sizeof buf;
        size_t rc = iconv(cd, &src, &left, &dst, &room);
        take(dst);
        if (rc == (size_t)-1 && errno != E2BIG) {
            // An undefined byte, or a lead byte without its trail byte.
            unsigned c = static_cast<unsigned char>(src[0]);
            out += (cp == 1252 && IsCp1252Hole(c)) ? char16_t(c) : u'?';
            ++src;
            --left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}
