// Temp-file lists: registration of per-job settings files and the purge that
// deletes them once their owner window is gone and they are a week old.
#include "sto_tmp.h"

#include "ddd_session.h"

namespace {

// The current list's key, process-wide; guarded by g_keyLock.
WCHAR g_tempFileKey[TEMP_FILE_KEY_CHARS] = TEMP_FILE_DEFAULT_KEY;
CRITICAL_SECTION g_keyLock;
LONG volatile g_keyLockState = 0;  // 0 not made, 1 being made, 2 ready

// The lock of the key, made by the first caller.
void EnterKeyLock()
{
    for (;;) {
        LONG state = __atomic_load_n(&g_keyLockState, __ATOMIC_ACQUIRE);
        if (state == 2)
            break;
        LONG expected = 0;
        if (__atomic_compare_exchange_n(&g_keyLockState, &expected, 1, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE)) {
            InitializeCriticalSection(&g_keyLock);
            __atomic_store_n(&g_keyLockState, 2, __ATOMIC_RELEASE);
            break;
        }
        SwitchToThread();
    }
    EnterCriticalSection(&g_keyLock);
}

// Upper case of an ASCII letter, other characters as they are.
WCHAR FoldAscii(WCHAR c)
{
    return (c >= 'a' && c <= 'z') ? (WCHAR)(c - 'a' + 'A') : c;
}

// 1 when text begins with prefix, ASCII letters compared without case.
INT StartsWithNoCase(LPCWSTR text, LPCWSTR prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (FoldAscii(*text) != FoldAscii(*prefix))
            return 0;
    return 1;
}

// The stored path as a string: 0 when it has no NUL within its field.
INT EntryPathIsTerminated(const TempFileEntry *entry)
{
    for (DWORD i = 0; i < TEMP_FILE_PATH_CHARS; ++i)
        if (entry->path[i] == 0)
            return 1;
    return 0;
}

// Reads value name of the open key as a whole entry; 1 when it is one.
INT ReadEntry(HKEY key, LPCWSTR name, TempFileEntry *entry)
{
    DWORD type = 0;
    DWORD size = sizeof(*entry);
    ZeroMemory(entry, sizeof(*entry));
    if (RegQueryValueExW(key, name, NULL, &type, (BYTE *)entry, &size) != ERROR_SUCCESS)
        return 0;
    return size == sizeof(*entry) && EntryPathIsTerminated(entry);
}

// The age of the file's last write in seconds; 0 when it cannot be read.
INT FileAgeSeconds(HANDLE file, ULONGLONG *seconds)
{
    FILETIME written;
    if (!GetFileTime(file, NULL, NULL, &written))
        return 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULONGLONG w = ((ULONGLONG)written.dwHighDateTime << 32) | written.dwLowDateTime;
    ULONGLONG n = ((ULONGLONG)now.dwHighDateTime << 32) | now.dwLowDateTime;
    *seconds = n > w ? (n - w) / 10000000ull : 0;
    return 1;
}

// What a purge does with one entry.
enum PurgeStep { KEEP_ENTRY, DROP_VALUE, DROP_VALUE_AND_FILE };

// Decides an entry's fate: a file that cannot be opened is unlisted; an owner
// that still exists with the same instance keeps it; an orphan is dropped once
// its file is a week old. A file that is not one of the driver's own temporary
// files is never deleted: only its value goes.
PurgeStep DecideEntry(const TempFileEntry *entry)
{
    HANDLE file = CreateFileW(entry->path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return DROP_VALUE;
    HWND window = (HWND)(ULONG_PTR)entry->window;
    if (IsWindow(window) && (ULONGLONG)GetWindowLongPtrW(window, GWLP_HINSTANCE) == entry->instance) {
        CloseHandle(file);
        return KEEP_ENTRY;
    }
    ULONGLONG age = 0;
    INT known = FileAgeSeconds(file, &age);
    CloseHandle(file);
    if (!known || age < TEMP_FILE_MAX_AGE_SECONDS)
        return KEEP_ENTRY;
    return sto_IsDriverTempFile(entry->path) ? DROP_VALUE_AND_FILE : DROP_VALUE;
}

} // namespace

// Sets the current list's key from the model's per-user base path.
INT sto_SetTempFileKey(ModelSession *model)
{
    if (!model || !model->mainFile)
        return 0;
    WCHAR *base = NULL;
    if (ddd_GetRegistryBasePath(model->mainFile, 1, &base) != DDD_OK || !base || !base[0]) {
        GlobalFree(base);
        return 0;
    }
    static const WCHAR kSuffix[] = TEXT("TempFile");
    INT baseLength = lstrlenW(base);
    INT done = 0;
    if (baseLength + lstrlenW(kSuffix) < (INT)TEMP_FILE_KEY_CHARS) {
        EnterKeyLock();
        lstrcpyW(g_tempFileKey, base);
        lstrcatW(g_tempFileKey, kSuffix);
        LeaveCriticalSection(&g_keyLock);
        done = 1;
    }
    GlobalFree(base);
    return done;
}

// Copies the current list's key.
void sto_GetTempFileKey(WCHAR out[TEMP_FILE_KEY_CHARS])
{
    if (!out)
        return;
    EnterKeyLock();
    lstrcpynW(out, g_tempFileKey, TEMP_FILE_KEY_CHARS);
    LeaveCriticalSection(&g_keyLock);
}

// 1 for a value name of the lists ("HFaxInfo_..."), case-sensitive.
INT sto_IsTempFileValueName(LPCWSTR name)
{
    if (!name)
        return 0;
    LPCWSTR prefix = TEMP_FILE_VALUE_PREFIX;
    for (; *prefix; ++name, ++prefix)
        if (*name != *prefix)
            return 0;
    return 1;
}

// 1 when path, made full, lies directly in the temporary folder and is named
// as the sheets name their per-job files ("VTF" + hex digits + ".tmp").
INT sto_IsDriverTempFile(LPCWSTR path)
{
    WCHAR folder[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH)
        return 0;
    return sto_IsDriverTempFileIn(folder, path);
}

// The same test for any folder.
INT sto_IsDriverTempFileIn(LPCWSTR folder, LPCWSTR path)
{
    if (!folder || !folder[0] || !path || !path[0])
        return 0;
    WCHAR folderFull[MAX_PATH + 1];
    WCHAR full[MAX_PATH + 1];
    DWORD n = GetFullPathNameW(folder, MAX_PATH + 1, folderFull, NULL);
    if (n == 0 || n > MAX_PATH)
        return 0;
    LPWSTR filePart = NULL;
    n = GetFullPathNameW(path, MAX_PATH + 1, full, &filePart);
    if (n == 0 || n > MAX_PATH || !filePart)
        return 0;
    INT folderLength = lstrlenW(folderFull);
    if (folderLength == 0)
        return 0;
    if (folderFull[folderLength - 1] != '\\') {
        if (folderLength + 1 > (INT)MAX_PATH)
            return 0;
        folderFull[folderLength++] = '\\';
        folderFull[folderLength] = 0;
    }
    // The folder part of the full path, compared without case.
    if (filePart - full != folderLength)
        return 0;
    WCHAR saved = *filePart;
    *filePart = 0;
    INT sameFolder = lstrcmpiW(full, folderFull) == 0;
    *filePart = saved;
    if (!sameFolder)
        return 0;
    // "VTF", one to eight hexadecimal digits, ".tmp".
    if (!StartsWithNoCase(filePart, TEMP_FILE_NAME_PREFIX))
        return 0;
    LPCWSTR p = filePart + 3;
    INT digits = 0;
    while ((*p >= '0' && *p <= '9') || (FoldAscii(*p) >= 'A' && FoldAscii(*p) <= 'F')) {
        ++p;
        ++digits;
    }
    if (digits < 1 || digits > 8)
        return 0;
    return StartsWithNoCase(p, TEXT(".tmp")) && p[4] == 0;
}

// 1 when an entry of the current list names path (compared without case).
INT sto_IsTempFileListed(LPCWSTR path)
{
    if (!path || !path[0])
        return 0;
    WCHAR keyName[TEMP_FILE_KEY_CHARS];
    sto_GetTempFileKey(keyName);
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    INT listed = 0;
    TempFileEntry stored;
    for (DWORD index = 0; !listed; ++index) {
        WCHAR name[TEMP_FILE_NAME_CHARS];
        DWORD nameChars = TEMP_FILE_NAME_CHARS;
        LSTATUS rc = RegEnumValueW(key, index, name, &nameChars, NULL, NULL, NULL, NULL);
        if (rc == ERROR_MORE_DATA)
            continue;
        if (rc != ERROR_SUCCESS)
            break;
        if (sto_IsTempFileValueName(name) && ReadEntry(key, name, &stored) && lstrcmpiW(stored.path, path) == 0)
            listed = 1;
    }
    RegCloseKey(key);
    return listed;
}

// Lists path for window and instance under the first free "HFaxInfo_<n>".
void sto_AddTempFileEntry(LPCWSTR path, HWND window, HINSTANCE instance)
{
    if (!path || lstrlenW(path) >= (INT)TEMP_FILE_PATH_CHARS - 4)
        return;  // at most 259 characters fit the record
    WCHAR keyName[TEMP_FILE_KEY_CHARS];
    sto_GetTempFileKey(keyName);
    HKEY key = NULL;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, NULL, 0, KEY_READ | KEY_WRITE, NULL, &key, NULL) !=
        ERROR_SUCCESS)
        return;
    TempFileEntry stored;
    for (DWORD index = 0;; ++index) {
        WCHAR name[TEMP_FILE_NAME_CHARS];
        DWORD nameChars = TEMP_FILE_NAME_CHARS;
        LSTATUS rc = RegEnumValueW(key, index, name, &nameChars, NULL, NULL, NULL, NULL);
        if (rc == ERROR_MORE_DATA)
            continue;  // a name that does not fit is not one of ours
        if (rc != ERROR_SUCCESS)
            break;
        if (!sto_IsTempFileValueName(name) || !ReadEntry(key, name, &stored))
            continue;
        if (lstrcmpiW(stored.path, path) == 0 && stored.window == (ULONGLONG)(ULONG_PTR)window &&
            stored.instance == (ULONGLONG)(ULONG_PTR)instance) {
            RegCloseKey(key);
            return;
        }
    }
    TempFileEntry entry;
    ZeroMemory(&entry, sizeof(entry));
    lstrcpynW(entry.path, path, TEMP_FILE_PATH_CHARS);
    entry.window = (ULONGLONG)(ULONG_PTR)window;
    entry.instance = (ULONGLONG)(ULONG_PTR)instance;
    // The first number not in use; a value that cannot be told apart from a
    // free one (another error) counts as taken.
    for (DWORD number = 1; number < 100000; ++number) {
        WCHAR name[32];
        wsprintfW(name, TEXT("HFaxInfo_%u"), number);
        LSTATUS rc = RegQueryValueExW(key, name, NULL, NULL, NULL, NULL);
        if (rc == ERROR_FILE_NOT_FOUND) {
            RegSetValueExW(key, name, 0, REG_BINARY, (const BYTE *)&entry, sizeof(entry));
            break;
        }
    }
    RegCloseKey(key);
}

