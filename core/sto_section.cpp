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

// Fills a KDEV001 header for the current layout.
static void MakeExtendedHeader(ExtendedSectionHeader *header)
{
    ZeroMemory(header, sizeof(*header));
    CopyMemory(header->name, kExtendedName, sizeof(kExtendedName));
    header->version = STO_EXTENDED_VERSION;
    header->dataSize = EXTENDED_SETTINGS_SIZE;
}

INT sto_SaveExtendedSection(HANDLE printer, ModelSession *model, WORD store, const void *faxBlock, WORD faxLength,
                            const ExtendedSettings *settings, DWORD size)
{
    if (!printer || !settings || size != EXTENDED_SETTINGS_SIZE || (faxLength && !faxBlock))
        return 0;
    DWORD total = sizeof(ExtendedSectionHeader) + EXTENDED_SETTINGS_SIZE + (faxBlock ? faxLength : 0);
    BYTE *value = (BYTE *)GlobalAlloc(GPTR, total);
    if (!value)
        return 0;
    ExtendedSectionHeader header;
    MakeExtendedHeader(&header);
    CopyMemory(value, &header, sizeof(header));
    CopyMemory(value + sizeof(header), settings, EXTENDED_SETTINGS_SIZE);
    if (faxBlock && faxLength)
        CopyMemory(value + sizeof(header) + EXTENDED_SETTINGS_SIZE, faxBlock, faxLength);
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
    if (!ReadStoreValue(printer, model, store, &value, &size, TEXT("K_Dev"), TEXT("K_DevSize")) || !value) {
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

INT sto_SaveTmbInfoSection(HANDLE printer, ModelSession *model, WORD store, const void *data, DWORD size)
{
    if (!printer || (data && !size) || size > TMB_MAX_BYTES)
        return 0;
    if (!data)
        size = 0;
    DWORD total = sizeof(TmbInfoSectionHeader) + size;
    BYTE *value = (BYTE *)GlobalAlloc(GPTR, total);
    if (!value)
        return 0;
    TmbInfoSectionHeader header;
    ZeroMemory(&header, sizeof(header));
    CopyMemory(header.name, kTmbInfoName, sizeof(kTmbInfoName));
    header.dataSize = size;
    CopyMemory(value, &header, sizeof(header));
    if (size)
        CopyMemory(value + sizeof(header), data, size);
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
    if (!ReadStoreValue(printer, model, store, &value, &length, TEXT("TMBInfo"), TEXT("TMBInfoSize")) || !value) {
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
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    ExtendedSectionHeader header;
    MakeExtendedHeader(&header);
    TmbInfoSectionHeader tmb;
    ZeroMemory(&tmb, sizeof(tmb));
    CopyMemory(tmb.name, kTmbInfoName, sizeof(kTmbInfoName));
    tmb.dataSize = tmbSize;
    INT ok = WriteAll(file, &header, sizeof(header)) && WriteAll(file, settings, EXTENDED_SETTINGS_SIZE) &&
             WriteAll(file, &tmb, sizeof(tmb)) && WriteAll(file, tmbData, tmbSize) &&
             (!faxBlock || WriteAll(file, faxBlock, faxLength));
    CloseHandle(file);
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
    if (!printer)
        return 0;
    if (!sto_SaveExtendedSection(printer, model, store, faxBlock, faxLength, settings, EXTENDED_SETTINGS_SIZE))
        return 0;
    return sto_SaveTmbInfoSection(printer, model, store, tmbData, tmbSize);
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
