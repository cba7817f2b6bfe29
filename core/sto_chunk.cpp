// Large blocks in printer data: a size value and numbered chunks of at most 768
// bytes, for the five kinds of the name table and for values of any name, and
// the font-substitution table stored as kind 0.
//
// A rewrite never leaves a mix of old and new chunks that reads as one block:
// the new chunks first go under numbers the current size value does not cover,
// the size value then points at them (the commit), the chunks are written again
// from number 1 and the size value settles back to its plain form. An
// interrupted rewrite reads as the old block before the commit and as the new
// one after it.
#include "sto.h"

#include "ddd_session.h"
#include "utl.h"
#include "utl_text.h"

const ChunkName STO_CHUNK_NAMES[CHUNK_KIND_COUNT] = {
    {TEXT("FontSubTableSize"), TEXT("FontSubTable")},
    {TEXT("SysTTFontListSize"), TEXT("SysTTFontList")},
    {TEXT("PrinterDataSize"), TEXT("PrinterData")},
    {TEXT("UserSettingInfoSize"), TEXT("UserSettingInfo")},
    {TEXT("PaperMarginArraySize"), TEXT("PaperMarginArray")},
};

// Characters of a chunk's value name with its number and NUL.
#define CHUNK_NAME_CHARS 80

// Number of chunks a block of length bytes needs.
static DWORD ChunkCount(DWORD length)
{
    return (length + STO_CHUNK_BYTES - 1) / STO_CHUNK_BYTES;
}

// Builds base name + number; 0 when the name would not fit.
static INT ChunkValueName(LPCWSTR baseName, DWORD number, LPWSTR out)
{
    if (lstrlenW(baseName) > CHUNK_NAME_CHARS - 12)
        return 0;
    wsprintfW(out, TEXT("%s%u"), baseName, number);
    return 1;
}

// Reads the size value into *value (a shorter stored value leaves zeros); 1 when
// present, else 0 with the spooler's answer in *error when given.
static INT ReadSizeValue(HANDLE printer, LPCWSTR sizeName, DWORD *value, DWORD *error = NULL)
{
    DWORD type = 0, needed = 0, stored = 0;
    DWORD answer = GetPrinterDataW(printer, (LPWSTR)sizeName, &type, (LPBYTE)&stored, sizeof(stored), &needed);
    if (error)
        *error = answer;
    if (answer != ERROR_SUCCESS)
        return 0;
    *value = stored;
    return 1;
}

// Sets the size value (REG_DWORD).
static INT WriteSizeValue(HANDLE printer, LPCWSTR sizeName, DWORD value)
{
    return SetPrinterDataW(printer, (LPWSTR)sizeName, REG_DWORD, (LPBYTE)&value, sizeof(value)) == ERROR_SUCCESS;
}

// Splits a size value into its length, first chunk number less one and chunk
// count; 0 when it names more than 99 chunks.
static INT DecodeSizeValue(DWORD value, DWORD *length, DWORD *base, DWORD *count)
{
    *length = value & STO_SIZE_LENGTH_MASK;
    *base = value >> STO_SIZE_BASE_SHIFT;
    *count = ChunkCount(*length);
    return *count <= STO_MAX_CHUNKS;
}

// Writes the chunks of a block as numbers first + 1 onwards; 0 at the first failure.
static INT WriteChunkRun(HANDLE printer, const BYTE *data, DWORD size, LPCWSTR baseName, DWORD first)
{
    WCHAR name[CHUNK_NAME_CHARS];
    DWORD count = ChunkCount(size);
    for (DWORD i = 1; i <= count; i++) {
        DWORD offset = (i - 1) * STO_CHUNK_BYTES;
        DWORD part = size - offset < STO_CHUNK_BYTES ? size - offset : STO_CHUNK_BYTES;
        if (!ChunkValueName(baseName, first + i, name))
            return 0;
        if (SetPrinterDataW(printer, name, REG_BINARY, (LPBYTE)(data + offset), part) != ERROR_SUCCESS)
            return 0;
    }
    return 1;
}

// Removes chunk values of numbers first..last that are not above keep.
static void DeleteStaleChunks(HANDLE printer, LPCWSTR baseName, DWORD first, DWORD last, DWORD keep)
{
    WCHAR name[CHUNK_NAME_CHARS];
    for (DWORD n = first; n <= last; n++) {
        if (n <= keep)
            continue;
        if (ChunkValueName(baseName, n, name))
            DeletePrinterDataW(printer, name);
    }
}

