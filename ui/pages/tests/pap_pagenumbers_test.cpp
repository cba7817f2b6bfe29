// The page-number dialogs as a user meets them, opened from the paper-source
// tab: lists typed into the edit of pages 37 and 48, the messages of refused
// lists (one a commit), the stored list shown again, a write refused half-way,
// and page 38's radio pair titled for the setting 448 chooses.
#include "pages/tests/pap_testing.h"

#include "pages/pap.h"

#include "plt/root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bastests::g_looks;

// One message covers wrong characters, numbers out of range and an empty list; duplicates and too
// many numbers have their own.
const char16_t kBadList[] = u"Type page numbers from 1 to 9999, separated by commas.";
const char16_t kTwice[] = u"Each page number may be given only once.";
const char16_t kTooMany[] = u"At most 20 page numbers can be given.";
// The capability bit that gives the model page lists of mode 1.
const DWORD kPageListOption = 0x8000000u;
// Bit 38 of the model options (bit 6 of the second word): the second kind of page list, mode 2.
const DWORD kPageListKindOption = 0x40u;

std::string Text(const std::string &look, int id)
{
    auto found = g_looks.find(look);
    if (found == g_looks.end() || !found->second.controls.count(id))
        return "?";
    return brtest::U8(found->second.controls[id].text);
}

// Here the second argument is the last number, inclusive: Numbers(21, 35) gives fifteen numbers.
std::string Numbers(int from, int to)
{
    std::string text;
    for (int n = from; n <= to; ++n)
        text += (text.empty() ? "" : ",") + std::to_string(n);
    return text;
}

// Has no SetUp of its own: each test installs the model itself, because some need other
// capabilities.
class PageNumbersTest : public paptests::SubDialogFixture {
protected:
    void TearDown() override
    {
        // Clears the fault a test may have armed, so that it cannot refuse writes in the next one.
        // Tests with several cases call this between them.
        plt_SetSetting("brennamod_fault", "");
        pge_FreeSettingsCopy(&after_);
        SubDialogFixture::TearDown();
    }
    // Page 37 or 48 is opened with the given numbers already in the settings. Entries past the end
    // of stored are left as the settings have them.
    INT_PTR Run(INT page, const std::string &script, const std::vector<WORD> &stored = {},
                const std::function<void()> &armed = {})
    {
        pge_FreeSettingsCopy(&after_);
        auto prepare = [&](SettingsCopy &settings) {
            for (size_t i = 0; i < stored.size(); ++i)
                itm_SetTypedValue(settings.document, settings.device, (WORD)(PAP_PAGE_LIST_FIRST + i), ITEM_TYPE_WORD,
                                  stored[i]);
        };
        return OpenFromTab(page, script, false, &after_, PGE_UNIT_MM, prepare, armed);
    }
    // The twenty settings the dialog left.
    std::vector<WORD> List()
    {
        std::vector<WORD> list;
        // Reads all twenty, not just up to the first 0, so numbers after a gap are compared too.
        for (WORD i = 0; i < PAP_PAGE_LIST_COUNT; ++i)
            list.push_back((WORD)itm_GetTypedValue(after_.document, after_.device, (WORD)(PAP_PAGE_LIST_FIRST + i),
                                                   ITEM_TYPE_WORD));
        return list;
    }
    // Brings an expected list to the full twenty entries, as List returns them.
    static std::vector<WORD> Padded(std::vector<WORD> numbers)
    {
        numbers.resize(PAP_PAGE_LIST_COUNT, 0);
        return numbers;
    }

    SettingsCopy after_ = {};
};

