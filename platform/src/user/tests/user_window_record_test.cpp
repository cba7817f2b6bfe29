// Windows of the process: the order of creation and destruction messages,
// children in order, fields and extra bytes, subclassing, re-entrant sends and
// pumped posts, focus and its notifications, enabling, showing, activation,
// rectangles, injected failures, metrics and colours.
#include "windows.h"

#include "commctrl.h"
#include "desktop_testing.h"
#include "plt/desktop.h"
#include "plt/root.h"
#include "plt/text.h"

#include <string>
#include <vector>

namespace {

using UserWindowRecordTest = brtest::DesktopFixture;

// One message as it reached a window of the recorded class. Recorder appends these to g_seen and
// then falls back to the default handling; tests act on windows and read the list back, mostly
// through Of. The list is global and outlives a test, so a test clears it just before the step it
// wants to observe. The handles may belong to windows already destroyed and serve only for
// comparison.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> g_seen;

// Records every message and answers with the default handling.
LRESULT CALLBACK Recorder(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    // Recording comes before the default handling, so messages sent from within DefWindowProcW are
    // listed after the one that caused them.
    g_seen.push_back({h, msg, w, l});
    return DefWindowProcW(h, msg, w, l);
}

const WCHAR kClass[] = u"RecordedWindow";

// The class belongs to the instance 0x400000, the same one Make passes when creating windows. A
// failed ASSERT here leaves only this helper, not the calling test.
void RegisterRecorder(int extra = 0)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = Recorder;
    wc.hInstance = (HINSTANCE)0x400000;
    wc.lpszClassName = kClass;
    wc.cbWndExtra = extra;
    ASSERT_NE(RegisterClassW(&wc), 0);
}

// With a parent this makes a visible child, placed relative to the parent's client area, whose
// control id travels in the menu argument. Without one it makes an overlapped window that starts
// hidden, so its children do not count as visible until it is shown.
HWND Make(HWND parent, int id = 0, DWORD style = 0)
{
    return CreateWindowExW(0, kClass, u"", (parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW) | style, 10, 20, 100,
                           50, parent, (HMENU)(uintptr_t)id, (HINSTANCE)0x400000, nullptr);
}

// The messages of one kind, in order, as (window, message).
std::vector<std::pair<HWND, UINT>> Of(std::initializer_list<UINT> kinds)
{
    // The outer loop runs over the recorded messages, so the result keeps their order of arrival
    // whatever order the kinds are given in.
    std::vector<std::pair<HWND, UINT>> out;
    for (const Seen &s : g_seen)
        for (UINT k : kinds)
            if (s.msg == k)
                out.push_back({s.hwnd, s.msg});
    return out;
}

TEST_F(UserWindowRecordTest, CreationAndDestructionSendTheirMessagesInWindowsOrder)
{
    RegisterRecorder();
    g_seen.clear();
    HWND top = Make(nullptr);
    ASSERT_NE(top, nullptr);
    HWND a = Make(top, 1), b = Make(top, 2);
    HWND aa = Make(a, 3);
    std::vector<std::pair<HWND, UINT>> made = {{top, WM_NCCREATE}, {top, WM_CREATE}, {a, WM_NCCREATE},
                                               {a, WM_CREATE},     {b, WM_NCCREATE}, {b, WM_CREATE},
                                               {aa, WM_NCCREATE},  {aa, WM_CREATE}};
    // Both creation messages arrive before Make returns, so the pairs of different windows never
    // interleave.
    EXPECT_EQ(Of({WM_NCCREATE, WM_CREATE}), made);
    g_seen.clear();
    ASSERT_TRUE(DestroyWindow(top));
    // WM_DESTROY goes parent first, WM_NCDESTROY children first.
    std::vector<std::pair<HWND, UINT>> gone = {{top, WM_DESTROY},  {a, WM_DESTROY},    {aa, WM_DESTROY},
                                               {aa, WM_NCDESTROY}, {a, WM_NCDESTROY},  {b, WM_DESTROY},
                                               {b, WM_NCDESTROY},  {top, WM_NCDESTROY}};
    // Each branch finishes before its next sibling starts: a and aa are wholly gone before b gets
    // WM_DESTROY. The top window opens the sequence and closes it.
    EXPECT_EQ(Of({WM_DESTROY, WM_NCDESTROY}), gone);
    for (HWND h : {top, a, b, aa})
        EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(plt_WindowCount(), 1u);  // the fixture's owner window
}

