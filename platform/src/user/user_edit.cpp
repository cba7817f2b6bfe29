// Edit controls. WM_SETTEXT replaces the text whatever the limit; typing
// (WM_CHAR, WM_KEYDOWN) is held to EM_LIMITTEXT's limit (EN_MAXTEXT when a
// keystroke does not fit) and refused in a read-only edit. Each change sends
// EN_UPDATE then EN_CHANGE (a multi-line edit's WM_SETTEXT sends neither).
#include "user_internal.h"

#include <algorithm>

namespace {

// Held in the control's record from WM_NCCREATE until EM_LIMITTEXT replaces it.
const UINT kDefaultLimit = 32767;

// Call without the lock, since the parent's procedure runs inside. That procedure may destroy the
// window on EN_UPDATE, so the handle is looked up again before EN_CHANGE; w keeps the record
// itself alive.
void Changed(const UsrWindowPtr &w)
{
    user_NotifyParent(w, EN_UPDATE);
    if (user_Peek(user_Handle(w)))
        user_NotifyParent(w, EN_CHANGE);
}

// Call under the lock. Bounds come first, then order: with 4 characters, a selection of 9 to 2
// becomes 4 to 2, then 2 to 4. Afterwards selStart <= selEnd <= size, which the unsigned
// subtractions and the replace and erase positions rely on.
void Clamp(UsrWindowPtr const &w)
{
    DWORD n = (DWORD)w->text.size();
    w->ctl.selStart = std::min(w->ctl.selStart, n);
    w->ctl.selEnd = std::min(w->ctl.selEnd, n);
    if (w->ctl.selStart > w->ctl.selEnd)
        std::swap(w->ctl.selStart, w->ctl.selEnd);
}

// Replaces the selection by a user's text, held to the limit; false (and
// EN_MAXTEXT) when nothing of it fits.
bool ReplaceSelection(const UsrWindowPtr &w, std::u16string text, bool limited)
{
    bool cut = false;
    {
        UsrLock hold = user_Lock();
        Clamp(w);
        size_t kept = w->text.size() - (w->ctl.selEnd - w->ctl.selStart);
        // The selected characters go, so they do not count. With limit 5, "abcd" and "b" selected,
        // kept is 3 and room 2: typing "xyz" gives "axycd" with the caret at 3, and EN_MAXTEXT is
        // still sent.
        if (limited && kept + text.size() > w->ctl.limit) {
            // WM_SETTEXT or a lowered limit can leave kept above the limit, where the bare
            // subtraction would wrap.
            size_t room = w->ctl.limit > kept ? w->ctl.limit - kept : 0;
            text.resize(room);
            cut = true;
        }
        if (!text.empty() || w->ctl.selEnd > w->ctl.selStart) {
            w->text.replace(w->ctl.selStart, w->ctl.selEnd - w->ctl.selStart, text);
            w->ctl.selStart = w->ctl.selEnd = w->ctl.selStart + (DWORD)text.size();
            w->ctl.modified = true;
        } else if (cut) {
            text.clear();
        }
    }
    // Sent only after the block above has released the lock.
    if (cut)
        user_NotifyParent(w, EN_MAXTEXT);
    return !text.empty() || !cut;
}

}  // namespace

