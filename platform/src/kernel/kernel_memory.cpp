// Global, local and heap memory: blocks from the C allocator, registered in the
// process's shared block table so that any module can free, size and check them.
#include "kernel_internal.h"

#include <cstdlib>
#include <cstring>

namespace {

// Larger requests fail as out of memory, so that a damaged size taken from a
// file or a record gets a clear failure instead of exhausting the machine.
const SIZE_T kMaxBlockBytes = (SIZE_T)1 << 30;

// True when this allocation of the kind is the one plt_FailAllocation asked to fail.
bool TakeFailureLocked(KernelShared &s, PltMemKind kind)
{
    if (s.failIn[kind] == 0)
        return false;
    return --s.failIn[kind] == 0;
}

// New data of a block: zero-filled when asked, else as the allocator gives it.
void *NewData(SIZE_T bytes, bool zero)
{
    SIZE_T n = bytes ? bytes : 1;
    return zero ? std::calloc(n, 1) : std::malloc(n);
}

// Registers a new block; answers it, or nullptr with the last error set.
KernelBlock *AllocLocked(KernelShared &s, PltMemKind kind, UINT flags, SIZE_T bytes, bool zero,
                         KernelHeap *heap)
{
    if (TakeFailureLocked(s, kind) || bytes > kMaxBlockBytes ||
        (heap && heap->maxBytes && heap->bytes + bytes > heap->maxBytes)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void *data = NewData(bytes, zero);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto *block = new KernelBlock{data, bytes, kind, flags, 0, heap};
    s.byAddress[data] = block;
    if (flags & GMEM_MOVEABLE)
        s.movable.insert(block);
    if (heap) {
        heap->blocks.insert(block);
        heap->bytes += bytes;
    }
    ++s.live[kind];
    return block;
}

// Unregisters and frees a block.
void FreeLocked(KernelShared &s, KernelBlock *block)
{
    s.byAddress.erase(block->data);
    s.movable.erase(block);
    if (block->heap) {
        block->heap->blocks.erase(block);
        block->heap->bytes -= block->size;
    }
    --s.live[block->kind];
    std::free(block->data);
    delete block;
}

// Resizes a block's data; moving it only when allowed. New bytes are zeroed
// when asked. Answers false with the last error set; the block is then unchanged.
bool ResizeLocked(KernelShared &s, KernelBlock *block, SIZE_T bytes, bool mayMove, bool zero)
{
    if (bytes <= block->size) {
        if (block->heap)
            block->heap->bytes -= block->size - bytes;
        block->size = bytes;
        return true;
    }
    KernelHeap *heap = block->heap;
    if (!mayMove || TakeFailureLocked(s, block->kind) || bytes > kMaxBlockBytes ||
        (heap && heap->maxBytes && heap->bytes + (bytes - block->size) > heap->maxBytes)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    void *data = std::realloc(block->data, bytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (zero)
        std::memset(static_cast<char *>(data) + block->size, 0, bytes - block->size);
    s.byAddress.erase(block->data);
    s.byAddress[data] = block;
    if (heap)
        heap->bytes += bytes - block->size;
    block->data = data;
    block->size = bytes;
    return true;
}

// The global or local block behind a handle (a movable block's handle or a
// fixed block's address), or nullptr. Global and local blocks are one kind of
// memory on Windows, so either family's calls accept both. A miss leaves
// ERROR_INVALID_HANDLE, as every caller reports.
KernelBlock *FindMemLocked(KernelShared &s, const void *mem)
{
    if (mem && s.movable.count(mem))
        return static_cast<KernelBlock *>(const_cast<void *>(mem));
    auto it = mem ? s.byAddress.find(mem) : s.byAddress.end();
    if (it != s.byAddress.end() && it->second->kind != PLT_MEM_HEAP && !(it->second->flags & GMEM_MOVEABLE))
        return it->second;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// The handle callers hold for a block.
HGLOBAL HandleOf(KernelBlock *block)
{
    return (block->flags & GMEM_MOVEABLE) ? static_cast<HGLOBAL>(block) : block->data;
}

// GMEM_* flags that a block keeps.
const UINT kKeptFlags = GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_SHARE;

// GlobalAlloc and LocalAlloc: a new block of the kind, or NULL.
HGLOBAL MemAlloc(PltMemKind kind, UINT flags, SIZE_T bytes)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelBlock *block = AllocLocked(s, kind, flags & kKeptFlags, bytes, (flags & GMEM_ZEROINIT) != 0, nullptr);
    return block ? HandleOf(block) : nullptr;
}

// GlobalReAlloc and LocalReAlloc: the resized block's handle, or NULL.
HGLOBAL MemReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelBlock *block = FindMemLocked(s, mem);
    if (!block)
        return nullptr;
    if (flags & GMEM_MODIFY) {
        block->flags = (block->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        if ((flags & GMEM_MOVEABLE) && !(block->flags & GMEM_MOVEABLE)) {
            block->flags |= GMEM_MOVEABLE;
            s.movable.insert(block);
        }
        return HandleOf(block);
    }
    // A fixed or locked movable block may move only when the caller allows it.
    bool movable = (block->flags & GMEM_MOVEABLE) != 0;
    bool mayMove = (movable && block->locks == 0) || (flags & GMEM_MOVEABLE);
    if (!ResizeLocked(s, block, bytes, mayMove, (flags & GMEM_ZEROINIT) != 0))
        return nullptr;
    return HandleOf(block);
}

// GlobalSize and LocalSize: the block's size, or 0.
SIZE_T MemSize(HGLOBAL mem)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelBlock *block = FindMemLocked(s, mem);
    if (!block)
        return 0;
    return block->size;
}

// GlobalFree and LocalFree: NULL when freed, else the handle.
HGLOBAL MemFree(HGLOBAL mem)
{
    if (!mem)
        return nullptr;
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelBlock *block = FindMemLocked(s, mem);
    if (!block)
        return mem;
    FreeLocked(s, block);
    return nullptr;
}

// GlobalLock and LocalLock: the block's address, or NULL.
LPVOID MemLock(HGLOBAL mem)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelBlock *block = FindMemLocked(s, mem);
    if (!block)
        return nullptr;
    if (!(block->flags & GMEM_MOVEABLE))
        return block->data;
    // A movable block of no bytes has no memory to lock, as a discarded one.
    if (block->size == 0)
        return nullptr;
    if (block->locks < GMEM_LOCKCOUNT)
        ++block->locks;
    return block->data;
}

// GlobalUnlock and LocalUnlock: TRUE while the block stays locked.
BOOL MemUnlock(HGLOBAL mem)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelBlock *block = FindMemLocked(s, mem);
    if (!block)
        return FALSE;
    if (!(block->flags & GMEM_MOVEABLE))
        return TRUE;
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0)
        return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

// GlobalHandle and LocalHandle: the handle of the block at an address, or NULL.
HGLOBAL MemHandle(LPCVOID address)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    auto it = s.byAddress.find(address);
    if (it == s.byAddress.end() || it->second->kind == PLT_MEM_HEAP) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return HandleOf(it->second);
}

