// Property sheets: pages kept as copies of their PROPSHEETPAGEW records, and
// the modal sheet that shows them on its own frame (a dialog with a tab
// control, OK, Cancel, Apply and Help), answered by the desktop script as the
// showing of its first page's template. A page's dialog is made when the page
// is first shown. The frame tells the pages what the user does, in Windows'
// order:
//   tab change   PSN_KILLACTIVE to the page (a TRUE answer keeps it), then
//                PSN_SETACTIVE to the new page before it shows;
//   OK, Apply    PSN_KILLACTIVE to the current page, then PSN_APPLY (lParam
//                TRUE for OK) to each page that was made, in order, stopping
//                at one that answers PSNRET_INVALID (shown, if it was not) or
//                PSNRET_INVALID_NOCHANGEPAGE; no PSN_SETACTIVE follows Apply;
//   Cancel       PSN_QUERYCANCEL to the current page (TRUE keeps the sheet),
//                then PSN_RESET to each page that was made;
//   Help         PSN_HELP to the current page.
// PSM_CHANGED enables Apply, PSM_UNCHANGED from the last changed page disables
// it again; a successful Apply disables it.
#include "user/user_internal.h"
#include "user/user_template.h"

#include "plt/text.h"

#include <algorithm>
#include <cstring>
#include <set>

struct _PSP {
    uint32_t magic;
    std::vector<BYTE> record;  // the caller's dwSize bytes, at least a whole PROPSHEETPAGEW
    PROPSHEETPAGEW *Page()
    {
        return (PROPSHEETPAGEW *)record.data();
    }
};

