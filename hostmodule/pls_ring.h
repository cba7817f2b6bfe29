// The page ring: ten slots of parsed 600-dpi one-bit pages, their sizes and
// raster buffers, copies, slip sheets, collated replays from temporary page
// files and the grouping of pages into duplex sheets.
#pragma once

#include "hst.h"

#include <cstddef>

// One parsed page. Written as is at the head of a temporary page file, so the
// layout is fixed (little-endian; the pointer is meaningless in a file).
struct PageSlot {
    INT ready;                 // 1 when the page is complete and may be sent
    BYTE orientation;          // 0 portrait, 1 landscape
    BYTE paperId;              // paper identifier of the stream (initially 2)
    BYTE attr93;               // attribute 0x93 value, sent in the page setup
    BYTE side;                 // duplex side within its group: 0 simplex, 1 to 4
    SHORT customWidth;         // custom size in the custom unit
    SHORT customHeight;
    BYTE customUnit;           // 0 inch, 1 mm, other 0.1 mm
    BYTE compression;          // 3: lines come in the module's line encoding
    SHORT attr97a;             // first value of attribute 0x97
    WORD width;                // dots at 600 dpi, a multiple of 64
    SHORT attr97b;             // second value of attribute 0x97
    WORD height;               // dots = raster lines
    SHORT one22;               // always 1
    SHORT one24;               // always 1
    BYTE source;               // 0, 1, 255 automatic, 64 on later duplex sides
    BYTE paperCode;            // internal paper code
    SHORT widthMm;             // custom size in mm (0 for table papers)
    SHORT heightMm;
    BYTE firstSide;            // 0x80 on the first sheet side of a duplex group
    BYTE mediaType;            // 0 to 2; 2 transparency before a slip sheet
    BYTE copies;               // 1 to 255
    BYTE notLast;              // 1 on every side of a duplex group but the last
    BYTE grouping;             // 0 simplex, 1 two-page sheet, 2 four-page group
    BYTE job;                  // job ring index of the job the page belongs to
    BYTE reserved[2];
    BYTE *raster;              // encoded raster lines
    DWORD rasterBytes;         // bytes of encoded lines stored
    WORD bytesPerLine;         // (width - 1) / 8 + 1
    WORD lines;                // raster lines stored
};
static_assert(sizeof(PageSlot) == 56);
static_assert(offsetof(PageSlot, customWidth) == 8);
static_assert(offsetof(PageSlot, width) == 16);
static_assert(offsetof(PageSlot, height) == 20);
static_assert(offsetof(PageSlot, source) == 26);
static_assert(offsetof(PageSlot, widthMm) == 28);
static_assert(offsetof(PageSlot, firstSide) == 32);
static_assert(offsetof(PageSlot, grouping) == 36);
static_assert(offsetof(PageSlot, job) == 37);
static_assert(offsetof(PageSlot, raster) == 40);
static_assert(offsetof(PageSlot, rasterBytes) == 48);
static_assert(offsetof(PageSlot, bytesPerLine) == 52);
static_assert(offsetof(PageSlot, lines) == 54);

// Replay-busy values: 1 while a replay is pending (cleared when it is done),
// PLS_PARSER_HELD while the worker holds PYX_Write out for a clean-up (a
// replay that ends meanwhile leaves it; pls_ResetParser clears it).
#define PLS_PARSER_HELD 2

// Paper codes.
#define PLS_PAPER_DEFAULT 5        // taken when a page's paper cannot be had
#define PLS_PAPER_CUSTOM 49
// Largest custom page side in dots (a multiple of 64): a page buffer stays
// within some tens of megabytes however large a size the stream asks for.
#define PLS_MAX_DOTS 14080u
#define PLS_MAX_LINE_BYTES ((PLS_MAX_DOTS - 1) / 8 + 1)
// USTATUS DEVICE code of a temporary page file that could not be written or read.
#define PLS_TEMP_FILE_CODE 32002
// Folder of the host module under which each handle keeps its temporary page files.
#define PLS_TEMP_ROOT TEXT("c:\\tarvek")

// One row of the paper table: internal code, size in dots, duplex class.
struct PaperRow {
    INT code;
    WORD width;
    WORD height;
    BYTE duplexClass;
};
// The row of an internal paper code, or NULL.
const PaperRow *pls_FindPaper(INT code);
// Internal code of a stream paper identifier in an orientation; -1 when the
// identifier is no key of the map or the paper is not available that way.
INT pls_MapPaperId(INT id, INT landscape);

