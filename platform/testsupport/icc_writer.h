// ICC profiles (version 2) for tests, written byte by byte so that tests check
// the reader: the header, the tag table and the tag types the colour matching
// reads (XYZ, curv, mft1, mft2). Numbers are held in their stored encodings, so
// a test's reference can decode exactly what the file holds.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace brtest {

typedef std::vector<BYTE> IccBytes;

// Appends a big-endian WORD or DWORD.
void PutBe16(IccBytes &b, WORD v);
void PutBe32(IccBytes &b, DWORD v);
// Overwrites a big-endian DWORD at offset (the bytes must exist).
void SetBe32(IccBytes &b, size_t offset, DWORD v);
// A number in s15Fixed16, rounded.
INT S15Fixed16(double v);

// One tag: its signature ("rXYZ") and its whole data, type signature first.
struct IccTag {
    std::string signature;
    IccBytes data;
};

// A profile: 128-byte header (class, colour space, PCS, "acsp"), the tag count,
// the table and the tag data in list order, each tag at a 4-byte boundary.
IccBytes IccProfile(const char *profileClass, const char *colourSpace, const char *pcs,
                    const std::vector<IccTag> &tags);
// Offset of tag table entry i (signature, then offset, then size).
inline size_t IccTagEntryOffset(size_t i)
{
    return 132 + 12 * i;
}

// "XYZ " with three s15Fixed16 numbers.
IccBytes IccXyz(INT x, INT y, INT z);
IccBytes IccXyz(double x, double y, double z);
// "curv" with its entries (none: identity; one: a u8Fixed8 gamma).
IccBytes IccCurve(const std::vector<WORD> &entries);
// A curve of n entries of 65535 (i / (n - 1)) ^ gamma, rounded.
std::vector<WORD> IccGammaTable(DWORD n, double gamma);

// "mft1" with 3 inputs, 3 outputs: grid points, three 256-byte input tables,
// grid^3 x 3 CLUT bytes (red outermost) and three 256-byte output tables.
IccBytes IccLut8(BYTE grid, const std::vector<BYTE> &inTables, const std::vector<BYTE> &clut,
                 const std::vector<BYTE> &outTables);
// "mft2": grid points, entries of each input and output table, the 16-bit tables and CLUT.
IccBytes IccLut16(BYTE grid, WORD inEntries, WORD outEntries, const std::vector<WORD> &inTables,
                  const std::vector<WORD> &clut, const std::vector<WORD> &outTables);

// A monitor profile of colorants (columns R, G, B of XYZ), white point and one
// curve for all three channels.
IccBytes IccMatrixProfile(const double colorant[3][3], const double white[3], const std::vector<WORD> &curve);

}  // namespace brtest
