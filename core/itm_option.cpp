// Option lists: described from the item's behaviour or the model's feature
// record, filled choice by choice from a fixed description, the item's
// callback or the model's option records, paper choices relabelled with
// their sizes, and icons made from the model's images.
#include "itm_option.h"

#include "sto_stamp.h"
#include "utl.h"

#include <cstring>

namespace {

#define MM_SIZE_STRING 703
#define INCH_SIZE_STRING 9247

// Keys 1-8 and the seven colours that keys 1-7 stand for (key 8 has none).
const WORD kPresetKeys[8] = {1, 2, 3, 4, 5, 6, 7, 8};
// A COLORREF is 0x00BBGGRR, so 0x0033FF means red 255, green 51 and blue 0.
const COLORREF kPresetColors[ITM_PRESET_COLORS] = {0x0033FF, 0x3399FF, 0x00CCFF, 0x658963,
                                                   0xCC6633, 0x93518D, 0x000000};

// Option lists are built by one thread at a time.
struct OptionLock {
    CRITICAL_SECTION section;
    OptionLock() { InitializeCriticalSection(&section); }
};
CRITICAL_SECTION *opt_Lock()
{
    // Built on first use and kept for the life of the module. A critical section may be entered
    // again by the thread that holds it, so a nested call from the same thread does not block.
    static OptionLock lock;
    return &lock.section;
}

// A new copy (GlobalFree) of a text, or null.
WCHAR *opt_Copy(const WCHAR *text)
{
    if (!text)
        return nullptr;
    SIZE_T bytes = (SIZE_T)(lstrlenW(text) + 1) * sizeof(WCHAR);
    WCHAR *copy = (WCHAR *)GlobalAlloc(GMEM_FIXED, bytes);
    if (copy)
        memcpy(copy, text, bytes);
    return copy;
}

// Number of choices of a fixed kind; -1 for a kind that cannot be described.
INT opt_CountOfKind(WORD kind, const BYTE *description)
{
    switch (kind) {
    case ITM_CONTROL_ONOFF: return 2;
    case ITM_CONTROL_LIST: {
        DWORD n = 0;
        memcpy(&n, description + 4, sizeof(n));
        // Counts above 0x7FFF are refused here instead of being turned into a signed number.
        return n > 0x7FFF ? -1 : (INT)n;
    }
    case ITM_CONTROL_ONE: return 1;
    case ITM_CONTROL_RANGE:
    // Both range kinds have three entries; for ITM_CONTROL_RANGE2 the third one is later stored
    // without a value.
    case ITM_CONTROL_RANGE2: return 3;
    default: return -1;
    }
}

// True for the paper items whose choices are relabelled with their sizes.
bool opt_IsPaperItem(WORD item)
{
    return item == ITEM_DM_PAPER_SIZE || item == ITEM_OUTPUT_PAPER || item == ITEM_MARGIN_PAPER ||
           (item >= ITEM_TRAY_TABLE && item < ITEM_TRAY_TABLE + 10);
}

// Replaces an entry's text; false when memory runs out.
bool opt_SetText(OptionEntry *entry, WCHAR *text)
{
    // On failure the old text stays in place, still owned by the entry and freed with the list.
    if (!text)
        return false;
    if (entry->text)
        GlobalFree(entry->text);
    entry->text = text;
    return true;
}

// Relabels custom papers and the size choice; false when a label cannot be made.
bool opt_RelabelPapers(OptionList *list, HMODULE texts, DocumentSettings *document, DeviceSettings *device,
                       const INT units[2])
{
    INT customs = 0;
    // The loop ends once twenty custom papers have been handled, even if choices remain.
    for (INT i = 0; i < list->count && customs < 20; ++i) {
        OptionEntry *entry = &list->entries[i];
        WORD code = (WORD)entry->value.raw;
        SHORT slot = itm_CustomPaperIndex(code);
        // Both tests have to hold: the code counts as custom and has a slot. Other choices keep
        // the text they were filled with.
        if (!itm_IsCustomPaperCode(code) || slot < 0)
            continue;
        customs++;
        ValueSlot value{};
        value.raw = code;
        PaperInfo paper = {code, 0, 0, nullptr};
        // Supplies width, height and the stored name, the name borrowed from the settings;
        // itm_FormatPaperSizeText then builds a new text that the entry takes over.
        if (!itm_GetCustomPaper(document, device, &value, ITEM_TYPE_WORD, &paper, nullptr))
            return false;
        if (!opt_SetText(entry, itm_FormatPaperSizeText(texts, document, device, &paper, units)))
            return false;
    }
    for (INT i = 0; i < list->count; ++i) {
        OptionEntry *entry = &list->entries[i];
        // Only the first choice with this code is handled, since each way on from here returns.
        if ((DWORD)entry->value.raw != PAPER_CODE_CUSTOM_SIZE)
            continue;
        WORD widthItem = 0, heightItem = 0;
        if (!utl_GetModeSettingPair(list->item, &widthItem, &heightItem))
            return true;  // an item without a pair keeps its text
        // itm_FormatPaperSizeText refuses a null name, so an empty one stands in, and the label
        // becomes a space followed by the size.
        WCHAR empty[1] = {0};
        PaperInfo paper = {PAPER_CODE_CUSTOM_SIZE, (WORD)itm_GetTypedValue(document, device, widthItem, ITEM_TYPE_WORD),
                           (WORD)itm_GetTypedValue(document, device, heightItem, ITEM_TYPE_WORD), empty};
        return opt_SetText(entry, itm_FormatPaperSizeText(texts, document, device, &paper, units));
    }
    return true;
}

// Puts one choice into its entry; false when memory runs out.
bool opt_StoreChoice(OptionList *list, OptionEntry *entry, const WCHAR *text, WORD type, const void *value)
{
    if (text && !(entry->text = opt_Copy(text)))
        return false;
    // Set before the value is stored, so that itm_FreeOptionList knows to free a string copied
    // just before a failure.
    list->valueType = type;
    if (!value)
        return true;
    if (type == ITEM_TYPE_STRING) {
        entry->value.pointer = opt_Copy((const WCHAR *)value);
        return entry->value.pointer != nullptr;
    }
    return itm_PutValue(type, &entry->value, value) == 1;
}

} // namespace

