// The drawing bodies behind the blit, path and text entry points, the image
// queue flush, the clip state, paths, pens and brushes, text as glyph records,
// and the device-font tables and glyph-set cache.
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
// Runs the colour engine's page pass over the held images (restart flag 1
// from drawing operations, the page end and the overlay placement, 0 when an
// image send flushes to free memory) and emits them: 0, or -1 when either
// failed (the queue is then drained and its images lost) or without a record.
INT drw_FlushImageQueue(Pdev *pdev, INT flag);
// Marks the clip state to be sent again; called at every DrvStartPage.
void drw_ResetClipState(Pdev *pdev);

// ---- text (drw_text.cpp, drw_glyph.cpp) ----

// The smallest r with r x r >= a x a + b x b (|b| when a is 0, |a| when b is 0).
LONG drw_IntegerHypot(LONG a, LONG b);
// The em height in points of a realized font: the vector (0, units per em)
// through the font's transform to 28.4 device space, its length at the text
// resolution (model value 20). 0 when the font has no metrics or transform.
FLOAT drw_GetFontPointSize(Pdev *pdev, FONTOBJ *font);
// The simulated-bold strength of an em height in points at a resolution, for a
// system class of the command layer (1, 2: Windows 2000 or older) and the
// stronger-bold number k: 0 (not bold) or 9 to 255.
BYTE drw_BoldStrengthOf(DWORD systemClass, LONG k, FLOAT points, DWORD resolution);
// drw_BoldStrengthOf with the job's system class, k from the resource module's
// string 18 (0 when it is missing) and the text resolution (model value 20).
BYTE drw_GetBoldStrength(Pdev *pdev, FLOAT points);
// The number of a text as C reads it with base 0 (0x hexadecimal, a leading 0
// octal, else decimal, an optional sign); 0 without digits.
LONG drw_ParseNumber(LPCWSTR text);

// The most points and segment codes one outline record holds.
#define DRW_GLYPH_MAX_ITEMS 65535u
// A bitmap glyph's largest sides (its row bytes are one byte).
#define DRW_GLYPH_MAX_BITMAP_WIDTH 2040
#define DRW_GLYPH_MAX_BITMAP_HEIGHT 65535

// The points and segment codes (the final end code included) of a glyph
// outline's record. FALSE for a Bézier record not in threes (ERROR_INVALID_PARAMETER)
// or more than 65,535 points or codes.
BOOL drw_CountGlyphOutline(PATHOBJ *path, DWORD *points, DWORD *codes);
// Fills the points (28.4 as floats in device units) and codes of a record
// whose head, em height and counts drw_CountGlyphOutline sized; FALSE when the
// path no longer matches the counts.
BOOL drw_FillGlyphOutline(PATHOBJ *path, GlyphRecordHead *record);
// The byte length of an outline record: 16 + 8 x points + (codes + 1) / 2,
// rounded up to a multiple of 4.
DWORD drw_OutlineRecordLength(DWORD points, DWORD codes);
// A new outline record (zero-filled global memory, freed with GlobalFree) of a
// glyph path; null when the path is refused or memory runs out.
GlyphRecordHead *drw_MakeOutlineRecord(PATHOBJ *path, BYTE boldStrength, BYTE italic, FLOAT emHeight);
// Answers of drw_MakeBitmapRecord.
#define DRW_BITMAP_MADE 1
#define DRW_BITMAP_TOO_LARGE 0   // wider than 2,040 or taller than 65,535: send the outline
#define DRW_BITMAP_FAILED (-1)  // a bad bitmap or no memory
// A new bitmap record (global memory, freed with GlobalFree) of a one-bit glyph image.
INT drw_MakeBitmapRecord(const GLYPHBITS *bits, GlyphRecordHead **record);
// The 32-bit glyph id of an outline: the font's unique number's low 16 bits
// high, the character code low.
DWORD drw_GlyphId(const FONTOBJ *font, WCHAR code);

