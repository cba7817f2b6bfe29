// Constraint messages: value and number texts, user paper sizes in each unit,
// the lines of conflicts and changes, and each message step with its exact
// texts and buttons and the user's answer deciding the next step.
#include "cst_message.h"

#include "ddd_testing.h"
#include "driver_install.h"
#include "plt/user.h"
#include "utl.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using namespace dddtest;
using brtest::W;

// Each template opens with its own short tag, so an expected text shows which string was picked
// and where each argument landed. String 705, filled with a setting, its value, the conflict lines
// and the change lines, gives "Q Paper size=Letter:|Source:Lower/|Paper size:A4". The lines
// themselves come from 706.
const std::map<UINT, std::u16string> kStrings = {
    {265, u"Caption"},
    {305, u" (each)"},
    {306, u"(empty)"},
    {700, u"R %1s %2s..%3s"},
    {701, u"W %1s=%2s:%3s"},
    {703, u"%1s x %2s mm"},
    {704, u" [%1d-%2d x %3d-%4d]"},
    {705, u"Q %1s=%2s:%3s/%4s"},
    {706, u"|%1s:%2s"},
    {707, u"%1s is %2s"},
    {708, u"V %1s=%2s"},
    {710, u"C %1s:%2s"},
    {711, u"N%1s"},
    {712, u"A%1s"},
    {724, u"w %1s:%2s"},
    {725, u"q %1s:%2s/%3s"},
    {4733, u"v %1s=%2s"},
    {5146, u"1033"},
    {9247, u"%1s x %2s in"},
};

MbdOption Choice(const std::string &name, const MbdValue &value)
{
    MbdOption o;
    o.name = mbd_Text(name);
    o.value = value;
    return o;
}

// The ids only refer to options and rules. The caller must add the entries under the same ids to
// the model, as MessageModel does.
MbdFeature Feature(const std::string &name, std::vector<WORD> options, std::vector<WORD> rules = {})
{
    MbdFeature f;
    f.name = mbd_Text(name);
    f.optionIds = options;
    f.ruleList7 = rules;
    return f;
}

