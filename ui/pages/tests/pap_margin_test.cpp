// The paper-margins dialog as a user meets it: opened from the Basic tab,
// margins typed and stepped in millimetres and inches, the refusals it says,
// the margins shown while per-paper margins are off, and what OK stores at
// user and at printer level, also when a write fails half-way.
#include "pages/tests/pap_testing.h"

#include "pages/pap_margin.h"

#include "plt/registry.h"
#include "sto_margin.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using bastests::g_looks;

// Paper ids of the sample's margin papers (setting 1824's options).
const WORD kA3 = 8, kA4 = 9, kLetter = 1, kA5 = 11, kLegal = 5;
// The five papers the dialog lists. A save stores one margin set for each, so a printer table
// written by the dialog has five entries whichever paper was edited; kStale stays out of this
// array on purpose.
const WORD kPapers[] = {kA3, kA4, kLetter, kA5, kLegal};
// A paper the dialog does not list, left in a store by an older save.
const WORD kStale = 20;
// Margins are stored in tenths of a millimetre: 46 shows as "4.6" in millimetres and, as 46 / 254
// = 0.181, as "0.18" in inches.
const MarginSet kDefaults = {{46, 46, 46, 46}};

// Gives "?" when the script took no picture of that name or the picture lacks the control, so a
// wrong look or id fails the comparison and does not pass for an empty text.
std::string Text(const std::string &look, int id)
{
    auto found = g_looks.find(look);
    if (found == g_looks.end() || !found->second.controls.count(id))
        return "?";
    return brtest::U8(found->second.controls[id].text);
}

// Holds a model session beside the dialog, so the tests read and write the margin store through
// the sto_ functions and not through what the dialog shows.
class PaperMarginsTest : public paptests::SubDialogFixture {
protected:
    // The model has to be installed before its session can be opened, and the session gives the
    // registry path that the per-user margin calls need. An assertion failing here leaves model_
    // null or prefix_ empty.
    void SetUp() override
    {
        SubDialogFixture::SetUp();
        Install("brc5150");
        model_ = ddd_OpenSession(Printer());
        ASSERT_NE(model_, nullptr);
        // The path comes back in memory the caller frees, so it is copied into prefix_ before
        // GlobalFree.
        WCHAR *base = nullptr;
        ASSERT_EQ(ddd_GetRegistryBasePath(model_->mainFile, 0, &base), DDD_OK);
        prefix_ = (const char16_t *)base;
        GlobalFree(base);
    }
    // Also called by the tests themselves between the cases of a loop, so it must leave the
    // fixture ready for another SetUp. The write failures are disarmed first, so that one armed by
    // a case cannot reach the next; model_ may still be null when SetUp failed.
    void TearDown() override
    {
        plt_FailRegistryWrite(0, 0);
        plt_FailPrinterDataWrite(0, 0);
        pge_FreeSettingsCopy(&after_);
        if (model_)
            ddd_CloseSession(model_);
        model_ = nullptr;
        SubDialogFixture::TearDown();
    }

    // The dialog opened with the script and closed by it (OK unless the script says otherwise).
    INT_PTR Run(const std::string &script, bool printerLevel = false, DWORD unit = PGE_UNIT_MM,
                const std::function<void(SettingsCopy &)> &prepare = {}, const std::function<void()> &armed = {})
    {
        // A test may run the dialog twice; the settings of the earlier run are released before
        // OpenFromTab fills the copy again.
        pge_FreeSettingsCopy(&after_);
        return OpenFromTab(28, script, printerLevel, &after_, unit, prepare, armed);
    }