// GlobalFlags and LocalFlags: lock count and flags, or GMEM_INVALID_HANDLE.
UINT MemFlags(HGLOBAL mem)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelBlock *block = FindMemLocked(s, mem);
    if (!block)
        return GMEM_INVALID_HANDLE;
    return (block->locks & GMEM_LOCKCOUNT) | (block->flags & (GMEM_DISCARDABLE | GMEM_SHARE));
}

// The heap record behind a heap handle, or nullptr.
KernelHeap *FindHeapLocked(KernelShared &s, HANDLE heap)
{
    auto *h = static_cast<KernelHeap *>(heap);
    return s.heaps.count(h) ? h : nullptr;
}

// The block of a heap at an address, or nullptr.
KernelBlock *FindHeapBlockLocked(KernelShared &s, KernelHeap *heap, LPCVOID address)
{
    auto it = s.byAddress.find(address);
    if (it == s.byAddress.end() || it->second->heap != heap)
        return nullptr;
    return it->second;
}

} // namespace

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) { return MemAlloc(PLT_MEM_GLOBAL, flags, bytes); }
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) { return MemReAlloc(mem, bytes, flags); }
SIZE_T WINAPI GlobalSize(HGLOBAL mem) { return MemSize(mem); }
HGLOBAL WINAPI GlobalFree(HGLOBAL mem) { return MemFree(mem); }
LPVOID WINAPI GlobalLock(HGLOBAL mem) { return MemLock(mem); }
BOOL WINAPI GlobalUnlock(HGLOBAL mem) { return MemUnlock(mem); }
HGLOBAL WINAPI GlobalHandle(LPCVOID address) { return MemHandle(address); }
UINT WINAPI GlobalFlags(HGLOBAL mem) { return MemFlags(mem); }

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return MemAlloc(PLT_MEM_LOCAL, flags, bytes); }
HLOCAL WINAPI LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) { return MemReAlloc(mem, bytes, flags); }
SIZE_T WINAPI LocalSize(HLOCAL mem) { return MemSize(mem); }
HLOCAL WINAPI LocalFree(HLOCAL mem) { return MemFree(mem); }
LPVOID WINAPI LocalLock(HLOCAL mem) { return MemLock(mem); }
BOOL WINAPI LocalUnlock(HLOCAL mem) { return MemUnlock(mem); }
HLOCAL WINAPI LocalHandle(LPCVOID address) { return MemHandle(address); }
UINT WINAPI LocalFlags(HLOCAL mem) { return MemFlags(mem); }

