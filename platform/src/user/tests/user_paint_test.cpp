// Painting of windows: what needs painting and when it is painted, the order
// of WM_PAINT, WM_ERASEBKGND and WM_DRAWITEM through a window and its
// children in a picture, mirrored children, the script's picture lines and the
// dialog faces' font.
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
        DialogHook() = nullptr;
        plt_SetPictureWriter(nullptr);
        DesktopFixture::TearDown();
    }
    static std::vector<std::string> &Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    // A window of the recording class: its text names it in the log.
    HWND Make(HWND parent, const char16_t *name, DWORD style, DWORD exStyle, RECT r)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Recording;
        wc.lpszClassName = u"PaintRecorder";
        wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_WINDOW + 1);
        RegisterClassW(&wc);  // once a root; again it answers 0
        return CreateWindowExW(exStyle, u"PaintRecorder", name, style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    }
    static std::string Name(HWND h)
    {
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
            HDC dc = BeginPaint(h, &ps);
            Log().push_back("paint " + Name(h) + (dc ? "" : " without a context") + (ps.fErase ? " unerased" : ""));
            EndPaint(h, &ps);
            return 0;
        }
        if (msg == WM_ERASEBKGND) {
            Log().push_back("erase " + Name(h));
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
    Make(second, u"inner", WS_CHILD | WS_VISIBLE, 0, RECT{5, 5, 20, 20});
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

TEST_F(UserPaintTest, WhatNeedsPaintingIsPaintedOnceWhenAsked)
{
    HWND top = Make(nullptr, u"top", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 200, 100});
    HWND child = Make(top, u"child", WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 60, 40});
    HWND clipping = Make(nullptr, u"clipping", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, RECT{0, 0, 100, 100});
    HWND kept = Make(clipping, u"kept", WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 50, 50});
    struct Case {
        const char *name;
        std::function<void()> act;
        std::vector<std::string> log;
    };
    RECT part{20, 20, 30, 30};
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
             RECT away{100, 50, 150, 90};
             InvalidateRect(top, &away, TRUE);
             UpdateWindow(top);
         },
         {"erase top", "paint top"}},
        {"validated before the update nothing is painted",
         [&] {
             InvalidateRect(top, nullptr, TRUE);
             ValidateRect(top, nullptr);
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
        Log().clear();
        c.act();
        EXPECT_EQ(Log(), c.log) << c.name;
    }
    RECT r{};
    InvalidateRect(top, &part, FALSE);
    RECT more{25, 5, 40, 25};
    InvalidateRect(top, &more, FALSE);
    EXPECT_TRUE(GetUpdateRect(top, &r, FALSE));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{20, 5, 40, 30}));
    ValidateRect(top, nullptr);
    EXPECT_FALSE(GetUpdateRect(top, &r, FALSE));
    SetLastError(0xdeadbeef);
    PAINTSTRUCT ps;
    EXPECT_EQ(BeginPaint(top, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(BeginPaint((HWND)(uintptr_t)0x1234, &ps), nullptr);
    DestroyWindow(top);
    DestroyWindow(kept);
    DestroyWindow(clipping);
}

TEST_F(UserPaintTest, AMirroredWindowsChildrenAreMirroredUnlessItKeepsItsLayout)
{
    HWND top = Make(nullptr, u"top", WS_POPUP | WS_VISIBLE, WS_EX_LAYOUTRTL, RECT{0, 0, 200, 100});
    HWND child = Make(top, u"child", WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 60, 40});
    HWND keeper = Make(top, u"keeper", WS_CHILD | WS_VISIBLE, WS_EX_NOINHERITLAYOUT, RECT{100, 50, 150, 90});
    HWND plain = Make(keeper, u"plain", WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 10, 10});
    EXPECT_TRUE(GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    EXPECT_TRUE(GetWindowLongPtrW(keeper, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    EXPECT_FALSE(GetWindowLongPtrW(plain, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    PltPicture picture;
    ASSERT_TRUE(plt_PaintWindow(top, &picture));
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
    DialogHook() = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR *result) {
        if (msg != WM_DRAWITEM)
            return false;
        const DRAWITEMSTRUCT *di = (const DRAWITEMSTRUCT *)lParam;
        RECT client;
        GetClientRect(di->hwndItem, &client);
        bool inside = di->rcItem.left >= 0 && di->rcItem.right <= client.right && di->rcItem.top >= 0;
        drawn.push_back(std::to_string(wParam) + " type " + std::to_string(di->CtlType) + " item " +
                        std::to_string((int)di->itemID) + " state " + std::to_string(di->itemState) +
                        (di->hDC && inside ? "" : " (no context or outside)"));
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
    SendDlgItemMessageW(dlg, 11, LB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(dlg, 13, CB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(dlg, 12), FALSE);
    drawn.clear();
    PltPicture picture;
    ASSERT_TRUE(plt_PaintWindow(dlg, &picture));
    EXPECT_EQ(drawn, (std::vector<std::string>{
                         "10 type 4 item 0 state 0",
                         "11 type 2 item 0 state 0",
                         "11 type 2 item 1 state 1",  // ODS_SELECTED
                         "12 type 5 item 0 state 4",  // ODS_DISABLED
                         "13 type 3 item 0 state 4096",  // ODS_COMBOBOXEDIT
                     }));
    DestroyWindow(dlg);
}

std::map<std::string, PltPicture> &Written()
{
    static std::map<std::string, PltPicture> written;
    return written;
}

bool Keep(const std::string &file, const PltPicture &picture, std::string *)
{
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
    EXPECT_GT(Written()["first.png"].width, 240u);
    EXPECT_EQ(Written()["first.png"].rgb.size(),
              (size_t)Written()["first.png"].width * Written()["first.png"].height * 3);

    plt_SetPictureWriter(nullptr);
    ExpectTrouble();
    plt_ClearDesktopLog();
    Script("dialog 100\npicture lost.png\nok\n");
    EXPECT_EQ(DialogBoxParamW(dialogs, MAKEINTRESOURCEW(100), Owner(), RecordingDialog, 0), IDOK);
    std::vector<PltDesktopEvent> trouble = plt_DesktopTrouble();
    ASSERT_EQ(trouble.size(), 1u);
    EXPECT_EQ(trouble[0].kind, "action-failed");
    EXPECT_EQ(trouble[0].text, "line 2: no picture writer is set to write lost.png");
    EXPECT_EQ(plt_CheckDesktopScript("dialog 100\npicture\n"), "line 2: picture needs one file name");
}

TEST_F(UserPaintTest, TheDialogFacesMapToTheCondensedFaceAndSetTheBaseUnits)
{
    for (const char16_t *face : {u"MS Shell Dlg", u"MS Shell Dlg 2"}) {
        PltMappedFace mapped;
        ASSERT_TRUE(plt_MapFace(face, FW_NORMAL, false, 0, &mapped));
        EXPECT_EQ(mapped.file.substr(mapped.file.rfind('/') + 1), "DejaVuSansCondensed.ttf");
        ASSERT_TRUE(plt_MapFace(face, FW_BOLD, false, 0, &mapped));
        EXPECT_EQ(mapped.file.substr(mapped.file.rfind('/') + 1), "DejaVuSansCondensed-Bold.ttf");
    }
    // 8-point MS Shell Dlg measures near Windows' 6 by 13 base units, so
    // layouts made for it fit.
    std::vector<BYTE> bytes = plt_WriteDialogTemplate(brtest::SampleDialog());
    HWND dlg = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)bytes.data(), Owner(), RecordingDialog, 0);
    ASSERT_NE(dlg, nullptr);
    RECT r{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dlg, &r));
    EXPECT_GE(r.right, 5);
    EXPECT_LE(r.right, 7);
    EXPECT_GE(r.bottom, 12);
    EXPECT_LE(r.bottom, 14);
    DestroyWindow(dlg);
}

}  // namespace
