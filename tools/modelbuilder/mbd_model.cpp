// Model description writer: the fixed header, the header fields by their
// layout, the type directory, the record tables and the record encodings.
#include "mbd.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Shape of header fields 0..39: {count, size}; 0 = stored in front.
const WORD FieldLayout[40][2] = {
    {1, 4}, {1, 2}, {1, 4}, {0, 2}, {1, 2}, {1, 1}, {1, 4}, {1, 1}, {1, 4}, {1, 4},
    {1, 2}, {1, 4}, {1, 4}, {1, 0}, {0, 1}, {1, 4}, {1, 2}, {1, 0}, {1, 0}, {1, 0},
    {1, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 2}, {1, 4}, {0, 2}, {0, 0}, {1, 0},
    {1, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 2}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 4},
};

// Record types in the order of the type directory.
const WORD DirectoryOrder[21] = {3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};

void put8(MbdBytes &b, BYTE v)
{
    b.push_back(v);
}

void put16(MbdBytes &b, WORD v)
{
    b.push_back((BYTE)(v & 0xFF));
    b.push_back((BYTE)(v >> 8));
}

void put32(MbdBytes &b, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((BYTE)(v >> (8 * i)));
}

void putBytes(MbdBytes &b, const MbdBytes &more)
{
    b.insert(b.end(), more.begin(), more.end());
}

// Overwrites bytes that are already in the block, so the caller must have grown it to at least at
// + 4 bytes before.
void set32(MbdBytes &b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (BYTE)(v >> (8 * i));
}

// Counted string: u16 stored length and the stored bytes.
void putString(MbdBytes &b, const MbdString &s)
{
    MbdBytes stored = mbd_EncodeString(s);
    // The length counts stored bytes, not characters: plain text "abc" has length 4 because its
    // terminator is stored too.
    put16(b, (WORD)stored.size());
    putBytes(b, stored);
}

// List: u32 byte length of count and elements, u16 count, elements.
void putList(MbdBytes &b, WORD count, const MbdBytes &elements)
{
    // The 2 covers the count word, so the byte length spans everything after itself: three words
    // give 2 + 6 = 8, and an empty list still gives 2.
    put32(b, (DWORD)(2 + elements.size()));
    put16(b, count);
    putBytes(b, elements);
}

void putWords(MbdBytes &b, const std::vector<WORD> &words)
{
    MbdBytes e;
    for (WORD w : words)
        put16(e, w);
    putList(b, (WORD)words.size(), e);
}

void putConditions(MbdBytes &b, const std::vector<MbdCondition> &list, bool chained)
{
    MbdBytes e;
    for (const MbdCondition &c : list)
        putBytes(e, mbd_EncodeCondition(c, chained));
    putList(b, (WORD)list.size(), e);
}

void putValues(MbdBytes &b, const std::vector<MbdValue> &list)
{
    MbdBytes e;
    for (const MbdValue &v : list)
        putBytes(e, mbd_EncodeValue(v));
    putList(b, (WORD)list.size(), e);
}

// Font name lists: u16 n, the n lengths, then the n bodies (no byte length).
void putFontNames(MbdBytes &b, const std::vector<MbdString> &names)
{
    put16(b, (WORD)names.size());
    // Every length precedes every body, so the encoded names are kept until all lengths are out.
    // Plain names "A" and "BC" give the words 2, 2, 3 and then 2 + 3 bytes, 11 in all.
    std::vector<MbdBytes> bodies;
    for (const MbdString &s : names) {
        bodies.push_back(mbd_EncodeString(s));
        put16(b, (WORD)bodies.back().size());
    }
    for (const MbdBytes &body : bodies)
        putBytes(b, body);
}

void putCounted(MbdBytes &b, const MbdBytes &bytes)
{
    put16(b, (WORD)bytes.size());
    putBytes(b, bytes);
}

