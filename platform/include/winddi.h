// The graphics device-driver interface: the records, constants and engine calls
// that a printer graphics driver and GDI exchange, with their 64-bit Windows
// layouts. The engine calls (Eng*) are served by the GDI host of the platform.
#pragma once

#include "win_base.h"
#include "win_gdi.h"

#include <cstddef>

// ---- handles and basic types ----
DECLARE_HANDLE(DHPDEV);  // the driver's device record
DECLARE_HANDLE(DHSURF);  // the driver's handle of a surface
DECLARE_HANDLE(HSURF);   // the engine's surface
DECLARE_HANDLE(HDEV);    // the engine's device
typedef ULONG FLONG;
typedef ULONG ROP4;
typedef ULONG MIX;
typedef ULONG HGLYPH;
typedef LONG_PTR(APIENTRY *PFN)();

typedef union _FLOAT_LONG {
    FLOATL e;
    LONG l;
} FLOAT_LONG, *PFLOAT_LONG;
static_assert(sizeof(FLOAT_LONG) == 4);

// ---- driver enable data ----
#define DDI_DRIVER_VERSION_NT4 0x00020000
#define DDI_DRIVER_VERSION_SP3 0x00020003
#define DDI_DRIVER_VERSION_NT5 0x00030000
#define DDI_DRIVER_VERSION_NT5_01 0x00030100
#define GDI_DRIVER_VERSION 0x4000

typedef struct _DRVFN {
    ULONG iFunc;
    PFN pfn;
} DRVFN, *PDRVFN;
static_assert(sizeof(DRVFN) == 16);

typedef struct tagDRVENABLEDATA {
    ULONG iDriverVersion;
    ULONG c;
    DRVFN *pdrvfn;
} DRVENABLEDATA, *PDRVENABLEDATA;
static_assert(sizeof(DRVENABLEDATA) == 16);
static_assert(offsetof(DRVENABLEDATA, pdrvfn) == 8);

// Function indexes of the driver function table.
#define INDEX_DrvEnablePDEV 0L
#define INDEX_DrvCompletePDEV 1L
#define INDEX_DrvDisablePDEV 2L
#define INDEX_DrvEnableSurface 3L
#define INDEX_DrvDisableSurface 4L
#define INDEX_DrvAssertMode 5L
#define INDEX_DrvOffset 6L
#define INDEX_DrvResetPDEV 7L
#define INDEX_DrvDisableDriver 8L
#define INDEX_DrvCreateDeviceBitmap 10L
#define INDEX_DrvDeleteDeviceBitmap 11L
#define INDEX_DrvRealizeBrush 12L
#define INDEX_DrvDitherColor 13L
#define INDEX_DrvStrokePath 14L
#define INDEX_DrvFillPath 15L
#define INDEX_DrvStrokeAndFillPath 16L
#define INDEX_DrvPaint 17L
#define INDEX_DrvBitBlt 18L
#define INDEX_DrvCopyBits 19L
#define INDEX_DrvStretchBlt 20L
#define INDEX_DrvSetPalette 22L
#define INDEX_DrvTextOut 23L
#define INDEX_DrvEscape 24L
#define INDEX_DrvDrawEscape 25L
#define INDEX_DrvQueryFont 26L
#define INDEX_DrvQueryFontTree 27L
#define INDEX_DrvQueryFontData 28L
#define INDEX_DrvSetPointerShape 29L
#define INDEX_DrvMovePointer 30L
#define INDEX_DrvLineTo 31L
#define INDEX_DrvSendPage 32L
#define INDEX_DrvStartPage 33L
#define INDEX_DrvEndDoc 34L
#define INDEX_DrvStartDoc 35L
#define INDEX_DrvGetGlyphMode 37L
#define INDEX_DrvQueryAdvanceWidths 53L
#define INDEX_DrvStretchBltROP 69L
// One past the last index of the table a printer driver hands GDI (the reserved
// indexes 90 to 92 end it); the indexes from 93 on belong to display drivers.
#define INDEX_LAST 93L

// DrvQueryDriverInfo queries.
#define DRVQUERY_USERMODE 1

// DrvEndDoc flags.
#define ED_ABORTDOC 1

// DrvGetGlyphMode answers.
#define FO_HGLYPHS 0L
#define FO_GLYPHBITS 1L
#define FO_PATHOBJ 2L

// ---- device capabilities ----
typedef LONG LDECI4;

typedef struct _CIECHROMA {
    LDECI4 x;
    LDECI4 y;
    LDECI4 Y;
} CIECHROMA;
static_assert(sizeof(CIECHROMA) == 12);

typedef struct _COLORINFO {
    CIECHROMA Red, Green, Blue, Cyan, Magenta, Yellow, AlignmentWhite;
    LDECI4 RedGamma, GreenGamma, BlueGamma;
    LDECI4 MagentaInCyanDye, YellowInCyanDye, CyanInMagentaDye;
    LDECI4 YellowInMagentaDye, CyanInYellowDye, MagentaInYellowDye;
} COLORINFO, *PCOLORINFO;
static_assert(sizeof(COLORINFO) == 120);
static_assert(offsetof(COLORINFO, RedGamma) == 84);

