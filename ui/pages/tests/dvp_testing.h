// The sample printer's device sheet run through "compstui.dll" with a user's
// script, and what a test reads back afterwards: the spooler's user forms, the
// stored device settings and the message boxes shown.
#pragma once

#include "tests/ui_sheet_testing.h"

#include "ddd_session.h"
#include "dmv.h"
#include "pages/dvp_pages.h"

#include "plt/root.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dvptest {

// A user form as the spooler holds it, in micrometres; 0 by 0 when it cannot be read.
struct FormSize {
    LONG cx = 0;
    LONG cy = 0;
    bool operator==(const FormSize &) const = default;
};

class DeviceSheetFixture : public sheettests::SheetFixture {
protected:
    // Runs the device sheet with the script as its user; the library's answer.
    LONG Run(const std::string &script)
    {
        DWORD result = 0;
        plt_ClearDesktopLog();
        plt_ClearMessageBoxLog();
        return RunDevice(Owner(), 0, script, &result);
    }
    // The spooler's form of user paper slot (from 0).
    FormSize Form(INT slot)
    {
        WCHAR name[32];
        utl_MakeUserDefinedName((WORD)slot, name, 32);
        BYTE buffer[512] = {};
        DWORD needed = 0;
        FormSize size;
        if (GetFormW(Printer(), name, 1, buffer, sizeof buffer, &needed)) {
            const FORM_INFO_1W *form = (const FORM_INFO_1W *)buffer;
            size = {form->Size.cx, form->Size.cy};
        }
        return size;
    }
    // Sets the spooler's form of a slot (added when it is missing).
    void PutForm(INT slot, LONG cx, LONG cy)
    {
        WCHAR name[32];
        utl_MakeUserDefinedName((WORD)slot, name, 32);
        HANDLE admin = nullptr;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        std::u16string printer = sheettests::kPrinter;
        ASSERT_TRUE(OpenPrinterW(printer.data(), &admin, &all));
        FORM_INFO_1W form = {};
        form.pName = name;
        form.Size = {cx, cy};
        form.ImageableArea = {0, 0, cx, cy};
        if (!::SetFormW(admin, name, 1, (LPBYTE)&form)) {
            EXPECT_TRUE(::AddFormW(admin, 1, (LPBYTE)&form));
        }
        ClosePrinter(admin);
    }
    // The printer's stored device settings.
    std::unique_ptr<DeviceSettings> Stored()
    {
        auto block = std::make_unique<DeviceSettings>();
        ModelSession *model = ddd_OpenSession(Printer());
        EXPECT_NE(model, nullptr);
        EXPECT_TRUE(model && dmv_LoadDeviceSettings(Printer(), block.get(), model));
        if (model)
            ddd_CloseSession(model);
        return block;
    }
    static INT Word(DeviceSettings *device, WORD item)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot value = {};
        return itm_GetValue(item, nullptr, device, &type, &size, &value) == ITM_STATUS_OK ? itm_ReadIntValue(type, &value)
                                                                                          : -1;
    }
    static std::u16string Text(DeviceSettings *device, WORD item)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot value = {};
        if (itm_GetValue(item, nullptr, device, &type, &size, &value) != ITM_STATUS_OK || !value.pointer)
            return u"?";
        return std::u16string((const WCHAR *)value.pointer);
    }
    // The texts of the message boxes shown, oldest first.
    static std::vector<std::u16string> Boxes()
    {
        std::vector<std::u16string> texts;
        for (const PltMessageBox &box : plt_MessageBoxLog())
            texts.push_back(box.text);
        return texts;
    }
    // A resource string of the module.
    static std::u16string Res(UINT id)
    {
        WCHAR text[512] = {};
        utl_LoadResourceString(id, text, 512);
        return text;
    }
    // The desktop trouble as one text, empty when there is none; the log is
    // cleared, so that trouble a test expects is not reported again.
    static std::string Trouble()
    {
        std::string text;
        for (const PltDesktopEvent &e : plt_DesktopTrouble())
            text += e.kind + " " + std::to_string(e.id) + ": " + e.text + "\n";
        plt_ClearDesktopLog();
        return text;
    }
};

} // namespace dvptest
