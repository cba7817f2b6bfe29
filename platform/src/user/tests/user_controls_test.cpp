// The built-in controls as a user meets them: the notifications of a user's
// action in Windows' order, none for the same change made by message, the
// error answers of list and combo boxes, the typing limit, password and
// read-only edits, keyboard selection through WM_VKEYTOITEM, up-down steps
// with UDN_DELTAPOS, and trackbar steps.
#include "user_dialog_testing.h"

namespace {

using namespace brtest;

// Drives the controls of one modeless sample dialog and compares what its procedure recorded with
// the expected Windows behaviour. Act performs a user's action written as a script line, Send
// passes a plain message and Text reads a control back. The dialog's messages land in the shared
// DialogLog, from which CodesOf picks one control's WM_COMMAND codes, and a test can set
// DialogHook to answer a message ahead of the recording procedure. SetUp gives the list and the
// combo box the same three lines, and tests clear the log just before the step they check.
class UserControlsTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        DialogLog().clear();
        // The hook and the log outlive a single test, and creating the dialog already sends
        // messages to its procedure, so both are reset first.
        DialogHook() = nullptr;
        bytes_ = plt_WriteDialogTemplate(SampleDialog());
        page_ = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)bytes_.data(), Owner(), RecordingDialog, 0);
        ASSERT_NE(page_, nullptr);
        ShowWindow(page_, SW_SHOW);
        for (const char16_t *line : {u"Letter", u"A4", u"Legal"}) {
            SendDlgItemMessageW(page_, ID_LIST, LB_ADDSTRING, 0, (LPARAM)line);
            SendDlgItemMessageW(page_, ID_COMBO, CB_ADDSTRING, 0, (LPARAM)line);
        }
        // Drops what creating, showing and filling the dialog recorded, so a test starts with an
        // empty log.
        DialogLog().clear();
    }
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference, and those are gone by now.
        // Destroying the page sends it messages, so the hook has to go first.
        DialogHook() = nullptr;
        DestroyWindow(page_);
        DesktopFixture::TearDown();
    }
    // Fails the test with the reason when the action is refused. A test that expects a refusal
    // calls plt_Act itself.
    void Act(const std::string &action)
    {
        std::string why;
        EXPECT_TRUE(plt_Act(page_, action, &why)) << action << ": " << why;
    }
    LRESULT Send(int id, UINT msg, WPARAM w = 0, LPARAM l = 0)
    {
        return SendDlgItemMessageW(page_, id, msg, w, l);
    }
    std::u16string Text(int id)
    {
        WCHAR text[128];
        GetDlgItemTextW(page_, id, text, 128);
        return text;
    }
    std::vector<BYTE> bytes_;
    HWND page_ = nullptr;
};