LRESULT CALLBACK user_EditProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        return user_PaintControl(hWnd);
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE: {
        UsrLock hold = user_Lock();
        // The record starts with a limit of 0, which would refuse all typing.
        w->ctl.limit = kDefaultLimit;
        if (w->style & ES_PASSWORD)
            w->ctl.passwordChar = u'*';
        return TRUE;
    }
    case WM_SETFONT:
    case WM_GETFONT: return user_FontMessage(w, msg, wParam);
    case WM_SETTEXT: {
        {
            UsrLock hold = user_Lock();
            w->text = lParam ? std::u16string((LPCWSTR)lParam) : std::u16string();
            w->ctl.selStart = w->ctl.selEnd = 0;
            w->ctl.modified = false;
        }
        if (!(w->style & ES_MULTILINE))
            Changed(w);
        return TRUE;
    }
    case EM_LIMITTEXT: {
        UsrLock hold = user_Lock();
        // A wParam of 0 asks for the largest limit, not for none. Text already longer is left
        // uncut.
        w->ctl.limit = wParam ? (UINT)wParam : ((w->style & ES_MULTILINE) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
        return 0;
    }
    case EM_GETLIMITTEXT: return (LRESULT)w->ctl.limit;
    case EM_SETPASSWORDCHAR: {
        UsrLock hold = user_Lock();
        w->ctl.passwordChar = (WCHAR)wParam;
        w->style = wParam ? (w->style | ES_PASSWORD) : (w->style & ~(DWORD)ES_PASSWORD);
        return 0;
    }
    case EM_GETPASSWORDCHAR: return (LRESULT)w->ctl.passwordChar;
    case EM_SETREADONLY: {
        UsrLock hold = user_Lock();
        w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~(DWORD)ES_READONLY);
        return TRUE;
    }
    case EM_SETSEL: {
        UsrLock hold = user_Lock();
        DWORD n = (DWORD)w->text.size();
        // Narrowing to int first makes a 32-bit 0xFFFFFFFF read as -1 in a 64-bit parameter too.
        long start = (long)(int)wParam, end = (long)(int)lParam;
        // A negative start drops the selection and leaves the caret at its end.
        if (start < 0) {
            w->ctl.selStart = w->ctl.selEnd = std::min(w->ctl.selEnd, n);
            return 0;
        }
        w->ctl.selStart = (DWORD)start;
        // With 5 characters, (0, -1) selects 0 to 5; (4, 1) is put in order by Clamp as 1 to 4.
        w->ctl.selEnd = end < 0 ? n : (DWORD)end;
        Clamp(w);
        return 0;
    }
    case EM_GETSEL: {
        UsrLock hold = user_Lock();
        Clamp(w);
        if (wParam)
            *(DWORD *)wParam = w->ctl.selStart;
        if (lParam)
            *(DWORD *)lParam = w->ctl.selEnd;
        // Each half holds 16 bits, so larger positions are capped at 65535 instead of wrapping;
        // the DWORDs above carry them in full.
        return MAKELONG(std::min<DWORD>(w->ctl.selStart, 0xFFFF), std::min<DWORD>(w->ctl.selEnd, 0xFFFF));
    }
    case EM_REPLACESEL:
        // ES_READONLY is not tested here, but the limit applies.
        if (ReplaceSelection(w, lParam ? std::u16string((LPCWSTR)lParam) : std::u16string(), true))
            Changed(w);
        return 0;
    case EM_GETMODIFY: return w->ctl.modified ? TRUE : FALSE;
    case EM_SETMODIFY: {
        UsrLock hold = user_Lock();
        w->ctl.modified = wParam != 0;
        return 0;
    }
    // Counts line breaks, not wrapped lines; empty text has one line.
    case EM_GETLINECOUNT: return 1 + (LRESULT)std::count(w->text.begin(), w->text.end(), u'\n');
    case WM_CHAR: {
        if (w->style & ES_READONLY)
            return 0;
        char16_t c = (char16_t)wParam;
        // Must precede the control character filter below, which would drop it.
        if (c == VK_BACK) {
            bool changed = false;
            {
                UsrLock hold = user_Lock();
                Clamp(w);
                // With no selection, the character before the caret becomes one: caret 2 in "abc"
                // erases "b" and leaves the caret at 1. At 0 nothing changes and nothing is sent.
                if (w->ctl.selEnd == w->ctl.selStart && w->ctl.selStart > 0)
                    --w->ctl.selStart;
                if (w->ctl.selEnd > w->ctl.selStart) {
                    w->text.erase(w->ctl.selStart, w->ctl.selEnd - w->ctl.selStart);
                    w->ctl.selEnd = w->ctl.selStart;
                    w->ctl.modified = changed = true;
                }
            }
            if (changed)
                Changed(w);
            return 0;
        }
        if (c < 0x20 && !(c == u'\r' && (w->style & ES_MULTILINE)))
            return 0;
        if ((w->style & ES_NUMBER) && (c < u'0' || c > u'9'))
            return 0;
        // Only ASCII letters change case; others pass as typed.
        if ((w->style & ES_UPPERCASE) && c >= u'a' && c <= u'z')
            c = (char16_t)(c - 32);
        if ((w->style & ES_LOWERCASE) && c >= u'A' && c <= u'Z')
            c = (char16_t)(c + 32);
        std::u16string one(1, c);
        // Enter takes two characters of the limit, and its line feed is what EM_GETLINECOUNT
        // counts.
        if (c == u'\r')
            one = u"\r\n";
        if (ReplaceSelection(w, one, true))
            Changed(w);
        return 0;
    }
    case WM_KEYDOWN: {
        bool changed = false;
        {
            UsrLock hold = user_Lock();
            Clamp(w);
            DWORD n = (DWORD)w->text.size();
            DWORD &s = w->ctl.selStart, &e = w->ctl.selEnd;
            switch (wParam) {
            case VK_HOME: s = e = 0; break;
            case VK_END: s = e = n; break;
            // A selection collapses to its near edge without a further step: from 2 to 5, Left
            // gives 2 and Right gives 5. A bare caret at 3 moves to 2 or 4.
            case VK_LEFT: s = e = (s == e && s > 0) ? s - 1 : s; break;
            case VK_RIGHT: s = e = (s == e && e < n) ? e + 1 : e; break;
            case VK_DELETE:
                // Only Delete is refused; the caret keys still work in a read-only edit.
                if (w->style & ES_READONLY)
                    break;
                if (s == e && e < n)
                    ++e;
                if (e > s) {
                    w->text.erase(s, e - s);
                    e = s;
                    w->ctl.modified = changed = true;
                }
                break;
            }
        }
        // Kept until here so that the parent is told with the lock released.
        if (changed)
            Changed(w);
        return 0;
    }
    // A click takes the focus and leaves the selection as it was.
    case WM_LBUTTONDOWN: SetFocus(hWnd); return 0;
    case WM_SETFOCUS: user_NotifyParent(w, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: user_NotifyParent(w, EN_KILLFOCUS); return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
