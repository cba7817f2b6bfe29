// Device fonts: the printer's resident fonts of the model description turned
// into the metrics blocks that the font queries hand to GDI (IFIMETRICS with
// its names and simulations, a 256-entry advance-width table, kerning pairs),
// the glyph sets behind one lock, and the installed font families that shadow
// a device font of the same name.
//
// A device-font record is the metrics block of a model font record:
// little-endian fields at fixed byte positions, its offsets counted from its
// byte 6. It is input: every field, name, table and text it points at is
// checked to lie inside it before it is read, and a damaged record is refused
// with a trace line.
#pragma once

#include "drw.h"

#include <prntfont.h>

// Byte positions of a device-font record's fields.
#define DFN_AT_VERT_RES 10u
#define DFN_AT_HORZ_RES 12u
#define DFN_AT_ASCENT 14u
#define DFN_AT_INT_LEADING 16u
#define DFN_AT_EXT_LEADING 18u
#define DFN_AT_ITALIC 20u
#define DFN_AT_UNDERLINE 21u
#define DFN_AT_STRIKEOUT 22u
#define DFN_AT_WEIGHT 23u
#define DFN_AT_CHARSET 25u
#define DFN_AT_PITCH_FAMILY 30u
#define DFN_AT_AVG_WIDTH 31u
#define DFN_AT_MAX_WIDTH 33u
#define DFN_AT_FIRST 35u
#define DFN_AT_LAST 36u
#define DFN_AT_DEFAULT 37u
#define DFN_AT_BREAK 38u
#define DFN_AT_FACE 45u        // u32: the face name, then the family name (ANSI)
#define DFN_AT_ETM 59u         // u32: the 52-byte EXTTEXTMETRIC
#define DFN_AT_EXTENT 63u      // u32: u16 widths from the first to the last character; 0 none
#define DFN_AT_PAIR_KERN 71u   // u32: u16 count, then 4-byte pairs (two codes, i16 amount); 0 none
#define DFN_AT_DRIVER_INFO 79u // u32: the font id as hexadecimal ANSI text
#define DFN_OFFSET_BASE 6u     // where the record's offsets count from
#define DFN_RECORD_MIN 85u     // the fixed fields
#define DFN_KERN_PAIR_BYTES 4u

#define DFN_BLOCK_VERSION 0x10000u
#define DFN_IFI_OFFSET 696u
#define DFN_NAME_CHARS 32u
// FONTSIM and its three FONTDIFF after the names.
#define DFN_FONTSIM_BYTES 72u

// The metrics block of one device font, on the device record's private heap;
// the IFIMETRICS with its names and FONTSIM follows at ifiOffset, then the
// kerning pairs (count entries and a terminating zero entry; none when the
// count is 0), then the copy of the whole record.
typedef struct DeviceFontBlock {
    DWORD size;        // bytes of the whole block
    DWORD ifiOffset;   // DFN_IFI_OFFSET
    DWORD kernCount;   // pairs, without the terminating entry
    DWORD kernOffset;  // 0 without pairs
    DWORD rawSize;     // the record copy
    DWORD rawOffset;
    DWORD version;     // DFN_BLOCK_VERSION
    DWORD fontId;      // the driver-information text as a hexadecimal number
    EXTTEXTMETRIC etm;
    WORD widths[256];  // advance widths by character code
    DWORD hasExtents;  // 1 when the widths came from the record's extent table
    BYTE reserved[96];
} DeviceFontBlock;
static_assert(offsetof(DeviceFontBlock, version) == 24);
static_assert(offsetof(DeviceFontBlock, etm) == 32);
static_assert(offsetof(DeviceFontBlock, widths) == 84);
static_assert(sizeof(DeviceFontBlock) == DFN_IFI_OFFSET);

// The face entry of an offered device font, on the device record's private heap.
typedef struct FontFaceEntry {
    WCHAR *faceName;      // at most DFN_NAME_CHARS characters, a heap block of its own
    BYTE pitchAndFamily;  // record byte 30
    BYTE charset;         // record byte 25
    WORD weight;          // record byte 23
    BYTE italic;          // record byte 20
} FontFaceEntry;

