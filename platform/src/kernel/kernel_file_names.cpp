// Deleting, moving and copying files, making and removing folders, attributes.
#include "kernel_file_io.h"
#include "kernel_process.h"
#include "plt/paths.h"
#include "plt/text.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Only the owner's write bit counts, so 0444 is read-only and 0644 is not. Folders never are.
bool IsReadOnlyFile(const struct stat &st)
{
    return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

// Maps a Windows path for an operation on an existing object; answers the
// error and fills st (links followed) when it exists.
DWORD MapExisting(LPCWSTR path, std::string &host, struct stat &st)
{
    DWORD e = plt_MapPath(path, host);
    if (e != ERROR_SUCCESS)
        return e;
    // Since stat follows links, a link whose target is gone is reported as not found.
    if (stat(host.c_str(), &st) != 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : plt_ErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

// Tests the expanded path, so a relative path that resolves to a drive's top, such as C:\, is
// caught as well.
bool IsDriveTop(LPCWSTR path)
{
    std::u16string full;
    return plt_FullWindowsPath(path, full) == ERROR_SUCCESS && full.size() == 3;
}

// Last component of a path as the caller spelt it (UTF-8).
std::string GivenName(LPCWSTR path)
{
    std::u16string full;
    plt_FullWindowsPath(path, full);
    // C:\Dir\Name.TXT gives Name.TXT, with its case untouched; MoveFileExW needs that for a rename
    // that changes only case.
    size_t cut = full.rfind('\\');
    return plt_ToUtf8(cut == std::u16string::npos ? full : full.substr(cut + 1));
}

// Creates or empties the target, then copies in blocks. It returns the error rather than setting
// it; st must describe the source, as its times and mode are applied to the copy.
DWORD CopyBytes(const std::string &from, const std::string &to, const struct stat &st)
{
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return plt_ErrorFromErrno(errno);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        // Taken before close, which may change errno.
        DWORD e = plt_ErrorFromErrno(errno);
        close(in);
        return e;
    }
    DWORD e = ERROR_SUCCESS;
    char buf[65536];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            e = plt_ErrorFromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        // A write may accept less than asked: if 40000 of 65536 bytes go out, the next pass sends
        // the remaining 25536 from buf + 40000.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf + done, n - done);
            if (w < 0 && errno == EINTR)
                continue;
            // A write of zero bytes makes no progress, so it ends the copy as a full disk instead
            // of looping forever.
            if (w <= 0) {
                e = w < 0 ? plt_ErrorFromErrno(errno) : ERROR_DISK_FULL;
                break;
            }
            done += w;
        }
        // The break above leaves only the inner loop; this one stops the reading.
        if (e != ERROR_SUCCESS)
            break;
    }
    if (e == ERROR_SUCCESS) {
        // A copy keeps the last-write time and the read-only attribute, as on Windows.
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        // Must follow the last write, which would set the modification time again.
        futimens(out, times);
        if (IsReadOnlyFile(st))
            fchmod(out, st.st_mode & 0555);
    }
    close(in);
    close(out);
    // Leaves no partial copy behind. A target that existed before is removed too, since opening it
    // had already emptied it.
    if (e != ERROR_SUCCESS)
        unlink(to.c_str());
    return e;
}

} // namespace

