// The sample printer's two sheets run through "compstui.dll" by the module's
// sheet exports, as the spooler and the shell run them, with a user's script
// pressing the buttons. Shared by the sheet tests and the sheet benchmark.
#pragma once

#include "itm.h"
#include "sto.h"
#include "sto_tmp.h"
#include "ui_exports.h"
#include "ui_sheet.h"
#include "utl.h"

#include "desktop_testing.h"
#include "driver_install.h"
#include "plt/desktop.h"
#include "plt/spooler.h"
#include "plt/user.h"
#include "utf16.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace sheettests {

inline const char16_t kPrinter[] = u"brenna Colour";
inline const char kModel[] = "brc5150";
// The Basic tab, the document sheet's first page; the device sheet's first.
inline const char kDocumentOpen[] = "dialog 520\n";
inline const char kDeviceOpen[] = "dialog 501\n";

// The module handle the module paths are recorded with.
inline HMODULE FakeModule()
{
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e490000));
}

// Runs once at the device sheet's next SET_RESULT, before its settings are stored.
inline std::function<void()> &BeforeDeviceApply()
{
    static std::function<void()> hook;
    return hook;
}

// The device sheet's export, with the hook above run first at SET_RESULT.
inline LONG CALLBACK DeviceSheet(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    if (info && info->Reason == PROPSHEETUI_REASON_SET_RESULT && BeforeDeviceApply()) {
        std::function<void()> hook = std::move(BeforeDeviceApply());
        BeforeDeviceApply() = nullptr;
        hook();
    }
    return DrvDevicePropertySheets(info, lParam);
}

// A full settings block for a sheet's output DEVMODE, zeroed.
struct OutBlock {
    std::unique_ptr<DocumentSettings> block = std::make_unique<DocumentSettings>();
    OutBlock() { std::memset(block.get(), 0, sizeof(DocumentSettings)); }
    DEVMODEW *Devmode() { return &block->devmode.dm; }
    BYTE Stored() { return (BYTE)itm_GetTypedValue(block.get(), nullptr, ITEM_EXTENDED_IN_USER_STORE, ITEM_TYPE_BYTE); }
    std::u16string JobFile()
    {
        const WCHAR *text =
            (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(block.get(), nullptr, ITEM_JOB_SETTINGS_PATH, ITEM_TYPE_STRING);
        return text ? std::u16string(text) : std::u16string();
    }
};

// Adds the sample printer on a model with the module's settings library loaded
// and the printer's identity made, as adding the printer makes it, and opens
// it for the user into *printer; a failed step fails the test.
inline void InstallSamplePrinter(const char16_t *printerName, const std::string &model, HANDLE *printer)
{
    ASSERT_TRUE(brtest::AddSamplePrinter(printerName, model));
    std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
    itm_InitModulePaths(FakeModule(), module.c_str());
    ASSERT_TRUE(itm_LoadSettingsLibrary(FakeModule()));
    std::u16string name = printerName;
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &admin, &all));
    BYTE id[STO_PRNID_BYTES] = {};
    ASSERT_TRUE(sto_GetPrnIdForWrite(admin, id));
    ClosePrinter(admin);
    ASSERT_TRUE(OpenPrinterW(name.data(), printer, nullptr));
    plt_ClearMessageBoxLog();
}

class SheetFixture : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        InstallSamplePrinter(kPrinter, kModel, &printer_);
    }
    void TearDown() override
    {
        if (printer_)
            ClosePrinter(printer_);
        printer_ = nullptr;
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        DesktopFixture::TearDown();
    }

    // Runs the document sheet owned by owner with the script as its user;
    // the library's answer, and its result in *result.
    LONG RunDocument(HWND owner, DWORD fMode, const DEVMODEW *in, DEVMODEW *out, const std::string &script,
                     DWORD *result)
    {
        DOCUMENTPROPERTYHEADER header = {};
        header.cbSize = sizeof header;
        header.hPrinter = printer_;
        header.pszPrinterName = name_.data();
        header.pdmIn = (PDEVMODEW)in;
        header.pdmOut = out;
        header.fMode = fMode;
        Script(script);
        return ui_CallCommonPropertySheet(owner, DrvDocumentPropertySheets, (LPARAM)&header, result);
    }
    LONG RunDevice(HWND owner, WORD flags, const std::string &script, DWORD *result)
    {
        DEVICEPROPERTYHEADER header = {};
        header.cbSize = sizeof header;
        header.Flags = flags;
        header.hPrinter = printer_;
        Script(script);
        return ui_CallCommonPropertySheet(owner, DeviceSheet, (LPARAM)&header, result);
    }

    // A window of the process: a top-level one (owner null) or one owned by owner.
    HWND Window(HWND owner, const char16_t *title)
    {
        HWND w = CreateWindowExW(0, u"Static", title, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 400, 300, owner,
                                 nullptr, (HINSTANCE)0x400000, nullptr);
        EXPECT_NE(w, nullptr);
        return w;
    }

    HANDLE Printer() const { return printer_; }

private:
    HANDLE printer_ = nullptr;
    std::u16string name_ = kPrinter;
};

// Gives the spooler's form of user paper slot (added when it is missing) a
// size in micrometres, as the print server's forms would; false when the
// printer cannot be opened for it or the form cannot be set.
inline bool PutUserForm(const char16_t *printer, INT slot, LONG cx, LONG cy)
{
    WCHAR name[32] = {};
    if (!utl_MakeUserDefinedName((WORD)slot, name, 32))
        return false;
    std::u16string printerName = printer;
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(printerName.data(), &admin, &all))
        return false;
    FORM_INFO_1W form = {};
    form.pName = name;
    form.Size = {cx, cy};
    form.ImageableArea = {0, 0, cx, cy};
    bool set = SetFormW(admin, name, 1, (LPBYTE)&form) || AddFormW(admin, 1, (LPBYTE)&form);
    ClosePrinter(admin);
    return set;
}

} // namespace sheettests
