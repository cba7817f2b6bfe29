// Speed of filling list boxes: one fill of a single-item list of 500 options
// (each option's state read, its text cut at its last carriage return, added
// with its item data, the current one selected), and one fill of a
// multi-item list of 100 lines ("%s\t%s" of the item's name and current
// option), rebuilt from scratch and refilled in place (only the current
// item's line replaced).
#include "ctl_list_testing.h"

#include "plt/root.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using listtest::ListWorld;

const INT kOptions = 500;
const INT kLines = 100;
enum : DWORD { kSingleList = 2001, kRebuiltList, kInPlaceList };

[[noreturn]] void Die(const std::string &step)
{
    std::fprintf(stderr, "ctl_list_bench: %s\n", step.c_str());
    std::abort();
}

// A paper source of 500 options and an orientation of two.
MbdModel BenchModel()
{
    MbdModel m = listtest::ListModel(false);
    std::vector<WORD> ids;
    for (INT i = 0; i < kOptions; ++i) {
        ids.push_back(static_cast<WORD>(3000 + i));
        std::string text = "Tray " + std::to_string(i + 1) + "\rthe tray's second text";
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, static_cast<WORD>(3000 + i), pgetest::Choice(text, mbd_Short(static_cast<SHORT>(i + 100))));
    }
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_DEFAULT_SOURCE, pgetest::Feature("Source", 2, ids));
    return m;
}

const ListSpec kSingle = {CTL_LIST_SINGLE, 0, 0, 0, 0, nullptr, nullptr, nullptr};
const ListSpec kRebuilt = {CTL_LIST_MULTI, CTL_COLUMN_NAME | CTL_COLUMN_VALUE, 0, 60, 0, nullptr, nullptr, nullptr};
const ListSpec kInPlace = {CTL_LIST_MULTI, CTL_COLUMN_NAME | CTL_COLUMN_VALUE, 0, 60, CTL_LIST_IN_PLACE, nullptr,
                           nullptr, nullptr};
const RowItem kSource[] = {{ITEM_DM_DEFAULT_SOURCE, PGE_PASS_ACTIVATE}};

struct Bench {
    ListWorld world;
    std::vector<RowItem> lines = std::vector<RowItem>(kLines, RowItem{ITEM_DM_ORIENTATION, PGE_PASS_ACTIVATE});

    Bench()
    {
        std::string why;
        std::string root = std::string(BRENNA_TEST_TMP) + "/ctl_list_bench";
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        if (!plt_InitRoot(root) || !plt_InstallSystemFiles(BRENNA_SYSTEM_STAGE) || !world.Open(BenchModel(), &why))
            Die(why.empty() ? "the system root cannot be made" : why);
        world.SetStart(ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, 100 + kOptions / 2);
        world.SetStart(ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT, 1);
        const ControlRow rows[] = {
            {kSingleList, 1, kSource, PGE_KIND_LIST, nullptr, &kSingle, PGE_NONE, PGE_NONE, nullptr},
            {kRebuiltList, kLines, lines.data(), PGE_KIND_LIST, nullptr, &kRebuilt, PGE_NONE, PGE_NONE, nullptr},
            {kInPlaceList, kLines, lines.data(), PGE_KIND_LIST, nullptr, &kInPlace, PGE_NONE, PGE_NONE, nullptr},
        };
        PltDialogLayout layout;
        layout.style = WS_POPUP;
        layout.cx = 300;
        layout.cy = 100;
        layout.face = u"MS Shell Dlg";
        layout.pointSize = 8;
        for (DWORD id : {kSingleList, kRebuiltList, kInPlaceList}) {
            PltDialogControl c;
            c.cls = u"ListBox";
            c.style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS;
            c.x = static_cast<short>(7 + (id - kSingleList) * 95);
            c.y = 7;
            c.cx = 90;
            c.cy = 80;
            c.id = static_cast<WORD>(id);
            layout.controls.push_back(c);
        }
        if (!world.OpenPage(rows, 3, layout, nullptr, 1, &why))
            Die(why);
    }
    ~Bench() { world.Close(); }

    // One fill of a row as the refresh of another row asks for it.
    void Fill(DWORD control, INT forced, benchmark::State &state)
    {
        MessageContext context;
        pge_InitContext(&context, world.Page(), nullptr, listtest::kPage, PGE_MSG_REFRESH, PGE_HANDLER_ACTIVATE);
        const ControlRow *row = world.Row(control);
        if (!ctl_FillList(&context, row, static_cast<const ListSpec *>(row->kindData), CTL_LISTBOX, 1, forced))
            state.SkipWithError("the fill failed");
    }
};

// One fill of a row, again and again: the control, whether it is the
// activation's forced fill, and the entries it holds.
void BM_Fill(benchmark::State &state, DWORD control, INT forced, INT entries)
{
    Bench b;
    for (auto _ : state)
        b.Fill(control, forced, state);
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK_CAPTURE(BM_Fill, SingleItemListOf500Options, kSingleList, 1, kOptions)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fill, MultiItemListOf100LinesRebuilt, kRebuiltList, 0, kLines)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fill, MultiItemListOf100LinesInPlace, kInPlaceList, 0, kLines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
