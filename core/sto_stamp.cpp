// Stamps under the printer's per-user key: seeding, lookup by the name stored
// in each record, listing, adding, replacing, deleting and comparing.
#include "sto_stamp.h"

#include "ddd.h"
#include "ddd_session.h"
#include "sto.h"
#include "utl.h"

namespace {

#define STAMP_ENUM_NAME_CHARS 66
#define STAMP_NUMBER_CHARS 11

const WCHAR kUndefined[] = TEXT("Undefined");
const WCHAR kVersionValue[] = TEXT("Stamp Version");

// Loads resource string id into out (chars with the NUL), "Undefined" when missing.
void LoadText(WORD id, LPWSTR out, INT chars)
{
    if (utl_LoadResourceString(id, out, chars) <= 0)
        lstrcpynW(out, kUndefined, chars);
}

// Resource string id read as a decimal integer (at most 11 characters); 0 when missing.
LONG LoadNumber(WORD id)
{
    WCHAR text[STAMP_NUMBER_CHARS + 1];
    if (utl_LoadResourceString(id, text, STAMP_NUMBER_CHARS + 1) <= 0)
        return 0;
    const WCHAR *p = text;
    while (*p == ' ')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    LONGLONG value = 0;
    while (*p >= '0' && *p <= '9' && value < 0x80000000ll)
        value = value * 10 + (*p++ - '0');
    if (value > 0x7FFFFFFFll)
        value = 0x7FFFFFFFll;
    return (LONG)(negative ? -value : value);
}

// 1 when the record's name is a NUL-terminated text within its field.
bool RecordNameIsText(const StampRecord *record)
{
    for (int i = 0; i < STAMP_NAME_CHARS; ++i)
        if (record->name[i] == 0)
            return true;
    return false;
}

// A stored record's texts are used as texts: a text that fills its whole
// field (a damaged or foreign value) is cut at the field's end, so that no
// reader of the record runs past it.
void CutRecordTexts(StampRecord *record)
{
    record->text[STAMP_TEXT_CHARS - 1] = 0;
    record->font.lfFaceName[LF_FACESIZE - 1] = 0;
}

// 1 when name is a stamp name that a record can hold.
bool NameFits(LPCWSTR name)
{
    return name && name[0] && lstrlenW(name) < STAMP_NAME_CHARS;
}

// The built-in row of a name (1-6), or 0.
int BuiltinRowOf(LPCWSTR name)
{
    if (!name)
        return 0;
    for (int row = 1; row <= STAMP_BUILTIN_COUNT; ++row) {
        WCHAR builtin[STAMP_NAME_CHARS];
        LoadText(STO_BUILTIN_STAMPS[row].nameId, builtin, STAMP_NAME_CHARS);
        if (lstrcmpW(builtin, name) == 0)
            return row;
    }
    return 0;
}

// Result of a walk over the stamp values.
struct StampSearch {
    DWORD binaryCount;                          // REG_BINARY values seen
    bool found;
    WCHAR valueName[STAMP_ENUM_NAME_CHARS + 1]; // the found value's name
    StampRecord record;                         // the found record
};

// Walks the values of the open "Stamps" key: counts the REG_BINARY ones and
// finds the first whose record carries name (null: none searched for). With
// anyType, values of another type are compared too. A value too long to be a
// stamp is passed over. ERROR_SUCCESS, or the enumeration error.
LSTATUS SearchStamps(HKEY key, LPCWSTR name, bool anyType, StampSearch *search)
{
    ZeroMemory(search, sizeof(*search));
    for (DWORD index = 0;; ++index) {
        WCHAR valueName[STAMP_ENUM_NAME_CHARS + 1];
        DWORD nameChars = STAMP_ENUM_NAME_CHARS;
        StampRecord record;
        ZeroMemory(&record, sizeof(record));
        DWORD type = 0, bytes = sizeof(record);
        LSTATUS rc = RegEnumValueW(key, index, valueName, &nameChars, NULL, &type, (BYTE *)&record, &bytes);
        if (rc == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (rc == ERROR_MORE_DATA) {
            if (type == REG_BINARY)
                ++search->binaryCount;
            continue;
        }
        if (rc != ERROR_SUCCESS)
            return rc;
        if (type == REG_BINARY)
            ++search->binaryCount;
        if (search->found || !name || (type != REG_BINARY && !anyType))
            continue;
        if (bytes != sizeof(record) || !RecordNameIsText(&record))
            continue;
        if (lstrcmpW(record.name, name) == 0) {
            search->found = true;
            lstrcpynW(search->valueName, valueName, STAMP_ENUM_NAME_CHARS + 1);
            CutRecordTexts(&record);
            search->record = record;
        }
    }
}

// Writes one stamp record under its name.
bool PutStamp(HKEY key, const StampRecord *record)
{
    return RegSetValueExW(key, record->name, 0, REG_BINARY, (const BYTE *)record, sizeof(*record)) ==
           ERROR_SUCCESS;
}

// Opens the "Stamps" key and searches it for name (anyType as SearchStamps):
// STAMP_OK with the open key, which the caller closes, and the search's
// status; else the open failure, a missing key as STAMP_NO_KEY.
INT OpenAndSearch(HANDLE printer, ModelSession *model, LPCWSTR name, bool anyType, HKEY *key, StampSearch *search,
                  LSTATUS *status)
{
    *key = NULL;
    INT rc = sto_OpenStampKey(key, printer, model);
    if (rc != STAMP_OK)
        return rc == STAMP_BAD ? STAMP_NO_KEY : rc;
    *status = SearchStamps(*key, name, anyType, search);
    return STAMP_OK;
}

} // namespace

const BuiltinStampRow STO_BUILTIN_STAMPS[STAMP_BUILTIN_COUNT + 1] = {
    {1791, 1792, 0x33FF, 1, 0, 1, 0, 0x202, 0, {5149, 0, 5158, 5159, 700, 0, 0, 0, 0, 1790, 0, 0, 2, 0, 1793, 0}},
    {1794, 1795, 0x33FF, 1, 0, 1, 2, 0x202, 0, {5150, 0, 5160, 5161, 0, 0, 0, 0, 0, 1790, 0, 0, 2, 0, 1796, 0}},
    {1797, 1798, 0x33FF, 1, 0, 0, 1, 0x301, 0, {5151, 0, 5162, 5163, 700, 0, 0, 0, 0, 1790, 0, 0, 2, 0, 1799, 0}},
    {1800, 1801, 0x33FF, 1, 0, 0, 1, 0x301, 0, {5152, 0, 5164, 5165, 700, 0, 0, 0, 0, 1790, 0, 0, 2, 0, 1802, 0}},
    {1803, 1804, 0x33FF, 1, 0, 0, 1, 0x301, 0, {5153, 0, 5166, 5167, 700, 0, 0, 0, 0, 1790, 0, 0, 2, 0, 1805, 0}},
    {1806, 1807, 0x33FF, 1, 0, 1, 0, 0x202, 0, {5154, 0, 5168, 5169, 0, 0, 0, 0, 0, 1790, 0, 0, 2, 0, 1808, 0}},
    {1809, 1810, 0x33FF, 1, 0, 1, 0, 0x202, 0, {5155, 0, 5170, 5171, 0, 0, 0, 0, 0, 1790, 0, 0, 2, 0, 1811, 0}},
};

const StampFontRow STO_DEFAULT_STAMP_FONT = {5156, 0, 5172, 5173, 400, 0, 0, 0, 0, 1790, 0, 0, 2, 0, 1812, 0};

// Fills a LOGFONTW from a font row and the resource strings.
void sto_BuildStampFont(LOGFONTW *out, const StampFontRow *row)
{
    if (!out || !row)
        return;
    ZeroMemory(out, sizeof(*out));
    out->lfHeight = LoadNumber(row->heightId);
    out->lfWidth = row->width;
    out->lfEscapement = LoadNumber(row->escapementId);
    out->lfOrientation = LoadNumber(row->orientationId);
    out->lfWeight = row->weight;
    out->lfItalic = row->italic;
    out->lfUnderline = row->underline;
    out->lfStrikeOut = row->strikeOut;
    out->lfCharSet = (BYTE)LoadNumber(row->charSetId);
    out->lfOutPrecision = row->outPrecision;
    out->lfClipPrecision = row->clipPrecision;
    out->lfQuality = row->quality;
    out->lfPitchAndFamily = row->pitchAndFamily;
    LoadText(row->faceId, out->lfFaceName, 32);
}

// The default stamp font.
void sto_GetDefaultStampFont(LOGFONTW *out)
{
    sto_BuildStampFont(out, &STO_DEFAULT_STAMP_FONT);
}

// Fills a stamp record from a built-in row.
void sto_BuildBuiltinStamp(StampRecord *out, const BuiltinStampRow *row)
{
    if (!out || !row)
        return;
    ZeroMemory(out, sizeof(*out));
    LoadText(row->nameId, out->name, STAMP_NAME_CHARS);
    LoadText(row->textId, out->text, STAMP_TEXT_CHARS);
    out->color = row->color;
    out->item300 = row->item300;
    out->flag1287 = row->flag1287;
    out->item302 = row->item302;
    out->alignment = row->alignment;
    out->flag1288 = row->flag1288;
    sto_BuildStampFont(&out->font, &row->font);
}

// 1 when name is one of the six built-in names as loaded now.
INT sto_IsBuiltinStampName(LPCWSTR name)
{
    return BuiltinRowOf(name) != 0 ? 1 : 0;
}

// The machine-level stamp path of the model as a new string.
INT sto_BuildMachineStampPath(SHORT which, ModelSession *model, LPWSTR *out)
{
    if (!out)
        return STAMP_BAD;
    *out = NULL;
    if ((which != 0 && which != 1) || !model || !model->mainFile)
        return STAMP_BAD;
    WCHAR *base = NULL;
    if (ddd_GetRegistryBasePath(model->mainFile, 0, &base) != DDD_OK || !base) {
        GlobalFree(base);
        return STAMP_BAD;
    }
    LPCWSTR tail = which == 0 ? TEXT("Stamps") : TEXT("Stamps\\Others");
    LPWSTR path = (LPWSTR)GlobalAlloc(GPTR, ((SIZE_T)lstrlenW(base) + lstrlenW(tail) + 1) * sizeof(WCHAR));
    if (path) {
        lstrcpyW(path, base);
        lstrcatW(path, tail);
    }
    GlobalFree(base);
    if (!path)
        return STAMP_BAD;
    *out = path;
    return STAMP_OK;
}

// Creates "Stamps" and "Stamps\Others" with the version and the six built-ins;
// on a failure after "Stamps" was made both keys are removed again.
INT sto_CreateBuiltinStamps(HKEY *out, HANDLE printer, ModelSession *model)
{
    if (!out)
        return STAMP_BAD;
    *out = NULL;
    WCHAR stampsPath[STO_USER_PATH_CHARS], othersPath[STO_USER_PATH_CHARS];
    if (!sto_BuildStampKeyPath(printer, model, stampsPath, 0) || !sto_BuildStampKeyPath(printer, model, othersPath, 1))
        return STAMP_BAD;
    HKEY stamps = NULL;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, stampsPath, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &stamps, NULL) !=
        ERROR_SUCCESS)
        return STAMP_BAD;
    INT rc = STAMP_OK;
    HKEY others = NULL;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, othersPath, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &others, NULL) !=
        ERROR_SUCCESS) {
        rc = STAMP_BAD;
    } else {
        // "0.01" as eight bytes: four characters without their NUL.
        if (RegSetValueExW(others, kVersionValue, 0, REG_SZ, (const BYTE *)TEXT("0.01"), 8) != ERROR_SUCCESS)
            rc = STAMP_WRITE_FAILED;
        RegCloseKey(others);
    }
    for (int row = 1; rc == STAMP_OK && row <= STAMP_BUILTIN_COUNT; ++row) {
        StampRecord record;
        sto_BuildBuiltinStamp(&record, &STO_BUILTIN_STAMPS[row]);
        if (!PutStamp(stamps, &record))
            rc = STAMP_WRITE_FAILED;
    }
    if (rc != STAMP_OK) {
        RegCloseKey(stamps);
        RegDeleteTreeW(HKEY_CURRENT_USER, stampsPath);
        RegDeleteKeyW(HKEY_CURRENT_USER, stampsPath);
        return rc;
    }
    *out = stamps;
    return STAMP_OK;
}

