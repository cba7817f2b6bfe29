// Page capture: the page store opened for the job or for one side, each
// sheet side captured into it as one stored page with its colour census and
// geometry, and the side enders that replay what is complete (a poster page,
// a booklet section, a side whose colour is now known).
#include "job_replay.h"
#include "job_seq.h"
#include "och.h"

#include "ddd_session.h"
#include "trc.h"

namespace {

JobState &State(Pdev *pdev)
{
    return pdev->jobState;
}

// True from a successful job_BeginPageCapture until job_EndPageCapture clears the bit, so it marks
// one side being captured, while CAPTURE_STORE_OPEN spans the whole life of the store.
bool Captures(const Pdev *pdev)
{
    return (pdev->jobState.capture & CAPTURE_PAGE) != 0;
}

bool StoreOpen(const Pdev *pdev)
{
    return (pdev->jobState.capture & CAPTURE_STORE_OPEN) != 0;
}

// The next stored page is the side being begun.
bool NextIsSide(const Pdev *pdev)
{
    const JobState &s = pdev->jobState;
    // Page numbers in the store run without gaps from firstStoredPage: with a first page of 3 and
    // two pages stored, only side 5 may be captured next.
    return static_cast<INT>(s.firstStoredPage) + s.storedPages == static_cast<INT>(s.sides);
}

// Starts the capture first and then writes the paper and orientation into the page's record. Both
// steps run whatever the first returns, and a failure of either gives -1.
INT BeginSide(Pdev *pdev, DWORD kind)
{
    const JobOptions &o = pdev->jobOptions;
    WORD side = State(pdev).sides;
    INT result = job_BeginPageCapture(pdev, side, State(pdev).sheetColour, kind, o.censusOn ? 1 : 0,
                                      static_cast<WORD>(o.censusMax), o.censusCountWhite ? 1 : 0);
    result |= job_SetStoredPageGeometry(pdev, side);
    return result != 0 ? -1 : 0;
}

bool BookletLayout(const Pdev *pdev)
{
    const JobOptions &o = pdev->jobOptions;
    return o.booklet && !o.poster && o.pagesPerSide == 1;
}

} // namespace

// Needs a begun page and a capture state of zero, so a second open while a store is still open is
// refused.
INT job_OpenPageStore(Pdev *pdev, WORD firstPage, WORD growth)
{
    if (!pdev || !pdev->channel || !(State(pdev).state & JOB_PAGE_BEGUN) || State(pdev).capture != 0)
        return -1;
    // Set ahead of the channel call and taken back to zero if that fails, so a failed open leaves
    // the job free to try again.
    State(pdev).capture = CAPTURE_STORE_OPEN;
    State(pdev).firstStoredPage = static_cast<SHORT>(firstPage);
    State(pdev).storedPages = 0;
    if (och_OpenStore(pdev->channel, firstPage, sizeof(StoredPageInfo), growth) != 0) {
        State(pdev).capture = 0;
        return -1;
    }
    return 0;
}

INT job_BeginPageCapture(Pdev *pdev, WORD page, INT colour, DWORD kind, DWORD censusOn, WORD censusMax,
                         DWORD censusMode)
{
    // The state must be exactly CAPTURE_STORE_OPEN, which rules out both a closed store and a side
    // already being captured. The kind must have at least one of the kind bits and no bit outside
    // them.
    if (!pdev || State(pdev).capture != CAPTURE_STORE_OPEN || (kind & CAPTURE_KIND_BITS) == 0 ||
        (kind & ~CAPTURE_KIND_BITS) != 0)
        return -1;
    State(pdev).capture = CAPTURE_STORE_OPEN | CAPTURE_PAGE | kind;
    INT result = 0;
    // A colour outside 0 to 2 leaves the sheet's colour as it was and makes the result -1, but the
    // capture still begins. A caller that must know whether a side is being captured has to look
    // at CAPTURE_PAGE, not at the result.
    if (colour >= 0 && colour <= 2)
        State(pdev).sheetColour = colour;
    else
        result = -1;
    result |= job_InitCensus(&State(pdev).census, censusOn, censusMax, censusMode);
    if (och_BeginStoredPage(pdev->channel, page) != 0) {
        // The side goes on without capture.
        State(pdev).capture = CAPTURE_STORE_OPEN;
        trc_Printf(TEXT("job_BeginPageCapture: page %u is not the store's next page"), page);
        return -1;
    }
    return result != 0 ? -1 : 0;
}

