// The session with the page-description library: loading and binding the
// library, the PdlSession record that hangs off the output channel, the
// parameter blocks and the two page blocks, the counted allocator, the job and
// page calls, the drawing wrappers through which the sequencer and the drawing
// layer reach the library, the collection of image data that arrives in
// pieces, and the orderly close.
//
// Every operation takes the output channel (the block builders and the open
// the device record) and answers 0 for success and -1 for failure unless said
// otherwise; the drawing wrappers pass the library's result through unchanged
// (non-zero is a failure). In channel modes 1 and 4 each wrapper first flushes
// the channel, so that the driver's buffered bytes reach the spooler before the
// library's own output on the same printer handle.
#pragma once

#include "gdv.h"
#include "pdl_library.h"

struct OutputChannel;

// The work buffer's size.
#define PDL_WORK_BUFFER_SIZE 1048576u

// One node of the buffer list: the work buffer.
typedef struct PdlBufferNode {
    BYTE *buffer;
    DWORD size;  // PDL_WORK_BUFFER_SIZE
    WORD w12;
    WORD w14;
    struct PdlBufferNode *next;  // null
    DWORD d24;
    DWORD pad[3];
} PdlBufferNode;
static_assert(sizeof(PdlBufferNode) == 40, "PdlBufferNode layout");
static_assert(offsetof(PdlBufferNode, next) == 16, "PdlBufferNode link");

// Head of the buffer list; made with the session and freed with it. The
// library is not given it.
typedef struct PdlBufferList {
    ULONGLONG reserved;
    DWORD total;  // PDL_WORK_BUFFER_SIZE
    DWORD zero;
    PdlBufferNode *first;
    PdlBufferNode *current;  // the first node as well
    DWORD *word;             // a 4-byte block
    ULONGLONG tail;
} PdlBufferList;
static_assert(sizeof(PdlBufferList) == 48, "PdlBufferList layout");
static_assert(offsetof(PdlBufferList, first) == 16, "PdlBufferList nodes");

// Kinds of the pending image.
#define PDL_PENDING_NONE 0u
#define PDL_PENDING_MASK 1u
#define PDL_PENDING_IMAGE 2u

// The library session of one open document; owned by the output channel,
// made by pdl_OpenSession and freed by pdl_CloseSession.
typedef struct PdlSession {
    PdlRenderBlock *render;
    PdlSpoolBlock *spool;
    PdlColourBlock *colour;
    PdlDeviceBlock *device;
    JobBlockHead *jobHeader;   // kept until the session closes, then freed with pdl_Free
    JobBlockHead *jobTrailer;  // likewise
    PdlPageSetup pageSetup;    // rewritten for every page
    PdlPageMode pageMode;      // rewritten for every page
    PdlDebugBlock *debug;
    SHORT offsetX;  // the page's printable area, tenths of a millimetre
    SHORT offsetY;
    PdlBufferList *buffers;
    BYTE *workBuffer;
    DWORD workBufferSize;  // PDL_WORK_BUFFER_SIZE
    PDLHANDLE handle;      // from KR_Initialize; null until then
    // The pending image: its record copy, kind, data and palette copy.
    void *imageRecord;
    WORD imageKind;  // PDL_PENDING_*
    BYTE *imageData;
    DWORD imageLength;    // announced
    DWORD imageReceived;  // received so far
    BYTE *imagePalette;
    // The pattern background the drawing layer keeps for the mask and hatch
    // patterns: slot, colour kind (3 grey, 4 RGB), flag (1 or 2), colour
    // 0x00RRGGBB (bytes 0 to 2 blue, green, red).
    BYTE patternSlot;
    BYTE patternKind;
    BYTE patternFlag;
    DWORD patternColour;
    PdlFunctionTable *functions;
    // The session's own folder in the temporary folder, which holds the name
    // of the device block's temporary file; removed at close ("" for none).
    WCHAR tempFolder[MAX_PATH];
} PdlSession;

// ---- the counted allocator ----

// A zero-filled block of global memory, counted in *counter (null: the
// channel's live-block counter); null for 0 bytes or when out of memory. The
// caller frees it with pdl_Free with the same counter.
void *pdl_Alloc(OutputChannel *channel, INT *counter, SIZE_T bytes);
// Frees a block of pdl_Alloc and counts it off; null is ignored.
void pdl_Free(OutputChannel *channel, INT *counter, void *block);

// ---- opening and closing ----