// Opens the per-user "Stamps" key, seeding it from the machine-level key or
// the built-ins the first time.
INT sto_OpenStampKey(HKEY *out, HANDLE printer, ModelSession *model)
{
    if (!out)
        return STAMP_BAD;
    *out = NULL;
    WCHAR path[STO_USER_PATH_CHARS];
    if (!sto_BuildStampKeyPath(printer, model, path, 0))
        return STAMP_BAD;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, out) == ERROR_SUCCESS)
        return STAMP_OK;
    *out = NULL;
    LPWSTR machinePath = NULL;
    if (sto_BuildMachineStampPath(0, model, &machinePath) != STAMP_OK)
        return STAMP_BAD;
    HKEY machine = NULL;
    LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, machinePath, 0, KEY_READ, &machine);
    GlobalFree(machinePath);
    if (rc == ERROR_SUCCESS) {
        HKEY created = NULL;
        rc = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &created, NULL);
        if (rc == ERROR_SUCCESS)
            sto_CopyRegistryTree(created, machine);
        RegCloseKey(machine);
        if (rc != ERROR_SUCCESS)
            return STAMP_NO_KEY;
        *out = created;
        return STAMP_OK;
    }
    return sto_CreateBuiltinStamps(out, printer, model) == STAMP_OK ? STAMP_OK : STAMP_NO_KEY;
}

