// Binding a page: current indexes with and without a binding, value slots,
// option lists shared by the rows and pages that show a setting, item states
// that stay while a page still shows them, and a failed bind that gives back
// only what it took.
#include "pge_testing.h"

#include "utl.h"

#include <gtest/gtest.h>

namespace {

using namespace pgetest;

// Lookups shared by the tests. Two counts are watched: the references on a setting's cached option
// list, kept in the sheet's page cache, and the holders of its item states, kept beside the
// bindings. Binding a page raises both for the settings it lists, and unbinding lowers them.
class PgeBinding : public PageFixture {
protected:
    // The page picks the table to search, since both pages use some of the same control ids. An
    // unknown id is reported as a failure and gives null, which callers do not check before using
    // the row.
    const ControlRow *Row(DWORD control, INT page = kPage)
    {
        const ControlRow *rows = page == kPage ? kRows : kOtherRows;
        INT count = page == kPage ? kRowCount : kOtherRowCount;
        for (INT i = 0; i < count; i++)
            if (rows[i].controlId == control)
                return &rows[i];
        ADD_FAILURE() << "no row " << control;
        return nullptr;
    }
    // Lists are keyed by item id within the sheet, not by page or control, so two rows of one
    // setting find the same entry. Null when the setting is not cached.
    OptionListRef *Ref(WORD item)
    {
        return static_cast<OptionListRef *>(uut_KeyedListFind(Sheet()->pageCache->optionLists, item, 0));
    }
    // A list that is gone counts as 0, so a test can state the expected number without checking
    // for the entry first.
    INT Refs(WORD item)
    {
        OptionListRef *ref = Ref(item);
        return ref ? ref->refs : 0;
    }
    INT Holders(HWND page, WORD item)
    {
        ItemStates *states = pge_FindItemStates(page, item);
        return states ? states->refs : 0;
    }
};

// Follows the index through its stages: no binding, then bound with nothing chosen. The two
// answers differ for a row of several items (-1 against PGE_NO_INDEX), so a caller can tell them
// apart.
TEST_F(PgeBinding, CurrentIndexOfRowsWithAndWithoutABinding)
{
    HWND page = OpenPage();
    struct Case {
        DWORD control;
        INT unbound;  // before the page is bound
        INT bound;    // after binding, before the selection pass
    } cases[] = {
        {ID_LIST, 0, 0},                // one item: index 0 whatever the binding
        {ID_COMBO, -1, PGE_NO_INDEX},   // several items: -1 unbound, none chosen yet
    };
    for (const Case &c : cases)
        EXPECT_EQ(pge_GetCurrentIndex(page, Row(c.control)), c.unbound) << c.control;
    context_ = World().Context(page, kPage);
    ASSERT_EQ(pge_BindPageControls(page, &context_, Session(), kRows, kRowCount), 1);
    for (const Case &c : cases)
        EXPECT_EQ(pge_GetCurrentIndex(page, Row(c.control)), c.bound) << c.control;
    EXPECT_EQ(pge_GetCurrentValue(page, Row(ID_COMBO)), nullptr) << "no value before an index is chosen";
    // With no index chosen the item id is 0, whereas the one-item list already names its item, as
    // its index is 0 from the start.
    EXPECT_EQ(pge_GetCurrentItemId(page, Row(ID_COMBO)), 0);
    EXPECT_EQ(pge_GetCurrentItemId(page, Row(ID_LIST)), ITEM_DM_DEFAULT_SOURCE);
    EXPECT_EQ(pge_UnbindPageControls(page, Session(), kRows, kRowCount), 1);
}

TEST_F(PgeBinding, EveryKindOfRowIsBoundByItsItems)
{
    HWND page = BindPage(kPage, kRows, kRowCount);
    struct Case {
        DWORD control;
        bool bound;   // has a binding
        bool listed;  // its first item has a cached list and states
    } cases[] = {
        {ID_COMBO, true, true},      {ID_LIST, true, true},     {ID_OWN, true, true},
        {ID_NUMBER, true, true},     {ID_RADIO_A, true, true},  {ID_MORE, true, false},  // a pseudo item: no list
        {ID_CHECK, true, true},      {ID_SCROLL, true, true},   {ID_SPIN, true, true},
        {ID_LABEL, false, false},    // no items, no binding
        {ID_ENTRY_TEXT, true, true}, {ID_SLIDER, true, true},   {ID_ICON, true, true},
        {ID_STATE, true, true},      {PGE_PAGE_CONTROL, true, true},
    };
    // The table must name each row of the page, so a row added to the fixture fails here until its
    // expected binding is written down.
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), (size_t)kRowCount);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        const ControlRow *row = Row(c.control);
        ControlBinding *binding = pge_FindControlBinding(page, row);
        EXPECT_EQ(binding != nullptr, c.bound);
        // Slots follow the order of the row's items. The option index stays -1 until a selection
        // pass looks the value up among the options.
        if (binding) {
            EXPECT_EQ(binding->slotCount, row->itemCount);
            for (INT i = 0; i < binding->slotCount; i++) {
                EXPECT_EQ(binding->slots[i].value.item, row->items[i].item);
                EXPECT_EQ(binding->slots[i].optionIndex, -1);
            }
        }
        EXPECT_EQ(pge_GetRowOptionList(page, row, 0) != nullptr, c.listed);
        // The label has no item array, so its item becomes 0 and the lookup of states below is
        // skipped by the short circuit.
        WORD item = row->items ? row->items[0].item : 0;
        EXPECT_EQ(item && pge_FindItemStates(page, item) != nullptr, c.listed);
        if (c.listed) {
            // States hold one entry for each option of the list, so an option's position serves as
            // index into both.
            EXPECT_EQ(pge_FindItemStates(page, item)->optionCount, itm_GetOptionListCount(pge_GetRowOptionList(page, row, 0)));
        }
    }
    pge_UnbindPageControls(page, Session(), kRows, kRowCount);
    for (const Case &c : cases)
        EXPECT_EQ(pge_FindControlBinding(page, Row(c.control)), nullptr) << c.control;
    // No other page is bound in this test, so both stores must end empty and not merely smaller.
    EXPECT_EQ(uut_KeyedListCount(Session()->bindingPair->states), 0);
    EXPECT_EQ(uut_KeyedListCount(Sheet()->pageCache->optionLists), 0);
}