TEST_F(UserControlsTest, AUsersActionNotifiesAndTheSameChangeByMessageDoesNot)
{
    struct Case {
        const char *action;
        int id;
        std::vector<unsigned> codes;  // the control's WM_COMMAND codes, in order
        std::function<void(HWND)> byMessage;
    };
    // Typing reports each character by itself, so the two letters of ab give two pairs of
    // EN_UPDATE and EN_CHANGE.
    const Case cases[] = {
        {"check 1003", ID_CHECK, {BN_CLICKED}, [](HWND p) { CheckDlgButton(p, ID_CHECK, BST_CHECKED); }},
        {"select 1007 A4",
         ID_LIST,
         {LBN_SETFOCUS, LBN_SELCHANGE},
         [](HWND p) { SendDlgItemMessageW(p, ID_LIST, LB_SETCURSEL, 1, 0); }},
        {"dblclick 1007 #2",
         ID_LIST,
         {LBN_SETFOCUS, LBN_SELCHANGE, LBN_DBLCLK},
         [](HWND p) { SendDlgItemMessageW(p, ID_LIST, LB_SETCURSEL, 2, 0); }},
        {"select 1008 Legal",
         ID_COMBO,
         {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         [](HWND p) { SendDlgItemMessageW(p, ID_COMBO, CB_SETCURSEL, 0, 0); }},
        {"type 1001 ab",
         ID_NAME,
         {EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE},
         [](HWND p) { SendDlgItemMessageW(p, ID_NAME, EM_SETSEL, 0, -1); }},
    };
    for (const Case &c : cases) {
        // Takes the focus away, so that each action on a list, combo box or edit begins with its
        // focus code whatever ran before. It comes before the clearing of the log, which removes
        // any code the loss of focus caused.
        SetFocus(nullptr);
        DialogLog().clear();
        Act(c.action);
        EXPECT_EQ(CodesOf(c.id), c.codes) << c.action;
        DialogLog().clear();
        c.byMessage(page_);
        EXPECT_TRUE(CodesOf(c.id).empty()) << c.action;
    }
    EXPECT_EQ(Text(ID_COMBO), u"Letter");  // as the message left it
    // Sets up the repeat below: Legal is now chosen and the combo box has the focus, so the second
    // choice reports neither CBN_SELCHANGE nor CBN_SETFOCUS.
    Act("select 1008 Legal");
    // Choosing the line that is already chosen is no change.
    DialogLog().clear();
    Act("select 1008 Legal");
    EXPECT_EQ(CodesOf(ID_COMBO), (std::vector<unsigned>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
    // A list box without LBS_NOTIFY tells nothing of a user's choice.
    HWND quiet =
        CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page_, (HMENU)3000, nullptr, nullptr);
    SendMessageW(quiet, LB_ADDSTRING, 0, (LPARAM)u"x");
    DialogLog().clear();
    Act("select 3000 x");
    // The focus code comes even without LBS_NOTIFY. The choice itself is made, only silently, as
    // the selected index 0 shows.
    EXPECT_EQ(CodesOf(3000), std::vector<unsigned>{LBN_SETFOCUS});
    EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(UserControlsTest, ListAndComboMessagesAnswerWindowsErrors)
{
    WCHAR buffer[32];
    struct Case {
        const char *what;
        int id;
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT answer;
        LRESULT curAfter;  // LB_GETCURSEL / CB_GETCURSEL after it
    };
    const Case cases[] = {
        {"add", ID_LIST, LB_ADDSTRING, 0, (LPARAM)u"B5", 3, LB_ERR},
        {"select", ID_LIST, LB_SETCURSEL, 2, 0, 2, 2},
        {"select past the end keeps the selection", ID_LIST, LB_SETCURSEL, 9, 0, LB_ERR, 2},
        {"select -1 clears it", ID_LIST, LB_SETCURSEL, (WPARAM)-1, 0, LB_ERR, LB_ERR},
        {"text past the end", ID_LIST, LB_GETTEXT, 9, (LPARAM)buffer, LB_ERR, LB_ERR},
        {"length past the end", ID_LIST, LB_GETTEXTLEN, 9, 0, LB_ERR, LB_ERR},
        {"data past the end", ID_LIST, LB_GETITEMDATA, 9, 0, LB_ERR, LB_ERR},
        {"set data past the end", ID_LIST, LB_SETITEMDATA, 9, 5, LB_ERR, LB_ERR},
        {"delete past the end", ID_LIST, LB_DELETESTRING, 9, 0, LB_ERR, LB_ERR},
        {"insert past the end", ID_LIST, LB_INSERTSTRING, 9, (LPARAM)u"x", LB_ERR, LB_ERR},
        {"insert at the end", ID_LIST, LB_INSERTSTRING, (WPARAM)-1, (LPARAM)u"Z", 4, LB_ERR},
        {"select by prefix", ID_LIST, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)u"leg", 2, 2},
        {"no such prefix keeps the selection", ID_LIST, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)u"Q", LB_ERR, 2},
        {"delete before the selection moves it", ID_LIST, LB_DELETESTRING, 0, 0, 4, 1},
        {"tab stops need LBS_USETABSTOPS", ID_LIST, LB_SETTABSTOPS, 0, 0, FALSE, 1},
        {"combo select", ID_COMBO, CB_SETCURSEL, 1, 0, 1, 1},
        {"combo select past the end clears it", ID_COMBO, CB_SETCURSEL, 9, 0, CB_ERR, CB_ERR},
        {"combo text past the end", ID_COMBO, CB_GETLBTEXT, 9, (LPARAM)buffer, CB_ERR, CB_ERR},
        {"combo exact find", ID_COMBO, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"a4", 1, CB_ERR},
        {"a drop-down list takes no text", ID_COMBO, WM_SETTEXT, 0, (LPARAM)u"x", CB_ERR, CB_ERR},
        {"combo reset", ID_COMBO, CB_RESETCONTENT, 0, 0, CB_OKAY, CB_ERR},
        {"combo count", ID_COMBO, CB_GETCOUNT, 0, 0, 0, CB_ERR},
        {"combo minimum visible", ID_COMBO, CB_SETMINVISIBLE, 7, 0, TRUE, CB_ERR},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Send(c.id, c.msg, c.w, c.l), c.answer) << c.what;
        EXPECT_EQ(Send(c.id, c.id == ID_LIST ? LB_GETCURSEL : CB_GETCURSEL), c.curAfter) << c.what;
    }
    EXPECT_EQ(Send(ID_COMBO, CB_GETMINVISIBLE), 7);
    // A sorted list places each line by its text, without regard to case.
    HWND sorted =
        CreateWindowExW(0, u"ListBox", u"", WS_CHILD | LBS_SORT, 0, 0, 10, 10, page_, (HMENU)3003, nullptr, nullptr);
    std::vector<LRESULT> at;
    for (const char16_t *line : {u"b", u"A", u"c", u"a"})
        at.push_back(SendMessageW(sorted, LB_ADDSTRING, 0, (LPARAM)line));
    // b goes to 0, A before it to 0, c to the end at 2, and a behind its equal A to 1, which
    // leaves A, a, b, c.
    EXPECT_EQ(at, (std::vector<LRESULT>{0, 0, 2, 1}));
    EXPECT_TRUE(DialogLog().empty());  // nothing of it notified
}

