// Dialogs as a user meets them: the messages of a showing in order, the
// script that answers it, unscripted and nested showings, damaged templates,
// dialog units, DWLP_MSGRESULT, the default button, tab stops and groups.
#include "user_dialog_testing.h"

#include <string>
#include <vector>

namespace {

using namespace brtest;

// Fixture for the dialog tests. It runs on the desktop that DesktopFixture sets up and loads one
// module holding two templates: the sample dialog as 100 and a small one as 101. A test usually
// sets DialogHook, queues lines with Script, calls Show, and then reads DialogLog and the desktop
// log. The log and the hook are reached through functions and outlive a single test, so both are
// reset here.
class UserDialogTest : public DesktopFixture {
protected:
    // The base fixture comes first, so that the module is loaded into a desktop that is already
    // set up.
    void SetUp() override
    {
        DesktopFixture::SetUp();
        DialogLog().clear();
        DialogHook() = nullptr;
        module_ = LoadDialogs({{100, plt_WriteDialogTemplate(SampleDialog())}, {101, Inner()}});
    }
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference, and those are gone by now.
        // Clearing the hook first keeps a message sent during the base teardown from reaching
        // them.
        DialogHook() = nullptr;
        DesktopFixture::TearDown();
    }
    // Template 101, the dialog opened from inside another one. Its edit has the id 2001, which
    // lets a hook shared by both dialogs tell which of them it was called for.
    static std::vector<BYTE> Inner()
    {
        PltDialogLayout d;
        d.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION;
        d.cx = 100;
        d.cy = 50;
        d.face = u"MS Shell Dlg";
        d.pointSize = 8;
        d.controls = {Control(u"Edit", 2001, WS_TABSTOP | WS_BORDER, 5, 5, 80, 12),
                      Control(u"Button", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 30, 40, 14, u"OK"),
                      Control(u"Button", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 50, 30, 40, 14, u"Cancel")};
        return plt_WriteDialogTemplate(d);
    }
    // Runs the dialog modally and returns only when it has ended, with its result, or with -1 if
    // it could not be shown. The script therefore has to be queued before the call.
    INT_PTR Show(WORD id = 100)
    {
        return DialogBoxParamW(module_, MAKEINTRESOURCEW(id), Owner(), RecordingDialog, 0);
    }
    HINSTANCE module_ = nullptr;
};

TEST_F(UserDialogTest, AShowingSendsFontInitAndFocusThenTheScriptActsInOrder)
{
    struct Case {
        const char *script;
        INT_PTR result;
        std::vector<std::string> log;
    };
    // The codes are the edit's EN_SETFOCUS (0x100) and EN_KILLFOCUS (0x200), logged from the high
    // word of WM_COMMAND. A "0x0" further down is BN_CLICKED.
    const std::string setFocus = "command 1001 0x100", killFocus = "command 1001 0x200";
    const Case cases[] = {
        // Clicking OK takes the focus from the edit before the click is told.
        {"dialog 100\nok\n", IDOK, {"setfont", "init", setFocus, killFocus, "command 1 0x0"}},
        // Enter runs the default button and keeps the focus; it leaves as the dialog closes.
        {"dialog 100\nenter\n", IDOK, {"setfont", "init", setFocus, "command 1 0x0", killFocus}},
        {"dialog 100\nescape\n", IDCANCEL, {"setfont", "init", setFocus, "command 2 0x0", killFocus}},
        {"dialog 100\ncancel\n", IDCANCEL, {"setfont", "init", setFocus, killFocus, "command 2 0x0"}},
    };
    // The log is emptied for each case because it is compared whole, order included. No pending
    // lines afterwards means the showing used up its script.
    for (const Case &c : cases) {
        DialogLog().clear();
        Script(c.script);
        EXPECT_EQ(Show(), c.result) << c.script;
        EXPECT_EQ(DialogLog(), c.log) << c.script;
        EXPECT_TRUE(plt_PendingScriptLines().empty());
    }
    EXPECT_EQ(plt_WindowCount(), 1u);  // only the owner is left
    EXPECT_TRUE(IsWindowEnabled(Owner()));
    EXPECT_EQ(GetActiveWindow(), Owner());
}