    // A paper's per-user margins in the dialog's order (portrait); false when none.
    bool UserMargins(WORD paper, MarginSet *set)
    {
        // Reading and writing use the same order argument, so edges[] has one meaning throughout:
        // edit 1666 goes to edges[0], 1676 to edges[1], 1681 to edges[2] and 1686 to edges[3].
        return sto_ReadUserPaperMarginInOrder(Printer(), model_, paper, set, (LPCWSTR)prefix_.c_str(),
                                              MARGIN_ORDER_SWAP_LAST) == MARGIN_OK;
    }
    void PutUserMargins(WORD paper, const MarginSet &set)
    {
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_EQ(sto_WriteUserPaperMarginInOrder(Printer(), model_, paper, &set, (LPCWSTR)prefix_.c_str(),
                                                  MARGIN_ORDER_SWAP_LAST),
                  MARGIN_OK);
    }
    // The printer-level table by paper, in the dialog's order.
    std::map<WORD, MarginSet> PrinterMargins()
    {
        std::map<WORD, MarginSet> out;
        PaperMarginTable *table = sto_LoadPaperMarginTable(Printer());
        // Without a stored table the loop is skipped and the map stays empty, which is how the
        // tests recognise that nothing is stored at printer level.
        for (DWORD i = 0; table && i < table->count; ++i) {
            MarginSet set;
            // The entry is looked up by its paper id and not copied, because the lookup puts the
            // edges into the dialog's order.
            sto_GetPaperMarginInOrder(Printer(), table->entries[i].paperId, &set, table, MARGIN_ORDER_SWAP_LAST);
            out[table->entries[i].paperId] = set;
        }
        sto_FreePaperMarginTable(table);
        return out;
    }
    void PutPrinterMargins(const std::map<WORD, MarginSet> &sets)
    {
        HANDLE printer = nullptr;
        // Writing printer data needs administrative access to the printer, which a handle opened
        // with default rights may lack.
        PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW((LPWSTR)bastests::kPrinter, &printer, &defaults));
        // GPTR clears the memory, so the table starts with a count of 0 and holds just the sets
        // added below. Saving replaces whatever table the printer had.
        PaperMarginTable *table = (PaperMarginTable *)GlobalAlloc(GPTR, sizeof(PaperMarginTable));
        for (const auto &s : sets)
            sto_SetPaperMargin(printer, s.first, &s.second, table, MARGIN_ORDER_SWAP_LAST);
        EXPECT_EQ(sto_SavePaperMarginTable(printer, table), MARGIN_OK);
        sto_FreePaperMarginTable(table);
        ClosePrinter(printer);
    }
    // Reads the settings the last Run left in after_, so it says something only after a Run.
    ULONGLONG After(WORD item, WORD type)
    {
        return itm_GetTypedValue(after_.document, after_.device, item, type);
    }

    // Owned by the fixture from SetUp to TearDown; null outside that span.
    ModelSession *model_ = nullptr;
    std::u16string prefix_;
    // Owned copy of the settings as the dialog left them; released by the next Run or by TearDown.
    SettingsCopy after_ = {};
};

