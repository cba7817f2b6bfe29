// The print-time credentials prompt on the colour sample's settings, acted on
// as a user would: typing, leaving fields, the group radio buttons, OK (also
// by Enter), Cancel and help; what reaches the settings, the messages shown
// and what the fields show.
#include "events/evt_credentials.h"

#include "pge_testing.h"
#include "scr.h"
#include "utf16.h"
#include "utl.h"
#include "plt/spooler.h"
#include "plt/user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using brtest::U8;
using brtest::W;

// Each test works on its own settings copy, loaded in SetUp, and the prompt structure points into
// that copy, so what the dialog stores can be read back at once. Run queues a script and then
// enters the modal prompt, giving its result; Open creates the same dialog without a modal loop,
// so that Act can send single actions and the test can look at windows and settings in between.
// Put and PutNumber prepare settings before the prompt opens, and Stored, Clear and Number read
// them afterwards. The message box log grows until it is cleared, which SetUp does before each
// test.
class EvtCredentials : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        // The world supplies the printer and model from which the copy is loaded, so it has to be
        // open before the two steps below.
        DesktopFixture::SetUp();
        std::string why;
        ASSERT_TRUE(world_.Open(nullptr, &why)) << why;
        ASSERT_TRUE(pgetest::LoadPrinterSettings(world_.Printer(), world_.Sheet()->model, &copy_));
        // The prompt takes the copy's block pointers, so it can only be filled after the load, and
        // it must not be run once TearDown has freed the copy.
        prompt_ = {world_.Printer(), copy_.document, copy_.device, world_.Sheet()->model, 0, 1};
        plt_ClearMessageBoxLog();
    }
    void TearDown() override
    {
        // The dialog was given the address of prompt_, which points into copy_, so it goes before
        // the settings are freed. IsWindow covers a dialog that has already closed.
        if (dialog_ && IsWindow(dialog_))
            DestroyWindow(dialog_);
        pge_FreeSettingsCopy(&copy_);
        world_.Close();
        DesktopFixture::TearDown();
    }

    // Runs the prompt modally, answered by the script's actions.
    INT Run(const std::string &actions)
    {
        // The script must be queued first: the call below does not return until the prompt has
        // ended, so nothing could act on it later.
        Script("dialog 3550\n" + actions);
        return evt_RunCredentialsPrompt(Owner(), &prompt_);
    }
    // Opens the prompt without a modal loop, so that a test can look at it between actions.
    HWND Open()
    {
        // The dialog procedure receives the address of prompt_, so a test changes fields such as
        // faxFlag or accountMode before calling Open.
        dialog_ = CreateDialogParamW((HINSTANCE)utl_GetResourceModule(), MAKEINTRESOURCEW(EVT_TEMPLATE_CREDENTIALS),
                                     Owner(), evt_CredentialsDialogProc, (LPARAM)&prompt_);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(dialog_, nullptr);
        ShowWindow(dialog_, SW_SHOW);
        return dialog_;
    }
    void Act(const std::string &action)
    {
        std::string why;
        // A failed action is recorded together with its reason, but the test goes on.
        EXPECT_TRUE(plt_Act(dialog_, action, &why)) << action << ": " << why;
    }
    std::u16string Shown(INT control)
    {
        // A text of 128 characters or more would come back cut to 127; the fields here hold far
        // less. A masked field still gives its real text, so passwords can be compared as well.
        WCHAR text[128] = {0};
        GetDlgItemTextW(dialog_, control, text, 128);
        return text;
    }

    // A setting as stored, and the text it decodes to.
    std::u16string Stored(WORD item)
    {
        // Gives the raw setting, which for a password is the scrambled form; use Clear for those.
        // A failed read gives a marker that no test expects, so the comparison fails with a
        // readable text instead of following a null pointer.
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        if (itm_GetValue(item, copy_.document, copy_.device, &type, &size, &slot) != 0 || !slot.pointer)
            return u"<unreadable>";
        return (const char16_t *)slot.pointer;
    }
    std::u16string Clear(WORD item)
    {
        // An empty setting counts as an empty password and is returned without decoding. A text
        // that cannot be decoded gives a marker, so a password stored in clear does not pass
        // unnoticed as long as the decoder refuses it.
        std::u16string stored = Stored(item);
        if (stored.empty())
            return stored;
        LPWSTR clear = nullptr;
        // Mode 0 turns scrambled text back into clear text, the reverse of SCR_MODE_ENCODE. The
        // result is a global allocation that the caller has to free, hence the copy into text
        // first.
        if (!scr_ConvertSecretText(0, (LPCWSTR)stored.c_str(), &clear))
            return u"<not scrambled>";
        std::u16string text = clear;
        GlobalFree(clear);
        return text;
    }
    void Put(WORD item, const std::u16string &text)
    {
        ValueSlot slot = {};
        slot.pointer = (void *)text.c_str();
        // The size is in bytes and includes the terminating zero: u"old" is passed as (3 + 1) * 2
        // = 8. The assertion leaves only this helper, not the calling test.
        ASSERT_EQ(itm_SetValue(item, copy_.document, copy_.device, ITEM_TYPE_STRING,
                               (DWORD)(text.size() + 1) * 2, &slot), 0);
    }
    void PutNumber(WORD item, WORD type, INT value)
    {
        ValueSlot slot = {};
        // Going through UINT keeps a negative value from spreading into the upper half of the
        // slot: -1 becomes 0x00000000FFFFFFFF. The size below is 1 for a byte and 4 for any other
        // type, so the helper does not suit types of another width.
        slot.raw = (ULONGLONG)(UINT)value;
        ASSERT_EQ(itm_SetValue(item, copy_.document, copy_.device, type, type == ITEM_TYPE_BYTE ? 1 : 4, &slot), 0);
    }
    INT Number(WORD item)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        EXPECT_EQ(itm_GetValue(item, copy_.document, copy_.device, &type, &size, &slot), 0);
        // The type comes from the read itself, so callers need not know how wide a setting is.
        return itm_ReadIntValue(type, slot.bytes);
    }
    // The texts of the message boxes shown.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const PltMessageBox &box : plt_MessageBoxLog())
            texts.push_back(U8(box.text));
        return texts;
    }

    pgetest::PageWorld world_;
    SettingsCopy copy_ = {};
    CredentialsPrompt prompt_ = {};
    // Set only by Open and null in tests that use Run, so Act and Shown need Open first. Tests
    // that open the prompt in a loop destroy it and set this back to null after each round.
    HWND dialog_ = nullptr;
};

