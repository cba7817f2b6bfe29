// Fuzz target of the dialog template reader: arbitrary bytes as a module's
// RT_DIALOG resource, shown with DialogBoxParamW without a script. A damaged
// template must answer -1 and leave no window; a sound one is made, answered
// IDCANCEL as unscripted, and destroyed.
#include "windows.h"

#include "../user_dialog_testing.h"
#include "plt/desktop.h"
#include "plt/root.h"
#include "res_file.h"
#include "root_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Packs each input into a resource file, writes it as a DLL below a test root, loads that as data
// and shows its dialog 100. It aborts when the load fails, when the answer is neither -1 nor
// IDCANCEL, or when the window count has changed. The first run makes the root and keeps it in
// g_root for later ones, while the module and the desktop log are given up after each run.
// BrennaFuzzWriteSeeds writes the starting inputs: three whole templates and one cut in half.
std::string g_root;

INT_PTR CALLBACK Closes(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dlg, LOWORD(wParam));
    // TRUE for WM_INITDIALOG leaves the first focus to the dialog manager.
    return msg == WM_INITDIALOG;
}

void WriteSeed(const char *dir, const char *name, const std::vector<BYTE> &bytes)
{
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
        .write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (g_root.empty()) {
        g_root = brtest::MakeFreshRoot();
        if (g_root.empty())
            std::abort();
    }
    static int round = 0;
    // The name goes fuzz0.dll, fuzz1.dll, fuzz0.dll, so no run loads the name used just before it
    // and the root holds at most two of these files.
    std::string name = "fuzz" + std::to_string(round++ % 2) + ".dll";
    // The 100 must match the id that DialogBoxParamW asks for below.
    brtest::Bytes bytes = brtest::ResourceFile({{5, 100, 0, brtest::Bytes(data, data + size)}});
    std::ofstream(g_root + "/drives/c/Windows/System32/" + name, std::ios::binary)
        .write((const char *)bytes.data(), (std::streamsize)bytes.size());
    std::u16string path = u"C:\\Windows\\System32\\";
    for (char c : name)
        path += (char16_t)c;
    HMODULE module = LoadLibraryExW((LPCWSTR)path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        std::abort();
    size_t before = plt_WindowCount();
    INT_PTR answer = DialogBoxParamW((HINSTANCE)module, MAKEINTRESOURCEW(100), nullptr, Closes, 0);
    if (answer != -1 && answer != IDCANCEL)
        std::abort();
    if (plt_WindowCount() != before)
        std::abort();
    FreeLibrary(module);
    plt_ClearDesktopLog();
    return 0;
}

extern "C" int BrennaFuzzWriteSeeds(const char *dir)
{
    PltDialogLayout sample = brtest::SampleDialog();
    WriteSeed(dir, "sample", plt_WriteDialogTemplate(sample));
    sample.pointSize = 0;
    WriteSeed(dir, "no_font", plt_WriteDialogTemplate(sample));
    PltDialogLayout one;
    one.style = WS_POPUP | WS_CAPTION;
    one.cx = 50;
    one.cy = 20;
    one.controls = {brtest::Control(u"Static", 5, SS_ICON, 1, 1, 10, 10)};
    one.controls[0].textId = 300;
    WriteSeed(dir, "icon", plt_WriteDialogTemplate(one));
    std::vector<BYTE> cut = plt_WriteDialogTemplate(brtest::SampleDialog());
    cut.resize(cut.size() / 2);
    WriteSeed(dir, "cut", cut);
    return 1;
}
