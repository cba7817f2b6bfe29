// Model description reader: the container of the model files (fixed header,
// header fields, string encoding, type directory, record tables) and the typed
// records those tables point to.
#pragma once

#include <windows.h>

// Statuses of the file-layer operations.
#define DDD_OK 0           // done
#define DDD_BAD 1          // bad argument, file not open, malformed data, not found where said
#define DDD_END 2          // end of a list, absent, no such type, id or position
#define DDD_NOMEM 4        // out of memory
#define DDD_BAD_VERSION 8  // format version outside the accepted range

// File roles.
#define DDD_ROLE_LINKED 1
#define DDD_ROLE_MAIN 2

// File byte of a table entry: 2 names the main file, any other value the linked file.
#define DDD_FILE_MAIN 2

// Parse modes of the record fetches.
#define DDD_BRIEF 0
#define DDD_FULL 1

// Fixed header layout (offsets into the file).
#define DDD_OFS_FILE_NAME 0
#define DDD_OFS_VERSION_TEXT 64
#define DDD_OFS_DATA_VERSION 92
#define DDD_OFS_MODEL_NAME 96
#define DDD_OFS_LINKED_NAME 160
#define DDD_OFS_FIELDS 224     // header field 0: byte length of fields 1 to 39
#define DDD_NAME_BYTES 64
#define DDD_VERSION_TEXT_BYTES 24
#define DDD_HEADER_FIELD_COUNT 40  // keys 0..39; key 40 closes the layout table
#define DDD_DIRECTORY_TYPES 21
#define DDD_DIRECTORY_BYTES (6 + DDD_DIRECTORY_TYPES * 7)
#define DDD_TABLE_ENTRY_BYTES 7
#define DDD_DECODE_BUFFERS 4
#define DDD_MIN_DECODE_BUFFER 1024
#define DDD_RESOURCE_CHARS 512
#define DDD_LINKED_PATH_UNITS 296  // room of the linked path, terminator included

// Data version thresholds of record fields.
#define DDD_DV_100 0x100u
#define DDD_DV_200 0x200u
#define DDD_DV_300 0x300u
#define DDD_DV_400 0x400u
#define DDD_DV_500 0x500u
#define DDD_DV_1000 0x1000u
#define DDD_DV_CAPS_HIGH 0x15FFu  // capability bits 32..63 exist above this

// Record types of the model description.
#define DDD_T_HEADER 1
#define DDD_T_DEVICE_FEATURE 3
#define DDD_T_DOCUMENT_FEATURE 4
#define DDD_T_SOURCE_A 5
#define DDD_T_SOURCE_B 6
#define DDD_T_RULE7 7
#define DDD_T_RULE8 8
#define DDD_T_ILLUSTRATION 9
#define DDD_T_PAPER 10
#define DDD_T_FONT 11
#define DDD_T_IMAGE 12
#define DDD_T_DEVICE_OPTION 13
#define DDD_T_DOCUMENT_OPTION 14
#define DDD_T_HEADER_LINE 15
#define DDD_T_GATED_DATA 16
#define DDD_T_SIZE 17
#define DDD_T_ICON 18
#define DDD_T_VALUE_NAME 19
#define DDD_T_VALUE_ARRAY 20
#define DDD_T_PRESET 21
#define DDD_T_QUERY_RULE 22
#define DDD_T_SOURCE_RULE 23
#define DDD_T_LAST 23

// Pseudo types of list elements and blocks.
#define DDD_K_WORD 515
#define DDD_K_CONDITION 517
#define DDD_K_PLACEMENT 518
#define DDD_K_SIZE_PAIR 519
#define DDD_K_STRING 520
#define DDD_K_CHAINED 521
#define DDD_K_BLOB 522
#define DDD_K_OPTION_VALUE 523
#define DDD_K_TRIPLE 526
#define DDD_K_TYPED_VALUE 527

// Value types of typed values (ItemValueType) that the reader treats apart.
#define DDD_V_FLAG 1
#define DDD_V_STRING 6
#define DDD_V_INT 10
#define DDD_V_ARRAY 128  // u16 table position of a ValueArrayRecord of the main file
#define DDD_VALUE_SLOT 8

struct ModelFile;

// One reusable decode buffer of a string pool.
struct DecodeBuffer {
    WORD capacity;
    BYTE *buffer;
    DWORD inUse;
};

// String-decoding state, made with the main file and shared with its linked file.
struct ModelStringPool {
    DecodeBuffer buffers[DDD_DECODE_BUFFERS];
    DWORD resourceStringsEnabled;
    HMODULE moduleOne;
};

