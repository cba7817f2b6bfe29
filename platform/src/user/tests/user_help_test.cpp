// What a user does beside clicking and typing: F1 and right clicks on
// controls, double clicks that reach the dialog under a hidden or disabled
// control with their key state, help requests recorded, and threads that
// answer their own dialogs from scripts of their own.
#include "user_dialog_testing.h"

#include "test_thread.h"

#include <atomic>

namespace {

using namespace brtest;

// Shows the sample dialog and checks which messages the script's help, context and double click
// lines send to its procedure. Most tests install a DialogHook lambda and queue a Script before
// calling Show(), which returns only once the script's ok line has ended the dialog; what the hook
// collected is compared afterwards. Lines that cannot be carried out are read back as desktop
// trouble, and malformed ones are tried with the script checker without showing a dialog. The last
// test leaves the shared hook and log alone and gives two threads a dialog and a script each.
class UserHelpTest : public SampleDialogFixture {};

// The control and help id pairs a page gives WinHelp, ending with a zero control id.
const DWORD kPairs[] = {ID_CHECK, 5001, ID_LIST, 5002, 0, 0};

TEST_F(UserHelpTest, HelpAndContextReachTheDialogNamingTheControl)
{
    HWND seenItem = nullptr, checkBox = nullptr, list = nullptr;
    std::vector<std::string> seen;
    DialogHook() = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR *result) {
        if (msg == WM_INITDIALOG) {
            checkBox = GetDlgItem(dlg, ID_CHECK);
            list = GetDlgItem(dlg, ID_LIST);
            // The disabled list separates the two requests: its right click arrives naming the
            // dialog, while F1 still arrives naming the list.
            EnableWindow(list, FALSE);
        } else if (msg == WM_HELP) {
            const HELPINFO *info = (const HELPINFO *)lParam;
            seen.push_back("help " + std::to_string(info->iCtrlId) + " " + std::to_string(info->cbSize) + " " +
                           std::to_string(info->iContextType));
            seenItem = (HWND)info->hItemHandle;
            WinHelpW((HWND)info->hItemHandle, TEXT("C:\\Help\\driver.hlp"), HELP_WM_HELP, (ULONG_PTR)kPairs);
            *result = TRUE;
            // Answering true makes RecordingDialog return *result at once, so neither request
            // reaches its switch.
            return true;
        } else if (msg == WM_CONTEXTMENU) {
            HWND clicked = (HWND)wParam;
            seen.push_back("context " + std::string(clicked == dlg ? "dialog" : std::to_string(GetDlgCtrlID(clicked))));
            *result = TRUE;
            return true;
        }
        return false;
    };
    Script("dialog 100\nhelp 1003\ncontext 1003\ncontext 1007\nhelp 1007\nok\n");
    EXPECT_EQ(Show(), IDOK);
    // The 40 is sizeof(HELPINFO) with 8-byte pointers: three 4-byte fields, 4 of padding, two
    // 8-byte fields and an 8-byte POINT. The 1 is HELPINFO_WINDOW.
    EXPECT_EQ(seen, (std::vector<std::string>{"help 1003 40 1", "context 1003", "context dialog", "help 1007 40 1"}));
    EXPECT_EQ(seenItem, list);  // F1 names a disabled control too
    // The hook calls WinHelpW for WM_HELP and not for WM_CONTEXTMENU, so four script lines leave
    // two calls.
    std::vector<PltDesktopCall> calls = plt_DesktopCalls("winhelp");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["window"], plt_HexField((uintptr_t)checkBox));
    EXPECT_EQ(calls[0]["file"], "C:\\Help\\driver.hlp");
    // HELP_WM_HELP is 0x000C, logged in decimal.
    EXPECT_EQ(calls[0]["command"], "12");
    EXPECT_EQ(calls[0]["pairs"], "1003,5001 1007,5002");
    EXPECT_EQ(calls[0].result, TRUE);
}

TEST_F(UserHelpTest, AHiddenControlIsNoTargetOfHelpOrContext)
{
    DialogHook() = [&](HWND dlg, UINT msg, WPARAM, LPARAM, INT_PTR *) {
        if (msg == WM_INITDIALOG)
            ShowWindow(GetDlgItem(dlg, ID_MORE), SW_HIDE);
        return false;
    };
    ExpectTrouble();
    Script("dialog 100\nhelp 1012\ncontext 1012\nhelp 4242\nok\n");
    EXPECT_EQ(Show(), IDOK);
    std::vector<std::string> reasons;
    for (const PltDesktopEvent &e : plt_DesktopTrouble())
        reasons.push_back(e.text);
    EXPECT_EQ(reasons, (std::vector<std::string>{"line 2: control 1012 is hidden", "line 3: control 1012 is hidden",
                                                 "line 4: there is no control 4242"}));
}

