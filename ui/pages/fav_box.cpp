// The favourites of a sheet: their state, the Basic tab's box that lists them
// and applies the chosen one, and favourite number 2 written at a sheet's
// close with the settings of the last applied sheet.
#include "pages/fav.h"
#include "pages/stp.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_sheets.h"
#include "engine/pge_values.h"
#include "ui_checks.h"
#include "ui_sheet.h"
#include "ui_warning.h"
#include "utl.h"
#include "uut.h"

#include "ddd.h"
#include "ddd_session.h"
#include "itm.h"
#include "itm_ids.h"
#include "sto.h"
#include "sto_fav.h"

#include <commctrl.h>
#include <prsht.h>

namespace {

// Room of the favourites' message texts, terminator included.
const INT kMessageChars = 1024;

// The sheet is found through the context's window, so a null context gives null here and, through
// StateOf, a null state that the callers test for.
SheetState *SheetOf(MessageContext *context)
{
    return context ? pge_GetSheetState(pge_GetContextWindow(context)) : nullptr;
}

FavoritesState *StateOf(MessageContext *context)
{
    SheetState *sheet = SheetOf(context);
    return sheet ? sheet->favorites : nullptr;
}

// Each entry owns its comment text, so the text goes first, then the entry, then the list that
// held the pointers. Pointers taken earlier with fav_GetEntry are dead after this.
void FreeEntries(FavoritesState *state)
{
    if (!state || !state->entries)
        return;
    for (INT i = 0; i < uut_KeyedListCount(state->entries); ++i) {
        FavoriteListEntry *entry = (FavoriteListEntry *)uut_KeyedListGetAt(state->entries, i);
        if (entry) {
            GlobalFree(entry->comment);
            GlobalFree(entry);
        }
    }
    uut_KeyedListFree(&state->entries);
}

// Copies text into room of chars characters, the cut never splitting a
// surrogate pair.
void CopyWhole(LPWSTR out, LPCWSTR text, INT chars)
{
    lstrcpynW(out, text ? text : TEXT(""), chars);
    INT length = lstrlenW(out);
    // Only a completely filled room can have cut a pair. With 33 characters of room and a text
    // whose 32nd unit is a high surrogate, out holds 32 units, out[31] is that lone half, and the
    // text ends after 31 units instead.
    if (length > 0 && length == chars - 1 && out[length - 1] >= 0xD800 && out[length - 1] <= 0xDBFF)
        out[length - 1] = 0;
}

// The answer -1 means the setting could not be read. Callers treat it like an index outside the
// list.
INT ReadByteSetting(MessageContext *context, WORD item)
{
    ValueSlot slot = {};
    if (!uut_ReadPageSetting(context, item, &slot))
        return -1;
    return itm_ReadIntValue(ITEM_TYPE_BYTE, &slot);
}

INT SetSelectedIndex(MessageContext *context, INT index)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetSettingsPair(context, &document, &device))
        return 0;
    // The setting is one byte, so an index must stay within 0 to 255. The list keeps to this
    // because its order is read into FAV_ORDER_ROOM numbers, which makes 98 the highest index.
    return itm_SetTypedValue(document, device, ITEM_SELECTED_ENTRY, ITEM_TYPE_BYTE, (ULONGLONG)(BYTE)index) == 0;
}

// Copies the device name (setting 1) of from into to; 1 or 0.
INT KeepDeviceName(DocumentSettings *from, DocumentSettings *to)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    if (itm_GetValue(ITEM_DM_DEVICE_NAME, from, nullptr, &type, &size, &slot) != ITM_STATUS_OK)
        return 0;
    WCHAR name[CCHDEVICENAME] = {};
    // The name passes through a local buffer, which bounds it to CCHDEVICENAME characters with its
    // NUL. The size handed on counts bytes including the NUL: a name of 10 characters is set as 22
    // bytes.
    lstrcpynW(name, slot.pointer ? (const WCHAR *)slot.pointer : TEXT(""), CCHDEVICENAME);
    ValueSlot copy = {};
    copy.pointer = name;
    return itm_SetValue(ITEM_DM_DEVICE_NAME, to, nullptr, ITEM_TYPE_STRING,
                        ((DWORD)lstrlenW(name) + 1) * sizeof(WCHAR), &copy) == ITM_STATUS_OK;
}

// The box's text of an entry: the modified prefix before the selected name,
// cut to the box's 32 bytes.
void EntryText(const FavoriteListEntry *entry, INT prefixed, WCHAR text[FAV_ENTRY_NAME_CHARS + 64])
{
    // The text is emptied first because the name is appended to whatever stands there. The prefix
    // counts against the 32 bytes too: after a prefix of 4 bytes, 28 are left for the name.
    text[0] = 0;
    if (prefixed)
        utl_LoadResourceString(FAV_STR_MODIFIED_PREFIX, text, 64);
    uut_AppendBounded(text, entry->name, FAV_ENTRY_NAME_CHARS + 64);
    uut_TruncateToAnsiBytes(FAV_NAME_BYTES, text);
}

