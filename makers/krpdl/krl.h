// The page-description library stand-in's inner records: one session per
// handle with its job and page state, the page being drawn, and the stream it
// writes to the job's printer handle.
#pragma once

#include "krl_calls.h"
#include "psw_stream.h"

#include <cairo.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// Page languages the name block selects.
enum KrlLanguage : BYTE { KRL_KRDL = 0, KRL_PCLXL = 1, KRL_RECORDS = 2 };

// What a colour target paints with.
enum KrlBrushKind : BYTE { KRL_BRUSH_SOLID = 0, KRL_BRUSH_HATCH, KRL_BRUSH_MASK, KRL_BRUSH_RASTER };

// A brush: a solid colour or a pattern of colours, in light values (255 white).
struct KrlBrush {
    KrlBrushKind kind = KRL_BRUSH_SOLID;
    BYTE fore[3] = {0, 0, 0};  // solid colour / hatch lines / mask ones
    BYTE back[3] = {255, 255, 255};
    bool opaqueBack = true;  // the back colour is painted (else left alone)
    BYTE hatchStyle = 1;     // device style 1 to 7
    INT originX = 0;
    INT originY = 0;
    WORD width = 0;  // mask and raster patterns
    WORD height = 0;
    std::vector<BYTE> cells;  // pattern cells: 1 byte a cell (mask) or 3 (raster, RGB)
};

// Rows a band of the page has: what drawing touched is kept by band, so that
// untouched bands are neither cleared, halftoned nor scanned.
const INT KRL_BAND_ROWS = 32;

// What a solid colour makes of each value of the page under a ROP code,
// channel by channel (one channel on a grey page).
struct KrlSolidTable {
    bool valid = false;
    bool colour = false;
    BYTE code = 0;
    BYTE rgb[3] = {0, 0, 0};
    bool constant[3] = {false, false, false};  // the channel's result is one value whatever the page holds
    bool keepsWhite = false;                     // a white dot stays white in every channel
    BYTE value[3][256] = {};
};

// A glyph outline's coverage mask, kept to be placed again where the same
// outline comes to the same place within a dot: its key is what the fill or
// stroke is given (kind, rule, stroke attributes and every point in cairo's
// fixed units from a whole dot), so a mask placed again covers the very dots
// a fresh fill would.
struct KrlGlyphMask {
    std::vector<int32_t> key;
    INT left = 0;  // the mask's corner from the whole dot
    INT top = 0;
    INT width = 0;
    INT height = 0;
    INT stride = 0;
    std::vector<BYTE> covered;  // cairo's A8 rows: 255 covered
};

// The page being drawn and the graphics state.
struct KrlPage {
    bool open = false;
    bool colour = false;  // three channels (PCL XL colour pages)
    INT width = 0;        // dots at the render resolution
    INT height = 0;
    double scaleX = 1;  // device dots to render dots
    double scaleY = 1;
    std::vector<BYTE> pixels;  // light values: 1 or 3 bytes a pixel, 255 white; kept for the next page
    std::vector<BYTE> bands;   // one a band of KRL_BAND_ROWS rows: nonzero once drawing may have touched it
    size_t bandRowBytes = 0;   // the row length the pixels and their bands were kept at
    // Graphics state.
    double axis[6] = {0, 0, 0, 0, 0, 0};
    FLOAT lineWidth = 0;
    WORD lineCap = 0;
    WORD lineJoin = 0;
    FLOAT miterLimit = 10;
    std::vector<double> dashes;  // empty: solid
    double dashOffset = 0;
    WORD fillMode = 0;  // 1 alternate (0 too), 2 winding
    WORD drawMode = 0;  // 1 stroke, 2 fill, 3 both (0 stroke)
    WORD ropKind = 1;
    DWORD rop = 13;  // copy
    WORD patternResolution = 0;
    KrlBrush pen;
    KrlBrush fill;
    // Clip: a rectangle in render dots and, after a path clip, a mask of the page.
    INT clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    std::vector<BYTE> clipMask;  // empty: none
    std::vector<BYTE> clipFill;   // cairo's A8 rows a clip path is filled into, kept for the session's next one
    std::vector<BYTE> clipSpare;  // a dropped mask's storage, where the next clip mask is made
    // The current path, in render dots, on a scratch context.
    cairo_surface_t *scratch = nullptr;
    cairo_t *path = nullptr;
    bool hasPoint = false;
    // Coverage masks of the shapes drawn, kept so that each shape does not map fresh memory.
    std::vector<BYTE> maskStore;
    KrlSolidTable solid;  // the last solid colour's table
    // Glyph masks by the hash of their key, kept from page to page of the session.
    std::unordered_multimap<uint64_t, KrlGlyphMask> glyphMasks;
    size_t glyphMaskBytes = 0;
};

