// The end-to-end benchmark: documents printed on the KRDL sample as "brenna
// print" prints them (CreateDCW through the GDI host and the graphics module)
// and their RAW jobs run through the host module on the simulated printer as
// "brenna host run" runs them, timed from CreateDCW to the last page the
// printer received. The time is split at the module boundaries: the calls the
// GDI host makes into the graphics driver's function table, the calls the
// graphics module makes into the page-description library's entry points and
// the calls the host module makes into the printer's port; the font engine's
// glyph loads the driver asks for count as the GDI host's, the user-interface
// module's document events (without the escapes' work in the graphics module)
// are a stage of their own. The printer's own
// virtual time is reported apart. The stages and the targets are taken in CPU
// time (of the thread making each call), which the other work of a shared
// machine leaves alone; wall time stands beside them. Each figure comes from
// one run; the table says which targets are met. The program fails only when
// a document does not print, never for a target missed. Where Ghostscript is
// installed ("gs", a reference only, which nothing else needs), each EMF
// fixture's PDF beside it (LibreOffice's export of the same source) is also
// rendered by it to its 600-dpi PCL raster device, the median of five runs
// of its CPU time set beside brenna's for the page.
//
// The sample document's pages are set beside Ghostscript in the same way,
// from the PDF in tools/bench/sample/ (LibreOffice's export of the pages as
// metafiles, which this program writes with --sample-emf), Ghostscript's time
// for the whole document a page beside brenna's.
//
// usage: end_to_end_bench [--short]   (--short: 2 and 4 pages instead of 10 and 100, for a quick look)
//        end_to_end_bench --sample-emf FOLDER   (the sample's pages as metafiles, for sample/make_sample_pdf.sh)
#include "cmd_host_run.h"
#include "commands.h"
#include "print_draw.h"
#include "sample_emf.h"

#include "winddi.h"
#include "windows.h"
#include "winspool.h"

#include "itm_caps.h"
#include "pdl_library.h"

#include "plt/files.h"
#include "plt/fontobj.h"
#include "plt/gdihost.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace brenna {
int RunRoot(int argc, char **argv);
int RunPrinter(int argc, char **argv);
int PrintDocument(int argc, char **argv, bool summary);
}  // namespace brenna

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kPrinter[] = "brenna Bench";
const char kModel[] = "brk2040.ddd";
const char *const kFixtures[] = {"drawing.emf", "landscape.emf", "letter.emf", "longtext.emf"};

// ---- Time spent beyond each boundary ----

// The boundaries timed: inside the driver's entry points, inside the
// library's, inside the printer's port ends.
// The font engine's glyph loads that the driver asks for (FONTOBJ_cGetGlyphs)
// are the GDI host's work done inside the driver's calls.
// The user-interface module's document events are timed without the graphics
// module's work their escapes start (that counts as the driver's).
enum Stage { kDriver, kLibrary, kShowPage, kEndPage, kPrinterPort, kGlyphs, kEvents, kStageCount };

std::atomic<long long> g_spent[kStageCount];  // nanoseconds, outermost calls only
thread_local int t_depth[kStageCount];

// The calling thread's CPU time in nanoseconds: the stages are measured in
// it, so that other work on a shared machine does not fall into them.
long long ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Times a call across a boundary; a call made inside another of the same
// boundary (the engine calling the driver back) counts once.
class Timed {
public:
    explicit Timed(Stage stage) : stage_(stage), outer_(t_depth[stage]++ == 0), start_(outer_ ? ThreadCpuNs() : 0) {}
    ~Timed()
    {
        t_depth[stage_]--;
        if (outer_)
            g_spent[stage_] += ThreadCpuNs() - start_;
    }
    Timed(const Timed &) = delete;
    Timed &operator=(const Timed &) = delete;

private:
    Stage stage_;
    bool outer_;
    long long start_;
};

double SpentMs(Stage stage)
{
    return static_cast<double>(g_spent[stage].load()) / 1e6;
}

// The library's entry points as the graphics module finds them: each forwards
// to the library's own, timed.
void *g_library[PDL_ENTRY_COUNT];

