// The graphics module's device record (Pdev), its flags and paper frames, the
// entry-point bodies' helpers, the paper resolution and device information.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "ddd.h"
#include "itm.h"
#include "itm_ids.h"
#include "pesc.h"
#include "job/job_rec.h"

#define PDEV_MAGIC 0x51564444u

// Device flags (the only bits of Pdev::flags).
#define PDEV_DOC_STARTED 0x4u           // DrvStartDoc .. DrvEndDoc
#define PDEV_JOB_FAILED 0x8u            // a DrvStartDoc failed; stays for the record's life
#define PDEV_PAGE_STARTED 0x4000u       // a DrvStartPage came in this document
#define PDEV_PAGE_OPEN 0x8000u          // between DrvStartPage and DrvSendPage
#define PDEV_AFTER_RESET 0x100000u      // made by DrvResetPDEV, until the next page or the end
#define PDEV_OUTPUT_SUPPRESSED 0x200000u // drawing is swallowed; never set by the frame

// Internal unit: 1/18432 inch.
#define GDV_UNITS_PER_INCH 18432

// A paper as laid out or printed; lengths in the internal unit, measured from
// the paper's top-left corner.
typedef struct PaperFrame {
    WCHAR name[32];
    DWORD left, top, right, bottom;  // printable rectangle (right and bottom are positions)
    DWORD width, height;             // paper size
    DWORD landscape;                 // 1 when turned for landscape (page paper only)
    DWORD source;                    // 1 when taken from the model's default paper
    PaperRecord *modelPaper;         // the model paper it came from, or null; freed with the record
} PaperFrame;
static_assert(offsetof(PaperFrame, left) == 64);
static_assert(offsetof(PaperFrame, modelPaper) == 96);

struct OutputChannel;
struct FaxRecipientList;
struct CommandLayer;
struct ImageQueue;
struct ColourContext;

// The device record of one device context; on its own heap, which it names.
typedef struct Pdev {
    DWORD headMagic;
    DocumentSettings settings;
    DeviceSettings *deviceSettings;
    HANDLE heap;
    HANDLE printer;
    DWORD effectiveResolution;
    DWORD copyCount;
    HDEV engineDevice;
    HSURF surface;
    HPALETTE palette;
    DWORD flags;
    PaperFrame pagePaper;
    PaperFrame outputPaper;
    ModelFile *mainFile;
    ModelFile *linkedFile;
    void *deviceFonts;
    DWORD deviceFontCount;
    void *deviceFaceLists;
    OutputChannel *channel;
    JobOptions jobOptions;
    PageGeometry pageGeometry;
    JobState jobState;
    void *jobInfo;
    FaxRecipientList *faxList;
    DWORD faxModel, faxQueue, faxCover, faxBroadcast;
    DWORD faxCoverKind;         // FAX_COVER_* (job/fax.h)
    WORD faxRecipients;         // setting 380
    JobPaperRecord faxCoverPaper;  // the output paper saved for a broadcast's cover pages
    BYTE faxCoverPaperCode;
    FLOAT faxCoverPaperSize[2];
    DWORD uiAttached;
    AppEscapeSession appEscape;
    CommandLayer *commandLayer;
    ImageQueue *imageQueue;
    ColourContext *colourContext;
    void *imageWorkFile;
    DWORD jobId, jobIdHigh;
    void *jobLog;
    void *rotationBuffer;
    void *headerTable;
    DocumentSettings snapshot;
    BYTE extraBlock[2112];
    DWORD appDataSize;
    void *appData;
    void *extraBlob;
    // The device clip as the drawing code last sent it (draw/drw_clip.cpp):
    // DRW_CLIP_NONE, _RECT, _PATH or _RESET_PENDING; the rectangle (left, top,
    // right, bottom in device units) in the rectangle state, the path copy on
    // the record's heap with its byte size and record count in the path state.
    DWORD clipState;
    INT clipRect[4];
    struct ClipPathRecord *clipPath;
    DWORD clipPathBytes, clipPathRecords;
    // The classification of the last colour the census looked at, read by the chains.
    DWORD lastClass;
    DWORD tailMagic;
} Pdev;

