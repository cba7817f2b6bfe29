// Resources of data modules in this platform's resource file format (see
// win_resource.h): lookup by type, name and language, and string tables. A
// module's ".mui" file for the user's language (kernel_MuiModule) is looked in
// first, as Windows loads a module's texts from its language's file.
#include "kernel_process.h"
#include "windows.h"
#include "win_resource.h"
#include "plt/files.h"

#include <cstring>

namespace {

struct ResEntry {
    WORD type;
    WORD name;
    WORD language;
    DWORD offset;
    DWORD size;
};

WORD res_Word(const BYTE *p)
{
    return (WORD)(p[0] | (p[1] << 8));
}

DWORD res_Dword(const BYTE *p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

// The bytes of a module that hold a valid resource file and its entry count;
// false (with the last error set) otherwise.
bool res_ModuleFile(HMODULE module, const BYTE **data, size_t *size, WORD *count)
{
    if (!module || !plt_DataModuleBytes(module, data, size)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    if (*size < RES_FILE_HEADER_BYTES || std::memcmp(*data, RES_FILE_MAGIC, 4) != 0 ||
        res_Word(*data + 4) != RES_FILE_VERSION) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    *count = res_Word(*data + 6);
    if ((size_t)RES_FILE_HEADER_BYTES + (size_t)*count * RES_ENTRY_BYTES > *size) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

// Reads directory entry i; false when its data lies outside the file.
bool res_Entry(const BYTE *data, size_t size, WORD i, ResEntry *entry)
{
    const BYTE *p = data + RES_FILE_HEADER_BYTES + (size_t)i * RES_ENTRY_BYTES;
    entry->type = res_Word(p);
    entry->name = res_Word(p + 2);
    entry->language = res_Word(p + 4);
    entry->offset = res_Dword(p + 8);
    entry->size = res_Dword(p + 12);
    return (unsigned long long)entry->offset + entry->size <= size;
}

// Entry i of module's directory named by a resource handle, or -1.
int res_EntryOfHandle(HMODULE module, HRSRC resource, const BYTE **data, size_t *size)
{
    WORD count = 0;
    if (!resource || !res_ModuleFile(module, data, size, &count))
        return -1;
    const BYTE *p = (const BYTE *)resource;
    const BYTE *first = *data + RES_FILE_HEADER_BYTES;
    if (p < first || p >= first + (size_t)count * RES_ENTRY_BYTES || (p - first) % RES_ENTRY_BYTES != 0)
        return -1;
    return (int)((p - first) / RES_ENTRY_BYTES);
}

// The entry named by a resource handle and its module's bytes; false, with
// ERROR_RESOURCE_DATA_NOT_FOUND, for a handle of no entry or a damaged one.
bool res_EntryOfResource(HMODULE module, HRSRC resource, const BYTE **data, ResEntry *e)
{
    size_t size = 0;
    int i = res_EntryOfHandle(module, resource, data, &size);
    if (i < 0 || !res_Entry(*data, size, (WORD)i, e)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

// The entry of a resource handle in the module or in its ".mui" file.
bool res_EntryOfAny(HMODULE module, HRSRC resource, const BYTE **data, ResEntry *e)
{
    HMODULE mui = kernel_MuiModule(module);
    DWORD saved = GetLastError();
    if (mui && res_EntryOfResource(mui, resource, data, e)) {
        SetLastError(saved);
        return true;
    }
    SetLastError(saved);
    return res_EntryOfResource(module, resource, data, e);
}

} // namespace

// A resource of the module's own file.
static HRSRC res_FindIn(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);

HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    if (HMODULE mui = kernel_MuiModule(module)) {
        DWORD saved = GetLastError();
        if (HRSRC found = res_FindIn(mui, type, name, language))
            return found;
        SetLastError(saved);
    }
    return res_FindIn(module, type, name, language);
}

static HRSRC res_FindIn(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    const BYTE *data = nullptr;
    size_t size = 0;
    WORD count = 0;
    if (!res_ModuleFile(module, &data, &size, &count))
        return NULL;
    if (!IS_INTRESOURCE(type)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return NULL;
    }
    if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return NULL;
    }
    WORD wantType = (WORD)(ULONG_PTR)type, wantName = (WORD)(ULONG_PTR)name;
    bool typeSeen = false, nameSeen = false;
    int fallback = -1;
    for (WORD i = 0; i < count; ++i) {
        ResEntry e;
        if (!res_Entry(data, size, i, &e) || e.type != wantType)
            continue;
        typeSeen = true;
        if (e.name != wantName)
            continue;
        nameSeen = true;
        if (e.language == language)
            return (HRSRC)(data + RES_FILE_HEADER_BYTES + (size_t)i * RES_ENTRY_BYTES);
        if (fallback < 0)
            fallback = i;
    }
    if (fallback >= 0)
        return (HRSRC)(data + RES_FILE_HEADER_BYTES + (size_t)fallback * RES_ENTRY_BYTES);
    SetLastError(!typeSeen ? ERROR_RESOURCE_TYPE_NOT_FOUND
                           : !nameSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_LANG_NOT_FOUND);
    return NULL;
}

HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    return FindResourceExW(module, type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource)
{
    const BYTE *data = nullptr;
    ResEntry e;
    if (!res_EntryOfAny(module, resource, &data, &e))
        return NULL;
    return (HGLOBAL)(data + e.offset);
}

LPVOID WINAPI LockResource(HGLOBAL resourceData)
{
    return resourceData;
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource)
{
    const BYTE *data = nullptr;
    ResEntry e;
    if (!res_EntryOfAny(module, resource, &data, &e))
        return 0;
    return e.size;
}

BOOL WINAPI FreeResource(HGLOBAL resourceData)
{
    (void)resourceData;
    return FALSE;
}

namespace {

// Finds string id in its block: pointer to its characters and their count; false when absent.
bool res_FindString(HINSTANCE instance, UINT id, const WCHAR **text, WORD *chars)
{
    HMODULE module = (HMODULE)instance;
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
    if (!resource)
        return false;
    const BYTE *p = (const BYTE *)LockResource(LoadResource(module, resource));
    DWORD left = SizeofResource(module, resource);
    if (!p)
        return false;
    // Walk the sixteen counted strings of the block up to the wanted one.
    for (UINT i = 0; i < (id & 15); ++i) {
        if (left < 2)
            return false;
        DWORD bytes = 2 + (DWORD)res_Word(p) * 2;
        if (bytes > left)
            return false;
        p += bytes;
        left -= bytes;
    }
    if (left < 2)
        return false;
    WORD count = res_Word(p);
    if ((DWORD)count * 2 > left - 2 || count == 0)
        return false;
    *text = (const WCHAR *)(p + 2);
    *chars = count;
    return true;
}

} // namespace

int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax)
{
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WCHAR *text = nullptr;
    WORD chars = 0;
    if (!res_FindString(instance, id, &text, &chars)) {
        if (bufferMax > 0)
            buffer[0] = 0;
        return 0;
    }
    if (bufferMax == 0) {
        *(const WCHAR **)buffer = text;
        return chars;
    }
    if (bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int copy = chars < bufferMax - 1 ? chars : bufferMax - 1;
    std::memcpy(buffer, text, (size_t)copy * sizeof(WCHAR));
    buffer[copy] = 0;
    return copy;
}

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax)
{
    if (!buffer || bufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WCHAR *text = nullptr;
    WORD chars = 0;
    buffer[0] = 0;
    if (!res_FindString(instance, id, &text, &chars))
        return 0;
    int made = WideCharToMultiByte(CP_ACP, 0, text, chars, buffer, bufferMax - 1, NULL, NULL);
    if (made <= 0) {
        // Too long for the buffer: convert what fits, character by character.
        made = 0;
        char one[4];
        for (WORD i = 0; i < chars; ++i) {
            int n = WideCharToMultiByte(CP_ACP, 0, text + i, 1, one, sizeof(one), NULL, NULL);
            if (n <= 0 || made + n > bufferMax - 1)
                break;
            std::memcpy(buffer + made, one, (size_t)n);
            made += n;
        }
    }
    buffer[made] = 0;
    return made;
}
