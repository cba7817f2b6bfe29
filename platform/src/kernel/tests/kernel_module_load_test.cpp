// Loading modules by Windows path: references, DllMain, exports, file names
// and data files.
#include "plt/files.h"
#include "plt/root.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// These two name the same folder, once relative to the root on the host and once as Windows sees
// it. SetUp copies the module through the first and tests load it through the second, so they must
// be changed together.
const char *kDriverDir = "drives/c/Windows/System32/spool/drivers/x64/3";
const char *kModulePath = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\plt_testmod.dll";

// These must agree with the functions that the test module exports, because Proc casts to them
// unchecked.
typedef int (*ValueFn)();
typedef HMODULE (*SelfFn)();
typedef DWORD (*PathFn)(WCHAR *, DWORD);

// Puts a copy of the test module in the driver folder for each test and keeps track of what was
// loaded. Tests follow the module's life through its reference count and the log of its DllMain
// calls.
class ModuleLoad : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        // copy_file creates no folders, so the driver folder has to exist once the base set-up is
        // done.
        fs::copy_file(PLT_TESTMOD, RootPath(std::string(kDriverDir) + "/plt_testmod.dll"));
        path_ = brtest::W(kModulePath);
    }
    // One handle can carry several references, so it is freed until its count is 0. A handle
    // recorded twice does no harm, as its count is already 0 the second time. This happens before
    // the base tear-down.
    void TearDown() override
    {
        // Nothing a test loaded may stay loaded for the next one.
        for (HMODULE h : loaded_)
            while (plt_ModuleRefCount(h) > 0)
                FreeLibrary(h);
        RootFixture::TearDown();
    }
    // Records the handle for TearDown, once per successful call, and passes failures through as
    // null with the last error untouched by the recording.
    HMODULE Load(const WCHAR *path, DWORD flags = 0)
    {
        HMODULE h = LoadLibraryExW(path, nullptr, flags);
        if (h)
            loaded_.push_back(h);
        return h;
    }
    // The DllMain calls logged so far, each "attach <handle>" or "detach <handle>".
    std::vector<std::string> Log()
    {
        // A log that does not exist gives an empty list, which tests read as proof that no DllMain
        // ran. Lines add up over a test, so a reload appears after the earlier attach and detach.
        std::vector<std::string> lines;
        std::ifstream in(RootPath("testmod.log"));
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    // Lower-case digits without a 0x prefix, to match the handles as they are written in the log.
    static std::string Hex(HMODULE h)
    {
        std::ostringstream ss;
        ss << std::hex << reinterpret_cast<uintptr_t>(h);
        return ss.str();
    }
    // The step through void * turns one function pointer type into another. A name that is not
    // found gives null, so callers check the result before they call it.
    template <typename F> F Proc(HMODULE h, const char *name)
    {
        return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(h, name)));
    }

    // kModulePath as UTF-16. Its length is also the expected answer of GetModuleFileNameW, which
    // leaves out the terminator.
    std::u16string path_;
    // May hold the same handle more than once.
    std::vector<HMODULE> loaded_;
};