// Builds and fills the option list of an item.
OptionList *itm_BuildOptionList(HANDLE printer, ModelSession *session, WORD item, HMODULE texts, WORD hint,
                                WCHAR **fontNames, DocumentSettings *document, DeviceSettings *device,
                                const INT units[2])
{
    EnterCriticalSection(opt_Lock());
    const ItemBehaviour *entry = nullptr;
    OptionAux aux = {0, nullptr};
    OptionList *list = itm_NewOptionList(printer, session, item, texts, hint, document, device, &entry, &aux);
    // The result is either a completely filled list or null. A half-filled one is released here,
    // so callers have nothing to clean up after a failure.
    if (list && !itm_FillOptionList(session, item, &list, texts, entry, fontNames, &aux, document, device, units)) {
        itm_FreeOptionList(list);
        list = nullptr;
    }
    // The stamp names are used while describing and while filling, so they can be released only
    // after both.
    if (aux.names)
        GlobalFree(aux.names);
    LeaveCriticalSection(opt_Lock());
    return list;
}

// Hands the stored stamp names to the stamp list's callback (left empty when they cannot be read).
static void opt_StampNames(HANDLE printer, ModelSession *session, OptionAux *aux)
{
    DWORD size = 0;
    WORD count = 0;
    // The first call has no buffer and is made for the size; the second fills the buffer and sets
    // the count that is kept. On a failure aux stays as it was.
    sto_ListStampNames(printer, nullptr, &count, &size, session);
    if (!size)
        return;
    WCHAR *names = (WCHAR *)GlobalAlloc(GPTR, size);
    if (!names)
        return;
    if (sto_ListStampNames(printer, names, &count, &size, session) != STAMP_OK) {
        GlobalFree(names);
        return;
    }
    aux->count = count;
    aux->names = names;
}

