// Fuzz target of the path mapping: the input is a Windows path in UTF-16LE.
// Whatever it holds, a mapped path stays inside the system root's drives and
// a normalised path fits MAX_PATH; the file calls on it never crash.
#include "plt/paths.h"
#include "plt/root.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string g_root;

void RemoveRoot()
{
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
}

// A small root with a few folders, a file and a link out, made once.
void MakeRoot()
{
    if (!g_root.empty())
        return;
    g_root = std::string(BRENNA_TEST_TMP) + "/path-fuzz-" + std::to_string(getpid());
    if (!plt_InitRoot(g_root))
        std::abort();
    std::error_code ec;
    std::filesystem::create_directories(g_root + "/drives/c/Data/Sub", ec);
    std::filesystem::create_symlink("/tmp", g_root + "/drives/c/Data/out", ec);
    plt_WriteFileAtomic(g_root + "/drives/c/Data/file.txt", "x");
    std::atexit(RemoveRoot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MakeRoot();
    if (size > 4096)
        return 0;
    std::u16string path;
    for (size_t i = 0; i + 1 < size; i += 2)
        path.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    path = path.substr(0, path.find(u'\0'));

    std::u16string full;
    if (plt_FullWindowsPath(path.c_str(), full) == ERROR_SUCCESS) {
        if (full.size() < 3 || full.size() >= MAX_PATH || full[1] != ':' || full[2] != '\\')
            std::abort();
    }
    std::string drives = g_root + "/drives/";
    for (bool forCreate : {false, true}) {
        std::string host;
        if (plt_MapPath(path.c_str(), host, forCreate) == ERROR_SUCCESS &&
            host.compare(0, drives.size(), drives) != 0)
            std::abort();
    }
    GetFileAttributesW(path.c_str());
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(path.c_str(), &found);
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
    return 0;
}
