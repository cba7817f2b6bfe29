// The page-description library's interface: its 59 entry points in table
// order, the parameter and page blocks it receives, and the records it draws
// (image, image mask and glyph records, the job block head). Shared by the
// graphics module's library session and the library's stand-in. All blocks are
// little-endian; each carries its own size in its first word except the colour
// block, whose first word stays 0.
#pragma once

#include <windows.h>

#include <stddef.h>

// ---- Parameter blocks handed to KR_Initialize ----

// Render block: constant words and the page-description type; the library may
// set pageLanguage to PDL_LANGUAGE_PCLXL, which makes the driver add the PCL XL
// stream header line to the job header.
typedef struct PdlRenderBlock {
    DWORD size;          // 236
    DWORD head[21];      // offsets 4 to 87
    DWORD pageLanguage;  // offset 88: 8 as the driver writes it, 7 for PCL XL
    DWORD tail[36];      // offsets 92 to 235
} PdlRenderBlock;
#define PDL_RENDER_BLOCK_SIZE 236u
#define PDL_LANGUAGE_DEFAULT 8u
#define PDL_LANGUAGE_PCLXL 7u
static_assert(sizeof(PdlRenderBlock) == 236, "PdlRenderBlock layout");
static_assert(offsetof(PdlRenderBlock, pageLanguage) == 88, "PdlRenderBlock page language");

// Spool block: the job's printer handle, to which the library writes the job,
// and the path of the maker's data file.
typedef struct PdlSpoolBlock {
    DWORD size;      // 552
    DWORD reserved;  // 0
    HANDLE printer;  // offset 8: the job's printer handle
    CHAR path[520];  // offset 16: ANSI path of the data file
    WORD w536;
    WORD w538;
    DWORD d540;
    WORD w544;
    BYTE pad[6];
} PdlSpoolBlock;
#define PDL_SPOOL_BLOCK_SIZE 552u
static_assert(sizeof(PdlSpoolBlock) == 552, "PdlSpoolBlock layout");
static_assert(offsetof(PdlSpoolBlock, printer) == 8, "PdlSpoolBlock printer");
static_assert(offsetof(PdlSpoolBlock, path) == 16, "PdlSpoolBlock path");
static_assert(offsetof(PdlSpoolBlock, w544) == 544, "PdlSpoolBlock tail");

// Colour block: image adjustment per object class (images, graphics, text)
// and the colour-balance levels. Only the first 128 bytes are ever written.
typedef struct PdlColourBlock {
    DWORD zero;             // 0: stays 0 (the one block without its size)
    DWORD classOptions[3];  // 4: bit 0 on, bit 1 extra option, bit 12 always
    DWORD whiteGamma[6];    // 16: per class white point (K) and gamma x 10
    BYTE reserved40[12];    // 40
    WORD w52;               // 52: 1
    WORD outputKind;        // 54: 3 colour, 4 monochrome
    DWORD w56[3];           // 56: 256 each or 0
    BYTE w68[12];           // 68: groups of four bytes, 77 or 0
    CHAR balance[3][16];    // 80: three copies of the colour-balance levels
    BYTE unused[14264];     // 128 to 14,391
} PdlColourBlock;
#define PDL_COLOUR_BLOCK_SIZE 14392u
static_assert(sizeof(PdlColourBlock) == 14392, "PdlColourBlock layout");
static_assert(offsetof(PdlColourBlock, outputKind) == 54, "PdlColourBlock output kind");
static_assert(offsetof(PdlColourBlock, balance) == 80, "PdlColourBlock balance");

// Device block: resolutions, the largest page, a temporary file name, duplex.
typedef struct PdlDeviceBlock {
    DWORD size;  // 296
    BYTE reserved4[12];
    WORD dotsX;          // 16: 600, the resolution of the page blocks' dots
    WORD dotsY;          // 18: 600
    WORD resolutionX;    // 20: the device's x resolution
    WORD resolutionY;    // 22: the device's y resolution
    WORD w24;            // 24: 200 or 600
    WORD w26;            // 26: 200 or 600
    WORD w28;            // 28: 7200
    WORD largestPage;    // 30: 21260
    CHAR tempName[260];  // 32: ANSI name of a temporary file
    WORD duplex;         // 292: 1 simplex, 2 long edge, 3 short edge or booklet
    WORD w294;
} PdlDeviceBlock;
#define PDL_DEVICE_BLOCK_SIZE 296u
static_assert(sizeof(PdlDeviceBlock) == 296, "PdlDeviceBlock layout");
static_assert(offsetof(PdlDeviceBlock, resolutionX) == 20, "PdlDeviceBlock resolution");
static_assert(offsetof(PdlDeviceBlock, tempName) == 32, "PdlDeviceBlock temporary name");
static_assert(offsetof(PdlDeviceBlock, duplex) == 292, "PdlDeviceBlock duplex");