// A window answering -1 to WM_CREATE is not made.
LRESULT CALLBACK Refuser(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    // Only WM_CREATE is refused; WM_NCCREATE takes the default path, so creation fails at the
    // later of the two steps.
    return msg == WM_CREATE ? -1 : DefWindowProcW(h, msg, w, l);
}

TEST_F(UserWindowRecordTest, CreationErrorsAnswerWindowsCodes)
{
    RegisterRecorder();
    WNDCLASSW refuse{};
    refuse.lpfnWndProc = Refuser;
    refuse.lpszClassName = u"Refuser";
    ASSERT_NE(RegisterClassW(&refuse), 0);
    struct Case {
        const WCHAR *cls;
        DWORD style;
        HWND parent;
        DWORD error;
    };
    const Case cases[] = {
        {u"NoSuchClass", WS_POPUP, nullptr, ERROR_CANNOT_FIND_WND_CLASS},
        {kClass, WS_CHILD, nullptr, ERROR_TLW_WITH_WSCHILD},
        {kClass, WS_CHILD, (HWND)(uintptr_t)0x999990, ERROR_INVALID_WINDOW_HANDLE},
        {u"Refuser", WS_POPUP, nullptr, ERROR_INVALID_PARAMETER},
    };
    // The refused window gets as far as WM_CREATE, so the count is compared afterwards to show
    // that no half-made window stays behind.
    size_t before = plt_WindowCount();
    for (const Case &c : cases) {
        // Clearing the code keeps an error left by the previous case from passing for this one's.
        SetLastError(0);
        EXPECT_EQ(CreateWindowExW(0, c.cls, u"", c.style, 0, 0, 1, 1, c.parent, nullptr, (HINSTANCE)0x400000, nullptr),
                  nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(plt_WindowCount(), before);
    WNDCLASSW again{};
    again.lpfnWndProc = Recorder;
    again.hInstance = (HINSTANCE)0x400000;
    again.lpszClassName = kClass;
    EXPECT_EQ(RegisterClassW(&again), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
    // A single living window is enough to block unregistering. Once it is destroyed the first
    // attempt succeeds, and the second finds no class left.
    HWND w = Make(nullptr);
    EXPECT_FALSE(UnregisterClassW(kClass, (HINSTANCE)0x400000));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassW(kClass, (HINSTANCE)0x400000));
    EXPECT_FALSE(UnregisterClassW(kClass, (HINSTANCE)0x400000));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_DOES_NOT_EXIST);
    // The built-in classes cannot be taken over by a module's own of that name.
    WNDCLASSW button{};
    button.lpfnWndProc = Recorder;
    // The lower-case spelling still meets the built-in "Button", since class names are compared
    // without regard to case.
    button.lpszClassName = u"button";
    EXPECT_EQ(RegisterClassW(&button), 0);
}

TEST_F(UserWindowRecordTest, FieldsAndExtraBytesReadBackAndRefuseOtherIndexes)
{
    // Sixteen extra bytes hold two eight-byte values, at offsets 0 and 8. Offset 9 would need
    // bytes up to 17 and offset 16 starts past the end, so both are refused.
    RegisterRecorder(16);
    HWND top = Make(nullptr);
    HWND child = Make(top, 77, WS_TABSTOP);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 77);
    EXPECT_EQ(GetDlgCtrlID(child), 77);
    // Make adds WS_VISIBLE as well, so only the two bits of interest are compared.
    EXPECT_EQ(GetWindowLongPtrW(child, GWL_STYLE) & (WS_CHILD | WS_TABSTOP), (LONG_PTR)(WS_CHILD | WS_TABSTOP));
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_WNDPROC), (LONG_PTR)Recorder);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_HWNDPARENT), (LONG_PTR)top);
    struct Case {
        int index;
        LONG_PTR value;
        bool ok;
    };
    // Negative indexes name fixed fields and the others are byte offsets. The first value needs
    // more than 32 bits and the second is negative, so a slot that kept only half a value, or lost
    // its sign, would show.
    const Case cases[] = {{GWLP_USERDATA, 0x1234567890ll, true},
                          {0, -5, true},
                          {8, 42, true},
                          {9, 1, false},
                          {16, 1, false},
                          {-100, 1, false}};
    for (const Case &c : cases) {
        // Zero is both a genuine old value and the sign of failure, so only the last error tells
        // them apart, and it must start out cleared.
        SetLastError(0);
        LONG_PTR old = SetWindowLongPtrW(child, c.index, c.value);
        EXPECT_EQ(old, 0) << c.index;
        EXPECT_EQ(GetWindowLongPtrW(child, c.index), c.ok ? c.value : 0) << c.index;
        EXPECT_EQ(GetLastError(), c.ok ? 0u : (DWORD)ERROR_INVALID_INDEX) << c.index;
    }
    EXPECT_EQ(SetWindowLongPtrW(child, GWLP_USERDATA, 7), 0x1234567890ll);
}

