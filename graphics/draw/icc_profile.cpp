// Reading ICC profile files (version 2) into transforms: the header and tag
// table, the colorant, white-point and tone-curve tags and the lut8 and lut16
// A2B0 tables, and the matrix or 17^3 table built from them. A profile is a
// file the user chose: every count, offset and size is checked against the file
// and against its tag before it is read or allocated. Reads the file through
// CreateFileA and allocates with icc_Alloc; touches nothing else.
#include "icc.h"

#include "trc.h"

#include <cmath>
#include <cstring>

namespace {

// Four characters as the big-endian number the format stores.
constexpr DWORD Sig(const char (&s)[5])
{
    // The array reference of five fixes the literal at four characters and its terminator, so a
    // signature of another length does not compile. Each character goes through BYTE first, so a
    // negative char cannot spread sign bits into the higher bytes: "acsp" gives 0x61637370.
    return (DWORD)(BYTE)s[0] << 24 | (DWORD)(BYTE)s[1] << 16 | (DWORD)(BYTE)s[2] << 8 | (DWORD)(BYTE)s[3];
}

constexpr DWORD kAcsp = Sig("acsp");
constexpr DWORD kRgb = Sig("RGB ");
constexpr DWORD kXyz = Sig("XYZ ");
constexpr DWORD kLab = Sig("Lab ");
constexpr DWORD kMonitor = Sig("mntr");
constexpr DWORD kScanner = Sig("scnr");
constexpr DWORD kA2B0 = Sig("A2B0");
constexpr DWORD kLut8 = Sig("mft1");
constexpr DWORD kLut16 = Sig("mft2");
constexpr DWORD kCurve = Sig("curv");
constexpr DWORD kWhite = Sig("wtpt");

DWORD Be32(const BYTE *p)
{
    return (DWORD)p[0] << 24 | (DWORD)p[1] << 16 | (DWORD)p[2] << 8 | p[3];
}

WORD Be16(const BYTE *p)
{
    return static_cast<WORD>(p[0] << 8 | p[1]);
}

// An s15Fixed16 number.
double S15Fixed16(const BYTE *p)
{
    // The unsigned value is taken as a signed INT before the division, which is what makes
    // negative numbers work: 0x0000F6D6 gives 63190 / 65536 = 0.9642, 0xFFFF8000 gives -0.5.
    return static_cast<double>(static_cast<INT>(Be32(p))) / 65536.0;
}

// The tags the loader reads, in the order of its "have" slots.
enum TagSlot { SLOT_A2B0, SLOT_RTRC, SLOT_GTRC, SLOT_BTRC, SLOT_RXYZ, SLOT_GXYZ, SLOT_BXYZ, SLOT_WTPT, SLOT_COUNT };

// The order must match TagSlot, because SlotOf returns the index as the slot. TakeTag also
// subtracts SLOT_RTRC and SLOT_RXYZ from a slot to index curves and XYZ rows, so the three members
// of each group must stay adjacent, with wtpt right after bXYZ.
const DWORD kSlotSignature[SLOT_COUNT] = {kA2B0,       Sig("rTRC"), Sig("gTRC"), Sig("bTRC"),
                                          Sig("rXYZ"), Sig("gXYZ"), Sig("bXYZ"), kWhite};

INT SlotOf(DWORD signature)
{
    for (INT i = 0; i < SLOT_COUNT; ++i) {
        if (kSlotSignature[i] == signature)
            return i;
    }
    return -1;
}

// An open profile: its handle, size and the header with the tag count.
struct ProfileFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    ULONGLONG bytes = 0;
    // Must reach past offset 128, where ReadTagTable takes the tag count. It starts zeroed, so
    // after a failed or short read the missing fields read as 0.
    BYTE header[ICC_HEADER_BYTES] = {};
};

// Opens the file, reads the header and checks it; ICC_OK or the code (the file
// stays open either way when it could be opened).
INT OpenProfile(LPCSTR path, ProfileFile *open)
{
    if (!path)
        return TRC_ERROR(ICC_CANNOT_OPEN);
    open->file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (open->file == INVALID_HANDLE_VALUE)
        return TRC_ERROR(ICC_CANNOT_OPEN);
    DWORD high = 0;
    DWORD low = GetFileSize(open->file, &high);
    // 0xFFFFFFFF can also be the genuine low half of a large size, so only GetLastError tells a
    // failure apart.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return TRC_ERROR(ICC_READ_FAILED);
    open->bytes = (ULONGLONG)high << 32 | low;
    // The handle was just opened, so the file pointer is at 0 and no seek is needed.
    if (icc_ReadFully(open->file, open->header, ICC_HEADER_BYTES) != ICC_HEADER_BYTES)
        return TRC_ERROR(ICC_READ_FAILED);
    const BYTE *h = open->header;
    if (Be32(h + 36) != kAcsp)
        return TRC_ERROR(ICC_NO_SIGNATURE);
    DWORD pcs = Be32(h + 20);
    if (Be32(h + 16) != kRgb || (pcs != kXyz && pcs != kLab))
        return TRC_ERROR(ICC_WRONG_SPACE);
    DWORD cls = Be32(h + 12);
    // A monitor profile needs XYZ colorants; a scanner profile may use either PCS.
    if (!(cls == kMonitor && pcs == kXyz) && cls != kScanner)
        return TRC_ERROR(ICC_UNUSABLE);
    return ICC_OK;
}

