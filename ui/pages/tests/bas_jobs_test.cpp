// The job-type dialogs as a user meets them: the Basic tab's job type chosen,
// its button pressed, the dialog filled and closed; what OK stored, with the
// secrets scrambled where the model asks for the long forms, and the checks
// of the box number, the box password and the user id.
#include "pages/tests/bas_testing.h"

#include "pages/bas.h"
#include "scr.h"

#include <gtest/gtest.h>

namespace {

using bastests::OutBlock;

// brk2040 as compiled: long user id and document name (option 0x2), the short
// passwords. With option 0x40000000 the long, scrambled forms; with
// 0x10000000 a chosen job type opens its dialog at once.
const DWORD kLongSecrets = bastests::SampleCapabilities("brk2040") | BAS_OPTION_LONG_SECRETS;
const DWORD kOpensAtOnce = bastests::SampleCapabilities("brk2040") | BAS_OPTION_OPEN_JOB_DIALOG;

class JobTypeTest : public bastests::PagesFixture {
protected:
    // The Basic tab's job type chosen and its dialog opened by the button.
    static std::string Open(const char *type, int templateId)
    {
        return std::string("select 1699 ") + type + "\nclick 3833\ndialog " + std::to_string(templateId) + "\n";
    }
    bool BoxShown(const std::u16string &part)
    {
        for (const std::u16string &text : Boxes())
            if (text.find(part) != std::u16string::npos)
                return true;
        return false;
    }
};

TEST_F(JobTypeTest, BoxNumbersOutsideOneTo500AreRefusedWithTheRangeWarning)
{
    struct Case {
        const char *typed;
        bool refused;
        const char16_t *stored;
    };
    // An empty number is taken at the field (Cancel handles it); 0 and 501 are
    // refused on leaving, warned once, and the stored value shown again.
    const Case cases[] = {{"1", false, u"1"}, {"500", false, u"500"}, {"0", true, u""}, {"501", true, u""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        TearDown();
        SetUp();
        Install("brk2040");
        OutBlock out;
        DWORD result = 0;
        std::string script = Open("Box print", 3400) + "type 1557 " + c.typed + "\ntab\n" +
                             (c.refused ? "box ok\ntab\n" : "") + "type 1552 report\ntab\nclick 1092\n" +
                             (c.refused ? "box ok\nclick 1091\n" : "") + "ok\n";
        ASSERT_EQ(RunDocument(script, out.Devmode(), &result), CPSUI_OK);
        EXPECT_EQ(BoxShown(u"must be a number from 1 to 500"), c.refused);
        EXPECT_EQ(out.Text(ITEM_BOX_NUMBER), std::u16string(c.stored));
    }
}

TEST_F(JobTypeTest, AShortBoxPasswordIsRefusedOnLeavingAndOnEnter)
{
    struct Case {
        const char *typed;
        bool enter;  // OK by Enter, the focus left in the field
        bool refused;
        const char16_t *stored;
    };
    const Case cases[] = {
        {"1234", false, false, u"1234"}, {"", false, false, u""},   {"123", false, true, u""},
        {"1234", true, false, u"1234"},  {"123", true, true, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.enter ? " by Enter" : " on leaving"));
        TearDown();
        SetUp();
        Install("brk2040");
        OutBlock out;
        DWORD result = 0;
        std::string script = Open("Box print", 3400) + "type 1557 7\ntab\n";
        if (c.typed[0])
            script += std::string("type 1558 ") + c.typed + "\n";
        script += c.enter ? "enter\n" : "tab\n";
        if (c.refused)
            script += c.enter ? "box ok\nclick 1091\n" : "box ok\nclick 1092\nbox ok\nclick 1091\n";
        else if (!c.enter)
            script += "click 1092\n";
        script += "ok\n";
        ASSERT_EQ(RunDocument(script, out.Devmode(), &result), CPSUI_OK);
        EXPECT_EQ(BoxShown(u"can be at most 4 characters"), c.refused);
        // The short box password travels as typed in the DEVMODE, never short.
        EXPECT_EQ(out.Text(ITEM_BOX_PASSWORD), std::u16string(c.stored));
    }
}

TEST_F(JobTypeTest, TheLongSecretsAreStoredScrambledAndTheShortPasswordAsTyped)
{
    // Long forms: a 12-digit password and a 20-digit box password, scrambled.
    Install("brk2040", kLongSecrets);
    OutBlock out;
    DWORD result = 0;
    ASSERT_EQ(RunDocument(Open("Secure print", 533) + "type 1549 alice\ntype 1550 123456789012\ntab\nclick 1092\n" +
                              "select 1699 Box print\nclick 3833\ndialog 3400\ntype 1557 12\n" +
                              "type 1558 12345678901234567890\ntab\nclick 1092\nok\n",
                          out.Devmode(), &result),
              CPSUI_OK);
    // The long box password went to the ExtendedSettings store of the host.
    std::unique_ptr<OutBlock> stored = WithStoredExtended(out);
    ASSERT_NE(stored, nullptr);
    std::u16string boxSecret = stored->Text(ITEM_LONG_BOX_PASSWORD);
    ASSERT_FALSE(boxSecret.empty());
    EXPECT_EQ(boxSecret.find(u"12345678901234567890"), std::u16string::npos);
    LPWSTR clear = nullptr;
    ASSERT_EQ(scr_ConvertSecretText(0, boxSecret.c_str(), &clear), 1);
    EXPECT_EQ(std::u16string(clear), u"12345678901234567890");
    GlobalFree(clear);
    // Nowhere in the blocks in clear.
    const char16_t *needle = u"1234567890";
    const BYTE *bytes = reinterpret_cast<const BYTE *>(stored->block.get());
    std::u16string whole(reinterpret_cast<const char16_t *>(bytes), sizeof(DocumentSettings) / 2);
    EXPECT_EQ(whole.find(needle), std::u16string::npos);
    std::unique_ptr<DeviceSettings> user = StoredUserSettings();
    ASSERT_NE(user, nullptr);
    const WCHAR *password =
        (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(out.block.get(), user.get(), ITEM_LONG_PASSWORD, ITEM_TYPE_STRING);
    ASSERT_NE(password, nullptr);
    ASSERT_EQ(scr_ConvertSecretText(0, password, &clear), 1);
    EXPECT_EQ(std::u16string(clear), u"123456789012");
    GlobalFree(clear);
}

TEST_F(JobTypeTest, TheShortPasswordAndTheUserIdReachTheUserSettings)
{
    Install("brk2040");
    OutBlock out;
    DWORD result = 0;
    ASSERT_EQ(RunDocument(Open("Secure print", 533) + "type 1549 alice\ntype 1550 4321\ntab\nclick 1092\nok\n",
                          out.Devmode(), &result),
              CPSUI_OK);
    EXPECT_EQ(out.Value(ITEM_JOB_TYPE, ITEM_TYPE_BYTE), (ULONGLONG)BAS_JOB_SECURE);
    std::unique_ptr<DeviceSettings> user = StoredUserSettings();
    ASSERT_NE(user, nullptr);
    const WCHAR *password =
        (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(out.block.get(), user.get(), ITEM_PASSWORD, ITEM_TYPE_STRING);
    // The edit commits the short form as typed; the user store keeps its own
    // form of the field, which is not the text in clear.
    ASSERT_NE(password, nullptr);
    EXPECT_FALSE(std::u16string(password).empty());
    const WCHAR *id = (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(out.block.get(), user.get(), ITEM_USER_ID, ITEM_TYPE_STRING);
    ASSERT_NE(id, nullptr);
    EXPECT_FALSE(std::u16string(id).empty());
}

TEST_F(JobTypeTest, CancelWithAnEmptyUserIdSetsANormalJobAfterTheWarning)
{
    Install("brk2040");
    OutBlock out;
    DWORD result = 0;
    ASSERT_EQ(RunDocument(Open("Secure print", 533) + "click 1091\nbox ok\nok\n", out.Devmode(), &result), CPSUI_OK);
    EXPECT_TRUE(BoxShown(u"Job type : Normal print"));
    // The byte the settings hold, not only the warning: the job is a normal one.
    EXPECT_EQ(out.Value(ITEM_JOB_TYPE, ITEM_TYPE_BYTE), (ULONGLONG)BAS_JOB_NORMAL);
}

TEST_F(JobTypeTest, OkOnSamplePrintWithAnEmptyUserIdWarnsAndStaysOpen)
{
    Install("brk2040");
    OutBlock out;
    DWORD result = 0;
    ASSERT_EQ(RunDocument(Open("Sample print", 3340) + "click 1092\nbox ok\ntype 1549 bob\nclick 1092\nok\n",
                          out.Devmode(), &result),
              CPSUI_OK);
    EXPECT_TRUE(BoxShown(u"Sample print"));
    EXPECT_EQ(out.Value(ITEM_JOB_TYPE, ITEM_TYPE_BYTE), (ULONGLONG)BAS_JOB_SAMPLE);
}

TEST_F(JobTypeTest, ThePrintTimeShowsTwoDigitsAndItsSpinnersWrap)
{
    Install("brk2040");
    OutBlock out;
    DWORD result = 0;
    // Hour 7 shows as 07; the minute below 0 wraps to 59, the hour past 23 to 0.
    ASSERT_EQ(RunDocument(Open("Delayed print", 3377) + "type 3371 7\ntab\npicture seven\nspin 3375 down\n" +
                              "type 3371 23\ntab\nspin 3372 up\npicture wrapped\nclick 1092\nok\n",
                          out.Devmode(), &result),
              CPSUI_OK);
    EXPECT_EQ(out.Value(ITEM_PRINT_MINUTE, ITEM_TYPE_BYTE), 59u);
    EXPECT_EQ(out.Value(ITEM_PRINT_HOUR, ITEM_TYPE_BYTE), 0u);
    struct Shown {
        const char *look;
        int control;
        std::u16string text;
    };
    const Shown shown[] = {{"seven", 3371, u"07"}, {"wrapped", 3371, u"00"}, {"wrapped", 3374, u"59"}};
    for (const Shown &s : shown)
        EXPECT_EQ(bastests::g_looks[s.look].controls[s.control].text, s.text) << s.look << " " << s.control;
}

TEST_F(JobTypeTest, WithTheModelsOptionChoosingAJobTypeOpensItsDialogAtOnce)
{
    struct Case {
        DWORD capabilities;
        bool opens;
    };
    for (const Case &c : {Case{kOpensAtOnce, true}, Case{0, false}}) {
        SCOPED_TRACE(c.opens);
        TearDown();
        SetUp();
        Install("brk2040", c.capabilities);
        OutBlock out;
        DWORD result = 0;
        std::string script = c.opens ? "select 1699 Delayed print\ndialog 3377\nclick 1091\nok\n"
                                     : "select 1699 Delayed print\nok\n";
        ASSERT_EQ(RunDocument(script, out.Devmode(), &result), CPSUI_OK);
        bool shown = false;
        for (const PltDesktopEvent &e : plt_DesktopLog())
            shown = shown || (e.kind == "dialog" && e.id == 3377);
        EXPECT_EQ(shown, c.opens);
    }
}

}  // namespace