// Number of REG_BINARY values in "Stamps".
INT sto_CountStamps(HANDLE printer, WORD *count, ModelSession *model)
{
    if (!count)
        return STAMP_BAD;
    *count = 0;
    HKEY key = NULL;
    INT rc = sto_OpenStampKey(&key, printer, model);
    if (rc != STAMP_OK)
        return rc;
    StampSearch search;
    LSTATUS status = SearchStamps(key, NULL, false, &search);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return STAMP_ENUM_ERROR;
    *count = (WORD)search.binaryCount;
    return STAMP_OK;
}

// The template, a built-in stamp or a stored stamp by name.
INT sto_GetStamp(HANDLE printer, LPCWSTR name, StampRecord *out, BOOL builtinOnly, ModelSession *model)
{
    if (!out)
        return STAMP_BAD;
    if (!name) {
        sto_BuildBuiltinStamp(out, &STO_BUILTIN_STAMPS[0]);
        return STAMP_OK;
    }
    int row = BuiltinRowOf(name);
    if (builtinOnly) {
        sto_BuildBuiltinStamp(out, &STO_BUILTIN_STAMPS[row]);
        return STAMP_OK;
    }
    HKEY key = NULL;
    if (sto_OpenStampKey(&key, printer, model) != STAMP_OK) {
        if (!row)
            return STAMP_NO_KEY;
        sto_BuildBuiltinStamp(out, &STO_BUILTIN_STAMPS[row]);
        return STAMP_OK;
    }
    StampSearch search;
    LSTATUS status = SearchStamps(key, name, false, &search);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return STAMP_ENUM_ERROR;
    if (!search.found)
        return STAMP_BAD;
    *out = search.record;
    return STAMP_OK;
}

