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

// Writes a file atomically (temporary file in the same folder, then rename), so a
// crash never leaves a half-written store. Creates missing parent folders.
bool plt_WriteFileAtomic(const std::string &path, const std::string &bytes);
// Reads a whole file; answers false when it cannot be opened.
bool plt_ReadFile(const std::string &path, std::string &bytes);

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
