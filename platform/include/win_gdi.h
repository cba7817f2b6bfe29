// GDI fonts: the records of font enumeration and EnumFontFamiliesW over the
// font list that the system root holds (see plt/fonts.h).
#pragma once

#include "win_base.h"

#include <cstddef>

// Font types given to enumeration callbacks.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

// lfPitchAndFamily: the pitch in the low two bits, the family kind above.
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)
#define DEFAULT_CHARSET 1
#define ANSI_CHARSET 0
#define SHIFTJIS_CHARSET 128
#define GB2312_CHARSET 134

// Physical font metrics (the 60-byte Windows layout).
typedef struct tagTEXTMETRICW {
    LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
    LONG tmAveCharWidth, tmMaxCharWidth, tmWeight, tmOverhang;
    LONG tmDigitizedAspectX, tmDigitizedAspectY;
    WCHAR tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
    BYTE tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;
static_assert(sizeof(TEXTMETRICW) == 60);
static_assert(offsetof(TEXTMETRICW, tmFirstChar) == 44);
static_assert(offsetof(TEXTMETRICW, tmItalic) == 52);

// Metrics of a TrueType face as enumeration gives them (76 bytes).
typedef struct tagNEWTEXTMETRICW {
    LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
    LONG tmAveCharWidth, tmMaxCharWidth, tmWeight, tmOverhang;
    LONG tmDigitizedAspectX, tmDigitizedAspectY;
    WCHAR tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
    BYTE tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
    DWORD ntmFlags;
    UINT ntmSizeEM, ntmCellHeight, ntmAvgWidth;
} NEWTEXTMETRICW, *PNEWTEXTMETRICW, *LPNEWTEXTMETRICW;
static_assert(sizeof(NEWTEXTMETRICW) == 76);
static_assert(offsetof(NEWTEXTMETRICW, ntmFlags) == 60);

// The logical font of an enumerated face with its full name and style (284 bytes).
typedef struct tagENUMLOGFONTW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
} ENUMLOGFONTW, *LPENUMLOGFONTW;
static_assert(sizeof(ENUMLOGFONTW) == 284);
static_assert(offsetof(ENUMLOGFONTW, elfFullName) == 92);
static_assert(offsetof(ENUMLOGFONTW, elfStyle) == 220);

// Callback of font enumeration: an ENUMLOGFONTW and a NEWTEXTMETRICW (for
// TrueType faces) behind the LOGFONTW and TEXTMETRICW pointers.
typedef int(CALLBACK *FONTENUMPROCW)(const LOGFONTW *font, const TEXTMETRICW *metrics, DWORD fontType,
                                     LPARAM data);

// Enumerates the fonts of the root's font list: with a null family one call
// per family (its first face), else one call per face of that family (names
// compared without case). Answers the last callback's value, 1 when nothing was
// enumerated, and 0 with ERROR_INVALID_PARAMETER for a null dc or callback.
int WINAPI EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW callback, LPARAM data);

// ---- Icons, bitmaps and palettes (gdi_objects.cpp) ----
// Every object is a counted handle (see plt/gdi.h); icons loaded by LoadIconW
// are shared, as on Windows, and need no DestroyIcon.

#define BI_RGB 0L

#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402
#endif
#ifndef ERROR_INVALID_ICON_HANDLE
#define ERROR_INVALID_ICON_HANDLE 1414
#endif

// The 40-byte header of a device-independent bitmap.
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);

// The 12-byte header of the older bitmap form.
typedef struct tagBITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
} BITMAPCOREHEADER, *PBITMAPCOREHEADER;
static_assert(sizeof(BITMAPCOREHEADER) == 12);

typedef struct tagRGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
} RGBQUAD;
static_assert(sizeof(RGBQUAD) == 4);

// A bitmap header followed by its colour table.
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;
static_assert(sizeof(BITMAPINFO) == 44);

typedef struct tagPALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
} PALETTEENTRY, *PPALETTEENTRY;
static_assert(sizeof(PALETTEENTRY) == 4);
// peFlags: the entry is matched to a new system-palette entry rather than an equal one.
#define PC_NOCOLLAPSE 0x04