// TRUE when the glyphs go as bitmaps: a system of class 3 (Windows XP or
// later), simulated bold, and family and face names (without a leading "@")
// both one of the two Chinese faces that print so.
BOOL drw_UsesBitmapGlyphs(DWORD systemClass, FONTOBJ *font);
// The position of glyph index of a fixed-pitch string from its first glyph's:
// index x charInc along x (SO_VERTICAL: y), back with SO_REVERSED.
POINTL drw_FixedPitchPosition(POINTL first, ULONG index, ULONG charInc, FLONG accel);
// Converts a text colour (blue in the low byte) through the census and the
// text chain: *kind 4 with R, G, B or 3 with one grey byte. TRUE or FALSE.
BOOL drw_ConvertTextColour(Pdev *pdev, ULONG colour, BYTE *kind, BYTE bytes[3]);
// The ROP from the MIX's low byte and the foreground's solid colour (0 for a
// pattern brush) as the fill: during stamp drawing census only and RGB, or the
// grey pattern with the stamp pattern on; otherwise converted. TRUE or FALSE.
BOOL drw_SetTextColour(Pdev *pdev, BRUSHOBJ *fore, MIX mix);
// Fills the opaque rectangle with the opaque brush; TRUE or FALSE.
BOOL drw_FillOpaqueRect(Pdev *pdev, const RECTL *opaque, BRUSHOBJ *brush, const POINTL *origin, MIX mix);
// Fills the extra rectangles (underline, strike-out) up to the first all-zero
// entry with the foreground brush; a list that starts with one draws nothing.
BOOL drw_FillExtraRects(Pdev *pdev, const RECTL *extra, BRUSHOBJ *fore, const POINTL *origin, MIX mix);
// Sends each glyph of the string as an outline record, or as a bitmap record
// in bitmap mode; TRUE or FALSE.
BOOL drw_DrawGlyphs(Pdev *pdev, STROBJ *str, FONTOBJ *font, BRUSHOBJ *fore, MIX mix);
// What the glyphs of one text call share, and how far its runs have come.
typedef struct GlyphRun {
    STROBJ *str;
    FONTOBJ *font;
    BYTE boldStrength;  // 0: not bold
    BYTE italic;        // 1: simulated italic
    FLOAT emHeight;     // points
    ULONG index;        // the string's glyphs sent before this run
    POINTL first;       // the string's first glyph position (fixed pitch)
} GlyphRun;
// The glyphs of a run as outline records (dl_RecordDataFont with their ids)
// at their positions; the run's index moves on. TRUE or FALSE.
BOOL drw_SendOutlineGlyphs(Pdev *pdev, GlyphRun *run, const GLYPHPOS *glyphs, ULONG count);
// The glyphs of a run as bitmap records (gst_DrawGlyph); a glyph too large for
// one goes as its outline. TRUE or FALSE.
BOOL drw_SendBitmapGlyphs(Pdev *pdev, GlyphRun *run, const GLYPHPOS *glyphs, ULONG count);

// ---- brushes, patterns and raster operations (drw_brush.cpp) ----

// Targets of a brush: the pen, the fill, or both (stamp patterns).
#define DRW_TARGET_PEN 1
#define DRW_TARGET_FILL 2
#define DRW_TARGET_BOTH 3
// The device's ROP2 code of a transparent background (R2_NOP).
#define DRW_ROP2_NOP 11
// The device's ROP2 code of a plain copy (R2_COPYPEN), also for ROP3s it does not know.
#define DRW_ROP2_COPYPEN 13

// The ROP3 of a ROP2 code (modulo 16, so R2_WHITE 16 is index 0).
BYTE drw_Rop2ToRop3(DWORD rop2);
// The device's ROP2 code (1-16) of a ROP3; 13 for a ROP3 outside the table.
BYTE drw_Rop3ToDeviceRop(BYTE rop3);
// The ROP4 of a MIX: background ROP2 (bits 8-11) high, foreground (bits 0-3) low.
ROP4 drw_MixToRop4(MIX mix);
// The device codes of a ROP4's two bytes: high byte's code << 8 | low byte's code.
DWORD drw_Rop4ToDeviceRop(ROP4 rop4);

