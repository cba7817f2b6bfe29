// The private escapes between the user-interface module and the graphics
// module, and the records that cross them: the user-interface module sends
// them with ExtEscape on a printer context at the document events, the
// graphics module answers them. Both sides take the codes and layouts from
// here, so one header decides the wire.
#pragma once

#include "dma_library.h"

#include <windows.h>

#include <cstddef>

// The private codes of the user-interface module.
#define PESC_GET_OVERLAY_INFO 0x5001u
#define PESC_GET_SETTINGS_BLOCK 0x5002u
#define PESC_STAMP_DRAWING 0x5003u
#define PESC_PLACE_OVERLAY 0x5004u
#define PESC_SET_SETTINGS_BLOCK 0x5005u
#define PESC_GET_JOB_INFO 0x5006u
#define PESC_SET_JOB_INFO 0x5007u
#define PESC_ANNOTATION_DRAWING 0x5008u
#define PESC_GET_FAX_MODE 0x5009u
#define PESC_GET_PAGE_INDEX 0x500Au
#define PESC_SET_DEVICE_CONFIG 0x500Bu
#define PESC_SET_PAGE_MARGINS 0x5010u
#define PESC_SET_UI_ATTACHED 0x5020u
#define PESC_SETTINGS_BATCH 0x5021u
#define PESC_SET_DOCUMENT_NAME 0x5023u
#define PESC_SET_FAX_LIST 0x5024u
#define PESC_SET_HEADER_TABLE 0x5025u
#define PESC_GET_APPESC_STATE 0x5028u
#define PESC_SET_APPESC_STATE 0x5029u
#define PESC_GET_PROMPT_DUE 0x502Au
#define PESC_SET_PROMPTED 0x502Bu
#define PESC_SET_EXTRA_BLOCK 0x502Cu
#define PESC_SET_APP_DATA 0x502Du
#define PESC_GET_APP_DATA 0x502Eu
#define PESC_SET_EXTRA_BLOB 0x502Fu
#define PESC_SET_EXTRA_VALUE 0x5030u
#define PESC_SET_PAPER_REGION 0x5100u

// The block of PESC_SET_EXTRA_BLOCK.
#define PESC_EXTRA_BLOCK_BYTES 2112u
// The characters a document name keeps before its terminator; the name
// travels as 261 UTF-16 units (522 bytes).
#define PESC_DOCUMENT_NAME_CHARS 260u
#define PESC_DOCUMENT_NAME_BYTES ((PESC_DOCUMENT_NAME_CHARS + 1u) * sizeof(WCHAR))

// PESC_SETTINGS_BATCH's input (u16).
#define PESC_BATCH_BEGIN 0u
#define PESC_BATCH_END 1u
// The input (u32) of PESC_STAMP_DRAWING and PESC_ANNOTATION_DRAWING.
#define PESC_DRAWING_END 0u
#define PESC_DRAWING_BEGIN 1u
// PESC_GET_OVERLAY_INFO's input (u32): the boundary that just ended.
#define PESC_OVERLAY_PAGE 0u
#define PESC_OVERLAY_DOCUMENT 1u
// PESC_SET_PAPER_REGION's input (u16).
#define PESC_REGION_INCH 1u
#define PESC_REGION_METRIC 2u

// The answer of PESC_GET_OVERLAY_INFO; edges in device pixels.
typedef struct OverlayInfo {
    DWORD sheetOverlay;  // the once-per-sheet stamp is drawn at this boundary
    DWORD pageStamp;     // the per-page stamp is drawn on this page
    DWORD annotation;    // the header and footer texts are drawn at this boundary
    float area[4];       // drawing area: left, top, right, bottom
    float printable[4];  // the output paper's printable area: left, top, right, bottom
} OverlayInfo;
static_assert(sizeof(OverlayInfo) == 44);
static_assert(offsetof(OverlayInfo, area) == 12);
static_assert(offsetof(OverlayInfo, printable) == 28);

// The job information the user-interface module sends and reads back. The
// texts are UTF-16 and NUL-terminated: the user name in 64 units, user and
// computer in 32, the date in 11; the time takes 7 units, timeBlock and
// reserved together.
#pragma pack(push, 1)
typedef struct JobInfo {
    DWORD annotationOn;
    SHORT positions[6];  // header and footer positions; -1 for a text that is off
    BYTE userText[128];  // present when its first word is not 0
    BYTE ownerText[64];  // user and computer name
    WCHAR documentName[261];
    WORD pageNumber;
    BYTE dateBlock[22];
    BYTE timeBlock[12];
    BYTE reserved[2];
} JobInfo;
#pragma pack(pop)
static_assert(sizeof(JobInfo) == 768);
static_assert(offsetof(JobInfo, userText) == 16);
static_assert(offsetof(JobInfo, ownerText) == 144);
static_assert(offsetof(JobInfo, documentName) == 208);
static_assert(offsetof(JobInfo, pageNumber) == 730);
static_assert(offsetof(JobInfo, dateBlock) == 732);
static_assert(offsetof(JobInfo, timeBlock) == 754);
static_assert(offsetof(JobInfo, reserved) == 766);
// The UTF-16 units of each text field of a JobInfo, terminator included.
#define PESC_JOBINFO_USER_UNITS 64u
#define PESC_JOBINFO_OWNER_UNITS 32u
#define PESC_JOBINFO_DATE_UNITS 11u
#define PESC_JOBINFO_TIME_UNITS 7u
// A position word of a text that is not printed.
#define PESC_POSITION_OFF ((SHORT)-1)

// The three values of the application-escape session, in and out.
#pragma pack(push, 1)
typedef struct AppEscapeState {
    DWORD enabled;
    DWORD colourOverrideActive;
    WORD colourOverrideMode;
    BYTE pad[2];
} AppEscapeState;
#pragma pack(pop)
static_assert(sizeof(AppEscapeState) == 12);

// The head of a job-header table on the wire: count entries of bound + 4
// bytes (a u32 length, then at most bound header bytes) from byte 16, then
// count u32 placeholder offsets; 16 + count x (bound + 8) bytes in all.
typedef struct HeaderStringTable {
    DWORD count;
    DWORD bound;              // the largest header in bytes
    DWORD entriesOffset;      // 16; not examined
    DWORD placeholderOffset;  // not examined
} HeaderStringTable;
static_assert(sizeof(HeaderStringTable) == 16);
#define PESC_HEADER_HEAD_BYTES 16u
// The largest table kept (entries and placeholders); no real job comes near it.
#define PESC_HEADER_TABLE_LIMIT (64u * 1024u * 1024u)

// The 10-byte per-paper margin trailer that may follow the driver's DEVMODE
// and that comes with the page margins escape, as the user-interface module
// writes it: paper id (256 = none), then left, right, top and bottom.
#pragma pack(push, 1)
typedef struct MarginTrailer {
    WORD paperId;
    WORD left, right, top, bottom;  // 0.1 mm
} MarginTrailer;
#pragma pack(pop)
static_assert(sizeof(MarginTrailer) == 10);
static_assert(offsetof(MarginTrailer, left) == 2);
static_assert(offsetof(MarginTrailer, right) == 4);
static_assert(offsetof(MarginTrailer, top) == 6);
static_assert(offsetof(MarginTrailer, bottom) == 8);
// The driver-extra size of a DEVMODE that carries the trailer.
#define MARGIN_TRAILER_EXTRA (DRIVER_DEVMODE_EXTRA + sizeof(MarginTrailer))  // 1338
// The paper field of a trailer that names no paper.
#define PESC_NO_PAPER 256u
