// Messages: sending (a direct, re-entrant call of the window's procedure),
// posting (a queue per thread, delivered when the desktop pumps), calling a
// previous procedure, and the default handling.
#include "user_internal.h"

#include <algorithm>

// Every path to a window procedure here copies what it needs under the user lock and releases that
// lock before the call, so a procedure can send or post again while handling a message.
// PostMessageW appends to the queue of the thread recorded in the window, and user_PumpPosted
// drains the calling thread's queue through SendMessageW. Controls reach their parent by the same
// direct send, so they get its answer before going on.
LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    WNDPROC proc;
    {
        UsrLock hold = user_Lock();
        proc = w->proc;
    }
    return proc ? proc(hWnd, Msg, wParam, lParam) : 0;
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (user_TakeFailure(PLT_USER_POST_MESSAGE))
        return FALSE;
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return FALSE;
    UsrLock hold = user_Lock();
    // Stores the handle value, not the window pointer, so the pump can notice that the window has
    // gone by delivery time.
    user_ThreadOf(w->thread).posted.push_back({w->handle, Msg, wParam, lParam});
    return TRUE;
}

void user_PumpPosted()
{
    // Bounded, so that a window that posts itself a message each time it gets
    // one cannot hang the desktop.
    for (int guard = 0; guard < 100000; ++guard) {
        UsrPosted m;
        {
            // The entry leaves the queue before delivery, so a procedure that pumps again gets the
            // next message, not this one twice.
            UsrLock hold = user_Lock();
            std::deque<UsrPosted> &q = user_Thread().posted;
            if (q.empty())
                return;
            m = q.front();
            q.pop_front();
        }
        // A message for a vanished window is dropped, though it still counts towards the bound.
        if (user_Peek(user_Handle(m.window)))
            SendMessageW(user_Handle(m.window), m.message, m.wParam, m.lParam);
    }
}

void plt_PumpMessages()
{
    user_PumpPosted();
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    switch (Msg) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
        UsrLock hold = user_Lock();
        w->text = lParam ? std::u16string((LPCWSTR)lParam) : std::u16string();
        return TRUE;
    }
    case WM_GETTEXT: {
        if (!lParam || wParam == 0)
            return 0;
        UsrLock hold = user_Lock();
        return (LRESULT)user_CopyText(w->text, (LPWSTR)lParam, wParam);
    }
    case WM_GETTEXTLENGTH: {
        UsrLock hold = user_Lock();
        // Counts UTF-16 units without the terminator: "Save" gives 4, so a WM_GETTEXT buffer needs
        // 5.
        return (LRESULT)w->text.size();
    }
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_PAINT: return user_DefaultPaint(hWnd);
    case WM_ERASEBKGND: return user_EraseBackground(hWnd, (HDC)wParam, false);
    case WM_NOTIFY:
    case WM_COMMAND: return 0;
    }
    return 0;
}

// Packs the id into the low word and the code into the high word: id 5 with code 2 gives
// 0x00020005. An id above 0xFFFF loses its upper bits.
void user_NotifyParent(const UsrWindowPtr &control, UINT code)
{
    HWND parent;
    UINT_PTR id;
    {
        UsrLock hold = user_Lock();
        parent = user_Handle(control->parent);
        id = control->id;
    }
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKELONG((WORD)id, (WORD)code), (LPARAM)user_Handle(control));
}

// Fills in only the sender's handle and id, so the caller must set the code first. The send is
// synchronous, so the header may live on the caller's stack.
LRESULT user_NotifyParentHeader(const UsrWindowPtr &control, NMHDR *header)
{
    HWND parent;
    {
        UsrLock hold = user_Lock();
        parent = user_Handle(control->parent);
        header->hwndFrom = user_Handle(control);
        header->idFrom = control->id;
    }
    return parent ? SendMessageW(parent, WM_NOTIFY, header->idFrom, (LPARAM)header) : 0;
}

LRESULT user_FontMessage(const UsrWindowPtr &control, UINT msg, WPARAM wParam)
{
    UsrLock hold = user_Lock();
    if (msg == WM_SETFONT)
        control->font = (HFONT)wParam;
    return msg == WM_GETFONT ? (LRESULT)control->font : 0;
}
