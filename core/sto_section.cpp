// The private sections: KDEV001 (the extended settings, followed by the fax
// destination block when there is one) and TMBINFO (opaque data of the user
// interface), written and read together in a per-job file, in printer data as
// the chunked values "K_Dev" and "TMBInfo", or under the printer's per-user key.
#include "sto.h"

#include "ddd_session.h"
#include "itm_behav.h"

#include <cstring>

static const WCHAR kExtendedName[8] = TEXT("KDEV001");
static const WCHAR kTmbInfoName[8] = TEXT("TMBINFO");
static const WCHAR kFaxName[8] = TEXT("HFAX001");

// Opens the printer's model, builds default settings for "DummyName" and
// copies their extended part.
INT sto_BuildDefaultExtendedBlock(HANDLE printer, ExtendedSettings *out)
{
    if (!printer || !out)
        return 0;
    ModelSession *session = ddd_OpenSession(printer);
    if (!session)
        return 0;
    DocumentSettings *settings = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    DeviceSettings *device = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    INT ok = settings && device && itm_BuildDefaultSettings(session, settings, device, TEXT("DummyName"));
    if (ok)
        CopyMemory(out, (BYTE *)settings + DRIVER_DEVMODE_SIZE, EXTENDED_SETTINGS_SIZE);
    GlobalFree(settings);
    GlobalFree(device);
    ddd_CloseSession(session);
    return ok ? 1 : 0;
}

