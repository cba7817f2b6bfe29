// Settings storage: large blocks in printer data as a size value and numbered
// chunks, the private sections KDEV001 / TMBINFO (printer data, per-user key or
// a per-job file), the printer identity PRNID with its per-user registry key,
// the UserSettingInfo record, and the fax destination list with its job
// attribute line. Results are 1 for success and 0 for failure unless a line
// says otherwise; every buffer handed out is zero-filled global memory that the
// caller frees with GlobalFree.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "itm.h"

#include <cstddef>

struct ModelSession;

// Why a stored block was or was not taken, answered by the *Status variants of
// the readers (the plain readers give one failure for all of these).
#define STO_LOAD_OK 0       // read, converted from an older layout where needed
#define STO_LOAD_ABSENT 1   // nothing stored
#define STO_LOAD_DAMAGED 2  // stored, but cut, foreign or otherwise unreadable
#define STO_LOAD_FAILED 3   // the store itself could not be read
#define STO_LOAD_NEWER 4    // written by a newer driver version

// ---- chunked printer data (sto_chunk.cpp) ----

#define STO_CHUNK_BYTES 768u
#define STO_MAX_CHUNKS 99u
#define STO_MAX_CHUNKED_BYTES (STO_CHUNK_BYTES * STO_MAX_CHUNKS)  // 76,032

// The size value holds the block length in its low 24 bits. While a rewrite is
// under way its high byte names the chunk number after which the committed
// chunks stand (0: chunks from 1, the settled form), so that a reader always
// finds one whole block.
#define STO_SIZE_LENGTH_MASK 0x00FFFFFFu
#define STO_SIZE_BASE_SHIFT 24

typedef enum ChunkedDataKind {
    CHUNK_FONT_SUB_TABLE = 0,
    CHUNK_SYS_TT_FONT_LIST = 1,
    CHUNK_PRINTER_DATA = 2,
    CHUNK_USER_SETTING_INFO = 3,
    CHUNK_PAPER_MARGIN_ARRAY = 4,
    CHUNK_KIND_COUNT = 5
} ChunkedDataKind;

// Names of one chunked value.
typedef struct ChunkName {
    LPCWSTR sizeName;
    LPCWSTR baseName;
} ChunkName;
extern const ChunkName STO_CHUNK_NAMES[CHUNK_KIND_COUNT];

// Writes the block under the kind's names; 0 for a bad kind, no printer, size 0
// or more than 99 chunks (nothing written then).
INT sto_WriteChunkedData(HANDLE printer, const void *data, DWORD size, ChunkedDataKind kind);
// Reads the block: into *holder's buffer of *size bytes when useCallerBuffer
// (a longer stored block fails), else into a new buffer put in *holder; the
// length goes to *size.
INT sto_ReadChunkedData(HANDLE printer, DWORD *size, ChunkedDataKind kind, ULONG_PTR reserved, void **holder,
                        BOOL useCallerBuffer);
// sto_ReadChunkedData (reserved 0) also saying why nothing was read (STO_LOAD_*).
INT sto_ReadChunkedDataStatus(HANDLE printer, DWORD *size, ChunkedDataKind kind, void **holder, BOOL useCallerBuffer,
                              INT *status);
// Deletes the chunks and then the size value; 1 also when nothing is stored.
INT sto_DeleteChunkedData(HANDLE printer, ChunkedDataKind kind);
// The same scheme under any names; size 0 writes only the size value 0.
INT sto_WriteChunkedPrinterData(HANDLE printer, const void *data, DWORD size, LPCWSTR baseName, LPCWSTR sizeName);
// Reads a chunked value of any name into a new buffer (*buffer, null for length 0).
INT sto_ReadChunkedPrinterData(HANDLE printer, void **buffer, DWORD *size, LPCWSTR baseName, LPCWSTR sizeName);
// The same, also saying why nothing was read (STO_LOAD_*; null status allowed).
INT sto_ReadChunkedPrinterDataStatus(HANDLE printer, void **buffer, DWORD *size, LPCWSTR baseName, LPCWSTR sizeName,
                                     INT *status);

