// The job start and end as they go out, and the per-page commands: each goes
// to the command layer at once, or, while the page store captures a side, is
// kept in the store as a tagged record for the replay.
#include "job_seq.h"
#include "job_start.h"
#include "och.h"
#include "pdl.h"

#include "draw/dl.h"
#include "draw/gst.h"

#include "trc.h"

namespace {

// True only when the store bit and all the asked bits are set together. With the store bit clear
// the command goes out at once, even if its own capture bit is set.
bool Captures(const Pdev *pdev, DWORD bits)
{
    DWORD all = JOB_CAPTURE_STORE | bits;
    return (pdev->jobState.capture & all) == all;
}

PdlSession *Session(Pdev *pdev)
{
    return pdev->channel ? pdev->channel->session : nullptr;
}

} // namespace

// ---- job start and end ----

INT job_EmitJobStart(Pdev *pdev, DWORD recipient)
{
    // The steps stop at the first failure and pass its code on, so no header block is sent into a
    // job the command layer did not start.
    if (!pdev)
        return -1;
    WORD smoothing = static_cast<WORD>(job_GetSmoothingMode(pdev));
    INT result = gst_StartJob(pdev->commandLayer, 2, 1, 0, smoothing, 0);
    if (result != 0)
        return result;
    result = job_BuildJobBlock(pdev, JOB_BLOCK_HEADER, recipient);
    if (result != 0)
        return result;
    // A job copy leaves the pattern resolution unset; other jobs set it after the header block.
    if (!pdev->jobOptions.jobCopy)
        result = gst_SetPatternResolution(pdev->commandLayer, 1, job_GetPatternResolution(pdev));
    return result;
}

// Results are gathered with OR instead of returning early, so the command layer's job end still
// goes out when the trailer cannot be built.
INT job_EmitJobEnd(Pdev *pdev)
{
    if (!pdev)
        return -1;
    // The job attributes are filled (a hook).
    INT result = job_NoOp();
    result |= job_BuildJobBlock(pdev, JOB_BLOCK_TRAILER, 0);
    result |= gst_EndJob(pdev->commandLayer);
    return result != 0 ? -1 : 0;
}

// Sizes the block first, then allocates, fills and sends it. The session owns the block
// afterwards, even when sending fails, so callers never free it.
INT job_BuildJobBlock(Pdev *pdev, INT which, DWORD recipient)
{
    PdlSession *session = pdev ? Session(pdev) : nullptr;
    if (!session || !pdev->commandLayer)
        return -1;
    DWORD bytes = 0;
    // A size below the head is refused because totalSize is read from the head when the block is
    // sent.
    if (job_JobBlockSize(pdev, which, recipient, &bytes) != 0 || bytes < sizeof(JobBlockHead))
        return -1;
    JobBlockHead *block = static_cast<JobBlockHead *>(pdl_Alloc(pdev->channel, nullptr, bytes));
    if (!block)
        return -1;
    // A block that cannot be filled is freed here, before the session's slot is touched, so the
    // block held from before stays valid.
    if (job_FillJobBlock(pdev, which, recipient, block, bytes) != 0) {
        pdl_Free(pdev->channel, nullptr, block);
        trc_Printf(TEXT("job_BuildJobBlock: the %s cannot be built"),
                   which == JOB_BLOCK_HEADER ? TEXT("job header") : TEXT("job trailer"));
        return -1;
    }
    // The session keeps the latest block of each kind; the one it held goes now.
    JobBlockHead **slot = which == JOB_BLOCK_HEADER ? &session->jobHeader : &session->jobTrailer;
    if (*slot)
        pdl_Free(pdev->channel, nullptr, *slot);
    *slot = block;
    INT kind = which == JOB_BLOCK_HEADER ? DL_JOB_HEADER : DL_JOB_TRAILER;
    // The length sent is the block's own totalSize, not the number of bytes allocated.
    return gst_SendJobBlock(pdev->commandLayer, static_cast<DWORD>(block->totalSize), block, kind) != 0 ? -1 : 0;
}

// ---- page commands ----

INT job_SetupSidePage(Pdev *pdev)
{
    if (!pdev || !(pdev->jobState.state & JOB_PAGE_BEGUN))
        return -1;
    JobPageSetup setup{};
    INT result = job_GetSidePageSetup(pdev, &setup);
    // A failed lookup is logged, but the page setup still goes out with what the zeroed record
    // holds; the caller gets -1.
    if (result != 0)
        trc_Printf(TEXT("job_SetupSidePage: tray %d or its paper has no library code"), pdev->pageGeometry.tray);
    result |= job_EmitPageSetup(pdev, &setup);
    return result != 0 ? -1 : 0;
}

// Needs a valid pdev, which job_EmitPageSetup has already tested before it calls.
INT job_StartDevicePage(Pdev *pdev)
{
    INT result = gst_StartPage(pdev->commandLayer);
    // The page entry of the job attributes (a hook).
    result |= job_NoOp();
    return result != 0 ? -1 : 0;
}

