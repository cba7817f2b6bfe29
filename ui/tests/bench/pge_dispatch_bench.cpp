// Messages through the procedure of a 30-row page on the colour sample: the
// dispatch path alone (a message without a handler, the page index query), a
// control message routed to its row, a paint handed to every row, and one
// activation of the page (values, selections, states, labels).
#include "engine/pge_dispatch.h"

#include "pge_testing.h"

#include "plt/window.h"

#include <benchmark/benchmark.h>


namespace {

using namespace pgetest;

constexpr INT kBenchRows = 30;

INT_PTR CALLBACK BenchPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return pge_RunPageProcedure(window, message, wParam, lParam, kPage, PGE_HANDLER_PAGE);
}

struct Bench {
    PageWorld world;
    std::vector<ControlRow> rows = ManyRows(kBenchRows);
    PageDescriptor page = {};
    HWND window = nullptr;
};

// A root of its own with the sample printer and one page of 30 rows, made once.
Bench *Setup()
{
    static Bench *bench = [] {
        if (!MakeBenchRoot("pge_dispatch_bench"))
            return (Bench *)nullptr;
        Bench *b = new Bench;
        HWND owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
        std::string why;
        if (!b->world.Open(nullptr, &why))
            return (Bench *)nullptr;
        b->page = {b->rows.data(), (WORD)kBenchRows, 9999, nullptr, nullptr, 0};
        static PageLink link = {kPage, nullptr, nullptr};
        link.page = &b->page;
        const PageLink *links[] = {&link};
        if (!b->world.ReplacePages(links, 1))
            return (Bench *)nullptr;
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.lParam = (LPARAM)b->world.Session();
        std::vector<BYTE> bytes = plt_WriteDialogTemplate(FixtureDialog());
        b->window = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                                               BenchPageProc, (LPARAM)&psp);
        if (!b->window)
            return (Bench *)nullptr;
        return b;
    }();
    return bench;
}

Bench *Ready(benchmark::State &state)
{
    Bench *b = Setup();
    if (!b)
        state.SkipWithError("no fixture page");
    return b;
}

// Sends one message per iteration; the figure is messages a second.
void Messages(benchmark::State &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    Bench *b = Ready(state);
    if (!b)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageW(b->window, message, wParam, lParam));
    state.SetItemsProcessed(state.iterations());
}

void WithoutHandler(benchmark::State &state)
{
    Messages(state, WM_MOUSEMOVE, 0, 0);
}
BENCHMARK(WithoutHandler);

void PageIndexQuery(benchmark::State &state)
{
    static INT index = 0;
    Messages(state, PGE_MSG_PAGE_INDEX, 0, (LPARAM)&index);
}
BENCHMARK(PageIndexQuery);

// A command of the last row's control: the row is looked for among all 30.
void ControlMessage(benchmark::State &state)
{
    Messages(state, WM_COMMAND, MAKEWPARAM(3000 + kBenchRows - 1, 0xFFFF), 0);
}
BENCHMARK(ControlMessage);

void PaintToEveryRow(benchmark::State &state)
{
    Messages(state, WM_PAINT, 0, 0);
}
BENCHMARK(PaintToEveryRow);

// One activation of the bound page.
void Activation(benchmark::State &state)
{
    Bench *b = Ready(state);
    if (!b)
        return;
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = GetParent(b->window);
    notify.hdr.code = (UINT)PSN_SETACTIVE;
    for (auto _ : state)
        SendMessageW(b->window, WM_NOTIFY, 0, (LPARAM)&notify);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Activation)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
