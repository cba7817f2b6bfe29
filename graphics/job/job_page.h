// The values of the per-page commands: the colour kind, tray code, paper
// code and paper size of a page setup, the page mode they set, the stored
// page-setup record and the copy of a page transform. Pure lookups over the
// job options, the job state, the page geometry and the model description;
// the commands that send them are the sequencer's.
#pragma once

#include "gdv.h"
#include "job.h"
#include "och.h"

// Colour kinds of a page setup.
#define JOB_PAGE_KIND_MONOCHROME 1
#define JOB_PAGE_KIND_COLOUR 2
#define JOB_PAGE_KIND_BLANK_FIXED 3  // a blank page of a job with a fixed colour mode

// JobState::pageMode: a page the application draws; a blank page before and
// from the stream version that marks blank pages to the device.
#define JOB_PAGE_MODE_DRAWN 2
#define JOB_PAGE_MODE_BLANK_SHOWN 1  // the device is sent a show page for it
#define JOB_PAGE_MODE_BLANK 0        // the device makes it from the page setup
#define JOB_STREAM_BLANK_PAGES 0x1020000u

// The library's paper code of a size the user typed.
#define JOB_PAPER_CODE_CUSTOM 255u

// What a blank back side is asked for: a side that completes a sheet, a
// separator sheet's back, and the end of the document.
#define JOB_BACK_PLAIN 0
#define JOB_BACK_SEPARATOR 1
#define JOB_BACK_END 2
// From this stream version the device makes the blank backs of separators
// and of driver-collated copies itself.
#define JOB_STREAM_DEVICE_BACKS 0x1010903u

// The values of one page setup.
typedef struct JobPageSetup {
    WORD colourKind;     // JOB_PAGE_KIND_*
    BYTE trayCode;       // the tray's library code
    BYTE paperCode;      // the output paper's library code
    FLOAT paperSize[2];  // the output paper's width and height in millimetres
} JobPageSetup;

// The colour kind of a drawn page: 2 for colour jobs, 1 for monochrome ones,
// and for automatic colour the side's decision (undecided and monochrome 1,
// colour 2; -1 for any other). Sets pageMode to 2.
INT job_GetPageKind(Pdev *pdev);
// The colour kind of a blank page: 3 with a fixed colour mode, else 1. Sets
// pageMode to 1 below stream version 0x1020000, else 0.
INT job_GetBlankPageKind(Pdev *pdev);
// The low byte of the tray's source record's library code; 0, or -1 when the
// model has no source record of the tray. pageTray becomes the tray in any case.
INT job_GetTrayCode(Pdev *pdev, SHORT tray, BYTE *code);
// The paper size of the record in millimetres and the low byte of the output
// paper's model library code (0 without a model paper record); -1 when the
// model paper gives no size or no largest size, or a size range that is not
// the custom code.
INT job_GetPaperCode(Pdev *pdev, const JobPaperRecord *paper, BYTE *code, FLOAT size[2]);
// 1 when a duplex job must print a blank back side of the kind, else 0: a
// separator's back when its tray can print one; otherwise only when the next
// side is a back side its tray and paper can print and the job is no
// booklet, with reverse order, or at the end of a driver-collated job below
// stream version 0x1010903.
INT job_NeedsBlankBack(Pdev *pdev, INT kind);
// The pen of the cut marks and cell frames: a quarter point at the page's
// resolution in each direction (600 dpi for a resolution of 0), whole dots.
typedef struct JobMarkPen {
    INT dotsX, dotsY;    // the quarter point, truncated
    INT lineWidth;       // (dotsX + dotsY + 1) / 2
    INT insetX, insetY;  // half the pen, rounded up: a line this far inside an edge stays inside it
} JobMarkPen;
INT job_GetMarkPen(const PageGeometry *geometry, JobMarkPen *pen);
// The whole pen of the cut marks (dashed) and of the cell frames (solid):
// width, cap 2, join 2, the line type, draw mode 1, ROP 13 and black, set
// through the command layer whatever the page drew last; -1 when one fails.
INT job_SetMarkPen(Pdev *pdev, const JobMarkPen *pen, INT dashed);

// A line in whole dots on the sheet, y down.
typedef struct JobLine {
    INT x0, y0, x1, y1;
} JobLine;
// The four lines of each of the first cells frames of the current side,
// each cell's frame inset by half the pen from the cell: the number of lines
// written (4 a cell), or -1 when lines has room for fewer than 4 x cells or a
// cell cannot be placed.
INT job_CellFrameLines(Pdev *pdev, INT cells, JobLine *lines, INT capacity);

// Copies the six values of a transform; -1 for a null argument.
INT job_CopyTransform(const PageTransform *from, PageTransform *to);

// The page setup of a new side: the drawn page's kind, the side's tray and
// the output paper; -1 unless the first page has begun, else the OR of the
// three lookups (the values found are filled in all the same).
INT job_GetSidePageSetup(Pdev *pdev, JobPageSetup *setup);
// The page setup of a blank page from the tray; the OR of the three lookups.
INT job_GetBlankPageSetup(Pdev *pdev, SHORT tray, JobPageSetup *setup);
// The stored page-setup record of a page setup: its values, the output paper
// record, pageTray, pageMode and sideOfSheet; 0/-1.
INT job_FillStorePageSetup(const Pdev *pdev, const JobPageSetup *setup, StorePageSetup *record);
