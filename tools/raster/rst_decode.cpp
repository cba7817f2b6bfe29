// Decoder of the raster line encoding. Every count is checked against the bytes
// available and the room left in the line, so damaged input only fails.
#include "rst.h"

#include <string.h>

// Decodes one line; answers the encoded bytes it took, 0 when damaged.
DWORD rst_DecodeLine(const BYTE *src, DWORD srcLength, BYTE *line, DWORD lineLength)
{
    if (src == NULL || srcLength == 0 || (line == NULL && lineLength != 0)) {
        return 0;
    }
    BYTE header = src[0];
    if (header == 0x00) {
        if (srcLength - 1 < lineLength) {
            return 0;
        }
        memcpy(line, src + 1, lineLength);
        return lineLength + 1;
    }
    if (header < 0x80 || header > 0x80 + 16) {
        return 0;
    }
    DWORD k = header - 0x80u;
    if (srcLength - 1 < k) {
        return 0;
    }
    const BYTE *table = src + 1;
    DWORD at = 1 + k;
    DWORD out = 0;
    while (out < lineLength) {
        if (at >= srcLength) {
            return 0;
        }
        BYTE c = src[at++];
        if (c <= 0x3F) {
            DWORD n = c + 1u;
            if (srcLength - at < n || lineLength - out < n) {
                return 0;
            }
            memcpy(line + out, src + at, n);
            at += n;
            out += n;
        } else if (c == 0x40) {
            return 0;
        } else if (c < 0x80) {
            DWORD n = c - 0x3Fu;
            if (srcLength - at < n || lineLength - out < 2 * n) {
                return 0;
            }
            for (DWORD i = 0; i < n; i++) {
                BYTE pair = src[at + i];
                if ((pair >> 4) >= k || (pair & 0x0F) >= k) {
                    return 0;
                }
                line[out++] = table[pair >> 4];
                line[out++] = table[pair & 0x0F];
            }
            at += n;
        } else {
            DWORD n = c < 0xC0 ? c - 0x80u : (c - 0xC0u) * 64u;
            // 0x80 and 0xC0 carry no copies and are never written.
            if (n == 0 || at >= srcLength || lineLength - out < n) {
                return 0;
            }
            memset(line + out, src[at++], n);
            out += n;
        }
    }
    return at;
}

// Decodes lines stored back to back into a bitmap; answers the encoded bytes used.
DWORD rst_DecodeLines(const BYTE *src, DWORD srcLength, DWORD bytesPerLine, DWORD lines,
                      BYTE *bitmap, DWORD stride)
{
    if (src == NULL || bitmap == NULL || stride < bytesPerLine) {
        return 0;
    }
    DWORD at = 0;
    for (DWORD row = 0; row < lines; row++) {
        DWORD used = rst_DecodeLine(src + at, srcLength - at, bitmap + (size_t)row * stride, bytesPerLine);
        if (used == 0) {
            return 0;
        }
        at += used;
    }
    return at;
}
