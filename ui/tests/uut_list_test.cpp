// The keyed list: newest first, insertion indexes from the oldest, the key-2
// wildcard, removal and insertion by index, and no node left behind.
#include "uut.h"

#include "plt/memory.h"
#include "root_fixture.h"

#include <vector>

namespace {

class UutList : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        // Counted before the list is made, so that the head is part of the balance checked in
        // TearDown.
        blocks_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
        list_ = uut_NewKeyedList();
        ASSERT_NE(list_, nullptr);
    }
    void TearDown() override
    {
        // Free takes the address of the pointer and sets it to null. The blocks are compared
        // before the base class tears down, while the count is still that of this test.
        uut_KeyedListFree(&list_);
        EXPECT_EQ(list_, nullptr);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), blocks_) << "a node or the head was left";
        RootFixture::TearDown();
    }
    // The data in insertion order, read by index.
    std::vector<int> ByIndex()
    {
        std::vector<int> out;
        // Index 0 is the oldest entry. The result of GetAt is used without a null check, which
        // holds only for indexes below the count.
        for (INT i = 0; i < uut_KeyedListCount(list_); i++)
            out.push_back(*static_cast<int *>(uut_KeyedListGetAt(list_, i)));
        return out;
    }
    // The data from the front, walked with First and Next.
    std::vector<int> FromFront()
    {
        std::vector<int> out;
        KeyedNode *next = nullptr;
        // First and Next return the data of one node and leave the following node in next. After
        // the last node next is null, and the loop ends without another call.
        for (void *d = uut_KeyedListFirst(list_, &next); d; d = next ? uut_KeyedListNext(next, &next) : nullptr)
            out.push_back(*static_cast<int *>(d));
        return out;
    }
    KeyedList *list_ = nullptr;
    size_t blocks_ = 0;
    // The list keeps pointers to these and does not copy them, as Find gives back the same
    // address. The values equal their indexes, so the expected vectors can be read as positions
    // here.
    int data_[8] = {0, 1, 2, 3, 4, 5, 6, 7};
};

