// The trace log: entry and exit lines of the exported entry points and free-form
// lines, switched on by section "DEFAULT", key "Log" of brenna.cfg in the driver
// directory, written as ANSI lines to a log file under "c:\DEBUG_LOG\WIN2000" or
// to the debugger. The state is process-wide; each module has its own copy.
#pragma once

#include <windows.h>

// TraceFlags bits of the "Log" value; no other bit is tested.
#define TRACE_ON 0x00000001u           // without it nothing is written
#define TRACE_CALLS 0x00000002u        // entry and exit lines ("IN <<", "OUT>>")
#define TRACE_TO_DEBUGGER 0x80000000u  // lines go to OutputDebugStringW, not the file

// Log file names of the two modules, appended to "c:\DEBUG_LOG\WIN2000".
#define TRC_UI_LOG_FILE TEXT("\\DDI_PRNUI_TRACE_LOG.txt")
#define TRC_GRAPHICS_LOG_FILE TEXT("\\DDI_UM_TRACE_LOG.txt")

// Longest line before its line feed, and longest name or exit text after the
// five-character prefix.
#define TRC_MAX_LINE 513
#define TRC_MAX_CALL_TEXT 508

// Chooses this module's log file name (TRC_UI_LOG_FILE, the default, or
// TRC_GRAPHICS_LOG_FILE); called at attach, before the first line.
void trc_SetLogFileName(LPCWSTR fileName);
// Writes "IN <<" and the name when TRACE_ON and TRACE_CALLS are set; 1 when
// either is clear, 0 for a name over 508 characters, else the write's result.
INT trc_Enter(LPCWSTR name);
// Writes "OUT>>", the formatted text and "\n" (the writer adds another line
// feed); 0 for a text over 508 characters whether or not tracing is on.
INT trc_Leave(LPCWSTR format, ...);
// Writes one formatted free-form line when TRACE_ON is set; 0 for a text of
// 514 characters or more, 1 when tracing is off.
INT trc_Printf(LPCWSTR format, ...);
// Writes one line (ANSI, a line feed added) to the log file or the debugger;
// 1 written or nothing to do, 0 refused or failed.
INT trc_WriteLine(LPCWSTR text);
// Bit 0 of the trace flags, read from the configuration on first use.
INT trc_IsEnabled();
// The trace flags, read from the configuration on first use.
DWORD trc_GetFlags();
// Reads the configuration again; always 1.
INT trc_Init();
// Reads and parses the "Log" key; 1 when a non-zero value was taken, else 0
// (tracing is then off).
INT trc_ReadConfig();
// Opens the log file, or counts one more nested open; 1 opened (or nothing to
// open), 0 when the open failed (remembered: later lines are dropped).
INT trc_OpenLog();
// Closes the log file or drops one nested open; 0 when the close failed or the
// open had failed.
INT trc_CloseLog();
// Builds and keeps the log path, making its folders; 1 when a path was built.
INT trc_BuildLogPath(LPCWSTR fileName);
// Makes a directory that does not exist yet; 1 when it exists afterwards.
INT trc_EnsureDirectory(LPCWSTR path);
// Opens (or creates) a file for appending, its pointer at the end; the handle,
// or INVALID_HANDLE_VALUE.
HANDLE trc_OpenAppend(LPCWSTR path);
// Forgets the configuration, the log path and the log file state, as when the
// module is loaded anew (closes a file still held open).
void trc_ResetState();

// Where an error starts: writes "error <status> at <file>:<line>" (the file's
// name without its folders) when TRACE_ON is set. Answers what trc_Printf does.
INT trc_ErrorLine(const char *file, INT line, INT status);
// Traces an error where it is made and hands the status on unchanged, of the
// same type: "return TRC_ERROR(DDD_BAD);" returns DDD_BAD as before.
template <typename T> inline T trc_Error(const char *file, INT line, T status)
{
    trc_ErrorLine(file, line, static_cast<INT>(status));
    return status;
}
#define TRC_ERROR(status) trc_Error(__FILE__, __LINE__, (status))