typedef struct _GDIINFO {
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    POINTL ptlPhysOffset;
    SIZEL szlPhysSize;
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    LPBYTE pHTPatA;
    LPBYTE pHTPatB;
    LPBYTE pHTPatC;
    ULONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
} GDIINFO, *PGDIINFO;
static_assert(sizeof(GDIINFO) == 320);
static_assert(offsetof(GDIINFO, ulLogPixelsX) == 40);
static_assert(offsetof(GDIINFO, flTextCaps) == 48);
static_assert(offsetof(GDIINFO, ulAspectX) == 64);
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88);
static_assert(offsetof(GDIINFO, szlPhysSize) == 96);
static_assert(offsetof(GDIINFO, ciDevice) == 108);
static_assert(offsetof(GDIINFO, ulHTPatternSize) == 236);
static_assert(offsetof(GDIINFO, flHTFlags) == 244);
static_assert(offsetof(GDIINFO, pHTPatA) == 280);

// ulTechnology
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

// ulHTPatternSize
#define HT_PATSIZE_2x2 0
#define HT_PATSIZE_2x2_M 1
#define HT_PATSIZE_4x4 2
#define HT_PATSIZE_4x4_M 3
#define HT_PATSIZE_6x6 4
#define HT_PATSIZE_6x6_M 5
#define HT_PATSIZE_8x8 6
#define HT_PATSIZE_8x8_M 7
#define HT_PATSIZE_10x10 8
#define HT_PATSIZE_10x10_M 9
#define HT_PATSIZE_12x12 10
#define HT_PATSIZE_12x12_M 11
#define HT_PATSIZE_14x14 12
#define HT_PATSIZE_14x14_M 13
#define HT_PATSIZE_16x16 14
#define HT_PATSIZE_16x16_M 15

// ulHTOutputFormat
#define HT_FORMAT_1BPP 0
#define HT_FORMAT_4BPP 2
#define HT_FORMAT_4BPP_IRGB 3
#define HT_FORMAT_8BPP 4
#define HT_FORMAT_16BPP 5
#define HT_FORMAT_24BPP 6
#define HT_FORMAT_32BPP 7

// flHTFlags
#define HT_FLAG_SQUARE_DEVICE_PEL 0x00000001
#define HT_FLAG_HAS_BLACK_DYE 0x00000002
#define HT_FLAG_ADDITIVE_PRIMS 0x00000004

// ---- device information ----
typedef struct tagDEVINFO {
    FLONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;
    ULONG iDitherFormat;
    USHORT cxDither;
    USHORT cyDither;
    HPALETTE hpalDefault;
    FLONG flGraphicsCaps2;
} DEVINFO, *PDEVINFO;
static_assert(sizeof(DEVINFO) == 312);
static_assert(offsetof(DEVINFO, lfDefaultFont) == 4);
static_assert(offsetof(DEVINFO, lfAnsiVarFont) == 96);
static_assert(offsetof(DEVINFO, lfAnsiFixFont) == 188);
static_assert(offsetof(DEVINFO, cFonts) == 280);
static_assert(offsetof(DEVINFO, iDitherFormat) == 284);
static_assert(offsetof(DEVINFO, hpalDefault) == 296);

// flGraphicsCaps
#define GCAPS_BEZIERS 0x00000001
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400
#define GCAPS_ASYNCCHANGE 0x00000800
#define GCAPS_ASYNCMOVE 0x00001000
#define GCAPS_DONTJOURNAL 0x00002000

// Logical font constants that DEVINFO's fonts use.
#ifndef DEFAULT_PITCH
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#endif
#ifndef FF_DONTCARE
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#endif

// Bitmap formats.
#define BMF_1BPP 1L
#define BMF_4BPP 2L
#define BMF_8BPP 3L
#define BMF_16BPP 4L
#define BMF_24BPP 5L
#define BMF_32BPP 6L
#define BMF_4RLE 7L
#define BMF_8RLE 8L
#define BMF_JPEG 9L
#define BMF_PNG 10L

// Bitmap flags (EngCreateBitmap, SURFOBJ fjBitmap).
#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_NOTSYSMEM 0x0020
#define BMF_WINDOW_BLT 0x0040

// ---- surfaces ----
#define STYPE_BITMAP 0L
#define STYPE_DEVICE 1L
#define STYPE_DEVBITMAP 3L

typedef struct _SURFOBJ {
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    PVOID pvBits;
    PVOID pvScan0;
    LONG lDelta;
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
} SURFOBJ, *PSURFOBJ;
static_assert(sizeof(SURFOBJ) == 80);
static_assert(offsetof(SURFOBJ, sizlBitmap) == 32);
static_assert(offsetof(SURFOBJ, pvBits) == 48);
static_assert(offsetof(SURFOBJ, iBitmapFormat) == 72);
static_assert(offsetof(SURFOBJ, iType) == 76);

// Drawing calls a driver hooks on its surface (EngAssociateSurface).
#define HOOK_BITBLT 0x00000001
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_MOVEPANNING 0x00000800
#define HOOK_SYNCHRONIZE 0x00001000
#define HOOK_STRETCHBLTROP 0x00002000

// ---- palettes ----
#define PAL_INDEXED 0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004
#define PAL_BGR 0x00000008

// ---- drawing objects ----
// An error answer of the engine's object queries (XFORMOBJ_iGetXform).
#define DDI_ERROR 0xFFFFFFFF

// 28.4 fixed-point points and rectangles of paths.
typedef struct _POINTFIX {
    FIX x;
    FIX y;
} POINTFIX, *PPOINTFIX;
static_assert(sizeof(POINTFIX) == 8);

typedef struct _RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
} RECTFX, *PRECTFX;
static_assert(sizeof(RECTFX) == 16);

// Clip regions: the complexity of the whole region (iDComplexity) and of the
// part that the drawing touches (iFComplexity); how it enumerates (iMode).
typedef struct _CLIPOBJ {
    ULONG iUniq;
    RECTL rclBounds;
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
} CLIPOBJ;
static_assert(sizeof(CLIPOBJ) == 24);
static_assert(offsetof(CLIPOBJ, rclBounds) == 4);
static_assert(offsetof(CLIPOBJ, iDComplexity) == 20);

