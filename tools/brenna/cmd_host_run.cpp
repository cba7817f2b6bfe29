// brenna host run JOB.prn --out DIR [--fault SCRIPT]: opens the host module
// on the simulated printer in virtual time, feeds it the job stream and writes
// every page the printer printed as PBM (with its copy, side and tray), the
// USTATUS messages and the packet log, so a job can be watched going through
// the host module without a printer.
#include "commands.h"

#include "windows.h"

#include "plt/clock.h"
#include "plt/root.h"

#include "dev.h"
#include "hst.h"
#include "pls_ring.h"
#include "pyx.h"
#include "sim.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace brenna {

namespace {

// Bytes handed in with one PYX_Write call, as a port-side component would.
const DWORD kChunk = 65536;
// Polls of 100 ms of virtual time before the run gives up on an unfinished job.
const int kIdlePolls = 36000;
// Every unsolicited status on, ahead of the job's own PJL.
const char kUstatusOn[] = "\x1b%-12345X@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n";

// Writes text to a file; FALSE when it cannot be written.
bool WriteAll(const fs::path &path, const std::string &text)
{
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), (std::streamsize)text.size());
    return (bool)file;
}

// Hands bytes to the module, again while it takes nothing, gathering replies.
bool Feed(HANDLE handle, const BYTE *data, size_t length, std::string &replies)
{
    size_t pos = 0;
    int stalls = 0;
    while (pos < length && stalls < kIdlePolls) {
        DWORD n = length - pos < kChunk ? (DWORD)(length - pos) : kChunk;
        DWORD took = 0;
        if (!PYX_Write(handle, data + pos, n, &took))
            return false;
        pos += took;
        BYTE buffer[4096];
        DWORD got = 0;
        while (PYX_Read(handle, buffer, sizeof(buffer), &got) && got)
            replies.append((const char *)buffer, got);
        if (took)
            stalls = 0;
        else
            ++stalls, Sleep(100);
    }
    return pos == length;
}

// What the command line asks for.
struct RunOptions {
    std::string job, out, fault;
};

const char kUsage[] = "usage: brenna host run JOB.prn --out DIR [--fault SCRIPT]";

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
        else if (!a.empty() && a[0] != '-' && o.job.empty())
            o.job = a;
        else {
            error = "host run: unknown, repeated or incomplete argument '" + a + "'\n" + kUsage;
            return false;
        }
    }
    if (o.job.empty() || o.out.empty()) {
        error = std::string("host run: a job file and --out DIR are required\n") + kUsage;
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
        bool page = name.size() == 12 && name.compare(0, 4, "page") == 0 && name.compare(8, 4, ".pbm") == 0;
        bool log = name == "pages.txt" || name == "ustatus.txt" || name == "packets.txt";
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

// The last line: the outcome of the stream's last job as its USTATUS messages
// tell it, with the last device code they gave. A job that did not end, printed
// nothing or ran into printer violations has failed (status becomes 1).
std::string OutcomeLine(const std::string &replies, size_t printed, int &status)
{
    size_t start = replies.rfind("@PJL USTATUS JOB\r\nSTART");
    std::string job = start == std::string::npos ? replies : replies.substr(start);
    std::string code = LastValue(replies, "CODE");
    std::string codeText = code.empty() ? "" : " (last USTATUS CODE=" + code + ")";
    bool ended = job.find("@PJL USTATUS JOB\r\nEND") != std::string::npos;
    if (status == 0 && job.find("@PJL USTATUS JOB\r\nCANCELED") != std::string::npos)
        return "job cancelled after " + std::to_string(printed) + " printed page(s)" + codeText;
    if (status == 0 && ended && printed)
        return "job printed: " + std::to_string(printed) + " page(s)" + codeText;
    std::string why = status ? "" : !ended ? ": it never ended" : ": no page printed";
    status = 1;
    return "job failed" + why + codeText;
}

// TRUE while the worker still has a job or a page of one.
bool Busy(HostContext *context)
{
    return context->sessionOpen || dev_WorkerJob(context) || pls_CountFreeSlots(context) != HST_PAGE_RING;
}

} // namespace

