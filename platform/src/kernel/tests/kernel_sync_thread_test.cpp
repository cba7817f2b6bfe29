// Threads, events, mutexes, semaphores, critical sections, thread-local slots
// and interlocked operations.
#include "plt/clock.h"
#include "plt/handles.h"
#include "root_fixture.h"

#include <windows.h>

#include <atomic>
#include <vector>

namespace {

using SyncThreadTest = brtest::RootFixture;

// Hands its parameter back as the exit code, which lets a test check that both travel through the
// thread.
DWORD WINAPI ReturnParameter(LPVOID p)
{
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p));
}

// Shared between a test and its thread. The test creates and closes the event and must keep the
// gate alive until the thread has ended.
struct Gate {
    HANDLE go;
    // Written by the thread and read by the test, hence atomic.
    std::atomic<DWORD> seenId{0};
};

// Records its id before blocking, then ends with 7 if the event released it and 8 if the wait
// failed. Neither equals STILL_ACTIVE, so an ended thread cannot be mistaken for a running one.
DWORD WINAPI WaitForGate(LPVOID p)
{
    auto *g = static_cast<Gate *>(p);
    g->seenId = GetCurrentThreadId();
    return WaitForSingleObject(g->go, INFINITE) == WAIT_OBJECT_0 ? 7 : 8;
}

// The closed gate holds the thread in place, so the checks for a running thread do not race with
// its end. Once the gate opens, the same handle must report the end and the code.
TEST_F(SyncThreadTest, ThreadRunsReportsItsIdAndExitCode)
{
    Gate gate;
    // Manual reset and not signalled: the thread blocks until SetEvent, even if it reaches the
    // wait late.
    gate.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(gate.go, nullptr);
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, WaitForGate, &gate, 0, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(t), id);

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);

    EXPECT_TRUE(SetEvent(gate.go));
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    // The id is compared only after the thread has ended, when its store is certain to have
    // happened.
    EXPECT_EQ(gate.seenId.load(), id);
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 7u);
    // An ended thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_TRUE(CloseHandle(gate.go));
    // Counts what is still open, so a thread or event left behind by the code above would show
    // here.
    EXPECT_EQ(plt_OpenHandleCount(0), 0u);
}

// Two events for a thread whose handle is gone: the test signals go, and the thread answers
// through done.
struct Relay {
    HANDLE go, done;
};

DWORD WINAPI RelaySignal(LPVOID p)
{
    auto *r = static_cast<Relay *>(p);
    WaitForSingleObject(r->go, INFINITE);
    SetEvent(r->done);
    return 0;
}

