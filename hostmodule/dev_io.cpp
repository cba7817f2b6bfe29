// The port-side component's write and read callbacks with their retry rules.
#include "dev.h"

// Writes all bytes in chunks; a call that takes nothing is a stall, retried 50
// ms later, and 20 stalls in a row give up. Answers 1 only when every byte went
// out: a write that ends short is a failure, so that no caller mistakes a
// stalled port for a delivered page. written holds the bytes that went out.
DWORD dev_WriteDevice(HostContext *context, const BYTE *data, DWORD length, DWORD *written)
{
    const DWORD chunk = context->win9x ? DEV_CHUNK_WIN9X : DEV_CHUNK;
    DWORD done = 0;
    DWORD stalls = 0;
    *written = 0;
    while (done < length) {
        DWORD ask = length - done < chunk ? length - done : chunk;
        DWORD took = 0;
        SetLastError(0);
        if (!context->writeProc(context->user, data + done, ask, &took)) {
            *written = done;
            return 0;
        }
        if (took > ask)  // a callback may not claim more than it was given
            took = ask;
        if (took == 0) {
            if (++stalls >= DEV_STALL_LIMIT)
                break;
            Sleep(DEV_STALL_MS);
            continue;
        }
        stalls = 0;
        done += took;
    }
    *written = done;
    return done == length ? 1 : 0;
}

// Reads up to length bytes, trying again 100 ms later while nothing comes, at
// most 20 times; answers the callback's result (got 0 after 20 empty tries).
BOOL dev_ReadDevice(HostContext *context, BYTE *buffer, DWORD length, DWORD *got)
{
    BOOL result = FALSE;
    *got = 0;
    for (DWORD tries = 0; tries < DEV_READ_TRIES; ++tries) {
        DWORD n = 0;
        result = context->readProc(context->user, buffer, length, &n);
        if (n > length)  // a callback may not claim more than the buffer holds
            n = length;
        if (!result || n) {
            *got = result ? n : 0;
            return result;
        }
        if (tries + 1 < DEV_READ_TRIES)
            Sleep(DEV_READ_MS);
    }
    return result;
}
