// Model records: every type written by the builder and read back, brief and
// full mode, data-version gates, the option step, typed values, value arrays
// and release.
#include "ddd_testing.h"

#include <cstring>

using namespace dddtest;
using brtest::U8;

namespace {

// Drives the model reader end to end: a test fills an MbdModel with mbd_Add, Open writes and loads
// it into the fixture's main_ and linked_, and Fetch hands back a record that the test casts,
// checks and releases. The records must all be added before Open, since the loaded bytes are what
// Fetch reads. Values marked as not owned point into main_.data, so a record has to be checked and
// released before Close. On failure Fetch is expected to leave the output pointer null, and the
// last test checks the builder alone without the fixture.
class DddRecords : public ModelFixture {
protected:
    // A size record with recognisable pairs.
    static MbdSize Size(WORD a, WORD b, WORD c, WORD d)
    {
        // What the two pairs mean depends on the field that refers to the record. Through a
        // paper's first id they are read as size and maxSize, through its third as the left-top
        // and right-bottom margins, and through its fourth as the duplex minimum and maximum.
        MbdSize s;
        s.first[0] = a;
        s.first[1] = b;
        s.second[0] = c;
        s.second[1] = d;
        return s;
    }
    // The record's value as a DWORD of its first four (or fewer) bytes.
    static DWORD Number(const TypedValue &v)
    {
        // Starting from zero lets values shorter than four bytes read as zero-extended numbers:
        // the raw bytes 1, 2, 3 give 0x030201. An absent value also gives 0, so tests check the
        // pointer separately where the difference matters. The memcpy avoids an unaligned read, as
        // values may lie at any offset in the file.
        DWORD n = 0;
        if (v.value)
            std::memcpy(&n, v.value, v.length < 4 ? v.length : 4);
        return n;
    }
};

// A bitmap file: 14-byte file header and the packed bitmap after it.
MbdBytes BitmapFile(size_t packedBytes)
{
    // The bytes after the header count up from 1, so a reader that drops the wrong number of
    // header bytes is caught at both ends: BitmapFile(40) must yield bits[0] of 1 and bits[39] of
    // 40. With packedBytes 0 the result is exactly the 14-byte header.
    MbdBytes b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < packedBytes; ++i)
        b.push_back((BYTE)(i + 1));
    return b;
}

// The option step is the fourth argument of Fetch. It counts from 1 into the feature's optionIds,
// and the id found there is then looked up in the option table, so the caller gets an OptionRecord
// although it asked for a feature. Step 0 means the feature itself.
TEST_F(DddRecords, FeatureAndItsOptions)
{
    MbdModel m = BaseModel();
    MbdFeature f;
    f.name = mbd_Text("Paper Size");
    f.controlKind = 3;
    f.defaultOption = 2;
    f.sizeRecordId = 40;
    f.optionIds = {101, 102};
    f.ruleList7 = {7001};
    f.iconId = 5;
    f.secondName = mbd_Text("PageSize");
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 2, f);
    MbdOption a;
    a.name = mbd_Text("A4");
    a.linkType = 10;
    a.linkId = 9;
    a.sizeRecordId = 41;
    a.ruleList7 = {7002, 7003};
    a.ruleList8 = {8001};
    a.value = mbd_Word(9);
    a.iconId = 6;
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 101, a);
    // Copying the first option leaves only name and value different, so the checks on size record
    // 41, the two ruleList7 entries and icon 6 hold for option 102 as well as 101.
    MbdOption b = a;
    b.name = mbd_Text("Letter");
    b.value = mbd_Word(1);
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 102, b);
    ASSERT_EQ(Open(m), DDD_OK);

    void *r = NULL;
    ASSERT_EQ(Fetch(DDD_T_DOCUMENT_FEATURE, 2, &r), DDD_OK);
    FeatureRecord *fr = (FeatureRecord *)r;
    EXPECT_EQ(fr->head.id, 2);
    EXPECT_EQ(fr->head.type, DDD_T_DOCUMENT_FEATURE);
    EXPECT_EQ(fr->head.file, DDD_FILE_MAIN);
    EXPECT_EQ(fr->head.owner, &main_);
    EXPECT_EQ(U8(fr->name), "Paper Size");
    // The size is in bytes and includes the terminator: ten characters plus one, at two bytes
    // each, make 22.
    EXPECT_EQ(fr->nameSize, 22);
    EXPECT_EQ(fr->controlKind, 3);
    EXPECT_EQ(fr->defaultOption, 2);
    EXPECT_EQ(fr->sizeRecordId, 40);
    ASSERT_EQ(fr->optionIds.count, 2);
    EXPECT_EQ(fr->optionIds.items[1].value, 102);
    EXPECT_EQ(fr->optionIds.items[1].head.type, DDD_K_WORD);
    EXPECT_EQ(fr->ruleList7.count, 1);
    EXPECT_EQ(fr->ruleList8.count, 0);
    EXPECT_EQ(fr->ruleList8.items, nullptr) << "an empty list is absent";
    EXPECT_EQ(fr->iconId, 5);
    EXPECT_EQ(U8(fr->secondName), "PageSize");
    EXPECT_EQ(ddd_ReleaseRecord(r), 1);

    // Step 2 picks the second entry of {101, 102}, so the record must carry the option's own type
    // and id 102, not those of the feature it was reached through.
    ASSERT_EQ(Fetch(DDD_T_DOCUMENT_FEATURE, 2, &r, 2), DDD_OK);
    OptionRecord *o = (OptionRecord *)r;
    EXPECT_EQ(o->head.type, DDD_T_DOCUMENT_OPTION);
    EXPECT_EQ(o->head.id, 102);
    EXPECT_EQ(U8(o->name), "Letter");
    EXPECT_EQ(o->sizeRecordId, 41);
    EXPECT_EQ(o->ruleList7.count, 2);
    EXPECT_EQ(o->ruleList8.items[0].value, 8001);
    EXPECT_EQ(o->value.type, 3);
    EXPECT_EQ(Number(o->value), 1u);
    EXPECT_EQ(o->value.owned, 0u) << "a word points into the loaded file";
    EXPECT_EQ(o->iconId, 6);
    ddd_ReleaseRecord(r);

    // Brief mode: no size record id and no rule lists, the same value and icon.
    ASSERT_EQ(Fetch(DDD_T_DOCUMENT_FEATURE, 2, &r, 1, DDD_BRIEF), DDD_OK);
    o = (OptionRecord *)r;
    EXPECT_EQ(o->sizeRecordId, 0);
    EXPECT_EQ(o->ruleList7.count, 0);
    EXPECT_EQ(o->ruleList8.count, 0);
    EXPECT_EQ(Number(o->value), 9u);
    EXPECT_EQ(o->iconId, 6);
    ddd_ReleaseRecord(r);

    // A non-null junk value is planted first, so the null check after the failed call proves that
    // the output is cleared and not merely left alone.
    r = reinterpret_cast<void *>(1);
    EXPECT_EQ(Fetch(DDD_T_DOCUMENT_FEATURE, 2, &r, 3), DDD_END) << "option 3 of two";
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(Fetch(DDD_T_PAPER, 2, &r, 1), DDD_BAD) << "an option step needs a feature";
    EXPECT_EQ(Fetch(DDD_T_DOCUMENT_FEATURE, 3, &r), DDD_END) << "no such id";
    EXPECT_EQ(Fetch(2, 1, &r), DDD_END) << "type 2 has no table";
    // Index lookup counts table positions from 1 and ignores ids. Position 0 is a bad argument,
    // position 3 is past the two options, and position 2 is the option with id 102. The two kinds
    // of failure have different codes, which callers walking a table until DDD_END rely on.
    EXPECT_EQ(ddd_LoadRecordByIndex(DDD_FULL, &main_, &linked_, DDD_T_DOCUMENT_OPTION, 0, &r), DDD_BAD);
    EXPECT_EQ(ddd_LoadRecordByIndex(DDD_FULL, &main_, &linked_, DDD_T_DOCUMENT_OPTION, 3, &r), DDD_END);
    ASSERT_EQ(ddd_LoadRecordByIndex(DDD_FULL, &main_, &linked_, DDD_T_DOCUMENT_OPTION, 2, &r), DDD_OK);
    EXPECT_EQ(((OptionRecord *)r)->head.id, 102);
    ddd_ReleaseRecord(r);
}