// Writes names as a list of NUL-ended texts and a last NUL into buffer.
static INT WriteNameList(const WCHAR names[][STAMP_NAME_CHARS], WORD n, LPWSTR buffer, WORD *count, DWORD *size)
{
    DWORD needed = sizeof(WCHAR);
    for (WORD i = 0; i < n; ++i)
        needed += ((DWORD)lstrlenW(names[i]) + 1) * sizeof(WCHAR);
    DWORD capacity = *size;
    *size = needed;
    if (count)
        *count = n;
    if (!buffer)
        return STAMP_BUFFER_SMALL;
    DWORD used = 0;
    for (WORD i = 0; i < n; ++i) {
        DWORD bytes = ((DWORD)lstrlenW(names[i]) + 1) * sizeof(WCHAR);
        if (used + bytes + sizeof(WCHAR) > capacity)
            break;
        CopyMemory((BYTE *)buffer + used, names[i], bytes);
        used += bytes;
    }
    if (used + sizeof(WCHAR) <= capacity)
        *(WCHAR *)((BYTE *)buffer + used) = 0;
    return needed <= capacity ? STAMP_OK : STAMP_BUFFER_SMALL;
}

// The six built-in names as a list.
INT sto_ListBuiltinStampNames(LPWSTR buffer, WORD *count, DWORD *size)
{
    if (!size)
        return STAMP_BAD;
    WCHAR names[STAMP_BUILTIN_COUNT][STAMP_NAME_CHARS];
    for (int row = 1; row <= STAMP_BUILTIN_COUNT; ++row)
        LoadText(STO_BUILTIN_STAMPS[row].nameId, names[row - 1], STAMP_NAME_CHARS);
    return WriteNameList(names, STAMP_BUILTIN_COUNT, buffer, count, size);
}

