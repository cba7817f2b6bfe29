// The model dump: a small source printed field by field against a golden text,
// the JSON form read back for every sample model, and the command's answers.
#include "model_testing.h"

namespace {

using mdctest::Json;

// The options and the rule stand inline here without ids. The compiled model numbers them from 1
// within their record type, so Letter becomes OptionRecord 2 and its rule ConstraintRuleRecord 1.
// The golden text and the JSON test both count on those numbers, so inserting or reordering
// options here means changing both.
const char kSmallSource[] = R"(main:
  fileName: SMALL.DDD
  modelName: Small
  fields: {maxCopies: 99, modelString2: brennagr.dll, resourceModules: [a.dll, b.dll]}
records:
  - {type: paper, id: 9, name: A4, size: [2100, 2970], marginLeftTop: [42, 42], marginRightBottom: [42, 42],
     libraryPaperCode: 2}
  - type: document-feature
    id: 8
    name: Paper size
    controlKind: 2
    options:
      - {name: A4, linkType: 10, linkId: 9, value: {short: 9}, default: true}
      - name: Letter
        value: {short: 1}
        ruleList7:
          - {subject: {itemId: 8, value: {short: 1}}, flags: 2, text: "Not two-sided",
             conditions: [{itemId: 16, operator: 2, value: {short: 1}, combinator: end}]}
  - {type: header-line, text: "@PJL SET COPIES=", valueItem: 12}
)";

// Written down by hand from the source: sizes 1-3 are the paper's size,
// printable area (the size less 4.2 mm each side) and margins.
const char kSmallDump[] =
    "main file\n"
    "  fileName: \"SMALL.DDD\"\n"
    "  versionText: \"V:1.0.0\"\n"
    "  formatVersion: \"1.0.0\"\n"
    "  dataVersion: 0x1600\n"
    "  modelName: \"Small\"\n"
    "  linkedFileName: \"\"\n"
    "  length: 981\n"
    "  tables: {4: 1, 17: 3, 7: 1, 10: 1, 14: 2, 15: 1}\n"
    "  field 2 headerTemplateSize: 319\n"
    "  field 4 maxCopies: 99\n"
    "  field 19 modelString2: \"brennagr.dll\"\n"
    "  field 35 resourceModules: [\"a.dll\", \"b.dll\"]\n"
    "record 4 FeatureRecord id 8 (position 1)\n"
    "  file: \"main\"\n"
    "  name: \"Paper size\"\n"
    "  controlKind: 2\n"
    "  defaultOption: 1\n"
    "  sizeRecordId: 0\n"
    "  optionIds: [1, 2]\n"
    "  ruleList7: []\n"
    "  ruleList8: []\n"
    "  iconId: 0\n"
    "  secondName: -\n"
    "record 17 SizeRecord id 1 (position 1)\n"
    "  file: \"main\"\n"
    "  first: [2100, 2970]\n"
    "  second: [2100, 2970]\n"
    "record 17 SizeRecord id 2 (position 2)\n"
    "  file: \"main\"\n"
    "  first: [2016, 2886]\n"
    "  second: [2016, 2886]\n"
    "record 17 SizeRecord id 3 (position 3)\n"
    "  file: \"main\"\n"
    "  first: [42, 42]\n"
    "  second: [42, 42]\n"
    "record 7 ConstraintRuleRecord id 1 (position 1)\n"
    "  file: \"main\"\n"
    "  subject: {tag: 0, operator: 1, itemId: 8, value: {type: 2, length: 2, value: 1}}\n"
    "  flags: 2\n"
    "  text: \"Not two-sided\"\n"
    "  conditions:\n"
    "    - {tag: 0, operator: 2, itemId: 16, value: {type: 2, length: 2, value: 1}, combinator: 3}\n"
    "  actions: []\n"
    "record 10 PaperRecord id 9 (position 1)\n"
    "  file: \"main\"\n"
    "  name: \"A4\"\n"
    "  paperByte: 0\n"
    "  sizeRecordIds: [1, 2, 3, 0]\n"
    "  size: [2100, 2970]\n"
    "  maxSize: [2100, 2970]\n"
    "  minPrintable: [2016, 2886]\n"
    "  maxPrintable: [2016, 2886]\n"
    "  marginLeftTop: [42, 42]\n"
    "  marginRightBottom: [42, 42]\n"
    "  libraryPaperCode: 2\n"
    "  paperWord: 0\n"
    "  duplexSizeMode: 1\n"
    "  duplexMinSize: [0, 0]\n"
    "  duplexMaxSize: [0, 0]\n"
    "  flags: 0\n"
    "record 14 OptionRecord id 1 (position 1)\n"
    "  file: \"main\"\n"
    "  name: \"A4\"\n"
    "  linkType: 10\n"
    "  linkId: 9\n"
    "  sizeRecordId: 0\n"
    "  ruleList7: []\n"
    "  ruleList8: []\n"
    "  value: {type: 2, length: 2, value: 9}\n"
    "  iconId: 0\n"
    "record 14 OptionRecord id 2 (position 2)\n"
    "  file: \"main\"\n"
    "  name: \"Letter\"\n"
    "  linkType: 0\n"
    "  linkId: 0\n"
    "  sizeRecordId: 0\n"
    "  ruleList7: [1]\n"
    "  ruleList8: []\n"
    "  value: {type: 2, length: 2, value: 1}\n"
    "  iconId: 0\n"
    "record 15 HeaderLineRecord id 1 (position 1)\n"
    "  file: \"main\"\n"
    "  valueItem: 12\n"
    "  tests: []\n"
    "  text: \"@PJL SET COPIES=\"\n"
    "  attributeText: -\n"
    "  flags: 0\n";