// The state has to be sampled from within the showing, since the owner is enabled again by the
// time Show returns. WM_COMMAND for IDOK is a moment when the dialog still exists.
TEST_F(UserDialogTest, TheOwnerIsDisabledAndTheDialogActiveWhileItShows)
{
    // Starts as true so that the later EXPECT_FALSE also fails if the hook never ran; the two null
    // handles would compare equal in that case.
    bool ownerEnabled = true;
    HWND active = nullptr, dialog = nullptr;
    DialogHook() = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM, INT_PTR *) {
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
            ownerEnabled = IsWindowEnabled(Owner());
            active = GetActiveWindow();
            dialog = dlg;
        }
        return false;
    };
    Script("dialog 100\nok\n");
    EXPECT_EQ(Show(), IDOK);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(active, dialog);
    // For a living owned popup GetParent would give the owner, so null shows that the handle no
    // longer names a window.
    EXPECT_EQ(GetParent(dialog), nullptr);  // gone
}

TEST_F(UserDialogTest, AnUnscriptedShowingEndsAsEscapeWouldAndIsLogged)
{
    ExpectTrouble();
    struct Case {
        const char *script;
        size_t pendingAfter;
        const char *reason;
    };
    // pendingAfter counts the lines not consumed. A first line that does not match this showing
    // leaves the whole script in place, so "dialog 101" and "ok" make 2. In the last case the
    // heading matches and both lines are used, yet nothing closes the dialog.
    const Case cases[] = {
        {"", 0, "no script line answers it"},
        {"dialog 101\nok\n", 2, "no script line answers it"},  // a line for another showing is left
        {"box yes\n", 1, "no script line answers it"},
        {"dialog 100\ncheck 1003\n", 0, "the script's actions left the dialog open"},
    };
    // Each pass needs an empty desktop log, as exactly one trouble event is expected. Lines left
    // by one case do not add to the next: 2 remain after the second case, but only 1 after the
    // third.
    for (const Case &c : cases) {
        plt_ClearDesktopLog();
        DialogLog().clear();
        Script(c.script);
        EXPECT_EQ(Show(), IDCANCEL) << c.script;
        // The forced end goes through the procedure as a click on Cancel, so the dialog's own
        // cancel handling still runs.
        EXPECT_EQ(CodesOf(IDCANCEL), std::vector<unsigned>{BN_CLICKED}) << c.script;
        EXPECT_EQ(plt_PendingScriptLines().size(), c.pendingAfter) << c.script;
        std::vector<PltDesktopEvent> trouble = plt_DesktopTrouble();
        ASSERT_EQ(trouble.size(), 1u) << c.script;
        EXPECT_EQ(trouble[0].kind, "unscripted");
        EXPECT_EQ(trouble[0].id, 100);
        EXPECT_EQ(trouble[0].result, IDCANCEL);
        EXPECT_EQ(trouble[0].text, c.reason);
    }
}

TEST_F(UserDialogTest, ANestedDialogTakesTheLinesThatFollowTheActionOpeningIt)
{
    INT_PTR inner = 0;
    std::u16string typed;
    // This one hook serves both dialogs. The click on ID_MORE opens the inner one and does not
    // return until that has ended, so the script lines from "dialog 101" to the first "ok" are
    // used up inside this call. The outer dialog then goes on with "type 1001 outer".
    DialogHook() = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM, INT_PTR *) {
        if (msg == WM_COMMAND && LOWORD(wParam) == ID_MORE && HIWORD(wParam) == BN_CLICKED) {
            inner = DialogBoxParamW(module_, MAKEINTRESOURCEW(101), dlg, RecordingDialog, 0);
            return true;
        }
        // Both dialogs send IDOK, but only the inner one has a control 2001. The text is read here
        // because the edit is gone once the dialog has ended.
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK && GetDlgItem(dlg, 2001)) {
            WCHAR text[32];
            GetDlgItemTextW(dlg, 2001, text, 32);
            typed = text;
        }
        return false;
    };
    Script("dialog 100\nclick 1012\ndialog 101\ntype 2001 abc\nok\ntype 1001 outer\nok\n");
    EXPECT_EQ(Show(), IDOK);
    EXPECT_EQ(inner, IDOK);
    EXPECT_EQ(typed, u"abc");
    std::vector<std::string> shown;
    for (const PltDesktopEvent &e : plt_DesktopLog())
        if (e.kind == "dialog")
            shown.push_back(std::to_string(e.id) + " " + e.text + " " + std::to_string(e.result));
    // The showings nest: the inner one ends before the outer one, each with IDOK, which is 1.
    EXPECT_EQ(shown, (std::vector<std::string>{"100 shown 0", "101 shown 0", "101 ended 1", "100 ended 1"}));
}

