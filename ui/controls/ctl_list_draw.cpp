// Drawing and measuring list and combo entries: the colours of the entry's
// state, its state or toggle icon or colour swatch, a second icon, and its text.
// Sizes are given at 96 dpi and scaled to the device.
#include "controls/ctl_list.h"

#include "engine/pge.h"
#include "pages/pic.h"

#include "itm_option.h"
#include "utl.h"
#include "uut.h"

namespace {

// Room for an entry's icon, the text's place after it and the indent of
// entries with a second icon, at 96 dpi.
const INT kSecondIconDown = 6;
const INT kSecondIconRight = 16;
const INT kTextAfterIcon = 20;
const INT kTextPlain = 4;
const INT kTextAfterSecondIcon = 27;

INT X(HDC dc, INT pixels)
{
    return uut_ScaleByDeviceDpi(dc, pixels, LOGPIXELSX);
}

INT Y(HDC dc, INT pixels)
{
    return uut_ScaleByDeviceDpi(dc, pixels, LOGPIXELSY);
}

// The colours an entry was drawn with took the place of these.
struct EntryColours {
    COLORREF text, back;
};

// Fills the entry's background in the colours of its state and draws its
// state or toggle icon, swatch and second icon; the colours stay set for the
// text, which starts at (*x, *y).
EntryColours DrawEntryFrame(const DRAWITEMSTRUCT *draw, const ListSpec *listing, INT index, LPCWSTR shown,
                            HICON secondIcon, INT *x, INT *y)
{
    HDC dc = draw->hDC;
    INT back = COLOR_WINDOW, fore = COLOR_WINDOWTEXT;
    if (draw->itemState & ODS_DISABLED) {
        back = index == CTL_COMBOBOX ? COLOR_BTNFACE : COLOR_WINDOW;
        fore = COLOR_GRAYTEXT;
    } else if (draw->itemState & ODS_SELECTED) {
        back = COLOR_HIGHLIGHT;
        fore = COLOR_HIGHLIGHTTEXT;
    }
    EntryColours old = {SetTextColor(dc, GetSysColor(fore)), SetBkColor(dc, GetSysColor(back))};
    RECT r = draw->rcItem;
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(back + 1)));
    WORD flags = listing->flags;
    INT top = r.top + ((flags & CTL_LIST_SECOND_ICON) ? Y(dc, kSecondIconDown) : 0);
    SIZE extent = {};
    GetTextExtentPoint32W(dc, shown, lstrlenW(shown), &extent);
    if (extent.cy <= 0) {
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        extent.cy = metrics.tmHeight;
    }
    if ((flags & CTL_LIST_STATE_ICONS) && draw->itemData) {
        DrawIcon(dc, r.left, top, reinterpret_cast<HICON>(draw->itemData));
    } else if ((flags & CTL_LIST_TOGGLE) && draw->itemData) {
        DrawIcon(dc, r.left, r.top, reinterpret_cast<HICON>(draw->itemData));
    } else if (flags & CTL_LIST_SWATCH) {
        INT side = extent.cy;
        INT swatchTop = r.top + (r.bottom - r.top - side) / 2;
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(draw->itemData));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Rectangle(dc, r.left, swatchTop, r.left + side, swatchTop + side);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }
    INT left = r.left;
    if (flags & CTL_LIST_SECOND_ICON) {
        if (flags & CTL_LIST_STATE_ICONS)
            left += X(dc, kSecondIconRight);
        if (secondIcon)
            DrawIcon(dc, left, r.top + 1, secondIcon);
    }
    *x = r.left +
         X(dc, (flags & (CTL_LIST_TOGGLE | CTL_LIST_STATE_ICONS | CTL_LIST_SWATCH)) ? kTextAfterIcon : kTextPlain);
    if (flags & CTL_LIST_SECOND_ICON)
        *x += X(dc, kTextAfterSecondIcon);
    *y = r.top + (r.bottom - r.top - extent.cy) / 2;
    return old;
}

