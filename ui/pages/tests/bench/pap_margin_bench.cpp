// Speed of the paper-margins dialog as a user meets it on a model with every
// paper: the colour sample with a paper record for each standard paper code
// (1 to 118) and the twenty user-defined papers, all of them in its margin
// list. The dialog is opened from the Basic tab over a full store (every
// paper stored per user and in the printer's table) and closed with Cancel,
// reading the per-user values (user level) or the printer's table (printer
// level), and the same with the defaults taken and OK, which writes the whole
// table at user level or at printer level.
#include "sto.h"
#include "sto_margin.h"

#include "driver_install.h"
#include "mdc.h"
#include "pages/tests/pap_subdialog_testing.h"
#include "pge_testing.h"
#include "plt/desktop.h"
#include "plt/window.h"

#include <windows.h>
#include <winspool.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

const char16_t kPrinter[] = u"bench margins";
// The standard paper codes, and the twenty user-defined ones.
const WORD kLastStandardPaper = 118;
const WORD kUserPaperRanges[2][2] = {{PAPER_CODE_USER_FIRST, PAPER_CODE_USER_LOW_LAST},
                                     {PAPER_CODE_USER_HIGH_FIRST, PAPER_CODE_USER_LAST}};

struct World {
    HANDLE printer = nullptr;  // every right: the stores are refilled between runs
    HWND owner = nullptr;
    ModelSession *model = nullptr;
    WCHAR *prefix = nullptr;
    std::vector<WORD> papers;  // the margin list, in its order
};

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "pap_margin_bench: %s\n", what);
    std::abort();
}

// The colour sample's source with a paper record for every standard paper it
// lacks and every paper, the user-defined ones too, in the margin list
// (setting 1824); the list's papers in *papers.
std::string EveryPaperSource(const std::string &sample, std::vector<WORD> *papers)
{
    std::string text = sample;
    std::set<WORD> present;
    for (size_t at = text.find("{type: paper, id: "); at != std::string::npos;
         at = text.find("{type: paper, id: ", at + 1))
        present.insert((WORD)std::atoi(text.c_str() + at + 18));
    std::string records;
    std::string options = "    options:\n";
    for (WORD id = 1; id <= kLastStandardPaper; ++id) {
        std::string n = std::to_string(id);
        if (!present.count(id))
            records += "  - {type: paper, id: " + n + ", name: Paper " + n + ", size: [" +
                       std::to_string(1000 + 10 * id) + ", " + std::to_string(1400 + 12 * id) +
                       "], marginLeftTop: [42, 42], marginRightBottom: [42, 42], libraryPaperCode: " + n + "}\n";
        options += "      - {name: Paper " + n + ", linkType: 10, linkId: " + n + ", value: {word: " + n + "}" +
                   (id == 9 ? ", default: true" : "") + "}\n";
        papers->push_back(id);
    }
    for (const auto &range : kUserPaperRanges)
        for (WORD id = range[0]; id <= range[1]; ++id) {
            std::string n = std::to_string(id);
            options += "      - {name: User paper " + n + ", value: {word: " + n + "}}\n";
            papers->push_back(id);
        }
    // The margin list's options end where the next record begins.
    size_t feature = text.find("    id: 1824\n");
    size_t from = feature == std::string::npos ? feature : text.find("    options:\n", feature);
    size_t to = from == std::string::npos ? from : text.find("\n  - ", from);
    if (to == std::string::npos)
        Die("the colour sample has no margin list");
    text.replace(from, to + 1 - from, options);
    if (text.empty() || text.back() != '\n')
        text += '\n';
    return text + records;
}

// Writes the model with every paper over the installed colour sample.
void InstallEveryPaperModel(World &w)
{
    std::string sample;
    if (!mdc_ReadHostFile(std::string(BRENNA_MODEL_SOURCES) + "/brc5150.yaml", sample))
        Die("the colour sample's source cannot be read");
    MbdModel model;
    std::vector<std::string> warnings;
    MdcError error;
    std::string why;
    if (!mdc_CompileText(EveryPaperSource(sample, &w.papers), "brc5150.ddd", model, warnings, error))
        Die(("the model with every paper does not compile: " + error.message).c_str());
    if (!mbd_WriteFiles(model, brtest::DriverDirectoryHostPath() + "/brc5150.ddd", &why))
        Die(("the model with every paper cannot be written: " + why).c_str());
}

