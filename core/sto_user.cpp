// The printer identity PRNID, the printer's per-user registry key named by it,
// the value access every per-user store goes through, the UserSettingInfo
// record in its three stored versions, and the recursive registry copy.
#include "sto.h"

#include "ddd_session.h"
#include "utl.h"
#include "utl_md5.h"
#include "utl_text.h"

#include <cstring>

// Keeps a user's settings for one printer under HKEY_CURRENT_USER, in a key named by a 16-byte
// identity that is stored with the printer itself. UserPath reads that identity, writes it in
// hexadecimal behind the model's base path and adds an optional subkey; the value functions then
// open the key for one access and close it again. Paths for writing make a missing identity first,
// while paths for reading answer that nothing is there. A stored settings record is laid over
// freshly reset defaults, so fields that an older version lacks still get a value.
static const WCHAR kPrnIdValue[] = TEXT("PRNID");
static const WCHAR kUserSettingValue[] = TEXT("UserSettingInfo");

// Resource string with the default account and box user name.
#define USER_DEFAULT_NAME_STRING 5052u

// Offsets count from the start of the record, whose first two bytes hold the version word. A zero
// item ends this table and the two below it, so a walk needs no count.
const UserSettingField STO_USER_HEADER_FIELDS[] = {{ITEM_DEVICE_CONFIG_STAMP, ITEM_TYPE_WORD, 2, 2},
                                                   {ITEM_DEVICE_LAYOUT_WORD, ITEM_TYPE_WORD, 4, 2},
                                                   {ITEM_MODEL_CLASS, ITEM_TYPE_WORD, 6, 2},
                                                   {0, 0, 0, 0}};
const UserSettingField STO_USER_BLOCK_FIELDS[] = {
    {5129, ITEM_TYPE_STRING, 74, 50}, {5130, ITEM_TYPE_STRING, 124, 10}, {5146, ITEM_TYPE_WORD, 134, 2},
    {5147, ITEM_TYPE_STRING, 136, 258}, {5159, ITEM_TYPE_STRING, 394, 34}, {0, 0, 0, 0}};
// The gap after item 5165 is padding: its single byte ends at 625 and the next flag starts at 628,
// on a multiple of four. Item 5183 ends at 893 and its neighbour starts at 894, even, as UTF-16
// text needs.
const UserSettingField STO_ACCOUNT_BLOCK_FIELDS[] = {
    {5150, ITEM_TYPE_STRING, 432, 66}, {5148, ITEM_TYPE_STRING, 498, 26}, {5161, ITEM_TYPE_STRING, 524, 34},
    {5167, ITEM_TYPE_STRING, 558, 66}, {5165, ITEM_TYPE_BYTE, 624, 1},    {5169, ITEM_TYPE_FLAG, 628, 4},
    {5171, ITEM_TYPE_FLAG, 632, 4},    {5173, ITEM_TYPE_FLAG, 636, 4},    {5178, ITEM_TYPE_WORD, 640, 2},
    {5174, ITEM_TYPE_STRING, 642, 66}, {5175, ITEM_TYPE_STRING, 708, 34}, {5176, ITEM_TYPE_STRING, 742, 66},
    {5180, ITEM_TYPE_STRING, 808, 50}, {5182, ITEM_TYPE_STRING, 858, 34}, {5183, ITEM_TYPE_BYTE, 892, 1},
    {5184, ITEM_TYPE_STRING, 894, 50}, {5185, ITEM_TYPE_STRING, 944, 34}, {0, 0, 0, 0}};

// Fields of a version 1 record: {offset there, size, offset in the current layout}.
typedef struct UserSettingV1Field {
    WORD from;
    WORD size;
    WORD to;
} UserSettingV1Field;
// Version 1 holds the account fields first and the user fields after them, the reverse of the
// current layout. For example, the 50 bytes at 164 belong to item 5130's neighbour 5129 and go to
// offset 74.
static const UserSettingV1Field kVersion1Fields[] = {
    {72, 66, 432}, {138, 26, 498}, {164, 50, 74}, {214, 10, 124}, {224, 2, 134}, {226, 258, 136}};
// This is the end of the last version 1 field, 226 + 258 = 484; a shorter record would be read
// past its end.
#define USER_SETTING_V1_MIN_BYTES 484u

// ---- identity ----