INT job_EndPageCapture(Pdev *pdev, WORD page)
{
    if (!pdev || !Captures(pdev))
        return -1;
    StoredPageInfo info{};
    // The record is read before it is written back so that the paper and orientation put there by
    // job_SetStoredPageGeometry survive; only the census and the colour are replaced.
    INT result = och_GetPageInfo(pdev->channel, page, sizeof info, &info);
    info.census = State(pdev).census;
    info.sheetColour = State(pdev).sheetColour;
    result |= och_PutPageInfo(pdev->channel, page, sizeof info, &info);
    result |= och_EndStoredPage(pdev->channel);
    State(pdev).capture &= ~(CAPTURE_PAGE | CAPTURE_KIND_BITS);
    // Counted even when a step above failed, so that the next side's number still matches what
    // NextIsSide expects.
    State(pdev).storedPages++;
    return result != 0 ? -1 : 0;
}

INT job_EndCaptureIfActive(Pdev *pdev, WORD page)
{
    if (!pdev)
        return -1;
    return Captures(pdev) ? job_EndPageCapture(pdev, page) : 0;
}

// Having no open store counts as success, but a side still being captured is refused: it must be
// ended first.
INT job_ClosePageStore(Pdev *pdev)
{
    if (!pdev)
        return -1;
    if (!StoreOpen(pdev))
        return 0;
    if (Captures(pdev))
        return -1;
    INT result = och_CloseStore(pdev->channel);
    // Cleared even when the channel reports a failure, so a new store can be opened afterwards.
    State(pdev).capture = 0;
    return result != 0 ? -1 : 0;
}

INT job_DropPageStore(Pdev *pdev)
{
    if (!pdev || !StoreOpen(pdev))
        return 0;
    // The active side is ended first because job_ClosePageStore refuses while one is being
    // captured.
    INT result = job_EndCaptureIfActive(pdev, State(pdev).sides);
    result |= job_ClosePageStore(pdev);
    return result != 0 ? -1 : 0;
}

INT job_SetStoredPageGeometry(Pdev *pdev, WORD page)
{
    if (!pdev || !pdev->channel)
        return -1;
    StoredPageInfo info{};
    if (och_GetPageInfo(pdev->channel, page, sizeof info, &info) != 0)
        return -1;
    info.paper = pdev->pageGeometry.paper;
    info.landscape = pdev->pageGeometry.landscape;
    return och_PutPageInfo(pdev->channel, page, sizeof info, &info);
}

INT job_GetStoredPageGeometry(Pdev *pdev, WORD page, JobPaperRecord *paper, INT *landscape)
{
    if (!pdev || !pdev->channel || !paper || !landscape)
        return -1;
    StoredPageInfo info{};
    // On failure the caller's paper and orientation are left untouched.
    if (och_GetPageInfo(pdev->channel, page, sizeof info, &info) != 0)
        return -1;
    *paper = info.paper;
    *landscape = info.landscape;
    return 0;
}

// ---- side starters ----

INT job_CaptureHeldSide(Pdev *pdev)
{
    if (!pdev)
        return -1;
    const JobOptions &o = pdev->jobOptions;
    if (o.booklet || o.poster)
        return -1;
    // A store left open by an earlier side is reused; a new one is opened only for a job that
    // holds its pages, and it starts at this side.
    if (!StoreOpen(pdev)) {
        if (!o.holdPages || Captures(pdev) || job_OpenPageStore(pdev, State(pdev).sides, JOB_STORE_GROWTH) != 0)
            return -1;
    }
    if (!NextIsSide(pdev))
        return -1;
    return BeginSide(pdev, CAPTURE_KIND_HELD);
}

INT job_CaptureSheetSide(Pdev *pdev)
{
    if (!pdev || Captures(pdev))
        return -1;
    DWORD kind = CAPTURE_KIND_COLOUR;
    if (pdev->jobOptions.holdPages) {
        if (!StoreOpen(pdev) && job_OpenPageStore(pdev, State(pdev).sides, JOB_STORE_GROWTH) != 0)
            return -1;
        kind = CAPTURE_KIND_HELD;
    } else if (job_OpenPageStore(pdev, State(pdev).sides, JOB_SIDE_STORE_GROWTH) != 0) {
        return -1;
    }
    // Without held pages the store is opened for this side alone, and any store still open makes
    // that open fail.
    return BeginSide(pdev, kind);
}

INT job_CapturePosterSide(Pdev *pdev)
{
    if (!pdev || pdev->jobOptions.booklet || pdev->jobOptions.pagesPerSide != 1 || Captures(pdev))
        return -1;
    if (pdev->jobOptions.holdPages) {
        if (!StoreOpen(pdev) && job_OpenPageStore(pdev, State(pdev).sides, JOB_STORE_GROWTH) != 0)
            return -1;
    } else if (job_OpenPageStore(pdev, State(pdev).sides, JOB_SIDE_STORE_GROWTH) != 0) {
        return -1;
    }
    return BeginSide(pdev, CAPTURE_KIND_POSTER);
}

