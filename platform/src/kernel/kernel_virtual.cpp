// Virtual memory: page regions mapped from the system. Reserved pages have no
// access until committed; committed pages read as zero at first.
#include "kernel_internal.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Size of a system page.
SIZE_T PageSize()
{
    // The static is initialised once, so sysconf runs only on the first call.
    static const SIZE_T size = (SIZE_T)sysconf(_SC_PAGESIZE);
    return size;
}

// n rounded up to a whole number of units.
SIZE_T RoundUp(SIZE_T n, SIZE_T unit)
{
    // With 4096-byte units 1 gives 4096 and 4096 stays 4096. Near the top of SIZE_T the sum wraps
    // to a small result, which VirtualAlloc detects for new regions by comparing it with the
    // request.
    return (n + unit - 1) / unit * unit;
}

// Access of a PAGE_* protection as mmap flags; -1 for an unknown protection.
int ProtectionOf(DWORD protect)
{
    struct Entry {
        DWORD protect;
        int prot;
    };
    static const Entry table[] = {
        {PAGE_NOACCESS, PROT_NONE},
        {PAGE_READONLY, PROT_READ},
        {PAGE_READWRITE, PROT_READ | PROT_WRITE},
        {PAGE_WRITECOPY, PROT_READ | PROT_WRITE},
        {PAGE_EXECUTE, PROT_EXEC},
        {PAGE_EXECUTE_READ, PROT_READ | PROT_EXEC},
        {PAGE_EXECUTE_READWRITE, PROT_READ | PROT_WRITE | PROT_EXEC},
        {PAGE_EXECUTE_WRITECOPY, PROT_READ | PROT_WRITE | PROT_EXEC},
    };
    // The modifier bits are removed first because the table matches base protections exactly:
    // PAGE_READWRITE | PAGE_GUARD is looked up as PAGE_READWRITE.
    DWORD base = protect & ~(DWORD)(PAGE_GUARD | PAGE_NOCACHE);
    for (const Entry &e : table)
        if (e.protect == base)
            return e.prot;
    return -1;
}

// The region that holds [address, address + bytes), or regions.end().
std::map<uintptr_t, KernelRegion>::iterator FindRegionLocked(KernelShared &s, uintptr_t address, SIZE_T bytes)
{
    // upper_bound gives the first region that starts above the address, so the one before it is
    // the only candidate. The caller must hold s.lock while it uses the iterator.
    auto it = s.regions.upper_bound(address);
    if (it == s.regions.begin())
        return s.regions.end();
    --it;
    if (address + bytes > it->first + it->second.size)
        return s.regions.end();
    return it;
}

} // namespace

LPVOID WINAPI VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protect)
{
    int prot = ProtectionOf(protect);
    DWORD kind = type & (MEM_COMMIT | MEM_RESERVE);
    if (bytes == 0 || prot < 0 || kind == 0 || (type & ~(MEM_COMMIT | MEM_RESERVE | MEM_TOP_DOWN))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    SIZE_T page = PageSize();
    if (address) {
        // Committing pages of a region reserved earlier.
        uintptr_t start = reinterpret_cast<uintptr_t>(address) / page * page;
        // Every page the range touches is included: with 4096-byte pages, address 0x10ff0 and 0x20
        // bytes give start 0x10000 and size 0x2000.
        SIZE_T size = RoundUp(reinterpret_cast<uintptr_t>(address) + bytes, page) - start;
        // A given address works only with MEM_COMMIT alone, inside one known region; reserving at
        // a chosen address is refused.
        if (kind != MEM_COMMIT || FindRegionLocked(s, start, size) == s.regions.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return nullptr;
        }
        if (mprotect(reinterpret_cast<void *>(start), size, prot) != 0) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return nullptr;
        }
        return reinterpret_cast<void *>(start);
    }
    // Countdown to one forced failure: 3 lets two new mappings through and fails the third, and 0
    // turns it off. Commits into an existing region returned earlier and do not count.
    if (s.failIn[PLT_MEM_VIRTUAL] && --s.failIn[PLT_MEM_VIRTUAL] == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SIZE_T size = RoundUp(bytes, page);
    if (size < bytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A plain reservation gets PROT_NONE, so touching it faults until a later commit raises the
    // access with mprotect.
    void *map = mmap(nullptr, size, (kind & MEM_COMMIT) ? prot : PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The key is the exact base and the size is the rounded one; VirtualFree needs both to unmap
    // the whole region.
    s.regions[reinterpret_cast<uintptr_t>(map)] = KernelRegion{size};
    ++s.live[PLT_MEM_VIRTUAL];
    return map;
}

BOOL WINAPI VirtualFree(LPVOID address, SIZE_T bytes, DWORD type)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    uintptr_t at = reinterpret_cast<uintptr_t>(address);
    // Release takes the exact base and size 0, and frees the region as a whole. A nonzero size is
    // reported before an unknown address.
    if (type == MEM_RELEASE) {
        auto it = s.regions.find(at);
        if (bytes != 0 || it == s.regions.end()) {
            SetLastError(bytes != 0 ? ERROR_INVALID_PARAMETER : ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        // Unmap before erasing, since the size is read through the iterator.
        munmap(address, it->second.size);
        s.regions.erase(it);
        --s.live[PLT_MEM_VIRTUAL];
        return TRUE;
    }
    if (type == MEM_DECOMMIT) {
        SIZE_T page = PageSize();
        uintptr_t start = at / page * page;
        // One byte is enough to find the region; its end is needed before the size can be worked
        // out.
        auto it = FindRegionLocked(s, start, 1);
        if (it == s.regions.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        // Size 0 decommits the whole region from its base.
        SIZE_T size = bytes ? RoundUp(at + bytes, page) - start : it->first + it->second.size - start;
        if (start + size > it->first + it->second.size) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        // Dropping the private pages makes them read as zero after a new commit. The region stays
        // registered, so it can be committed again or released.
        madvise(reinterpret_cast<void *>(start), size, MADV_DONTNEED);
        mprotect(reinterpret_cast<void *>(start), size, PROT_NONE);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
