// Profile (INI) files. A file that starts with the UTF-16LE byte-order mark is
// read and written as UTF-16LE, any other in the ANSI code page. A name without
// a full path lies in the Windows directory. Sections and keys match without case.
#pragma once
#include "win_base.h"

// The value of a key, a double-NUL list of the section names (null section) or
// of the section's keys (null key). Answers the characters copied without the
// NUL: nSize - 1 for a value cut short, nSize - 2 for a list cut short. A
// missing key gives the default (null = ""), its trailing blanks removed.
DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                      LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
// The value of a key read as an integer (leading digits, a sign, "0x" hex), or
// nDefault when the key is missing or empty.
UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);
// The "key=value" lines of a section as a double-NUL list; nSize - 2 when cut short.
DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                       LPCWSTR lpFileName);
// The section names as a double-NUL list; nSize - 2 when cut short.
DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);
// Sets a key (creating the file and section), deletes a key (null value) or a
// whole section (null key).
BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                       LPCWSTR lpFileName);
// Replaces the keys of a section by a double-NUL list of "key=value" lines; a
// null list deletes the section.
BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName);