// MD5 of the time in seconds (8 bytes) and the printer name's UTF-16 bytes.
INT sto_MakePrnId(HANDLE printer, BYTE id[STO_PRNID_BYTES])
{
    if (!printer || !id)
        return 0;
    PRINTER_INFO_1W *info = (PRINTER_INFO_1W *)utl_GetPrinterAlloc(printer, 1);
    if (!info)
        return 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULONGLONG ticks = ((ULONGLONG)now.dwHighDateTime << 32) | now.dwLowDateTime;
    // FILETIME counts 100-nanosecond steps from 1601, so dividing by 10,000,000 gives seconds and
    // subtracting 11,644,473,600 moves the origin to 1970. The same printer name hashed twice
    // within one second therefore gives the same identity.
    LONGLONG seconds = (LONGLONG)(ticks / 10000000ull) - 11644473600ll;
    BYTE timeBytes[8];
    // The bytes are laid out lowest first by shifting, so the hash input does not depend on how
    // the machine stores integers.
    for (int i = 0; i < 8; i++)
        timeBytes[i] = (BYTE)((ULONGLONG)seconds >> (8 * i));
    Md5Context context;
    utl_Md5Init(&context);
    utl_Md5Update(&context, timeBytes, sizeof(timeBytes));
    // A printer without a name is hashed by time alone. The terminating NUL is left out: a name of
    // three characters adds six bytes.
    if (info->pName)
        utl_Md5Update(&context, info->pName, (DWORD)lstrlenW(info->pName) * sizeof(WCHAR));
    utl_Md5Finish(&context, id);
    GlobalFree(info);
    return 1;
}

// Reads "PRNID"; a value of any other length than 16 bytes is refused.
INT sto_ReadPrnId(HANDLE printer, BYTE id[STO_PRNID_BYTES])
{
    if (!printer || !id)
        return 0;
    // The value is read into a local buffer first, so the caller's id stays as it was when the
    // read is refused.
    BYTE stored[STO_PRNID_BYTES];
    DWORD type = 0, needed = 0;
    // A longer value fails with ERROR_MORE_DATA, but a shorter one is read successfully, and the
    // comparison with needed is what turns it away.
    if (GetPrinterDataW(printer, (LPWSTR)kPrnIdValue, &type, stored, sizeof(stored), &needed) != ERROR_SUCCESS ||
        needed != STO_PRNID_BYTES)
        return 0;
    CopyMemory(id, stored, STO_PRNID_BYTES);
    return 1;
}

// Stores an identity only where the printer has none. The answer 1 also covers a value that was
// there before, so it does not tell the caller that id is the one stored.
INT sto_WritePrnId(HANDLE printer, const BYTE id[STO_PRNID_BYTES])
{
    if (!printer || !id)
        return 0;
    DWORD type = 0, needed = 0;
    // Asking with no buffer yields the size alone: ERROR_MORE_DATA means that a value exists.
    // Overwriting it would cut users off from the keys already named by the old identity.
    DWORD error = GetPrinterDataW(printer, (LPWSTR)kPrnIdValue, &type, NULL, 0, &needed);
    if (error == ERROR_MORE_DATA || (error == ERROR_SUCCESS && needed > 0))
        return 1;
    return SetPrinterDataW(printer, (LPWSTR)kPrnIdValue, REG_BINARY, (LPBYTE)id, STO_PRNID_BYTES) == ERROR_SUCCESS;
}

// Reads the identity, making and storing one when the read fails. Code that merely looks something
// up calls sto_ReadPrnId instead, so that a query leaves the printer unchanged.
INT sto_GetPrnIdForWrite(HANDLE printer, BYTE id[STO_PRNID_BYTES])
{
    if (sto_ReadPrnId(printer, id))
        return 1;
    BYTE made[STO_PRNID_BYTES];
    if (!sto_MakePrnId(printer, made) || !sto_WritePrnId(printer, made))
        return 0;
    // Another writer may have won; the stored identity is the one to use.
    return sto_ReadPrnId(printer, id);
}

// ---- per-user key ----

