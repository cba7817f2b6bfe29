// The model compiler: the sample models read back through the driver's reader,
// a source of every record type gives the bytes the builder gives for the same
// records written in code, and bad sources are refused at their line.
#include "itm.h"
#include "mbd_font.h"
#include "model_testing.h"
#include "utf16.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
using mdctest::Brenna;

namespace {

// Both constants must name the same directory, once as the reader sees it and once below the test
// root. OpenSample copies through the host form and opens through the Windows form, so changing
// only one would make the open look where nothing was copied.
const char kDriverDirW[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
const char kDriverDirHost[] = "drives/c/Windows/System32/spool/drivers/x64/3/";

// Holds one pair of open files, main_ and linked_, that the helpers and tests share. A test opens
// into the pair, loads records from it and gives each record back itself. Only the files are
// closed by the fixture.
class ModelCompileTest : public mdctest::ModelTest {
protected:
    // Installs a compiled sample (and its linked file) into the driver directory
    // and opens it with the reader's own open, as the driver does.
    WORD OpenSample(const std::string &name, const char *linked = nullptr)
    {
        // Succeeds without an error when the directory is already there, so a test may call
        // OpenSample several times.
        fs::create_directories(RootPath(kDriverDirHost));
        // A null linked name is simply skipped. overwrite_existing matters because copy_file
        // otherwise throws when the target exists.
        for (const char *f : {name.c_str(), linked}) {
            if (f)
                fs::copy_file(mdctest::SampleModel(f), RootPath(std::string(kDriverDirHost) + f),
                              fs::copy_options::overwrite_existing);
        }
        std::u16string path = brtest::W(std::string(kDriverDirW) + name);
        // Only the main file's path is passed, so the open has to find the linked file itself. The
        // result is the reader's status, which callers compare with DDD_OK before they use the
        // pair.
        return ddd_OpenModelFiles(path.c_str(), &main_, &linked_);
    }
    void TearDown() override
    {
        // Runs after every test, including those that opened nothing and those that closed the
        // files themselves. The close therefore has to accept a zeroed pair and a pair that was
        // already closed.
        ddd_CloseModelFiles(&main_, &linked_);
        ModelTest::TearDown();
    }
    // The record at table position k of the main file, or null.
    template <class T> T *At(WORD type, WORD k)
    {
        void *r = nullptr;
        // Any status but DDD_OK becomes null, so the end of the table and a failed read look the
        // same to the caller. Positions count from 1. A record that is returned belongs to the
        // caller until it passes it to ddd_ReleaseRecord.
        if (ddd_LoadRecordByIndex(DDD_FULL, &main_, &linked_, type, k, &r) != DDD_OK)
            return nullptr;
        // The cast is unchecked: T has to be the record type that belongs to the given type
        // number.
        return (T *)r;
    }
    // A 16-bit value inside the loaded file, which need not be aligned.
    static SHORT ShortAt(const void *p, size_t i = 0)
    {
        // Copying the bytes avoids a misaligned 16-bit load. The index counts values and not
        // bytes, so i = 2 reads bytes 4 and 5.
        SHORT v;
        std::memcpy(&v, (const BYTE *)p + 2 * i, 2);
        return v;
    }
    // A null text becomes the word "(null)", so a missing string shows up as a failed comparison
    // with readable output instead of a crash.
    std::string Name(const WCHAR *text) { return text ? brtest::U8(text) : std::string("(null)"); }
    // The braces zero both structures. TearDown depends on this when a test never opens a model.
    ModelFile main_{}, linked_{};
};

// What a test expects of one shipped model. A null linked name means that the model is a single
// file, and the test then also expects that no linked file was opened.
struct Sample {
    const char *file;
    const char *linked;
    const char *modelName;
    const char *language;  // the last header line's attributeText
    WORD paperCount;
};

// The paper counts must follow the samples: each is compared with the number of option ids in
// document feature 8, so adding a paper size to a sample means changing its count here.
const Sample kSamples[] = {
    {"brk2040.ddd", nullptr, "Brenna BR-K2040", "KRDL", 9},
    {"brc5150.ddd", "brc5150x.ddd", "Brenna BR-C5150", "PCLXL", 9},
    {"brf300.ddd", nullptr, "Brenna BR-F300 Fax", "KRDL", 4},
};

TEST_F(ModelCompileTest, SampleModelsOpenAndEveryOptionAndRuleIdIsItsTablePosition)
{
    // Each pass opens into the same main_ and linked_, so a pass has to close its files before the
    // next one starts. The trace names the sample in the output of a failed check.
    for (const Sample &s : kSamples) {
        SCOPED_TRACE(s.file);
        ASSERT_EQ(OpenSample(s.file, s.linked), DDD_OK);
        // The open marker of the second file is how the test tells whether a linked file was
        // found. It has to be set exactly for the samples that name one.
        EXPECT_EQ(linked_.openMarker != nullptr, s.linked != nullptr);
        ModelHeader *h = nullptr;
        ASSERT_EQ(ddd_ReadHeaderRecord(&main_, &h), DDD_OK);
        EXPECT_EQ(Name(h->modelName), s.modelName);
        // The header is given back with ddd_FreeRecord, which takes the address of the pointer,
        // while records from the tables go to ddd_ReleaseRecord. The two calls are not
        // interchangeable here.
        ddd_FreeRecord((void **)&h, -1);

        // The driver takes option and rule ids as table positions in places.
        for (WORD type : {DDD_T_RULE7, DDD_T_RULE8, DDD_T_DEVICE_OPTION, DDD_T_DOCUMENT_OPTION}) {
            // There is no count to loop to: the walk starts at position 1 and ends at the first
            // position that gives no record. An empty table therefore passes without a check.
            for (WORD k = 1;; ++k) {
                ModelRecord *r = At<ModelRecord>(type, k);
                if (!r)
                    break;
                EXPECT_EQ(r->id, k) << "type " << type;
                ddd_ReleaseRecord(r);
            }
        }
        // Paper size: every option links to a paper whose id is the option's value.
        FeatureRecord *paper = nullptr;
        // With 0 as the sixth argument the fetch gives the feature itself. A number n from 1 up
        // gives the feature's nth option instead, which is why the result type changes in the loop
        // below.
        ASSERT_EQ(ddd_FetchRecord(DDD_FULL, &main_, &linked_, DDD_T_DOCUMENT_FEATURE, 8, 0, (void **)&paper),
                  DDD_OK);
        EXPECT_EQ(paper->optionIds.count, s.paperCount);
        for (WORD n = 1; n <= paper->optionIds.count; ++n) {
            OptionRecord *o = nullptr;
            ASSERT_EQ(ddd_FetchRecord(DDD_FULL, &main_, &linked_, DDD_T_DOCUMENT_FEATURE, 8, n, (void **)&o),
                      DDD_OK);
            EXPECT_EQ(o->linkType, DDD_T_PAPER);
            // Stops here unless the value has type code 2, because the next check reads the
            // value's bytes as one 16-bit number.
            ASSERT_EQ(o->value.type, 2);
            // The link id is cast to SHORT so that both sides are signed. Without the cast, an id
            // above 32767 would compare unequal to the same 16 bits read as a negative number.
            EXPECT_EQ(ShortAt(o->value.value), (SHORT)o->linkId);
            PaperRecord *p = nullptr;
            EXPECT_EQ(ddd_FetchRecord(DDD_FULL, &main_, &linked_, DDD_T_PAPER, o->linkId, 0, (void **)&p), DDD_OK);
            // The fetch above is only an EXPECT, so the test goes on after a failure. This check
            // keeps it from using a null paper, and the remaining options are still examined.
            if (p) {
                EXPECT_EQ(Name(p->name), Name(o->name));
                EXPECT_GT(p->size.cx, 0);
                EXPECT_LE(p->minPrintable.cx, p->size.cx);
                ddd_ReleaseRecord(p);
            }
            ddd_ReleaseRecord(o);
        }
        ddd_ReleaseRecord(paper);
        // The job header ends by entering the page language.
        WORD lines = 0;
        // The seek has to come first, because ddd_ReadWord reads from wherever the file stands.
        // The word at the start of the table is its record count, and since positions count from 1
        // it is also the position of the last record.
        ASSERT_EQ(ddd_SeekTypeTable(&main_, DDD_T_HEADER_LINE), DDD_OK);
        ASSERT_EQ(ddd_ReadWord(&main_, &lines), DDD_OK);
        HeaderLineRecord *last = At<HeaderLineRecord>(DDD_T_HEADER_LINE, lines);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(Name(last->text), "@PJL ENTER LANGUAGE=");
        EXPECT_EQ(Name(last->attributeText), s.language);
        ddd_ReleaseRecord(last);
        // Bit 0 of the close result is expected to be set when there was no linked file and clear
        // when there was one. This close also frees the shared pair for the next sample.
        EXPECT_EQ(ddd_CloseModelFiles(&main_, &linked_) & 1, s.linked ? 0 : 1);
    }
}

TEST_F(ModelCompileTest, ColourSampleKeepsItsInstalledOptionsInTheLinkedFile)
{
    ASSERT_EQ(OpenSample("brc5150.ddd", "brc5150x.ddd"), DDD_OK);
    // The same fetch call serves both files, so only the record's file byte shows where it was
    // found. The cases mix the two files to prove that the search reaches each of them.
    struct Case {
        WORD type, id;
        WORD file;  // expected file byte
    } cases[] = {
        {DDD_T_DEVICE_FEATURE, 4101, 1}, {DDD_T_DOCUMENT_FEATURE, 8, DDD_FILE_MAIN},
        {DDD_T_IMAGE, 1, 1},             {DDD_T_PAPER, 262, DDD_FILE_MAIN},
        {DDD_T_PRESET, 1, 1},
    };
    for (const Case &c : cases) {
        ModelRecord *r = nullptr;
        // An ASSERT is needed, since the next line reads through the pointer.
        ASSERT_EQ(ddd_FetchRecord(DDD_FULL, &main_, &linked_, c.type, c.id, 0, (void **)&r), DDD_OK) << c.type;
        EXPECT_EQ(r->file, c.file) << c.type;
        ddd_ReleaseRecord(r);
    }
    // Option 2 of the lower tray is found through the linked file's own directory.
    OptionRecord *o = nullptr;
    // The 2 asks for the second option of feature 4098, counted in the feature's own option list
    // and not in the whole option table.
    ASSERT_EQ(ddd_FetchRecord(DDD_FULL, &main_, &linked_, DDD_T_DEVICE_FEATURE, 4098, 2, (void **)&o), DDD_OK);
    EXPECT_EQ(Name(o->name), "Installed");
    EXPECT_EQ(o->value.type, DDD_V_FLAG);
    EXPECT_EQ(*(const DWORD *)o->value.value, 1u);
    EXPECT_NE(o->sizeRecordId, 0);
    ddd_ReleaseRecord(o);
    // The user-defined paper spans a range; its duplex range comes from a fourth size record.
    PaperRecord *p = nullptr;
    ASSERT_EQ(ddd_FetchRecord(DDD_FULL, &main_, &linked_, DDD_T_PAPER, 262, 0, (void **)&p), DDD_OK);
    EXPECT_EQ(p->size.cx, 900);
    EXPECT_EQ(p->maxSize.cy, 4570);
    EXPECT_EQ(p->maxPrintable.cx, 2970 - 84);
    EXPECT_EQ(p->duplexSizeMode, 2);
    EXPECT_EQ(p->duplexMaxSize.cy, 4200);
    ddd_ReleaseRecord(p);
    // The envelope rule's value array expands to the envelope paper numbers (the
    // rules of the trays come before it).
    ConstraintRuleRecord *rule = At<ConstraintRuleRecord>(DDD_T_RULE7, 5);
    // Position 5 depends on the order of the rules in the sample's source. Adding a rule before
    // this one moves it and makes the checks below look at another rule.
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->conditions.count, 2);
    // A reference, not a copy: the expansion below changes the value inside the loaded rule, so
    // the rule may be released only after the last look at v.
    TypedValue &v = rule->conditions.items[0].value;
    ASSERT_EQ(v.type, DDD_V_ARRAY);
    // Until this call the value only refers to a value array. The count and the elements may be
    // read only afterwards, so the order of the type check, the expansion and the reads matters.
    ASSERT_EQ(ddd_ExpandValueArray(&main_, &v), DDD_OK);
    ASSERT_EQ(v.valueCount, 3);
    EXPECT_EQ(ShortAt(v.value, 0), 20);
    // The elements are 16-bit numbers, so index 2 is the third one, at byte 4. The middle element
    // is not checked.
    EXPECT_EQ(ShortAt(v.value, 2), 28);
    ddd_ReleaseRecord(rule);
}

TEST_F(ModelCompileTest, ColourSampleReadsItsResourceStringsFromTheModuleBesideIt)
{
    // The module goes into the directory the core takes as the driver directory.
    std::u16string module = brtest::W(std::string(kDriverDirW) + "brennaui.dll");
    // The test never creates brennaui.dll. The path is given only so that the core can take the
    // directory from it.
    itm_InitModulePaths(NULL, module.c_str());
    WCHAR dir[MAX_PATH + 1] = {0};
    // The size is passed in bytes, not in characters. The returned directory has to end in a
    // separator, because the module name is appended to it directly below.
    ASSERT_TRUE(itm_CopyDriverDirectory(dir, sizeof dir));
    std::string bytes;
    ASSERT_TRUE(mdc_ReadHostFile(mdctest::SampleModel("brc5150r.dll"), bytes));
    std::u16string target = std::u16string(dir) + brtest::W("brc5150r.dll");
    // The copy is written through the Windows file call because the core gives the directory as a
    // Windows path. CREATE_ALWAYS replaces an older copy.
    HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, NULL));
    // The handle was opened with share mode 0, so the module could not be opened by anyone else
    // while it stayed open. It has to be closed before the model is opened and its strings are
    // looked up.
    CloseHandle(h);
    ASSERT_EQ(OpenSample("brc5150.ddd", "brc5150x.ddd"), DDD_OK);
    FeatureRecord *f = nullptr;
    ASSERT_EQ(ddd_FetchRecord(DDD_FULL, &main_, &linked_, DDD_T_DOCUMENT_FEATURE, 8, 0, (void **)&f), DDD_OK);
    EXPECT_EQ(Name(f->name), "Paper size");        // plain text
    EXPECT_EQ(Name(f->secondName), "Paper size");  // string 101 of module 1
    ddd_ReleaseRecord(f);
    // A record of the linked file finds module 1 through its main file.
    ValueNameRecord *v = nullptr;
    ASSERT_EQ(ddd_FetchRecord(DDD_FULL, &main_, &linked_, DDD_T_VALUE_NAME, 1, 0, (void **)&v), DDD_OK);
    EXPECT_EQ(Name(v->secondName), "Lower tray (500 sheets)");
    ddd_ReleaseRecord(v);
    // Closes the files before the module state set up by itm_InitModulePaths is released. TearDown
    // will close the same pair once more.
    ddd_CloseModelFiles(&main_, &linked_);
    itm_ReleaseModule();
}

