// The values of the per-page commands: colour kind and page mode, the tray's
// and the output paper's library codes, the paper size, the stored page-setup
// record. Reads the job records and the model description of the device
// record; writes pageMode and pageTray of the job state and the caller's records.
#include "job_page.h"

#include "ddd_session.h"

#include <cstring>

// Turns job options and the current sheet state into the codes and sizes that a page setup
// carries. The two setup builders zero the caller's record, call the kind, tray and paper
// functions in turn and OR their results, so one failure fails the whole setup while the other
// fields are still filled. The kind and tray functions also leave pageMode and pageTray in the job
// state, which job_FillStorePageSetup reads later, so it belongs after the builder for the same
// page. The other functions decide on blank backs and compute cell frame lines.
INT job_GetPageKind(Pdev *pdev)
{
    if (!pdev)
        return -1;
    pdev->jobState.pageMode = JOB_PAGE_MODE_DRAWN;
    switch (pdev->jobOptions.colourMode) {
    case 2: return JOB_PAGE_KIND_COLOUR;
    case 1: return JOB_PAGE_KIND_MONOCHROME;
    case 0:
        // Automatic colour: the side's decision; an undecided side prints monochrome.
        switch (pdev->jobState.sheetColour) {
        case 0:
        case 1: return JOB_PAGE_KIND_MONOCHROME;
        case 2: return JOB_PAGE_KIND_COLOUR;
        }
        return -1;
    }
    return -1;
}

INT job_GetBlankPageKind(Pdev *pdev)
{
    if (!pdev)
        return -1;
    pdev->jobState.pageMode =
        job_StreamAtLeast(pdev, JOB_STREAM_BLANK_PAGES) ? JOB_PAGE_MODE_BLANK : JOB_PAGE_MODE_BLANK_SHOWN;
    return pdev->jobOptions.colourMode != 0 ? JOB_PAGE_KIND_BLANK_FIXED : JOB_PAGE_KIND_MONOCHROME;
}

INT job_GetTrayCode(Pdev *pdev, SHORT tray, BYTE *code)
{
    if (code)
        *code = 0;
    if (!pdev)
        return -1;
    // Stored before the lookup, so the job state names this tray even when the call returns -1.
    pdev->jobState.pageTray = static_cast<WORD>(tray);
    if (!code || !pdev->mainFile)
        return -1;
    WORD value = static_cast<WORD>(tray);
    WORD type = 0;
    void *record = nullptr;
    WORD status = ddd_FindOption(DDD_FULL, pdev->mainFile, pdev->linkedFile, DDD_ITEM_SOURCE_A, &value, &type, &record);
    INT result = -1;
    // The type is checked before the cast because the lookup reports the record's type separately;
    // only the low byte of trayCode is kept, so 0x0102 gives 2.
    if (status == DDD_OK && record && type == DDD_T_SOURCE_A) {
        *code = static_cast<BYTE>(static_cast<SourceRecord *>(record)->trayCode & 0xFF);
        result = 0;
    }
    // Failed lookups and records of another type also pass through this release.
    ddd_ReleaseRecord(record);
    return result;
}

INT job_GetPaperCode(Pdev *pdev, const JobPaperRecord *paper, BYTE *code, FLOAT size[2])
{
    if (code)
        *code = 0;
    if (!pdev || !paper || !code || !size)
        return -1;
    // Paper sizes are held in tenths: a width of 2100 becomes 210.0. Both sizes are set before the
    // model is examined, so they are valid even with no model paper.
    size[0] = static_cast<FLOAT>(paper->width) / 10.0f;
    size[1] = static_cast<FLOAT>(paper->height) / 10.0f;
    const PaperRecord *model = pdev->outputPaper.modelPaper;
    // Having no model paper is not an error: the caller gets code 0 together with the size.
    if (!model || model->head.type != DDD_T_PAPER)
        return 0;
    *code = static_cast<BYTE>(model->libraryPaperCode & 0xFF);
    if (!model->size.cx || !model->size.cy || !model->maxSize.cx || !model->maxSize.cy)
        return -1;
    // A size range is a custom size; any other code names one fixed size.
    bool range = model->size.cx != model->maxSize.cx || model->size.cy != model->maxSize.cy;
    return range && *code != JOB_PAPER_CODE_CUSTOM ? -1 : 0;
}

INT job_NeedsBlankBack(Pdev *pdev, INT kind)
{
    if (!pdev || pdev->jobOptions.sidesPerSheet != 2)
        return 0;
    const JobOptions &o = pdev->jobOptions;
    const PageGeometry &g = pdev->pageGeometry;
    // A separator depends on its own tray alone; the current side, booklet and order options are
    // not consulted.
    if (kind == JOB_BACK_SEPARATOR)
        return job_CanPrintBackSide(pdev, &g.outputPaper, o.separatorTray) ? 1 : 0;
    if (pdev->jobState.sideOfSheet != 1 || !job_CanPrintBackSide(pdev, &g.outputPaper, g.tray) || o.booklet)
        return 0;
    if (o.reverseOrder)
        return 1;
    // With driver collation, the end of a copy needs a blank back only when the stream level is
    // below JOB_STREAM_DEVICE_BACKS.
    if (kind == JOB_BACK_END && o.driverCollate)
        return job_StreamAtLeast(pdev, JOB_STREAM_DEVICE_BACKS) ? 0 : 1;
    return 0;
}

