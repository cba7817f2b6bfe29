// Item states: the administrator policy over the stored codes, option states
// and their bounds, and the ranges of numeric rows.
#include "pge_testing.h"

#include "dmv_policy.h"

#include <gtest/gtest.h>

namespace {

using namespace pgetest;

class PgeStates : public PageFixture {
protected:
    // Lays a policy naming one item with the flags over the sheet's model.
    void Policy(WORD item, WORD flags)
    {
        AdminPolicy *old = Sheet()->model->policy;
        PolicyItem entry = {item, 0, flags};
        Sheet()->model->policy = dmv_BuildPolicyRecord(&entry, 1, nullptr, 0);
        ASSERT_NE(Sheet()->model->policy, nullptr);
        if (old)
            dmv_FreePolicy(old);
    }
};

TEST_F(PgeStates, ThePolicyDecidesBeforeTheStoredState)
{
    HWND page = BindPage(kOtherPage, kOtherRows, kOtherRowCount);
    ASSERT_EQ(pge_SetItemState(page, ITEM_DM_ORIENTATION, PGE_STATE_LABEL_DISABLED), 1);
    struct Case {
        WORD flags;
        SHORT code;
    } cases[] = {
        {POLICY_HIDE, PGE_STATE_HIDDEN},
        {POLICY_HIDE | POLICY_SHOW, PGE_STATE_HIDDEN},
        {POLICY_DIMOUT, PGE_STATE_DISABLED},
        {POLICY_DIMOUT | POLICY_SHOW, PGE_STATE_DISABLED},
        {POLICY_SHOW, PGE_STATE_SELECTABLE},
        {POLICY_ENFORCED, PGE_STATE_LABEL_DISABLED},  // no display word: the stored state
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        Policy(ITEM_DM_ORIENTATION, c.flags);
        SHORT code = -1;
        EXPECT_EQ(pge_GetItemState(page, ITEM_DM_ORIENTATION, &code, nullptr), 1);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(pge_GetControlState(page, &kOtherRows[1], &code, nullptr), 1);
        EXPECT_EQ(code, c.code);
    }
    // A policy on another item leaves this one to its stored state; an item
    // without states has none to give.
    Policy(ITEM_DM_COPIES, POLICY_HIDE);
    SHORT code = -1;
    EXPECT_EQ(pge_GetItemState(page, ITEM_DM_ORIENTATION, &code, nullptr), 1);
    EXPECT_EQ(code, PGE_STATE_LABEL_DISABLED);
    EXPECT_EQ(pge_GetItemState(page, ITEM_DM_DUPLEX, &code, nullptr), 0);
    EXPECT_EQ(pge_GetItemState(page, ITEM_DM_COPIES, &code, nullptr), 1) << "the policy answers without states";
    EXPECT_EQ(code, PGE_STATE_HIDDEN);
    pge_UnbindPageControls(page, Session(), kOtherRows, kOtherRowCount);
}

TEST_F(PgeStates, OptionStatesWithinTheListOnly)
{
    HWND page = BindPage(kOtherPage, kOtherRows, kOtherRowCount);
    ItemStates *states = pge_FindItemStates(page, ITEM_DM_ORIENTATION);
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(states->optionCount, 2);
    struct Case {
        INT option;
        INT answer;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}, {-1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(pge_SetOptionState(page, ITEM_DM_ORIENTATION, c.option, PGE_STATE_HIDDEN), c.answer);
        SHORT code = -1;
        INT extra = 5;
        EXPECT_EQ(pge_GetOptionState(page, ITEM_DM_ORIENTATION, c.option, &code, &extra), c.answer);
        if (c.answer) {
            EXPECT_EQ(code, PGE_STATE_HIDDEN);
        }
        EXPECT_EQ(pge_FindOptionResult(page, ITEM_DM_ORIENTATION, c.option) != nullptr, c.answer == 1);
    }
    EXPECT_EQ(pge_CreateItemStates(page, ITEM_DM_ORIENTATION, 2), 2) << "present states gain a holder";
    EXPECT_EQ(states->refs, 2);
    pge_ReleaseItemStates(ITEM_DM_ORIENTATION, Session()->bindingPair->states);
    EXPECT_EQ(pge_CreateItemStates(page, ITEM_DM_COPIES, -1), -1);
    pge_UnbindPageControls(page, Session(), kOtherRows, kOtherRowCount);
}

TEST_F(PgeStates, NumericRangesOfRows)
{
    HWND page = BindPage(kPage, kRows, kRowCount);
    // A combo row over a typed number takes its range from the item.
    static const RowItem fontHeight[] = {{ITEM_STAMP_FONT_HEIGHT, 0}};
    static const RowItem annotation[] = {{ITEM_ANNOTATION_FONT_HEIGHT, 0}};
    static const RowItem choice[] = {{ITEM_NUMERIC_CHOICE, 0}};
    static const ControlRow combos[] = {
        {2001, 1, fontHeight, PGE_KIND_COMBO, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
        {2002, 1, annotation, PGE_KIND_COMBO, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
        {2003, 1, choice, PGE_KIND_COMBO, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
        {2004, 1, kCopies, PGE_KIND_COMBO, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    };
    MessageContext context = World().Context(page, kPage);
    ASSERT_EQ(pge_BindPageControls(page, &context, Session(), combos, 4), 1);
    struct Case {
        const ControlRow *row;
        INT answer, minimum, maximum;
    } cases[] = {
        {&combos[0], 1, 7, 600},
        {&combos[1], 1, 5, 24},
        {&combos[2], 1, 50, 240},
        {&combos[3], 1, -99, -99},                  // another item: the outputs as they were
        {&kRows[1], 1, 1, 4},                       // a list of four sources: 1 to the count
        {&kRows[3], 1, 1, 9999},                    // copies: the first two entries of the range
        {&kRows[5], 0, -99, -99},                   // a push button's pseudo item has no list
        {&kRows[0], 0, -99, -99},                   // several items, none chosen yet
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row->controlId);
        INT minimum = -99, maximum = -99;
        EXPECT_EQ(pge_GetNumericRange(&context, c.row, &minimum, &maximum), c.answer);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
    }
    pge_UnbindPageControls(page, Session(), combos, 4);
    pge_UnbindPageControls(page, Session(), kRows, kRowCount);
}

} // namespace