// A palette: version 0x300, the entry count, then the entries.
typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE;
static_assert(sizeof(LOGPALETTE) == 8);
static_assert(offsetof(LOGPALETTE, palPalEntry) == 4);

// What GetObjectW answers for a bitmap (32 bytes on 64-bit Windows).
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP;
static_assert(sizeof(BITMAP) == 32);
static_assert(offsetof(BITMAP, bmBits) == 24);

// Shared system icons for LoadIconW with a null instance.
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// The icon of a module's RT_ICON resource by id (its data a DIB whose height
// counts the image and the mask rows), or a system icon for a null instance.
// Shared: the same handle for the same module and id. NULL with
// ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_RESOURCE_DATA_NOT_FOUND or
// ERROR_INVALID_PARAMETER (damaged data).
HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);
// A new icon of width x height pixels from an AND mask of 1 bit a pixel and
// an XOR image of planes x bitsPixel bits a pixel, rows padded to 16 bits.
// NULL with ERROR_INVALID_PARAMETER for a null mask or image, a size outside
// 1..256, planes other than 1 or a depth other than 1, 4, 8, 16, 24 or 32.
HICON WINAPI CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPixel,
                        const BYTE *andBits, const BYTE *xorBits);
// Destroys an icon made by CreateIcon; TRUE for a shared icon without freeing it.
// FALSE with ERROR_INVALID_ICON_HANDLE for anything else.
BOOL WINAPI DestroyIcon(HICON icon);
// A new bitmap of a module's RT_BITMAP resource (a DIB without file header),
// freed with DeleteObject; NULL as LoadIconW.
HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// A new palette of the given entries (version 0x300, 1..1024 entries); NULL
// with ERROR_INVALID_PARAMETER otherwise.
HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette);
// Deletes a bitmap or palette; FALSE for a null or unknown handle.
BOOL WINAPI DeleteObject(HGDIOBJ object);
// For a bitmap a BITMAP (bmBits NULL), for a palette its WORD entry count.
// Null buffer: the bytes needed. Answers bytes written, 0 for an unknown
// handle or a buffer smaller than the record.
int WINAPI GetObjectW(HANDLE object, int bytes, LPVOID buffer);
// Up to count entries of a palette from index start; answers the entries
// copied (with a null buffer: the palette's entry count), 0 for a bad handle.
UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY *entries);

// ---- printer device contexts (gdi_host.cpp) ----
// A printer device context is served by the GDI host of this platform: it
// loads the printer's graphics driver by the path of its driver information
// and drives it through the driver's function table (see plt/gdihost.h).

typedef struct _DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
} DOCINFOW, *LPDOCINFOW;
static_assert(sizeof(DOCINFOW) == 40);

#define SP_ERROR (-1)

// GetDeviceCaps indexes.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define RASTERCAPS 38
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
// TECHNOLOGY values.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
// RASTERCAPS bits.
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// A device context on printer device (driver and port are ignored) with the
// given DEVMODE, or the printer's own when null; NULL with the last error when
// the printer, its driver or the driver's device record cannot be had.
// The printer's capability of an index (DC_*), answered by its configuration
// module's DrvDeviceCapabilities; -1 with the last error when the printer or
// its module cannot be reached.
int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                               const DEVMODEW *pDevMode);
HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW *devmode);
// Gives the device context a new DEVMODE; answers the device context, NULL on failure.
HDC WINAPI ResetDCW(HDC dc, const DEVMODEW *devmode);
// Ends the device context (aborting a document still open); FALSE for an unknown one.
BOOL WINAPI DeleteDC(HDC dc);
// Starts a document: a RAW spool job; answers its job id, or SP_ERROR.
int WINAPI StartDocW(HDC dc, const DOCINFOW *info);
// Starts and ends a page; answer > 0, or SP_ERROR.
int WINAPI StartPage(HDC dc);
int WINAPI EndPage(HDC dc);
// Ends or aborts the document; answer > 0, or SP_ERROR.
int WINAPI EndDoc(HDC dc);
int WINAPI AbortDoc(HDC dc);
// The driver's escape; 0 when the driver has none.
int WINAPI ExtEscape(HDC dc, int escape, int inputBytes, LPCSTR input, int outputBytes, LPSTR output);
// A value of the device context's capabilities: a printer's from its GDIINFO;
// a screen context's (memory and window contexts) the screen's: 1024 x 768
// pixels, the depth and resolution of the root's settings, DT_RASDISPLAY, no
// palette; 0 for an unknown index.
int WINAPI GetDeviceCaps(HDC dc, int index);

