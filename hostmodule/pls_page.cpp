// Page and job ends of the page ring: copies, slip sheets, duplex sheets and
// the replays that refill the ring with further copies. Everything here runs
// under the ring lock; a page's fields are all set before it is made ready,
// since the worker sends a ready page without taking the lock.
#include "pjl.h"
#include "pls.h"
#include "pls_ring.h"

// Ring index k entries before the parser page index.
static DWORD pls_Back(HostContext *context, DWORD k)
{
    return (context->parserPage + HST_PAGE_RING - k % HST_PAGE_RING) % HST_PAGE_RING;
}

// The slot at a ring index (NULL when empty).
static PageSlot *pls_At(HostContext *context, DWORD index)
{
    return context->pages[index];
}

// Marks a page complete, after all its fields: the worker may send it from now on.
static void pls_Ready(PageSlot *page)
{
    if (page)
        __atomic_store_n(&page->ready, 1, __ATOMIC_RELEASE);
}

// Moves the parser page index to the next ring entry.
static void pls_Advance(HostContext *context)
{
    context->parserPage = (context->parserPage + 1) % HST_PAGE_RING;
}

// Puts a page into the empty entry at the parser page index.
static void pls_Put(HostContext *context, PageSlot *page)
{
    __atomic_store_n(&context->pages[context->parserPage], page, __ATOMIC_RELEASE);
}

// Reports a temporary page file that could not be written.
static void pls_TempFault(HostContext *context)
{
    pjl_SendDeviceStatus(context, PLS_TEMP_FILE_CODE, NULL, TRUE);
}

// Writes a page to its temporary file; a failure is reported and remembered,
// so that no collated pass is made without the page.
static void pls_StoreForReplay(HostContext *context, const PageSlot *page, DWORD number)
{
    if (!pls_WritePageTempFile(context, page, number)) {
        context->tempFailed = 1;
        pls_TempFault(context);
    }
}

