// The fax job: the recipient list held for the job (a checked copy of the
// HFAX001 block that the user-interface module sends, or the printer data
// "FaxSendList"), the fax job values that decide cover sheet, broadcast and fax
// queue, the fax data file deleted at the end of the job, the cover sheet
// (its page geometry, the ready-made cover file or the form reference, and the
// cover texts as page-stream records), the width reader over a device font's
// metrics block, and the per-recipient spool jobs of a broadcast.
//
// Operations answer 0 for success and -1 for failure unless their line says
// otherwise.
#pragma once

#include "gdv.h"
#include "job_rec.h"
#include "job_services.h"  // the width reader

#include "sto.h"

// ---- the recipient list ----

// The held list: the block as sto_GetFaxList copied it, the header followed by
// count FaxDestination entries.
struct FaxRecipientList {
    FaxListHeader header;
};

// One recipient as the cover sheet reads it: the list entry, then the list's
// subject and message.
typedef struct FaxRecipient {
    FaxDestination entry;
    WCHAR subject[41];
    WCHAR message[671];
} FaxRecipient;
static_assert(sizeof(FaxRecipient) == 2166);
static_assert(offsetof(FaxRecipient, subject) == FAX_DESTINATION_SIZE);
static_assert(offsetof(FaxRecipient, message) == FAX_DESTINATION_SIZE + 82);

// Cover kinds of the fax job values.
#define FAX_COVER_NONE 0
#define FAX_COVER_FILE 1  // the ready-made cover file of the model
#define FAX_COVER_FORM 2  // a reference by name to a form the device holds

// The printer data value that holds the list the prebuilt job headers come from.
#define FAX_SEND_LIST_VALUE TEXT("FaxSendList")

// The body of PESC_SET_FAX_LIST: on a fax model the job values are read, the
// held list freed and the block loaded; 0 and nothing kept on another model;
// -1 for no record, no bytes or a refused block (no list is held then).
INT fax_SetListEscape(Pdev *pdev, DWORD length, const BYTE *buffer);
// Reads the fax job values (queue, cover, cover kind, recipient count, broadcast).
INT fax_GetJobSettings(Pdev *pdev);
// Holds a checked copy of the block, or without a buffer of the printer's
// "FaxSendList"; -1 when the block is refused or absent.
INT fax_LoadRecipientList(Pdev *pdev, DWORD length, const BYTE *buffer);
// Recipient index of the held list, with the list's subject and message; -1
// when no list is held or the index is not below the count. When no list came
// with the job, the printer's "FaxSendList" is read first.
INT fax_GetRecipient(Pdev *pdev, DWORD index, FaxRecipient *recipient);
// Frees the held list; 0. The form with reportFailure answers -1 when the
// memory could not be freed (the job's clean-up).
INT fax_FreeRecipientList(Pdev *pdev);
INT fax_FreeRecipientList(Pdev *pdev, BOOL reportFailure);
// Deletes the fax data file named by setting 375: 0 when it was deleted, when
// the setting is empty, the file is already gone or its path is refused
// (traced); -1 only for a permitted file that exists and cannot be deleted.
INT fax_DeleteDataFile(Pdev *pdev);
// 1 when path names a plain file directly in folder (the temporary folder,
// ending with a backslash or not): no "..", no other folder, no device,
// stream or network path; else 0.
INT fax_IsDeletableDataFile(const WCHAR *path, const WCHAR *folder);
// DrvResetPDEV with a list held: items 376, 377, 379, 380, 381 and the texts
// of items 374 and 375 go from the old settings to the new ones.
INT job_CopyFaxItemsOnReset(DocumentSettings *newSettings, DocumentSettings *oldSettings);

// ---- broadcast: one spool job per recipient ----

// The recipients of the job (setting 380).
DWORD fax_GetRecipientCount(Pdev *pdev);

// Before recipient index of a broadcast: nothing for recipient 0; for a later
// one the previous library session and spool job are closed, a RAW job of the
// same printer opened and a new session on it, so that the whole recipient
// goes into its own spool job.
INT fax_BeginRecipientJob(Pdev *pdev, DWORD index);
// After recipient index: nothing for recipient 0; for a later one its session
// is closed, then its RAW job.
INT fax_EndRecipientJob(Pdev *pdev, DWORD index, INT success);

// ---- cover sheet ----

// The cover settings (UTF-16 strings in fixed fields).
typedef struct CoverSettings {
    SHORT variant;             // setting 1804: 0 the first template variant, else the second
    WCHAR companyMark[6];      // setting 1805
    SHORT severalRecipients;   // setting 379 with two or more recipients, else 0
    WCHAR sharedRecipient[29]; // setting 1806: the recipient text when several share one job
    SHORT urgency;             // setting 1807 (1 and 2 pick strings 1770 and 1771)
    SHORT reply;               // setting 1808 (1 and 2 pick strings 1772 and 1773)
    SHORT showPrefix;          // setting 1809: 1 puts the dial prefix before the number
    WCHAR senderName[41];      // setting 1820
    WCHAR senderText[209];     // setting 1821
    WCHAR senderPhone[31];     // setting 1822
    WCHAR senderFax[31];       // setting 1823
} CoverSettings;

// The sender's dial prefixes: the core's record, the same fields.
typedef FaxPrefixRecord FaxDialPrefixes;

