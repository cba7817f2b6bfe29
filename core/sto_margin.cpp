// Paper margins per user, per printer and by default, with the edge-order
// conversion between the stored order and the caller's.
#include "sto_margin.h"

#include "sto.h"

namespace {

const WCHAR kMarginKeyTail[] = TEXT("Paper Margin");

// The value name of a paper: its id in decimal.
void PaperValueName(WORD paperId, WCHAR name[16])
{
    wsprintfW(name, TEXT("%u"), (UINT)paperId);
}

} // namespace

// Converts between the caller's edge order and the stored one.
INT sto_ConvertMarginOrder(SHORT direction, SHORT kind, MarginSet *stored, MarginSet *caller)
{
    if (!stored || !caller)
        return MARGIN_BAD;
    if (direction != MARGIN_TO_STORED && direction != MARGIN_TO_CALLER)
        return MARGIN_BAD;
    static const int kOrder[2][4] = {{0, 1, 3, 2}, {2, 3, 0, 1}};  // both are their own inverse
    if (kind != MARGIN_ORDER_SWAP_LAST && kind != MARGIN_ORDER_SWAP_HALVES)
        return MARGIN_BAD;
    const int *order = kOrder[kind - 1];
    MarginSet from = direction == MARGIN_TO_STORED ? *caller : *stored;
    MarginSet *to = direction == MARGIN_TO_STORED ? stored : caller;
    for (int i = 0; i < 4; ++i)
        to->edges[i] = from.edges[order[i]];
    return MARGIN_OK;
}

// 46 on every edge.
INT sto_GetDefaultMargins(MarginSet *out)
{
    if (!out)
        return MARGIN_BAD;
    for (int i = 0; i < 4; ++i)
        out->edges[i] = MARGIN_DEFAULT_EDGE;
    return MARGIN_OK;
}

// The defaults in the caller's order.
INT sto_GetDefaultMarginsInOrder(MarginSet *out, SHORT kind)
{
    MarginSet stored;
    sto_GetDefaultMargins(&stored);
    return sto_ConvertMarginOrder(MARGIN_TO_CALLER, kind, &stored, out);
}

// The printer-level array as a new table; empty when there is none or it
// cannot be read; bytes past the last whole entry are left out.
PaperMarginTable *sto_LoadPaperMarginTable(HANDLE printer)
{
    PaperMarginTable *table = (PaperMarginTable *)GlobalAlloc(GPTR, sizeof(PaperMarginTable));
    if (!table)
        return NULL;
    void *block = NULL;
    DWORD size = 0;
    if (printer && sto_ReadChunkedData(printer, &size, CHUNK_PAPER_MARGIN_ARRAY, 0, &block, FALSE) && block) {
        DWORD count = size / sizeof(PaperMarginEntry);
        if (count) {
            table->entries = (PaperMarginEntry *)block;
            table->count = count;
            table->byteSize = count * (DWORD)sizeof(PaperMarginEntry);
            block = NULL;
        }
    }
    if (block)
        GlobalFree(block);
    return table;
}

// Stores the table as the printer-level array.
INT sto_SavePaperMarginTable(HANDLE printer, const PaperMarginTable *table)
{
    if (!table || !table->entries || table->count == 0 || table->byteSize == 0)
        return MARGIN_BAD;
    // A byte size that does not match the count would write past the entries.
    if (table->byteSize != table->count * (DWORD)sizeof(PaperMarginEntry))
        return MARGIN_BAD;
    return sto_WriteChunkedData(printer, table->entries, table->byteSize, CHUNK_PAPER_MARGIN_ARRAY)
               ? MARGIN_OK
               : MARGIN_WRITE_FAILED;
}

// Frees a table and its entries.
INT sto_FreePaperMarginTable(PaperMarginTable *table)
{
    if (!table)
        return MARGIN_NONE;
    if (table->entries)
        GlobalFree(table->entries);
    GlobalFree(table);
    return MARGIN_OK;
}

// The stored-order set of the first entry of the paper.
INT sto_FindPaperMargin(HANDLE printer, const PaperMarginTable *table, WORD paperId, MarginSet *out)
{
    (void)printer;
    if (!table || !out || !table->entries)
        return MARGIN_NONE;
    for (DWORD i = 0; i < table->count; ++i)
        if (table->entries[i].paperId == paperId) {
            *out = table->entries[i].margins;
            return MARGIN_OK;
        }
    return MARGIN_NONE;
}

