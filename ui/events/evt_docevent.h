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

// The document-event export: 1 done, 0 not handled, -1 failed.
UI_EXPORT int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                      PVOID out);
