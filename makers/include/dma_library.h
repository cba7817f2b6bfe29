// The settings-access library's interface: the settings blocks it reads and
// writes in place, the value types and the slot a value travels in, the block
// kinds, the item map that places every item in the blocks (the library and
// the core read items by the same map; the core holds it, itm_map.cpp), and
// the library's two entry points. Shared by the core's setting items and the
// library's stand-in.
#pragma once

#include <windows.h>

#include <cstddef>

// Sizes of the settings blocks; they are part of the stored and exchanged formats.
#define DRIVER_DEVMODE_SIZE 1548u
#define DRIVER_DEVMODE_EXTRA 1328u
#define EXTENDED_SETTINGS_SIZE 3816u
#define DOCUMENT_SETTINGS_SIZE 5364u
#define DEVICE_SETTINGS_SIZE 4492u

// The DEVMODE the spooler sees: the public DEVMODEW and the driver's private bytes.
typedef struct DriverDevmode {
    DEVMODEW dm;
    BYTE driverPrivate[DRIVER_DEVMODE_EXTRA];
} DriverDevmode;
static_assert(sizeof(DriverDevmode) == DRIVER_DEVMODE_SIZE);
static_assert(offsetof(DriverDevmode, driverPrivate) == 220);

// Driver-only document settings kept beside the DEVMODE (section KDEV001).
typedef struct ExtendedSettings {
    BYTE bytes[EXTENDED_SETTINGS_SIZE];
} ExtendedSettings;
static_assert(sizeof(ExtendedSettings) == EXTENDED_SETTINGS_SIZE);

// A document's settings: the DEVMODE followed by the extended settings.
typedef struct DocumentSettings {
    DriverDevmode devmode;
    ExtendedSettings extended;
} DocumentSettings;
static_assert(sizeof(DocumentSettings) == DOCUMENT_SETTINGS_SIZE);
static_assert(offsetof(DocumentSettings, extended) == DRIVER_DEVMODE_SIZE);

// Printer-level settings: installed options, trays, custom papers, user and account data.
typedef struct DeviceSettings {
    BYTE bytes[DEVICE_SETTINGS_SIZE];
} DeviceSettings;
static_assert(sizeof(DeviceSettings) == DEVICE_SETTINGS_SIZE);

// ItemValueType: shared with the model description file and the settings-access library.
#define ITEM_TYPE_FLAG 1u     // one bit of a shared 32-bit word; travels as 32 bits (0 or 1)
#define ITEM_TYPE_SHORT 2u    // 16-bit signed
#define ITEM_TYPE_WORD 3u     // 16-bit unsigned
#define ITEM_TYPE_LONG 4u     // 32-bit signed
#define ITEM_TYPE_DWORD 5u    // 32-bit bit set
#define ITEM_TYPE_STRING 6u   // NUL-terminated UTF-16 text in a fixed field
#define ITEM_TYPE_FLOAT 7u    // only as an option value of the model description
#define ITEM_TYPE_BYTE 8u     // 8-bit unsigned
#define ITEM_TYPE_LOGFONT 9u  // a 92-byte LOGFONTW
#define ITEM_TYPE_INT 10u     // 32-bit signed

// SettingsBlockKind: which block an item lives in, and where its offsets count from.
#define BLOCK_DEVMODE 0u   // from the start of DocumentSettings (inside its DriverDevmode)
#define BLOCK_EXTENDED 1u  // from byte 1548 of DocumentSettings
#define BLOCK_DEVICE 2u    // from the start of DeviceSettings

// The 8-byte carrier of one value: a number in its low bytes, or for STRING and
// LOGFONT a pointer (one returned by itm_GetValue points into the caller's block).
typedef union ValueSlot {
    ULONGLONG raw;
    void *pointer;
    BYTE bytes[8];
} ValueSlot;
static_assert(sizeof(ValueSlot) == 8);

// One item of the map: byte offset in its block and maximum size (0: the type's size).
typedef struct ItemMapEntry {
    WORD item;
    WORD type;
    ULONGLONG offset;
    ULONGLONG maxSize;
} ItemMapEntry;
static_assert(sizeof(ItemMapEntry) == 24);

// A row of the map: the block kind, the id range that bounds its entries, and the
// entries (unsorted, ended by an entry with id 0).
typedef struct ItemMapRange {
    WORD kind;
    WORD firstItem;
    WORD lastItem;
    const ItemMapEntry *entries;
} ItemMapRange;

// The item map: 12 rows followed by a row of zeros.
extern const ItemMapRange itm_ItemMap[];
#define ITM_MAP_ROWS 12u
#define ITM_MAP_ITEMS 730u

// The entry of an item and, when kind is given, its block kind; null when the
// item has no storage.
const ItemMapEntry *itm_FindEntry(WORD item, WORD *kind);
// Size in bytes of an entry's field: its maximum size, or the size of its type.
DWORD itm_EntryFieldSize(const ItemMapEntry *entry);
// Bit of its 32-bit word that a FLAG entry occupies: its place in a run of flags
// sharing one word (least significant first), 0 for a flag with a word of its own.
DWORD itm_FlagBit(const ItemMapEntry *entry);
// Size in bytes of the block part that offsets of a kind count in (1548, 3816, 4492).
DWORD itm_BlockPartSize(WORD kind);

// Entry points of the settings-access library "brennamod.dll".
typedef WORD (*DMA_GET_VALUE)(WORD item, DocumentSettings *document, DeviceSettings *device, WORD *type, DWORD *size,
                              ValueSlot *value, WORD *block);
typedef WORD (*DMA_SET_VALUE)(WORD item, DocumentSettings *document, DeviceSettings *device, WORD type, DWORD size,
                              ValueSlot *value);
