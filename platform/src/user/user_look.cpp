// The built-in controls' painting in the plain classic look, with GDI calls
// and the system colours: push buttons with their default frame and focus,
// check boxes with their marks, radio buttons with their dots, group boxes,
// static texts, frames and lines, edits (masked for passwords), list boxes
// with their selection, combo boxes with their arrow, scroll bars, trackbars
// and up-down controls, comctl32's tabs and tree lines; grey text when
// disabled. Owner-drawn buttons, statics, list and combo boxes ask their parent
// to draw (WM_DRAWITEM). The colours of a control's background and text come
// from its parent's WM_CTLCOLOR* answer when it gives a brush.
#include "user_internal.h"

#include "comctl/comctl_classes.h"
#include "commctrl.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// What a painter reads of its control, taken under the lock.
struct Look {
    HWND window;
    HDC dc;
    UsrWindowPtr w;
    DWORD style, exStyle;
    UINT_PTR id;
    std::u16string text;
    UsrControl ctl;
    RECT client;
    bool enabled, focused;
    HBRUSH brush;  // the parent's WM_CTLCOLOR* brush, or null for the classic colour
    COLORREF back;  // the classic background when the parent gives no brush
};

COLORREF Sys(int index)
{
    return GetSysColor(index);
}

// Fills with the parent's brush when it gave one, else with the classic colour.
void Background(const Look &k, const RECT &r)
{
    if (k.brush)
        FillRect(k.dc, &r, k.brush);
    else
        user_Fill(k.dc, r, k.back);
}

// The two rings of a raised (button) or sunken (field) edge; answers the inside.
RECT Raised(HDC dc, RECT r)
{
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    return r;
}

RECT Sunken(HDC dc, RECT r)
{
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    return r;
}

// The dotted focus rectangle just inside r.
void Focus(HDC dc, const RECT &r)
{
    COLORREF c = Sys(COLOR_BTNTEXT);
    for (LONG x = r.left; x < r.right; x += 2) {
        user_Fill(dc, RECT{x, r.top, x + 1, r.top + 1}, c);
        user_Fill(dc, RECT{x, r.bottom - 1, x + 1, r.bottom}, c);
    }
    for (LONG y = r.top; y < r.bottom; y += 2) {
        user_Fill(dc, RECT{r.left, y, r.left + 1, y + 1}, c);
        user_Fill(dc, RECT{r.right - 1, y, r.right, y + 1}, c);
    }
}

// A solid arrow head of rows 7, 5, 3, 1 pixels wide (the scroll and combo
// arrows) centred in r, pointing by dir: 0 up, 1 down, 2 left, 3 right.
void Arrow(HDC dc, const RECT &r, int dir, COLORREF colour)
{
    LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        int half = 3 - i;
        if (dir == 0)
            user_Fill(dc, RECT{cx - half, cy - 2 + (3 - i), cx + half + 1, cy - 1 + (3 - i)}, colour);
        else if (dir == 1)
            user_Fill(dc, RECT{cx - half, cy - 2 + i, cx + half + 1, cy - 1 + i}, colour);
        else if (dir == 2)
            user_Fill(dc, RECT{cx - 2 + (3 - i), cy - half, cx - 1 + (3 - i), cy + half + 1}, colour);
        else
            user_Fill(dc, RECT{cx - 2 + i, cy - half, cx - 1 + i, cy + half + 1}, colour);
    }
}

// A raised button face with an arrow (grey when disabled); flat when pushed.
void ArrowButton(const Look &k, const RECT &r, int dir, bool pushed)
{
    RECT in = pushed ? user_Ring(k.dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW)) : Raised(k.dc, r);
    user_Fill(k.dc, in, Sys(COLOR_BTNFACE));
    RECT at = in;
    if (pushed)
        at = RECT{in.left + 1, in.top + 1, in.right + 1, in.bottom + 1};
    if (!k.enabled)
        Arrow(k.dc, RECT{at.left + 1, at.top + 1, at.right + 1, at.bottom + 1}, dir, Sys(COLOR_BTNHIGHLIGHT));
    Arrow(k.dc, at, dir, k.enabled ? Sys(COLOR_BTNTEXT) : Sys(COLOR_BTNSHADOW));
}

// A filled disc of diameter d with its top left corner at (x, y), drawn by rows.
void Disc(HDC dc, LONG x, LONG y, int d, COLORREF colour)
{
    double radius = d / 2.0;
    for (int row = 0; row < d; ++row) {
        double dy = row + 0.5 - radius;
        double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
        LONG inset = (LONG)std::lround(radius - half);
        user_Fill(dc, RECT{x + inset, y + row, x + d - inset, y + row + 1}, colour);
    }
}

// Selects the control's font; answers what it replaced (null for none).
HGDIOBJ UseFont(const Look &k)
{
    HFONT font;
    {
        UsrLock hold = user_Lock();
        font = k.w->font;
    }
    return font ? SelectObject(k.dc, font) : nullptr;
}

