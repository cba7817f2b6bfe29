// Pages per second of a 100-page plain document on the sample printer, from
// StartDocW to EndDoc through the GDI host and the graphics driver, beside the
// same page-description library calls (as the library logged them for that
// document) played directly on the library: the difference is the cost of the
// driver frame and the sequencer per page. The library renders nothing.
#include "driver_install.h"
#include "krl_calls.h"
#include "plt/gdihost.h"
#include "plt/paths.h"
#include "plt/root.h"
#include "plt/text.h"

#include <benchmark/benchmark.h>
#include <windows.h>
#include <winspool.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char16_t kPrinter[] = u"brenna Bench";
const char16_t kCallLog[] = u"C:\\document-bench-calls.log";
const int kPages = 100;

// A root of its own with the sample printer, made once; the library renders nothing.
bool Setup()
{
    static bool ready = [] {
        std::string dir = std::string(BRENNA_TEST_TMP) + "/document_bench";
        std::filesystem::remove_all(dir);
        return plt_InitRoot(dir) && brtest::AddSamplePrinter(kPrinter, "brk2040") &&
               plt_SetSetting("krpdl_render", "off");
    }();
    return ready;
}

// One document of kPages empty pages; false when a call failed.
bool PrintDocument(HDC dc)
{
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"bench";
    if (StartDocW(dc, &doc) <= 0)
        return false;
    bool ok = true;
    for (int i = 0; ok && i < kPages; i++)
        ok = StartPage(dc) > 0 && EndPage(dc) > 0;
    return EndDoc(dc) > 0 && ok;
}

void ThroughTheDriver(benchmark::State &state)
{
    if (!Setup()) {
        state.SkipWithError("no sample printer");
        return;
    }
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    if (!dc) {
        state.SkipWithError("CreateDCW failed");
        return;
    }
    for (auto _ : state) {
        if (!PrintDocument(dc)) {
            state.SkipWithError("the document failed");
            break;
        }
        plt_GdiHostClearLog();
    }
    DeleteDC(dc);
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(ThroughTheDriver)->Unit(benchmark::kMillisecond);

// The library calls of one document as the driver made them, logged by the library.
bool RecordCalls(std::vector<KrlCall> &calls)
{
    std::string host;
    if (plt_MapPath(kCallLog, host, true) != ERROR_SUCCESS)
        return false;
    std::remove(host.c_str());
    plt_SetSetting("krpdl_log", plt_ToUtf8(kCallLog));
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    bool ok = dc && PrintDocument(dc);
    if (dc)
        DeleteDC(dc);
    plt_SetSetting("krpdl_log", "");
    plt_GdiHostClearLog();
    std::ifstream in(host, std::ios::binary);
    std::string line, error;
    while (ok && std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        KrlCall call;
        ok = krl_ParseLine(line, call, error);
        calls.push_back(call);
    }
    return ok && !calls.empty();
}

void LibraryCallsDirectly(benchmark::State &state)
{
    std::vector<KrlCall> calls;
    if (!Setup() || !RecordCalls(calls)) {
        state.SkipWithError("no calls recorded");
        return;
    }
    PdlFunctionTable table{};
    std::u16string path = std::u16string(brtest::kDriverDirectory) + u"krpdl.dll", name = kPrinter;
    table.module = LoadLibraryW(path.c_str());
    for (DWORD i = 0; table.module && i < PDL_ENTRY_COUNT; ++i)
        table.entries[i] = GetProcAddress(table.module, pdl_EntryName(i));
    HANDLE printer = nullptr;
    if (!table.module || !OpenPrinterW(name.data(), &printer, nullptr)) {
        state.SkipWithError("no library or printer");
        return;
    }
    for (auto _ : state) {
        std::u16string doc = u"bench", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        if (!StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info))) {
            state.SkipWithError("no spooler document");
            break;
        }
        PDLHANDLE handle = nullptr;
        for (KrlCall call : calls)
            krl_PlayCall(table, &handle, printer, call);
        EndDocPrinter(printer);
    }
    ClosePrinter(printer);
    FreeLibrary(table.module);
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(LibraryCallsDirectly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
