// Core utilities shared by the core and both modules: length units, the user
// locale's paper region and country classes, setting ids of the older driver
// generation, the resource module, numbered message formatting, the default
// name of user-defined papers, font-substitution pair lists, the user name for
// jobs, Windows version tests, the colour-adjust matrix, the ICC header check,
// the TrueType face list, the administrator test, the mode-item table and a few
// text and file helpers. Lists and strings handed out are new zero-filled
// global-memory blocks that the caller frees (utl_FreeMemory or GlobalFree).
#pragma once

#include <windows.h>

#include "utl_text.h"

#include <cstddef>

struct ModelFile;
struct ModelSession;

// ---- units and locale (utl_units.cpp) ----

// Paper region answers of utl_IsInchRegion.
#define UTL_REGION_INCH 1
#define UTL_REGION_METRIC 2
// Country answers when the user locale cannot be read.
#define UTL_COUNTRY_UNREADABLE 254

// 0.1 mm to 0.01 inch, rounded, with the sign of value; computed in 64 bits.
INT utl_MmTenthsToInchHundredths(INT value);
// 0.01 inch to 0.1 mm, rounded, with the sign of value; computed in 64 bits and
// held to the 32-bit range.
INT utl_InchHundredthsToMmTenths(INT value);
// A form's 0.001 mm to 0.1 mm as (v + 50) / 100, computed in 64 bits so that a
// form near the 32-bit limit cannot overflow.
INT utl_FormUnitsToMmTenths(LONG thousandths);
// Steps of utl_ConvertItemValue, taken in this order.
#define UTL_ITEM_TO_STORED 0x0001u  // shown to stored: tenths x 10, colour-balance step to factor
#define UTL_ITEM_TO_SHOWN 0x0002u   // stored to shown: tenths / 10, colour-balance factor to step
#define UTL_ITEM_TO_INCH 0x0004u    // 0.1 mm to 0.01 inch; items 268, 269 and 324 held to -19..19

// The one conversion of an item's value between its stored and shown forms. The
// length items 268, 269, 311 and 324 are read as signed 16-bit numbers and kept
// in tenths of their shown unit; the colour-balance items 392-403 are read as
// 32-bit factors. 1 when a step converted the value, 0 when it is the item's
// own (out = value; other items pass unchanged). Out may be null.
INT utl_ConvertItemValue(WORD item, INT value, DWORD steps, INT *out);

// Splits value into value / 100 and value % 100 (with the flag (value % 100) / 10);
// 1, or 0 when an output is missing.
INT utl_SplitHundreds(INT flag, WORD value, WORD *high, WORD *low);
// UTL_REGION_INCH or UTL_REGION_METRIC. Flag 0: metric without looking. Otherwise
// the user locale's country code decides; the first answer is kept for the process.
INT utl_IsInchRegion(INT flag);
// The region a telephone country code belongs to: inch for 1-2, 50-59, 500-599.
INT utl_RegionOfCountry(INT country);
// Sets the kept paper region answer (1 or 2) before or instead of the locale's.
void utl_KeepPaperRegion(INT region);

// One row of the country table: the telephone country code and two class columns.
typedef struct CountryRow {
    INT country;
    BYTE regionClass;
    BYTE variant;
} CountryRow;

// The row of a country code, or null when the country is not listed.
const CountryRow *utl_FindCountryRow(INT country);
// Column 0 of the user locale's country row (0 unlisted, 254 unreadable); kept.
BYTE utl_GetCountryRegionClass();
// Column 1 of the user locale's country row (0 unlisted, 254 unreadable); kept.
BYTE utl_GetCountryVariant();
// Forgets the kept region and country answers, as in a new process (tests).
void utl_ResetLocaleAnswers();

// ---- setting ids of the older generation (utl_itemids.cpp) ----

// Stored settings version whose own list maps ids 448-450 and 1281-1330 to themselves.
#define UTL_SETTINGS_VERSION_5002 0x5002u

// One run of old ids mapped one to one, in order, from a first current id.
typedef struct ItemIdRun {
    WORD firstOld;
    WORD lastOld;
    WORD firstCurrent;
} ItemIdRun;

