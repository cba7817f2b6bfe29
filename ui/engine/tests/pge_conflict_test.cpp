// The conflict rule table, resolutions called as the defaults and re-checks
// call them, restore-defaults on a page, rows that follow another row, the
// value passes on values outside their options, and the broadcast to rows.
#include "pge_choice_testing.h"

#include <set>

namespace {

using namespace pgetest;

// The loop runs to the first zero item instead of to the constant, so a row added without raising
// PGE_CONFLICT_RULES gives a wrong count, as does a zero item in the middle of the table. The set
// drops repeats, so a setting listed twice gives fewer items than rows.
TEST(ConflictRules, FiftyFourRowsOfDistinctSettingsEndedByAZeroRow)
{
    std::set<WORD> items;
    INT rows = 0;
    for (const ConflictRule *rule = pge_ConflictRules; rule->item; ++rule, ++rows)
        items.insert(rule->item);
    EXPECT_EQ(rows, PGE_CONFLICT_RULES);
    EXPECT_EQ(items.size(), static_cast<size_t>(PGE_CONFLICT_RULES));
    // The array needs one entry more than PGE_CONFLICT_RULES. Code that walks the table by its
    // item, like the loop above, has no other end mark.
    EXPECT_EQ(pge_ConflictRules[PGE_CONFLICT_RULES].item, 0);
}

// Three items of the table answer differently for the two flags: poster tiles change from 36 to
// 68, pages per sheet and orientation from 1 to 132. A caller therefore has to pass the flag that
// matches whether it really holds a new value.
TEST(ConflictRules, TheClassOfAChangeDependsOnWhetherItHasANewValue)
{
    struct Case {
        WORD item;
        WORD recheck;   // without a new value
        WORD newValue;  // with one
    };
    const Case cases[] = {
        {ITEM_DM_SCALE, 12, 12},         {ITEM_DM_COPIES, 12, 12},       {ITEM_RANGED_NUMBER_B, 12, 12},
        {ITEM_DEVICE_RANGED_NUMBER, 12, 12}, {ITEM_BOOKLET_SHEETS, 12, 12},
        {ITEM_PRINT_HOUR, 8, 8},         {ITEM_BINDING_MARGIN, 8, 8},    {ITEM_IMAGE_SHIFT_Y, 8, 8},
        {ITEM_BRIGHTNESS, 8, 8},         {ITEM_IMAGE_ADJUST_LAST, 8, 8}, {ITEM_COLOR_BALANCE_FIRST, 8, 8},
        {ITEM_COLOR_BALANCE_LAST, 8, 8}, {ITEM_SCALING, 8, 8},           {ITEM_STAMP_ESCAPEMENT_2, 8, 8},
        {ITEM_STAMP_ADD, 16, 16},        {ITEM_OBJECT_CLASS, 16, 16},
        {ITEM_POSTER_TILES, 36, 68},     {ITEM_LAYOUT_KIND, 100, 100},
        {ITEM_OUTPUT_PAPER, 68, 68},     {ITEM_DM_PAPER_SIZE, 68, 68},
        {ITEM_PAGES_PER_SHEET, 1, 132},  {ITEM_DM_ORIENTATION, 1, 132},
        // settings without a row
        {ITEM_DM_DUPLEX, 4, 4},          {ITEM_STAMP_NAME, 4, 4},        {ITEM_COLOR_CHANNEL, 4, 4},
    };
    // The item is streamed into both checks because a bare pair of class numbers would not show
    // which row of the table failed.
    for (const Case &c : cases) {
        EXPECT_EQ(pge_GetConflictClass(c.item, FALSE), c.recheck) << c.item;
        EXPECT_EQ(pge_GetConflictClass(c.item, TRUE), c.newValue) << c.item;
    }
}

// Opens no page itself: rows and start values are prepared in SetUp, and each test calls OpenPage
// after adding its own rows or values.
class Resolutions : public ChoiceFixture {
protected:
    void SetUp() override
    {
        ChoiceFixture::SetUp();
        StandardRows();
        AddRow(kScalingEdit, ITEM_SCALING, PGE_KIND_EDIT);
        // The tests rely on these numbers. Duplex 2, paper 9, scaling 100 and second source 1 are
        // passed back as the unchanged values, and orientation 1 lets a later choice of landscape
        // show as a change to 2.
        itm_SetTypedValue(start_.document, start_.device, ITEM_DM_DUPLEX, ITEM_TYPE_SHORT, 2);
        itm_SetTypedValue(start_.document, start_.device, ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, 7);
        itm_SetTypedValue(start_.document, start_.device, ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 9);
        itm_SetTypedValue(start_.document, start_.device, ITEM_SCALING, ITEM_TYPE_WORD, 100);
        itm_SetTypedValue(start_.document, start_.device, ITEM_SOURCE_B, ITEM_TYPE_WORD, 1);
        itm_SetTypedValue(start_.document, start_.device, ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT, 1);
    }
    // A resolution of the page's current settings, as a default or a re-check asks for it.
    WORD Resolve(WORD mode, WORD item, WORD type, const void *value, std::vector<WORD> *ids = nullptr)
    {
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        EXPECT_TRUE(pge_GetCurrentSettings(window_, &document, &device));
        // Belongs to this helper: the check fills it, pge_ResolveConflict takes it as its last
        // argument, and it is freed only after that call.
        ConstraintResult *result = cst_NewResult();
        // The check has to run before the resolution, on the same settings, item and value. A null
        // value means a re-check and is passed on unchanged to both calls.
        EXPECT_EQ(cst_CheckChange(mode == PGE_MODE_DEFAULT ? 3 : 0, printer_, session_, document, device, nullptr,
                                  item, type, value, result, nullptr, 0),
                  CST_OK);
        // Starts as a pointer that is neither null nor a list, so an answer other than
        // PGE_RESOLVE_APPLIED passes only if the call itself set the pointer to null.
        WORD *changed = reinterpret_cast<WORD *>(1);
        WORD answer = pge_ResolveConflict(window_, printer_, mode, session_, document, device, item, type, value,
                                          &changed, result);
        if (answer == PGE_RESOLVE_APPLIED) {
            EXPECT_NE(changed, nullptr);
            // The list has no count, so the copy runs until the zero and includes it; expected
            // lists therefore end in 0 too. Without an ids vector the loop is skipped.
            for (const WORD *p = changed; p && ids; ++p) {
                ids->push_back(*p);
                if (!*p)
                    break;
            }
        } else {
            EXPECT_EQ(changed, nullptr);
        }
        // The caller owns the changed list. The start value 1 is swapped for null because it was
        // never allocated and must not reach the free routine.
        pge_FreeMemory(changed == reinterpret_cast<WORD *>(1) ? nullptr : changed);
        cst_FreeResult(result);
        return answer;
    }
};

TEST_F(Resolutions, TheSameValueIsNothingToApplyExceptForScalingAndTheSecondSource)
{
    // The page must be open first, since Resolve reads the settings through the page window.
    OpenPage();
    struct Case {
        WORD item;
        WORD type;
        WORD value;  // the current one
        WORD answer;
    };
    const Case cases[] = {
        {ITEM_DM_DUPLEX, ITEM_TYPE_SHORT, 2, PGE_RESOLVE_NOTHING},
        {ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 9, PGE_RESOLVE_NOTHING},
        // 263 goes on to its range check (accepted while scaling is off) and is written again
        {ITEM_SCALING, ITEM_TYPE_WORD, 100, PGE_RESOLVE_APPLIED},
        // 266 goes on to its question, which code 0 applies
        {ITEM_SOURCE_B, ITEM_TYPE_WORD, 1, PGE_RESOLVE_APPLIED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        std::vector<WORD> ids;
        EXPECT_EQ(Resolve(PGE_MODE_CHOICE, c.item, c.type, &c.value, &ids), c.answer);
        // An applied value reports its own item and nothing else, so scaling gives the list 263, 0
        // even though the stored number stays 100.
        if (c.answer == PGE_RESOLVE_APPLIED) {
            EXPECT_EQ(ids, (std::vector<WORD>{c.item, 0}));
        }
    }
    // Covers all four cases together: the range check and the question are both passed without a
    // message box.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Resolutions, ReChecksAndTheStampCountTakeTheirClassesSteps)
{
    OpenPage();
    // Snapshot of the settings, compared after both re-checks. The answer PGE_RESOLVE_NOTHING
    // alone would not prove that nothing was written.
    std::vector<BYTE> before = Blocks();
    // Class 1: a re-check of the orientation has nothing to do.
    EXPECT_EQ(Resolve(PGE_MODE_CHOICE, ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT, nullptr), PGE_RESOLVE_NOTHING);
    // Class 4 re-check without a conflict: nothing to write.
    EXPECT_EQ(Resolve(PGE_MODE_CHOICE, ITEM_DM_DUPLEX, ITEM_TYPE_SHORT, nullptr), PGE_RESOLVE_NOTHING);
    EXPECT_EQ(Blocks(), before);
    // Class 16: the object class whose settings are shown is taken as it is.
    BYTE objectClass = 2;
    std::vector<WORD> ids;
    // Unlike the two re-checks above, this call passes a value, and it is applied and reported
    // although it is the class already shown.
    EXPECT_EQ(Resolve(PGE_MODE_CHOICE, ITEM_OBJECT_CLASS, ITEM_TYPE_BYTE, &objectClass, &ids), PGE_RESOLVE_APPLIED);
    EXPECT_EQ(ids, (std::vector<WORD>{ITEM_OBJECT_CLASS, 0}));
    EXPECT_EQ(Current(ITEM_OBJECT_CLASS), 2);
    EXPECT_TRUE(Boxes().empty());
    // Item 0 and missing arguments are errors.
    WORD value = 1;
    WORD *changed = nullptr;
    ConstraintResult *result = cst_NewResult();
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    ASSERT_TRUE(pge_GetCurrentSettings(window_, &document, &device));
    // Each of the three calls breaks one rule. The null value here is not the cause of the error,
    // because the duplex re-check above also passes null and is answered normally; item 0 is.
    EXPECT_EQ(pge_ResolveConflict(window_, printer_, 0, session_, document, device, 0, ITEM_TYPE_WORD, nullptr,
                                  &changed, result),
              PGE_RESOLVE_ERROR);
    EXPECT_EQ(pge_ResolveConflict(nullptr, printer_, 0, session_, document, device, ITEM_DM_DUPLEX, ITEM_TYPE_SHORT,
                                  &value, &changed, result),
              PGE_RESOLVE_ERROR);
    EXPECT_EQ(pge_ResolveConflict(window_, printer_, 0, session_, document, device, ITEM_DM_DUPLEX, ITEM_TYPE_SHORT,
                                  &value, &changed, nullptr),
              PGE_RESOLVE_ERROR);
    cst_FreeResult(result);
}

TEST_F(Resolutions, TheFullStampStoreWarningUsesItsOwnString)
{
    OpenPage();
    MessageContext context;
    Context(&context);
    // Filled by position: session, document, device. The document and device are those of the
    // message context, so the question is asked about the settings the page is using.
    ConstraintContext constraints = {session_, context.document, context.device};
    FeatureChange change = {ITEM_STAMP_ADD, ITEM_TYPE_FLAG, nullptr};
    ConstraintResult *result = cst_NewResult();
    // Of the three calls only this one may show a box. The other two reuse the same result and are
    // told apart by their answers: a range message without its edit context fails, an unknown kind
    // rejects.
    EXPECT_EQ(pge_AskConflict(window_, printer_, &constraints, &change, result, PGE_ASK_FULL_STAMPS, nullptr, nullptr),
              CST_NEXT_REJECT_CONDITION);
    // A range message without an edit context and a kind no one knows.
    EXPECT_EQ(pge_AskConflict(window_, printer_, &constraints, &change, result, PGE_ASK_RANGE, nullptr, nullptr),
              CST_NEXT_FAILED);
    EXPECT_EQ(pge_AskConflict(window_, printer_, &constraints, &change, result, 9, nullptr, nullptr),
              CST_NEXT_REJECT);
    cst_FreeResult(result);
    std::vector<PltMessageBox> boxes = plt_MessageBoxLog();
    // Exactly one entry proves that the failed range message and the unknown kind stayed silent.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The stamp store is full.");
    EXPECT_EQ(boxes[0].caption, u"Settings");
    // The mask keeps only the icon bits, so the check does not depend on which buttons the box
    // has.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(Resolutions, TheRangeContextComesFromTheFirstEditOfTheCurrentPageThatShowsTheItem)
{
    OpenPage();
    struct Case {
        WORD mode;
        WORD item;
        INT decimals;
        WORD flags;
    };
    // An item shown by an edit takes decimals and flags from that edit, as the image shift does
    // with 1 decimal. When no edit is found the answer is 0 decimals and CST_RANGE_FIXED_TABLE.
    const Case cases[] = {
        {PGE_MODE_CHOICE, ITEM_IMAGE_SHIFT_X, 1, CST_RANGE_TENTH_MM_TO_INCH},
        {PGE_MODE_CHOICE, ITEM_COLOR_BALANCE_FIRST + 1, 0, CST_RANGE_UNIT_CONVERT},
        {PGE_MODE_DEFAULT, ITEM_DM_COPIES, 0, 0},
        {PGE_MODE_CHOICE, ITEM_DM_DUPLEX, 0, CST_RANGE_FIXED_TABLE},  // a combo box, no edit
        {PGE_MODE_CHOICE, ITEM_STAMP_FONT_HEIGHT, 0, CST_RANGE_FIXED_TABLE},
    };
    for (const Case &c : cases) {
        // Both start with values that no case expects, so an output the call leaves unwritten
        // fails the comparison.
        INT decimals = -1;
        WORD flags = 0xFFFF;
        // The return value is 1 with or without an edit, so a caller has to look at the flags to
        // learn which it got.
        EXPECT_EQ(pge_GetRangeContext(window_, c.mode, c.item, &decimals, &flags), 1);
        EXPECT_EQ(decimals, c.decimals) << c.item;
        EXPECT_EQ(flags, c.flags) << c.item;
    }
    // Another current page has no such edit.
    pge_SetCurrentPage(sheet_, 2);
    // The same item gave 1 decimal and the tenth-millimetre flag above; only the current page has
    // changed.
    INT decimals = -1;
    WORD flags = 0;
    EXPECT_EQ(pge_GetRangeContext(window_, PGE_MODE_CHOICE, ITEM_IMAGE_SHIFT_X, &decimals, &flags), 1);
    EXPECT_EQ(flags, CST_RANGE_FIXED_TABLE);
}

// A page whose duplex row is left out of restore-defaults.
class Defaults : public Resolutions {
protected:
    void SetUp() override
    {
        // Calls the base set-up directly and skips the one of Resolutions, so the page has just
        // the four rows added here and the slot count can be known exactly.
        ChoiceFixture::SetUp();
        static const RowFlags kKeep = PGE_ROW_NO_DEFAULTS;
        AddRow(kPaperCombo, ITEM_DM_PAPER_SIZE, PGE_KIND_COMBO);
        AddRow(kDuplexCombo, ITEM_DM_DUPLEX, PGE_KIND_COMBO, 0, 0, 0, &kKeep);
        AddRow(kOrientationCombo, ITEM_DM_ORIENTATION, PGE_KIND_COMBO);
        AddRow(kCopiesEdit, ITEM_DM_COPIES, PGE_KIND_EDIT);
        // Paper 1, orientation 2 and copies 7 differ from what the restore is expected to store,
        // so each reset shows up as a changed value.
        itm_SetTypedValue(start_.document, start_.device, ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 1);
        itm_SetTypedValue(start_.document, start_.device, ITEM_DM_DUPLEX, ITEM_TYPE_SHORT, 1);
        itm_SetTypedValue(start_.document, start_.device, ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT, 2);
        itm_SetTypedValue(start_.document, start_.device, ITEM_DM_COPIES, ITEM_TYPE_SHORT, 7);
    }
};

TEST_F(Defaults, RestoreDefaultsLeavesRowsFlaggedTwoAlone)
{
    OpenPage();
    MessageContext context;
    Context(&context);
    INT slots = 0;
    EXPECT_EQ(pge_CountDefaultableSlots(&context, &slots), 1);
    // Four rows with one item each, less the flagged duplex row.
    EXPECT_EQ(slots, 3);
    INT count = 0;
    WORD *ids = nullptr;
    ASSERT_EQ(pge_ResetPageToDefaults(&context, context.document, context.device, &count, &ids), 1);
    ASSERT_NE(ids, nullptr);
    // The count leaves out the closing zero: it is 3 here while the list holds 4 words, hence the
    // + 1. The ids come in the order of the page's rows.
    EXPECT_EQ(std::vector<WORD>(ids, ids + count + 1),
              (std::vector<WORD>{ITEM_DM_PAPER_SIZE, ITEM_DM_ORIENTATION, ITEM_DM_COPIES, 0}));
    pge_FreeMemory(ids);
    EXPECT_EQ(Current(ITEM_DM_PAPER_SIZE), 9);   // the model's first option
    EXPECT_EQ(Current(ITEM_DM_ORIENTATION), 1);
    EXPECT_EQ(Current(ITEM_DM_DUPLEX), 1);       // flagged 2: kept
    EXPECT_NE(Current(ITEM_DM_COPIES), 7);       // item 12 by the core's own default
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Defaults, ARestoredDefaultWhoseWriteFailsChangesNothing)
{
    OpenPage();
    std::vector<BYTE> before = Blocks();
    MessageContext context;
    Context(&context);
    ASSERT_TRUE(plt_SetSetting("brennamod_fault", "set:8"));
    // The answer is 1 even though the write fails, so the return value does not tell a caller that
    // the default was stored. Only the comparison of the blocks below shows that.
    EXPECT_EQ(pge_ApplyItemDefault(window_, session_, context.document, ITEM_DM_PAPER_SIZE, context.device), 1);
    ASSERT_TRUE(plt_SetSetting("brennamod_fault", ""));
    EXPECT_EQ(Blocks(), before);
    // No context, no page: nothing to count or reset.
    INT count = 5;
    WORD *ids = nullptr;
    EXPECT_EQ(pge_CountDefaultableSlots(nullptr, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pge_ResetPageToDefaults(nullptr, context.document, context.device, &count, &ids), 0);
    EXPECT_EQ(ids, nullptr);
}

TEST_F(Resolutions, ARowFollowsTheItemAnotherRowShows)
{
    // Static because the row is copied into rows_ but its items pointer still refers to this
    // array, which must outlive the page.
    static const RowItem kBoth[] = {{ITEM_DM_DUPLEX, 0}, {ITEM_DM_ORIENTATION, 0}};
    ControlRow follower = {};
    follower.controlId = kKeptCombo;
    follower.itemCount = 2;
    follower.items = kBoth;
    follower.kind = PGE_KIND_COMBO;
    follower.labelId = PGE_NONE;
    follower.labelMnemonicId = PGE_NONE;
    // Has to happen before OpenPage so that the page is opened with this row in place.
    rows_.push_back(follower);
    OpenPage();
    MessageContext context;
    Context(&context);
    const ControlRow *row = Row(kKeptCombo);
    // The follower starts on index 0, the duplex item. Following the orientation combo moves it to
    // index 1.
    ASSERT_EQ(pge_GetCurrentIndex(window_, row), 0);
    EXPECT_EQ(pge_SyncRowSelection(window_, &context, row, kPage, kOrientationCombo), 1);
    EXPECT_EQ(pge_GetCurrentItemId(window_, row), ITEM_DM_ORIENTATION);
    // A row whose item the follower does not have, and a control that is no row.
    EXPECT_EQ(pge_SyncRowSelection(window_, &context, row, kPage, kPaperCombo), 0);
    EXPECT_EQ(pge_SyncRowSelection(window_, &context, row, kPage, 4242), 0);
    // Both refused calls leave the earlier selection in place instead of falling back to the first
    // item.
    EXPECT_EQ(pge_GetCurrentItemId(window_, row), ITEM_DM_ORIENTATION);
}

TEST_F(Resolutions, AValueOutsideItsOptionsGetsOptionIndexMinusOne)
{
    // Replaces the 9 from SetUp before the page opens. The other two rows show the contrast: their
    // values are among the options, and duplex 2 is found at index 1.
    itm_SetTypedValue(start_.document, start_.device, ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 77);
    OpenPage();
    EXPECT_EQ(pge_GetCurrentOptionIndex(window_, Row(kPaperCombo)), -1);
    EXPECT_EQ(pge_GetCurrentOptionIndex(window_, Row(kSourceCombo)), 0);
    EXPECT_EQ(pge_GetCurrentOptionIndex(window_, Row(kDuplexCombo)), 1);
}

// Row handlers that answer what the test says and count the calls.
INT g_calls = 0;
// One answer for each call in order, not for a particular row.
INT g_answers[3] = {0, 0, 0};
UINT g_message = 0;
LPARAM g_lParam = 0;

// The message is read from the context and not from the parameter, so the tests also prove that
// the broadcast stores the message there before it calls a handler. The modulo keeps the index
// inside the three answers however often the handler is called.
INT_PTR CALLBACK Answering(MessageContext *context, UINT message, WPARAM, LPARAM lParam, const ControlRow *row,
                           const void *)
{
    g_message = static_cast<UINT>(pge_GetMessage(context));
    g_lParam = lParam;
    return g_answers[g_calls++ % 3];
}

TEST_F(Resolutions, TheBroadcastAnswersTheLastObjectionOrForValidationTheFirst)
{
    OpenPage();
    ControlRow rows[3] = {};
    // The three rows are identical, so only the order of the calls decides which answer comes from
    // which row.
    for (ControlRow &r : rows) {
        r.controlId = PGE_PAGE_CONTROL;
        r.kind = PGE_KIND_CUSTOM;
        r.handler = Answering;
    }
    ControlRow silent = {};  // no handler and a kind without one: passed over
    silent.kind = PGE_KIND_NONE;
    struct Case {
        UINT message;
        INT answers[3];
        // The answer that counts as no objection; it is also the result when no handler objects.
        INT expected;
        INT result;
        INT calls;
    };
    // With answers 1, 0, 2 a paint message reaches all three rows and returns 2, the last that
    // differs from 0. Validation with 0, 1, 2 stops at the second row and returns 1 after two
    // calls.
    const Case cases[] = {
        {WM_PAINT, {0, 0, 0}, 0, 0, 3},
        {WM_PAINT, {1, 0, 2}, 0, 2, 3},
        {PGE_MSG_VALIDATE, {0, 1, 2}, 0, 1, 2},
        {PGE_MSG_REFRESH, {0, 0, 0}, 0, 0, 3},
    };
    MessageContext context;
    Context(&context);
    for (const Case &c : cases) {
        // The counter also selects the answer, so it must return to 0 before each case or the
        // answers would start in the middle.
        g_calls = 0;
        std::memcpy(g_answers, c.answers, sizeof(g_answers));
        EXPECT_EQ(pge_BroadcastToControls(&context, c.message, 0, 77, rows, 3, c.expected), c.result) << c.message;
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(g_message, c.message);
        EXPECT_EQ(g_lParam, 77);
    }
    g_calls = 0;
    // With no handler to ask, the expected answer 5 comes back unchanged; a null context gives the
    // same.
    EXPECT_EQ(pge_BroadcastToControls(&context, WM_PAINT, 0, 0, &silent, 1, 5), 5);
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(pge_BroadcastToControls(nullptr, WM_PAINT, 0, 0, rows, 3, 5), 5);
}

// A page row whose handler sees the refresh and its changed ids.
TEST_F(Resolutions, TheRefreshHandsTheChangedIdsToEveryRow)
{
    static const RowItem kNone[] = {{0, 0}};
    ControlRow watcher = {};
    watcher.controlId = PGE_PAGE_CONTROL;
    // The row shows no item, so its call proves that a refresh is not limited to rows whose item
    // changed.
    watcher.itemCount = 0;
    watcher.items = kNone;
    watcher.kind = PGE_KIND_CUSTOM;
    watcher.handler = Answering;
    watcher.labelId = PGE_NONE;
    watcher.labelMnemonicId = PGE_NONE;
    rows_.push_back(watcher);
    OpenPage();
    // Reset after OpenPage, so calls made while the page opens are not counted.
    g_calls = 0;
    g_answers[0] = g_answers[1] = g_answers[2] = 0;
    Act("select 1104 Landscape");
    ASSERT_EQ(last_.answer, PGE_CHOICE_ACCEPTED);
    EXPECT_EQ(last_.refreshed, 1);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_message, static_cast<UINT>(PGE_MSG_REFRESH));
    // Only tested for being set. The handler kept the number, and the list behind it is not read
    // once the action is over.
    EXPECT_NE(g_lParam, 0);
    EXPECT_EQ(Current(ITEM_DM_ORIENTATION), 2);
}

} // namespace
