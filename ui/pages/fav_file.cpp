// The favourites' export and import file: an INI file of the profile
// functions holding the favourite's name and comment and, by stable number,
// each setting in which it differs from favourite number 1, with its
// per-paper margins. New files are UTF-16 with the byte-order mark.
#include "pages/fav.h"

#include "engine/pge.h"
#include "ui_sheet.h"
#include "ui_warning.h"
#include "utl.h"
#include "uut.h"

#include "ddd.h"
#include "ddd_session.h"
#include "dmv.h"
#include "itm.h"
#include "itm_behav.h"
#include "itm_ids.h"
#include "sto.h"
#include "sto_fav.h"

#include <winspool.h>

namespace {

// The order in which the export first writes these sections matters. ReadSettings skips the first
// two sections of the file by position, taking them for the header and the comment, and stops at
// the margins, so the settings must stand in between.
const WCHAR kHeader[] = TEXT("Header");
const WCHAR kComment[] = TEXT("Sel Comment");
const WCHAR kMargins[] = TEXT("Paper Margin");
// The default a read answers for a missing key: no file holds it.
const WCHAR kMissing[] = TEXT("\x01\x02missing\x02\x01");
// Item map rows of the settings catalogue.
const DWORD kCatalogueRows = 12;
// A section list longer than the catalogue needs is refused.
const DWORD kMostListChars = 65536;

// Settings neither written nor taken: the device name, the private and
// per-job parts, the list selection, the per-sheet store flags and the
// secret box passwords (the file travels).
bool IsLeftOut(WORD item)
{
    switch (item) {
    case ITEM_DM_DEVICE_NAME:
    case 6:
    case 260:
    case 261:
    case 374:
    case 439:
    case ITEM_SELECTED_ENTRY: return true;
    // The range includes both ends: 1824 and 1828 are left out, 1823 and 1829 are not.
    default: return item >= 1824 && item <= 1828;
    }
}
bool IsSecretLeftOut(WORD item)
{
    return item == 436 || item == 1858;
}

// 1 when the item is held in the device block (map rows of kind 2).
bool IsDeviceItem(WORD item)
{
    // The catalogue is searched row by row. A row's item list ends at id 0, and the first row that
    // holds the item decides. WriteSettings skips the same rows by their kind, so both directions
    // agree on what belongs to the device.
    for (DWORD row = 0; row < kCatalogueRows; ++row) {
        WORD kind = 0;
        if (!dmv_GetItemMapRowBlock(row, &kind))
            break;
        for (DWORD j = 0;; ++j) {
            WORD id = dmv_GetItemMapRowItem(row, j);
            if (!id)
                break;
            if (id == item)
                return kind == 2;
        }
    }
    return false;
}

// A null value would make the profile function delete the key, and a null key the whole section,
// so callers pass real text, empty if need be.
INT WriteKey(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file)
{
    return WritePrivateProfileStringW(section, key, value, file) ? 1 : 0;
}

INT WriteNumber(LPCWSTR section, LPCWSTR key, INT value, LPCWSTR file)
{
    // The longest number, -2147483648, takes 11 characters and the NUL, so 16 are enough.
    WCHAR text[16];
    wsprintfW(text, TEXT("%d"), value);
    return WriteKey(section, key, text, file);
}

// Reads a key of at most chars - 1 characters; 0 when missing or cut.
INT ReadKey(LPCWSTR section, LPCWSTR key, LPCWSTR file, LPWSTR out, DWORD chars)
{
    // A cut value and one that just fills the buffer both return chars - 1, so both are refused
    // and the longest value taken has chars - 2 characters. A buffer of 34 thus takes 32. A key
    // that is present but empty counts as read.
    DWORD got = GetPrivateProfileStringW(section, key, kMissing, out, chars, file);
    if (lstrcmpW(out, kMissing) == 0 || got >= chars - 1)
        return 0;
    return 1;
}

// A strict decimal number of digits only; 1 or 0.
INT ParseDigits(LPCWSTR text, INT *out)
{
    if (!text || !text[0])
        return 0;
    // This check comes before the copy, so the cast to CHAR below only ever sees the digits 0 to
    // 9. A sign or a blank fails here, as in "-5" or "12 ".
    for (const WCHAR *c = text; *c; ++c)
        if (*c < '0' || *c > '9')
            return 0;
    CHAR ansi[FAV_NUMBER_CHARS] = {};
    // The length must leave room for the NUL, which the zeroed array already supplies.
    if (lstrlenW(text) >= FAV_NUMBER_CHARS)
        return 0;
    for (INT i = 0; text[i]; ++i)
        ansi[i] = (CHAR)text[i];
    return uut_ParseDecimalInt(ansi, out);
}

// A whole double-NUL list (section names or a section's lines) in a buffer
// grown until it fits; null when it cannot be read or exceeds limit.
WCHAR *ReadList(LPCWSTR section, LPCWSTR file, DWORD limit)
{
    // The buffer doubles on each pass, and a pass whose size would exceed the limit is not tried.
    // The caller frees the list with GlobalFree.
    for (DWORD chars = FAV_LIST_CHARS; chars <= limit; chars *= 2) {
        WCHAR *list = (WCHAR *)GlobalAlloc(GPTR, (SIZE_T)chars * sizeof(WCHAR));
        if (!list)
            return nullptr;
        DWORD got = section ? GetPrivateProfileSectionW(section, list, chars, file)
                            : GetPrivateProfileSectionNamesW(list, chars, file);
        // The profile functions return chars - 2 when they cut a list, so only a smaller count
        // proves it whole. A missing section gives 0 and so an empty list, not null, which lets a
        // file without margins pass.
        if (got < chars - 2)
            return list;
        GlobalFree(list);
    }
    return nullptr;
}

// The printer of the window's sheet and the sheet's FavoritesState.
SheetState *SheetOfWindow(HWND window)
{
    // A sheet without a favourites state is answered as null too, so callers can use
    // sheet->favorites without a check of their own.
    SheetState *sheet = pge_GetSheetState(window);
    return sheet && sheet->favorites ? sheet : nullptr;
}

// The catalogue walk of the export: each document setting that differs from
// the baseline, by its stable number. 1, or 0 at the first failure.
INT WriteSettings(DocumentSettings *exported, DocumentSettings *baseline, LPCWSTR file)
{
    ValueSlot stampName = {};
    WORD type = 0;
    DWORD size = 0;
    // The items that itm_IsStampItem names are exported only when the favourite has a stamp name
    // that is not empty.
    bool stamp = itm_GetValue(ITEM_STAMP_NAME, exported, nullptr, &type, &size, &stampName) == ITM_STATUS_OK &&
                 stampName.pointer && ((const WCHAR *)stampName.pointer)[0];
    for (DWORD row = 0; row < kCatalogueRows; ++row) {
        WORD kind = 0;
        if (!dmv_GetItemMapRowBlock(row, &kind))
            break;
        if (kind == 2)
            continue;
        for (DWORD j = 0;; ++j) {
            WORD item = dmv_GetItemMapRowItem(row, j);
            if (!item)
                break;
            ValueSlot mine = {}, base = {};
            WORD baseType = 0;
            // An item that cannot be read from either side is passed over and does not fail the
            // export.
            if (itm_GetValue(item, exported, nullptr, &type, &size, &mine) != ITM_STATUS_OK ||
                itm_GetValue(item, baseline, nullptr, &baseType, &size, &base) != ITM_STATUS_OK)
                continue;
            // These items must be dropped before the comparison, because an item that cannot be
            // compared or has no old number ends the whole export with 0.
            if (type == ITEM_TYPE_LOGFONT || IsLeftOut(item) || IsSecretLeftOut(item) ||
                (itm_IsStampItem(item) && !stamp))
                continue;
            INT compared = itm_CompareValues(type, &mine, &base);
            if (compared == 0)
                continue;
            WORD old = 0;
            if (compared == 2 || !utl_MapToOldItemId(item, &old))
                return 0;
            WCHAR section[16];
            // The section name is plain unsigned decimal, the only form ParseDigits accepts when
            // ReadSettings walks the sections.
            wsprintfW(section, TEXT("%u"), (UINT)old);
            // A string is spread over Size, String1 and so on, and Num, while any other type
            // becomes a single Data key. ReadSettings makes the same choice from the item's type,
            // so the two must change together.
            if (type == ITEM_TYPE_STRING) {
                if (!fav_WriteMultiLineValue(section, type, (const WCHAR *)mine.pointer, file))
                    return 0;
                continue;
            }
            WCHAR text[32];
            if (!itm_FormatValueText(type, &mine, text, 32) || !WriteKey(section, TEXT("Data"), text, file))
                return 0;
        }
    }
    return 1;
}

INT WriteMargins(SheetState *sheet, WORD n, DocumentSettings *exported, LPCWSTR file)
{
    // A favourite without stored margins is a success and gets no margin section.
    if (sto_ReadFavoriteMarginCount(sheet->printer, sheet->model, n) == 0)
        return 1;
    HKEY key = nullptr;
    if (!sto_OpenFavoriteMarginKey(sheet->printer, sheet->model, &key, n))
        return 0;
    SHORT order = fav_MarginOrder(exported);
    INT ok = 1;
    // The loop ends when no value is left at the index, which is the normal end, or when a write
    // fails and clears ok. Both ways reach RegCloseKey.
    for (DWORD index = 0; ok; ++index) {
        WCHAR name[256] = {};
        MarginSet m = {};
        if (!sto_ReadFavoriteMarginAt(sheet->printer, key, index, order, name, &m))
            break;
        // The value "Num" is no paper. Written out, it would make ReadMarginLines refuse the file,
        // since a key there must be all digits.
        if (lstrcmpiW(name, TEXT("Num")) == 0)
            continue;
        WCHAR value[64];
        // The edges are stored as top, bottom, right, left but written as left, right, top,
        // bottom. Edges of {10, 20, 30, 40} become "L40,R30,T10,B20".
        wsprintfW(value, TEXT("L%ld,R%ld,T%ld,B%ld"), m.edges[3], m.edges[2], m.edges[0], m.edges[1]);
        ok = WriteKey(kMargins, name, value, file);
    }
    RegCloseKey(key);
    return ok;
}

// Starts a new file with the UTF-16 byte-order mark; 1 or 0.
INT StartUnicodeFile(LPCWSTR path)
{
    // This must run before the first key is written: WritePrivateProfileStringW keeps a file in
    // UTF-16 only if it is so already, and would otherwise write ANSI text and lose characters.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    const BYTE mark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    BOOL ok = WriteFile(file, mark, 2, &written, nullptr) && written == 2;
    // The file was opened without sharing, so it has to be closed before the profile functions can
    // open it.
    CloseHandle(file);
    return ok ? 1 : 0;
}

// "Size" of a text: its ANSI bytes with each line break counted once, and
// one for the end.
INT TextSize(LPCWSTR text)
{
    // For "ab", a line break and "c" there are 5 ANSI bytes, less 1 for the break, plus 1 for the
    // end, which gives 5. An empty text gives 1. The import recomputes this to check what it has
    // read.
    INT breaks = 0;
    for (const WCHAR *c = text; c[0]; ++c)
        if (c[0] == 0x0D && c[1] == 0x0A)
            ++breaks;
    return uut_AnsiByteLength(text) - breaks + 1;
}

}  // namespace

