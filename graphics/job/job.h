// The job and page sequencer as the document and page calls see them (its
// inner steps in job_seq.h), the job options, page placement, the overlay
// passes and the application escapes. The image drawing is still a seam: it
// records that it was called and succeeds unless a test has told it to fail
// (job_FailSeam).
#pragma once

#include "fax.h"  // the fax recipient list, job values and cover sheet
#include "gdv.h"
#include "job_services.h"  // what the drawing calls

#include "ddd_session.h"

#include <cstddef>
#include <string>
#include <vector>

// Document level: 0 done, -1 failed.
// A setting as a number of its own type (a SHORT sign-extended); 0 when it cannot be read.
INT job_ReadIntItem(DocumentSettings *doc, DeviceSettings *dev, WORD item);
// The same for the device record's own settings.
INT job_RecordItem(Pdev *pdev, WORD item);

INT job_PrepareDoc(Pdev *pdev, HANDLE printer);                     // clears the job state
INT job_Start(Pdev *pdev, const WCHAR *document, const WCHAR *output);  // sets JOB_OPEN
INT job_SetJobId(Pdev *pdev, DWORD jobId);
INT job_End(Pdev *pdev);       // clears JOB_OPEN and JOB_PAGE_BEGUN; -1 when aborted, not open or failed
INT job_Abort(Pdev *pdev);     // clears JOB_OPEN, sets JOB_ABORTED
INT job_Release(Pdev *pdev);   // destroys the channel, frees the job's objects, clears the state word
INT job_MarkReset(Pdev *newPdev, Pdev *oldPdev);  // sets JOB_AFTER_RESET
INT job_HasPageBegun(const Pdev *pdev);          // 1 with JOB_OPEN and JOB_PAGE_BEGUN
// Page level: the first page-opening call begins the first page (the job
// start goes out), each page opening begins a side when none is active;
// job_SendPage opens the page when none is open (an empty page still prints),
// then ends it; a failure aborts the job. job_EnsurePageOpen is in
// job_services.h.
// Opens a page: -1 when the job is aborted or not open, or a page is open.
INT job_BeginPage(Pdev *pdev);
INT job_SendPage(Pdev *pdev);
// The application-escape state of a new record.
INT job_InitAppEscapeState(Pdev *pdev);

// The application-escape session as a new record starts it (escapes off, no
// overrides, the version offered to applications); -1 and nothing changed when
// the model's colour class cannot be read or is 255.
INT job_InitAppEscapeSession(Pdev *pdev);

// ---- application escapes (job_appesc.cpp) ----

// The escapes applications that know the driver send through ExtEscape.
#define APPESC_CONTROL 4209u          // enable, disable, feature query, driver identification
#define APPESC_IMAGE 4210u            // a compressed image in pieces, passed to the device unchanged
#define APPESC_COLOUR_OVERRIDE 4211u  // the colour mode of the sheets
#define APPESC_DUPLEX_NUP 4212u       // duplex and pages per sheet
#define APPESC_DATA 4216u             // a block of data
// The 32-bit value sub-code 25989 of APPESC_CONTROL answers, by which
// applications recognise this driver ("BRNA" in its four bytes, high first).
#define APPESC_DRIVER_IDENTIFICATION 0x42524E41u
#define APPESC_SUB_IDENTIFY 25989u

// One feature applications may ask for: the escape that serves it, the least
// version it needs, and the words its answer carries.
typedef struct AppEscapeRow {
    WORD feature;
    WORD escape;
    DWORD minimumVersion;
    DWORD flags;
    DWORD word3;
    DWORD word4;
} AppEscapeRow;
#define APPESC_TABLE_ROWS 7
extern const AppEscapeRow AppEscapeTable[APPESC_TABLE_ROWS];

