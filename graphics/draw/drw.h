// The drawing bodies behind the blit, path and text entry points, the image
// queue flush, the clip state, and the device-font tables and glyph-set cache.
// Until the drawing code is built, each checks its device record and the
// failed-job flag and draws nothing.
#pragma once

#include "gdv.h"
#include "pdl_library.h"

// Call kinds of drw_BitBlt.
#define DRW_BLT_COPY 0
#define DRW_BLT_STRETCH 1
#define DRW_BLT_BITBLT 2
#define DRW_BLT_STRETCH_ROP 3
// Kinds of drw_DrawPath.
#define DRW_PATH_STROKE 1
#define DRW_PATH_FILL 2
#define DRW_PATH_BOTH 3

// TRUE when drawn or nothing needs drawing; FALSE for a bad record or a failed job.
BOOL drw_BitBlt(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate, RECTL *targetRect,
                RECTL *sourceRect, POINTL *sourcePoint, POINTL *maskPoint, BRUSHOBJ *brush, POINTL *brushOrigin,
                ROP4 rop4, INT kind, COLORADJUSTMENT *adjust, ULONG stretchMode);
BOOL drw_DrawPath(SURFOBJ *surface, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *strokeBrush,
                  LINEATTRS *line, BRUSHOBJ *fillBrush, POINTL *brushOrigin, MIX mix, FLONG fillOptions, INT kind);
BOOL drw_TextOut(SURFOBJ *surface, STROBJ *str, FONTOBJ *font, CLIPOBJ *clip, RECTL *extra, RECTL *opaque,
                 BRUSHOBJ *fore, BRUSHOBJ *opaqueBrush, POINTL *origin, MIX mix);
// 0 when the queued images went out (the queue is emptied either way).
INT drw_FlushImageQueue(Pdev *pdev, INT flag);
// Marks the clip state to be sent again; called at every DrvStartPage.
void drw_ResetClipState(Pdev *pdev);

// Builds the device-font tables of a new record (none yet); not examined.
void dfn_BuildDeviceFontTables(Pdev *pdev);
// Makes the glyph-set lock and the default glyph set; FALSE when it cannot be made.
BOOL dfn_InitGlyphSetCache();
// Frees the cached glyph sets under the lock, then deletes the lock.
void dfn_FreeGlyphSetCache();

// ---- the image queue (drw_queue.cpp) ----

// The colour engine's series record kept with the queue: the images that are
// held together so that the engine examines them as one picture.
typedef struct ImageSeries {
    SHORT mode;          // the series mode (3 for image blits); 0 in a cleared record
    SHORT bitsPerPixel;  // source depth of the series
    INT width;           // 0: any width continues the series
    INT firstWidth;      // the width of the series' first image
    INT height;          // 0: any height continues the series
    INT firstHeight;     // the height of the series' first image
} ImageSeries;
static_assert(sizeof(ImageSeries) == 20, "ImageSeries layout");
static_assert(offsetof(ImageSeries, width) == 4 && offsetof(ImageSeries, height) == 12, "ImageSeries fields");

// Where and under which clip a held image is drawn.
typedef struct ImagePlacement {
    RECTL destination;  // as the caller gave it
    CLIPOBJ clip;       // a copy of the caller's clip object record
    void *clipPath;     // the captured clip path (a complex clip only), owned by the placement
    INT clipPathBytes;
    INT clipPathCount;
} ImagePlacement;

// One held image; zero-filled global memory.
typedef struct QueuedImage {
    struct QueuedImage *next;
    ImagePlacement placement;
    ImageHeader header;
    HGLOBAL bits;        // movable global memory of header.imageBytes, owned by the entry
    BYTE *lockedBits;    // the locked pointer of bits, null while unlocked
    struct QueuedImage *previous;
} QueuedImage;

// The job's queue of held images; zero-filled global memory.
typedef struct ImageQueue {
    ImageSeries series;
    DWORD count;
    QueuedImage *first;
    QueuedImage *last;
} ImageQueue;

// A new empty queue in *queue, owned by the caller and freed by
// drw_FreeImageQueue; 0, or -2 when memory runs out (*queue null).
INT drw_NewImageQueue(ImageQueue **queue);
// Frees the queue in the slot and clears the slot (an empty slot is fine).
void drw_FreeImageQueue(ImageQueue **slot);