// Option id 500 exists in both files with different names and values. Which one comes back shows
// which directory was searched: the option step from a linked feature must stay in the linked
// file, while a plain fetch of 500 must find the main file's record.
TEST_F(DddRecords, LinkedFeatureFindsItsOptionsThroughItsOwnDirectory)
{
    MbdModel m = BaseModel();
    m.linkedFileName = "linked.ddd";
    MbdFeature f;
    f.name = mbd_Text("Tray");
    f.optionIds = {500};
    mbd_Add(m, DDD_T_DEVICE_FEATURE, 4097, f, MBD_LINKED);
    MbdOption linkedOption;
    linkedOption.name = mbd_Text("from linked");
    linkedOption.value = mbd_Int(1);
    // Listed only in the linked file's table; the main file has another 500.
    mbd_Add(m, DDD_T_DEVICE_OPTION, 500, linkedOption, MBD_LINKED).listInMain = false;
    MbdOption mainOption;
    mainOption.name = mbd_Text("from main");
    mainOption.value = mbd_Int(2);
    mbd_Add(m, DDD_T_DEVICE_OPTION, 500, mainOption);
    ASSERT_EQ(Open(m), DDD_OK);
    void *r = NULL;
    ASSERT_EQ(Fetch(DDD_T_DEVICE_FEATURE, 4097, &r), DDD_OK);
    EXPECT_EQ(((ModelRecord *)r)->file, 1) << "the entry's file byte";
    EXPECT_EQ(((ModelRecord *)r)->owner, &linked_);
    ddd_ReleaseRecord(r);
    // Same type and id as the fetch above, but with step 1. The feature's own file decides where
    // id 500 is looked up, so "from main" here would mean the search went back to the main table.
    ASSERT_EQ(Fetch(DDD_T_DEVICE_FEATURE, 4097, &r, 1), DDD_OK);
    EXPECT_EQ(U8(((OptionRecord *)r)->name), "from linked");
    EXPECT_EQ(((OptionRecord *)r)->value.owned, 1u) << "an int is a block of its own";
    EXPECT_EQ(Number(((OptionRecord *)r)->value), 1u);
    ddd_ReleaseRecord(r);
    ASSERT_EQ(Fetch(DDD_T_DEVICE_OPTION, 500, &r), DDD_OK);
    EXPECT_EQ(U8(((OptionRecord *)r)->name), "from main");
    ddd_ReleaseRecord(r);
}

// The builder refuses a linked record without a linked file, so the bad entry is made by patching
// a valid file. The model is built once, opened to locate the entry, closed, changed by one byte
// and opened again.
TEST_F(DddRecords, EntryNamingAnAbsentLinkedFileIsRefused)
{
    MbdModel m = BaseModel();
    mbd_Add(m, DDD_T_SIZE, 1, Size(1, 2, 3, 4));
    Write(m);
    MbdBytes bytes = ReadHostFile(HostPath("model.ddd"));
    ASSERT_EQ(Open(m), DDD_OK);
    ASSERT_EQ(ddd_FindTableEntryById(&main_, DDD_T_SIZE, 1), DDD_OK);
    // After a successful lookup the cursor stands at the entry found, and its offset is also the
    // offset in the file on disk. It has to be saved before Close. The entry's first byte tells
    // which file holds the record.
    DWORD entry = main_.cursor;
    Close();
    bytes[entry] = 1;  // the linked file
    WriteBytes("model.ddd", bytes);
    // The patched file is opened directly here, because Open(m) would write the model again and
    // undo the changed byte.
    ASSERT_EQ(ddd_OpenModelFiles(WinPath("model.ddd").c_str(), &main_, &linked_), DDD_OK);
    void *r = NULL;
    EXPECT_EQ(Fetch(DDD_T_SIZE, 1, &r), DDD_BAD);
    EXPECT_EQ(r, nullptr);
}

