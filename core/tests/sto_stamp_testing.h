// Shared by the stamp, margin and favourite tests: the storage fixture with a
// model that names a machine-level and a per-user base path, and the resource
// module installed so that built-in stamp texts load.
#pragma once

#include "driver_install.h"
#include "itm_testing.h"
#include "sto_testing.h"

namespace stotest {

inline const char *MachineBase = "Software\\Brenna\\Machine\\";

class StampFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ddd_CloseSession(session_);
        session_ = nullptr;
        MbdModel m = Model();
        mbd_SetString(m.main, 30, mbd_Text(MachineBase));
        mbd_SetString(m.main, 33, mbd_Text(UserBase));
        Write(m);
        session_ = ddd_OpenSession(printer_);
        ASSERT_NE(session_, nullptr);
        itm_InitModulePaths(itmtest::FakeModule(), itmtest::ModulePath().c_str());
        WCHAR path[MAX_PATH + 1];
        ASSERT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
        std::string name = brtest::U8(path);
        name = name.substr(name.rfind('\\') + 1);
        ASSERT_TRUE(brtest::InstallDriverFile("brennares.zrs", name));
    }
    void TearDown() override
    {
        itm_ReleaseModule();
        StoreFixture::TearDown();
    }
    virtual MbdModel Model() { return dddtest::RichModel(); }
};

} // namespace stotest
