// The services of the job pipeline that the drawing calls: opening the page a
// drawing call lands on, the overlay passes, the sheet's colour state and the
// colour census, the page transform, and the width reader over a device font's
// metrics block. The drawing reaches the job through this header only; the job
// records themselves come with the device record (gdv.h).
#pragma once

#include "gdv.h"

// ---- the page ----

// Opens the page a drawing call lands on: the first page-opening call begins
// the first page (the job start goes out), each opening begins a side when
// none is active; a failure aborts the job.
INT job_EnsurePageOpen(Pdev *pdev);

// A page transform, row vectors: (x, y) goes to (x m11 + y m21 + dx, x m12 + y m22 + dy).
// It maps the logical page (device dots, origin at the top-left corner of its
// printable area, y down) onto the sheet (device dots, y down).
typedef struct PageTransform {
    float m11, m12, m21, m22, dx, dy;
} PageTransform;
static_assert(sizeof(PageTransform) == 24);

// Sets the device axis, or keeps it as a store record while capturing; 0, or
// -1 when the command layer or the store refused it (or for a null record).
// Nothing (0) before the first page has begun or outside a side.
INT job_EmitPageTransform(Pdev *pdev, const PageTransform *transform);

// ---- overlay passes ----

// 1 during a stamp pass of a job with a stamp, else 0.
INT job_IsStampPass(const Pdev *pdev);
// 1 when the current drawing must ignore the clip (an annotation pass, or the
// stamp pass of a once-per-sheet stamp), else 0.
INT job_IsUnclippedPass(const Pdev *pdev);
// The stamp-pattern option during a stamp pass with a stamp, else 0.
INT job_UsesStampPattern(const Pdev *pdev);

// ---- sheet colour ----

// 0 while a side is active and its colour is undecided, else 1 (0 for a null record).
INT job_IsSheetColourKnown(const Pdev *pdev);
// 1 while the colour is undecided and near-grey colours do not count as grey.
INT job_WantsExactGray(const Pdev *pdev);
// Decides the undecided side as colour; -1 when it was decided.
INT job_MarkSheetColour(Pdev *pdev);
// Adds the colours of packed rows of 1, 4, 8 or 24 bits per pixel. An indexed
// pixel beyond the palette's paletteCount entries turns the census off.
INT job_CountRowColours(ColourCensus *census, const BYTE *rows, INT width, INT height, INT bitsPerPixel, INT colourFlag,
                        const BYTE *palette, DWORD paletteCount);

// ---- width reader ----

// The reader over a font record's metrics block, from 6 bytes into it; every
// offset is checked against the block, and a read outside it marks the table
// bad and reads as 0. Widths are in thousandths of the font size.
typedef struct WidthTable {
    const BYTE *base;   // the metrics block + 6
    DWORD size;         // bytes from base
    INT bad;            // 1 once a read fell outside the block
    BYTE deviceFlag;    // bit 0 of byte 24
    WORD averageWidth;  // u16 at 25
    BYTE firstCode;     // byte 29
    BYTE lastCode;      // byte 30
    WORD value35;       // u16 at 35
    WORD nameOffset;    // u16 at 39: two zero-terminated names
    WORD value53;       // u16 at 53 (81 when 0)
    WORD singleWidths;  // u16 at 57: u16 a code from firstCode; 0 none
    INT fontId;         // the hexadecimal text at u16 at 73; -1 when not hexadecimal
    WORD extension;     // u16 at 77: the double-byte extension; 0 none
    DWORD rangeWidths;  // the range-width list, 0 none
    DWORD rangeTables;  // the range-table list, 0 none
    DWORD pairs;        // the pair list, 0 none
} WidthTable;

// Where the reader's fields lie, from base.
#define WIDTH_AT_FLAG 24u
#define WIDTH_AT_AVERAGE 25u
#define WIDTH_AT_FIRST 29u
#define WIDTH_AT_LAST 30u
#define WIDTH_AT_35 35u
#define WIDTH_AT_NAMES 39u
#define WIDTH_AT_53 53u
#define WIDTH_AT_SINGLE 57u
#define WIDTH_AT_FONT_ID 73u
#define WIDTH_AT_EXTENSION 77u
// The extension's u32 offsets, from its start.
#define WIDTH_EXT_RANGES 6u
#define WIDTH_EXT_TABLES 10u
#define WIDTH_EXT_PAIRS 14u
// The least metrics block the reader takes: the 6 leading bytes and the fields.
#define WIDTH_METRICS_MIN (6u + WIDTH_AT_EXTENSION + 2u)

// Opens the reader over metrics (size bytes); -1 for a null or short block
// (the table is then bad and every width -1).
INT fax_OpenWidthTable(const BYTE *metrics, WidthTable *table, DWORD size);
// The width of code c: a single-byte code from its table, a double-byte code
// from the pair list, the range widths or the range tables; -1 when none has it.
INT fax_GetCharWidth(WidthTable *table, DWORD code);
// The width to use for a code without one: the table's average width, or
// when that is 0 the rounded mean of the single-byte widths; 0 when neither.
INT fax_AverageWidth(WidthTable *table);
