// A user's choices on the fixture page: each conflict path with its boxes and
// answers, the writes of a resolution and its changed ids, an enforced item,
// an equal value, the guard against a second choice, range messages in the
// sheet's unit, and writes refused half-way leaving both blocks as they were.
#include "pge_choice_testing.h"

#include <algorithm>

namespace {

using namespace pgetest;

class Choices : public ChoiceFixture {
protected:
    void SetUp() override
    {
        ChoiceFixture::SetUp();
        StandardRows();
    }
    // The sheet opens on A4 from automatic selection, two-sided on the long
    // edge, portrait, one page a sheet, one collated copy at full scale.
    void Prepare(DocumentSettings *document, DeviceSettings *device) override
    {
        const struct {
            WORD item;
            WORD type;
            ULONGLONG value;
        } values[] = {
            {ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 9}, {ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, 7},
            {ITEM_DM_DUPLEX, ITEM_TYPE_SHORT, 2},     {ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT, 1},
            {ITEM_PAGES_PER_SHEET, ITEM_TYPE_BYTE, 1}, {ITEM_DM_COPIES, ITEM_TYPE_SHORT, 1},
            {ITEM_DM_SCALE, ITEM_TYPE_SHORT, 100},     {ITEM_DM_COLLATE, ITEM_TYPE_SHORT, 1},
            {ITEM_PAGE_ORDER, ITEM_TYPE_BYTE, 3},      {ITEM_BOOKLET_BINDING, ITEM_TYPE_BYTE, 1},
            {ITEM_COLOR_BALANCE_FIRST + 1, ITEM_TYPE_DWORD, 256},
        };
        for (const auto &v : values)
            ASSERT_EQ(itm_SetTypedValue(document, device, v.item, v.type, v.value), 0) << v.item;
    }
};

TEST_F(Choices, EachPathOfAChoiceAnswersAsItsClassAndTheUserSay)
{
    struct Case {
        const char *name;
        const char *setup;   // an action before, or ""
        const char *action;  // the choice
        const char *script;  // the boxes' answers
        INT answer;
        const char16_t *box;  // the start of the one box shown, or null for none
        WORD item;
        LONG after;
    };
    const Case cases[] = {
        // class 4: no conflict is taken without a question
        {"plain choice", "", "select 1104 Landscape", "", PGE_CHOICE_ACCEPTED, nullptr, ITEM_DM_ORIENTATION, 2},
        // class 4 with a question (code 3): OK applies the rule's change too
        {"question accepted", "", "select 1102 Manual", "box ok\n", PGE_CHOICE_ACCEPTED, u"Q Source=Manual:|Duplex:Long", ITEM_DM_DUPLEX, 1},
        {"question declined", "", "select 1102 Manual", "box cancel\n", PGE_CHOICE_REFUSED, u"Q Source=Manual:|Duplex:Long",
         ITEM_DM_DEFAULT_SOURCE, 7},
        // class 4 with a warning (code 2): refused after the box
        {"warning", "select 1102 Manual", "select 1103 Long", "box ok\n", PGE_CHOICE_REFUSED, u"W Duplex",
         ITEM_DM_DUPLEX, 1},
        // class 68: the paper's rules change five more settings without a question
        {"paper rules", "", "select 1101 Letter", "", PGE_CHOICE_ACCEPTED, nullptr, ITEM_DM_COLLATE, 0},
        // class 12: copies in range ask nothing, out of range show the range message
        {"copies in range", "", "type 1106 5", "", PGE_CHOICE_ACCEPTED, nullptr, ITEM_DM_COPIES, 5},
        {"copies out of range", "", "type 1106 500", "", PGE_CHOICE_REFUSED, u"R Copies 1..99", ITEM_DM_COPIES, 1},
        // class 8: a length out of range keeps the old value
        {"shift out of range", "", "type 1107 900", "", PGE_CHOICE_REFUSED, u"R Shift", ITEM_IMAGE_SHIFT_X, 0},
        {"shift in range", "", "type 1107 -20", "", PGE_CHOICE_ACCEPTED, nullptr, ITEM_IMAGE_SHIFT_X, -20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenPage();
        Script(c.script);
        if (c.setup[0]) {
            Act(c.setup);
            ASSERT_EQ(last_.answer, PGE_CHOICE_ACCEPTED);
        }
        plt_ClearMessageBoxLog();
        Act(c.action);
        if (std::string(c.action).rfind("type", 0) == 0)
            Act("tab");
        EXPECT_EQ(last_.answer, c.answer);
        std::vector<std::u16string> boxes = Boxes();
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].rfind(c.box, 0), 0u) << brtest::U8(boxes[0]);
        } else {
            EXPECT_TRUE(boxes.empty()) << brtest::U8(boxes.empty() ? u"" : boxes[0]);
        }
        EXPECT_EQ(Current(c.item), c.after);
        EXPECT_EQ(sheet_->choiceGuard, 0);
        ClosePage();
    }
}