// ---- multi-line values and numbers ----

INT fav_WriteMultiLineValue(LPCWSTR section, WORD type, LPCWSTR text, LPCWSTR file)
{
    if (type != ITEM_TYPE_STRING || !section || !file)
        return 0;
    // Null is written as an empty text: Size 1, one empty String1 and Num 1. The reader asks for a
    // Size and a Num of at least 1, so an empty text still needs its line.
    if (!text)
        text = TEXT("");
    if (!WriteNumber(section, TEXT("Size"), TextSize(text), file))
        return 0;
    INT lines = 0;
    const WCHAR *start = text;
    // Each pass writes one line without its break. "a", a break and "b" give String1=a, String2=b
    // and Num=2, and a text ending in a break gets a last empty line, so joining the lines
    // restores it.
    for (;;) {
        const WCHAR *end = start;
        while (*end && !(end[0] == 0x0D && end[1] == 0x0A))
            ++end;
        INT length = (INT)(end - start);
        // The memory is zeroed and one character longer than the line, which ends the copy with a
        // NUL.
        WCHAR *line = (WCHAR *)GlobalAlloc(GPTR, ((SIZE_T)length + 1) * sizeof(WCHAR));
        if (!line)
            return 0;
        CopyMemory(line, start, (SIZE_T)length * sizeof(WCHAR));
        WCHAR key[24];
        wsprintfW(key, TEXT("String%d"), ++lines);
        INT ok = WriteKey(section, key, line, file);
        GlobalFree(line);
        if (!ok)
            return 0;
        // The end is tested before the break is stepped over, as two characters past the closing
        // NUL would lie outside the text.
        if (!*end)
            break;
        start = end + 2;
    }
    return WriteNumber(section, TEXT("Num"), lines, file);
}

