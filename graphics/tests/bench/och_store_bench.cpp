// The page store beside plain file writes of the same bytes (MB/s), and
// small channel writes per second to the spooler (mode 1) and to the page
// store (mode 2).
#include "job/job_rec.h"
#include "och.h"
#include "plt/root.h"
#include "plt/spooler.h"

#include <benchmark/benchmark.h>
#include <winspool.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char16_t kPrinter[] = u"brenna Channel Bench";
// A stored page: 1 MiB of display-list bytes written 4 KiB at a time, with
// its setup record before them and its show and end records after.
const DWORD kPageBytes = 1u << 20;
// Must divide kPageBytes evenly, as the write loops step by it: 1,048,576 / 4096 = 256 writes a
// page.
const DWORD kPiece = 4096;
// 16 pages of 1 MiB make the 16 MiB per iteration that the throughput figures use.
const int kPages = 16;

bool Setup()
{
    static bool ready = [] {
        std::string dir = std::string(BRENNA_TEST_TMP) + "/och_store_bench";
        std::filesystem::remove_all(dir);
        return plt_InitRoot(dir) && plt_AddTestPrinter(kPrinter, u"brenna bench driver", u"bench.ddd");
    }();
    return ready;
}

// Built on the first call and shared afterwards. The cast wraps at 256: byte 8 is 8 * 31 + 7 =
// 255, byte 9 is 286 - 256 = 30.
const std::vector<BYTE> &Piece()
{
    static std::vector<BYTE> bytes = [] {
        std::vector<BYTE> b(kPiece);
        for (DWORD i = 0; i < kPiece; i++)
            b[i] = static_cast<BYTE>(i * 31 + 7);
        return b;
    }();
    return bytes;
}

// A job handle on the bench printer with its document started.
HANDLE StartJob()
{
    HANDLE printer = nullptr;
    std::u16string name = kPrinter;
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        return nullptr;
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(u"bench");
    doc.pDatatype = const_cast<LPWSTR>(u"RAW");
    // The caller gets either a handle with a started document, to be given to EndJob, or null with
    // the handle already closed.
    if (StartDocPrinterW(printer, 1, reinterpret_cast<BYTE *>(&doc)) == 0) {
        ClosePrinter(printer);
        return nullptr;
    }
    return printer;
}

// The spooled jobs are cleared after the handle is closed, so one benchmark's output is not left
// for the next.
void EndJob(HANDLE printer)
{
    EndDocPrinter(printer);
    ClosePrinter(printer);
    plt_ClearSpoolJobs();
}

// A channel in mode 1 with an open store; null when it cannot be had.
OutputChannel *StoreChannel(HANDLE printer)
{
    OutputChannel *c = och_Create(nullptr);
    if (!c)
        return nullptr;
    // The store is opened only once the channel is on the job. Its pages are numbered from 1,
    // which PageStoreRead counts on.
    if (och_OpenOnJob(c, printer, nullptr, nullptr, 0) != 0 || och_OpenStore(c, 1, 116, 8) != 0) {
        och_Destroy(c);
        return nullptr;
    }
    return c;
}

bool StorePages(OutputChannel *c)
{
    StorePageSetup setup{};
    for (int p = 0; p < kPages; p++) {
        // Read anew for each page, so numbering follows on from the pages already counted: first
        // page 1 with three counted gives page 4.
        WORD page = static_cast<WORD>(c->firstPage + c->pageCount);
        if (och_BeginStoredPage(c, page) != 0 || och_AppendRecord(c, STORE_TAG_PAGE_SETUP, sizeof setup, &setup) != 0)
            return false;
        for (DWORD done = 0; done < kPageBytes; done += kPiece)
            if (och_Write(c, kPiece, Piece().data()) != static_cast<INT>(kPiece))
                return false;
        // The show and end records must be appended while the page is still open, so
        // och_EndStoredPage comes last.
        if (och_AppendRecord(c, STORE_TAG_SHOW_PAGE, 0, nullptr) != 0 ||
            och_AppendRecord(c, STORE_TAG_END_PAGE, 0, nullptr) != 0 || och_EndStoredPage(c) != 0)
            return false;
    }
    return true;
}

