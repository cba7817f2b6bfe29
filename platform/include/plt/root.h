// The system root: the one folder that holds all state this platform keeps
// (drives, registry, printers, forms, spool, clock and identity settings).
// Its location comes from the environment variable BRENNA_ROOT, read once while
// the program loads (before any thread runs), or from plt_InitRoot.
#pragma once

#include <string>

// Folder of the system root (no trailing slash), or "" when BRENNA_ROOT is unset.
std::string plt_RootDir();

// Makes a new system root in dir (folders and the default system settings) and
// makes it this process's root (and BRENNA_ROOT, for the programs it starts).
// Call it before starting threads. Answers false when dir cannot be made.
bool plt_InitRoot(const std::string &dir);

// A value of the root's system settings ("system.conf", one "name=value" a line),
// or fallback when it is not set. Values are UTF-8.
std::string plt_GetSetting(const std::string &name, const std::string &fallback = "");
long long plt_GetSettingInt(const std::string &name, long long fallback);
// Stores a system setting; answers false when the file cannot be written.
bool plt_SetSetting(const std::string &name, const std::string &value);

// The identity of the root's user, the one rule that the process token, the
// spooler and the registry all follow:
// - The token's groups are the setting "groups" when it is present (see
//   win_security.h for its form); otherwise Everyone, BUILTIN\Users and
//   Authenticated Users, and BUILTIN\Administrators when "admin" is exactly "1".
// - The user is an administrator exactly when BUILTIN\Administrators
//   (S-1-5-32-544) is among those groups, enabled and not for deny only. So
//   "groups" overrides "admin" everywhere, and an absent, "0" or damaged
//   "admin" gives no administrator.
// An administrator may administer printers and the print server and write
// HKEY_LOCAL_MACHINE; CheckTokenMembership answers the same for the group.
bool plt_IsAdministrator();

// Writes a file atomically (temporary file in the same folder, then rename), so a
// crash never leaves a half-written store. Creates missing parent folders.
bool plt_WriteFileAtomic(const std::string &path, const std::string &bytes);
// Reads a whole file; answers false when it cannot be opened.
bool plt_ReadFile(const std::string &path, std::string &bytes);

// Puts every file and folder of stage (the build's system stage folder) into the
// root's system folder C:\Windows\System32, as Windows' own libraries that load
// by name lie there: each file as a hard link (a copy across file systems),
// keeping a file that is there already, since a loaded library stays mapped.
// Answers false with the reason when the root has none or a file cannot be put there.
bool plt_InstallSystemFiles(const std::string &stage, std::string *error = nullptr);

// Puts every piece of in-process platform state back as a new process has it
// (last error, clock, fault injection, scripted answers, caches). Tests call it.
void plt_ResetForTest();

// Per-area parts of plt_ResetForTest.
void plt_ResetKernelState();
void plt_ResetSyncState();
void plt_ResetSystemState();
void plt_ResetFileState();
void plt_ResetRegistryState();
void plt_ResetSpoolerState();
void plt_ResetUserState();
