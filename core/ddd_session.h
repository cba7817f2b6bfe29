// Open model descriptions (a printer's main and linked model files and its
// administrator policy), the header and record-field accessors, and the
// queries by setting item: features, options, defaults and papers.
//
// Two layers: the file layer takes ModelFiles and answers a DDD_ status
// (0 done, 1 bad argument or not found, 2 end or absent, 4 out of memory);
// the description layer takes a ModelSession, answers non-zero for success
// (or a pointer) and reports a failure through an error out-argument.
#pragma once

#include <windows.h>

#include "ddd.h"

struct AdminPolicy;

// Errors of the description layer.
#define DDD_ERR_NONE 0
#define DDD_ERR_FAILED 1
#define DDD_ERR_NOT_FOUND 2  // status 2
#define DDD_ERR_NOMEM 3      // status 4

// A capability argument whose high 16 bits are all ones names bit n (its low
// 16 bits); any other argument is a mask on word 0.
#define DDD_CAP_BIT(n) (0xFFFF0000u | (DWORD)(n))
#define DDD_CAP_LETTER_DEFAULT 22  // paper defaults become Letter in inch regions
#define DDD_CAP_LOCALE_4356 32     // item 4356 defaults from the country table, column 0
#define DDD_CAP_LOCALE_4358 33     // item 4358 defaults from the country table, column 1

// Pseudo item ids that reach records by the value a setting holds.
#define DDD_ITEM_PAPER 0x8001
#define DDD_ITEM_SOURCE_A 0x8002
#define DDD_ITEM_SOURCE_B 0x8003
#define DDD_ITEM_VALUE_NAME 0x800B

// Modes of ddd_FindPaper.
#define DDD_PAPER_BY_ID 1
#define DDD_PAPER_BY_SIZE 2
#define DDD_PAPER_BY_NAME 3

// Tolerance of ddd_SizesMatch in 0.1 mm, bounds included.
#define DDD_SIZE_TOLERANCE 10

// The open description of one printer's model; used by the thread that opened it.
struct ModelSession {
    ModelFile *mainFile;    // always present
    ModelFile *linkedFile;  // present, unloaded when the model has none
    AdminPolicy *policy;    // null when the model has no readable policy
};

// Capability bits 0..31 (header field 26) and 32..63 (field 39, element 0).
struct CapabilitySet {
    DWORD words[2];
};

// A paper as exchanged by the paper lookups; sizes in 0.1 mm.
struct PaperInfo {
    WORD paperId;
    WORD width;
    WORD height;
    WCHAR *name;  // owned; ddd_FreePaperInfo frees it
};

// ---- open and close (ddd_session.cpp) ----

// A new copy of the data-file path of the printer's driver (GlobalFree), or null.
WCHAR *ddd_GetDataFileName(HANDLE printer);
// A new description with two zeroed files and no policy; null when out of memory.
ModelSession *ddd_NewSession();
// The open description of the printer's model, or null with nothing left open.
ModelSession *ddd_OpenSession(HANDLE printer);
// Opens the description of a model file path (the step after the spooler query).
ModelSession *ddd_OpenSessionForPath(const WCHAR *dataFile);
// Closes both files and frees the description; 1 when both files had been loaded.
WORD ddd_CloseSession(ModelSession *session);
// Frees the files, the policy and the description; the files must be closed.
WORD ddd_FreeSession(ModelSession *session);

// ---- the maker's libraries beside the driver (ddd_graphics.cpp) ----

// A new path (GlobalFree): the printer's driver directory and model string n
// of its model description; null when a step fails or the string is not a
// plain file name (a separator, a drive or "..").
WCHAR *ddd_GetDLLName(HANDLE printer, WORD stringNumber);

// ---- header fields (file layer) ----

