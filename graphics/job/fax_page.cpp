// The cover page of a fax job: a page of its own on A4 (or the job's output
// paper) with one page a sheet, its page setup and transform, the ready-made
// cover file or the form reference, and the cover texts; the paper saved for
// the cover pages of a broadcast; the cover file beside the driver; and the
// channel's cover writers, which put the bytes into the job stream.
#include "fax.h"
#include "job_seq.h"
#include "och.h"

#include "ddd.h"
#include "ddd_session.h"
#include "trc.h"
#include "utl_graphics.h"

#include <cstring>

namespace {

// The model paper of the cover page: A4.
const WORD kCoverPaperId = 9;
const SHORT kCoverPaperCode = 9;
// The model header field whose first string names the cover file.
const DWORD kFieldCoverFiles = 28;
// The cover file is read in chunks.
const DWORD kCoverChunk = 512;
// The resolution of the cover page's geometry.
const SHORT kCoverResolution = 600;

// The page geometry of the cover page, made from the job's.
PageGeometry CoverGeometry(const PageGeometry &job, const JobPaperRecord &a4)
{
    PageGeometry g = job;
    g.paper = a4;
    g.landscape = 0;
    g.duplexMode = 0;
    g.bindingEdge = 0;
    g.zoomOn = 0;
    g.pageOrder = 0;
    g.pagesPerSheet = 1;
    g.columns = 1;
    g.rows = 1;
    g.gridTurned = 0;
    g.sheetTurned = g.layoutLandscape;
    g.xResolution = kCoverResolution;
    g.yResolution = kCoverResolution;
    return g;
}

// 1 when the channel writes to the printer, where cover bytes may go.
bool WritesToPrinter(const Pdev *pdev)
{
    const OutputChannel *c = pdev->channel;
    return c && (c->mode == CHANNEL_PRINTER || c->mode == CHANNEL_PRINTER_AND_FILE) &&
           !(pdev->jobState.capture & JOB_CAPTURE_SIDE);
}

} // namespace

INT fax_GetCoverPaper(Pdev *pdev, JobPaperRecord *paper, BYTE *code, FLOAT *size)
{
    if (!pdev || !paper || !pdev->mainFile)
        return -1;
    void *record = nullptr;
    if (ddd_FetchRecord(DDD_FULL, pdev->mainFile, pdev->linkedFile, DDD_T_PAPER, kCoverPaperId, 0, &record) !=
            DDD_OK ||
        !record) {
        trc_Printf(TEXT("fax cover: the model has no A4 paper record"));
        return -1;
    }
    const PaperRecord *a4 = static_cast<const PaperRecord *>(record);
    *paper = JobPaperRecord{};
    paper->code = kCoverPaperCode;
    paper->width = static_cast<SHORT>(a4->size.cx);
    paper->height = static_cast<SHORT>(a4->size.cy);
    // The printable area: the record's own, or the paper within its margins.
    LONG printableWidth = a4->maxPrintable.cx, printableHeight = a4->maxPrintable.cy;
    if (printableWidth <= 0 || printableWidth > a4->size.cx)
        printableWidth = a4->size.cx - a4->marginLeftTop.cx - a4->marginRightBottom.cx;
    if (printableHeight <= 0 || printableHeight > a4->size.cy)
        printableHeight = a4->size.cy - a4->marginLeftTop.cy - a4->marginRightBottom.cy;
    paper->printableWidth = static_cast<SHORT>(printableWidth > 0 ? printableWidth : 0);
    paper->printableHeight = static_cast<SHORT>(printableHeight > 0 ? printableHeight : 0);
    paper->xOffset = static_cast<SHORT>((paper->width - paper->printableWidth + 1) / 2);
    paper->yOffset = static_cast<SHORT>((paper->height - paper->printableHeight + 1) / 2);
    paper->marginLeft = static_cast<SHORT>(a4->marginLeftTop.cx);
    paper->marginTop = static_cast<SHORT>(a4->marginLeftTop.cy);
    paper->marginRight = static_cast<SHORT>(a4->marginRightBottom.cx);
    paper->marginBottom = static_cast<SHORT>(a4->marginRightBottom.cy);
    if (code && size) {
        *code = static_cast<BYTE>(a4->libraryPaperCode & 0xFF);
        size[0] = 0;
        size[1] = 0;
    }
    ddd_ReleaseRecord(record);
    return 0;
}

INT fax_SaveCoverPaper(Pdev *pdev)
{
    if (!pdev)
        return -1;
    INT result = job_BuildPaperRecord(pdev, &pdev->settings, &pdev->faxCoverPaper);
    result |= job_GetPaperCode(pdev, &pdev->faxCoverPaper, &pdev->faxCoverPaperCode, pdev->faxCoverPaperSize);
    return result != 0 ? -1 : 0;
}

