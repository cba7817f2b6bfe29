// The job and page sequencer: the document steps from DrvStartDoc to
// DrvEndDoc, pages grouped into sides of pagesPerSide pages and sides into
// sheets, the inserted, separator and trailing sheets, and the abort and
// clean-up of a failed job. Every step answers 0 or -1; the steps of one
// operation run one after another and their results are ORed.
#include "job_seq.h"
#include "job_replay.h"
#include "gdv_escape.h"
#include "och.h"
#include "pdl.h"

#include "draw/clr.h"
#include "draw/drw.h"
#include "draw/gst.h"

#include "ddd_session.h"
#include "itm.h"
#include "trc.h"
#include "utl.h"

#include <cstring>

namespace {

// The model header field that gives the command layer its job value.
const DWORD kHeaderJobValue = 6;
// The settings the sequencer reads itself.
const WORD kItemCellFrames = 1337;
const WORD kItemPosterMarks = 1285;

bool Has(const Pdev *pdev, DWORD bits)
{
    return (pdev->jobState.state & bits) == bits;
}


// The channel's close on the job's handle (or its RAW job); 0 without a printer.
INT CloseChannel(Pdev *pdev, INT success)
{
    if (!pdev->channel || !och_HasPrinter(pdev->channel))
        return 0;
    return job_CloseJobChannel(pdev, success);
}

// The cell frames of the side: the whole sheet as the axis, then four lines a cell.
INT job_DrawCellFrames(Pdev *pdev, INT cells)
{
    if (cells <= 0)
        return 0;
    JobLine lines[4 * 32];
    INT count = job_CellFrameLines(pdev, cells > 32 ? 32 : cells, lines, 4 * 32);
    if (count < 0)
        return -1;
    CommandLayer *layer = pdev->commandLayer;
    // The frames take the marks' whole pen, solid, not what the page drew with
    // last; the cache is off around them, and the axis and cache mode come back after.
    const DWORD cacheMode = gst_SetCacheMode(layer, 0);
    PageTransform sheet{};
    INT result = job_SheetTransform(pdev, &sheet);
    result |= job_EmitPageTransform(pdev, &sheet);
    JobMarkPen pen{};
    result |= job_GetMarkPen(&pdev->pageGeometry, &pen);
    result |= job_SetMarkPen(pdev, &pen, 0);
    for (INT i = 0; i < count; i++)
        result |= job_DrawLine(pdev, lines[i].x0, lines[i].y0, lines[i].x1, lines[i].y1);
    const PageTransform identity{1, 0, 0, 1, 0, 0};
    result |= job_EmitPageTransform(pdev, &identity);
    gst_SetCacheMode(layer, cacheMode);
    return result != 0 ? -1 : 0;
}

// Frees what job_Start made (each only when present): the colour context,
// the image spool with its work file and the image queue, the rotation
// buffer, the command layer.
INT FreeStartedObjects(Pdev *pdev)
{
    INT result = 0;
    clr_FreeRotateBuffer(static_cast<RotateBuffer *>(pdev->rotationBuffer));
    pdev->rotationBuffer = nullptr;
    if (pdev->colourContext && clr_FreeColourContext(&pdev->colourContext) != 0)
        result = -1;
    pdev->colourContext = nullptr;
    if (pdev->imageQueue || pdev->imageWorkFile) {
        WorkFile *work = static_cast<WorkFile *>(pdev->imageWorkFile);
        if (gst_DestroyImageSpool(&work, &pdev->imageQueue) != 0)
            result = -1;
        pdev->imageWorkFile = nullptr;
    }
    if (pdev->commandLayer && gst_Destroy(pdev->commandLayer) != 0)
        result = -1;
    pdev->commandLayer = nullptr;
    return result;
}

} // namespace

// ---- document level ----

