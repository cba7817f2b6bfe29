// The windows of the process: one record that every module's copy of this
// layer shares (made by the first copy, found by the others through the
// environment, as the kernel and GDI records are), so that a window a loaded
// module makes is seen and driven from the test that loaded it. The first copy
// also registers the built-in control classes, so no window ever runs code of
// a module that may unload.
//
// The record's lock is never held while a window procedure runs: callers take
// a window's record (a shared pointer, alive while in use even if the window
// is destroyed meanwhile), change it under the lock, and call out without it.
#pragma once

#include "commctrl.h"
#include "windows.h"

#include "plt/desktop.h"
#include "plt/user.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The built-in kinds of window.
enum UsrKind {
    USR_KIND_NONE,
    USR_KIND_DIALOG,
    USR_KIND_BUTTON,
    USR_KIND_EDIT,
    USR_KIND_STATIC,
    USR_KIND_LISTBOX,
    USR_KIND_COMBOBOX,
    USR_KIND_SCROLLBAR,
    USR_KIND_TRACKBAR,
    USR_KIND_UPDOWN,
    USR_KIND_TAB,      // comctl32's tab control (comctl/)
    USR_KIND_TOOLTIP,  // comctl32's tooltips
    USR_KIND_TREE,     // comctl32's tree view
};

struct UsrClass {
    std::u16string name;
    WNDPROC proc = nullptr;
    UINT style = 0;
    int clsExtra = 0, wndExtra = 0;
    HINSTANCE instance = nullptr;  // null for the built-in classes
    HBRUSH background = nullptr;
    int kind = USR_KIND_NONE;
    ATOM atom = 0;
};

