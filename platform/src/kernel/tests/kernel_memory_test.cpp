/*
 * Exercises the global, local, heap and virtual memory calls, and the last error that they report
 * through. Tests take plt_LiveBlocks for a kind before they allocate and compare it afterwards,
 * which shows whether a block was really counted and released. plt_FailAllocation arranges a
 * failure for a chosen later allocation of one kind, and AllocOnce gives those tests one
 * allocate-and-free step for each kind. Refused calls are mostly followed by a look at the last
 * error, which is set to a marker beforehand.
 */
#include "plt/memory.h"
#include "plt/root.h"
#include "root_fixture.h"

#include <windows.h>

#include <cstring>
#include <thread>

namespace {

using MemoryTest = brtest::RootFixture;

// Stops at the first byte that is not zero. A length of 0 answers true.
bool AllZero(const void *p, size_t n)
{
    auto b = static_cast<const BYTE *>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

TEST_F(MemoryTest, FixedGlobalBlockIsItsAddressZeroFilledAndCounted)
{
    // The counts are compared with this starting value, so blocks that were already alive do not
    // matter.
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    // GPTR combines fixed memory with zero filling. A fixed block's handle is its own address, so
    // locking changes nothing.
    HGLOBAL h = GlobalAlloc(GPTR, 5364);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(AllZero(h, 5364));
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_EQ(GlobalHandle(h), h);
    EXPECT_EQ(GlobalSize(h), 5364u);
    EXPECT_TRUE(GlobalUnlock(h)) << "a fixed block answers TRUE";
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before + 1);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before);

    SetLastError(0xdeadbeef);
    // GlobalFree answers null on success and the handle itself on failure, so getting h back means
    // refusal.
    EXPECT_EQ(GlobalFree(h), h) << "a freed block must be refused, not freed twice";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST_F(MemoryTest, MovableBlockLocksThroughItsHandle)
{
    // GHND asks for a movable, zero-filled block, whose handle differs from the address that
    // locking gives.
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(h, nullptr);
    auto *p = static_cast<BYTE *>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE((void *)p, h);
    EXPECT_EQ(*static_cast<void **>(h), p) << "the handle points at the block's address";
    EXPECT_TRUE(AllZero(p, 100));
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalLock(h), p);
    // Two GlobalLock calls have been made, and each one counts.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);

    // The count goes from 2 to 1 with TRUE, then from 1 to 0 with FALSE and NO_ERROR. A third call
    // gives FALSE with ERROR_NOT_LOCKED, so FALSE alone does not mean failure.
    SetLastError(0xdeadbeef);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_LOCKED);
    EXPECT_EQ(GlobalFlags(h), 0u);

    // An unlocked movable block may move on resize but keeps its handle.
    p[99] = 0x5a;
    EXPECT_EQ(GlobalReAlloc(h, 5000, GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 5000u);
    // The old p may be stale after the resize, so the address is fetched again. The 100 old bytes
    // are kept and the 4900 added ones are zero.
    p = static_cast<BYTE *>(GlobalLock(h));
    EXPECT_EQ(p[99], 0x5a);
    EXPECT_TRUE(AllZero(p + 100, 4900));
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);

    SetLastError(0xdeadbeef);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

    HGLOBAL empty = GlobalAlloc(GHND, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalLock(empty), nullptr) << "a movable block of no bytes cannot be locked";
    // Giving the empty block 8 bytes makes it lockable under the same handle.
    ASSERT_EQ(GlobalReAlloc(empty, 8, GMEM_ZEROINIT), empty);
    EXPECT_NE(GlobalLock(empty), nullptr);
    // The block is still locked from the line before, and freeing it works all the same.
    EXPECT_EQ(GlobalFree(empty), nullptr);
}

