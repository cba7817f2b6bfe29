// Painting of windows: what needs painting and when it is painted, the order
// of WM_PAINT, WM_ERASEBKGND and WM_DRAWITEM through a window and its
// children in a picture, the classic look of the controls at known pixels,
// mirrored children, the script's picture lines and the dialog faces' font.
#include "windows.h"

#include "commctrl.h"
#include "plt/fonts.h"
#include "user_dialog_testing.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using brtest::Control;
using brtest::DialogHook;
using brtest::DialogLog;
using brtest::RecordingDialog;

// Paints windows into pictures in memory and checks the order of their messages and the colours of
// chosen pixels. Windows from Make run the Recording procedure, which writes to Log(); dialogs are
// watched through DialogHook instead. plt_PaintWindow sends a window tree through its painting and
// fills a PltPicture, which Pixel and CountPixels then read in coordinates counted from the
// window's outer top left corner. The logs, the hook and the picture writer outlive a single test,
// so SetUp empties the logs and the hook, and TearDown drops the hook and the writer.
class UserPaintTest : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        DialogLog().clear();
        DialogHook() = nullptr;
        Log().clear();
    }
    void TearDown() override
    {
        // The hook may refer to locals of a test body that has already returned, so it goes before
        // the base class tears down the desktop.
        DialogHook() = nullptr;
        plt_SetPictureWriter(nullptr);
        DesktopFixture::TearDown();
    }
    static std::vector<std::string> &Log()
    {
        // Static, because Recording is a plain window procedure and has no fixture object to reach
        // a member through.
        static std::vector<std::string> log;
        return log;
    }
    // A window of the recording class: its text names it in the log.
    HWND Make(HWND parent, const char16_t *name, DWORD style, DWORD exStyle, RECT r)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Recording;
        wc.lpszClassName = u"PaintRecorder";
        // A system colour stands for a class brush as its index plus one, so that index 0 is not
        // taken for no brush. DefWindowProcW erases with it.
        wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_WINDOW + 1);
        RegisterClassW(&wc);  // once a root; again it answers 0
        // r holds edges, not a size: {70, 10, 120, 40} makes a window 50 wide and 30 high at 70,10
        // of its parent.
        return CreateWindowExW(exStyle, u"PaintRecorder", name, style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    }
    static std::string Name(HWND h)
    {
        // Names are cut at 31 characters and narrowed unit by unit below, so they have to be short
        // ASCII.
        WCHAR text[32] = {};
        GetWindowTextW(h, text, 32);
        std::string s;
        for (const WCHAR *p = text; *p; ++p)
            s += (char)*p;
        return s;
    }
    // Paints with BeginPaint and EndPaint; logs the messages and whether
    // the background was left unerased.
    static LRESULT CALLBACK Recording(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            // BeginPaint sends WM_ERASEBKGND itself when an erase is due, which is why "erase"
            // comes before "paint" in the log although both belong to one WM_PAINT.
            HDC dc = BeginPaint(h, &ps);
            Log().push_back("paint " + Name(h) + (dc ? "" : " without a context") + (ps.fErase ? " unerased" : ""));
            EndPaint(h, &ps);
            return 0;
        }
        if (msg == WM_ERASEBKGND) {
            Log().push_back("erase " + Name(h));
            // Answering 0 says the background was not erased, so BeginPaint leaves fErase set and
            // the paint line ends in "unerased". Other windows get the class brush from
            // DefWindowProcW, which answers nonzero.
            return Name(h) == "noerase" ? 0 : DefWindowProcW(h, msg, wParam, lParam);
        }
        return DefWindowProcW(h, msg, wParam, lParam);
    }
};