// Makes the channel's session for the record's document: blocks, library,
// KR_Initialize. A failure leaves what was built for pdl_CloseSession.
INT pdl_OpenSession(Pdev *pdev);
// Loads the library of model string 12 and binds its 59 entry points.
INT pdl_LoadLibrary(Pdev *pdev);
// KR_Initialize with the six blocks; keeps the session handle.
INT pdl_Initialize(Pdev *pdev);
// KR_Finalize when the library and the handle are there; the library's result.
INT pdl_Finalize(OutputChannel *channel);
// Frees the session with its blocks and library; 0 without a channel or session.
INT pdl_CloseSession(OutputChannel *channel);
// The channel's session, or null.
PdlSession *pdl_GetSession(OutputChannel *channel);

// ---- blocks ----

INT pdl_BuildRenderBlock(Pdev *pdev, PdlSession *session);
INT pdl_BuildSpoolBlock(Pdev *pdev, PdlSession *session);
INT pdl_BuildColourBlock(Pdev *pdev, PdlSession *session);
INT pdl_BuildDeviceBlock(Pdev *pdev, PdlSession *session);
INT pdl_BuildDebugBlock(Pdev *pdev, PdlSession *session);
// The device-query value of setting 4355 from the model's rule records; 0 for none.
WORD pdl_LookupQueryValue(Pdev *pdev);
// The colour-balance level (-3 to +3) of a one-hot code; 0 for any other value.
CHAR pdl_GetBalanceLevel(DWORD code);
// Rewrites the session's page setup and page mode for a page: colour kind (1
// monochrome, 2 colour, 3 blank page of a fixed colour mode), the tray's and
// the paper's library codes, the paper size in millimetres, the page mode (2
// drawn page, 1 or 0 blank page).
INT pdl_BuildPageBlocks(Pdev *pdev, WORD colourKind, BYTE trayCode, BYTE paperCode, FLOAT widthMm, FLOAT heightMm,
                        WORD pageMode);
// The source-paper flag of the page setup from the mode the current side's
// tray gives the page's paper: 1 or 0 (0 for a paper the tray does not list).
WORD pdl_SourcePaperFlag(Pdev *pdev);
// a x b / c, rounded up when the remainder's first decimal is 5 or more.
INT pdl_ScaleRound(INT a, INT b, INT c);
// The same rounded value as a 16-bit integer and the exact float a x b / c.
void pdl_ScaleRoundBoth(INT a, INT b, INT c, SHORT *rounded, FLOAT *exact);

// ---- job and page ----

// KR_SendJobHeader (header non-zero) or KR_SendJobTrailer; -1 when the library answers -1.
INT pdl_SendJobBlock(OutputChannel *channel, const JobBlockHead *block, DWORD ignored, INT header);
// KR_StartJob; a non-zero answer is returned as it is, else the smoothing mode's result.
INT pdl_StartJob(OutputChannel *channel, WORD jobMode, WORD smoothing, WORD smoothingParameter);
INT pdl_EndJob(OutputChannel *channel);
// KR_StartPage with the three blocks, then KR_SetColorParameter with the colour block.
INT pdl_StartPage(OutputChannel *channel, const PdlPageSetup *setup, const PdlSpoolBlock *spool,
                  const PdlPageMode *mode);
// KR_EndPage with the page-setup block given (null as the sequencer calls it).
INT pdl_EndPage(OutputChannel *channel, const PdlPageSetup *setup);
INT pdl_ShowPage(OutputChannel *channel);

// ---- drawing: graphics state ----

INT pdl_SetAxis(OutputChannel *channel, FLOAT m11, FLOAT m12, FLOAT m21, FLOAT m22, FLOAT dx, FLOAT dy);
INT pdl_InitClip(OutputChannel *channel);
// The rectangle's corners (left, top) and (right, bottom) as two point blocks.
INT pdl_SetRectangleClip(OutputChannel *channel, INT left, INT top, INT right, INT bottom);
INT pdl_ClipPath(OutputChannel *channel);
INT pdl_SetLineWidth(OutputChannel *channel, SHORT width);
INT pdl_SetLineWidthReal(OutputChannel *channel, FLOAT width);
INT pdl_SetLineCap(OutputChannel *channel, WORD cap);
INT pdl_SetLineJoin(OutputChannel *channel, WORD join);
INT pdl_SetMiterLimit(OutputChannel *channel, SHORT limit);
INT pdl_SetMiterLimitReal(OutputChannel *channel, FLOAT limit);
// Integer dashes become floats; a count of 0 calls the library without a dash array.
INT pdl_SetLineType(OutputChannel *channel, WORD type, SHORT offset, WORD count, const SHORT *dashes);
INT pdl_SetLineTypeReal(OutputChannel *channel, WORD type, FLOAT offset, WORD count, const FLOAT *dashes);
INT pdl_AdjustStroke(OutputChannel *channel, DWORD value);
INT pdl_SetFillMode(OutputChannel *channel, WORD mode);
INT pdl_SetDrawMode(OutputChannel *channel, WORD mode);
INT pdl_SetRopMode(OutputChannel *channel, WORD kind, DWORD value);
// Colour kind 4 sends R, G, B of 0x00RRGGBB, kind 3 the grey low byte; any
// other kind answers -1 without a call.
INT pdl_SetSolidColor(OutputChannel *channel, BYTE target, BYTE kind, DWORD colour);
// The style's high nibble and low nibble go to the library apart.
INT pdl_SetHatchPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE foreKind, BYTE backKind,
                        BYTE style, DWORD fore, DWORD back, BYTE background);
