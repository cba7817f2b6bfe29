// The page table of the sheets, the rows every page falls back to, and the
// lookups from a window's sheet to its pages and from a page to its rows.
#include "engine/pge.h"

#include "controls/ctl_button.h"

#include "uut.h"

// Controls of the built-in push buttons.
#define PGE_BUTTON_SUB_OK 1092
#define PGE_BUTTON_SUB_CANCEL 1091
#define PGE_BUTTON_DEFAULTS 1090
#define PGE_BUTTON_HELP 1341

namespace {

const RowFlags kKeepOnReadOnly = PGE_ROW_KEEP_READONLY;

// Kind data of a built-in button: the action it runs, which takes no data.
const ButtonAction kActionSubOk = {CTL_ACTION_OK, nullptr};
const ButtonAction kActionSubCancel = {CTL_ACTION_CANCEL, nullptr};
const ButtonAction kActionDefaults = {CTL_ACTION_DEFAULTS, nullptr};
const ButtonAction kActionHelp = {CTL_ACTION_HELP, nullptr};

} // namespace

const ControlRow BuiltinButtonRows[PGE_BUILTIN_BUTTONS] = {
    {PGE_BUTTON_SUB_OK, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kActionSubOk, PGE_NONE, PGE_NONE, &kKeepOnReadOnly},
    {PGE_BUTTON_SUB_CANCEL, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kActionSubCancel, PGE_NONE, PGE_NONE,
     &kKeepOnReadOnly},
    {IDCANCEL, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kActionSubCancel, PGE_NONE, PGE_NONE, &kKeepOnReadOnly},
    {PGE_BUTTON_DEFAULTS, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kActionDefaults, PGE_NONE, PGE_NONE, nullptr},
    {PGE_BUTTON_HELP, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kActionHelp, PGE_NONE, PGE_NONE, &kKeepOnReadOnly},
};

namespace {

// What each page index holds: template, handler kind, rows and help id. The
// descriptors themselves come with each page's code through the sheet's links.
const PageInfo kPageInfo[] = {
    {1, 520, 0, PGE_HANDLER_PAGE, 32, 0, 9999},       // Basic tab
    {2, 521, 0, PGE_HANDLER_PAGE, 9, 0, 9999},        // Paper-source tab
    {3, 505, 537, PGE_HANDLER_PAGE, 14, 17, 9999},    // Graphics tab; 537 for monochrome devices
    {4, 869, 0, PGE_HANDLER_ACTIVATE, 5, 0, 3080},    // TrueType-font dialog
    {5, 501, 0, PGE_HANDLER_PAGE, 4, 0, 9999},        // Device settings tab
    {6, 503, 0, PGE_HANDLER_PAGE, 14, 0, 9999},       // Device options tab
    {8, 510, 0, PGE_HANDLER_ACTIVATE, 3, 0, 9999},    // About dialog
    {10, 509, 0, PGE_HANDLER_ACTIVATE, 8, 0, 1550},   // sub-dialog of the Paper-source tab
    {11, 506, 0, PGE_HANDLER_DIALOG, 13, 0, 8888},    // image adjustment
    {13, 504, 0, PGE_HANDLER_PAGE, 12, 0, 9999},      // Advanced tab
    {14, 2590, 0, PGE_HANDLER_DIALOG, 16, 0, 1630},   // custom paper size
    {16, 529, 0, PGE_HANDLER_ACTIVATE, 36, 0, 1730},  // layout
    {17, 524, 0, PGE_HANDLER_PAGE, 9, 0, 9999},       // stamp tab
    {18, 525, 0, PGE_HANDLER_ACTIVATE, 29, 0, 7250},  // new stamp
    {19, 525, 0, PGE_HANDLER_ACTIVATE, 29, 0, 7250},  // edit stamp
    {20, 532, 0, PGE_HANDLER_ACTIVATE, 13, 0, 1990},  // sub-dialog of the Paper-source tab
    {21, 534, 0, PGE_HANDLER_ACTIVATE, 7, 0, 91030},  // banner
    {22, 533, 0, PGE_HANDLER_ACTIVATE, 4, 0, 90080},  // secure print
    {23, 513, 0, PGE_HANDLER_ACTIVATE, 5, 0, 4150},   // font substitution
    {24, 514, 0, PGE_HANDLER_ACTIVATE, 13, 0, 4270},  // user-defined forms
    {25, 536, 0, PGE_HANDLER_ACTIVATE, 16, 0, 9260},  // header and footer
    {26, 512, 0, PGE_HANDLER_DIALOG, 12, 0, 8888},    // colour balance
    {27, 507, 0, PGE_HANDLER_DIALOG, 14, 0, 8888},    // colour profiles
    {28, 2440, 0, PGE_HANDLER_DIALOG, 22, 0, 9060},   // paper margins
    {29, 2770, 0, PGE_HANDLER_DIALOG, 18, 0, 8040},   // sub-dialog of the Basic and Paper-source tabs
    {35, 929, 0, PGE_HANDLER_ACTIVATE, 3, 0, 92030},  // add favourite
    {36, 930, 0, PGE_HANDLER_ACTIVATE, 10, 0, 93100}, // edit favourites
    {37, 867, 0, PGE_HANDLER_ACTIVATE, 18, 0, 1295},  // page-number list
    {38, 934, 0, PGE_HANDLER_ACTIVATE, 7, 0, 94070},  // page-number sub-dialog
    {40, 3460, 0, PGE_HANDLER_ACTIVATE, 3, 0, 96050}, // sub-dialog of the Paper-source tab
    {42, 3340, 0, PGE_HANDLER_ACTIVATE, 3, 0, 90150}, // sample print
    {43, 3377, 0, PGE_HANDLER_ACTIVATE, 6, 0, 90160}, // delayed print
    {44, 3400, 0, PGE_HANDLER_ACTIVATE, 4, 0, 90170}, // box print
    {46, 3580, 0, PGE_HANDLER_PAGE, 3, 0, 9999},      // device settings tab with authentication
    {47, 3580, 0, PGE_HANDLER_PAGE, 4, 0, 9999},      // its authentication panel, on the tab's window
    {48, 3670, 0, PGE_HANDLER_ACTIVATE, 11, 0, 0},    // page-number list
};

bool IsPageIndex(INT page)
{
    return page >= 0 && page < PGE_PAGE_SLOTS;
}

} // namespace

