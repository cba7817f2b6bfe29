// Temp-file lists: the per-job settings files that a printing-preferences sheet
// hosted by an application leaves behind, listed per user under HKEY_CURRENT_USER
// with the top-level window that owned the sheet and its module instance, and
// purged once that window is gone and the file is a week old.
#pragma once

#include <windows.h>

#include <cstddef>

struct ModelSession;

#define TEMP_FILE_VALUE_PREFIX TEXT("HFaxInfo_")
#define TEMP_FILE_KEY_CHARS 128u                    // 127 and a NUL
#define TEMP_FILE_PATH_CHARS 264u                    // 259 characters and a NUL, padded
#define TEMP_FILE_NAME_CHARS 260u                    // value-name buffer of the enumeration
#define TEMP_FILE_MAX_AGE_SECONDS 604800u            // seven days
#define TEMP_FILE_DEFAULT_KEY TEXT("Software\\Veltran\\VT Printer Driver Data\\TempFile")
#define TEMP_FILE_LEGACY_KEY TEXT("Software\\Veltran\\VT QVD Printer Driver\\Hostfax\\TempFile")
// The per-job settings files the sheets make: GetTempFileNameW with this prefix.
#define TEMP_FILE_NAME_PREFIX TEXT("VTF")

// One listed file, the data of a value "HFaxInfo_<n>" (REG_BINARY).
typedef struct TempFileEntry {
    WCHAR path[TEMP_FILE_PATH_CHARS];  // NUL-terminated; bytes after the NUL mean nothing
    ULONGLONG window;                  // owning top-level window
    ULONGLONG instance;                // that window's GWLP_HINSTANCE
} TempFileEntry;
static_assert(sizeof(TempFileEntry) == 544);
static_assert(offsetof(TempFileEntry, window) == 528);
static_assert(offsetof(TempFileEntry, instance) == 536);

// Sets the current list's key to the model's per-user base path + "TempFile";
// a model without that path, or a key that would not fit 127 characters,
// keeps the previous key. Answers 1 when the key was set, else 0.
INT sto_SetTempFileKey(ModelSession *model);
// Copies the current list's key into out (TEMP_FILE_KEY_CHARS characters).
void sto_GetTempFileKey(WCHAR out[TEMP_FILE_KEY_CHARS]);
// Purges both lists, then lists path with the top-level window above window.
void sto_RegisterTempFile(HWND window, LPCWSTR path, ULONG_PTR reserved);
// Purges the legacy list, then the current one; answers the current one's result.
LONG sto_PurgeTempFileLists();
// Purges one list under HKEY_CURRENT_USER: 0, or the error opening the key.
LONG sto_PurgeTempFileList(LPCWSTR subKey);
// Lists path for window and instance unless it is listed for them already.
void sto_AddTempFileEntry(LPCWSTR path, HWND window, HINSTANCE instance);
// 1 when name begins with "HFaxInfo_" (case matters), else 0.
INT sto_IsTempFileValueName(LPCWSTR name);
// 1 when path names a file the driver makes for a job in the temporary folder
// (GetTempPathW, then "VTF" ... ".tmp"), which a purge may delete; else 0.
INT sto_IsDriverTempFile(LPCWSTR path);
// The same test for a file directly in folder.
INT sto_IsDriverTempFileIn(LPCWSTR folder, LPCWSTR path);
// 1 when the current list has an entry for path, else 0.
INT sto_IsTempFileListed(LPCWSTR path);