// Layouts of a device context.
#define LAYOUT_RTL 0x00000001
#define LAYOUT_BITMAPORIENTATIONPRESERVED 0x00000008
// The context's layout; GDI_ERROR for a bad context.
DWORD WINAPI GetLayout(HDC hdc);
// Sets the layout (LAYOUT_RTL mirrors x within the context's surface);
// answers the old one, GDI_ERROR for a bad context.
DWORD WINAPI SetLayout(HDC hdc, DWORD l);

// ---- character sets (eng_fontobj.cpp) ----

typedef struct tagFONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
} FONTSIGNATURE, *PFONTSIGNATURE, *LPFONTSIGNATURE;
static_assert(sizeof(FONTSIGNATURE) == 24);

typedef struct tagCHARSETINFO {
    UINT ciCharset;
    UINT ciACP;
    FONTSIGNATURE fs;
} CHARSETINFO, *PCHARSETINFO, *LPCHARSETINFO;
static_assert(sizeof(CHARSETINFO) == 32);

#define TCI_SRCCHARSET 1
#define TCI_SRCCODEPAGE 2
#define TCI_SRCFONTSIG 3

// Fills the character set, its ANSI code page and its code-page bit of the
// one that source names: with TCI_SRCCHARSET the pointer's value is the
// character set, with TCI_SRCCODEPAGE the code page. FALSE for one that has
// none (DEFAULT_CHARSET among them), another flag or a null record.
BOOL WINAPI TranslateCharsetInfo(DWORD *source, LPCHARSETINFO info, DWORD flags);

// ---- drawing on a device context (gdi_dc*.cpp) ----
// Pens, brushes and regions are counted objects (see plt/gdi.h); stock objects
// are shared and never freed. Coordinates are logical: the world transform
// (GM_ADVANCED only), then the page transform of the map mode's window and
// viewport lead to device units: device = (page - window origin) * viewport
// extent / window extent + viewport origin.

#ifndef ERROR_CAN_NOT_COMPLETE
#define ERROR_CAN_NOT_COMPLETE 1003  // a path call out of its bracket
#endif
#define CLR_INVALID 0xFFFFFFFF
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// Pen styles, end caps, joins and types of CreatePen and ExtCreatePen.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// Brush styles and hatches.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
// CreateDIBitmap: set the new bitmap's bits from the DIB.
#define CBM_INIT 0x04L

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Binary raster operations (mix modes) of SetROP2.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Fill modes, background modes, arc directions, mapping and graphics modes.
#define ALTERNATE 1
#define WINDING 2
#define TRANSPARENT 1
#define OPAQUE 2
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8
#define MWT_IDENTITY 1
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3
#define GM_COMPATIBLE 1
#define GM_ADVANCED 2

// Region combinations and the region kinds clip calls answer.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// A world transform: x' = x eM11 + y eM21 + eDx, y' = x eM12 + y eM22 + eDy.
typedef struct tagXFORM {
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
} XFORM, *PXFORM, *LPXFORM;
static_assert(sizeof(XFORM) == 24);

// A logical brush (ExtCreatePen's brush): style, colour and hatch (or packed DIB).
typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;
static_assert(sizeof(LOGBRUSH) == 16);
static_assert(offsetof(LOGBRUSH, lbHatch) == 8);

