// The whole host module on the simulated printer in virtual time: A4 jobs at
// 600 dpi from PYX_Write to the printer's printed pages. Reports pages per
// minute of virtual time, CPU time per page, and the peak memory of the
// process while ten dense pages fill the page ring.
#include "dev.h"
#include "hst.h"
#include "pls_ring.h"
#include "psw.h"
#include "pyx.h"
#include "sim.h"

#include <plt/clock.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <string>
#include <vector>

namespace {

// One job of pages A4 pages: text-like lines, or dense noise over the whole page.
std::vector<BYTE> MakeJob(std::vector<BYTE> &bits, DWORD pages, bool dense)
{
    const DWORD width = 4928, height = 7008, stride = width / 8;
    bits.assign((size_t)stride * height, 0);
    unsigned x = 12345;
    for (DWORD r = dense ? 0 : 300; r < (dense ? height : height - 300); ++r) {
        if (!dense && ((r / 100) % 3 == 2 || r % 3 == 0))
            continue;
        for (DWORD c = 0; c < stride; ++c) {
            x = x * 1103515245u + 12345u;
            if (dense || (x >> 24) < 90)
                bits[(size_t)r * stride + c] = (BYTE)(x >> 8);
        }
    }
    std::vector<PswPage> list(pages);
    for (PswPage &p : list) {
        p = {};
        p.paper = 5;
        p.source = 2;
        p.compression = PSW_COMPRESSION_RAW;
        p.width = width;
        p.height = height;
        p.stride = stride;
        p.bitmap = bits.data();
    }
    PswJob job = {};
    job.name = "bench";
    job.copies = 1;
    job.qty = 1;
    job.pages = list.data();
    job.pageCount = pages;
    PswStream s;
    psw_Init(&s);
    psw_WriteJob(&s, &job);
    std::vector<BYTE> out(s.data, s.data + s.length);
    psw_Free(&s);
    return out;
}

// Waits a moment of real time, while the worker is held outside the
// platform's waits (nothing can move virtual time then).
void RealPause() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }
// Waits a millisecond of virtual time: the clock moves only at quiet points,
// to the earliest deadline, so the looks do not change the module's timing.
void VirtualPause() { Sleep(1); }

// Resident bytes of the process now (not its peak).
double ResidentMiB()
{
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return (double)resident * (double)sysconf(_SC_PAGESIZE) / 1048576.0;
}

// Peak resident bytes of the process so far.
double PeakMiB()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_maxrss / 1024.0;
}

// CPU time of the process in seconds.
double CpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

// Runs one job through a handle on a new simulated printer (decoding off).
// With hold, the worker is kept from the device until the whole job (at most
// ten pages) is parsed, so that the virtual time measured is the device side's
// alone; answers the virtual milliseconds from the start of the printing.
double RunJob(const std::vector<BYTE> &stream, DWORD pages, bool hold, size_t *printed, double *printedMiB = nullptr)
{
    SimPrinter *printer = sim_New();
    sim_SetRasterDecoder(printer, NULL);
    HANDLE handle = NULL;
    PYX_Open(printer, sim_Write, sim_Read, &handle);
    HostContext *context = (HostContext *)handle;
    if (hold)
        printer->lock.lock();  // the worker's first packet waits here (in real time)
    ULONGLONG start = plt_NowFileTime();
    size_t pos = 0;
    while (pos < stream.size()) {
        DWORD took = 0;
        DWORD n = stream.size() - pos < 65536 ? (DWORD)(stream.size() - pos) : 65536;
        PYX_Write(handle, stream.data() + pos, n, &took);
        pos += took;
        if (!took) {
            if (hold)
                RealPause();
            else
                VirtualPause();
        }
    }
    if (hold) {
        start = plt_NowFileTime();
        printer->lock.unlock();
    }
    for (int i = 0; i < 1000000; ++i) {
        {
            std::lock_guard<std::mutex> lock(printer->lock);
            if (printer->printed.size() >= pages && !__atomic_load_n(&context->sessionOpen, __ATOMIC_ACQUIRE) &&
                !dev_WorkerJob(context))
                break;
        }
        VirtualPause();
    }
    const double ms = (double)(plt_NowFileTime() - start) / 10000.0;
    {
        std::lock_guard<std::mutex> lock(printer->lock);
        *printed = printer->printed.size();
        // The printer keeps a copy of every page it printed.
        size_t bytes = 0;
        for (const SimPage &page : printer->printed)
            bytes += page.data.capacity() + page.bitmap.capacity();
        if (printedMiB)
            *printedMiB = (double)bytes / 1048576.0;
    }
    PYX_Close(handle);
    sim_Free(printer);
    return ms;
}