// The combo has two items, so 0 and 1 are the indexes it takes. A refused index leaves the current
// one alone, and PGE_NO_INDEX cannot be set from outside either.
TEST_F(PgeBinding, SetCurrentIndexTakesOnlyTheRowsItems)
{
    HWND page = BindPage(kPage, kRows, kRowCount);
    const ControlRow *combo = Row(ID_COMBO);
    struct Case {
        INT index;
        INT answer;
        INT after;
    } cases[] = {{1, 1, 1}, {2, 0, 1}, {-1, 0, 1}, {PGE_NO_INDEX, 0, 1}, {0, 1, 0}};
    // The rows depend on their order, because each starts from the index the last one left: 1 is
    // taken, then 2, -1 and PGE_NO_INDEX are refused and 1 stays, then 0 is taken.
    for (const Case &c : cases) {
        EXPECT_EQ(pge_SetCurrentIndex(page, combo, c.index), c.answer) << c.index;
        EXPECT_EQ(pge_GetCurrentIndex(page, combo), c.after) << c.index;
    }
    ValueRecord *value = pge_GetCurrentValue(page, combo);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->item, ITEM_DM_PAPER_SIZE);
    ASSERT_EQ(pge_SetCurrentIndex(page, combo, 1), 1);
    EXPECT_EQ(pge_GetCurrentItemId(page, combo), ITEM_INSERT_PAPER_SIZE);
    // Compares addresses: the current value is the slot's own record and not a copy, so writing
    // through it changes the slot.
    EXPECT_EQ(pge_GetSlotValue(&context_, combo, 1), pge_GetCurrentValue(page, combo));
    // One past the last of the two slots gives null.
    EXPECT_EQ(pge_GetSlotValue(&context_, combo, 2), nullptr);
    pge_UnbindPageControls(page, Session(), kRows, kRowCount);
    EXPECT_EQ(pge_SetCurrentIndex(page, combo, 0), 0) << "no binding, nothing to set";
}

