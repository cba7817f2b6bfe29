// The model check: the samples pass; a damaged file is answered with its first
// fault at the offset where reading stopped; every truncation is a fault and no
// flipped byte crashes the reader.
#include "model_testing.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// One source gives two files: the preset marked "in: linked" goes to smallx.ddd and the other
// records to the main file. The Letter option's rule has a condition with array 1, which leads to
// the value array, so damage to that array shows up through the rule.
const char kSource[] = R"(linked: {fileName: smallx.ddd}
main: {fileName: SMALL.DDD, modelName: Small, fields: {modelString2: brennagr.dll, resourceModules: [a.dll]}}
records:
  - {type: paper, id: 9, name: A4, size: [2100, 2970], marginLeftTop: [42, 42], marginRightBottom: [42, 42]}
  - {type: value-array, key: 8, elementType: 2, elementSize: 2, elements: [9]}
  - type: document-feature
    id: 8
    name: Paper size
    options:
      - {name: A4, linkType: 10, linkId: 9, value: {short: 9}}
      - name: Letter
        value: {short: 1}
        ruleList7:
          - {subject: {itemId: 8, value: {short: 1}}, conditions: [{itemId: 8, value: {array: 1}}]}
  - {type: preset, id: 1, in: linked, name: Eco, values: [{itemId: 345, value: {byte: 1}}]}
  - {type: header-line, text: "@PJL SET COPIES=", valueItem: 12}
)";

// SetUp compiles the source and keeps the intact bytes of both files. Tests damage copies of them,
// and Check writes both files anew each time, so no damage carries over from one case to the next.
class ModelCheckTest : public mdctest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        std::string why;
        // A fatal failure in SetUp makes gtest skip the test body, so no test works on empty bytes
        // after a failed compile.
        ASSERT_TRUE(Compile(kSource, "small.ddd", &why)) << why;
        ASSERT_TRUE(mdc_ReadHostFile(RootPath("small.ddd"), main_));
        ASSERT_TRUE(mdc_ReadHostFile(RootPath("smallx.ddd"), linked_));
    }
    // Offset of record k of a type's table in the given file bytes.
    DWORD RecordOffset(const std::string &bytes, WORD type, WORD k)
    {
        // The lookup leaves the reader at the table entry, which is a byte, a two-byte id and a
        // four-byte offset. The first two are read only to get past them. Positions count from 1,
        // so k = 1 is the first record.
        ModelFile f{};
        EXPECT_EQ(ddd_OpenModelImage((const BYTE *)bytes.data(), (DWORD)bytes.size(), &f, nullptr), DDD_OK);
        EXPECT_EQ(ddd_FindTableEntryByIndex(&f, type, k), DDD_OK);
        BYTE which = 0;
        WORD id = 0;
        DWORD offset = 0;
        ddd_ReadByte(&f, &which);
        ddd_ReadWord(&f, &id);
        ddd_ReadDword(&f, &offset);
        ddd_CloseModelFile(&f);
        return offset;
    }
    // Answers true when the model has no fault. Only the main path is passed on; the check finds
    // smallx.ddd through the name the main file holds, so both files must be on disk first.
    bool Check(const std::string &mainBytes, const std::string &linkedBytes, MdcFault &fault)
    {
        mdctest::WriteText(RootPath("small.ddd"), mainBytes);
        mdctest::WriteText(RootPath("smallx.ddd"), linkedBytes);
        unsigned records = 0;
        return mdc_CheckModel(RootPath("small.ddd"), fault, records);
    }
    std::string main_, linked_;
};

TEST_F(ModelCheckTest, SamplesAndACompiledSourceHaveNoFault)
{
    struct Case {
        std::string path;
        // A lower bound on the records the check counted. Without it, a check that stopped early
        // and reported no fault would still pass.
        unsigned atLeast;
    } cases[] = {
        {RootPath("small.ddd"), 9},
        {mdctest::SampleModel("brk2040.ddd"), 100},
        {mdctest::SampleModel("brc5150.ddd"), 120},
        {mdctest::SampleModel("brf300.ddd"), 30},
    };
    for (const Case &c : cases) {
        MdcFault fault;
        unsigned records = 0;
        EXPECT_TRUE(mdc_CheckModel(c.path, fault, records)) << c.path << ": " << fault.what;
        EXPECT_GE(records, c.atLeast) << c.path;
    }
}

