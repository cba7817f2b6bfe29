// The Advanced tab of the colour sample as a user meets it: the feature list
// and the value combo, the scale with its range, the hidden controls and the
// double click that shows one, the TrueType-font dialog reached through its
// hidden button's command, and the About dialog with its texts and fonts.
#include "pages/tests/bas_testing.h"

#include "pages/pap_advanced.h"

#include "controls/ctl_button.h"
#include "engine/pge.h"

#include "plt/gdi.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using bastests::Look;
using bastests::OutBlock;

// The document sheet's fourth tab.
const char kToAdvanced[] = "page 3\n";

// The page window under parent that holds the feature list, or null.
HWND FindAdvancedPage(HWND parent)
{
    // Walks the windows depth first. GetDlgItem looks only at a window's direct children, so the
    // id is asked of each child in turn, and the one that answers is the page itself, not the
    // sheet around it.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgItem(child, PAP_ID_FEATURE_LIST))
            return child;
        // A child that is not the page is searched before its next sibling, and the first match
        // ends the whole walk. A branch without the feature list gives null and the loop goes on.
        if (HWND inner = FindAdvancedPage(child))
            return inner;
    }
    return nullptr;
}

// The look of the sheet with the Advanced tab's own controls in place of the
// Basic tab's that share their ids (1010, 1090, 1185).
bool TakeAdvancedLook(const std::string &name, const PltPicture &picture, std::string *reason)
{
    // The general look has to be taken first: it records the entry in g_looks that the loop below
    // then overwrites control by control.
    if (!bastests::TakeLook(name, picture, reason))
        return false;
    HWND front = GetActiveWindow();
    HWND page = front ? FindAdvancedPage(front) : nullptr;
    // With no feature list under the active window there is nothing to replace, so the general
    // look stands and the picture still counts as taken.
    if (!page)
        return true;
    // The page's controls are gathered in a look of their own and then copied over by id. Ids the
    // page lacks keep what the general look recorded; a shared id such as 1010 ends up with the
    // Advanced tab's control.
    Look own;
    RECT place = {};
    GetWindowRect(front, &place);
    bastests::AddControls(page, &own, place);
    // The page's controls, the feature list's lines among them.
    for (auto &entry : own.controls)
        bastests::g_looks[name].controls[entry.first] = entry.second;
    return true;
}

// Each test starts with brc5150 installed and the picture writer that prefers the Advanced tab's
// controls. A test that wants another model or writer sets it after this SetUp has run, or goes
// round it to PagesFixture::SetUp.
class AdvancedTest : public bastests::PagesFixture {
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        Install("brc5150");
        plt_SetPictureWriter(TakeAdvancedLook);
    }
    // Runs the script on the Advanced tab, then OK; the sheet's answer.
    LONG Run(const std::string &script, OutBlock *out = nullptr, DWORD mode = 0)
    {
        // Stands in as the output block when the caller does not want the settings. The script is
        // set between "page 3" and "ok", so it must end with a line break and must close any
        // dialog it opened, or the final "ok" would not be meant for the sheet.
        OutBlock own;
        DWORD result = 0;
        return RunDocument(std::string(kToAdvanced) + script + "ok\n", (out ? out : &own)->Devmode(), &result,
                           nullptr, mode);
    }
    // The look must have been pictured under this name before: operator[] makes an empty entry for
    // a name or id that was not recorded, and the check would then read default values.
    static const Look::Control &Control(const std::string &look, int id) { return bastests::g_looks[look].controls[id]; }
    static std::string Trouble()
    {
        // Every event becomes one line of text, so comparing with the empty string both checks
        // that nothing went wrong and prints the events when something did.
        std::string text;
        for (const PltDesktopEvent &e : plt_DesktopTrouble())
            text += e.kind + " " + std::to_string(e.id) + ": " + e.text + "\n";
        return text;
    }
    static bool BoxShown(const std::u16string &part)
    {
        for (const std::u16string &text : Boxes())
            if (text.find(part) != std::u16string::npos)
                return true;
        return false;
    }
};