std::vector<std::string> g_trace;
// The procedure that Subclass hands messages on to. It must be set before a message reaches the
// subclassed window.
WNDPROC g_before = nullptr;

LRESULT CALLBACK Subclass(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_USER)
        g_trace.push_back("subclass");
    // Without this call Recorder would no longer see the window's messages, and the default
    // handling would be lost too.
    return CallWindowProcW(g_before, h, msg, w, l);
}

TEST_F(UserWindowRecordTest, SubclassingPassesMessagesOnThroughTheOldProcedure)
{
    RegisterRecorder();
    HWND w = Make(nullptr);
    g_before = (WNDPROC)SetWindowLongPtrW(w, GWLP_WNDPROC, (LONG_PTR)Subclass);
    EXPECT_EQ(g_before, Recorder);
    g_seen.clear();
    g_trace.clear();
    SendMessageW(w, WM_USER, 1, 2);
    EXPECT_EQ(g_trace, std::vector<std::string>{"subclass"});
    // Exactly one record shows that the message reached the old procedure once, neither swallowed
    // nor sent twice.
    ASSERT_EQ(Of({WM_USER}).size(), 1u);
}

// The current nesting of WM_USER sends and the deepest nesting reached so far.
int g_depth = 0, g_maxDepth = 0;
LRESULT CALLBACK Nested(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_USER) {
        ++g_depth;
        g_maxDepth = std::max(g_maxDepth, g_depth);
        // Each level sends itself a number one smaller and adds one to the answer. Starting at 5,
        // the levels run through 5, 4, 3, 2, 1 and 0, so the result is 5 at a depth of 6.
        LRESULT r = w > 0 ? SendMessageW(h, WM_USER, w - 1, 0) + 1 : 0;
        --g_depth;
        return r;
    }
    if (msg == WM_USER + 1) {
        g_trace.push_back("posted " + std::to_string(w));
        if (w == 1)
            PostMessageW(h, WM_USER + 1, 3, 0);  // posted while delivering
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

TEST_F(UserWindowRecordTest, SendsNestAndPostsWaitForThePump)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = Nested;
    wc.lpszClassName = u"Nested";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND w = CreateWindowExW(0, u"Nested", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessageW(w, WM_USER, 5, 0), 5);
    EXPECT_EQ(g_maxDepth, 6);
    g_trace.clear();
    EXPECT_TRUE(PostMessageW(w, WM_USER + 1, 1, 0));
    EXPECT_TRUE(PostMessageW(w, WM_USER + 1, 2, 0));
    // Posting only queues the message; the window procedure has not run yet.
    EXPECT_TRUE(g_trace.empty());
    plt_PumpMessages();
    // Message 3 is posted while 1 is being delivered, so it queues behind the waiting 2, and the
    // same pump call still delivers it.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"posted 1", "posted 2", "posted 3"}));
    EXPECT_FALSE(PostMessageW((HWND)(uintptr_t)0x999990, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    // A message posted to a window destroyed before the pump is dropped.
    g_trace.clear();
    PostMessageW(w, WM_USER + 1, 9, 0);
    DestroyWindow(w);
    plt_PumpMessages();
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(UserWindowRecordTest, FocusMovesWithKillThenSetAndControlsTellTheirParent)
{
    RegisterRecorder();
    HWND parent = Make(nullptr);
    struct Case {
        const WCHAR *cls;
        DWORD style;
        WORD setCode, killCode;
    };
    // Each control class has its own notification codes. The button also needs BS_NOTIFY, without
    // which it reports no focus changes.
    const Case cases[] = {
        {u"Edit", 0, EN_SETFOCUS, EN_KILLFOCUS},
        {u"ListBox", 0, LBN_SETFOCUS, LBN_KILLFOCUS},
        {u"ComboBox", CBS_DROPDOWNLIST, CBN_SETFOCUS, CBN_KILLFOCUS},
        {u"Button", BS_PUSHBUTTON | BS_NOTIFY, BN_SETFOCUS, BN_KILLFOCUS},
    };
    for (const Case &c : cases) {
        HWND one = CreateWindowExW(0, c.cls, u"", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 10, 10, parent, (HMENU)1,
                                   nullptr, nullptr);
        HWND two = CreateWindowExW(0, c.cls, u"", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 10, 10, parent, (HMENU)2,
                                   nullptr, nullptr);
        ASSERT_NE(two, nullptr);
        // The first control takes the focus before the list is cleared, so its own set-focus
        // notification does not mix with those of the move under test.
        SetFocus(one);
        g_seen.clear();
        EXPECT_EQ(SetFocus(two), one);
        EXPECT_EQ(GetFocus(), two);
        // The low word of wParam holds the control's id and the high word the notification code.
        // For the edit boxes the expected list is id 1 with EN_KILLFOCUS, then id 2 with
        // EN_SETFOCUS.
        std::vector<std::pair<WORD, WORD>> codes;
        for (const Seen &s : g_seen)
            if (s.msg == WM_COMMAND && s.hwnd == parent)
                codes.push_back({LOWORD(s.wParam), HIWORD(s.wParam)});
        EXPECT_EQ(codes, (std::vector<std::pair<WORD, WORD>>{{1, c.killCode}, {2, c.setCode}})) << plt_ToUtf8(c.cls);
        // The next case uses ids 1 and 2 again, so both controls must go first. The second one
        // holds the focus, and destroying it leaves no window focused.
        DestroyWindow(one);
        DestroyWindow(two);
        EXPECT_EQ(GetFocus(), nullptr);
    }
    // A push button without BS_NOTIFY tells nothing.
    HWND plain =
        CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, (HMENU)3, nullptr, nullptr);
    g_seen.clear();
    SetFocus(plain);
    EXPECT_TRUE(Of({WM_COMMAND}).empty());
}

TEST_F(UserWindowRecordTest, EnablingShowingAndActivationAnswerThePreviousState)
{
    RegisterRecorder();
    HWND top = Make(nullptr);
    HWND child = Make(top, 1);
    SetFocus(child);
    g_seen.clear();
    EXPECT_FALSE(EnableWindow(child, FALSE));  // was enabled
    EXPECT_TRUE(EnableWindow(child, FALSE));   // was disabled
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_EQ(GetFocus(), nullptr);  // a disabled window loses the focus
    // The list covers both calls that disable the child: the focus goes before WM_ENABLE arrives,
    // and the second call, which changes nothing, sends nothing further.
    EXPECT_EQ(Of({WM_KILLFOCUS, WM_ENABLE}),
              (std::vector<std::pair<HWND, UINT>>{{child, WM_KILLFOCUS}, {child, WM_ENABLE}}));
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is not shown yet
    // ShowWindow answers whether the window was visible before, not whether the call worked, so
    // FALSE is right for a first showing.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));
    // A popup it owns becomes active; when it goes, the owner is active again.
    HWND popup =
        CreateWindowExW(0, kClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, top, nullptr, (HINSTANCE)0x400000, nullptr);
    EXPECT_EQ(GetActiveWindow(), popup);
    // For an owned popup GetParent answers the owner, although the popup is no child of it.
    EXPECT_EQ(GetParent(popup), top);
    DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindow(), top);
    // Destroying the owner destroys what it owns.
    HWND owned = CreateWindowExW(0, kClass, u"", WS_POPUP, 0, 0, 1, 1, top, nullptr, (HINSTANCE)0x400000, nullptr);
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(UserWindowRecordTest, RectanglesFollowParentsAndConvertBothWays)
{
    RegisterRecorder();
    // A captioned, thick-framed top-level window: its client area is inset.
    HWND top = Make(nullptr);
    HWND child = Make(top, 1);
    RECT t, c, client;
    ASSERT_TRUE(GetWindowRect(top, &t));
    EXPECT_EQ(t.left, 10);
    EXPECT_EQ(t.top, 20);
    // The offsets are built from the metrics rather than written out. With a caption of 19, the
    // child's top edge is at 20 + frame + 19 + 20, or 59 + frame, and the client height is 50 - 19
    // - 2 * frame, or 31 - 2 * frame.
    int frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    ASSERT_TRUE(GetWindowRect(child, &c));
    EXPECT_EQ(c.left, 10 + frame + 10);
    EXPECT_EQ(c.top, 20 + frame + caption + 20);
    EXPECT_EQ(c.right - c.left, 100);
    ASSERT_TRUE(GetClientRect(top, &client));
    EXPECT_EQ(client.right, 100 - 2 * frame);
    EXPECT_EQ(client.bottom, 50 - 2 * frame - caption);
    // The child's screen corner turned into client coordinates must give back the 10 and 20 it was
    // created with, and turning it back must restore the screen position.
    POINT p{c.left, c.top};
    ASSERT_TRUE(ScreenToClient(top, &p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    ASSERT_TRUE(ClientToScreen(top, &p));
    EXPECT_EQ(p.x, c.left);
    // For a child the new position counts from the parent's client area, so its screen position
    // still includes the parent's own corner and frame.
    ASSERT_TRUE(SetWindowPos(child, nullptr, 5, 6, 30, 40, SWP_NOZORDER));
    GetWindowRect(child, &c);
    EXPECT_EQ(c.left, 10 + frame + 5);
    EXPECT_EQ(c.bottom - c.top, 40);
    // With both the move and the size flags set, the zeros are ignored and the width of 30 from
    // the previous call remains.
    ASSERT_TRUE(SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER));
    GetWindowRect(child, &c);
    EXPECT_EQ(c.right - c.left, 30);
    POINT q{0, 0};
    // The child has neither border nor caption, so its client origin is its own corner, at 5 and 6
    // in the parent.
    MapWindowPoints(child, top, &q, 1);
    EXPECT_EQ(q.x, 5);
    EXPECT_EQ(q.y, 6);
    // A move in the order of children is a move in the tab order.
    HWND second = Make(top, 2);
    EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), second);
    // SWP_NOZORDER is left out on purpose here, as it would make the call ignore HWND_TOP. The
    // later-made sibling then moves from last to first.
    SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), child);
}