// Closes the file; the status, turned into ICC_CANNOT_CLOSE when nothing failed before.
INT CloseProfile(ProfileFile *open, INT status)
{
    if (open->file == INVALID_HANDLE_VALUE)
        return status;
    BOOL closed = CloseHandle(open->file);
    // Clearing the handle makes a second call harmless: it returns the status at the test above.
    open->file = INVALID_HANDLE_VALUE;
    // An earlier failure wins over the close failure, so the caller sees the first cause.
    if (!closed && status == ICC_OK)
        return TRC_ERROR(ICC_CANNOT_CLOSE);
    return status;
}

// Seeks to offset and reads count bytes; ICC_OK or ICC_READ_FAILED.
INT ReadAt(HANDLE file, DWORD offset, void *buffer, DWORD count)
{
    // The return value alone is ambiguous here too: it can be a valid low half of a position, so
    // the last error decides.
    if (SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return TRC_ERROR(ICC_READ_FAILED);
    if (icc_ReadFully(file, buffer, count) != count)
        return TRC_ERROR(ICC_READ_FAILED);
    return ICC_OK;
}

// Reads the tag table into a new block; ICC_OK with the entries (host order).
// A table past the end of the file is a short read, one above the limit unusable.
INT ReadTagTable(ProfileFile *open, DWORD *count, IccTagEntry **entries)
{
    *count = Be32(open->header + 128);
    *entries = nullptr;
    // The count comes from the file, so the product is formed in 64 bits. In 32 bits a count of
    // 0x40000000 times 12 would wrap to 0 and pass the test.
    if (ICC_HEADER_BYTES + (ULONGLONG)*count * ICC_TAG_ENTRY_BYTES > open->bytes)
        return TRC_ERROR(ICC_READ_FAILED);
    if (*count > ICC_MAX_TAGS)
        return TRC_ERROR(ICC_UNUSABLE);
    // icc_Alloc returns null for zero bytes, so an empty table has to leave here or it would be
    // reported as out of memory. The caller gets ICC_OK with a null list.
    if (*count == 0)
        return ICC_OK;
    DWORD raw = *count * ICC_TAG_ENTRY_BYTES;
    BYTE *table = static_cast<BYTE *>(icc_Alloc(raw));
    IccTagEntry *list = static_cast<IccTagEntry *>(icc_Alloc(*count * sizeof(IccTagEntry)));
    if (!table || !list) {
        // icc_Free ignores null, so both can be released whichever allocation failed.
        icc_Free(table);
        icc_Free(list);
        return TRC_ERROR(ICC_NO_MEMORY);
    }
    INT status = ReadAt(open->file, ICC_HEADER_BYTES, table, raw);
    // The loop is skipped when the read failed, so no undecoded bytes reach the list. On success
    // the list passes to the caller, who releases it with icc_Free.
    for (DWORD i = 0; status == ICC_OK && i < *count; ++i) {
        list[i].signature = Be32(table + i * 12);
        list[i].offset = Be32(table + i * 12 + 4);
        list[i].size = Be32(table + i * 12 + 8);
    }
    icc_Free(table);
    if (status != ICC_OK) {
        icc_Free(list);
        return status;
    }
    *entries = list;
    return ICC_OK;
}

// Bytes a lut8 (3 in, 3 out) of this grid needs, or 0 when the grid is refused.
ULONGLONG Lut8Bytes(DWORD grid)
{
    // Interpolation needs two nodes per axis, since Interpolate computes grid - 2 in unsigned
    // arithmetic. Returning 0 is unambiguous because an accepted grid always needs more than 48
    // bytes.
    if (grid < 2 || grid > ICC_MAX_GRID)
        return 0;
    // A grid of 17 needs 48 + 768 + 14739 + 768 = 16323 bytes: header, input curves, nodes of
    // three bytes, output curves.
    return 48 + 3 * 256 + (ULONGLONG)grid * grid * grid * 3 + 3 * 256;
}

// Bytes a lut16 needs, or 0 when the grid or an entry count is refused.
ULONGLONG Lut16Bytes(DWORD grid, DWORD inEntries, DWORD outEntries)
{
    if (grid < 2 || grid > ICC_MAX_GRID || inEntries < 2 || inEntries > ICC_MAX_LUT16_ENTRIES || outEntries < 2 ||
        outEntries > ICC_MAX_LUT16_ENTRIES)
        return 0;
    // The curves and nodes are two bytes wide here: a grid of 17 with 256 entries each way needs
    // 52 + 1536 + 29478 + 1536 = 32602 bytes.
    return 52 + 3 * 2 * (ULONGLONG)inEntries + (ULONGLONG)grid * grid * grid * 3 * 2 + 3 * 2 * (ULONGLONG)outEntries;
}

// Checks an A2B0 tag's layout against its size; ICC_OK, ICC_UNUSABLE, or 1 for a
// type the loader does not read.
INT CheckA2B0(const BYTE *tag, DWORD bytes)
{
    // The type is read before the size is tested, so a caller must hand in at least four bytes;
    // TakeTag has already required eight.
    DWORD type = Be32(tag);
    if (type != kLut8 && type != kLut16)
        return 1;
    // The 52-byte minimum comes first because the channel counts at 8 and 9, the grid at 10 and
    // the lut16 entry counts at 48 and 50 are read next.
    if (bytes < 52 || tag[8] != 3 || tag[9] != 3)
        return TRC_ERROR(ICC_UNUSABLE);
    ULONGLONG need = type == kLut8 ? Lut8Bytes(tag[10]) : Lut16Bytes(tag[10], Be16(tag + 48), Be16(tag + 50));
    // A tag larger than its layout is accepted; only one too small for the tables it announces is
    // refused.
    if (need == 0 || need > bytes)
        return TRC_ERROR(ICC_UNUSABLE);
    return ICC_OK;
}

// Resamples n big-endian 16-bit points to m (as icc_Resample16).
void ResampleBe(const BYTE *in, DWORD n, WORD *out, DWORD m)
{
    // Both n and m must be at least 2. CheckA2B0 ensures that for table curves, and
    // icc_CurveFromTrc comes here only with two or more entries. The first and last points are
    // copied, so the ends are exact and free of rounding.
    for (DWORD j = 0; j < m; ++j) {
        if (j == 0) {
            out[j] = Be16(in);
            continue;
        }
        if (j == m - 1) {
            out[j] = Be16(in + 2 * (n - 1));
            continue;
        }
        // Output j maps to position x in the input, split into index i and fraction f. With two
        // points 0 and 65535 and m = 256, j = 128 gives x = 0.50196, i = 0 and the result 32896.
        double x = static_cast<double>(j) * (n - 1) / (m - 1);
        DWORD i = static_cast<DWORD>(x);
        double f = x - i;
        double a = Be16(in + 2 * i);
        // The bound keeps the read inside the curve should x round up to n - 1.
        double b = i + 1 < n ? Be16(in + 2 * (i + 1)) : a;
        out[j] = static_cast<WORD>(std::floor(a + f * (b - a) + 0.5));
    }
}

// A value in 0..65535, cut toward zero; NaN and values at or below 0 give 0.
WORD Clamp16(double v)
{
    // Written as a negated comparison because NaN fails every ordered comparison; v <= 0 would let
    // it through to the cast, which is undefined for NaN.
    if (!(v > 0))
        return 0;
    if (v >= 65535)
        return 65535;
    return static_cast<WORD>(v);
}

// The XYZ-to-linear-sRGB matrix (rows R, G, B).
const double kXyzToSrgb[9] = {3.241, -1.5374, -0.4986, -0.9692, 1.876, 0.0416, 0.0556, -0.204, 1.057};

// One node of a profile CLUT in 16-bit units.
typedef double (*NodeFetch)(const BYTE *clut, size_t index);

double Fetch8(const BYTE *clut, size_t index)
{
    // 257 stretches a byte over the full 16-bit range (255 * 257 = 65535), so Interpolate works in
    // the same units for both widths.
    return clut[index] * 257.0;
}

double Fetch16(const BYTE *clut, size_t index)
{
    return Be16(clut + 2 * index);
}

// Tetrahedral interpolation in a 3-in, 3-out CLUT, the first input outermost.
void Interpolate(const BYTE *clut, DWORD grid, NodeFetch fetch, double x, double y, double z, double out[3])
{
    double p[3] = {x, y, z};
    DWORD cell[3];
    double f[3];
    for (int k = 0; k < 3; ++k) {
        // Inputs are cut to 0..1 and NaN becomes 0, so the cast to an index below stays in range.
        double v = p[k] < 0 || !(p[k] == p[k]) ? 0 : (p[k] > 1 ? 1 : p[k]);
        double pos = v * (grid - 1);
        DWORD c = static_cast<DWORD>(pos);
        // An input of 1 lands on the last node, which has no neighbour above it. The cell is moved
        // back by one and the fraction becomes 1: with grid 17, pos 16 gives cell 15 and f = 1.
        if (c > grid - 2)
            c = grid - 2;
        cell[k] = c;
        f[k] = pos - c;
    }
    auto node = [&](int dx, int dy, int dz, int ch) {
        // The third input varies fastest and the three output channels of a node lie side by side.
        // The index counts values, not bytes; Fetch16 doubles it.
        size_t index = ((static_cast<size_t>(cell[0] + dx) * grid + (cell[1] + dy)) * grid + (cell[2] + dz)) * 3 + ch;
        return fetch(clut, index);
    };
    double fx = f[0], fy = f[1], fz = f[2];
    for (int ch = 0; ch < 3; ++ch) {
        double c000 = node(0, 0, 0, ch), c111 = node(1, 1, 1, ch);
        double v;
        // The order of the fractions picks one of six tetrahedra. Each branch walks from c000 to
        // c111 along cube edges, largest fraction first, so only four nodes are read. Fractions
        // 0.75, 0.5, 0.25 weight c000, c100, c110 and c111 by 0.25 each. On ties the neighbouring
        // branches give the same value, so there is no jump at the borders.
        if (fx >= fy && fy >= fz) {
            double c100 = node(1, 0, 0, ch), c110 = node(1, 1, 0, ch);
            v = c000 + fx * (c100 - c000) + fy * (c110 - c100) + fz * (c111 - c110);
        } else if (fx >= fz && fz >= fy) {
            double c100 = node(1, 0, 0, ch), c101 = node(1, 0, 1, ch);
            v = c000 + fx * (c100 - c000) + fz * (c101 - c100) + fy * (c111 - c101);
        } else if (fz >= fx && fx >= fy) {
            double c001 = node(0, 0, 1, ch), c101 = node(1, 0, 1, ch);
            v = c000 + fz * (c001 - c000) + fx * (c101 - c001) + fy * (c111 - c101);
        } else if (fy >= fx && fx >= fz) {
            double c010 = node(0, 1, 0, ch), c110 = node(1, 1, 0, ch);
            v = c000 + fy * (c010 - c000) + fx * (c110 - c010) + fz * (c111 - c110);
        } else if (fy >= fz && fz >= fx) {
            double c010 = node(0, 1, 0, ch), c011 = node(0, 1, 1, ch);
            v = c000 + fy * (c010 - c000) + fz * (c011 - c010) + fx * (c111 - c011);
        } else {
            double c001 = node(0, 0, 1, ch), c011 = node(0, 1, 1, ch);
            v = c000 + fz * (c001 - c000) + fy * (c011 - c001) + fx * (c111 - c011);
        }
        out[ch] = v;
    }
}

// A finite matrix whose 16.16 form fits 32 bits.
bool FitsFixed(const double m[9])
{
    for (int i = 0; i < 9; ++i) {
        // The limit leaves room for the scaling: 32767 * 65536 = 2147418112, still below 2^31.
        if (!std::isfinite(m[i]) || std::fabs(m[i]) >= 32767.0)
            return false;
    }
    return true;
}

void StoreFixed(const double m[9], INT out[9])
{
    // The cast cuts toward zero: 1.5 becomes 98304. Call FitsFixed first, because converting a
    // double that does not fit an INT is undefined.
    for (int i = 0; i < 9; ++i)
        out[i] = static_cast<INT>(m[i] * 65536.0);
}

// The table of a lut8 or lut16 tag: curves, output curves, then every node.
INT BuildLut(IccTransform *transform, const BYTE *tag, bool sixteen, BOOL lab, const double white[3])
{
    // Nothing about the layout is tested here; the tag must have passed CheckA2B0, which bounds
    // the grid and entry counts and proves that all the tables lie inside the tag.
    DWORD grid = tag[10];
    DWORD inEntries = sixteen ? Be16(tag + 48) : 256;
    DWORD outEntries = sixteen ? Be16(tag + 50) : 256;
    DWORD entryBytes = sixteen ? 2 : 1;
    const BYTE *inTables = tag + (sixteen ? 52 : 48);
    const BYTE *clut = inTables + 3 * inEntries * entryBytes;
    const BYTE *outTables = clut + static_cast<size_t>(grid) * grid * grid * 3 * entryBytes;
    // The adaptation already ends in linear sRGB.
    double m[9];
    // Done before the allocations, so a refused white point leaves nothing to free. The code was
    // already passed through TRC_ERROR by icc_AdaptToWhite.
    if (icc_AdaptToWhite(white, m) != ICC_OK)
        return ICC_UNUSABLE;
    WORD *outCurves = static_cast<WORD *>(icc_Alloc(3 * 4096 * sizeof(WORD)));
    ColourLut *lut = static_cast<ColourLut *>(icc_Alloc(sizeof(ColourLut)));
    if (!outCurves || !lut) {
        icc_Free(outCurves);
        icc_Free(lut);
        return TRC_ERROR(ICC_NO_MEMORY);
    }
    // The input curves go into the transform and are not folded into the nodes, so the table built
    // below is indexed by values that have already been through transform->curve. The output
    // curves are folded in and then discarded.
    for (int c = 0; c < 3; ++c) {
        if (sixteen) {
            ResampleBe(inTables + c * inEntries * 2, inEntries, transform->curve[c], 256);
            ResampleBe(outTables + c * outEntries * 2, outEntries, outCurves + c * 4096, 4096);
        } else {
            icc_Resample8(inTables + c * 256, 256, transform->curve[c], 256);
            icc_Resample8(outTables + c * 256, 256, outCurves + c * 4096, 4096);
        }
    }
    NodeFetch fetch = sixteen ? Fetch16 : Fetch8;
    // Rescales from the white that icc_LabToXyz uses to the profile's own white point, the one m
    // was built for. A PCS white of 0.9642, 1, 0.8294 therefore becomes exactly white before the
    // matrix is applied.
    const double scale[3] = {white[0] / 0.9642, white[1], white[2] / 0.8294};
    // The literals 16.0, 289 and 17 in this loop are ICC_LUT_GRID - 1, its square and itself, so
    // the constant cannot change without them.
    for (int r = 0; r < ICC_LUT_GRID; ++r) {
        for (int g = 0; g < ICC_LUT_GRID; ++g) {
            for (int b = 0; b < ICC_LUT_GRID; ++b) {
                double v[3];
                Interpolate(clut, grid, fetch, r / 16.0, g / 16.0, b / 16.0, v);
                double pcs[3];
                // A 16-bit value divided by 16 selects one of the 4096 output entries: 65535 gives
                // 4095, the last one, and 40000 gives 2500. Rounding and clamping first keeps the
                // index within the channel's own curve.
                for (int k = 0; k < 3; ++k)
                    pcs[k] = outCurves[k * 4096 + Clamp16(std::floor(v[k] + 0.5)) / 16];
                double xyz[3];
                if (lab) {
                    // Undoes the 16-bit Lab encoding: 65280 gives L = 100, and 32768 gives a or b
                    // = 0.
                    icc_LabToXyz(pcs[0] / 652.8, pcs[1] / 256.0 - 128.0, pcs[2] / 256.0 - 128.0, xyz);
                } else {
                    // In the XYZ encoding 32768 stands for 1.0, so values reach just under 2.
                    for (int k = 0; k < 3; ++k)
                        xyz[k] = pcs[k] / 32768.0;
                }
                for (int k = 0; k < 3; ++k)
                    xyz[k] *= scale[k];
                WORD *node = lut->node[r * 289 + g * 17 + b];
                // Nodes hold linear sRGB. Colours outside its gamut are cut here: negative
                // components become 0, those above 1 become 65535.
                for (int k = 0; k < 3; ++k)
                    node[k] = Clamp16((m[k * 3] * xyz[0] + m[k * 3 + 1] * xyz[1] + m[k * 3 + 2] * xyz[2]) * 65535.0);
            }
        }
    }
    // The old table is released only once the new one is complete, so a failure above leaves the
    // previous lut and mode in place. transform->lut must be null or a block from icc_Alloc, and
    // the transform owns the new one.
    icc_Free(outCurves);
    icc_Free(transform->lut);
    transform->lut = lut;
    transform->mode = ICC_MODE_LUT;
    return ICC_OK;
}

// The matrix transform of the colorants (columns) and the white point.
INT BuildMatrix(IccTransform *transform, const double colorant[3][3], const double white[3])
{
    double m[9];
    for (int row = 0; row < 3; ++row) {
        // Each XYZ row is scaled so that the three colorants add up to the white point, making
        // full R, G and B give exactly white. If the X values sum to 0.9642 and the white has X =
        // 0.9505, the row is multiplied by 0.9858. A zero sum would divide by zero.
        double sum = colorant[0][row] + colorant[1][row] + colorant[2][row];
        if (sum == 0 || !std::isfinite(sum))
            return TRC_ERROR(ICC_UNUSABLE);
        double s = white[row] / sum;
        for (int col = 0; col < 3; ++col)
            m[row * 3 + col] = colorant[col][row] * s;
    }
    double adapt[9];
    if (icc_AdaptToWhite(white, adapt) != ICC_OK)
        return ICC_UNUSABLE;
    double t[9];
    // The order matters: m takes linear device RGB to XYZ first, then adapt takes that to linear
    // sRGB.
    icc_Multiply3x3(adapt, m, t);
    if (!FitsFixed(t))
        return TRC_ERROR(ICC_UNUSABLE);
    StoreFixed(t, transform->matrix);
    transform->mode = ICC_MODE_MATRIX;
    return ICC_OK;
}

// What the tag walk found.
struct Found {
    bool have[SLOT_COUNT] = {};
    BYTE *a2b0 = nullptr;  // the whole tag, kept for the table build
    DWORD a2b0Bytes = 0;
    double xyz[4][3] = {};  // rXYZ, gXYZ, bXYZ, wtpt
};

// Reads one tag the loader wants and takes what it holds; ICC_OK (also for a
// type it skips) or the code.
INT TakeTag(ProfileFile *open, IccTransform *transform, const IccTagEntry &entry, INT slot, Found *found)
{
    // Added in 64 bits, since offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and
    // pass.
    if ((ULONGLONG)entry.offset + entry.size > open->bytes)
        return TRC_ERROR(ICC_READ_FAILED);
    if (entry.size < 8 || entry.size > ICC_MAX_TAG_BYTES)
        return TRC_ERROR(ICC_UNUSABLE);
    BYTE *tag = static_cast<BYTE *>(icc_Alloc(entry.size));
    if (!tag)
        return TRC_ERROR(ICC_NO_MEMORY);
    INT status = ReadAt(open->file, entry.offset, tag, entry.size);
    if (status != ICC_OK) {
        icc_Free(tag);
        return status;
    }
    DWORD type = Be32(tag);
    if (slot == SLOT_A2B0) {
        status = CheckA2B0(tag, entry.size);
        if (status == ICC_OK) {
            // The buffer now belongs to found, and icc_LoadProfile frees it. The table cannot be
            // built yet because the white point may come later in the tag table.
            found->a2b0 = tag;
            found->a2b0Bytes = entry.size;
            found->have[slot] = true;
            return ICC_OK;
        }
        icc_Free(tag);
        // A type that is not read leaves have false, so the profile is treated as having no A2B0:
        // a later tag with that signature can still be taken, or the matrix path used.
        return status == 1 ? ICC_OK : status;
    }
    if (slot >= SLOT_RTRC && slot <= SLOT_BTRC) {
        if (type == kCurve) {
            // The entry count sits at offset 8, so it is read only when the tag has 12 bytes. The
            // test below then requires all announced entries to fit.
            DWORD count = entry.size >= 12 ? Be32(tag + 8) : 0;
            if (entry.size < 12 || count > ICC_MAX_CURVE_ENTRIES || 12 + (ULONGLONG)count * 2 > entry.size) {
                status = TRC_ERROR(ICC_UNUSABLE);
            } else {
                // Written straight into the transform. If BuildLut runs later it replaces these
                // curves with the input curves of the table, and icc_LoadProfile resets the
                // transform on failure.
                icc_CurveFromTrc(tag + 12, count, transform->curve[slot - SLOT_RTRC]);
                found->have[slot] = true;
            }
        }
    } else if (type == kXyz) {
        // Eight bytes of type header and three four-byte numbers make 20. Only the colorant and
        // white-point slots get here, so the row index below runs from 0 to 3.
        if (entry.size < 20) {
            status = TRC_ERROR(ICC_UNUSABLE);
        } else {
            for (int k = 0; k < 3; ++k)
                found->xyz[slot - SLOT_RXYZ][k] = S15Fixed16(tag + 8 + 4 * k);
            found->have[slot] = true;
        }
    }
    icc_Free(tag);
    return status;
}

}  // namespace