// A row of the old-id table: the old-id range it covers and its runs (ended by
// a run with firstOld 0). Ids of the range that no run names are not mapped.
typedef struct ItemIdRangeRow {
    const ItemIdRun *runs;
    WORD firstOld;
    WORD lastOld;
} ItemIdRangeRow;

// The 13 rows, ended by a row with null runs.
extern const ItemIdRangeRow utl_ItemIdRanges[];

// 1 with the current id of an old id, 0 when not listed. Version 0x5002 looks at
// its own list first; then the first row whose range holds the id decides.
INT utl_MapOldItemId(WORD oldId, WORD *currentId, WORD storedVersion);
// 1 with the old id of a current id (first match over all rows), 0 when not listed.
INT utl_MapToOldItemId(WORD currentId, WORD *oldId);

// ---- resource module (utl_resource.cpp) ----

// String of this module's own table that names the resource module file.
#define UTL_RESOURCE_NAME_STRING 32767u

// The resource module's handle, loading it on first use; null when it cannot be
// loaded (the next call tries again). Freed by itm_FreeResourceModule.
HMODULE utl_GetResourceModule();
HMODULE utl_ResourceModule();
// Loads the resource module as data when references are held and none is loaded;
// the handle (the one already held, if any) or null.
HMODULE utl_LoadResourceModule();
// Copies string id of the resource module into buffer (chars with the NUL);
// the characters copied, 0 when the module or the string is missing.
INT utl_LoadResourceString(UINT id, LPWSTR buffer, INT chars);

// ---- texts (utl_format.cpp) ----

#define UTL_FORMAT_MAX_PIECES 20

// Kinds of numbered-format pieces.
#define UTL_PIECE_TEXT 0
#define UTL_PIECE_STRING 1
#define UTL_PIECE_NUMBER 2

// One piece of a numbered format: text, or a string or number placeholder.
typedef struct FormatPiece {
    WORD kind;
    WORD argument;
    LPCWSTR start;
    DWORD length;
    BOOL shown;
} FormatPiece;

// Parses a format into at most 20 pieces; the number of pieces, and in
// argumentCount the number of placeholder pieces.
INT utl_ParseNumberedFormat(LPCWSTR format, FormatPiece pieces[UTL_FORMAT_MAX_PIECES], INT *argumentCount);
// Formats with numbered placeholders ("%1s", "%2d", "%s", "%S", "%D", "%%") from
// 8-byte argument slots (a string pointer, or a 32-bit number in the low half);
// the output length in characters. Capacity (characters with the NUL, 0: no
// limit) is never passed; pieces that would reach it are left out.
INT utl_FormatNumbered(LPWSTR output, WORD capacity, LPCWSTR format, const ULONGLONG *arguments);
// As utl_FormatNumbered with the arguments given directly (LPCWSTR or INT).
INT utl_FormatNumberedV(LPWSTR output, WORD capacity, LPCWSTR format, ...);

// Resource string of the user-defined paper label, and the label used without it.
#define UTL_USER_DEFINED_LABEL_STRING 16u
#define UTL_USER_DEFINED_LABEL_MAX 31

// Writes the label (trailing digits removed) and n + 1 into output of capacity
// characters (at least 12); the label is shortened so that the number always
// fits. 1, or 0 for a null output or a capacity below 12.
INT utl_MakeUserDefinedName(WORD n, LPWSTR output, DWORD capacity);

// A new font-substitution pair list from the device fonts of a model's files (TrueType
// face name -> device font name), or null on failure.
LPWSTR utl_BuildFontSubstTableFromFiles(ModelFile *mainFile, ModelFile *linkedFile);
LPWSTR utl_BuildFontSubstTable(ModelSession *session);
// Bytes of a pair list with its closing empty string when it closes within
// maxBytes, else 0: the check for a list read from stored data.
DWORD utl_PairListBytes(LPCWSTR list, DWORD maxBytes);
// The value of the first pair whose key equals key exactly, or null.
LPCWSTR utl_FindPairValue(LPCWSTR list, LPCWSTR key);
// A new list with key set to value (replaced, or appended when new) or, for a
// null value, removed; the old list is left to the caller. Null when memory is
// short or list or key is missing.
LPWSTR utl_SetPairValue(LPCWSTR list, LPCWSTR key, LPCWSTR value);

