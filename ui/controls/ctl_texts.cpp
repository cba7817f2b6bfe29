// The kinds that show rather than take a value: static texts, the second
// text of an entry, and the icon static with its own painting.
#include "controls/ctl.h"

#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"

#include "itm_option.h"
#include "utl.h"

#include <prsht.h>

namespace {

// Room of a text loaded from the resource module, terminator included.
const INT kTextChars = 257;
// The control-data list that holds the old procedure of a subclassed icon static.
const INT kIconDataList = 2;

// The entry of the row's current option, null when it has none.
OptionEntry *CurrentEntry(HWND page, const ControlRow *row)
{
    return itm_GetOptionAt(pge_GetCurrentOptionList(page, row), pge_GetCurrentOptionIndex(page, row));
}

}  // namespace

INT_PTR ctl_TextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                        const void *kindData)
{
    (void)wParam;
    const TextSpec *textKind = (const TextSpec *)kindData;
    HWND page = pge_GetContextWindow(context);
    HWND control = ctl_GetRowControl(context, row);
    if (!control || !ctl_IsShowPass(message, lParam))
        return 0;
    SHORT mode = textKind ? textKind->mode : PGE_TEXT_MODE_STATE;
    if (mode == PGE_TEXT_MODE_OPTION) {
        const WCHAR *text = itm_GetOptionText(pge_GetCurrentOptionList(page, row), pge_GetCurrentOptionIndex(page, row));
        if (text)
            SetWindowTextW(control, text);
    } else if (mode == PGE_TEXT_MODE_STRING && textKind->stringId > 0) {
        WCHAR text[kTextChars] = {0};
        if (LoadStringW((HINSTANCE)utl_ResourceModule(), (UINT)textKind->stringId, text, kTextChars) > 0)
            SetWindowTextW(control, text);
    }
    ctl_UpdateControlState(page, row, nullptr);
    return 0;
}

INT_PTR ctl_StaticTextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    (void)wParam;
    const StaticTextSpec *entryText = (const StaticTextSpec *)kindData;
    HWND page = pge_GetContextWindow(context);
    HWND control = ctl_GetRowControl(context, row);
    if (!control || !ctl_IsShowPass(message, lParam))
        return 0;
    if (entryText && entryText->partnerId != PGE_NONE &&
        !pge_SyncRowSelection(page, context, row, pge_GetPageIndex(context), entryText->partnerId))
        return 0;
    OptionList *list = pge_GetCurrentOptionList(page, row);
    const WCHAR *text = itm_GetOptionListKind(list) == ITM_CONTROL_RANGE2
                            ? itm_GetOptionText(list, 0)
                            : itm_GetOptionText(list, pge_GetCurrentOptionIndex(page, row));
    if (!text)
        return 0;
    // The second text of an entry follows its last carriage return.
    const WCHAR *second = nullptr;
    for (const WCHAR *p = text; *p; ++p)
        if (*p == u'\r')
            second = p + 1;
    SetWindowTextW(control, second ? second : TEXT(""));
    ctl_UpdateControlState(page, row, nullptr);
    return 0;
}

