// Windows: classes, creation and destruction, fields, text, enabling, showing,
// focus, activation, rectangles, system metrics and colours.
#include "user_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// Handed out by CreateWindowExW when user_NewHandle gives zero, then raised by 16, so the first
// two are 0x7f000010 and 0x7f000020. It is read and raised only under the shared lock, which keeps
// two threads from getting the same handle.
uint64_t g_localNext = 0x7f000010;  // handles of a process without a root

uint64_t Value(HWND h)
{
    return (uint64_t)(uintptr_t)h;
}

// The class a name or atom gives.
const UsrClass *ClassOf(LPCWSTR name, HINSTANCE instance)
{
    if (!name)
        return nullptr;
    if (IS_INTRESOURCE(name)) {
        ATOM atom = (ATOM)(uintptr_t)name;
        UsrShared &s = user_Shared();
        UsrLock hold(s.lock);
        // An atom matches a class of the same instance, a class registered without an instance, or
        // one with CS_GLOBALCLASS, whichever comes first in the list.
        for (const UsrClass &c : s.classes)
            if (c.atom == atom && (!c.instance || c.instance == instance || (c.style & CS_GLOBALCLASS)))
                return &c;
        return nullptr;
    }
    return user_FindClass(name, instance);
}

// Both public register calls end here. Returns the new atom, or 0 with nothing added to the list.
ATOM Register(const WNDCLASSEXW &wc)
{
    if (user_TakeFailure(PLT_USER_REGISTER_CLASS))
        return 0;
    // The name must be a real string: an atom in its place is refused, as are a missing window
    // procedure and negative extra sizes. CreateWindowExW later casts wndExtra to size_t for its
    // buffer, so a negative value must not get into the list.
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !wc.lpfnWndProc || wc.cbWndExtra < 0 ||
        wc.cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UsrShared &s = user_Shared();
    UsrLock hold(s.lock);
    std::u16string name(wc.lpszClassName);
    // The same name may be registered by different instances, but a class without an instance
    // blocks its name for all of them. The lock spans this check and the push_back, so two threads
    // cannot both add the same name.
    for (const UsrClass &c : s.classes)
        if (user_SameText(c.name, name) && (c.instance == wc.hInstance || !c.instance)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    UsrClass c;
    c.name = name;
    c.proc = wc.lpfnWndProc;
    c.style = wc.style;
    c.clsExtra = wc.cbClsExtra;
    c.wndExtra = wc.cbWndExtra;
    c.instance = wc.hInstance;
    c.background = wc.hbrBackground;
    c.atom = s.nextAtom++;
    s.classes.push_back(c);
    return c.atom;
}

// Whether a window lies below (or is) another.
bool Within(UsrWindowPtr w, uint64_t ancestor)
{
    while (w) {
        if (w->handle == ancestor)
            return true;
        w = w->parent ? user_Peek(user_Handle(w->parent)) : nullptr;
    }
    return false;
}

// Destroys one window and what lies below it: WM_DESTROY parent first,
// WM_NCDESTROY children first.
void DestroyTree(const UsrWindowPtr &w)
{
    HWND h = user_Handle(w);
    SendMessageW(h, WM_DESTROY, 0, 0);
    // The list is copied because each child removes itself from the parent's list as it goes, and
    // message handlers may change it too. Every handle is looked up again before use, since a
    // handler may already have destroyed that child.
    std::vector<uint64_t> children;
    {
        UsrLock hold = user_Lock();
        children = w->children;
    }
    for (uint64_t c : children)
        if (UsrWindowPtr child = user_Peek(user_Handle(c)))
            DestroyTree(child);
    SendMessageW(h, WM_NCDESTROY, 0, 0);
    UsrShared &s = user_Shared();
    UsrLock hold(s.lock);
    // Code that still holds a UsrWindowPtr can tell from this flag that the window is gone, even
    // though the object lives on.
    w->destroyed = true;
    s.windows.erase(w->handle);
    if (w->parent)
        if (UsrWindowPtr p = user_Peek(user_Handle(w->parent)))
            p->children.erase(std::remove(p->children.begin(), p->children.end(), w->handle), p->children.end());
    // Every thread's state is cleared, not just the creating thread's, so that no focus or active
    // entry keeps a dead handle.
    for (auto &t : s.threads) {
        if (t.second.focus == w->handle)
            t.second.focus = 0;
        if (t.second.active == w->handle)
            t.second.active = 0;
    }
}

// The top-level window a window lies in.
UsrWindowPtr TopOf(UsrWindowPtr w)
{
    while (w && w->parent && (w->style & WS_CHILD)) {
        UsrWindowPtr p = user_Peek(user_Handle(w->parent));
        if (!p)
            break;
        w = p;
    }
    return w;
}

// Makes a top-level window the active one of its thread.
void Activate(const UsrWindowPtr &w)
{
    UsrLock hold = user_Lock();
    user_ThreadOf(w->thread).active = w->handle;
}

}  // namespace

