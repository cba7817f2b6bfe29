// Opening, reading, writing and positioning files.
#include "kernel_file_io.h"
#include "kernel_process.h"
#include "plt/files.h"
#include "plt/handles.h"
#include "plt/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The rights that count as reading and as writing data. A handle opened with neither, for instance
// only for attributes, still gets a descriptor, but ReadFile and WriteFile refuse it.
const DWORD kReadRights = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
const DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;

// Runs when a file handle is destroyed. It releases the descriptor and the sharing claim that
// OpenFile registered, using the same device, inode and modes, and then carries out a pending
// delete.
void CloseFile(void *object)
{
    auto *f = static_cast<PltFile *>(object);
    if (f->fd >= 0)
        close(f->fd);
    plt_ShareClose(f->dev, f->ino, f->shareAccess, f->shareMode);
    if (f->deleteOnClose) {
        // Only the file this handle opened, not one made since under its name.
        struct stat st;
        // lstat looks at the name itself, so a symbolic link put there does not pass for the file
        // it points to. A folder goes through rmdir, which removes it only when it is empty.
        if (lstat(f->hostPath.c_str(), &st) == 0 && st.st_dev == f->dev && st.st_ino == f->ino) {
            if (S_ISDIR(st.st_mode))
                rmdir(f->hostPath.c_str());
            else
                unlink(f->hostPath.c_str());
        }
    }
    delete f;
}

