// The status exchange: reply blocks kept by type, sessions of a single
// exchange, and the device ownership between the worker and a download.
#include "dev.h"

#include <cstring>

// Where the reply block of a status type is kept, its size, and the least
// length a reply must have for the fields the module reads from it.
struct StatusSlot {
    DWORD type;
    size_t offset;
    DWORD size;
    DWORD least;
};
static const StatusSlot kStatusSlots[] = {
    {DEV_STATUS_S, offsetof(HostContext, sBlock), HST_SBLOCK_SIZE, DEV_S_FREE_MEMORY + 4},
    {2, offsetof(HostContext, type2Block), HST_TYPE2_SIZE, DEV_T2_LARGEST_FREE + 4},
    {3, offsetof(HostContext, type3Block), HST_TYPE3_SIZE, 1},
    {4, offsetof(HostContext, type4Block), HST_TYPE4_SIZE, 1},
    {5, offsetof(HostContext, type5Block), HST_TYPE5_SIZE, 1},
    {DEV_STATUS_J, offsetof(HostContext, jBlock), HST_JBLOCK_SIZE, DEV_J_IN_USE + 1},
    {DEV_STATUS_X81, offsetof(HostContext, x81Block), HST_X81_SIZE, DEV_X81_PAPER + 1},
};

// The slot row of a status type, or NULL.
static const StatusSlot *dev_FindSlot(DWORD type)
{
    for (const StatusSlot &slot : kStatusSlots)
        if (slot.type == type)
            return &slot;
    return NULL;
}

// Least length of a reply of this type; 0 for an unknown type.
DWORD dev_ReplyLeastLength(DWORD type)
{
    const StatusSlot *slot = dev_FindSlot(type);
    return slot ? slot->least : 0;
}

// TRUE when the reply is a whole enough block of the type.
static BOOL dev_ReplyIs(DWORD type, const BYTE *reply, DWORD got)
{
    const StatusSlot *slot = dev_FindSlot(type);
    return slot && got >= slot->least && reply[0] == (BYTE)type;
}

// Keeps a reply block (as it arrived, up to its size; the rest zero, so that no
// field of an earlier reply survives a short one) under the status lock; an
// 'S' block first moves the current one to the previous one.
static void dev_StoreReply(HostContext *context, DWORD type, const BYTE *reply, DWORD got)
{
    const StatusSlot *slot = dev_FindSlot(type);
    if (!slot)
        return;
    BYTE *block = (BYTE *)context + slot->offset;
    EnterCriticalSection(&context->statusLock);
    if (type == DEV_STATUS_S)
        std::memcpy(context->sBlockPrev, context->sBlock, HST_SBLOCK_SIZE);
    std::memset(block, 0, slot->size);
    std::memcpy(block, reply, got < slot->size ? got : slot->size);
    LeaveCriticalSection(&context->statusLock);
}

// The device's cancel sub-state sets the cancel flag; printed pages are released.
DWORD dev_PrintedPages(HostContext *context)
{
    EnterCriticalSection(&context->statusLock);
    const BYTE substate = context->sBlock[DEV_S_SUBSTATE];
    LeaveCriticalSection(&context->statusLock);
    if (substate == DEV_S_SUBSTATE_CANCEL)
        __atomic_store_n(&context->cancel, 1, __ATOMIC_RELEASE);
    return dev_ReleasePrinted(context);
}

// Sends '@', waits, reads the reply and keeps it as the 'J' block when it is one.
DWORD dev_OpenSession(HostContext *context, DWORD waitMs, DWORD readLength, BOOL *sent, BYTE *inUse)
{
    BYTE packet[DEV_PACKET_MAX];
    BYTE reply[DEV_REPLY_MAX];
    DWORD got = 0;
    *sent = FALSE;
    if (readLength > sizeof(reply))
        readLength = sizeof(reply);
    if (dev_SendPacket(context, packet, dev_BuildOpen(context, packet)) != 1)
        return HCMD_FAILED;
    *sent = TRUE;
    Sleep(waitMs);
    if (!dev_ReadDevice(context, reply, readLength, &got) || got == 0 || !dev_ReplyIs(DEV_STATUS_J, reply, got))
        return HCMD_FAILED;
    dev_StoreReply(context, DEV_STATUS_J, reply, got);
    if (inUse)
        *inUse = reply[DEV_J_IN_USE];
    return 1;
}

