// The dialog fixture that brennarc compiles is one Windows reads: shown from
// the compiled resource file, every control is made and the script acts on it.
#include "windows.h"

#include "commctrl.h"
#include "desktop_testing.h"

#include <filesystem>

namespace {

using BrcDialogTest = brtest::DesktopFixture;

// Class name and control id of the dialog's children in the order Fixture walks them; the test
// compares the whole list, so a missing, extra or reordered control fails it.
std::vector<std::string> g_classes;

INT_PTR CALLBACK Fixture(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            WCHAR name[64];
            GetClassNameW(c, name, 64);
            std::string narrow;
            for (const WCHAR *p = name; *p; ++p)
                narrow += (char)*p;
            g_classes.push_back(narrow + " " + std::to_string(GetDlgCtrlID(c)));
        }
        // Put in while the dialog starts, because the script's "select 1008 A4" needs that entry
        // in the list.
        SendDlgItemMessageW(dlg, 1008, CB_ADDSTRING, 0, (LPARAM)u"A4");
        return TRUE;
    }
    // DialogBoxParamW returns the id given here, which lets the test tell OK from Cancel.
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dlg, LOWORD(wParam));
    return FALSE;
}

TEST_F(BrcDialogTest, TheCompiledFixtureShowsEveryControl)
{
    std::filesystem::copy_file(BRENNA_DIALOG_FIXTURE, RootPath("drives/c/Windows/System32/fixture.dll"));
    // Loaded as data: the file supplies resources and no code of it runs.
    HMODULE module = LoadLibraryExW(u"C:\\Windows\\System32\\fixture.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    // Given before the dialog opens, since DialogBoxParamW is modal and returns once EndDialog has
    // run.
    Script("dialog 100\ntype 1001 Name\ncheck 1003\nselect 1008 A4\nspin 1009 down\nenter\n");
    EXPECT_EQ(DialogBoxParamW((HINSTANCE)module, MAKEINTRESOURCEW(100), Owner(), Fixture, 0), IDOK);
    EXPECT_EQ(g_classes, (std::vector<std::string>{"Static 1013", "Edit 1001", "Edit 1002", "Button 1003",
                                                   "Button 1004", "Button 1005", "ListBox 1007", "ComboBox 1008",
                                                   "Edit 1010", "msctls_updown32 1009", "msctls_trackbar32 1011",
                                                   "ScrollBar 1014", "Static 1015", "Button 1", "Button 2"}));
}

}  // namespace
