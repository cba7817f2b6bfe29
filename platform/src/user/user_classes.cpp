// The built-in window classes, registered once by the first copy of the layer
// so that their procedures never unload with a module.
#include "usr_internal.h"

void usr_RegisterBuiltins(UsrShared &s)
{
    struct Builtin {
        const char16_t *name;
        WNDPROC proc;
        int kind;
        int extra;
        ATOM atom;
    };
    const Builtin builtins[] = {
        {u"#32770", usr_DialogProc, USR_KIND_DIALOG, DLGWINDOWEXTRA, 0x8002},
        {u"Button", usr_ButtonProc, USR_KIND_BUTTON, 0, 0},
        {u"Edit", usr_EditProc, USR_KIND_EDIT, 0, 0},
        {u"Static", usr_StaticProc, USR_KIND_STATIC, 0, 0},
        {u"ListBox", usr_ListBoxProc, USR_KIND_LISTBOX, 0, 0},
        {u"ComboBox", usr_ComboBoxProc, USR_KIND_COMBOBOX, 0, 0},
        {u"ScrollBar", usr_ScrollBarProc, USR_KIND_SCROLLBAR, 0, 0},
        {u"msctls_trackbar32", usr_TrackbarProc, USR_KIND_TRACKBAR, 0, 0},
        {u"msctls_updown32", usr_UpDownProc, USR_KIND_UPDOWN, 0, 0},
    };
    for (const Builtin &b : builtins) {
        UsrClass c;
        c.name = b.name;
        c.proc = b.proc;
        c.kind = b.kind;
        c.wndExtra = b.extra;
        c.style = CS_GLOBALCLASS | CS_DBLCLKS;
        c.atom = b.atom ? b.atom : s.nextAtom++;
        s.classes.push_back(c);
    }
}