// One loaded model file: the whole file in a heap block and a read cursor.
struct ModelFile {
    void *openMarker;
    BYTE *data;
    DWORD length;
    DWORD cursor;
    WORD role;
    DWORD formatVersion;
    DWORD dataVersion;
    ModelFile *mainFile;
    ModelStringPool *stringPool;
};

// One row of the header field layout: count 0 = the field starts with its own
// u16 count; size 0 = each element starts with its own u16 length.
struct HeaderFieldRow {
    DWORD key;
    WORD count;
    WORD size;
};

// Head of every parsed record and list element.
struct ModelRecord {
    WORD id;
    WORD type;
    WORD file;
    ModelFile *owner;
};

// A typed value as held in memory.
struct TypedValue {
    WORD type;
    WORD length;
    void *value;
    WORD valueCount;
    DWORD owned;
};

struct SizePair {
    WORD cx;
    WORD cy;
};

struct BlobCopy {
    WORD length;
    BYTE *data;
};

// 8-byte value slot of a typed value held inside a list element.
union RecordValueSlot {
    BYTE bytes[DDD_VALUE_SLOT];
    void *pointer;
};
static_assert(sizeof(RecordValueSlot) == DDD_VALUE_SLOT, "value slot is 8 bytes");

struct WordElement {
    ModelRecord head;
    WORD value;
};

struct ItemCondition {
    ModelRecord head;
    WORD tag;
    BYTE op;
    WORD itemId;
    TypedValue value;
};

struct ChainedCondition {
    ModelRecord head;
    WORD tag;
    BYTE op;
    WORD itemId;
    TypedValue value;
    BYTE combinator;
};

struct Placement {
    ModelRecord head;
    WORD x;
    WORD y;
    WORD imageId;
};

struct StringElement {
    ModelRecord head;
    WCHAR *text;
    WORD textSize;
};

struct WordTriple {
    ModelRecord head;
    WORD first;
    WORD second;
    WORD third;
};

struct TypedValueElement {
    ModelRecord head;
    WORD type;
    WORD length;
    RecordValueSlot slot;
    DWORD owned;
};

// Lists: count 0 leaves items null.
struct WordList { WORD count; WordElement *items; };
struct ConditionList { WORD count; ItemCondition *items; };
struct ChainedList { WORD count; ChainedCondition *items; };
struct StringList { WORD count; StringElement *items; };
struct TripleList { WORD count; WordTriple *items; };
struct ValueList { WORD count; TypedValueElement *items; };

// Fixed header of a file (type 1).
struct ModelHeader {
    ModelRecord head;
    WCHAR *fileName;
    WCHAR *modelName;
    WCHAR *linkedFileName;
    WORD versionMajor;
    WORD versionMinor;
    WORD versionBuild;
    DWORD dataVersion;
};

// Device (3) or document (4) feature.
struct FeatureRecord {
    ModelRecord head;
    WCHAR *name;
    WORD nameSize;
    BYTE controlKind;
    WORD defaultOption;
    WORD sizeRecordId;
    WordList optionIds;
    WordList ruleList7;
    WordList ruleList8;
    WORD iconId;
    WCHAR *secondName;
    WORD secondNameSize;
};

// Paper source (5, 6).
struct SourceRecord {
    ModelRecord head;
    WCHAR *name;
    WORD nameSize;
    WORD sizeRecordId;
    SizePair minCustomSize;
    SizePair maxCustomSize;
    WORD trayCode;
    WordList paperIds;
    WordList paperModes;
    BYTE backSideAllowed;
    WCHAR *secondName;
    WORD secondNameSize;
};

// Rule of the constraint engine (7, 8).
struct ConstraintRuleRecord {
    ModelRecord head;
    ItemCondition subject;
    WORD flags;
    WCHAR *text;
    WORD textSize;
    ChainedList conditions;
    ConditionList actions;
};

// One part of the device illustration (9).
struct IllustrationRecord {
    ModelRecord head;
    ChainedList conditions;
    Placement placement;
};

// Paper size (10); sizes in 0.1 mm from the named size records.
struct PaperRecord {
    ModelRecord head;
    WCHAR *name;
    WORD nameSize;
    BYTE paperByte;
    WORD sizeRecordIds[4];
    SizePair size;
    SizePair maxSize;
    SizePair minPrintable;
    SizePair maxPrintable;
    SizePair marginLeftTop;
    SizePair marginRightBottom;
    WORD libraryPaperCode;
    WORD paperWord;
    BYTE duplexSizeMode;
    SizePair duplexMinSize;
    SizePair duplexMaxSize;
    WORD flags;
};

// Device font (11).
struct FontRecord {
    ModelRecord head;
    WCHAR *name;
    WORD nameSize;
    WCHAR *familyName;
    WORD familyNameSize;
    StringList faceNames;
    StringList otherNames;
    DWORD metricsSize;
    BYTE *metrics;
    WORD flags;
    ValueList values;
};

