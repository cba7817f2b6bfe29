// Context help of a page: F1 on a control shows the help its pair names, the
// sheet's Help button the page's help id, through HTML Help for ".chm" and
// WinHelp for ".hlp"; other names, controls without a pair and the context
// menu show nothing. The driver's help file is the one its record names.
#include "engine/pge_sheets.h"

#include "engine/tests/pge_sheet_testing.h"
#include "plt/spooler.h"

#include <fstream>
#include <winspool.h>

namespace {

using namespace sheettest;

const WORD kHelpPage = 705;
const INT kPage = 10;
const INT kNoPair = 1200;
// The button that stands for the sheet's Help button: its click sends the page PSN_HELP.
const INT kSheetHelp = 1300;
const INT kPairs[] = {1092, 1520, 1091, 1530, 1090, 1540, 0, 0};
PageDescriptor g_page = {nullptr, 0, 1550, kPairs, nullptr, 0};
PageDescriptor g_noHelp = {nullptr, 0, 0, nullptr, nullptr, 0};
const PageLink kLinks[] = {{kPage, &g_page, nullptr}, {11, &g_noHelp, nullptr}};

struct HelpPage {
    INT page = kPage;
    std::vector<DWORD> answers;
} g_help;

// The page's procedure hands help messages to the context help, as the page engine does.
INT_PTR CALLBACK HelpProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: SetWindowLongPtrW(page, DWLP_USER, lParam); return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU: g_help.answers.push_back(pge_ShowContextHelp(page, message, wParam, lParam, g_help.page)); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kSheetHelp) {
            NMHDR header = {GetParent(page), 0, PSN_HELP};
            g_help.answers.push_back(pge_ShowContextHelp(page, WM_NOTIFY, 0, (LPARAM)&header, g_help.page));
        } else if (LOWORD(wParam) == IDOK) {
            EndDialog(page, IDOK);
        }
        return TRUE;
    }
    return FALSE;
}

class PgeContextHelp : public SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        const PageLink *links[] = {&kLinks[0], &kLinks[1]};
        sheet_.pageCache = pge_CreatePageCache(links, 2);
        ASSERT_NE(sheet_.pageCache, nullptr);
        PltDialogLayout d;
        d.style = WS_POPUP | WS_CAPTION;
        d.cx = 200;
        d.cy = 100;
        short y = 5;
        for (WORD id : std::vector<WORD>{1092, 1091, 1090, (WORD)kNoPair, (WORD)kSheetHelp, (WORD)IDOK}) {
            d.controls.push_back({u"Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 5, y, 60, 12, id, u"B", 0});
            y += 14;
        }
        dialogs_ = LoadDialogs({{kHelpPage, plt_WriteDialogTemplate(d)}}, "help.dll");
    }
    // Shows the page with the help path and takes the script's actions on it.
    void Show(const std::string &path, INT page, const std::string &actions)
    {
        pge_LoadHelpPath(&sheet_, path.empty() ? nullptr : (LPCWSTR)W(path).c_str());
        g_help = HelpPage{};
        g_help.page = page;
        Script("dialog 705\n" + actions + "click 1\n");
        EXPECT_EQ(DialogBoxParamW(dialogs_, MAKEINTRESOURCEW(kHelpPage), Owner(), HelpProc, (LPARAM)&session_), IDOK);
        for (DWORD answer : g_help.answers)
            EXPECT_EQ(answer, 1u);
    }
    // The help calls recorded, as "kind command data [pairs]".
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (const PltDesktopCall &c : plt_DesktopCalls()) {
            if (c.kind != "winhelp" && c.kind != "htmlhelp")
                continue;
            std::string line = c.kind + " " + c["command"] + " " + (c["pairs"].empty() ? c["data"] : c["pairs"]);
            calls.push_back(line);
        }
        return calls;
    }
};

TEST_F(PgeContextHelp, HelpFollowsTheFilesExtensionThePairsAndThePagesId)
{
    const std::string actions = "help 1091\nhelp 1200\ncontext 1092\nclick 1300\n";
    struct Case {
        const char *path;
        INT page;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"C:\\Drivers\\brenna.chm", kPage, {"htmlhelp 15 1530", "htmlhelp 15 1550"}},
        {"C:\\Drivers\\brenna.hlp", kPage, {"winhelp 12 1092,1520 1091,1530 1090,1540", "winhelp 1 1550"}},
        {"C:\\Drivers\\brenna.CHM", kPage, {}},  // the extension compares exactly
        {"C:\\Drivers\\brenna.chm.old", kPage, {}},
        {"C:\\Drivers.chm\\brenna", kPage, {}},
        {"C:\\Drivers\\brenna.chmx", kPage, {}},
        {"", kPage, {}},                           // no help path
        {"C:\\Drivers\\brenna.chm", 11, {}},       // help id 0 and no pairs
        {"C:\\Drivers\\brenna.chm", 12, {}},       // a page without descriptor
        {"C:\\Drivers\\brenna.chm", PGE_NO_PAGE, {}},
    };
    for (const Case &c : cases) {
        size_t before = Calls().size();
        Show(c.path, c.page, actions);
        std::vector<std::string> calls = Calls();
        calls.erase(calls.begin(), calls.begin() + (long)before);
        EXPECT_EQ(calls, c.calls) << c.path << " page " << c.page;
    }
}

TEST_F(PgeContextHelp, TheDriversHelpFileIsTheOneItsRecordNames)
{
    // The driver's files as the driver record names them (the spooler only checks that they are there).
    for (const char *file : {"brenna.chm", "brennagr.dll", "brennaui.dll", "brc5150.ddd"})
        std::ofstream(RootPath(std::string(kDriverDirHost) + file)) << "file";
    ASSERT_TRUE(plt_AddTestPrinter(u"Plain", u"brenna plain", u"brc5150.ddd"));
    std::u16string name = u"brenna helped", driver = u"brennagr.dll", data = u"brc5150.ddd", config = u"brennaui.dll",
                   help = u"brenna.chm";
    DRIVER_INFO_3W info = {};
    info.cVersion = 3;
    info.pName = (LPWSTR)name.c_str();
    info.pDriverPath = (LPWSTR)driver.c_str();
    info.pDataFile = (LPWSTR)data.c_str();
    info.pConfigFile = (LPWSTR)config.c_str();
    info.pHelpFile = (LPWSTR)help.c_str();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, (LPBYTE)&info)) << GetLastError();
    ASSERT_TRUE(plt_AddTestPrinter(u"Helped", name, data));
    struct Case {
        const char16_t *printer;
        const char *ends;  // null: no help file
    };
    const Case cases[] = {{u"Helped", "\\brenna.chm"}, {u"Plain", nullptr}};
    for (const Case &c : cases) {
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW((LPWSTR)c.printer, &printer, nullptr));
        size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
        WCHAR *path = pge_GetDriverHelpFile(printer);
        if (c.ends) {
            ASSERT_NE(path, nullptr);
            std::string text = U8(path);
            EXPECT_EQ(text.substr(text.size() - std::string(c.ends).size()), c.ends) << text;
            pge_FreeMemory(path);
        } else {
            EXPECT_EQ(path, nullptr);
        }
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before);
        ClosePrinter(printer);
    }
    EXPECT_EQ(pge_GetDriverHelpFile(nullptr), nullptr);
}

}  // namespace
