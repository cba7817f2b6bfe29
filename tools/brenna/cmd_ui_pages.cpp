// brenna ui pages --printer NAME [--sheet document|device]: the tabs and
// sub-dialogs a sheet of the printer gets for its model, in the sheet's order,
// then the page table's filled slots that the sheet does not hold, each with
// its index, name, template, handler kind, row count and help id, and which
// variant of a tab was chosen and why. Nothing is shown.
#include "commands.h"
#include "tool_settings.h"

#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "events/evt_credentials.h"
#include "plt/text.h"
#include "uut.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace brenna {

namespace {

const char kPagesUsage[] = "usage: brenna ui pages --printer NAME [--sheet document|device]";

// The page's name as the command line takes it.
std::string PageName(INT page)
{
    const WCHAR *name = pge_GetPageName(page);
    return name ? plt_ToUtf8(name) : "page-" + std::to_string(page);
}

// One line of a page: index, name, template, handler kind, rows and help id.
std::string PageLine(INT page, WORD templateId, bool alternative, const char *indent)
{
    const PageInfo *info = pge_GetPageInfo(page);
    char line[256];
    std::snprintf(line, sizeof line, "%s%-3d %-16s template %-5u kind %u  rows %-3u help %lu", indent, page,
                  PageName(page).c_str(), templateId, info ? info->handlerKind : 0u,
                  info ? (alternative ? info->altRowCount : info->rowCount) : 0u,
                  info ? (unsigned long)info->helpId : 0ul);
    return line;
}

// Why the sheet shows this variant of a tab, or "" for a tab without variants.
std::string VariantReason(const PageLink *tab, const PageLink *chosen, SheetState *sheet)
{
    if (!pge_GetTabVariant(tab))
        return "";
    std::string which = PageName(chosen->pageIndex) + " from template " + std::to_string(chosen->dialog->templateId);
    if (tab->dialog->tabNumber == PGE_TAB_GRAPHICS)
        return which + (chosen != tab ? ": the model is a monochrome device" : ": the model is a colour device");
    return which + (chosen != tab ? ": the model has option 0x2000000 (authentication)"
                                  : ": the model lacks option 0x2000000 (authentication)");
}

int Pages(const std::string &printer, INT kind, const char *kindName)
{
    PrinterDefaults run;
    std::string error;
    if (!OpenPrinterDefaults(printer, run, error))
        return Fail("ui pages: " + error);
    SheetState *sheet = static_cast<SheetState *>(GlobalAlloc(GPTR, sizeof(SheetState)));
    if (!sheet)
        return Fail("ui pages: out of memory.");
    sheet->printer = run.printer;
    sheet->model = run.session;
    pge_LoadModelOptions(sheet);
    INT count = 0;
    const PageLink **list = pge_AllocSheetPageList(kind, sheet, &count);
    if (!list || !pge_CollectSheetPages(kind, sheet, list)) {
        pge_FreeMemory((void *)list);
        GlobalFree(sheet);
        return Fail("ui pages: out of memory.");
    }
    std::printf("%s sheet of %s: %d pages\n", kindName, printer.c_str(), count);
    std::vector<bool> held(PGE_PAGE_SLOTS, false);
    for (INT i = 0; i < count; ++i) {
        const PageLink *link = list[i];
        const PageInfo *info = pge_GetPageInfo(link->pageIndex);
        WORD templateId = link->dialog ? link->dialog->templateId : (info ? info->templateId : 0);
        bool alternative = info && info->altTemplateId && templateId == info->altTemplateId;
        std::printf("%s\n", PageLine(link->pageIndex, templateId, alternative, link->dialog ? "  " : "      ").c_str());
        if (link->pageIndex >= 0 && link->pageIndex < PGE_PAGE_SLOTS)
            held[(size_t)link->pageIndex] = true;
    }
    INT tabs = 0;
    const PageLink *const *all = pge_GetSheetTabs(kind, &tabs);
    for (INT i = 0; i < tabs; ++i) {
        std::string reason = VariantReason(all[i], pge_SelectPageVariant(all[i], sheet), sheet);
        if (!reason.empty())
            std::printf("variant: %s\n", reason.c_str());
    }
    std::printf("pages of the page table the sheet does not hold:\n");
    for (INT page = 0; page < PGE_PAGE_SLOTS; ++page) {
        const PageInfo *info = pge_GetPageInfo(page);
        if (held[(size_t)page] || !info || !info->templateId)
            continue;
        std::printf("%s\n", PageLine(page, info->templateId, false, "  ").c_str());
    }
    // The prompt STARTDOC shows is outside the page table; brenna ui show --page credentials runs it.
    std::printf("outside the page table:\n  -   %-16s template %-5u the print-time credentials prompt\n",
                "credentials", (unsigned)EVT_TEMPLATE_CREDENTIALS);
    pge_FreeMemory((void *)list);
    pge_FreeTitleStrings(sheet);
    GlobalFree(sheet);
    return 0;
}

}  // namespace

int RunUiPages(int argc, char **argv)
{
    std::string printer, sheet = "document";
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--printer" && i + 1 < argc)
            printer = argv[++i];
        else if (a == "--sheet" && i + 1 < argc)
            sheet = argv[++i];
        else
            return Fail("ui pages: unknown or incomplete option '" + a + "'.\n" + kPagesUsage, 2);
    }
    if (printer.empty())
        return Fail(std::string("ui pages: --printer NAME is needed.\n") + kPagesUsage, 2);
    if (sheet == "document")
        return Pages(printer, PGE_LIST_DOCUMENT, "document");
    if (sheet == "device")
        return Pages(printer, PGE_LIST_DEVICE, "device");
    return Fail("ui pages: there is no sheet '" + sheet + "'; the sheets are document and device.");
}

}  // namespace brenna