// Compares the bytes of the whole set, so one differing edge is enough. Padding added to MarginSet
// would make equal margins compare unequal.
bool Same(const MarginSet &a, const MarginSet &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Tries the upper bound and the first step above it in both units. A refused value must leave the
// stored margin alone and also disappear from the edit.
TEST_F(PaperMarginsTest, TheRangeMessageGivesTheBoundsInTheSheetsUnit)
{
    struct Case {
        const char *name;
        DWORD unit;
        const char *typed;
        const char *box;  // "" none
        LONG stored;      // A4's left margin after OK
    };
    // The bound is 800 tenths of a millimetre. In inches, 3.15 * 254 = 800.1, which is stored as
    // 800, while 3.16 * 254 = 802.6 lies above it.
    const Case cases[] = {
        {"the maximum in millimetres", PGE_UNIT_MM, "80.0", "", 800},
        {"above it in millimetres", PGE_UNIT_MM, "80.1", "Margin left must be from 0.0 to 80.0.", 46},
        {"the maximum in inches", PGE_UNIT_INCH, "3.15", "", 800},
        {"above it in inches", PGE_UNIT_INCH, "3.16", "Margin left must be from 0.00 to 3.15.", 46},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once, so each case first closes the state before
        // it and then starts afresh; the last case is closed by the framework's own TearDown.
        TearDown();
        SetUp();
        std::string box = *c.box ? "box ok\n" : "";
        // The inch cases tick 1690 inside the dialog. Run is still called with its default unit,
        // millimetres, so the change of unit is part of what is tested.
        std::string unit = c.unit == PGE_UNIT_INCH ? "check 1690\n" : "";
        // The tab leaves the edit, and that is when the typed text is checked; the box, if one is
        // expected, must be answered before the picture is taken.
        ASSERT_EQ(Run(std::string("check 1658\nselect 1361 A4\n") + unit + "type 1666 " + c.typed + "\ntab\n" + box +
                      "picture shown\nclick 1092\n"),
                  CTL_ACTION_OK);
        std::vector<std::u16string> expected;
        if (*c.box)
            expected.push_back(brtest::W(c.box));
        // The list is empty for accepted values, so the comparison also fails on a message nobody
        // expected.
        EXPECT_EQ(Boxes(), expected);
        MarginSet set;
        ASSERT_TRUE(UserMargins(kA4, &set));
        // OK stores A4 in the refused cases too, with the 46 it had before.
        EXPECT_EQ(set.edges[0], c.stored);
        // The refused text is replaced by the stored value.
        if (*c.box) {
            EXPECT_EQ(Text("shown", 1666), c.unit == PGE_UNIT_MM ? "4.6" : "0.18");
        }
    }
}

TEST_F(PaperMarginsTest, TheRangeTextsNameTheRangeInEitherUnit)
{
    // Both pictures come from one opening, so the labels have to follow the unit box at once. The
    // upper bound changes from 80.0 to 80 / 25.4 = 3.1496, shown as 3.15; the & marks the access
    // key and is part of the text.
    ASSERT_EQ(Run("picture mm\ncheck 1690\npicture in\nclick 1092\n"), CTL_ACTION_OK);
    EXPECT_EQ(Text("mm", 1665), "Margin &left (0.0 - 80.0 mm):");
    EXPECT_EQ(Text("mm", 1685), "Margin &bottom (0.0 - 80.0 mm):");
    EXPECT_EQ(Text("mm", 1668), "mm");
    EXPECT_EQ(Text("in", 1675), "Ma&rgin right (0.00 - 3.15 in):");
    EXPECT_EQ(Text("in", 1688), "in");
}

TEST_F(PaperMarginsTest, AMarginThePaperHasNoRoomForIsRefusedAndTheOldOneShown)
{
    // A5 is 148 mm wide: 80 mm and 70 mm leave no room.
    ASSERT_EQ(Run("check 1658\nselect 1361 A5\ntype 1666 80\ntab\ntype 1681 70\ntab\nbox ok\npicture after\n"
                  "click 1092\n"),
              CTL_ACTION_OK);
    // One box only: the refused 70 has given way to 4.6 by the time OK checks the margins again.
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"The paper has no room for these margins."});
    EXPECT_EQ(Text("after", 1681), "4.6");
    MarginSet set;
    ASSERT_TRUE(UserMargins(kA5, &set));
    EXPECT_EQ(set.edges[0], 800);
    EXPECT_EQ(set.edges[2], 46);
}

TEST_F(PaperMarginsTest, ARefusedStepPutsTheUpDownBack)
{
    // 80 + 67.9 mm fit on A5, one step more does not.
    ASSERT_EQ(Run("check 1658\nselect 1361 A5\ntype 1666 80\ntab\ntype 1681 67.9\ntab\nspin 1682 up\nbox ok\n"
                  "picture after\nspin 1682 down\npicture down\nclick 1092\n"),
              CTL_ACTION_OK);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"The paper has no room for these margins."});
    EXPECT_EQ(Text("after", 1681), "67.9");
    // Shows that the up-down's own position was put back as well. Had it stayed at 68.0, the step
    // down would give 67.9 and not 67.8.
    EXPECT_EQ(Text("down", 1681), "67.8");
    MarginSet set;
    ASSERT_TRUE(UserMargins(kA5, &set));
    EXPECT_EQ(set.edges[2], 678);
}

