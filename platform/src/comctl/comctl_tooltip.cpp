// Tooltips: tools known by their window and id, each a rectangle of that
// window (or the window itself, TTF_IDISHWND) with a text given as a string,
// a string resource of the tool's instance, or asked for at showing
// (LPSTR_TEXTCALLBACKW, TTN_GETDISPINFOW). A mouse move over a tool, relayed
// or seen through the subclass, shows its tip (TTN_SHOW to the tool's window);
// an empty rectangle shows none.
#include "comctl_classes.h"

#include "user/user_internal.h"

#include <algorithm>

namespace {

// Keeps a tooltip's list of tools and works out from mouse moves which tool's tip is showing.
// comctl_TooltipProc has two switches: the first handles messages that may notify another window
// and take the lock for short stretches, the second runs wholly under user_Lock. A relayed move
// goes to MouseAt, which finds the tool with Hits, records it in shownTool, gets the words from
// TipText and notifies the tool's window. shownTool is an index into tools, -1 for none, so
// removing a tool has to adjust it. Adding refuses a window and id pair already present, so a
// lookup has one possible match.
int FindTool(const UsrControl &c, const TTTOOLINFOW *ti)
{
    for (size_t i = 0; i < c.tools.size(); ++i)
        if (c.tools[i].hwnd == (uint64_t)(uintptr_t)ti->hwnd && c.tools[i].id == ti->uId)
            return (int)i;
    return -1;
}

// A tool record of at least the first version's size; null otherwise.
const TTTOOLINFOW *Info(LPARAM lParam)
{
    // The size is checked before other fields are read, since cbSize tells how much of the
    // structure the caller really has. Handlers that fill the record cast the const away from this
    // result.
    const TTTOOLINFOW *ti = (const TTTOOLINFOW *)lParam;
    return ti && ti->cbSize >= TTTOOLINFOW_V1_SIZE ? ti : nullptr;
}

// Sorts the text into one of three exclusive forms: a callback, a string resource id, or a copied
// string. The callback marker is tested first because it is a special pointer value that must not
// be read as a string. A null text gives an empty string with textId 0.
void StoreText(UsrTool &t, const TTTOOLINFOW *ti)
{
    t.callback = ti->lpszText == LPSTR_TEXTCALLBACKW;
    t.textId = !t.callback && ti->lpszText && IS_INTRESOURCE(ti->lpszText) ? (UINT_PTR)ti->lpszText : 0;
    t.text = !t.callback && !t.textId && ti->lpszText ? std::u16string(ti->lpszText) : std::u16string();
    t.hinst = ti->hinst;
}

// Copies a tool into the caller's record, except for its text: lpszText is left as it was.
void Fill(TTTOOLINFOW *ti, const UsrTool &t)
{
    ti->uFlags = t.flags;
    ti->hwnd = user_Handle(t.hwnd);
    ti->uId = t.id;
    ti->rect = t.rect;
    ti->hinst = t.hinst;
    // A first-version record ends before lParam, so writing the field there would run past the
    // caller's memory.
    if (ti->cbSize >= TTTOOLINFOW_V2_SIZE)
        ti->lParam = t.param;
}

// Whether a point of the window's client area lies on the tool.
bool Hits(const UsrTool &t, HWND window, POINT p)
{
    // With this flag the id is itself a window handle and the stored rectangle is ignored; the
    // whole client area of that window counts, measured at the time of the call.
    if (t.flags & TTF_IDISHWND) {
        if ((HWND)t.id != window)
            return false;
        RECT r{};
        GetClientRect(window, &r);
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    }
    // Right and bottom edges are outside: a rectangle from 10 to 20 takes 10 through 19, and one
    // with equal edges takes no point.
    return user_Handle(t.hwnd) == window && p.x >= t.rect.left && p.x < t.rect.right && p.y >= t.rect.top &&
           p.y < t.rect.bottom;
}

// The text a tool shows now; the owner is asked for a callback text.
std::u16string TipText(HWND tip, const UsrTool &t)
{
    // The owner may answer in three ways: a resource id with its instance in hinst, a pointer to a
    // string, or characters written into szText. Since info starts zeroed, an owner that fills in
    // nothing yields an empty text. The request is a SendMessageW, so the caller must not hold the
    // lock here.
    if (t.callback) {
        NMTTDISPINFOW info{};
        info.hdr.hwndFrom = tip;
        info.hdr.idFrom = t.id;
        info.hdr.code = TTN_GETDISPINFOW;
        info.lParam = t.param;
        info.uFlags = t.flags;
        SendMessageW(user_Handle(t.hwnd), WM_NOTIFY, t.id, (LPARAM)&info);
        if (info.lpszText && IS_INTRESOURCE(info.lpszText)) {
            WCHAR buffer[1024];
            int n = LoadStringW(info.hinst, (UINT)(UINT_PTR)info.lpszText, buffer, 1024);
            // A string that can't be loaded gives a count of 0 and so an empty text; the max keeps
            // a negative count from turning into a huge size.
            return std::u16string(buffer, (size_t)std::max(n, 0));
        }
        if (info.lpszText)
            return info.lpszText;
        // The search stops at 80 characters, the size of szText, so an answer that fills the array
        // without a terminator is still read within bounds.
        return std::u16string(info.szText, std::find(info.szText, info.szText + 80, u'\0'));
    }
    if (t.textId) {
        WCHAR buffer[1024];
        int n = LoadStringW(t.hinst, (UINT)t.textId, buffer, 1024);
        return std::u16string(buffer, (size_t)std::max(n, 0));
    }
    return t.text;
}

// A mouse move at p in window's client area: the tip of the tool under it shows.
void MouseAt(const UsrWindowPtr &w, HWND window, POINT p)
{
    HWND tip = user_Handle(w);
    UsrTool tool;
    int at = -1;
    {
        // The lock covers the search and the change of shownTool, and is dropped before the text
        // is fetched, because that may send a message to the owner, whose handler can call back
        // into this control.
        UsrLock hold = user_Lock();
        if (!w->ctl.tipActive)
            return;
        // Where tools overlap, the one added first wins, as the search ends at the first hit.
        for (size_t i = 0; i < w->ctl.tools.size() && at < 0; ++i)
            if (Hits(w->ctl.tools[i], window, p))
                at = (int)i;
        // Further moves within the same tool stop here, so TTN_SHOW is sent on entering a tool and
        // not on each move. Moving off to empty space stores -1, which lets the same tool show
        // again later.
        if (at == w->ctl.shownTool)
            return;
        w->ctl.shownTool = at;
        if (at < 0)
            return;
        // A copy, because the list may change once the lock is released.
        tool = w->ctl.tools[(size_t)at];
    }
    std::u16string text = TipText(tip, tool);
    {
        UsrLock hold = user_Lock();
        w->text = text;
    }
    NMHDR header{tip, tool.id, TTN_SHOW};
    SendMessageW(user_Handle(tool.hwnd), WM_NOTIFY, tool.id, (LPARAM)&header);
}

}  // namespace