#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3

#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3

#define TC_RECTANGLES 0
#define TC_PATHOBJ 2

#define OC_BANK_CLIP 1

typedef struct _BRUSHOBJ {
    ULONG iSolidColor;
    PVOID pvRbrush;
    FLONG flColorType;
} BRUSHOBJ;
static_assert(sizeof(BRUSHOBJ) == 24);
static_assert(offsetof(BRUSHOBJ, pvRbrush) == 8);
static_assert(offsetof(BRUSHOBJ, flColorType) == 16);

// flColorType
#define BR_DEVICE_ICM 0x01
#define BR_HOST_ICM 0x02
#define BR_CMYKCOLOR 0x04
#define BR_ORIGCOLOR 0x08

// The standard hatch brushes GDI realizes through the driver: hatch indexes
// below HS_DDI_MAX name one of them, higher ones a pattern brush.
#define HS_DDI_MAX 6

typedef struct _XLATEOBJ {
    ULONG iUniq;
    FLONG flXlate;
    USHORT iSrcType;
    USHORT iDstType;
    ULONG cEntries;
    ULONG *pulXlate;
} XLATEOBJ;
static_assert(sizeof(XLATEOBJ) == 24);
static_assert(offsetof(XLATEOBJ, cEntries) == 12);
static_assert(offsetof(XLATEOBJ, pulXlate) == 16);

// flXlate
#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008
#define XO_DEVICE_ICM 0x00000010
#define XO_HOST_ICM 0x00000020

typedef struct _XFORMOBJ {
    ULONG ulReserved;
} XFORMOBJ;
static_assert(sizeof(XFORMOBJ) == 4);

// A transform as the engine hands it out (row vectors: x' = x eM11 + y eM21 + eDx).
typedef struct _XFORML {
    FLOATL eM11;
    FLOATL eM12;
    FLOATL eM21;
    FLOATL eM22;
    FLOATL eDx;
    FLOATL eDy;
} XFORML, *PXFORML;
static_assert(sizeof(XFORML) == 24);

// XFORMOBJ_iGetXform answers
#define GX_IDENTITY 0L
#define GX_OFFSET 1L
#define GX_SCALE 2L
#define GX_GENERAL 3L

// XFORMOBJ_bApplyXform modes
#define XF_LTOL 0L
#define XF_INV_LTOL 1L
#define XF_LTOFX 2L
#define XF_INV_FXTOL 3L

typedef struct _PATHOBJ {
    FLONG fl;
    ULONG cCurves;
} PATHOBJ;
static_assert(sizeof(PATHOBJ) == 8);

// PATHOBJ fl
#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002
#define PO_ALL_INTEGERS 0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008

// One record of a path's enumeration: its flags, and count points in 28.4.
typedef struct _PATHDATA {
    FLONG flags;
    ULONG count;
    POINTFIX *pptfx;
} PATHDATA, *PPATHDATA;
static_assert(sizeof(PATHDATA) == 16);
static_assert(offsetof(PATHDATA, pptfx) == 8);

// PATHDATA flags
#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010
#define PD_ALL (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE | PD_BEZIERS)

// DrvFillPath options
#define FP_ALTERNATEMODE 1L
#define FP_WINDINGMODE 2L

typedef struct _GLYPHBITS GLYPHBITS;
typedef struct _PATHOBJ PATHOBJ;
typedef union _GLYPHDEF {
    GLYPHBITS *pgb;
    PATHOBJ *ppo;
} GLYPHDEF;

typedef struct _GLYPHPOS {
    HGLYPH hg;
    GLYPHDEF *pgdf;
    POINTL ptl;
} GLYPHPOS, *PGLYPHPOS;
static_assert(sizeof(GLYPHPOS) == 24);

// A glyph's one-bit image: its top-left corner relative to the glyph's origin
// and its size; rows from the top, each padded to a whole byte.
typedef struct _GLYPHBITS {
    POINTL ptlOrigin;
    SIZEL sizlBitmap;
    BYTE aj[1];
} GLYPHBITS;
static_assert(sizeof(GLYPHBITS) == 20);
static_assert(offsetof(GLYPHBITS, aj) == 16);

typedef struct _STROBJ {
    ULONG cGlyphs;
    FLONG flAccel;
    ULONG ulCharInc;
    RECTL rclBkGround;
    GLYPHPOS *pgp;
    LPWSTR pwszOrg;
} STROBJ;
static_assert(sizeof(STROBJ) == 48);
static_assert(offsetof(STROBJ, rclBkGround) == 12);
static_assert(offsetof(STROBJ, pgp) == 32);
static_assert(offsetof(STROBJ, pwszOrg) == 40);

// STROBJ flAccel
#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080
#define SO_GLYPHINDEX_TEXTOUT 0x00000100
#define SO_ESC_NOT_ORIENT 0x00000200
#define SO_DXDY 0x00000400
#define SO_CHARACTER_EXTRA 0x00000800
#define SO_BREAK_EXTRA 0x00001000

typedef struct _FONTOBJ {
    ULONG iUniq;
    ULONG iFace;
    ULONG cxMax;
    FLONG flFontType;
    ULONG_PTR iTTUniq;
    ULONG_PTR iFile;
    SIZE sizLogResPpi;
    ULONG ulStyleSize;
    PVOID pvConsumer;
    PVOID pvProducer;
} FONTOBJ;
static_assert(sizeof(FONTOBJ) == 64);

