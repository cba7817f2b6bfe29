// WinHelp: requests for help topics, recorded for the test, never shown.
#include "user_internal.h"

BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData)
{
    plt_RecordHelpCall("winhelp", hWndMain, lpszHelp, uCommand, dwData,
                       uCommand == HELP_WM_HELP || uCommand == HELP_CONTEXTMENU, TRUE);
    return TRUE;
}