// Picture (12); bits hold the bitmap file without its 14-byte file header.
struct ImageRecord {
    ModelRecord head;
    BYTE kind;
    WORD aux1;
    WORD aux2;
    DWORD bitsSize;
    BYTE *bits;
};

// Option of a device (13) or document (14) feature.
struct OptionRecord {
    ModelRecord head;
    WCHAR *name;
    WORD nameSize;
    WORD linkType;
    WORD linkId;
    WORD sizeRecordId;
    WordList ruleList7;
    WordList ruleList8;
    TypedValue value;
    WORD iconId;
};

// Line of the job-header template (15).
struct HeaderLineRecord {
    ModelRecord head;
    WORD valueItem;
    ChainedList tests;
    WCHAR *text;
    WORD textSize;
    WCHAR *attributeText;
    WORD attributeTextSize;
    WORD flags;
};

// Data block under conditions (16).
struct GatedDataRecord {
    ModelRecord head;
    ChainedList conditions;
    BYTE byteA;
    BYTE byteB;
    BlobCopy data;
};

// Two size pairs (17).
struct SizeRecord {
    ModelRecord head;
    SizePair first;
    SizePair second;
};

// Icon picture (18).
struct IconRecord {
    ModelRecord head;
    BlobCopy picture;
};

// Name and flag of a value (19).
struct ValueNameRecord {
    ModelRecord head;
    WCHAR *name;
    WORD nameSize;
    BYTE flag;
    WCHAR *secondName;
    WORD secondNameSize;
};

// Array of values (20); the elements stay in the loaded file.
struct ValueArrayRecord {
    ModelRecord head;
    WORD key;
    BYTE elementType;
    WORD elementSize;
    WORD count;
    const BYTE *elements;
};

// One setting value of a preset.
struct PresetValue {
    WORD itemId;
    WORD type;
    WORD length;
    RecordValueSlot slot;
    DWORD owned;
};

// Preset: a list of setting values (21).
struct PresetRecord {
    ModelRecord head;
    WCHAR *name;
    WORD nameSize;
    WORD valueCount;
    PresetValue *values;
};

// Device-query rule (22).
struct QueryRuleRecord {
    ModelRecord head;
    WORD group;
    WORD key;
    BYTE valueType;
    WORD valueLength;
    BYTE kind;
    WORD flags;
    WORD extra;
    StringList attributeNames;
    ValueList values;
};

// Conditions and a mapping of paper sources to values (23).
struct SourceRuleRecord {
    ModelRecord head;
    ChainedList conditions;
    TripleList mappings;
};

// One option handed to the user interface (523).
struct OptionValue {
    ModelRecord head;
    WCHAR *name;
    void *value;
    WORD valueType;
    BlobCopy *icon;
};

// ---- files (ddd_file.cpp) ----

// Loads the main file and, when it names one, the linked file beside it; 0, 1 or 4.
WORD ddd_OpenModelFiles(const WCHAR *mainPath, ModelFile *mainFile, ModelFile *linkedFile);
// Loads one file; a null main file makes a new string pool, else the main file's is shared.
WORD ddd_OpenModelFile(const WCHAR *path, ModelFile *file, ModelFile *mainFile);
// Loads one file from bytes in memory (copied), as ddd_OpenModelFile does after mapping.
WORD ddd_OpenModelImage(const BYTE *bytes, DWORD length, ModelFile *file, ModelFile *mainFile);
// Frees a file's copy (and, for a main file, its pool); 0 when it was loaded, else 1.
WORD ddd_CloseModelFile(ModelFile *file);
// Closes the linked file, then the main file; the bitwise or of both answers.
WORD ddd_CloseModelFiles(ModelFile *mainFile, ModelFile *linkedFile);
// Moves the cursor (mode 1 relative, else absolute); 1 when not loaded or outside the file.
WORD ddd_Seek(ModelFile *file, WORD mode, LONG value);
// Copies count bytes at the cursor and advances it; 1 for bad arguments or a short file.
WORD ddd_Read(ModelFile *file, void *destination, DWORD count);
// Little-endian numbers at the cursor; 1 when the file is too short.
WORD ddd_ReadByte(ModelFile *file, BYTE *value);
WORD ddd_ReadWord(ModelFile *file, WORD *value);
WORD ddd_ReadDword(ModelFile *file, DWORD *value);
// Reads the fixed header into a new ModelHeader (the caller frees it with ddd_FreeRecord).
WORD ddd_ReadHeaderRecord(ModelFile *file, ModelHeader **header);
// Parses a 24-byte version text "...:major.minor.build"; 0 or 1.
WORD ddd_ParseVersionText(const CHAR *text, WORD *major, WORD *minor, DWORD *build);
// The packed format version (major << 24) + (minor << 16) + build.
DWORD ddd_PackVersion(WORD major, WORD minor, DWORD build);
// The data version of four stored bytes, each taken as a signed byte.
DWORD ddd_DataVersionOf(const BYTE bytes[4]);
// Reads the header and keeps the packed format version and data version in the file.
WORD ddd_CheckFormatVersion(ModelFile *file);
// The layout row of a header key (null beyond the table).
const HeaderFieldRow *ddd_HeaderFieldRow(DWORD key);
// Puts the cursor on header field key and answers its row; null when not found.
const HeaderFieldRow *ddd_FindHeaderField(ModelFile *file, DWORD key);
// Puts the cursor on the record count of a type's table; 2 for a type without table.
WORD ddd_SeekTypeTable(ModelFile *file, WORD type);
// Puts the cursor on table entry k (1-based); 2 when k is above the count.
WORD ddd_FindTableEntryByIndex(ModelFile *file, WORD type, WORD index);
// Puts the cursor on the first table entry with the id; 2 when none.
WORD ddd_FindTableEntryById(ModelFile *file, WORD type, WORD id);
// Finds a record through one file's directory and puts the holding file's cursor on it.
WORD ddd_LocateRecord(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD directory, WORD type,
                      WORD indexOrId, WORD *fileByte);