// The element count of a header field; 0 when absent or unreadable.
WORD ddd_GetHeaderFieldCount(ModelFile *file, DWORD key);
// Copies element n (0-based) of size bytes of a fixed-size field; 1 when absent or n too large.
WORD ddd_ReadHeaderElement(ModelFile *file, DWORD key, WORD size, WORD index, void *destination);
// Element n as an unsigned number of size 1, 2 or 4; 0 when it cannot be read.
DWORD ddd_GetHeaderNumber(ModelFile *file, DWORD key, WORD size, WORD index);
// All elements of a counted field in one new block (GlobalFree); 1 when absent or empty, 4.
WORD ddd_ReadHeaderArray(ModelFile *file, DWORD key, WORD size, WORD *count, void **block);
// String element n (0-based) of a length-prefixed field, decoded into a new string (GlobalFree).
WORD ddd_GetHeaderString(ModelFile *file, DWORD key, WORD index, WCHAR **text);
// ddd_GetHeaderString answering the string or null.
WCHAR *ddd_GetHeaderStringOrNull(ModelFile *file, DWORD key, WORD index);
// Model string 0..13 (fields 17..22 element 0, then field 36 elements 0..7); 1 for others.
WORD ddd_GetModelString(ModelFile *file, WORD number, WCHAR **text);
// Registry base: 0 machine (field 30), 1 per user (field 33); 1 for any other.
WORD ddd_GetRegistryBasePath(ModelFile *file, WORD which, WCHAR **text);
// 1 ordinary printer (field 23 is 0 or absent), 2 fax model (1), 0 for other values.
WORD ddd_GetJobControlKind(ModelFile *file);
// The capability words of a file; 1, or 0 for a missing argument.
WORD ddd_GetCapabilityBits(ModelFile *file, CapabilitySet *caps);
// 1 when the named bit or any masked bit of word 0 is set; 0 for a null set.
WORD ddd_TestCapabilityBit(const CapabilitySet *caps, DWORD argument);
// ddd_GetCapabilityBits then ddd_TestCapabilityBit; 0 for a null file.
WORD ddd_HasCapability(ModelFile *file, DWORD argument);
// Bit 1 << (item - 4097) of installed-option items 4097..4128; 0 for others.
DWORD ddd_StandardOptionBit(WORD item);
// 0 when the item is standard equipment of the model (field 12), else 1.
WORD ddd_IsExtraEquipment(ModelFile *mainFile, ModelFile *linkedFile, WORD item);
// The printer picture as a new packed bitmap (GlobalFree) with its aux words; null when missing.
BYTE *ddd_GetPrinterPicture(ModelFile *mainFile, ModelFile *linkedFile, WORD *aux1, WORD *aux2);
// The record count of a type's table of the file; 0 without table.
WORD ddd_GetRecordCount(ModelFile *file, WORD type);

// ---- header questions (description layer) ----

// A new copy of the model name (GlobalFree); null with the error set.
WCHAR *ddd_GetModelName(ModelSession *session, WORD *error);
// 2 for field 5 = 2, 1 for other non-zero values, 0xFFFF when 0, absent or no session.
WORD ddd_GetColorDeviceKind(ModelSession *session);
// Field 7 (0..255), -1 when unreadable or no session.
INT ddd_GetColorSupport(ModelSession *session);
// Field 4, the highest copy count; 0 when absent.
WORD ddd_GetMaxCopies(ModelSession *session);

// ---- fields of parsed records; another type answers 1 (or null) ----

// The name of a record of type 3, 4, 5, 6, 10, 11, 13 or 14 (owned by it).
const WCHAR *ddd_GetRecordName(const void *record);
// The flags of a record of type 10, 11, 15 or 22 when its version has them.
WORD ddd_GetRecordFlags(const void *record, WORD *flags);
// The placement and a new copy of the picture bits of an illustration (GlobalFree).
BYTE *ddd_GetIllustrationImage(ModelFile *mainFile, ModelFile *linkedFile, const void *record, WORD *x,
                               WORD *y, DWORD *size);