TEST_F(PageNumbersTest, AnAcceptedListIsStoredInOrderAndShownAgainAsTyped)
{
    struct Case {
        const char *typed;
        std::vector<WORD> stored;
        const char *shown;
    };
    std::vector<WORD> twenty;
    for (WORD n = 1; n <= 20; ++n)
        twenty.push_back(n);
    const Case cases[] = {
        {"1,3,5", {1, 3, 5}, "1,3,5"},
        {",,2,,7,", {2, 7}, "2,7"},
        {"3,3", {3, 3}, "3,3"},  // page-list mode 0 takes a number twice
        {"12,9999,1", {12, 9999, 1}, "12,9999,1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        TearDown();
        SetUp();
        Install("brc5150");
        ASSERT_EQ(Run(37, std::string("type 1632 ") + c.typed + "\ntab\nclick 1092\n"), CTL_ACTION_OK);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(List(), Padded(c.stored));
        // This opening does not continue from the last one; the numbers are put into its settings
        // again, and Cancel leaves them as they are.
        ASSERT_EQ(Run(37, "picture again\nclick 1091\n", c.stored), CTL_ACTION_CANCEL);
        EXPECT_EQ(Text("again", 1632), c.shown);
    }
    TearDown();
    SetUp();
    Install("brc5150");
    // Page 48 fills the same twenty settings as page 37, here all of them, so no closing 0 is
    // left.
    ASSERT_EQ(Run(48, "type 1632 " + Numbers(1, 20) + "\ntab\nclick 1092\n"), CTL_ACTION_OK);
    EXPECT_EQ(List(), twenty);
}

TEST_F(PageNumbersTest, PageListMode2TakesANumberTwiceAsMode0Does)
{
    // The capability alone would give mode 1, which refuses a number given twice. The option bit
    // added below turns it into mode 2.
    Install("brc5150", bastests::SampleCapabilities("brc5150") | kPageListOption);
    CapabilitySet options = {};
    ASSERT_TRUE(bastests::ReadModelOptions("brc5150", &options));
    // Bit 38 is in the second 32-bit word: 38 - 32 = 6, and 1 << 6 is 0x40. The other options are
    // kept as read.
    options.words[1] |= kPageListKindOption;
    ASSERT_TRUE(bastests::PatchModelOptions("brc5150", options));
    ASSERT_EQ(Run(37, "type 1632 3,3,7\ntab\nclick 1092\n"), CTL_ACTION_OK);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(List(), Padded({3, 3, 7}));
    ASSERT_EQ(Run(37, "picture again\nclick 1091\n", {3, 3, 7}), CTL_ACTION_CANCEL);
    EXPECT_EQ(Text("again", 1632), "3,3,7");
}

TEST_F(PageNumbersTest, ARefusedListIsSaidOnceACommitAndKeepsTheStoredOne)
{
    struct Case {
        const char *name;
        DWORD capabilities;
        std::string typed;
        const char16_t *box;
    };
    const DWORD plain = bastests::SampleCapabilities("brc5150");
    // The plain model has page-list mode 0, so only the last case needs the capability. 0000000012
    // is a valid 12 by value and is refused for having ten digits.
    const Case cases[] = {
        {"a twenty-first number", plain, Numbers(1, 21), kTooMany},
        {"ten digits within the range", plain, "1,0000000012", kBadList},
        {"a number above the range", plain, "10000", kBadList},
        {"a letter", plain, "1,a", kBadList},
        {"a number twice in page-list mode 1", plain | kPageListOption, "3,3", kTwice},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Install("brc5150", c.capabilities);
        // Leaving the edit commits once; OK commits again; Cancel leaves the dialog.
        ASSERT_EQ(Run(37, "type 1632 " + c.typed + "\ntab\nbox ok\nclick 1092\nbox ok\nclick 1091\n", {4, 8}),
                  CTL_ACTION_CANCEL);
        // Two commits, two boxes: a second message for the same commit would make the list longer
        // and fail here.
        EXPECT_EQ(Boxes(), (std::vector<std::u16string>{c.box, c.box}));
        EXPECT_EQ(List(), Padded({4, 8}));
    }
}

// The parser accepts an empty text, so this refusal is the dialog's own rule.
TEST_F(PageNumbersTest, LeavingWithAnEmptyListIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(Install("brc5150"));
    // The script has no tab, so OK is the only commit and one box is expected. The edit stays
    // empty afterwards and is not filled with the stored 5 again.
    ASSERT_EQ(Run(37, "type 1632 \nkey delete\nclick 1092\nbox ok\npicture kept\nclick 1091\n", {5}),
              CTL_ACTION_CANCEL);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{kBadList});
    EXPECT_EQ(Text("kept", 1632), "");
    EXPECT_EQ(List(), Padded({5}));
}