// The file a table entry's file byte names (2: main, else linked).
ModelFile *ddd_HoldingFile(ModelFile *mainFile, ModelFile *linkedFile, WORD fileByte);

// ---- strings (ddd_strings.cpp) ----

// Decodes length bytes at the cursor into a new UTF-16 string; length becomes its size in bytes.
WORD ddd_ReadString(ModelFile *file, WCHAR **text, WORD *length);
// Decodes a stored string held in memory (not at the cursor) the same way.
WORD ddd_DecodeString(ModelFile *file, const BYTE *bytes, WORD length, WCHAR **text, WORD *size);
// A free decode buffer of at least max(wanted, 1024) bytes, marked in use; null when none.
BYTE *ddd_TakeDecodeBuffer(ModelFile *file, DWORD wanted);
// Gives a decode buffer back to the pool.
void ddd_ReturnDecodeBuffer(ModelFile *file, BYTE *buffer);
// Resolves a resource reference; 0 with no string when the bytes are no reference.
WORD ddd_LoadResourceString(ModelFile *file, const BYTE *bytes, WORD length, WCHAR **text, WORD *size);
// Converts bounded ANSI text (up to its terminator or count bytes) to a new UTF-16 string.
WORD ddd_AnsiToWide(const BYTE *text, DWORD count, WCHAR **wide, WORD *size);

// ---- records (ddd_records.cpp) ----

// Fetches record (type, id), or option n of feature id, parsed in the given mode.
WORD ddd_FetchRecord(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD type, WORD id, WORD option,
                     void **record);
WORD ddd_LoadRecord(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD type, WORD id, WORD option,
                    void **record);
// Fetches the record at table position k (1-based) of the main file's table.
WORD ddd_LoadRecordByIndex(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD type, WORD index,
                           void **record);
// Positions the holding file on record (type, id) or on option n of that feature.
WORD ddd_LocateOption(ModelFile *mainFile, ModelFile *linkedFile, WORD directory, WORD type, WORD id,
                      WORD option, WORD *fileByte);
// Parses the record at the holding file's cursor into a new record of the type.
WORD ddd_ParseRecord(WORD mode, ModelFile *holding, ModelFile *mainFile, ModelFile *linkedFile, WORD type,
                     void **record);
// A new zero-filled record of the type's form with type and owner set; null for no form.
void *ddd_NewRecord(ModelFile *file, WORD type);
// Fetches a SizeRecord by id and copies its two pairs.
WORD ddd_FetchSizePairs(ModelFile *mainFile, ModelFile *linkedFile, WORD id, SizePair *first, SizePair *second);
// Replaces a value of type 128 by the value array it names.
WORD ddd_ExpandValueArray(ModelFile *mainFile, TypedValue *value);
// Frees a record by type (-1: the type in its head); clears the pointer.
WORD ddd_FreeRecord(void **record, INT type);
// ddd_FreeRecord with -1; 1 when a record was freed, 0 for null.
WORD ddd_ReleaseRecord(void *record);
// Frees a plain heap block with nothing of its own; 1, or 0 for null.
DWORD ddd_FreeBlock(void *block);
// Releases what a typed value owns and clears it.
void ddd_ClearTypedValue(TypedValue *value);