// The common writer: stage, commit, settle, tidy.
static INT WriteChunked(HANDLE printer, const void *data, DWORD size, LPCWSTR baseName, LPCWSTR sizeName)
{
    DWORD count = ChunkCount(size);
    if (count > STO_MAX_CHUNKS || (size && !data))
        return 0;
    DWORD oldValue = 0, oldLength = 0, oldBase = 0, oldCount = 0;
    BOOL hasOld = ReadSizeValue(printer, sizeName, &oldValue) &&
                  DecodeSizeValue(oldValue, &oldLength, &oldBase, &oldCount) && oldCount > 0;
    // Numbers 1..count are free when the committed chunks stand above them;
    // otherwise the new chunks are staged above both the committed chunks and
    // numbers 1..count, which the settling copy rewrites.
    DWORD stage = 0;
    if (hasOld && count > oldBase)
        stage = oldBase + oldCount > count ? oldBase + oldCount : count;
    const BYTE *bytes = (const BYTE *)data;
    if (!WriteChunkRun(printer, bytes, size, baseName, stage))
        return 0;
    if (!WriteSizeValue(printer, sizeName, size | (stage << STO_SIZE_BASE_SHIFT)))
        return 0;
    if (stage) {
        if (!WriteChunkRun(printer, bytes, size, baseName, 0))
            return 1;  // the staged chunks hold the new block
        if (!WriteSizeValue(printer, sizeName, size))
            return 1;
        DeleteStaleChunks(printer, baseName, stage + 1, stage + count, count);
    }
    if (hasOld)
        DeleteStaleChunks(printer, baseName, oldBase + 1, oldBase + oldCount, count);
    return 1;
}

// What a spooler answer to a read says of the stored value: not there, cut or
// of the wrong size (damaged), or the store itself failed.
static INT ReadStatusOfError(DWORD error, INT missing)
{
    if (error == ERROR_FILE_NOT_FOUND)
        return missing;
    return error == ERROR_MORE_DATA ? STO_LOAD_DAMAGED : STO_LOAD_FAILED;
}

// The common reader into a buffer of capacity bytes, or a new one when *buffer
// is null; *why (when given) says why nothing was read.
static INT ReadChunked(HANDLE printer, LPCWSTR baseName, LPCWSTR sizeName, BOOL refuseEmpty, void **buffer,
                       DWORD capacity, BOOL useCaller, DWORD *size, INT *why = NULL)
{
    INT ignored = 0;
    INT &status = why ? *why : ignored;
    DWORD value = 0, length = 0, base = 0, count = 0, error = 0;
    status = STO_LOAD_OK;
    if (!ReadSizeValue(printer, sizeName, &value, &error)) {
        status = ReadStatusOfError(error, STO_LOAD_ABSENT);
        return 0;
    }
    status = STO_LOAD_DAMAGED;
    if (!DecodeSizeValue(value, &length, &base, &count))
        return 0;
    if (refuseEmpty && length == 0) {
        status = STO_LOAD_ABSENT;
        return 0;
    }
    BYTE *target = NULL;
    if (useCaller) {
        if (!*buffer || length > capacity)
            return 0;
        target = (BYTE *)*buffer;
    } else if (length) {
        target = (BYTE *)GlobalAlloc(GPTR, length);
        if (!target) {
            status = STO_LOAD_FAILED;
            return 0;
        }
    }
    WCHAR name[CHUNK_NAME_CHARS];
    for (DWORD i = 1; i <= count; i++) {
        DWORD offset = (i - 1) * STO_CHUNK_BYTES;
        DWORD part = length - offset < STO_CHUNK_BYTES ? length - offset : STO_CHUNK_BYTES;
        DWORD type = 0, needed = 0;
        error = ERROR_FILE_NOT_FOUND;
        if (!ChunkValueName(baseName, base + i, name) ||
            (error = GetPrinterDataW(printer, name, &type, target + offset, part, &needed)) != ERROR_SUCCESS) {
            // A missing chunk under a present size value is a damaged block.
            status = ReadStatusOfError(error, STO_LOAD_DAMAGED);
            if (!useCaller)
                GlobalFree(target);
            return 0;
        }
    }
    status = STO_LOAD_OK;
    if (!useCaller)
        *buffer = target;
    *size = length;
    return 1;
}

INT sto_WriteChunkedData(HANDLE printer, const void *data, DWORD size, ChunkedDataKind kind)
{
    if ((DWORD)kind >= CHUNK_KIND_COUNT || !printer || !data || size == 0)
        return 0;
    return WriteChunked(printer, data, size, STO_CHUNK_NAMES[kind].baseName, STO_CHUNK_NAMES[kind].sizeName);
}

// With the caller's buffer, *size gives its capacity on entry.
INT sto_ReadChunkedData(HANDLE printer, DWORD *size, ChunkedDataKind kind, ULONG_PTR reserved, void **holder,
                        BOOL useCallerBuffer)
{
    (void)reserved;
    if ((DWORD)kind >= CHUNK_KIND_COUNT || !printer || !size || !holder)
        return 0;
    DWORD capacity = useCallerBuffer ? *size : 0;
    void *made = useCallerBuffer ? *holder : NULL;
    if (!ReadChunked(printer, STO_CHUNK_NAMES[kind].baseName, STO_CHUNK_NAMES[kind].sizeName, TRUE, &made,
                     capacity, useCallerBuffer, size)) {
        if (!useCallerBuffer)
            *holder = NULL;
        return 0;
    }
    *holder = made;
    return 1;
}