TEST_F(ModuleLoad, LoadsThroughAWindowsPathAndKnowsItself)
{
    SetLastError(0xdeadbeef);
    HMODULE h = Load(path_.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
    EXPECT_EQ(Log(), std::vector<std::string>{"attach " + Hex(h)});
    auto value = Proc<ValueFn>(h, "TestMod_Value");
    ASSERT_NE(value, nullptr);
    EXPECT_GE(value(), 42);

    WCHAR buf[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(h, buf, MAX_PATH), path_.size());
    EXPECT_EQ(buf, path_);
    // The module's own copy of the platform finds the same handle and path.
    EXPECT_EQ(Proc<SelfFn>(h, "TestMod_Self")(), h);
    WCHAR own[MAX_PATH];
    EXPECT_EQ(Proc<PathFn>(h, "TestMod_OwnPath")(own, MAX_PATH), path_.size());
    EXPECT_EQ(own, path_);
    EXPECT_EQ(plt_ModuleOf(reinterpret_cast<const void *>(value)), h);
    // With the from-address flag the name argument is really an address inside the module. The
    // other flag takes no reference, which is why the count below is still 1.
    HMODULE byAddress = nullptr;
    EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(value), &byAddress));
    EXPECT_EQ(byAddress, h);
    EXPECT_EQ(plt_ModuleRefCount(h), 1);

    // Names are matched without case, and separators may be either kind.
    std::u16string other = brtest::W("c:/windows/system32/SPOOL/drivers/x64/3/PLT_TESTMOD.DLL");
    EXPECT_EQ(Load(other.c_str()), h);
    EXPECT_EQ(plt_ModuleRefCount(h), 2);
    EXPECT_EQ(Log().size(), 1u);  // no second attach
}

// Two loads give one attach and a count of 2. The first FreeLibrary lowers the count, and the
// second brings it to 0 and runs the detach.
TEST_F(ModuleLoad, ReferenceCountsAttachAndDetach)
{
    HMODULE h = Load(path_.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Load(path_.c_str()), h);
    EXPECT_EQ(plt_ModuleRefCount(h), 2);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_NE(GetProcAddress(h, "TestMod_Value"), nullptr);  // still loaded
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(Log(), (std::vector<std::string>{"attach " + Hex(h), "detach " + Hex(h)}));
    EXPECT_EQ(plt_ModuleRefCount(h), 0);

    // After the last reference is gone the handle is unknown to each of these calls, although the
    // module's file is still there.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(FreeLibrary(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(h, "TestMod_Value"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    WCHAR buf[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(h, buf, MAX_PATH), 0u);

    // Loaded again, the file gets its old handle back and a new attach.
    EXPECT_EQ(Load(path_.c_str()), h);
    // The log now reads attach, detach, attach.
    EXPECT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[2], "attach " + Hex(h));
}

TEST_F(ModuleLoad, BareNamesAndModuleHandles)
{
    // The bare name is resolved in the system folder, so a second copy is needed there.
    fs::copy_file(PLT_TESTMOD, RootPath("drives/c/Windows/System32/plt_testmod.dll"));
    HMODULE h = Load(TEXT("PLT_TESTMOD"));  // ".dll" is added, the system folder searched
    ASSERT_NE(h, nullptr);
    WCHAR buf[MAX_PATH];
    GetModuleFileNameW(h, buf, MAX_PATH);
    EXPECT_EQ(brtest::U8(buf), "C:\\Windows\\System32\\plt_testmod.dll");
    // A loaded module is found by file name, by name without its extension and by full path, in
    // any case.
    EXPECT_EQ(GetModuleHandleW(TEXT("plt_testmod.dll")), h);
    EXPECT_EQ(GetModuleHandleW(TEXT("Plt_TestMod")), h);
    EXPECT_EQ(GetModuleHandleW(TEXT("C:\\Windows\\System32\\plt_testmod.dll")), h);
    EXPECT_EQ(GetModuleHandleA("plt_testmod.dll"), h);
    // The copy in the driver folder is another module.
    HMODULE driver = Load(path_.c_str());
    ASSERT_NE(driver, nullptr);
    EXPECT_NE(driver, h);
    EXPECT_EQ(GetModuleHandleW(path_.c_str()), driver);

    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetModuleHandleW(TEXT("nothere.dll")), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    HMODULE program = GetModuleHandleW(nullptr);
    EXPECT_NE(program, nullptr);
    EXPECT_EQ(plt_ThisModule(), program);
    // The program is reported as if it lay in the system folder, under the name of this test's
    // executable, so renaming that executable means changing this string.
    std::string programPath = "C:\\Windows\\System32\\platform_kernel_module_load_test";
    EXPECT_EQ(GetModuleFileNameW(nullptr, buf, MAX_PATH), programPath.size());
    EXPECT_EQ(brtest::U8(buf), programPath);
}

