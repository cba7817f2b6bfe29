// The defaults button of a tab bound to every document feature of the colour
// sample: one press sets each feature to its model default, then runs the
// defaults builder until the constraints reject nothing more. Reported: the
// time per press and the builder's rounds of a press.
#include "pge_testing.h"

#include "controls/ctl_button.h"
#include "plt/desktop.h"
#include "plt/user.h"
#include "plt/window.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace pgetest;

struct Bench {
    PageWorld *world = nullptr;
    HWND page = nullptr;
    std::vector<RowItem> items;
    std::vector<ControlRow> rows;
    PageDescriptor descriptor = {};
    PageLink link = {};
    SettingsCopy start = {};
    ControlRow button = {1090, 0, nullptr, PGE_KIND_BUTTON, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr};
};

// One row a document feature of the model: every item the model describes
// whose value the document block holds.
void FeatureRows(Bench *b)
{
    ModelSession *model = b->world->Sheet()->model;
    SettingsSession *session = b->world->Session();
    for (DWORD item = 1; item < PGE_PSEUDO_ITEM; ++item) {
        const WCHAR *name = nullptr;
        FeatureRecord *record = nullptr;
        WORD error = 0;
        bool feature = ddd_GetFeatureInfo(model, (WORD)item, nullptr, nullptr, &name, &record, &error) != 0;
        ddd_ReleaseRecord(record);
        WORD type = 0;
        DWORD size = 0;
        ValueSlot value = {};
        if (feature && itm_GetValue((WORD)item, session->current.document, nullptr, &type, &size, &value) == 0)
            b->items.push_back({(WORD)item, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH});
    }
    for (size_t i = 0; i < b->items.size(); ++i)
        b->rows.push_back({(DWORD)(3000 + i), 1, &b->items[i], PGE_KIND_COMBO, nullptr, nullptr, PGE_NONE, PGE_NONE,
                           nullptr});
}

Bench *Setup()
{
    static Bench *bench = [] {
        Bench *b = new Bench;
        b->world = &BenchWorld("ctl_defaults_bench");
        FeatureRows(b);
        b->descriptor = {b->rows.data(), (WORD)b->rows.size(), 9999, nullptr, nullptr, 0};
        b->link = {kPage, &b->descriptor, nullptr};
        const PageLink *links[] = {&b->link};
        HWND owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
        if (b->rows.empty() || !b->world->ReplacePages(links, 1) || !(b->page = b->world->OpenPage(owner)))
            return (Bench *)nullptr;
        // Each press starts from the printer's settings; the further changes are accepted.
        if (!pge_AllocSettingsCopy(&b->start) || !pge_CopySettings(&b->start, &b->world->Session()->current))
            return (Bench *)nullptr;
        return b;
    }();
    return bench;
}

void PressDefaults(benchmark::State &state)
{
    Bench *b = Setup();
    if (!b) {
        state.SkipWithError("no fixture sheet");
        return;
    }
    SettingsSession *session = b->world->Session();
    INT rounds = 0;
    INT failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pge_CopySettings(&session->current, &b->start);
        plt_SetDesktopScript("box ok\n");
        state.ResumeTiming();
        MessageContext context = b->world->Context(b->page, kPage, WM_COMMAND);
        if (!ctl_RestorePageDefaults(&context, &b->button, &rounds))
            ++failed;
        state.PauseTiming();
        pge_FreeMemory(pge_GetChangedIds(&context));
        plt_ClearMessageBoxLog();
        plt_ClearDesktopLog();
        state.ResumeTiming();
    }
    state.counters["features"] = (double)b->rows.size();
    state.counters["builderRounds"] = rounds;
    state.counters["failedPresses"] = failed;
}
BENCHMARK(PressDefaults)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
