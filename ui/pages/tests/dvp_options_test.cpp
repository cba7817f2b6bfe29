// The device options tab of the colour sample as a user drives it: the
// printer query filling the options, trays and address and OK storing them
// with the printer's settings, a query that fails changing nothing, the
// custom media name, the paper size a tray must already hold, and a change by
// hand clearing the address of the last query.
#include "dvp_testing.h"

#include "controls/ctl_helpers.h"

#include <filesystem>

namespace {

// The device behind the sample's port: the lower tray installed, no
// finisher, A4 in the lower tray (tray 1 of the device) with no media name.
const char kDevice[] = "address 10.1.2.3\n"
                       "bool TRAY2 0 1\n"
                       "bool FINISHER 0 0\n"
                       "tray 1 1 297000 210000 500 - -\n";

// Settings that OK stores stay with the printer for the rest of a test, since SetUp adds the
// printers once per test. A case in a loop therefore starts from what the case before it left,
// unless its script first clicks the defaults button (1090) or queries again (1749).
class DvpOptions : public dvptest::DeviceSheetFixture {
protected:
    // Replaces the whole answer of the device on LPT1. Call it before the run, because the
    // script's click on 1749 happens inside Run and has to find the file already written.
    void Device(const std::string &text)
    {
        std::filesystem::create_directories(RootPath("drives/c/brdev"));
        ASSERT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/brdev/LPT1_.txt"), text));
    }
    // Runs the sheet on the options tab with the lines and OK.
    LONG RunOptions(const std::string &lines) { return Run("dialog 501\npage 1\n" + lines + "ok\n"); }
};

// Follows the reported values through to storage: the script only clicks the query button and OK,
// so what is read back with Stored() came through the page and not from a choice by hand.
TEST_F(DvpOptions, AQueryThenOkStoresTheAnswerWithThePrinter)
{
    Device(kDevice);
    ASSERT_EQ(RunOptions("click 1749\n"), CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    auto stored = Stored();
    EXPECT_EQ(Word(stored.get(), 4098), 1) << "the lower tray the printer reports";
    EXPECT_EQ(Word(stored.get(), 4101), 0);
    // Item numbers of the lower tray lie three above those of Tray 1: 6145 and 6148 for the paper
    // size, 6175 and 6178 for the media. The tray item 8208 counts differently, with 1 for Tray 1
    // and 3 for the lower tray.
    EXPECT_EQ(Word(stored.get(), 6148), 9) << "A4 in the lower tray";
    EXPECT_EQ(Word(stored.get(), 6163), 1);
    EXPECT_EQ(Word(stored.get(), 6178), 28) << "a tray without a media name holds any media";
    EXPECT_EQ(Text(stored.get(), DVP_ITEM_NETWORK_ADDRESS), u"10.1.2.3");
}

// The click on 1090 is needed in every case. The list line is selected by its full text, including
// "Not installed", and the first case stores the finisher as installed, so without the defaults
// the second case would not find that line.
TEST_F(DvpOptions, AQueryThatFailsChangesNothing)
{
    struct Case {
        const char *name;
        const char *device;  // null: no device file at all
    } cases[] = {
        {"a damaged device file", "bogus line\n"},
        {"no device on the port", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.device)
            Device(c.device);
        else
            std::filesystem::remove(RootPath("drives/c/brdev/LPT1_.txt"));
        // From the page's defaults, the user installs the finisher and asks the printer.
        ASSERT_EQ(RunOptions("click 1090\nselect 1046 Finisher with stapler\tNot installed\nselect 3742 Installed\n"
                             "click 1749\n"),
                  CPSUI_OK);
        EXPECT_EQ(Trouble(), "");
        auto stored = Stored();
        // The script never touches the lower tray, so a 1 here would mean that part of a failed
        // answer got through.
        EXPECT_EQ(Word(stored.get(), 4098), 0);
        EXPECT_EQ(Word(stored.get(), 4101), 1) << "the user's own choice stays";
        EXPECT_EQ(Word(stored.get(), 6178), 0);
        EXPECT_EQ(Text(stored.get(), DVP_ITEM_NETWORK_ADDRESS), u"");
    }
}

// The tab opens on Tray 1, which is why the last case can set Thick paper (5) before choosing a
// tray, then switch to the lower tray for Labels (6). Both values must survive the switch.
TEST_F(DvpOptions, TheTraysAndTheirMediaAsTheUserChoosesThem)
{
    struct Case {
        const char *name;
        const char *lines;
        const char *trouble;  // a refused action, or ""
        INT tray, media;      // the lower tray's media (6178) and tray 1's (6175)
        std::u16string mediaName;
    } cases[] = {
        {"custom media 3 takes its name", "select 1739 Lower tray\nselect 1741 Custom media 3\ntype 1752 Glossy\n", "",
         15, 0, u"Glossy"},
        {"ordinary media leave the name disabled", "select 1739 Lower tray\nselect 1741 Labels\ntype 1752 Glossy\n",
         "control 1752 is disabled", 6, 0, u""},
        {"each tray holds its own media", "select 1741 Thick paper\nselect 1739 Lower tray\nselect 1741 Labels\n", "",
         6, 5, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunOptions(c.lines), CPSUI_OK);
        // A refused action does not end the run. In the second case typing into the disabled 1752
        // is logged as trouble, yet the later OK still stores Labels, 6, for the lower tray.
        ExpectTrouble(c.trouble);
        auto stored = Stored();
        EXPECT_EQ(Word(stored.get(), 6178), c.tray);
        EXPECT_EQ(Word(stored.get(), 6175), c.media);
        // Read in every case, so the empty name expected after the first one also shows that the
        // reset below removed "Glossy".
        EXPECT_EQ(Text(stored.get(), 6403), c.mediaName);
        // The next case starts from the sample's own trays.
        Run("dialog 501\npage 1\nclick 1090\nok\n");
        // Discards whatever the reset run logged. After the last case no further Run follows to
        // clear the log.
        Trouble();
    }
}

// The second case opens with 3 already stored by the first and selects the lower tray again, so
// the 1 it expects can only come from the return to page 1.
TEST_F(DvpOptions, EachActivationStartsAtTheFirstTray)
{
    struct Case {
        const char *name;
        const char *lines;
        INT shown;  // the tray item 8208 stored
    } cases[] = {
        {"the tray chosen stays while the tab is shown", "select 1739 Lower tray\n", 3},
        {"coming back to the tab shows tray 1 again", "select 1739 Lower tray\npage 0\npage 1\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunOptions(c.lines), CPSUI_OK);
        EXPECT_EQ(Trouble(), "");
        EXPECT_EQ(Word(Stored().get(), DVP_ITEM_TRAY_SHOWN), c.shown);
    }
}

// Calls Run directly because RunOptions passes no flags and ends with OK, while this sheet needs
// DPS_NOPERMISSION and is left with Cancel.
TEST_F(DvpOptions, AReadOnlySheetQueriesNothing)
{
    Device(kDevice);
    Run("dialog 501\npage 1\nclick 1749\nselect 1741 Labels\ncancel\n", false, DPS_NOPERMISSION);
    // Kept in a variable because Trouble() clears the log as it reads; a second call in the loop
    // would return an empty text.
    std::string trouble = Trouble();
    for (const char *control : {"1749", "1741"})
        EXPECT_NE(trouble.find(std::string("control ") + control + " is disabled"), std::string::npos)
            << control << "\n" << trouble;
    // The device file reports the lower tray as installed, so a query that did run and was stored
    // would leave 1 here.
    EXPECT_EQ(Word(Stored().get(), 4098), 0);
}

TEST_F(DvpOptions, ThePaperSizeATrayMustHoldAlready)
{
    // Custom size is not offered while the tray holds A4.
    ASSERT_EQ(RunOptions("select 1743 Custom size\n"), CPSUI_OK);
    // The refused selection leaves the run going, so the sheet still ends with OK and the tray
    // keeps 9, which is A4.
    EXPECT_NE(Trouble().find("control 1743 has no line 'Custom size'"), std::string::npos);
    EXPECT_EQ(Word(Stored().get(), 6145), 9);
}

// Each case queries first, which puts the address back and the finisher at "Not installed"
// whatever the case before stored. An empty address is thus the work of the change that follows
// the query. Choosing a tray in 1739 changes only which tray is shown, so the address stays.
TEST_F(DvpOptions, AChangeByHandAfterAQueryClearsTheAddress)
{
    Device(kDevice);
    struct Case {
        const char *name;
        const char *lines;
        std::u16string address;
    } cases[] = {
        {"the query alone keeps it", "click 1749\n", u"10.1.2.3"},
        {"an option changed by hand", "click 1749\nselect 1046 Finisher with stapler\tNot installed\nselect 3742 Installed\n", u""},
        {"a tray's media changed by hand", "click 1749\nselect 1739 Lower tray\nselect 1741 Labels\n", u""},
        {"another tray only shown", "click 1749\nselect 1739 Tray 1\n", u"10.1.2.3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunOptions(c.lines), CPSUI_OK);
        EXPECT_EQ(Trouble(), "");
        EXPECT_EQ(Text(Stored().get(), DVP_ITEM_NETWORK_ADDRESS), c.address);
    }
}

// Works on an open tab window instead of a scripted sheet, so that option 4360 can be set directly
// in the session's current settings before the button is clicked.
TEST_F(DvpOptions, PageDefaultsChooseTrayFourWhileOption4360IsOff)
{
    struct Case {
        const char *name;
        INT option;  // 4360 before the defaults are taken
        bool trayFour;
    } cases[] = {
        {"option off", 0, true},
        {"option on", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bastests::TabWindow tab;
        ASSERT_TRUE(tab.Open(Printer(), Owner(), PGE_LIST_DEVICE, DVP_TEMPLATE_DEVICE_OPTIONS,
                             dvp_DeviceOptionsPageProc));
        DocumentSettings *document = tab.session->current.document;
        DeviceSettings *device = tab.session->current.device;
        ValueSlot option = {};
        option.raw = (BYTE)c.option;
        ASSERT_TRUE(itm_SetItemValue(DVP_ITEM_DEFAULTS_OPTION, document, device, 1, ITEM_TYPE_BYTE, &option));
        ValueSlot tray = {};
        // Starting from tray 1 makes the result telling: DVP_DEFAULTS_TRAY can then only have been
        // put there by the defaults button.
        tray.raw = 1;
        ASSERT_TRUE(itm_SetItemValue(ITEM_PAPER_TRAY, document, device, 2, ITEM_TYPE_WORD, &tray));
        // Activates the page after both values are set, so that it meets them as its starting
        // state.
        NMHDR header = {};
        header.hwndFrom = Owner();
        header.code = (UINT)PSN_SETACTIVE;
        SendMessageW(tab.window, WM_NOTIFY, 0, (LPARAM)&header);
        // The user clicks the defaults button.
        SendMessageW(tab.window, WM_COMMAND, MAKEWPARAM(DVP_ID_RESET_BUTTON, BN_CLICKED),
                     (LPARAM)GetDlgItem(tab.window, DVP_ID_RESET_BUTTON));
        EXPECT_EQ(Trouble(), "");
        INT value = 0;
        ASSERT_TRUE(ctl_ReadItemNumber(document, device, ITEM_PAPER_TRAY, &value));
        // With the option on, the test fixes only that the defaults do not choose this tray, not
        // which one they choose.
        if (c.trayFour)
            EXPECT_EQ(value, DVP_DEFAULTS_TRAY);
        else
            EXPECT_NE(value, DVP_DEFAULTS_TRAY);
        tab.Close();
    }
}

// With all outputs null the function writes the number of papers through its first argument; with
// outputs, the same argument is an index from 1. The codes run in two blocks, 262 to 266 for
// papers 1 to 5 and 287 to 301 for 6 to 20, and the cases test the ends of both.
TEST_F(DvpOptions, TheUserPapersTheQueryIsHanded)
{
    WORD count = 0;
    EXPECT_TRUE(dvp_GetUserPaper(&count, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(count, 20);
    auto device = Stored();
    WORD code = 0, width = 0, height = 0;
    const WCHAR *name = nullptr;
    struct Case {
        WORD index;
        INT answer;
        WORD code;
    } cases[] = {{1, 1, 262}, {5, 1, 266}, {6, 1, 287}, {20, 1, 301}, {21, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        // A copy, since the function takes the index by pointer and the case is const.
        WORD index = c.index;
        // Cleared so that index 21 has to leave 0; otherwise the 301 of index 20 would still be
        // there.
        code = 0;
        EXPECT_EQ(dvp_GetUserPaper(&index, device.get(), &code, &width, &height, &name), c.answer);
        EXPECT_EQ(code, c.code);
    }
    WORD zero = 0;
    EXPECT_FALSE(dvp_GetUserPaper(&zero, device.get(), &code, &width, &height, &name)) << "a count with outputs";
}

// The single ids sit on the edges of the ranges: 4097 and 4362 count while 4096 and 4363 do not,
// and 6189 and 6401 to 6410 are bounded the same way. One matching id is enough, as 6175 after
// 8208 shows.
TEST_F(DvpOptions, TheItemsAChangeOfTheConfigurationTouches)
{
    struct Case {
        std::vector<WORD> ids;
        INT touches;
    } cases[] = {
        {{4097}, 1},       {{4362}, 1}, {{4363}, 0}, {{6145}, 1}, {{6189}, 1}, {{6190}, 0},
        {{6401}, 1},       {{6410}, 1}, {{6411}, 0}, {{8208}, 0}, {{8209}, 0}, {{265, 4096}, 0},
        {{8208, 6175}, 1}, {{}, 0},
    };
    for (const Case &c : cases) {
        std::vector<WORD> list = c.ids;
        // The list ends at a zero id, not at a length, so the empty case passes just the
        // terminator.
        list.push_back(0);
        EXPECT_EQ(dvp_ListTouchesDeviceItems(list.data()), c.touches) << (c.ids.empty() ? 0 : c.ids.back());
    }
    EXPECT_EQ(dvp_ListTouchesDeviceItems(nullptr), 0);
}

} // namespace
