// The device settings tab as a user sees it on each sample model: page 5 on
// the colour sample, page 46 with the authentication panel on the monochrome
// one (options 0x2000000 and 0x1000000): the user-id choice and the user name
// stored with the tab, the logon name shown read-only, the name that must be
// typed, read-only sheets, and the text of the logon name.
#include "dvp_testing.h"

#include "sto.h"

namespace {

class DvpDevice : public dvptest::DeviceSheetFixture {
protected:
    LONG RunVariant(const std::string &script, WORD flags = 0) { return Run(script, true, flags); }
    std::unique_ptr<DeviceSettings> VariantStored() { return Stored(true); }
};

TEST_F(DvpDevice, EachSampleOpensItsVariantWithBothTabs)
{
    ASSERT_EQ(Run("dialog 501\npage 1\npage 0\nok\n"), CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    ASSERT_EQ(RunVariant("dialog 3580\npage 1\npage 0\nok\n"), CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    // The font substitution button is never shown.
    RunVariant("dialog 3580\nclick 1064\ncancel\n");
    EXPECT_NE(Trouble().find("1064"), std::string::npos);
}

TEST_F(DvpDevice, ThePanelsUserIdIsStoredWithTheTab)
{
    struct Case {
        const char *name;
        const char *lines;
        INT selector;
        std::u16string typed;
        const char *trouble;  // a refused action, or ""
    } cases[] = {
        {"a typed name is stored", "select 1061 Typed name\ntype 1343 Jane Roe\n", 7, u"Jane Roe", ""},
        {"the name is held to the item's longest", "select 1061 Typed name\ntype 1343 abcdefghijklmnopqrstuvwxy\n", 7,
         u"abcdefghijklmnopqrst", ""},
        {"the logon name is read-only", "select 1061 Logon name\ntype 1343 Someone\n", 0, u"abcdefghijklmnopqrst",
         "control 1343 is read-only"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunVariant(std::string("dialog 3580\n") + c.lines + "ok\n"), CPSUI_OK);
        ExpectTrouble(c.trouble);
        auto stored = VariantStored();
        EXPECT_EQ(Word(stored.get(), ITEM_USER_ID_MODE), c.selector);
        EXPECT_EQ(Text(stored.get(), ITEM_USER_NAME), c.typed);
    }
}

TEST_F(DvpDevice, ANameThatMustBeTypedKeepsThePage)
{
    RunVariant("dialog 3580\nselect 1061 Typed name\nok\ncancel\n");
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{
                           u"Enter a user name, or let the printer ask for it when a document is printed."});
    EXPECT_EQ(Word(VariantStored().get(), ITEM_USER_ID_MODE), 0);
}

TEST_F(DvpDevice, ReadOnlySheetsDisableTheAccountControls)
{
    RunVariant("dialog 3580\nclick 1090\nselect 1061 Typed name\nclick 3533\ncancel\n", DPS_NOPERMISSION);
    std::string trouble = Trouble();
    for (const char *control : {"1090", "1061", "3533"})
        EXPECT_NE(trouble.find(std::string("control ") + control + " is disabled"), std::string::npos)
            << control << "\n" << trouble;
}

TEST_F(DvpDevice, TheLogonNameAndComputerAsTheFilterTakesThem)
{
    static const UINT kSingle[] = {9235, 9220, 9221, 0};
    static const UINT kDouble[] = {9222, 0};
    struct Case {
        const char *name;
        const char *user, *computer;
        INT limit, userOnly;
        std::u16string text;
    } cases[] = {
        {"user and computer", "jdoe", "OFFICE7", 31, 0, u"jdoe\\OFFICE7"},
        {"the user alone", "jdoe", "OFFICE7", 31, 1, u"jdoe"},
        {"a user the filter refuses", "j\xc3\xb6rg", "OFFICE7", 31, 0, u"UnknownUser\\OFFICE7"},
        {"no user name", "", "OFFICE7", 31, 1, u"UnknownUser"},
        {"no computer name", "jdoe", "", 31, 0, u"jdoe\\UnknownHost"},
        {"a computer the filter refuses", "jdoe", "B\xc3\xbcro", 31, 0, u"jdoe\\UnknownHost"},
        {"cut to the limit", "jdoe", "OFFICE7", 6, 0, u"jdoe\\O"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plt_SetSetting("user", c.user));
        ASSERT_TRUE(plt_SetSetting("computer", c.computer));
        WCHAR text[2 * DVP_NAME_CHARS + 2] = {};
        dvp_FillLoginUserName(c.limit, kSingle, kDouble, 0x0202, c.userOnly, text);
        EXPECT_EQ(std::u16string(text), c.text);
    }
}

} // namespace
