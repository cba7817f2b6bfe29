// Constraint engine: id lists and their growth, result copies, severity ranks,
// value comparison, numeric ranges, rules with subjects and grouped conditions,
// list-8 rules, built-in items, filters, the mode-1 pre-check and applying rules.
#include "cst.h"

#include "cst_message.h"
#include "cst_testing.h"
#include "plt/memory.h"
#include "plt/root.h"
#include "plt/user.h"
#include "utl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace csttest;

// Runs the constraint engine against small models built in memory and checks its status, its
// conflict code and the lists it returns. The fixtures open a model, store settings with Set, and
// then propose a change; the engine judges the proposal together with the stored settings. The
// status a call returns is separate from the conflict code left in the ConstraintResult, so tests
// first require the status and then look at the code. Lists of involved items end in 0, and the
// tests free them with GlobalFree.
const HANDLE kPrinter = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(1));

// Turns a counted list into a vector, so that a comparison looks at the ids rather than at the
// pointers and a failed test prints both lists.
std::vector<WORD> Ids(const WORD *list, WORD count)
{
    return std::vector<WORD>(list, list + count);
}

TEST(CstLists, GrowInStepsOfFiveAndCopyDeep)
{
    ConstraintResult *r = cst_NewResult();
    ASSERT_NE(r, nullptr);
    // A new result starts on the array inside its own structure; the later inequality shows that
    // ten ids have moved the list to a separate block.
    EXPECT_EQ(r->rules7, r->rules7Inline);
    for (WORD id = 1; id <= 10; id++)
        ASSERT_EQ(cst_AppendRuleId(0, r, id), 0u);
    EXPECT_EQ(cst_AppendRuleId(0, r, 4), 0u);  // present: not repeated
    EXPECT_EQ(r->ruleCount7, 10);
    EXPECT_NE(r->rules7, r->rules7Inline);
    // 13 entries: each id up to the capacity is writable without an overrun.
    for (WORD id = 11; id <= 13; id++)
        ASSERT_EQ(cst_AppendRuleId(0, r, id), 0u);
    ASSERT_EQ(cst_AppendRuleId(0, r, 14), 0u);  // moves to 18
    ConstraintResult *copy = cst_NewResult();
    ASSERT_EQ(cst_CopyResult(copy, r), 0u);
    EXPECT_EQ(Ids(copy->rules7, copy->ruleCount7), Ids(r->rules7, r->ruleCount7));
    EXPECT_NE(copy->rules7, r->rules7);
    // The copy is extended and the source reset afterwards. Both have to stay usable, which would
    // fail if they shared one block.
    ASSERT_EQ(cst_AppendRuleId(0, copy, 15), 0u);
    EXPECT_EQ(cst_ResetResult(r), 0u);
    EXPECT_EQ(r->ruleCount7, 0);
    // Resetting goes back to the array inside the result, so a grown block is not kept for the
    // next check.
    EXPECT_EQ(r->rules7, r->rules7Inline);
    EXPECT_EQ(cst_AppendUniqueId(1, 5, nullptr, nullptr), 1u);
    WORD *list = r->itemsInline;
    // A null source together with a final 0 is a valid empty append and answers 0, unlike the
    // missing list above, which answers 1.
    EXPECT_EQ(cst_AppendIds(20, &list, &r->itemCount, nullptr, 0), 0u);
    EXPECT_EQ(cst_FreeResult(r), 1);
    EXPECT_EQ(cst_FreeResult(copy), 1);
    EXPECT_EQ(cst_FreeResult(nullptr), 0);
}

// Codes are ordered by a rank and not by their number: 9 does not replace 3 and 8 does not replace
// 7, yet 12 replaces 10 in either order of arrival. The code 99 has no rank that could win: it
// leaves a held 4 in place and gives way to an incoming 4.
TEST(CstSeverity, OnlyAStrictlyHigherRankReplaces)
{
    struct Case {
        SHORT held, incoming, expected;
    } cases[] = {
        {3, 9, 3}, {10, 12, 12}, {12, 10, 12}, {5, 0, 5}, {0, 4, 4}, {4, 99, 4}, {99, 4, 4}, {1, 6, 6}, {7, 8, 7},
    };
    for (const Case &c : cases) {
        // The merge changes its first argument in place, so it works on a copy and the case's own
        // held value is still there for the failure text.
        SHORT held = c.held;
        cst_MergeSeverity(&held, c.incoming);
        EXPECT_EQ(held, c.expected) << c.held << " + " << c.incoming;
    }
}

// The answers seen here are 9 for a comparison that holds, 10 for one that does not, 6 for a
// missing value, 7 for differing types, and 8 or 11 for a type or operator that cannot be
// compared. The rule's value stands first: operator 3 holds when the rule's 3 exceeds the
// setting's 2, so it reads as setting below rule.
TEST(CstCompare, OperatorsTypesAndStrings)
{
    SHORT minus = -1, two = 2, three = 3;
    // Type 3 is compared without a sign. 0xFFFF counts as 65535, so operator 3 holds against 1;
    // read as -1 it would not. The signed counterpart is the case with minus, where operator 5
    // finds 2 above -1.
    WORD big = 0xFFFF, one = 1;
    DWORD flag = 1;
    BYTE b = 3;
    struct Case {
        WORD op, ruleType;
        const void *rule;
        WORD settingType;
        const void *setting;
        WORD expected;
    } cases[] = {
        {0, 2, &two, 2, &two, 9},     {1, 2, &two, 2, &three, 10}, {2, 2, &two, 2, &three, 9},
        {3, 2, &three, 2, &two, 9},   {3, 2, &two, 2, &three, 10}, {4, 2, &two, 2, &two, 9},
        {5, 2, &minus, 2, &two, 9},   {6, 2, &two, 2, &two, 9},    {3, 3, &big, 3, &one, 9},
        {5, 3, &big, 3, &one, 10},    {9, 2, &two, 2, &two, 11},   {13, 2, &two, 2, &two, 11},
        {0x103, 2, &three, 2, &two, 9}, {0, 2, &two, 3, &two, 7},  {0, 7, &flag, 7, &flag, 8},
        {3, 1, &flag, 1, &flag, 11},  {0, 1, &flag, 1, &flag, 9},  {0, 8, &b, 8, &b, 9},
        {0, 2, nullptr, 2, &two, 6},  {0, 2, &two, 2, nullptr, 6},
    };
    // Operator 0x103 gives the same answer as 3 because the high byte takes no part in choosing
    // the comparison.
    for (const Case &c : cases)
        EXPECT_EQ(cst_CompareValues(c.op, c.ruleType, c.rule, c.settingType, c.setting), c.expected)
            << "op " << c.op << " type " << c.ruleType;
    // A string value is passed as the address of a pointer to the text. Both levels count: none is
    // a valid address that holds a null pointer and gives 6. Case matters, so "Tray" and "tray"
    // differ, and ordering operators are refused with 11.
    const WCHAR *a = TEXT("Tray"), *same = TEXT("Tray"), *other = TEXT("tray"), *none = nullptr;
    EXPECT_EQ(cst_CompareValues(0, 6, &a, 6, &same), 9u);
    EXPECT_EQ(cst_CompareValues(0, 6, &a, 6, &other), 10u);
    EXPECT_EQ(cst_CompareValues(2, 6, &a, 6, &other), 9u);
    EXPECT_EQ(cst_CompareValues(3, 6, &a, 6, &same), 11u);
    EXPECT_EQ(cst_CompareValues(0, 6, &a, 6, &none), 6u);
}