TEST_F(UserControlsTest, TypingStopsAtTheLimitButSetTextDoesNot)
{
    Send(ID_NAME, EM_LIMITTEXT, 5);
    EXPECT_EQ(Send(ID_NAME, EM_GETLIMITTEXT), 5);
    Act("type 1001 abcdefg");
    EXPECT_EQ(Text(ID_NAME), u"abcde");
    std::vector<unsigned> codes = CodesOf(ID_NAME);
    // Of the seven letters five are taken, each with an EN_CHANGE, and the two refused ones give
    // an EN_MAXTEXT each.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 5);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 2);
    SetDlgItemTextW(page_, ID_NAME, u"longer than five");
    EXPECT_EQ(Text(ID_NAME), u"longer than five");
    // Moves the caret behind the text, so that the next key has a character to delete. Deleting
    // works although the text is longer than the limit.
    Act("key end");
    Act("key back");
    EXPECT_EQ(Text(ID_NAME), u"longer than fiv");
    // A limit of 0 asks for the greatest one, which a single-line edit reports as 0x7FFFFFFE.
    Send(ID_NAME, EM_LIMITTEXT, 0);
    EXPECT_EQ(Send(ID_NAME, EM_GETLIMITTEXT), 0x7FFFFFFE);
    // Read-only: the user cannot type, a message still sets the text.
    Send(ID_NAME, EM_SETREADONLY, TRUE);
    std::string why;
    EXPECT_FALSE(plt_Act(page_, "type 1001 x", &why));
    EXPECT_EQ(why, "control 1001 is read-only");
    Send(ID_NAME, EM_SETREADONLY, FALSE);
    Act("type 1001 x");
    // The type action replaces the whole text instead of adding to it.
    EXPECT_EQ(Text(ID_NAME), u"x");
}

TEST_F(UserControlsTest, APasswordEditHoldsThePlainTextBehindItsCharacter)
{
    EXPECT_EQ(Send(ID_SECRET, EM_GETPASSWORDCHAR), u'*');
    Act("type 1002 s3cret");
    EXPECT_EQ(Text(ID_SECRET), u"s3cret");
    Send(ID_SECRET, EM_SETPASSWORDCHAR, u'#');
    EXPECT_EQ(Send(ID_SECRET, EM_GETPASSWORDCHAR), u'#');
    // Character 0 ends the masking, and the ES_PASSWORD style bit goes with it.
    Send(ID_SECRET, EM_SETPASSWORDCHAR, 0);
    EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(page_, ID_SECRET), GWL_STYLE) & ES_PASSWORD, 0);
    EXPECT_EQ(Send(ID_NAME, EM_GETPASSWORDCHAR), 0);
}