WORD ddd_GetSourceMinSize(const void *record, SizePair *size);
WORD ddd_GetSourceMaxSize(const void *record, SizePair *size);
// Element n (1-based) of a source's papers or modes; 2 above the count, 1 for 0.
WORD ddd_GetSourcePaper(const void *record, WORD n, WORD *paperId);
WORD ddd_GetSourcePaperMode(const void *record, WORD n, WORD *mode);
WORD ddd_GetPaperSize(const void *record, SizePair *size);
WORD ddd_GetPaperMaxSize(const void *record, SizePair *size);
WORD ddd_GetPaperMinPrintable(const void *record, SizePair *size);
WORD ddd_GetPaperMaxPrintable(const void *record, SizePair *size);
WORD ddd_GetPaperMargins(const void *record, SizePair *leftTop, SizePair *rightBottom);
// Face name n (1-based) of a font (owned by it); 2 above the count, 1 for 0.
WORD ddd_GetFontFaceName(const void *record, WORD n, const WCHAR **name);
// The metrics block of a font fetched in full mode, or null.
const BYTE *ddd_GetFontMetrics(const void *record, DWORD *size);
WORD ddd_GetValueListCount(const void *record, WORD *count);
// Entry n (1-based): its length, type and value (the string for type 6, else its slot).
WORD ddd_GetValueListEntry(const void *record, WORD n, WORD *length, WORD *type, const void **value);
WORD ddd_GetHeaderLineText(const void *record, const WCHAR **text);
WORD ddd_GetHeaderLineAttribute(const void *record, const WCHAR **text);
WORD ddd_GetValueRecordFlag(const void *record, BYTE *flag);
WORD ddd_GetPresetValueCount(const void *record, WORD *count);
// Value n (1-based) of a preset: item, length, type and its slot; 2 above the count.
WORD ddd_GetPresetValue(const void *record, WORD n, WORD *item, WORD *length, WORD *type, const void **slot);
// Attribute name n (1-based) of a query rule (owned by it); 1 for 0 or above the count.
WORD ddd_GetQueryAttribute(const void *record, WORD n, const WCHAR **name);

// ---- item, option and default queries (ddd_query.cpp, file layer) ----

// The record type and id an item (and a value, or none) leads to; always 0.
WORD ddd_MapItemToRecord(WORD item, const void *value, WORD *type, WORD *id);
// The record of an item (with a value: its option of that value); items 1 and
// 259 answer a new copy of the model name (GlobalFree) with type 1.
WORD ddd_FindOption(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD item, const void *value,
                    WORD *type, void **record);
// The first option of a feature whose value equals the given one; 2 when none.
WORD ddd_MatchOptionValue(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, const FeatureRecord *feature,
                          const void *value, WORD *type, void **record);
// Option n (1-based) of a feature item, or record n of the table of types 5, 6, 10.
WORD ddd_GetOptionByIndex(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD item, WORD n, WORD *type,
                          void **record);
// Option n (1-based) of a feature, fetched by the id the feature lists.
WORD ddd_LoadFeatureOption(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, const FeatureRecord *feature,
                           WORD n, WORD *type, void **record);
// The record an option links to.
WORD ddd_LoadOptionLink(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, const OptionRecord *option,
                        WORD *type, void **record);
// A new copy (GlobalFree) of the name of the item's record for a value; 1 when none.
WORD ddd_GetOptionName(ModelFile *mainFile, ModelFile *linkedFile, WORD item, const void *value, WCHAR **name);
// The name of record (type, id), or of option n of that feature, read from the file.
WORD ddd_ReadRecordName(ModelFile *mainFile, ModelFile *linkedFile, WORD type, WORD id, WORD n, WCHAR **name);
// A new OptionValue (ddd_FreeOptionValue) of option n of an item, or of its own record for n = 0.
WORD ddd_LoadOptionValue(ModelFile *mainFile, ModelFile *linkedFile, WORD item, WORD n, OptionValue **out);
// New copies (GlobalFree) of a record's name and value, with the value's type.
WORD ddd_CopyOptionValue(ModelFile *mainFile, ModelFile *linkedFile, const void *record, WCHAR **name,
                         void **value, WORD *type);