TEST_F(MemoryTest, FixedBlockGrowsOnlyWhenAllowedToMove)
{
    auto *p = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, 16));
    ASSERT_NE(p, nullptr);
    std::memset(p, 7, 16);
    SetLastError(0xdeadbeef);
    // Without GMEM_MOVEABLE the block has to stay at its address, so growing from 16 to 64 bytes
    // is refused.
    EXPECT_EQ(GlobalReAlloc(p, 64, 0), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(GlobalSize(p), 16u) << "a failed resize leaves the block as it was";
    EXPECT_EQ(GlobalReAlloc(p, 8, 0), p) << "shrinking stays in place";
    EXPECT_EQ(GlobalSize(p), 8u);

    // The flag permits a new address, so p must not be used from here on. The 8 bytes left by the
    // shrink survive and the other 56 are zero.
    auto *q = static_cast<BYTE *>(GlobalReAlloc(p, 64, GMEM_MOVEABLE | GMEM_ZEROINIT));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[7], 7);
    EXPECT_TRUE(AllZero(q + 8, 56));
    EXPECT_EQ(GlobalSize(q), 64u);

    // GMEM_MODIFY changes flags only: here the fixed block becomes movable.
    HGLOBAL h = GlobalReAlloc(q, 1, GMEM_MODIFY | GMEM_MOVEABLE | GMEM_DISCARDABLE);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, (HGLOBAL)q);
    // The size of 1 passed along with GMEM_MODIFY is ignored, so the block keeps its 64 bytes.
    EXPECT_EQ(GlobalSize(h), 64u);
    EXPECT_EQ(GlobalLock(h), q);
    // The low byte of the flags is the lock count, here 1 from the GlobalLock above.
    EXPECT_EQ(GlobalFlags(h), 1u | GMEM_DISCARDABLE);
    EXPECT_EQ(GlobalFree(q), q) << "its address is no longer its handle";
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(MemoryTest, ValuesThatAreNoBlockAreRefused)
{
    int onStack = 0;
    void *heapBlock = HeapAlloc(GetProcessHeap(), 0, 8);
    HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE, 8);
    void *movableData = GlobalLock(movable);
    // A stack address, a block from the process heap, the data address of a movable block and an
    // address inside a block: none of them is a global handle.
    void *bad[] = {&onStack, heapBlock, movableData, static_cast<BYTE *>(heapBlock) + 1};
    for (void *h : bad) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GlobalFree(h), h);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
        EXPECT_EQ(GlobalSize(h), 0u);
        EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
        EXPECT_EQ(LocalFree(h), h);
    }
    // The single lock taken above is released, which answers FALSE. The refused calls on its data
    // address therefore did not disturb the block.
    EXPECT_EQ(GlobalUnlock(movable), FALSE);
    EXPECT_EQ(GlobalFree(movable), nullptr);
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, heapBlock));
}

TEST_F(MemoryTest, LocalAndGlobalBlocksAreOneKindOfMemory)
{
    size_t globals = plt_LiveBlocks(PLT_MEM_GLOBAL), locals = plt_LiveBlocks(PLT_MEM_LOCAL);
    HLOCAL l = LocalAlloc(LPTR, 12);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_LOCAL), locals + 1);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), globals);
    EXPECT_EQ(LocalSize(l), 12u);
    // Either family's free call accepts the block, but it stays counted under the kind it was
    // allocated as, so the local count is the one that drops.
    EXPECT_EQ(GlobalFree(l), nullptr);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_LOCAL), locals);

    HLOCAL m = LocalAlloc(LHND, 4);
    ASSERT_NE(LocalLock(m), nullptr);
    EXPECT_FALSE(LocalUnlock(m));
    EXPECT_EQ(LocalFree(m), nullptr);
}