// Adds the dump step to ModelTest: a test first compiles a source into its root, then hands the
// path of the compiled file to DumpOf. The base class's TearDown then checks that opening, dumping
// and closing left no global block behind.
class ModelDumpTest : public mdctest::ModelTest {
protected:
    // Compiles source as name and dumps it; empty when either fails.
    std::string DumpOf(const std::string &path, bool json)
    {
        // path must name a file that is already compiled, as nothing is compiled here.
        MdcModelFiles files;
        std::string reason;
        // A failure is reported with ADD_FAILURE because the ASSERT macros return void and cannot
        // stand in a function that returns a string. The caller carries on with the empty text, so
        // its own comparison fails too.
        if (mdc_OpenHostModel(path, files, reason) != DDD_OK) {
            ADD_FAILURE() << reason;
            return "";
        }
        std::string text = mdc_DumpModel(files, json);
        // Closed before the return, so that the blocks the open model holds are gone when TearDown
        // compares the count with the baseline.
        mdc_CloseHostModel(files);
        return text;
    }
};

TEST_F(ModelDumpTest, SmallSourceDumpsAsTheGoldenText)
{
    std::string why;
    ASSERT_TRUE(Compile(kSmallSource, "small.ddd", &why)) << why;
    std::string text = DumpOf(RootPath("small.ddd"), false);
    // The golden numbers follow from the source: the printable height, for example, is 2970 - 42 -
    // 42 = 2886.
    EXPECT_EQ(text, kSmallDump);
    // The command prints the same.
    mdctest::Run r = mdctest::Brenna({"model", "dump", RootPath("small.ddd")});
    EXPECT_EQ(r.status, 0);
    // Run joins standard error to the output, so any stray message from the command would break
    // this equality as well.
    EXPECT_EQ(r.out, kSmallDump);
}