BOOL WINAPI DeleteFileW(LPCWSTR fileName)
{
    std::string host;
    DWORD e = plt_MapPath(fileName, host);
    if (e != ERROR_SUCCESS)
        return Fail(e);
    struct stat st;
    // Looks at the link itself, so a link with a missing target can still be deleted.
    if (lstat(host.c_str(), &st) != 0)
        return Fail(ERROR_FILE_NOT_FOUND);
    struct stat target;
    // A link to a folder is refused like a folder; RemoveDirectoryW removes those. The target is
    // read only after its stat succeeded.
    if (S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && stat(host.c_str(), &target) == 0 && S_ISDIR(target.st_mode)))
        return Fail(ERROR_ACCESS_DENIED);
    // unlink checks the parent folder's permissions, not the file's, so the Windows rule has to be
    // enforced here.
    if (IsReadOnlyFile(st) && !S_ISLNK(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    // Linux would unlink a file that is still open; Windows refuses unless its opens share delete
    // access.
    if (!plt_ShareAllowsDelete(st.st_dev, st.st_ino))
        return Fail(ERROR_SHARING_VIOLATION);
    if (unlink(host.c_str()) != 0)
        return Fail(plt_ErrorFromErrno(errno));
    return TRUE;
}

// Checks the source, then the target, and tries a rename first; bytes are copied only when the
// rename would cross file systems.
BOOL WINAPI MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    if (!newFileName)
        return Fail((flags & MOVEFILE_DELAY_UNTIL_REBOOT) ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    if (flags & MOVEFILE_DELAY_UNTIL_REBOOT)
        return Fail(ERROR_NOT_SUPPORTED);
    std::string from, to;
    struct stat src, dst;
    DWORD e = plt_MapPath(existingFileName, from);
    if (e != ERROR_SUCCESS)
        return Fail(e);
    if (lstat(from.c_str(), &src) != 0)
        return Fail(ERROR_FILE_NOT_FOUND);
    if (IsDriveTop(existingFileName))
        return Fail(ERROR_ACCESS_DENIED);
    if (!plt_ShareAllowsDelete(src.st_dev, src.st_ino))
        return Fail(ERROR_SHARING_VIOLATION);
    e = plt_MapPath(newFileName, to);
    if (e != ERROR_SUCCESS)
        return Fail(e);
    // If this fails the target name is taken as free, and rename reports any other trouble with
    // the path.
    if (lstat(to.c_str(), &dst) == 0) {
        // Comes before the replace test, or changing a.txt to A.TXT would fail with
        // ERROR_ALREADY_EXISTS.
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
            // The same file under another case: a rename to the new spelling.
            std::string respelt = std::filesystem::path(to).parent_path().string() + "/" + GivenName(newFileName);
            if (respelt != from && rename(from.c_str(), respelt.c_str()) != 0)
                return Fail(plt_ErrorFromErrno(errno));
            return TRUE;
        }
        if (!(flags & MOVEFILE_REPLACE_EXISTING))
            return Fail(ERROR_ALREADY_EXISTS);
        // rename would replace a read-only file without complaint, so that is refused here.
        // Folders are neither replaced nor used as a replacement.
        if (S_ISDIR(dst.st_mode) || S_ISDIR(src.st_mode) || IsReadOnlyFile(dst))
            return Fail(ERROR_ACCESS_DENIED);
        // Replacing a file deletes it, so its current opens must allow that too.
        if (!plt_ShareAllowsDelete(dst.st_dev, dst.st_ino))
            return Fail(ERROR_SHARING_VIOLATION);
    }
    if (rename(from.c_str(), to.c_str()) != 0) {
        // src came from lstat, so links and folders do not qualify for the copy and fail with the
        // rename's error.
        if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(src.st_mode)) {
            e = CopyBytes(from, to, src);
            if (e != ERROR_SUCCESS)
                return Fail(e);
            // The source goes only after a complete copy, so a failed move leaves it in place.
            unlink(from.c_str());
            return TRUE;
        }
        return Fail(plt_ErrorFromErrno(errno));
    }
    return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName)
{
    // Without MOVEFILE_REPLACE_EXISTING, a different file already at the new name makes the move
    // fail.
    return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    std::string from, to;
    struct stat src, dst;
    // Follows links, so copying a link copies the contents of its target.
    DWORD e = MapExisting(existingFileName, from, src);
    if (e != ERROR_SUCCESS)
        return Fail(e);
    if (S_ISDIR(src.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (!newFileName)
        return Fail(ERROR_PATH_NOT_FOUND);
    e = plt_MapPath(newFileName, to);
    if (e != ERROR_SUCCESS)
        return Fail(e);
    if (stat(to.c_str(), &dst) == 0) {
        if (failIfExists)
            return Fail(ERROR_FILE_EXISTS);
        // Must be caught before CopyBytes, whose O_TRUNC would empty the source before it is read.
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
            return Fail(ERROR_SHARING_VIOLATION);
        if (S_ISDIR(dst.st_mode) || IsReadOnlyFile(dst))
            return Fail(ERROR_ACCESS_DENIED);
    }
    e = CopyBytes(from, to, src);
    if (e != ERROR_SUCCESS)
        return Fail(e);
    return TRUE;
}

BOOL WINAPI CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes)
{
    std::string host;
    DWORD e = plt_MapPath(pathName, host);
    if (e != ERROR_SUCCESS)
        return Fail(e);
    struct stat st;
    // A link counts as taking the name even if its target is missing.
    if (lstat(host.c_str(), &st) == 0)
        return Fail(ERROR_ALREADY_EXISTS);
    // EEXIST is still possible here, when something else creates the name after the lstat.
    if (mkdir(host.c_str(), 0777) != 0)
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : plt_ErrorFromErrno(errno));
    return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR pathName)
{
    std::string host;
    DWORD e = plt_MapPath(pathName, host);
    if (e != ERROR_SUCCESS)
        return Fail(e);
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return Fail(ERROR_FILE_NOT_FOUND);
    if (IsDriveTop(pathName))
        return Fail(ERROR_ACCESS_DENIED);
    if (S_ISLNK(st.st_mode)) {
        // A link to a folder goes like a junction: the link, not its target.
        struct stat target;
        if (stat(host.c_str(), &target) != 0 || !S_ISDIR(target.st_mode))
            return Fail(ERROR_DIRECTORY);
        // rmdir does not accept a link, so the link is unlinked; the target folder and its
        // contents stay.
        if (unlink(host.c_str()) != 0)
            return Fail(plt_ErrorFromErrno(errno));
        return TRUE;
    }
    if (!S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY);
    // POSIX lets rmdir report a folder with contents as EEXIST, which here must not turn into
    // "already exists".
    if (rmdir(host.c_str()) != 0)
        return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : plt_ErrorFromErrno(errno));
    return TRUE;
}

