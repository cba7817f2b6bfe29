// Value operations on setting items (size, read, put, compare, text form), the
// typed getters and setters, the item classes and the comparison of two documents.
#include "itm.h"
#include "ddd_session.h"

#include <cstring>

namespace {

// Values may sit at any byte offset of a block (item 329 starts on an odd
// byte), so they are read through memcpy.
template <typename T> T Load(const void *p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Code unit i of a text that may start on an odd byte.
WCHAR LoadUnit(const WCHAR *text, size_t i)
{
    return Load<WCHAR>(reinterpret_cast<const BYTE *>(text) + i * sizeof(WCHAR));
}

// Characters of a text before its NUL.
DWORD TextLength(const WCHAR *text)
{
    DWORD n = 0;
    while (LoadUnit(text, n))
        ++n;
    return n;
}

// Expected slot size of each type for itm_GetTypedValue and itm_SetTypedValue
// (0: not read or written that way); STRING is handled apart.
DWORD TypedSize(WORD type)
{
    switch (type) {
    case ITEM_TYPE_FLAG:
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_DWORD:
        return 4;
    case ITEM_TYPE_SHORT:
    case ITEM_TYPE_WORD:
        return 2;
    case ITEM_TYPE_BYTE:
        return 1;
    default:
        return 0;
    }
}

// Items left out of the comparison of two documents: fields the spooler or
// the driver keeps up by itself, layout words, file paths and the stored-place byte.
const WORD kNotCompared[] = {ITEM_DM_DEVICE_NAME,
                             ITEM_DM_SPEC_VERSION,
                             ITEM_DM_DRIVER_VERSION,
                             ITEM_DM_SIZE,
                             ITEM_DM_DRIVER_EXTRA,
                             ITEM_DM_FIELDS,
                             ITEM_DM_PAPER_LENGTH,
                             ITEM_DM_PAPER_WIDTH,
                             ITEM_DM_DEFAULT_SOURCE,
                             ITEM_DM_RESOLUTION_PAIR,
                             ITEM_DM_TT_OPTION,
                             ITEM_DM_FORM_NAME,
                             ITEM_DM_PRINT_QUALITY,
                             ITEM_DM_Y_RESOLUTION,
                             ITEM_DM_ICM_METHOD,
                             ITEM_DM_MEDIA_TYPE,
                             ITEM_DM_DITHER_TYPE,
                             ITEM_PRIVATE_LAYOUT_WORD,
                             ITEM_PRIVATE_CONFIG_STAMP,
                             ITEM_FLAG_WORD_1,
                             ITEM_FLAG_WORD_2,
                             ITEM_SOURCE_B,
                             ITEM_UNCOMPARED_WORD,
                             ITEM_ANNOTATION_FONT_BYTES,
                             ITEM_ANNOTATION_FONT_BYTES + 1,
                             ITEM_ANNOTATION_FONT_BYTES + 2,
                             ITEM_ANNOTATION_FONT_BYTES + 3,
                             ITEM_ANNOTATION_FONT_BYTES + 4,
                             ITEM_ANNOTATION_FONT_BYTES + 5,
                             ITEM_ANNOTATION_FONT_BYTES + 6,
                             ITEM_ANNOTATION_FONT_WIDTH,
                             ITEM_JOB_SETTINGS_PATH,
                             ITEM_EXTENDED_IN_USER_STORE,
                             ITEM_SELECTED_ENTRY,
                             ITEM_MARGIN_LEVEL,
                             ITEM_EXTENDED_LAYOUT_WORD,
                             ITEM_MARGIN_PAPER,
                             ITEM_MARGIN_FIRST,
                             ITEM_MARGIN_FIRST + 1,
                             ITEM_MARGIN_FIRST + 2,
                             ITEM_MARGIN_LAST};

// True for an item left out of the comparison of two documents.
bool IsNotCompared(WORD item)
{
    for (WORD id : kNotCompared)
        if (id == item)
            return true;
    return false;
}

// Signed three-way result.
template <typename T> INT Order(T a, T b)
{
    return a == b ? 0 : (a > b ? 1 : -1);
}

} // namespace

// Reads an item as a type; 0 for a failure or a size that does not fit.
ULONGLONG itm_GetTypedValue(DocumentSettings *document, DeviceSettings *device, WORD item, WORD type)
{
    if (!document)
        return 0;
    DWORD expected = TypedSize(type);
    if (!expected && type != ITEM_TYPE_STRING)
        return 0;
    WORD gotType = 0;
    DWORD size = 0;
    ValueSlot value;
    value.raw = 0;
    if (itm_GetValue(item, document, device, &gotType, &size, &value) != ITM_STATUS_OK)
        return 0;
    if (type != ITEM_TYPE_STRING && size != expected)
        return 0;
    return value.raw;
}

// Writes a number (or a text pointer) as a type; the library's status is not reported.
INT itm_SetTypedValue(DocumentSettings *document, DeviceSettings *device, WORD item, WORD type, ULONGLONG value)
{
    if (!document)
        return -1;
    ValueSlot slot;
    slot.raw = value;
    DWORD size = TypedSize(type);
    if (type == ITEM_TYPE_STRING)
        size = itm_ValueSize(&slot, type, -1);
    if (size)
        itm_SetValue(item, document, device, type, size, &slot);
    return 0;
}

// Writes a slot; 1 when the library took it.
INT itm_SetItemValue(WORD item, DocumentSettings *document, DeviceSettings *device, INT size, WORD type,
                     ValueSlot *value)
{
    if (!value)
        return 0;
    DWORD bytes = size == -1 ? itm_ValueSize(value, type, -1) : (DWORD)size;
    return itm_SetValue(item, document, device, type, bytes, value) == ITM_STATUS_OK ? 1 : 0;
}

// Size in bytes of a value of a type.
DWORD itm_ValueSize(const ValueSlot *value, WORD type, INT given)
{
    switch (type) {
    case ITEM_TYPE_FLAG:
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_DWORD:
    case ITEM_TYPE_INT:
        return 4;
    case ITEM_TYPE_SHORT:
    case ITEM_TYPE_WORD:
        return 2;
    case ITEM_TYPE_BYTE:
        return 1;
    case ITEM_TYPE_LOGFONT:
        return sizeof(LOGFONTW);
    case ITEM_TYPE_STRING:
        if (given != -1)
            return (DWORD)given;
        if (!value || !value->pointer)
            return 0;
        return 2 * TextLength(static_cast<const WCHAR *>(value->pointer)) + 2;
    default:
        return 0;
    }
}

// A stored number widened to 32 bits.
INT itm_ReadIntValue(WORD type, const void *value)
{
    if (!value)
        return 0;
    switch (type) {
    case ITEM_TYPE_FLAG:
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_DWORD:
    case ITEM_TYPE_INT:
        return Load<INT>(value);
    case ITEM_TYPE_SHORT:
        return Load<SHORT>(value);
    case ITEM_TYPE_WORD:
        return Load<WORD>(value);
    case ITEM_TYPE_BYTE:
        return Load<BYTE>(value);
    default:
        return 0;
    }
}

// The same operation under the second name its callers use.
INT itm_GetIntFromValue(WORD type, const void *value)
{
    return itm_ReadIntValue(type, value);
}

// The first 16 bits of a stored number (the byte of a BYTE).
SHORT itm_ReadShortValue(WORD type, const void *value)
{
    if (!value)
        return 0;
    switch (type) {
    case ITEM_TYPE_FLAG:
    case ITEM_TYPE_SHORT:
    case ITEM_TYPE_WORD:
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_DWORD:
    case ITEM_TYPE_INT:
        return Load<SHORT>(value);
    case ITEM_TYPE_BYTE:
        return Load<BYTE>(value);
    default:
        return 0;
    }
}

// Puts a value into a slot; the low 32 bits are cleared first.
INT itm_PutValue(WORD type, ValueSlot *out, const void *value)
{
    if (!out || !value)
        return 0;
    std::memset(out->bytes, 0, 4);
    switch (type) {
    case ITEM_TYPE_FLAG:
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_DWORD:
    case ITEM_TYPE_INT:
        std::memcpy(out->bytes, value, 4);
        return 1;
    case ITEM_TYPE_SHORT:
    case ITEM_TYPE_WORD:
        std::memcpy(out->bytes, value, 2);
        return 1;
    case ITEM_TYPE_BYTE:
        std::memcpy(out->bytes, value, 1);
        return 1;
    case ITEM_TYPE_STRING:
        out->pointer = const_cast<void *>(value);
        return 1;
    default:
        return 0;
    }
}

// Three-way comparison of two values of a type; 2 when not comparable.
INT itm_CompareValues(WORD type, const void *first, const void *second)
{
    if (!first || !second)
        return 2;
    switch (type) {
    case ITEM_TYPE_FLAG:
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_INT:
        return Order(Load<INT>(first), Load<INT>(second));
    case ITEM_TYPE_DWORD:
        return Order(Load<DWORD>(first), Load<DWORD>(second));
    case ITEM_TYPE_SHORT:
        return Order(Load<SHORT>(first), Load<SHORT>(second));
    case ITEM_TYPE_WORD:
        return Order(Load<WORD>(first), Load<WORD>(second));
    case ITEM_TYPE_BYTE:
        return Order(Load<BYTE>(first), Load<BYTE>(second));
    case ITEM_TYPE_STRING: {
        const WCHAR *a = static_cast<const WCHAR *>(Load<void *>(first));
        const WCHAR *b = static_cast<const WCHAR *>(Load<void *>(second));
        if (!a || !b)
            return 2;
        for (size_t i = 0;; ++i) {
            WCHAR ca = LoadUnit(a, i);
            WCHAR cb = LoadUnit(b, i);
            if (ca != cb)
                return ca > cb ? 1 : -1;
            if (!ca)
                return 0;
        }
    }
    default:
        return 2;
    }
}

// Text form of a value: "%d" or "%ld" by the wsprintf rules, or a copy of a text.
LPWSTR itm_FormatValueText(WORD type, const void *value, LPWSTR buffer, DWORD bufferChars)
{
    if (!buffer || !value || !bufferChars)
        return nullptr;
    WCHAR number[16];
    switch (type) {
    case ITEM_TYPE_FLAG:
    case ITEM_TYPE_SHORT:
    case ITEM_TYPE_WORD:
    case ITEM_TYPE_BYTE:
    case ITEM_TYPE_INT:
        wsprintfW(number, TEXT("%d"), itm_ReadIntValue(type, value));
        break;
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_DWORD:
        wsprintfW(number, TEXT("%ld"), itm_ReadIntValue(type, value));
        break;
    case ITEM_TYPE_STRING: {
        const WCHAR *text = static_cast<const WCHAR *>(Load<void *>(value));
        if (!text)
            return nullptr;
        DWORD length = TextLength(text);
        if (length + 1 > bufferChars)
            return nullptr;
        std::memcpy(buffer, text, (length + 1) * sizeof(WCHAR));
        return buffer;
    }
    default:
        return nullptr;
    }
    if ((DWORD)lstrlenW(number) + 1 > bufferChars)
        return nullptr;
    lstrcpyW(buffer, number);
    return buffer;
}

// The stamp items.
INT itm_IsStampItem(WORD item)
{
    return (item >= ITEM_STAMP_NAME && item <= ITEM_STAMP_LAST) ||
                   (item >= ITEM_STAMP_FIRST_PAGE_ONLY && item <= ITEM_STAMP_FIRST_PAGE_ONLY + 2)
               ? 1
               : 0;
}

// Compares two documents item by item over the document rows of the map.
INT itm_SameSettings(void *reserved, DocumentSettings *first, DocumentSettings *second, DeviceSettings *device)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot a, b;
    a.raw = b.raw = 0;
    if (itm_GetValue(ITEM_STAMP_NAME, first, device, &type, &size, &a) != ITM_STATUS_OK)
        return 0;
    if (itm_GetValue(ITEM_STAMP_NAME, second, device, &type, &size, &b) != ITM_STATUS_OK)
        return 0;
    bool stamps = (a.pointer && LoadUnit(static_cast<const WCHAR *>(a.pointer), 0)) ||
                  (b.pointer && LoadUnit(static_cast<const WCHAR *>(b.pointer), 0));
    for (const ItemMapRange *row = itm_ItemMap; row->entries; ++row) {
        if (row->kind == BLOCK_DEVICE)
            continue;
        for (const ItemMapEntry *e = row->entries; e->item; ++e) {
            if (e->type == ITEM_TYPE_LOGFONT || IsNotCompared(e->item) || (!stamps && itm_IsStampItem(e->item)))
                continue;
            a.raw = b.raw = 0;
            if (itm_GetValue(e->item, first, device, &type, &size, &a) != ITM_STATUS_OK)
                return 0;
            WORD typeA = type;
            if (itm_GetValue(e->item, second, device, &type, &size, &b) != ITM_STATUS_OK)
                return 0;
            if (itm_CompareValues(typeA, &a, &b) != 0)
                return 0;
        }
    }
    return 1;
}