void RestoreColours(HDC dc, const EntryColours &old)
{
    SetTextColor(dc, old.text);
    SetBkColor(dc, old.back);
}

}  // namespace

const OptionEntry *ctl_GetLineEntry(HWND page, const ControlRow *row, LPCWSTR text)
{
    const OptionList *list = text ? pge_GetCurrentOptionList(page, row) : nullptr;
    for (INT i = 0; list && i < list->count; ++i) {
        const OptionEntry *entry = itm_GetOptionAt(list, i);
        WCHAR *cut = entry ? ctl_CopyEntryText(entry->text) : nullptr;
        bool same = cut && lstrcmpW(cut, text) == 0;
        GlobalFree(cut);
        if (same)
            return entry;
    }
    return nullptr;
}

INT ctl_DrawListEntry(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT index,
                      const DRAWITEMSTRUCT *draw, ListTextPainter painter)
{
    if (!draw || !listing || !draw->hwndItem || static_cast<INT>(draw->itemID) < 0 ||
        !(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return 0;
    const ListMessages &m = ctl_ListMessages[index == CTL_COMBOBOX ? CTL_COMBOBOX : CTL_LISTBOX];
    // LB_GETTEXT and CB_GETLBTEXT take no size: the length is asked first and a
    // longer entry is read whole, then drawn cut to the drawing's room.
    LRESULT length = SendMessageW(draw->hwndItem, m.getTextLength, draw->itemID, 0);
    if (length < 0)
        return 0;
    auto *text = static_cast<WCHAR *>(GlobalAlloc(GPTR, (static_cast<size_t>(length) + 1) * sizeof(WCHAR)));
    if (!text)
        return 0;
    if (SendMessageW(draw->hwndItem, m.getText, draw->itemID, reinterpret_cast<LPARAM>(text)) < 0)
        text[0] = 0;
    HICON second = nullptr;
    if ((listing->flags & CTL_LIST_SECOND_ICON) && listing->iconCallback) {
        HWND page = pge_GetContextWindow(context);
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        pge_GetSettingsPair(context, &document, &device);
        INT id = listing->iconCallback(row ? row->controlId : 0, ctl_GetLineEntry(page, row, text), document, device);
        if (id > 0 && utl_ResourceModule())
            second = LoadIconW(utl_ResourceModule(), MAKEINTRESOURCEW(id));
    }
    INT answer = 0;
    if (painter && draw->hDC) {
        WCHAR shown[CTL_DRAW_TEXT_CHARS] = {};
        lstrcpynW(shown, text, CTL_DRAW_TEXT_CHARS);
        INT x = 0, y = 0;
        EntryColours old = DrawEntryFrame(draw, listing, index, shown, second, &x, &y);
        painter(context, row, draw, index, x, y);
        RestoreColours(draw->hDC, old);
        answer = 1;
    } else {
        answer = ctl_DrawListItem(draw, listing, index, text, second);
    }
    GlobalFree(text);
    return answer;
}

INT ctl_DrawListItem(const DRAWITEMSTRUCT *draw, const ListSpec *listing, INT index, LPCWSTR text, HICON secondIcon)
{
    if (!draw || !listing || !draw->hDC)
        return 0;
    WCHAR shown[CTL_DRAW_TEXT_CHARS] = {};
    if (text)
        lstrcpynW(shown, text, CTL_DRAW_TEXT_CHARS);
    INT x = 0, y = 0;
    EntryColours old = DrawEntryFrame(draw, listing, index, shown, secondIcon, &x, &y);
    TextOutW(draw->hDC, x, y, shown, lstrlenW(shown));
    RestoreColours(draw->hDC, old);
    return 1;
}

INT ctl_GetItemHeight(HWND page, INT controlId)
{
    INT height = pic_HasOptionPicture(controlId) ? CTL_PICTURE_ITEM_HEIGHT : CTL_ITEM_HEIGHT;
    HDC dc = GetDC(page);
    if (!dc)
        return height;
    height = uut_ScaleByDeviceDpi(dc, height, LOGPIXELSY);
    ReleaseDC(page, dc);
    return height;
}