typedef struct _LINEATTRS {
    FLONG fl;
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;
    FLOATL eMiterLimit;
    ULONG cstyle;
    PFLOAT_LONG pstyle;
    FLOAT_LONG elStyleState;
} LINEATTRS, *PLINEATTRS;
static_assert(sizeof(LINEATTRS) == 40);
static_assert(offsetof(LINEATTRS, cstyle) == 20);
static_assert(offsetof(LINEATTRS, pstyle) == 24);
static_assert(offsetof(LINEATTRS, elStyleState) == 32);

#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008

// LINEATTRS iJoin and iEndCap
#define JOIN_ROUND 0L
#define JOIN_BEVEL 1L
#define JOIN_MITER 2L
#define ENDCAP_ROUND 0L
#define ENDCAP_SQUARE 1L
#define ENDCAP_BUTT 2L

typedef struct tagCOLORADJUSTMENT {
    WORD caSize;
    WORD caFlags;
    WORD caIlluminantIndex;
    WORD caRedGamma;
    WORD caGreenGamma;
    WORD caBlueGamma;
    WORD caReferenceBlack;
    WORD caReferenceWhite;
    SHORT caContrast;
    SHORT caBrightness;
    SHORT caColorfulness;
    SHORT caRedGreenTint;
} COLORADJUSTMENT, *PCOLORADJUSTMENT;
static_assert(sizeof(COLORADJUSTMENT) == 24);

// Glyph sets: runs of Unicode code points and their glyph handles.
typedef struct _WCRUN {
    WCHAR wcLow;
    USHORT cGlyphs;
    HGLYPH *phg;
} WCRUN, *PWCRUN;
static_assert(sizeof(WCRUN) == 16);

typedef struct _FD_GLYPHSET {
    ULONG cjThis;
    FLONG flAccel;
    ULONG cGlyphsSupported;
    ULONG cRuns;
    WCRUN awcrun[1];
} FD_GLYPHSET, *PFD_GLYPHSET;
static_assert(sizeof(FD_GLYPHSET) == 32);
static_assert(offsetof(FD_GLYPHSET, awcrun) == 16);

#define GS_UNICODE_HANDLES 0x00000001
#define GS_8BIT_HANDLES 0x00000002
#define GS_16BIT_HANDLES 0x00000004

// Records the font queries name; their fields are declared with the font code
// that fills them.
typedef struct _IFIMETRICS IFIMETRICS, *PIFIMETRICS;
typedef struct _GLYPHDATA GLYPHDATA;

// ---- engine calls ----
#define FL_ZERO_MEMORY 0x00000001
#define FL_NONPAGED_MEMORY 0x00000002

// A block of cj bytes (zero-filled with FL_ZERO_MEMORY), counted as the heap
// allocations are; NULL when memory runs out.
PVOID APIENTRY EngAllocMem(ULONG flags, ULONG cj, ULONG tag);
// Frees a block of EngAllocMem; a null pointer is ignored.
VOID APIENTRY EngFreeMem(PVOID block);
// A new device surface of the size and format, owned by the driver (dhsurf);
// NULL for a size of 0 or less, an unknown format or no memory.
HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL size, ULONG formatCompat);
// Ties a surface to an engine device with the drawing calls the driver hooks.
BOOL APIENTRY EngAssociateSurface(HSURF surface, HDEV device, FLONG hooks);
// Deletes a surface; FALSE for an unknown one.
BOOL APIENTRY EngDeleteSurface(HSURF surface);
// Fills a rectangle of a surface with a colour; FALSE for a null surface or rectangle.
BOOL APIENTRY EngEraseSurface(SURFOBJ *surface, RECTL *rect, ULONG color);
// A new palette: PAL_INDEXED takes count colours; PAL_RGB, PAL_BGR take none;
// PAL_BITFIELDS the three masks. NULL for another mode.
HPALETTE APIENTRY EngCreatePalette(ULONG mode, ULONG count, ULONG *colors, FLONG red, FLONG green, FLONG blue);
// Deletes a palette of EngCreatePalette; FALSE for an unknown one.
BOOL APIENTRY EngDeletePalette(HPALETTE palette);
// A palette's mode into *mode and, with count > 0, its colours (PAL_INDEXED) or
// its red, green and blue masks (the others) into colors; answers the entries
// needed (count 0) or written, 0 for an unknown palette.
ULONG APIENTRY EngQueryPalette(HPALETTE palette, ULONG *mode, ULONG count, ULONG *colors);
// A new glyph set (EngFreeMem) mapping the count characters from first of a
// code page (0: the ANSI code page) to their Unicode runs; NULL on failure.
FD_GLYPHSET *APIENTRY EngComputeGlyphSet(INT codePage, INT first, INT count);

// A new engine bitmap of the size and format (BMF_1BPP to BMF_32BPP): rows of
// lWidth bytes (the step from one row to the next; 0 or too small for the row
// is widened to 4-byte rows), rows from the top with BMF_TOPDOWN, else from the
// bottom; its bits the caller's pvBits, or (null) a block of the engine,
// zero-filled unless BMF_NOZEROINIT. Freed with EngDeleteSurface; NULL for a
// bad size or format, or no memory.
HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// The surface object of an engine bitmap or device surface, until
// EngUnlockSurface; NULL for an unknown surface.
SURFOBJ *APIENTRY EngLockSurface(HSURF hsurf);
VOID APIENTRY EngUnlockSurface(SURFOBJ *pso);