bool IsReadOnly(const struct stat &st)
{
    // Read-only means that the owner's write bit is missing. Folders never count as read-only.
    return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

HANDLE Fail(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// The common path behind CreateFileW, CreateFileA and plt_OpenFile. It resolves the name, checks
// the request against what exists, claims sharing, opens the host file and wraps it in a PltFile
// owned by the handle. injectable says whether the fault rules for creation apply.
HANDLE OpenFile(LPCWSTR fileName, DWORD access, DWORD share, DWORD disposition, DWORD flags, bool injectable)
{
    std::u16string full;
    bool trailing = false;
    DWORD e = plt_FullWindowsPath(fileName, full, &trailing);
    if (e != ERROR_SUCCESS)
        return Fail(e);
    // Fault rules see the full Windows path and come before the checks of disposition and host
    // path, so a rule can fail an open whatever the state of the disk.
    if (injectable) {
        PltFaultRule rule;
        if (plt_TakeFault(PLT_FAULT_CREATE, full, &rule))
            return Fail(rule.error);
    }
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string host;
    e = plt_MapPath(full.c_str(), host);
    if (e != ERROR_SUCCESS)
        return Fail(e);

    bool read = (access & kReadRights) != 0;
    bool write = (access & kWriteRights) != 0;
    bool deleteOnClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    // The bits have the values of the FILE_SHARE flags: 1 read, 2 write, 4 delete. GENERIC_READ
    // with delete on close gives 1 + 4 = 5, and GENERIC_ALL gives 7, so plt_ShareOpen can compare
    // them with another handle's share mode.
    DWORD shareAccess = (read ? 1u : 0u) | (write ? 2u : 0u) |
                        ((deleteOnClose || (access & (DELETE | GENERIC_ALL))) ? 4u : 0u);
    share &= FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    struct stat st;
    bool exists = stat(host.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        // A folder opens only for its attributes and times, with backup semantics.
        if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS))
            return Fail(ERROR_ACCESS_DENIED);
        if (!plt_ShareOpen(st.st_dev, st.st_ino, shareAccess, share))
            return Fail(ERROR_SHARING_VIOLATION);
        int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            plt_ShareClose(st.st_dev, st.st_ino, shareAccess, share);
            return Fail(plt_ErrorFromErrno(errno));
        }
        // The values follow the order of PltFile's fields. Both data rights are false whatever
        // access was asked for, so a folder handle serves only metadata calls.
        auto *f = new PltFile{fd, access, false, false, true, deleteOnClose, shareAccess, share,
                              st.st_dev, st.st_ino, host, full};
        SetLastError(disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return plt_NewHandle(PLT_HANDLE_FILE, f, CloseFile);
    }
    // A closing separator promises a folder, and folders were dealt with above. What remains is a
    // plain file under a folder's name or nothing at all.
    if (trailing)
        return Fail(exists ? ERROR_INVALID_NAME : ERROR_FILE_NOT_FOUND);

    int oflags = O_CLOEXEC;
    // Access without any data right falls through to O_RDONLY, since the host has no mode for
    // opening only the metadata.
    oflags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case CREATE_NEW:
        if (exists)
            return Fail(ERROR_FILE_EXISTS);
        // O_EXCL covers the gap between the stat above and the open below: a file that appears in
        // between makes open fail instead of being taken over.
        oflags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        oflags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        if (!exists)
            return Fail(ERROR_FILE_NOT_FOUND);
        break;
    case OPEN_ALWAYS:
        oflags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        if (!exists)
            return Fail(ERROR_FILE_NOT_FOUND);
        if (!write)
            return Fail(ERROR_INVALID_PARAMETER);
        oflags |= O_TRUNC;
        break;
    }
    // The read-only attribute refuses writing, replacing and deleting, whoever runs the process.
    if (exists && IsReadOnly(st) &&
        (write || deleteOnClose || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING))
        return Fail(ERROR_ACCESS_DENIED);
    // O_TRUNC needs a writable descriptor; CREATE_ALWAYS with read access only still empties the file.
    if ((oflags & O_TRUNC) && !write)
        oflags = (oflags & ~O_ACCMODE) | O_RDWR;
    // Another open in this process that does not share what this one asks for
    // refuses it before anything (truncation) happens to the file.
    if (exists && !plt_ShareOpen(st.st_dev, st.st_ino, shareAccess, share))
        return Fail(ERROR_SHARING_VIOLATION);
    // The mode 0666 applies only to a newly made file and is reduced by the process's umask.
    int fd = open(host.c_str(), oflags, 0666);
    if (fd < 0) {
        if (exists)
            plt_ShareClose(st.st_dev, st.st_ino, shareAccess, share);
        return Fail(errno == EEXIST ? ERROR_FILE_EXISTS : plt_ErrorFromErrno(errno));
    }
    struct stat now;
    fstat(fd, &now);
    // A new file's device and inode are known only now, and an existing path may have been
    // replaced since the stat. The claim is moved to the file that is really open, because
    // CloseFile releases it by the numbers stored in the PltFile.
    if (!exists || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        if (exists)
            plt_ShareClose(st.st_dev, st.st_ino, shareAccess, share);
        plt_ShareOpen(now.st_dev, now.st_ino, shareAccess, share);
    }
    bool created = !exists;
    // The attribute counts only when the file is made. Clearing the write bits turns mode 0644
    // into 0444, while this descriptor, already open, can still write.
    if (created && (flags & FILE_ATTRIBUTE_READONLY))
        fchmod(fd, now.st_mode & 0555);
    auto *f = new PltFile{fd,          access,     read, write, false, deleteOnClose, shareAccess, share,
                          now.st_dev, now.st_ino, host, full};
    HANDLE h = plt_NewHandle(PLT_HANDLE_FILE, f, CloseFile);
    // These two dispositions succeed on an existing file too, and the last error is how the caller
    // learns that it was there.
    bool existedNote = exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(existedNote ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Moves the file pointer; answers false with the error left set.
bool Seek(PltFile *f, LONGLONG distance, DWORD method, LONGLONG *result)
{
    // The base is the start, the current position or the end of the file, and distance is added to
    // it. The file pointer moves only after the checks, so a refused move leaves it in place.
    LONGLONG base;
    if (method == FILE_BEGIN) {
        base = 0;
    } else if (method == FILE_CURRENT) {
        base = lseek(f->fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        base = fstat(f->fd, &st) == 0 ? st.st_size : -1;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (base < 0) {
        SetLastError(plt_ErrorFromErrno(errno));
        return false;
    }
    // From position 10, a distance of -11 is refused. A target past the end is allowed and does
    // not itself make the file longer.
    if ((distance < 0 && base + distance < 0)) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    LONGLONG target = base + distance;
    if (lseek(f->fd, target, SEEK_SET) < 0) {
        SetLastError(plt_ErrorFromErrno(errno));
        return false;
    }
    *result = target;
    return true;
}

} // namespace

PltFile *plt_FileOf(HANDLE file)
{
    return static_cast<PltFile *>(plt_HandleObject(file, PLT_HANDLE_FILE));
}

// For callers that must not meet the creation fault rules. It shares everything, so its own share
// mode does not stand in the way of later opens.
HANDLE plt_OpenFile(LPCWSTR fileName, DWORD desiredAccess, DWORD creationDisposition, DWORD flagsAndAttributes)
{
    return OpenFile(fileName, desiredAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, creationDisposition,
                    flagsAndAttributes, false);
}

// securityAttributes and templateFile have no effect here.
HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                          DWORD flagsAndAttributes, HANDLE templateFile)
{
    return OpenFile(fileName, desiredAccess, shareMode, creationDisposition, flagsAndAttributes, true);
}

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                          DWORD flagsAndAttributes, HANDLE templateFile)
{
    // Null is caught before the name is widened; from there on the call takes the same path as
    // CreateFileW.
    if (!fileName)
        return Fail(ERROR_PATH_NOT_FOUND);
    std::u16string name = plt_WidenAnsi(fileName);
    return OpenFile(name.c_str(), desiredAccess, shareMode, creationDisposition, flagsAndAttributes, true);
}