// With 1658 off the edits show the model's margins, 4.2, and not the default of 4.6 kept for the
// paper, so the two sources can be told apart in the pictures.
TEST_F(PaperMarginsTest, MarginModeOffShowsTheModelsMarginsReadOnlyAndOnAgainTheWorkingOnes)
{
    // The script types 9 while 1666 is read-only. That refused step is intended, and Refusal(1666)
    // below gives its reason.
    ExpectTrouble();
    // "check" makes sure the box is ticked, while "click" toggles it: the two clicks turn the mode
    // off and on again. It must be on at the end for OK to store the working margins.
    ASSERT_EQ(Run("select 1361 A4\npicture off\ntype 1666 9\ncheck 1658\ntype 1666 12\ntab\nclick 1658\n"
                  "picture offAgain\nclick 1658\npicture on\nclick 1092\n"),
              CTL_ACTION_OK);
    EXPECT_EQ(Text("off", 1666), "4.2");
    EXPECT_EQ(Refusal(1666), "read-only");
    EXPECT_EQ(Text("offAgain", 1666), "4.2");
    // The 12 typed before the mode went off comes back, so switching must not overwrite the
    // working margins with those shown in between.
    EXPECT_EQ(Text("on", 1666), "12.0");
    MarginSet set;
    ASSERT_TRUE(UserMargins(kA4, &set));
    EXPECT_EQ(set.edges[0], 120);
}

TEST_F(PaperMarginsTest, ZeroMarginsAreShownWhileModeIsOffWhen383IsOne)
{
    struct Case {
        BYTE zeros;
        const char *shown;
    };
    // The setting changes the display only while the mode is off, 4.2 or 0.0; with the mode on
    // both cases show 4.6.
    const Case cases[] = {{0, "4.2"}, {1, "0.0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zeros);
        TearDown();
        SetUp();
        // The setting is changed before the dialog opens, because the dialog reads it from the
        // settings it is given.
        auto prepare = [&](SettingsCopy &settings) {
            itm_SetTypedValue(settings.document, settings.device, ITEM_ZERO_MARGINS, ITEM_TYPE_BYTE, c.zeros);
        };
        ASSERT_EQ(Run("select 1361 A4\npicture off\ncheck 1658\npicture on\nclick 1091\n", false, PGE_UNIT_MM, prepare),
                  CTL_ACTION_CANCEL);
        EXPECT_EQ(Text("off", 1686), c.shown);
        EXPECT_EQ(Text("on", 1686), "4.6");
    }
}

// Setting 463 records the level of the last save, 1 for the user and 0 for the printer, and with
// it where the next opening reads from.
TEST_F(PaperMarginsTest, AUserLevelSaveSets463AndTheNextOpeningReadsTheUsersValues)
{
    ASSERT_EQ(Run("check 1658\nselect 1361 Legal\ntype 1686 20\ntab\nclick 1092\n"), CTL_ACTION_OK);
    EXPECT_EQ(After(ITEM_MARGIN_LEVEL, ITEM_TYPE_BYTE), 1u);
    // A user-level save must not create a printer table.
    EXPECT_TRUE(PrinterMargins().empty());
    MarginSet set;
    ASSERT_TRUE(UserMargins(kLegal, &set));
    EXPECT_EQ(set.edges[3], 200);
    // The next opening starts from the settings that save left: 463 = 1 reads the user's values.
    auto level = [](SettingsCopy &settings) {
        itm_SetTypedValue(settings.document, settings.device, ITEM_MARGIN_LEVEL, ITEM_TYPE_BYTE, 1);
        // The margin mode must be on as well, otherwise the edits would show the model's margins
        // and say nothing about the level read.
        itm_SetTypedValue(settings.document, settings.device, ITEM_PAPER_MARGIN_MODE, ITEM_TYPE_BYTE, 1);
    };
    // Decoy values at printer level: a dialog reading the wrong store would show 9.9 in both
    // edits, not 20.0 and 4.6.
    PutPrinterMargins({{kLegal, {{99, 99, 99, 99}}}});
    ASSERT_EQ(Run("select 1361 Legal\npicture again\nclick 1091\n", false, PGE_UNIT_MM, level), CTL_ACTION_CANCEL);
    EXPECT_EQ(Text("again", 1686), "20.0");
    EXPECT_EQ(Text("again", 1666), "4.6");
}

TEST_F(PaperMarginsTest, APrinterLevelSaveWritesTheWholeTableAndSets463ToZero)
{
    // Only A3 is edited, yet all five papers must be in the table; the others get the margins the
    // dialog holds for them, here the defaults.
    ASSERT_EQ(Run("check 1658\nselect 1361 A3\ntype 1676 15\ntab\nclick 1092\n", true), CTL_ACTION_OK);
    EXPECT_EQ(After(ITEM_MARGIN_LEVEL, ITEM_TYPE_BYTE), 0u);
    std::map<WORD, MarginSet> table = PrinterMargins();
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[kA3].edges[1], 150);
    EXPECT_TRUE(Same(table[kLetter], kDefaults));
}