// Whether the settings still equal the favourite's. The zoom the tab
// computes from the paper sizes while manual zoom is off is no difference.
bool SameAsFavorite(const FavoriteListEntry *entry, DocumentSettings *stored, DocumentSettings *document,
                    DeviceSettings *device)
{
    // This writes the sheet's zoom into stored, so stored must be a scratch copy and not settings
    // that are still needed. If manual zoom is on in either of the two, the zoom values are
    // compared as they are.
    if (itm_GetTypedValue(stored, nullptr, ITEM_SCALING_ON, ITEM_TYPE_FLAG) == 0 &&
        itm_GetTypedValue(document, nullptr, ITEM_SCALING_ON, ITEM_TYPE_FLAG) == 0)
        itm_SetTypedValue(stored, nullptr, ITEM_SCALING, ITEM_TYPE_WORD,
                          itm_GetTypedValue(document, nullptr, ITEM_SCALING, ITEM_TYPE_WORD));
    return itm_SameSettings((void *)(ULONG_PTR)entry->flag, stored, document, device) != 0;
}

// Copies favourite n's stored margins, paper by paper in the order of the
// settings' orientation, to the per-user margins (preferences host) or the
// printer's table; the margin level of the settings follows. 1, or 0 at the
// first failure.
INT CopyFavoriteMargins(HWND window, SheetState *sheet, WORD n, DocumentSettings *settings)
{
    // A favourite without margins counts as success, and both the margins in use and the settings'
    // margin level stay as they are.
    if (sto_ReadFavoriteMarginCount(sheet->printer, sheet->model, n) == 0)
        return 1;
    HKEY key = nullptr;
    if (!sto_OpenFavoriteMarginKey(sheet->printer, sheet->model, &key, n))
        return 0;
    INT host = ui_DetectPreferencesHost(window, sheet->printerName, sheet->sheetMode);
    BOOL user = host == UI_HOST_MODULE_TITLE || host == UI_HOST_BUILTIN_TITLE || host == UI_HOST_SYSTEM_TITLE;
    SHORT order = fav_MarginOrder(settings);
    WCHAR *source = nullptr;
    PaperMarginTable *table = user ? nullptr : sto_LoadPaperMarginTable(sheet->printer);
    // When no table could be loaded for the printer, this empty one on the stack takes its place
    // and collects the favourite's papers.
    PaperMarginTable empty = {nullptr, 0, 0};
    PaperMarginTable *target = table ? table : &empty;
    INT ok = !user || (ddd_GetRegistryBasePath(sheet->model->mainFile, 0, &source) == DDD_OK && source);
    // The loop has two ends: a failed read, which means no more values and leaves ok at 1, and a
    // failed write, which sets ok to 0 and stops before the next paper.
    for (DWORD index = 0; ok; ++index) {
        WCHAR name[256] = {};
        MarginSet margins = {};
        if (!sto_ReadFavoriteMarginAt(sheet->printer, key, index, order, name, &margins))
            break;
        // The key holds its count beside the papers; that value is no paper and is passed over.
        if (lstrcmpiW(name, TEXT("Num")) == 0)
            continue;
        CHAR digits[16] = {};
        INT paper = 0;
        WideCharToMultiByte(CP_ACP, 0, name, -1, digits, (INT)sizeof(digits) - 1, nullptr, nullptr);
        // A value's name is its paper number in decimal, so "9" stands for paper 9. Names that are
        // no number, or lie outside 1 to 65535, are skipped rather than failing the copy, because
        // the number is narrowed to a WORD below.
        if (!uut_ParseDecimalInt(digits, &paper) || paper <= 0 || paper > 0xFFFF)
            continue;
        if (user)
            ok = sto_WriteUserPaperMarginInOrder(sheet->printer, sheet->model, (WORD)paper, &margins, source, order) ==
                 MARGIN_OK;
        else
            ok = sto_SetPaperMargin(sheet->printer, (WORD)paper, &margins, target, order) == MARGIN_OK;
    }
    RegCloseKey(key);
    // The printer's table was changed in memory only and is saved once, after every paper has been
    // taken. The per-user margins were already written one by one in the loop.
    if (ok && !user)
        ok = sto_SavePaperMarginTable(sheet->printer, target) == MARGIN_OK;
    if (table)
        sto_FreePaperMarginTable(table);
    else if (empty.entries)
        GlobalFree(empty.entries);
    GlobalFree(source);
    // The level is set last, once the margins are in place: 1 for per-user margins, 0 for the
    // printer's table. fav_SaveOnClose reads the same level to tell which margins belong to the
    // settings.
    if (ok)
        ok = itm_SetTypedValue(settings, nullptr, ITEM_MARGIN_LEVEL, ITEM_TYPE_BYTE, user ? 1 : 0) == 0;
    return ok;
}

}  // namespace

// ---- state ----

WCHAR *fav_CopyText(LPCWSTR text)
{
    INT length = text ? lstrlenW(text) : 0;
    // GPTR zeroes the memory, so the NUL need not be copied: a text of 5 characters gets 12 bytes
    // and 10 are copied. A null text gives an empty string, which leaves null to mean no memory.
    WCHAR *copy = (WCHAR *)GlobalAlloc(GPTR, ((SIZE_T)length + 1) * sizeof(WCHAR));
    if (copy && text)
        CopyMemory(copy, text, (SIZE_T)length * sizeof(WCHAR));
    return copy;
}

SHORT fav_MarginOrder(DocumentSettings *document)
{
    // The margins of a favourite are written and read in this order, so both sides must take it
    // from the settings' own orientation. Any value other than landscape counts as portrait.
    return itm_GetTypedValue(document, nullptr, ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT) == DMORIENT_LANDSCAPE
               ? MARGIN_ORDER_SWAP_HALVES
               : MARGIN_ORDER_SWAP_LAST;
}

