// The seams of the sequencer (see job.h): the job state bits, a record of the
// calls, injected failures; the document's output channel is made, opened,
// closed and destroyed by the channel steps.
#include "job.h"
#include "och.h"

#include "sto.h"
#include "trc.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

std::mutex g_lock;
std::vector<std::string> g_calls;
std::map<std::string, int> g_failIn;

// Records a call and answers whether it must fail.
bool Fails(const char *name)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back(name);
    auto found = g_failIn.find(name);
    if (found == g_failIn.end() || found->second <= 0)
        return false;
    if (--found->second == 0) {
        g_failIn.erase(found);
        return true;
    }
    return false;
}

} // namespace

INT job_PrepareDoc(Pdev *pdev, HANDLE printer)
{
    if (!pdev)
        return -1;
    // The job options from the settings block as it stands; a refused setting fails the document.
    job_ClearJobOptions(&pdev->jobOptions);
    CapabilitySet caps{};
    if (pdev->mainFile)
        ddd_GetCapabilityBits(pdev->mainFile, &caps);
    INT built = job_BuildJobOptions(&pdev->jobOptions, job_GetStreamVersion(pdev), &pdev->settings,
                                    pdev->deviceSettings, &caps);
    job_ClearPageGeometry(&pdev->pageGeometry);
    std::memset(&pdev->jobState, 0, sizeof pdev->jobState);
    if (built != 0) {
        trc_Printf(TEXT("job_PrepareDoc: the settings give no job options"));
        return -1;
    }
    pdev->jobOptions.printer = printer;
    pdev->jobOptions.printerAfter = 0;
    // A fax model's list comes again with the resend of this document.
    if (pdev->faxModel)
        fax_FreeRecipientList(pdev);
    if (Fails("job_PrepareDoc"))
        return -1;
    return job_CreateChannel(pdev);
}

INT job_Start(Pdev *pdev, const WCHAR *document, const WCHAR *output)
{
    (void)output;
    if (!pdev || (pdev->jobState.state & JOB_ABORTED))
        return -1;
    if (Fails("job_Start"))
        return -1;
    size_t i = 0;
    for (; document && document[i] && i < 260; i++)
        pdev->jobOptions.documentName[i] = document[i];
    pdev->jobOptions.documentName[i] = 0;
    if (job_OpenChannel(pdev) != 0)
        return -1;
    pdev->jobState.state |= JOB_OPEN;
    return 0;
}

INT job_SetJobId(Pdev *pdev, DWORD jobId)
{
    if (!pdev)
        return -1;
    pdev->jobId = jobId;
    return Fails("job_SetJobId") ? -1 : 0;
}

INT job_End(Pdev *pdev)
{
    if (Fails("job_End") || !pdev)
        return -1;
    DWORD state = pdev->jobState.state;
    pdev->jobState.state &= ~(JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE);
    INT closed = och_HasPrinter(pdev->channel) ? job_CloseJobChannel(pdev, 1) : 0;
    if ((state & JOB_ABORTED) || !(state & JOB_OPEN))
        return -1;
    // The settings the application escapes overrode get their values back.
    job_RestoreAppEscapeOverrides(pdev);
    return closed != 0 ? -1 : 0;
}

INT job_Abort(Pdev *pdev)
{
    if (Fails("job_Abort") || !pdev)
        return -1;
    DWORD state = pdev->jobState.state;
    pdev->jobState.state = (state & ~(JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE | JOB_PAGE_OPEN)) | JOB_ABORTED;
    if (och_HasPrinter(pdev->channel))
        job_CloseJobChannel(pdev, 0);
    return (state & JOB_ABORTED) || !(state & JOB_OPEN) ? -1 : 0;
}

INT job_Release(Pdev *pdev)
{
    Fails("job_Release");
    if (!pdev)
        return 0;
    // The job's objects that exist so far: the fax recipient list.
    fax_FreeRecipientList(pdev);
    pdev->jobState.state = 0;
    job_DestroyChannel(pdev);
    return 0;
}

INT job_MarkReset(Pdev *newPdev, Pdev *oldPdev)
{
    if (Fails("job_MarkReset") || !newPdev || !oldPdev)
        return -1;
    if ((oldPdev->jobState.state & JOB_ABORTED) || (newPdev->jobState.state & (JOB_ABORTED | JOB_PAGE_OPEN)))
        return -1;
    newPdev->jobState.state |= JOB_AFTER_RESET;
    return 0;
}

