// brenna host run [JOB.prn] --out DIR [--fault SCRIPT] [--cancel-after N]
// [--eeprom ADDRESS:COUNT] [--firmware IMAGE]: opens the host module on the
// simulated printer in virtual time, feeds it the job stream and writes every
// page the printer printed as PBM (with its copy, side and tray), the USTATUS
// messages and the packet log, so a job can be watched going through the host
// module without a printer. --cancel-after cancels the job with the module's
// cancel export once the printer has printed N pages, as a person pressing
// cancel in the middle of a job would. --eeprom writes COUNT bytes at ADDRESS
// of the printer's EEPROM and reads them back, --firmware downloads an image,
// both after the job (which may then be left out), into device.txt.
#include "commands.h"
#include "cmd_host_run.h"

#include "windows.h"

#include "plt/clock.h"
#include "plt/root.h"

#include "dev.h"
#include "hst.h"
#include "pgf.h"
#include "pls_ring.h"
#include "pyx.h"
#include "sim.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace brenna {

namespace {

// Bytes handed in with one PYX_Write call, as a port-side component would.
const DWORD kChunk = SIM_PORT_CHUNK;
// Virtual time between two looks at the module. Virtual time moves only
// while the module's threads wait too, so the looks never hurry the worker.
const DWORD kLookMs = 100;
// Virtual time in which nothing moves (no byte taken, no packet, no page, no
// reply) before the run gives up: longer than any wait of the worker's (the
// longest, a printer warming up, is 300 s), so only a job that cannot go on
// reaches it.
const ULONGLONG kStillMs = 600000;
// Every unsolicited status on, ahead of the job's own PJL.
const char kUstatusOn[] = SIM_USTATUS_ON;

// Writes text to a file; FALSE when it cannot be written.
bool WriteAll(const fs::path &path, const std::string &text)
{
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), (std::streamsize)text.size());
    return (bool)file;
}

// Takes the queued replies.
void TakeReplies(HANDLE handle, std::string &replies)
{
    BYTE buffer[4096];
    DWORD got = 0;
    while (PYX_Read(handle, buffer, sizeof(buffer), &got) && got)
        replies.append((const char *)buffer, got);
}

// Tells whether the job moved since the last look: the pages printed, the
// replies, the free slots of the ring (not the packets: the worker asks the
// printer for its status all the while it waits). A cancel asked for after a
// number of pages is sent at the first look that sees them printed.
class Progress {
public:
    Progress(SimPrinter *printer, HostContext *context, DWORD cancelAfter)
        : printer_(printer), context_(context), cancelAfter_(cancelAfter)
    {
    }
    // TRUE when something moved since the last look (or kStillMs have not yet passed).
    bool Moving(size_t replies)
    {
        size_t pages;
        {
            std::lock_guard<std::mutex> hold(printer_->lock);
            pages = printer_->printed.size();
        }
        if (cancelAfter_ && !cancelled_ && pages >= cancelAfter_) {
            cancelled_ = true;
            if (!PYX_JobCancel((HANDLE)context_))
                std::cerr << "the module refused the cancel\n";
        }
        DWORD free = pls_CountFreeSlots(context_);
        ULONGLONG now = GetTickCount64();
        if (pages != pages_ || replies != replies_ || free != free_ || !since_) {
            pages_ = pages, replies_ = replies, free_ = free, since_ = now;
            return true;
        }
        return now - since_ < kStillMs;
    }
    // TRUE once the cancel asked for has been sent.
    bool Cancelled() const
    {
        return cancelled_;
    }

private:
    SimPrinter *printer_;
    HostContext *context_;
    DWORD cancelAfter_;
    bool cancelled_ = false;
    size_t pages_ = 0, replies_ = 0;
    DWORD free_ = 0;
    ULONGLONG since_ = 0;
};

// Hands bytes to the module, again while it takes nothing, gathering replies;
// FALSE when the module stops taking them (nothing moves for kStillMs).
bool Feed(HANDLE handle, Progress &progress, const BYTE *data, size_t length, std::string &replies)
{
    size_t pos = 0;
    while (pos < length) {
        DWORD n = length - pos < kChunk ? (DWORD)(length - pos) : kChunk;
        DWORD took = 0;
        if (!PYX_Write(handle, data + pos, n, &took))
            return false;
        pos += took;
        TakeReplies(handle, replies);
        if (!progress.Moving(replies.size() + pos))
            return false;
        if (!took)
            Sleep(kLookMs);
    }
    return true;
}