// A cosmetic pen of style PS_SOLID to PS_INSIDEFRAME for a width of 0 or one
// that comes to at most one device pixel, else a geometric pen with round caps
// and joins (a dashed style then draws solid). NULL with
// ERROR_INVALID_PARAMETER for another style.
HPEN WINAPI CreatePen(int style, int width, COLORREF color);
// A cosmetic pen (width 1, a solid brush) or a geometric pen of the width,
// end cap, join and brush (solid or hatched); PS_USERSTYLE takes count
// lengths (dash, gap, ...): in style steps for cosmetic pens, logical units for
// geometric ones. NULL with ERROR_INVALID_PARAMETER for what Windows refuses.
HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH *brush, DWORD count, const DWORD *lengths);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
// A hatch brush HS_HORIZONTAL to HS_DIAGCROSS drawn in the colour over the
// device context's background (its colour, or nothing in TRANSPARENT mode).
HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color);
// A brush of a copy of a bitmap's pixels (1, 24 or 32 bits a pixel); a
// one-bit bitmap draws its 0 bits in the text colour and its 1 bits in the
// background colour.
HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
// A brush of a copy of a packed DIB (header, colour table, rows) of 1, 4, 8,
// 16, 24 or 32 bits a pixel, DIB_RGB_COLORS only.
HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID *packedDib, UINT usage);
// A bitmap of width x height pixels of bitCount bits (1 plane), rows of the
// bits padded to 16 bits, top row first; NULL with ERROR_INVALID_PARAMETER.
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitCount, const VOID *bits);
// A region of the rectangle, or of the ellipse it bounds (device units,
// right and bottom edges excluded).
HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom);
// A stock pen or brush; NULL for another index.
HGDIOBJ WINAPI GetStockObject(int index);
// Selects a pen or brush, answering the one it replaces (NULL on failure); a
// region is selected as the clip (SelectClipRgn) and answers its kind.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);

// State of the device context; each answers the previous value, 0 on failure.
int WINAPI SetPolyFillMode(HDC dc, int mode);
int WINAPI SetROP2(HDC dc, int rop2);
int WINAPI SetBkMode(HDC dc, int mode);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
int WINAPI SetArcDirection(HDC dc, int direction);
BOOL WINAPI SetMiterLimit(HDC dc, FLOAT limit, FLOAT *old);
// The fixed modes (MM_TEXT: device units; the metric and English modes and
// MM_TWIPS with y growing up) set their extents from the device's pixels an
// inch; MM_ISOTROPIC and MM_ANISOTROPIC keep the extents in force and take
// new ones. Another mode fails with ERROR_INVALID_PARAMETER.
int WINAPI SetMapMode(HDC dc, int mode);
int WINAPI GetMapMode(HDC dc);
BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT point);
BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT point);
// Ignored (TRUE) in the fixed modes; a zero extent fails. In MM_ISOTROPIC
// the viewport extent of the axis whose unit would come out longer shrinks
// so that a unit is as long both ways.
BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE size);
BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE size);
// Logical points to device points (whole units, rounded).
BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count);
// Back to GM_COMPATIBLE only with the identity world transform.
int WINAPI SetGraphicsMode(HDC dc, int mode);
// GM_ADVANCED only.
BOOL WINAPI SetWorldTransform(HDC dc, const XFORM *xform);
BOOL WINAPI GetWorldTransform(HDC dc, LPXFORM xform);
// GM_ADVANCED only: back to the identity, or the transform before
// (MWT_LEFTMULTIPLY) or after (MWT_RIGHTMULTIPLY) the world transform.
BOOL WINAPI ModifyWorldTransform(HDC dc, const XFORM *xform, DWORD mode);

// Lines, curves and shapes with the selected pen (and brush for closed shapes).
BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL WINAPI LineTo(HDC dc, int x, int y);
BOOL WINAPI Polyline(HDC dc, const POINT *points, int count);
// One start point and three points a curve; another count fails with ERROR_INVALID_PARAMETER.
BOOL WINAPI PolyBezier(HDC dc, const POINT *points, DWORD count);
// From the current position, which moves to the last point; PolyBezierTo
// takes three points a curve.
BOOL WINAPI PolylineTo(HDC dc, const POINT *points, DWORD count);
BOOL WINAPI PolyBezierTo(HDC dc, const POINT *points, DWORD count);
BOOL WINAPI Polygon(HDC dc, const POINT *points, int count);
// Closed polygons of counts[i] points each (at least 2), filled together
// with the fill mode.
BOOL WINAPI PolyPolygon(HDC dc, const POINT *points, const INT *counts, int polygons);
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL WINAPI Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL WINAPI Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

