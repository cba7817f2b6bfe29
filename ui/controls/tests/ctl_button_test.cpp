// Push-button actions on a fixture tab, as a user clicks them: a sub-dialog
// closed with OK, with a refused entry and with Cancel, its pre-check, a
// nested sheet, the defaults button with and without further changes, the
// open and save dialogs with their limits, filters and callback, shell
// targets, help, and buttons of no action.
#include "ctl_button_testing.h"

#include "plt/paths.h"

#include <gtest/gtest.h>

namespace {

using namespace ctltest;

class CtlButtons : public ButtonFixture {};

// ---- sub-dialogs ----

TEST_F(CtlButtons, ASubDialogClosedWithOkMergesItsChoiceIntoTheTab)
{
    OpenButtonPage();
    // The script is queued before the click, because the dialog runs inside it and takes its
    // answers from these lines. Control 1092 closes the sub-dialog with OK, 1091 with Cancel.
    Script("dialog " + std::to_string(kSubTemplate) + "\nselect 1102 Tray\nclick 1092\n");
    Click(ID_SUB);
    EXPECT_EQ(Current(ITEM_DM_DEFAULT_SOURCE), 1) << "the dialog's choice reaches the tab's settings";
    EXPECT_EQ(GetFocus(), Control(ID_SUB)) << "the focus is back on the button";
    std::vector<PltDesktopEvent> log = plt_DesktopLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().result, CTL_ACTION_OK);
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlButtons, CancelInASubDialogLeavesTheSettingsAsBeforeTheClick)
{
    OpenButtonPage();
    // The whole settings are compared byte for byte, so a leak of either of the two changed fields
    // would show, not just that of the source.
    std::vector<BYTE> before = Blocks();
    Script("dialog " + std::to_string(kSubTemplate) + "\nselect 1102 Tray\ntype 1101 12\nclick 1091\n");
    Click(ID_SUB);
    EXPECT_EQ(Blocks(), before);
    EXPECT_EQ(Current(ITEM_DM_DEFAULT_SOURCE), 7);
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlButtons, ASubDialogWithATitleItemIsCaptionedWithTheItemsName)
{
    struct Case {
        WORD titleItem;
        const char16_t *caption;
    } cases[] = {
        {ITEM_DM_PAPER_SIZE, u"Paper"},
        {0, u"Sub"},  // the template's own caption
    };
    OpenButtonPage();
    // The case without a title item runs second on the same sheet: a title left over from the
    // first would appear as its caption.
    for (const Case &c : cases) {
        subDialog_.titleItemId = c.titleItem;
        Script("dialog " + std::to_string(kSubTemplate) + "\nclick 1091\n");
        Click(ID_SUB);
        EXPECT_EQ(Record().captionAtCancel, c.caption) << c.titleItem;
        EXPECT_EQ(pge_GetPendingTitle(sheet_), 0) << "no title is left for the next dialog";
    }
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlButtons, OkWithARefusedEntryKeepsTheDialogOpenShowingTheStoredValue)
{
    OpenButtonPage();
    std::vector<BYTE> before = Blocks();
    // Enter presses OK without the edit losing the focus: the validation refuses 150 copies.
    Script("dialog " + std::to_string(kSubTemplate) + "\ntype 1101 150\nenter\nbox ok\nclick 1091\n");
    Click(ID_SUB);
    EXPECT_EQ(Record().editAtCancel, u"1") << "the refused field shows the stored value again";
    std::vector<PltDesktopEvent> log = plt_DesktopLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().result, CTL_ACTION_CANCEL) << "OK did not close the dialog";
    EXPECT_EQ(Blocks(), before);
    EXPECT_TRUE(Trouble().empty());
}

// Duplex off on Letter paper asks whether to go on (code 8).
class CtlButtonsAskingDuplex : public ButtonFixture {
protected:
    // Set in the constructor, which runs before SetUp and the test body, so the code is in place
    // before the page is opened.
    CtlButtonsAskingDuplex() { duplexCode_ = 8; }
};

