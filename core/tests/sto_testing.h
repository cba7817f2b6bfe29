// Shared by the storage tests: a root with the spooler, a printer whose driver
// names a model with a per-user base path, and its open model session.
#pragma once

#include "ddd_session.h"
#include "ddd_testing.h"
#include "plt/spooler.h"
#include "sto.h"

#include <winspool.h>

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

// A block of n bytes whose content depends on seed.
inline std::vector<BYTE> Pattern(size_t n, unsigned seed)
{
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (BYTE)(i * 31 + seed * 7 + (i >> 8));
    return v;
}

} // namespace stotest
