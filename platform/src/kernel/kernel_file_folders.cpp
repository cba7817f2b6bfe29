// Well-known folders, the current folder, full path names and temporary names.
#include "kernel_file_io.h"
#include "kernel_process.h"
#include "plt/paths.h"
#include "plt/root.h"
#include "plt/text.h"

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed answers for the folder queries below. Only the temporary folder ends in a backslash, which
// matches the form TempPath gives to a configured folder.
const char16_t *kWindowsDirectory = TEXT("C:\\Windows");
const char16_t *kSystemDirectory = TEXT("C:\\Windows\\System32");
const char16_t *kTempDirectory = TEXT("C:\\Windows\\Temp\\");

std::u16string TempPath()
{
    // The temp_path setting wins when it is present and resolves to a full Windows path; otherwise
    // the fixed folder is used. Whether the folder exists is not checked here.
    std::string setting = plt_GetSetting("temp_path");
    if (setting.empty())
        return kTempDirectory;
    std::u16string text = plt_FromUtf8(setting), full;
    if (plt_FullWindowsPath(text.c_str(), full) != ERROR_SUCCESS)
        return kTempDirectory;
    if (full.back() != '\\')
        full.push_back('\\');
    return full;
}

std::u16string Hex(UINT value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::u16string out;
    // Digits are taken from the low end and put in front, without padding: 0x1A3 yields 3, then
    // A3, then 1A3. The test comes after the first digit so that zero gives "0" and not an empty
    // text.
    do {
        out.insert(out.begin(), static_cast<WCHAR>(digits[value & 15]));
        value >>= 4;
    } while (value);
    return out;
}

} // namespace

UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    return plt_CopyOut(kWindowsDirectory, buffer, size);
}

UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    return plt_CopyOut(kWindowsDirectory, buffer, size);
}

UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size)
{
    return plt_CopyOut(kSystemDirectory, buffer, size);
}

DWORD WINAPI GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    return plt_CopyOut(TempPath(), buffer, bufferLength);
}

DWORD WINAPI GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer)
{
    std::u16string cwd;
    {
        // The folder is copied under the lock because SetCurrentDirectoryW may rewrite it from
        // another thread; the caller's buffer is filled after the lock is released.
        PltProcessLock lock;
        cwd = plt_ProcessBlock()->currentDirectory;
    }
    return plt_CopyOut(cwd, buffer, bufferLength);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR pathName)
{
    std::u16string full;
    std::string host;
    DWORD e = plt_FullWindowsPath(pathName, full);
    if (e == ERROR_SUCCESS)
        e = plt_MapPath(full.c_str(), host);
    struct stat st;
    // The second branch reads st only when stat has succeeded, since a failed stat is caught by
    // the first. A missing path and a path to a plain file thus get different errors.
    if (e == ERROR_SUCCESS && stat(host.c_str(), &st) != 0)
        e = ERROR_FILE_NOT_FOUND;
    else if (e == ERROR_SUCCESS && !S_ISDIR(st.st_mode))
        e = ERROR_DIRECTORY;
    if (e != ERROR_SUCCESS) {
        SetLastError(e);
        return FALSE;
    }
    // The lock is taken only once the new folder has been checked, so a refused path leaves the
    // current folder as it was.
    PltProcessLock lock;
    WCHAR *cwd = plt_ProcessBlock()->currentDirectory;
    size_t i = 0;
    for (; i < full.size() && i + 1 < MAX_PATH; ++i)
        cwd[i] = full[i];
    cwd[i] = 0;
    return TRUE;
}

DWORD WINAPI GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR *filePart)
{
    std::u16string full;
    bool trailing = false;
    DWORD e = plt_FullWindowsPath(fileName, full, &trailing);
    if (e != ERROR_SUCCESS) {
        SetLastError(e);
        return 0;
    }
    // The resolver reports a closing separator through the flag, and it is put back here. A
    // drive's top such as "C:\" has three characters and already ends in one.
    if (trailing && full.size() > 3)
        full.push_back('\\');
    DWORD n = plt_CopyOut(full, buffer, bufferLength);
    // A count equal to the text's length is taken to mean that the text was copied; only then may
    // filePart point into the buffer. For "C:\dir\a.txt" it points at "a.txt", and for "C:\dir\"
    // it becomes null.
    if (filePart && n == full.size()) {
        size_t cut = full.rfind('\\');
        *filePart = (cut + 1 < full.size()) ? buffer + cut + 1 : nullptr;
    }
    return n;
}

bool plt_SetShortPathAlias(const WCHAR *folder, const WCHAR *shortForm)
{
    std::u16string full;
    if (!folder || plt_FullWindowsPath(folder, full) != ERROR_SUCCESS)
        return false;
    // Closing backslashes are dropped because GetShortPathNameW expects either the end of the path
    // or a backslash right after the folder.
    while (full.size() > 1 && full.back() == '\\')
        full.pop_back();
    std::u16string upper = plt_Upcase(full);
    PltProcessLock lock;
    PltProcessBlock *block = plt_ProcessBlock();
    PltShortAlias *slot = nullptr;
    // An entry already made for this folder is preferred, even when a free slot comes before it,
    // so a folder never gets two aliases. Without one, slot stays at the first free place, or null
    // when the table is full.
    for (auto &alias : block->shortAliases) {
        if (alias.folder[0] && plt_Upcase(alias.folder) == upper) {
            slot = &alias;
            break;
        }
        if (!alias.folder[0] && !slot)
            slot = &alias;
    }
    // An empty short form removes the alias. Removing one that does not exist also succeeds.
    if (!shortForm || !shortForm[0]) {
        if (slot && slot->folder[0])
            *slot = PltShortAlias{};
        return true;
    }
    std::u16string form(shortForm);
    if (!slot || form.size() >= MAX_PATH || full.size() >= MAX_PATH)
        return false;
    *slot = PltShortAlias{};
    // The slot was cleared just above, so the characters after each copied text are already zero
    // and end it.
    for (size_t i = 0; i < full.size(); ++i)
        slot->folder[i] = full[i];
    for (size_t i = 0; i < form.size(); ++i)
        slot->shortForm[i] = form[i];
    return true;
}