TEST_F(PageNumbersTest, AStoredListShowsUpToItsFirstGap)
{
    struct Case {
        std::vector<WORD> stored;
        const char *shown;
    };
    // Saving from the shown text would lose the 9 in the first case and move 5 and 6 one place
    // forward in the second.
    const Case cases[] = {{{4, 0, 9}, "4"}, {{0, 5, 6}, "5,6"}, {{7}, "7"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        TearDown();
        SetUp();
        Install("brc5150");
        ASSERT_EQ(Run(37, "picture shown\nclick 1092\n", c.stored), CTL_ACTION_OK);
        EXPECT_EQ(Text("shown", 1632), c.shown);
        // OK with the list unchanged keeps the stored numbers, the 9 after the gap too.
        EXPECT_EQ(List(), Padded(c.stored));
    }
}

TEST_F(PageNumbersTest, AWriteRefusedAtTheTwelfthSettingLeavesAllTwenty)
{
    ASSERT_NO_FATAL_FAILURE(Install("brc5150"));
    // Index 11 is the twelfth setting. It is armed as the dialog opens, so the numbers put in
    // beforehand are not affected.
    auto arm = [] { plt_SetSetting("brennamod_fault", "set:" + std::to_string(PAP_PAGE_LIST_FIRST + 11)); };
    // Fifteen numbers are typed so that the list reaches past the twelfth setting. Eleven could be
    // written before the refusal, and they must be put back to 7, 8, 9 and zeros; the dialog still
    // closes with OK.
    ASSERT_EQ(Run(37, "type 1632 " + Numbers(21, 35) + "\ntab\nclick 1092\n", {7, 8, 9}, arm), CTL_ACTION_OK);
    plt_SetSetting("brennamod_fault", "");
    EXPECT_EQ(List(), Padded({7, 8, 9}));
}

// Choices 0 and 1 connect the radio pair to setting 449, choices 2 to 4 to setting 450; the titles
// and the setting written must change together.
TEST_F(PageNumbersTest, Page38TitlesItsRadioPairForTheSettingOf448)
{
    struct Case {
        BYTE choice;
        const char *item;
        const char *first;
        const char *second;
    };
    const Case cases[] = {
        {0, "Along the edge", "Left to the edge", "Right to the centre"},
        {1, "Along the edge", "Left to the edge", "Right to the centre"},
        {2, "Across the edge", "Up reading up", "Down reading down"},
        {3, "Across the edge", "Up reading up", "Down reading down"},
        {4, "Across the edge", "Up reading up", "Down reading down"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        TearDown();
        SetUp();
        Install("brc5150");
        // Choice 0 selects nothing and tests the pair as the dialog opens with it.
        std::string pick = c.choice ? "select 1768 #" + std::to_string(c.choice) + "\n" : "";
        // The second radio button sets the second option of the pair's setting, not the other's.
        ASSERT_EQ(OpenFromTab(38, pick + "picture shown\nclick 1774\nclick 1092\n", false, &after_), CTL_ACTION_OK);
        EXPECT_EQ(Text("shown", 1772), c.item);
        EXPECT_EQ(Text("shown", 1773), c.first);
        EXPECT_EQ(Text("shown", 1774), c.second);
        bool along = c.choice <= 1;
        // Both settings are checked: a click that wrote to the wrong one, or to both, would fail
        // one of the two lines.
        EXPECT_EQ(itm_GetTypedValue(after_.document, after_.device, 449, ITEM_TYPE_BYTE), along ? 1u : 0u);
        EXPECT_EQ(itm_GetTypedValue(after_.document, after_.device, 450, ITEM_TYPE_BYTE), along ? 0u : 1u);
    }
}

}  // namespace

namespace {

// In a double-byte code page a full-width digit takes two bytes: the keystroke
// that would make the text 100 bytes long is undone, the last accepted text kept.
TEST_F(PageNumbersTest, AKeystrokePastNinetyNineBytesIsUndone)
{
    ASSERT_NO_FATAL_FAILURE(Install("brc5150"));
    // The code page must be in force before the dialog opens, since the limit is counted in its
    // bytes.
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    std::string wide;
    for (int i = 0; i < 50; ++i)
        wide += "\xEF\xBC\x91";  // U+FF11, a full-width 1
    INT_PTR answer = Run(37, "type 1632 " + wide + "\npicture typed\nclick 1091\n", {6});
    // Reset before the assertion, because a failure there ends the test and TearDown does not
    // restore the code page.
    plt_SetSetting("acp", "");
    ASSERT_EQ(answer, CTL_ACTION_CANCEL);
    // Converted to UTF-16 so that size() counts characters: 49 of them take 98 bytes in the code
    // page, and the fiftieth would make 100.
    EXPECT_EQ(brtest::W(Text("typed", 1632)).size(), 49u);
    EXPECT_EQ(List(), Padded({6}));
}

}  // namespace