// Gives the width of the non-client area on each side. A window with WS_THICKFRAME, WS_CAPTION and
// WS_EX_CLIENTEDGE gets 4 + 2 = 6 on every side and 6 + 19 = 25 at the top.
RECT user_FrameInsets(DWORD style, DWORD exStyle)
{
    RECT r{0, 0, 0, 0};
    int frame = 0;
    // Only one of the three frames counts, the thickest first. WS_CAPTION contains both
    // WS_DLGFRAME and WS_BORDER, so a captioned window without a thick frame takes the dialog
    // frame of 3; the client and static edges are added on top of that.
    if (style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE)
        frame += 1;
    r.left = r.top = r.right = r.bottom = frame;
    // Compared with the whole mask because WS_CAPTION is two bits: WS_BORDER or WS_DLGFRAME alone
    // must not bring in a caption's height.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += GetSystemMetrics(SM_CYCAPTION);
    return r;
}

// Gives the screen position of the client area's top left corner. A child's rect is relative to
// its parent's client area, so the sum runs up to the first window without a parent. With a
// thick-framed, captioned top-level window at (100, 100), a frameless child at (10, 10) has its
// origin at (10 + 100 + 4, 10 + 100 + 23) = (114, 133). A null window gives (0, 0).
POINT user_ClientOrigin(const UsrWindowPtr &w)
{
    POINT p{0, 0};
    UsrWindowPtr at = w;
    while (at) {
        RECT inset = user_FrameInsets(at->style, at->exStyle);
        UsrWindowPtr parent = (at->style & WS_CHILD) && at->parent ? user_Peek(user_Handle(at->parent)) : nullptr;
        LONG left = at->rect.left;
        // A mirrored window's children stand from the right edge of its client area.
        if (parent && (parent->exStyle & WS_EX_LAYOUTRTL)) {
            // In a mirrored parent with a client width of 200, a child whose rect runs from 10 to
            // 60 stands at 200 - 60 = 140 from the left on screen.
            RECT in = user_FrameInsets(parent->style, parent->exStyle);
            LONG width = parent->rect.right - parent->rect.left - in.left - in.right;
            left = width - at->rect.right;
        }
        p.x += left + inset.left;
        p.y += at->rect.top + inset.top;
        if (!parent)
            break;
        at = parent;
    }
    return p;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW *lpWndClass)
{
    if (!lpWndClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Lifts the older structure into the extended one so that both forms share the checks in
    // Register. Only the fields that Register reads are carried over, plus the size; icon, cursor
    // and menu name stay zero.
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof ex;
    ex.style = lpWndClass->style;
    ex.lpfnWndProc = lpWndClass->lpfnWndProc;
    ex.cbClsExtra = lpWndClass->cbClsExtra;
    ex.cbWndExtra = lpWndClass->cbWndExtra;
    ex.hInstance = lpWndClass->hInstance;
    ex.hbrBackground = lpWndClass->hbrBackground;
    ex.lpszClassName = lpWndClass->lpszClassName;
    return Register(ex);
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW *lpwcx)
{
    // The size must match exactly, which rejects a structure the caller did not initialise before
    // Register reads its other fields.
    if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Register(*lpwcx);
}

// Removes a class by name or atom, but only for the instance that registered it. Classes without
// an instance are passed over and end in ERROR_CLASS_DOES_NOT_EXIST.
BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance)
{
    UsrShared &s = user_Shared();
    UsrLock hold(s.lock);
    for (size_t i = 0; i < s.classes.size(); ++i) {
        UsrClass &c = s.classes[i];
        bool named = IS_INTRESOURCE(lpClassName) ? c.atom == (ATOM)(uintptr_t)lpClassName
                                                 : lpClassName && user_SameText(c.name, lpClassName);
        if (!named || !c.instance || c.instance != hInstance)
            continue;
        // Windows keep copies of the class name and procedure rather than a link to the class, so
        // use is found by comparing both. A live match keeps the class registered.
        for (const auto &w : s.windows)
            if (!w.second->destroyed && user_SameText(w.second->className, c.name) && w.second->proc == c.proc) {
                SetLastError(ERROR_CLASS_HAS_WINDOWS);
                return FALSE;
            }
        s.classes.erase(s.classes.begin() + (long)i);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL WINAPI GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass)
{
    // Held across the lookup and the copying, because the pointer from ClassOf goes into the
    // shared list.
    UsrLock hold = user_Lock();
    const UsrClass *c = ClassOf(lpClassName, hInstance);
    if (!c || !lpWndClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *lpWndClass = WNDCLASSW{};
    lpWndClass->style = c->style;
    lpWndClass->lpfnWndProc = c->proc;
    lpWndClass->cbClsExtra = c->clsExtra;
    lpWndClass->cbWndExtra = c->wndExtra;
    lpWndClass->hInstance = c->instance;
    lpWndClass->hbrBackground = c->background;
    // This hands out the list's own string, not a copy, so it can be used no longer than the class
    // entry exists.
    lpWndClass->lpszClassName = c->name.c_str();
    return TRUE;
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w || !lpClassName || nMaxCount <= 0)
        return 0;
    UsrLock hold = user_Lock();
    return (int)user_CopyText(w->className, lpClassName, (size_t)nMaxCount);
}

// Builds the window object, enters it in the shared tables and only then sends the creation
// messages. A refusal by either message takes everything down again through DestroyWindow.
HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    if (user_TakeFailure(PLT_USER_CREATE_WINDOW))
        return nullptr;
    // The class is copied under the lock so that the rest of the creation does not depend on the
    // list entry, which another thread could move or remove.
    UsrClass cls;
    {
        UsrLock hold = user_Lock();
        const UsrClass *c = ClassOf(lpClassName, hInstance);
        if (!c) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        cls = *c;
    }
    UsrWindowPtr parent;
    // HWND_MESSAGE counts as no parent at all, so together with WS_CHILD it fails in the next
    // branch just like a null parent. This also guarantees that parent is set wherever WS_CHILD is
    // tested below.
    if (hWndParent && hWndParent != HWND_MESSAGE) {
        parent = user_Find(hWndParent);
        if (!parent)
            return nullptr;
    } else if (dwStyle & WS_CHILD) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    UsrWindowPtr w = user_Shared().newWindow();
    w->handle = user_NewHandle();
    if (!w->handle) {
        UsrLock hold = user_Lock();
        w->handle = g_localNext;
        g_localNext += 16;
    }
    w->thread = GetCurrentThreadId();
    w->className = cls.name;
    w->kind = cls.kind;
    w->style = dwStyle;
    w->exStyle = dwExStyle;
    w->proc = cls.proc;
    w->instance = hInstance;
    // The class's extra bytes start at zero; the size of this buffer is the bound for the
    // non-negative indexes in the Get and SetWindowLong calls.
    w->extra.assign((size_t)cls.wndExtra, 0);
    w->background = cls.background;
    // A child of a mirrored window is mirrored too, unless the parent keeps
    // its layout to itself.
    if ((dwStyle & WS_CHILD) && parent && (parent->exStyle & WS_EX_LAYOUTRTL) && !(parent->exStyle & WS_EX_NOINHERITLAYOUT))
        w->exStyle |= WS_EX_LAYOUTRTL;
    w->text = lpWindowName && !IS_INTRESOURCE(lpWindowName) ? std::u16string(lpWindowName) : std::u16string();
    // Each CW_USEDEFAULT is replaced separately: position by 0, width by 400, height by 300. With
    // all four defaulted the rect is (0, 0, 400, 300).
    int x = X == CW_USEDEFAULT ? 0 : X, y = Y == CW_USEDEFAULT ? 0 : Y;
    int cx = nWidth == CW_USEDEFAULT ? 400 : nWidth, cy = nHeight == CW_USEDEFAULT ? 300 : nHeight;
    w->rect = RECT{x, y, x + cx, y + cy};
    // For a child, hMenu carries the control id and the given window becomes the parent. For any
    // other window the given one only leads to an owner, namely the top-level window it lies in,
    // so an owner set here is not a child window unless its parent chain is broken.
    if (dwStyle & WS_CHILD) {
        w->parent = parent->handle;
        w->id = (UINT_PTR)hMenu;
    } else if (parent) {
        UsrWindowPtr top = TopOf(parent);
        w->owner = top->handle;
    }
    {
        UsrShared &s = user_Shared();
        UsrLock hold(s.lock);
        // The window must be in the table before WM_NCCREATE is sent, so that its handlers can
        // look up their own handle. A new child goes to the end of the parent's list, behind its
        // siblings.
        s.windows[w->handle] = w;
        if (parent && (dwStyle & WS_CHILD))
            parent->children.push_back(w->handle);
    }
    // Only top-level windows are listed. IsWindow, GetParent and GetWindowLongPtrW fall back on
    // this listing for handles they cannot find locally.
    if (!(dwStyle & WS_CHILD))
        user_ListWindow(w->handle, w->owner, (uint64_t)(uintptr_t)hInstance);
    HWND h = user_Handle(w);
    // The handlers see the coordinates with defaults already replaced, but the styles, name and
    // class as the caller passed them; a mirrored layout inherited above is in w->exStyle only.
    CREATESTRUCTW cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.style = (LONG)dwStyle;
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;
    // WM_CREATE is sent only if WM_NCCREATE returned nonzero. Zero from the first or -1 from the
    // second refuses the window, so a WM_CREATE handler that returns 0 succeeds.
    if (!SendMessageW(h, WM_NCCREATE, 0, (LPARAM)&cs) || SendMessageW(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        // A handler may already have destroyed the window itself. The error is set after
        // DestroyWindow so that nothing in the teardown overwrites it.
        if (user_Peek(h))
            DestroyWindow(h);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(dwStyle & WS_CHILD) && (dwStyle & WS_VISIBLE))
        Activate(w);
    return h;
}

// Takes down owned windows, then the window with its children, then its surface and listing, and
// last passes activation on. Holding w keeps the object usable after DestroyTree has removed it
// from the table.
BOOL WINAPI DestroyWindow(HWND hWnd)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return FALSE;
    // The windows it owns go first.
    std::vector<UsrWindowPtr> owned;
    {
        UsrShared &s = user_Shared();
        UsrLock hold(s.lock);
        // Collected first and destroyed outside the lock, because each destruction erases from the
        // map being walked and sends messages. The flag is tested again in the loop below, as
        // destroying one window may already have taken another with it.
        for (const auto &o : s.windows)
            if (o.second->owner == w->handle && !o.second->destroyed)
                owned.push_back(o.second);
    }
    for (const UsrWindowPtr &o : owned)
        if (!o->destroyed)
            DestroyWindow(user_Handle(o));
    // Owner and active state are read before DestroyTree, which clears the active entry;
    // afterwards there would be no telling whether activation has to be handed on.
    uint64_t owner = w->owner;
    bool wasActive;
    {
        UsrLock hold = user_Lock();
        wasActive = user_ThreadOf(w->thread).active == w->handle;
        UsrThread &t = user_ThreadOf(w->thread);
        // Focus on the window or anything below it is dropped before WM_DESTROY goes out, and no
        // WM_KILLFOCUS is sent for it here.
        if (t.focus && Within(user_Peek(user_Handle(t.focus)), w->handle))
            t.focus = 0;
    }
    DestroyTree(w);
    user_DropSurface(w);
    if (!(w->style & WS_CHILD))
        user_UnlistWindow(w->handle);
    // The owner is looked up again because the handlers may have destroyed it; in that case the
    // thread is left without an active window.
    if (wasActive) {
        UsrWindowPtr o = user_Peek(user_Handle(owner));
        UsrLock hold = user_Lock();
        user_ThreadOf(w->thread).active = o ? o->handle : 0;
    }
    return TRUE;
}