TEST_F(Choices, AResolutionThatChangesSixSettingsHandsOutSevenIds)
{
    OpenPage();
    Act("select 1101 Letter");
    ASSERT_EQ(last_.answer, PGE_CHOICE_ACCEPTED);
    ASSERT_EQ(last_.changed.size(), 7u);
    EXPECT_EQ(last_.changed.front(), ITEM_DM_PAPER_SIZE);
    EXPECT_EQ(last_.changed.back(), 0);
    for (WORD item : {ITEM_DM_DUPLEX, ITEM_DM_DEFAULT_SOURCE, ITEM_DM_COLLATE, ITEM_PAGE_ORDER, ITEM_BOOKLET_BINDING})
        EXPECT_NE(std::find(last_.changed.begin(), last_.changed.end(), item), last_.changed.end()) << item;
    EXPECT_EQ(last_.refreshed, 1);
    // The refresh showed the new values: the source row shows Tray.
    EXPECT_EQ(SendDlgItemMessageW(window_, kSourceCombo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Current(ITEM_PAGE_ORDER), 4);
}

TEST_F(Choices, TheValueAlreadySetAnswersUnchangedAndAsksNothing)
{
    OpenPage();
    Script("box cancel\n");
    Enter(kCopiesEdit, "1");  // the value set
    EXPECT_EQ(last_.answer, PGE_CHOICE_UNCHANGED);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(plt_PendingMessageBoxAnswers(), 1u);
    plt_ClearMessageBoxAnswers();
}

TEST_F(Choices, ASecondChoiceWhileOneIsResolvedIsRefusedAndKeepsTheGuard)
{
    OpenPage();
    // A choice is being resolved (its question is up) when the user picks another value.
    sheet_->choiceGuard = 1;
    std::vector<BYTE> before = Blocks();
    Act("select 1104 Landscape");
    EXPECT_EQ(last_.answer, PGE_CHOICE_REFUSED);
    EXPECT_EQ(sheet_->choiceGuard, 1);
    EXPECT_EQ(Blocks(), before);
    EXPECT_TRUE(Boxes().empty());
    sheet_->choiceGuard = 0;
    Act("select 1104 Landscape");
    EXPECT_EQ(last_.answer, PGE_CHOICE_ACCEPTED);
}

TEST_F(Choices, OrientationRewritesTheBindingStapleAndPunchPositions)
{
    struct Case {
        SHORT orientation;  // chosen; the sheet opens with the other one
        BYTE pages;
        BYTE binding;
        WORD staple, punch;  // logical positions
        INT answer;
        LONG edge, stapled, punched;  // physical positions written
    };
    const Case cases[] = {
        {2, 2, 3, 0, 0x0606, PGE_CHOICE_ACCEPTED, 1, 0, 5},
        {1, 1, 1, 0x0103, 0, PGE_CHOICE_ACCEPTED, 6, 2, 0},
        // a logical binding position the table does not know fails the choice
        {1, 1, 5, 0, 0, PGE_CHOICE_FAILED, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation << "/" << (int)c.pages << "/" << (int)c.binding);
        itm_SetTypedValue(start_.document, start_.device, ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT, 3 - c.orientation);
        itm_SetTypedValue(start_.document, start_.device, ITEM_PAGES_PER_SHEET, ITEM_TYPE_BYTE, c.pages);
        itm_SetTypedValue(start_.document, start_.device, ITEM_BINDING_POSITION, ITEM_TYPE_BYTE, c.binding);
        itm_SetTypedValue(start_.document, start_.device, ITEM_STAPLE_POSITION, ITEM_TYPE_WORD, c.staple);
        itm_SetTypedValue(start_.document, start_.device, ITEM_PUNCH_POSITION, ITEM_TYPE_WORD, c.punch);
        OpenPage();
        Act(std::string("select 1104 ") + (c.orientation == 2 ? "Landscape" : "Portrait"));
        EXPECT_EQ(last_.answer, c.answer);
        EXPECT_EQ(Current(ITEM_DM_ORIENTATION), c.answer == PGE_CHOICE_ACCEPTED ? c.orientation : 3 - c.orientation);
        EXPECT_EQ(Current(ITEM_BINDING_EDGE), c.edge);
        EXPECT_EQ(Current(ITEM_STAPLE), c.stapled);
        EXPECT_EQ(Current(ITEM_PUNCH), c.punched);
        ClosePage();
    }
}

TEST_F(Choices, AWriteRefusedAtAnyStepLeavesBothBlocksAsTheyWere)
{
    struct Case {
        const char *fault;
        const char *action;
        const char *script;
    };
    const Case cases[] = {
        {"set:8", "select 1101 Letter", ""},            // the value itself
        {"set:16", "select 1101 Letter", ""},           // the first action of the rule
        {"set:322", "select 1101 Letter", ""},          // the last action of the rule
        {"set:13", "select 1102 Manual", "box ok\n"},   // the value after its question
        {"set:16", "select 1102 Manual", "box ok\n"},   // the question's rule
        {"set:267", "select 1104 Landscape", ""},       // the binding edge after the orientation
        {"set:341", "select 1104 Landscape", ""},       // the punch position, the last write
        {"set:460", "type 1107 20", ""},                // a range value
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        OpenPage();
        std::vector<BYTE> before = Blocks();
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        ASSERT_TRUE(pge_GetCurrentSettings(window_, &document, &device));
        Script(c.script);
        ASSERT_TRUE(plt_SetSetting("brennamod_fault", c.fault));
        Act(c.action);
        if (std::string(c.action).rfind("type", 0) == 0)
            Act("tab");
        ASSERT_TRUE(plt_SetSetting("brennamod_fault", ""));
        EXPECT_EQ(last_.answer, PGE_CHOICE_FAILED);
        EXPECT_TRUE(last_.changed.empty());
        EXPECT_EQ(Blocks(), before);
        // The slots still point into the same blocks.
        DocumentSettings *documentAfter = nullptr;
        DeviceSettings *deviceAfter = nullptr;
        ASSERT_TRUE(pge_GetCurrentSettings(window_, &documentAfter, &deviceAfter));
        EXPECT_EQ(documentAfter, document);
        EXPECT_EQ(deviceAfter, device);
        EXPECT_EQ(sheet_->choiceGuard, 0);
        ClosePage();
    }
}

TEST_F(Choices, RangeMessagesShowTheLimitsInTheSheetsUnitAndColourBalanceInSteps)
{
    struct Case {
        WORD unit;
        DWORD control;
        const char *typed;
        const char16_t *message;
    };
    const Case cases[] = {
        {PGE_UNIT_MM, kShiftEdit, "900", u"R Shift -50.0..50.0"},
        // in inches the limits of the length come from the core's conversion, 0.01 inch
        {PGE_UNIT_INCH, kShiftEdit, "900", u"R Shift -1.97..1.97"},
        // factors 128 to 4096 of base 256 show as the steps -4 to 1
        {PGE_UNIT_MM, kBalanceEdit, "9000", u"R Balance -4..1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(brtest::U8(c.message));
        if (c.unit == PGE_UNIT_INCH)
            data_[6]->decimals.decimals = 2;
        OpenPage(c.unit);
        Enter(c.control, c.typed);
        EXPECT_EQ(last_.answer, PGE_CHOICE_REFUSED);
        std::vector<std::u16string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], std::u16string(c.message));
        ClosePage();
        plt_ClearMessageBoxLog();
        data_[6]->decimals.decimals = 1;
    }
}

