// Records of the drawing objects inside the GDI layer: pens, brushes and
// regions are counted objects of gdi_objects.cpp whose bytes the drawing code
// of gdi_dc*.cpp makes and reads.
#pragma once

#include "win_base.h"

#include <vector>

// Registers an object of a kind with its bytes and answers its handle; a
// shared object (a stock object) is never freed nor counted.
ULONG_PTR gob_AddObject(int kind, bool shared, std::vector<BYTE> data);
// The kind and a copy of the bytes of a live object; false for an unknown handle.
bool gob_ObjectData(HANDLE object, int *kind, std::vector<BYTE> *data);
// A bitmap's size, depth and rows, top row first, each padded to 4 bytes.
bool gob_BitmapRows(HANDLE bitmap, int *width, int *height, int *bits, std::vector<BYTE> *rows);
// Frees a live object of the kind; false for anything else.
bool gob_RemoveObject(HANDLE object, int kind);
// The shared one-pixel one-bit bitmap a memory device context starts with.
HBITMAP gob_StockBitmap();
// One more (delta 1) or one less (-1) device-context state holding the object selected.
void gob_Hold(HANDLE object, int delta);
