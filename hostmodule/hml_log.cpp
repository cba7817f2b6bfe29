// The host module's log file: time-stamped lines for refused export calls.
#include "hml.h"

#include <cstring>

// Formats the entry (local time, two blanks, the message) and appends it.
void hml_WriteLog(LPCWSTR path, LPCSTR message)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // wsprintfA writes at most 1024 characters, the size of this buffer;
    // a longer message is cut there.
    CHAR entry[1024];
    wsprintfA(entry, "%04d/%02d/%02d %02d:%02d:%02d.%03d  %s", now.wYear, now.wMonth, now.wDay, now.wHour,
              now.wMinute, now.wSecond, now.wMilliseconds, message);
    hml_AppendFile(path, entry);
}

// Appends text to the file at path, creating it; does nothing when it cannot be opened.
void hml_AppendFile(LPCWSTR path, LPCSTR text)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    SetFilePointer(file, 0, NULL, FILE_END);
    DWORD written = 0;
    WriteFile(file, text, (DWORD)std::strlen(text), &written, NULL);
    CloseHandle(file);
}
