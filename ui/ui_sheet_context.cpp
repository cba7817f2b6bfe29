// A sheet's context: the settings session of the page engine with its SheetState.
#include "ui_sheet.h"

SettingsSession *ui_CreateSheetContext(HANDLE, const DEVMODEW *)
{
    return nullptr;
}

void ui_DestroySheetContext(SettingsSession *) {}