static DWORD ReadDword(const BYTE *p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

INT sto_ParseExtendedSection(const BYTE **cursor, DWORD *remaining, ExtendedSettings *out, HANDLE printer)
{
    if (!cursor || !*cursor || !remaining || !out || *remaining < sizeof(ExtendedSectionHeader))
        return 0;
    const BYTE *p = *cursor;
    if (memcmp(p, kExtendedName, STO_SECTION_NAME_BYTES) != 0)
        return 0;
    DWORD version = ReadDword(p + 16);
    DWORD size = ReadDword(p + 20);
    if (version > STO_EXTENDED_VERSION || size > *remaining - sizeof(ExtendedSectionHeader))
        return 0;
    if (version < STO_EXTENDED_VERSION && (!printer || !sto_BuildDefaultExtendedBlock(printer, out)))
        return 0;
    CopyMemory(out, p + sizeof(ExtendedSectionHeader), size < EXTENDED_SETTINGS_SIZE ? size : EXTENDED_SETTINGS_SIZE);
    out->bytes[0] = (BYTE)(STO_EXTENDED_VERSION & 0xFF);
    out->bytes[1] = (BYTE)(STO_EXTENDED_VERSION >> 8);
    *cursor = p + sizeof(ExtendedSectionHeader) + size;
    *remaining -= sizeof(ExtendedSectionHeader) + size;
    return 1;
}

INT sto_ParseTmbInfoSection(const BYTE **cursor, DWORD *remaining, void **data, DWORD *size)
{
    if (!cursor || !*cursor || !remaining || !data || !size || *remaining < sizeof(TmbInfoSectionHeader))
        return 0;
    const BYTE *p = *cursor;
    if (memcmp(p, kTmbInfoName, STO_SECTION_NAME_BYTES) != 0)
        return 0;
    DWORD length = ReadDword(p + 16);
    if (length > *remaining - sizeof(TmbInfoSectionHeader))
        return 0;
    void *copy = NULL;
    if (length) {
        copy = GlobalAlloc(GPTR, length);
        if (!copy)
            return 0;
        CopyMemory(copy, p + sizeof(TmbInfoSectionHeader), length);
    }
    *data = copy;
    *size = length;
    *cursor = p + sizeof(TmbInfoSectionHeader) + length;
    *remaining -= sizeof(TmbInfoSectionHeader) + length;
    return 1;
}

INT sto_ParseFaxListBlock(const BYTE **cursor, DWORD *remaining, void **block)
{
    if (!cursor || !*cursor || !remaining || !block || *remaining < FAX_LIST_HEADER_SIZE)
        return 0;
    const BYTE *p = *cursor;
    if (memcmp(p, kFaxName, STO_SECTION_NAME_BYTES) != 0)
        return 0;
    WORD count = (WORD)(p[16] | (p[17] << 8));
    if (*remaining != FAX_LIST_HEADER_SIZE + (DWORD)FAX_DESTINATION_SIZE * count)
        return 0;
    void *copy = GlobalAlloc(GPTR, *remaining);
    if (!copy)
        return 0;
    CopyMemory(copy, p, *remaining);
    *block = copy;
    *cursor = p + *remaining;
    *remaining = 0;
    return 1;
}

// Writes a value in the store's form: chunked printer data or the per-user pair.
static INT WriteStoreValue(HANDLE printer, ModelSession *model, WORD store, const void *data, DWORD size,
                           LPCWSTR name, LPCWSTR sizeName)
{
    if (store == STORE_PRINTER_DATA)
        return sto_WriteChunkedPrinterData(printer, data, size, name, sizeName);
    if (store == STORE_USER)
        return sto_WriteUserSection(printer, model, data, size, name, sizeName);
    return 0;
}

// Reads a value from the store into a new buffer.
static INT ReadStoreValue(HANDLE printer, ModelSession *model, WORD store, void **data, DWORD *size, LPCWSTR name,
                          LPCWSTR sizeName)
{
    if (store == STORE_PRINTER_DATA)
        return sto_ReadChunkedPrinterData(printer, data, size, name, sizeName);
    if (store == STORE_USER)
        return sto_ReadUserSection(printer, model, data, size, name, sizeName);
    return 0;
}

// The two sections of a save are staged as one value of the store before
// they are written one after the other, so that a save that stops between
// them reads as both old sections or both new: the K_Dev value's length, the
// K_Dev value and the TMBInfo value. A value of the length alone, 0, stands
// for none staged.
static const WCHAR kPendingName[] = TEXT("SectionsPending");
static const WCHAR kPendingSizeName[] = TEXT("SectionsPendingSize");

// The staged sections of the store as a new block, with the K_Dev value at
// *extended (length *extendedSize) and the TMBInfo value after it; null when
// none are staged.
static BYTE *ReadPending(HANDLE printer, ModelSession *model, WORD store, const BYTE **extended, DWORD *extendedSize,
                         const BYTE **tmb, DWORD *tmbSize)
{
    void *value = NULL;
    DWORD size = 0;
    if (!ReadStoreValue(printer, model, store, &value, &size, kPendingName, kPendingSizeName) || !value) {
        GlobalFree(value);
        return NULL;
    }
    BYTE *bytes = (BYTE *)value;
    DWORD first = size >= sizeof(DWORD) ? ReadDword(bytes) : 0;
    if (first == 0 || size - sizeof(DWORD) < first) {
        GlobalFree(value);
        return NULL;
    }
    *extended = bytes + sizeof(DWORD);
    *extendedSize = first;
    *tmb = bytes + sizeof(DWORD) + first;
    *tmbSize = size - sizeof(DWORD) - first;
    return bytes;
}

// Marks the store as having nothing staged.
static INT ClearPending(HANDLE printer, ModelSession *model, WORD store)
{
    DWORD none = 0;
    return WriteStoreValue(printer, model, store, &none, sizeof(none), kPendingName, kPendingSizeName);
}

// Writes both sections' values and then clears the staging; 0 at the first failure.
static INT WriteSections(HANDLE printer, ModelSession *model, WORD store, const BYTE *extended, DWORD extendedSize,
                         const BYTE *tmb, DWORD tmbSize)
{
    return WriteStoreValue(printer, model, store, extended, extendedSize, TEXT("K_Dev"), TEXT("K_DevSize")) &&
           WriteStoreValue(printer, model, store, tmb, tmbSize, TEXT("TMBInfo"), TEXT("TMBInfoSize")) &&
           ClearPending(printer, model, store);
}

// Carries out what a save that stopped part way staged; 1 when nothing is left staged.
static INT SettlePending(HANDLE printer, ModelSession *model, WORD store)
{
    const BYTE *extended = NULL, *tmb = NULL;
    DWORD extendedSize = 0, tmbSize = 0;
    BYTE *pending = ReadPending(printer, model, store, &extended, &extendedSize, &tmb, &tmbSize);
    if (!pending)
        return 1;
    INT ok = WriteSections(printer, model, store, extended, extendedSize, tmb, tmbSize);
    GlobalFree(pending);
    return ok;
}

// Reads a section's value, the staged one when a save staged it.
static INT ReadSectionValue(HANDLE printer, ModelSession *model, WORD store, BOOL extended, void **data, DWORD *size)
{
    const BYTE *first = NULL, *second = NULL;
    DWORD firstSize = 0, secondSize = 0;
    BYTE *pending = ReadPending(printer, model, store, &first, &firstSize, &second, &secondSize);
    if (pending) {
        DWORD length = extended ? firstSize : secondSize;
        BYTE *copy = (BYTE *)GlobalAlloc(GPTR, length ? length : 1);
        if (copy)
            CopyMemory(copy, extended ? first : second, length);
        GlobalFree(pending);
        if (!copy)
            return 0;
        *data = copy;
        *size = length;
        return 1;
    }
    return extended ? ReadStoreValue(printer, model, store, data, size, TEXT("K_Dev"), TEXT("K_DevSize"))
                    : ReadStoreValue(printer, model, store, data, size, TEXT("TMBInfo"), TEXT("TMBInfoSize"));
}

// Fills a KDEV001 header for the current layout.
static void MakeExtendedHeader(ExtendedSectionHeader *header)
{
    ZeroMemory(header, sizeof(*header));
    CopyMemory(header->name, kExtendedName, sizeof(kExtendedName));
    header->version = STO_EXTENDED_VERSION;
    header->dataSize = EXTENDED_SETTINGS_SIZE;
}

// The K_Dev value (header, settings, fax block) as a new block of *total bytes.
static BYTE *BuildExtendedValue(const void *faxBlock, WORD faxLength, const ExtendedSettings *settings, DWORD *total)
{
    *total = sizeof(ExtendedSectionHeader) + EXTENDED_SETTINGS_SIZE + (faxBlock ? faxLength : 0);
    BYTE *value = (BYTE *)GlobalAlloc(GPTR, *total);
    if (!value)
        return NULL;
    ExtendedSectionHeader header;
    MakeExtendedHeader(&header);
    CopyMemory(value, &header, sizeof(header));
    CopyMemory(value + sizeof(header), settings, EXTENDED_SETTINGS_SIZE);
    if (faxBlock && faxLength)
        CopyMemory(value + sizeof(header) + EXTENDED_SETTINGS_SIZE, faxBlock, faxLength);
    return value;
}

INT sto_SaveExtendedSection(HANDLE printer, ModelSession *model, WORD store, const void *faxBlock, WORD faxLength,
                            const ExtendedSettings *settings, DWORD size)
{
    if (!printer || !settings || size != EXTENDED_SETTINGS_SIZE || (faxLength && !faxBlock))
        return 0;
    if (!SettlePending(printer, model, store))
        return 0;
    DWORD total = 0;
    BYTE *value = BuildExtendedValue(faxBlock, faxLength, settings, &total);
    if (!value)
        return 0;
    INT ok = WriteStoreValue(printer, model, store, value, total, TEXT("K_Dev"), TEXT("K_DevSize"));
    GlobalFree(value);
    return ok;
}

INT sto_LoadExtendedSection(HANDLE printer, ModelSession *model, WORD store, void **faxBlock, ExtendedSettings *out)
{
    if (!printer || !out)
        return 0;
    void *value = NULL;
    DWORD size = 0;
    if (!ReadSectionValue(printer, model, store, TRUE, &value, &size) || !value) {
        GlobalFree(value);
        return 0;
    }
    const BYTE *cursor = (const BYTE *)value;
    DWORD remaining = size;
    INT ok = sto_ParseExtendedSection(&cursor, &remaining, out, printer);
    void *fax = NULL;
    if (ok && faxBlock && remaining)
        ok = sto_ParseFaxListBlock(&cursor, &remaining, &fax);
    GlobalFree(value);
    if (!ok)
        return 0;
    if (faxBlock)
        *faxBlock = fax;
    return 1;
}

// TMBINFO data is limited to what the stores' 16-bit length can carry.
#define TMB_MAX_BYTES 65535u

// The TMBInfo value (header, data) as a new block of *total bytes.
static BYTE *BuildTmbInfoValue(const void *data, DWORD size, DWORD *total)
{
    *total = sizeof(TmbInfoSectionHeader) + size;
    BYTE *value = (BYTE *)GlobalAlloc(GPTR, *total);
    if (!value)
        return NULL;
    TmbInfoSectionHeader header;
    ZeroMemory(&header, sizeof(header));
    CopyMemory(header.name, kTmbInfoName, sizeof(kTmbInfoName));
    header.dataSize = size;
    CopyMemory(value, &header, sizeof(header));
    if (size)
        CopyMemory(value + sizeof(header), data, size);
    return value;
}

INT sto_SaveTmbInfoSection(HANDLE printer, ModelSession *model, WORD store, const void *data, DWORD size)
{
    if (!printer || (data && !size) || size > TMB_MAX_BYTES)
        return 0;
    if (!data)
        size = 0;
    if (!SettlePending(printer, model, store))
        return 0;
    DWORD total = 0;
    BYTE *value = BuildTmbInfoValue(data, size, &total);
    if (!value)
        return 0;
    INT ok = WriteStoreValue(printer, model, store, value, total, TEXT("TMBInfo"), TEXT("TMBInfoSize"));
    GlobalFree(value);
    return ok;
}

INT sto_LoadTmbInfoSection(HANDLE printer, ModelSession *model, WORD store, void **data, DWORD *size)
{
    if (!data)
        return 1;
    if (!printer || !size)
        return 0;
    void *value = NULL;
    DWORD length = 0;
    if (!ReadSectionValue(printer, model, store, FALSE, &value, &length) || !value) {
        GlobalFree(value);
        return 0;
    }
    const BYTE *cursor = (const BYTE *)value;
    DWORD remaining = length;
    void *made = NULL;
    DWORD madeSize = 0;
    INT ok = sto_ParseTmbInfoSection(&cursor, &remaining, &made, &madeSize);
    GlobalFree(value);
    if (!ok)
        return 0;
    *data = made;
    *size = madeSize;
    return 1;
}

// Writes the data first and its size value after it, so that a failed second
// write leaves a pair whose lengths disagree, which the reader refuses.
INT sto_WriteUserSection(HANDLE printer, ModelSession *model, const void *data, DWORD size, LPCWSTR valueName,
                         LPCWSTR sizeName)
{
    if (!printer || !model || !data || !size || !valueName || !sizeName)
        return 0;
    if (!sto_SetUserValue(printer, model, data, size, REG_BINARY, NULL, valueName))
        return 0;
    return sto_SetUserValue(printer, model, &size, sizeof(size), REG_DWORD, NULL, sizeName);
}

// The value must be exactly as long as its size value says.
INT sto_ReadUserSection(HANDLE printer, ModelSession *model, void **buffer, DWORD *size, LPCWSTR valueName,
                        LPCWSTR sizeName)
{
    if (!printer || !model || !buffer || !size || !valueName || !sizeName)
        return 0;
    DWORD length = 0, read = 0;
    if (sto_QueryUserValueSize(printer, model, &length, sizeof(length), NULL, sizeName, &read) != 0 ||
        read != sizeof(length) || length == 0 || length > STO_MAX_CHUNKED_BYTES)
        return 0;
    BYTE *data = (BYTE *)GlobalAlloc(GPTR, length);
    if (!data)
        return 0;
    if (sto_QueryUserValueSize(printer, model, data, length, NULL, valueName, &read) != 0 || read != length) {
        GlobalFree(data);
        return 0;
    }
    *buffer = data;
    *size = length;
    return 1;
}

// Writes all of a run to an open file.
static INT WriteAll(HANDLE file, const void *data, DWORD size)
{
    DWORD written = 0;
    return size == 0 || (WriteFile(file, data, size, &written, NULL) && written == size);
}

INT sto_WriteSectionFile(LPCWSTR path, const void *faxBlock, WORD faxLength, const ExtendedSettings *settings,
                         DWORD size, const void *tmbData, DWORD tmbSize)
{
    if (!path || !settings || size != EXTENDED_SETTINGS_SIZE || (tmbData && !tmbSize) || tmbSize > TMB_MAX_BYTES)
        return 0;
    if (!tmbData)
        tmbSize = 0;
    // The file is never made here: the sheet that names it in the DEVMODE made it.
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    // Truncated and written in place, a failed write lost the settings the
    // file held; the new ones go to a file beside it that then replaces it.
    DWORD length = (DWORD)lstrlenW(path);
    WCHAR *temp = (WCHAR *)GlobalAlloc(GPTR, (length + 5) * sizeof(WCHAR));
    if (!temp)
        return 0;
    CopyMemory(temp, path, length * sizeof(WCHAR));
    CopyMemory(temp + length, TEXT(".new"), 5 * sizeof(WCHAR));
    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        GlobalFree(temp);
        return 0;
    }
    ExtendedSectionHeader header;
    MakeExtendedHeader(&header);
    TmbInfoSectionHeader tmb;
    ZeroMemory(&tmb, sizeof(tmb));
    CopyMemory(tmb.name, kTmbInfoName, sizeof(kTmbInfoName));
    tmb.dataSize = tmbSize;
    INT ok = WriteAll(file, &header, sizeof(header)) && WriteAll(file, settings, EXTENDED_SETTINGS_SIZE) &&
             WriteAll(file, &tmb, sizeof(tmb)) && WriteAll(file, tmbData, tmbSize) &&
             (!faxBlock || WriteAll(file, faxBlock, faxLength));
    if (!CloseHandle(file))
        ok = 0;
    if (ok)
        ok = MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok)
        DeleteFileW(temp);
    GlobalFree(temp);
    return ok;
}

