// A page of the sample printer's sheet with one tray list: an owner-drawn list
// box of the paper trays (item 265) drawn by the tray painter, as wide as the
// caller asks, activated as a sheet activates its page. The trays' paper,
// feed and media are the sheet's device settings. Shared by the tray list's
// tests and its benchmark.
#pragma once

#include "pages/pcq.h"

#include "engine/pge_dispatch.h"
#include "engine/tests/pge_testing.h"

#include <prsht.h>

#include <string>
#include <vector>

namespace traylist {

inline constexpr INT kPage = 7;
inline constexpr WORD kList = 2000;
// The tray items of tray 1 and the lower tray (tray-table rows 0 and 3).
inline constexpr WORD kTrayOnePaper = 6145, kTrayOneFeed = 6160, kTrayOneMedia = 6175;
inline constexpr WORD kLowerPaper = 6148, kLowerFeed = 6163, kLowerMedia = 6178;
inline constexpr WORD kLowerWidth = 6193, kLowerHeight = 6208;  // the lower tray's custom size
inline constexpr WORD kLowerTrayOption = 4098;

inline const RowItem kTrays[] = {{ITEM_PAPER_TRAY, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const ControlRow kRows[] = {
    {kList, 1, kTrays, PGE_KIND_LIST, nullptr, &pcq_TrayListSpec, PGE_NONE, PGE_NONE, nullptr},
};

inline PageDescriptor &TrayPage()
{
    static PageDescriptor page = {kRows, 1, 9999, nullptr, nullptr, 0};
    return page;
}

// The page's template: the list, cx dialog units wide, on a window of its
// own so that a picture holds it whole.
inline PltDialogLayout TrayDialog(short cx)
{
    PltDialogLayout d;
    d.style = WS_POPUP | WS_CAPTION;
    d.cx = (short)(cx + 14);
    d.cy = 80;
    d.caption = u"Trays";
    d.face = u"MS Shell Dlg";
    d.pointSize = 8;
    d.controls.push_back(brtest::Control(
        u"ListBox", kList, LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 7,
        cx, 66));
    return d;
}

inline INT_PTR CALLBACK TrayPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return pge_RunPageProcedure(page, message, wParam, lParam, kPage, PGE_HANDLER_PAGE);
}

inline INT_PTR Notify(HWND page, INT code)
{
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = GetParent(page);
    notify.hdr.code = (UINT)code;
    return SendMessageW(page, WM_NOTIFY, 0, (LPARAM)&notify);
}

// Sets a number or a text of the sheet's device settings, as the sheet
// started with them; false when it cannot be written.
inline bool SetNumber(pgetest::PageWorld &world, WORD item, WORD type, ULONGLONG number)
{
    ValueSlot value = {};
    value.raw = number;
    DWORD size = type == ITEM_TYPE_BYTE ? 1 : type == ITEM_TYPE_WORD || type == ITEM_TYPE_SHORT ? 2 : 4;
    SettingsSession *s = world.Session();
    return itm_SetValue(item, nullptr, s->current.device, type, size, &value) == ITM_STATUS_OK &&
           itm_SetValue(item, nullptr, s->initial.device, type, size, &value) == ITM_STATUS_OK;
}
inline bool SetText(pgetest::PageWorld &world, WORD item, const std::u16string &text)
{
    ValueSlot value = {};
    value.pointer = (void *)text.c_str();
    SettingsSession *s = world.Session();
    return itm_SetItemValue(item, nullptr, s->current.device, -1, ITEM_TYPE_STRING, &value) != 0 &&
           itm_SetItemValue(item, nullptr, s->initial.device, -1, ITEM_TYPE_STRING, &value) != 0;
}

// The tray page of a list cx dialog units wide, activated; null when it cannot be made.
inline HWND OpenTrayPage(pgetest::PageWorld &world, HWND owner, short cx)
{
    static const PageLink link = {kPage, &TrayPage(), nullptr};
    const PageLink *links[] = {&link};
    if (!world.ReplacePages(links, 1))
        return nullptr;
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.lParam = (LPARAM)world.Session();
    std::vector<BYTE> bytes = plt_WriteDialogTemplate(TrayDialog(cx));
    HWND page = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                                           TrayPageProc, (LPARAM)&psp);
    if (!page)
        return nullptr;
    ShowWindow(page, SW_SHOW);
    Notify(page, PSN_SETACTIVE);
    return page;
}

// Closes the page as a cancelled sheet does.
inline void CloseTrayPage(HWND page)
{
    if (!IsWindow(page))
        return;
    Notify(page, PSN_RESET);
    DestroyWindow(page);
}

}  // namespace traylist
