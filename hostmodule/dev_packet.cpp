// Device packets: ESC, letter, sequence, payload length, the letter's
// complement, the payload and a checksum; and the status exchange.
#include "dev.h"

#include <cstring>

// Header bytes before the payload, and the checksum byte after it.
#define DEV_PACKET_HEADER 6u

// Low 8 bits of the sum of the bytes.
BYTE dev_PacketChecksum(const BYTE *bytes, DWORD length)
{
    DWORD sum = 0;
    for (DWORD i = 0; i < length; ++i)
        sum += bytes[i];
    return (BYTE)sum;
}

// Writes one packet into out; the open packet '@' restarts the sequence at 0,
// every other packet carries the next number. Answers the total length.
static DWORD dev_BuildPacket(HostContext *context, BYTE *out, BYTE letter, const BYTE *payload, WORD n)
{
    if (letter == '@')
        context->sequence = 0;
    else
        context->sequence = (BYTE)(context->sequence + 1);
    out[0] = 0x1B;
    out[1] = letter;
    out[2] = context->sequence;
    out[3] = (BYTE)(n & 0xFF);
    out[4] = (BYTE)(n >> 8);
    out[5] = (BYTE)(0xFF - letter);
    std::memcpy(out + DEV_PACKET_HEADER, payload, n);
    out[DEV_PACKET_HEADER + n] = dev_PacketChecksum(out, DEV_PACKET_HEADER + n);
    return DEV_PACKET_HEADER + n + 1;
}

// The open packet '@' (payload A2 20).
DWORD dev_BuildOpen(HostContext *context, BYTE *out)
{
    static const BYTE payload[] = {0xA2, 0x20};
    return dev_BuildPacket(context, out, '@', payload, sizeof(payload));
}

// The close packet 'A' (payload 0).
DWORD dev_BuildClose(HostContext *context, BYTE *out)
{
    static const BYTE payload[] = {0};
    return dev_BuildPacket(context, out, 'A', payload, sizeof(payload));
}

// The status request '`' for one status type.
DWORD dev_BuildStatusRequest(HostContext *context, BYTE *out, BYTE type)
{
    const BYTE payload[] = {type, 0};
    return dev_BuildPacket(context, out, '`', payload, sizeof(payload));
}

// Sends a packet whole; 1 or HCMD_FAILED.
static DWORD dev_SendPacket(HostContext *context, const BYTE *packet, DWORD length)
{
    DWORD written = 0;
    return dev_WriteDevice(context, packet, length, &written) ? 1 : HCMD_FAILED;
}

// Where the reply block of a status type is kept, and its size.
struct StatusSlot {
    DWORD type;
    size_t offset;
    DWORD size;
};
static const StatusSlot kStatusSlots[] = {
    {DEV_STATUS_S, offsetof(HostContext, sBlock), HST_SBLOCK_SIZE},
    {2, offsetof(HostContext, type2Block), HST_TYPE2_SIZE},
    {3, offsetof(HostContext, type3Block), HST_TYPE3_SIZE},
    {4, offsetof(HostContext, type4Block), HST_TYPE4_SIZE},
    {5, offsetof(HostContext, type5Block), HST_TYPE5_SIZE},
    {DEV_STATUS_J, offsetof(HostContext, jBlock), HST_JBLOCK_SIZE},
    {0x81, offsetof(HostContext, x81Block), HST_X81_SIZE},
};

// Keeps a reply block (as it arrived, up to its size; the rest zero) under the
// status lock; an 'S' block first moves the current one to the previous one.
static void dev_StoreReply(HostContext *context, DWORD type, const BYTE *reply, DWORD got)
{
    for (const StatusSlot &slot : kStatusSlots) {
        if (slot.type != type)
            continue;
        BYTE *block = (BYTE *)context + slot.offset;
        EnterCriticalSection(&context->statusLock);
        if (type == DEV_STATUS_S)
            std::memcpy(context->sBlockPrev, context->sBlock, HST_SBLOCK_SIZE);
        std::memset(block, 0, slot.size);
        std::memcpy(block, reply, got < slot.size ? got : slot.size);
        LeaveCriticalSection(&context->statusLock);
        return;
    }
}

// Asks the device for one status block; outside a session the exchange opens
// and closes one of its own. Up to three tries (30, 60, 90 ms) for a reply of
// the right type. Answers 1 or HCMD_FAILED.
DWORD dev_RequestStatus(HostContext *context, DWORD type)
{
    BYTE packet[16];
    BYTE reply[DEV_REPLY_MAX];
    DWORD got = 0;
    const BOOL opened = __atomic_load_n(&context->sessionOpen, __ATOMIC_ACQUIRE) != 0;
    if (!opened) {
        if (dev_SendPacket(context, packet, dev_BuildOpen(context, packet)) != 1)
            return HCMD_FAILED;
        Sleep(30);
        if (!dev_ReadDevice(context, reply, sizeof(reply), &got) || got == 0 || reply[0] != 'J')
            return HCMD_FAILED;
        dev_StoreReply(context, DEV_STATUS_J, reply, got);
    }
    for (DWORD wait = 30; wait < 120; wait += 30) {
        if (type != DEV_STATUS_J) {
            BYTE code = type == DEV_STATUS_S ? 0 : (BYTE)type;
            if (dev_SendPacket(context, packet, dev_BuildStatusRequest(context, packet, code)) != 1)
                return HCMD_FAILED;
        }
        Sleep(wait);
        if (!dev_ReadDevice(context, reply, sizeof(reply), &got) || got == 0)
            return HCMD_FAILED;
        if (reply[0] == (BYTE)type) {
            dev_StoreReply(context, type, reply, got);
            if (!opened && dev_SendPacket(context, packet, dev_BuildClose(context, packet)) != 1)
                return HCMD_FAILED;
            return 1;
        }
        if (type == DEV_STATUS_J)
            break;
    }
    return HCMD_FAILED;
}
