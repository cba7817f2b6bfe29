// Buttons and statics. A state set by message notifies nothing; a user's
// click (WM_LBUTTONDOWN then WM_LBUTTONUP, or BM_CLICK, which stands for one)
// takes the focus, toggles an automatic button and sends BN_CLICKED.
#include "user_internal.h"

namespace {

UINT TypeOf(const UsrWindowPtr &w)
{
    return w->style & BS_TYPEMASK;
}

// Push buttons, group boxes and owner-drawn buttons fall through to false: SetCheck ignores them
// and BM_GETCHECK answers 0 for them.
bool Checkable(UINT type)
{
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON: return true;
    }
    return false;
}

// Stores a check state without telling the parent, which is what BM_SETCHECK needs; Clicked adds
// the notification itself. It takes the lock on its own.
void SetCheck(const UsrWindowPtr &w, UINT check)
{
    UsrLock hold = user_Lock();
    UINT type = TypeOf(w);
    if (!Checkable(type))
        return;
    // Only the three-state types can hold BST_INDETERMINATE; others turn it into checked. Larger
    // values become checked too, so a BM_SETCHECK with 7 stores 1.
    if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
        check = BST_CHECKED;
    w->ctl.check = check > BST_INDETERMINATE ? BST_CHECKED : check;
    // A checked radio button is its group's tab stop.
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
        w->style = w->ctl.check ? (w->style | WS_TABSTOP) : (w->style & ~(DWORD)WS_TABSTOP);
}

// A click's effect on an automatic button, then its notification.
void Clicked(const UsrWindowPtr &w)
{
    HWND h = user_Handle(w);
    // Only the automatic types change here: a three-state one goes 0, 1, 2 and back to 0, while
    // BS_CHECKBOX and BS_RADIOBUTTON keep their state and leave the change to the parent that gets
    // BN_CLICKED.
    UINT type = TypeOf(w);
    if (type == BS_AUTOCHECKBOX)
        SetCheck(w, w->ctl.check ? BST_UNCHECKED : BST_CHECKED);
    else if (type == BS_AUTO3STATE)
        SetCheck(w, (w->ctl.check + 1) % 3);
    else if (type == BS_AUTORADIOBUTTON) {
        // The other automatic radio buttons of its group go out.
        HWND parent = GetParent(h);
        if (parent) {
            // Every automatic radio button of its group goes out, hidden and disabled ones too.
            UsrWindowPtr p = user_Peek(parent);
            // The child list is copied so that the walk below runs without the lock, which
            // SetCheck takes again for each button it clears.
            std::vector<uint64_t> kids;
            {
                UsrLock hold = user_Lock();
                kids = p->children;
            }
            size_t at = 0;
            while (at < kids.size() && kids[at] != w->handle)
                ++at;
            // A group runs from the nearest WS_GROUP sibling at or before the button up to the
            // next one. With children A (WS_GROUP), B, C (WS_GROUP) and a click on B, the walk
            // goes back to A and later stops at C, so only A is cleared.
            size_t first = at;
            while (first > 0 && !(user_Peek(user_Handle(kids[first]))->style & WS_GROUP))
                --first;
            for (size_t i = first; i < kids.size(); ++i) {
                UsrWindowPtr o = user_Peek(user_Handle(kids[i]));
                if (!o || (i > first && (o->style & WS_GROUP)))
                    break;
                if (i != at && o->kind == USR_KIND_BUTTON && TypeOf(o) == BS_AUTORADIOBUTTON)
                    SetCheck(o, BST_UNCHECKED);
            }
        }
        SetCheck(w, BST_CHECKED);
    }
    // The notification comes last, so that a parent asking for BM_GETCHECK in its handler sees the
    // new state.
    if (user_Peek(h))
        user_NotifyParent(w, BN_CLICKED);
}

}  // namespace