// Allocates and describes the list of an item that has a behaviour entry.
OptionList *itm_NewOptionList(HANDLE printer, ModelSession *session, WORD item, HMODULE texts, WORD hint,
                              DocumentSettings *, DeviceSettings *, const ItemBehaviour **entry, OptionAux *aux)
{
    if (entry)
        *entry = nullptr;
    const ItemBehaviour *behaviour = itm_FindItemBehaviour(item);
    if (!behaviour)
        return nullptr;
    if (item == ITEM_STAMP_CHOICE && aux && !aux->names)
        opt_StampNames(printer, session, aux);
    OptionList *list = (OptionList *)GlobalAlloc(GPTR, sizeof(OptionList));
    if (!list)
        return nullptr;
    // Minus one means not yet described: the accessors find no entries, and the zeroed rest of the
    // list can be freed at any point.
    list->count = -1;
    // A callback may answer with other values than 0 and 1, so anything but 1 is treated as
    // failure.
    if (itm_DescribeOptionList(session, item, texts, &list, behaviour, hint, aux) != 1) {
        itm_FreeOptionList(list);
        return nullptr;
    }
    if (entry)
        *entry = behaviour;
    return list;
}

// Sets the list's kind, count and label from the behaviour or the model.
INT itm_DescribeOptionList(ModelSession *session, WORD item, HMODULE texts, OptionList **list,
                           const ItemBehaviour *entry, WORD hint, OptionAux *aux)
{
    if (!list || !*list || !entry)
        return 0;
    OptionList *l = *list;
    const ItemHandler *handler = entry->handler;
    if (handler && (handler->mask & ITEM_OP_DESCRIBE)) {
        if (handler->fixed && (handler->fixed->flags & ITM_FIXED_CONTROL) && handler->fixed->choices) {
            const BYTE *description = (const BYTE *)handler->fixed->choices;
            WORD kind = 0;
            // The description is read with memcpy because it is a plain byte layout; kind sits at
            // offset 0 and a list's count at offset 4.
            memcpy(&kind, description, sizeof(kind));
            INT count = opt_CountOfKind(kind, description);
            if (count < 0)
                return 0;
            l->kind = kind;
            l->count = count;
        } else {
            if (!handler->callback)
                return 0;
            OptionDescribeRequest request = {texts, l, hint, aux};
            INT answer = handler->callback(session, ITEM_OP_DESCRIBE, item, &request);
            // The callback's answer is handed back unchanged. The callback gets the list itself
            // and is the one to set its kind and count.
            if (answer != 1)
                return answer;
        }
    } else {
        WORD kind = 0, error = 0;
        DWORD count = 0;
        const WCHAR *name = nullptr;
        FeatureRecord *record = nullptr;
        if (!session || !ddd_GetFeatureInfo(session, item, &kind, &count, &name, &record, &error))
            return 0;
        l->kind = kind;
        // An excessive count becomes -1, which itm_FillOptionList turns down: 40000 gives -1, 300
        // stays 300.
        l->count = count > 0x7FFF ? -1 : (INT)count;
        // Copied before the record is released, so the label does not depend on the record's
        // lifetime.
        WCHAR *label = name ? opt_Copy(name) : nullptr;
        ddd_ReleaseRecord(record);
        if (name && !label)
            return 0;
        l->label = label;
    }
    // Set last, so only a successfully described list carries its item, which the paper
    // relabelling needs later.
    l->item = item;
    return 1;
}