// Font-substitution table (kind 0): a new pair list, or null.
LPWSTR sto_ReadFontSubstTable(HANDLE printer);
LPWSTR sto_ReadStoredFontSubstTable(HANDLE printer);
INT sto_WriteFontSubstTable(HANDLE printer, ULONG_PTR reserved, LPCWSTR pairs);
INT sto_EnsureFontSubstTable(HANDLE printer, ULONG_PTR reserved, ModelSession *model);

// ---- private sections (sto_section.cpp) ----

typedef enum SettingsStoreKind {
    STORE_PRINTER_DATA = 2,
    STORE_USER = 3
} SettingsStoreKind;

#define STO_SECTION_NAME_BYTES 16u
#define STO_EXTENDED_VERSION 0x5040u

// Section KDEV001 head.
typedef struct ExtendedSectionHeader {
    WCHAR name[8];     // "KDEV001"
    DWORD version;     // 0x5040
    DWORD dataSize;    // 3816
} ExtendedSectionHeader;
static_assert(sizeof(ExtendedSectionHeader) == 24);
static_assert(offsetof(ExtendedSectionHeader, version) == 16);
static_assert(offsetof(ExtendedSectionHeader, dataSize) == 20);

// Section TMBINFO head.
typedef struct TmbInfoSectionHeader {
    WCHAR name[8];     // "TMBINFO"
    DWORD dataSize;
} TmbInfoSectionHeader;
static_assert(sizeof(TmbInfoSectionHeader) == 20);
static_assert(offsetof(TmbInfoSectionHeader, dataSize) == 16);

// The extended part of the printer model's default settings; 1, or 0.
INT sto_BuildDefaultExtendedBlock(HANDLE printer, ExtendedSettings *out);
INT sto_ParseExtendedSection(const BYTE **cursor, DWORD *remaining, ExtendedSettings *out, HANDLE printer);
INT sto_ParseTmbInfoSection(const BYTE **cursor, DWORD *remaining, void **data, DWORD *size);
INT sto_ParseFaxListBlock(const BYTE **cursor, DWORD *remaining, void **block);
INT sto_SaveExtendedSection(HANDLE printer, ModelSession *model, WORD store, const void *faxBlock, WORD faxLength,
                            const ExtendedSettings *settings, DWORD size);
INT sto_LoadExtendedSection(HANDLE printer, ModelSession *model, WORD store, void **faxBlock, ExtendedSettings *out);
INT sto_SaveTmbInfoSection(HANDLE printer, ModelSession *model, WORD store, const void *data, DWORD size);
INT sto_LoadTmbInfoSection(HANDLE printer, ModelSession *model, WORD store, void **data, DWORD *size);
INT sto_WriteUserSection(HANDLE printer, ModelSession *model, const void *data, DWORD size, LPCWSTR valueName,
                         LPCWSTR sizeName);
INT sto_ReadUserSection(HANDLE printer, ModelSession *model, void **buffer, DWORD *size, LPCWSTR valueName,
                        LPCWSTR sizeName);
INT sto_WriteSectionFile(LPCWSTR path, const void *faxBlock, WORD faxLength, const ExtendedSettings *settings,
                         DWORD size, const void *tmbData, DWORD tmbSize);
INT sto_ReadSectionFile(LPCWSTR path, void **faxBlock, ExtendedSettings *out, void **tmbData, DWORD *tmbSize);
INT sto_SaveSettingsSections(HANDLE printer, ModelSession *model, LPCWSTR path, WORD store, const void *faxBlock,
                             WORD faxLength, const ExtendedSettings *settings, const void *tmbData, DWORD tmbSize);
INT sto_LoadSettingsSections(HANDLE printer, ModelSession *model, LPCWSTR path, WORD store, void **faxBlock,
                             ExtendedSettings *out, void **tmbData, DWORD *tmbSize);
// sto_LoadSettingsSections, also saying why nothing was loaded (STO_LOAD_*):
// the same answer, the same outputs.
INT sto_LoadSettingsSectionsStatus(HANDLE printer, ModelSession *model, LPCWSTR path, WORD store, void **faxBlock,
                                   ExtendedSettings *out, void **tmbData, DWORD *tmbSize, INT *status);
// Bytes of a fax list block by its count field; 0 when it is not one.
WORD sto_FaxListBlockLength(const void *block);

// ---- printer identity and per-user store (sto_user.cpp) ----

#define STO_PRNID_BYTES 16u
// Characters of a per-user key path, the NUL included.
#define STO_USER_PATH_CHARS 512u

