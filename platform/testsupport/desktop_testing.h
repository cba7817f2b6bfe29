// Test fixture of the desktop: a fresh system root with the stand-ins of
// Windows' own libraries in its system folder, an owner window (a
// visible top-level window, as an application's), the desktop script set up
// per test, and a check at the end that no showing went unscripted, no action
// failed and no script line was bad, unless the test expects that trouble.
// A test acts only as a user would: through the script or plt_Act.
#pragma once

#include "res_file.h"
#include "root_fixture.h"
#include "utf16.h"

#include "plt/desktop.h"
#include "plt/root.h"
#include "plt/window.h"
#include "windows.h"

#include "commctrl.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brtest {

// Adds an item of text at the end of parent's children in a tree view, as a
// page fills its tree; the new item's handle (null when it is refused).
inline HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, const char16_t *text)
{
    TVINSERTSTRUCTW in{};
    in.hParent = parent;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = (LPWSTR)text;
    return (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&in);
}

class DesktopFixture : public RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        std::string why;
        ASSERT_TRUE(plt_InstallSystemFiles(BRENNA_SYSTEM_STAGE, &why)) << why;
        owner_ = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
        ASSERT_NE(owner_, nullptr);
        ShowWindow(owner_, SW_SHOW);
    }
    void TearDown() override
    {
        if (!troubleExpected_)
            for (const PltDesktopEvent &e : plt_DesktopTrouble())
                ADD_FAILURE() << "desktop " << e.kind << " (dialog " << e.id << "): " << e.text;
        RootFixture::TearDown();
    }
    // The application's window that owns the dialogs of the test.
    HWND Owner() const
    {
        return owner_;
    }
    // Sets the script; the test fails at once on a bad line.
    void Script(const std::string &text)
    {
        std::string why;
        ASSERT_TRUE(plt_SetDesktopScript(text, &why)) << why;
    }
    // Loads a module of the root holding the given dialog templates as its
    // RT_DIALOG resources, as a driver's resource module is loaded.
    HINSTANCE LoadDialogs(const std::vector<std::pair<WORD, std::vector<BYTE>>> &dialogs,
                          const char *name = "dialogs.dll")
    {
        std::vector<ResEntry> entries;
        for (const auto &d : dialogs)
            entries.push_back({5, d.first, 0, d.second});
        Bytes bytes = ResourceFile(entries);
        std::string host = RootPath(std::string("drives/c/Windows/System32/") + name);
        std::ofstream(host, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
        std::u16string path = W(std::string("C:\\Windows\\System32\\") + name);
        HMODULE module = LoadLibraryExW((LPCWSTR)path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(module, nullptr);
        return (HINSTANCE)module;
    }
    // The trouble of the desktop log is what the test looks at: the fixture
    // does not fail for it.
    void ExpectTrouble()
    {
        troubleExpected_ = true;
    }

private:
    HWND owner_ = nullptr;
    bool troubleExpected_ = false;
};

}  // namespace brtest