TEST_F(UserControlsTest, KeysOnAListGoThroughVKeyToItemFirst)
{
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT, 0, 0,
                                10, 10, page_, (HMENU)3001, nullptr, nullptr);
    for (const char16_t *line : {u"one", u"two", u"three"})
        SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)line);
    INT_PTR answer = -1;
    // Returning false lets the procedure go on to record the key. Its answer of -1 asks the list
    // to do its default action for the key.
    DialogHook() = [&](HWND, UINT msg, WPARAM, LPARAM, INT_PTR *result) {
        if (msg != WM_VKEYTOITEM)
            return false;
        *result = answer;
        return false;  // recorded by the procedure, which answers -1
    };
    SetFocus(list);
    SendMessageW(list, LB_SETCURSEL, 2, 0);
    // Also drops the focus code from SetFocus above, which would otherwise head the expected log.
    DialogLog().clear();
    Act("key down");  // on the last line: nothing moves
    Act("key up");
    Act("key home");
    EXPECT_EQ(DialogLog(),
              (std::vector<std::string>{"key 40 2", "key 38 2", "command 3001 0x1", "key 36 1", "command 3001 0x1"}));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    // The owner answering -2 handled the key itself.
    DialogHook() = [&](HWND, UINT msg, WPARAM, LPARAM, INT_PTR *result) {
        if (msg != WM_VKEYTOITEM)
            return false;
        *result = -2;
        return true;
    };
    Act("key down");
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(UserControlsTest, AnUpDownAsksItsParentAndReportsItsPositionAlsoAtALimit)
{
    // The up-down works on ID_NUMBER, its buddy edit, so each new position also shows up as that
    // edit's text and notifications.
    HWND spin = GetDlgItem(page_, ID_SPIN);
    EXPECT_EQ((HWND)SendMessageW(spin, UDM_GETBUDDY, 0, 0), GetDlgItem(page_, ID_NUMBER));
    SendMessageW(spin, UDM_SETRANGE32, 0, 3);
    SendMessageW(spin, UDM_SETPOS32, 0, 2);
    EXPECT_EQ(Text(ID_NUMBER), u"2");
    DialogLog().clear();
    // Goes from 2 to 3, the top of the range. UDN_DELTAPOS, -722, comes before the move because
    // the parent may still refuse it. EN_UPDATE and EN_CHANGE of the buddy follow, then WM_VSCROLL
    // with SB_THUMBPOSITION (4) and SB_ENDSCROLL (8). The second step changes no text, so it lacks
    // only the edit's two codes.
    Act("spin 1009 up");
    Act("spin 1009 up");  // at the limit
    // The buddy's new text is a change of the edit, told before the position.
    EXPECT_EQ(DialogLog(),
              (std::vector<std::string>{"notify 1009 -722", "command 1010 0x400", "command 1010 0x300", "vscroll 4 3",
                                        "vscroll 8 3", "notify 1009 -722", "vscroll 4 3", "vscroll 8 3"}));
    EXPECT_EQ(Text(ID_NUMBER), u"3");
    // A parent answering TRUE to UDN_DELTAPOS keeps the position.
    DialogHook() = [&](HWND dlg, UINT msg, WPARAM, LPARAM l, INT_PTR *result) {
        if (msg != WM_NOTIFY || ((NMHDR *)l)->code != UDN_DELTAPOS)
            return false;
        // A dialog procedure's TRUE only says that WM_NOTIFY was handled; the value the control
        // gets back is the one stored in DWLP_MSGRESULT.
        SetWindowLongPtrW(dlg, DWLP_MSGRESULT, TRUE);
        *result = TRUE;
        return true;
    };
    DialogLog().clear();
    Act("spin 1009 down");
    // The hook keeps the question itself out of the log, so an empty log means that no edit code
    // and no WM_VSCROLL followed the refusal.
    EXPECT_TRUE(DialogLog().empty());
    EXPECT_EQ(Text(ID_NUMBER), u"3");
    // The position follows what the user typed into the buddy.
    DialogHook() = nullptr;
    Act("type 1010 1");
    Act("spin 1009 down");
    // The step starts from the typed 1 and gives 0; from the control's former position 3 it would
    // have given 2.
    EXPECT_EQ(Text(ID_NUMBER), u"0");
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 0);
}