// A source with every header field kind and every record type, and the same
// model written in code: the two must give the same bytes.
const char kEverySource[] = R"(# every record type once
codePage: 1252
linked: {fileName: every2.ddd, modelName: Every, dataVersion: 0x1600}
main:
  fileName: EVERY.DDD
  versionText: "V:3.1.47"
  dataVersion: 0x1600
  modelName: Every
  fields:
    printerImageId: 1
    headerTemplateSize: 500
    words3: [1, 2]
    colourClass: 2
    13: cp.icm
    bytes14: [7]
    modelString0: {ref: [1, 12]}
    capabilities: 0x400000
    faxCoverFiles: [cover.dat, ~]
    capabilitiesHigh: [3]
records:
  - {type: size, id: 1, first: [100, 200], second: [300, 400]}
  - type: document-feature
    id: 300
    name: Feature
    controlKind: 2
    defaultOption: 2
    sizeRecordId: 1
    optionIds: [1, 2]
    ruleList7: [1]
    ruleList8: [1]
    iconId: 1
    secondName: Second
  - {type: document-option, id: 1, name: One, linkType: 10, linkId: 9, sizeRecordId: 1, ruleList7: [1],
     value: {word: 9}, iconId: 1}
  - {type: document-option, name: Two, value: {array: 1}}
  - {type: device-option, id: 1, name: Dev, value: {flag: true}, in: linked}
  - {type: source, id: 1, name: Tray, sizeRecordId: 1, trayCode: 3, paperIds: [9], paperModes: [1],
     backSideAllowed: false, secondName: T}
  - {type: source2, id: 2, name: Tray B, sizeRecordId: 1}
  - type: rule7
    subject: {itemId: 300, operator: 1, value: {word: 9}, tag: 5}
    flags: 0x0402
    text: rule
    conditions: [{itemId: 8, operator: 2, value: {short: -1}, combinator: or},
                 {itemId: 9, value: {string: A4}, combinator: end}]
    actions: [{itemId: 16, value: {short: 1}}]
  - {type: rule8, subject: {itemId: 300}, flags: 4}
  - {type: illustration, id: 1, conditions: [{itemId: 4101, value: {flag: true}, combinator: 4}],
     placement: {x: 3, y: 4, imageId: 1}}
  - {type: paper, id: 9, name: A4, paperByte: 1, sizeRecordIds: [1, 1, 1, 1], libraryPaperCode: 2,
     paperWord: 7, duplexSizeMode: 2, flags: 0x10}
  - {type: font, id: 1, name: Courier, familyName: Modern, faceNames: [Courier New], otherNames: [cour],
     skipped: "01 02", metrics: "030303", flags: 1, values: [{int: 3}, {string: v}, {long: -2}]}
  - {type: image, id: 1, kind: 2, aux1: 5, aux2: 6, skipped: "09", bitmapFile: "42 4d 00 00"}
  - {type: header-line, valueItem: 12, text: "@PJL SET COPIES=", attributeText: ~, flags: 1,
     tests: [{itemId: 12, operator: 3, value: {short: 5}, combinator: end}]}
  - {type: gated-data, id: 1, byteA: 1, byteB: 2, data: "010203", conditions: []}
  - {type: icon, id: 1, picture: "0707"}
  - {type: value-name, id: 1, name: name, flag: 1, secondName: Display}
  - {type: value-array, key: 8, elementType: 10, elementSize: 4, elements: [1, 2]}
  - {type: preset, id: 1, name: Eco, values: [{itemId: 100, value: {flag: true}}, {itemId: 101, value: {byte: 3}}]}
  - {type: query-rule, id: 1, group: 3, key: 2, valueType: 1, valueLength: 4, kind: 129, flags: 1, extra: 9,
     attributeNames: [trays], values: [{word: 1}, {float: 0.5}]}
  - {type: source-rule, id: 1, conditions: [{itemId: 13, value: {short: 1}, combinator: end}],
     mappings: [[1, 2, 3]]}
  - {type: 16, id: 2, bytes: "00 01 02 03 04"}
  - {type: value-name, id: 2, name: {raw: "be ff"}, flag: 0, listInMain: true}
  - {type: header-line, text: "@PJL", attributeText: {ref: [2, 7], prefix: "XY"},
     tests: [{itemId: 7, value: {word: ~, length: 0}}]}
)";

