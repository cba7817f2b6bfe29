// Packed DIBs for tests (see dib_writer.h).
#include "dib_writer.h"

namespace brtest {

void SetLe16(DibBytes &b, size_t offset, WORD v)
{
    b[offset] = (BYTE)v;
    b[offset + 1] = (BYTE)(v >> 8);
}

void SetLe32(DibBytes &b, size_t offset, DWORD v)
{
    SetLe16(b, offset, (WORD)v);
    SetLe16(b, offset + 2, (WORD)(v >> 16));
}

DibBytes MakeDib(int width, int height, int bits, const std::function<DWORD(int x, int y)> &pixel, DWORD colours,
                 const std::function<DWORD(DWORD i)> &table)
{
    DibBytes b(sizeof(BITMAPINFOHEADER), 0);
    SetLe32(b, 0, sizeof(BITMAPINFOHEADER));
    SetLe32(b, kDibWidth, (DWORD)width);
    SetLe32(b, kDibHeight, (DWORD)height);
    SetLe16(b, kDibPlanes, 1);
    SetLe16(b, kDibBitCount, (WORD)bits);
    // The table size goes in as passed, so colours = 0 stays 0 in the header while the full table
    // still follows.
    SetLe32(b, kDibColoursUsed, bits <= 8 ? colours : 0);
    if (bits <= 8) {
        DWORD count = colours ? colours : 1u << bits;
        for (DWORD i = 0; i < count; i++) {
            // Without table the entries form a grey ramp with the index in all three channels:
            // entry 5 becomes 0x050505, and a 1-bit table holds 0x000000 and 0x010101.
            DWORD c = table ? table(i) : (i * 0x010101u) & 0xFFFFFF;
            // Entries are stored as blue, green, red and a zero byte.
            b.push_back((BYTE)c);
            b.push_back((BYTE)(c >> 8));
            b.push_back((BYTE)(c >> 16));
            b.push_back(0);
        }
    }
    // Rounds the row's bits up to whole 32-bit words: width 5 at 24 bits is 120 bits, so 16 bytes,
    // the last one padding.
    size_t stride = ((size_t)width * bits + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; y--) {
        std::vector<BYTE> row(stride, 0);
        for (int x = 0; x < width; x++) {
            DWORD v = pixel(x, y);
            switch (bits) {
            // The leftmost pixel takes the highest bit: x = 9 lands in row[1], bit 6.
            case 1: row[x / 8] |= (BYTE)((v & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= (BYTE)((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = (BYTE)v; break;
            case 24:
                row[3 * x] = (BYTE)v;
                row[3 * x + 1] = (BYTE)(v >> 8);
                row[3 * x + 2] = (BYTE)(v >> 16);
                break;
            default:
                for (int k = 0; k < 4; k++)
                    row[4 * x + k] = (BYTE)(v >> (8 * k));
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

} // namespace brtest