bool StartsWith(const std::string &text, const std::string &start)
{
    // A text shorter than the start does not match: "PIN" against "PIN can" compares three
    // characters with seven and is unequal. Tests compare only the start of a message, so its
    // ending may vary.
    return text.compare(0, start.size(), start) == 0;
}

TEST_F(EvtCredentials, OkKeepsTheChosenGroupAndResetsTheOther)
{
    struct Case {
        const char *name;
        std::string actions;
        INT group;
        std::u16string identity, secondId;
    };
    // The first case needs no radio click because the group is set to 0 before each run; the
    // second switches with "check 3553" before it types into that group's fields.
    const Case cases[] = {
        {"first group", "type 1343 alice\ntype 1347 pa55\ntype 3523 Sales\nclick 1092\n", 0, u"alice", u""},
        {"second group", "check 3553\ntype 3531 acct7\ntype 3532 4321\nclick 1092\n", 1, u"", u"acct7"},
    };
    for (const Case &c : cases) {
        // Both groups start with leftovers, so an empty setting after OK shows that the prompt
        // reset the group not chosen, and not that it was empty all along.
        Put(ITEM_ACCOUNT_OWNER_NAME, u"old");
        Put(ITEM_ACCOUNT_OWNER_EXTRA, u"old");
        Put(ITEM_ACCOUNT_SECOND_ID, u"old");
        PutNumber(ITEM_OWNER_FROM_INPUT, ITEM_TYPE_BYTE, 0);
        EXPECT_EQ(Run(c.actions), 1) << c.name;
        EXPECT_EQ(Number(ITEM_OWNER_FROM_INPUT), c.group) << c.name;
        EXPECT_EQ(Stored(ITEM_ACCOUNT_OWNER_NAME), c.identity) << c.name;
        EXPECT_EQ(Stored(ITEM_ACCOUNT_SECOND_ID), c.secondId) << c.name;
        EXPECT_EQ(Stored(ITEM_ACCOUNT_OWNER_EXTRA), c.group == 0 ? u"Sales" : u"") << c.name;
        EXPECT_EQ(Clear(ITEM_ACCOUNT_OWNER_PASSWORD), c.group == 0 ? u"pa55" : u"") << c.name;
        EXPECT_EQ(Clear(ITEM_ACCOUNT_SECOND_PASSWORD), c.group == 1 ? u"4321" : u"") << c.name;
    }
    // The log is not cleared between the two runs, so this covers both.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EvtCredentials, CancelShowsItsNoticeAndAnswersZero)
{
    // The click on Cancel brings up a notice that waits for an answer, so "box ok" has to follow
    // it or the prompt could not end.
    EXPECT_EQ(Run("type 1343 bob\nclick 1091\nbox ok\n"), 0);
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(StartsWith(boxes[0], "The document is not printed")) << boxes[0];
    EXPECT_EQ(plt_MessageBoxLog()[0].caption, u"Printer Settings");
}

TEST_F(EvtCredentials, WithTheFaxFlagOnlyTheFirstGroupCanBeChosen)
{
    // The setting starts on the second group, so the 0 read after Open shows that opening with the
    // flag changes the stored choice before the user does anything.
    PutNumber(ITEM_OWNER_FROM_INPUT, ITEM_TYPE_BYTE, 1);
    prompt_.faxFlag = 1;
    Open();
    EXPECT_EQ(Number(ITEM_OWNER_FROM_INPUT), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, EVT_ID_GROUP_SECOND)));
    // The chosen radio button is disabled too: with one possible group there is nothing to pick.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, EVT_ID_GROUP_FIRST)));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, EVT_ID_GROUP_FIRST), BST_CHECKED);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog_, EVT_ID_IDENTITY)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog_, EVT_ID_SECOND_ID)));
    std::string why;
    // The action itself fails, because the radio button it names is disabled.
    EXPECT_FALSE(plt_Act(dialog_, "check 3553", &why));
    ExpectTrouble();
}