// Every paper of the list, per user and in the printer's table.
void FillStores(World &w)
{
    PaperMarginTable *table = (PaperMarginTable *)GlobalAlloc(GPTR, sizeof(PaperMarginTable));
    MarginSet set = {{30, 40, 50, 60}};
    for (WORD paper : w.papers) {
        sto_WriteUserPaperMarginInOrder(w.printer, w.model, paper, &set, w.prefix, MARGIN_ORDER_SWAP_LAST);
        sto_SetPaperMargin(w.printer, paper, &set, table, MARGIN_ORDER_SWAP_LAST);
    }
    if (sto_SavePaperMarginTable(w.printer, table) != MARGIN_OK)
        Die("the printer's table cannot be stored");
    sto_FreePaperMarginTable(table);
}

World &TheWorld()
{
    static World w = [] {
        World made;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        BYTE id[STO_PRNID_BYTES] = {};
        std::u16string name = kPrinter;
        std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
        bool rooted = pgetest::MakeBenchRoot("pap_margin_bench") && brtest::AddSamplePrinter(name, "brc5150");
        if (rooted) {
            InstallEveryPaperModel(made);
            itm_InitModulePaths(pgetest::PageWorld::FakeModule(), module.c_str());
        }
        if (!rooted || !itm_LoadSettingsLibrary(pgetest::PageWorld::FakeModule()) ||
            !OpenPrinterW(name.data(), &made.printer, &all) || !sto_GetPrnIdForWrite(made.printer, id) ||
            !(made.model = ddd_OpenSession(made.printer)) ||
            ddd_GetRegistryBasePath(made.model->mainFile, 0, &made.prefix) != DDD_OK)
            Die("the sample printer cannot be set up");
        // Record type 10: the papers; the list's user-defined papers have none.
        if (ddd_GetRecordCount(made.model->mainFile, 10) < kLastStandardPaper)
            Die("the installed model lacks papers");
        made.owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
        ShowWindow(made.owner, SW_SHOW);
        return made;
    }();
    return w;
}

// Seconds of one showing of the dialog with the script's actions. userStore:
// the dialog reads the per-user values (setting 463 = 1) rather than the
// printer's table; printerLevel: the sheet saves at printer level.
double RunDialog(const std::string &script, bool userStore, bool printerLevel)
{
    World &w = TheWorld();
    FillStores(w);
    auto lastSave = [userStore](SettingsCopy &settings) {
        ValueSlot level = {};
        level.bytes[0] = userStore ? 1 : 0;
        itm_SetValue(ITEM_MARGIN_LEVEL, settings.document, settings.device, ITEM_TYPE_BYTE, 1, &level);
    };
    auto start = std::chrono::steady_clock::now();
    INT_PTR answer =
        paptests::OpenSubDialog(w.printer, w.owner, 28, script, printerLevel, nullptr, PGE_UNIT_MM, lastSave);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (answer < 0)
        Die("the dialog did not show");
    return seconds;
}

// Arg: 0 the per-user values read, 1 the printer's table.
void BM_MarginsLoad(benchmark::State &state)
{
    bool printerLevel = state.range(0) == 1;
    for (auto _ : state)
        state.SetIterationTime(RunDialog("click 1091\n", !printerLevel, printerLevel));
    state.SetLabel(printerLevel ? "printer level" : "user level");
    state.counters["papers"] = (double)TheWorld().papers.size();
}
BENCHMARK(BM_MarginsLoad)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg: 0 user level, 1 printer level. The save's time: the dialog with its
// whole table stored less the dialog cancelled.
void BM_MarginsSave(benchmark::State &state)
{
    bool printerLevel = state.range(0) == 1;
    for (auto _ : state) {
        double with = RunDialog("check 1658\nclick 1090\ncheck 1658\nclick 1092\n", !printerLevel, printerLevel);
        double without = RunDialog("check 1658\nclick 1090\ncheck 1658\nclick 1091\n", !printerLevel, printerLevel);
        state.SetIterationTime(with > without ? with - without : 0.0);
    }
    state.SetLabel(printerLevel ? "printer level" : "user level");
    state.counters["papers"] = (double)TheWorld().papers.size();
}
BENCHMARK(BM_MarginsSave)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
