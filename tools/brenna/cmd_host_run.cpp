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
// Virtual time between two looks at the module. Virtual time moves only
// while the module's threads wait too, so the looks never hurry the worker.
const DWORD kLookMs = 100;
// Virtual time in which nothing moves (no byte taken, no packet, no page, no
// reply) before the run gives up: longer than any wait of the worker's (the
// longest, a printer warming up, is 300 s), so only a job that cannot go on
// reaches it.
const ULONGLONG kStillMs = 600000;
// Every unsolicited status on, ahead of the job's own PJL.
const char kUstatusOn[] = "\x1b%-12345X@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n";

// Reads a whole file; FALSE when it cannot be read.
bool ReadAll(const char *path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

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
// printer for its status all the while it waits).
class Progress {
public:
    Progress(SimPrinter *printer, HostContext *context) : printer_(printer), context_(context) {}
    // TRUE when something moved since the last look (or kStillMs have not yet passed).
    bool Moving(size_t replies)
    {
        size_t pages;
        {
            std::lock_guard<std::mutex> hold(printer_->lock);
            pages = printer_->printed.size();
        }
        DWORD free = pls_CountFreeSlots(context_);
        ULONGLONG now = GetTickCount64();
        if (pages != pages_ || replies != replies_ || free != free_ || !since_) {
            pages_ = pages, replies_ = replies, free_ = free, since_ = now;
            return true;
        }
        return now - since_ < kStillMs;
    }

private:
    SimPrinter *printer_;
    HostContext *context_;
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

// TRUE while the worker still has a job or a page of one.
bool Busy(HostContext *context)
{
    return __atomic_load_n(&context->sessionOpen, __ATOMIC_ACQUIRE) || dev_WorkerJob(context) ||
           pls_CountFreeSlots(context) != HST_PAGE_RING;
}

} // namespace

int RunHostRun(int argc, char **argv)
{
    const char *usage = "usage: brenna host run JOB.prn --out DIR [--fault SCRIPT]";
    if (argc != 3 && argc != 5)
        return Fail(usage);
    if (std::strcmp(argv[1], "--out") || (argc == 5 && std::strcmp(argv[3], "--fault")))
        return Fail(usage);
    if (plt_RootDir().empty())
        return Fail("BRENNA_ROOT names no system root (make one with: brenna root init DIR)");
    std::string stream, script;
    if (!ReadAll(argv[0], stream))
        return Fail(std::string("cannot read ") + argv[0]);
    if (argc == 5 && !ReadAll(argv[4], script))
        return Fail(std::string("cannot read ") + argv[4]);
    fs::path out = argv[2];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec)
        return Fail("cannot make " + out.string() + ": " + ec.message());

    plt_UseVirtualClock(0);
    const ULONGLONG started = plt_NowFileTime();
    SimPrinter *printer = sim_New();
    if (!printer)
        return Fail("cannot make the simulated printer");
    std::string error;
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
    Progress progress(printer, context);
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
    if (!PYX_Close(handle))
        status = Fail("PYX_Close failed");
    const ULONGLONG elapsedMs = (plt_NowFileTime() - started) / 10000;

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
    for (const std::string &v : violations)
        std::printf("printer: %s\n", v.c_str());
    // The same job takes the same virtual time in every run.
    std::printf("virtual time: %llu.%03u s\n", (unsigned long long)(elapsedMs / 1000), (unsigned)(elapsedMs % 1000));
    if (!WriteAll(out / "pages.txt", index) || !WriteAll(out / "ustatus.txt", replies) ||
        !WriteAll(out / "packets.txt", sim_PacketLog(printer))) {
        std::cerr << "cannot write the logs in " << out.string() << "\n";
        status = 1;
    }
    std::printf("%u page(s) printed, %u packet(s), %u printer violation(s); written to %s\n",
                (unsigned)printed.size(), (unsigned)printer->packets.size(), (unsigned)violations.size(),
                out.string().c_str());
    sim_Free(printer);
    return violations.empty() ? status : 1;
}

} // namespace brenna