MbdValue valueOf(BYTE type, const void *bytes, size_t size)
{
    MbdValue v;
    v.type = type;
    v.bytes.assign((const BYTE *)bytes, (const BYTE *)bytes + size);
    return v;
}

// Encoders of the record bodies; gates follow the data version of the file.
struct Encoder {
    // Data version of the file that holds the record. A gated field is left out altogether for a
    // lower version, not written as zero: at 0x300 a source has its back-side byte but no second
    // name.
    DWORD dv;
    MbdBytes out;

    void operator()(const MbdFeature &r)
    {
        putString(out, r.name);
        put8(out, r.controlKind);
        put16(out, r.defaultOption);
        put16(out, r.sizeRecordId);
        putWords(out, r.optionIds);
        putWords(out, r.ruleList7);
        putWords(out, r.ruleList8);
        put16(out, r.iconId);
        if (dv >= 0x400)
            putString(out, r.secondName);
    }
    void operator()(const MbdOption &r)
    {
        putString(out, r.name);
        put16(out, r.linkType);
        put16(out, r.linkId);
        put16(out, r.sizeRecordId);
        putWords(out, r.ruleList7);
        putWords(out, r.ruleList8);
        putBytes(out, mbd_EncodeValue(r.value));
        put16(out, r.iconId);
    }
    void operator()(const MbdSource &r)
    {
        putString(out, r.name);
        put16(out, r.sizeRecordId);
        put16(out, r.trayCode);
        putWords(out, r.paperIds);
        putWords(out, r.paperModes);
        if (dv >= 0x200)
            put8(out, r.backSideAllowed);
        if (dv >= 0x400)
            putString(out, r.secondName);
    }
    void operator()(const MbdRule &r)
    {
        putBytes(out, mbd_EncodeCondition(r.subject, false));
        put16(out, r.flags);
        putString(out, r.text);
        putConditions(out, r.conditions, true);
        putConditions(out, r.actions, false);
    }
    void operator()(const MbdIllustration &r)
    {
        putConditions(out, r.conditions, true);
        put16(out, r.x);
        put16(out, r.y);
        put16(out, r.imageId);
    }
    void operator()(const MbdPaper &r)
    {
        putString(out, r.name);
        put8(out, r.paperByte);
        // Only the first three sizes belong to the basic layout. The fourth follows the duplex
        // byte and exists from data version 0x200 on.
        for (int i = 0; i < 3; ++i)
            put16(out, r.sizeIds[i]);
        put16(out, r.libraryPaperCode);
        put16(out, r.paperWord);
        if (dv >= 0x200) {
            put8(out, r.duplexSizeMode);
            put16(out, r.sizeIds[3]);
        }
        if (dv >= 0x500)
            put16(out, r.flags);
    }
    void operator()(const MbdFont &r)
    {
        putString(out, r.name);
        putString(out, r.familyName);
        putFontNames(out, r.faceNames);
        putFontNames(out, r.otherNames);
        putCounted(out, r.skipped);
        put32(out, (DWORD)r.metrics.size());
        putBytes(out, r.metrics);
        put16(out, r.flags);
        if (dv >= 0x400)
            putValues(out, r.values);
    }
    void operator()(const MbdImage &r)
    {
        put8(out, r.kind);
        put16(out, r.aux1);
        put16(out, r.aux2);
        putCounted(out, r.skipped);
        put32(out, (DWORD)r.bitmapFile.size());
        putBytes(out, r.bitmapFile);
    }
    void operator()(const MbdHeaderLine &r)
    {
        put16(out, r.valueItem);
        putConditions(out, r.tests, true);
        putString(out, r.text);
        putString(out, r.attributeText);
        if (dv >= 0x500)
            put16(out, r.flags);
    }
    void operator()(const MbdGatedData &r)
    {
        putConditions(out, r.conditions, true);
        put8(out, r.byteA);
        put8(out, r.byteB);
        putCounted(out, r.data);
    }
    void operator()(const MbdSize &r)
    {
        put16(out, r.first[0]);
        put16(out, r.first[1]);
        put16(out, r.second[0]);
        put16(out, r.second[1]);
    }
    void operator()(const MbdIcon &r)
    {
        putCounted(out, r.picture);
    }
    void operator()(const MbdValueName &r)
    {
        putString(out, r.name);
        put8(out, r.flag);
        if (dv >= 0x400)
            putString(out, r.secondName);
    }
    void operator()(const MbdValueArray &r)
    {
        put16(out, r.key);
        put8(out, r.elementType);
        put16(out, r.elementSize);
        put32(out, 0);
        // An explicit count wins. Otherwise it is the number of whole elements: 12 bytes of size 4
        // give 3, and 13 bytes also give 3 though all 13 are written. Element size 0 gives 0
        // instead of a division by zero.
        WORD count = r.countSet ? r.count : (WORD)(r.elementSize ? r.elements.size() / r.elementSize : 0);
        put16(out, count);
        putBytes(out, r.elements);
    }
    void operator()(const MbdPreset &r)
    {
        putString(out, r.name);
        put32(out, 0);
        put16(out, (WORD)r.values.size());
        for (const MbdPresetValue &v : r.values) {
            put16(out, v.itemId);
            putBytes(out, mbd_EncodeValue(v.value));
        }
    }
    void operator()(const MbdQueryRule &r)
    {
        put16(out, r.group);
        put16(out, r.key);
        put8(out, r.valueType);
        put16(out, r.valueLength);
        put8(out, r.kind);
        put16(out, r.flags);
        put16(out, r.extra);
        MbdBytes names;
        for (const MbdString &s : r.attributeNames)
            putString(names, s);
        putList(out, (WORD)r.attributeNames.size(), names);
        putValues(out, r.values);
    }
    void operator()(const MbdSourceRule &r)
    {
        putConditions(out, r.conditions, true);
        MbdBytes e;
        for (const auto &m : r.mappings)
            for (WORD w : m)
                put16(e, w);
        putList(out, (WORD)r.mappings.size(), e);
    }
    void operator()(const MbdBytes &raw)
    {
        putBytes(out, raw);
    }
};

