// Where a sheet's settings are stored when it closes.
#include "ui_sheet.h"

INT ui_SaveExtendedSettings(HANDLE, ModelSession *, LPCWSTR, WORD, const ExtendedSettings *, const void *, DWORD)
{
    return 0;
}

INT ui_LoadExtendedSettings(HANDLE, ModelSession *, LPCWSTR, WORD, ExtendedSettings *, void **, DWORD *)
{
    return 0;
}

LONG ui_StoreDocumentSheet(SettingsSession *, const DOCUMENTPROPERTYHEADER *)
{
    return -1;
}

BOOL ui_ApplyDeviceSheet(SettingsSession *)
{
    return FALSE;
}

INT ui_RegisterModelForms(HANDLE, ModelSession *)
{
    return 0;
}

INT ui_IsOwnJobSettingsFile(ModelSession *, LPCWSTR)
{
    return 0;
}