// One text of a cover template; lengths in tenths of a millimetre, font size
// in tenths of a point.
typedef struct CoverTemplateItem {
    SHORT kind;      // what the text is (0 to 10; 11 ends a table)
    SHORT stringId;  // the resource string of kind 1 and 7
    SHORT style;     // 1 or 2: the font of header field 27's element 0 or 1
    SHORT align;     // 1: right-aligned at x
    SHORT baseline;  // 2: y is the baseline of the first line
    SHORT fontSize;
    SHORT x, y;
    SHORT bytesPerLine;
    SHORT maxLines;
    SHORT pitch;
} CoverTemplateItem;
static_assert(sizeof(CoverTemplateItem) == 22);
#define COVER_KIND_END 11

// The four templates in both variants as one table: a row gives its template
// (1 to 4) and which variants have it.
#define COVER_VARIANT_FIRST 1
#define COVER_VARIANT_SECOND 2
typedef struct CoverTemplateRow {
    SHORT table;
    SHORT variants;              // COVER_VARIANT_* bits
    CoverTemplateItem item[2];   // first and second variant
} CoverTemplateRow;
extern const CoverTemplateRow CoverTemplates[];
extern const INT CoverTemplateRows;

// One laid-out line of the cover texts.
#define COVER_LINE_CHARS 129
#define COVER_MAX_LINES 40
typedef struct CoverTextLine {
    SHORT x, y;      // tenths of a millimetre
    SHORT fontSize;  // tenths of a point
    SHORT style;
    WCHAR text[COVER_LINE_CHARS];
} CoverTextLine;
static_assert(sizeof(CoverTextLine) == 266);

// The text run of one line as the records carry it.
#define COVER_RUN_BYTES 258
typedef struct CoverTextRun {
    SHORT fontId;
    FLOAT x, y;      // device dots
    SHORT count;     // characters
    SHORT bytes;     // bytes of text
    CHAR text[COVER_RUN_BYTES];        // ANSI code page
    FLOAT advances[COVER_RUN_BYTES];   // device dots, one a character
} CoverTextRun;

// The whole cover page of the recipient (or with several recipients in one
// job, the shared texts); any failure answers -1 (the caller aborts the job).
INT fax_EmitCoverPage(Pdev *pdev, const FaxRecipient *recipient);
// At the first page of a broadcast: keeps the output paper with its library
// paper code and size for the later cover pages.
INT fax_SaveCoverPaper(Pdev *pdev);
// The A4 paper record of the model (paper id 9): paper code 9, size,
// printable size, centred offsets and margins; code and size (when both are
// asked for) the record's library paper code and 0, 0.
INT fax_GetCoverPaper(Pdev *pdev, JobPaperRecord *paper, BYTE *code, FLOAT *size);
INT fax_ReadCoverSettings(Pdev *pdev, CoverSettings *settings);
INT fax_ReadDialPrefixes(Pdev *pdev, FaxDialPrefixes *prefixes);
// Lays out the cover texts: 1 with a new array of count lines (the caller
// frees it with fax_FreeCoverText), 0 when it cannot.
INT fax_LayoutCoverText(const FaxRecipient *recipient, const CoverSettings *settings,
                        const FaxDialPrefixes *prefixes, CoverTextLine **lines, INT *count);
void fax_FreeCoverText(CoverTextLine *lines);
// Places one template text as lines from lines[*count] on (at most capacity
// in all); -1 when they do not fit.
INT fax_PlaceCoverText(const CoverTemplateItem *item, const WCHAR *text, CoverTextLine *lines, INT *count,
                       INT capacity);
// Splits a text into at most maxLines lines of at most bytesPerLine ANSI
// bytes (CR LF ends a line; a double-byte character never splits); the
// number of lines, or -1.
INT fax_SplitCoverText(const WCHAR *text, INT bytesPerLine, INT maxLines, WCHAR (*lines)[COVER_LINE_CHARS]);
// The font size of a kind 8 text of bytes ANSI bytes (52 or more shrink it).
SHORT fax_NumberFontSize(SHORT itemSize, INT bytes);
// The bytes of the cover text records, or -1.
INT fax_CoverTextSize(const FaxRecipient *recipient, const CoverSettings *settings,
                      const FaxDialPrefixes *prefixes);
// Builds the records into buffer (capacity bytes, never written past):
// length written, or -1.
INT fax_BuildCoverRecords(const FaxRecipient *recipient, const CoverSettings *settings,
                          const FaxDialPrefixes *prefixes, Pdev *pdev, const JobPaperRecord *a4, BYTE *buffer,
                          DWORD capacity);
// The form-reference record of cover kind 2: its size, and its bytes into
// buffer (capacity bytes); 0 when there is no form name, -1 for a failure.
INT fax_DocNameSize(Pdev *pdev);
INT fax_BuildDocNameRecord(Pdev *pdev, BYTE *buffer, DWORD capacity);
// The model's cover file beside the driver, opened for reading; an invalid
// handle when it cannot be opened.
HANDLE fax_OpenCoverFile(Pdev *pdev);
// Reads up to size bytes in chunks of at most 512: the bytes read; the handle
// is closed (and set invalid) at the end of the file or on a failure.
INT fax_ReadCoverFile(HANDLE *file, DWORD size, BYTE *buffer);