INT fav_CreateState(SheetState *sheet)
{
    if (!sheet)
        return 0;
    // The memory is zeroed, so both counts are 0 until fav_InitFavoritesBox sets them, and
    // fav_ReadOrder cuts any order to nothing before that.
    FavoritesState *state = (FavoritesState *)GlobalAlloc(GPTR, sizeof(FavoritesState));
    if (!state)
        return 0;
    state->entries = uut_NewKeyedList();
    if (!state->entries) {
        GlobalFree(state);
        return 0;
    }
    // The slot is set after the list exists, so a failure above leaves the sheet without a
    // half-made state.
    sheet->favorites = state;
    return 1;
}

INT fav_FreeState(SheetState *sheet)
{
    if (!sheet || !sheet->favorites)
        return 1;
    FavoritesState *state = sheet->favorites;
    FreeEntries(state);
    // The edit dialog's items are separate copies with comment texts of their own, so they are
    // freed beside the entries. With no dialog items editCount is 0 and the array is not touched.
    // The tooltip window is merely referred to and is not destroyed here.
    for (INT i = 0; i < state->editCount; ++i)
        if (state->editItems[i]) {
            GlobalFree(state->editItems[i]->comment);
            GlobalFree(state->editItems[i]);
        }
    GlobalFree(state->editItems);
    GlobalFree(state->workSettings);
    GlobalFree(state);
    sheet->favorites = nullptr;
    return 1;
}

FavoriteListEntry *fav_GetEntry(const FavoritesState *state, INT index)
{
    if (!state || !state->entries || index < 0)
        return nullptr;
    return (FavoriteListEntry *)uut_KeyedListGetAt(state->entries, index);
}

INT fav_EntryCount(const FavoritesState *state)
{
    return state && state->entries ? uut_KeyedListCount(state->entries) : 0;
}

// A number names the stored favourite and stays with it, while the index is its place in the
// display. With the numbers 3, 1, 2 in the list, number 1 is found at index 1.
INT fav_FindNumber(const FavoritesState *state, WORD n)
{
    for (INT i = 0; i < fav_EntryCount(state); ++i)
        if (fav_GetEntry(state, i)->number == n)
            return i;
    return -1;
}

INT fav_ReadOrder(SheetState *sheet, WORD order[FAV_ORDER_ROOM])
{
    // The room is cleared before anything can fail, so the caller finds zeros even with the answer
    // -1. That answer differs from 0: fav_InitFavoritesBox imports the presets on -1, but leaves a
    // stored empty list empty.
    ZeroMemory(order, FAV_ORDER_ROOM * sizeof(WORD));
    if (!sheet || !sheet->favorites ||
        !sto_ReadFavoriteOrder(sheet->printer, sheet->model, order, FAV_ORDER_ROOM))
        return -1;
    // A list longer than today's maximum (fewer presets after an upgrade) is
    // cut, never taken as missing: that would seed the presets again over the
    // user's own favourites.
    INT count = 0;
    while (count < FAV_ORDER_ROOM && count < sheet->favorites->maximumCount && order[count])
        ++count;
    // Leftovers behind the cut are cleared, so the array ends with 0 for readers that stop there.
    // With the order 4, 1, 0, 7 the count is 2 and the 7 is wiped.
    for (INT i = count; i < FAV_ORDER_ROOM; ++i)
        order[i] = 0;
    return count;
}

WORD fav_LowestFreeNumber(const FavoritesState *state, const WORD *order, INT orderCount,
                          const FavoriteEditItem *const *items, INT itemCount)
{
    if (!state)
        return 0;
    // With fewer than two presets number 2 is no preset: the search goes one
    // further, so that the list still takes its maximum.
    WORD last = (WORD)(state->maximumCount + (state->presetCount < FAV_LAST_USED_NUMBER ? 1 : 0));
    // With one preset and a maximum of 11, last is 12: number 1 and the numbers 3 to 12 give 11
    // favourites. With three presets and a maximum of 13, last stays 13, since number 2 is itself
    // one of the listed presets.
    for (WORD n = 1; n <= last; ++n) {
        // Number 2 holds the last applied settings: a favourite given it
        // would be overwritten at the next close.
        if (n == FAV_LAST_USED_NUMBER)
            continue;
        bool used = false;
        for (INT i = 0; !used && order && i < orderCount; ++i)
            used = order[i] == n;
        for (INT i = 0; !used && items && i < itemCount; ++i)
            used = items[i] && items[i]->number == n;
        if (!used)
            return n;
    }
    return 0;
}

INT fav_DeleteStored(SheetState *sheet, WORD n)
{
    return sheet ? sto_DeleteFavorite(sheet->printer, sheet->model, n) : 0;
}