// Holds one result that lives through a whole test, because mode 1, the filter and the reset
// between checks can be seen only when the same ConstraintResult is used again.
class CstEngine : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        OpenModel(TestModel());
        result_ = cst_NewResult();
        ASSERT_NE(result_, nullptr);
        // These stored settings conflict with no rule under test, so a case changes just the
        // settings it is about. Portrait, for instance, carries no rule, and one copy at 100 per
        // cent meets neither of the first two duplex conditions.
        Set(ITEM_DM_ORIENTATION, 1);
        Set(ITEM_DM_PAPER_SIZE, A4);
        Set(ITEM_DM_COPIES, 1);
        Set(ITEM_DM_SCALE, 100);
        Set(ITEM_DM_DUPLEX, 1);
        Set(ITEM_DM_TT_OPTION, 1);
        Set(ITEM_DM_COLLATE, 0);
    }
    void TearDown() override
    {
        cst_FreeResult(result_);
        EngineFixture::TearDown();
    }
    // Checks a SHORT value of an item in the given mode; the changed ids in changed_.
    WORD Check(WORD item, SHORT value, WORD mode = 0, const WORD *filter = nullptr)
    {
        // The list of the previous check is freed before the engine overwrites the pointer, so a
        // test may call Check repeatedly without leaking.
        if (changed_)
            GlobalFree(changed_);
        changed_ = nullptr;
        // The return value is the status of the call. A conflict still gives status 0 and shows in
        // result_->code.
        return cst_CheckChange(mode, kPrinter, session_, Doc(), Dev(), filter, item, ITEM_TYPE_SHORT, &value,
                               result_, &changed_, 0);
    }
    std::vector<WORD> Changed()
    {
        std::vector<WORD> out;
        // The list ends in 0, and a null pointer means that no item is involved, so both cases end
        // the loop.
        for (WORD *p = changed_; p && *p; p++)
            out.push_back(*p);
        return out;
    }
    // TearDown frees result_ but not changed_, so a list still held at the end of a test has to be
    // released here.
    void FreeChanged()
    {
        if (changed_)
            GlobalFree(changed_);
        changed_ = nullptr;
    }

    ConstraintResult *result_ = nullptr;
    // Owned by the fixture once Check has returned; the engine allocates it and leaves it null
    // when there is no conflict to report.
    WORD *changed_ = nullptr;
};

// Landscape alone is not a conflict; rule 1 needs landscape as its subject and Letter paper as its
// condition. The rule hangs on the landscape option, so proposing portrait does not evaluate it
// even with Letter still stored.
TEST_F(CstEngine, RuleFiresOnItsSubjectAndCondition)
{
    ASSERT_EQ(Check(ITEM_DM_ORIENTATION, 2), 0u);
    EXPECT_EQ(result_->code, 0);  // landscape on A4
    EXPECT_EQ(result_->ruleCount7, 0);
    Set(ITEM_DM_PAPER_SIZE, LETTER);
    ASSERT_EQ(Check(ITEM_DM_ORIENTATION, 2), 0u);
    EXPECT_EQ(result_->code, 2);
    EXPECT_EQ(Ids(result_->rules7, result_->ruleCount7), std::vector<WORD>{1});
    EXPECT_EQ(Ids(result_->items, result_->itemCount), std::vector<WORD>{8});
    // Item 8 is the paper size that the condition looked at and 7 is the orientation being
    // changed. The result's own item list has 8 alone, while the returned list adds the changed
    // item at its end.
    EXPECT_EQ(Changed(), (std::vector<WORD>{8, 7}));
    ASSERT_EQ(Check(ITEM_DM_ORIENTATION, 1), 0u);  // portrait carries no rules
    EXPECT_EQ(result_->code, 0);
    EXPECT_EQ(changed_, nullptr);
    FreeChanged();
}

// The rule on duplex 2 reads as (A or B) and C, with A on the copies, B on the scale and C on
// collate. An "or" that bound B to C instead would let five copies at 100 per cent through without
// looking at collate, which the third case guards against.
TEST_F(CstEngine, OrLinkedConditionsFormGroups)
{
    struct Case {
        INT copies, scale, collate;
        SHORT expected;
    } cases[] = {
        {5, 100, 1, 7},  // A holds, B passed over, C decides
        {1, 50, 1, 7},   // B holds
        {5, 50, 0, 0},   // C fails
        {1, 100, 1, 0},  // A and B fail: C is not reached
    };
    for (const Case &c : cases) {
        Set(ITEM_DM_COPIES, c.copies);
        Set(ITEM_DM_SCALE, c.scale);
        Set(ITEM_DM_COLLATE, c.collate);
        ASSERT_EQ(Check(ITEM_DM_DUPLEX, 2), 0u);
        // The code is 7 when the rule fires and 0 otherwise. The same settings, five copies with
        // collate on, serve again in the mode 1 test to put the stored state into conflict.
        EXPECT_EQ(result_->code, c.expected) << c.copies << " " << c.scale << " " << c.collate;
        FreeChanged();
    }
}

// A rule of list 8 compares the proposed value with the stored one. Going from 1 to 2 gives code
// 4, but proposing 2 while 2 is stored gives 0, although the option and its rule are the same.
TEST_F(CstEngine, ListEightRuleFiresOnlyWhenTheItemMoves)
{
    ASSERT_EQ(Check(ITEM_DM_TT_OPTION, 2), 0u);
    EXPECT_EQ(result_->code, 4);
    // List 8 has its own id list and count, apart from rules7, so rule 1 here is not the rule 1 of
    // the orientation test.
    EXPECT_EQ(Ids(result_->rules8, result_->ruleCount8), std::vector<WORD>{1});
    Set(ITEM_DM_TT_OPTION, 2);
    ASSERT_EQ(Check(ITEM_DM_TT_OPTION, 2), 0u);
    EXPECT_EQ(result_->code, 0);
    FreeChanged();
}