const char *icc_StatusName(INT status)
{
    switch (status) {
    case ICC_OK: return "ICC_OK";
    case ICC_NO_RECORD: return "ICC_NO_RECORD";
    case ICC_CANNOT_OPEN: return "ICC_CANNOT_OPEN";
    case ICC_READ_FAILED: return "ICC_READ_FAILED";
    case ICC_CANNOT_CLOSE: return "ICC_CANNOT_CLOSE";
    case ICC_NO_SIGNATURE: return "ICC_NO_SIGNATURE";
    case ICC_WRONG_SPACE: return "ICC_WRONG_SPACE";
    case ICC_UNUSABLE: return "ICC_UNUSABLE";
    case ICC_NO_MEMORY: return "ICC_NO_MEMORY";
    default: return "ICC_UNKNOWN";
    }
}

const char *icc_StatusText(INT status)
{
    switch (status) {
    case ICC_OK: return "usable";
    case ICC_NO_RECORD: return "no transform record";
    case ICC_CANNOT_OPEN: return "the file cannot be opened";
    case ICC_READ_FAILED: return "the file is shorter than its header or tag table says";
    case ICC_CANNOT_CLOSE: return "the file cannot be closed";
    case ICC_NO_SIGNATURE: return "not an ICC profile (no \"acsp\" signature)";
    case ICC_WRONG_SPACE: return "the data colour space is not RGB, or the connection space neither XYZ nor Lab";
    case ICC_UNUSABLE:
        return "not a monitor profile with XYZ or a scanner profile, or its tags are missing or do not fit";
    case ICC_NO_MEMORY: return "out of memory";
    default: return "unknown code";
    }
}

