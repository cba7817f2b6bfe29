// Text in the system's ANSI code page (setting "acp") and back, by the
// kernel's conversions with CP_ACP, so that profile files and the registry's
// ANSI calls convert exactly as the rest of the system does.
#include "plt/registry.h"
#include "windows.h"

#include <climits>

std::string plt_WideToAcp(const std::u16string &text)
{
    if (text.empty() || text.size() > INT_MAX / 4)
        return std::string();
    DWORD saved = GetLastError();  // a conversion is no failure of the caller's call
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                                nullptr);
    out.resize(n > 0 ? n : 0);
    SetLastError(saved);
    return out;
}

std::u16string plt_AcpToWide(const std::string &text)
{
    if (text.empty() || text.size() > INT_MAX / 2)
        return std::u16string();
    DWORD saved = GetLastError();
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(n > 0 ? n : 0, u'\0');
    if (n > 0)
        n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    out.resize(n > 0 ? n : 0);
    SetLastError(saved);
    return out;
}
