// Model description strings: the inverted plain text and the reference to a
// string of a string-resource module, decoded through the pool's buffers.
#include "ddd.h"
#include "itm.h"

// Header field that lists the string-resource modules.
#define DDD_FIELD_RESOURCE_MODULES 35
// Flags with which string-resource modules are loaded (as data, never run).
#define DDD_RESOURCE_LOAD_FLAGS (DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH)
// Bytes at the end of a resource reference: u16 module, u16 string id, byte 0.
#define DDD_REFERENCE_TAIL 5

// Converts ANSI text of at most count bytes (it ends at its terminator) to a
// new UTF-16 string; double-byte characters count as one character.
WORD ddd_AnsiToWide(const BYTE *text, DWORD count, WCHAR **wide, WORD *size)
{
    if (!text || !wide || !size)
        return DDD_BAD;
    *wide = NULL;
    UINT codePage = GetACP();
    DWORD bytes = 0, chars = 0;
    while (bytes < count && text[bytes]) {
        // A lead byte at the end of the text (or right before its terminator) counts alone.
        if (IsDBCSLeadByteEx(codePage, text[bytes]) && bytes + 1 < count && text[bytes + 1])
            bytes += 2;
        else
            bytes += 1;
        ++chars;
    }
    if (chars + 1 > 0x7FFF)
        return DDD_BAD;
    WCHAR *out = (WCHAR *)GlobalAlloc(GPTR, (chars + 1) * sizeof(WCHAR));
    if (!out)
        return DDD_NOMEM;
    if (bytes) {
        int made = MultiByteToWideChar(codePage, 0, (LPCSTR)text, (int)bytes, out, (int)chars);
        if (made <= 0) {
            GlobalFree(out);
            return DDD_BAD;
        }
        out[made] = 0;
        chars = (DWORD)made;
    }
    *wide = out;
    *size = (WORD)((chars + 1) * sizeof(WCHAR));
    return DDD_OK;
}

// Takes the first free slot; a slot too small gets a new buffer.
BYTE *ddd_TakeDecodeBuffer(ModelFile *file, DWORD wanted)
{
    if (!file || !file->stringPool)
        return NULL;
    if (wanted < DDD_MIN_DECODE_BUFFER)
        wanted = DDD_MIN_DECODE_BUFFER;
    if (wanted > 0xFFFF)
        return NULL;
    ModelStringPool *pool = file->stringPool;
    for (int i = 0; i < DDD_DECODE_BUFFERS; ++i) {
        DecodeBuffer *slot = &pool->buffers[i];
        if (slot->inUse)
            continue;
        if (slot->buffer && slot->capacity < wanted) {
            GlobalFree(slot->buffer);
            slot->buffer = NULL;
            slot->capacity = 0;
        }
        if (!slot->buffer) {
            slot->buffer = (BYTE *)GlobalAlloc(GPTR, wanted);
            if (!slot->buffer)
                continue;
            slot->capacity = (WORD)wanted;
        }
        slot->inUse = 1;
        return slot->buffer;
    }
    return NULL;
}

void ddd_ReturnDecodeBuffer(ModelFile *file, BYTE *buffer)
{
    if (!file || !file->stringPool || !buffer)
        return;
    for (int i = 0; i < DDD_DECODE_BUFFERS; ++i)
        if (file->stringPool->buffers[i].buffer == buffer)
            file->stringPool->buffers[i].inUse = 0;
}

// Reads element n (0-based) of header field 35 of file as a plain UTF-16 name;
// the file's cursor is kept.
static WORD ddd_ResourceModuleName(ModelFile *file, WORD n, WCHAR **name)
{
    *name = NULL;
    DWORD saved = file->cursor;
    WORD status = DDD_BAD;
    WORD count = 0;
    if (ddd_FindHeaderField(file, DDD_FIELD_RESOURCE_MODULES) && ddd_Read(file, &count, 2) == DDD_OK &&
        n < count) {
        status = DDD_OK;
        for (WORD e = 0; e <= n && status == DDD_OK; ++e) {
            WORD length = 0;
            status = ddd_Read(file, &length, 2);
            if (status != DDD_OK)
                break;
            if (e < n) {
                status = ddd_Seek(file, 1, length);
                continue;
            }
            // The name itself is stored as inverted plain text.
            if (length == 0 || length > file->length - file->cursor) {
                status = DDD_BAD;
                break;
            }
            BYTE *plain = (BYTE *)GlobalAlloc(GPTR, length);
            if (!plain) {
                status = DDD_NOMEM;
                break;
            }
            for (WORD i = 0; i < length; ++i)
                plain[i] = (BYTE)~file->data[file->cursor + i];
            WORD size = 0;
            status = ddd_AnsiToWide(plain, length, name, &size);
            GlobalFree(plain);
        }
    }
    file->cursor = saved;
    if (status == DDD_OK && (!*name || !(*name)[0])) {
        if (*name)
            GlobalFree(*name);
        *name = NULL;
        status = DDD_BAD;
    }
    return status;
}