// Largest per-job file that is read.
#define SECTION_FILE_MAX_BYTES (sizeof(ExtendedSectionHeader) + EXTENDED_SETTINGS_SIZE + \
                                sizeof(TmbInfoSectionHeader) + TMB_MAX_BYTES + FAX_MAX_BLOCK_BYTES)

INT sto_ReadSectionFile(LPCWSTR path, void **faxBlock, ExtendedSettings *out, void **tmbData, DWORD *tmbSize)
{
    if (!path || !out || (tmbData && !tmbSize))
        return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    if (size == INVALID_FILE_SIZE || high || size > SECTION_FILE_MAX_BYTES || size == 0) {
        CloseHandle(file);
        return 0;
    }
    BYTE *bytes = (BYTE *)GlobalAlloc(GPTR, size);
    DWORD read = 0;
    INT ok = bytes && ReadFile(file, bytes, size, &read, NULL) && read == size;
    CloseHandle(file);
    const BYTE *cursor = bytes;
    DWORD remaining = size;
    void *tmb = NULL, *fax = NULL;
    DWORD tmbLength = 0;
    ok = ok && sto_ParseExtendedSection(&cursor, &remaining, out, NULL) &&
         sto_ParseTmbInfoSection(&cursor, &remaining, &tmb, &tmbLength);
    if (ok && faxBlock && remaining)
        ok = sto_ParseFaxListBlock(&cursor, &remaining, &fax);
    GlobalFree(bytes);
    if (!ok) {
        GlobalFree(tmb);
        GlobalFree(fax);
        return 0;
    }
    if (tmbData) {
        *tmbData = tmb;
        *tmbSize = tmbLength;
    } else {
        GlobalFree(tmb);
    }
    if (faxBlock)
        *faxBlock = fax;
    return 1;
}

