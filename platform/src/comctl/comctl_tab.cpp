// The tab control: tabs of a text and a value side by side along the top, one
// selected. Selecting by message notifies nothing; a user's click on another
// tab asks the parent first (TCN_SELCHANGING, a non-zero answer keeps the
// tab), then tells it (TCN_SELCHANGE).
#include "comctl_classes.h"

#include "user/user_internal.h"

#include <algorithm>

namespace {

const int kTabHeight = 20;

int HitTab(const UsrControl &c, POINT p)
{
    for (int i = 0; i < (int)c.tabs.size(); ++i) {
        RECT r = comctl_TabRect(c, i);
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return i;
    }
    return -1;
}

void Store(UsrTab &tab, const TCITEMW *item)
{
    if (item->mask & TCIF_TEXT)
        tab.text = item->pszText && item->pszText != (LPWSTR)-1 ? std::u16string(item->pszText) : std::u16string();
    if (item->mask & TCIF_PARAM)
        tab.param = item->lParam;
    if (item->mask & TCIF_IMAGE)
        tab.image = item->iImage;
}

// The width of a tab's text in the control's font (the system font without
// one), as Windows sizes each tab to its label.
void Measure(HFONT font, UsrTab &tab)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE extent{};
    tab.textWidth = GetTextExtentPoint32W(dc, tab.text.c_str(), (int)tab.text.size(), &extent) ? (int)extent.cx : -1;
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
}

// A user's click on tab index: the parent may keep the current tab.
void UserChoose(const UsrWindowPtr &w, int index)
{
    {
        UsrLock hold = user_Lock();
        if (index == w->ctl.cur)
            return;
    }
    NMHDR header{};
    header.code = TCN_SELCHANGING;
    if (user_NotifyParentHeader(w, &header))
        return;
    {
        UsrLock hold = user_Lock();
        if (index >= (int)w->ctl.tabs.size())
            return;
        w->ctl.cur = index;
    }
    header = NMHDR{};
    header.code = TCN_SELCHANGE;
    user_NotifyParentHeader(w, &header);
}

}  // namespace

RECT comctl_TabRect(const UsrControl &c, int index)
{
    // Six pixels of padding either side of the label.
    auto width = [&](int i) {
        const UsrTab &tab = c.tabs[(size_t)i];
        return (tab.textWidth >= 0 ? tab.textWidth : (int)tab.text.size() * 6) + 12;
    };
    int x = 2;
    for (int i = 0; i < index; ++i)
        x += width(i);
    return RECT{x, 2, x + width(index), 2 + kTabHeight};
}

LRESULT CALLBACK comctl_TabProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        return user_PaintControl(hWnd);
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    if (msg == WM_LBUTTONDOWN) {
        int hit;
        {
            UsrLock hold = user_Lock();
            hit = HitTab(w->ctl, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)});
        }
        if (hit >= 0)
            UserChoose(w, hit);
        return 0;
    }
    if (msg == WM_GETFONT)
        return user_FontMessage(w, msg, wParam);
    if (msg == WM_SETFONT) {
        LRESULT answer = user_FontMessage(w, msg, wParam);
        UsrLock hold = user_Lock();
        for (UsrTab &tab : w->ctl.tabs)
            Measure(w->font, tab);
        return answer;
    }
    UsrControl &c = w->ctl;
    UsrLock hold = user_Lock();
    int count = (int)c.tabs.size();
    switch (msg) {
    case WM_NCCREATE: c.cur = -1; return TRUE;
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMW: {
        const TCITEMW *item = (const TCITEMW *)lParam;
        if (!item)
            return -1;
        int at = std::clamp((int)wParam, 0, count);
        UsrTab tab;
        Store(tab, item);
        Measure(w->font, tab);
        c.tabs.insert(c.tabs.begin() + at, tab);
        if (c.cur >= at)
            ++c.cur;
        else if (c.cur < 0)
            c.cur = 0;
        return at;
    }
    case TCM_SETITEMW:
        if ((int)wParam < 0 || (int)wParam >= count || !lParam)
            return FALSE;
        Store(c.tabs[wParam], (const TCITEMW *)lParam);
        Measure(w->font, c.tabs[wParam]);
        return TRUE;
    case TCM_GETITEMW: {
        TCITEMW *item = (TCITEMW *)lParam;
        if ((int)wParam < 0 || (int)wParam >= count || !item)
            return FALSE;
        const UsrTab &tab = c.tabs[wParam];
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            user_CopyText(tab.text, item->pszText, (size_t)item->cchTextMax);
        }
        if (item->mask & TCIF_PARAM)
            item->lParam = tab.param;
        if (item->mask & TCIF_IMAGE)
            item->iImage = tab.image;
        return TRUE;
    }
    case TCM_DELETEITEM:
        if ((int)wParam < 0 || (int)wParam >= count)
            return FALSE;
        c.tabs.erase(c.tabs.begin() + (long)wParam);
        if (c.cur == (int)wParam)
            c.cur = -1;
        else if (c.cur > (int)wParam)
            --c.cur;
        return TRUE;
    case TCM_DELETEALLITEMS:
        c.tabs.clear();
        c.cur = -1;
        return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS: return c.cur;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
        if ((int)wParam < 0 || (int)wParam >= count)
            return -1;
        int old = c.cur;
        c.cur = (int)wParam;
        return msg == TCM_SETCURSEL ? old : 0;
    }
    case TCM_GETITEMRECT:
        if ((int)wParam < 0 || (int)wParam >= count || !lParam)
            return FALSE;
        *(RECT *)lParam = comctl_TabRect(c, (int)wParam);
        return TRUE;
    case TCM_HITTEST: {
        TCHITTESTINFO *info = (TCHITTESTINFO *)lParam;
        if (!info)
            return -1;
        int hit = HitTab(c, info->pt);
        info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
        return hit;
    }
    case TCM_ADJUSTRECT: {
        // The display area below the tabs, inside a four-pixel border (wParam
        // FALSE), or the window rectangle around a display area (TRUE).
        RECT *r = (RECT *)lParam;
        if (!r)
            return 0;
        int sign = wParam ? -1 : 1;
        r->left += 4 * sign;
        r->right -= 4 * sign;
        r->top += (kTabHeight + 6) * sign;
        r->bottom -= 4 * sign;
        return 0;
    }
    }
    hold.unlock();
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