// The capacity is in characters and includes the NUL. The result is new memory for the caller to
// free with GlobalFree, or null if a key is missing, the text does not fit or its size disagrees.
// Text that is too long is refused, never cut.
WCHAR *fav_ReadMultiLineValue(LPCWSTR section, LPCWSTR file, DWORD capacity)
{
    INT size = 0, lines = 0;
    if (!section || !file || capacity < 1 || !fav_ReadIntValue(section, TEXT("Size"), file, &size) ||
        !fav_ReadIntValue(section, TEXT("Num"), file, &lines))
        return nullptr;
    // "Size" and "Num" size nothing: a count beyond the room is refused and
    // each line is read into the room of the whole text.
    if (lines < 1 || (DWORD)(lines - 1) * 2 >= capacity || size < 1)
        return nullptr;
    WCHAR *text = (WCHAR *)GlobalAlloc(GPTR, (SIZE_T)capacity * sizeof(WCHAR));
    // ReadKey refuses a value of chars - 1 characters, so the one extra character lets a single
    // line of capacity - 1, the longest that fits the text, through.
    WCHAR *line = (WCHAR *)GlobalAlloc(GPTR, ((SIZE_T)capacity + 1) * sizeof(WCHAR));
    bool ok = text && line;
    DWORD used = 0;
    for (INT i = 1; ok && i <= lines; ++i) {
        WCHAR key[24];
        wsprintfW(key, TEXT("String%d"), i);
        ok = ReadKey(section, key, file, line, capacity + 1) != 0;
        DWORD length = ok ? (DWORD)lstrlenW(line) : 0;
        DWORD needed = length + (i > 1 ? 2 : 0);
        // The strict comparison keeps one place for the NUL. With a capacity of 8, lines of 3 and
        // 2 characters use 3 + 2 + 2 = 7 and fit, while lines of 3 and 3 need 8 and are refused.
        ok = ok && used + needed < capacity;
        if (ok) {
            if (i > 1) {
                text[used++] = 0x0D;
                text[used++] = 0x0A;
            }
            CopyMemory(text + used, line, (SIZE_T)length * sizeof(WCHAR));
            used += length;
            text[used] = 0;
        }
    }
    // Empty lines are taken when "Size" agrees with the text.
    if (ok && TextSize(text) != size)
        ok = false;
    // Either pointer may be null here after a failed allocation, which GlobalFree accepts.
    GlobalFree(line);
    if (!ok) {
        GlobalFree(text);
        return nullptr;
    }
    return text;
}