TEST_F(ModuleLoad, RefusedAttachUnloadsAndFails)
{
    // Has to be set before the load, since DllMain runs inside it.
    ASSERT_TRUE(plt_SetSetting("testmod_attach", "refuse"));
    SetLastError(0xdeadbeef);
    EXPECT_EQ(Load(path_.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DLL_INIT_FAILED);
    std::vector<std::string> log = Log();
    // The refused attach is still followed by a detach. No handle was returned to compare with, so
    // just the seven-character prefixes are checked.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].substr(0, 7), "attach ");
    EXPECT_EQ(log[1].substr(0, 7), "detach ");
    EXPECT_EQ(GetModuleHandleW(TEXT("plt_testmod.dll")), nullptr);
}

TEST_F(ModuleLoad, LoadingItselfFromDllMainDoesNotAttachAgain)
{
    ASSERT_TRUE(plt_SetSetting("testmod_attach", "loadself"));
    HMODULE h = Load(path_.c_str());
    ASSERT_NE(h, nullptr);
    // The self line comes from the load made inside DllMain. It reports the same handle, no second
    // attach follows, and the count ends at 1.
    EXPECT_EQ(Log(), (std::vector<std::string>{"attach " + Hex(h), "self " + Hex(h)}));
    EXPECT_EQ(plt_ModuleRefCount(h), 1);
}

TEST_F(ModuleLoad, LoadAndExportFailures)
{
    std::ofstream(RootPath(std::string(kDriverDir) + "/text.dll")) << "not a library";
    struct Case {
        const char *path;
        DWORD error;
    };
    // A file that exists but is no library has a different code from a missing one. A folder
    // counts as missing, and a path that climbs above the drive's top is denied.
    const Case cases[] = {
        {"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\missing.dll", ERROR_MOD_NOT_FOUND},
        {"C:\\NoFolder\\x.dll", ERROR_MOD_NOT_FOUND},
        {"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\text.dll", ERROR_BAD_EXE_FORMAT},
        {"C:\\Windows\\System32\\spool\\drivers\\x64\\3", ERROR_MOD_NOT_FOUND},
        {"C:\\..\\x.dll", ERROR_ACCESS_DENIED},
        {"", ERROR_MOD_NOT_FOUND},
    };
    for (const Case &c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(Load(brtest::W(c.path).c_str()), nullptr) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    SetLastError(0xdeadbeef);
    // A null name is a bad parameter, unlike the empty name in the table, which is simply not
    // found.
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    HMODULE h = Load(path_.c_str());
    ASSERT_NE(h, nullptr);
    struct Export {
        LPCSTR name;
        HMODULE module;
        DWORD error;
    };
    const Export exports[] = {
        {"NoSuchExport", h, ERROR_PROC_NOT_FOUND},
        {"malloc", h, ERROR_PROC_NOT_FOUND},  // a dependency's name is not this module's export
        {MAKEINTRESOURCEA(1), h, ERROR_PROC_NOT_FOUND},
        {"TestMod_Value", reinterpret_cast<HMODULE>(0x5550000), ERROR_MOD_NOT_FOUND},
    };
    for (const Export &e : exports) {
        SetLastError(0xdeadbeef);
        // The name is not printed on failure, because MAKEINTRESOURCEA(1) is a number in pointer
        // form and not a readable text.
        EXPECT_EQ(GetProcAddress(e.module, e.name), nullptr);
        EXPECT_EQ(GetLastError(), e.error);
    }
    SetLastError(0xdeadbeef);
    // No load returned this value, so it is refused in the same way as in the export table above.
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x5550000)));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleLoad, DataFilesKeepBytesAndRunNothing)
{
    std::string resources = "resource table bytes";
    std::ofstream(RootPath(std::string(kDriverDir) + "/brennares.zrs"), std::ios::binary) << resources;
    std::u16string resPath = brtest::W("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\brennares.zrs");
    struct Case {
        DWORD flags;
        uintptr_t lowBits;
    };
    // The two lowest bits of a data handle tell how it was loaded. The image-resource flag gives 2
    // even when combined with the data-file flag.
    const Case cases[] = {
        {LOAD_LIBRARY_AS_DATAFILE, 1},
        {LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE, 1},
        {LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE, 2},
        {DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH, 1},  // not a shared object: data
    };
    for (const Case &c : cases) {
        HMODULE h = Load(resPath.c_str(), c.flags);
        ASSERT_NE(h, nullptr) << c.flags;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(h) & 3, c.lowBits) << c.flags;
        const BYTE *data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(plt_DataModuleBytes(h, &data, &size));
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(data), size), resources);
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GetProcAddress(h, "DllMain"), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
        EXPECT_EQ(GetModuleHandleW(TEXT("brennares.zrs")), nullptr);  // data files are not modules
        EXPECT_TRUE(FreeLibrary(h));
        // Once the handle is freed its bytes can no longer be asked for, so data from the earlier
        // call must not be used.
        EXPECT_FALSE(plt_DataModuleBytes(h, &data, &size));
    }
    SetLastError(0xdeadbeef);
    EXPECT_EQ(LoadLibraryW(resPath.c_str()), nullptr);  // as code it is no library
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_EXE_FORMAT);

    // A shared object loaded as data runs no DllMain; its bytes are the file's.
    HMODULE asData = Load(path_.c_str(), LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(asData, nullptr);
    // SetUp does not load the module, so an empty log means that this load ran no code from it.
    EXPECT_TRUE(Log().empty());
    const BYTE *data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(plt_DataModuleBytes(asData, &data, &size));
    EXPECT_EQ(size, fs::file_size(PLT_TESTMOD));
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(data), 4), "\x7f" "ELF");
    // Without DllMain, with the image loaded.
    HMODULE noInit = Load(path_.c_str(), DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(noInit, nullptr);
    EXPECT_TRUE(Log().empty());
    EXPECT_NE(GetProcAddress(noInit, "TestMod_Value"), nullptr);
    // A code module's own bytes are there for a resource reader too.
    ASSERT_TRUE(plt_DataModuleBytes(noInit, &data, &size));
    // The size is compared with the file that SetUp copied from, so the whole file must be
    // available.
    EXPECT_EQ(size, fs::file_size(PLT_TESTMOD));
}

