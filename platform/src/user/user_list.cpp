// List boxes and combo boxes. Their messages answer as Windows documents
// (LB_ERR / CB_ERR for an index outside the list, LB_ERRSPACE / CB_ERRSPACE
// when nothing more fits); a selection made by message notifies nothing. A
// user's choice notifies in Windows' order: a list box LBN_SELCHANGE (and
// LBN_DBLCLK for a double click) with LBS_NOTIFY; a drop-down combo box
// CBN_DROPDOWN, CBN_SELCHANGE (when the choice differs), CBN_SELENDOK, then
// CBN_CLOSEUP. Focus gives LBN_SETFOCUS / LBN_KILLFOCUS and CBN_SETFOCUS /
// CBN_KILLFOCUS.
#include "user_internal.h"

#include <algorithm>

namespace {

// Lines a list may hold, so that an endless fill ends with the no-space answer.
const size_t kMaxItems = 32767;

// True when lines carry only the owner's value and no text: owner-drawn without the HASSTRINGS
// style. An owner-drawn list that has HASSTRINGS stores text like a plain one, so the style
// decides how lParam is read in Insert and what getText hands back.
bool OwnerData(DWORD style, bool combo)
{
    DWORD ownerDraw =
        combo ? (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE) : (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
    DWORD hasStrings = combo ? CBS_HASSTRINGS : LBS_HASSTRINGS;
    return (style & ownerDraw) && !(style & hasStrings);
}

// The position a sorted list gives a new line: after the lines not greater.
size_t SortedPosition(const UsrControl &c, const std::u16string &text)
{
    // Both sides are lowered before comparing, so the order is that of the lowered code units
    // rather than a locale's collation.
    std::u16string key = user_Lower(text);
    size_t i = 0;
    // With <= a duplicate goes after its equals: "banana" added to "Apple", "Banana", "Cherry"
    // lands at 2. The scan stops at the first greater line, so it finds the right place only while
    // the lines before it are in order; lines put in by index can break that.
    while (i < c.items.size() && user_Lower(c.items[i].text) <= key)
        ++i;
    return i;
}

// Adds one line and answers its position. lParam is the owner's value or a text pointer, as
// OwnerData decides, and a null pointer gives an empty line. Shared calls this with the lock
// already held, so the lock must allow the same thread to take it again.
LRESULT Insert(const UsrWindowPtr &w, long index, LPARAM lParam, bool sorted, bool combo)
{
    UsrLock hold = user_Lock();
    UsrControl &c = w->ctl;
    if (c.items.size() >= kMaxItems)
        return combo ? CB_ERRSPACE : LB_ERRSPACE;
    UsrListEntry e;
    if (OwnerData(w->style, combo))
        e.data = (ULONG_PTR)lParam;
    else
        e.text = lParam ? std::u16string((LPCWSTR)lParam) : std::u16string();
    size_t at;
    // Lines without text have nothing to compare, so a sorted list of them falls through to the
    // index, which is -1 from an add, and appends.
    if (sorted && !OwnerData(w->style, combo))
        at = SortedPosition(c, e.text);
    else if (index == -1)
        at = c.items.size();
    else if (index < 0 || (size_t)index > c.items.size())
        return combo ? CB_ERR : LB_ERR;
    else
        at = (size_t)index;
    c.items.insert(c.items.begin() + (long)at, e);
    // The selection stays on the same line, not the same number: with cur 2, an insert at 2 moves
    // it to 3, and an insert at 3 leaves it. No selection (-1) is below any position and stays -1.
    if (c.cur >= (int)at)
        ++c.cur;
    return (LRESULT)at;
}

// The first line from start + 1 (wrapping) whose text begins with (or, exact,
// equals) text without regard to case; -1 for none.
int Find(const UsrControl &c, long start, const std::u16string &text, bool exact)
{
    size_t n = c.items.size();
    if (!n)
        return -1;
    std::u16string key = user_Lower(text);
    size_t from = (start < 0 || (size_t)start >= n) ? 0 : (size_t)start + 1;
    for (size_t k = 0; k < n; ++k) {
        size_t i = (from + k) % n;
        std::u16string line = user_Lower(c.items[i].text);
        // A line shorter than the key cannot match as a prefix, while an empty key matches the
        // first line looked at.
        if (exact ? line == key : line.compare(0, key.size(), key) == 0)
            return (int)i;
    }
    return -1;
}

// The messages both kinds share, by the list's message numbers; false when
// the message is not one of them.
struct ListCodes {
    // The two tables below fill these fields by position, so a new or moved field needs the same
    // change in both, or one message would run another's branch.
    UINT add, insert, del, reset, setCur, getCur, getText, getTextLen, count, selectString, find, findExact, getData,
        setData, getTop, setTop, setHeight, getHeight;
    LRESULT err;
};
const ListCodes kListCodes = {LB_ADDSTRING,   LB_INSERTSTRING,    LB_DELETESTRING,  LB_RESETCONTENT, LB_SETCURSEL,
                              LB_GETCURSEL,   LB_GETTEXT,         LB_GETTEXTLEN,    LB_GETCOUNT,     LB_SELECTSTRING,
                              LB_FINDSTRING,  LB_FINDSTRINGEXACT, LB_GETITEMDATA,   LB_SETITEMDATA,  LB_GETTOPINDEX,
                              LB_SETTOPINDEX, LB_SETITEMHEIGHT,   LB_GETITEMHEIGHT, LB_ERR};
const ListCodes kComboCodes = {CB_ADDSTRING,   CB_INSERTSTRING,    CB_DELETESTRING,  CB_RESETCONTENT, CB_SETCURSEL,
                               CB_GETCURSEL,   CB_GETLBTEXT,       CB_GETLBTEXTLEN,  CB_GETCOUNT,     CB_SELECTSTRING,
                               CB_FINDSTRING,  CB_FINDSTRINGEXACT, CB_GETITEMDATA,   CB_SETITEMDATA,  CB_GETTOPINDEX,
                               CB_SETTOPINDEX, CB_SETITEMHEIGHT,   CB_GETITEMHEIGHT, CB_ERR};

// A combo box shows its current line in its edit part.
void ShowCurrent(const UsrWindowPtr &w, bool combo)
{
    // Takes no lock itself; both callers hold it, since the current line, the text and the
    // selection have to change together.
    if (!combo)
        return;
    UsrControl &c = w->ctl;
    w->text = c.cur >= 0 && (size_t)c.cur < c.items.size() ? c.items[(size_t)c.cur].text : std::u16string();
    // The whole new text becomes selected, so the next character typed replaces it.
    w->ctl.selStart = 0;
    w->ctl.selEnd = (DWORD)w->text.size();
}

// Matches msg against the table of the control's kind. True means the message was handled and
// answer is set, even if to an error; false leaves answer alone and lets the window procedure go
// on. Nothing here notifies the parent.
bool Shared(const UsrWindowPtr &w, UINT msg, WPARAM wParam, LPARAM lParam, bool combo, LRESULT *answer)
{
    const ListCodes &k = combo ? kComboCodes : kListCodes;
    UsrControl &c = w->ctl;
    DWORD sortStyle = combo ? CBS_SORT : LBS_SORT;
    // Going through int turns a 32-bit -1 that was not sign-extended in a 64-bit wParam back into
    // -1.
    long index = (long)(int)wParam;
    bool valid = index >= 0 && (size_t)index < c.items.size();
    UsrLock hold = user_Lock();
    if (msg == k.add)
        *answer = Insert(w, -1, lParam, (w->style & sortStyle) != 0, combo);
    else if (msg == k.insert)
        *answer = Insert(w, index, lParam, false, combo);
    else if (msg == k.del) {
        if (!valid)
            *answer = k.err;
        else {
            c.items.erase(c.items.begin() + index);
            if (c.cur == index) {
                c.cur = -1;
                // A drop-down list's text is only a copy of its current line, so it goes with that
                // line. The other kinds keep theirs, which may have been typed.
                if (combo && (w->style & 3) == CBS_DROPDOWNLIST)
                    w->text.clear();
            } else if (c.cur > index)
                --c.cur;
            *answer = (LRESULT)c.items.size();
        }
    } else if (msg == k.reset) {
        c.items.clear();
        c.cur = -1;
        c.top = 0;
        if (combo)
            w->text.clear();
        *answer = combo ? CB_OKAY : LB_OKAY;
    } else if (msg == k.setCur) {
        // cur stands for a single selection, so list boxes with multiple selection refuse the
        // message.
        if (!combo && (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
            *answer = LB_ERR;
        else if (valid) {
            c.cur = (int)index;
            // A line above the first one shown becomes the new top line.
            if (!combo && (c.cur < c.top))
                c.top = c.cur;
            ShowCurrent(w, combo);
            *answer = index;
        } else {
            // -1 clears the selection; so does an index outside a combo box's list.
            if (index == -1 || combo) {
                c.cur = -1;
                ShowCurrent(w, combo);
            }
            *answer = k.err;
        }
    } else if (msg == k.getCur)
        *answer = c.cur >= 0 ? c.cur : k.err;
    else if (msg == k.getText) {
        if (!valid || !lParam)
            *answer = k.err;
        else if (OwnerData(w->style, combo)) {
            *(ULONG_PTR *)lParam = c.items[(size_t)index].data;
            *answer = sizeof(ULONG_PTR);
        } else {
            const std::u16string &t = c.items[(size_t)index].text;
            // No length is passed, so the caller's buffer must have room for the text and its
            // ending null. getTextLen answers the length without that null.
            std::copy(t.begin(), t.end(), (LPWSTR)lParam);
            ((LPWSTR)lParam)[t.size()] = 0;
            *answer = (LRESULT)t.size();
        }
    } else if (msg == k.getTextLen)
        *answer = valid ? (OwnerData(w->style, combo) ? (LRESULT)sizeof(ULONG_PTR)
                                                      : (LRESULT)c.items[(size_t)index].text.size())
                        : k.err;
    else if (msg == k.count)
        *answer = (LRESULT)c.items.size();
    else if (msg == k.selectString || msg == k.find || msg == k.findExact) {
        // A null text finds nothing and gives the error answer, unlike an empty text, which
        // selectString and find match at once.
        int found = lParam ? Find(c, index, (LPCWSTR)lParam, msg == k.findExact) : -1;
        if (found >= 0 && msg == k.selectString) {
            c.cur = found;
            ShowCurrent(w, combo);
        }
        *answer = found >= 0 ? found : k.err;
    } else if (msg == k.getData)
        *answer = valid ? (LRESULT)c.items[(size_t)index].data : k.err;
    else if (msg == k.setData) {
        // For a list box, index -1 gives the value to every line; for a combo box it is an index
        // outside the list.
        if (index == -1 && !combo)
            for (UsrListEntry &e : c.items)
                e.data = (ULONG_PTR)lParam;
        else if (valid)
            c.items[(size_t)index].data = (ULONG_PTR)lParam;
        else {
            *answer = k.err;
            // Leaves here so that the TRUE below does not overwrite the error.
            return true;
        }
        *answer = TRUE;
    } else if (msg == k.getTop)
        *answer = c.top;
    else if (msg == k.setTop) {
        if (!valid && !(index == 0 && c.items.empty()))
            *answer = k.err;
        else {
            c.top = (int)index;
            *answer = combo ? CB_OKAY : LB_OKAY;
        }
    } else if (msg == k.setHeight) {
        // Heights from 1 to 255 are taken, the same range MeasureOnCreate accepts from the parent.
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            *answer = k.err;
        else {
            c.itemHeight = LOWORD(lParam);
            *answer = 0;
        }
    } else if (msg == k.getHeight)
        *answer = c.itemHeight;
    else
        return false;
    return true;
}

bool Notifies(const UsrWindowPtr &w)
{
    return (w->style & LBS_NOTIFY) != 0;
}

// A user's choice of line index in a list box, as a click makes it.
void ListChoose(const UsrWindowPtr &w, int index, bool doubleClick)
{
    HWND h = user_Handle(w);
    if (GetFocus() != h)
        SetFocus(h);
    {
        // The index is checked after SetFocus, because the focus messages reach the parent, which
        // may change the list. The lock covers only the change and is released before the parent
        // is told.
        UsrLock hold = user_Lock();
        if (index < 0 || (size_t)index >= w->ctl.items.size())
            return;
        w->ctl.cur = index;
    }
    // The handle is looked up again before each notification, since the parent's handling of the
    // one before may have destroyed the window. LBN_SELCHANGE goes out even when the same line is
    // chosen again, unlike in ListKey and ComboChoose.
    if (Notifies(w) && user_Peek(h))
        user_NotifyParent(w, LBN_SELCHANGE);
    if (doubleClick && Notifies(w) && user_Peek(h))
        user_NotifyParent(w, LBN_DBLCLK);
}

// A key on a list box: WM_VKEYTOITEM first with LBS_WANTKEYBOARDINPUT; its
// answer -2 means the owner handled it, -1 the default move, n >= 0 the
// default move from line n.
void ListKey(const UsrWindowPtr &w, UINT vk)
{
    HWND h = user_Handle(w);
    int caret = w->ctl.cur < 0 ? 0 : w->ctl.cur;
    if (w->style & LBS_WANTKEYBOARDINPUT) {
        HWND parent = GetParent(h);
        // Without a parent the answer counts as -1, so the key makes its default move.
        LRESULT r = parent ? SendMessageW(parent, WM_VKEYTOITEM, MAKELONG(vk, caret), (LPARAM)h) : -1;
        if (r == -2 || !user_Peek(h))
            return;
        if (r >= 0)
            caret = (int)r;
    }
    // Counted only after the parent has answered, as its handler may have added or removed lines.
    int n = (int)w->ctl.items.size();
    if (!n)
        return;
    int visible = 8;
    int target = caret;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: target = caret - 1; break;
    case VK_DOWN:
    case VK_RIGHT: target = caret + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_PRIOR: target = caret - visible; break;
    case VK_NEXT: target = caret + visible; break;
    default: return;
    }
    target = std::max(0, std::min(n - 1, target));
    if (target == w->ctl.cur)
        return;
    {
        UsrLock hold = user_Lock();
        w->ctl.cur = target;
    }
    if (Notifies(w))
        user_NotifyParent(w, LBN_SELCHANGE);
}

// The low two bits of the style hold the combo box's type, so they are compared as a value and not
// tested as flags.
bool IsDropDown(const UsrWindowPtr &w)
{
    return (w->style & 3) == CBS_DROPDOWN || (w->style & 3) == CBS_DROPDOWNLIST;
}

// A user's choice of line index in a combo box through its drop-down list.
void ComboChoose(const UsrWindowPtr &w, int index)
{
    HWND h = user_Handle(w);
    if (GetFocus() != h)
        SetFocus(h);
    bool dropDown = IsDropDown(w);
    if (dropDown && user_Peek(h)) {
        // The parent hears of the drop-down before the index is checked, so it may fill the list
        // in answer to CBN_DROPDOWN.
        user_NotifyParent(w, CBN_DROPDOWN);
        UsrLock hold = user_Lock();
        w->ctl.dropped = true;
    }
    if (!user_Peek(h))
        return;
    bool changed;
    {
        UsrLock hold = user_Lock();
        if (index < 0 || (size_t)index >= w->ctl.items.size())
            return;
        // Compared before cur is overwritten; choosing the current line again skips CBN_SELCHANGE
        // but still sends CBN_SELENDOK.
        changed = w->ctl.cur != index;
        w->ctl.cur = index;
        ShowCurrent(w, true);
    }
    if (changed && user_Peek(h))
        user_NotifyParent(w, CBN_SELCHANGE);
    if (user_Peek(h))
        user_NotifyParent(w, CBN_SELENDOK);
    if (dropDown && user_Peek(h)) {
        {
            UsrLock hold = user_Lock();
            // Cleared before CBN_CLOSEUP, so a parent that asks CB_GETDROPPEDSTATE while handling
            // it gets FALSE.
            w->ctl.dropped = false;
        }
        user_NotifyParent(w, CBN_CLOSEUP);
    }
}

// A fixed owner-drawn list asks its parent once, as it is made, how high its
// lines are (WM_MEASUREITEM, itemID 0; a combo box also asks for its edit
// part, itemID -1).
void MeasureOnCreate(const UsrWindowPtr &w, bool combo)
{
    DWORD fixed = combo ? CBS_OWNERDRAWFIXED : LBS_OWNERDRAWFIXED;
    if (!(w->style & fixed))
        return;
    HWND parent = GetParent(user_Handle(w));
    if (!parent)
        return;
    std::vector<UINT> items = {0};
    // The edit part is asked about first, then the lines.
    if (combo)
        items.insert(items.begin(), (UINT)-1);
    for (UINT item : items) {
        MEASUREITEMSTRUCT mi{};
        mi.CtlType = combo ? ODT_COMBOBOX : ODT_LISTBOX;
        mi.CtlID = (UINT)w->id;
        mi.itemID = item;
        // The current height is offered as the default, so a parent that leaves the structure
        // alone changes nothing.
        mi.itemHeight = (UINT)w->ctl.itemHeight;
        SendMessageW(parent, WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
        // Only the answer for item 0 is kept; the one for the edit part is asked for but not
        // stored.
        if (item == 0 && mi.itemHeight > 0 && mi.itemHeight <= 255) {
            UsrLock hold = user_Lock();
            w->ctl.itemHeight = (int)mi.itemHeight;
        }
    }
}

}  // namespace

// The user actions of lists (user_desktop.cpp).
void user_ListUserChoose(HWND list, int index, bool doubleClick)
{
    UsrWindowPtr w = user_Peek(list);
    if (!w)
        return;
    if (w->kind == USR_KIND_COMBOBOX) {
        ComboChoose(w, index);
        // CBN_DBLCLK is for the simple type alone, whose list stays in view; the drop-down types
        // close on the first choice.
        if (doubleClick && (w->style & 3) == CBS_SIMPLE && user_Peek(list))
            user_NotifyParent(w, CBN_DBLCLK);
    } else
        ListChoose(w, index, doubleClick);
}

LRESULT CALLBACK user_ListBoxProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        return user_PaintControl(hWnd);
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    LRESULT answer = 0;
    // The shared messages are answered first, so the switch below holds only what is particular to
    // list boxes.
    if (Shared(w, msg, wParam, lParam, false, &answer))
        return answer;
    switch (msg) {
    case WM_NCCREATE: {
        UsrLock hold = user_Lock();
        // WM_NCCREATE comes before WM_CREATE, so this default is in place when MeasureOnCreate
        // offers it to the parent.
        w->ctl.itemHeight = 13;
        return TRUE;
    }
    case WM_CREATE: MeasureOnCreate(w, false); return 0;
    case WM_SETFONT:
    case WM_GETFONT: return user_FontMessage(w, msg, wParam);
    case WM_SETREDRAW: {
        UsrLock hold = user_Lock();
        w->ctl.redraw = wParam != 0;
        return 0;
    }
    case LB_SETTABSTOPS: {
        if (!(w->style & LBS_USETABSTOPS))
            return FALSE;
        UsrLock hold = user_Lock();
        // The old stops go even when no new ones come; an empty set makes the painter use its
        // default interval.
        w->ctl.tabStops.clear();
        for (WPARAM i = 0; i < wParam && lParam; ++i)
            w->ctl.tabStops.push_back(((const INT *)lParam)[i]);
        return TRUE;
    }
    case LB_GETSEL:
        if ((long)(int)wParam < 0 || (size_t)(int)wParam >= w->ctl.items.size())
            return LB_ERR;
        return w->ctl.cur == (int)wParam ? 1 : 0;
    case LB_GETITEMRECT: {
        int index = (int)wParam;
        if (index < 0 || (size_t)index >= w->ctl.items.size() || !lParam)
            return LB_ERR;
        RECT client;
        GetClientRect(hWnd, &client);
        RECT *r = (RECT *)lParam;
        r->left = 0;
        r->right = client.right;
        r->top = (index - w->ctl.top) * w->ctl.itemHeight;
        r->bottom = r->top + w->ctl.itemHeight;
        return 1;
    }
    case WM_KEYDOWN: ListKey(w, (UINT)wParam); return 0;
    case WM_SETFOCUS: user_NotifyParent(w, LBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: user_NotifyParent(w, LBN_KILLFOCUS); return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

LRESULT CALLBACK user_ComboBoxProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        return user_PaintControl(hWnd);
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    LRESULT answer = 0;
    if (Shared(w, msg, wParam, lParam, true, &answer))
        return answer;
    // Every type but the drop-down list has an edit part, and the messages that change text or its
    // selection depend on this.
    bool hasEdit = (w->style & 3) != CBS_DROPDOWNLIST;
    switch (msg) {
    case WM_NCCREATE: {
        UsrLock hold = user_Lock();
        w->ctl.itemHeight = 13;
        w->ctl.limit = 0x7FFFFFFE;
        if (!hasEdit)
            w->text.clear();
        return TRUE;
    }
    case WM_CREATE: MeasureOnCreate(w, true); return 0;
    case WM_SETFONT:
    case WM_GETFONT: return user_FontMessage(w, msg, wParam);
    case WM_SETTEXT: {
        // Only the edit part takes a text; a drop-down list has none.
        if (!hasEdit)
            return CB_ERR;
        UsrLock hold = user_Lock();
        // The current line and the edit selection stay as they were, so the selection may now
        // reach past the text; WM_CHAR clamps it before use.
        w->text = lParam ? std::u16string((LPCWSTR)lParam) : std::u16string();
        return TRUE;
    }
    case WM_SETREDRAW: {
        UsrLock hold = user_Lock();
        w->ctl.redraw = wParam != 0;
        return 0;
    }
    case CB_LIMITTEXT: {
        UsrLock hold = user_Lock();
        // Zero restores the default limit. Text already present is not cut, as the limit is
        // checked only when a character is typed.
        w->ctl.limit = wParam ? (UINT)wParam : 0x7FFFFFFEu;
        return TRUE;
    }
    case CB_SHOWDROPDOWN: {
        UsrLock hold = user_Lock();
        // A simple combo box never counts as dropped, whatever is asked.
        w->ctl.dropped = wParam != 0 && IsDropDown(w);
        return TRUE;
    }
    case CB_GETDROPPEDSTATE: return w->ctl.dropped ? TRUE : FALSE;
    case CB_SETMINVISIBLE: {
        if ((int)wParam <= 0)
            return FALSE;
        UsrLock hold = user_Lock();
        w->ctl.minVisible = (int)wParam;
        return TRUE;
    }
    case CB_GETMINVISIBLE: return w->ctl.minVisible;
    case CB_GETEDITSEL:
        if (wParam)
            *(DWORD *)wParam = w->ctl.selStart;
        if (lParam)
            *(DWORD *)lParam = w->ctl.selEnd;
        // The pointers receive the full positions, while the packed answer has 16 bits for each
        // and caps them at 0xFFFF.
        return MAKELONG(std::min<DWORD>(w->ctl.selStart, 0xFFFF), std::min<DWORD>(w->ctl.selEnd, 0xFFFF));
    case CB_SETEDITSEL: {
        if (!hasEdit)
            return CB_ERR;
        UsrLock hold = user_Lock();
        int s = (short)LOWORD(lParam), e = (short)HIWORD(lParam);
        DWORD n = (DWORD)w->text.size();
        // The words are read as signed, and a negative one means the end of the text: 0 and -1 on
        // a five-character text select 0 to 5. Positions past the end are cut to it.
        w->ctl.selStart = s < 0 ? n : std::min((DWORD)s, n);
        w->ctl.selEnd = e < 0 ? n : std::min((DWORD)e, n);
        return TRUE;
    }
    case WM_CHAR: {
        // Typing into the edit part, held to CB_LIMITTEXT's limit.
        if (!hasEdit)
            return 0;
        char16_t c = (char16_t)wParam;
        {
            UsrLock hold = user_Lock();
            // Forces s <= e <= the text's length, which erase and replace below rely on.
            DWORD s = std::min(w->ctl.selStart, (DWORD)w->text.size());
            DWORD e = std::min(std::max(w->ctl.selEnd, s), (DWORD)w->text.size());
            if (c == VK_BACK) {
                // With no selection, backspace widens the range to the character before the caret.
                // At the start of the text the range stays empty, and nothing is changed or
                // notified.
                if (s == e && s > 0)
                    --s;
                if (e == s)
                    return 0;
                w->text.erase(s, e - s);
            } else if (c < 0x20) {
                return 0;
            } else {
                // The selected characters are replaced, so they do not count: with limit 5 and a
                // full text, a character typed over two selected ones gives 5 - 2 + 1 = 4 and
                // fits, but without a selection 6 is refused.
                if (w->text.size() - (e - s) + 1 > w->ctl.limit)
                    return 0;
                w->text.replace(s, e - s, std::u16string(1, c));
                ++s;
            }
            w->ctl.selStart = w->ctl.selEnd = s;
        }
        // Sent only after a real change, and with the lock released.
        user_NotifyParent(w, CBN_EDITUPDATE);
        if (user_Peek(hWnd))
            user_NotifyParent(w, CBN_EDITCHANGE);
        return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(hWnd); return 0;
    case WM_SETFOCUS: user_NotifyParent(w, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: user_NotifyParent(w, CBN_KILLFOCUS); return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