INT sto_MakePrnId(HANDLE printer, BYTE id[STO_PRNID_BYTES]);
INT sto_ReadPrnId(HANDLE printer, BYTE id[STO_PRNID_BYTES]);
INT sto_WritePrnId(HANDLE printer, const BYTE id[STO_PRNID_BYTES]);
// Reads the identity, making and storing one when there is none.
INT sto_GetPrnIdForWrite(HANDLE printer, BYTE id[STO_PRNID_BYTES]);
// The model's per-user base path as a new string, or null.
LPWSTR sto_GetUserBasePath(ModelSession *model);
// Builds base + 32 hexadecimal digits [+ "\" + subKey] into out of capacity
// characters; 0 when it does not fit.
INT sto_BuildUserKeyPath(LPCWSTR basePath, const BYTE id[STO_PRNID_BYTES], LPCWSTR subKey, LPWSTR out,
                         DWORD capacity);
INT sto_SetUserValue(HANDLE printer, ModelSession *model, const void *data, DWORD size, DWORD type, LPCWSTR subKey,
                     LPCWSTR valueName);
// 0 read whole, 1 not there (or does not fit), -1 error.
INT sto_QueryUserValue(HANDLE printer, ModelSession *model, void *buffer, DWORD capacity, LPCWSTR subKey,
                       LPCWSTR valueName);
// As sto_QueryUserValue, also answering the bytes read.
INT sto_QueryUserValueSize(HANDLE printer, ModelSession *model, void *buffer, DWORD capacity, LPCWSTR subKey,
                           LPCWSTR valueName, DWORD *read);
INT sto_HasUserSettings(HANDLE printer, ModelSession *model);
INT sto_BuildStampKeyPath(HANDLE printer, ModelSession *model, LPWSTR out, INT which);
INT sto_BuildMarginKeyPath(HANDLE printer, ModelSession *model, LPWSTR out);
INT sto_OpenUserSubKey(HANDLE printer, ModelSession *model, LPCWSTR subKey, HKEY *out);
INT sto_DeleteUserSubKey(HANDLE printer, ModelSession *model, LPCWSTR subKey);
INT sto_CopyRegistryTree(HKEY destination, HKEY source);

#define USER_SETTING_INFO_SIZE 980u
#define USER_SETTING_INFO_VERSION 3u
#define USER_SETTING_V2_SIZE 556u
#define USER_BLOCK_OFFSET 74u
#define USER_BLOCK_SIZE 354u
#define ACCOUNT_BLOCK_OFFSET 432u
#define ACCOUNT_BLOCK_SIZE 548u
// Buffer the stored record is read into.
#define USER_SETTING_READ_BYTES 1000u

// Per-user user and account fields of the device settings.
typedef struct UserSettingInfo {
    WORD version;              // 3
    WORD item8203;
    WORD item8204;
    WORD item5137;
    WCHAR modelName[32];
    WORD userBlockLength;      // 354
    BYTE userBlock[USER_BLOCK_SIZE];
    WORD accountBlockLength;   // 548
    WORD reserved;
    BYTE accountBlock[ACCOUNT_BLOCK_SIZE];
} UserSettingInfo;
static_assert(sizeof(UserSettingInfo) == USER_SETTING_INFO_SIZE);
static_assert(offsetof(UserSettingInfo, modelName) == 8);
static_assert(offsetof(UserSettingInfo, userBlockLength) == 72);
static_assert(offsetof(UserSettingInfo, userBlock) == USER_BLOCK_OFFSET);
static_assert(offsetof(UserSettingInfo, accountBlockLength) == 428);
static_assert(offsetof(UserSettingInfo, accountBlock) == ACCOUNT_BLOCK_OFFSET);

// Which device-settings item fills which bytes of the record; ended by id 0.
typedef struct UserSettingField {
    WORD item;
    WORD type;
    ULONGLONG offset;
    DWORD size;
} UserSettingField;
extern const UserSettingField STO_USER_HEADER_FIELDS[];
extern const UserSettingField STO_USER_BLOCK_FIELDS[];
extern const UserSettingField STO_ACCOUNT_BLOCK_FIELDS[];

