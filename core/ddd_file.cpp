// Model description files: loading, the fixed header, header fields, the type
// directory and the record tables. Every read and seek is checked against the
// loaded copy: a damaged or short file is answered with 1, never read past.
#include "ddd.h"

// Shape of the header fields 0..39, closed by key 40.
static const HeaderFieldRow HeaderFieldLayout[] = {
    {0, 1, 4},  {1, 1, 2},  {2, 1, 4},  {3, 0, 2},  {4, 1, 2},  {5, 1, 1},  {6, 1, 4},  {7, 1, 1},
    {8, 1, 4},  {9, 1, 4},  {10, 1, 2}, {11, 1, 4}, {12, 1, 4}, {13, 1, 0}, {14, 0, 1}, {15, 1, 4},
    {16, 1, 2}, {17, 1, 0}, {18, 1, 0}, {19, 1, 0}, {20, 1, 0}, {21, 1, 0}, {22, 1, 0}, {23, 1, 1},
    {24, 1, 2}, {25, 1, 2}, {26, 1, 4}, {27, 0, 2}, {28, 0, 0}, {29, 1, 0}, {30, 1, 0}, {31, 1, 0},
    {32, 1, 0}, {33, 1, 0}, {34, 0, 2}, {35, 0, 0}, {36, 0, 0}, {37, 1, 0}, {38, 1, 0}, {39, 0, 4},
    {40, 0, 0},
};
static_assert(sizeof(HeaderFieldLayout) / sizeof(HeaderFieldLayout[0]) == DDD_HEADER_FIELD_COUNT + 1,
              "one row per header key and the closing row");

// Record types in the order of the type directory's entries.
static const WORD DirectoryOrder[DDD_DIRECTORY_TYPES] = {3,  4,  5,  6,  17, 7,  8,  9,  10, 11, 12,
                                                         13, 14, 15, 16, 18, 19, 20, 21, 22, 23};

// Position of a record type in the directory order, or -1.
static int ddd_DirectoryPosition(WORD type)
{
    for (int i = 0; i < DDD_DIRECTORY_TYPES; ++i)
        if (DirectoryOrder[i] == type)
            return i;
    return -1;
}

// Frees the decode buffers and module one of a pool, then the pool.
static void ddd_FreePool(ModelStringPool *pool)
{
    if (!pool)
        return;
    for (int i = 0; i < DDD_DECODE_BUFFERS; ++i)
        if (pool->buffers[i].buffer)
            GlobalFree(pool->buffers[i].buffer);
    if (pool->moduleOne)
        FreeLibrary(pool->moduleOne);
    GlobalFree(pool);
}

// Loads one file from bytes in memory; answers 0, 1 (bad arguments) or 4.
WORD ddd_OpenModelImage(const BYTE *bytes, DWORD length, ModelFile *file, ModelFile *mainFile)
{
    if (!file || (!bytes && length))
        return DDD_BAD;
    ModelStringPool *pool = NULL;
    if (mainFile) {
        if (!mainFile->openMarker || !mainFile->stringPool)
            return DDD_BAD;
        pool = mainFile->stringPool;
    } else {
        pool = (ModelStringPool *)GlobalAlloc(GPTR, sizeof(ModelStringPool));
        if (!pool)
            return DDD_NOMEM;
        pool->resourceStringsEnabled = 1;
    }
    // An empty file still gets a block of its own so that the copy is never null.
    BYTE *copy = (BYTE *)GlobalAlloc(GPTR, length ? length : 1);
    if (!copy) {
        if (!mainFile)
            ddd_FreePool(pool);
        return DDD_NOMEM;
    }
    if (length)
        CopyMemory(copy, bytes, length);
    file->data = copy;
    file->length = length;
    file->cursor = 0;
    file->openMarker = copy;
    file->mainFile = mainFile;
    file->stringPool = pool;
    return DDD_OK;
}