INT job_GetMarkPen(const PageGeometry *geometry, JobMarkPen *pen)
{
    if (!geometry || !pen)
        return -1;
    INT rx = geometry->xResolution > 0 ? geometry->xResolution : 600;
    INT ry = geometry->yResolution > 0 ? geometry->yResolution : 600;
    // A quarter point in device dots, truncated: 600 dpi gives 2.08, so 2. Below 288 dpi the
    // result is 0.
    pen->dotsX = static_cast<INT>(static_cast<float>(rx) * 0.25f / 72.0f);
    pen->dotsY = static_cast<INT>(static_cast<float>(ry) * 0.25f / 72.0f);
    pen->lineWidth = (pen->dotsX + pen->dotsY + 1) / 2;
    // Half the pen, rounded up: 2 dots give 3.999 / 2, so 1, and 3 dots give 4.999 / 2, so 2.
    pen->insetX = static_cast<INT>((static_cast<float>(pen->dotsX) + 1.999f) / 2.0f);
    pen->insetY = static_cast<INT>((static_cast<float>(pen->dotsY) + 1.999f) / 2.0f);
    return 0;
}

INT job_CellFrameLines(Pdev *pdev, INT cells, JobLine *lines, INT capacity)
{
    JobMarkPen pen{};
    // Dividing the capacity, not multiplying cells, avoids overflow; a capacity of 7 admits one
    // cell.
    if (!pdev || cells < 0 || (cells > 0 && !lines) || capacity < 0 || cells > capacity / 4 ||
        job_GetMarkPen(&pdev->pageGeometry, &pen) != 0)
        return -1;
    const INT a = pen.insetX, b = pen.insetY;
    for (INT i = 0; i < cells; ++i) {
        INT r[4];
        // A failure here leaves the lines of earlier cells already written.
        if (job_CurrentCellRect(pdev, r, i) != 0)
            return -1;
        const INT left = r[0] + a, top = r[1] + b, right = r[2] - a, bottom = r[3] - b;
        JobLine *l = lines + 4 * i;
        // Each line starts where the previous one ended, closing the frame at the top left corner.
        l[0] = {left, top, left, bottom};
        l[1] = {left, bottom, right, bottom};
        l[2] = {right, bottom, right, top};
        l[3] = {right, top, left, top};
    }
    return 4 * cells;
}

INT job_CopyTransform(const PageTransform *from, PageTransform *to)
{
    if (!from || !to)
        return -1;
    *to = *from;
    return 0;
}

INT job_GetSidePageSetup(Pdev *pdev, JobPageSetup *setup)
{
    if (!pdev || !setup)
        return -1;
    std::memset(setup, 0, sizeof *setup);
    // Outside a begun page the caller gets a zeroed record and the job state stays unchanged.
    if (!(pdev->jobState.state & JOB_PAGE_BEGUN))
        return -1;
    INT result = 0;
    INT kind = job_GetPageKind(pdev);
    if (kind < 0)
        result = -1;
    else
        setup->colourKind = static_cast<WORD>(kind);
    result |= job_GetTrayCode(pdev, pdev->pageGeometry.tray, &setup->trayCode);
    result |= job_GetPaperCode(pdev, &pdev->pageGeometry.outputPaper, &setup->paperCode, setup->paperSize);
    return result;
}

INT job_GetBlankPageSetup(Pdev *pdev, SHORT tray, JobPageSetup *setup)
{
    if (!pdev || !setup)
        return -1;
    std::memset(setup, 0, sizeof *setup);
    INT result = 0;
    INT kind = job_GetBlankPageKind(pdev);
    if (kind < 0)
        result = -1;
    else
        setup->colourKind = static_cast<WORD>(kind);
    // The tray comes from the caller, while the paper is still that of the current page geometry.
    result |= job_GetTrayCode(pdev, tray, &setup->trayCode);
    result |= job_GetPaperCode(pdev, &pdev->pageGeometry.outputPaper, &setup->paperCode, setup->paperSize);
    return result;
}

INT job_FillStorePageSetup(const Pdev *pdev, const JobPageSetup *setup, StorePageSetup *record)
{
    if (!pdev || !setup || !record)
        return -1;
    std::memset(record, 0, sizeof *record);
    record->colourKind = static_cast<BYTE>(setup->colourKind);
    record->trayCode = setup->trayCode;
    record->paperCode = setup->paperCode;
    record->paperWidth = setup->paperSize[0];
    record->paperHeight = setup->paperSize[1];
    record->outputPaper = pdev->pageGeometry.outputPaper;
    // These come from the job state, not from setup, so a later kind or tray call would change
    // what is recorded.
    record->pageTray = pdev->jobState.pageTray;
    record->pageMode = pdev->jobState.pageMode;
    record->sideOfSheet = pdev->jobState.sideOfSheet;
    return 0;
}
