// User and system helpers: the user name for jobs, Windows version tests, the
// mode-item table, a read-only file view, file age and deletion, multibyte
// counting, gray conversion and the administrator test.
#include "itm_ids.h"
#include "utl.h"

#include <atomic>
#include <cstring>

namespace {

const WCHAR kWinlogonKey[] = TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\");
const WCHAR kUnknownUser[] = TEXT("UnknownUser");

// Kept version answers: -1 not asked yet.
std::atomic<INT> g_xpOrLater{-1};
std::atomic<INT> g_win8OrLater{-1};

// The first character that is not a space (U+0020 or the ideographic U+3000).
LPWSTR utl_SkipSpaces(LPWSTR text)
{
    while (*text == 0x0020 || *text == 0x3000)
        ++text;
    return text;
}

// The Winlogon default user name into buffer, when its size in bytes does not
// exceed the capacity number; false when missing or larger.
bool utl_DefaultUserName(LPWSTR buffer, DWORD capacity)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWinlogonKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD bytes = 0;
    bool ok = RegQueryValueExW(key, TEXT("DefaultUserName"), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ) && bytes <= capacity && bytes / sizeof(WCHAR) < capacity;
    if (ok) {
        std::memset(buffer, 0, capacity * sizeof(WCHAR));
        ok = RegQueryValueExW(key, TEXT("DefaultUserName"), nullptr, &type, reinterpret_cast<BYTE *>(buffer),
                              &bytes) == ERROR_SUCCESS;
        buffer[ok ? bytes / sizeof(WCHAR) : 0] = 0;
    }
    RegCloseKey(key);
    return ok;
}

// Whether the system is at least major.minor (VerifyVersionInfoW).
INT utl_VersionAtLeast(DWORD major, DWORD minor)
{
    OSVERSIONINFOEXW info;
    std::memset(&info, 0, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION, mask) ? 1 : 0;
}

// A kept version answer, asked once.
INT utl_KeptVersion(std::atomic<INT> &kept, DWORD major, DWORD minor)
{
    INT answer = kept.load(std::memory_order_relaxed);
    if (answer < 0) {
        answer = utl_VersionAtLeast(major, minor);
        kept.store(answer, std::memory_order_relaxed);
    }
    return answer;
}

} // namespace

// Row r of the tray table: its five words.
#define TRAY_ROW(r)                                                                                                    \
    {                                                                                                                  \
        ITEM_TRAY_TABLE + (r), ITEM_TRAY_TABLE + 15 + (r), ITEM_TRAY_TABLE + 30 + (r), ITEM_TRAY_TABLE + 45 + (r),     \
            ITEM_TRAY_TABLE + 60 + (r)                                                                                 \
    }
const ModeSettingRow utl_ModeSettingTable[6] = {
    {1, TRAY_ROW(0)}, {269, TRAY_ROW(1)}, {272, TRAY_ROW(2)}, {3, TRAY_ROW(3)}, {270, TRAY_ROW(4)}, {271, TRAY_ROW(5)},
};
#undef TRAY_ROW

// The logon user's name, or the Winlogon default name, or "UnknownUser" and null.
LPWSTR utl_GetLogonUserName(LPWSTR buffer, DWORD capacity)
{
    if (!buffer || capacity == 0)
        return nullptr;
    DWORD size = capacity;
    bool have = GetUserNameW(buffer, &size) != FALSE;
    if (!have || lstrcmpiW(buffer, TEXT("System")) == 0)
        have = utl_DefaultUserName(buffer, capacity);
    if (have) {
        LPWSTR name = utl_SkipSpaces(buffer);
        if (*name)
            return name;
    }
    lstrcpynW(buffer, kUnknownUser, (INT)capacity);
    return nullptr;
}

INT utl_IsAtLeast(DWORD a, DWORD b)
{
    return a >= b ? 1 : 0;
}

// Whether the file's last write lies at least seconds before now (UTC).
INT utl_IsFileOlderThan(LPCWSTR path, DWORD seconds)
{
    if (!path)
        return 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(find);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULONGLONG written = ((ULONGLONG)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
    ULONGLONG current = ((ULONGLONG)now.dwHighDateTime << 32) | now.dwLowDateTime;
    ULONGLONG age = (ULONGLONG)seconds * 10000000ull;
    return current >= written && current - written >= age ? 1 : 0;
}

DWORD utl_BoundedByteLength(LPCSTR text, DWORD count)
{
    DWORD n = 0;
    if (!text)
        return 0;
    while (n < count && text[n])
        ++n;
    return n;
}

UINT utl_ValidCodePage(UINT codePage)
{
    CPINFO info;
    if (codePage != 0 && GetCPInfo(codePage, &info))
        return codePage;
    return GetACP();
}

// Counts characters (lead and trail byte as one) and converts what fits.
INT utl_AnsiToWideCounted(UINT codePage, LPWSTR output, LPCSTR text, INT capacity)
{
    if (!text)
        return 0;
    UINT page = codePage ? codePage : GetACP();
    INT characters = 0;
    INT bytes = 0;
    INT fitBytes = 0;  // bytes of the whole characters that fit before the NUL
    while (text[bytes]) {
        INT step = (IsDBCSLeadByteEx(page, (BYTE)text[bytes]) && text[bytes + 1]) ? 2 : 1;
        bytes += step;
        ++characters;
        if (capacity > 0 && characters <= capacity - 1)
            fitBytes = bytes;
    }
    if (capacity > 0 && output) {
        INT written = 0;
        if (fitBytes > 0)
            written = MultiByteToWideChar(page, 0, text, fitBytes, output, capacity - 1);
        output[written > 0 ? written : 0] = 0;
    }
    return characters;
}

// Gray bytes of rows of byte triples.
void utl_RgbRowsToGray(const BYTE *rgb, BYTE *gray, WORD pixelsPerRow, WORD rows)
{
    if (!rgb || !gray)
        return;
    size_t count = (size_t)pixelsPerRow * rows;
    for (size_t i = 0; i < count; ++i, rgb += 3) {
        BYTE c0 = rgb[0], c1 = rgb[1], c2 = rgb[2];
        gray[i] = (c0 == c1 && c1 == c2) ? c0 : (BYTE)((((UINT)c0 + c2) * 85 + (UINT)c1 * 86) >> 8);
    }
}

// The platform and generation of the running system.
DWORD utl_GetOsVersionCode(WORD *out)
{
    if (!out)
        return 0xFFFFFFFFu;
    OSVERSIONINFOW info;
    std::memset(&info, 0, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(&info))
        return 0xFFFFFFFFu;
    WORD code = UTL_OS_WIN32S;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (info.dwMajorVersion < 4)
            code = UTL_OS_9X_OLD;
        else if (info.dwMajorVersion == 4 && info.dwMinorVersion == 0)
            code = UTL_OS_95;
        else
            code = UTL_OS_98_UP;
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (info.dwMajorVersion < 4)
            code = UTL_OS_NT_OLD;
        else if (info.dwMajorVersion == 4)
            code = UTL_OS_NT4;
        else
            code = UTL_OS_2000_UP;
    }
    *out = code;
    return 1;
}