// A template whose bytes are damaged in one way.
struct Damage {
    const char *name;
    // Changes the bytes in place; the caller passes a copy, so the damages do not add up.
    std::function<void(std::vector<BYTE> &)> apply;
};

TEST_F(UserDialogTest, ADamagedTemplateMakesTheShowingAnswerMinusOneUnread)
{
    ExpectTrouble();
    std::vector<BYTE> good = plt_WriteDialogTemplate(SampleDialog());
    // The header begins with two four-byte styles, followed by the count of controls at offset 8.
    // Cutting to 10 bytes therefore ends right after the count, and writing 40 there promises more
    // controls than are stored.
    const Damage damages[] = {
        {"header cut off", [](std::vector<BYTE> &b) { b.resize(10); }},
        {"more controls counted than stored", [](std::vector<BYTE> &b) { b[8] = 40; }},
        {"a text without its end",
         [](std::vector<BYTE> &b) {
             b.resize(26);  // inside the caption
         }},
        {"last control cut off", [](std::vector<BYTE> &b) { b.resize(b.size() - 3); }},
    };
    for (const Damage &d : damages) {
        std::vector<BYTE> bytes = good;
        d.apply(bytes);
        HINSTANCE m = LoadDialogs({{100, bytes}}, "damaged.dll");
        plt_ClearDesktopLog();
        size_t before = plt_WindowCount();
        DialogLog().clear();
        EXPECT_EQ(DialogBoxParamW(m, MAKEINTRESOURCEW(100), Owner(), RecordingDialog, 0), -1) << d.name;
        // An empty log means the procedure was never called, not even for WM_SETFONT: the template
        // is refused before the dialog hears anything.
        EXPECT_TRUE(DialogLog().empty()) << d.name;
        EXPECT_EQ(plt_WindowCount(), before) << d.name;
        ASSERT_FALSE(plt_DesktopTrouble().empty()) << d.name;
        EXPECT_EQ(plt_DesktopTrouble()[0].kind, "bad-template") << d.name;
        // Freed in each pass, because the next one loads different bytes under the same file name.
        FreeLibrary((HMODULE)m);
    }
    // An unknown class: by ordinal the template is refused, by name the
    // control cannot be made; either way nothing is left.
    PltDialogLayout unknown = SampleDialog();
    // Added behind the valid controls, so the equal window count below shows that nothing from the
    // failed attempt remains.
    unknown.controls.push_back(Control(u"NoSuchClass", 77, 0, 0, 0, 1, 1));
    HINSTANCE m = LoadDialogs({{100, plt_WriteDialogTemplate(unknown)}}, "unknown.dll");
    size_t before = plt_WindowCount();
    EXPECT_EQ(DialogBoxParamW(m, MAKEINTRESOURCEW(100), Owner(), RecordingDialog, 0), -1);
    EXPECT_EQ(plt_WindowCount(), before);
    EXPECT_TRUE(IsWindowEnabled(Owner()));
    std::vector<BYTE> ordinal = plt_WriteDialogTemplate(SampleDialog());
    // The first control's class ordinal (Static, 0x82) becomes one no class has.
    for (size_t i = 0; i + 3 < ordinal.size(); ++i)
        if (ordinal[i] == 0xFF && ordinal[i + 1] == 0xFF && ordinal[i + 2] == 0x82) {
            ordinal[i + 2] = 0x99;
            break;
        }
    m = LoadDialogs({{100, ordinal}}, "ordinal.dll");
    EXPECT_EQ(DialogBoxParamW(m, MAKEINTRESOURCEW(100), Owner(), RecordingDialog, 0), -1);
    EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(555), Owner(), RecordingDialog, 0), -1);  // no such id
    // Template 100 in module_ is sound, so the -1 that follows comes from this injected failure.
    plt_FailUserCall(PLT_USER_DIALOG_BOX, 1, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Show(), -1);
}