TEST_F(EvtCredentials, TypingPastTheModelMaximumKeepsTheLastTextThatFitted)
{
    // The limit counts bytes in the ANSI code page, and 932 gives each of these characters two:
    // twelve make 24, thirteen would make 26. The last line of the test puts 1252 back for the
    // tests that follow.
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    Open();
    // Twelve double-byte characters are 24 bytes, the account id's maximum; a
    // thirteenth is undone.
    std::string twelve;
    for (int i = 0; i < 12; i++)
        twelve += "\xE3\x81\x82";
    Act("check 3553");
    Act("type 3531 " + twelve + "\xE3\x81\x84");
    EXPECT_EQ(Shown(EVT_ID_SECOND_ID), W(twelve));
    // The twelve characters are in the setting before the field is left; the tab below then runs
    // the check on leaving, which must accept them without a message.
    EXPECT_EQ(Stored(ITEM_ACCOUNT_SECOND_ID), W(twelve));
    Act("tab");
    EXPECT_EQ(Stored(ITEM_ACCOUNT_SECOND_ID), W(twelve));
    EXPECT_TRUE(Boxes().empty());
    ASSERT_TRUE(plt_SetSetting("acp", "1252"));
}

TEST_F(EvtCredentials, LeavingAFieldChecksItByItsRule)
{
    struct Case {
        const char *name;
        std::string actions;   // on the opened prompt, ending by leaving the field
        const char *message;   // the start of the message shown, null for none
        WORD item;
        std::u16string stored;  // what the setting holds after (clear for a secret)
    };
    // A refused text leaves the earlier setting in place: "12" has two digits where the PIN needs
    // four, so 5555 stays. An empty PIN is accepted in spite of that minimum, while an empty user
    // name is refused. To empty a field, a case types one character and deletes it again.
    const Case cases[] = {
        {"identity emptied", "type 1343 a\nkey back\ntab\n", "User name must be 1 to 32", ITEM_ACCOUNT_OWNER_NAME,
         u"kept"},
        {"identity with a refused character", "type 1343 b\xC3\xA9\ntab\n", "User name must be 1 to 32",
         ITEM_ACCOUNT_OWNER_NAME, u"kept"},
        {"identity of marks and spaces", "type 1343 j.doe @x\ntab\n", nullptr, ITEM_ACCOUNT_OWNER_NAME,
         u"j.doe @x"},
        {"PIN emptied: the rule takes an empty PIN", "check 3553\ntype 3532 9\nkey back\ntab\n", nullptr,
         ITEM_ACCOUNT_SECOND_PASSWORD, u""},
        {"PIN under its minimum", "check 3553\ntype 3532 12\ntab\n", "PIN can hold only digits. Enter 4 to 24",
         ITEM_ACCOUNT_SECOND_PASSWORD, u"5555"},
        {"PIN with a letter", "check 3553\ntype 3532 12a4\ntab\n", "PIN can hold only digits",
         ITEM_ACCOUNT_SECOND_PASSWORD, u"5555"},
        {"password emptied stores the empty text", "type 1347 x\nkey back\ntab\n", nullptr,
         ITEM_ACCOUNT_OWNER_PASSWORD, u""},
    };
    // Every setting a case may look at is written afresh, so no case depends on what the one
    // before it stored. The two passwords are put in scrambled, the form in which the prompt
    // expects to find them.
    for (const Case &c : cases) {
        LPWSTR s = nullptr;
        ASSERT_TRUE(scr_ConvertSecretText(SCR_MODE_ENCODE, (LPCWSTR)u"5555", &s));
        Put(ITEM_ACCOUNT_SECOND_PASSWORD, (const char16_t *)s);
        GlobalFree(s);
        ASSERT_TRUE(scr_ConvertSecretText(SCR_MODE_ENCODE, (LPCWSTR)u"old", &s));
        Put(ITEM_ACCOUNT_OWNER_PASSWORD, (const char16_t *)s);
        GlobalFree(s);
        Put(ITEM_ACCOUNT_OWNER_NAME, u"kept");
        Put(ITEM_ACCOUNT_SECOND_ID, u"acct");
        PutNumber(ITEM_OWNER_FROM_INPUT, ITEM_TYPE_BYTE, 0);
        plt_ClearMessageBoxLog();
        Open();
        // The message box of a refused field is answered OK.
        if (c.message)
            Script("box ok\n");
        std::string lines = c.actions;
        // Every action, the last one too, must end with a newline. For "tab\n", end is 3 and at
        // becomes 4, the size, so the loop stops. Without the final newline, find gives npos, and
        // npos + 1 wraps to 0, so the loop would start over for ever.
        for (size_t at = 0; at < lines.size();) {
            size_t end = lines.find('\n', at);
            Act(lines.substr(at, end - at));
            at = end + 1;
        }
        std::vector<std::string> boxes = Boxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            EXPECT_TRUE(StartsWith(boxes[0], c.message)) << c.name << ": " << boxes[0];
            // The focus is back in the field, which shows the stored value again.
            const CredentialFieldRule *rule = nullptr;
            // The case names a setting, but focus and text belong to a control; the rule table
            // links the two.
            for (const CredentialFieldRule &r : CredentialFieldRules)
                if (r.item == c.item)
                    rule = &r;
            ASSERT_NE(rule, nullptr);
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, rule->control)) << c.name;
            // For the PIN this compares the clear 5555, since the field shows the decoded text and
            // not the scrambled one.
            EXPECT_EQ(Shown(rule->control), c.stored) << c.name;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.name << ": " << (boxes.empty() ? "" : boxes[0]);
        }
        // Scrambled text is not what the case table holds, so the two passwords are decoded before
        // the comparison.
        bool secret = c.item == ITEM_ACCOUNT_OWNER_PASSWORD || c.item == ITEM_ACCOUNT_SECOND_PASSWORD;
        EXPECT_EQ(secret ? Clear(c.item) : Stored(c.item), c.stored) << c.name;
        DestroyWindow(dialog_);
        dialog_ = nullptr;
    }
}