TEST_F(ModuleLoad, FileNameTruncation)
{
    HMODULE h = Load(path_.c_str());
    ASSERT_NE(h, nullptr);
    const DWORD len = static_cast<DWORD>(path_.size());
    struct Case {
        DWORD size;
        DWORD answer;
        DWORD error;
        size_t kept;  // characters before the NUL
    };
    // len leaves out the terminator, so len + 1 is the smallest size that fits. When the text is
    // cut, the answer equals the buffer size and one place goes to the terminator: a size of len
    // keeps len - 1 characters, and a size of 1 keeps none.
    const Case cases[] = {
        {len + 2, len, 0xdeadbeef, len},
        {len + 1, len, 0xdeadbeef, len},
        {len, len, ERROR_INSUFFICIENT_BUFFER, len - 1},
        {len - 1, len - 1, ERROR_INSUFFICIENT_BUFFER, len - 2},
        {1, 1, ERROR_INSUFFICIENT_BUFFER, 0},
    };
    for (const Case &c : cases) {
        // The largest size tried is len + 2, so the cell just after it is still inside these len +
        // 4 and can be checked for the filling.
        std::vector<WCHAR> buf(len + 4, 'Z');
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GetModuleFileNameW(h, buf.data(), c.size), c.answer) << c.size;
        EXPECT_EQ(GetLastError(), c.error) << c.size;
        EXPECT_EQ(std::u16string(buf.data()), path_.substr(0, c.kept)) << c.size;
        EXPECT_EQ(buf[c.size], 'Z') << "wrote past the buffer at size " << c.size;
    }
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetModuleFileNameW(h, nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    WCHAR small[4];
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x5550000), small, 4), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleLoad, SystemModuleAnswersTheLoaderCalls)
{
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(GetModuleHandleW(TEXT("kernel32.dll")), kernel);
    typedef HMODULE(WINAPI * LoadExA)(LPCSTR, HANDLE, DWORD);
    typedef BOOL(WINAPI * Free)(HMODULE);
    // The loader calls are looked up by name as a module would do it. The local free stands for
    // FreeLibrary and hides the C function of that name in this test.
    auto load = Proc<LoadExA>(kernel, "LoadLibraryExA");
    auto free = Proc<Free>(kernel, "FreeLibrary");
    ASSERT_TRUE(load && free);
    EXPECT_EQ(GetProcAddress(kernel, "NoSuchCall"), nullptr);
    HMODULE h = load(kModulePath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(h, nullptr);
    // This load did not go through Load, so the handle is recorded by hand for TearDown in case a
    // later check fails.
    loaded_.push_back(h);
    EXPECT_TRUE(free(h));
    EXPECT_EQ(plt_ModuleRefCount(h), 0);
    EXPECT_TRUE(FreeLibrary(kernel));  // never unloaded
    EXPECT_EQ(GetModuleHandleA("kernel32"), kernel);
}

} // namespace

