// Installs driver files from the build's stage folder into the driver directory
// of the current system root, as the printer installation would.
#pragma once

#include <windows.h>

#include <string>

namespace brtest {

// Windows path of the driver directory, ending in a backslash.
extern const WCHAR kDriverDirectory[];
// Host path of the driver directory inside the current system root.
std::string DriverDirectoryHostPath();
// Copies stageName (a path relative to the stage folder, such as "brennamod.dll"
// or "variants/brennamod_noget.dll") into the driver directory, under
// installedName when given. Answers false when the copy fails.
bool InstallDriverFile(const std::string &stageName, const std::string &installedName = "");
// Writes a file into the driver directory (for "brenna.cfg" and the like).
bool WriteDriverFile(const std::string &name, const std::string &bytes);

} // namespace brtest

namespace brtest {

// Installs every driver file of the stage folder, the library stand-in under
// the name the model gives its page-description library, and the compiled sample model
// modelStem (with the linked file and string modules beside it) into the
// driver directory, and adds printer on it. Answers false when a file cannot
// be copied or the printer cannot be made.
bool AddSamplePrinter(const std::u16string &printer, const std::string &modelStem);

} // namespace brtest
