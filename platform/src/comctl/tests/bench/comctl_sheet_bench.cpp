// Speed of the property-sheet stand-in: a four-page sheet of 60 controls a
// page opened, each page shown, and closed with OK, as one scripted showing
// answered from the root's files (sheets a second, and the page messages a
// second within them); one scripted showing of a one-page sheet on its own
// (the cost of the script in the root's files); messages a second sent to a
// control of a page; and the four-page sheet painted into a picture at each of
// its pages (the script's "picture" line).
#include "plt/desktop.h"
#include "plt/root.h"

#include <windows.h>

#include "res_file.h"
#include "utf16.h"

#include <benchmark/benchmark.h>

#include <commctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Measures how fast property sheets open, change pages, paint and close, and how fast a dialog's
// control answers a message. A shared Bench, built on first use, writes a library holding four
// dialog templates into a temporary root and loads it. The sheet benchmarks set a desktop script
// first and then call Run, whose modal sheet is driven by that script and whose result is checked.
// Global counters gather page messages and pictures during the runs and are turned into rates at
// the end.
long long g_messages = 0;

// Returning TRUE for WM_INITDIALOG lets the dialog set its default focus; FALSE for the others
// leaves them to default handling.
INT_PTR CALLBACK CountingPage(HWND, UINT msg, WPARAM, LPARAM)
{
    ++g_messages;
    return msg == WM_INITDIALOG;
}

// A page of 60 controls: rows of a label, an edit, a combo box, a check box
// and a button.
std::vector<BYTE> BigPage(int page)
{
    PltDialogLayout d;
    d.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    d.cx = 250;
    d.cy = 200;
    d.caption = brtest::W("Page " + std::to_string(page));
    d.face = u"MS Shell Dlg";
    d.pointSize = 8;
    // The order matters: control i takes entry i % 5, and BM_Messages relies on id 1001 being an
    // edit.
    static const struct {
        const char16_t *cls;
        DWORD style;
        short cx;
    } kinds[] = {{u"Static", 0, 40},
                 {u"Edit", WS_TABSTOP | ES_AUTOHSCROLL, 40},
                 {u"ComboBox", WS_TABSTOP | CBS_DROPDOWNLIST, 50},
                 {u"Button", WS_TABSTOP | BS_AUTOCHECKBOX, 40},
                 {u"Button", WS_TABSTOP | BS_PUSHBUTTON, 40}};
    // Gives 12 rows of 5. Control 7, for example, is a combo box with x = 5 + 2 * 48 = 101, y = 5
    // + 1 * 16 = 21 and id 1007. The last row starts at 181 and ends at 193, within the page
    // height of 200.
    for (int i = 0; i < 60; ++i) {
        const auto &k = kinds[i % 5];
        PltDialogControl c;
        c.cls = k.cls;
        c.style = WS_CHILD | WS_VISIBLE | k.style;
        c.x = (short)(5 + (i % 5) * 48);
        c.y = (short)(5 + (i / 5) * 16);
        c.cx = k.cx;
        c.cy = 12;
        c.id = (WORD)(1000 + i);
        c.text = u"Text";
        d.controls.push_back(c);
    }
    return plt_WriteDialogTemplate(d);
}

