// PJL replies: the reply queue and the exact texts of every message.
#include "pjl.h"

#include <cstdarg>
#include <cstring>

// Queues one whole message as one block under the reply lock, so that two
// threads' messages never interleave; refused when memory is short or the
// queue would pass its bound (a reader that never reads cannot exhaust memory).
INT pjl_QueueReply(HostContext *context, LPCSTR text, DWORD length)
{
    if (length == 0)
        return 1;
    ReplyBlock *block = (ReplyBlock *)hst_Alloc(offsetof(ReplyBlock, text) + length);
    if (!block)
        return 0;
    std::memcpy(block->text, text, length);
    block->length = length;
    EnterCriticalSection(&context->replyLock);
    if (context->replyBytes + length > PJL_REPLY_QUEUE_MAX || context->replyBytes + length < length) {
        LeaveCriticalSection(&context->replyLock);
        hst_Free(block);
        return 0;
    }
    if (context->replyTail)
        context->replyTail->next = block;
    else
        context->replyHead = block;
    context->replyTail = block;
    context->replyBytes += length;
    LeaveCriticalSection(&context->replyLock);
    return 1;
}

// Copies queued text into buffer, freeing the blocks taken whole; a block
// larger than the room left keeps its untaken bytes for the next call.
DWORD pjl_TakeReply(HostContext *context, BYTE *buffer, DWORD length)
{
    DWORD copied = 0;
    EnterCriticalSection(&context->replyLock);
    while (context->replyHead && copied < length) {
        ReplyBlock *block = context->replyHead;
        DWORD room = length - copied;
        DWORD n = block->length < room ? block->length : room;
        std::memcpy(buffer + copied, block->text + block->start, n);
        copied += n;
        block->start += n;
        block->length -= n;
        if (block->length)
            break;
        context->replyHead = block->next;
        if (!context->replyHead)
            context->replyTail = NULL;
        hst_Free(block);
    }
    context->replyBytes -= copied;
    LeaveCriticalSection(&context->replyLock);
    return copied;
}

// Frees every queued reply.
void pjl_FreeReplies(HostContext *context)
{
    EnterCriticalSection(&context->replyLock);
    ReplyBlock *block = context->replyHead;
    while (block) {
        ReplyBlock *next = block->next;
        hst_Free(block);
        block = next;
    }
    context->replyHead = context->replyTail = NULL;
    context->replyBytes = 0;
    LeaveCriticalSection(&context->replyLock);
}

// A message being built from its pieces.
struct PjlMessage {
    CHAR text[PJL_MESSAGE_SIZE];
    DWORD length;
    BOOL full;  // a piece did not fit: the message is not sent
};

// Formats one piece (at most 255 characters, as its 256-byte buffer holds) and adds it.
static void pjl_Piece(PjlMessage *message, LPCSTR format, ...)
{
    // wvsprintfA writes at most 1024 characters and the NUL.
    CHAR piece[1025];
    va_list args;
    va_start(args, format);
    INT n = wvsprintfA(piece, format, args);
    va_end(args);
    if (n < 0)
        n = 0;
    if (n > PJL_PIECE_SIZE - 1)
        n = PJL_PIECE_SIZE - 1;
    if (message->length + (DWORD)n > sizeof(message->text)) {
        message->full = TRUE;
        return;
    }
    std::memcpy(message->text + message->length, piece, (size_t)n);
    message->length += (DWORD)n;
}

// Queues the built message; 1, or 0 when it cannot be.
static INT pjl_Send(HostContext *context, const PjlMessage *message)
{
    if (message->full)
        return 0;
    return pjl_QueueReply(context, message->text, message->length);
}

// A little-endian uint32 of a status block, read under the status lock.
static DWORD pjl_StatusValue(HostContext *context, const BYTE *block)
{
    EnterCriticalSection(&context->statusLock);
    DWORD value = (DWORD)block[0] | (DWORD)block[1] << 8 | (DWORD)block[2] << 16 | (DWORD)block[3] << 24;
    LeaveCriticalSection(&context->statusLock);
    return value;
}

