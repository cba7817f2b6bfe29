// The trace log: configuration from brenna.cfg, line composition and the
// append-only log file, opened and closed around each line.
#include "trc.h"

#include "itm.h"
#include "utl_text.h"

namespace {

// wvsprintfW writes at most 1024 characters and the NUL.
const int kFormatChars = 1025;
// Two bytes for each of at most 513 characters, the terminator and the line feed.
const int kAnsiBytes = 2 * TRC_MAX_LINE + 2;

struct TraceState {
    DWORD flags;
    BOOL configRead;
    BOOL pathBuilt;
    WCHAR logPath[MAX_PATH + 1];
    WCHAR fileName[64];
    HANDLE log;     // null: closed; INVALID_HANDLE_VALUE: a failed open, kept as "open"
    LONG nested;    // opens counted beyond the first
    LONG lineLock;  // keeps lines of concurrent threads whole and in turn
};

TraceState g_trace = {0, FALSE, FALSE, {0}, {0}, nullptr, 0, 0};

// The module's log file name, the user-interface module's unless set.
LPCWSTR LogFileName()
{
    return g_trace.fileName[0] ? g_trace.fileName : TRC_UI_LOG_FILE;
}

// The flags, read from the configuration on first use. The graphics module
// reads the configuration again at every DrvEnablePDEV, on any thread, while
// others write lines: both words are read and written whole.
// Tracing never changes what the traced call leaves as its last error.
struct KeepLastError {
    DWORD error = GetLastError();
    ~KeepLastError() { SetLastError(error); }
};

DWORD Flags()
{
    KeepLastError keep;
    if (!InterlockedCompareExchange((LONG volatile *)&g_trace.configRead, 0, 0))
        trc_ReadConfig();
    return (DWORD)InterlockedCompareExchange((LONG volatile *)&g_trace.flags, 0, 0);
}

// Takes the line lock; lines are short, so waiting threads just yield.
void LockLines()
{
    while (InterlockedCompareExchange(&g_trace.lineLock, 1, 0) != 0)
        SwitchToThread();
}

// Releases the line lock.
void UnlockLines()
{
    InterlockedExchange(&g_trace.lineLock, 0);
}

// Appends src to dest (capacity chars with the NUL); false when it does not fit.
bool Append(LPWSTR dest, int capacity, LPCWSTR src)
{
    int have = lstrlenW(dest);
    int add = lstrlenW(src);
    if (have + add + 1 > capacity)
        return false;
    lstrcpyW(dest + have, src);
    return true;
}

// Flags from the "Log" value: "0x" and at most eight hexadecimal digits (after
// conversion to the ANSI code page), else 0.
DWORD ParseLogValue(LPCWSTR value)
{
    if (value[0] != TEXT('0') || value[1] != TEXT('x') || lstrlenW(value + 2) > 8)
        return 0;
    char ansi[64];
    int n = WideCharToMultiByte(CP_ACP, 0, value, -1, ansi, sizeof(ansi), nullptr, nullptr);
    if (n <= 0 || n < 3)
        return 0;
    DWORD result = 0;
    for (int i = 2; ansi[i]; ++i) {
        int d = utl_HexDigit((BYTE)ansi[i]);
        if (d < 0 || i >= 10)
            return 0;
        result = (result << 4) | (DWORD)d;
    }
    return result;
}

} // namespace

// Chooses this module's log file name; names that do not fit are ignored.
void trc_SetLogFileName(LPCWSTR fileName)
{
    if (!fileName || lstrlenW(fileName) >= (int)(sizeof(g_trace.fileName) / sizeof(WCHAR)))
        return;
    lstrcpyW(g_trace.fileName, fileName);
}

// Entry line "IN <<name"; 1 when call tracing is off.
INT trc_Enter(LPCWSTR name)
{
    DWORD flags = Flags();
    if (!(flags & TRACE_ON) || !(flags & TRACE_CALLS))
        return 1;
    if (!name || lstrlenW(name) > TRC_MAX_CALL_TEXT)
        return 0;
    WCHAR line[TRC_MAX_CALL_TEXT + 8] = TEXT("IN <<");
    lstrcpyW(line + 5, name);
    return trc_WriteLine(line);
}

// Exit line "OUT>>text\n"; the length test comes before the flag test.
INT trc_Leave(LPCWSTR format, ...)
{
    if (!format)
        return 0;
    WCHAR text[kFormatChars];
    va_list args;
    va_start(args, format);
    int n = wvsprintfW(text, format, args);
    va_end(args);
    if (n < 0 || n > TRC_MAX_CALL_TEXT)
        return 0;
    DWORD flags = Flags();
    if (!(flags & TRACE_ON) || !(flags & TRACE_CALLS))
        return 1;
    WCHAR line[TRC_MAX_CALL_TEXT + 8] = TEXT("OUT>>");
    lstrcpyW(line + 5, text);
    lstrcatW(line, TEXT("\n"));
    return trc_WriteLine(line);
}

// Free-form line; needs only TRACE_ON.
INT trc_Printf(LPCWSTR format, ...)
{
    if (!format)
        return 0;
    WCHAR text[kFormatChars];
    va_list args;
    va_start(args, format);
    int n = wvsprintfW(text, format, args);
    va_end(args);
    if (n < 0 || n > TRC_MAX_LINE)
        return 0;
    if (!(Flags() & TRACE_ON))
        return 1;
    return trc_WriteLine(text);
}

