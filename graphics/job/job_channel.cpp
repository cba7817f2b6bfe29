// The sequencer's steps on the document's output channel, with the device
// record: create and destroy, open on the job's printer or a RAW job, close,
// raw writes once the page has begun, the end of the job copy, and the fax
// cover page's writers (form reference, cover file, cover texts).
#include "fax.h"
#include "job_seq.h"
#include "och.h"

#include "gdv.h"
#include "utl.h"

namespace {

// The cover file goes out in pieces.
const DWORD kCoverPiece = 16384;

}  // namespace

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

// ---- the fax cover page's writers ----

INT job_WriteCoverData(Pdev *pdev)
{
    if (!pdev)
        return -1;
    INT size = fax_DocNameSize(pdev);
    if (size <= 0)
        return size;
    BYTE *buffer = static_cast<BYTE *>(GlobalAlloc(GPTR, static_cast<SIZE_T>(size)));
    if (!buffer)
        return -1;
    INT length = fax_BuildDocNameRecord(pdev, buffer, static_cast<DWORD>(size));
    INT result = length > 0 ? job_WriteRaw(pdev, static_cast<DWORD>(length), buffer) : -1;
    GlobalFree(buffer);
    return result != 0 ? -1 : 0;
}

INT job_CopyCoverFile(Pdev *pdev)
{
    if (!pdev)
        return -1;
    HANDLE file = fax_OpenCoverFile(pdev);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    BYTE *piece = static_cast<BYTE *>(GlobalAlloc(GPTR, kCoverPiece));
    if (!piece) {
        CloseHandle(file);
        return -1;
    }
    INT result = 0;
    while (file != INVALID_HANDLE_VALUE) {
        INT got = fax_ReadCoverFile(&file, kCoverPiece, piece);
        if (got <= 0)
            break;
        // After a failed write the rest is still read, so the file is closed at its end.
        if (result == 0 && job_WriteRaw(pdev, static_cast<DWORD>(got), piece) != 0)
            result = -1;
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    GlobalFree(piece);
    return result;
}

INT job_WriteCoverText(Pdev *pdev, const FaxRecipient *recipient)
{
    if (!pdev || !recipient)
        return -1;
    CoverSettings settings{};
    FaxDialPrefixes prefixes{};
    JobPaperRecord a4{};
    if (fax_ReadCoverSettings(pdev, &settings) != 0 || fax_GetCoverPaper(pdev, &a4, nullptr, nullptr) != 0 ||
        fax_ReadDialPrefixes(pdev, &prefixes) != 0)
        return -1;
    INT size = fax_CoverTextSize(recipient, &settings, &prefixes);
    if (size <= 0)
        return -1;
    BYTE *buffer = static_cast<BYTE *>(GlobalAlloc(GPTR, static_cast<SIZE_T>(size)));
    if (!buffer)
        return -1;
    INT result = -1;
    // The bytes after the records stay zero, which the page stream's reader skips as fill.
    if (fax_BuildCoverRecords(recipient, &settings, &prefixes, pdev, &a4, buffer, static_cast<DWORD>(size)) >= 0)
        result = job_WriteRaw(pdev, static_cast<DWORD>(size), buffer) != 0 ? -1 : 0;
    GlobalFree(buffer);
    return result;
}
