// File mappings and their views, on mmap.
#include "kernel_file_io.h"
#include "kernel_process.h"
#include "plt/handles.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Views start on this boundary, Windows' allocation granularity.
const uint64_t kGranularity = 65536;

// CreateFileMappingW makes it and its handle owns it. Views never refer back to it: mmap holds its
// own reference to the memory, so a view stays usable after CloseMapping has run.
struct Mapping {
    int fd;  // own descriptor: the mapping outlives its file handle
    // Limit in bytes for offset plus length of a view, fixed at creation even if the file grows
    // later.
    uint64_t size;
    DWORD protect;
};

std::mutex g_viewLock;
// Start address to length of each live view, guarded by g_viewLock. munmap needs a length that
// UnmapViewOfFile is not given, and FlushViewOfFile relies on the ordering by address.
std::map<uintptr_t, size_t> g_views;

void CloseMapping(void *object)
{
    auto *m = static_cast<Mapping *>(object);
    if (m->fd >= 0)
        close(m->fd);
    delete m;
}

HANDLE Fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

} // namespace

HANDLE WINAPI CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                                 DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name)
{
    // Only the low byte holds the page protection; section flags above it are dropped, so
    // SEC_COMMIT | PAGE_READWRITE leaves PAGE_READWRITE.
    DWORD page = protect & 0xff;
    if (page != PAGE_READONLY && page != PAGE_READWRITE && page != PAGE_WRITECOPY)
        return Fail(ERROR_INVALID_PARAMETER);
    uint64_t wanted = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    int fd;
    uint64_t size;
    if (file == INVALID_HANDLE_VALUE) {
        // Memory not backed by a file.
        if (wanted == 0)
            return Fail(ERROR_INVALID_PARAMETER);
        fd = memfd_create("plt-section", MFD_CLOEXEC);
        // A new memory file has length zero, so it must be sized before a view can touch it; the
        // added bytes read as zero.
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(wanted)) != 0) {
            if (fd >= 0)
                close(fd);
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        size = wanted;
    } else {
        PltFile *f = plt_FileOf(file);
        // plt_FileOf has already set the error, so Fail is not used here.
        if (!f)
            return nullptr;
        // Copy-on-write needs read access only, since its changes never reach the file.
        if (f->isDirectory || !f->canRead || (page == PAGE_READWRITE && !f->canWrite))
            return Fail(ERROR_ACCESS_DENIED);
        struct stat st;
        if (fstat(f->fd, &st) != 0)
            return Fail(plt_ErrorFromErrno(errno));
        size = static_cast<uint64_t>(st.st_size);
        // Zero asks for the whole file, which an empty file cannot satisfy.
        if (wanted == 0) {
            if (size == 0)
                return Fail(ERROR_FILE_INVALID);
            wanted = size;
        }
        if (wanted > size) {
            // A writable mapping larger than its file grows the file.
            if (page != PAGE_READWRITE)
                return Fail(ERROR_NOT_ENOUGH_MEMORY);
            if (ftruncate(f->fd, static_cast<off_t>(wanted)) != 0)
                return Fail(plt_ErrorFromErrno(errno));
        }
        size = wanted;
        fd = dup(f->fd);
        if (fd < 0)
            return Fail(plt_ErrorFromErrno(errno));
    }
    auto *m = new Mapping{fd, size, page};
    // Windows callers read the last error even after success, to detect ERROR_ALREADY_EXISTS, so a
    // stale value must not remain.
    SetLastError(ERROR_SUCCESS);
    return plt_NewHandle(PLT_HANDLE_MAPPING, m, CloseMapping);
}

LPVOID WINAPI MapViewOfFile(HANDLE fileMappingObject, DWORD desiredAccess, DWORD fileOffsetHigh,
                            DWORD fileOffsetLow, SIZE_T numberOfBytesToMap)
{
    auto *m = static_cast<Mapping *>(plt_HandleObject(fileMappingObject, PLT_HANDLE_MAPPING));
    if (!m)
        return nullptr;
    uint64_t offset = (static_cast<uint64_t>(fileOffsetHigh) << 32) | fileOffsetLow;
    if (offset % kGranularity)
        return Fail(ERROR_MAPPED_ALIGNMENT);
    // Past this test m->size - offset is at least 1, so the subtractions below cannot wrap and
    // mmap never gets a zero length.
    if (offset >= m->size)
        return Fail(ERROR_ACCESS_DENIED);
    // Zero maps the rest: size 100000 at offset 65536 gives 34464 bytes. Comparing with the
    // remainder avoids adding offset and length, which could overflow.
    uint64_t length = numberOfBytesToMap ? numberOfBytesToMap : m->size - offset;
    if (length > m->size - offset)
        return Fail(ERROR_ACCESS_DENIED);
    int prot;
    int flags = MAP_SHARED;
    // FILE_MAP_COPY shares its bit with FILE_MAP_ALL_ACCESS: only on its own it means copy-on-write.
    if (desiredAccess == FILE_MAP_COPY) {
        prot = PROT_READ | PROT_WRITE;
        flags = MAP_PRIVATE;
    } else if (desiredAccess & FILE_MAP_WRITE) {
        if (m->protect != PAGE_READWRITE)
            return Fail(ERROR_ACCESS_DENIED);
        prot = PROT_READ | PROT_WRITE;
    } else if (desiredAccess & FILE_MAP_READ) {
        prot = PROT_READ;
    } else {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    void *view = mmap(nullptr, length, prot, flags, m->fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED)
        return Fail(plt_ErrorFromErrno(errno));
    std::lock_guard<std::mutex> lock(g_viewLock);
    g_views[reinterpret_cast<uintptr_t>(view)] = length;
    return view;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID baseAddress)
{
    size_t length;
    {
        std::lock_guard<std::mutex> lock(g_viewLock);
        auto it = g_views.find(reinterpret_cast<uintptr_t>(baseAddress));
        if (it == g_views.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        length = it->second;
        // The entry goes before munmap. Once unmapped, the address may be given to a new view in
        // another thread, and a late erase would drop that view's entry.
        g_views.erase(it);
    }
    munmap(const_cast<void *>(baseAddress), length);
    return TRUE;
}

BOOL WINAPI FlushViewOfFile(LPCVOID baseAddress, SIZE_T numberOfBytesToFlush)
{
    std::lock_guard<std::mutex> lock(g_viewLock);
    // Finds the first view starting after the address; the one before it is the only candidate to
    // contain it. With a view at 0x10000 of length 0x2000, 0x11000 is accepted and 0x12000 is
    // refused.
    auto it = g_views.upper_bound(reinterpret_cast<uintptr_t>(baseAddress));
    // No view starts at or below the address, or there are no views; stepping back would be
    // invalid.
    if (it == g_views.begin()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    --it;
    uintptr_t address = reinterpret_cast<uintptr_t>(baseAddress);
    if (address >= it->first + it->second) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    // Shared views reach the file through the page cache; nothing to force.
    return TRUE;
}