int RunHostRun(int argc, char **argv)
{
    RunOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
        return Fail(error);
    if (!RootIsMade(error))
        return Fail(error);
    std::string stream, script;
    if (!ReadInputFile(options.job, stream, error))
        return Fail("host run: " + error);
    if (!options.fault.empty() && !ReadInputFile(options.fault, script, error))
        return Fail("host run: fault script: " + error);
    fs::path out = options.out;
    if (!ClearOutput(out, error))
        return Fail("host run: " + error);

    plt_UseVirtualClock(0);
    SimPrinter *printer = sim_New();
    if (!printer)
        return Fail("cannot make the simulated printer");
    if (!script.empty() && !sim_AddFaultsFromText(printer, script, &error)) {
        sim_Free(printer);
        return Fail(std::string("fault script: ") + error);
    }
    HANDLE handle = NULL;
    if (!PYX_Open(printer, sim_Write, sim_Read, &handle)) {
        sim_Free(printer);
        return Fail("PYX_Open failed");
    }
    HostContext *context = (HostContext *)handle;
    std::string replies;
    int status = 0;
    if (!Feed(handle, (const BYTE *)kUstatusOn, sizeof(kUstatusOn) - 1, replies) ||
        !Feed(handle, (const BYTE *)stream.data(), stream.size(), replies)) {
        std::cerr << "the module stopped taking the job stream\n";
        status = 1;
    }
    // The worker prints what it has; a job the stream leaves open never ends.
    int polls = 0;
    for (; polls < kIdlePolls && Busy(context) && !(context->nesting && !context->sessionOpen); ++polls) {
        Sleep(100);
        BYTE buffer[4096];
        DWORD got = 0;
        while (PYX_Read(handle, buffer, sizeof(buffer), &got) && got)
            replies.append((const char *)buffer, got);
    }
    if (Busy(context)) {
        std::cerr << "the job did not end (the stream may end inside a job)\n";
        status = 1;
    }
    if (!PYX_Close(handle))
        status = Fail("PYX_Close failed");

    // The pages the printer printed, in order.
    std::vector<SimPage> printed;
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        printed = printer->printed;
    }
    std::string index;
    BOOL sideTwo = FALSE;
    for (size_t i = 0; i < printed.size(); ++i) {
        const SimPage &page = printed[i];
        // Sides of a duplex sheet: the first carries the first-side mark, the one after it is its back.
        const char *side = page.duplexFirst & 0x80 ? "front" : sideTwo ? "back" : "simplex";
        sideTwo = (page.duplexFirst & 0x80) != 0;
        char name[64];
        std::snprintf(name, sizeof(name), "page%04u.pbm", (unsigned)(i + 1));
        std::string pbm;
        bool written = sim_PagePbm(page, &pbm) && WriteAll(out / name, pbm);
        if (!written) {
            std::cerr << "page " << i + 1 << " could not be decoded or written\n";
            status = 1;
        }
        char line[200];
        std::snprintf(line, sizeof(line), "page %u: job %u, page %u, copy %u of %u, side %s, tray %u, %u x %u dots%s%s\n",
                      (unsigned)(i + 1), (unsigned)page.job, (unsigned)page.index + 1, (unsigned)page.copy,
                      (unsigned)page.copies, side, (unsigned)page.source, (unsigned)page.width,
                      (unsigned)page.height, written ? " -> " : "", written ? name : "");
        index += line;
    }
    std::fputs(index.c_str(), stdout);
    std::vector<std::string> violations = sim_Violations(printer);
    for (const std::string &line : sim_ViolationSummary(violations))
        std::printf("printer: %s\n", line.c_str());
    if (!WriteAll(out / "pages.txt", index) || !WriteAll(out / "ustatus.txt", replies) ||
        !WriteAll(out / "packets.txt", sim_PacketLog(printer))) {
        std::cerr << "cannot write the logs in " << out.string() << "\n";
        status = 1;
    }
    std::printf("%u page(s) printed, %u packet(s), %u printer violation(s); written to %s\n",
                (unsigned)printed.size(), (unsigned)printer->packets.size(), (unsigned)violations.size(),
                out.string().c_str());
    sim_Free(printer);
    if (!violations.empty())
        status = 1;
    std::printf("%s\n", OutcomeLine(replies, printed.size(), status).c_str());
    return status;
}

} // namespace brenna
