// Windows made by tests: existence, parents, instances, destruction of a
// window with its children, and handles that are never used twice.
#include "windows.h"

#include "plt/root.h"
#include "plt/window.h"
#include "root_fixture.h"

#include <set>

namespace {

using UserWindowTest = brtest::RootFixture;

// Instances here are plain numbers cast to handles: the tests hand them over and compare them, so
// no module has to be loaded.
HINSTANCE Inst(uintptr_t v) { return (HINSTANCE)v; }

TEST_F(UserWindowTest, WindowExistsUntilDestroyedWithItsChildren)
{
    HWND top = plt_CreateTestWindow(nullptr, Inst(0x400000));
    ASSERT_NE(top, nullptr);
    HWND child = plt_CreateTestWindow(top, Inst(0x500000));
    HWND grandchild = plt_CreateTestWindow(child, Inst(0x500000));
    HWND other = plt_CreateTestWindow(nullptr, Inst(0x600000));
    ASSERT_NE(grandchild, nullptr);
    EXPECT_TRUE(IsWindow(top));
    EXPECT_TRUE(IsWindow(grandchild));
    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_EQ(GetParent(child), top);
    // The last error is preset to a marker so that the check below can tell "left alone" from
    // "set": GetParent gives null both for a top-level window and for a failure.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);  // top-level: no error
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_HINSTANCE), (LONG_PTR)0x500000);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_HWNDPARENT), (LONG_PTR)(uintptr_t)top);

    // One call must take down all three levels, while the unrelated top-level window stays. The
    // second destroy at the end must fail, because the handle no longer names a window.
    EXPECT_TRUE(plt_DestroyTestWindow(top));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_TRUE(IsWindow(other));
    EXPECT_FALSE(plt_DestroyTestWindow(top));
}

TEST_F(UserWindowTest, NoWindowAnswersWithInvalidHandle)
{
    HWND w = plt_CreateTestWindow(nullptr, Inst(1));
    struct Case {
        HWND hwnd;
        int index;
        DWORD error;
    };
    // The first two rows fail on the handle, the last two on the index of a live window, so each
    // error code is tied to its own cause.
    const Case cases[] = {
        {nullptr, GWLP_HINSTANCE, ERROR_INVALID_WINDOW_HANDLE},
        {(HWND)(uintptr_t)0x12345, GWLP_HINSTANCE, ERROR_INVALID_WINDOW_HANDLE},
        {w, -100, ERROR_INVALID_INDEX},
        {w, 12345, ERROR_INVALID_INDEX},
    };
    for (const Case &c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GetWindowLongPtrW(c.hwnd, c.index), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(IsWindow(nullptr));
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetParent((HWND)(uintptr_t)0x999), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(plt_CreateTestWindow((HWND)(uintptr_t)0x999, Inst(1)), nullptr);  // parent is no window
}

TEST_F(UserWindowTest, HandlesAreNeverReused)
{
    std::set<HWND> seen;
    for (int i = 0; i < 8; ++i) {
        HWND w = plt_CreateTestWindow(nullptr, Inst(1));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(seen.insert(w).second);
        // Windows 0, 2, 4 and 6 go at once, so later creations run with both freed and live
        // handles about; a recycled handle would make the insert above fail.
        if (i % 2 == 0) {
            EXPECT_TRUE(plt_DestroyTestWindow(w));
        }
    }
    // Even with every window gone, the next handle is new.
    for (HWND w : seen)
        plt_DestroyTestWindow(w);
    // The set still holds all eight handles, including those destroyed inside the loop.
    HWND again = plt_CreateTestWindow(nullptr, Inst(1));
    EXPECT_EQ(seen.count(again), 0u);
}

TEST_F(UserWindowTest, InstanceCanChangeHands)
{
    HWND w = plt_CreateTestWindow(nullptr, Inst(0x400000));
    EXPECT_TRUE(plt_SetTestWindowInstance(w, Inst(0x700000)));
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_HINSTANCE), (LONG_PTR)0x700000);
    EXPECT_FALSE(plt_SetTestWindowInstance((HWND)(uintptr_t)0x5, Inst(1)));
}

} // namespace
