// The summary icons' tooltips as the tooltip window shows them when the mouse
// rests on an icon of the Basic tab or the layout dialog: which tools have a
// place, where, and what each says.
#include "pages/tests/bas_testing.h"

#include "engine/pge.h"
#include "pages/sum.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

namespace {

// One tool as seen at a "picture" line: its place in the page and the tip the
// tooltip shows when the mouse rests at the place's centre.
struct Tool {
    RECT place = {};
    std::u16string tip;
    bool Shown() const { return place.right > place.left && place.bottom > place.top; }
};
struct Seen {
    RECT control = {};  // the icon control in the page
    std::vector<Tool> tools;
};
std::map<std::string, Seen> g_seen;

HWND FindControl(HWND parent, int id)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id)
            return child;
        if (HWND below = FindControl(child, id))
            return below;
    }
    return nullptr;
}

// The tooltip window of the sheet that holds the page's summary tools.
HWND ToolsWindow(HWND page)
{
    SheetState *sheet = pge_GetSheetState(page);
    if (!sheet)
        return nullptr;
    for (HWND tooltip : {sheet->pageTooltip, sheet->dialogTooltip}) {
        TTTOOLINFOW info = {};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = page;
        info.uId = SUM_ICON_TOOL_FIRST;
        if (tooltip && SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, (LPARAM)&info))
            return tooltip;
    }
    return nullptr;
}

// A "picture NAME:ID" line: the tools over icon control ID of the window in front.
bool SeeTools(const std::string &name, const PltPicture &, std::string *why)
{
    size_t colon = name.find(':');
    int id = std::stoi(name.substr(colon + 1));
    HWND control = FindControl(GetActiveWindow(), id);
    HWND page = control ? GetParent(control) : nullptr;
    HWND tooltip = page ? ToolsWindow(page) : nullptr;
    if (!tooltip) {
        *why = "no summary tools";
        return false;
    }
    Seen seen;
    GetWindowRect(control, &seen.control);
    MapWindowPoints(nullptr, page, (POINT *)&seen.control, 2);
    for (int j = 0; j < SUM_ICON_COUNT; ++j) {
        Tool tool;
        TTTOOLINFOW info = {};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = page;
        info.uId = (UINT_PTR)(SUM_ICON_TOOL_FIRST + j);
        if (SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, (LPARAM)&info))
            tool.place = info.rect;
        if (tool.Shown()) {
            // The mouse resting there: the tool hit and the tip it shows.
            TTHITTESTINFOW hit = {};
            hit.hwnd = page;
            hit.pt = {(tool.place.left + tool.place.right) / 2, (tool.place.top + tool.place.bottom) / 2};
            hit.ti.cbSize = TTTOOLINFOW_V2_SIZE;
            if (SendMessageW(tooltip, TTM_HITTESTW, 0, (LPARAM)&hit) && hit.ti.uId == info.uId) {
                WCHAR text[1024] = {};
                TTTOOLINFOW shown = {};
                shown.cbSize = TTTOOLINFOW_V2_SIZE;
                shown.hwnd = page;
                shown.uId = info.uId;
                shown.lpszText = text;
                SendMessageW(tooltip, TTM_GETTEXTW, 1024, (LPARAM)&shown);
                tool.tip = text;
            }
        }
        seen.tools.push_back(tool);
    }
    g_seen[name.substr(0, colon)] = seen;
    return true;
}

class SummaryIcons : public bastests::PagesFixture {
protected:
    void Open(const std::string &model)
    {
        Install(model);
        g_seen.clear();
        plt_SetPictureWriter(SeeTools);
    }
    // Makes the installed model a fax model (header field 23, one byte, 1).
    static bool MakeFaxModel(const std::string &model)
    {
        std::string path = brtest::DriverDirectoryHostPath() + "/" + model + ".ddd";
        std::ifstream in(path, std::ios::binary);
        std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        ModelFile file = {};
        if (bytes.empty() || ddd_OpenModelImage(bytes.data(), (DWORD)bytes.size(), &file, nullptr) != DDD_OK)
            return false;
        BYTE kind = 0;
        bool found = ddd_CheckFormatVersion(&file) == DDD_OK && ddd_ReadHeaderElement(&file, 23, 1, 0, &kind) == DDD_OK;
        size_t at = file.cursor - 1;
        ddd_CloseModelFile(&file);
        if (!found)
            return false;
        bytes[at] = 1;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write((const char *)bytes.data(), (std::streamsize)bytes.size());
        return true;
    }
    void Run(const std::string &script)
    {
        bastests::OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument(script, out.Devmode(), &result), CPSUI_OK);
    }
    static std::u16string Line(const char16_t *name, const char16_t *value) { return std::u16string(name) + u": " + value; }
};

