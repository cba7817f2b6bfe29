// List and combo boxes on a page of the engine, driven as a user drives them:
// what the fills show (options cut at their last carriage return, hidden
// options left out, icons of constraint states, one line per item with the
// text of an item that cannot be changed, the line of a list without items),
// what selections, double clicks and keys change, how refreshes rebuild or
// only select, swatches, sorted and owner-drawn combo boxes, and pictures of
// the drawn entries at known pixels.
#include "ctl_list_testing.h"

#include <prsht.h>

namespace {

using namespace listtest;

TEST_F(ListFixture, ASingleItemListShowsTheOptionsThatCanBeChosenCutAtTheirLastCarriageReturn)
{
    OpenPage();
    // The hidden tray (state 6) is not listed; the manual feed's text keeps its first carriage return.
    std::vector<std::u16string> expected = {u"Auto", u"Tray 1", u"Bypass", u"Manual\rfeed", u"Envelopes"};
    EXPECT_EQ(Lines(kSourceList), expected);
    EXPECT_EQ(Lines(kIconList), expected);
    EXPECT_EQ(Selected(kSourceList), 0);
    EXPECT_EQ(Current(ITEM_DM_DEFAULT_SOURCE), kAuto);
    // Owner-drawn entries are 15 pixels high on a screen of 96 dpi, as the page answers a list's question.
    for (DWORD id : {kSourceList, kDuplexCombo}) {
        MEASUREITEMSTRUCT measure = {};
        measure.CtlType = IsCombo(id) ? ODT_COMBOBOX : ODT_LISTBOX;
        measure.CtlID = id;
        measure.itemHeight = 13;
        SendMessageW(page_, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&measure));
        EXPECT_EQ(measure.itemHeight, static_cast<UINT>(CTL_ITEM_HEIGHT)) << id;
    }
}