// Replaces the paper's set or appends an entry.
INT sto_PutPaperMarginEntry(HANDLE printer, PaperMarginTable *table, WORD paperId, const MarginSet *stored)
{
    (void)printer;
    if (!table || !stored)
        return MARGIN_NONE;
    for (DWORD i = 0; table->entries && i < table->count; ++i)
        if (table->entries[i].paperId == paperId) {
            table->entries[i].margins = *stored;
            return MARGIN_OK;
        }
    DWORD count = table->entries ? table->count : 0;
    PaperMarginEntry *grown = (PaperMarginEntry *)GlobalAlloc(GPTR, (count + 1) * sizeof(PaperMarginEntry));
    if (!grown)
        return MARGIN_NONE;
    if (count)
        CopyMemory(grown, table->entries, count * sizeof(PaperMarginEntry));
    grown[count].paperId = paperId;
    grown[count].zero = 0;
    grown[count].margins = *stored;
    if (table->entries)
        GlobalFree(table->entries);
    table->entries = grown;
    table->count = count + 1;
    table->byteSize = table->count * (DWORD)sizeof(PaperMarginEntry);
    return MARGIN_OK;
}

// The table's set of the paper in the caller's order.
INT sto_GetPaperMarginInOrder(HANDLE printer, WORD paperId, MarginSet *out, const PaperMarginTable *table,
                              SHORT kind)
{
    MarginSet stored;
    INT rc = sto_FindPaperMargin(printer, table, paperId, &stored);
    if (rc != MARGIN_OK)
        return rc;
    return sto_ConvertMarginOrder(MARGIN_TO_CALLER, kind, &stored, out);
}

// Puts the caller's set of the paper into the table.
INT sto_SetPaperMargin(HANDLE printer, WORD paperId, const MarginSet *caller, PaperMarginTable *table, SHORT kind)
{
    if (!caller)
        return MARGIN_BAD;
    MarginSet stored, source = *caller;
    INT rc = sto_ConvertMarginOrder(MARGIN_TO_STORED, kind, &stored, &source);
    if (rc != MARGIN_OK)
        return rc;
    return sto_PutPaperMarginEntry(printer, table, paperId, &stored);
}

// prefix + "Paper Margin" as a new string.
INT sto_MakeMarginSourcePath(LPCWSTR prefix, LPWSTR *out)
{
    if (!out)
        return MARGIN_NO_MEMORY;
    *out = NULL;
    if (!prefix)
        prefix = TEXT("");
    LPWSTR path =
        (LPWSTR)GlobalAlloc(GPTR, ((SIZE_T)lstrlenW(prefix) + lstrlenW(kMarginKeyTail) + 1) * sizeof(WCHAR));
    if (!path)
        return MARGIN_NO_MEMORY;
    lstrcpyW(path, prefix);
    lstrcatW(path, kMarginKeyTail);
    *out = path;
    return MARGIN_OK;
}

// Opens the per-user key, creating it and seeding it from the machine-level
// key (prefix + "Paper Margin") only when it is new.
INT sto_OpenUserMarginKey(HANDLE printer, ModelSession *model, LPCWSTR prefix, HKEY *out, LPWSTR *pathOut)
{
    if (!out)
        return MARGIN_NONE;
    *out = NULL;
    if (pathOut)
        *pathOut = NULL;
    WCHAR path[STO_USER_PATH_CHARS];
    if (!sto_BuildMarginKeyPath(printer, model, path))
        return MARGIN_NONE;
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        key = NULL;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) != ERROR_SUCCESS)
            return MARGIN_OPEN_FAILED;
        LPWSTR source = NULL;
        if (sto_MakeMarginSourcePath(prefix, &source) != MARGIN_OK) {
            RegCloseKey(key);
            return MARGIN_NONE;
        }
        HKEY machine = NULL;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, source, 0, KEY_READ, &machine) == ERROR_SUCCESS) {
            sto_CopyRegistryTree(key, machine);
            RegCloseKey(machine);
        }
        GlobalFree(source);
    }
    if (pathOut) {
        LPWSTR copy = (LPWSTR)GlobalAlloc(GPTR, ((SIZE_T)lstrlenW(path) + 1) * sizeof(WCHAR));
        if (!copy) {
            RegCloseKey(key);
            return MARGIN_NO_MEMORY;
        }
        lstrcpyW(copy, path);
        *pathOut = copy;
    }
    *out = key;
    return MARGIN_OK;
}

