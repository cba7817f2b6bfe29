// Waitable kernel objects (threads, events, mutexes, semaphores), the waits on
// them, Sleep, the thread and process ids, and the threads of virtual time.
//
// All objects of the process (every copy of the layer) share one lock and one
// condition variable: a change of any object wakes every waiter, which then
// looks again. The handle table holds an object's id, not its address, so a
// handle closed while another thread uses it can never reach freed memory.
//
// Virtual time moves at quiet points: each thread that takes part has a
// record saying whether it is blocked in a wait and until when. One of them
// has the run at a time; whatever may end a wait (a signal, a thread's end, a
// change of the clock) makes the blocked threads ready to look at their wait
// once more, and each gets the run in turn when the running one blocks. When
// nobody runs or is ready, the clock moves to the earliest deadline and that
// waiter gets the run.
#include "kernel_internal.h"
#include "kernel_sync_internal.h"
#include "plt/clock.h"
#include "plt/handles.h"
#include "windows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <vector>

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

struct Taker;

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
    Taker *taker = nullptr;  // a thread made in virtual time takes part in it
};

// A thread that takes part in virtual time, as the quiet points see it.
struct Taker {
    DWORD tid = 0;            // 0 until a new thread has reported its id
    bool blocked = false;     // in a wait of the platform that cannot end yet
    bool hasDeadline = false;
    ULONGLONG deadline = 0;   // FILETIME units
    bool timedOut = false;    // the clock reached the deadline
    bool deadlocked = false;  // every taker was blocked and none had a deadline
    bool temporary = false;   // a thread that takes part only while this wait lasts
    bool ready = false;       // may go on, once it is given the run
    bool sleeping = false;    // in Sleep: only the clock ends the wait
    ULONGLONG readySince = 0; // order of becoming ready: the run goes to the earliest
    // What it waits on, for the deadlock report.
    const char *call = nullptr;
    const HANDLE *handles = nullptr;
    DWORD count = 0;
};

struct Dispatcher {
    size_t size = sizeof(Dispatcher);  // checked by every copy that finds it
    std::mutex lock;
    std::condition_variable changed;
    std::map<uintptr_t, SyncObject *> objects;
    std::map<std::u16string, uintptr_t> names;
    uintptr_t nextId = 1;
    std::vector<Taker *> takers;
    // The taking-part thread that runs; the others wait for the run (ready)
    // or in a wait (blocked). So a run in virtual time takes the same course
    // every time, whatever the machine's load.
    Taker *runner = nullptr;
    ULONGLONG readyCount = 0;
    // Threads in sync_EnterContended; a leaving thread wakes them only then.
    std::atomic<int> sectionWaiters{0};
};

// The process's one dispatcher, found by every copy of the layer through the
// shared kernel record. Never destroyed: detached threads may still use it
// while the process exits, and the copy that made it may be unloaded, so the
// leak checker is told that it is meant to live on.
Dispatcher &D()
{
    static Dispatcher *d = [] {
        KernelShared &k = kernel_Shared();
        std::lock_guard<std::mutex> hold(k.lock);
        auto *found = static_cast<Dispatcher *>(k.dispatcher);
        if (found && found->size == sizeof(Dispatcher))
            return found;
        Dispatcher *made = new Dispatcher;
#if PLT_HAS_LSAN
        __lsan_ignore_object(made);
#endif
        if (!found)
            k.dispatcher = made;  // a copy of another layout keeps its own
        return made;
    }();
    return *d;
}

// The record of a taking-part thread, or nullptr. Lock held.
Taker *FindTakerLocked(Dispatcher &d, DWORD tid)
{
    for (Taker *t : d.takers)
        if (t->tid == tid)
            return t;
    return nullptr;
}

void QuietPointLocked(Dispatcher &d);

// A blocked thread may go on: a taking-part thread waits for the run, one
// that takes part only in this wait goes on at once. Lock held.
void MakeReadyLocked(Dispatcher &d, Taker *t)
{
    t->blocked = false;
    if (!t->temporary && !t->ready) {
        t->ready = true;
        t->readySince = ++d.readyCount;
    }
}

// With nobody running, the run goes to the thread that became ready first;
// with nobody ready either, it is a quiet point. Lock held.
void PassRunLocked(Dispatcher &d)
{
    if (d.runner)
        return;
    Taker *next = nullptr;
    for (Taker *t : d.takers)
        if (t->ready && (!next || t->readySince < next->readySince))
            next = t;
    if (next) {
        next->ready = false;
        d.runner = next;
        d.changed.notify_all();
        return;
    }
    QuietPointLocked(d);
}