DWORD icc_ReadFully(HANDLE file, void *buffer, DWORD count)
{
    BYTE *at = static_cast<BYTE *>(buffer);
    DWORD total = 0;
    DWORD got = 0;
    // ReadFile may deliver less than asked, so the loop continues until the count is met. A read
    // error and the end of the file both end it early; callers notice either by comparing the
    // returned total with count.
    while (total < count && ReadFile(file, at + total, count - total, &got, nullptr) && got > 0)
        total += got;
    return total;
}

void icc_LabToXyz(double L, double a, double b, double xyz[3])
{
    const double white[3] = {0.9642, 1.0, 0.8294};
    double fy = (L + 16.0) / 116.0;
    double fx = fy + a / 500.0;
    double fz = fy - b / 200.0;
    // Above L = 8 the cube applies, below it a straight line, and the two meet: at L = 8 both give
    // about 0.008857. The other axes switch at the matching point, 0.206893. L = 100 with a = b =
    // 0 gives fx = fy = fz = 1 and so the white itself.
    double y = L > 8.0 ? fy * fy * fy : L / 903.29;
    double x = fx > 0.206893 ? fx * fx * fx : (fx - 16.0 / 116.0) / 7.787;
    double z = fz > 0.206893 ? fz * fz * fz : (fz - 16.0 / 116.0) / 7.787;
    xyz[0] = x * white[0];
    xyz[1] = y * white[1];
    xyz[2] = z * white[2];
}