INT job_EmitPageSetup(Pdev *pdev, const JobPageSetup *setup)
{
    if (!pdev || !setup || !(pdev->jobState.state & JOB_PAGE_BEGUN))
        return -1;
    INT result = 0;
    // The setup record needs no side bit, unlike the transform, show and end records, which also
    // ask for JOB_CAPTURE_SIDE.
    if (Captures(pdev, JOB_CAPTURE_SETUP)) {
        StorePageSetup record{};
        result |= job_FillStorePageSetup(pdev, setup, &record);
        result |= och_AppendRecord(pdev->channel, STORE_TAG_PAGE_SETUP, sizeof record, &record);
    }
    // The page blocks are built whether or not the setup was stored; only the start of the device
    // page is left to the replay.
    result |= pdl_BuildPageBlocks(pdev, setup->colourKind, setup->trayCode, setup->paperCode, setup->paperSize[0],
                                  setup->paperSize[1], static_cast<WORD>(pdev->jobState.pageMode));
    // While setups are captured the replay starts the device page.
    if (!Captures(pdev, JOB_CAPTURE_SETUP))
        result |= job_StartDevicePage(pdev);
    return result != 0 ? -1 : 0;
}

INT job_EmitBlankPage(Pdev *pdev, SHORT tray)
{
    if (!pdev)
        return -1;
    // job_EmitPageTransform does nothing unless this bit is set. No step below returns early, so
    // the bit is cleared again after a failure too.
    pdev->jobState.state |= JOB_SIDE_ACTIVE;
    JobPageSetup setup{};
    INT result = job_GetBlankPageSetup(pdev, tray, &setup);
    result |= job_EmitPageSetup(pdev, &setup);
    const PageTransform identity = {1, 0, 0, 1, 0, 0};
    result |= job_EmitPageTransform(pdev, &identity);
    // From this stream version on, a blank page goes without a show command; it is still ended
    // below.
    if (!job_StreamAtLeast(pdev, JOB_STREAM_BLANK_PAGES))
        result |= job_ShowPage(pdev);
    result |= job_EndDevicePage(pdev);
    pdev->jobState.state &= ~JOB_SIDE_ACTIVE;
    return result != 0 ? -1 : 0;
}

// A null transform means identity while capturing, so the replay still finds a record to work on;
// when sending directly it sends nothing and succeeds.
INT job_EmitPageTransform(Pdev *pdev, const PageTransform *transform)
{
    if (!pdev)
        return -1;
    // Outside an open job, a begun page and an active side this is a quiet success, not an error.
    if ((pdev->jobState.state & (JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE)) !=
        (JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE))
        return 0;
    INT result = 0;
    if (Captures(pdev, JOB_CAPTURE_TRANSFORM | JOB_CAPTURE_SIDE)) {
        PageTransform record = transform ? *transform : PageTransform{1, 0, 0, 1, 0, 0};
        result |= och_AppendRecord(pdev->channel, STORE_TAG_TRANSFORM, STORE_TRANSFORM_SIZE, &record);
        // The address of m11 stands for all six values, so PageTransform must keep them together
        // in this order.
        if (transform)
            result |= gst_CacheAxis(pdev->commandLayer, &transform->m11);
    } else if (transform) {
        result |= gst_SetAxis(pdev->commandLayer, &transform->m11);
    }
    return result != 0 ? -1 : 0;
}

INT job_EmitPagePlacement(Pdev *pdev)
{
    if (!pdev)
        return -1;
    PageTransform transform = {1, 0, 0, 1, 0, 0};
    INT result = 0;
    // While transforms are captured an identity goes in place of the current page transform,
    // leaving the real placement to be set at replay.
    if (!(pdev->jobState.capture & JOB_CAPTURE_TRANSFORM))
        result |= job_CurrentPageTransform(pdev, &transform);
    result |= job_EmitPageTransform(pdev, &transform);
    return result != 0 ? -1 : 0;
}

INT job_ShowPage(Pdev *pdev)
{
    if (!pdev || !(pdev->jobState.state & JOB_PAGE_BEGUN))
        return -1;
    // The record carries no data; its tag and its place among the other records are all the replay
    // needs.
    if (Captures(pdev, JOB_CAPTURE_SHOW | JOB_CAPTURE_SIDE))
        return och_AppendRecord(pdev->channel, STORE_TAG_SHOW_PAGE, 0, nullptr) != 0 ? -1 : 0;
    return gst_ShowPage(pdev->commandLayer) != 0 ? -1 : 0;
}

INT job_EndDevicePage(Pdev *pdev)
{
    if (!pdev || !(pdev->jobState.state & JOB_PAGE_BEGUN))
        return -1;
    if (Captures(pdev, JOB_CAPTURE_END | JOB_CAPTURE_SIDE))
        return och_AppendRecord(pdev->channel, STORE_TAG_END_PAGE, 0, nullptr) != 0 ? -1 : 0;
    return gst_EndPage(pdev->commandLayer) != 0 ? -1 : 0;
}

INT job_SetGraphicsMode(Pdev *pdev)
{
    if (!pdev)
        return -1;
    const JobOptions &o = pdev->jobOptions;
    // Either mode at -1 means the modes are not to be sent, as job_BuildJobOptionsNaming sets them
    // for stream versions without them.
    if (o.graphicsModeA == -1 || o.graphicsModeB == -1)
        return 0;
    // A value other than 1 is sent as 0. Stroke adjustment is then switched off whatever the two
    // modes are.
    INT result = gst_SetGraphicsMode(pdev->commandLayer, o.graphicsModeA == 1 ? 1 : 0, o.graphicsModeB == 1 ? 1 : 0);
    result |= gst_SetAdjustStroke(pdev->commandLayer, 0);
    return result != 0 ? -1 : 0;
}