TEST_F(UserPaintTest, APictureErasesAndPaintsEachWindowThenItsVisibleChildrenInOrder)
{
    HWND top = Make(nullptr, u"top", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 200, 100});
    Make(top, u"first", WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 60, 40});
    HWND second = Make(top, u"second", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, RECT{70, 10, 120, 40});
    // A grandchild shows that the walk goes down first: inner is painted straight after second and
    // before second's next sibling.
    Make(second, u"inner", WS_CHILD | WS_VISIBLE, 0, RECT{5, 5, 20, 20});
    // Without WS_VISIBLE it must leave no line in the log.
    Make(top, u"hidden", WS_CHILD, 0, RECT{0, 0, 10, 10});
    Make(top, u"noerase", WS_CHILD | WS_VISIBLE, 0, RECT{130, 10, 150, 30});
    PltPicture picture;
    std::string why;
    ASSERT_TRUE(plt_PaintWindow(top, &picture, &why)) << why;
    EXPECT_EQ(picture.width, 200u);
    EXPECT_EQ(picture.height, 100u);
    EXPECT_EQ(picture.rgb.size(), 200u * 100u * 3u);
    // BeginPaint erases; a window whose WM_ERASEBKGND answers 0 is told so.
    EXPECT_EQ(Log(), (std::vector<std::string>{"erase top", "paint top", "erase first", "paint first",
                                               "erase second", "paint second", "erase inner",
                                               "paint inner", "erase noerase",
                                               "paint noerase unerased"}));
    DestroyWindow(top);
}

// A window procedure that paints, then hands WM_PAINT to one that paints
// again, as a subclassed control does: the second BeginPaint finds the window
// validated and its context draws nothing.
LRESULT CALLBACK PaintsTwice(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_PAINT)
        return DefWindowProcW(h, msg, wParam, lParam);
    const COLORREF colours[2] = {RGB(0, 0, 255), RGB(255, 0, 0)};
    // The first pass paints blue and its BeginPaint validates the window; the second asks for red
    // with nothing left to paint, so its FillRect must leave no trace.
    for (COLORREF colour : colours) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT all;
        GetClientRect(h, &all);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(h, &ps);
    }
    return 0;
}

TEST_F(UserPaintTest, ABeginPaintAfterTheWindowWasValidatedDrawsNothing)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = PaintsTwice;
    wc.lpszClassName = u"PaintsTwice";
    RegisterClassW(&wc);
    HWND top = CreateWindowExW(0, u"PaintsTwice", u"twice", WS_POPUP | WS_VISIBLE, 0, 0, 20, 10, nullptr, nullptr,
                               nullptr, nullptr);
    PltPicture picture;
    std::string why;
    ASSERT_TRUE(plt_PaintWindow(top, &picture, &why)) << why;
    ASSERT_EQ(picture.rgb.size(), 20u * 10u * 3u);
    // The bytes are packed red first, so blue is 0x0000FF here, whereas the COLORREF RGB(0, 0,
    // 255) is 0xFF0000. ASSERT stops at the first wrong pixel instead of reporting up to 200.
    for (size_t i = 0; i < picture.rgb.size(); i += 3)
        ASSERT_EQ((DWORD)picture.rgb[i] << 16 | (DWORD)picture.rgb[i + 1] << 8 | picture.rgb[i + 2], 0x0000FFu)
            << "pixel " << i / 3;
    DestroyWindow(top);
}

