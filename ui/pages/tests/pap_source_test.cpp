// The paper-source tab as a user meets it in an application's document sheet,
// and the dialogs it opens: the manual-feed offer of its button, the paper-feed
// dialog's papers and feed direction (opened from the tab's window by its
// descriptor, as no control of the tab opens it), and the binding and
// paper-options dialogs of the Basic tab's paper button.
#include "pages/tests/bas_testing.h"

#include "pages/pap_source.h"

#include "controls/ctl_button.h"
#include "controls/ctl_helpers.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_sheets.h"
#include "utl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using bastests::OutBlock;

class PaperSourceTest : public bastests::PagesFixture {
protected:
    // Whether a dialog of the template was shown.
    static bool Shown(WORD templateId)
    {
        for (const PltDesktopEvent &e : plt_DesktopLog())
            if (e.kind == "dialog" && e.id == templateId && e.text == "shown")
                return true;
        return false;
    }

    // Opens the dialog of the descriptor from the paper-source tab's window
    // of a sheet over the printer's settings, as a button of a sub-dialog
    // action would, with the script as its user; the settings the tab held
    // afterwards are read by value().
    struct Result {
        std::map<WORD, INT> values;
    };
    Result RunFromTab(const SubDialogDescriptor &dialog, const std::string &script, std::vector<WORD> items)
    {
        Result result;
        bastests::TabWindow tab;
        EXPECT_TRUE(tab.Open(Printer(), Owner(), PGE_LIST_DOCUMENT, 521, pap_PaperSourcePageProc));
        if (!tab.window)
            return result;
        NMHDR header = {};
        header.hwndFrom = Owner();
        header.code = (UINT)PSN_SETACTIVE;
        SendMessageW(tab.window, WM_NOTIFY, 0, (LPARAM)&header);
        plt_ClearDesktopLog();
        plt_ClearMessageBoxLog();
        Script("dialog " + std::to_string(dialog.templateId) + "\n" + script);
        MessageContext context = {};
        pge_InitContext(&context, tab.window, Owner(), PAP_PAGE_PAPER_SOURCE, WM_COMMAND, PGE_HANDLER_PAGE);
        const SubDialogSpec opening = {&dialog, 0, 0};
        const ButtonAction action = {CTL_ACTION_SUB_DIALOG, &opening};
        const ControlRow row = {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_BUTTON, nullptr, &action,
                                PGE_NONE, PGE_NONE, nullptr};
        ctl_RunSubDialog(tab.window, &context, &row, &action);
        pge_FreeMemory(context.changedIds);
        for (WORD item : items) {
            INT value = 0;
            if (ctl_ReadItemNumber(tab.session->current.document, tab.session->current.device, item, &value))
                result.values[item] = value;
        }
        tab.Close();
        return result;
    }
};

TEST_F(PaperSourceTest, TheTabChoosesTheTrayAndTheCollation)
{
    struct Case {
        const char *model;
        const char *tray;
        WORD value;
    };
    const Case cases[] = {{"brk2040", "Tray 1", 1}, {"brk2040", "Manual feed", 4}, {"brc5150", "Bypass tray", 4},
                          {"brc5150", "Automatic selection", 258}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.tray);
        TearDown();
        SetUp();
        Install(c.model);
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument(std::string("page 1\nselect 1016 ") + c.tray + "\nclick 1031\npicture tab\nok\n",
                              out.Devmode(), &result),
                  CPSUI_OK);
        EXPECT_EQ(result, (DWORD)CPSUI_OK);
        EXPECT_EQ((WORD)out.Value(ITEM_PAPER_TRAY, ITEM_TYPE_WORD), c.value);
        // Collation is on by default: the click takes it off.
        EXPECT_EQ((SHORT)out.Value(ITEM_DM_COLLATE, ITEM_TYPE_SHORT), 0);
        const bastests::Look &look = bastests::g_looks["tab"];
        // The controls of this tab alone (the Basic tab shares the others' ids).
        for (int id : {1182, 1016, 1001, 1031})
            EXPECT_TRUE(look.controls.count(id) && look.controls.at(id).visible) << id;
        EXPECT_EQ(look.controls.at(1182).text, u"Paper tray:");
        EXPECT_EQ(look.controls.at(1016).text, brtest::W(c.tray));
    }
}

