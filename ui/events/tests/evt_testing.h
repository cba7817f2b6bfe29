// What the document-event tests share: a sample printer with the settings
// library loaded as the module loads it, unloaded on the way out.
#pragma once

#include "itm.h"

#include "driver_install.h"
#include "root_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace brtest {

inline const char16_t kEvtPrinter[] = u"brenna Colour";

class EvtSettingsFixture : public RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(AddSamplePrinter(kEvtPrinter, "brc5150"));
        std::u16string module = std::u16string(kDriverDirectory) + u"brennaui.dll";
        itm_InitModulePaths(FakeModule(), module.c_str());
        ASSERT_TRUE(itm_LoadSettingsLibrary(FakeModule()));
    }
    void TearDown() override
    {
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        RootFixture::TearDown();
    }
    static HMODULE FakeModule() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e490000)); }
};

} // namespace brtest