template <int I, typename F> struct LibraryThunk;
template <int I, typename R, typename... A> struct LibraryThunk<I, R(WINAPI *)(A...)> {
    static R WINAPI Call(A... a)
    {
        Timed all(kLibrary);
        if (I == PDL_INDEX_ShowPage) {
            Timed show(kShowPage);
            return reinterpret_cast<R(WINAPI *)(A...)>(g_library[I])(a...);
        }
        if (I == PDL_INDEX_EndPage) {
            Timed end(kEndPage);
            return reinterpret_cast<R(WINAPI *)(A...)>(g_library[I])(a...);
        }
        return reinterpret_cast<R(WINAPI *)(A...)>(g_library[I])(a...);
    }
};

#define BENCH_LIBRARY_THUNK(result, name, params)                                                                      \
    reinterpret_cast<FARPROC>(reinterpret_cast<void *>(&LibraryThunk<PDL_INDEX_##name, PFN_KR_##name>::Call)),
const FARPROC kLibraryThunks[PDL_ENTRY_COUNT] = {PDL_ENTRY_POINTS(BENCH_LIBRARY_THUNK)};
#undef BENCH_LIBRARY_THUNK

FARPROC FilterExport(HMODULE, const char *name, FARPROC proc)
{
    for (DWORD i = 0; i < PDL_ENTRY_COUNT; ++i)
        if (std::strcmp(pdl_EntryName(i), name) == 0) {
            g_library[i] = reinterpret_cast<void *>(proc);
            return kLibraryThunks[i];
        }
    return proc;
}

// The graphics driver served to the GDI host from its own file, each entry
// point of its function table forwarding to the driver's, timed.
std::u16string g_driverPath;
HMODULE g_driverModule = nullptr;
void *g_driver[INDEX_LAST];
std::vector<DRVFN> g_table;

// The printer's document events served to the GDI host from the
// configuration module's own export, timed.
std::u16string g_configPath;
HMODULE g_configModule = nullptr;
PltDocumentEventFn g_events = nullptr;

int WINAPI EventsThunk(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    long long driverBefore = g_spent[kDriver].load();
    long long start = ThreadCpuNs();
    int answer = g_events ? g_events(printer, dc, event, inSize, in, outSize, out) : 0;
    long long own = ThreadCpuNs() - start - (g_spent[kDriver].load() - driverBefore);
    g_spent[kEvents] += own > 0 ? own : 0;
    return answer;
}

void StopServingEvents()
{
    if (g_events)
        plt_GdiHostServeEvents(g_configPath.c_str(), nullptr);
    g_events = nullptr;
    if (g_configModule)
        FreeLibrary(g_configModule);
    g_configModule = nullptr;
}

// The font engine's time inside an outermost call of the driver.
class GlyphsInside {
public:
    GlyphsInside() : outer_(t_depth[kDriver] == 0), start_(outer_ ? plt_FontGlyphNanoseconds() : 0) {}
    ~GlyphsInside()
    {
        if (outer_)
            g_spent[kGlyphs] += static_cast<long long>(plt_FontGlyphNanoseconds() - start_);
    }
    GlyphsInside(const GlyphsInside &) = delete;
    GlyphsInside &operator=(const GlyphsInside &) = delete;

private:
    bool outer_;
    unsigned long long start_;
};

template <ULONG I, typename F> struct DriverThunk;
template <ULONG I, typename R, typename... A> struct DriverThunk<I, R(APIENTRY *)(A...)> {
    static R APIENTRY Call(A... a)
    {
        GlyphsInside glyphs;
        Timed t(kDriver);
        return reinterpret_cast<R(APIENTRY *)(A...)>(g_driver[I])(a...);
    }
};

// The driver is freed with its last device context, as the host frees a driver it loaded.
VOID APIENTRY DisableDriverThunk()
{
    {
        Timed t(kDriver);
        reinterpret_cast<PFN_DrvDisableDriver>(g_driver[INDEX_DrvDisableDriver])();
    }
    if (g_driverModule)
        FreeLibrary(g_driverModule);
    g_driverModule = nullptr;
}

#define BENCH_DRIVER_FUNCTIONS(X)                                                                                      \
    X(EnablePDEV)                                                                                                      \
    X(ResetPDEV) X(CompletePDEV) X(DisablePDEV) X(EnableSurface) X(DisableSurface) X(BitBlt) X(StretchBlt) X(CopyBits) \
        X(TextOut) X(QueryFont) X(QueryFontTree) X(QueryFontData) X(QueryAdvanceWidths) X(SendPage) X(StrokePath)      \
            X(FillPath) X(StrokeAndFillPath) X(RealizeBrush) X(StartPage) X(StartDoc) X(Escape) X(EndDoc)              \
                X(GetGlyphMode) X(StretchBltROP)

PFN DriverThunkOf(ULONG index)
{
#define BENCH_DRIVER_CASE(name)                                                                                        \
    case INDEX_Drv##name:                                                                                              \
        return reinterpret_cast<PFN>(reinterpret_cast<void *>(&DriverThunk<INDEX_Drv##name, PFN_Drv##name>::Call));
    switch (index) {
        BENCH_DRIVER_FUNCTIONS(BENCH_DRIVER_CASE)
    case INDEX_DrvDisableDriver: return reinterpret_cast<PFN>(reinterpret_cast<void *>(&DisableDriverThunk));
    default: return nullptr;
    }
#undef BENCH_DRIVER_CASE
}

BOOL APIENTRY EnableDriverThunk(ULONG version, ULONG size, DRVENABLEDATA *data)
{
    Timed t(kDriver);
    if (!g_driverModule)
        g_driverModule = LoadLibraryW(g_driverPath.c_str());
    auto enable = g_driverModule ? reinterpret_cast<PFN_DrvEnableDriver>(
                                       reinterpret_cast<void *>(GetProcAddress(g_driverModule, "DrvEnableDriver")))
                                 : nullptr;
    if (!enable || !enable(version, size, data) || !data)
        return FALSE;
    g_table.assign(data->pdrvfn, data->pdrvfn + data->c);
    for (DRVFN &entry : g_table) {
        PFN thunk = entry.iFunc < INDEX_LAST ? DriverThunkOf(entry.iFunc) : nullptr;
        if (!thunk)
            continue;  // an entry point not timed counts on the host's side
        g_driver[entry.iFunc] = reinterpret_cast<void *>(entry.pfn);
        entry.pfn = thunk;
    }
    data->pdrvfn = g_table.data();
    return TRUE;
}

double CpuMs();

// When the printer last took bytes (the steady clock's nanoseconds and the
// process's CPU milliseconds): the job's end is the last page it received,
// not the printer's clean-up after it.
std::atomic<long long> g_lastWrite{0};
std::atomic<double> g_lastWriteCpu{0};

// The printer's port ends, timed apart from the host module that calls them.
BOOL WINAPI TimedWrite(LPVOID user, LPCVOID data, DWORD length, LPDWORD written)
{
    BOOL ok;
    {
        Timed t(kPrinterPort);
        ok = sim_Write(user, data, length, written);
    }
    g_lastWrite = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    g_lastWriteCpu = CpuMs();
    return ok;
}

BOOL WINAPI TimedRead(LPVOID user, LPVOID buffer, DWORD length, LPDWORD got)
{
    Timed t(kPrinterPort);
    return sim_Read(user, buffer, length, got);
}

// ---- Clocks and memory ----

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Starts the peak resident size afresh (false where the system cannot).
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return static_cast<bool>(clear);
}

// The peak resident size in MB since the last reset (or since the start).
double PeakMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// ---- One document end to end ----

struct Figures {
    std::string name;
    size_t pages = 0;                    // pages the printer printed
    double printMs = 0, printCpuMs = 0;  // CreateDCW to the spooled job
    double printThreadMs = 0;            // the printing thread's CPU time in it
    double hostMs = 0, hostCpuMs = 0;    // the job through the host module
    double driverMs = 0, libraryMs = 0, showMs = 0, endMs = 0, printerMs = 0, glyphMs = 0, eventsMs = 0;
    unsigned long long virtualMs = 0;  // the printer's virtual time
    size_t bytes = 0;
    double printPeakMb = 0;  // peak resident size while it printed
    double hostPeakMb = 0;   // and while the host module ran it (the printer keeps every page printed)

    // The host side: both phases without the simulated printer's own work in its port ends.
    double WallMs() const
    {
        return printMs + hostMs - printerMs;
    }
    double CpuTotalMs() const
    {
        return printCpuMs + hostCpuMs - printerMs;
    }
    double PerPage() const
    {
        return pages ? WallMs() / static_cast<double>(pages) : 0;
    }
    double CpuPerPage() const
    {
        return pages ? CpuTotalMs() / static_cast<double>(pages) : 0;
    }
    double Ppm() const
    {
        return WallMs() > 0 ? static_cast<double>(pages) * 60000.0 / WallMs() : 0;
    }
    double CpuPpm() const
    {
        return CpuTotalMs() > 0 ? static_cast<double>(pages) * 60000.0 / CpuTotalMs() : 0;
    }
    // The stages in milliseconds of CPU time a printed page.
    double Gdi() const
    {
        return Per(printThreadMs - driverMs - eventsMs + glyphMs);
    }
    double Events() const
    {
        return Per(eventsMs);
    }
    double Graphics() const
    {
        return Per(driverMs - libraryMs - glyphMs);
    }
    double Library() const
    {
        return Per(libraryMs);
    }
    double HostModule() const
    {
        return Per(hostCpuMs - printerMs);
    }
    double Per(double ms) const
    {
        return pages ? ms / static_cast<double>(pages) : 0;
    }
};

// Runs a subcommand's function with words as its arguments, its lines going
// to quiet (a file in the root) unless it fails.
int Quietly(int (*command)(int, char **, bool), std::vector<std::string> words, const std::string &quiet)
{
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    int saved = dup(1);
    FILE *file = std::fopen(quiet.c_str(), "wb");
    if (saved < 0 || !file) {
        if (file)
            std::fclose(file);
        if (saved >= 0)
            close(saved);
        return command(static_cast<int>(words.size()), argv.data(), true);
    }
    dup2(fileno(file), 1);
    int status = command(static_cast<int>(words.size()), argv.data(), true);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(file);
    return status;
}

int Print(int argc, char **argv, bool summary)
{
    return brenna::PrintDocument(argc, argv, summary);
}

int RunWords(int (*run)(int, char **), std::vector<std::string> words)
{
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return run(static_cast<int>(words.size()), argv.data());
}

// The newest spool job of the bench printer: its bytes.
bool NewestJob(std::string &bytes)
{
    DWORD newest = 0;
    std::u16string name = plt_FromUtf8(kPrinter);
    for (const PltSpoolJob &job : plt_ListSpoolJobs())
        if (job.printer == name && job.id > newest)
            newest = job.id;
    PltSpoolJob info;
    return newest && plt_ReadSpoolJob(newest, info, &bytes);
}

struct Bench {
    std::string root;
};

// Prints a document (print's words after --printer) with the library's
// rendering on or off and runs its job through the host module; false with a
// line on standard error when it does not print.
bool RunDocument(Bench &b, const std::string &name, std::vector<std::string> words, size_t expected, bool rendering,
                 Figures &f)
{
    f.name = name + (rendering ? "" : ", rendering off");
    if (!plt_SetSetting("krpdl_render", rendering ? "" : "off")) {
        std::fprintf(stderr, "end_to_end_bench: the library's rendering switch cannot be set\n");
        return false;
    }
    words.insert(words.begin(), {"--printer", kPrinter});
    for (auto &spent : g_spent)
        spent = 0;
    ResetPeak();
    double cpu = CpuMs();
    long long thread = ThreadCpuNs();
    Clock::time_point start = Clock::now();
    int status = Quietly(Print, words, b.root + "/print.log");
    f.printMs = MsSince(start);
    f.printCpuMs = CpuMs() - cpu;
    f.printThreadMs = static_cast<double>(ThreadCpuNs() - thread) / 1e6;
    f.driverMs = SpentMs(kDriver);
    f.libraryMs = SpentMs(kLibrary);
    f.glyphMs = SpentMs(kGlyphs);
    f.eventsMs = SpentMs(kEvents);
    f.printPeakMb = PeakMb();
    f.showMs = SpentMs(kShowPage);
    f.endMs = SpentMs(kEndPage);
    brenna::HostJobRun run;
    if (status != 0 || !NewestJob(run.stream)) {
        std::fprintf(stderr, "end_to_end_bench: %s did not print (see %s/print.log)\n", f.name.c_str(), b.root.c_str());
        return false;
    }
    f.bytes = run.stream.size();
    run.write = TimedWrite;
    run.read = TimedRead;
    std::string error;
    ResetPeak();
    cpu = CpuMs();
    start = Clock::now();
    g_lastWrite = 0;
    bool hosted = brenna::RunHostJob(run, error);
    f.hostMs = MsSince(start);
    f.hostCpuMs = CpuMs() - cpu;
    if (g_lastWrite) {
        f.hostMs =
            static_cast<double>(
                g_lastWrite - std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count()) /
            1e6;
        f.hostCpuMs = g_lastWriteCpu - cpu;
    }
    f.printerMs = SpentMs(kPrinterPort);
    f.hostPeakMb = PeakMb();
    f.virtualMs = run.virtualMs;
    f.pages = run.printed.size();
    if (!hosted || run.status != 0 || !run.violations.empty() || run.printed.empty()) {
        std::fprintf(stderr, "end_to_end_bench: %s did not print through the host module%s%s\n", f.name.c_str(),
                     error.empty() ? "" : ": ", error.c_str());
        return false;
    }
    if (expected && f.pages != expected) {
        std::fprintf(stderr, "end_to_end_bench: %s printed %zu pages, not %zu\n", f.name.c_str(), f.pages, expected);
        return false;
    }
    return true;
}

// A script of n drawn pages: the sample document's drawn pages over and over.
std::string DrawnPages(int n)
{
    std::string unit = std::string("page\n") + brenna::SampleShapesPage() + brenna::SampleDrawingPages() + "page\n" +
                       brenna::SampleImagesPage() + brenna::SampleTextPage();
    std::string script;
    auto pages = [](const std::string &text) {
        int count = 0;
        size_t at = 0;
        while ((at = text.find("page", at)) != std::string::npos) {
            if ((at == 0 || text[at - 1] == '\n') && (at + 4 == text.size() || text[at + 4] == '\n'))
                count++;
            at += 4;
        }
        return count;
    };
    int per = pages(unit);
    for (int made = 0; per > 0 && made < n; made += per)
        script += unit;
    return script;
}

// ---- Ghostscript beside it ----

// The path of an executable on PATH, or "".
std::string OnPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(at, end - at) + "/" + name;
        if (end > at && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        at = end + 1;
    }
    return "";
}

// Ghostscript's CPU and wall time in ms for one page's PDF to its 600-dpi PCL
// raster device, the median of five runs; false when it does not run.
bool GhostscriptMs(const std::string &gs, const std::string &pdf, double &cpuMs, double &wallMs)
{
    std::vector<double> cpu, wall;
    for (int run = 0; run < 5; ++run) {
        std::vector<std::string> words = {gs,      "-q", "-dSAFER",   "-dBATCH", "-dNOPAUSE", "-sDEVICE=ljet4",
                                          "-r600", "-o", "/dev/null", pdf};
        std::vector<char *> argv;
        for (auto &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        Clock::time_point start = Clock::now();
        pid_t child = 0;
        int spawned = posix_spawn(&child, gs.c_str(), &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0)
            return false;
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
        wall.push_back(MsSince(start));
        auto ms = [](const timeval &t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
        cpu.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    cpuMs = cpu[2];
    wallMs = wall[2];
    return true;
}

// A row of the Ghostscript table: brenna's CPU time a page of a document, and
// Ghostscript's for its PDF of pages pages, a page; missing says where the PDF was looked for.
void GhostscriptRow(const std::string &gs, const Figures &f, const std::string &pdf, size_t pages, const char *missing)
{
    double cpu = 0, wall = 0;
    if (!fs::exists(pdf) || !GhostscriptMs(gs, pdf, cpu, wall) || pages == 0) {
        std::printf("  %-40s %10.1f %10s  (%s)\n", f.name.c_str(), f.CpuPerPage(), "-",
                    fs::exists(pdf) ? "Ghostscript failed on its PDF" : missing);
        return;
    }
    cpu /= static_cast<double>(pages);
    wall /= static_cast<double>(pages);
    double ratio = cpu > 0 ? f.CpuPerPage() / cpu : 0;
    std::string name = pages > 1 ? f.name + " (" + std::to_string(pages) + " pages, a page)" : f.name;
    std::printf("  %-40s %10.1f %10.1f %10.1f %9.2fx  %s\n", name.c_str(), f.CpuPerPage(), cpu, wall, ratio,
                ratio <= 1.0 ? "met" : "NOT met");
}

// ---- The table ----

void Row(const Figures &f)
{
    std::printf("%-42s %5zu %8.1f %8.1f %7.1f %7.1f %8.1f %8.2f %8.1f %8.1f %8.1f %8.1f %7.1f %8.1f %6.0f %6.0f\n",
                f.name.c_str(), f.pages, f.Ppm(), f.CpuPpm(), f.PerPage(), f.CpuPerPage(), f.Gdi(), f.Events(),
                f.Graphics(),
                f.Library(), f.HostModule(), f.Per(f.printerMs), static_cast<double>(f.virtualMs) / 1000.0,
                static_cast<double>(f.bytes) / 1024.0, f.printPeakMb, f.hostPeakMb);
}

void Shares(const Figures &f)
{
    double all = f.Gdi() + f.Events() + f.Graphics() + f.Library() + f.HostModule();
    auto pct = [&](double v) { return all > 0 ? 100.0 * v / all : 0.0; };
    double lib = f.libraryMs > 0 ? f.libraryMs : 1;
    std::printf("%-42s GDI host %4.1f%% (FreeType outlines %4.1f%%)  events %4.1f%%  graphics %4.1f%%  library %4.1f%% "
                "(drawing %2.0f%%, halftoning %2.0f%%, page stream %2.0f%%)  host module %4.1f%%\n",
                f.name.c_str(), pct(f.Gdi()), pct(f.Per(f.glyphMs)), pct(f.Events()), pct(f.Graphics()),
                pct(f.Library()),
                100.0 * (f.libraryMs - f.showMs - f.endMs) / lib, 100.0 * f.showMs / lib, 100.0 * f.endMs / lib,
                pct(f.HostModule()));
}

void Target(const char *what, double value, const char *unit, const char *target, bool met)
{
    std::printf("  %-62s %9.2f %-6s target %-14s %s\n", what, value, unit, target, met ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char **argv)
{
    bool quick = false;
    std::string metafiles;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--sample-emf") == 0 && i + 1 < argc)
            metafiles = argv[++i];
        else {
            std::fprintf(stderr, "usage: end_to_end_bench [--short | --sample-emf FOLDER]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Bench b;
    b.root = BENCH_ROOT;
    std::error_code ec;
    fs::remove_all(b.root, ec);
    std::string model = std::string(BENCH_MODELS_DIR) + "/" + kModel;
    if (RunWords(brenna::RunRoot, {"init", b.root}) != 0 ||
        RunWords(brenna::RunPrinter, {"add", "--name", kPrinter, "--model", model, "--port", "LPT1:"}) != 0) {
        std::fprintf(stderr, "end_to_end_bench: the sample printer cannot be installed in %s\n", b.root.c_str());
        return 1;
    }
    // The driver's path as the host loads it, served from the file through the timed table.
    {
        std::u16string name = plt_FromUtf8(kPrinter);
        HANDLE h = nullptr;
        DWORD needed = 0;
        std::vector<BYTE> info;
        if (OpenPrinterW(name.data(), &h, nullptr)) {
            GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
            info.resize(needed ? needed : 1);
            if (GetPrinterDriverW(h, nullptr, 2, info.data(), needed, &needed)) {
                const auto *driver = reinterpret_cast<const DRIVER_INFO_2W *>(info.data());
                g_driverPath = driver->pDriverPath;
                g_configPath = driver->pConfigFile ? driver->pConfigFile : u"";
            }
            ClosePrinter(h);
        }
        if (g_driverPath.empty()) {
            std::fprintf(stderr, "end_to_end_bench: the sample printer's driver cannot be found\n");
            return 1;
        }
        plt_GdiHostServeDriver(g_driverPath.c_str(), EnableDriverThunk);
        // The document events, from the configuration module loaded once for the run.
        g_configModule = g_configPath.empty() ? nullptr : LoadLibraryW(g_configPath.c_str());
        g_events = g_configModule ? reinterpret_cast<PltDocumentEventFn>(reinterpret_cast<void *>(
                                        GetProcAddress(g_configModule, "DrvDocumentEvent")))
                                  : nullptr;
        if (g_events)
            plt_GdiHostServeEvents(g_configPath.c_str(), EventsThunk);
        plt_SetExportFilter(FilterExport);
        plt_TimeFontGlyphs(true);
    }
    std::string error;
    if (!metafiles.empty()) {
        // The sample's pages drawn as on the bench printer, into metafiles instead of its job.
        std::u16string name = plt_FromUtf8(kPrinter);
        HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
        std::vector<std::string> files;
        bool written = dc && WriteSampleMetafiles(dc, metafiles, files, error);
        if (dc)
            DeleteDC(dc);
        plt_SetExportFilter(nullptr);
        plt_GdiHostServeDriver(g_driverPath.c_str(), nullptr);
        StopServingEvents();
        fs::remove_all(b.root, ec);
        if (!written) {
            std::fprintf(stderr, "end_to_end_bench: the sample's metafiles: %s\n",
                         dc ? error.c_str() : "the bench printer's device context cannot be made");
            return 1;
        }
        for (const std::string &file : files)
            std::printf("%s\n", file.c_str());
        return 0;
    }
    int rated = brenna::PrinterCapability(kPrinter, DC_PRINTRATEPPM, error);
    if (rated <= 0) {
        std::fprintf(stderr, "end_to_end_bench: the model's print rate cannot be read%s%s\n", error.empty() ? "" : ": ",
                     error.c_str());
        return 1;
    }
    const int few = quick ? 2 : 10, many = quick ? 4 : 100;
    std::string script = b.root + "/drawn.txt";
    {
        std::ofstream out(script, std::ios::binary);
        out << DrawnPages(many);
    }

    struct Job {
        std::string name;
        std::vector<std::string> words;
        size_t pages;  // the pages it must print (0: as many as it has)
    };
    const std::string f1 = std::to_string(few), f2 = std::to_string(many);
    std::vector<Job> jobs = {
        {"sample document", {"--sample"}, 0},
        {"sample, 2 collated copies", {"--sample", "12=2", "18=1"}, 0},
        {f1 + " drawn pages", {"--draw", script, "--first", f1}, static_cast<size_t>(few)},
        {f2 + " drawn pages", {"--draw", script, "--first", f2}, static_cast<size_t>(many)},
    };
    for (const char *fixture : kFixtures)
        jobs.push_back({std::string("EMF ") + fixture, {"--emf", std::string(BENCH_EMF_DIR) + "/" + fixture}, 1});

    std::printf("end-to-end on the KRDL sample (%s), one run each. ppm and wall/cpu: the host side from CreateDCW\n"
                "to the last page the printer received, without the simulated printer's own work (its column);\n"
                "the stages and the printer in ms of CPU time a printed page; virt s: the printer's virtual time;\n"
                "MB prt, MB hst: peak resident size while printing and while the host module ran the job\n",
                kModel);
    std::printf("%-42s %5s %8s %8s %7s %7s %8s %8s %8s %8s %8s %8s %7s %8s %6s %6s\n", "document", "pages", "ppm",
                "cpu ppm", "wall", "cpu", "GDI host", "events", "graphics", "library", "host mod", "printer", "virt s",
                "job KB",
                "MB prt", "MB hst");
    // One print first, not reported: the fonts, the library's pixel tables and
    // the modules' first loads are the process's, not a document's.
    Figures warm;
    if (!RunDocument(b, "warm-up", {"--sample"}, 0, true, warm))
        return 1;
    std::vector<Figures> on, off;
    for (const Job &job : jobs)
        for (bool rendering : {true, false}) {
            Figures f;
            if (!RunDocument(b, job.name, job.words, job.pages, rendering, f)) {
                plt_SetExportFilter(nullptr);
                return 1;
            }
            Row(f);
            (rendering ? on : off).push_back(f);
        }
    plt_SetExportFilter(nullptr);
    plt_GdiHostServeDriver(g_driverPath.c_str(), nullptr);
    StopServingEvents();

    std::printf("\nstage shares (library split into drawing, halftoning and writing the page stream)\n");
    for (size_t i = 0; i < on.size(); ++i) {
        Shares(on[i]);
        Shares(off[i]);
    }

    // Ghostscript on the sample's and the fixtures' PDFs, in this run.
    std::string gs = OnPath("gs");
    std::printf("\nbeside Ghostscript (%s -sDEVICE=ljet4 -r600 on the page's PDF, CPU ms a page, median of five)\n",
                gs.empty() ? "not installed" : gs.c_str());
    if (!gs.empty()) {
        std::printf("  %-40s %10s %10s %10s %10s  %s\n", "page", "brenna cpu", "gs cpu", "gs wall", "ratio",
                    "target <= 1.0 (aim 0.5)");
        // The sample document's PDF holds its pages in order: Ghostscript's time for it a page.
        GhostscriptRow(gs, on[0], BENCH_SAMPLE_PDF, on[0].pages, "no PDF in tools/bench/sample");
        for (size_t i = 0; i < jobs.size(); ++i)
            if (jobs[i].words.size() == 2 && jobs[i].words[0] == "--emf")
                GhostscriptRow(gs, on[i], fs::path(jobs[i].words[1]).replace_extension(".pdf").string(), 1,
                               "no PDF beside the fixture");

    }

    std::printf("\ntargets\n");
    for (const std::vector<Figures> *set : {&on, &off}) {
        const char *kind = set == &on ? "with the library rendering" : "brenna alone (rendering off)";
        const Figures &plain = (*set)[0], &collated = (*set)[1], &small = (*set)[2], &large = (*set)[3];
        std::printf(" %s\n", kind);
        // Times a page in CPU time (the wall time's ratio beside it), which the machine's other work leaves alone.
        double ratio = plain.CpuPerPage() > 0 ? collated.CpuPerPage() / plain.CpuPerPage() : 0;
        double wallRatio = plain.PerPage() > 0 ? collated.PerPage() / plain.PerPage() : 0;
        Target("collated copies per printed page / plain job's", ratio, "x", "<= 1.30", ratio <= 1.3);
        std::printf("  %-62s %9.2f x\n", "  the same in wall time", wallRatio);
        double linear = small.CpuPerPage() > 0 ? large.CpuPerPage() / small.CpuPerPage() : 0;
        std::string what = f2 + " pages per page / " + f1 + " pages' (linear)";
        Target(what.c_str(), linear, "x", "0.90 to 1.10", linear >= 0.9 && linear <= 1.1);
        std::printf("  %-62s %9.2f x\n", "  the same in wall time",
                    small.PerPage() > 0 ? large.PerPage() / small.PerPage() : 0);
        // What the pages beyond the smaller job cost each, beside the smaller job's pages: the
        // job's fixed cost (device context, job header, module open) left out.
        double extra = large.pages > small.pages
                           ? (large.CpuTotalMs() - small.CpuTotalMs()) / static_cast<double>(large.pages - small.pages)
                           : 0;
        std::printf("  %-62s %9.2f %-6s (pages %d to %d: %.1f ms each; fixed cost of a job about %.0f ms)\n",
                    "  a further page / the smaller job's pages",
                    small.CpuPerPage() > 0 ? extra / small.CpuPerPage() : 0, "x", few + 1, many, extra,
                    small.CpuTotalMs() - extra * static_cast<double>(small.pages));
        Target("host side on one core, pages a minute (CPU time)", plain.CpuPpm(), "ppm",
               (">= " + std::to_string(rated)).c_str(), plain.CpuPpm() >= rated);
        std::printf("  %-62s %9.1f %-6s (the %s-page job printing; %.0f MB while the host module ran it, the\n"
                    "  %-62s %9s %-6s  simulated printer holding every page it printed)\n",
                    "peak memory", large.printPeakMb, "MB", f2.c_str(), large.hostPeakMb, "", "", "");
    }
    std::printf("\nThe model is rated at %d pages a minute. On one core the host side feeds the sample document at "
                "%.0f pages a minute with the stand-in library rendering (%.1fx the rated speed) and %.0f pages a "
                "minute for brenna alone (%.1fx). The printer's own virtual time for the sample document is %.1f s "
                "(%.0f pages a minute), not part of these figures.\n",
                rated, on[0].CpuPpm(), on[0].CpuPpm() / rated, off[0].CpuPpm(), off[0].CpuPpm() / rated,
                static_cast<double>(on[0].virtualMs) / 1000.0,
                on[0].virtualMs ? static_cast<double>(on[0].pages) * 60000.0 / static_cast<double>(on[0].virtualMs)
                                : 0.0);
    fs::remove_all(b.root, ec);
    return 0;
}