// Fills each choice of a described list.
INT itm_FillOptionList(ModelSession *session, WORD item, OptionList **list, HMODULE texts,
                       const ItemBehaviour *entry, WCHAR **fontNames, OptionAux *aux, DocumentSettings *document,
                       DeviceSettings *device, const INT units[2])
{
    if (!list || !*list || !entry)
        return 0;
    OptionList *l = *list;
    if (l->count <= 0)
        return 0;
    // Zeroed, so when filling stops halfway the untouched entries hold null pointers and
    // itm_FreeOptionList can walk all of them.
    l->entries = (OptionEntry *)GlobalAlloc(GPTR, (SIZE_T)l->count * sizeof(OptionEntry));
    if (!l->entries)
        return 0;
    const ItemHandler *handler = entry->handler;
    for (INT i = 0; i < l->count; ++i) {
        OptionEntry *choice = &l->entries[i];
        bool noValue = l->kind == ITM_CONTROL_RANGE2 && i == 2;
        // Describing and filling have separate mask bits, so a handler may describe a list whose
        // choices still come from the model's option records.
        if (handler && (handler->mask & ITEM_OP_ENUM_OPTION)) {
            const FixedItemValue *fixed = handler->fixed;
            if (fixed && (fixed->flags & ITM_FIXED_CHOICES) && fixed->choices) {
                // A fixed description: {u16 kind, u16 string base, u32 count, i32 values...}.
                const BYTE *description = (const BYTE *)fixed->choices;
                WORD kind = 0, base = 0;
                memcpy(&kind, description, 2);
                memcpy(&base, description + 2, 2);
                INT value = 0;
                WCHAR text[ITM_OPTION_TEXT_CHARS];
                const WCHAR *shown = nullptr;
                if (kind == ITM_CONTROL_ONOFF) {
                    // The first choice is "on" with value 1, the second "off" with value 0.
                    value = i == 0 ? 1 : 0;
                } else if (kind == ITM_CONTROL_LIST || kind == ITM_CONTROL_RANGE || kind == ITM_CONTROL_RANGE2) {
                    // Values start at offset 8, four bytes apart, so choice 2 is read from offset
                    // 16. A list's texts have consecutive string ids: base 100 and choice 3 load
                    // string 103. A string that cannot be loaded leaves the choice without text.
                    memcpy(&value, description + 8 + 4 * i, 4);
                    if (kind == ITM_CONTROL_LIST && texts && LoadStringW(texts, base + i, text, ITM_OPTION_TEXT_CHARS) > 0)
                        shown = text;
                } else {
                    return 0;
                }
                if (!opt_StoreChoice(l, choice, shown, fixed->type, noValue ? nullptr : &value))
                    return 0;
            } else {
                if (!handler->callback)
                    return 0;
                ValueSlot storage{};
                // The callback may fill this storage through the pointer or point value somewhere
                // else; what it leaves there is copied by opt_StoreChoice.
                void *value = &storage;
                const WCHAR *text = nullptr;
                WORD type = 0;
                OptionEnumRequest request = {texts, &text, &value, &type, i, fontNames, aux};
                if (!handler->callback(session, ITEM_OP_ENUM_OPTION, item, &request))
                    return 0;
                if (!opt_StoreChoice(l, choice, text, type, noValue ? nullptr : value))
                    return 0;
            }
            continue;
        }
        OptionValue *option = nullptr;
        WORD error = 0;
        // The model counts options from 1, so choice 0 asks for option 1.
        if (!session || !ddd_GetOptionValue(session, item, (WORD)(i + 1), &option, &error) || !option)
            return 0;
        void *value = nullptr;
        WCHAR *text = nullptr;
        WORD type = 0;
        BlobCopy *icon = nullptr;
        ddd_GetOptionValueFields(option, &value, &text, &type, &icon);
        bool good = opt_StoreChoice(l, choice, text, type, noValue ? nullptr : value);
        // An icon is optional, but one that is present and cannot be converted fails the whole
        // list.
        if (good && icon && icon->data && icon->length)
            good = itm_CreateIconFromDib(texts, (const BITMAPINFO *)icon->data, icon->length, &choice->icon,
                                         &choice->palette) == 1;
        // Freed after text, value and icon have been taken over, and before the failure return, so
        // neither path leaks the record.
        ddd_FreeOptionValue(&option);
        if (!good)
            return 0;
    }
    // Runs after the choices are filled, since it recognises papers by the stored values and
    // replaces their texts.
    if (opt_IsPaperItem(item) && !opt_RelabelPapers(l, texts, document, device, units))
        return 0;
    return 1;
}

