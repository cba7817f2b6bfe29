// EEPROM access: the worker steps of the posted EEPROM commands. Each opens and
// closes a device session of its own unless a job's session is open.
#include "dev.h"

#include <cstring>

// Opens a session of the step's own when none is open. The open packet's reply
// is read and checked, so that it is never taken later for the reply to another
// request. Answers 1 or HCMD_FAILED; own tells whether the step must close.
static DWORD dev_EepromBegin(HostContext *context, BOOL *own, BOOL *sent)
{
    *own = FALSE;
    *sent = FALSE;
    if (__atomic_load_n(&context->sessionOpen, __ATOMIC_ACQUIRE))
        return 1;
    if (!dev_ClaimDevice(context))
        return HCMD_FAILED;
    *own = TRUE;
    return dev_OpenSession(context, DEV_OPEN_REPLY_MS, DEV_REPLY_MAX, sent, NULL);
}

// Closes the step's own session (also after a failure, once the open packet
// went out) and gives back the device; answers the step's result, HCMD_FAILED
// when the close packet failed.
static DWORD dev_EepromEnd(HostContext *context, BOOL own, BOOL sent, DWORD result)
{
    if (!own)
        return result;
    if (sent && dev_CloseSession(context) != 1)
        result = HCMD_FAILED;
    dev_ReleaseDevice(context);
    return result;
}

// Sends the EEPROM command packet 'h'.
DWORD dev_EepromCommand(HostContext *context)
{
    BYTE packet[DEV_PACKET_MAX];
    BOOL own, sent;
    DWORD result = dev_EepromBegin(context, &own, &sent);
    if (result == 1)
        result = dev_SendPacket(context, packet, dev_BuildEepromCommand(context, packet));
    return dev_EepromEnd(context, own, sent, result);
}

// Writes the count bytes of the parameter buffer, one 'i' packet each, at the
// parameter address onward (16-bit, wrapping at 0xFFFF).
DWORD dev_EepromWrite(HostContext *context)
{
    const BYTE *buffer = (const BYTE *)context->cmdBuffer;
    const DWORD count = context->cmdCount;
    const WORD address = (WORD)context->cmdValue;
    if (count && !buffer)
        return HCMD_FAILED;
    BYTE packet[DEV_PACKET_MAX];
    BOOL own, sent;
    DWORD result = dev_EepromBegin(context, &own, &sent);
    for (DWORD i = 0; result == 1 && i < count; ++i)
        result = dev_SendPacket(context, packet,
                                dev_BuildEepromWrite(context, packet, (WORD)(address + i), buffer[i]));
    return dev_EepromEnd(context, own, sent, result);
}

// Reads count bytes from the parameter address into the parameter buffer, 32
// at a time; each 'E' reply must carry exactly the bytes asked for.
DWORD dev_EepromRead(HostContext *context)
{
    BYTE *buffer = (BYTE *)context->cmdBuffer;
    DWORD remaining = context->cmdCount;
    WORD address = (WORD)context->cmdValue;
    if (remaining && !buffer)
        return HCMD_FAILED;
    BYTE packet[DEV_PACKET_MAX];
    BYTE reply[DEV_EEPROM_REPLY_HEAD + DEV_EEPROM_CHUNK];
    BOOL own, sent;
    DWORD result = dev_EepromBegin(context, &own, &sent);
    while (result == 1 && remaining) {
        const DWORD n = remaining < DEV_EEPROM_CHUNK ? remaining : DEV_EEPROM_CHUNK;
        result = dev_SendPacket(context, packet, dev_BuildEepromRead(context, packet, address, (BYTE)n));
        if (result != 1)
            break;
        Sleep(DEV_EEPROM_REPLY_MS);
        address = (WORD)(address + n);
        DWORD got = 0;
        if (!dev_ReadDevice(context, reply, sizeof(reply), &got) || got != DEV_EEPROM_REPLY_HEAD + n ||
            reply[0] != 'E') {
            result = HCMD_FAILED;
            break;
        }
        std::memcpy(buffer, reply + DEV_EEPROM_REPLY_HEAD, n);
        buffer += n;
        remaining -= n;
    }
    return dev_EepromEnd(context, own, sent, result);
}