// The entry of a page index, null outside 0 to 48 or where no page is.
const PageInfo *pge_GetPageInfo(INT page)
{
    if (!IsPageIndex(page))
        return nullptr;
    for (const PageInfo &info : kPageInfo)
        if (info.page == page)
            return &info;
    return nullptr;
}

// A link that stands in several tabs' lists fills its slot once: the first wins.
PageTable *pge_BuildPageTable(const PageLink *const *links, INT count)
{
    PageTable *table = static_cast<PageTable *>(GlobalAlloc(GPTR, sizeof(PageTable)));
    if (!table)
        return nullptr;
    for (INT i = 0; links && i < count; i++) {
        const PageLink *link = links[i];
        if (link && IsPageIndex(link->pageIndex) && !table->pages[link->pageIndex])
            table->pages[link->pageIndex] = link->page;
    }
    return table;
}

INT pge_FreePageTable(PageTable *table)
{
    pge_FreeMemory(table);
    return 1;
}

PageCache *pge_CreatePageCache(const PageLink *const *links, INT count)
{
    PageCache *cache = static_cast<PageCache *>(GlobalAlloc(GPTR, sizeof(PageCache)));
    if (!cache)
        return nullptr;
    cache->table = pge_BuildPageTable(links, count);
    cache->optionLists = uut_NewKeyedList();
    if (!cache->table || !cache->optionLists) {
        pge_FreePageCache(cache);
        return nullptr;
    }
    return cache;
}

// At sheet teardown every cached list goes, whatever its count.
INT pge_FreePageCache(PageCache *cache)
{
    if (!cache)
        return 1;
    KeyedNode *next = nullptr;
    for (void *data = uut_KeyedListFirst(cache->optionLists, &next); data; data = uut_KeyedListNext(next, &next)) {
        OptionListRef *ref = static_cast<OptionListRef *>(data);
        itm_FreeOptionList(ref->list);
        GlobalFree(ref);
        if (!next)
            break;
    }
    uut_KeyedListFree(&cache->optionLists);
    pge_FreePageTable(cache->table);
    GlobalFree(cache);
    return 1;
}

PageTable *pge_GetPageTable(HWND window)
{
    SheetState *sheet = pge_GetSheetState(window);
    return sheet && sheet->pageCache ? sheet->pageCache->table : nullptr;
}