TEST_F(CtlButtonsAskingDuplex, APreCheckDeclinedOrFailingOpensNoDialogAndAcceptedOpensIt)
{
    // The last member names the setting whose constraints are tested before the sub-dialog may
    // open. The three clicks below share one page, and the first two leave duplex as it was, so
    // the question can come up again.
    subSpec_ = {&subDialog_, 1, (SHORT)ITEM_DM_DUPLEX};
    Start(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 1);
    OpenButtonPage();
    auto opened = [] {
        // The log lists dialogs by template, so this finds the sub-dialog whatever else was
        // opened.
        for (const PltDesktopEvent &e : plt_DesktopLog())
            if (e.id == kSubTemplate)
                return true;
        return false;
    };
    // Cancel in the question refuses the value (10): done without the dialog.
    Script("box cancel\n");
    plt_ClearMessageBoxLog();
    Click(ID_SUB);
    EXPECT_EQ(Boxes().size(), 1u) << "the pre-check's question";
    EXPECT_FALSE(opened());
    EXPECT_TRUE(Trouble().empty());

    // A constraint test that cannot read the setting ends the action, silently.
    plt_ClearDesktopLog();
    // Both logs are emptied, or the question of the first click would still be counted in the
    // checks below.
    plt_ClearMessageBoxLog();
    // Only the reading of duplex is made to fail, which is the value the pre-check needs. No
    // script is queued, since neither a question nor a dialog is expected.
    ASSERT_TRUE(plt_SetSetting("brennamod_fault", "get:" + std::to_string(ITEM_DM_DUPLEX)));
    Click(ID_SUB);
    ASSERT_TRUE(plt_SetSetting("brennamod_fault", ""));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(opened());

    // OK goes on to the dialog.
    Script("box ok\ndialog " + std::to_string(kSubTemplate) + "\nclick 1092\n");
    Click(ID_SUB);
    EXPECT_TRUE(opened());
    EXPECT_TRUE(plt_PendingScriptLines().empty());
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlButtons, APreCheckThatPassesOpensTheDialog)
{
    // The same pre-check as in the test above, but without the duplex code that asks, so the click
    // leads straight to the dialog.
    subSpec_ = {&subDialog_, 1, (SHORT)ITEM_DM_DUPLEX};
    OpenButtonPage();
    Script("dialog " + std::to_string(kSubTemplate) + "\nclick 1092\n");
    plt_ClearMessageBoxLog();
    Click(ID_SUB);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(plt_PendingScriptLines().empty()) << "the dialog took its lines";
    EXPECT_TRUE(Trouble().empty());
}

// ---- nested sheets ----

TEST_F(CtlButtons, ANestedSheetMergesOnOkAndKeepsTheSettingsOnCancelOrFailure)
{
    OpenButtonPage();
    std::vector<BYTE> before = Blocks();
    // The choice made here is the same as in the OK run below, so only the way the sheet is closed
    // decides whether the orientation changes.
    Script("dialog " + std::to_string(kTabATemplate) + "\nselect 1103 Landscape\ncancel\n");
    Click(ID_NESTED);
    EXPECT_EQ(Blocks(), before) << "cancelled (2)";
    // One entry also shows that the other tab is not made until it is needed.
    EXPECT_EQ(Record().tabsMade, (std::vector<INT>{kTabAPage})) << "the first tab opens first";

    // Nothing is scripted for this click, as the failing call opens no sheet that could take the
    // lines.
    plt_FailUserCall(PLT_USER_PROPERTY_SHEET, 1, ERROR_NOT_ENOUGH_MEMORY);
    Click(ID_NESTED);
    EXPECT_EQ(Blocks(), before) << "a sheet that fails (-1) changes nothing";

    Script("dialog " + std::to_string(kTabATemplate) + "\nselect 1103 Landscape\nok\n");
    Click(ID_NESTED);
    EXPECT_EQ(Current(ITEM_DM_ORIENTATION), 2) << "OK (1) merges the tab's choice";
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlButtons, ANestedSheetOpensAtItsStartTemplateAndNotAtAllWithoutATitle)
{
    nestedSpec_.startTemplateId = kTabBTemplate;
    OpenButtonPage();
    // The script still names the first tab's template; which page was made first is read from
    // tabsMade instead.
    Script("dialog " + std::to_string(kTabATemplate) + "\nok\n");
    Click(ID_NESTED);
    ASSERT_FALSE(Record().tabsMade.empty());
    EXPECT_EQ(Record().tabsMade[0], kTabBPage) << "nStartPage is the position of the start template";
    EXPECT_TRUE(Trouble().empty());

    // The first click filled this list, so it is emptied to make the check after the second click
    // mean something.
    Record().tabsMade.clear();
    nestedSpec_.startTemplateId = PGE_NONE;
    nestedSpec_.titleStringId = PGE_NONE;
    plt_ClearDesktopLog();
    Click(ID_NESTED);
    EXPECT_TRUE(Record().tabsMade.empty()) << "a sheet without a title is not shown";
    EXPECT_TRUE(plt_DesktopLog().empty());
}