// What the command line asks for.
struct RunOptions {
    std::string job, out, fault, firmware;
    DWORD cancelAfter = 0;  // 0: the job is not cancelled
    SimDeviceSteps steps = {};
};

const char kUsage[] = "usage: brenna host run [JOB.prn] --out DIR [--fault SCRIPT] [--cancel-after N]\n"
                      "                       [--eeprom ADDRESS:COUNT] [--firmware IMAGE]";

// A page count of 1 to 999999; FALSE for anything else.
bool ReadPageCount(const std::string &text, DWORD &count)
{
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    count = (DWORD)std::stoul(text);
    return count > 0;
}

// Reads the job and the options, in any order; false with the error line.
bool ParseOptions(int argc, char **argv, RunOptions &o, std::string &error)
{
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--out" && hasValue && o.out.empty())
            o.out = argv[++i];
        else if (a == "--fault" && hasValue && o.fault.empty())
            o.fault = argv[++i];
        else if (a == "--cancel-after" && hasValue && !o.cancelAfter) {
            if (!ReadPageCount(argv[++i], o.cancelAfter)) {
                error = std::string("host run: --cancel-after takes a number of pages from 1 to 999999, not '") +
                        argv[i] + "'";
                return false;
            }
        } else if (a == "--eeprom" && hasValue && !o.steps.eeprom) {
            if (!sim_ParseEepromStep(argv[++i], &o.steps, &error)) {
                error = "host run: " + error;
                return false;
            }
        } else if (a == "--firmware" && hasValue && o.firmware.empty())
            o.firmware = argv[++i];
        else if (!a.empty() && a[0] != '-' && o.job.empty())
            o.job = a;
        else {
            error = "host run: unknown, repeated or incomplete argument '" + a + "'\n" + kUsage;
            return false;
        }
    }
    if ((o.job.empty() && !o.steps.eeprom && o.firmware.empty()) || o.out.empty()) {
        error = std::string("host run: a job file and --out DIR are required (a device step may stand for the "
                            "job)\n") +
                kUsage;
        return false;
    }
    return true;
}

// Makes the output folder and removes the pages and logs an earlier run left in it.
bool ClearOutput(const fs::path &out, std::string &error)
{
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out, ec)) {
        error = "cannot make " + out.string() + (ec ? ": " + ec.message() : ": not a folder");
        return false;
    }
    for (const auto &entry : fs::directory_iterator(out, ec)) {
        std::string name = entry.path().filename().string();
        bool page = pgf_IsPageFile(name);
        bool log = name == "pages.txt" || name == "ustatus.txt" || name == "ustatus.raw" || name == "packets.txt" ||
                   name == "device.txt";
        if ((page || log) && !fs::remove(entry.path(), ec)) {
            error = "cannot remove " + entry.path().string() + (ec ? ": " + ec.message() : "");
            return false;
        }
    }
    if (ec) {
        error = "cannot read " + out.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// The last value of "KEY=" in the USTATUS messages, or "".
std::string LastValue(const std::string &replies, const std::string &key)
{
    size_t at = replies.rfind("\n" + key + "=");
    if (at == std::string::npos)
        return "";
    at += key.size() + 2;
    return replies.substr(at, replies.find_first_of("\r\n\f", at) - at);
}

// What a device code of a fault names ("" for a code that is no fault:
// ready, warming up).
std::string FaultName(unsigned code)
{
    if (code >= 42000 && code < 43000)
        return "a paper jam (location " + std::to_string(code - 42000) + ")";
    if (code >= 41000 && code < 41400)
        return "an empty tray";
    if (code == 40021)
        return "an open cover";
    if (code == 10006 || code >= 30000)
        return "the fault of device code " + std::to_string(code);
    return "";
}

// The faults the job's device messages reported, each once, in order, with their codes.
std::string ClearedFaults(const std::string &job)
{
    std::vector<std::string> names;
    std::string codes;
    const std::string key = "@PJL USTATUS DEVICE\r\nCODE=";
    for (size_t at = job.find(key); at != std::string::npos; at = job.find(key, at + 1)) {
        unsigned code = (unsigned)std::strtoul(job.c_str() + at + key.size(), nullptr, 10);
        std::string name = FaultName(code);
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end())
            continue;
        names.push_back(name);
        codes += (codes.empty() ? "" : ", ") + std::to_string(code);
    }
    if (names.empty())
        return "";
    std::string text = names[0];
    for (size_t i = 1; i < names.size(); ++i)
        text += (i + 1 == names.size() ? " and " : ", ") + names[i];
    return ", after " + text + (names.size() > 1 ? " were" : " was") + " cleared (USTATUS CODE=" + codes + ")";
}

