// The user interface: message boxes and debugger output. Modal loops never
// run here: a message box answers from a script that the test or the command
// line supplies (plt/user.h) and every box is logged in the system root.
#pragma once
#include "win_base.h"

// Message box buttons (MB_TYPEMASK).
#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_CANCELTRYCONTINUE 0x00000006
// Icons (MB_ICONMASK).
#define MB_ICONHAND 0x00000010
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONASTERISK 0x00000040
#define MB_USERICON 0x00000080
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
// Default button (MB_DEFMASK).
#define MB_DEFBUTTON1 0x00000000
#define MB_DEFBUTTON2 0x00000100
#define MB_DEFBUTTON3 0x00000200
#define MB_DEFBUTTON4 0x00000300
// Modality (MB_MODEMASK) and the rest.
#define MB_APPLMODAL 0x00000000
#define MB_SYSTEMMODAL 0x00001000
#define MB_TASKMODAL 0x00002000
#define MB_HELP 0x00004000
#define MB_NOFOCUS 0x00008000
#define MB_SETFOREGROUND 0x00010000
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000
#define MB_TOPMOST 0x00040000
#define MB_RIGHT 0x00080000
#define MB_RTLREADING 0x00100000
#define MB_SERVICE_NOTIFICATION 0x00200000
#define MB_TYPEMASK 0x0000000F
#define MB_ICONMASK 0x000000F0
#define MB_DEFMASK 0x00000F00
#define MB_MODEMASK 0x00003000
#define MB_MISCMASK 0x0000C000

// Dialog and message box answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#define IDTIMEOUT 32000

#ifndef ERROR_INVALID_MSGBOX_STYLE
#define ERROR_INVALID_MSGBOX_STYLE 1438
#endif

// Shows a message box owned by hWnd (any value, null too) and answers the
// button chosen: the next scripted answer, else the box's default button
// (MB_DEFBUTTONn, the first one when the box has fewer). A button set beyond
// MB_CANCELTRYCONTINUE answers 0 with ERROR_INVALID_MSGBOX_STYLE.
int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
int WINAPI MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD wLanguageId);

// Sends a text to the debugger: recorded in the debug-output log of the root.
void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
// The narrow form, its text in the ANSI code page.
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);

#define MessageBox MessageBoxW
#define MessageBoxEx MessageBoxExW
#define OutputDebugString OutputDebugStringW

// ---- Windows ----
// No window is ever drawn here: windows are records in the system root that
// tests and the command line make with plt_CreateTestWindow (plt/window.h), so
// that every module's copy of this layer sees the same ones. A handle names
// one window for good: handles are never used again once it is destroyed.

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400
#endif
#ifndef ERROR_INVALID_INDEX
#define ERROR_INVALID_INDEX 1413
#endif

// TRUE when hWnd names a window that exists now.
BOOL WINAPI IsWindow(HWND hWnd);
// The active window of the calling thread's message queue; null while none is
// active (this stand-in activates no window).
HWND WINAPI GetActiveWindow();
// The parent (or owner) of a window; null for a top-level window, and null
// with ERROR_INVALID_WINDOW_HANDLE for a handle that names no window.
HWND WINAPI GetParent(HWND hWnd);
// A window's field: GWLP_HINSTANCE (its module instance) and GWLP_HWNDPARENT;
// 0 with ERROR_INVALID_WINDOW_HANDLE for no window, ERROR_INVALID_INDEX for
// another index.
LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);

#define GetWindowLongPtr GetWindowLongPtrW

// ---- drawing text in a rectangle (gdi_dc_text.cpp) ----
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
// Draws text in the rectangle with the selected font: lines broken at line
// feeds (one line with DT_SINGLELINE, placed by DT_VCENTER / DT_BOTTOM) and,
// with DT_WORDBREAK, between words where a word would pass the rectangle's
// right edge (the spaces at a break dropped; a longer word alone), each
// placed by DT_CENTER / DT_RIGHT, "&" marking the next character (and "&&"
// giving "&") unless DT_NOPREFIX, cut to the rectangle unless DT_NOCLIP. With
// DT_CALCRECT nothing is drawn: the rectangle's right and bottom edges are set
// to what the text needs. Answers the height of the text (0 on failure); a
// count of -1 takes the string up to its terminator.
int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);

// ---- the desktop window's device context (eng_fontobj.cpp) ----
// The desktop window, whose context serves font enumeration; it draws nothing.
HWND WINAPI GetDesktopWindow();
// A device context of the window (only the desktop window has one here), to be
// given back with ReleaseDC; NULL for another window.
HDC WINAPI GetDC(HWND hWnd);
// Gives back a context of GetDC: 1, or 0 for one that is not out.
int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
