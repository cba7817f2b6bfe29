// Help of the pages: the HTML Help viewer, loaded once for the life of the
// module (the server the registry names for the viewer's class, else
// "hhctrl.ocx" from the system folder, and its help function by export
// number), the driver's registered help file and the context help of a page.
#include "engine/pge_sheets.h"

#include "utl_text.h"

#include <winspool.h>

namespace {

// The help function of the viewer (HtmlHelpW), exported as number 15.
typedef HWND(WINAPI *HtmlHelpFunction)(HWND, LPCWSTR, UINT, DWORD_PTR);
const WORD kHtmlHelpExport = 15;
// Where the viewer's class names its server (default value, an ANSI path).
const char kHtmlHelpServerKey[] = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
const DWORD kServerPathBytes = 260;

// HTML Help's command of a topic by its context id.
const UINT kHtmlHelpContext = 15;  // HH_HELP_CONTEXT

// Kept until the process ends.
HMODULE g_viewer = nullptr;
HtmlHelpFunction g_helpFunction = nullptr;
BOOL g_viewerFailed = FALSE;

// The viewer's server path from the registry into path (kServerPathBytes + 1
// bytes); FALSE when the key or its default value cannot be read.
BOOL ReadServerPath(char *path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kHtmlHelpServerKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0, size = kServerPathBytes;
    LSTATUS status = RegQueryValueExA(key, nullptr, nullptr, &type, (LPBYTE)path, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return FALSE;
    // A value of exactly 260 bytes may come without its terminator.
    path[size < kServerPathBytes ? size : kServerPathBytes] = '\0';
    return TRUE;
}

}  // namespace

// Calls the HTML Help function with the four arguments unchanged, loading the
// viewer on first use; does nothing once the viewer could not be found.
void pge_LoadHtmlHelp(HWND owner, LPCWSTR path, UINT command, DWORD_PTR data)
{
    if (!g_viewer) {
        if (g_viewerFailed)
            return;
        char server[kServerPathBytes + 1] = {};
        if (ReadServerPath(server))
            g_viewer = LoadLibraryA(server);
        if (!g_viewer)
            g_viewer = LoadLibraryA("hhctrl.ocx");
        if (!g_viewer) {
            g_viewerFailed = TRUE;
            return;
        }
    }
    if (!g_helpFunction) {
        g_helpFunction = (HtmlHelpFunction)(void *)GetProcAddress(g_viewer, MAKEINTRESOURCEA(kHtmlHelpExport));
        if (!g_helpFunction) {
            g_viewerFailed = TRUE;
            return;
        }
    }
    g_helpFunction(owner, path, command, data);
}

INT pge_GetHelpViewer(LPCWSTR path)
{
    const WCHAR *dot = nullptr;
    for (const WCHAR *p = path; p && *p; ++p)
        if (*p == TEXT('.'))
            dot = p;
    if (!dot)
        return PGE_HELP_NONE;
    if (lstrcmpW(dot, TEXT(".chm")) == 0)
        return PGE_HELP_HTML;
    if (lstrcmpW(dot, TEXT(".hlp")) == 0)
        return PGE_HELP_WINHELP;
    return PGE_HELP_NONE;
}

WCHAR *pge_GetDriverHelpFile(HANDLE printer)
{
    DRIVER_INFO_3W *info = (DRIVER_INFO_3W *)utl_GetPrinterDriverAlloc(printer, 3);
    if (!info)
        return nullptr;
    WCHAR *copy = nullptr;
    if (info->pHelpFile && info->pHelpFile[0]) {
        size_t bytes = ((size_t)lstrlenW(info->pHelpFile) + 1) * sizeof(WCHAR);
        copy = (WCHAR *)GlobalAlloc(GPTR, bytes);
        if (copy)
            CopyMemory(copy, info->pHelpFile, bytes);
    }
    GlobalFree(info);
    return copy;
}

DWORD pge_ShowContextHelp(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page)
{
    (void)wParam;
    if (message == WM_CONTEXTMENU || !window || page == PGE_NO_PAGE)
        return 1;
    const PageDescriptor *descriptor = pge_GetPageDescriptor(window, page);
    const WCHAR *path = pge_GetHelpPath(pge_GetSheetState(window));
    if (!descriptor || !path || !path[0])
        return 1;
    INT viewer = pge_GetHelpViewer(path);
    if (viewer == PGE_HELP_NONE)
        return 1;
    if (message == WM_NOTIFY && lParam && ((const NMHDR *)lParam)->code == PSN_HELP) {
        if (descriptor->helpId == 0)
            return 1;
        if (viewer == PGE_HELP_HTML)
            pge_LoadHtmlHelp(nullptr, path, kHtmlHelpContext, descriptor->helpId);
        else
            WinHelpW(window, path, HELP_CONTEXT, descriptor->helpId);
        return 1;
    }
    if (message != WM_HELP || !lParam || !descriptor->helpPairs)
        return 1;
    HWND control = (HWND)((const HELPINFO *)lParam)->hItemHandle;
    for (const INT *pair = descriptor->helpPairs; pair[0] != 0; pair += 2) {
        if (GetDlgItem(window, pair[0]) != control)
            continue;
        if (viewer == PGE_HELP_HTML)
            pge_LoadHtmlHelp(nullptr, path, kHtmlHelpContext, (DWORD_PTR)(DWORD)pair[1]);
        else
            WinHelpW(control, path, HELP_WM_HELP, (ULONG_PTR)descriptor->helpPairs);
        return 1;
    }
    return 1;
}