LRESULT CALLBACK comctl_TooltipProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    UsrControl &c = w->ctl;
    // These messages are dealt with before the general lock below; relaying and popping send
    // notifications, which have to go out with the lock released.
    switch (msg) {
    case WM_NCCREATE: {
        // A tooltip is always a pop-up window of its owner.
        UsrLock hold = user_Lock();
        w->style = (w->style & ~(DWORD)WS_CHILD) | WS_POPUP;
        return TRUE;
    }
    case TTM_RELAYEVENT: {
        const MSG *m = (const MSG *)lParam;
        // Other relayed messages are ignored. The coordinates go through short so that positions
        // left of or above the client area stay negative.
        if (m && m->message == WM_MOUSEMOVE)
            MouseAt(w, m->hwnd, POINT{(short)LOWORD(m->lParam), (short)HIWORD(m->lParam)});
        return 0;
    }
    case TTM_POP: {
        UsrTool tool;
        {
            UsrLock hold = user_Lock();
            if (c.shownTool < 0)
                return 0;
            // The tool is copied and shownTool cleared before the notification, so a second
            // TTM_POP sent from the owner's handler finds nothing showing and returns.
            tool = c.tools[(size_t)c.shownTool];
            c.shownTool = -1;
        }
        NMHDR header{hWnd, tool.id, TTN_POP};
        SendMessageW(user_Handle(tool.hwnd), WM_NOTIFY, tool.id, (LPARAM)&header);
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        const TTTOOLINFOW *ti = Info(lParam);
        if (!ti)
            return 0;
        UsrLock hold = user_Lock();
        int at = FindTool(c, ti);
        if (at >= 0)
            StoreText(c.tools[(size_t)at], ti);
        // A plain string can replace the visible text at once; callback and resource texts are
        // resolved by TipText, when a tool is shown.
        if (at >= 0 && at == c.shownTool && !c.tools[(size_t)at].callback && !c.tools[(size_t)at].textId)
            w->text = c.tools[(size_t)at].text;
        return 0;
    }
    }
    UsrLock hold = user_Lock();
    switch (msg) {
    case TTM_ADDTOOLW: {
        const TTTOOLINFOW *ti = Info(lParam);
        if (!ti || FindTool(c, ti) >= 0)
            return FALSE;
        UsrTool t;
        t.flags = ti->uFlags;
        t.hwnd = (uint64_t)(uintptr_t)ti->hwnd;
        t.id = ti->uId;
        t.rect = ti->rect;
        // A first-version record has no lParam to read, so the value defaults to 0.
        t.param = ti->cbSize >= TTTOOLINFOW_V2_SIZE ? ti->lParam : 0;
        StoreText(t, ti);
        c.tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        const TTTOOLINFOW *ti = Info(lParam);
        int at = ti ? FindTool(c, ti) : -1;
        if (at >= 0) {
            c.tools.erase(c.tools.begin() + at);
            // Erasing shifts later tools down by one. With tool 3 showing, deleting tool 1 makes
            // it 2, deleting tool 3 gives -1, and deleting tool 5 leaves 3.
            c.shownTool = c.shownTool == at ? -1 : (c.shownTool > at ? c.shownTool - 1 : c.shownTool);
        }
        return 0;
    }
    case TTM_NEWTOOLRECTW: {
        const TTTOOLINFOW *ti = Info(lParam);
        int at = ti ? FindTool(c, ti) : -1;
        if (at >= 0)
            c.tools[(size_t)at].rect = ti->rect;
        return 0;
    }
    case TTM_SETTOOLINFOW: {
        const TTTOOLINFOW *ti = Info(lParam);
        int at = ti ? FindTool(c, ti) : -1;
        if (at >= 0) {
            UsrTool &t = c.tools[(size_t)at];
            t.flags = ti->uFlags;
            t.rect = ti->rect;
            // A shorter record leaves the stored value untouched.
            if (ti->cbSize >= TTTOOLINFOW_V2_SIZE)
                t.param = ti->lParam;
            StoreText(t, ti);
        }
        return 0;
    }
    case TTM_GETTOOLINFOW: {
        TTTOOLINFOW *ti = (TTTOOLINFOW *)Info(lParam);
        int at = ti ? FindTool(c, ti) : -1;
        if (at < 0)
            return FALSE;
        Fill(ti, c.tools[(size_t)at]);
        return TRUE;
    }
    case TTM_GETTOOLCOUNT: return (LRESULT)c.tools.size();
    case TTM_ENUMTOOLSW: {
        TTTOOLINFOW *ti = (TTTOOLINFOW *)Info(lParam);
        if (!ti || wParam >= c.tools.size())
            return FALSE;
        Fill(ti, c.tools[wParam]);
        return TRUE;
    }
    case TTM_GETCURRENTTOOLW: {
        if (c.shownTool < 0)
            return FALSE;
        // The answer is TRUE whenever a tip shows, even with a null or undersized record, so a
        // caller can ask without wanting the details.
        if (TTTOOLINFOW *ti = (TTTOOLINFOW *)Info(lParam))
            Fill(ti, c.tools[(size_t)c.shownTool]);
        return TRUE;
    }
    case TTM_GETTEXTW: {
        // The text of the tip that shows; wParam is the buffer's capacity.
        TTTOOLINFOW *ti = (TTTOOLINFOW *)Info(lParam);
        if (!ti || !ti->lpszText || wParam == 0)
            return 0;
        int at = FindTool(c, ti);
        // For the showing tool the resolved window text is returned, which covers callback and
        // resource texts too. For another tool just a stored plain string is available; otherwise
        // the result is empty.
        std::u16string text = at >= 0 && at == c.shownTool ? w->text : std::u16string();
        if (at >= 0 && at != c.shownTool && !c.tools[(size_t)at].callback && !c.tools[(size_t)at].textId)
            text = c.tools[(size_t)at].text;
        return (LRESULT)user_CopyText(text, ti->lpszText, wParam);
    }
    case TTM_HITTESTW: {
        TTHITTESTINFOW *hit = (TTHITTESTINFOW *)lParam;
        if (!hit)
            return FALSE;
        for (const UsrTool &t : c.tools)
            if (Hits(t, hit->hwnd, hit->pt)) {
                // The caller's record is filled when its cbSize is valid; the hit is reported
                // either way.
                if (hit->ti.cbSize >= TTTOOLINFOW_V1_SIZE)
                    Fill(&hit->ti, t);
                return TRUE;
            }
        return FALSE;
    }
    case TTM_SETMAXTIPWIDTH: {
        int old = c.maxTipWidth;
        c.maxTipWidth = (int)lParam;
        return old;
    }
    case TTM_GETMAXTIPWIDTH: return c.maxTipWidth;
    case TTM_ACTIVATE:
        c.tipActive = wParam != 0;
        // Switching off forgets the showing tool, so after switching on again the next move over
        // that tool counts as a new entry.
        if (!c.tipActive)
            c.shownTool = -1;
        return 0;
    case TTM_SETDELAYTIME: return 0;
    }
    // The lock is released before default processing, which may send further messages.
    hold.unlock();
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