LPWSTR sto_GetUserBasePath(ModelSession *model)
{
    if (!model || !model->mainFile)
        return NULL;
    // The text is released with GlobalFree by the caller on success and here on failure;
    // GlobalFree accepts NULL. An empty path counts as no path, since the identity would otherwise
    // become a key directly under the root.
    WCHAR *text = NULL;
    if (ddd_GetRegistryBasePath(model->mainFile, 1, &text) != DDD_OK || !text || !text[0]) {
        GlobalFree(text);
        return NULL;
    }
    return text;
}

// Writes base path, 32 hexadecimal digits and, when subKey is given, a backslash and the subkey.
// Nothing is put between base and digits, so the base has to end in its own backslash if the
// identity is to be a separate key.
INT sto_BuildUserKeyPath(LPCWSTR basePath, const BYTE id[STO_PRNID_BYTES], LPCWSTR subKey, LPWSTR out,
                         DWORD capacity)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (!basePath || !id || !out)
        return 0;
    DWORD baseLength = (DWORD)lstrlenW(basePath);
    DWORD subLength = subKey ? (DWORD)lstrlenW(subKey) + 1 : 0;
    // The sum is taken in 64 bits so that it cannot wrap. A base of 20 characters with "Stamps"
    // needs 20 + 32 + 7 + 1 = 60, the backslash being counted in the 7 and the final 1 being the
    // NUL.
    if ((ULONGLONG)baseLength + 2 * STO_PRNID_BYTES + subLength + 1 > capacity)
        return 0;
    lstrcpyW(out, basePath);
    WCHAR *p = out + baseLength;
    for (DWORD i = 0; i < STO_PRNID_BYTES; i++) {
        *p++ = (WCHAR)kDigits[id[i] >> 4];
        *p++ = (WCHAR)kDigits[id[i] & 15];
    }
    *p = 0;
    if (subKey) {
        *p++ = '\\';
        lstrcpyW(p, subKey);
    }
    return 1;
}

// The per-user path of the printer (identity made when makeId), or 0.
static INT UserPath(HANDLE printer, ModelSession *model, LPCWSTR subKey, BOOL makeId, LPWSTR out)
{
    BYTE id[STO_PRNID_BYTES];
    // With makeId set, the identity is made before the base path is looked up, so it may be stored
    // on the printer even when the model turns out to have no path.
    if (makeId ? !sto_GetPrnIdForWrite(printer, id) : !sto_ReadPrnId(printer, id))
        return 0;
    LPWSTR base = sto_GetUserBasePath(model);
    if (!base)
        return 0;
    INT ok = sto_BuildUserKeyPath(base, id, subKey, out, STO_USER_PATH_CHARS);
    GlobalFree(base);
    return ok;
}

// Opens the key of a path under the current user, creating it when it cannot be opened.
static INT OpenOrCreate(LPCWSTR path, HKEY *key)
{
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, key) == ERROR_SUCCESS)
        return 1;
    // RegCreateKeyExW also makes the missing keys along the path, so the first write for a printer
    // needs no preparation.
    return RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, key, NULL) == ERROR_SUCCESS;
}