INT job_PrepareDoc(Pdev *pdev, HANDLE printer)
{
    if (!pdev)
        return -1;
    // A document abandoned with ED_ABORTDOC keeps its job until the surface
    // goes; a new document on the record frees the objects job_Start would
    // otherwise take over, whose command layer still writes to the old channel.
    FreeStartedObjects(pdev);
    // A document starts from the settings: overrides that a job aborted (or
    // abandoned with ED_ABORTDOC) left forced are given back before the
    // options, the colour setup and the channel read them, as job_End does.
    INT restored = job_RestoreAppEscapeOverrides(pdev);
    job_ClearJobOptions(&pdev->jobOptions);
    CapabilitySet caps{};
    if (pdev->mainFile)
        ddd_GetCapabilityBits(pdev->mainFile, &caps);
    WORD refused = 0;
    INT built = job_BuildJobOptionsNaming(&pdev->jobOptions, job_GetStreamVersion(pdev), &pdev->settings,
                                          pdev->deviceSettings, &caps, &refused);
    job_ClearPageGeometry(&pdev->pageGeometry);
    std::memset(&pdev->jobState, 0, sizeof pdev->jobState);
    if (built != 0) {
        trc_Printf(TEXT("job_PrepareDoc: setting %u has a value the job options refuse"), refused);
        return -1;
    }
    pdev->jobState.state = 0;
    pdev->jobState.capture = 0;
    pdev->jobOptions.printer = printer;
    pdev->jobOptions.printerAfter = 0;
    // A fax model's list comes again with this document.
    INT result = restored;
    if (pdev->faxModel) {
        result |= fax_FreeRecipientList(pdev);
        fax_GetJobSettings(pdev);
    }
    pdev->jobState.capture = 0;
    result |= job_CreateChannel(pdev);
    return result != 0 ? -1 : 0;
}

INT job_Start(Pdev *pdev, const WCHAR *document, const WCHAR *output)
{
    // A job whose preparation failed has no channel to start on.
    if (!pdev || (pdev->jobState.state & JOB_ABORTED) || !pdev->channel)
        return -1;
    INT result = 0;
    // The command layer's kind is the model's job value, whatever the job-copy setting says.
    if (!pdev->commandLayer) {
        DWORD value = pdev->mainFile ? ddd_GetHeaderNumber(pdev->mainFile, kHeaderJobValue, 4, 0) : 0;
        pdev->commandLayer = gst_Create(pdev, value);
    }
    if (!pdev->commandLayer) {
        trc_Printf(TEXT("job_Start: no command layer (the model's job value is 0)"));
        result = -1;
    }
    if (!pdev->colourContext &&
        clr_SetupColour(&pdev->colourContext, &pdev->settings, pdev->deviceSettings, utl_GetResourceModule(),
                        pdev->printer) != 0) {
        trc_Printf(TEXT("job_Start: the colour context cannot be set up"));
        result = -1;
    }
    if (!pdev->imageQueue) {
        WorkFile *work = nullptr;
        if (gst_CreateImageSpool(&work, &pdev->imageQueue, &pdev->settings, utl_GetResourceModule()) != 0)
            result = -1;
        pdev->imageWorkFile = work;
    }
    // The buffer that large images are turned into when the job options ask
    // for rotated images. Without it images go out unturned, so a buffer that
    // cannot be made is no failure.
    if (pdev->jobOptions.imageRotation == 1 && !pdev->rotationBuffer) {
        pdev->rotationBuffer = clr_NewRotateBuffer();
        if (!pdev->rotationBuffer)
            trc_Printf(TEXT("job_Start: no memory for the rotation buffer; images go out unturned"));
    }
    pdev->jobState.state = JOB_OPEN;
    pdev->jobState.capture = 0;
    size_t i = 0;
    for (; document && document[i] && i < 260; i++)
        pdev->jobOptions.documentName[i] = document[i];
    pdev->jobOptions.documentName[i] = 0;
    for (i = 0; output && output[i] && i < 260; i++)
        pdev->jobOptions.outputName[i] = output[i];
    pdev->jobOptions.outputName[i] = 0;
    // The job attributes are started (a hook).
    result |= job_NoOp();
    if (result == 0) {
        pdev->jobState.capture = 0;
        job_InitCensus(&pdev->jobState.census, 0, 0, 0);
        result |= job_OpenChannel(pdev);
    }
    return result != 0 ? -1 : 0;
}

