// Fixture for the tests of setting access: a fresh system root with the
// settings-access library installed in the driver directory, the module paths
// recorded as at attach and the library taken; blocks zero-filled.
#pragma once

#include <windows.h>

#include "driver_install.h"
#include "itm.h"
#include "root_fixture.h"
#include "trc.h"

#include <cstring>
#include <memory>
#include <string>

namespace itmtest {

// A handle for the module paths that the module layer does not know, so that
// the caller's path (the driver directory) is recorded.
inline HMODULE FakeModule()
{
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e570000));
}

// Windows path of this test's user-interface module in the driver directory.
inline std::u16string ModulePath()
{
    return std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
}

class ItemFixture : public brtest::RootFixture {
protected:
    // The library file to install as "brennamod.dll" ("" installs none).
    virtual std::string LibraryFile() const { return "brennamod.dll"; }

    void SetUp() override
    {
        RootFixture::SetUp();
        trc_ResetState();
        if (!LibraryFile().empty()) {
            ASSERT_TRUE(brtest::InstallDriverFile(LibraryFile(), "brennamod.dll"));
        }
        itm_InitModulePaths(FakeModule(), ModulePath().c_str());
        loaded_ = itm_LoadSettingsLibrary(FakeModule());
        doc_ = std::make_unique<DocumentSettings>();
        dev_ = std::make_unique<DeviceSettings>();
        std::memset(doc_.get(), 0, sizeof(DocumentSettings));
        std::memset(dev_.get(), 0, sizeof(DeviceSettings));
    }

    void TearDown() override
    {
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        trc_ResetState();
        RootFixture::TearDown();
    }

    DocumentSettings *Doc() { return doc_.get(); }
    DeviceSettings *Dev() { return dev_.get(); }
    BYTE *DocBytes() { return reinterpret_cast<BYTE *>(doc_.get()); }
    BYTE *DevBytes() { return reinterpret_cast<BYTE *>(dev_.get()); }

    INT loaded_ = 0;
    std::unique_ptr<DocumentSettings> doc_;
    std::unique_ptr<DeviceSettings> dev_;
};

} // namespace itmtest
