// Dialogs: made from templates (resources or memory), the dialog window's
// default handling with its DWLP_ slots and default button, modal showings run
// by the desktop script, dialog units, and the dialog item helpers.
#include "user_internal.h"
#include "user_template.h"

#include "plt/text.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Base units of a font: the average width of the alphabet and the height.
void MeasureFont(HFONT font, int *x, int *y)
{
    *x = *y = 0;
    {
        // Under measureZero both results stay 0, the same values a failed measurement leaves;
        // MakeDialog reads the flag itself to tell the two apart. The inner block drops the lock
        // before the GDI calls.
        UsrLock hold = user_Lock();
        if (user_Shared().measureZero)
            return;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc) {
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW tm{};
        SIZE size{};
        const WCHAR alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // The string has 52 letters, so cx / 26 is twice the average width, and adding 1 before
        // halving rounds to nearest: a cx of 338 gives 13, then 7. If a call fails, both outputs
        // stay 0.
        if (old && GetTextMetricsW(dc, &tm) && GetTextExtentPoint32W(dc, alphabet, 52, &size)) {
            *x = (size.cx / 26 + 1) / 2;
            *y = tm.tmHeight;
        }
        // The font must leave the DC before the DC is deleted, because the font lives on and its
        // owner deletes it later.
        if (old)
            SelectObject(dc, old);
        DeleteDC(dc);
    }
}

