// The escape codes the graphics module answers and the records that cross
// them: the private PESC_* codes the user-interface module sends through
// ExtEscape, their wire records, and the copy of a job-header table.
#pragma once

#include <windows.h>

#include <cstddef>

// Standard escapes.
#define ESC_QUERYESCSUPPORT 8u
#define ESC_SETCOPYCOUNT 17u
#define ESC_GETTECHNOLOGY 20u

// The application escapes: 4209 to 4212 and 4216.
#define APPESC_FIRST 4209u
#define APPESC_LAST 4212u
#define APPESC_LAST_EXTRA 4216u

// QUERYESCSUPPORT's answer for SETCOPYCOUNT.
#define GDV_MAX_COPY_ANSWER 999u
// The model header field holding the highest copy count (u16).
#define GDV_HEADER_MAX_COPIES 4u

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
// The characters a document name keeps before its terminator.
#define GDV_DOCUMENT_NAME_CHARS 260u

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

// The job information the user-interface module sends and reads back.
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

// The job information the device record keeps for the document: a copy of
// each part as first received, on the process heap (a reset moves the store).
typedef struct JobInfoStore {
    BYTE *userText;      // 128 bytes
    BYTE *ownerText;     // 64 bytes
    BYTE *documentName;  // 522 bytes
    BYTE *dateBlock;     // 22 bytes
    BYTE *timeBlock;     // 12 bytes
} JobInfoStore;
// The header and footer texts among the six position words: user, user and
// computer, document, page number, date, time; a text is on when its
// position is not -1.
// Settings 351 to 356 follow the switches 1296 to 1301.
#define GDV_TEXT_USER 0
#define GDV_TEXT_OWNER 1
#define GDV_TEXT_DOCUMENT 2
#define GDV_TEXT_PAGE_NUMBER 3  // drawn by the user-interface module from the page number
#define GDV_TEXT_DATE 4
#define GDV_TEXT_TIME 5
// The model capability that lets the account settings choose the owner text.
#define GDV_CAP_OWNER_FROM_ACCOUNT 0x2000000u
// Frees a store and its parts.
void gdv_FreeJobInfoStore(JobInfoStore *store);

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
// count u32 placeholder offsets.
typedef struct HeaderStringTable {
    DWORD count;
    DWORD bound;              // the largest header in bytes
    DWORD entriesOffset;      // 16; not examined
    DWORD placeholderOffset;  // not examined
} HeaderStringTable;
static_assert(sizeof(HeaderStringTable) == 16);
#define GDV_HEADER_HEAD_BYTES 16u
// The largest table kept (entries and placeholders); no real job comes near it.
#define GDV_HEADER_TABLE_LIMIT (64u * 1024u * 1024u)

// The device record's copy of a header table; the bytes follow the head.
typedef struct HeaderTableCopy {
    DWORD count;
    DWORD bound;
    BYTE *entries;        // entry i at i x (bound + 4)
    DWORD *placeholders;  // count offsets
} HeaderTableCopy;

// Status of the header-table copy.
#define GDV_HEADER_OK 0
#define GDV_HEADER_SHORT 1       // fewer bytes than the head or the entries need
#define GDV_HEADER_TOO_LARGE 2   // above GDV_HEADER_TABLE_LIMIT
#define GDV_HEADER_BAD_LENGTH 3  // an entry longer than the bound
#define GDV_HEADER_BAD_OFFSET 4  // a placeholder beyond its entry
#define GDV_HEADER_NO_MEMORY 5
const char *gdv_HeaderStatusName(INT status);

// Checks a header table of size bytes and makes a new copy of it (the caller
// frees it with gdv_FreeHeaderTable); GDV_HEADER_OK or the reason it was refused.
INT gdv_CopyHeaderTable(const BYTE *table, ULONG size, HeaderTableCopy **copy);
void gdv_FreeHeaderTable(HeaderTableCopy *copy);
// Header i of a copy and its length; null for an index past the count.
const BYTE *gdv_HeaderEntry(const HeaderTableCopy *copy, DWORD index, DWORD *length);
