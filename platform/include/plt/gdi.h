// Control and test interface of the GDI objects: counts of live icons,
// bitmaps, palettes, engine surfaces, pens, brushes and regions, for leak checks; what the engine
// recorded of a surface; injected failures of engine objects.
#pragma once

#include "win_base.h"

#include <cstddef>
#include <string>
#include <vector>

enum PltGdiKind {
    PLT_GDI_ICON = 1,
    PLT_GDI_BITMAP,
    PLT_GDI_PALETTE,
    PLT_GDI_SURFACE,  // a device surface of EngCreateDeviceSurface
    PLT_GDI_ENGINE_BITMAP,  // an engine bitmap of EngCreateBitmap
    PLT_GDI_PATH,  // a path of CLIPOBJ_ppoGetPath not yet given to EngDeletePath
    PLT_GDI_PEN,      // CreatePen, ExtCreatePen
    PLT_GDI_BRUSH,    // CreateSolidBrush, CreateHatchBrush, CreatePatternBrush, CreateDIBPatternBrushPt
    PLT_GDI_REGION,   // CreateRectRgn, CreateEllipticRgn
    PLT_GDI_MEMORY_DC,  // CreateCompatibleDC
    PLT_GDI_ENHMETAFILE,  // GetEnhMetaFileW, SetEnhMetaFileBits
    PLT_GDI_FONT,     // CreateFontIndirectW
};

// Number of live objects of a kind (0 = all kinds) that their owner must free;
// shared icons of LoadIconW are not counted.
size_t plt_GdiObjectCount(int kind);
// Kind of a live object (shared icons included), or 0.
int plt_GdiObjectKind(HANDLE object);
// Size and depth of an icon, and its mask and image bits (valid while it lives);
// false for anything that is no icon.
bool plt_GetIconInfo(HICON icon, int *width, int *height, int *bitsPixel, const BYTE **andBits,
                     const BYTE **xorBits);

// The pixels a screen context (a memory context, a window's context) draws on:
// its part of its surface, top row first, each 0x00RRGGBB; false for another
// context or one without a surface.
bool plt_ReadDcPixels(HDC dc, int *width, int *height, std::vector<ULONG> *pixels);

// What the engine holds of a device surface.
struct PltSurfaceInfo {
    void *dhsurf;  // the driver's handle given at creation
    void *hdev;    // the engine device of EngAssociateSurface, or null
    int width, height;
    DWORD format;  // BMF_ value
    DWORD hooks;   // HOOK_ bits of EngAssociateSurface
    bool associated;
};
// False for anything that is no live surface.
bool plt_GetSurfaceInfo(HANDLE surface, PltSurfaceInfo *info);

// One EngEraseSurface call: the surface, rectangle and colour.
struct PltEraseRecord {
    ULONG_PTR surface;
    RECTL rect;
    ULONG color;
};
// The erases recorded since the last call, oldest first; clears the record.
std::vector<PltEraseRecord> plt_TakeSurfaceErases();

// Makes the n-th next engine surface (PLT_GDI_SURFACE), engine palette
// (PLT_GDI_PALETTE) or engine bitmap (PLT_GDI_ENGINE_BITMAP) fail as out of
// memory; n = 0 cancels.
void plt_FailGdiObject(int kind, unsigned n);

// Scripts the answers of the next engine blits on a device surface
// (EngBitBlt, EngStretchBltROP): each takes the next answer without drawing;
// an empty list ends the script.
void plt_ScriptEngineBlits(const std::vector<BOOL> &answers);
// The engine blits since the last call, oldest first ("EngBitBlt AACC -> 1",
// "EngStretchBltROP CCAA -> scripted 0"); clears the record.
std::vector<std::string> plt_TakeEngineBlits();
