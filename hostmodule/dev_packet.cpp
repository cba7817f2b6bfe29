// Device packets: ESC, letter, sequence, payload length, the letter's
// complement, the payload and a checksum; one builder per packet letter.
#include "dev.h"

#include <cstring>

// Low 8 bits of the sum of the bytes.
BYTE dev_PacketChecksum(const BYTE *bytes, DWORD length)
{
    DWORD sum = 0;
    for (DWORD i = 0; i < length; ++i)
        sum += bytes[i];
    return (BYTE)sum;
}

// Stores a 32-bit value little-endian.
static void dev_PutU32(BYTE *at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (BYTE)(value >> (8 * i));
}

// Writes one DevicePacket into out; the open packet '@' restarts the sequence at 0,
// every other packet carries the next number (modulo 256). Answers the total length.
static DWORD dev_BuildPacket(HostContext *context, BYTE *out, BYTE letter, const BYTE *payload, WORD n)
{
    if (letter == '@')
        context->sequence = 0;
    else
        context->sequence = (BYTE)(context->sequence + 1);
    DevicePacket *packet = reinterpret_cast<DevicePacket *>(out);
    packet->escape = DEV_PACKET_ESC;
    packet->letter = letter;
    packet->sequence = context->sequence;
    packet->length[0] = (BYTE)(n & 0xFF);
    packet->length[1] = (BYTE)(n >> 8);
    packet->complement = (BYTE)(0xFF - letter);
    std::memcpy(packet->payload, payload, n);
    packet->payload[n] = dev_PacketChecksum(out, DEV_PACKET_HEADER + n);
    return DEV_PACKET_HEADER + n + 1;
}

// A packet whose payload is fixed.
static DWORD dev_BuildFixed(HostContext *context, BYTE *out, BYTE letter)
{
    // Payloads as the printer expects them; their meaning is the printer's.
    static const BYTE kOpen[] = {0xA2, 0x20};
    static const BYTE kB[] = {0xA2, 0x01};
    static const BYTE kJob[] = {1, 0, 0, 0, 3, 0, 0, 0};
    static const BYTE kZero[] = {0};
    struct Fixed {
        BYTE letter;
        const BYTE *payload;
        WORD n;
    };
    static const Fixed kFixed[] = {
        {'@', kOpen, sizeof(kOpen)}, {'A', kZero, 1}, {'B', kB, sizeof(kB)}, {'P', kJob, sizeof(kJob)},
        {'S', kZero, 1},             {'T', kZero, 1}, {'U', kZero, 1},       {'h', kZero, 1},
    };
    for (const Fixed &row : kFixed)
        if (row.letter == letter)
            return dev_BuildPacket(context, out, letter, row.payload, row.n);
    return 0;
}

// The open packet '@' (payload A2 20).
DWORD dev_BuildOpen(HostContext *context, BYTE *out) { return dev_BuildFixed(context, out, '@'); }
// The close packet 'A'.
DWORD dev_BuildClose(HostContext *context, BYTE *out) { return dev_BuildFixed(context, out, 'A'); }
// The 'B' packet (payload A2 01).
DWORD dev_BuildB(HostContext *context, BYTE *out) { return dev_BuildFixed(context, out, 'B'); }
// The job packet 'P'.
DWORD dev_BuildJob(HostContext *context, BYTE *out) { return dev_BuildFixed(context, out, 'P'); }
// The 'S' packet (not the status request).
DWORD dev_BuildS(HostContext *context, BYTE *out) { return dev_BuildFixed(context, out, 'S'); }
// The 'T' packet.
DWORD dev_BuildT(HostContext *context, BYTE *out) { return dev_BuildFixed(context, out, 'T'); }
// The 'U' packet.
DWORD dev_BuildU(HostContext *context, BYTE *out) { return dev_BuildFixed(context, out, 'U'); }
// The EEPROM command packet 'h'.
DWORD dev_BuildEepromCommand(HostContext *context, BYTE *out) { return dev_BuildFixed(context, out, 'h'); }

// The page setup 'Q': kind (0x80, +1 for several copies), copies, the slot's
// bytes 14 to 31, 0, the duplex first-side mark, media type, substitute tray.
DWORD dev_BuildPageSetup(HostContext *context, BYTE *out, const BYTE *slot, BYTE substituteTray)
{
    BYTE payload[DEV_SETUP_PAYLOAD];
    const BYTE copies = slot[DEV_SLOT_COPIES];
    payload[0] = (BYTE)(0x80 + (copies > 1 ? 1 : 0));
    payload[1] = copies;
    std::memcpy(payload + 2, slot + DEV_SLOT_SETUP_FIRST, DEV_SLOT_SETUP_COUNT);
    payload[20] = 0;
    payload[21] = slot[DEV_SLOT_DUPLEX_FIRST];
    payload[22] = slot[DEV_SLOT_MEDIA];
    payload[23] = substituteTray;
    return dev_BuildPacket(context, out, 'Q', payload, sizeof(payload));
}

// The data packet 'R': the byte count of the raster data, then four 0 bytes.
DWORD dev_BuildData(HostContext *context, BYTE *out, DWORD byteCount)
{
    BYTE payload[8] = {};
    dev_PutU32(payload, byteCount);
    return dev_BuildPacket(context, out, 'R', payload, sizeof(payload));
}

// The status request '`' for one status type (0 for the 'S' block).
DWORD dev_BuildStatusRequest(HostContext *context, BYTE *out, BYTE type)
{
    const BYTE payload[] = {type, 0};
    return dev_BuildPacket(context, out, '`', payload, sizeof(payload));
}

// The EEPROM write 'i' of one byte: address (uint16), count 1, the byte.
DWORD dev_BuildEepromWrite(HostContext *context, BYTE *out, WORD address, BYTE value)
{
    const BYTE payload[] = {(BYTE)(address & 0xFF), (BYTE)(address >> 8), 1, value};
    return dev_BuildPacket(context, out, 'i', payload, sizeof(payload));
}

// The EEPROM read 'j': address (uint16) and count (at most 32).
DWORD dev_BuildEepromRead(HostContext *context, BYTE *out, WORD address, BYTE count)
{
    if (count > DEV_EEPROM_CHUNK)
        count = DEV_EEPROM_CHUNK;
    const BYTE payload[] = {(BYTE)(address & 0xFF), (BYTE)(address >> 8), count};
    return dev_BuildPacket(context, out, 'j', payload, sizeof(payload));
}

// The download header 'p': 0x40, 0xA2, value A, value B, 0, 0.
DWORD dev_BuildDownloadHeader(HostContext *context, BYTE *out, DWORD valueA, DWORD valueB)
{
    BYTE payload[12] = {0x40, 0xA2};
    dev_PutU32(payload + 2, valueA);
    dev_PutU32(payload + 6, valueB);
    return dev_BuildPacket(context, out, 'p', payload, sizeof(payload));
}

// The download commit 's': value A, value B, 0, 0.
DWORD dev_BuildDownloadCommit(HostContext *context, BYTE *out, DWORD valueA, DWORD valueB)
{
    BYTE payload[10] = {};
    dev_PutU32(payload, valueA);
    dev_PutU32(payload + 4, valueB);
    return dev_BuildPacket(context, out, 's', payload, sizeof(payload));
}

// Sends bytes whole through the write callback; 1 or HCMD_FAILED (also for a
// write that ended short).
DWORD dev_SendPacket(HostContext *context, const BYTE *packet, DWORD length)
{
    DWORD written = 0;
    if (length == 0)
        return HCMD_FAILED;
    return dev_WriteDevice(context, packet, length, &written) && written == length ? 1 : HCMD_FAILED;
}
