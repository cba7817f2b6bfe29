// brenna ui summary --printer NAME [N]: the settings summary the favourites
// dialogs show, for the printer's own document settings or for stored
// favourite N, as indented lines: a star before every value that differs from
// the model's default, "[+]" after a group the tree opens. Nothing is stored.
#include "commands.h"
#include "settings_page.h"
#include "tool_settings.h"

#include "pages/sum.h"
#include "plt/text.h"
#include "sto.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace brenna {

namespace {

const char kSummaryUsage[] = "usage: brenna ui summary --printer NAME [N]";
// The tree control made on the page.
const int kTreeId = 1900;

// Prints an item, then its children by recursion, then moves to its next sibling, so the output
// has the tree's top-down order. A null item ends the loop at once, which is how a leaf or an
// empty tree prints nothing.
void PrintLines(HWND tree, HTREEITEM item, int depth)
{
    for (; item; item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
        WCHAR text[SUM_LINE_CHARS] = {};
        TVITEMW info = {};
        info.mask = TVIF_TEXT | TVIF_STATE;
        info.hItem = item;
        info.stateMask = TVIS_EXPANDED;
        info.pszText = text;
        info.cchTextMax = SUM_LINE_CHARS;
        SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&info);
        // Two spaces per level: an item at depth 2 starts after four. The expanded bit can be
        // tested here because stateMask asked the control for it.
        std::printf("%s%s%s\n", std::string(2 * (size_t)depth, ' ').c_str(), plt_ToUtf8(text).c_str(),
                    (info.state & TVIS_EXPANDED) ? " [+]" : "");
        PrintLines(tree, (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item), depth + 1);
    }
}

} // namespace

int RunUiSummary(int argc, char **argv)
{
    std::string printer, number;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        // A closing --printer with no value fails this test, then the next one for its dash, and
        // so ends as an incomplete argument. A second number is refused too.
        if (a == "--printer" && i + 1 < argc)
            printer = argv[++i];
        else if (number.empty() && !a.empty() && a[0] != '-')
            number = a;
        else
            return Fail("ui summary: unknown or incomplete argument '" + a + "'\n" + kSummaryUsage, 2);
    }
    if (printer.empty())
        return Fail(std::string("ui summary: --printer NAME is needed\n") + kSummaryUsage, 2);
    unsigned long favourite = 0;
    if (!number.empty()) {
        char *end = nullptr;
        favourite = std::strtoul(number.c_str(), &end, 10);
        // Text after the digits, as in "3x", leaves end short of the terminator. Zero is refused
        // because it stands below for the printer's own settings.
        if (!end || *end || favourite == 0 || favourite > 99)
            return Fail("ui summary: a favourite number is 1 to 99", 2);
    }
    PrinterDefaults run;
    std::string error;
    if (!OpenPrinterDefaults(printer, run, error))
        return Fail("ui summary: " + error);
    // A failed load is tolerated as long as run.complete is set.
    if (!LoadPrinterDocument(run) && !run.complete)
        return Fail("ui summary: the printer's settings cannot be built (the model description is damaged)");
    // The identity is read just to give its absence a message of its own; the bytes are not used
    // further.
    if (favourite) {
        BYTE id[STO_PRNID_BYTES];
        if (!sto_ReadPrnId(run.printer, id))
            return Fail("ui summary: the printer has no identity yet, so no favourite is stored for it");
    }
    SettingsPage page;
    if (!OpenSettingsPage(run, page))
        return Fail("ui summary: the page the summary reads its settings through cannot be made");
    // The control is a child of the page under kTreeId, since sum_ShowTree is handed the page
    // window and that id, not this handle.
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, nullptr, WS_CHILD | TVS_HASBUTTONS, 0, 0, 200, 200, page.window,
                                (HMENU)(INT_PTR)kTreeId, nullptr, nullptr);
    if (!tree)
        return Fail("ui summary: the tree control cannot be made");
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    pge_GetCurrentSettings(page.window, &document, &device);
    // Exactly one source is named: a favourite number with a null document, or the page's document
    // with number 0.
    if (!sum_ShowTree(nullptr, page.window, run.session, favourite ? nullptr : document, (INT)favourite, kTreeId)) {
        if (favourite)
            return Fail("ui summary: favourite " + std::to_string(favourite) +
                        " is not stored for this printer's model, or cannot be read");
        return Fail("ui summary: the summary cannot be built");
    }
    PrintLines(tree, (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0);
    return 0;
}

} // namespace brenna
