// The page lists of the two sheets, the variant of a tab that fits the model,
// the page table made from a list and the PROPSHEETPAGEW records of the tabs.
#include "engine/pge_sheets.h"

#include "engine/tests/pge_sheet_testing.h"

namespace {

using namespace sheettest;

// Header field of the model's colour class: 1 a monochrome device, 2 colour.
const DWORD kColourClassField = 5;

// These tests follow a sheet's tabs from the fixed tab arrays to the records the property sheet
// takes. pge_AllocSheetPageList sizes a list for a sheet kind and model, pge_CollectSheetPages
// fills it with each fitting tab variant and its sub-dialogs, and the page table and the
// PROPSHEETPAGEW records are built from that list. Model must run first, because the variant
// depends on the model's colour class and options. Lists, tables and records are freed by the
// caller, while title texts stay with the sheet.
class PgeSheets : public SheetFixture {
protected:
    void Model(DWORD colourClass, bool authenticationTab = false)
    {
        // A new model is written and opened over whatever sheet_.model holds, so a test that calls
        // this repeatedly closes the earlier session first. The option bit is set last because
        // OpenModel loads the model's options into the same words.
        MbdModel m = BaseModel();
        mbd_SetNumber(m.main, kColourClassField, colourClass);
        OpenModel(m);
        if (authenticationTab)
            sheet_.modelOptions.words[0] |= PGE_OPTION_AUTH_DEVICE_TAB;
    }
    // The page list of a sheet kind as page indexes, with its tab templates.
    std::vector<INT> List(INT kind, std::vector<WORD> *templates = nullptr)
    {
        // The count starts at -1 to show that the call writes it, also for a kind it does not
        // know. The array has one more slot than the count, and that slot stays null.
        INT count = -1;
        const PageLink **list = pge_AllocSheetPageList(kind, &sheet_, &count);
        EXPECT_NE(list, nullptr);
        if (!list)
            return {};
        EXPECT_EQ(pge_CollectSheetPages(kind, &sheet_, list), 1u);
        std::vector<INT> pages;
        for (INT i = 0; i < count; ++i) {
            pages.push_back(list[i]->pageIndex);
            if (templates && list[i]->dialog)
                templates->push_back(list[i]->dialog->templateId);
        }
        EXPECT_EQ(list[count], nullptr) << "nothing past the list's length";
        // Only the array is freed; the links it points to are not the caller's.
        pge_FreeMemory((void *)list);
        return pages;
    }
};

TEST_F(PgeSheets, EachSheetListsItsTabsWithTheirSubDialogsForTheModel)
{
    // Each tab is followed by its sub-dialogs: tab 1 has nine, tab 2 ten, tab 3 three (11, 26, 27)
    // and tab 13 two (4, 8). With the four tabs that makes 28 entries.
    const std::vector<INT> colourDocument = {1,  16, 28, 29, 35, 36, 22, 42, 44, 43, 2,  10, 20, 21,
                                             37, 38, 14, 29, 28, 40, 48, 3,  11, 26, 27, 13, 4,  8};
    // The monochrome variant keeps page index 3 but has no sub-dialogs, so the list is three
    // entries shorter, 25 in all.
    const std::vector<INT> monoDocument = {1,  16, 28, 29, 35, 36, 22, 42, 44, 43, 2, 10, 20,
                                           21, 37, 38, 14, 29, 28, 40, 48, 3,  13, 4, 8};
    struct Case {
        const char *what;
        DWORD colourClass;
        bool authentication;
        INT kind;
        std::vector<INT> pages;
        std::vector<WORD> templates;  // of the tabs, in order
    };
    // The option replaces device tab 5 by tab 46, which brings panel 47 along and keeps 23 and 24.
    // An unknown kind still yields a list, an empty one, and not null.
    const Case cases[] = {
        {"colour document", 2, false, PGE_LIST_DOCUMENT, colourDocument, {520, 521, 505, 504}},
        {"monochrome document", 1, false, PGE_LIST_DOCUMENT, monoDocument, {520, 521, 537, 504}},
        {"device", 2, false, PGE_LIST_DEVICE, {5, 23, 24, 6}, {501, 503}},
        {"device with authentication", 1, true, PGE_LIST_DEVICE, {46, 47, 23, 24, 6}, {3580, 503}},
        // The authentication option has nothing to do with the document sheet.
        {"colour document with the option", 2, true, PGE_LIST_DOCUMENT, colourDocument, {520, 521, 505, 504}},
        {"unknown kind", 2, false, 3, {}, {}},
        {"kind 0", 2, false, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The reset below drops the handle, and TearDown closes only the last model, so each
        // earlier one has to be closed here.
        if (sheet_.model)
            ddd_CloseSession(sheet_.model);
        sheet_ = SheetState{};
        Model(c.colourClass, c.authentication);
        std::vector<WORD> templates;
        EXPECT_EQ(List(c.kind, &templates), c.pages);
        EXPECT_EQ(templates, c.templates);
    }
}

TEST_F(PgeSheets, AColourDocumentSheetHasFourTabsAndTwentyFourSubDialogEntries)
{
    Model(2);
    INT count = 0;
    const PageLink **list = pge_AllocSheetPageList(PGE_LIST_DOCUMENT, &sheet_, &count);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(pge_CollectSheetPages(PGE_LIST_DOCUMENT, &sheet_, list), 1u);
    INT tabs = 0;
    // Only a tab's link carries a dialog descriptor, which is how tabs and sub-dialogs are told
    // apart in a flat list.
    for (INT i = 0; i < count; ++i)
        tabs += list[i]->dialog ? 1 : 0;
    EXPECT_EQ(tabs, 4);
    EXPECT_EQ(count - tabs, 24);
    // Pages 28 and 29 stand twice in the list and once in the page table.
    PageTable *table = pge_BuildPageTable(list, count);
    ASSERT_NE(table, nullptr);
    INT filled = 0;
    for (INT page = 0; page < PGE_PAGE_SLOTS; ++page)
        filled += table->pages[page] ? 1 : 0;
    // The table has one slot per page index, so the 28 entries fill 28 - 2 = 26 slots.
    EXPECT_EQ(filled, 26);
    pge_FreePageTable(table);
    pge_FreeMemory((void *)list);
}

TEST_F(PgeSheets, AMonochromeModelsPageTableHoldsNoColourDialog)
{
    Model(1);
    INT count = 0;
    const PageLink **list = pge_AllocSheetPageList(PGE_LIST_DOCUMENT, &sheet_, &count);
    ASSERT_NE(list, nullptr);
    pge_CollectSheetPages(PGE_LIST_DOCUMENT, &sheet_, list);
    PageTable *table = pge_BuildPageTable(list, count);
    ASSERT_NE(table, nullptr);
    // These are the sub-dialogs of the colour variant of tab 3. The tab's own slot is still
    // filled, since both variants use the same index.
    for (INT page : {11, 26, 27})
        EXPECT_EQ(table->pages[page], nullptr) << page;
    EXPECT_NE(table->pages[3], nullptr);
    pge_FreePageTable(table);
    pge_FreeMemory((void *)list);
}

TEST_F(PgeSheets, VariantsFollowTheTabNumberAndTheModel)
{
    INT documentTabs = 0, deviceTabs = 0;
    const PageLink *const *document = pge_GetSheetTabs(PGE_LIST_DOCUMENT, &documentTabs);
    const PageLink *const *device = pge_GetSheetTabs(PGE_LIST_DEVICE, &deviceTabs);
    ASSERT_EQ(documentTabs, 4);
    ASSERT_EQ(deviceTabs, 2);
    struct Case {
        const PageLink *tab;
        DWORD colourClass;
        bool authentication;
        INT page;        // of the variant chosen
        WORD template_;  // its template
    };
    // Rows for one tab differ in a single input where it matters: document tab 3 turns on the
    // colour class alone, the first device tab on the option alone, and the other tabs on neither.
    const Case cases[] = {
        {document[2], 1, false, 3, 537}, {document[2], 2, false, 3, 505}, {document[2], 1, true, 3, 537},
        {device[0], 2, true, 46, 3580},  {device[0], 1, false, 5, 501},   {document[0], 1, true, 1, 520},
        {document[3], 1, true, 13, 504}, {device[1], 1, true, 6, 503},
    };
    for (const Case &c : cases) {
        if (sheet_.model)
            ddd_CloseSession(sheet_.model);
        sheet_ = SheetState{};
        Model(c.colourClass, c.authentication);
        const PageLink *chosen = pge_SelectPageVariant(c.tab, &sheet_);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->pageIndex, c.page) << c.tab->pageIndex;
        ASSERT_NE(chosen->dialog, nullptr);
        // The template has to be checked as well as the page, because both variants of document
        // tab 3 report page 3 and differ only in 537 against 505.
        EXPECT_EQ(chosen->dialog->templateId, c.template_) << c.tab->pageIndex;
    }
    // Without a sheet or a tab nothing is chosen over the tab given.
    EXPECT_EQ(pge_SelectPageVariant(document[2], nullptr), document[2]);
    EXPECT_EQ(pge_SelectPageVariant(nullptr, &sheet_), nullptr);
}

TEST_F(PgeSheets, EveryPageOfTheListsAgreesWithThePageTable)
{
    // Templates and help ids of the lists' pages are those the page table gives.
    std::vector<const PageLink *> links;
    for (INT kind : {PGE_LIST_DOCUMENT, PGE_LIST_DEVICE}) {
        INT tabs = 0;
        const PageLink *const *list = pge_GetSheetTabs(kind, &tabs);
        for (INT i = 0; i < tabs; ++i) {
            // Taking each tab together with its variant reaches both alternatives without opening
            // a model. Tabs without a variant give null, which is skipped.
            for (const PageLink *tab : {list[i], pge_GetTabVariant(list[i])}) {
                if (!tab)
                    continue;
                links.push_back(tab);
                for (WORD k = 0; k < tab->dialog->subDialogCount; ++k)
                    links.push_back(tab->dialog->subDialogs[k]);
            }
        }
    }
    // The document sheet gives 4 tabs, 1 variant and 24 sub-dialogs; the device sheet gives 2
    // tabs, 1 variant, then 2 sub-dialogs of tab 5 and 3 of tab 46. That is 37 links, with pages
    // shared by several tabs counted each time.
    ASSERT_EQ(links.size(), 4u + 1 + 24 + 2 + 1 + 2 + 3);
    for (const PageLink *link : links) {
        const PageInfo *info = pge_GetPageInfo(link->pageIndex);
        ASSERT_NE(info, nullptr) << link->pageIndex;
        ASSERT_NE(link->page, nullptr) << link->pageIndex;
        EXPECT_EQ(link->page->helpId, info->helpId) << link->pageIndex;
        if (link->dialog) {
            EXPECT_EQ(link->dialog->tabNumber, link->pageIndex);
            // One page record serves both variants of a tab such as page 3, so it names two
            // templates and the link may use either.
            EXPECT_TRUE(link->dialog->templateId == info->templateId || link->dialog->templateId == info->altTemplateId)
                << link->pageIndex;
            EXPECT_EQ(info->handlerKind, PGE_HANDLER_PAGE) << link->pageIndex;
            EXPECT_NE(link->dialog->procedure, nullptr);
        } else if (link->pageIndex != 47) {
            // The authentication panel (47) runs on its tab's window; every other link without a dialog is a sub-dialog.
            EXPECT_NE(info->handlerKind, PGE_HANDLER_PAGE) << link->pageIndex << " is a sub-dialog";
        }
    }
}

TEST_F(PgeSheets, ExpandingTabsPutsEachTabBeforeItsSubDialogs)
{
    INT count = 0;
    const PageLink *const *tabs = pge_GetSheetTabs(PGE_LIST_DEVICE, &count);
    // The reversed order shows that the list follows the array it is given. No sheet is passed, so
    // no variant is chosen either: tab 5 stays tab 5.
    const PageLink *const reversed[] = {tabs[1], tabs[0]};
    INT total = -1;
    const PageLink **list = pge_ExpandTabLinks(reversed, 2, &total);
    ASSERT_NE(list, nullptr);
    // Two tabs and the two sub-dialogs of tab 5; tab 6 adds none of its own.
    ASSERT_EQ(total, 4);
    std::vector<INT> pages;
    for (INT i = 0; i < total; ++i)
        pages.push_back(list[i]->pageIndex);
    EXPECT_EQ(pages, (std::vector<INT>{6, 5, 23, 24}));
    pge_FreeMemory((void *)list);
    // An empty array gives an empty list.
    list = pge_ExpandTabLinks(reversed, 0, &total);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(total, 0);
    pge_FreeMemory((void *)list);
    EXPECT_EQ(pge_ExpandTabLinks(nullptr, 2, &total), nullptr);
}

TEST_F(PgeSheets, AllocationFailuresGiveNoListAndLeaveNoBlock)
{
    Model(2);
    // Counted once the model is open, so the blocks it holds are not taken for a leak.
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    INT count = -1;
    EXPECT_EQ(pge_AllocSheetPageList(PGE_LIST_DOCUMENT, &sheet_, &count), nullptr);
    EXPECT_EQ(count, 0);
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    INT total = -1;
    // The failure is already armed here and must strike in pge_ExpandTabLinks, so this relies on
    // pge_GetSheetTabs making no global allocation. It also sets count again, which the failed
    // call above left at 0.
    const PageLink *const *tabs = pge_GetSheetTabs(PGE_LIST_DOCUMENT, &count);
    EXPECT_EQ(pge_ExpandTabLinks(tabs, count, &total), nullptr);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before);
}

