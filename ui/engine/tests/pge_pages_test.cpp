// The page table and the row lookups: indexes outside the table find nothing,
// a link shared by two tabs fills its slot once, the page data of the sheets,
// the built-in buttons every page falls back to, partners and item indexes.
#include "pge_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace pgetest;

// Looks up pages by index, rows by control id and items by setting, and checks what each lookup
// does when nothing matches. Tests that need a window and a session open a page through the
// fixture; the others work on tables, links and rows handed in directly. Failures are reported as
// null, 0 or -1 depending on the function, so output variables are preset to odd values that show
// whether a failed call wrote to them.
class PgePages : public PageFixture {};

TEST_F(PgePages, IndexesOutsideTheTableFindNoPage)
{
    HWND page = OpenPage();
    // The table ends at 48, so 49 is the first index past it; the negative ones check that the
    // lower bound is tested too.
    for (INT index : {49, -1, -4, 50, 1000}) {
        SCOPED_TRACE(index);
        const ControlRow *rows = kRows;
        INT count = 77;
        EXPECT_EQ(pge_GetPageDescriptor(page, index), nullptr);
        EXPECT_EQ(pge_GetPageRows(page, index, &rows, &count), 0);
        EXPECT_EQ(count, 77) << "a failed lookup leaves the count alone";
        EXPECT_EQ(pge_GetPageControls(page, index), nullptr);
        EXPECT_EQ(pge_GetPageRowCount(page, index), -1);
        EXPECT_EQ(pge_GetPageInfo(index), nullptr);
        EXPECT_EQ(pge_FindRowByControlId(page, index, ID_COMBO), nullptr);
    }
}