TEST_F(ListFixture, EntriesCarryTheIconOfTheirConstraintState)
{
    OpenPage();
    struct Case {
        INT line;
        INT icon;  // 0: no item data
    } cases[] = {{0, 0}, {1, 0}, {2, CTL_ICON_CONFLICT}, {3, CTL_ICON_QUESTION}, {4, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(LineData(kIconList, c.line), reinterpret_cast<ULONG_PTR>(c.icon ? Icon(c.icon) : nullptr))
            << "line " << c.line;
    // The list without state icons carries no item data.
    EXPECT_EQ(LineData(kSourceList, 2), 0u);
}

TEST_F(ListFixture, AMultiItemListShowsOneLinePerItemThatCanBeSeen)
{
    OpenPage();
    // Page order is hidden; collate cannot be changed and shows the text for that.
    std::vector<std::u16string> expected = {u"Orientation\tPortrait", u"Two-sided\tOff",
                                            u"Collate\t(Not available)"};
    EXPECT_EQ(Lines(kSettingsList), expected);
    EXPECT_EQ(Selected(kSettingsList), 0);
    std::vector<std::u16string> empty = {u"(No settings to show)"};
    EXPECT_EQ(Lines(kEmptyList), empty);
}

TEST_F(ListFixture, AChoiceInTheListIsAppliedAndItsOwnRefreshOnlySelects)
{
    OpenPage();
    // Tray 1 turns long-edge printing on, which hides the envelope feeder.
    Act("select " + std::to_string(kSourceList) + " Tray 1");
    EXPECT_EQ(Current(ITEM_DM_DEFAULT_SOURCE), kTray);
    EXPECT_EQ(Current(ITEM_DM_DUPLEX), kLongEdge);
    // The list's own change is not rebuilt: the feeder stays listed, the choice selected.
    EXPECT_EQ(Lines(kSourceList).size(), 5u);
    EXPECT_EQ(Selected(kSourceList), 1);
    // The list with state icons always fills anew, so the feeder has gone from it.
    EXPECT_EQ(Lines(kIconList).size(), 4u);
    EXPECT_EQ(Lines(kDuplexCombo)[static_cast<size_t>(Selected(kDuplexCombo))], u"Long edge");
    EXPECT_EQ(Lines(kSettingsList)[1], u"Two-sided\tLong edge");
    // A refresh caused by another row rebuilds the list, but not the one that keeps its lines.
    EXPECT_EQ(Lines(kKeptList).size(), 5u);
    Act("select " + std::to_string(kOrientationCombo) + " Landscape");
    EXPECT_EQ(Current(ITEM_DM_ORIENTATION), 2);
    std::vector<std::u16string> rebuilt = {u"Auto", u"Tray 1", u"Bypass", u"Manual\rfeed"};
    EXPECT_EQ(Lines(kSourceList), rebuilt);
    EXPECT_EQ(Selected(kSourceList), 1);
    EXPECT_EQ(Lines(kKeptList).size(), 5u);
    EXPECT_EQ(Selected(kKeptList), 1);
}

TEST_F(ListFixture, ARefusedChoiceLeavesTheStoredValueSelected)
{
    OpenPage();
    plt_PushMessageBoxAnswer(IDOK);
    Act("select " + std::to_string(kSourceList) + " Bypass");
    EXPECT_EQ(Current(ITEM_DM_DEFAULT_SOURCE), kAuto);
    EXPECT_EQ(Selected(kSourceList), 0);
    EXPECT_EQ(plt_MessageBoxLog().size(), 1u);
}

TEST_F(ListFixture, ADoubleClickMovesToTheNextOptionThatCanBeChosen)
{
    OpenPage();
    Act("dblclick " + std::to_string(kSourceList) + " #0");
    EXPECT_EQ(Current(ITEM_DM_DEFAULT_SOURCE), kTray);
    // A line of the multi-item list: orientation moves on, wrapping after the last option.
    Act("dblclick " + std::to_string(kSettingsList) + " #0");
    EXPECT_EQ(Current(ITEM_DM_ORIENTATION), 2);
    Act("dblclick " + std::to_string(kSettingsList) + " #0");
    EXPECT_EQ(Current(ITEM_DM_ORIENTATION), 1);
    // Collate cannot be changed: its line is not cycled.
    Act("dblclick " + std::to_string(kSettingsList) + " #2");
    EXPECT_EQ(Current(ITEM_DM_COLLATE), 0);
    EXPECT_EQ(Lines(kSettingsList)[2], u"Collate\t(Not available)");
}

TEST_F(ListFixture, KeysChooseLinesAndDownOnTheLastLineIsConsumed)
{
    OpenPage();
    const std::string list = std::to_string(kSourceList);
    Act("select " + list + " Auto");
    struct Step {
        const char *key;
        LONG source;
        LRESULT line;
    } steps[] = {
        {"up", kAuto, 0},        // before the first line: nothing
        {"end", kEnvelope, 4},
        {"down", kEnvelope, 4},  // after the last line: consumed, nothing changes
        {"pageup", kAuto, 0},
        {"right", kTray, 1},
    };
    for (const Step &s : steps) {
        Act(std::string("key ") + s.key);
        EXPECT_EQ(Current(ITEM_DM_DEFAULT_SOURCE), s.source) << s.key;
        EXPECT_EQ(Selected(kSourceList), s.line) << s.key;
    }
    // Other keys are left to the list box (-1); a combo box never takes keys (-2).
    struct Answer {
        DWORD control;
        WORD key;
        LRESULT answer;
    } answers[] = {{kSourceList, VK_DELETE, -1}, {kSourceList, VK_BACK, -1}, {kSourceList, VK_UP, -2},
                   {kDuplexCombo, VK_DOWN, -2}};
    for (const Answer &a : answers)
        EXPECT_EQ(SendMessageW(page_, WM_VKEYTOITEM, MAKEWPARAM(a.key, 0), reinterpret_cast<LPARAM>(Control(a.control))),
                  a.answer)
            << a.control << " " << a.key;
}

TEST_F(ListFixture, SwatchesCarryThePresetColourOrTheStampsOwnColour)
{
    OpenPage();
    std::vector<std::u16string> expected = {u"Red", u"Blue", u"Own colour"};
    ASSERT_EQ(Lines(kColourList), expected);
    COLORREF red = 0, blue = 0;
    ASSERT_TRUE(itm_GetPresetColor(1, &red, -1));
    ASSERT_TRUE(itm_GetPresetColor(2, &blue, -1));
    EXPECT_EQ(LineData(kColourList, 0), red);
    EXPECT_EQ(LineData(kColourList, 1), blue);
    EXPECT_EQ(LineData(kColourList, 2), RGB(10, 200, 30));
}

TEST_F(ListFixture, ASortedComboSelectsTheCurrentOptionByItsText)
{
    OpenPage();
    std::vector<std::u16string> expected = {u"Landscape", u"Portrait"};
    EXPECT_EQ(Lines(kOrientationCombo), expected);
    EXPECT_EQ(Selected(kOrientationCombo), 1);
    Act("select " + std::to_string(kOrientationCombo) + " Landscape");
    EXPECT_EQ(Current(ITEM_DM_ORIENTATION), 2);
    EXPECT_EQ(Selected(kOrientationCombo), 0);
}

TEST_F(ListFixture, ComboBoxesShowSevenEntriesFromWindowsXpOn)
{
    struct Case {
        const char *major, *minor;
        bool seven;
    } cases[] = {{"5", "0", false}, {"5", "1", true}, {"10", "0", true}};
    for (const Case &c : cases) {
        ASSERT_TRUE(plt_SetSetting("os_major", c.major));
        ASSERT_TRUE(plt_SetSetting("os_minor", c.minor));
        utl_ResetVersionAnswers();
        OpenPage();
        LRESULT visible = SendMessageW(Control(kDuplexCombo), CB_GETMINVISIBLE, 0, 0);
        EXPECT_EQ(visible == 7, c.seven) << c.major << "." << c.minor << ": " << visible;
        ClosePage();
    }
}

TEST_F(ListFixture, AnOptionOfTwoHundredCharactersIsReadWholeAndDrawnCut)
{
    OpenPage();
    Act("select " + std::to_string(kPagesCombo) + " #1");
    EXPECT_EQ(Current(ITEM_PAGES_PER_SHEET), 2);
    std::vector<std::u16string> lines = Lines(kPagesCombo);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].size(), 200u);
    PltPicture picture;
    std::string why;
    EXPECT_TRUE(plt_PaintWindow(page_, &picture, &why)) << why;
}

