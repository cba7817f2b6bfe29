// The root's system folder: Windows' own libraries that load by name (the
// stand-ins of platform/system/) installed into C:\Windows\System32.
#include "plt/paths.h"
#include "plt/root.h"

#include <filesystem>

bool plt_InstallSystemFiles(const std::string &stage, std::string *error)
{
    namespace fs = std::filesystem;
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    std::string system;
    if (plt_MapPath(u"C:\\Windows\\System32", system, true) != 0)
        return fail("no system root is set");
    std::error_code ec;
    if (!fs::is_directory(stage, ec))
        return fail("the system stage folder " + stage + " does not exist");
    fs::create_directories(system, ec);
    if (ec)
        return fail("cannot make " + system + ": " + ec.message());
    for (fs::recursive_directory_iterator it(stage, ec), end; !ec && it != end; it.increment(ec)) {
        fs::path to = fs::path(system) / fs::relative(it->path(), stage, ec);
        if (ec)
            break;
        if (it->is_directory(ec)) {
            fs::create_directories(to, ec);
            continue;
        }
        // A library stays mapped once loaded, so one already there is kept. A
        // hard link to the built file costs nothing; a copy where none can be made.
        if (!it->is_regular_file(ec) || fs::exists(to, ec))
            continue;
        fs::create_hard_link(it->path(), to, ec);
        if (ec)
            fs::copy_file(it->path(), to, fs::copy_options::skip_existing, ec);
        if (ec)
            return fail("cannot put " + it->path().string() + " into " + system + ": " + ec.message());
    }
    if (ec)
        return fail("cannot read " + stage + ": " + ec.message());
    return true;
}