// The control input (APPESC_CONTROL, APPESC_DUPLEX_NUP): size field 8, sub-code, value.
#pragma pack(push, 1)
typedef struct AppEscapeControl {
    DWORD size;
    WORD subCode;
    WORD value;
} AppEscapeControl;
// The answer of a feature query.
typedef struct AppEscapeFeature {
    DWORD size;  // 18
    WORD escape;
    DWORD flags;
    DWORD word3;
    DWORD word4;
} AppEscapeFeature;
// The transfer header of an image piece, from byte 4 of the APPESC_IMAGE input.
typedef struct AppImageHeader {
    DWORD reserved;     // not examined here
    DWORD imageOffset;  // the image block, from the start of the input
    DWORD totalBytes;   // the whole image
    DWORD pieceOffset;  // this piece within the image
    DWORD pieceBytes;
    WORD transferId;  // 0 for the first piece
    WORD rotation;    // degrees
} AppImageHeader;
#pragma pack(pop)
static_assert(sizeof(AppEscapeControl) == 8);
static_assert(sizeof(AppEscapeFeature) == 18);
static_assert(sizeof(AppImageHeader) == 24);
// Where the transfer header starts in the image input, and where the raster
// operation stands in the image block.
#define APPESC_IMAGE_HEADER_AT 4u
#define APPESC_IMAGE_ROP_AT 28u
// The highest transfer id; the next one is 1 again.
#define APPESC_LAST_TRANSFER_ID 0x3FFFu
// The largest data block APPESC_DATA takes.
#define APPESC_DATA_MAX 0xFFFCu

// Copies the feature's row to the answer (when given) and answers 0, or -1
// when the feature is not available to the session's version and model.
INT job_LookupAppEscape(Pdev *pdev, WORD feature, AppEscapeRow *answer);
// An application escape as DrvEscape receives it: the answer of the handler,
// or of the query for its code when query is TRUE. Every offset, record and
// length is bounded by the sizes GDI passes; answers go only within the output.
INT job_AppEscape(Pdev *pdev, WORD code, const BYTE *in, ULONG inSize, BYTE *out, ULONG outSize, BOOL query);
// The transfer step of an image piece: the transfer id when the piece is
// taken, 0 when it is refused (a piece with another id cancels the transfer).
WORD job_AppImageTransfer(Pdev *pdev, const AppImageHeader *header);
// At the first page: puts back what an earlier job saved, saves settings 16,
// 295, 264, 294, 321, 296 and 270 of the settings and forces the overrides
// onto them; -1 when a setting could not be read or written.
INT job_ApplyAppEscapeOverrides(Pdev *pdev, DocumentSettings *doc, DeviceSettings *dev);
// At the job's end: gives the saved settings their values back; 0, or -1
// when one could not be written.
INT job_RestoreAppEscapeOverrides(Pdev *pdev);
// The colour state a new sheet side starts with: the override mode while the
// colour override is active, else the job options' colour mode; -1 for a
// value outside 0 to 3, which is not stored.
INT job_SetSideColour(Pdev *pdev);

// ---- application image drawing (job_appimage.cpp) ----

struct ImageHeader;

// The image record of an APPESC_IMAGE input, at the transfer header's offset.
#pragma pack(push, 1)
typedef struct AppImageRecord {
    DWORD reserved;
    SHORT x;  // the image's position, device pixels
    SHORT y;
    WORD scaleWidth;   // the width the image's pixels map to (0: unscaled)
    WORD scaleHeight;
    WORD zero[2];      // must be 0
    WORD imageWidth;   // pixels
    WORD imageHeight;
    DWORD dataOffset;  // this piece's data, from the start of the input
    DWORD infoOffset;  // the BITMAPINFOHEADER and its colour table
    DWORD rop;         // SRCCOPY; its third byte is the ternary ROP code
} AppImageRecord;
// The destination rectangle the transfer header may name.
typedef struct AppImageRect {
    SHORT left;
    SHORT top;
    SHORT width;
    SHORT height;
} AppImageRect;
#pragma pack(pop)
static_assert(sizeof(AppImageRecord) == 32 && offsetof(AppImageRecord, rop) == APPESC_IMAGE_ROP_AT);
static_assert(sizeof(AppImageRect) == 8);
// Where the offset of the destination rectangle stands in the image input.
#define APPESC_IMAGE_RECT_AT 36u
// The largest write of an image piece's data to the device.
#define APPESC_IMAGE_WRITE_MAX 65280u
// The answer for an image the driver does not take.
#define APPESC_IMAGE_NOT_TAKEN 251

// Flushes the drawing layer's image queue before an application image: 1, or
// -1 when the flush failed (its held images are lost).
INT job_FlushForAppImage(Pdev *pdev, const AppImageHeader *header);
// Draws a piece of an application image: 0 when drawn, 251 for an image the
// driver does not take, -1 for a failure. Every record, offset and length is
// checked against the input's size; nothing outside the input is read.
INT job_DrawAppImage(Pdev *pdev, const BYTE *input, const AppImageHeader *header, ULONG inputSize);
// Builds the device image header of a JPEG or PNG image and sends it: the
// bitmap information (40 bytes at least) with infoBytes of the input after its
// start, for the palette of an 8-bit PNG; 0 or -1.
INT job_BuildAppImageHeader(Pdev *pdev, const AppImageRecord *record, const BYTE *info, ULONG infoBytes,
                            DWORD dataLength, WORD rotation);