// Debug block: the path of the library's debug file.
typedef struct PdlDebugBlock {
    DWORD size;  // 268
    CHAR path[260];
    DWORD zero;
} PdlDebugBlock;
#define PDL_DEBUG_BLOCK_SIZE 268u
static_assert(sizeof(PdlDebugBlock) == 268, "PdlDebugBlock layout");

// Name block: the page language the library is to write ("KRDL", "PCLXL").
typedef struct PdlNameBlock {
    DWORD size;  // 264
    CHAR name[260];
} PdlNameBlock;
#define PDL_NAME_BLOCK_SIZE 264u
static_assert(sizeof(PdlNameBlock) == 264, "PdlNameBlock layout");

// ---- Page blocks handed to KR_StartPage (and the setup to KR_EndPage) ----

// Page setup: paper, tray, printable area, side. Dots are 600 dpi.
typedef struct PdlPageSetup {
    DWORD size;             // 48
    WORD sourceFlag;        // 4
    WORD paperCode;         // 6: the paper's library code; 255 custom
    FLOAT offsetX;          // 8: printable area's offset, dots
    FLOAT offsetY;          // 12
    INT customWidth;        // 16: custom size, tenths of a millimetre
    INT customHeight;       // 20
    WORD customKind;        // 24: 2 for a custom size, else 0
    WORD trayCode;          // 26: the tray's library code
    WORD w28;               // 28
    WORD blank;             // 30: 1 for a blank page the device makes alone
    WORD w32;               // 32
    WORD side;              // 34: 0 one-sided, 1 front, 2 back
    FLOAT printableWidth;   // 36: dots
    FLOAT printableHeight;  // 40
    DWORD w44;
} PdlPageSetup;
#define PDL_PAGE_SETUP_SIZE 48u
#define PDL_PAPER_CUSTOM 255u
static_assert(sizeof(PdlPageSetup) == 48, "PdlPageSetup layout");
static_assert(offsetof(PdlPageSetup, customWidth) == 16, "PdlPageSetup custom size");
static_assert(offsetof(PdlPageSetup, trayCode) == 26, "PdlPageSetup tray");
static_assert(offsetof(PdlPageSetup, blank) == 30, "PdlPageSetup blank flag");
static_assert(offsetof(PdlPageSetup, printableWidth) == 36, "PdlPageSetup printable size");

// Page mode: colour mode and the sheet's size in 600-dpi dots.
typedef struct PdlPageMode {
    DWORD size;        // 20
    WORD colourMode;   // 4: 1 monochrome, 2 colour
    SHORT widthDots;   // 6: rounded
    SHORT heightDots;  // 8
    WORD one;          // 10: 1
    FLOAT width;       // 12: exact
    FLOAT height;      // 16
} PdlPageMode;
#define PDL_PAGE_MODE_SIZE 20u
#define PDL_PAGE_MONOCHROME 1u
#define PDL_PAGE_COLOUR 2u
static_assert(sizeof(PdlPageMode) == 20, "PdlPageMode layout");
static_assert(offsetof(PdlPageMode, width) == 12, "PdlPageMode exact size");

// Point block of KR_SetRectangleClip and the pattern origins.
typedef struct PdlPoint {
    INT x;
    INT y;
} PdlPoint;
static_assert(sizeof(PdlPoint) == 8, "PdlPoint layout");

// ---- Records the library draws ----

#pragma pack(push, 1)
// Image command record. The six matrix floats map device to image space.
typedef struct ImageHeader {
    FLOAT x;                // 0: destination left, device pixels
    FLOAT y;                // 4: destination top
    FLOAT m[6];             // 8: m0 .. m5
    WORD width;             // 32: pixels
    WORD height;            // 34
    BYTE maskKind;          // 36: 1 none, 2 a mask follows
    BYTE maskOption;        // 37: 0
    INT maskBytes;          // 38: ((width + 7) / 8) x height with a mask
    BYTE sourceKind;        // 42: 1 none, 2 source data follows
    BYTE colourKind;        // 43: 3 grey, 4 RGB, 10 indexed grey, 11 indexed RGB; 5 JPEG data
    BYTE paletteBits;       // 44: 8 for indexed images
    SHORT paletteEntries;   // 45
    WORD paletteBytes;      // 47: 3 per entry (kind 11) or 1 (kind 10)
    const BYTE *palette;    // 49: blue, green, red per entry, or grey
    BYTE compression;       // 57: 1 raw rows, 4 JPEG, 8 PNG
    BYTE bitsPerComponent;  // 58: 1, 4 or 8
    BYTE attributesInline;  // 59: 1
    DWORD imageBytes;       // 60
} ImageHeader;

