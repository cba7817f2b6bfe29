// The root's system folder: Windows' own libraries that load by name (the
// stand-ins of platform/system/) installed into C:\Windows\System32.
#include "plt/paths.h"
#include "plt/root.h"

#include <filesystem>

bool plt_InstallSystemFiles(const std::string &folder)
{
    namespace fs = std::filesystem;
    std::string system;
    if (plt_MapPath(u"C:\\Windows\\System32", system, true) != 0)
        return false;
    std::error_code ec;
    fs::create_directories(system, ec);
    if (ec)
        return false;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        // A library stays mapped once loaded, so one already there is kept. A
        // hard link to the built file costs nothing; a copy where none can be made.
        fs::path to = fs::path(system) / entry.path().filename();
        if (fs::exists(to, ec))
            continue;
        fs::create_hard_link(entry.path(), to, ec);
        if (ec)
            fs::copy_file(entry.path(), to, fs::copy_options::skip_existing, ec);
        if (ec)
            return false;
    }
    return !ec;
}
