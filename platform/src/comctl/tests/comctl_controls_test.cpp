// The tab control, tooltips and tree view as the pages use them, driven by
// their messages and by a user's hover.
#include "comctl_sheet_testing.h"

namespace brtest {
namespace {

// Makes tree view, tab and tooltip windows and checks what they answer to messages. The tree and
// tab tests build one bare control with Make, fill it by messages, read it back and destroy it.
// The hover test runs a whole property sheet instead: TipPage builds the tooltip while its page
// initialises, the script hovers, and the test then reads the desktop log and the shared Sheet()
// record. That record is static and outlives a test, so it must be reset before a sheet runs.
class ControlsTest : public DesktopFixture {};

// For a child window the menu argument is the child id, here 50, widened to pointer size first.
// The caller destroys the window.
HWND Make(const char16_t *cls, HWND parent, DWORD style = WS_CHILD | WS_VISIBLE)
{
    return CreateWindowExW(0, cls, u"", style, 0, 0, 200, 100, parent, (HMENU)(uintptr_t)50, nullptr, nullptr);
}

// The buffer starts zeroed, so a query that writes nothing reads as an empty string; the stale
// handle check below depends on that.
std::u16string ItemText(HWND tree, HTREEITEM item)
{
    WCHAR text[64] = {};
    TVITEMW it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = text;
    it.cchTextMax = 64;
    SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&it);
    return text;
}

TEST_F(ControlsTest, TreeWalksExpandedItemsInOrder)
{
    HWND tree = Make(WC_TREEVIEWW, Owner());
    ASSERT_NE(tree, nullptr);
    HTREEITEM paper = InsertTreeItem(tree, TVI_ROOT, u"Paper");
    HTREEITEM size = InsertTreeItem(tree, paper, u"Size : A4");
    InsertTreeItem(tree, paper, u"Source : Auto");
    HTREEITEM finish = InsertTreeItem(tree, TVI_ROOT, u"Finishing");
    InsertTreeItem(tree, finish, u"*Staple : On");
    // Two roots and three children: the count takes in items hidden under a collapsed parent.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 5);
    EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)size));  // no children
    EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)finish));
    // Paper is collapsed: its lines are passed over; Finishing is expanded.
    std::vector<std::u16string> shown;
    for (HTREEITEM at = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0); at;
         at = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, (LPARAM)at))
        shown.push_back(ItemText(tree, at));
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Paper", u"Finishing", u"*Staple : On"}));
    // The parent link can be asked of an item that is not shown, since Paper is still collapsed
    // here.
    EXPECT_EQ((HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)size), paper);
    // TVI_ROOT stands for the whole tree, so this one message removes all five items.
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
    // A handle is never given again, so an old one names nothing.
    HTREEITEM again = InsertTreeItem(tree, TVI_ROOT, u"Paper");
    EXPECT_NE(again, paper);
    EXPECT_EQ(ItemText(tree, paper), u"");
    DestroyWindow(tree);
}

TEST_F(ControlsTest, TabMessagesAnswerAsWindowsDoes)
{
    HWND tab = Make(WC_TABCONTROLW, Owner());
    ASSERT_NE(tab, nullptr);
    for (const char16_t *t : {u"Basic", u"Paper"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = (LPWSTR)t;
        // Index 9 is past the end, so each tab is appended and the insertion order becomes the tab
        // order.
        SendMessageW(tab, TCM_INSERTITEMW, 9, (LPARAM)&item);
    }
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    // The first tab inserted is selected without being asked for.
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    // The answer is the tab selected before, so 0 means the selection moved from 0 to 1.
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 5, 0), -1);
    RECT r{};
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 0, (LPARAM)&r));
    // The middle of the first tab's rectangle, so the hit test must name index 0.
    TCHITTESTINFO hit{{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 0};
    EXPECT_EQ(SendMessageW(tab, TCM_HITTEST, 0, (LPARAM)&hit), 0);
    DestroyWindow(tab);
}

