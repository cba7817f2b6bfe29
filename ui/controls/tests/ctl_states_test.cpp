// Controls and labels following the states the constraint engine gives: the
// two ways a state code shows (most controls, and edits), a read-only
// sheet's mapping, and a rule that disables a row when a user's choice of
// another setting makes it hold.
#include "ctl_kinds_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace ctltest;

const RowItem kDuplexItem[] = {{ITEM_DM_DUPLEX, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const RowItem kPaperItem[] = {{ITEM_DM_PAPER_SIZE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const DecimalSpec kNoDecimals = {0, 0};
const EditSpec kDuplexEdit = {UUT_EDIT_NUMERIC, 4, nullptr, &kNoDecimals, 0xFF};
const EditSpec *const kDuplexEditPointer = &kDuplexEdit;
const DWORD kPaperIds[] = {brtest::ID_RADIO_A, brtest::ID_RADIO_B};
const RadioSpec kPaperRadio = {2, kPaperIds};

// What a user finds of a control: shown, enabled, and whether typing into it works.
struct Seen {
    bool shown, enabled, typable;
};

// Duplex carries a rule of the code on Letter paper; the sheet opens on Letter.
class CtlStates : public KindFixture, public ::testing::WithParamInterface<WORD> {
protected:
    CtlStates() { duplexCode_ = GetParam(); }
    void SetUp() override
    {
        KindFixture::SetUp();
        if (HasFatalFailure())
            return;
        Start(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 1);
        Start(ITEM_DM_DUPLEX, ITEM_TYPE_SHORT, 1);
        Row(ID_STATE, kDuplexItem, 1, PGE_KIND_STATE, nullptr, nullptr, ID_ROW_LABEL);
        Row(brtest::ID_NAME, kDuplexItem, 1, PGE_KIND_EDIT, &kDuplexEditPointer);
        Row(brtest::ID_MORE, kDuplexItem, 1, PGE_KIND_BUTTON);
    }
    Seen Look(WORD id)
    {
        std::string why;
        bool typed = plt_Act(window_, "type " + std::to_string(id) + " 2", &why);
        return {Shown(id), Enabled(id), typed};
    }
};

TEST_P(CtlStates, EachCodeShowsAsItsVariantSaysWithItsLabel)
{
    struct Expected {
        WORD code;
        Seen control, edit;
        bool labelShown, labelEnabled;
    } table[] = {
        {0, {true, true, true}, {true, true, true}, true, true},
        {PGE_STATE_DISABLED, {true, false, false}, {true, false, false}, true, false},
        {PGE_STATE_HIDDEN, {false, false, false}, {false, false, false}, false, false},
        // an edit is read-only, other controls enabled
        {CTL_STATE_READ_ONLY, {true, true, true}, {true, true, false}, true, true},
        {PGE_STATE_LABEL_DISABLED, {true, false, false}, {true, true, true}, true, false},
    };
    for (const Expected &e : table) {
        if (e.code != GetParam())
            continue;
        OpenKindPage();
        EXPECT_EQ(Shown(ID_STATE), e.control.shown);
        EXPECT_EQ(Enabled(ID_STATE), e.control.enabled);
        EXPECT_EQ(Shown(brtest::ID_MORE), e.control.shown) << "a push button takes the state as a state-only row";
        EXPECT_EQ(Enabled(brtest::ID_MORE), e.control.enabled);
        EXPECT_EQ(Shown(ID_ROW_LABEL), e.labelShown);
        EXPECT_EQ(Enabled(ID_ROW_LABEL), e.labelEnabled);
        // The show of an edit applies its row's state by the edit variant.
        SHORT state = -1;
        ASSERT_EQ(ctl_UpdateControlState(window_, &rows_[1], &state), 1);
        EXPECT_EQ(state, (SHORT)e.code);
        Seen edit = Look(brtest::ID_NAME);
        EXPECT_EQ(edit.shown, e.edit.shown);
        EXPECT_EQ(edit.enabled, e.edit.enabled);
        EXPECT_EQ(edit.typable, e.edit.typable);
    }
}

TEST_P(CtlStates, AReadOnlySheetKeepsZeroAndSixAndShowsOtherCodesDisabled)
{
    // The row keeps the state its handler gives it, and its label follows the control.
    static const RowFlags follows = PGE_ROW_LABEL_FOLLOWS;
    rows_[0].flags = &follows;
    editable_ = 0;
    OpenKindPage();
    WORD code = GetParam();
    EXPECT_EQ(Shown(ID_STATE), code != PGE_STATE_HIDDEN);
    EXPECT_EQ(Enabled(ID_STATE), code == 0);
    EXPECT_EQ(Shown(ID_ROW_LABEL), code != PGE_STATE_HIDDEN);
    EXPECT_EQ(Enabled(ID_ROW_LABEL), code == 0);
}

// Duplex is disabled on Letter paper, and the sheet opens on A4 printing on
// the long edge; the paper is a radio pair, duplex a check box (checked off).
class CtlRuleRow : public KindFixture {
protected:
    CtlRuleRow() { duplexCode_ = PGE_STATE_DISABLED; }
    void SetUp() override
    {
        KindFixture::SetUp();
        if (HasFatalFailure())
            return;
        Start(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 9);
        Start(ITEM_DM_DUPLEX, ITEM_TYPE_SHORT, 2);
        Start(ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, 7);
        for (DWORD id : kPaperIds)
            Row(id, kPaperItem, 1, PGE_KIND_RADIO, &kPaperRadio);
        Row(brtest::ID_CHECK, kDuplexItem, 1, PGE_KIND_CHECK, nullptr, nullptr, ID_ROW_LABEL);
        plt_ClearDesktopLog();
    }
};

TEST_F(CtlRuleRow, ALabelAndItsRowFollowTheRuleAUsersChoiceMakesHold)
{
    OpenKindPage();
    EXPECT_FALSE(Checked(brtest::ID_CHECK));
    EXPECT_TRUE(Enabled(brtest::ID_CHECK));
    EXPECT_TRUE(Enabled(ID_ROW_LABEL));
    EXPECT_EQ(Text(ID_ROW_LABEL), u"Duplex") << "a check box's label has no suffix";
    // Letter turns two-sided printing off, and off is disabled on Letter.
    Act("check " + std::to_string(brtest::ID_RADIO_B));
    EXPECT_EQ(Current(ITEM_DM_PAPER_SIZE), 1);
    EXPECT_EQ(Current(ITEM_DM_DUPLEX), 1);
    EXPECT_TRUE(Checked(brtest::ID_CHECK));
    EXPECT_FALSE(Enabled(brtest::ID_CHECK));
    EXPECT_TRUE(Shown(ID_ROW_LABEL));
    EXPECT_FALSE(Enabled(ID_ROW_LABEL));
    std::string why;
    EXPECT_FALSE(plt_Act(window_, "click " + std::to_string(brtest::ID_CHECK), &why)) << "a user cannot click it";
    // Back on A4 the row and its label may be used again.
    Act("check " + std::to_string(brtest::ID_RADIO_A));
    EXPECT_EQ(Current(ITEM_DM_PAPER_SIZE), 9);
    EXPECT_TRUE(Enabled(brtest::ID_CHECK));
    EXPECT_TRUE(Enabled(ID_ROW_LABEL));
    Act("click " + std::to_string(brtest::ID_CHECK));
    EXPECT_EQ(Current(ITEM_DM_DUPLEX), 2);
}

INSTANTIATE_TEST_SUITE_P(Codes, CtlStates,
                         ::testing::Values(0, PGE_STATE_DISABLED, PGE_STATE_HIDDEN, CTL_STATE_READ_ONLY,
                                           PGE_STATE_LABEL_DISABLED));

} // namespace
