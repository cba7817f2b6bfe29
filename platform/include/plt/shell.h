// The shell's and an application's ways into a printer's sheets, as a user
// opens them: the shell's printing-preferences window, its printer
// properties, and an application's document properties. Each runs the
// printer's configuration module, found through its driver, as Windows does.
#pragma once

#include "windows.h"

#include <string>
#include <vector>

// Who opens a printer's document sheet.
enum PltSheetHost {
    PLT_HOST_SHELL = 0,        // the shell's printing-preferences window
    PLT_HOST_APPLICATION = 1,  // an application's titled window asking for a job's settings
    PLT_HOST_UNTITLED = 2,     // a user-default sheet in a window without a title
};

// What a document sheet left.
struct PltSheetRun {
    LONG answer = -1;           // the library's or the module's answer
    DWORD result = 0;           // the sheet's result (CPSUI_OK, CPSUI_CANCEL)
    std::vector<BYTE> devmode;  // the output DEVMODE, empty when none was written
};

// The title of the shell's printing-preferences window: string 15380 of
// "printui.dll" in the system directory, or of the ".mui" file of the
// language HKEY_CURRENT_USER\Control Panel\Desktop "MultiUILanguageID" names
// in Windows\MUI\Fallback; empty when neither loads.
std::u16string plt_PrintingPreferencesTitle();

// Opens the printer's document sheet as the host would. The shell's window,
// owned by parent and titled "<printer> <title>", runs the configuration
// module's DrvDocumentPropertySheets through CommonPropertySheetUIW with
// DM_USER_DEFAULT and keeps the output DEVMODE as the printer's on OK
// (level 9); an untitled window does the same. An application's window
// titled appTitle calls the module's DrvDocumentProperties with DM_PROMPT and
// DM_COPY (and DM_MODIFY with an input DEVMODE). The window goes afterwards.
PltSheetRun plt_OpenDocumentSheet(PltSheetHost host, HWND parent, const std::u16string &printer,
                                  const std::u16string &appTitle, const DEVMODEW *input);

// The shell's printer properties: the configuration module's
// PrinterProperties with the printer opened for all access when the user may
// change it, else for use. The module's answer, FALSE when it cannot be run.
BOOL plt_OpenPrinterProperties(HWND parent, const std::u16string &printer);
