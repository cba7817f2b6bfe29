// The HTML Help viewer is found as the registry names it, else by name in the
// system folder; export 15 is called with the caller's four arguments, and a
// viewer that cannot be found is looked for no more.
#include "engine/pge_sheets.h"

#include "desktop_testing.h"
#include "plt/desktop.h"

#include <cstdio>
#include <filesystem>

namespace {

using namespace brtest;

const char kServerKey[] = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
const char kSystemViewer[] = "drives/c/Windows/System32/hhctrl.ocx";

class PgeHelp : public DesktopFixture {
protected:
    // Names the viewer's server in HKEY_CLASSES_ROOT.
    void RegisterServer(const std::string &path)
    {
        HKEY key = nullptr;
        std::u16string name = W(kServerKey);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (LPCWSTR)name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        std::u16string value = W(path);
        ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, (const BYTE *)value.c_str(),
                                 (DWORD)((value.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Moves the system folder's viewer to a path of the root (or away for "").
    void MoveSystemViewer(const std::string &to)
    {
        std::filesystem::path from = RootPath(kSystemViewer);
        if (to.empty()) {
            std::filesystem::rename(from, RootPath("viewer.kept"));
            return;
        }
        std::filesystem::create_directories(std::filesystem::path(RootPath(to)).parent_path());
        std::filesystem::rename(from, RootPath(to));
    }
    std::vector<PltDesktopCall> Calls()
    {
        return plt_DesktopCalls("htmlhelp");
    }
};

TEST_F(PgeHelp, WithoutRegistryEntryTheViewerIsLoadedByNameAndGetsTheFourArguments)
{
    const DWORD pairs[] = {1092, 1520, 1091, 1530, 0, 0};
    struct Case {
        HWND owner;
        UINT command;
        DWORD_PTR data;
        const char *pairs;
    };
    const Case cases[] = {
        {nullptr, 15, 9999, ""},                              // HH_HELP_CONTEXT with a page's id
        {Owner(), 17, (DWORD_PTR)pairs, "1092,1520 1091,1530"},  // a pair list passes as it is
        {Owner(), 15, 0, ""},
    };
    size_t n = 0;
    for (const Case &c : cases) {
        pge_LoadHtmlHelp(c.owner, TEXT("C:\\Drivers\\brenna.chm"), c.command, c.data);
        std::vector<PltDesktopCall> calls = Calls();
        ASSERT_EQ(calls.size(), ++n);
        EXPECT_EQ(calls.back()["window"], plt_HexField((uintptr_t)c.owner));
        EXPECT_EQ(calls.back()["file"], "C:\\Drivers\\brenna.chm");
        EXPECT_EQ(calls.back()["command"], std::to_string(c.command));
        EXPECT_EQ(calls.back()["data"], std::to_string(c.data));
        EXPECT_EQ(calls.back()["pairs"], c.pairs);
    }
}

TEST_F(PgeHelp, TheRegisteredServerIsLoadedBeforeTheSystemFolder)
{
    // Only the registered path holds a viewer: help shows, so it was loaded from there.
    MoveSystemViewer("drives/c/Help/viewer.ocx");
    RegisterServer("C:\\Help\\viewer.ocx");
    pge_LoadHtmlHelp(nullptr, TEXT("C:\\a.chm"), 15, 7);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0]["data"], "7");
}

TEST_F(PgeHelp, ARegisteredServerThatCannotBeLoadedFallsBackToTheSystemViewer)
{
    RegisterServer("C:\\Nowhere\\hhctrl.ocx");
    pge_LoadHtmlHelp(nullptr, TEXT("C:\\a.chm"), 15, 42);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0]["data"], "42");
}

TEST_F(PgeHelp, AServerWithoutExportFifteenGivesNoHelp)
{
    // printui.dll loads but has no numbered exports.
    RegisterServer("C:\\Windows\\System32\\printui.dll");
    pge_LoadHtmlHelp(nullptr, TEXT("C:\\a.chm"), 15, 1);
    pge_LoadHtmlHelp(nullptr, TEXT("C:\\a.chm"), 15, 2);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PgeHelp, AMissingViewerGivesNoHelpAndIsNotLookedForAgain)
{
    MoveSystemViewer("");
    pge_LoadHtmlHelp(nullptr, TEXT("C:\\a.chm"), 15, 1);
    EXPECT_TRUE(Calls().empty());
    // The viewer appearing later changes nothing: the failure is kept.
    std::filesystem::rename(RootPath("viewer.kept"), RootPath(kSystemViewer));
    pge_LoadHtmlHelp(nullptr, TEXT("C:\\a.chm"), 15, 2);
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
