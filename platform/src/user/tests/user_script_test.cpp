// The desktop script: one text form for dialogs and message boxes, bad lines
// refused or passed over with their numbers, lines taken in turn and kept in
// the file behind "#-".
#include "user_dialog_testing.h"

#include "plt/root.h"
#include "plt/user.h"

#include <fstream>

namespace {

using namespace brtest;

// Each test gives the fixture a script or writes one to its file; message boxes and dialogs opened
// afterwards take lines from the front. The outcome is checked through the answers returned, the
// pending lines, the box log and the trouble list, so the order in which windows open decides
// which line each one gets.
class UserScriptTest : public SampleDialogFixture {};

TEST_F(UserScriptTest, ABadLineIsRefusedWithItsNumber)
{
    struct Case {
        const char *script;
        const char *reason;
    };
    const Case cases[] = {
        {"dialog 100\nclick\n", "line 2: click needs a control id"},
        {"dialog\n", "line 1: dialog needs a template id"},
        {"# a comment\n\nbox maybe\n", "line 3: box needs one answer (ok, cancel, yes, no ...)"},
        {"dialog 100\nspin 1009 sideways\n", "line 2: spin needs up or down"},
        {"dialog 100\nselect 1007\n", "line 2: select needs a text or #N"},
        {"dialog 100\nwave 1\n", "line 2: unknown statement 'wave'"},
        {"dialog 100\nkey f13\n",
         "line 2: key needs one of up, down, left, right, home, end, pageup, pagedown, space, back, delete"},
        {"dialog 100\ncommand 5\n", "line 2: command needs a control id and a notification code"},
        {"dialog 100\nok now\n", "line 2: ok takes nothing more"},
    };
    for (const Case &c : cases) {
        std::string why;
        EXPECT_FALSE(plt_SetDesktopScript(c.script, &why)) << c.script;
        EXPECT_EQ(why, c.reason) << c.script;
        EXPECT_EQ(plt_CheckDesktopScript(c.script), c.reason);
    }
    Script("box yes\n");
    std::string why;
    EXPECT_FALSE(plt_AppendDesktopScript("box ok\nbox sure\n", &why));
    EXPECT_EQ(why, "line 3: box needs one answer (ok, cancel, yes, no ...)");  // counted on from the script
    EXPECT_EQ(plt_PendingScriptLines(), std::vector<std::string>{"box yes"});
}

TEST_F(UserScriptTest, ABadLineInAWrittenScriptIsLoggedAndPassedOver)
{
    ExpectTrouble();
    // Writing the file directly goes round the check made when a script is set, so the bad line is
    // met only when the dialog reads it. The temporary stream closes at the end of this statement,
    // before Show needs the text.
    std::ofstream(RootPath("user/script")) << "dialog 100\ntype 1001 abc\nfly\nok\n";
    EXPECT_EQ(Show(), IDOK);
    std::vector<PltDesktopEvent> trouble = plt_DesktopTrouble();
    ASSERT_EQ(trouble.size(), 1u);
    EXPECT_EQ(trouble[0].kind, "bad-line");
    EXPECT_EQ(trouble[0].text, "line 3: unknown statement 'fly'");
    std::string kept;
    plt_ReadFile(RootPath("user/script"), kept);
    // The bad line is marked as taken like the others, so it is not met again.
    EXPECT_EQ(kept, "#-dialog 100\n#-type 1001 abc\n#-fly\n#-ok\n");
}

TEST_F(UserScriptTest, MessageBoxesAndDialogsTakeTheirLinesInTurn)
{
    // The box opens inside the dialog's own command handling, so it draws on the same script while
    // the dialog is only partly through its lines.
    DialogHook() = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM, INT_PTR *) {
        if (msg == WM_COMMAND && LOWORD(wParam) == ID_MORE && HIWORD(wParam) == BN_CLICKED) {
            int answer = MessageBoxW(dlg, u"Keep?", u"Sample", MB_YESNO);
            DialogLog().push_back("box " + std::to_string(answer));
            return true;
        }
        return false;
    };
    plt_PushMessageBoxAnswer(IDNO);  // the first box, before the dialog
    Script("box no\ndialog 100\nclick 1012\nbox yes\nclick 1012\nok\nbox cancel\n");
    EXPECT_EQ(MessageBoxW(Owner(), u"First", u"Sample", MB_YESNO), IDNO);
    EXPECT_EQ(Show(), IDOK);
    // A box whose front line is none takes its default button, as before.
    EXPECT_EQ(MessageBoxW(Owner(), u"Last", u"Sample", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(MessageBoxW(Owner(), u"Unscripted", u"Sample", MB_YESNO), IDYES);
    std::vector<std::string> boxes;
    for (const std::string &l : DialogLog())
        if (l.compare(0, 4, "box ") == 0)
            boxes.push_back(l);
    // The second click's box found "ok" at the front and took its default.
    EXPECT_EQ(boxes, (std::vector<std::string>{"box 6", "box 6"}));
    std::vector<PltMessageBox> log = plt_MessageBoxLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_TRUE(log[0].scripted);
    EXPECT_TRUE(log[1].scripted);
    EXPECT_FALSE(log[2].scripted);
    // The line "box cancel" and the second default button both give IDCANCEL; only this flag shows
    // that the line was used.
    EXPECT_TRUE(log[3].scripted);
    EXPECT_EQ(plt_PendingMessageBoxAnswers(), 0u);
}

TEST_F(UserScriptTest, PushedBoxAnswersAreCountedAndDroppedAsBefore)
{
    // The value 42 is no button of these boxes, yet it counts as pending like the others.
    plt_PushMessageBoxAnswers({IDYES, IDNO, 42});
    EXPECT_EQ(plt_PendingMessageBoxAnswers(), 3u);
    EXPECT_EQ(MessageBoxW(nullptr, u"a", u"b", MB_YESNO), IDYES);
    EXPECT_EQ(plt_PendingMessageBoxAnswers(), 2u);
    plt_ClearMessageBoxAnswers();
    EXPECT_EQ(plt_PendingMessageBoxAnswers(), 0u);
    // IDNO was next in the queue, so IDYES here shows that clearing really dropped it.
    EXPECT_EQ(MessageBoxW(nullptr, u"a", u"b", MB_YESNO), IDYES);  // the default button
}

TEST_F(UserScriptTest, ActingDirectlyOnAnOpenDialogTakesTheSameActions)
{
    // The template bytes live in a temporary that lasts until the end of this full expression, so
    // the pointer stays valid for the whole creation call.
    HWND page = CreateDialogIndirectParamW(module_, (LPCDLGTEMPLATEW)plt_WriteDialogTemplate(SampleDialog()).data(),
                                           Owner(), RecordingDialog, 0);
    ASSERT_NE(page, nullptr);
    std::string why;
    EXPECT_FALSE(plt_Act(page, "type 1001 Hello", &why));
    EXPECT_EQ(why, "control 1001 is hidden");  // a modeless dialog shows only when told
    ShowWindow(page, SW_SHOW);
    EXPECT_TRUE(plt_Act(page, "type 1001 Hello", &why)) << why;
    WCHAR text[16];
    GetDlgItemTextW(page, ID_NAME, text, 16);
    EXPECT_EQ(std::u16string(text), u"Hello");
    // The line is a valid script statement, but it names a dialog to wait for and so cannot act on
    // one that is already open.
    EXPECT_FALSE(plt_Act(page, "dialog 100", &why));
    EXPECT_EQ(why, "'dialog' is a showing, not an action");
    EXPECT_FALSE(plt_Act(Owner(), "ok", &why));
    EXPECT_EQ(why, "the window is no open dialog");
    EXPECT_FALSE(plt_Act(page, "click", &why));
    // The same reason as in a script, without the "line N: " prefix, as a single action has no
    // line number.
    EXPECT_EQ(why, "click needs a control id");
    DestroyWindow(page);
}

}  // namespace
