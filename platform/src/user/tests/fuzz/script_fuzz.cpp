// Fuzz target of the desktop script reader: arbitrary text as the root's
// script, then the sample dialog of every control kind shown from a module.
// Every line is taken or passed over, every showing ends (IDOK, IDCANCEL or
// what a control's command made of it), and no window is left.
#include "windows.h"

#include "commdlg.h"

#include "../user_dialog_testing.h"
#include "plt/desktop.h"
#include "plt/root.h"
#include "res_file.h"
#include "root_fixture.h"

#include <cstdlib>
#include <fstream>

namespace {

std::string g_root;
HMODULE g_module = nullptr;

INT_PTR CALLBACK Closes(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dlg, LOWORD(wParam));
    return msg == WM_INITDIALOG;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_module) {
        g_root = brtest::MakeFreshRoot();
        brtest::Bytes bytes = brtest::ResourceFile({{5, 100, 0, plt_WriteDialogTemplate(brtest::SampleDialog())}});
        std::ofstream(g_root + "/drives/c/Windows/System32/sample.dll", std::ios::binary)
            .write((const char *)bytes.data(), (std::streamsize)bytes.size());
        g_module = LoadLibraryExW(u"C:\\Windows\\System32\\sample.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!g_module)
            std::abort();
    }
    std::string text((const char *)data, size);
    std::ofstream(g_root + "/user/script", std::ios::binary | std::ios::trunc)
        .write(text.data(), (std::streamsize)size);
    plt_CheckDesktopScript(text);
    size_t before = plt_WindowCount();
    // Two showings, so that lines left by the first meet the second.
    for (int i = 0; i < 2; ++i) {
        INT_PTR answer = DialogBoxParamW((HINSTANCE)g_module, MAKEINTRESOURCEW(100), nullptr, Closes, 0);
        if (answer == -1)
            std::abort();
    }
    MessageBoxW(nullptr, u"text", u"caption", MB_YESNOCANCEL);
    // A file and a colour dialog take what is left of their kinds.
    WCHAR file[32] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = 32;
    ofn.lpstrDefExt = u"icc";
    ofn.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    GetSaveFileNameW(&ofn);
    COLORREF custom[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.lpCustColors = custom;
    ChooseColorW(&cc);
    if (plt_WindowCount() != before)
        std::abort();
    plt_ClearDesktopLog();
    return 0;
}

extern "C" int BrennaFuzzWriteSeeds(const char *dir)
{
    const char *seeds[][2] = {
        {"ok", "dialog 100\nok\n"},
        {"every_action", "dialog 100\ntype 1001 Name\ntab\ntype 1002 secret\ncheck 1003\ncheck 1005\nclick 1004\n"
                         "select 1007 #0\ndblclick 1007 #0\nselect 1008 #0\nkey down\nspin 1009 up\nspin 1009 down\n"
                         "drag 1011 40\nkey space\ncommand 1012 0\nenter\n"},
        {"nested_and_box", "dialog 100\nclick 1012\nbox yes\ndialog 100\nescape\ncancel\nbox no\n"},
        {"bad_lines", "dialog 100\nclick\nselect 1007\nfly away\nspin 1009 sideways\n# comment\n#- taken\nok\n"},
        {"help_and_dialogs", "dialog 100\nhelp 1003\ncontext 1007\ndblclick 1012 3,4 left+right+shift+ctrl\n"
                             "dblclick 1013 -2,1 6\nok\ndialog 100\ncancel\nfile C:\\Windows\\a long name\n"
                             "colour 10ff20\n"},
    };
    for (const auto &s : seeds)
        std::ofstream(std::string(dir) + "/" + s[0], std::ios::binary) << s[1];
    return 1;
}
