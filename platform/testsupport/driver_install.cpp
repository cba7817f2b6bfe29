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

namespace brtest {

bool AddSamplePrinter(const std::u16string &printer, const std::string &modelStem)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path to = DriverDirectoryHostPath();
    fs::create_directories(to, ec);
    for (const auto &entry : fs::directory_iterator(BRENNA_DRIVER_STAGE, ec))
        if (entry.is_regular_file(ec))
            fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
#ifdef BRENNA_MODELS_DIR
    for (const auto &entry : fs::directory_iterator(BRENNA_MODELS_DIR, ec)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.rfind(modelStem, 0) == 0)
            fs::copy_file(entry.path(), to / name, fs::copy_options::overwrite_existing, ec);
    }
    if (ec)
        return false;
#endif
    // The library stand-in under the name the sample model gives its
    // page-description library (model string 12). A file already there is
    // kept: a library stays mapped once loaded, so it is never written over.
    static const struct {
        const char *stem;
        const char *library;
    } kLibraries[] = {{"brk2040", "krpdl.dll"}, {"brc5150", "pxlpdl.dll"}, {"brf300", "krpdl.dll"}};
    for (const auto &l : kLibraries) {
        if (modelStem != l.stem)
            continue;
        fs::path from = fs::path(BRENNA_DRIVER_STAGE) / "pdl" / "krpdl.dll";
        if (fs::is_regular_file(from, ec))
            fs::copy_file(from, to / l.library, fs::copy_options::skip_existing, ec);
        if (ec)
            return false;
    }
    std::u16string stem(modelStem.begin(), modelStem.end());
    return plt_AddTestPrinter(printer, u"brenna " + stem, stem + u".ddd");
}

} // namespace brtest