// Which body kinds each record type takes.
bool bodyFits(WORD type, const MbdBody &body)
{
    // A raw body fits every type, even one with no table, so mbd_Build has to look up the
    // directory position separately before it accepts the record.
    if (std::holds_alternative<MbdBytes>(body))
        return true;
    switch (type) {
    case 3: case 4: return std::holds_alternative<MbdFeature>(body);
    case 5: case 6: return std::holds_alternative<MbdSource>(body);
    case 7: case 8: return std::holds_alternative<MbdRule>(body);
    case 9: return std::holds_alternative<MbdIllustration>(body);
    case 10: return std::holds_alternative<MbdPaper>(body);
    case 11: return std::holds_alternative<MbdFont>(body);
    case 12: return std::holds_alternative<MbdImage>(body);
    case 13: case 14: return std::holds_alternative<MbdOption>(body);
    case 15: return std::holds_alternative<MbdHeaderLine>(body);
    case 16: return std::holds_alternative<MbdGatedData>(body);
    case 17: return std::holds_alternative<MbdSize>(body);
    case 18: return std::holds_alternative<MbdIcon>(body);
    case 19: return std::holds_alternative<MbdValueName>(body);
    case 20: return std::holds_alternative<MbdValueArray>(body);
    case 21: return std::holds_alternative<MbdPreset>(body);
    case 22: return std::holds_alternative<MbdQueryRule>(body);
    case 23: return std::holds_alternative<MbdSourceRule>(body);
    default: return false;
    }
}

// Writes no terminator itself: the block must be zeroed beforehand, so that the last byte of the
// room ends the name. A room of 64 holds 63 characters, and longer text is cut.
void putName(MbdBytes &b, size_t at, const std::string &text, size_t room)
{
    size_t n = text.size() < room - 1 ? text.size() : room - 1;
    std::memcpy(&b[at], text.data(), n);
}

