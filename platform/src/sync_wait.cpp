// Waitable kernel objects (threads, events, mutexes, semaphores), the waits on
// them, Sleep and the thread and process ids.
//
// All objects of this copy of the layer share one lock and one condition
// variable: a change of any object wakes every waiter, which then looks again.
// The handle table holds an object's id, not its address, so a handle closed
// while another thread uses it can never reach freed memory.
#include "plt/clock.h"
#include "plt/handles.h"
#include "windows.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PLT_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLT_HAS_LSAN 1
#endif
#endif
#ifndef PLT_HAS_LSAN
#define PLT_HAS_LSAN 0
#endif
#if PLT_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct SyncObject {
    PltHandleKind kind;
    uintptr_t id;
    LONG refs;  // open handles, a running thread, waits in progress
    std::u16string name;
    // Event.
    bool manualReset = false;
    bool signalled = false;
    // Mutex.
    DWORD ownerTid = 0;
    DWORD recursion = 0;
    bool abandoned = false;
    // Semaphore.
    LONG count = 0;
    LONG maximum = 0;
    // Thread.
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    DWORD threadId = 0;
    DWORD exitCode = STILL_ACTIVE;
    DWORD suspendCount = 0;
    bool ended = false;
    pthread_t thread{};
    bool started = false;
};

struct Dispatcher {
    std::mutex lock;
    std::condition_variable changed;
    std::map<uintptr_t, SyncObject *> objects;
    std::map<std::u16string, uintptr_t> names;
    uintptr_t nextId = 1;
};

// Never destroyed: detached threads may still use it while the process exits.
// A module that holds its own copy of this library can be unloaded, so the leak
// checker is told that the dispatcher is meant to live on.
Dispatcher &D()
{
    static Dispatcher *d = [] {
        Dispatcher *made = new Dispatcher;
#if PLT_HAS_LSAN
        __lsan_ignore_object(made);
#endif
        return made;
    }();
    return *d;
}

// Real time a virtual-clock waiter lets pass without the clock moving before
// it moves the clock to its own deadline.
constexpr auto kVirtualGrace = std::chrono::milliseconds(20);
// How often a virtual-clock waiter looks at the clock.
constexpr auto kVirtualSlice = std::chrono::microseconds(500);

// Drops one reference; frees the object with the last one. Lock held.
void ReleaseLocked(Dispatcher &d, SyncObject *o)
{
    if (--o->refs > 0)
        return;
    d.objects.erase(o->id);
    if (!o->name.empty())
        d.names.erase(o->name);
    // A thread's system thread goes with its record: joined when another thread
    // drops the last reference (the routine has returned by then, so the wait
    // is short and needs no lock), detached when the thread drops it itself.
    // So once a closed thread handle is gone, no half-ended thread outlives it.
    if (o->kind == PLT_HANDLE_THREAD && o->started) {
        if (pthread_equal(o->thread, pthread_self()))
            pthread_detach(o->thread);
        else
            pthread_join(o->thread, nullptr);
    }
    delete o;
}

// Close function of the handle table: the handle's reference goes.
void CloseObject(void *idValue)
{
    Dispatcher &d = D();
    std::lock_guard<std::mutex> lock(d.lock);
    auto it = d.objects.find(reinterpret_cast<uintptr_t>(idValue));
    if (it != d.objects.end())
        ReleaseLocked(d, it->second);
}

// Registers a new object with one reference and answers a handle to it. Lock held.
HANDLE NewHandleLocked(Dispatcher &d, SyncObject *o)
{
    o->id = d.nextId++;
    o->refs = 1;
    d.objects[o->id] = o;
    if (!o->name.empty())
        d.names[o->name] = o->id;
    return plt_NewHandle(o->kind, reinterpret_cast<void *>(o->id), CloseObject);
}

