// The checks a sheet opens with: settings another model or an old driver left
// are repaired in the sheet's copy and reported once; user papers whose stored
// margins no longer fit are reset; the margin-fit test of the margin dialogs.
#include "cst_testing.h"
#include "ui_exports_testing.h"

#include "ui_checks.h"

#include "dmv.h"
#include "sto_margin.h"
#include "utl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// These tests run the checks made when a sheet opens against settings held in memory, and look at
// three results: the answer, the repaired values and the warning text. ChecksTest loads the
// settings of an administrator context and calls the model check, the margin-fit test and the
// whole opening sequence on them. ChecksOnBuiltModel instead builds a small model and its strings,
// so that the order of forced changes and the exact wording are known. In both, a test first puts
// settings into the document and device blocks, then runs a check that works on these same blocks,
// then reads them back.
class ChecksTest : public exportstests::AdminFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the load below uses its admin_ and session_.
        AdminFixture::SetUp();
        ASSERT_TRUE(ui_LoadCurrentSettings(admin_, session_, document_.get(), device_.get(), nullptr, ITEM_OP_CHECK));
        resources_ = utl_LoadResourceModule();
        ASSERT_NE(resources_, nullptr);
    }
    // The record points at the fixture's own blocks, not at copies, so what a check repairs
    // through it shows up in the next Get.
    ConstraintContext Record()
    {
        return {session_, document_.get(), device_.get()};
    }
    // Reads the item first only to learn its type, then overwrites the slot's raw value and stores
    // it under that type. A failed ASSERT leaves just this helper, so the calling test runs on
    // with the old value.
    void Set(WORD item, ULONGLONG value)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        ASSERT_EQ(itm_GetValue(item, document_.get(), device_.get(), &type, &size, &slot), ITM_STATUS_OK) << item;
        slot.raw = value;
        ASSERT_TRUE(itm_SetItemValue(item, document_.get(), device_.get(), -1, type, &slot)) << item;
    }
    void SetText(WORD item, const char16_t *text)
    {
        ValueSlot slot;
        slot.pointer = (void *)text;
        ASSERT_TRUE(itm_SetItemValue(item, document_.get(), device_.get(), -1, ITEM_TYPE_STRING, &slot)) << item;
    }
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // The type found by the read decides how the slot is turned into an INT.
    INT Get(WORD item)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        EXPECT_EQ(itm_GetValue(item, document_.get(), device_.get(), &type, &size, &slot), ITM_STATUS_OK) << item;
        return itm_ReadIntValue(type, &slot);
    }

    HMODULE resources_ = nullptr;
    std::unique_ptr<DocumentSettings> document_ = std::make_unique<DocumentSettings>();
    std::unique_ptr<DeviceSettings> device_ = std::make_unique<DeviceSettings>();
    const INT units_[2] = {0, 0};
};