INT sto_ReadChunkedDataStatus(HANDLE printer, DWORD *size, ChunkedDataKind kind, void **holder, BOOL useCallerBuffer,
                              INT *status)
{
    INT ignored = 0;
    INT &why = status ? *status : ignored;
    why = STO_LOAD_FAILED;
    if ((DWORD)kind >= CHUNK_KIND_COUNT || !printer || !size || !holder)
        return 0;
    DWORD capacity = useCallerBuffer ? *size : 0;
    void *made = useCallerBuffer ? *holder : NULL;
    if (!ReadChunked(printer, STO_CHUNK_NAMES[kind].baseName, STO_CHUNK_NAMES[kind].sizeName, TRUE, &made, capacity,
                     useCallerBuffer, size, &why)) {
        if (!useCallerBuffer)
            *holder = NULL;
        return 0;
    }
    *holder = made;
    return 1;
}

INT sto_DeleteChunkedData(HANDLE printer, ChunkedDataKind kind)
{
    if ((DWORD)kind >= CHUNK_KIND_COUNT || !printer)
        return 0;
    const ChunkName &names = STO_CHUNK_NAMES[kind];
    DWORD value = 0, length = 0, base = 0, count = 0;
    if (!ReadSizeValue(printer, names.sizeName, &value))
        return 1;
    if (!DecodeSizeValue(value, &length, &base, &count) || length == 0)
        return 0;
    WCHAR name[CHUNK_NAME_CHARS];
    for (DWORD i = 1; i <= count; i++) {
        if (!ChunkValueName(names.baseName, base + i, name) || DeletePrinterDataW(printer, name) != ERROR_SUCCESS)
            return 0;
    }
    return DeletePrinterDataW(printer, (LPWSTR)names.sizeName) == ERROR_SUCCESS;
}

INT sto_WriteChunkedPrinterData(HANDLE printer, const void *data, DWORD size, LPCWSTR baseName, LPCWSTR sizeName)
{
    if (!printer || !baseName || !sizeName || (size && !data))
        return 0;
    return WriteChunked(printer, data, size, baseName, sizeName);
}

INT sto_ReadChunkedPrinterData(HANDLE printer, void **buffer, DWORD *size, LPCWSTR baseName, LPCWSTR sizeName)
{
    return sto_ReadChunkedPrinterDataStatus(printer, buffer, size, baseName, sizeName, NULL);
}

INT sto_ReadChunkedPrinterDataStatus(HANDLE printer, void **buffer, DWORD *size, LPCWSTR baseName, LPCWSTR sizeName,
                                     INT *status)
{
    if (status)
        *status = STO_LOAD_FAILED;
    if (!printer || !buffer || !size || !baseName || !sizeName)
        return 0;
    void *made = NULL;
    if (!ReadChunked(printer, baseName, sizeName, FALSE, &made, 0, FALSE, size, status))
        return 0;
    *buffer = made;
    return 1;
}

// The stored table when it reads whole and closes within its length, else null.
LPWSTR sto_ReadStoredFontSubstTable(HANDLE printer)
{
    void *block = NULL;
    DWORD size = 0;
    if (!sto_ReadChunkedData(printer, &size, CHUNK_FONT_SUB_TABLE, 0, &block, FALSE))
        return NULL;
    if (!utl_PairListBytes((LPCWSTR)block, size)) {
        GlobalFree(block);
        return NULL;
    }
    return (LPWSTR)block;
}

// The model's default table from the printer's model description, or null.
static LPWSTR BuildModelFontSubstTable(HANDLE printer)
{
    ModelSession *session = ddd_OpenSession(printer);
    if (!session)
        return NULL;
    LPWSTR table = utl_BuildFontSubstTableFromFiles(session->mainFile, session->linkedFile);
    ddd_CloseSession(session);
    return table;
}

LPWSTR sto_ReadFontSubstTable(HANDLE printer)
{
    if (!printer)
        return NULL;
    LPWSTR table = sto_ReadStoredFontSubstTable(printer);
    return table ? table : BuildModelFontSubstTable(printer);
}

INT sto_WriteFontSubstTable(HANDLE printer, ULONG_PTR reserved, LPCWSTR pairs)
{
    (void)reserved;
    if (!printer || !pairs)
        return 0;
    DWORD bytes = utl_PairListBytes(pairs, STO_MAX_CHUNKED_BYTES);
    if (!bytes)
        return 0;
    return sto_WriteChunkedData(printer, pairs, bytes, CHUNK_FONT_SUB_TABLE);
}

INT sto_EnsureFontSubstTable(HANDLE printer, ULONG_PTR reserved, ModelSession *model)
{
    (void)reserved;
    if (!printer || !model)
        return 0;
    LPWSTR stored = sto_ReadStoredFontSubstTable(printer);
    if (stored) {
        GlobalFree(stored);
        return 1;
    }
    LPWSTR table = utl_BuildFontSubstTableFromFiles(model->mainFile, model->linkedFile);
    if (!table)
        return 0;
    INT written = sto_WriteFontSubstTable(printer, 0, table);
    GlobalFree(table);
    return written;
}
