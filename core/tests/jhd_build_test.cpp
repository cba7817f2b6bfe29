// Job header builder: templates written by the model builder, settings through
// the settings-access library and job attributes from the job-attribute library.
#include <gtest/gtest.h>

#include "ddd_testing.h"
#include "driver_install.h"
#include "jhd.h"
#include "plt/root.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The Universal Exit Language sequence, 9 characters with the escape, opens every header, even one
// without lines.
const char *kUel = "\x1b%-12345X";

// Builds one template line. With an item the line's value comes from the settings; without one it
// is the attribute text.
MbdHeaderLine Line(const char *text, WORD item = 0, const char *attribute = nullptr,
                   std::vector<MbdCondition> tests = {})
{
    MbdHeaderLine l;
    l.text = mbd_Text(text);
    l.valueItem = item;
    // A null attribute leaves the field unset, which is not the same as "": without an item, unset
    // makes the build fail with JHD_E_NO_ATTRIBUTE, while "" writes the line's text alone.
    if (attribute)
        l.attributeText = mbd_Text(attribute);
    l.tests = std::move(tests);
    return l;
}

// Gives each test zeroed settings and both libraries. A test describes a template with Model,
// opens it, stores values with Set or SetText and calls Build, which reads the opened model
// through main_ and linked_ and the settings through request_.
class HeaderTest : public dddtest::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "brennamod.dll"));
        ASSERT_TRUE(brtest::InstallDriverFile("brjobatr.dll", "brjobatr.dll"));
        ASSERT_TRUE(itm_LoadSettingsLibrary((HMODULE)(ULONG_PTR)0x10));
        doc_ = std::make_unique<DocumentSettings>();
        dev_ = std::make_unique<DeviceSettings>();
        // With everything at 0 a test sets just the values it is about; HEADER_MODE 0, for
        // example, lets unflagged lines through.
        std::memset(doc_.get(), 0, sizeof(DocumentSettings));
        std::memset(dev_.get(), 0, sizeof(DeviceSettings));
        // The USERNAME line takes its value from this platform setting, not from the document
        // settings.
        plt_SetSetting("user", "alice");
        request_ = HeaderRequest();
        request_.documentSettings = doc_.get();
        request_.deviceSettings = dev_.get();
    }
    void TearDown() override
    {
        Close();
        // Loads are counted, so the loop unloads until none is left; a remaining reference would
        // carry over into the next test.
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        ModelFixture::TearDown();
    }
    // A model with the lines and the job-header flags.
    MbdModel Model(const std::vector<MbdHeaderLine> &lines, DWORD flags)
    {
        MbdModel m = dddtest::BaseModel();
        // Entry 2 feeds the size bound: with 0 in it jhd_GetHeaderSize fails, as
        // BadTemplatesAndBound shows.
        mbd_SetNumber(m.main, 2, 1024);
        mbd_SetNumber(m.main, 26, flags);
        mbd_SetString(m.main, 20, mbd_Text("brjobatr.dll"));
        for (const MbdHeaderLine &l : lines)
            mbd_Add(m, DDD_T_HEADER_LINE, 0, l);
        return m;
    }
    void Set(WORD item, WORD type, ULONGLONG value)
    {
        // A failing ASSERT leaves only this helper, and the calling test runs on with the value
        // unset.
        ASSERT_EQ(0, itm_SetTypedValue(doc_.get(), dev_.get(), item, type, value));
    }
    void SetText(WORD item, const std::u16string &text)
    {
        // The value carries the address of the text, so the string has to live until the call
        // returns.
        Set(item, ITEM_TYPE_STRING, (ULONGLONG)(ULONG_PTR)text.c_str());
    }
    // Builds into a buffer of the bound plus one; the result and the text.
    INT Build(std::string *text, DWORD capacity = 0)
    {
        // A negative bound is an error code and is handed on without building.
        INT bound = jhd_GetHeaderSize(&main_, &linked_);
        if (bound < 0)
            return bound;
        if (!capacity)
            capacity = (DWORD)bound + 1;
        // The 16 extra characters lie beyond the capacity told to the builder, so an overrun
        // changes the '#' at out[capacity] instead of foreign memory.
        std::vector<CHAR> out(capacity + 16, '#');
        INT r = jhd_BuildHeader(&main_, &linked_, &request_, out.data(), capacity);
        EXPECT_EQ('#', out[capacity]) << "written past the capacity";
        // The result is the length without the NUL. On failure the caller's text keeps its old
        // content, so the result has to be checked first.
        if (r >= 0)
            *text = std::string(out.data(), (size_t)r);
        return r;
    }
    std::unique_ptr<DocumentSettings> doc_;
    std::unique_ptr<DeviceSettings> dev_;
    HeaderRequest request_;
};

