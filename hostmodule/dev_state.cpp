// The worker's step table: one row per step of a job, from the open packet to
// the close packet, with the stops and recoveries; each row names its step and
// the rows that follow a result of 1 and of 0.
#include "dev.h"
#include "hml.h"
#include "pjl.h"
#include "pls.h"
#include "pls_ring.h"

#include <cstring>

// Bytes of the kept 'S' block, copied under the status lock.
static void dev_CopyS(HostContext *context, BYTE *out)
{
    EnterCriticalSection(&context->statusLock);
    std::memcpy(out, context->sBlock, HST_SBLOCK_SIZE);
    LeaveCriticalSection(&context->statusLock);
}

// One byte of the kept 'S' block.
static BYTE dev_SByte(HostContext *context, DWORD at)
{
    EnterCriticalSection(&context->statusLock);
    BYTE value = context->sBlock[at];
    LeaveCriticalSection(&context->statusLock);
    return value;
}

// The job record at the worker job index, or NULL.
HostJobRecord *dev_WorkerJob(HostContext *context)
{
    const DWORD index = __atomic_load_n(&context->workerJob, __ATOMIC_ACQUIRE) % HST_JOB_RING;
    return __atomic_load_n(&context->jobs[index], __ATOMIC_ACQUIRE);
}

// The device's printed-page counter widened to 32 bits beside the pages sent:
// the value with the reported low 16 bits nearest at or below what was sent,
// so that the counter goes on counting across every wrap of its 16 bits.
DWORD dev_PrintedCounter(DWORD low16, DWORD devicePagesSent)
{
    DWORD counter = (devicePagesSent & 0xFFFF0000u) | (low16 & 0xFFFFu);
    if (counter > devicePagesSent && counter - devicePagesSent >= 0x8000u && counter >= 0x10000u)
        counter -= 0x10000u;
    return counter;
}

// The printed-page counter of the kept 'S' block for a job (0 pages sent without one).
static DWORD dev_CounterOf(HostContext *context, const HostJobRecord *job)
{
    BYTE s[HST_SBLOCK_SIZE];
    dev_CopyS(context, s);
    DWORD low = (DWORD)s[DEV_S_PRINTED] | ((DWORD)s[DEV_S_PRINTED + 1] << 8);
    return dev_PrintedCounter(low, job ? job->devicePagesSent : 0);
}

// Sends the fixed packet a builder makes; 1 or HCMD_FAILED.
static DWORD dev_SendBuilt(HostContext *context, DWORD (*build)(HostContext *, BYTE *))
{
    BYTE packet[DEV_PACKET_MAX];
    return dev_SendPacket(context, packet, build(context, packet));
}

// Counts one round of a bounded wait; TRUE while the wait may go on, FALSE
// (with a log line) once it has lasted its limit.
static BOOL dev_WaitRound(HostContext *context, DWORD which, DWORD limit, LPCSTR what)
{
    if (++context->waitRounds[which] <= limit)
        return TRUE;
    CHAR line[160];
    wsprintfA(line, "  Worker: %s: gave up after %u polls.\n", what, (unsigned)limit);
    hml_WriteLog(HML_LOG_PATH, line);
    context->waitRounds[which] = 0;
    return FALSE;
}

// Ends the job session: session flag 0 and the device claim given back.
void dev_EndSession(HostContext *context)
{
    __atomic_store_n(&context->sessionOpen, 0, __ATOMIC_RELEASE);
    if (context->sessionClaim) {
        context->sessionClaim = 0;
        dev_ReleaseDevice(context);
    }
}

// Keeps the parser out of the ring: replay-busy on, so that PYX_Write takes
// nothing, then waits for a call already inside it to leave (it parses what
// it was given and returns; a log line when that takes long).
static void dev_HoldParser(HostContext *context)
{
    __atomic_store_n(&context->replayBusy, PLS_PARSER_HELD, __ATOMIC_SEQ_CST);
    DWORD tries = 0;
    while (__atomic_load_n(&context->writerBusy, __ATOMIC_SEQ_CST)) {
        if (++tries == 50)
            hml_WriteLog(HML_LOG_PATH, "  Worker: waiting for PYX_Write to return.\n");
        Sleep(10);
    }
}

