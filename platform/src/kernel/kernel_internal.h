// State of the kernel stand-in that every copy of the platform library in the
// process shares (each loaded module links its own copy): the memory tables,
// the fault injection counters and the per-thread last error. The first copy
// makes it and publishes its address in the environment under the process id,
// so later copies find the same record.
#pragma once

#include "plt/memory.h"
#include "windows.h"

#include <map>
#include <mutex>
#include <pthread.h>
#include <unordered_map>
#include <unordered_set>

struct KernelHeap;

// One block of global, local or heap memory. A movable block's handle is the
// address of this record, whose first field holds the block's address as on Windows.
struct KernelBlock {
    void *data;
    SIZE_T size;
    PltMemKind kind;
    UINT flags;       // GMEM_* flags of global and local blocks
    UINT locks;       // lock count of a movable block
    KernelHeap *heap; // owning heap of a heap block
};

struct KernelHeap {
    bool process;
    SIZE_T maxBytes; // 0 = growable without limit
    SIZE_T bytes;
    std::unordered_set<KernelBlock *> blocks;
};

struct KernelRegion {
    SIZE_T size;
};

struct KernelShared {
    unsigned magic;
    size_t recordSize;
    pthread_key_t lastError;
    std::mutex lock; // guards everything below
    std::unordered_map<const void *, KernelBlock *> byAddress;
    std::unordered_set<const void *> movable; // handles of movable blocks
    std::unordered_set<KernelHeap *> heaps;
    KernelHeap *processHeap;
    std::map<uintptr_t, KernelRegion> regions;
    size_t live[PLT_MEM_KINDS];
    unsigned failIn[PLT_MEM_KINDS];
    // The waitable objects and the threads of virtual time (kernel_sync_wait.cpp),
    // shared so that time moves for the whole process; made on first use.
    void *dispatcher;
};

// The process's shared kernel record, made on first use.
KernelShared &kernel_Shared();