INT job_SetJobId(Pdev *pdev, DWORD jobId)
{
    if (!pdev)
        return -1;
    pdev->jobId = jobId;
    pdev->jobIdHigh = 0;
    return 0;
}

INT job_End(Pdev *pdev)
{
    if (!pdev || (pdev->jobState.state & JOB_ABORTED) || !(pdev->jobState.state & JOB_OPEN))
        return -1;
    INT result = 0;
    if (pdev->jobState.state & JOB_PAGE_OPEN) {
        result |= job_EndPage(pdev);
        if (pdev->jobState.state & JOB_PAGE_OPEN)
            return -1;
    }
    if (pdev->jobState.state & JOB_SIDE_ACTIVE) {
        result |= job_EndSide(pdev);
        if (pdev->jobState.state & JOB_SIDE_ACTIVE)
            return -1;
    }
    if (job_NeedsBlankBack(pdev, JOB_BACK_END))
        result |= job_CompleteSheet(pdev, 1);
    INT closed = 0;
    if (pdev->jobState.pagesEnded == 0) {
        job_DropPageStore(pdev);
        closed = CloseChannel(pdev, 1);
    } else if (pdev->jobState.capture & CAPTURE_STORE_OPEN) {
        // The held pages go out now, in the order and number the job asks for.
        const JobOptions &o = pdev->jobOptions;
        if (o.jobCopy) {
            result |= job_ReplayJobCopy(pdev);
        } else if (pdev->faxModel && pdev->faxBroadcast) {
            result |= job_FaxBroadcast(pdev);
        } else {
            result |= job_EndCaptureIfActive(pdev, pdev->jobState.sides);
            if (o.startAtEnd)
                result |= job_EmitJobStart(pdev, 0);
            result |= o.holdPages ? job_ReplayCopies(pdev) : job_ReplayBooklet(pdev);
            result |= job_EmitJobEnd(pdev);
        }
        result |= job_ClosePageStore(pdev);
        if (pdev->faxModel)
            result |= fax_DeleteDataFile(pdev);
        closed = CloseChannel(pdev, result == 0);
    } else {
        if (pdev->jobOptions.trailingSheet) {
            result |= job_ResetCommandLayer(pdev, 0);
            result |= job_EmitBlankPage(pdev, pdev->jobOptions.trailingTray);
        }
        result |= job_EmitJobEnd(pdev);
        if (pdev->faxModel)
            result |= fax_DeleteDataFile(pdev);
        closed = CloseChannel(pdev, result == 0);
    }
    result |= closed;
    result |= job_Cleanup(pdev);
    result |= job_RestoreAppEscapeOverrides(pdev);
    pdev->jobState.state &= ~(JOB_OPEN | JOB_PAGE_BEGUN);
    return result != 0 ? -1 : 0;
}

INT job_Release(Pdev *pdev)
{
    if (!pdev)
        return 0;
    pdev->jobOptions.printer = nullptr;
    pdev->jobState.state = 0;
    pdev->jobState.capture = 0;
    job_DestroyChannel(pdev);
    job_Cleanup(pdev);
    return 0;
}

INT job_Abort(Pdev *pdev)
{
    if (!pdev || (pdev->jobState.state & JOB_ABORTED) || !(pdev->jobState.state & JOB_OPEN))
        return -1;
    pdev->jobState.state |= JOB_ABORTED;
    // The store's work file holds the document: it goes with the job.
    INT result = job_DropPageStore(pdev);
    result |= CloseChannel(pdev, 0);
    result |= job_Cleanup(pdev);
    pdev->jobState.state &= ~(JOB_OPEN | JOB_PAGE_BEGUN);
    return result != 0 ? -1 : 0;
}