class PgePropSheetPages : public PgeSheets {};

TEST_F(PgePropSheetPages, EachTabGetsItsNinetySixByteRecordWithHelpTemplateAndProcedure)
{
    Model(1);
    INT count = 0;
    const PageLink **list = pge_AllocSheetPageList(PGE_LIST_DOCUMENT, &sheet_, &count);
    ASSERT_NE(list, nullptr);
    pge_CollectSheetPages(PGE_LIST_DOCUMENT, &sheet_, list);
    INT pages = 0;
    // The whole list goes in, sub-dialogs included, and pages tells how many records came out: 4
    // from the 25 links of a monochrome model.
    PROPSHEETPAGEW *records = pge_BuildPropSheetPages(list, &sheet_, count, &pages);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(pages, 4);
    const WORD templates[] = {520, 521, 537, 504};
    for (INT i = 0; i < pages; ++i) {
        // dwSize tells the property sheet which form of the structure it is reading, so it has to
        // match the layout the records are built with.
        EXPECT_EQ(records[i].dwSize, 96u);
        EXPECT_EQ(records[i].dwFlags, (DWORD)PSP_HASHELP) << "the shipped tabs take the template's caption";
        EXPECT_EQ(records[i].pszTemplate, MAKEINTRESOURCEW(templates[i]));
        EXPECT_NE(records[i].pfnDlgProc, nullptr);
        EXPECT_EQ(records[i].pszTitle, nullptr);
        EXPECT_EQ(records[i].hInstance, nullptr) << "the sheet assembly completes the record";
        EXPECT_EQ(records[i].lParam, 0);
    }
    ASSERT_NE(sheet_.titleStrings, nullptr);
    // The loop runs one past the page count to take in the closing null. The array exists even
    // when no tab has a title text to keep.
    for (INT i = 0; i <= pages; ++i)
        EXPECT_EQ(sheet_.titleStrings[i], nullptr);
    pge_FreeMemory(records);
    pge_FreeMemory((void *)list);
}