// Closing a thread handle gives up access to the thread, not the thread itself. The handle value
// fails at once, while the routine goes on to its end.
TEST_F(SyncThreadTest, ClosingTheHandleDoesNotStopTheThread)
{
    Relay r{CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE t = CreateThread(nullptr, 0, RelaySignal, &r, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(CloseHandle(t));
    SetLastError(0xdeadbeef);
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeThread(t, &code));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    // The thread still runs: it answers the go with done.
    EXPECT_TRUE(SetEvent(r.go));
    // With the thread handle closed, this event is the one sign that the routine got past its
    // wait. The relay lives on this stack, so the test must not return earlier.
    EXPECT_EQ(WaitForSingleObject(r.done, INFINITE), WAIT_OBJECT_0);
    CloseHandle(r.go);
    CloseHandle(r.done);
}

// ResumeThread returns the suspend count from before the call: 1 for the thread created suspended,
// and 0 once it has run and ended.
TEST_F(SyncThreadTest, SuspendedThreadWaitsForResume)
{
    HANDLE t = CreateThread(nullptr, 0, ReturnParameter, reinterpret_cast<LPVOID>(42), CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    // Without CREATE_SUSPENDED the routine would return at once and this wait would most likely
    // succeed.
    EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ResumeThread(t), 0u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(t);
}

// Each case wraps one failing call and casts its answer to DWORD, so that handles, BOOLs and wait
// results fit one table. A failed create shows as 0.
TEST_F(SyncThreadTest, BadArgumentsFailWithTheirErrors)
{
    struct Case {
        const char *what;
        DWORD (*call)();
        DWORD result;
        DWORD error;
    };
    // Static, because the lambdas below must capture nothing to convert to plain function
    // pointers.
    static HANDLE file;
    // A valid handle of a kind that cannot be waited on or set, which separates a wrong kind from
    // a closed handle.
    file = plt_NewHandle(PLT_HANDLE_FILE, nullptr, nullptr);
    // The array behind &file has one element, so a count of 65 has to be refused before any handle
    // is read. The exit code case passes a file and a null pointer together and expects the
    // parameter error, so the pointer is checked ahead of the handle.
    const Case cases[] = {
        {"wait on a closed handle", [] { return WaitForSingleObject((HANDLE)0x7777770, 0); }, WAIT_FAILED,
         ERROR_INVALID_HANDLE},
        {"wait on a file", [] { return WaitForSingleObject(file, 0); }, WAIT_FAILED, ERROR_INVALID_HANDLE},
        {"wait on the pseudo-handle", [] { return WaitForSingleObject(GetCurrentThread(), 0); }, WAIT_FAILED,
         ERROR_INVALID_HANDLE},
        {"wait on no handles", [] { return WaitForMultipleObjects(0, &file, FALSE, 0); }, WAIT_FAILED,
         ERROR_INVALID_PARAMETER},
        {"wait on 65 handles", [] { return WaitForMultipleObjects(65, &file, FALSE, 0); }, WAIT_FAILED,
         ERROR_INVALID_PARAMETER},
        {"wait on a null array", [] { return WaitForMultipleObjects(1, nullptr, FALSE, 0); }, WAIT_FAILED,
         ERROR_INVALID_PARAMETER},
        {"thread without routine", [] { return (DWORD)(uintptr_t)CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr); },
         0, ERROR_INVALID_PARAMETER},
        {"set a file as event", [] { return (DWORD)SetEvent(file); }, FALSE, ERROR_INVALID_HANDLE},
        {"exit code without out", [] { return (DWORD)GetExitCodeThread(file, nullptr); }, FALSE, ERROR_INVALID_PARAMETER},
        {"semaphore above its maximum", [] { return (DWORD)(uintptr_t)CreateSemaphoreW(nullptr, 3, 2, nullptr); }, 0,
         ERROR_INVALID_PARAMETER},
        {"semaphore without room", [] { return (DWORD)(uintptr_t)CreateSemaphoreW(nullptr, 0, 0, nullptr); }, 0,
         ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        // The marker proves that the expected error was set by this call and is not left from the
        // one before.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    CloseHandle(file);
}

// A successful wait resets an auto-reset event, but leaves a manual-reset event signalled until
// ResetEvent.
TEST_F(SyncThreadTest, AutoResetEventReleasesOneWaitManualResetAll)
{
    HANDLE autoEvent = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);  // the wait took the signal
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    // Of two waits on one auto-reset event, one set releases exactly one.
    struct Waiter {
        // Both threads share one Waiter, so they block on the same event and count in the same
        // place.
        HANDLE event;
        std::atomic<int> *done;
    };
    std::atomic<int> done{0};
    Waiter w{autoEvent, &done};
    // It captures nothing, so it converts to a thread routine. The count rises before the thread
    // ends, so a finished thread has been counted.
    auto body = [](LPVOID p) -> DWORD {
        auto *w = static_cast<Waiter *>(p);
        DWORD r = WaitForSingleObject(w->event, INFINITE);
        ++*w->done;
        return r;
    };
    HANDLE t1 = CreateThread(nullptr, 0, body, &w, 0, nullptr);
    HANDLE t2 = CreateThread(nullptr, 0, body, &w, 0, nullptr);
    // It does not matter whether the threads wait yet: the signal stays until one wait takes it.
    EXPECT_TRUE(SetEvent(autoEvent));
    HANDLE both[2] = {t1, t2};
    // Either thread may win, so index 0 and index 1 are both right.
    DWORD first = WaitForMultipleObjects(2, both, FALSE, INFINITE);
    EXPECT_LE(first, WAIT_OBJECT_0 + 1);
    // The other thread is still blocked, so waiting for both must run out. The 30 ms give a
    // wrongly released second thread time to show itself.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 30), WAIT_TIMEOUT);
    EXPECT_EQ(done.load(), 1);
    EXPECT_TRUE(SetEvent(autoEvent));
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(done.load(), 2);
    for (HANDLE h : {t1, t2, autoEvent, manual})
        CloseHandle(h);
}

// When several handles are signalled, the lowest index is the answer: with 1 and 2 set it is 1. A
// wait for all succeeds only when the last one is set too, and then answers WAIT_OBJECT_0.
TEST_F(SyncThreadTest, WaitForMultipleAnswersTheFirstSignalledIndex)
{
    HANDLE e[3];
    for (HANDLE &h : e)
        h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(e[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
    SetEvent(e[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(e[0]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), WAIT_OBJECT_0);
    // The same object twice in a wait for all is refused.
    HANDLE twice[2] = {e[0], e[0]};
    SetLastError(0xdeadbeef);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    for (HANDLE h : e)
        CloseHandle(h);
}

// A second create with the same name gives a new handle to the existing event. Its own arguments
// are ignored, here auto reset and an initial signal. Last error is the only difference between a
// new and an opened object, since both calls return a handle.
TEST_F(SyncThreadTest, NamedEventOpensTheSameObject)
{
    SetLastError(0xdeadbeef);
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, TEXT("BrennaJobDone"));
    ASSERT_NE(a, nullptr);
    // A create that makes a new object clears the last error, so callers can test for
    // ERROR_ALREADY_EXISTS without resetting it first.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    HANDLE b = CreateEventW(nullptr, FALSE, TRUE, TEXT("BrennaJobDone"));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);  // the first create's state holds
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    SetLastError(0xdeadbeef);
    // Events and mutexes share one set of names, so a name held by an event cannot become a mutex.
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, TEXT("BrennaJobDone")), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    CloseHandle(a);
    CloseHandle(b);
    // With every handle closed the name is free again.
    SetLastError(0xdeadbeef);
    HANDLE c = CreateEventW(nullptr, TRUE, FALSE, TEXT("BrennaJobDone"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    CloseHandle(c);
}

// Ends without ReleaseMutex, so the mutex is left behind by an owner that no longer exists.
DWORD WINAPI TakeMutexAndEnd(LPVOID p)
{
    return WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
}

// Asks without waiting and reports the wait result as exit code: WAIT_TIMEOUT while another thread
// owns the mutex. If the try did succeed, the thread would end as the owner.
DWORD WINAPI TryMutex(LPVOID p)
{
    return WaitForSingleObject(static_cast<HANDLE>(p), 0);
}

// Ownership is counted per thread. The create with TRUE and the wait below make two, so two
// releases are needed before another thread can get in, and a third one fails.
TEST_F(SyncThreadTest, MutexIsRecursiveOwnedAndAbandoned)
{
    HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // the owner again
    HANDLE t = CreateThread(nullptr, 0, TryMutex, m, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, WAIT_TIMEOUT);
    CloseHandle(t);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);

    // A thread that ends while owning the mutex leaves it abandoned.
    t = CreateThread(nullptr, 0, TakeMutexAndEnd, m, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    // The abandoned answer still grants ownership, so a release must follow. It is given once: the
    // next wait answers normally.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

// The count starts at 1 of at most 2. After one wait it is 0, and posting 2 fills it, with 0
// reported as the previous count. One more would make 3, so the whole post is refused and neither
// the count nor the output changes, as the two successful waits at the end show.
TEST_F(SyncThreadTest, SemaphoreCountsAndRefusesTooManyPosts)
{
    HANDLE s = CreateSemaphoreW(nullptr, 1, 2, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
    SetLastError(0xdeadbeef);
    previous = -1;
    EXPECT_FALSE(ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(previous, -1);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    CloseHandle(s);
}

// Two counts kept by two means, so a broken lock and a broken interlocked call can be told apart.
struct Counter {
    CRITICAL_SECTION cs;
    LONG plain = 0;       // guarded by cs
    LONG interlocked = 0;  // only interlocked operations
};

// The section is entered twice and must be left as often, or the other threads would stay locked
// out. The guarded addition is a separate read and write, which would lose counts without the
// lock.
DWORD WINAPI CountUnderLock(LPVOID p)
{
    auto *c = static_cast<Counter *>(p);
    for (int i = 0; i < 2000; ++i) {
        EnterCriticalSection(&c->cs);
        EnterCriticalSection(&c->cs);  // recursive
        c->plain = c->plain + 1;
        LeaveCriticalSection(&c->cs);
        LeaveCriticalSection(&c->cs);
        InterlockedIncrement(&c->interlocked);
    }
    return 0;
}

TEST_F(SyncThreadTest, CriticalSectionGuardsAcrossThreads)
{
    Counter c;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&c.cs, 4000));
    HANDLE t[4];
    for (HANDLE &h : t)
        h = CreateThread(nullptr, 0, CountUnderLock, &c, 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(4, t, TRUE, INFINITE), WAIT_OBJECT_0);
    // Four threads with 2000 rounds each.
    EXPECT_EQ(c.plain, 8000);
    EXPECT_EQ(c.interlocked, 8000);
    for (HANDLE h : t)
        CloseHandle(h);

    // Another thread cannot enter while this one holds it; the owner can.
    EnterCriticalSection(&c.cs);
    // The owner gets in a second time. The Leave that follows undoes only this entry, so the
    // section is still held when the other thread tries.
    EXPECT_TRUE(TryEnterCriticalSection(&c.cs));
    LeaveCriticalSection(&c.cs);
    // Gives the section back if it got in, then reports the result as exit code.
    auto tryEnter = [](LPVOID p) -> DWORD {
        auto *cs = static_cast<LPCRITICAL_SECTION>(p);
        BOOL got = TryEnterCriticalSection(cs);
        if (got)
            LeaveCriticalSection(cs);
        return got;
    };
    HANDLE other = CreateThread(nullptr, 0, tryEnter, &c.cs, 0, nullptr);
    WaitForSingleObject(other, INFINITE);
    // Starts at a value the thread does not return, so the 0 below has to come from the thread.
    DWORD code = 9;
    GetExitCodeThread(other, &code);
    EXPECT_EQ(code, 0u);
    // The last remaining entry, left before the section is deleted.
    LeaveCriticalSection(&c.cs);
    CloseHandle(other);
    DeleteCriticalSection(&c.cs);
}

// Increment and decrement answer the new value, while the exchange forms answer the old one. A
// compare-exchange therefore succeeded exactly when its answer equals the comparand, as with 12
// below; with 11 the value stays.
TEST_F(SyncThreadTest, InterlockedOperationsAnswerAsWindows)
{
    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 11), 12);  // no match: unchanged
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    // The value lies across the 32-bit border: adding 1 and then -2 leaves 0xFFFFFFFF, so a borrow
    // from the upper half must work.
    LONG64 w = 0x100000000ll;
    EXPECT_EQ(InterlockedIncrement64(&w), 0x100000001ll);
    EXPECT_EQ(InterlockedExchangeAdd64(&w, -2), 0x100000001ll);
    EXPECT_EQ(InterlockedCompareExchange64(&w, 7, 0xFFFFFFFFll), 0xFFFFFFFFll);
    EXPECT_EQ(w, 7);
    int a = 0, b = 0;
    PVOID p = &a;
    // The comparand is null but p holds &a, so nothing is stored and &a is returned.
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, nullptr), &a);
    EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
    EXPECT_EQ(p, &b);
}

// One slot index is valid in all threads, but each thread has its own value, null until it sets
// one.
TEST_F(SyncThreadTest, TlsSlotsArePerThreadAndClearedByFree)
{
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    SetLastError(0xdeadbeef);
    // Null may be a stored value or a failure, so a successful read clears the last error to tell
    // them apart.
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    int mine = 0;
    EXPECT_TRUE(TlsSetValue(slot, &mine));
    EXPECT_EQ(TlsGetValue(slot), &mine);
    auto other = [](LPVOID p) -> DWORD {
        DWORD s = static_cast<DWORD>(reinterpret_cast<uintptr_t>(p));
        return TlsGetValue(s) == nullptr ? 1 : 0;
    };
    // The index itself travels in the pointer, so the thread needs no shared variable.
    HANDLE t = CreateThread(nullptr, 0, other, reinterpret_cast<LPVOID>((uintptr_t)slot), 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(t);

    EXPECT_TRUE(TlsFree(slot));
    SetLastError(0xdeadbeef);
    // A freed index is refused by both TlsFree and TlsSetValue until it is allocated again.
    EXPECT_FALSE(TlsFree(slot));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(TlsSetValue(slot, &mine));
    // The freed index is handed out again, which is what makes the null check below meaningful.
    DWORD again = TlsAlloc();
    EXPECT_EQ(again, slot);
    EXPECT_EQ(TlsGetValue(again), nullptr);  // the old value does not come back
    TlsFree(again);
    SetLastError(0xdeadbeef);
    // An index outside the slots also reads as null, but here the error says so.
    EXPECT_EQ(TlsGetValue(1088), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// The pseudo-handles are fixed values. GetThreadId resolves the thread one to the caller.
TEST_F(SyncThreadTest, IdsAndPseudoHandles)
{
    EXPECT_EQ(GetCurrentProcess(), (HANDLE)(LONG_PTR)-1);
    EXPECT_EQ(GetCurrentThread(), (HANDLE)(LONG_PTR)-2);
    EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
    EXPECT_NE(GetCurrentProcessId(), 0u);
}

} // namespace
