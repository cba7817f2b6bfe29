// shell32's ShellExecuteW, and the process starts a program would make
// (kernel32's CreateProcessW, here beside it because neither runs anything):
// each is recorded in the desktop's calls for the test to read.
#include "shellapi.h"
#include "windows.h"

#include "plt/desktop.h"
#include "user/user_internal.h"

#include <atomic>

// An answer above 32 means the shell took the request.
const uintptr_t kShellTook = 42;

// The record is filled before the outcome is known and stored on success and failure alike, so a
// refused request is logged too. The returned HINSTANCE is only a number cast to that type, not a
// module that could be used or freed.
HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                               LPCWSTR lpDirectory, INT nShowCmd)
{
    PltDesktopCall call;
    call.kind = "shell";
    call.fields["window"] = plt_HexField((uintptr_t)hwnd);
    call.fields["operation"] = plt_TextField(lpOperation);
    call.fields["file"] = plt_TextField(lpFile);
    call.fields["parameters"] = plt_TextField(lpParameters);
    call.fields["directory"] = plt_TextField(lpDirectory);
    call.fields["show"] = std::to_string(nShowCmd);
    uintptr_t answer = kShellTook;
    // A null or empty file is refused before user_TakeFailure is asked, so such a call does not
    // take up an injected failure.
    if (!lpFile || !*lpFile) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        answer = SE_ERR_FNF;
    } else if (user_TakeFailure(PLT_USER_SHELL_EXECUTE)) {
        // The shell reports errors as answers up to 32, so an injected code in that range is the
        // answer itself: 5 gives 5. A larger code such as 1114 would read as success, so it
        // becomes SE_ERR_NOASSOC.
        DWORD e = GetLastError();
        answer = e <= 32 ? e : SE_ERR_NOASSOC;
    }
    call.result = (long long)answer;
    plt_RecordDesktopCall(call);
    return (HINSTANCE)answer;
}

BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID,
                           LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation)
{
    // Calls refused here return before a record exists, so they leave no trace in the desktop's
    // calls.
    if ((!lpApplicationName && !lpCommandLine) || !lpStartupInfo || !lpProcessInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PltDesktopCall call;
    call.kind = "process";
    call.fields["application"] = plt_TextField(lpApplicationName);
    call.fields["commandLine"] = plt_TextField(lpCommandLine);
    call.fields["inherit"] = std::to_string(bInheritHandles);
    call.fields["creation"] = plt_HexField(dwCreationFlags);
    call.fields["directory"] = plt_TextField(lpCurrentDirectory);
    call.fields["startFlags"] = plt_HexField(lpStartupInfo->dwFlags);
    call.fields["show"] = std::to_string(lpStartupInfo->wShowWindow);
    BOOL ok = !user_TakeFailure(PLT_USER_CREATE_PROCESS);
    // The injected error is kept now because recording the call may change the last error; it is
    // put back just before returning.
    DWORD error = ok ? 0 : GetLastError();
    if (ok) {
        // The program "ran" and ended at once: both handles are signalled.
        lpProcessInformation->hProcess = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        // Manual-reset events stay signalled, so repeated waits all succeed at once. The caller
        // owns both handles and closes them.
        lpProcessInformation->hThread = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        // The counter is shared by all threads and steps by 8, leaving room for the thread id: the
        // first call gives 0x1000 and 0x1004, the next 0x1008 and 0x100C.
        static std::atomic<DWORD> next{0x1000};
        lpProcessInformation->dwProcessId = next.fetch_add(8);
        lpProcessInformation->dwThreadId = lpProcessInformation->dwProcessId + 4;
    }
    call.result = ok;
    plt_RecordDesktopCall(call);
    if (!ok)
        SetLastError(error);
    return ok;
}