// The custom paper codes 262-266 and 287-301.
INT itm_IsCustomPaperCode(WORD code)
{
    return (code >= PAPER_CODE_USER_FIRST && code <= PAPER_CODE_USER_LOW_LAST) ||
                   (code >= PAPER_CODE_USER_HIGH_FIRST && code <= PAPER_CODE_USER_LAST)
               ? 1
               : 0;
}

// Slot 0-4 for 262-266, 5-19 for 287-301, else -1.
SHORT itm_CustomPaperIndex(WORD code)
{
    if (code >= PAPER_CODE_USER_FIRST && code <= PAPER_CODE_USER_LOW_LAST)
        return (SHORT)(code - PAPER_CODE_USER_FIRST);
    if (code >= PAPER_CODE_USER_HIGH_FIRST && code <= PAPER_CODE_USER_LAST)
        return (SHORT)(code - PAPER_CODE_USER_HIGH_BASE);
    return -1;
}

// Code 262 + slot for slots 0-4, 282 + slot for 5-19, else -1.
SHORT itm_CustomPaperCode(INT slot)
{
    if (slot >= 0 && slot <= 4)
        return (SHORT)(PAPER_CODE_USER_FIRST + slot);
    if (slot >= 5 && slot <= 19)
        return (SHORT)(PAPER_CODE_USER_HIGH_BASE + slot);
    return -1;
}

// A custom paper width or height item.
INT itm_IsCustomPaperSizeItem(WORD item)
{
    return item >= ITEM_USER_PAPER_WIDTH && item < ITEM_USER_PAPER_HEIGHT + ITEM_USER_PAPER_SLOTS ? 1 : 0;
}

WORD itm_GetColorDeviceKind(ModelSession *session)
{
    return ddd_GetColorDeviceKind(session);
}