// USTATUS DEVICE with the code, the display text when there is one, and ONLINE.
INT pjl_SendDeviceStatus(HostContext *context, INT code, LPCSTR display, BOOL online)
{
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL USTATUS DEVICE\r\n");
    pjl_Piece(&m, "CODE=%d\r\n", code);
    if (display && display[0]) {
        // Cut so the piece stays within its buffer.
        CHAR shown[200];
        size_t n = strnlen(display, sizeof(shown) - 1);
        std::memcpy(shown, display, n);
        shown[n] = 0;
        pjl_Piece(&m, "DISPLAY=%s\r\n", shown);
    }
    pjl_Piece(&m, "ONLINE=%s\r\n\f", online ? "TRUE" : "FALSE");
    return pjl_Send(context, &m);
}

// USTATUS JOB START, with NAME when the job has one.
INT pjl_SendJobStart(HostContext *context, LPCSTR name)
{
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL USTATUS JOB\r\nSTART\r\n");
    if (name && name[0])
        pjl_Piece(&m, "NAME=%s\r\n", name);
    pjl_Piece(&m, "\f");
    return pjl_Send(context, &m);
}

// USTATUS JOB END with NAME when the job has one and the pages printed.
INT pjl_SendJobEnd(HostContext *context, LPCSTR name, INT pages)
{
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL USTATUS JOB\r\nEND\r\n");
    if (name && name[0])
        pjl_Piece(&m, "NAME=%s\r\n", name);
    pjl_Piece(&m, "PAGES=%d\r\n\f", pages);
    return pjl_Send(context, &m);
}

// USTATUS JOB CANCELED.
INT pjl_SendJobCanceled(HostContext *context)
{
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL USTATUS JOB\r\nCANCELED\r\n\f");
    return pjl_Send(context, &m);
}

// USTATUS PAGE with the page number.
INT pjl_SendPageStatus(HostContext *context, INT page)
{
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL USTATUS PAGE\r\n%d\r\n\f", page);
    return pjl_Send(context, &m);
}

// The printer's model name in INFO ID.
static const CHAR kPjlModelName[] = "Linoria 480(T.B.D.)";

INT pjl_ReplyInfoId(HostContext *context)
{
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL INFO ID\r\n");
    pjl_Piece(&m, "\"%s\"\r\n\f", kPjlModelName);
    return pjl_Send(context, &m);
}

// The papers INFO CONFIG lists, in order.
static const LPCSTR kPjlPapers[] = {
    "LETTER", "LEGAL", "A3", "B4", "A4", "B5", "A5", "Japanese Postcard", "Japanese Double Postcard",
    "Youkei Size 4", "FREESIZE",
};

// INFO CONFIG: trays, papers, languages, USTATUS kinds and the largest free block.
INT pjl_ReplyInfoConfig(HostContext *context)
{
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL INFO CONFIG\r\n");
    pjl_Piece(&m, "IN TRAYS [%d ENUMERATED]\r\n", 2);
    pjl_Piece(&m, "\tINTRAY1\r\n\tINTRAY2\r\n");
    pjl_Piece(&m, "OUT TRAYS [1 ENUMERATED]\r\n");
    pjl_Piece(&m, "\tOUTTRAY1\r\n");
    pjl_Piece(&m, "PAPERS [%d ENUMERATED]\r\n", (INT)ARRAYSIZE(kPjlPapers));
    for (LPCSTR paper : kPjlPapers)
        pjl_Piece(&m, "\t%s\r\n", paper);
    pjl_Piece(&m, "LANGUAGES [2 ENUMERATED]\r\n");
    pjl_Piece(&m, "\tVPJL\r\n\tKRDL\r\n");
    pjl_Piece(&m, "USTATUS [4 ENUMERATED]\r\n");
    pjl_Piece(&m, "\tDEVICE\r\n\tJOB\r\n\tPAGE\r\n\tTIMED\r\n");
    pjl_Piece(&m, "MEMORY=%u\r\n", pjl_StatusValue(context, context->type2Block + 12));
    pjl_Piece(&m, "DISPLAY LINES=0\r\n");
    pjl_Piece(&m, "DISPLAY CHARACTER SIZE=0\r\n\f");
    return pjl_Send(context, &m);
}

// INFO MEMORY: the free memory of the 'S' block and the largest free block.
INT pjl_ReplyInfoMemory(HostContext *context)
{
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL INFO MEMORY\r\n");
    pjl_Piece(&m, "TOTAL=%u\r\n", pjl_StatusValue(context, context->sBlock + 36));
    pjl_Piece(&m, "LARGEST=%u\r\n\f", pjl_StatusValue(context, context->type2Block + 12));
    return pjl_Send(context, &m);
}