TEST_F(DddRecords, SourceAndPaperTakeTheirSizeRecords)
{
    MbdModel m = BaseModel();
    mbd_Add(m, DDD_T_SIZE, 1, Size(2100, 2970, 2100, 2970));
    mbd_Add(m, DDD_T_SIZE, 2, Size(2016, 2886, 2016, 2886));
    mbd_Add(m, DDD_T_SIZE, 3, Size(42, 42, 42, 42));
    // The two pairs differ on purpose and the record serves two readers: the fourth id of the
    // paper, as its duplex range, and the tray, as its custom size range. Both must show 1480 as
    // the smallest width and 3556 as the largest height.
    mbd_Add(m, DDD_T_SIZE, 4, Size(1480, 2100, 2159, 3556));
    MbdPaper a4;
    a4.name = mbd_Text("A4");
    a4.paperByte = 7;
    a4.sizeIds[0] = 1;
    a4.sizeIds[1] = 2;
    a4.sizeIds[2] = 3;
    a4.sizeIds[3] = 4;
    a4.libraryPaperCode = 2;
    a4.paperWord = 0x55;
    a4.duplexSizeMode = 2;
    a4.flags = 0x8001;
    mbd_Add(m, DDD_T_PAPER, 9, a4);
    MbdPaper noDuplex = a4;
    noDuplex.sizeIds[3] = 0;
    mbd_Add(m, DDD_T_PAPER, 11, noDuplex);
    // No size record 99 exists. The failed lookup must fail the whole paper with DDD_END and a
    // null pointer, in contrast to an id of 0 in the fourth place, which just means there is no
    // duplex range.
    MbdPaper broken = a4;
    broken.sizeIds[0] = 99;
    mbd_Add(m, DDD_T_PAPER, 12, broken);
    MbdSource tray;
    tray.name = mbd_Text("Tray 1");
    tray.sizeRecordId = 4;
    tray.trayCode = 0x0102;
    tray.paperIds = {9, 11};
    tray.paperModes = {1, 0};
    tray.backSideAllowed = 0;
    tray.secondName = mbd_Text("T1");
    mbd_Add(m, DDD_T_SOURCE_A, 1, tray);
    ASSERT_EQ(Open(m), DDD_OK);

    void *r = NULL;
    ASSERT_EQ(Fetch(DDD_T_PAPER, 9, &r), DDD_OK);
    PaperRecord *p = (PaperRecord *)r;
    EXPECT_EQ(U8(p->name), "A4");
    EXPECT_EQ(p->paperByte, 7);
    // Each of the first three ids fills different fields: record 1 gives size and maxSize, record
    // 2 gives minPrintable, and record 3 gives the two margins.
    EXPECT_EQ(p->size.cx, 2100);
    EXPECT_EQ(p->maxSize.cy, 2970);
    EXPECT_EQ(p->minPrintable.cx, 2016);
    EXPECT_EQ(p->marginLeftTop.cx, 42);
    EXPECT_EQ(p->marginRightBottom.cy, 42);
    EXPECT_EQ(p->libraryPaperCode, 2);
    EXPECT_EQ(p->paperWord, 0x55);
    EXPECT_EQ(p->duplexSizeMode, 2);
    EXPECT_EQ(p->duplexMinSize.cx, 1480);
    EXPECT_EQ(p->duplexMaxSize.cy, 3556);
    EXPECT_EQ(p->flags, 0x8001);
    ddd_ReleaseRecord(r);
    ASSERT_EQ(Fetch(DDD_T_PAPER, 11, &r), DDD_OK);
    p = (PaperRecord *)r;
    EXPECT_EQ(p->duplexMinSize.cx, 0) << "a fourth id of 0 leaves the range empty";
    EXPECT_EQ(p->duplexMaxSize.cy, 0);
    ddd_ReleaseRecord(r);
    EXPECT_EQ(Fetch(DDD_T_PAPER, 12, &r), DDD_END) << "its first size record is missing";
    EXPECT_EQ(r, nullptr);

    ASSERT_EQ(Fetch(DDD_T_SOURCE_A, 1, &r), DDD_OK);
    SourceRecord *s = (SourceRecord *)r;
    EXPECT_EQ(U8(s->name), "Tray 1");
    EXPECT_EQ(s->minCustomSize.cx, 1480);
    EXPECT_EQ(s->maxCustomSize.cy, 3556);
    EXPECT_EQ(s->trayCode, 0x0102);
    ASSERT_EQ(s->paperIds.count, 2);
    EXPECT_EQ(s->paperIds.items[1].value, 11);
    EXPECT_EQ(s->paperModes.items[0].value, 1);
    EXPECT_EQ(s->backSideAllowed, 0);
    EXPECT_EQ(U8(s->secondName), "T1");
    ddd_ReleaseRecord(r);

    // The same lookup that the papers and trays depend on, called directly: the stored pairs come
    // back in order, and an unknown id gives DDD_END.
    SizePair first = {}, second = {};
    EXPECT_EQ(ddd_FetchSizePairs(&main_, &linked_, 3, &first, &second), DDD_OK);
    EXPECT_EQ(first.cy, 42);
    EXPECT_EQ(ddd_FetchSizePairs(&main_, &linked_, 77, &first, &second), DDD_END);
}