// An export filter sees every export found (with its module and name) and
// answers what the caller gets; a name not found never reaches it, and
// without a filter the module's own address comes back again.
namespace {
// Holds the arguments of the latest filter call and the number of calls since the last reset.
struct FilterSeen {
    HMODULE module = nullptr;
    std::string name;
    FARPROC found = nullptr;
    int calls = 0;
};
// Global because the filter is a plain function with no argument for a test's own data.
FilterSeen g_seen;
int Replacement()
{
    return 7;
}
// Notes the call, then swaps the address for TestMod_Value and hands back any other export as it
// was found.
FARPROC ReplaceValue(HMODULE module, const char *name, FARPROC proc)
{
    g_seen.module = module, g_seen.name = name, g_seen.found = proc, g_seen.calls++;
    return std::string(name) == "TestMod_Value" ? reinterpret_cast<FARPROC>(reinterpret_cast<void *>(&Replacement))
                                                : proc;
}
} // namespace

TEST_F(ModuleLoad, ExportFilterAnswersInsteadOfTheExport)
{
    HMODULE h = Load(path_.c_str());
    ASSERT_NE(h, nullptr);
    // Both addresses are taken before the filter is installed, to compare with what comes back
    // during and after it.
    FARPROC own = GetProcAddress(h, "TestMod_Value");
    FARPROC self = GetProcAddress(h, "TestMod_Self");
    ASSERT_NE(own, nullptr);
    g_seen = FilterSeen();
    plt_SetExportFilter(ReplaceValue);
    auto value = Proc<ValueFn>(h, "TestMod_Value");
    EXPECT_EQ(GetProcAddress(h, "TestMod_Self"), self);  // passed through as found
    EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);
    // The filter is removed before the next ASSERT, which could leave the test early and keep it
    // installed for later ones.
    plt_SetExportFilter(nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 7);
    // Three names were looked up under the filter but NoSuchExport was not found, so it saw two.
    // The latest was TestMod_Self, which the following checks expect.
    EXPECT_EQ(g_seen.calls, 2);
    EXPECT_EQ(g_seen.module, h);
    EXPECT_EQ(g_seen.name, "TestMod_Self");
    EXPECT_EQ(g_seen.found, self);
    EXPECT_EQ(GetProcAddress(h, "TestMod_Value"), own);
    // The lookup just above ran without the filter, so the count has not moved.
    EXPECT_EQ(g_seen.calls, 2);
}
