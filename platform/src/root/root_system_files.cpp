// The stand-ins of Windows' own libraries, installed into a root's system folder.
#include "plt/root.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Mirrors a stage folder into the Windows system folder of the current root's C drive, replacing
// files already there, so a repeated call refreshes them. It needs a root to be set first; each
// failure it detects returns false through one helper, which fills the message only when the
// caller passed a string for it.
bool plt_InstallSystemFiles(const std::string &stage, std::string *error)
{
    std::string root = plt_RootDir();
    std::error_code ec;
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    if (root.empty())
        return fail("no system root is set");
    fs::path system = fs::path(root) / "drives/c/Windows/System32";
    if (!fs::is_directory(stage, ec))
        return fail("the system stage folder " + stage + " does not exist");
    fs::create_directories(system, ec);
    // Copies the contents of the stage folder, subfolders included, rather than the folder itself.
    fs::copy(stage, system, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec)
        return fail("cannot copy " + stage + " into " + system.string() + ": " + ec.message());
    return true;
}