// Text in r by DrawTextW's format, in the text colour, grey when disabled.
void Text(const Look &k, const std::u16string &text, RECT r, UINT format, COLORREF colour)
{
    SetBkMode(k.dc, TRANSPARENT);
    SetTextColor(k.dc, k.enabled ? colour : Sys(COLOR_GRAYTEXT));
    DrawTextW(k.dc, text.c_str(), (int)text.size(), &r, format);
}

// The parent's WM_CTLCOLOR* answer for the control, with the dc's colours
// set to the classic ones first.
HBRUSH AskColours(HWND window, HDC dc, UINT message, COLORREF back, COLORREF text)
{
    SetBkColor(dc, back);
    SetTextColor(dc, text);
    HWND parent = GetParent(window);
    if (!parent)
        return nullptr;
    return (HBRUSH)SendMessageW(parent, message, (WPARAM)dc, (LPARAM)window);
}

// The colour the parent left in the dc for text, or the classic one when it gave no brush.
COLORREF TextColour(const Look &k, COLORREF classic)
{
    return k.brush ? GetTextColor(k.dc) : classic;
}

// Sends WM_DRAWITEM to the parent for one item of an owner-drawn control.
void DrawItem(const Look &k, UINT type, UINT item, UINT state, const RECT &r, ULONG_PTR data)
{
    DRAWITEMSTRUCT d{};
    d.CtlType = type;
    d.CtlID = (UINT)k.id;
    d.itemID = item;
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = state | (k.enabled ? 0 : ODS_DISABLED);
    d.hwndItem = k.window;
    d.hDC = k.dc;
    d.rcItem = r;
    d.itemData = data;
    if (HWND parent = GetParent(k.window))
        SendMessageW(parent, WM_DRAWITEM, (WPARAM)k.id, (LPARAM)&d);
}

// ---- buttons ----

void PaintPush(const Look &k, bool isDefault)
{
    RECT r = k.client;
    bool pushed = k.ctl.pushed || (k.ctl.check & BST_PUSHED);
    if (isDefault || k.focused)
        r = user_Ring(k.dc, r, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
    RECT in = pushed ? user_Ring(k.dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW)) : Raised(k.dc, r);
    user_Fill(k.dc, in, Sys(COLOR_BTNFACE));
    RECT words = in;
    if (pushed)
        words = RECT{in.left + 1, in.top + 1, in.right + 1, in.bottom + 1};
    HGDIOBJ old = UseFont(k);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (!k.enabled) {
        // Disabled text is embossed: a white copy below right, then grey.
        RECT lower{words.left + 1, words.top + 1, words.right + 1, words.bottom + 1};
        SetBkMode(k.dc, TRANSPARENT);
        SetTextColor(k.dc, Sys(COLOR_BTNHIGHLIGHT));
        DrawTextW(k.dc, k.text.c_str(), (int)k.text.size(), &lower, format);
    }
    Text(k, k.text, words, format, Sys(COLOR_BTNTEXT));
    if (old)
        SelectObject(k.dc, old);
    if (k.focused)
        Focus(k.dc, RECT{in.left + 2, in.top + 2, in.right - 2, in.bottom - 2});
}

// The check mark of a check box: seven columns of three pixels, in a box whose corner is at (x, y).
void CheckMark(HDC dc, LONG x, LONG y, COLORREF colour)
{
    static const int kTop[] = {5, 6, 7, 6, 5, 4, 3};
    for (int i = 0; i < 7; ++i)
        user_Fill(dc, RECT{x + 3 + i, y + kTop[i], x + 4 + i, y + kTop[i] + 3}, colour);
}