TEST_F(ModelCheckTest, DamagedFilesGiveTheirFirstFaultWithItsOffset)
{
    // The offsets are taken from the intact files. Each case adds the sizes of the fields that
    // come before the one it damages.
    DWORD paper = RecordOffset(main_, DDD_T_PAPER, 1);
    DWORD preset = RecordOffset(linked_, DDD_T_PRESET, 1);
    DWORD array = RecordOffset(main_, DDD_T_VALUE_ARRAY, 1);
    struct Case {
        const char *name;
        bool linked;   // damage the linked file
        DWORD at;      // first byte changed
        // Numbers are stored low byte first, so ff 7f is 0x7fff. The explicit length matters for
        // ff ff 00 00: built from the literal alone, the string would end before the zeros.
        std::string bytes;
        const char *file;
        // 0 means that the exact place is not compared; the fault must then only lie within the
        // file.
        DWORD offset;  // where the check says reading stopped
        const char *what;
    } cases[] = {
        // The paper's name length runs past the end: the read stops after the length.
        {"paper name length", false, paper + 6, std::string("\xff\xff", 2), "main", paper + 8, "type 10 table"},
        // The preset in the linked file claims 0x7fff values.
        {"preset value count", true, preset + 6 + 2 + 4 + 4, std::string("\xff\x7f", 2), "linked", 0,
         "type 21 table"},
        // The value array says 0xffff elements: the rule that names it cannot expand it.
        {"value array count", false, array + 6 + 2 + 1 + 2 + 4, std::string("\xff\xff", 2), "main", 0,
         "its value array"},
        {"version text", false, 64, std::string("V1", 2), "main", 64, "version text"},
        {"field 0 too long", false, 224, std::string("\xff\xff\x00\x00", 4), "main", 0, "header field"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string m = main_, l = linked_;
        std::string &target = c.linked ? l : m;
        // As many bytes are replaced as are put in, so the file keeps its length and all other
        // offsets stay true.
        target.replace(c.at, c.bytes.size(), c.bytes);
        MdcFault fault;
        ASSERT_FALSE(Check(m, l, fault));
        EXPECT_EQ(fault.file, c.file);
        if (c.offset) {
            EXPECT_EQ(fault.offset, c.offset) << fault.what;
        }
        EXPECT_LE(fault.offset, target.size());
        EXPECT_NE(fault.status, DDD_OK);
        EXPECT_NE(fault.what.find(c.what), std::string::npos) << fault.what;
    }
}

// Records that name others the driver cannot reach: written with the builder,
// since the compiler refuses such sources.
TEST_F(ModelCheckTest, NamesOfMissingOrMisplacedRecordsAreFaults)
{
    // Each case after the sound one changes a single value. The sound case shows that the rest of
    // the model passes, so a fault in the others comes from that value.
    struct Case {
        const char *name;
        std::vector<WORD> ruleList7;  // of the feature
        // The id is used both in the feature's list and for the option record itself. With 4 the
        // record does exist, but as the only option it stands at position 1, so 4 is still a
        // fault.
        WORD optionId;                // id of the one option (position 1)
        WORD imageId;                 // of the illustration
        WORD printerImage;            // header field 1
        const char *what;
    } cases[] = {
        {"sound", {1}, 1, 1, 1, nullptr},
        {"rule beyond the table", {2}, 1, 1, 1, "its ruleList7 names 2, which is no position of the type 7 table"},
        {"option id not its position", {1}, 4, 1, 1, "its optionIds names 4, which is no position"},
        {"missing image", {1}, 1, 3, 1, "its imageId names 3, which the type 12 table lacks"},
        {"missing printer picture", {1}, 1, 1, 2, "header field 1 names 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MbdModel m;
        m.main.fileName = "r.ddd";
        mbd_SetNumber(m.main, 1, c.printerImage);
        MbdFeature f;
        f.name = mbd_Text("Paper size");
        f.optionIds = {c.optionId};
        f.ruleList7 = c.ruleList7;
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 8, f);
        MbdOption o;
        o.name = mbd_Text("A4");
        o.value = mbd_Short(9);
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, c.optionId, o);
        MbdRule r;
        r.subject.itemId = 8;
        // This is the only rule, so in ruleList7 position 1 is valid and 2 lies beyond the table.
        mbd_Add(m, DDD_T_RULE7, 1, r);
        MbdImage image;
        image.bitmapFile = MbdBytes(14 + 40, 0);
        // The only image has id 1. The illustration's imageId 3 and the header field's 2 therefore
        // find nothing.
        mbd_Add(m, DDD_T_IMAGE, 1, image);
        MbdIllustration ill;
        ill.imageId = c.imageId;
        mbd_Add(m, DDD_T_ILLUSTRATION, 1, ill);
        ASSERT_TRUE(mbd_WriteFiles(m, RootPath("r.ddd")));
        MdcFault fault;
        unsigned records = 0;
        bool ok = mdc_CheckModel(RootPath("r.ddd"), fault, records);
        // A null what stands for a model that must pass; for the others the check must fail and
        // also name the right cause.
        EXPECT_EQ(ok, c.what == nullptr) << fault.what;
        if (c.what) {
            EXPECT_NE(fault.what.find(c.what), std::string::npos) << fault.what;
        }
    }
}