// A brush as DrvRealizeBrush leaves it for the drawing code (BRUSHOBJ_pvGetRbrush):
// a 40-byte head, for a pattern its rows from the top each padded to 4 bytes,
// then the translation's colour table of 32-bit entries.
typedef struct RealizedBrush {
    INT width, height;     // pattern pixels (0 for a hatch)
    DWORD format;          // BMF_1BPP, BMF_4BPP, BMF_8BPP or BMF_24BPP (16, 24 and 32 bits converted)
    DWORD flags;           // the pattern's bitmap flags with BMF_TOPDOWN
    DWORD paletteEntries;  // colour-table entries (0 without an XO_TABLE translation)
    DWORD paletteOffset;   // byte offset of the colour table: 40 + the bits
    DWORD hatch;           // 0-5 a standard hatch, 6 and above a pattern
    DWORD rowBytes;        // bytes of one stored row
    DWORD bitsBytes;       // rowBytes x height
    DWORD reserved;
} RealizedBrush;
static_assert(sizeof(RealizedBrush) == 40);
static_assert(offsetof(RealizedBrush, format) == 8);
static_assert(offsetof(RealizedBrush, paletteOffset) == 20);
static_assert(offsetof(RealizedBrush, hatch) == 24);
#define GDV_BRUSH_HEAD 40u
// The largest realization asked of BRUSHOBJ_pvAllocRbrush (its size is a ULONG).
#define GDV_BRUSH_MAX_BYTES 0xFFFFFFFFull

// The body of DrvRealizeBrush: the pattern (or a hatch's colours) as a
// RealizedBrush allocated with BRUSHOBJ_pvAllocRbrush and kept in the brush.
BOOL gdv_RealizeBrush(BRUSHOBJ *brush, SURFOBJ *target, SURFOBJ *pattern, SURFOBJ *mask, XLATEOBJ *xlate,
                      ULONG hatch);

// True for a record whose head and tail words are PDEV_MAGIC.
bool gdv_IsValidPdev(const Pdev *pdev);
// An empty hook the document calls and the display-list player call with a message.
void gdv_TraceHook(Pdev *pdev, ...);

// Setting values over the record's settings and device settings.
WORD gdv_GetModelValue(Pdev *pdev, WORD item);
DWORD gdv_GetModelDword(Pdev *pdev, WORD item);
const WCHAR *gdv_GetModelString(Pdev *pdev, WORD item);

// The default glyph set, process-wide; FALSE when it cannot be made.
BOOL gdv_CreateDefaultGlyphSet();
const FD_GLYPHSET *gdv_DefaultGlyphSet();
// Frees the cached glyph sets.
void gdv_FreeGlyphSets();

// ---- papers, units and device information (gdv_paper.cpp, gdv_info.cpp) ----

// Unit conversions (single precision, truncated toward zero).
INT gdv_MicronsToUnits(INT microns);
INT gdv_UnitsToMicrons(INT units);
INT gdv_UnitsToPixels(INT units, INT dpi);
INT gdv_TenthsToUnits(INT tenths);
INT gdv_UnitsToTenths(INT units);
INT gdv_FormToTenths(INT value);

// Resolves the page paper, the output paper and the landscape turn of the
// record's DEVMODE; FALSE on a lookup error, a missing form or paper, or no memory.
BOOL gdv_ResolvePaper(Pdev *pdev);
// Fills the output paper again from the model's default paper (as the paper
// region decides it); FALSE when that paper cannot be had.
BOOL gdv_FillOutputFromDefault(Pdev *pdev);
// Turns a portrait frame for landscape.
void gdv_TurnLandscape(PaperFrame *frame);
// Fills a frame from a model paper (name, size, margins; none with setting 383).
void gdv_FillFrameFromPaper(Pdev *pdev, PaperFrame *frame, PaperRecord *paper);

// Fill at most size bytes of the caller's GDIINFO and DEVINFO.
BOOL gdv_FillGdiInfo(Pdev *pdev, const MarginTrailer *trailer, ULONG size, void *buffer);
BOOL gdv_FillDevInfo(Pdev *pdev, ULONG size, void *buffer);
// The halftone pattern size of a resolution.
ULONG gdv_HalftonePatternSize(ULONG dpi);
// The device's colour information.
extern const COLORINFO gdv_ColorInfo;

// ---- locks and record lifetime (gdv_pdev.cpp) ----

// Makes and deletes the model-load lock.
void gdv_CreateLocks();
void gdv_DeleteLocks();
// Frees a record with its heap (device settings, model files, paper records).
void gdv_FreePdev(Pdev *pdev);