// Mode 1 first checks the state as stored. If that already has one of the codes 1, 6, 7 or 8, the
// proposal is not judged, so the user can leave a state that is in conflict.
TEST_F(CstEngine, ModeOneKeepsAConflictOfTheCurrentState)
{
    Set(ITEM_DM_PAPER_SIZE, LETTER);
    Set(ITEM_DM_ORIENTATION, 2);
    // The stored state is in conflict (code 2, not one of 1, 6, 7, 8): the proposal is checked.
    ASSERT_EQ(Check(ITEM_DM_ORIENTATION, 2, 1), 0u);
    EXPECT_EQ(result_->code, 2);
    // A current code 7 makes any proposal answer 0 with the current lists.
    Set(ITEM_DM_DUPLEX, 2);
    Set(ITEM_DM_COPIES, 5);
    Set(ITEM_DM_COLLATE, 1);
    ASSERT_EQ(Check(ITEM_DM_DUPLEX, 1, 1), 0u);
    EXPECT_EQ(result_->code, 0);
    // Code 0 comes with a non-empty rule list here, so a caller cannot take an empty list as the
    // sign of no conflict. Letter in landscape is still stored too, but its rule belongs to the
    // orientation and is not listed.
    EXPECT_EQ(Ids(result_->rules7, result_->ruleCount7), std::vector<WORD>{2});
    EXPECT_EQ(changed_, nullptr);
    FreeChanged();
}

// A filter names the items whose conflicts matter, ending in 0. When nothing in the previous
// result touches them, the check is skipped and that result is put back, so the code 2 of the
// orientation check survives a call about duplex.
TEST_F(CstEngine, FilterRestoresThePreviousResult)
{
    Set(ITEM_DM_PAPER_SIZE, LETTER);
    ASSERT_EQ(Check(ITEM_DM_ORIENTATION, 2), 0u);
    ASSERT_EQ(result_->code, 2);
    FreeChanged();
    const WORD unrelated[] = {ITEM_COLOR_WORD_LAST, 0};
    ASSERT_EQ(Check(ITEM_DM_DUPLEX, 2, 0, unrelated), 0u);
    EXPECT_EQ(result_->code, 2);
    EXPECT_EQ(Ids(result_->rules7, result_->ruleCount7), std::vector<WORD>{1});
    // Item 8 of the previous result is in the filter: the check runs.
    const WORD related[] = {8, 0};
    // This time the duplex proposal itself is evaluated. With one copy, 100 per cent and collate
    // off its rule does not fire, so code 0 replaces the earlier 2.
    ASSERT_EQ(Check(ITEM_DM_DUPLEX, 2, 0, related), 0u);
    EXPECT_EQ(result_->code, 0);
    FreeChanged();
}

// Some items are judged by code in the engine and not by rules of the model. The second half
// covers missing arguments, where the status becomes 1 and no conflict code is involved.
TEST_F(CstEngine, BuiltInItemsAndArguments)
{
    ASSERT_EQ(Check(ITEM_CHECKED_APART, 0), 0u);
    EXPECT_EQ(result_->code, 6);
    ASSERT_EQ(Check(ITEM_FAX_MODE, 1), 0u);
    EXPECT_EQ(result_->code, 0);
    BYTE three = 3;
    ASSERT_EQ(cst_CheckChange(0, kPrinter, session_, Doc(), Dev(), nullptr, ITEM_COLOR_MATCHING, ITEM_TYPE_BYTE, &three,
                              result_, nullptr, 0),
              0u);
    EXPECT_EQ(result_->code, 0);  // Windows 10 answers 1 to the version test
    // The colour matching value 3 depends on the reported system version: the same call gave code
    // 0 above and gives code 1 once the major version is 4.
    ASSERT_EQ(plt_SetSetting("os_major", "4"), true);
    ASSERT_EQ(cst_CheckChange(0, kPrinter, session_, Doc(), Dev(), nullptr, ITEM_COLOR_MATCHING, ITEM_TYPE_BYTE, &three,
                              result_, nullptr, 0),
              0u);
    EXPECT_EQ(result_->code, 1);
    SHORT two = 2;
    // The pointer starts as a non-null value so that the test can see the engine set it to null
    // even when it refuses the call.
    WORD *changed = reinterpret_cast<WORD *>(1);
    EXPECT_EQ(cst_CheckChange(0, nullptr, session_, Doc(), Dev(), nullptr, ITEM_DM_ORIENTATION, 2, &two, result_,
                              &changed, 0),
              1u);
    EXPECT_EQ(changed, nullptr);
    EXPECT_EQ(
        cst_CheckChange(0, kPrinter, nullptr, Doc(), Dev(), nullptr, ITEM_DM_ORIENTATION, 2, &two, result_, nullptr, 0),
        1u);
    EXPECT_EQ(cst_CheckChange(0, kPrinter, session_, Doc(), Dev(), nullptr, ITEM_DM_ORIENTATION, 2, &two, nullptr,
                              nullptr, 0),
              1u);
}

// Status 4 means that the rules were applied, 1 that a rule id is not in the model and 3 that the
// list was empty.
TEST_F(CstEngine, ApplyingRulesWritesTheirActions)
{
    ConstraintContext context = {session_, Doc(), Dev()};
    Set(ITEM_DM_PAPER_SIZE, LETTER);
    // The caller lends the engine a small array and passes the address of a pointer to it, because
    // the engine may have to move a longer list elsewhere. Results are therefore read through
    // changed and not through room.
    WORD room[5];
    WORD *changed = room;
    WORD count = 0;
    const WORD rules[] = {1};
    EXPECT_EQ(cst_ApplyRuleList(1, &context, &changed, &count, 1, rules), 4u);
    // The action of rule 1 sets the paper to A4, which removes its own condition; item 8 is
    // reported as changed.
    EXPECT_EQ(Get(ITEM_DM_PAPER_SIZE), A4);
    EXPECT_EQ(Ids(changed, count), std::vector<WORD>{8});
    const WORD missing[] = {42};
    EXPECT_EQ(cst_ApplyRuleList(1, &context, &changed, &count, 1, missing), 1u);
    EXPECT_EQ(cst_ApplyRuleList(1, &context, &changed, &count, 0, nullptr), 3u);
    // Every value type writes with its own size; a float is refused.
    INT density = 600;
    // The type passed in decides how many bytes are written, so reading 600 back shows that the
    // whole INT arrived. The float is refused with status 1.
    EXPECT_EQ(cst_SetValue(&context, ITEM_STAMP_FONT_HEIGHT, ITEM_TYPE_INT, &density), 0u);
    EXPECT_EQ(Get(ITEM_STAMP_FONT_HEIGHT), 600);
    float f = 1.0f;
    EXPECT_EQ(cst_SetValue(&context, ITEM_STAMP_FONT_HEIGHT, ITEM_TYPE_FLOAT, &f), 1u);
}

