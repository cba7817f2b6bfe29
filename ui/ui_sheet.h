// The two property sheets of the module as the common property-sheet library
// runs them: the body of both sheet callbacks (context, pages, header,
// destruction), the sheet's context over the page engine's settings session,
// where a document sheet's settings are stored when it closes (a per-job
// file, printer data or the per-user key, chosen by who hosts the sheet), the
// device sheet's apply, the model's papers as spooler forms, and the module's
// entry with the list of job records it keeps for the document events.
#pragma once

#include <windows.h>

#include <compstui.h>
#include <prsht.h>
#include "ui_printer_ui.h"
#include <winspool.h>

#include "engine/pge_records.h"
#include "ui_warning.h"

// Sheet kinds of ui_PropSheetCallback (the page lists' kinds).
#define UI_SHEET_DEVICE 1
#define UI_SHEET_DOCUMENT 2

// Stores of the ExtendedSettings, as the core's section functions take them.
#define UI_STORE_JOB_FILE 1
#define UI_STORE_PRINTER_DATA 2
#define UI_STORE_USER 3

// Who hosts a document sheet (ui_DetectPreferencesHost).
#define UI_HOST_UNKNOWN 0       // a user-default sheet whose host is not recognised
#define UI_HOST_APPLICATION 1   // an application, or not a user-default sheet
#define UI_HOST_MODULE_TITLE 2  // the title holds the resource module's preferences title
#define UI_HOST_BUILTIN_TITLE 3 // it holds one of the built-in preferences titles
#define UI_HOST_SYSTEM_TITLE 4  // it holds the system's own preferences title

// The icon of the sheet's title bar in the resource module.
#define UI_SHEET_ICON_ID 0xFA52u
// Characters of the system's preferences title and of the host window's title.
#define UI_TITLE_CHARS 260u
// Characters setting 374 holds, the NUL included.
#define UI_JOB_FILE_CHARS 129u

// ---- sheet callback (ui_sheet.cpp) ----

// The page callback of every property page: 1 to every notification, so every
// page is created.
UINT CALLBACK ui_PageCallback(HWND window, UINT message, LPPROPSHEETPAGEW page);

// The body of both sheet callbacks by the PROPSHEETUI_INFO's reason: INIT
// makes the context and adds the pages (1, or -1 with nothing left
// allocated), GET_INFO_HEADER describes the title bar (1), DESTROY frees the
// context (1), SET_RESULT answers 0 so that the export does the closing work;
// any other reason -1. header is the sheet's DOCUMENTPROPERTYHEADER (kind 2)
// or DEVICEPROPERTYHEADER (kind 1).
LONG ui_PropSheetCallback(INT sheetKind, PPROPSHEETUI_INFO info, LPARAM lParam, void *header,
                          LPFNPSPCALLBACKW pageCallback);

// ---- context (ui_sheet_context.cpp) ----

// A new sheet context: the printer's settings with the input DEVMODE merged
// when it is given and valid, the user papers' sizes, the ExtendedSettings
// from the per-job file, else the store setting 439 names, else the defaults,
// and a SheetState. Null on failure, nothing left allocated. The caller owns
// it: ui_DestroySheetContext.
SettingsSession *ui_CreateSheetContext(HANDLE printer, const DEVMODEW *input);
// Frees the SheetState with everything it holds and then the session; a null
// session does nothing.
void ui_DestroySheetContext(SettingsSession *session);

// ---- stores (ui_sheet_store.cpp) ----

// Stores the sections through the core: a path for store 1, a printer handle
// for the others, and the block are needed. 1 or 0.
INT ui_SaveExtendedSettings(HANDLE printer, ModelSession *model, LPCWSTR path, WORD store,
                            const ExtendedSettings *settings, const void *tmbData, DWORD tmbLength);
