// The HTML Help viewer, loaded once for the life of the module: the server the
// registry names for the viewer's class, else "hhctrl.ocx" from the system
// folder, and its help function by export number.
#include "engine/pge_sheets.h"

namespace {

// The help function of the viewer (HtmlHelpW), exported as number 15.
typedef HWND(WINAPI *HtmlHelpFunction)(HWND, LPCWSTR, UINT, DWORD_PTR);
const WORD kHtmlHelpExport = 15;
// Where the viewer's class names its server (default value, an ANSI path).
const char kHtmlHelpServerKey[] = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
const DWORD kServerPathBytes = 260;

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