// Bit-block transfers of the engine with a ROP4 (the low byte where the mask
// is 1, the high byte where it is 0; no mask: the low byte), a source (through
// the translation), and a brush. On a device surface the engine does what it
// does for a surface the driver manages: it reads the destination rectangle
// back into a 24-bit bitmap with the driver's DrvCopyBits, runs the ROP4
// there, and copies the result back with DrvCopyBits under the clip.
// EngStretchBltROP maps each destination pixel to the source and mask
// rectangle (the mask as large as the source) by the rectangles' ratio, a
// mirrored destination mirroring. FALSE with the last error set for a missing
// argument, a surface the engine cannot draw on, or a failed driver call.
BOOL APIENTRY EngBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                        RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush,
                        ROP4 rop4);
BOOL APIENTRY EngStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                               COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                               POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, DWORD rop4);
// EngBitBlt and EngStretchBltROP with SRCCOPY.
BOOL APIENTRY EngCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDest,
                          POINTL *pptlSrc);
BOOL APIENTRY EngStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                            COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                            POINTL *pptlMask, ULONG iMode);

// The engine's drawing on an engine bitmap (a surface the engine manages);
// FALSE (ERROR_NOT_SUPPORTED) on a device surface. EngFillPath fills the
// pixels whose centres lie inside the path (FP_ALTERNATEMODE or
// FP_WINDINGMODE); EngStrokePath draws a cosmetic line through the pixels its
// points fall in, each segment without its last pixel, and a geometric line
// (LA_GEOMETRIC) as the area its pen sweeps; EngLineTo draws one cosmetic
// line; EngTextOut fills the opaque rectangle with pboOpaque, then the glyphs'
// images and the extra rectangles (a list ended by an empty one) with
// pboFore. The mix's low byte is the binary raster operation of brush and
// destination.
BOOL APIENTRY EngFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix,
                          FLONG flOptions);
BOOL APIENTRY EngStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                            POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix);
BOOL APIENTRY EngLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                        RECTL *prclBounds, MIX mix);
BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                         RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix);

// Paths: PATHOBJ_vEnumStart starts the enumeration over; each PATHOBJ_bEnum
// fills the next record and answers whether more records follow.
VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo);
BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd);
// The bounds of the path's points in 28.4.
VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ *ppo, PRECTFX prectfx);
// A new path of a clip region's outline (EngDeletePath); NULL for a trivial clip.
PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *pco);
// Frees a path of CLIPOBJ_ppoGetPath.
VOID APIENTRY EngDeletePath(PATHOBJ *ppo);

// The transform's class (GX_IDENTITY to GX_GENERAL) with its matrix; DDI_ERROR for no transform.
ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ *pxo, XFORML *pxform);
// Takes cPoints points through the transform (XF_ modes); FALSE for a bad
// mode, no points or a transform that cannot be inverted.
BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ *pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);

// Room of cj bytes for the driver's realization of a brush, owned by the brush
// (it becomes pvRbrush); NULL when none can be given.
PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ *pbo, ULONG cj);
// The driver's realization of a pattern or hatch brush, made by its
// DrvRealizeBrush on first use; NULL for a solid brush or a failed realization.
PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ *pbo);
// The brush's colour as the device palette holds it; 0xFFFFFFFF for a pattern.
ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ *pbo);

// The device colour of a source colour index: the table's entry with XO_TABLE,
// the index itself when trivial; -1 (0xFFFFFFFF) for an index beyond the table.
ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ *pxlo, ULONG iColor);

// ---- driver entry point types ----
typedef BOOL(APIENTRY *PFN_DrvEnableDriver)(ULONG engineVersion, ULONG cj, DRVENABLEDATA *data);
typedef VOID(APIENTRY *PFN_DrvDisableDriver)();
typedef BOOL(APIENTRY *PFN_DrvQueryDriverInfo)(DWORD mode, PVOID buffer, DWORD cb, PDWORD needed);
// The device capabilities are a GDIINFO here, where the function itself takes
// them as ULONG words.
typedef DHPDEV(APIENTRY *PFN_DrvEnablePDEV)(DEVMODEW *devmode, LPWSTR logAddress, ULONG patternCount,
                                            HSURF *patterns, ULONG capsBytes, GDIINFO *caps, ULONG devInfoBytes,
                                            DEVINFO *devInfo, HDEV hdev, LPWSTR deviceName, HANDLE driver);
typedef VOID(APIENTRY *PFN_DrvCompletePDEV)(DHPDEV pdev, HDEV hdev);
typedef BOOL(APIENTRY *PFN_DrvResetPDEV)(DHPDEV oldPdev, DHPDEV newPdev);
typedef VOID(APIENTRY *PFN_DrvDisablePDEV)(DHPDEV pdev);
typedef HSURF(APIENTRY *PFN_DrvEnableSurface)(DHPDEV pdev);
typedef VOID(APIENTRY *PFN_DrvDisableSurface)(DHPDEV pdev);
typedef BOOL(APIENTRY *PFN_DrvStartDoc)(SURFOBJ *so, LPWSTR docName, DWORD jobId);
typedef BOOL(APIENTRY *PFN_DrvEndDoc)(SURFOBJ *so, FLONG flags);
typedef BOOL(APIENTRY *PFN_DrvStartPage)(SURFOBJ *so);
typedef BOOL(APIENTRY *PFN_DrvSendPage)(SURFOBJ *so);
typedef ULONG(APIENTRY *PFN_DrvEscape)(SURFOBJ *so, ULONG escape, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out);
typedef BOOL(APIENTRY *PFN_DrvBitBlt)(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip,
                                      XLATEOBJ *xlate, RECTL *targetRect, POINTL *sourcePoint, POINTL *maskPoint,
                                      BRUSHOBJ *brush, POINTL *brushOrigin, ROP4 rop4);
