// Speed of the printer query on the colour sample: one whole query through
// the stand-in device-access library (loaded for the opening), and one from
// the port monitor's data of a two-way printer. Prints what each query gives.
#include "pages/pcq.h"

#include "ddd_session.h"
#include "driver_install.h"
#include "itm.h"
#include "plt/root.h"
#include "plt/spooler.h"

#include <winspool.h>

#include <windows.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// These names both create the printers and open them, so a change here carries through TheBench
// without further edits.
const char16_t kOneWay[] = u"brenna Colour";
const char16_t kTwoWay[] = u"brenna Colour bidi";

// A device with every kind of answer the sample's rules ask for and three trays.
const char kDevice[] = "address 192.168.1.20\n"
                       "bool TRAY2 0 1\n"
                       "bool FINISHER 0 0\n"
                       "int DuplexUnit 0 1\n"
                       "int FirmwareMajor 0 1\n"
                       "int FirmwareMinor 0 5\n"
                       "int FirmwareBuild 0 0\n"
                       "string PrinterLocation 0 Second-floor\n"
                       "uint PageCount 0 4711\n"
                       "tray 1 1 297000 210000 500 Custom2(Letterhead) -\n"
                       "tray 2 1 297000 150400 250 Labels Tray(L)\n"
                       "tray 3 2 150000 100000 100 - -\n";

// Eight INTs, copied as raw bytes into the monitor's value, so order and size are the stored
// layout. The assert below stops the build if padding or another field changes the 32 bytes.
struct TrayRecord {
    INT number, level, subCode, media, unused, feed, crossFeed, direction;
};
static_assert(sizeof(TrayRecord) == 32);

// Ends the run through abort, which skips atexit handlers, so the directory made by TheBench stays
// on disk after a failed setup.
[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "pcq_query_bench: %s\n", what);
    std::abort();
}

struct Printer {
    HANDLE handle = nullptr;
    ModelSession *model = nullptr;
};

Printer OpenOne(const char16_t *name)
{
    std::u16string n = name;
    // Full access is asked for because WriteMonitorData later writes printer data through this
    // same handle.
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    Printer p;
    // The session is opened from the printer handle, so the short circuit keeps ddd_OpenSession
    // from running when OpenPrinterW fails.
    if (!OpenPrinterW(n.data(), &p.handle, &all) || !(p.model = ddd_OpenSession(p.handle)))
        Die("the sample printer does not open");
    return p;
}

// Stores every value as REG_BINARY whatever its meaning, so the caller's size alone fixes how many
// bytes are kept. The name is copied because the call takes a writable string.
void Put(HANDLE printer, const char16_t *name, const void *bytes, DWORD size)
{
    std::u16string n = name;
    if (SetPrinterDataW(printer, n.data(), REG_BINARY, static_cast<BYTE *>(const_cast<void *>(bytes)), size) !=
        ERROR_SUCCESS)
        Die("the monitor's data cannot be written");
}

// The port monitor's values of the same device, as the monitor writes them.
void WriteMonitorData(HANDLE printer)
{
    // Sizes are a hundredth of the figures in kDevice: tray 2's 297000 by 150400 becomes 2970 by
    // 1504. Keep both tables in step, or the two benchmarks measure different trays.
    const TrayRecord trays[] = {{1, 4, 0, 18, 0, 2970, 2100, 1},
                                {2, 3, 1, 3, 0, 2970, 1504, 1},
                                {3, 0, 0, 0, 0, 1500, 1000, 2}};
    // A four-byte count comes first and the records follow at once: 4 + 3 * 32 = 100 bytes. The
    // count below must match the number of rows.
    std::vector<BYTE> bytes(4 + sizeof trays);
    DWORD count = 3;
    std::memcpy(bytes.data(), &count, 4);
    std::memcpy(bytes.data() + 4, trays, sizeof trays);
    Put(printer, u"LM_InputTray", bytes.data(), static_cast<DWORD>(bytes.size()));
    WORD on = 1, off = 0;
    DWORD duplex = 1, level = 4, pages = 4711;
    // The whole array is stored, not just the text, so the value has a fixed length with zeros
    // after the location.
    WCHAR location[PCQ_STRING_CHARS] = u"Second-floor";
    Put(printer, u"LM_TRAY2", &on, 2);
    Put(printer, u"LM_FINISHER", &off, 2);
    Put(printer, u"LM_DuplexUnit", &duplex, 4);
    Put(printer, u"LM_InputTrayMaxCapacityLevel", &level, 4);
    Put(printer, u"LM_PrinterLocation", location, sizeof location);
    Put(printer, u"LM_PageCount", &pages, 4);
}

