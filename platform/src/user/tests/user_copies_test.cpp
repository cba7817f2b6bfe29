// One process, several copies of the platform library: a window that a loaded
// module's copy makes is a window of the test's copy too, is driven from the
// test, and goes on working after the module is freed, because the built-in
// classes belong to the first copy.
#include "user_dialog_testing.h"

#include "plt/root.h"

#include <filesystem>

namespace {

using namespace brtest;

typedef HWND(WINAPI *MakeButtonFn)(HWND, int);

using UserCopiesTest = DesktopFixture;

TEST_F(UserCopiesTest, AModulesWindowIsDrivenFromTheTestAndOutlivesTheModule)
{
    std::filesystem::copy_file(PLT_TESTMOD, RootPath("drives/c/Windows/System32/plt_testmod.dll"));
    HMODULE module = LoadLibraryW(u"C:\\Windows\\System32\\plt_testmod.dll");
    ASSERT_NE(module, nullptr);
    auto make = (MakeButtonFn)(void *)GetProcAddress(module, "TestMod_MakeButton");
    ASSERT_NE(make, nullptr);
    std::vector<BYTE> bytes = plt_WriteDialogTemplate(SampleDialog());
    HWND page = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)bytes.data(), Owner(), RecordingDialog, 0);
    ShowWindow(page, SW_SHOW);
    HWND button = make(page, 4000);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(GetDlgItem(page, 4000), button);
    EXPECT_EQ(GetParent(button), page);
    FreeLibrary(module);
    DialogLog().clear();
    std::string why;
    EXPECT_TRUE(plt_Act(page, "click 4000", &why)) << why;
    EXPECT_EQ(CodesOf(4000), std::vector<unsigned>{BN_CLICKED});
    WCHAR text[16];
    GetWindowTextW(button, text, 16);
    EXPECT_EQ(std::u16string(text), u"Module");
    DestroyWindow(page);
    EXPECT_FALSE(IsWindow(button));
}

}  // namespace