// The answer 9 means that the value is within its range, 11 that it is outside with the limits
// filled in, 1 that the item has no numeric range and 3 that no value was given. Limits belong to
// the range: 600 and 7 pass for the font height, 601 and 6 do not.
TEST_F(CstEngine, NumericRanges)
{
    ConstraintContext context = {session_, Doc(), Dev()};
    struct Case {
        WORD item, type;
        INT value;
        WORD flags, expected;
        INT minimum, maximum;
    } cases[] = {
        {ITEM_STAMP_FONT_HEIGHT, 10, 600, 4, 9, 0, 0},
        {ITEM_STAMP_FONT_HEIGHT, 10, 7, 4, 9, 0, 0},
        {ITEM_STAMP_FONT_HEIGHT, 10, 601, 4, 11, 7, 600},
        {ITEM_NUMERIC_CHOICE, 3, 241, 4, 11, 5, 24},
        {ITEM_STAMP_ESCAPEMENT, 2, -900, 4, 9, 0, 0},
        {ITEM_STAMP_ORIENTATION, 2, 901, 4, 11, -900, 900},
        {500, 3, 1, 4, 1, 0, 0},
        {ITEM_STAMP_FONT_HEIGHT, 10, 600, 0, 9, 0, 0},
        {ITEM_STAMP_FONT_HEIGHT, 10, 6, 0, 11, 7, 600},
    };
    for (const Case &c : cases) {
        RangeErrorInfo info = {};
        info.flags = c.flags;
        WORD kind = 0;
        FeatureChange change = {c.item, c.type, &c.value};
        EXPECT_EQ(cst_CheckNumericRange(&context, &change, result_, &kind, &info), c.expected) << c.item;
        // The limits are compared only for 11; in the other cases the table has zeros that stand
        // for nothing.
        if (c.expected == 11) {
            EXPECT_EQ(kind, 2);
            EXPECT_EQ(info.minimum, c.minimum) << c.item;
            EXPECT_EQ(info.maximum, c.maximum) << c.item;
        }
    }
    FeatureChange none = {ITEM_STAMP_FONT_HEIGHT, 10, nullptr};
    RangeErrorInfo info = {};
    WORD kind = 0;
    EXPECT_EQ(cst_CheckNumericRange(&context, &none, result_, &kind, &info), 3u);
    // The conflict classes of the user interface.
    INT inside = 600;
    FeatureChange change = {ITEM_STAMP_FONT_HEIGHT, 10, &inside};
    // One value inside its range is classified under several conflict classes, so the step that
    // comes back depends on the class alone. Classes 4, 12 and 68 lead to step 11, class 8 to step
    // 9, class 1 to step 3, and 77 is refused with 1.
    struct ClassCase {
        WORD conflictClass, step, kind;
    } classes[] = {{1, 3, 1}, {4, 11, 1}, {68, 11, 4}, {8, 9, 1}, {12, 11, 1}, {77, 1, 1}};
    for (const ClassCase &c : classes) {
        // Cleared each time, so the expected 1 has to be written by this very call. That includes
        // class 77, where the step itself fails. Class 68 is the row that gives 4.
        kind = 0;
        EXPECT_EQ(cst_ClassifyConflict(kPrinter, &context, &change, result_, c.conflictClass, &kind, &info), c.step)
            << c.conflictClass;
        EXPECT_EQ(kind, c.kind) << c.conflictClass;
    }
}

// A tray whose rule has the class of the paper against the tray's custom range.
MbdModel ClassModel(bool acceptsUserPaper)
{
    // The tray points at size record 3 for its range of 900 to 1500 and lists the papers it takes.
    // Record ids count per record type: the number 3 also names the rule below, without any clash.
    MbdModel m = TestModel();
    MbdSource tray;
    tray.name = mbd_Text("Tray 1");
    MbdSize range;
    range.first[0] = range.first[1] = 900;
    range.second[0] = range.second[1] = 1500;
    mbd_Add(m, DDD_T_SIZE, 3, range);
    tray.sizeRecordId = 3;
    tray.paperIds = acceptsUserPaper ? std::vector<WORD>{9, PAPER_CODE_USER_FIRST} : std::vector<WORD>{9};
    // The modes run parallel to the paper ids, one for each, so both vectors must have the same
    // length.
    tray.paperModes = acceptsUserPaper ? std::vector<WORD>{0, 0} : std::vector<WORD>{0};
    mbd_Add(m, DDD_T_SOURCE_A, 1, tray);
    MbdFeature trayFeature = Feature("Tray", {2651});
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 265, trayFeature);
    MbdOption first = Option("Tray 1", mbd_Word(1));
    // The option carries the rule, so it is looked at when this tray is proposed. The id must
    // match the one under which the rule is added below.
    first.ruleList7 = {3};
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2651, first);
    MbdRule rule;
    rule.subject = MbdCondition{0, 1, 265, mbd_Word(1), 0};
    // The rule has no conditions. Since a fitting paper still gives code 0 in the test, the class
    // in the flags decides whether it fires.
    rule.flags = 0x0400 | 2;
    mbd_Add(m, DDD_T_RULE7, 3, rule);
    return m;
}

class CstClass : public EngineFixture {};

TEST_F(CstClass, UserPaperAgainstTheTraysRange)
{
    struct Case {
        bool accepts;
        INT width, height;
        SHORT code;
        WORD bits;
    } cases[] = {
        {true, 1000, 1000, 0, 0},     // inside the tray's range
        {true, 1600, 1000, 2, 0x000B},  // too wide
        {false, 1000, 1000, 2, 0x000B}, // the tray takes no user paper
    };
    for (const Case &c : cases) {
        // Each case opens its own model, because whether the tray takes user paper is part of the
        // model and not a setting.
        OpenModel(ClassModel(c.accepts));
        // The output paper follows the paper size, so the user-defined width and height are the
        // ones held against the tray.
        Set(ITEM_OUTPUT_PAPER, PAPER_CODE_SAME_AS_PAPER);
        Set(ITEM_DM_PAPER_SIZE, PAPER_CODE_USER_FIRST);
        Set(ITEM_USER_PAPER_WIDTH, c.width);
        Set(ITEM_USER_PAPER_HEIGHT, c.height);
        ConstraintResult *result = cst_NewResult();
        WORD tray = 1;
        ASSERT_EQ(cst_CheckChange(0, kPrinter, session_, Doc(), Dev(), nullptr, ITEM_PAPER_TRAY, ITEM_TYPE_WORD, &tray,
                                  result, nullptr, 0),
                  0u);
        // The tray has to list the user paper as well as have room for it: 1000 x 1000 lies within
        // 900 to 1500, yet the last case fails because the paper is not among the tray's ids.
        EXPECT_EQ(result->code, c.code) << c.accepts << " " << c.width;
        EXPECT_EQ(result->conflictBits, c.bits) << c.accepts << " " << c.width;
        cst_FreeResult(result);
        ddd_CloseSession(session_);
        // The session is closed inside the loop, so the pointer is cleared and nothing later works
        // on a closed session.
        session_ = nullptr;
    }
}

