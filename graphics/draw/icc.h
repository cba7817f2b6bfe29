// Colour matching with ICC profiles: a profile file (a monitor profile with
// colorant and tone-curve tags, or a scanner profile with an 8-bit or 16-bit
// A2B0 table) or a built-in monitor profile becomes an IccTransform that turns
// 8-bit RGB pixels into sRGB-encoded 8-bit RGB pixels. Pixel conversion is
// integer only; the floating-point work is done once, when a profile is built.
// Profile files are read through CreateFileA; every count, offset and size in
// them is checked against the file and the tag before it is used.
#pragma once

#include <windows.h>

#include <cstddef>

// ---- status codes of icc_LoadProfile and icc_UseMonitorProfile ----

#define ICC_OK 0
#define ICC_NO_RECORD (-1)     // no transform record, or an unknown built-in profile
#define ICC_CANNOT_OPEN (-2)   // the file cannot be opened
#define ICC_READ_FAILED (-3)   // a read or seek fails or is short, a tag lies past the end
#define ICC_CANNOT_CLOSE (-4)  // the file cannot be closed (nothing failed before)
#define ICC_NO_SIGNATURE (-5)  // no "acsp" signature
#define ICC_WRONG_SPACE (-6)   // data colour space not "RGB ", or PCS neither "XYZ " nor "Lab "
#define ICC_UNUSABLE (-7)      // class not accepted, tags missing or not fitting, values out of range
#define ICC_NO_MEMORY (-8)

// Name of a status for messages and trace lines ("ICC_READ_FAILED").
const char *icc_StatusName(INT status);
// One line saying why a profile of that status cannot be used.
const char *icc_StatusText(INT status);

// ---- limits on what a profile may ask for ----

#define ICC_MAX_TAGS 1024u            // tag table entries
#define ICC_MAX_TAG_BYTES 0x1000000u  // bytes of one tag read whole (16 MB)
#define ICC_MAX_GRID 64u              // grid points per side of an A2B0 table
#define ICC_MAX_LUT16_ENTRIES 4096u   // entries of a lut16 input or output table
#define ICC_MAX_CURVE_ENTRIES 65536u  // entries of a tone curve

// Bytes of the profile header with its tag count, and of one tag table entry.
#define ICC_HEADER_BYTES 132u
#define ICC_TAG_ENTRY_BYTES 12u

// ---- records ----

// Nodes per side of the transform's own lookup table.
#define ICC_LUT_GRID 17
#define ICC_LUT_NODES (ICC_LUT_GRID * ICC_LUT_GRID * ICC_LUT_GRID)

// 17 x 17 x 17 nodes of R, G, B (16-bit), red outermost: node 289 r + 17 g + b.
typedef struct ColourLut {
    WORD node[ICC_LUT_NODES][3];
} ColourLut;
static_assert(sizeof(ColourLut) == 29478);

// Transform modes.
#define ICC_MODE_NONE (-1)  // pixels pass unchanged
#define ICC_MODE_MATRIX 0   // tone curves, 3 x 3 matrix, sRGB encoding
#define ICC_MODE_LUT 1      // input curves, 17^3 table, sRGB encoding

// The near-white corners: 8 corners of the top cell, R, G, B each.
#define ICC_NEAR_WHITE_VALUES 24
// Curve values above this lie in the top cell of the near-white corners.
#define ICC_NEAR_WHITE_EDGE 0xEFFFu

// One colour transform. In matrix mode the curves are 16-bit linear values; in
// table mode each curve entry holds a cell index (high 4 bits) and the position
// in the cell (low 12 bits). The matrix is 16.16, rows giving R, G, B.
typedef struct IccTransform {
    WORD curve[3][256];  // red, green, blue, indexed by that channel's input byte
    INT matrix[9];
    ColourLut *lut;                          // owned by the transform, or null
    INT mode;                                // ICC_MODE_*
    DWORD nearWhite[ICC_NEAR_WHITE_VALUES];  // corner (r << 2 | g << 1 | b) x 3 + channel
    INT nearWhiteOn;
} IccTransform;

// Gain and offset for grey bytes, both signed 16.16.
typedef struct GrayGainOffset {
    INT gain;
    INT offset;
} GrayGainOffset;
static_assert(sizeof(GrayGainOffset) == 8);

// ---- building transforms ----