// Ends a hold that dropped nothing of the parser's: replay-busy again as the
// replay state says. The last call held out may have started a replay, or
// finished one, while the hold kept the flag.
static void dev_LetParserIn(HostContext *context)
{
    EnterCriticalSection(&context->ringLock);
    __atomic_store_n(&context->replayBusy, context->replayState ? 1 : 0, __ATOMIC_SEQ_CST);
    LeaveCriticalSection(&context->ringLock);
}

// Frees all pages and job records; job indexes 0, session closed.
void dev_FreeAllJobs(HostContext *context)
{
    EnterCriticalSection(&context->ringLock);
    pls_FreeAllPages(context);
    LeaveCriticalSection(&context->ringLock);
    for (DWORD i = 0; i < HST_JOB_RING; ++i) {
        HostJobRecord *job = __atomic_exchange_n(&context->jobs[i], (HostJobRecord *)NULL, __ATOMIC_ACQ_REL);
        pjl_FreeJobRecord(job);
    }
    __atomic_store_n(&context->parserJob, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&context->workerJob, 0, __ATOMIC_RELEASE);
    context->duplexSidesPrinted = 0;
    dev_EndSession(context);
}

// Drops everything of the handle's jobs with the parser held out: the replay
// in progress, the parser state, the pages and the job records.
static void dev_DropAllJobs(HostContext *context)
{
    dev_HoldParser(context);
    pls_DeleteTempPages(context);
    __atomic_store_n(&context->replayBusy, PLS_PARSER_HELD, __ATOMIC_SEQ_CST);
    dev_FreeAllJobs(context);
    __atomic_store_n(&context->cancel, 0, __ATOMIC_RELEASE);
    pls_ResetParser(context);
}

// Row 0 and the rows that only pass on.
static DWORD dev_Pass(HostContext *) { return 1; }

// 1 when a job record is at the worker job index.
static DWORD dev_HasJob(HostContext *context)
{
    if (!dev_WorkerJob(context))
        return 0;
    context->infoRetries = 0;
    context->waitRounds[DEV_WAIT_BUSY] = 0;
    return 1;
}

// The idle poll: 100 ms, or less when something is posted for the worker.
static DWORD dev_Wait100(HostContext *context)
{
    WaitForSingleObject(context->wakeEvent, 100);
    return 1;
}
static DWORD dev_Wait200(HostContext *) { Sleep(200); return 1; }
static DWORD dev_Wait500(HostContext *) { Sleep(500); return 1; }
static DWORD dev_Wait1000(HostContext *) { Sleep(1000); return 1; }

// Opens the job session: claims the device (refused while a download may run:
// then there is no job for the worker yet), sends '@', sets the session flag.
static DWORD dev_SendOpen(HostContext *context)
{
    if (!context->sessionClaim) {
        if (!dev_ClaimDevice(context))
            return 0;
        context->sessionClaim = 1;
    }
    __atomic_store_n(&context->sessionOpen, 1, __ATOMIC_RELEASE);
    return dev_SendBuilt(context, dev_BuildOpen);
}

// Reads the open packet's reply: 1 when the device is free, 0 to reopen (a
// failed read, up to three times, or a device in use, up to DEV_BUSY_LIMIT
// times), HCMD_FAILED after that.
static DWORD dev_RequestDeviceInfo(HostContext *context)
{
    Sleep(50);
    if (dev_RequestStatus(context, DEV_STATUS_J) != 1) {
        if (++context->infoRetries <= 3)
            return 0;
        return HCMD_FAILED;
    }
    EnterCriticalSection(&context->statusLock);
    const BYTE inUse = context->jBlock[DEV_J_IN_USE];
    LeaveCriticalSection(&context->statusLock);
    if (!inUse) {
        context->waitRounds[DEV_WAIT_BUSY] = 0;
        return 1;
    }
    return dev_WaitRound(context, DEV_WAIT_BUSY, DEV_BUSY_LIMIT, "device stays in use") ? 0 : HCMD_FAILED;
}

// Takes the device's counter as the job's start; 0 when a condition is set
// or the device is in state 'l'.
static DWORD dev_CheckStatusClear(HostContext *context)
{
    DWORD result = dev_RequestStatus(context, DEV_STATUS_S);
    if (result != 1)
        return result;
    HostJobRecord *job = dev_WorkerJob(context);
    if (job) {
        DWORD counter = dev_CounterOf(context, job);
        context->pagesSent = job->devicePagesSent = job->devicePagesAcked = counter;
    }
    BYTE s[HST_SBLOCK_SIZE];
    dev_CopyS(context, s);
    return s[DEV_S_CONDITION_A] || s[DEV_S_CONDITION_B] || s[DEV_S_STATE] == 108 ? 0 : 1;
}