// Image-mask command record.
typedef struct ImageMaskHeader {
    FLOAT x;              // 0
    FLOAT y;              // 4
    WORD width;           // 8
    WORD height;          // 10
    BYTE paintWhereZero;  // 12: 1 paints where a bit is 0, 0 where it is 1
    FLOAT m[6];           // 13
    INT maskBytes;        // 37: ((width + 7) / 8) x height
} ImageMaskHeader;

// Glyph record head; the body follows at offset 8.
typedef struct GlyphRecordHead {
    BYTE kind;          // 0: 1 outline, 2 bitmap
    BYTE boldStrength;  // 1: outline: 0 not bold
    BYTE zero;          // 2
    BYTE italic;        // 3: outline: 1 for simulated italic
    DWORD length;       // 4: total length in bytes
} GlyphRecordHead;

// Outline body: points (x, y floats) then 4-bit segment codes, high nibble first.
typedef struct GlyphOutlineBody {
    FLOAT emHeight;  // 8: points
    WORD points;     // 12
    WORD codes;      // 14
} GlyphOutlineBody;

// Bitmap body: rows of rowBytes follow.
typedef struct GlyphBitmapBody {
    FLOAT originX;  // 8
    FLOAT originY;  // 12
    WORD height;    // 16
    WORD width;     // 18
    BYTE rowBytes;  // 20
    BYTE one;       // 21
} GlyphBitmapBody;
#pragma pack(pop)

static_assert(sizeof(ImageHeader) == 64, "ImageHeader layout");
static_assert(offsetof(ImageHeader, width) == 32, "ImageHeader size fields");
static_assert(offsetof(ImageHeader, sourceKind) == 42, "ImageHeader source kind");
static_assert(offsetof(ImageHeader, palette) == 49, "ImageHeader palette");
static_assert(offsetof(ImageHeader, compression) == 57, "ImageHeader compression kind");
static_assert(offsetof(ImageHeader, imageBytes) == 60, "ImageHeader image bytes");
static_assert(sizeof(ImageMaskHeader) == 41, "ImageMaskHeader layout");
static_assert(offsetof(ImageMaskHeader, m) == 13, "ImageMaskHeader matrix");
static_assert(sizeof(GlyphRecordHead) == 8, "GlyphRecord head");
static_assert(sizeof(GlyphRecordHead) + sizeof(GlyphOutlineBody) == 16, "GlyphRecord outline body");
static_assert(sizeof(GlyphRecordHead) + sizeof(GlyphBitmapBody) == 22, "GlyphRecord bitmap body");

#define GLYPH_KIND_OUTLINE 1u
#define GLYPH_KIND_BITMAP 2u
// Segment codes of an outline.
#define GLYPH_SEG_MOVE 1u
#define GLYPH_SEG_LINE 2u
#define GLYPH_SEG_BEZIER 4u
#define GLYPH_SEG_CLOSE 5u
#define GLYPH_SEG_END 6u

// Image compression kinds (ImageHeader byte 57).
#define IMAGE_COMPRESSION_NONE 1u
#define IMAGE_COMPRESSION_JPEG 4u
#define IMAGE_COMPRESSION_PNG 8u
// Image colour kinds.
#define IMAGE_COLOUR_GREY 3u
#define IMAGE_COLOUR_RGB 4u
#define IMAGE_COLOUR_INDEXED_GREY 10u
#define IMAGE_COLOUR_INDEXED 11u

// Head of a job header or trailer block; the payload follows, no NUL after it.
typedef struct JobBlockHead {
    INT totalSize;  // including these 8 bytes
    INT payloadLength;
} JobBlockHead;
static_assert(sizeof(JobBlockHead) == 8, "JobBlock head");

// ---- Entry points ----
//
// KR_DrawImageMask and KR_DrawImage take an image-mask or image record
// unpacked in this order:
//   mask:  x, y, m0..m5, width, height, paint-where-zero (0/1), mask bytes, mask data.
//   image: x, y, m0..m5, width, height, has mask (maskKind != 1), mask option
//          (non-zero), mask bytes, has source (sourceKind != 1), colour kind,
//          palette bits, palette entries, palette bytes, palette length,
//          palette, compression, bits per component, attributes inline,
//          image bytes, mask data, image data, 0.
//
// Every entry point answers 0 for success; KR_StartJob may answer another
// value, which aborts the job; the others fail with -1.