INT sto_SaveSettingsSections(HANDLE printer, ModelSession *model, LPCWSTR path, WORD store, const void *faxBlock,
                             WORD faxLength, const ExtendedSettings *settings, const void *tmbData, DWORD tmbSize)
{
    if (!settings || (tmbData && !tmbSize) || (faxBlock && !faxLength))
        return 0;
    if (!tmbData)
        tmbSize = 0;
    if (path)
        return sto_WriteSectionFile(path, faxBlock, faxLength, settings, EXTENDED_SETTINGS_SIZE, tmbData, tmbSize);
    if (!printer || tmbSize > TMB_MAX_BYTES)
        return 0;
    // Written one after the other, a failure at the second left the new
    // settings with the old TMBINFO; both are staged as one value first.
    DWORD extendedSize = 0, tmbTotal = 0;
    BYTE *extended = BuildExtendedValue(faxBlock, faxLength, settings, &extendedSize);
    BYTE *tmb = BuildTmbInfoValue(tmbData, tmbSize, &tmbTotal);
    DWORD pendingSize = sizeof(DWORD) + extendedSize + tmbTotal;
    BYTE *pending = extended && tmb ? (BYTE *)GlobalAlloc(GPTR, pendingSize) : NULL;
    INT ok = pending != NULL;
    if (ok) {
        CopyMemory(pending, &extendedSize, sizeof(DWORD));
        CopyMemory(pending + sizeof(DWORD), extended, extendedSize);
        CopyMemory(pending + sizeof(DWORD) + extendedSize, tmb, tmbTotal);
        ok = WriteStoreValue(printer, model, store, pending, pendingSize, kPendingName, kPendingSizeName);
    }
    if (ok)
        WriteSections(printer, model, store, extended, extendedSize, tmb, tmbTotal);
    GlobalFree(pending);
    GlobalFree(extended);
    GlobalFree(tmb);
    return ok;
}