static DWORD dev_SendB(HostContext *context) { return dev_SendBuilt(context, dev_BuildB); }
static DWORD dev_SendS(HostContext *context) { return dev_SendBuilt(context, dev_BuildS); }
static DWORD dev_SendT(HostContext *context) { return dev_SendBuilt(context, dev_BuildT); }
// 'U', the end of the job's pages; the wait for the device to end the job starts.
static DWORD dev_SendU(HostContext *context)
{
    context->waitRounds[DEV_WAIT_END] = 0;
    return dev_SendBuilt(context, dev_BuildU);
}
static DWORD dev_RequestS(HostContext *context) { return dev_RequestStatus(context, DEV_STATUS_S); }
static DWORD dev_Request81(HostContext *context) { return dev_RequestStatus(context, DEV_STATUS_X81); }

// 1 while the device warms up (state 1), for at most DEV_WARMUP_LIMIT polls.
static DWORD dev_StateIs1(HostContext *context)
{
    if (dev_SByte(context, DEV_S_STATE) != 1) {
        context->waitRounds[DEV_WAIT_WARMUP] = 0;
        return 0;
    }
    return dev_WaitRound(context, DEV_WAIT_WARMUP, DEV_WARMUP_LIMIT, "device stays warming up") ? 1 : HCMD_FAILED;
}

// USTATUS JOB START once per job, then the job packet 'P'.
static DWORD dev_SendJob(HostContext *context)
{
    HostJobRecord *job = dev_WorkerJob(context);
    if (job && context->ustatus.job && job->pagesSent == 0 && !job->startReported) {
        if (!pjl_SendJobStart(context, job->name))
            return HSTEP_REPLY_FAILED;
        job->startReported = 1;
    }
    return dev_SendBuilt(context, dev_BuildJob);
}

static DWORD dev_StateIsJ(HostContext *context) { return dev_SByte(context, DEV_S_STATE) == 106 ? 1 : 0; }
static DWORD dev_StateIsY(HostContext *context) { return dev_SByte(context, DEV_S_STATE) == 121 ? 1 : 0; }
static DWORD dev_SubStateIs16(HostContext *context) { return dev_SByte(context, DEV_S_SUBSTATE) == 16 ? 1 : 0; }

// Cancel clean-up when the cancel flag is set: USTATUS DEVICE 10007, the
// parser held out, the replay ended, the parser reset and the pages dropped.
static DWORD dev_CheckCancel(HostContext *context)
{
    if (!__atomic_load_n(&context->cancel, __ATOMIC_ACQUIRE))
        return 0;
    pjl_SendDeviceStatus(context, 10007, NULL, TRUE);
    // The parser is held before the job's end is looked at, so that it cannot
    // pass the job's EOJ into the next job between the look and the drop.
    dev_HoldParser(context);
    HostJobRecord *job = dev_WorkerJob(context);
    if (job && __atomic_load_n(&job->ended, __ATOMIC_ACQUIRE)) {
        // The parser is past this job (it may be filling the next one): only
        // this job's slots are dropped, the next job's stay for it.
        const BYTE own = (BYTE)(context->workerJob % HST_JOB_RING);
        EnterCriticalSection(&context->ringLock);
        DWORD at = context->printedPage;
        for (DWORD i = 0; i < HST_PAGE_RING && context->pages[at] && context->pages[at]->job == own; ++i) {
            pls_FreePageSlot(context, at);
            at = (at + 1) % HST_PAGE_RING;
        }
        context->printedPage = context->sendPage = at;
        LeaveCriticalSection(&context->ringLock);
        context->duplexSidesPrinted = 0;
        dev_LetParserIn(context);
        pls_RunReplay(context);  // a replay of the next job may go into the room
        return 1;
    }
    pls_DeleteTempPages(context);
    __atomic_store_n(&context->replayBusy, PLS_PARSER_HELD, __ATOMIC_SEQ_CST);
    EnterCriticalSection(&context->ringLock);
    pls_FreeAllPages(context);
    LeaveCriticalSection(&context->ringLock);
    context->duplexSidesPrinted = 0;
    pls_ResetParser(context);
    return 1;
}

