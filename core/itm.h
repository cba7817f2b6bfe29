// Setting items: the typed access through the settings-access library and the
// module paths recorded at attach. The three settings blocks, the item map that
// places every setting in them, the value types and slot are the library's
// interface (dma_library.h).
#pragma once

#include "dma_library.h"
#include "itm_ids.h"

#include <windows.h>

// Layout words written into every block (items 3, 257, 1793, 8204).
#define SETTINGS_LAYOUT_VERSION 0x5040u
// Configuration stamp of the private part and the device block (items 258, 8203).
#define SETTINGS_CONFIG_STAMP 0x2163u
// dmSpecVersion of the driver's DEVMODE (item 2).
#define SETTINGS_DM_SPEC_VERSION 0x401u

// Status of setting access: 0 done; 16 when the settings-access library is not
// loaded, lacks the function or faulted. Any other value is the library's own.
#define ITM_STATUS_OK 0u
#define ITM_STATUS_NO_LIBRARY 16u

// Item answered by the catalogue itself, without the library (WORD 4).
#define ITM_ITEM_CATALOGUE_LEVEL 0x9030u

// Typed access. Pass null for the block that does not hold the item.

// Reads one item: its type, size and value (a STRING or LOGFONT as a pointer into
// the caller's block, bounded by it). Answers the status.
WORD itm_GetValue(WORD item, DocumentSettings *document, DeviceSettings *device, WORD *type, DWORD *size,
                  ValueSlot *value);
// An item's stored number widened to 32 bits, 0 when it cannot be read.
INT itm_ReadIntItem(WORD item, DocumentSettings *document, DeviceSettings *device);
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