INT sto_LoadSettingsSections(HANDLE printer, ModelSession *model, LPCWSTR path, WORD store, void **faxBlock,
                             ExtendedSettings *out, void **tmbData, DWORD *tmbSize)
{
    if (!out || (tmbData && !tmbSize))
        return 0;
    void *fax = NULL, *tmb = NULL;
    DWORD tmbLength = 0;
    if (path) {
        if (!sto_ReadSectionFile(path, faxBlock ? &fax : NULL, out, tmbData ? &tmb : NULL, &tmbLength))
            return 0;
    } else {
        if (!printer)
            return 0;
        if (!sto_LoadExtendedSection(printer, model, store, faxBlock ? &fax : NULL, out))
            return 0;
        if (!sto_LoadTmbInfoSection(printer, model, store, tmbData ? &tmb : NULL, &tmbLength)) {
            GlobalFree(fax);
            return 0;
        }
    }
    if (faxBlock)
        *faxBlock = fax;
    if (tmbData) {
        *tmbData = tmb;
        *tmbSize = tmbLength;
    }
    return 1;
}

WORD sto_FaxListBlockLength(const void *block)
{
    if (!block)
        return 0;
    const BYTE *p = (const BYTE *)block;
    if (memcmp(p, kFaxName, STO_SECTION_NAME_BYTES) != 0)
        return 0;
    DWORD count = (DWORD)(p[16] | (p[17] << 8));
    DWORD length = FAX_LIST_HEADER_SIZE + FAX_DESTINATION_SIZE * count;
    return length > FAX_MAX_BLOCK_BYTES ? 0 : (WORD)length;
}

