// Stand-in of the HTML Help viewer "hhctrl.ocx": its help function, found by
// number as Windows' callers find it (14 the ANSI form, 15 the wide one),
// records its four arguments in the desktop's calls ("htmlhelp",
// plt/desktop.h) and shows nothing.
#include <windows.h>

#include <plt/desktop.h>
#include <plt/files.h>

namespace {

// HTML Help commands whose data is a list of control and help id pairs.
const UINT kTpHelpContextMenu = 0x0010;  // HH_TP_HELP_CONTEXTMENU
const UINT kTpHelpWmHelp = 0x0011;       // HH_TP_HELP_WM_HELP

HWND hhc_Record(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    plt_RecordHelpCall("htmlhelp", caller, file, command, data,
                       command == kTpHelpContextMenu || command == kTpHelpWmHelp, 0);
    return nullptr;  // no help window is made
}

} // namespace

extern "C" __declspec(dllexport) HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    return hhc_Record(caller, file, command, data);
}

extern "C" __declspec(dllexport) HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data)
{
    std::u16string wide;
    if (file) {
        int n = MultiByteToWideChar(CP_ACP, 0, file, -1, nullptr, 0);
        wide.resize(n > 0 ? (size_t)n : 1);
        MultiByteToWideChar(CP_ACP, 0, file, -1, wide.data(), n);
    }
    return hhc_Record(caller, file ? wide.c_str() : nullptr, command, data);
}

// The viewer's numbered exports, as its export table numbers them.
extern "C" __declspec(dllexport) const PltNumberedExport plt_NumberedExports[] = {
    {14, "HtmlHelpA"},
    {15, "HtmlHelpW"},
    {0, nullptr},
};
