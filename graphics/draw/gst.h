// The graphics command layer: the one door through which drawing and the job
// pipeline issue device graphics commands. It keeps a cache of the device
// state last sent, so that a setter sends only a change, chooses for each
// command the integer or the float form of the display list, refuses what the
// wire forms cannot carry (-1, nothing sent) and hands every command to its
// recorder. One layer a job, made at job start and freed at job clean-up.
#pragma once

#include <windows.h>

#include "pdl_library.h"

struct OutputChannel;
struct Pdev;
struct WorkFile;
struct ImageQueue;

// The device state last sent; zero-filled, owned by the layer.
typedef struct GraphicsStateCache {
    DWORD enabled;  // 0: every comparison reports a difference
    FLOAT axis[6];
    FLOAT lineWidth;
    INT lineJoin;  // the byte sent, or -1
    INT lineCap;
    FLOAT miterLimit;
    INT adjustStroke;
    WORD fillMode;
    WORD drawMode;
    WORD ropKind;
    DWORD ropValue;
    BYTE colourTarget;
    BYTE colourKind;
    DWORD colour;  // packed
    BYTE lineType;  // 255 matches no type
    // The raster pattern last sent; rasterData is a private copy (null: matches nothing).
    INT rasterX, rasterY;
    BYTE rasterTarget, rasterKind, rasterBits, rasterConstant;
    WORD rasterWidth, rasterHeight;
    DWORD rasterLength;
    BYTE *rasterData;
    BYTE backgroundSlot, backgroundKind, backgroundFlag;
    DWORD backgroundColour;
    INT graphicsMode[2];
    WORD patternResolution[2];  // selector 1, any other selector
} GraphicsStateCache;

// The command layer of a job; zero-filled global memory.
typedef struct CommandLayer {
    DWORD resetMode[2];  // only the second is consulted: 1 clears the pattern resolutions at a reset
    GraphicsStateCache *cache;  // null when it could not be allocated: nothing matches
    OutputChannel *channel;     // not owned
    DWORD lastPointValid;
    INT lastPoint[2];   // whole device units
    DWORD systemClass;  // 1 Windows 4 or older, 2 Windows 5.0, 3 later
} CommandLayer;

// ---- life cycle ----

// A new layer on the device record's channel, owned by the caller (freed by
// gst_Destroy); null for a zero argument, no memory, or a failed version query.
CommandLayer *gst_Create(Pdev *pdev, ULONG_PTR jobValue);
INT gst_Destroy(CommandLayer *layer);
void gst_SetResetMode(CommandLayer *layer, DWORD first, DWORD second);
// Clears the two pattern-resolution entries; 0.
INT gst_ClearCache(CommandLayer *layer);
// Gives every entry its reset value (the pattern resolutions only when the
// second reset-mode word is 1); 0. The reset values are the device's state
// at a page start: zero axis, line width 0, fill and draw mode 0.
INT gst_ResetCache(CommandLayer *layer);
// Switches the cache on (non-zero) or off; the previous enable word.
DWORD gst_SetCacheMode(CommandLayer *layer, DWORD on);

// Image-spool results.
#define GST_SPOOL_WORK_FILE_FAILED (-1)
#define GST_SPOOL_NO_MEMORY (-2)
// A new work-file record (initialised, marked as the image spool's) and an
// empty image queue in the two places, both owned by the caller and freed by
// gst_DestroyImageSpool; -1 when the work file cannot be initialised, -2 when
// memory or the queue fails; on failure both places are null.
INT gst_CreateImageSpool(WorkFile **workPlace, ImageQueue **queuePlace, const void *settings,
                         HMODULE messageModule);
// Deletes an open work file, frees the record and the queue and clears the
// places; -1 when a place is null.
INT gst_DestroyImageSpool(WorkFile **workPlace, ImageQueue **queuePlace);

// ---- setters that send only a change: 0, or -1 when the recorder fails
// (the cache then keeps its old value) or the value cannot be carried ----

INT gst_SetAxis(CommandLayer *layer, const FLOAT axis[6]);
// Stores the axis without sending it (the page store already holds it).
INT gst_CacheAxis(CommandLayer *layer, const FLOAT axis[6]);
INT gst_SetLineCap(CommandLayer *layer, DWORD cap);
INT gst_SetLineJoin(CommandLayer *layer, DWORD join);
INT gst_SetAdjustStroke(CommandLayer *layer, DWORD flag);
// 1 alternate, 2 winding.
INT gst_SetFillMode(CommandLayer *layer, WORD mode);
INT gst_SetDrawMode(CommandLayer *layer, WORD mode);
// Kind 1 a ROP2 code, 2 a ROP3 byte, 3 a ROP4 word.
INT gst_SetRopMode(CommandLayer *layer, WORD kind, DWORD value);
INT gst_SetGraphicsMode(CommandLayer *layer, DWORD first, DWORD second);
INT gst_SetPatternResolution(CommandLayer *layer, BYTE selector, WORD resolution);
// Colour bytes: one grey byte (kind 3) or R, G, B (kind 4); other kinds are refused.
INT gst_SetSolidColor(CommandLayer *layer, BYTE target, BYTE kind, const BYTE *colour);
INT gst_SetPatternBackground(CommandLayer *layer, BYTE slot, BYTE kind, BYTE flag, const BYTE *colour);
INT gst_SetRasterPattern(CommandLayer *layer, INT originX, INT originY, BYTE target, BYTE kind, BYTE bits,
                         WORD width, WORD height, BYTE constant, DWORD length, const BYTE *data);
