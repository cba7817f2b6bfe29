// The sheet's own fields: the tip text limit, the port name read once, the
// units, the help path, the title strings and the picture snapshots.
#include "pge_testing.h"

#include "plt/gdi.h"

#include <gtest/gtest.h>

namespace {

using namespace pgetest;

// The tests change fields of the fixture's sheet through its setters and loaders and read them
// back. Several begin from a known value, so that a refused call can be told from one that stored
// something. Strings, title arrays and snapshots belong to the sheet once handed over, and the
// counts of live blocks and GDI objects show that freeing them returns to the starting number.
class PgeSheet : public PageFixture {};

TEST_F(PgeSheet, TipTextIsKeptWhenItsAnsiFormIsShorterThan128Bytes)
{
    // The terminator takes the last of the 128 bytes, so 127 letters fit and 128 do not. The
    // accented row is kept because each character becomes one ANSI byte; at two bytes each it
    // would need 254.
    struct Case {
        size_t length;
        char16_t fill;
        INT kept;
    } cases[] = {{0, u'a', 1}, {127, u'a', 1}, {128, u'a', 0}, {127, u'\u00e9', 1}, {300, u'b', 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        // A known text goes in first, since a refused text must leave the old one standing and not
        // clear it.
        ASSERT_EQ(pge_SetTipText(Sheet(), u"before"), 1);
        std::u16string text(c.length, c.fill);
        EXPECT_EQ(pge_SetTipText(Sheet(), text.c_str()), c.kept);
        EXPECT_EQ(std::u16string(pge_GetTipText(Sheet())), c.kept ? text : u"before");
    }
    EXPECT_EQ(pge_SetTipText(nullptr, u"x"), 0);
    EXPECT_EQ(pge_SetTipText(Sheet(), nullptr), 0);
}

TEST_F(PgeSheet, ThePortNameIsReadOnce)
{
    ASSERT_EQ(Sheet()->portName, nullptr);
    // The result does not mean success: 0 comes back after a fresh read and also when there is no
    // printer, and 1 only says that the name was there before. A caller has to look at portName
    // itself.
    EXPECT_EQ(pge_LoadPortName(Sheet()), 0) << "read now: the builder goes on";
    ASSERT_NE(Sheet()->portName, nullptr);
    const WCHAR *first = Sheet()->portName;
    EXPECT_EQ(pge_LoadPortName(Sheet()), 1) << "already held";
    EXPECT_EQ(Sheet()->portName, first);
    EXPECT_EQ(pge_FreePortName(Sheet()), 1);
    EXPECT_EQ(Sheet()->portName, nullptr);

    HANDLE printer = Sheet()->printer;
    Sheet()->printer = nullptr;
    EXPECT_EQ(pge_LoadPortName(Sheet()), 0) << "no printer to read: still 0";
    EXPECT_EQ(Sheet()->portName, nullptr);
    Sheet()->printer = printer;
}

TEST_F(PgeSheet, TheDisplayUnitFollowsTheLocaleUnitOnReset)
{
    struct Case {
        // Each row shows the unit opposite to the locale's, so the reset has something to change.
        WORD locale, shown;
    } cases[] = {{PGE_UNIT_MM, PGE_UNIT_INCH}, {PGE_UNIT_INCH, PGE_UNIT_MM}};
    for (const Case &c : cases) {
        Sheet()->localeUnit = c.locale;
        ASSERT_EQ(pge_SetUnit(Sheet(), c.shown), 1);
        EXPECT_EQ(pge_GetMeasureSystem(Sheet()), c.shown);
        ASSERT_EQ(pge_ResetUnit(Sheet()), 1);
        EXPECT_EQ(pge_GetMeasureSystem(Sheet()), c.locale);
    }
    // Without the model's locale-unit option the locale unit is millimetres.
    Sheet()->modelOptions.words[0] &= ~0x800000u;
    // Inches are set first so that millimetres afterwards can only come from the load.
    Sheet()->localeUnit = PGE_UNIT_INCH;
    ASSERT_EQ(pge_LoadMeasureSystem(Sheet()), 1);
    EXPECT_EQ(Sheet()->localeUnit, PGE_UNIT_MM);
}

TEST_F(PgeSheet, AHelpPathThatDoesNotFitIsNotCut)
{
    struct Case {
        // The limit counts the terminator, so a path of one character less is the longest that
        // fits. The last, short row shows that a refusal does not block later loads.
        size_t length;
        INT kept;
    } cases[] = {{PGE_HELP_PATH_CHARS - 1, 1}, {PGE_HELP_PATH_CHARS, 0}, {12, 1}};
    for (const Case &c : cases) {
        // The drive prefix has 3 characters and the extension 4, so length - 7 fillers give
        // exactly the wanted length; for 12 that is 5 fillers.
        std::u16string path = u"C:\\" + std::u16string(c.length - 7, u'h') + u".chm";
        EXPECT_EQ(pge_LoadHelpPath(Sheet(), path.c_str()), c.kept) << c.length;
        // A refused path leaves the field empty, even though the row before had stored a valid
        // one.
        EXPECT_EQ(std::u16string(pge_GetHelpPath(Sheet())), c.kept ? path : u"") << c.length;
    }
}

TEST_F(PgeSheet, TitleStringsGoWithTheirArray)
{
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    ASSERT_EQ(pge_AllocTitleStrings(Sheet(), 3), 1);
    // The strings are never freed here: the array owns them, and replacing it must release all
    // three, or the block count at the end would be too high.
    for (INT i = 0; i < 3; i++)
        Sheet()->titleStrings[i] = static_cast<WCHAR *>(GlobalAlloc(GPTR, 16));
    EXPECT_EQ(Sheet()->titleStrings[3], nullptr) << "zero-ended";
    ASSERT_EQ(pge_AllocTitleStrings(Sheet(), 1), 1) << "a second array replaces the first";
    EXPECT_EQ(pge_FreeTitleStrings(Sheet()), 1);
    EXPECT_EQ(Sheet()->titleStrings, nullptr);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
}

TEST_F(PgeSheet, TooltipWindowsOfPagesAndDialogs)
{
    // A made-up handle is enough because it is only stored and compared. It is taken out of the
    // sheet again at the end, as no window stands behind it.
    HWND tip = reinterpret_cast<HWND>(0x1234);
    ASSERT_EQ(pge_SetTooltipWindow(Sheet(), PGE_HANDLER_PAGE, tip), 1);
    EXPECT_EQ(pge_GetTooltipWindow(Sheet(), PGE_HANDLER_PAGE), tip);
    EXPECT_EQ(pge_GetTooltipWindow(Sheet(), PGE_HANDLER_DIALOG), nullptr);
    // Pages and dialogs have separate tooltip windows, and a handler kind that is neither gets
    // null.
    EXPECT_EQ(pge_GetTooltipWindow(Sheet(), PGE_HANDLER_ACTIVATE), nullptr);
    Sheet()->pageTooltip = nullptr;
}

TEST_F(PgeSheet, SnapshotsAreFoundByControlAndFreedWithTheirObjects)
{
    HWND page = OpenPage();
    // Counted with the page already open, so its own bitmaps and contexts are part of the base.
    size_t bitmaps = plt_GdiObjectCount(PLT_GDI_BITMAP);
    size_t dcs = plt_GdiObjectCount(PLT_GDI_MEMORY_DC);
    HDC screen = GetDC(nullptr);
    std::vector<HWND> controls = {GetDlgItem(page, ID_ICON), GetDlgItem(page, ID_ENTRY_TEXT), GetDlgItem(page, ID_STATE)};
    for (size_t i = 0; i < controls.size(); i++) {
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
        SelectObject(dc, bitmap);
        // From here the sheet owns the context and the bitmap selected into it. The index goes in
        // as the refresh value, which gives each snapshot a different number to find again.
        ASSERT_EQ(pge_AddControlSnapshot(controls[i], dc, bitmap, (INT)i, 0), 1);
    }
    ReleaseDC(nullptr, screen);
    for (size_t i = 0; i < controls.size(); i++) {
        ControlSnapshot *snapshot = pge_FindControlSnapshot(controls[i]);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(snapshot->controlId, GetDlgCtrlID(controls[i]));
        EXPECT_EQ(snapshot->refreshPending, (INT)i);
    }
    EXPECT_EQ(pge_FindControlSnapshot(GetDlgItem(page, ID_COMBO)), nullptr);
    EXPECT_EQ(pge_AddControlSnapshot(Owner(), nullptr, nullptr, 0, 0), 0) << "no sheet behind the parent";

    // This control was added second of three, so its node has a neighbour on both sides whichever
    // end the chain grows from. Removing it frees one bitmap and one context, leaving two of each
    // above the base.
    EXPECT_EQ(pge_RemoveControlSnapshot(Sheet(), ID_ENTRY_TEXT), 1);
    EXPECT_EQ(pge_RemoveControlSnapshot(Sheet(), ID_ENTRY_TEXT), 0);
    EXPECT_EQ(pge_FindControlSnapshot(controls[1]), nullptr);
    EXPECT_NE(pge_FindControlSnapshot(controls[2]), nullptr) << "the chain goes on after the removed node";
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_BITMAP), bitmaps + 2);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_MEMORY_DC), dcs + 2);
    EXPECT_EQ(pge_FreeSnapshotChain(Sheet()), 1);
    EXPECT_EQ(Sheet()->snapshots, nullptr);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_BITMAP), bitmaps);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_MEMORY_DC), dcs);
}

} // namespace