// Each tab is as wide as its label in the control's font with six pixels either
// side, the next starting where it ends; a larger font widens them all.
TEST_F(ControlsTest, TabsAreSizedToTheirLabelsInTheControlsFont)
{
    HWND tab = Make(WC_TABCONTROLW, Owner());
    ASSERT_NE(tab, nullptr);
    const std::u16string titles[] = {u"Basic", u"Paper Source", u"W"};
    // Sets the font and measures the same labels in a memory DC with that font, so the expected
    // widths are not tied to one font's metrics. It returns a vector, which rules out the ASSERT
    // macros inside it.
    auto widths = [&](HFONT font) {
        SendMessageW(tab, WM_SETFONT, (WPARAM)font, FALSE);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        std::vector<LONG> out;
        // -1 means there is no tab before this one, so the first tab's left edge is not compared.
        LONG edge = -1;
        for (int i = 0; i < 3; ++i) {
            RECT r{};
            EXPECT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&r));
            SIZE text{};
            GetTextExtentPoint32W(dc, titles[i].c_str(), (int)titles[i].size(), &text);
            // Six pixels on each side: a label 30 pixels wide needs a tab of 42.
            EXPECT_EQ(r.right - r.left, text.cx + 12) << i;
            if (edge >= 0) {
                EXPECT_EQ(r.left, edge) << i;
            }
            edge = r.right;
            out.push_back(r.right - r.left);
        }
        // The font must be out of the DC before the DC goes, or deleting the font later could
        // fail.
        SelectObject(dc, old);
        DeleteDC(dc);
        return out;
    };
    for (const std::u16string &t : titles) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = (LPWSTR)t.c_str();
        SendMessageW(tab, TCM_INSERTITEMW, 9, (LPARAM)&item);
    }
    LOGFONTW small{}, large{};
    // A negative height asks for character height rather than cell height, so -22 is twice the
    // size of -11.
    small.lfHeight = -11;
    large.lfHeight = -22;
    HFONT smallFont = CreateFontIndirectW(&small), largeFont = CreateFontIndirectW(&large);
    std::vector<LONG> narrow = widths(smallFont), wide = widths(largeFont);
    for (size_t i = 0; i < narrow.size(); ++i)
        EXPECT_GT(wide[i], narrow[i]) << i;
    // The control does not own the font it was given, so the window goes first and the fonts after
    // it.
    DestroyWindow(tab);
    DeleteObject(smallFont);
    DeleteObject(largeFont);
}

// A page with a tooltip over its edit (a text) and its static (an empty region).
INT_PTR CALLBACK TipPage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, page, nullptr, nullptr, nullptr);
        // The answer is the width set before, and -1 means none was.
        EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 256), -1);
        for (int id : {1001, 1003}) {
            TTTOOLINFOW ti{};
            ti.cbSize = TTTOOLINFOW_V2_SIZE;
            // With TTF_SUBCLASS the tooltip watches the page's mouse messages itself, so the page
            // relays none.
            ti.uFlags = TTF_SUBCLASS;
            ti.hwnd = page;
            // Tool ids are 8001 and 8003, kept apart from the control ids 1001 and 1003.
            ti.uId = 7000 + id;
            ti.lpszText = (LPWSTR)(id == 1001 ? u"How many copies" : u"");
            EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti));
            if (id == 1001) {
                // The region is the control's, in the page's coordinates.
                HWND c = GetDlgItem(page, id);
                // GetWindowRect answers in screen coordinates; the mapping then treats the
                // rectangle as two points.
                GetWindowRect(c, &ti.rect);
                MapWindowPoints(nullptr, page, (POINT *)&ti.rect, 2);
                SendMessageW(tip, TTM_NEWTOOLRECTW, 0, (LPARAM)&ti);
                // Replaced after the tool was added, so the tip shown later proves the update took
                // effect.
                ti.lpszText = (LPWSTR)u"Copies (1-999)";
                SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
            }
        }
        return TRUE;
    }
    // idFrom carries the tool's id, which is why the log line reads 8001 and not 1001.
    if (msg == WM_NOTIFY && ((NMHDR *)lParam)->code == TTN_SHOW)
        Sheet().log.push_back("show " + std::to_string(((NMHDR *)lParam)->idFrom));
    return RecordingPage(page, msg, wParam, lParam);
}

TEST_F(ControlsTest, HoverShowsTheToolsTip)
{
    Sheet() = SheetRecord{};
    Sheet().instance = LoadDialogs({{100, PageTemplate(u"Basic")}});
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof(PROPSHEETPAGEW);
    psp.hInstance = Sheet().instance;
    psp.pszTemplate = MAKEINTRESOURCEW(100);
    psp.pfnDlgProc = TipPage;
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE;
    h.hwndParent = Owner();
    h.nPages = 1;
    h.ppsp = &psp;
    Script("dialog 100\nhover 1001\nhover 1003\ncancel\n");
    ExpectTrouble();
    // Zero is the answer of a cancelled sheet; a failure would be -1.
    EXPECT_EQ(PropertySheetW(&h), 0);
    std::vector<std::string> tips;
    for (const PltDesktopEvent &e : plt_DesktopLog())
        if (e.kind == "tip")
            tips.push_back(std::to_string(e.id) + " " + e.text);
    EXPECT_EQ(tips, std::vector<std::string>{"1001 Copies (1-999)"});
    std::vector<PltDesktopEvent> trouble = plt_DesktopTrouble();
    ASSERT_EQ(trouble.size(), 1u);
    EXPECT_NE(trouble[0].text.find("control 1003 shows no tip"), std::string::npos) << trouble[0].text;
    // Counted rather than searched for, so a tip announced twice fails too.
    EXPECT_EQ(std::count(Sheet().log.begin(), Sheet().log.end(), "show 8001"), 1);
}

}  // namespace
}  // namespace brtest
