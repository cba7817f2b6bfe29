// Access to setting items through the settings-access library "brennamod.dll",
// bound by name at run time, and the module paths recorded at attach.
#include "itm.h"

#include "trc.h"

#include <cstring>

namespace {

// Strings of the module's own string table that name the two files beside the
// driver, and the names they carry, used when the module has no such string.
const UINT kSettingsLibraryString = 32766;
const UINT kResourceModuleString = 32767;
const WCHAR kSettingsLibraryName[] = TEXT("brennamod.dll");
const WCHAR kResourceModuleName[] = TEXT("brennares.zrs");

struct ModuleState {
    HMODULE module;
    WCHAR modulePath[MAX_PATH + 1];
    WCHAR driverDirectory[MAX_PATH + 1];
    WCHAR resourcePath[MAX_PATH + 1];
    HMODULE resourceModule;
    DWORD references;
};

struct LibraryState {
    HMODULE library;
    WORD references;
    DMA_GET_VALUE getValue;
    DMA_SET_VALUE setValue;
};

// One lock per module guards both records: the graphics module takes and drops
// library references on the threads that enable and disable device records.
LONG g_lock = 0;
ModuleState g_module = {nullptr, {0}, {0}, {0}, nullptr, 0};
LibraryState g_library = {nullptr, 0, nullptr, nullptr};

// Takes the module's lock; it is held only for a few statements (and the
// first load), so waiting threads just yield.
void Lock()
{
    while (InterlockedCompareExchange(&g_lock, 1, 0) != 0)
        SwitchToThread();
}

// Releases the module's lock.
void Unlock()
{
    InterlockedExchange(&g_lock, 0);
}

// A file name from the module's string table, or the name it is known to carry.
void ModuleString(HMODULE module, UINT id, LPCWSTR fallback, LPWSTR buffer, int chars)
{
    if (!module || LoadStringW(module, id, buffer, chars) <= 0)
        lstrcpynW(buffer, fallback, chars);
}

// The library's get entry point, looked up on first use; null when the library
// is not held or lacks it.
DMA_GET_VALUE GetEntry()
{
    Lock();
    if (!g_library.getValue && g_library.library)
        g_library.getValue = reinterpret_cast<DMA_GET_VALUE>(
            reinterpret_cast<void *>(GetProcAddress(g_library.library, "dma_GetValue")));
    DMA_GET_VALUE entry = g_library.getValue;
    Unlock();
    return entry;
}

// The library's set entry point, looked up on first use.
DMA_SET_VALUE SetEntry()
{
    Lock();
    if (!g_library.setValue && g_library.library)
        g_library.setValue = reinterpret_cast<DMA_SET_VALUE>(
            reinterpret_cast<void *>(GetProcAddress(g_library.library, "dma_SetValue")));
    DMA_SET_VALUE entry = g_library.setValue;
    Unlock();
    return entry;
}

// Calls the library's get inside the fault guard; an exception is answered
// like a missing library.
WORD GuardedGet(DMA_GET_VALUE entry, WORD item, DocumentSettings *document, DeviceSettings *device, WORD *type,
                DWORD *size, ValueSlot *value, WORD *block)
{
    try {
        return entry(item, document, device, type, size, value, block);
    } catch (...) {
        trc_Printf(TEXT("An exception occurred in dma_GetValue. wFuncID[0x%04x]"), item);
        if (type)
            *type = ITEM_TYPE_FLAG;
        return ITM_STATUS_NO_LIBRARY;
    }
}

// Turns the library's offset for a STRING or LOGFONT into a pointer into the
// caller's block. False when the block is missing or the field (a STRING with
// its NUL, or the whole LOGFONTW) would not lie inside the block part.
bool OffsetToPointer(DocumentSettings *document, DeviceSettings *device, WORD type, DWORD size, WORD block,
                     ValueSlot *value)
{
    BYTE *base = nullptr;
    WORD kind = BLOCK_DEVICE;
    if (block == BLOCK_DEVMODE) {
        base = reinterpret_cast<BYTE *>(document);
        kind = BLOCK_DEVMODE;
    } else if (block == BLOCK_EXTENDED) {
        base = document ? reinterpret_cast<BYTE *>(document) + DRIVER_DEVMODE_SIZE : nullptr;
        kind = BLOCK_EXTENDED;
    } else {
        base = reinterpret_cast<BYTE *>(device);
    }
    ULONGLONG offset = value->raw;
    ULONGLONG limit = itm_BlockPartSize(kind);
    ULONGLONG need = type == ITEM_TYPE_LOGFONT ? sizeof(LOGFONTW) : size;
    if (!base || offset >= limit || need > limit - offset)
        return false;
    if (type == ITEM_TYPE_LOGFONT && size != sizeof(LOGFONTW))
        return false;
    if (type == ITEM_TYPE_STRING) {
        // The text must end inside the field the size names.
        WCHAR last = 1;
        if (size < sizeof(WCHAR) || (size & 1))
            return false;
        std::memcpy(&last, base + offset + size - sizeof(WCHAR), sizeof(WCHAR));
        if (last != 0)
            return false;
    }
    value->pointer = base + offset;
    return true;
}

}  // namespace