void PaintCheckOrRadio(const Look &k, bool radio)
{
    Background(k, k.client);
    const int box = radio ? 12 : 13;
    bool right = (k.style & BS_LEFTTEXT) != 0;
    LONG top = (k.client.top + k.client.bottom - box) / 2;
    LONG left = right ? k.client.right - box : k.client.left;
    UINT state = k.ctl.check & 3;
    if (radio) {
        // Sunken rings of a circle, then its inside and the dot.
        Disc(k.dc, left, top, 12, Sys(COLOR_BTNHIGHLIGHT));
        Disc(k.dc, left, top, 11, Sys(COLOR_BTNSHADOW));
        Disc(k.dc, left + 1, top + 1, 10, Sys(COLOR_3DLIGHT));
        Disc(k.dc, left + 1, top + 1, 9, Sys(COLOR_3DDKSHADOW));
        Disc(k.dc, left + 2, top + 2, 8, k.enabled ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
        if (state == BST_CHECKED) {
            COLORREF dot = k.enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
            user_Fill(k.dc, RECT{left + 4, top + 5, left + 8, top + 7}, dot);
            user_Fill(k.dc, RECT{left + 5, top + 4, left + 7, top + 8}, dot);
        }
    } else {
        RECT in = Sunken(k.dc, RECT{left, top, left + box, top + box});
        bool grey = !k.enabled || state == BST_INDETERMINATE;
        user_Fill(k.dc, in, grey ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
        if (state == BST_CHECKED || state == BST_INDETERMINATE)
            CheckMark(k.dc, left, top,
                      state == BST_INDETERMINATE || !k.enabled ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_WINDOWTEXT));
    }
    RECT words = right ? RECT{k.client.left, k.client.top, left - 4, k.client.bottom}
                       : RECT{left + box + 4, k.client.top, k.client.right, k.client.bottom};
    HGDIOBJ old = UseFont(k);
    UINT format = (k.style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    Text(k, k.text, words, format, TextColour(k, Sys(COLOR_BTNTEXT)));
    if (k.focused && !k.text.empty()) {
        RECT box2 = words;
        DrawTextW(k.dc, k.text.c_str(), (int)k.text.size(), &box2, format | DT_CALCRECT);
        LONG h = box2.bottom - box2.top;
        LONG y = (format & DT_VCENTER) ? (words.top + words.bottom - h) / 2 : words.top;
        Focus(k.dc, RECT{box2.left - 1, y - 1, box2.right + 1, y + h + 1});
    }
    if (old)
        SelectObject(k.dc, old);
}

void PaintGroup(const Look &k)
{
    HGDIOBJ old = UseFont(k);
    TEXTMETRICW tm{};
    GetTextMetricsW(k.dc, &tm);
    LONG mid = k.client.top + tm.tmHeight / 2;
    // The etched frame: a shadow ring and a highlight ring one pixel below right.
    RECT outer{k.client.left, mid, k.client.right - 1, k.client.bottom - 1};
    user_Ring(k.dc, outer, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    RECT inner{k.client.left + 1, mid + 1, k.client.right, k.client.bottom};
    user_Fill(k.dc, RECT{inner.left, inner.top, inner.right - 2, inner.top + 1}, Sys(COLOR_BTNHIGHLIGHT));
    user_Fill(k.dc, RECT{inner.left, inner.top, inner.left + 1, inner.bottom - 2}, Sys(COLOR_BTNHIGHLIGHT));
    user_Fill(k.dc, RECT{inner.left - 1, inner.bottom - 1, inner.right, inner.bottom}, Sys(COLOR_BTNHIGHLIGHT));
    user_Fill(k.dc, RECT{inner.right - 1, inner.top - 1, inner.right, inner.bottom}, Sys(COLOR_BTNHIGHLIGHT));
    if (!k.text.empty()) {
        RECT words{k.client.left + 8, k.client.top, k.client.right - 8, k.client.top + tm.tmHeight};
        RECT size = words;
        DrawTextW(k.dc, k.text.c_str(), (int)k.text.size(), &size, DT_SINGLELINE | DT_CALCRECT);
        Background(k, RECT{words.left - 2, words.top, std::min(size.right + 2, words.right + 2), words.bottom});
        Text(k, k.text, words, DT_SINGLELINE | DT_LEFT, TextColour(k, Sys(COLOR_BTNTEXT)));
    }
    if (old)
        SelectObject(k.dc, old);
}

void PaintButton(const Look &k)
{
    switch (k.style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: PaintCheckOrRadio(k, false); return;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: PaintCheckOrRadio(k, true); return;
    case BS_GROUPBOX: PaintGroup(k); return;
    case BS_OWNERDRAW: {
        UINT state = (k.ctl.pushed || (k.ctl.check & BST_PUSHED)) ? ODS_SELECTED : 0;
        DrawItem(k, ODT_BUTTON, 0, state | (k.focused ? ODS_FOCUS : 0), k.client, 0);
        return;
    }
    case BS_DEFPUSHBUTTON: PaintPush(k, true); return;
    }
    PaintPush(k, false);
}

// ---- statics ----

void PaintStatic(const Look &k)
{
    DWORD type = k.style & SS_TYPEMASK;
    const RECT &r = k.client;
    switch (type) {
    case SS_BLACKRECT: user_Fill(k.dc, r, Sys(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: user_Fill(k.dc, r, Sys(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: user_Fill(k.dc, r, Sys(COLOR_BTNHIGHLIGHT)); return;
    case SS_BLACKFRAME: user_Ring(k.dc, r, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: user_Ring(k.dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: user_Ring(k.dc, r, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNHIGHLIGHT)); return;
    case SS_ETCHEDHORZ:
        user_Fill(k.dc, RECT{r.left, r.top, r.right, r.top + 1}, Sys(COLOR_BTNSHADOW));
        user_Fill(k.dc, RECT{r.left, r.top + 1, r.right, r.top + 2}, Sys(COLOR_BTNHIGHLIGHT));
        return;
    case SS_ETCHEDVERT:
        user_Fill(k.dc, RECT{r.left, r.top, r.left + 1, r.bottom}, Sys(COLOR_BTNSHADOW));
        user_Fill(k.dc, RECT{r.left + 1, r.top, r.left + 2, r.bottom}, Sys(COLOR_BTNHIGHLIGHT));
        return;
    case SS_ETCHEDFRAME:
        user_Ring(k.dc, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
        user_Ring(k.dc, RECT{r.left + 1, r.top + 1, r.right, r.bottom}, Sys(COLOR_BTNHIGHLIGHT),
                  Sys(COLOR_BTNHIGHLIGHT));
        return;
    case SS_OWNERDRAW: DrawItem(k, ODT_STATIC, 0, 0, r, 0); return;
    }
    Background(k, r);
    if (type == SS_ICON) {
        if (k.ctl.image)
            DrawIcon(k.dc, 0, 0, (HICON)k.ctl.image);
        return;
    }
    if (type == SS_BITMAP)
        return;  // a bitmap static shows what its owner's picture code draws
    UINT format = DT_EXPANDTABS;
    if (type == SS_CENTER)
        format |= DT_CENTER;
    else if (type == SS_RIGHT)
        format |= DT_RIGHT;
    format |= (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) ? DT_SINGLELINE : DT_WORDBREAK;
    if (k.style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    if (k.style & SS_CENTERIMAGE)
        format |= DT_SINGLELINE | DT_VCENTER;
    HGDIOBJ old = UseFont(k);
    Text(k, k.text, r, format, TextColour(k, Sys(COLOR_WINDOWTEXT)));
    if (old)
        SelectObject(k.dc, old);
}

// ---- edits ----

// The field of an edit or combo box's face: its text from the margin, with
// the selection highlighted while it has the focus.
void FieldText(const Look &k, RECT r, const std::u16string &shown, DWORD selStart, DWORD selEnd, UINT format)
{
    HGDIOBJ old = UseFont(k);
    COLORREF colour = TextColour(k, Sys(COLOR_WINDOWTEXT));
    Text(k, shown, r, format, colour);
    if (k.focused && k.enabled && selEnd > selStart && selStart < shown.size() && !(format & DT_WORDBREAK)) {
        selEnd = std::min<DWORD>(selEnd, (DWORD)shown.size());
        SIZE before{}, part{};
        GetTextExtentPoint32W(k.dc, shown.c_str(), (int)selStart, &before);
        GetTextExtentPoint32W(k.dc, shown.c_str() + selStart, (int)(selEnd - selStart), &part);
        TEXTMETRICW tm{};
        GetTextMetricsW(k.dc, &tm);
        LONG x = r.left + before.cx;
        if (format & DT_CENTER) {
            SIZE all{};
            GetTextExtentPoint32W(k.dc, shown.c_str(), (int)shown.size(), &all);
            x += (r.right - r.left - all.cx) / 2;
        } else if (format & DT_RIGHT) {
            SIZE all{};
            GetTextExtentPoint32W(k.dc, shown.c_str(), (int)shown.size(), &all);
            x = r.right - all.cx + before.cx;
        }
        LONG y = (format & DT_VCENTER) ? (r.top + r.bottom - tm.tmHeight) / 2 : r.top;
        RECT sel{x, y, x + part.cx, y + tm.tmHeight};
        user_Fill(k.dc, sel, Sys(COLOR_HIGHLIGHT));
        SetTextColor(k.dc, Sys(COLOR_HIGHLIGHTTEXT));
        std::u16string picked = shown.substr(selStart, selEnd - selStart);
        DrawTextW(k.dc, picked.c_str(), (int)picked.size(), &sel, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    }
    if (old)
        SelectObject(k.dc, old);
}

void PaintEdit(const Look &k)
{
    Background(k, k.client);
    std::u16string shown = k.text;
    if ((k.style & ES_PASSWORD) && k.ctl.passwordChar)
        shown.assign(k.text.size(), k.ctl.passwordChar);
    UINT format = DT_NOPREFIX | DT_EXPANDTABS;
    format |= (k.style & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    if (k.style & ES_CENTER)
        format |= DT_CENTER;
    else if (k.style & ES_RIGHT)
        format |= DT_RIGHT;
    RECT r{k.client.left + 1, k.client.top + 1, k.client.right - 1, k.client.bottom};
    FieldText(k, r, shown, k.ctl.selStart, k.ctl.selEnd, format);
}

// ---- lists and combo boxes ----

// The lines of a list from its top line down, in rows of the item height:
// selected lines in the highlight colours, the current one framed while the
// list has the focus; owner-drawn lines by the parent.
void ListLines(const Look &k, RECT area, bool ownerDraw, bool multiple)
{
    HGDIOBJ old = UseFont(k);
    int height = std::max(1, k.ctl.itemHeight);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    // A list of tab stops takes them in dialog units (a quarter of the font's
    // average character): one stop is their interval; none, every 32.
    bool tabbed = (k.style & LBS_USETABSTOPS) != 0;
    std::vector<INT> stops;
    TEXTMETRICW tm{};
    if (tabbed && GetTextMetricsW(k.dc, &tm))
        for (int stop : k.ctl.tabStops.empty() ? std::vector<int>{32} : k.ctl.tabStops)
            stops.push_back(stop * tm.tmAveCharWidth / 4);
    for (int i = std::max(0, k.ctl.top); i < (int)k.ctl.items.size(); ++i) {
        LONG y = area.top + (LONG)(i - k.ctl.top) * height;
        if (y >= area.bottom)
            break;
        RECT line{area.left, y, area.right, y + height};
        bool selected = multiple ? k.ctl.items[(size_t)i].selected : i == k.ctl.cur;
        bool focus = k.focused && i == k.ctl.cur;
        if (ownerDraw) {
            UINT state = (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0);
            DrawItem(k, ODT_LISTBOX, (UINT)i, state, line, k.ctl.items[(size_t)i].data);
            continue;
        }
        if (selected && k.enabled)
            user_Fill(k.dc, line, Sys(COLOR_HIGHLIGHT));
        RECT words{line.left + 2, line.top, line.right, line.bottom};
        COLORREF colour = selected ? Sys(COLOR_HIGHLIGHTTEXT) : TextColour(k, Sys(COLOR_WINDOWTEXT));
        const std::u16string &text = k.ctl.items[(size_t)i].text;
        if (tabbed && !stops.empty() && text.find(u'\t') != std::u16string::npos) {
            int saved = SaveDC(k.dc);
            IntersectClipRect(k.dc, words.left, words.top, words.right, words.bottom);
            SetBkMode(k.dc, TRANSPARENT);
            SetTextColor(k.dc, k.enabled ? colour : Sys(COLOR_GRAYTEXT));
            TabbedTextOutW(k.dc, words.left, words.top + (words.bottom - words.top - tm.tmHeight) / 2, text.c_str(),
                           (int)text.size(), (int)stops.size(), stops.data(), words.left);
            RestoreDC(k.dc, saved);
        } else {
            Text(k, text, words, format, colour);
        }
        if (focus)
            Focus(k.dc, line);
    }
    if (old)
        SelectObject(k.dc, old);
}

// A vertical scroll bar in r for a list of count lines of which shown fit.
void ListScrollBar(const Look &k, const RECT &r, int count, int shown)
{
    int side = GetSystemMetrics(SM_CXVSCROLL);
    RECT up{r.left, r.top, r.right, r.top + side}, down{r.left, r.bottom - side, r.right, r.bottom};
    ArrowButton(k, up, 0, false);
    ArrowButton(k, down, 1, false);
    RECT track{r.left, up.bottom, r.right, down.top};
    user_Fill(k.dc, track, Sys(COLOR_SCROLLBAR));
    LONG length = track.bottom - track.top;
    if (count > shown && length > 8) {
        LONG thumb = std::max<LONG>(8, length * shown / count);
        LONG at = track.top + (length - thumb) * k.ctl.top / std::max(1, count - shown);
        RECT t{r.left, at, r.right, at + thumb};
        user_Fill(k.dc, Raised(k.dc, t), Sys(COLOR_BTNFACE));
    }
}

void PaintListBox(const Look &k)
{
    Background(k, k.client);
    RECT area = k.client;
    int height = std::max(1, k.ctl.itemHeight);
    int shown = (int)((area.bottom - area.top) / height);
    if ((k.style & WS_VSCROLL) &&
        ((int)k.ctl.items.size() > shown || (k.style & LBS_DISABLENOSCROLL))) {
        RECT bar{area.right - GetSystemMetrics(SM_CXVSCROLL), area.top, area.right, area.bottom};
        ListScrollBar(k, bar, (int)k.ctl.items.size(), shown);
        area.right = bar.left;
    }
    bool ownerDraw = (k.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    ListLines(k, area, ownerDraw, (k.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0);
}

void PaintComboBox(const Look &k)
{
    DWORD type = k.style & 3;
    int fieldHeight = std::min<LONG>(k.ctl.itemHeight + 8, k.client.bottom - k.client.top);
    RECT field{k.client.left, k.client.top, k.client.right, k.client.top + fieldHeight};
    RECT in = Sunken(k.dc, field);
    Background(k, in);
    RECT text = in;
    if (type != CBS_SIMPLE) {
        int side = GetSystemMetrics(SM_CXVSCROLL);
        RECT button{in.right - side, in.top, in.right, in.bottom};
        ArrowButton(k, button, 1, k.ctl.dropped);
        text.right = button.left;
    }
    bool ownerDraw = (k.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    std::u16string shown = type == CBS_DROPDOWNLIST
                               ? (k.ctl.cur >= 0 && k.ctl.cur < (int)k.ctl.items.size()
                                      ? k.ctl.items[(size_t)k.ctl.cur].text
                                      : std::u16string())
                               : k.text;
    if (ownerDraw && type == CBS_DROPDOWNLIST) {
        RECT face{text.left + 1, text.top + 1, text.right - 1, text.bottom - 1};
        UINT state = ODS_COMBOBOXEDIT | (k.focused ? (ODS_SELECTED | ODS_FOCUS) : 0);
        ULONG_PTR data = k.ctl.cur >= 0 && k.ctl.cur < (int)k.ctl.items.size()
                             ? k.ctl.items[(size_t)k.ctl.cur].data
                             : 0;
        // As for a list's lines, the parent draws with the control's font selected.
        HGDIOBJ old = UseFont(k);
        DrawItem(k, ODT_COMBOBOX, (UINT)k.ctl.cur, state, face, data);
        if (old)
            SelectObject(k.dc, old);
    } else if (type == CBS_DROPDOWNLIST) {
        RECT face{text.left + 1, text.top + 1, text.right - 1, text.bottom - 1};
        HGDIOBJ old = UseFont(k);
        if (k.focused && k.enabled) {
            user_Fill(k.dc, face, Sys(COLOR_HIGHLIGHT));
            Text(k, shown, RECT{face.left + 1, face.top, face.right, face.bottom},
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, Sys(COLOR_HIGHLIGHTTEXT));
            Focus(k.dc, face);
        } else {
            Text(k, shown, RECT{face.left + 1, face.top, face.right, face.bottom},
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, TextColour(k, Sys(COLOR_WINDOWTEXT)));
        }
        if (old)
            SelectObject(k.dc, old);
    } else {
        FieldText(k, RECT{text.left + 1, text.top, text.right, text.bottom}, shown, k.ctl.selStart, k.ctl.selEnd,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (type == CBS_SIMPLE && k.client.bottom > field.bottom) {
        RECT list{k.client.left, field.bottom, k.client.right, k.client.bottom};
        RECT inside = Sunken(k.dc, list);
        Background(k, inside);
        ListLines(k, inside, ownerDraw, false);
    }
}

// ---- scroll bars, trackbars and up-down controls ----

void PaintScrollBar(const Look &k)
{
    bool vertical = (k.style & SBS_VERT) != 0;
    const RECT &r = k.client;
    LONG length = vertical ? r.bottom - r.top : r.right - r.left;
    LONG thick = vertical ? r.right - r.left : r.bottom - r.top;
    LONG side = std::min(thick, length / 2);
    RECT first = vertical ? RECT{r.left, r.top, r.right, r.top + side} : RECT{r.left, r.top, r.left + side, r.bottom};
    RECT last = vertical ? RECT{r.left, r.bottom - side, r.right, r.bottom}
                         : RECT{r.right - side, r.top, r.right, r.bottom};
    ArrowButton(k, first, vertical ? 0 : 2, false);
    ArrowButton(k, last, vertical ? 1 : 3, false);
    RECT track = vertical ? RECT{r.left, first.bottom, r.right, last.top} : RECT{first.right, r.top, last.left, r.bottom};
    user_Fill(k.dc, track, Sys(COLOR_SCROLLBAR));
    LONG span = vertical ? track.bottom - track.top : track.right - track.left;
    int range = k.ctl.high - k.ctl.low;
    if (!k.enabled || range <= 0 || span < 8)
        return;
    LONG thumb = k.ctl.page > 0 ? std::max<LONG>(8, span * k.ctl.page / (range + 1)) : std::min(thick, span);
    thumb = std::min(thumb, span);
    int steps = std::max(1, range - std::max(k.ctl.page - 1, 0));
    LONG at = (span - thumb) * std::clamp(k.ctl.pos - k.ctl.low, 0, steps) / steps;
    RECT t = vertical ? RECT{r.left, track.top + at, r.right, track.top + at + thumb}
                      : RECT{track.left + at, r.top, track.left + at + thumb, r.bottom};
    user_Fill(k.dc, Raised(k.dc, t), Sys(COLOR_BTNFACE));
}

void PaintTrackbar(const Look &k)
{
    Background(k, k.client);
    bool vertical = (k.style & TBS_VERT) != 0;
    const RECT &r = k.client;
    // The channel, the thumb on it at the position, and ticks at the ends.
    const LONG thumbLong = 20, thumbShort = 10, margin = thumbShort / 2 + 3;
    LONG length = vertical ? r.bottom - r.top : r.right - r.left;
    LONG usable = std::max<LONG>(1, length - 2 * margin);
    int range = std::max(1, k.ctl.high - k.ctl.low);
    LONG at = margin + usable * std::clamp(k.ctl.pos - k.ctl.low, 0, range) / range;
    if (vertical) {
        RECT channel{r.left + 8, r.top + margin - 2, r.left + 12, r.bottom - margin + 2};
        user_Fill(k.dc, Sunken(k.dc, channel), Sys(COLOR_BTNFACE));
        RECT thumb{r.left + 2, r.top + at - thumbShort / 2, r.left + 2 + thumbLong, r.top + at + thumbShort / 2};
        user_Fill(k.dc, Raised(k.dc, thumb), Sys(COLOR_BTNFACE));
        if (!(k.style & TBS_NOTICKS))
            for (LONG y : {r.top + margin, r.top + margin + usable})
                user_Fill(k.dc, RECT{thumb.right + 2, y, thumb.right + 5, y + 1}, Sys(COLOR_BTNTEXT));
    } else {
        RECT channel{r.left + margin - 2, r.top + 8, r.right - margin + 2, r.top + 12};
        user_Fill(k.dc, Sunken(k.dc, channel), Sys(COLOR_BTNFACE));
        RECT thumb{r.left + at - thumbShort / 2, r.top + 2, r.left + at + thumbShort / 2, r.top + 2 + thumbLong};
        thumb.bottom = std::min(thumb.bottom, r.bottom);
        user_Fill(k.dc, Raised(k.dc, thumb), Sys(COLOR_BTNFACE));
        if (!(k.style & TBS_NOTICKS))
            for (LONG x : {r.left + margin, r.left + margin + usable})
                user_Fill(k.dc, RECT{x, thumb.bottom + 2, x + 1, thumb.bottom + 5}, Sys(COLOR_BTNTEXT));
    }
    if (k.focused)
        Focus(k.dc, r);
}

void PaintUpDown(const Look &k)
{
    const RECT &r = k.client;
    if (k.style & UDS_HORZ) {
        LONG mid = (r.left + r.right) / 2;
        ArrowButton(k, RECT{r.left, r.top, mid, r.bottom}, 2, false);
        ArrowButton(k, RECT{mid, r.top, r.right, r.bottom}, 3, false);
    } else {
        LONG mid = (r.top + r.bottom) / 2;
        ArrowButton(k, RECT{r.left, r.top, r.right, mid}, 0, false);
        ArrowButton(k, RECT{r.left, mid, r.right, r.bottom}, 1, false);
    }
}

void PaintNothing(const Look &) {}

// A tab control: the display area's raised frame below the tabs, each tab
// raised on three sides, the selected one two pixels larger on its three sides,
// drawn last and open into the display area, with the focus inside it.
void PaintTab(const Look &k)
{
    Background(k, k.client);
    int tabs = (int)k.ctl.tabs.size();
    LONG bottom = tabs ? comctl_TabRect(k.ctl, 0).bottom : k.client.top;
    RECT area{k.client.left, bottom, k.client.right, k.client.bottom};
    DrawEdge(k.dc, &area, EDGE_RAISED, BF_RECT);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < tabs; ++i) {
            bool selected = i == k.ctl.cur;
            if (selected != (pass == 1))
                continue;
            RECT r = comctl_TabRect(k.ctl, i);
            if (selected)
                r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
            Background(k, r);
            DrawEdge(k.dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
            RECT label{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2};
            HGDIOBJ oldFont = UseFont(k);
            Text(k, k.ctl.tabs[(size_t)i].text, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                 Sys(COLOR_BTNTEXT));
            if (oldFont)
                SelectObject(k.dc, oldFont);
            if (selected && k.focused)
                Focus(k.dc, label);
        }
}

// A tree view: a line of sixteen pixels an item shown, indented nineteen a
// level, with dotted lines to the parent and between siblings (TVS_HASLINES;
// at the root with TVS_LINESATROOT), a box with + or - before an item with
// children (TVS_HASBUTTONS) and the selected item's text highlighted.
void PaintTree(const Look &k)
{
    const LONG kLine = 16, kIndent = 19;
    Background(k, k.client);
    // The items' texts are in the control's font, as its labels are measured.
    HGDIOBJ oldFont = UseFont(k);
    const UsrControl &c = k.ctl;
    bool lines = (k.style & TVS_HASLINES) != 0, buttons = (k.style & TVS_HASBUTTONS) != 0;
    bool atRoot = (k.style & TVS_LINESATROOT) != 0;
    auto item = [&](uint64_t h) -> const UsrTreeItem * {
        auto it = c.tree.find(h);
        return it == c.tree.end() ? nullptr : &it->second;
    };
    auto siblings = [&](const UsrTreeItem &t) -> const std::vector<uint64_t> & {
        const UsrTreeItem *p = item(t.parent);
        return p ? p->children : c.treeRoots;
    };
    auto hasNext = [&](uint64_t h) {
        const UsrTreeItem *t = item(h);
        if (!t)
            return false;
        const std::vector<uint64_t> &s = siblings(*t);
        auto at = std::find(s.begin(), s.end(), h);
        return at != s.end() && at + 1 != s.end();
    };
    // The items shown, in order, each with its depth.
    std::vector<std::pair<uint64_t, int>> shown;
    std::function<void(const std::vector<uint64_t> &, int)> walk = [&](const std::vector<uint64_t> &list, int depth) {
        for (uint64_t h : list) {
            const UsrTreeItem *t = item(h);
            if (!t)
                continue;
            shown.emplace_back(h, depth);
            if (t->state & TVIS_EXPANDED)
                walk(t->children, depth + 1);
        }
    };
    walk(c.treeRoots, 0);
    size_t first = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].first == c.treeFirstVisible)
            first = i;
    COLORREF dots = Sys(COLOR_GRAYTEXT);
    auto dotted = [&](LONG x0, LONG y0, LONG x1, LONG y1) {  // a horizontal or vertical run
        for (LONG x = x0, y = y0; x <= x1 && y <= y1; (x0 == x1 ? y : x) += 2)
            user_Fill(k.dc, RECT{x, y, x + 1, y + 1}, dots);
    };
    LONG base = atRoot ? kIndent : 0;  // the indentation before the root's items
    for (size_t i = first; i < shown.size(); ++i) {
        LONG top = k.client.top + (LONG)(i - first) * kLine;
        if (top >= k.client.bottom)
            break;
        uint64_t h = shown[i].first;
        int depth = shown[i].second;
        const UsrTreeItem &t = *item(h);
        LONG mid = top + kLine / 2, x = k.client.left + base + depth * kIndent;
        if (lines && (depth > 0 || atRoot)) {
            LONG column = x - kIndent / 2 - 1;
            dotted(column, top, column, hasNext(h) ? top + kLine - 1 : mid);
            dotted(column, mid, x - 2, mid);
            // The lines of the ancestors that have siblings after them pass through.
            uint64_t up = t.parent;
            for (int level = depth - 1; up && level >= (atRoot ? 0 : 1); --level) {
                if (hasNext(up)) {
                    LONG at = k.client.left + base + level * kIndent - kIndent / 2 - 1;
                    dotted(at, top, at, top + kLine - 1);
                }
                up = item(up) ? item(up)->parent : 0;
            }
        }
        if (buttons && (depth > 0 || atRoot) && (!t.children.empty() || t.hasChildren)) {
            LONG bx = x - kIndent / 2 - 5;
            RECT box{bx, mid - 4, bx + 9, mid + 5};
            user_Fill(k.dc, box, Sys(COLOR_GRAYTEXT));
            user_Fill(k.dc, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, Sys(COLOR_WINDOW));
            user_Fill(k.dc, RECT{box.left + 2, mid, box.right - 2, mid + 1}, Sys(COLOR_WINDOWTEXT));
            if (!(t.state & TVIS_EXPANDED))
                user_Fill(k.dc, RECT{bx + 4, box.top + 2, bx + 5, box.bottom - 2}, Sys(COLOR_WINDOWTEXT));
        }
        SIZE extent{};
        GetTextExtentPoint32W(k.dc, t.text.c_str(), (int)t.text.size(), &extent);
        RECT label{x + 1, top, x + 1 + extent.cx + 4, top + kLine};
        bool selected = h == c.treeSelected;
        if (selected)
            user_Fill(k.dc, label, Sys(k.focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        Text(k, t.text, RECT{label.left + 2, label.top, label.right, label.bottom},
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
             selected && k.focused ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_WINDOWTEXT));
        if (selected && k.focused)
            Focus(k.dc, label);
    }
    if (oldFont)
        SelectObject(k.dc, oldFont);
}

// The painter of each kind, by UsrKind.
void (*const kPainters[])(const Look &) = {
    PaintNothing,    // USR_KIND_NONE
    PaintNothing,    // USR_KIND_DIALOG (its background is erased)
    PaintButton,     // USR_KIND_BUTTON
    PaintEdit,       // USR_KIND_EDIT
    PaintStatic,     // USR_KIND_STATIC
    PaintListBox,    // USR_KIND_LISTBOX
    PaintComboBox,   // USR_KIND_COMBOBOX
    PaintScrollBar,  // USR_KIND_SCROLLBAR
    PaintTrackbar,   // USR_KIND_TRACKBAR
    PaintUpDown,     // USR_KIND_UPDOWN
    PaintTab,        // USR_KIND_TAB
    PaintNothing,    // USR_KIND_TOOLTIP (a tip shows as a logged event)
    PaintTree,       // USR_KIND_TREE
};
static_assert(sizeof kPainters / sizeof kPainters[0] == USR_KIND_TREE + 1);

// The WM_CTLCOLOR* message a kind asks its parent, and its classic background.
void ColoursOf(const Look &k, UINT *message, COLORREF *back)
{
    bool field = false;
    switch (k.w->kind) {
    case USR_KIND_EDIT:
        field = k.enabled && !(k.style & ES_READONLY);
        *message = field ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
        break;
    case USR_KIND_LISTBOX:
        field = true;
        *message = WM_CTLCOLORLISTBOX;
        break;
    case USR_KIND_COMBOBOX:
        field = k.enabled;
        *message = (k.style & 3) == CBS_DROPDOWNLIST ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT;
        break;
    case USR_KIND_SCROLLBAR: *message = WM_CTLCOLORSCROLLBAR; break;
    case USR_KIND_TREE:
        field = true;
        *message = 0;  // a tree view keeps its own colours
        break;
    case USR_KIND_TAB: *message = 0; break;
    case USR_KIND_BUTTON: {
        DWORD type = k.style & BS_TYPEMASK;
        bool pushButton = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
        *message = pushButton ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
        break;
    }
    default: *message = WM_CTLCOLORSTATIC; break;
    }
    *back = field ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE);
}

}  // namespace

LRESULT user_PaintControl(HWND control)
{
    UsrWindowPtr w = user_Find(control);
    if (!w)
        return 0;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    if (!dc)
        return 0;
    Look k{control, dc, w, 0, 0, 0, {}, {}, {}, true, false, nullptr, 0};
    {
        UsrLock hold = user_Lock();
        k.style = w->style;
        k.exStyle = w->exStyle;
        k.id = w->id;
        k.text = w->text;
        k.ctl = w->ctl;
        k.focused = user_Thread().focus == w->handle;
    }
    GetClientRect(control, &k.client);
    k.enabled = IsWindowEnabled(control) != FALSE;
    if (w->kind >= 0 && w->kind <= USR_KIND_TREE) {
        int saved = SaveDC(dc);
        UINT message;
        ColoursOf(k, &message, &k.back);
        COLORREF text = k.enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
        if (message && w->kind != USR_KIND_DIALOG && w->kind != USR_KIND_NONE)
            k.brush = AskColours(control, dc, message, k.back, text);
        kPainters[w->kind](k);
        RestoreDC(dc, saved);
    }
    EndPaint(control, &ps);
    return 0;
}
