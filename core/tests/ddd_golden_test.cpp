// Model files written byte by byte by hand (golden/*.hex: hex bytes, '#'
// comments) are read field by field; the builder must agree with them.
#include "ddd_testing.h"

#include <cctype>
#include <cstring>
#include <sstream>

using namespace dddtest;
using brtest::U8;

namespace {

// Bytes of a golden hex file beside this test.
MbdBytes Golden(const std::string &name)
{
    // Each line is cut at its '#', then split at white space, and each word is read as one hex
    // byte. EXPECT is used on opening because ASSERT cannot leave a function that returns a value.
    std::string dir = BRENNA_CORE_TESTS_DIR;
    std::ifstream in(dir + "/golden/" + name);
    EXPECT_TRUE(in.good()) << name;
    MbdBytes bytes;
    std::string line;
    while (std::getline(in, line)) {
        // On a line without '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string w;
        while (words >> w)
            bytes.push_back((BYTE)std::stoul(w, nullptr, 16));
    }
    return bytes;
}

// Both helpers read at the cursor of main_ and move it on, so calls must follow the order in which
// the bytes lie in the file.
class DddGolden : public ModelFixture {
protected:
    // Reads a u16-counted string at the cursor.
    std::string ReadText()
    {
        // A zero length means that no characters follow, so the function returns before a string
        // read could eat into the next field. The "<absent>" marker keeps this case apart from a
        // failed read, which shows as "<null>".
        WORD length = 0;
        EXPECT_EQ(ddd_ReadWord(&main_, &length), DDD_OK);
        if (!length)
            return "<absent>";
        WCHAR *text = NULL;
        EXPECT_EQ(ddd_ReadString(&main_, &text, &length), DDD_OK);
        std::string s = text ? U8(text) : "<null>";
        // The string comes back as a global block that belongs to the caller, hence the copy into
        // s before it is freed.
        if (text)
            GlobalFree(text);
        return s;
    }
    DWORD ReadNumber(WORD size)
    {
        // Starting from zero matters: with size 1 or 2 only the low bytes are filled, and the rest
        // must stay 0 for the value to be right.
        DWORD v = 0;
        EXPECT_EQ(ddd_Read(&main_, &v, size), DDD_OK);
        return v;
    }
};

TEST_F(DddGolden, HeaderWithEveryFieldKind)
{
    MbdBytes bytes = Golden("header_fields.hex");
    // The exact size catches a byte lost or added while editing the hex file, which would shift
    // every later offset.
    ASSERT_EQ(bytes.size(), 519u);
    WriteBytes("golden.ddd", bytes);
    // The module is present and holds string 12, so the reference in field 36 stays unresolved for
    // want of a module name in field 35, not for want of the file.
    WriteBytes("strings1.dll", mbd_BuildResourceFile({{12, u"Referenced"}}));
    ASSERT_EQ(ddd_OpenModelFiles(WinPath("golden.ddd").c_str(), &main_, &linked_), DDD_OK);
    EXPECT_EQ(main_.formatVersion, ddd_PackVersion(3, 1, 47));
    // Taken as signed, the last byte 0x80 counts as -128, so 0x500 - 0x80 gives 0x480; unsigned
    // bytes would give 0x580.
    EXPECT_EQ(main_.dataVersion, 0x480u) << "00 00 05 80 with signed bytes";
    EXPECT_EQ(linked_.openMarker, nullptr);
    ModelHeader *h = NULL;
    ASSERT_EQ(ddd_ReadHeaderRecord(&main_, &h), DDD_OK);
    EXPECT_EQ(U8(h->fileName), "golden.ddd");
    EXPECT_EQ(U8(h->modelName), "Golden Model");
    EXPECT_EQ(U8(h->linkedFileName), "");
    // The freeing call wants the address of a void pointer, so h is handed over through r and must
    // not be used afterwards.
    void *r = h;
    ddd_FreeRecord(&r, -1);

    struct Number {
        DWORD key;
        WORD size;
        DWORD value;
    } numbers[] = {{0, 4, 132},  {1, 2, 0x0102}, {2, 4, 0x800}, {4, 2, 99},   {5, 1, 2},
                   {6, 4, 0x01020304}, {7, 1, 1}, {10, 2, 600}, {12, 4, 5},   {16, 2, 20},
                   {23, 1, 1},   {24, 2, 3},     {25, 2, 4},     {26, 4, 0x400000}};
    for (const Number &n : numbers) {
        // Besides returning the row, the lookup leaves the cursor on the field's data, which is
        // what ReadNumber then reads. Nothing may move the cursor in between.
        const HeaderFieldRow *row = ddd_FindHeaderField(&main_, n.key);
        ASSERT_NE(row, nullptr) << n.key;
        EXPECT_EQ(row->count, 1) << n.key;
        EXPECT_EQ(row->size, n.size) << n.key;
        EXPECT_EQ(ReadNumber(n.size), n.value) << "field " << n.key;
    }
    // A list is stored as a 16-bit count followed by its elements. Field 14, for example, reads 3
    // and then the single bytes 10, 11 and 12; field 34 is present with a count of 0 and no
    // elements.
    struct List {
        DWORD key;
        WORD size;
        std::vector<DWORD> values;
    } lists[] = {{3, 2, {0x11, 0x22}}, {14, 1, {10, 11, 12}}, {27, 2, {7, 8}}, {34, 2, {}},
                 {39, 4, {0xCAFEF00D}}};
    for (const List &l : lists) {
        ASSERT_NE(ddd_FindHeaderField(&main_, l.key), nullptr) << l.key;
        EXPECT_EQ(ReadNumber(2), l.values.size()) << "count of field " << l.key;
        for (DWORD v : l.values)
            EXPECT_EQ(ReadNumber(l.size), v) << "field " << l.key;
    }
    // "<absent>" is the answer of ReadText to a zero length, so fields 17 and 38 can be found yet
    // hold no characters.
    struct Text {
        DWORD key;
        const char *text;
    } texts[] = {{13, "c.icm"}, {17, "<absent>"}, {18, "d"}, {19, "S"}, {38, "<absent>"}};
    for (const Text &t : texts) {
        ASSERT_NE(ddd_FindHeaderField(&main_, t.key), nullptr);
        EXPECT_EQ(ReadText(), t.text) << "field " << t.key;
    }
    // A list of strings has the same 16-bit count in front, and each string then brings its own
    // length.
    ASSERT_NE(ddd_FindHeaderField(&main_, 28), nullptr);
    EXPECT_EQ(ReadNumber(2), 1u);
    EXPECT_EQ(ReadText(), "k");
    // Field 36: a plain text, then a reference; field 35 names no module, so
    // the reference cannot be resolved and reads as plain text.
    ASSERT_NE(ddd_FindHeaderField(&main_, 36), nullptr);
    EXPECT_EQ(ReadNumber(2), 2u);
    EXPECT_EQ(ReadText(), "a");
    EXPECT_NE(ReadText(), "Referenced");
    EXPECT_EQ(main_.stringPool->resourceStringsEnabled, 0u);
    // Every type's entry leads to the shared empty table.
    for (WORD type : {3, 17, 23}) {
        ASSERT_EQ(ddd_SeekTypeTable(&main_, type), DDD_OK);
        EXPECT_EQ(ReadNumber(2), 0u);
        // The two-byte count is the last thing in the file, so reading it must put the cursor
        // exactly at the end.
        EXPECT_EQ(main_.cursor, main_.length);
    }
}

// Fields 17, 34 and 38, which the hand-written file holds empty, are not set here, so the builder
// must write their empty forms by itself for the bytes to agree.
TEST_F(DddGolden, BuilderWritesTheSameHeaderFields)
{
    MbdBytes golden = Golden("header_fields.hex");
    MbdModel m;
    m.main.fileName = "golden.ddd";
    m.main.versionText = "V:3.1.47";
    m.main.dataVersion = 0x480;
    m.main.modelName = "Golden Model";
    MbdFile &f = m.main;
    mbd_SetNumber(f, 1, 0x0102);
    mbd_SetNumber(f, 2, 0x800);
    mbd_SetNumbers(f, 3, {0x11, 0x22});
    mbd_SetNumber(f, 4, 99);
    mbd_SetNumber(f, 5, 2);
    mbd_SetNumber(f, 6, 0x01020304);
    mbd_SetNumber(f, 7, 1);
    mbd_SetNumber(f, 10, 600);
    mbd_SetNumber(f, 12, 5);
    mbd_SetString(f, 13, mbd_Text("c.icm"));
    mbd_SetNumbers(f, 14, {10, 11, 12});
    mbd_SetNumber(f, 16, 20);
    mbd_SetString(f, 18, mbd_Text("d"));
    mbd_SetString(f, 19, mbd_Text("S"));
    mbd_SetNumber(f, 23, 1);
    mbd_SetNumber(f, 24, 3);
    mbd_SetNumber(f, 25, 4);
    mbd_SetNumber(f, 26, 0x400000);
    mbd_SetNumbers(f, 27, {7, 8});
    mbd_SetStrings(f, 28, {mbd_Text("k")});
    mbd_SetStrings(f, 36, {mbd_Text("a"), mbd_Ref(1, 12)});
    mbd_SetNumbers(f, 39, {0xCAFEF00D});
    MbdBytes built, linked;
    ASSERT_TRUE(mbd_Build(m, built, linked));
    // The compared part ends at byte 360; the 132 is also the number that field 0 reads in the
    // test above. The size check keeps the iterators below inside the built file.
    size_t fieldsEnd = 228 + 132;
    ASSERT_GE(built.size(), fieldsEnd);
    EXPECT_TRUE(std::equal(golden.begin(), golden.begin() + 88, built.begin())) << "names and version text";
    // Bytes 88 to 91 lie between the two ranges and are not compared, nor is anything from byte
    // 360 on, where the two files may differ.
    EXPECT_TRUE(std::equal(golden.begin() + 92, golden.begin() + fieldsEnd, built.begin() + 92))
        << "data version, names and the field block";
}

TEST_F(DddGolden, OneRecordOfEachElementEncoding)
{
    MbdBytes bytes = Golden("records.hex");
    ASSERT_EQ(bytes.size(), 784u);
    WriteBytes("records.ddd", bytes);
    // Here the module named by the file exists and is usable, so a reference to string 12 must
    // come back as its text.
    WriteBytes("s.dll", mbd_BuildResourceFile({{12, u"Second name"}}));
    ASSERT_EQ(ddd_OpenModelFiles(WinPath("records.ddd").c_str(), &main_, &linked_), DDD_OK);

    void *r = NULL;
    ASSERT_EQ(Fetch(DDD_T_DOCUMENT_FEATURE, 1, &r), DDD_OK);
    FeatureRecord *f = (FeatureRecord *)r;
    EXPECT_EQ(U8(f->name), "F");
    // Sizes count bytes with the terminator: "F" is two UTF-16 units, so 4, and "Second name"
    // below is 11 + 1 units, so 24.
    EXPECT_EQ(f->nameSize, 4);
    EXPECT_EQ(f->controlKind, 1);
    ASSERT_EQ(f->optionIds.count, 1);
    EXPECT_EQ(f->optionIds.items[0].value, 10);
    EXPECT_EQ(U8(f->secondName), "Second name") << "resource reference of module 1";
    EXPECT_EQ(f->secondNameSize, 24);
    ddd_ReleaseRecord(r);

    // With the extra argument 1 the same call answers the feature's first listed option, the id 10
    // seen in optionIds above.
    ASSERT_EQ(Fetch(DDD_T_DOCUMENT_FEATURE, 1, &r, 1), DDD_OK);
    OptionRecord *o = (OptionRecord *)r;
    EXPECT_EQ(o->head.id, 10);
    EXPECT_EQ(U8(o->name), "O");
    EXPECT_EQ(o->value.type, 3);
    EXPECT_EQ(*(const WORD *)o->value.value, 9);
    ddd_ReleaseRecord(r);

    ASSERT_EQ(Fetch(DDD_T_RULE7, 1, &r), DDD_OK);
    ConstraintRuleRecord *c = (ConstraintRuleRecord *)r;
    EXPECT_EQ(c->subject.tag, 1);
    EXPECT_EQ(c->subject.op, 2);
    EXPECT_EQ(c->subject.itemId, 8);
    EXPECT_EQ(c->flags, 5);
    // A string that is absent from the record gives a null pointer, not an empty text.
    EXPECT_EQ(c->text, nullptr);
    ASSERT_EQ(c->conditions.count, 1);
    ChainedCondition *cc = &c->conditions.items[0];
    EXPECT_EQ(cc->tag, 2);
    EXPECT_EQ(cc->op, 1);
    EXPECT_EQ(cc->itemId, 20);
    EXPECT_EQ(cc->value.type, 1);
    EXPECT_EQ(*(DWORD *)cc->value.value, 1u);
    EXPECT_EQ(cc->combinator, 1);
    ASSERT_EQ(c->actions.count, 1);
    EXPECT_EQ(c->actions.items[0].itemId, 21);
    // All four bytes are compared, so a value cut to fewer bytes would not pass.
    EXPECT_EQ(*(DWORD *)c->actions.items[0].value.value, 0xFFFFFFFFu);
    ddd_ReleaseRecord(r);

    ASSERT_EQ(Fetch(DDD_T_ILLUSTRATION, 1, &r), DDD_OK);
    IllustrationRecord *il = (IllustrationRecord *)r;
    // The empty condition list must not disturb the placement read with it.
    EXPECT_EQ(il->conditions.count, 0);
    EXPECT_EQ(il->placement.x, 10);
    EXPECT_EQ(il->placement.y, 20);
    EXPECT_EQ(il->placement.imageId, 3);
    ddd_ReleaseRecord(r);

    ASSERT_EQ(Fetch(DDD_T_QUERY_RULE, 1, &r), DDD_OK);
    QueryRuleRecord *q = (QueryRuleRecord *)r;
    EXPECT_EQ(q->group, 3);
    EXPECT_EQ(q->key, 7);
    EXPECT_EQ(q->valueType, 1);
    EXPECT_EQ(q->valueLength, 4);
    EXPECT_EQ(q->kind, 0x81);
    EXPECT_EQ(q->flags, 1);
    EXPECT_EQ(q->extra, 2);
    ASSERT_EQ(q->attributeNames.count, 1);
    EXPECT_EQ(U8(q->attributeNames.items[0].text), "t");
    ASSERT_EQ(q->values.count, 2);
    EXPECT_EQ(q->values.items[0].type, 3);
    // A number lies in the slot itself, while the string of type 6 below is reached through the
    // slot's pointer. Its length 4 is "A" and the terminator at two bytes each.
    EXPECT_EQ(q->values.items[0].slot.bytes[0], 42);
    EXPECT_EQ(q->values.items[1].type, 6);
    EXPECT_EQ(U8((WCHAR *)q->values.items[1].slot.pointer), "A");
    EXPECT_EQ(q->values.items[1].length, 4);
    ddd_ReleaseRecord(r);

    ASSERT_EQ(Fetch(DDD_T_SOURCE_RULE, 1, &r), DDD_OK);
    SourceRuleRecord *s = (SourceRuleRecord *)r;
    ASSERT_EQ(s->mappings.count, 1);
    EXPECT_EQ(s->mappings.items[0].first, 1);
    EXPECT_EQ(s->mappings.items[0].second, 2);
    EXPECT_EQ(s->mappings.items[0].third, 3);
    ddd_ReleaseRecord(r);
}

} // namespace
