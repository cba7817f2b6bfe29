// The RFC 1321 message digest, carried by the core for the printer identity.
#pragma once

#include <windows.h>

// Digest state: bit count (low, high), the four state words and the open block.
typedef struct Md5Context {
    DWORD countLow;
    DWORD countHigh;
    DWORD state[4];
    BYTE block[64];
} Md5Context;
static_assert(sizeof(Md5Context) == 88);

// Starts a digest.
void utl_Md5Init(Md5Context *context);
// Adds length bytes.
void utl_Md5Update(Md5Context *context, const void *data, DWORD length);
// Pads, writes the 16-byte digest and clears the context.
void utl_Md5Finish(Md5Context *context, BYTE digest[16]);
// Mixes one 64-byte block into the state words.
void utl_Md5Transform(DWORD state[4], const BYTE block[64]);