// Paper size (A4 9, Letter 1), source (Upper 1, Lower 2), copies, a hidden
// setting 14; rule 1: source Lower (group end) sets the paper to A4.
MbdModel MessageModel()
{
    MbdModel m = BaseModel();
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 8, Feature("Paper size", {101, 102}, {1}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 101, Choice("A4", mbd_Short(9)));
    // The line feed lets ValueTexts check that only "Letter" is shown.
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 102, Choice("Letter\nwide", mbd_Short(1)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 13, Feature("Source", {111, 112}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 111, Choice("Upper", mbd_Short(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 112, Choice("Lower", mbd_Short(2)));
    // With no options to look up, the value text is the number itself, so 3 copies read "3".
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 12, Feature("Copies", {}));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 14, Feature("!Quality", {121}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 121, Choice("Fine", mbd_Short(0)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 346, Feature("Private", {}));
    MbdRule rule;
    rule.subject = MbdCondition{0, 0, 8, mbd_Short(1), 0};
    rule.text = mbd_Text("rule");
    rule.conditions = {MbdCondition{0, 0, 13, mbd_Short(2), 3}};
    rule.actions = {MbdCondition{0, 0, 8, mbd_Short(9), 0}};
    mbd_Add(m, DDD_T_RULE7, 1, rule);
    // Rule 2 repeats rule 1 except for its flags. The notice test passes both ids and expects a
    // single Paper size line.
    rule.flags = 9;
    mbd_Add(m, DDD_T_RULE7, 2, rule);
    return m;
}

// File-level state, because the units callback is a plain function with no place for a fixture
// pointer. Tests also pass g_units straight to the formatting calls. SetUp resets both variables,
// so a test may change them freely.
INT g_units[2] = {0, 0};
bool g_haveUnits = true;

// Both options are filled in even when the call reports failure, so a caller has to go by the
// return value.
INT TestUnits(HWND, INT options[2])
{
    options[0] = g_units[0];
    options[1] = g_units[1];
    return g_haveUnits;
}

class CstMessage : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "brennamod.dll"));
        InstallStrings(kStrings);
        // Takes a reference on the settings library, which the loop in TearDown gives back.
        itm_LoadSettingsLibrary((HMODULE)(ULONG_PTR)0x10);
        doc_ = std::make_unique<DocumentSettings>();
        dev_ = std::make_unique<DeviceSettings>();
        memset(doc_.get(), 0, sizeof(DocumentSettings));
        memset(dev_.get(), 0, sizeof(DeviceSettings));
        Write(MessageModel());
        // The session is opened by path, so the model has to be written first.
        context_.session = ddd_OpenSessionForPath(WinPath("model.ddd").c_str());
        ASSERT_NE(context_.session, nullptr);
        context_.document = doc_.get();
        context_.device = dev_.get();
        // These values are what the expected texts rest on. Source 2 (Lower) fulfils the condition
        // of rule 1 and gives the "|Source:Lower" line, and 3 copies give "|Copies:3".
        itm_SetTypedValue(doc_.get(), dev_.get(), ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, 2);
        itm_SetTypedValue(doc_.get(), dev_.get(), ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 9);
        itm_SetTypedValue(doc_.get(), dev_.get(), ITEM_DM_COPIES, ITEM_TYPE_SHORT, 3);
        g_units[0] = g_units[1] = 0;
        g_haveUnits = true;
        cst_SetUnitOptionsSource(TestUnits);
        // The log and the queued answers outlive a single test, so leftovers would upset the box
        // counts and the steps.
        plt_ClearMessageBoxLog();
        plt_ClearMessageBoxAnswers();
    }
    void TearDown() override
    {
        cst_SetUnitOptionsSource(nullptr);
        // TearDown also runs after a failed ASSERT in SetUp, when the session may still be null.
        if (context_.session)
            ddd_CloseSession(context_.session);
        // Unloads until the count is zero, not just once, so references taken during a test do not
        // reach the next one.
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        ModelFixture::TearDown();
    }
    // Writes a resource module of these strings under the name the module paths give.
    void InstallStrings(const std::map<UINT, std::u16string> &strings, const std::string &as = "")
    {
        std::string name = as;
        if (name.empty()) {
            WCHAR path[MAX_PATH + 1];
            ASSERT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
            name = brtest::U8(path);
            // Keeps what follows the last backslash. If there is none, npos + 1 wraps to 0 and the
            // whole name stays.
            name = name.substr(name.rfind('\\') + 1);
        }
        MbdBytes bytes = mbd_BuildResourceFile(strings);
        // The string is built from a begin and end pair because the resource bytes can contain
        // zeros, which would cut short a string made from a plain pointer.
        ASSERT_TRUE(brtest::WriteDriverFile(name, std::string(bytes.begin(), bytes.end())));
    }
    HMODULE Module() { return utl_GetResourceModule(); }
    std::u16string Value(WORD item, const void *value, INT withRanges = 0)
    {
        WCHAR text[CST_VALUE_CHARS];
        if (!cst_FormatValueText(withRanges, Module(), &context_, text, item, value, g_units))
            return u"<none>";
        return text;
    }

    std::unique_ptr<DocumentSettings> doc_;
    std::unique_ptr<DeviceSettings> dev_;
    // Holds plain pointers into doc_ and dev_, which own the memory. The session in it is closed
    // by TearDown.
    ConstraintContext context_ = {};
};