// Unlike ParseDigits this leaves a minus sign to the parser, since WriteNumber and the settings'
// Data keys can hold negative numbers.
INT fav_ReadIntValue(LPCWSTR section, LPCWSTR key, LPCWSTR file, INT *out)
{
    WCHAR text[FAV_NUMBER_CHARS] = {};
    if (!out || !ReadKey(section, key, file, text, FAV_NUMBER_CHARS))
        return 0;
    CHAR ansi[FAV_NUMBER_CHARS] = {};
    for (INT i = 0; text[i]; ++i) {
        // Without this test the cast could turn a foreign character into a digit: U+0131 would be
        // cut to 0x31, which is "1".
        if (text[i] > 0x7F)
            return 0;
        ansi[i] = (CHAR)text[i];
    }
    return uut_ParseDecimalInt(ansi, out);
}

// The number runs from just after the first occurrence of the tag to the stop character or the end
// of the text. In "L10,R20,T5,B7" the tag R gives 20, and B gives 7 although no comma follows. The
// tag is case sensitive.
INT fav_ParseTaggedInt(LPCWSTR text, WCHAR tag, LPCWSTR stop, INT *out)
{
    if (!text || !out)
        return 0;
    const WCHAR *at = text;
    while (*at && *at != tag)
        ++at;
    if (!*at)
        return 0;
    ++at;
    // Only the first character of stop counts, and a null or empty stop means a comma.
    WCHAR stopChar = stop && stop[0] ? stop[0] : TEXT(',');
    CHAR ansi[FAV_NUMBER_CHARS] = {};
    INT n = 0;
    for (; at[n] && at[n] != stopChar; ++n) {
        if (n >= FAV_NUMBER_CHARS - 1 || at[n] > 0x7F)
            return 0;
        ansi[n] = (CHAR)at[n];
    }
    return uut_ParseDecimalInt(ansi, out);
}

