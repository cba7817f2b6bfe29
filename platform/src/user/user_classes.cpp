// The built-in window classes, registered once by the first copy of the layer
// so that their procedures never unload with a module.
#include "user_internal.h"

#include "comctl/comctl_classes.h"

// Fills the shared class list with the built-in window classes, tying each name to its window
// procedure, control kind and extra bytes. Rows are appended without a look for existing ones, so
// a second call on the same shared state would list every class twice.
void user_RegisterBuiltins(UsrShared &s)
{
    struct Builtin {
        const char16_t *name;
        WNDPROC proc;
        int kind;
        int extra;
        ATOM atom;
    };
    const Builtin builtins[] = {
        {u"#32770", user_DialogProc, USR_KIND_DIALOG, DLGWINDOWEXTRA, 0x8002},
        {u"Button", user_ButtonProc, USR_KIND_BUTTON, 0, 0},
        {u"Edit", user_EditProc, USR_KIND_EDIT, 0, 0},
        {u"Static", user_StaticProc, USR_KIND_STATIC, 0, 0},
        {u"ListBox", user_ListBoxProc, USR_KIND_LISTBOX, 0, 0},
        {u"ComboBox", user_ComboBoxProc, USR_KIND_COMBOBOX, 0, 0},
        {u"ScrollBar", user_ScrollBarProc, USR_KIND_SCROLLBAR, 0, 0},
        {u"msctls_trackbar32", user_TrackbarProc, USR_KIND_TRACKBAR, 0, 0},
        {u"msctls_updown32", user_UpDownProc, USR_KIND_UPDOWN, 0, 0},
        {u"SysTabControl32", comctl_TabProc, USR_KIND_TAB, 0, 0},
        {u"tooltips_class32", comctl_TooltipProc, USR_KIND_TOOLTIP, 0, 0},
        {u"SysTreeView32", comctl_TreeProc, USR_KIND_TREE, 0, 0},
    };
    for (const Builtin &b : builtins) {
        UsrClass c;
        c.name = b.name;
        c.proc = b.proc;
        c.kind = b.kind;
        c.wndExtra = b.extra;
        c.style = CS_GLOBALCLASS | CS_DBLCLKS;
        // The dialog class has a fixed atom that matches its name, since 32770 is 0x8002; a row
        // with atom 0 takes the next number from the shared counter.
        c.atom = b.atom ? b.atom : s.nextAtom++;
        s.classes.push_back(c);
    }
}
