// Binding and unbinding a page of 40 rows on the colour sample: the first
// bind of a sheet builds every option list, a second page bound over the same
// cache only takes references, and each unbind gives them back.
#include "pge_testing.h"

#include "plt/window.h"

#include <benchmark/benchmark.h>


namespace {

using namespace pgetest;

constexpr INT kBenchRows = 40;

struct Bench {
    PageWorld world;
    HWND first = nullptr;
    HWND second = nullptr;
    std::vector<ControlRow> rows = ManyRows(kBenchRows);
    MessageContext firstContext = {};
    MessageContext secondContext = {};
};

// A root of its own with the sample printer and two page windows, made once.
Bench *Setup()
{
    static Bench *bench = [] {
        if (!MakeBenchRoot("pge_bind_bench"))
            return (Bench *)nullptr;
        Bench *b = new Bench;
        HWND owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
        std::string why;
        if (!b->world.Open(nullptr, &why) || !(b->first = b->world.OpenPage(owner)) ||
            !(b->second = b->world.OpenPage(owner)))
            return (Bench *)nullptr;
        b->firstContext = b->world.Context(b->first, kPage);
        b->secondContext = b->world.Context(b->second, kPage);
        return b;
    }();
    return bench;
}

// The fixture, or null with the benchmark skipped.
Bench *Ready(benchmark::State &state)
{
    Bench *b = Setup();
    if (!b)
        state.SkipWithError("no fixture sheet");
    return b;
}

INT CachedLists(Bench *b)
{
    return uut_KeyedListCount(b->world.Sheet()->pageCache->optionLists);
}

// The whole round: the first page builds the lists, the second takes them
// from the cache, then both unbind and the last references free the lists.
void BindUnbindTwice(benchmark::State &state)
{
    Bench *b = Ready(state);
    if (!b)
        return;
    INT shared = 0;
    for (auto _ : state) {
        pge_BindPageControls(b->first, &b->firstContext, b->world.Session(), b->rows.data(), kBenchRows);
        INT built = CachedLists(b);
        pge_BindPageControls(b->second, &b->secondContext, b->world.Session(), b->rows.data(), kBenchRows);
        shared = CachedLists(b) == built ? built : -1;
        pge_UnbindPageControls(b->second, b->world.Session(), b->rows.data(), kBenchRows);
        pge_UnbindPageControls(b->first, b->world.Session(), b->rows.data(), kBenchRows);
    }
    state.counters["lists"] = shared;
    state.counters["leftInCache"] = CachedLists(b);
}
BENCHMARK(BindUnbindTwice)->Unit(benchmark::kMicrosecond);

// The first bind alone: every list is built.
void BindBuildingLists(benchmark::State &state)
{
    Bench *b = Ready(state);
    if (!b)
        return;
    for (auto _ : state) {
        pge_BindPageControls(b->first, &b->firstContext, b->world.Session(), b->rows.data(), kBenchRows);
        state.PauseTiming();
        pge_UnbindPageControls(b->first, b->world.Session(), b->rows.data(), kBenchRows);
        state.ResumeTiming();
    }
}
BENCHMARK(BindBuildingLists)->Unit(benchmark::kMicrosecond);

// The second bind alone, while the first page holds the lists: no list is built.
void BindOverTheCache(benchmark::State &state)
{
    Bench *b = Ready(state);
    if (!b)
        return;
    pge_BindPageControls(b->first, &b->firstContext, b->world.Session(), b->rows.data(), kBenchRows);
    INT lists = CachedLists(b);
    for (auto _ : state) {
        pge_BindPageControls(b->second, &b->secondContext, b->world.Session(), b->rows.data(), kBenchRows);
        state.PauseTiming();
        if (CachedLists(b) != lists)
            state.SkipWithError("the second bind built a list");
        pge_UnbindPageControls(b->second, b->world.Session(), b->rows.data(), kBenchRows);
        state.ResumeTiming();
    }
    pge_UnbindPageControls(b->first, b->world.Session(), b->rows.data(), kBenchRows);
    state.counters["lists"] = lists;
}
BENCHMARK(BindOverTheCache)->Unit(benchmark::kMicrosecond);

// Unbinding a page while another still holds the lists: only references go back.
void UnbindKeepingTheCache(benchmark::State &state)
{
    Bench *b = Ready(state);
    if (!b)
        return;
    pge_BindPageControls(b->first, &b->firstContext, b->world.Session(), b->rows.data(), kBenchRows);
    for (auto _ : state) {
        state.PauseTiming();
        pge_BindPageControls(b->second, &b->secondContext, b->world.Session(), b->rows.data(), kBenchRows);
        state.ResumeTiming();
        pge_UnbindPageControls(b->second, b->world.Session(), b->rows.data(), kBenchRows);
    }
    pge_UnbindPageControls(b->first, b->world.Session(), b->rows.data(), kBenchRows);
}
BENCHMARK(UnbindKeepingTheCache)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
