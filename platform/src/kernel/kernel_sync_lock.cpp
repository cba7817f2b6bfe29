// Critical sections (a recursive pthread mutex inside the 40-byte record) and
// thread-local slots.
#include "kernel_sync_internal.h"
#include "windows.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION), "a pthread mutex must fit the Windows record");
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION));

namespace {

// The pthread mutex kept inside a critical section record.
pthread_mutex_t *MutexOf(LPCRITICAL_SECTION cs)
{
    return reinterpret_cast<pthread_mutex_t *>(cs->Opaque);
}

// Windows' count of thread-local slots.
constexpr DWORD kTlsSlots = 1088;

// Which slots are taken; a slot's generation changes whenever it is allocated
// or freed, so values set under an earlier allocation read as NULL.
struct TlsTable {
    std::mutex lock;
    std::atomic<bool> used[kTlsSlots];
    std::atomic<uint64_t> generation[kTlsSlots];
};

// The slot table; never destroyed, as threads may outlive static destruction.
TlsTable &Tls()
{
    static TlsTable *t = new TlsTable{};
    return *t;
}

struct TlsValues {
    uint64_t generation[kTlsSlots] = {};
    void *value[kTlsSlots] = {};
};

thread_local std::unique_ptr<TlsValues> t_tls;

} // namespace

// Makes the record a recursive lock.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    if (!cs)
        return;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (cs->Opaque) pthread_mutex_t, &attr);
    pthread_mutexattr_destroy(&attr);
}

// The spin count means nothing here; always TRUE.
BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD)
{
    InitializeCriticalSection(cs);
    return TRUE;
}

// Takes the lock, waiting while another thread holds it (in virtual time as
// a wait without a time-out).
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    if (cs && pthread_mutex_trylock(MutexOf(cs)) != 0)
        sync_EnterContended(MutexOf(cs));
}

// TRUE when the calling thread now owns the section (again, if it held it).
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    return (cs && pthread_mutex_trylock(MutexOf(cs)) == 0) ? TRUE : FALSE;
}

// Gives up one level of the lock.
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    if (!cs)
        return;
    pthread_mutex_unlock(MutexOf(cs));
    sync_LeftSection();
}

// Frees the lock and clears the record.
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    if (!cs)
        return;
    pthread_mutex_destroy(MutexOf(cs));
    ZeroMemory(cs, sizeof(*cs));
}

// A free slot index, or TLS_OUT_OF_INDEXES (ERROR_NO_MORE_ITEMS).
DWORD WINAPI TlsAlloc()
{
    TlsTable &t = Tls();
    std::lock_guard<std::mutex> lock(t.lock);
    for (DWORD i = 0; i < kTlsSlots; ++i) {
        if (!t.used[i].load()) {
            t.generation[i].fetch_add(1);
            t.used[i].store(true);
            return i;
        }
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
}

// Frees a slot; FALSE and ERROR_INVALID_PARAMETER for one not allocated.
BOOL WINAPI TlsFree(DWORD index)
{
    TlsTable &t = Tls();
    std::lock_guard<std::mutex> lock(t.lock);
    if (index >= kTlsSlots || !t.used[index].load()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t.used[index].store(false);
    t.generation[index].fetch_add(1);
    return TRUE;
}

// The calling thread's value of a slot (NULL when never set); leaves
// ERROR_SUCCESS so that a stored NULL can be told from a failure.
LPVOID WINAPI TlsGetValue(DWORD index)
{
    if (index >= kTlsSlots) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    TlsValues *v = t_tls.get();
    if (!v || v->generation[index] != Tls().generation[index].load())
        return nullptr;
    return v->value[index];
}

// Sets the calling thread's value of an allocated slot.
BOOL WINAPI TlsSetValue(DWORD index, LPVOID value)
{
    if (index >= kTlsSlots || !Tls().used[index].load()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!t_tls)
        t_tls.reset(new (std::nothrow) TlsValues);
    if (!t_tls) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    t_tls->generation[index] = Tls().generation[index].load();
    t_tls->value[index] = value;
    return TRUE;
}