// Button 1090 resets the margins and also turns the margin mode off. Whether the mode is ticked
// again before OK decides between a store full of defaults and an empty one.
TEST_F(PaperMarginsTest, DefaultsAndOkReplaceTheWholeStoreAtEachLevel)
{
    // Four different values, none of them 46, so neither a left-over set nor swapped edges can
    // pass for the defaults.
    const MarginSet odd = {{11, 22, 33, 44}};
    struct Case {
        const char *name;
        bool printerLevel;
        bool modeOnAgain;  // margin mode ticked again after the defaults
    };
    const Case cases[] = {{"user level", false, true},
                          {"printer level", true, true},
                          {"user level, mode off: the store is emptied", false, false},
                          {"printer level, mode off: the table is removed", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Both levels are filled in every case, so a save that touches the wrong level shows as a
        // change there.
        for (WORD paper : {kA4, kA5, kStale})
            PutUserMargins(paper, odd);
        PutPrinterMargins({{kA4, odd}, {kA5, odd}, {kStale, odd}});
        ASSERT_EQ(Run(std::string("check 1658\nclick 1090\n") + (c.modeOnAgain ? "check 1658\n" : "") + "click 1092\n",
                      c.printerLevel),
                  CTL_ACTION_OK);
        MarginSet set;
        std::map<WORD, MarginSet> table = PrinterMargins();
        if (c.printerLevel) {
            // With the mode off the table must be gone, and the loop below then has nothing to
            // check.
            ASSERT_EQ(table.size(), c.modeOnAgain ? 5u : 0u);
            for (const auto &entry : table)
                EXPECT_TRUE(Same(entry.second, kDefaults)) << entry.first;
            EXPECT_TRUE(UserMargins(kA4, &set) && Same(set, odd)) << "the user's values stay";
        } else {
            // The expected value is the flag itself: with the mode on each listed paper has the
            // defaults, with it off UserMargins returns false and set is not compared.
            for (WORD paper : kPapers)
                EXPECT_EQ(UserMargins(paper, &set) && Same(set, kDefaults), c.modeOnAgain) << paper;
            EXPECT_FALSE(UserMargins(kStale, &set)) << "left-overs are removed";
            // The three entries put there above: A4, A5 and the stale paper.
            EXPECT_EQ(table.size(), 3u) << "the printer's table stays";
        }
    }
}

// The two levels promise different things. The printer's table is kept whole or replaced whole;
// the user's margins are written paper by paper, so papers may differ in age but no single paper
// may be half written.
TEST_F(PaperMarginsTest, AWriteFailingHalfWayLeavesOldOrNewMarginsSaysSoAndKeepsTheDialog)
{
    const MarginSet odd = {{11, 22, 33, 44}};
    struct Case {
        const char *name;
        bool printerLevel;
        // Which write fails, counted from the moment of arming.
        int failAt;
    };
    const Case cases[] = {{"user level, first paper", false, 1},
                          {"user level, third paper", false, 3},
                          {"printer level, first write", true, 1},
                          {"printer level, second write", true, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // All papers start from the same odd set, so afterwards each one can be judged as old, new
        // or damaged.
        for (WORD paper : kPapers)
            PutUserMargins(paper, odd);
        PutUserMargins(kStale, odd);
        std::map<WORD, MarginSet> old;
        for (WORD paper : kPapers)
            old[paper] = odd;
        PutPrinterMargins(old);
        // The first OK fails and its message is answered. The picture then proves that the dialog
        // is still open, and the Cancel added below closes it without another attempt to store.
        std::string script = "check 1658\nclick 1090\ncheck 1658\nclick 1092\nbox ok\npicture kept\n";
        // The store breaks as the dialog opens: its first OK meets the failure.
        auto arm = [&]() {
            // Arming happens only now because the margins put above are writes too and would use
            // up the count.
            if (c.printerLevel)
                plt_FailPrinterDataWrite(c.failAt, ERROR_ACCESS_DENIED);
            else
                plt_FailRegistryWrite(c.failAt, ERROR_ACCESS_DENIED);
        };
        ASSERT_EQ(Run(script + "click 1091\n", c.printerLevel, PGE_UNIT_MM, {}, arm), CTL_ACTION_CANCEL);
        // Disarmed before the checks, in case the counted write was not reached.
        plt_FailRegistryWrite(0, 0);
        plt_FailPrinterDataWrite(0, 0);
        EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"The paper margins could not be stored. Check that you may "
                                                       u"change this printer's settings, then try again."});
        // The store still holds 1.1 for this margin or has just been given 4.6; the dialog must
        // show its own working value either way.
        EXPECT_EQ(Text("kept", 1666), "4.6") << "the dialog stays with its work";
        MarginSet set;
        if (c.printerLevel) {
            std::map<WORD, MarginSet> table = PrinterMargins();
            EXPECT_EQ(table.size(), 5u);
            for (const auto &entry : table)
                EXPECT_TRUE(Same(entry.second, odd)) << "the old table whole: " << entry.first;
        } else {
            for (WORD paper : kPapers) {
                ASSERT_TRUE(UserMargins(paper, &set)) << paper;
                EXPECT_TRUE(Same(set, odd) || Same(set, kDefaults)) << "old or new, never half: " << paper;
            }
            // Left-overs may be removed only after all new sets are written; otherwise a failure
            // would lose data with nothing to replace it.
            EXPECT_TRUE(UserMargins(kStale, &set)) << "nothing is removed before the new set is in";
        }
    }
}

}  // namespace