TEST_F(ModelDumpTest, JsonHoldsTheHeaderFieldsByKeyAndTheRecordsByTypeAndId)
{
    // Compiled again because each test starts with a fresh root.
    ASSERT_TRUE(Compile(kSmallSource, "small.ddd"));
    Json j;
    // JsonReader keeps only a reference to its text. The temporary string lives until the end of
    // this expression, so parsing has to happen within it; j owns copies of what was read.
    ASSERT_TRUE(mdctest::JsonReader(DumpOf(RootPath("small.ddd"), true)).Parse(j));
    const Json &main = j["files"]["main"];
    EXPECT_EQ(main["modelName"].str, "Small");
    EXPECT_EQ(main["dataVersion"].num, 0x1600);
    EXPECT_EQ(main["fields"]["4"].num, 99);
    EXPECT_EQ(main["fields"]["19"].str, "brennagr.dll");
    EXPECT_EQ(main["fields"]["35"][1].str, "b.dll");
    // A missing key reads as NUL too, so this check gains its weight from the member count of 39
    // below.
    EXPECT_EQ(main["fields"]["13"].kind, Json::NUL);  // an empty string field
    EXPECT_EQ(main["fields"]["3"].kind, Json::ARR);   // an empty list
    // The JSON form carries the empty fields as well, while the golden text prints just fields 2,
    // 4, 19 and 35 of the same model.
    EXPECT_EQ(main["fields"].obj.size(), 39u);
    // The source names no linked file, which the text form shows as an empty linkedFileName.
    EXPECT_EQ(j["files"]["linked"].kind, Json::NUL);
    // Records are found by type number, then by id, both as text: type 14, id 2 is the second
    // option.
    const Json &letter = j["records"]["14"]["2"];
    EXPECT_EQ(letter["typeName"].str, "OptionRecord");
    EXPECT_EQ(letter["name"].str, "Letter");
    // The inner value is the number itself, beside the type and length that the text form prints
    // with it.
    EXPECT_EQ(letter["value"]["value"].num, 1);
    // The list holds rule ids, so this 1 leads to the type 7 record looked up next.
    EXPECT_EQ(letter["ruleList7"][0].num, 1);
    const Json &rule = j["records"]["7"]["1"];
    EXPECT_EQ(rule["conditions"][0]["itemId"].num, 16);
    // The source writes this combinator as the word end; the compiled record holds 3.
    EXPECT_EQ(rule["conditions"][0]["combinator"].num, 3);
    EXPECT_EQ(rule["text"].str, "Not two-sided");
    EXPECT_EQ(j["records"]["15"]["1"]["text"].str, "@PJL SET COPIES=");
    EXPECT_EQ(j["records"]["10"]["9"]["maxPrintable"][1].num, 2886);
}