// ---- page defaults ----

TEST_F(CtlButtons, DefaultsThatRejectNothingElseAskNothingAndShowThePageDefaults)
{
    // Paper 1 differs from the default 9, so the button has something to change. Start comes
    // before the page is opened, which then shows the value.
    Start(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 1);
    OpenButtonPage();
    plt_ClearMessageBoxLog();
    Click(ID_DEFAULTS);
    EXPECT_EQ(Record().result, CTL_RESULT_DONE);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Current(ITEM_DM_PAPER_SIZE), 9);
    // The combo box is asked as well as the setting, since the stored value could change without
    // the control being refreshed.
    EXPECT_EQ(SendMessageW(Control(brtest::ID_COMBO), CB_GETCURSEL, 0, 0), 0) << "the combo box shows A4";
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlButtons, DefaultsWithFurtherChangesAskAndCancelLeavesEverySettingAsBefore)
{
    // Duplex's default, long edge, is refused with the manual feed: the source goes back to its default too.
    Start(ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, 4);
    // The paper is moved off its default as well, so the cancelled run has more than one setting
    // to put back.
    Start(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 1);
    OpenButtonPage();
    std::vector<BYTE> before = Blocks();
    Script("box cancel\n");
    plt_ClearMessageBoxLog();
    Click(ID_DEFAULTS);
    EXPECT_EQ(Record().result, CTL_RESULT_CANCELLED);
    EXPECT_EQ(Boxes().size(), 1u) << "the list of further changes";
    EXPECT_EQ(Blocks(), before);
    EXPECT_TRUE(Trouble().empty());

    // The second click asks again only because the cancelled one restored the conflict. On OK the
    // source goes from 4 to 7 and the paper from 1 to 9.
    Script("box ok\n");
    Click(ID_DEFAULTS);
    EXPECT_EQ(Record().result, CTL_RESULT_DONE);
    EXPECT_EQ(Current(ITEM_DM_DUPLEX), 2);
    EXPECT_EQ(Current(ITEM_DM_DEFAULT_SOURCE), 7);
    EXPECT_EQ(Current(ITEM_DM_PAPER_SIZE), 9);
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlButtons, DefaultsWhoseBuilderFailsRestoreTheBackup)
{
    // With the paper already at its default, the comparison below would hold even if nothing were
    // restored.
    Start(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 1);
    OpenButtonPage();
    std::vector<BYTE> before = Blocks();
    // The builder reads every setting with a list; orientation cannot be read.
    ASSERT_TRUE(plt_SetSetting("brennamod_fault", "get:" + std::to_string(ITEM_DM_ORIENTATION)));
    Click(ID_DEFAULTS);
    ASSERT_TRUE(plt_SetSetting("brennamod_fault", ""));
    EXPECT_EQ(Record().result, 0);
    EXPECT_EQ(Blocks(), before) << "the paper's default written first is undone";
}

// ---- file dialogs ----

const WORD kFavouritesFile = 375;  // a 258-byte text setting