// One line of a list box or of a combo box's list.
struct UsrListEntry {
    std::u16string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

// One tab of a tab control.
struct UsrTab {
    std::u16string text;
    LPARAM param = 0;
    int image = -1;
    int textWidth = -1;  // the text's width in the control's font; -1 not measured
};

// One tool of a tooltip window, known by its window and id.
struct UsrTool {
    UINT flags = 0;
    uint64_t hwnd = 0;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::u16string text;
    UINT_PTR textId = 0;    // a string resource of hinst, when not 0
    bool callback = false;  // the text is asked for with TTN_GETDISPINFOW
    LPARAM param = 0;
};

// One item of a tree view.
struct UsrTreeItem {
    uint64_t parent = 0;  // 0 at the root
    std::vector<uint64_t> children;
    std::u16string text;
    LPARAM param = 0;
    UINT state = 0;
    int image = 0, selImage = 0, hasChildren = 0;
};

// The state of a built-in control.
struct UsrControl {
    // Buttons.
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    HANDLE image = nullptr;  // BM_SETIMAGE, STM_SETICON / STM_SETIMAGE
    // Edits (and a combo box's edit part).
    UINT limit = 0;  // characters a user may type; set at creation
    WCHAR passwordChar = 0;
    DWORD selStart = 0, selEnd = 0;
    bool modified = false;
    // Lists and combo boxes.
    std::vector<UsrListEntry> items;
    int cur = -1;
    int top = 0;
    int itemHeight = 15;
    bool dropped = false;
    bool redraw = true;
    std::vector<int> tabStops;
    int minVisible = 30;
    // Scroll bars, trackbars and up-down controls.
    int low = 0, high = 100, pos = 0, page = 0, line = 1;
    HWND buddy = nullptr;
    int base = 10;
    // Tab controls (cur is the selected tab).
    std::vector<UsrTab> tabs;
    // Tooltips.
    std::vector<UsrTool> tools;
    int maxTipWidth = -1;
    bool tipActive = true;
    int shownTool = -1;  // the tool whose tip shows, -1 for none
    // Tree views: items by handle, the root's children in order.
    std::map<uint64_t, UsrTreeItem> tree;
    std::vector<uint64_t> treeRoots;
    uint64_t treeNext = 0x1000;
    uint64_t treeSelected = 0, treeFirstVisible = 0;
};

// The state of a dialog window.
struct UsrDialog {
    DLGPROC proc = nullptr;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HFONT font = nullptr;      // the template's font, deleted with the dialog
    int baseX = 0, baseY = 0;  // the font's base units
    UINT defId = 0;            // DM_SETDEFID; 0 = the first BS_DEFPUSHBUTTON
    WORD templateId = 0;       // the resource id it was made from (0: from memory)
};

struct UsrWindow {
    uint64_t handle = 0;
    DWORD thread = 0;
    std::u16string className;
    int kind = USR_KIND_NONE;
    DWORD style = 0, exStyle = 0;
    uint64_t parent = 0;             // a child's parent
    uint64_t owner = 0;              // a top-level window's owner
    std::vector<uint64_t> children;  // in creation order
    UINT_PTR id = 0;
    std::u16string text;
    HFONT font = nullptr;
    RECT rect{};  // a child's in its parent's client coordinates, else on the screen
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;  // cbWndExtra bytes (a dialog's DWLP_ slots)
    bool destroyed = false;
    HBRUSH background = nullptr;  // the class's: a brush, or a COLOR_ index + 1
    // What needs painting, as a rectangle of the client area, and whether its
    // background is to be erased first.
    bool invalid = false, erase = false;
    RECT update{};
    UsrControl ctl;
    std::unique_ptr<UsrDialog> dialog;
    // A top-level window's surface: a bitmap of the screen's depth and the
    // window's size that its contexts and its children's draw on (user_dc.cpp).
    HBITMAP surface = nullptr;
};
typedef std::shared_ptr<UsrWindow> UsrWindowPtr;

struct UsrPosted {
    uint64_t window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The per-thread part: focus, activation and the posted messages.
struct UsrThread {
    uint64_t focus = 0;
    uint64_t active = 0;
    std::deque<UsrPosted> posted;
};

struct UsrShared {
    unsigned magic;
    size_t recordSize;
    std::recursive_mutex lock;
    std::map<uint64_t, UsrWindowPtr> windows;
    std::vector<UsrClass> classes;
    ATOM nextAtom = 0xC000;
    std::map<DWORD, UsrThread> threads;
    // Handles come from the root's counter in blocks, so that processes of one
    // root never share one; the block belongs to the root it was taken from.
    std::string blockRoot;
    uint64_t blockNext = 0, blockEnd = 0;
    int failCount[PLT_USER_CALL_COUNT] = {};
    DWORD failError[PLT_USER_CALL_COUNT] = {};
    bool measureZero = false;  // the dialog font measures 0 (plt_SetDialogFontMeasure)
    PltPictureWriter pictureWriter = nullptr;  // what the script's "picture" lines write with
    // Makes a window record. A shared pointer's control block runs code of the
    // copy that made it when the last reference goes, so every record is made
    // by the first copy's code, which never unloads.
    UsrWindowPtr (*newWindow)() = nullptr;
};

UsrShared &user_Shared();
typedef std::unique_lock<std::recursive_mutex> UsrLock;
inline UsrLock user_Lock()
{
    return UsrLock(user_Shared().lock);
}

// The window a handle names, or null (ERROR_INVALID_WINDOW_HANDLE set).
UsrWindowPtr user_Find(HWND hWnd);
// As user_Find without touching the last error.
UsrWindowPtr user_Peek(HWND hWnd);
inline HWND user_Handle(const UsrWindowPtr &w)
{
    return w ? (HWND)(uintptr_t)w->handle : nullptr;
}
inline HWND user_Handle(uint64_t h)
{
    return (HWND)(uintptr_t)h;
}

// True when the next call of that kind must fail (its error then set).
bool user_TakeFailure(PltUserCall call);
// The calling thread's part of the record (under the lock).
UsrThread &user_Thread();
UsrThread &user_ThreadOf(DWORD thread);

// A new window handle; 0 when no root is set.
uint64_t user_NewHandle();
// The built-in class of that name, or of the module's own; null for none.
const UsrClass *user_FindClass(const std::u16string &name, HINSTANCE instance);
// Registers the built-in classes (the first copy, once).
void user_RegisterBuiltins(UsrShared &s);
// Copies a text into a caller's buffer of capacity characters (at least 1),
// cut to fit and ended with a null; answers the characters copied.
size_t user_CopyText(const std::u16string &text, WCHAR *buffer, size_t capacity);
// Case-blind comparison of window texts and class names.
bool user_SameText(const std::u16string &a, const std::u16string &b);
std::u16string user_Lower(std::u16string s);

// Top-level windows listed in the root for other processes (user_toplevel.cpp).
void user_ListWindow(uint64_t handle, uint64_t owner, uint64_t instance);
void user_UnlistWindow(uint64_t handle);
// A window of the root's list: false when it lists none of that handle.
bool user_ListedWindow(uint64_t handle, uint64_t *owner, uint64_t *instance);
// Takes count handles from the root's counter; answers the first, 0 without a root.
uint64_t user_ReserveHandles(uint64_t count);

// The screen position of a window's client origin.
POINT user_ClientOrigin(const UsrWindowPtr &w);
// Frame widths around a window's client area by its styles.
RECT user_FrameInsets(DWORD style, DWORD exStyle);

// Sends WM_COMMAND (code, id) from a control to its parent.
void user_NotifyParent(const UsrWindowPtr &control, UINT code);
// Sends WM_NOTIFY with a header filled from the control.
LRESULT user_NotifyParentHeader(const UsrWindowPtr &control, NMHDR *header);
// What a control does with WM_SETFONT (keeps the font) and WM_GETFONT.
LRESULT user_FontMessage(const UsrWindowPtr &control, UINT msg, WPARAM wParam);
// Delivers the calling thread's posted messages, oldest first, including those
// posted while delivering.
void user_PumpPosted();

// A user's choice of a line in a list or combo box (user_list.cpp).
void user_ListUserChoose(HWND list, int index, bool doubleClick);
// A user's step on a scroll bar, trackbar or up-down control (user_scroll.cpp):
// code is SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP or SB_BOTTOM.
void user_ScrollUserStep(HWND control, int code);
// A user's drag of a scroll bar's or trackbar's thumb to a position.
void user_ScrollUserDrag(HWND control, int pos);

// The built-in window procedures.
LRESULT CALLBACK user_DialogProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK user_ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK user_EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK user_StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK user_ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK user_ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK user_ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK user_TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK user_UpDownProc(HWND, UINT, WPARAM, LPARAM);

// Deletes a window's surface as the window goes (user_dc.cpp).
void user_DropSurface(const UsrWindowPtr &w);

// Dialogs: the dialog a window belongs to (itself or its nearest dialog parent).
UsrWindowPtr user_DialogOf(const UsrWindowPtr &w);
// Adds an entry to the desktop log of the root (user_desktop.cpp).
void user_LogEvent(const std::string &kind, int id, long long result, const std::string &text);
// The desktop script's answers to message boxes (user_desktop.cpp): the
// front "box" line taken, those left counted, added, dropped.
bool user_TakeBoxAnswer(int *answer);
// The front line of the script when it is a showing of that verb ("file",
// "colour"), taken: the text after the verb and the line's number.
bool user_TakeShowing(const std::string &verb, std::string *answer, int *line);
size_t user_PendingBoxAnswers();
void user_AppendBoxAnswers(const std::vector<int> &answers);
void user_ClearBoxAnswers();
// Runs a dialog template in memory as a modal dialog answered by the script as
// templateId's showing; -1 for a template that cannot be read or made.
INT_PTR user_ModalIndirect(HINSTANCE instance, const BYTE *data, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                           WORD templateId);
// Makes a modeless dialog from a template in memory of size bytes; null for
// one that cannot be read or made (logged as a bad template).
HWND user_CreateDialogFrom(HINSTANCE instance, const BYTE *data, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                           WORD templateId);
// Runs a modal dialog's script until it ends (user_desktop.cpp); answers its result.
INT_PTR user_RunModal(HWND dialog);
// Whether a modal dialog has ended, and with what.
bool user_DialogEnded(HWND dialog, INT_PTR *result);

// Painting (user_paint.cpp). DefWindowProcW's WM_PAINT (BeginPaint, EndPaint)
// and WM_ERASEBKGND (the class background; for a dialog, dialog true, the
// brush its WM_CTLCOLORDLG answers): 1 when erased.
LRESULT user_DefaultPaint(HWND window);
LRESULT user_EraseBackground(HWND window, HDC dc, bool dialog);
// Fills a rectangle of a context with a colour (a solid brush and PATCOPY).
void user_Fill(HDC dc, const RECT &r, COLORREF colour);
// A one-pixel ring inside r: top and left edges in one colour, bottom and
// right in the other (the corners top-right and bottom-left take the second,
// as DrawEdge draws them); answers r one pixel smaller.
RECT user_Ring(HDC dc, RECT r, COLORREF topLeft, COLORREF bottomRight);
// The built-in controls' WM_PAINT in the classic look (user_look.cpp).
LRESULT user_PaintControl(HWND control);
// The script's "picture FILE": a picture of the showing (the top-level
// window of dialog) written by the picture writer; "" or the reason.
std::string user_TakePicture(HWND dialog, const std::string &file);
