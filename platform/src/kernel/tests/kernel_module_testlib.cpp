// A small module for the loader's tests. It carries its own copy of the
// platform library, as the driver modules do, logs its DllMain calls to
// "testmod.log" in the system root and answers its own handle and path.
#include <windows.h>

#include "plt/files.h"
#include "plt/gdihost.h"
#include "plt/root.h"

#include <cstdio>
#include <string>

namespace {

int g_value = 41;

void Log(const char *what, HMODULE module)
{
    std::string path = plt_RootDir() + "/testmod.log";
    if (FILE *f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s %llx\n", what, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(module)));
        std::fclose(f);
    }
}

} // namespace

// Logs the call; the system setting "testmod_attach" makes the attach refuse
// ("refuse") or load the module's own file again from inside ("loadself").
extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    Log(reason == DLL_PROCESS_ATTACH ? "attach" : reason == DLL_PROCESS_DETACH ? "detach" : "other", instance);
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    ++g_value;
    std::string mode = plt_GetSetting("testmod_attach");
    if (mode == "refuse")
        return FALSE;
    if (mode == "loadself") {
        WCHAR path[MAX_PATH];
        if (GetModuleFileNameW(instance, path, MAX_PATH)) {
            HMODULE again = LoadLibraryW(path);
            Log("self", again);
            FreeLibrary(again);
        }
    }
    return TRUE;
}

// 42 after the first attach of a fresh image.
extern "C" __declspec(dllexport) int TestMod_Value()
{
    return g_value;
}

// This module's handle as its own copy of the platform library sees it.
extern "C" __declspec(dllexport) HMODULE TestMod_Self()
{
    return plt_ThisModule();
}

// This module's Windows path, asked from inside.
extern "C" __declspec(dllexport) DWORD TestMod_OwnPath(WCHAR *buffer, DWORD size)
{
    return GetModuleFileNameW(plt_ThisModule(), buffer, size);
}

// Makes a push button with that id in a window of the program that loaded it,
// through this module's own copy of the platform library.
extern "C" __declspec(dllexport) HWND TestMod_MakeButton(HWND parent, int id)
{
    return CreateWindowExW(0, u"Button", u"Module", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 14, parent,
                           (HMENU)(uintptr_t)id, nullptr, nullptr);
}

// The driver's escape on a printer context of the program that loaded it,
// through this module's own copy of the platform library.
extern "C" __declspec(dllexport) int TestMod_Escape(HDC dc, int escape, int inputBytes, const char *input)
{
    return ExtEscape(dc, escape, inputBytes, input, 0, nullptr);
}

// The printer contexts of the process as this module's copy counts them.
extern "C" __declspec(dllexport) size_t TestMod_HostDcs()
{
    return plt_GdiHostDcCount();
}

// Paints a black rectangle with a stock brush on a context of the program.
extern "C" __declspec(dllexport) BOOL TestMod_Paint(HDC dc, int x, int y, int width, int height)
{
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    BOOL ok = old && PatBlt(dc, x, y, width, height, PATCOPY);
    if (old)
        SelectObject(dc, old);
    return ok;
}