// The names of the stored stamps (at most 32) as a list.
INT sto_ListStampNames(HANDLE printer, LPWSTR buffer, WORD *count, DWORD *size, ModelSession *model)
{
    if (!size)
        return STAMP_BAD;
    HKEY key = NULL;
    if (sto_OpenStampKey(&key, printer, model) != STAMP_OK)
        return sto_ListBuiltinStampNames(buffer, count, size);
    WCHAR names[MAX_STAMPS][STAMP_NAME_CHARS];
    WORD n = 0;
    LSTATUS status = ERROR_SUCCESS;
    for (DWORD index = 0; n < MAX_STAMPS; ++index) {
        WCHAR valueName[STAMP_ENUM_NAME_CHARS + 1];
        DWORD nameChars = STAMP_ENUM_NAME_CHARS;
        StampRecord record;
        ZeroMemory(&record, sizeof(record));
        DWORD type = 0, bytes = sizeof(record);
        status = RegEnumValueW(key, index, valueName, &nameChars, NULL, &type, (BYTE *)&record, &bytes);
        if (status == ERROR_NO_MORE_ITEMS) {
            status = ERROR_SUCCESS;
            break;
        }
        if (status == ERROR_MORE_DATA) {
            status = ERROR_SUCCESS;
            continue;
        }
        if (status != ERROR_SUCCESS)
            break;
        if (type != REG_BINARY || bytes != sizeof(record) || !RecordNameIsText(&record))
            continue;
        lstrcpynW(names[n++], record.name, STAMP_NAME_CHARS);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return STAMP_ENUM_ERROR;
    return WriteNameList(names, n, buffer, count, size);
}

// 1 stored, 3 a built-in name, 99 absent.
INT sto_StampExists(HANDLE printer, LPCWSTR name, ModelSession *model)
{
    if (!name)
        return STAMP_BAD;
    if (sto_IsBuiltinStampName(name))
        return STAMP_BUILTIN_NAME;
    HKEY key = NULL;
    StampSearch search;
    LSTATUS status = ERROR_SUCCESS;
    INT rc = OpenAndSearch(printer, model, name, false, &key, &search, &status);
    if (rc != STAMP_OK)
        return rc;
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return STAMP_ENUM_ERROR;
    return search.found ? STAMP_OK : STAMP_BAD;
}

// Deletes a stored stamp; built-in names are refused.
INT sto_DeleteStamp(HANDLE printer, LPCWSTR name, ModelSession *model)
{
    if (!name)
        return STAMP_BAD;
    if (sto_IsBuiltinStampName(name))
        return STAMP_BUILTIN_NAME;
    HKEY key = NULL;
    StampSearch search;
    LSTATUS status = ERROR_SUCCESS;
    INT rc = OpenAndSearch(printer, model, name, false, &key, &search, &status);
    if (rc != STAMP_OK)
        return rc;
    INT answer = STAMP_BAD;
    if (status != ERROR_SUCCESS)
        answer = STAMP_DELETE_FAILED;
    else if (search.found)
        answer = RegDeleteValueW(key, search.valueName) == ERROR_SUCCESS ? STAMP_OK : STAMP_DELETE_FAILED;
    RegCloseKey(key);
    return answer;
}

// 1 when a stamp of that name may be added.
INT sto_CanAddStamp(HANDLE printer, LPCWSTR name, ModelSession *model)
{
    if (name && sto_IsBuiltinStampName(name))
        return STAMP_NAME_TAKEN;
    HKEY key = NULL;
    StampSearch search;
    LSTATUS status = ERROR_SUCCESS;
    INT rc = OpenAndSearch(printer, model, name, true, &key, &search, &status);
    if (rc != STAMP_OK)
        return rc;
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return STAMP_ENUM_ERROR;
    if (search.found)
        return STAMP_NAME_TAKEN;
    return search.binaryCount >= MAX_STAMPS ? STAMP_LIST_FULL : STAMP_OK;
}

// Writes a stamp under its name, replacing a stored stamp of that name.
INT sto_WriteStamp(HANDLE printer, const StampRecord *stamp, ModelSession *model)
{
    if (!stamp || !RecordNameIsText(stamp) || !NameFits(stamp->name))
        return STAMP_BAD;
    HKEY key = NULL;
    StampSearch search;
    LSTATUS status = ERROR_SUCCESS;
    INT rc = OpenAndSearch(printer, model, stamp->name, true, &key, &search, &status);
    if (rc != STAMP_OK)
        return rc;
    INT answer = STAMP_OK;
    if (status != ERROR_SUCCESS)
        answer = STAMP_ENUM_ERROR;
    else if (!search.found && search.binaryCount >= MAX_STAMPS)
        answer = STAMP_LIST_FULL;
    else if (!PutStamp(key, stamp))
        answer = STAMP_WRITE_FAILED;
    else if (search.found && lstrcmpiW(search.valueName, stamp->name) != 0)
        RegDeleteValueW(key, search.valueName);  // the old record under another value name
    RegCloseKey(key);
    return answer;
}

// 1 when the stored stamp of that name is the same, 7 when it differs, 6 none.
INT sto_CompareStamp(HANDLE printer, const StampRecord *stamp, ModelSession *model)
{
    if (!stamp || !RecordNameIsText(stamp))
        return STAMP_BAD;
    HKEY key = NULL;
    StampSearch search;
    LSTATUS status = ERROR_SUCCESS;
    INT rc = OpenAndSearch(printer, model, stamp->name, false, &key, &search, &status);
    if (rc != STAMP_OK)
        return rc;
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return STAMP_ENUM_ERROR;
    if (!search.found)
        return STAMP_ABSENT;
    const StampRecord &a = *stamp, &b = search.record;
    WCHAR textA[STAMP_TEXT_CHARS], textB[STAMP_TEXT_CHARS];
    lstrcpynW(textA, a.text, STAMP_TEXT_CHARS);
    lstrcpynW(textB, b.text, STAMP_TEXT_CHARS);
    WCHAR faceA[32], faceB[32];
    lstrcpynW(faceA, a.font.lfFaceName, 32);
    lstrcpynW(faceB, b.font.lfFaceName, 32);
    bool same = lstrcmpW(textA, textB) == 0 && a.color == b.color && a.item300 == b.item300 &&
                a.reserved == b.reserved && a.flag1287 == b.flag1287 && a.item302 == b.item302 &&
                a.alignment == b.alignment && a.flag1288 == b.flag1288 && a.font.lfHeight == b.font.lfHeight &&
                a.font.lfWidth == b.font.lfWidth && a.font.lfEscapement == b.font.lfEscapement &&
                a.font.lfOrientation == b.font.lfOrientation && a.font.lfWeight == b.font.lfWeight &&
                a.font.lfItalic == b.font.lfItalic && a.font.lfUnderline == b.font.lfUnderline &&
                a.font.lfStrikeOut == b.font.lfStrikeOut && a.font.lfCharSet == b.font.lfCharSet &&
                a.font.lfOutPrecision == b.font.lfOutPrecision && a.font.lfClipPrecision == b.font.lfClipPrecision &&
                a.font.lfPitchAndFamily == b.font.lfPitchAndFamily && lstrcmpW(faceA, faceB) == 0;
    return same ? STAMP_OK : STAMP_DIFFERS;
}