// Collate on carries rule 3: a user paper outside a size record (operator 9),
// the record being the collate option itself or the landscape option.
MbdModel SizeModel(WORD carrierSize, WORD landscapeSize, bool onLandscape)
{
    MbdModel m = TestModel();
    MbdSize range;
    range.first[0] = range.first[1] = 900;
    range.second[0] = range.second[1] = 1500;
    mbd_Add(m, DDD_T_SIZE, 3, range);
    // Drop the plain collate-on and landscape options; they come back with size records.
    for (size_t i = m.records.size(); i-- > 0;)
        if (m.records[i].type == DDD_T_DOCUMENT_OPTION && (m.records[i].id == 1802 || m.records[i].id == 702))
            m.records.erase(m.records.begin() + static_cast<std::ptrdiff_t>(i));
    MbdOption on = Option("On", mbd_Short(1));
    on.sizeRecordId = carrierSize;
    on.ruleList7 = {3};
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 1802, on);
    MbdOption landscape = Option("Landscape", mbd_Short(2));
    // The landscape option gets rule 1 back, as in the orientation tests; what is new is its size
    // record, where 0 means none.
    landscape.ruleList7 = {1};
    landscape.sizeRecordId = landscapeSize;
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 702, landscape);
    MbdRule rule;
    rule.subject = MbdCondition{0, 1, 18, mbd_Short(1), 0};
    rule.flags = 2;
    // Operator 9 is not a comparison of two values, and cst_CompareValues answers 11 to it. The
    // feature and value in the condition name the option whose size record is used: collate on
    // (18) or landscape (7).
    rule.conditions = {onLandscape ? MbdCondition{0, 9, 7, mbd_Short(2), 3} : MbdCondition{0, 9, 18, mbd_Short(1), 3}};
    mbd_Add(m, DDD_T_RULE7, 3, rule);
    return m;
}

// The range comes from the option named in the condition. Rows with the record on the other option
// give 0 even for a width of 1600, and that shows that the engine does not search elsewhere. The
// limits are inclusive, so 1500 x 900 passes.
TEST_F(CstClass, UserPaperOutsideTheSizeRecord)
{
    struct Case {
        WORD carrierSize, landscapeSize;
        bool onLandscape;
        INT paper, width, height;
        SHORT code;
        WORD bits;
    } cases[] = {
        {3, 0, false, PAPER_CODE_USER_FIRST, 1000, 1000, 0, 0},       // inside the collate option's range
        {3, 0, false, PAPER_CODE_USER_FIRST, 1600, 1000, 2, 0x0002},  // too wide
        {3, 0, false, PAPER_CODE_USER_FIRST, 1000, 800, 2, 0x0002},   // too short
        {3, 0, false, A4, 1600, 1600, 0, 0},                          // not a user paper
        {0, 3, false, PAPER_CODE_USER_FIRST, 1600, 1000, 0, 0},       // the option names no size record
        {0, 3, true, PAPER_CODE_USER_FIRST, 1600, 1000, 2, 0x0002},   // the landscape option's range
        {0, 3, true, PAPER_CODE_USER_FIRST, 1500, 900, 0, 0},         // on its edges
        {3, 0, true, PAPER_CODE_USER_FIRST, 1600, 1000, 0, 0},        // landscape names no size record
    };
    for (const Case &c : cases) {
        OpenModel(SizeModel(c.carrierSize, c.landscapeSize, c.onLandscape));
        Set(ITEM_OUTPUT_PAPER, PAPER_CODE_SAME_AS_PAPER);
        // For A4 the user width and height are still stored, at 1600 x 1600, but they count only
        // when the paper is the user paper, so the rule stays quiet.
        Set(ITEM_DM_PAPER_SIZE, c.paper);
        Set(ITEM_USER_PAPER_WIDTH, c.width);
        Set(ITEM_USER_PAPER_HEIGHT, c.height);
        ConstraintResult *result = cst_NewResult();
        SHORT on = 1;
        ASSERT_EQ(cst_CheckChange(0, kPrinter, session_, Doc(), Dev(), nullptr, ITEM_DM_COLLATE, ITEM_TYPE_SHORT, &on,
                                  result, nullptr, 0),
                  0u);
        EXPECT_EQ(result->code, c.code) << c.carrierSize << " " << c.onLandscape << " " << c.width;
        // A rule on a size record reports 0x0002, while the tray's class above reports 0x000B for
        // the same code 2, so the code alone does not tell the two apart.
        EXPECT_EQ(result->conflictBits, c.bits) << c.carrierSize << " " << c.onLandscape << " " << c.width;
        cst_FreeResult(result);
        ddd_CloseSession(session_);
        session_ = nullptr;
    }
}

// The test model with a user paper record (262): sizes 900..1500, printable
// 800..1400, margins 50/60 left and top, 40/30 right and bottom.
MbdModel PaperModel()
{
    MbdModel m = TestModel();
    MbdSize range, printable, margins;
    range.first[0] = range.first[1] = 900;
    range.second[0] = range.second[1] = 1500;
    printable.first[0] = printable.first[1] = 800;
    printable.second[0] = printable.second[1] = 1400;
    margins.first[0] = 50;
    margins.first[1] = 60;
    margins.second[0] = 40;
    margins.second[1] = 30;
    mbd_Add(m, DDD_T_SIZE, 4, range);
    mbd_Add(m, DDD_T_SIZE, 5, printable);
    mbd_Add(m, DDD_T_SIZE, 6, margins);
    MbdPaper user;
    user.name = mbd_Text("User");
    // The first three slots take the size range, the printable range and the margins, in that
    // order; the last slot repeats the size range. Swapping slots 1 and 2 would clamp the
    // printable area to the margins.
    user.sizeIds[0] = 4;
    user.sizeIds[1] = 5;
    user.sizeIds[2] = 6;
    user.sizeIds[3] = 4;
    mbd_Add(m, DDD_T_PAPER, 262, user);
    return m;
}

class CstPaper : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        OpenModel(PaperModel());
        // The context holds plain pointers into the fixture, so it is filled after OpenModel has
        // made the session and has to be filled again after another model is opened.
        context_ = {session_, Doc(), Dev()};
    }
    ConstraintContext context_ = {};
};

// The printable size is the paper less its margins, then held to 800 to 1400. A paper of 1000 x
// 1200 gives 1000 - 50 - 40 = 910 and 1200 - 60 - 30 = 1110. For 2000 wide, 1910 becomes 1400, and
// for 850 x 700 both 760 and 610 become 800. The paper size itself is reported as entered, even
// outside 900 to 1500.
TEST_F(CstPaper, SizesAndPrintableAreas)
{
    struct Case {
        WORD paper;
        INT width, height;  // the user paper's items
        INT found;
        WORD w, h, printableW, printableH;
    } cases[] = {
        {A4, 0, 0, 1, 2100, 2970, 2100, 2970},
        {LETTER, 0, 0, 1, 2159, 2794, 2159, 2794},
        {PAPER_CODE_USER_FIRST, 1000, 1200, 1, 1000, 1200, 910, 1110},  // less the margins
        {PAPER_CODE_USER_FIRST, 2000, 1000, 1, 2000, 1000, 1400, 910},  // kept to the largest printable width
        {PAPER_CODE_USER_FIRST, 850, 700, 1, 850, 700, 800, 800},       // kept to the smallest printable size
        {77, 0, 0, 0, 0, 0, 0, 0},                                      // no such paper
    };
    for (const Case &c : cases) {
        Set(ITEM_USER_PAPER_WIDTH, c.width);
        Set(ITEM_USER_PAPER_HEIGHT, c.height);
        // Both pairs start at 0xFFFF, a value that no case expects, so a side the engine forgot to
        // write would be noticed.
        SizePair size = {0xFFFF, 0xFFFF}, area = {0xFFFF, 0xFFFF};
        EXPECT_EQ(cst_GetPaperSize(&context_, c.paper, &size), c.found) << c.paper;
        EXPECT_EQ(cst_GetPrintableArea(&context_, c.paper, &area), c.found) << c.paper;
        if (!c.found)
            continue;
        EXPECT_EQ(size.cx, c.w) << c.paper << " " << c.width;
        EXPECT_EQ(size.cy, c.h) << c.paper << " " << c.width;
        EXPECT_EQ(area.cx, c.printableW) << c.paper << " " << c.width;
        EXPECT_EQ(area.cy, c.printableH) << c.paper << " " << c.width;
    }
    SizePair size;
    // A context that lacks one of its three pointers is refused like a missing one, even for A4,
    // whose size does not depend on the settings.
    ConstraintContext partial = {session_, Doc(), nullptr};
    EXPECT_EQ(cst_GetPaperSize(&partial, A4, &size), 0);
    EXPECT_EQ(cst_GetPaperSize(&context_, A4, nullptr), 0);
    EXPECT_EQ(cst_GetPrintableArea(nullptr, A4, &size), 0);
}

