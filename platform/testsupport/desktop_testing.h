// Test fixture of the desktop: a fresh system root with an owner window (a
// visible top-level window, as an application's), the desktop script set up
// per test, and a check at the end that no showing went unscripted, no action
// failed and no script line was bad, unless the test expects that trouble.
// A test acts only as a user would: through the script or plt_Act.
#pragma once

#include "root_fixture.h"

#include "plt/desktop.h"
#include "plt/window.h"
#include "windows.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brtest {

class DesktopFixture : public RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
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
