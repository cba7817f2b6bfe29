// The engine drawing objects behind the records of winddi.h: each record a
// builder hands out is the first field of a record of the stand-in's own that
// carries a mark and its data, so that the engine calls of every module (each
// has its own copy of this layer) read the same objects.
#pragma once

#include <windows.h>
#include <winddi.h>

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
