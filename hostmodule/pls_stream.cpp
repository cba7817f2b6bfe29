// The page-stream parser: PJL lines until ENTER LANGUAGE, then the page
// language's byte code until the universal exit. Bytes of an incomplete
// command are carried over to the next PYX_Write call; a page that finds the
// ring full holds the stream back.
#include "pjl.h"
#include "pls.h"
#include "pls_compress.h"
#include "pls_ring.h"
#include "psw_stream.h"

#include <cstring>

// Why parsing stopped before the end of the bytes.
enum { PLS_GO = 0, PLS_INCOMPLETE, PLS_RING_FULL };

// Frees the carry-over buffer; FALSE when its release failed.
BOOL pls_FreeCarry(HostContext *context)
{
    BOOL ok = hst_Free(context->carry);
    context->carry = NULL;
    context->carryLength = 0;
    context->carryCapacity = 0;
    return ok;
}

// Frees the buffer that merges carried bytes with a call's data.
void pls_FreeMerge(HostContext *context)
{
    hst_Free(context->merge);
    context->merge = NULL;
    context->mergeCapacity = 0;
}

// Buffers of at most this size are kept between calls, so that a stream handed
// in small pieces does not make and release one for every call.
#define PLS_KEEP_BUFFER 65536u

// Keeps bytes as the new carry-over; FALSE without memory.
static BOOL pls_KeepCarry(HostContext *context, const BYTE *bytes, DWORD length)
{
    if (!context->carry || context->carryCapacity < length) {
        DWORD capacity = length < PLS_KEEP_BUFFER ? PLS_KEEP_BUFFER : length;
        BYTE *keep = (BYTE *)hst_Alloc(capacity);
        if (!keep)
            return FALSE;
        pls_FreeCarry(context);
        context->carry = keep;
        context->carryCapacity = capacity;
    }
    std::memcpy(context->carry, bytes, length);
    context->carryLength = length;
    return TRUE;
}

// A buffer of at least size bytes for merging; NULL without memory.
static BYTE *pls_MergeBuffer(HostContext *context, SIZE_T size)
{
    if (context->merge && context->mergeCapacity >= size)
        return context->merge;
    pls_FreeMerge(context);
    SIZE_T capacity = size < PLS_KEEP_BUFFER ? PLS_KEEP_BUFFER : size;
    context->merge = (BYTE *)hst_Alloc(capacity);
    if (context->merge)
        context->mergeCapacity = (DWORD)capacity;
    return context->merge;
}

// One PJL line: runs its command when it is a PJL command of two or more
// tokens. Answers the bytes taken, or 0 for an incomplete line.
static DWORD pls_ParsePjl(HostContext *context, const BYTE *bytes, const BYTE *end)
{
    DWORD taken = pjl_ReadLine(bytes, context->line, end);
    if (!taken)
        return 0;
    const CHAR *cursor = context->line;
    if (pjl_MatchPrefix(&cursor) && pjl_Tokenize(context, cursor) >= 2)
        pjl_RunCommand(context);
    return taken;
}

// Little-endian uint16 at p.
static WORD pls_U16(const BYTE *p)
{
    return (WORD)(p[0] | p[1] << 8);
}

// Little-endian uint32 at p.
static DWORD pls_U32(const BYTE *p)
{
    return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24;
}

// The page being parsed, when the job and the slot are there.
static PageSlot *pls_CurrentPage(HostContext *context)
{
    if (!pjl_CurrentJob(context))
        return NULL;
    return context->pages[context->parserPage];
}

