// Builders of the engine's drawing objects from plain data, for tests and for
// the GDI host's device context: paths, clip regions, transforms, line
// attributes, brushes, colour translations and engine bitmaps. Each builder
// answers an owner that frees the object and everything it holds (null when
// the data is refused); the objects are the records of winddi.h that the
// engine calls (PATHOBJ_bEnum, CLIPOBJ_ppoGetPath, BRUSHOBJ_pvGetRbrush, ...)
// serve, in whichever module the calls are made.
#pragma once

#include "winddi.h"

#include <memory>
#include <vector>

// Frees any object of a builder below.
struct PltDdiFree {
    void operator()(PATHOBJ *path) const;
    void operator()(CLIPOBJ *clip) const;
    void operator()(XFORMOBJ *xform) const;
    void operator()(LINEATTRS *line) const;
    void operator()(BRUSHOBJ *brush) const;
    void operator()(XLATEOBJ *xlate) const;
    void operator()(SURFOBJ *surface) const;  // an engine bitmap: unlocked and deleted
};
template <typename T>
using PltDdiOwner = std::unique_ptr<T, PltDdiFree>;

// ---- paths ----

// A run of one figure: lines to each point, or Bézier curves of three points
// each (two control points and the end).
struct PltPathRun {
    bool beziers = false;
    std::vector<POINTFIX> points;
};
// A figure: its start point, its runs, and whether it is closed.
struct PltPathFigure {
    POINTFIX start{};
    std::vector<PltPathRun> runs;
    bool closed = false;
};
// One record exactly as enumerated (flags PD_..., points in 28.4).
struct PltPathRecord {
    FLONG flags = 0;
    std::vector<POINTFIX> points;
};

// A path of figures as GDI gives it: one record a run (PD_BEGINSUBPATH on the
// figure's first with its start point first, PD_ENDSUBPATH on its last, with
// PD_CLOSEFIGURE when closed, PD_BEZIERS on curve runs), a record longer than
// recordPoints points (0: no limit) split into several, curve records at whole
// curves; fl adds PATHOBJ flags (PO_ELLIPSE), PO_BEZIERS is set when a run is
// curved; cCurves counts lines and curves. Null for an empty run or a curve run
// not in threes.
PltDdiOwner<PATHOBJ> plt_MakePath(const std::vector<PltPathFigure> &figures, FLONG fl = 0,
                                  ULONG recordPoints = 0);
// A path of the records as given (bad ones included, for refusal tests).
PltDdiOwner<PATHOBJ> plt_MakePathRecords(const std::vector<PltPathRecord> &records, FLONG fl = 0);
// The records of a path as PATHOBJ_bEnum gives them, from the start.
std::vector<PltPathRecord> plt_PathRecords(PATHOBJ *path);
// Paths of CLIPOBJ_ppoGetPath not yet given to EngDeletePath, in every module.
size_t plt_LivePathCount();

// ---- clip regions ----

// A trivial clip (DC_TRIVIAL): nothing is cut; bounds as given.
PltDdiOwner<CLIPOBJ> plt_MakeClipTrivial(RECTL bounds = RECTL{0, 0, 0, 0});
// A rectangle clip (DC_RECT, FC_RECT, TC_RECTANGLES) of rect in device units,
// exclusive right and bottom.
PltDdiOwner<CLIPOBJ> plt_MakeClipRect(RECTL rect);
// A complex clip (DC_COMPLEX, FC_COMPLEX, TC_RECTANGLES) of a copy of path's
// records; its bounds the device pixels the path's bounds touch. Null for a
// path not made by these builders or an empty one.
PltDdiOwner<CLIPOBJ> plt_MakeClipPath(PATHOBJ *path);
// Each clip gets a new iUniq from a counter; these set fields afterwards.
void plt_SetClipFields(CLIPOBJ *clip, ULONG uniq, BYTE fComplexity, BYTE mode, BYTE options);

// ---- transforms and line attributes ----

// A transform of the matrix (XFORMOBJ_iGetXform classifies it).
PltDdiOwner<XFORMOBJ> plt_MakeXform(const XFORML &matrix);

// A pen's attributes: geometric (LA_GEOMETRIC in fl) widths and styles as
// floats, cosmetic ones as integers; the owner holds the style array.
struct PltLineDesc {
    FLONG fl = 0;
    ULONG join = JOIN_ROUND;
    ULONG endCap = ENDCAP_ROUND;
    FLOATL geometricWidth = 1.0f;
    LONG cosmeticWidth = 1;
    FLOATL miterLimit = 10.0f;
    std::vector<FLOATL> geometricStyle;
    std::vector<LONG> cosmeticStyle;
    FLOATL geometricStyleState = 0.0f;
    LONG cosmeticStyleState = 0;
};
PltDdiOwner<LINEATTRS> plt_MakeLineAttrs(const PltLineDesc &desc);