// The object behind h with a reference taken, when h is open and of one of
// the wanted kinds (0 = any waitable kind); else nullptr and ERROR_INVALID_HANDLE.
SyncObject *Hold(Dispatcher &d, HANDLE h, int wantKind)
{
    int kind = plt_HandleKind(h);
    bool waitable = kind == PLT_HANDLE_THREAD || kind == PLT_HANDLE_EVENT || kind == PLT_HANDLE_MUTEX ||
                    kind == PLT_HANDLE_SEMAPHORE;
    if (!waitable || (wantKind && kind != wantKind)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void *idValue = plt_HandleObject(h, static_cast<PltHandleKind>(kind));
    std::lock_guard<std::mutex> lock(d.lock);
    auto it = idValue ? d.objects.find(reinterpret_cast<uintptr_t>(idValue)) : d.objects.end();
    if (it == d.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++it->second->refs;
    return it->second;
}

// Signal test and the taking of a signal, by kind.
struct KindRule {
    PltHandleKind kind;
    bool (*signalled)(const SyncObject *o, DWORD tid);
    void (*take)(SyncObject *o, DWORD tid);
};

bool ThreadSignalled(const SyncObject *o, DWORD) { return o->ended; }
void ThreadTake(SyncObject *, DWORD) {}
bool EventSignalled(const SyncObject *o, DWORD) { return o->signalled; }
void EventTake(SyncObject *o, DWORD)
{
    if (!o->manualReset)
        o->signalled = false;
}
bool MutexSignalled(const SyncObject *o, DWORD tid) { return o->ownerTid == 0 || o->ownerTid == tid; }
void MutexTake(SyncObject *o, DWORD tid)
{
    o->ownerTid = tid;
    ++o->recursion;
}
bool SemaphoreSignalled(const SyncObject *o, DWORD) { return o->count > 0; }
void SemaphoreTake(SyncObject *o, DWORD) { --o->count; }

const KindRule kKindRules[] = {
    {PLT_HANDLE_THREAD, ThreadSignalled, ThreadTake},
    {PLT_HANDLE_EVENT, EventSignalled, EventTake},
    {PLT_HANDLE_MUTEX, MutexSignalled, MutexTake},
    {PLT_HANDLE_SEMAPHORE, SemaphoreSignalled, SemaphoreTake},
};

// The rule of an object's kind.
const KindRule &RuleOf(const SyncObject *o)
{
    for (const KindRule &r : kKindRules)
        if (r.kind == o->kind)
            return r;
    return kKindRules[0];
}

// Takes the signal of one object; answers the wait result for index i.
DWORD TakeLocked(SyncObject *o, DWORD tid, DWORD i)
{
    bool abandoned = o->kind == PLT_HANDLE_MUTEX && o->abandoned;
    o->abandoned = false;
    RuleOf(o).take(o, tid);
    return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
}

// The wait result when the wait can end now, else WAIT_TIMEOUT. Lock held.
DWORD TryLocked(SyncObject **objs, DWORD count, bool waitAll, DWORD tid)
{
    if (!waitAll) {
        for (DWORD i = 0; i < count; ++i)
            if (RuleOf(objs[i]).signalled(objs[i], tid))
                return TakeLocked(objs[i], tid, i);
        return WAIT_TIMEOUT;
    }
    for (DWORD i = 0; i < count; ++i)
        if (!RuleOf(objs[i]).signalled(objs[i], tid))
            return WAIT_TIMEOUT;
    DWORD result = WAIT_OBJECT_0;
    for (DWORD i = 0; i < count; ++i)
        if (TakeLocked(objs[i], tid, 0) == WAIT_ABANDONED_0)
            result = WAIT_ABANDONED_0;
    return result;
}

// Waits under the lock until TryLocked answers or the time-out passes.
DWORD WaitLocked(Dispatcher &d, std::unique_lock<std::mutex> &lock, SyncObject **objs, DWORD count, bool waitAll,
                 DWORD ms)
{
    DWORD tid = GetCurrentThreadId();
    DWORD r = TryLocked(objs, count, waitAll, tid);
    if (r != WAIT_TIMEOUT || ms == 0)
        return r;
    if (ms == INFINITE) {
        while ((r = TryLocked(objs, count, waitAll, tid)) == WAIT_TIMEOUT)
            d.changed.wait(lock);
        return r;
    }
    if (!plt_IsVirtualClock()) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while ((r = TryLocked(objs, count, waitAll, tid)) == WAIT_TIMEOUT) {
            if (d.changed.wait_until(lock, deadline) == std::cv_status::timeout)
                return TryLocked(objs, count, waitAll, tid);
        }
        return r;
    }
    // Virtual time: end at the virtual deadline; move the clock there when
    // nobody else has moved it for the grace period.
    ULONGLONG seen = plt_NowFileTime();
    ULONGLONG deadline = seen + (ULONGLONG)ms * 10000ull;
    auto lastMove = std::chrono::steady_clock::now();
    while ((r = TryLocked(objs, count, waitAll, tid)) == WAIT_TIMEOUT) {
        ULONGLONG now = plt_NowFileTime();
        if (now >= deadline || !plt_IsVirtualClock())
            return WAIT_TIMEOUT;
        auto real = std::chrono::steady_clock::now();
        if (now != seen) {
            seen = now;
            lastMove = real;
        } else if (real - lastMove >= kVirtualGrace) {
            plt_AdvanceClockTo(deadline);
            continue;
        }
        d.changed.wait_for(lock, kVirtualSlice);
    }
    return r;
}

// The common part of both waits.
DWORD WaitHandles(DWORD count, const HANDLE *handles, bool waitAll, DWORD ms)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    Dispatcher &d = D();
    SyncObject *objs[MAXIMUM_WAIT_OBJECTS];
    DWORD held = 0;
    DWORD result = WAIT_FAILED;
    for (; held < count; ++held) {
        objs[held] = Hold(d, handles[held], 0);
        if (!objs[held])
            break;
    }
    if (held == count) {
        bool duplicate = false;
        for (DWORD i = 0; waitAll && i < count; ++i)
            for (DWORD j = i + 1; j < count; ++j)
                duplicate = duplicate || objs[i] == objs[j];
        if (duplicate) {
            SetLastError(ERROR_INVALID_PARAMETER);
        } else {
            std::unique_lock<std::mutex> lock(d.lock);
            result = WaitLocked(d, lock, objs, count, waitAll, ms);
        }
    }
    std::lock_guard<std::mutex> lock(d.lock);
    for (DWORD i = 0; i < held; ++i)
        ReleaseLocked(d, objs[i]);
    return result;
}

