// The page-stream parser: PJL lines until ENTER LANGUAGE, then the page
// language's byte code until the universal exit. Bytes of an incomplete
// command are carried over to the next PYX_Write call.
#include "pjl.h"
#include "pls.h"

#include <cstring>

// Why parsing stopped before the end of the bytes.
enum { PLS_GO = 0, PLS_INCOMPLETE, PLS_RING_FULL };

// Frees the carry-over buffer; FALSE when its release failed.
BOOL pls_FreeCarry(HostContext *context)
{
    BOOL ok = hst_Free(context->carry);
    context->carry = NULL;
    context->carryLength = 0;
    return ok;
}

// Keeps bytes as the new carry-over buffer; FALSE without memory.
static BOOL pls_KeepCarry(HostContext *context, const BYTE *bytes, DWORD length)
{
    BYTE *keep = (BYTE *)hst_Alloc(length);
    if (!keep)
        return FALSE;
    std::memcpy(keep, bytes, length);
    context->carry = keep;
    context->carryLength = length;
    return TRUE;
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

// One unit of byte code: the universal exit (all 9 bytes) returns to PJL;
// any other byte is passed over. Answers the bytes taken, or 0 while a
// universal exit is not complete yet.
static DWORD pls_ParseByteCode(HostContext *context, const BYTE *bytes, DWORD available)
{
    if (bytes[0] != 0x1B)
        return 1;
    DWORD n = available < PLS_UEL_LENGTH ? available : PLS_UEL_LENGTH;
    if (std::memcmp(bytes, PLS_UEL, n) != 0)
        return 1;
    if (n < PLS_UEL_LENGTH)
        return 0;
    context->streamMode = HST_MODE_PJL;
    context->nesting = 0;
    context->currentOperator = 0;
    return PLS_UEL_LENGTH;
}

// Parses this call's bytes after any carried over; answers the bytes of this
// call consumed (all of them when an incomplete command is carried over).
DWORD pls_ParseStream(HostContext *context, const BYTE *data, DWORD length)
{
    if (__atomic_load_n(&context->replayBusy, __ATOMIC_ACQUIRE))
        return 0;
    __atomic_store_n(&context->writerBusy, 1, __ATOMIC_RELEASE);

    const BYTE *bytes = data;
    DWORD total = length;
    DWORD carried = 0;
    BYTE *merged = NULL;
    if (context->carry) {
        carried = context->carryLength;
        if (length > 0xFFFFFFFFu - carried) {
            __atomic_store_n(&context->writerBusy, 0, __ATOMIC_RELEASE);
            return 0;
        }
        merged = (BYTE *)hst_Alloc((SIZE_T)carried + length);
        if (!merged) {
            // Nothing taken: the carried bytes stay and the caller hands its own in again.
            __atomic_store_n(&context->writerBusy, 0, __ATOMIC_RELEASE);
            return 0;
        }
        std::memcpy(merged, context->carry, carried);
        if (length)
            std::memcpy(merged + carried, data, length);
        pls_FreeCarry(context);
        bytes = merged;
        total = carried + length;
    }

    DWORD pos = 0;
    INT stop = PLS_GO;
    while (pos < total && stop == PLS_GO) {
        DWORD taken = 0;
        if (context->streamMode == HST_MODE_PJL)
            taken = pls_ParsePjl(context, bytes + pos, bytes + total);
        else if (context->streamMode == HST_MODE_BYTECODE)
            taken = pls_ParseByteCode(context, bytes + pos, total - pos);
        else {
            context->streamMode = HST_MODE_PJL;
            continue;
        }
        if (!taken) {
            stop = PLS_INCOMPLETE;
            break;
        }
        pos += taken;
        if (__atomic_load_n(&context->replayBusy, __ATOMIC_ACQUIRE))
            stop = PLS_RING_FULL;
    }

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
    hst_Free(merged);
    __atomic_store_n(&context->writerBusy, 0, __ATOMIC_RELEASE);
    return consumed;
}
