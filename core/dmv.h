// Settings lifecycle: settings buffers, item reads with the colour-mode
// availability rules, loading, saving and migrating the printer's device
// settings and the per-user record, migrating stored DEVMODEs and the body of
// DrvConvertDevMode.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <winddiui.h>

#include "ddd_session.h"
#include "itm.h"
#include "sto.h"

// The modes of DrvConvertDevMode, with the values Windows' printer-interface
// header gives them, for the Windows headers that lack them.
#ifndef CDM_CONVERT
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04
#endif

// Current format and layout words of the blocks.
#define DMV_FORMAT_WORD 0x2163u
#define DMV_LAYOUT_WORD 0x5040u
// Least dmDriverExtra of a DEVMODE with a readable version header.
#define DMV_MIN_DRIVER_EXTRA 69u
// Oldest DEVMODE layout word this driver reads field by field; older ones take the defaults.
#define DMV_OLDEST_DEVMODE_LAYOUT 0x5003u

// Answers of dmv_GetItemAvailability.
#define DMV_AVAILABLE 1
#define DMV_UNAVAILABLE 2
#define DMV_UNDECIDED 3

// Versions of a stored or default DEVMODE.
struct DevmodeVersions {
    WORD dmSize;
    WORD dmSpecVersion;
    WORD dmDriverExtra;
    WORD layout;
    WORD format;
    WCHAR modelName[33];
};

// Versions of a stored or default device block.
struct DeviceVersions {
    WORD format;
    WORD layout;
    WORD size;
    WORD modelClass;
};

// ---- buffers and reads (dmv_settings.cpp) ----

// A zeroed block of 1548 bytes (kind 1) or 5364 (other kinds), or null.
void *dmv_AllocSettings(WORD kind);
void dmv_FreeSettings(void *block);
DWORD dmv_SettingsSize(WORD kind);
void dmv_CopySettings(void *destination, const void *source, WORD kind);
void dmv_ClearSettings(void *block, WORD kind);
// 1 with the block kind of item map row 0-11, 0 above.
INT dmv_GetItemMapRowBlock(DWORD row, WORD *kind);
// Item id of entry j of a row; 0 at its end or for a row above 11.
WORD dmv_GetItemMapRowItem(DWORD row, DWORD j);
// 1 available, 2 not in the current colour mode, 3 a deciding item cannot be read.
INT dmv_GetItemAvailability(WORD item, DocumentSettings *document, DeviceSettings *device);
// 0 with the value (unavailable items as zero), or 3.
INT dmv_GetAvailableValue(WORD item, DocumentSettings *document, DeviceSettings *device, WORD *type,
                          DWORD *size, ValueSlot *value);
// The value slot, or 0xFFFFFFFF when it cannot be read.
ULONGLONG dmv_GetValueOrMinusOne(DocumentSettings *document, DeviceSettings *device, WORD item);

// ---- DEVMODE migration (dmv_devmode.cpp) ----

// Versions of a DEVMODE of at most length bytes; 1 read, 0 not readable.
INT dmv_ReadDevmodeVersions(const DEVMODEW *devmode, DWORD length, DevmodeVersions *out);
// 0 upgraded, 1 copied, 2 model defaults, -1 failure. storedLength bounds the stored bytes.
INT dmv_MigrateDevmode(const DEVMODEW *stored, DWORD storedLength, DriverDevmode *out, const WCHAR *printerName,
                       ModelSession *session);
// Body of DrvConvertDevMode: 1 upgraded, 2 copied, 3 defaults, -1 output too small, -2 failure.
INT dmv_ConvertDevmode(const WCHAR *printerName, ModelSession *session, const DEVMODEW *in, DEVMODEW *out,
                       DWORD *outputSize, DWORD mode);
// 1 when items 2, 4, 5 and 258 of a DEVMODE pass their checks.
INT dmv_CheckDevmodeHeader(DEVMODEW *devmode);
// The printer's PRINTER_INFO_2 (GlobalFree) with pDevMode pointing to doc, or null.
PRINTER_INFO_2W *dmv_GetPrinterInfoWithSettings(HANDLE printer, ModelSession *session, DocumentSettings *doc,
                                                DWORD *size, INT *converted);

// ---- device settings (dmv_device.cpp) ----

// Versions of a device block; 1 read, 0 not readable.
INT dmv_ReadDeviceVersions(const DeviceSettings *device, WORD defaultClass, DeviceVersions *out);
// 0 upgraded, 1 copied, 2 model defaults, -1 failure.
INT dmv_MigrateDeviceSettings(const DeviceSettings *stored, DeviceSettings *out, ModelSession *session);
// 1 when out holds settings (stored, migrated or defaults), 0 otherwise.
INT dmv_LoadDeviceSettings(HANDLE printer, DeviceSettings *out, ModelSession *session);
// The same answer and settings, with *status (may be null) saying what the
// stored block was (STO_LOAD_*): taken or converted (OK), or why out holds the
// model defaults: none stored, damaged or foreign, unreadable, or newer.
INT dmv_LoadDeviceSettingsStatus(HANDLE printer, DeviceSettings *out, ModelSession *session, INT *status);
// Saves the settings without the user's fields; the caller's block is left as it was.
INT dmv_SaveDeviceSettings(HANDLE printer, DeviceSettings *settings, ModelSession *session, INT store);
// Writes printer data "SPLUserModePrinterDriver"; 1 or 0.
INT dmv_WriteUserModeDriverValue(HANDLE printer, ModelSession *session);
// No notice: 0.
INT dmv_GetPrinterNotice(HANDLE printer, HMODULE resources);
// Fills a per-user record from the device settings; 1 or 0.
INT dmv_MakeUserSettings(HANDLE printer, ModelSession *session, DeviceSettings *device, UserSettingInfo *out);
// Writes a per-user record's fields (mode 0 both blocks, 1 account, 2 and 3 user); 1 or 0.
INT dmv_ApplyUserSettings(HANDLE printer, ModelSession *session, DeviceSettings *device,
                          const UserSettingInfo *record, WORD mode);