DWORD WINAPI GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD bufferLength)
{
    if (!longPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Only an existing file or folder has a short form.
    if (GetFileAttributesW(longPath) == INVALID_FILE_ATTRIBUTES)
        return 0;
    // Without a matching alias the caller gets its own path back unchanged, not the resolved one.
    std::u16string result(longPath), full;
    bool trailing = false;
    if (plt_FullWindowsPath(longPath, full, &trailing) == ERROR_SUCCESS) {
        std::u16string upper = plt_Upcase(full);
        PltProcessLock lock;
        for (const auto &alias : plt_ProcessBlock()->shortAliases) {
            if (!alias.folder[0])
                continue;
            std::u16string folder = plt_Upcase(alias.folder);
            // The alias must cover whole path components: "C:\PROGRAM FILES" fits "C:\PROGRAM
            // FILES\APP" but not "C:\PROGRAM FILES (X86)".
            if (upper.compare(0, folder.size(), folder) != 0 ||
                (upper.size() > folder.size() && upper[folder.size()] != '\\'))
                continue;
            // The rest is cut from full, not upper, to keep the caller's letter case. The offset
            // carries over only as long as upper-casing keeps the length of the text.
            result = std::u16string(alias.shortForm) + full.substr(folder.size());
            if (trailing && result.back() != '\\')
                result.push_back('\\');
            break;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return plt_CopyOut(result, shortPath, bufferLength);
}

UINT WINAPI GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName)
{
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string folder;
    DWORD e = plt_FullWindowsPath(pathName, folder);
    if (e != ERROR_SUCCESS) {
        SetLastError(e == ERROR_FILENAME_EXCED_RANGE ? ERROR_BUFFER_OVERFLOW : ERROR_DIRECTORY);
        return 0;
    }
    // Room for "\", three prefix characters, four digits, ".tmp" and the NUL.
    if (folder.size() > MAX_PATH - 14) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    std::string host;
    struct stat st;
    if (plt_MapPath(folder.c_str(), host) != ERROR_SUCCESS || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    std::u16string base = folder;
    if (base.back() != '\\')
        base.push_back('\\');
    for (int i = 0; prefixString && i < 3 && prefixString[i]; ++i)
        base.push_back(prefixString[i]);

    // The buffer's size is unknown here, so the caller must provide MAX_PATH characters. The
    // folder limit above keeps the longest result at 246 + 1 + 3 + 4 + 4 = 258 characters plus the
    // NUL.
    auto give = [&](const std::u16string &name) {
        size_t i = 0;
        for (; i < name.size(); ++i)
            tempFileName[i] = name[i];
        tempFileName[i] = 0;
    };
    // With a number from the caller the name is only composed: no file is made or looked for. The
    // name uses the low 16 bits, so 0x12345 gives "2345.tmp", while the full number is returned.
    if (unique) {
        give(base + Hex(unique & 0xffff) + TEXT(".tmp"));
        return unique;
    }
    UINT start;
    {
        PltProcessLock lock;
        PltProcessBlock *block = plt_ProcessBlock();
        // Zero marks a counter not yet seeded. Uptime in milliseconds plus the process id makes
        // different runs likely to begin at different numbers.
        if (!block->tempCounter) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            block->tempCounter = static_cast<unsigned>((now.tv_nsec / 1000000 + now.tv_sec * 1000 + getpid()) & 0xffff);
        }
        start = block->tempCounter;
        // The counter wraps from 0xffff to 1, so it never returns to the unseeded zero.
        block->tempCounter = (block->tempCounter % 0xffff) + 1;
    }
    for (UINT tries = 0; tries < 0xffff; ++tries) {
        // Numbers run from 1 to 0xffff, because a returned 0 means failure. With start at 0xffff
        // the first try is 0xffff and the second is 1.
        UINT n = ((start - 1 + tries) % 0xffff) + 1;
        std::u16string name = base + Hex(n) + TEXT(".tmp");
        // Made through CreateFileW, so that its fault rules reach the temporary file too.
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // CREATE_NEW makes the file itself the claim on the name: if another thread or process got
        // there first, the call fails with ERROR_FILE_EXISTS and the next number is tried. The
        // empty file stays behind for the caller.
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            {
                PltProcessLock lock;
                plt_ProcessBlock()->tempCounter = (n % 0xffff) + 1;
            }
            give(name);
            SetLastError(ERROR_SUCCESS);
            return n;
        }
        // Any other error, such as denied access, would meet each further number too, so the
        // search stops and leaves that error for the caller.
        if (GetLastError() != ERROR_FILE_EXISTS)
            return 0;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