// Frees a list with its texts, icons, palettes and copied values.
INT itm_FreeOptionList(OptionList *list)
{
    if (!list)
        return 0;
    if (list->label)
        GlobalFree(list->label);
    if (list->entries) {
        for (INT i = 0; i < list->count; ++i) {
            OptionEntry *entry = &list->entries[i];
            if (entry->text)
                GlobalFree(entry->text);
            // Icons are window objects and palettes GDI objects, so they need different calls from
            // the texts.
            if (entry->icon)
                DestroyIcon(entry->icon);
            if (entry->palette)
                DeleteObject(entry->palette);
            // Every STRING value of an entry is the list's own copy, whatever the kind.
            if (list->valueType == ITEM_TYPE_STRING && entry->value.pointer)
                GlobalFree(entry->value.pointer);
        }
        GlobalFree(list->entries);
    }
    GlobalFree(list);
    return 1;
}

// The list's label.
const WCHAR *itm_GetOptionListName(const OptionList *list)
{
    return list ? list->label : nullptr;
}

// The list's control kind.
WORD itm_GetOptionListKind(const OptionList *list)
{
    return list ? list->kind : 0;
}

// Changes the list's control kind.
INT itm_SetOptionListKind(OptionList *list, WORD kind)
{
    if (!list)
        return 0;
    // Changes only the kind; the entries and their count stay as they were filled.
    list->kind = kind;
    return 1;
}

// The number of choices.
INT itm_GetOptionListCount(const OptionList *list)
{
    return list ? list->count : -1;
}

// Entry i, or null outside the choices.
OptionEntry *itm_GetOptionAt(const OptionList *list, INT i)
{
    // Also covers a list that is described but not yet filled, whose entries are still null.
    if (!list || !list->entries || list->count == -1 || i < 0 || i >= list->count)
        return nullptr;
    return &list->entries[i];
}

OptionEntry *itm_GetOption(const OptionList *list, INT i)
{
    return itm_GetOptionAt(list, i);
}

const WCHAR *itm_GetOptionText(const OptionList *list, INT i)
{
    OptionEntry *entry = itm_GetOptionAt(list, i);
    return entry ? entry->text : nullptr;
}

HICON itm_GetOptionIcon(const OptionList *list, INT i)
{
    OptionEntry *entry = itm_GetOptionAt(list, i);
    return entry ? entry->icon : nullptr;
}

HPALETTE itm_GetOptionPalette(const OptionList *list, INT i)
{
    OptionEntry *entry = itm_GetOptionAt(list, i);
    return entry ? entry->palette : nullptr;
}

// Finds the first choice whose text begins with text.
OptionEntry *itm_FindOptionByText(const OptionList *list, const WCHAR *text)
{
    if (!list || !text || !list->entries || list->count <= 0)
        return nullptr;
    INT n = lstrlenW(text);
    for (INT i = 0; i < list->count; ++i) {
        const WCHAR *shown = list->entries[i].text;
        if (!shown)
            continue;
        INT k = 0;
        // Comparison is case-sensitive and ends at the shorter text, so "A4" finds "A4 Small" if
        // that choice comes first, and an empty text finds the first choice that has a text.
        while (k < n && shown[k] == text[k])
            k++;
        if (k == n)
            return &list->entries[i];
    }
    return nullptr;
}