// 0 for the older systems, 1 (and 0x200) for the rest, -1 without a version.
INT utl_IsWin98Or2000Up(SHORT *out)
{
    WORD code = 0;
    if (utl_GetOsVersionCode(&code) != 1)
        return -1;
    if (code == UTL_OS_9X_OLD || code == UTL_OS_95 || code == UTL_OS_NT_OLD || code == UTL_OS_NT4)
        return 0;
    if (out)
        *out = 0x200;
    return 1;
}

INT utl_IsWindowsXpOrLater()
{
    return utl_KeptVersion(g_xpOrLater, 5, 1);
}

INT utl_IsWindows8OrLater()
{
    return utl_KeptVersion(g_win8OrLater, 6, 2);
}

void utl_ResetVersionAnswers()
{
    g_xpOrLater.store(-1);
    g_win8OrLater.store(-1);
}

// The related ids of a mode item, in table order.
INT utl_GetModeSettingIds(WORD modeItem, WORD out[5])
{
    if (!out)
        return 0;
    for (const ModeSettingRow &row : utl_ModeSettingTable) {
        if (row.modeItem == modeItem) {
            std::memcpy(out, row.related, sizeof(row.related));
            return 1;
        }
    }
    return 0;
}

// The fourth and fifth related ids of the row keyed by its first related id.
INT utl_GetModeSettingPair(WORD firstRelated, WORD *fourth, WORD *fifth)
{
    for (const ModeSettingRow &row : utl_ModeSettingTable) {
        if (row.related[0] == firstRelated) {
            if (fourth)
                *fourth = row.related[3];
            if (fifth)
                *fifth = row.related[4];
            return 1;
        }
    }
    return 0;
}

// A read-only view of a whole file; the handles are closed before return.
INT utl_MapFileReadOnly(LPCWSTR path, MappedFile *record, void **view, DWORD *size)
{
    if (view)
        *view = nullptr;
    if (!path)
        return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    if ((low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) || high != 0 || low == 0) {
        CloseHandle(file);
        return 0;
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    if (!mapping)
        return 0;
    void *bytes = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    if (!bytes)
        return 0;
    if (record) {
        record->view = bytes;
        record->size = low;
    }
    if (view)
        *view = bytes;
    if (size)
        *size = low;
    return 1;
}

INT utl_UnmapFile(MappedFile *record)
{
    if (!record || !record->view)
        return 0;
    UnmapViewOfFile(record->view);
    record->view = nullptr;
    record->size = 0;
    return 1;
}

BOOL utl_DeleteFile(LPCWSTR path)
{
    return DeleteFileW(path);
}

// Whether the token holds BUILTIN\Administrators (S-1-5-32-544) as an enabled
// group that is not deny-only: a filtered token lists the group for denials
// only, and such a user must not pass as an administrator.
INT utl_IsUserAdministrator()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_READ, &token))
        return 0;
    BYTE local[1024];
    BYTE *buffer = local;
    DWORD need = 0;
    BOOL read = GetTokenInformation(token, TokenGroups, buffer, sizeof(local), &need);
    if (!read && GetLastError() == ERROR_INSUFFICIENT_BUFFER && need > sizeof(local)) {
        buffer = static_cast<BYTE *>(GlobalAlloc(GPTR, need));
        if (buffer)
            read = GetTokenInformation(token, TokenGroups, buffer, need, &need);
    }
    INT answer = 0;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (read && buffer &&
        AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                 &admins)) {
        const TOKEN_GROUPS *groups = reinterpret_cast<const TOKEN_GROUPS *>(buffer);
        for (DWORD i = 0; i < groups->GroupCount && !answer; ++i) {
            DWORD attributes = groups->Groups[i].Attributes;
            bool counts = (attributes & SE_GROUP_ENABLED) && !(attributes & SE_GROUP_USE_FOR_DENY_ONLY);
            if (counts && EqualSid(groups->Groups[i].Sid, admins))
                answer = 1;
        }
        FreeSid(admins);
    }
    if (buffer && buffer != local)
        GlobalFree(buffer);
    CloseHandle(token);
    return answer;
}
