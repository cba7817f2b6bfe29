// The sequencer's steps on the document's output channel, with the device
// record: create and destroy, open on the job's printer or a RAW job, close,
// raw writes once the page has begun, and the end of the job copy.
#include "och.h"

#include "gdv.h"
#include "utl.h"

INT job_CreateChannel(Pdev *pdev)
{
    if (!pdev)
        return -1;
    pdev->jobState.capture = 0;
    // A channel left from a document that was never ended goes first.
    if (pdev->channel)
        job_DestroyChannel(pdev);
    pdev->channel = och_Create(utl_GetResourceModule());
    if (!pdev->channel)
        return -1;
    return och_Reset(pdev->channel);
}

INT job_DestroyChannel(Pdev *pdev)
{
    if (!pdev)
        return -1;
    pdev->jobState.capture = 0;
    INT result = och_Destroy(pdev->channel);
    pdev->channel = nullptr;
    return result;
}

INT job_OpenChannel(Pdev *pdev)
{
    if (!pdev)
        return -1;
    pdev->jobState.capture = 0;
    pdev->jobState.census.enabled = 0;
    pdev->jobState.census.count = 0;
    pdev->jobState.census.max = 0;
    return och_OpenOnJob(pdev->channel, pdev->jobOptions.printer, pdev->jobOptions.outputName,
                         pdev->jobOptions.documentName, pdev->jobOptions.printerAfter);
}

INT job_CloseChannel(Pdev *pdev, INT success)
{
    if (pdev && och_HasPrinter(pdev->channel))
        och_CloseOnJob(pdev->channel, success);
    return 0;
}

INT job_CloseJobChannel(Pdev *pdev, INT success)
{
    if (!pdev || !pdev->channel)
        return -1;
    if (pdev->channel->printer == pdev->jobOptions.printer)
        return och_CloseOnJob(pdev->channel, success);
    return och_CloseRawJob(pdev->channel, success);
}

INT job_OpenRawJob(Pdev *pdev)
{
    if (!pdev)
        return -1;
    return och_OpenRawJob(pdev->channel, pdev->jobOptions.printer, pdev->jobOptions.outputName,
                          pdev->jobOptions.documentName, pdev->jobOptions.printerAfter);
}

INT job_WriteRaw(Pdev *pdev, DWORD length, const void *bytes)
{
    if (!pdev || !(pdev->jobState.state & JOB_PAGE_BEGUN))
        return -1;
    return och_Write(pdev->channel, length, bytes) == -1 ? -1 : 0;
}

INT job_EndJobCopy(Pdev *pdev)
{
    if (pdev)
        och_EndJobCopy(pdev->channel);
    return 0;
}
