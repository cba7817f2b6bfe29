// The system root folder and its system settings file.
#include "plt/root.h"
#include "kernel/kernel_process.h"
#include "root_fields.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::mutex g_settingsLock;
struct SettingsCache {
    std::string path;
    struct timespec mtime {};
    off_t size = -1;
    std::map<std::string, std::string> values;
} g_settings;

std::string SettingsPath()
{
    std::string root = plt_RootDir();
    return root.empty() ? std::string() : root + "/system.conf";
}

// Re-reads system.conf when it changed on disk; several copies of this layer
// (one per module) share the file, not the cache.
void RefreshLocked()
{
    std::string path = SettingsPath();
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        g_settings = SettingsCache{};
        g_settings.path = path;
        return;
    }
    if (path == g_settings.path && st.st_size == g_settings.size &&
        st.st_mtim.tv_sec == g_settings.mtime.tv_sec && st.st_mtim.tv_nsec == g_settings.mtime.tv_nsec)
        return;
    g_settings = SettingsCache{};
    g_settings.path = path;
    g_settings.mtime = st.st_mtim;
    g_settings.size = st.st_size;
    std::ifstream in(path);
    std::string line, key, value;
    while (std::getline(in, line))
        if (plt_SplitKeyValue(line, key, value))
            g_settings.values[key] = value;
}

const char *kDefaultSettings =
    "# System settings of this system root.\n"
    "user=alice\n"
    "computer=BRENNA-PC\n"
    "domain=WORKGROUP\n"
    "admin=1\n"
    "acp=1252\n"
    "oemcp=850\n"
    "lcid=1033\n"
    "timezone_bias_minutes=0\n"
    "os_major=10\n"
    "os_minor=0\n"
    "os_build=19045\n"
    "os_product_type=1\n"
    "clock=real\n";

} // namespace

// The root folder is kept in the process block, read from BRENNA_ROOT once as
// the program loads: the environment is never read while threads may change it.
std::string plt_RootDir()
{
    return plt_RootDirOf(plt_ProcessBlock());
}

bool plt_InitRoot(const std::string &dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return false;
    std::string abs = fs::absolute(dir, ec).lexically_normal().string();
    while (abs.size() > 1 && abs.back() == '/')
        abs.pop_back();
    if (abs.size() >= PLT_HOST_PATH)
        return false;
    for (const char *sub : {"drives/c/Windows/System32/spool/drivers/x64/3", "drives/c/Windows/Temp",
                            "drives/c/Users", "registry", "printers", "spool"}) {
        fs::create_directories(abs + "/" + sub, ec);
        if (ec)
            return false;
    }
    plt_SetRootDirOf(plt_ProcessBlock(), abs.c_str());
    // For the programs this process starts. A root is made by the thread that
    // sets up the process or a test, before it starts threads.
    setenv("BRENNA_ROOT", abs.c_str(), 1);
    std::string path = abs + "/system.conf";
    if (!fs::exists(path) && !plt_WriteFileAtomic(path, kDefaultSettings))
        return false;
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_settings = SettingsCache{};
    return true;
}

std::string plt_GetSetting(const std::string &name, const std::string &fallback)
{
    std::lock_guard<std::mutex> lock(g_settingsLock);
    RefreshLocked();
    auto it = g_settings.values.find(name);
    return it == g_settings.values.end() ? fallback : it->second;
}

long long plt_GetSettingInt(const std::string &name, long long fallback)
{
    std::string text = plt_GetSetting(name);
    if (text.empty())
        return fallback;
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 0);
    return (errno || !end || *end) ? fallback : v;
}

bool plt_SetSetting(const std::string &name, const std::string &value)
{
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_settings = SettingsCache{};
    RefreshLocked();
    if (g_settings.path.empty())
        return false;
    std::string text;
    plt_ReadFile(g_settings.path, text);
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    bool replaced = false;
    while (std::getline(in, line)) {
        if (!replaced && line.compare(0, name.size() + 1, name + "=") == 0) {
            out << name << '=' << value << '\n';
            replaced = true;
        } else {
            out << line << '\n';
        }
    }
    if (!replaced)
        out << name << '=' << value << '\n';
    bool ok = plt_WriteFileAtomic(g_settings.path, out.str());
    g_settings = SettingsCache{};
    return ok;
}

bool plt_WriteFileAtomic(const std::string &path, const std::string &bytes)
{
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    std::string tmp = path + ".tmp." + std::to_string(getpid()) + "." +
                      std::to_string(reinterpret_cast<uintptr_t>(&bytes));
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::remove(tmp.c_str());
        return false;
    }
    // The new file takes the name in one step: swapped with the old one, which
    // then goes. A plain rename over an existing file makes ext4 write the new
    // file's data out before it returns (its guard for programs that do not
    // sync), which made each store write wait for the disk; nothing here syncs,
    // so a store is whole (old or new) after the process dies, as before.
    if (renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        std::remove(tmp.c_str());
        return true;
    }
    // No file to swap with (or a file system without the swap): a plain rename.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool plt_ReadFile(const std::string &path, std::string &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

void plt_ResetForTest()
{
    {
        std::lock_guard<std::mutex> lock(g_settingsLock);
        g_settings = SettingsCache{};
    }
    plt_ResetKernelState();
    plt_ResetSyncState();
    plt_ResetSystemState();
    plt_ResetFileState();
    plt_ResetRegistryState();
    plt_ResetSpoolerState();
    plt_ResetUserState();
}
