// The sample printer's device sheet run through "compstui.dll" with a user's
// script, and what a test reads back afterwards: the spooler's user forms, the
// stored device settings and the message boxes shown.
#pragma once

#include "tests/ui_sheet_testing.h"
#include "bas_testing.h"

#include "ddd_session.h"
#include "dmv.h"
#include "controls/ctl_button.h"
#include "engine/pge_sheets.h"
#include "pages/dvp_pages.h"
#include "ui_sheet.h"
#include "sto.h"

#include "plt/root.h"

#include <gtest/gtest.h>

#include <initializer_list>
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

// The colour sample "brenna Colour" (device tab 501) and the monochrome sample
// "brenna Mono" (tab 3580 with the authentication panel), both added before
// any module of the driver is loaded.
class DeviceSheetFixture : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        ASSERT_TRUE(brtest::AddSamplePrinter(sheettests::kPrinter, sheettests::kModel));
        ASSERT_TRUE(brtest::AddSamplePrinter(kMono, "brk2040"));
        AddMorePrinters();
        if (HasFatalFailure())
            return;
        std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
        itm_InitModulePaths(sheettests::FakeModule(), module.c_str());
        ASSERT_TRUE(itm_LoadSettingsLibrary(sheettests::FakeModule()));
        for (const char16_t *printer : {sheettests::kPrinter, kMono}) {
            std::u16string name = printer;
            HANDLE admin = nullptr;
            PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
            ASSERT_TRUE(OpenPrinterW(name.data(), &admin, &all));
            BYTE id[STO_PRNID_BYTES] = {};
            ASSERT_TRUE(sto_GetPrnIdForWrite(admin, id));
            ClosePrinter(admin);
            HANDLE handle = nullptr;
            ASSERT_TRUE(OpenPrinterW(name.data(), &handle, nullptr));
            printers_.push_back(handle);
        }
        plt_ClearMessageBoxLog();
    }
    void TearDown() override
    {
        for (HANDLE printer : printers_)
            ClosePrinter(printer);
        printers_.clear();
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        DesktopFixture::TearDown();
    }

    static constexpr const char16_t *kMono = u"brenna Mono";

    // A fixture's own printers, added with the samples before any module of
    // the driver is loaded.
    virtual void AddMorePrinters() {}

    // The colour sample's printer handle, or the monochrome one's with mono.
    HANDLE Printer(bool mono = false) const { return printers_.empty() ? nullptr : printers_[mono ? 1 : 0]; }

    // Gives the colour sample's description (the monochrome one's with mono)
    // its own model options and these bits (0 to 63) besides; the sheets
    // opened afterwards meet them.
    void SetModelOptions(std::initializer_list<INT> bits, bool mono = false)
    {
        const char *model = mono ? "brk2040" : sheettests::kModel;
        CapabilitySet &sample = sampleOptions_[mono ? 1 : 0];
        if (!sampleRead_[mono ? 1 : 0]) {
            ASSERT_TRUE(bastests::ReadModelOptions(model, &sample));
            sampleRead_[mono ? 1 : 0] = true;
        }
        CapabilitySet options = sample;
        for (INT bit : bits)
            options.words[bit / 32] |= 1u << (bit % 32);
        ASSERT_TRUE(bastests::PatchModelOptions(model, options));
    }

    // Runs a device sheet with the script as its user (read-only with
    // DPS_NOPERMISSION); the library's answer.
    LONG Run(const std::string &script, bool mono = false, WORD flags = 0)
    {
        DEVICEPROPERTYHEADER header = {};
        header.cbSize = sizeof header;
        header.Flags = flags;
        header.hPrinter = Printer(mono);
        plt_ClearDesktopLog();
        plt_ClearMessageBoxLog();
        Script(script);
        DWORD result = 0;
        return ui_CallCommonPropertySheet(Owner(), DrvDevicePropertySheets, (LPARAM)&header, &result);
    }
    // Runs the font substitution dialog as its button description runs on the
    // device tab's window (no control of the tab opens it), with the script.
    void RunFontSubstitution(const std::string &script, bool editable = true)
    {
        bastests::TabWindow tab;
        ASSERT_TRUE(tab.Open(Printer(), Owner(), PGE_LIST_DEVICE, DVP_TEMPLATE_DEVICE, dvp_DeviceSettingsPageProc,
                             editable));
        plt_ClearDesktopLog();
        plt_ClearMessageBoxLog();
        Script(script);
        MessageContext context = {};
        pge_InitContext(&context, tab.window, Owner(), DVP_PAGE_DEVICE, WM_COMMAND, PGE_HANDLER_PAGE);
        const ControlRow row = {DVP_ID_FONT_BUTTON, 0, nullptr, PGE_KIND_BUTTON, nullptr, &dvp_FontSubstAction,
                                PGE_NONE, PGE_NONE, nullptr};
        ctl_RunButtonAction(&context, WM_COMMAND, MAKEWPARAM(DVP_ID_FONT_BUTTON, BN_CLICKED), 0, &row,
                            &dvp_FontSubstAction);
        pge_FreeMemory(context.changedIds);
        tab.Close();
    }
    // The printer's font substitution table (or the model's default) as pairs.
    std::vector<std::pair<std::u16string, std::u16string>> Table()
    {
        std::vector<std::pair<std::u16string, std::u16string>> pairs;
        LPWSTR list = sto_ReadFontSubstTable(Printer());
        for (LPCWSTR p = list; p && *p;) {
            std::u16string face = p;
            p += face.size() + 1;
            std::u16string font = p;
            p += font.size() + 1;
            pairs.emplace_back(face, font);
        }
        GlobalFree(list);
        return pairs;
    }
    void StoreTable(const std::vector<std::pair<std::u16string, std::u16string>> &pairs)
    {
        std::u16string list;
        for (const auto &pair : pairs)
            list += pair.first + u'\0' + pair.second + u'\0';
        list += u'\0';
        HANDLE admin = nullptr;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        std::u16string printer = sheettests::kPrinter;
        ASSERT_TRUE(OpenPrinterW(printer.data(), &admin, &all));
        EXPECT_TRUE(sto_WriteFontSubstTable(admin, 0, list.c_str()));
        ClosePrinter(admin);
    }
    // The TrueType faces of the system in the order the dialog lists them.
    static std::vector<std::u16string> Faces()
    {
        FontFaceList *faces = (FontFaceList *)GlobalAlloc(GPTR, sizeof(FontFaceList));
        HDC dc = GetDC(nullptr);
        faces->dc = dc;
        faces->goOn = 1;
        EnumFontFamiliesW(dc, nullptr, utl_EnumFontFamilyProc, (LPARAM)faces);
        ReleaseDC(nullptr, dc);
        std::vector<std::u16string> names;
        for (FontFaceNode *node = faces->head; node; node = node->next)
            names.push_back(node->name);
        utl_FreeFontList(&faces);
        return names;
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
    void PutForm(INT slot, LONG cx, LONG cy) { ASSERT_TRUE(sheettests::PutUserForm(sheettests::kPrinter, slot, cx, cy)); }
    // The printer's stored device settings.
    std::unique_ptr<DeviceSettings> Stored(bool mono = false)
    {
        auto block = std::make_unique<DeviceSettings>();
        ModelSession *model = ddd_OpenSession(Printer(mono));
        EXPECT_NE(model, nullptr);
        EXPECT_TRUE(model && dmv_LoadDeviceSettings(Printer(mono), block.get(), model));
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
    // The desktop trouble holds the refusal expected, or none with an empty one; the log is cleared.
    static void ExpectTrouble(const char *expected)
    {
        std::string trouble = Trouble();
        if (*expected)
            EXPECT_NE(trouble.find(expected), std::string::npos) << trouble;
        else
            EXPECT_EQ(trouble, "");
    }

private:
    std::vector<HANDLE> printers_;
    CapabilitySet sampleOptions_[2] = {};
    bool sampleRead_[2] = {false, false};
};

} // namespace dvptest
