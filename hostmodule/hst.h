// The host context: one record per handle of the host module, with the
// callbacks, the PJL state, the parser state, the job and page rings, the reply
// queue, the device status blocks and the worker thread that drives the printer.
#pragma once

#include <windows.h>

#include "pyx.h"

#include <cstddef>

// Command word values (posted by the exports, answered by the worker).
#define HCMD_IDLE 0u
#define HCMD_EEPROM_COMMAND 16u
#define HCMD_EEPROM_WRITE 17u
#define HCMD_EEPROM_READ 18u
#define HCMD_STATUS 32u
// Or-ed into a posted command by the worker when it takes it, so that a poster
// whose wait has run out can tell a command still waiting (withdrawn by it) from
// one being carried out (waited for until its answer).
#define HCMD_TAKEN 0x40000000u
// Or-ed into a taken command by a poster that gave up waiting for it; the
// worker's answer then reaches nobody.
#define HCMD_ABANDONED 0x20000000u
#define HCMD_DONE 0x80000000u
#define HCMD_FAILED 0x80000001u
// A step could not queue a USTATUS message.
#define HSTEP_REPLY_FAILED 0x80000002u

// Polls of the command word: every 100 ms, at most 300 times.
#define HST_POLL_MS 100u
#define HST_POLL_COUNT 300u

#define PJL_TOKEN_COUNT 20
#define PJL_TOKEN_SIZE 256
#define PJL_LINE_SIZE 256
#define PJL_JOB_NAME_MAX 80

#define HST_JOB_RING 5
#define HST_PAGE_RING 10
// Raster buffers of freed slots kept for the next pages of their size: the
// parser takes the next page's buffer while the worker still holds the last.
#define HST_SPARE_RASTERS 2

// Sizes of the device status blocks kept from the device's replies.
#define HST_SBLOCK_SIZE 44
#define HST_TYPE2_SIZE 16
#define HST_TYPE3_SIZE 20
#define HST_TYPE4_SIZE 258
#define HST_TYPE5_SIZE 44
#define HST_JBLOCK_SIZE 20
#define HST_X81_SIZE 20

// Stream modes of the parser.
#define HST_MODE_PJL 0
#define HST_MODE_BYTECODE 1

// One job announced by PJL JOB; held in the job ring until the worker ends it.
struct HostJobRecord {
    INT ended;                 // 1 once EOJ has been seen
    CHAR name[PJL_JOB_NAME_MAX + 1];  // JOB NAME value as given (quotes kept), "" when none
    INT pagesParsed;           // pages the parser has finished
    DWORD devicePagesSent;     // pages handed to the device, in its page-counter space
    DWORD devicePagesAcked;    // pages the device has reported printed
    DWORD pagesSent;           // pages sent with their copies
    DWORD pagesPrinted;        // pages reported printed (PAGES of USTATUS JOB END)
    INT strict;                // job attribute 0x81: device states 101 and 103 stop the job
    INT startReported;         // 1 once USTATUS JOB START has been queued
    INT duplex;                // 0 off, 1 on, 2 on with a class-2 paper
    INT duplexGroup;           // duplex group counter
    WORD copies;               // copies of each page
    WORD qty;                  // collated copies of the job
    BYTE mediaType;            // 0 PAPER, 1 THICK, 2 TRANSPARENCY, 3 ENVELOPE, 4 LABEL
    BYTE pendingPair;
    BYTE slipSheet;            // 0 OFF, 1 BLANK, 2 COPY
    BYTE substituteTray;       // 0 AUTO or OFF, 1 BIG1, 2 SMH
};
static_assert(offsetof(HostJobRecord, name) == 4);
static_assert(offsetof(HostJobRecord, pagesParsed) == 88);
static_assert(offsetof(HostJobRecord, copies) == 124);
static_assert(offsetof(HostJobRecord, substituteTray) == 131);
static_assert(sizeof(HostJobRecord) == 132);

// A parsed page in the page ring (its fields come with the page ring).
struct PageSlot;

// One queued reply: a copy of the text of one whole message.
struct ReplyBlock {
    ReplyBlock *next;
    DWORD length;              // bytes of text still to be taken
    DWORD start;               // offset of the first untaken byte in text
    CHAR text[1];              // the text (length bytes from start)
};

// The PJL environment, in the order SET stores it.
struct PjlEnvironment {
    DWORD copies;              // initially 1
    DWORD duplex;              // 0 off, 1 on
    DWORD mediaType;           // 0 PAPER .. 4 LABEL
    DWORD qty;                 // initially 1
    DWORD resolution;          // initially 600
    DWORD slipSheet;           // 0 OFF, 1 BLANK, 2 COPY
    DWORD substituteTray;      // 1 AUTO or OFF, 2 BIG1, 3 SMH (0 until set)
};

// The unsolicited-status switches of PJL USTATUS.
struct PjlUstatus {
    DWORD device;              // 0 off, 1 on, 2 verbose
    DWORD job;                 // 0/1
    DWORD page;                // 0/1
    DWORD timed;               // always 0
};

