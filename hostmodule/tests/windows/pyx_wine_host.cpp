// A port-side program for Windows: loads the host module brennahm.dll by
// name, opens it on the simulated printer with GetProcAddress'd exports, feeds
// it a job stream in pieces, drains its replies and waits, in real time, until
// the module has nothing left; then runs the device steps and writes what the
// printer printed as "brenna host run" does (pages.txt, the pages as PBM,
// ustatus.txt and .raw, device.txt), so that the two can be compared file for file.
// On standard output: one line a printed page with the MD5 of its PBM, the
// USTATUS lines, the printer's violations and the outcome.
//
// usage: pyx_wine_host DLL [JOB.prn] --out DIR [--fault SCRIPT]
//                      [--eeprom ADDRESS:COUNT] [--firmware IMAGE] [--bound SECONDS]
// Exit status 0 when everything printed with no printer violation, 1 when the
// job failed or hung past the bound, 2 for a missing DLL, export or file.
#include <windows.h>

#include "pgf.h"
#include "sim.h"
#include "sim_port.h"
#include "utl_md5.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Real time the whole run may take unless --bound says otherwise.
const DWORD kBoundSeconds = 90;
// Real time between two looks at a module that is still busy.
const DWORD kLookMs = 10;

const char kUsage[] = "usage: pyx_wine_host DLL [JOB.prn] --out DIR [--fault SCRIPT] [--eeprom ADDRESS:COUNT] "
                      "[--firmware IMAGE] [--bound SECONDS]";

// One line on standard error; answers the status for a bad argument or file.
int Refuse(const std::string &line)
{
    std::fprintf(stderr, "pyx_wine_host: %s\n", line.c_str());
    return 2;
}

// What the command line asks for.
struct Options {
    std::string dll, job, out, fault, firmware;
    SimDeviceSteps steps = {};
    DWORD boundSeconds = kBoundSeconds;
};

// Reads the arguments in any order after the DLL; FALSE with the error line.
BOOL ParseOptions(int argc, char **argv, Options &o, std::string &error)
{
    if (argc < 2) {
        error = kUsage;
        return FALSE;
    }
    o.dll = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        BOOL hasValue = i + 1 < argc;
        if (a == "--out" && hasValue && o.out.empty())
            o.out = argv[++i];
        else if (a == "--fault" && hasValue && o.fault.empty())
            o.fault = argv[++i];
        else if (a == "--firmware" && hasValue && o.firmware.empty())
            o.firmware = argv[++i];
        else if (a == "--eeprom" && hasValue && !o.steps.eeprom) {
            if (!sim_ParseEepromStep(argv[++i], &o.steps, &error))
                return FALSE;
        } else if (a == "--bound" && hasValue) {
            char *end = nullptr;
            unsigned long n = std::strtoul(argv[++i], &end, 10);
            if (!end || *end || n < 1 || n > 3600) {
                error = "--bound takes 1 to 3600 seconds";
                return FALSE;
            }
            o.boundSeconds = static_cast<DWORD>(n);
        } else if (!a.empty() && a[0] != '-' && o.job.empty())
            o.job = a;
        else {
            error = "unknown, repeated or incomplete argument '" + a + "'\n" + kUsage;
            return FALSE;
        }
    }
    if ((o.job.empty() && !o.steps.eeprom && o.firmware.empty()) || o.out.empty()) {
        error = std::string("a job file and --out DIR are required (a device step may stand for the job)\n") + kUsage;
        return FALSE;
    }
    return TRUE;
}

// Reads a whole file; FALSE when it cannot be opened or read.
BOOL ReadWhole(const std::string &path, std::string &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return FALSE;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return !in.bad();
}

// The export by name, in the type of its slot; FALSE when the DLL lacks it.
template <typename T> BOOL Take(HMODULE module, const char *name, T *slot, std::string &missing)
{
    *slot = reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    if (!*slot && missing.empty())
        missing = name;
    return *slot != nullptr;
}

