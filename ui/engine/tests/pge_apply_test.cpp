// Apply, reset and the sheet-open warnings on the three-tab fixture sheet,
// driven by a user's script through "compstui.dll".
#include "pge_tabs_testing.h"

#include "plt/user.h"
#include "ui_warning.h"

#include <gtest/gtest.h>

namespace {

using namespace tabtest;

// Control ids are kept as text because a script is one string of lines, and the tests build it by
// joining these pieces.
const std::string kNumber = std::to_string(pgetest::ID_NUMBER);
const std::string kOpen = "dialog " + std::to_string(kTemplate) + "\n";

// The trailing newline ends the script line, so pieces can be joined with plus; Type("0") gives
// "type", the number field's id and "0" on one line.
std::string Type(const std::string &text)
{
    return "type " + kNumber + " " + text + "\n";
}

// The user chooses the orientation at position n of the list.
std::string Orient(int n)
{
    // Positions count from 0. In the cases below Orient(0) stores portrait and Orient(1)
    // landscape.
    return "select " + std::to_string(pgetest::ID_COMBO) + " #" + std::to_string(n) + "\n";
}

// The texts of the boxes shown since the log was cleared.
std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const PltMessageBox &box : plt_MessageBoxLog())
        texts.push_back(brtest::U8(box.text));
    return texts;
}

// Remembers the copies and orientation the fresh session starts with, so a test can tell an
// untouched setting from a stored one.
class ApplyTest : public TabSheetFixture {
protected:
    void SetUp() override
    {
        TabSheetFixture::SetUp();
        // Cleared after the base set-up, so BoxTexts() answers for the test's own run alone.
        plt_ClearMessageBoxLog();
        copies_ = CurrentNumber(Session(), ITEM_DM_COPIES);
        orientation_ = CurrentNumber(Session(), ITEM_DM_ORIENTATION);
    }
    INT copies_ = 0;
    INT orientation_ = 0;
};