TEST_F(ListFixture, ATwoValuedLineShowsItsValueAndACommitInvertsIt)
{
    OpenPage();
    // Collate (state 15) shows the text for that; black and white is off.
    std::vector<std::u16string> expected = {u"Black and white", u"Collate(Not available)"};
    ASSERT_EQ(Lines(kToggleList), expected);
    EXPECT_EQ(LineData(kToggleList, 0), reinterpret_cast<ULONG_PTR>(Icon(CTL_ICON_OFF)));
    const std::string list = std::to_string(kToggleList);
    Act("select " + list + " #0");
    EXPECT_EQ(Current(ITEM_MONOCHROME_REQUEST), 1);
    EXPECT_EQ(LineData(kToggleList, 0), reinterpret_cast<ULONG_PTR>(Icon(CTL_ICON_ON)));
    Act("key space");
    EXPECT_EQ(Current(ITEM_MONOCHROME_REQUEST), 0);
    EXPECT_EQ(LineData(kToggleList, 0), reinterpret_cast<ULONG_PTR>(Icon(CTL_ICON_OFF)));
    EXPECT_EQ(Selected(kToggleList), 0);
}

TEST_F(ListFixture, AnInPlaceListReplacesTheLinesOfChangedItems)
{
    OpenPage();
    std::vector<std::u16string> before = {u"Orientation\tPortrait", u"Two-sided\tOff"};
    ASSERT_EQ(Lines(kInPlaceList), before);
    Act("select " + std::to_string(kDuplexCombo) + " Long edge");
    EXPECT_EQ(Current(ITEM_DM_DUPLEX), kLongEdge);
    std::vector<std::u16string> after = {u"Orientation\tPortrait", u"Two-sided\tLong edge"};
    EXPECT_EQ(Lines(kInPlaceList), after);
    // The list that rebuilds shows the same.
    EXPECT_EQ(Lines(kSettingsList)[1], after[1]);
    // Choosing a line makes its item the row's current one; the line stays selected.
    Act("select " + std::to_string(kInPlaceList) + " #1");
    EXPECT_EQ(Selected(kInPlaceList), 1);
    EXPECT_EQ(Lines(kInPlaceList), after);
}

TEST_F(ListFixture, AnEditableComboCommitsATypedValueThatIsNoOption)
{
    OpenPage();
    HWND combo = Control(kHeightCombo);
    ASSERT_EQ(Current(ITEM_ANNOTATION_FONT_HEIGHT), 12);
    WCHAR text[8] = {};
    GetWindowTextW(combo, text, 8);
    EXPECT_EQ(std::u16string(text), u"12");
    std::vector<std::u16string> options = {u"10", u"12", u"20"};
    EXPECT_EQ(Lines(kHeightCombo), options);
    const std::string id = std::to_string(kHeightCombo);
    // A free value is taken when the field is left; the list keeps its options.
    Act("type " + id + " 17");
    Act("tab");
    EXPECT_EQ(Current(ITEM_ANNOTATION_FONT_HEIGHT), 17);
    EXPECT_EQ(Lines(kHeightCombo), options);
    // A value past the range is refused with a message and never stored.
    plt_PushMessageBoxAnswer(IDOK);
    Act("type " + id + " 90");
    Act("tab");
    EXPECT_EQ(Current(ITEM_ANNOTATION_FONT_HEIGHT), 17);
    EXPECT_EQ(plt_MessageBoxLog().size(), 1u);
    // An option chosen from the list is taken as any list's choice.
    Act("select " + id + " 20");
    EXPECT_EQ(Current(ITEM_ANNOTATION_FONT_HEIGHT), 20);
    // Leaving the page commits what the field holds.
    Act("type " + id + " 8");
    EXPECT_EQ(Notify(PSN_KILLACTIVE), 0);
    EXPECT_EQ(Current(ITEM_ANNOTATION_FONT_HEIGHT), 8);
}