// Reads one item through the library (item 0x9030 is answered here).
WORD itm_GetValue(WORD item, DocumentSettings *document, DeviceSettings *device, WORD *type, DWORD *size,
                  ValueSlot *value)
{
    if (item == ITM_ITEM_CATALOGUE_LEVEL) {
        if (!type || !size || !value)
            return ITM_STATUS_NO_LIBRARY;
        *type = ITEM_TYPE_WORD;
        *size = 2;
        value->raw = 4;
        return ITM_STATUS_OK;
    }
    DMA_GET_VALUE entry = GetEntry();
    if (!entry)
        return ITM_STATUS_NO_LIBRARY;
    WORD block = 0;
    WORD status = GuardedGet(entry, item, document, device, type, size, value, &block);
    if (status != ITM_STATUS_OK || !type || !size || !value)
        return status;
    if (*type == ITEM_TYPE_STRING || *type == ITEM_TYPE_LOGFONT) {
        if (!OffsetToPointer(document, device, *type, *size, block, value)) {
            value->raw = 0;
            return ITM_STATUS_NO_LIBRARY;
        }
    }
    return status;
}

INT itm_ReadIntItem(WORD item, DocumentSettings *document, DeviceSettings *device)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value{};
    if (itm_GetValue(item, document, device, &type, &size, &value) != ITM_STATUS_OK)
        return 0;
    return itm_ReadIntValue(type, &value);
}

// Writes one item through the library; no fault guard.
WORD itm_SetValue(WORD item, DocumentSettings *document, DeviceSettings *device, WORD type, DWORD size,
                  ValueSlot *value)
{
    DMA_SET_VALUE entry = SetEntry();
    if (!entry)
        return ITM_STATUS_NO_LIBRARY;
    return entry(item, document, device, type, size, value);
}

// Records the paths on the first reference: the module's own path from the
// system (or the caller's, or the caller's whenever a driver directory is
// already known), the driver directory cut after its last backslash, and the
// resource module's path beside it.
void itm_InitModulePaths(HMODULE module, LPCWSTR path)
{
    Lock();
    if (g_module.references) {
        ++g_module.references;
        Unlock();
        return;
    }
    g_module.resourcePath[0] = 0;
    g_module.module = module;
    WCHAR found[MAX_PATH + 1] = {0};
    LPCWSTR chosen = path;
    if (!g_module.driverDirectory[0]) {
        DWORD n = GetModuleFileNameW(module, found, MAX_PATH);
        if (n > 0 && n < MAX_PATH)
            chosen = found;
    }
    if (!chosen || !chosen[0]) {
        Unlock();
        return;
    }
    lstrcpynW(g_module.modulePath, chosen, MAX_PATH + 1);
    lstrcpyW(g_module.driverDirectory, g_module.modulePath);
    int cut = 0;
    for (int i = 0; g_module.driverDirectory[i]; ++i)
        if (g_module.driverDirectory[i] == TEXT('\\'))
            cut = i + 1;
    g_module.driverDirectory[cut] = 0;
    WCHAR name[MAX_PATH + 1];
    ModuleString(module, kResourceModuleString, kResourceModuleName, name, MAX_PATH + 1);
    if (lstrlenW(name) + lstrlenW(g_module.modulePath) <= MAX_PATH) {
        lstrcpyW(g_module.resourcePath, g_module.driverDirectory);
        lstrcatW(g_module.resourcePath, name);
    }
    ++g_module.references;
    Unlock();
}

