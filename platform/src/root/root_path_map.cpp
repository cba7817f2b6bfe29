// Windows paths in the system root: normalising "C:\..." paths and mapping
// them to host paths under <root>/drives/<letter>, matching names without case.
#include "kernel/kernel_process.h"
#include "plt/paths.h"
#include "plt/root.h"
#include "plt/text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Turns a Windows path into one normalised drive-letter form, finds the host file for it under the
// root's drives folder, and turns host paths back. The forward route first settles the text alone
// (prefix, drive, current folder, dots, bad characters), then walks the disk name by name, because
// host names are case-sensitive and the Windows ones are not. After each name found, the walk
// checks where links lead, so a link out of the root ends it with ERROR_ACCESS_DENIED. Nothing is
// created here, and the only state read is the process block's current folder and root.
bool IsLetter(WCHAR c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Characters Windows refuses in a file or folder name.
bool IsBadNameChar(WCHAR c)
{
    return c < 32 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

std::u16string CurrentDirectory()
{
    // The returned string is built before the lock is released, so the caller holds its own copy
    // while other threads may change the folder.
    PltProcessLock lock;
    return std::u16string(plt_ProcessBlock()->currentDirectory);
}

// Real path of the system root, computed once per root.
std::string RealRoot(const std::string &root)
{
    char buf[PATH_MAX];
    if (!realpath(root.c_str(), buf))
        return root;
    return buf;
}

// The character after the base must be a slash, so with base "/r/root" the path "/r/root/a" is
// inside but "/r/root2" is not.
bool Within(const std::string &path, const std::string &base)
{
    return path == base || (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
                            path[base.size()] == '/');
}

// Whether a host path, whose links are followed, stays inside the root. A
// missing target is judged by its link text, one hop at a time.
bool StaysInside(const std::string &path, const std::string &root, const std::string &realRoot)
{
    std::string current = path;
    // The hop limit ends a chain of links that loops; such a path counts as outside.
    for (int hop = 0; hop < 40; ++hop) {
        char buf[PATH_MAX];
        if (realpath(current.c_str(), buf))
            return Within(buf, realRoot) || Within(buf, root);
        // lstat looks at the link itself, so a link whose target is missing is still seen as a
        // link and can be followed by its text.
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            // A missing name: its folder decides.
            std::filesystem::path p(current);
            std::string parent = p.parent_path().string();
            if (parent.empty() || parent == current)
                return false;
            if (realpath(parent.c_str(), buf))
                return Within(buf, realRoot) || Within(buf, root);
            std::string lexical = std::filesystem::path(current).lexically_normal().string();
            return Within(lexical, realRoot) || Within(lexical, root);
        }
        char link[PATH_MAX];
        ssize_t n = readlink(current.c_str(), link, sizeof link - 1);
        if (n < 0)
            return false;
        link[n] = 0;
        std::filesystem::path target(link);
        // A relative link text counts from the folder that holds the link, not from the process's
        // working folder.
        if (target.is_relative())
            target = std::filesystem::path(current).parent_path() / target;
        current = target.lexically_normal().string();
    }
    return false;
}

// Name of the entry of folder dir that matches name: the exact spelling when it
// exists, else the first (in byte order) that matches without case; "" if none.
std::string MatchEntry(const std::string &dir, const std::string &name)
{
    struct stat st;
    std::string exact = dir + "/" + name;
    // lstat also finds a link with a missing target, so such a name counts as present.
    if (lstat(exact.c_str(), &st) == 0)
        return name;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return std::string();
    std::u16string wanted = plt_Upcase(plt_FromUtf8(name));
    std::string best;
    while (struct dirent *e = readdir(d)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..")
            continue;
        // readdir gives no fixed order, so keeping the smallest match makes the choice repeatable:
        // with "README" and "Readme" on disk, "readme" gives "README".
        if (plt_Upcase(plt_FromUtf8(entry)) == wanted && (best.empty() || entry < best))
            best = entry;
    }
    closedir(d);
    return best;
}

} // namespace