// Loads one file through a read-only mapping into a heap copy of its own.
WORD ddd_OpenModelFile(const WCHAR *path, ModelFile *file, ModelFile *mainFile)
{
    if (!path || !file || !path[0])
        return DDD_BAD;
    HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return DDD_BAD;
    DWORD high = 0;
    DWORD size = GetFileSize(handle, &high);
    if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || size == 0) {
        CloseHandle(handle);
        return DDD_BAD;
    }
    HANDLE mapping = CreateFileMappingW(handle, NULL, PAGE_READONLY, 0, 0, NULL);
    if (!mapping) {
        CloseHandle(handle);
        return DDD_BAD;
    }
    const BYTE *view = (const BYTE *)MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (!view) {
        CloseHandle(mapping);
        CloseHandle(handle);
        return DDD_BAD;
    }
    WORD status = ddd_OpenModelImage(view, size, file, mainFile);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(handle);
    return status;
}

// Frees a file's copy and, for a main file, its pool; 0 when loaded, else 1.
WORD ddd_CloseModelFile(ModelFile *file)
{
    if (!file || !file->openMarker) {
        if (file)
            file->stringPool = NULL;
        return DDD_BAD;
    }
    if (file->data)
        GlobalFree(file->data);
    file->data = NULL;
    file->openMarker = NULL;
    file->length = 0;
    file->cursor = 0;
    if (!file->mainFile)
        ddd_FreePool(file->stringPool);
    file->stringPool = NULL;
    file->mainFile = NULL;
    return DDD_OK;
}

// Closes the linked file first, since it borrows the main file's pool.
WORD ddd_CloseModelFiles(ModelFile *mainFile, ModelFile *linkedFile)
{
    WORD linked = ddd_CloseModelFile(linkedFile);
    WORD main = ddd_CloseModelFile(mainFile);
    return (WORD)(linked | main);
}

// Moves the cursor; a position outside 0..length is refused and the cursor kept.
WORD ddd_Seek(ModelFile *file, WORD mode, LONG value)
{
    if (!file || !file->openMarker)
        return DDD_BAD;
    long long target = mode == 1 ? (long long)file->cursor + value : (long long)(DWORD)value;
    if (target < 0 || target > (long long)file->length)
        return DDD_BAD;
    file->cursor = (DWORD)target;
    return DDD_OK;
}

// Copies count bytes at the cursor; refuses a read that would pass the end.
WORD ddd_Read(ModelFile *file, void *destination, DWORD count)
{
    if (!file || !destination || count == 0 || !file->openMarker)
        return DDD_BAD;
    if (file->cursor > file->length || count > file->length - file->cursor)
        return DDD_BAD;
    CopyMemory(destination, file->data + file->cursor, count);
    file->cursor += count;
    return DDD_OK;
}

// Small readers of little-endian numbers at the cursor.
WORD ddd_ReadByte(ModelFile *file, BYTE *value)
{
    return ddd_Read(file, value, 1);
}

WORD ddd_ReadWord(ModelFile *file, WORD *value)
{
    BYTE b[2];
    WORD status = ddd_Read(file, b, 2);
    if (status == DDD_OK)
        *value = (WORD)(b[0] | (b[1] << 8));
    return status;
}

