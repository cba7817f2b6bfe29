// The window procedures of comctl32's controls that this stand-in has (tab
// control, tooltips, tree view): the user layer registers them among its
// built-in classes, so that they belong to the first copy and never unload.
#pragma once

#include "windows.h"

LRESULT CALLBACK comctl_TabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comctl_TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comctl_TreeProc(HWND, UINT, WPARAM, LPARAM);

struct UsrControl;
// Where a tab control's tab stands in its client area: laid left to right from
// the corner, each as wide as its text at six pixels a character and twelve
// more, twenty pixels high. The painter and the click test share it.
RECT comctl_TabRect(const UsrControl &control, int index);