// The system's id of the calling thread, as every module sees it.
DWORD SystemThreadId()
{
    return static_cast<DWORD>(syscall(SYS_gettid));
}

// Marks the mutexes a finished thread still owns as abandoned. Lock held.
void AbandonMutexesLocked(Dispatcher &d, DWORD tid)
{
    for (auto &entry : d.objects) {
        SyncObject *o = entry.second;
        if (o->kind == PLT_HANDLE_MUTEX && o->ownerTid == tid) {
            o->ownerTid = 0;
            o->recursion = 0;
            o->abandoned = true;
        }
    }
}

// Runs a thread's routine: reports the id, waits out a suspension, keeps the exit code.
void *ThreadMain(void *arg)
{
    auto *o = static_cast<SyncObject *>(arg);
    Dispatcher &d = D();
    {
        std::unique_lock<std::mutex> lock(d.lock);
        o->threadId = GetCurrentThreadId();
        d.changed.notify_all();
        while (o->suspendCount > 0)
            d.changed.wait(lock);
    }
    DWORD code = o->start(o->parameter);
    {
        std::lock_guard<std::mutex> lock(d.lock);
        o->exitCode = code;
        o->ended = true;
        AbandonMutexesLocked(d, o->threadId);
        ReleaseLocked(d, o);  // the running thread's reference
    }
    d.changed.notify_all();
    return nullptr;
}