// An administrator policy that enforces two-sided printing.
class EnforcedDuplex : public Choices {
protected:
    void Customise(MbdModel &) override
    {
        ASSERT_TRUE(brtest::WriteDriverFile("linked.cfg", "[default]\nduplex.enforced=off\n"));
    }
};

TEST_F(EnforcedDuplex, AnyNewValueOfAnEnforcedItemIsRefusedWithoutABox)
{
    ASSERT_NE(session_->policy, nullptr);
    OpenPage();
    std::vector<BYTE> before = Blocks();
    Act("select 1103 Off");
    EXPECT_EQ(last_.answer, PGE_CHOICE_REFUSED);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Blocks(), before);
    // Other items are chosen as ever.
    Act("select 1104 Landscape");
    EXPECT_EQ(last_.answer, PGE_CHOICE_ACCEPTED);
}

TEST_F(Choices, BadChoicesFailAndChangeNothing)
{
    AddRow(kNoListCombo, ITEM_DM_TT_OPTION, PGE_KIND_COMBO);
    OpenPage();
    std::vector<BYTE> before = Blocks();
    MessageContext context;
    Context(&context);
    WORD *changed = reinterpret_cast<WORD *>(1);
    // A value outside the options of an enumerated list.
    SHORT paper = 77;
    ValueSlot value;
    value.raw = 0;
    std::memcpy(value.bytes, &paper, 2);
    const ControlRow *row = Row(kPaperCombo);
    EXPECT_EQ(pge_ApplyUserChoice(&context, row, pge_GetCurrentValue(window_, row), &value, &changed),
              PGE_CHOICE_FAILED);
    EXPECT_EQ(changed, nullptr);
    // An item the model gives no list is bound without one; a choice of it fails.
    row = Row(kNoListCombo);
    ASSERT_NE(pge_FindControlBinding(window_, row), nullptr);
    EXPECT_EQ(pge_GetCurrentOptionList(window_, row), nullptr);
    value.raw = 2;
    EXPECT_EQ(pge_ApplyUserChoice(&context, row, pge_GetCurrentValue(window_, row), &value, &changed),
              PGE_CHOICE_FAILED);
    // A list of kind 0 fails the choice.
    row = Row(kOrientationCombo);
    OptionList *list = pge_GetCurrentOptionList(window_, row);
    ASSERT_NE(list, nullptr);
    WORD kind = list->kind;
    list->kind = 0;
    value.raw = 2;
    EXPECT_EQ(pge_ApplyUserChoice(&context, row, pge_GetCurrentValue(window_, row), &value, &changed),
              PGE_CHOICE_FAILED);
    list->kind = kind;
    // Missing arguments.
    EXPECT_EQ(pge_ApplyUserChoice(nullptr, row, pge_GetCurrentValue(window_, row), &value, &changed),
              PGE_CHOICE_FAILED);
    EXPECT_EQ(pge_ApplyUserChoice(&context, row, pge_GetCurrentValue(window_, row), nullptr, &changed),
              PGE_CHOICE_FAILED);
    EXPECT_EQ(pge_ApplyUserChoice(&context, row, pge_GetCurrentValue(window_, row), &value, nullptr),
              PGE_CHOICE_FAILED);
    EXPECT_EQ(Blocks(), before);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(sheet_->choiceGuard, 0);
    // A malformed number never reaches the engine.
    Enter(kCopiesEdit, "5x");
    EXPECT_EQ(last_.answer, -100);
    EXPECT_EQ(Blocks(), before);
}

} // namespace