TEST_F(CtlButtons, ATooLongSaveNameWithoutWarningReopensSilently)
{
    // The first name has 14 characters before its extension, well over 8, while the second fits.
    // One file line is used up by each opening, so two save calls prove that the dialog came back.
    file_.nameLimit = 8;
    file_.checkFlags = CTL_FILE_CHECK_NAME_LENGTH;
    file_.nameItem = kFavouritesFile;
    OpenButtonPage();
    Script("file C:\\Temp\\waytoolongname.txt\nfile C:\\Temp\\ok.txt\n");
    plt_ClearMessageBoxLog();
    Click(ID_SAVE);
    EXPECT_EQ(Calls("save").size(), 2u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Record().result, CTL_RESULT_DONE);
    EXPECT_EQ(StoredText(kFavouritesFile), u"ok.txt");
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlButtons, TheLengthWarningOfTheLimitsIsFilledWithThem)
{
    file_.nameLimit = 8;
    file_.directoryLimit = 100;
    file_.lengthWarningId = CTL_STR_FILE_LIMITS;
    file_.checkFlags = CTL_FILE_CHECK_NAME_LENGTH;
    OpenButtonPage();
    // After the warning is answered the dialog opens once more, and the cancel line ends the loop.
    Script("file C:\\Temp\\waytoolongname.txt\nbox ok\nfile cancel\n");
    plt_ClearMessageBoxLog();
    Click(ID_OPEN);
    EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"folder 1-100 (100/50), name 8"}));
    EXPECT_EQ(Record().result, CTL_RESULT_CANCELLED);
    EXPECT_EQ(StoredText(ITEM_PROFILE_PATH), u"") << "the refused choice is not stored";
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlButtons, DroppingTheExtensionStoresAChosenFileWithoutItAndANameWithoutOneUnchanged)
{
    file_.checkFlags = CTL_FILE_DROP_EXTENSION;
    OpenButtonPage();
    // Only the part after the last dot is dropped, as the third case shows. The second path is
    // shorter than the first, so leftovers of the earlier text would be noticed.
    struct Case {
        const char *chosen;
        const char16_t *stored;
    } cases[] = {
        {"C:\\Temp\\report.txt", u"C:\\Temp\\report"},
        {"C:\\Temp\\notes", u"C:\\Temp\\notes"},
        {"C:\\Temp\\archive.tar.gz", u"C:\\Temp\\archive.tar"},
    };
    for (const Case &c : cases) {
        Script(std::string("file ") + c.chosen + "\n");
        Click(ID_SAVE);
        EXPECT_EQ(StoredText(ITEM_PROFILE_PATH), c.stored) << c.chosen;
    }
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlButtons, TheIcmMacroOpensTheDialogInTheColourFolder)
{
    file_.initialDirectoryId = kStrFolder;
    OpenButtonPage();
    Script("file cancel\n");
    Click(ID_OPEN);
    EXPECT_EQ(Record().result, CTL_RESULT_CANCELLED);
    std::vector<PltDesktopCall> calls = Calls("open");
    ASSERT_EQ(calls.size(), 1u);
    // The system folder is asked for at run time, so the expected path does not depend on where
    // the system is installed.
    WCHAR system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    EXPECT_EQ(calls[0]["initialDir"], brtest::U8(system) + "\\Spool\\Drivers\\Color");
    EXPECT_EQ(calls[0]["flags"], "0x20805") << "0xFFFFFFFF stands for the standard flags";
    EXPECT_EQ(calls[0]["maxFile"], "261");
}

// The page's check of a file: names starting with "bad" are refused.
INT RefuseBadNames(MessageContext *, LPCWSTR path, WORD nameOffset, WORD)
{
    // nameOffset is where the name starts in the path, 8 for C:\Temp\bad.txt. Searching backwards
    // from position 0 can match only at the very start of the name.
    return std::u16string(path + nameOffset).rfind(u"bad", 0) == 0 ? 0 : 1;
}

// The list of string ids ends with 0.
const UINT kHashList[] = {kStrHash, 0};
const CharFilter kNoHash = {nullptr, nullptr, kHashList, nullptr, (INT)kStrRefusedName};

TEST_F(CtlButtons, AChoiceRefusedByTheFilterAndByTheCallbackIsAskedAgainUntilOneIsAccepted)
{
    file_.checkFlags = CTL_FILE_CHECK_NAME_CHARS;
    file_.nameFilter = &kNoHash;
    file_.check = RefuseBadNames;
    file_.refusalWarningId = kStrCallback;
    file_.nameItem = kFavouritesFile;
    file_.directoryItem = ITEM_IMAGE_PROFILE_PATH;
    OpenButtonPage();
    // Each refused name trips one check only: a#b.txt does not start with "bad", and bad.txt holds
    // no hash. The order of the two messages therefore tells which check refused which file.
    Script("file C:\\Temp\\a#b.txt\nbox ok\nfile C:\\Temp\\bad.txt\nbox ok\nfile C:\\Temp\\good.txt\n");
    plt_ClearMessageBoxLog();
    Click(ID_OPEN);
    EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"the name holds a character it cannot take",
                                                    u"the page refuses the file"}));
    EXPECT_EQ(Record().result, CTL_RESULT_DONE);
    EXPECT_EQ(StoredText(ITEM_PROFILE_PATH), u"C:\\Temp\\good.txt");
    EXPECT_EQ(StoredText(kFavouritesFile), u"good.txt");
    EXPECT_EQ(StoredText(ITEM_IMAGE_PROFILE_PATH), u"C:\\Temp\\");
    EXPECT_TRUE(Trouble().empty());

    // The stored folder is where the dialog opens next.
    Script("file cancel\n");
    Click(ID_OPEN);
    std::vector<PltDesktopCall> calls = Calls("open");
    ASSERT_FALSE(calls.empty());
    // The call log still holds the three earlier openings, so the last entry is the one to look
    // at.
    EXPECT_EQ(calls.back()["initialDir"], "C:\\Temp\\");
}

