// brenna host pjl: talks PJL to the host module as a port-side component would.
// Loads brennahm.dll with LoadLibraryW, opens a handle whose callbacks lead to
// a small simulated printer, passes each line of standard input through
// PYX_Write and prints what PYX_Read answers, or "(no reply)".
#include "commands.h"

#include "windows.h"

#include "plt/paths.h"
#include "plt/root.h"

#include "../../hostmodule/pyx.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace brenna {

namespace {

// Where the module is installed in the system root, and loaded from by name.
const WCHAR kModulePath[] = TEXT("C:\\Windows\\System32\\brennahm.dll");

// A printer that answers the open packet with its device-information block
// and status requests with a block of the requested type; it takes every byte.
struct SimulatedPrinter {
    std::deque<std::vector<BYTE>> replies;
    DWORD pageCount = 1234;
};

BOOL WINAPI PrinterWrite(LPVOID user, LPCVOID data, DWORD length, LPDWORD written)
{
    SimulatedPrinter *printer = static_cast<SimulatedPrinter *>(user);
    const BYTE *p = static_cast<const BYTE *>(data);
    if (length >= 7 && p[0] == 0x1B && p[1] == '@') {
        std::vector<BYTE> j(20, 0);
        j[0] = 'J';
        printer->replies.push_back(j);
    } else if (length >= 8 && p[0] == 0x1B && p[1] == '`') {
        std::vector<BYTE> block(p[6] == 0 ? 44 : p[6] == 2 ? 16 : 20, 0);
        block[0] = p[6] == 0 ? 'S' : p[6];
        if (p[6] == 0) {
            for (int i = 0; i < 4; ++i) {
                block[32 + i] = static_cast<BYTE>(printer->pageCount >> (8 * i));  // page count
                block[36 + i] = static_cast<BYTE>(16777216u >> (8 * i));           // free memory
            }
        } else if (p[6] == 2) {
            for (int i = 0; i < 4; ++i)
                block[12 + i] = static_cast<BYTE>(8388608u >> (8 * i));  // largest free block
        }
        printer->replies.push_back(block);
    }
    *written = length;
    return TRUE;
}

BOOL WINAPI PrinterRead(LPVOID user, LPVOID buffer, DWORD length, LPDWORD got)
{
    SimulatedPrinter *printer = static_cast<SimulatedPrinter *>(user);
    *got = 0;
    if (printer->replies.empty())
        return TRUE;
    std::vector<BYTE> &reply = printer->replies.front();
    DWORD n = reply.size() < length ? static_cast<DWORD>(reply.size()) : length;
    std::memcpy(buffer, reply.data(), n);
    printer->replies.pop_front();
    *got = n;
    return TRUE;
}

// Copies the module from the build's driver stage folder into the system root.
bool InstallModule(std::string &error)
{
    std::string target;
    if (plt_MapPath(kModulePath, target, true) != ERROR_SUCCESS) {
        error = "cannot map the module's path into the system root";
        return false;
    }
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    fs::copy_file(fs::path(BRENNA_DRIVER_STAGE) / "brennahm.dll", target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = std::string("cannot install brennahm.dll from ") + BRENNA_DRIVER_STAGE + ": " + ec.message();
        return false;
    }
    return true;
}

template <typename T> T Export(HMODULE module, const char *name)
{
    return reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

} // namespace

int RunHostParse(int argc, char **argv);
int RunHostRun(int argc, char **argv);

int RunHost(int argc, char **argv)
{
    if (argc >= 1 && !std::strcmp(argv[0], "parse"))
        return RunHostParse(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "run"))
        return RunHostRun(argc - 1, argv + 1);
    const char usage[] = "usage: brenna host pjl   (PJL lines on standard input)\n"
                         "       brenna host parse JOB.prn --out DIR\n"
                         "       brenna host run [JOB.prn] --out DIR [--fault SCRIPT] [--cancel-after N]\n"
                         "                       [--eeprom ADDRESS:COUNT] [--firmware IMAGE]";
    if (argc >= 1 && std::strcmp(argv[0], "pjl"))
        return Fail(std::string("host: unknown subcommand '") + argv[0] + "'\n" + usage);
    if (argc != 1)
        return Fail(usage);
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    if (!InstallModule(error))
        return Fail(error);
    HMODULE module = LoadLibraryW(kModulePath);
    if (!module)
        return Fail("cannot load brennahm.dll: error " + std::to_string(GetLastError()));
    auto open = Export<PYX_OPEN_PROC>(module, "PYX_Open");
    auto close = Export<PYX_CLOSE_PROC>(module, "PYX_Close");
    auto write = Export<PYX_WRITE_EXPORT>(module, "PYX_Write");
    auto read = Export<PYX_READ_EXPORT>(module, "PYX_Read");
    if (!open || !close || !write || !read) {
        FreeLibrary(module);
        return Fail("brennahm.dll lacks a PYX export");
    }
    SimulatedPrinter printer;
    HANDLE handle = NULL;
    if (!open(&printer, PrinterWrite, PrinterRead, &handle)) {
        FreeLibrary(module);
        return Fail("PYX_Open failed");
    }
    int status = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        line += "\n";
        const BYTE *data = reinterpret_cast<const BYTE *>(line.data());
        DWORD left = static_cast<DWORD>(line.size());
        // The module may take fewer bytes than given; hand in the rest again.
        for (int tries = 0; left && tries < 100; ++tries) {
            DWORD consumed = 0;
            if (!write(handle, data, left, &consumed)) {
                status = Fail("PYX_Write refused the line");
                break;
            }
            data += consumed;
            left -= consumed;
        }
        BYTE buffer[4096];
        DWORD got = 0;
        bool replied = false;
        while (read(handle, buffer, sizeof(buffer), &got) && got) {
            std::fwrite(buffer, 1, got, stdout);
            replied = true;
        }
        // A line the module answers with nothing still gets a line, so each line's answer shows.
        if (!replied)
            std::puts("(no reply)");
        std::fflush(stdout);
    }
    if (!close(handle))
        status = Fail("PYX_Close failed");
    // The module stays loaded for the rest of the process, as a port monitor keeps it.
    return status;
}

} // namespace brenna
