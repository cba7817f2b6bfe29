// Engine drawing objects: placeholders until their bodies land.
#include <windows.h>
#include <winddi.h>

#include "plt/ddi.h"

// Answers calls for engine drawing objects without making one, so code that uses them links and
// takes its failure path. The makers give back an empty owner or null, which leaves the deleters
// here nothing to free, and the queries report zero, false or an error value. No state is kept
// between calls and no last error is set. Calls that fill a caller's record clear it where shown,
// and a null pointer for such a record is accepted.
void PltDdiFree::operator()(PATHOBJ *) const {}
void PltDdiFree::operator()(CLIPOBJ *) const {}
void PltDdiFree::operator()(XFORMOBJ *) const {}
void PltDdiFree::operator()(LINEATTRS *) const {}
void PltDdiFree::operator()(BRUSHOBJ *) const {}
void PltDdiFree::operator()(XLATEOBJ *) const {}
void PltDdiFree::operator()(SURFOBJ *) const {}

PltDdiOwner<PATHOBJ> plt_MakePath(const std::vector<PltPathFigure> &, FLONG, ULONG) { return nullptr; }
PltDdiOwner<PATHOBJ> plt_MakePathRecords(const std::vector<PltPathRecord> &, FLONG) { return nullptr; }
std::vector<PltPathRecord> plt_PathRecords(PATHOBJ *) { return {}; }
size_t plt_LivePathCount() { return 0; }
PltDdiOwner<CLIPOBJ> plt_MakeClipTrivial(RECTL) { return nullptr; }
PltDdiOwner<CLIPOBJ> plt_MakeClipRect(RECTL) { return nullptr; }
PltDdiOwner<CLIPOBJ> plt_MakeClipPath(PATHOBJ *) { return nullptr; }
void plt_SetClipFields(CLIPOBJ *, ULONG, BYTE, BYTE, BYTE) {}
PltDdiOwner<XFORMOBJ> plt_MakeXform(const XFORML &) { return nullptr; }
PltDdiOwner<LINEATTRS> plt_MakeLineAttrs(const PltLineSpec &) { return nullptr; }
PltDdiOwner<SURFOBJ> plt_MakeBitmap(const PltBitmapSpec &) { return nullptr; }
LONG plt_BitmapRowBytes(ULONG, LONG) { return 0; }
PltDdiOwner<XLATEOBJ> plt_MakeXlateTable(const std::vector<ULONG> &) { return nullptr; }
PltDdiOwner<XLATEOBJ> plt_MakeXlateTrivial() { return nullptr; }
PltDdiOwner<XLATEOBJ> plt_MakeXlateBitfields(ULONG, ULONG, ULONG) { return nullptr; }
// The surface passes through unchanged and the rest of the target is value-initialised, so a
// caller still finds the surface it gave.
PltBrushTarget plt_BrushTarget(SURFOBJ *surface, const DRVENABLEDATA &) { return PltBrushTarget{surface, {}}; }
PltBrushTarget plt_BrushTarget(SURFOBJ *surface, PFN) { return PltBrushTarget{surface, {}}; }
PltDdiOwner<BRUSHOBJ> plt_MakeSolidBrush(ULONG) { return nullptr; }
PltDdiOwner<BRUSHOBJ> plt_MakeHatchBrush(ULONG, ULONG, ULONG, const PltBrushTarget &) { return nullptr; }
PltDdiOwner<BRUSHOBJ> plt_MakePatternBrush(const PltBitmapSpec &, const std::vector<ULONG> &, const PltBrushTarget &)
{
    return nullptr;
}
// The owners arrive by value and end with the call, so a caller that moved them in no longer holds
// them although it gets null.
PltDdiOwner<BRUSHOBJ> plt_MakePatternBrushOf(PltDdiOwner<SURFOBJ>, PltDdiOwner<XLATEOBJ>, PltDdiOwner<SURFOBJ>, ULONG,
                                             const PltBrushTarget &)
{
    return nullptr;
}
bool plt_GetBrushInfo(BRUSHOBJ *, PltBrushInfo *) { return false; }
void plt_FailBrushAlloc(BRUSHOBJ *, bool) {}
ULONG plt_MaxRbrushBytes() { return 0; }

HBITMAP APIENTRY EngCreateBitmap(SIZEL, LONG, ULONG, FLONG, PVOID) { return nullptr; }
SURFOBJ *APIENTRY EngLockSurface(HSURF) { return nullptr; }
VOID APIENTRY EngUnlockSurface(SURFOBJ *) {}
VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ *) {}
BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *, PATHDATA *ppd)
{
    // The record is cleared so that a caller that handles it before testing the answer finds a
    // count of 0 and no points. FALSE means nothing is left to enumerate, which ends the usual
    // loop.
    if (ppd)
        *ppd = PATHDATA{};
    return FALSE;
}
VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ *, PRECTFX prectfx)
{
    if (prectfx)
        *prectfx = RECTFX{};
}
PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *) { return nullptr; }
VOID APIENTRY EngDeletePath(PATHOBJ *) {}
// The answer is DDI_ERROR and not 0, because 0 is GX_IDENTITY and would pass for a valid
// transform.
ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ *, XFORML *) { return DDI_ERROR; }
BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ *, ULONG, ULONG, PVOID, PVOID) { return FALSE; }
PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ *, ULONG) { return nullptr; }
PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ *) { return nullptr; }
// A brush from elsewhere still gives its own colour; null gives 0xFFFFFFFF, the value iSolidColor
// holds for a brush that is not solid.
ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ *pbo) { return pbo ? pbo->iSolidColor : 0xFFFFFFFF; }
ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ *, ULONG) { return 0xFFFFFFFF; }