TEST_F(PgeBinding, AValueOutsideItsOptionsHasOptionIndexMinusOne)
{
    ValueSlot odd = {};
    odd.raw = 4321;  // a paper code the model does not offer
    ASSERT_EQ(itm_SetItemValue(ITEM_DM_PAPER_SIZE, Session()->current.document, Session()->current.device, -1,
                               ITEM_TYPE_SHORT, &odd),
              1);
    HWND page = BindPage(kOtherPage, kOtherRows, kOtherRowCount);
    // A pointer that is not null, so the check below proves the failed lookup cleared it.
    OptionEntry *entry = reinterpret_cast<OptionEntry *>(1);
    EXPECT_EQ(pge_FindCurrentOptionEntry(&context_, ITEM_DM_PAPER_SIZE, &entry), 0);
    EXPECT_EQ(entry, nullptr);
    OptionList *list = pge_FindOptionList(&context_, ITEM_DM_PAPER_SIZE);
    ASSERT_NE(list, nullptr);
    // Searching the list directly, the slot of the row and the row's current option must agree
    // that the value has no position; -1 is an answer here, not a failure.
    EXPECT_EQ(pge_FindOptionByValue(list, &odd, ITEM_TYPE_SHORT), -1);
    EXPECT_EQ(pge_GetSlotOptionIndex(page, Row(ID_COMBO, kOtherPage), 0), -1);
    EXPECT_EQ(pge_GetCurrentOptionIndex(page, Row(ID_COMBO, kOtherPage)), -1);

    // A value among the options is found at its place.
    ValueSlot a4 = {};
    a4.raw = 9;
    // Paper code 9 stands at position 1 of the list. The option index is a position and must not
    // be mixed up with the code stored in the settings.
    EXPECT_EQ(pge_FindOptionByValue(list, &a4, ITEM_TYPE_SHORT), 1);
    ASSERT_EQ(itm_SetItemValue(ITEM_DM_PAPER_SIZE, Session()->current.document, Session()->current.device, -1,
                               ITEM_TYPE_SHORT, &a4),
              1);
    const WCHAR *text = nullptr;
    // No value pass has run since the setting was written, so the text comes from the current
    // settings and not from the row's slot.
    ASSERT_EQ(pge_GetCurrentOption(&context_, ITEM_DM_PAPER_SIZE, &text), 1);
    EXPECT_EQ(std::u16string(text), u"A4");
    pge_UnbindPageControls(page, Session(), kOtherRows, kOtherRowCount);
}

TEST_F(PgeBinding, RowsOfOneSettingShareOneListUntilBothUnbind)
{
    HWND page = OpenPage();
    context_ = World().Context(page, kPage);
    ASSERT_NE(utl_ResourceModule(), nullptr);  // loaded once for the sheet
    // The baseline is taken after the page is open and the resource module is loaded, so the
    // comparison at the end sees just the blocks of this bind.
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    // Two controls, one setting: each row has its own binding, but both take a reference on the
    // single list of the copies item.
    const ControlRow pair[] = {*Row(ID_NUMBER), *Row(ID_SPIN)};
    ASSERT_EQ(pge_BindPageControls(page, &context_, Session(), pair, 2), 1);
    ASSERT_NE(Ref(ITEM_DM_COPIES), nullptr);
    EXPECT_EQ(Refs(ITEM_DM_COPIES), 2);
    EXPECT_EQ(pge_GetRowOptionList(page, &pair[0], 0), pge_GetRowOptionList(page, &pair[1], 0));
    EXPECT_EQ(uut_KeyedListCount(Sheet()->pageCache->optionLists), 1);

    // Gives back one row's share by hand in its three parts: the binding, the list reference and
    // the states holder. Leaving out one of them would keep the counts below at 2.
    ASSERT_EQ(pge_UnbindControl(page, ID_NUMBER, Session()->bindingPair->bindings), 1);
    EXPECT_EQ(pge_ReleaseOptionList(page, ITEM_DM_COPIES), 1);
    EXPECT_EQ(pge_ReleaseItemStates(ITEM_DM_COPIES, Session()->bindingPair->states), 1);
    EXPECT_EQ(Refs(ITEM_DM_COPIES), 1) << "the other row still holds the list";
    EXPECT_EQ(Holders(page, ITEM_DM_COPIES), 1);
    // The number row has no binding any more and is passed over, so the counts go from 1 to 0 for
    // the spin row and are not lowered twice.
    EXPECT_EQ(pge_UnbindPageControls(page, Session(), pair, 2), 1);
    EXPECT_EQ(Ref(ITEM_DM_COPIES), nullptr);
    EXPECT_EQ(uut_KeyedListCount(Sheet()->pageCache->optionLists), 0);
    EXPECT_EQ(pge_ReleaseOptionList(page, ITEM_DM_COPIES), 0) << "not cached any more";
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before) << "list, states and bindings are all gone";
}