void icc_Resample16(const WORD *in, DWORD n, WORD *out, DWORD m)
{
    // Fewer than two points on either side leaves out untouched; m = 1 would also divide by zero
    // below.
    if (!in || !out || n < 2 || m < 2)
        return;
    for (DWORD j = 0; j < m; ++j) {
        if (j == 0 || j == m - 1) {
            out[j] = in[j == 0 ? 0 : n - 1];
            continue;
        }
        // With the inputs 0 and 1000 stretched to five points, j = 1 gives x = 0.25 and the result
        // 250.
        double x = static_cast<double>(j) * (n - 1) / (m - 1);
        DWORD i = static_cast<DWORD>(x);
        double f = x - i;
        double b = i + 1 < n ? in[i + 1] : in[i];
        out[j] = static_cast<WORD>(std::floor(in[i] + f * (b - in[i]) + 0.5));
    }
}

void icc_Resample8(const BYTE *in, DWORD n, WORD *out, DWORD m)
{
    if (!in || !out || n < 2 || m < 2)
        return;
    for (DWORD j = 0; j < m; ++j) {
        if (j == 0 || j == m - 1) {
            out[j] = static_cast<WORD>(in[j == 0 ? 0 : n - 1] * 257);
            continue;
        }
        double x = static_cast<double>(j) * (n - 1) / (m - 1);
        DWORD i = static_cast<DWORD>(x);
        double f = x - i;
        // The bytes are widened before interpolating, so steps finer than one byte survive.
        // Stretching a 0, 1, 2... ramp of 256 to 4096 points gives 16 at j = 1, not 0. With n
        // equal to m each point is just its byte times 257.
        double a = in[i] * 257.0;
        double b = (i + 1 < n ? in[i + 1] : in[i]) * 257.0;
        out[j] = static_cast<WORD>(std::floor(a + f * (b - a) + 0.5));
    }
}