// Works on text only, so the path need not exist. The result stays empty on every error, and its
// drive letter is upper case.
DWORD plt_FullWindowsPath(const WCHAR *windowsPath, std::u16string &full, bool *trailing)
{
    full.clear();
    if (trailing)
        *trailing = false;
    if (!windowsPath || !*windowsPath)
        return ERROR_PATH_NOT_FOUND;
    std::u16string s(windowsPath);
    for (auto &c : s)
        if (c == '/')
            c = '\\';
    if (s.compare(0, 4, TEXT("\\\\?\\")) == 0) {
        s = s.substr(4);
        if (s.size() >= 4 && plt_Upcase(s.substr(0, 4)) == TEXT("UNC\\"))
            return ERROR_BAD_NETPATH;
        if (s.size() < 2 || !IsLetter(s[0]) || s[1] != ':')
            return ERROR_INVALID_NAME;
    } else if (s.compare(0, 4, TEXT("\\\\.\\")) == 0) {
        return ERROR_FILE_NOT_FOUND;
    } else if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
        return ERROR_BAD_NETPATH;
    }

    WCHAR drive;
    std::u16string rest;
    std::u16string cwd = CurrentDirectory();
    if (s.size() >= 2 && s[1] == ':') {
        if (!IsLetter(s[0]))
            return ERROR_INVALID_NAME;
        drive = plt_UpcaseChar(s[0]);
        rest = s.substr(2);
        if (rest.empty() || rest[0] != '\\') {
            // "C:name" is relative to the current folder when it is on that drive.
            if (plt_UpcaseChar(cwd[0]) == drive)
                rest = cwd.substr(2) + TEXT("\\") + rest;
            else
                rest = TEXT("\\") + rest;
        }
    } else if (s[0] == '\\') {
        drive = plt_UpcaseChar(cwd[0]);
        rest = s;
    } else {
        drive = plt_UpcaseChar(cwd[0]);
        rest = cwd.substr(2) + TEXT("\\") + s;
    }
    // Taken from the input now, because the split below drops empty parts: "C:\a\" gives "C:\a"
    // with trailing set.
    if (trailing)
        *trailing = !s.empty() && s.back() == '\\';

    std::vector<std::u16string> parts;
    size_t i = 0;
    while (i <= rest.size()) {
        size_t j = rest.find('\\', i);
        if (j == std::u16string::npos)
            j = rest.size();
        std::u16string part = rest.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == TEXT("."))
            continue;
        // Must come before the trimming of dots, which would turn ".." into an empty name.
        // "C:\a\..\b" gives "C:\b", while "C:\.." is refused instead of stopping at the drive's
        // top.
        if (part == TEXT("..")) {
            if (parts.empty())
                return ERROR_ACCESS_DENIED;
            parts.pop_back();
            continue;
        }
        // Windows drops trailing dots and spaces of a name.
        while (!part.empty() && (part.back() == '.' || part.back() == ' '))
            part.pop_back();
        // A name made only of dots and spaces, such as "...", has nothing left and is passed over
        // like ".".
        if (part.empty())
            continue;
        for (WCHAR c : part)
            if (IsBadNameChar(c))
                return ERROR_INVALID_NAME;
        if (part.size() > 255)
            return ERROR_FILENAME_EXCED_RANGE;
        parts.push_back(part);
    }
    full.push_back(drive);
    full += TEXT(":\\");
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            full.push_back('\\');
        full += parts[k];
    }
    // MAX_PATH counts the terminating null, so the longest accepted path is one unit shorter.
    if (full.size() >= MAX_PATH) {
        full.clear();
        return ERROR_FILENAME_EXCED_RANGE;
    }
    return ERROR_SUCCESS;
}

