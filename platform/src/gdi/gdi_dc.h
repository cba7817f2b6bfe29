// The drawing state of a printer device context inside the GDI layer: the
// records of pens, brushes and regions, the device-context state with its
// saved copies, paths in device space and clip regions, shared by the files
// gdi_dc*.cpp; gdi_host.cpp serves the driver behind the device context.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "plt/ddi.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- object records (the bytes of the counted objects) ----

// A pen as CreatePen or ExtCreatePen made it.
struct DcPenRecord {
    DWORD style;        // PS_ style, end cap, join and type
    DWORD width;        // logical units (geometric pens)
    UINT brushStyle;    // BS_SOLID, BS_HATCHED or BS_NULL
    COLORREF colour;
    DWORD hatch;        // HS_ index of a hatched pen
    DWORD count;        // PS_USERSTYLE lengths
    DWORD lengths[16];
    BOOL fromCreatePen; // CreatePen's rules: cosmetic when at most one device pixel wide
};

// A brush: its head, then the pattern's colour table (RGBQUAD entries) and
// its rows, top row first, each padded to 4 bytes.
struct DcBrushHead {
    UINT style;   // BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN (a bitmap), BS_DIBPATTERNPT
    COLORREF colour;
    DWORD hatch;
    LONG width, height;
    DWORD bits;     // bits a pixel of the pattern
    DWORD colours;  // colour-table entries
};

// A region: bands of rows top to bottom, each with its spans left to right,
// right and bottom edges excluded (device units).
struct DcSpan {
    LONG left, right;
};
struct DcBand {
    LONG top, bottom;
    std::vector<DcSpan> spans;
};
struct DcRegion {
    std::vector<DcBand> bands;
};

std::vector<BYTE> gdc_RegionBytes(const DcRegion &region);
bool gdc_RegionFromBytes(const std::vector<BYTE> &bytes, DcRegion *region);
DcRegion gdc_RectRegion(LONG left, LONG top, LONG right, LONG bottom);
DcRegion gdc_EllipseRegion(LONG left, LONG top, LONG right, LONG bottom);
DcRegion gdc_Intersect(const DcRegion &a, const DcRegion &b);
// a combined with b by RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF.
DcRegion gdc_Combine(const DcRegion &a, const DcRegion &b, int mode);
bool gdc_RegionEmpty(const DcRegion &region);
// Whether the pixel (x, y) is in the region.
bool gdc_RegionHas(const DcRegion &region, LONG x, LONG y);
RECTL gdc_RegionBounds(const DcRegion &region);
// NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
int gdc_RegionKind(const DcRegion &region);

// ---- paths in device space ----

// A point of 28.4 fixed point (1/16 device unit).
struct DcFix {
    LONG x, y;
};
// One figure: its points, which of them end Bézier runs is told by the kind
// of each segment (a line: one point; a Bézier: three), and whether it is closed.
struct DcSegment {
    bool bezier;
    DcFix points[3];
};
struct DcFigure {
    DcFix start;
    std::vector<DcSegment> segments;
    bool closed = false;
};
struct DcPath {
    std::vector<DcFigure> figures;
    bool ellipse = false;  // drawn by Ellipse with an axis-aligned transform (PO_ELLIPSE)
};

// A region of the path's closed figures filled with the fill mode, of the
// rows from top to bottom at most (a clip needs no rows the surface lacks).
DcRegion gdc_PathRegion(const DcPath &path, int fillMode, LONG top = -(1 << 27), LONG bottom = 1 << 27);
// The path's bounds in 28.4 (RECTL of fixed-point edges); false for a path without points.
bool gdc_PathBounds(const DcPath &path, RECTL *bounds);

// ---- device-context state ----

struct DcState {
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr;  // selected (held) objects
    UINT textAlign = TA_LEFT | TA_TOP;
    int fillMode = ALTERNATE, rop2 = R2_COPYPEN, bkMode = OPAQUE, arcDirection = AD_COUNTERCLOCKWISE;
    int graphicsMode = GM_COMPATIBLE, mapMode = MM_TEXT;
    COLORREF bkColour = RGB(255, 255, 255), textColour = RGB(0, 0, 0);
    FLOAT miterLimit = 10.0f;
    POINT viewportOrg{0, 0}, windowOrg{0, 0};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    XFORM world{1, 0, 0, 1, 0, 0};
    // Applied after the page transform: how a metafile being played maps its
    // reference device onto this one (identity otherwise).
    XFORM play{1, 0, 0, 1, 0, 0};
    // The pixels an inch the metric map modes count with: a played
    // metafile's reference device (0: the device's own).
    double refDpiX = 0, refDpiY = 0;
    POINT current{0, 0};  // logical
    bool clipped = false;
    DcRegion clip;        // device units, valid when clipped
    int pathState = 0;    // 0 none, 1 being recorded (BeginPath), 2 done (EndPath)
    DcPath path;
    bool figureOpen = false;  // the last figure of a recorded path takes LineTo's points
    int stretchMode = BLACKONWHITE;
    POINT brushOrg{0, 0};  // device units
    HGDIOBJ palette = nullptr;  // the selected logical palette (held); null: the default one
    DWORD layout = 0;      // LAYOUT_RTL: device x mirrored within mirrorWidth
    LONG mirrorWidth = 0;
};

