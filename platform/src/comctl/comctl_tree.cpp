// The tree view: items of a text and a value under the root or under one
// another, in order, each expanded or collapsed; one item selected and one
// the first shown. Handles are never reused within a control.
#include "comctl_classes.h"

#include "user/user_internal.h"

#include <algorithm>

namespace {

// Stores a tree view as a map from handle to item, where an item holds its parent's handle and an
// ordered list of child handles, and the top level lives in treeRoots. Handle 0 stands for the
// root or for no item, which is why SiblingsOf can serve both levels. The parent link and the
// sibling list describe the same relation twice, so inserting and deleting must change both.
// comctl_TreeProc runs its tree messages under user_Lock and leaves deletion, field copying and
// navigation to the helpers. Indexing the map with an unknown handle would create an empty item,
// so handles from callers are checked first.
std::vector<uint64_t> &SiblingsOf(UsrControl &c, uint64_t parent)
{
    return parent ? c.tree[parent].children : c.treeRoots;
}

uint64_t Key(HTREEITEM h)
{
    return (uint64_t)(uintptr_t)h;
}

// Removes an item and everything below it, children first. Selection and first-shown item are
// cleared if they are among the removed, so neither is left naming a missing item.
void Delete(UsrControl &c, uint64_t item)
{
    auto it = c.tree.find(item);
    if (it == c.tree.end())
        return;
    // The loop runs over a copy because each child's own deletion erases it from this very list.
    for (uint64_t child : std::vector<uint64_t>(it->second.children))
        Delete(c, child);
    // The item has to be still in the map here, since its parent link tells which list to take it
    // out of; it is erased last.
    std::vector<uint64_t> &sibs = SiblingsOf(c, it->second.parent);
    sibs.erase(std::remove(sibs.begin(), sibs.end(), item), sibs.end());
    if (c.treeSelected == item)
        c.treeSelected = 0;
    if (c.treeFirstVisible == item)
        c.treeFirstVisible = 0;
    c.tree.erase(item);
}

// Copies the fields named in the mask and leaves the others as they were. It serves both
// inserting, on a fresh item, and TVM_SETITEMW.
void Store(UsrTreeItem &t, const TVITEMW &item)
{
    // The pointer value -1 marks a text to be asked for by callback, not a readable string; it is
    // stored as an empty text, as is null.
    if (item.mask & TVIF_TEXT)
        t.text = item.pszText && item.pszText != (LPWSTR)-1 ? std::u16string(item.pszText) : std::u16string();
    if (item.mask & TVIF_PARAM)
        t.param = item.lParam;
    // Bits outside stateMask survive: state 0x22 with mask 0x20 and new value 0 becomes 0x02.
    if (item.mask & TVIF_STATE)
        t.state = (t.state & ~item.stateMask) | (item.state & item.stateMask);
    if (item.mask & TVIF_IMAGE)
        t.image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        t.selImage = item.iSelectedImage;
    if (item.mask & TVIF_CHILDREN)
        t.hasChildren = item.cChildren;
}

// The next item of a pre-order walk through the expanded items.
uint64_t NextVisible(UsrControl &c, uint64_t item)
{
    UsrTreeItem &t = c.tree[item];
    if ((t.state & TVIS_EXPANDED) && !t.children.empty())
        return t.children.front();
    // Without an open child level, the walk looks for a next sibling and climbs a level when there
    // is none. If A is expanded with the sole child B and is followed by C, then from B the list
    // ends, the climb reaches A, and C is returned. Climbing past the top gives 0.
    for (uint64_t at = item; at;) {
        uint64_t parent = c.tree[at].parent;
        std::vector<uint64_t> &sibs = SiblingsOf(c, parent);
        auto pos = std::find(sibs.begin(), sibs.end(), at);
        if (pos != sibs.end() && pos + 1 != sibs.end())
            return *(pos + 1);
        at = parent;
    }
    return 0;
}

uint64_t NextItem(UsrControl &c, UINT code, uint64_t item)
{
    // These three codes describe the whole control and ignore item, so they are answered before
    // the handle is checked.
    if (code == TVGN_ROOT)
        return c.treeRoots.empty() ? 0 : c.treeRoots.front();
    if (code == TVGN_CARET)
        return c.treeSelected;
    // Until a first shown item is set, or after it was deleted, the first root takes its place.
    if (code == TVGN_FIRSTVISIBLE)
        return c.treeFirstVisible ? c.treeFirstVisible : (c.treeRoots.empty() ? 0 : c.treeRoots.front());
    if (!c.tree.count(item))
        return 0;
    UsrTreeItem &t = c.tree[item];
    std::vector<uint64_t> &sibs = SiblingsOf(c, t.parent);
    auto pos = std::find(sibs.begin(), sibs.end(), item);
    switch (code) {
    case TVGN_NEXT: return pos != sibs.end() && pos + 1 != sibs.end() ? *(pos + 1) : 0;
    case TVGN_PREVIOUS: return pos != sibs.begin() && pos != sibs.end() ? *(pos - 1) : 0;
    case TVGN_PARENT: return t.parent;
    case TVGN_CHILD: return t.children.empty() ? 0 : t.children.front();
    case TVGN_NEXTVISIBLE: return NextVisible(c, item);
    }
    return 0;
}

}  // namespace