INT fav_LoadList(SheetState *sheet, const WORD *order, INT count)
{
    if (!sheet || !sheet->favorites)
        return 0;
    FavoritesState *state = sheet->favorites;
    // The old list goes before the new one is read, so a failure further down leaves a shorter or
    // empty list, not the previous one.
    FreeEntries(state);
    state->entries = uut_NewKeyedList();
    if (!state->entries)
        return 0;
    for (INT i = 0; i < count && i < state->maximumCount && order[i]; ++i) {
        WCHAR name[FAVORITE_NAME_CHARS] = {}, comment[FAVORITE_COMMENT_CHARS] = {};
        DWORD flag = 0;
        // Only the name, comment and flag are wanted here, so no settings are passed. A favourite
        // that cannot be read is skipped, which means an index in the list can be lower than the
        // same number's index in the order.
        if (!sto_ReadFavorite(sheet->printer, sheet->model, nullptr, nullptr, order[i], nullptr, name, comment, &flag,
                              state->maximumCount))
            continue;
        FavoriteListEntry *entry = (FavoriteListEntry *)GlobalAlloc(GPTR, sizeof(FavoriteListEntry));
        if (!entry)
            return 0;
        CopyWhole(entry->name, name, FAV_ENTRY_NAME_CHARS);
        entry->comment = fav_CopyText(comment);
        // Any stored flag other than FAV_FLAG_USER is taken as a preset, so later code can rely on
        // two values.
        entry->flag = flag == FAV_FLAG_USER ? FAV_FLAG_USER : FAV_FLAG_PRESET;
        entry->number = order[i];
        // The entry belongs to this function until the push succeeds, so it is freed here on
        // failure. Entries pushed earlier stay in the list, and FreeEntries takes them later.
        if (!entry->comment || !uut_KeyedListPush(state->entries, entry->number, 0, entry)) {
            GlobalFree(entry->comment);
            GlobalFree(entry);
            return 0;
        }
    }
    return 1;
}

// Without a stored order the present list is kept and the answer is 0; a stored but empty order
// replaces it with an empty list.
INT fav_ReloadList(SheetState *sheet)
{
    WORD order[FAV_ORDER_ROOM];
    INT count = fav_ReadOrder(sheet, order);
    return count >= 0 && fav_LoadList(sheet, order, count);
}

// This has to run before the order is read anywhere else, because it sets the two counts that
// fav_ReadOrder and fav_LoadList cut by. The list is loaded here, but the box's lines are added
// later by fav_FillFavoritesBox.
INT fav_InitFavoritesBox(MessageContext *context)
{
    SheetState *sheet = SheetOf(context);
    FavoritesState *state = StateOf(context);
    if (!sheet || !state)
        return 0;
    state->modified = 0;
    WORD kind = 0, error = 0;
    DWORD options = 0;
    const WCHAR *name = nullptr;
    FeatureRecord *feature = nullptr;
    // The list's last option is the icon of the user's own favourites.
    if (ddd_GetFeatureInfo(sheet->model, FAVORITE_PRESET_ITEM, &kind, &options, &name, &feature, &error) && options > 0)
        state->presetCount = (WORD)(options - 1);
    ddd_ReleaseRecord(feature);
    // With 6 options in the model's list there are 5 presets, and the maximum is 5 plus
    // FAVORITE_EXTRA_COUNT. A model without the feature keeps the count of 0 from the state's
    // creation, leaving room for the user's own favourites alone.
    state->maximumCount = (WORD)(state->presetCount + FAVORITE_EXTRA_COUNT);
    WORD order[FAV_ORDER_ROOM];
    INT count = fav_ReadOrder(sheet, order);
    // No stored order means that this model's presets were not taken over yet. They are imported
    // once, the index the import reports becomes the selected one, and the order is then read
    // again so that it passes the same cut as any other.
    if (count < 0) {
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        if (!pge_GetSettingsPair(context, &document, &device))
            return 0;
        const WCHAR *deviceName =
            (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(document, nullptr, ITEM_DM_DEVICE_NAME, ITEM_TYPE_STRING);
        ZeroMemory(order, sizeof(order));
        BYTE changed = 0;
        if (state->presetCount &&
            sto_ImportPresetFavorites(sheet->printer, sheet->model, deviceName, order, &changed, state->maximumCount))
            SetSelectedIndex(context, changed);
        count = fav_ReadOrder(sheet, order);
        if (count < 0)
            count = 0;
    }
    return fav_LoadList(sheet, order, count);
}

// This sets the selected index and nothing more; the favourite's settings are not applied. If
// number 1 is not in the list, the first line is chosen.
INT fav_SelectDefault(MessageContext *context)
{
    INT index = fav_FindNumber(StateOf(context), FAV_DEFAULT_NUMBER);
    return SetSelectedIndex(context, index < 0 ? 0 : index);
}

INT fav_SetCommentTip(MessageContext *context)
{
    SheetState *sheet = SheetOf(context);
    FavoritesState *state = StateOf(context);
    if (!sheet || !state)
        return 0;
    HWND window = pge_GetContextWindow(context);
    HWND tip = pge_GetTooltipWindow(sheet, pge_GetHandlerKind(context));
    if (!tip)
        return 0;
    HWND box = GetDlgItem(window, FAV_ID_BOX);
    // The first call registers the box as a tool, later calls change its text; state->tooltip
    // remembers which is due. The box's window handle is the tool's id, so both calls must pass
    // the same handle and flags. The comment has to be in commentBuffer beforehand.
    if (!state->tooltip) {
        state->tooltip = tip;
        return pge_AddTool(window, tip, (UINT_PTR)box, TTF_IDISHWND | TTF_SUBCLASS, state->commentBuffer) != 0;
    }
    return pge_UpdateToolText(window, tip, (UINT_PTR)box, TTF_IDISHWND | TTF_SUBCLASS, state->commentBuffer) != 0;
}

namespace {

// The icon of a favourite: option n of the preset list for preset number n,
// the option after the presets for the user's own favourites; null when the
// model has none.
HICON CreateEntryIcon(const SheetState *sheet, const FavoritesState *state, DWORD flag, WORD number)
{
    // With 5 presets, preset 3 takes option 3, and a favourite of the user takes option 6 whatever
    // its number is. This matches the count in fav_InitFavoritesBox, which leaves the last option
    // out of the presets.
    WORD option = flag == FAV_FLAG_USER ? (WORD)(state->presetCount + 1) : number;
    OptionValue *value = nullptr;
    WORD error = 0;
    if (!sheet->model || !option || !ddd_GetOptionValue(sheet->model, FAVORITE_PRESET_ITEM, option, &value, &error) ||
        !value)
        return nullptr;
    void *data = nullptr;
    WCHAR *name = nullptr;
    WORD type = 0;
    BlobCopy *image = nullptr;
    ddd_GetOptionValueFields(value, &data, &name, &type, &image);
    HICON icon = nullptr;
    HPALETTE palette = nullptr;
    if (image && image->data && image->length &&
        itm_CreateIconFromDib(utl_ResourceModule(), (const BITMAPINFO *)image->data, image->length, &icon,
                              &palette) != 1)
        icon = nullptr;
    // The icon passes to the caller, which destroys it; the palette made along with it has no
    // further use and is deleted here.
    if (palette)
        DeleteObject(palette);
    ddd_FreeOptionValue(&value);
    return icon;
}

// Draws one line: the icon at its left, then the text cut to 32 ANSI bytes.
INT DrawEntry(MessageContext *context, const DRAWITEMSTRUCT *draw, INT kind, DWORD flag, WORD number, LPCWSTR text)
{
    static const ListSpec kIconLines = {CTL_LIST_SINGLE, 0, 0, 0, CTL_LIST_STATE_ICONS, nullptr, nullptr, nullptr};
    SheetState *sheet = SheetOf(context);
    FavoritesState *state = StateOf(context);
    if (!sheet || !state)
        return 0;
    WCHAR shown[FAV_ENTRY_NAME_CHARS + 64] = {};
    lstrcpynW(shown, text ? text : TEXT(""), FAV_ENTRY_NAME_CHARS + 64);
    uut_TruncateToAnsiBytes(FAV_NAME_BYTES, shown);
    // The line is drawn from a copy, since itemData must carry the icon handle for the list
    // drawing while the caller's structure is const. The icon is made for this one line and
    // destroyed after the drawing.
    DRAWITEMSTRUCT line = *draw;
    HICON icon = CreateEntryIcon(sheet, state, flag, number);
    line.itemData = (ULONG_PTR)icon;
    INT answer = ctl_DrawListItem(&line, &kIconLines, kind, shown, nullptr);
    if (icon)
        DestroyIcon(icon);
    return answer;
}

// An empty list reports the item -1, which the signed comparison turns away. A change of focus
// alone draws nothing.
bool Drawable(const DRAWITEMSTRUCT *draw)
{
    return draw && draw->hwndItem && draw->hDC && (INT)draw->itemID >= 0 &&
           (draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT));
}

}  // namespace