void icc_CurveFromTrc(const BYTE *entries, DWORD count, WORD out[256])
{
    // No entries means the identity curve: 128 becomes 32896 and 255 becomes 65535.
    if (count == 0 || !entries) {
        for (int i = 0; i < 256; ++i)
            out[i] = static_cast<WORD>(i * 257);
    } else if (count == 1) {
        // A single entry is a gamma with eight fraction bits: 0x0233 is 563 / 256 = 2.199. A gamma
        // of 0 makes all outputs 65535, because pow(0, 0) is 1.
        double gamma = Be16(entries) / 256.0;
        for (int i = 0; i < 256; ++i) {
            double v = std::pow(i / 255.0, gamma);
            v = v < 0 ? 0 : (v > 1 ? 1 : v);
            out[i] = static_cast<WORD>(65535.0 * v);
        }
    } else if (count == 256) {
        // One entry per input level needs no interpolation, only the byte order changed.
        for (int i = 0; i < 256; ++i)
            out[i] = Be16(entries + 2 * i);
    } else {
        ResampleBe(entries, count, out, 256);
    }
}

void icc_Interpolate8(const BYTE *clut, DWORD grid, double x, double y, double z, double out[3])
{
    // A refused call leaves out as it was. The caller must supply grid^3 * 3 bytes, as the size is
    // not passed; inputs outside 0..1 are clamped by Interpolate.
    if (!clut || grid < 2)
        return;
    Interpolate(clut, grid, Fetch8, x, y, z, out);
}