// Modes of sto_SaveUserSettings / sto_LoadUserSettings.
#define USER_MODE_WHOLE 0      // the whole record under the per-user key
#define USER_MODE_KEEP_USER 1  // keep the stored user block
#define USER_MODE_KEEP_ACCOUNT 2
#define USER_MODE_PRINTER 3    // printer-level chunked copy

INT sto_ResetUserSettingFields(HANDLE printer, UserSettingInfo *record);
// Converts a stored record of storedBytes bytes by its version.
INT sto_ConvertUserSettingsVersion(const void *stored, DWORD storedBytes, UserSettingInfo *out);
INT sto_SaveUserSettings(HANDLE printer, ModelSession *model, UserSettingInfo *record, WORD mode);
INT sto_LoadUserSettings(HANDLE printer, ModelSession *model, UserSettingInfo *out, WORD mode);

// ---- fax destination list (sto_fax.cpp) ----

#define FAX_LIST_HEADER_SIZE 1442u
#define FAX_DESTINATION_SIZE 742u
#define FAX_MAX_BLOCK_BYTES 65535u

typedef struct FaxListHeader {
    WCHAR name[8];        // "HFAX001"
    WORD count;
    WCHAR subject[41];
    WCHAR message[671];
} FaxListHeader;
static_assert(sizeof(FaxListHeader) == FAX_LIST_HEADER_SIZE);
static_assert(offsetof(FaxListHeader, count) == 16);
static_assert(offsetof(FaxListHeader, subject) == 18);
static_assert(offsetof(FaxListHeader, message) == 100);

typedef struct FaxDestination {
    WORD kind;              // 1: the text is a name
    WCHAR destination[129];
    WORD prefixChoice;      // 2 first, 1 second, else none
    WCHAR recipientName[41];
    WCHAR recipientText[83];
    WORD group3Choice;
    WORD optionKind;        // 2 group 1, 1 group 4
    WORD group4Number;
    WCHAR group4Text[9];
    WORD group1Number;
    WORD group1Flag;
    WCHAR group1List[60];
    WCHAR group5Text[21];
    WCHAR group6Text[21];
} FaxDestination;
static_assert(sizeof(FaxDestination) == FAX_DESTINATION_SIZE);
static_assert(offsetof(FaxDestination, destination) == 2);
static_assert(offsetof(FaxDestination, prefixChoice) == 260);
static_assert(offsetof(FaxDestination, recipientName) == 262);
static_assert(offsetof(FaxDestination, recipientText) == 344);
static_assert(offsetof(FaxDestination, group3Choice) == 510);
static_assert(offsetof(FaxDestination, optionKind) == 512);
static_assert(offsetof(FaxDestination, group4Number) == 514);
static_assert(offsetof(FaxDestination, group4Text) == 516);
static_assert(offsetof(FaxDestination, group1Number) == 534);
static_assert(offsetof(FaxDestination, group1Flag) == 536);
static_assert(offsetof(FaxDestination, group1List) == 538);
static_assert(offsetof(FaxDestination, group5Text) == 658);
static_assert(offsetof(FaxDestination, group6Text) == 700);

// Dial prefixes of the sender, built by the caller from the device settings.
typedef struct FaxPrefixRecord {
    DWORD item4111;
    WCHAR firstPrefix[6];
    WORD firstFlag;
    WCHAR secondPrefix[6];
    WORD secondFlag;
    WORD noPrefixFlag;
} FaxPrefixRecord;

INT sto_GetFaxListChunks(HANDLE printer, void **holder, DWORD *size);
// A new copy of a checked list block (caller's bytes or "FaxSendList"), or null.
void *sto_GetFaxList(HANDLE printer, ULONG_PTR reserved, DWORD length, const void *bytes, WORD *count);
INT sto_GetFaxListHeader(const void *block, FaxListHeader *out);
INT sto_GetFaxListEntry(const void *block, WORD index, FaxDestination *out);
INT sto_PutFaxGroup(INT digit, LPCWSTR text, char *buffer, DWORD capacity);
INT sto_FormatFaxNumberList(LPCWSTR list, LPWSTR out, DWORD capacity);
INT sto_MakeFaxJobAttribute(SHORT mode, const FaxDestination *destination, const FaxPrefixRecord *prefixes,
                            DWORD capacity, BOOL attributeMode, BOOL textsEncoded, char *out, INT *length);