INT gst_SetLineWidth(CommandLayer *layer, FLOAT width);
INT gst_SetMiterLimit(CommandLayer *layer, FLOAT limit);
// Types other than 6 are named types, sent on change; type 6 (custom dash)
// is always sent. More than 255 dashes are refused.
INT gst_SetLineType(CommandLayer *layer, BYTE type, FLOAT offset, DWORD count, const FLOAT *dashes);
INT gst_SetLineTypeInt(CommandLayer *layer, BYTE type, INT offset, DWORD count, const INT *dashes);

// Copies the cached axis into place (zeros without a cache); 0, -1 for null.
INT gst_GetAxis(CommandLayer *layer, FLOAT place[6]);
// The cached ROP kind (low byte) with the value in *value.
INT gst_GetRopMode(CommandLayer *layer, WORD *kind, DWORD *value);

// ---- form rules ----

// 1 when every value is integral and within -32768 to 32767.
INT gst_FloatsFitInt16(const FLOAT *values, DWORD count);
// 1 when every 28.4 value has no fraction and lies within -0x80000 to 0x7FFFF.
INT gst_FixedFitInt16(const INT *values, DWORD count);

// ---- commands sent every time: 0 or -1 ----

INT gst_InitClip(CommandLayer *layer);
INT gst_SetRectClip(CommandLayer *layer, INT left, INT top, INT right, INT bottom);
INT gst_ClipPath(CommandLayer *layer);
INT gst_InitPath(CommandLayer *layer);
// A 28.4 point.
INT gst_MovePoint(CommandLayer *layer, INT x, INT y);
// count 28.4 points as (x, y) pairs; a run above 65,535 points goes as several commands.
INT gst_AddLinePath(CommandLayer *layer, DWORD count, const INT *points);
// count curves of three 28.4 points; more than 65,535 curves are refused.
INT gst_AddBezierPath(CommandLayer *layer, DWORD count, const INT *points);
INT gst_ClosePath(CommandLayer *layer);
INT gst_DrawPath(CommandLayer *layer);
INT gst_DrawRectangle(CommandLayer *layer, INT left, INT top, INT right, INT bottom);
INT gst_DrawRectangleFixed(CommandLayer *layer, INT left, INT top, INT right, INT bottom);
INT gst_DrawEllipse(CommandLayer *layer, FLOAT centreX, FLOAT centreY, FLOAT radiusX, FLOAT radiusY, FLOAT start,
                    FLOAT end);
INT gst_SetHatchPattern(CommandLayer *layer, INT originX, INT originY, BYTE target, BYTE kind, BYTE style,
                        const BYTE *colour);
INT gst_SetMaskPattern(CommandLayer *layer, INT originX, INT originY, BYTE target, BYTE kind, const BYTE *colour,
                       WORD width, WORD height, const BYTE *bits);
// The device hatch style of a GDI hatch index: 0-5 become 2-7, anything else 1.
BYTE gst_HatchStyle(ULONG hatch);
// A hatch of the GDI hatch index (its device style, 1 for an index above 5) in
// the colour of the kind given, at the origin (null: (0, 0)); 0 or -1.
INT gst_SetHatchStyle(CommandLayer *layer, BYTE target, BYTE kind, const BYTE *colour, const POINTL *origin,
                      ULONG hatch);
// The grey stamp pattern (8 x 8, rows 0xBB 0xBB 0xEE 0xEE ...) in a colour
// given as a COLORREF (red in the low byte): the target's pattern background
// transparent and the mask pattern at (0, 0), both in the colour's three low
// bytes low byte first (red, green, blue, the order every colour goes to the
// command layer in); 0 or -1.
INT gst_SetGreyPattern(CommandLayer *layer, BYTE target, DWORD colour);
INT gst_DrawImage(CommandLayer *layer, const ImageHeader *header);
INT gst_DrawImageMask(CommandLayer *layer, const ImageMaskHeader *header);
INT gst_WriteImageData(CommandLayer *layer, const BYTE *bytes, DWORD length);
// A glyph at a float position (x, y).
INT gst_DrawGlyph(CommandLayer *layer, const FLOAT position[2], const GlyphRecordHead *glyph);
// The start-job flag byte is c | ((b | a << 2) << 4).
INT gst_StartJob(CommandLayer *layer, DWORD a, DWORD b, DWORD c, WORD first, WORD second);
INT gst_EndJob(CommandLayer *layer);
INT gst_StartPage(CommandLayer *layer);
INT gst_EndPage(CommandLayer *layer);
INT gst_ShowPage(CommandLayer *layer);
// which: DL_JOB_HEADER or DL_JOB_TRAILER.
INT gst_SendJobBlock(CommandLayer *layer, DWORD total, const JobBlockHead *block, INT which);
// Does nothing; 0.
INT gst_WriteLogLine(CommandLayer *layer, const CHAR *text);
