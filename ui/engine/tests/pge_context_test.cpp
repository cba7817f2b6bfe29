// The context of one message: filled from the page's sheet and session, the
// refresh a handler asks for with the changed-id list it hands over, and the
// answers for a missing context.
#include "pge_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace pgetest;

// Adds a maker of changed-id lists. A list belongs to the test until pge_RequestRefresh takes it
// over.
class PgeContext : public PageFixture {
protected:
    WORD *Ids(std::initializer_list<WORD> ids)
    {
        // GPTR clears the memory, so the extra word after the ids is already the closing zero. The
        // list comes from the global heap, where the live block counts of the tests can see it.
        WORD *list = static_cast<WORD *>(GlobalAlloc(GPTR, (ids.size() + 1) * sizeof(WORD)));
        WORD *at = list;
        for (WORD id : ids)
            *at++ = id;
        return list;
    }
};

TEST_F(PgeContext, FilledFromTheSheetAndTheSessionsCurrentCopy)
{
    HWND page = OpenPage();
    Sheet()->editable = 0;
    MessageContext context;
    // Filled with a pattern first, so a field that pge_InitContext forgets to clear does not pass
    // as zero by chance.
    std::memset(&context, 0x5A, sizeof context);
    ASSERT_EQ(pge_InitContext(&context, page, Owner(), kPage, WM_COMMAND, PGE_HANDLER_DIALOG), 1);
    EXPECT_EQ(pge_GetContextWindow(&context), page);
    EXPECT_EQ(pge_GetOwnerWindow(&context), Owner());
    EXPECT_EQ(pge_GetPageIndex(&context), kPage);
    EXPECT_EQ(pge_GetMessage(&context), WM_COMMAND);
    EXPECT_EQ(pge_GetHandlerKind(&context), PGE_HANDLER_DIALOG);
    EXPECT_EQ(pge_IsEditable(&context), 0);
    EXPECT_EQ(pge_GetModelData(&context), Sheet()->model);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    EXPECT_EQ(pge_GetSettingsPair(&context, &document, &device), 1);
    EXPECT_EQ(document, Session()->current.document);
    EXPECT_EQ(device, Session()->current.device);
    EXPECT_EQ(pge_GetDeviceSettings(&context), Session()->current.device);
    // Both outputs are required; asking for the document alone is refused.
    EXPECT_EQ(pge_GetSettingsPair(&context, &document, nullptr), 0);
    // The rest starts cleared.
    EXPECT_EQ(pge_GetRefreshFlag(&context), 0);
    EXPECT_EQ(pge_GetChangedIds(&context), nullptr);
    EXPECT_EQ(pge_GetActionKind(&context), 0);
    EXPECT_EQ(pge_GetActionResult(&context), 0);
    EXPECT_EQ(pge_GetDefaultHandler(&context), nullptr);
    EXPECT_EQ(pge_GetRefreshSource(&context), nullptr);

    // Reuses the context filled above, so the null model data shows that a failed start also
    // removes what an earlier one left.
    EXPECT_EQ(pge_InitContext(&context, Owner(), Owner(), kPage, 0, PGE_HANDLER_PAGE), 0) << "no session";
    EXPECT_EQ(pge_GetModelData(&context), nullptr);
}

TEST_F(PgeContext, ARefreshTakesTheListOver)
{
    HWND page = OpenPage();
    MessageContext context = World().Context(page, kPage);
    // Baseline for the ownership checks; every later count is relative to it.
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    WORD *first = Ids({ITEM_DM_COPIES, ITEM_DM_DUPLEX});
    ASSERT_EQ(pge_RequestRefresh(&context, 1, first, &kRows[3]), 1);
    EXPECT_EQ(pge_GetRefreshFlag(&context), 1);
    EXPECT_EQ(pge_GetRefreshSource(&context), &kRows[3]);
    struct Case {
        WORD item;
        INT changed;
    } cases[] = {{ITEM_DM_COPIES, 1}, {ITEM_DM_DUPLEX, 1}, {ITEM_DM_COLLATE, 0}, {0, 0}};
    // Item 0 must answer 0: the zero that closes the list is not a changed id.
    for (const Case &c : cases)
        EXPECT_EQ(pge_IsIdChanged(&context, c.item), c.changed) << c.item;

    // Handing over the same pointer must not free it, or the context would keep a list that is
    // gone.
    ASSERT_EQ(pge_RequestRefresh(&context, 1, first, &kRows[3]), 1) << "the same list again is kept";
    EXPECT_EQ(pge_GetChangedIds(&context), first);
    WORD *second = Ids({ITEM_DM_COLLATE});
    ASSERT_EQ(pge_RequestRefresh(&context, 1, second, nullptr), 1);
    EXPECT_EQ(pge_IsIdChanged(&context, ITEM_DM_COLLATE), 1);
    EXPECT_EQ(pge_IsIdChanged(&context, ITEM_DM_COPIES), 0);
    // Two lists were allocated and one is left, so replacing the list released the old one.
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live + 1) << "the first list was freed";

    WORD *kept = Ids({ITEM_DM_ORIENTATION});
    // Unlike a refresh request, this only swaps the pointer. The context no longer holds the
    // second list, so the test has to free it itself below.
    ASSERT_EQ(pge_SetChangedIds(&context, kept), 1);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live + 2) << "setting the list frees nothing";
    pge_FreeMemory(second);
    // A request without a list still frees the one held, which brings the count back to the
    // baseline.
    ASSERT_EQ(pge_RequestRefresh(&context, 0, nullptr, nullptr), 1);
    EXPECT_EQ(pge_GetChangedIds(&context), nullptr);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
}

TEST(PgeContextNull, AMissingContextAnswersNothing)
{
    EXPECT_EQ(pge_InitContext(nullptr, nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(pge_GetContextWindow(nullptr), nullptr);
    // The action kind and the page index answer -1 because 0 is a real answer: a freshly filled
    // context has action kind 0.
    EXPECT_EQ(pge_GetActionKind(nullptr), -1);
    EXPECT_EQ(pge_GetPageIndex(nullptr), -1);
    EXPECT_EQ(pge_IsEditable(nullptr), 0);
    EXPECT_EQ(pge_SetMessage(nullptr, 1), 0);
    EXPECT_EQ(pge_SetActionResult(nullptr, 1), 0);
    EXPECT_EQ(pge_SetRefreshFlag(nullptr, 1), 0);
    EXPECT_EQ(pge_RequestRefresh(nullptr, 1, nullptr, nullptr), 0);
    EXPECT_EQ(pge_IsIdChanged(nullptr, 7), 0);
    EXPECT_EQ(pge_GetSlotValue(nullptr, &kRows[0], 0), nullptr);
    EXPECT_EQ(pge_FindOptionList(nullptr, 7), nullptr);
    INT minimum = 0, maximum = 0;
    EXPECT_EQ(pge_GetNumericRange(nullptr, &kRows[0], &minimum, &maximum), 0);
}

} // namespace