struct KrlSession {
    DWORD id = 0;
    PDLHANDLE handle = nullptr;
    std::mutex lock;
    KrlLanguage language = KRL_KRDL;
    HANDLE printer = nullptr;
    PdlDeviceBlock device{};
    WORD renderX = 600;  // render resolution
    WORD renderY = 600;
    bool inJob = false;
    bool headerSent = false;  // the job header is out and the byte-code job open
    bool inPage = false;
    bool showed = false;
    PdlPageMode pageMode{};
    PdlPageSetup pageSetup{};
    KrlPage page;
    PswStream stream{};
    DWORD sheets = 0;  // sheets written
    bool rendering = true;
    std::string sheetFolder;  // host folder for the rendered sheets, or ""
    std::string logPath;      // host path of the call log, or ""
    std::string faultScript;  // the scripted faults
    DWORD violations = 0;     // calls refused for breaking a rule
    std::vector<BYTE> sheet;  // the last sheet: one bit a pixel, 1 black
    std::vector<BYTE> sheetSpare;  // the buffer a sheet is turned or fitted into, kept for the next page
    bool sheetBlank = false;  // the sheet is all white and its bits are not made
    DWORD sheetWidth = 0;
    DWORD sheetHeight = 0;
    DWORD sheetStride = 0;
    bool pclOpen = false;       // a PCL XL session is open
    bool pclHighFirst = false;  // its byte order
};

// ---- drawing (krl_render.cpp) ----

// Opens the page of the session's page blocks; false when out of memory.
bool krl_BeginPage(KrlSession *s);
// Closes the page; its pixels stay for the next page of the same size.
void krl_FreePage(KrlPage *page);
// Closes the page and frees all it holds (at the session's end).
void krl_ReleasePage(KrlPage *page);
// Runs a graphics-state, path or marking call on the open page (or the state
// between pages); 0 or -1 with a reason in why.
INT krl_Draw(KrlSession *s, const KrlCall &call, std::string &why);
// Turns the page into the session's sheet: one bit a pixel, halftoned; a
// blank page (or any page with rendering off) gives a blank sheet of the
// page's size, whose bits are made only when they are saved.
void krl_MakeSheet(KrlSession *s, bool blank);
// Makes the bits of a blank sheet (all white).
void krl_FillBlankSheet(KrlSession *s);
// The halftone threshold at a dot: a light value below it is black.
BYTE krl_Threshold(DWORD x, DWORD y);
// Holds the sheet code to its portable path (false) or lets it use the
// processor's wide instructions where it has them (true, the default); both
// give the same bytes.
void krl_UseWideInstructions(bool use);
// Lets glyph outlines that repeat be filled once and their masks placed
// again (true, the default) or has every glyph filled afresh (false); both
// give the same bytes.
void krl_KeepGlyphMasks(bool keep);
// Halftones a row of light values into one bit a dot (1 black, the first dot
// the high bit), for row y of the page; the bits past count in the last
// byte are 0.
void krl_HalftoneRow(const BYTE *light, DWORD count, DWORD y, BYTE *bits);

// ---- output (krl_output.cpp) ----

// Writes bytes to the job's printer handle; false when WritePrinter fails.
bool krl_Write(KrlSession *s, const void *bytes, size_t length);
// Writes what the stream holds so far and empties it (keeping its nesting).
bool krl_FlushStream(KrlSession *s);
// Writes the session's sheet as a page of its language.
bool krl_WriteSheet(KrlSession *s);
// Writes the sheet as PBM and PNG files into the sheet folder.
void krl_SaveSheet(KrlSession *s);

// ---- PCL XL (krl_pclxl.cpp) ----

// Opens the PCL XL session after the job header; the byte order comes from the
// binding character of the header's last line ('(' high byte first, else low).
bool krl_PclBeginSession(KrlSession *s, const BYTE *header, size_t length);
// Writes the sheet (or, on a colour page, the page's 24-bit pixels) as one page.
bool krl_PclWritePage(KrlSession *s);
// Closes the PCL XL session.
bool krl_PclEndSession(KrlSession *s);