typedef void *PDLHANDLE;

// X(result, name, parameters): the 59 entry points in table order.
#define PDL_ENTRY_POINTS(X)                                                                                            \
    X(INT, SetAxis, (PDLHANDLE h, FLOAT m11, FLOAT m12, FLOAT m21, FLOAT m22, FLOAT dx, FLOAT dy))                     \
    X(INT, InitClip, (PDLHANDLE h))                                                                                    \
    X(INT, SetRectangleClip, (PDLHANDLE h, WORD mode, const PdlPoint *first, const PdlPoint *second))                  \
    X(INT, ClipPath, (PDLHANDLE h, WORD mode))                                                                         \
    X(INT, SetLineWidth, (PDLHANDLE h, FLOAT width))                                                                   \
    X(INT, SetLineCap, (PDLHANDLE h, WORD cap))                                                                        \
    X(INT, SetLineJoin, (PDLHANDLE h, WORD join))                                                                      \
    X(INT, SetMiterLimit, (PDLHANDLE h, FLOAT limit))                                                                  \
    X(INT, SetLineType, (PDLHANDLE h, WORD type, FLOAT offset, WORD count, const FLOAT *dashes))                       \
    X(INT, AdjustStroke, (PDLHANDLE h, DWORD value))                                                                   \
    X(INT, SetFillMode, (PDLHANDLE h, WORD mode))                                                                      \
    X(INT, SetDrawMode, (PDLHANDLE h, WORD mode))                                                                      \
    X(INT, SetRopMode, (PDLHANDLE h, WORD kind, DWORD rop))                                                            \
    X(INT, SetSolidColor, (PDLHANDLE h, WORD target, WORD kind, const BYTE *colour))                                   \
    X(INT, SetHatchPattern,                                                                                            \
      (PDLHANDLE h, const PdlPoint *origin, WORD target, WORD foreKind, WORD backKind, WORD style, const BYTE *fore,   \
       const BYTE *back, WORD background, WORD styleLow))                                                              \
    X(INT, SetMaskPattern,                                                                                             \
      (PDLHANDLE h, const PdlPoint *origin, WORD target, WORD foreKind, WORD one, const BYTE *fore, WORD width,        \
       WORD height, const BYTE *bits, WORD backKind, const BYTE *back, WORD background))                               \
    X(INT, SetRasterPattern,                                                                                           \
      (PDLHANDLE h, const PdlPoint *origin, WORD target, WORD colourKind, WORD bits, WORD width, WORD height,          \
       WORD rowBytes, DWORD length, const BYTE *data))                                                                 \
    X(INT, SetGraphicsMode, (PDLHANDLE h, WORD first, WORD second))                                                    \
    X(INT, InitPath, (PDLHANDLE h))                                                                                    \
    X(INT, ClosePath, (PDLHANDLE h))                                                                                   \
    X(INT, DrawPath, (PDLHANDLE h))                                                                                    \
    X(INT, AddLinePath, (PDLHANDLE h, WORD count, const FLOAT *points))                                                \
    X(INT, AddRectanglePath, (PDLHANDLE h, FLOAT x, FLOAT y))                                                          \
    X(INT, DrawLine, (PDLHANDLE h, WORD count, const FLOAT *points))                                                   \
    X(INT, DrawScanline, (PDLHANDLE h))                                                                                \
    X(INT, DrawRectangle, (PDLHANDLE h, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom, WORD one))                   \
    X(INT, DrawImageMask,                                                                                              \
      (PDLHANDLE h, FLOAT x, FLOAT y, FLOAT m0, FLOAT m1, FLOAT m2, FLOAT m3, FLOAT m4, FLOAT m5, WORD width,          \
       WORD height, WORD paintWhereZero, DWORD length, const BYTE *data))                                              \
    X(INT, DrawImage,                                                                                                  \
      (PDLHANDLE h, FLOAT x, FLOAT y, FLOAT m0, FLOAT m1, FLOAT m2, FLOAT m3, FLOAT m4, FLOAT m5, WORD width,          \
       WORD height, WORD hasMask, WORD maskOption, DWORD maskBytes, WORD hasSource, WORD colourKind, WORD paletteBits, \
       WORD paletteEntries, WORD paletteBytes, DWORD paletteLength, const BYTE *palette, WORD compression,             \
       WORD bitsPerComponent, WORD attributesInline, DWORD imageBytes, const BYTE *mask, const BYTE *data,             \
       DWORD zero))                                                                                                    \
    X(INT, DrawFont, (PDLHANDLE h))                                                                                    \
    X(INT, StartJob, (PDLHANDLE h, WORD mode))                                                                         \
    X(INT, EndJob, (PDLHANDLE h))                                                                                      \
    X(INT, StartPage, (PDLHANDLE h, const PdlPageMode *mode, const PdlSpoolBlock *spool, const PdlPageSetup *setup))   \
    X(INT, EndPage, (PDLHANDLE h, const PdlPageSetup *setup))                                                          \
    X(INT, ShowPage, (PDLHANDLE h))                                                                                    \
    X(INT, SetPatternResolution, (PDLHANDLE h, WORD resolution))                                                       \
    X(INT, SetColorParameter, (PDLHANDLE h, const PdlColourBlock *colour))                                             \
    X(INT, MovePoint, (PDLHANDLE h, FLOAT x, FLOAT y))                                                                 \
    X(PDLHANDLE, Initialize,                                                                                           \
      (PdlDeviceBlock * device, PdlSpoolBlock * spool, PdlRenderBlock * render, PdlColourBlock * colour,               \
       PdlDebugBlock * debug, PdlNameBlock * name))                                                                    \
    X(INT, Finalize, (PDLHANDLE h))                                                                                    \
    X(INT, GetMemSize, (PDLHANDLE h))                                                                                  \
    X(INT, AddEllipseArcPath, (PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end))           \
    X(INT, AddEllipseChordPath, (PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end))         \
    X(INT, AddEllipsePiePath, (PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end))           \
    X(INT, AddBezierPath, (PDLHANDLE h, WORD count, const FLOAT *points))                                              \
    X(INT, AddRoundRectanglePath, (PDLHANDLE h, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom, FLOAT rx, FLOAT ry)) \
    X(INT, DrawCircleArc, (PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT r, FLOAT start, FLOAT end))                          \
    X(INT, DrawEllipseArc, (PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end))              \
    X(INT, DrawEllipseChord, (PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end))            \
    X(INT, DrawCirclePie, (PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT r, FLOAT start, FLOAT end))                          \
    X(INT, DrawEllipsePie, (PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end))              \
    X(INT, DrawBezier, (PDLHANDLE h, WORD count, FLOAT x, FLOAT y, const FLOAT *points))                               \
    X(INT, DrawRoundRectangle, (PDLHANDLE h, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom, FLOAT rx, FLOAT ry))    \
    X(INT, SetLogFont, (PDLHANDLE h))                                                                                  \
    X(INT, DrawCodeFont, (PDLHANDLE h))                                                                                \
    X(INT, DrawDataFont, (PDLHANDLE h, FLOAT x, FLOAT y, DWORD glyphId, const BYTE *glyph))                            \
    X(INT, SendJobHeader, (PDLHANDLE h, const JobBlockHead *block))                                                    \
    X(INT, SendJobTrailer, (PDLHANDLE h, const JobBlockHead *block))                                                   \
    X(INT, ErrorFinalize, (PDLHANDLE h))                                                                               \
    X(INT, SetRasterSmoothingMode, (PDLHANDLE h, WORD mode, WORD parameter))