// The back kind, colour and flag come from the session's pattern background.
INT pdl_SetMaskPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE foreKind, BYTE one,
                       DWORD fore, WORD width, WORD height, const BYTE *bits);
INT pdl_SetRasterPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE colourKind, BYTE bits,
                         WORD width, WORD height, BYTE rowBytes, DWORD length, const BYTE *data);
INT pdl_SetPatternResolution(OutputChannel *channel, WORD resolution);
INT pdl_SetGraphicsMode(OutputChannel *channel, WORD first, WORD second);

// ---- drawing: paths and shapes ----

INT pdl_InitPath(OutputChannel *channel);
INT pdl_ClosePath(OutputChannel *channel);
INT pdl_DrawPath(OutputChannel *channel);
INT pdl_MovePoint(OutputChannel *channel, FLOAT x, FLOAT y);
// count points as 16-bit (x, y) pairs; a count of 0 calls the library without points.
INT pdl_AddLinePath(OutputChannel *channel, WORD count, const SHORT *points);
INT pdl_AddLinePathReal(OutputChannel *channel, WORD count, const FLOAT *points);
// count curves of three 28.4 points (six INT each); a count of 0 answers 0 without a call.
INT pdl_AddBezierPath(OutputChannel *channel, WORD count, const INT *points);
INT pdl_AddBezierPathReal(OutputChannel *channel, WORD count, const FLOAT *points);
INT pdl_AddRectanglePath(OutputChannel *channel, FLOAT x, FLOAT y);
INT pdl_AddEllipseArcPath(OutputChannel *channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e, FLOAT f);
INT pdl_AddEllipseChordPath(OutputChannel *channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e, FLOAT f);
INT pdl_AddEllipsePiePath(OutputChannel *channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e, FLOAT f);
INT pdl_AddRoundRectanglePath(OutputChannel *channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e, FLOAT f);
INT pdl_DrawEllipseArc(OutputChannel *channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e, FLOAT f);
INT pdl_DrawEllipseChord(OutputChannel *channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e, FLOAT f);
INT pdl_DrawEllipsePie(OutputChannel *channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e, FLOAT f);
INT pdl_DrawRoundRectangle(OutputChannel *channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e, FLOAT f);
INT pdl_DrawCircleArc(OutputChannel *channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e);
INT pdl_DrawCirclePie(OutputChannel *channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e);
INT pdl_DrawRectangle(OutputChannel *channel, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom);
// count curves after the start point (x, y), six floats each.
INT pdl_DrawBezier(OutputChannel *channel, WORD count, FLOAT x, FLOAT y, const FLOAT *points);
// count float (x, y) points.
INT pdl_DrawLine(OutputChannel *channel, WORD count, const FLOAT *points);

// ---- drawing: glyphs and images ----

// A glyph record (its bytes 4 to 7 hold its length) at (x, y).
INT pdl_DrawDataFont(OutputChannel *channel, FLOAT x, FLOAT y, DWORD glyphId, const void *glyph);
// Accepts and discards a font definition: 0, or -1 when out of memory.
INT pdl_DropFontDefinition(OutputChannel *channel, WORD first, WORD second, DWORD value);
// Begins an image whose data follows through pdl_AddImageData (mask bytes,
// then image bytes); without data the library is called at once. A begin
// while an image is pending drops that image and fails.
INT pdl_BeginImage(OutputChannel *channel, const ImageHeader *header);
INT pdl_BeginImageMask(OutputChannel *channel, const ImageMaskHeader *header);
// Appends data to the pending image; the library is called when the announced
// length is complete (its result answered), 0 while data is missing, -1
// without a pending image or for data past the announced length (the image
// is dropped).
INT pdl_AddImageData(OutputChannel *channel, const BYTE *bytes, DWORD length);
// An image or mask with all of its data at once (for the display-list player).
INT pdl_DrawImage(OutputChannel *channel, const ImageHeader *header, const BYTE *mask, const BYTE *image);
INT pdl_DrawImageMask(OutputChannel *channel, const ImageMaskHeader *header, const BYTE *data);
