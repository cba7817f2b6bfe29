// The printer picture's tooltips as the paper-source tab makes them: one tool
// for each paper source of the model, in the sheet's page tooltip window.
#include "pages/tests/bas_testing.h"

#include "pages/bas.h"
#include "pages/pap_source.h"
#include "pages/pcq.h"

#include "engine/pge.h"
#include "mdc.h"
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PrinterTipsTest : public bastests::PagesFixture {
protected:
    // The ids of the tools of the page itself (not of its controls) in the tooltip window.
    static std::set<UINT_PTR> PageTools(HWND tooltip, HWND page)
    {
        std::set<UINT_PTR> ids;
        const INT count = (INT)SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0);
        for (INT i = 0; i < count; ++i) {
            WCHAR text[PCQ_TIP_TEXT_CHARS] = {};
            TTTOOLINFOW info = {};
            info.cbSize = sizeof info;
            info.lpszText = text;
            if (SendMessageW(tooltip, TTM_ENUMTOOLSW, (WPARAM)i, (LPARAM)&info) && info.hwnd == page &&
                !(info.uFlags & TTF_IDISHWND))
                ids.insert(info.uId);
        }
        return ids;
    }
    // The paper-source tab of a sample (the colour laser's by default) with its tooltips record.
    void OpenSourceTab(bastests::TabWindow &tab, PrinterTipRecord **tips, const std::string &model = "brc5150",
                       DWORD capabilities = 0)
    {
        Install(model, capabilities);
        ASSERT_TRUE(tab.Open(Printer(), Owner(), PGE_LIST_DOCUMENT, 521, pap_PaperSourcePageProc));
        *tips = pge_GetPictureTips(tab.session->sheet);
        ASSERT_NE(*tips, nullptr);
    }
    static void Activate(bastests::TabWindow &tab)
    {
        NMHDR header = {};
        header.hwndFrom = tab.session->owner;
        header.code = (UINT)PSN_SETACTIVE;
        SendMessageW(tab.window, WM_NOTIFY, 0, (LPARAM)&header);
    }
    // A tool's text and rectangle.
    static std::u16string Tool(PrinterTipRecord *tips, HWND page, UINT_PTR id, RECT *rect)
    {
        WCHAR text[PCQ_TIP_TEXT_CHARS] = {};
        TTTOOLINFOW info = {};
        info.cbSize = sizeof info;
        info.hwnd = page;
        info.uId = id;
        info.lpszText = text;
        if (!SendMessageW(tips->tooltip, TTM_GETTOOLINFOW, 0, (LPARAM)&info))
            return u"<no tool>";
        *rect = info.rect;
        info.lpszText = text;
        SendMessageW(tips->tooltip, TTM_GETTEXTW, PCQ_TIP_TEXT_CHARS, (LPARAM)&info);
        return text;
    }
};

TEST_F(PrinterTipsTest, EachInstalledSourceGetsATool)
{
    bastests::TabWindow tab;
    PrinterTipRecord *tips = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSourceTab(tab, &tips));
    // Sources 7, 1, 3 and 4: source 7 has no bit.
    EXPECT_EQ(tips->installedSources, 0x1u | 0x2u | 0x800u);
    ASSERT_NE(tips->tooltip, nullptr);
    // Of the trays' tool ids only those of the model's sources are there.
    const std::set<UINT_PTR> tools = PageTools(tips->tooltip, tab.window);
    std::set<UINT_PTR> trays;
    for (const PrinterTipRow *row = PrinterTipTable; row->trayKey; ++row)
        if (tools.count(row->trayKey))
            trays.insert(row->trayKey);
    EXPECT_EQ(trays, (std::set<UINT_PTR>{1, 3, 4}));
    // A second initialisation keeps the record.
    EXPECT_EQ(pcq_EnsurePrinterTips(tab.window), 1);
    EXPECT_EQ(pge_GetPictureTips(tab.session->sheet), tips);
    tab.Close();
}