TEST_F(CtlButtons, AnAnswerLongerThanTheBufferIsTheDialogsErrorAndStoresNothing)
{
    OpenButtonPage();
    std::vector<BYTE> before = Blocks();
    // The path comes to 302 characters, 8 for the folder, 290 for the name and 4 for the
    // extension, more than the 261 the dialog is given room for.
    Script("file C:\\Temp\\" + std::string(290, 'a') + ".txt\n");
    Click(ID_OPEN);
    EXPECT_EQ(Record().result, CTL_RESULT_ERROR);
    EXPECT_EQ(Calls("open").size(), 1u) << "an error does not reopen the dialog";
    EXPECT_EQ(Blocks(), before);
}

TEST_F(CtlButtons, ANamePartAtAndOverItsLimitWithTheCheckOffIsStoredCutAndTerminated)
{
    file_.nameLimit = 8;
    file_.nameItem = kFavouritesFile;
    file_.pathItem = 0;
    OpenButtonPage();
    // The names are at, over and under the limit of 8. The short one comes last, so a missing
    // terminator would leave letters of the longer name behind it.
    struct Case {
        const char *chosen;
        const char16_t *stored;
    } cases[] = {
        {"C:\\Temp\\abcdefgh", u"abcdefgh"},
        {"C:\\Temp\\abcdefghijkl.txt", u"abcdefgh"},
        {"C:\\Temp\\abc", u"abc"},
    };
    for (const Case &c : cases) {
        Script(std::string("file ") + c.chosen + "\n");
        Click(ID_SAVE);
        EXPECT_EQ(StoredText(kFavouritesFile), c.stored) << c.chosen;
    }
    EXPECT_TRUE(Trouble().empty());
}

// ---- shell targets, help and buttons of no action ----

TEST_F(CtlButtons, AShellTargetOpensItsStringOrTheModelsHeaderString)
{
    struct Case {
        INT stringId;
        const char *file;
    } cases[] = {
        {(INT)kStrTarget, "https://printer.example/help"},
        {PGE_NONE, "https://printer.example/"},
    };
    OpenButtonPage();
    for (const Case &c : cases) {
        // The page stays open while the target changes, so the string is chosen at the click.
        // PGE_NONE falls back to the model's own string.
        target_.stringId = c.stringId;
        Click(ID_SHELL);
        std::vector<PltDesktopCall> calls = Calls("shell");
        ASSERT_FALSE(calls.empty()) << c.file;
        EXPECT_EQ(calls.back()["file"], c.file);
        EXPECT_EQ(calls.back()["operation"], "open");
    }
    EXPECT_EQ(Calls("shell").size(), 2u);
}

TEST_F(CtlButtons, TheHelpButtonAsksForThePagesHelp)
{
    OpenButtonPage();
    // The help path has to be loaded before the click, which asks for help through it.
    ASSERT_TRUE(pge_LoadHelpPath(sheet_, u"C:\\Windows\\brenna.hlp"));
    Click(ID_HELP);
    std::vector<PltDesktopCall> calls = Calls("winhelp");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["data"], "9999");
}

TEST_F(CtlButtons, ButtonsOfKindSevenAndOutsideOneToTenDoNothing)
{
    OpenButtonPage();
    std::vector<BYTE> before = Blocks();
    // 0 and 11 lie just outside the range of known kinds, and -1 covers a negative one.
    for (INT kind : {CTL_ACTION_NOTHING, 0, 11, -1}) {
        nothing_.kind = kind;
        // The logs are emptied in every round, so that a failure is reported with the kind that
        // caused it.
        plt_ClearDesktopLog();
        plt_ClearMessageBoxLog();
        Click(ID_NOTHING);
        EXPECT_TRUE(plt_DesktopCalls().empty()) << kind;
        EXPECT_TRUE(plt_DesktopLog().empty()) << kind;
        EXPECT_TRUE(Boxes().empty()) << kind;
        EXPECT_EQ(Blocks(), before) << kind;
    }
}

}  // namespace
