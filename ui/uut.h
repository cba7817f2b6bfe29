// Small helpers of the property sheets, several of which the driver core also
// calls: the keyed list of per-control data, unit conversions of shown and
// stored values, resource texts and message boxes, numbers in edit fields and
// their character check, ANSI and double-byte text, paths, the administrator
// write probe and tests of the sheet's model options. Texts and lists handed
// out are new zero-filled global blocks; each allocating function names its
// free function. Every operation answers 0, -1 or null for null arguments.
#pragma once

#include <windows.h>

#include "itm.h"

struct ModelSession;
struct SheetState;
struct MessageContext;

// Frees a plain heap block with nothing of its own; 1, or 0 for null.
DWORD uut_FreeBlock(void *block);

// ---- keyed list (uut_list.cpp) ----

// Lookups with this key 2 match any key 2.
#define UUT_ANY_KEY2 0xFFFFull

// One node: 32 bytes, as the page engine keeps its control data.
typedef struct KeyedNode {
    ULONGLONG key1;
    ULONGLONG key2;
    struct KeyedNode *next;
    void *data;  // never owned by the list
} KeyedNode;

// The head: nodes are pushed at the front, so the newest is first; the
// insertion index of a node counts from the oldest (0) to the newest (count - 1).
typedef struct KeyedList {
    INT count;
    KeyedNode *first;
} KeyedList;

// A new empty list, freed with uut_KeyedListFree; null when out of memory.
KeyedList *uut_NewKeyedList();
// Pushes data (not null) in front; 1, or 0.
INT uut_KeyedListPush(KeyedList *list, ULONGLONG key1, ULONGLONG key2, void *data);
// The data of the first node from the front with key 1 and key 2 (or any key 2
// for UUT_ANY_KEY2); null when none.
void *uut_KeyedListFind(const KeyedList *list, ULONGLONG key1, ULONGLONG key2);
// Unlinks and frees the first matching node (not its data); 1, or 0 when none.
INT uut_KeyedListRemove(KeyedList *list, ULONGLONG key1, ULONGLONG key2);
// The node count, -1 for a null list.
INT uut_KeyedListCount(const KeyedList *list);
// The data of the first node and, in next, the node after it; null when empty.
void *uut_KeyedListFirst(const KeyedList *list, KeyedNode **next);
// The data of the node and, in next, the node after it; null for a null node.
void *uut_KeyedListNext(const KeyedNode *node, KeyedNode **next);
// The data of the node with insertion index i; null when i is not below the count.
void *uut_KeyedListGetAt(const KeyedList *list, INT index);
// Unlinks and frees the node with insertion index i; 1, or 0.
INT uut_KeyedListRemoveAt(KeyedList *list, INT index);
// Inserts a node that takes insertion index i (below the count), the nodes from
// i on moving up by one; 1, or 0.
INT uut_KeyedListInsertAt(KeyedList *list, INT index, ULONGLONG key1, ULONGLONG key2, void *data);
// Frees every node and the head (never the data) and clears the pointer.
void uut_KeyedListFree(KeyedList **list);

// ---- units (uut_units.cpp) ----

// Directions of uut_ConvertItemUnits.
#define UUT_TO_STORED 1
#define UUT_TO_SHOWN 0

// Converts a value between its shown and stored form: items 268, 269, 311 and
// 324 (read as 16-bit) by tens, colour-balance items 392-403 (read as 32-bit)
// between steps and factors. 1 converted; 0 for any other item (out = the
// value read as 16-bit) or a null pointer. The third argument is not read.
INT uut_ConvertItemUnits(INT direction, WORD item, DWORD unused, const void *value, INT *out);
// 0.1 mm to 0.01 inch; items 268, 269 and 324 held to -19..19.
INT uut_TenthMmToHundredthInch(INT value, WORD item);
// 0.01 inch to 0.1 mm.
INT uut_HundredthInchToTenthMm(INT value);
// The decimals an item shows in a unit (0 millimetres, 1 inches); 1 with them,
// 0 for an item shown without decimals.
INT uut_GetItemDecimals(WORD item, INT unit, INT *decimals);
// MulDiv(pixels, the device's LOGPIXELSX for that axis, else LOGPIXELSY, 96).
INT uut_ScaleByDeviceDpi(HDC dc, INT pixels, INT axis);

