// Tooltips of the pages: a tool's text given as a string, as a string id of
// the resource module or replaced later shows when the mouse rests on the
// tool's rectangle; a tool without text is refused.
#include "engine/pge_sheets.h"

#include "engine/tests/pge_sheet_testing.h"

namespace {

using namespace sheettest;

// Runs a scripted modal dialog and checks which tooltip texts appear when the mouse rests on its
// buttons. TipDialog creates the tooltip while the dialog opens, adds the tools and saves what it
// observes in g_seen. The script then hovers over the buttons and presses OK, and the test
// compares the desktop log and g_seen with the expected values once DialogBoxParamW has returned.
const WORD kDialog = 700;
const UINT kTipString = 9300;

// What the dialog saw when it made its tooltip.
struct TipDialogState {
    HWND tooltip = nullptr;
    // Starts at 99, so a call that was never made cannot pass for the expected answer 0.
    DWORD nullTextAdded = 99;
    DWORD nullTextUpdated = 99;
    LRESULT maxWidth = 0;
    std::u16string className;
    LONG_PTR style = 0;
} g_seen;

// Moves the tool of a control onto the control.
void PlaceTool(HWND dialog, HWND tooltip, INT control)
{
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, control), &rect);
    // GetWindowRect answers in screen coordinates, while the tool's rectangle is set in the
    // dialog's client coordinates; the RECT is converted as its two corner points.
    MapWindowPoints(nullptr, dialog, (POINT *)&rect, 2);
    EXPECT_EQ(pge_SetToolRect(dialog, tooltip, (UINT_PTR)control, 0, &rect), 1u);
}

INT_PTR CALLBACK TipDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        HWND tip = pge_CreateTooltipWindow(dialog, PGE_TIP_WIDTH);
        g_seen.tooltip = tip;
        WCHAR name[64] = {};
        GetClassNameW(tip, name, 64);
        g_seen.className = name;
        g_seen.style = GetWindowLongPtrW(tip, GWL_STYLE);
        g_seen.maxWidth = SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0);
        EXPECT_EQ(pge_AddTool(dialog, tip, 1001, 0, MAKEINTRESOURCEW(kTipString)), 1u);
        EXPECT_EQ(pge_AddTool(dialog, tip, 1002, 0, TEXT("Plain text")), 1u);
        // Unlike a null text, an empty one is accepted, so the tool exists and the update below
        // can give it its text.
        EXPECT_EQ(pge_AddTool(dialog, tip, 1003, 0, TEXT("")), 1u);
        EXPECT_EQ(pge_UpdateToolText(dialog, tip, 1003, 0, TEXT("Updated text")), 1u);
        g_seen.nullTextAdded = pge_AddTool(dialog, tip, 1004, 0, nullptr);
        g_seen.nullTextUpdated = pge_UpdateToolText(dialog, tip, 1002, 0, nullptr);
        // Includes 1004, whose tool was refused: pge_SetToolRect is expected to answer 1 for it as
        // well.
        for (INT control : {1001, 1002, 1003, 1004})
            PlaceTool(dialog, tip, control);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    (void)lParam;
    return FALSE;
}

PltDialogLayout Layout()
{
    PltDialogLayout d;
    d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    d.cx = 200;
    d.cy = 120;
    d.caption = u"Tips";
    short y = 5;
    for (WORD id : {1001, 1002, 1003, 1004}) {
        d.controls.push_back({u"Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 5, y, 80, 14, id, u"Tool", 0});
        // The buttons start at 5, 25, 45 and 65 and are 14 high, so each hover meets a single
        // tool.
        y += 20;
    }
    d.controls.push_back({u"Button", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 120, 95, 50, 14, IDOK, u"OK", 0});
    return d;
}

class PgeTooltip : public SheetFixture {};

TEST_F(PgeTooltip, ToolTextsShowAsStringsResourceStringsAndUpdates)
{
    WriteResources({{kTipString, "Text of the resource module"}});
    HINSTANCE dialogs = LoadDialogs({{kDialog, plt_WriteDialogTemplate(Layout())}});
    ExpectTrouble();
    Script("dialog 700\nhover 1001\nhover 1002\nhover 1003\nhover 1004\nok\n");
    EXPECT_EQ(DialogBoxParamW(dialogs, MAKEINTRESOURCEW(kDialog), Owner(), TipDialog, 0), IDOK);

    std::map<int, std::string> tips;
    std::vector<std::string> failed;
    for (const PltDesktopEvent &e : plt_DesktopLog()) {
        // A later tip of the same control replaces the earlier one.
        if (e.kind == "tip")
            tips[e.id] = e.text;
        if (e.kind == "action-failed")
            failed.push_back(e.text);
    }
    EXPECT_EQ(tips[1001], "Text of the resource module");
    EXPECT_EQ(tips[1002], "Plain text") << "a null text leaves the tool's text";
    EXPECT_EQ(tips[1003], "Updated text");
    // count, unlike the lookups with [] above, adds no entry for a missing control.
    EXPECT_EQ(tips.count(1004), 0u) << "no tool was added without a text";
    // The hover over 1004 is the one script step that must fail.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find("1004"), std::string::npos) << failed[0];

    EXPECT_EQ(g_seen.nullTextAdded, 0u);
    EXPECT_EQ(g_seen.nullTextUpdated, 0u);
    EXPECT_EQ(U8(g_seen.className), "tooltips_class32");
    EXPECT_EQ(g_seen.maxWidth, PGE_TIP_WIDTH);
    EXPECT_TRUE(g_seen.style & TTS_ALWAYSTIP);
    EXPECT_FALSE(g_seen.style & TTS_NOPREFIX);
}

}  // namespace