void icc_Interpolate16(const BYTE *clut, DWORD grid, double x, double y, double z, double out[3])
{
    if (!clut || grid < 2)
        return;
    Interpolate(clut, grid, Fetch16, x, y, z, out);
}

INT icc_Invert3x3(const double m[9], double out[9])
{
    // These are the cofactors already transposed, so dividing by the determinant gives the
    // inverse. All reads of m end before out is written, so both may be the same array.
    double c[9] = {
        m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
        m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
        m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3],
    };
    double det = m[0] * c[0] + m[1] * c[3] + m[2] * c[6];
    // Only an exactly zero or non-finite determinant is refused; a nearly singular matrix yields
    // very large values, so callers have to check their own results.
    if (det == 0 || !std::isfinite(det))
        return -1;
    for (int i = 0; i < 9; ++i)
        out[i] = c[i] / det;
    return 0;
}

void icc_Multiply3x3(const double a[9], const double b[9], double out[9])
{
    // The product is built in a local array so that out may be the same array as a or b.
    double r[9];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            r[row * 3 + col] = a[row * 3] * b[col] + a[row * 3 + 1] * b[3 + col] + a[row * 3 + 2] * b[6 + col];
    }
    std::memcpy(out, r, sizeof(r));
}

INT icc_AdaptToWhite(const double white[3], double out[9])
{
    const double primaries[3][2] = {{0.7465, 0.2535}, {-5.9428, 6.914}, {0.1748, 0.0044}};
    double m[9];
    // Each primary becomes a column x, y, 1 - x - y. The matrix m thus leads from the adaptation
    // space to XYZ, and its inverse n leads from XYZ into it.
    for (int c = 0; c < 3; ++c) {
        m[c] = primaries[c][0];
        m[3 + c] = primaries[c][1];
        m[6 + c] = 1.0 - primaries[c][0] - primaries[c][1];
    }
    double n[9];
    if (icc_Invert3x3(m, n) != 0)
        return TRC_ERROR(ICC_UNUSABLE);
    // Only the chromaticity of the white is used, so its luminance does not affect the result. The
    // sum is the divisor and cannot be zero.
    double sum = white[0] + white[1] + white[2];
    if (sum == 0 || !std::isfinite(sum))
        return TRC_ERROR(ICC_UNUSABLE);
    // The chromaticity of D65, the white of sRGB.
    const double xd = 0.3127035830618893, yd = 0.32902313032606195;
    double xw = white[0] / sum, yw = white[1] / sum;
    const double d[3] = {xd, yd, 1.0 - xd - yd};
    const double w[3] = {xw, yw, 1.0 - xw - yw};
    for (int row = 0; row < 3; ++row) {
        double nd = n[row * 3] * d[0] + n[row * 3 + 1] * d[1] + n[row * 3 + 2] * d[2];
        double nw = n[row * 3] * w[0] + n[row * 3 + 1] * w[1] + n[row * 3 + 2] * w[2];
        if (nw == 0)
            return TRC_ERROR(ICC_UNUSABLE);
        // The ratio of the D65 response to the source white's response, each taken at Y = 1, which
        // is why yw and yd appear. After scaling, the source white at Y = 1 maps to D65 at Y = 1,
        // and hence to about 1, 1, 1 in linear sRGB.
        double s = nd / nw * yw / yd;
        for (int col = 0; col < 3; ++col)
            n[row * 3 + col] *= s;
    }
    double a[9];
    // Since the rows of n now carry the scales, this one product goes into the adaptation space,
    // scales there and returns to XYZ.
    icc_Multiply3x3(m, n, a);
    icc_Multiply3x3(kXyzToSrgb, a, out);
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(out[i]))
            return TRC_ERROR(ICC_UNUSABLE);
    }
    return ICC_OK;
}

INT icc_BuildLutFromLut8(IccTransform *transform, const BYTE *tag, DWORD bytes, BOOL lab, const double white[3])
{
    // CheckA2B0 accepts both table types, so the type is tested here as well; otherwise a lut16
    // would be read with one-byte entries. Any result other than ICC_OK, including its 1 for an
    // unread type, becomes ICC_UNUSABLE.
    if (!transform || !tag || Be32(tag) != kLut8 || CheckA2B0(tag, bytes) != ICC_OK)
        return TRC_ERROR(ICC_UNUSABLE);
    return BuildLut(transform, tag, false, lab, white);
}