TEST_F(UserHelpTest, ADoubleClickOnAHiddenOrDisabledControlReachesTheDialogWithItsKeys)
{
    struct Case {
        const char *name;
        int state;           // 0 shown, 1 hidden, 2 disabled
        const char *action;  // the script's line
        std::vector<std::string> dialogSees;
    };
    // wParam adds MK_LBUTTON 1, MK_RBUTTON 2, MK_SHIFT 4 and MK_CONTROL 8, so four held keys give
    // 15 and releasing the left button leaves 14. With shift+ctrl alone the press still adds its
    // own button: 4 + 8 + 1 = 13, then 12.
    const std::vector<std::string> kClick15 = {"down 15 in", "up 14 in", "dblclk 15 in", "up 14 in"};
    const Case cases[] = {
        {"a hidden control's click with all four keys", 1, "dblclick 1012 3,4 left+right+shift+ctrl", kClick15},
        {"the keys as a number", 1, "dblclick 1012 3,4 15", kClick15},
        {"a disabled control's click", 2, "dblclick 1012 3,4 shift+ctrl",
         {"down 13 in", "up 12 in", "dblclk 13 in", "up 12 in"}},
        {"a point outside the control is outside", 1, "dblclick 1012 -5,4 left+right+shift+ctrl",
         {"down 15 out", "up 14 out", "dblclk 15 out", "up 14 out"}},
        {"a shown control takes the click itself", 0, "dblclick 1012 3,4 left+right+shift+ctrl", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        // The lambda refers to this pass's seen and c, so it is good for this pass alone; the next
        // pass replaces it and TearDown drops the last one.
        DialogHook() = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR *) {
            HWND more = GetDlgItem(dlg, ID_MORE);
            if (msg == WM_INITDIALOG) {
                if (c.state == 1)
                    ShowWindow(more, SW_HIDE);
                if (c.state == 2)
                    EnableWindow(more, FALSE);
            }
            const char *name = msg == WM_LBUTTONDOWN     ? "down"
                               : msg == WM_LBUTTONUP     ? "up"
                               : msg == WM_LBUTTONDBLCLK ? "dblclk"
                                                         : nullptr;
            if (name) {
                // As the Advanced tab tests it: the point on the screen within the control's window.
                POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
                // lParam counts from the dialog's client corner and GetWindowRect from the
                // screen's, so the point is converted before comparing. The short casts above keep
                // coordinates left of or above the corner negative.
                ClientToScreen(dlg, &at);
                RECT r;
                GetWindowRect(more, &r);
                bool inside = at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom;
                seen.push_back(std::string(name) + " " + std::to_string(wParam) + (inside ? " in" : " out"));
            }
            return false;
        };
        Script(std::string("dialog 100\n") + c.action + "\nok\n");
        EXPECT_EQ(Show(), IDOK);
        // Empty for the shown button: its mouse messages go to its own window, not to the dialog
        // procedure.
        EXPECT_EQ(seen, c.dialogSees);
    }
}

TEST_F(UserHelpTest, ABadDoubleClickLineNamesWhatItTakes)
{
    // In order: no y, an unknown key name, no keys, a y that is no number, no control id, and one
    // id too many.
    const char *lines[] = {"dblclick 1012 5 left", "dblclick 1012 5,5 thumb", "dblclick 1012 5,5",
                           "dblclick 1012 5,x left", "help", "context 1 2"};
    for (const char *line : lines)
        EXPECT_NE(plt_CheckDesktopScript(std::string("dialog 100\n") + line + "\n"), "") << line;
    // The checker answers an empty string for a good script; without this line a checker that
    // refused everything would pass.
    EXPECT_EQ(plt_CheckDesktopScript("dialog 100\ndblclick 1012 5,5 left+right\n"), "");
}

// Ends on OK and Cancel; nothing else.
INT_PTR CALLBACK PlainDialog(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    // Unlike RecordingDialog it touches no shared log or hook, which two threads running at once
    // could not use without a lock.
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dlg, LOWORD(wParam));
    return msg == WM_INITDIALOG || msg == WM_COMMAND;
}

TEST_F(UserHelpTest, TwoThreadsAnswerTheirDialogsFromTheirOwnScripts)
{
    // A line in the shared script that neither thread may take; it must still be pending at the
    // end.
    Script("box yes\n");
    struct Run {
        const char *script;
        INT_PTR expected;
        std::atomic<INT_PTR> got{0};
        std::vector<std::string> left;
    };
    Run runs[2] = {{"dialog 100\nok\n", IDOK}, {"dialog 100\ncancel\n", IDCANCEL}};
    {
        Thread a([&] {
            // A failed assertion leaves just this lambda, so got stays 0 and the comparison with
            // IDOK (1) below fails too.
            ASSERT_TRUE(plt_SetThreadDesktopScript(runs[0].script));
            runs[0].got = DialogBoxParamW(module_, MAKEINTRESOURCEW(100), nullptr, PlainDialog, 0);
            // Read before the thread's script is ended, since afterwards the pending lines would
            // be those of the shared script.
            runs[0].left = plt_PendingScriptLines();
            plt_EndThreadDesktopScript();
        });
        Thread b([&] {
            ASSERT_TRUE(plt_SetThreadDesktopScript(runs[1].script));
            runs[1].got = DialogBoxParamW(module_, MAKEINTRESOURCEW(100), nullptr, PlainDialog, 0);
            runs[1].left = plt_PendingScriptLines();
            plt_EndThreadDesktopScript();
        });
    }
    // The block above has destroyed both Thread objects by now; left is a plain vector, so it may
    // be read only after its thread is done. Runs are taken by reference because an atomic cannot
    // be copied.
    for (Run &r : runs) {
        EXPECT_EQ(r.got, r.expected) << r.script;
        EXPECT_TRUE(r.left.empty()) << r.script;
    }
    // The shared script is as it was, and is the thread's again once its own is ended.
    EXPECT_EQ(plt_PendingScriptLines(), std::vector<std::string>{"box yes"});
    std::string why;
    EXPECT_FALSE(plt_SetThreadDesktopScript("dialog 100\nclick\n", &why));
    EXPECT_EQ(why, "line 2: click needs a control id");
}

}  // namespace
