// Packed DIBs for tests: a header, a colour table and bottom-up pixel rows
// padded to 32 bits, written byte by byte so that tests can damage any field.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace brtest {

typedef std::vector<BYTE> DibBytes;

// Offsets of the BITMAPINFOHEADER fields a test damages.
const size_t kDibWidth = 4, kDibHeight = 8, kDibPlanes = 12, kDibBitCount = 14, kDibCompression = 16,
             kDibColoursUsed = 32;

// A packed DIB of width x height at bits per pixel (1, 4, 8: a table of
// colours entries, 0 = the full 2^bits; 24, 32: none). pixel(x, y) gives the
// colour 0xRRGGBB at 24 and 32 bits, the table index below that; y counts
// from the top. table(i) gives entry i as 0xRRGGBB.
DibBytes MakeDib(int width, int height, int bits, const std::function<DWORD(int x, int y)> &pixel,
                 DWORD colours = 0, const std::function<DWORD(DWORD i)> &table = nullptr);

// Overwrites a little-endian WORD or DWORD at offset (the bytes must exist).
void SetLe16(DibBytes &b, size_t offset, WORD v);
void SetLe32(DibBytes &b, size_t offset, DWORD v);

} // namespace brtest
