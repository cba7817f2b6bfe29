// Favourites under the printer's per-user key: their settings, names, order,
// margins and the import of the model's presets.
#include "sto_fav.h"

#include "ddd.h"
#include "ddd_session.h"
#include "dmv.h"
#include "itm_behav.h"
#include "sto.h"

#include <cstddef>
#include <cstring>

namespace {

const WCHAR kFavoriteKey[] = TEXT("Favorite");
const WCHAR kOrderValue[] = TEXT("UserIndex");
#define FAVORITE_MARGIN_NAME_CHARS 256

// "Favorite\UserSel%02d" (with "\PaperMargin" when margins) into out of 64 characters.
void FavoriteKey(WORD n, BOOL margins, WCHAR out[64])
{
    wsprintfW(out, margins ? TEXT("Favorite\\UserSel%02u\\PaperMargin") : TEXT("Favorite\\UserSel%02u"), (UINT)n);
}

// Reads a text value of favourite n into out of chars characters, NUL-ended.
INT ReadText(HANDLE printer, ModelSession *model, LPCWSTR subKey, LPCWSTR value, LPWSTR out, DWORD chars)
{
    ZeroMemory(out, chars * sizeof(WCHAR));
    DWORD read = 0;
    if (sto_QueryUserValueSize(printer, model, out, chars * sizeof(WCHAR), subKey, value, &read) != 0)
        return 0;
    out[chars - 1] = 0;
    return 1;
}

// The printer's name from GetPrinterW level 2 as a new string, or null.
LPWSTR PrinterName(HANDLE printer)
{
    DWORD needed = 0;
    GetPrinterW(printer, 2, NULL, 0, &needed);
    if (needed == 0)
        return NULL;
    BYTE *info = (BYTE *)GlobalAlloc(GPTR, needed);
    if (!info)
        return NULL;
    LPWSTR name = NULL;
    if (GetPrinterW(printer, 2, info, needed, &needed)) {
        LPCWSTR source = ((PRINTER_INFO_2W *)info)->pPrinterName;
        if (source) {
            name = (LPWSTR)GlobalAlloc(GPTR, ((SIZE_T)lstrlenW(source) + 1) * sizeof(WCHAR));
            if (name)
                lstrcpyW(name, source);
        }
    }
    GlobalFree(info);
    return name;
}

// The model name (item 259) of a settings block into out of 33 characters.
void ModelNameOf(DocumentSettings *settings, WCHAR out[33])
{
    out[0] = 0;
    const WCHAR *text = (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(settings, NULL, ITEM_MODEL_NAME, ITEM_TYPE_STRING);
    if (text)
        lstrcpynW(out, text, 33);
}

// Splits "name\rcomment" at the last carriage return.
void SplitPresetText(LPCWSTR text, WCHAR name[FAVORITE_NAME_CHARS], WCHAR comment[FAVORITE_COMMENT_CHARS])
{
    name[0] = comment[0] = 0;
    if (!text)
        return;
    INT length = lstrlenW(text), cut = -1;
    for (INT i = 0; i < length; ++i)
        if (text[i] == 0x000D)
            cut = i;
    INT nameLength = cut < 0 ? length : cut;
    if (nameLength > FAVORITE_NAME_CHARS - 1)
        nameLength = FAVORITE_NAME_CHARS - 1;
    lstrcpynW(name, text, nameLength + 1);
    if (cut >= 0)
        lstrcpynW(comment, text + cut + 1, FAVORITE_COMMENT_CHARS);
}

// A save's parts staged as one value before they are written one value after
// another: a save that stops part way reads as the staged parts, so a
// favourite reads as the old one or the new one, never a mix.
const WCHAR kPendingValue[] = TEXT("Pending");
#define PENDING_SETTINGS 0x1u
#define PENDING_NAME 0x2u
#define PENDING_COMMENT 0x4u
#define PENDING_FLAG 0x8u
#define PENDING_PARTS 0xFu

struct FavoritePending {
    DWORD parts;  // PENDING_* of the parts held
    DWORD flag;
    DocumentSettings settings;
    WCHAR name[FAVORITE_NAME_CHARS];
    WCHAR comment[FAVORITE_COMMENT_CHARS];
};
static_assert(sizeof(FavoritePending) == 8 + 5364 + 2 * FAVORITE_NAME_CHARS + 2 * FAVORITE_COMMENT_CHARS);
static_assert(offsetof(FavoritePending, settings) == 8);

// The staged parts of the favourite key, when a whole record is there.
BOOL ReadPending(HANDLE printer, ModelSession *model, LPCWSTR key, FavoritePending *out)
{
    DWORD read = 0;
    if (sto_QueryUserValueSize(printer, model, out, sizeof(*out), key, kPendingValue, &read) != 0 ||
        read != sizeof(*out) || (out->parts & ~PENDING_PARTS) != 0) {
        ZeroMemory(out, sizeof(*out));
        return FALSE;
    }
    out->name[FAVORITE_NAME_CHARS - 1] = 0;
    out->comment[FAVORITE_COMMENT_CHARS - 1] = 0;
    return TRUE;
}

// Favourite n's key into key, and its staged parts (none staged: an empty
// record) as a new record, or null when memory runs out.
FavoritePending *NewPending(HANDLE printer, ModelSession *model, WORD n, WCHAR key[64])
{
    FavoriteKey(n, FALSE, key);
    FavoritePending *pending = (FavoritePending *)GlobalAlloc(GPTR, sizeof(FavoritePending));
    if (pending)
        ReadPending(printer, model, key, pending);
    return pending;
}

// Removes a value of a per-user sub-key; 1 when it is gone.
INT DeleteUserValue(HANDLE printer, ModelSession *model, LPCWSTR subKey, LPCWSTR value)
{
    HKEY key = NULL;
    if (!sto_OpenUserSubKey(printer, model, subKey, &key))
        return 0;
    LSTATUS status = RegDeleteValueW(key, value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// Writes the staged parts as the favourite's own values and drops the staged
// value; 0 at the first failure (the staged value then still holds them).
INT SettlePending(HANDLE printer, ModelSession *model, LPCWSTR key, const FavoritePending *p)
{
    if ((p->parts & PENDING_SETTINGS) &&
        !sto_SetUserValue(printer, model, &p->settings, sizeof(DocumentSettings), REG_BINARY, key, TEXT("DEVMODE")))
        return 0;
    if ((p->parts & PENDING_NAME) &&
        !sto_SetUserValue(printer, model, p->name, ((DWORD)lstrlenW(p->name) + 1) * sizeof(WCHAR), REG_SZ, key,
                          TEXT("Name")))
        return 0;
    if ((p->parts & PENDING_COMMENT) &&
        !sto_SetUserValue(printer, model, p->comment, ((DWORD)lstrlenW(p->comment) + 1) * sizeof(WCHAR), REG_SZ, key,
                          TEXT("Comment")))
        return 0;
    if ((p->parts & PENDING_FLAG) &&
        !sto_SetUserValue(printer, model, &p->flag, sizeof(DWORD), REG_DWORD, key, TEXT("Flag")))
        return 0;
    return DeleteUserValue(printer, model, key, kPendingValue);
}

// A favourite's margins staged as one value in the favourite's key while its
// margin key is rebuilt: a count and the stored-order sets.
const WCHAR kMarginPendingValue[] = TEXT("PaperMarginPending");
// Papers whose margins a favourite keeps, at most.
#define MARGIN_PENDING_MAX 1024u

// The staged margins of favourite n as a new block (count, entries), or null.
DWORD *ReadMarginPending(HANDLE printer, ModelSession *model, WORD n)
{
    WCHAR key[64];
    FavoriteKey(n, FALSE, key);
    DWORD capacity = sizeof(DWORD) + MARGIN_PENDING_MAX * (DWORD)sizeof(UserPaperMargin);
    DWORD *block = (DWORD *)GlobalAlloc(GPTR, capacity);
    if (!block)
        return NULL;
    DWORD read = 0;
    if (sto_QueryUserValueSize(printer, model, block, capacity, key, kMarginPendingValue, &read) != 0 ||
        read < sizeof(DWORD) || block[0] > MARGIN_PENDING_MAX ||
        read != sizeof(DWORD) + block[0] * (DWORD)sizeof(UserPaperMargin)) {
        GlobalFree(block);
        return NULL;
    }
    return block;
}

} // namespace

// Rebuilds favourite n's margin key from a staged set, then drops it.
static INT SettleMarginPending(HANDLE printer, ModelSession *model, WORD n, const DWORD *block)
{
    WCHAR key[64];
    FavoriteKey(n, FALSE, key);
    WCHAR marginKey[64];
    FavoriteKey(n, TRUE, marginKey);
    sto_DeleteUserSubKey(printer, model, marginKey);
    const UserPaperMargin *entries = (const UserPaperMargin *)(block + 1);
    for (DWORD i = 0; i < block[0]; ++i) {
        WCHAR name[16];
        wsprintfW(name, TEXT("%u"), (UINT)entries[i].paperId);
        if (!sto_SetUserValue(printer, model, &entries[i].margins, sizeof(MarginSet), REG_BINARY, marginKey, name))
            return 0;
    }
    DWORD count = block[0];
    if (!sto_SetUserValue(printer, model, &count, sizeof(count), REG_DWORD, marginKey, TEXT("Num")))
        return 0;
    return DeleteUserValue(printer, model, key, kMarginPendingValue);
}

// Carries out a staged margin rebuild of favourite n left by a save that
// stopped part way; 1 when none is left.
static INT SettleMargins(HANDLE printer, ModelSession *model, WORD n)
{
    DWORD *block = ReadMarginPending(printer, model, n);
    if (!block)
        return 1;
    INT settled = SettleMarginPending(printer, model, n, block);
    GlobalFree(block);
    return settled;
}

// Writes the given parts of favourite n: staged first as one value (the
// save's commit), then as the favourite's own values.
INT sto_WriteFavorite(HANDLE printer, ModelSession *model, WORD n, DocumentSettings *settings, LPCWSTR name,
                      LPCWSTR comment, const DWORD *flag)
{
    WCHAR key[64];
    // Parts staged by an earlier save that stopped part way are carried on,
    // so that this save does not drop them.
    FavoritePending *p = NewPending(printer, model, n, key);
    if (!p)
        return 0;
    if (settings) {
        if (itm_GetTypedValue(settings, NULL, ITEM_MONOCHROME_REQUEST, ITEM_TYPE_FLAG) == 1)
            itm_SetTypedValue(settings, NULL, ITEM_DM_COLOR, ITEM_TYPE_SHORT, 1);
        CopyMemory(&p->settings, settings, sizeof(DocumentSettings));
        p->parts |= PENDING_SETTINGS;
    }
    // Texts are kept within what a read takes back, so that a saved name
    // never makes the favourite unreadable.
    if (name) {
        lstrcpynW(p->name, name, FAVORITE_NAME_CHARS);
        p->parts |= PENDING_NAME;
    }
    if (comment) {
        lstrcpynW(p->comment, comment, FAVORITE_COMMENT_CHARS);
        p->parts |= PENDING_COMMENT;
    }
    if (flag) {
        p->flag = *flag;
        p->parts |= PENDING_FLAG;
    }
    INT ok = 1;
    if (p->parts) {
        // Written one value after another, a failure at the second or third
        // write left a new name with the old comment or flag, read as valid.
        ok = sto_SetUserValue(printer, model, p, sizeof(FavoritePending), REG_BINARY, key, kPendingValue);
        if (ok)
            SettlePending(printer, model, key, p);
    }
    GlobalFree(p);
    return ok;
}

// Writes the display order.
INT sto_WriteFavoriteOrder(HANDLE printer, ModelSession *model, const WORD *list, INT count)
{
    if (!list)
        return 1;
    if (count < 0)
        return 0;
    return sto_SetUserValue(printer, model, list, (DWORD)count * sizeof(WORD), REG_BINARY, kFavoriteKey, kOrderValue);
}

// Reads the display order.
INT sto_ReadFavoriteOrder(HANDLE printer, ModelSession *model, WORD *list, DWORD capacity)
{
    if (!list)
        return 1;
    return sto_QueryUserValue(printer, model, list, capacity * sizeof(WORD), kFavoriteKey, kOrderValue) == 0;
}

// The parts of a favourite, the staged ones from pending.
static INT ReadFavoriteParts(HANDLE printer, ModelSession *model, DocumentSettings *document, LPCWSTR key,
                             const FavoritePending *pending, DocumentSettings *settings, LPWSTR name, LPWSTR comment,
                             DWORD *flag)
{
    if (settings) {
        if (!model)
            return 0;
        DocumentSettings *stored = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
        DriverDevmode *scratch = (DriverDevmode *)GlobalAlloc(GPTR, sizeof(DriverDevmode));
        LPWSTR printerName = PrinterName(printer);
        INT ok = stored && scratch;
        DWORD read = 0;
        if (ok && pending && (pending->parts & PENDING_SETTINGS))
            CopyMemory(stored, &pending->settings, sizeof(DocumentSettings));
        else if (ok)
            ok = sto_QueryUserValueSize(printer, model, stored, sizeof(DocumentSettings), key, TEXT("DEVMODE"),
                                        &read) == 0 &&
                 read == sizeof(DocumentSettings);
        // The model the favourite was made for, as stored (a migration to
        // defaults would put the current model's name there).
        WCHAR theirs[33] = {0};
        if (ok)
            ModelNameOf(stored, theirs);
        if (ok)
            ok = dmv_MigrateDevmode((const DEVMODEW *)stored, sizeof(DriverDevmode), scratch, printerName, model) != -1;
        if (ok) {
            CopyMemory(stored, scratch, sizeof(DriverDevmode));
            // A favourite made for another model is not taken: the caller's
            // favourites stay as they are, and the caller may offer the
            // model's presets (sto_ImportPresetFavorites) when it wants them.
            if (document) {
                WCHAR mine[33];
                ModelNameOf(document, mine);
                if (lstrcmpW(mine, theirs) != 0)
                    ok = 0;
            }
        }
        if (ok)
            CopyMemory(settings, stored, sizeof(DocumentSettings));
        if (stored)
            GlobalFree(stored);
        if (scratch)
            GlobalFree(scratch);
        if (printerName)
            GlobalFree(printerName);
        if (!ok)
            return 0;
    }
    if (name && (pending->parts & PENDING_NAME))
        lstrcpynW(name, pending->name, FAVORITE_NAME_CHARS);
    else if (name && !ReadText(printer, model, key, TEXT("Name"), name, FAVORITE_NAME_CHARS))
        return 0;
    if (comment && (pending->parts & PENDING_COMMENT))
        lstrcpynW(comment, pending->comment, FAVORITE_COMMENT_CHARS);
    else if (comment && !ReadText(printer, model, key, TEXT("Comment"), comment, FAVORITE_COMMENT_CHARS))
        return 0;
    if (flag && (pending->parts & PENDING_FLAG))
        *flag = pending->flag;
    else if (flag && sto_QueryUserValue(printer, model, flag, sizeof(DWORD), key, TEXT("Flag")) != 0)
        return 0;
    return 1;
}

// Reads favourite n's settings (migrated to the current layout), name,
// comment and flag.
INT sto_ReadFavorite(HANDLE printer, ModelSession *model, DocumentSettings *document, DeviceSettings *device, WORD n,
                     DocumentSettings *settings, LPWSTR name, LPWSTR comment, DWORD *flag, INT maximumCount)
{
    (void)device;
    (void)maximumCount;
    WCHAR key[64];
    // What a save that stopped part way staged is read in place of the values.
    FavoritePending *pending = NewPending(printer, model, n, key);
    if (!pending)
        return 0;
    INT result = ReadFavoriteParts(printer, model, document, key, pending, settings, name, comment, flag);
    GlobalFree(pending);
    return result;
}

// Writes favourites 1.. from the model's presets (the last preset is left out).
INT sto_ImportPresetFavorites(HANDLE printer, ModelSession *model, LPCWSTR deviceName, WORD *list, BYTE *changed,
                              INT count)
{
    if (!model || !list)
        return 0;
    DocumentSettings *defaults = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    DocumentSettings *preset = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    INT ok = defaults && preset && itm_BuildDefaultSettings(model, defaults, NULL, deviceName);
    WORD controlKind = 0, error = 0;
    DWORD options = 0;
    const WCHAR *featureName = NULL;
    FeatureRecord *feature = NULL;
    if (ok)
        ok = ddd_GetFeatureInfo(model, FAVORITE_PRESET_ITEM, &controlKind, &options, &featureName, &feature, &error) !=
             0;
    if (feature)
        ddd_ReleaseRecord(feature);
    WORD i = 1;
    for (; ok && (DWORD)i + 1 <= options && i < 0xFFFF; ++i) {
        OptionValue *option = NULL;
        ok = ddd_GetOptionValue(model, FAVORITE_PRESET_ITEM, i, &option, &error) != 0 && option;
        WORD id = 0;
        WCHAR name[FAVORITE_NAME_CHARS], comment[FAVORITE_COMMENT_CHARS];
        if (ok) {
            if (option->value)
                CopyMemory(&id, option->value, sizeof(WORD));
            SplitPresetText(option->name, name, comment);
        }
        ddd_FreeOptionValue(&option);
        void *record = NULL;
        if (ok)
            ok = ddd_FetchRecord(DDD_FULL, model->mainFile, model->linkedFile, DDD_T_PRESET, id, 0, &record) ==
                     DDD_OK &&
                 record;
        if (ok) {
            CopyMemory(preset, defaults, sizeof(DocumentSettings));
            const PresetRecord *p = (const PresetRecord *)record;
            for (WORD v = 0; ok && v < p->valueCount; ++v) {
                ValueSlot slot;
                slot.raw = 0;
                CopyMemory(slot.bytes, p->values[v].slot.bytes, sizeof(slot.bytes));
                ok = itm_SetValue(p->values[v].itemId, preset, NULL, p->values[v].type, p->values[v].length, &slot) ==
                     ITM_STATUS_OK;
            }
        }
        if (record)
            ddd_ReleaseRecord(record);
        DWORD flag = 0;
        if (ok)
            ok = sto_WriteFavorite(printer, model, i, preset, name, comment, &flag);
        if (ok && (INT)i - 1 < count)
            list[i - 1] = i;
    }
    if (defaults)
        GlobalFree(defaults);
    if (preset)
        GlobalFree(preset);
    if (!ok)
        return 0;
    if ((INT)i - 1 < count)
        list[i - 1] = 0;
    if (changed)
        *changed = 0;
    return sto_WriteFavoriteOrder(printer, model, list, count);
}

// Opens or creates favourite n's margin key.
INT sto_OpenFavoriteMarginKey(HANDLE printer, ModelSession *model, HKEY *out, WORD n)
{
    WCHAR key[64];
    FavoriteKey(n, TRUE, key);
    if (!SettleMargins(printer, model, n))
        return 0;
    return sto_OpenUserSubKey(printer, model, key, out);
}

// "Num" of favourite n's margins, 0 when unreadable.
DWORD sto_ReadFavoriteMarginCount(HANDLE printer, ModelSession *model, WORD n)
{
    DWORD *pending = ReadMarginPending(printer, model, n);
    if (pending) {
        DWORD staged = pending[0];
        GlobalFree(pending);
        return staged;
    }
    WCHAR key[64];
    FavoriteKey(n, TRUE, key);
    DWORD count = 0;
    if (sto_QueryUserValue(printer, model, &count, sizeof(count), key, TEXT("Num")) != 0)
        return 0;
    return count;
}

// Writes "Num".
INT sto_WriteFavoriteMarginCount(HANDLE printer, ModelSession *model, WORD n, DWORD count)
{
    WCHAR key[64];
    FavoriteKey(n, TRUE, key);
    if (!SettleMargins(printer, model, n))
        return 0;
    return sto_SetUserValue(printer, model, &count, sizeof(count), REG_DWORD, key, TEXT("Num"));
}

// Deletes favourite n's margin key.
INT sto_DeleteFavoriteMargins(HANDLE printer, ModelSession *model, WORD n)
{
    WCHAR key[64], favorite[64];
    FavoriteKey(n, TRUE, key);
    FavoriteKey(n, FALSE, favorite);
    // A staged rebuild would bring the deleted margins back at the next open.
    if (!DeleteUserValue(printer, model, favorite, kMarginPendingValue))
        return 0;
    return sto_DeleteUserSubKey(printer, model, key);
}

// Deletes favourite n's key: its margins first (a key with a sub-key stays),
// then its values with the key.
INT sto_DeleteFavorite(HANDLE printer, ModelSession *model, WORD n)
{
    if (!printer || !model)
        return 0;
    WCHAR key[64];
    FavoriteKey(n, FALSE, key);
    sto_DeleteFavoriteMargins(printer, model, n);
    return sto_DeleteUserSubKey(printer, model, key);
}

// Writes one margin set of favourite n in the stored order.
INT sto_WriteFavoriteMargin(HANDLE printer, ModelSession *model, WORD n, SHORT kind, LPCWSTR valueName,
                            const MarginSet *caller)
{
    if (!caller || !valueName)
        return 0;
    MarginSet stored, source = *caller;
    if (sto_ConvertMarginOrder(MARGIN_TO_STORED, kind, &stored, &source) != MARGIN_OK)
        return 0;
    WCHAR key[64];
    FavoriteKey(n, TRUE, key);
    if (!SettleMargins(printer, model, n))
        return 0;
    return sto_SetUserValue(printer, model, &stored, sizeof(stored), REG_BINARY, key, valueName);
}

// Value number index of an open margin key in the caller's order.
INT sto_ReadFavoriteMarginAt(HANDLE printer, HKEY key, DWORD index, SHORT kind, LPWSTR valueName, MarginSet *out)
{
    (void)printer;
    if (!key || !valueName || !out)
        return 0;
    DWORD chars = FAVORITE_MARGIN_NAME_CHARS;
    MarginSet stored;
    ZeroMemory(&stored, sizeof(stored));
    DWORD size = sizeof(stored);
    if (RegEnumValueW(key, index, valueName, &chars, NULL, NULL, (BYTE *)&stored, &size) != ERROR_SUCCESS)
        return 0;
    return sto_ConvertMarginOrder(MARGIN_TO_CALLER, kind, &stored, out) == MARGIN_OK;
}

// One named value of an open margin key in the caller's order.
INT sto_ReadFavoriteMargin(HANDLE printer, HKEY key, LPCWSTR valueName, SHORT kind, MarginSet *out)
{
    (void)printer;
    if (!key || !valueName || !out)
        return 0;
    MarginSet stored;
    DWORD size = sizeof(stored);
    if (RegQueryValueExW(key, valueName, NULL, NULL, (BYTE *)&stored, &size) != ERROR_SUCCESS ||
        size != sizeof(stored))
        return 0;
    return sto_ConvertMarginOrder(MARGIN_TO_CALLER, kind, &stored, out) == MARGIN_OK;
}

// Rebuilds favourite n's margins: one value per paper whose margins differ
// from the defaults, and "Num". The new set is staged as one value first and
// the key rebuilt from it.
INT sto_WriteFavoriteMargins(HANDLE printer, ModelSession *model, BOOL useUser, WORD n, SHORT kind)
{
    if (!model || !model->mainFile)
        return 0;
    MarginSet defaults;
    if (sto_GetDefaultMarginsInOrder(&defaults, kind) != MARGIN_OK)
        return 0;
    WCHAR *base = NULL;
    if (ddd_GetRegistryBasePath(model->mainFile, 0, &base) != DDD_OK || !base) {
        GlobalFree(base);
        return 0;
    }
    PaperMarginTable *table = sto_LoadPaperMarginTable(printer);
    DWORD *block = (DWORD *)GlobalAlloc(GPTR, sizeof(DWORD) + MARGIN_PENDING_MAX * sizeof(UserPaperMargin));
    INT ok = table != NULL && block != NULL;
    UserPaperMargin *entries = block ? (UserPaperMargin *)(block + 1) : NULL;
    WORD papers = ok ? ddd_GetRecordCount(model->mainFile, DDD_T_PAPER) : 0;
    for (WORD index = 1; ok && index <= papers; ++index) {
        void *record = NULL;
        if (ddd_LoadRecordByIndex(DDD_BRIEF, model->mainFile, model->linkedFile, DDD_T_PAPER, index, &record) !=
                DDD_OK ||
            !record) {
            ok = 0;
            break;
        }
        WORD paperId = ((const ModelRecord *)record)->id;
        ddd_ReleaseRecord(record);
        MarginSet margins;
        sto_GetPaperMarginWithFallback(printer, model, paperId, &margins, base, table, useUser, kind);
        if (memcmp(&margins, &defaults, sizeof(margins)) == 0)
            continue;
        if (block[0] >= MARGIN_PENDING_MAX ||
            sto_ConvertMarginOrder(MARGIN_TO_STORED, kind, &entries[block[0]].margins, &margins) != MARGIN_OK) {
            ok = 0;
            break;
        }
        entries[block[0]].paperId = paperId;
        ++block[0];
    }
    // Deleting the old key first lost the old margins at any failed write
    // after it; the staged set is the commit, the key is rebuilt from it.
    WCHAR key[64];
    FavoriteKey(n, FALSE, key);
    if (ok)
        ok = sto_SetUserValue(printer, model, block, sizeof(DWORD) + block[0] * (DWORD)sizeof(UserPaperMargin),
                              REG_BINARY, key, kMarginPendingValue);
    if (ok)
        SettleMarginPending(printer, model, n, block);
    if (block)
        GlobalFree(block);
    if (table)
        sto_FreePaperMarginTable(table);
    GlobalFree(base);
    return ok;
}