INT job_HasPageBegun(const Pdev *pdev)
{
    return pdev && (pdev->jobState.state & (JOB_OPEN | JOB_PAGE_BEGUN)) == (JOB_OPEN | JOB_PAGE_BEGUN);
}

INT job_EnsurePageOpen(Pdev *pdev)
{
    if (!pdev || (pdev->jobState.state & JOB_ABORTED) || !(pdev->jobState.state & JOB_OPEN))
        return -1;
    if (pdev->jobState.state & JOB_PAGE_OPEN)
        return 0;
    if (Fails("job_EnsurePageOpen"))
        return -1;
    return job_BeginPage(pdev);
}

INT job_BeginPage(Pdev *pdev)
{
    if (Fails("job_BeginPage") || !pdev)
        return -1;
    DWORD state = pdev->jobState.state;
    if ((state & JOB_ABORTED) || !(state & JOB_OPEN) || (state & JOB_PAGE_OPEN))
        return -1;
    // The first page loads the job settings; settings they refuse fail it.
    if (!(pdev->jobState.state & JOB_PAGE_BEGUN) &&
        job_LoadJobSettings(pdev, &pdev->settings, pdev->deviceSettings) != 0) {
        trc_Printf(TEXT("job_EnsurePageOpen: the job settings or the page layout are refused"));
        return -1;
    }
    // A new side takes its colour state from the colour override or the job options.
    if (!(pdev->jobState.state & JOB_SIDE_ACTIVE) && job_SetSideColour(pdev) != 0)
        return -1;
    pdev->jobState.state |= JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE | JOB_PAGE_OPEN;
    return 0;
}

INT job_SendPage(Pdev *pdev)
{
    if (Fails("job_SendPage"))
        return -1;
    INT result = job_EnsurePageOpen(pdev);
    if (!pdev)
        return -1;
    pdev->jobState.state &= ~(JOB_PAGE_OPEN | JOB_AFTER_RESET);
    if (result == 0)
        pdev->jobState.pagesEnded++;
    return result;
}

INT job_InitAppEscapeState(Pdev *pdev)
{
    if (Fails("job_InitAppEscapeState"))
        return -1;
    return job_InitAppEscapeSession(pdev);
}

INT job_FlushForAppImage(Pdev *pdev, const AppImageHeader *header)
{
    return Fails("job_FlushForAppImage") || !pdev || !header ? -1 : 1;
}

INT job_DrawAppImage(Pdev *pdev, const BYTE *input, const AppImageHeader *header, ULONG inputSize)
{
    (void)inputSize;
    return Fails("job_DrawAppImage") || !pdev || !input || !header ? -1 : 0;
}

INT fax_LoadRecipientList(Pdev *pdev, DWORD length, const BYTE *buffer)
{
    if (Fails("fax_LoadRecipientList") || !pdev)
        return -1;
    // The core checks the block (its name and its length for the count) and copies it.
    WORD count = 0;
    void *list = sto_GetFaxList(pdev->printer, 0, length, buffer, &count);
    if (!list)
        return -1;
    pdev->faxList = static_cast<FaxRecipientList *>(list);
    return 0;
}

INT fax_FreeRecipientList(Pdev *pdev)
{
    if (!pdev)
        return 0;
    if (pdev->faxList)
        GlobalFree(pdev->faxList);
    pdev->faxList = nullptr;
    return 0;
}

// ---- command-layer seams: to be dropped when the command layer lands ----

INT gst_SetAxis(CommandLayer *layer, const FLOAT axis[6])
{
    (void)layer;
    return Fails("gst_SetAxis") || !axis ? -1 : 0;
}

INT gst_InitClip(CommandLayer *layer)
{
    (void)layer;
    return Fails("gst_InitClip") ? -1 : 0;
}

// ---- end of the command-layer seams ----

std::vector<std::string> job_SeamCalls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_calls;
}

void job_ClearSeamCalls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
}

void job_FailSeam(const char *name, int count)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (count <= 0)
        g_failIn.erase(name);
    else
        g_failIn[name] = count;
}