// Fixed header and the field block of one file.
MbdBytes headerOf(const MbdFile &f, const std::string &linkedName)
{
    // The last name ends at 160 + 64 = 224, where the field block begins. Bytes 88 to 91, after
    // the version text, stay zero.
    MbdBytes b(224, 0);
    putName(b, 0, f.fileName, 64);
    putName(b, 64, f.versionText, 24);
    BYTE dv[4];
    // Bytes given explicitly replace only what the header stores; the gates in the record encoders
    // still follow dataVersion.
    if (f.dataVersionBytesSet)
        std::memcpy(dv, f.dataVersionBytes, 4);
    else
        mbd_DataVersionBytes(f.dataVersion, dv);
    std::memcpy(&b[92], dv, 4);
    putName(b, 96, f.modelName, 64);
    putName(b, 160, linkedName, 64);
    MbdBytes fields;
    // Key 0 is the byte length of the block, known only at the end. Every other key is written
    // even when the model lacks it, because stored fields carry no key and are told apart by order
    // alone.
    for (DWORD key = 1; key < 40; ++key) {
        WORD count = FieldLayout[key][0], size = FieldLayout[key][1];
        auto it = f.fields.find(key);
        std::vector<MbdBytes> elements;
        if (it != f.fields.end())
            elements = it->second.elements;
        // A variable count is stored in front. A fixed count is forced instead: a missing field
        // gets empty elements, which become zeros or a zero length below, and surplus elements are
        // dropped.
        if (count == 0)
            put16(fields, (WORD)elements.size());
        else
            elements.resize(count);
        // The element is copied because fitting it changes it: with size 4, two bytes gain two
        // zeros and six bytes lose the last two. A size of 0 keeps the bytes whole behind a length
        // word.
        for (MbdBytes e : elements) {
            if (size == 0)
                put16(fields, (WORD)e.size());
            else
                e.resize(size, 0);
            putBytes(fields, e);
        }
    }
    // The length leaves out its own four bytes, so the type directory starts at 224 + 4 + this
    // value.
    put32(b, (DWORD)fields.size());
    putBytes(b, fields);
    return b;
}

struct TableEntry {
    BYTE fileByte;
    WORD id;
    size_t record;  // index into model.records
};

} // namespace

MbdString mbd_Text(const std::string &ansi)
{
    MbdString s;
    s.kind = MBD_STR_PLAIN;
    s.text = ansi;
    return s;
}

MbdString mbd_Ref(WORD module, WORD id)
{
    MbdString s;
    s.kind = MBD_STR_RESOURCE;
    s.module = module;
    s.id = id;
    return s;
}

MbdString mbd_RawString(const MbdBytes &stored)
{
    MbdString s;
    s.kind = MBD_STR_RAW;
    s.raw = stored;
    return s;
}

// Answers the stored bytes without the length word, which putString adds. Plain text is
// complemented byte by byte and ends in 0xFF, the complement of zero: "A" becomes BE FF, and empty
// text is still one byte. A resource reference keeps its prefix uncomplemented.
MbdBytes mbd_EncodeString(const MbdString &s)
{
    MbdBytes b;
    switch (s.kind) {
    case MBD_STR_PLAIN:
        for (char c : s.text)
            b.push_back((BYTE)~(BYTE)c);
        b.push_back(0xFF);
        break;
    case MBD_STR_RESOURCE:
        for (char c : s.prefix)
            b.push_back((BYTE)c);
        put16(b, s.module);
        put16(b, s.id);
        b.push_back(0);
        break;
    case MBD_STR_RAW:
        b = s.raw;
        break;
    default:
        break;
    }
    return b;
}

MbdValue mbd_Flag(bool on)
{
    BYTE v = on ? 1 : 0;
    return valueOf(1, &v, 1);
}