// Drops a thread's record, and the run with it. Lock held.
void DropTakerLocked(Dispatcher &d, Taker *t)
{
    d.takers.erase(std::remove(d.takers.begin(), d.takers.end(), t), d.takers.end());
    if (d.runner == t)
        d.runner = nullptr;
    delete t;
}

// Something that may end a wait happened: every thread blocked on an object
// or a lock (with sleepers, also those in Sleep) may go on and looks again,
// so time cannot move past it meanwhile. Lock held.
void WakeAllLocked(Dispatcher &d, bool sleepers = false)
{
    for (Taker *t : d.takers)
        if (t->blocked && (sleepers || !t->sleeping))
            MakeReadyLocked(d, t);
    d.changed.notify_all();
    PassRunLocked(d);
}

const char *KindName(int kind)
{
    switch (kind) {
    case PLT_HANDLE_THREAD: return "thread";
    case PLT_HANDLE_EVENT: return "event";
    case PLT_HANDLE_MUTEX: return "mutex";
    case PLT_HANDLE_SEMAPHORE: return "semaphore";
    default: return "handle";
    }
}

// One line naming every thread and what it waits on.
std::string DeadlockLineLocked(Dispatcher &d)
{
    std::string line = "virtual clock: deadlock: every thread waits and none has a time-out:";
    char part[128];
    for (size_t i = 0; i < d.takers.size(); ++i) {
        const Taker *t = d.takers[i];
        std::snprintf(part, sizeof part, "%s thread %u in %s", i ? ";" : "", (unsigned)t->tid,
                      t->call ? t->call : "a wait");
        line += part;
        for (DWORD h = 0; h < t->count; ++h) {
            std::snprintf(part, sizeof part, "%s %s %p", h ? "," : " on", KindName(plt_HandleKind(t->handles[h])),
                          t->handles[h]);
            line += part;
        }
    }
    return line + "\n";
}

// Called by a thread that has just blocked: when every taking-part thread is
// blocked, virtual time moves to the earliest deadline and its waiters wake;
// with no deadline at all nothing could ever happen, which is reported and
// ends the waits. Lock held.
void QuietPointLocked(Dispatcher &d)
{
    if (d.takers.empty() || d.runner || !plt_IsVirtualClock())
        return;
    bool any = false;
    ULONGLONG earliest = 0;
    for (const Taker *t : d.takers) {
        if (!t->blocked)
            return;
        if (t->hasDeadline && (!any || t->deadline < earliest)) {
            earliest = t->deadline;
            any = true;
        }
    }
    if (!any) {
        std::fputs(DeadlockLineLocked(d).c_str(), stderr);
        std::fflush(stderr);
        for (Taker *t : d.takers) {
            t->deadlocked = true;
            MakeReadyLocked(d, t);
        }
        d.changed.notify_all();
        PassRunLocked(d);
        return;
    }
    // One waiter at a time, in the order the threads began to take part, so
    // that waiters of one deadline run one after another at that same time
    // and a run goes the same way each time.
    clock_MoveTo(earliest);
    ULONGLONG now = plt_NowFileTime();
    for (Taker *t : d.takers)
        if (t->hasDeadline && t->deadline <= now) {
            t->timedOut = true;
            MakeReadyLocked(d, t);
            break;
        }
    d.changed.notify_all();
    PassRunLocked(d);
}

// A wait in virtual time begins: the caller's record (a temporary one for a
// thread that does not take part) with its deadline (none for ms = INFINITE).
Taker *BeginVirtualWaitLocked(Dispatcher &d, DWORD ms, const char *call, const HANDLE *handles, DWORD count)
{
    DWORD tid = GetCurrentThreadId();
    Taker *t = FindTakerLocked(d, tid);
    if (!t) {
        t = new Taker;
        t->tid = tid;
        t->temporary = true;
        d.takers.push_back(t);
    }
    t->hasDeadline = ms != INFINITE;
    t->deadline = t->hasDeadline ? plt_NowFileTime() + (ULONGLONG)ms * 10000ull : 0;
    t->timedOut = t->deadlocked = false;
    t->sleeping = call && std::strcmp(call, "Sleep") == 0;
    t->call = call;
    t->handles = handles;
    t->count = count;
    return t;
}

