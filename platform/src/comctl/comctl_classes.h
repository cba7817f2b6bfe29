// The window procedures of comctl32's controls that this stand-in has (tab
// control, tooltips, tree view): the user layer registers them among its
// built-in classes, so that they belong to the first copy and never unload.
#pragma once

#include "windows.h"

LRESULT CALLBACK comctl_TabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comctl_TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comctl_TreeProc(HWND, UINT, WPARAM, LPARAM);
