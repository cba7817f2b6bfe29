// Windows paths mapped into the system root: "C:\Windows\..." lives in
// <root>/drives/c/Windows/...; existing names match without case, as on Windows.
#pragma once

#include "win_base.h"

#include <string>

// Host path of a Windows path. Existing components are matched without case;
// a missing last component (or missing components when forCreate) keeps the
// spelling given. A relative path resolves against the current folder
// (GetCurrentDirectoryW). Answers ERROR_SUCCESS, ERROR_PATH_NOT_FOUND (a missing
// folder on the way), ERROR_INVALID_NAME (a malformed path), ERROR_BAD_NETPATH
// (a "\\server\share" path), ERROR_FILE_NOT_FOUND (a "\\.\" device path),
// ERROR_FILENAME_EXCED_RANGE (longer than MAX_PATH) or ERROR_ACCESS_DENIED (".."
// past the top of a drive, or a link that leads out of the system root).
DWORD plt_MapPath(const WCHAR *windowsPath, std::string &hostPath, bool forCreate = false);

// Windows path ("C:\...") of a host path inside the system root, or "" when the
// host path lies outside it.
std::u16string plt_WindowsPathOf(const std::string &hostPath);

// Full, normalised Windows form of a path ("C:\dir\name": upper-case drive,
// backslashes, no "." or ".." components, no doubled or trailing separators),
// without looking at the disk. Answers the same errors as plt_MapPath for the
// form of the path; trailing tells whether the path ended in a separator.
DWORD plt_FullWindowsPath(const WCHAR *windowsPath, std::u16string &full, bool *trailing = nullptr);