TEST_F(AdvancedTest, TheTabShowsItsRowsWithTheTrueTypeButtonAndTheServiceTextHidden)
{
    ASSERT_EQ(Run("picture tab\n"), CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    for (int id : {3290, 1044, 3295, 3297, 3300, 3312, 1090})
        EXPECT_TRUE(Control("tab", id).visible) << id;
    EXPECT_FALSE(Control("tab", PAP_ID_HIDDEN_BUTTON).visible);
    EXPECT_FALSE(Control("tab", PAP_ID_HIDDEN_TAB_TEXT).visible);
    EXPECT_EQ(Control("tab", PAP_ID_FEATURE_LIST).choices,
              (std::vector<std::u16string>{u"Scaling\tOff", u"Toner save\tOff", u"Print text in black\tOff",
                                           u"Colour\tColour"}));
    EXPECT_EQ(Control("tab", 3295).choices, (std::vector<std::u16string>{u"Before the job", u"After the job"}));
    // A user cannot press the hidden button.
    Run("click 3311\n");
    EXPECT_EQ(Refusal(PAP_ID_HIDDEN_BUTTON), "hidden");
    // The refused click was made on purpose, so the log is emptied of it at the end.
    plt_ClearDesktopLog();
}

TEST_F(AdvancedTest, OnlyADoubleClickWithBothButtonsShiftAndCtrlShowsTheServiceText)
{
    struct Case {
        const char *name;
        const char *clicks;
        bool shown;
    } cases[] = {
        {"Ctrl and Shift without the right button show nothing", "dblclick 3313 2,2 left+shift+ctrl\n", false},
        {"all four keys show it", "dblclick 3313 2,2 left+right+shift+ctrl\n", true},
        {"all four keys outside it show nothing", "dblclick 3300 2,2 left+right+shift+ctrl\n", false},
        {"once shown it stays", "dblclick 3313 2,2 left+right+shift+ctrl\ndblclick 3313 2,2 left\n", true},
    };
    // The cases share one set-up, but each Run opens a new sheet. The third case therefore also
    // checks that the text shown in the second does not stay shown when the sheet is opened again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run(std::string(c.clicks) + "picture tab\n"), CPSUI_OK);
        EXPECT_EQ(Control("tab", PAP_ID_HIDDEN_TAB_TEXT).visible, c.shown);
        // The hidden button stays hidden in all four cases; the keys bring out the text alone.
        EXPECT_FALSE(Control("tab", PAP_ID_HIDDEN_BUTTON).visible);
    }
}

TEST_F(AdvancedTest, TheScaleShowsOnlyForScalingAndDisabledWhileScalingIsOff)
{
    // The lines are chosen by position: #0 is Scaling and #1 is Toner save, as the first test
    // reads them from the list. The look named "colour" thus shows Toner save, whose values are
    // Off, Light and Strong.
    ASSERT_EQ(Run("select 3300 #0\npicture off\nselect 3303 On\npicture on\nselect 3300 #1\npicture colour\n"),
              CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(Control("off", 3300).text, u"");
    // Two separate rules meet here: the chosen line decides whether the scale is visible, and the
    // value of Scaling decides whether it is enabled. With Scaling chosen but Off it is visible
    // and disabled.
    EXPECT_TRUE(Control("off", 1010).visible);
    EXPECT_FALSE(Control("off", 1010).enabled);
    EXPECT_TRUE(Control("on", 1010).visible);
    EXPECT_TRUE(Control("on", 1010).enabled);
    EXPECT_TRUE(Control("on", PAP_ID_SCALE_UNIT).enabled);
    EXPECT_FALSE(Control("colour", 1010).visible);
    EXPECT_FALSE(Control("colour", PAP_ID_SCALE_LABEL).visible);
    EXPECT_EQ(Control("colour", 3303).choices, (std::vector<std::u16string>{u"Off", u"Light", u"Strong"}));
}

TEST_F(AdvancedTest, AScaleOutsideItsRangeIsNamedWithItsRangeAndKeepsTheFocus)
{
    OutBlock out;
    ASSERT_EQ(Run("select 3300 #0\nselect 3303 On\ntype 1010 500\ntab\nbox ok\ntype 1010 150\ntab\n", &out),
              CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    // Exactly one box: 500 lies above 400 and is named, while 150 lies within 100 to 400 and is
    // taken without a second message.
    EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"Scale must be from 100 to 400."}));
    EXPECT_EQ(out.Value(ITEM_DM_SCALE, ITEM_TYPE_SHORT), 150u);
}