namespace {

// The open file behind a ReadFile or WriteFile handle, with the caller's count
// cleared first; nullptr (last error set) for a bad handle, a missing count
// without OVERLAPPED or a null buffer of some bytes.
PltFile *IoFile(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD done, LPOVERLAPPED overlapped)
{
    // Cleared before any check, so that the caller reads zero bytes after each early failure.
    if (done)
        *done = 0;
    PltFile *f = plt_FileOf(file);
    if (!f)
        return nullptr;
    if (!done && !overlapped) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return nullptr;
    }
    if (!buffer && bytes) {
        SetLastError(ERROR_NOACCESS);
        return nullptr;
    }
    return f;
}

// The file offset an OVERLAPPED names, or -1 without one.
off_t IoOffset(const OVERLAPPED *overlapped)
{
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // OffsetHigh 1 with Offset 0x10 gives 0x100000010. Callers test overlapped itself and use the
    // offset only when it is present.
    return overlapped ? static_cast<off_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset)
                      : -1;
}

} // namespace

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    PltFile *f = IoFile(file, buffer, bytesToRead, bytesRead, overlapped);
    if (!f)
        return FALSE;
    if (f->isDirectory) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    if (!f->canRead) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    PltFaultRule rule;
    if (plt_TakeFault(PLT_FAULT_READ, f->windowsPath, &rule)) {
        SetLastError(rule.error);
        return FALSE;
    }
    off_t offset = IoOffset(overlapped);
    size_t done = 0;
    auto *out = static_cast<BYTE *>(buffer);
    // The host may return fewer bytes than asked, so reading goes on until the request is filled
    // or the file ends. An interrupted call is repeated, and on an error the count still tells how
    // much arrived.
    while (done < bytesToRead) {
        ssize_t n = overlapped ? pread(f->fd, out + done, bytesToRead - done, offset + done)
                               : read(f->fd, out + done, bytesToRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (bytesRead)
                *bytesRead = static_cast<DWORD>(done);
            SetLastError(plt_ErrorFromErrno(errno));
            return FALSE;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (bytesRead)
        *bytesRead = static_cast<DWORD>(done);
    // pread leaves the file pointer alone, so it is moved here to just after the data. From a
    // 10-byte file, 4 bytes at offset 8 yield 2 bytes, TRUE and position 10. Asking again at
    // offset 10 fails with ERROR_HANDLE_EOF, whereas a plain read at the end returns TRUE with a
    // count of zero.
    if (overlapped) {
        lseek(f->fd, offset + done, SEEK_SET);
        overlapped->InternalHigh = done;
        if (done == 0 && bytesToRead) {
            SetLastError(ERROR_HANDLE_EOF);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    PltFile *f = IoFile(file, buffer, bytesToWrite, bytesWritten, overlapped);
    if (!f)
        return FALSE;
    if (f->isDirectory || !f->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD limit = bytesToWrite;
    PltFaultRule rule{};
    bool fault = plt_TakeFault(PLT_FAULT_WRITE, f->windowsPath, &rule);
    if (fault) {
        if (rule.writeKind == PLT_WRITE_FAIL) {
            SetLastError(rule.error);
            return FALSE;
        }
        // A short-write rule only lowers the limit. With 100 bytes asked and shortBytes at 30, 30
        // bytes really reach the file; with shortBytes at 200, all 100 do.
        if (rule.shortBytes < limit)
            limit = rule.shortBytes;
    }
    off_t offset = IoOffset(overlapped);
    size_t done = 0;
    const auto *in = static_cast<const BYTE *>(buffer);
    while (done < limit) {
        ssize_t n = overlapped ? pwrite(f->fd, in + done, limit - done, offset + done)
                               : write(f->fd, in + done, limit - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a full disk; repeating it could loop forever.
        if (n <= 0) {
            if (bytesWritten)
                *bytesWritten = static_cast<DWORD>(done);
            SetLastError(n < 0 ? plt_ErrorFromErrno(errno) : ERROR_DISK_FULL);
            return FALSE;
        }
        done += static_cast<size_t>(n);
    }
    if (bytesWritten)
        *bytesWritten = static_cast<DWORD>(done);
    // As in ReadFile, the positional call does not move the file pointer, so it is set to the end
    // of what was written.
    if (overlapped) {
        lseek(f->fd, offset + done, SEEK_SET);
        overlapped->InternalHigh = done;
    }
    // This kind of rule reports failure although the shortened data has been written and counted.
    // Other short writes return TRUE, and only the count shows the difference.
    if (fault && rule.writeKind == PLT_WRITE_SHORT_FALSE) {
        SetLastError(rule.error);
        return FALSE;
    }
    return TRUE;
}

namespace {

// The open file behind a handle when it was opened for writing; nullptr (last
// error set, ERROR_ACCESS_DENIED for a read-only one) otherwise.
PltFile *WritableFile(HANDLE file)
{
    PltFile *f = plt_FileOf(file);
    if (f && !f->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return f;
}

} // namespace

// Succeeds only for a handle with write access; a read-only one gets ERROR_ACCESS_DENIED from
// WritableFile.
BOOL WINAPI FlushFileBuffers(HANDLE file)
{
    // Every write goes straight to the host file; nothing is held back here.
    return WritableFile(file) ? TRUE : FALSE;
}

BOOL WINAPI SetEndOfFile(HANDLE file)
{
    PltFile *f = WritableFile(file);
    if (!f)
        return FALSE;
    // The file is cut or extended to the current position, which itself stays put. At position 100
    // a 40-byte file grows by 60 zero bytes.
    off_t position = lseek(f->fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(f->fd, position) != 0) {
        SetLastError(plt_ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod)
{
    PltFile *f = plt_FileOf(file);
    if (!f)
        return INVALID_SET_FILE_POINTER;
    // With a high part, the two halves form one signed 64-bit distance. The low half is taken as
    // unsigned, or its sign would overwrite the high bits: high -1 and low -10 combine to -10.
    // Without a high part the low value alone is signed.
    LONGLONG distance = distanceToMoveHigh
                            ? static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceToMoveHigh))
                                                     << 32) |
                                                    static_cast<uint32_t>(distanceToMove))
                            : static_cast<LONGLONG>(distanceToMove);
    if (!distanceToMoveHigh) {
        // Without the high part the new position must fit in 32 bits.
        off_t keep = lseek(f->fd, 0, SEEK_CUR);
        LONGLONG target;
        if (!Seek(f, distance, moveMethod, &target))
            return INVALID_SET_FILE_POINTER;
        // The move has already happened when the result proves too large, so the old position is
        // restored. Seeking to the end of a 5 GiB file without a high part ends here.
        if (target > 0xffffffffll) {
            lseek(f->fd, keep, SEEK_SET);
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
        SetLastError(NO_ERROR);
        return static_cast<DWORD>(target);
    }
    LONGLONG target;
    if (!Seek(f, distance, moveMethod, &target))
        return INVALID_SET_FILE_POINTER;
    *distanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
    // INVALID_SET_FILE_POINTER is also a valid low part: callers then look at the last error.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(target & 0xffffffffll);
}

// Takes and returns full 64-bit positions, so it needs no special value for failure. A distance of
// 0 with FILE_CURRENT just reads the position.
BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove, PLARGE_INTEGER newFilePointer,
                             DWORD moveMethod)
{
    PltFile *f = plt_FileOf(file);
    if (!f)
        return FALSE;
    LONGLONG target;
    if (!Seek(f, distanceToMove.QuadPart, moveMethod, &target))
        return FALSE;
    if (newFilePointer)
        newFilePointer->QuadPart = target;
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    PltFile *f = plt_FileOf(file);
    struct stat st;
    if (!f)
        return INVALID_FILE_SIZE;
    if (fstat(f->fd, &st) != 0) {
        SetLastError(plt_ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    // The host reports a size for folders too, but callers are given 0, as GetFileSizeEx and the
    // folder search also do.
    uint64_t size = f->isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
    if (fileSizeHigh)
        *fileSizeHigh = static_cast<DWORD>(size >> 32);
    // INVALID_FILE_SIZE is also a valid low part: callers then look at the last error.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size & 0xffffffffull);
}

BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize)
{
    PltFile *f = plt_FileOf(file);
    struct stat st;
    if (!f)
        return FALSE;
    if (!fileSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (fstat(f->fd, &st) != 0) {
        SetLastError(plt_ErrorFromErrno(errno));
        return FALSE;
    }
    fileSize->QuadPart = f->isDirectory ? 0 : st.st_size;
    return TRUE;
}

// Each handle made by OpenFile counts as a disk file, folders included.
DWORD WINAPI GetFileType(HANDLE file)
{
    if (!plt_FileOf(file))
        return FILE_TYPE_UNKNOWN;
    return FILE_TYPE_DISK;
}

BOOL WINAPI GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime, LPFILETIME lastWriteTime)
{
    PltFile *f = plt_FileOf(file);
    if (!f)
        return FALSE;
    struct statx sx;
    // The empty path with AT_EMPTY_PATH makes statx describe the open descriptor itself, so the
    // answer holds even if the file has been renamed. statx is used because fstat cannot give the
    // birth time.
    if (statx(f->fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        SetLastError(plt_ErrorFromErrno(errno));
        return FALSE;
    }
    auto ts = [](const struct statx_timestamp &t) {
        struct timespec s;
        s.tv_sec = t.tv_sec;
        s.tv_nsec = t.tv_nsec;
        return s;
    };
    // Not every file system records a birth time; stx_mask tells whether this one did, and
    // otherwise the last write time is given.
    if (creationTime)
        *creationTime = plt_FileTimeOf(ts((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime));
    if (lastAccessTime)
        *lastAccessTime = plt_FileTimeOf(ts(sx.stx_atime));
    if (lastWriteTime)
        *lastWriteTime = plt_FileTimeOf(ts(sx.stx_mtime));
    return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE file, const FILETIME *creationTime, const FILETIME *lastAccessTime,
                        const FILETIME *lastWriteTime)
{
    PltFile *f = plt_FileOf(file);
    if (!f)
        return FALSE;
    // The requested access is tested, not canWrite, because FILE_WRITE_ATTRIBUTES alone is enough
    // here and folder handles have canWrite false.
    if (!(f->access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_ATTRIBUTES))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A null time, zero, or all ones (stop updating) leaves that time as it is.
    auto pick = [](const FILETIME *t) {
        struct timespec s;
        if (!t || (t->dwLowDateTime == 0 && t->dwHighDateTime == 0) ||
            (t->dwLowDateTime == 0xffffffffu && t->dwHighDateTime == 0xffffffffu)) {
            s.tv_sec = 0;
            // UTIME_OMIT tells futimens to skip this time, whatever tv_sec holds.
            s.tv_nsec = UTIME_OMIT;
            return s;
        }
        return plt_TimespecOf(*t);
    };
    // futimens expects the access time first and the modification time second. creationTime is not
    // used, as the call has no place for it.
    struct timespec times[2] = {pick(lastAccessTime), pick(lastWriteTime)};
    if (futimens(f->fd, times) != 0) {
        SetLastError(plt_ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