TEST_F(UserPaintTest, WhatNeedsPaintingIsPaintedOnceWhenAsked)
{
    HWND top = Make(nullptr, u"top", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 200, 100});
    HWND child = Make(top, u"child", WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 60, 40});
    // Two trees: top lets an invalid area through to its child, while clipping has WS_CLIPCHILDREN
    // and holds it back unless RDW_ALLCHILDREN is given.
    HWND clipping = Make(nullptr, u"clipping", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, RECT{0, 0, 100, 100});
    HWND kept = Make(clipping, u"kept", WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 50, 50});
    struct Case {
        const char *name;
        std::function<void()> act;
        std::vector<std::string> log;
    };
    // Lies wholly inside child, which covers 10,10 to 60,40, so invalidating it in top concerns
    // both windows.
    RECT part{20, 20, 30, 30};
    // The cases share the windows and run in order, so each must leave nothing invalid behind for
    // the next one.
    const Case cases[] = {
        {"nothing invalid paints nothing", [&] { UpdateWindow(top); }, {}},
        {"an invalid rectangle without erase paints unerased",
         [&] {
             InvalidateRect(top, &part, FALSE);
             UpdateWindow(top);
         },
         {"paint top", "paint child"}},
        {"erase first, and the child below the rectangle too",
         [&] {
             InvalidateRect(top, &part, TRUE);
             UpdateWindow(top);
         },
         {"erase top", "paint top", "erase child", "paint child"}},
        {"a rectangle beside the child leaves it alone",
         [&] {
             // Starts at x 100, past the child's right edge at 60.
             RECT away{100, 50, 150, 90};
             InvalidateRect(top, &away, TRUE);
             UpdateWindow(top);
         },
         {"erase top", "paint top"}},
        {"validated before the update nothing is painted",
         [&] {
             InvalidateRect(top, nullptr, TRUE);
             ValidateRect(top, nullptr);
             // Invalidating the whole of top has marked the child too, and it is validated by
             // itself; otherwise a pending child paint could show up here or in a later case.
             ValidateRect(child, nullptr);
             UpdateWindow(top);
         },
         {}},
        {"RedrawWindow paints at once, all children with RDW_ALLCHILDREN",
         [&] { RedrawWindow(clipping, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN); },
         {"erase clipping", "paint clipping", "erase kept", "paint kept"}},
        {"WS_CLIPCHILDREN keeps the invalidation from its children",
         [&] { RedrawWindow(clipping, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); },
         {"erase clipping", "paint clipping"}},
    };
    for (const Case &c : cases) {
        // Drops what creating the windows or the case before has logged.
        Log().clear();
        c.act();
        EXPECT_EQ(Log(), c.log) << c.name;
    }
    RECT r{};
    InvalidateRect(top, &part, FALSE);
    RECT more{25, 5, 40, 25};
    InvalidateRect(top, &more, FALSE);
    EXPECT_TRUE(GetUpdateRect(top, &r, FALSE));
    // The update area is reported as the bounding box of both rectangles: 20,20 to 30,30 and 25,5
    // to 40,25 give 20,5 to 40,30.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{20, 5, 40, 30}));
    ValidateRect(top, nullptr);
    EXPECT_FALSE(GetUpdateRect(top, &r, FALSE));
    SetLastError(0xdeadbeef);
    PAINTSTRUCT ps;
    // BeginPaint refuses a missing PAINTSTRUCT with an error code, and below a handle that is no
    // window.
    EXPECT_EQ(BeginPaint(top, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(BeginPaint((HWND)(uintptr_t)0x1234, &ps), nullptr);
    DestroyWindow(top);
    // kept goes before its parent, because destroying clipping first would take kept along and
    // leave its handle stale.
    DestroyWindow(kept);
    DestroyWindow(clipping);
}

TEST_F(UserPaintTest, AMirroredWindowsChildrenAreMirroredUnlessItKeepsItsLayout)
{
    HWND top = Make(nullptr, u"top", WS_POPUP | WS_VISIBLE, WS_EX_LAYOUTRTL, RECT{0, 0, 200, 100});
    // Made without an extended style, so the WS_EX_LAYOUTRTL found below can only have been
    // inherited from top.
    HWND child = Make(top, u"child", WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 60, 40});
    // Mirrored itself, since the flag concerns its own children: plain, made inside it, is not
    // mirrored.
    HWND keeper = Make(top, u"keeper", WS_CHILD | WS_VISIBLE, WS_EX_NOINHERITLAYOUT, RECT{100, 50, 150, 90});
    HWND plain = Make(keeper, u"plain", WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 10, 10});
    EXPECT_TRUE(GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    EXPECT_TRUE(GetWindowLongPtrW(keeper, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    EXPECT_FALSE(GetWindowLongPtrW(plain, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    PltPicture picture;
    ASSERT_TRUE(plt_PaintWindow(top, &picture));
    // Mirroring moves the children but leaves the order of painting as they were created.
    EXPECT_EQ(Log(), (std::vector<std::string>{"erase top", "paint top", "erase child", "paint child",
                                               "erase keeper", "paint keeper", "erase plain",
                                               "paint plain"}));
    DestroyWindow(top);
}

TEST_F(UserPaintTest, OwnerDrawnControlsAskTheirDialogToDrawEachItem)
{
    PltDialogLayout d;
    d.style = WS_POPUP | WS_VISIBLE;
    d.cx = 200;
    d.cy = 100;
    d.face = u"MS Shell Dlg";
    d.pointSize = 8;
    d.controls = {
        Control(u"Button", 10, BS_OWNERDRAW, 5, 5, 50, 14, u"Owner"),
        Control(u"ListBox", 11, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 60, 5, 60, 40),
        Control(u"Static", 12, SS_OWNERDRAW, 130, 5, 20, 20),
        Control(u"ComboBox", 13, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 5, 50, 60, 60),
    };
    std::vector<std::string> drawn;
    // Captured by reference and filled in after the dialog exists. Items drawn before that are
    // compared with 0 and may be noted as having the wrong font; drawn.clear() below throws those
    // lines away.
    LONG fontHeight = 0;  // the dialog font's, which a list's and a combo's entries are drawn with
    DialogHook() = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR *result) {
        if (msg != WM_DRAWITEM)
            return false;
        const DRAWITEMSTRUCT *di = (const DRAWITEMSTRUCT *)lParam;
        RECT client;
        GetClientRect(di->hwndItem, &client);
        // The item must start inside the control's client area and not run past its right edge;
        // the bottom is not compared.
        bool inside = di->rcItem.left >= 0 && di->rcItem.right <= client.right && di->rcItem.top >= 0;
        TEXTMETRICW metrics{};
        // Just the entries of lists and combo boxes are held to the dialog font; the button and
        // the static are not.
        bool entry = di->CtlType == ODT_LISTBOX || di->CtlType == ODT_COMBOBOX;
        bool controlFont = di->hDC && GetTextMetricsW(di->hDC, &metrics) && metrics.tmHeight == fontHeight;
        drawn.push_back(std::to_string(wParam) + " type " + std::to_string(di->CtlType) + " item " +
                        std::to_string((int)di->itemID) + " state " + std::to_string(di->itemState) +
                        (di->hDC && inside ? "" : " (no context or outside)") +
                        (entry && !controlFont ? " (not the control's font)" : ""));
        *result = TRUE;
        return true;
    };
    std::vector<BYTE> bytes = plt_WriteDialogTemplate(d);
    HWND dlg = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)bytes.data(), Owner(), RecordingDialog, 0);
    ASSERT_NE(dlg, nullptr);
    for (const char16_t *line : {u"one", u"two"}) {
        SendDlgItemMessageW(dlg, 11, LB_ADDSTRING, 0, (LPARAM)line);
        SendDlgItemMessageW(dlg, 13, CB_ADDSTRING, 0, (LPARAM)line);
    }
    // The second entry is chosen in the list and the first in the combo box, so the states
    // expected below tell a selected list entry from a plain one.
    SendDlgItemMessageW(dlg, 11, LB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(dlg, 13, CB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(dlg, 12), FALSE);
    HDC screen = GetDC(dlg);
    // The dialog's own font is measured in a borrowed context, and the earlier font is put back
    // before the context is released.
    HGDIOBJ before = SelectObject(screen, (HGDIOBJ)SendMessageW(dlg, WM_GETFONT, 0, 0));
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(screen, &metrics));
    fontHeight = metrics.tmHeight;
    SelectObject(screen, before);
    ReleaseDC(dlg, screen);
    drawn.clear();
    PltPicture picture;
    ASSERT_TRUE(plt_PaintWindow(dlg, &picture));
    // Each line begins with wParam, the control's id. The list draws both entries, but the closed
    // combo box draws just its field, hence one line for 13. ODS_COMBOBOXEDIT is 0x1000, 4096.
    EXPECT_EQ(drawn, (std::vector<std::string>{
                         "10 type 4 item 0 state 0",
                         "11 type 2 item 0 state 0",
                         "11 type 2 item 1 state 1",  // ODS_SELECTED
                         "12 type 5 item 0 state 4",  // ODS_DISABLED
                         "13 type 3 item 0 state 4096",  // ODS_COMBOBOXEDIT
                     }));
    DestroyWindow(dlg);
}

// The colour of a picture's pixel.
COLORREF Pixel(const PltPicture &p, LONG x, LONG y)
{
    // Negative values are caught before the casts would turn them into large unsigned ones.
    // CLR_INVALID equals no RGB value, so a point outside matches no colour asked for.
    if (x < 0 || y < 0 || (DWORD)x >= p.width || (DWORD)y >= p.height)
        return CLR_INVALID;
    // Three bytes a pixel, rows from the top without padding: in a picture 200 wide, 10,2 starts
    // at (2 * 200 + 10) * 3 = 1230.
    size_t at = ((size_t)y * p.width + (size_t)x) * 3;
    return RGB(p.rgb[at], p.rgb[at + 1], p.rgb[at + 2]);
}

// How many pixels of a rectangle of a picture have a colour.
int CountPixels(const PltPicture &p, RECT r, COLORREF colour)
{
    int n = 0;
    // Right and bottom are excluded, as in a RECT, so rectangles that touch share no pixel.
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            n += Pixel(p, x, y) == colour;
    return n;
}

TEST_F(UserPaintTest, PicturesShowTheClassicLookAtKnownPixels)
{
    HINSTANCE dialogs = LoadDialogs({{100, plt_WriteDialogTemplate(brtest::SampleDialog())}});
    HWND dlg = CreateDialogParamW(dialogs, MAKEINTRESOURCEW(100), Owner(), RecordingDialog, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    // Checks the box before painting; the check mark's pixel below depends on it.
    ASSERT_TRUE(plt_Act(dlg, "check 1003"));
    PltPicture picture;
    ASSERT_TRUE(plt_PaintWindow(dlg, &picture));
    RECT frame;
    GetWindowRect(dlg, &frame);
    // Where a control stands in the picture.
    auto at = [&](int id) {
        // Window rectangles are on the screen, while the picture starts at the dialog's outer
        // corner, frame and caption included, so that corner is taken off.
        RECT r;
        GetWindowRect(GetDlgItem(dlg, id), &r);
        return RECT{r.left - frame.left, r.top - frame.top, r.right - frame.left, r.bottom - frame.top};
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_WINDOW), black = RGB(0, 0, 0);
    RECT ok = at(IDOK), cancel = at(IDCANCEL), name = at(1001), check = at(1003);
    // The top of the 13-pixel box, centred in the control's height: in a control 16 high it starts
    // (16 - 13) / 2 = 1 pixel down.
    LONG box = check.top + (check.bottom - check.top - 13) / 2;
    struct Case {
        const char *what;
        LONG x, y;
        COLORREF colour;
    };
    const Case cases[] = {
        {"the raised frame's outer corner", 0, 0, GetSysColor(COLOR_3DLIGHT)},
        {"the raised frame's inner corner", 1, 1, GetSysColor(COLOR_BTNHIGHLIGHT)},
        {"the frame's dark bottom right", (LONG)picture.width - 1, (LONG)picture.height - 1, black},
        {"the caption bar", 6, 6, GetSysColor(COLOR_ACTIVECAPTION)},
        {"the dialog's face", 6, (LONG)picture.height - 6, face},
        {"the default button's black frame", ok.left, ok.top, black},
        {"the default button's face", (ok.left + ok.right) / 2, ok.top + 3, face},
        {"a push button's lit edge", cancel.left + 1, cancel.top + 1, GetSysColor(COLOR_BTNHIGHLIGHT)},
        {"a push button's dark corner", cancel.right - 1, cancel.bottom - 1, black},
        {"a bordered edit's border", name.left, name.top, black},
        {"a bordered edit's field", name.left + 2, name.bottom - 2, white},
        {"the check box's sunken edge", check.left, box, GetSysColor(COLOR_BTNSHADOW)},
        {"the check box's white inside", check.left + 2, box + 2, white},
        {"the check mark", check.left + 6, box + 7, GetSysColor(COLOR_WINDOWTEXT)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Pixel(picture, c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
    // The caption's text and the buttons' labels are drawn: pixels of their colours appear.
    EXPECT_GT(CountPixels(picture, RECT{3, 3, 60, 20}, GetSysColor(COLOR_CAPTIONTEXT)), 10);
    // Drawn in by 3 on each side, because the default button's black frame would otherwise count
    // as label pixels.
    EXPECT_GT(CountPixels(picture, RECT{ok.left + 3, ok.top + 3, ok.right - 3, ok.bottom - 3}, black), 10);
    DestroyWindow(dlg);
}

TEST_F(UserPaintTest, TabsAndTreeLinesPaintAtKnownPixels)
{
    HWND top = Make(nullptr, u"top", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 300, 200});
    ASSERT_NE(top, nullptr);
    // For a child window the menu argument carries the control id, here 1, and 2 for the tree.
    HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 60, top, (HMENU)1,
                               nullptr, nullptr);
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS |
                                TVS_LINESATROOT, 10, 80, 200, 100, top, (HMENU)2, nullptr, nullptr);
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(tree, nullptr);
    for (const char16_t *title : {u"General", u"Paper"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = (LPWSTR)title;
        // An index past the end appends, so General becomes tab 0 and Paper tab 1.
        SendMessageW(tab, TCM_INSERTITEMW, 9, (LPARAM)&item);
    }
    SendMessageW(tab, TCM_SETCURSEL, 1, 0);
    HTREEITEM root = brtest::InsertTreeItem(tree, TVI_ROOT, u"Fonts");
    brtest::InsertTreeItem(tree, root, u"Sans");
    HTREEITEM mono = brtest::InsertTreeItem(tree, root, u"Mono");
    // Expanded after its children are in, as an item without children has nothing to expand; this
    // brings Mono into view as the third row.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)root);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)mono);
    // Without TVS_SHOWSELALWAYS a tree highlights its selection only while it has the focus.
    SetFocus(tree);
    PltPicture picture;
    ASSERT_TRUE(plt_PaintWindow(top, &picture));
    RECT frame;
    GetWindowRect(top, &frame);
    // Moves a rectangle from a control's client area into the picture. It takes the window's
    // corner for the client's, which holds because both controls are made without a border.
    auto at = [&](HWND control, RECT r) {
        RECT w;
        GetWindowRect(control, &w);
        POINT origin{w.left - frame.left, w.top - frame.top};
        return RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
    };
    RECT first, second;
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 0, (LPARAM)&first));
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 1, (LPARAM)&second));
    first = at(tab, first);
    second = at(tab, second);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_3DLIGHT);
    // The selected tab stands two pixels higher than the other.
    EXPECT_EQ(Pixel(picture, first.left, first.top), light);
    // Two rows above the unselected tab there is still plain face, while the selected one already
    // has its light edge there, and two pixels further left as well.
    EXPECT_EQ(Pixel(picture, first.left, first.top - 2), face);
    EXPECT_EQ(Pixel(picture, second.left - 2, second.top - 2), light);
    // Both labels are drawn, and the display area's frame runs below the tabs.
    EXPECT_GT(CountPixels(picture, first, GetSysColor(COLOR_BTNTEXT)), 10);
    EXPECT_GT(CountPixels(picture, second, GetSysColor(COLOR_BTNTEXT)), 10);
    // first is already in picture coordinates, so the tab control's own corner, at(tab, RECT{}),
    // is taken off before at adds it again. The 200 and 60 are the control's size.
    RECT area = at(tab, RECT{0, first.bottom - at(tab, RECT{}).top, 200, 60});
    EXPECT_EQ(Pixel(picture, area.left, area.top + 5), light);
    // The tree: dotted lines, the root's box with its minus, the selected item highlighted.
    RECT lines = at(tree, RECT{0, 0, 40, 48});
    EXPECT_GT(CountPixels(picture, lines, GetSysColor(COLOR_GRAYTEXT)), 15);
    EXPECT_GT(CountPixels(picture, at(tree, RECT{0, 32, 200, 48}), GetSysColor(COLOR_HIGHLIGHT)), 40);
    // The highlight belongs to the third row; the two rows above it must show none.
    EXPECT_EQ(CountPixels(picture, at(tree, RECT{0, 0, 200, 32}), GetSysColor(COLOR_HIGHLIGHT)), 0);
    DestroyWindow(top);
}