// Loads them (a path for store 1); *tmbData is a new block the caller frees
// with GlobalFree, null when none came. 1 or 0.
INT ui_LoadExtendedSettings(HANDLE printer, ModelSession *model, LPCWSTR path, WORD store, ExtendedSettings *out,
                            void **tmbData, DWORD *tmbLength);
// The closing work of a document sheet after OK with DM_UPDATE or DM_COPY:
// the settings go to the output DEVMODE, the ExtendedSettings to the store
// the sheet's host asks for, the user's device fields after them, and the
// output DEVMODE is written again with settings 439 and 374 as stored. 1, or
// -1 when nothing could be stored or a save failed (the user is told).
LONG ui_StoreDocumentSheet(SettingsSession *session, const DOCUMENTPROPERTYHEADER *header);
// The device sheet's SET_RESULT: the DeviceSettings and the user's fields to
// printer data and the directory-service capabilities published; a stored
// block of a newer driver version is kept (TRUE). FALSE without a context or
// when the store failed.
BOOL ui_ApplyDeviceSheet(SettingsSession *session);
// Adds a spooler form for every paper of the model that has none; 1 when
// every needed form was added.
INT ui_RegisterModelForms(HANDLE printer, ModelSession *model);
// The size of user paper slot's spooler form in 0.1 mm (micrometres + 50) / 100:
// 1 read, 0 (2100 by 2970) when the form cannot be read or its size does not fit 16 bits.
INT ui_ReadUserFormSize(HANDLE printer, WORD slot, WORD *width, WORD *height);
// 1 when path names a per-job settings file this module made: listed in this
// user's temp-file list of the model, named "VTF...", ending ".tmp" and lying
// in the temporary, Windows, system or current directory. Never another
// file, a UNC path, a device or a pipe. A null model takes the current list.
INT ui_IsOwnJobSettingsFile(ModelSession *model, LPCWSTR path);

// ---- host detection (ui_sheet_host.cpp) ----

// Who hosts a document sheet whose frame is window (UI_HOST_*).
INT ui_DetectPreferencesHost(HWND window, LPCWSTR printerName, WORD sheetMode);
// 1 when the title holds the pattern, a second time after the first when the
// printer name holds it too; else 0.
INT ui_TitleHasPattern(LPCWSTR title, LPCWSTR pattern, LPCWSTR printerName);
// The system's printing-preferences title (string 15380 of "printui.dll" or
// of the user's language's ".mui"); 1, or 0 with an empty buffer.
INT ui_LoadPrintUiTitle(LPWSTR buffer, DWORD capacity);

// ---- common property-sheet library (ui_sheet.cpp) ----

// Loads "compstui.dll", calls its CommonPropertySheetUIW and frees it; the
// library's answer, -1 (the result slot untouched) when it or the function is
// missing.
LONG ui_CallCommonPropertySheet(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, DWORD *result);

// ---- checks and publishing the sheets call (defined with the exports) ----

// Repairs the settings a sheet opens with and collects its warnings; 1 done
// (*pair null without a warning), 0 failed.
INT ui_RunSheetOpenChecks(HMODULE resources, HANDLE printer, ModelSession *model, DocumentSettings *document,
                          DeviceSettings *device, INT paperFlag, INT checkFlags, INT marginCheck, INT messageId,
                          const INT unitOptions[2], HWND window, WarningPair **pair);
// Writes the directory-service capabilities of the device settings; TRUE
// when both values were written.
BOOL ui_PublishDsCapabilities(HANDLE printer, DeviceSettings *device);

// ---- module entry (ui_entry.cpp) ----

struct JobRecord;

// The document events' job records, one per open print job, under a lock the
// module entry makes at attach and deletes at detach.
struct JobRecordList {
    CRITICAL_SECTION lock;
    JobRecord *head;
    INT ready;  // 1 between attach and detach
};

// The process's list (never null).
JobRecordList *ui_GetJobRecordList();

// The module's entry: attach records the module's paths, makes the job-record
// list and loads the settings-access library; detach undoes it. Always TRUE.
extern "C" __declspec(dllexport) BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved);
