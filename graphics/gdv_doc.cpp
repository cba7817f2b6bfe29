// The document and page calls: DrvStartDoc, DrvStartPage, DrvSendPage,
// DrvEndDoc, with the device flags they keep around the sequencer.
#include "gdv_body.h"
#include "job/job.h"
#include "pdl.h"

#include "draw/drw.h"

namespace {

// The record of a surface; null (ERROR_INVALID_PARAMETER) for a bad one.
Pdev *RecordOf(SURFOBJ *so)
{
    Pdev *pdev = reinterpret_cast<Pdev *>(so->dhpdev);
    if (!gdv_IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return pdev;
}

} // namespace

BOOL gdv_StartDoc(SURFOBJ *so, LPWSTR docName, DWORD jobId)
{
    if (!so)
        return FALSE;
    Pdev *pdev = RecordOf(so);
    if (!pdev)
        return FALSE;
    pdev->flags |= PDEV_DOC_STARTED;
    // A record made by a reset continues the document moved over from the old one.
    if (pdev->flags & PDEV_AFTER_RESET)
        return TRUE;
    // A session left by a document that was never ended goes before its channel is made anew.
    pdl_CloseSession(pdev->channel);
    INT result = job_PrepareDoc(pdev, pdev->printer);
    result |= job_Start(pdev, docName, nullptr);
    result |= job_SetJobId(pdev, jobId);
    pdev->flags &= ~(PDEV_PAGE_STARTED | PDEV_PAGE_OPEN);
    result |= pdl_OpenSession(pdev);
    if (result != 0) {
        pdev->flags |= PDEV_JOB_FAILED;
        return FALSE;
    }
    return TRUE;
}

BOOL gdv_StartPage(SURFOBJ *so)
{
    if (!so)
        return FALSE;
    Pdev *pdev = RecordOf(so);
    if (!pdev || (pdev->flags & PDEV_JOB_FAILED))
        return FALSE;
    if (pdev->flags & PDEV_PAGE_OPEN)
        return TRUE;
    if (!job_HasPageBegun(pdev))
        pdev->flags |= PDEV_PAGE_STARTED;
    drw_ResetClipState(pdev);
    pdev->flags |= PDEV_PAGE_OPEN;
    pdev->flags &= ~PDEV_AFTER_RESET;
    return TRUE;
}

BOOL gdv_SendPage(SURFOBJ *so)
{
    if (!so)
        return FALSE;
    Pdev *pdev = RecordOf(so);
    if (!pdev)
        return FALSE;
    INT flushed = 0;
    if (!(pdev->jobState.state & JOB_ABORTED))
        flushed = drw_FlushImageQueue(pdev, 1);
    INT sent = job_SendPage(pdev);
    pdev->flags &= ~PDEV_PAGE_OPEN;
    return flushed == 0 && sent == 0;
}

BOOL gdv_EndDoc(SURFOBJ *so, FLONG flags)
{
    if (!so)
        return FALSE;
    Pdev *pdev = RecordOf(so);
    if (!pdev)
        return FALSE;
    // An aborted document keeps its channel, session and job records until the
    // surface or the record is disabled. A job that could not be ended (or was
    // aborted by a failure) fails the call.
    BOOL ended = TRUE;
    if (flags != ED_ABORTDOC) {
        if ((pdev->flags & PDEV_PAGE_STARTED) && job_End(pdev) != 0)
            ended = FALSE;
        // The session goes with its channel, also when no page was started.
        pdl_CloseSession(pdev->channel);
        job_Release(pdev);
    }
    pdev->flags &= ~(PDEV_DOC_STARTED | PDEV_PAGE_STARTED | PDEV_AFTER_RESET);
    return ended;
}