// The same model is written at five versions, and each gated field must appear only from its
// version on. The pair 0x1FF and 0x200 pins the gate of the duplex fields, the back side flag and
// the value name exactly. The second name appears somewhere after 0x200 and by 0x480, and the
// paper flags after 0x480 and by 0x500.
TEST_F(DddRecords, OlderDataVersionsLackTheirGatedFields)
{
    struct Case {
        DWORD version;
        bool hasDuplex, hasPaperFlags, hasSecondName, hasBackSide;
    } cases[] = {
        {0x100, false, false, false, false},
        {0x1FF, false, false, false, false},
        {0x200, true, false, false, true},
        {0x480, true, false, true, true},  // stored as 00 00 05 80
        {0x500, true, true, true, true},
    };
    for (const Case &c : cases) {
        MbdModel m = BaseModel(c.version);
        mbd_Add(m, DDD_T_SIZE, 1, Size(1, 2, 3, 4));
        mbd_Add(m, DDD_T_SIZE, 2, Size(5, 6, 7, 8));
        MbdPaper p;
        p.name = mbd_Text("P");
        // The fourth id names record 2, so with the gate open the duplex maximum height is that
        // record's last number, 8. With it closed the range stays 0 although the model set an id.
        p.sizeIds[0] = p.sizeIds[1] = p.sizeIds[2] = 1;
        p.sizeIds[3] = 2;
        p.duplexSizeMode = 3;
        p.flags = 0x77;
        p.libraryPaperCode = 0x1234;
        mbd_Add(m, DDD_T_PAPER, 1, p);
        MbdSource s;
        s.sizeRecordId = 1;
        // Zero is the opposite of the default, so a file that lacks the field reads as 1 and one
        // that stores it reads as 0. A value of 1 here could not tell the two apart.
        s.backSideAllowed = 0;
        s.secondName = mbd_Text("second");
        mbd_Add(m, DDD_T_SOURCE_B, 1, s);
        MbdValueName v;
        v.name = mbd_Text("name");
        v.flag = 1;
        mbd_Add(m, DDD_T_VALUE_NAME, 1, v);
        ASSERT_EQ(Open(m), DDD_OK);
        EXPECT_EQ(main_.dataVersion, c.version);
        void *r = NULL;
        ASSERT_EQ(Fetch(DDD_T_PAPER, 1, &r), DDD_OK) << std::hex << c.version;
        PaperRecord *pr = (PaperRecord *)r;
        // The library paper code has no gate, so 0x1234 must come back at all five versions.
        EXPECT_EQ(pr->libraryPaperCode, 0x1234);
        EXPECT_EQ(pr->duplexSizeMode, c.hasDuplex ? 3 : 0) << std::hex << c.version;
        EXPECT_EQ(pr->duplexMaxSize.cy, c.hasDuplex ? 8 : 0) << std::hex << c.version;
        EXPECT_EQ(pr->flags, c.hasPaperFlags ? 0x77 : 0) << std::hex << c.version;
        ddd_ReleaseRecord(r);
        ASSERT_EQ(Fetch(DDD_T_SOURCE_B, 1, &r), DDD_OK);
        SourceRecord *sr = (SourceRecord *)r;
        EXPECT_EQ(sr->backSideAllowed, c.hasBackSide ? 0 : 1) << "older files allow the back side";
        EXPECT_EQ(sr->secondName != nullptr, c.hasSecondName);
        ddd_ReleaseRecord(r);
        // Below 0x200 the value name is refused outright instead of being returned with fields
        // missing. The status is kept in a variable because failure is expected for two of the
        // cases, and r is then null and must not be released.
        WORD status = Fetch(DDD_T_VALUE_NAME, 1, &r);
        EXPECT_EQ(status, c.version >= 0x200 ? DDD_OK : DDD_BAD) << std::hex << c.version;
        if (r)
            ddd_ReleaseRecord(r);
        // The next pass opens another file into the same main_ and linked_, so they have to be
        // closed inside the loop.
        Close();
    }
}

// Flags and ints are widened or copied into a four-byte block that the record owns, and strings
// are decoded into one. The other forms keep their stored length and point into the loaded file. A
// flag of length 0 has no value at all, so there is nothing to own.
TEST_F(DddRecords, TypedValuesOfEveryForm)
{
    MbdModel m = BaseModel();
    MbdValue flag7 = mbd_Flag(true);
    flag7.lengthSet = true;
    flag7.storedLength = 7;  // one byte follows whatever the length says
    MbdValue flagZeroByte = mbd_Flag(false);
    MbdValue int2 = mbd_Int(-5);
    int2.lengthSet = true;
    // The stored length says 2, but four bytes are still written and read for an int, so -5 must
    // come back whole. A reader that trusted the length would return a cut value and continue at
    // the wrong offset.
    int2.storedLength = 2;
    struct Case {
        const char *what;
        MbdValue value;
        WORD type, length;
        bool present, owned;
        DWORD number;
    } cases[] = {
        {"flag with length 7", flag7, 1, 4, true, true, 1},
        {"flag byte 0", flagZeroByte, 1, 4, true, true, 0},
        {"flag with length 0", mbd_NoValue(1), 1, 0, false, false, 0},
        {"int whatever the length", int2, 10, 4, true, true, (DWORD)-5},
        {"long points into the file", mbd_Long(70000), 4, 4, true, false, 70000},
        {"byte", mbd_ByteValue(200), 8, 1, true, false, 200},
        {"unnamed type 0 is raw", mbd_RawValue(0, {1, 2, 3}), 0, 3, true, false, 0x030201},
        {"array reference", mbd_ArrayRef(1), 128, 2, true, false, 1},
    };
    // Ids run from 1 in table order and are restarted before the second loop, so the case at each
    // step is checked against its own record. The string option takes id 100 to stay clear of
    // them.
    WORD id = 1;
    for (const Case &c : cases) {
        MbdOption o;
        o.name = mbd_Text(c.what);
        o.value = c.value;
        mbd_Add(m, DDD_T_DEVICE_OPTION, id++, o);
    }
    MbdOption s;
    s.value = mbd_StringValue(mbd_Text("Custom"));
    mbd_Add(m, DDD_T_DEVICE_OPTION, 100, s);
    ASSERT_EQ(Open(m), DDD_OK);
    id = 1;
    for (const Case &c : cases) {
        void *r = NULL;
        ASSERT_EQ(Fetch(DDD_T_DEVICE_OPTION, id++, &r), DDD_OK) << c.what;
        OptionRecord *o = (OptionRecord *)r;
        EXPECT_EQ(o->value.type, c.type) << c.what;
        EXPECT_EQ(o->value.length, c.length) << c.what;
        EXPECT_EQ(o->value.value != nullptr, c.present) << c.what;
        EXPECT_EQ(o->value.owned, c.owned ? 1u : 0u) << c.what;
        if (c.present) {
            EXPECT_EQ(Number(o->value), c.number) << c.what;
            if (!c.owned) {
                // A value that is not owned must lie inside the loaded main file. This catches a
                // copied block that was wrongly marked as not owned, which release would then
                // leave behind.
                EXPECT_TRUE((BYTE *)o->value.value > main_.data &&
                            (BYTE *)o->value.value < main_.data + main_.length)
                    << c.what;
            }
        }
        ddd_ReleaseRecord(r);
    }
    void *r = NULL;
    ASSERT_EQ(Fetch(DDD_T_DEVICE_OPTION, 100, &r), DDD_OK);
    OptionRecord *o = (OptionRecord *)r;
    EXPECT_EQ(o->value.type, 6);
    EXPECT_EQ(U8((WCHAR *)o->value.value), "Custom");
    // Six characters and a terminator at two bytes each give 14. The length describes the decoded
    // text in memory, not the bytes stored in the file.
    EXPECT_EQ(o->value.length, 14) << "the decoded size";
    EXPECT_EQ(o->value.owned, 1u);
    ddd_ReleaseRecord(r);
}