// ---- texts and message boxes (uut_text.cpp) ----

// Caption or text given by the caller instead of a string id.
#define UUT_NO_STRING (-3)
// Resource strings of this part.
#define UUT_STR_UNIT_MM 460
#define UUT_STR_UNIT_INCH 461
#define UUT_STR_LANGUAGE 5146
#define UUT_STR_DIGITS 9219
#define UUT_STR_WIDE_DIGITS 9233
#define UUT_STR_WIDE_SPACE 9236
#define UUT_STR_MINUS 9239
#define UUT_STR_PLUS 9240
#define UUT_STR_POINT 9241

// The resource string filled with numbered arguments (8-byte slots) into a new
// text of capacity characters (256 for 0 or less), freed with GlobalFree; 1, or
// 0 and no text when the string is missing or the filled text does not fit.
INT uut_LoadFormattedString(void *unused, WCHAR **text, INT capacity, UINT id, const ULONGLONG *arguments);
// 1 when the resource module's language (string 5146) is "1037" or "1025".
INT uut_IsRtlUiLanguage();
// Lays out a page's sheet frame and its tab controls right to left; 1, or 0.
INT uut_ApplyRtlLayout(HWND page);
// A message box of resource texts (caption at most 128, text at most 256
// characters; UUT_NO_STRING takes the given one), right to left where the
// language reads so; the box's answer, -1 when the caption cannot be loaded or
// there is no text.
INT uut_ResourceMessageBox(HWND owner, INT captionId, LPCWSTR caption, UINT style, INT textId, LPCWSTR text);

// ---- numbers (uut_number.cpp) ----

// Edit flags of the numbers and the character check.
#define UUT_EDIT_NUMERIC 0x0001u
#define UUT_EDIT_TEXT 0x0002u
#define UUT_EDIT_SIGN_ALLOWED 0x0010u
#define UUT_EDIT_SIGN_REFUSED 0x0020u
#define UUT_EDIT_FIXED_POINT 0x0040u
#define UUT_EDIT_NO_BLANK 0x0100u     // spaces only refused; a zero fraction shown without it
#define UUT_EDIT_ALLOW_EMPTY 0x0200u  // empty text accepted; extra fraction digits cut
#define UUT_EDIT_LENGTH 0x0400u
#define UUT_EDIT_HALF_STEPS 0x1000u   // the first fraction digit lowered to 0 or 5
#define UUT_EDIT_SECRET 0x2000u

// A decimal integer with an optional sign: 1 and the value, 0 for a bad text.
// Ten digits up to 4294967295 are taken as their 32-bit pattern.
INT uut_ParseDecimalInt(LPCSTR text, INT *value);
// Fixed-point text in units of 10^-decimals (see ui/controls/ctl.h for the parser).
// A new text of the value with decimals digits after "." (freed with GlobalFree);
// 1, or 0 without UUT_EDIT_FIXED_POINT.
INT uut_FormatFixedPoint(WCHAR **text, INT decimals, INT signAllowed, DWORD flags, INT value);
// A new text of a value: fixed point with decimals, else its plain number; 1 or 0.
INT uut_FormatItemValue(WCHAR **text, INT decimals, INT signAllowed, WORD type, const void *value);
// A new ANSI copy of a number text ready for the character check (freed with
// GlobalFree), its byte length in length; 0 when the sign or point rules are
// broken or the copy is empty.
INT uut_PrepareNumberText(DWORD flags, INT decimals, LPCSTR text, INT *length, LPSTR *copy);
// Checks a text against byte lists of resource strings (each a zero-ended list
// of string ids, or null for no rule): allowed single-byte ranges, allowed
// double-byte ranges, refused single-byte and double-byte characters. 1
// accepted, 0 refused.
INT uut_CheckTextChars(LPCWSTR text, const UINT *singleRanges, const UINT *doubleRanges, const UINT *refusedSingle,
                       const UINT *refusedDouble, DWORD flags, INT decimals);

// ---- text and paths (uut_path.cpp) ----

