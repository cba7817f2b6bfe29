// brenna host parse JOB.prn --out DIR: runs a job stream through the host
// module's page-stream parser and page ring, with a stand-in of the worker that
// takes each page as the ring would send it, and writes every page in print
// order as a PBM file with a one-line summary.
#include "commands.h"

#include "windows.h"

#include "plt/root.h"

#include "hst.h"
#include "pjl.h"
#include "pls.h"
#include "pls_ring.h"
#include "rst.h"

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

// Bytes handed to the parser in one call, as a port-side component would.
const DWORD kChunk = 65536;

struct ParseRun {
    HostContext *context = nullptr;
    fs::path out;
    int pages = 0;
    bool failed = false;
};

// Writes one page as a PBM file and prints its summary line.
void WritePage(ParseRun &run, const PageSlot *page)
{
    ++run.pages;
    std::vector<BYTE> bitmap((size_t)page->bytesPerLine * page->height, 0);
    bool whole = page->lines == 0 || rst_DecodeLines(page->raster, page->rasterBytes, page->bytesPerLine,
                                                     page->lines, bitmap.data(), page->bytesPerLine) != 0;
    char name[32];
    std::snprintf(name, sizeof(name), "page%04d.pbm", run.pages);
    std::ofstream file(run.out / name, std::ios::binary);
    file << "P4\n" << page->width << " " << page->height << "\n";
    file.write(reinterpret_cast<const char *>(bitmap.data()), (std::streamsize)bitmap.size());
    if (!file) {
        std::cerr << "cannot write " << (run.out / name).string() << "\n";
        run.failed = true;
    }
    std::printf("page %d: job %u, paper %u, %u x %u dots, source %u, copies %u, side %u, media %u, "
                "%u lines in %u bytes%s -> %s\n",
                run.pages, page->job, page->paperCode, page->width, page->height, page->source, page->copies,
                page->side, page->mediaType, page->lines, page->rasterBytes,
                whole ? "" : " (damaged lines left white)", name);
}

// Takes every ready page in ring order, as the worker does once the printer has
// printed it; jobs whose pages are all out are let go.
void Drain(ParseRun &run)
{
    while (PageSlot *page = pls_PageToSend(run.context)) {
        WritePage(run, page);
        pls_PageSent(run.context);
        pls_PagePrinted(run.context);
    }
    if (run.context->replayBusy)
        return;
    for (HostJobRecord *&job : run.context->jobs) {
        if (job && job->ended) {
            pjl_FreeJobRecord(job);
            job = nullptr;
        }
    }
}

// Prints what the module queued for the port-side component (status messages).
void PrintReplies(HostContext *context)
{
    BYTE buffer[1024];
    std::string all;
    while (DWORD n = pjl_TakeReply(context, buffer, sizeof(buffer)))
        all.append(reinterpret_cast<const char *>(buffer), n);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find_first_of("\r\n\f", start);
        if (end == std::string::npos)
            end = all.size();
        if (end > start)
            std::printf("reply: %s\n", all.substr(start, end - start).c_str());
        start = end + 1;
    }
}

} // namespace

int RunHostParse(int argc, char **argv)
{
    const char *usage = "usage: brenna host parse JOB.prn --out DIR";
    if (argc != 3 || std::strcmp(argv[1], "--out"))
        return Fail(usage);
    std::string error, bytes;
    if (!RootIsMade(error))
        return Fail(error);
    if (!ReadInputFile(argv[0], bytes, error))
        return Fail("host parse: " + error);
    std::vector<BYTE> stream(bytes.begin(), bytes.end());
    ParseRun run;
    run.out = argv[2];
    std::error_code ec;
    fs::create_directories(run.out, ec);
    if (ec)
        return Fail("cannot make " + run.out.string() + ": " + ec.message());
    run.context = hst_NewContext(nullptr, nullptr, nullptr);
    if (!run.context)
        return Fail("cannot make a host context");

    size_t pos = 0;
    int idle = 0;
    while (pos < stream.size() && idle < 3) {
        DWORD n = stream.size() - pos < kChunk ? (DWORD)(stream.size() - pos) : kChunk;
        DWORD took = pls_ParseStream(run.context, stream.data() + pos, n);
        pos += took;
        int before = run.pages;
        Drain(run);
        idle = took || run.pages != before ? 0 : idle + 1;
    }
    int status = 0;
    if (pos < stream.size()) {
        std::cerr << "the stream is held back at byte " << pos << " with no page ready to go\n";
        status = 1;
    }
    if (run.context->nesting) {
        // The stream ends inside a job: its waiting pages go out as at a cut-off.
        std::printf("note: the stream ends inside a job\n");
        pls_AbortJob(run.context);
        Drain(run);
    }
    int waiting = HST_PAGE_RING - pls_CountFreeSlots(run.context);
    if (waiting) {
        std::cerr << waiting << " page(s) never became ready\n";
        status = 1;
    }
    PrintReplies(run.context);
    std::printf("%d page(s) written to %s\n", run.pages, run.out.string().c_str());
    hst_FreeContext(run.context);
    if (run.pages == 0 && status == 0)
        status = Fail("host parse: no page in " + std::string(argv[0]) + " (not a page stream, or one without pages)");
    return run.failed ? 1 : status;
}

} // namespace brenna