INT fav_DrawFavoriteItem(MessageContext *context, const DRAWITEMSTRUCT *draw)
{
    FavoritesState *state = StateOf(context);
    // The line's number in the box is used as the entry's index. That holds because
    // fav_FillFavoritesBox adds one line for each entry in list order, so a change to one needs
    // the same change to the other.
    const FavoriteListEntry *entry = Drawable(draw) && state ? fav_GetEntry(state, (INT)draw->itemID) : nullptr;
    if (!entry)
        return 0;
    // The line's own text: the fill put the modified prefix before the chosen name.
    WCHAR text[FAV_ENTRY_NAME_CHARS + 64] = {};
    // The length comes without the NUL, so up to 99 characters fit the room of 100. CB_ERR is
    // negative and, like a text that is too long, falls back to the entry's plain name.
    LRESULT length = SendMessageW(draw->hwndItem, CB_GETLBTEXTLEN, draw->itemID, 0);
    if (length >= 0 && length < FAV_ENTRY_NAME_CHARS + 64)
        SendMessageW(draw->hwndItem, CB_GETLBTEXT, draw->itemID, (LPARAM)text);
    else
        lstrcpynW(text, entry->name, FAV_ENTRY_NAME_CHARS + 64);
    return DrawEntry(context, draw, CTL_COMBOBOX, entry->flag, entry->number, text);
}

INT fav_DrawEditItem(MessageContext *context, const DRAWITEMSTRUCT *draw)
{
    if (!Drawable(draw))
        return 0;
    const FavoriteEditItem *item =
        (const FavoriteEditItem *)SendMessageW(draw->hwndItem, LB_GETITEMDATA, draw->itemID, 0);
    // A failed request answers LB_ERR, which is -1 and not null, so it has to be ruled out before
    // the value is used as a pointer.
    if (!item || item == (const FavoriteEditItem *)(LONG_PTR)LB_ERR)
        return 0;
    return DrawEntry(context, draw, CTL_LISTBOX, item->flag, item->number, item->name);
}