// The scaled page is compared with the paper times the tile grid. A4 at 200 per cent is 4200 x
// 5940, just what 2 x 2 tiles hold; at 201 it is 4221 wide and gives 13. At 100 one tile is enough
// and 14 reports the unused ones, while 101 already reaches into the second row and column. Letter
// tiles are 2 x 2794 = 5588 high, less than 5940.
TEST_F(CstPaper, PosterTilesAgainstTheScaledPage)
{
    struct Case {
        // The member poster is stored in ITEM_SCALING_ON and layout in ITEM_LAYOUT_KIND; both must
        // be 1 before the sizes are compared. A proposed value of -1 means that none is given and
        // the stored one is used.
        INT layout, poster, output, scale, tiles;
        WORD changeItem;
        INT proposed;
        WORD code;
        std::vector<WORD> involved;
    } cases[] = {
        {1, 1, PAPER_CODE_SAME_AS_PAPER, 200, 0x0202, ITEM_SCALING, -1, 0, {}},  // the page fills the tiles exactly
        {1,
         1,
         PAPER_CODE_SAME_AS_PAPER,
         201,
         0x0202,
         ITEM_SCALING,
         -1,
         13,
         {ITEM_DM_PAPER_SIZE, ITEM_OUTPUT_PAPER, ITEM_POSTER_TILES, ITEM_SCALING_ON}},  // one per cent too large
        {1,
         1,
         PAPER_CODE_SAME_AS_PAPER,
         100,
         0x0202,
         ITEM_SCALING,
         -1,
         14,
         {ITEM_DM_PAPER_SIZE, ITEM_OUTPUT_PAPER, ITEM_POSTER_TILES, ITEM_SCALING_ON}},  // a row and a column stay empty
        {1, 1, PAPER_CODE_SAME_AS_PAPER, 101, 0x0202, ITEM_SCALING, -1, 0, {}},
        {1,
         1,
         PAPER_CODE_SAME_AS_PAPER,
         200,
         0x0202,
         ITEM_POSTER_TILES,
         0x0303,
         14,
         {ITEM_DM_PAPER_SIZE, ITEM_OUTPUT_PAPER, ITEM_SCALING_ON, ITEM_SCALING}},  // the proposed grid counts
        {1,
         1,
         PAPER_CODE_SAME_AS_PAPER,
         200,
         0x0303,
         ITEM_POSTER_TILES,
         0x0101,
         13,
         {ITEM_DM_PAPER_SIZE, ITEM_OUTPUT_PAPER, ITEM_SCALING_ON, ITEM_SCALING}},
        {1,
         1,
         LETTER,
         200,
         0x0202,
         ITEM_SCALING,
         -1,
         13,
         {ITEM_DM_PAPER_SIZE, ITEM_OUTPUT_PAPER, ITEM_POSTER_TILES, ITEM_SCALING_ON}},  // Letter is shorter than A4
        {0, 1, PAPER_CODE_SAME_AS_PAPER, 500, 0x0101, ITEM_SCALING, -1, 0, {}},         // no poster layout
        {1, 0, PAPER_CODE_SAME_AS_PAPER, 500, 0x0101, ITEM_SCALING, -1, 0, {}},         // scaling off
        {0,
         1,
         PAPER_CODE_SAME_AS_PAPER,
         500,
         0x0101,
         ITEM_LAYOUT_KIND,
         1,
         13,
         {ITEM_DM_PAPER_SIZE, ITEM_OUTPUT_PAPER, ITEM_POSTER_TILES, ITEM_SCALING_ON,
          ITEM_SCALING}},  // the proposed layout counts
    };
    for (const Case &c : cases) {
        Set(ITEM_DM_PAPER_SIZE, A4);
        Set(ITEM_LAYOUT_KIND, c.layout);
        Set(ITEM_SCALING_ON, c.poster);
        Set(ITEM_OUTPUT_PAPER, c.output);
        Set(ITEM_SCALING, c.scale);
        Set(ITEM_POSTER_TILES, c.tiles);
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        slot.raw = 0;
        // This call is made for the item's type, which the change has to carry; the value it reads
        // is replaced below when the case proposes one.
        ASSERT_EQ(itm_GetValue(c.changeItem, Doc(), Dev(), &type, &size, &slot), 0u);
        if (c.proposed >= 0) {
            slot.raw = 0;
            std::memcpy(slot.bytes, &c.proposed, 4);
        }
        FeatureChange change = {c.changeItem, type, c.proposed >= 0 ? &slot : nullptr};
        // The pointer starts out invalid, so the loop below works only if the engine sets it to
        // null when there is no conflict.
        WORD *involved = reinterpret_cast<WORD *>(1);
        EXPECT_EQ(cst_CheckPosterPaper(&context_, &change, &involved), c.code) << c.scale << " " << c.tiles;
        std::vector<WORD> got;
        for (WORD *p = involved; p && *p; p++)
            got.push_back(*p);
        // The list leaves out the item being changed: a proposed scale is not listed for itself,
        // while a proposed layout brings all five of the others.
        EXPECT_EQ(got, c.involved) << c.scale << " " << c.tiles;
        if (involved)
            GlobalFree(involved);
    }
    FeatureChange change = {ITEM_SCALING, ITEM_TYPE_SHORT, nullptr};
    EXPECT_EQ(cst_CheckPosterPaper(nullptr, &change, nullptr), 1u);
    EXPECT_EQ(cst_CheckPosterPaper(&context_, nullptr, nullptr), 1u);
}

