// The open-file object behind a file handle, shared by the file calls.
#pragma once

#include "windows.h"

#include <string>
#include <sys/types.h>

struct PltFile {
    int fd;
    DWORD access;        // the access asked for at open
    bool canRead;
    bool canWrite;
    bool isDirectory;
    bool deleteOnClose;
    DWORD shareAccess;   // access bits as recorded for share checks (1 read, 2 write, 4 delete)
    DWORD shareMode;
    dev_t dev;
    ino_t ino;
    std::string hostPath;
    std::u16string windowsPath;  // full Windows path, for failure rules
};

// The open file behind a handle, or nullptr with ERROR_INVALID_HANDLE.
PltFile *plt_FileOf(HANDLE file);

// CreateFileW without failure injection: for the layer's own opens.
HANDLE plt_OpenFile(LPCWSTR fileName, DWORD desiredAccess, DWORD creationDisposition, DWORD flagsAndAttributes);