HANDLE WINAPI GetProcessHeap()
{
    return kernel_Shared().processHeap;
}

HANDLE WINAPI HeapCreate(DWORD options, SIZE_T initialBytes, SIZE_T maxBytes)
{
    if (maxBytes && initialBytes > maxBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    auto *heap = new KernelHeap{false, maxBytes, 0, {}};
    s.heaps.insert(heap);
    return heap;
}

BOOL WINAPI HeapDestroy(HANDLE heap)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelHeap *h = FindHeapLocked(s, heap);
    if (!h || h->process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    while (!h->blocks.empty())
        FreeLocked(s, *h->blocks.begin());
    s.heaps.erase(h);
    delete h;
    return TRUE;
}

LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelHeap *h = FindHeapLocked(s, heap);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    KernelBlock *block = AllocLocked(s, PLT_MEM_HEAP, 0, bytes, (flags & HEAP_ZERO_MEMORY) != 0, h);
    return block ? block->data : nullptr;
}

LPVOID WINAPI HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelHeap *h = FindHeapLocked(s, heap);
    KernelBlock *b = h ? FindHeapBlockLocked(s, h, block) : nullptr;
    if (!b) {
        SetLastError(h ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!ResizeLocked(s, b, bytes, !(flags & HEAP_REALLOC_IN_PLACE_ONLY), (flags & HEAP_ZERO_MEMORY) != 0))
        return nullptr;
    return b->data;
}

SIZE_T WINAPI HeapSize(HANDLE heap, DWORD flags, LPCVOID block)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelHeap *h = FindHeapLocked(s, heap);
    KernelBlock *b = h ? FindHeapBlockLocked(s, h, block) : nullptr;
    if (!b) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return (SIZE_T)-1;
    }
    return b->size;
}

BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID block)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelHeap *h = FindHeapLocked(s, heap);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!block)
        return TRUE;
    KernelBlock *b = FindHeapBlockLocked(s, h, block);
    if (!b) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FreeLocked(s, b);
    return TRUE;
}

BOOL WINAPI HeapValidate(HANDLE heap, DWORD flags, LPCVOID block)
{
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    KernelHeap *h = FindHeapLocked(s, heap);
    if (!h)
        return FALSE;
    return !block || FindHeapBlockLocked(s, h, block) != nullptr;
}

size_t plt_LiveBlocks(PltMemKind kind)
{
    if (kind < 0 || kind >= PLT_MEM_KINDS)
        return 0;
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.live[kind];
}

void plt_FailAllocation(PltMemKind kind, unsigned n)
{
    if (kind < 0 || kind >= PLT_MEM_KINDS)
        return;
    KernelShared &s = kernel_Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    s.failIn[kind] = n;
}