TEST_F(UutList, PushedFirstIsIndexZeroAndLastInTheWalk)
{
    EXPECT_EQ(uut_KeyedListCount(list_), 0);
    EXPECT_EQ(uut_KeyedListFirst(list_, nullptr), nullptr);
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(uut_KeyedListPush(list_, 100 + i, 7, &data_[i]), 1);
    EXPECT_EQ(uut_KeyedListCount(list_), 4);
    EXPECT_EQ(ByIndex(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(FromFront(), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(uut_KeyedListGetAt(list_, 4), nullptr) << "an index equal to the count";
    EXPECT_EQ(uut_KeyedListGetAt(list_, -1), nullptr);
    // Null is also the answer for nothing found, so stored null data could not be told apart from
    // a miss.
    EXPECT_EQ(uut_KeyedListPush(list_, 1, 1, nullptr), 0) << "null data is refused";
    EXPECT_EQ(uut_KeyedListCount(list_), 4);
}

TEST_F(UutList, FindAndRemoveTakeTheNewestMatchAndTheWildcard)
{
    uut_KeyedListPush(list_, 5, 1, &data_[0]);
    uut_KeyedListPush(list_, 5, 2, &data_[1]);
    uut_KeyedListPush(list_, 6, 1, &data_[2]);
    uut_KeyedListPush(list_, 5, 1, &data_[3]);
    // From newest to oldest the entries are 3 (5/1), 2 (6/1), 1 (5/2) and 0 (5/1). Thus 5/1 finds
    // 3 and not its older twin 0, and 1/5 finds nothing because the keys do not swap.
    struct Case {
        ULONGLONG key1, key2;
        int expected;  // -1: not found
    } cases[] = {{5, 1, 3}, {5, 2, 1}, {6, 1, 2}, {5, UUT_ANY_KEY2, 3}, {6, UUT_ANY_KEY2, 2}, {7, UUT_ANY_KEY2, -1},
                 {5, 3, -1}, {1, 5, -1}};
    for (const Case &c : cases) {
        void *d = uut_KeyedListFind(list_, c.key1, c.key2);
        if (c.expected < 0)
            EXPECT_EQ(d, nullptr) << c.key1 << "/" << c.key2;
        else
            EXPECT_EQ(d, &data_[c.expected]) << c.key1 << "/" << c.key2;
    }
    // The wildcard removes one entry, not all with key 5: data 3 goes, while 0 and 1 stay.
    EXPECT_EQ(uut_KeyedListRemove(list_, 5, UUT_ANY_KEY2), 1);
    EXPECT_EQ(uut_KeyedListFind(list_, 5, 1), &data_[0]) << "the older twin remains";
    EXPECT_EQ(uut_KeyedListRemove(list_, 9, 9), 0);
    EXPECT_EQ(uut_KeyedListCount(list_), 3);
    EXPECT_EQ(ByIndex(), (std::vector<int>{0, 1, 2}));
}

TEST_F(UutList, InsertAndRemoveByIndex)
{
    for (int i = 0; i < 3; i++)
        uut_KeyedListPush(list_, i, 0, &data_[i]);
    // The steps run on one list, so the order after a step is the start of the next and a new step
    // shifts all that follow. An inserted entry takes the given index and moves the newer ones up:
    // 7 at index 4 of {5, 0, 6, 1, 2} pushes 2 to index 5. Adding a new newest entry is left to
    // Push.
    struct Step {
        const char *what;
        bool insert;
        INT index;
        int data;
        INT answer;
        std::vector<int> after;
    } steps[] = {
        {"insert at 0 goes before the oldest", true, 0, 5, 1, {5, 0, 1, 2}},
        {"insert at 2 moves index 2 up", true, 2, 6, 1, {5, 0, 6, 1, 2}},
        {"insert at the count is refused", true, 5, 7, 0, {5, 0, 6, 1, 2}},
        {"insert below zero is refused", true, -1, 7, 0, {5, 0, 6, 1, 2}},
        {"insert at the newest index", true, 4, 7, 1, {5, 0, 6, 1, 7, 2}},
        {"remove the newest", false, 5, 0, 1, {5, 0, 6, 1, 7}},
        {"remove the oldest", false, 0, 0, 1, {0, 6, 1, 7}},
        {"remove in the middle", false, 2, 0, 1, {0, 6, 7}},
        {"remove at the count is refused", false, 3, 0, 0, {0, 6, 7}},
    };
    for (const Step &s : steps) {
        INT answer = s.insert ? uut_KeyedListInsertAt(list_, s.index, 50, 0, &data_[s.data])
                              : uut_KeyedListRemoveAt(list_, s.index);
        EXPECT_EQ(answer, s.answer) << s.what;
        EXPECT_EQ(ByIndex(), s.after) << s.what;
    }
    EXPECT_EQ(uut_KeyedListInsertAt(list_, 0, 1, 1, nullptr), 0) << "null data is refused";
}

TEST_F(UutList, NullListsAnswerZero)
{
    KeyedList *none = nullptr;
    // The -1 sets a missing list apart from an empty one, which counts 0.
    EXPECT_EQ(uut_KeyedListCount(nullptr), -1);
    EXPECT_EQ(uut_KeyedListPush(nullptr, 1, 1, &data_[0]), 0);
    EXPECT_EQ(uut_KeyedListFind(nullptr, 1, 1), nullptr);
    EXPECT_EQ(uut_KeyedListRemove(nullptr, 1, 1), 0);
    EXPECT_EQ(uut_KeyedListGetAt(nullptr, 0), nullptr);
    EXPECT_EQ(uut_KeyedListRemoveAt(nullptr, 0), 0);
    EXPECT_EQ(uut_KeyedListInsertAt(nullptr, 0, 1, 1, &data_[0]), 0);
    // A non-null start value shows that Next clears the pointer even when it has no node to read.
    KeyedNode *next = reinterpret_cast<KeyedNode *>(1);
    EXPECT_EQ(uut_KeyedListNext(nullptr, &next), nullptr);
    EXPECT_EQ(next, nullptr);
    uut_KeyedListFree(&none);
    uut_KeyedListFree(nullptr);
}

TEST_F(UutList, OutOfMemoryGivesNoListAndNoNode)
{
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    KeyedList *failed = uut_NewKeyedList();
    EXPECT_EQ(failed, nullptr);
    // The failure is set again for the push, which needs a node of its own; the list made in SetUp
    // must stay empty and usable for TearDown.
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    EXPECT_EQ(uut_KeyedListPush(list_, 1, 1, &data_[0]), 0);
    EXPECT_EQ(uut_KeyedListCount(list_), 0);
    plt_FailAllocation(PLT_MEM_GLOBAL, 0);
}

} // namespace