namespace {

// The record of a subclassed icon static: the procedure it had before.
struct IconSubclass {
    WNDPROC previous;
};

IconSubclass *FindSubclass(HWND page, HWND control)
{
    return (IconSubclass *)pge_FindControlData(kIconDataList, page, GetDlgCtrlID(control), control);
}

// Selects the palette of the current option into the control's context and
// realizes it; TRUE when there was one.
BOOL RealizeOptionPalette(HWND page, const ControlRow *row, HWND control)
{
    OptionEntry *entry = CurrentEntry(page, row);
    if (!entry || !entry->palette)
        return FALSE;
    HDC dc = GetDC(control);
    if (!dc)
        return FALSE;
    HPALETTE old = SelectPalette(dc, entry->palette, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(control, dc);
    return TRUE;
}

// Paints the icon of the current option on the button face, then lets the
// static's own procedure go on.
LRESULT CALLBACK IconStaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND page = GetParent(control);
    IconSubclass *subclass = FindSubclass(page, control);
    WNDPROC previous = subclass ? subclass->previous : nullptr;
    if (message == WM_SHOWWINDOW) {
        DefWindowProcW(control, message, wParam, lParam);
        return 0;
    }
    if (message == WM_PAINT) {
        INT index = PGE_NO_PAGE;
        SendMessageW(page, PGE_MSG_PAGE_INDEX, 0, (LPARAM)&index);
        const ControlRow *row =
            index == PGE_NO_PAGE ? nullptr : pge_FindRowByControlId(page, index, (DWORD)GetDlgCtrlID(control));
        OptionEntry *entry = row ? CurrentEntry(page, row) : nullptr;
        if (entry) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(control, &paint);
            if (dc) {
                HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
                FillRect(dc, &paint.rcPaint, face);
                DeleteObject(face);
                if (entry->icon)
                    DrawIcon(dc, 0, 0, entry->icon);
            }
            EndPaint(control, &paint);
        }
    }
    return previous ? CallWindowProcW(previous, control, message, wParam, lParam)
                    : DefWindowProcW(control, message, wParam, lParam);
}

// Subclasses the static once per page window and sizes it to an icon with its border.
void SubclassIconStatic(HWND page, HWND control)
{
    if (FindSubclass(page, control))
        return;
    IconSubclass *subclass = (IconSubclass *)GlobalAlloc(GPTR, sizeof(IconSubclass));
    if (!subclass)
        return;
    subclass->previous = (WNDPROC)GetWindowLongPtrW(control, GWLP_WNDPROC);
    if (pge_AddControlData(kIconDataList, page, GetDlgCtrlID(control), control, subclass) != 0) {
        GlobalFree(subclass);
        return;
    }
    SetWindowLongPtrW(control, GWLP_WNDPROC, (LONG_PTR)IconStaticProc);
    RECT window = {}, client = {};
    GetWindowRect(control, &window);
    GetClientRect(control, &client);
    INT cx = GetSystemMetrics(SM_CXICON) + (window.right - window.left) - (client.right - client.left);
    INT cy = GetSystemMetrics(SM_CYICON) + (window.bottom - window.top) - (client.bottom - client.top);
    SetWindowPos(control, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Puts the static's own procedure back and frees the record.
void ReleaseIconStatic(HWND page, HWND control)
{
    IconSubclass *subclass = FindSubclass(page, control);
    if (!subclass)
        return;
    SetWindowLongPtrW(control, GWLP_WNDPROC, (LONG_PTR)subclass->previous);
    pge_RemoveControlData(kIconDataList, page, GetDlgCtrlID(control), control);
    GlobalFree(subclass);
}

}  // namespace

INT_PTR ctl_IconDisplayHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData)
{
    const IconSpec *iconKind = (const IconSpec *)kindData;
    HWND page = pge_GetContextWindow(context);
    HWND control = ctl_GetRowControl(context, row);
    if (!control)
        return 0;
    UINT code = ctl_NotifyCode(message, lParam);
    if (ctl_IsShowPass(message, lParam)) {
        if (code == (UINT)PSN_SETACTIVE && iconKind && iconKind->subclass == 1)
            SubclassIconStatic(page, control);
        RealizeOptionPalette(page, row, control);
        if (iconKind && (iconKind->redrawFlags & 1) && !(iconKind->redrawExceptions & 1))
            ctl_UpdateControlState(page, row, nullptr);
        InvalidateRect(control, nullptr, TRUE);
        return 0;
    }
    if ((message == WM_PALETTECHANGED && (HWND)wParam != control) || message == WM_QUERYNEWPALETTE) {
        if (RealizeOptionPalette(page, row, control))
            InvalidateRect(control, nullptr, TRUE);
        return 0;
    }
    if (code == (UINT)PSN_APPLY || code == (UINT)PSN_RESET) {
        ReleaseIconStatic(page, control);
        return 0;
    }
    if (message == PGE_MSG_CONTROL_A && lParam)
        *(const void **)lParam = kindData;
    return 0;
}