// A model without the trays' shown items (the monochrome sample): the update
// stops at the first tray, and the tools keep their empty texts and regions.
TEST_F(PrinterTipsTest, ActivationWithoutShownItemsLeavesToolsEmpty)
{
    bastests::TabWindow tab;
    PrinterTipRecord *tips = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSourceTab(tab, &tips, "brk2040"));
    Activate(tab);
    for (UINT_PTR id : {1u, 3u, 4u}) {
        WCHAR text[PCQ_TIP_TEXT_CHARS] = {};
        TTTOOLINFOW info = {};
        info.cbSize = sizeof info;
        info.hwnd = tab.window;
        info.uId = id;
        info.lpszText = text;
        ASSERT_TRUE(SendMessageW(tips->tooltip, TTM_GETTOOLINFOW, 0, (LPARAM)&info)) << id;
        EXPECT_EQ(std::u16string(text), u"") << id;
        EXPECT_TRUE(info.rect.left == 0 && info.rect.top == 0 && info.rect.right == 0 && info.rect.bottom == 0) << id;
    }
    tab.Close();
}

// The colour sample's trays on the Basic and Paper-source tabs: each tool
// placed over its region of the printer picture, with the tray's paper and
// feed (the bypass tray its name).
TEST_F(PrinterTipsTest, ActivationPlacesEachTrayOverItsRegion)
{
    struct Case {
        UINT_PTR tool;
        const char16_t *text;
        RECT region;  // in the picture
    } cases[] = {
        {1, u"A4 Portrait", {60, 34, 110, 44}},
        {3, u"A4 Portrait", {74, 48, 116, 56}},
        {4, u"Bypass tray", {40, 22, 56, 32}},
    };
    const struct {
        WORD templateId;
        DLGPROC procedure;
    } tabs[] = {{520, bas_BasicPageProc}, {521, pap_PaperSourcePageProc}};
    Install("brc5150");
    for (const auto &t : tabs) {
        SCOPED_TRACE(t.templateId);
        bastests::TabWindow tab;
        ASSERT_TRUE(tab.Open(Printer(), Owner(), PGE_LIST_DOCUMENT, t.templateId, t.procedure));
        PrinterTipRecord *tips = pge_GetPictureTips(tab.session->sheet);
        ASSERT_NE(tips, nullptr);
        Activate(tab);
        RECT picture = {};
        ASSERT_TRUE(GetWindowRect(GetDlgItem(tab.window, 1187), &picture));
        MapWindowPoints(nullptr, tab.window, (POINT *)&picture, 2);
        for (const Case &c : cases) {
            RECT rect = {};
            EXPECT_EQ(Tool(tips, tab.window, c.tool, &rect), c.text) << c.tool;
            EXPECT_EQ(rect.left - picture.left, c.region.left) << c.tool;
            EXPECT_EQ(rect.top - picture.top, c.region.top) << c.tool;
            EXPECT_EQ(rect.right - picture.left, c.region.right) << c.tool;
            EXPECT_EQ(rect.bottom - picture.top, c.region.bottom) << c.tool;
        }
        tab.Close();
    }
}

// What the lower tray holds and whether it is shown change its tip: a paper
// it does not list gives the paper item's first option text; a tray not
// shown gets an empty region.
TEST_F(PrinterTipsTest, TheLowerTraysTipFollowsItsSettings)
{
    struct Case {
        const char *what;
        WORD paper;
        BYTE shown;
        const char16_t *text;
        bool region;
    } cases[] = {
        {"a paper the tray takes", 8, 1, u"A3 Portrait", true},
        {"a paper the tray does not list", 11, 1, u"A4", true},
        {"the tray not shown", 9, 0, u"", false},
    };
    Install("brc5150");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bastests::TabWindow tab;
        ASSERT_TRUE(tab.Open(Printer(), Owner(), PGE_LIST_DOCUMENT, 521, pap_PaperSourcePageProc));
        PrinterTipRecord *tips = pge_GetPictureTips(tab.session->sheet);
        ASSERT_NE(tips, nullptr);
        DeviceSettings *device = tab.session->current.device;
        ASSERT_EQ(itm_SetTypedValue(tab.session->current.document, device, 6148, ITEM_TYPE_WORD, c.paper), 0);
        ASSERT_EQ(itm_SetTypedValue(tab.session->current.document, device, 4610, ITEM_TYPE_FLAG, c.shown), 0);
        Activate(tab);
        RECT rect = {1, 1, 1, 1};
        EXPECT_EQ(Tool(tips, tab.window, 3, &rect), c.text);
        EXPECT_EQ(rect.right > rect.left && rect.bottom > rect.top, c.region);
        // The other trays keep theirs.
        EXPECT_EQ(Tool(tips, tab.window, 1, &rect), u"A4 Portrait");
        tab.Close();
    }
}