INT job_Cleanup(Pdev *pdev)
{
    if (!pdev)
        return -1;
    INT result = FreeStartedObjects(pdev);
    gdv_FreeHeaderTable(static_cast<HeaderTableCopy *>(pdev->headerTable));
    pdev->headerTable = nullptr;
    INT fax = 0;
    if (pdev->faxModel)
        fax = fax_FreeRecipientList(pdev, TRUE);
    // The job attributes are freed (a hook).
    result |= job_NoOp();
    if (pdev->appData)
        GlobalFree(pdev->appData);
    pdev->appData = nullptr;
    pdev->appDataSize = 0;
    pdev->uiAttached = 0;
    return pdev->faxModel ? fax : result;
}

INT job_MarkReset(Pdev *newPdev, Pdev *oldPdev)
{
    if (!newPdev || !oldPdev)
        return -1;
    if ((oldPdev->jobState.state & JOB_ABORTED) || (newPdev->jobState.state & (JOB_ABORTED | JOB_PAGE_OPEN)))
        return -1;
    newPdev->jobState.state |= JOB_AFTER_RESET;
    return 0;
}

INT job_HasPageBegun(const Pdev *pdev)
{
    return pdev && Has(pdev, JOB_OPEN | JOB_PAGE_BEGUN) ? 1 : 0;
}

// ---- page level ----

INT job_EnsurePageOpen(Pdev *pdev)
{
    if (!pdev || (pdev->jobState.state & JOB_ABORTED) || !(pdev->jobState.state & JOB_OPEN))
        return -1;
    if (job_IsStampPass(pdev))
        return 0;
    if (!(pdev->jobState.state & JOB_PAGE_OPEN)) {
        INT begun = job_BeginPage(pdev);
        if (begun != 0)
            return begun;
    }
    if (!(pdev->jobState.state & JOB_PAGE_OPEN))
        return -1;
    return job_CheckEarlyReplay(pdev);
}

INT job_BeginPage(Pdev *pdev)
{
    if (!pdev || (pdev->jobState.state & JOB_ABORTED) || !pdev->commandLayer)
        return -1;
    if (!(pdev->jobState.state & JOB_OPEN) || (pdev->jobState.state & JOB_PAGE_OPEN))
        return -1;
    INT result = 0;
    if (!(pdev->jobState.state & JOB_PAGE_BEGUN)) {
        result = job_BeginFirstPage(pdev);
        if (pdev->jobState.state & JOB_ABORTED)
            return -1;
    }
    if (pdev->faxModel && pdev->faxQueue)
        return result;
    INT steps = job_RefreshGeometry(pdev);
    if (steps == 0 && !(pdev->jobState.state & JOB_SIDE_ACTIVE))
        steps |= job_BeginSide(pdev);
    if (steps == 0)
        steps |= job_OpenPage(pdev);
    if (steps != 0) {
        job_Abort(pdev);
        return -1;
    }
    return result;
}

const WCHAR *job_StoredJobOption(const Pdev *pdev)
{
    const JobOptions &o = pdev->jobOptions;
    if (pdev->faxModel && pdev->faxBroadcast)
        return TEXT("a fax broadcast");
    if (o.jobCopy)
        return TEXT("the job copy");
    if (o.booklet)
        return TEXT("booklet");
    if (o.poster)
        return TEXT("poster");
    if (o.holdPages)
        return TEXT("held pages (holdPages)");
    if (o.colourMode == 0)
        return TEXT("automatic colour");
    return nullptr;
}