// ---- engine bitmaps ----

// A bitmap of a BMF_1BPP to BMF_32BPP format through EngCreateBitmap, rows of
// stride bytes (0: padded to 4 bytes) from the top (topDown) or the bottom,
// filled from rows (top row first, rowStep bytes apart; 0: the bitmap's own
// row bytes) when given. Null for a bad size, format or row step.
struct PltBitmapDesc {
    ULONG format = BMF_1BPP;
    LONG width = 0, height = 0;
    bool topDown = true;
    LONG stride = 0;
    const void *rows = nullptr;
    LONG rowStep = 0;
};
PltDdiOwner<SURFOBJ> plt_MakeBitmap(const PltBitmapDesc &desc);
// Bytes of one row of a format's pixels padded to 4 bytes; 0 for a bad format.
LONG plt_BitmapRowBytes(ULONG format, LONG width);

// ---- colour translations ----

// A translation by table (XO_TABLE): index i becomes table[i].
PltDdiOwner<XLATEOBJ> plt_MakeXlateTable(const std::vector<ULONG> &table);
// A trivial translation (XO_TRIVIAL): indexes are device colours.
PltDdiOwner<XLATEOBJ> plt_MakeXlateTrivial();
// A translation of pixels of three bit fields to the device's 0x00RRGGBB
// (PAL_BGR), as GDI gives for 16-bit and bit-field sources: no flags, no table.
PltDdiOwner<XLATEOBJ> plt_MakeXlateBitfields(ULONG redMask, ULONG greenMask, ULONG blueMask);

// ---- brushes ----

// The driver a brush is realized by: the target surface handed to
// DrvRealizeBrush and the driver's function table (copied), in which
// INDEX_DrvRealizeBrush is looked up on first use.
struct PltBrushTarget {
    SURFOBJ *surface = nullptr;
    std::vector<DRVFN> functions;
};
PltBrushTarget plt_BrushTarget(SURFOBJ *surface, const DRVENABLEDATA &table);
PltBrushTarget plt_BrushTarget(SURFOBJ *surface, PFN realizeBrush);

// The device palette's form (PAL_BGR: 0x00RRGGBB) of a COLORREF (0x00BBGGRR).
// RGBQUAD entries read as 32-bit values are already in that form.
ULONG plt_DeviceColor(COLORREF color);
// A solid brush of a device colour (PAL_BGR: 0x00RRGGBB); it has no realization.
PltDdiOwner<BRUSHOBJ> plt_MakeSolidBrush(ULONG color);
// A hatch brush (hatch 0 to HS_DDI_MAX - 1, HS_HORIZONTAL to HS_DIAGCROSS):
// realized from an 8 x 8 one-bit top-down surface whose set bits draw the
// hatch lines, and a two-entry table {background, foreground}.
PltDdiOwner<BRUSHOBJ> plt_MakeHatchBrush(ULONG hatch, ULONG foreground, ULONG background,
                                         const PltBrushTarget &target);
// A pattern brush of a bitmap (hatch index HS_DDI_MAX), realized from the
// bitmap and the translation GDI gives for its depth: a table of its colours
// (device form) for 1, 4 and 8 bits, 5-5-5 bit fields for 16 bits, trivial for
// 24 and 32 bits. Null for a bad bitmap.
PltDdiOwner<BRUSHOBJ> plt_MakePatternBrush(const PltBitmapDesc &bitmap, const std::vector<ULONG> &colours,
                                           const PltBrushTarget &target);
// A pattern brush of given objects, which the brush then owns (mask may be null).
PltDdiOwner<BRUSHOBJ> plt_MakePatternBrushOf(PltDdiOwner<SURFOBJ> pattern, PltDdiOwner<XLATEOBJ> xlate,
                                             PltDdiOwner<SURFOBJ> mask, ULONG hatch,
                                             const PltBrushTarget &target);
// What a brush's realization did: DrvRealizeBrush calls, the bytes of its
// BRUSHOBJ_pvAllocRbrush (0: none), and the hatch surface or pattern and the
// translation it was handed (valid while the brush lives).
struct PltBrushInfo {
    unsigned realizeCalls;
    ULONG allocBytes;
    SURFOBJ *pattern;
    XLATEOBJ *xlate;
    SURFOBJ *mask;
    ULONG hatch;
};
bool plt_GetBrushInfo(BRUSHOBJ *brush, PltBrushInfo *info);
// Makes the brush's next BRUSHOBJ_pvAllocRbrush fail (no memory); false to undo.
void plt_FailBrushAlloc(BRUSHOBJ *brush, bool fail);
// The largest block BRUSHOBJ_pvAllocRbrush gives (larger ones answer NULL).
ULONG plt_MaxRbrushBytes();
