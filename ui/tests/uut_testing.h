// Fixture of the user-interface utilities: a desktop with its script, the
// module paths recorded as at attach, and the resource module either as built
// (the driver's own texts and byte lists) or made of the strings a test names.
#pragma once

#include <windows.h>

#include "desktop_testing.h"
#include "driver_install.h"
#include "itm.h"
#include "plt/root.h"
#include "plt/user.h"
#include "res_file.h"
#include "trc.h"
#include "utf16.h"
#include "uut.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace uuttest {

// Turns the user-interface module's trace log on into its file; false when the
// configuration cannot be written.
inline bool TraceLogOn()
{
    if (!brtest::WriteDriverFile("brenna.cfg", "[DEFAULT]\r\nLog=0x1\r\n"))
        return false;
    trc_Init();
    return true;
}
// What the trace log file under the system root holds.
inline std::string TraceLogText(const std::string &root)
{
    std::ifstream in(root + "/drives/c/DEBUG_LOG/WIN2000/DDI_PRNUI_TRACE_LOG.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class UutFixture : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        trc_ResetState();
        itm_InitModulePaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e570000)),
                            (std::u16string(brtest::kDriverDirectory) + u"brennaui.dll").c_str());
        plt_ClearMessageBoxLog();
    }
    void TearDown() override
    {
        itm_ReleaseModule();
        trc_ResetState();
        DesktopFixture::TearDown();
    }
    // The file name the module paths give the resource module.
    std::string ResourceName()
    {
        WCHAR path[MAX_PATH + 1] = {0};
        EXPECT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
        std::string name = brtest::U8(path);
        return name.substr(name.rfind('\\') + 1);
    }
    // Forgets the loaded resource module, so that the next text loads the file anew.
    void DropResourceModule()
    {
        if (HMODULE module = itm_GetResourceModule()) {
            itm_SetResourceModule(nullptr);
            FreeLibrary(module);
        }
    }
    // Installs the built resource module.
    void InstallBuiltStrings()
    {
        DropResourceModule();
        ASSERT_TRUE(brtest::InstallDriverFile("brennares.zrs", ResourceName()));
    }
    // Installs a resource module holding only these strings.
    void InstallStrings(const std::map<UINT, std::u16string> &strings)
    {
        DropResourceModule();
        std::map<WORD, std::vector<std::u16string>> blocks;
        for (const auto &s : strings) {
            std::vector<std::u16string> &block = blocks[(WORD)(s.first / 16 + 1)];
            block.resize(16);
            block[s.first % 16] = s.second;
        }
        std::vector<brtest::ResEntry> entries;
        for (const auto &b : blocks)
            entries.push_back({6, b.first, 0, brtest::StringBlock(b.second)});
        brtest::Bytes file = brtest::ResourceFile(entries);
        ASSERT_TRUE(brtest::WriteDriverFile(ResourceName(), std::string(file.begin(), file.end())));
    }
    // Switches the system's ANSI code page.
    void CodePage(const char *page) { ASSERT_TRUE(plt_SetSetting("acp", page)); }
    // Turns the trace log on into its file.
    void TraceOn() { ASSERT_TRUE(TraceLogOn()); }
    // What the trace log file holds.
    std::string TraceText() { return TraceLogText(Root()); }
};

} // namespace uuttest