// Loads a string-resource module named by a field-35 name from the driver directory.
static HMODULE ddd_LoadResourceModule(const WCHAR *name)
{
    WCHAR directory[MAX_PATH + 1];
    ZeroMemory(directory, sizeof(directory));
    if (!itm_CopyDriverDirectory(directory, (INT)sizeof(directory)))
        return NULL;
    int d = lstrlenW(directory), n = lstrlenW(name);
    if (d + n >= MAX_PATH)
        return NULL;
    WCHAR path[MAX_PATH];
    CopyMemory(path, directory, d * sizeof(WCHAR));
    CopyMemory(path + d, name, (n + 1) * sizeof(WCHAR));
    return LoadLibraryExW(path, NULL, DDD_RESOURCE_LOAD_FLAGS);
}

// Resolves {u16 module, u16 id, byte 0} at the end of the stored bytes.
WORD ddd_LoadResourceString(ModelFile *file, const BYTE *bytes, WORD length, WCHAR **text, WORD *size)
{
    if (!file || !bytes || !text || !size || !file->stringPool)
        return DDD_BAD;
    *text = NULL;
    if (length == 0 || bytes[length - 1] != 0)
        return DDD_OK;
    if (length <= DDD_REFERENCE_TAIL)
        return DDD_BAD;
    const BYTE *tail = bytes + length - DDD_REFERENCE_TAIL;
    WORD module = (WORD)(tail[0] | (tail[1] << 8));
    WORD id = (WORD)(tail[2] | (tail[3] << 8));
    if (module == 0 || id == 0)
        return DDD_BAD;
    ModelStringPool *pool = file->stringPool;
    HMODULE handle = NULL;
    BOOL temporary = FALSE;
    if (module == 1) {
        if (!pool->moduleOne) {
            ModelFile *owner = file->mainFile ? file->mainFile : file;
            WCHAR *name = NULL;
            WORD status = ddd_ResourceModuleName(owner, 0, &name);
            if (status == DDD_NOMEM)
                return status;
            if (name) {
                pool->moduleOne = ddd_LoadResourceModule(name);
                GlobalFree(name);
            }
            if (!pool->moduleOne) {
                pool->resourceStringsEnabled = 0;
                return DDD_BAD;
            }
        }
        handle = pool->moduleOne;
    } else {
        WCHAR *name = NULL;
        WORD status = ddd_ResourceModuleName(file, (WORD)(module - 1), &name);
        if (status != DDD_OK)
            return status;
        handle = ddd_LoadResourceModule(name);
        GlobalFree(name);
        if (!handle)
            return DDD_BAD;
        temporary = TRUE;
    }
    WORD status = DDD_OK;
    WCHAR *loaded = (WCHAR *)ddd_TakeDecodeBuffer(file, DDD_RESOURCE_CHARS * sizeof(WCHAR));
    if (!loaded) {
        status = DDD_NOMEM;
    } else {
        int chars = LoadStringW((HINSTANCE)handle, id, loaded, DDD_RESOURCE_CHARS);
        if (chars < 0)
            chars = 0;
        WCHAR *out = (WCHAR *)GlobalAlloc(GPTR, (chars + 1) * sizeof(WCHAR));
        if (!out) {
            status = DDD_NOMEM;
        } else {
            CopyMemory(out, loaded, chars * sizeof(WCHAR));
            *text = out;
            *size = (WORD)((chars + 1) * sizeof(WCHAR));
        }
        ddd_ReturnDecodeBuffer(file, (BYTE *)loaded);
    }
    if (temporary)
        FreeLibrary(handle);
    return status;
}

// Decodes stored bytes: a resource reference when it resolves, else inverted plain text.
WORD ddd_DecodeString(ModelFile *file, const BYTE *bytes, WORD length, WCHAR **text, WORD *size)
{
    if (!file || !text || !size || (!bytes && length))
        return DDD_BAD;
    *text = NULL;
    if (!file->stringPool)
        return DDD_BAD;
    if (length == 0) {
        *size = 0;
        return DDD_OK;
    }
    BYTE *buffer = ddd_TakeDecodeBuffer(file, length);
    if (!buffer)
        return DDD_NOMEM;
    CopyMemory(buffer, bytes, length);
    WORD status = DDD_OK;
    WCHAR *result = NULL;
    WORD resultSize = 0;
    if (file->stringPool->resourceStringsEnabled) {
        // A reference that cannot be resolved, for whatever reason, is read as plain text.
        if (ddd_LoadResourceString(file, buffer, length, &result, &resultSize) != DDD_OK)
            result = NULL;
    }
    if (!result) {
        for (WORD i = 0; i < length; ++i)
            buffer[i] = (BYTE)~buffer[i];
        // A text without its terminator ends at the stored length.
        status = ddd_AnsiToWide(buffer, length, &result, &resultSize);
    }
    ddd_ReturnDecodeBuffer(file, buffer);
    if (status != DDD_OK)
        return status;
    *text = result;
    *size = resultSize;
    return DDD_OK;
}

// Decodes length bytes at the cursor and advances past them.
WORD ddd_ReadString(ModelFile *file, WCHAR **text, WORD *length)
{
    if (!file || !text || !length)
        return DDD_BAD;
    *text = NULL;
    if (!file->openMarker)
        return DDD_BAD;
    WORD stored = *length;
    if (stored > file->length - file->cursor || file->cursor > file->length)
        return DDD_BAD;
    const BYTE *bytes = file->data + file->cursor;
    WORD status = ddd_DecodeString(file, bytes, stored, text, length);
    if (status != DDD_OK) {
        *length = stored;
        return status;
    }
    file->cursor += stored;
    return DDD_OK;
}