MbdValue mbd_Short(SHORT v)
{
    BYTE b[2] = {(BYTE)(v & 0xFF), (BYTE)((WORD)v >> 8)};
    return valueOf(2, b, 2);
}

MbdValue mbd_Word(WORD v)
{
    BYTE b[2] = {(BYTE)(v & 0xFF), (BYTE)(v >> 8)};
    return valueOf(3, b, 2);
}

MbdValue mbd_Long(LONG v)
{
    MbdBytes b;
    put32(b, (DWORD)v);
    return valueOf(4, b.data(), 4);
}

MbdValue mbd_DWord(DWORD v)
{
    MbdBytes b;
    put32(b, v);
    return valueOf(5, b.data(), 4);
}

MbdValue mbd_StringValue(const MbdString &s)
{
    MbdBytes b = mbd_EncodeString(s);
    return valueOf(6, b.data(), b.size());
}

MbdValue mbd_Float(float v)
{
    DWORD bits;
    // Copies the bit pattern rather than converting the number: 1.0 gives 3F800000, stored as 00
    // 00 80 3F.
    std::memcpy(&bits, &v, 4);
    MbdBytes b;
    put32(b, bits);
    return valueOf(7, b.data(), 4);
}

MbdValue mbd_ByteValue(BYTE v)
{
    return valueOf(8, &v, 1);
}

MbdValue mbd_Int(INT v)
{
    MbdBytes b;
    put32(b, (DWORD)v);
    return valueOf(10, b.data(), 4);
}

MbdValue mbd_ArrayRef(WORD position)
{
    BYTE b[2] = {(BYTE)(position & 0xFF), (BYTE)(position >> 8)};
    return valueOf(128, b, 2);
}

MbdValue mbd_RawValue(BYTE type, const MbdBytes &bytes)
{
    return valueOf(type, bytes.data(), bytes.size());
}

MbdValue mbd_NoValue(BYTE type)
{
    MbdValue v;
    v.type = type;
    return v;
}

MbdBytes mbd_EncodeValue(const MbdValue &v)
{
    MbdBytes b;
    put8(b, v.type);
    // A length set by hand may disagree with the bytes: all bytes are written when it is not 0,
    // and none when it is 0.
    WORD length = v.lengthSet ? v.storedLength : (WORD)v.bytes.size();
    put16(b, length);
    if (length == 0)
        return b;
    putBytes(b, v.bytes);
    return b;
}

MbdBytes mbd_EncodeCondition(const MbdCondition &c, bool chained)
{
    MbdBytes b;
    put16(b, c.tag);
    put8(b, c.op);
    put16(b, c.itemId);
    putBytes(b, mbd_EncodeValue(c.value));
    if (chained)
        put8(b, c.combinator);
    return b;
}

MbdBytes mbd_EncodeRecord(WORD type, const MbdBody &body, DWORD dataVersion)
{
    (void)type;
    // The type plays no part: the kind of body alone selects the encoder. mbd_Build rejects
    // mismatches with bodyFits before it calls this.
    Encoder e{dataVersion, {}};
    std::visit(e, body);
    return e.out;
}

void mbd_SetNumber(MbdFile &file, DWORD key, DWORD value)
{
    // The width comes from the field layout and higher bytes are dropped: a two-byte field given
    // 0x12345 stores 45 23. Keys from 40 on are kept with four bytes, but headerOf does not write
    // them.
    WORD size = key < 40 ? FieldLayout[key][1] : 4;
    MbdBytes b;
    for (WORD i = 0; i < size; ++i)
        b.push_back((BYTE)(value >> (8 * i)));
    file.fields[key].elements = {b};
}

void mbd_SetString(MbdFile &file, DWORD key, const MbdString &value)
{
    file.fields[key].elements = {mbd_EncodeString(value)};
}

