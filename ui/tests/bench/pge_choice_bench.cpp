// Speed of one user's choice through the page engine: the orientation of the
// colour sample's sheet changed back and forth on a bound page, each time the
// constraint check, the conflict class (a question that needs no box), the
// scratch copy of the settings pair, the writes with the finisher positions
// and the copy into the current blocks.
#include "engine/pge.h"
#include "engine/pge_values.h"

#include "pge_testing.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const INT kPage = 1;
const RowItem kOrientation[] = {{ITEM_DM_ORIENTATION, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const ControlRow kRows[] = {
    {1001, 1, kOrientation, PGE_KIND_COMBO, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
};

// The setup cannot go on: says which step failed.
[[noreturn]] void Die(const char *step)
{
    std::fprintf(stderr, "pge_choice_bench: %s failed\n", step);
    std::abort();
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(page, DWLP_USER, lParam);
    return message == WM_INITDIALOG;
}

// A root with the colour sample printer, its sheet, session and bound page.
struct Sheet {
    pgetest::PageWorld world;
    PageDescriptor page = {kRows, 1, 9999, nullptr, nullptr, 0};
    PageLink link = {kPage, &page, nullptr};
    HWND window = nullptr;
    std::vector<BYTE> dialog;

    Sheet()
    {
        std::string why;
        if (!pgetest::MakeBenchRoot("pge_choice_bench") || !world.Open(nullptr, &why))
            Die(why.empty() ? "the system root" : why.c_str());
        const PageLink *links[] = {&link};
        if (!world.ReplacePages(links, 1))
            Die("the page cache");
        pge_SetCurrentPage(world.Sheet(), kPage);
        PltDialogLayout layout;
        layout.style = WS_POPUP;
        layout.cx = 100;
        layout.cy = 30;
        layout.face = u"MS Shell Dlg";
        layout.pointSize = 8;
        PltDialogControl combo;
        combo.cls = u"ComboBox";
        combo.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST;
        combo.cx = 80;
        combo.cy = 60;
        combo.id = 1001;
        layout.controls.push_back(combo);
        dialog = plt_WriteDialogTemplate(layout);
        window = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialog.data()), nullptr,
                                            PageProc, reinterpret_cast<LPARAM>(world.Session()));
        MessageContext context;
        if (!window || !pge_InitContext(&context, window, nullptr, kPage, WM_NOTIFY, PGE_HANDLER_PAGE))
            Die("the page");
        if (!pge_BindPageControls(window, &context, world.Session(), kRows, 1))
            Die("binding the page");
        if (!pge_LoadPageValues(&context, kRows, 1) || !pge_UpdateSelections(&context, kRows, 1) ||
            !pge_ApplyConstraintsToPage(&context, kRows, 1, PGE_PASS_ACTIVATE, nullptr) ||
            !pge_UpdateSelections(&context, kRows, 1))
            Die("the activation passes");
    }
    ~Sheet()
    {
        pge_UnbindPageControls(window, world.Session(), kRows, 1);
        DestroyWindow(window);
        world.Close();
    }
};

void BM_OneChoice(benchmark::State &state)
{
    Sheet s;
    SHORT orientation = 2;
    for (auto _ : state) {
        MessageContext context;
        pge_InitContext(&context, s.window, nullptr, kPage, WM_COMMAND, PGE_HANDLER_PAGE);
        ValueSlot value;
        value.raw = 0;
        std::memcpy(value.bytes, &orientation, sizeof(orientation));
        WORD *changed = nullptr;
        INT answer = pge_ApplyUserChoice(&context, &kRows[0], pge_GetCurrentValue(s.window, &kRows[0]), &value,
                                         &changed);
        if (answer != PGE_CHOICE_ACCEPTED)
            state.SkipWithError("the choice was not accepted");
        // The slot takes the new value, as the refresh reloads it.
        pge_ReloadRowValues(&context, &kRows[0]);
        pge_FreeMemory(changed);
        orientation = static_cast<SHORT>(3 - orientation);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneChoice)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
