// The document events: the body of DrvDocumentEvent, which GDI calls on the
// application's thread around a printer context's calls, and the job record
// it keeps per printer handle from CREATEDCPRE to DELETEDC. Records are linked
// newest first into the module's job-record list under its lock; a lookup
// answers the record and leaves the lock, since all events of one device
// context come from one thread.
#pragma once

#include <windows.h>

#include "itm.h"
#include "pesc.h"
#include "ui_exports.h"

// The characters of the record's document and user names, terminator included.
#define EVT_DOCUMENT_NAME_UNITS 261u
#define EVT_USER_NAME_UNITS 257u

// One printer handle's job data between its events.
struct JobRecord {
    HANDLE printer;                // the key: the handle GDI passes to every event
    HMODULE moduleRef;             // a reference on this module's own file; 0 when its path cannot be read
    DWORD attached;                // 1 from the first document's start on
    DWORD faxAnswer;               // PESC_GET_FAX_MODE's answer: non-zero on a fax model
    DWORD promptDue;               // PESC_GET_PROMPT_DUE's answer
    DWORD prompted;                // 1 once the shared-printer confirmation was shown for this job
    DocumentSettings settings;     // the device context's settings block, extended settings filled in
    DeviceSettings device;         // loaded at the start of the document
    WCHAR documentName[EVT_DOCUMENT_NAME_UNITS];
    WCHAR userName[EVT_USER_NAME_UNITS];
    JobInfo jobInfo;               // built at the start of the document
    HeaderStringTable *headerTable;  // built at each resend, owned here; null when none
    AppEscapeState appEscape;      // fetched at the start of the document, restored after every resend
    JobRecord *next;
};

// Makes a zero-filled record for printer with its module reference and links
// it first; null when memory runs out or the list is not made. Freed by
// evt_DeleteJobRecord.
JobRecord *evt_NewJobRecord(HANDLE printer);
// The newest record of printer, or null.
JobRecord *evt_FindJobRecord(HANDLE printer);
// Unlinks and frees the newest record of printer (its header table and its
// module reference too); 1, also when there is none.
INT evt_DeleteJobRecord(HANDLE printer);
// Frees the record's header table and clears the pointer; 1.
INT evt_FreeJobData(JobRecord *record);
// The bytes of a header table as sent: 16 + count x (bound + 8).
ULONGLONG evt_HeaderTableBytes(const HeaderStringTable *table);

struct ModelSession;

// A setting of the blocks as a number; 0 when it cannot be read.
INT evt_ReadSetting(DocumentSettings *doc, DeviceSettings *dev, WORD item);

// ---- the DEVMODE of a new or reset device context (evt_docstart.cpp) ----

// Builds the DEVMODE GDI is to take for a device context: the printer's own
// merged with the application's (may be null); hands a new block (GlobalFree,
// freed at the POST event) out through slot when it has one. 1, or -1 when the
// settings or the model cannot be had.
INT evt_OnCreateDcPre(HANDLE printer, const DEVMODEW *app, PDEVMODEW *slot);
// The printer's current DEVMODE with the policy, merged with the
// application's (mode 2) into block; 1 or -1.
INT evt_PrepareDevmode(HANDLE printer, ModelSession *session, const DEVMODEW *app, DocumentSettings *block);
// Takes an application's monochrome request on Windows 8 and later; 1, or 0
// when a setting could not be written.
INT evt_ApplyMonochromeRequest(const DEVMODEW *app, DocumentSettings *merged);
// Hands out the merged DEVMODE, with the margin trailer when per-paper
// margins are on (setting 387); nothing when the block cannot be made. 1.
INT evt_AppendMarginTrailer(HANDLE printer, DocumentSettings *merged, PDEVMODEW *slot);
// A paper's margins in trailer order (left, right, top, bottom), 46 each
// when none are found: 0 found, -1 none at all.
INT evt_GetPaperMargins(HANDLE printer, WORD paperId, INT userLevel, WORD margins[4]);

// ---- the start of a document and the resend ----

// STARTDOC: the settings block with its extended settings, the device
// settings, names and job information into the record; 1 or -1.
INT evt_OnStartDoc(HANDLE printer, HDC dc, const DOCINFOW *const *docInfo);
// The job's user name into buffer (*length characters; set to the name's
// length): 1, or 0 when the Winlogon default user was needed and did not do
// (the buffer then holds "UnknownUser").
INT evt_GetUserName(LPWSTR buffer, DWORD *length);
// The text as it comes back from the ANSI code page within limit bytes, or
// empty when it does not fit; a limit of 1024 or more does nothing. The ANSI bytes.
INT evt_FitToAnsi(LPCWSTR text, LPWSTR output, INT limit);
// Fills the job information from the settings' header and footer switches; 1.
INT evt_BuildJobInfo(JobInfo *info, HANDLE printer, DocumentSettings *doc, DeviceSettings *dev,
                     const WCHAR *documentName, ModelSession *session);
// STARTPAGE: the page's margin trailer; 1 or -1.
INT evt_OnStartPage(HANDLE printer, HDC dc);
// STARTDOCPOST's question on a shared network printer: 1 go on, -1 Cancel or
// no started document.
INT evt_ConfirmSharedPrinter(HANDLE printer, HDC dc);
// The prebuilt job headers into the record (one, or one per fax recipient);
// 1 also without a table, -1 when a header could not be built.
INT evt_BuildHeaderTable(HANDLE printer, HDC dc);
// The job data again between two batch escapes; 1, or -1 when one failed.
INT evt_ResendJobData(HANDLE printer, HDC dc);

// ---- print-time overlays (evt_overlay.cpp) ----

struct StampLayout;
struct StampSize;

// ENDPAGE (atEnd 0) and ENDDOC (1): the stamp and the header and footer
// texts the graphics module asks for, at the document's end on an extra page;
// the last drawing's answer, 1 when nothing is drawn.
INT evt_DrawPageOverlays(HDC dc, DWORD atEnd);
// The stamp between its begin and end escapes: 1 drawn or nothing to draw, -1 failed.
INT evt_DrawStamp(HDC dc, DocumentSettings *settings, const OverlayInfo *overlay);
// The header and footer texts, items of one alignment joined: 1, or -1 when
// an escape or a drawing failed (the end escape is sent all the same).
INT evt_DrawAnnotation(HDC dc, DocumentSettings *settings, const OverlayInfo *overlay);
// One text with its frame at an alignment (0 tiles it) in the first overlay
// area (areaFlag 1) or the second (0); font sizes in points. 1 or -1; an area
// of no size draws nothing.
INT evt_DrawOverlayText(HDC dc, const OverlayInfo *overlay, INT resolution, WORD alignment, const LOGFONTW *font,
                        LPCWSTR text, COLORREF colour, WORD frame, INT areaFlag);
// The frame of one instance on the page: 4 corners for a rectangle (kind 1),
// the bounding corners of the ellipse for a circle (2); 0 for another kind.
INT evt_FrameOutline(const StampLayout *layout, WORD kind, const StampSize *box, INT penWidth, WORD instance,
                     POINT points[4]);

// The document-event export: 1 done, 0 not handled, -1 failed.
UI_EXPORT int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                      PVOID out);