// The path bracket and the drawing of its path.
BOOL WINAPI BeginPath(HDC dc);
BOOL WINAPI EndPath(HDC dc);
BOOL WINAPI AbortPath(HDC dc);
// Closes the open figure of the path being recorded.
BOOL WINAPI CloseFigure(HDC dc);
BOOL WINAPI StrokePath(HDC dc);
BOOL WINAPI FillPath(HDC dc);
BOOL WINAPI StrokeAndFillPath(HDC dc);

// Clipping: each answers the kind of the new clip region or ERROR; a
// combination the device context cannot keep fails with ERROR_NOT_SUPPORTED
// and leaves the clip as it was.
int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int WINAPI SelectClipRgn(HDC dc, HRGN region);
// Takes the rectangle (logical units) out of the clip.
int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// Combines the clip with a region (device units) by RGN_AND, RGN_OR,
// RGN_XOR, RGN_DIFF or RGN_COPY; a null region with RGN_COPY removes the
// clip. Without a clip the clip is the whole surface.
int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode);
BOOL WINAPI SelectClipPath(HDC dc, int mode);

// Saved states: SaveDC answers the new state's number (0 on failure);
// RestoreDC takes a number or, negative, how many states back.
int WINAPI SaveDC(HDC dc);
BOOL WINAPI RestoreDC(HDC dc, int saved);

// ---- blits and bitmaps on device contexts (gdi_blit.cpp) ----
// Sources are DIBs (header, colour table or bit masks, rows) or the bitmap of
// a memory device context; the destination is a printer device context. Each
// call reaches the driver entry point GDI uses for it: DrvCopyBits for a
// plain copy, DrvStretchBlt for a stretched (or mirrored) copy,
// DrvStretchBltROP for a stretch with another raster operation or a brush,
// DrvBitBlt for the rest.

#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define BI_JPEG 4L
#define BI_PNG 5L

// Ternary raster operations: the operation index in bits 16 to 23.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Stretch modes of SetStretchBltMode.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// A memory device context: a source of blits holding one bitmap (a one-pixel
// one-bit bitmap at first); freed with DeleteDC. NULL for an unknown dc other
// than NULL.
HDC WINAPI CreateCompatibleDC(HDC dc);
// A bitmap of the device context's depth (24 bits for a printer, the
// selected bitmap's for a memory device context), black; a one-pixel one-bit
// bitmap for a width or height of 0.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);

// A bitmap of a DIB's header (1 to 32 bits a pixel, BI_RGB or BI_BITFIELDS
// for 16 and 32 bits, DIB_RGB_COLORS) whose zeroed bits, rows padded to 4
// bytes and bottom row first for a positive height, *bits receives for the
// caller to write; drawn by its colour table or bit masks. A file mapping
// section is not supported. NULL with the last error set on failure.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, VOID **bits, HANDLE section,
                                DWORD offset);

// A ROP4 of MaskBlt: the foreground ROP3 (where the mask is 1) and the
// background one (where it is 0), each a ternary raster operation code.
#define MAKEROP4(fore, back) ((DWORD)((((back) << 8) & 0xFF000000) | (fore)))

// Copies a DIB's source rectangle (for a bottom-up DIB from its lower-left
// corner) stretched to the destination rectangle with the raster operation;
// answers the scan lines copied, 0 on failure (a header that asks for more
// bits than biSizeImage gives, a compression or usage the device cannot take).
int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                         int srcWidth, int srcHeight, const VOID *bits, const BITMAPINFO *info, UINT usage,
                         DWORD rop);
// Copies a DIB's rectangle unstretched, of whose scan lines bits holds lines
// from startScan; answers the lines set, 0 on failure.
int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                             UINT startScan, UINT lines, const VOID *bits, const BITMAPINFO *info, UINT usage);
// The rows [start, start + lines) of a bitmap as a DIB of the header's depth
// (1, 4, 8, 16 as 5-5-5, 24 or 32 bits; rows bottom-up for a positive
// height) with DIB_RGB_COLORS: a depth of 8 bits or less gets a colour table
// (a bitmap's own at its own depth, else black and white for 1 bit, the 16
// standard colours for 4, a halftone table from black to white for 8) and
// each pixel the nearest colour of it. With bits null and a bit count of 0,
// fills the header's size and depth only; with bits null, the header's image
// size too. Answers the rows copied (nonzero), 0 for a bad bitmap or header.
int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);
// Sets the rows [start, start + lines) of a bitmap from a DIB (its header
// checked as StretchDIBits checks it), each pixel the nearest colour the
// bitmap holds; answers the rows set, 0 on failure.
int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID *lpBits, const BITMAPINFO *lpbmi,
                     UINT ColorUse);
