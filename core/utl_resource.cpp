// The resource module "brennares": the user-interface texts, dialogs and
// bitmaps, loaded as data from the driver directory on first use and kept
// until the last module reference goes (itm_FreeResourceModule).
#include "utl.h"

#include "itm.h"
#include "trc.h"

namespace {

// Serializes first loads so that two threads never both load and keep a handle.
LONG g_loadLock = 0;

void utl_LockLoad()
{
    while (InterlockedCompareExchange(&g_loadLock, 1, 0) != 0)
        SwitchToThread();
}

void utl_UnlockLoad()
{
    InterlockedExchange(&g_loadLock, 0);
}

// The path of the resource module: the path recorded at attach, or the driver
// directory and the name in string 32767 of this module; false when neither
// gives one of at most MAX_PATH characters.
bool utl_ResourcePath(WCHAR path[MAX_PATH + 1])
{
    path[0] = 0;
    if (itm_CopyResourceModulePath(path, MAX_PATH + 1) && path[0]) {
        path[MAX_PATH] = 0;
        return true;
    }
    WCHAR name[MAX_PATH + 1] = {0};
    HMODULE self = itm_GetModuleHandle();
    if (!self || LoadStringW(self, UTL_RESOURCE_NAME_STRING, name, MAX_PATH + 1) <= 0)
        return false;
    WCHAR directory[MAX_PATH + 1] = {0};
    if (!itm_CopyDriverDirectory(directory, (INT)sizeof(directory)) || !directory[0])
        return false;
    if (lstrlenW(directory) + lstrlenW(name) > MAX_PATH)
        return false;
    lstrcpyW(path, directory);
    lstrcatW(path, name);
    return true;
}

} // namespace

// Loads the module as data while module references are held and none is loaded.
HMODULE utl_LoadResourceModule()
{
    utl_LockLoad();
    HMODULE module = itm_GetResourceModule();
    if (module || itm_ModuleReferences() == 0) {
        utl_UnlockLoad();
        return module;
    }
    WCHAR path[MAX_PATH + 1];
    if (utl_ResourcePath(path)) {
        module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH | DONT_RESOLVE_DLL_REFERENCES);
        if (module)
            itm_SetResourceModule(module);
        else
            trc_Printf(TEXT("The resource module %s cannot be loaded (error %u)."), path, GetLastError());
    }
    utl_UnlockLoad();
    return module;
}

// The resource module's handle, loaded on first use.
HMODULE utl_GetResourceModule()
{
    HMODULE module = itm_GetResourceModule();
    return module ? module : utl_LoadResourceModule();
}

// The same handle under the name the user interface uses.
HMODULE utl_ResourceModule()
{
    return utl_GetResourceModule();
}

// One string of the resource module.
INT utl_LoadResourceString(UINT id, LPWSTR buffer, INT chars)
{
    if (!buffer || chars <= 0)
        return 0;
    buffer[0] = 0;
    HMODULE module = utl_GetResourceModule();
    if (!module)
        return 0;
    return LoadStringW(module, id, buffer, chars);
}