// The slot at the send index when it is ready and of the worker's job.
static PageSlot *dev_SlotToSend(HostContext *context)
{
    PageSlot *page = pls_PageToSend(context);
    return page && page->job == context->workerJob % HST_JOB_RING ? page : NULL;
}

static DWORD dev_NextPageReady(HostContext *context) { return dev_SlotToSend(context) ? 1 : 0; }
static DWORD dev_RoomForNextPage(HostContext *context);

// Row 19: the next page is ready and the device has room for it (the first
// page of a job waits for room as every later one does).
static DWORD dev_FirstPageReady(HostContext *context)
{
    if (!dev_SlotToSend(context))
        return 0;
    return dev_RoomForNextPage(context);
}

// The page setup 'Q' of the slot at the send index.
static DWORD dev_SendPageSetup(HostContext *context)
{
    PageSlot *page = dev_SlotToSend(context);
    HostJobRecord *job = dev_WorkerJob(context);
    if (!page || !job)
        return HCMD_FAILED;
    BYTE packet[DEV_PACKET_MAX];
    return dev_SendPacket(context, packet, dev_BuildPageSetup(context, packet, (const BYTE *)page, job->substituteTray));
}

// 'R' and the raster bytes of the slot at the send index; its copies count
// as sent, and the send index moves on.
static DWORD dev_SendPageData(HostContext *context)
{
    PageSlot *page = dev_SlotToSend(context);
    HostJobRecord *job = dev_WorkerJob(context);
    if (!page || !job)
        return HCMD_FAILED;
    BYTE packet[DEV_PACKET_MAX];
    DWORD result = dev_SendPacket(context, packet, dev_BuildData(context, packet, page->rasterBytes));
    if (result == 1 && page->rasterBytes)
        result = dev_SendPacket(context, page->raster, page->rasterBytes);
    if (result != 1)
        return result;
    context->pagesSent += page->copies;
    job->pagesSent += page->copies;
    job->devicePagesSent = context->pagesSent;
    context->waitRounds[DEV_WAIT_ROOM] = 0;
    pls_PageSent(context);
    return 1;
}

// 1 when EOJ was seen, every page of the job was sent (nothing of it left at
// the send index) and the device printed all of them.
static DWORD dev_JobComplete(HostContext *context)
{
    HostJobRecord *job = dev_WorkerJob(context);
    if (!job || !__atomic_load_n(&job->ended, __ATOMIC_ACQUIRE))
        return 0;
    EnterCriticalSection(&context->ringLock);
    PageSlot *next = context->pages[context->sendPage];
    // Nothing is left at the send index and no replay is pending, or the next
    // slot to send is the next job's. The parser index equal to the send index
    // does not tell: the parser may have filled the ring all the way round to
    // a page of this job that is still to go.
    const BOOL allSent = (!next && !context->replayState) || (next && next->job != context->workerJob % HST_JOB_RING);
    LeaveCriticalSection(&context->ringLock);
    return allSent && context->pagesSent == dev_CounterOf(context, job) ? 1 : 0;
}

// 1 when the device has room for the slot at the send index. A page the device
// cannot take even with nothing of the job waiting in it ends the job after
// DEV_ROOM_LIMIT polls.
static DWORD dev_RoomForNextPage(HostContext *context)
{
    PageSlot *page = dev_SlotToSend(context);
    if (!page)
        return 0;
    BYTE s[HST_SBLOCK_SIZE];
    dev_CopyS(context, s);
    DWORD free = (DWORD)s[DEV_S_FREE_MEMORY] | ((DWORD)s[DEV_S_FREE_MEMORY + 1] << 8) |
                 ((DWORD)s[DEV_S_FREE_MEMORY + 2] << 16) | ((DWORD)s[DEV_S_FREE_MEMORY + 3] << 24);
    if (!(s[DEV_S_FLAGS] & DEV_S_FLAG_NO_ROOM) && free >= page->rasterBytes)
        return 1;
    HostJobRecord *job = dev_WorkerJob(context);
    if (job && context->pagesSent != dev_CounterOf(context, job))
        return 0;  // pages still in the device: room comes as they print
    return dev_WaitRound(context, DEV_WAIT_ROOM, DEV_ROOM_LIMIT, "page larger than the device's free memory")
               ? 0
               : HCMD_FAILED;
}

