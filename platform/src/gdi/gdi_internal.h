// Records of the drawing objects inside the GDI layer: pens, brushes and
// regions are counted objects of gdi_objects.cpp whose bytes the drawing code
// of gdi_dc*.cpp makes and reads.
#pragma once

#include "win_base.h"
#include "winddi.h"

#include <string>

#include <vector>

// The parts of the process-wide record that files of this layer keep, so that
// every module's copy of the layer reaches the same contexts.
enum GobPart {
    GOB_PART_HOST,       // the GDI host's drivers and printer contexts (gdi_host.cpp)
    GOB_PART_DRAWINGS,   // the drawing state of every context (gdi_dc.cpp)
    GOB_PART_SURFACES,   // memory and window contexts and their surfaces (gdi_screen.cpp)
    GOB_PART_STOCK,      // the stock objects (gdi_dc.cpp)
    GOB_PART_COUNT
};
// The part of the record, made with make by the first copy that asks.
void *gob_Part(int part, void *(*make)());
// The part as its record type.
template <typename T>
T &gob_PartOf(int part)
{
    return *static_cast<T *>(gob_Part(part, [] { return static_cast<void *>(new T()); }));
}

// Registers an object of a kind with its bytes and answers its handle; a
// shared object (a stock object) is never freed nor counted.
ULONG_PTR gob_AddObject(int kind, bool shared, std::vector<BYTE> data);
// The kind and a copy of the bytes of a live object; false for an unknown handle.
bool gob_ObjectData(HANDLE object, int *kind, std::vector<BYTE> *data);
// A bitmap's size, depth and rows, top row first, each padded to 4 bytes.
bool gob_BitmapRows(HANDLE bitmap, int *width, int *height, int *bits, std::vector<BYTE> *rows);
// A DIB section's colour table (device form) and bit masks (0 for none);
// false for anything that is no DIB section.
bool gob_BitmapDib(HANDLE bitmap, std::vector<ULONG> *colours, DWORD masks[3]);
// Makes a live object shared: never freed nor counted (a stock object).
void gob_MakeShared(HANDLE object);
// Frees a live object of the kind; false for anything else.
bool gob_RemoveObject(HANDLE object, int kind);
// The format of an engine bitmap's pixels as GDI made it: bits a pixel, the
// colour table (indexed formats; 0x00RRGGBB) and the bit masks of 16 bits.
struct GobPalette {
    int bits = 0;
    std::vector<ULONG> colours;
    DWORD masks[3] = {0, 0, 0};
};
// The format of a surface made over a GDI bitmap (gob_BitmapView); false for any other.
bool gob_SurfacePalette(HSURF surface, GobPalette *palette);
// A new engine bitmap over the bits of a GDI bitmap: the part of it in area
// (whole bytes from a row's start), its format known; freed with
// EngDeleteSurface. Null for an unknown bitmap or an area outside it.
HSURF gob_BitmapView(HBITMAP bitmap, RECT area);
// The shared one-pixel one-bit bitmap a memory device context starts with.
HBITMAP gob_StockBitmap();
// One more (delta 1) or one less (-1) device-context state holding the object selected.
void gob_Hold(HANDLE object, int delta);

// ---- engine surfaces and blits ----

// The driver behind a device surface, as the host enables it: its DrvCopyBits
// and the host's log; false for anything that is no device surface.
void gob_ServeSurface(HSURF surface, PFN copyBits, void (*log)(const char *));
bool gob_SurfaceServer(HSURF surface, PFN *copyBits, void (**log)(const char *));
// The next scripted answer of an engine blit; false when none is scripted.
bool gob_TakeBlitScript(BOOL *answer);
// Records a line of an engine blit for plt_TakeEngineBlits.
void gob_LogBlit(const std::string &line);
// A pixel of an engine bitmap of a standard format (an index, or the bits of
// the pixel as a little-endian value: 0x00RRGGBB for 24 and 32 bits).
ULONG geb_GetPixel(const SURFOBJ *so, LONG x, LONG y);
void geb_PutPixel(SURFOBJ *so, LONG x, LONG y, ULONG value);