// The MD5 of bytes as 32 hex digits.
std::string Md5Hex(const std::string &bytes)
{
    Md5Context context;
    utl_Md5Init(&context);
    utl_Md5Update(&context, bytes.data(), static_cast<DWORD>(bytes.size()));
    BYTE digest[16];
    utl_Md5Finish(&context, digest);
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// A run of the module on one simulated printer.
struct Run {
    SimModuleExports module = {};
    HANDLE handle = nullptr;
    SimPrinter *printer = nullptr;
    std::string replies;
    ULONGLONG deadline = 0;
};

// Takes the queued replies.
void TakeReplies(Run &run)
{
    BYTE buffer[4096];
    DWORD got = 0;
    while (run.module.read(run.handle, buffer, sizeof(buffer), &got) && got)
        run.replies.append(reinterpret_cast<const char *>(buffer), got);
}

// Hands bytes to the module in pieces, again while it takes nothing (its page
// ring full), gathering replies; FALSE when a write is refused or the bound
// passes first.
BOOL Feed(Run &run, const std::string &bytes)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        DWORD n = bytes.size() - pos < SIM_PORT_CHUNK ? static_cast<DWORD>(bytes.size() - pos) : SIM_PORT_CHUNK;
        DWORD took = 0;
        if (!run.module.write(run.handle, reinterpret_cast<const BYTE *>(bytes.data()) + pos, n, &took))
            return FALSE;
        pos += took;
        TakeReplies(run);
        if (GetTickCount64() > run.deadline)
            return FALSE;
        if (!took)
            Sleep(kLookMs);
    }
    return TRUE;
}

// Waits until the module has nothing left: the worker idle with no job and no
// page in the ring (flash mode, which the module grants only then, is granted
// and handed back at once) and no reply waiting. FALSE when the bound passes.
BOOL WaitIdle(Run &run)
{
    for (;;) {
        TakeReplies(run);
        if (run.module.startFlash(run.handle, 0)) {
            run.module.endFlash(run.handle);
            size_t before = run.replies.size();
            TakeReplies(run);
            if (run.replies.size() == before)
                return TRUE;
        }
        if (GetTickCount64() > run.deadline)
            return FALSE;
        Sleep(kLookMs);
    }
}