TEST_F(UserDialogTest, DialogUnitsFollowTheFontsBaseUnitsAndMeasureZeroOnRequest)
{
    RECT mapped{}, edit{}, dialogRect{};
    int baseX = 0, baseY = 0;
    DialogHook() = [&](HWND dlg, UINT msg, WPARAM, LPARAM, INT_PTR *) {
        if (msg == WM_INITDIALOG) {
            // A dialog unit is a quarter of the base width and an eighth of the base height, so
            // mapping 4 by 8 units yields the base units themselves.
            RECT units{0, 0, 4, 8};
            MapDialogRect(dlg, &units);
            baseX = units.right;
            baseY = units.bottom;
            // The name edit's place in the sample template, in dialog units: 100 by 12 at (70, 7).
            // Mapped to pixels, it must equal the rectangle of the real control.
            mapped = RECT{70, 7, 170, 19};
            MapDialogRect(dlg, &mapped);
            GetWindowRect(GetDlgItem(dlg, ID_NAME), &edit);
            POINT p{edit.left, edit.top};
            ScreenToClient(dlg, &p);
            // Moves the rectangle from screen to client coordinates. The right side is built
            // completely before the assignment, so the width and height still come from the old
            // screen values.
            edit = RECT{p.x, p.y, p.x + edit.right - edit.left, p.y + edit.bottom - edit.top};
            GetClientRect(dlg, &dialogRect);
        }
        return false;
    };
    Script("dialog 100\nok\n");
    Show();
    EXPECT_GT(baseX, 0);
    EXPECT_GT(baseY, 0);
    EXPECT_EQ(edit.left, mapped.left);
    EXPECT_EQ(edit.top, mapped.top);
    EXPECT_EQ(edit.right, mapped.right);
    EXPECT_EQ(edit.bottom, mapped.bottom);
    // The sample's client area is 240 by 180 units. With a base width of 6, for instance, it would
    // be 240 * 6 / 4 = 360 pixels wide.
    EXPECT_EQ(dialogRect.right, MulDiv(240, baseX, 4));
    EXPECT_EQ(dialogRect.bottom, MulDiv(180, baseY, 8));
    // With this switch on, the base units measure as zero and every mapped edge falls to 0. The
    // same hook runs again and overwrites the earlier values.
    plt_SetDialogFontMeasure(true);
    Script("dialog 100\nok\n");
    Show();
    EXPECT_EQ(baseX, 0);
    EXPECT_EQ(mapped.right, 0);
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(MapDialogRect(Owner(), &r));  // no dialog
}

TEST_F(UserDialogTest, TheProceduresAnswerCountsThroughMsgResultOnlyWhenItAnsweredTrue)
{
    HWND page = CreateDialogIndirectParamW(module_, (LPCDLGTEMPLATEW)plt_WriteDialogTemplate(SampleDialog()).data(),
                                           Owner(), RecordingDialog, 0);
    ASSERT_NE(page, nullptr);
    struct Case {
        INT_PTR answer;
        LONG_PTR msgResult;
        LRESULT seen;
    };
    // The second case stores 77 but answers FALSE, so the sender sees 0. The third answers TRUE
    // with 0 stored and the sender sees 0, not 1: the TRUE itself is not passed on.
    const Case cases[] = {{TRUE, 77, 77}, {FALSE, 77, 0}, {TRUE, 0, 0}};
    for (const Case &c : cases) {
        DialogHook() = [&](HWND dlg, UINT msg, WPARAM, LPARAM, INT_PTR *result) {
            if (msg != WM_NOTIFY)
                return false;
            SetWindowLongPtrW(dlg, DWLP_MSGRESULT, c.msgResult);
            *result = c.answer;
            return true;
        };
        NMHDR h{page, 5, 0};
        EXPECT_EQ(SendMessageW(page, WM_NOTIFY, 5, (LPARAM)&h), c.seen) << c.answer << " " << c.msgResult;
    }
    EXPECT_EQ(GetWindowLongPtrW(page, DWLP_DLGPROC), (LONG_PTR)RecordingDialog);
    DestroyWindow(page);
}

