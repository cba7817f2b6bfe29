// The printer-interface header: what a printer driver's user-interface module and
// the spooler pass each other: the modes of DrvConvertDevMode, which the driver
// core's DEVMODE conversion answers, and the property headers that the sheet
// exports are given.
#pragma once

#include "compstui.h"
#include "win_base.h"

// Modes of DrvConvertDevMode.
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

// What DrvDocumentPropertySheets is given as its sheet's initial lParam.
typedef struct _DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    PDEVMODEW pdmIn;
    PDEVMODEW pdmOut;
    DWORD cbOut;
    DWORD fMode;
} DOCUMENTPROPERTYHEADER, *PDOCUMENTPROPERTYHEADER;
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40 && offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44);

// What DrvDevicePropertySheets is given as its sheet's initial lParam.
typedef struct _DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
} DEVICEPROPERTYHEADER, *PDEVICEPROPERTYHEADER;
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24);

// The printer may not be changed (DEVICEPROPERTYHEADER's Flags).
#define DPS_NOPERMISSION 0x0001

// fMode bits a driver's document properties are given beside the DM_* modes:
// the user may not change the settings; the sheet edits the user's defaults;
// the advanced sheet alone.
#define DM_ADVANCED 0x10
#define DM_NOPERMISSION 0x20
#define DM_USER_DEFAULT 0x40