// Twenty user papers, one of them 150 x 297 mm.
std::vector<UserPaperEntry> UserPapers()
{
    const WORD codes[] = {262, 263, 264, 265, 266, 287, 288, 289, 290, 291,
                          292, 293, 294, 295, 296, 297, 298, 299, 300, 301};
    std::vector<UserPaperEntry> papers;
    // Sizes are in tenths of a millimetre. Only code 263 is 1500 wide; tray 2's 1504 is close to
    // it but not equal.
    for (WORD code : codes)
        papers.push_back({code, static_cast<WORD>(code == 263 ? 1500 : 2100), 2970});
    return papers;
}

struct Bench {
    Printer oneWay, twoWay;
    std::vector<UserPaperEntry> users;
};

// Builds everything on the first call and returns the same object afterwards. The library may call
// a benchmark function several times while it settles the iteration count, and the static keeps
// that from repeating the setup.
Bench &TheBench()
{
    static Bench bench = [] {
        // Static so that the exit handler can use it without a capture, which atexit would not
        // accept. It is constructed before the handler is registered, so it is destroyed only
        // after the handler has run.
        static std::string dir = std::string(BRENNA_TEST_TMP) + "/pcq_query_bench-" + std::to_string(getpid());
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
        if (!plt_InitRoot(dir) || !plt_InstallSystemFiles(BRENNA_SYSTEM_STAGE))
            Die("no system root");
        // Both printers use the same model; the bidirectional attribute on the second is what sets
        // them apart.
        if (!brtest::AddSamplePrinter(kOneWay, "brc5150") ||
            !plt_AddTestPrinter(kTwoWay, u"brenna brc5150", u"brc5150.ddd", PRINTER_ATTRIBUTE_ENABLE_BIDI))
            Die("the sample printers cannot be added");
        std::filesystem::create_directories(dir + "/drives/c/brdev");
        // The queries name the port LPT1: and this file has an underscore in place of the colon,
        // so port and file name must change together.
        if (!plt_WriteFileAtomic(dir + "/drives/c/brdev/LPT1_.txt", kDevice))
            Die("the device file cannot be written");
        // The user-interface module's paths, through which the language string is found.
        std::u16string ui = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
        itm_InitModulePaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e480000)), ui.c_str());
        // The printers must exist before they are opened, and the monitor's data needs the open
        // handle, so it is written after this and before the first query.
        Bench b{OpenOne(kOneWay), OpenOne(kTwoWay), UserPapers()};
        WriteMonitorData(b.twoWay.handle);
        // One untimed query per printer proves that both give an answer and prints the counts, so
        // a change in the work done shows up beside the timings.
        for (const Printer *p : {&b.oneWay, &b.twoWay}) {
            PrinterConfigResult result = {};
            if (!pcq_QueryPrinterConfigFor(nullptr, p->handle, p->model, u"LPT1:", u"BR-C5150",
                                           static_cast<DWORD>(b.users.size()), b.users.data(), &result))
                Die("the query gives no answer");
            // The counts are cast so that they fit %lu however wide the platform's DWORD is.
            std::printf("pcq_query_bench: %s: %s, %lu option values, %lu settings, %lu tray values\n",
                        p == &b.oneWay ? "library" : "monitor data", result.address ? "an address" : "no address",
                        static_cast<unsigned long>(result.targetCount), static_cast<unsigned long>(result.otherCount),
                        static_cast<unsigned long>(result.trayCount));
            pcq_FreeQueryResult(&result);
        }
        return b;
    }();
    return bench;
}

// The caller has already run TheBench to get the printer, so the setup is finished before the
// timed loop starts.
void Query(benchmark::State &state, const Printer &printer)
{
    Bench &b = TheBench();
    for (auto _ : state) {
        PrinterConfigResult result = {};
        if (!pcq_QueryPrinterConfigFor(nullptr, printer.handle, printer.model, u"LPT1:", u"BR-C5150",
                                       static_cast<DWORD>(b.users.size()), b.users.data(), &result))
            state.SkipWithError("the query gave no answer");
        // Freed within the loop, so the time reported covers releasing the result as well as the
        // query, and memory does not grow with the iterations.
        pcq_FreeQueryResult(&result);
    }
}

// Whichever benchmark runs first triggers the setup of both printers, even when a filter selects
// only one.
void BM_QueryThroughLibrary(benchmark::State &state)
{
    Query(state, TheBench().oneWay);
}
BENCHMARK(BM_QueryThroughLibrary)->Unit(benchmark::kMicrosecond);

void BM_QueryFromMonitorData(benchmark::State &state)
{
    Query(state, TheBench().twoWay);
}
BENCHMARK(BM_QueryFromMonitorData)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