// A handle unknown to the local lookup still counts if it is in the listing of top-level windows.
// The owner and instance that come back are not used.
BOOL WINAPI IsWindow(HWND hWnd)
{
    if (!hWnd)
        return FALSE;
    if (user_Peek(hWnd))
        return TRUE;
    uint64_t owner, instance;
    return user_ListedWindow(Value(hWnd), &owner, &instance) ? TRUE : FALSE;
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd)
{
    UsrWindowPtr w = user_Peek(hWnd);
    // Within would count a window as lying in itself, so equality is ruled out first.
    if (!w || !hWndParent || hWndParent == hWnd)
        return FALSE;
    return Within(w, Value(hWndParent)) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    UsrWindowPtr w = user_Peek(hWnd);
    UsrLock hold = user_Lock();
    // A child is visible only if it and every ancestor up to the first non-child window have
    // WS_VISIBLE. A null handle or a parent that cannot be found ends in FALSE.
    for (; w; w = (w->style & WS_CHILD) ? user_Peek(user_Handle(w->parent)) : nullptr)
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        else if (!(w->style & WS_CHILD))
            return TRUE;
    return FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd)
{
    UsrWindowPtr w = user_Peek(hWnd);
    // Looks at the window's own bit only; a disabled parent does not change the answer.
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// A child gives its parent and a WS_POPUP window its owner. A window with neither style gives null
// even if it has an owner, which GetWindow with GW_OWNER would show. For a window known only from
// the listing, the owner is returned without looking at a style.
HWND WINAPI GetParent(HWND hWnd)
{
    UsrWindowPtr w = user_Peek(hWnd);
    if (!w) {
        uint64_t owner, instance;
        if (user_ListedWindow(Value(hWnd), &owner, &instance))
            return user_Handle(owner);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->style & WS_CHILD)
        return user_Handle(w->parent);
    return (w->style & WS_POPUP) ? user_Handle(w->owner) : nullptr;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags)
{
    UsrWindowPtr w = user_Find(hwnd);
    if (!w)
        return nullptr;
    switch (gaFlags) {
    case GA_PARENT: return (w->style & WS_CHILD) ? user_Handle(w->parent) : GetDesktopWindow();
    case GA_ROOT: return user_Handle(TopOf(w));
    case GA_ROOTOWNER: {
        UsrWindowPtr top = TopOf(w);
        // Climbs from owner to owner and takes the top-level window at each step, until one has no
        // owner or the owner is gone.
        while (top && top->owner) {
            UsrWindowPtr o = user_Peek(user_Handle(top->owner));
            if (!o)
                break;
            top = TopOf(o);
        }
        return user_Handle(top);
    }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return nullptr;
    UsrLock hold = user_Lock();
    if (uCmd == GW_CHILD)
        return w->children.empty() ? nullptr : user_Handle(w->children.front());
    if (uCmd == GW_OWNER)
        return user_Handle(w->owner);
    // Sibling commands work among children of one parent only. For a top-level window they return
    // null without setting an error.
    UsrWindowPtr p = (w->style & WS_CHILD) ? user_Peek(user_Handle(w->parent)) : nullptr;
    if (!p)
        return nullptr;
    // The list is in z-order with the topmost child in front, as SetWindowPos keeps it, so
    // GW_HWNDNEXT moves towards the bottom.
    const std::vector<uint64_t> &c = p->children;
    auto at = std::find(c.begin(), c.end(), w->handle);
    switch (uCmd) {
    case GW_HWNDFIRST: return user_Handle(c.front());
    case GW_HWNDLAST: return user_Handle(c.back());
    case GW_HWNDNEXT: return at + 1 < c.end() ? user_Handle(*(at + 1)) : nullptr;
    case GW_HWNDPREV: return at > c.begin() ? user_Handle(*(at - 1)) : nullptr;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    UsrWindowPtr w = user_Peek(hWnd);
    if (!w) {
        // A top-level window of another process: its owner and instance.
        uint64_t owner, instance;
        if (!user_ListedWindow(Value(hWnd), &owner, &instance)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (nIndex == GWLP_HINSTANCE || nIndex == GWLP_HWNDPARENT)
            return (LONG_PTR)(nIndex == GWLP_HINSTANCE ? instance : owner);
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    UsrLock hold = user_Lock();
    switch (nIndex) {
    case GWLP_WNDPROC: return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE: return (LONG_PTR)w->instance;
    case GWLP_HWNDPARENT: return (LONG_PTR)((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return (LONG_PTR)w->id;
    // Passing through LONG makes the value signed: a style with WS_POPUP, the top bit, comes back
    // negative where LONG_PTR is wider than LONG.
    case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)(LONG)w->exStyle;
    case GWLP_USERDATA: return w->userData;
    }
    // The whole value must fit in the extra bytes: with 16 of them and an 8-byte LONG_PTR, the
    // last valid index is 8. memcpy is used because the index need not be aligned.
    if (nIndex >= 0 && (size_t)nIndex + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
        return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Returns the previous value, so a 0 may mean either failure or an old value of 0. The fields are
// changed without sending any message.
LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    UsrLock hold = user_Lock();
    LONG_PTR old = 0;
    switch (nIndex) {
    case GWLP_WNDPROC:
        old = (LONG_PTR)w->proc;
        w->proc = (WNDPROC)dwNewLong;
        return old;
    case GWLP_HINSTANCE:
        old = (LONG_PTR)w->instance;
        w->instance = (HINSTANCE)dwNewLong;
        // The listing holds its own copy of the instance and owner, so a top-level window is
        // listed again whenever one of them changes; otherwise lookups through the listing would
        // give the old value.
        if (!(w->style & WS_CHILD))
            user_ListWindow(w->handle, w->owner, (uint64_t)dwNewLong);
        return old;
    case GWLP_HWNDPARENT:
        // A child's parent cannot be replaced through this index; only the owner of a top-level
        // window can.
        if (w->style & WS_CHILD) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        old = (LONG_PTR)w->owner;
        w->owner = (uint64_t)dwNewLong;
        user_ListWindow(w->handle, w->owner, (uint64_t)(uintptr_t)w->instance);
        return old;
    case GWLP_ID:
        old = (LONG_PTR)w->id;
        w->id = (UINT_PTR)dwNewLong;
        return old;
    case GWL_STYLE:
        old = (LONG_PTR)(LONG)w->style;
        w->style = (DWORD)dwNewLong;
        return old;
    case GWL_EXSTYLE:
        old = (LONG_PTR)(LONG)w->exStyle;
        w->exStyle = (DWORD)dwNewLong;
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = dwNewLong;
        return old;
    }
    if (nIndex >= 0 && (size_t)nIndex + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(&old, w->extra.data() + nIndex, sizeof old);
        std::memcpy(w->extra.data() + nIndex, &dwNewLong, sizeof dwNewLong);
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex)
{
    UsrWindowPtr w = user_Peek(hWnd);
    // Extra bytes are handled here in LONG size, because the pointer-sized version would refuse a
    // LONG in the last four bytes when LONG_PTR is 8 bytes. Negative indexes go to that version
    // and are cut to 32 bits.
    if (w && nIndex >= 0) {
        UsrLock hold = user_Lock();
        if ((size_t)nIndex + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
        return v;
    }
    return (LONG)GetWindowLongPtrW(hWnd, nIndex);
}

LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
{
    UsrWindowPtr w = user_Find(hWnd);
    // Writes just sizeof(LONG) bytes, leaving the neighbouring extra bytes alone. Negative indexes
    // and unknown windows are passed on, with the value sign-extended.
    if (w && nIndex >= 0) {
        UsrLock hold = user_Lock();
        if ((size_t)nIndex + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, w->extra.data() + nIndex, sizeof old);
        std::memcpy(w->extra.data() + nIndex, &dwNewLong, sizeof dwNewLong);
        return old;
    }
    return (LONG)SetWindowLongPtrW(hWnd, nIndex, dwNewLong);
}

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!user_Find(hWnd))
        return FALSE;
    // Text is set and read by messages, so a window procedure can store or supply it in its own
    // way. The result is whatever the procedure returns.
    return SendMessageW(hWnd, WM_SETTEXT, 0, (LPARAM)lpString) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (!user_Find(hWnd) || !lpString || nMaxCount <= 0)
        return 0;
    return (int)SendMessageW(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, (LPARAM)lpString);
}

int WINAPI GetWindowTextLengthW(HWND hWnd)
{
    if (!user_Find(hWnd))
        return 0;
    return (int)SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0);
}

// The return value says whether the window was disabled before, not whether the call worked.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return FALSE;
    bool wasDisabled;
    {
        UsrLock hold = user_Lock();
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Nothing changes and no WM_ENABLE is sent if the window is already in the wanted state.
        if (wasDisabled == !bEnable)
            return wasDisabled ? TRUE : FALSE;
        w->style = bEnable ? (w->style & ~(DWORD)WS_DISABLED) : (w->style | WS_DISABLED);
    }
    // A window being disabled loses the keyboard focus.
    if (!bEnable) {
        HWND focus = GetFocus();
        if (focus && (focus == hWnd || IsChild(hWnd, focus)))
            SetFocus(nullptr);
    }
    SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

// Returns whether the window was visible before. WM_SHOWWINDOW goes out only on a real change, and
// after the lock is released so that the handler does not run under it.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return FALSE;
    bool show = nCmdShow != SW_HIDE;
    bool wasVisible;
    {
        UsrLock hold = user_Lock();
        wasVisible = (w->style & WS_VISIBLE) != 0;
        if (wasVisible != show)
            w->style = show ? (w->style | WS_VISIBLE) : (w->style & ~(DWORD)WS_VISIBLE);
    }
    if (wasVisible != show)
        SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // This runs even if visibility did not change, so SW_SHOW on a visible top-level window still
    // makes it active. Hiding the active window passes activation to its owner if that is visible,
    // and otherwise leaves none.
    if (!(w->style & WS_CHILD)) {
        bool activates =
            show && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE;
        UsrLock hold = user_Lock();
        UsrThread &t = user_ThreadOf(w->thread);
        if (activates)
            t.active = w->handle;
        else if (!show && t.active == w->handle)
            t.active = IsWindowVisible(user_Handle(w->owner)) ? w->owner : 0;
    }
    return wasVisible ? TRUE : FALSE;
}

// Works on the calling thread's focus and returns the previous holder. The order is WM_KILLFOCUS,
// then the change of state, then WM_SETFOCUS, so GetFocus still gives the old window during the
// first message.
HWND WINAPI SetFocus(HWND hWnd)
{
    UsrWindowPtr w;
    if (hWnd) {
        w = user_Find(hWnd);
        if (!w)
            return nullptr;
    }
    HWND old;
    {
        UsrLock hold = user_Lock();
        old = user_Handle(user_Thread().focus);
    }
    if (old == hWnd)
        return old;
    if (old && user_Peek(old))
        SendMessageW(old, WM_KILLFOCUS, (WPARAM)hWnd, 0);
    {
        UsrLock hold = user_Lock();
        // The losing window's handler may have moved the focus itself.
        if (user_Handle(user_Thread().focus) != old)
            return old;
        // The WM_KILLFOCUS handler may have destroyed the new window; the focus then goes to none
        // and no WM_SETFOCUS follows.
        user_Thread().focus = w && !w->destroyed ? w->handle : 0;
        if (w) {
            UsrWindowPtr top = TopOf(w);
            if (top)
                user_Thread().active = top->handle;
        }
    }
    if (w && !w->destroyed)
        SendMessageW(hWnd, WM_SETFOCUS, (WPARAM)old, 0);
    return old;
}

HWND WINAPI GetFocus()
{
    UsrLock hold = user_Lock();
    return user_Handle(user_Thread().focus);
}

HWND WINAPI GetActiveWindow()
{
    UsrLock hold = user_Lock();
    return user_Handle(user_Thread().active);
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w || !lpRect) {
        if (w)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UsrLock hold = user_Lock();
    POINT origin{0, 0};
    // A child's rect is relative to its parent's client area and needs that origin added; a
    // top-level rect is already in screen coordinates.
    if ((w->style & WS_CHILD) && w->parent)
        origin = user_ClientOrigin(user_Peek(user_Handle(w->parent)));
    *lpRect =
        RECT{w->rect.left + origin.x, w->rect.top + origin.y, w->rect.right + origin.x, w->rect.bottom + origin.y};
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w || !lpRect)
        return FALSE;
    UsrLock hold = user_Lock();
    RECT in = user_FrameInsets(w->style, w->exStyle);
    LONG cx = w->rect.right - w->rect.left - in.left - in.right;
    LONG cy = w->rect.bottom - w->rect.top - in.top - in.bottom;
    *lpRect = RECT{0, 0, cx > 0 ? cx : 0, cy > 0 ? cy : 0};
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return FALSE;
    if (user_TakeFailure(PLT_USER_SET_WINDOW_POS))
        return FALSE;
    {
        UsrLock hold = user_Lock();
        RECT &r = w->rect;
        // The move keeps the old size and the resize starts from the corner as it is by then, so
        // either can be left out by its flag. Negative sizes become 0.
        if (!(uFlags & SWP_NOMOVE)) {
            LONG width = r.right - r.left, height = r.bottom - r.top;
            r = RECT{X, Y, X + width, Y + height};
        }
        if (!(uFlags & SWP_NOSIZE)) {
            r.right = r.left + (cx > 0 ? cx : 0);
            r.bottom = r.top + (cy > 0 ? cy : 0);
        }
        // The order of children is the tab order: a move in it changes that too.
        if (!(uFlags & SWP_NOZORDER) && (w->style & WS_CHILD))
            if (UsrWindowPtr p = user_Peek(user_Handle(w->parent))) {
                std::vector<uint64_t> &c = p->children;
                // The window is taken out before the target is searched, so the position found is
                // valid for the insertion. Placing A after C in [A, B, C] gives [B, C] and then
                // [B, C, A]. A target that is not a sibling puts the window last.
                c.erase(std::remove(c.begin(), c.end(), w->handle), c.end());
                if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST)
                    c.insert(c.begin(), w->handle);
                else if (hWndInsertAfter == HWND_BOTTOM)
                    c.push_back(w->handle);
                else {
                    auto at = std::find(c.begin(), c.end(), Value(hWndInsertAfter));
                    c.insert(at == c.end() ? c.end() : at + 1, w->handle);
                }
            }
    }
    if (uFlags & SWP_SHOWWINDOW)
        ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (uFlags & SWP_HIDEWINDOW)
        ShowWindow(hWnd, SW_HIDE);
    // WM_SIZE is sent whenever SWP_NOSIZE is absent, even if the size stayed the same. It carries
    // the client size, not the outer size passed in.
    if (!(uFlags & SWP_NOSIZE)) {
        RECT client;
        GetClientRect(hWnd, &client);
        SendMessageW(hWnd, WM_SIZE, 0, MAKELONG(client.right, client.bottom));
    }
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    (void)bRepaint;
    // The null second argument equals HWND_TOP, but SWP_NOZORDER keeps it from having an effect.
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w || !lpPoint)
        return FALSE;
    UsrLock hold = user_Lock();
    // The inverse of ClientToScreen: both shift by the same client origin, this one by subtracting
    // it.
    POINT o = user_ClientOrigin(w);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w || !lpPoint)
        return FALSE;
    UsrLock hold = user_Lock();
    POINT o = user_ClientOrigin(w);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    // A null handle stands for the screen, whose origin is (0, 0). The lock covers both lookups,
    // so no change made under it can fall between the two origins.
    POINT from{0, 0}, to{0, 0};
    UsrLock hold = user_Lock();
    if (hWndFrom) {
        UsrWindowPtr w = user_Find(hWndFrom);
        if (!w)
            return 0;
        from = user_ClientOrigin(w);
    }
    if (hWndTo) {
        UsrWindowPtr w = user_Find(hWndTo);
        if (!w)
            return 0;
        to = user_ClientOrigin(w);
    }
    // Moving from a client origin of (114, 133) to one of (100, 100) adds (14, 33) to every point.
    // The same offsets are returned, x in the low word and y in the high word.
    LONG dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // An offset of (0, 0) also returns 0, so the cleared error lets the caller tell it from a
    // failed lookup.
    SetLastError(0);
    return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

// Describes a fixed 1024 by 768 screen. The border, edge and caption values feed user_FrameInsets,
// so changing one of them moves every client area that uses it. An index not listed gives 0.
int WINAPI GetSystemMetrics(int nIndex)
{
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return 1024;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return 768;
    // The screen height less one caption of 19, which is 749.
    case SM_CYFULLSCREEN: return 768 - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION:
    case SM_CYMENU: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CMONITORS: return 1;
    }
    return 0;
}

// A fixed palette. An unknown index returns 0, the same value as black, so the result alone does
// not reveal an error.
DWORD WINAPI GetSysColor(int nIndex)
{
    switch (nIndex) {
    case COLOR_SCROLLBAR: return RGB(192, 192, 192);
    case COLOR_BACKGROUND: return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_MENU:
    case COLOR_BTNFACE:
    case COLOR_3DLIGHT:
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER:
    case COLOR_MENUBAR: return RGB(192, 192, 192);
    case COLOR_WINDOW:
    case COLOR_CAPTIONTEXT:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
    case COLOR_MENUTEXT:
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    case COLOR_3DDKSHADOW:
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_APPWORKSPACE:
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT: return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(192, 192, 192);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 0, 255);
    case COLOR_GRADIENTACTIVECAPTION: return RGB(16, 132, 208);
    case COLOR_GRADIENTINACTIVECAPTION: return RGB(181, 181, 181);
    }
    return 0;
}

// Multiplies in 64 bits, where the product of two ints always fits, and rounds halves away from
// zero. Division by zero and overflow give -1, which can also be a genuine result.
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    long long product = (long long)nNumber * nNumerator;
    long long d = nDenominator;
    bool negative = (product < 0) != (d < 0);
    unsigned long long p = (unsigned long long)(product < 0 ? -product : product);
    unsigned long long q = (unsigned long long)(d < 0 ? -d : d);
    // Adding half the divisor to the absolute values does the rounding: 7 * 1 / 2 becomes (7 + 1)
    // / 2 = 4, and -7 * 1 / 2 becomes -4.
    unsigned long long r = (p + q / 2) / q;
    // The negative range reaches one further, so 2147483648 is accepted with a minus sign only.
    // The negation is done in 64 bits because that value does not fit in an int.
    if (r > 0x7FFFFFFFull + (negative ? 1 : 0))
        return -1;
    return negative ? (int)-(long long)r : (int)r;
}