// 1 when the device has ended the job (states 2, 'j', 'y'), with USTATUS JOB
// CANCELED first after a cancel; a device that never does ends the wait after
// DEV_END_LIMIT polls.
static DWORD dev_StateEndsJob(HostContext *context)
{
    const BYTE state = dev_SByte(context, DEV_S_STATE);
    if (state == 2 || state == 106 || state == 121) {
        if (__atomic_load_n(&context->cancel, __ATOMIC_ACQUIRE) && context->ustatus.job &&
            !pjl_SendJobCanceled(context))
            return HSTEP_REPLY_FAILED;
        return 1;
    }
    return dev_WaitRound(context, DEV_WAIT_END, DEV_END_LIMIT, "device does not end the job") ? 0 : HCMD_FAILED;
}

// Close packet, USTATUS JOB END, and the next job (after a cancel: all jobs
// of the handle dropped).
static DWORD dev_EndJob(HostContext *context)
{
    DWORD result = dev_SendBuilt(context, dev_BuildClose);
    if (result != 1)
        return result;
    dev_EndSession(context);
    HostJobRecord *job = dev_WorkerJob(context);
    if (job && context->ustatus.job && !pjl_SendJobEnd(context, job->name, (INT)job->pagesPrinted))
        return HSTEP_REPLY_FAILED;
    if (__atomic_load_n(&context->cancel, __ATOMIC_ACQUIRE)) {
        // Held before the look at the job's end, as in the cancel clean-up.
        dev_HoldParser(context);
        if (!(job && __atomic_load_n(&job->ended, __ATOMIC_ACQUIRE))) {
            dev_DropAllJobs(context);
            return 1;
        }
        // A cancelled job the parser was already past goes as any other: the next job stays.
        __atomic_store_n(&context->cancel, 0, __ATOMIC_RELEASE);
        dev_LetParserIn(context);
    }
    job = __atomic_exchange_n(&context->jobs[context->workerJob % HST_JOB_RING], (HostJobRecord *)NULL,
                              __ATOMIC_ACQ_REL);
    pjl_FreeJobRecord(job);
    __atomic_store_n(&context->workerJob, (context->workerJob + 1) % HST_JOB_RING, __ATOMIC_RELEASE);
    context->duplexSidesPrinted = 0;
    return 1;
}

// Send index back to the printed index: the pages not yet printed go again.
static DWORD dev_RewindToPrinted(HostContext *context)
{
    HostJobRecord *job = dev_WorkerJob(context);
    if (job) {
        DWORD counter = dev_CounterOf(context, job);
        context->pagesSent = job->devicePagesSent = job->devicePagesAcked = counter;
        job->pagesSent = job->pagesPrinted;
    }
    context->sendPage = context->printedPage;
    context->duplexSidesPrinted = 0;
    return 1;
}

// Row 47: the row a device stop continues with, by the device state.
INT dev_NextStateByStatus(HostContext *context)
{
    switch (dev_SByte(context, DEV_S_STATE)) {
    case 101:
    case 103:
        return 48;
    case 106:
    case 121:
        return 50;
    case 114:
        return 61;
    default:
        return 1;
    }
}