// Header bytes of a data block by the low nibble of its form byte (3: no length).
static DWORD pls_BlockHeader(BYTE form)
{
    static const BYTE kHeaders[16] = {3, 4, 5, 5, 7, 7, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    return kHeaders[form & 0x0F];
}

// Data length of a block whose header is complete (a length of 0 counts as 1).
static DWORD pls_BlockLength(const BYTE *bytes)
{
    DWORD header = pls_BlockHeader(bytes[2]);
    DWORD length = header == 4 ? bytes[3] : header == 5 ? pls_U16(bytes + 3) : pls_U32(bytes + 3);
    return length ? length : 1;
}

// Most data bytes one raster line can take: the current page's longest line
// encoding, or the largest page's when there is no page to store into.
static DWORD pls_LineLimit(HostContext *context)
{
    PageSlot *page = pls_CurrentPage(context);
    if (page && page->raster)
        return PLS_ENCODED_MAX(page->bytesPerLine);
    return PLS_ENCODED_MAX(PLS_MAX_LINE_BYTES);
}

// Stores one complete data block into the current page: the bytes the block
// occupies, or 0 when it is not complete yet.
DWORD pls_StoreDataBlock(HostContext *context, const BYTE *bytes, DWORD available)
{
    if (available < 3)
        return 0;
    DWORD header = pls_BlockHeader(bytes[2]);
    if (available < header)
        return 0;
    if (header == 3)
        return 3;
    DWORD length = pls_BlockLength(bytes);
    if (length > available - header)
        return 0;
    DWORD size = header + length;
    const BYTE *data = bytes + header;
    PageSlot *page = pls_CurrentPage(context);
    if (!page || !page->raster || page->lines >= page->height)
        return size;
    ULONGLONG capacity = pls_RasterCapacity(page->bytesPerLine, page->height);
    if (page->compression == 3) {
        if (page->rasterBytes + (ULONGLONG)length > capacity)
            return size;
        std::memcpy(page->raster + page->rasterBytes, data, length);
        page->rasterBytes += length;
    } else {
        if (page->rasterBytes + (ULONGLONG)PLS_ENCODED_MAX(page->bytesPerLine) > capacity)
            return size;
        // A block that holds the whole line is encoded where it lies; a short
        // one is completed with white in a copy.
        const BYTE *line = data;
        BYTE padded[PLS_MAX_LINE_BYTES];
        if (length < page->bytesPerLine) {
            std::memcpy(padded, data, length);
            std::memset(padded + length, 0, page->bytesPerLine - length);
            line = padded;
        }
        page->rasterBytes += pls_CompressLine(line, page->raster + page->rasterBytes, page->bytesPerLine);
    }
    ++page->lines;
    return size;
}

// Passes over the data of a refused block as it streams. A universal exit in
// it ends the skip: the refused block was damage, and the exit begins what
// follows. Answers the bytes taken; 0 when an exit may be starting at the end.
static DWORD pls_SkipBlock(HostContext *context, const BYTE *bytes, DWORD available)
{
    DWORD window = available < context->skipRemaining ? available : context->skipRemaining;
    DWORD taken = 0;
    while (taken < window) {
        const BYTE *esc = (const BYTE *)std::memchr(bytes + taken, 0x1B, window - taken);
        if (!esc) {
            taken = window;
            break;
        }
        DWORD at = (DWORD)(esc - bytes);
        DWORD n = available - at < PLS_UEL_LENGTH ? available - at : PLS_UEL_LENGTH;
        if (std::memcmp(esc, PLS_UEL, n) == 0) {
            if (n == PLS_UEL_LENGTH) {
                context->skipRemaining = 0;
                return at;
            }
            if (at > 0) {
                context->skipRemaining -= at;
                return at;
            }
            return 0;
        }
        taken = at + 1;
    }
    context->skipRemaining -= taken;
    return taken;
}

// Effects of the one-byte commands and the attributes.
typedef void (*PlsEffect)(HostContext *context, const BYTE *bytes);

// KOP_BEGIN_JOB: a job begins; its attributes follow.
static void pls_BeginJob(HostContext *context, const BYTE *)
{
    context->nesting = 1;
    context->currentOperator = KOP_BEGIN_JOB;
}

// KOP_END_JOB: the job ends (copies, pending duplex pages, collated passes).
static void pls_EndJobCmd(HostContext *context, const BYTE *)
{
    pls_EndJob(context);
    context->nesting = 0;
    context->currentOperator = 0;
}

// KOP_END_PAGE: the page ends and goes to the ring logic.
static void pls_EndPageCmd(HostContext *context, const BYTE *)
{
    pls_EndPage(context);
    context->nesting = 1;
    context->currentOperator = 0;
}

// Begin data: the page size is fixed and the raster buffer made, once a page:
// a second data section must not resize a buffer that holds lines already.
static void pls_BeginData(HostContext *context, const BYTE *)
{
    context->nesting = 3;
    context->currentOperator = 0;
    PageSlot *page = pls_CurrentPage(context);
    if (page && !page->raster) {
        pls_ResolvePageSize(context);
        pls_AllocRaster(context);
    }
}

// KOP_DATA_BLOCKS: data blocks follow.
static void pls_DataBlocks(HostContext *context, const BYTE *)
{
    context->currentOperator = KOP_DATA_BLOCKS;
}

// KOP_END_DATA: the data section ends.
static void pls_EndData(HostContext *context, const BYTE *)
{
    context->nesting = 2;
    context->currentOperator = 0;
}

// KOP_BLANK_LINES: blank-line counts follow.
static void pls_BlankLinesCmd(HostContext *context, const BYTE *)
{
    context->currentOperator = KOP_BLANK_LINES;
}

// 0x81: the job's strict flag (values 0 and 1 only).
static void pls_JobStrict(HostContext *context, const BYTE *bytes)
{
    HostJobRecord *job = pjl_CurrentJob(context);
    if (job && bytes[2] <= 1)
        job->strict = bytes[2];
}

// 0x82 and 0x83: passed over.
static void pls_Ignore(HostContext *, const BYTE *)
{
}

// 0x91: orientation, 1 landscape.
static void pls_Orientation(HostContext *context, const BYTE *bytes)
{
    PageSlot *page = pls_CurrentPage(context);
    if (page && bytes[2] <= 1)
        page->orientation = bytes[2];
}

// 0x92: paper source: 1 gives 0, 2 gives 1, 0, 3 and 4 automatic (255).
static void pls_Source(HostContext *context, const BYTE *bytes)
{
    static const INT kSources[5] = {255, 0, 1, 255, 255};
    PageSlot *page = pls_CurrentPage(context);
    if (page && bytes[2] <= 4)
        page->source = (BYTE)kSources[bytes[2]];
}

// 0x93: value 0 or 1 for the page setup.
static void pls_Attr93(HostContext *context, const BYTE *bytes)
{
    PageSlot *page = pls_CurrentPage(context);
    if (page && bytes[2] <= 1)
        page->attr93 = bytes[2];
}

// 0x94: the stream paper identifier.
static void pls_PaperId(HostContext *context, const BYTE *bytes)
{
    PageSlot *page = pls_CurrentPage(context);
    if (!page)
        return;
    // Kept only when it is a key of the paper code map.
    if (pls_MapPaperId(bytes[2], 0) != -1 || pls_MapPaperId(bytes[2], 1) != -1)
        page->paperId = bytes[2];
}

// 0x95: custom width and height in the custom unit.
static void pls_CustomSizeAttr(HostContext *context, const BYTE *bytes)
{
    PageSlot *page = pls_CurrentPage(context);
    if (!page)
        return;
    page->customWidth = (SHORT)pls_U16(bytes + 2);
    page->customHeight = (SHORT)pls_U16(bytes + 4);
}

// 0x96: unit of the custom size.
static void pls_CustomUnit(HostContext *context, const BYTE *bytes)
{
    PageSlot *page = pls_CurrentPage(context);
    if (page)
        page->customUnit = bytes[2];
}

// 0x97: two values for the page setup.
static void pls_Attr97(HostContext *context, const BYTE *bytes)
{
    PageSlot *page = pls_CurrentPage(context);
    if (!page)
        return;
    page->attr97a = (SHORT)pls_U16(bytes + 2);
    page->attr97b = (SHORT)pls_U16(bytes + 4);
}

// 0x9C: compression of the page's data blocks.
static void pls_Compression(HostContext *context, const BYTE *bytes)
{
    PageSlot *page = pls_CurrentPage(context);
    // Taken before the data section only: the lines stored must all be in one form.
    if (page && !page->raster)
        page->compression = bytes[2];
}

// 0xB1: a count of blank lines.
static void pls_BlankCount(HostContext *context, const BYTE *bytes)
{
    pls_FillBlankLines(context, pls_U16(bytes + 2));
}

// Commands of fixed length: the nesting (operators) or operator (tags) they
// are valid in, and their effect. -1: any.
struct ByteCodeRow {
    BYTE code;
    BYTE length;
    SHORT nesting;
    BYTE op;
    PlsEffect effect;
};
static const ByteCodeRow kByteCode[] = {
    {KOP_BEGIN_JOB, 1, 0, 0, pls_BeginJob},
    {KOP_END_JOB, 1, 1, 0, pls_EndJobCmd},
    {KOP_END_PAGE, 1, 2, 0, pls_EndPageCmd},
    {KOP_BEGIN_DATA, 1, 2, 0, pls_BeginData},
    {KOP_DATA_BLOCKS, 1, 3, 0, pls_DataBlocks},
    {KOP_END_DATA, 1, 3, 0, pls_EndData},
    {KOP_BLANK_LINES, 1, 3, 0, pls_BlankLinesCmd},
    {0x81, 3, -1, KOP_BEGIN_JOB, pls_JobStrict},
    {0x82, 4, -1, KOP_BEGIN_JOB, pls_Ignore},
    {0x83, 4, -1, KOP_BEGIN_JOB, pls_Ignore},
    {0x91, 3, -1, KOP_BEGIN_PAGE, pls_Orientation},
    {0x92, 3, -1, KOP_BEGIN_PAGE, pls_Source},
    {0x93, 3, -1, KOP_BEGIN_PAGE, pls_Attr93},
    {0x94, 3, -1, KOP_BEGIN_PAGE, pls_PaperId},
    {0x95, 6, -1, KOP_BEGIN_PAGE, pls_CustomSizeAttr},
    {0x96, 3, -1, KOP_BEGIN_PAGE, pls_CustomUnit},
    {0x97, 6, -1, KOP_BEGIN_PAGE, pls_Attr97},
    {0x9C, 3, -1, KOP_BEGIN_PAGE, pls_Compression},
    {0xB1, 4, -1, KOP_BLANK_LINES, pls_BlankCount},
};

// The universal exit: back to PJL. A job cut off by it loses the page being
// parsed, and its waiting pages are let go, so that the next job starts clean.
static DWORD pls_UniversalExit(HostContext *context, const BYTE *bytes, DWORD available)
{
    DWORD n = available < PLS_UEL_LENGTH ? available : PLS_UEL_LENGTH;
    if (std::memcmp(bytes, PLS_UEL, n) != 0)
        return 1;
    if (n < PLS_UEL_LENGTH)
        return 0;
    if (context->nesting)
        pls_AbortJob(context);
    context->streamMode = HST_MODE_PJL;
    context->nesting = 0;
    context->currentOperator = 0;
    return PLS_UEL_LENGTH;
}

// Begin page: takes a slot (two with a slip sheet); the ring being full
// holds the stream back.
static DWORD pls_BeginPage(HostContext *context, INT *stop)
{
    HostJobRecord *job = pjl_CurrentJob(context);
    if (context->nesting != 1 || !job)
        return 1;
    if ((job->slipSheet && pls_CountFreeSlots(context) < 2) || !pls_AllocPageSlot(context)) {
        *stop = PLS_RING_FULL;
        return 0;
    }
    context->nesting = 2;
    context->currentOperator = KOP_BEGIN_PAGE;
    return 1;
}

// A data block: refused as it streams when longer than a line can need,
// otherwise taken whole.
static DWORD pls_DataBlock(HostContext *context, const BYTE *bytes, DWORD available)
{
    if (available < 3)
        return 0;
    DWORD header = pls_BlockHeader(bytes[2]);
    if (available < header)
        return 0;
    if (header == 3)
        return 3;
    // A universal exit inside the length or the data cuts the block off: the
    // job was broken off there, and the exit must begin what follows.
    DWORD length = pls_BlockLength(bytes);
    DWORD end = available - header < length ? available : header + length;
    for (DWORD k = 3; k < end; ++k) {
        const BYTE *esc = (const BYTE *)std::memchr(bytes + k, 0x1B, end - k);
        if (!esc)
            break;
        k = (DWORD)(esc - bytes);
        DWORD n = available - k < PLS_UEL_LENGTH ? available - k : PLS_UEL_LENGTH;
        if (std::memcmp(esc, PLS_UEL, n) == 0)
            return n == PLS_UEL_LENGTH ? k : 0;
    }
    if (length > pls_LineLimit(context)) {
        context->skipRemaining = length;
        return header;
    }
    return pls_StoreDataBlock(context, bytes, available);
}

// One unit of byte code. Answers the bytes taken, or 0 with stop set.
static DWORD pls_ParseByteCode(HostContext *context, const BYTE *bytes, DWORD available, INT *stop)
{
    DWORD taken = 0;
    if (context->skipRemaining)
        taken = pls_SkipBlock(context, bytes, available);
    else if (bytes[0] == 0x1B)
        taken = pls_UniversalExit(context, bytes, available);
    else if (bytes[0] == KOP_BEGIN_PAGE)
        return pls_BeginPage(context, stop);
    else if (bytes[0] == 0xA4) {
        if (context->currentOperator != KOP_DATA_BLOCKS) {
            context->currentOperator = 0;
            return 1;
        }
        taken = pls_DataBlock(context, bytes, available);
    } else {
        const ByteCodeRow *row = NULL;
        for (const ByteCodeRow &r : kByteCode)
            if (r.code == bytes[0])
                row = &r;
        if (!row)
            return 1;
        if (row->nesting >= 0) {
            if (context->nesting == row->nesting)
                row->effect(context, bytes);
            return 1;
        }
        if (context->currentOperator != row->op) {
            context->currentOperator = 0;
            return 1;
        }
        if (available < row->length) {
            *stop = PLS_INCOMPLETE;
            return 0;
        }
        row->effect(context, bytes);
        return row->length;
    }
    if (!taken)
        *stop = PLS_INCOMPLETE;
    return taken;
}

// Parses bytes[pos..] while the position is before until (all of them: total)
// and nothing stops it; answers the position reached, *stop the reason.
static DWORD pls_ParseBytes(HostContext *context, const BYTE *bytes, DWORD pos, DWORD until, DWORD total, INT *stop)
{
    while (pos < until && *stop == PLS_GO) {
        DWORD taken = 0;
        if (context->streamMode == HST_MODE_PJL) {
            taken = pls_ParsePjl(context, bytes + pos, bytes + total);
            if (!taken)
                *stop = PLS_INCOMPLETE;
        } else if (context->streamMode == HST_MODE_BYTECODE) {
            taken = pls_ParseByteCode(context, bytes + pos, total - pos, stop);
        } else {
            context->streamMode = HST_MODE_PJL;
            continue;
        }
        pos += taken;
        if (*stop == PLS_GO && __atomic_load_n(&context->replayBusy, __ATOMIC_ACQUIRE))
            *stop = PLS_RING_FULL;
    }
    return pos;
}

// Parses this call's bytes after any carried over; answers the bytes of this
// call consumed (all of them when an incomplete command is carried over).
DWORD pls_ParseStream(HostContext *context, const BYTE *data, DWORD length)
{
    // Busy first, then the look at replay-busy: the worker sets replay-busy
    // before it looks at busy, so one of the two always sees the other.
    __atomic_store_n(&context->writerBusy, 1, __ATOMIC_SEQ_CST);
    if (__atomic_load_n(&context->replayBusy, __ATOMIC_SEQ_CST)) {
        __atomic_store_n(&context->writerBusy, 0, __ATOMIC_RELEASE);
        return 0;
    }

    const BYTE *bytes = data;
    DWORD total = length;
    DWORD carried = 0;
    DWORD pos = 0;
    INT stop = PLS_GO;
    if (context->carryLength && length > PLS_KEEP_BUFFER) {
        // A large call: only its head is merged behind the carried bytes, and
        // once the items that began in them are parsed the rest is parsed in
        // the call's own bytes, so that no buffer of the call's size is made
        // (and its memory touched) for every call.
        carried = context->carryLength;
        // Carried bytes and head fill a buffer that is kept between calls.
        const DWORD head = carried < PLS_KEEP_BUFFER / 2 ? PLS_KEEP_BUFFER - carried : PLS_KEEP_BUFFER / 2;
        BYTE *merged = pls_MergeBuffer(context, (SIZE_T)carried + head);
        if (!merged) {
            // Nothing taken: the carried bytes stay and the caller hands its own in again.
            __atomic_store_n(&context->writerBusy, 0, __ATOMIC_RELEASE);
            return 0;
        }
        std::memcpy(merged, context->carry, carried);
        std::memcpy(merged + carried, data, head);
        context->carryLength = 0;
        pos = pls_ParseBytes(context, merged, 0, carried, carried + head, &stop);
        if (stop == PLS_GO) {
            // The carried bytes are parsed: on in the call's own bytes.
            pos -= carried;
            carried = 0;
        } else if (stop == PLS_INCOMPLETE) {
            // An item longer than the head: the rest of the carried bytes (it
            // fits in the carry buffer it came from) is merged with the whole
            // call below.
            pls_KeepCarry(context, merged + pos, carried - pos);
            carried = context->carryLength;
            pos = 0;
            stop = PLS_GO;
        } else {
            // The ring is full while carried bytes remain: they stay carried.
            if (pos < carried) {
                pls_KeepCarry(context, merged + pos, carried - pos);
            }
            DWORD consumed = pos < carried ? 0 : pos - carried;
            if (context->mergeCapacity > PLS_KEEP_BUFFER)
                pls_FreeMerge(context);
            __atomic_store_n(&context->writerBusy, 0, __ATOMIC_RELEASE);
            return consumed;
        }
        if (context->carryCapacity > PLS_KEEP_BUFFER)
            pls_FreeCarry(context);
    }
    if (context->carryLength) {
        carried = context->carryLength;
        if (length > 0xFFFFFFFFu - carried) {
            __atomic_store_n(&context->writerBusy, 0, __ATOMIC_RELEASE);
            return 0;
        }
        BYTE *merged = pls_MergeBuffer(context, (SIZE_T)carried + length);
        if (!merged) {
            // Nothing taken: the carried bytes stay and the caller hands its own in again.
            __atomic_store_n(&context->writerBusy, 0, __ATOMIC_RELEASE);
            return 0;
        }
        std::memcpy(merged, context->carry, carried);
        if (length)
            std::memcpy(merged + carried, data, length);
        context->carryLength = 0;
        if (context->carryCapacity > PLS_KEEP_BUFFER)
            pls_FreeCarry(context);
        bytes = merged;
        total = carried + length;
    }

    pos = pls_ParseBytes(context, bytes, pos, total, total, &stop);

    DWORD consumed = length;
    if (stop == PLS_INCOMPLETE) {
        if (!pls_KeepCarry(context, bytes + pos, total - pos))
            consumed = pos > carried ? pos - carried : 0;
    } else if (stop == PLS_RING_FULL) {
        if (pos < carried) {
            pls_KeepCarry(context, bytes + pos, carried - pos);
            consumed = 0;
        } else {
            consumed = pos - carried;
        }
    }
    if (context->mergeCapacity > PLS_KEEP_BUFFER)
        pls_FreeMerge(context);
    __atomic_store_n(&context->writerBusy, 0, __ATOMIC_RELEASE);
    return consumed;
}