namespace {

// The failure hits one write only and is not disarmed here, so the second OK has to succeed by
// itself and write every paper again, including the one stored before the failure.
TEST_F(PaperMarginsTest, OkAgainAfterAFailedWriteStoresTheWorkTheDialogKept)
{
    PutUserMargins(kStale, {{11, 22, 33, 44}});
    auto arm = [] { plt_FailRegistryWrite(2, ERROR_ACCESS_DENIED); };
    // The 25 typed for A4 is undone by the defaults button, so A4 too is expected to hold 4.6
    // afterwards.
    ASSERT_EQ(Run("check 1658\nselect 1361 A4\ntype 1666 25\ntab\nclick 1090\ncheck 1658\nclick 1092\nbox ok\n"
                  "click 1092\n",
                  false, PGE_UNIT_MM, {}, arm),
              CTL_ACTION_OK);
    EXPECT_EQ(Boxes().size(), 1u);
    MarginSet set;
    for (WORD paper : kPapers)
        EXPECT_TRUE(UserMargins(paper, &set) && Same(set, kDefaults)) << paper;
    EXPECT_FALSE(UserMargins(kStale, &set));
    EXPECT_EQ(After(ITEM_MARGIN_LEVEL, ITEM_TYPE_BYTE), 1u);
}

}  // namespace

namespace {

TEST_F(PaperMarginsTest, TheListOpensOnTheDocumentsPaper)
{
    struct Case {
        SHORT documentPaper;
        WORD shown;  // setting 1824 once the dialog showed
    };
    // None of the cases is A4, and the expected ids equal the document's own paper numbers.
    const Case cases[] = {{11, kA5}, {5, kLegal}, {8, kA3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.documentPaper);
        TearDown();
        SetUp();
        auto paper = [&](SettingsCopy &settings) {
            // The cast through USHORT keeps a negative SHORT from being sign-extended into the
            // 64-bit value.
            itm_SetTypedValue(settings.document, settings.device, ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT,
                              (ULONGLONG)(USHORT)c.documentPaper);
        };
        // No paper is selected in the script, so the typed 30 goes to whichever paper the list
        // opened on.
        ASSERT_EQ(Run("check 1658\ntype 1686 30\ntab\nclick 1092\n", false, PGE_UNIT_MM, paper), CTL_ACTION_OK);
        EXPECT_EQ(After(ITEM_MARGIN_PAPER, ITEM_TYPE_WORD), c.shown);
        MarginSet set;
        ASSERT_TRUE(UserMargins(c.shown, &set));
        EXPECT_EQ(set.edges[3], 300) << "the typed margin belongs to the document's paper";
    }
}

}  // namespace
