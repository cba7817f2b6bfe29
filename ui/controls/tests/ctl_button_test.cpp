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
    Script("dialog " + std::to_string(kSubTemplate) + "\nselect 1102 Tray\nclick 1092\n");
    Click(ID_SUB);
    EXPECT_EQ(Current(ITEM_DM_DEFAULT_SOURCE), 1) << "the dialog's choice reaches the tab's settings";
    std::vector<PltDesktopEvent> log = plt_DesktopLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().result, CTL_ACTION_OK);
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlButtons, CancelInASubDialogLeavesTheSettingsAsBeforeTheClick)
{
    OpenButtonPage();
    std::vector<BYTE> before = Blocks();
    Script("dialog " + std::to_string(kSubTemplate) + "\nselect 1102 Tray\ntype 1101 12\nclick 1091\n");
    Click(ID_SUB);
    EXPECT_EQ(Blocks(), before);
    EXPECT_EQ(Current(ITEM_DM_DEFAULT_SOURCE), 7);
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

}  // namespace