// One row of the step table.
struct StepRow {
    DWORD (*step)(HostContext *context);
    INT onOne;
    INT onZero;
};
// The rows of a job; a step without an on-0 column never answers 0 (its
// on-0 row repeats the on-1 row). Row 47 chooses its next row itself.
static const StepRow kSteps[DEV_ROW_COUNT] = {
    /* 0 */ {dev_Pass, 1, 1},
    /* 1 */ {dev_HasJob, 3, 2},
    /* 2 */ {dev_Wait100, 0, 0},
    /* 3 */ {dev_SendOpen, 4, 2},  // 0: the device is claimed by a download
    /* 4 */ {dev_RequestDeviceInfo, 6, 5},
    /* 5 */ {dev_Wait200, 3, 3},
    /* 6 */ {dev_CheckStatusClear, 8, 7},
    /* 7 */ {dev_SendB, 8, 8},
    /* 8 */ {dev_RequestS, 9, 9},
    /* 9 */ {dev_StateIs1, 10, 11},
    /* 10 */ {dev_Wait500, 8, 8},
    /* 11 */ {dev_SendJob, 12, 12},
    /* 12 */ {dev_StateIsJ, 13, 19},
    /* 13 */ {dev_Request81, 14, 14},
    /* 14 */ {dev_ReportJam, 15, 15},
    /* 15 */ {dev_Wait200, 16, 16},
    /* 16 */ {dev_RequestS, 17, 17},
    /* 17 */ {dev_StateIsJ, 18, 19},
    /* 18 */ {dev_CheckCancel, 46, 15},
    /* 19 */ {dev_FirstPageReady, 25, 20},
    /* 20 */ {dev_RequestS, 21, 21},
    /* 21 */ {dev_Request81, 22, 22},
    /* 22 */ {dev_ReportDeviceStatus, 23, 47},
    /* 23 */ {dev_CheckCancel, 46, 24},
    /* 24 */ {dev_Wait500, 19, 19},
    /* 25 */ {dev_SendPageSetup, 26, 26},
    /* 26 */ {dev_Pass, 30, 27},
    /* 27 */ {dev_RequestS, 28, 28},
    /* 28 */ {dev_Pass, 30, 29},
    /* 29 */ {dev_Wait500, 27, 27},
    /* 30 */ {dev_SendPageData, 31, 26},
    /* 31 */ {dev_RequestS, 32, 32},
    /* 32 */ {dev_Request81, 33, 33},
    /* 33 */ {dev_JobComplete, 39, 34},
    /* 34 */ {dev_ReportDeviceStatus, 35, 47},
    /* 35 */ {dev_CheckCancel, 46, 36},
    /* 36 */ {dev_NextPageReady, 37, 38},
    /* 37 */ {dev_RoomForNextPage, 25, 38},
    /* 38 */ {dev_Wait500, 31, 31},
    /* 39 */ {dev_SendU, 40, 40},
    /* 40 */ {dev_RequestS, 41, 41},
    /* 41 */ {dev_StateEndsJob, 43, 42},
    /* 42 */ {dev_Wait500, 40, 40},
    /* 43 */ {dev_CheckStatusClear, 45, 44},
    /* 44 */ {dev_SendB, 45, 45},
    /* 45 */ {dev_EndJob, 0, 0},
    /* 46 */ {dev_SendS, 39, 39},
    /* 47 */ {NULL, 0, 0},
    /* 48 */ {dev_SendT, 49, 49},
    /* 49 */ {dev_Wait200, 31, 31},
    /* 50 */ {dev_RewindToPrinted, 51, 51},
    /* 51 */ {dev_RequestS, 52, 52},
    /* 52 */ {dev_StateIsY, 57, 53},
    /* 53 */ {dev_Request81, 54, 54},
    /* 54 */ {dev_ReportDeviceStatus, 55, 47},
    /* 55 */ {dev_CheckCancel, 46, 56},
    /* 56 */ {dev_Wait200, 51, 51},
    /* 57 */ {dev_SendS, 58, 58},
    /* 58 */ {dev_Wait1000, 59, 59},
    /* 59 */ {dev_RequestS, 60, 60},
    /* 60 */ {dev_RewindToPrinted, 11, 11},
    /* 61 */ {dev_RewindToPrinted, 62, 62},
    /* 62 */ {dev_RequestS, 63, 63},
    /* 63 */ {dev_SubStateIs16, 68, 64},
    /* 64 */ {dev_Request81, 65, 65},
    /* 65 */ {dev_ReportDeviceStatus, 66, 47},
    /* 66 */ {dev_CheckCancel, 46, 67},
    /* 67 */ {dev_Wait200, 62, 62},
    /* 68 */ {dev_SendS, 69, 69},
    /* 69 */ {dev_Wait1000, 70, 70},
    /* 70 */ {dev_RequestS, 71, 71},
    /* 71 */ {dev_RewindToPrinted, 11, 11},
    /* 72 */ {dev_EepromCommand, 72, 72},
    /* 73 */ {dev_EepromRead, 73, 73},
    /* 74 */ {dev_EepromWrite, 74, 74},
    /* 75 */ {dev_StatusCommand, 75, 75},
};