TEST_F(ChecksTest, TheModelCheckRepairsAndReportsWhatTheModelCannotTake)
{
    // Read before any case changes the paper, since the first two cases expect exactly this value
    // afterwards.
    INT defaultPaper = Get(ITEM_DM_PAPER_SIZE);
    struct Case {
        // Worded as the failure, so that the trace of a failing case says what went wrong.
        const char *name;
        std::function<void()> make;
        INT answer;
        WORD item;     // a setting the repair must have changed
        INT expected;  // to this
    } cases[] = {
        {"settings the model takes are changed or reported", [] {}, UI_CHECK_NOTHING, ITEM_DM_PAPER_SIZE, defaultPaper},
        {"a paper the model lacks is kept or not reported", [&] { Set(ITEM_DM_PAPER_SIZE, 4321); }, UI_CHECK_CHANGED,
         ITEM_DM_PAPER_SIZE, defaultPaper},
        // A job type that needs a user id goes back to a normal job, and the
        // warning names the job type by the samples' feature.
        {"a secure job without a user id stays secure or is not reported",
         [&] {
             Set(ITEM_JOB_TYPE, 1);
             SetText(ITEM_USER_ID, u"");
         },
         UI_CHECK_CHANGED, ITEM_JOB_TYPE, 0},
        {"a sample job without a user id stays a sample or is not reported",
         [&] {
             Set(ITEM_JOB_TYPE, 2);
             SetText(ITEM_USER_ID, u"");
         },
         UI_CHECK_CHANGED, ITEM_JOB_TYPE, 0},
        {"a secure job with its user id is changed",
         [&] {
             // The same job type as in the first secure case, now with a user id. It must stay 1,
             // which shows that the missing id causes the repair and not the job type itself.
             Set(ITEM_JOB_TYPE, 1);
             SetText(ITEM_USER_ID, u"alice");
         },
         UI_CHECK_NOTHING, ITEM_JOB_TYPE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the settings afresh for each case; otherwise the paper 4321 or a job type from one
        // case would still be in the blocks for the next.
        ASSERT_TRUE(ui_LoadCurrentSettings(admin_, session_, document_.get(), device_.get(), nullptr, ITEM_OP_CHECK));
        c.make();
        ConstraintContext record = Record();
        WCHAR *text = nullptr;
        // 711 is the string that heads the list of changes. The text is handed back through the
        // last argument and is expected only with UI_CHECK_CHANGED.
        EXPECT_EQ(ui_CheckSettingsAgainstModel(1, resources_, admin_, &record, 711, units_, &text), c.answer);
        EXPECT_EQ(Get(c.item), c.expected);
        EXPECT_EQ(text != nullptr, c.answer == UI_CHECK_CHANGED);
        if (text) {
            // rfind with position 0 can match only at the start, so this tests the heading and
            // leaves the listed settings open.
            EXPECT_EQ(std::u16string(text).rfind(u"These settings were changed:", 0), 0u) << brtest::U8(text);
            GlobalFree(text);
        }
    }
}

TEST_F(ChecksTest, MarginsFitWhenTheTwoAcrossAnAxisLeaveRoom)
{
    // The user paper of slot 0 at 100 x 100 mm.
    const WORD paper = 262;
    // Sizes and margins are in tenths of a millimetre, so 1000 is 100 mm.
    Set(ITEM_USER_PAPER_WIDTH, 1000);
    Set(ITEM_USER_PAPER_HEIGHT, 1000);
    struct Case {
        const char *name;
        INT orientation;
        // Edges 0 and 2 form one pair and edges 1 and 3 the other. The two margins of the edge's
        // pair must add up to less than the paper: 400 + 400 = 800 answers 1, while 500 + 500 =
        // 1000 already answers -1. With {600, 10, 600, 10}, edge 0 gives 1200 and fails, edge 1
        // gives 20 and fits, in either orientation.
        INT edge;
        MarginSet margins;
        INT answer;
    } cases[] = {
        {"two 60 mm margins fit 100 mm", DMORIENT_PORTRAIT, 0, {{600, 0, 600, 0}}, -1},
        {"two 40 mm margins do not fit 100 mm", DMORIENT_PORTRAIT, 0, {{400, 0, 400, 0}}, 1},
        {"margins that add up to the size fit", DMORIENT_PORTRAIT, 2, {{500, 0, 500, 0}}, -1},
        {"the height's margins are read for the width", DMORIENT_PORTRAIT, 1, {{600, 10, 600, 10}}, 1},
        {"landscape does not turn edge 0 across the height", DMORIENT_LANDSCAPE, 0, {{600, 10, 600, 10}}, -1},
        {"landscape does not turn edge 1 across the width", DMORIENT_LANDSCAPE, 1, {{600, 10, 600, 10}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Set(ITEM_DM_ORIENTATION, c.orientation);
        ConstraintContext record = Record();
        EXPECT_EQ(ui_MarginsFitPaper(admin_, &record, paper, c.edge, &c.margins, nullptr, nullptr, 0, 0), c.answer);
    }
    ConstraintContext record = Record();
    // Only edges 0 to 3 exist. Edge 4 gets 0, which is neither the 1 of a fit nor the -1 of a
    // misfit.
    EXPECT_EQ(ui_MarginsFitPaper(admin_, &record, paper, 4, nullptr, nullptr, nullptr, 0, 0), 0)
        << "an edge past the fourth is answered";
    // A size passed in takes the place of the stored 1000 x 1000 paper, and without a margin set
    // the default margins count: 46 + 46 = 92 is more than the width of 90. Against the stored
    // width the same margins would fit.
    SizePair narrow = {90, 3000};
    Set(ITEM_DM_ORIENTATION, DMORIENT_PORTRAIT);
    record = Record();
    EXPECT_EQ(ui_MarginsFitPaper(admin_, &record, paper, 0, nullptr, &narrow, nullptr, 0, 1), -1)
        << "a 9 mm width fits the 4.6 mm default margins";
}

TEST_F(ChecksTest, AUserPaperWhoseStoredMarginsNoLongerFitIsResetAndListed)
{
    const WORD paper = 262;
    Set(ITEM_USER_PAPER_WIDTH, 1000);
    Set(ITEM_USER_PAPER_HEIGHT, 1000);
    SetText(ITEM_USER_PAPER_NAME, u"Card");
    Set(ITEM_MARGIN_LEVEL, 1);
    // One pair adds up to 1200 on a side of 1000 and cannot fit; the other adds up to 200 and
    // would. The reset is still expected to put all four edges back to the default.
    MarginSet wide = {{600, 100, 600, 100}};
    // The margins are kept in the store, apart from the document and device blocks. That is why
    // the reset can be read back from there and why the second opening below finds nothing left to
    // do.
    ASSERT_EQ(sto_WriteUserPaperMarginInOrder(admin_, session_, paper, &wide, nullptr, MARGIN_ORDER_SWAP_LAST),
              MARGIN_OK);
    WarningPair *pair = nullptr;
    // The answer is 1 with or without a warning, so only the pair tells whether something was
    // reported.
    ASSERT_EQ(ui_RunSheetOpenChecks(resources_, admin_, session_, document_.get(), device_.get(), 1, 3, 1, 711, units_,
                                    nullptr, &pair),
              1);
    ASSERT_NE(pair, nullptr) << "the reset is not reported";
    ASSERT_NE(pair->texts[0], nullptr);
    std::string text = brtest::U8(pair->texts[0]);
    EXPECT_NE(text.find("Card (100 x 100mm) margins reset to : 4.6 mm"), std::string::npos) << text;
    MarginSet now = {};
    ASSERT_EQ(sto_ReadUserPaperMarginInOrder(admin_, session_, paper, &now, nullptr, MARGIN_ORDER_SWAP_LAST),
              MARGIN_OK);
    for (LONG edge : now.edges)
        EXPECT_EQ(edge, MARGIN_DEFAULT_EDGE);
    // Starts at -1 so that the 1 below must come from the call. A pair has texts 0 and 1, so index
    // 2 is out of range and yields no text.
    INT error = -1;
    EXPECT_EQ(ui_GetWarningText(pair, 2, &error), nullptr);
    EXPECT_EQ(error, 1);
    ui_FreeWarningPair(&pair);

    // A second opening finds nothing to reset and no warning.
    ASSERT_EQ(ui_RunSheetOpenChecks(resources_, admin_, session_, document_.get(), device_.get(), 1, 3, 1, 711, units_,
                                    nullptr, &pair),
              1);
    EXPECT_EQ(pair, nullptr);
}

// The checks over a model made for them: a rule of the A4 option that forces
// the tray and the duplex setting in the order a case gives, and the poster
// settings named so that a conflict can be worded.
class ChecksOnBuiltModel : public csttest::EngineFixture {
protected:
    // Builds the model, opens it, writes the strings to the resource module's path and only then
    // loads that module. The settings come last because they need the opened model's session and
    // blocks. The order of the forced items becomes the order of the rule's actions, which is what
    // the tests vary.
    void OpenWithRule(std::vector<WORD> forced)
    {
        MbdModel m = csttest::TestModel();
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_PAPER_TRAY, csttest::Feature("Tray", {2651, 2652}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2651, csttest::Option("Tray 1", mbd_Word(1)));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2652, csttest::Option("Tray 2", mbd_Word(2)));
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_OUTPUT_PAPER, csttest::Feature("Output paper", {2621}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2621, csttest::Option("Same as paper", mbd_Word(PAPER_CODE_SAME_AS_PAPER)));
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_POSTER_TILES, csttest::Feature("Tiles", {2961}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2961, csttest::Option("2 x 2", mbd_Word(0x0202)));
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_SCALING_ON, csttest::Feature("Poster", {12811}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 12811, csttest::Option("On", mbd_Flag(true)));
        // A feature without options has no option name to show, so its value appears in a warning
        // as the plain number, as in "Scale:300".
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_SCALING, csttest::Feature("Scale", {}));
        // The A4 option (801) carries rule 3, which forces the listed settings in order.
        for (MbdRecordEntry &r : m.records)
            if (r.type == DDD_T_DOCUMENT_OPTION && r.id == 801)
                std::get<MbdOption>(r.body).ruleList7 = {3};
        MbdRule force;
        force.subject = MbdCondition{0, 0, ITEM_DM_PAPER_SIZE, mbd_Short(csttest::A4), 0};
        force.flags = 4;
        // Each action forces the value 2; the tray takes it as a word and the other items as a
        // short.
        for (WORD item : forced)
            force.actions.push_back(MbdCondition{0, 0, item, item == ITEM_PAPER_TRAY ? mbd_Word(2) : mbd_Short(2), 0});
        mbd_Add(m, DDD_T_RULE7, 3, force);
        OpenModel(m);
        WCHAR path[MAX_PATH + 1];
        ASSERT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
        std::string name = brtest::U8(path);
        // 706 is the pattern of one listed setting, 711 heads the changes, and 713 heads a scale
        // that is too large.
        MbdBytes strings = mbd_BuildResourceFile({{265, u"Caption"},
                                                  {706, u"|%1s:%2s"},
                                                  {711, u"Changed:%1s"},
                                                  {713, u"Too large:%1s"},
                                                  {714, u"Too small:%1s"},
                                                  {5146, u"1033"}});
        ASSERT_TRUE(
            brtest::WriteDriverFile(name.substr(name.rfind('\\') + 1), std::string(strings.begin(), strings.end())));
        resources_ = utl_LoadResourceModule();
        ASSERT_NE(resources_, nullptr);
        Set(ITEM_DM_PAPER_SIZE, csttest::A4);
        // Tray and duplex start at 1, so that being forced to 2 is a real change for both.
        Set(ITEM_PAPER_TRAY, 1);
        Set(ITEM_DM_DUPLEX, 1);
        Set(ITEM_OUTPUT_PAPER, PAPER_CODE_SAME_AS_PAPER);
    }
    HMODULE resources_ = nullptr;
    const INT units_[2] = {0, 0};
};

TEST_F(ChecksOnBuiltModel, AChangeListedFirstForTheTrayIsNotReported)
{
    struct Case {
        const char *name;
        std::vector<WORD> forced;
        INT answer;
    } cases[] = {
        {"the tray forced first is reported", {ITEM_PAPER_TRAY, ITEM_DM_DUPLEX}, UI_CHECK_NOTHING},
        {"the duplex setting forced first is not reported", {ITEM_DM_DUPLEX, ITEM_PAPER_TRAY}, UI_CHECK_CHANGED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenWithRule(c.forced);
        ConstraintContext record = {session_, Doc(), Dev()};
        WCHAR *text = nullptr;
        EXPECT_EQ(ui_CheckSettingsAgainstModel(0, resources_, nullptr, &record, 711, units_, &text), c.answer);
        // Both values must have changed in both cases. Without this, UI_CHECK_NOTHING could simply
        // mean that the rule never applied.
        EXPECT_EQ(Get(ITEM_PAPER_TRAY), 2) << "the rule did not run";
        EXPECT_EQ(Get(ITEM_DM_DUPLEX), 2) << "the rule did not run";
        EXPECT_EQ(text != nullptr, c.answer == UI_CHECK_CHANGED);
        GlobalFree(text);
        // The next turn opens another model, so this session is closed and its pointer cleared
        // first.
        ddd_CloseSession(session_);
        session_ = nullptr;
    }
}

TEST_F(ChecksOnBuiltModel, AModelWarningKeepsSlotZeroAndThePosterConflictTakesSlotOne)
{
    // Duplex is the only forced item, so the model check has a change that it reports and slot 0
    // is taken.
    OpenWithRule({ITEM_DM_DUPLEX});
    Set(ITEM_LAYOUT_KIND, 1);
    Set(ITEM_SCALING_ON, 1);
    Set(ITEM_POSTER_TILES, 0x0202);
    Set(ITEM_SCALING, 300);  // larger than the 2 x 2 tiles hold
    WarningPair *pair = nullptr;
    ASSERT_EQ(ui_RunSheetOpenChecks(resources_, nullptr, session_, Doc(), Dev(), 0, UI_CHECK_MODEL | UI_CHECK_CONFLICTS,
                                    0, 711, units_, nullptr, &pair),
              1);
    ASSERT_NE(pair, nullptr);
    INT error = -1;
    const WCHAR *first = ui_GetWarningText(pair, 0, &error);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(std::u16string(first).rfind(u"Changed:", 0), 0u) << brtest::U8(first);
    const WCHAR *second = ui_GetWarningText(pair, 1, &error);
    ASSERT_NE(second, nullptr);
    // The heading 713 is followed by one 706 entry for each setting in the conflict: "|%1s:%2s"
    // with Paper size and A4 gives "|Paper size:A4".
    EXPECT_EQ(std::u16string(second),
              std::u16string(u"Too large:|Paper size:A4|Output paper:Same as paper|Poster:On|Scale:300"));
    ui_FreeWarningPair(&pair);
    // Freeing also clears the caller's pointer, so the pair can be used again for the next
    // opening.
    EXPECT_EQ(pair, nullptr);

    // Without the model warning (Letter has no rule) the conflict is the first text.
    Set(ITEM_DM_PAPER_SIZE, csttest::LETTER);
    ASSERT_EQ(ui_RunSheetOpenChecks(resources_, nullptr, session_, Doc(), Dev(), 0, UI_CHECK_MODEL | UI_CHECK_CONFLICTS,
                                    0, 711, units_, nullptr, &pair),
              1);
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(pair->texts[0], nullptr);
    EXPECT_EQ(std::u16string(pair->texts[0]).rfind(u"Too large", 0), 0u) << brtest::U8(pair->texts[0]);
    // The conflict has moved up to slot 0 and must not be repeated in slot 1.
    EXPECT_EQ(pair->texts[1], nullptr);
    ui_FreeWarningPair(&pair);
}

}  // namespace
