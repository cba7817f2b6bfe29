// A page of edit fields on the colour sample's sheet (the engine's fixture
// world of pge_testing.h): one edit a row in a dialog of its own, the page run
// by the engine's standard procedure, and the notifications a property sheet
// sends its page. EditWorld is the setup without a test framework (the
// benchmark and the fuzz target use it).
#pragma once

#include "controls/ctl_edit.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"
#include "itm_ids.h"
#include "engine/tests/pge_testing.h"

#include <prsht.h>

#include <cstring>
#include <string>
#include <vector>

namespace edittest {

// The template of the edit page, its page index and the first edit's id.
inline constexpr WORD kEditTemplate = 3910;
inline constexpr INT kEditPage = 7;
inline constexpr WORD kFirstEdit = 2000;
// A push button after the edits, where Tab takes the focus, and the
// millimetre and inch radio pair of the sheet's unit.
inline constexpr WORD kButton = 2900;
inline constexpr WORD kMillimetres = 2901;
inline constexpr WORD kInches = 2902;
inline const DWORD kUnitButtons[] = {kMillimetres, kInches};
inline const RadioSpec kUnitPair = {2, kUnitButtons};

// One field: its item and its description.
struct Field {
    WORD item;
    WORD flags;
    DWORD maxLength;
    WORD decimals = 0;
    DWORD convert = 0;
    const CharFilter *filter = nullptr;
    BYTE checkMask = 0xFF;
};

// The records a page of fields points to; they live as long as the page.
struct FieldRecords {
    std::vector<RowItem> items;
    std::vector<DecimalSpec> decimals;
    std::vector<EditSpec> edits;
    std::vector<const EditSpec *> pointers;
    std::vector<ControlRow> rows;
    RowItem unitItem{};
    PageDescriptor page{};
    PageLink link{};
};

inline void Describe(const std::vector<Field> &fields, FieldRecords &r)
{
    size_t n = fields.size();
    r.items.resize(n);
    r.decimals.resize(n);
    r.edits.resize(n);
    r.pointers.resize(n);
    r.rows.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Field &f = fields[i];
        r.items[i] = {f.item, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH};
        r.decimals[i] = {f.decimals, f.convert};
        r.edits[i] = {f.flags, f.maxLength, f.filter, &r.decimals[i], f.checkMask};
        r.pointers[i] = &r.edits[i];
        r.rows[i] = {(DWORD)(kFirstEdit + i), 1, &r.items[i], PGE_KIND_EDIT, nullptr, &r.pointers[i], PGE_NONE,
                     PGE_NONE, nullptr};
    }
    // The unit radio pair follows the state of the first field's item.
    if (n) {
        r.unitItem = {fields[0].item, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH};
        for (DWORD id : kUnitButtons)
            r.rows.push_back({id, 1, &r.unitItem, PGE_KIND_STATE, ctl_UnitRadioHandler, &kUnitPair, PGE_NONE,
                              PGE_NONE, nullptr});
    }
    r.page = {r.rows.data(), (WORD)r.rows.size(), 9999, nullptr, nullptr, 0};
    r.link = {kEditPage, &r.page, nullptr};
}

// The dialog of count edits and the button after them: a sheet's child page,
// or a window of its own.
inline PltDialogLayout EditDialog(INT count, bool child = true)
{
    PltDialogLayout d;
    d.style = child ? DS_CONTROL | WS_CHILD | WS_CAPTION : WS_POPUP | WS_CAPTION;
    d.cx = 220;
    d.cy = (short)(24 + 14 * count);
    d.caption = u"Fields";
    d.face = u"MS Shell Dlg";
    d.pointSize = 8;
    for (INT i = 0; i < count; ++i)
        d.controls.push_back(brtest::Control(u"Edit", (WORD)(kFirstEdit + i),
                                             ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, (short)(7 + 14 * i), 120,
                                             12));
    d.controls.push_back(brtest::Control(u"Button", kButton, BS_PUSHBUTTON | WS_TABSTOP, 7, (short)(9 + 14 * count),
                                         50, 12, u"More"));
    d.controls.push_back(brtest::Control(u"Button", kMillimetres, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 140, 7,
                                         60, 10, u"mm"));
    d.controls.push_back(brtest::Control(u"Button", kInches, BS_AUTORADIOBUTTON, 140, 20, 60, 10, u"inch"));
    return d;
}

inline INT_PTR CALLBACK EditPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return pge_RunPageProcedure(page, message, wParam, lParam, kEditPage, PGE_HANDLER_PAGE);
}