LRESULT CALLBACK user_ButtonProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        return user_PaintControl(hWnd);
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_SETFONT:
    case WM_GETFONT: return user_FontMessage(w, msg, wParam);
    case BM_GETCHECK: return Checkable(TypeOf(w)) ? (LRESULT)w->ctl.check : 0;
    case BM_SETCHECK: SetCheck(w, (UINT)wParam); return 0;
    case BM_GETSTATE: {
        UsrLock hold = user_Lock();
        // The check value fills the low two bits and the flags sit above it: checked, pushed and
        // focused gives 1 + 4 + 8 = 13.
        LRESULT state = w->ctl.check | (w->ctl.pushed ? BST_PUSHED : 0);
        if (user_Thread().focus == w->handle)
            state |= BST_FOCUS;
        return state;
    }
    case BM_SETSTATE: {
        UsrLock hold = user_Lock();
        w->ctl.pushed = wParam != 0;
        return 0;
    }
    case BM_SETSTYLE: {
        UsrLock hold = user_Lock();
        // Only the low 16 bits, which hold the button styles, are replaced; the WS_ bits above
        // them, such as WS_TABSTOP and WS_GROUP, stay.
        w->style = (w->style & ~(DWORD)0xFFFF) | (DWORD)(wParam & 0xFFFF);
        return 0;
    }
    case BM_GETIMAGE: return (LRESULT)w->ctl.image;
    case BM_SETIMAGE: {
        UsrLock hold = user_Lock();
        HANDLE old = w->ctl.image;
        w->ctl.image = (HANDLE)lParam;
        return (LRESULT)old;
    }
    case BM_CLICK:
        // Both halves are needed and in this order: the first sets the pushed flag, and the second
        // clicks only when it finds that flag.
        SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageW(hWnd, WM_LBUTTONUP, 0, 0);
        return 0;
    case WM_LBUTTONDOWN:
        if (!IsWindowEnabled(hWnd) || TypeOf(w) == BS_GROUPBOX)
            return 0;
        SetFocus(hWnd);
        // The focus change can run handlers that destroy the button, so the window is looked up
        // again before it is marked pushed.
        if (UsrWindowPtr still = user_Peek(hWnd)) {
            UsrLock hold = user_Lock();
            still->ctl.pushed = true;
        }
        return 0;
    case WM_LBUTTONUP: {
        bool pushed;
        {
            // The flag is read and cleared under the lock, but the click runs after the lock is
            // released because it calls into the parent. A button-up with no button-down before it
            // does nothing.
            UsrLock hold = user_Lock();
            pushed = w->ctl.pushed;
            w->ctl.pushed = false;
        }
        if (pushed && IsWindowEnabled(hWnd))
            Clicked(w);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        // For the other types, sending only the button-down is enough: the WM_LBUTTONUP that
        // follows a double click finds the pushed flag and completes the second click.
        UINT type = TypeOf(w);
        // Radio buttons, owner-drawn buttons and BS_NOTIFY ones tell a double
        // click apart; others take it as another click.
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW || (w->style & BS_NOTIFY))
            user_NotifyParent(w, BN_DOUBLECLICKED);
        else
            SendMessageW(hWnd, WM_LBUTTONDOWN, wParam, lParam);
        return 0;
    }
    case WM_CHAR:
        // The space bar clicks on the character itself, without going through the pushed flag.
        if (wParam == u' ' && IsWindowEnabled(hWnd))
            Clicked(w);
        return 0;
    case WM_SETFOCUS:
        if (w->style & BS_NOTIFY)
            user_NotifyParent(w, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (w->style & BS_NOTIFY)
            user_NotifyParent(w, BN_KILLFOCUS);
        return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

LRESULT CALLBACK user_StaticProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        return user_PaintControl(hWnd);
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        // An icon static's title is the icon's name, not a text.
        if ((w->style & SS_TYPEMASK) == SS_ICON) {
            UsrLock hold = user_Lock();
            w->text.clear();
        }
        return TRUE;
    case WM_SETFONT:
    case WM_GETFONT: return user_FontMessage(w, msg, wParam);
    case STM_SETICON:
    case STM_SETIMAGE: {
        UsrLock hold = user_Lock();
        HANDLE old = w->ctl.image;
        // STM_SETICON carries its handle in wParam, while STM_SETIMAGE has the image type there
        // and the handle in lParam. The previous handle goes back to the caller and is not deleted
        // here.
        w->ctl.image = msg == STM_SETICON ? (HANDLE)wParam : (HANDLE)lParam;
        return (LRESULT)old;
    }
    case STM_GETICON:
    case STM_GETIMAGE: return (LRESULT)w->ctl.image;
    case WM_LBUTTONDOWN:
        if ((w->style & SS_NOTIFY) && IsWindowEnabled(hWnd))
            user_NotifyParent(w, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if ((w->style & SS_NOTIFY) && IsWindowEnabled(hWnd))
            user_NotifyParent(w, STN_DBLCLK);
        return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