// In query rules and presets a value sits in an eight-byte slot: short data is copied in, while a
// string stores a pointer to its owned text there. Raw data of exactly eight bytes fits. One value
// that is too long refuses the whole record, even when the values before it are good.
TEST_F(DddRecords, SlotValuesLongerThanEightBytesAreRefused)
{
    MbdModel m = BaseModel();
    MbdQueryRule q;
    q.group = 3;
    q.key = 12;
    // For type 1 the stored length of 1 is not passed on. The record reports 4, the size a flag
    // has once it is read.
    q.valueType = 1;
    q.valueLength = 1;
    q.kind = 129;
    q.flags = 1;
    q.extra = 44;
    q.attributeNames = {mbd_Text("tray-count"), mbd_Text("duplex")};
    q.values = {mbd_Word(3), mbd_StringValue(mbd_Text("on")), mbd_RawValue(5, {1, 2, 3, 4, 5, 6, 7, 8})};
    mbd_Add(m, DDD_T_QUERY_RULE, 1, q);
    MbdQueryRule tooLong = q;
    tooLong.values.push_back(mbd_RawValue(9, MbdBytes(92, 0)));  // a stored LOGFONT
    mbd_Add(m, DDD_T_QUERY_RULE, 2, tooLong);
    MbdPreset p;
    p.name = mbd_Text("Eco");
    p.values = {{100, mbd_Flag(true)}, {200, mbd_StringValue(mbd_Text("x"))}, {300, mbd_Int(-1)}};
    mbd_Add(m, DDD_T_PRESET, 1, p);
    MbdPreset pLong = p;
    // Nine bytes is one more than the slot holds, so this is the smallest raw value that must be
    // refused.
    pLong.values.push_back({400, mbd_RawValue(4, MbdBytes(9, 1))});
    mbd_Add(m, DDD_T_PRESET, 2, pLong);
    ASSERT_EQ(Open(m), DDD_OK);

    void *r = NULL;
    ASSERT_EQ(Fetch(DDD_T_QUERY_RULE, 1, &r), DDD_OK);
    QueryRuleRecord *qr = (QueryRuleRecord *)r;
    EXPECT_EQ(qr->group, 3);
    EXPECT_EQ(qr->valueLength, 4) << "replaced by 4 for a flag";
    EXPECT_EQ(qr->kind, 129);
    EXPECT_EQ(qr->extra, 44);
    ASSERT_EQ(qr->attributeNames.count, 2);
    EXPECT_EQ(U8(qr->attributeNames.items[1].text), "duplex");
    ASSERT_EQ(qr->values.count, 3);
    EXPECT_EQ(qr->values.items[0].slot.bytes[0], 3);
    EXPECT_EQ(qr->values.items[0].owned, 0u);
    EXPECT_EQ(U8((WCHAR *)qr->values.items[1].slot.pointer), "on");
    EXPECT_EQ(qr->values.items[1].owned, 1u);
    EXPECT_EQ(qr->values.items[2].slot.bytes[7], 8) << "eight bytes fill the slot";
    ddd_ReleaseRecord(r);
    EXPECT_EQ(Fetch(DDD_T_QUERY_RULE, 2, &r), DDD_BAD);
    EXPECT_EQ(r, nullptr);

    ASSERT_EQ(Fetch(DDD_T_PRESET, 1, &r), DDD_OK);
    PresetRecord *pr = (PresetRecord *)r;
    EXPECT_EQ(U8(pr->name), "Eco");
    ASSERT_EQ(pr->valueCount, 3);
    EXPECT_EQ(pr->values[0].itemId, 100);
    EXPECT_EQ(pr->values[0].length, 4);
    EXPECT_EQ(pr->values[0].slot.bytes[0], 1);
    EXPECT_EQ(pr->values[0].owned, 0u) << "the flag block was copied into the slot and freed";
    EXPECT_EQ(U8((WCHAR *)pr->values[1].slot.pointer), "x");
    DWORD minusOne = 0;
    // The slot is a plain byte array, so the int is copied out before it is compared. All four
    // bytes count here: -1 must read 0xFFFFFFFF.
    std::memcpy(&minusOne, pr->values[2].slot.bytes, 4);
    EXPECT_EQ(minusOne, 0xFFFFFFFFu);
    ddd_ReleaseRecord(r);
    EXPECT_EQ(Fetch(DDD_T_PRESET, 2, &r), DDD_BAD);
}

