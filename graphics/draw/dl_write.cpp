// The display-list writer primitives: bytes, a byte, 16 and 32 bits
// big-endian and floats by their bit pattern, all through the output channel,
// which does the buffering; the writer keeps no state.
#include "dl.h"

#include "och.h"

#include <cstring>

INT dl_WriteBytes(OutputChannel *channel, const void *bytes, DWORD length)
{
    if (length == 0)
        return 0;
    if (!channel || !bytes)
        return -1;
    return och_Write(channel, length, bytes) < 0 ? -1 : 0;
}

INT dl_WriteU8(OutputChannel *channel, DWORD value)
{
    BYTE b = static_cast<BYTE>(value);
    return dl_WriteBytes(channel, &b, 1);
}

INT dl_WriteOpcode(OutputChannel *channel, DWORD value)
{
    BYTE b[2] = {static_cast<BYTE>(value >> 8), static_cast<BYTE>(value)};
    return dl_WriteBytes(channel, b, 2);
}

INT dl_WriteU32(OutputChannel *channel, DWORD value)
{
    BYTE b[4] = {static_cast<BYTE>(value >> 24), static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8),
                 static_cast<BYTE>(value)};
    return dl_WriteBytes(channel, b, 4);
}

INT dl_WriteReal(OutputChannel *channel, FLOAT value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return dl_WriteU32(channel, bits);
}