void mbd_SetNumbers(MbdFile &file, DWORD key, const std::vector<DWORD> &values)
{
    WORD size = key < 40 ? FieldLayout[key][1] : 4;
    MbdField f;
    for (DWORD v : values) {
        MbdBytes b;
        for (WORD i = 0; i < size; ++i)
            b.push_back((BYTE)(v >> (8 * i)));
        f.elements.push_back(b);
    }
    file.fields[key] = f;
}

void mbd_SetStrings(MbdFile &file, DWORD key, const std::vector<MbdString> &values)
{
    MbdField f;
    for (const MbdString &s : values)
        f.elements.push_back(mbd_EncodeString(s));
    file.fields[key] = f;
}

// Each byte is read back as a signed byte, so a byte of 0x80 or more borrows
// one from the byte above it.
void mbd_DataVersionBytes(DWORD version, BYTE bytes[4])
{
    // The highest byte comes first in the array, so the loop fills it from the end. For 0x180 =
    // 384 the low byte is 128, taken as -128; (384 + 128) / 256 = 2 goes above it, giving 00 00 02
    // 80.
    long long v = (int32_t)version;
    for (int i = 3; i >= 0; --i) {
        long long low = ((v % 256) + 256) % 256;
        if (low >= 128)
            low -= 256;
        bytes[i] = (BYTE)(signed char)low;
        // Taking the signed low part away makes the division exact, so negative versions are not
        // rounded toward zero.
        v = (v - low) / 256;
    }
}

MbdRecordEntry &mbd_Add(MbdModel &model, WORD type, WORD id, const MbdBody &body, int where)
{
    MbdRecordEntry e;
    e.type = type;
    e.id = id;
    e.where = where;
    e.body = body;
    // Insertion order matters: it sets both the order of the table entries of a type and the order
    // of the bodies in the file.
    model.records.push_back(e);
    // The reference points into the vector, and a later mbd_Add may move the records; finish
    // changing an entry before adding the next.
    return model.records.back();
}

