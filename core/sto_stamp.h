// Stamps: named texts printed over the pages, kept per user under the printer's
// per-user key ("Stamps", one REG_BINARY value a stamp named by its name) and
// seeded the first time from the model's machine-level key or six built-ins.
#pragma once

#include <windows.h>

#include <cstddef>

struct ModelSession;

#define MAX_STAMPS 32
#define STAMP_NAME_CHARS 33   // 32 characters and a NUL
#define STAMP_TEXT_CHARS 65   // 64 characters and a NUL
#define STAMP_BUILTIN_COUNT 6

// Answers of the stamp operations.
#define STAMP_OK 1
#define STAMP_NAME_TAKEN 2
#define STAMP_BUILTIN_NAME 3
#define STAMP_LIST_FULL 4
#define STAMP_ABSENT 6
#define STAMP_DIFFERS 7
#define STAMP_NO_KEY 8
#define STAMP_ENUM_ERROR 9
#define STAMP_WRITE_FAILED 10
#define STAMP_DELETE_FAILED 11
#define STAMP_BUFFER_SMALL 12
#define STAMP_BAD 99

// One stored stamp (the value's data), 308 bytes.
typedef struct StampRecord {
    WCHAR name[STAMP_NAME_CHARS];  // item 297
    WCHAR text[STAMP_TEXT_CHARS];  // item 299
    DWORD color;                   // item 301, a COLORREF
    WORD item300;
    WORD reserved;
    DWORD flag1287;
    WORD item302;
    WORD alignment;                // item 303: high byte 1/2/3 left/centre/right, low byte top/middle/bottom
    DWORD flag1288;
    LOGFONTW font;                 // item 304
} StampRecord;
static_assert(sizeof(StampRecord) == 308);
static_assert(offsetof(StampRecord, text) == 66);
static_assert(offsetof(StampRecord, color) == 196);
static_assert(offsetof(StampRecord, item300) == 200);
static_assert(offsetof(StampRecord, flag1287) == 204);
static_assert(offsetof(StampRecord, item302) == 208);
static_assert(offsetof(StampRecord, alignment) == 210);
static_assert(offsetof(StampRecord, flag1288) == 212);
static_assert(offsetof(StampRecord, font) == 216);

// A stamp font as resource string ids and fixed fields, 24 bytes.
typedef struct StampFontRow {
    WORD heightId;
    SHORT width;
    WORD escapementId;
    WORD orientationId;
    SHORT weight;
    BYTE italic;
    BYTE underline;
    BYTE strikeOut;
    BYTE reserved;
    WORD charSetId;
    BYTE outPrecision;
    BYTE clipPrecision;
    BYTE quality;
    BYTE pitchAndFamily;
    WORD faceId;
    WORD reserved2;
} StampFontRow;
static_assert(sizeof(StampFontRow) == 24);

// A built-in stamp, 48 bytes.
typedef struct BuiltinStampRow {
    WORD nameId;
    WORD textId;
    DWORD color;
    WORD item300;
    WORD reserved;
    DWORD flag1287;
    WORD item302;
    WORD alignment;
    DWORD flag1288;
    StampFontRow font;
} BuiltinStampRow;
static_assert(sizeof(BuiltinStampRow) == 48);
static_assert(offsetof(BuiltinStampRow, font) == 24);

// Row 0 is the template of a new stamp, rows 1-6 the built-in stamps.
extern const BuiltinStampRow STO_BUILTIN_STAMPS[STAMP_BUILTIN_COUNT + 1];
extern const StampFontRow STO_DEFAULT_STAMP_FONT;

INT sto_OpenStampKey(HKEY *out, HANDLE printer, ModelSession *model);
INT sto_CreateBuiltinStamps(HKEY *out, HANDLE printer, ModelSession *model);
INT sto_CountStamps(HANDLE printer, WORD *count, ModelSession *model);
INT sto_GetStamp(HANDLE printer, LPCWSTR name, StampRecord *out, BOOL builtinOnly, ModelSession *model);
// Names one after another, each with its NUL, then a NUL; *size is the
// capacity in bytes and receives the bytes needed.
INT sto_ListStampNames(HANDLE printer, LPWSTR buffer, WORD *count, DWORD *size, ModelSession *model);
INT sto_ListBuiltinStampNames(LPWSTR buffer, WORD *count, DWORD *size);
INT sto_StampExists(HANDLE printer, LPCWSTR name, ModelSession *model);
INT sto_DeleteStamp(HANDLE printer, LPCWSTR name, ModelSession *model);
INT sto_CanAddStamp(HANDLE printer, LPCWSTR name, ModelSession *model);
INT sto_WriteStamp(HANDLE printer, const StampRecord *stamp, ModelSession *model);
INT sto_CompareStamp(HANDLE printer, const StampRecord *stamp, ModelSession *model);
INT sto_IsBuiltinStampName(LPCWSTR name);
// A new string (GlobalFree): machine-level base + "Stamps" (which 0) or "Stamps\Others" (1).
INT sto_BuildMachineStampPath(SHORT which, ModelSession *model, LPWSTR *out);
void sto_BuildBuiltinStamp(StampRecord *out, const BuiltinStampRow *row);
void sto_BuildStampFont(LOGFONTW *out, const StampFontRow *row);
void sto_GetDefaultStampFont(LOGFONTW *out);