// The last line: the outcome of the stream's last job as its USTATUS messages
// tell it, with the last device code they gave; a job that printed after
// faults were cleared names them. A job that did not end, printed
// nothing, ran into printer violations or was cancelled without being asked
// (a write or read fault) has failed (status becomes 1).
std::string OutcomeLine(const std::string &replies, size_t printed, bool asked, int &status)
{
    size_t start = replies.rfind("@PJL USTATUS JOB\r\nSTART");
    std::string job = start == std::string::npos ? replies : replies.substr(start);
    std::string code = LastValue(replies, "CODE");
    std::string codeText = code.empty() ? "" : " (last USTATUS CODE=" + code + ")";
    bool ended = job.find("@PJL USTATUS JOB\r\nEND") != std::string::npos;
    bool cancelled = job.find("@PJL USTATUS JOB\r\nCANCELED") != std::string::npos;
    // Only the cancel the user asked for is a success; the printer's own cancel after a fault is not.
    if (status == 0 && cancelled && asked)
        return "job cancelled after " + std::to_string(printed) + " printed page(s)" + codeText;
    if (cancelled && !asked) {
        status = 1;
        return "job failed: the printer cancelled it after " + std::to_string(printed) + " printed page(s)" + codeText;
    }
    if (status == 0 && ended && printed) {
        std::string cleared = ClearedFaults(job);
        return "job printed: " + std::to_string(printed) + " page(s)" + (cleared.empty() ? codeText : cleared);
    }
    std::string why = status ? "" : !ended ? ": it never ended" : ": no page printed";
    status = 1;
    return "job failed" + why + codeText;
}

// TRUE while the worker still has a job or a page of one.
bool Busy(HostContext *context)
{
    return __atomic_load_n(&context->sessionOpen, __ATOMIC_ACQUIRE) || dev_WorkerJob(context) ||
           pls_CountFreeSlots(context) != HST_PAGE_RING;
}

} // namespace

bool RunHostJob(HostJobRun &run, std::string &error)
{
    plt_UseVirtualClock(0);
    const ULONGLONG started = plt_NowFileTime();
    SimPrinter *printer = sim_New();
    if (!printer) {
        error = "cannot make the simulated printer";
        return false;
    }
    if (!run.faults.empty() && !sim_AddFaultsFromText(printer, run.faults, &error)) {
        sim_Free(printer);
        error = "fault script: " + error;
        return false;
    }
    HANDLE handle = NULL;
    if (!PYX_Open(printer, run.write, run.read, &handle)) {
        sim_Free(printer);
        error = "PYX_Open failed";
        return false;
    }
    HostContext *context = (HostContext *)handle;
    std::string &replies = run.replies;
    const std::string &stream = run.stream;
    int &status = run.status;
    status = 0;
    Progress progress(printer, context, run.cancelAfter);
    if (!Feed(handle, progress, (const BYTE *)kUstatusOn, sizeof(kUstatusOn) - 1, replies) ||
        !Feed(handle, progress, (const BYTE *)stream.data(), stream.size(), replies)) {
        std::cerr << "the module stopped taking the job stream\n";
        status = 1;
    }
    // The worker prints every page it has, also those of a job the stream
    // leaves open; the wait ends once the module has nothing left, or once
    // nothing has moved for kStillMs (such a job never ends).
    while (Busy(context) && progress.Moving(replies.size() + stream.size())) {
        Sleep(kLookMs);
        TakeReplies(handle, replies);
    }
    TakeReplies(handle, replies);
    if (Busy(context) || context->nesting) {
        std::cerr << "the job did not end (the stream may end inside a job)\n";
        status = 1;
    }
    if (run.steps.eeprom || !run.steps.firmware.empty()) {
        const SimModuleExports module = {PYX_Open,          PYX_Close,      PYX_Write,      PYX_Read,
                                         PYX_EEPROMCommand, PYX_StartFlash, PYX_WriteFlash, PYX_EndFlash};
        BOOL failed = FALSE;
        run.deviceLines = sim_RunDeviceSteps(module, handle, printer, run.steps, &failed);
        if (failed)
            status = 1;
    }
    if (!PYX_Close(handle))
        status = Fail("PYX_Close failed");
    run.cancelled = progress.Cancelled();
    run.virtualMs = (plt_NowFileTime() - started) / 10000;
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        run.printed = std::move(printer->printed);
    }
    run.violations = sim_Violations(printer);
    run.packetLog = sim_PacketLog(printer);
    run.packets = printer->packets.size();
    sim_Free(printer);
    return true;
}