struct DcDrawing {
    DcState now;
    std::vector<DcState> saved;
    // The saved states of each metafile being played, which its records
    // may not restore past.
    std::vector<size_t> playFloors;
};

// The drawing state of a device context of the host, made on first use; null
// (ERROR_INVALID_HANDLE) for an unknown device context.
DcDrawing *gdc_State(HDC dc);
// Drops the drawing state of a device context being deleted, releasing what it holds.
void gdc_ForgetDc(HDC dc);


// The world-to-device transform of the state: world, then the page transform
// of the window and viewport, then the transform of a metafile being played.
XFORM gdc_WorldToDevice(const DcState &state);
// The page-to-device part (window and viewport, then the played metafile's).
XFORM gdc_PageToDevice(const DcState &state);
// a then b.
XFORM gdc_Compose(const XFORM &a, const XFORM &b);
// Whether the transform turns or shears (not only scales, mirrors and moves).
bool gdc_Turns(const XFORM &x);
DcFix gdc_ToDevice(const DcState &state, double x, double y);
// Whether a point since the last call fell outside what 28.4 carries; clears the mark.
bool gdc_TakeOutOfRange();

// What the host holds for drawing on a device context: the surface object it
// hands the driver, the hooks of the surface and the driver's entry points.
struct DcTarget {
    SURFOBJ *so;
    DWORD hooks;
    PFN strokePath, fillPath, strokeAndFillPath, realizeBrush;
    PFN bitBlt, copyBits, stretchBlt, stretchBltROP;
    PFN textOut;
    bool engine;  // the engine's own calls on an engine bitmap (a screen context)
    GDIINFO gdiInfo;
    DEVINFO devInfo;
};
// False (ERROR_INVALID_HANDLE) for an unknown device context or one without a surface.
bool gdh_DrawTarget(HDC dc, DcTarget *target);
// Adds a line to the host's log of driver calls.
void gdh_Log(const std::string &line);
// Whether drawing calls on the device context are logged decoded: a printer
// context of the host while plt_GdiHostLogDrawCalls is on.
bool gdh_LogsDrawCall(HDC dc);
// A colour as "#RRGGBB".
std::string gdc_ColourText(COLORREF colour);
// Logs a shape call with the pen it is drawn with appended (callers ask
// gdh_LogsDrawCall first).
void gdc_LogShapeCall(const DcState &state, const std::string &call);

// Hands the path to the driver as GDI does: stroked with the pen (kind 1),
// filled with the brush (2) or both (3); a null pen or hollow brush drops its
// part. TRUE when nothing is left to draw or the driver drew it.
BOOL gdc_DrawPath(HDC dc, DcDrawing *drawing, const DcPath &path, int kind);
// The clip of a drawing whose device bounds are draw: trivial when the drawing
// lies inside a rectangular clip (the surface's when none is set), else the
// clip's rectangle or region. Null with *visible false when nothing is visible.
PltDdiOwner<CLIPOBJ> gdc_MakeClip(const DcState &state, const SURFOBJ *so, RECTL draw, bool *visible);
// The selected brush as the driver gets it; null with *hollow set for a hollow brush.
PltDdiOwner<BRUSHOBJ> gdc_SelectedBrush(const DcState &state, const PltBrushTarget &target, bool *hollow);

// ---- the screen's contexts (gdi_screen.cpp) ----

// True for a memory device context of CreateCompatibleDC.
bool gsc_IsMemoryDc(HDC dc);
// True for a window's context of GetDC still out.
bool gsc_IsWindowDc(HDC dc);
// The bitmap a memory context holds (the stock one at first); false for another context.
bool gsc_MemoryBitmap(HDC dc, HBITMAP *bitmap);
// SelectObject of a bitmap into a memory context, answering the one it replaces.
HGDIOBJ gsc_SelectBitmap(HDC dc, HGDIOBJ object);
// DeleteDC of a memory device context; false when dc is none.
bool gsc_DeleteMemoryDc(HDC dc);
// A new window context drawing on the area of the window's surface bitmap (a
// null surface: a context that measures and draws nothing), with its layout.
HDC gsc_OpenWindowDc(HWND window, HBITMAP surface, RECT area, DWORD layout);
// Gives back a window context of that window (any window for null); false for none.
bool gsc_CloseWindowDc(HWND window, HDC dc);
// The layout a screen context starts with (LAYOUT_RTL for a mirrored window's).
DWORD gsc_StartLayout(HDC dc);
// The engine target of a screen context; false (the last error set) for none
// or for one without a surface.
bool gsc_DrawTarget(HDC dc, DcTarget *target);
// GetDeviceCaps of a screen context; false for another context.
bool gsc_DeviceCaps(HDC dc, int index, int *answer);
