// The escape codes the graphics module answers beside the private ones of
// pesc.h, the device record's copies of what those bring (job information,
// job-header table) and the header table's check.
#pragma once

#include "pesc.h"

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
#define GDV_HEADER_TOO_LARGE 2   // above PESC_HEADER_TABLE_LIMIT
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
