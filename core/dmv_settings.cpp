// Settings buffers and item reads with the rules that make an item unavailable
// in the current colour mode.
#include "dmv.h"

#include <cstring>

// Allocates a zeroed settings block of the kind.
void *dmv_AllocSettings(WORD kind)
{
    return GlobalAlloc(GPTR, dmv_SettingsSize(kind));
}

// Frees a settings block (null is ignored).
void dmv_FreeSettings(void *block)
{
    if (block)
        GlobalFree(block);
}

// Bytes of a block of the kind: a DriverDevmode (1) or a whole DocumentSettings.
DWORD dmv_SettingsSize(WORD kind)
{
    return kind == 1 ? DRIVER_DEVMODE_SIZE : DOCUMENT_SETTINGS_SIZE;
}

// Copies a block of the kind.
void dmv_CopySettings(void *destination, const void *source, WORD kind)
{
    if (destination && source)
        std::memmove(destination, source, dmv_SettingsSize(kind));
}

// Zeroes a block of the kind.
void dmv_ClearSettings(void *block, WORD kind)
{
    if (block)
        std::memset(block, 0, dmv_SettingsSize(kind));
}

// The block kind of an item map row.
INT dmv_GetItemMapRowBlock(DWORD row, WORD *kind)
{
    if (row >= ITM_MAP_ROWS || !kind)
        return 0;
    *kind = itm_ItemMap[row].kind;
    return 1;
}

// The item of entry j of an item map row.
WORD dmv_GetItemMapRowItem(DWORD row, DWORD j)
{
    if (row >= ITM_MAP_ROWS)
        return 0;
    const ItemMapEntry *entries = itm_ItemMap[row].entries;
    for (DWORD i = 0; entries && entries[i].item; ++i)
        if (i == j)
            return entries[i].item;
    return 0;
}

// What decides an item's availability.
enum DmvRule : BYTE {
    DMV_RULE_NONE,
    DMV_RULE_COLOR_ADJUST,      // item 293 is 2 or 4
    DMV_RULE_COLOR_AND_ADJUST,  // colour mode not 1, and item 293 is 2 or 4
    DMV_RULE_COLOR,             // colour mode not 1
    DMV_RULE_MONO,              // colour mode 1
    DMV_RULE_COLOR_SETTING_8,   // the colour setting is 8
};

// One row of the availability table: an item range and its rule.
struct DmvAvailabilityRow {
    WORD first;
    WORD last;
    BYTE rule;
};

static const DmvAvailabilityRow dmv_Availability[] = {
    {ITEM_IMAGE_ADJUST_MASK, ITEM_BRIGHTNESS + 3, DMV_RULE_COLOR_ADJUST},
    {ITEM_CONTRAST, ITEM_GAMMA, DMV_RULE_COLOR_ADJUST},
    {ITEM_PROFILE_ON, ITEM_IMAGE_PROFILE_ON, DMV_RULE_COLOR_ADJUST},
    {ITEM_PROFILE_PATH, ITEM_IMAGE_PROFILE_PATH, DMV_RULE_COLOR_ADJUST},
    {ITEM_SATURATION, ITEM_SATURATION + 3, DMV_RULE_COLOR_AND_ADJUST},
    {ITEM_COLOR_ENGINE_MODE, ITEM_COLOR_ENGINE_MODE, DMV_RULE_COLOR_AND_ADJUST},
    {ITEM_COLOR_WORD_FIRST, ITEM_COLOR_WORD_LAST, DMV_RULE_COLOR},
    {ITEM_COLOR_ONLY_FLAG, ITEM_COLOR_ONLY_FLAG, DMV_RULE_COLOR},
    {ITEM_BLACK_PRINT, ITEM_BLACK_PRINT, DMV_RULE_MONO},
    {ITEM_BLACK_PRINT_LOW, ITEM_BLACK_PRINT_LOW, DMV_RULE_MONO},
    {ITEM_BLACK_PRINT_HIGH, ITEM_BLACK_PRINT_HIGH, DMV_RULE_MONO},
    {ITEM_MONO_ONLY_FLAG, ITEM_MONO_ONLY_FLAG, DMV_RULE_MONO},
    {ITEM_COLOR_SETTING_FLAG, ITEM_COLOR_SETTING_FLAG, DMV_RULE_COLOR_SETTING_8},
};

// A number item's value, widened; 1 read, 0 not.
static INT dmv_ReadNumber(WORD item, DocumentSettings *document, DeviceSettings *device, DWORD *value)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    slot.raw = 0;
    if (itm_GetValue(item, document, device, &type, &size, &slot) != ITM_STATUS_OK)
        return 0;
    *value = type == ITEM_TYPE_BYTE ? (BYTE)slot.raw
             : type == ITEM_TYPE_SHORT || type == ITEM_TYPE_WORD ? (WORD)slot.raw : (DWORD)slot.raw;
    return 1;
}

