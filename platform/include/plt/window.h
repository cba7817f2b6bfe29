// Control and test interface of the windows: tests make and destroy the
// windows whose existence the system code asks about with IsWindow. The
// windows live in the system root (<root>/user/windows), one line each.
#pragma once

#include "win_base.h"

// Makes a window with that parent (null: a top-level window) and module
// instance; answers its handle, or null without a root or with a parent that
// is no window. Handles grow from 0x10010 in steps of 16 and are never reused.
HWND plt_CreateTestWindow(HWND parent, HINSTANCE instance);
// Destroys a window and every window below it; false when it is no window.
bool plt_DestroyTestWindow(HWND window);
// Gives an existing window another module instance (a handle now held by
// another program's window); false when it is no window.
bool plt_SetTestWindowInstance(HWND window, HINSTANCE instance);