namespace {

const uint32_t kPageMagic = 0x50535047;  // "GPSP"
const DWORD kMaxPageRecord = 0x10000;     // a page record with its caller's data

// The frame's layout in dialog units around the largest page.
const short kMargin = 4, kTabExtraX = 8, kTabExtraY = 22, kButtonWidth = 50, kButtonHeight = 14;

struct SheetPage {
    HPROPSHEETPAGE page = nullptr;
    HWND window = nullptr;
    bool made = false;
    std::u16string title;
    WORD templateId = 0;
    std::vector<BYTE> templ;  // the page's template, restyled as a child
};

struct Sheet {
    DWORD flags = 0;
    HWND frame = nullptr, tab = nullptr;
    std::vector<SheetPage> pages;
    int start = 0, cur = -1;
    bool saved = false;
    int restart = 0;
    std::set<HWND> changed;
};

bool ValidPage(HPROPSHEETPAGE h)
{
    return h && h->magic == kPageMagic;
}

std::u16string ResourceText(HINSTANCE instance, LPCWSTR text)
{
    if (!text)
        return u"";
    if (!IS_INTRESOURCE(text))
        return text;
    WCHAR buffer[256];
    int n = LoadStringW(instance, (UINT)(uintptr_t)text, buffer, 256);
    return std::u16string(buffer, (size_t)std::max(n, 0));
}

// The bytes of a page's template; false when there are none.
bool PageTemplate(const PROPSHEETPAGEW *psp, const BYTE **data, size_t *size)
{
    HRSRC found = FindResourceW((HMODULE)psp->hInstance, psp->pszTemplate, RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource((HMODULE)psp->hInstance, found) : nullptr;
    *data = loaded ? (const BYTE *)LockResource(loaded) : nullptr;
    *size = found ? SizeofResource((HMODULE)psp->hInstance, found) : 0;
    return *data != nullptr;
}

// Reads a page's template: its tab title, size and a copy restyled as a child
// of the frame (no caption or frame, hidden until shown).
bool ReadPage(SheetPage *out, short *cx, short *cy)
{
    PROPSHEETPAGEW *psp = out->page->Page();
    const BYTE *data = nullptr;
    size_t size = 0;
    UsrTemplate t;
    std::string why;
    WORD id = !(psp->dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(psp->pszTemplate)
                  ? (WORD)(uintptr_t)psp->pszTemplate
                  : 0;
    // Pages come from their module's resources: a template in memory
    // (PSP_DLGINDIRECT) has no size to copy it by, and no caller here uses one.
    if (psp->dwFlags & PSP_DLGINDIRECT)
        why = "a page template in memory is not supported";
    else if (!PageTemplate(psp, &data, &size))
        why = "no such page template";
    else if (!user_ReadTemplate(data, size, &t, &why) && why.empty())
        why = "the page template is damaged";
    if (!why.empty()) {
        user_LogEvent("bad-template", id, -1, why);
        return false;
    }
    out->templateId = id;
    out->title = (psp->dwFlags & PSP_USETITLE) ? ResourceText(psp->hInstance, psp->pszTitle) : t.title;
    *cx = t.cx;
    *cy = t.cy;
    out->templ.assign(data, data + size);
    size_t styleAt = t.extended ? 12 : 0;
    DWORD style = t.style;
    style &= ~(DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | WS_DISABLED);
    style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
    std::memcpy(out->templ.data() + styleAt, &style, sizeof style);
    return true;
}

LRESULT Notify(Sheet *s, int index, UINT code, LPARAM lParam)
{
    HWND page = s->pages[(size_t)index].window;
    if (!page || !IsWindow(page))
        return 0;
    PSHNOTIFY n{};
    n.hdr.hwndFrom = s->frame;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = lParam;
    return SendMessageW(page, WM_NOTIFY, 0, (LPARAM)&n);
}

// Makes a page's dialog the first time it is shown; false when it cannot be.
bool MakePage(Sheet *s, int index)
{
    SheetPage &p = s->pages[(size_t)index];
    if (p.made)
        return p.window != nullptr;
    PROPSHEETPAGEW *psp = p.page->Page();
    if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, PSPCB_CREATE, psp))
        return false;
    p.made = true;
    p.window = user_CreateDialogFrom(psp->hInstance, p.templ.data(), p.templ.size(), s->frame, psp->pfnDlgProc,
                                     (LPARAM)psp, p.templateId);
    if (!p.window)
        return false;
    // The page fills the tab control's display area.
    RECT r{};
    GetWindowRect(s->tab, &r);
    POINT corner{r.left, r.top}, end{r.right, r.bottom};
    ScreenToClient(s->frame, &corner);
    ScreenToClient(s->frame, &end);
    RECT area{corner.x, corner.y, end.x, end.y};
    SendMessageW(s->tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&area);
    SetWindowPos(p.window, nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void ShowHelp(Sheet *s, int index)
{
    HWND help = GetDlgItem(s->frame, IDHELP);
    if (help)
        EnableWindow(help, (s->pages[(size_t)index].page->Page()->dwFlags & PSP_HASHELP) != 0);
}

// Shows a page (made when needed) after telling it PSN_SETACTIVE; the page
// shown before is hidden. False when the page cannot be made.
bool Activate(Sheet *s, int index)
{
    if (!MakePage(s, index))
        return false;
    Notify(s, index, PSN_SETACTIVE, 0);
    if (s->cur >= 0 && s->cur != index && s->pages[(size_t)s->cur].window)
        ShowWindow(s->pages[(size_t)s->cur].window, SW_HIDE);
    s->cur = index;
    ShowWindow(s->pages[(size_t)index].window, SW_SHOW);
    SendMessageW(s->tab, TCM_SETCURSEL, (WPARAM)index, 0);
    ShowHelp(s, index);
    if (HWND first = GetNextDlgTabItem(s->pages[(size_t)index].window, nullptr, FALSE))
        SetFocus(first);
    return true;
}

// Leaves the current page for another: false when the current page keeps
// the sheet on it.
bool ChangePage(Sheet *s, int index)
{
    if (index < 0 || index >= (int)s->pages.size())
        return false;
    if (index == s->cur)
        return true;
    if (s->cur >= 0 && Notify(s, s->cur, PSN_KILLACTIVE, 0))
        return false;
    int old = s->cur;
    if (!Activate(s, index)) {
        SendMessageW(s->tab, TCM_SETCURSEL, (WPARAM)old, 0);
        return false;
    }
    return true;
}

void SetApply(Sheet *s, bool enabled)
{
    if (HWND apply = GetDlgItem(s->frame, PLT_SHEET_APPLY_ID))
        EnableWindow(apply, enabled);
}

// OK (ok TRUE) or Apply: true when every made page applied.
bool ApplyAll(Sheet *s, bool ok)
{
    if (s->cur >= 0 && Notify(s, s->cur, PSN_KILLACTIVE, 0))
        return false;
    for (int i = 0; i < (int)s->pages.size(); ++i) {
        if (!s->pages[(size_t)i].window)
            continue;
        LRESULT r = Notify(s, i, PSN_APPLY, ok ? TRUE : FALSE);
        if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
            if (r == PSNRET_INVALID && i != s->cur)
                Activate(s, i);
            return false;
        }
    }
    s->saved = true;
    s->changed.clear();
    SetApply(s, false);
    return true;
}

INT_PTR Answer(HWND frame, LRESULT value)
{
    SetWindowLongPtrW(frame, DWLP_MSGRESULT, value);
    return TRUE;
}

INT_PTR Result(const Sheet *s)
{
    return s->saved ? (s->restart ? s->restart : 1) : 0;
}

INT_PTR CALLBACK FrameProc(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Sheet *s = (Sheet *)GetWindowLongPtrW(frame, DWLP_USER);
    if (msg == WM_INITDIALOG) {
        s = (Sheet *)lParam;
        SetWindowLongPtrW(frame, DWLP_USER, (LONG_PTR)s);
        s->frame = frame;
        s->tab = GetDlgItem(frame, PLT_SHEET_TAB_ID);
        for (size_t i = 0; i < s->pages.size(); ++i) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = s->pages[i].title.data();
            SendMessageW(s->tab, TCM_INSERTITEMW, i, (LPARAM)&item);
        }
        if (!Activate(s, s->start) && (s->start == 0 || !Activate(s, 0)))
            EndDialog(frame, -1);
        return FALSE;
    }
    if (!s)
        return FALSE;
    switch (msg) {
    case WM_NOTIFY: {
        const NMHDR *h = (const NMHDR *)lParam;
        if (!h || h->hwndFrom != s->tab)
            return FALSE;
        if (h->code == TCN_SELCHANGING)
            return Answer(frame, s->cur >= 0 && Notify(s, s->cur, PSN_KILLACTIVE, 0) ? TRUE : FALSE);
        if (h->code == TCN_SELCHANGE) {
            int index = (int)SendMessageW(s->tab, TCM_GETCURSEL, 0, 0);
            int old = s->cur;
            if (index != old && !Activate(s, index))
                SendMessageW(s->tab, TCM_SETCURSEL, (WPARAM)old, 0);
            return Answer(frame, 0);
        }
        return FALSE;
    }
    case WM_COMMAND: {
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            if (ApplyAll(s, true))
                EndDialog(frame, Result(s));
            return TRUE;
        case PLT_SHEET_APPLY_ID: ApplyAll(s, false); return TRUE;
        case IDCANCEL:
            if (s->cur >= 0 && Notify(s, s->cur, PSN_QUERYCANCEL, 0))
                return TRUE;
            for (int i = 0; i < (int)s->pages.size(); ++i)
                Notify(s, i, PSN_RESET, 0);
            EndDialog(frame, Result(s));
            return TRUE;
        case IDHELP:
            if (s->cur >= 0)
                Notify(s, s->cur, PSN_HELP, 0);
            return TRUE;
        }
        return FALSE;
    }
    case PSM_CHANGED:
        s->changed.insert((HWND)wParam);
        SetApply(s, true);
        return Answer(frame, 0);
    case PSM_UNCHANGED:
        s->changed.erase((HWND)wParam);
        if (s->changed.empty())
            SetApply(s, false);
        return Answer(frame, 0);
    case PSM_SETCURSEL: {
        int index = (int)wParam;
        if (lParam)
            for (size_t i = 0; i < s->pages.size(); ++i)
                if (s->pages[i].page == (HPROPSHEETPAGE)lParam)
                    index = (int)i;
        return Answer(frame, ChangePage(s, index));
    }
    case PSM_GETTABCONTROL: return Answer(frame, (LRESULT)s->tab);
    case PSM_GETCURRENTPAGEHWND: return Answer(frame, s->cur >= 0 ? (LRESULT)s->pages[(size_t)s->cur].window : 0);
    case PSM_REBOOTSYSTEM: s->restart = ID_PSREBOOTSYSTEM; return Answer(frame, 0);
    case PSM_RESTARTWINDOWS:
        if (s->restart != ID_PSREBOOTSYSTEM)
            s->restart = ID_PSRESTARTWINDOWS;
        return Answer(frame, 0);
    case PSM_QUERYSIBLINGS:
        for (const SheetPage &p : s->pages)
            if (p.window)
                if (LRESULT r = SendMessageW(p.window, PSM_QUERYSIBLINGS, wParam, lParam))
                    return Answer(frame, r);
        return Answer(frame, 0);
    case PSM_PRESSBUTTON: {
        static const int kButtons[] = {0, 0, 0, IDOK, PLT_SHEET_APPLY_ID, IDCANCEL, IDHELP};
        int id = wParam < 7 ? kButtons[wParam] : 0;
        HWND button = id ? GetDlgItem(frame, id) : nullptr;
        if (button && IsWindowEnabled(button))
            PostMessageW(frame, WM_COMMAND, MAKELONG(id, BN_CLICKED), (LPARAM)button);
        return Answer(frame, 0);
    }
    case PSM_SETTITLEW: {
        std::u16string title = ResourceText(nullptr, (LPCWSTR)lParam);
        if (wParam & PSH_PROPTITLE)
            title += u" Properties";
        SetWindowTextW(frame, title.c_str());
        return Answer(frame, 0);
    }
    }
    return FALSE;
}