// Purges one list. A value that cannot be deleted is passed over for the rest
// of this purge rather than met again from the start, so the purge always ends.
LONG sto_PurgeTempFileList(LPCWSTR subKey)
{
    HKEY key = NULL;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ | KEY_WRITE, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    DWORD index = 0;
    for (;;) {
        WCHAR name[TEMP_FILE_NAME_CHARS];
        DWORD nameChars = TEMP_FILE_NAME_CHARS;
        rc = RegEnumValueW(key, index, name, &nameChars, NULL, NULL, NULL, NULL);
        if (rc == ERROR_MORE_DATA) {
            ++index;
            continue;
        }
        if (rc != ERROR_SUCCESS)
            break;
        TempFileEntry entry;
        if (!sto_IsTempFileValueName(name) || !ReadEntry(key, name, &entry)) {
            ++index;
            continue;
        }
        PurgeStep step = DecideEntry(&entry);
        if (step == KEEP_ENTRY) {
            ++index;
            continue;
        }
        if (RegDeleteValueW(key, name) != ERROR_SUCCESS) {
            ++index;
            continue;
        }
        if (step == DROP_VALUE_AND_FILE)
            DeleteFileW(entry.path);
        index = 0;  // the values moved up: start again
    }
    RegCloseKey(key);
    return 0;
}

// Purges the legacy list and then the current one.
LONG sto_PurgeTempFileLists()
{
    sto_PurgeTempFileList(TEMP_FILE_LEGACY_KEY);
    WCHAR keyName[TEMP_FILE_KEY_CHARS];
    sto_GetTempFileKey(keyName);
    return sto_PurgeTempFileList(keyName);
}

// Purges both lists and lists path under its window's top-level window.
void sto_RegisterTempFile(HWND window, LPCWSTR path, ULONG_PTR reserved)
{
    (void)reserved;
    sto_PurgeTempFileLists();
    HWND top = window;
    for (DWORD depth = 0; top && depth < 1000; ++depth) {
        HWND parent = GetParent(top);
        if (!parent)
            break;
        top = parent;
    }
    HINSTANCE instance = (HINSTANCE)GetWindowLongPtrW(top, GWLP_HINSTANCE);
    sto_AddTempFileEntry(path, top, instance);
}