KeyedList *pge_GetOptionListCache(HWND window)
{
    SheetState *sheet = pge_GetSheetState(window);
    return sheet && sheet->pageCache ? sheet->pageCache->optionLists : nullptr;
}

PageDescriptor *pge_GetPageDescriptor(HWND window, INT page)
{
    PageTable *table = pge_GetPageTable(window);
    return table && IsPageIndex(page) ? table->pages[page] : nullptr;
}

INT pge_GetPageRows(HWND window, INT page, const ControlRow **rows, INT *count)
{
    PageDescriptor *descriptor = pge_GetPageDescriptor(window, page);
    if (!descriptor || !count)
        return 0;
    if (rows)
        *rows = descriptor->rows;
    *count = descriptor->rowCount;
    return 1;
}

const ControlRow *pge_GetPageControls(HWND window, INT page)
{
    PageDescriptor *descriptor = pge_GetPageDescriptor(window, page);
    return descriptor ? descriptor->rows : nullptr;
}

INT pge_GetPageRowCount(HWND window, INT page)
{
    PageDescriptor *descriptor = pge_GetPageDescriptor(window, page);
    return descriptor ? descriptor->rowCount : -1;
}

const ControlRow *pge_GetRowAt(const ControlRow *rows, INT count, INT index)
{
    return rows && index >= 0 && index < count ? &rows[index] : nullptr;
}

const RowItem *pge_GetRowItem(const ControlRow *row, INT index)
{
    return row && row->items && index >= 0 && index < row->itemCount ? &row->items[index] : nullptr;
}

INT pge_GetControlId(const ControlRow *row, DWORD *controlId)
{
    if (!row || !controlId)
        return 0;
    *controlId = row->controlId;
    return 1;
}

INT pge_GetRowKind(const ControlRow *row, SHORT *kind)
{
    if (!row || !kind)
        return 0;
    *kind = row->kind;
    return 1;
}

INT pge_GetItemCount(const ControlRow *row)
{
    return row ? row->itemCount : -1;
}

const void *pge_GetRowExtra(const ControlRow *row)
{
    return row ? row->kindData : nullptr;
}

// The page's own rows come first; the built-in buttons serve every page.
const ControlRow *pge_FindRowByControlId(HWND window, INT page, DWORD controlId)
{
    const ControlRow *rows = nullptr;
    INT count = 0;
    if (pge_GetPageRows(window, page, &rows, &count))
        for (INT i = 0; i < count; i++)
            if (rows[i].controlId == controlId)
                return &rows[i];
    for (const ControlRow &row : BuiltinButtonRows)
        if (row.controlId == controlId)
            return &row;
    return nullptr;
}

// Index of the item in the row: 1 with it, else 0 and index 0.
INT pge_FindItemIndex(const ControlRow *row, WORD item, INT *index)
{
    if (index)
        *index = 0;
    if (!row || !row->items)
        return 0;
    for (INT i = 0; i < row->itemCount; i++)
        if (row->items[i].item == item) {
            if (index)
                *index = i;
            return 1;
        }
    return 0;
}

// The first row of the context's page over the same items with that kind (the
// buddy edit of an up-down, for example).
const ControlRow *pge_FindPartnerRow(MessageContext *context, HWND window, const ControlRow *row, SHORT kind)
{
    if (!context || !row || !row->items)
        return nullptr;
    const ControlRow *rows = nullptr;
    INT count = 0;
    if (!pge_GetPageRows(window, context->pageIndex, &rows, &count))
        return nullptr;
    for (INT i = 0; i < count; i++)
        if (rows[i].items == row->items && rows[i].kind == kind)
            return &rows[i];
    return nullptr;
}

// A new array (pge_FreeMemory) of the dialog descriptors of the links that carry one.
const DialogDescriptor **pge_CollectDialogDescriptors(const PageLink *const *links, INT count, INT *found)
{
    if (found)
        *found = 0;
    if (!links || count <= 0 || !found)
        return nullptr;
    const DialogDescriptor **out =
        static_cast<const DialogDescriptor **>(GlobalAlloc(GPTR, count * sizeof(DialogDescriptor *)));
    if (!out)
        return nullptr;
    for (INT i = 0; i < count; i++)
        if (links[i] && links[i]->dialog)
            out[(*found)++] = links[i]->dialog;
    return out;
}

const SubDialogDescriptor *pge_GetSubDialogEntry(const SubDialogDescriptor *entries, INT index)
{
    return entries && index >= 0 ? &entries[index] : nullptr;
}