// Availability of an item in the current colour mode.
INT dmv_GetItemAvailability(WORD item, DocumentSettings *document, DeviceSettings *device)
{
    BYTE rule = DMV_RULE_NONE;
    for (const DmvAvailabilityRow &row : dmv_Availability)
        if (item >= row.first && item <= row.last)
            rule = row.rule;
    if (rule == DMV_RULE_NONE)
        return DMV_AVAILABLE;
    DWORD value = 0;
    BOOL ok = TRUE;
    if (rule == DMV_RULE_COLOR || rule == DMV_RULE_MONO || rule == DMV_RULE_COLOR_AND_ADJUST) {
        if (!dmv_ReadNumber(ITEM_COLOR_MODE, document, device, &value))
            return DMV_UNDECIDED;
        if (rule == DMV_RULE_MONO)
            return value == 1 ? DMV_AVAILABLE : DMV_UNAVAILABLE;
        ok = value != 1;
        if (rule == DMV_RULE_COLOR)
            return ok ? DMV_AVAILABLE : DMV_UNAVAILABLE;
    }
    if (rule == DMV_RULE_COLOR_SETTING_8) {
        if (!dmv_ReadNumber(ITEM_COLOR_SETTING, document, device, &value))
            return DMV_UNDECIDED;
        return value == 8 ? DMV_AVAILABLE : DMV_UNAVAILABLE;
    }
    if (!dmv_ReadNumber(ITEM_COLOR_MATCHING, document, device, &value))
        return DMV_UNDECIDED;
    return ok && (value == 2 || value == 4) ? DMV_AVAILABLE : DMV_UNAVAILABLE;
}

// The zero an unavailable item reads as, in its width (a text as a null pointer).
static void dmv_ZeroOfItem(WORD item, ValueSlot *value)
{
    if (item == ITEM_PROFILE_PATH || item == ITEM_IMAGE_PROFILE_PATH) {
        value->pointer = NULL;
        return;
    }
    if (item == ITEM_BLACK_PRINT) {
        value->bytes[0] = 0;
        return;
    }
    BOOL wide = item == ITEM_IMAGE_ADJUST_MASK || (item >= ITEM_COLOR_WORD_FIRST && item <= ITEM_COLOR_WORD_LAST) ||
                item == ITEM_PROFILE_ON || item == ITEM_IMAGE_PROFILE_ON || item == ITEM_COLOR_SETTING_FLAG ||
                item == ITEM_BLACK_PRINT_LOW || item == ITEM_BLACK_PRINT_HIGH || item == ITEM_COLOR_ONLY_FLAG ||
                item == ITEM_MONO_ONLY_FLAG;
    if (wide)
        std::memset(value->bytes, 0, 4);
    else
        std::memset(value->bytes, 0, 2);
}

// Reads an item with the availability rules and the two special reads.
INT dmv_GetAvailableValue(WORD item, DocumentSettings *document, DeviceSettings *device, WORD *type,
                          DWORD *size, ValueSlot *value)
{
    if (!type || !size || !value)
        return 3;
    if (itm_GetValue(item, document, device, type, size, value) != ITM_STATUS_OK)
        return 3;
    INT availability = dmv_GetItemAvailability(item, document, device);
    if (availability == DMV_UNDECIDED)
        return 3;
    if (availability == DMV_UNAVAILABLE)
        dmv_ZeroOfItem(item, value);
    if (item == ITEM_AT_600_DPI) {
        DWORD quality = 0;
        if (dmv_ReadNumber(ITEM_DM_PRINT_QUALITY, document, device, &quality) && (SHORT)quality != 600)
            std::memset(value->bytes, 0, 4);
    }
    if (item == ITEM_STREAM_VERSION) {
        DWORD keep = 0;
        if (dmv_ReadNumber(ITEM_HEADER_MODE, document, device, &keep) && keep == 1) {
            DWORD v = 0x1010802u;
            std::memcpy(value->bytes, &v, 4);
        }
    }
    return 0;
}

// The 8-byte slot of an item, or 0xFFFFFFFF when it cannot be read.
ULONGLONG dmv_GetValueOrMinusOne(DocumentSettings *document, DeviceSettings *device, WORD item)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value;
    value.raw = 0;
    if (dmv_GetAvailableValue(item, document, device, &type, &size, &value) != 0)
        return 0xFFFFFFFFull;
    return value.raw;
}