TEST_F(UserControlsTest, ATrackbarMovesItselfAndReportsTheStep)
{
    HWND slider = GetDlgItem(page_, ID_SLIDER);
    SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELONG(0, 10));
    SendMessageW(slider, TBM_SETPOS, TRUE, 9);
    SetFocus(slider);
    DialogLog().clear();
    // Goes from 9 to 10, and the second press stays there. Both are reported alike, as TB_LINEDOWN
    // (1) and TB_ENDTRACK (8), since a key step carries no position.
    Act("key right");
    Act("key right");  // at the end
    Act("drag 1011 4");
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 4);
    // The drag reports TB_THUMBTRACK (5) and TB_THUMBPOSITION (4), each with position 4, before
    // TB_ENDTRACK. The trackbar has already moved by itself, without an answer from its parent.
    EXPECT_EQ(DialogLog(), (std::vector<std::string>{"hscroll 1 0", "hscroll 8 0", "hscroll 1 0", "hscroll 8 0",
                                                     "hscroll 5 4", "hscroll 4 4", "hscroll 8 0"}));
}

TEST_F(UserControlsTest, AScrollBarReportsAUsersStepAndMovesOnlyWhenTold)
{
    HWND bar = CreateWindowExW(0, u"ScrollBar", u"", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 16, 80, page_, (HMENU)3004,
                               nullptr, nullptr);
    // Range 0 to 100, page 10, position 95. The highest position that still shows a full page is
    // 100 - 10 + 1 = 91, so 95 is brought down to that.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS | SIF_PAGE, 0, 100, 10, 95, 0};
    EXPECT_EQ(SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, (LPARAM)&si), 91);  // the last page's top
    EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 5, TRUE), 91);
    EXPECT_EQ(SendMessageW(bar, SBM_SETRANGE, 10, 20), 5);  // moved into the range: the old position
    EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 10);
    DialogLog().clear();
    Act("spin 3004 down");
    Act("drag 3004 15");
    EXPECT_EQ(DialogLog(),
              (std::vector<std::string>{"vscroll 1 0", "vscroll 8 0", "vscroll 5 15", "vscroll 4 15", "vscroll 8 0"}));
    // Still at 10 after a step and a drag to 15: the bar only reports them, and its owner has to
    // set the position.
    EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 10);
}

TEST_F(UserControlsTest, AFixedOwnerDrawnListAsksItsParentForItsLineHeight)
{
    std::vector<std::string> asked;
    // Has to be in place before the windows are made, because a fixed owner-drawn control asks for
    // its height while it is being created.
    DialogHook() = [&](HWND, UINT msg, WPARAM, LPARAM l, INT_PTR *result) {
        if (msg != WM_MEASUREITEM)
            return false;
        MEASUREITEMSTRUCT *mi = (MEASUREITEMSTRUCT *)l;
        asked.push_back(std::to_string(mi->CtlType) + " " + std::to_string(mi->CtlID) + " " +
                        std::to_string((int)mi->itemID));
        mi->itemHeight = 15;
        *result = TRUE;
        return true;
    };
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0, 0, 10, 10, page_,
                                (HMENU)3005, nullptr, nullptr);
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 0, 0, 10, 10,
                                 page_, (HMENU)3006, nullptr, nullptr);
    // Each entry is control type, id and item. The list (2) asks once, for item 0; the combo box
    // (3) asks first for its selection field, item -1, and then for its lines.
    EXPECT_EQ(asked, (std::vector<std::string>{"2 3005 0", "3 3006 -1", "3 3006 0"}));
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 15);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 15);
    // Without LBS_HASSTRINGS an owner-drawn combo box keeps each line's value.
    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, 0x5150), 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 0, 0), 0x5150);
}

TEST_F(UserControlsTest, APushButtonClickedByMessageStandsForAUsersClick)
{
    // BM_CLICK does more than notify: the button also takes the focus, as after a real click.
    Send(ID_MORE, BM_CLICK);
    EXPECT_EQ(CodesOf(ID_MORE), std::vector<unsigned>{BN_CLICKED});
    EXPECT_EQ(GetFocus(), GetDlgItem(page_, ID_MORE));
    HWND icon = CreateWindowExW(0, u"Static", MAKEINTRESOURCEW(300), WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 32, 32,
                                page_, (HMENU)3002, nullptr, nullptr);
    EXPECT_EQ(GetWindowTextLengthW(icon), 0);  // the title named the icon
    // A made-up handle value, used only to see it stored and answered again. STM_SETICON answers
    // the icon held before, here none.
    HICON shown = (HICON)(uintptr_t)0x1234;
    EXPECT_EQ(SendMessageW(icon, STM_SETICON, (WPARAM)shown, 0), 0);
    EXPECT_EQ((HICON)SendMessageW(icon, STM_GETICON, 0, 0), shown);
}

}  // namespace
