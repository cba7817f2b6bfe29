// Shared by the storage tests: a root with the spooler, a printer whose driver
// names a model with a per-user base path, and its open model session.
#pragma once

#include "ddd_session.h"
#include "ddd_testing.h"
#include "plt/handles.h"
#include "plt/memory.h"
#include "plt/registry.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "sto.h"

#include <winspool.h>

#include <sys/stat.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace stotest {

inline const char *UserBase = "Software\\Brenna\\Users\\";

class StoreFixture : public dddtest::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_TRUE(plt_InitSpooler());
        MbdModel m = dddtest::BaseModel();
        mbd_SetString(m.main, 33, mbd_Text(UserBase));
        Write(m);
        ASSERT_TRUE(plt_AddTestPrinter(brtest::W("Brenna P1"), brtest::W("Brenna Driver"), brtest::W("model.ddd")));
        std::u16string name = brtest::W("Brenna P1");
        PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, &defaults)) << GetLastError();
        session_ = ddd_OpenSession(printer_);
        ASSERT_NE(session_, nullptr);
    }
    void TearDown() override
    {
        plt_FailPrinterDataWrite(0, 0);
        if (session_)
            ddd_CloseSession(session_);
        if (printer_)
            ClosePrinter(printer_);
        ModelFixture::TearDown();
    }
    // A printer-data value's bytes, or false when absent.
    bool DataValue(const std::string &name, std::vector<BYTE> *bytes = nullptr)
    {
        std::u16string wide = brtest::W(name);
        DWORD type = 0, needed = 0;
        DWORD error = GetPrinterDataW(printer_, wide.data(), &type, nullptr, 0, &needed);
        if (error != ERROR_MORE_DATA && error != ERROR_SUCCESS)
            return false;
        std::vector<BYTE> data(needed ? needed : 1);
        if (GetPrinterDataW(printer_, wide.data(), &type, data.data(), needed, &needed) != ERROR_SUCCESS)
            return false;
        data.resize(needed);
        if (bytes)
            *bytes = data;
        return true;
    }
    void SetDataValue(const std::string &name, DWORD type, const void *data, DWORD size)
    {
        std::u16string wide = brtest::W(name);
        ASSERT_EQ(SetPrinterDataW(printer_, wide.data(), type, (LPBYTE)data, size), (DWORD)ERROR_SUCCESS);
    }

    HANDLE printer_ = nullptr;
    ModelSession *session_ = nullptr;
};

// What a save must leave behind, failed or not: the live memory blocks, open
// handles and open registry keys it found.
struct Live {
    size_t global, local, heap, handles, keys;
    static Live Now()
    {
        return Live{plt_LiveBlocks(PLT_MEM_GLOBAL), plt_LiveBlocks(PLT_MEM_LOCAL), plt_LiveBlocks(PLT_MEM_HEAP),
                    plt_OpenHandleCount(0), plt_RegOpenKeyCount()};
    }
    bool operator==(const Live &o) const
    {
        return global == o.global && local == o.local && heap == o.heap && handles == o.handles && keys == o.keys;
    }
};

inline std::ostream &operator<<(std::ostream &out, const Live &l)
{
    return out << "{global " << l.global << ", local " << l.local << ", heap " << l.heap << ", handles " << l.handles
               << ", keys " << l.keys << "}";
}

// For n = 1, 2, ...: prepare() puts the old value back, save() runs with the
// n-th registry change failing, and check(n, saved) reads back with no failure
// armed; until the failure goes unused (a clean save makes fewer than n
// changes). Answers the changes a clean save makes. The save is also checked
// to leave the live counts as it found them.
template <typename Prepare, typename Save, typename Check>
int FailEachRegistryWrite(Prepare prepare, Save save, Check check, DWORD error = ERROR_DISK_FULL)
{
    std::string armed = plt_RootDir() + "/registry/write-faults";
    for (int n = 1; n < 400; ++n) {
        prepare();
        Live before = Live::Now();
        plt_FailRegistryWrite(n, error);
        bool saved = save();
        EXPECT_EQ(Live::Now(), before) << "write " << n;
        struct stat st;
        bool unused = ::stat(armed.c_str(), &st) == 0;
        plt_FailRegistryWrite(0, 0);
        check(n, saved);
        if (unused)
            return n - 1;
    }
    return -1;
}

// A UserSettingInfo of version 3 filled with fill, both blocks at their full length.
inline UserSettingInfo UserRecord(BYTE fill)
{
    UserSettingInfo r;
    memset(&r, fill, sizeof(r));
    r.version = 3;
    r.userBlockLength = USER_BLOCK_SIZE;
    r.accountBlockLength = ACCOUNT_BLOCK_SIZE;
    return r;
}

// A block of n bytes whose content depends on seed.
inline std::vector<BYTE> Pattern(size_t n, unsigned seed)
{
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (BYTE)(i * 31 + seed * 7 + (i >> 8));
    return v;
}

} // namespace stotest
