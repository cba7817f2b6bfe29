// Work files: temporary names, creation and deletion, writes with the retry
// box, reads and seeks (64-bit offsets inside), and the process's registry
// list of live work files with the cleanup of what failed jobs left behind.
#include "och.h"

#include "trc.h"

#include <cstring>
#include <mutex>

namespace {

// The most characters the registry base text holds.
const size_t kBaseMax = 127;
const WCHAR kInitialBase[] = TEXT("Software\\Veltran\\VT QVD Printer Driver\\");
const WCHAR kListKey[] = TEXT("TempFile\\");
const WCHAR kPrefix[] = TEXT("VTP");
const WCHAR kWarning[] = TEXT("警告");
// The retry text when the message module gives none (%c: the drive letter).
const WCHAR kRetryText[] = TEXT("印刷作業ファイルに書き込めませんでした。\n")
    TEXT("%cドライブに十分な空きがあるかどうか確認してください。\n\n")
    TEXT("[OK]を押すと再試行します。\n[キャンセル]を押すと印刷を中止します。");
const UINT kRetryCaptionString = 6;
const UINT kRetryTextString = 5;

std::mutex g_baseLock;
WCHAR g_base[kBaseMax + 1];
bool g_baseSet;

// A copy of the base text, taken under the lock so that a DrvEnablePDEV on
// another thread never shows a half-written one.
std::basic_string<WCHAR> BaseCopy()
{
    std::lock_guard<std::mutex> hold(g_baseLock);
    return g_baseSet ? std::basic_string<WCHAR>(g_base) : std::basic_string<WCHAR>(kInitialBase);
}

size_t Length(const WCHAR *text)
{
    size_t n = 0;
    while (text && text[n])
        n++;
    return n;
}

WCHAR Upper(WCHAR c)
{
    return c >= 'a' && c <= 'z' ? static_cast<WCHAR>(c - 'a' + 'A') : c;
}

bool SameNoCase(const std::basic_string<WCHAR> &a, const std::basic_string<WCHAR> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

// The key path of a work file's entry: base, "TempFile\", the path with '/' for '\'.
std::basic_string<WCHAR> EntryKey(const WCHAR *path)
{
    std::basic_string<WCHAR> key = BaseCopy() + kListKey;
    for (size_t i = 0; path[i]; i++)
        key.push_back(path[i] == '\\' ? '/' : path[i]);
    return key;
}

// Moves the file pointer; the new offset, or -1.
LONGLONG MoveTo(HANDLE file, LONGLONG offset, DWORD method)
{
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER landed;
    landed.QuadPart = 0;
    if (!SetFilePointerEx(file, distance, &landed, method))
        return -1;
    return landed.QuadPart;
}

typedef BOOL (*FolderGetter)(WCHAR *folder);
BOOL TempFolder(WCHAR *folder)
{
    DWORD n = GetTempPathW(MAX_PATH, folder);
    return n > 0 && n < MAX_PATH;
}
BOOL WindowsFolder(WCHAR *folder)
{
    UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
    return n > 0 && n < MAX_PATH;
}
BOOL SystemFolder(WCHAR *folder)
{
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return n > 0 && n < MAX_PATH;
}
BOOL CurrentFolder(WCHAR *folder)
{
    DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
    return n > 0 && n < MAX_PATH;
}
// The folders temporary names are made in, in their order.
const FolderGetter kTempFolders[] = {TempFolder, WindowsFolder, SystemFolder, CurrentFolder};

// A folder without its trailing backslash (a drive's top keeps it off too).
std::basic_string<WCHAR> Trimmed(const WCHAR *folder)
{
    std::basic_string<WCHAR> text(folder);
    while (!text.empty() && text.back() == '\\')
        text.pop_back();
    return text;
}

// True for "<one of the temporary-name folders>\VTP*.tmp": the only files the
// cleanup may delete, whatever else the shared list names.
bool IsOwnWorkFile(const std::basic_string<WCHAR> &path)
{
    size_t cut = path.rfind('\\');
    if (cut == std::basic_string<WCHAR>::npos)
        return false;
    std::basic_string<WCHAR> folder = path.substr(0, cut);
    std::basic_string<WCHAR> name = path.substr(cut + 1);
    if (name.size() < 7 || !SameNoCase(name.substr(0, 3), kPrefix) ||
        !SameNoCase(name.substr(name.size() - 4), TEXT(".tmp")))
        return false;
    for (WCHAR c : name)
        if (c == '/' || c == ':' || c == '*' || c == '?')
            return false;
    for (FolderGetter get : kTempFolders) {
        WCHAR own[MAX_PATH] = {};
        if (get(own) && SameNoCase(Trimmed(own), folder))
            return true;
    }
    return false;
}

// Replaces each "%c" of the template by the drive letter and "%%" by '%'; any
// other text is kept as it stands, so a damaged resource text reads no argument.
void FormatDrive(const WCHAR *pattern, WCHAR drive, WCHAR *out, size_t room)
{
    size_t o = 0;
    for (size_t i = 0; pattern[i] && o + 1 < room; i++) {
        if (pattern[i] == '%' && pattern[i + 1] == 'c') {
            out[o++] = drive;
            i++;
        } else if (pattern[i] == '%' && pattern[i + 1] == '%') {
            out[o++] = '%';
            i++;
        } else {
            out[o++] = pattern[i];
        }
    }
    out[o] = 0;
}

} // namespace

INT och_InitWorkFile(WorkFile *work, INT clean, HMODULE messageModule)
{
    if (clean == 1)
        och_CleanStaleTempFiles();
    if (!work)
        return -1;
    work->messageModule = messageModule;
    work->file = INVALID_HANDLE_VALUE;
    work->name[0] = 0;
    work->size = 0;
    work->position = 0;
    work->isOpen = 0;
    return 0;
}

INT och_CreateWorkFile(WorkFile *work)
{
    if (!work)
        return -1;
    if (work->file != INVALID_HANDLE_VALUE || work->name[0])
        och_DeleteWorkFile(work);
    if (och_MakeTempName(work->name) != 1) {
        work->name[0] = 0;
        return TRC_ERROR(-1);
    }
    HANDLE file = CreateFileW(work->name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // The empty file the system made for the name goes too.
        DeleteFileW(work->name);
        work->name[0] = 0;
        return TRC_ERROR(-1);
    }
    work->file = file;
    och_RegisterWorkFile(work->name);
    work->size = 0;
    work->position = 0;
    work->isOpen = 1;
    return 0;
}

INT och_DeleteWorkFile(WorkFile *work)
{
    if (!work)
        return -1;
    INT result = 0;
    if (work->file != INVALID_HANDLE_VALUE && work->file) {
        if (!CloseHandle(work->file))
            result = -1;
        work->file = INVALID_HANDLE_VALUE;
    }
    if (work->name[0]) {
        if (DeleteFileW(work->name))
            och_UnregisterWorkFile(work->name);
        else
            result = -1;
    }
    och_InitWorkFile(work, 0, work->messageModule);
    return result;
}

INT och_IsWorkFileOpen(const WorkFile *work)
{
    return work && work->file != INVALID_HANDLE_VALUE && work->file && work->isOpen ? 1 : -1;
}

INT och_WriteWorkFile(WorkFile *work, const void *bytes, DWORD length)
{
    if (och_IsWorkFileOpen(work) != 1 || (!bytes && length > 0) || length > 0x7FFFFFFFu)
        return -1;
    if (length == 0)
        return 0;
    const BYTE *from = static_cast<const BYTE *>(bytes);
    DWORD done = 0;
    if (MoveTo(work->file, static_cast<LONGLONG>(work->position), FILE_BEGIN) != static_cast<LONGLONG>(work->position))
        return TRC_ERROR(-1);
    for (;;) {
        DWORD wrote = 0;
        BOOL ok = WriteFile(work->file, from + done, length - done, &wrote, nullptr);
        done += wrote;
        work->position += wrote;
        if (work->position > work->size)
            work->size = work->position;
        // A write that answers success but wrote short is as failed as one that says so.
        if (ok && done == length)
            return static_cast<INT>(done);
        if (och_AskRetryWrite(work) != IDOK) {
            work->isOpen = 0;
            return TRC_ERROR(-1);
        }
        if (MoveTo(work->file, static_cast<LONGLONG>(work->position), FILE_BEGIN) !=
            static_cast<LONGLONG>(work->position))
            return TRC_ERROR(-1);
    }
}

INT och_ReadWorkFile(WorkFile *work, void *buffer, DWORD length)
{
    if (och_IsWorkFileOpen(work) != 1 || (!buffer && length > 0) || length > 0x7FFFFFFFu ||
        work->position + length > work->size)
        return -1;
    if (length == 0)
        return 0;
    if (MoveTo(work->file, static_cast<LONGLONG>(work->position), FILE_BEGIN) != static_cast<LONGLONG>(work->position))
        return TRC_ERROR(-1);
    DWORD read = 0;
    if (!ReadFile(work->file, buffer, length, &read, nullptr))
        return TRC_ERROR(-1);
    work->position += read;
    return static_cast<INT>(read);
}

LONGLONG och_SeekWorkFile(WorkFile *work, ULONGLONG offset)
{
    if (och_IsWorkFileOpen(work) != 1 || offset > work->size)
        return -1;
    LONGLONG landed = MoveTo(work->file, static_cast<LONGLONG>(offset), FILE_BEGIN);
    if (landed < 0)
        return TRC_ERROR(-1);
    work->position = static_cast<ULONGLONG>(landed);
    return landed;
}

LONGLONG och_SeekWorkFileEnd(WorkFile *work)
{
    if (och_IsWorkFileOpen(work) != 1)
        return -1;
    LONGLONG landed = MoveTo(work->file, 0, FILE_END);
    if (landed < 0)
        return TRC_ERROR(-1);
    work->position = static_cast<ULONGLONG>(landed);
    work->size = work->position;
    return landed;
}

ULONGLONG och_GetWorkFileSize(const WorkFile *work)
{
    return work ? work->size : 0;
}

INT och_MakeTempName(WCHAR name[MAX_PATH])
{
    if (!name)
        return -1;
    for (FolderGetter get : kTempFolders) {
        WCHAR folder[MAX_PATH] = {};
        if (get(folder) && GetTempFileNameW(folder, kPrefix, 0, name) != 0)
            return 1;
    }
    // No fixed fallback name: two jobs would share it.
    name[0] = 0;
    trc_Printf(TEXT("och_MakeTempName: no folder gives a temporary name"));
    return -1;
}

int och_AskRetryWrite(const WorkFile *work)
{
    if (!work)
        return IDCANCEL;
    WCHAR drive = ' ';
    if (work->name[0] && work->name[1] == ':')
        drive = Upper(work->name[0]);
    WCHAR caption[64] = {};
    if (!work->messageModule || LoadStringW(work->messageModule, kRetryCaptionString, caption, 32) <= 0)
        std::memcpy(caption, kWarning, sizeof kWarning);
    WCHAR pattern[260] = {};
    const WCHAR *use = kRetryText;
    if (work->messageModule && LoadStringW(work->messageModule, kRetryTextString, pattern, 260) > 0)
        use = pattern;
    WCHAR text[600] = {};
    FormatDrive(use, drive, text, sizeof text / sizeof text[0]);
    return MessageBoxW(GetActiveWindow(), text, caption, MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

INT och_SetTempKeyBase(const WCHAR *base)
{
    if (!base)
        return -1;
    size_t n = Length(base);
    if (n > kBaseMax) {
        // A longer base would be cut into another key's name: keep the one in use.
        trc_Printf(TEXT("och_SetTempKeyBase: a base of %d characters is not taken"), static_cast<int>(n));
        return -1;
    }
    std::lock_guard<std::mutex> hold(g_baseLock);
    std::memcpy(g_base, base, (n + 1) * sizeof(WCHAR));
    g_baseSet = true;
    return 0;
}

std::basic_string<WCHAR> och_GetTempKeyBase()
{
    return BaseCopy();
}

INT och_RegisterWorkFile(const WCHAR *path)
{
    if (!path || !path[0])
        return -1;
    std::basic_string<WCHAR> key = EntryKey(path);
    HKEY entry = nullptr;
    if (RegCreateKeyW(HKEY_LOCAL_MACHINE, key.c_str(), &entry) != ERROR_SUCCESS)
        return -1;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR stamp[64] = {};
    wsprintfW(stamp, TEXT("[%04d,%02d/%02d,%02d:%02d:%02d]"), now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond);
    LSTATUS set = RegSetValueExW(entry, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(stamp),
                                 static_cast<DWORD>((Length(stamp) + 1) * sizeof(WCHAR)));
    RegCloseKey(entry);
    return set == ERROR_SUCCESS ? 0 : -1;
}

INT och_UnregisterWorkFile(const WCHAR *path)
{
    if (!path || !path[0])
        return -1;
    return RegDeleteKeyW(HKEY_LOCAL_MACHINE, EntryKey(path).c_str()) == ERROR_SUCCESS ? 0 : -1;
}

INT och_CleanStaleTempFiles()
{
    std::basic_string<WCHAR> listKey = BaseCopy() + kListKey;
    listKey.pop_back();
    HKEY list = nullptr;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, listKey.c_str(), &list) != ERROR_SUCCESS)
        return -1;
    DWORD index = 0;
    for (;;) {
        WCHAR name[MAX_PATH] = {};
        LSTATUS rc = RegEnumKeyW(list, index, name, MAX_PATH);
        if (rc != ERROR_SUCCESS) {
            RegCloseKey(list);
            return rc == ERROR_NO_MORE_ITEMS ? 0 : -1;
        }
        std::basic_string<WCHAR> path(name);
        for (WCHAR &c : path)
            if (c == '/')
                c = '\\';
        bool drop = true;
        if (IsOwnWorkFile(path)) {
            HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                CloseHandle(file);
                if (!DeleteFileW(path.c_str())) {
                    drop = false;  // still there: its entry stays for a later job
                    index++;
                }
            }
        } else {
            trc_Printf(TEXT("och_CleanStaleTempFiles: an entry that names no work file is dropped"));
        }
        if (!drop)
            continue;
        // The entry's own key under the list (the name as listed).
        if (RegDeleteKeyW(list, name) != ERROR_SUCCESS) {
            RegCloseKey(list);
            return -1;
        }
        index = 0;
    }
}