TEST_F(AdvancedTest, SwitchingTabsWithAScaleOutsideItsRangeInTheEditKeepsTheAdvancedTab)
{
    // Page 0 is asked for while the edit still holds 500, with no tab key before it, so the switch
    // itself has to check the edit. Typing 200 afterwards leaves a valid value, with which the
    // sheet can close.
    ASSERT_EQ(Run("select 3300 #0\nselect 3303 On\ntype 1010 500\npage 0\npicture stay\ntype 1010 200\ntab\n"),
              CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    // Still on the Advanced tab: its scale edit took the second entry.
    EXPECT_TRUE(Control("stay", 1010).visible);
    EXPECT_TRUE(Control("stay", PAP_ID_FEATURE_LIST).visible);
}

TEST_F(AdvancedTest, ADoubleClickMovesALineToItsNextValueOnlyOnAnEditableSheet)
{
    // The double click falls on Scaling, which starts at Off. One step takes it to On, so the flag
    // is 1 on the editable sheet; without permission the line does not move and the flag stays 0.
    struct Case {
        const char *name;
        DWORD mode;
        ULONGLONG scaling;
    } cases[] = {
        {"an editable sheet", 0, 1},
        {"a sheet without permission", DM_NOPERMISSION, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Trouble in the log is allowed for both cases and is not compared; the stored flag alone
        // decides.
        ExpectTrouble();
        OutBlock out;
        ASSERT_EQ(Run("dblclick 3300 #0\n", &out, c.mode), CPSUI_OK);
        EXPECT_EQ(out.Value(ITEM_SCALE_FIELD_VALID, ITEM_TYPE_FLAG), c.scaling);
    }
}

TEST_F(AdvancedTest, ResetBringsThePagesSettingsBackToTheirDefaults)
{
    OutBlock out;
    // Three settings are first moved away from their defaults. Without that, the zeros below would
    // hold even if the reset did nothing.
    ASSERT_EQ(Run("select 3300 #0\nselect 3303 On\ncheck 3290\nselect 3295 After the job\nclick 1090\n", &out),
              CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(out.Value(ITEM_SCALE_FIELD_VALID, ITEM_TYPE_FLAG), 0u);
    EXPECT_EQ(out.Value(ITEM_PRINTER_OPTION_B, ITEM_TYPE_FLAG), 0u);
    EXPECT_EQ(out.Value(ITEM_BANNER_PLACE, ITEM_TYPE_BYTE), 0u);
}

TEST_F(AdvancedTest, TheTrueTypeFontDialogOpensByItsHiddenButtonsCommandWithItsRowsAndNote)
{
    OutBlock out;
    // The button is hidden and a click on it is refused, so its command is sent to the page
    // directly. Unlike the other scripts, this one has to name dialog 869 itself before its
    // controls can be used.
    ASSERT_EQ(Run("command 3311 0\ndialog 869\npicture fonts\ncheck 1037\ncheck 3140\nselect 1390 173\n"
                  "click 1092\n",
                  &out),
              CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(Control("fonts", PAP_ID_TRUETYPE_NOTE).text,
              u"TrueType fonts replaced by printer fonts print faster; downloaded fonts look the same as on the "
              u"screen.\nOutlines are downloaded for sizes from the chosen size upward; smaller text is sent as "
              u"pictures.");
    EXPECT_EQ(Control("fonts", 871).choices, (std::vector<std::u16string>{u"Automatic", u"Bitmap", u"Outline"}));
    EXPECT_NE(out.Value(ITEM_FONT_SUBSTITUTION, ITEM_TYPE_BYTE), 0u);
    EXPECT_EQ(out.Value(ITEM_FONT_TYPE, ITEM_TYPE_FLAG), 1u);
    // The outline sizes are the setting's whole range, not the three sizes the model names.
    std::vector<std::u16string> sizes;
    // Builds the 191 entries from 50 to 240 in rising order, since the comparison covers order as
    // well as content. The digits are plain ASCII, so copying them char by char into a UTF-16
    // string is enough.
    for (int size = 50; size <= 240; ++size) {
        std::string digits = std::to_string(size);
        sizes.emplace_back(digits.begin(), digits.end());
    }
    EXPECT_EQ(Control("fonts", 1390).choices, sizes);
    // The stored word is the size itself, not its place in the list: 173 is the entry at index
    // 123, counted from 0.
    EXPECT_EQ(out.Value(ITEM_NUMERIC_CHOICE, ITEM_TYPE_WORD), 173u);
}

class AboutTest : public AdvancedTest {
protected:
    // Leaves the dialog open after the picture, so a script built on it must go on with "click
    // 1092" to close it before Run's own "ok".
    static std::string Open() { return "click 3312\ndialog 510\npicture about\n"; }
};

TEST_F(AboutTest, TheDialogShowsTheModelsTitleTheBodyAndTheLineOfText)
{
    ASSERT_EQ(Run(Open() + "click 1092\n"), CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(Control("about", PAP_ID_ABOUT_TITLE).text, u"Brenna BR-C5150");
    const std::u16string body = Control("about", PAP_ID_ABOUT_BODY).text;
    // rfind with position 0 can match only at the start, so this tests a prefix. What follows
    // "model data " is left out of the comparison.
    EXPECT_EQ(body.rfind(u"Brenna BR-C5150 PCL XL driver Version 2.5.35.0 (model data ", 0), 0u) << brtest::U8(body);
    EXPECT_NE(body.find(u")\nCopyright Brenna Printing Systems. All rights reserved.\n\nService and supplies at your "
                        u"Brenna dealer."),
              std::u16string::npos)
        << brtest::U8(body);
    EXPECT_EQ(Control("about", 1761).text, u"Thank you for choosing a Brenna printer.");
    EXPECT_FALSE(Control("about", PAP_ID_HIDDEN_ABOUT_TEXT).visible);
}

TEST_F(AboutTest, AModelWithoutItsHeaderStringsLeavesTheirPlacesEmpty)
{
    // The base class's SetUp is called by name because AdvancedTest's would install brc5150 again.
    // That also passes over the picture writer, which is therefore set by hand below.
    TearDown();
    PagesFixture::SetUp();
    Install("brk2040");
    plt_SetPictureWriter(TakeAdvancedLook);
    ASSERT_EQ(Run(Open() + "click 1092\n"), CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(Control("about", PAP_ID_ABOUT_TITLE).text, u"");
    const std::u16string body = Control("about", PAP_ID_ABOUT_BODY).text;
    // The fixed text around the missing strings remains: the space after the absent name comes
    // first, and the two line breaks that would part the later texts come last.
    EXPECT_EQ(body.rfind(u" Version 2.5.35.0 (model data ", 0), 0u) << brtest::U8(body);
    EXPECT_EQ(body.substr(body.size() - 2), u"\n\n") << brtest::U8(body);
}

TEST_F(AboutTest, TheWebSiteButtonOpensTheModelsDocumentTarget)
{
    ASSERT_EQ(Run(Open() + "click 1353\nclick 1092\n"), CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    std::vector<PltDesktopCall> shells = plt_DesktopCalls("shell");
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_EQ(shells[0]["file"], "brc5150.pdf");
    EXPECT_EQ(shells[0]["operation"], "open");
}

TEST_F(AboutTest, TheVersionTakesAPeriodOnlyWhereTheSheetsHostIsNotKnown)
{
    struct Case {
        const char *name;
        DWORD mode;
        bool period;
    } cases[] = {
        {"an application's sheet", 0, false},
        {"a user-default sheet of an unknown host", DM_USER_DEFAULT, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutBlock out;
        ASSERT_EQ(Run(Open() + "click 1092\n", &out, c.mode), CPSUI_OK);
        const std::u16string body = Control("about", PAP_ID_ABOUT_BODY).text;
        // The version line is the body's first line, so the character before the first line break
        // is its last: a period for the unknown host, otherwise something else.
        size_t end = body.find(u'\n');
        ASSERT_NE(end, std::u16string::npos);
        EXPECT_EQ(body[end - 1] == u'.', c.period) << brtest::U8(body);
    }
}

TEST_F(AboutTest, TheServiceTextShowsAsOnTheTab)
{
    // The script is written out instead of using Open(), because the double click has to come
    // before the picture.
    ASSERT_EQ(Run("click 3312\ndialog 510\ndblclick 3281 2,2 left+right+shift+ctrl\npicture about\nclick 1092\n"),
              CPSUI_OK);
    EXPECT_TRUE(Control("about", PAP_ID_HIDDEN_ABOUT_TEXT).visible);
}

// What the About fonts were at each picture: the two fonts and their records.
struct FontsSeen {
    // The font records are copied while the dialog is open, since a handle cannot be asked for its
    // record once the font is freed. The handles are kept only to compare them and to check that
    // they are gone.
    LOGFONTW title = {}, body = {};
    BYTE dialogCharset = 0xFF;
    HFONT titleFont = nullptr, bodyFont = nullptr;
    bool made = false;
};
// Filled by the picture writer under the picture's name. It outlives a single test, so the tests
// that use it clear it first.
std::map<std::string, FontsSeen> g_fonts;

bool TakeLookAndFonts(const std::string &name, const PltPicture &picture, std::string *reason)
{
    FontsSeen seen;
    seen.titleFont = pap_GetAboutTitleFont();
    seen.bodyFont = pap_GetAboutBodyFont();
    // True only when both fonts exist and both records could be read; the tests check it before
    // they trust the sizes and weights.
    seen.made = pap_GetAboutTitleFont() && pap_GetAboutBodyFont() &&
                GetObjectW(pap_GetAboutTitleFont(), sizeof seen.title, &seen.title) > 0 &&
                GetObjectW(pap_GetAboutBodyFont(), sizeof seen.body, &seen.body) > 0;
    LOGFONTW dialogFont = {};
    HFONT font = (HFONT)SendMessageW(GetActiveWindow(), WM_GETFONT, 0, 0);
    if (font && GetObjectW(font, sizeof dialogFont, &dialogFont) > 0)
        seen.dialogCharset = dialogFont.lfCharSet;
    g_fonts[name] = seen;
    return TakeAdvancedLook(name, picture, reason);
}

TEST_F(AboutTest, BothFontsAreMadeAtTheFirstPaintFreedWithTheDialogAndMadeAgainAtTheNextOpening)
{
    g_fonts.clear();
    plt_SetPictureWriter(TakeLookAndFonts);
    // Fonts the sheet keeps for itself once it has opened are not the dialog's.
    // Without pictures, whose painting keeps fonts of its own, the count is back where it was.
    const std::string once = "click 3312\ndialog 510\nclick 1092\n";
    ASSERT_EQ(Run(once), CPSUI_OK);
    // The count is taken after one complete opening, so that only fonts left over by the two
    // further openings could raise it.
    size_t before = plt_GdiObjectCount(PLT_GDI_FONT);
    ASSERT_EQ(Run(once + once), CPSUI_OK);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_FONT), before);
    EXPECT_EQ(pap_GetAboutTitleFont(), nullptr);
    EXPECT_EQ(pap_GetAboutBodyFont(), nullptr);
    ASSERT_EQ(Run(Open() + "click 1092\nclick 3312\ndialog 510\npicture again\nclick 1092\n"), CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    // The second dialog made its own fonts; both pairs are gone with their dialogs.
    EXPECT_NE(g_fonts["about"].titleFont, g_fonts["again"].titleFont);
    // Both dialogs are closed by now, so the handles must name no object any more (kind 0), while
    // the copied records still tell how the fonts were made.
    for (const char *look : {"about", "again"}) {
        SCOPED_TRACE(look);
        const FontsSeen &seen = g_fonts[look];
        ASSERT_TRUE(seen.made);
        EXPECT_EQ(plt_GdiObjectKind(seen.titleFont), 0);
        EXPECT_EQ(plt_GdiObjectKind(seen.bodyFont), 0);
        // 16 and 9 points of the resource module at the screen's 96 pixels an inch.
        EXPECT_EQ(seen.title.lfHeight, -MulDiv(16, 96, 72));
        EXPECT_EQ(seen.title.lfWeight, FW_BOLD);
        EXPECT_EQ(brtest::U8(seen.title.lfFaceName), "Arial");
        EXPECT_EQ(seen.body.lfHeight, -MulDiv(9, 96, 72));
        EXPECT_EQ(seen.body.lfWeight, FW_NORMAL);
        // The dialog font's character set is copied in (it is none of 128, 129, 134, 136).
        EXPECT_EQ(seen.title.lfCharSet, seen.dialogCharset);
        EXPECT_EQ(seen.body.lfCharSet, seen.dialogCharset);
        EXPECT_EQ(Control(look, PAP_ID_ABOUT_TITLE).text, u"Brenna BR-C5150");
    }
}

TEST(AboutFonts, TheDialogFontsCharacterSetIsCopiedExceptForTheFourEastAsianSets)
{
    // Set 130 lies between 129 and 134 and is still copied, so the four sets are matched one by
    // one and not as a range; each of them becomes 0.
    struct Case {
        BYTE dialog, font;
    } cases[] = {{0, 0}, {1, 1}, {128, 0}, {129, 0}, {134, 0}, {136, 0}, {130, 130}, {161, 161}, {186, 186}};
    for (const Case &c : cases)
        EXPECT_EQ(pap_AboutFontCharset(c.dialog), c.font) << (int)c.dialog;
}

TEST_F(AboutTest, WithoutItsSizeStringTheTitleTakes18Points)
{
    g_fonts.clear();
    plt_SetPictureWriter(TakeLookAndFonts);
    ASSERT_TRUE(SetResourceString(PAP_STR_TITLE_SIZE, u""));
    ASSERT_EQ(Run(Open() + "click 1092\n"), CPSUI_OK);
    ASSERT_TRUE(g_fonts["about"].made);
    // 18 points give a height of -24, which cannot be mistaken for the -21 of the usual 16 points.
    EXPECT_EQ(g_fonts["about"].title.lfHeight, -MulDiv(18, 96, 72));
}

}  // namespace

namespace {

// The banner dialog belongs to the paper-source tab; the test opens it from
// the Advanced tab as that tab's button would, when the script pictures
// "open-banner", and the script's next lines act on it.
bool TakeLookOrOpenBanner(const std::string &name, const PltPicture &picture, std::string *reason)
{
    if (name != "open-banner")
        return TakeAdvancedLook(name, picture, reason);
    HWND front = GetActiveWindow();
    HWND page = front ? FindAdvancedPage(front) : nullptr;
    // The descriptor, the spec and the action point to one another, and the row below points to
    // the action, so they are static and outlast the dialog. Template 534 is the number the script
    // waits for with "dialog 534".
    static const SubDialogDescriptor kBanner = {534, pap_BannerSheetDlgProc, PAP_PAGE_BANNER, PGE_NONE, 0};
    static const SubDialogSpec kSpec = {&kBanner, 0, 0};
    static const ButtonAction kAction = {CTL_ACTION_SUB_DIALOG, &kSpec};
    ControlRow row = {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kAction, PGE_NONE, PGE_NONE, nullptr};
    MessageContext context;
    // A missing page is caught before GetParent and the context see it. The context must be set up
    // for the Advanced page before the dialog is run with it.
    if (!page || !pge_InitContext(&context, page, GetParent(page), PAP_PAGE_ADVANCED, WM_COMMAND, PGE_HANDLER_PAGE))
        return false;
    INT opened = ctl_RunSubDialog(page, &context, &row, &kAction);
    // The list of changed ids hangs on the context made here, so it is freed here once the dialog
    // has returned, whether or not it opened.
    pge_FreeMemory(pge_GetChangedIds(&context));
    return opened != 0;
}

class BannerTest : public AdvancedTest {
protected:
    void SetUp() override
    {
        // The base SetUp installs its own picture writer, so it has to run first or it would
        // replace this one.
        AdvancedTest::SetUp();
        plt_SetPictureWriter(TakeLookOrOpenBanner);
    }
    // The banner dialog with the sheet, tray and paper chosen, pictured as "banner".
    static std::string Banner(const char *paper)
    {
        return std::string("picture open-banner\ndialog 534\nselect 1558 Before each job\nselect 1560 Bypass tray\n"
                           "select 1562 ") +
               paper + "\npicture banner\nclick 1092\n";
    }
};

TEST_F(BannerTest, TheOneSidedNoteShowsForABypassBannerOnDuplexPaperWithFlagByte0)
{
    struct Case {
        const char *name;
        const char *before;  // lines on the Basic tab first
        const char *paper;
        bool option37;
        bool shown;
    } cases[] = {
        {"flag byte 0 on duplex shows it", "", "Thick paper", true, true},
        {"flag byte 1 hides it", "", "Labels", true, false},
        {"a paper without a value record shows it", "", "Plain paper", true, true},
        {"without option bit 37 it stays hidden", "", "Thick paper", false, false},
        {"simplex hides it", "page 0\nselect 1012 Off\npage 3\n", "Thick paper", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh installation, so the options patched for one case do not
        // reach the next.
        TearDown();
        SetUp();
        if (!c.option37) {
            CapabilitySet options = {};
            ASSERT_TRUE(bastests::ReadModelOptions("brc5150", &options));
            // Option bits are counted through 32-bit words: bit 37 is bit 5 of word 1, and 1 << 5
            // is 0x20. The patch has to be in place before Run opens the sheet.
            options.words[1] &= ~0x20u;
            ASSERT_TRUE(bastests::PatchModelOptions("brc5150", options));
        }
        OutBlock out;
        ASSERT_EQ(Run(std::string(c.before) + Banner(c.paper), &out), CPSUI_OK);
        EXPECT_EQ(Trouble(), "");
        EXPECT_EQ(Control("banner", PAP_ID_BANNER_NOTE).visible, c.shown);
        EXPECT_EQ(Control("banner", PAP_ID_BANNER_NOTE_2).visible, c.shown);
        // The banner's sheet and tray are stored in every case, also where the note is hidden: the
        // note only informs and does not change the choice.
        EXPECT_EQ(out.Value(ITEM_BANNER_SHEET, ITEM_TYPE_BYTE), 1u);
        EXPECT_EQ(out.Value(ITEM_BANNER_TRAY, ITEM_TYPE_WORD), 4u);
    }
}

}  // namespace