// Mirrors kEverySource record by record and in the same order. A record or field added on one side
// has to be added on the other at the same place, or the byte comparison fails. The source also
// states dataVersion 0x1600 and code page 1252, which are not set here, so the match relies on the
// model's defaults.
MbdModel EveryInCode()
{
    MbdModel m;
    // The linked file's name is set twice: once in the model, as the name the main file refers to,
    // and once in the linked file's own header. The source gives it only once, under its linked
    // key.
    m.linkedFileName = "every2.ddd";
    m.linked.fileName = "every2.ddd";
    m.linked.modelName = "Every";
    m.main.fileName = "EVERY.DDD";
    m.main.versionText = "V:3.1.47";
    m.main.modelName = "Every";
    // Header fields go by number here and mostly by name in the source. Read in order,
    // printerImageId is 1, headerTemplateSize 2, colourClass 5, modelString0 17, capabilities 26,
    // faxCoverFiles 28 and capabilitiesHigh 39.
    mbd_SetNumber(m.main, 1, 1);
    mbd_SetNumber(m.main, 2, 500);
    mbd_SetNumbers(m.main, 3, {1, 2});
    mbd_SetNumber(m.main, 5, 2);
    mbd_SetString(m.main, 13, mbd_Text("cp.icm"));
    mbd_SetNumbers(m.main, 14, {7});
    mbd_SetString(m.main, 17, mbd_Ref(1, 12));
    mbd_SetNumber(m.main, 26, 0x400000);
    // The default MbdString stands for the ~ in the source's list. It keeps its place as a second
    // entry and is not dropped.
    mbd_SetStrings(m.main, 28, {mbd_Text("cover.dat"), MbdString()});
    mbd_SetNumbers(m.main, 39, {3});
    MbdSize size;
    size.first[0] = 100, size.first[1] = 200, size.second[0] = 300, size.second[1] = 400;
    mbd_Add(m, 17, 1, size);
    MbdFeature f;
    f.name = mbd_Text("Feature");
    f.controlKind = 2;
    f.defaultOption = 2;
    f.sizeRecordId = 1;
    f.optionIds = {1, 2};
    f.ruleList7 = {1};
    f.ruleList8 = {1};
    f.iconId = 1;
    f.secondName = mbd_Text("Second");
    mbd_Add(m, 4, 300, f);
    MbdOption o;
    o.name = mbd_Text("One");
    o.linkType = 10, o.linkId = 9, o.sizeRecordId = 1, o.ruleList7 = {1}, o.value = mbd_Word(9), o.iconId = 1;
    mbd_Add(m, 14, 1, o);
    MbdOption two;
    two.name = mbd_Text("Two");
    two.value = mbd_ArrayRef(1);
    // The source gives this option no id. The explicit 2 here shows what the compiler has to
    // supply: the record's position in its table.
    mbd_Add(m, 14, 2, two);
    MbdOption dev;
    dev.name = mbd_Text("Dev");
    dev.value = mbd_Flag(true);
    // MBD_LINKED puts the record into the linked file, like "in: linked" in the source. Without
    // that argument mbd_Add uses the main file.
    mbd_Add(m, 13, 1, dev, MBD_LINKED);
    MbdSource s;
    s.name = mbd_Text("Tray");
    s.sizeRecordId = 1, s.trayCode = 3, s.paperIds = {9}, s.paperModes = {1}, s.backSideAllowed = 0;
    s.secondName = mbd_Text("T");
    mbd_Add(m, 5, 1, s);
    MbdSource s2;
    s2.name = mbd_Text("Tray B");
    s2.sizeRecordId = 1;
    mbd_Add(m, 6, 2, s2);
    MbdRule r;
    // The order inside the braces is tag, operator, item id, value, combinator, which differs from
    // the order of the keys in the source. Here tag 5, operator 1 and item 300 come from the
    // source, and the last 0 stands for the combinator it leaves out.
    r.subject = {5, 1, 300, mbd_Word(9), 0};
    r.flags = 0x0402;
    r.text = mbd_Text("rule");
    // The combinator words become numbers: "or" is 2 and "end" is 3. The second condition names no
    // operator in the source, and the compiler has to fill in 1.
    r.conditions = {{0, 2, 8, mbd_Short(-1), 2}, {0, 1, 9, mbd_StringValue(mbd_Text("A4")), 3}};
    r.actions = {{0, 1, 16, mbd_Short(1), 0}};
    mbd_Add(m, 7, 1, r);
    MbdRule r8;
    // The source gives this subject only an item id, so this line spells out the compiler's
    // defaults: tag 0, operator 1, no value and combinator 0.
    r8.subject = {0, 1, 300, mbd_NoValue(0), 0};
    r8.flags = 4;
    mbd_Add(m, 8, 1, r8);
    MbdIllustration ill;
    ill.conditions = {{0, 1, 4101, mbd_Flag(true), 4}};
    ill.x = 3, ill.y = 4, ill.imageId = 1;
    mbd_Add(m, 9, 1, ill);
    MbdPaper p;
    p.name = mbd_Text("A4");
    p.paperByte = 1;
    for (WORD &id : p.sizeIds)
        id = 1;
    p.libraryPaperCode = 2, p.paperWord = 7, p.duplexSizeMode = 2, p.flags = 0x10;
    mbd_Add(m, 10, 9, p);
    MbdFont font;
    font.name = mbd_Text("Courier");
    font.familyName = mbd_Text("Modern");
    font.faceNames = {mbd_Text("Courier New")};
    font.otherNames = {mbd_Text("cour")};
    font.skipped = {1, 2};
    font.metrics = {3, 3, 3};
    font.flags = 1;
    font.values = {mbd_Int(3), mbd_StringValue(mbd_Text("v")), mbd_Long(-2)};
    mbd_Add(m, 11, 1, font);
    MbdImage img;
    img.kind = 2, img.aux1 = 5, img.aux2 = 6, img.skipped = {9}, img.bitmapFile = {0x42, 0x4d, 0, 0};
    mbd_Add(m, 12, 1, img);
    MbdHeaderLine line;
    line.valueItem = 12;
    line.text = mbd_Text("@PJL SET COPIES=");
    line.flags = 1;
    line.tests = {{0, 3, 12, mbd_Short(5), 3}};
    mbd_Add(m, 15, 1, line);
    MbdGatedData g;
    g.byteA = 1, g.byteB = 2, g.data = {1, 2, 3};
    mbd_Add(m, 16, 1, g);
    MbdIcon icon;
    icon.picture = {7, 7};
    mbd_Add(m, 18, 1, icon);
    MbdValueName vn;
    vn.name = mbd_Text("name");
    vn.flag = 1;
    vn.secondName = mbd_Text("Display");
    mbd_Add(m, 19, 1, vn);
    MbdValueArray a;
    // The source lists the elements as the numbers 1 and 2. With an element size of 4 each becomes
    // four bytes, lowest byte first, so two numbers make these eight bytes.
    a.key = 8, a.elementType = 10, a.elementSize = 4, a.elements = {1, 0, 0, 0, 2, 0, 0, 0};
    mbd_Add(m, 20, 1, a);
    MbdPreset preset;
    preset.name = mbd_Text("Eco");
    preset.values = {{100, mbd_Flag(true)}, {101, mbd_ByteValue(3)}};
    mbd_Add(m, 21, 1, preset);
    MbdQueryRule q;
    q.group = 3, q.key = 2, q.valueType = 1, q.valueLength = 4, q.kind = 129, q.flags = 1, q.extra = 9;
    q.attributeNames = {mbd_Text("trays")};
    // 0.5 has an exact binary form, so the parsed text and this constant give the same bits. A
    // value such as 0.1 would make the comparison depend on rounding.
    q.values = {mbd_Word(1), mbd_Float(0.5f)};
    mbd_Add(m, 22, 1, q);
    MbdSourceRule sr;
    sr.conditions = {{0, 1, 13, mbd_Short(1), 3}};
    sr.mappings = {{1, 2, 3}};
    mbd_Add(m, 23, 1, sr);
    // The body is given as plain bytes, as the source does with a numeric type and a bytes key. It
    // goes into the same table as the gated-data record above and so takes id 2.
    mbd_Add(m, 16, 2, MbdBytes{0, 1, 2, 3, 4});
    MbdValueName raw;
    raw.name = mbd_RawString({0xbe, 0xff});
    // The source also sets listInMain on this record, with no counterpart here. The record is
    // already in the main file, so the key is expected to leave the bytes unchanged.
    mbd_Add(m, 19, 2, raw);
    MbdHeaderLine refLine;
    refLine.text = mbd_Text("@PJL");
    refLine.attributeText = mbd_Ref(2, 7);
    refLine.attributeText.prefix = "XY";
    MbdValue none = mbd_NoValue(3);
    // The source writes "length: 0" for a value that is null. The flag marks the length as stated,
    // so that an explicit 0 can be told apart from a length left out.
    none.lengthSet = true;
    refLine.tests = {{0, 1, 7, none, 0}};
    mbd_Add(m, 15, 2, refLine);
    return m;
}

