// Model description builder: writes a model file (and its linked file) from
// records given in code, and string-resource modules for their references.
// A front end fills one MbdModel: the two file headers with their header
// fields, then the records one by one (mbd_Add), and calls mbd_Build.
#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <string>
#include <variant>
#include <vector>

typedef std::vector<BYTE> MbdBytes;

// ---- strings ----

enum MbdStringKind {
    MBD_STR_ABSENT = 0,    // stored length 0
    MBD_STR_PLAIN = 1,     // ANSI text, inverted, with its inverted terminator
    MBD_STR_RESOURCE = 2,  // {prefix bytes, u16 module, u16 id, 0}
    MBD_STR_RAW = 3,       // the stored bytes exactly as given
};

struct MbdString {
    int kind = MBD_STR_ABSENT;
    std::string text;          // plain: bytes in the ANSI code page, without terminator
    WORD module = 0;           // resource: 1 = first module of header field 35
    WORD id = 0;               // resource: string id
    std::string prefix = "R";  // resource: bytes in front (a reference needs at least one)
    MbdBytes raw;              // raw stored bytes
};

MbdString mbd_Text(const std::string &ansi);
MbdString mbd_Ref(WORD module, WORD id);
MbdString mbd_RawString(const MbdBytes &stored);
// The stored bytes of a string (without its u16 length).
MbdBytes mbd_EncodeString(const MbdString &s);

// ---- typed values ----

struct MbdValue {
    BYTE type = 0;
    MbdBytes bytes;          // what follows the length (for a string: its stored bytes)
    bool lengthSet = false;  // store storedLength instead of bytes.size()
    WORD storedLength = 0;
};

MbdValue mbd_Flag(bool on);               // type 1: one byte
MbdValue mbd_Short(SHORT v);              // type 2
MbdValue mbd_Word(WORD v);                // type 3
MbdValue mbd_Long(LONG v);                // type 4
MbdValue mbd_DWord(DWORD v);              // type 5
MbdValue mbd_StringValue(const MbdString &s);  // type 6
MbdValue mbd_Float(float v);              // type 7
MbdValue mbd_ByteValue(BYTE v);           // type 8
MbdValue mbd_Int(INT v);                  // type 10: four bytes
MbdValue mbd_ArrayRef(WORD position);     // type 128: 1-based position in the value-array table
MbdValue mbd_RawValue(BYTE type, const MbdBytes &bytes);
MbdValue mbd_NoValue(BYTE type);          // stored length 0

// A condition; combinator is written only in chained lists.
struct MbdCondition {
    WORD tag = 0;
    BYTE op = 0;
    WORD itemId = 0;
    MbdValue value;
    BYTE combinator = 0;
};

// ---- records (fields after the id, as the reader holds them) ----

struct MbdFeature {
    MbdString name;
    BYTE controlKind = 0;
    WORD defaultOption = 1;
    WORD sizeRecordId = 0;
    std::vector<WORD> optionIds, ruleList7, ruleList8;
    WORD iconId = 0;
    MbdString secondName;  // data version 0x400 and above
};

struct MbdOption {
    MbdString name;
    WORD linkType = 0, linkId = 0, sizeRecordId = 0;
    std::vector<WORD> ruleList7, ruleList8;
    MbdValue value;
    WORD iconId = 0;
};

struct MbdSource {
    MbdString name;
    WORD sizeRecordId = 0;
    WORD trayCode = 0;
    std::vector<WORD> paperIds, paperModes;
    BYTE backSideAllowed = 1;  // 0x200 and above
    MbdString secondName;      // 0x400 and above
};

struct MbdRule {
    MbdCondition subject;
    WORD flags = 0;
    MbdString text;
    std::vector<MbdCondition> conditions;  // chained
    std::vector<MbdCondition> actions;
};

struct MbdIllustration {
    std::vector<MbdCondition> conditions;  // chained
    WORD x = 0, y = 0, imageId = 0;
};

struct MbdPaper {
    MbdString name;
    BYTE paperByte = 0;
    WORD sizeIds[4] = {0, 0, 0, 0};  // size, printable area, margins, duplex range (0x200+; 0 = none)
    WORD libraryPaperCode = 0xFFFF;
    WORD paperWord = 0;
    BYTE duplexSizeMode = 1;  // 0x200 and above
    WORD flags = 0;           // 0x500 and above
};

struct MbdFont {
    MbdString name, familyName;
    std::vector<MbdString> faceNames, otherNames;
    MbdBytes skipped;
    MbdBytes metrics;
    WORD flags = 0;
    std::vector<MbdValue> values;  // 0x400 and above
};

struct MbdImage {
    BYTE kind = 1;
    WORD aux1 = 0, aux2 = 0;
    MbdBytes skipped;
    MbdBytes bitmapFile;  // a whole bitmap file, its 14-byte file header first
};

struct MbdHeaderLine {
    WORD valueItem = 0;
    std::vector<MbdCondition> tests;  // chained
    MbdString text, attributeText;
    WORD flags = 0;  // 0x500 and above
};

struct MbdGatedData {
    std::vector<MbdCondition> conditions;  // chained
    BYTE byteA = 0, byteB = 0;
    MbdBytes data;
};

