// Firmware download on the caller's thread, while flash mode keeps the worker
// and the other exports away from the device.
#include "dev.h"

#include <cstring>

// A 32-bit value stored little-endian.
static DWORD dev_GetU32(const BYTE *at)
{
    return (DWORD)at[0] | (DWORD)at[1] << 8 | (DWORD)at[2] << 16 | (DWORD)at[3] << 24;
}

// TRUE when the image may be offered to the device: "KHD1", the length field
// equal to the length handed in, a header whole, and a length whose header
// count (length + 1, the image and its checksum byte) does not wrap.
static BOOL dev_ImageHolds(const BYTE *image, DWORD length)
{
    if (!image || length < DEV_FLASH_HEAD || length == 0xFFFFFFFFu)
        return FALSE;
    if (std::memcmp(image, DEV_FLASH_MAGIC, 4) != 0)
        return FALSE;
    return dev_GetU32(image + DEV_FLASH_LENGTH_AT) == length;
}

// Sends a request, waits, and reads one reply; TRUE when it begins with the
// letter and is at least least bytes long.
static BOOL dev_FlashExchange(HostContext *context, const BYTE *packet, DWORD length, DWORD waitMs, BYTE letter,
                              DWORD least, BYTE *reply, DWORD *got)
{
    if (packet && dev_SendPacket(context, packet, length) != 1)
        return FALSE;
    Sleep(waitMs);
    *got = 0;
    return dev_ReadDevice(context, reply, DEV_FLASH_READ, got) && *got >= least && reply[0] == letter;
}

// The download: open (device not in use), status, header, the image and its
// checksum, commit, and the device's verdict in byte 23 of its 'S' reply;
// the session is closed whatever happened after the open packet.
static BOOL dev_FlashSession(HostContext *context, const BYTE *image, DWORD length, BYTE checksum)
{
    BYTE packet[DEV_PACKET_MAX];
    BYTE reply[DEV_FLASH_READ];
    DWORD got = 0;
    if (!dev_FlashExchange(context, NULL, 0, DEV_FLASH_REPLY_MS, 'J', dev_ReplyLeastLength(DEV_STATUS_J), reply,
                           &got) ||
        reply[DEV_J_IN_USE] != 0)
        return FALSE;
    const DWORD least = dev_ReplyLeastLength(DEV_STATUS_S);
    if (!dev_FlashExchange(context, packet, dev_BuildStatusRequest(context, packet, 0), DEV_FLASH_REPLY_MS, 'S',
                           least, reply, &got))
        return FALSE;
    const DWORD value = dev_GetU32(image + DEV_FLASH_VALUE_AT);
    if (dev_SendPacket(context, packet, dev_BuildDownloadHeader(context, packet, length + 1, value)) != 1)
        return FALSE;
    if (dev_SendPacket(context, image, length) != 1 || dev_SendPacket(context, &checksum, 1) != 1)
        return FALSE;
    const DWORD wait =
        __atomic_load_n(&context->flashMode, __ATOMIC_ACQUIRE) == 2 ? DEV_FLASH_WAIT_MODE2 : DEV_FLASH_WAIT_MODE1;
    return dev_FlashExchange(context, packet, dev_BuildDownloadCommit(context, packet, DEV_FLASH_COMMIT_A, length),
                             wait, 'S', least, reply, &got) &&
           reply[DEV_S_FLASH_RESULT] == 1;
}

// Checks the image, takes the device (refused while a job is under way) and
// downloads; 1 only when every step succeeded and the close packet went out whole.
DWORD dev_DownloadFlash(HostContext *context, const BYTE *image, DWORD length)
{
    if (!dev_ImageHolds(image, length))
        return 0;
    if (dev_JobUnderWay(context))
        return 0;
    // The download's own claim: taken only when nobody holds one, so that a
    // second download or a worker exchange in flight refuses it.
    LONG none = 0;
    if (!__atomic_compare_exchange_n(&context->deviceClaims, &none, 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
        return 0;
    const BYTE checksum = dev_PacketChecksum(image, length);
    BYTE packet[DEV_PACKET_MAX];
    DWORD result = 0;
    if (dev_SendPacket(context, packet, dev_BuildOpen(context, packet)) == 1) {
        const BOOL ok = dev_FlashSession(context, image, length, checksum);
        result = dev_CloseSession(context) == 1 && ok ? 1 : 0;
    }
    dev_ReleaseDevice(context);
    return result;
}