// Makes a named or unnamed object of a kind; a second create with the same
// name opens the first (ERROR_ALREADY_EXISTS). init sets up a new object.
HANDLE CreateNamed(PltHandleKind kind, LPCWSTR name, void (*init)(SyncObject *, const void *), const void *ctx)
{
    Dispatcher &d = D();
    std::u16string key = name ? std::u16string(name) : std::u16string();
    if (key.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(d.lock);
    if (!key.empty()) {
        auto it = d.names.find(key);
        if (it != d.names.end()) {
            SyncObject *o = d.objects[it->second];
            if (o->kind != kind) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            ++o->refs;
            HANDLE h = plt_NewHandle(kind, reinterpret_cast<void *>(o->id), CloseObject);
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
    }
    auto *o = new SyncObject{};
    o->kind = kind;
    o->name = key;
    init(o, ctx);
    HANDLE h = NewHandleLocked(d, o);
    SetLastError(ERROR_SUCCESS);
    return h;
}

struct EventInit {
    bool manual, initial;
};
struct MutexInit {
    DWORD owner;
};
struct SemaphoreInit {
    LONG initial, maximum;
};

// Set-up of a new event, mutex or semaphore from its create call's values.
void InitEvent(SyncObject *o, const void *ctx)
{
    auto *e = static_cast<const EventInit *>(ctx);
    o->manualReset = e->manual;
    o->signalled = e->initial;
}
void InitMutex(SyncObject *o, const void *ctx)
{
    auto *m = static_cast<const MutexInit *>(ctx);
    o->ownerTid = m->owner;
    o->recursion = m->owner ? 1 : 0;
}
void InitSemaphore(SyncObject *o, const void *ctx)
{
    auto *s = static_cast<const SemaphoreInit *>(ctx);
    o->count = s->initial;
    o->maximum = s->maximum;
}

} // namespace

// The calling thread's id (the system's, cached per thread).
DWORD WINAPI GetCurrentThreadId()
{
    static thread_local DWORD t_id = SystemThreadId();
    return t_id;
}

// The process id.
DWORD WINAPI GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

// The pseudo-handle of the calling thread, (HANDLE)-2.
HANDLE WINAPI GetCurrentThread()
{
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

// The pseudo-handle of the process, (HANDLE)-1.
HANDLE WINAPI GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

// Starts a thread; answers its handle (and id), or NULL with the error.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                           DWORD creationFlags, LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Dispatcher &d = D();
    auto *o = new SyncObject{};
    o->kind = PLT_HANDLE_THREAD;
    o->start = start;
    o->parameter = parameter;
    o->suspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;
    HANDLE h;
    {
        std::lock_guard<std::mutex> lock(d.lock);
        h = NewHandleLocked(d, o);
        ++o->refs;  // the running thread's
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A larger stack than the default is honoured; a smaller one is not, as
    // the sanitizers need room.
    size_t defaultSize = 0;
    pthread_attr_getstacksize(&attr, &defaultSize);
    if (!(creationFlags & STACK_SIZE_PARAM_IS_A_RESERVATION) && stackSize > defaultSize)
        pthread_attr_setstacksize(&attr, stackSize);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, ThreadMain, o);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        {
            std::lock_guard<std::mutex> lock(d.lock);
            ReleaseLocked(d, o);  // the thread's reference; CloseHandle drops the last
        }
        CloseHandle(h);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(d.lock);
    o->thread = thread;
    o->started = true;
    // The id is the system's thread id, which the new thread reports at once.
    while (o->threadId == 0)
        d.changed.wait(lock);
    if (threadId)
        *threadId = o->threadId;
    return h;
}

// Lets a suspended thread run; answers the previous suspend count or (DWORD)-1.
DWORD WINAPI ResumeThread(HANDLE thread)
{
    Dispatcher &d = D();
    SyncObject *o = Hold(d, thread, PLT_HANDLE_THREAD);
    if (!o)
        return static_cast<DWORD>(-1);
    DWORD previous;
    {
        std::lock_guard<std::mutex> lock(d.lock);
        previous = o->suspendCount;
        if (o->suspendCount > 0)
            --o->suspendCount;
        ReleaseLocked(d, o);
    }
    d.changed.notify_all();
    return previous;
}

// STILL_ACTIVE while the thread runs, then the value its routine answered.
BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    Dispatcher &d = D();
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SyncObject *o = Hold(d, thread, PLT_HANDLE_THREAD);
    if (!o)
        return FALSE;
    std::lock_guard<std::mutex> lock(d.lock);
    *exitCode = o->ended ? o->exitCode : STILL_ACTIVE;
    ReleaseLocked(d, o);
    return TRUE;
}

// The id of a thread by handle; 0 and ERROR_INVALID_HANDLE for no thread.
DWORD WINAPI GetThreadId(HANDLE thread)
{
    if (thread == GetCurrentThread())
        return GetCurrentThreadId();
    Dispatcher &d = D();
    SyncObject *o = Hold(d, thread, PLT_HANDLE_THREAD);
    if (!o)
        return 0;
    std::lock_guard<std::mutex> lock(d.lock);
    DWORD id = o->threadId;
    ReleaseLocked(d, o);
    return id;
}