// Allocates one block of a kind and frees it again; answers whether it succeeded.
bool AllocOnce(PltMemKind kind)
{
    // GlobalFree and LocalFree answer null on success, hence the negation, while HeapFree and
    // VirtualFree answer nonzero. A new kind needs a case here, because the default answers false
    // and the injection test would fail on it.
    switch (kind) {
    case PLT_MEM_GLOBAL: {
        HGLOBAL h = GlobalAlloc(GMEM_FIXED, 10);
        return h && !GlobalFree(h);
    }
    case PLT_MEM_LOCAL: {
        HLOCAL h = LocalAlloc(LMEM_MOVEABLE, 10);
        return h && !LocalFree(h);
    }
    case PLT_MEM_HEAP: {
        void *p = HeapAlloc(GetProcessHeap(), 0, 10);
        return p && HeapFree(GetProcessHeap(), 0, p);
    }
    case PLT_MEM_VIRTUAL: {
        void *p = VirtualAlloc(nullptr, 10, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        // MEM_RELEASE takes a size of 0 and gives back the whole region.
        return p && VirtualFree(p, 0, MEM_RELEASE);
    }
    default:
        return false;
    }
}

TEST_F(MemoryTest, InjectedFailureHitsExactlyTheNthAllocationOfItsKind)
{
    for (int k = 0; k < PLT_MEM_KINDS; ++k) {
        auto kind = static_cast<PltMemKind>(k);
        // The remainder pairs the last kind with the first, so each kind is tested next to a
        // different one.
        auto other = static_cast<PltMemKind>((k + 1) % PLT_MEM_KINDS);
        size_t live = plt_LiveBlocks(kind);
        // Counting starts here: the first allocation of this kind succeeds, the second fails and
        // the third succeeds again.
        plt_FailAllocation(kind, 2);
        EXPECT_TRUE(AllocOnce(other)) << "kind " << k << ": other kinds are not affected";
        EXPECT_TRUE(AllocOnce(kind)) << "kind " << k;
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(AllocOnce(kind)) << "kind " << k << ": the second allocation fails";
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY) << "kind " << k;
        EXPECT_TRUE(AllocOnce(kind)) << "kind " << k << ": only once";
        // The failed allocation must not be counted as a live block.
        EXPECT_EQ(plt_LiveBlocks(kind), live) << "kind " << k;
    }
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    plt_ResetKernelState();
    EXPECT_TRUE(AllocOnce(PLT_MEM_GLOBAL)) << "reset cancels a pending failure";
}

TEST_F(MemoryTest, FailedGrowthLeavesTheBlockValid)
{
    HGLOBAL h = GlobalAlloc(GHND, 10);
    // Growing a block counts as an allocation of its kind, so the next GlobalReAlloc is the one
    // that fails. The block keeps its size and can still be freed.
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    EXPECT_EQ(GlobalReAlloc(h, 100, 0), nullptr);
    EXPECT_EQ(GlobalSize(h), 10u);
    EXPECT_EQ(GlobalFree(h), nullptr);

    SetLastError(0xdeadbeef);
    // 1 << 40 is one tebibyte. The cast comes first because shifting a 32-bit value that far is
    // undefined.
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, (SIZE_T)1 << 40), nullptr) << "a damaged size fails cleanly";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
}