// Test tabs for the title rules.
INT_PTR CALLBACK NoProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
// The templates 700 to 704 mark the records. In each descriptor the fourth value is the title's
// string id, PGE_NONE for none, and the fifth the title item, 0 for none.
PageDescriptor g_testPage = {nullptr, 0, 9999, nullptr, nullptr, 0};
const DialogDescriptor kByString = {700, NoProcedure, 1, 423, 0, nullptr, 0};
const DialogDescriptor kByItem = {701, NoProcedure, 2, PGE_NONE, ITEM_DM_DUPLEX, nullptr, 0};
// The test model names only the duplex item, so this tab has a title item but no text for it and
// falls back to the template's caption.
const DialogDescriptor kItemWithoutName = {702, NoProcedure, 3, PGE_NONE, ITEM_DM_COLLATE, nullptr, 0};
const DialogDescriptor kNoTitle = {703, NoProcedure, 4, PGE_NONE, 0, nullptr, 0};
// A string id wins over a title item.
const DialogDescriptor kBoth = {704, NoProcedure, 5, 424, ITEM_DM_DUPLEX, nullptr, 0};
// The link of page 40 has no dialog and sits between tabs, so a builder that counted links instead
// of tabs would put the later records in the wrong place.
const PageLink kTitleLinks[] = {{1, &g_testPage, &kByString},        {2, &g_testPage, &kByItem},
                                {40, &g_testPage, nullptr},          {3, &g_testPage, &kItemWithoutName},
                                {4, &g_testPage, &kNoTitle},         {5, &g_testPage, &kBoth}};
