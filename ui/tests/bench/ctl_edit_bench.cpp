// Speed of one edit commit with its refresh: a length typed into the image
// shift field of a 40-row page of the colour sample's sheet (the field and 39
// rows of lists, radio buttons and check boxes over the sample's settings) and
// left, each time the read, the conversion to 0.1 mm, the user's choice
// through the conflict rules and the refresh broadcast to every row.
#include "ctl_edit_testing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace edittest;

[[noreturn]] void Die(const char *step)
{
    std::fprintf(stderr, "ctl_edit_bench: %s failed\n", step);
    std::abort();
}

const INT kRows = 40;

struct Page {
    EditWorld world;
    std::vector<ControlRow> rows;
    PageDescriptor descriptor{};
    PageLink link{};
    HWND window = nullptr;

    Page()
    {
        std::string why;
        if (!pgetest::MakeBenchRoot("ctl_edit_bench") || !world.Open(nullptr, &why))
            Die(why.empty() ? "the system root" : why.c_str());
        const Field shift = {ITEM_IMAGE_SHIFT_X, UUT_EDIT_NUMERIC | UUT_EDIT_LENGTH | UUT_EDIT_FIXED_POINT, 8, 1};
        if (!world.UseFields({shift}))
            Die("the fields");
        rows = world.Records().rows;
        for (const ControlRow &other : pgetest::ManyRows(kRows - (INT)rows.size()))
            rows.push_back(other);
        descriptor = {rows.data(), (WORD)rows.size(), 9999, nullptr, nullptr, 0};
        link = {kEditPage, &descriptor, nullptr};
        const PageLink *links[] = {&link};
        if (!world.World().ReplacePages(links, 1))
            Die("the page cache");
        window = world.OpenPage(nullptr);
        if (!window || Notify(window, PSN_SETACTIVE) != 0)
            Die("the page");
    }
    ~Page() { world.Close(); }
};

void BM_EditCommitWithRefresh(benchmark::State &state)
{
    Page p;
    HWND field = p.world.Field(p.window, 0);
    const WCHAR *texts[] = {u"25.4", u"12.7"};
    INT turn = 0;
    for (auto _ : state) {
        SetWindowTextW(field, texts[turn]);
        SendMessageW(p.window, WM_COMMAND, MAKEWPARAM(kFirstEdit, EN_KILLFOCUS), (LPARAM)field);
        turn = 1 - turn;
    }
    if (p.world.Number(ITEM_IMAGE_SHIFT_X) != (turn ? 254 : 127))
        state.SkipWithError("the entry was not committed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditCommitWithRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