TEST_F(ModelDumpTest, EverySampleDumpsAsJsonWithAllItsRecords)
{
    for (const char *name : {"brk2040.ddd", "brc5150.ddd", "brf300.ddd"}) {
        SCOPED_TRACE(name);
        mdctest::Run r = mdctest::Brenna({"model", "dump", "--json", mdctest::SampleModel(name)});
        ASSERT_EQ(r.status, 0) << r.out;
        Json j;
        ASSERT_TRUE(mdctest::JsonReader(r.out).Parse(j));
        // Each type's table count is matched by records read by position (ids are unique here).
        for (const auto &t : j["files"]["main"]["tables"].obj) {
            // A type without records yields the shared null value, whose obj is empty, so it
            // counts as 0 instead of failing the lookup.
            size_t count = j["records"][t.first].obj.size();
            EXPECT_EQ((double)count, t.second.num) << "type " << t.first;
            for (const auto &rec : j["records"][t.first].obj)
                EXPECT_EQ(rec.second["status"].kind, Json::NUL) << "type " << t.first << " id " << rec.first;
        }
        EXPECT_FALSE(j["records"]["15"].obj.empty()) << "no job-header template";
    }
    mdctest::Run r = mdctest::Brenna({"model", "dump", "--json", mdctest::SampleModel("brc5150.ddd")});
    Json j;
    ASSERT_TRUE(mdctest::JsonReader(r.out).Parse(j));
    EXPECT_EQ(j["files"]["linked"]["fileName"].str, "brc5150x.ddd");
    // Records of the linked file stand in the same records object as the main file's, told apart
    // by their file member.
    EXPECT_EQ(j["records"]["3"]["4101"]["file"].str, "linked");
    EXPECT_EQ(j["records"]["11"]["1"]["faceNames"][1].str, "Helvetica");
    EXPECT_EQ(j["records"]["11"]["1"]["values"][1]["value"].str, "BSANS");
    // The device fonts' metrics blocks read back by field.
    const Json &sans = j["records"]["11"]["1"]["metricsFields"];
    EXPECT_EQ(sans["face"].str, "Brenna Sans");
    EXPECT_EQ(sans["firstChar"].num, 32);
    // Counted from firstChar 32, 95 widths reach code 126.
    EXPECT_EQ(sans["widths"].arr.size(), 95u);
    EXPECT_EQ(sans["kernPairs"][0][2].num, -74);
    EXPECT_EQ(sans["extended"]["capHeight"].num, 716);
    EXPECT_EQ(sans["fontId"].str, "2A");
    EXPECT_EQ(j["records"]["11"]["2"]["metricsFields"]["pitchAndFamily"].num, 0x30);
    EXPECT_TRUE(j["records"]["11"]["2"]["metricsFields"]["widths"].arr.empty());
    EXPECT_EQ(j["records"]["22"]["1"]["attributeNames"][0].str, "TRAY2");
    // The fax sample's cover fonts in the same one form, with their double-byte extension.
    r = mdctest::Brenna({"model", "dump", "--json", mdctest::SampleModel("brf300.ddd")});
    // A new Json is needed because the reader appends members without clearing and a lookup takes
    // the first match. Parsed into j, this sample's keys would be hidden behind those of brc5150.
    Json fax;
    ASSERT_TRUE(mdctest::JsonReader(r.out).Parse(fax));
    const Json &bold = fax["records"]["11"]["1"]["metricsFields"];
    EXPECT_EQ(bold["face"].str, "Brenna Sans Bold");
    EXPECT_EQ(bold["family"].str, "Brenna Sans");
    EXPECT_EQ(bold["fontId"].str, "21");
    ASSERT_EQ(bold["ranges"].arr.size(), 2u);
    EXPECT_EQ(bold["ranges"][1][1].num, 0x84BE);
    EXPECT_EQ(bold["rangeTables"][0]["widths"][2].num, 950);
    ASSERT_EQ(bold["codeWidths"].arr.size(), 3u);
    EXPECT_EQ(bold["codeWidths"][0][0].num, 0x8141) << "stored sorted by code";
    EXPECT_EQ(fax["records"]["11"]["1"]["widthTable"].kind, Json::NUL) << "one readable form only";
}

TEST_F(ModelDumpTest, TheCommandRefusesWhatIsNoModelDescription)
{
    // The name is acceptable and the content is not, whereas model.txt below is refused for its
    // ending. none.ddd is never created, so the command meets a missing file.
    mdctest::WriteText(RootPath("short.ddd"), "too short");
    mdctest::WriteText(RootPath("model.txt"), "x");
    struct Case {
        std::vector<std::string> words;
        const char *message;
    } cases[] = {
        {{"model", "dump", RootPath("short.ddd")}, "is not valid"},
        {{"model", "dump", RootPath("model.txt")}, "ends in .ddd"},
        {{"model", "dump", RootPath("none.ddd")}, "cannot read"},
        {{"model", "dump"}, "usage"},
        {{"model", "show", "x"}, "unknown subcommand"},
    };
    for (const Case &c : cases) {
        mdctest::Run r = mdctest::Brenna(c.words);
        // A status of -1 would mean that the command could not be started or did not exit
        // normally, so 1 also shows an orderly refusal.
        EXPECT_EQ(r.status, 1) << c.message;
        // Just a part of the message is looked for, as the output may hold more, such as a path of
        // this run.
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

} // namespace
