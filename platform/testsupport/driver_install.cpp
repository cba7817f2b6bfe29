#include "driver_install.h"

#include "plt/root.h"
#include "plt/spooler.h"

#include <filesystem>

namespace brtest {

const WCHAR kDriverDirectory[] = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");

// Host folder of the driver directory in the current root.
std::string DriverDirectoryHostPath()
{
    return plt_DriverDirectoryHostPath();
}

// Copies a staged file into the driver directory.
bool InstallDriverFile(const std::string &stageName, const std::string &installedName)
{
    namespace fs = std::filesystem;
    fs::path from = fs::path(BRENNA_DRIVER_STAGE) / stageName;
    std::string name = installedName.empty() ? from.filename().string() : installedName;
    std::error_code ec;
    fs::create_directories(DriverDirectoryHostPath(), ec);
    fs::copy_file(from, fs::path(DriverDirectoryHostPath()) / name, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

// Writes a file of the driver directory.
bool WriteDriverFile(const std::string &name, const std::string &bytes)
{
    return plt_WriteFileAtomic(DriverDirectoryHostPath() + "/" + name, bytes);
}

} // namespace brtest