// A bitmap compatible with the context (the screen's depth for a screen
// context or none, 24 bits for a printer's) of the header's size, its bits
// set from the DIB with CBM_INIT; NULL for a bad header or DIB.
HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *pbmih, DWORD flInit, const VOID *pjBits,
                              const BITMAPINFO *pbmi, UINT iUsage);
// Selects a logical palette into the context (the default palette at first),
// answering the one it replaces; NULL for a bad context or palette.
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
// Maps the selected palette's entries; answers their count (a screen of more
// than 256 colours needs no mapping), GDI_ERROR for a bad context.
UINT WINAPI RealizePalette(HDC hdc);
BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);
// Combines the source and the destination by the ROP4's foreground ROP3
// where the one-bit mask bitmap (read from xMask, yMask) is 1 and its
// background ROP3 where it is 0; reaches DrvBitBlt with the mask surface. A
// null mask draws the foreground ROP3 as BitBlt; a mask that is not one bit a
// pixel, or does not cover the rectangle, fails with ERROR_INVALID_PARAMETER.
BOOL WINAPI MaskBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, HBITMAP mask,
                    int xMask, int yMask, DWORD rop);
BOOL WINAPI StretchBlt(HDC dc, int xDest, int yDest, int destWidth, int destHeight, HDC source, int xSrc,
                       int ySrc, int srcWidth, int srcHeight, DWORD rop);
// Paints the rectangle with the selected brush by a raster operation without source.
BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Answers the previous mode, 0 on failure.
int WINAPI SetStretchBltMode(HDC dc, int mode);
int WINAPI GetStretchBltMode(HDC dc);
// The brush origin in device units.
BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);

// ---- fonts and text (gdi_dc_text.cpp) ----
// lfCharSet values beyond those above, lfQuality and lfOutPrecision.
#define OEM_CHARSET 255
#define SYMBOL_CHARSET 2
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0

// tmPitchAndFamily: TMPF_FIXED_PITCH set means a variable pitch, as Windows has it.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// SetTextAlign: horizontal (TA_LEFT, TA_RIGHT, TA_CENTER) and vertical
// (TA_TOP, TA_BOTTOM, TA_BASELINE) placement of the reference point, and
// whether the current position is used and moved (TA_UPDATECP).
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
#define TA_MASK (TA_BASELINE | TA_CENTER | TA_UPDATECP | TA_RTLREADING)
#define GDI_ERROR 0xFFFFFFFFL

// ExtTextOutW options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_PDY 0x2000

// A logical font (a counted object, freed with DeleteObject); the face is
// chosen when text is drawn: the family, else the family written without
// spaces, else a face of the same pitch and family kind. lfHeight < 0 is the
// em height, > 0 the cell height, 0 a default of 12 points; lfEscapement turns
// the baseline (tenths of a degree, counter-clockwise). NULL with
// ERROR_INVALID_PARAMETER for a null record.
HFONT WINAPI CreateFontIndirectW(const LOGFONTW *lplf);
// The text alignment (TA_ flags); GDI_ERROR for a bad device context.
UINT WINAPI SetTextAlign(HDC hdc, UINT align);
UINT WINAPI GetTextAlign(HDC hdc);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI GetBkColor(HDC hdc);
int WINAPI GetBkMode(HDC hdc);
// Draws text with the selected font at the reference point (SetTextAlign):
// on a printer context the driver's DrvTextOut gets it. ExtTextOutW takes
// ETO_OPAQUE (the rectangle filled with the background colour), ETO_CLIPPED
// (the text cut to the rectangle) and the advance of each character (lpDx,
// logical units). TRUE for an empty string.
BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *lprect, LPCWSTR lpString, UINT c,
                        const INT *lpDx);
// The width and height (tmHeight) of the text in logical units.
BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
// The metrics of the selected font in logical units, from its face.
BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