INT job_OpenBookletStore(Pdev *pdev)
{
    if (!pdev || pdev->jobOptions.poster || pdev->jobOptions.pagesPerSide != 1)
        return -1;
    if (job_OpenPageStore(pdev, State(pdev).sides, JOB_STORE_GROWTH) != 0)
        return -1;
    INT has = 0;
    INT result = job_HasCapability(pdev, 0x400, &has);
    // The alternative order is used when the capability is absent. The store stays open even if
    // the query fails; the result alone reports it.
    pdev->jobOptions.bookletAltOrder = has ? 0 : 1;
    return result;
}

INT job_CaptureBookletSide(Pdev *pdev)
{
    // Opens no store itself, so job_OpenBookletStore must have run before the first side of a
    // section.
    if (!pdev || !BookletLayout(pdev) || !NextIsSide(pdev))
        return -1;
    return BeginSide(pdev, CAPTURE_KIND_BOOKLET);
}

// ---- side enders ----

INT job_EndHeldSide(Pdev *pdev)
{
    return pdev ? job_EndCaptureIfActive(pdev, State(pdev).sides) : -1;
}

INT job_EndBookletSide(Pdev *pdev)
{
    if (!pdev || !Captures(pdev) || !BookletLayout(pdev) || pdev->jobOptions.holdPages)
        return -1;
    INT result = job_EndPageCapture(pdev, State(pdev).sides);
    const JobOptions &o = pdev->jobOptions;
    // Only kind 2 prints section by section; for other kinds the pages stay in the store when this
    // returns.
    if (o.bookletKind == 2) {
        const JobState &s = State(pdev);
        // The last page is inclusive: a first page of 5 with four stored gives 5 to 8.
        INT first = s.firstStoredPage, last = s.firstStoredPage + s.storedPages - 1;
        if (job_BookletSectionDue(first, last, o.bookletSheets, o.coverOneSided) == 1) {
            // The section is complete: printed now; the next side opens a new store.
            result |= job_ReplayBooklet(pdev);
            // Closing resets the capture state to zero, without which job_OpenPageStore would
            // refuse the next section.
            result |= job_ClosePageStore(pdev);
        }
    }
    return result != 0 ? -1 : 0;
}

INT job_EndPosterSide(Pdev *pdev)
{
    if (!pdev || !pdev->jobOptions.poster || !Captures(pdev))
        return -1;
    INT result = job_EndPageCapture(pdev, State(pdev).sides);
    // The replay comes after the capture has ended and before the store can be closed, since it
    // reads the page from there.
    result |= job_ReplayPoster(pdev, State(pdev).sides);
    // The job's store keeps the page for the copies; a store for this page alone goes.
    if (!pdev->jobOptions.holdPages)
        result |= job_ClosePageStore(pdev);
    return result != 0 ? -1 : 0;
}

INT job_ReplayHeldSheet(Pdev *pdev)
{
    if (!pdev)
        return -1;
    const JobOptions &o = pdev->jobOptions;
    if (o.colourMode != 0 || o.booklet || o.poster || !Captures(pdev))
        return -1;
    return job_ReplayCapturedSheet(pdev);
}

INT job_ReplayCapturedSheet(Pdev *pdev)
{
    // No page may be complete yet, so the side being captured is the store's first and only one,
    // and firstStoredPage is its number.
    if (!pdev || State(pdev).storedPages != 0)
        return -1;
    WORD page = static_cast<WORD>(State(pdev).firstStoredPage);
    INT result = job_EndPageCapture(pdev, page);
    result |= job_ReplaySheet(pdev, page, REPLAY_SETUP, nullptr, -1, 0, -1);
    result |= job_ClosePageStore(pdev);
    return result != 0 ? -1 : 0;
}

INT job_CheckEarlyReplay(Pdev *pdev)
{
    if (!pdev)
        return 0;
    const DWORD all = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE | JOB_PAGE_OPEN;
    const JobState &s = State(pdev);
    // All four state bits must be set together; a side that is not fully open is left alone.
    if ((s.state & all) != all || !Captures(pdev) || (s.capture & CAPTURE_KEEP))
        return 0;
    // Both conditions are needed: a colour other than 0 and a census that has stopped. Otherwise
    // the side stays in capture.
    if (s.sheetColour == 0 || s.census.enabled)
        return 0;
    // The side's colour is known: the capture is no longer needed.
    job_ReplayCapturedSheet(pdev);
    // The replay's result is dropped, so callers get 0 whether or not anything was replayed.
    return 0;
}