TEST_F(ModelCompileTest, EveryRecordTypeGivesTheBytesOfTheSameModelWrittenInCode)
{
    MbdModel fromSource;
    std::vector<std::string> warnings;
    MdcError error;
    ASSERT_TRUE(mdc_CompileText(kEverySource, "x.ddd", fromSource, warnings, error))
        << error.line << ":" << error.column << ": " << error.message;
    // The message is evaluated only when the check fails, and the list then has at least one
    // entry, so warnings[0] exists.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    MbdBytes a1, a2, b1, b2;
    std::string why;
    ASSERT_TRUE(mbd_Build(fromSource, a1, a2, &why)) << why;
    ASSERT_TRUE(mbd_Build(EveryInCode(), b1, b2, &why)) << why;
    EXPECT_EQ(a1.size(), b1.size());
    // Compared as a plain condition so that a failure does not print both files byte by byte. The
    // separate size check above already shows the two lengths when they differ.
    EXPECT_TRUE(a1 == b1) << "main files differ";
    EXPECT_TRUE(a2 == b2) << "linked files differ";
}

TEST_F(ModelCompileTest, InlineSizesAreSharedAndTakeFreeIds)
{
    // The papers differ in size but have equal margins, and the source record names no size at
    // all. This brings out both the sharing of equal size records and the one made for the source.
    const char source[] = R"(main: {fileName: s.ddd}
records:
  - {type: size, id: 1, first: [1, 1]}
  - {type: paper, id: 9, name: A4, size: [2100, 2970], marginLeftTop: [50, 40], marginRightBottom: [50, 40]}
  - {type: paper, id: 11, name: A5, size: [1480, 2100], marginLeftTop: [50, 40], marginRightBottom: [50, 40]}
  - {type: source, id: 1, name: Tray}
)";
    ASSERT_TRUE(Compile(source, "s.ddd"));
    mdctest::Json j;
    MdcModelFiles files;
    std::string reason;
    ASSERT_EQ(mdc_OpenHostModel(RootPath("s.ddd"), files, reason), DDD_OK) << reason;
    // The dump is a text of its own, so the files can be closed before it is parsed. Its records
    // are keyed by type number and then by id, which is how the papers are found under "10" below.
    std::string text = mdc_DumpModel(files, true);
    mdc_CloseHostModel(files);
    ASSERT_TRUE(mdctest::JsonReader(text).Parse(j));
    const mdctest::Json &a4 = j["records"]["10"]["9"], &a5 = j["records"]["10"]["11"];
    // size 2, printable area 3, margins 4 (id 1 is the source's own), shared by both papers.
    EXPECT_EQ(a4["sizeRecordIds"][0].num, 2);
    EXPECT_EQ(a4["sizeRecordIds"][2].num, 4);
    EXPECT_EQ(a5["sizeRecordIds"][2].num, 4);
    // Each side loses both margins: 2100 - 50 - 50 = 2000 across and 2970 - 40 - 40 = 2890 down.
    EXPECT_EQ(a4["minPrintable"][0].num, 2000);
    EXPECT_EQ(a4["minPrintable"][1].num, 2890);
    // A source without a custom range still gets a size record, of zeros.
    EXPECT_EQ(j["records"]["5"]["1"]["maxCustomSize"][0].num, 0);
    // One size record is written in the source and A4 adds three. A5 adds only two, its size and
    // printable area, because it shares the margins. The tray's zeros add the last: 1 + 3 + 2 + 1
    // = 7.
    EXPECT_EQ(j["files"]["main"]["tables"]["17"].num, 7);
}