INT fax_EmitCoverPage(Pdev *pdev, const FaxRecipient *recipient)
{
    if (!pdev || !recipient || !pdev->channel)
        return -1;
    if (!WritesToPrinter(pdev)) {
        trc_Printf(TEXT("fax_EmitCoverPage: the channel does not go to the printer (mode %d)"), pdev->channel->mode);
        return -1;
    }
    // 1. The cover page's geometry.
    JobPaperRecord a4{};
    BYTE a4Code = 0;
    FLOAT a4Size[2] = {0, 0};
    if (fax_GetCoverPaper(pdev, &a4, &a4Code, a4Size) != 0)
        return -1;
    PageGeometry saved = pdev->pageGeometry;
    PageGeometry cover = CoverGeometry(saved, a4);
    DWORD savedCapture = pdev->jobState.capture;
    INT savedMode = pdev->jobState.pageMode;
    pdev->jobState.capture &= JOB_CAPTURE_STORE;
    pdev->jobState.state |= JOB_SIDE_ACTIVE;
    // 2. The output paper.
    JobPageSetup setup{};
    setup.colourKind = JOB_PAGE_KIND_MONOCHROME;
    setup.trayCode = 0;
    INT result = 0;
    if (pdev->faxQueue || pdev->faxCoverKind == FAX_COVER_FORM) {
        cover.outputPaper = a4;
        setup.paperCode = a4Code;
        FLOAT size[2] = {0, 0};
        // The A4 record's size in millimetres.
        size[0] = static_cast<FLOAT>(a4.width) / 10.0f;
        size[1] = static_cast<FLOAT>(a4.height) / 10.0f;
        setup.paperSize[0] = size[0];
        setup.paperSize[1] = size[1];
    } else if (pdev->faxBroadcast) {
        cover.outputPaper = pdev->faxCoverPaper;
        setup.paperCode = pdev->faxCoverPaperCode;
        setup.paperSize[0] = pdev->faxCoverPaperSize[0];
        setup.paperSize[1] = pdev->faxCoverPaperSize[1];
    } else {
        result |= job_BuildPaperRecord(pdev, &pdev->settings, &cover.outputPaper);
        result |= job_GetPaperCode(pdev, &cover.outputPaper, &setup.paperCode, setup.paperSize);
    }
    // 3. Page setup and graphics mode; the page is open.
    pdev->jobState.pageMode = JOB_PAGE_MODE_DRAWN;
    if (result == 0)
        result |= job_EmitPageSetup(pdev, &setup);
    if (result == 0)
        result |= job_SetGraphicsMode(pdev);
    pdev->jobState.state |= JOB_PAGE_OPEN;
    // 4. The form reference.
    if (result == 0 && pdev->faxCoverKind == FAX_COVER_FORM)
        result |= job_WriteCoverData(pdev);
    // 5. The cover geometry is the page's; its transform is set.
    pdev->pageGeometry = cover;
    PageTransform transform{1, 0, 0, 1, 0, 0};
    if (result == 0) {
        result |= job_PageTransformOnSheet(&transform, &cover, 0, 0);
        result |= job_EmitPageTransform(pdev, &transform);
    }
    // 6. The cover file.
    if (result == 0 && pdev->faxCoverKind == FAX_COVER_FILE)
        result |= job_CopyCoverFile(pdev);
    // 7. The transform again, then the texts.
    if (result == 0) {
        result |= job_EmitPageTransform(pdev, &transform);
        result |= job_WriteCoverText(pdev, recipient);
    }
    // 8. Show page and end page; the job's geometry back.
    if (result == 0) {
        result |= job_ShowPage(pdev);
        result |= job_EndDevicePage(pdev);
    }
    pdev->pageGeometry = saved;
    pdev->jobState.pageMode = savedMode;
    pdev->jobState.capture = savedCapture;
    pdev->jobState.state &= ~(JOB_SIDE_ACTIVE | JOB_PAGE_OPEN);
    if (result != 0)
        trc_Printf(TEXT("fax_EmitCoverPage: the cover page failed"));
    return result != 0 ? -1 : 0;
}

HANDLE fax_OpenCoverFile(Pdev *pdev)
{
    if (!pdev || !pdev->mainFile)
        return INVALID_HANDLE_VALUE;
    WCHAR *name = nullptr;
    if (ddd_GetHeaderString(pdev->mainFile, kFieldCoverFiles, 0, &name) != DDD_OK || !name) {
        trc_Printf(TEXT("fax_OpenCoverFile: the model names no cover file"));
        return INVALID_HANDLE_VALUE;
    }
    // The file lies beside the driver: a plain file name only.
    bool plain = name[0] != 0;
    for (const WCHAR *c = name; *c; c++)
        if (*c == u'\\' || *c == u'/' || *c == u':')
            plain = false;
    if (plain && name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0)))
        plain = false;
    HANDLE file = INVALID_HANDLE_VALUE;
    WCHAR *folder = plain ? utl_GetDriverDirectory(pdev->printer) : nullptr;
    if (folder) {
        size_t a = 0, b = 0;
        while (folder[a])
            a++;
        while (name[b])
            b++;
        if (a + b < MAX_PATH) {
            WCHAR path[MAX_PATH] = {};
            std::memcpy(path, folder, a * sizeof(WCHAR));
            std::memcpy(path + a, name, b * sizeof(WCHAR));
            file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                trc_Printf(TEXT("fax_OpenCoverFile: %s cannot be opened (error %u)"), path, GetLastError());
        }
        GlobalFree(folder);
    } else {
        trc_Printf(TEXT("fax_OpenCoverFile: %s is not a file beside the driver"), name);
    }
    GlobalFree(name);
    return file;
}

INT fax_ReadCoverFile(HANDLE *file, DWORD size, BYTE *buffer)
{
    if (!file || *file == INVALID_HANDLE_VALUE || !buffer)
        return 0;
    DWORD total = 0;
    while (total < size) {
        DWORD want = size - total < kCoverChunk ? size - total : kCoverChunk;
        DWORD got = 0;
        if (!ReadFile(*file, buffer + total, want, &got, nullptr) || got == 0) {
            CloseHandle(*file);
            *file = INVALID_HANDLE_VALUE;
            break;
        }
        total += got;
    }
    return static_cast<INT>(total);
}