// Takes the slot at the parser page index for a new page of the current job;
// 0 when that slot is taken or memory fails.
INT pls_AllocPageSlot(HostContext *context);
// Frees the slot at index with its raster buffer; the entry becomes empty.
void pls_FreePageSlot(HostContext *context, DWORD index);
// Number of empty ring entries.
INT pls_CountFreeSlots(HostContext *context);
// Frees all ten slots; parser, send and printed indexes to 0.
void pls_FreeAllPages(HostContext *context);
// Frees a page record held outside the ring, with its raster buffer.
void pls_FreePage(PageSlot *page);
// A copy of a page with its own raster buffer (owner: the caller, freed with
// pls_FreePage); NULL without memory.
PageSlot *pls_CopyPage(const PageSlot *page);

// Fixes the code and size in dots of the page at the parser page index, and
// for duplex the job's short-edge state.
void pls_ResolvePageSize(HostContext *context);
// Size in dots (and mm) of a custom size in its unit: 1 and the sizes, or 0
// when a side is zero or beyond PLS_MAX_DOTS. Products are in 64 bits.
INT pls_CustomSize(DWORD width, DWORD height, INT unit, WORD *widthDots, WORD *heightDots, SHORT *widthMm,
                   SHORT *heightMm);
// Makes the raster buffer of the current page: room for every line in its
// longest encoding. 0 when one exists already or memory fails.
INT pls_AllocRaster(HostContext *context);
// Bytes a raster buffer of a page with these line bytes and lines needs.
ULONGLONG pls_RasterCapacity(DWORD bytesPerLine, DWORD height);
// Duplex class 0, 1 or 2 of a page.
INT pls_DuplexClass(const PageSlot *page);
// Nonzero when two pages are on the same paper (custom: same mm size).
INT pls_SamePaper(const PageSlot *a, const PageSlot *b);

// Appends count blank lines to the current page, up to its height.
void pls_FillBlankLines(HostContext *context, DWORD count);

// Page end and job end of the byte code.
void pls_EndPage(HostContext *context);
void pls_EndJob(HostContext *context);
// A job cut off by a universal exit (or a new job) in its middle: drops the
// page being parsed, makes ready the pages waiting for a duplex partner or for
// their copies, and deletes the job's temporary page files; no replay starts.
void pls_AbortJob(HostContext *context);

// Duplex steps.
void pls_DuplexPageEnd(HostContext *context);
void pls_PairDuplexPages(HostContext *context);
void pls_DuplexCopies(HostContext *context);
void pls_JobEndCopies(HostContext *context);

// Replays: 1 when done or nothing to do, 0 when the ring is full.
INT pls_ReplayCopies(HostContext *context);
INT pls_ReplayPair(HostContext *context);
INT pls_ReplayCollated(HostContext *context);
// Runs the pending replay under the ring lock (the worker calls it after it
// frees slots); 1 when none is left pending.
INT pls_RunReplay(HostContext *context);

// The worker's side: the page at the send index when it is ready, else NULL;
// the send index moved on once it is sent; the oldest slot freed once the
// printer reports it printed, and the pending replay run into the room.
PageSlot *pls_PageToSend(HostContext *context);
void pls_PageSent(HostContext *context);
void pls_PagePrinted(HostContext *context);

// Temporary page files "temp%04d.tmp" in the handle's own folder.
INT pls_WritePageTempFile(HostContext *context, const PageSlot *page, DWORD number);
// Reads file number into page (its raster buffer made here); the header and
// size are checked against each other. Deletes the file when asked.
INT pls_ReadPageTempFile(HostContext *context, PageSlot *page, DWORD number, BOOL remove);
// Ends the replay in progress: frees its held pages and deletes the temporary
// page files; replay state 0. Replay-busy is left to the caller.
void pls_DeleteTempPages(HostContext *context);
// Everything of the ring at handle close: replay, pages, temporary folder.
void pls_FreeRing(HostContext *context);

// Stream mode, operator, nesting and replay-busy flag to 0; frees the carry-over.
void pls_ResetParser(HostContext *context);