TEST_F(ModelCompileTest, TextsAreStoredInTheModelsCodePageAndReadBackAsTheSourceSaysThem)
{
    // The source is UTF-8, where the three accented letters take two bytes each and the euro sign
    // three. The euro sign is a useful case because code page 1252 has it at 0x80, where Latin-1
    // has no printable character.
    const char source[] = "main: {fileName: t.ddd, modelName: \"Papiergr\xC3\xB6\xC3\x9F\xC3\xA9\"}\nrecords:\n"
                          "  - {type: value-name, id: 1, name: \"\xE2\x82\xAC 5\"}\n";
    MbdModel model;
    std::vector<std::string> warnings;
    MdcError error;
    ASSERT_TRUE(mdc_CompileText(source, "t.ddd", model, warnings, error)) << error.message;
    EXPECT_EQ(model.main.modelName, "Papiergr\xF6\xDF\xE9");  // code page 1252 bytes
    // OpenSample only copies shipped samples, so this test creates the directory and writes its
    // own model there. It then opens the model through the same Windows path form.
    fs::create_directories(RootPath(kDriverDirHost));
    ASSERT_TRUE(mbd_WriteFiles(model, RootPath(std::string(kDriverDirHost) + "t.ddd")));
    std::u16string path = brtest::W(std::string(kDriverDirW) + "t.ddd");
    ASSERT_EQ(ddd_OpenModelFiles(path.c_str(), &main_, &linked_), DDD_OK);
    ModelHeader *h = nullptr;
    ASSERT_EQ(ddd_ReadHeaderRecord(&main_, &h), DDD_OK);
    // The reader hands the name out as UTF-16 and Name turns that into UTF-8, so the result has to
    // equal the source text and not the stored bytes.
    EXPECT_EQ(Name(h->modelName), "Papiergr\xC3\xB6\xC3\x9F\xC3\xA9");
    ddd_FreeRecord((void **)&h, -1);
    ValueNameRecord *v = At<ValueNameRecord>(DDD_T_VALUE_NAME, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Name(v->name), "\xE2\x82\xAC 5");
    ddd_ReleaseRecord(v);
}

