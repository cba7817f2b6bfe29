// Control and test interface of the registry and profile files: the hives as
// text, their files, and injected write failures.
#pragma once

#include "win_base.h"
#include "win_reg.h"

#include <cstddef>
#include <string>

// Text of a hive for the command line and tests: "HKLM", "HKCU" (the current
// user of the system root) or "HKU\<user>". One "[path]" line a key, in
// sorted order, followed by its values in creation order as
// "name"=type:data lines. "" when the hive is empty or missing.
std::string plt_DumpRegistry(const std::string &hive);

// Host path of a hive's file ("HKLM", "HKCU", "HKU\<user>"), "" without a root.
std::string plt_RegistryHivePath(const std::string &hive);

// The count-th next change of the registry (1 = the next one) fails with error
// and changes nothing; count 0 ends the injection. Kept in the system root so
// that every module's copy of this layer sees it.
void plt_FailRegistryWrite(int count, DWORD error);

// Opens (or with create, creates) a key with full rights whatever the user is,
// as a system service would (the spooler's stores). Answers as RegCreateKeyExW.
LSTATUS plt_RegOpenSystemKey(HKEY root, LPCWSTR subKey, bool create, PHKEY result);

// Number of key handles open in this copy of the layer, for leak checks.
size_t plt_RegOpenKeyCount();

// Upper-case form of a character for names that match without case (keys,
// values, profile sections and keys): ASCII, Latin-1, Greek, Cyrillic, full width.
WCHAR plt_FoldCase(WCHAR c);
// Compares two names without case; answers <0, 0 or >0.
int plt_CompareNames(const std::u16string &a, const std::u16string &b);

// Text in the system's ANSI code page (setting "acp") and back, as CP_ACP
// converts it (the page's default character for what it lacks).
std::string plt_WideToAcp(const std::u16string &text);
std::u16string plt_AcpToWide(const std::string &text);