struct HostContext {
    LPVOID user;               // first argument of both callbacks
    PYX_WRITE_PROC writeProc;
    PYX_READ_PROC readProc;
    CRITICAL_SECTION statusLock;   // guards the status blocks
    HANDLE worker;             // thread running dev_WorkerThread
    volatile LONG run;         // 1 while the worker is to keep running
    volatile LONG writerBusy;  // 1 while PYX_Write is inside the parser
    INT streamMode;            // HST_MODE_PJL or HST_MODE_BYTECODE
    INT currentOperator;       // page-stream operator being read (0 none)
    INT nesting;               // 0 outside a job .. 3 in a page's data section
    volatile LONG replayBusy;  // 1 while a replay of stored pages is pending
    BYTE *carry;               // unconsumed tail of the previous PYX_Write
    DWORD carryLength;
    DWORD carryCapacity;       // bytes the carry-over buffer can hold (kept for the next call)
    BYTE *merge;               // carried bytes followed by a call's data (kept while small)
    DWORD mergeCapacity;
    DWORD skipRemaining;       // bytes of a refused data block still to pass over
    CHAR tokens[PJL_TOKEN_COUNT][PJL_TOKEN_SIZE];
    CHAR line[PJL_LINE_SIZE];
    PjlEnvironment env;
    PjlUstatus ustatus;
    ReplyBlock *replyHead;
    ReplyBlock *replyTail;
    DWORD replyBytes;          // bytes held in the reply queue (bounded)
    CRITICAL_SECTION replyLock;    // guards the reply queue
    INT replayState;           // 0 none, 1 copies, 2 collated, 3 duplex pair
    DWORD replayCount;
    PageSlot *replayPageA;
    PageSlot *replayPageB;
    INT replayContinue;
    DWORD replayIndex;
    DWORD pagesPerPass;
    INT tempFailed;            // a temporary page file of the job could not be written
    WCHAR tempFolder[64];      // the handle's folder of temporary page files, "" until made
    CRITICAL_SECTION ringLock;     // guards the page ring while a replay refills it
    HostJobRecord *jobs[HST_JOB_RING];
    PageSlot *pages[HST_PAGE_RING];
    DWORD parserJob;           // job the parser fills (0-4)
    DWORD workerJob;           // job the worker sends (0-4)
    DWORD parserPage;          // next slot the parser fills (0-9)
    DWORD sendPage;            // next slot the worker sends
    DWORD printedPage;         // oldest slot not yet printed
    DWORD pagesSent;           // pages (copies counted) sent in the current job
    volatile LONG sessionOpen; // 1 between the worker's open and close packets
    volatile LONG cancel;      // set by PYX_JobCancel or the device's cancel sub-state
    DWORD infoRetries;         // failed device-information requests in a row
    volatile DWORD command;    // the command word (acquire/release)
    LPVOID cmdBuffer;          // command parameters: EEPROM buffer,
    DWORD cmdValue;            // status type or EEPROM address,
    DWORD cmdCount;            // EEPROM byte count
    volatile LONG flashMode;   // 0 off, 1 or 2 while a firmware download is allowed
    BYTE sequence;             // sequence number of the last device packet
    BYTE sBlock[HST_SBLOCK_SIZE];
    BYTE sBlockPrev[HST_SBLOCK_SIZE];
    BYTE type2Block[HST_TYPE2_SIZE];
    BYTE type3Block[HST_TYPE3_SIZE];
    BYTE type4Block[HST_TYPE4_SIZE];
    BYTE type5Block[HST_TYPE5_SIZE];
    BYTE jBlock[HST_JBLOCK_SIZE];
    BYTE x81Block[HST_X81_SIZE];
    BYTE duplexSidesPrinted;
    INT win9x;                 // 1 on the Windows 9x family
    CRITICAL_SECTION commandLock;  // one poster at a time, from posting to the end of its wait
    HANDLE wakeEvent;          // auto-reset: something was posted for the worker, or it is to stop
    HANDLE answerEvent;        // auto-reset: the worker answered a command
    volatile LONG deviceClaims;    // device exchanges under way by the worker or a download (dev_ClaimDevice)
    INT row;                   // the worker's current row of the step table
    INT sessionClaim;          // 1 while the worker holds the device claim of its job session
    DWORD waitRounds[4];       // rounds of the worker's bounded waits (DEV_WAIT_*)
    BYTE *spareRaster[HST_SPARE_RASTERS];         // raster buffers of freed slots, kept for pages of their size
    ULONGLONG spareCapacity[HST_SPARE_RASTERS];   // bytes each holds (under the ring lock)
};

// Committed, zero-filled memory of the host module; the caller owns it and
// gives it back with hst_Free, which answers FALSE when the release failed.
void *hst_Alloc(SIZE_T size);
BOOL hst_Free(void *memory);

// A new context with its callbacks, locks, events and initial PJL
// environment, without a worker; NULL when memory or an event cannot be had.
// The caller owns it and gives it back with hst_FreeContext.
HostContext *hst_NewContext(LPVOID user, PYX_WRITE_PROC writeProc, PYX_READ_PROC readProc);
// Frees the context and everything it holds (the worker must have ended);
// answers FALSE when a release of page memory, the carry-over or the context failed.
BOOL hst_FreeContext(HostContext *context);

// Posts a command (its parameters stored first) and waits for the worker's
// answer; answers HCMD_DONE or HCMD_FAILED, HCMD_FAILED also on a time-out,
// after which the worker never runs the command or touches its parameters.
DWORD hst_PostCommand(HostContext *context, DWORD command, LPVOID buffer, DWORD value, DWORD count);

// The command word as it stands (acquire).
DWORD hst_CommandWord(HostContext *context);