// Makes the brush the target's pen or fill: its ROP (when given), then a solid
// colour, a hatch, a mask pattern or a raster pattern; TRUE or FALSE.
BOOL drw_SelectBrush(Pdev *pdev, INT target, const POINTL *origin, BRUSHOBJ *brush, const ROP4 *rop4);
// Sets the pattern background of the target: transparent (kind 4, flag 2, the
// colour unconverted) when the ROP4's high byte is the device's R2_NOP, else
// the converted colour with flag 1; TRUE or FALSE.
BOOL drw_SetBackgroundOfPattern(Pdev *pdev, INT target, ULONG colour, const ROP4 *rop4);
// Runs width x height pixels (blue, green, red) through the census and the
// graphics chain into out (three bytes a pixel, or one for grey); *kind gets
// 4 (RGB) or 3 (grey). TRUE, or FALSE when the census or the chain fails.
BOOL drw_ConvertColours(Pdev *pdev, const BYTE *pixels, DWORD width, DWORD height, BYTE *out, BYTE *kind);
// One pixel of the colour chains (blue, green, red) as the colour bytes the
// command layer and the library take (red, green, blue); a grey byte stays.
void drw_PixelToColourBytes(BYTE kind, const BYTE pixel[3], BYTE out[3]);
// Converts a colour (blue in the low byte) and sends it as the target's solid colour.
BOOL drw_SetSolidBrushColour(Pdev *pdev, INT target, ULONG colour);
// Sends a realized one-bit pattern as a mask pattern in the colour given
// (width and height 1 to 32,767, rows top row first); TRUE or FALSE.
BOOL drw_SendMonoPattern(Pdev *pdev, INT target, const POINTL *origin, const RealizedBrush *brush, BYTE kind,
                         const BYTE *colour);
// The colour-table entry of a realized brush, black (0) past its table.
ULONG drw_BrushColour(const RealizedBrush *brush, DWORD index);
// A new buffer (global memory, freed by the caller with GlobalFree) of the
// pattern's width x height pixels as three bytes each (blue, green, red) from
// a realized 4-, 8- or 24-bit pattern, rows top row first; an index past the
// colour table reads as black. FALSE for other formats, sides outside 1 to
// 65,535, bits shorter than the rows, or no memory (nothing kept).
BOOL drw_PatternBitsToRgb(const RealizedBrush *brush, BYTE **pixels, DWORD *bytes);
// Converts a realized colour pattern and sends it as a raster pattern of
// exactly width x height x 3 bytes (width x height for grey); TRUE or FALSE.
BOOL drw_SendColourPattern(Pdev *pdev, INT target, const POINTL *origin, const RealizedBrush *brush);

// ---- pens (drw_pen.cpp) ----

// Sends the line attributes: join, cap, miter limit, width and dashes of a
// geometric pen; width and dashes of a cosmetic one; TRUE or FALSE.
BOOL drw_SetPen(Pdev *pdev, const LINEATTRS *line);
// A geometric pen's dashes: solid, or type 6 with the style array as floats.
BOOL drw_SetGeometricDash(Pdev *pdev, const LINEATTRS *line);
// A cosmetic pen's dashes: {1, 1} for LA_ALTERNATE, else the style array in
// units of the dash resolution / 25 (at least 1).
BOOL drw_SetCosmeticDash(Pdev *pdev, const LINEATTRS *line);
// The world transform X followed by the axis A (row vectors) into out.
void drw_PenTransformProduct(const FLOAT x[6], const FLOAT a[6], FLOAT out[6]);
// Sets the axis to the pen's world transform followed by the axis given
// (nothing for the identity); TRUE or FALSE.
BOOL drw_ApplyPenTransform(Pdev *pdev, XFORMOBJ *xform, const FLOAT axis[6]);