// Line and column count from 1. They are compared exactly, while the message needs only to contain
// the given part.
struct BadSource {
    const char *name;
    const char *source;
    int line, column;
    const char *message;  // part of the error text
};

// The column shows what is blamed: an unknown key is reported at the key, a bad value at the
// value, and a missing id at the start of the record. For id 70000 the brace stands in column 5,
// "id" in 18 and the number in 22. In the first case the unclosed brace is noticed only at the
// colon after "records", hence 2:8.
const BadSource kBadSources[] = {
    {"YAML syntax", "main: {fileName: a.ddd\nrecords: []\n", 2, 8, "expected ',' or '}'"},
    {"empty source", "", 1, 1, "empty"},
    {"no main header", "records: []\n", 1, 1, "needs 'main'"},
    {"unknown top key", "main: {}\nrecord: []\n", 2, 1, "unknown key 'record'"},
    {"unknown paper key", "main: {}\nrecords:\n  - type: paper\n    id: 9\n    nam: A4\n    size: [1, 2]\n", 5, 5,
     "unknown key 'nam'"},
    {"unknown record type", "main: {}\nrecords:\n  - {type: papers, id: 1}\n", 3, 12, "unknown record type"},
    {"type without table", "main: {}\nrecords:\n  - {type: 2, id: 1}\n", 3, 12, "has no table"},
    {"paper without id", "main: {}\nrecords:\n  - {type: paper, name: A4, size: [1, 2]}\n", 3, 5, "gives its id"},
    {"number out of range", "main: {}\nrecords:\n  - {type: size, id: 70000, first: [1, 2]}\n", 3, 22,
     "outside 0..65535"},
    {"not a number", "main: {fields: {maxCopies: many}}\n", 1, 28, "expected a number"},
    {"byte field too big", "main: {fields: {colourClass: 256}}\n", 1, 30, "outside 0..255"},
    {"unknown header field", "main:\n  fields:\n    maxCopy: 3\n", 3, 5, "unknown header field"},
    {"string list given a string", "main: {fields: {resourceModules: a.dll}}\n", 1, 34, "expected a list"},
    {"missing size record", "main: {}\nrecords:\n  - {type: paper, id: 9, sizeRecordIds: [1, 1, 1]}\n", 3, 41,
     "names no record of type 17"},
    {"missing option", "main: {}\nrecords:\n  - {type: document-feature, id: 8, optionIds: [1, 5]}\n", 3, 49,
     "names no record of type 14"},
    {"missing rule", "main: {}\nrecords:\n  - {type: document-option, ruleList8: [2]}\n", 3, 41,
     "names no record of type 8"},
    {"value array out of range", "main: {}\nrecords:\n  - {type: document-option, value: {array: 1}}\n", 3, 44,
     "no table position of a value array"},
    {"value with two types", "main: {}\nrecords:\n  - {type: document-option, value: {word: 1, short: 2}}\n", 3,
     43, "names two"},
    {"value without a type", "main: {}\nrecords:\n  - {type: document-option, value: {length: 2}}\n", 3, 36,
     "names its type"},
    {"linked record without linked file", "main: {}\nrecords:\n  - {type: size, id: 1, in: linked, first: [1, 1]}\n",
     3, 29, "needs a 'linked' file header"},
    {"text outside the code page", "main: {modelName: \"\xE6\x97\xA5\xE6\x9C\xAC\"}\n", 1, 19,
     "does not fit code page 1252"},
    {"duplicate key", "main: {}\nrecords:\n  - {type: size, id: 1, id: 2, first: [1, 1]}\n", 3, 25, "given twice"},
    {"margins larger than the paper",
     "main: {}\nrecords:\n  - {type: paper, id: 9, size: [10, 10], marginLeftTop: [6, 0], marginRightBottom: [6, 0]}\n",
     3, 32, "margins are larger"},
    {"two defaults",
     "main: {}\nrecords:\n  - type: document-feature\n    id: 7\n    options:\n      - {default: true}\n"
     "      - {default: true}\n",
     7, 19, "one default option"},
    {"odd hex digits", "main: {}\nrecords:\n  - {type: icon, id: 1, picture: \"123\"}\n", 3, 34, "odd number"},
    {"long file name", "main: {fileName: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.ddd}\n", 1,
     18, "room for 63 bytes"},
    {"resource string id 0", "main: {}\nresources:\n  r.dll: {0: text}\n", 3, 11, "outside 1..65535"},
    {"resource module with a folder", "main: {}\nresources:\n  x/r.dll: {1: text}\n", 3, 3, "plain file name"},
    {"bad combinator", "main: {}\nrecords:\n  - {type: rule7, subject: {itemId: 1}, conditions: [{itemId: 2, combinator: xor}]}\n",
     3, 78, "unknown combinator"},
};

