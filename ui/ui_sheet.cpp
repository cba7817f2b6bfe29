// The body of both sheet callbacks and the loader of the common property-sheet
// library.
#include "ui_sheet.h"

UINT CALLBACK ui_PageCallback(HWND, UINT, LPPROPSHEETPAGEW)
{
    return 1;
}

LONG ui_PropSheetCallback(INT, PPROPSHEETUI_INFO, LPARAM, void *, LPFNPSPCALLBACKW)
{
    return -1;
}

LONG ui_CallCommonPropertySheet(HWND, PFNPROPSHEETUI, LPARAM, DWORD *)
{
    return -1;
}