// Poster settings named in the model so that the information box can list them.
class CstPosterBox : public CstPaper {
protected:
    void SetUp() override
    {
        // The base of CstPaper is called directly, because CstPaper's own SetUp would open the
        // plain paper model before the named features are added.
        EngineFixture::SetUp();
        MbdModel m = PaperModel();
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 262, Feature("Output paper", {2621}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2621, Option("Same as paper", mbd_Word(267)));
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 296, Feature("Tiles", {2961, 2962}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2961, Option("2 x 2", mbd_Word(0x0202)));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2962, Option("3 x 3", mbd_Word(0x0303)));
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 1281, Feature("Poster", {12811}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 12811, Option("On", mbd_Flag(true)));
        // The scale has no options, so the box shows its number, as in "Scale:200", where the
        // other settings show an option's name.
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 263, Feature("Scale", {}));
        OpenModel(m);
        context_ = {session_, Doc(), Dev()};
        WCHAR path[MAX_PATH + 1];
        ASSERT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
        std::string name = brtest::U8(path);
        // Strings 715 and 716 head the two kinds of message, for a page too large and for tiles
        // left empty; 706 forms one line for each involved setting.
        MbdBytes strings = mbd_BuildResourceFile({{265, u"Caption"},
                                                  {706, u"|%1s:%2s"},
                                                  {715, u"T %1s=%2s:%3s"},
                                                  {716, u"E %1s=%2s:%3s"},
                                                  {5146, u"1033"}});
        // The file is written under the last part of the path that the driver itself reports, so
        // the resource lookup finds these strings.
        ASSERT_TRUE(brtest::WriteDriverFile(name.substr(name.rfind('\\') + 1),
                                            std::string(strings.begin(), strings.end())));
        cst_SetUnitOptionsSource(Units);
        // The flag is static and outlives a test, so it is set again here; a test that cleared it
        // and stopped early would affect the next one.
        haveUnits_ = true;
        plt_ClearMessageBoxLog();
        plt_ClearMessageBoxAnswers();
        Set(ITEM_DM_PAPER_SIZE, A4);
        Set(ITEM_OUTPUT_PAPER, PAPER_CODE_SAME_AS_PAPER);
        Set(ITEM_LAYOUT_KIND, 1);
        Set(ITEM_SCALING_ON, 1);
        Set(ITEM_POSTER_TILES, 0x0202);
    }
    void TearDown() override
    {
        // The callback belongs to this class, so it is taken out again before other tests run.
        cst_SetUnitOptionsSource(nullptr);
        CstPaper::TearDown();
    }
    static INT Units(HWND, INT options[2])
    {
        options[0] = options[1] = 0;
        return haveUnits_;
    }
    static inline bool haveUnits_ = true;
};

// The box only informs: the step is 9 whether the poster fits or not. A misfit shows in the
// message log, and the step is the same for both.
TEST_F(CstPosterBox, MisfitToldInAnOkOnlyBox)
{
    HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4321));
    ASSERT_NE(utl_GetResourceModule(), nullptr);
    // The first check lets the session load the paper records it keeps.
    FeatureChange stored = {ITEM_POSTER_TILES, ITEM_TYPE_WORD, nullptr};
    // Loading paper records allocates memory that stays with the session. Without this earlier
    // call, the first block count in the loop would rise and look like a leak.
    Set(ITEM_SCALING, 200);
    ASSERT_EQ(cst_CheckPosterPaper(&context_, &stored, nullptr), 0);
    struct Case {
        INT scale;
        WORD tiles;  // proposed
        WORD step;
        const char16_t *text;  // null: no box
    } cases[] = {
        {200, 0x0202, 9, nullptr},  // fits exactly
        {201, 0x0202, 9, u"T Tiles=2 x 2:|Paper size:A4|Output paper:Same as paper|Poster:On|Scale:201"},
        {200, 0x0303, 9, u"E Tiles=3 x 3:|Paper size:A4|Output paper:Same as paper|Poster:On|Scale:200"},
    };
    for (const Case &c : cases) {
        Set(ITEM_SCALING, c.scale);
        plt_ClearMessageBoxLog();
        ValueSlot slot;
        slot.raw = c.tiles;
        FeatureChange change = {ITEM_POSTER_TILES, ITEM_TYPE_WORD, &slot};
        size_t blocks = plt_LiveBlocks(PLT_MEM_GLOBAL);
        EXPECT_EQ(cst_ConfirmPosterPaper(owner, &context_, &change), c.step) << c.scale;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), blocks) << "the involved list and the text are freed";
        std::vector<PltMessageBox> boxes = plt_MessageBoxLog();
        ASSERT_EQ(boxes.size(), c.text ? 1u : 0u) << c.scale;
        if (!c.text)
            continue;
        // The text starts with the proposed setting and its new value, then lists the involved
        // settings in the order of the engine's list. The scale appears as stored, the tiles as
        // proposed.
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, u"Caption");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION)) << "OK only";
        EXPECT_EQ(boxes[0].owner, 0x4321u);
    }
    plt_ClearMessageBoxLog();
    // At 100 per cent the stored 2 x 2 grid leaves tiles empty, so there is a misfit to report,
    // and the answer 3 comes from the missing value.
    Set(ITEM_SCALING, 100);
    // Without a proposed value the box cannot name it: not shown, rejected.
    FeatureChange unnamed = {ITEM_POSTER_TILES, ITEM_TYPE_WORD, nullptr};
    EXPECT_EQ(cst_ConfirmPosterPaper(owner, &context_, &unnamed), 3);
    // Without the sheet's unit options, or without a context, the step fails.
    ValueSlot slot;
    slot.raw = 0x0303;
    FeatureChange change = {ITEM_POSTER_TILES, ITEM_TYPE_WORD, &slot};
    haveUnits_ = false;
    EXPECT_EQ(cst_ConfirmPosterPaper(owner, &context_, &change), 1);
    haveUnits_ = true;
    EXPECT_EQ(cst_ConfirmPosterPaper(owner, nullptr, &change), 1);
    // The log was cleared before these three calls, so it proves that none of them showed a box on
    // its way to failing.
    EXPECT_TRUE(plt_MessageBoxLog().empty());
}