TEST_F(ModelCompileTest, BadSourcesAreRefusedAtTheirLineAndColumn)
{
    for (const BadSource &b : kBadSources) {
        SCOPED_TRACE(b.name);
        MbdModel model;
        std::vector<std::string> warnings;
        MdcError error;
        // Model, warnings and error are fresh for each case, so nothing left by an earlier source
        // can satisfy the checks below.
        EXPECT_FALSE(mdc_CompileText(b.source, "out.ddd", model, warnings, error));
        EXPECT_EQ(error.line, b.line) << error.message;
        EXPECT_EQ(error.column, b.column) << error.message;
        EXPECT_NE(error.message.find(b.message), std::string::npos) << error.message;
    }
}

// A font's readable metrics block the driver would refuse or misread is refused
// at the block (or at the field that cannot be read).
TEST_F(ModelCompileTest, MalformedFontMetricsAreRefusedAtTheirLine)
{
    struct Case {
        const char *name;
        const char *fields;  // lines of the metrics block after its first, "face: F"
        int line;
        const char *message;
    } cases[] = {
        {"no face name", "      family: G\n", 0, "needs a face name"},
        {"first above last", "      firstChar: 90\n      lastChar: 80\n", 6, "firstChar 90 lies above lastChar 80"},
        {"default past the last", "      firstChar: 250\n      defaultChar: 6\n", 6, "defaultChar 6"},
        {"break past the last", "      firstChar: 250\n      breakChar: 6\n", 6, "breakChar 6"},
        {"widths too few", "      firstChar: 65\n      lastChar: 67\n      widths: [1, 2]\n", 6,
         "gives 2 widths, not one from firstChar to lastChar (3)"},
        {"font id not hexadecimal", "      fontId: 2G\n", 6, "fontId '2G' is not a hexadecimal text"},
        {"font id above 31 bits", "      fontId: 80000000\n", 6, "above 7FFFFFFF"},
        {"kerning count differs", "      extended: {kernPairs: 3}\n      kernPairs: [[65, 86, -74]]\n", 6,
         "says 3 but kernPairs lists 1"},
        {"kerning pair of three parts", "      kernPairs: [[65, 86]]\n", 7, "[first, second, amount]"},
        {"kerning code above a byte", "      kernPairs: [[65, 256, 1]]\n", 7, "outside 0..255"},
        {"range upside down", "      ranges: [[0x8200, 0x8100, 1000]]\n", 6, "first code lies above its last"},
        {"range table short", "      rangeTables: [{first: 0x8140, last: 0x8142, widths: [1, 2]}]\n", 6,
         "one width for each code"},
        {"code given twice", "      codeWidths: [[0x8142, 500], [0x8142, 400]]\n", 6, "a code twice"},
        {"unknown field", "      widthTable: {}\n", 7, "unknown key 'widthTable' in metrics"},
        {"unknown extended metric", "      extended: {capHight: 700}\n", 7, "unknown key 'capHight'"},
        {"ascent out of range", "      ascent: 40000\n", 7, "outside -32768..32767"},
    };
    // Some numbers behind the cases: codes 65 to 67 need 67 - 65 + 1 = 3 widths, and font id
    // 80000000 is the first value that needs a 32nd bit. In the two "past the last" cases the 6
    // counts from firstChar, so 250 + 6 = 256 lies beyond a one-byte code.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = "main: {}\nrecords:\n  - type: font\n    id: 1\n    metrics:\n";
        source += c.line == 0 ? c.fields : std::string("      face: F\n") + c.fields;
        MbdModel model;
        std::vector<std::string> warnings;
        MdcError error;
        EXPECT_FALSE(mdc_CompileText(source.c_str(), "out.ddd", model, warnings, error));
        EXPECT_EQ(error.line, c.line == 0 ? 6 : c.line) << error.message;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
    // The same block whole compiles, and reads back field by field with its double-byte extension.
    std::string source = "main: {}\nrecords:\n  - type: font\n    id: 1\n    metrics:\n      face: F\n"
                         "      charset: 128\n      firstChar: 32\n      lastChar: 34\n      widths: [500, 510, 520]\n"
                         "      ranges: [[0x8140, 0x81FC, 1000]]\n"
                         "      rangeTables: [{first: 0x889F, last: 0x88A0, widths: [1000, 950]}]\n"
                         "      codeWidths: [[0x8145, 500], [0x8142, 480]]\n";
    MbdModel model;
    std::vector<std::string> warnings;
    MdcError error;
    ASSERT_TRUE(mdc_CompileText(source.c_str(), "out.ddd", model, warnings, error)) << error.message;
    // Points into model.records, so the model has to stay alive and unchanged while the font is
    // used. get_if gives null when the record's body is not an MbdFont, and the assertion below
    // catches that as well as a missing record.
    const MbdFont *font = nullptr;
    for (const MbdRecordEntry &r : model.records)
        if (r.type == 11)
            font = std::get_if<MbdFont>(&r.body);
    ASSERT_NE(font, nullptr);
    MbdFontMetrics m;
    // The compiler has turned the readable block into bytes. Decoding them again checks what is
    // really stored, not just what was parsed.
    ASSERT_TRUE(mbd_ReadFontMetrics(font->metrics.data(), font->metrics.size(), m));
    EXPECT_EQ(m.charset, 128);
    EXPECT_EQ(m.widths, (std::vector<WORD>{500, 510, 520}));
    ASSERT_EQ(m.ranges.size(), 1u);
    EXPECT_EQ(m.ranges[0].last, 0x81FC);
    ASSERT_EQ(m.rangeTables.size(), 1u);
    EXPECT_EQ(m.rangeTables[0].widths, (std::vector<WORD>{1000, 950}));
    EXPECT_EQ(m.codeWidths, (std::vector<std::pair<WORD, WORD>>{{0x8142, 480}, {0x8145, 500}}))
        << "stored sorted by code, as the width reader searches them";
}

