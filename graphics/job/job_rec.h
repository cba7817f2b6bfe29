// The job records of the device record: the job state with its JOB_* bits,
// the job options condensed from the settings, the page geometry with its
// paper records and layout part, the colour census of a sheet side, and the
// page setup a stored page carries in the page store. Only
// record definitions live here, so that the device record can hold them; the
// operations on them are declared in job.h.
#pragma once

#include <windows.h>

#include "och.h"  // the page store's record sizes

#include <cstddef>

// Bits of JobState::state.
#define JOB_OPEN 0x1u          // job_Start .. job_End or job_Abort
#define JOB_PAGE_BEGUN 0x2u    // the job settings are loaded and the first page has begun
#define JOB_SIDE_ACTIVE 0x4u   // a sheet side is open
#define JOB_PAGE_OPEN 0x8u     // a page is open for drawing
#define JOB_AFTER_RESET 0x40u  // a DrvResetPDEV came while no page was open
#define JOB_ABORTED 0x8000u    // the job was aborted; cleared only with the whole record

// Bits of JobOptions::flags.
#define JOB_OPTION_SETTINGS_LOCK 0x10u  // the settings escapes answer 1 and change nothing

// The stream versions the job options hold: device item 8205 clamped to these.
#define JOB_STREAM_LOWEST 0x3000000u
#define JOB_STREAM_HIGHEST 0x3010000u

// The most colours a census keeps; a side with more prints as colour.
#define JOB_CENSUS_SLOTS 16
#define JOB_CENSUS_MAX 15
// An empty census slot.
#define JOB_CENSUS_EMPTY 0xFFFFFFu

// The colours seen on a sheet side. Stored with each captured side, so its
// layout is fixed.
typedef struct ColourCensus {
    DWORD enabled;                    // 0 once the census gave up or was switched off
    SHORT count;                      // distinct colours so far
    WORD max;                         // at most JOB_CENSUS_MAX
    DWORD mode;                       // 0: white 0xFFFFFF is not counted; 1: white counts
    DWORD colours[JOB_CENSUS_SLOTS];  // 0x00RRGGBB, empty slots JOB_CENSUS_EMPTY
} ColourCensus;
static_assert(sizeof(ColourCensus) == 76);
static_assert(offsetof(ColourCensus, colours) == 12);

// The job state of the document; zero-filled when a document is prepared and
// moved whole by a reset.
typedef struct JobState {
    DWORD state;          // JOB_* bits
    DWORD capture;        // capture word of the page store; 0 without one
    INT sheetColour;      // current side: 0 undecided, 1 monochrome, 2 colour, 3 by application override
    ColourCensus census;  // colours seen on the current side
    WORD sheets;          // sheets completed
    WORD sides;           // sides completed; also the page store's number of the side being captured
    WORD pagesEnded;      // pages ended in the job
    WORD pagesOnSide;     // pages ended on the current side
    WORD sideOfSheet;     // 0 front, 1 back
    SHORT firstStoredPage, storedPages;
    DWORD stampPass;       // 1 while stamps are drawn
    DWORD annotationPass;  // 1 while header and footer texts are drawn
    DWORD rotateImages;    // set only when the image-rotation option is 1, which it never is
    DWORD customPaper;     // 1 when the device context's paper is a custom size
    SHORT colourCount;     // values of the current page setup
    WORD pageTray;
    INT pageMode;
    DWORD unclippedPage;  // a page of the current side was opened during an unclipped overlay pass
} JobState;

// What the job does, condensed from the settings at the start of the document
// and again when its first page begins. Moved whole by a reset.
typedef struct JobOptions {
    DWORD flags;          // JOB_OPTION_* bits
    DWORD streamVersion;  // clamped to JOB_STREAM_LOWEST..JOB_STREAM_HIGHEST
    SHORT osMajor, osMinor;
    INT colourMode;  // 0 automatic, 1 monochrome, 2 colour
    DWORD nearGrey;  // near-grey colours count as grey
    INT censusOn;
    SHORT censusMax;
    INT censusCountWhite;
    SHORT sidesPerSheet;  // 1 or 2
    WORD pagesPerSide;    // 1, 2, 4, 8, 16 or 32
    SHORT startAtEnd;     // the job start waits for the end of the document
    INT skipBlankPages;
    INT poster;
    SHORT posterTiles[2];  // 2, 3 or 4 each
    INT posterMarks;
    INT booklet;
    INT bookletKind;  // 0, 1 or 2
    SHORT bookletSheets;
    INT bookletAltOrder;
    INT coverOneSided;
    INT bktp;  // the job header's booklet line is patched at the end
    INT stampPerSheet, stampPerPage;
    INT stampOption;
    INT stampPattern;
    INT outputFollowsPaper;  // the output paper is the document's paper
    INT trayPerSide;         // the tray is chosen again at each side
    INT graphicsModeA, graphicsModeB;
    INT jobCopy;
    DWORD resetEverySide;
    INT separatorMode;  // 0 none, 1 cover, 2 separator sheet
    DWORD annotationOn;
    SHORT annotation[6];  // -1 when its switch is off
    DWORD imageRotation;  // always 0
    DWORD noMargins;
    DWORD marginMode;  // per-paper margins come with the page margins escape
    SHORT copies;
    DWORD holdPages;
    INT driverCollate;
    INT reverseOrder;
    DWORD extraHold;
    SHORT separatorTray;
    SHORT firstTray;  // the tray of the first side
    DWORD prompted;   // no job copy is saved once set
    DWORD attributeTrailer;
    WCHAR documentName[261];
    WCHAR outputName[261];
    HANDLE printer;
    ULONGLONG printerAfter;  // the 0 handed to the channel open after the handle
    ULONGLONG extraValue;
    DWORD trailingSheet, insertSheets;
    SHORT trailingTray, insertTray;
    SHORT insertBefore[20];
} JobOptions;