// The per-user stored-order set of a paper.
INT sto_ReadUserPaperMargin(HANDLE printer, ModelSession *model, LPCWSTR prefix, WORD paperId, MarginSet *out)
{
    if (!out)
        return MARGIN_ABSENT;
    HKEY key = NULL;
    INT rc = sto_OpenUserMarginKey(printer, model, prefix, &key, NULL);
    if (rc != MARGIN_OK)
        return rc;
    WCHAR name[16];
    PaperValueName(paperId, name);
    UserPaperMargin value;
    DWORD type = 0, size = sizeof(value);
    LSTATUS status = RegQueryValueExW(key, name, NULL, &type, (BYTE *)&value, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || size != sizeof(value))
        return MARGIN_ABSENT;
    *out = value.margins;
    return MARGIN_OK;
}

// Writes the per-user stored-order set of a paper.
INT sto_WriteUserPaperMargin(HANDLE printer, ModelSession *model, LPCWSTR prefix, WORD paperId,
                             const MarginSet *stored)
{
    if (!stored)
        return MARGIN_WRITE_FAILED;
    HKEY key = NULL;
    INT rc = sto_OpenUserMarginKey(printer, model, prefix, &key, NULL);
    if (rc != MARGIN_OK)
        return rc;
    WCHAR name[16];
    PaperValueName(paperId, name);
    UserPaperMargin value = {paperId, *stored};
    LSTATUS status = RegSetValueExW(key, name, 0, REG_BINARY, (const BYTE *)&value, sizeof(value));
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? MARGIN_OK : MARGIN_WRITE_FAILED;
}

// The per-user set of a paper in the caller's order.
INT sto_ReadUserPaperMarginInOrder(HANDLE printer, ModelSession *model, WORD paperId, MarginSet *out,
                                   LPCWSTR prefix, SHORT kind)
{
    MarginSet stored;
    INT rc = sto_ReadUserPaperMargin(printer, model, prefix, paperId, &stored);
    if (rc != MARGIN_OK)
        return rc;
    return sto_ConvertMarginOrder(MARGIN_TO_CALLER, kind, &stored, out);
}

// Writes the caller's set of a paper per user.
INT sto_WriteUserPaperMarginInOrder(HANDLE printer, ModelSession *model, WORD paperId, const MarginSet *caller,
                                    LPCWSTR prefix, SHORT kind)
{
    if (!caller)
        return MARGIN_BAD;
    MarginSet stored, source = *caller;
    INT rc = sto_ConvertMarginOrder(MARGIN_TO_STORED, kind, &stored, &source);
    if (rc != MARGIN_OK)
        return rc;
    return sto_WriteUserPaperMargin(printer, model, prefix, paperId, &stored);
}

// Per-user value, printer table, defaults, in that order.
INT sto_GetPaperMarginWithFallback(HANDLE printer, ModelSession *model, WORD paperId, MarginSet *out,
                                   LPCWSTR prefix, const PaperMarginTable *table, BOOL useUser, SHORT kind)
{
    if (!out)
        return MARGIN_BAD;
    if (useUser && sto_ReadUserPaperMarginInOrder(printer, model, paperId, out, prefix, kind) == MARGIN_OK)
        return MARGIN_OK;
    if (sto_GetPaperMarginInOrder(printer, paperId, out, table, kind) == MARGIN_OK)
        return MARGIN_OK;
    // An unknown kind leaves the defaults in the stored order rather than
    // nothing at all.
    if (sto_GetDefaultMarginsInOrder(out, kind) != MARGIN_OK)
        sto_GetDefaultMargins(out);
    return MARGIN_OK;
}

// Empties the per-user margins (not seeded again) or deletes the printer's.
INT sto_ResetPaperMargins(HANDLE printer, ModelSession *model, BOOL userLevel, LPCWSTR prefix)
{
    if (!userLevel)
        return sto_DeleteChunkedData(printer, CHUNK_PAPER_MARGIN_ARRAY) ? MARGIN_OK : MARGIN_NONE;
    HKEY key = NULL;
    LPWSTR path = NULL;
    INT rc = sto_OpenUserMarginKey(printer, model, prefix, &key, &path);
    if (rc != MARGIN_OK)
        return rc;
    RegCloseKey(key);
    RegDeleteTreeW(HKEY_CURRENT_USER, path);
    RegDeleteKeyW(HKEY_CURRENT_USER, path);
    key = NULL;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) == ERROR_SUCCESS)
        RegCloseKey(key);
    else
        rc = MARGIN_OPEN_FAILED;
    GlobalFree(path);
    return rc;
}