// ---- user and system (utl_system.cpp) ----

// The logon user's name inside buffer (leading spaces passed over), or null
// with "UnknownUser" written when no name can be had (capacity in characters).
LPWSTR utl_GetLogonUserName(LPWSTR buffer, DWORD capacity);
// 1 when a >= b (unsigned), else 0.
INT utl_IsAtLeast(DWORD a, DWORD b);
// 1 when the file exists and was last written at least seconds ago, else 0.
INT utl_IsFileOlderThan(LPCWSTR path, DWORD seconds);
// Bytes before the first 0, at most count.
DWORD utl_BoundedByteLength(LPCSTR text, DWORD count);
// The code page when it is not 0 and valid, else the ANSI code page.
UINT utl_ValidCodePage(UINT codePage);
// Characters of a multibyte text (a lead byte and its trail count as one); with
// a capacity above 0 the text, or as many whole characters as fit before the
// NUL, is converted into output and terminated.
INT utl_AnsiToWideCounted(UINT codePage, LPWSTR output, LPCSTR text, INT capacity);
// Rows of byte triples to one gray byte each (c0 when all equal, else
// ((c0 + c2) x 85 + c1 x 86) >> 8); rows follow each other without padding.
void utl_RgbRowsToGray(const BYTE *rgb, BYTE *gray, WORD pixelsPerRow, WORD rows);

// OS version codes: high byte the platform (1 Windows 9x, 2 NT), low the generation.
#define UTL_OS_WIN32S 0x000u
#define UTL_OS_9X_OLD 0x100u
#define UTL_OS_95 0x101u
#define UTL_OS_98_UP 0x102u
#define UTL_OS_NT_OLD 0x200u
#define UTL_OS_NT4 0x201u
#define UTL_OS_2000_UP 0x202u

// 1 with the code; 0xFFFFFFFF when out is null or the version cannot be read.
DWORD utl_GetOsVersionCode(WORD *out);
// 0 for the older systems (0x100, 0x101, 0x200, 0x201), 1 with *out = 0x200 for
// the others, -1 when the version cannot be read.
INT utl_IsWin98Or2000Up(SHORT *out);
// Non-zero from version 5.1 on; asked once, kept for the module.
INT utl_IsWindowsXpOrLater();
// Non-zero from version 6.2 on; asked once, kept for the module.
INT utl_IsWindows8OrLater();
// Forgets the two kept version answers (tests).
void utl_ResetVersionAnswers();

// The mode items and the five setting ids that belong to each (6 rows).
typedef struct ModeSettingRow {
    WORD modeItem;
    WORD related[5];
} ModeSettingRow;
// The ModeSettingTable.
extern const ModeSettingRow utl_ModeSettingTable[6];

// 1 with the five related ids of a mode item, 0 when it is none or out is null.
INT utl_GetModeSettingIds(WORD modeItem, WORD out[5]);
// 1 with the fourth and fifth related ids of the row whose first related id is
// given, else 0.
INT utl_GetModeSettingPair(WORD firstRelated, WORD *fourth, WORD *fifth);

// A read-only view of a whole file as the caller keeps it.
typedef struct MappedFile {
    void *view;
    DWORD size;
} MappedFile;

// 1 with a read-only view of the whole file (in record and view) and its size
// when asked; 0 when it cannot be opened, sized (empty or above 4 GB) or mapped.
// The handles are closed; the view lasts until utl_UnmapFile or UnmapViewOfFile.
INT utl_MapFileReadOnly(LPCWSTR path, MappedFile *record, void **view, DWORD *size);
// Unmaps a view of utl_MapFileReadOnly and clears the record; 1, or 0 for none.
INT utl_UnmapFile(MappedFile *record);
// The result of DeleteFileW.
BOOL utl_DeleteFile(LPCWSTR path);

// 1 when the process token's groups hold an enabled BUILTIN\Administrators
// entry that is not deny-only, else 0.
INT utl_IsUserAdministrator();

// ---- colour (utl_color.cpp) ----