TEST_F(PaperSourceTest, TheTrayOptionsButtonOpensItsDialog)
{
    Install("brc5150");
    OutBlock out;
    DWORD result = 0;
    ASSERT_EQ(RunDocument("page 1\nclick 1001\ndialog 509\npicture options\nclick 1092\nok\n", out.Devmode(), &result),
              CPSUI_OK);
    EXPECT_TRUE(Shown(PAP_TEMPLATE_TRAY_OPTIONS));
    const bastests::Look &look = bastests::g_looks["options"];
    for (int id : {1211, 1213, 1210, 1212, 2711, 3838})
        EXPECT_TRUE(look.controls.count(id)) << id;
    EXPECT_EQ(look.controls.at(1214).text, u"Paper type:");
}

TEST_F(PaperSourceTest, ThePaperOptionsOpenedOnTheirOwnShowTheirSettings)
{
    // As a dialog of its own (not a tab of the paper sheet) the page activates itself.
    Install("brc5150");
    const SubDialogDescriptor dialog = {PAP_TEMPLATE_PAPER_OPTIONS, pap_Page29DlgProc, PAP_PAGE_PAPER_OPTIONS,
                                        PGE_NONE, 0};
    Result r = RunFromTab(dialog, "picture alone\nselect 1648 At the end\nclick 1092\n", {ITEM_PAGE_ALIGNMENT});
    const bastests::Look &look = bastests::g_looks["alone"];
    EXPECT_EQ(look.controls.at(1648).text, u"Before page");
    EXPECT_FALSE(look.controls.at(2781).visible);
    EXPECT_EQ(r.values[ITEM_PAGE_ALIGNMENT], 4);
}

TEST_F(PaperSourceTest, TheManualFeedButtonOffersTheTrayOnlyWhenItCanBeChosen)
{
    struct Case {
        const char *what;
        const char *basic;  // lines on the Basic tab first
        const char *tab;    // lines on the paper-source tab before the click
        const char *box;    // the answer to the offer, "" when none is asked
        WORD tray;
    };
    const Case cases[] = {
        {"yes", "", "", "box yes\n", 4},
        {"no", "", "", "box no\n", 258},
        {"already the bypass tray", "", "select 1016 Bypass tray\n", "", 4},
        {"the bypass tray ruled out by A3", "select 1006 A3\n", "", "", 258},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Install("brc5150");
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument(std::string(c.basic) + "page 1\n" + c.tab + "click 1006\n" + c.box +
                                  "dialog 3460\nclick 1092\npicture after\nok\n",
                              out.Devmode(), &result),
                  CPSUI_OK);
        EXPECT_EQ((WORD)out.Value(ITEM_PAPER_TRAY, ITEM_TYPE_WORD), c.tray);
        EXPECT_TRUE(Shown(3460));
        std::vector<std::u16string> boxes = Boxes();
        if (*c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], u"Paper tray is not set to Bypass tray.\n\nChoose Bypass tray now?");
            EXPECT_EQ(plt_MessageBoxLog()[0].type & 0xFFu, 0x44u);
            EXPECT_EQ(plt_MessageBoxLog()[0].caption, u"Printer Settings");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        if (c.tray == 4) {
            EXPECT_EQ(bastests::g_looks["after"].controls[1016].text, u"Bypass tray");
        }
    }
}