// A line that repeats the one just written is dropped, so the second COPIES line is missing, while
// the third appears because other lines came between. QTY is left out since perCopyTextFlag is 0,
// and %JOBATTR adds nothing while jobAttributes is 0.
TEST_F(HeaderTest, PlainTemplateWithRepeatsTestsAndValues)
{
    // Both lines share a text and differ in their test on item 7, the orientation. Operator 1 is
    // equality and the final 3 ends the group, so with orientation 2 only the landscape line
    // passes.
    MbdCondition portrait{0, 1, 7, mbd_Short(1), 3};
    MbdCondition landscape{0, 1, 7, mbd_Short(2), 3};
    ASSERT_EQ(0, Open(Model({Line("@PJL SET COPIES=", ITEM_DM_COPIES), Line("@PJL SET COPIES=", ITEM_DM_COPIES),
                             Line("@PJL SET PAPER=", ITEM_INSERT_PAPER_SIZE),
                             Line("@PJL SET ORIENTATION=", 0, "PORTRAIT", {portrait}),
                             Line("@PJL SET ORIENTATION=", 0, "LANDSCAPE", {landscape}), Line("%JOBATTR", 0, ""),
                             Line("@PJL SET USERNAME=", ITEM_HEADER_USER_NAME),
                             Line("@PJL SET QTY=", ITEM_PER_COPY_HEADER_TEXT), Line("@PJL SET COPIES=", ITEM_DM_COPIES),
                             Line("@PJL ENTER LANGUAGE=", 0, "KRDL")},
                            0)));
    Set(ITEM_DM_COPIES, ITEM_TYPE_SHORT, 3);
    Set(ITEM_INSERT_PAPER_SIZE, ITEM_TYPE_WORD, 9);
    Set(ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT, 2);
    std::string text;
    INT r = Build(&text);
    EXPECT_EQ(std::string(kUel) + "@PJL SET COPIES=3\n@PJL SET PAPER=A4\n@PJL SET ORIENTATION=LANDSCAPE\n"
                                  "@PJL SET USERNAME=alice\n@PJL SET COPIES=3\n@PJL ENTER LANGUAGE=KRDL\n",
              text);
    EXPECT_EQ((INT)text.size(), r);
    // Offset 0 means that no placeholder was written.
    EXPECT_EQ(0u, request_.bktpOffset);
}

TEST_F(HeaderTest, CapacityIsNeverPassed)
{
    ASSERT_EQ(0, Open(Model({Line("@PJL SET COPIES=", ITEM_DM_COPIES), Line("@PJL ENTER LANGUAGE=", 0, "KRDL")}, 0)));
    Set(ITEM_DM_COPIES, ITEM_TYPE_SHORT, 12);
    std::string whole;
    INT n = Build(&whole);
    ASSERT_GT(n, 0);
    struct Case {
        DWORD capacity;
        // The capacity has to include the NUL: n + 1 succeeds, n does not. Capacity 10 just holds
        // the 9-character exit sequence and its NUL, so it fails at the first line, and 5 fails
        // within the sequence itself.
        INT result;
    } cases[] = {{(DWORD)n + 1, n}, {(DWORD)n, JHD_E_FULL}, {(DWORD)n + 2, n}, {5, JHD_E_FULL}, {10, JHD_E_FULL}};
    for (const Case &c : cases) {
        std::string text;
        EXPECT_EQ(c.result, Build(&text, c.capacity)) << c.capacity;
        if (c.result > 0) {
            EXPECT_EQ(whole, text);
        }
    }
    std::vector<CHAR> out(64);
    EXPECT_EQ(JHD_E_COPY, jhd_BuildHeader(&main_, &linked_, &request_, nullptr, 64));
}

