// Page-stream writer: whole job streams around the host-based language's byte
// code (KRDL, psw_stream.h), and the pages a printer must print for them.
#pragma once

#include "psw_stream.h"

#include <windows.h>

// Media types and slip-sheet modes as PJL names them.
#define PSW_MEDIA_PAPER 0u
#define PSW_MEDIA_TRANSPARENCY 2u
#define PSW_SLIP_OFF 0u
#define PSW_SLIP_BLANK 1u
#define PSW_SLIP_COPY 2u

// A job: PJL settings and pages.
typedef struct PswJob {
    const char *name;        // JOB NAME, or NULL for none
    DWORD copies;            // SET COPIES (1 to 999)
    DWORD qty;               // SET QTY, collated copies (1 to 999)
    BOOL duplex;             // SET DUPLEX=ON
    BYTE mediaType;          // SET MEDIATYPE, 0 to 4
    BYTE slipSheet;          // SET SLIPSHEET, 0 to 2
    BYTE reserved[2];
    const char *const *pjl;  // further PJL lines (without CR LF) after the settings
    DWORD pjlCount;
    const PswPage *pages;
    DWORD pageCount;
} PswJob;

// Writes the whole job stream: universal exit, PJL JOB and SET lines, ENTER
// LANGUAGE=KRDL, the byte code of every page, universal exit, EOJ and a last
// universal exit. FALSE when a page cannot be written or memory fails.
BOOL psw_WriteJob(PswStream *s, const PswJob *job);

// The page of a printed slot that is a blank slip sheet.
#define PSW_PAGE_BLANK (-1)

// One ring slot the printer must print, in print order.
typedef struct PswPrinted {
    INT page;          // index into the job's pages, or PSW_PAGE_BLANK
    BYTE copies;       // copies of this slot, 1 to 255
    BYTE source;       // 0, 1, 255 automatic, 64 on later duplex sides
    BYTE side;         // duplex side 0 (simplex) to 4
    BYTE mediaType;
    BYTE paperCode;    // internal paper code
    BYTE reserved[3];
    WORD width;        // page size in dots (a multiple of 64 for custom papers)
    WORD height;
} PswPrinted;

// The duplex class of a page: 0 none, 1 two-page sheets, 2 four-page groups.
DWORD psw_DuplexClass(const PswPage *page);

// Lists the slots the printer must print for job, in order, into out (room
// for capacity entries); answers how many there are (more than capacity when
// out is too small), or 0 when the job has a page without a valid size or
// combines DUPLEX with COPIES above 1 or a slip sheet, which it does not model.
DWORD psw_ExpectedPages(const PswJob *job, PswPrinted *out, DWORD capacity);

// Fills bitmap (height rows of (width - 1) / 8 + 1 bytes, stride apart) with
// what a printed slot shows: the page's bitmap cut or padded with white.
BOOL psw_ExpectedBitmap(const PswJob *job, const PswPrinted *printed, BYTE *bitmap, DWORD stride);
