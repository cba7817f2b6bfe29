// Scroll bars, trackbars and up-down controls. A scroll bar only reports a
// user's step to its parent (WM_HSCROLL / WM_VSCROLL, then SB_ENDSCROLL) and
// moves when told; a trackbar moves itself and reports the step, then
// TB_ENDTRACK; an up-down control asks its parent with UDN_DELTAPOS (a
// non-zero answer stops the step), moves within its range (or wraps with
// UDS_WRAP), sets its buddy's text with UDS_SETBUDDYINT, and reports
// SB_THUMBPOSITION with the position, also when a limit kept it in place.
#include "user_internal.h"

#include <algorithm>
#include <string>

namespace {

// Holds the window procedures of the three controls and the two entry points that play a user's
// step or drag on them. Position, range, step sizes and buddy live in the window's ctl, which the
// procedures set by message and the entry points read and move. Writes to ctl happen under the
// record's lock, while reports to the parent go out after it is released. Since a parent may
// destroy the control while it handles a report, the code looks the handle up again before it
// sends the next one. Limits may come in either order: ClampTo(150, 100, 0) gives 100.
int ClampTo(int v, int a, int b)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), v));
}

// An up-down control is vertical unless UDS_HORZ is set; the other two are horizontal unless their
// vertical style is set.
UINT ScrollMessage(const UsrWindowPtr &w)
{
    switch (w->kind) {
    case USR_KIND_SCROLLBAR: return (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    case USR_KIND_TRACKBAR: return (w->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    default: return (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    }
}

// Does nothing without a parent. The position travels in 16 bits, so 70000 arrives as 4464; a
// receiver that needs the full value has to ask the control.
void Report(const UsrWindowPtr &w, int code, int pos)
{
    HWND parent = GetParent(user_Handle(w));
    if (parent)
        SendMessageW(parent, ScrollMessage(w), MAKELONG((WORD)code, (WORD)pos), (LPARAM)user_Handle(w));
}

// The position an up-down control reads from its buddy's text, or its own.
int UpDownPosition(const UsrWindowPtr &w)
{
    HWND buddy = w->ctl.buddy;
    if ((w->style & UDS_SETBUDDYINT) && buddy && user_Peek(buddy)) {
        WCHAR text[32];
        int n = GetWindowTextW(buddy, text, 32);
        std::string digits;
        // Commas and spaces are skipped and a minus sign counts only before the first digit, so
        // "1,234" reads as 1234. Another character, as in "12a", makes the control's own position
        // the answer.
        for (int i = 0; i < n; ++i)
            if ((text[i] >= u'0' && text[i] <= u'9') || (text[i] == u'-' && digits.empty()))
                digits += (char)text[i];
            else if (text[i] != u',' && text[i] != u' ')
                return w->ctl.pos;
        // Empty text or a lone "-" holds no number and falls through to the stored position. A
        // number outside the range is clamped: "250" in 0 to 100 gives 100.
        if (!digits.empty() && digits != "-")
            return ClampTo(std::atoi(digits.c_str()), w->ctl.low, w->ctl.high);
    }
    return w->ctl.pos;
}

void SetBuddyText(const UsrWindowPtr &w)
{
    HWND buddy = w->ctl.buddy;
    if (!(w->style & UDS_SETBUDDYINT) || !buddy || !user_Peek(buddy))
        return;
    std::string digits = std::to_string(w->ctl.pos);
    if (w->ctl.base == 16) {
        char hex[16];
        // The mask keeps the low 16 bits: 31 becomes 0x001F and -1 becomes 0xFFFF.
        std::snprintf(hex, sizeof hex, "0x%04X", (unsigned)w->ctl.pos & 0xFFFF);
        digits = hex;
    }
    std::u16string text(digits.begin(), digits.end());
    SetWindowTextW(buddy, text.c_str());
}

void UpDownStep(const UsrWindowPtr &w, bool up)
{
    HWND h = user_Handle(w);
    int pos = UpDownPosition(w);
    // Up moves towards high, whichever limit is larger. In the default range, low 100 and high 0,
    // up gives -1; in a range from 0 to 100 it gives 1.
    int delta = (w->ctl.high >= w->ctl.low) == up ? 1 : -1;
    NMUPDOWN nm{};
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = pos;
    nm.iDelta = delta;
    if (user_NotifyParentHeader(w, &nm.hdr) || !user_Peek(h))
        return;
    int lo = std::min(w->ctl.low, w->ctl.high), hi = std::max(w->ctl.low, w->ctl.high);
    // The step is read back from nm, so a parent that changed iDelta in its handler decides how
    // far the control moves.
    int next = pos + nm.iDelta;
    // In a range of 0 to 10, a step from 10 to 11 wraps to 0 with UDS_WRAP and stays at 10 without
    // it.
    if (next < lo || next > hi)
        next = (w->style & UDS_WRAP) ? (next < lo ? hi : lo) : ClampTo(next, lo, hi);
    bool moved;
    {
        UsrLock hold = user_Lock();
        // Both comparisons are needed. If 5 is stored, the buddy's text says 4 and the step is 1,
        // next equals the stored value, yet the text still has to change to 5.
        moved = w->ctl.pos != next || pos != next;
        w->ctl.pos = next;
    }
    if (moved)
        SetBuddyText(w);
    if (user_Peek(h))
        Report(w, SB_THUMBPOSITION, next);
    if (user_Peek(h))
        Report(w, SB_ENDSCROLL, next);
}

}  // namespace

void user_ScrollUserStep(HWND control, int code)
{
    UsrWindowPtr w = user_Peek(control);
    if (!w)
        return;
    if (w->kind == USR_KIND_UPDOWN) {
        // Line up and page up count as up, and any other code as down; a page moves no further
        // than a line here.
        UpDownStep(w, code == SB_LINEUP || code == SB_PAGEUP);
        return;
    }
    if (w->kind == USR_KIND_TRACKBAR) {
        int pos = w->ctl.pos;
        switch (code) {
        case SB_LINEUP: pos -= w->ctl.line; break;
        case SB_LINEDOWN: pos += w->ctl.line; break;
        case SB_PAGEUP: pos -= w->ctl.page; break;
        case SB_PAGEDOWN: pos += w->ctl.page; break;
        case SB_TOP: pos = w->ctl.low; break;
        case SB_BOTTOM: pos = w->ctl.high; break;
        }
        {
            // The position is stored before the report, so a parent that asks with TBM_GETPOS in
            // its handler gets the new one. From 95, a page of 20 gives 115, clamped to 100.
            UsrLock hold = user_Lock();
            w->ctl.pos = ClampTo(pos, w->ctl.low, w->ctl.high);
        }
        Report(w, code, 0);
        if (user_Peek(control))
            Report(w, TB_ENDTRACK, 0);
        return;
    }
    Report(w, code, 0);
    if (user_Peek(control))
        Report(w, SB_ENDSCROLL, 0);
}

void user_ScrollUserDrag(HWND control, int pos)
{
    UsrWindowPtr w = user_Peek(control);
    if (!w)
        return;
    pos = ClampTo(pos, w->ctl.low, w->ctl.high);
    // The lock ends with this block, before the reports run the parent's code. A scroll bar's
    // stored position stays as it was; its parent gets the dragged one in the message.
    if (w->kind == USR_KIND_TRACKBAR) {
        UsrLock hold = user_Lock();
        w->ctl.pos = pos;
    }
    Report(w, SB_THUMBTRACK, pos);
    if (user_Peek(control))
        Report(w, SB_THUMBPOSITION, pos);
    if (user_Peek(control))
        Report(w, w->kind == USR_KIND_TRACKBAR ? TB_ENDTRACK : SB_ENDSCROLL, 0);
}

LRESULT CALLBACK user_ScrollBarProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        return user_PaintControl(hWnd);
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    UsrControl &c = w->ctl;
    switch (msg) {
    case WM_NCCREATE: {
        UsrLock hold = user_Lock();
        c.low = c.high = c.pos = 0;
        return TRUE;
    }
    case SBM_SETPOS: {
        UsrLock hold = user_Lock();
        int old = c.pos;
        c.pos = ClampTo((int)wParam, c.low, c.high);
        return old;
    }
    case SBM_GETPOS: return c.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        UsrLock hold = user_Lock();
        int old = c.pos;
        c.low = (int)wParam;
        c.high = (int)lParam;
        c.pos = ClampTo(c.pos, c.low, c.high);
        // Answers the old position only if the new range moved it: 80 cut to 50 by a range of 0 to
        // 50 returns 80, and an unmoved position returns 0.
        return c.pos != old ? old : 0;
    }
    case SBM_GETRANGE:
        if (wParam)
            *(LPINT)wParam = c.low;
        if (lParam)
            *(LPINT)lParam = c.high;
        return 0;
    case SBM_SETSCROLLINFO: {
        const SCROLLINFO *si = (const SCROLLINFO *)lParam;
        if (!si)
            return c.pos;
        UsrLock hold = user_Lock();
        if (si->fMask & SIF_RANGE) {
            c.low = si->nMin;
            c.high = si->nMax;
        }
        if (si->fMask & SIF_PAGE)
            c.page = (int)si->nPage;
        if (si->fMask & SIF_POS)
            c.pos = si->nPos;
        // Runs after all fields are stored, whichever were given, so a new range or page alone can
        // move the position. With 0 to 100 and a page of 10 the highest position is 100 - 9 = 91;
        // a page larger than the range leaves only low.
        c.pos = ClampTo(c.pos, c.low, std::max(c.low, c.high - std::max(0, c.page - 1)));
        return c.pos;
    }
    case SBM_GETSCROLLINFO: {
        SCROLLINFO *si = (SCROLLINFO *)lParam;
        if (!si)
            return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = c.low;
            si->nMax = c.high;
        }
        if (si->fMask & SIF_PAGE)
            si->nPage = (UINT)c.page;
        if (si->fMask & SIF_POS)
            si->nPos = c.pos;
        if (si->fMask & SIF_TRACKPOS)
            si->nTrackPos = c.pos;
        return TRUE;
    }
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

LRESULT CALLBACK user_TrackbarProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        return user_PaintControl(hWnd);
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    UsrControl &c = w->ctl;
    UsrLock hold = user_Lock();
    switch (msg) {
    case WM_NCCREATE:
        c.low = 0;
        c.high = 100;
        c.pos = 0;
        c.line = 1;
        c.page = 20;
        return TRUE;
    case TBM_GETPOS: return c.pos;
    case TBM_GETRANGEMIN: return c.low;
    case TBM_GETRANGEMAX: return c.high;
    case TBM_SETPOS: c.pos = ClampTo((int)lParam, c.low, c.high); return 0;
    case TBM_SETRANGE:
        // The casts to short keep the sign, so a packed range of -10 to 10 does not become 65526
        // to 10.
        c.low = (short)LOWORD(lParam);
        c.high = (short)HIWORD(lParam);
        c.pos = ClampTo(c.pos, c.low, c.high);
        return 0;
    case TBM_SETRANGEMIN:
        c.low = (int)lParam;
        c.pos = ClampTo(c.pos, c.low, c.high);
        return 0;
    case TBM_SETRANGEMAX:
        c.high = (int)lParam;
        c.pos = ClampTo(c.pos, c.low, c.high);
        return 0;
    case TBM_SETPAGESIZE: {
        int old = c.page;
        c.page = (int)lParam;
        return old;
    }
    case TBM_GETPAGESIZE: return c.page;
    case TBM_SETLINESIZE: {
        int old = c.line;
        c.line = (int)lParam;
        return old;
    }
    case TBM_GETLINESIZE: return c.line;
    case TBM_SETTICFREQ: return 0;
    }
    // Default handling runs without the record's lock.
    hold.unlock();
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

LRESULT CALLBACK user_UpDownProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        return user_PaintControl(hWnd);
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    UsrControl &c = w->ctl;
    // Creation messages are handled before the lock below is taken, so GetWindow is called without
    // it.
    switch (msg) {
    case WM_NCCREATE: {
        UsrLock hold = user_Lock();
        c.low = 100;  // Windows' default range runs from 100 down to 0
        c.high = 0;
        c.pos = 0;
        return TRUE;
    }
    case WM_CREATE:
        // The buddy of UDS_AUTOBUDDY is the control made just before it.
        if (w->style & UDS_AUTOBUDDY) {
            HWND prev = GetWindow(hWnd, GW_HWNDPREV);
            UsrLock hold = user_Lock();
            c.buddy = prev;
        }
        return 0;
    }
    UsrLock hold = user_Lock();
    switch (msg) {
    case UDM_SETRANGE:
        // The low word holds the upper limit and the high word the lower one, the reverse of
        // TBM_SETRANGE.
        c.high = (short)LOWORD(lParam);
        c.low = (short)HIWORD(lParam);
        return 0;
    case UDM_GETRANGE: return MAKELONG((WORD)c.high, (WORD)c.low);
    case UDM_SETRANGE32:
        c.low = (int)wParam;
        c.high = (int)lParam;
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *(LPINT)wParam = c.low;
        if (lParam)
            *(LPINT)lParam = c.high;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = c.pos;
        int v = msg == UDM_SETPOS ? (short)LOWORD(lParam) : (int)lParam;
        c.pos = ClampTo(v, c.low, c.high);
        // Unlocked first because SetBuddyText sets another window's text, which can run that
        // window's procedure.
        hold.unlock();
        SetBuddyText(w);
        return old;
    }
    case UDM_GETPOS: {
        int pos = UpDownPosition(w);
        return MAKELONG((WORD)pos, 0);
    }
    case UDM_GETPOS32: {
        if (lParam)
            *(BOOL *)lParam = FALSE;
        return UpDownPosition(w);
    }
    case UDM_SETBUDDY: {
        HWND old = c.buddy;
        c.buddy = (HWND)wParam;
        return (LRESULT)old;
    }
    case UDM_GETBUDDY: return (LRESULT)c.buddy;
    case UDM_SETBASE: {
        // A base other than 10 or 16 is refused with 0 and the current one kept. A new base shows
        // in the buddy when its text is next written.
        if (wParam != 10 && wParam != 16)
            return 0;
        int old = c.base;
        c.base = (int)wParam;
        return old;
    }
    case UDM_GETBASE: return c.base;
    }
    hold.unlock();
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