// Writes one value under the printer's key, or under subKey when that is not NULL. Empty data may
// come with a NULL pointer; data with a size may not.
INT sto_SetUserValue(HANDLE printer, ModelSession *model, const void *data, DWORD size, DWORD type, LPCWSTR subKey,
                     LPCWSTR valueName)
{
    if (!model || !printer || (size && !data))
        return 0;
    WCHAR path[STO_USER_PATH_CHARS];
    if (!UserPath(printer, model, subKey, TRUE, path))
        return 0;
    HKEY key = NULL;
    if (!OpenOrCreate(path, &key))
        return 0;
    LSTATUS status = RegSetValueExW(key, valueName, 0, type, (const BYTE *)data, size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Answers 0 when the value was read, 1 when there is nothing to read and -1 when the model is
// missing or has no base path. Callers fall back to other sources on 1 but give up on -1.
INT sto_QueryUserValueSize(HANDLE printer, ModelSession *model, void *buffer, DWORD capacity, LPCWSTR subKey,
                           LPCWSTR valueName, DWORD *read)
{
    if (read)
        *read = 0;
    if (!model)
        return -1;
    // The base path is fetched here just to tell the -1 case apart, because UserPath answers 0 for
    // a missing identity and a missing base alike.
    LPWSTR base = sto_GetUserBasePath(model);
    if (!base)
        return -1;
    GlobalFree(base);
    WCHAR path[STO_USER_PATH_CHARS];
    if (!printer || !UserPath(printer, model, subKey, FALSE, path))
        return 1;
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 1;
    DWORD type = 0, bytes = capacity;
    LSTATUS status = RegQueryValueExW(key, valueName, NULL, &type, (LPBYTE)buffer, &bytes);
    RegCloseKey(key);
    // With a NULL buffer the registry call succeeds and reports the size needed, so a size beyond
    // the capacity has to be turned into a miss here.
    if (status != ERROR_SUCCESS || bytes > capacity)
        return 1;
    if (read)
        *read = bytes;
    return 0;
}

INT sto_QueryUserValue(HANDLE printer, ModelSession *model, void *buffer, DWORD capacity, LPCWSTR subKey,
                       LPCWSTR valueName)
{
    return sto_QueryUserValueSize(printer, model, buffer, capacity, subKey, valueName, NULL);
}

// Tells whether a settings value exists, whatever its size or version. It can thus answer 1 for a
// record that sto_ConvertUserSettingsVersion refuses.
INT sto_HasUserSettings(HANDLE printer, ModelSession *model)
{
    WCHAR path[STO_USER_PATH_CHARS];
    if (!printer || !model || !UserPath(printer, model, NULL, FALSE, path))
        return 0;
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD type = 0, bytes = 0;
    LSTATUS status = RegQueryValueExW(key, kUserSettingValue, NULL, &type, NULL, &bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// out holds STO_USER_PATH_CHARS characters.
INT sto_BuildStampKeyPath(HANDLE printer, ModelSession *model, LPWSTR out, INT which)
{
    if (!printer || !model || !out || (which != 0 && which != 1))
        return 0;
    return UserPath(printer, model, which == 0 ? TEXT("Stamps") : TEXT("Stamps\\Others"), TRUE, out);
}

// out holds STO_USER_PATH_CHARS characters.
INT sto_BuildMarginKeyPath(HANDLE printer, ModelSession *model, LPWSTR out)
{
    if (!printer || !model || !out)
        return 0;
    return UserPath(printer, model, TEXT("Paper Margin"), TRUE, out);
}

// Hands back an open key that the caller closes with RegCloseKey. Both the printer's identity and
// the key are made when they do not exist yet.
INT sto_OpenUserSubKey(HANDLE printer, ModelSession *model, LPCWSTR subKey, HKEY *out)
{
    if (!printer || !model || !subKey || !out)
        return 0;
    WCHAR path[STO_USER_PATH_CHARS];
    if (!UserPath(printer, model, subKey, TRUE, path))
        return 0;
    return OpenOrCreate(path, out);
}

INT sto_DeleteUserSubKey(HANDLE printer, ModelSession *model, LPCWSTR subKey)
{
    if (!printer || !model || !subKey)
        return 0;
    WCHAR path[STO_USER_PATH_CHARS];
    if (!UserPath(printer, model, subKey, TRUE, path))
        return 0;
    // RegDeleteKeyW refuses a key that still has subkeys, so "Stamps" cannot go while
    // "Stamps\Others" exists.
    return RegDeleteKeyW(HKEY_CURRENT_USER, path) == ERROR_SUCCESS;
}

// Name characters of registry values and keys that are copied, the NUL included.
#define COPY_NAME_CHARS 260

// Copies the values first and then descends into each subkey. Values of the same name are replaced
// and others in the destination stay. What was copied before a failure is not taken back. The
// destination should lie outside the source, because keys made inside it could be enumerated in
// turn.
INT sto_CopyRegistryTree(HKEY destination, HKEY source)
{
    if (!destination || !source)
        return 0;
    WCHAR name[COPY_NAME_CHARS];
    for (DWORD index = 0;; index++) {
        // nameChars goes in as the capacity and comes back as the length found, so it is set anew
        // for each value. A name of more than 259 characters ends the copy with 0.
        DWORD nameChars = COPY_NAME_CHARS, type = 0, bytes = 0;
        LSTATUS status = RegEnumValueW(source, index, name, &nameChars, NULL, &type, NULL, &bytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            return 0;
        BYTE *data = (BYTE *)GlobalAlloc(GPTR, bytes ? bytes : 1);
        if (!data)
            return 0;
        DWORD got = bytes;
        // The value may have changed since its size was taken; one that has grown fails the read
        // and stops the copy.
        if (RegQueryValueExW(source, name, NULL, &type, data, &got) != ERROR_SUCCESS || got > bytes) {
            GlobalFree(data);
            return 0;
        }
        RegSetValueExW(destination, name, 0, type, data, got);
        GlobalFree(data);
    }
    for (DWORD index = 0;; index++) {
        DWORD nameChars = COPY_NAME_CHARS;
        LSTATUS status = RegEnumKeyExW(source, index, name, &nameChars, NULL, NULL, NULL, NULL);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            return 0;
        HKEY made = NULL, from = NULL;
        if (RegCreateKeyExW(destination, name, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &made, NULL) != ERROR_SUCCESS)
            return 0;
        if (RegOpenKeyExW(source, name, 0, KEY_READ, &from) != ERROR_SUCCESS) {
            RegCloseKey(made);
            return 0;
        }
        sto_CopyRegistryTree(made, from);
        RegCloseKey(from);
        RegCloseKey(made);
    }
    return 1;
}

// ---- UserSettingInfo ----

// Copies a text into a field of fieldBytes bytes, cut to fit with its NUL.
static void PutText(BYTE *field, DWORD fieldBytes, LPCWSTR text)
{
    ZeroMemory(field, fieldBytes);
    // One character is kept for the NUL that the zeroing has already put there: 66 bytes hold 32
    // characters. A field has to be at least two bytes, or this subtraction would wrap.
    DWORD maxChars = fieldBytes / sizeof(WCHAR) - 1;
    DWORD n = 0;
    while (text && text[n] && n < maxChars)
        n++;
    CopyMemory(field, text, n * sizeof(WCHAR));
}

// Clears the user and account blocks but leaves the header alone, then puts the default name into
// the two account name fields and 1 into the account flags. Other fields stay zero. Without the
// resource string the names are empty.
INT sto_ResetUserSettingFields(HANDLE printer, UserSettingInfo *record)
{
    (void)printer;
    if (!record)
        return 0;
    BYTE *bytes = (BYTE *)record;
    ZeroMemory(bytes + USER_BLOCK_OFFSET, USER_BLOCK_SIZE);
    ZeroMemory(bytes + ACCOUNT_BLOCK_OFFSET, ACCOUNT_BLOCK_SIZE);
    WCHAR name[33] = {0};
    HMODULE resources = utl_GetResourceModule();
    if (!resources || LoadStringW(resources, USER_DEFAULT_NAME_STRING, name, 33) <= 0)
        name[0] = 0;
    for (const UserSettingField *f = STO_ACCOUNT_BLOCK_FIELDS; f->item; f++) {
        if (f->item == ITEM_ACCOUNT_USER_NAME || f->item == ITEM_ACCOUNT_OWNER_NAME)
            PutText(bytes + f->offset, f->size, name);
        else if (f->type == ITEM_TYPE_FLAG) {
            DWORD one = 1;
            CopyMemory(bytes + f->offset, &one, sizeof(one));
        }
    }
    return 1;
}

// Converts by the version word; the stored length must cover that version's layout.
INT sto_ConvertUserSettingsVersion(const void *stored, DWORD storedBytes, UserSettingInfo *out)
{
    if (!stored || !out || storedBytes < 2)
        return 0;
    const BYTE *in = (const BYTE *)stored;
    // The version is assembled from two bytes, low one first, so the stored data needs no
    // alignment: bytes 3, 0 give 3.
    WORD version = (WORD)(in[0] | (in[1] << 8));
    BYTE *to = (BYTE *)out;
    switch (version) {
    case 3:
        if (storedBytes < USER_SETTING_INFO_SIZE)
            return 0;
        CopyMemory(to, in, USER_SETTING_INFO_SIZE);
        return 1;
    case 2:
        if (storedBytes < USER_SETTING_V2_SIZE)
            return 0;
        // Bytes of out beyond the version 2 size are not touched and keep what the caller put
        // there, which is why the callers reset the defaults first.
        CopyMemory(to, in, USER_SETTING_V2_SIZE);
        return 1;
    case 1:
        if (storedBytes < USER_SETTING_V1_MIN_BYTES)
            return 0;
        for (const UserSettingV1Field &f : kVersion1Fields)
            CopyMemory(to + f.to, in + f.from, f.size);
        return 1;
    default:
        return 0;
    }
}

// The stored per-user record, converted over the caller's header and defaults:
// 0 read, 1 none or unusable, -1 error.
static INT ReadStoredUserRecord(HANDLE printer, ModelSession *model, const UserSettingInfo *header,
                                UserSettingInfo *out)
{
    BYTE buffer[USER_SETTING_READ_BYTES];
    DWORD read = 0;
    INT result = sto_QueryUserValueSize(printer, model, buffer, sizeof(buffer), NULL, kUserSettingValue, &read);
    if (result != 0)
        return result;
    // Version 1 brings no header fields over, so the caller's header goes in first, then the
    // defaults, and the stored fields last; another order would overwrite stored data with
    // defaults.
    CopyMemory(out, header, sizeof(*out));
    sto_ResetUserSettingFields(printer, out);
    return sto_ConvertUserSettingsVersion(buffer, read, out) ? 0 : 1;
}

// Writes the whole record under the per-user key.
static INT WriteUserRecord(HANDLE printer, ModelSession *model, const UserSettingInfo *record)
{
    return sto_SetUserValue(printer, model, record, USER_SETTING_INFO_SIZE, REG_BINARY, NULL, kUserSettingValue);
}

// Modes 1 and 2 keep the stored user or account block; a block length in the
// caller's record beyond its field is refused.
INT sto_SaveUserSettings(HANDLE printer, ModelSession *model, UserSettingInfo *record, WORD mode)
{
    if (!printer || !record)
        return 0;
    switch (mode) {
    case USER_MODE_PRINTER:
        return sto_WriteChunkedData(printer, record, USER_SETTING_INFO_SIZE, CHUNK_USER_SETTING_INFO);
    case USER_MODE_WHOLE:
        return WriteUserRecord(printer, model, record);
    case USER_MODE_KEEP_USER:
    case USER_MODE_KEEP_ACCOUNT: {
        // The kept part is as long as the caller's record says. With a length below the block size
        // the tail of the block comes from the caller, and with length 0 nothing is kept.
        DWORD offset = mode == USER_MODE_KEEP_USER ? USER_BLOCK_OFFSET : ACCOUNT_BLOCK_OFFSET;
        DWORD limit = mode == USER_MODE_KEEP_USER ? USER_BLOCK_SIZE : ACCOUNT_BLOCK_SIZE;
        DWORD length = mode == USER_MODE_KEEP_USER ? record->userBlockLength : record->accountBlockLength;
        if (length > limit)
            return 0;
        UserSettingInfo *stored = (UserSettingInfo *)GlobalAlloc(GPTR, sizeof(UserSettingInfo));
        if (!stored)
            return 0;
        INT result = ReadStoredUserRecord(printer, model, record, stored);
        if (result == 0)
            CopyMemory((BYTE *)record + offset, (BYTE *)stored + offset, length);
        GlobalFree(stored);
        // A result of 1 means that no usable record was stored, so the caller's record is written
        // as it is; a result below zero stops the save.
        if (result < 0)
            return 0;
        return WriteUserRecord(printer, model, record);
    }
    default:
        return 0;
    }
}

// Reads the per-user record unless mode asks for the printer's, then the printer's own copy if
// none was found. It answers 1 even when neither exists, leaving the defaults in out. The header
// is not reset, so the caller has to fill it beforehand.
INT sto_LoadUserSettings(HANDLE printer, ModelSession *model, UserSettingInfo *out, WORD mode)
{
    if (!model || !out)
        return 0;
    BYTE buffer[USER_SETTING_READ_BYTES];
    DWORD read = 0;
    BOOL have = FALSE;
    if (mode != USER_MODE_PRINTER) {
        INT result = sto_QueryUserValueSize(printer, model, buffer, sizeof(buffer), NULL, kUserSettingValue, &read);
        if (result < 0)
            return 0;
        have = result == 0;
    }
    if (!have && printer) {
        void *holder = buffer;
        DWORD size = sizeof(buffer);
        have = sto_ReadChunkedData(printer, &size, CHUNK_USER_SETTING_INFO, 0, &holder, TRUE);
        read = have ? size : 0;
    }
    sto_ResetUserSettingFields(printer, out);
    if (have && !sto_ConvertUserSettingsVersion(buffer, read, out))
        sto_ResetUserSettingFields(printer, out);
    return 1;
}