INT fav_FillFavoritesBox(MessageContext *context, const ControlRow *source)
{
    SheetState *sheet = SheetOf(context);
    FavoritesState *state = StateOf(context);
    if (!sheet || !state)
        return 0;
    HWND box = GetDlgItem(pge_GetContextWindow(context), FAV_ID_BOX);
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    // The source is the row whose change caused the refresh, or null when the page becomes active.
    // A change by any other control makes the settings differ from the favourite; a refresh from
    // the box itself leaves modified as fav_ApplySelected set it.
    if (source && source->controlId != FAV_ID_BOX) {
        if (source->controlId == FAV_ID_RESTORE_DEFAULTS) {
            if (pge_GetActionResult(context) == CTL_RESULT_DONE)
                fav_SelectDefault(context);
            else
                state->modified = 1;
        } else if (source->controlId != FAV_ID_ADD_BUTTON && source->controlId != FAV_ID_EDIT_BUTTON) {
            // The favourites' own dialogs say themselves what they changed.
            state->modified = 1;
        }
    }
    INT count = fav_EntryCount(state);
    INT index = ReadByteSetting(context, ITEM_SELECTED_ENTRY);
    if (index < 0 || index >= count) {
        fav_SelectDefault(context);
        index = ReadByteSetting(context, ITEM_SELECTED_ENTRY);
        if (index < 0 || index >= count)
            index = 0;
    }
    FavoriteListEntry *selected = fav_GetEntry(state, index);
    // The comparison can raise modified but not clear it, so it is skipped once modified is 1. Any
    // failure on the way, such as no memory or an unreadable favourite, counts as modified. stored
    // is a scratch copy because SameAsFavorite writes into it.
    if (!state->modified && selected) {
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        DocumentSettings *stored = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
        if (!stored || !pge_GetSettingsPair(context, &document, &device) ||
            !sto_ReadFavorite(sheet->printer, sheet->model, document, device, selected->number, stored, nullptr,
                              nullptr, nullptr, state->maximumCount) ||
            !SameAsFavorite(selected, stored, document, device))
            state->modified = 1;
        GlobalFree(stored);
    }
    // The lines go in by entry index, and just the selected one gets the prefix. A change of
    // modified therefore needs a new fill before it shows.
    for (INT i = 0; i < count; ++i) {
        WCHAR text[FAV_ENTRY_NAME_CHARS + 64];
        EntryText(fav_GetEntry(state, i), i == index && state->modified, text);
        SendMessageW(box, CB_ADDSTRING, 0, (LPARAM)text);
    }
    SendMessageW(box, CB_SETCURSEL, (WPARAM)index, 0);
    // The tooltip keeps its 256 units, cut at a whole character.
    CopyWhole(state->commentBuffer, selected && selected->comment ? selected->comment : TEXT(""), FAV_COMMENT_CHARS);
    fav_SetCommentTip(context);
    return 1;
}

INT fav_ApplySelected(MessageContext *context, const ControlRow *row, INT index)
{
    SheetState *sheet = SheetOf(context);
    FavoritesState *state = StateOf(context);
    FavoriteListEntry *entry = fav_GetEntry(state, index);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!sheet || !entry || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    HWND window = pge_GetContextWindow(context);
    INT units[2] = {};
    uut_GetUnitOptions(sheet, units);
    // Cleared before the work starts; every later path on which sheet and favourite differ sets it
    // to 1 again.
    state->modified = 0;
    // The favourite is applied on a copy, committed after the margin step:
    // a failure leaves the sheet's settings as they were.
    DocumentSettings *work = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    // The order matters: the read fills the copy, then the sheet's own device name replaces the
    // one that came with the favourite. The margins come last, as this step changes stored margins
    // and should not run for a favourite that could not be read. It also sets the margin level in
    // the copy, so it precedes the commit.
    INT ok = work && sto_ReadFavorite(sheet->printer, sheet->model, document, device, entry->number, work, nullptr,
                                      nullptr, nullptr, state->maximumCount) &&
             KeepDeviceName(document, work) && CopyFavoriteMargins(window, sheet, entry->number, work);
    if (!ok) {
        GlobalFree(work);
        state->modified = 1;
        return 0;
    }
    CopyMemory(document, work, sizeof(DocumentSettings));
    GlobalFree(work);
    WarningPair *pair = nullptr;
    if (ui_RunSheetOpenChecks(utl_ResourceModule(), sheet->printer, sheet->model, document, device, 0, 1, 1, PGE_NONE,
                              units, window, &pair) &&
        pair) {
        INT error = 0;
        const WCHAR *warning = ui_GetWarningText(pair, 0, &error);
        // One message is shown at most: the second text of the pair is used when the first is
        // missing.
        if (!warning)
            warning = ui_GetWarningText(pair, 1, &error);
        WCHAR prefix[128] = {};
        utl_LoadResourceString(FAV_STR_TITLE_PREFIX, prefix, 128);
        if (warning && entry->flag == FAV_FLAG_USER) {
            // The arguments must stay in the order of the string's inserts, which name the
            // favourite twice. The prefix is one of them, so fav_ShowMessage is called with prefix
            // 0 and does not put it in front again.
            const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)prefix, (ULONGLONG)(ULONG_PTR)entry->name,
                                           (ULONGLONG)(ULONG_PTR)warning, (ULONGLONG)(ULONG_PTR)entry->name};
            // OK writes the settings as they stand after the checks back to the user's favourite,
            // so the two agree again. Any other answer keeps the stored favourite, and the box
            // shows the settings as modified.
            if (fav_ShowMessage(window, MB_OKCANCEL | MB_ICONINFORMATION, 0, FAV_STR_APPLY_OWN, arguments) == IDOK)
                sto_WriteFavorite(sheet->printer, sheet->model, entry->number, document, nullptr, nullptr, nullptr);
            else
                state->modified = 1;
        } else if (warning) {
            // A preset is not rewritten, so the message offers just OK and the settings are marked
            // as differing from it.
            const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)prefix, (ULONGLONG)(ULONG_PTR)entry->name,
                                           (ULONGLONG)(ULONG_PTR)warning};
            if (fav_ShowMessage(window, MB_OK | MB_ICONWARNING, 0, FAV_STR_APPLY_PRESET, arguments) == IDOK)
                state->modified = 1;
        }
        ui_FreeWarningPair(&pair);
    }
    // The index is set after the commit, so the settings copied over the document cannot replace
    // it.
    SetSelectedIndex(context, index);
    stp_CheckCurrentStamp(context);
    CopyWhole(state->commentBuffer, entry->comment, FAV_COMMENT_CHARS);
    fav_SetCommentTip(context);
    // The box's own row is named as the source, which keeps fav_FillFavoritesBox from taking this
    // refresh for a change made by another control.
    return pge_RequestRefresh(context, 1, nullptr, row);
}