TEST_F(MemoryTest, PrivateHeapOwnsItsBlocksAndDestroyFreesThem)
{
    size_t before = plt_LiveBlocks(PLT_MEM_HEAP);
    HANDLE heap = HeapCreate(0, 0, 0);
    ASSERT_NE(heap, nullptr);
    auto *a = static_cast<BYTE *>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 300));
    void *b = HeapAlloc(heap, 0, 20);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(AllZero(a, 300));
    EXPECT_EQ(HeapSize(heap, 0, a), 300u);
    EXPECT_TRUE(HeapValidate(heap, 0, a));
    // The same address is valid in one heap and not in the other, because a block belongs to the
    // heap that made it.
    EXPECT_FALSE(HeapValidate(GetProcessHeap(), 0, a));
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_HEAP), before + 2);

    SetLastError(0xdeadbeef);
    EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, a)) << "a block of another heap is refused";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // (SIZE_T)-1 is how HeapSize reports failure, since 0 can be a real size.
    EXPECT_EQ(HeapSize(GetProcessHeap(), 0, a), (SIZE_T)-1);

    a[299] = 9;
    // The block may not move, so it cannot grow to 4000 bytes. It stays as it was, and a remains
    // usable for the next call.
    EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, a, 4000), nullptr);
    a = static_cast<BYTE *>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, a, 4000));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[299], 9);
    EXPECT_TRUE(AllZero(a + 300, 3700));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));

    // Neither a nor b has been freed, so the count can fall back just by the destroy call.
    EXPECT_TRUE(HeapDestroy(heap));
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_HEAP), before) << "destroy frees the blocks still in the heap";
    SetLastError(0xdeadbeef);
    EXPECT_EQ(HeapAlloc(heap, 0, 1), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(HeapDestroy(heap));
    // The process heap refuses to be destroyed, with the same code as a heap that is already gone.
    EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST_F(MemoryTest, HeapWithMaximumRefusesMoreThanItHolds)
{
    // The third argument is the maximum size: 600 + 600 exceeds 1000, but after the first block is
    // freed another 600 fit.
    HANDLE heap = HeapCreate(0, 0, 1000);
    void *a = HeapAlloc(heap, 0, 600);
    ASSERT_NE(a, nullptr);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(HeapAlloc(heap, 0, 600), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(HeapFree(heap, 0, a));
    EXPECT_NE(HeapAlloc(heap, 0, 600), nullptr);
    EXPECT_TRUE(HeapDestroy(heap));
}

TEST_F(MemoryTest, VirtualRegionsCommitZeroedPagesAndReleaseWhole)
{
    size_t before = plt_LiveBlocks(PLT_MEM_VIRTUAL);
    // 10000 bytes reach into a third page of 4096, so index 9999 lies in the last page.
    auto *p = static_cast<BYTE *>(VirtualAlloc(nullptr, 10000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
    EXPECT_TRUE(AllZero(p, 10000));
    p[9999] = 1;
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_VIRTUAL), before + 1);

    EXPECT_TRUE(VirtualFree(p, 4096, MEM_DECOMMIT));
    EXPECT_EQ(VirtualAlloc(p, 4096, MEM_COMMIT, PAGE_READWRITE), p);
    EXPECT_TRUE(AllZero(p, 4096)) << "recommitted pages read as zero";

    struct Case {
        void *address;
        SIZE_T size;
        DWORD type;
        // A release must pass a size of 0 and the region's first address, and a free type of 0
        // names no action.
        DWORD error;
    } cases[] = {
        {p, 10000, MEM_RELEASE, ERROR_INVALID_PARAMETER},
        {p + 4096, 0, MEM_RELEASE, ERROR_INVALID_ADDRESS},
        {p, 0, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(VirtualFree(c.address, c.size, c.type));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_VIRTUAL), before);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_ADDRESS);

    SetLastError(0xdeadbeef);
    EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_F(MemoryTest, ReservedRegionCommitsInParts)
{
    auto *base = static_cast<BYTE *>(VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(base, nullptr);
    // The address is rounded down to its page: base + 8197 falls in the page that begins at base +
    // 8192.
    auto *page = static_cast<BYTE *>(VirtualAlloc(base + 8192 + 5, 100, MEM_COMMIT, PAGE_READWRITE));
    EXPECT_EQ(page, base + 8192);
    page[0] = 3;
    SetLastError(0xdeadbeef);
    // This address is the first byte after the reserved mebibyte, so it belongs to no region here.
    EXPECT_EQ(VirtualAlloc(base + (1 << 20), 10, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_ADDRESS);
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST_F(MemoryTest, LastErrorBelongsToTheThread)
{
    SetLastError(5);
    DWORD seen = 0;
    std::thread other([&] {
        seen = GetLastError();
        SetLastError(7);
    });
    // Joining first makes seen complete before it is read. The new thread starts with 0, and the 7
    // it sets does not reach this thread's 5.
    other.join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(GetLastError(), 5u);
}

} // namespace