typedef BOOL(APIENTRY *PFN_DrvCopyBits)(SURFOBJ *target, SURFOBJ *source, CLIPOBJ *clip, XLATEOBJ *xlate,
                                        RECTL *targetRect, POINTL *sourcePoint);
typedef BOOL(APIENTRY *PFN_DrvStretchBlt)(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip,
                                          XLATEOBJ *xlate, COLORADJUSTMENT *adjust, POINTL *halftoneOrigin,
                                          RECTL *targetRect, RECTL *sourceRect, POINTL *maskPoint, ULONG mode);
typedef BOOL(APIENTRY *PFN_DrvStretchBltROP)(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip,
                                             XLATEOBJ *xlate, COLORADJUSTMENT *adjust, POINTL *halftoneOrigin,
                                             RECTL *targetRect, RECTL *sourceRect, POINTL *maskPoint, ULONG mode,
                                             BRUSHOBJ *brush, DWORD rop4);
typedef BOOL(APIENTRY *PFN_DrvTextOut)(SURFOBJ *so, STROBJ *str, FONTOBJ *font, CLIPOBJ *clip, RECTL *extra,
                                       RECTL *opaque, BRUSHOBJ *fore, BRUSHOBJ *opaqueBrush, POINTL *origin,
                                       MIX mix);
typedef BOOL(APIENTRY *PFN_DrvStrokePath)(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform,
                                          BRUSHOBJ *brush, POINTL *brushOrigin, LINEATTRS *line, MIX mix);
typedef BOOL(APIENTRY *PFN_DrvFillPath)(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, BRUSHOBJ *brush,
                                        POINTL *brushOrigin, MIX mix, FLONG options);
typedef BOOL(APIENTRY *PFN_DrvStrokeAndFillPath)(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform,
                                                 BRUSHOBJ *stroke, LINEATTRS *line, BRUSHOBJ *fill,
                                                 POINTL *brushOrigin, MIX mixFill, FLONG options);
typedef BOOL(APIENTRY *PFN_DrvRealizeBrush)(BRUSHOBJ *brush, SURFOBJ *target, SURFOBJ *pattern, SURFOBJ *mask,
                                            XLATEOBJ *xlate, ULONG hatch);
typedef ULONG(APIENTRY *PFN_DrvGetGlyphMode)(DHPDEV pdev, FONTOBJ *font);
typedef PIFIMETRICS(APIENTRY *PFN_DrvQueryFont)(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR *id);
typedef PVOID(APIENTRY *PFN_DrvQueryFontTree)(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode,
                                              ULONG_PTR *id);
typedef LONG(APIENTRY *PFN_DrvQueryFontData)(DHPDEV pdev, FONTOBJ *font, ULONG mode, HGLYPH glyph,
                                             GLYPHDATA *data, PVOID buffer, ULONG cb);
typedef BOOL(APIENTRY *PFN_DrvQueryAdvanceWidths)(DHPDEV pdev, FONTOBJ *font, ULONG mode, HGLYPH *glyphs,
                                                  PVOID widths, ULONG count);

// ---- fonts a driver provides: metrics, simulations, kerning and queries ----
// The records GDI asks a printer driver for about its own (device) fonts, as
// the Windows driver interface declares them, in their 64-bit layouts.

typedef LONG PTRDIFF;   // a byte offset inside a font record
typedef SHORT FWORD;    // a font design unit
typedef USHORT FSHORT;

// The PANOSE classification of a face (GDI's record).
#ifndef PAN_ANY
typedef struct tagPANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
} PANOSE, *LPPANOSE;
static_assert(sizeof(PANOSE) == 10);
#define PAN_ANY 0
#define PAN_NO_FIT 1
#define PAN_FAMILY_TEXT_DISPLAY 2
#define PAN_FAMILY_SCRIPT 3
#define PAN_FAMILY_DECORATIVE 4
#define PAN_SERIF_NORMAL_SANS 11
#define PAN_PROP_MODERN 3
#define PAN_PROP_MONOSPACED 9
#endif

