// The sheet-open checks and the directory-service publishing until their own
// code stands beside the exports: no repair, no warning, nothing published.
#include "ui_sheet.h"

INT ui_RunSheetOpenChecks(HMODULE, HANDLE, ModelSession *, DocumentSettings *, DeviceSettings *, INT, INT, INT, INT,
                          const INT[2], HWND, WarningPair **pair)
{
    if (pair)
        *pair = nullptr;
    return 1;
}

BOOL ui_PublishDsCapabilities(HANDLE, DeviceSettings *)
{
    return TRUE;
}