// Brief mode leaves out the large parts, a font's metrics and an image's bits, but it must still
// step over them so that later fields are read from the right place. Checks that belong to the
// image data are also made in full mode only.
TEST_F(DddRecords, FontAndImageInBriefAndFullMode)
{
    MbdModel m = BaseModel();
    MbdFont f;
    f.name = mbd_Text("Courier");
    f.familyName = mbd_Text("Modern");
    // The third name is empty. It must still take up an entry, with a null text, so that the count
    // stays 3 and positions in the list keep their meaning.
    f.faceNames = {mbd_Text("Courier New"), mbd_Text("Courier 10"), MbdString()};
    f.otherNames = {mbd_Text("cour")};
    f.skipped = {1, 2, 3};
    f.metrics = MbdBytes(300, 0x5A);
    f.flags = 0x11;
    f.values = {mbd_Int(7)};
    mbd_Add(m, DDD_T_FONT, 1, f);
    MbdImage img;
    img.kind = 2;
    img.aux1 = 10;
    img.aux2 = 20;
    img.skipped = {9};
    img.bitmapFile = BitmapFile(40);
    mbd_Add(m, DDD_T_IMAGE, 1, img);
    MbdImage badKind = img;
    badKind.kind = 3;
    mbd_Add(m, DDD_T_IMAGE, 2, badKind);
    MbdImage shortImage = img;
    // Thirteen bytes is one short of the bitmap file header. Subtracting 14 from this length would
    // underflow, so full mode has to refuse it first. The header-only image next to it has exactly
    // 14, which leaves zero bits and is valid.
    shortImage.bitmapFile = MbdBytes(13, 0);
    mbd_Add(m, DDD_T_IMAGE, 3, shortImage);
    MbdImage headerOnly = img;
    headerOnly.bitmapFile = BitmapFile(0);
    mbd_Add(m, DDD_T_IMAGE, 4, headerOnly);
    ASSERT_EQ(Open(m), DDD_OK);

    void *r = NULL;
    ASSERT_EQ(Fetch(DDD_T_FONT, 1, &r), DDD_OK);
    FontRecord *fr = (FontRecord *)r;
    EXPECT_EQ(U8(fr->name), "Courier");
    EXPECT_EQ(U8(fr->familyName), "Modern");
    ASSERT_EQ(fr->faceNames.count, 3);
    EXPECT_EQ(U8(fr->faceNames.items[1].text), "Courier 10");
    EXPECT_EQ(fr->faceNames.items[2].text, nullptr);
    EXPECT_EQ(U8(fr->otherNames.items[0].text), "cour");
    ASSERT_EQ(fr->metricsSize, 300u);
    EXPECT_EQ(fr->metrics[299], 0x5A);
    EXPECT_EQ(fr->flags, 0x11);
    ASSERT_EQ(fr->values.count, 1);
    EXPECT_EQ(fr->values.items[0].slot.bytes[0], 7);
    ddd_ReleaseRecord(r);
    ASSERT_EQ(Fetch(DDD_T_FONT, 1, &r, 0, DDD_BRIEF), DDD_OK);
    EXPECT_EQ(((FontRecord *)r)->metrics, nullptr);
    EXPECT_EQ(((FontRecord *)r)->flags, 0x11) << "brief mode skips the metrics and reads on";
    ddd_ReleaseRecord(r);

    ASSERT_EQ(Fetch(DDD_T_IMAGE, 1, &r), DDD_OK);
    ImageRecord *ir = (ImageRecord *)r;
    EXPECT_EQ(ir->kind, 2);
    EXPECT_EQ(ir->aux1, 10);
    EXPECT_EQ(ir->aux2, 20);
    ASSERT_EQ(ir->bitsSize, 40u) << "the 14-byte file header is left out";
    EXPECT_EQ(ir->bits[0], 1);
    EXPECT_EQ(ir->bits[39], 40);
    ddd_ReleaseRecord(r);
    EXPECT_EQ(Fetch(DDD_T_IMAGE, 2, &r), DDD_BAD) << "kind 3";
    EXPECT_EQ(Fetch(DDD_T_IMAGE, 3, &r), DDD_BAD) << "shorter than its file header";
    ASSERT_EQ(Fetch(DDD_T_IMAGE, 4, &r), DDD_OK) << "just the file header";
    EXPECT_EQ(((ImageRecord *)r)->bits, nullptr);
    ddd_ReleaseRecord(r);
    // Images 2 and 3 failed in full mode just above. In brief mode both succeed, so a caller must
    // not take a brief success as proof that the full record can be loaded.
    ASSERT_EQ(Fetch(DDD_T_IMAGE, 2, &r, 0, DDD_BRIEF), DDD_OK) << "brief mode does not check the kind";
    EXPECT_EQ(((ImageRecord *)r)->bits, nullptr);
    ddd_ReleaseRecord(r);
    ASSERT_EQ(Fetch(DDD_T_IMAGE, 3, &r, 0, DDD_BRIEF), DDD_OK);
    ddd_ReleaseRecord(r);
}

// One condition value is reused in several record types, so the same reader is exercised inside
// rules, illustrations, header lines, gated data and source rules. Any field read with the wrong
// width would shift what follows it.
TEST_F(DddRecords, RulesConditionsAndTheRemainingTypes)
{
    MbdModel m = BaseModel();
    // The members are tag, op, item id, value and combinator, in that order. Only the list
    // condition named when has a nonzero combinator, which lets the test see that the combinator
    // is read for list entries.
    MbdCondition subject{0x11, 2, 263, mbd_Word(4), 0};
    MbdCondition when{0x22, 1, 8, mbd_Word(9), 1};
    MbdCondition action{0x33, 0, 20, mbd_Flag(true), 0};
    MbdRule rule;
    rule.subject = subject;
    rule.flags = 0x0203;
    rule.text = mbd_Text("Duplex needs A4");
    rule.conditions = {when, when};
    rule.actions = {action};
    mbd_Add(m, DDD_T_RULE7, 1, rule);
    mbd_Add(m, DDD_T_RULE8, 1, rule);
    MbdIllustration ill;
    ill.conditions = {when};
    ill.x = 10;
    ill.y = 20;
    ill.imageId = 3;
    mbd_Add(m, DDD_T_ILLUSTRATION, 1, ill);
    MbdHeaderLine line;
    line.valueItem = 8;
    line.tests = {when};
    line.text = mbd_Text("@PJL SET PAPER=");
    line.flags = 0x4;
    mbd_Add(m, DDD_T_HEADER_LINE, 1, line);
    MbdGatedData g;
    g.conditions = {when};
    g.byteA = 1;
    g.byteB = 2;
    g.data = {9, 8, 7};
    mbd_Add(m, DDD_T_GATED_DATA, 1, g);
    MbdIcon icon;
    icon.picture = MbdBytes(64, 0x42);
    mbd_Add(m, DDD_T_ICON, 1, icon);
    MbdSourceRule sr;
    sr.conditions = {when};
    sr.mappings = {{1, 2, 3}, {4, 5, 6}};
    mbd_Add(m, DDD_T_SOURCE_RULE, 1, sr);
    ASSERT_EQ(Open(m), DDD_OK);

    // Both rule types are stored from the same body and must read back as the same record shape,
    // so one set of checks serves both.
    for (WORD type : {DDD_T_RULE7, DDD_T_RULE8}) {
        void *r = NULL;
        ASSERT_EQ(Fetch(type, 1, &r), DDD_OK);
        ConstraintRuleRecord *cr = (ConstraintRuleRecord *)r;
        EXPECT_EQ(cr->subject.head.type, DDD_K_CONDITION);
        EXPECT_EQ(cr->subject.tag, 0x11);
        EXPECT_EQ(cr->subject.op, 2);
        EXPECT_EQ(cr->subject.itemId, 263);
        EXPECT_EQ(cr->subject.value.valueCount, 1);
        EXPECT_EQ(cr->flags, 0x0203);
        EXPECT_EQ(U8(cr->text), "Duplex needs A4");
        ASSERT_EQ(cr->conditions.count, 2);
        // The subject is a plain condition, but entries in the list are of the chained kind, which
        // adds the combinator. Code that walks conditions has to use the form that matches the
        // head's type.
        EXPECT_EQ(cr->conditions.items[1].head.type, DDD_K_CHAINED);
        EXPECT_EQ(cr->conditions.items[1].combinator, 1);
        EXPECT_EQ(cr->conditions.items[1].itemId, 8);
        ASSERT_EQ(cr->actions.count, 1);
        EXPECT_EQ(cr->actions.items[0].value.owned, 1u);
        EXPECT_EQ(*(DWORD *)cr->actions.items[0].value.value, 1u);
        ddd_ReleaseRecord(r);
    }
    void *r = NULL;
    ASSERT_EQ(Fetch(DDD_T_ILLUSTRATION, 1, &r), DDD_OK);
    EXPECT_EQ(((IllustrationRecord *)r)->placement.imageId, 3);
    EXPECT_EQ(((IllustrationRecord *)r)->placement.head.type, DDD_K_PLACEMENT);
    ddd_ReleaseRecord(r);
    ASSERT_EQ(Fetch(DDD_T_HEADER_LINE, 1, &r), DDD_OK);
    HeaderLineRecord *hl = (HeaderLineRecord *)r;
    EXPECT_EQ(hl->valueItem, 8);
    EXPECT_EQ(U8(hl->text), "@PJL SET PAPER=");
    // The model never set this text, and an absent string reads back as null instead of as an
    // empty one.
    EXPECT_EQ(hl->attributeText, nullptr);
    EXPECT_EQ(hl->flags, 4);
    ddd_ReleaseRecord(r);
    ASSERT_EQ(Fetch(DDD_T_GATED_DATA, 1, &r), DDD_OK);
    GatedDataRecord *gd = (GatedDataRecord *)r;
    EXPECT_EQ(gd->byteB, 2);
    ASSERT_EQ(gd->data.length, 3);
    EXPECT_EQ(gd->data.data[2], 7);
    ddd_ReleaseRecord(r);
    ASSERT_EQ(Fetch(DDD_T_ICON, 1, &r), DDD_OK);
    EXPECT_EQ(((IconRecord *)r)->picture.length, 64);
    ddd_ReleaseRecord(r);
    ASSERT_EQ(Fetch(DDD_T_SOURCE_RULE, 1, &r), DDD_OK);
    SourceRuleRecord *s = (SourceRuleRecord *)r;
    ASSERT_EQ(s->mappings.count, 2);
    EXPECT_EQ(s->mappings.items[1].third, 6);
    ddd_ReleaseRecord(r);
}

