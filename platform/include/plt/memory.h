// Control and test calls of the memory stand-in: live-block counts for leak
// checks and injected allocation failures.
#pragma once

#include <cstddef>

enum PltMemKind {
    PLT_MEM_GLOBAL = 0, // GlobalAlloc
    PLT_MEM_LOCAL,      // LocalAlloc
    PLT_MEM_HEAP,       // HeapAlloc, any heap
    PLT_MEM_VIRTUAL,    // VirtualAlloc regions
    PLT_MEM_KINDS
};

// Blocks of a kind that are allocated and not yet freed, counted over every
// module of the process.
size_t plt_LiveBlocks(PltMemKind kind);

// Makes the n-th next allocation of the kind fail with ERROR_NOT_ENOUGH_MEMORY
// (n = 1: the next one); n = 0 cancels. Resizes that grow a block count as
// allocations. plt_ResetKernelState cancels every pending failure.
void plt_FailAllocation(PltMemKind kind, unsigned n);
