// GDI fonts: the records of font enumeration and EnumFontFamiliesW over the
// font list that the system root holds (see plt/fonts.h).
#pragma once

#include "win_base.h"

#include <cstddef>

// Font types given to enumeration callbacks.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define ANSI_CHARSET 0
#define SHIFTJIS_CHARSET 128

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

// A device context on printer device (driver and port are ignored) with the
// given DEVMODE, or the printer's own when null; NULL with the last error when
// the printer, its driver or the driver's device record cannot be had.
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
// A value of the device context's capabilities (GDIINFO); 0 for an unknown index.
int WINAPI GetDeviceCaps(HDC dc, int index);

// ---- character sets (gdi_devfont.cpp) ----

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