// Sets the header's 2 x 2 matrix (m0-m3) and origin (m4, m5) for a rotation of
// 0, 90, 180 or 270 degrees with the scales; -1 for another rotation.
INT job_RotateAppImage(ImageHeader *header, WORD rotation, FLOAT scaleX, FLOAT scaleY);

// ---- overlay passes (job_state.cpp) ----

// Switches the stamp and annotation passes; -1 unless the job is open, its
// first page has begun and a side is active. Starting a stamp pass in a job
// without a stamp answers -1 and leaves the stamp pass on.
INT job_SetOverlayPass(Pdev *pdev, INT stamp, INT annotation);

// The registry base of the process's work-file list.
INT och_SetTempKeyBase(const WCHAR *base);
// The base last set ("" before the first).
std::basic_string<WCHAR> och_GetTempKeyBase();

// ---- test controls of the seams ----
// The seams called since the last clear, by name, oldest first.
std::vector<std::string> job_SeamCalls();
void job_ClearSeamCalls();
// The count-th next call of the named seam (1 = the next one) fails; 0 ends it.
void job_FailSeam(const char *name, int count);

// ---- job options (job_opt.cpp) ----

// Device item 8205 as read (0xFFFFFFFF when it cannot be read), and clamped
// to JOB_STREAM_LOWEST..JOB_STREAM_HIGHEST.
DWORD job_ReadStreamVersion(DocumentSettings *doc, DeviceSettings *dev);
DWORD job_ClampStreamVersion(DWORD version);
// The record's clamped stream version; JOB_STREAM_LOWEST for a null record.
DWORD job_GetStreamVersion(Pdev *pdev);
// 1 when item 8205 as read, unsigned, is at least the version, else 0.
INT job_StreamAtLeast(Pdev *pdev, DWORD version);
// Sets the flag to 1 when the model has the capability (DDD_CAP_BIT(n) or a
// mask of the first word); 0/-1.
INT job_HasCapability(Pdev *pdev, DWORD bitOrMask, INT *flag);
// Pages per sheet of the settings: 1 for a model that offers no choice (item 0).
INT job_PagesPerSheet(DocumentSettings *doc);
// Builds the job options from the settings; -1 for a version outside the
// clamped range or a setting value it does not know. Keeps the names, the
// printer, the prompted flag and the extra value that others set.
INT job_BuildJobOptions(JobOptions *options, DWORD version, DocumentSettings *doc, DeviceSettings *dev,
                        const CapabilitySet *caps);
// job_BuildJobOptions, naming the setting it refused (when refused is not null).
INT job_BuildJobOptionsNaming(JobOptions *options, DWORD version, DocumentSettings *doc, DeviceSettings *dev,
                              const CapabilitySet *caps, WORD *refused);
// job_LoadJobSettings, naming the setting that was refused.
INT job_LoadJobSettingsNaming(Pdev *pdev, DocumentSettings *doc, DeviceSettings *dev, WORD *refused);
// At the first page: the job options again, resolution, papers, tray and
// layout, and the job counters cleared; -1 when any step failed.
INT job_LoadJobSettings(Pdev *pdev, DocumentSettings *doc, DeviceSettings *dev);
// The device context's page as a paper record, its orientation and whether it is a custom size.
INT job_BuildPageGeometry(Pdev *pdev, DocumentSettings *doc, PageGeometry *geometry, INT *landscape, INT *customPaper);
// The paper printed on, with whether it can print on both sides.
INT job_BuildPaperRecord(Pdev *pdev, DocumentSettings *doc, JobPaperRecord *record);
// The tray of the current side; may switch the cover sheet off.
INT job_ChooseTray(Pdev *pdev, DocumentSettings *doc, SHORT *tray);
// 0 when the model forbids the back side of the tray, else 1.
INT job_CanPrintBackSide(Pdev *pdev, const JobPaperRecord *paper, SHORT tray);
// 1 when code, width and height are equal.
INT job_SamePaper(const JobPaperRecord *a, const JobPaperRecord *b);

