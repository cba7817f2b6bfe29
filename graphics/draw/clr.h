// Colour conversion of the graphics module: the job's rotation buffer and the
// quarter turn of images whose rows are to run along the device's rows.
#pragma once

#include <windows.h>

#include "icc.h"

// ---- image rotation (clr_rotate.cpp) ----

// The job's rotation buffer: it only grows, and holds the last rotated image
// until the next rotation. The data block is zero-filled global memory owned by
// the buffer (null while the size is 0).
typedef struct RotateBuffer {
    DWORD size;
    BYTE *data;
} RotateBuffer;

// The largest block a rotation may take (1 GB); a larger image goes out unturned.
#define CLR_MAX_ROTATE_BYTES 0x40000000ull

// Answers of clr_RotateImage.
#define CLR_ROTATED 0
#define CLR_NOT_ROTATED 1

// A new empty buffer (size 0, no data) owned by the caller, or null when memory
// runs out; freed with clr_FreeRotateBuffer (null ignored).
RotateBuffer *clr_NewRotateBuffer();
void clr_FreeRotateBuffer(RotateBuffer *buffer);

// Turns an image of width x height pixels (8, 16, 24 or 32 bits, rows of
// sourceRowBytes) by 90 degrees clockwise into the buffer: width rows of height
// pixels, each row rounded up to a multiple of rowAlignment (0 taken as 1).
// CLR_ROTATED with *out set to the buffer's data, else CLR_NOT_ROTATED (no
// buffer or pixels, another depth, rows shorter than the width, a block above
// CLR_MAX_ROTATE_BYTES or no memory for it).
INT clr_RotateImage(RotateBuffer *buffer, DWORD width, DWORD height, DWORD sourceRowBytes, DWORD bitsPerPixel,
                    const BYTE *pixels, DWORD rowAlignment, BYTE **out);