// Colour adjustment: 3 x 3 matrix by rows (row 0 red, 1 green, 2 blue; column 0
// takes red, 1 green, 2 blue) and the red, green, blue offsets, all 16.16.
typedef struct ColorAdjust {
    LONG m[9];
    LONG offset[3];
} ColorAdjust;
static_assert(sizeof(ColorAdjust) == 48);

// Builds the matrix of brightness, saturation and contrast (each -100..100);
// 0, or 0xFFFFFFFF when out is null.
DWORD utl_BuildColorAdjust(ColorAdjust *out, SHORT brightness, SHORT saturation, SHORT contrast);
// Applies an adjustment (null: copies) to count pixels of blue, green, red.
void utl_ApplyColorAdjust(const ColorAdjust *adjust, const BYTE *in, BYTE *out, DWORD count);

// ---- packed DIBs (utl_dib.cpp) ----

// What utl_CheckPackedDib found of a sound packed DIB.
typedef struct PackedDibInfo {
    LONG width;
    LONG height;          // image rows (an icon's image alone), always positive
    INT topDown;          // 1 when the stored height was negative
    WORD bitCount;
    DWORD compression;    // BI_RGB or BI_BITFIELDS
    DWORD headerSize;     // 12, 40, 52, 56, 108 or 124
    DWORD colours;        // colour-table entries; 0 above 8 bits per pixel
    DWORD pixelsOffset;   // header, bit-field masks and colour table before the pixels
    DWORD pixelBytes;     // image rows (and an icon's mask rows)
} PackedDibInfo;

// Flags of utl_CheckPackedDib.
#define UTL_DIB_ICON 0x1u  // the stored height counts the image and a 1-bit mask below it

// 1 when the size bytes at dib hold a sound packed DIB: a known header size,
// width 1 to 32767, height not 0 and at most 32767 rows, one plane, bit count
// 1, 4, 8, 16, 24 or 32, compression BI_RGB or (16 and 32 bits) BI_BITFIELDS,
// a colour table only at 8 bits per pixel or fewer and no longer than the bit
// count allows, and header, masks, table and pixels inside the block; then
// info (may be null) is filled. 0 for anything else, which must not be read.
INT utl_CheckPackedDib(const void *dib, DWORD size, DWORD flags, PackedDibInfo *info);

// Answers of utl_CheckIccProfile.
#define UTL_ICC_OK 0
#define UTL_ICC_NULL_PATH (-1)
#define UTL_ICC_CANNOT_OPEN (-2)
#define UTL_ICC_SHORT (-3)
#define UTL_ICC_CANNOT_CLOSE (-4)
#define UTL_ICC_NO_SIGNATURE (-5)
#define UTL_ICC_WRONG_CLASS (-6)
#define UTL_ICC_WRONG_PCS (-7)
// Bytes of the ICC profile header.
#define UTL_ICC_HEADER_BYTES 132

// 0 when the file starts like a usable RGB display or scanner profile, else the
// first failing check's code.
INT utl_CheckIccProfile(LPCSTR path);

// ---- TrueType face list (utl_fonts.cpp) ----

// One name of the face list.
typedef struct FontFaceNode {
    struct FontFaceNode *next;
    LPWSTR name;
} FontFaceNode;

// The state of one enumeration of TrueType faces; the byte total is 32 bits wide
// so that it never wraps.
typedef struct FontFaceList {
    HDC dc;
    WORD count;
    FontFaceNode *head;
    void *derived[2];
    DWORD goOn;
    DWORD totalBytes;
} FontFaceList;

// EnumFontFamiliesW callback over families: enumerates the faces of each
// TrueType family with utl_AddFontFace; 1 to go on, 0 to stop.
int CALLBACK utl_EnumFontFamilyProc(const LOGFONTW *font, const TEXTMETRICW *metrics, DWORD fontType,
                                    LPARAM list);
// EnumFontFamiliesW callback over faces: appends a TrueType face's full name
// not yet listed; 0 when memory ran out.
int CALLBACK utl_AddFontFace(const LOGFONTW *font, const TEXTMETRICW *metrics, DWORD fontType, LPARAM list);
// Frees the owner's face list (nodes, names, derived blocks) and clears the pointer.
void utl_FreeFontList(FontFaceList **owner);