TEST_F(EvtCredentials, EnterWithAnInvalidFieldKeepsThePromptOpen)
{
    Put(ITEM_ACCOUNT_OWNER_NAME, u"kept");
    Open();
    // Enter presses OK with the focus still in the field: no EN_KILLFOCUS.
    Act("type 1343 b\xC3\xA9");
    // Queued before Enter, because the message box opens while that action is still running.
    Script("box ok\n");
    Act("enter");
    // Without a modal loop the window itself can be examined: a prompt that had accepted OK would
    // be gone or hidden.
    EXPECT_TRUE(IsWindow(dialog_));
    EXPECT_TRUE(IsWindowVisible(dialog_));
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(StartsWith(boxes[0], "User name must be")) << boxes[0];
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, EVT_ID_IDENTITY));
    EXPECT_EQ(Stored(ITEM_ACCOUNT_OWNER_NAME), u"kept");
    EXPECT_EQ(Shown(EVT_ID_IDENTITY), u"kept");
}

TEST_F(EvtCredentials, EnterOnAModalPromptWithAnInvalidFieldDoesNotEndIt)
{
    Put(ITEM_ACCOUNT_OWNER_NAME, u"kept");
    // The first Enter is refused and its box answered; the prompt is still running and takes
    // "carol", and the second Enter ends it with 1. Had the first Enter closed it, the stored name
    // could not be carol, and one box shows that the second try was accepted.
    EXPECT_EQ(Run("type 1343 b\xC3\xA9\nenter\nbox ok\ntype 1343 carol\nenter\n"), 1);
    EXPECT_EQ(Stored(ITEM_ACCOUNT_OWNER_NAME), u"carol");
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(EvtCredentials, APasswordIsNeverInTheSettingsInClearAndComesBackMasked)
{
    const std::u16string password = u"Zq7!pw", pin = u"80917";
    EXPECT_EQ(Run("type 1343 dave\ntype 1347 Zq7!pw\nclick 1092\n"), 1);
    // The second run opens on the other group. Its account id has to be filled in beforehand,
    // because the PIN field and OK are disabled while that id is empty.
    PutNumber(ITEM_OWNER_FROM_INPUT, ITEM_TYPE_BYTE, 1);
    Put(ITEM_ACCOUNT_SECOND_ID, u"acct");
    EXPECT_EQ(Run("type 3532 80917\nclick 1092\n"), 1);
    // Scan both blocks for the clear text, as UTF-16 and as ANSI bytes.
    for (const std::u16string &secret : {password, pin}) {
        std::string ansi = U8(secret);
        // The UTF-16 bytes without the terminating zero, so that a match in the middle of a longer
        // text is found too: "Zq7!pw" gives 12 bytes.
        std::string wide((const char *)secret.data(), secret.size() * 2);
        // The blocks are copied with an explicit length, since they contain zero bytes at which a
        // plain C string would stop.
        for (const std::string &block : {std::string((const char *)copy_.document, sizeof(DocumentSettings)),
                                         std::string((const char *)copy_.device, sizeof(DeviceSettings))}) {
            EXPECT_EQ(block.find(ansi), std::string::npos) << U8(secret);
            EXPECT_EQ(block.find(wide), std::string::npos) << U8(secret);
        }
    }
    // Shows that the PIN really was stored, so its absence from the scan is not just an empty
    // setting.
    EXPECT_EQ(Clear(ITEM_ACCOUNT_SECOND_PASSWORD), pin);
    // The first group was reset by the second OK; put the password back and reopen.
    LPWSTR s = nullptr;
    ASSERT_TRUE(scr_ConvertSecretText(SCR_MODE_ENCODE, (LPCWSTR)password.c_str(), &s));
    Put(ITEM_ACCOUNT_OWNER_PASSWORD, (const char16_t *)s);
    GlobalFree(s);
    PutNumber(ITEM_OWNER_FROM_INPUT, ITEM_TYPE_BYTE, 0);
    Open();
    EXPECT_EQ(Shown(EVT_ID_PASSWORD), password);
    // The control holds the clear password, and the mask character alone keeps it off the screen.
    EXPECT_EQ(SendDlgItemMessageW(dialog_, EVT_ID_PASSWORD, EM_GETPASSWORDCHAR, 0, 0), '*');
}

TEST_F(EvtCredentials, ADoubleBytePasswordWhoseScrambledFormDoesNotFitIsRefused)
{
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    // Full-width digits, two bytes each: six make 12 bytes, whose scrambled
    // form fills the 34-byte setting; seven would need 42.
    std::string six;
    for (int i = 0; i < 6; i++)
        six += "\xEF\xBC\x91";
    const CredentialFieldRule *rule = evt_FindCredentialRule(EVT_ID_PASSWORD);
    ASSERT_NE(rule, nullptr);
    WCHAR *stored = nullptr;
    EXPECT_EQ(evt_CheckCredentialText(&prompt_, rule, (LPCWSTR)W(six).c_str(), 1, &stored), EVT_CREDENTIAL_VALID);
    GlobalFree(stored);
    // The pointer still has the address just freed, so finding null afterwards shows that a
    // refused check clears its output. A valid check hands over an allocation that the caller
    // frees.
    EXPECT_EQ(evt_CheckCredentialText(&prompt_, rule, (LPCWSTR)W(six + "\xEF\xBC\x91").c_str(), 1, &stored),
              EVT_CREDENTIAL_TOO_LONG);
    EXPECT_EQ(stored, nullptr);
    Open();
    // Eight digits are typed and the last two are undone, so both field and setting end with six.
    Act("type 1347 " + six + "\xEF\xBC\x92\xEF\xBC\x93");
    EXPECT_EQ(Shown(EVT_ID_PASSWORD), W(six));
    EXPECT_EQ(Clear(ITEM_ACCOUNT_OWNER_PASSWORD), W(six));
    ASSERT_TRUE(plt_SetSetting("acp", "1252"));
}

TEST_F(EvtCredentials, ResetSwitchAndMasksFollowTheAccountMode)
{
    struct Case {
        const char *name;
        DWORD accountMode;
        WORD keep;          // the switch set to 0
        bool reset;         // the fields open at their defaults
        WORD mask;          // the mask set to 1 (0: none)
        bool identity, second, third;  // masked fields
    };
    // The account mode decides which keep switch counts: 5168 when it is 1, 5169 when it is 0. A
    // switch at 0 opens the fields empty. With mode 0 all three fields are masked, even though
    // both special masks are 0 in those rows.
    const Case cases[] = {
        {"flag 1 reads 5168", 1, ITEM_CREDENTIALS_KEEP_ACCOUNT, true, 0, false, false, false},
        {"flag 1 ignores 5169", 1, ITEM_CREDENTIALS_KEEP, false, 0, false, false, false},
        {"account mode reads 5169", 0, ITEM_CREDENTIALS_KEEP, true, 0, true, true, true},
        {"account mode ignores 5168", 0, ITEM_CREDENTIALS_KEEP_ACCOUNT, false, 0, true, true, true},
        {"5170 masks both identities", 1, 0, false, ITEM_CREDENTIALS_MASK_IDS, true, true, false},
        {"5172 masks the third field", 1, 0, false, ITEM_CREDENTIALS_MASK_THIRD, false, false, true},
    };
    for (const Case &c : cases) {
        // Only the switch named by the case becomes 0; a case with 0 there leaves both at 1, so
        // nothing is reset.
        for (WORD item : {ITEM_CREDENTIALS_KEEP_ACCOUNT, ITEM_CREDENTIALS_KEEP})
            PutNumber(item, ITEM_TYPE_FLAG, item == c.keep ? 0 : 1);
        for (WORD item : {ITEM_CREDENTIALS_MASK_IDS, ITEM_CREDENTIALS_MASK_THIRD})
            PutNumber(item, ITEM_TYPE_FLAG, item == c.mask ? 1 : 0);
        // On in every case, yet the rows with account mode 1 and no special mask expect plain
        // fields: this mask has effect only in mode 0.
        PutNumber(ITEM_CREDENTIALS_MASK, ITEM_TYPE_FLAG, 1);
        Put(ITEM_ACCOUNT_OWNER_NAME, u"erin");
        Put(ITEM_ACCOUNT_OWNER_EXTRA, u"Sales");
        Put(ITEM_ACCOUNT_SECOND_ID, u"acct");
        prompt_.accountMode = c.accountMode;
        Open();
        EXPECT_EQ(Shown(EVT_ID_IDENTITY), c.reset ? u"" : u"erin") << c.name;
        // Read from the setting, not the field: the reset is written to the settings as soon as
        // the prompt opens.
        EXPECT_EQ(Stored(ITEM_ACCOUNT_SECOND_ID), c.reset ? u"" : u"acct") << c.name;
        EXPECT_EQ(Shown(EVT_ID_THIRD), c.reset ? u"" : u"Sales") << c.name;
        auto masked = [&](INT id) { return SendDlgItemMessageW(dialog_, id, EM_GETPASSWORDCHAR, 0, 0) == '*'; };
        EXPECT_EQ(masked(EVT_ID_IDENTITY), c.identity) << c.name;
        EXPECT_EQ(masked(EVT_ID_SECOND_ID), c.second) << c.name;
        EXPECT_EQ(masked(EVT_ID_THIRD), c.third) << c.name;
        DestroyWindow(dialog_);
        dialog_ = nullptr;
    }
}

TEST_F(EvtCredentials, OkAndTheSecondPasswordFollowTheIdentity)
{
    PutNumber(ITEM_OWNER_FROM_INPUT, ITEM_TYPE_BYTE, 1);
    Open();
    // The second group's id is empty at this point, which keeps both its password and OK disabled;
    // one typed character enables them.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, EVT_ID_OK_BUTTON)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, EVT_ID_SECOND_PASSWORD)));
    Act("type 3531 a");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, EVT_ID_OK_BUTTON)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, EVT_ID_SECOND_PASSWORD)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, EVT_ID_SECOND_PASSWORD_LABEL)));
    Act("check 3552");
    EXPECT_EQ(Number(ITEM_OWNER_FROM_INPUT), 0);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog_, EVT_ID_IDENTITY)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog_, EVT_ID_SECOND_PASSWORD)));
    // Switching groups judges OK again by the identity of the group now shown, which is still
    // empty here, although the other group has one.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, EVT_ID_OK_BUTTON)));
}