// ---- paths (drw_path.cpp) ----

// A record of a ClipPathCopy: PATHDATA flags, point count, and its points inside
// the same block.
typedef struct ClipPathRecord {
    DWORD flags;
    DWORD count;
    POINTFIX *points;
} ClipPathRecord;
static_assert(sizeof(ClipPathRecord) == 16);

// A path copy, as the clip cache keeps it and the image queue captures it with an image: the
// block of records and points, its byte size ((2 x records + points) x 8) and record count.
typedef struct ClipPathCopy {
    ClipPathRecord *copy;
    DWORD bytes;
    DWORD records;
} ClipPathCopy;

// Classes of a path.
#define DRW_PATH_ELLIPSE 1
#define DRW_PATH_RECTANGLE 2
#define DRW_PATH_GENERAL 3

// The class of a path for the kind of drawing and the pen (null for a fill).
INT drw_ClassifyPath(PATHOBJ *path, INT kind, const LINEATTRS *line, XFORMOBJ *xform);
// True when the four points close an axis-aligned rectangle whose first edge is horizontal.
bool drw_IsRectangleRecord(const PATHDATA *record);
// True when the path is one closed rectangle record.
BOOL drw_RectFillNeedsNoClip(PATHOBJ *path);
// True when the first figure's second and fourth points coincide.
BOOL drw_PathEndsDegenerate(PATHOBJ *path);
// Sends curves Bézier curves (three 28.4 points each) in runs of at most 21,845 curves.
BOOL drw_AddBezierRuns(Pdev *pdev, DWORD curves, const POINTFIX *points);
// Sends the path of a PATHOBJ, or of a copy when path is null, as move, line,
// Bézier and close commands after a path start. FALSE when nothing was sent or
// a command failed; a Bézier record not in threes sets ERROR_INVALID_PARAMETER.
BOOL drw_SendPath(Pdev *pdev, PATHOBJ *path, const ClipPathCopy *copy);

// ---- the clip (drw_clip.cpp) ----

// Clip states of the record.
#define DRW_CLIP_NONE 0
#define DRW_CLIP_RECT 1
#define DRW_CLIP_PATH 2
#define DRW_CLIP_RESET_PENDING 3

// Answers of drw_CompareClipPath.
#define DRW_CLIP_ERROR 0
#define DRW_CLIP_SAME 1
#define DRW_CLIP_CACHED 2
#define DRW_CLIP_NOT_CACHED 3

// Answers of drw_CopyPath.
#define DRW_COPY_EMPTY 0
#define DRW_COPY_NO_MEMORY 3
#define DRW_COPY_DONE 4
#define DRW_COPY_BAD_ARGUMENT (-1)

// Brings the device clip to the clip object (null: none); drawing within the
// bounds (device units, or null) needs no rectangle clip. TRUE or FALSE; on
// failure the state stays what the device is known to hold.
BOOL drw_SetClip(Pdev *pdev, CLIPOBJ *clip, const RECTL *bounds);
// drw_SetClip with the clip path given as a PATHOBJ or as a captured copy.
BOOL drw_UpdateClip(Pdev *pdev, CLIPOBJ *clip, PATHOBJ *path, const RECTL *bounds, const ClipPathCopy *captured);
// Compares a clip path (the captured copy, else the PATHOBJ) with the record's
// cached one and keeps the new one: DRW_CLIP_SAME, _CACHED, _NOT_CACHED (the
// cache cleared: no memory) or DRW_CLIP_ERROR.
INT drw_CompareClipPath(Pdev *pdev, PATHOBJ *path, const ClipPathCopy *captured);
// A path copy in global memory for the image queue (freed with GlobalFree):
// DRW_COPY_DONE, DRW_COPY_EMPTY (outputs 0), DRW_COPY_NO_MEMORY, or
// DRW_COPY_BAD_ARGUMENT for a missing argument.
INT drw_CopyPath(PATHOBJ *path, ClipPathRecord **copy, DWORD *records, DWORD *bytes);