TEST_F(UserDialogTest, EnterRunsTheDefaultButtonThatSetDefIdNames)
{
    LRESULT before = 0, after = 0;
    // Checking the box moves the default from IDOK to ID_MORE. The script's "enter" then clicks
    // ID_MORE, which leaves the dialog open, and the "ok" line is what ends it.
    DialogHook() = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM, INT_PTR *) {
        if (msg == WM_INITDIALOG) {
            before = SendMessageW(dlg, DM_GETDEFID, 0, 0);
        }
        if (msg == WM_COMMAND && LOWORD(wParam) == ID_CHECK && HIWORD(wParam) == BN_CLICKED) {
            SendMessageW(dlg, DM_SETDEFID, ID_MORE, 0);
            after = SendMessageW(dlg, DM_GETDEFID, 0, 0);
        }
        return false;
    };
    Script("dialog 100\ncheck 1003\nenter\nok\n");
    EXPECT_EQ(Show(), IDOK);
    EXPECT_EQ(CodesOf(ID_MORE), std::vector<unsigned>{BN_CLICKED});
    EXPECT_EQ(CodesOf(ID_CHECK), std::vector<unsigned>{BN_CLICKED});
    // DM_GETDEFID returns the id in the low word and DC_HASDEFID in the high word.
    EXPECT_EQ(before, MAKELONG(IDOK, DC_HASDEFID));
    EXPECT_EQ(after, MAKELONG(ID_MORE, DC_HASDEFID));
}

TEST_F(UserDialogTest, TabStopsAndRadioGroupsActAsAUserFindsThem)
{
    std::vector<int> focusOrder;
    std::vector<std::vector<UINT>> radios;
    DialogHook() = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM, INT_PTR *) {
        if (msg == WM_INITDIALOG) {
            EnableWindow(GetDlgItem(dlg, ID_SECRET), FALSE);  // passed over by Tab
            CheckRadioButton(dlg, ID_RADIO_A, ID_RADIO_C, ID_RADIO_B);
        }
        // The button states are already updated when BN_CLICKED arrives. B starts checked; "check
        // 1006" gives {0, 0, 1} and "click 1004" gives {1, 0, 0}, so each click also clears the
        // rest of the group.
        if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) >= ID_RADIO_A &&
            LOWORD(wParam) <= ID_RADIO_C)
            radios.push_back({IsDlgButtonChecked(dlg, ID_RADIO_A), IsDlgButtonChecked(dlg, ID_RADIO_B),
                              IsDlgButtonChecked(dlg, ID_RADIO_C)});
        // Space goes to whatever has the focus, so a click from the check box proves that Tab
        // landed there.
        if (msg == WM_COMMAND && LOWORD(wParam) == ID_CHECK && HIWORD(wParam) == BN_CLICKED)
            focusOrder.push_back(GetDlgCtrlID(GetFocus()));
        return false;
    };
    Script("dialog 100\ntab\nkey space\ncheck 1006\nclick 1004\ncancel\n");
    EXPECT_EQ(Show(), IDCANCEL);
    // From the name edit, Tab passes the disabled secret edit to the check box.
    EXPECT_EQ(focusOrder, std::vector<int>{ID_CHECK});
    EXPECT_EQ(radios, (std::vector<std::vector<UINT>>{{0, 0, 1}, {1, 0, 0}}));
    // CheckRadioButton told nothing: only the two clicks reached the dialog.
    EXPECT_EQ(CodesOf(ID_RADIO_B), std::vector<unsigned>{});
}