// Formats a paper's name and size.
WCHAR *itm_FormatPaperSizeText(HMODULE texts, DocumentSettings *document, DeviceSettings *device,
                               const PaperInfo *paper, const INT units[2])
{
    if (!texts || !document || !device || !paper || !paper->name || !units)
        return nullptr;
    WCHAR width[32], height[32], format[ITM_OPTION_TEXT_CHARS], size[ITM_OPTION_TEXT_CHARS];
    UINT id = MM_SIZE_STRING;
    if (!units[0]) {
        // Sizes are in tenths of a millimetre and the fraction is cut off: 2100 prints as 210 and
        // 2159 as 215.
        wsprintfW(width, TEXT("%u"), (UINT)paper->width / 10);
        wsprintfW(height, TEXT("%u"), (UINT)paper->height / 10);
    } else {
        WORD wWhole = 0, wPart = 0, hWhole = 0, hPart = 0;
        utl_SplitHundreds(0, (WORD)utl_MmTenthsToInchHundredths(paper->width), &wWhole, &wPart);
        utl_SplitHundreds(0, (WORD)utl_MmTenthsToInchHundredths(paper->height), &hWhole, &hPart);
        // A nonzero units[1] shows one decimal, cut and not rounded; otherwise two are shown. A
        // whole part of 8 with 50 hundredths prints as 8.5 or 8.50. The %02u matters for small
        // parts: 5 hundredths must read 8.05 and not 8.5.
        if (units[1]) {
            wsprintfW(width, TEXT("%u.%u"), (UINT)wWhole, (UINT)wPart / 10);
            wsprintfW(height, TEXT("%u.%u"), (UINT)hWhole, (UINT)hPart / 10);
        } else {
            wsprintfW(width, TEXT("%u.%02u"), (UINT)wWhole, (UINT)wPart);
            wsprintfW(height, TEXT("%u.%02u"), (UINT)hWhole, (UINT)hPart);
        }
        id = INCH_SIZE_STRING;
    }
    if (LoadStringW(texts, id, format, ITM_OPTION_TEXT_CHARS) <= 0)
        return nullptr;
    // The format text is a numbered one, so a translation may put height before width.
    if (utl_FormatNumberedV(size, ITM_OPTION_TEXT_CHARS, format, (LPCWSTR)width, (LPCWSTR)height) < 0)
        return nullptr;
    SIZE_T chars = (SIZE_T)lstrlenW(paper->name) + 65;  // 2 x name length + 130 bytes
    // The 2 covers the space and the terminator. With a size text of 70 characters the name needs
    // 72 more instead of the usual 65, so the buffer grows.
    if ((SIZE_T)lstrlenW(size) + (SIZE_T)lstrlenW(paper->name) + 2 > chars)
        chars = (SIZE_T)lstrlenW(size) + (SIZE_T)lstrlenW(paper->name) + 2;
    WCHAR *text = (WCHAR *)GlobalAlloc(GPTR, chars * sizeof(WCHAR));
    if (!text)
        return nullptr;
    // The text comes from GlobalAlloc, so it can be given straight to opt_SetText, whose entries
    // are freed with GlobalFree.
    wsprintfW(text, TEXT("%s %s"), paper->name, size);
    return text;
}