// Builds the device-font tables of a new record (dfn.h); not examined.
BOOL dfn_BuildDeviceFontTables(Pdev *pdev);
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
// Drains the queue in the slot, frees it and clears the slot (an empty slot is fine).
void drw_FreeImageQueue(ImageQueue **slot);
// The queue's operations; 0 done, -1 for a missing argument or a failure
// unless said otherwise.
// A zeroed entry linked after the last one, or null when memory runs out.
QueuedImage *drw_AppendQueuedImage(ImageQueue *queue);
// Unlinks the entry, which must be the first or the last (0 on an empty
// queue), frees its captured clip path (freeClipPath 1) and unlocks and frees
// its bits (freeBits 1), then the entry.
INT drw_RemoveQueuedImage(ImageQueue *queue, QueuedImage *entry, INT freeBits, INT freeClipPath);
// The first (first 1) or last entry: 0, or 1 with null on an empty queue.
INT drw_PeekQueuedImage(ImageQueue *queue, INT first, QueuedImage **entry);
// The entry after this one: 0, or 1 at the end.
INT drw_NextQueuedImage(ImageQueue *queue, QueuedImage *entry, QueuedImage **next);
INT drw_GetPlacement(const QueuedImage *entry, ImagePlacement *placement);
INT drw_SetPlacement(QueuedImage *entry, const ImagePlacement *placement);
INT drw_GetImageHeader(const QueuedImage *entry, ImageHeader *header);
INT drw_SetImageHeader(QueuedImage *entry, const ImageHeader *header);
// Locks the entry's bits once (later calls give the same pointer); the handle too when asked.
INT drw_LockQueuedBits(QueuedImage *entry, BYTE **pointer, HGLOBAL *handle);
// Unlocks the handle and keeps it as the entry's bits; -1 when the entry holds other bits.
INT drw_AttachQueuedBits(QueuedImage *entry, BYTE *lockedPointer, HGLOBAL handle);
INT drw_GetSeriesRecord(const ImageQueue *queue, ImageSeries *series);
INT drw_SetSeriesRecord(ImageQueue *queue, const ImageSeries *series);
// Removes every entry from the front, freeing bits and clip paths.
INT drw_DrainImageQueue(ImageQueue *queue);

// ---- blits and images (drw_blit.cpp, drw_image.cpp) ----

// Classes of a ROP4 in drw_BitBlt.
#define DRW_ROP_ENGINE 1            // uses the mask: the engine's to draw
#define DRW_ROP_FILL_BLACK_WHITE 2  // 0x0000, 0xFFFF
#define DRW_ROP_DESTINATION 3       // 0xAAAA: the destination unchanged
#define DRW_ROP_BRUSH 4             // brush and destination only: a filled rectangle
#define DRW_ROP_NOTHING 5           // 0xCCAA with a brush and no mask
#define DRW_ROP_IMAGE 6             // the source as an image
// Translation classes of 16, 24 and 32-bit sources.
#define DRW_XLATE_NONE 0         // copied (24-bit identity; 1, 4 and 8 bits keep their indices)
#define DRW_XLATE_SWAP 1         // bytes 2, 1, 0 of each pixel
#define DRW_XLATE_DROP_FOURTH 2  // bytes 0, 1, 2 of each 32-bit pixel
#define DRW_XLATE_EACH 3         // each pixel through the translation

