// Records of the drawing objects inside the GDI layer: pens, brushes and
// regions are counted objects of gdi_objects.cpp whose bytes the drawing code
// of gdi_dc*.cpp makes and reads.
#pragma once

#include "win_base.h"
#include "winddi.h"

#include <string>

#include <vector>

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
// Frees a live object of the kind; false for anything else.
bool gob_RemoveObject(HANDLE object, int kind);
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
