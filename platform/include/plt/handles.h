// The table of kernel objects behind HANDLE values (files, mappings, find
// handles, threads, events, printers...). Each area registers its objects here
// so that CloseHandle and the waits can treat every handle alike.
#pragma once

#include "win_base.h"

enum PltHandleKind {
    PLT_HANDLE_FILE = 1,
    PLT_HANDLE_MAPPING,
    PLT_HANDLE_FIND,
    PLT_HANDLE_THREAD,
    PLT_HANDLE_EVENT,
    PLT_HANDLE_MUTEX,
    PLT_HANDLE_SEMAPHORE,
    PLT_HANDLE_PRINTER,
    PLT_HANDLE_OTHER,
};

// Called when the last reference to an object goes; frees the object.
typedef void (*PltCloseFn)(void *object);

// Makes a new handle for object. Handle values are never reused within a process.
HANDLE plt_NewHandle(PltHandleKind kind, void *object, PltCloseFn close);
// The object behind h when it is open and of the given kind, else nullptr
// (and ERROR_INVALID_HANDLE as last error).
void *plt_HandleObject(HANDLE h, PltHandleKind kind);
// Kind of an open handle, or 0.
int plt_HandleKind(HANDLE h);
// Number of open handles of a kind (0 = all kinds), for leak checks in tests.
size_t plt_OpenHandleCount(int kind);