// Writes one line as ANSI bytes and a line feed with a single WriteFile, or
// hands it to the debugger with "\n" appended.
INT trc_WriteLine(LPCWSTR text)
{
    KeepLastError keep;
    if (!text || lstrlenW(text) > TRC_MAX_LINE)
        return 0;
    DWORD flags = Flags();
    if (flags & TRACE_TO_DEBUGGER) {
        WCHAR line[TRC_MAX_LINE + 2];
        lstrcpyW(line, text);
        lstrcatW(line, TEXT("\n"));
        OutputDebugStringW(line);
        return 1;
    }
    char bytes[kAnsiBytes + 1];
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, kAnsiBytes, nullptr, nullptr);
    if (n <= 0)
        return 0;
    DWORD length = (DWORD)(n - 1);
    bytes[length++] = '\n';

    LockLines();
    INT result = 0;
    DWORD written = 0;
    if (g_trace.log) {
        result = WriteFile(g_trace.log, bytes, length, &written, nullptr) && written == length;
    } else if (trc_OpenLog()) {
        if (!g_trace.log) {
            result = 1;  // tracing is off: nothing was opened, nothing to write
        } else if (WriteFile(g_trace.log, bytes, length, &written, nullptr) && written == length) {
            result = trc_CloseLog();
        }
    }
    UnlockLines();
    return result;
}

// Bit 0 of the trace flags.
INT trc_IsEnabled()
{
    return (Flags() & TRACE_ON) ? 1 : 0;
}

// The trace flags.
DWORD trc_GetFlags()
{
    return Flags();
}

// Reads the configuration again.
INT trc_Init()
{
    trc_ReadConfig();
    return 1;
}

// Reads section "DEFAULT", key "Log" (default "0") of brenna.cfg in the driver
// directory. Tracing is off without a driver directory or when the path would
// pass MAX_PATH.
INT trc_ReadConfig()
{
    DWORD flags = 0;
    WCHAR path[MAX_PATH + 1];
    if (itm_CopyDriverDirectory(path, (INT)sizeof(path)) && path[0] &&
        lstrlenW(path) + lstrlenW(TEXT("brenna.cfg")) <= MAX_PATH) {
        lstrcatW(path, TEXT("brenna.cfg"));
        WCHAR value[256];
        GetPrivateProfileStringW(TEXT("DEFAULT"), TEXT("Log"), TEXT("0"), value, 256, path);
        flags = ParseLogValue(value);
    }
    InterlockedExchange((LONG volatile *)&g_trace.flags, (LONG)flags);
    InterlockedExchange((LONG volatile *)&g_trace.configRead, TRUE);
    return flags ? 1 : 0;
}

// Opens the log file for appending; a failed open stays recorded so that every
// later line is dropped until the module is unloaded.
INT trc_OpenLog()
{
    DWORD flags = Flags();
    if (!(flags & TRACE_ON) || (flags & TRACE_TO_DEBUGGER))
        return 1;
    if (!g_trace.pathBuilt)
        trc_BuildLogPath(LogFileName());
    if (g_trace.log == INVALID_HANDLE_VALUE)
        return 0;
    if (g_trace.log) {
        ++g_trace.nested;
        return 1;
    }
    g_trace.log = g_trace.logPath[0] ? trc_OpenAppend(g_trace.logPath) : INVALID_HANDLE_VALUE;
    return g_trace.log != INVALID_HANDLE_VALUE;
}

// Closes the log file or drops one nested open.
INT trc_CloseLog()
{
    if (!g_trace.log)
        return 1;
    if (g_trace.nested > 0) {
        --g_trace.nested;
        return 1;
    }
    if (g_trace.log == INVALID_HANDLE_VALUE || !CloseHandle(g_trace.log))
        return 0;
    g_trace.log = nullptr;
    return 1;
}

// Builds "c:\DEBUG_LOG\WIN2000" and the file name once, making both folders;
// a failure leaves the path empty.
INT trc_BuildLogPath(LPCWSTR fileName)
{
    g_trace.pathBuilt = TRUE;
    g_trace.logPath[0] = 0;
    WCHAR path[MAX_PATH + 1] = TEXT("c:\\DEBUG_LOG");
    if (!fileName || !trc_EnsureDirectory(path) || !Append(path, MAX_PATH + 1, TEXT("\\WIN2000")) ||
        !trc_EnsureDirectory(path) || !Append(path, MAX_PATH + 1, fileName))
        return 0;
    lstrcpyW(g_trace.logPath, path);
    return 1;
}

// Makes a directory when a search for the name finds nothing.
INT trc_EnsureDirectory(LPCWSTR path)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        return 1;
    }
    return CreateDirectoryW(path, nullptr) ? 1 : 0;
}

// Opens or creates the file, shared for reading and writing, at its end.
HANDLE trc_OpenAppend(LPCWSTR path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    SetLastError(NO_ERROR);
    if (SetFilePointer(file, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// Back to the state of a freshly loaded module.
void trc_ResetState()
{
    if (g_trace.log && g_trace.log != INVALID_HANDLE_VALUE)
        CloseHandle(g_trace.log);
    g_trace.flags = 0;
    g_trace.configRead = FALSE;
    g_trace.pathBuilt = FALSE;
    g_trace.logPath[0] = 0;
    g_trace.log = nullptr;
    g_trace.nested = 0;
    g_trace.lineLock = 0;
}

// The line of an error's origin; the file's folders are left out so that the
// line reads the same whatever folder the build ran in.
INT trc_ErrorLine(const char *file, INT line, INT status)
{
    const char *name = file ? file : "?";
    for (const char *p = name; *p; ++p) {
        if (*p == '/' || *p == '\\')
            name = p + 1;
    }
    return trc_Printf(TEXT("error %d at %hs:%d"), status, name, line);
}
