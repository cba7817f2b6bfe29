// The engine drawing objects behind the records of winddi.h: each record a
// builder hands out is the first field of a record of the stand-in's own that
// carries a mark and its data, so that the engine calls of every module (each
// has its own copy of this layer) read the same objects.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "gdi/gdi_dc.h"
#include "gdi/gdi_internal.h"
#include "plt/ddi.h"

#include <vector>

// Marks of the stand-in's records, read after the Windows record.
const ULONG kDdiPathMark = 0x48544150u;   // "PATH"
const ULONG kDdiClipMark = 0x50494C43u;   // "CLIP"
const ULONG kDdiXformMark = 0x4D524658u;  // "XFRM"
const ULONG kDdiLineMark = 0x454E494Cu;   // "LINE"
const ULONG kDdiBrushMark = 0x48535242u;  // "BRSH"
const ULONG kDdiXlateMark = 0x54414C58u;  // "XLAT"

// A path: its records (the PATHDATA points lie in points), the enumeration's
// next record, its bounds, and whether CLIPOBJ_ppoGetPath made it (EngDeletePath
// frees only those).
struct DdiPathData {
    std::vector<POINTFIX> points;
    std::vector<PATHDATA> records;
    size_t next = 0;
    RECTFX bounds{};
    bool fromClip = false;
    ULONG_PTR counted = 0;  // its handle among the counted GDI objects
};
struct DdiPath {
    PATHOBJ po;
    ULONG mark;
    DdiPathData *data;
};

struct DdiClipData {
    std::vector<PltPathRecord> records;  // the outline of a complex clip
    FLONG pathFlags = 0;
};
struct DdiClip {
    CLIPOBJ co;
    ULONG mark;
    DdiClipData *data;
};

struct DdiXform {
    XFORMOBJ xo;
    ULONG mark;
    XFORML matrix;
};

struct DdiLine {
    LINEATTRS la;
    ULONG mark;
    std::vector<FLOAT_LONG> *style;
};

// How a translation maps a colour index.
enum DdiXlateKind { DDI_XLATE_TABLE, DDI_XLATE_TRIVIAL, DDI_XLATE_BITFIELDS };
struct DdiXlate {
    XLATEOBJ xo;
    ULONG mark;
    ULONG kind;
    ULONG masks[3];  // red, green, blue fields of a bit-field source
    std::vector<ULONG> *table;
    bool toMono;      // ends in white for monoBack, black for any other colour
    ULONG monoBack;
};

struct DdiBrushData {
    PltDdiOwner<SURFOBJ> pattern, mask;
    PltDdiOwner<XLATEOBJ> xlate;
    ULONG hatch = 0;
    SURFOBJ *target = nullptr;
    std::vector<DRVFN> functions;
    bool realizeTried = false;
    unsigned realizeCalls = 0;
    void *block = nullptr;  // of BRUSHOBJ_pvAllocRbrush
    ULONG blockBytes = 0;
    bool failAlloc = false;
};
struct DdiBrush {
    BRUSHOBJ bo;
    ULONG mark;
    DdiBrushData *data;
};

// The stand-in's record of an object, or null for one no builder made.
DdiPath *ddi_Path(PATHOBJ *path);
DdiClip *ddi_Clip(CLIPOBJ *clip);
DdiXform *ddi_Xform(XFORMOBJ *xform);
DdiBrush *ddi_Brush(BRUSHOBJ *brush);
DdiXlate *ddi_Xlate(XLATEOBJ *xlate);

// A new path of copies of the records, with PATHOBJ flags fl; freed with ddi_FreePath.
DdiPath *ddi_NewPath(const std::vector<PltPathRecord> &records, FLONG fl);
void ddi_FreePath(DdiPath *path);

// Counted objects that live outside the GDI object table (paths of
// CLIPOBJ_ppoGetPath): a new handle of the kind, and its removal (false when no
// live object of the kind has it).
ULONG_PTR gob_AddCounted(int kind);
bool gob_RemoveCounted(ULONG_PTR handle, int kind);

// ---- drawing on engine bitmaps (eng_draw.cpp, eng_blit.cpp) ----

// The colour of a brush at a pixel: solid, or its pattern tiled from the origin
// through its translation.
ULONG eng_BrushColour(BRUSHOBJ *brush, const POINTL &origin, LONG x, LONG y);
// A source pixel through the translation (0 outside the source).
ULONG eng_SourceColour(SURFOBJ *source, XLATEOBJ *xlate, LONG x, LONG y);

// The pixels of an engine bitmap in device colours (0x00RRGGBB): a bitmap
// whose format GDI knows (a context's surface) is read and written through
// it, nearest colour for a colour table; any other bitmap by its raw values.
struct EngCanvas {
    SURFOBJ *so = nullptr;
    GobPalette palette;
    bool known = false;
    bool cached = false;
    ULONG cachedColour = 0, cachedIndex = 0;
    ULONG Read(LONG x, LONG y) const;
    void Write(LONG x, LONG y, ULONG rgb);
};
// The index of the colour of the table nearest to rgb (the first of equals).
ULONG eng_NearestColour(const std::vector<ULONG> &table, ULONG rgb);
// The canvas of an engine bitmap; false for a surface the engine holds no bits of.
bool eng_OpenCanvas(SURFOBJ *so, EngCanvas *canvas);
// The pixels a clip lets through on the surface.
DcRegion eng_ClipRegion(CLIPOBJ *clip, const SURFOBJ *so);
// Makes a translation end in black or white, as GDI converts colour to
// monochrome: white for the source background colour, black for the rest.
void ddi_XlateToMono(XLATEOBJ *xlate, ULONG background);