INT job_BeginFirstPage(Pdev *pdev)
{
    if (!pdev || (pdev->jobState.state & JOB_ABORTED) || !(pdev->jobState.state & JOB_OPEN))
        return -1;
    if ((pdev->jobState.capture & (JOB_CAPTURE_STORE | JOB_CAPTURE_SIDE)) == (JOB_CAPTURE_STORE | JOB_CAPTURE_SIDE))
        return -1;
    pdev->jobState.state |= JOB_PAGE_BEGUN;
    WORD refused = 0;
    INT result = job_LoadJobSettingsNaming(pdev, &pdev->settings, pdev->deviceSettings, &refused);
    if (result != 0)
        trc_Printf(TEXT("job_BeginFirstPage: setting %u has a value the job refuses"), refused);
    std::memcpy(&pdev->snapshot, &pdev->settings, sizeof pdev->snapshot);
    if (pdev->faxModel)
        fax_GetJobSettings(pdev);
    if (result == 0) {
        result |= job_ResetCommandLayer(pdev, 1);
        if (pdev->jobOptions.jobCopy) {
            pdev->jobOptions.holdPages = 1;  // the job start goes out with the job copy
        } else if (pdev->faxModel && pdev->faxBroadcast) {
            // Each recipient gets its job start and cover page at the end of the document.
            result |= fax_SaveCoverPaper(pdev);
            pdev->jobOptions.holdPages = 1;
        } else {
            if (!pdev->jobOptions.bktp)
                result |= job_EmitJobStart(pdev, 0);
            if (result == 0 && pdev->faxModel && pdev->faxCover)
                result |= job_EmitFaxCover(pdev);
        }
        if (result == 0 && pdev->jobOptions.separatorMode == 2 && !pdev->jobOptions.holdPages) {
            result |= job_EmitBlankPage(pdev, pdev->jobOptions.separatorTray);
            result |= job_EmitSeparatorBack(pdev);
        }
    }
   
    if (result != 0) {
        job_Abort(pdev);
        return -1;
    }
    return 0;
}

INT job_EmitFaxCover(Pdev *pdev)
{
    FaxRecipient *recipient = static_cast<FaxRecipient *>(GlobalAlloc(GPTR, sizeof(FaxRecipient)));
    if (!recipient)
        return -1;
    INT result = fax_GetRecipient(pdev, 0, recipient);
    if (result == 0)
        result = fax_EmitCoverPage(pdev, recipient);
    // On a fax queue the cover page is the job's page.
    if (result == 0 && pdev->faxQueue)
        pdev->jobState.pagesEnded++;
    GlobalFree(recipient);
    return result;
}

INT job_RefreshGeometry(Pdev *pdev)
{
    if (!(pdev->jobState.state & JOB_AFTER_RESET))
        return 0;
    INT landscape = 0, custom = 0;
    INT result = job_BuildPageGeometry(pdev, &pdev->settings, &pdev->pageGeometry, &landscape, &custom);
    pdev->pageGeometry.landscape = landscape;
    pdev->jobState.customPaper = custom ? 1 : 0;
    if (result == 0 && custom && pdev->jobOptions.outputFollowsPaper)
        result |= job_BuildPaperRecord(pdev, &pdev->settings, &pdev->pageGeometry.outputPaper);
    return result != 0 ? -1 : 0;
}

INT job_SendPage(Pdev *pdev)
{
    if (!pdev || (pdev->jobState.state & JOB_ABORTED) || !pdev->commandLayer)
        return -1;
    if (pdev->faxModel && pdev->faxQueue) {
        // The first page begins once; later pages are neither counted nor emitted.
        if (pdev->jobState.pagesEnded == 0 && !(pdev->jobState.state & JOB_PAGE_BEGUN))
            job_BeginFirstPage(pdev);
        return 0;
    }
    INT result = job_EndPage(pdev);
    if (result != 0) {
        job_Abort(pdev);
        return -1;
    }
    return 0;
}

// ---- sides and sheets ----