// Installs the colour sample with Tray 1 feeding A5 in paper mode 1 and
// Legal in mode 2 (its other papers in mode 0).
bool InstallTrayModes(std::string *why)
{
    std::ifstream in(std::string(BRENNA_MODEL_SOURCES) + "/brc5150.yaml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const std::string tray = "name: Tray 1, trayCode: 1, paperIds: [8, 9, 1, 11, 5], paperModes: [0, 0, 0, 0, 0]}";
    size_t at = source.find(tray);
    if (at == std::string::npos) {
        *why = "the sample's Tray 1 is not found";
        return false;
    }
    source.replace(at, tray.size(),
                   "name: Tray 1, trayCode: 1, paperIds: [8, 9, 1, 11, 5], paperModes: [0, 0, 0, 1, 2]}");
    MbdModel model;
    std::vector<std::string> warnings;
    MdcError error;
    if (!mdc_CompileText(source, "brc5150.ddd", model, warnings, error)) {
        *why = std::to_string(error.line) + ": " + error.message;
        return false;
    }
    return mbd_WriteFiles(model, brtest::DriverDirectoryHostPath() + "/brc5150.ddd", why);
}

// A paper fed in mode 1 or 2 gets its text only with the orientation its
// mode asks, which model option bit 0x80000000 turns round; with the other
// orientation the tip is the paper item's first option text.
TEST_F(PrinterTipsTest, APaperOfAModeShowsOnlyWithItsOrientation)
{
    struct Case {
        WORD paper, orientation;
        bool swapped;
        const char16_t *text;
    } cases[] = {
        {11, 1, false, u"A5 Portrait"},    {11, 2, false, u"A4"},
        {11, 2, true, u"A5 Landscape"},    {11, 1, true, u"A4"},
        {5, 2, false, u"Legal Landscape"}, {5, 1, false, u"A4"},
        {5, 1, true, u"Legal Portrait"},   {8, 2, true, u"A3 Landscape"},
    };
    Install("brc5150");
    std::string why;
    ASSERT_TRUE(InstallTrayModes(&why)) << why;
    const DWORD capabilities = bastests::SampleCapabilities("brc5150");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.paper) + " " + std::to_string(c.orientation) + (c.swapped ? " swapped" : ""));
        ASSERT_TRUE(PatchCapabilities("brc5150", c.swapped ? capabilities | 0x80000000u : capabilities));
        bastests::TabWindow tab;
        ASSERT_TRUE(tab.Open(Printer(), Owner(), PGE_LIST_DOCUMENT, 521, pap_PaperSourcePageProc));
        PrinterTipRecord *tips = pge_GetPictureTips(tab.session->sheet);
        ASSERT_NE(tips, nullptr);
        SettingsCopy &copy = tab.session->current;
        ASSERT_EQ(itm_SetTypedValue(copy.document, copy.device, 6145, ITEM_TYPE_WORD, c.paper), 0);
        ASSERT_EQ(itm_SetTypedValue(copy.document, copy.device, 6160, ITEM_TYPE_WORD, c.orientation), 0);
        Activate(tab);
        RECT rect = {};
        EXPECT_EQ(Tool(tips, tab.window, 1, &rect), c.text);
        tab.Close();
    }
}

TEST(PrinterTipTable, SourceBitsAndTextSlots)
{
    const struct {
        WORD source;
        DWORD bit;
    } bits[] = {{1, 0x1},      {3, 0x2},    {2, 0x4},     {257, 0x8},   {261, 0x10}, {262, 0x20},
                {11, 0x40},    {265, 0x80}, {266, 0x100}, {267, 0x200}, {4, 0x800},  {271, 0x1000},
                {272, 0x2000}, {7, 0},      {260, 0},     {0, 0}};
    for (const auto &b : bits)
        EXPECT_EQ(pcq_InstalledSourceBit(b.source), b.bit) << b.source;
    // Every row's text slot lies inside the record, one after the other.
    PrinterTipRecord record = {};
    std::set<WCHAR *> slots;
    INT rows = 0;
    for (const PrinterTipRow *row = PrinterTipTable; row->trayKey; ++row, ++rows) {
        WCHAR *slot = pcq_TipTextSlot(&record, row);
        ASSERT_NE(slot, nullptr) << row->trayKey;
        slots.insert(slot);
    }
    EXPECT_EQ(rows, 13);
    EXPECT_EQ(slots.size(), 13u);
    const PrinterTipRow outside = {1, 1, 0, 0, 3300};
    EXPECT_EQ(pcq_TipTextSlot(&record, &outside), nullptr);
}

}  // namespace