// ---- export ----

INT fav_ExportFile(HWND window, ModelSession *model, WORD n, LPCWSTR path)
{
    SheetState *sheet = SheetOfWindow(window);
    if (!sheet || !model || !path || !path[0])
        return 0;
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetCurrentSettings(window, &document, &device))
        return 0;
    // The file is written beside the target and renamed over it at the end:
    // a failed export leaves the old file as it was.
    WCHAR folder[MAX_PATH] = {}, temporary[MAX_PATH] = {};
    lstrcpynW(folder, path, MAX_PATH);
    // Everything after the last separator is dropped but the separator stays, so "C:\a\b.ini"
    // gives "C:\a\". A bare file name leaves nothing, and the current folder is used instead.
    INT cut = lstrlenW(folder);
    while (cut > 0 && folder[cut - 1] != '\\' && folder[cut - 1] != '/')
        --cut;
    folder[cut] = 0;
    // With 0 as its number the function also creates the file, so from here on the code must reach
    // the end, where the file is either renamed or deleted. Being in the target's folder, it can
    // be renamed without crossing to another volume.
    if (!GetTempFileNameW(cut ? folder : TEXT("."), TEXT("fav"), 0, temporary))
        return 0;
    DocumentSettings *exported = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    DocumentSettings *baseline = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    FavoritesState *state = sheet->favorites;
    // Both favourites are read in full, the chosen one and number 1, because WriteSettings stores
    // only the differences. A failed allocation or read skips the writing and still runs the
    // clean-up.
    INT ok = exported && baseline && StartUnicodeFile(temporary) &&
             sto_ReadFavorite(sheet->printer, model, document, device, n, exported, nullptr, nullptr, nullptr,
                              state->maximumCount) &&
             sto_ReadFavorite(sheet->printer, model, document, device, FAV_DEFAULT_NUMBER, baseline, nullptr, nullptr,
                              nullptr, state->maximumCount);
    if (ok) {
        // At most 32 characters of the name are kept, which is just what the import's buffer of 34
        // accepts.
        WCHAR modelName[33] = {};
        const WCHAR *name =
            (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(exported, nullptr, ITEM_MODEL_NAME, ITEM_TYPE_STRING);
        lstrcpynW(modelName, name ? name : TEXT(""), 33);
        // The import requires the model name and both version numbers. It also uses DDMVersion as
        // the layout when it turns the section numbers back into items.
        ok = WriteKey(kHeader, TEXT("Model Name"), modelName, temporary) &&
             WriteNumber(kHeader, TEXT("DRVVersion"),
                         (INT)itm_GetTypedValue(exported, nullptr, ITEM_PRIVATE_CONFIG_STAMP, ITEM_TYPE_WORD),
                         temporary) &&
             WriteNumber(kHeader, TEXT("DDMVersion"),
                         (INT)itm_GetTypedValue(exported, nullptr, ITEM_PRIVATE_LAYOUT_WORD, ITEM_TYPE_WORD),
                         temporary);
        ModelHeader *header = nullptr;
        // The DDDVersion key is optional: when the header record cannot be read the export goes on
        // without it, and the import does not ask for it.
        if (ok && ddd_ReadHeaderRecord(model->mainFile, &header) == DDD_OK && header) {
            DWORD version = ddd_PackVersion(header->versionMajor, header->versionMinor, header->versionBuild);
            WCHAR text[16];
            wsprintfW(text, TEXT("%lu"), version);
            ok = WriteKey(kHeader, TEXT("DDDVersion"), text, temporary);
        }
        if (header) {
            void *record = header;
            ddd_FreeRecord(&record, -1);
        }
        // Name and comment come from the dialog's edit fields as they stand now, not from the
        // stored favourite.
        WCHAR selName[FAV_NAME_CHARS] = {}, selComment[FAV_COMMENT_CHARS] = {};
        GetDlgItemTextW(window, FAV_ID_EDIT_NAME, selName, FAV_NAME_CHARS);
        GetDlgItemTextW(window, FAV_ID_EDIT_COMMENT, selComment, FAV_COMMENT_CHARS);
        // The header keys, the comment and then the settings must be written in this order, with
        // the margins last, because ReadSettings tells the first two sections apart only by their
        // position.
        ok = ok && WriteKey(kHeader, TEXT("FavoriteFileVersion"), TEXT("100"), temporary) &&
             WriteNumber(kHeader, TEXT("Lang"), (INT)GetUserDefaultLangID(), temporary) &&
             WriteKey(kHeader, TEXT("Sel Name"), selName, temporary) &&
             fav_WriteMultiLineValue(kComment, ITEM_TYPE_STRING, selComment, temporary) &&
             WriteSettings(exported, baseline, temporary);
        if (ok && itm_GetTypedValue(exported, nullptr, ITEM_PAPER_MARGIN_MODE, ITEM_TYPE_BYTE) == 1)
            ok = WriteMargins(sheet, n, exported, temporary);
    }
    GlobalFree(exported);
    GlobalFree(baseline);
    if (ok)
        ok = MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING) ? 1 : 0;
    // A failed rename ends here as well, so no temporary file is left beside the target.
    if (!ok)
        DeleteFileW(temporary);
    return ok;
}