// The class of a ROP4 with or without a mask surface and a brush.
INT drw_RopClass(ROP4 rop4, BOOL hasMask, BOOL hasBrush);
// 1, 4, 8, 16, 24 or 32 for the standard bitmap formats, else 0.
DWORD drw_SurfaceBitsPerPixel(const SURFOBJ *surface);
// The translation class of a source depth, from how 0x0000FF, 0x00FF00,
// 0xFF0000 and 0xFF000000 translate (null: no translation).
INT drw_ClassifyTranslation(XLATEOBJ *xlate, DWORD bitsPerPixel);
// The source rectangle at (x, y) as rows that follow one another in a new
// block of movable global memory (handle and locked pointer to the caller):
// 1, 4 and 8-bit indices shifted to start on a byte, other depths as blue,
// green, red; in mask mode one bit a pixel, set where the pixel is white.
// 0; -2 when the block cannot be had; -1 for a rectangle outside the surface,
// a format of no depth or a block beyond 4 GB.
INT drw_ConvertSourceRows(SURFOBJ *source, XLATEOBJ *xlate, LONG x, LONG y, DWORD width, DWORD height, BOOL mask,
                          HGLOBAL *handle, BYTE **locked, DWORD *outBitsPerPixel, DWORD *outBytes);
// TRUE when the source goes out as an image mask in the solid brush's
// colour: ROP3 0xB8 or 0xE2 with a solid brush over a black and white source
// (an index beyond the translation's table reads as black).
BOOL drw_IsMonoMaskBlit(SURFOBJ *source, XLATEOBJ *xlate, BRUSHOBJ *brush, INT ropKind, DWORD ropValue, LONG x, LONG y,
                        DWORD width, DWORD height);
// The one-bit mask surface's rectangle at (x, y), rows of (width + 7) / 8
// bytes starting on a byte, into out; -1 unless the surface covers it.
INT drw_CopyMaskRows(SURFOBJ *mask, LONG x, LONG y, DWORD width, DWORD height, BYTE *out);
// Sends (or, while images are held for the colour engine, holds) the source
// rectangle as a device image with its palette, through the census, the
// colour chain and the quarter turn, with the mask's rows when given.
BOOL drw_SendImage(Pdev *pdev, SURFOBJ *source, SURFOBJ *mask, DWORD width, DWORD height, const POINTL *sourceOrigin,
                   const POINTL *maskOrigin, const RECTL *destination, XLATEOBJ *xlate, const FLOAT matrix[6],
                   CLIPOBJ *clip);
// Sends the source rectangle as an image mask painted in the fill colour.
BOOL drw_SendMaskImage(Pdev *pdev, SURFOBJ *source, DWORD width, DWORD height, const POINTL *sourceOrigin,
                       const RECTL *destination, XLATEOBJ *xlate, const FLOAT matrix[6], DWORD ropValue);
// The image operation of a blit: the source origin clipped into the source,
// the ROP mode, the brush, the clip and the matrix, then the image or the
// image mask. 1 drawn, held or nothing to draw; 0 failed.
INT drw_DrawImageOp(Pdev *pdev, CLIPOBJ *clip, SURFOBJ *source, SURFOBJ *mask, LONG width, LONG height,
                    const POINTL *sourcePoint, const POINTL *maskPoint, const RECTL *destination,
                    const RECTL *normalised, XLATEOBJ *xlate, BRUSHOBJ *brush, const POINTL *brushOrigin, INT ropKind,
                    DWORD ropValue);

// ---- holding and emitting images (drw_image_queue.cpp) ----

// The placement of a held image: the destination rectangle, a copy of the
// clip object record (a trivial one without a clip object) and, for a complex
// clip, its path captured into a block the placement owns. 0, or -1 for a
// clip of another complexity or a path that cannot be captured or is empty.
INT drw_CapturePlacement(CLIPOBJ *clip, const RECTL *destination, ImagePlacement *placement);
// Holds a converted image for the colour engine: its placement, its header
// and its bits (unlocked by the queue), which belong to the queue on success
// (0). -2 when no entry can be allocated, -1 for any other failure; the bits
// stay the caller's on failure.
INT drw_QueueImage(Pdev *pdev, CLIPOBJ *clip, const RECTL *destination, const ImageHeader *header, HGLOBAL bits,
                   BYTE *lockedBits);
// Sends every held image in order with ROP 0xCC under its own clip, turned
// when the page asks for it: 1 when the queue is empty, 0 when a step failed
// (that entry and those after it stay queued).
INT drw_EmitQueuedImages(Pdev *pdev);