const PageLink *const kTitleList[] = {&kTitleLinks[0], &kTitleLinks[1], &kTitleLinks[2],
                                      &kTitleLinks[3], &kTitleLinks[4], &kTitleLinks[5]};

TEST_F(PgePropSheetPages, TitlesComeFromAStringIdOrTheItemsDisplayName)
{
    MbdModel m = BaseModel();
    AddFeature(m, ITEM_DM_DUPLEX, "Two-sided printing");
    OpenModel(m);
    INT pages = 0;
    PROPSHEETPAGEW *records = pge_BuildPropSheetPages(kTitleList, &sheet_, 6, &pages);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(pages, 5) << "the sub-dialog link gets no record";
    struct Expect {
        WORD templateId;
        DWORD flags;
        const char *title;  // null: none; "#N": string id N
    };
    const Expect expect[] = {
        {700, PSP_HASHELP | PSP_USETITLE, "#423"},
        {701, PSP_HASHELP | PSP_USETITLE, "Two-sided printing"},
        {702, PSP_HASHELP, nullptr},
        {703, PSP_HASHELP, nullptr},
        {704, PSP_HASHELP | PSP_USETITLE, "#424"},
    };
    for (INT i = 0; i < pages; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].pszTemplate, MAKEINTRESOURCEW(expect[i].templateId));
        EXPECT_EQ(records[i].dwFlags, expect[i].flags);
        if (!expect[i].title) {
            EXPECT_EQ(records[i].pszTitle, nullptr);
        } else if (expect[i].title[0] == '#') {
            // A title given by string id travels as the number itself in the pointer, so it is
            // compared as a pointer and never read as text.
            EXPECT_EQ(records[i].pszTitle, MAKEINTRESOURCEW(std::stoi(expect[i].title + 1)));
        } else {
            ASSERT_FALSE(IS_INTRESOURCE(records[i].pszTitle));
            EXPECT_EQ(U8(records[i].pszTitle), expect[i].title);
            // Stored titles are packed and not placed by tab number: this text belongs to the
            // second record but is the first and only one kept, so it stands at index 0 with the
            // closing null after it.
            EXPECT_EQ(records[i].pszTitle, sheet_.titleStrings[0]) << "the sheet keeps the title";
            EXPECT_EQ(sheet_.titleStrings[1], nullptr);
        }
    }
    // Freeing the records does not free the title. In the other order the record's pszTitle would
    // point at released memory.
    pge_FreeMemory(records);
    // The titles live until the sheet frees them.
    EXPECT_EQ(U8(sheet_.titleStrings[0]), "Two-sided printing");
}