// Sends the close packet 'A'.
DWORD dev_CloseSession(HostContext *context)
{
    BYTE packet[DEV_PACKET_MAX];
    return dev_SendPacket(context, packet, dev_BuildClose(context, packet));
}

// Asks the device for one status block; outside a session the exchange opens
// and closes one of its own (closed also when the exchange failed, so that the
// device is not left in a session nobody ends). Up to three tries (30, 60, 90
// ms) for a reply of the right type and least length; a 'J' request is
// answered by the open packet's reply, or read once inside a session.
DWORD dev_RequestStatus(HostContext *context, DWORD type)
{
    BYTE packet[DEV_PACKET_MAX];
    BYTE reply[DEV_REPLY_MAX];
    DWORD got = 0;
    if (!dev_FindSlot(type))
        return HCMD_FAILED;
    const BOOL opened = __atomic_load_n(&context->sessionOpen, __ATOMIC_ACQUIRE) != 0;
    BOOL sent = FALSE;
    DWORD result = HCMD_FAILED;
    if (!opened) {
        if (!dev_ClaimDevice(context))
            return HCMD_FAILED;
        if (dev_OpenSession(context, DEV_OPEN_REPLY_MS, sizeof(reply), &sent, NULL) != 1)
            goto close;
        if (type == DEV_STATUS_J) {
            result = 1;
            goto close;
        }
    }
    for (DWORD wait = 30; wait < 120; wait += 30) {
        if (type != DEV_STATUS_J) {
            const BYTE code = type == DEV_STATUS_S ? 0 : (BYTE)type;
            if (dev_SendPacket(context, packet, dev_BuildStatusRequest(context, packet, code)) != 1)
                goto close;
        }
        Sleep(wait);
        if (!dev_ReadDevice(context, reply, sizeof(reply), &got) || got == 0)
            goto close;
        if (dev_ReplyIs(type, reply, got)) {
            dev_StoreReply(context, type, reply, got);
            result = type == DEV_STATUS_S ? dev_PrintedPages(context) : 1;
            goto close;
        }
        if (type == DEV_STATUS_J)
            break;
    }
close:
    if (!opened) {
        if (sent && dev_CloseSession(context) != 1 && result == 1)
            result = HCMD_FAILED;
        dev_ReleaseDevice(context);
    }
    return result;
}

// Claims the device unless flash mode is on. The claim is counted before flash
// mode is looked at, and PYX_StartFlash sets flash mode before it looks at the
// claims, so that of two at the same time at least one sees the other.
BOOL dev_ClaimDevice(HostContext *context)
{
    __atomic_add_fetch(&context->deviceClaims, 1, __ATOMIC_SEQ_CST);
    if (__atomic_load_n(&context->flashMode, __ATOMIC_SEQ_CST) != 0) {
        __atomic_sub_fetch(&context->deviceClaims, 1, __ATOMIC_SEQ_CST);
        return FALSE;
    }
    return TRUE;
}

// Gives back a claim of dev_ClaimDevice.
void dev_ReleaseDevice(HostContext *context)
{
    __atomic_sub_fetch(&context->deviceClaims, 1, __ATOMIC_SEQ_CST);
}

// TRUE while a job is under way on the handle.
BOOL dev_JobUnderWay(HostContext *context)
{
    if (__atomic_load_n(&context->sessionOpen, __ATOMIC_SEQ_CST) ||
        __atomic_load_n(&context->deviceClaims, __ATOMIC_SEQ_CST))
        return TRUE;
    const DWORD index = __atomic_load_n(&context->workerJob, __ATOMIC_ACQUIRE) % HST_JOB_RING;
    return __atomic_load_n(&context->jobs[index], __ATOMIC_ACQUIRE) != NULL ||
           __atomic_load_n(&context->nesting, __ATOMIC_ACQUIRE) != 0;
}

// Sets flash mode unless a job is under way; a job that starts meanwhile is
// seen by the second look, and flash mode is taken back.
BOOL dev_EnterFlashMode(HostContext *context, LONG mode)
{
    if (dev_JobUnderWay(context))
        return FALSE;
    const LONG before = __atomic_exchange_n(&context->flashMode, mode, __ATOMIC_SEQ_CST);
    if (dev_JobUnderWay(context)) {
        __atomic_store_n(&context->flashMode, before, __ATOMIC_SEQ_CST);
        return FALSE;
    }
    return TRUE;
}