// The outcome of the stream's last job as its USTATUS messages tell it.
std::string Outcome(const std::string &replies, size_t printed, int &status)
{
    size_t start = replies.rfind("@PJL USTATUS JOB\r\nSTART");
    std::string job = start == std::string::npos ? replies : replies.substr(start);
    if (job.find("@PJL USTATUS JOB\r\nEND") != std::string::npos && printed && status == 0)
        return "job printed: " + std::to_string(printed) + " page(s)";
    status = 1;
    return "job failed";
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
        return Refuse(error);
    std::string stream, faults;
    if (!options.job.empty() && !ReadWhole(options.job, stream))
        return Refuse("cannot read the job file " + options.job);
    if (!options.fault.empty() && !ReadWhole(options.fault, faults))
        return Refuse("cannot read the fault script " + options.fault);
    if (!options.firmware.empty() && !ReadWhole(options.firmware, options.steps.firmware))
        return Refuse("cannot read the firmware image " + options.firmware);
    if (!options.firmware.empty() && options.steps.firmware.empty())
        return Refuse("the firmware image " + options.firmware + " is empty");
    if (!CreateDirectoryA(options.out.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return Refuse("cannot make " + options.out);
    const std::string name = options.job.empty() ? "the device steps" : "job " + options.job;

    HMODULE dll = LoadLibraryA(options.dll.c_str());
    if (!dll)
        return Refuse("cannot load " + options.dll + ": error " + std::to_string(GetLastError()));
    Run run;
    std::string missing;
    Take(dll, "PYX_Open", &run.module.open, missing);
    Take(dll, "PYX_Close", &run.module.close, missing);
    Take(dll, "PYX_Write", &run.module.write, missing);
    Take(dll, "PYX_Read", &run.module.read, missing);
    Take(dll, "PYX_EEPROMCommand", &run.module.eeprom, missing);
    Take(dll, "PYX_StartFlash", &run.module.startFlash, missing);
    Take(dll, "PYX_WriteFlash", &run.module.writeFlash, missing);
    Take(dll, "PYX_EndFlash", &run.module.endFlash, missing);
    if (!missing.empty()) {
        FreeLibrary(dll);
        return Refuse(options.dll + " lacks the export " + missing);
    }

    run.printer = sim_New();
    if (!run.printer || (!faults.empty() && !sim_AddFaultsFromText(run.printer, faults, &error))) {
        sim_Free(run.printer);
        FreeLibrary(dll);
        return Refuse(run.printer ? "fault script: " + error : "cannot make the simulated printer");
    }
    if (!run.module.open(run.printer, sim_Write, sim_Read, &run.handle)) {
        sim_Free(run.printer);
        FreeLibrary(dll);
        std::printf("PYX_Open failed\n");
        return 1;
    }
    const ULONGLONG started = GetTickCount64();
    run.deadline = started + 1000ull * options.boundSeconds;
    int status = 0;
    if (!Feed(run, SIM_USTATUS_ON) || !Feed(run, stream)) {
        std::printf("the module stopped taking %s\n", name.c_str());
        status = 1;
    }
    BOOL hung = status != 0;
    if (!hung && !WaitIdle(run)) {
        std::printf("%s hung: the module was still busy after %u s\n", name.c_str(), (unsigned)options.boundSeconds);
        status = 1;
        hung = TRUE;
    }
    std::string deviceLines;
    if (status == 0 && (options.steps.eeprom || !options.steps.firmware.empty())) {
        BOOL failed = FALSE;
        deviceLines = sim_RunDeviceSteps(run.module, run.handle, run.printer, options.steps, &failed);
        if (failed)
            status = 1;
    }
    TakeReplies(run);
    // A hung module is left open: closing it would wait for its worker.
    if (!hung && !run.module.close(run.handle)) {
        std::printf("PYX_Close failed\n");
        status = 1;
    }
    const ULONGLONG elapsed = GetTickCount64() - started;

    std::vector<SimPage> printed;
    {
        std::lock_guard<std::mutex> hold(run.printer->lock);
        printed = run.printer->printed;
    }
    std::vector<std::string> violations = sim_Violations(run.printer);
    std::vector<std::string> sides = pgf_Sides(printed);
    std::vector<PgfTurn> turns = pgf_Turns(printed, sides, stream);
    std::string index;
    for (size_t i = 0; i < printed.size(); ++i) {
        std::string page = pgf_PageName(i + 1, printed[i], sides[i]), pbm;
        BOOL written = sim_PagePbm(printed[i], &pbm) && pgf_WriteText(options.out + "/" + page + ".pbm", pbm);
        std::string line = pgf_PrintedLine(i + 1, printed[i], sides[i], turns[i], written ? page : "");
        index += line;
        line.pop_back();
        std::printf("%s, md5 %s\n", line.c_str(), written ? Md5Hex(pbm).c_str() : "(not decoded)");
        if (!written)
            status = 1;
    }
    std::istringstream lines(run.replies);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\f'))
            line.pop_back();
        if (!line.empty())
            std::printf("ustatus: %s\n", line.c_str());
    }
    for (const std::string &line : sim_ViolationSummary(violations))
        std::printf("printer: %s\n", line.c_str());
    if (!violations.empty())
        status = 1;
    std::fputs(deviceLines.c_str(), stdout);
    if (!pgf_WriteText(options.out + "/pages.txt", index) ||
        !pgf_WriteText(options.out + "/ustatus.txt", pgf_MessageLines(run.replies)) ||
        !pgf_WriteText(options.out + "/ustatus.raw", run.replies) ||
        (!deviceLines.empty() && !pgf_WriteText(options.out + "/device.txt", deviceLines))) {
        std::printf("cannot write the logs in %s\n", options.out.c_str());
        status = 1;
    }
    std::printf("%u page(s) printed, %u printer violation(s), %llu ms of real time\n", (unsigned)printed.size(),
                (unsigned)violations.size(), (unsigned long long)elapsed);
    if (options.job.empty())
        std::printf("device steps %s\n", status ? "failed" : "done");
    else
        std::printf("%s\n", Outcome(run.replies, printed.size(), status).c_str());
    std::fflush(stdout);
    // A module left hanging keeps its worker and the printer: the process ends
    // without waiting for it.
    if (hung)
        ExitProcess(static_cast<UINT>(status));
    sim_Free(run.printer);
    FreeLibrary(dll);
    return status;
}