INT icc_BuildLutFromLut16(IccTransform *transform, const BYTE *tag, DWORD bytes, BOOL lab, const double white[3])
{
    if (!transform || !tag || Be32(tag) != kLut16 || CheckA2B0(tag, bytes) != ICC_OK)
        return TRC_ERROR(ICC_UNUSABLE);
    return BuildLut(transform, tag, true, lab, white);
}

void *icc_Alloc(SIZE_T bytes)
{
    if (bytes == 0)
        return nullptr;
    // GHND gives a zeroed, movable block, which has to be locked to obtain a pointer. The handle
    // is not returned, so the block must be released through icc_Free, which finds it again from
    // the address.
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    if (!block)
        return nullptr;
    void *p = GlobalLock(block);
    if (!p)
        GlobalFree(block);
    return p;
}

void icc_Free(void *block)
{
    if (!block)
        return;
    HGLOBAL handle = GlobalHandle(block);
    if (!handle)
        return;
    // Undoes the lock taken in icc_Alloc before the block is freed.
    GlobalUnlock(handle);
    GlobalFree(handle);
}

INT icc_LoadProfile(IccTransform *transform, LPCSTR path)
{
    if (!transform)
        return TRC_ERROR(ICC_NO_RECORD);
    icc_ResetTransform(transform);
    ProfileFile open;
    INT status = OpenProfile(path, &open);
    DWORD count = 0;
    IccTagEntry *entries = nullptr;
    if (status == ICC_OK)
        status = ReadTagTable(&open, &count, &entries);
    Found found;
    for (DWORD i = 0; status == ICC_OK && i < count; ++i) {
        INT slot = SlotOf(entries[i].signature);
        // A tag given twice is read once: the first one counts.
        if (slot < 0 || found.have[slot])
            continue;
        // The first failing tag ends the walk. A malformed A2B0 therefore fails a monitor profile
        // as well, even though its table would not be used.
        status = TakeTag(&open, transform, entries[i], slot, &found);
    }
    if (status == ICC_OK) {
        BOOL lab = Be32(open.header + 20) == kLab;
        bool scanner = Be32(open.header + 12) == kScanner;
        // Both paths need the white point. A scanner profile prefers its A2B0 table and otherwise
        // falls back to the matrix, which needs all three colorants and all three curves; a
        // monitor profile always takes the matrix.
        if (!found.have[SLOT_WTPT]) {
            status = TRC_ERROR(ICC_UNUSABLE);
        } else if (scanner && found.have[SLOT_A2B0]) {
            bool sixteen = Be32(found.a2b0) == kLut16;
            status = BuildLut(transform, found.a2b0, sixteen, lab, found.xyz[3]);
        } else if (found.have[SLOT_RXYZ] && found.have[SLOT_GXYZ] && found.have[SLOT_BXYZ] && found.have[SLOT_RTRC] &&
                   found.have[SLOT_GTRC] && found.have[SLOT_BTRC]) {
            // found.xyz has four rows; BuildMatrix reads the first three as colorants and gets the
            // fourth separately as the white.
            status = BuildMatrix(transform, found.xyz, found.xyz[3]);
        } else {
            status = TRC_ERROR(ICC_UNUSABLE);
        }
    }
    // Runs on success and failure alike. BuildLut has copied what it needs out of the tag, so
    // nothing in the transform points into it.
    icc_Free(found.a2b0);
    icc_Free(entries);
    // The close comes before the last status test because it can itself fail; the transform is
    // then reset like after any other error.
    status = CloseProfile(&open, status);
    if (status != ICC_OK)
        icc_ResetTransform(transform);
    return status;
}

INT icc_ReadProfileInfo(LPCSTR path, IccProfileInfo *info)
{
    if (!info)
        return TRC_ERROR(ICC_NO_RECORD);
    // Cleared without freeing, so info must not still own a tag list from an earlier call.
    std::memset(info, 0, sizeof(*info));
    ProfileFile open;
    INT status = OpenProfile(path, &open);
    // The header fields are filled in even when the profile was refused, so a caller can show what
    // it declares. After a short read they may be zero or partial.
    if (open.file != INVALID_HANDLE_VALUE && status != ICC_CANNOT_OPEN) {
        info->profileClass = Be32(open.header + 12);
        info->colourSpace = Be32(open.header + 16);
        info->connectionSpace = Be32(open.header + 20);
        info->fileBytes = open.bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(open.bytes);
    }
    if (status == ICC_OK)
        status = ReadTagTable(&open, &info->tagCount, &info->tags);
    status = CloseProfile(&open, status);
    // ReadTagTable stores the count before checking it, so a failure has to clear it along with
    // the list. The header fields stay. On success the caller owns info->tags and frees it with
    // icc_Free.
    if (status != ICC_OK) {
        icc_Free(info->tags);
        info->tags = nullptr;
        info->tagCount = 0;
    }
    return status;
}

void icc_SignatureText(DWORD signature, char out[5])
{
    for (int i = 0; i < 4; ++i) {
        BYTE c = static_cast<BYTE>(signature >> (24 - 8 * i));
        out[i] = c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?';
    }
    out[4] = '\0';
}