namespace {

// Attributes of an existing object, or INVALID_FILE_ATTRIBUTES with the error set.
DWORD AttributesOf(LPCWSTR fileName, struct stat *out)
{
    std::string host;
    struct stat st;
    DWORD e = MapExisting(fileName, host, st);
    if (e != ERROR_SUCCESS) {
        SetLastError(e);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::u16string full;
    bool trailing = false;
    plt_FullWindowsPath(fileName, full, &trailing);
    // A path for which trailing is set may name only a folder, so a file found there is an invalid
    // name.
    if (trailing && !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    // Filled only on success, which lets GetFileAttributesExW take times and size from the same
    // stat as the attributes.
    if (out)
        *out = st;
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    return FILE_ATTRIBUTE_ARCHIVE | (IsReadOnlyFile(st) ? FILE_ATTRIBUTE_READONLY : 0);
}

} // namespace

DWORD WINAPI GetFileAttributesW(LPCWSTR fileName)
{
    return AttributesOf(fileName, nullptr);
}

BOOL WINAPI GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS infoLevel, LPVOID fileInformation)
{
    if (infoLevel != GetFileExInfoStandard || !fileInformation)
        return Fail(ERROR_INVALID_PARAMETER);
    struct stat st;
    DWORD attributes = AttributesOf(fileName, &st);
    // AttributesOf has already set the error.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    auto *info = static_cast<WIN32_FILE_ATTRIBUTE_DATA *>(fileInformation);
    info->dwFileAttributes = attributes;
    // struct stat has no creation time, so the last-write time stands in for it.
    info->ftCreationTime = plt_FileTimeOf(st.st_mtim);
    info->ftLastAccessTime = plt_FileTimeOf(st.st_atim);
    info->ftLastWriteTime = plt_FileTimeOf(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    // The size is split into two halves: 5 GB, 0x140000000, gives high 1 and low 0x40000000.
    info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    info->nFileSizeLow = static_cast<DWORD>(size & 0xffffffffu);
    return TRUE;
}

BOOL WINAPI SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes)
{
    std::string host;
    struct stat st;
    DWORD e = MapExisting(fileName, host, st);
    if (e != ERROR_SUCCESS)
        return Fail(e);
    // Only the read-only attribute is kept, as the owner's write permission; a
    // folder's read-only attribute means nothing on Windows either.
    if (S_ISDIR(st.st_mode))
        return TRUE;
    // Drops the file type bits and keeps the permission and special bits for chmod.
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears write permission for everyone, while clearing it returns only the
    // owner's: 0664 becomes 0444, then 0644.
    mode = (fileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    if (chmod(host.c_str(), mode) != 0)
        return Fail(plt_ErrorFromErrno(errno));
    return TRUE;
}