// An option can hold a reference of type 128 to a value array. Expanding it replaces the reference
// in place with the element type, element length, count and data. Flags and ints become an owned
// block of four-byte elements, words stay in the file, and a failed expansion leaves the reference
// as it was.
TEST_F(DddRecords, ExpandsValueArrays)
{
    MbdModel m = BaseModel();
    MbdValueArray flags;
    flags.key = 1;
    flags.elementType = 1;
    flags.elementSize = 2;
    // Six bytes at two per element make three flags: 1, 0 and 5. Expansion turns any nonzero
    // element into 1, so the last one is expected as 1 and not 5.
    flags.elements = {1, 0, 0, 0, 5, 0};
    mbd_Add(m, DDD_T_VALUE_ARRAY, 50, flags);
    MbdValueArray words;
    words.elementType = 3;
    words.elementSize = 2;
    words.elements = {10, 0, 20, 0};
    mbd_Add(m, DDD_T_VALUE_ARRAY, 51, words);
    MbdValueArray ints;
    ints.elementType = 10;
    ints.elementSize = 4;
    ints.elements = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    mbd_Add(m, DDD_T_VALUE_ARRAY, 52, ints);
    MbdValueArray narrowInts = ints;
    narrowInts.elementSize = 2;
    mbd_Add(m, DDD_T_VALUE_ARRAY, 53, narrowInts);
    MbdValueArray empty;
    empty.elementType = 10;
    empty.elementSize = 4;
    mbd_Add(m, DDD_T_VALUE_ARRAY, 54, empty);
    MbdValueArray lying = words;
    lying.countSet = true;
    // At two bytes each, 60000 elements would need 120000 bytes, while only four are stored. The
    // count must be checked against the end of the file before the data is used.
    lying.count = 60000;
    mbd_Add(m, DDD_T_VALUE_ARRAY, 55, lying);
    WORD id = 1;
    // The reference holds a position in the array table, counted from 1, not an id. The arrays
    // have ids 50 to 55, so a lookup by id could not succeed by accident. Position 7 is one past
    // the six arrays.
    for (WORD position = 1; position <= 7; ++position) {
        MbdOption o;
        o.value = mbd_ArrayRef(position);
        mbd_Add(m, DDD_T_DEVICE_OPTION, id++, o);
    }
    ASSERT_EQ(Open(m), DDD_OK);
    struct Case {
        WORD position;
        WORD status;
        WORD type, length, count;
        DWORD first, last;
        bool owned;
    } cases[] = {
        {1, DDD_OK, 1, 4, 3, 1, 1, true},
        {2, DDD_OK, 3, 2, 2, 10, 20, false},
        {3, DDD_OK, 10, 4, 2, 1, 0xFFFFFFFFu, true},
        {4, DDD_BAD, 128, 2, 1, 0, 0, false},  // ints narrower than four bytes
        {5, DDD_OK, 10, 4, 0, 0, 0, false},
        {6, DDD_BAD, 128, 2, 1, 0, 0, false},  // count runs past the file
        {7, DDD_END, 128, 2, 1, 0, 0, false},  // no seventh array
    };
    for (const Case &c : cases) {
        void *r = NULL;
        ASSERT_EQ(Fetch(DDD_T_DEVICE_OPTION, c.position, &r), DDD_OK);
        TypedValue *v = &((OptionRecord *)r)->value;
        EXPECT_EQ(ddd_ExpandValueArray(&main_, v), c.status) << c.position;
        EXPECT_EQ(v->type, c.type) << c.position;
        EXPECT_EQ(v->length, c.length) << c.position;
        EXPECT_EQ(v->valueCount, c.count) << c.position;
        EXPECT_EQ(v->owned, c.owned ? 1u : 0u) << c.position;
        if (c.status == DDD_OK && c.count) {
            // Flags and ints are compared as whole four-byte elements. Words are compared by their
            // low byte at a stride of two, so with a count of 2 the last one is at byte 2, which
            // is 20.
            if (c.length == 4) {
                EXPECT_EQ(((DWORD *)v->value)[0], c.first) << c.position;
                EXPECT_EQ(((DWORD *)v->value)[c.count - 1], c.last) << c.position;
            } else {
                EXPECT_EQ(((BYTE *)v->value)[0], c.first) << c.position;
                EXPECT_EQ(((BYTE *)v->value)[2 * (c.count - 1)], c.last) << c.position;
            }
        }
        if (c.status == DDD_OK && !c.count) {
            EXPECT_EQ(v->value, nullptr) << "an empty array leaves no value";
        }
        ddd_ReleaseRecord(r);
    }
    TypedValue plain = {3, 2, NULL, 0, 0};
    EXPECT_EQ(ddd_ExpandValueArray(&main_, &plain), DDD_OK) << "not an array: nothing happens";
    EXPECT_EQ(ddd_ExpandValueArray(&main_, NULL), DDD_OK);
}