TEST_F(PgeBinding, StatesStayWhileAnotherPageShowsTheSetting)
{
    HWND first = BindPage(kPage, kRows, kRowCount);
    MessageContext firstContext = context_;
    HWND other = BindPage(kOtherPage, kOtherRows, kOtherRowCount);
    // Paper size and orientation are shown on both pages, so they go from 2 holders to 1. The
    // other two belong to the first page alone and go to 0, which frees them.
    struct Case {
        WORD item;
        INT holdersBoth, holdersAfter;  // states holders with both pages bound / after the first unbinds
    } cases[] = {
        {ITEM_DM_PAPER_SIZE, 2, 1},
        {ITEM_DM_ORIENTATION, 2, 1},
        {ITEM_DM_DEFAULT_SOURCE, 1, 0},
        {ITEM_MONOCHROME_REQUEST, 1, 0},  // its list carries the options' icons
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Holders(first, c.item), c.holdersBoth) << c.item;
        EXPECT_EQ(Refs(c.item), c.holdersBoth) << c.item;
    }
    // Marks one option through the second page. Reading the mark back after the first page unbinds
    // shows that the states were kept, not freed and built anew.
    ASSERT_EQ(pge_SetOptionState(other, ITEM_DM_PAPER_SIZE, 2, PGE_STATE_DISABLED), 1);

    // The first page is applied and unbound; the other, refused, stays bound.
    ASSERT_EQ(pge_UnbindPageControls(first, Session(), kRows, kRowCount), 1);
    for (const Case &c : cases) {
        EXPECT_EQ(Holders(other, c.item), c.holdersAfter) << c.item;
        EXPECT_EQ(Refs(c.item), c.holdersAfter) << c.item;
    }
    // Set to a value other than the expected code, so the call has to write it.
    SHORT code = -1;
    EXPECT_EQ(pge_GetOptionState(other, ITEM_DM_PAPER_SIZE, 2, &code, nullptr), 1);
    EXPECT_EQ(code, PGE_STATE_DISABLED) << "the other page still reads its states";
    EXPECT_EQ(pge_GetCurrentValue(first, Row(ID_LIST)), nullptr);

    // Unbinding the first page again gives back nothing more.
    ASSERT_EQ(pge_UnbindPageControls(first, Session(), kRows, kRowCount), 1);
    // The first page no longer has bindings, so a second unbind finds nothing to give back.
    // Otherwise the count would fall to 0 and free the states under the other page.
    EXPECT_EQ(Holders(other, ITEM_DM_PAPER_SIZE), 1);
    ASSERT_EQ(pge_UnbindPageControls(other, Session(), kOtherRows, kOtherRowCount), 1);
    EXPECT_EQ(pge_FindItemStates(other, ITEM_DM_PAPER_SIZE), nullptr);
    EXPECT_EQ(uut_KeyedListCount(Sheet()->pageCache->optionLists), 0);
    (void)firstContext;
}

TEST_F(PgeBinding, BindingTwiceTakesNoSecondReference)
{
    HWND page = BindPage(kOtherPage, kOtherRows, kOtherRowCount);
    ASSERT_EQ(pge_BindPageControls(page, &context_, Session(), kOtherRows, kOtherRowCount), 1);
    EXPECT_EQ(Refs(ITEM_DM_PAPER_SIZE), 1);
    EXPECT_EQ(Holders(page, ITEM_DM_PAPER_SIZE), 1);
    // The answer 2 means the control was bound already. The counts of 1 above show that the page
    // bind takes no further reference in that case, so a single unbind is enough to clear the
    // setting.
    EXPECT_EQ(pge_BindControl(page, &kOtherRows[0], Session()->bindingPair->bindings), 2);
    pge_UnbindPageControls(page, Session(), kOtherRows, kOtherRowCount);
    EXPECT_EQ(Ref(ITEM_DM_PAPER_SIZE), nullptr);
}