// Why a stored K_Dev value does not load: its head names a newer layout, or it is damaged.
static INT ExtendedValueStatus(const BYTE *value, DWORD size)
{
    if (!value || size < sizeof(ExtendedSectionHeader) || memcmp(value, kExtendedName, STO_SECTION_NAME_BYTES) != 0)
        return STO_LOAD_DAMAGED;
    return ReadDword(value + 16) > STO_EXTENDED_VERSION ? STO_LOAD_NEWER : STO_LOAD_DAMAGED;
}

// Why the sections of a store did not load, asked after the load failed.
static INT SectionsStatus(HANDLE printer, ModelSession *model, LPCWSTR path, WORD store)
{
    if (path) {
        DWORD attributes = GetFileAttributesW(path);
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return STO_LOAD_DAMAGED;
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? STO_LOAD_ABSENT : STO_LOAD_FAILED;
    }
    if (!printer || (store != STORE_PRINTER_DATA && store != STORE_USER))
        return STO_LOAD_FAILED;
    void *value = NULL;
    DWORD size = 0;
    INT status = STO_LOAD_FAILED;
    if (store == STORE_PRINTER_DATA) {
        if (!sto_ReadChunkedPrinterDataStatus(printer, &value, &size, TEXT("K_Dev"), TEXT("K_DevSize"), &status))
            return status;
    } else {
        DWORD length = 0;
        INT found = sto_QueryUserValue(printer, model, &length, sizeof(length), NULL, TEXT("K_DevSize"));
        if (found == 1)
            return STO_LOAD_ABSENT;
        if (found != 0)
            return STO_LOAD_FAILED;
        if (!sto_ReadUserSection(printer, model, &value, &size, TEXT("K_Dev"), TEXT("K_DevSize")))
            return STO_LOAD_DAMAGED;
    }
    status = ExtendedValueStatus((const BYTE *)value, size);
    GlobalFree(value);
    return status;
}

INT sto_LoadSettingsSectionsStatus(HANDLE printer, ModelSession *model, LPCWSTR path, WORD store, void **faxBlock,
                                   ExtendedSettings *out, void **tmbData, DWORD *tmbSize, INT *status)
{
    INT loaded = sto_LoadSettingsSections(printer, model, path, store, faxBlock, out, tmbData, tmbSize);
    if (status)
        *status = loaded ? STO_LOAD_OK : (out ? SectionsStatus(printer, model, path, store) : STO_LOAD_FAILED);
    return loaded;
}