// New texts in the system ANSI code page and back (GlobalFree); the length in
// bytes without the NUL, resp. characters with it. 1, or 0.
INT uut_WideToAnsi(LPCWSTR text, LPSTR *out, INT *length);
INT uut_AnsiToWide(LPCSTR text, LPWSTR *out, INT *length);
// The ANSI length of a text in bytes (a double-byte character counts 2).
INT uut_AnsiByteLength(LPCWSTR text);
// Cuts a text so that its ANSI form has at most n bytes, never inside a
// character; 1, or 0.
INT uut_TruncateToAnsiBytes(INT n, LPWSTR text);
// Removes every listed single-byte character from an ANSI text (double-byte
// characters are stepped over); 1, or 0.
INT uut_RemoveChars(LPSTR text, LPCSTR characters);
// Cuts a text at its last "("; 1 when cut, else 0.
INT uut_CutAtParenthesis(LPWSTR text);
// Appends text to buffer, cut so that the result and its NUL fit capacity; 1 or 0.
INT uut_AppendBounded(LPWSTR buffer, LPCWSTR text, INT capacity);
// A new text (GlobalFree) of what lies between the first open character and the
// last close character after it, and its length; 0 when the text is shorter
// than 2 characters or the characters are missing.
INT uut_ExtractDelimited(LPWSTR *out, INT *length, LPCWSTR text, WCHAR open, WCHAR close);
// The part after the last backslash (the whole path without one).
LPCWSTR uut_PathTail(LPCWSTR path);
// 1 when the path can be made the current directory (which is restored at once).
INT uut_DirectoryExists(LPCWSTR path);
// Creates each directory of a path from its second backslash on, then the
// whole path; the answer of the last CreateDirectoryW.
BOOL uut_CreateDirectoryPath(LPCWSTR path);
// 1 when a REG_DWORD "WriteCheck" = 1 can be written directly under
// HKEY_LOCAL_MACHINE (and is deleted again), else 0.
INT uut_TestAdminWrite();

// ---- the sheet and its model (uut_sheet.cpp) ----

// Four edges {i32 edge 0, 1, 2, 3}; edge 4 names all four.
typedef struct MarginEdges {
    INT edge[4];
} MarginEdges;
#define UUT_ALL_EDGES 4

// Model option bits and masks that the utilities test.
#define UUT_OPTION_INCH_UNITS 0xFFFF0022u    // bit 34: lengths may show in inches
#define UUT_OPTION_RANGES_BY_TENS 0xFFFF0023u // bit 35: ranges rounded to tens
#define UUT_OPTION_PAGE_LISTS 0x08000000u     // page-number lists are offered
#define UUT_OPTION_PAGE_LIST_KIND 0xFFFF0026u // bit 38: the second kind of page list

// The sheet's unit options: [0] 1 when lengths show in inches (the model allows
// them and the sheet's measurement system is inches), [1] 1 when ranges are
// rounded to tens; 1, or 0 for a null argument or options that cannot be read.
INT uut_GetUnitOptions(const SheetState *sheet, INT options[2]);
// The sheet's model option set tested with ddd_TestCapabilityBit: 0xFFFF00nn
// tests bit nn (0-63), any other value is a mask on bits 0-31.
INT uut_HasModelOption(const SheetState *sheet, DWORD option);
// 1 with the page-list mode: 0 without page lists, else 1, or 2 with option bit 38.
INT uut_GetPageListMode(const SheetState *sheet, INT *mode);
// 1 when the sheet's model is a fax model (its job-control kind is 2).
INT uut_IsFaxModel(const SheetState *sheet);
// 1 when setting item reads (itm_GetValue) from the context's settings pair.
INT uut_ReadPageSetting(MessageContext *context, WORD item, ValueSlot *value);

// 1 colour device, 2 monochrome device, -1 on error.
INT uut_GetDeviceColourKind(ModelSession *session);
// 2 when the job prints in colour, 1 in monochrome (a monochrome device or
// setting 270 = 1), -1 on error.
INT uut_GetOutputColourKind(DocumentSettings *document, ModelSession *session);
// Writes edge (0-3) from values[edge], or all four for UUT_ALL_EDGES; 1, or 0.
INT uut_SetMarginEdge(MarginEdges *edges, INT edge, const INT values[4]);
// Reads edge (0-3) into values[edge], or all four for UUT_ALL_EDGES; 1, or 0.
INT uut_GetMarginEdge(const MarginEdges *edges, INT edge, INT values[4]);
