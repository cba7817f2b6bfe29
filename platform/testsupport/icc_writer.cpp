// ICC profiles for tests.
#include "icc_writer.h"

#include <cmath>

namespace brtest {

void PutBe16(IccBytes &b, WORD v)
{
    b.push_back(static_cast<BYTE>(v >> 8));
    b.push_back(static_cast<BYTE>(v));
}

void PutBe32(IccBytes &b, DWORD v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void SetBe32(IccBytes &b, size_t offset, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<BYTE>(v >> (24 - 8 * i));
}

INT S15Fixed16(double v)
{
    // Floor after adding a half rounds negatives to the nearest step too, where a plain cast would
    // cut towards zero: 0.9642 gives 63190 and -0.5 gives -32768.
    return static_cast<INT>(std::floor(v * 65536.0 + 0.5));
}

namespace {

// Reads exactly four characters, so shorter signatures must be padded with spaces, as in "XYZ ".
void PutText(IccBytes &b, const char *text)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<BYTE>(text[i]));
}

}  // namespace

IccBytes IccProfile(const char *profileClass, const char *colourSpace, const char *pcs, const std::vector<IccTag> &tags)
{
    IccBytes b(128, 0);
    SetBe32(b, 8, 0x02100000u);  // version 2.1
    auto text = [&](size_t at, const char *t) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<BYTE>(t[i]);
    };
    text(12, profileClass);
    text(16, colourSpace);
    text(20, pcs);
    text(36, "acsp");
    PutBe32(b, static_cast<DWORD>(tags.size()));
    // Tag data starts after the 128-byte header, the 4-byte count and 12 bytes per table entry: at
    // 216 for seven tags.
    size_t offset = 132 + 12 * tags.size();
    std::vector<size_t> offsets;
    for (const IccTag &t : tags) {
        // Rounds up to a multiple of 4: a 14-byte tag at 216 ends at 230, so the next starts at
        // 232.
        offset = (offset + 3) & ~static_cast<size_t>(3);
        offsets.push_back(offset);
        offset += t.data.size();
    }
    for (size_t i = 0; i < tags.size(); ++i) {
        PutText(b, tags[i].signature.c_str());
        PutBe32(b, static_cast<DWORD>(offsets[i]));
        PutBe32(b, static_cast<DWORD>(tags[i].data.size()));
    }
    for (size_t i = 0; i < tags.size(); ++i) {
        // Zero-fills the gap up to the offset worked out above. Tags must be appended in the order
        // used there, or resize could cut off data already written.
        b.resize(offsets[i], 0);
        b.insert(b.end(), tags[i].data.begin(), tags[i].data.end());
    }
    // The total size is known only once the last tag is in, so it is written over the zeros at
    // offset 0.
    SetBe32(b, 0, static_cast<DWORD>(b.size()));
    return b;
}

IccBytes IccXyz(INT x, INT y, INT z)
{
    IccBytes b;
    PutText(b, "XYZ ");
    PutBe32(b, 0);
    // The cast keeps the two's complement bits, so negative numbers survive in the file.
    PutBe32(b, static_cast<DWORD>(x));
    PutBe32(b, static_cast<DWORD>(y));
    PutBe32(b, static_cast<DWORD>(z));
    return b;
}

IccBytes IccXyz(double x, double y, double z)
{
    return IccXyz(S15Fixed16(x), S15Fixed16(y), S15Fixed16(z));
}

IccBytes IccCurve(const std::vector<WORD> &entries)
{
    IccBytes b;
    PutText(b, "curv");
    PutBe32(b, 0);
    PutBe32(b, static_cast<DWORD>(entries.size()));
    for (WORD e : entries)
        PutBe16(b, e);
    return b;
}

std::vector<WORD> IccGammaTable(DWORD n, double gamma)
{
    std::vector<WORD> t(n);
    // For n = 3 and gamma 2 the entries are 0, 16384 and 65535.
    for (DWORD i = 0; i < n; ++i)
        t[i] = static_cast<WORD>(std::floor(65535.0 * std::pow(static_cast<double>(i) / (n - 1), gamma) + 0.5));
    return t;
}

namespace {

// The common head of mft1 and mft2: type, reserved, channels, grid, pad, identity matrix.
IccBytes LutHead(const char *type, BYTE grid)
{
    IccBytes b;
    PutText(b, type);
    PutBe32(b, 0);
    b.push_back(3);
    b.push_back(3);
    b.push_back(grid);
    b.push_back(0);
    // Indices 0, 4 and 8 are the diagonal of the 3 x 3 matrix, and 0x10000 is 1.0 in s15Fixed16.
    for (int i = 0; i < 9; ++i)
        PutBe32(b, i % 4 == 0 ? 0x10000u : 0);
    return b;
}

}  // namespace

IccBytes IccLut8(BYTE grid, const std::vector<BYTE> &inTables, const std::vector<BYTE> &clut,
                 const std::vector<BYTE> &outTables)
{
    IccBytes b = LutHead("mft1", grid);
    // The vectors are appended with no length check, so the caller must size them to fit grid.
    b.insert(b.end(), inTables.begin(), inTables.end());
    b.insert(b.end(), clut.begin(), clut.end());
    b.insert(b.end(), outTables.begin(), outTables.end());
    return b;
}

IccBytes IccLut16(BYTE grid, WORD inEntries, WORD outEntries, const std::vector<WORD> &inTables,
                  const std::vector<WORD> &clut, const std::vector<WORD> &outTables)
{
    IccBytes b = LutHead("mft2", grid);
    // Entry counts are written as passed, not taken from the tables' lengths.
    PutBe16(b, inEntries);
    PutBe16(b, outEntries);
    for (WORD v : inTables)
        PutBe16(b, v);
    for (WORD v : clut)
        PutBe16(b, v);
    for (WORD v : outTables)
        PutBe16(b, v);
    return b;
}

IccBytes IccMatrixProfile(const double colorant[3][3], const double white[3], const std::vector<WORD> &curve)
{
    IccBytes trc = IccCurve(curve);
    // Each row of colorant is one channel's X, Y and Z, and the three curve tags each store their
    // own copy of trc.
    return IccProfile("mntr", "RGB ", "XYZ ",
                      {{"rXYZ", IccXyz(colorant[0][0], colorant[0][1], colorant[0][2])},
                       {"gXYZ", IccXyz(colorant[1][0], colorant[1][1], colorant[1][2])},
                       {"bXYZ", IccXyz(colorant[2][0], colorant[2][1], colorant[2][2])},
                       {"wtpt", IccXyz(white[0], white[1], white[2])},
                       {"rTRC", trc},
                       {"gTRC", trc},
                       {"bTRC", trc}});
}

}  // namespace brtest