// Line breaks, escapes and quotes are removed from the job name, document name, per-copy text and
// account, so a value cannot end its own line. What follows a removed break stays as plain text:
// the job name becomes "ab@PJL Xc" on a single line.
TEST_F(HeaderTest, SettingTextsCannotInjectCommands)
{
    ASSERT_EQ(0, Open(Model({Line("@PJL SET JOBNAME=", ITEM_JOB_NAME), Line("@PJL SET DOC=", ITEM_HEADER_DOCUMENT_NAME),
                             Line("@PJL SET QTY=", ITEM_PER_COPY_HEADER_TEXT),
                             Line("@PJL SET USERNAME=", ITEM_HEADER_USER_NAME),
                             Line("@PJL SET ACCOUNT=", ITEM_ACCOUNT_STRING)},
                            JHF_LONG_DOCUMENT_NAME)));
    SetText(ITEM_JOB_NAME, u"ab\r\n@PJL X\x1b\"c");
    request_.documentName = u"d\"oc";
    // Without this flag the QTY line would be missing, as in the plain template test.
    request_.perCopyTextFlag = 1;
    std::strcpy(request_.perCopyText, "5\n@PJL RESET");
    // A user name with such characters is not stripped but replaced as a whole by UnknownUser.
    plt_SetSetting("user", "bob\"\x1b");
    SetText(ITEM_ACCOUNT_STRING, u"acc\r");
    std::string text;
    ASSERT_GT(Build(&text), 0);
    EXPECT_EQ(std::string(kUel) + "@PJL SET JOBNAME=ab@PJL Xc\n@PJL SET DOC=doc\n@PJL SET QTY=5@PJL RESET\n"
                                  "@PJL SET USERNAME=UnknownUser\n@PJL SET ACCOUNT=acc\n",
              text);
    // The account is consumed by the first header.
    ASSERT_GT(Build(&text), 0);
    EXPECT_EQ(std::string::npos, text.find("ACCOUNT"));
}

TEST_F(HeaderTest, AttributeModeWithJobAttributes)
{
    DWORD flags = JHF_ATTRIBUTE_LINES | JHF_NUP | JHF_HOST_ADDRESS;
    // The value already in quotes is not quoted twice. "@A=2" repeats the text and item of the
    // line just written and is dropped, although its attribute differs; the "@CPY=" line has an
    // item of its own and stays.
    ASSERT_EQ(0, Open(Model({Line("@PJL SET JOBATTR=", 0, "\"@A=1\""), Line("@PJL SET JOBATTR=", 0, "@A=2"),
                             Line("@PJL SET JOBATTR=", ITEM_DM_COPIES, "@CPY="), Line("%JOBATTR", 0, "")},
                            flags)));
    Set(ITEM_DM_COPIES, ITEM_TYPE_SHORT, 2);
    // The attribute holds a code, not the page count: 4 pages per sheet become @NUP=2.
    Set(ITEM_PAGES_PER_SHEET, ITEM_TYPE_BYTE, 4);
    // This makes the %JOBATTR line write the owner attribute.
    request_.jobAttributes = 1;
    std::string text;
    ASSERT_GT(Build(&text), 0);
    EXPECT_EQ(std::string(kUel) + "@PJL SET JOBATTR=\"@A=1\"\n@PJL SET JOBATTR=\"@CPY=2\"\n"
                                  "@PJL SET JOBATTR=\"@NUP=2\"\n@PJL SET JOBATTR=\"@HOSTADDR=192.0.2.10\"\n"
                                  "@PJL SET JOBATTR=\"@JOBOWNER=1,0,0,USER@HOST\"\n",
              text);
    // Pages per sheet 3: no N-up attribute, its line end stays; a failing host address is left out.
    Set(ITEM_PAGES_PER_SHEET, ITEM_TYPE_BYTE, 3);
    // The setting names the library function that is to fail; setting it again further down
    // replaces the first name.
    plt_SetSetting("brjobatr_fault", "DHGetVJCLStringOfHostAddress");
    ASSERT_GT(Build(&text), 0);
    EXPECT_NE(std::string::npos, text.find("\"@CPY=2\"\n\n@PJL SET JOBATTR=\"@JOBOWNER"));
    EXPECT_EQ(std::string::npos, text.find("HOSTADDR"));
    // A failing owner call ends the header.
    plt_SetSetting("brjobatr_fault", "DHGetVJCLStringOfJobOwnerStringFromUserHostName");
    EXPECT_EQ(JHD_E_ATTRIBUTE_LIBRARY, Build(&text));
}