// ---- import ----

namespace {

// The [Paper Margin] lines, each "paper=Lx,Rx,Tx,Bx"; the count, -1 for a
// line that lacks a part. *lines is new memory (GlobalFree) or null.
INT ReadMarginLines(LPCWSTR file, FavoriteMarginLine **lines)
{
    *lines = nullptr;
    WCHAR *list = ReadList(kMargins, file, kMostListChars);
    if (!list)
        return -1;
    // A first pass counts the lines to size the array. Its one spare element keeps the allocation
    // above zero bytes when there are no lines, so 0 margins is a valid result and not a failure.
    INT count = 0;
    for (const WCHAR *p = list; *p; p += lstrlenW(p) + 1)
        ++count;
    *lines = (FavoriteMarginLine *)GlobalAlloc(GPTR, ((SIZE_T)count + 1) * sizeof(FavoriteMarginLine));
    if (!*lines) {
        GlobalFree(list);
        return -1;
    }
    INT at = 0;
    for (const WCHAR *p = list; *p; p += lstrlenW(p) + 1) {
        const WCHAR *equals = p;
        while (*equals && *equals != '=')
            ++equals;
        WCHAR key[16] = {};
        INT keyLength = (INT)(equals - p);
        INT paper = 0, l = 0, r = 0, t = 0, b = 0;
        // A line needs an equals sign and a key of 1 to 15 characters. Faults set at to -1 and
        // leave the loop, so that the list and the array are freed in one place below.
        if (!*equals || keyLength <= 0 || keyLength >= 16) {
            at = -1;
            break;
        }
        lstrcpynW(key, p, keyLength + 1);
        const WCHAR *value = equals + 1;
        // A line that lacks one of the four parts fails the import.
        if (!ParseDigits(key, &paper) || paper <= 0 || paper > 0xFFFF ||
            !fav_ParseTaggedInt(value, 'L', TEXT(","), &l) || !fav_ParseTaggedInt(value, 'R', TEXT(","), &r) ||
            !fav_ParseTaggedInt(value, 'T', TEXT(","), &t) || !fav_ParseTaggedInt(value, 'B', TEXT(","), &b)) {
            at = -1;
            break;
        }
        // The parts go back to the edge order WriteMargins took them from. "9=L50,R40,T30,B20"
        // gives paper 9 with edges {30, 20, 40, 50}.
        FavoriteMarginLine &line = (*lines)[at++];
        line.paper = (WORD)paper;
        lstrcpynW(line.name, key, 16);
        line.margins.edges[3] = l;
        line.margins.edges[2] = r;
        line.margins.edges[0] = t;
        line.margins.edges[1] = b;
    }
    GlobalFree(list);
    if (at < 0) {
        GlobalFree(*lines);
        *lines = nullptr;
    }
    return at;
}

// Reads the settings sections into settings; 1, or 0 at the first fault.
INT ReadSettings(LPCWSTR file, WORD layout, DocumentSettings *settings)
{
    // Names come in file order, on which the skipping and the stop below rely. The settings passed
    // in must already be complete, as only the items found in the file are replaced. After a
    // fault, those set so far stay changed.
    WCHAR *names = ReadList(nullptr, file, kMostListChars);
    if (!names)
        return 0;
    INT ok = 1, index = 0;
    for (const WCHAR *p = names; ok && *p; p += lstrlenW(p) + 1, ++index) {
        if (index < 2)
            continue;
        if (lstrcmpiW(p, kMargins) == 0)
            break;
        INT old = 0;
        WORD item = 0;
        // A section name that is not a number from 1 to 65535, or that has no item in the file's
        // layout, fails the whole import and is not skipped.
        ok = ParseDigits(p, &old) && old > 0 && old <= 0xFFFF && utl_MapOldItemId((WORD)old, &item, layout);
        // What an export never writes is never taken either.
        if (ok)
            ok = !IsLeftOut(item) && !IsDeviceItem(item);
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        // The present value is fetched for its type and size, which decide below how the section
        // is read and how much it may hold.
        if (ok)
            ok = itm_GetValue(item, settings, nullptr, &type, &size, &slot) == ITM_STATUS_OK &&
                 type != ITEM_TYPE_LOGFONT;
        if (!ok)
            break;
        if (type == ITEM_TYPE_STRING) {
            // The room is the item's own size in characters, so a string too long for the item
            // fails the import.
            WCHAR *text = fav_ReadMultiLineValue(p, file, size / sizeof(WCHAR));
            ok = text != nullptr;
            if (ok) {
                ValueSlot value = {};
                value.pointer = text;
                ok = itm_SetValue(item, settings, nullptr, type, ((DWORD)lstrlenW(text) + 1) * sizeof(WCHAR),
                                  &value) == ITM_STATUS_OK;
            }
            GlobalFree(text);
        } else {
            INT number = 0;
            ok = fav_ReadIntValue(p, TEXT("Data"), file, &number);
            ValueSlot value = {};
            // The cast through DWORD keeps the upper half zero: -1 becomes 0x00000000FFFFFFFF and
            // not 64 set bits.
            value.raw = (ULONGLONG)(DWORD)number;
            if (ok)
                ok = itm_SetValue(item, settings, nullptr, type, size, &value) == ITM_STATUS_OK &&
                     itm_GetTypedValue(settings, nullptr, item, type) == value.raw;
        }
    }
    GlobalFree(names);
    return ok;
}

}  // namespace