// Pointer types PFN_KR_<name>. KR_Initialize answers the session handle (null
// fails), the others an INT.
#define PDL_DECLARE_POINTER(result, name, params) typedef result(WINAPI *PFN_KR_##name) params;
PDL_ENTRY_POINTS(PDL_DECLARE_POINTER)
#undef PDL_DECLARE_POINTER

// Index of each entry point in the table.
#define PDL_DECLARE_INDEX(result, name, params) PDL_INDEX_##name,
enum PdlEntryIndex { PDL_ENTRY_POINTS(PDL_DECLARE_INDEX) PDL_ENTRY_COUNT };
#undef PDL_DECLARE_INDEX
static_assert(PDL_ENTRY_COUNT == 59, "59 entry points");

// The library's module and its entry points in table order.
typedef struct PdlFunctionTable {
    HMODULE module;
    FARPROC entries[PDL_ENTRY_COUNT];
} PdlFunctionTable;

// The exported name of entry point i ("KR_SetAxis"), or null out of range.
inline const char *pdl_EntryName(DWORD i)
{
#define PDL_DECLARE_NAME(result, name, params) "KR_" #name,
    static const char *const names[PDL_ENTRY_COUNT] = {PDL_ENTRY_POINTS(PDL_DECLARE_NAME)};
#undef PDL_DECLARE_NAME
    return i < PDL_ENTRY_COUNT ? names[i] : nullptr;
}