// With -1 the record's own head decides how it is freed, while an explicit number picks the form.
// Numbers without a form, and size records, are freed as one plain block. A successful free also
// nulls the caller's pointer, so it cannot be used again by mistake.
TEST_F(DddRecords, FreeRecordByTypeAndPlainBlocks)
{
    MbdModel m = BaseModel();
    mbd_Add(m, DDD_T_SIZE, 1, Size(1, 2, 3, 4));
    MbdPaper p;
    p.name = mbd_Text("Legal");
    p.sizeIds[0] = p.sizeIds[1] = p.sizeIds[2] = 1;
    mbd_Add(m, DDD_T_PAPER, 5, p);
    ASSERT_EQ(Open(m), DDD_OK);
    void *r = NULL;
    EXPECT_EQ(ddd_FreeRecord(&r, -1), DDD_BAD) << "null pointer";
    EXPECT_EQ(ddd_FreeRecord(NULL, -1), DDD_BAD);
    EXPECT_EQ(ddd_ReleaseRecord(NULL), 0);
    ASSERT_EQ(Fetch(DDD_T_PAPER, 5, &r), DDD_OK);
    EXPECT_EQ(ddd_FreeRecord(&r, -1), DDD_OK);
    EXPECT_EQ(r, nullptr);
    ASSERT_EQ(Fetch(DDD_T_SIZE, 1, &r), DDD_OK);
    EXPECT_EQ(ddd_FreeRecord(&r, DDD_T_SIZE), DDD_OK) << "a size record is a plain block";
    void *block = GlobalAlloc(GPTR, 10);
    EXPECT_EQ(ddd_FreeRecord(&block, 0), DDD_OK);
    EXPECT_EQ(block, nullptr);
    block = GlobalAlloc(GPTR, 10);
    EXPECT_EQ(ddd_FreeRecord(&block, 2), DDD_OK) << "a number without a form frees a plain block";
    EXPECT_EQ(ddd_NewRecord(&main_, 2), nullptr);
    EXPECT_EQ(ddd_NewRecord(&main_, 24), nullptr);
    // The record is filled by hand, with the icon made of two blocks, the BlobCopy and the bytes
    // it points to. Releasing the record must therefore follow the icon's data pointer before it
    // frees the icon itself.
    OptionValue *ov = (OptionValue *)ddd_NewRecord(&main_, DDD_K_OPTION_VALUE);
    ASSERT_NE(ov, nullptr);
    ov->name = (WCHAR *)GlobalAlloc(GPTR, 8);
    ov->value = GlobalAlloc(GPTR, 2);
    ov->icon = (BlobCopy *)GlobalAlloc(GPTR, sizeof(BlobCopy));
    ov->icon->data = (BYTE *)GlobalAlloc(GPTR, 4);
    ov->icon->length = 4;
    EXPECT_EQ(ddd_ReleaseRecord(ov), 1) << "frees its three copies too";
}

// Each pass lets one more allocation succeed than the pass before, so the load is cut off at every
// point in turn. The rule holds six strings, in its subject, text, three conditions and action, so
// failures fall at different depths and each must undo all the work done so far.
TEST_F(DddRecords, NothingPartialIsHandedOutWithoutMemory)
{
    MbdModel m = BaseModel();
    MbdCondition when{1, 1, 8, mbd_StringValue(mbd_Text("on")), 1};
    MbdRule rule;
    rule.subject = when;
    rule.text = mbd_Text("text");
    rule.conditions = {when, when, when};
    rule.actions = {when};
    mbd_Add(m, DDD_T_RULE7, 1, rule);
    ASSERT_EQ(Open(m), DDD_OK);
    // Warm the decode buffers so that each failure hits the record itself.
    void *r = NULL;
    ASSERT_EQ(Fetch(DDD_T_RULE7, 1, &r), DDD_OK);
    ddd_ReleaseRecord(r);
    // The baseline is taken after one full load and release, so buffers that stay allocated
    // between loads are already counted and do not look like a leak.
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    // A pass succeeds once n is greater than the number of allocations a load makes, and that ends
    // the loop. The bound of 40 keeps it finite.
    for (unsigned n = 1; n < 40; ++n) {
        plt_FailAllocation(PLT_MEM_GLOBAL, n);
        WORD status = Fetch(DDD_T_RULE7, 1, &r);
        // The injected failure is switched off before anything else runs, so that it cannot hit
        // the release or the checks when the load made fewer than n allocations.
        plt_FailAllocation(PLT_MEM_GLOBAL, 0);
        if (status == DDD_OK) {
            ddd_ReleaseRecord(r);
            break;
        }
        EXPECT_EQ(status, DDD_NOMEM) << n;
        EXPECT_EQ(r, nullptr) << n;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live) << "allocation " << n << " left blocks behind";
    }
}

// Each refusal is tried with a single bad record in an otherwise unchanged model. Clearing the
// records between tries keeps one refusal from hiding the next.
TEST(MbdBuild, RefusesWhatItCannotWrite)
{
    MbdModel m = BaseModel();
    mbd_Add(m, DDD_T_PAPER, 1, MbdSize());
    MbdBytes mainBytes, linkedBytes;
    std::string error;
    EXPECT_FALSE(mbd_Build(m, mainBytes, linkedBytes, &error)) << "a size body for a paper";
    EXPECT_FALSE(error.empty());
    m.records.clear();
    mbd_Add(m, DDD_T_SIZE, 1, MbdSize(), MBD_LINKED);
    EXPECT_FALSE(mbd_Build(m, mainBytes, linkedBytes, &error)) << "a linked record without a linked file";
    m.records.clear();
    mbd_Add(m, 2, 1, MbdBytes{1, 2});
    EXPECT_FALSE(mbd_Build(m, mainBytes, linkedBytes, &error)) << "type 2 has no table";
    m.records.clear();
    // The same size body that was refused under a paper and in a linked file is accepted here,
    // which shows that the base model itself was not the cause. With no linked records the second
    // output stays empty.
    mbd_Add(m, DDD_T_SIZE, 1, MbdSize());
    EXPECT_TRUE(mbd_Build(m, mainBytes, linkedBytes, &error)) << error;
    EXPECT_TRUE(linkedBytes.empty());
}

} // namespace
