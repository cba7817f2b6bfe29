// The host context: its memory, locks and events, and the command word through
// which an export asks the worker thread for a device exchange.
#include "hst.h"
#include "pjl.h"
#include "pls.h"
#include "pls_ring.h"

// Committed, zero-filled memory (VirtualAlloc gives zeroed pages).
void *hst_Alloc(SIZE_T size)
{
    if (size == 0)
        size = 1;
    return VirtualAlloc(NULL, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

// Releases memory from hst_Alloc; TRUE for NULL.
BOOL hst_Free(void *memory)
{
    if (!memory)
        return TRUE;
    return VirtualFree(memory, 0, MEM_RELEASE);
}

// A zero-filled context with its callbacks, locks, events and the initial PJL environment.
HostContext *hst_NewContext(LPVOID user, PYX_WRITE_PROC writeProc, PYX_READ_PROC readProc)
{
    HostContext *context = (HostContext *)hst_Alloc(sizeof(HostContext));
    if (!context)
        return NULL;
    context->wakeEvent = CreateEventW(NULL, FALSE, FALSE, NULL);
    context->answerEvent = CreateEventW(NULL, FALSE, FALSE, NULL);
    if (!context->wakeEvent || !context->answerEvent) {
        if (context->wakeEvent)
            CloseHandle(context->wakeEvent);
        if (context->answerEvent)
            CloseHandle(context->answerEvent);
        hst_Free(context);
        return NULL;
    }
    context->user = user;
    context->writeProc = writeProc;
    context->readProc = readProc;
    InitializeCriticalSection(&context->statusLock);
    InitializeCriticalSection(&context->replyLock);
    InitializeCriticalSection(&context->ringLock);
    InitializeCriticalSection(&context->commandLock);
    context->run = 1;
    context->env.copies = 1;
    context->env.duplex = 0;
    context->env.mediaType = 0;
    context->env.qty = 1;
    context->env.resolution = 600;
    return context;
}

// Frees the context and everything it holds; FALSE when a release of page
// memory, the carry-over buffer or the context failed.
BOOL hst_FreeContext(HostContext *context)
{
    BOOL ok = TRUE;
    pls_FreeRing(context);
    for (HostJobRecord *&job : context->jobs) {
        pjl_FreeJobRecord(job);
        job = NULL;
    }
    if (!pls_FreeCarry(context))
        ok = FALSE;
    pjl_FreeReplies(context);
    DeleteCriticalSection(&context->statusLock);
    DeleteCriticalSection(&context->replyLock);
    DeleteCriticalSection(&context->ringLock);
    DeleteCriticalSection(&context->commandLock);
    CloseHandle(context->wakeEvent);
    CloseHandle(context->answerEvent);
    if (!hst_Free(context))
        ok = FALSE;
    return ok;
}

// The command word as it stands.
DWORD hst_CommandWord(HostContext *context)
{
    return __atomic_load_n(&context->command, __ATOMIC_ACQUIRE);
}

// Posts the command with its parameters and polls for the answer every 100 ms,
// at most 300 times (30 seconds). A command still waiting when the polls run out is
// withdrawn, so the worker never runs it later with this caller's buffer or the
// next caller's parameters; one the worker is already carrying out is waited
// for to its end, and the call still fails. Answers HCMD_DONE or HCMD_FAILED.
DWORD hst_PostCommand(HostContext *context, DWORD command, LPVOID buffer, DWORD value, DWORD count)
{
    EnterCriticalSection(&context->commandLock);
    // The polls end after 300, or once the 30 seconds they stand for have passed
    // on the clock since the post (when waits end early, the clock still bounds the whole).
    const ULONGLONG deadline = GetTickCount64() + (ULONGLONG)HST_POLL_MS * HST_POLL_COUNT;
    context->cmdBuffer = buffer;
    context->cmdValue = value;
    context->cmdCount = count;
    __atomic_store_n(&context->command, command, __ATOMIC_RELEASE);
    SetEvent(context->wakeEvent);

    DWORD answer = hst_CommandWord(context);
    for (DWORD polls = 0; answer < HCMD_DONE && polls < HST_POLL_COUNT && GetTickCount64() < deadline; ++polls) {
        WaitForSingleObject(context->answerEvent, HST_POLL_MS);
        answer = hst_CommandWord(context);
    }
    if (answer < HCMD_DONE) {
        DWORD expected = command;
        if (!__atomic_compare_exchange_n(&context->command, &expected, HCMD_IDLE, false, __ATOMIC_ACQ_REL,
                                         __ATOMIC_ACQUIRE)) {
            // Taken by the worker, which may be using the parameters right now:
            // mark it abandoned and wait for the step to end.
            expected = command | HCMD_TAKEN;
            __atomic_compare_exchange_n(&context->command, &expected, expected | HCMD_ABANDONED, false,
                                        __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
            while (hst_CommandWord(context) < HCMD_DONE)
                WaitForSingleObject(context->answerEvent, HST_POLL_MS);
        }
        answer = HCMD_FAILED;
    }
    LeaveCriticalSection(&context->commandLock);
    return answer == HCMD_DONE ? HCMD_DONE : HCMD_FAILED;
}