TEST_F(EvtCredentials, HelpGoesToTheDriversHelpFile)
{
    for (const char *file : {"brenna.chm", "brenna.hlp", "brenna.txt"})
        ASSERT_TRUE(brtest::WriteDriverFile(file, "help"));
    struct Case {
        const char16_t *help;
        std::vector<std::string> calls;  // "kind command data-or-pairs"
    };
    // Control id and help topic, in pairs. The whole table goes with the help and context actions,
    // not just the pair of the control asked about, while the help button passes a single topic.
    const std::string pairs = "3552,42710 3553,42720 1299,40080 1343,40080 1300,40090 1347,40090 3522,42530 "
                              "3523,42530 3529,42580 3531,42580 3530,42590 3532,42590 1092,1520 1091,1530 "
                              "1090,1540 1341,7777";
    // One call for each help action of the script, in order: click 1341, help 1343, context 3552.
    // The extension of the driver's help file selects the help system, and an unknown one makes no
    // call at all.
    const Case cases[] = {
        {u"brenna.hlp", {"winhelp 1 42730", "winhelp 12 " + pairs, "winhelp 10 " + pairs}},
        {u"brenna.chm", {"htmlhelp 15 42730", "htmlhelp 17 " + pairs, "htmlhelp 16 " + pairs}},
        {u"brenna.txt", {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case installs its own driver and printer, so the names are numbered to keep them
        // apart.
        std::u16string name = u"brenna help " + W(std::to_string(n)), printerName = u"Helped " + W(std::to_string(n));
        n++;
        // The driver structure holds only pointers, so these strings have to live until
        // AddPrinterDriverW has returned.
        std::u16string driver = u"brennagr.dll", data = u"brc5150.ddd", config = u"brennaui.dll", help = c.help;
        DRIVER_INFO_3W info = {};
        info.cVersion = 3;
        info.pName = (LPWSTR)name.c_str();
        info.pDriverPath = (LPWSTR)driver.c_str();
        info.pDataFile = (LPWSTR)data.c_str();
        info.pConfigFile = (LPWSTR)config.c_str();
        info.pHelpFile = (LPWSTR)help.c_str();
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, (LPBYTE)&info)) << GetLastError();
        ASSERT_TRUE(plt_AddTestPrinter(printerName, name, data));
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW((LPWSTR)printerName.c_str(), &printer, nullptr));
        prompt_.printer = printer;
        // The list of desktop calls keeps growing, so only entries added after this point belong
        // to the case.
        size_t before = plt_DesktopCalls().size();
        EXPECT_EQ(Run("click 1341\nhelp 1343\ncontext 3552\nclick 1091\nbox ok\n"), 0);
        std::vector<std::string> calls;
        std::vector<PltDesktopCall> all = plt_DesktopCalls();
        for (size_t i = before; i < all.size(); i++)
            if (all[i].kind == "winhelp" || all[i].kind == "htmlhelp")
                calls.push_back(all[i].kind + " " + all[i]["command"] + " " +
                                (all[i]["pairs"].empty() ? all[i]["data"] : all[i]["pairs"]));
        EXPECT_EQ(calls, c.calls) << U8(c.help);
        // The prompt gets its usual printer back before the handle is closed, so it never keeps a
        // closed one.
        prompt_.printer = world_.Printer();
        ClosePrinter(printer);
    }
}