// The wait is over: the thread runs again (or leaves, if it took part only for the wait).
void EndVirtualWaitLocked(Dispatcher &d, Taker *t)
{
    if (t->temporary) {
        // Without it, the others may all be blocked now: a quiet point.
        DropTakerLocked(d, t);
        PassRunLocked(d);
        return;
    }
    t->blocked = t->hasDeadline = t->timedOut = t->deadlocked = t->sleeping = false;
    t->call = nullptr;
    t->handles = nullptr;
    t->count = 0;
}

// Waits until the thread may go on: a taking-part thread until it is given
// the run (or virtual time ends), one taking part only in its wait until woken.
void AwaitRunLocked(Dispatcher &d, std::unique_lock<std::mutex> &lock, Taker *t)
{
    for (;;) {
        if (t->temporary ? !t->blocked : d.runner == t)
            return;
        if (!plt_IsVirtualClock()) {
            t->blocked = t->ready = false;
            if (d.runner == t)
                d.runner = nullptr;
            return;
        }
        d.changed.wait(lock);
    }
}

// What a virtual wait's round found: 1 the wait ends with a time-out, 2 it
// fails (deadlock), 0 the caller blocks and waits for a change.
int BlockLocked(Dispatcher &d, std::unique_lock<std::mutex> &lock, Taker *t)
{
    if (t->deadlocked)
        return 2;
    if (t->timedOut || (t->hasDeadline && plt_NowFileTime() >= t->deadline))
        return 1;
    t->blocked = true;
    t->ready = false;
    if (d.runner == t)
        d.runner = nullptr;
    PassRunLocked(d);
    AwaitRunLocked(d, lock, t);
    return 0;
}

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
DWORD WaitLocked(Dispatcher &d, std::unique_lock<std::mutex> &lock, SyncObject **objs, const HANDLE *handles,
                 DWORD count, bool waitAll, DWORD ms)
{
    DWORD tid = GetCurrentThreadId();
    DWORD r = TryLocked(objs, count, waitAll, tid);
    if (r != WAIT_TIMEOUT || ms == 0)
        return r;
    if (plt_IsVirtualClock()) {
        // Virtual time: the wait counts as blocked until a signal, or until
        // the clock reaches its deadline at a quiet point.
        Taker *t = BeginVirtualWaitLocked(d, ms, count == 1 ? "WaitForSingleObject" : "WaitForMultipleObjects",
                                          handles, count);
        for (;;) {
            // Every wait of a deadlock fails, even one a failing thread then signals.
            if (t->deadlocked) {
                r = WAIT_FAILED;
                break;
            }
            if ((r = TryLocked(objs, count, waitAll, tid)) != WAIT_TIMEOUT)
                break;
            if (!plt_IsVirtualClock() && ms != INFINITE)
                break;  // switched to real time: the wait ends as timed out
            int round = BlockLocked(d, lock, t);
            if (round == 1)
                break;
            if (round == 2) {
                r = WAIT_FAILED;
                break;
            }
        }
        EndVirtualWaitLocked(d, t);
        if (r == WAIT_FAILED)
            SetLastError(ERROR_POSSIBLE_DEADLOCK);
        return r;
    }
    if (ms == INFINITE) {
        while ((r = TryLocked(objs, count, waitAll, tid)) == WAIT_TIMEOUT)
            d.changed.wait(lock);
        return r;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while ((r = TryLocked(objs, count, waitAll, tid)) == WAIT_TIMEOUT) {
        if (d.changed.wait_until(lock, deadline) == std::cv_status::timeout)
            return TryLocked(objs, count, waitAll, tid);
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
            result = WaitLocked(d, lock, objs, handles, count, waitAll, ms);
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
        if (o->taker)
            o->taker->tid = o->threadId;
        d.changed.notify_all();
        // A suspended thread counts as waiting, with no deadline (after a
        // deadlock has been reported, as running, so it is reported once).
        // A thread of virtual time then starts once it is given the run.
        while (o->suspendCount > 0) {
            if (o->taker && !o->taker->deadlocked && plt_IsVirtualClock()) {
                o->taker->call = "a suspended start";
                BlockLocked(d, lock, o->taker);
            } else {
                d.changed.wait(lock);
            }
        }
        if (o->taker) {
            AwaitRunLocked(d, lock, o->taker);
            EndVirtualWaitLocked(d, o->taker);
        }
    }
    DWORD code = o->start(o->parameter);
    {
        std::lock_guard<std::mutex> lock(d.lock);
        o->exitCode = code;
        o->ended = true;
        AbandonMutexesLocked(d, o->threadId);
        // The thread's end takes it out of virtual time; its end may end waits.
        Taker *t = FindTakerLocked(d, o->threadId);
        if (t)
            DropTakerLocked(d, t);
        o->taker = nullptr;
        ReleaseLocked(d, o);  // the running thread's reference
        WakeAllLocked(d);
        PassRunLocked(d);
    }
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
    bool isVirtual = plt_IsVirtualClock();
    {
        std::lock_guard<std::mutex> lock(d.lock);
        h = NewHandleLocked(d, o);
        ++o->refs;  // the running thread's
        if (isVirtual) {
            // It takes part from now on, so time stands still until it first waits.
            o->taker = new Taker;
            d.takers.push_back(o->taker);
            MakeReadyLocked(d, o->taker);
            PassRunLocked(d);
        }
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
            if (o->taker)
                DropTakerLocked(d, o->taker);
            o->taker = nullptr;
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
        WakeAllLocked(d);
    }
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
        if (signalled)
            WakeAllLocked(d);
    }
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
            WakeAllLocked(d);
        }
        ReleaseLocked(d, o);
    }
    if (!ok) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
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
            WakeAllLocked(d);
        }
        ReleaseLocked(d, o);
    }
    if (!ok) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    return TRUE;
}