WORD ddd_ReadDword(ModelFile *file, DWORD *value)
{
    BYTE b[4];
    WORD status = ddd_Read(file, b, 4);
    if (status == DDD_OK)
        *value = (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
    return status;
}

// The data version: each of the four bytes, most significant first, is a signed
// byte. Stored files were written against this arithmetic (00 00 04 80 is 0x380).
DWORD ddd_DataVersionOf(const BYTE bytes[4])
{
    long long v = (signed char)bytes[0];
    v = v * 256 + (signed char)bytes[1];
    v = v * 256 + (signed char)bytes[2];
    v = v * 256 + (signed char)bytes[3];
    return static_cast<DWORD>(static_cast<LONG>(v));
}

DWORD ddd_PackVersion(WORD major, WORD minor, DWORD build)
{
    return ((DWORD)major << 24) + ((DWORD)minor << 16) + build;
}

// Parses "...:major.minor.build" within the 24-byte field; an unterminated
// field ends at its last byte.
WORD ddd_ParseVersionText(const CHAR *text, WORD *major, WORD *minor, DWORD *build)
{
    if (!text || !major || !minor || !build)
        return DDD_BAD;
    CHAR t[DDD_VERSION_TEXT_BYTES + 1];
    int n = 0;
    while (n < DDD_VERSION_TEXT_BYTES && text[n])
        t[n] = text[n], ++n;
    t[n] = 0;
    int i = 0;
    while (t[i] && t[i] != ':')
        ++i;
    if (!t[i])
        return DDD_BAD;
    ++i;
    WORD ma = 0;
    while (t[i] >= '0' && t[i] <= '9')
        ma = (WORD)(ma * 10 + (t[i++] - '0'));
    if (!t[i])
        return DDD_BAD;
    ++i;  // first separator
    WORD mi = 0;
    while (t[i] >= '0' && t[i] <= '9')
        mi = (WORD)(mi * 10 + (t[i++] - '0'));
    if (!t[i] || !t[i + 1])
        return DDD_BAD;
    ++i;  // second separator
    DWORD bu = 0;
    while (t[i] >= '0' && t[i] <= '9')
        bu = bu * 10 + (DWORD)(t[i++] - '0');
    if (ma > 255 || mi > 255 || bu > 65535)
        return DDD_BAD;
    *major = ma;
    *minor = mi;
    *build = bu;
    return DDD_OK;
}

// Reads the fixed header (bytes 0..223) into a new ModelHeader.
WORD ddd_ReadHeaderRecord(ModelFile *file, ModelHeader **header)
{
    if (!header)
        return DDD_BAD;
    *header = NULL;
    if (!file || !file->openMarker)
        return DDD_BAD;
    BYTE fixed[DDD_OFS_FIELDS];
    WORD status = ddd_Seek(file, 0, 0);
    if (status == DDD_OK)
        status = ddd_Read(file, fixed, sizeof(fixed));
    if (status != DDD_OK)
        return DDD_BAD;
    ModelHeader *h = (ModelHeader *)ddd_NewRecord(file, DDD_T_HEADER);
    if (!h)
        return DDD_NOMEM;
    WORD size = 0;
    status = ddd_AnsiToWide(fixed + DDD_OFS_FILE_NAME, DDD_NAME_BYTES, &h->fileName, &size);
    if (status == DDD_OK)
        status = ddd_AnsiToWide(fixed + DDD_OFS_MODEL_NAME, DDD_NAME_BYTES, &h->modelName, &size);
    if (status == DDD_OK)
        status = ddd_AnsiToWide(fixed + DDD_OFS_LINKED_NAME, DDD_NAME_BYTES, &h->linkedFileName, &size);
    DWORD build = 0;
    if (status == DDD_OK)
        status = ddd_ParseVersionText((const CHAR *)fixed + DDD_OFS_VERSION_TEXT, &h->versionMajor,
                                      &h->versionMinor, &build);
    if (status != DDD_OK) {
        void *r = h;
        ddd_FreeRecord(&r, DDD_T_HEADER);
        return status;
    }
    h->versionBuild = (WORD)build;
    h->dataVersion = ddd_DataVersionOf(fixed + DDD_OFS_DATA_VERSION);
    *header = h;
    return DDD_OK;
}

// Reads the header and keeps its two versions in the file.
WORD ddd_CheckFormatVersion(ModelFile *file)
{
    ModelHeader *h = NULL;
    WORD status = ddd_ReadHeaderRecord(file, &h);
    if (status != DDD_OK)
        return status;
    file->formatVersion = ddd_PackVersion(h->versionMajor, h->versionMinor, h->versionBuild);
    file->dataVersion = h->dataVersion;
    void *r = h;
    ddd_FreeRecord(&r, DDD_T_HEADER);
    return DDD_OK;
}

const HeaderFieldRow *ddd_HeaderFieldRow(DWORD key)
{
    if (key > DDD_HEADER_FIELD_COUNT)
        return NULL;
    return &HeaderFieldLayout[key];
}

// Walks the field block from key 0 to the wanted key; nothing is cached.
const HeaderFieldRow *ddd_FindHeaderField(ModelFile *file, DWORD key)
{
    if (!file || !file->openMarker || key >= DDD_HEADER_FIELD_COUNT)
        return NULL;
    if (ddd_Seek(file, 0, DDD_OFS_FIELDS) != DDD_OK)
        return NULL;
    for (const HeaderFieldRow *row = HeaderFieldLayout; row->key != DDD_HEADER_FIELD_COUNT; ++row) {
        if (row->key == key)
            return row;
        WORD count = row->count;
        if (count == 0 && ddd_ReadWord(file, &count) != DDD_OK)
            return NULL;
        for (WORD e = 0; e < count; ++e) {
            WORD size = row->size;
            if (size == 0 && ddd_ReadWord(file, &size) != DDD_OK)
                return NULL;
            if (ddd_Seek(file, 1, size) != DDD_OK)
                return NULL;
        }
    }
    return NULL;
}

// Cursor on the u16 record count of the type's table.
WORD ddd_SeekTypeTable(ModelFile *file, WORD type)
{
    if (!file || !file->openMarker)
        return DDD_BAD;
    int position = ddd_DirectoryPosition(type);
    if (position < 0)
        return DDD_END;
    DWORD fieldBytes = 0;
    if (ddd_Seek(file, 0, DDD_OFS_FIELDS) != DDD_OK || ddd_ReadDword(file, &fieldBytes) != DDD_OK)
        return DDD_BAD;
    unsigned long long entry = (unsigned long long)DDD_OFS_FIELDS + 4 + fieldBytes + 9 + 7ull * position;
    if (entry > file->length)
        return DDD_BAD;
    DWORD table = 0;
    if (ddd_Seek(file, 0, (LONG)(DWORD)entry) != DDD_OK || ddd_ReadDword(file, &table) != DDD_OK)
        return DDD_BAD;
    unsigned long long count = (unsigned long long)table + 4;
    if (count > file->length)
        return DDD_BAD;
    return ddd_Seek(file, 0, (LONG)(DWORD)count);
}

// Seeks to a type's table and reads its record count, checking that all its
// entries lie in the file; answers the seek's status or DDD_BAD.
static WORD ddd_OpenTypeTable(ModelFile *file, WORD type, WORD *count)
{
    WORD status = ddd_SeekTypeTable(file, type);
    if (status != DDD_OK)
        return status;
    if (ddd_ReadWord(file, count) != DDD_OK)
        return DDD_BAD;
    if ((unsigned long long)*count * DDD_TABLE_ENTRY_BYTES > file->length - file->cursor)
        return DDD_BAD;
    return DDD_OK;
}

WORD ddd_FindTableEntryByIndex(ModelFile *file, WORD type, WORD index)
{
    WORD count = 0;
    WORD status = ddd_OpenTypeTable(file, type, &count);
    if (status != DDD_OK)
        return status;
    if (index == 0)
        return DDD_BAD;
    if (index > count)
        return DDD_END;
    return ddd_Seek(file, 1, (LONG)(index - 1) * DDD_TABLE_ENTRY_BYTES);
}

WORD ddd_FindTableEntryById(ModelFile *file, WORD type, WORD id)
{
    WORD count = 0;
    WORD status = ddd_OpenTypeTable(file, type, &count);
    if (status != DDD_OK)
        return status;
    for (WORD k = 0; k < count; ++k) {
        DWORD entry = file->cursor;
        const BYTE *p = file->data + entry;
        WORD entryId = (WORD)(p[1] | (p[2] << 8));
        if (entryId == id)
            return DDD_OK;
        file->cursor = entry + DDD_TABLE_ENTRY_BYTES;
    }
    return DDD_END;
}

ModelFile *ddd_HoldingFile(ModelFile *mainFile, ModelFile *linkedFile, WORD fileByte)
{
    return fileByte == DDD_FILE_MAIN ? mainFile : linkedFile;
}

// Finds the entry through the chosen directory and puts the holding file on the record.
WORD ddd_LocateRecord(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD directory, WORD type,
                      WORD indexOrId, WORD *fileByte)
{
    if (!mainFile || !fileByte)
        return DDD_BAD;
    ModelFile *dir = directory == DDD_FILE_MAIN ? mainFile : linkedFile;
    if (!dir || !dir->openMarker)
        return DDD_BAD;
    WORD status = mode == 1 ? ddd_FindTableEntryByIndex(dir, type, indexOrId)
                            : ddd_FindTableEntryById(dir, type, indexOrId);
    if (status != DDD_OK)
        return status;
    BYTE which = 0;
    WORD id = 0;
    DWORD offset = 0;
    if (ddd_ReadByte(dir, &which) != DDD_OK || ddd_ReadWord(dir, &id) != DDD_OK ||
        ddd_ReadDword(dir, &offset) != DDD_OK)
        return DDD_BAD;
    // An entry may name the linked file only when one is loaded.
    ModelFile *holding = ddd_HoldingFile(mainFile, linkedFile, which);
    if (!holding || !holding->openMarker)
        return DDD_BAD;
    if (offset > holding->length)
        return DDD_BAD;
    if (ddd_Seek(holding, 0, (LONG)offset) != DDD_OK)
        return DDD_BAD;
    *fileByte = which;
    return DDD_OK;
}

// Opens the main file and the linked file it names, in the directory of the main path.
WORD ddd_OpenModelFiles(const WCHAR *mainPath, ModelFile *mainFile, ModelFile *linkedFile)
{
    if (!mainPath || !mainFile || !linkedFile)
        return DDD_BAD;
    int length = lstrlenW(mainPath);
    int dot = -1, slash = -1;
    for (int i = 0; i < length; ++i) {
        if (mainPath[i] == '.')
            dot = i;
        if (mainPath[i] == '\\')
            slash = i;
    }
    if (dot < 0 || length - dot - 1 != 3 || lstrcmpiW(mainPath + dot + 1, TEXT("DDD")) != 0)
        return DDD_BAD;
    if (ddd_OpenModelFile(mainPath, mainFile, NULL) != DDD_OK)
        return DDD_BAD;
    mainFile->role = DDD_ROLE_MAIN;
    WORD status = ddd_CheckFormatVersion(mainFile);
    if (status != DDD_OK) {
        ddd_CloseModelFile(mainFile);
        return status;
    }
    BYTE name[DDD_NAME_BYTES];
    WCHAR *linkedName = NULL;
    WORD size = 0;
    status = ddd_Seek(mainFile, 0, DDD_OFS_LINKED_NAME);
    if (status == DDD_OK)
        status = ddd_Read(mainFile, name, sizeof(name));
    if (status == DDD_OK)
        status = ddd_AnsiToWide(name, sizeof(name), &linkedName, &size);
    linkedFile->role = DDD_ROLE_LINKED;
    if (status == DDD_OK && linkedName[0]) {
        // The linked file lies beside the main file: main directory + name.
        int nameLength = lstrlenW(linkedName);
        int directoryLength = slash + 1;
        if (directoryLength + nameLength + 1 > DDD_LINKED_PATH_UNITS) {
            status = DDD_BAD;
        } else {
            WCHAR path[DDD_LINKED_PATH_UNITS];
            CopyMemory(path, mainPath, directoryLength * sizeof(WCHAR));
            CopyMemory(path + directoryLength, linkedName, (nameLength + 1) * sizeof(WCHAR));
            status = ddd_OpenModelFile(path, linkedFile, mainFile);
            if (status == DDD_OK) {
                linkedFile->role = DDD_ROLE_LINKED;
                status = ddd_CheckFormatVersion(linkedFile);
            }
        }
    }
    if (linkedName)
        GlobalFree(linkedName);
    if (status != DDD_OK) {
        ddd_CloseModelFile(linkedFile);
        ddd_CloseModelFile(mainFile);
        return status;
    }
    return DDD_OK;
}