// The metrics of a face the driver offers; its names are UTF-16 strings at
// the dpwsz offsets from the record's start.
typedef struct _IFIMETRICS {
    ULONG cjThis;
    ULONG cjIfiExtra;
    PTRDIFF dpwszFamilyName;
    PTRDIFF dpwszStyleName;
    PTRDIFF dpwszFaceName;
    PTRDIFF dpwszUniqueName;
    PTRDIFF dpFontSim;
    LONG lEmbedId;
    LONG lItalicAngle;
    LONG lCharBias;
    PTRDIFF dpCharSets;
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    USHORT usWinWeight;
    ULONG flInfo;
    USHORT fsSelection;
    USHORT fsType;
    FWORD fwdUnitsPerEm;
    FWORD fwdLowestPPEm;
    FWORD fwdWinAscender;
    FWORD fwdWinDescender;
    FWORD fwdMacAscender;
    FWORD fwdMacDescender;
    FWORD fwdMacLineGap;
    FWORD fwdTypoAscender;
    FWORD fwdTypoDescender;
    FWORD fwdTypoLineGap;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    FWORD fwdCapHeight;
    FWORD fwdXHeight;
    FWORD fwdSubscriptXSize;
    FWORD fwdSubscriptYSize;
    FWORD fwdSubscriptXOffset;
    FWORD fwdSubscriptYOffset;
    FWORD fwdSuperscriptXSize;
    FWORD fwdSuperscriptYSize;
    FWORD fwdSuperscriptXOffset;
    FWORD fwdSuperscriptYOffset;
    FWORD fwdUnderscoreSize;
    FWORD fwdUnderscorePosition;
    FWORD fwdStrikeoutSize;
    FWORD fwdStrikeoutPosition;
    BYTE chFirstChar;
    BYTE chLastChar;
    BYTE chDefaultChar;
    BYTE chBreakChar;
    WCHAR wcFirstChar;
    WCHAR wcLastChar;
    WCHAR wcDefaultChar;
    WCHAR wcBreakChar;
    POINTL ptlBaseline;
    POINTL ptlAspect;
    POINTL ptlCaret;
    RECTL rclFontBox;
    BYTE achVendId[4];
    ULONG cKerningPairs;
    ULONG ulPanoseCulture;
    PANOSE panose;
    PVOID Align;  // 64-bit Windows only: the record keeps pointer alignment
} IFIMETRICS, *PIFIMETRICS;
static_assert(sizeof(IFIMETRICS) == 192);
static_assert(offsetof(IFIMETRICS, dpwszFaceName) == 16);
static_assert(offsetof(IFIMETRICS, dpFontSim) == 24);
static_assert(offsetof(IFIMETRICS, jWinCharSet) == 44);
static_assert(offsetof(IFIMETRICS, flInfo) == 48);
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56);
static_assert(offsetof(IFIMETRICS, fwdAveCharWidth) == 76);
static_assert(offsetof(IFIMETRICS, fwdStrikeoutPosition) == 106);
static_assert(offsetof(IFIMETRICS, chFirstChar) == 108);
static_assert(offsetof(IFIMETRICS, wcFirstChar) == 112);
static_assert(offsetof(IFIMETRICS, ptlBaseline) == 120);
static_assert(offsetof(IFIMETRICS, rclFontBox) == 144);
static_assert(offsetof(IFIMETRICS, achVendId) == 160);
static_assert(offsetof(IFIMETRICS, cKerningPairs) == 164);
static_assert(offsetof(IFIMETRICS, panose) == 172);

// IFIMETRICS flInfo
#define FM_INFO_TECH_TRUETYPE 0x00000001
#define FM_INFO_TECH_BITMAP 0x00000002
#define FM_INFO_TECH_STROKE 0x00000004
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x00000008
#define FM_INFO_ARB_XFORMS 0x00000010
#define FM_INFO_1BPP 0x00000020
#define FM_INFO_4BPP 0x00000040
#define FM_INFO_8BPP 0x00000080
#define FM_INFO_16BPP 0x00000100
#define FM_INFO_24BPP 0x00000200
#define FM_INFO_32BPP 0x00000400
#define FM_INFO_INTEGER_WIDTH 0x00000800
#define FM_INFO_CONSTANT_WIDTH 0x00001000
#define FM_INFO_NOT_CONTIGUOUS 0x00002000
#define FM_INFO_TECH_MM 0x00004000
#define FM_INFO_RETURNS_OUTLINES 0x00008000
#define FM_INFO_RETURNS_STROKES 0x00010000
#define FM_INFO_RETURNS_BITMAPS 0x00020000
#define FM_INFO_DSIG 0x00040000
#define FM_INFO_RIGHT_HANDED 0x00080000
#define FM_INFO_INTEGRAL_SCALING 0x00100000
#define FM_INFO_90DEGREE_ROTATIONS 0x00200000
#define FM_INFO_OPTICALLY_FIXED_PITCH 0x00400000
#define FM_INFO_DO_NOT_ENUMERATE 0x00800000
#define FM_INFO_ISOTROPIC_SCALING_ONLY 0x01000000
#define FM_INFO_ANISOTROPIC_SCALING_ONLY 0x02000000
#define FM_INFO_TECH_CFF 0x04000000
#define FM_INFO_FAMILY_EQUIV 0x08000000
#define FM_INFO_DBCS_FIXED_PITCH 0x10000000
#define FM_INFO_NONNEGATIVE_AC 0x20000000
#define FM_INFO_IGNORE_TC_RA_ABLE 0x40000000
#define FM_INFO_TECH_TYPE1 0x80000000

// IFIMETRICS fsSelection and fsType
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE 0x0004
#define FM_SEL_OUTLINED 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020
#define FM_SEL_REGULAR 0x0040
#define FM_NO_EMBEDDING 0x0002

// The changes of a simulated face (bold, italic or both).
typedef struct _FONTDIFF {
    BYTE jReserved1;
    BYTE jReserved2;
    BYTE jReserved3;
    BYTE bWeight;
    USHORT usWinWeight;
    FSHORT fsSelection;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    POINTL ptlCaret;
} FONTDIFF;
static_assert(sizeof(FONTDIFF) == 20);
static_assert(offsetof(FONTDIFF, ptlCaret) == 12);

// Offsets, from the FONTSIM itself, of the FONTDIFF of each simulation; 0 for none.
typedef struct _FONTSIM {
    PTRDIFF dpBold;
    PTRDIFF dpItalic;
    PTRDIFF dpBoldItalic;
} FONTSIM;
static_assert(sizeof(FONTSIM) == 12);

// One kerning pair: the two Unicode characters and the adjustment.
typedef struct _FD_KERNINGPAIR {
    WCHAR wcFirst;
    WCHAR wcSecond;
    FWORD fwdKern;
} FD_KERNINGPAIR;
static_assert(sizeof(FD_KERNINGPAIR) == 6);