// A notification of the sheet's frame to its page; the procedure's answer.
inline INT_PTR Notify(HWND page, INT code, LPARAM closes = 0)
{
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = GetParent(page);
    notify.hdr.code = (UINT)code;
    notify.lParam = closes;
    return SendMessageW(page, WM_NOTIFY, 0, (LPARAM)&notify);
}

// The sample sheet with a page of fields over its session.
class EditWorld {
public:
    // Opens the sheet (the root and desktop are the caller's); false with the reason.
    bool Open(HINSTANCE dialogs, std::string *why)
    {
        dialogs_ = dialogs;
        return world_.Open(dialogs, why);
    }
    void Close()
    {
        for (HWND page : pages_)
            ClosePage(page);
        pages_.clear();
        world_.Close();
    }
    // Makes the fields the page's rows; false when the page cache cannot be made.
    bool UseFields(const std::vector<Field> &fields)
    {
        Describe(fields, records_);
        fieldCount_ = (INT)fields.size();
        const PageLink *links[] = {&records_.link};
        return world_.ReplacePages(links, 1);
    }
    // The sheet shows lengths in inches (its model allows them and its locale measures in inches).
    void UseInches(bool inches)
    {
        SheetState *sheet = world_.Sheet();
        if (inches)
            sheet->modelOptions.words[1] |= 1u << (34 - 32);
        sheet->localeUnit = inches ? PGE_UNIT_INCH : PGE_UNIT_MM;
        pge_SetUnit(sheet, sheet->localeUnit);
    }
    // A page window of the fields' template, initialised as a sheet's page is; null on failure.
    HWND OpenPage(HWND owner)
    {
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.lParam = (LPARAM)world_.Session();
        HWND page = nullptr;
        if (dialogs_) {
            page = CreateDialogParamW(dialogs_, MAKEINTRESOURCEW(kEditTemplate), owner, EditPageProc, (LPARAM)&psp);
        } else {
            std::vector<BYTE> bytes = plt_WriteDialogTemplate(EditDialog(fieldCount_, owner != nullptr));
            page = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                                              EditPageProc, (LPARAM)&psp);
        }
        if (page) {
            ShowWindow(page, SW_SHOW);
            pages_.push_back(page);
        }
        return page;
    }
    // Closes a page as a cancelled sheet does: the reset, then the window.
    void ClosePage(HWND page)
    {
        if (!IsWindow(page))
            return;
        Notify(page, PSN_RESET);
        DestroyWindow(page);
    }
    HWND Field(HWND page, INT i) const { return GetDlgItem(page, kFirstEdit + i); }
    std::u16string Text(HWND page, INT i) const
    {
        WCHAR text[512] = {};
        GetWindowTextW(Field(page, i), text, 512);
        return std::u16string((const char16_t *)text);
    }
    // The number or text the session's current settings hold for an item.
    INT Number(WORD item) const
    {
        SettingsSession *s = world_.Session();
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        if (itm_GetValue(item, s->current.document, s->current.device, &type, &size, &slot) != 0)
            return INT_MIN;
        return itm_ReadIntValue(type, slot.bytes);
    }
    std::u16string Stored(WORD item) const
    {
        SettingsSession *s = world_.Session();
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        if (itm_GetValue(item, s->current.document, s->current.device, &type, &size, &slot) != 0 ||
            type != ITEM_TYPE_STRING || !slot.pointer)
            return u"<unreadable>";
        return std::u16string((const char16_t *)slot.pointer);
    }
    // Both current blocks as bytes.
    std::vector<BYTE> Blocks() const
    {
        SettingsSession *s = world_.Session();
        // Sized once and copied into: GCC 12's optimiser misreads a growing insert as a bound overrun.
        std::vector<BYTE> bytes(sizeof(DocumentSettings) + sizeof(DeviceSettings));
        std::memcpy(bytes.data(), s->current.document, sizeof(DocumentSettings));
        std::memcpy(bytes.data() + sizeof(DocumentSettings), s->current.device, sizeof(DeviceSettings));
        return bytes;
    }
    pgetest::PageWorld &World() { return world_; }
    const FieldRecords &Records() const { return records_; }

private:
    pgetest::PageWorld world_;
    FieldRecords records_;
    HINSTANCE dialogs_ = nullptr;
    INT fieldCount_ = 0;
    std::vector<HWND> pages_;
};

} // namespace edittest