TEST_F(PgeBinding, AFailedBindGivesBackOnlyWhatItTook)
{
    HWND other = BindPage(kOtherPage, kOtherRows, kOtherRowCount);
    HWND page = OpenPage();
    MessageContext context = World().Context(page, kPage);
    // Taken with the other page bound and this one merely open, so each round must return to
    // exactly this number.
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    // Each allocation of the bind fails in turn, until one bind runs through
    // with every list built (a list that cannot be built reads as none).
    bool whole = false;
    // n is the allocation that fails. It rises until the bind needs fewer than n and runs through
    // whole; 1000 merely stops a bind that never gets there.
    for (unsigned n = 1; n < 1000 && !whole; n++) {
        SCOPED_TRACE(n);
        plt_FailAllocation(PLT_MEM_GLOBAL, n);
        INT bound = pge_BindPageControls(page, &context, Session(), kRows, kRowCount);
        // Disarmed before anything else, so a failure that was not used up cannot hit the checks
        // or the next round.
        plt_FailAllocation(PLT_MEM_GLOBAL, 0);
        if (bound) {
            // A bind can succeed with a list missing, so success alone does not end the loop.
            // Whole means that paper size has the references of both pages and that two lists of
            // this page alone exist.
            whole = Refs(ITEM_DM_PAPER_SIZE) == 2 && Ref(ITEM_DM_DEFAULT_SOURCE) && Ref(ITEM_LAYOUT_KIND);
            // Needed after a successful bind only; a failed one has to clean up after itself,
            // which the checks below prove.
            pge_UnbindPageControls(page, Session(), kRows, kRowCount);
        }
        EXPECT_EQ(Refs(ITEM_DM_PAPER_SIZE), 1) << "the other page's reference is kept";
        EXPECT_EQ(Holders(other, ITEM_DM_ORIENTATION), 1);
        EXPECT_EQ(pge_FindControlBinding(page, &kRows[0]), nullptr);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live) << "nothing of this page's bind is left";
    }
    // Fails if the limit was reached first, in which case some allocations would not have been
    // tried.
    EXPECT_TRUE(whole);
    pge_UnbindPageControls(other, Session(), kOtherRows, kOtherRowCount);
}

TEST_F(PgeBinding, BindingNeedsTheContextsModelAndTheSheetsCache)
{
    HWND page = OpenPage();
    MessageContext context = World().Context(page, kPage);
    EXPECT_EQ(pge_BindPageControls(page, nullptr, Session(), kRows, kRowCount), 0);
    MessageContext noModel = context;
    noModel.model = nullptr;
    EXPECT_EQ(pge_BindPageControls(page, &noModel, Session(), kRows, kRowCount), 0);
    PageCache *cache = Sheet()->pageCache;
    // The cache is taken away for one call and put back straight after, so the fixture finds the
    // sheet as it was when it closes.
    Sheet()->pageCache = nullptr;
    EXPECT_EQ(pge_BindPageControls(page, &context, Session(), kRows, kRowCount), 0);
    Sheet()->pageCache = cache;
    // None of the three refusals may leave a binding behind.
    EXPECT_EQ(pge_FindControlBinding(page, &kRows[0]), nullptr);
}

TEST(PgeValues, FieldsOfAValueRecordAndATextCopy)
{
    // The fields are item, type, size in bytes and value; a short takes 2 bytes.
    ValueRecord value = {ITEM_DM_COPIES, ITEM_TYPE_SHORT, 2, {}};
    value.value.raw = 3;
    WORD item = 0, type = 0;
    DWORD size = 0;
    const ValueSlot *data = nullptr;
    EXPECT_EQ(pge_GetValueFields(&value, &item, &type, &size, &data), 1);
    EXPECT_EQ(item, ITEM_DM_COPIES);
    EXPECT_EQ(type, ITEM_TYPE_SHORT);
    EXPECT_EQ(size, 2u);
    // The data pointer leads into the record itself, so it is good only as long as the record is.
    EXPECT_EQ(data, &value.value);
    // Each output may be null when the caller does not want it. A null record is a failure, and
    // pge_GetValueId, which has a single output, fails without it.
    EXPECT_EQ(pge_GetValueFields(&value, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(pge_GetValueFields(nullptr, &item, &type, &size, &data), 0);
    EXPECT_EQ(pge_GetValueId(&value, nullptr), 0);

    // Only the string mode is copied, as only there the number is a string id that can be swapped.
    // The other two modes answer 0 and leave the pointer null.
    struct Case {
        SHORT mode;
        INT answer;
    } cases[] = {{PGE_TEXT_MODE_OPTION, 0}, {PGE_TEXT_MODE_STRING, 1}, {PGE_TEXT_MODE_STATE, 0}};
    for (const Case &c : cases) {
        TextSpec text = {c.mode, 460, {7, 8}};
        TextSpec *copy = nullptr;
        EXPECT_EQ(pge_CloneValueWithInt(&text, 461, &copy), c.answer) << c.mode;
        if (!copy)
            continue;
        EXPECT_EQ(copy->stringId, 461);
        // The remaining fields come over unchanged; the id is the one that differs, 461 in place
        // of 460.
        EXPECT_EQ(copy->reserved[1], 8);
        EXPECT_EQ(text.stringId, 460) << "the static record is left as it is";
        // The copy is a block of its own, which the caller has to free.
        uut_FreeBlock(copy);
    }
}

} // namespace