// ---- the box and its buttons ----

INT_PTR fav_FavoritesBoxHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData)
{
    (void)kindData;
    FavoritesState *state = StateOf(context);
    if (!state)
        return 0;
    // The box is filled from the favourites, never from a setting's options:
    // the kind's default handler is not run.
    if (message == WM_INITDIALOG) {
        fav_InitFavoritesBox(context);
        return 0;
    }
    // The drop-down flags start afresh whenever the page becomes active, so a list left half-way
    // cannot suppress a later choice.
    if (ctl_NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE) {
        state->comboOpen = state->comboCancelled = state->comboSuppress = 0;
        fav_FillFavoritesBox(context, nullptr);
        return 0;
    }
    if (message == PGE_MSG_REFRESH) {
        fav_FillFavoritesBox(context, pge_GetRefreshSource(context));
        return 0;
    }
    if (message == WM_DRAWITEM)
        return fav_DrawFavoriteItem(context, (const DRAWITEMSTRUCT *)lParam);
    if (message != WM_COMMAND)
        return 0;
    // The three flags tell a choice from a cancelled list. Cancelling runs through CBN_DROPDOWN,
    // CBN_SELENDCANCEL and CBN_CLOSEUP, which leaves comboSuppress at 1, and a CBN_SELCHANGE that
    // follows is ignored. Without a cancel comboSuppress stays 0 and the choice is applied, as it
    // is for arrow keys on a closed box.
    switch (HIWORD(wParam)) {
    case CBN_DROPDOWN:
        state->comboOpen = 1;
        state->comboCancelled = state->comboSuppress = 0;
        break;
    case CBN_SELENDCANCEL: state->comboCancelled = 1; break;
    case CBN_CLOSEUP:
        if (state->comboOpen && state->comboCancelled)
            state->comboSuppress = 1;
        state->comboOpen = state->comboCancelled = 0;
        break;
    case CBN_SELCHANGE: {
        // The flag is read and cleared together, so it swallows one change and the next one is
        // applied.
        BYTE suppress = state->comboSuppress;
        state->comboSuppress = 0;
        if (!suppress) {
            INT index = (INT)SendMessageW((HWND)lParam, CB_GETCURSEL, 0, 0);
            if (index >= 0)
                fav_ApplySelected(context, row, index);
        }
        break;
    }
    default: break;
    }
    (void)lParam;
    return 0;
}

INT_PTR fav_AddButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    FavoritesState *state = StateOf(context);
    // The buffers must be filled before the default handler runs, as they carry the proposed texts
    // for the add dialog. commentBuffer is shared with the box's tooltip and gets the selected
    // comment again at the next fill.
    if (message == WM_COMMAND && state) {
        INT index = ReadByteSetting(context, ITEM_SELECTED_ENTRY);
        FavoriteListEntry *entry = fav_GetEntry(state, index);
        state->nameBuffer[0] = 0;
        state->commentBuffer[0] = 0;
        // A preset offers its comment but not its name, because fav_RemoveSameName answers 0 for a
        // name that a preset has.
        if (entry && entry->flag == FAV_FLAG_USER)
            CopyWhole(state->nameBuffer, entry->name, FAV_NAME_CHARS);
        if (entry)
            CopyWhole(state->commentBuffer, entry->comment, FAV_COMMENT_CHARS);
    }
    RowHandler fallback = pge_GetDefaultHandler(context);
    return fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
}

