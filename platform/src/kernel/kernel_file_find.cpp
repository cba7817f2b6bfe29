// Folder searches with the wildcards * and ?, matched without case.
#include "kernel_process.h"
#include "plt/handles.h"
#include "plt/paths.h"
#include "plt/text.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

// One match of a search: the name handed to the caller, the key that matching and sorting use, and
// the host's stat result, from which Fill derives attributes, times and size.
struct FoundEntry {
    std::u16string name;
    std::u16string key;  // upper-case name, the sort order
    struct stat st;
};

// FindFirstFileW gathers the whole listing here once and FindNextFileW only steps through it, so
// files made or removed later do not change a running search. next is the index of the entry to
// hand out next; the handle owns the object and CloseFind frees it.
struct FindState {
    std::vector<FoundEntry> entries;
    size_t next;
};

void CloseFind(void *object)
{
    delete static_cast<FindState *>(object);
}

// Whether name matches pattern; both are upper-case.
bool Matches(const std::u16string &pattern, const std::u16string &name)
{
    // A star first matches nothing; star and mark remember where it stood and how much of the name
    // it has taken. On a mismatch the star takes one more character and matching resumes just
    // after it. With "A*C" and "ABCC", the star takes B, then also the first C, because the
    // pattern ended with a C still left in the name, and the last C completes the match. Only the
    // latest star needs remembering.
    size_t p = 0, n = 0, star = std::u16string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

void Fill(const FoundEntry &e, WIN32_FIND_DATAW *data)
{
    // The zeroed block also supplies the NUL after cFileName, since the loop below copies at most
    // MAX_PATH - 1 characters and writes no terminator.
    ZeroMemory(data, sizeof *data);
    bool dir = S_ISDIR(e.st.st_mode);
    data->dwFileAttributes = dir ? FILE_ATTRIBUTE_DIRECTORY
                                 : FILE_ATTRIBUTE_ARCHIVE | ((e.st.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
    // struct stat has no birth time, so the last write time stands in as the creation time.
    data->ftCreationTime = plt_FileTimeOf(e.st.st_mtim);
    data->ftLastAccessTime = plt_FileTimeOf(e.st.st_atim);
    data->ftLastWriteTime = plt_FileTimeOf(e.st.st_mtim);
    uint64_t size = dir ? 0 : static_cast<uint64_t>(e.st.st_size);
    // The size is split into two 32-bit halves: 5368709120 bytes (0x140000000) give a high part of
    // 1 and a low part of 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xffffffffu);
    size_t n = std::min<size_t>(e.name.size(), MAX_PATH - 1);
    for (size_t i = 0; i < n; ++i)
        data->cFileName[i] = e.name[i];
}

} // namespace

HANDLE WINAPI FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findFileData)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!findFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string text(fileName);
    size_t cut = text.find_last_of(TEXT("\\/"));
    std::u16string folder, pattern;
    if (cut != std::u16string::npos) {
        // The separator stays with the folder, so "C:\*.txt" searches "C:\" and not the bare drive
        // "C:". A path that ends in a separator leaves an empty pattern and is refused below.
        folder = text.substr(0, cut + 1);
        pattern = text.substr(cut + 1);
    } else if (text.size() >= 2 && text[1] == ':') {
        folder = text.substr(0, 2);
        pattern = text.substr(2);
    } else {
        folder = TEXT(".");
        pattern = text;
    }
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    for (WCHAR c : pattern)
        if (c < 32 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|') {
            SetLastError(ERROR_INVALID_NAME);
            return INVALID_HANDLE_VALUE;
        }
    std::u16string full;
    std::string host;
    DWORD e = plt_FullWindowsPath(folder.c_str(), full);
    if (e == ERROR_SUCCESS)
        e = plt_MapPath(full.c_str(), host);
    struct stat st;
    if (e == ERROR_SUCCESS && (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        e = ERROR_PATH_NOT_FOUND;
    if (e != ERROR_SUCCESS) {
        SetLastError(e);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string wanted = plt_Upcase(pattern);
    // Matches would demand a real dot for "*.*", yet Windows callers expect it to list names such
    // as README as well.
    if (wanted == TEXT("*.*"))
        wanted = TEXT("*");

    auto *state = new FindState{{}, 0};
    std::vector<FoundEntry> dots;
    if (full.size() > 3) {
        // Below a drive's top, "." and ".." come first, as NTFS lists them.
        for (const char *dot : {".", ".."}) {
            FoundEntry entry{plt_FromUtf8(dot), plt_FromUtf8(dot), {}};
            if (Matches(wanted, entry.key) && stat((host + "/" + dot).c_str(), &entry.st) == 0)
                dots.push_back(entry);
        }
    }
    if (DIR *d = opendir(host.c_str())) {
        while (struct dirent *de = readdir(d)) {
            std::string name = de->d_name;
            if (name == "." || name == "..")
                continue;
            FoundEntry entry{plt_FromUtf8(name), {}, {}};
            entry.key = plt_Upcase(entry.name);
            // Longer names would not fit cFileName with its NUL, so they are left out rather than
            // cut short.
            if (entry.name.size() >= MAX_PATH || !Matches(wanted, entry.key))
                continue;
            std::string path = host + "/" + name;
            if (stat(path.c_str(), &entry.st) != 0)
                continue;  // a dangling link
            state->entries.push_back(entry);
        }
        closedir(d);
    }
    // readdir gives no useful order, so the entries are sorted by upper-case name. The dot entries
    // go in front only afterwards, or the sort would move them behind names that begin with
    // characters such as "!".
    std::sort(state->entries.begin(), state->entries.end(),
              [](const FoundEntry &a, const FoundEntry &b) { return a.key < b.key; });
    state->entries.insert(state->entries.begin(), dots.begin(), dots.end());
    if (state->entries.empty()) {
        delete state;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    Fill(state->entries[0], findFileData);
    // Entry 0 has just been delivered, so FindNextFileW continues with entry 1.
    state->next = 1;
    SetLastError(ERROR_SUCCESS);
    return plt_NewHandle(PLT_HANDLE_FIND, state, CloseFind);
}

BOOL WINAPI FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findFileData)
{
    auto *state = static_cast<FindState *>(plt_HandleObject(findFile, PLT_HANDLE_FIND));
    if (!state)
        return FALSE;
    if (!findFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (state->next >= state->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(state->entries[state->next++], findFileData);
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE findFile)
{
    // The kind is checked first, so that a handle of another kind is not closed through this call.
    if (!plt_HandleObject(findFile, PLT_HANDLE_FIND))
        return FALSE;
    return CloseHandle(findFile);
}