// INFO PAGECOUNT: the page count of the 'S' block.
INT pjl_ReplyInfoPagecount(HostContext *context)
{
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL INFO PAGECOUNT\r\n");
    pjl_Piece(&m, "PAGECOUNT=%u\r\n\f", pjl_StatusValue(context, context->sBlock + 32));
    return pjl_Send(context, &m);
}

// INFO STATUS: always ready and online.
INT pjl_ReplyInfoStatus(HostContext *context)
{
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL INFO STATUS\r\n");
    pjl_Piece(&m, "CODE=%d\r\n", 10001);
    pjl_Piece(&m, "DISPLAY=%s\r\n", "");
    pjl_Piece(&m, "ONLINE=%s\r\n", "TRUE");
    pjl_Piece(&m, "\f");
    return pjl_Send(context, &m);
}

// INFO VARIABLES: the PJL environment with the ranges and choices.
INT pjl_ReplyInfoVariables(HostContext *context)
{
    static const LPCSTR kMediaNames[] = {"PAPER", "THICK", "TRANSPARENCY", "ENVELOPE", "LABEL"};
    const PjlEnvironment &env = context->env;
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL INFO VARIABLES\r\n");
    pjl_Piece(&m, "COPIES=%d [2 RANGE]\r\n", (INT)env.copies);
    pjl_Piece(&m, "\t1\r\n\t999\r\n");
    pjl_Piece(&m, "DUPLEX=%s [2 ENUMERATED]\r\n", env.duplex == 1 ? "ON" : "OFF");
    pjl_Piece(&m, "\tOFF\r\n\tON\r\n");
    pjl_Piece(&m, "MEDIATYPE=%s [5 ENUMERATED]\r\n",
              env.mediaType < ARRAYSIZE(kMediaNames) ? kMediaNames[env.mediaType] : "PAPER");
    pjl_Piece(&m, "\tPAPER\r\n\tTHICK\r\n\tTRANSPARENCY\r\n\tENVELOPE\r\n\tLABEL\r\n");
    pjl_Piece(&m, "QTY=%d [2 RANGE]\r\n", (INT)env.qty);
    pjl_Piece(&m, "\t1\r\n\t999\r\n");
    pjl_Piece(&m, "RESOLUTION=%d [1 ENUMERATED]\r\n", (INT)env.resolution);
    pjl_Piece(&m, "\t600\r\n");
    pjl_Piece(&m, "\f");
    return pjl_Send(context, &m);
}

// INFO USTATUS: the unsolicited-status switches.
INT pjl_ReplyInfoUstatus(HostContext *context)
{
    DWORD device = __atomic_load_n(&context->ustatus.device, __ATOMIC_RELAXED);
    DWORD job = __atomic_load_n(&context->ustatus.job, __ATOMIC_RELAXED);
    DWORD page = __atomic_load_n(&context->ustatus.page, __ATOMIC_RELAXED);
    DWORD timed = __atomic_load_n(&context->ustatus.timed, __ATOMIC_RELAXED);
    PjlMessage m = {};
    pjl_Piece(&m, "@PJL INFO USTATUS\r\n");
    pjl_Piece(&m, "DEVICE=%s [3 ENUMERATED]\r\n", device == 1 ? "ON" : device == 2 ? "VERBOSE" : "OFF");
    pjl_Piece(&m, "\tOFF\r\n\tON\r\n\tVERBOSE\r\n");
    pjl_Piece(&m, "JOB=%s [2 ENUMERATED]\r\n", job == 1 ? "ON" : "OFF");
    pjl_Piece(&m, "\tOFF\r\n\tON\r\n");
    pjl_Piece(&m, "PAGE=%s [2 ENUMERATED]\r\n", page == 1 ? "ON" : "OFF");
    pjl_Piece(&m, "\tOFF\r\n\tON\r\n");
    pjl_Piece(&m, "TIMED=%d [1 RANGE]\r\n", (INT)timed);
    pjl_Piece(&m, "\t0\r\n");
    pjl_Piece(&m, "\f");
    return pjl_Send(context, &m);
}