// Reads a profile file into the transform (zero-filled or used before: an
// earlier table is freed first). ICC_OK with mode 0 or 1, else a negative
// status with mode -1 and nothing left allocated.
INT icc_LoadProfile(IccTransform *transform, LPCSTR path);
// Built-in monitor profile of 5000, 6500 or 9300 K and gamma code 10, 14, 18, 22
// or 26 (exponent code / 10); ICC_OK with mode 0, else ICC_NO_RECORD (mode -1).
INT icc_UseMonitorProfile(IccTransform *transform, INT kelvin, INT gammaCode);
// Frees the table and sets mode -1, near-white off; 0, or -1 for null.
INT icc_ResetTransform(IccTransform *transform);
// Grey gain and offset of brightness and contrast (each clamped to -100..100):
// gain = 1 + 0.003 contrast, offset = 0.5 brightness + (1 - gain) 255, in 16.16
// cut toward zero; 0, or -1 for null.
INT icc_SetContrastBrightness(GrayGainOffset *out, INT brightness, INT contrast);

// ---- converting ----

// Converts count pixels (blue, green, red) from in to out (which may be in);
// without a transform or in mode -1 copies them.
void icc_ConvertRgb(const IccTransform *transform, const BYTE *in, BYTE *out, DWORD count);
// The 4096-entry sRGB encoding table: 255 E(i / 4095) rounded.
const BYTE *icc_SrgbTable();

// ---- the small routines the builders use ----

// Reads until count bytes are in, the file ends or a read fails; the bytes read.
DWORD icc_ReadFully(HANDLE file, void *buffer, DWORD count);
// CIE L*a*b* (D50 white 0.9642, 1.0, 0.8294) to XYZ.
void icc_LabToXyz(double L, double a, double b, double xyz[3]);
// Resamples n table points to m (both at least 2) linearly; the first and last
// points are kept, the others rounded. 8-bit input scaled to 16 bits.
void icc_Resample8(const BYTE *in, DWORD n, WORD *out, DWORD m);
void icc_Resample16(const WORD *in, DWORD n, WORD *out, DWORD m);
// A 256-entry curve from a tone-curve count and its big-endian 16-bit entries:
// 0 identity, 1 a u8Fixed8 gamma, 256 as they are, else resampled.
void icc_CurveFromTrc(const BYTE *entries, DWORD count, WORD out[256]);
// Tetrahedral interpolation in a profile's 3-in, 3-out CLUT of grid points per
// side (at least 2) at x, y, z in 0..1: 8-bit and 16-bit (big-endian) nodes,
// results in 16-bit units as doubles.
void icc_Interpolate8(const BYTE *clut, DWORD grid, double x, double y, double z, double out[3]);
void icc_Interpolate16(const BYTE *clut, DWORD grid, double x, double y, double z, double out[3]);
// Inverse of a 3 x 3 matrix (rows); 0, or -1 when it has none.
INT icc_Invert3x3(const double m[9], double out[9]);
// out = a x b, rows times columns (out may be a or b).
void icc_Multiply3x3(const double a[9], const double b[9], double out[9]);
// The matrix from XYZ relative to white (X, Y, Z) to linear sRGB through the
// adaptation to D65; 0, or ICC_UNUSABLE for a white that has no chromaticity.
INT icc_AdaptToWhite(const double white[3], double out[9]);
// Builds the transform's table and curves from a lut8 or lut16 tag checked by
// the loader (whole tag bytes), a PCS Lab (1) or XYZ (0) and the white point.
// ICC_OK, ICC_NO_MEMORY or ICC_UNUSABLE; on failure no table is left.
INT icc_BuildLutFromLut8(IccTransform *transform, const BYTE *tag, DWORD bytes, BOOL lab, const double white[3]);
INT icc_BuildLutFromLut16(IccTransform *transform, const BYTE *tag, DWORD bytes, BOOL lab, const double white[3]);
// Zero-filled movable global memory, locked while held; null when memory runs
// out or bytes is 0. Freed (with null ignored) by icc_Free.
void *icc_Alloc(SIZE_T bytes);
void icc_Free(void *block);

// ---- what a profile holds, for inspection ----

// One tag table entry as stored.
typedef struct IccTagEntry {
    DWORD signature;
    DWORD offset;
    DWORD size;
} IccTagEntry;

// The header fields and tag table of a profile file (tags in a new icc_Alloc
// block owned by the caller, freed with icc_Free).
typedef struct IccProfileInfo {
    DWORD profileClass;
    DWORD colourSpace;
    DWORD connectionSpace;
    DWORD fileBytes;
    DWORD tagCount;
    IccTagEntry *tags;
} IccProfileInfo;

// Reads the header and tag table without building a transform; ICC_OK, or the
// code icc_LoadProfile gives for a header or tag table that cannot be used.
INT icc_ReadProfileInfo(LPCSTR path, IccProfileInfo *info);
// A four-character signature as text ("mntr"), bytes outside 0x20..0x7E as '?'.
void icc_SignatureText(DWORD signature, char out[5]);
