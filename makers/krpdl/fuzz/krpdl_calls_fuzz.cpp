// Fuzz target of the calls-file reader and player: arbitrary text, line by
// line, read as library calls and played through the stand-in (built into
// this program) with rendering on, once with the sheet code on the
// processor's wide instructions and glyph masks kept and placed again, and
// once on its portable path with every glyph filled afresh, each into a job
// of its own. Whatever the text, nothing reads past what it was given,
// every session is finalised and both jobs hold the same bytes.
#include "plt/root.h"
#include "plt/spooler.h"

#include <windows.h>
#include <winspool.h>

#include "krl.h"
#include "krl_calls.h"
#include "utf16.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#define KRL_DECLARE_EXPORT(result, name, params) extern "C" result WINAPI KR_##name params;
PDL_ENTRY_POINTS(KRL_DECLARE_EXPORT)
#undef KRL_DECLARE_EXPORT

namespace {

std::string g_root;
HANDLE g_printer = nullptr;
PdlFunctionTable g_table{};

void RemoveRoot()
{
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
}

// A root with one printer and an open RAW job, and the table of the entry points.
void Setup()
{
    if (!g_root.empty())
        return;
    g_root = std::string(BRENNA_TEST_TMP) + "/krpdl-fuzz-" + std::to_string(getpid());
    if (!plt_InitRoot(g_root) || !plt_InitSpooler() ||
        !plt_AddTestPrinter(brtest::W("Fuzz"), brtest::W("brenna test"), brtest::W("test.ddd")))
        std::abort();
    std::u16string name = brtest::W("Fuzz"), doc = brtest::W("fuzz"), raw = TEXT("RAW");
    if (!OpenPrinterW(name.data(), &g_printer, nullptr))
        std::abort();
    DWORD i = 0;
#define KRL_TABLE_ENTRY(result, name, params)                                                                          \
    g_table.entries[i++] = reinterpret_cast<FARPROC>(reinterpret_cast<void *>(&KR_##name));
    PDL_ENTRY_POINTS(KRL_TABLE_ENTRY)
#undef KRL_TABLE_ENTRY
    std::atexit(RemoveRoot);
}

// Plays the text's calls into a job of their own; answers the job's bytes
// ("" when the spooler cannot read them back).
std::string PlayIntoJob(const uint8_t *data, size_t size)
{
    std::u16string doc = brtest::W("fuzz"), raw = TEXT("RAW");
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    DWORD job = StartDocPrinterW(g_printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (!job)
        std::abort();
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    std::string line;
    PDLHANDLE handle = nullptr;
    int lines = 0;
    while (std::getline(in, line) && lines++ < 400) {
        KrlCall call;
        std::string error;
        if (!krl_ParseLine(line, call, error))
            continue;
        // A second session would be left open; one at a time.
        if (call.entry == PDL_INDEX_Initialize && handle)
            continue;
        krl_PlayCall(g_table, &handle, g_printer, call);
        if (call.entry == PDL_INDEX_Finalize)
            handle = nullptr;
        // Formatting the call again must read back as the same call.
        KrlCall back;
        if (!krl_ParseLine(krl_FormatCall(call), back, error) || krl_FormatCall(back) != krl_FormatCall(call))
            std::abort();
    }
    if (handle)
        KR_Finalize(handle);
    EndDocPrinter(g_printer);
    PltSpoolJob done;
    std::string bytes;
    if (!plt_ReadSpoolJob(job, done, &bytes))
        bytes.clear();
    plt_ClearSpoolJobs();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Setup();
    krl_UseWideInstructions(true);
    krl_KeepGlyphMasks(true);
    std::string wide = PlayIntoJob(data, size);
    krl_UseWideInstructions(false);
    krl_KeepGlyphMasks(false);
    std::string portable = PlayIntoJob(data, size);
    krl_UseWideInstructions(true);
    krl_KeepGlyphMasks(true);
    if (wide != portable)
        std::abort();
    return 0;
}
