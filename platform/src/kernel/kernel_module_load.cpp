// Modules: loading shared objects and data files by Windows path, their
// references, DllMain calls, exports and file names. The table of modules is
// the process block's, so a handle from one copy of this layer works in all.
#include "kernel_process.h"
#include "plt/files.h"
#include "plt/paths.h"
#include "plt/text.h"
#include "win_resource.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

// In the fuzz build the modules carry libFuzzer's coverage counters, which the
// fuzzer clears before every input: a module must stay mapped once loaded, or
// the counters of one that was freed would be cleared in unmapped memory.
#ifdef PLT_KEEP_MODULES_MAPPED
const int kModuleOpenFlags = RTLD_NODELETE;
#else
const int kModuleOpenFlags = 0;
#endif

namespace {

// The program's handle is the image base Windows gives an executable.
const uintptr_t kProgramHandle = 0x140000000ull;
// Handle of the built-in kernel32.dll, which stands for no mapped file. LoadModule and
// GetModuleHandleW return it directly, and FixedEntries makes the pinned entry that ByHandle finds
// for it.
const uintptr_t kSystemHandle = 0x7ffb00000000ull;
const char16_t *kSystemFolder = TEXT("C:\\Windows\\System32\\");

// Cuts the text to capacity - 1 units and ends it with a zero: with capacity 4, "abcdef" becomes
// "abc". The capacity must be at least 1, because the zero is written even when nothing else fits.
void CopyWide(WCHAR *to, size_t capacity, const std::u16string &from)
{
    size_t i = 0;
    for (; i < from.size() && i + 1 < capacity; ++i)
        to[i] = from[i];
    to[i] = 0;
}

std::u16string BaseName(const std::u16string &path)
{
    size_t cut = path.find_last_of(TEXT("\\/"));
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// Windows path reported for a host file: its place in the root, or the system
// folder for a file outside the root (the program and the host's libraries).
std::u16string WindowsPathFor(const std::string &host)
{
    std::u16string path = plt_WindowsPathOf(host);
    if (!path.empty())
        return path;
    size_t cut = host.rfind('/');
    return kSystemFolder + plt_FromUtf8(cut == std::string::npos ? host : host.substr(cut + 1));
}

// An unloaded entry stays in the table, so finding one by handle or file does not mean that it is
// usable; this test tells them apart. A pinned entry counts as loaded even with no references.
bool IsLoaded(const PltModuleEntry &e)
{
    return e.kind != PLT_MODULE_NONE && (e.pinned || e.refs > 0);
}

// Caller holds the process lock for all that follows.
PltModuleEntry *NewEntry(PltProcessBlock *b, int kind, uintptr_t flavour)
{
    // Slots are not given back on unload, so the count only grows and a full table yields null.
    // ByFile lets a file that is loaded again take its old slot.
    if (b->moduleCount >= PLT_MAX_MODULES)
        return nullptr;
    PltModuleEntry *e = &b->modules[b->moduleCount++];
    *e = PltModuleEntry{};
    e->kind = kind;
    // Handles advance by 0x10000, which leaves the low bits to the flavour: 0 for code, 1 for a
    // data file, 2 for an image resource. ByFile reads it back with "& 3".
    e->handle = b->nextHandle | flavour;
    b->nextHandle += 0x10000;
    return e;
}

// Fills the program and kernel32 entries once per process block; a table that already has entries
// was set up before, perhaps by another copy of this layer. The handles NewEntry gave them are
// replaced by the fixed ones.
void FixedEntries(PltProcessBlock *b)
{
    if (b->moduleCount > 0)
        return;
    PltModuleEntry *program = NewEntry(b, PLT_MODULE_PROGRAM, 0);
    program->handle = kProgramHandle;
    program->pinned = true;
    char exe[PATH_MAX];
    // readlink writes no terminator, so one byte is kept free for it. A failure returns -1 and
    // leaves an empty path.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = 0;
    size_t length = std::strlen(exe) < PLT_HOST_PATH - 1 ? std::strlen(exe) : PLT_HOST_PATH - 1;
    std::memcpy(program->hostPath, exe, length);
    program->hostPath[length] = 0;
    PltModuleEntry *system = NewEntry(b, PLT_MODULE_SYSTEM, 0);
    system->handle = kSystemHandle;
    system->pinned = true;
    CopyWide(system->windowsPath, MAX_PATH, std::u16string(kSystemFolder) + TEXT("kernel32.dll"));
}

// The way to the table for the code below, so that the fixed entries exist before any lookup or
// new entry. The caller holds the process lock.
PltProcessBlock *Block()
{
    PltProcessBlock *b = plt_ProcessBlock();
    FixedEntries(b);
    return b;
}

PltModuleEntry *ByHandle(PltProcessBlock *b, HMODULE module)
{
    // A null handle means the program, as in the Windows calls. Callers for which null means "no
    // module" must test it first. The entry found may be an unloaded one.
    uintptr_t h = module ? reinterpret_cast<uintptr_t>(module) : kProgramHandle;
    for (int i = 0; i < b->moduleCount; ++i)
        if (b->modules[i].handle == h)
            return &b->modules[i];
    return nullptr;
}

// The entry of a file: code (or host-loaded) entries when wantCode, else data
// entries of the given flavour; loaded ones first, then one to reuse.
PltModuleEntry *ByFile(PltProcessBlock *b, dev_t dev, ino_t ino, bool wantCode, uintptr_t flavour)
{
    PltModuleEntry *unloaded = nullptr;
    for (int i = 0; i < b->moduleCount; ++i) {
        PltModuleEntry &e = b->modules[i];
        // Files are compared by device and inode, so two spellings of a path, or a link and its
        // target, lead to one module.
        if (e.dev != dev || e.ino != ino)
            continue;
        bool code = e.kind == PLT_MODULE_CODE || e.kind == PLT_MODULE_HOST;
        if (wantCode != code || (!wantCode && (e.handle & 3) != flavour))
            continue;
        if (IsLoaded(e))
            return &e;
        // Remembered while the search goes on for a loaded entry. Reusing it gives a file that is
        // loaded again the same handle as before.
        if (!unloaded)
            unloaded = &e;
    }
    return unloaded;
}

bool IsSystemName(const std::u16string &name)
{
    // Only the base name counts, in any case: "D:\x\Kernel32.dll" also means the built-in module.
    std::u16string base = plt_Upcase(BaseName(name));
    return base == TEXT("KERNEL32") || base == TEXT("KERNEL32.DLL");
}

// Full Windows path of a module name: a bare name lies in the system folder
// and gets ".dll" when it has no extension.
DWORD ResolveName(const std::u16string &name, std::u16string &full)
{
    if (name.empty())
        return ERROR_MOD_NOT_FOUND;
    std::u16string path = name;
    bool bare = path.find_first_of(TEXT("\\/:")) == std::u16string::npos;
    if (bare) {
        // A final dot says that the name has no extension: "foo." becomes "foo", while "foo"
        // becomes "foo.dll" and "foo.drv" stays as it is.
        if (path.back() == '.')
            path.pop_back();
        else if (path.find('.') == std::u16string::npos)
            path += TEXT(".dll");
        path = kSystemFolder + path;
    }
    return plt_FullWindowsPath(path.c_str(), full);
}

// On success the caller owns the malloc'ed buffer; on failure the outputs are left untouched.
// Unload releases buffers kept in an entry with free, so the allocation must stay malloc.
bool ReadWhole(const char *path, BYTE **bytes, size_t *size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    size_t n = static_cast<size_t>(st.st_size);
    // An empty file still gets one byte, since malloc(0) may return null. Null here means failure,
    // and in an entry it means that the bytes were not read yet.
    BYTE *data = static_cast<BYTE *>(std::malloc(n ? n : 1));
    size_t done = 0;
    while (data && done < n) {
        ssize_t r = read(fd, data + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        // End of file before the size fstat gave, as when the file shrinks meanwhile, leaves done
        // below n, and the whole read fails.
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    close(fd);
    if (!data || done != n) {
        std::free(data);
        return false;
    }
    *bytes = data;
    *size = n;
    return true;
}

// Tells loadable objects from other files before dlopen is tried. A file that cannot be opened or
// has fewer than four bytes answers false.
bool IsElf(const std::string &host)
{
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char magic[4] = {};
    ssize_t n = read(fd, magic, 4);
    close(fd);
    return n == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

bool IsResourceFile(const std::string &host)
{
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char magic[4] = {};
    ssize_t n = read(fd, magic, 4);
    close(fd);
    return n == 4 && std::memcmp(magic, RES_FILE_MAGIC, 4) == 0;
}

// Export of a loaded object, only when the object itself defines it (dlsym
// would also find the names of the libraries it depends on).
void *OwnExport(void *dl, const char *name)
{
    struct link_map *own = nullptr;
    if (!dl || dlinfo(dl, RTLD_DI_LINKMAP, &own) != 0)
        return nullptr;
    void *sym = dlsym(dl, name);
    if (!sym)
        return nullptr;
    // The linker keeps one link map per loaded object, so comparing pointers shows whether the
    // address lies in the object that was asked or in one of its dependencies.
    Dl_info info;
    struct link_map *where = nullptr;
    if (!dladdr1(sym, &info, reinterpret_cast<void **>(&where), RTLD_DL_LINKMAP) || where != own)
        return nullptr;
    return sym;
}

// A module without DllMain counts as a success. The caller holds the process lock, so a DllMain
// that calls the loader enters it again on the same thread.
BOOL CallDllMain(PltModuleEntry *e, DWORD reason)
{
    auto entry = reinterpret_cast<PDLLMAIN>(OwnExport(e->dl, "DllMain"));
    if (!entry)
        return TRUE;
    // The null last argument tells DllMain, as on Windows, that this is a dynamic load or a
    // FreeLibrary, not process start or exit.
    return entry(reinterpret_cast<HINSTANCE>(e->handle), reason, nullptr);
}

// Declared early because DropMui and Unload call each other. The chain ends at the ".mui" file,
// for which kernel_MuiModule seeks no further one.
void Unload(PltModuleEntry *e);

// Drops a module's ".mui" file with it (caller holds the lock).
void DropMui(PltModuleEntry *e)
{
    // The test for zero is needed because ByHandle would take a null handle for the program.
    PltModuleEntry *mui = e->mui ? ByHandle(Block(), reinterpret_cast<HMODULE>(e->mui)) : nullptr;
    e->mui = 0;
    e->muiSought = false;
    if (mui && mui->refs > 0 && --mui->refs == 0)
        Unload(mui);
}

// Frees what an entry holds once its references are gone. The entry keeps its handle, paths and
// file identity, so ByFile can find and revive it.
void Unload(PltModuleEntry *e)
{
    DropMui(e);
    if (e->kind == PLT_MODULE_CODE) {
        // Detach must come before dlclose, while the code is still mapped. A module loaded with
        // DONT_RESOLVE_DLL_REFERENCES was not attached and gets no call.
        if (e->attached)
            CallDllMain(e, DLL_PROCESS_DETACH);
        e->attached = false;
        if (e->dl)
            dlclose(e->dl);
        e->dl = nullptr;
    }
    // Code modules can hold bytes too, if plt_DataModuleBytes was asked for them.
    std::free(e->bytes);
    e->bytes = nullptr;
    e->size = 0;
}

HMODULE Fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

// Turns the name into a host file, then under the lock tries in turn a module loaded as code, the
// data path and dlopen. A successful call adds one reference unless the module is pinned.
HMODULE LoadModule(const std::u16string &name, DWORD flags)
{
    if (IsSystemName(name))
        return reinterpret_cast<HMODULE>(kSystemHandle);
    std::u16string full;
    std::string host;
    DWORD e = ResolveName(name, full);
    if (e == ERROR_SUCCESS)
        e = plt_MapPath(full.c_str(), host);
    // A denied access is reported as such; other path errors all become "module not found".
    if (e != ERROR_SUCCESS)
        return Fail(e == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_MOD_NOT_FOUND);
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return Fail(ERROR_MOD_NOT_FOUND);
    // The strcpy calls below copy this path into the entry's fixed buffer and rely on this limit.
    if (host.size() >= PLT_HOST_PATH)
        return Fail(ERROR_FILENAME_EXCED_RANGE);

    bool asData = (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                            LOAD_LIBRARY_AS_IMAGE_RESOURCE)) != 0;
    bool noInit = (flags & DONT_RESOLVE_DLL_REFERENCES) != 0;
    bool elf = IsElf(host);
    // The image flag wins when both kinds are asked for. Flavours 1 and 2 of one file have
    // separate entries, bytes and counts.
    uintptr_t flavour = (flags & LOAD_LIBRARY_AS_IMAGE_RESOURCE) ? 2 : 1;

    // Held until the return, through dlopen and DllMain, so another thread cannot find the module
    // before its attach has finished.
    PltProcessLock lock;
    PltProcessBlock *b = Block();
    // A module already loaded as code serves every request for its file.
    PltModuleEntry *entry = ByFile(b, st.st_dev, st.st_ino, true, 0);
    if (entry && IsLoaded(*entry)) {
        if (!entry->pinned)
            ++entry->refs;
        return reinterpret_cast<HMODULE>(entry->handle);
    }
    // A resource file is a library without code, which Windows loads for its
    // resources alone, as a data file.
    if (asData || (noInit && !elf) || (!elf && IsResourceFile(host))) {
        // The file's bytes, for a resource reader; nothing of it runs.
        PltModuleEntry *data = ByFile(b, st.st_dev, st.st_ino, false, flavour);
        if (data && IsLoaded(*data)) {
            ++data->refs;
            return reinterpret_cast<HMODULE>(data->handle);
        }
        BYTE *bytes = nullptr;
        size_t size = 0;
        // Read before an entry is taken, so a failed read leaves the table unchanged.
        if (!ReadWhole(host.c_str(), &bytes, &size))
            return Fail(ERROR_MOD_NOT_FOUND);
        if (!data)
            data = NewEntry(b, PLT_MODULE_DATA, flavour);
        if (!data) {
            // No entry owns the bytes yet, so they are freed here.
            std::free(bytes);
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        data->refs = 1;
        data->dev = st.st_dev;
        data->ino = st.st_ino;
        data->bytes = bytes;
        data->size = size;
        std::strcpy(data->hostPath, host.c_str());
        CopyWide(data->windowsPath, MAX_PATH, full);
        return reinterpret_cast<HMODULE>(data->handle);
    }
    if (!elf)
        return Fail(ERROR_BAD_EXE_FORMAT);
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the module's exports from resolving symbols in objects loaded later.
    void *dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL | kModuleOpenFlags);
    if (!dl) {
        const char *why = dlerror();
        // The file itself was found above, so this text usually means a missing dependency, which
        // Windows also reports as "module not found".
        bool missing = why && std::strstr(why, "cannot open shared object file");
        return Fail(missing ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    }
    // The object's own start-up code may have asked for its handle already.
    entry = ByFile(b, st.st_dev, st.st_ino, true, 0);
    // Constructors run inside dlopen, and one that asks for its own handle makes RegisterHost add
    // a pinned entry with its own linker reference. That reference and the pin are dropped here,
    // so FreeLibrary can later unload the module; dl keeps it mapped.
    if (entry && entry->kind == PLT_MODULE_HOST) {
        dlclose(entry->dl);
        entry->kind = PLT_MODULE_CODE;
        entry->pinned = false;
    } else if (!entry) {
        entry = NewEntry(b, PLT_MODULE_CODE, 0);
    }
    if (!entry) {
        dlclose(dl);
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    entry->kind = PLT_MODULE_CODE;
    entry->dl = dl;
    // Set before DllMain runs, so the module already counts as loaded when its DllMain looks up
    // its own handle or file name.
    entry->refs = 1;
    entry->dev = st.st_dev;
    entry->ino = st.st_ino;
    std::strcpy(entry->hostPath, host.c_str());
    // The path as the disk spells it, whatever case the caller used.
    std::u16string onDisk = plt_WindowsPathOf(host);
    CopyWide(entry->windowsPath, MAX_PATH, onDisk.empty() ? full : onDisk);
    if (!noInit) {
        // Set before the call, because Unload sends the detach only to a module marked as
        // attached, and a refused attach needs it as well.
        entry->attached = true;
        if (!CallDllMain(entry, DLL_PROCESS_ATTACH)) {
            // A refused attach is followed by the detach, then the unload.
            entry->refs = 0;
            Unload(entry);
            return Fail(ERROR_DLL_INIT_FAILED);
        }
    }
    return reinterpret_cast<HMODULE>(entry->handle);
}

// The name of a code module's export number n, from its table of numbered
// exports; null when it has no table or no such number.
const char *NumberedExport(PltModuleEntry *e, WORD n)
{
    if (e->kind != PLT_MODULE_CODE && e->kind != PLT_MODULE_HOST)
        return nullptr;
    auto *table = static_cast<const PltNumberedExport *>(OwnExport(e->dl, PLT_NUMBERED_EXPORTS));
    // A row with ordinal 0 ends the table, and the loop stops at 65536 rows in any case, as many
    // values as a WORD has. A request for 3 returns the name in the row whose ordinal is 3.
    for (int i = 0; table && i < 0x10000 && table[i].ordinal != 0; ++i)
        if (table[i].ordinal == n)
            return table[i].name;
    return nullptr;
}

struct SystemExport {
    const char *name;
    FARPROC proc;
};

// The step through void * avoids compiler warnings about casting between unlike function types.
// Whoever gets the pointer must cast it back to the right signature before calling it.
template <typename F> FARPROC AsProc(F f)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void *>(f));
}

// The loader calls that "kernel32.dll" answers by name.
const SystemExport kSystemExports[] = {
    {"LoadLibraryW", AsProc(&LoadLibraryW)},
    {"LoadLibraryA", AsProc(&LoadLibraryA)},
    {"LoadLibraryExW", AsProc(&LoadLibraryExW)},
    {"LoadLibraryExA", AsProc(&LoadLibraryExA)},
    {"FreeLibrary", AsProc(&FreeLibrary)},
    {"GetProcAddress", AsProc(&GetProcAddress)},
    {"GetModuleHandleW", AsProc(&GetModuleHandleW)},
    {"GetModuleHandleA", AsProc(&GetModuleHandleA)},
    {"GetModuleFileNameW", AsProc(&GetModuleFileNameW)},
};

// Registers an object the host linker loaded (caller holds the lock).
PltModuleEntry *RegisterHost(PltProcessBlock *b, const char *path)
{
    struct stat st;
    // The length test protects the strcpy into the entry's fixed buffer below.
    if (!path || !*path || stat(path, &st) != 0 || std::strlen(path) >= PLT_HOST_PATH)
        return nullptr;
    PltModuleEntry *e = ByFile(b, st.st_dev, st.st_ino, true, 0);
    if (e && IsLoaded(*e))
        return e;
    // A module freed by FreeLibrary that the host linker keeps mapped stays freed.
    if (e && e->kind == PLT_MODULE_CODE)
        return nullptr;
    if (!e)
        e = NewEntry(b, PLT_MODULE_HOST, 0);
    if (!e)
        return nullptr;
    e->kind = PLT_MODULE_HOST;
    // The host linker decides how long this object lives, so FreeLibrary must not count it down.
    e->pinned = true;
    e->dev = st.st_dev;
    e->ino = st.st_ino;
    // RTLD_NOLOAD gives a handle only if the object is already mapped, and adds a linker
    // reference. With a null result, OwnExport finds no exports.
    e->dl = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    std::strcpy(e->hostPath, path);
    CopyWide(e->windowsPath, MAX_PATH, WindowsPathFor(path));
    return e;
}

struct HostSearch {
    std::u16string wanted;  // upper-case base name
    std::string found;
};

// Called by dl_iterate_phdr for each mapped object; returning 1 ends the walk. The main program
// has an empty name and is passed over, as are objects outside the root, which have no Windows
// path.
int FindHostObject(struct dl_phdr_info *info, size_t, void *data)
{
    auto *search = static_cast<HostSearch *>(data);
    if (!info->dlpi_name || !*info->dlpi_name)
        return 0;
    std::u16string windows = plt_WindowsPathOf(info->dlpi_name);
    if (!windows.empty() && plt_Upcase(BaseName(windows)) == search->wanted) {
        search->found = info->dlpi_name;
        return 1;
    }
    return 0;
}

} // namespace

HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags)
{
    if (file)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!fileName)
        return Fail(ERROR_INVALID_PARAMETER);
    return LoadModule(fileName, flags);
}

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName)
{
    return LoadLibraryExW(fileName, nullptr, 0);
}

HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags)
{
    if (!fileName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string name = plt_WidenAnsi(fileName);
    return LoadLibraryExW(name.c_str(), file, flags);
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName)
{
    return LoadLibraryExA(fileName, nullptr, 0);
}

BOOL WINAPI FreeLibrary(HMODULE module)
{
    PltProcessLock lock;
    PltModuleEntry *e = ByHandle(Block(), module);
    // Null must be refused here, since ByHandle turns it into the program.
    if (!e || !module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (e->pinned)
        return TRUE;
    // A handle that was already freed fails here, so the count does not fall below zero.
    if (e->refs <= 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (--e->refs == 0)
        Unload(e);
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName)
{
    // A pointer value below 0x10000 is an export number, not a string. Zero is refused, as it
    // covers a null name and is the end mark of the table.
    if (!procName || (IS_INTRESOURCE(procName) && LOWORD((ULONG_PTR)procName) == 0)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    PltProcessLock lock;
    PltModuleEntry *e = ByHandle(Block(), module);
    if (!e || !IsLoaded(*e)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (IS_INTRESOURCE(procName)) {
        // An export by number (MAKEINTRESOURCEA): the module's table of numbered
        // exports names it, as a Windows export table's ordinal does.
        procName = NumberedExport(e, LOWORD((ULONG_PTR)procName));
        // The program, kernel32 and data modules have no numbered table, so a number fails for
        // them.
        if (!procName) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
    }
    void *sym = nullptr;
    if (e->kind == PLT_MODULE_SYSTEM) {
        for (const auto &x : kSystemExports)
            if (std::strcmp(x.name, procName) == 0)
                return x.proc;
    } else if (e->kind == PLT_MODULE_PROGRAM) {
        // A search from this handle also covers the libraries the program links to; OwnExport
        // narrows it to the program's own symbols.
        void *self = dlopen(nullptr, RTLD_NOW);
        sym = OwnExport(self, procName);
        if (self)
            dlclose(self);
    } else if (e->kind != PLT_MODULE_DATA) {
        sym = OwnExport(e->dl, procName);
    }
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC proc = reinterpret_cast<FARPROC>(sym);
    PltProcessBlock *b = Block();
    // The filter sees the export's name even when it was asked for by number, and the caller's
    // handle as given, which may be null for the program. Its answer is returned as it is.
    return b->exportFilter ? b->exportFilter(module, procName, proc) : proc;
}

// The filter is kept in the process block, so it serves all copies of this layer. Null removes it.
void plt_SetExportFilter(FARPROC (*filter)(HMODULE module, const char *name, FARPROC proc))
{
    PltProcessLock lock;
    Block()->exportFilter = filter;
}

BOOL WINAPI DisableThreadLibraryCalls(HMODULE module)
{
    // Threads never reach DllMain here; nothing to turn off.
    return TRUE;
}

// Adds no reference, so the handle is good only while someone else keeps the module loaded.
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName)
{
    if (!moduleName)
        return reinterpret_cast<HMODULE>(kProgramHandle);
    std::u16string name(moduleName);
    if (IsSystemName(name))
        return reinterpret_cast<HMODULE>(kSystemHandle);
    // Must be worked out before ResolveName, which puts a folder in front of a bare name. Bare
    // names then match by base name in any folder, others by full path.
    bool bare = name.find_first_of(TEXT("\\/:")) == std::u16string::npos;
    std::u16string full;
    if (ResolveName(name, full) != ERROR_SUCCESS)
        return Fail(ERROR_MOD_NOT_FOUND);
    std::u16string wantedBase = plt_Upcase(BaseName(full));
    std::u16string wantedFull = plt_Upcase(full);
    PltProcessLock lock;
    PltProcessBlock *b = Block();
    for (int i = 0; i < b->moduleCount; ++i) {
        PltModuleEntry &e = b->modules[i];
        // Modules loaded as data are not found by name, as on Windows; kernel32 was answered
        // above.
        if (!IsLoaded(e) || e.kind == PLT_MODULE_DATA || e.kind == PLT_MODULE_SYSTEM)
            continue;
        std::u16string path = plt_Upcase(e.windowsPath);
        if (bare ? plt_Upcase(BaseName(path)) == wantedBase : path == wantedFull)
            return reinterpret_cast<HMODULE>(e.handle);
    }
    if (bare) {
        // An object the host linker loaded from the root, such as a library a program links to.
        HostSearch search{wantedBase, {}};
        dl_iterate_phdr(FindHostObject, &search);
        if (PltModuleEntry *e = search.found.empty() ? nullptr : RegisterHost(b, search.found.c_str()))
            return reinterpret_cast<HMODULE>(e->handle);
    }
    return Fail(ERROR_MOD_NOT_FOUND);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName)
{
    if (!moduleName)
        return GetModuleHandleW(nullptr);
    std::u16string name = plt_WidenAnsi(moduleName);
    return GetModuleHandleW(name.c_str());
}

BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE *module)
{
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = nullptr;
    // With the address flag, moduleName is not a string but an address inside the wanted module.
    HMODULE h = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
                    ? plt_ModuleOf(reinterpret_cast<const void *>(moduleName))
                    : GetModuleHandleW(moduleName);
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    PltProcessLock lock;
    PltModuleEntry *e = ByHandle(Block(), h);
    // Pinning wins over the other flags and makes later FreeLibrary calls do nothing. Without it,
    // and without the "unchanged" flag, the caller gets a reference that it must free.
    if (e && (flags & GET_MODULE_HANDLE_EX_FLAG_PIN))
        e->pinned = true;
    else if (e && !(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && !e->pinned)
        ++e->refs;
    *module = h;
    return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    std::u16string path;
    {
        PltProcessLock lock;
        PltModuleEntry *e = ByHandle(Block(), module);
        if (!e || !IsLoaded(*e)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        // FixedEntries stores only the program's host path; its Windows path is worked out at the
        // first request.
        if (e->kind == PLT_MODULE_PROGRAM && !e->windowsPath[0])
            CopyWide(e->windowsPath, MAX_PATH, WindowsPathFor(e->hostPath));
        path = e->windowsPath;
    }
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The strict comparison leaves room for the zero. A path of 10 units with size 11 is copied
    // whole and returns 10; with size 10, 9 units are copied and 10 is returned with an error.
    if (path.size() < size) {
        CopyWide(fileName, size, path);
        return static_cast<DWORD>(path.size());
    }
    // Too short: as much as fits, terminated, and the buffer size as the answer.
    CopyWide(fileName, size, path);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

bool plt_DataModuleBytes(HMODULE module, const BYTE **data, size_t *size)
{
    if (!data || !size)
        return false;
    PltProcessLock lock;
    PltModuleEntry *e = ByHandle(Block(), module);
    if (!e || !IsLoaded(*e) || e->kind == PLT_MODULE_SYSTEM)
        return false;
    // A code module's or the program's file is read at the first request and then kept. The entry
    // owns the bytes, so the pointer given out holds only until the module is unloaded.
    if (!e->bytes && !ReadWhole(e->hostPath, &e->bytes, &e->size))
        return false;
    *data = e->bytes;
    *size = e->size;
    return true;
}

HMODULE plt_ModuleOf(const void *address)
{
    Dl_info info;
    struct link_map *map = nullptr;
    if (!address || !dladdr1(address, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) || !map)
        return nullptr;
    PltProcessLock lock;
    PltProcessBlock *b = Block();
    // The linker gives the main program an empty name.
    if (!map->l_name || !*map->l_name)
        return reinterpret_cast<HMODULE>(kProgramHandle);
    struct stat st;
    if (stat(map->l_name, &st) != 0)
        return nullptr;
    PltModuleEntry *e = ByFile(b, st.st_dev, st.st_ino, true, 0);
    if (e && IsLoaded(*e))
        return reinterpret_cast<HMODULE>(e->handle);
    // An object that did not come through LoadModule gets its entry here. One that FreeLibrary
    // freed but the linker still maps yields null.
    e = RegisterHost(b, map->l_name);
    return e ? reinterpret_cast<HMODULE>(e->handle) : nullptr;
}

HMODULE plt_ThisModule()
{
    // Passes the address of this very function, so the answer is the object in which that address
    // lies.
    return plt_ModuleOf(reinterpret_cast<const void *>(&plt_ThisModule));
}

// Returns -1 for an unknown handle and 0 for an unloaded module. A pinned one reports at least 1,
// even if its count is 0.
int plt_ModuleRefCount(HMODULE module)
{
    PltProcessLock lock;
    PltModuleEntry *e = ByHandle(Block(), module);
    if (!e)
        return -1;
    return e->pinned ? (e->refs > 0 ? e->refs : 1) : e->refs;
}

// Unload leaves the path in place, so it can still be read afterwards. Kernel32 and unknown
// handles give an empty string.
std::string plt_ModuleHostPath(HMODULE module)
{
    PltProcessLock lock;
    PltModuleEntry *e = ByHandle(Block(), module);
    return e ? std::string(e->hostPath) : std::string();
}

// Finds a module's language file and remembers the outcome, a miss included, until the module is
// unloaded. The lock is released during the search, so the entry is looked up and checked again
// before the result is stored.
HMODULE kernel_MuiModule(HMODULE module)
{
    std::u16string path;
    {
        PltProcessLock lock;
        PltModuleEntry *e = ByHandle(Block(), module);
        if (!e || !IsLoaded(*e) || e->kind == PLT_MODULE_SYSTEM || e->kind == PLT_MODULE_PROGRAM)
            return nullptr;
        if (e->muiSought)
            return reinterpret_cast<HMODULE>(e->mui);
        path = e->windowsPath;
    }
    std::u16string base = BaseName(path);
    // Keeps the final separator: "C:\App\foo.dll" gives "C:\App\", and for en-US the file sought
    // is "C:\App\en-US\foo.dll.mui".
    std::u16string folder = path.substr(0, path.size() - base.size());
    HMODULE found = nullptr;
    if (base.size() <= 4 || plt_Upcase(base.substr(base.size() - 4)) != TEXT(".MUI")) {
        // The user's language, then the system's, as Windows falls back.
        for (LANGID lang : {GetUserDefaultUILanguage(), GetSystemDefaultUILanguage()}) {
            WCHAR name[85] = {};  // LOCALE_NAME_MAX_LENGTH
            if (!GetLocaleInfoW(MAKELCID(lang, SORT_DEFAULT), LOCALE_SNAME, name, 85))
                continue;
            std::u16string mui = folder + name + TEXT("\\") + base + TEXT(".mui");
            // A missing language file is normal, so the error it sets must not replace the
            // caller's last error.
            DWORD saved = GetLastError();
            found = LoadLibraryExW(mui.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            SetLastError(saved);
            if (found)
                break;
        }
    }
    PltProcessLock lock;
    PltModuleEntry *e = ByHandle(Block(), module);
    if (!e || !IsLoaded(*e) || e->muiSought) {
        // Unloaded or sought meanwhile: what was loaded here is not kept.
        PltModuleEntry *extra = found ? ByHandle(Block(), found) : nullptr;
        // Gives back only the reference taken above; if another thread stored the same file, its
        // own reference keeps it loaded.
        if (extra && extra->refs > 0 && --extra->refs == 0)
            Unload(extra);
        return e && IsLoaded(*e) ? reinterpret_cast<HMODULE>(e->mui) : nullptr;
    }
    // The entry now holds the reference from LoadLibraryExW, and DropMui gives it back. Callers
    // get the handle without one of their own.
    e->mui = reinterpret_cast<uintptr_t>(found);
    e->muiSought = true;
    return found;
}