INT job_OpenPage(Pdev *pdev)
{
    if (pdev->jobState.state & JOB_PAGE_OPEN)
        return -1;
    pdev->jobState.state |= JOB_PAGE_OPEN;
    if (job_IsUnclippedPass(pdev))
        pdev->jobState.unclippedPage = 1;
    INT result = job_EmitPagePlacement(pdev);
    result |= job_SetGraphicsMode(pdev);
    return result != 0 ? -1 : 0;
}

INT job_EndPage(Pdev *pdev)
{
    if (!(pdev->jobState.state & JOB_PAGE_OPEN)) {
        // A page nothing was drawn on: dropped when blank pages are skipped, else printed empty.
        if (pdev->jobOptions.skipBlankPages)
            return 0;
        INT opened = job_EnsurePageOpen(pdev);
        if (opened != 0)
            return opened;
    }
    pdev->jobState.state &= ~(JOB_PAGE_OPEN | JOB_AFTER_RESET);
    // A side that cannot be ended fails the page, so that the job is stopped.
    if (job_CountPage(pdev))
        return job_EndSide(pdev);
    return 0;
}

INT job_CountPage(Pdev *pdev)
{
    JobState &s = pdev->jobState;
    bool full = s.pagesOnSide + 1 >= pdev->jobOptions.pagesPerSide;
    s.pagesEnded++;
    s.pagesOnSide++;
    return full ? 1 : 0;
}

INT job_CountSide(Pdev *pdev)
{
    JobState &s = pdev->jobState;
    s.pagesOnSide = 0;
    s.sides++;
    s.sideOfSheet++;
    if (static_cast<SHORT>(s.sideOfSheet) >= pdev->jobOptions.sidesPerSheet) {
        s.sheets++;
        s.sideOfSheet = 0;
    }
    s.unclippedPage = 0;
    return 1;
}

INT job_BeginSide(Pdev *pdev)
{
    if (pdev->jobState.state & (JOB_SIDE_ACTIVE | JOB_PAGE_OPEN))
        return -1;
    INT result = 0;
    JobOptions &o = pdev->jobOptions;
    if (o.insertSheets) {
        for (SHORT &before : o.insertBefore) {
            if (before == 0 || before != static_cast<SHORT>(pdev->jobState.sheets + 1))
                continue;
            result |= job_ResetCommandLayer(pdev, 0);
            result |= job_EmitBlankPage(pdev, o.insertTray);
            if (!job_StreamAtLeast(pdev, JOB_STREAM_DEVICE_BACKS) && job_NeedsBlankBack(pdev, JOB_BACK_SEPARATOR))
                result |= job_EmitBlankPage(pdev, o.insertTray);
            before = 0;
        }
    }
    pdev->jobState.state |= JOB_SIDE_ACTIVE;
    result |= job_SetSideColour(pdev);
    result |= job_ResetCommandLayer(pdev, 0);
    if (pdev->jobState.pagesOnSide != 0) {
        result = -1;
    } else {
        bool changed = false;
        if (o.trayPerSide || o.separatorMode == 1) {
            SHORT tray = pdev->pageGeometry.tray;
            result |= job_ChooseTray(pdev, &pdev->settings, &tray);
            if (tray != pdev->pageGeometry.tray) {
                pdev->pageGeometry.tray = tray;
                changed = true;
            }
        }
        PageGeometry &g = pdev->pageGeometry;
        if (o.outputFollowsPaper && !job_SamePaper(&g.outputPaper, &g.paper)) {
            if (!pdev->jobState.customPaper)
                g.outputPaper = g.paper;
            changed = true;
        }
        if (changed)
            result |= job_CompleteSheet(pdev, job_NeedsBlankBack(pdev, JOB_BACK_PLAIN));
    }
    // The side's capture, by the job options.
    if (o.poster) {
        result |= job_CapturePosterSide(pdev);
    } else if (o.booklet) {
        if (!(pdev->jobState.capture & CAPTURE_STORE_OPEN))
            result |= job_OpenBookletStore(pdev);
        result |= job_CaptureBookletSide(pdev);
    } else if (o.colourMode != 0) {
        if (o.holdPages)
            result |= job_CaptureHeldSide(pdev);
    } else {
        result |= job_CaptureSheetSide(pdev);
    }
    result |= job_SetupSidePage(pdev);
    return result != 0 ? -1 : 0;
}

