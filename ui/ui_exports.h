// The module's exports as the spooler, the printing dialogs and applications
// call them, and the bodies they share: the document properties without a
// dialog, the directory-service capabilities, the error text of DevQueryPrintEx.
// Each export writes a trace entry line and an exit line with its answer.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <compstui.h>
#include "ui_printer_ui.h"

#include "itm.h"

#define UI_EXPORT extern "C" __declspec(dllexport)

// The answer of the exports to a call that fails outright: GDI_ERROR for
// DrvDeviceCapabilities, -1 for the others.
#define UI_CAPS_ERROR 0xFFFFFFFFu

// Size of the DEVMODE this driver makes: 220 public and 1328 private bytes.
#define UI_DEVMODE_BYTES 1548

// fMode of DrvAdvancedDocumentProperties: DM_ADVANCED, DM_PROMPT and DM_COPY.
#define UI_ADVANCED_MODE (DM_ADVANCED | DM_PROMPT | DM_COPY)

// The text DevQueryPrintEx answers for a DEVMODE this driver cannot take.
#define UI_INVALID_DEVMODE_TEXT TEXT("Invalid DEVMODE structure.")

// What an export leaves as the last error: the caller's, or the error set
// into it; an export that fails on a call it made may keep that call's error
// (KeepUnless). Put back when the export returns.
struct UiLastError {
    DWORD error = GetLastError();
    bool keep = true;
    void KeepUnless(bool failed) { keep = !failed; }
    ~UiLastError()
    {
        if (keep)
            SetLastError(error);
    }
};

UI_EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam);
UI_EXPORT LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam);
UI_EXPORT BOOL WINAPI PrinterProperties(HWND owner, HANDLE printer);
UI_EXPORT LONG WINAPI DrvDocumentProperties(HWND owner, HANDLE printer, LPWSTR deviceName, PDEVMODEW out,
                                            PDEVMODEW in, DWORD mode);
UI_EXPORT LONG WINAPI DrvAdvancedDocumentProperties(HWND owner, HANDLE printer, LPWSTR deviceName, PDEVMODEW out,
                                                    PDEVMODEW in);
UI_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO info);
UI_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, PWSTR deviceName, WORD capability, VOID *output,
                                             PDEVMODEW devmode);
UI_EXPORT BOOL WINAPI DrvQueryColorProfile(HANDLE printer, PDEVMODEW devmode, ULONG queryMode, VOID *profile,
                                           ULONG *profileBytes, ULONG *profileKind);
UI_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, PDEVMODEW in, PDEVMODEW out, PLONG needed, DWORD mode);
UI_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam);
UI_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info);

// Document properties without a dialog (the header's cbOut becomes 1548): the
// DEVMODE size for fMode 0 or no output, 1 when neither DM_UPDATE nor DM_COPY
// asks for a copy or after the copy, -1 on failure.
LONG ui_DocumentPropertiesNoUi(DOCUMENTPROPERTYHEADER *header);
// The printer's current document settings (its DEVMODE, or the model's
// defaults when it holds none) with the caller's DEVMODE merged in by the
// operation, and its device settings; 1, or 0 when a step failed.
INT ui_LoadCurrentSettings(HANDLE printer, ModelSession *session, DocumentSettings *document, DeviceSettings *device,
                           const DEVMODEW *devmode, WORD op);
// Formats into out (capacity characters, cut and NUL-ended; nothing written for
// capacity 0 or no buffer) with %s %c %d %u %x %X and %! (a resource string by
// id); answers the characters the whole text needs with its NUL.
DWORD ui_FormatText(LPWSTR out, DWORD capacity, LPCWSTR format, ...);
