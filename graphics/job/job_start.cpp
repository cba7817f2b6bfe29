// Job start and end blocks: the header from the user-interface module's table
// or built here from the settings snapshot, the PCL XL stream header line
// after it, the @BKTP value, the trailer, and the user name of a header built
// here. Reads the device record, its model files and the registry; writes only
// the caller's block.
#include "job_start.h"

#include "gdv_escape.h"
#include "job.h"
#include "och.h"
#include "pdl.h"

#include "ddd_session.h"
#include "jhd.h"
#include "trc.h"

#include <cstring>

namespace {

// The machine's default logon, read for jobs of the system account.
const WCHAR kWinlogonKey[] = TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon");
const WCHAR kDefaultUserName[] = TEXT("DefaultUserName");
const WCHAR kSystemAccount[] = TEXT("SYSTEM");

// Settings of the job start: raster smoothing (a flag), whether the pattern
// resolution is the DEVMODE's print quality (a byte, 1 for yes), and the
// pattern resolution of its own (a word).
const WORD kItemSmoothing = 1316;
const WORD kItemPatternFromDevmode = 386;
const WORD kItemPatternResolution = 348;
// The smoothing value for raster smoothing on.
const INT kSmoothingOn = 2;

// The universal exit's length (ESC "%-12345X").
const DWORD kUelLength = 9;


bool HasAttributeLines(ModelFile *mainFile)
{
    return mainFile && ddd_HasCapability(mainFile, JHF_ATTRIBUTE_LINES);
}

bool SameText(const WCHAR *a, const WCHAR *b)
{
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// Copies at most JOB_USER_NAME_CHARS characters of count (up to a zero) and ends them.
void CopyName(WCHAR *name, const WCHAR *from, DWORD count)
{
    DWORD i = 0;
    for (; i < count && i < JOB_USER_NAME_CHARS && from[i]; ++i)
        name[i] = from[i];
    name[i] = 0;
}

// The end-of-job line of the trailer, by the model's header mode.
const CHAR *EndOfJobLine(Pdev *pdev)
{
    return HasAttributeLines(pdev->mainFile) ? JOB_EOJ_ATTRIBUTES : JOB_EOJ_PLAIN;
}

// The trailer is written in two parts with the attribute trailer, else in one.
DWORD TrailerParts(const Pdev *pdev)
{
    return pdev->jobOptions.attributeTrailer ? 2u : 1u;
}

DWORD TrailerBytes(Pdev *pdev)
{
    DWORD text = kUelLength + static_cast<DWORD>(std::strlen(EndOfJobLine(pdev))) + 1;
    return text + JOB_TRAILER_SPARE * TrailerParts(pdev) + sizeof(JobBlockHead);
}

// The @BKTP value of the pages ended so far.
WORD BktpValue(const Pdev *pdev)
{
    INT sides = job_BookletSideCount(0, static_cast<INT>(pdev->jobState.pagesEnded) - 1,
                                     pdev->jobOptions.coverOneSided);
    return static_cast<WORD>(sides < 0 ? 0 : (sides > 0xFFFF ? 0xFFFF : sides));
}

// The record's header table, or null.
const HeaderTableCopy *Table(const Pdev *pdev)
{
    return static_cast<const HeaderTableCopy *>(pdev->headerTable);
}

// Entry recipient of the table, checked: the index below the count and the
// length within the bound. Null (with a trace line) when either fails.
const BYTE *TableEntry(const HeaderTableCopy *table, DWORD recipient, DWORD *length)
{
    if (recipient >= table->count) {
        trc_Printf(TEXT("job header: recipient %u is not in the table of %u"), recipient, table->count);
        return nullptr;
    }
    const BYTE *text = gdv_HeaderEntry(table, recipient, length);
    if (!text || *length > table->bound) {
        trc_Printf(TEXT("job header: entry %u is longer than the bound %u"), recipient, table->bound);
        return nullptr;
    }
    return text;
}

INT HeaderBlockSize(Pdev *pdev, DWORD recipient, DWORD *bytes)
{
    ULONGLONG line = static_cast<ULONGLONG>(job_FormatStreamHeader(pdev, nullptr));
    ULONGLONG need = 0;
    if (const HeaderTableCopy *table = Table(pdev)) {
        DWORD length = 0;
        if (!TableEntry(table, recipient, &length))
            return -1;
        need = length + line + sizeof(JobBlockHead);
    } else {
        INT bound = jhd_GetHeaderSize(pdev->mainFile, pdev->linkedFile);
        if (bound < 0)
            return -1;
        need = static_cast<ULONGLONG>(bound) + line + sizeof(JobBlockHead) + 1;
    }
    if (need > 0x7FFFFFFFu)
        return -1;
    *bytes = static_cast<DWORD>(need);
    return 0;
}

// The header text of entry recipient with the @BKTP value filled in; its length or -1.
INT FillFromTable(Pdev *pdev, const HeaderTableCopy *table, DWORD recipient, CHAR *payload, DWORD room)
{
    DWORD length = 0;
    const BYTE *text = TableEntry(table, recipient, &length);
    if (!text || length > room)
        return -1;
    std::memcpy(payload, text, length);
    if (pdev->jobOptions.bktp && job_FillBktpPlaceholder(pdev->mainFile, pdev->linkedFile, BktpValue(pdev),
                                                         table->placeholders[recipient], payload, length) != 1) {
        trc_Printf(TEXT("job header: the placeholder of entry %u is not inside it"), recipient);
        return -1;
    }
    return static_cast<INT>(length);
}

// The fax recipients whose entry lines a header built here carries: on a fax
// model not going to a fax queue, the recipient of a broadcast or all of the
// held list (read from the printer's list when none came); else none.
const FaxEntryRange *FaxEntries(Pdev *pdev, DWORD recipient, FaxEntryRange *range)
{
    if (!pdev->faxModel || pdev->faxQueue)
        return nullptr;
    if (!pdev->faxList && fax_LoadRecipientList(pdev, 0, nullptr) != 0)
        return nullptr;
    const BYTE *list = reinterpret_cast<const BYTE *>(pdev->faxList);
    WORD held = static_cast<WORD>(list[16] | (list[17] << 8));
    WORD count = pdev->faxRecipients < held ? pdev->faxRecipients : held;
    if (pdev->faxBroadcast) {
        if (recipient >= held)
            return nullptr;
        range->first = range->last = static_cast<WORD>(recipient);
    } else {
        if (count == 0)
            return nullptr;
        range->first = 0;
        range->last = static_cast<WORD>(count - 1);
    }
    range->list = pdev->faxList;
    return range;
}

// A header built from the settings snapshot into room bytes (the builder's
// terminating zero included); its length or -1.
INT FillFromSettings(Pdev *pdev, DWORD recipient, CHAR *payload, DWORD room)
{
    INT bound = jhd_GetHeaderSize(pdev->mainFile, pdev->linkedFile);
    if (bound < 0 || static_cast<DWORD>(bound) + 1 > room)
        return -1;
    HeaderRequest request{};
    request.documentSettings = &pdev->snapshot;
    request.deviceSettings = pdev->deviceSettings;
    request.perCopyTextFlag = 0;
    request.documentName = pdev->jobOptions.documentName;
    request.jobAttributes = 1;
    // A fax job's entry lines: the broadcast's recipient, else every recipient.
    FaxEntryRange range{};
    request.faxEntries = FaxEntries(pdev, recipient, &range);
    request.printer = pdev->jobOptions.printer;
    request.bktpValue = pdev->jobOptions.bktp ? BktpValue(pdev) : 0;
    request.bktpOffset = 0;
    const PageGeometry &g = pdev->pageGeometry;
    request.paperId = g.outputPaper.code == static_cast<SHORT>(PAPER_CODE_SAME_AS_PAPER) ? g.paper.code
                                                                                         : g.outputPaper.code;
    // The name rides in the per-copy text, which this header does not write.
    WCHAR name[JOB_USER_NAME_CHARS + 1];
    if (job_GetUserName(name) != 0) {
        trc_Printf(TEXT("job header: no user name for the job"));
        return -1;
    }
    static_assert(JOB_USER_NAME_OFFSET + sizeof name <= sizeof request.perCopyText);
    std::memcpy(request.perCopyText + JOB_USER_NAME_OFFSET, name, sizeof name);
    INT h = jhd_BuildHeader(pdev->mainFile, pdev->linkedFile, &request, payload, static_cast<DWORD>(bound) + 1);
    if (h < 0 || h > bound) {
        trc_Printf(TEXT("job header: the builder answered %d"), h);
        return -1;
    }
    return h;
}

INT FillHeader(Pdev *pdev, DWORD recipient, JobBlockHead *block, DWORD capacity)
{
    CHAR line[JOB_STREAM_HEADER_BYTES];
    DWORD lineLength = static_cast<DWORD>(job_FormatStreamHeader(pdev, line));
    if (capacity < sizeof(JobBlockHead) + lineLength)
        return -1;
    DWORD room = capacity - sizeof(JobBlockHead) - lineLength;
    CHAR *payload = job_BlockPayload(block);
    const HeaderTableCopy *table = Table(pdev);
    INT length =
        table ? FillFromTable(pdev, table, recipient, payload, room) : FillFromSettings(pdev, recipient, payload, room);
    if (length < 0)
        return -1;
    std::memcpy(payload + length, line, lineLength);
    block->payloadLength = length + static_cast<INT>(lineLength);
    block->totalSize = block->payloadLength + static_cast<INT>(sizeof(JobBlockHead));
    return 0;
}

// The universal exit, then the end-of-job line and its line end; in two
// parts with the attribute trailer, the bytes the same either way.
INT FillTrailer(Pdev *pdev, JobBlockHead *block, DWORD capacity)
{
    if (capacity < TrailerBytes(pdev))
        return -1;
    CHAR *payload = job_BlockPayload(block);
    if (jhd_WriteUel(payload) != static_cast<INT>(kUelLength))
        return -1;
    DWORD length = kUelLength;
    const CHAR *eoj = EndOfJobLine(pdev);
    DWORD eojLength = static_cast<DWORD>(std::strlen(eoj));
    std::memcpy(payload + length, eoj, eojLength);
    length += eojLength;
    if (jhd_GetLineEnd() != 1)
        return -1;
    payload[length++] = '\n';
    block->payloadLength = static_cast<INT>(length);
    block->totalSize = static_cast<INT>(length + sizeof(JobBlockHead));
    return 0;
}

}  // namespace

INT job_FillBktpPlaceholder(ModelFile *mainFile, ModelFile *linkedFile, WORD value, DWORD offset, CHAR *text,
                            DWORD length)
{
    (void)linkedFile;
    if (offset == 0)
        return 1;
    bool attributes = HasAttributeLines(mainFile);
    DWORD placeholder = attributes ? JOB_BKTP_PLACEHOLDER_ATTRIBUTES : JOB_BKTP_PLACEHOLDER_PLAIN;
    if (!text || offset > length || length - offset < placeholder)
        return 0;
    CHAR fill[64];
    INT n = attributes ? wsprintfA(fill, "@PJL SET JOBATTR=\"@BKTP=%u\"", static_cast<UINT>(value))
                       : wsprintfA(fill, "@BKTP=%u", static_cast<UINT>(value));
    if (n <= 0 || static_cast<DWORD>(n) > placeholder)
        return 0;
    std::memcpy(text + offset, fill, static_cast<size_t>(n));
    return 1;
}

INT job_StreamHeaderLine(DWORD version, CHAR *out)
{
    DWORD v = job_ClampStreamVersion(version);
    CHAR line[JOB_STREAM_HEADER_BYTES];
    INT n = wsprintfA(line, ") HP-PCL XL;2;0;VTXPL2-%d.%d.%d%c", static_cast<INT>((v >> 16) & 0xFF),
                      static_cast<INT>((v >> 8) & 0xFF), static_cast<INT>(v & 0xFF), '\n');
    if (n <= 0)
        return 0;
    if (out)
        std::memcpy(out, line, static_cast<size_t>(n) + 1);
    return n;
}

INT job_FormatStreamHeader(Pdev *pdev, CHAR *out)
{
    if (out)
        out[0] = 0;
    if (!pdev || !pdev->channel || !pdev->channel->session || !pdev->channel->session->render ||
        pdev->channel->session->render->pageLanguage != JOB_STREAM_HEADER_LANGUAGE)
        return 0;
    return job_StreamHeaderLine(job_ReadStreamVersion(&pdev->settings, pdev->deviceSettings), out);
}

INT job_GetUserName(WCHAR name[JOB_USER_NAME_CHARS + 1])
{
    if (!name)
        return -1;
    name[0] = 0;
    WCHAR logon[JOB_USER_NAME_CHARS];
    DWORD size = JOB_USER_NAME_CHARS;
    if (GetUserNameW(logon, &size) && !SameText(logon, kSystemAccount)) {
        CopyName(name, logon, JOB_USER_NAME_CHARS);
        return 0;
    }
    // The system account prints for whoever the machine logs on by default.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWinlogonKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    INT result = -1;
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key, kDefaultUserName, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        type == REG_SZ && bytes >= sizeof(WCHAR)) {
        auto *value = static_cast<WCHAR *>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes + sizeof(WCHAR)));
        if (value) {
            DWORD got = bytes;
            if (RegQueryValueExW(key, kDefaultUserName, nullptr, &type, reinterpret_cast<BYTE *>(value), &got) ==
                    ERROR_SUCCESS &&
                type == REG_SZ && got <= bytes) {
                CopyName(name, value, got / sizeof(WCHAR));
                result = name[0] ? 0 : -1;
            }
            GlobalFree(value);
        }
    }
    RegCloseKey(key);
    if (result != 0)
        name[0] = 0;
    return result;
}

