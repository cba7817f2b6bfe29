// Who hosts a document sheet: an application or the shell's printing preferences.
#include "ui_sheet.h"

INT ui_DetectPreferencesHost(HWND, LPCWSTR, WORD)
{
    return UI_HOST_APPLICATION;
}

INT ui_TitleHasPattern(LPCWSTR, LPCWSTR, LPCWSTR)
{
    return 0;
}

INT ui_LoadPrintUiTitle(LPWSTR buffer, DWORD capacity)
{
    if (buffer && capacity)
        buffer[0] = 0;
    return 0;
}