// Makes an icon and, for 256 colours, a palette of a packed DIB.
INT itm_CreateIconFromDib(HMODULE, const BITMAPINFO *image, DWORD bytes, HICON *icon, HPALETTE *palette)
{
    if (!image || !icon || bytes < sizeof(BITMAPCOREHEADER))
        return 0;
    *icon = nullptr;
    if (palette)
        *palette = nullptr;
    // The image is checked as every packed DIB is; icons are 32 wide, at most 32 high.
    PackedDibInfo dib;
    // The parameter bytes is not consulted after this call; the offsets used below rest on what
    // the check accepted and reported in dib.
    if (!utl_CheckPackedDib(image, bytes, UTL_DIB_ICON, &dib))
        return 0;
    LONG width = dib.width, height = dib.height;
    WORD bits = dib.bitCount;
    DWORD colours = dib.colours;
    // The palette below reads RGB quads, which a core header's table does not hold.
    if (width != ITM_ICON_SIZE || height > ITM_ICON_SIZE || dib.compression != BI_RGB || bits == 16 ||
        (colours == 256 && dib.headerSize == sizeof(BITMAPCOREHEADER)))
        return 0;
    DWORD headerSize = dib.headerSize;
    // DIB rows are padded to 32 bits: 32 pixels at 4 bits give (128 + 31) / 32 * 4 = 16 bytes. The
    // one-bit mask of 32 pixels takes exactly 4.
    size_t dibRow = ((size_t)width * bits + 31) / 32 * 4;
    size_t maskRow = 4;
    size_t pixelsAt = dib.pixelsOffset;
    // The mask follows directly after the colour rows, so height has to be that of the colour
    // image alone, without the mask rows.
    size_t maskAt = pixelsAt + dibRow * (size_t)height;
    const BYTE *base = (const BYTE *)image;
    HPALETTE made = nullptr;
    if (colours == 256) {
        // LOGPALETTE already contains one entry, hence room for 255 more.
        BYTE block[sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY)];
        LOGPALETTE *logical = (LOGPALETTE *)block;
        logical->palVersion = 0x300;
        logical->palNumEntries = 256;
        const RGBQUAD *table = (const RGBQUAD *)(base + headerSize);
        for (DWORD c = 0; c < 256; ++c)
            logical->palPalEntry[c] = {table[c].rgbRed, table[c].rgbGreen, table[c].rgbBlue, 0};
        made = CreatePalette(logical);
        if (!made)
            return 0;
    }
    // Device rows run top-down, padded to 16 bits; the DIB's run bottom-up.
    size_t xorRow = ((size_t)width * bits + 15) / 16 * 2, andRow = ((size_t)width + 15) / 16 * 2;
    // Sized for the largest accepted image: 32 rows of 32 pixels at 32 bits are 4096 bytes, and 32
    // mask rows of 4 bytes are 128.
    BYTE xorBits[ITM_ICON_SIZE * ITM_ICON_SIZE * 4];
    BYTE andBits[ITM_ICON_SIZE * 4];
    for (LONG r = 0; r < height; ++r) {
        // Output row r takes DIB row height - 1 - r, which turns the picture upright; with height
        // 32, row 0 comes from row 31. At 32 pixels the device row is as long as the DIB row, so
        // no padding is copied in.
        memcpy(xorBits + r * xorRow, base + pixelsAt + dibRow * (size_t)(height - 1 - r), xorRow);
        memcpy(andBits + r * andRow, base + maskAt + maskRow * (size_t)(height - 1 - r), andRow);
    }
    HICON result = CreateIcon(nullptr, width, height, 1, (BYTE)bits, andBits, xorBits);
    if (!result) {
        if (made)
            DeleteObject(made);
        return 0;
    }
    *icon = result;
    // The caller owns the icon and the palette from here on. CreateIcon takes no colour table, so
    // the palette is handed over separately; it is null for images without 256 colours.
    if (palette)
        *palette = made;
    else if (made)
        DeleteObject(made);
    return 1;
}

// Answers a preset stamp colour by index or by key.
INT itm_GetPresetColor(WORD key, COLORREF *out, INT index)
{
    if (!out)
        return 0;
    // An index of -1 asks for a lookup by key, and -2 then marks a key that was not found. Key 3
    // gives index 2 and colour 0x00CCFF; key 8 gives index 7, which lies outside the seven colours
    // and answers 0.
    if (index == -1) {
        index = -2;
        for (INT k = 0; k < 8; ++k)
            if (kPresetKeys[k] == key)
                index = k;
    }
    if (index < 0 || index >= ITM_PRESET_COLORS)
        return 0;
    *out = kPresetColors[index];
    return 1;
}