// Every cut inside the header and its fields, then every seventh one (the reader's
// own tests cut at every length).
TEST_F(ModelCheckTest, TruncationsAreFaultsInsideTheFile)
{
    for (int which = 0; which < 2; ++which) {
        const std::string &whole = which ? linked_ : main_;
        // The step is 1 up to n = 256 and 7 after it: 255, 256, 263, 270. The loop starts with an
        // empty file and stops short of the full length, so every n is a real cut.
        for (size_t n = 0; n < whole.size(); n += n < 256 ? 1 : 7) {
            std::string cut = whole.substr(0, n);
            MdcFault fault;
            bool ok = which ? Check(main_, cut, fault) : Check(cut, linked_, fault);
            ASSERT_FALSE(ok) << (which ? "linked" : "main") << " cut at " << n;
            // The offset is held against the cut length, not the original one: a larger value
            // would mean the reader went past the bytes it had.
            EXPECT_LE(fault.offset, n) << (which ? "linked" : "main") << " cut at " << n << ": " << fault.what;
        }
    }
}

TEST_F(ModelCheckTest, FlippedBytesNeverCrashTheReader)
{
    unsigned faults = 0;
    for (size_t i = 0; i < main_.size(); i += 3) {
        std::string m = main_;
        // The XOR with 0xA5 always changes the byte, for example 0x00 to 0xA5. Every third byte of
        // the main file gets its turn, one per round, on a fresh copy.
        m[i] = (char)(m[i] ^ 0xA5);
        MdcFault fault;
        // Check runs in the test's own process, so a crash in the reader ends the test program.
        // Some flips may still leave a valid model, so faults are only counted here, and the end
        // asks for at least one.
        faults += Check(m, linked_, fault) ? 0 : 1;
        if (!fault.what.empty()) {
            EXPECT_LE(fault.offset, m.size());
        }
    }
    EXPECT_GT(faults, 0u);
}

TEST_F(ModelCheckTest, TheCommandAnswersOneWithTheFault)
{
    std::string m = main_;
    // Losing just the last byte must already be a fault.
    m.resize(m.size() - 1);
    mdctest::WriteText(RootPath("small.ddd"), m);
    mdctest::Run r = mdctest::Brenna({"model", "check", RootPath("small.ddd")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind(RootPath("small.ddd") + ": fault in the main file at offset ", 0), 0u) << r.out;
    // The intact main file is put back, so the next run passes and the last one can fail only
    // because of the removed linked file.
    mdctest::WriteText(RootPath("small.ddd"), main_);
    r = mdctest::Brenna({"model", "check", RootPath("small.ddd")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("records, no fault"), std::string::npos) << r.out;
    fs::remove(RootPath("smallx.ddd"));
    r = mdctest::Brenna({"model", "check", RootPath("small.ddd")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot read the linked file"), std::string::npos) << r.out;
}

} // namespace