// While bktpValue is 0 the builder writes 20 spaces and reports their position in bktpOffset; a
// known value is written directly. The placeholder appears although jobAttributes is 0.
TEST_F(HeaderTest, BktpPlaceholderOffsetAndValue)
{
    ASSERT_EQ(0, Open(Model({Line("@PJL JOB", 0, ""), Line("%JOBATTR", 0, "")}, JHF_BKTP)));
    Set(ITEM_LAYOUT_KIND, ITEM_TYPE_BYTE, 2);
    Set(ITEM_BOOKLET_KIND, ITEM_TYPE_BYTE, 1);
    Set(ITEM_BKTP_LINE_ON, ITEM_TYPE_FLAG, 1);
    std::string text;
    ASSERT_GT(Build(&text), 0);
    EXPECT_EQ(std::string(kUel) + "@PJL JOB\n" + std::string(20, ' ') + "\n", text);
    // 9 characters of exit sequence and 9 of "@PJL JOB" with its line end put the first space at
    // offset 18.
    EXPECT_EQ(18u, request_.bktpOffset);
    request_.bktpValue = 7;
    ASSERT_GT(Build(&text), 0);
    EXPECT_EQ(std::string(kUel) + "@PJL JOB\n@BKTP=7\n", text);
    // The request is used again, so the builder has to reset the offset; a leftover 18 would point
    // into finished text.
    EXPECT_EQ(0u, request_.bktpOffset);
}

// Without the long-name flag 12 characters pass and a 13th drops the whole line. With it the name
// is cut to 24, so the alphabet ends at "x". A name of blanks or with a tab also drops the line,
// while the header itself still succeeds.
TEST_F(HeaderTest, DocumentNameLengthRules)
{
    struct Case {
        DWORD flags;
        const char16_t *name;
        const char *line;  // null: dropped
    } cases[] = {
        {0, u"abcdefghijkl", "@PJL SET DOC=abcdefghijkl\n"},
        {0, u"abcdefghijklm", nullptr},
        {JHF_LONG_DOCUMENT_NAME, u"abcdefghijklm", "@PJL SET DOC=abcdefghijklm\n"},
        {JHF_LONG_DOCUMENT_NAME, u"abcdefghijklmnopqrstuvwxyz", "@PJL SET DOC=abcdefghijklmnopqrstuvwx\n"},
        {0, u"   ", nullptr},
        {0, u"tab\there", nullptr},
    };
    for (const Case &c : cases) {
        Close();
        ASSERT_EQ(0, Open(Model({Line("@PJL SET DOC=", ITEM_HEADER_DOCUMENT_NAME)}, c.flags)));
        request_.documentName = c.name;
        std::string text;
        ASSERT_GE(Build(&text), 0);
        EXPECT_EQ(std::string(kUel) + (c.line ? c.line : ""), text) << brtest::U8(c.name);
    }
}

// Template errors surface in the build: opening these models succeeds. Operator 9 is unknown, and
// the last case tests item 7, a SHORT, against a WORD, which is refused instead of converted.
TEST_F(HeaderTest, BadTemplatesAndBound)
{
    MbdCondition badOp{0, 9, 7, mbd_Short(1), 3};
    MbdCondition wrongType{0, 1, 7, mbd_Word(1), 3};
    struct Case {
        MbdHeaderLine line;
        INT result;
    } cases[] = {
        {Line("@PJL X", 0, nullptr), JHD_E_NO_ATTRIBUTE},
        {Line("@PJL X", 0, "", {badOp}), JHD_E_OPERATOR},
        {Line("@PJL X", 0, "", {wrongType}), JHD_E_TEST_TYPE},
    };
    for (const Case &c : cases) {
        Close();
        ASSERT_EQ(0, Open(Model({c.line}, 0)));
        std::string text;
        EXPECT_EQ(c.result, Build(&text));
    }
    Close();
    MbdModel m = Model({Line("@PJL X", 0, "")}, 0);
    // The line itself is valid, so the error can only come from the zero bound.
    mbd_SetNumber(m.main, 2, 0);
    ASSERT_EQ(0, Open(m));
    EXPECT_EQ(JHD_E_SIZE_BOUND, jhd_GetHeaderSize(&main_, &linked_));
}

