// Control and test calls of the file and module layer: failure injection for
// the file calls, and what a module needs to know about itself.
#pragma once

#include "win_base.h"

#include <cstddef>
#include <string>

// Fault injection. Each rule names a text that the Windows path of the file
// must contain (compared without case; empty matches every file) and counts
// the matching calls from now: call number nth (1 = the next one) and the
// count - 1 after it fail. Rules are process-wide (every copy of this layer in
// the process sees them) and plt_ResetFileState removes them all.

// CreateFileW (and CreateFileA) answers INVALID_HANDLE_VALUE with error.
void plt_FailCreateFile(const WCHAR *pathText, int nth, DWORD error = ERROR_ACCESS_DENIED, int count = 1);

enum PltWriteFault {
    PLT_WRITE_FAIL = 1,         // FALSE, nothing written, the given error
    PLT_WRITE_SHORT_TRUE = 2,   // TRUE, only shortBytes written
    PLT_WRITE_SHORT_FALSE = 3,  // FALSE with the given error, shortBytes written
};
// WriteFile on a file opened with a matching path fails or writes short.
void plt_FailWriteFile(const WCHAR *pathText, int nth, PltWriteFault kind, DWORD shortBytes = 0,
                       DWORD error = ERROR_DISK_FULL, int count = 1);
// ReadFile on a file opened with a matching path answers FALSE with error.
void plt_FailReadFile(const WCHAR *pathText, int nth, DWORD error = ERROR_READ_FAULT, int count = 1);
// Number of injected failures not yet used up.
int plt_PendingFileFaults();

// Short names. GetShortPathNameW answers a path as given unless it is the
// folder of an alias or lies inside it (compared without case on the full
// path): then that leading part is replaced by the alias's short form. An
// empty or null short form removes the folder's alias. Process-wide;
// plt_ResetFileState removes them all. False when the folder is not a valid
// path or the table of 16 aliases is full.
bool plt_SetShortPathAlias(const WCHAR *folder, const WCHAR *shortForm);

// Modules.

// A module's numbered exports, as a Windows export table gives them ordinals:
// the module exports an array of this name, ending with ordinal 0, and
// GetProcAddress with MAKEINTRESOURCEA(n) answers the export that number n
// names there (ERROR_PROC_NOT_FOUND for a number it lacks).
struct PltNumberedExport {
    WORD ordinal;
    const char *name;
};
#define PLT_NUMBERED_EXPORTS "plt_NumberedExports"


// Bytes of a module: a module loaded as a data file, or the file of a loaded
// code module (read on first request and kept while it stays loaded). Answers
// false for an unknown handle.
bool plt_DataModuleBytes(HMODULE module, const BYTE **data, size_t *size);
// Module handle of the shared object (or program) that holds address; the same
// handle LoadLibraryW gave for it, in any copy of this layer. NULL when the
// address lies in no module.
HMODULE plt_ModuleOf(const void *address);
// Handle of the module this copy of the layer is linked into.
HMODULE plt_ThisModule();
// References that LoadLibrary* holds on a module (0 when freed, -1 unknown).
int plt_ModuleRefCount(HMODULE module);
// A program that measures or watches the calls between modules may have every
// export GetProcAddress finds (in any copy of this layer) pass through filter,
// which answers the address the caller gets (the one found, or one of its own
// that forwards to it). Null ends that. Set it before the modules look up
// their exports; lookups already made keep what they got.
void plt_SetExportFilter(FARPROC (*filter)(HMODULE module, const char *name, FARPROC proc));
// Host path of a module's file, or "".
std::string plt_ModuleHostPath(HMODULE module);