// What a record checked as sound gives: its fields' checked offsets (from the
// record's start) and counts.
typedef struct DeviceFontRecordInfo {
    DWORD faceAt, familyAt;  // the two names
    DWORD etmAt;
    DWORD extentAt;          // 0 without an extent table
    DWORD kernAt;            // 0 without pairs
    DWORD kernCount;
    DWORD fontId;
    const WCHAR *fault;      // why a refused record was refused (a static text), else null
} DeviceFontRecordInfo;

// Checks a record: the fixed fields, both names with their terminators, the
// EXTTEXTMETRIC, the extent table from the first to the last character, the
// pair-kern count with its pairs and the driver-information text inside its
// length bytes; the first character not above the last and the default
// character inside the table. FALSE (and a trace line, whose reason info's
// fault also names) for a damaged record.
BOOL dfn_CheckFontRecord(const BYTE *record, DWORD length, DeviceFontRecordInfo *info);

// A new DeviceFontBlock of a record on the device record's private heap (or
// the process heap for a null record), or null for a refused record or no memory.
DeviceFontBlock *dfn_ConvertFontRecord(Pdev *pdev, const BYTE *record, DWORD length);
// Frees a block of dfn_ConvertFontRecord made with the same device record.
void dfn_FreeFontBlock(Pdev *pdev, DeviceFontBlock *block);

// Fills the 256 advance widths; FALSE for a refused record.
BOOL dfn_BuildWidthTable(WORD widths[256], const BYTE *record, DWORD length);
// Fills the IFIMETRICS with its names and FONTSIM at place, never past
// capacity bytes: the bytes used, 0 for a refused record or too little room.
DWORD dfn_FillIfiMetrics(BYTE *place, DWORD capacity, const WORD widths[256], const BYTE *record, DWORD length);
// The bytes dfn_FillIfiMetrics will use for a record; 0 for a refused one.
DWORD dfn_IfiMetricsSize(const BYTE *record, DWORD length);
// The record's pairs as FD_KERNINGPAIR with Unicode codes, then a zero entry,
// never past capacity bytes: the bytes used (0 without pairs or for a refused record).
DWORD dfn_ConvertKerningPairs(BYTE *place, DWORD capacity, const BYTE *record, DWORD length);
// The face name's length in wide characters, at most DFN_NAME_CHARS; 0 when
// the conversion buffer cannot be allocated or the record is refused.
DWORD dfn_GetFaceNameLength(const BYTE *record, DWORD length);
// The family name's length likewise.
DWORD dfn_GetFamilyNameLength(const BYTE *record, DWORD length);

// Enters and leaves the glyph-set lock (made by dfn_InitGlyphSetCache).
void dfn_LockGlyphSets();
void dfn_UnlockGlyphSets();
// The glyph set of device font face (from 1), with the lock held: the default
// glyph set, or for a Shift-JIS font (charset 128) the copy of the resource
// module's glyph set (type 260, id 6), loaded once; null when that resource is
// missing or damaged (traced).
const FD_GLYPHSET *dfn_GetGlyphSet(Pdev *pdev, ULONG face);
// Checks a glyph set's bytes and makes a rebased copy (GlobalFree): the handle
// arrays follow the runs in run order; null for a damaged set.
FD_GLYPHSET *dfn_CopyGlyphSet(const BYTE *bytes, DWORD size);

// A new packed list (GlobalFree) of the installed font families: UTF-16
// names, each terminated, then an empty name; null on failure.
WCHAR *dfn_ListInstalledFamilies();
// TRUE when the packed list holds the name (compared without case).
BOOL dfn_FamilyListed(const WCHAR *list, const WCHAR *name);

// The block and face entry of offered font face (from 1), or null.
DeviceFontBlock *dfn_FontBlock(Pdev *pdev, ULONG face);
const FontFaceEntry *dfn_FaceEntry(Pdev *pdev, ULONG face);
// The IFIMETRICS of a block.
IFIMETRICS *dfn_BlockMetrics(DeviceFontBlock *block);
// Frees the record's tables (on its heap) and clears them.
void dfn_FreeDeviceFontTables(Pdev *pdev);