// A poster layout cannot keep a stamp, so the check prepares entries that clear it and two lines
// that name it. Proposing tiles does so at once, and the layout item does so for 1 but not for 0.
// An item that is neither gives status 1.
TEST_F(CstPaper, StampLayoutClearsTheStampInUse)
{
    std::u16string name = brtest::W("Confidential");
    const WCHAR *text = name.c_str();
    ASSERT_EQ(cst_SetValue(&context_, ITEM_STAMP_NAME, ITEM_TYPE_STRING, &text), 0u);
    struct Case {
        WORD item;
        INT proposed;
        WORD status;
        bool filled;
    } cases[] = {
        {ITEM_POSTER_TILES, 0x0202, 0, true},
        {ITEM_LAYOUT_KIND, 1, 0, true},
        {ITEM_LAYOUT_KIND, 0, 0, false},  // not the poster layout
        {ITEM_SCALING, 100, 1, false},
    };
    for (const Case &c : cases) {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        slot.raw = 0;
        ASSERT_EQ(itm_GetValue(c.item, Doc(), Dev(), &type, &size, &slot), 0u);
        slot.raw = 0;
        std::memcpy(slot.bytes, &c.proposed, 4);
        FeatureChange change = {c.item, type, &slot};
        StampClearBlock block;
        // The block is filled with a pattern, so a null line and a zero count must have been
        // written by the check, also in the case that it refuses.
        std::memset(&block, 0xAB, sizeof(block));
        EXPECT_EQ(cst_CheckStampLayout(kPrinter, &context_, &change, &block), c.status) << c.item;
        EXPECT_EQ(block.line1 != nullptr, c.filled) << c.item;
        EXPECT_EQ(block.count, c.filled ? 2 : 0) << c.item;
        if (c.filled) {
            // The lines name the stamp; without a resource module the labels are empty.
            EXPECT_EQ(brtest::U8(block.line1), "\n\t : Confidential");
            EXPECT_EQ(brtest::U8(block.line2), "\n\t : ");
            EXPECT_EQ(block.entries[0].item, ITEM_STAMP_NAME);
            EXPECT_EQ(block.entries[1].item, ITEM_STAMP_TEXT);
        }
        // Freed for every case, the empty ones included, so the function has to cope with a block
        // that holds no lines.
        cst_FreeStampClear(&block);
    }
    // The entries, once applied, empty the stamp name and text.
    FeatureChange layout = {ITEM_POSTER_TILES, ITEM_TYPE_WORD, nullptr};
    StampClearBlock block;
    ASSERT_EQ(cst_CheckStampLayout(kPrinter, &context_, &layout, &block), 0u);
    WORD *changed = nullptr;
    WORD changedCount = 0;
    WORD room[CST_CHANGED_INLINE];
    changed = room;
    // The check itself changes no setting; it takes this call to write the entries. Status 4 and
    // two changed ids show that both name and text were written.
    EXPECT_EQ(cst_ApplyValueList(&context_, &changed, &changedCount, block.count, block.entries), 4u);
    EXPECT_EQ(changedCount, 2);
    // The list may have moved from the lent array to an allocated block, and only then is there
    // something to free.
    if (changed != room)
        GlobalFree(changed);
    cst_FreeStampClear(&block);
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    slot.raw = 0;
    ASSERT_EQ(itm_GetValue(ITEM_STAMP_NAME, Doc(), Dev(), &type, &size, &slot), 0u);
    ASSERT_NE(slot.pointer, nullptr);
    // The cleared name is an empty string behind a valid pointer, not a null pointer, and the
    // check below treats it as no stamp.
    EXPECT_EQ(static_cast<const WCHAR *>(slot.pointer)[0], 0);
    // Without a stamp name nothing is cleared.
    ASSERT_EQ(cst_CheckStampLayout(kPrinter, &context_, &layout, &block), 0u);
    EXPECT_EQ(block.line1, nullptr);
    EXPECT_EQ(block.count, 0);
}

TEST_F(CstClass, RangeMessageTextsAndShownUnits)
{
    WCHAR path[MAX_PATH + 1];
    ASSERT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
    std::string file = brtest::U8(path);
    // The range messages come from the real resource file, installed under the name that the
    // driver looks for; the texts expected below are strings from it with their placeholders still
    // open.
    ASSERT_TRUE(brtest::InstallDriverFile("brennares.zrs", file.substr(file.rfind('\\') + 1)));
    MbdModel m = TestModel();
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 268, Feature("Offset", {2681, 2682}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2681, Option("Low", mbd_Short(-50)));
    // The limits reported for the margin come from these two options, the lowest and the highest
    // value, -50 and 50.
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2682, Option("High", mbd_Short(50)));
    // A colour-balance tone of base 256: factors 128 (below the base) to 8192 (256 x 2^5).
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_COLOR_BALANCE_FIRST + 1, Feature("Balance", {3931, 3932}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 3931, Option("Least", mbd_Int(128)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 3932, Option("Most", mbd_Int(8192)));
    OpenModel(m);
    ConstraintContext context = {session_, Doc(), Dev()};
    // Flag 0x4 asks for the message text, 0x1 for limits in the shown unit, and 0x2 for limits
    // converted by unitMode. For the font height in inches, 600 tenths of a millimetre are 236.2
    // hundredths and become 236, while 7 are 2.76 and become 3. For the margin, 50 gives 19.7 and
    // is cut to 19, so that the limit shown never exceeds the stored one.
    struct Case {
        WORD item, type;
        INT value;
        WORD flags;
        DWORD unitMode;
        INT decimals, minimum, maximum;
        const char *text;
    } cases[] = {
        {ITEM_STAMP_FONT_HEIGHT, 10, 601, 0x4, 0, 0, 7, 600, "Enter a value from %1s to %2s."},    // string 301
        {ITEM_STAMP_ORIENTATION, 2, 901, 0x4, 0, 0, -900, 900, "Enter a value from %1s to %2s."},  // string 300
        {ITEM_STAMP_FONT_HEIGHT, 10, 601, 0x1, 0, 0, 7, 600, ""},  // not a length item: shown as stored
        {ITEM_BINDING_MARGIN, 2, 60, 0x1, 0, 0, -5, 5, ""},        // stored in tenths of the shown unit
        {ITEM_BINDING_MARGIN, 2, 60, 0x0, 0, 0, -50, 50, ""},
        {ITEM_STAMP_FONT_HEIGHT, 10, 601, 0x2, 1, 0, 3, 236, ""},  // 0.1 mm shown as 0.01 inch
        {ITEM_STAMP_FONT_HEIGHT, 10, 601, 0x2, 0, 0, 7, 600, ""},  // metric units: unchanged
        {ITEM_BINDING_MARGIN, 2, 60, 0x2, 1, 0, -19, 19, ""},      // offsets held to -19..19
        {ITEM_COLOR_BALANCE_FIRST + 1, 5, 9000, 0x1, 0, 0, -4, 2, ""},  // colour-balance factors shown as steps
        {ITEM_COLOR_BALANCE_FIRST + 1, 5, 9000, 0x0, 0, 0, 128, 8192, ""},
    };
    for (const Case &c : cases) {
        RangeErrorInfo info = {};
        info.flags = c.flags;
        info.unitMode = c.unitMode;
        info.decimals = c.decimals;
        // The text starts with a character, so an empty string in the cases without flag 0x4 shows
        // that the engine cleared it.
        info.text[0] = 'x';
        WORD kind = 0;
        FeatureChange change = {c.item, c.type, &c.value};
        // The check runs without a result here, so the range test does not depend on one; every
        // case is outside its range and must give 11.
        ASSERT_EQ(cst_CheckNumericRange(&context, &change, nullptr, &kind, &info), 11u) << c.item << " " << c.flags;
        EXPECT_EQ(info.minimum, c.minimum) << c.item << " " << c.flags;
        EXPECT_EQ(info.maximum, c.maximum) << c.item << " " << c.flags;
        EXPECT_EQ(brtest::U8(info.text), c.text) << c.item << " " << c.flags;
    }
}

} // namespace