// ddd_GetOptionByIndex then ddd_CopyOptionValue.
WORD ddd_GetOptionValueByIndex(ModelFile *mainFile, ModelFile *linkedFile, WORD item, WORD n, WCHAR **name,
                               void **value, WORD *type);
// A copy of the icon of a feature or option record (its data block is new: GlobalFree).
WORD ddd_LoadIconBlob(ModelFile *mainFile, ModelFile *linkedFile, const void *record, BlobCopy *out);
// Copies a blob's head and a new block of its bytes.
WORD ddd_CopyBlob(ModelFile *file, BlobCopy *destination, const BlobCopy *source);
// The value of the item's default option read from the file: a new block
// (GlobalFree; a string for type 6; at least 4 zero-filled bytes otherwise) or
// null for a stored length of 0, and its type.
WORD ddd_ReadDefaultOptionValue(ModelFile *mainFile, ModelFile *linkedFile, WORD item, void **value, WORD *type);
// ddd_ReadDefaultOptionValue, then the locale rules of paper and country items.
WORD ddd_ReadItemDefault(ModelFile *mainFile, ModelFile *linkedFile, WORD item, void **value, WORD *type);

// ---- item queries (description layer) ----

// The item's feature record (ddd_ReleaseRecord) with its control kind, option count and name.
WORD ddd_GetFeatureInfo(ModelSession *session, WORD item, WORD *controlKind, DWORD *optionCount,
                        const WCHAR **name, FeatureRecord **record, WORD *error);
// ddd_LoadOptionValue of a session.
WORD ddd_GetOptionValue(ModelSession *session, WORD item, WORD n, OptionValue **out, WORD *error);
// Frees an OptionValue with its copies and clears the pointer; 0 for a null address.
WORD ddd_FreeOptionValue(OptionValue **value);
// The four fields of an OptionValue (each output may be null); 0 for null.
WORD ddd_GetOptionValueFields(const OptionValue *option, void **value, WCHAR **name, WORD *type,
                              BlobCopy **icon);
// 1 when the item has a record for the value.
WORD ddd_HasOptionValue(ModelSession *session, WORD item, const void *value);
// The item's default: a string for type 6 (ddd_FreeValue), else the stored bytes as a number.
WORD ddd_GetDefaultValue(ModelSession *session, WORD item, ULONG_PTR *value, WORD *type, WORD *error);
// Frees a default string (type 6); 1 for a non-null value.
WORD ddd_FreeValue(ULONG_PTR value, WORD type);
// The default's own value block (GlobalFree).
WORD ddd_GetDefaultValueBlock(ModelSession *session, WORD item, void **block, WORD *error);
// The record the item's option of this value links to (ddd_ReleaseRecord); null with the error.
void *ddd_GetPaperRecordForValue(ModelSession *session, WORD item, const void *value, WORD *type, WORD *error);
// Size and maximum size of the paper of the item's option of this value.
WORD ddd_GetPaperSizeForValue(ModelSession *session, WORD item, const void *value, WORD *width, WORD *height,
                              WORD *maxWidth, WORD *maxHeight, WORD *error);
// Size of the paper of the item's default.
WORD ddd_GetDefaultPaperSize(ModelSession *session, WORD item, WORD *width, WORD *height, WORD *error);
// A new copy (GlobalFree) of the name of the paper of the item's default.
WCHAR *ddd_GetDefaultPaperName(ModelSession *session, WORD item, WORD *error);
// The first option of the item whose paper matches by id, size or name.
WORD ddd_FindPaper(ModelSession *session, WORD item, WORD mode, const PaperInfo *wanted, PaperInfo *found,
                   WORD *error);
// Frees and clears a PaperInfo's name.
void ddd_FreePaperInfo(PaperInfo *info);
// 1 when two sizes agree within 1 mm, crosswise when their orientations differ.
WORD ddd_SizesMatch(INT w1, INT h1, INT w2, INT h2);