TEST_F(SummaryIcons, TheBasicTabShowsOrientationAndCollate)
{
    Open("brc5150");
    Run("picture first:1186\ncheck 3837\npicture turned:1186\nok\n");
    ASSERT_EQ(g_seen.count("first"), 1u);
    const Seen &first = g_seen["first"];
    EXPECT_EQ(first.tools[0].tip, Line(u"Orientation", u"Portrait"));
    EXPECT_EQ(first.tools[1].tip, Line(u"Collate", u"On"));
    for (int j = 2; j < SUM_ICON_COUNT; ++j)
        EXPECT_FALSE(first.tools[j].Shown()) << j;
    // The first column of icons, 32 pixels each, two pixels in.
    EXPECT_EQ(first.tools[0].place.left, first.control.left + 2);
    EXPECT_EQ(first.tools[0].place.top, first.control.top);
    EXPECT_EQ(first.tools[1].place.top, first.control.top + 32);
    EXPECT_EQ(first.tools[1].place.right - first.tools[1].place.left, 32);
    // A change the user makes refreshes the tips.
    EXPECT_EQ(g_seen["turned"].tools[0].tip, Line(u"Orientation", u"Landscape"));
}

TEST_F(SummaryIcons, AnEntryOfSeveralSettingsHasALineEach)
{
    Open("brc5150");
    Run("click 1352\ndialog 529\nselect 2982 All pages\npicture turned:1534\nclick 1092\nok\n");
    ASSERT_EQ(g_seen.count("turned"), 1u);
    EXPECT_EQ(g_seen["turned"].tools[0].tip,
              Line(u"Orientation", u"Portrait") + u"\n" + Line(u"Turn pages", u"All pages"));
}

TEST_F(SummaryIcons, AHiddenIconLeavesItsToolWithoutPlace)
{
    // On a fax model the collate icon shows nothing; with the layout switch
    // on, the finishing icon sits at the top of the second column.
    Open("brc5150");
    ASSERT_TRUE(MakeFaxModel("brc5150"));
    Run("click 1352\ndialog 529\nselect 2986 On\npicture switched:1534\nclick 1092\nok\n");
    ASSERT_EQ(g_seen.count("switched"), 1u);
    const Seen &seen = g_seen["switched"];
    EXPECT_TRUE(seen.tools[0].Shown());
    EXPECT_FALSE(seen.tools[1].Shown());
    const RECT empty = seen.tools[1].place;
    EXPECT_EQ(empty.left | empty.top | empty.right | empty.bottom, 0);
    EXPECT_FALSE(seen.tools[2].Shown());
    EXPECT_FALSE(seen.tools[3].Shown());
    ASSERT_TRUE(seen.tools[4].Shown());
    EXPECT_EQ(seen.tools[4].place.left, seen.control.left + 34 + 2);
    EXPECT_EQ(seen.tools[4].place.top, seen.control.top);
    EXPECT_EQ(seen.tools[4].tip, Line(u"Layout switch", u"On"));
    EXPECT_FALSE(seen.tools[5].Shown());
}

TEST_F(SummaryIcons, ATipTooLongIsCutAtAWholeCharacter)
{
    // A separator so long that the second line's pair of surrogates would
    // take the last unit of the 256: the pair is left out whole.
    Open("brc5150");
    std::u16string separator = u": " + std::u16string(109, u'x') + u"\U0001F600";
    ASSERT_TRUE(SetResourceString(SUM_STR_ICON_SEPARATOR, separator));
    Run("click 1352\ndialog 529\nselect 2982 All pages\npicture long:1534\nclick 1092\nok\n");
    ASSERT_EQ(g_seen.count("long"), 1u);
    std::u16string tip = g_seen["long"].tools[0].tip;
    EXPECT_EQ(tip.size(), 254u);
    EXPECT_EQ(tip.back(), u'x');
    std::u16string first = u"Orientation" + separator + u"Portrait\nTurn pages";
    EXPECT_EQ(tip.substr(0, first.size()), first);
}

} // namespace