INT_PTR fav_EditButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    FavoritesState *state = StateOf(context);
    if (message == WM_COMMAND && state) {
        GlobalFree(state->workSettings);
        state->workSettings = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
        // Without the working settings the default handler is not run, so the edit dialog does not
        // open.
        if (!state->workSettings)
            return 0;
        INT index = ReadByteSetting(context, ITEM_SELECTED_ENTRY);
        // Modified settings belong to no line of the list, so the dialog starts at the first line
        // then, as it does for an index outside the list.
        state->editSelection = state->modified || index < 0 || index >= fav_EntryCount(state) ? 0 : index;
    }
    RowHandler fallback = pge_GetDefaultHandler(context);
    INT_PTR answer = fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
    // The working settings live just as long as the default handler runs. state is used again
    // after that call, so nothing inside it may free the sheet's state.
    if (message == WM_COMMAND && state) {
        GlobalFree(state->workSettings);
        state->workSettings = nullptr;
    }
    return answer;
}

// ---- messages and rules ----

INT fav_ShowMessage(HWND owner, UINT style, INT prefix, UINT id, const ULONGLONG *arguments)
{
    WCHAR *text = nullptr;
    // The answer -1 equals no button, so a question whose text cannot be loaded counts as not
    // confirmed.
    if (!uut_LoadFormattedString(nullptr, &text, kMessageChars, id, arguments))
        return -1;
    WCHAR *shown = text;
    WCHAR *joined = nullptr;
    if (prefix) {
        joined = (WCHAR *)GlobalAlloc(GPTR, (kMessageChars + 128) * sizeof(WCHAR));
        // Without memory for the joined text the message still appears, only without its prefix.
        if (joined) {
            utl_LoadResourceString(FAV_STR_TITLE_PREFIX, joined, 128);
            uut_AppendBounded(joined, text, kMessageChars + 128);
            shown = joined;
        }
    }
    INT answer = uut_ResourceMessageBox(owner, FAV_STR_CAPTION, nullptr, style, UUT_NO_STRING, shown);
    GlobalFree(joined);
    GlobalFree(text);
    return answer;
}

INT fav_ShowLengthRule(HWND owner, UINT labelId, INT minimum, INT maximum)
{
    WCHAR label[128] = {};
    utl_LoadResourceString(labelId, label, 128);
    // The last argument is the limit in characters of two bytes each: 32 bytes for a name give 16,
    // and 255 for a comment give 127, rounded down.
    const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)label, (ULONGLONG)minimum, (ULONGLONG)maximum,
                                   (ULONGLONG)maximum, (ULONGLONG)(maximum / 2)};
    return fav_ShowMessage(owner, MB_OK | MB_ICONWARNING, 0, FAV_STR_LENGTH_RULE, arguments);
}

namespace {

// Each list ends with 0. The comment's list is the name's with one more entry in front, so a
// change to the name's ranges belongs in both.
const UINT kNameRanges[] = {9235, 9220, 9221, 0};
const UINT kCommentRanges[] = {FAV_STR_COMMENT_CHARS, 9235, 9220, 9221, 0};
const UINT kWideRanges[] = {9222, 0};
const DWORD kRuleFlags = 514;

}  // namespace

INT fav_IsValidName(LPCWSTR name)
{
    // The limit counts ANSI bytes, not characters: 17 characters of two bytes make 34 bytes and
    // are refused, although they would fit FAV_NAME_CHARS.
    if (!name || !name[0] || uut_AnsiByteLength(name) > FAV_NAME_BYTES)
        return 0;
    return uut_CheckTextChars(name, kNameRanges, kWideRanges, nullptr, nullptr, kRuleFlags, 0);
}

INT fav_IsValidComment(LPCWSTR comment, INT allowEmpty)
{
    if (!comment || (!comment[0] && !allowEmpty) || uut_AnsiByteLength(comment) > FAV_COMMENT_BYTES)
        return 0;
    // An empty comment that is allowed is accepted without the character check.
    return !comment[0] || uut_CheckTextChars(comment, kCommentRanges, kWideRanges, nullptr, nullptr, kRuleFlags, 0);
}

// ---- save on close ----

INT fav_SaveOnClose(DocumentSettings *document, DeviceSettings *device, SheetState *sheet, INT applied)
{
    INT ok = 1;
    // A sheet closed without being applied stores nothing, and that counts as success.
    if (applied && document && sheet && sheet->printer && sheet->model) {
        ConstraintContext record = {sheet->model, document, device};
        // The record points at the document itself, so whatever this step changes there goes into
        // the favourite written next.
        ui_ResolvePaperToForm(sheet->printer, &record);
        ok = sto_WriteFavorite(sheet->printer, sheet->model, FAV_LAST_USED_NUMBER, document, nullptr, nullptr,
                               nullptr);
        // Margins are stored in mode 1 alone. Otherwise the margins kept from an earlier sheet are
        // deleted, since CopyFavoriteMargins would bring them back when number 2 is applied. After
        // a failed write the stored margins are left untouched.
        if (ok && itm_GetTypedValue(document, nullptr, ITEM_PAPER_MARGIN_MODE, ITEM_TYPE_BYTE) == 1)
            ok = sto_WriteFavoriteMargins(sheet->printer, sheet->model,
                                          itm_GetTypedValue(document, nullptr, ITEM_MARGIN_LEVEL, ITEM_TYPE_BYTE) == 1,
                                          FAV_LAST_USED_NUMBER, fav_MarginOrder(document));
        else if (ok)
            sto_DeleteFavoriteMargins(sheet->printer, sheet->model, FAV_LAST_USED_NUMBER);
    }
    // This stands outside the condition, so the state is freed for a sheet that was not applied
    // and after a failed store too. Pointers to the state or its entries end here.
    fav_FreeState(sheet);
    return ok;
}