TEST_F(PaperSourceTest, ThePaperFeedDialogOffersTheModelsFeedPapers)
{
    struct Case {
        const char *model;
        std::vector<std::u16string> papers;  // the first ones the combo lists
        size_t count;                        // how many it lists
        const char *paper;
        INT chosen;
    };
    // The colour sample lists A4 and A3 for the feed, so its other papers are
    // not offered; the monochrome one lists none, so every paper is.
    const Case cases[] = {{"brc5150", {u"A3", u"A4"}, 2, "A3", 8},
                          {"brk2040", {u"A4", u"Letter", u"A5", u"Legal"}, 9, "A5", 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        TearDown();
        SetUp();
        Install(c.model);
        Result r = RunFromTab(pap_PaperFeedDialog,
                              std::string("picture papers\nselect 1529 ") + c.paper + "\nclick 1092\n",
                              {ITEM_DM_PAPER_SIZE});
        EXPECT_TRUE(Shown(PAP_TEMPLATE_PAPER_FEED));
        // The dialog is captioned with the model's name of its title item, where the model has one.
        EXPECT_EQ(bastests::g_looks["papers"].caption, std::string(c.model) == "brc5150" ? u"Paper feed" : u"Paper Feed");
        const std::vector<std::u16string> &listed = bastests::g_looks["papers"].controls[1529].choices;
        EXPECT_EQ(listed.size(), c.count);
        ASSERT_GE(listed.size(), c.papers.size());
        EXPECT_EQ(std::vector<std::u16string>(listed.begin(), listed.begin() + (long)c.papers.size()), c.papers);
        EXPECT_EQ(r.values[ITEM_DM_PAPER_SIZE], c.chosen);
    }
}

TEST_F(PaperSourceTest, TheFeedDirectionFollowsPaperOrientationSideAndTurn)
{
    struct Case {
        const char *paper, *orientation, *side, *turn;
        bool faceUp;
        const char16_t *text;
    };
    const Case cases[] = {
        {"A4", "Portrait", "Front", "No", false, u"Feed the paper with its short edge first."},
        {"A4", "Portrait", "Back", "No", false, u"Feed the paper with its long edge first."},
        {"A4", "Portrait", "Back", "Landscape pages", false, u"Feed the paper with its short edge first."},
        {"A4", "Landscape", "Back", "No", false, u"Feed the paper with its short edge first."},
        {"A3", "Portrait", "Back", "No", false, u"Feed the paper with its short edge first."},
        {"A3", "Landscape", "Front", "No", false, u"Feed the paper with its long edge first."},
        {"A3", "Landscape", "Front", "All pages", false, u"Feed the paper with its long edge first."},
        {"A4", "Portrait", "Front", "No", true, u"Feed the paper face up, short edge first."},
        {"A4", "Portrait", "Back", "No", true, u"Feed the paper face up, long edge first."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.paper) + " " + c.orientation + " " + c.side + " " + c.turn +
                     (c.faceUp ? " face up" : ""));
        TearDown();
        SetUp();
        Install("brc5150");
        if (c.faceUp) {
            CapabilitySet options = {};
            ASSERT_TRUE(bastests::ReadModelOptions("brc5150", &options));
            options.words[1] |= 1u;
            ASSERT_TRUE(bastests::PatchModelOptions("brc5150", options));
        }
        RunFromTab(pap_PaperFeedDialog,
                   std::string("select 1529 ") + c.paper + "\nselect 1007 " + c.orientation + "\nselect 1009 " + c.side +
                       "\nselect 1779 " + c.turn + "\npicture feed\nclick 1091\n",
                   {});
        EXPECT_EQ(bastests::g_looks["feed"].controls[1524].text, c.text);
    }
    // A model without the side setting shows no direction.
    TearDown();
    SetUp();
    Install("brk2040");
    RunFromTab(pap_PaperFeedDialog, "picture feed\nclick 1091\n", {});
    EXPECT_EQ(bastests::g_looks["feed"].controls[1524].text, u"");
}

TEST_F(PaperSourceTest, ThePaperOptionsShowTheImageShiftOnlyWhenItIsOn)
{
    Install("brc5150");
    OutBlock out;
    DWORD result = 0;
    ASSERT_EQ(RunDocument("click 1354\ndialog 2590\npage 1\npicture off\ncheck 2786\npicture on\nok\nok\n",
                          out.Devmode(), &result),
              CPSUI_OK);
    EXPECT_EQ(out.Value(ITEM_IMAGE_SHIFT_MODE, ITEM_TYPE_BYTE), 1u);
    for (int id : {2781, 2782, 2785, 2784, 2771, 2772}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(bastests::g_looks["off"].controls[id].visible);
        EXPECT_FALSE(bastests::g_looks["off"].controls[id].enabled);
        EXPECT_TRUE(bastests::g_looks["on"].controls[id].visible);
        EXPECT_TRUE(bastests::g_looks["on"].controls[id].enabled);
    }
}

TEST_F(PaperSourceTest, TheInsertIconsFollowThePositionAndTheTurn)
{
    struct Case {
        const char *position, *turn;
        int front, back;
    };
    const Case cases[] = {
        {"Before page", "No", 893, 891},          {"After page", "No", 875, 897},
        {"Before section", "Landscape pages", 896, 895}, {"After section", "Portrait pages", 1002, 888},
        {"At the end", "All pages", 1005, 886},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.position) + " " + c.turn);
        TearDown();
        SetUp();
        Install("brc5150");
        bastests::g_iconCandidates = {875, 885, 886, 887, 888, 889, 890, 891, 892, 893, 894, 895,
                                      896, 897, 898, 1001, 1002, 1003, 1004, 1005};
        OutBlock out;
        DWORD result = 0;
        // The turn is the layout dialog's; the insert position the paper options'.
        ASSERT_EQ(RunDocument(std::string("click 1352\ndialog 529\nselect 2982 ") + c.turn +
                                  "\nclick 1092\nclick 1354\ndialog 2590\npage 1\nselect 1648 " + c.position +
                                  "\npicture icons\nok\nok\n",
                              out.Devmode(), &result),
                  CPSUI_OK);
        EXPECT_EQ(bastests::g_looks["icons"].controls[1645].iconId, c.front);
        EXPECT_EQ(bastests::g_looks["icons"].controls[1646].iconId, c.back);
    }
}

