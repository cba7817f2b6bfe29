// Stand-ins for the apply, reset and warning slot handlers until their own
// file serves them: each checks nothing and lets the dialog manager do the
// default. This file goes when those handlers arrive.
#include "engine/pge_dispatch.h"

INT_PTR pge_OnApply(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    (void)window, (void)message, (void)wParam, (void)lParam, (void)page, (void)call;
    return 0;
}

INT_PTR pge_OnReset(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    (void)window, (void)message, (void)wParam, (void)lParam, (void)page, (void)call;
    return 0;
}

INT_PTR pge_OnEraseBackground(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    (void)window, (void)message, (void)wParam, (void)lParam, (void)page, (void)call;
    return 0;
}

INT_PTR pge_OnShowWarnings(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    (void)window, (void)message, (void)wParam, (void)lParam, (void)page, (void)call;
    return 0;
}
