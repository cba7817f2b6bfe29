// A small module for the tests of the export check. Like the user-interface module
// it exports its entry function, which has a name of its own: the linker binds it
// as the module's DllMain.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL WINAPI ExportCheckEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    return TRUE;
}

extern "C" __declspec(dllexport) INT WINAPI ExportCheckListed()
{
    return 1;
}

extern "C" __declspec(dllexport) INT WINAPI ExportCheckExtra()
{
    return 2;
}
