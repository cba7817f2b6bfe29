// The paper-source tab and its sub-dialogs. Page-number lists: up to 20 page
// numbers typed as one comma-separated list and kept in the word settings
// 1834 to 1853 in entry order (entries not in use are 0).
#pragma once

#include "engine/pge_records.h"

struct EditSpec;

// The settings of a page-number list.
#define PAP_PAGE_LIST_FIRST 1834
#define PAP_PAGE_LIST_COUNT 20
// Most characters of the list's text, and most ANSI bytes of one number.
#define PAP_PAGE_LIST_TEXT_MAX 99
#define PAP_PAGE_NUMBER_BYTES_MAX 9

// Answers of the page-number list parser.
#define PAP_LIST_ACCEPTED 0
#define PAP_LIST_FAILED (-1)      // conversion or range lookup failed
#define PAP_LIST_BAD_TEXT (-10)   // a refused character, or no number
#define PAP_LIST_BAD_NUMBER (-20) // a number too long or out of range
#define PAP_LIST_DUPLICATE (-30)  // two equal numbers where the mode forbids them
#define PAP_LIST_TOO_MANY (-40)   // more numbers than the list holds

// What a page-number text is checked against: the edit's character lists
// (null for none), the range of the numbers (rangeKnown 0: the lookup failed,
// so the first number fails), and the page-list mode (modeKnown 0: unknown,
// which fails an accepted list; mode 1 refuses duplicates).
typedef struct PageListRules {
    const EditSpec *edit;
    INT rangeKnown;
    DWORD minimum;
    DWORD maximum;
    INT modeKnown;
    INT mode;
} PageListRules;

// Parses a page-number text under rules into values (maximumCount entries,
// those not in use 0) in the order of the text, the count of numbers in
// *count (may be null); a PAP_LIST_ answer.
INT pap_ParsePageNumberText(LPCWSTR text, const PageListRules *rules, DWORD *values, INT maximumCount, INT *count);
// The page's rules of the list edit row (its kind data edit, the range of the
// row's setting, the sheet's page-list mode) applied by pap_ParsePageNumberText;
// a PAP_LIST_ answer.
INT pap_ParsePageNumberList(MessageContext *context, const ControlRow *row, LPCWSTR text, const EditSpec *edit,
                            DWORD *values, INT maximumCount);
// Writes the stored list as text: each non-zero value of items (null: the
// settings 1834 onward) in decimal, joined by single commas; zeros before the
// first number are skipped and a 0 after a number ends the list. The text is
// cut to fit textBytes (a whole number at most). 1 done, 0 when a setting
// cannot be read. The window is not read.
INT pap_FormatPageNumberList(WCHAR *text, DWORD textBytes, HWND window, DocumentSettings *document,
                             const WORD *items, INT count);