// The frame's template: the tab control over the largest page, the buttons
// in a row below it, right-aligned.
std::vector<BYTE> FrameTemplate(const Sheet &s, const std::u16string &caption, short cx, short cy, bool help)
{
    PltDialogLayout f;
    f.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_CONTEXTHELP | DS_CENTER;
    f.caption = caption;
    f.face = u"MS Shell Dlg";
    f.pointSize = 8;
    f.cx = (short)(cx + kTabExtraX + 2 * kMargin);
    f.cy = (short)(cy + kTabExtraY + 3 * kMargin + kButtonHeight);
    PltDialogControl tab;
    tab.cls = WC_TABCONTROLW;
    tab.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS;
    tab.id = PLT_SHEET_TAB_ID;
    tab.x = kMargin;
    tab.y = kMargin;
    tab.cx = (short)(cx + kTabExtraX);
    tab.cy = (short)(cy + kTabExtraY);
    f.controls.push_back(tab);
    struct Button {
        int id;
        const char16_t *text;
        bool shown;
    } buttons[] = {{IDOK, u"OK", true},
                   {IDCANCEL, u"Cancel", true},
                   {PLT_SHEET_APPLY_ID, u"&Apply", !(s.flags & PSH_NOAPPLYNOW)},
                   {IDHELP, u"Help", help}};
    int shown = 0;
    for (const Button &b : buttons)
        shown += b.shown;
    short x = (short)(f.cx - kMargin - shown * (kButtonWidth + kMargin) + kMargin);
    for (const Button &b : buttons) {
        if (!b.shown)
            continue;
        PltDialogControl c;
        c.cls = u"Button";
        c.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                  (b.id == PLT_SHEET_APPLY_ID ? WS_DISABLED : 0);
        c.id = (WORD)b.id;
        c.text = b.text;
        c.x = x;
        c.y = (short)(tab.y + tab.cy + kMargin);
        c.cx = kButtonWidth;
        c.cy = kButtonHeight;
        f.controls.push_back(c);
        x = (short)(x + kButtonWidth + kMargin);
    }
    return plt_WriteDialogTemplate(f);
}

}  // namespace

HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer)
{
    const PROPSHEETPAGEW *psp = constPropSheetPagePointer;
    if (user_TakeFailure(PLT_USER_CREATE_PAGE))
        return nullptr;
    // A size past any page record and its caller's data is refused, not copied.
    if (!psp || psp->dwSize < PROPSHEETPAGEW_V1_SIZE || psp->dwSize > kMaxPageRecord) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The whole record the caller gave is kept, its own data after the
    // page's fields included, and handed to the page as WM_INITDIALOG's lParam.
    HPROPSHEETPAGE h = new _PSP{kPageMagic, {}};
    h->record.assign(std::max((size_t)psp->dwSize, sizeof(PROPSHEETPAGEW)), 0);
    std::memcpy(h->record.data(), psp, psp->dwSize);
    PROPSHEETPAGEW *copy = h->Page();
    if ((copy->dwFlags & PSP_USECALLBACK) && copy->pfnCallback)
        copy->pfnCallback(nullptr, PSPCB_ADDREF, copy);
    return h;
}

BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE page)
{
    if (!ValidPage(page)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PROPSHEETPAGEW *copy = page->Page();
    if ((copy->dwFlags & PSP_USECALLBACK) && copy->pfnCallback)
        copy->pfnCallback(nullptr, PSPCB_RELEASE, copy);
    page->magic = 0;
    delete page;
    return TRUE;
}

INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW header)
{
    if (!header || header->dwSize < PROPSHEETHEADERW_V1_SIZE || header->nPages == 0 ||
        (header->dwFlags & (PSH_WIZARD | PSH_MODELESS)) || !header->ppsp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (user_TakeFailure(PLT_USER_PROPERTY_SHEET)) {
        // As Windows, the sheet's pages go with the failed sheet.
        if (!(header->dwFlags & PSH_PROPSHEETPAGE))
            for (UINT i = 0; i < header->nPages; ++i)
                if (ValidPage(header->phpage[i]))
                    DestroyPropertySheetPage(header->phpage[i]);
        return -1;
    }
    Sheet s;
    s.flags = header->dwFlags;
    // Pages from records are made here; either way the sheet destroys every
    // page when it closes, as Windows does.
    const BYTE *at = (const BYTE *)header->ppsp;
    for (UINT i = 0; i < header->nPages; ++i) {
        SheetPage p;
        if (header->dwFlags & PSH_PROPSHEETPAGE) {
            const PROPSHEETPAGEW *psp = (const PROPSHEETPAGEW *)at;
            p.page = CreatePropertySheetPageW(psp);
            if (!p.page) {
                // The next record lies dwSize bytes on: after a bad size there is none to read.
                user_LogEvent("bad-template", 0, -1, "page record " + std::to_string(i) + " has a bad size");
                s.pages.push_back(p);
                break;
            }
            at += psp->dwSize;
        } else {
            p.page = ValidPage(header->phpage[i]) ? header->phpage[i] : nullptr;
        }
        s.pages.push_back(p);
    }
    short cx = 0, cy = 0;
    bool help = (header->dwFlags & PSH_HASHELP) != 0, ok = true;
    for (SheetPage &p : s.pages) {
        short pcx = 0, pcy = 0;
        if (!p.page || !ReadPage(&p, &pcx, &pcy)) {
            ok = false;
            continue;
        }
        cx = std::max(cx, pcx);
        cy = std::max(cy, pcy);
        help = help || (p.page->Page()->dwFlags & PSP_HASHELP);
    }
    INT_PTR result = -1;
    if (ok) {
        if (header->dwFlags & PSH_USEPSTARTPAGE) {
            std::u16string wanted = ResourceText(header->hInstance, header->pStartPage);
            for (size_t i = 0; i < s.pages.size(); ++i)
                if (s.pages[i].title == wanted)
                    s.start = (int)i;
        } else if (header->nStartPage < s.pages.size()) {
            s.start = (int)header->nStartPage;
        }
        std::u16string caption = ResourceText(header->hInstance, header->pszCaption);
        if (header->dwFlags & PSH_PROPTITLE)
            caption += u" Properties";
        std::vector<BYTE> frame = FrameTemplate(s, caption, cx, cy, help);
        result = user_ModalIndirect(header->hInstance, frame.data(), frame.size(), header->hwndParent, FrameProc,
                                    (LPARAM)&s, s.pages[0].templateId);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    for (SheetPage &p : s.pages)
        if (p.page)
            DestroyPropertySheetPage(p.page);
    return result;
}