// The job is started once, outside the timing, but each iteration makes and destroys its own
// channel and store, so that cost is in the figure.
void PageStoreWrite(benchmark::State &state)
{
    HANDLE printer = Setup() ? StartJob() : nullptr;
    if (!printer) {
        state.SkipWithError("no printer");
        return;
    }
    for (auto _ : state) {
        OutputChannel *c = StoreChannel(printer);
        if (!c || !StorePages(c)) {
            state.SkipWithError("the store cannot be written");
            och_Destroy(c);
            break;
        }
        och_Destroy(c);
    }
    // Only the display-list bytes are counted; the setup, show and end records are written but
    // left out.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPages) * kPageBytes);
    EndJob(printer);
}
BENCHMARK(PageStoreWrite)->Unit(benchmark::kMillisecond);

// The pages are written once before the loop, so only seeking and reading are timed.
void PageStoreRead(benchmark::State &state)
{
    HANDLE printer = Setup() ? StartJob() : nullptr;
    OutputChannel *c = printer ? StoreChannel(printer) : nullptr;
    if (!c || !StorePages(c)) {
        state.SkipWithError("the store cannot be written");
        och_Destroy(c);
        if (printer)
            EndJob(printer);
        return;
    }
    // Read as the display-list player does: 1,024 bytes a refill, records between.
    BYTE buffer[1024];
    for (auto _ : state) {
        for (WORD page = 1; page <= kPages; page++) {
            if (och_SeekStoredPage(c, page) != 0) {
                state.SkipWithError("seek failed");
                break;
            }
            for (;;) {
                // A positive count means more bytes may follow, so the read is repeated. Zero
                // means a record is next; a negative count, or no further record, ends the page. A
                // page's 1 MiB takes at least 1,024 such reads.
                INT n = och_ReadStoreBytes(c, sizeof buffer, buffer);
                if (n > 0)
                    continue;
                StoreRecordHeader h{};
                if (n < 0 || och_NextRecord(c, &h) != 0)
                    break;
                // The payload may overwrite the buffer, since the bytes read are not used.
                och_ReadRecordPayload(c, h.length, buffer);
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPages) * kPageBytes);
    och_Destroy(c);
    EndJob(printer);
}
BENCHMARK(PageStoreRead)->Unit(benchmark::kMillisecond);

// The same bytes in the same pieces through WriteFile alone.
void PlainFileWrite(benchmark::State &state)
{
    if (!Setup()) {
        state.SkipWithError("no root");
        return;
    }
    const WCHAR *path = TEXT("C:\\Windows\\Temp\\plain.bin");
    for (auto _ : state) {
        // Creating, closing and deleting the file are timed too, as making and destroying the
        // store are in PageStoreWrite. CREATE_ALWAYS empties a file left behind.
        HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            state.SkipWithError("the file cannot be made");
            break;
        }
        DWORD wrote = 0;
        for (int p = 0; p < kPages; p++)
            for (DWORD done = 0; done < kPageBytes; done += kPiece)
                WriteFile(h, Piece().data(), kPiece, &wrote, nullptr);
        CloseHandle(h);
        DeleteFileW(path);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPages) * kPageBytes);
}
BENCHMARK(PlainFileWrite)->Unit(benchmark::kMillisecond);

// Small writes of 16 bytes: to the spooler (arg 1) or the page store (arg 2).
void SmallWrites(benchmark::State &state)
{
    HANDLE printer = Setup() ? StartJob() : nullptr;
    OutputChannel *c = printer ? StoreChannel(printer) : nullptr;
    if (!c) {
        state.SkipWithError("no channel");
        if (printer)
            EndJob(printer);
        return;
    }
    // The channel starts in printer mode; beginning a page turns the same och_Write calls to the
    // store. All iterations then write into that one page.
    if (state.range(0) == CHANNEL_STORE)
        och_BeginStoredPage(c, 1);
    for (auto _ : state) {
        if (och_Write(c, 16, Piece().data()) != 16) {
            state.SkipWithError("write failed");
            break;
        }
    }
    // One item is one 16-byte write, so the rate reads as writes per second.
    state.SetItemsProcessed(state.iterations());
    // Flushing and closing come after the loop and are not timed.
    och_Flush(c);
    och_Destroy(c);
    EndJob(printer);
}
BENCHMARK(SmallWrites)->Arg(CHANNEL_PRINTER)->Arg(CHANNEL_STORE);

} // namespace

BENCHMARK_MAIN();