// Each case lists what the pages reported and what was stored at each report. The two lists have
// equal length, so an Apply followed by an OK that stores again gives two entries in both.
TEST_F(ApplyTest, OkApplyAndCancelReportAndStoreAsTheUserMeantThem)
{
    struct Case {
        const char *name;
        std::string script;
        LONG result;                  // the sheet's result
        std::vector<LONG_PTR> results;  // each result the pages reported
        std::vector<INT> stored;      // the orientation of each store
    };
    // The table is built once, from the first set-up's orientation_. The expected value of the
    // first case therefore relies on each later set-up starting from the same orientation.
    const std::vector<Case> cases = {
        {"OK on three tabs stores once", kOpen + "page 1\npage 2\nok\n", CPSUI_OK, {CPSUI_OK}, {orientation_}},
        {"a choice stored by OK", kOpen + Orient(1) + "ok\n", CPSUI_OK, {CPSUI_OK}, {DMORIENT_LANDSCAPE}},
        {"Cancel after Apply still reports OK", kOpen + Orient(1) + "apply\ncancel\n", CPSUI_OK, {CPSUI_OK},
         {DMORIENT_LANDSCAPE}},
        {"Cancel after Apply and another tab reports OK again over the applied settings",
         kOpen + Orient(1) + "apply\npage 1\ncancel\n", CPSUI_OK, {CPSUI_OK, CPSUI_OK},
         {DMORIENT_LANDSCAPE, DMORIENT_LANDSCAPE}},
        {"a change after Apply is stored by OK", kOpen + Orient(1) + "apply\n" + Orient(0) + "ok\n", CPSUI_OK,
         {CPSUI_OK, CPSUI_OK}, {DMORIENT_LANDSCAPE, DMORIENT_PORTRAIT}},
        {"Cancel alone reports nothing", kOpen + Orient(1) + "cancel\n", CPSUI_CANCEL, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp and will run TearDown after the body. Tearing down
        // first and setting up again keeps the calls paired and gives each case an unchanged
        // session.
        TearDown();
        SetUp();
        // A value that is no sheet result, so a run that leaves it unwritten fails the comparison
        // below.
        DWORD result = 0xdead;
        EXPECT_EQ(RunSheet(c.script, &result), CPSUI_OK);
        EXPECT_EQ((LONG)result, c.result);
        EXPECT_EQ(Tabs().results, c.results);
        EXPECT_EQ(Tabs().stored, c.stored);
        // A flag and not a count: it is 1 after two reports as well as after one.
        EXPECT_EQ(Sheet()->applied, c.results.empty() ? 0 : 1);
        // A line left over would mean the sheet closed before the script was through.
        EXPECT_TRUE(plt_PendingScriptLines().empty());
        EXPECT_TRUE(BoxTexts().empty());
    }
}

TEST_F(ApplyTest, RefusedValueKeepsThePageAndItsUnit)
{
    // The user switched the unit on the page before pressing Apply.
    WORD other = pge_GetMeasureSystem(Sheet()) == PGE_UNIT_MM ? PGE_UNIT_INCH : PGE_UNIT_MM;
    // The hook changes the unit while the page is being left, inside the Apply that is then
    // refused. The unit must survive that refusal although the typed number does not.
    Tabs().onLeave = [&] { pge_SetUnit(Sheet(), other); };
    DWORD result = 0;
    // The refused Apply shows the stored number again, so a second Apply goes through.
    EXPECT_EQ(RunSheet(kOpen + Type("0") + "apply\ncancel\n", &result), CPSUI_OK);
    // Cancel answers cancel here because the refused Apply reported nothing; after a successful
    // Apply the same button answers OK.
    EXPECT_EQ(result, (DWORD)CPSUI_CANCEL);
    EXPECT_TRUE(Tabs().stored.empty());
    EXPECT_TRUE(Tabs().results.empty());
    EXPECT_EQ(pge_GetCurrentPage(Sheet()), kTabs[0]);
    EXPECT_EQ(pge_GetMeasureSystem(Sheet()), other);
    EXPECT_EQ(CurrentNumber(Session(), ITEM_DM_COPIES), copies_);
}

TEST_F(ApplyTest, SettingsThatCannotBePreparedKeepTheSheetOpenWithNothingStored)
{
    struct Case {
        const char *name;
        std::function<void(SettingsSession *)> spoil;  // before the sheet opens
        bool dropLibrary;                         // the settings library goes when the tab is left
    };
    const std::vector<Case> cases = {
        {"item 1339 unreadable", nullptr, true},
        {"a paper neither the model nor the forms know fails the first sync step",
         [](SettingsSession *s) {
             // This setter answers 0 for success. A fatal assertion inside the lambda leaves the
             // lambda alone, so the case would still go on to run the sheet.
             ASSERT_EQ(itm_SetTypedValue(s->current.document, s->current.device, ITEM_DM_PAPER_SIZE,
                                         ITEM_TYPE_SHORT, 30000),
                       0);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.spoil)
            c.spoil(Session());
        // Counts the references the hook gives up, so exactly as many can be taken back after the
        // run. If the hook runs again on the second OK, it finds none left and the count stays
        // right.
        WORD dropped = 0;
        if (c.dropLibrary)
            Tabs().onLeave = [&] {
                while (itm_SettingsLibraryReferences()) {
                    itm_UnloadSettingsLibrary();
                    ++dropped;
                }
            };
        DWORD result = 0;
        // OK twice: each time a box says so and the sheet stays; then Cancel.
        EXPECT_EQ(RunSheet(kOpen + Orient(1) + "ok\nbox ok\nok\nbox ok\ncancel\n", &result), CPSUI_OK);
        // One load for each dropped reference. This comes before the checks because the fatal one
        // below could leave the test with the library still gone.
        for (; dropped; --dropped)
            itm_LoadSettingsLibrary(pgetest::PageWorld::FakeModule());
        EXPECT_EQ(result, (DWORD)CPSUI_CANCEL);
        EXPECT_TRUE(Tabs().results.empty());
        EXPECT_TRUE(Tabs().stored.empty());
        EXPECT_EQ(Sheet()->applied, 0);
        std::vector<std::string> boxes = BoxTexts();
        // Fatal, because the next two lines index both entries.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], "The settings could not be saved. Check the printer and try again.");
        EXPECT_EQ(boxes[1], boxes[0]);
        EXPECT_TRUE(plt_PendingScriptLines().empty());
    }
}

// A pair of two texts as the sheet-open checks leave it.
WarningPair *MakePair(const char16_t *first, const char16_t *second)
{
    // GPTR zeroes the block, so a text passed as null leaves its slot null, which reads as no
    // warning. The pair and each text are separate blocks, and ui_FreeWarningPair takes the pair.
    WarningPair *pair = (WarningPair *)GlobalAlloc(GPTR, sizeof(WarningPair));
    const char16_t *texts[2] = {first, second};
    for (INT i = 0; i < 2; ++i) {
        if (!texts[i])
            continue;
        // The length leaves out the terminator, so one is added: "first" needs 6 units, which is
        // 12 bytes.
        SIZE_T bytes = (std::char_traits<char16_t>::length(texts[i]) + 1) * sizeof(WCHAR);
        pair->texts[i] = (WCHAR *)GlobalAlloc(GPTR, bytes);
        std::memcpy(pair->texts[i], texts[i], bytes);
    }
    return pair;
}

// The sheet as the user sees it at each "picture" line; nothing is written.
bool SeePicture(const std::string &, const PltPicture &, std::string *)
{
    return true;
}

TEST_F(ApplyTest, TwoWarningsShowInTwoBoxesAtTheFirstPaintAndNeverAgain)
{
    plt_SetPictureWriter(SeePicture);
    Sheet()->warnings = MakePair(u"The paper was changed.", u"The poster does not fit.");
    DWORD result = 0;
    // Any further box would be unscripted and fail the test.
    EXPECT_EQ(RunSheet(kOpen + "picture first\nbox ok\nbox ok\npicture again\npage 1\npicture tab\npage 2\n"
                                "picture last\ncancel\n",
                       &result),
              CPSUI_OK);
    // The writer was set through a global call and outlives the sheet, so it is taken out again
    // for later tests.
    plt_SetPictureWriter(nullptr);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The paper was changed.", "The poster does not fit."}));
    for (const PltMessageBox &box : plt_MessageBoxLog()) {
        EXPECT_EQ(brtest::U8(box.caption), "Printer Settings");
        // The type also carries the button bits, so the icon is tested as a mask.
        EXPECT_TRUE(box.type & MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(Sheet()->warnings, nullptr);
    EXPECT_TRUE(plt_PendingScriptLines().empty());
}

TEST(WarningPairTest, TextsBySlotAndFreeing)
{
    WarningPair *pair = MakePair(u"first", nullptr);
    // The error separates an empty slot from a bad index. Slot 1 of this pair is null with error
    // 0, while 2 and -1 give error 1. A null pair has no texts, yet index 2 is still an error
    // there.
    struct Case {
        const WarningPair *pair;
        INT index;
        const char *text;  // null: none
        INT error;
    } cases[] = {
        {pair, 0, "first", 0}, {pair, 1, nullptr, 0}, {pair, 2, nullptr, 1},
        {pair, -1, nullptr, 1}, {nullptr, 0, nullptr, 0}, {nullptr, 2, nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        // Neither 0 nor 1, so both outcomes must be written by the call.
        INT error = 7;
        WCHAR *text = ui_GetWarningText(c.pair, c.index, &error);
        EXPECT_EQ(error, c.error);
        if (c.text)
            EXPECT_EQ(brtest::U8(text), c.text);
        else
            EXPECT_EQ(text, nullptr);
    }
    // Takes the address of the pointer and sets it to null, which makes the second call harmless;
    // a null address is accepted too.
    EXPECT_EQ(ui_FreeWarningPair(&pair), 1);
    EXPECT_EQ(pair, nullptr);
    EXPECT_EQ(ui_FreeWarningPair(&pair), 1);
    EXPECT_EQ(ui_FreeWarningPair(nullptr), 1);
}

} // namespace
