// Page capture and replays, booklet and poster imposition.
//
// Jobs that need the whole document (or a whole sheet side) before a sheet
// can go out capture each side into the page store as one stored page:
// drawing commands as display-list bytes, the page commands as tagged
// records. The replays play the stored pages back through the display-list
// player in the order and number the job asks for, applying, changing or
// skipping the records. The imposition part says which stored page goes on
// which half of which booklet sheet and how a poster page is cut into tiles.
//
// Every step answers 0 or -1 unless its line says otherwise; the steps of one
// operation run one after another and their results are ORed.
#pragma once

#include "gdv.h"
#include "job.h"

#include <cstddef>

// ---- the capture word (JobState::capture) ----

#define CAPTURE_STORE_OPEN 0x8000u  // the page store is open
#define CAPTURE_PAGE 0x1u           // a side is being captured
#define CAPTURE_KEEP 0x2u           // the captured side is kept for the end of the document
#define CAPTURE_SETUP 0x4u          // page setups become records
#define CAPTURE_SHOW 0x8u           // show pages become records
#define CAPTURE_END 0x10u           // end pages become records
#define CAPTURE_TRANSFORM 0x20u     // page transforms become records
#define CAPTURE_KIND_BITS 0x3Eu

// Capture kinds: the bits given when a side's capture begins.
#define CAPTURE_KIND_HELD 6u     // held sides, and the blank backs of held sheets
#define CAPTURE_KIND_BOOKLET 62u // booklet sides: every page command a record
#define CAPTURE_KIND_POSTER 38u  // poster pages: setups and transforms records
#define CAPTURE_KIND_COLOUR 4u   // a side captured only to decide its colour

// Replay flags: which records a replay applies; the others are read and skipped.
#define REPLAY_SETUP 0x1u
#define REPLAY_SHOW 0x2u
#define REPLAY_END 0x4u
#define REPLAY_TRANSFORM 0x8u  // combined with a cell transform

// Growth of the job's store and of a store for one side.
#define JOB_STORE_GROWTH 80u
#define JOB_SIDE_STORE_GROWTH 1u

// The buffer the display-list player replays a stored page with.
#define JOB_REPLAY_BUFFER 1024u

// An other-page argument (or page number) at or above this means none.
#define JOB_NO_PAGE 0x8000
// A booklet position without a page.
#define JOB_BOOKLET_BLANK (-100)

// What the store keeps about each stored page, in memory.
typedef struct StoredPageInfo {
    JobPaperRecord paper;  // the page geometry's paper as the capture began
    INT landscape;
    ColourCensus census;   // the side's census as its capture ended
    INT sheetColour;       // the side's colour as its capture ended
} StoredPageInfo;
static_assert(sizeof(StoredPageInfo) == 116);
static_assert(offsetof(StoredPageInfo, census) == 36);
static_assert(offsetof(StoredPageInfo, sheetColour) == 112);

// ---- capture ----

INT job_OpenPageStore(Pdev *pdev, WORD firstPage, WORD growth);
INT job_BeginPageCapture(Pdev *pdev, WORD page, INT colour, DWORD kind, DWORD censusOn, WORD censusMax,
                         DWORD censusMode);
INT job_EndPageCapture(Pdev *pdev, WORD page);
// job_EndPageCapture when a side is being captured, else 0.
INT job_EndCaptureIfActive(Pdev *pdev, WORD page);
// 0 without a store; -1 while a side is captured; else the store is closed
// (its work file deleted) and the capture word cleared.
INT job_ClosePageStore(Pdev *pdev);
INT job_SetStoredPageGeometry(Pdev *pdev, WORD page);
INT job_GetStoredPageGeometry(Pdev *pdev, WORD page, JobPaperRecord *paper, INT *landscape);

// The side starters of job_BeginSide and the enders of job_EndSide.
INT job_CaptureHeldSide(Pdev *pdev);
INT job_CaptureSheetSide(Pdev *pdev);
INT job_CapturePosterSide(Pdev *pdev);
INT job_OpenBookletStore(Pdev *pdev);
INT job_CaptureBookletSide(Pdev *pdev);
INT job_EndHeldSide(Pdev *pdev);
INT job_EndBookletSide(Pdev *pdev);
INT job_EndPosterSide(Pdev *pdev);
INT job_ReplayHeldSheet(Pdev *pdev);
// A side captured only for its colour, once the colour is known: replayed
// now, and the rest of the side goes straight to the device. Always 0.
INT job_CheckEarlyReplay(Pdev *pdev);
INT job_ReplayCapturedSheet(Pdev *pdev);
// Ends a capture and closes the store of a job that goes no further (an
// abort): the work file holds the document and must not stay on disk.
INT job_DropPageStore(Pdev *pdev);

