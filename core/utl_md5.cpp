// The RFC 1321 message digest (MD5).
#include "utl_md5.h"

// Per-step shift amounts, four for each round.
static const BYTE kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The sine-derived constants of the 64 steps.
static const DWORD kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Must run before the first utl_Md5Update, which relies on both the zero bit count and these four
// starting words.
void utl_Md5Init(Md5Context *context)
{
    context->countLow = 0;
    context->countHigh = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    ZeroMemory(context->block, sizeof(context->block));
}

// n must stay within 1 to 31, since a shift by 32 is undefined in C++; kShift supplies 4 to 23.
static DWORD RotateLeft(DWORD x, DWORD n)
{
    return (x << n) | (x >> (32 - n));
}

void utl_Md5Transform(DWORD state[4], const BYTE block[64])
{
    DWORD x[16];
    // Assembling each word low byte first gives the same result on any byte order and needs no
    // alignment of block.
    for (int i = 0; i < 16; i++)
        x[i] = (DWORD)block[4 * i] | ((DWORD)block[4 * i + 1] << 8) | ((DWORD)block[4 * i + 2] << 16) |
               ((DWORD)block[4 * i + 3] << 24);
    DWORD a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; step++) {
        int round = step / 16;
        DWORD f;
        int g;
        switch (round) {
        case 0: f = (b & c) | (~b & d); g = step; break;
        case 1: f = (d & b) | (~d & c); g = (5 * step + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * step + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * step) % 16; break;
        }
        // All sums wrap modulo 2^32, as the algorithm requires.
        DWORD next = b + RotateLeft(a + f + kSine[step] + x[g], kShift[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the old state, rather than replacing it, chains each block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void utl_Md5Update(Md5Context *context, const void *data, DWORD length)
{
    const BYTE *in = (const BYTE *)data;
    // The bit count also gives the fill of the open block: after 70 bytes it is 560, and 560 / 8
    // mod 64 = 6.
    DWORD used = (context->countLow >> 3) & 63;
    DWORD low = context->countLow + (length << 3);
    // A sum smaller than the old count means the low word wrapped, so one is carried.
    if (low < context->countLow)
        context->countHigh++;
    context->countLow = low;
    // The three top bits that length << 3 drops belong to the high word.
    context->countHigh += length >> 29;
    for (DWORD i = 0; i < length; i++) {
        context->block[used++] = in[i];
        if (used == 64) {
            utl_Md5Transform(context->state, context->block);
            used = 0;
        }
    }
}

void utl_Md5Finish(Md5Context *context, BYTE digest[16])
{
    // The length is saved before padding, because utl_Md5Update counts the padding bytes too.
    BYTE bits[8];
    for (int i = 0; i < 4; i++) {
        bits[i] = (BYTE)(context->countLow >> (8 * i));
        bits[4 + i] = (BYTE)(context->countHigh >> (8 * i));
    }
    DWORD used = (context->countLow >> 3) & 63;
    // Padding is 1 to 64 bytes and leaves 8 free for the length: 55 used bytes take 1, 56 take 64
    // and spill into another block.
    DWORD padLength = used < 56 ? 56 - used : 120 - used;
    static const BYTE kPadding[64] = {0x80};
    utl_Md5Update(context, kPadding, padLength);
    // These 8 bytes fill the last block exactly, so the update transforms it and the state is
    // final.
    utl_Md5Update(context, bits, 8);
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 4; k++)
            digest[4 * i + k] = (BYTE)(context->state[i] >> (8 * k));
    // The context needs utl_Md5Init again before reuse, as the state words are now zero.
    ZeroMemory(context, sizeof(*context));
}