// ---- pictures ----

class ListPictureFixture : public ListFixture {
protected:
    // The colour of a pixel of the page at a point of a control's client area.
    COLORREF Pixel(const PltPicture &picture, DWORD control, LONG x, LONG y)
    {
        POINT at = {x, y};
        ClientToScreen(Control(control), &at);
        RECT page = {};
        GetWindowRect(page_, &page);
        size_t offset = (static_cast<size_t>(at.y - page.top) * picture.width + (at.x - page.left)) * 3;
        if (offset + 2 >= picture.rgb.size())
            return CLR_INVALID;
        return RGB(picture.rgb[offset], picture.rgb[offset + 1], picture.rgb[offset + 2]);
    }
    PltPicture Paint()
    {
        PltPicture picture;
        std::string why;
        EXPECT_TRUE(plt_PaintWindow(page_, &picture, &why)) << why;
        return picture;
    }
};

TEST_F(ListPictureFixture, TheStateIconsOfAListStandAtTheLeftOfTheirLines)
{
    OpenPage();
    PltPicture picture = Paint();
    RECT line = {};
    HWND list = Control(kIconList);
    // A pixel of the warning sign's yellow, and of the question mark's blue, in their lines.
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&line)), LB_ERR);
    EXPECT_EQ(Pixel(picture, kIconList, line.left + 7, line.top + 10), RGB(0xFF, 0xD8, 0x00));
    // The icon's transparent corner shows the line's background.
    EXPECT_EQ(Pixel(picture, kIconList, line.left, line.top), GetSysColor(COLOR_WINDOW));
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&line)), LB_ERR);
    EXPECT_EQ(Pixel(picture, kIconList, line.left + 3, line.top + 7), RGB(0x00, 0x50, 0xC8));
    // A line without an icon: its text starts further left than the icons' lines would.
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&line)), LB_ERR);
    EXPECT_EQ(Pixel(picture, kIconList, line.left + 7, line.top + 10), GetSysColor(COLOR_WINDOW));
}

TEST_F(ListPictureFixture, TheSecondIconOfThePagesCallbackStandsBeforeAnIndentedText)
{
    OpenPage();
    PltPicture picture = Paint();
    HWND list = Control(kPictureList);
    ASSERT_EQ(Lines(kPictureList)[1], u"Landscape");
    RECT portrait = {}, landscape = {};
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&portrait)), LB_ERR);
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&landscape)), LB_ERR);
    // The icon is drawn one pixel down from the line's top; Portrait's line has none.
    EXPECT_EQ(Pixel(picture, kPictureList, landscape.left + 7, landscape.top + 11), RGB(0xFF, 0xD8, 0x00));
    EXPECT_NE(Pixel(picture, kPictureList, portrait.left + 7, portrait.top + 11), RGB(0xFF, 0xD8, 0x00));
    // The text starts 31 pixels in: nothing of it stands in the icon's room.
    for (LONG x = 17; x < 30; ++x)
        for (LONG y = landscape.top; y < landscape.bottom; ++y)
            EXPECT_NE(Pixel(picture, kPictureList, x, y), GetSysColor(COLOR_WINDOWTEXT)) << x << "," << y;
    INT text = 0;
    for (LONG x = 31; x < 60; ++x)
        for (LONG y = landscape.top; y < landscape.bottom; ++y)
            text += Pixel(picture, kPictureList, x, y) == GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_GT(text, 5);
}

TEST_F(ListPictureFixture, ADisabledComboDrawsItsTextGreyOnTheButtonFace)
{
    OpenPage(0);
    ASSERT_FALSE(IsWindowEnabled(Control(kDuplexCombo)));
    PltPicture picture = Paint();
    RECT client = {};
    GetClientRect(Control(kDuplexCombo), &client);
    INT grey = 0, face = 0;
    for (LONG y = 3; y < 14; ++y)
        for (LONG x = 3; x < 40; ++x) {
            COLORREF c = Pixel(picture, kDuplexCombo, x, y);
            grey += c == GetSysColor(COLOR_GRAYTEXT);
            face += c == GetSysColor(COLOR_BTNFACE);
        }
    EXPECT_GT(grey, 5);
    EXPECT_GT(face, grey);
    for (LONG y = 3; y < 14; ++y)
        for (LONG x = 3; x < 40; ++x)
            EXPECT_NE(Pixel(picture, kDuplexCombo, x, y), GetSysColor(COLOR_WINDOWTEXT)) << x << "," << y;
}

} // namespace