INT job_EndSide(Pdev *pdev)
{
    if (pdev->jobState.state & JOB_PAGE_OPEN)
        return -1;
    INT result = 0;
    // The poster marks come first, then the cell frames.
    if (pdev->jobOptions.poster && job_RecordItem(pdev, kItemPosterMarks))
        result |= job_DrawPosterMarks(pdev);
    if (job_RecordItem(pdev, kItemCellFrames)) {
        INT cells = pdev->jobState.pagesOnSide - (pdev->jobState.unclippedPage ? 1 : 0);
        result |= job_DrawCellFrames(pdev, cells);
    }
    // Every side shows and ends its page, the job copy's too: its sides are
    // replayed into the copy one after another, each a whole page.
    result |= job_ShowPage(pdev);
    result |= job_EndDevicePage(pdev);
    if (pdev->jobState.capture & CAPTURE_PAGE) {
        const JobOptions &o = pdev->jobOptions;
        // Held sides (posters and booklets too) wait for the end of the document.
        if (o.holdPages)
            result |= job_EndHeldSide(pdev);
        else if (o.poster)
            result |= job_EndPosterSide(pdev);
        else if (o.booklet)
            result |= job_EndBookletSide(pdev);
        else if (o.colourMode == 0)
            result |= job_ReplayHeldSheet(pdev);
    }
    job_CountSide(pdev);
    pdev->jobState.state &= ~JOB_SIDE_ACTIVE;
    return result != 0 ? -1 : 0;
}

INT job_CompleteSheet(Pdev *pdev, INT force)
{
    if (pdev->jobOptions.reverseOrder)
        force = 1;
    if (pdev->jobState.sideOfSheet == 0)
        return 0;
    INT result = 0;
    const bool held = pdev->jobOptions.holdPages != 0;
    if (held) {
        // The blank side is held like the others, in its place.
        if (!(pdev->jobState.capture & CAPTURE_STORE_OPEN))
            return -1;
        const JobOptions &o = pdev->jobOptions;
        result |= job_BeginPageCapture(pdev, pdev->jobState.sides, pdev->jobState.sheetColour, CAPTURE_KIND_HELD,
                                       o.censusOn ? 1 : 0, static_cast<WORD>(o.censusMax),
                                       o.censusCountWhite ? 1 : 0);
        result |= job_SetStoredPageGeometry(pdev, pdev->jobState.sides);
    }
    if (force)
        result |= job_EmitBlankPage(pdev, pdev->pageGeometry.tray);
    if (held)
        result |= job_EndCaptureIfActive(pdev, pdev->jobState.sides);
    job_CountSide(pdev);
    return result != 0 ? -1 : 0;
}

INT job_ResetCommandLayer(Pdev *pdev, INT force)
{
    CommandLayer *layer = pdev->commandLayer;
    if (!layer)
        return -1;
    if (force || pdev->jobOptions.resetEverySide) {
        gst_ClearCache(layer);
        const JobOptions &o = pdev->jobOptions;
        DWORD stored = (o.poster || o.booklet || o.reverseOrder || o.extraHold) ? 1 : 0;
        gst_SetResetMode(layer, 1, stored);
    }
    return gst_ResetCache(layer) != 0 ? -1 : 0;
}

INT job_EmitSeparatorBack(Pdev *pdev)
{
    if (job_StreamAtLeast(pdev, JOB_STREAM_DEVICE_BACKS))
        return 0;
    if (job_NeedsBlankBack(pdev, JOB_BACK_SEPARATOR))
        return job_EmitBlankPage(pdev, pdev->jobOptions.separatorTray);
    return 0;
}