// Success does not mean the file exists: a missing last name is accepted even without forCreate.
// With forCreate, missing folders on the way are accepted too, and making them is left to the
// caller.
DWORD plt_MapPath(const WCHAR *windowsPath, std::string &hostPath, bool forCreate)
{
    hostPath.clear();
    std::u16string full;
    DWORD e = plt_FullWindowsPath(windowsPath, full);
    if (e != ERROR_SUCCESS)
        return e;
    std::string root = plt_RootDir();
    if (root.empty())
        return ERROR_PATH_NOT_FOUND;
    std::string realRoot = RealRoot(root);

    char letter = static_cast<char>(full[0] - 'A' + 'a');
    std::string host = root + "/drives/" + letter;
    struct stat st;
    bool exists = stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (exists && !StaysInside(host, root, realRoot))
        return ERROR_ACCESS_DENIED;
    if (!exists && !forCreate)
        return ERROR_PATH_NOT_FOUND;

    std::vector<std::string> parts;
    // Skips the drive, colon and backslash. For "C:\" alone no parts follow, and the result is the
    // drive folder itself.
    size_t i = 3;
    while (i < full.size()) {
        size_t j = full.find('\\', i);
        if (j == std::u16string::npos)
            j = full.size();
        parts.push_back(plt_ToUtf8(full.substr(i, j - i)));
        i = j + 1;
    }
    for (size_t k = 0; k < parts.size(); ++k) {
        bool last = k + 1 == parts.size();
        std::string found = exists ? MatchEntry(host, parts[k]) : std::string();
        if (!found.empty()) {
            host += "/" + found;
            // Checked before the next name is looked up, since that lookup would already read
            // through a link.
            if (!StaysInside(host, root, realRoot))
                return ERROR_ACCESS_DENIED;
            if (!last) {
                exists = stat(host.c_str(), &st) == 0;
                if (exists && !S_ISDIR(st.st_mode))
                    return ERROR_PATH_NOT_FOUND;
                if (!exists && !forCreate)
                    return ERROR_PATH_NOT_FOUND;
            }
            continue;
        }
        if (!last && !forCreate)
            return ERROR_PATH_NOT_FOUND;
        host += "/" + parts[k];
        // Below a missing name there is nothing to match, so the remaining names are added as the
        // caller spelled them.
        exists = false;
    }
    hostPath = host;
    return ERROR_SUCCESS;
}

std::u16string plt_WindowsPathOf(const std::string &hostPath)
{
    std::string root = plt_RootDir();
    if (root.empty() || hostPath.empty())
        return std::u16string();
    std::error_code ec;
    std::vector<std::string> candidates;
    // The path as written is tried before its resolved form, so a file reached through a link
    // inside the root keeps the name it was asked for by.
    candidates.push_back(std::filesystem::absolute(hostPath, ec).lexically_normal().string());
    char buf[PATH_MAX];
    if (realpath(hostPath.c_str(), buf))
        candidates.push_back(buf);
    for (std::string path : candidates) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        for (const std::string &base : {root, RealRoot(root)}) {
            std::string prefix = base + "/drives/";
            if (path.compare(0, prefix.size(), prefix) != 0)
                continue;
            std::string rest = path.substr(prefix.size());
            // Only a single lower-case letter is a drive folder: "c/Users" passes, "cd/Users" does
            // not.
            if (rest.empty() || rest[0] < 'a' || rest[0] > 'z' || (rest.size() > 1 && rest[1] != '/'))
                continue;
            std::u16string out;
            out.push_back(static_cast<WCHAR>(rest[0] - 'a' + 'A'));
            out += TEXT(":\\");
            // Both "c" and "c/..." must work: "c" gives "C:\", and "c/Users/x" gives "C:\Users\x".
            std::u16string tail = plt_FromUtf8(rest.size() > 2 ? rest.substr(2) : std::string());
            for (auto &c : tail)
                if (c == '/')
                    c = '\\';
            return out + tail;
        }
    }
    // An empty result tells the caller that the host path lies in no drive folder of the root.
    return std::u16string();
}