TEST_F(EvtCredentials, TheModelsLengthOptionsAreTheLimits)
{
    struct Case {
        WORD item;
        INT minimum, maximum;
    };
    const Case cases[] = {
        {ITEM_ACCOUNT_OWNER_NAME, 1, 32}, {ITEM_ACCOUNT_OWNER_PASSWORD, 0, 24}, {ITEM_ACCOUNT_OWNER_EXTRA, 0, 32},
        {ITEM_ACCOUNT_SECOND_ID, 1, 24},  {ITEM_ACCOUNT_SECOND_PASSWORD, 4, 24},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows that both limits are written; with 0, a minimum of 0 would look
        // right even if it had been left alone.
        INT minimum = -1, maximum = -1;
        EXPECT_EQ(evt_GetCredentialLengthLimits(prompt_.model, c.item, &minimum, &maximum), 1) << c.item;
        EXPECT_EQ(minimum, c.minimum) << c.item;
        EXPECT_EQ(maximum, c.maximum) << c.item;
    }
    INT minimum = 0, maximum = 0;
    // A feature without length options, and no model.
    EXPECT_EQ(evt_GetCredentialLengthLimits(prompt_.model, ITEM_DM_ORIENTATION, &minimum, &maximum), 0);
    EXPECT_EQ(evt_GetCredentialLengthLimits(nullptr, ITEM_ACCOUNT_OWNER_NAME, &minimum, &maximum), 0);
}

TEST_F(EvtCredentials, APromptWithoutModelOrTemplateIsNotShown)
{
    // A copy loses its model, so that prompt_ stays complete for the last call, where only the
    // forced dialog failure can cause the -1. That value keeps "not shown" apart from 0 for Cancel
    // and 1 for OK.
    CredentialsPrompt none = prompt_;
    none.model = nullptr;
    EXPECT_EQ(evt_RunCredentialsPrompt(Owner(), &none), -1);
    EXPECT_EQ(evt_RunCredentialsPrompt(Owner(), nullptr), -1);
    plt_FailUserCall(PLT_USER_DIALOG_BOX, 1, ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(evt_RunCredentialsPrompt(Owner(), &prompt_), -1);
}

} // namespace