TEST_F(PgePages, FixturePagesAreFoundByTheirIndex)
{
    HWND page = OpenPage();
    struct Case {
        INT index;
        const ControlRow *rows;
        // Index 8 lies inside the table but has no page here. The range check passes and the
        // lookup must still fail, leaving rows null and the count at -1.
        INT count;
    } cases[] = {{kPage, kRows, kRowCount}, {kOtherPage, kOtherRows, kOtherRowCount}, {8, nullptr, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        const ControlRow *rows = nullptr;
        INT count = -1;
        EXPECT_EQ(pge_GetPageRows(page, c.index, &rows, &count), c.rows ? 1 : 0);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(pge_GetPageControls(page, c.index), c.rows);
        EXPECT_EQ(pge_GetPageRowCount(page, c.index), c.count);
    }
    // The index is valid, so the 0 comes from the missing output pointers alone.
    EXPECT_EQ(pge_GetPageRows(page, kPage, nullptr, nullptr), 0) << "a null count pointer is refused";
}

TEST(PgePageTable, TheFirstLinkOfAnIndexFillsItsSlot)
{
    PageDescriptor first = {kRows, 1, 9999, nullptr, nullptr, 0};
    PageDescriptor second = {kRows, 2, 9999, nullptr, nullptr, 0};
    PageLink a = {28, &first, nullptr};
    PageLink b = {28, &second, nullptr};  // the same index in another tab's list
    PageLink outside = {49, &second, nullptr};
    PageLink none = {PGE_NO_PAGE, &second, nullptr};
    // Besides the repeated index 28, the list holds an index past the end, a null pointer, a link
    // without a page and the first link once more. The builder has to step over all of them.
    const PageLink *links[] = {&a, &outside, &b, nullptr, &none, &a};
    PageTable *table = pge_BuildPageTable(links, 6);
    ASSERT_NE(table, nullptr);
    // Checks every slot, so a link stored at a wrong place is noticed as well. Slot 28 must hold
    // the first descriptor, although the second one comes later with the same index.
    for (INT i = 0; i < PGE_PAGE_SLOTS; i++)
        EXPECT_EQ(table->pages[i], i == 28 ? &first : nullptr) << i;
    EXPECT_EQ(pge_FreePageTable(table), 1);
}

TEST(PgePageTable, PageDataOfTheSheets)
{
    struct Case {
        INT page;
        // A page can have a second template with its own row count: page 3 has template 505 with
        // 14 rows and template 537 with 17. Where there is no second template, both values are 0.
        WORD templateId, altTemplateId, kind, rows, altRows;
        DWORD help;
    } cases[] = {
        {1, 520, 0, PGE_HANDLER_PAGE, 32, 0, 9999},   {3, 505, 537, PGE_HANDLER_PAGE, 14, 17, 9999},
        {4, 869, 0, PGE_HANDLER_ACTIVATE, 5, 0, 3080}, {11, 506, 0, PGE_HANDLER_DIALOG, 13, 0, 8888},
        {19, 525, 0, PGE_HANDLER_ACTIVATE, 29, 0, 7250}, {21, 534, 0, PGE_HANDLER_ACTIVATE, 7, 0, 91030},
        {40, 3460, 0, PGE_HANDLER_ACTIVATE, 3, 0, 96050}, {46, 3580, 0, PGE_HANDLER_PAGE, 3, 0, 9999},
        {47, 3580, 0, PGE_HANDLER_PAGE, 4, 0, 9999},      {48, 3670, 0, PGE_HANDLER_ACTIVATE, 11, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        const PageInfo *info = pge_GetPageInfo(c.page);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->templateId, c.templateId);
        EXPECT_EQ(info->altTemplateId, c.altTemplateId);
        EXPECT_EQ(info->handlerKind, c.kind);
        EXPECT_EQ(info->rowCount, c.rows);
        EXPECT_EQ(info->altRowCount, c.altRows);
        EXPECT_EQ(info->helpId, c.help);
    }
    // These indexes are inside the table but have no page data, so a caller must expect null for
    // them too.
    for (INT empty : {0, 7, 9, 12, 15, 30, 34, 39, 41, 45})
        EXPECT_EQ(pge_GetPageInfo(empty), nullptr) << empty;
}

TEST_F(PgePages, ControlsNotInThePageFallBackToTheBuiltInButtons)
{
    HWND page = OpenPage();
    struct Case {
        DWORD control;
        // The row's kindData points to this number. Buttons 1091 and IDCANCEL share action 2, so
        // different ids can lead to the same action.
        INT action;       // 0: not a built-in button
        bool keepsReadOnly;
    } cases[] = {{1092, 1, true}, {1091, 2, true}, {IDCANCEL, 2, true}, {1090, 3, false}, {1341, 6, true}, {4242, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        const ControlRow *row = pge_FindRowByControlId(page, kPage, c.control);
        if (!c.action) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, PGE_KIND_BUTTON);
        EXPECT_EQ(*static_cast<const INT *>(row->kindData), c.action);
        // The flags pointer may be null, so it is tested before the bit is read. Button 1090 is
        // the one built-in here that is not kept enabled on a read-only sheet.
        EXPECT_EQ(row->flags != nullptr && (*row->flags & PGE_ROW_KEEP_READONLY), c.keepsReadOnly);
    }
    EXPECT_EQ(pge_FindRowByControlId(page, kPage, ID_COMBO), &kRows[0]) << "the page's own row comes first";
}

TEST(PgeRows, AccessorsRefuseWhatIsNotThere)
{
    const ControlRow &combo = kRows[0];
    EXPECT_EQ(pge_GetRowAt(kRows, kRowCount, 0), &kRows[0]);
    EXPECT_EQ(pge_GetRowAt(kRows, kRowCount, kRowCount - 1), &kRows[kRowCount - 1]);
    // The nearest indexes outside on either side; a row count is one more than the last valid
    // index.
    for (INT outside : {-1, kRowCount})
        EXPECT_EQ(pge_GetRowAt(kRows, kRowCount, outside), nullptr) << outside;
    EXPECT_EQ(pge_GetRowItem(&combo, 1), &kPaperAndInsert[1]);
    for (INT outside : {-1, 2})
        EXPECT_EQ(pge_GetRowItem(&combo, outside), nullptr) << outside;
    EXPECT_EQ(pge_GetItemCount(nullptr), -1);
    EXPECT_EQ(pge_GetItemCount(&combo), 2);
    DWORD id = 0;
    SHORT kind = 0;
    EXPECT_EQ(pge_GetControlId(nullptr, &id), 0);
    EXPECT_EQ(pge_GetRowKind(nullptr, &kind), 0);
    EXPECT_EQ(pge_GetControlId(&combo, &id), 1);
    EXPECT_EQ(pge_GetRowKind(&combo, &kind), 1);
    EXPECT_EQ(id, (DWORD)ID_COMBO);
    EXPECT_EQ(kind, PGE_KIND_COMBO);
    EXPECT_EQ(pge_GetRowExtra(&kRows[9]), &kLabelText);
}

TEST(PgeRows, ItemIndexOfASetting)
{
    struct Case {
        WORD item;
        INT found, index;
    } cases[] = {{ITEM_DM_PAPER_SIZE, 1, 0}, {ITEM_INSERT_PAPER_SIZE, 1, 1}, {ITEM_DM_COPIES, 0, 0}};
    for (const Case &c : cases) {
        // A failed search sets the index to 0, as ITEM_DM_COPIES shows, which is also the valid
        // index of the paper size. Only the return value tells the two apart.
        INT index = 55;
        EXPECT_EQ(pge_FindItemIndex(&kRows[0], c.item, &index), c.found) << c.item;
        EXPECT_EQ(index, c.index) << c.item;
    }
}

TEST_F(PgePages, PartnerRowSharesTheItemsAndHasTheKind)
{
    HWND page = OpenPage();
    MessageContext context = World().Context(page, kPage);
    const ControlRow *spin = pge_FindRowByControlId(page, kPage, ID_SPIN);
    ASSERT_NE(spin, nullptr);
    // The spin control and the edit field work on the same items, so asking for the edit kind
    // leads from ID_SPIN to ID_NUMBER.
    EXPECT_EQ(pge_FindPartnerRow(&context, page, spin, PGE_KIND_EDIT), pge_FindRowByControlId(page, kPage, ID_NUMBER));
    EXPECT_EQ(pge_FindPartnerRow(&context, page, spin, PGE_KIND_COMBO), nullptr) << "no combo over the copies";
    EXPECT_EQ(pge_FindPartnerRow(nullptr, page, spin, PGE_KIND_EDIT), nullptr);
}

TEST(PgeDialogs, TheLinksThatCarryADialogInLinkOrder)
{
    DialogDescriptor tabA = {520, nullptr, 1, PGE_NONE, 0, nullptr, 0};
    DialogDescriptor tabB = {521, nullptr, 2, PGE_NONE, 0, nullptr, 0};
    PageLink a = {1, nullptr, &tabA};
    // Has no dialog, so it is left out: three links give two dialogs, and the second moves up to
    // index 1.
    PageLink sub = {10, nullptr, nullptr};
    PageLink b = {2, nullptr, &tabB};
    const PageLink *links[] = {&a, &sub, &b};
    INT found = -1;
    const DialogDescriptor **dialogs = pge_CollectDialogDescriptors(links, 3, &found);
    ASSERT_NE(dialogs, nullptr);
    ASSERT_EQ(found, 2);
    EXPECT_EQ(dialogs[0], &tabA);
    EXPECT_EQ(dialogs[1], &tabB);
    // The array belongs to the caller and is freed here; the descriptors it points to are local
    // variables of the test.
    pge_FreeMemory(dialogs);

    const SubDialogDescriptor subs[] = {{509, nullptr, 10, PGE_NONE, 0}, {525, nullptr, 18, 423, 0}};
    EXPECT_EQ(pge_GetSubDialogEntry(subs, 1)->titleStringId, 423);
    EXPECT_EQ(pge_GetSubDialogEntry(subs, -1), nullptr);
}

} // namespace
