// The user and computer names and the Windows version, from the root's system
// settings (plt/system.h).
#include "plt/root.h"
#include "plt/system.h"
#include "plt/text.h"
#include "windows.h"

#include <string>

namespace {

// The system's version, as the settings give it.
struct VersionInfo {
    DWORD major, minor, build, platform;
    WORD spMajor, spMinor, suiteMask;
    BYTE productType;
    std::u16string csd;
};

// A 32-bit number setting; fallback when unset or out of range.
DWORD SettingDword(const char *name, long long fallback)
{
    long long v = plt_GetSettingInt(name, fallback);
    return (v < 0 || v > 0xFFFFFFFFll) ? (DWORD)fallback : (DWORD)v;
}

// The version the settings describe.
VersionInfo ReadVersion()
{
    VersionInfo v;
    v.major = SettingDword("os_major", 10);
    v.minor = SettingDword("os_minor", 0);
    v.build = SettingDword("os_build", 19045);
    v.platform = SettingDword("os_platform", VER_PLATFORM_WIN32_NT);
    v.spMajor = (WORD)SettingDword("os_sp_major", 0);
    v.spMinor = (WORD)SettingDword("os_sp_minor", 0);
    v.suiteMask = (WORD)SettingDword("os_suite_mask", 0x100);
    v.productType = (BYTE)SettingDword("os_product_type", VER_NT_WORKSTATION);
    v.csd = plt_FromUtf8(plt_GetSetting("os_csd"));
    if (v.csd.size() > 127)
        v.csd.resize(127);
    return v;
}

// Copies text and its NUL into buffer when capacity (characters) allows.
bool CopyWithNul(const std::u16string &text, LPWSTR buffer, DWORD capacity)
{
    if (!buffer || capacity < text.size() + 1)
        return false;
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return true;
}

// The condition (3 bits) the mask holds for a single type bit.
BYTE ConditionOf(ULONGLONG mask, DWORD typeBit)
{
    int index = __builtin_ctz(typeBit);
    return (BYTE)((mask >> (index * 3)) & 7);
}

// Whether the system's value stands in the asked relation to the requested one.
bool Meets(ULONGLONG system, ULONGLONG requested, BYTE condition)
{
    switch (condition) {
    case VER_EQUAL: return system == requested;
    case VER_GREATER: return system > requested;
    case VER_GREATER_EQUAL: return system >= requested;
    case VER_LESS: return system < requested;
    case VER_LESS_EQUAL: return system <= requested;
    case VER_AND: return (system & requested) == requested;
    case VER_OR: return (system & requested) != 0;
    default: return false;
    }
}

} // namespace

// The logon name; empty setting: FALSE and ERROR_NONE_MAPPED.
BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name = plt_FromUtf8(plt_GetSetting("user"));
    if (name.empty()) {
        SetLastError(ERROR_NONE_MAPPED);
        return FALSE;
    }
    DWORD needed = (DWORD)name.size() + 1;
    if (!CopyWithNul(name, buffer, *size)) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *size = needed;
    return TRUE;
}

// The NetBIOS name of the computer; empty setting: FALSE and ERROR_FILE_NOT_FOUND.
BOOL WINAPI GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name = plt_FromUtf8(plt_GetSetting("computer"));
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (name.size() > MAX_COMPUTERNAME_LENGTH)
        name.resize(MAX_COMPUTERNAME_LENGTH);
    if (!CopyWithNul(name, buffer, *size)) {
        *size = (DWORD)name.size() + 1;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    *size = (DWORD)name.size();
    return TRUE;
}

// Fills OSVERSIONINFOW (276 bytes) or OSVERSIONINFOEXW (284) by its size field.
BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD recordSize = info->dwOSVersionInfoSize;
    if (recordSize != sizeof(OSVERSIONINFOW) && recordSize != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (plt_GetSetting("version_fail") == "1") {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    VersionInfo v = ReadVersion();
    ZeroMemory(info, recordSize);
    info->dwOSVersionInfoSize = recordSize;
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platform;
    v.csd.copy(info->szCSDVersion, v.csd.size());
    if (recordSize == sizeof(OSVERSIONINFOEXW)) {
        auto *ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
        ex->wServicePackMajor = v.spMajor;
        ex->wServicePackMinor = v.spMinor;
        ex->wSuiteMask = v.suiteMask;
        ex->wProductType = v.productType;
    }
    return TRUE;
}

// Adds the condition of the highest type bit given to the mask.
ULONGLONG WINAPI VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition)
{
    condition &= 7;
    typeMask &= 0xFF;
    if (!typeMask || !condition)
        return conditionMask;
    DWORD highest = 1u << (31 - __builtin_clz(typeMask));
    return conditionMask | ((ULONGLONG)condition << (__builtin_ctz(highest) * 3));
}

// TRUE when the system meets every field asked for; else ERROR_OLD_WIN_VERSION.
BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW info, DWORD typeMask, ULONGLONG conditionMask)
{
    if (!info || !(typeMask & 0xFF) || !conditionMask) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return FALSE;
    }
    for (DWORD bit = 1; bit <= VER_PRODUCT_TYPE; bit <<= 1) {
        if ((typeMask & bit) && ConditionOf(conditionMask, bit) == 0) {
            SetLastError(ERROR_BAD_ARGUMENTS);
            return FALSE;
        }
    }
    VersionInfo v = ReadVersion();
    bool ok = true;

    // Major, minor and service pack numbers are one version, highest part
    // first: the condition of the highest part asked for holds for all of
    // them, and the first part that differs decides.
    struct Part {
        DWORD bit;
        ULONGLONG system, requested;
    };
    const Part parts[] = {
        {VER_MAJORVERSION, v.major, info->dwMajorVersion},
        {VER_MINORVERSION, v.minor, info->dwMinorVersion},
        {VER_SERVICEPACKMAJOR, v.spMajor, info->wServicePackMajor},
        {VER_SERVICEPACKMINOR, v.spMinor, info->wServicePackMinor},
    };
    BYTE condition = 0;
    bool decided = false;
    for (const Part &p : parts) {
        if (!(typeMask & p.bit))
            continue;
        if (!condition)
            condition = ConditionOf(conditionMask, p.bit);
        if (p.system != p.requested) {
            ok = Meets(p.system, p.requested, condition);
            decided = true;
            break;
        }
    }
    if (!decided && condition)
        ok = Meets(0, 0, condition);

    // The other fields each on their own.
    const Part single[] = {
        {VER_BUILDNUMBER, v.build, info->dwBuildNumber},
        {VER_PLATFORMID, v.platform, info->dwPlatformId},
        {VER_SUITENAME, v.suiteMask, info->wSuiteMask},
        {VER_PRODUCT_TYPE, v.productType, info->wProductType},
    };
    for (const Part &p : single)
        if ((typeMask & p.bit) && !Meets(p.system, p.requested, ConditionOf(conditionMask, p.bit)))
            ok = false;

    if (!ok) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}