// The colour census; each answers 0, or -1 for a null argument or unknown value.
INT job_InitCensus(ColourCensus *census, DWORD enabled, WORD max, DWORD mode);
INT job_CensusAddColour(ColourCensus *census, DWORD colour);
INT job_CensusMerge(ColourCensus *census, const ColourCensus *other);
// The page-kind byte of a side: the kind, or for colour the colour count in the high nibble.
INT job_CensusPageKind(const ColourCensus *census, INT kind, BYTE *out);
INT job_DisableCensus(ColourCensus *census);

// ---- page placement (job_place.cpp) ----

// Fills the layout part of the page geometry; -1 for any value it refuses.
INT job_LoadLayoutSettings(PageGeometry *geometry, const JobOptions *options, DocumentSettings *doc);
INT job_LoadLayoutSettingsNaming(PageGeometry *geometry, const JobOptions *options, DocumentSettings *doc,
                                 WORD *refused);

// A then B (a point goes through A first).
PageTransform job_ThenTransform(const PageTransform &a, const PageTransform &b);

// What the placement works on for one page; lengths in device dots, in a
// space with y up.
typedef struct PlacementInput {
    float paperWidth, paperHeight;  // the source paper, portrait way round
    float printableLeft, printableBottom, printableRight, printableTop;
    float sheetWidth, sheetHeight;  // the output paper
    float areaLeft, areaBottom, areaRight, areaTop;
    BYTE turnMode;
    INT zoomOn;
    WORD zoomPercent;
    INT paperLandscape;
    INT reserved;
    INT layoutLandscape;
    INT duplexMode;
    INT pageOrder;
    WORD pagesPerSheet;
    INT gridTurned;
    WORD columns, rows;
    INT sheetTurned;
    INT bindingEdge;
    float frontGutter, backGutter;
    INT gutterShrinks;
    INT alignment;
    float marginLeft, marginRight, marginTop, marginBottom;
    INT shiftOn;
    float shiftX, shiftY;
} PlacementInput;

// A length in tenths of a millimetre in dots at the resolution; the integer form truncates.
float job_ToDots(INT tenths, INT resolution);
INT job_ToDotsInt(INT tenths, INT resolution);
// The placement input of the page geometry; 0/-1.
INT job_BuildPlacementInput(PlacementInput *input, const PageGeometry *geometry);
// The placement of page pageNumber (from 1) on side 1 (front) or 2 (back) in
// the y-up space, and its cell (left, top, right, bottom, y down) when asked.
INT job_ComputePlacement(PageTransform *result, const PlacementInput *input, INT pageNumber, INT side, float *cellRect);
// The steps of the placement, on its work copy.
void job_ApplyGutter(PlacementInput *work, INT side);
float job_FitScale(const PlacementInput *work, float x0, float y0, float x1, float y1);
PageTransform job_PlaceInCell(const PlacementInput *work, INT pageNumber, float zoom, float *scale, float cell[4]);
PageTransform job_AlignInCell(const PlacementInput *work, INT side, float zoom, float scale);
// Moves a pure turn or quarter turn by one dot so that it lands on whole dots.
void job_SnapTransform(PageTransform *transform);
// The transform of page index 0..31 on side 0 (front) or 1 (back); -1 for
// other indexes and sides, or a page without a printable extent.
INT job_PageTransformOnSheet(PageTransform *result, const PageGeometry *geometry, INT index, INT side);
// For the record's current page and side.
INT job_CurrentPageTransform(Pdev *pdev, PageTransform *result);
// The cell of a page on the sheet in whole dots, y down (left, top, right, bottom).
INT job_CellRect(INT rect[4], const PageGeometry *geometry, INT index, INT side);
INT job_CurrentCellRect(Pdev *pdev, INT rect[4], INT index);
// The current page placed on the output paper with nothing of the layout
// but its grid, turn, duplex, alignment and shift (the poster marks).
INT job_NeutralPageTransform(Pdev *pdev, PageTransform *result, float offsetX, float offsetY, INT landscape);
// The whole sheet of the current side, nothing placed (cell frames).
INT job_SheetTransform(Pdev *pdev, PageTransform *result);
// An overlay at (x, y) dots on the output paper of the current side.
INT job_OverlayTransform(Pdev *pdev, PageTransform *result, INT x, INT y, INT landscape);
// The landscape flag the overlays are drawn with.
INT job_OverlayLandscape(Pdev *pdev);

// The sheet colour state: 0 undecided, 1 monochrome, 2 colour, 3 by override.
INT job_SetSheetColourState(Pdev *pdev, INT value);
// Zero the records at the start of a document.
void job_ClearJobOptions(JobOptions *options);
void job_ClearPageGeometry(PageGeometry *geometry);