TEST_F(PgePropSheetPages, EveryAllocationFailingInTurnGivesNoRecordsAndLeavesNoBlock)
{
    MbdModel m = BaseModel();
    AddFeature(m, ITEM_DM_DUPLEX, "Two-sided printing");
    OpenModel(m);
    // The model keeps what it read of its file; the builder's own blocks are counted after that.
    INT warm = 0;
    // This build is thrown away. Without it, blocks the model keeps from its first read would
    // shift the count of allocations and look like leaks.
    pge_FreeMemory(pge_BuildPropSheetPages(kTitleList, &sheet_, 6, &warm));
    pge_FreeTitleStrings(&sheet_);
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    bool built = false;
    // Each pass fails one allocation later until a build gets through. The bound of 40 only stops
    // an endless loop, and the check after it makes sure that a build did succeed.
    for (unsigned n = 1; n < 40 && !built; ++n) {
        plt_FailAllocation(PLT_MEM_GLOBAL, n);
        INT pages = -1;
        PROPSHEETPAGEW *records = pge_BuildPropSheetPages(kTitleList, &sheet_, 6, &pages);
        plt_FailAllocation(PLT_MEM_GLOBAL, 0);
        if (records) {
            built = true;
            EXPECT_EQ(pages, 5);
            pge_FreeMemory(records);
        } else {
            EXPECT_EQ(pages, 0) << n;
        }
        // The title array belongs to the sheet, so it is released after every pass, failed or not,
        // before the blocks are compared.
        pge_FreeTitleStrings(&sheet_);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before) << n;
    }
    EXPECT_TRUE(built);
}

}  // namespace
