// Process-wide state of the file and module layer. Every module carries its own
// copy of this layer, but modules, module references, the current folder and
// injected failures belong to the process: one block holds them, found by every
// copy through the process environment (see kernel_file_state.cpp).
#pragma once

#include "windows.h"

#include <pthread.h>
#include <string>
#include <sys/types.h>

enum {
    PLT_MAX_MODULES = 256,
    PLT_MAX_FAULTS = 16,
    PLT_HOST_PATH = 1024,
    PLT_MAX_SHARED_FILES = 1024,
    PLT_MAX_SHORT_ALIASES = 16,
};

enum PltModuleKind {
    PLT_MODULE_NONE = 0,
    PLT_MODULE_CODE = 1,     // a shared object loaded by LoadLibrary*
    PLT_MODULE_DATA = 2,     // a file loaded as data: its bytes, no code
    PLT_MODULE_PROGRAM = 3,  // the main program
    PLT_MODULE_SYSTEM = 4,   // "kernel32.dll": this layer's own loader calls
    PLT_MODULE_HOST = 5,     // a shared object the host linker loaded
};

struct PltModuleEntry {
    uintptr_t handle;
    int kind;
    int refs;           // LoadLibrary* references; the module is loaded while > 0
    bool pinned;        // never unloaded (program, host-loaded objects, pinned handles)
    bool attached;      // DllMain answered TRUE to DLL_PROCESS_ATTACH
    void *dl;           // dlopen handle while loaded
    dev_t dev;
    ino_t ino;
    char hostPath[PLT_HOST_PATH];
    WCHAR windowsPath[MAX_PATH];
    BYTE *bytes;        // data image, or the file of a code module once asked for
    size_t size;
    uintptr_t mui;      // the ".mui" file of its resources in the user's language, loaded as data
    bool muiSought;     // the ".mui" file was looked for (none found when mui is 0)
};

enum PltFaultOp {
    PLT_FAULT_CREATE = 1,
    PLT_FAULT_WRITE = 2,
    PLT_FAULT_READ = 3,
};

struct PltFaultRule {
    int op;             // PltFaultOp, 0 = unused slot
    WCHAR text[MAX_PATH];
    int skip;           // matching calls still to let pass
    int count;          // matching calls still to fail after those
    DWORD error;
    int writeKind;      // PltWriteFault
    DWORD shortBytes;
};

// A folder's short form, as GetShortPathNameW gives it for the paths inside it.
struct PltShortAlias {
    WCHAR folder[MAX_PATH];     // normalised full path, no trailing separator; empty = unused slot
    WCHAR shortForm[MAX_PATH];  // what replaces it
};

// Open files of the process by host file, for share-mode checks: how many
// opens hold each kind of access and how many refuse to share it.
struct PltShareEntry {
    dev_t dev;
    ino_t ino;
    int opens;           // 0 = unused slot
    int readers, writers, deleters;
    int denyRead, denyWrite, denyDelete;
};

struct PltProcessBlock {
    uint64_t magic;
    uint64_t size;         // sizeof the block as the copy that made it knew it
    pthread_mutex_t lock;  // recursive; held while a DllMain runs, as the loader lock is
    PltModuleEntry modules[PLT_MAX_MODULES];
    int moduleCount;
    uintptr_t nextHandle;
    WCHAR currentDirectory[MAX_PATH];
    PltFaultRule faults[PLT_MAX_FAULTS];
    unsigned tempCounter;
    PltShareEntry shares[PLT_MAX_SHARED_FILES];
    PltShortAlias shortAliases[PLT_MAX_SHORT_ALIASES];
    // The system root folder (no trailing slash, "" for none): taken from
    // BRENNA_ROOT when the block is made, set by plt_InitRoot; under rootLock.
    pthread_mutex_t rootLock;
    char rootDir[PLT_HOST_PATH];
    // What GetProcAddress answers passes through this when set (plt_SetExportFilter).
    FARPROC (*exportFilter)(HMODULE module, const char *name, FARPROC proc);
};

// The process block. The first copy of the layer makes it while the program
// loads, before any thread of the program runs, and publishes it in the
// environment then; later copies (loaded modules) only read the environment.
// Once threads run, nothing of this layer changes the environment, as the C
// library's environment is not safe against a change while another thread reads it.
PltProcessBlock *plt_ProcessBlock();

// The block's system root folder, and its setting (trailing slashes dropped).
std::string plt_RootDirOf(PltProcessBlock *block);
void plt_SetRootDirOf(PltProcessBlock *block, const char *dir);

// Holds the process block's lock for a scope.
struct PltProcessLock {
    PltProcessLock();
    ~PltProcessLock();
    PltProcessLock(const PltProcessLock &) = delete;
    PltProcessLock &operator=(const PltProcessLock &) = delete;
};

// The ".mui" file that holds a loaded module's resources in the user's user
// interface language (else the system's): <folder>\<locale name>\<file>.mui
// beside the module, loaded as data with the module and freed with it; null
// when there is none.
HMODULE kernel_MuiModule(HMODULE module);

// Takes one matching call of a fault rule for op on the Windows path; answers
// true (and the rule as it stood) when this call must fail.
bool plt_TakeFault(int op, const std::u16string &path, PltFaultRule *hit);

// Share-mode bookkeeping. Access bits: 1 read, 2 write, 4 delete, as the
// FILE_SHARE_ bits. plt_ShareOpen answers false (a sharing violation) when the
// new open conflicts with one held in this process; otherwise it records it.
bool plt_ShareOpen(dev_t dev, ino_t ino, DWORD access, DWORD share);
void plt_ShareClose(dev_t dev, ino_t ino, DWORD access, DWORD share);
// Whether the file may be deleted or renamed now (every open shares delete).
bool plt_ShareAllowsDelete(dev_t dev, ino_t ino);

// Upper-case form of a UTF-16 unit for name comparison (ASCII, Latin-1,
// Latin Extended-A, Greek, Cyrillic and full-width Latin letters).
WCHAR plt_UpcaseChar(WCHAR c);
std::u16string plt_Upcase(const std::u16string &text);
// Whether a text contains another, without case.
bool plt_ContainsNoCase(const std::u16string &text, const std::u16string &part);

// Windows error for a host errno value.
DWORD plt_ErrorFromErrno(int error);

// Copies text into a caller's buffer by the folder calls' rule: when it fits
// (size > length) the text and a NUL go in and the length is answered, else the
// size needed with the NUL and the buffer stays as it was.
DWORD plt_CopyOut(const std::u16string &text, LPWSTR buffer, DWORD size);

// FILETIME of a host time, and back.
FILETIME plt_FileTimeOf(const struct timespec &t);
struct timespec plt_TimespecOf(const FILETIME &t);

// Text of an ANSI name, in the system's ANSI code page.
std::u16string plt_WidenAnsi(const char *text);
