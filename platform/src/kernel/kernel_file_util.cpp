// Small shared pieces of the file layer: name case, errno mapping, buffer
// copies and time conversion.
#include "kernel_process.h"

#include <cerrno>
#include <ctime>

// Stateless helpers that turn POSIX-side values into Windows-side ones and back. Case-blind search
// uppercases both texts one UTF-16 unit at a time through a fixed table of ranges, so results
// don't depend on the locale and lengths never change. Error codes, result strings, file times and
// ANSI text each have their own converter, and none of them sets the last error itself.
WCHAR plt_UpcaseChar(WCHAR c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? static_cast<WCHAR>(c - 0x20) : c;
    // 0xf7 is the division sign; subtracting 0x20 would turn it into the multiplication sign 0xd7.
    if ((c >= 0xe0 && c <= 0xfe && c != 0xf7))
        return static_cast<WCHAR>(c - 0x20);
    // The uppercase of 0xff lies outside Latin-1, and 0xff - 0x20 would give 0xdf, the sharp s.
    if (c == 0xff)
        return 0x178;
    if (c >= 0x100 && c <= 0x17f && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17f) {
        // Latin Extended-A pairs: even upper, odd lower, except 0x139-0x148 and 0x179-0x17e.
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e);
        if (oddUpper)
            return (c % 2 == 0) ? static_cast<WCHAR>(c - 1) : c;
        return (c % 2 == 1) ? static_cast<WCHAR>(c - 1) : c;
    }
    // 0x3c2, the final sigma, stays as it is because 0x3a2 is unassigned.
    if (c >= 0x3b1 && c <= 0x3c9 && c != 0x3c2)
        return static_cast<WCHAR>(c - 0x20);
    if (c >= 0x430 && c <= 0x44f)
        return static_cast<WCHAR>(c - 0x20);
    if (c >= 0x450 && c <= 0x45f)
        return static_cast<WCHAR>(c - 0x50);
    if (c >= 0xff41 && c <= 0xff5a)
        return static_cast<WCHAR>(c - 0x20);
    return c;
}

std::u16string plt_Upcase(const std::u16string &text)
{
    std::u16string out(text);
    for (auto &c : out)
        c = plt_UpcaseChar(c);
    return out;
}

bool plt_ContainsNoCase(const std::u16string &text, const std::u16string &part)
{
    // An empty part matches any text, even an empty one.
    if (part.empty())
        return true;
    return plt_Upcase(text).find(plt_Upcase(part)) != std::u16string::npos;
}

DWORD plt_ErrorFromErrno(int error)
{
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    default: return ERROR_GEN_FAILURE;
    }
}

// Returns the length without the NUL on success, else the size needed with it: "abc" gives 3 for
// size 4, but 4 for size 3, leaving the buffer untouched.
DWORD plt_CopyOut(const std::u16string &text, LPWSTR buffer, DWORD size)
{
    DWORD length = static_cast<DWORD>(text.size());
    if (!buffer || size <= length)
        return length + 1;
    for (DWORD i = 0; i < length; ++i)
        buffer[i] = text[i];
    buffer[length] = 0;
    return length;
}

namespace {
// 100-ns intervals between 1601-01-01 and 1970-01-01.
const long long kUnixEpoch = 116444736000000000ll;
}

FILETIME plt_FileTimeOf(const struct timespec &t)
{
    long long v = static_cast<long long>(t.tv_sec) * 10000000ll + t.tv_nsec / 100 + kUnixEpoch;
    // Times before 1601 clamp to zero.
    if (v < 0)
        v = 0;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v & 0xffffffffull);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<unsigned long long>(v) >> 32);
    return ft;
}

struct timespec plt_TimespecOf(const FILETIME &ft)
{
    long long v = static_cast<long long>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    long long unix100 = v - kUnixEpoch;
    long long sec = unix100 / 10000000ll;
    long long rest = unix100 % 10000000ll;
    // Division truncates toward zero, but tv_nsec must not be negative: one interval before 1970
    // gives sec 0, rest -1, which becomes sec -1, rest 9999999.
    if (rest < 0) {
        rest += 10000000ll;
        --sec;
    }
    struct timespec t;
    t.tv_sec = static_cast<time_t>(sec);
    t.tv_nsec = static_cast<long>(rest * 100);
    return t;
}

std::u16string plt_WidenAnsi(const char *text)
{
    if (!text || !*text)
        return std::u16string();
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // The count includes the NUL, so 1 means no text and 0 a failed conversion; both give an empty
    // string.
    if (n <= 1)
        return std::u16string();
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    // Drops the NUL that the second call wrote: "abc" has n = 4 and keeps 3.
    out.resize(static_cast<size_t>(n - 1));
    return out;
}