// ---- replays ----

// Decides the colour of a side made of page and other (JOB_NO_PAGE or above:
// none) and the colour kind of its page setup.
INT job_DecideSheetColour(Pdev *pdev, INT page, INT other, INT fixed, BYTE *kind);
INT job_ReplaySheet(Pdev *pdev, INT page, DWORD flags, const PageTransform *cell, INT other, INT fixed,
                    INT trayCode);
INT job_ReplayStoredPage(Pdev *pdev, INT page, DWORD flags, BYTE kind, const PageTransform *cell, INT trayCode);
// A stored page-setup record (payload of length bytes) applied or skipped.
INT job_ReplayPageSetup(Pdev *pdev, const void *payload, WORD length, INT apply, BYTE kind, INT trayCode);
// A stored transform record applied with the cell transform.
INT job_ReplayTransform(Pdev *pdev, const void *payload, WORD length, INT apply, const PageTransform *cell);
INT job_ReplayPages(Pdev *pdev);
INT job_ReplayCopies(Pdev *pdev);
INT job_ReplayPoster(Pdev *pdev, INT page);
INT job_ReplayBooklet(Pdev *pdev);
INT job_ReplayBookletIfHeld(Pdev *pdev);
INT job_ReplayBookletRange(Pdev *pdev, INT first, INT last);
INT job_FaxBroadcast(Pdev *pdev);
INT job_ReplayJobCopy(Pdev *pdev);

// ---- imposition ----

// One page of a booklet side, as the booklet transform needs it; lengths in dots.
typedef struct BookletSide {
    float paperWidth, paperHeight;
    float printableLeft, printableBottom, printableRight, printableTop;
    INT paperLandscape;
    float outputWidth, outputHeight;
    float areaLeft, areaBottom, areaRight, areaTop;
    INT reserved;
    INT layoutLandscape;
    float marginLeft, marginRight, marginTop, marginBottom;
    INT alignment;
    WORD xResolution, yResolution;
    float bookletGutter;
    INT firstHalf;      // 1: the half next to the output area's bottom
    INT bindingTurned;  // 1 when the booklet binding is 2
    BYTE turnMode;
    INT gutterShrinks;
    INT shiftMode;
    float shiftX, shiftY;
} BookletSide;

// The poster transform and the walk over its tiles.
typedef struct PosterFrame {
    PageTransform transform;
    float tileWidth, tileHeight;
    WORD columns, rows;
    INT rowMajor;
    SHORT firstColumn, lastColumn, lastRow, columnStep, firstRow, rowStep;
} PosterFrame;

// A stored page's side record: page geometry copy with the stored geometry.
INT job_BuildBookletSide(BookletSide *side, const JobOptions *options, const PageGeometry *geometry, INT half,
                         INT turned, INT page);
// The page number at a position (0 or 1) of booklet side i, or JOB_BOOKLET_BLANK.
INT job_BookletPageOnSide(INT first, INT last, INT side, INT binding, INT position, INT order, INT cover);
// 1 when the pages fill a section, 2 otherwise; fewer than 1 sheet a section counts as 2.
INT job_BookletSectionDue(INT first, INT last, INT sheets, INT cover);
// One section of a booklet: its first and last page.
typedef struct BookletSection {
    WORD first, last;
} BookletSection;
// With sections null, the number of sections; else fills them (the last
// section first with reverse) and answers 0. A page count below 1 has no
// sections; fewer than 1 sheet a section counts as 2.
INT job_SplitBookletSections(INT count, INT reverse, INT sheets, BookletSection *sections);
INT job_BookletPageTransform(PageTransform *result, const BookletSide *side);
INT job_PosterFrame(const PageGeometry *geometry, PosterFrame *frame);
INT job_PosterTileTransform(PageTransform *result, const PosterFrame *frame, INT tile);
// The cut marks of a poster tile, drawn through the command layer.
INT job_DrawPosterMarks(Pdev *pdev);
// One line in whole dots (sent as 28.4 fixed point).
INT job_DrawLine(Pdev *pdev, INT x0, INT y0, INT x1, INT y1);

// ---- the fax steps the broadcast calls ----

// The record one recipient's cover page is built from: the recipient entry,
// then the list's subject and message.
#define FAX_RECIPIENT_BYTES 2166u
struct FaxRecipient;
// Fills the record for recipient index; -1 when no list is held or the
// index is not below the count.
INT fax_GetRecipient(Pdev *pdev, DWORD index, FaxRecipient *recipient);
// The whole cover page of a recipient.
INT fax_EmitCoverPage(Pdev *pdev, const FaxRecipient *recipient);
// The number of recipients of the list held (0 without one).
DWORD fax_GetRecipientCount(Pdev *pdev);