TEST_F(ModelCompileTest, IdsThatAreNotTablePositionsAndRepeatedIdsAreWarnedAbout)
{
    const char source[] = "main: {}\nrecords:\n  - {type: document-option, id: 1}\n  - {type: document-option, id: 5}\n"
                          "  - {type: size, id: 3, first: [1, 1]}\n  - {type: size, id: 3, first: [2, 2]}\n";
    MbdModel model;
    std::vector<std::string> warnings;
    MdcError error;
    ASSERT_TRUE(mdc_CompileText(source, "w.ddd", model, warnings, error)) << error.message;
    // Exactly two warnings: the first size record has id 3 at position 1 and draws none, so the
    // position rule does not apply to size records.
    ASSERT_EQ(warnings.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // warning begins with the given text. Anything after it is left open.
    EXPECT_EQ(warnings[0].rfind("4:5: record type 14 id 5 stands at table position 2", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1].rfind("6:5: record type 17 id 3 is given twice", 0), 0u) << warnings[1];
}

TEST_F(ModelCompileTest, TheCommandWritesBothFilesAndNamesTheLineOfABadSource)
{
    std::string good = RootPath("good.yaml"), bad = RootPath("bad.yaml");
    mdctest::WriteText(good, "linked: {fileName: goodx.ddd}\nmain: {modelName: Good}\nrecords:\n"
                             "  - {type: size, id: 1, in: linked, first: [1, 2]}\n");
    mdctest::WriteText(bad, "main: {}\nrecords:\n  - {type: size, id: 1, frist: [1, 2]}\n");
    // The source gives no file name for the main file, so the -o path decides it. The linked file
    // is expected in the same folder under the name from its own header.
    mdctest::Run r = Brenna({"model", "compile", good, "-o", RootPath("good.ddd")});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::is_regular_file(RootPath("good.ddd")));
    EXPECT_TRUE(fs::is_regular_file(RootPath("goodx.ddd")));
    r = Brenna({"model", "compile", bad, "-o", RootPath("bad.ddd")});
    EXPECT_EQ(r.status, 1);
    // The whole output is compared, including the line end, so the command may print nothing else.
    // Column 25 is where the misspelt key begins, and the hint has to suggest the nearest known
    // key.
    EXPECT_EQ(r.out, bad + ":3:25: unknown key 'frist' in a record of type size (is it 'first'?)\n");
    // A refused source must not leave an output file behind.
    EXPECT_FALSE(fs::exists(RootPath("bad.ddd")));
    // Without -o the command answers with its usage text and status 1, even though the source
    // itself is good.
    r = Brenna({"model", "compile", good});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("usage: brenna model"), std::string::npos) << r.out;
    // An input that does not exist gives the same status as a bad source, so the message is what
    // tells the two apart.
    r = Brenna({"model", "compile", RootPath("missing.yaml"), "-o", RootPath("m.ddd")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot read"), std::string::npos) << r.out;
}

} // namespace