TEST_F(HeaderTest, ChainedTestsGroupsAndOperators)
{
    // Item 7 (SHORT) holds 2, item 410 (WORD) holds 9.
    auto T = [](WORD item, BYTE op, MbdValue v, BYTE comb) { return MbdCondition{0, op, item, v, comb}; };
    // The last field joins a test to the next: 1 is and, 2 is or, 3 ends the group. One group that
    // holds is enough, so a failed group passes control to the next. Without an end mark, a failed
    // "and" lets the following test decide: orientation 3 fails but paper 9 matches, so the line
    // is written. With nothing after the failure it is not. For operator 3 the operand stands on
    // the left: 10 > 9 holds, 9 > 9 does not.
    struct Case {
        const char *what;
        std::vector<MbdCondition> tests;
        bool written;
    } cases[] = {
        {"A or B, end; A holds", {T(7, 1, mbd_Short(2), 2), T(7, 1, mbd_Short(5), 3)}, true},
        {"A or B, end; B holds", {T(7, 1, mbd_Short(5), 2), T(7, 1, mbd_Short(2), 3)}, true},
        {"A or B, end; neither", {T(7, 1, mbd_Short(5), 2), T(7, 1, mbd_Short(6), 3)}, false},
        {"A or B end, C end; only C", {T(7, 1, mbd_Short(5), 2), T(7, 1, mbd_Short(6), 3), T(410, 1, mbd_Word(9), 3)},
         true},
        {"A and B, B fails, no end, then C", {T(7, 1, mbd_Short(2), 1), T(7, 1, mbd_Short(3), 1),
                                              T(410, 1, mbd_Word(9), 1)}, true},
        {"A and B, B fails, no end", {T(410, 1, mbd_Word(9), 1), T(7, 1, mbd_Short(3), 1)}, false},
        {"operand greater than the WORD", {T(410, 3, mbd_Word(10), 3)}, true},
        {"operand not greater", {T(410, 3, mbd_Word(9), 3)}, false},
        {"less or equal", {T(410, 6, mbd_Word(9), 3)}, true},
        {"operator 7 as equal", {T(410, 7, mbd_Word(9), 3)}, true},
        {"signed SHORT", {T(7, 5, mbd_Short(-1), 3)}, true},
    };
    for (const Case &c : cases) {
        Close();
        ASSERT_EQ(0, Open(Model({Line("@PJL X", 0, "", c.tests)}, 0)));
        Set(ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT, 2);
        Set(ITEM_INSERT_PAPER_SIZE, ITEM_TYPE_WORD, 9);
        std::string text;
        ASSERT_GE(Build(&text), 0) << c.what;
        EXPECT_EQ(std::string(kUel) + (c.written ? "@PJL X\n" : ""), text) << c.what;
    }
}

TEST_F(HeaderTest, FlaggedLinesOnlyWhileItem336IsSet)
{
    MbdHeaderLine flagged = Line("@PJL B", 0, "");
    // In mode 0 flagged and plain lines are both written; in mode 1 only the flagged ones remain
    // after the exit sequence.
    flagged.flags = 1;
    ASSERT_EQ(0, Open(Model({Line("@PJL A", 0, ""), Line("@PJL A", 0, ""), flagged, Line("@PJL C", 0, "")}, 0)));
    std::string text;
    ASSERT_GT(Build(&text), 0);
    EXPECT_EQ(std::string(kUel) + "@PJL A\n@PJL B\n@PJL C\n", text);
    Set(ITEM_HEADER_MODE, ITEM_TYPE_BYTE, 1);
    ASSERT_GT(Build(&text), 0);
    EXPECT_EQ(std::string(kUel) + "@PJL B\n", text);
}