// A paper as the job sees it; lengths in tenths of a millimetre.
typedef struct JobPaperRecord {
    SHORT code;  // the paper code; for the page, the paper id of the page margins escape
    SHORT width, height;
    SHORT printableWidth, printableHeight;
    SHORT xOffset, yOffset;
    SHORT reserved1, reserved2;
    SHORT marginLeft, marginRight, marginTop, marginBottom;
    BYTE pad[2];
    INT duplex;  // 1 when the paper can print on both sides
} JobPaperRecord;
static_assert(sizeof(JobPaperRecord) == 32);
static_assert(offsetof(JobPaperRecord, marginLeft) == 18);
static_assert(offsetof(JobPaperRecord, duplex) == 28);

// The page setup of a stored page, written when the page begins.
typedef struct StorePageSetup {
    BYTE colourKind;
    BYTE trayCode;
    BYTE paperCode;
    BYTE reserved1;
    float paperWidth, paperHeight;  // millimetres
    JobPaperRecord outputPaper;
    WORD pageTray;
    WORD reserved2;
    INT pageMode;
    WORD sideOfSheet;
    WORD reserved3;
} StorePageSetup;
static_assert(sizeof(StorePageSetup) == STORE_PAGE_SETUP_SIZE);
static_assert(offsetof(StorePageSetup, paperWidth) == 4);
static_assert(offsetof(StorePageSetup, outputPaper) == 12);
static_assert(offsetof(StorePageSetup, pageTray) == 44);
static_assert(offsetof(StorePageSetup, pageMode) == 48);
static_assert(offsetof(StorePageSetup, sideOfSheet) == 52);

// The papers, orientation and tray of the job, and the layout settings that
// place its pages on the sheets. Moved whole by a reset.
typedef struct PageGeometry {
    JobPaperRecord paper;  // the device context's page
    INT landscape;
    JobPaperRecord outputPaper;  // the paper printed on
    // The layout part, loaded when the first page begins.
    INT turnMode;     // 0 none, 1 landscape pages, 2 portrait pages, 3 all pages (180 degrees)
    INT duplexMode;   // 0 one-sided, 1 short edge, 2 long edge
    INT bindingEdge;  // 0 none, 1 to 4
    SHORT frontGutter, backGutter;
    INT zoomOn;
    WORD zoomPercent;
    INT shrinkGutter;
    INT pageOrder;  // 0 to 6
    WORD pagesPerSheet;
    WORD columns, rows;
    INT layoutLandscape;
    INT gridTurned;
    INT sheetTurned;
    INT alignment;  // 0 to 4
    SHORT posterColumns, posterRows;
    INT shiftMode;
    SHORT shiftX, shiftY;
    INT bookletGutterOn;
    SHORT bookletGutter;
    INT bookletGutterShrinks;
    INT bookletBinding;
    SHORT tray;  // the tray of the current side
    SHORT xResolution, yResolution;
    // The page margins and paper id sent with the page margins escape.
    SHORT receivedLeft, receivedTop, receivedRight, receivedBottom;
    WORD receivedPaperId;
} PageGeometry;

// The application-escape session of a device record; moved whole by a reset.
typedef struct AppEscapeSession {
    DWORD enabled;         // 1 while applications have switched the escapes on
    DWORD version;         // the stream version offered to applications
    DWORD deviceWord;      // setting 4103
    DWORD colourModel;     // 1 when the model's colour class is 2
    WORD transferCounter;  // last image transfer id handed out (1 to 0x3FFF)
    WORD currentTransfer;  // image transfer in progress, 0 for none
    DWORD expectedBytes, receivedBytes;
    SHORT overrides[6];       // forced onto settings 295, 264, 294, 321, 296 and 16; -1 leaves one alone
    WORD colourOverrideMode;  // 0 per sheet, 1 monochrome, 2 colour
    DWORD colourOverrideActive;
    DWORD saved;          // the saved values hold the settings before the overrides
    WORD savedValues[7];  // settings 295, 264, 294, 321, 296, 16 and 270
} AppEscapeSession;