// Control styles a dialog adds: every control is a child, and a default
// push button is remembered.
UsrWindowPtr MakeDialog(HINSTANCE instance, const UsrTemplate &t, HWND owner, DLGPROC proc, LPARAM param, bool modal,
                        WORD templateId, std::string *why)
{
    // A template that names no class gets the standard dialog class. An ordinal leaves the string
    // empty, which the next check refuses.
    std::u16string cls = u"#32770";
    if (t.cls.isOrdinal || !t.cls.text.empty())
        cls = t.cls.isOrdinal ? std::u16string() : t.cls.text;
    if (cls.empty()) {
        *why = "the dialog's class is an ordinal";
        return nullptr;
    }
    HFONT font = nullptr;
    // These units hold for a template without a font, and also when CreateFontIndirectW fails,
    // since the measuring below is then skipped.
    int baseX = LOWORD(GetDialogBaseUnits()), baseY = HIWORD(GetDialogBaseUnits());
    if (t.hasFont) {
        LOGFONTW lf{};
        // A negative height asks for character height rather than cell height. 8 points at 96 dpi
        // gives -11.
        lf.lfHeight = -MulDiv(t.pointSize, 96, 72);
        lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
        lf.lfItalic = t.italic;
        lf.lfCharSet = t.charset ? t.charset : DEFAULT_CHARSET;
        // The name is cut to LF_FACESIZE - 1 characters, so the zeroed structure still supplies
        // the terminator.
        size_t n = std::min(t.face.size(), (size_t)LF_FACESIZE - 1);
        std::copy(t.face.begin(), t.face.begin() + (long)n, lf.lfFaceName);
        font = CreateFontIndirectW(&lf);
        bool zero;
        {
            UsrLock hold = user_Lock();
            zero = user_Shared().measureZero;
        }
        if (font)
            MeasureFont(font, &baseX, &baseY);
        // With 8 points the height becomes 11 + 2 = 13 and the width (78 + 6) / 13 = 6. The zero
        // flag is tested first so that a requested zero measurement is not replaced by these
        // figures.
        if (!zero && (baseX <= 0 || baseY <= 0)) {
            // A face the font list cannot measure (the dialog faces until
            // they map to a face of the root): the classic figures, 6 by 13
            // for 8 points at 96 dpi.
            baseY = MulDiv(t.pointSize, 96, 72) + 2;
            baseX = (baseY * 6 + 6) / 13;
        }
        if (zero)
            baseX = baseY = 0;
    }
    // One horizontal dialog unit is a quarter of the base width and one vertical unit an eighth of
    // the base height. With a base width of 6, 50 units across become 75 pixels.
    auto map = [&](int v, int base, int div) { return MulDiv(v, base, div); };
    // The window is made hidden, so nothing shows until the controls exist and WM_INITDIALOG has
    // run. The ShowWindow at the end looks at the template's own style for the flag removed here.
    DWORD style = t.style & ~(DWORD)WS_VISIBLE;
    RECT inset = user_FrameInsets(style, t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0));
    // The template gives the size of the client area, so the frame's insets are added to get the
    // window size that CreateWindowExW expects.
    int cx = map(t.cx, baseX, 4) + inset.left + inset.right;
    int cy = map(t.cy, baseY, 8) + inset.top + inset.bottom;
    int x = map(t.x, baseX, 4), y = map(t.y, baseY, 8);
    // An owner handle that no longer resolves to a window is treated here as no owner, so
    // DS_CENTER then centres on the screen.
    if (UsrWindowPtr o = owner ? user_Peek(owner) : nullptr) {
        RECT or_{};
        GetWindowRect(owner, &or_);
        if (t.style & DS_CENTER) {
            x = (or_.left + or_.right - cx) / 2;
            y = (or_.top + or_.bottom - cy) / 2;
        } else if (!(t.style & DS_ABSALIGN)) {
            // Without DS_ABSALIGN the template's position counts from the owner's client origin,
            // so that origin's screen position is added.
            POINT p{0, 0};
            ClientToScreen(owner, &p);
            x += p.x;
            y += p.y;
        }
    } else if (t.style & DS_CENTER) {
        x = (GetSystemMetrics(SM_CXSCREEN) - cx) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - cy) / 2;
    }
    DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    // DS_CONTROL makes the dialog a child page of another window, so caption, system menu and
    // popup styles give way to WS_CHILD.
    if ((t.style & DS_CONTROL)) {
        style = (style & ~(DWORD)(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    // Messages sent during this call reach the window before it has its dialog record or dialog
    // procedure, so DefDlgProcW must cope with both missing.
    HWND h =
        CreateWindowExW(exStyle, cls.c_str(), t.title.c_str(), style, x, y, cx, cy, owner, nullptr, instance, nullptr);
    if (!h) {
        // No dialog record owns the font yet, so it has to be deleted here.
        if (font)
            DeleteObject(font);
        *why = "the dialog window cannot be made";
        return nullptr;
    }
    UsrWindowPtr dlg = user_Peek(h);
    {
        // From here the dialog record owns the font and WM_NCDESTROY deletes it. Later failures
        // need only destroy the window.
        UsrLock hold = user_Lock();
        dlg->dialog = std::make_unique<UsrDialog>();
        dlg->dialog->modal = modal;
        dlg->dialog->font = font;
        dlg->dialog->baseX = baseX;
        dlg->dialog->baseY = baseY;
        dlg->dialog->templateId = templateId;
        // A template may name a class that reserves fewer extra bytes. The DWLP_ slots need
        // DLGWINDOWEXTRA of them, and DefDlgProcW skips the dialog procedure when there are fewer.
        if (dlg->extra.size() < DLGWINDOWEXTRA)
            dlg->extra.resize(DLGWINDOWEXTRA, 0);
    }
    for (size_t i = 0; i < t.items.size(); ++i) {
        const UsrTemplateItem &item = t.items[i];
        std::u16string itemClass = item.cls.isOrdinal ? user_OrdinalClass(item.cls.ordinal) : item.cls.text;
        const WCHAR *title = item.title.isOrdinal ? MAKEINTRESOURCEW(item.title.ordinal) : item.title.text.c_str();
        // Positions and sizes go through the same base units as the dialog itself. The menu
        // argument carries the control's id, as it does for any child window, and an item without
        // creation data passes null.
        HWND c = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass.c_str(), title, item.style | WS_CHILD,
                                 map(item.x, baseX, 4), map(item.y, baseY, 8), map(item.cx, baseX, 4),
                                 map(item.cy, baseY, 8), h, (HMENU)(uintptr_t)item.id, instance,
                                 item.creation.empty() ? nullptr : (LPVOID)item.creation.data());
        // DS_NOFAILCREATE lets the dialog go on without the control. Otherwise one failure ends
        // the whole dialog, and the message counts controls from 1.
        if (!c && !(t.style & DS_NOFAILCREATE)) {
            *why = "control " + std::to_string(i + 1) + " (class " + plt_ToUtf8(itemClass) + ") cannot be made";
            DestroyWindow(h);
            return nullptr;
        }
        if (c && item.title.isOrdinal) {
            // A static icon's title names the icon resource.
            UsrWindowPtr cw = user_Peek(c);
            if (cw && cw->kind == USR_KIND_STATIC && ((item.style & SS_TYPEMASK) == SS_ICON))
                SendMessageW(c, STM_SETICON, (WPARAM)LoadIconW(instance, title), 0);
        }
        // The FALSE asks for no redraw, which is not needed while the dialog is hidden.
        if (c && font)
            SendMessageW(c, WM_SETFONT, (WPARAM)font, FALSE);
    }
    // The procedure is attached after the controls are made, so it gets no messages from their
    // creation. The WM_SETFONT that follows is the first message sent here that it can see.
    SetWindowLongPtrW(h, DWLP_DLGPROC, (LONG_PTR)proc);
    if (font)
        SendMessageW(h, WM_SETFONT, (WPARAM)font, FALSE);
    HWND first = GetNextDlgTabItem(h, nullptr, FALSE);
    // The dialog procedure may already have destroyed the window while handling WM_SETFONT, so the
    // handle is looked up again before it is used.
    if (!user_Peek(h)) {
        *why = "the dialog was destroyed while it was made";
        return nullptr;
    }
    // A nonzero answer asks for the focus to go to the first tab stop; zero means the procedure
    // has placed the focus itself. The control is looked up again because the procedure may have
    // destroyed it.
    if (SendMessageW(h, WM_INITDIALOG, (WPARAM)first, param) && first && user_Peek(first)) {
        SetFocus(first);
        UsrWindowPtr fw = user_Peek(first);
        // An edit control that gets the first focus has all its text selected, so typing replaces
        // it.
        if (fw && fw->kind == USR_KIND_EDIT)
            SendMessageW(first, EM_SETSEL, 0, -1);
    }
    if (!user_Peek(h)) {
        *why = "the dialog was destroyed by its initialisation";
        return nullptr;
    }
    // A modal dialog is shown even if its template lacks WS_VISIBLE, while a modeless one stays
    // hidden until its creator shows it.
    if (modal || (t.style & WS_VISIBLE))
        ShowWindow(h, SW_SHOWNORMAL);
    return dlg;
}

// Runs a template as a modal dialog: -1 for a template that cannot be read or
// made.
INT_PTR Modal(HINSTANCE instance, const BYTE *data, size_t size, HWND owner, DLGPROC proc, LPARAM param,
              WORD templateId)
{
    UsrTemplate t;
    std::string why;
    if (!user_ReadTemplate(data, size, &t, &why)) {
        user_LogEvent("bad-template", templateId, -1, why);
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The earlier state is remembered so that an owner that was already disabled, perhaps by
    // another modal dialog, is not enabled when this one closes.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    UsrWindowPtr dlg = MakeDialog(instance, t, owner, proc, param, true, templateId, &why);
    if (!dlg) {
        // Every way out after the owner was disabled has to enable it again, or it would stay deaf
        // to input.
        if (ownerWasEnabled)
            EnableWindow(owner, TRUE);
        user_LogEvent("bad-template", templateId, -1, why);
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    HWND h = user_Handle(dlg);
    INT_PTR result = user_RunModal(h);
    // The owner is enabled before the focus moves and the dialog is hidden, because a disabled
    // window cannot take the focus. It is looked up again since it may have gone while the dialog
    // ran.
    if (ownerWasEnabled && user_Peek(owner))
        EnableWindow(owner, TRUE);
    // The focus leaves the dialog for its owner before the dialog goes, as
    // Windows moves it when the dialog is hidden.
    if (user_Peek(h)) {
        HWND focus = GetFocus();
        // The focus is moved only if it is in the dialog or one of its descendants; a focus
        // elsewhere is left alone.
        if (focus && (focus == h || IsChild(h, focus)))
            SetFocus(owner && user_Peek(owner) ? owner : nullptr);
        ShowWindow(h, SW_HIDE);
        // EndDialog only marks the dialog as ended, so the window is destroyed here, after the
        // modal run has returned.
        DestroyWindow(h);
    }
    return result;
}

}  // namespace

INT_PTR user_ModalIndirect(HINSTANCE instance, const BYTE *data, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                           WORD templateId)
{
    return Modal(instance, data, size, owner, proc, param, templateId);
}

namespace {

// The bytes of a dialog resource; null with the last error set.
const BYTE *FindTemplate(HINSTANCE instance, LPCWSTR name, size_t *size)
{
    // On failure the size is left unwritten, so callers test the returned pointer first.
    HRSRC found = FindResourceW((HMODULE)instance, name, RT_DIALOG);
    if (!found)
        return nullptr;
    HGLOBAL loaded = LoadResource((HMODULE)instance, found);
    *size = SizeofResource((HMODULE)instance, found);
    return loaded ? (const BYTE *)LockResource(loaded) : nullptr;
}

// A template in memory has no size of its own: it is read up to this bound.
const size_t kMemoryTemplateBound = 1u << 20;

WORD TemplateId(LPCWSTR name)
{
    // A dialog named by a string has no number and is logged as 0.
    return IS_INTRESOURCE(name) ? (WORD)(uintptr_t)name : 0;
}

// Messages whose answer the dialog procedure gives directly, not through
// DWLP_MSGRESULT.
bool AnswersDirectly(UINT msg)
{
    // For these the return value is itself the answer, such as a brush for the WM_CTLCOLOR
    // messages or an item index for WM_VKEYTOITEM, so DefDlgProcW passes it on unchanged.
    switch (msg) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_INITDIALOG: return true;
    }
    return false;
}

// The dialog's default button: DM_SETDEFID's, else its first BS_DEFPUSHBUTTON.
UINT DefaultId(const UsrWindowPtr &dlg)
{
    UsrLock hold = user_Lock();
    // An id of 0 counts as none set, so DM_SETDEFID with 0 brings back the search through the
    // buttons.
    if (dlg->dialog && dlg->dialog->defId)
        return dlg->dialog->defId;
    for (uint64_t c : dlg->children)
        if (UsrWindowPtr w = user_Peek(user_Handle(c)))
            if (w->kind == USR_KIND_BUTTON && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return (UINT)w->id;
    return 0;
}

// The children of a window in their order.
std::vector<UsrWindowPtr> Children(const UsrWindowPtr &parent)
{
    // The list is a copy made under the lock, so callers can walk it after the lock is released.
    // Children whose handles no longer resolve are left out.
    std::vector<UsrWindowPtr> kids;
    UsrLock hold = user_Lock();
    for (uint64_t c : parent->children)
        if (UsrWindowPtr w = user_Peek(user_Handle(c)))
            kids.push_back(w);
    return kids;
}

bool Eligible(const UsrWindowPtr &w)
{
    // Only the control's own style bits count here; the state of its parents is not looked at.
    return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

}  // namespace

UsrWindowPtr user_DialogOf(const UsrWindowPtr &w)
{
    // The window itself is tried first, then its parents for as long as each is a WS_CHILD. A
    // top-level window without a dialog record ends the search with null.
    UsrLock hold = user_Lock();
    UsrWindowPtr at = w;
    while (at && !at->dialog)
        at = (at->style & WS_CHILD) ? user_Peek(user_Handle(at->parent)) : nullptr;
    return at;
}

bool user_DialogEnded(HWND dialog, INT_PTR *result)
{
    // A window that is gone or is no dialog counts as ended, so a waiting loop can stop. The
    // result is then left untouched, so the caller must give it a starting value.
    UsrWindowPtr w = user_Peek(dialog);
    UsrLock hold = user_Lock();
    if (!w || !w->dialog)
        return true;
    *result = w->dialog->result;
    return w->dialog->ended;
}

LRESULT CALLBACK user_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(hWnd, msg, wParam, lParam);
}

LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    UsrWindowPtr w = user_Find(hDlg);
    if (!w)
        return 0;
    DLGPROC proc = nullptr;
    {
        // The lock covers only the reading of the slot and is released before the dialog procedure
        // runs.
        UsrLock hold = user_Lock();
        if (w->extra.size() >= DLGWINDOWEXTRA)
            proc = (DLGPROC)GetWindowLongPtrW(hDlg, DWLP_DLGPROC);
    }
    if (proc) {
        // Clearing the slot keeps an earlier message's answer from being returned for this one. A
        // message sent to the same dialog from inside the procedure clears it too, so
        // DWLP_MSGRESULT should be set last.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
        INT_PTR answered = proc(hDlg, Msg, wParam, lParam);
        if (answered) {
            if (AnswersDirectly(Msg))
                return answered;
            // The procedure may have destroyed its own window, and then there is no slot left to
            // read.
            return user_Peek(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
        }
        if (!user_Peek(hDlg))
            return 0;
    }
    switch (Msg) {
    case WM_NCCREATE: return TRUE;
    case WM_ERASEBKGND: return user_EraseBackground(hDlg, (HDC)wParam, true);
    // This records the font without owning it. The font made from the template is held separately
    // in the dialog record.
    case WM_SETFONT: {
        UsrLock hold = user_Lock();
        w->font = (HFONT)wParam;
        return 0;
    }
    case WM_GETFONT: {
        UsrLock hold = user_Lock();
        return (LRESULT)w->font;
    }
    case WM_CLOSE:
        // Closing a dialog is its Cancel.
        SendMessageW(hDlg, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(hDlg, IDCANCEL));
        return 0;
    case DM_GETDEFID: {
        // The low word is the id and the high word DC_HASDEFID, so a result of 0 means there is no
        // default button.
        UINT id = DefaultId(w);
        return id ? MAKELONG(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
        // The old default must be read before the new id is stored, or DefaultId would already
        // return the new one.
        UINT old = DefaultId(w);
        {
            UsrLock hold = user_Lock();
            if (w->dialog)
                w->dialog->defId = (UINT)wParam;
        }
        // The buttons show which one is the default.
        if (HWND b = old ? GetDlgItem(hDlg, (int)old) : nullptr)
            if (user_Peek(b)->kind == USR_KIND_BUTTON && (user_Peek(b)->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                SendMessageW(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        // The old button is demoted before the new one is promoted, so setting the same id again
        // leaves it the default. Buttons of other types, such as check boxes, keep their style.
        if (HWND b = wParam ? GetDlgItem(hDlg, (int)wParam) : nullptr)
            if (user_Peek(b)->kind == USR_KIND_BUTTON && (user_Peek(b)->style & BS_TYPEMASK) == BS_PUSHBUTTON)
                SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_NCDESTROY: {
        HFONT font = nullptr;
        {
            // The font is taken out of the record under the lock, so a repeated message finds null
            // and cannot delete it twice. The deletion itself runs outside the lock.
            UsrLock hold = user_Lock();
            if (w->dialog) {
                font = w->dialog->font;
                w->dialog->font = nullptr;
            }
        }
        if (font)
            DeleteObject(font);
        return 0;
    }
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_INITDIALOG: return 0;
    }
    return DefWindowProcW(hDlg, Msg, wParam, lParam);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam)
{
    // When this reports a failure, the call ends before any template is looked up. The other calls
    // that make dialogs start with the same check.
    if (user_TakeFailure(PLT_USER_DIALOG_BOX))
        return -1;
    size_t size = 0;
    const BYTE *data = FindTemplate(hInstance, lpTemplateName, &size);
    if (!data) {
        user_LogEvent("bad-template", TemplateId(lpTemplateName), -1, "no such dialog resource");
        return -1;
    }
    return Modal(hInstance, data, size, hWndParent, lpDialogFunc, dwInitParam, TemplateId(lpTemplateName));
}

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    if (user_TakeFailure(PLT_USER_DIALOG_BOX))
        return -1;
    // There is no resource to name, so the log gets template id 0.
    return Modal(hInstance, (const BYTE *)hDialogTemplate, kMemoryTemplateBound, hWndParent, lpDialogFunc, dwInitParam,
                 0);
}

namespace {
HWND Modeless(HINSTANCE instance, const BYTE *data, size_t size, HWND owner, DLGPROC proc, LPARAM param, WORD id)
{
    UsrTemplate t;
    std::string why;
    if (!user_ReadTemplate(data, size, &t, &why)) {
        user_LogEvent("bad-template", id, 0, why);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Unlike Modal, this neither disables the owner nor runs a loop. The caller gets the handle
    // and has to destroy the window itself.
    UsrWindowPtr dlg = MakeDialog(instance, t, owner, proc, param, false, id, &why);
    if (!dlg) {
        user_LogEvent("bad-template", id, 0, why);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return user_Handle(dlg);
}
}  // namespace

HWND user_CreateDialogFrom(HINSTANCE instance, const BYTE *data, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                           WORD templateId)
{
    return Modeless(instance, data, size, owner, proc, param, templateId);
}

HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam)
{
    if (user_TakeFailure(PLT_USER_DIALOG_BOX))
        return nullptr;
    size_t size = 0;
    const BYTE *data = FindTemplate(hInstance, lpTemplateName, &size);
    if (!data)
        return nullptr;
    return Modeless(hInstance, data, size, hWndParent, lpDialogFunc, dwInitParam, TemplateId(lpTemplateName));
}

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    if (user_TakeFailure(PLT_USER_DIALOG_BOX))
        return nullptr;
    return Modeless(hInstance, (const BYTE *)lpTemplate, kMemoryTemplateBound, hWndParent, lpDialogFunc, dwInitParam,
                    0);
}

BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult)
{
    UsrWindowPtr w = user_Find(hDlg);
    if (!w)
        return FALSE;
    UsrLock hold = user_Lock();
    if (!w->dialog) {
        SetLastError(ERROR_WINDOW_NOT_DIALOG);
        return FALSE;
    }
    // Only the record changes here; the window stays until Modal destroys it. A second call
    // replaces the result of the first.
    w->dialog->ended = true;
    w->dialog->result = nResult;
    return TRUE;
}

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    UsrWindowPtr w = user_Find(hDlg);
    if (!w || !lpRect)
        return FALSE;
    UsrLock hold = user_Lock();
    if (!w->dialog) {
        SetLastError(ERROR_WINDOW_NOT_DIALOG);
        return FALSE;
    }
    // These are the units MakeDialog used for the controls, so both scale alike. With a base of 6
    // by 13, a right edge of 50 becomes 75 and a bottom edge of 14 becomes 23.
    int bx = w->dialog->baseX, by = w->dialog->baseY;
    lpRect->left = MulDiv(lpRect->left, bx, 4);
    lpRect->right = MulDiv(lpRect->right, bx, 4);
    lpRect->top = MulDiv(lpRect->top, by, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, by, 8);
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits()
{
    // The width of 8 is in the low word and the height of 16 in the high word.
    return MAKELONG(8, 16);
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    UsrWindowPtr w = user_Find(hDlg);
    if (!w)
        return nullptr;
    UsrLock hold = user_Lock();
    // Only direct children are searched, and when several share an id the first in the children's
    // order wins.
    for (uint64_t c : w->children)
        if (UsrWindowPtr child = user_Peek(user_Handle(c)))
            if ((int)child->id == nIDDlgItem)
                return user_Handle(child);
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd)
{
    UsrWindowPtr w = user_Find(hWnd);
    if (!w)
        return 0;
    return (w->style & WS_CHILD) ? (int)w->id : 0;
}

LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(hDlg, nIDDlgItem);
    // A missing control gives 0, which the caller cannot tell from a control that answered 0.
    return c ? SendMessageW(c, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString)
{
    HWND c = GetDlgItem(hDlg, nIDDlgItem);
    return c ? SetWindowTextW(c, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax)
{
    HWND c = GetDlgItem(hDlg, nIDDlgItem);
    if (!c) {
        // The caller's buffer is emptied even when the control is missing, so it can be read as a
        // string.
        if (lpString && cchMax > 0)
            lpString[0] = 0;
        return 0;
    }
    return (UINT)GetWindowTextW(c, lpString, cchMax);
}

BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
    // The flag decides how the same bits are read: 0xFFFFFFFF is written as -1 when signed and as
    // 4294967295 otherwise.
    std::string digits = bSigned ? std::to_string((int)uValue) : std::to_string(uValue);
    std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL bSigned)
{
    // Failure is assumed until the whole text has been accepted. As 0 is also a valid number,
    // lpTranslated is the only way to tell them apart.
    if (lpTranslated)
        *lpTranslated = FALSE;
    WCHAR buffer[64];
    if (!GetDlgItem(hDlg, nIDDlgItem))
        return 0;
    GetDlgItemTextW(hDlg, nIDDlgItem, buffer, 64);
    const WCHAR *p = buffer;
    while (*p == u' ')
        ++p;
    bool negative = false;
    if (bSigned && *p == u'-') {
        negative = true;
        ++p;
    }
    if (*p < u'0' || *p > u'9')
        return 0;
    unsigned long long v = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        v = v * 10 + (unsigned)(*p - u'0');
        // The limit is tested after each digit, so v cannot overflow its 64 bits. The signed limit
        // is one above the largest int, to let -2147483648 through.
        if (v > (bSigned ? 0x80000000ull : 0xFFFFFFFFull))
            return 0;
    }
    while (*p == u' ')
        ++p;
    // Anything but spaces after the digits refuses the text, so "12a" fails. This is also where a
    // signed 2147483648 without its minus sign is turned down.
    if (*p || (bSigned && !negative && v > 0x7FFFFFFFull))
        return 0;
    if (lpTranslated)
        *lpTranslated = TRUE;
    // The negation is done in 64 bits, where 0x80000000 fits, and then narrowed: "-5" returns
    // 0xFFFFFFFB.
    return negative ? (UINT)(-(long long)v) : (UINT)v;
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    HWND c = GetDlgItem(hDlg, nIDButton);
    if (!c)
        return FALSE;
    SendMessageW(c, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    HWND c = GetDlgItem(hDlg, nIDButton);
    return c ? (UINT)SendMessageW(c, BM_GETCHECK, 0, 0) : 0;
}

BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    if (!user_Find(hDlg))
        return FALSE;
    // Both ends of the range are included and ids without a control are skipped. If nIDCheckButton
    // lies outside the range, every button in it is cleared.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (HWND c = GetDlgItem(hDlg, id))
            SendMessageW(c, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    UsrWindowPtr dlg = user_Find(hDlg);
    if (!dlg)
        return nullptr;
    std::vector<UsrWindowPtr> kids = Children(dlg);
    if (kids.empty())
        return nullptr;
    long n = (long)kids.size();
    // This stays -1 when hCtl is null or not a direct child, and the search then starts from one
    // end of the list.
    long at = -1;
    for (long i = 0; i < n; ++i)
        if (user_Handle(kids[(size_t)i]) == hCtl)
            at = i;
    for (long step = 1; step <= n; ++step) {
        // Adding n before the second remainder keeps the index from going negative: with 4
        // children, going back from 0 gives -1, then 3. The last step comes round to hCtl itself.
        long i = at < 0 ? (bPrevious ? n - step : step - 1) : ((at + (bPrevious ? -step : step)) % n + n) % n;
        const UsrWindowPtr &w = kids[(size_t)i];
        if (Eligible(w) && (w->style & WS_TABSTOP))
            return user_Handle(w);
    }
    return at >= 0 ? hCtl : nullptr;
}

HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    UsrWindowPtr dlg = user_Find(hDlg);
    if (!dlg)
        return nullptr;
    std::vector<UsrWindowPtr> kids = Children(dlg);
    long n = (long)kids.size(), at = -1;
    for (long i = 0; i < n; ++i)
        if (user_Handle(kids[(size_t)i]) == hCtl)
            at = i;
    if (at < 0)
        return n ? user_Handle(kids[0]) : nullptr;
    // The group: from the control with WS_GROUP at or before it to the one
    // before the next WS_GROUP.
    long first = at;
    // If no control before it has WS_GROUP, the group starts at the first child.
    while (first > 0 && !(kids[(size_t)first]->style & WS_GROUP))
        --first;
    // This index is one past the group's end. The search starts after the control itself, so its
    // own WS_GROUP does not end the group.
    long last = at + 1;
    while (last < n && !(kids[(size_t)last]->style & WS_GROUP))
        ++last;
    long size = last - first;
    for (long step = 1; step < size; ++step) {
        // The position wraps inside the group: with first 2, size 3 and the control at 4, the next
        // one is 2 + (2 + 1) % 3 = 2.
        long i = first + (((at - first) + (bPrevious ? -step : step)) % size + size) % size;
        if (Eligible(kids[(size_t)i]))
            return user_Handle(kids[(size_t)i]);
    }
    // A group of one, or one with no other visible and enabled control, gives back the control it
    // was asked about.
    return hCtl;
}