// Waits for one object; WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitHandles(1, &handle, false, milliseconds);
}

// Waits for any (index of the first signalled) or all of up to 64 objects.
DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds)
{
    return WaitHandles(count, handles, waitAll != FALSE, milliseconds);
}

// Makes a manual- or auto-reset event; answers its handle.
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    EventInit init{manualReset != FALSE, initialState != FALSE};
    return CreateNamed(PLT_HANDLE_EVENT, name, InitEvent, &init);
}

// Sets or clears an event's signal; answers FALSE for a handle that is no event.
static BOOL SetEventState(HANDLE event, bool signalled)
{
    Dispatcher &d = D();
    SyncObject *o = Hold(d, event, PLT_HANDLE_EVENT);
    if (!o)
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(d.lock);
        o->signalled = signalled;
        ReleaseLocked(d, o);
    }
    if (signalled)
        d.changed.notify_all();
    return TRUE;
}

// Signals an event; an auto-reset event lets exactly one wait through.
BOOL WINAPI SetEvent(HANDLE event)
{
    return SetEventState(event, true);
}

// Clears an event's signal.
BOOL WINAPI ResetEvent(HANDLE event)
{
    return SetEventState(event, false);
}

// Makes a mutex, owned by the caller when asked; answers its handle.
HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    MutexInit init{initialOwner ? GetCurrentThreadId() : 0};
    return CreateNamed(PLT_HANDLE_MUTEX, name, InitMutex, &init);
}

// Gives up one level of ownership; FALSE and ERROR_NOT_OWNER for a mutex the
// calling thread does not own.
BOOL WINAPI ReleaseMutex(HANDLE mutex)
{
    Dispatcher &d = D();
    SyncObject *o = Hold(d, mutex, PLT_HANDLE_MUTEX);
    if (!o)
        return FALSE;
    BOOL ok = TRUE;
    {
        std::lock_guard<std::mutex> lock(d.lock);
        if (o->ownerTid != GetCurrentThreadId() || o->recursion == 0) {
            ok = FALSE;
        } else if (--o->recursion == 0) {
            o->ownerTid = 0;
        }
        ReleaseLocked(d, o);
    }
    if (!ok) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    d.changed.notify_all();
    return TRUE;
}

// Makes a semaphore; NULL and ERROR_INVALID_PARAMETER for counts that cannot be.
HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SemaphoreInit init{initialCount, maximumCount};
    return CreateNamed(PLT_HANDLE_SEMAPHORE, name, InitSemaphore, &init);
}

// Adds to the count; FALSE and ERROR_TOO_MANY_POSTS when it would pass the
// maximum (the count is then left as it was).
BOOL WINAPI ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount)
{
    if (releaseCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Dispatcher &d = D();
    SyncObject *o = Hold(d, semaphore, PLT_HANDLE_SEMAPHORE);
    if (!o)
        return FALSE;
    BOOL ok = TRUE;
    {
        std::lock_guard<std::mutex> lock(d.lock);
        if (releaseCount > o->maximum - o->count) {
            ok = FALSE;
        } else {
            if (previousCount)
                *previousCount = o->count;
            o->count += releaseCount;
        }
        ReleaseLocked(d, o);
    }
    if (!ok) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    d.changed.notify_all();
    return TRUE;
}

// Real mode sleeps; virtual mode moves the clock on at once and yields.
void WINAPI Sleep(DWORD milliseconds)
{
    if (plt_IsVirtualClock() && milliseconds != INFINITE) {
        plt_AdvanceClock(milliseconds);
        sched_yield();
        return;
    }
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    for (;;) {
        DWORD part = milliseconds == INFINITE ? 1000000u : milliseconds;
        struct timespec ts {static_cast<time_t>(part / 1000), static_cast<long>((part % 1000) * 1000000L)};
        while (nanosleep(&ts, &ts) != 0) {
        }
        if (milliseconds != INFINITE)
            return;
    }
}

// Lets another thread run.
BOOL WINAPI SwitchToThread()
{
    return sched_yield() == 0 ? TRUE : FALSE;
}