// A point of two floats, and a transform of four (notional to device).
typedef struct _POINTE {
    FLOATL x;
    FLOATL y;
} POINTE, *PPOINTE;
static_assert(sizeof(POINTE) == 8);

typedef struct _FD_XFORM {
    FLOATL eXX;
    FLOATL eXY;
    FLOATL eYX;
    FLOATL eYY;
} FD_XFORM, *PFD_XFORM;
static_assert(sizeof(FD_XFORM) == 16);

// The device metrics of a realized font (DrvQueryFontData, QFD_MAXEXTENTS).
typedef struct _FD_DEVICEMETRICS {
    FLONG flRealizedType;
    POINTE pteBase;
    POINTE pteSide;
    LONG lD;
    FIX fxMaxAscender;
    FIX fxMaxDescender;
    POINTL ptlUnderline1;
    POINTL ptlStrikeout;
    POINTL ptlULThickness;
    POINTL ptlSOThickness;
    ULONG cxMax;
    ULONG cyMax;
    ULONG cjGlyphMax;
    FD_XFORM fdxQuantized;
    LONG lNonLinearExtLeading;
    LONG lNonLinearIntLeading;
    LONG lNonLinearMaxCharWidth;
    LONG lNonLinearAvgCharWidth;
    LONG lMinA;
    LONG lMinC;
    LONG lMinD;
    LONG alReserved[1];
} FD_DEVICEMETRICS, *PFD_DEVICEMETRICS;
static_assert(sizeof(FD_DEVICEMETRICS) == 124);
static_assert(offsetof(FD_DEVICEMETRICS, fxMaxAscender) == 24);
static_assert(offsetof(FD_DEVICEMETRICS, ptlUnderline1) == 32);
static_assert(offsetof(FD_DEVICEMETRICS, cxMax) == 64);
static_assert(offsetof(FD_DEVICEMETRICS, fdxQuantized) == 76);

// FD_DEVICEMETRICS flRealizedType
#define FDM_TYPE_BM_SIDE_CONST 0x00000001
#define FDM_TYPE_MAXEXT_EQUAL_BM_SIDE 0x00000002
#define FDM_TYPE_CHAR_INC_EQUAL_BM_BASE 0x00000004
#define FDM_TYPE_ZERO_BEARINGS 0x00000008
#define FDM_TYPE_CONST_BEARINGS 0x00000010

// A point of two 32.32 fixed-point numbers.
typedef struct _POINTQF {
    LARGE_INTEGER x;
    LARGE_INTEGER y;
} POINTQF, *PPOINTQF;
static_assert(sizeof(POINTQF) == 16);

// The metrics of one glyph (DrvQueryFontData, QFD_GLYPHANDBITMAP).
typedef struct _GLYPHDATA {
    GLYPHDEF gdf;
    HGLYPH hg;
    FIX fxD;
    FIX fxA;
    FIX fxAB;
    FIX fxInkTop;
    FIX fxInkBottom;
    RECTL rclInk;
    POINTQF ptqD;
} GLYPHDATA, *PGLYPHDATA;
static_assert(sizeof(GLYPHDATA) == 64);
static_assert(offsetof(GLYPHDATA, hg) == 8);
static_assert(offsetof(GLYPHDATA, fxInkTop) == 24);
static_assert(offsetof(GLYPHDATA, rclInk) == 32);
static_assert(offsetof(GLYPHDATA, ptqD) == 48);

// DrvQueryFontData modes and its error answer
#define QFD_GLYPHANDBITMAP 1L
#define QFD_GLYPHANDOUTLINE 2L
#define QFD_MAXEXTENTS 3L
#define QFD_TT_GLYPHANDBITMAP 4L
#define FD_ERROR 0xFFFFFFFF

// DrvQueryFontTree modes
#define QFT_LIGATURES 1L
#define QFT_KERNPAIRS 2L
#define QFT_GLYPHSET 3L

// DrvQueryAdvanceWidths modes
#define QAW_GETWIDTHS 0
#define QAW_GETEASYWIDTHS 1

// FONTOBJ flFontType
#define FO_TYPE_RASTER RASTER_FONTTYPE
#define FO_TYPE_DEVICE DEVICE_FONTTYPE
#define FO_TYPE_TRUETYPE TRUETYPE_FONTTYPE
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000

// The transform of a realized font from notional (font design) space to
// device space; NULL for a font object that has none.
XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo);
// The glyph of a realized font as FO_GLYPHBITS (a one-bit GLYPHBITS) or
// FO_PATHOBJ (its outline in 28.4 device units about the glyph's origin):
// cGlyph (1) handles of phg, *ppvGlyph the GLYPHDATA of the glyph, valid while
// the font object lives. Answers the count of glyphs given, 0 on failure.
ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ *pfo, ULONG iMode, ULONG cGlyph, HGLYPH *phg, PVOID *ppvGlyph);
// The metrics of the font object's face; NULL for a font object that has none.
IFIMETRICS *APIENTRY FONTOBJ_pifi(FONTOBJ *pfo);

// The string's glyphs in runs: STROBJ_vEnumStart starts over; each STROBJ_bEnum
// gives the next run (*pc glyphs from *ppgpos, positions filled) and answers
// TRUE when more runs follow, FALSE after the last, DDI_ERROR for a bad string.
VOID APIENTRY STROBJ_vEnumStart(STROBJ *pstro);
BOOL APIENTRY STROBJ_bEnum(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos);
// The code page the string's characters came from (0: they were Unicode).
DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ *pstro);

// The resource iName of type iType in the driver's module h (loaded as data),
// with its size; NULL when the module has none.
PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);