TEST_F(CstMessage, RightToLeftOnlyForThoseLanguages)
{
    // Besides ids that match and one that does not, the cases cover an empty string, a missing
    // string and "10", the shared start of the other ids, which would catch a comparison of
    // leading digits only.
    struct Case {
        const char *file;
        const char16_t *language;  // null: no string 5146
        INT rtl;
    } cases[] = {{"l1.dll", u"1037", 1}, {"l2.dll", u"1025", 1}, {"l3.dll", u"1033", 0},
                 {"l4.dll", u"", 0},     {"l5.dll", nullptr, 0}, {"l6.dll", u"10", 0}};
    for (const Case &c : cases) {
        std::map<UINT, std::u16string> strings = {{265, u"Caption"}};
        if (c.language)
            strings[5146] = c.language;
        InstallStrings(strings, c.file);
        HMODULE module = LoadLibraryExW(WinPath(c.file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << c.file;
        EXPECT_EQ(cst_IsRtlLanguage(module), c.rtl) << c.file;
        // The right-to-left flags are added to the caller's icon flag. For other languages the
        // flags come back unchanged.
        EXPECT_EQ(cst_BoxFlags(module, MB_ICONWARNING),
                  c.rtl ? (UINT)(MB_ICONWARNING | MB_RIGHT | MB_RTLREADING) : (UINT)MB_ICONWARNING);
        FreeLibrary(module);
    }
    EXPECT_EQ(cst_IsRtlLanguage(nullptr), 0);
}

TEST_F(CstMessage, NumbersByTypeAndDivisor)
{
    // The divisor sets how many decimals appear, with zeros filled in: 5 over 1000 gives "0.005",
    // and -105 over 100 gives "-1.05". A whole flag of 1 drops the fraction, leaving "-1". The
    // type decides the sign, so the bits of -1 read as a DWORD give 4294967295.
    struct Case {
        WORD type;
        INT value;
        DWORD divisor;
        INT whole;
        const char16_t *text;  // null: refused
    } cases[] = {
        {ITEM_TYPE_SHORT, -105, 100, 0, u"-1.05"}, {ITEM_TYPE_SHORT, 105, 100, 0, u"1.05"},
        {ITEM_TYPE_SHORT, -105, 100, 1, u"-1"},    {ITEM_TYPE_INT, 5, 1000, 0, u"0.005"},
        {ITEM_TYPE_INT, 1234, 10, 0, u"123.4"},    {ITEM_TYPE_WORD, 7, 1, 0, u"7"},
        {ITEM_TYPE_SHORT, -3, 1, 0, u"-3"},        {ITEM_TYPE_DWORD, -1, 1, 0, u"4294967295"},
        {ITEM_TYPE_FLOAT, 1, 1, 0, nullptr},       {ITEM_TYPE_LOGFONT, 1, 1, 0, nullptr},
    };
    for (const Case &c : cases) {
        WCHAR text[32];
        // The value is passed by address as an INT even for 16-bit types. In little-endian order
        // the low half comes first, so a 16-bit read of -105 still yields -105.
        INT v = c.value;
        INT ok = cst_FormatScaledNumber(text, 32, c.type, &v, c.divisor, c.whole);
        EXPECT_EQ(ok, c.text ? 1 : 0) << c.value;
        // The buffer is not initialised, so it is read only after a success.
        if (ok && c.text) {
            EXPECT_EQ(std::u16string(text), c.text) << c.value;
        }
    }
    WCHAR small[5];
    INT v = -105;
    EXPECT_EQ(cst_FormatScaledNumber(small, 5, ITEM_TYPE_SHORT, &v, 100, 0), 0);  // "-1.05" needs 6
    WCHAR fits[6];
    EXPECT_EQ(cst_FormatScaledNumber(fits, 6, ITEM_TYPE_SHORT, &v, 100, 0), 1);
    v = 1205;
    // "120.5" is five characters plus the terminator, which fills the buffer exactly.
    EXPECT_EQ(cst_FormatNumberText(fits, 6, ITEM_TYPE_SHORT, &v, 10), 1);
    EXPECT_EQ(std::u16string(fits), u"120.5");
}

TEST_F(CstMessage, UserPaperInEachUnit)
{
    itm_SetTypedValue(doc_.get(), dev_.get(), ITEM_USER_PAPER_WIDTH, ITEM_TYPE_WORD, 2100);
    itm_SetTypedValue(doc_.get(), dev_.get(), ITEM_USER_PAPER_HEIGHT, ITEM_TYPE_WORD, 2970);
    // Sizes are stored in tenths of a millimetre, so 2100 is 210 mm. In inches, 2100 / 254 =
    // 8.2677 is rounded to 8.27. With the second option set the last digit is then cut, not
    // rounded: 8.27 gives 8.2 and 11.69 gives 11.6.
    struct Case {
        INT inch, tens;
        const char16_t *text;
    } cases[] = {{0, 0, u"210 x 297 mm"}, {1, 0, u"8.27 x 11.69 in"}, {1, 1, u"8.2 x 11.6 in"}};
    for (const Case &c : cases) {
        INT units[2] = {c.inch, c.tens};
        WCHAR text[64];
        ASSERT_EQ(cst_FormatUserPaperSize(Module(), &context_, 0, units, text, 64), 1);
        EXPECT_EQ(std::u16string(text), c.text);
    }
    ValueSlot name{};
    name.pointer = (void *)u"Mine";
    // itm_SetValue reports success with 0, whereas the cst_ formatting calls return 1.
    ASSERT_EQ(itm_SetValue(ITEM_USER_PAPER_NAME, doc_.get(), dev_.get(), ITEM_TYPE_STRING, 10, &name), 0);
    WORD custom = PAPER_CODE_USER_FIRST;
    // A user paper reads as its stored name followed by its size, here in millimetres because both
    // unit options are 0.
    EXPECT_EQ(Value(ITEM_DM_PAPER_SIZE, &custom), u"Mine 210 x 297 mm");
}

TEST_F(CstMessage, ValueTexts)
{
    WORD letter = 1, lower = 2;
    SHORT copies = 12;
    EXPECT_EQ(Value(ITEM_DM_PAPER_SIZE, nullptr), u"Paper size");
    EXPECT_EQ(Value(ITEM_DM_PAPER_SIZE, &letter), u"Letter");  // cut at the line feed
    EXPECT_EQ(Value(ITEM_DM_DEFAULT_SOURCE, &lower), u"Lower");
    EXPECT_EQ(Value(ITEM_DM_COPIES, &copies), u"12");
    // 77 is neither of the two Source options, so the formatter refuses it and does not fall back
    // to printing the number.
    WORD unknown = 77;
    EXPECT_EQ(Value(ITEM_DM_DEFAULT_SOURCE, &unknown), u"<none>");
}

TEST_F(CstMessage, ItemLinesLeaveOutPrivateItemsAndRepeats)
{
    WORD listed[CST_LISTED_MAX + 1] = {0};
    WCHAR text[512] = {0};
    // The list ends at the 0. Copies appears twice on purpose and must give one line.
    const WORD items[] = {ITEM_AT_600_DPI,
                          ITEM_DM_COPIES,
                          ITEM_PRINT_MODE,
                          ITEM_DM_RESOLUTION_PAIR,
                          ITEM_DM_COPIES,
                          ITEM_DM_DEFAULT_SOURCE,
                          0};
    ASSERT_EQ(cst_ListItemLines(Module(), &context_, items, 0, listed, g_units, text, 512), 1);
    EXPECT_EQ(std::u16string(text), u"|Copies:3|Source:Lower");
    EXPECT_EQ(cst_IsListed(listed, ITEM_DM_RESOLUTION_PAIR), 1) << "a hidden name gives no line but counts as listed";
    EXPECT_EQ(cst_IsListed(listed, ITEM_AT_600_DPI), 0);
    // A list that holds twenty ids takes no more.
    WORD full[CST_LISTED_MAX + 1] = {0};
    // Ids 21 to 25 must be dropped, so that the last word of the array stays 0 and still ends the
    // list.
    for (WORD id = 1; id <= 25; ++id)
        cst_AddToZeroList(full, id);
    EXPECT_EQ(cst_IsListed(full, ITEM_DM_PRINT_QUALITY), 1);
    EXPECT_EQ(cst_IsListed(full, ITEM_DM_Y_RESOLUTION), 0);
}

TEST_F(CstMessage, ConflictStepsWithTextsButtonsAndAnswers)
{
    ConstraintResult *result = cst_NewResult();
    ASSERT_NE(result, nullptr);
    // The message code finds its lines through this id: rule 1's condition gives "Source:Lower"
    // and its action gives "Paper size:A4".
    cst_AppendRuleId(0, result, 1);
    WORD letter = 1;
    FeatureChange change = {ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, &letter};
    HWND owner = (HWND)(ULONG_PTR)0x1234;
    // The code picks the template and buttons, and the answer picks the step. Codes 3 and 8 ask
    // the same question and agree on OK (step 9), but Cancel leads to 3 for the first and 10 for
    // the second.
    struct Case {
        SHORT code;
        int answer;  // 0: no box expected
        WORD step;
        const char16_t *text;
        UINT type;
    } cases[] = {
        {2, IDOK, 3, u"W Paper size=Letter:|Source:Lower", MB_ICONWARNING},
        {3, IDOK, 9, u"Q Paper size=Letter:|Source:Lower/|Paper size:A4", MB_OKCANCEL | MB_ICONINFORMATION},
        {3, IDCANCEL, 3, u"Q Paper size=Letter:|Source:Lower/|Paper size:A4", MB_OKCANCEL | MB_ICONINFORMATION},
        {8, IDOK, 9, u"Q Paper size=Letter:|Source:Lower/|Paper size:A4", MB_OKCANCEL | MB_ICONINFORMATION},
        {8, IDCANCEL, 10, u"Q Paper size=Letter:|Source:Lower/|Paper size:A4", MB_OKCANCEL | MB_ICONINFORMATION},
        {7, IDOK, 10, u"C Paper size:|Source:Lower", MB_ICONWARNING},
        {10, IDOK, 3, u"V Paper size=Letter", MB_ICONWARNING},
        {13, IDOK, 3, u"v Paper size=Letter", MB_ICONWARNING},
        {5, 0, 3, nullptr, 0},  // no rule condition names a position: no question, rejected
        {0, 0, 9, nullptr, 0},  {4, 0, 9, nullptr, 0},  {9, 0, 9, nullptr, 0},
        {1, 0, 1, nullptr, 0},  {6, 0, 1, nullptr, 0},  {14, 0, 1, nullptr, 0},
    };
    for (const Case &c : cases) {
        plt_ClearMessageBoxLog();
        if (c.answer)
            plt_PushMessageBoxAnswer(c.answer);
        result->code = c.code;
        EXPECT_EQ(cst_ShowConflictMessage(owner, &context_, &change, nullptr, nullptr, result), c.step) << c.code;
        std::vector<PltMessageBox> boxes = plt_MessageBoxLog();
        ASSERT_EQ(boxes.size(), c.text ? 1u : 0u) << c.code;
        if (c.text) {
            EXPECT_EQ(boxes[0].text, c.text) << c.code;
            EXPECT_EQ(boxes[0].caption, u"Caption");
            EXPECT_EQ(boxes[0].type, c.type) << c.code;
            EXPECT_EQ(boxes[0].owner, 0x1234u);
        }
        // Drops an answer that was not used, so it cannot decide the next case.
        plt_ClearMessageBoxAnswers();
    }
    // Without the sheet's unit options no box is built.
    g_haveUnits = false;
    plt_ClearMessageBoxLog();
    // Code 3 asked a question above, so the missing box here is due to the units alone.
    result->code = 3;
    EXPECT_EQ(cst_ShowConflictMessage(owner, &context_, &change, nullptr, nullptr, result), 1);
    EXPECT_TRUE(plt_MessageBoxLog().empty());
    cst_FreeResult(result);
}

TEST_F(CstMessage, RuleMessagesWithoutValueAndWithExtraLines)
{
    ConstraintResult *result = cst_NewResult();
    cst_AppendRuleId(0, result, 1);
    // A null value selects the lower-case templates 724 and 725, which have no place for a value.
    FeatureChange change = {ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, nullptr};
    // The builder allocates the text and the caller releases it with GlobalFree, once for each
    // successful call.
    WCHAR *text = nullptr;
    ASSERT_EQ(cst_BuildRuleConflictMessage(&text, Module(), &context_, &change, result, 0, TEXT("+x"), TEXT("+y"),
                                           g_units),
              1);
    EXPECT_EQ(std::u16string(text), u"w Paper size:|Source:Lower+x");
    GlobalFree(text);
    // The flag 1 adds the change lines. The first extra text follows the conflict lines and the
    // second follows the change lines, whereas with 0 above "+y" did not appear.
    ASSERT_EQ(cst_BuildRuleConflictMessage(&text, Module(), &context_, &change, result, 1, TEXT("+x"), TEXT("+y"),
                                           g_units),
              1);
    EXPECT_EQ(std::u16string(text), u"q Paper size:|Source:Lower+x/|Paper size:A4+y");
    GlobalFree(text);
    // The condition no longer holds: no conflict lines.
    itm_SetTypedValue(doc_.get(), dev_.get(), ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, 1);
    ASSERT_EQ(cst_BuildRuleConflictMessage(&text, Module(), &context_, &change, result, 0, nullptr, nullptr,
                                           g_units),
              1);
    EXPECT_EQ(std::u16string(text), u"w Paper size:");
    GlobalFree(text);
    cst_FreeResult(result);
}

TEST_F(CstMessage, NoticeChangedSettingsAndRange)
{
    ConstraintResult *result = cst_NewResult();
    cst_AppendRuleId(0, result, 1);
    cst_AppendRuleId(0, result, 2);
    HWND owner = (HWND)(ULONG_PTR)0x99;
    // A notice lists what the rules change, not the conditions behind it, and leads to step 4.
    EXPECT_EQ(cst_ShowNoticeList(owner, &context_, result), 4);
    std::vector<PltMessageBox> boxes = plt_MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"N|Paper size:A4");
    EXPECT_EQ(boxes[0].type, (UINT)MB_ICONINFORMATION);
    cst_FreeResult(result);

    // This list has no closing 0, since its length is passed as a count.
    const WORD items[] = {12, 13};
    struct Case {
        int answer;
        WORD count;
        WORD step;
        size_t boxes;
    } cases[] = {{IDOK, 2, 0, 1}, {IDCANCEL, 2, 8, 1}, {IDOK, 0, 1, 0}};
    for (const Case &c : cases) {
        plt_ClearMessageBoxLog();
        // The case with count 0 shows no box and leaves its answer queued, so the queue is emptied
        // before each push.
        plt_ClearMessageBoxAnswers();
        plt_PushMessageBoxAnswer(c.answer);
        EXPECT_EQ(cst_ShowChangedSettings(owner, context_.session, doc_.get(), dev_.get(), items, c.count), c.step);
        boxes = plt_MessageBoxLog();
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes[0].text, u"A|Copies:3|Source:Lower");
            EXPECT_EQ(boxes[0].type, (UINT)(MB_OKCANCEL | MB_ICONINFORMATION));
        }
    }
    const WORD privateOnly[] = {ITEM_AT_600_DPI};
    // A list with only a private item gives step 0, the same as OK, whereas an empty list gives 1.
    EXPECT_EQ(cst_ShowChangedSettings(owner, context_.session, doc_.get(), dev_.get(), privateOnly, 1), 0);

    plt_ClearMessageBoxLog();
    SHORT low = 1, high = 999;
    // Without an info record the name comes from the item, and a divisor of 1 prints the limits as
    // they are.
    EXPECT_EQ(
        cst_ShowRangeError(owner, &context_, 1, 0, ITEM_DM_COPIES, nullptr, ITEM_TYPE_SHORT, &low, &high, g_units), 0);
    RangeErrorInfo info = {};
    lstrcpyW(info.text, TEXT("Width"));
    INT lowInt = 1000, highInt = 21590;
    // Here the name comes from the info record and the item is 0. The divisor of 100 turns 1000
    // into "10.00" and 21590 into "215.90", keeping the closing zeros.
    EXPECT_EQ(cst_ShowRangeError(owner, &context_, 100, 0, 0, &info, ITEM_TYPE_INT, &lowInt, &highInt, g_units), 0);
    boxes = plt_MessageBoxLog();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"R Copies 1..999");
    EXPECT_EQ(boxes[1].text, u"R Width 10.00..215.90");
    EXPECT_EQ(boxes[1].type, (UINT)MB_ICONWARNING);
}

} // namespace