// Pages per minute of virtual time (ten pages parsed ahead, then printed: the
// device side's polls and waits alone) and CPU time per page of a whole job
// from PYX_Write to the printed page, for text-like and dense pages.
void BM_JobThroughHostModule(benchmark::State &state)
{
    plt_UseVirtualClock(0);
    const bool dense = state.range(0) != 0;
    std::vector<BYTE> bits;
    std::vector<BYTE> ten = MakeJob(bits, 10, dense);
    std::vector<BYTE> twenty = MakeJob(bits, 20, dense);
    double virtualMs = 0, cpu = 0, printedMiB = 0;
    size_t printedTen = 0, printedAll = 0, printed = 0;
    for (auto _ : state) {
        virtualMs += RunJob(ten, 10, true, &printed);
        printedTen += printed;
        const double before = CpuSeconds();
        RunJob(twenty, 20, false, &printed, &printedMiB);
        cpu += CpuSeconds() - before;
        printedAll += printed;
    }
    state.counters["pages_per_minute_virtual"] = printedTen ? printedTen / (virtualMs / 60000.0) : 0;
    state.counters["cpu_ms_per_page"] = printedAll ? cpu * 1000.0 / printedAll : 0;
    // What the run holds besides the module: its two jobs' streams and page
    // bitmap, and the printer's copies of the twenty pages it printed.
    state.counters["input_MiB"] = (double)(ten.capacity() + twenty.capacity() + bits.capacity()) / 1048576.0;
    state.counters["printer_pages_MiB"] = printedMiB;
    state.counters["peak_rss_MiB"] = PeakMiB();
}
BENCHMARK(BM_JobThroughHostModule)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// Memory with ten dense pages held in the ring: the worker is held at its
// first packet so that nothing leaves the ring. The module's share is what the
// process's resident set grew by from before the module was opened to the
// full ring (its raster buffers and records; the simulated printer, held, has
// printed nothing); the rest is the benchmark's own input (the job's stream
// and page bitmap) and what earlier benchmarks of the run left resident. The
// peak is that of the whole run so far.
void BM_PeakMemoryTenDenseSlots(benchmark::State &state)
{
    plt_UseVirtualClock(0);
    std::vector<BYTE> bits;
    std::vector<BYTE> stream = MakeJob(bits, 12, true);
    for (auto _ : state) {
        const double before = ResidentMiB();
        SimPrinter *printer = sim_New();
        sim_SetRasterDecoder(printer, NULL);
        HANDLE handle = NULL;
        PYX_Open(printer, sim_Write, sim_Read, &handle);
        printer->lock.lock();  // nothing leaves the ring while it fills
        HostContext *context = (HostContext *)handle;
        size_t pos = 0;
        for (int stalls = 0; pos < stream.size() && stalls < 3;) {
            DWORD took = 0;
            PYX_Write(handle, stream.data() + pos, (DWORD)(stream.size() - pos), &took);
            pos += took;
            stalls = took ? 0 : stalls + 1;
        }
        const int held = HST_PAGE_RING - pls_CountFreeSlots(context);
        ULONGLONG ringBytes = 0;
        for (PageSlot *slot : context->pages)
            if (slot)
                ringBytes += slot->rasterBytes;
        const double module = ResidentMiB() - before;
        const double raster = (double)ringBytes / 1048576.0;
        state.counters["slots_held"] = held;
        state.counters["ring_raster_MiB"] = raster;
        state.counters["module_MiB"] = module;
        state.counters["module_per_raster"] = raster > 0 ? module / raster : 0;
        state.counters["input_MiB"] = (double)(stream.capacity() + bits.capacity()) / 1048576.0;
        state.counters["rest_MiB"] = before;
        state.counters["peak_rss_MiB"] = PeakMiB();
        if (raster > 0 && module > raster * 1.1)
            state.SkipWithError("the module holds more than its raster plus 10%");
        PYX_JobCancel(handle);
        printer->lock.unlock();
        PYX_Close(handle);
        sim_Free(printer);
    }
}
BENCHMARK(BM_PeakMemoryTenDenseSlots)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
