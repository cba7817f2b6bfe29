// Stand-in of the maker's job-attribute library: each function writes a
// zero-terminated ANSI attribute string made from its arguments into the
// caller's buffer and answers non-zero, or 0 when the string does not fit.
//
// Test switch: the system setting "brjobatr_fault" naming a function (for
// example "DHGetVJCLStringOfNup") makes that function answer 0.
#include <windows.h>

#include <plt/root.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// 1 when the test switch names the function.
bool vjc_Faulted(const char *name)
{
    return plt_GetSetting("brjobatr_fault") == name;
}

// Copies text with its NUL into buffer of *size bytes; 0 when it does not fit.
BOOL vjc_Answer(const char *name, const std::string &text, CHAR *buffer, WORD *size)
{
    if (!buffer || !size || vjc_Faulted(name) || text.size() + 1 > *size)
        return FALSE;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return TRUE;
}

// Printable ASCII of an owner name, at most max characters.
std::string vjc_Plain(const CHAR *text, size_t max)
{
    std::string out;
    for (; text && *text && out.size() < max; ++text)
        if ((unsigned char)*text >= 0x20 && (unsigned char)*text < 0x7f)
            out += *text;
    return out;
}

} // namespace

extern "C" __declspec(dllexport) BOOL DHGetVJCLStringOfNup(WORD code, CHAR *buffer, WORD *size, void *slot)
{
    (void)slot;
    return vjc_Answer("DHGetVJCLStringOfNup", "@NUP=" + std::to_string(code), buffer, size);
}

extern "C" __declspec(dllexport) BOOL DHGetVJCLStringOfHostAddress(CHAR *buffer, WORD *size, void *slot)
{
    (void)slot;
    return vjc_Answer("DHGetVJCLStringOfHostAddress", "@HOSTADDR=192.0.2.10", buffer, size);
}

extern "C" __declspec(dllexport) BOOL DHGetVJCLStringOfJobOwnerStringFromUserHostName(WORD mode, WORD layout,
                                                                                    WORD source, CHAR *buffer,
                                                                                    WORD *size, void *slot)
{
    (void)slot;
    std::string text = "@JOBOWNER=" + std::to_string(mode) + "," + std::to_string(layout) + "," +
                       std::to_string(source) + ",USER@HOST";
    return vjc_Answer("DHGetVJCLStringOfJobOwnerStringFromUserHostName", text, buffer, size);
}

extern "C" __declspec(dllexport) BOOL DHGetVJCLStringOfJobOwnerFromInputA(WORD mode, CHAR *owner, WORD layout,
                                                                        WORD source, CHAR *buffer, WORD *size,
                                                                        void *slot)
{
    (void)slot;
    std::string text = "@JOBOWNER=" + std::to_string(mode) + "," + std::to_string(layout) + "," +
                       std::to_string(source) + ",";
    text += vjc_Plain(owner, 46 - text.size());
    return vjc_Answer("DHGetVJCLStringOfJobOwnerFromInputA", text, buffer, size);
}

extern "C" __declspec(dllexport) BOOL DHGetVJCLStringOfHostNameEx(DWORD kind, CHAR *buffer, WORD *size,
                                                                DWORD reserved, void *slot)
{
    (void)reserved;
    (void)slot;
    return vjc_Answer("DHGetVJCLStringOfHostNameEx", "@HOSTNAME=" + std::to_string(kind) + ",BRENNAHOST",
                      buffer, size);
}
