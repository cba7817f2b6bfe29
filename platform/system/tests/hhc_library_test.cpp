// The HTML Help viewer stand-in, found as the user interface finds it: by name
// in the system folder and its help function by export number, recording the
// four arguments it is called with.
#include "windows.h"

#include "desktop_testing.h"
#include "plt/desktop.h"

namespace {

using namespace brtest;

typedef HWND(WINAPI *HtmlHelpFn)(HWND, LPCWSTR, UINT, DWORD_PTR);

class HtmlHelpTest : public DesktopFixture {};

TEST_F(HtmlHelpTest, ExportsAreFoundByNumberAsByName)
{
    HMODULE viewer = LoadLibraryA("hhctrl.ocx");
    ASSERT_NE(viewer, nullptr) << GetLastError();
    struct Case {
        ULONG_PTR number;
        const char *name;  // the export it names, or null for none
    };
    const Case cases[] = {{15, "HtmlHelpW"}, {14, "HtmlHelpA"}, {16, nullptr}, {0, nullptr}, {0xFFFF, nullptr}};
    for (const Case &c : cases) {
        SetLastError(0xdeadbeef);
        FARPROC got = GetProcAddress(viewer, (LPCSTR)c.number);
        if (c.name) {
            EXPECT_EQ(got, GetProcAddress(viewer, c.name)) << c.number;
            EXPECT_NE(got, nullptr) << c.number;
        } else {
            EXPECT_EQ(got, nullptr) << c.number;
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND) << c.number;
        }
    }
    // Modules without a table of numbered exports answer no number.
    HMODULE data = LoadLibraryW(TEXT("printui.dll"));
    ASSERT_NE(data, nullptr);
    for (HMODULE m : {data, GetModuleHandleW(TEXT("kernel32.dll"))}) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GetProcAddress(m, (LPCSTR)(ULONG_PTR)15), nullptr);
        EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCEA(1)), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    }
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_TRUE(FreeLibrary(viewer));
}

TEST_F(HtmlHelpTest, ExportFifteenRecordsItsFourArgumentsUnchanged)
{
    HMODULE viewer = LoadLibraryA("hhctrl.ocx");
    ASSERT_NE(viewer, nullptr);
    auto help = (HtmlHelpFn)(void *)GetProcAddress(viewer, (LPCSTR)(ULONG_PTR)15);
    ASSERT_NE(help, nullptr);
    const DWORD pairs[] = {3302, 7001, 3305, 7002, 0, 0};
    struct Case {
        HWND owner;
        UINT command;
        DWORD_PTR data;
        const char *pairs;  // the pair list recorded, "" for none
    };
    const Case cases[] = {
        {nullptr, 15, 42730, ""},                       // HH_HELP_CONTEXT: the id
        {Owner(), 17, (DWORD_PTR)pairs, "3302,7001 3305,7002"},  // HH_TP_HELP_WM_HELP: the pairs
        {Owner(), 16, (DWORD_PTR)pairs, "3302,7001 3305,7002"},  // HH_TP_HELP_CONTEXTMENU
    };
    for (const Case &c : cases) {
        EXPECT_EQ(help(c.owner, TEXT("C:\\Drivers\\brenna.chm"), c.command, c.data), nullptr);
        PltDesktopCall call = plt_DesktopCalls("htmlhelp").back();
        EXPECT_EQ(call["window"], plt_HexField((uintptr_t)c.owner));
        EXPECT_EQ(call["file"], "C:\\Drivers\\brenna.chm");
        EXPECT_EQ(call["command"], std::to_string(c.command));
        EXPECT_EQ(call["data"], std::to_string(c.data));
        EXPECT_EQ(call["pairs"], c.pairs);
    }
    EXPECT_EQ(plt_DesktopCalls("htmlhelp").size(), 3u);
    auto helpA = (HWND(WINAPI *)(HWND, LPCSTR, UINT, DWORD_PTR))(void *)GetProcAddress(viewer, MAKEINTRESOURCEA(14));
    ASSERT_NE(helpA, nullptr);
    helpA(nullptr, "C:\\Drivers\\ansi.chm", 15, 7);
    EXPECT_EQ(plt_DesktopCalls("htmlhelp").back()["file"], "C:\\Drivers\\ansi.chm");
    EXPECT_TRUE(FreeLibrary(viewer));
}

}  // namespace