struct MbdSize {
    WORD first[2] = {0, 0};
    WORD second[2] = {0, 0};
};

struct MbdIcon {
    MbdBytes picture;
};

struct MbdValueName {
    MbdString name;
    BYTE flag = 0;
    MbdString secondName;  // 0x400 and above
};

struct MbdValueArray {
    WORD key = 0;
    BYTE elementType = 0;
    WORD elementSize = 0;
    MbdBytes elements;  // count = elements.size() / elementSize unless countSet
    bool countSet = false;
    WORD count = 0;
};

struct MbdPresetValue {
    WORD itemId = 0;
    MbdValue value;
};

struct MbdPreset {
    MbdString name;
    std::vector<MbdPresetValue> values;
};

struct MbdQueryRule {
    WORD group = 0, key = 0;
    BYTE valueType = 0;
    WORD valueLength = 0;
    BYTE kind = 0;
    WORD flags = 0, extra = 0;
    std::vector<MbdString> attributeNames;
    std::vector<MbdValue> values;
};

struct MbdSourceRule {
    std::vector<MbdCondition> conditions;  // chained
    std::vector<std::array<WORD, 3>> mappings;  // first, paper-source id, value
};

typedef std::variant<MbdFeature, MbdOption, MbdSource, MbdRule, MbdIllustration, MbdPaper, MbdFont, MbdImage,
                     MbdHeaderLine, MbdGatedData, MbdSize, MbdIcon, MbdValueName, MbdValueArray, MbdPreset,
                     MbdQueryRule, MbdSourceRule, MbdBytes>
    MbdBody;

// Which file a record lies in. A linked-file record is listed in the main
// file's directory and in the linked file's own.
enum MbdWhere { MBD_MAIN = 0, MBD_LINKED = 1 };

struct MbdRecordEntry {
    WORD type = 0;
    WORD id = 0;
    int where = MBD_MAIN;
    bool listInMain = true;    // entry in the main file's table
    bool listInLinked = true;  // entry in the linked file's table (linked records only)
    MbdBody body;              // MbdBytes: the bytes after the id, written as given
};

// One header field as elements; counts and lengths are added by the layout.
struct MbdField {
    std::vector<MbdBytes> elements;
};

struct MbdFile {
    std::string fileName;                 // header bytes 0..63 (ANSI)
    std::string versionText = "V:1.0.0";  // header bytes 64..87
    DWORD dataVersion = 0x1600;           // as the reader computes it
    bool dataVersionBytesSet = false;     // write dataVersionBytes unchanged
    BYTE dataVersionBytes[4] = {0, 0, 0, 0};
    std::string modelName;                // header bytes 96..159
    std::map<DWORD, MbdField> fields;     // keys 1..39; missing keys are empty
};

struct MbdModel {
    MbdFile main;
    MbdFile linked;  // written when main names a linked file
    std::string linkedFileName;  // header bytes 160..223 of the main file; "" = none
    std::vector<MbdRecordEntry> records;
};

// ---- header fields ----

// A number field of one element (keys whose element has a fixed size).
void mbd_SetNumber(MbdFile &file, DWORD key, DWORD value);
// A string field of one element (size-0 keys with count 1).
void mbd_SetString(MbdFile &file, DWORD key, const MbdString &value);
// A list of numbers (count-0 keys with a fixed element size).
void mbd_SetNumbers(MbdFile &file, DWORD key, const std::vector<DWORD> &values);
// A list of strings (count-0 keys with size 0).
void mbd_SetStrings(MbdFile &file, DWORD key, const std::vector<MbdString> &values);
// The four bytes that the reader takes as the given data version.
void mbd_DataVersionBytes(DWORD version, BYTE bytes[4]);

// ---- records ----

// Adds one record; answers its entry so that a caller may adjust its listing.
MbdRecordEntry &mbd_Add(MbdModel &model, WORD type, WORD id, const MbdBody &body, int where = MBD_MAIN);
// The bytes after the id of one record, as written into a file of dataVersion.
MbdBytes mbd_EncodeRecord(WORD type, const MbdBody &body, DWORD dataVersion);
// The bytes of a typed value or a condition (chained adds the combinator).
MbdBytes mbd_EncodeValue(const MbdValue &value);
MbdBytes mbd_EncodeCondition(const MbdCondition &c, bool chained);

// ---- files ----

// Writes both files into memory; false with a reason for a record whose body
// does not fit its type. linked stays empty without a linked file.
bool mbd_Build(const MbdModel &model, MbdBytes &mainBytes, MbdBytes &linkedBytes, std::string *error = nullptr);
// Writes the main file to mainHostPath and the linked file beside it under its name.
bool mbd_WriteFiles(const MbdModel &model, const std::string &mainHostPath, std::string *error = nullptr);
// Writes bytes to a host file (parent folders made).
bool mbd_WriteBytes(const std::string &hostPath, const MbdBytes &bytes);

// ---- string-resource modules ----

struct MbdResource {
    WORD type = 0;
    WORD name = 0;
    WORD language = 0;
    MbdBytes data;
};

// A resource file with the string table given by id and any further resources.
MbdBytes mbd_BuildResourceFile(const std::map<UINT, std::u16string> &strings,
                               const std::vector<MbdResource> &others = {});
