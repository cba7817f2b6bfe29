// The sheet tests' sample printer, also opened with every right and with its
// model description open, as the exports and the migration open it.
#pragma once

#include "ui_sheet_testing.h"

#include "ddd_session.h"

#include <gtest/gtest.h>

#include <string>

namespace exportstests {

class AdminFixture : public sheettests::SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name_.data(), &admin_, &all));
        session_ = ddd_OpenSession(admin_);
        ASSERT_NE(session_, nullptr);
    }
    void TearDown() override
    {
        if (session_)
            ddd_CloseSession(session_);
        if (admin_)
            ClosePrinter(admin_);
        SheetFixture::TearDown();
    }

    std::u16string name_ = sheettests::kPrinter;
    HANDLE admin_ = nullptr;
    ModelSession *session_ = nullptr;
};

} // namespace exportstests
