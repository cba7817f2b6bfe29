// Painting: what needs painting (a rectangle of each window's client area),
// InvalidateRect, ValidateRect, GetUpdateRect, RedrawWindow, UpdateWindow,
// BeginPaint and EndPaint, the frames and captions of windows, and pictures
// of windows (plt_PaintWindow). No message loop paints windows here: they are
// painted by UpdateWindow and RedrawWindow, and when a picture is taken, with
// the messages Windows sends.
#include "user_internal.h"

#include "plt/gdi.h"
#include "plt/text.h"

#include <algorithm>
#include <cstring>

namespace {

// The largest side of a picture, in pixels.
const LONG kPictureSide = 8192;

// A reversed rectangle counts as empty too, so callers may subtract freely and test the result
// here.
bool Empty(const RECT &r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Rectangles that do not meet give all zeros instead of a reversed rectangle: {0,0,10,10} with
// {20,0,30,10} would otherwise leave left 20 and right 10.
RECT Intersect(const RECT &a, const RECT &b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return Empty(r) ? RECT{0, 0, 0, 0} : r;
}

// The smallest rectangle holding both. An empty operand is passed over, since its zeros would
// otherwise stretch the result to the origin.
RECT Union(const RECT &a, const RECT &b)
{
    if (Empty(a))
        return b;
    if (Empty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The client area in its own coordinates, so left and top are 0 and right and bottom are its size.
// A window smaller than its frame gets size 0, not a negative one.
RECT ClientOf(const UsrWindowPtr &w)
{
    RECT in = user_FrameInsets(w->style, w->exStyle);
    LONG cx = w->rect.right - w->rect.left - in.left - in.right;
    LONG cy = w->rect.bottom - w->rect.top - in.top - in.bottom;
    return RECT{0, 0, std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

// A child's rectangle in its parent's client area; a mirrored parent's
// children stand mirrored from its right edge.
RECT PlacedRect(const UsrWindowPtr &child, const UsrWindowPtr &parent)
{
    RECT r = child->rect;
    if (parent->exStyle & WS_EX_LAYOUTRTL) {
        // In a client area 200 wide, a child at 10 to 50 is placed at 150 to 190; left and right
        // change roles so that the result stays ordered.
        LONG width = ClientOf(parent).right;
        r = RECT{width - child->rect.right, r.top, width - child->rect.left, r.bottom};
    }
    return r;
}

// Adds a rectangle of the client area to what needs painting. children: 1
// all children it covers, 0 those its style lets it paint over (none with
// WS_CLIPCHILDREN), -1 none.
void Invalidate(const UsrWindowPtr &w, const RECT *rect, bool erase, int children)
{
    // Children to invalidate, each with its part of the rectangle in its own client coordinates.
    // They are gathered under the lock and visited once this block has released it.
    std::vector<std::pair<UsrWindowPtr, RECT>> below;
    {
        UsrLock hold = user_Lock();
        RECT client = ClientOf(w);
        // Clipping comes first: a rectangle wholly outside the client area marks neither this
        // window nor its children.
        RECT r = rect ? Intersect(*rect, client) : client;
        if (Empty(r))
            return;
        // One rectangle stands for the whole update area, so it may cover pixels nobody
        // invalidated: {0,0,10,10} and then {50,50,60,60} give {0,0,60,60}. The old value counts
        // only while invalid is set.
        w->update = w->invalid ? Union(w->update, r) : r;
        w->invalid = true;
        // Once asked for, the erase stays pending until BeginPaint or Validate clears it; a later
        // call without erase does not cancel it.
        w->erase = w->erase || erase;
        if (children < 0 || (children == 0 && (w->style & WS_CLIPCHILDREN)))
            return;
        for (uint64_t c : w->children)
            if (UsrWindowPtr child = user_Peek(user_Handle(c))) {
                if (!(child->style & WS_VISIBLE))
                    continue;
                RECT placed = PlacedRect(child, w);
                RECT hit = Intersect(r, placed);
                if (Empty(hit))
                    continue;
                RECT in = user_FrameInsets(child->style, child->exStyle);
                // The child's client origin in the parent's coordinates. With the child placed at
                // 20 and a frame of 2, a hit from 30 becomes 8 in the child. A hit on the frame
                // itself turns negative, and the clipping in the recursive call removes that part.
                LONG dx = placed.left + in.left, dy = placed.top + in.top;
                below.push_back({child, RECT{hit.left - dx, hit.top - dy, hit.right - dx, hit.bottom - dy}});
            }
    }
    for (auto &b : below)
        Invalidate(b.first, &b.second, erase, children);
}

// Clears the update state when rect is null or covers the update rectangle. Children, when asked
// for, are validated whole and with all their descendants, whatever rect was.
void Validate(const UsrWindowPtr &w, const RECT *rect, bool children)
{
    std::vector<uint64_t> list;
    {
        UsrLock hold = user_Lock();
        // A rectangle that leaves part of the update rectangle keeps it all
        // (the update area is one rectangle here).
        if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                      rect->bottom >= w->update.bottom)) {
            w->invalid = w->erase = false;
            w->update = RECT{0, 0, 0, 0};
        }
        if (children)
            list = w->children;
    }
    for (uint64_t c : list)
        if (UsrWindowPtr child = user_Peek(user_Handle(c)))
            Validate(child, nullptr, true);
}

// Sends WM_PAINT to a window that needs painting and, with children, then to
// its children that need it (as the message loop would next).
void PaintNow(const UsrWindowPtr &w, bool children)
{
    bool invalid;
    {
        // The lock is held only to read the state. WM_PAINT runs the window's own procedure, which
        // may call back into this code.
        UsrLock hold = user_Lock();
        invalid = w->invalid && !w->destroyed;
    }
    if (invalid)
        SendMessageW(user_Handle(w), WM_PAINT, 0, 0);
    if (!children)
        return;
    // The list is read after WM_PAINT because the handler may have added or removed children. Each
    // handle is looked up again just before its turn, so a child that a sibling's painting removed
    // is skipped.
    std::vector<uint64_t> list;
    {
        UsrLock hold = user_Lock();
        list = w->children;
    }
    for (uint64_t c : list)
        if (UsrWindowPtr child = user_Peek(user_Handle(c)))
            PaintNow(child, true);
}

// A window's frame, caption and edges in the classic look, in a context
// whose origin is the window's top left corner.
void PaintFrame(HDC dc, const UsrWindowPtr &w)
{
    // Copies taken under the lock, so that all the drawing below works from one consistent state
    // without holding it.
    DWORD style, exStyle;
    std::u16string text;
    RECT r;
    {
        UsrLock hold = user_Lock();
        style = w->style;
        exStyle = w->exStyle;
        text = w->text;
        r = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    }
    COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // From here r shrinks with each part drawn, so the order runs from the outside in. The raised
    // edge takes two pixels and the face ring one, which makes 3 a side for a dialog frame;
    // WS_THICKFRAME adds a second ring and makes it 4.
    if ((style & (WS_THICKFRAME | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME)) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        r = user_Ring(dc, r, face, face);
        if (style & WS_THICKFRAME)
            r = user_Ring(dc, r, face, face);
    } else if (style & WS_BORDER) {
        COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
        r = user_Ring(dc, r, frame, frame);
    }
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so a plain test for non-zero
    // would give every bordered window a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        int height = GetSystemMetrics(SM_CYCAPTION);
        // The bar leaves out the last row of the caption height, which is filled with the face
        // colour as a separating line. For a height of 19 that is 18 rows of bar and one of face.
        RECT bar{r.left, r.top, r.right, r.top + height - 1};
        user_Fill(dc, bar, GetSysColor(COLOR_ACTIVECAPTION));
        user_Fill(dc, RECT{r.left, bar.bottom, r.right, bar.bottom + 1}, face);
        RECT words{bar.left + 3, bar.top, bar.right - 3, bar.bottom};
        if (style & WS_SYSMENU) {
            // The close box: a small raised button with its cross.
            int side = height - 5;
            // The button is two pixels wider than high and stands two pixels from the bar's top
            // and right. A caption height of 19 gives side 14 and a box of 16 by 14.
            RECT box{bar.right - 2 - side - 2, bar.top + 2, bar.right - 2, bar.top + 2 + side};
            RECT in = user_Ring(dc, box, highlight, dark);
            in = user_Ring(dc, in, face, shadow);
            user_Fill(dc, in, face);
            int cx = (box.left + box.right) / 2 - 4, cy = (box.top + box.bottom) / 2 - 4;
            // Each row draws two pixels of both strokes, one moving right and the other left. They
            // start six pixels apart and coincide in row 3, where both cover cx + 3 and cx + 4.
            for (int i = 0; i < 8; ++i) {
                user_Fill(dc, RECT{cx + i, cy + i, cx + i + 2, cy + i + 1}, GetSysColor(COLOR_BTNTEXT));
                user_Fill(dc, RECT{cx + 6 - i, cy + i, cx + 8 - i, cy + i + 1}, GetSysColor(COLOR_BTNTEXT));
            }
            // The title ends before the close box, so a long text is cut there instead of running
            // under the button.
            words.right = box.left - 2;
        }
        LOGFONTW lf{};
        // A negative height asks for the character height rather than the cell height with its
        // internal leading.
        lf.lfHeight = -11;
        lf.lfWeight = FW_BOLD;
        const char16_t face16[] = u"MS Shell Dlg";
        // sizeof counts the terminating null, so the name arrives complete in the zeroed
        // structure.
        std::memcpy(lf.lfFaceName, face16, sizeof face16);
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        DrawTextW(dc, text.c_str(), (int)text.size(), &words, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        // The font must leave the context before DeleteObject, as GDI does not delete a font that
        // is still selected.
        if (old)
            SelectObject(dc, old);
        if (font)
            DeleteObject(font);
        // Moves below the caption, so that the sunken edges that follow surround only the client
        // area.
        r.top += height;
    }
    // With both styles set, the static edge is drawn inside the client edge, because BF_ADJUST has
    // already shrunk r.
    if (exStyle & WS_EX_CLIENTEDGE)
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (exStyle & WS_EX_STATICEDGE)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

// The rectangle of a window (its client area, or all of it) on its
// top-level window's surface, where it stands on the screen.
RECT OnSurface(const UsrWindowPtr &w, bool client)
{
    // Climbs to the window that owns the surface. The walk ends at the first window that is not a
    // child, or where a parent can no longer be found.
    UsrWindowPtr top = w;
    while (top->parent && (top->style & WS_CHILD)) {
        UsrWindowPtr up = user_Peek(user_Handle(top->parent));
        if (!up)
            break;
        top = up;
    }
    POINT origin = user_ClientOrigin(w), topOrigin = user_ClientOrigin(top);
    RECT topInset = user_FrameInsets(top->style, top->exStyle);
    // Surface coordinates count from the top-level window's outer corner, so its insets are taken
    // off its client origin first. A client origin of (130,90) in a window with client origin
    // (104,73) and insets 4 and 23 lies at (130-100, 90-50), which is (30,40).
    LONG x = origin.x - (topOrigin.x - topInset.left), y = origin.y - (topOrigin.y - topInset.top);
    RECT c = ClientOf(w);
    if (client)
        return RECT{x, y, x + c.right, y + c.bottom};
    RECT in = user_FrameInsets(w->style, w->exStyle);
    return RECT{x - in.left, y - in.top, x - in.left + w->rect.right - w->rect.left,
                y - in.top + w->rect.bottom - w->rect.top};
}

// Clips a context of a window (origin at area's corner on the surface,
// mirrored for a mirrored window) to what of the window the screen shows: its
// ancestors' client areas, less its children with WS_CLIPCHILDREN and the
// siblings above it with WS_CLIPSIBLINGS.
void ClipToShown(HDC dc, const UsrWindowPtr &w, const RECT &area, bool withChildren)
{
    // Rectangles to cut out of the clip, in surface coordinates like shown. They are collected
    // under the lock and applied after it is released.
    std::vector<RECT> out;
    RECT shown = area;
    {
        UsrLock hold = user_Lock();
        UsrWindowPtr at = w;
        while (at->parent && (at->style & WS_CHILD)) {
            UsrWindowPtr up = user_Peek(user_Handle(at->parent));
            if (!up)
                break;
            // Each level narrows the shown part further, so a grandchild is cut by its parent and
            // by its grandparent as well.
            shown = Intersect(shown, OnSurface(up, true));
            if (at->style & WS_CLIPSIBLINGS)
                for (uint64_t c : up->children) {
                    // The list runs from the topmost child down, so the siblings before this
                    // window are those that can cover it. The same is done for each ancestor on
                    // the way up, when that ancestor has WS_CLIPSIBLINGS.
                    if (c == at->handle)
                        break;
                    UsrWindowPtr sibling = user_Peek(user_Handle(c));
                    if (sibling && (sibling->style & WS_VISIBLE))
                        out.push_back(OnSurface(sibling, false));
                }
            at = up;
        }
        if (withChildren && (w->style & WS_CLIPCHILDREN))
            for (uint64_t c : w->children) {
                UsrWindowPtr child = user_Peek(user_Handle(c));
                if (child && (child->style & WS_VISIBLE))
                    out.push_back(OnSurface(child, false));
            }
    }
    // In a mirrored context x counts from the right edge. In an area 100 wide, surface offsets 10
    // to 30 become 70 to 90, with left and right exchanged.
    bool mirrored = (GetLayout(dc) & LAYOUT_RTL) != 0;
    LONG width = area.right - area.left;
    auto logical = [&](const RECT &r) {
        RECT l{r.left - area.left, r.top - area.top, r.right - area.left, r.bottom - area.top};
        if (mirrored)
            l = RECT{width - l.right, l.top, width - l.left, l.bottom};
        return l;
    };
    RECT keep = logical(shown);
    // When nothing is shown, the zeros from Intersect are no real surface position, so they are
    // not converted. An empty rectangle at the origin clips away everything.
    if (Empty(shown))
        keep = RECT{0, 0, 0, 0};
    IntersectClipRect(dc, keep.left, keep.top, keep.right, keep.bottom);
    for (const RECT &e : out) {
        RECT l = logical(e);
        ExcludeClipRect(dc, l.left, l.top, l.right, l.bottom);
    }
}

// Paints a window's frame and then, made wholly invalid, the window (WM_PAINT)
// and each visible child in order, on the top-level window's surface.
void PaintTree(const UsrWindowPtr &w)
{
    // Positions and visible children are fixed before any message is sent, since handlers run
    // between the steps below.
    RECT whole, client;
    std::vector<UsrWindowPtr> children;
    {
        UsrLock hold = user_Lock();
        whole = OnSurface(w, false);
        client = OnSurface(w, true);
        for (uint64_t c : w->children)
            if (UsrWindowPtr child = user_Peek(user_Handle(c)))
                if (child->style & WS_VISIBLE)
                    children.push_back(child);
    }
    HWND h = user_Handle(w);
    if (HDC dc = GetWindowDC(h)) {
        // The children are not cut out here, because the whole client area is excluded next and
        // only the frame is drawn with this context.
        ClipToShown(dc, w, whole, false);
        bool mirrored = (GetLayout(dc) & LAYOUT_RTL) != 0;
        LONG width = whole.right - whole.left;
        // The client area relative to the window's corner, which is where a window context has its
        // origin.
        RECT c{client.left - whole.left, client.top - whole.top, client.right - whole.left,
               client.bottom - whole.top};
        if (mirrored)
            c = RECT{width - c.right, c.top, width - c.left, c.bottom};
        ExcludeClipRect(dc, c.left, c.top, c.right, c.bottom);
        PaintFrame(dc, w);
        ReleaseDC(h, dc);
    }
    // The children are left out (-1) because the loop below invalidates and paints each of them
    // itself. They come after their parent, so its background cannot cover them.
    Invalidate(w, nullptr, true, -1);
    SendMessageW(h, WM_PAINT, 0, 0);
    for (const UsrWindowPtr &child : children)
        PaintTree(child);
}

}  // namespace

// Fills r with one solid colour. The old brush goes back into the context before the new one is
// deleted, since a selected brush must not be deleted. An empty or reversed r draws nothing.
void user_Fill(HDC dc, const RECT &r, COLORREF colour)
{
    if (Empty(r))
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(brush);
}

// Draws a border one pixel wide and returns the rectangle inside it, so that calls can be chained
// inwards: {0,0,10,10} returns {1,1,9,9}. The top and left strips stop one pixel short, which
// gives the top right and bottom left corners to bottomRight.
RECT user_Ring(HDC dc, RECT r, COLORREF topLeft, COLORREF bottomRight)
{
    user_Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    user_Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    user_Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    user_Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

// A null window invalidates every window in the shared list. Each is marked directly, so there is
// no need to descend into children.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase)
{
    if (!hWnd) {
        std::vector<UsrWindowPtr> all;
        {
            UsrLock hold = user_Lock();
            for (const auto &w : user_Shared().windows)
                all.push_back(w.second);
        }
        for (const UsrWindowPtr &w : all)
            Invalidate(w, nullptr, bErase != FALSE, -1);
        return TRUE;
    }
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return FALSE;
    // The 0 lets the window's style decide: visible children under the rectangle are invalidated
    // too, unless it has WS_CLIPCHILDREN.
    Invalidate(w, lpRect, bErase != FALSE, 0);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT *lpRect)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return FALSE;
    Validate(w, lpRect, false);
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return FALSE;
    RECT r;
    bool erase;
    {
        UsrLock hold = user_Lock();
        // Read before BeginPaint below, which clears the update state. Both the output and the
        // return value come from this copy.
        r = w->invalid ? w->update : RECT{0, 0, 0, 0};
        erase = w->invalid && w->erase && bErase;
    }
    if (lpRect)
        *lpRect = r;
    // BeginPaint serves here to send WM_ERASEBKGND with the right clipping. Afterwards only
    // invalid and the rectangle are put back; erase stays clear, so the next BeginPaint does not
    // erase the background again.
    if (erase) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hWnd, &ps);
        // Only the erase is wanted: the window stays invalid.
        if (dc) {
            EndPaint(hWnd, &ps);
            UsrLock hold = user_Lock();
            w->invalid = true;
            w->update = r;
        }
    }
    return Empty(r) ? FALSE : TRUE;
}

// Parents are painted before their children, and a window with nothing invalid gets no WM_PAINT,
// though its children are still checked.
BOOL WINAPI UpdateWindow(HWND hWnd)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return FALSE;
    PaintNow(w, true);
    return TRUE;
}

BOOL WINAPI RedrawWindow(HWND hWnd, const RECT *lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    UsrWindowPtr w = user_Find(hWnd ? hWnd : GetDesktopWindow());
    if (!w)
        return FALSE;
    // A region counts by the whole client area: what needs painting is one
    // rectangle a window here.
    const RECT *area = hrgnUpdate ? nullptr : lprcUpdate;
    // RDW_ALLCHILDREN wins when both child flags are given. Likewise RDW_INVALIDATE below wins
    // over RDW_VALIDATE.
    int children = (flags & RDW_ALLCHILDREN) ? 1 : (flags & RDW_NOCHILDREN) ? -1 : 0;
    if (flags & RDW_INVALIDATE)
        Invalidate(w, area, (flags & RDW_ERASE) && !(flags & RDW_NOERASE), children);
    else if (flags & RDW_VALIDATE)
        Validate(w, area, children > 0);
    // RDW_ERASENOW takes the same path as RDW_UPDATENOW, so it sends a full WM_PAINT. Children are
    // visited unless RDW_NOCHILDREN kept them out.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        PaintNow(w, children >= 0);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return nullptr;
    if (!lpPaint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool erase;
    RECT area, onSurface;
    {
        UsrLock hold = user_Lock();
        erase = w->invalid && w->erase;
        area = w->invalid ? w->update : RECT{0, 0, 0, 0};
        // The state is cleared before WM_ERASEBKGND goes out, so whatever a handler invalidates
        // from then on is kept for the next paint instead of being lost.
        w->invalid = w->erase = false;
        w->update = RECT{0, 0, 0, 0};
        onSurface = OnSurface(w, true);
    }
    HDC dc = GetDC(hWnd);
    if (!dc)
        return nullptr;
    // The clip becomes the part of the client area that the screen shows, less the children where
    // the style asks for it; the update rectangle then narrows it further.
    ClipToShown(dc, w, onSurface, true);
    // As on Windows, the context draws only on what was invalid: a second
    // BeginPaint after the window was validated draws nothing.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = dc;
    lpPaint->rcPaint = area;
    lpPaint->fErase = erase ? TRUE : FALSE;
    // A handler returns non-zero when it has erased the background. On 0, fErase stays TRUE and
    // tells the painter to do it.
    if (erase)
        lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
    return dc;
}

// Only gives the context back. The window was already validated in BeginPaint, so anything
// invalidated during painting remains pending.
BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint)
{
    if (!user_Find(hWnd) || !lpPaint)
        return FALSE;
    if (lpPaint->hdc)
        ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}

// Painting nothing still matters: BeginPaint erases the background if needed and validates the
// window, which would otherwise get WM_PAINT again at each update.
LRESULT user_DefaultPaint(HWND window)
{
    PAINTSTRUCT ps;
    if (BeginPaint(window, &ps))
        EndPaint(window, &ps);
    return 0;
}

// Returns 1 when the background was filled. Without a brush it returns 0, which BeginPaint passes
// on as fErase.
LRESULT user_EraseBackground(HWND window, HDC dc, bool dialog)
{
    UsrWindowPtr w = user_Find(window);
    if (!w || !dc)
        return 0;
    RECT client;
    HBRUSH brush;
    {
        UsrLock hold = user_Lock();
        client = ClientOf(w);
        brush = w->background;
    }
    if (dialog) {
        // The colours are set before the message, so that a handler of WM_CTLCOLORDLG can replace
        // them along with the brush.
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        brush = (HBRUSH)SendMessageW(window, WM_CTLCOLORDLG, (WPARAM)dc, (LPARAM)window);
        // FillRect accepts a system colour index plus one in place of a brush; the one keeps index
        // 0 distinct from a null brush.
        if (!brush)
            brush = (HBRUSH)(uintptr_t)(COLOR_BTNFACE + 1);
    }
    return brush && FillRect(dc, &client, brush) ? 1 : 0;
}

// Repaints the window with its frame and children, then reads its surface into RGB bytes. On
// failure it returns false, with the cause in reason if that is given, and leaves picture
// untouched.
bool plt_PaintWindow(HWND window, PltPicture *picture, std::string *reason)
{
    auto fail = [&](const std::string &why) {
        if (reason)
            *reason = why;
        return false;
    };
    UsrWindowPtr w = user_Find(window);
    if (!w)
        return fail("no such window");
    if (!picture)
        return fail("no picture to paint into");
    LONG width, height;
    {
        UsrLock hold = user_Lock();
        width = w->rect.right - w->rect.left;
        height = w->rect.bottom - w->rect.top;
    }
    if (width <= 0 || height <= 0 || width > kPictureSide || height > kPictureSide)
        return fail("the window is " + std::to_string(width) + " by " + std::to_string(height) +
                    " pixels, not a size to picture");
    PaintTree(w);
    HDC dc = GetWindowDC(window);
    int cx = 0, cy = 0;
    std::vector<ULONG> pixels;
    bool read = dc && plt_ReadDcPixels(dc, &cx, &cy, &pixels);
    if (dc)
        ReleaseDC(window, dc);
    // The size was taken before PaintTree, whose messages may have resized the window. The
    // comparison also ensures that the loop below fills exactly the size reported.
    if (!read || cx != width || cy != height || pixels.size() != (size_t)cx * (size_t)cy)
        return fail("the window's surface cannot be read");
    picture->width = (DWORD)width;
    picture->height = (DWORD)height;
    picture->rgb.resize(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x00112233
        // becomes the bytes 0x11, 0x22, 0x33.
        picture->rgb[i * 3 + 0] = (BYTE)(pixels[i] >> 16);
        picture->rgb[i * 3 + 1] = (BYTE)(pixels[i] >> 8);
        picture->rgb[i * 3 + 2] = (BYTE)pixels[i];
    }
    return true;
}

// Replaces the earlier writer. After a null one, user_TakePicture reports that no writer is set.
void plt_SetPictureWriter(PltPictureWriter writer)
{
    UsrLock hold = user_Lock();
    user_Shared().pictureWriter = writer;
}

// Returns an empty string on success and otherwise a message with the cause. The writer is copied
// under the lock and called without it, since painting and writing run other code.
std::string user_TakePicture(HWND dialog, const std::string &file)
{
    PltPictureWriter writer;
    {
        UsrLock hold = user_Lock();
        writer = user_Shared().pictureWriter;
    }
    if (!writer)
        return "no picture writer is set to write " + file;
    // The picture shows the whole top-level window around the dialog, or the dialog itself when no
    // root is found.
    HWND top = GetAncestor(dialog, GA_ROOT);
    PltPicture picture;
    std::string why;
    if (!plt_PaintWindow(top ? top : dialog, &picture, &why))
        return "no picture: " + why;
    if (!writer(file, picture, &why))
        return "the picture cannot be written to " + file + ": " + why;
    return "";
}

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    if (!hdc || !qrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // All work is done on this copy; the caller's rectangle changes only with BF_ADJUST.
    RECT r = *qrc;
    // One border: its top-left and bottom-right colours, then the sides named.
    auto border = [&](COLORREF topLeft, COLORREF bottomRight) {
        if (grfFlags & BF_TOP)
            user_Fill(hdc, RECT{r.left, r.top, r.right - ((grfFlags & BF_RIGHT) ? 1 : 0), r.top + 1}, topLeft);
        if (grfFlags & BF_LEFT)
            user_Fill(hdc, RECT{r.left, r.top, r.left + 1, r.bottom - ((grfFlags & BF_BOTTOM) ? 1 : 0)}, topLeft);
        if (grfFlags & BF_BOTTOM)
            user_Fill(hdc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        if (grfFlags & BF_RIGHT)
            user_Fill(hdc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
        // Only the sides drawn move inwards, so the inner border and the middle fit what is left.
        // EDGE_RAISED with BF_RECT turns {0,0,20,20} into {2,2,18,18}.
        r = RECT{r.left + ((grfFlags & BF_LEFT) ? 1 : 0), r.top + ((grfFlags & BF_TOP) ? 1 : 0),
                 r.right - ((grfFlags & BF_RIGHT) ? 1 : 0), r.bottom - ((grfFlags & BF_BOTTOM) ? 1 : 0)};
    };
    COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
    COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    if (grfFlags & (BF_FLAT | BF_MONO)) {
        COLORREF line = (grfFlags & BF_MONO) ? GetSysColor(COLOR_WINDOWFRAME) : shadow;
        if (edge & BDR_OUTER)
            border(line, line);
        if (edge & BDR_INNER)
            border(line, line);
    } else {
        // A raised edge is lit from the top left; a sunken one the other way.
        if (edge & BDR_RAISEDOUTER)
            border(light, dark);
        else if (edge & BDR_SUNKENOUTER)
            border(shadow, highlight);
        if (edge & BDR_RAISEDINNER)
            border(highlight, shadow);
        else if (edge & BDR_SUNKENINNER)
            border(dark, light);
    }
    if (grfFlags & BF_MIDDLE)
        user_Fill(hdc, r, GetSysColor(COLOR_BTNFACE));
    if (grfFlags & BF_ADJUST)
        *qrc = r;
    return TRUE;
}
