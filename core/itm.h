// Setting items: the three settings blocks, the item map that places every
// setting in them, the value types and slot, the typed access through the
// settings-access library, and the module paths recorded at attach.
#pragma once

#include "itm_ids.h"

#include <windows.h>

#include <cstddef>

// Sizes of the settings blocks; they are part of the stored and exchanged formats.
#define DRIVER_DEVMODE_SIZE 1548u
#define DRIVER_DEVMODE_EXTRA 1328u
#define EXTENDED_SETTINGS_SIZE 3816u
#define DOCUMENT_SETTINGS_SIZE 5364u
#define DEVICE_SETTINGS_SIZE 4492u

// Layout words written into every block (items 3, 257, 1793, 8204).
#define SETTINGS_LAYOUT_VERSION 0x5040u
// Configuration stamp of the private part and the device block (items 258, 8203).
#define SETTINGS_CONFIG_STAMP 0x2163u
// dmSpecVersion of the driver's DEVMODE (item 2).
#define SETTINGS_DM_SPEC_VERSION 0x401u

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

// Status of setting access: 0 done; 16 when the settings-access library is not
// loaded, lacks the function or faulted. Any other value is the library's own.
#define ITM_STATUS_OK 0u
#define ITM_STATUS_NO_LIBRARY 16u

// Item answered by the catalogue itself, without the library (WORD 4).
#define ITM_ITEM_CATALOGUE_LEVEL 0x9030u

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
typedef WORD (*DMA_GET_VALUE)(WORD item, DocumentSettings *document, DeviceSettings *device, WORD *type,
                              DWORD *size, ValueSlot *value, WORD *block);
typedef WORD (*DMA_SET_VALUE)(WORD item, DocumentSettings *document, DeviceSettings *device, WORD type,
                              DWORD size, ValueSlot *value);

// Typed access. Pass null for the block that does not hold the item.

// Reads one item: its type, size and value (a STRING or LOGFONT as a pointer into
// the caller's block, bounded by it). Answers the status.
WORD itm_GetValue(WORD item, DocumentSettings *document, DeviceSettings *device, WORD *type, DWORD *size,
                  ValueSlot *value);
// Writes one item (a number in the slot's low bytes, or a pointer to the text or
// LOGFONTW; size in bytes, a STRING's with its NUL). Answers the status.
WORD itm_SetValue(WORD item, DocumentSettings *document, DeviceSettings *device, WORD type, DWORD size,
                  ValueSlot *value);
// The slot of an item read as the given type, or 0 on any failure or a size
// that does not fit the type (a STRING answers its text pointer).
ULONGLONG itm_GetTypedValue(DocumentSettings *document, DeviceSettings *device, WORD item, WORD type);
// Writes a number (or a text pointer) as the given type; -1 for a null
// document block, else 0 whatever the library answered.
INT itm_SetTypedValue(DocumentSettings *document, DeviceSettings *device, WORD item, WORD type,
                      ULONGLONG value);
// Writes a slot; size -1 takes itm_ValueSize. Answers 1 when written, else 0.
INT itm_SetItemValue(WORD item, DocumentSettings *document, DeviceSettings *device, INT size, WORD type,
                     ValueSlot *value);

// Value operations.

// Size in bytes of a value of the type; for STRING the given size, or with -1
// the bytes of the text the slot points to and its NUL (0 for a null text).
DWORD itm_ValueSize(const ValueSlot *value, WORD type, INT given);
// A stored number widened to 32 bits (SHORT sign-extended); 0 for other types or null.
INT itm_ReadIntValue(WORD type, const void *value);
INT itm_GetIntFromValue(WORD type, const void *value);
// The first 16 bits of a number (the byte of a BYTE); 0 for other types or null.
SHORT itm_ReadShortValue(WORD type, const void *value);
// Puts a value into a slot (a STRING stores the text pointer itself); 1 or 0.
INT itm_PutValue(WORD type, ValueSlot *out, const void *value);
// Compares two values of a type: 0 equal, 1 first greater, -1 first smaller, 2
// when a pointer is null or the type cannot be compared. STRING arguments are
// slots holding text pointers.
INT itm_CompareValues(WORD type, const void *first, const void *second);
// Writes the text form of a value into buffer (bufferChars characters with the
// NUL); null when the buffer is null or too small or the type has no text form.
LPWSTR itm_FormatValueText(WORD type, const void *value, LPWSTR buffer, DWORD bufferChars);

// Item classes.

// 1 for the stamp items (297-320, 1286-1288), else 0.
INT itm_IsStampItem(WORD item);
// 1 when two documents agree on every compared item, 0 on a difference or a failed read.
INT itm_SameSettings(void *reserved, DocumentSettings *first, DocumentSettings *second, DeviceSettings *device);
// 1 for the custom paper codes 262-266 and 287-301.
INT itm_IsCustomPaperCode(WORD code);
// Custom paper slot 0-19 of a paper code, or -1.
SHORT itm_CustomPaperIndex(WORD code);
// Paper code of a custom paper slot, or -1 from slot 20 on.
SHORT itm_CustomPaperCode(INT slot);
// 1 for a custom paper width or height item (5889-5928).
INT itm_IsCustomPaperSizeItem(WORD item);

struct ModelSession;
// The colour class of the model: the same answer as ddd_GetColorDeviceKind.
WORD itm_GetColorDeviceKind(ModelSession *session);

// Module paths, recorded when the module attaches.

// Records the module handle, its path, the driver directory and the resource
// module's path on the first reference; later calls only count a reference.
void itm_InitModulePaths(HMODULE module, LPCWSTR path);
// The module handle recorded at attach.
HMODULE itm_GetModuleHandle();
// Copies the driver directory (ending in a backslash) into buffer; 0 when
// bytes is below 520 (or buffer is null), else 1.
INT itm_CopyDriverDirectory(LPWSTR buffer, INT bytes);
// Copies the resource module's path (empty when none is known); 0 when chars
// is below MAX_PATH + 1 or buffer is null, else 1.
INT itm_CopyResourceModulePath(LPWSTR buffer, INT chars);
// The resource module's handle as loaded by its loader (null when not loaded).
HMODULE itm_GetResourceModule();
// Records the resource module's handle once its loader has loaded it.
void itm_SetResourceModule(HMODULE module);
// References held on the recorded module paths.
DWORD itm_ModuleReferences();
// Drops one reference; at the last one forgets the module handle and frees the
// resource module.
void itm_FreeResourceModule();
// Drops every reference at once (detach); the paths stay recorded.
void itm_ReleaseModule();

// The settings-access library.

// Takes a reference to the library, loading it from the driver directory on
// the first; 1 when taken (or already taken), 0 when the first load failed.
INT itm_LoadSettingsLibrary(HMODULE module);
// Drops a reference; the last one frees the library and its entry points.
void itm_UnloadSettingsLibrary();
// References held on the settings-access library.
WORD itm_SettingsLibraryReferences();