// The pointers are cleared after freeing, so a second call does no harm. fav_ImportFile relies on
// this, since it frees the content again after fav_ReadFavoriteFile has failed and freed it.
void fav_FreeFileContent(FavoriteFileContent *content)
{
    if (!content)
        return;
    GlobalFree(content->comment);
    GlobalFree(content->margins);
    content->comment = nullptr;
    content->margins = nullptr;
    content->marginCount = 0;
}

// On success the caller owns the comment and margins in out and releases them with
// fav_FreeFileContent. On failure nothing is left to free, but settings may be partly changed, so
// the caller must discard them.
INT fav_ReadFavoriteFile(LPCWSTR path, LPCWSTR modelName, DocumentSettings *settings, FavoriteFileContent *out)
{
    if (!path || !modelName || !settings || !out)
        return 0;
    ZeroMemory(out, sizeof(*out));
    WCHAR fileModel[34] = {};
    // The model name must match exactly, including case. Up to the comment nothing is allocated,
    // so these checks can return at once.
    if (!ReadKey(kHeader, TEXT("Model Name"), path, fileModel, 34) || lstrcmpW(fileModel, modelName) != 0 ||
        !fav_ReadIntValue(kHeader, TEXT("DRVVersion"), path, &out->driverVersion) ||
        !fav_ReadIntValue(kHeader, TEXT("DDMVersion"), path, &out->layout))
        return 0;
    WCHAR selName[FAV_NAME_CHARS + 1] = {};
    if (!ReadKey(kHeader, TEXT("Sel Name"), path, selName, FAV_NAME_CHARS + 1) || !selName[0] ||
        lstrlenW(selName) > FAV_NAME_BYTES)
        return 0;
    lstrcpynW(out->name, selName, FAV_NAME_CHARS);
    out->comment = fav_ReadMultiLineValue(kComment, path, FAV_COMMENT_CHARS);
    // A missing comment is turned into the count -1, so that it shares the clean-up below with bad
    // margins. An empty comment is not missing, as the export writes it as one empty line.
    out->marginCount = out->comment ? ReadMarginLines(path, &out->margins) : -1;
    // The two stamps are set after the sections have been read, so the header's values are the
    // ones that stay.
    if (out->marginCount < 0 || !ReadSettings(path, (WORD)out->layout, settings) ||
        itm_SetTypedValue(settings, nullptr, ITEM_PRIVATE_CONFIG_STAMP, ITEM_TYPE_WORD, (WORD)out->driverVersion) !=
            0 ||
        itm_SetTypedValue(settings, nullptr, ITEM_PRIVATE_LAYOUT_WORD, ITEM_TYPE_WORD, (WORD)out->layout) != 0) {
        fav_FreeFileContent(out);
        return 0;
    }
    return 1;
}