LRESULT CALLBACK comctl_TreeProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        return user_PaintControl(hWnd);
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    // Font messages are handed on before the lock is taken.
    if (msg == WM_SETFONT || msg == WM_GETFONT)
        return user_FontMessage(w, msg, wParam);
    UsrControl &c = w->ctl;
    UsrLock hold = user_Lock();
    switch (msg) {
    case WM_NCCREATE: return TRUE;
    case TVM_INSERTITEMW: {
        const TVINSERTSTRUCTW *ins = (const TVINSERTSTRUCTW *)lParam;
        if (!ins)
            return 0;
        // Both TVI_ROOT and a null parent mean the top level, held as 0. Another parent must
        // exist, or the insertion is refused before anything changes.
        uint64_t parent = ins->hParent == TVI_ROOT || !ins->hParent ? 0 : Key(ins->hParent);
        if (parent && !c.tree.count(parent))
            return 0;
        UsrTreeItem t;
        t.parent = parent;
        Store(t, ins->item);
        uint64_t handle = c.treeNext;
        // The counter just goes up and is not reset when the tree is cleared, so an old handle
        // can't come to name a new item.
        c.treeNext += 16;
        std::vector<uint64_t> &sibs = SiblingsOf(c, parent);
        auto at = sibs.end();
        if (ins->hInsertAfter == TVI_FIRST)
            at = sibs.begin();
        else if (ins->hInsertAfter == TVI_SORT) {
            // Goes before the first sibling that sorts strictly after it, so an equal text lands
            // behind the existing one. The result is in order provided the siblings were already.
            at = std::find_if(sibs.begin(), sibs.end(), [&](uint64_t s) { return user_Lower(c.tree[s].text) > user_Lower(t.text); });
        } else if (ins->hInsertAfter != TVI_LAST) {
            auto after = std::find(sibs.begin(), sibs.end(), Key(ins->hInsertAfter));
            // An unknown insert-after handle, or one under a different parent, puts the item at
            // the end.
            at = after == sibs.end() ? sibs.end() : after + 1;
        }
        sibs.insert(at, handle);
        c.tree[handle] = t;
        return (LRESULT)handle;
    }
    case TVM_DELETEITEM:
        // A null handle, like TVI_ROOT, empties the whole tree.
        if (!lParam || (HTREEITEM)lParam == TVI_ROOT) {
            c.tree.clear();
            c.treeRoots.clear();
            c.treeSelected = c.treeFirstVisible = 0;
            return TRUE;
        }
        if (!c.tree.count((uint64_t)lParam))
            return FALSE;
        Delete(c, (uint64_t)lParam);
        return TRUE;
    case TVM_EXPAND: {
        auto it = c.tree.find((uint64_t)lParam);
        // An item can be expanded if it has children or was declared to have some through
        // cChildren, which lets an owner add them later.
        if (it == c.tree.end() || (it->second.children.empty() && it->second.hasChildren <= 0))
            return FALSE;
        // The mask keeps the basic action and drops additional flags. Collapse is 1, expand 2 and
        // toggle 3; 0 is refused.
        UINT action = (UINT)wParam & 3;
        UINT &state = it->second.state;
        if (action == TVE_EXPAND)
            state |= TVIS_EXPANDED;
        else if (action == TVE_COLLAPSE)
            state &= ~(UINT)TVIS_EXPANDED;
        else if (action == TVE_TOGGLE)
            state ^= TVIS_EXPANDED;
        else
            return FALSE;
        return TRUE;
    }
    case TVM_GETCOUNT: return (LRESULT)c.tree.size();
    case TVM_GETNEXTITEM: return (LRESULT)NextItem(c, (UINT)wParam, (uint64_t)lParam);
    case TVM_SELECTITEM: {
        uint64_t item = (uint64_t)lParam;
        if (item && !c.tree.count(item))
            return FALSE;
        if (wParam == TVGN_CARET) {
            // The selected bit in the item's state follows treeSelected, so the old item loses it
            // before the new one gains it. Item 0 deselects without selecting another.
            if (c.treeSelected && c.tree.count(c.treeSelected))
                c.tree[c.treeSelected].state &= ~(UINT)TVIS_SELECTED;
            c.treeSelected = item;
            if (item)
                c.tree[item].state |= TVIS_SELECTED;
            return TRUE;
        }
        if (wParam == TVGN_FIRSTVISIBLE) {
            c.treeFirstVisible = item;
            return TRUE;
        }
        return FALSE;
    }
    case TVM_ENSUREVISIBLE: {
        // The item's parents are expanded so that it shows.
        auto it = c.tree.find((uint64_t)lParam);
        if (it == c.tree.end())
            return FALSE;
        // The climb starts at the parent, so the item's own expansion is unchanged.
        for (uint64_t p = it->second.parent; p; p = c.tree[p].parent)
            c.tree[p].state |= TVIS_EXPANDED;
        return TRUE;
    }
    case TVM_GETITEMW:
    case TVM_SETITEMW: {
        TVITEMW *item = (TVITEMW *)lParam;
        // A null record gets the end iterator and fails in the same way as an unknown handle.
        auto it = item ? c.tree.find(Key(item->hItem)) : c.tree.end();
        if (it == c.tree.end())
            return FALSE;
        UsrTreeItem &t = it->second;
        if (msg == TVM_SETITEMW) {
            Store(t, *item);
            return TRUE;
        }
        if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            user_CopyText(t.text, item->pszText, (size_t)item->cchTextMax);
        }
        if (item->mask & TVIF_PARAM)
            item->lParam = t.param;
        // An empty stateMask returns all state bits instead of none.
        if (item->mask & TVIF_STATE)
            item->state = t.state & (item->stateMask ? item->stateMask : ~0u);
        if (item->mask & TVIF_IMAGE)
            item->iImage = t.image;
        if (item->mask & TVIF_SELECTEDIMAGE)
            item->iSelectedImage = t.selImage;
        // Real children win over the declared value. Without any, a positive declaration reports
        // 1, and zero or a negative one reports 0.
        if (item->mask & TVIF_CHILDREN)
            item->cChildren = t.children.empty() ? (t.hasChildren > 0 ? 1 : 0) : 1;
        return TRUE;
    }
    }
    // Reached by messages the switch doesn't handle; the lock is let go before default processing,
    // which may send messages of its own.
    hold.unlock();
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