// Owns the temporary root and the loaded module for the life of the process. Setup failures abort,
// since no benchmark could run without them.
struct Bench {
    std::string root;
    HINSTANCE module = nullptr;
    Bench()
    {
        // The process id keeps runs at the same time from sharing a directory.
        root = std::string(BRENNA_TEST_TMP) + "/comctl-bench-" + std::to_string(getpid());
        if (!plt_InitRoot(root))
            std::abort();
        std::vector<brtest::ResEntry> entries;
        // Ids 200 to 203 must match those Run passes as templates, and 200 is also the dialog
        // named in the scripts.
        for (int i = 0; i < 4; ++i)
            entries.push_back({5, (WORD)(200 + i), 0, BigPage(i)});
        brtest::Bytes bytes = brtest::ResourceFile(entries);
        std::filesystem::create_directories(root + "/drives/c/Windows/System32");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is loaded below.
        std::ofstream(root + "/drives/c/Windows/System32/pages.dll", std::ios::binary)
            .write((const char *)bytes.data(), (std::streamsize)bytes.size());
        // The file holds resources and no code to run, so it is loaded as data.
        module = (HINSTANCE)LoadLibraryExW(u"C:\\Windows\\System32\\pages.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module)
            std::abort();
    }
    ~Bench()
    {
        // The module is released before its file is deleted. The error_code form of remove_all
        // reports failure without throwing from the destructor.
        FreeLibrary((HMODULE)module);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Shows a modal sheet of the first pages templates and returns PropertySheetW's result. The
    // array holds four, so pages must not exceed 4. A script has to be set beforehand to close the
    // sheet.
    INT_PTR Run(int pages)
    {
        PROPSHEETPAGEW psp[4]{};
        for (int i = 0; i < pages; ++i) {
            psp[i].dwSize = sizeof(PROPSHEETPAGEW);  // the array is walked by each page's size
            psp[i].hInstance = module;
            psp[i].pszTemplate = MAKEINTRESOURCEW(200 + i);
            psp[i].pfnDlgProc = CountingPage;
        }
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof h;
        // This flag makes ppsp an array of page structures rather than of page handles.
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.hInstance = module;
        h.pszCaption = u"Bench";
        h.nPages = (UINT)pages;
        h.ppsp = psp;
        return PropertySheetW(&h);
    }
};

Bench &TheBench()
{
    // Built on the first call, which the benchmarks make before their timed loops, so the setup
    // isn't measured.
    static Bench b;
    return b;
}

void BM_FourPageSheet(benchmark::State &state)
{
    Bench &b = TheBench();
    // The library may call this function several times with different iteration counts, so the
    // total starts afresh on each call.
    g_messages = 0;
    for (auto _ : state) {
        // The sheet opens on page 0, so three page lines are enough to show all four.
        plt_SetDesktopScript("dialog 200\npage 1\npage 2\npage 3\nok\n");
        if (b.Run(4) != 1) {
            std::vector<PltDesktopEvent> trouble = plt_DesktopTrouble();
            // The first recorded trouble, if there is one, says more than the general message.
            state.SkipWithError(trouble.empty() ? "the sheet did not close with OK" : trouble[0].text.c_str());
            break;
        }
        plt_ClearDesktopLog();
    }
    state.counters["sheets"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    // A rate counter is divided by the elapsed time, so the raw total is passed.
    state.counters["page_messages"] = benchmark::Counter((double)g_messages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FourPageSheet)->Unit(benchmark::kMillisecond);

void BM_ScriptedShowing(benchmark::State &state)
{
    Bench &b = TheBench();
    for (auto _ : state) {
        plt_SetDesktopScript("dialog 200\ncancel\n");
        if (b.Run(1) != 0)
            state.SkipWithError("the sheet did not close with Cancel");
        plt_ClearDesktopLog();
    }
    state.counters["showings"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptedShowing)->Unit(benchmark::kMillisecond);

long long g_pictures = 0;
long long g_dots = 0;

bool CountPicture(const std::string &, const PltPicture &picture, std::string *)
{
    ++g_pictures;
    // The cast widens the product before multiplying, so a large picture can't overflow int.
    g_dots += (long long)picture.width * picture.height;
    return true;
}

void BM_PaintedSheet(benchmark::State &state)
{
    Bench &b = TheBench();
    plt_SetPictureWriter(CountPicture);
    g_pictures = g_dots = 0;
    for (auto _ : state) {
        // A picture is taken before the first page change and after each of the three, making four
        // per showing.
        plt_SetDesktopScript("dialog 200\npicture a\npage 1\npicture b\npage 2\npicture c\npage 3\npicture d\nok\n");
        if (b.Run(4) != 1) {
            std::vector<PltDesktopEvent> trouble = plt_DesktopTrouble();
            state.SkipWithError(trouble.empty() ? "the sheet did not close with OK" : trouble[0].text.c_str());
            break;
        }
        plt_ClearDesktopLog();
    }
    // The loop leaves by break on failure, so the writer is removed on that path too and doesn't
    // stay in place for later benchmarks.
    plt_SetPictureWriter(nullptr);
    state.counters["pictures"] = benchmark::Counter((double)g_pictures, benchmark::Counter::kIsRate);
    state.counters["dots"] = benchmark::Counter((double)g_dots, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintedSheet)->Unit(benchmark::kMillisecond);

void BM_Messages(benchmark::State &state)
{
    Bench &b = TheBench();
    // The page is created directly as a modeless dialog, with no sheet or script, and outside the
    // loop, so that sending alone is timed.
    HWND page = CreateDialogParamW(b.module, MAKEINTRESOURCEW(200), nullptr, CountingPage, 0);
    HWND edit = GetDlgItem(page, 1001);
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
    state.counters["messages"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    DestroyWindow(page);
}
BENCHMARK(BM_Messages);

}  // namespace

BENCHMARK_MAIN();