// Error recovery: USTATUS DEVICE 30027 or 30076, the replay ended and the
// parser reset, the job reported cancelled and every job of the handle
// dropped. Answers row 0.
INT dev_RecoverFromError(HostContext *context, DWORD result)
{
    CHAR line[96];
    wsprintfA(line, "  Worker: row %d failed (%08x): job dropped.\n", context->row, (unsigned)result);
    hml_WriteLog(HML_LOG_PATH, line);
    if (context->ustatus.device == 1 || context->ustatus.device == 2) {
        if (result == HCMD_FAILED)
            pjl_SendDeviceStatus(context, 30027, NULL, TRUE);
        else if (result == HSTEP_REPLY_FAILED)
            pjl_SendDeviceStatus(context, 30076, NULL, TRUE);
    }
    dev_HoldParser(context);
    pls_DeleteTempPages(context);
    __atomic_store_n(&context->replayBusy, PLS_PARSER_HELD, __ATOMIC_SEQ_CST);
    Sleep(100);
    HostJobRecord *job = dev_WorkerJob(context);
    if (job) {
        if (!job->startReported)
            pjl_SendJobStart(context, job->name);
        pjl_SendJobCanceled(context);
        pjl_SendJobEnd(context, job->name, (INT)job->pagesPrinted);
    }
    // A session the device still holds open is closed as well as it can be.
    if (__atomic_load_n(&context->sessionOpen, __ATOMIC_ACQUIRE))
        dev_SendBuilt(context, dev_BuildClose);
    dev_FreeAllJobs(context);
    __atomic_store_n(&context->cancel, 0, __ATOMIC_RELEASE);
    pls_ResetParser(context);
    for (DWORD &rounds : context->waitRounds)
        rounds = 0;
    context->infoRetries = 0;
    return 0;
}

// Runs one row: its step, and the row that follows by the result.
INT dev_RunRow(HostContext *context, INT row)
{
    if (row < 0 || row >= DEV_ROW_JOB_END)
        return 0;
    if (row == 47)
        return dev_NextStateByStatus(context);
    const StepRow &entry = kSteps[row];
    context->row = row;
    const DWORD result = entry.step(context);
    if (result == 1)
        return entry.onOne;
    if (result == 0)
        return entry.onZero;
    return dev_RecoverFromError(context, result);
}

// Releases the slots of printed pages as the device's counter passes them
// (never beyond what was sent), with USTATUS PAGE for each; the pending replay
// runs into the room. Answers 1, or HSTEP_REPLY_FAILED when a PAGE message
// could not be queued.
DWORD dev_ReleasePrinted(HostContext *context)
{
    HostJobRecord *job = dev_WorkerJob(context);
    if (!job)
        return 1;
    const DWORD counter = dev_CounterOf(context, job);
    DWORD result = 1;
    BOOL released = FALSE;
    while (__atomic_load_n(&context->sessionOpen, __ATOMIC_ACQUIRE) && dev_SByte(context, DEV_S_STATE) != 114) {
        if (job->devicePagesSent < counter || job->devicePagesAcked >= counter)
            break;
        EnterCriticalSection(&context->ringLock);
        const DWORD at = context->printedPage;
        PageSlot *slot = context->pages[at];
        if (!slot || slot->job != context->workerJob % HST_JOB_RING) {
            // Only this job's slots are released (after a cancel the next job's follow).
            LeaveCriticalSection(&context->ringLock);
            hml_WriteLog(HML_LOG_PATH, "  Worker: printed page without a slot of the job.\n");
            break;
        }
        ++job->devicePagesAcked;
        ++job->pagesPrinted;
        if (slot->grouping == 0) {
            if (slot->copies > 0)
                --slot->copies;
            if (slot->copies == 0) {
                pls_FreePageSlot(context, at);
                context->printedPage = (at + 1) % HST_PAGE_RING;
            }
        } else {
            // A duplex sheet goes once both its sides are printed. The four
            // sides of a short-edge group (pages 2, 4, 1, 3) make two sheets
            // that pass the printer interleaved: neither is whole before the
            // fourth side, so the group goes as one; a jam before that sends
            // the whole group again.
            const DWORD sides = slot->grouping == 2 ? 4 : 2;
            if (++context->duplexSidesPrinted >= sides) {
                for (DWORD k = 0; k < sides; ++k)
                    pls_FreePageSlot(context, (at + k) % HST_PAGE_RING);
                context->printedPage = (at + sides) % HST_PAGE_RING;
                context->duplexSidesPrinted = 0;
            }
        }
        LeaveCriticalSection(&context->ringLock);
        released = TRUE;
        if (context->ustatus.page && !pjl_SendPageStatus(context, (INT)job->pagesPrinted))
            result = HSTEP_REPLY_FAILED;
    }
    if (released)
        pls_RunReplay(context);  // looks at the replay state under the ring lock
    return result;
}
