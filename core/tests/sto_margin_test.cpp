// Paper margins: edge orders, the printer table, the per-user values seeded
// once from the machine-level key, and the fallback order user, printer, default.
#include "sto_margin.h"

#include "plt/registry.h"
#include "sto_stamp_testing.h"

#include <string>

namespace {

using brtest::W;
using StoMarginTest = stotest::StampFixture;

MarginSet Set(LONG a, LONG b, LONG c, LONG d) { return MarginSet{{a, b, c, d}}; }

// A byte comparison is enough, as the four LONG values leave no padding between them.
bool Same(const MarginSet &x, const MarginSet &y)
{
    return memcmp(&x, &y, sizeof(x)) == 0;
}

TEST(StoMarginOrder, KindsConvertBothWays)
{
    struct Case {
        SHORT kind;
        INT rc;
        MarginSet stored;
    };
    // Kinds 3 and 0 are refused, and their expected set of zeros shows that the output stays as it
    // was.
    const Case cases[] = {
        {MARGIN_ORDER_SWAP_LAST, MARGIN_OK, Set(10, 20, 40, 30)},
        {MARGIN_ORDER_SWAP_HALVES, MARGIN_OK, Set(30, 40, 10, 20)},
        {3, MARGIN_BAD, Set(0, 0, 0, 0)},
        {0, MARGIN_BAD, Set(0, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        // The stored side starts as zeros, so a partly written result would show for the refused
        // kinds.
        MarginSet caller = Set(10, 20, 30, 40), stored = Set(0, 0, 0, 0);
        EXPECT_EQ(sto_ConvertMarginOrder(MARGIN_TO_STORED, c.kind, &stored, &caller), c.rc) << c.kind;
        EXPECT_TRUE(Same(stored, c.stored)) << c.kind;
        if (c.rc == MARGIN_OK) {
            // Converting back has to restore 10, 20, 30, 40: for the first kind 10, 20, 40, 30
            // gets its last pair swapped again.
            MarginSet back = Set(0, 0, 0, 0);
            EXPECT_EQ(sto_ConvertMarginOrder(MARGIN_TO_CALLER, c.kind, &stored, &back), MARGIN_OK);
            EXPECT_TRUE(Same(back, caller)) << c.kind;
        }
    }
    MarginSet a, b;
    // A direction that is neither of the two defined ones is refused before the order kind
    // matters.
    EXPECT_EQ(sto_ConvertMarginOrder(3, 1, &a, &b), MARGIN_BAD);
    EXPECT_EQ(sto_ConvertMarginOrder(1, 1, nullptr, &b), MARGIN_BAD);
    EXPECT_EQ(sto_GetDefaultMarginsInOrder(&a, 1), MARGIN_OK);
    EXPECT_TRUE(Same(a, Set(46, 46, 46, 46)));
}

TEST_F(StoMarginTest, PrinterTableRoundTrip)
{
    PaperMarginTable *t = sto_LoadPaperMarginTable(printer_);
    // A printer without stored margins still gives a table, just an empty one, so null is left to
    // mean a real failure.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 0u);
    EXPECT_EQ(sto_SavePaperMarginTable(printer_, t), MARGIN_BAD);  // nothing to save
    MarginSet m = Set(1, 2, 3, 4), out;
    EXPECT_EQ(sto_SetPaperMargin(printer_, 9, &m, t, 1), MARGIN_OK);
    // Given in order 2, these margins are kept as 3, 4, 1, 2 and come back as 1, 2, 3, 4 when
    // asked for in the same order further down.
    EXPECT_EQ(sto_SetPaperMargin(printer_, 1, &m, t, 2), MARGIN_OK);
    MarginSet m2 = Set(5, 6, 7, 8);
    EXPECT_EQ(sto_SetPaperMargin(printer_, 9, &m2, t, 1), MARGIN_OK);  // replaced, not appended
    EXPECT_EQ(t->count, 2u);
    // Two entries of 20 bytes each; a third would show that paper 9 was appended instead of
    // replaced.
    EXPECT_EQ(t->byteSize, 40u);
    EXPECT_EQ(sto_SavePaperMarginTable(printer_, t), MARGIN_OK);
    sto_FreePaperMarginTable(t);

    t = sto_LoadPaperMarginTable(printer_);
    ASSERT_EQ(t->count, 2u);
    // This lookup returns the stored order without converting: 5, 6, 7, 8 written with kind 1 is
    // held as 5, 6, 8, 7.
    EXPECT_EQ(sto_FindPaperMargin(printer_, t, 9, &out), MARGIN_OK);
    EXPECT_TRUE(Same(out, Set(5, 6, 8, 7)));  // stored order of kind 1
    EXPECT_EQ(sto_GetPaperMarginInOrder(printer_, 1, &out, t, 2), MARGIN_OK);
    EXPECT_TRUE(Same(out, m));
    EXPECT_EQ(sto_FindPaperMargin(printer_, t, 7, &out), MARGIN_NONE);
    // 60 bytes would be three entries while the count says two. The save refuses such a table, but
    // it can still be freed.
    t->byteSize = 60;  // does not match the count
    EXPECT_EQ(sto_SavePaperMarginTable(printer_, t), MARGIN_BAD);
    EXPECT_EQ(sto_FreePaperMarginTable(t), MARGIN_OK);
    EXPECT_EQ(sto_FreePaperMarginTable(nullptr), MARGIN_NONE);
    // With FALSE the printer's table is cleared, which the fresh load below confirms.
    EXPECT_EQ(sto_ResetPaperMargins(printer_, session_, FALSE, nullptr), MARGIN_OK);
    t = sto_LoadPaperMarginTable(printer_);
    EXPECT_EQ(t->count, 0u);
    sto_FreePaperMarginTable(t);
}

TEST_F(StoMarginTest, FallbackOrderUserPrinterDefault)
{
    const std::u16string prefix = W(stotest::MachineBase);
    PaperMarginTable *t = sto_LoadPaperMarginTable(printer_);
    MarginSet printerSet = Set(11, 12, 13, 14), userSet = Set(21, 22, 23, 24);
    // The table is filled but not saved; the fallback reads the one passed to it.
    sto_SetPaperMargin(printer_, 9, &printerSet, t, 1);
    sto_SetPaperMargin(printer_, 1, &printerSet, t, 1);
    ASSERT_EQ(sto_WriteUserPaperMarginInOrder(printer_, session_, 9, &userSet, prefix.c_str(), 1), MARGIN_OK);
    struct Case {
        const char *what;
        WORD paper;
        BOOL useUser;
        MarginSet expected;
    };
    // Paper 9 has both a user and a printer value, paper 1 just a printer value and paper 5
    // neither. That separates the three sources, and the flag takes the user's value out of the
    // choice for paper 9.
    const Case cases[] = {
        {"user value wins", 9, TRUE, userSet},
        {"user values not wanted", 9, FALSE, printerSet},
        {"no user value: printer table", 1, TRUE, printerSet},
        {"neither: 46 on every edge", 5, TRUE, Set(46, 46, 46, 46)},
    };
    for (const Case &c : cases) {
        // Margins of -1 appear in no expected set, so an output left unwritten fails the
        // comparison.
        MarginSet out = Set(-1, -1, -1, -1);
        EXPECT_EQ(sto_GetPaperMarginWithFallback(printer_, session_, c.paper, &out, prefix.c_str(), t, c.useUser, 1),
                  MARGIN_OK)
            << c.what;
        EXPECT_TRUE(Same(out, c.expected)) << c.what;
    }
    MarginSet out;
    // Paper 5 is still absent after the loop: handing out the default did not store it for the
    // user.
    EXPECT_EQ(sto_ReadUserPaperMargin(printer_, session_, prefix.c_str(), 5, &out), MARGIN_ABSENT);
    sto_FreePaperMarginTable(t);
}

TEST_F(StoMarginTest, UserKeyIsSeededOnceAndResetEmpty)
{
    const std::u16string prefix = W(stotest::MachineBase);
    HKEY machine;
    // The machine-level key must be filled before the first read for this user, since that read
    // does the copying.
    ASSERT_EQ(plt_RegOpenSystemKey(HKEY_LOCAL_MACHINE, (prefix + W("Paper Margin")).c_str(), true, &machine),
              ERROR_SUCCESS);
    // The record repeats the paper number that also serves as the value's name. It is read back
    // below without an order kind, so the margins return exactly as stored.
    UserPaperMargin seed = {9, Set(1, 2, 3, 4)};
    ASSERT_EQ(RegSetValueExW(machine, TEXT("9"), 0, REG_BINARY, (const BYTE *)&seed, sizeof(seed)), ERROR_SUCCESS);
    RegCloseKey(machine);
    MarginSet out;
    ASSERT_EQ(sto_ReadUserPaperMargin(printer_, session_, prefix.c_str(), 9, &out), MARGIN_OK);
    EXPECT_TRUE(Same(out, seed.margins));
    // TRUE empties the user's values and leaves the machine-level seed in place. The next read
    // must still find nothing, or a reset would be undone at once.
    EXPECT_EQ(sto_ResetPaperMargins(printer_, session_, TRUE, prefix.c_str()), MARGIN_OK);
    EXPECT_EQ(sto_ReadUserPaperMargin(printer_, session_, prefix.c_str(), 9, &out), MARGIN_ABSENT);  // not seeded again
    LPWSTR path = nullptr;
    ASSERT_EQ(sto_MakeMarginSourcePath(TEXT("A\\"), &path), MARGIN_OK);
    EXPECT_EQ(std::u16string(path), W("A\\Paper Margin"));
    // The path is allocated for the caller, who frees it with GlobalFree.
    GlobalFree(path);
}

} // namespace