TEST_F(UserPaintTest, PicturesPlaceMirroredChildrenAndClipSiblingsAsWindowsDoes)
{
    // Children erased black over a white window.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Ink";
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    RegisterClassW(&wc);
    // The same structure is filled in again for the second class, as RegisterClassW has already
    // copied the first.
    wc.lpszClassName = u"Paper";
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClassW(&wc);
    HWND top = CreateWindowExW(WS_EX_LAYOUTRTL, u"Paper", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
    // In the mirrored parent 10 is counted from the right edge, so the child covers x 140 to 190
    // of the picture: 141 is black and 11 stays white.
    CreateWindowExW(0, u"Ink", u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, top, nullptr, nullptr, nullptr);
    // A white child above a black one, and a black one below that keeps out of it.
    HWND plain = CreateWindowExW(0, u"Paper", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    // The earlier sibling, x 0 to 100. The two black ones after it begin at 50, so the strip from
    // 50 to 100 is contested: the upper one paints over it and the lower one, with
    // WS_CLIPSIBLINGS, leaves it white.
    CreateWindowExW(0, u"Paper", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, plain, nullptr, nullptr, nullptr);
    CreateWindowExW(0, u"Ink", u"", WS_CHILD | WS_VISIBLE, 50, 0, 100, 50, plain, nullptr, nullptr, nullptr);
    CreateWindowExW(0, u"Ink", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 50, 50, 100, 50, plain, nullptr, nullptr,
                    nullptr);
    PltPicture mirrored, clipped;
    ASSERT_TRUE(plt_PaintWindow(top, &mirrored));
    ASSERT_TRUE(plt_PaintWindow(plain, &clipped));
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    struct Case {
        const char *what;
        const PltPicture &p;
        LONG x, y;
        COLORREF colour;
    };
    const Case cases[] = {
        {"the child from the right edge", mirrored, 200 - 60 + 1, 11, black},
        {"nothing where it would stand unmirrored", mirrored, 11, 11, white},
        {"a later sibling paints over an earlier one", clipped, 75, 25, black},
        {"WS_CLIPSIBLINGS keeps out of the earlier sibling", clipped, 75, 75, white},
        {"and paints the rest", clipped, 125, 75, black},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Pixel(c.p, c.x, c.y), c.colour) << c.what;
    DestroyWindow(top);
    DestroyWindow(plain);
}

std::map<std::string, PltPicture> &Written()
{
    // Held outside the test because Keep is handed over as a plain function and cannot capture a
    // local.
    static std::map<std::string, PltPicture> written;
    return written;
}

bool Keep(const std::string &file, const PltPicture &picture, std::string *)
{
    // Copies the picture, so it can be read after the dialog has closed; a second picture of the
    // same name replaces the first.
    Written()[file] = picture;
    return true;
}

TEST_F(UserPaintTest, AScriptsPictureLineDrawsTheShowingAndFailsWithoutAWriter)
{
    HINSTANCE dialogs = LoadDialogs({{100, plt_WriteDialogTemplate(brtest::SampleDialog())}});
    Written().clear();
    plt_SetPictureWriter(Keep);
    Script("dialog 100\npicture first.png\ncheck 1003\npicture second.png\nok\n");
    EXPECT_EQ(DialogBoxParamW(dialogs, MAKEINTRESOURCEW(100), Owner(), RecordingDialog, 0), IDOK);
    ASSERT_EQ(Written().size(), 2u);
    // The template is 240 dialog units wide, and a unit is wider than a pixel in this font, so the
    // picture must exceed 240 pixels.
    EXPECT_GT(Written()["first.png"].width, 240u);
    EXPECT_EQ(Written()["first.png"].rgb.size(),
              (size_t)Written()["first.png"].width * Written()["first.png"].height * 3);

    plt_SetPictureWriter(nullptr);
    ExpectTrouble();
    // Empties the log left by the first showing, so the one event expected below comes from the
    // second.
    plt_ClearDesktopLog();
    Script("dialog 100\npicture lost.png\nok\n");
    // The failed picture line is reported and the script goes on, so ok still closes the dialog.
    EXPECT_EQ(DialogBoxParamW(dialogs, MAKEINTRESOURCEW(100), Owner(), RecordingDialog, 0), IDOK);
    std::vector<PltDesktopEvent> trouble = plt_DesktopTrouble();
    ASSERT_EQ(trouble.size(), 1u);
    EXPECT_EQ(trouble[0].kind, "action-failed");
    EXPECT_EQ(trouble[0].text, "line 2: no picture writer is set to write lost.png");
    // A picture line without a name is already refused by the checker, before a dialog is shown.
    EXPECT_EQ(plt_CheckDesktopScript("dialog 100\npicture\n"), "line 2: picture needs one file name");
}

TEST_F(UserPaintTest, TheDialogFacesMapToTheCondensedFaceAndSetTheBaseUnits)
{
    for (const char16_t *face : {u"MS Shell Dlg", u"MS Shell Dlg 2"}) {
        PltMappedFace mapped;
        ASSERT_TRUE(plt_MapFace(face, FW_NORMAL, false, 0, &mapped));
        // Compares the file name without its folder. Were there no slash, npos + 1 would wrap to 0
        // and the whole name would be compared.
        EXPECT_EQ(mapped.file.substr(mapped.file.rfind('/') + 1), "DejaVuSansCondensed.ttf");
        ASSERT_TRUE(plt_MapFace(face, FW_BOLD, false, 0, &mapped));
        EXPECT_EQ(mapped.file.substr(mapped.file.rfind('/') + 1), "DejaVuSansCondensed-Bold.ttf");
    }
    // 8-point MS Shell Dlg measures near Windows' 6 by 13 base units, so
    // layouts made for it fit.
    std::vector<BYTE> bytes = plt_WriteDialogTemplate(brtest::SampleDialog());
    HWND dlg = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)bytes.data(), Owner(), RecordingDialog, 0);
    ASSERT_NE(dlg, nullptr);
    // MapDialogRect scales x by the base width over 4 and y by the base height over 8, so 4 by 8
    // units come back as the base units themselves: 4 * 6 / 4 = 6 and 8 * 13 / 8 = 13. The checks
    // allow one pixel either way.
    RECT r{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dlg, &r));
    EXPECT_GE(r.right, 5);
    EXPECT_LE(r.right, 7);
    EXPECT_GE(r.bottom, 12);
    EXPECT_LE(r.bottom, 14);
    DestroyWindow(dlg);
}

}  // namespace