// On success the caller owns *comment and frees it with GlobalFree. The name and number are filled
// only on success, so they must not be used after a 0.
INT fav_ImportFile(HWND window, LPCWSTR path, DocumentSettings *settings, WCHAR name[FAV_NAME_CHARS],
                   WCHAR **comment, WORD *number)
{
    SheetState *sheet = SheetOfWindow(window);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!sheet || !path || !settings || !name || !comment || !number ||
        !pge_GetCurrentSettings(window, &document, &device))
        return 0;
    *comment = nullptr;
    FavoritesState *state = sheet->favorites;
    // The lowest number free in both the stored order and the dialog's list,
    // so that a Cancel of the dialog never leaves the order naming it.
    WORD order[FAV_ORDER_ROOM];
    INT count = fav_ReadOrder(sheet, order);
    // An order that cannot be read counts as empty. The answer 0 means that no number is free, and
    // the import stops before it touches the store.
    WORD n = fav_LowestFreeNumber(state, order, count < 0 ? 0 : count, state->editItems, state->editCount);
    const WCHAR *mine =
        (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(document, nullptr, ITEM_MODEL_NAME, ITEM_TYPE_STRING);
    if (!n || !mine)
        return 0;
    // Everything is read and checked before anything is stored; the file's
    // settings go over favourite 1's, with the printer's own device name.
    FavoriteFileContent content = {};
    WORD type = 0;
    DWORD size = 0;
    ValueSlot current = {};
    INT ok = sto_ReadFavorite(sheet->printer, sheet->model, document, device, FAV_DEFAULT_NUMBER, settings, nullptr,
                              nullptr, nullptr, state->maximumCount) &&
             fav_ReadFavoriteFile(path, mine, settings, &content);
    // The file never carries the device name, so the one in the current document is put over the
    // one that came with favourite 1.
    if (ok)
        ok = itm_GetValue(ITEM_DM_DEVICE_NAME, document, nullptr, &type, &size, &current) == ITM_STATUS_OK &&
             itm_SetValue(ITEM_DM_DEVICE_NAME, settings, nullptr, type, size, &current) == ITM_STATUS_OK;
    if (!ok) {
        fav_FreeFileContent(&content);
        return 0;
    }
    DWORD flag = FAV_FLAG_USER;
    // Margins still stored under this free number would otherwise mix with those of the file.
    sto_DeleteFavoriteMargins(sheet->printer, sheet->model, n);
    ok = sto_WriteFavorite(sheet->printer, sheet->model, n, settings, content.name, content.comment, &flag);
    // The order comes from the imported settings, just as the export takes it from the exported
    // ones.
    SHORT marginOrder = fav_MarginOrder(settings);
    for (INT i = 0; ok && i < content.marginCount; ++i)
        ok = sto_WriteFavoriteMargin(sheet->printer, sheet->model, n, marginOrder, content.margins[i].name,
                                     &content.margins[i].margins);
    // The count follows the margins it counts and is left out when there are none. WriteMargins
    // reads a count of 0 as nothing to export.
    if (ok && content.marginCount > 0)
        ok = sto_WriteFavoriteMarginCount(sheet->printer, sheet->model, n, (DWORD)content.marginCount);
    if (!ok) {
        // An import failing after storing leaves nothing of it behind.
        sto_DeleteFavorite(sheet->printer, sheet->model, n);
        fav_FreeFileContent(&content);
        return 0;
    }
    lstrcpynW(name, content.name, FAV_NAME_CHARS);
    *comment = content.comment;
    // The comment now belongs to the caller. Clearing the pointer keeps the next call from freeing
    // it, while the margins are still released.
    content.comment = nullptr;
    fav_FreeFileContent(&content);
    *number = n;
    return 1;
}