TEST_F(UserWindowRecordTest, InjectedFailuresFailTheCountedCall)
{
    RegisterRecorder();
    // The number counts calls from here on: the first creation works, the second fails with the
    // given error, and the third works again because the failure is used up.
    plt_FailUserCall(PLT_USER_CREATE_WINDOW, 2, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_NE(Make(nullptr), nullptr);
    EXPECT_EQ(Make(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_NE(Make(nullptr), nullptr);
    HWND w = Make(nullptr);
    plt_FailUserCall(PLT_USER_POST_MESSAGE, 1, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    plt_FailUserCall(PLT_USER_SET_WINDOW_POS, 1, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetWindowPos(w, nullptr, 1, 1, 1, 1, SWP_NOZORDER));
    plt_FailUserCall(PLT_USER_REGISTER_CLASS, 1, ERROR_NOT_ENOUGH_MEMORY);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = u"Another";
    EXPECT_EQ(RegisterClassW(&wc), 0);
    // The same registration now succeeds, so the failed attempt left no class of that name behind.
    EXPECT_NE(RegisterClassW(&wc), 0);
}

TEST_F(UserWindowRecordTest, TextIsCutToTheBufferAndTopLevelWindowsAreListedForOtherProcesses)
{
    RegisterRecorder();
    HWND w = Make(nullptr);
    ASSERT_TRUE(SetWindowTextW(w, u"Printing Preferences"));
    EXPECT_EQ(GetWindowTextLengthW(w), 20);
    // Nine units hold eight characters and the closing null. The answer counts only the characters
    // copied, 8 of the full 20.
    WCHAR small[9];
    EXPECT_EQ(GetWindowTextW(w, small, 9), 8);
    EXPECT_EQ(std::u16string(small), u"Printing");
    std::string listed;
    ASSERT_TRUE(plt_ReadFile(RootPath("user/windows"), listed));
    char handle[32];
    // The trailing space is part of the search text, so this handle cannot match the beginning of
    // a longer one.
    std::snprintf(handle, sizeof handle, "%llx ", (unsigned long long)(uintptr_t)w);
    EXPECT_NE(listed.find(handle), std::string::npos);
    DestroyWindow(w);
    // The file is read again because destroying the window has to update it, not just the record
    // within the process.
    plt_ReadFile(RootPath("user/windows"), listed);
    EXPECT_EQ(listed.find(handle), std::string::npos);
}

TEST_F(UserWindowRecordTest, MetricsAndColoursAreTheClassicDesktops)
{
    struct Metric {
        int index, value;
    };
    // The last entry is an index that names no metric and answers 0.
    const Metric metrics[] = {{SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CXICON, 32}, {SM_CXSMICON, 16},
                              {SM_CYCAPTION, 19},  {SM_CXVSCROLL, 16}, {SM_CXEDGE, 2},  {SM_CXDLGFRAME, 3},
                              {SM_CMONITORS, 1},   {9999, 0}};
    for (const Metric &m : metrics)
        EXPECT_EQ(GetSystemMetrics(m.index), m.value) << m.index;
    struct Colour {
        int index;
        DWORD value;
    };
    // RGB puts red in the lowest byte, so the highlight colour RGB(0, 0, 128) is the number
    // 0x800000.
    const Colour colours[] = {{COLOR_BTNFACE, RGB(192, 192, 192)},
                              {COLOR_WINDOW, RGB(255, 255, 255)},
                              {COLOR_WINDOWTEXT, 0},
                              {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
                              {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
                              {COLOR_GRAYTEXT, RGB(128, 128, 128)},
                              {COLOR_BTNSHADOW, RGB(128, 128, 128)},
                              {COLOR_3DDKSHADOW, 0}};
    for (const Colour &c : colours)
        EXPECT_EQ(GetSysColor(c.index), c.value) << c.index;
    EXPECT_EQ(MulDiv(7, 6, 4), 11);  // 10.5 rounds away from zero
    EXPECT_EQ(MulDiv(-7, 6, 4), -11);
    // A zero divisor answers -1 instead of trapping. The next case gives the same answer because
    // 0x40000000 times 4 is 2 to the power 32, too large for a 32-bit result.
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
    EXPECT_EQ(MulDiv(0x40000000, 4, 1), -1);
}

}  // namespace