TEST_F(UserDialogTest, ActionsAUserCouldNotTakeFailWithTheirReason)
{
    ExpectTrouble();
    // Puts the controls into the states that the first four cases run into; the other four fail on
    // the sample dialog as it is.
    DialogHook() = [&](HWND dlg, UINT msg, WPARAM, LPARAM, INT_PTR *) {
        if (msg == WM_INITDIALOG) {
            EnableWindow(GetDlgItem(dlg, ID_MORE), FALSE);
            ShowWindow(GetDlgItem(dlg, ID_LIST), SW_HIDE);
            SendDlgItemMessageW(dlg, ID_NAME, EM_SETREADONLY, TRUE, 0);
            CheckDlgButton(dlg, ID_CHECK, BST_CHECKED);
        }
        return false;
    };
    struct Case {
        const char *line;
        const char *reason;
    };
    const Case cases[] = {
        {"click 1012", "control 1012 is disabled"},       {"select 1007 #0", "control 1007 is hidden"},
        {"type 1001 x", "control 1001 is read-only"},     {"check 1003", "control 1003 is checked already"},
        {"click 4444", "there is no control 4444"},       {"select 1008 Nothing", "control 1008 has no line 'Nothing'"},
        {"type 1008 x", "control 1008 has no edit part"}, {"spin 1001 up", "control 1001 does not spin"},
    };
    std::string script = "dialog 100\n";
    for (const Case &c : cases)
        script += std::string(c.line) + "\n";
    Script(script + "ok\n");
    // A failed action does not stop the script: the final "ok" is still carried out and ends the
    // dialog.
    EXPECT_EQ(Show(), IDOK);
    std::vector<PltDesktopEvent> trouble = plt_DesktopTrouble();
    // Must be an ASSERT, as the loop below indexes cases by the number of trouble events.
    ASSERT_EQ(trouble.size(), std::size(cases));
    for (size_t i = 0; i < trouble.size(); ++i) {
        EXPECT_EQ(trouble[i].kind, "action-failed");
        EXPECT_EQ(trouble[i].text, "line " + std::to_string(i + 2) + ": " + cases[i].reason);
    }
}

TEST_F(UserDialogTest, EndDialogAndTheItemHelpersRefuseWhatIsNoDialog)
{
    SetLastError(0);
    EXPECT_FALSE(EndDialog(Owner(), 1));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_WINDOW_NOT_DIALOG);
    EXPECT_EQ(GetDlgItem(Owner(), 5), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CONTROL_ID_NOT_FOUND);
    // Filled beforehand, so that the check for an empty string shows the call cleared the buffer
    // even though there is no such control.
    WCHAR text[4] = u"abc";
    EXPECT_EQ(GetDlgItemTextW(Owner(), 5, text, 4), 0u);
    EXPECT_EQ(text[0], 0);
    HWND page = CreateDialogIndirectParamW(module_, (LPCDLGTEMPLATEW)plt_WriteDialogTemplate(SampleDialog()).data(),
                                           Owner(), RecordingDialog, 0);
    ASSERT_TRUE(SetDlgItemInt(page, ID_NUMBER, (UINT)-42, TRUE));
    BOOL ok = FALSE;
    EXPECT_EQ((int)GetDlgItemInt(page, ID_NUMBER, &ok, TRUE), -42);
    EXPECT_TRUE(ok);
    // The field holds "-42", which is no unsigned number. The result is 0, and only the flag tells
    // this from a real 0.
    EXPECT_EQ(GetDlgItemInt(page, ID_NUMBER, &ok, FALSE), 0u);
    EXPECT_FALSE(ok);
    // Blanks around the digits are accepted. The flag is FALSE from the call before, so TRUE
    // afterwards must have been written by this one.
    SetDlgItemTextW(page, ID_NUMBER, u" 12 ");
    EXPECT_EQ(GetDlgItemInt(page, ID_NUMBER, &ok, FALSE), 12u);
    EXPECT_TRUE(ok);
    DestroyWindow(page);
}

}  // namespace