TEST_F(HeaderTest, SpecialValues)
{
    ASSERT_EQ(0, Open(Model({Line("@PJL SET COPIES=", ITEM_DM_COPIES), Line("@PJL SET TRAYS=", ITEM_INSERT_PAGE_FIRST),
                             Line("@PJL SET STAPLE=", ITEM_BKTP_LINE_ON),
                             Line("@PJL SET PERCOPY=", ITEM_PER_COPY_HEADER_TEXT),
                             Line("@PJL SET CODE=", ITEM_BOX_NUMBER), Line("@PJL SET EDGE=", ITEM_FEED_EDGE)},
                            JHF_COPIES_RULE)));
    Set(ITEM_DM_COPIES, ITEM_TYPE_SHORT, 4);
    Set(ITEM_DM_COLLATE, ITEM_TYPE_SHORT, 1);
    // Under JHF_COPIES_RULE collating makes the header say 1 although 4 copies are set. The second
    // build changes collation but keeps the stream version, and the 4 returns.
    Set(ITEM_STREAM_VERSION, ITEM_TYPE_DWORD, 0x1010903);
    // The pages 30, 7, 30, 1 and 9999 come out as "7:30": sorted, without the duplicate, and
    // without 1 and 9999.
    Set(ITEM_INSERT_PAGE_FIRST, ITEM_TYPE_WORD, 30);
    Set(ITEM_INSERT_PAGE_FIRST + 1, ITEM_TYPE_WORD, 7);
    Set(ITEM_INSERT_PAGE_FIRST + 2, ITEM_TYPE_WORD, 30);
    Set(ITEM_INSERT_PAGE_FIRST + 3, ITEM_TYPE_WORD, 1);
    Set(ITEM_INSERT_PAGE_FIRST + 4, ITEM_TYPE_WORD, 9999);
    Set(ITEM_BKTP_LINE_ON, ITEM_TYPE_FLAG, 1);
    // The code is written as a number, so the leading zeros are lost.
    SetText(ITEM_BOX_NUMBER, u"0042");
    Set(ITEM_FEED_EDGE, ITEM_TYPE_BYTE, 2);
    std::string text;
    ASSERT_GT(Build(&text), 0);
    EXPECT_EQ(std::string(kUel) + "@PJL SET COPIES=1\n@PJL SET TRAYS=7:30\n@PJL SET STAPLE=ON\n"
                                  "@PJL SET CODE=42\n@PJL SET EDGE=LEF\n",
              text);
    Set(ITEM_DM_COLLATE, ITEM_TYPE_SHORT, 0);
    Set(ITEM_BKTP_LINE_ON, ITEM_TYPE_FLAG, 0);
    ASSERT_GT(Build(&text), 0);
    EXPECT_NE(std::string::npos, text.find("COPIES=4\n"));
    EXPECT_NE(std::string::npos, text.find("STAPLE=OFF\n"));
}

// Entries count from 0, so three recipients allow indexes 0 to 2. {2, 1} runs backwards, and {0,
// 3} and {3, 3} reach past the end; all must fail with JHD_E_SPECIAL.
TEST_F(HeaderTest, FaxRangesAreChecked)
{
    MbdModel m = Model({Line("%JOBATTR", 0, "")}, 0);
    mbd_SetNumber(m.main, 23, 1);
    mbd_SetNumber(m.main, 24, 2);
    mbd_SetNumber(m.main, 25, 100);
    ASSERT_EQ(0, Open(m));
    Set(ITEM_FAX_RECIPIENT_COUNT, ITEM_TYPE_WORD, 3);
    BYTE list[16] = {};
    struct Case {
        WORD first, last;
    } cases[] = {{2, 1}, {0, 3}, {3, 3}};
    for (const Case &c : cases) {
        FaxEntryRange range{c.first, c.last, list};
        request_.faxEntries = &range;
        std::string text;
        EXPECT_EQ(JHD_E_SPECIAL, Build(&text)) << c.first << "-" << c.last;
    }
    // The pointer still refers to the loop's last range, whose lifetime is over, so it must be
    // cleared before the next build.
    request_.faxEntries = nullptr;
    std::string text;
    // Without a range there is no range error, and only the 9 characters of the exit sequence are
    // written.
    EXPECT_EQ(9, Build(&text));
}

} // namespace