TEST_F(PaperSourceTest, TheBindingDialogListsEachEdgeOnceAndKeepsTheChosenOne)
{
    // The printer's edge of each side depends on the orientation; the dialog
    // lists the one the orientation takes, and the side chosen stays through
    // a change of orientation and the next opening of the sheet.
    struct Case {
        const char *orientation, *edge;
        BYTE value, position;  // 267 and 325 after OK
        const char *turned;    // the orientation chosen afterwards
        BYTE turnedValue;      // 267 then
    };
    const Case cases[] = {
        {"portrait", "Left", 1, 3, "landscape", 3},  {"portrait", "Top", 8, 2, "landscape", 4},
        {"landscape", "Right", 7, 4, "portrait", 2}, {"landscape", "Bottom", 5, 1, "portrait", 6},
        {"portrait", "None", 0, 0, "landscape", 0},
    };
    const std::vector<std::u16string> listed = {u"None", u"Left", u"Right", u"Bottom", u"Top"};
    auto radio = [](const char *orientation) { return std::string(orientation) == "portrait" ? "3836" : "3837"; };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + c.edge);
        TearDown();
        SetUp();
        Install("brc5150");
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument(std::string("click ") + radio(c.orientation) +
                                  "\nclick 1354\ndialog 2590\nselect 1006 Right\nselect 1006 " + c.edge +
                                  "\npicture chosen\nok\nok\n",
                              out.Devmode(), &result),
                  CPSUI_OK);
        const bastests::Look::Control &combo = bastests::g_looks["chosen"].controls[1006];
        std::vector<std::u16string> sorted = combo.choices;
        EXPECT_EQ(sorted.size(), listed.size());
        for (const std::u16string &side : listed)
            EXPECT_EQ(std::count(sorted.begin(), sorted.end(), side), 1) << brtest::U8(side);
        EXPECT_EQ(combo.text, brtest::W(c.edge));
        EXPECT_EQ((BYTE)out.Value(ITEM_BINDING_EDGE, ITEM_TYPE_BYTE), c.value);
        EXPECT_EQ((BYTE)out.Value(ITEM_BINDING_POSITION, ITEM_TYPE_BYTE), c.position);

        // Opened again on those settings, the other orientation chosen first.
        OutBlock again;
        ASSERT_EQ(
            RunDocument(std::string("click ") + radio(c.turned) + "\nclick 1354\ndialog 2590\npicture again\nok\nok\n",
                        again.Devmode(), &result, out.Devmode()),
            CPSUI_OK);
        EXPECT_EQ(bastests::g_looks["again"].controls[1006].text, brtest::W(c.edge));
        EXPECT_EQ((BYTE)again.Value(ITEM_BINDING_EDGE, ITEM_TYPE_BYTE), c.turnedValue);
        EXPECT_EQ((BYTE)again.Value(ITEM_BINDING_POSITION, ITEM_TYPE_BYTE), c.position);
    }
}

TEST_F(PaperSourceTest, TheBindingDialogIsMirroredForARightToLeftLanguage)
{
    struct Case {
        const char16_t *language;
        bool mirrored;
    };
    for (const Case &c : {Case{u"1037", true}, Case{u"1033", false}}) {
        SCOPED_TRACE(brtest::U8(c.language));
        TearDown();
        SetUp();
        Install("brc5150");
        ASSERT_TRUE(SetResourceString(5146, c.language));
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument("click 1354\ndialog 2590\npicture binding\ncancel\ncancel\n", out.Devmode(), &result),
                  CPSUI_OK);
        const bastests::Look &look = bastests::g_looks["binding"];
        EXPECT_EQ(look.mirrored, c.mirrored);
        for (int id : {1006, 1201, 1204, 1010, 1199, 1205, 1757, 1758})
            EXPECT_TRUE(look.controls.count(id)) << id;
    }
}

}  // namespace