// Real mode sleeps; in virtual mode the caller waits until the clock reaches
// its deadline at a quiet point (Sleep(0) only yields).
void WINAPI Sleep(DWORD milliseconds)
{
    if (milliseconds != 0 && plt_IsVirtualClock()) {
        Dispatcher &d = D();
        std::unique_lock<std::mutex> lock(d.lock);
        Taker *t = BeginVirtualWaitLocked(d, milliseconds, "Sleep", nullptr, 0);
        while (plt_IsVirtualClock() && BlockLocked(d, lock, t) == 0) {
        }
        EndVirtualWaitLocked(d, t);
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

// No APCs are queued on this platform, so an alertable sleep is a plain one.
DWORD WINAPI SleepEx(DWORD milliseconds, BOOL)
{
    Sleep(milliseconds);
    return 0;
}

DWORD WINAPI WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL)
{
    return WaitHandles(1, &handle, false, milliseconds);
}

DWORD WINAPI WaitForMultipleObjectsEx(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds, BOOL)
{
    return WaitHandles(count, handles, waitAll != FALSE, milliseconds);
}

// The calling thread takes part in virtual time (it switched to it).
void sync_TakePart()
{
    Dispatcher &d = D();
    std::lock_guard<std::mutex> lock(d.lock);
    DWORD tid = GetCurrentThreadId();
    Taker *t = FindTakerLocked(d, tid);
    if (!t) {
        t = new Taker;
        t->tid = tid;
        d.takers.push_back(t);
    }
    if (!d.runner)
        d.runner = t;
}

// The clock changed from outside the waits: every waiter looks again.
void sync_ClockChanged()
{
    Dispatcher &d = D();
    std::lock_guard<std::mutex> lock(d.lock);
    WakeAllLocked(d, true);
}

// Takes a held critical section's lock; in virtual time the caller counts as
// waiting (with no deadline) until the holder gives it back.
void sync_EnterContended(pthread_mutex_t *m)
{
    if (!plt_IsVirtualClock()) {
        pthread_mutex_lock(m);
        return;
    }
    Dispatcher &d = D();
    std::unique_lock<std::mutex> lock(d.lock);
    // Counted before the look, so a holder that leaves after it wakes this thread.
    d.sectionWaiters.fetch_add(1, std::memory_order_seq_cst);
    Taker *t = BeginVirtualWaitLocked(d, INFINITE, "EnterCriticalSection", nullptr, 0);
    bool taken = false;
    while (!(taken = pthread_mutex_trylock(m) == 0) && plt_IsVirtualClock())
        if (BlockLocked(d, lock, t) == 2)
            break;  // reported: the lock is then waited for as outside virtual time
    EndVirtualWaitLocked(d, t);
    d.sectionWaiters.fetch_sub(1, std::memory_order_seq_cst);
    lock.unlock();
    if (!taken)
        pthread_mutex_lock(m);
}

// A critical section was left: threads waiting for one look again.
void sync_LeftSection()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Dispatcher &d = D();
    if (d.sectionWaiters.load(std::memory_order_seq_cst) == 0)
        return;
    std::lock_guard<std::mutex> lock(d.lock);
    WakeAllLocked(d);
}

// Lets another thread run.
BOOL WINAPI SwitchToThread()
{
    return sched_yield() == 0 ? TRUE : FALSE;
}