INT job_BookletSideCount(INT first, INT last, INT cover)
{
    if (last < first)
        return 0;
    if (cover && first == 0)
        return ((last + 6) / 4) * 2 - 1;
    return ((last - first + 4) / 4) * 2;
}

INT job_JobBlockSize(Pdev *pdev, INT which, DWORD recipient, DWORD *bytes)
{
    if (bytes)
        *bytes = 0;
    if (!pdev || !bytes || !pdev->mainFile)
        return -1;
    if (which == JOB_BLOCK_TRAILER) {
        *bytes = TrailerBytes(pdev);
        return 0;
    }
    return HeaderBlockSize(pdev, recipient, bytes);
}

INT job_FillJobBlock(Pdev *pdev, INT which, DWORD recipient, JobBlockHead *block, DWORD capacity)
{
    if (!pdev || !block || !pdev->mainFile || capacity < sizeof(JobBlockHead))
        return -1;
    INT result = which == JOB_BLOCK_TRAILER ? FillTrailer(pdev, block, capacity)
                                            : FillHeader(pdev, recipient, block, capacity);
    if (result != 0) {
        block->totalSize = 0;
        block->payloadLength = 0;
    }
    return result;
}

INT job_GetSmoothingMode(Pdev *pdev)
{
    return pdev && job_RecordItem(pdev, kItemSmoothing) ? kSmoothingOn : 0;
}

WORD job_GetPatternResolution(Pdev *pdev)
{
    if (!pdev)
        return 0;
    // The DEVMODE's resolution pair holds the print quality in its low word.
    INT resolution = job_RecordItem(pdev, kItemPatternFromDevmode) == 1 ? job_RecordItem(pdev, ITEM_DM_RESOLUTION_PAIR) & 0xFFFF
                                                              : job_RecordItem(pdev, kItemPatternResolution);
    return resolution == 0 ? JOB_PATTERN_RESOLUTION_DEFAULT : static_cast<WORD>(resolution);
}

INT job_NoOp()
{
    return 0;
}