int RunHostRun(int argc, char **argv)
{
    RunOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
        return Fail(error);
    if (!RootIsMade(error))
        return Fail(error);
    std::string stream, script;
    if (!options.job.empty() && !ReadInputFile(options.job, stream, error))
        return Fail("host run: " + error);
    if (!options.job.empty() && stream.empty())
        return Fail("host run: " + options.job + " is empty: there is no job to run");
    // The host module drives a KRDL printer; a PCL XL job would only stall it.
    if (stream.find("@PJL ENTER LANGUAGE=PCLXL") != std::string::npos || stream.rfind(") HP-PCL XL;", 0) == 0)
        return Fail("host run: " + options.job +
                    " is a PCL XL job; the host module takes KRDL job streams (brenna pdl pages " + options.job +
                    " --out DIR shows its pages)");
    if (!options.firmware.empty() && !ReadInputFile(options.firmware, options.steps.firmware, error))
        return Fail("host run: firmware: " + error);
    if (!options.firmware.empty() && options.steps.firmware.empty())
        return Fail("host run: firmware: " + options.firmware + " is empty");
    if (!options.fault.empty() && !ReadInputFile(options.fault, script, error))
        return Fail("host run: fault script: " + error);
    fs::path out = options.out;
    if (!ClearOutput(out, error))
        return Fail("host run: " + error);

    HostJobRun run;
    run.stream = std::move(stream);
    run.faults = script;
    run.cancelAfter = options.cancelAfter;
    run.steps = options.steps;
    if (!RunHostJob(run, error))
        return Fail(error);
    int status = run.status;
    const std::vector<SimPage> &printed = run.printed;
    const std::string &replies = run.replies;
    const std::vector<std::string> &violations = run.violations;
    const ULONGLONG elapsedMs = run.virtualMs;

    std::string index;
    for (const PgfPrinted &page : pgf_WritePrintedPages(printed, run.stream, out.string())) {
        if (!page.written) {
            std::cerr << page.line.substr(0, page.line.find(':')) << " could not be decoded or written\n";
            status = 1;
        }
        index += page.line;
    }
    std::fputs(index.c_str(), stdout);
    for (const std::string &line : sim_ViolationSummary(violations))
        std::printf("printer: %s\n", line.c_str());
    // The same job takes the same virtual time in every run.
    std::printf("virtual time: %llu.%03u s\n", (unsigned long long)(elapsedMs / 1000), (unsigned)(elapsedMs % 1000));
    if (!WriteAll(out / "pages.txt", index) || !WriteAll(out / "ustatus.txt", pgf_MessageLines(replies)) ||
        !WriteAll(out / "ustatus.raw", replies) ||
        !WriteAll(out / "packets.txt", run.packetLog) ||
        (!run.deviceLines.empty() && !WriteAll(out / "device.txt", run.deviceLines))) {
        std::cerr << "cannot write the logs in " << out.string() << "\n";
        status = 1;
    }
    std::printf("%u page(s) printed, %u packet(s), %u printer violation(s); written to %s\n",
                (unsigned)printed.size(), (unsigned)run.packets, (unsigned)violations.size(), out.string().c_str());
    if (!violations.empty())
        status = 1;
    std::fputs(run.deviceLines.c_str(), stdout);
    if (options.job.empty())
        std::printf("device steps %s\n", status ? "failed" : "done");
    else
        std::printf("%s\n", OutcomeLine(replies, printed.size(), run.cancelled, status).c_str());
    return status;
}

} // namespace brenna