// A replay has produced its pages: replay-busy off, unless the worker holds
// the parser out (PLS_PARSER_HELD), which only the worker lets go.
static void pls_ReplayDone(HostContext *context)
{
    LONG busy = 1;
    __atomic_compare_exchange_n(&context->replayBusy, &busy, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

// Starts a replay in state with count (replay-busy on, a worker's hold kept).
static void pls_StartReplay(HostContext *context, INT state, DWORD count)
{
    context->replayState = state;
    context->replayCount = count;
    context->replayIndex = 0;
    LONG idle = 0;
    __atomic_compare_exchange_n(&context->replayBusy, &idle, 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

// The page takes copies: up to 255 in its slot, the rest by a copy replay.
// Without memory for the replay's page the slot keeps its 255 copies.
static void pls_GiveCopies(HostContext *context, PageSlot *page, DWORD copies)
{
    if (copies <= 255) {
        page->copies = (BYTE)copies;
        return;
    }
    page->copies = 255;
    PageSlot *a = pls_CopyPage(page);
    if (!a)
        return;
    a->ready = 0;
    pls_FreePage(context->replayPageA);
    context->replayPageA = a;
    pls_StartReplay(context, 1, copies - 255);
}

// Two pages of one sheet, at ring entries first and second in parse order:
// the second page goes first (the front side), the first behind it.
static void pls_MakeSheet(HostContext *context, DWORD first, DWORD second)
{
    PageSlot *a = context->pages[first];
    PageSlot *b = context->pages[second];
    if (!a || !b)
        return;
    __atomic_store_n(&context->pages[first], b, __ATOMIC_RELEASE);
    __atomic_store_n(&context->pages[second], a, __ATOMIC_RELEASE);
    b->firstSide = 0x80;
    b->grouping = 1;
    b->side = 1;
    b->notLast = 1;
    a->source = 64;
    a->grouping = 1;
    a->side = 2;
    a->notLast = 0;
    pls_Ready(b);
    pls_Ready(a);
}

// Four pages of one short-edge group, parse order 1 to 4 at ring entries
// first..first+3, placed in the order 2, 4, 1, 3.
static void pls_MakeQuad(HostContext *context, DWORD first)
{
    DWORD at[4];
    PageSlot *p[4];
    for (DWORD i = 0; i < 4; ++i) {
        at[i] = (first + i) % HST_PAGE_RING;
        p[i] = context->pages[at[i]];
        if (!p[i])
            return;
    }
    PageSlot *order[4] = {p[1], p[3], p[0], p[2]};
    for (DWORD i = 0; i < 4; ++i) {
        PageSlot *page = order[i];
        __atomic_store_n(&context->pages[at[i]], page, __ATOMIC_RELEASE);
        page->side = (BYTE)(i + 1);
        page->grouping = 2;
        page->firstSide = i < 2 ? 0x80 : 0;
        if (i >= 2)
            page->source = 64;
        page->notLast = i < 3 ? 1 : 0;
    }
    for (PageSlot *page : order)
        pls_Ready(page);
}

// A page that may start a group: it waits for its partner when its paper
// makes duplex sheets, else it is ready alone.
static void pls_StartGroup(HostJobRecord *job, PageSlot *cur)
{
    if (pls_DuplexClass(cur))
        return;
    job->duplexGroup = 0;
    pls_Ready(cur);
}

// The job a page belongs to.
static HostJobRecord *pls_JobOf(HostContext *context, const PageSlot *page)
{
    return page && page->job < HST_JOB_RING ? context->jobs[page->job] : NULL;
}

// Duplex grouping of the page at the parser page index of job.
static void pls_GroupPage(HostContext *context, HostJobRecord *job)
{
    PageSlot *cur = pls_At(context, context->parserPage);
    if (!cur)
        return;
    if (!job || !job->duplex || cur->copies != 1) {
        pls_Ready(cur);
        return;
    }
    INT n = ++job->duplexGroup;
    PageSlot *prev = pls_At(context, pls_Back(context, 1));
    BOOL same = prev && n > 1 && pls_SamePaper(prev, cur);
    switch (n) {
    case 1:
        pls_StartGroup(job, cur);
        break;
    case 2:
        if (!same) {
            job->duplexGroup = 1;
            pls_Ready(prev);
            pls_StartGroup(job, cur);
        } else if (pls_DuplexClass(cur) != 2) {
            pls_MakeSheet(context, pls_Back(context, 1), context->parserPage);
            job->duplexGroup = 0;
        }
        break;
    case 3:
        if (!same) {
            pls_MakeSheet(context, pls_Back(context, 2), pls_Back(context, 1));
            job->duplexGroup = 1;
            pls_StartGroup(job, cur);
        }
        break;
    case 4:
        if (same) {
            pls_MakeQuad(context, pls_Back(context, 3));
            job->duplexGroup = 0;
        } else {
            pls_MakeSheet(context, pls_Back(context, 3), pls_Back(context, 2));
            pls_Ready(prev);
            job->duplexGroup = 1;
            pls_StartGroup(job, cur);
        }
        break;
    default:
        job->duplexGroup = 0;
        pls_Ready(cur);
        break;
    }
}

// Duplex grouping at the end of each page of a duplex job.
void pls_DuplexPageEnd(HostContext *context)
{
    pls_GroupPage(context, pjl_CurrentJob(context));
}

// Flushes a pending duplex group whose last page is the entry before the
// parser page index.
static void pls_FlushGroup(HostContext *context, HostJobRecord *job)
{
    if (!job)
        return;
    switch (job->duplexGroup) {
    case 3:
        pls_MakeSheet(context, pls_Back(context, 3), pls_Back(context, 2));
        pls_Ready(pls_At(context, pls_Back(context, 1)));
        break;
    case 2:
        pls_MakeSheet(context, pls_Back(context, 2), pls_Back(context, 1));
        break;
    case 1:
        pls_Ready(pls_At(context, pls_Back(context, 1)));
        break;
    default:
        break;
    }
    job->duplexGroup = 0;
}

// Job end (or end of a collated pass) with a duplex group pending.
void pls_PairDuplexPages(HostContext *context)
{
    pls_FlushGroup(context, pjl_CurrentJob(context));
}

// A page of a duplex job with copies treated alone: its copies (a replay for
// more than 255); it is then ready through the grouping, which passes over a
// page with more than one copy.
static void pls_SingleCopies(HostContext *context, HostJobRecord *job, PageSlot *page)
{
    pls_GiveCopies(context, page, job->copies);
    job->pendingPair = 0;
}

// DUPLEX with COPIES above 1, at each page end: pairs of pages on one paper
// are stored and replayed as a two-page collated pass.
void pls_DuplexCopies(HostContext *context)
{
    HostJobRecord *job = pjl_CurrentJob(context);
    PageSlot *cur = pls_At(context, context->parserPage);
    if (!job || !cur)
        return;
    if (!job->pendingPair) {
        if (pls_DuplexClass(cur)) {
            job->pendingPair = 1;
            return;
        }
        pls_SingleCopies(context, job, cur);
        return;
    }
    PageSlot *first = pls_At(context, pls_Back(context, 1));
    if (first && pls_SamePaper(first, cur)) {
        context->tempFailed = 0;
        pls_StoreForReplay(context, first, 0);
        pls_StoreForReplay(context, cur, 1);
        job->duplexGroup = 1;
        job->pendingPair = 0;
        if (context->tempFailed) {
            // Without both files no pass can be made: the pair prints once.
            pls_DeleteTempPages(context);
            return;
        }
        context->pagesPerPass = 2;
        pls_StartReplay(context, 2, job->copies - 1u);
        return;
    }
    // The first page goes alone with the copies. The group counter restarts, so
    // that no later page is paired with a page already made ready.
    job->duplexGroup = 0;
    job->pendingPair = 0;
    if (!first)
        return;
    if (job->copies >= 256) {
        // The second page waits outside the ring while the first one's copies
        // fill it.
        __atomic_store_n(&context->pages[context->parserPage], (PageSlot *)NULL, __ATOMIC_RELEASE);
        context->parserPage = pls_Back(context, 1);
        PageSlot *a = pls_CopyPage(first);
        first->copies = 255;
        pls_Ready(first);
        pls_FreePage(context->replayPageB);
        context->replayPageB = cur;
        context->replayContinue = pls_DuplexClass(cur) ? 1 : 0;
        job->pendingPair = context->replayContinue ? 1 : 0;
        if (a) {
            a->ready = 0;
            pls_FreePage(context->replayPageA);
            context->replayPageA = a;
            pls_StartReplay(context, 1, job->copies - 255u);
        } else {
            pls_StartReplay(context, 1, 0);
        }
        return;
    }
    first->copies = (BYTE)job->copies;
    pls_Ready(first);
    if (pls_DuplexClass(cur)) {
        job->pendingPair = 1;
        return;
    }
    pls_SingleCopies(context, job, cur);
}

// Job end of a duplex job with copies: a page of an unfinished pair gets the
// copies alone and is made ready.
void pls_JobEndCopies(HostContext *context)
{
    HostJobRecord *job = pjl_CurrentJob(context);
    if (!job || !job->pendingPair)
        return;
    PageSlot *page = pls_At(context, pls_Back(context, 1));
    job->pendingPair = 0;
    if (!page || page->ready)
        return;
    pls_GiveCopies(context, page, job->copies);
    // The page leaves its group: the group counter must not make it ready again.
    if (job->duplexGroup == 1)
        job->duplexGroup = 0;
    pls_Ready(page);
}

// State 1: copies of page A, up to 255 a slot; then a held page B.
INT pls_ReplayCopies(HostContext *context)
{
    for (;;) {
        if (context->replayPageA && context->replayCount) {
            if (context->pages[context->parserPage])
                return 0;
            PageSlot *copy = pls_CopyPage(context->replayPageA);
            if (!copy)
                return 0;
            DWORD n = context->replayCount < 255 ? context->replayCount : 255;
            copy->copies = (BYTE)n;
            copy->ready = 1;
            pls_Put(context, copy);
            pls_Advance(context);
            context->replayCount -= n;
            continue;
        }
        if (context->replayPageA) {
            pls_FreePage(context->replayPageA);
            context->replayPageA = NULL;
            continue;
        }
        PageSlot *b = context->replayPageB;
        if (!b)
            break;
        if (!context->replayContinue) {
            HostJobRecord *job = pls_JobOf(context, b);
            context->replayPageA = b;
            context->replayPageB = NULL;
            context->replayCount = job ? job->copies : 1;
            continue;
        }
        // The page starts a new pair: back into the ring as it is, waiting.
        if (context->pages[context->parserPage])
            return 0;
        pls_Put(context, b);
        pls_Advance(context);
        context->replayPageB = NULL;
        context->replayContinue = 0;
        break;
    }
    context->replayState = 0;
    context->replayCount = 0;
    pls_ReplayDone(context);
    return 1;
}

// State 3: a transparency and its slip sheet, alternately, count times.
INT pls_ReplayPair(HostContext *context)
{
    while (context->replayCount && context->replayPageA && context->replayPageB) {
        if (context->pages[context->parserPage])
            return 0;
        PageSlot *copy = pls_CopyPage(context->replayIndex ? context->replayPageB : context->replayPageA);
        if (!copy)
            return 0;
        copy->ready = 1;
        pls_Put(context, copy);
        pls_Advance(context);
        if (context->replayIndex) {
            context->replayIndex = 0;
            --context->replayCount;
        } else {
            context->replayIndex = 1;
        }
    }
    pls_FreePage(context->replayPageA);
    pls_FreePage(context->replayPageB);
    context->replayPageA = NULL;
    context->replayPageB = NULL;
    context->replayState = 0;
    context->replayCount = 0;
    context->replayIndex = 0;
    pls_ReplayDone(context);
    return 1;
}

// State 2: collated passes read back from the temporary page files. A file
// that cannot be read ends the replay (reported like a failed write): the
// pages before it stay in the ring, none is waited for.
INT pls_ReplayCollated(HostContext *context)
{
    HostJobRecord *job = pjl_CurrentJob(context);
    while (context->replayCount) {
        if (context->pages[context->parserPage])
            return 0;
        PageSlot *page = (PageSlot *)hst_Alloc(sizeof(PageSlot));
        if (!page)
            return 0;
        BOOL last = context->replayCount == 1;
        if (!pls_ReadPageTempFile(context, page, context->replayIndex, last)) {
            hst_Free(page);
            pls_TempFault(context);
            if (job && job->duplex && context->replayIndex)
                pls_FlushGroup(context, job);
            pls_DeleteTempPages(context);
            pls_ReplayDone(context);
            return 1;
        }
        page->ready = 0;
        page->job = (BYTE)context->parserJob;
        pls_Put(context, page);
        if (job && job->duplex)
            pls_GroupPage(context, job);
        else
            pls_Ready(page);
        pls_Advance(context);
        if (++context->replayIndex >= context->pagesPerPass) {
            --context->replayCount;
            context->replayIndex = 0;
            pls_FlushGroup(context, job);
        }
    }
    context->replayState = 0;
    context->replayIndex = 0;
    pls_ReplayDone(context);
    return 1;
}

// The replay of the current state; 1 when none is left pending.
static INT pls_RunReplayLocked(HostContext *context)
{
    switch (context->replayState) {
    case 1:
        return pls_ReplayCopies(context);
    case 2:
        return pls_ReplayCollated(context);
    case 3:
        return pls_ReplayPair(context);
    default:
        return 1;
    }
}

// Runs the pending replay under the ring lock.
INT pls_RunReplay(HostContext *context)
{
    EnterCriticalSection(&context->ringLock);
    INT done = pls_RunReplayLocked(context);
    LeaveCriticalSection(&context->ringLock);
    return done;
}

// The slip sheet behind a transparency: a copy of the page's record, blank or
// with the page's lines, from source 1. FALSE when it cannot be had (the
// transparency then goes alone).
static BOOL pls_AddSlipSheet(HostContext *context, HostJobRecord *job, PageSlot *page)
{
    if (context->pages[context->parserPage])
        return FALSE;
    PageSlot *slip = pls_CopyPage(page);
    if (!slip)
        return FALSE;
    slip->ready = 0;
    slip->source = 1;
    slip->mediaType = 0;
    pls_Put(context, slip);
    if (job->slipSheet == 1) {
        slip->rasterBytes = 0;
        slip->lines = 0;
        pls_FillBlankLines(context, slip->height);
    }
    return TRUE;
}

// Page end of the byte code.
void pls_EndPage(HostContext *context)
{
    HostJobRecord *job = pjl_CurrentJob(context);
    PageSlot *page = pls_At(context, context->parserPage);
    if (!job || !page)
        return;
    EnterCriticalSection(&context->ringLock);
    // A page without a data section is a blank page of its paper.
    if (!page->raster) {
        pls_ResolvePageSize(context);
        pls_AllocRaster(context);
    }
    pls_FillBlankLines(context, page->height);
    if (!job->slipSheet) {
        if (job->copies < 2 || job->duplex) {
            if (job->qty > 1 && job->copies == 1)
                pls_StoreForReplay(context, page, (DWORD)job->pagesParsed);
            if (!job->duplex) {
                pls_Ready(page);
            } else {
                if (job->copies > 1)
                    pls_DuplexCopies(context);
                pls_DuplexPageEnd(context);
            }
        } else {
            pls_GiveCopies(context, page, job->copies);
            pls_Ready(page);
        }
    } else {
        page->source = 0;
        page->mediaType = 2;
        ++job->pagesParsed;
        pls_Advance(context);
        BOOL slip = pls_AddSlipSheet(context, job, page);
        if (!slip) {
            --job->pagesParsed;
            context->parserPage = pls_Back(context, 1);
        }
        PageSlot *sheet = slip ? pls_At(context, context->parserPage) : NULL;
        if (job->copies < 2 || job->duplex) {
            if (job->qty > 1) {
                pls_StoreForReplay(context, page, (DWORD)job->pagesParsed - (slip ? 1 : 0));
                if (sheet)
                    pls_StoreForReplay(context, sheet, (DWORD)job->pagesParsed);
            }
        } else if (sheet) {
            PageSlot *a = pls_CopyPage(page);
            PageSlot *b = pls_CopyPage(sheet);
            if (a && b) {
                a->ready = 0;
                b->ready = 0;
                pls_FreePage(context->replayPageA);
                pls_FreePage(context->replayPageB);
                context->replayPageA = a;
                context->replayPageB = b;
                pls_StartReplay(context, 3, job->copies - 1u);
            } else {
                pls_FreePage(a);
                pls_FreePage(b);
            }
        }
        pls_Ready(page);
        pls_Ready(sheet);
    }
    ++job->pagesParsed;
    pls_Advance(context);
    pls_RunReplayLocked(context);
    LeaveCriticalSection(&context->ringLock);
}

// Job end of the byte code: pending duplex pages, copies of an open pair,
// and the collated passes of QTY.
void pls_EndJob(HostContext *context)
{
    HostJobRecord *job = pjl_CurrentJob(context);
    if (!job)
        return;
    EnterCriticalSection(&context->ringLock);
    // The copies of a pending page are set before the flush makes it ready.
    if (job->copies > 1 && job->duplex)
        pls_JobEndCopies(context);
    if (job->duplex && job->duplexGroup)
        pls_FlushGroup(context, job);
    if (job->copies == 1 && job->qty >= 2 && job->pagesParsed > 0) {
        if (context->tempFailed) {
            // A page is missing from the files: a pass without it would be a
            // wrong copy, so the job prints once (the failure was reported).
            pls_DeleteTempPages(context);
        } else {
            context->pagesPerPass = (DWORD)job->pagesParsed;
            pls_StartReplay(context, 2, job->qty - 1u);
            pls_ReplayCollated(context);
        }
    }
    LeaveCriticalSection(&context->ringLock);
}

// A job cut off in its middle: the page being parsed is dropped, waiting
// pages are made ready, the job's files deleted.
void pls_AbortJob(HostContext *context)
{
    EnterCriticalSection(&context->ringLock);
    PageSlot *page = pls_At(context, context->parserPage);
    if (context->nesting >= 2 && page && !page->ready) {
        __atomic_store_n(&context->pages[context->parserPage], (PageSlot *)NULL, __ATOMIC_RELEASE);
        pls_FreePage(page);
    }
    HostJobRecord *job = pjl_CurrentJob(context);
    if (job) {
        if (job->copies > 1 && job->duplex)
            pls_JobEndCopies(context);
        if (job->duplex && job->duplexGroup)
            pls_FlushGroup(context, job);
    }
    if (!context->replayState)
        pls_DeleteTempPages(context);
    LeaveCriticalSection(&context->ringLock);
    context->nesting = 0;
    context->currentOperator = 0;
    context->skipRemaining = 0;
}

// The page at the send index when it is ready.
PageSlot *pls_PageToSend(HostContext *context)
{
    PageSlot *page = __atomic_load_n(&context->pages[context->sendPage], __ATOMIC_ACQUIRE);
    return page && __atomic_load_n(&page->ready, __ATOMIC_ACQUIRE) ? page : NULL;
}

// The send index moves on.
void pls_PageSent(HostContext *context)
{
    context->sendPage = (context->sendPage + 1) % HST_PAGE_RING;
}

// Frees the oldest slot and runs the pending replay into the room.
void pls_PagePrinted(HostContext *context)
{
    pls_FreePageSlot(context, context->printedPage);
    context->printedPage = (context->printedPage + 1) % HST_PAGE_RING;
    pls_RunReplay(context);
}
