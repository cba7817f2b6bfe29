// The host module's log: one line for every refused call of an export.
#pragma once

#include <windows.h>

// The log file; a missing folder means no log.
#define HML_LOG_PATH TEXT("c:\\tarvek\\pyxhmlog.txt")

// Appends "yyyy/mm/dd hh:mm:ss.mmm  " and the message (which ends with its own
// line feed) to the log at path; failures are ignored.
void hml_WriteLog(LPCWSTR path, LPCSTR message);
// Opens path for writing without sharing (creating it), appends text and
// closes it; nothing happens when it cannot be opened.
void hml_AppendFile(LPCWSTR path, LPCSTR text);