// Works in three passes: check, encode and list the records; lay out each file with zeroed table
// entries; fill the entries in. The outputs are assigned only at the end, so a failure leaves them
// as they were.
bool mbd_Build(const MbdModel &model, MbdBytes &mainBytes, MbdBytes &linkedBytes, std::string *error)
{
    bool hasLinked = !model.linkedFileName.empty();
    const MbdFile *files[2] = {&model.main, &model.linked};
    // Entries of each file's tables, by directory position.
    std::vector<TableEntry> tables[2][21];
    std::vector<MbdBytes> bodies(model.records.size());
    for (size_t i = 0; i < model.records.size(); ++i) {
        const MbdRecordEntry &r = model.records[i];
        if (!bodyFits(r.type, r.body)) {
            if (error)
                *error = "record " + std::to_string(r.id) + " of type " + std::to_string(r.type) +
                         " has a body of another type";
            return false;
        }
        if (r.where == MBD_LINKED && !hasLinked) {
            if (error)
                *error = "record " + std::to_string(r.id) + " is in the linked file, but there is none";
            return false;
        }
        int position = -1;
        for (int p = 0; p < 21; ++p)
            if (DirectoryOrder[p] == r.type)
                position = p;
        if (position < 0) {
            if (error)
                *error = "record type " + std::to_string(r.type) + " has no table";
            return false;
        }
        // where also serves as the index into files, so the gates follow the version of the file
        // that will hold the record, not of the one that lists it.
        bodies[i] = mbd_EncodeRecord(r.type, r.body, files[r.where]->dataVersion);
        BYTE fileByte = r.where == MBD_MAIN ? 2 : 1;
        // Listing and holding are separate: a linked record may stand in the tables of either
        // file, both or neither, while a main record is never listed in the linked file. The body
        // is written in any case.
        if (r.listInMain)
            tables[0][position].push_back({fileByte, r.id, i});
        if (r.where == MBD_LINKED && r.listInLinked)
            tables[1][position].push_back({fileByte, r.id, i});
    }
    MbdBytes out[2];
    std::vector<DWORD> offsets(model.records.size(), 0);
    int fileCount = hasLinked ? 2 : 1;
    size_t tablesAt[2] = {0, 0};
    for (int f = 0; f < fileCount; ++f) {
        // Only the main header names the linked file; the linked one gets an empty name.
        out[f] = headerOf(*files[f], f == 0 ? model.linkedFileName : std::string());
        size_t directory = out[f].size();
        // The directory is six zero bytes and 21 entries of seven, 153 bytes. Each entry is a zero
        // byte, the type and the offset of its table, so entry p has its type at 7 + 7 * p.
        out[f].resize(directory + 6 + 21 * 7, 0);
        tablesAt[f] = out[f].size();
        for (int p = 0; p < 21; ++p) {
            size_t table = out[f].size();
            out[f][directory + 7 + 7 * p] = (BYTE)(DirectoryOrder[p] & 0xFF);
            out[f][directory + 8 + 7 * p] = (BYTE)(DirectoryOrder[p] >> 8);
            set32(out[f], directory + 9 + 7 * p, (DWORD)table);
            // A table is a zero dword, the count and seven bytes an entry; an empty one still
            // takes six bytes, so every type has a table to point at.
            put32(out[f], 0);
            put16(out[f], (WORD)tables[f][p].size());
            out[f].resize(out[f].size() + 7 * tables[f][p].size(), 0);
        }
        // The records this file holds, in the order they were added.
        for (size_t i = 0; i < model.records.size(); ++i) {
            if (model.records[i].where != f)
                continue;
            // The offset marks the zero dword in front of the id, so the body itself starts six
            // bytes later.
            offsets[i] = (DWORD)out[f].size();
            put32(out[f], 0);
            put16(out[f], model.records[i].id);
            putBytes(out[f], bodies[i]);
        }
    }
    // Table entries, now that every record has its offset.
    for (int f = 0; f < fileCount; ++f) {
        // Walks the tables exactly as they were laid out above, six bytes of head and seven for
        // each entry; a change there must be made here too.
        size_t at = tablesAt[f];
        for (int p = 0; p < 21; ++p) {
            at += 6;
            for (const TableEntry &e : tables[f][p]) {
                out[f][at] = e.fileByte;
                out[f][at + 1] = (BYTE)(e.id & 0xFF);
                out[f][at + 2] = (BYTE)(e.id >> 8);
                // The offset counts from the start of the file named by the file byte. A main
                // table can point into the linked file, which is why this pass waits until both
                // files are laid out.
                set32(out[f], at + 3, offsets[e.record]);
                at += 7;
            }
        }
    }
    mainBytes = out[0];
    linkedBytes = hasLinked ? out[1] : MbdBytes();
    return true;
}

bool mbd_WriteBytes(const std::string &hostPath, const MbdBytes &bytes)
{
    std::error_code ec;
    std::filesystem::path p(hostPath);
    // A bare file name has no parent to create. Errors of the directory step are not reported
    // here, since opening the file then fails and gives the answer.
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream o(hostPath, std::ios::binary | std::ios::trunc);
    if (!o)
        return false;
    o.write((const char *)bytes.data(), (std::streamsize)bytes.size());
    return (bool)o;
}

bool mbd_WriteFiles(const MbdModel &model, const std::string &mainHostPath, std::string *error)
{
    MbdBytes mainBytes, linkedBytes;
    // Everything is built in memory first, so a model that cannot be built writes no file.
    if (!mbd_Build(model, mainBytes, linkedBytes, error))
        return false;
    if (!mbd_WriteBytes(mainHostPath, mainBytes)) {
        if (error)
            *error = "cannot write " + mainHostPath;
        return false;
    }
    if (model.linkedFileName.empty())
        return true;
    std::filesystem::path linked = std::filesystem::path(mainHostPath).parent_path() / model.linkedFileName;
    if (!mbd_WriteBytes(linked.string(), linkedBytes)) {
        if (error)
            *error = "cannot write " + linked.string();
        return false;
    }
    return true;
}