// The module handle recorded at attach.
HMODULE itm_GetModuleHandle()
{
    Lock();
    HMODULE module = g_module.module;
    Unlock();
    return module;
}

// Copies the driver directory into a buffer of at least 520 bytes.
INT itm_CopyDriverDirectory(LPWSTR buffer, INT bytes)
{
    if (!buffer || bytes < 2 * MAX_PATH)
        return 0;
    INT chars = bytes / 2;
    Lock();
    lstrcpynW(buffer, g_module.driverDirectory, chars);
    Unlock();
    buffer[chars - 1] = 0;
    return 1;
}

// Copies the resource module's path into a buffer of at least MAX_PATH + 1 characters.
INT itm_CopyResourceModulePath(LPWSTR buffer, INT chars)
{
    if (!buffer || chars < MAX_PATH + 1)
        return 0;
    Lock();
    lstrcpyW(buffer, g_module.resourcePath);
    Unlock();
    return 1;
}

// The resource module's handle, when its loader has loaded it.
HMODULE itm_GetResourceModule()
{
    Lock();
    HMODULE module = g_module.resourceModule;
    Unlock();
    return module;
}

// Records the resource module's handle, freed at the last module reference.
void itm_SetResourceModule(HMODULE module)
{
    Lock();
    g_module.resourceModule = module;
    Unlock();
}

// References held on the recorded module paths.
DWORD itm_ModuleReferences()
{
    Lock();
    DWORD references = g_module.references;
    Unlock();
    return references;
}

// Drops one reference; the last forgets the module and frees the resource module.
void itm_FreeResourceModule()
{
    HMODULE resource = nullptr;
    Lock();
    if (!g_module.references) {
        Unlock();
        return;
    }
    if (g_module.references == 1) {
        g_module.module = nullptr;
        resource = g_module.resourceModule;
        g_module.resourceModule = nullptr;
    }
    --g_module.references;
    Unlock();
    if (resource)
        FreeLibrary(resource);
}

// Drops every reference at once; the paths stay recorded.
void itm_ReleaseModule()
{
    Lock();
    bool held = g_module.references > 0;
    if (held)
        g_module.references = 1;
    Unlock();
    if (held)
        itm_FreeResourceModule();
}

// Takes a reference; the first loads the library from the driver directory.
INT itm_LoadSettingsLibrary(HMODULE module)
{
    Lock();
    WORD before = g_library.references++;
    if (before) {
        Unlock();
        return 1;
    }
    if (!module) {
        Unlock();
        return 0;
    }
    WCHAR name[MAX_PATH + 1];
    ModuleString(module, kSettingsLibraryString, kSettingsLibraryName, name, MAX_PATH + 1);
    WCHAR path[MAX_PATH + 1];
    lstrcpyW(path, g_module.driverDirectory);
    if (lstrlenW(path) + lstrlenW(name) > MAX_PATH) {
        Unlock();
        return 0;
    }
    lstrcatW(path, name);
    // Held across the load, so that a second taker never sees the count without the handle.
    HMODULE library = LoadLibraryW(path);
    g_library.library = library;
    Unlock();
    return library ? 1 : 0;
}

// Drops a reference; the last frees the library and forgets its entry points.
// A release without a reference does nothing (the count never wraps).
void itm_UnloadSettingsLibrary()
{
    HMODULE library = nullptr;
    Lock();
    if (g_library.references && --g_library.references == 0) {
        library = g_library.library;
        g_library.library = nullptr;
        g_library.getValue = nullptr;
        g_library.setValue = nullptr;
    }
    Unlock();
    if (library)
        FreeLibrary(library);
}

// References held on the settings-access library.
WORD itm_SettingsLibraryReferences()
{
    Lock();
    WORD references = g_library.references;
    Unlock();
    return references;
}
