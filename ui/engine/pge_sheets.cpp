// The page lists of the two sheets: each tab with the sub-dialogs it opens, the
// variant of a tab that fits the model, and the PROPSHEETPAGEW records of the
// tabs. A page table entry without code of its own runs on a procedure of the
// engine's common steps.
#include "engine/pge_sheets.h"
#include "engine/pge_dispatch.h"

#include "pages/dvp_pages.h"

#include "uut.h"

#include "pages/bas.h"
#include "pages/pap_source.h"
#include "pages/gph.h"
#include "pages/pap.h"
#include "pages/pap_margin.h"
#include "pages/pap_advanced.h"
#include "pages/fav.h"
#include "pages/stp_annotation.h"
#include "pages/stp.h"
#include "pages/stp_editor.h"

#include <array>
#include <utility>

namespace {

// Sub-dialog links: no dialog descriptor.
const PageLink kLayout = {16, &bas_LayoutPage, nullptr};
const PageLink kPaperMargins = {28, &pap_PaperMarginPage, nullptr};
// Pages 28 and 29 are listed under both the Basic and the Paper Source tab, so one document sheet
// list holds the same link pointer twice. Don't take a page index or a link address as unique
// within a list.
const PageLink kPage29 = {29, &pap_PaperOptionsPage, nullptr};
const PageLink kAddFavourite = {35, &fav_AddFavoritePage, nullptr};
const PageLink kEditFavourites = {36, &fav_EditFavoritesPage, nullptr};
const PageLink kSecurePrint = {22, &bas_SecurePrintPage, nullptr};
const PageLink kSamplePrint = {42, &bas_SamplePrintPage, nullptr};
const PageLink kBoxPrint = {44, &bas_BoxPrintPage, nullptr};
const PageLink kDelayedPrint = {43, &bas_DelayedPrintPage, nullptr};
const PageLink kPage10 = {10, &pap_TrayOptionsPage, nullptr};
const PageLink kPage20 = {20, &pap_PaperFeedPage, nullptr};
const PageLink kBanner = {21, &pap_BannerPage, nullptr};
const PageLink kPageNumbers = {37, &pap_PageNumbersPage, nullptr};
const PageLink kPageNumberDialog = {38, &pap_Page38Page, nullptr};
const PageLink kCustomPaper = {14, &pap_BindingPage, nullptr};
const PageLink kPage40 = {40, &pap_ManualFeedPage, nullptr};
const PageLink kPageNumbersShort = {48, &pap_PageNumbersShortPage, nullptr};
const PageLink kImageAdjust = {11, &gph_ImageAdjustPage, nullptr};
const PageLink kColourBalance = {26, &gph_ColorBalancePage, nullptr};
const PageLink kColourProfiles = {27, &gph_ColorProfilePage, nullptr};
const PageLink kTrueTypeFonts = {4, &pap_TrueTypeFontPage, nullptr};
const PageLink kAbout = {8, &pap_AboutPage, nullptr};
const PageLink kFontSubstitution = {23, &dvp_FontSubstPage, nullptr};
const PageLink kUserForms = {24, &dvp_UserFormsPage, nullptr};
// The authentication panel: rows of the variant tab's window, no dialog of its own.
const PageLink kAuthPanel = {47, &dvp_AuthPanelPage, nullptr};

// The Stamp tab's dialogs: the editor for a new and a stored stamp, the header and footer.
const PageLink kNewStamp = {18, &stp_StampEditorPage, nullptr};
// Shares its page object with the link for page 18; only the page index tells the two apart, and
// pge_GetPageProcedure gives each index its own dialog procedure.
const PageLink kEditStamp = {19, &stp_StampEditorPage, nullptr};
const PageLink kHeaderFooter = {25, &stp_AnnotationPage, nullptr};

// Each tab's sub-dialogs in the order of its page list.
const PageLink *const kBasicSubs[] = {&kLayout,      &kPaperMargins, &kPage29,      &kAddFavourite, &kEditFavourites,
                                      &kSecurePrint, &kSamplePrint,  &kBoxPrint,    &kDelayedPrint};
const PageLink *const kPaperSourceSubs[] = {&kPage10,      &kPage20, &kBanner,       &kPageNumbers, &kPageNumberDialog,
                                            &kCustomPaper, &kPage29, &kPaperMargins, &kPage40,      &kPageNumbersShort};
const PageLink *const kGraphicsSubs[] = {&kImageAdjust, &kColourBalance, &kColourProfiles};
const PageLink *const kAdvancedSubs[] = {&kTrueTypeFonts, &kAbout};
const PageLink *const kDeviceSettingsSubs[] = {&kFontSubstitution, &kUserForms};
const PageLink *const kDeviceSettingsAuthSubs[] = {&kAuthPanel, &kFontSubstitution, &kUserForms};
const PageLink *const kStampSubs[] = {&kNewStamp, &kEditStamp, &kHeaderFooter};

// Works on true arrays only: given a pointer, the division would yield a wrong number without an
// error. The WORD cast fits the count field of the descriptors.
#define COUNT(a) (WORD)(sizeof(a) / sizeof((a)[0]))

// Tab descriptors: template, procedure, tab number, title string (none: the
// template's caption names the tab), title item, sub-dialogs.
const DialogDescriptor kBasicTab = {520, bas_BasicPageProc, 1, PGE_NONE, 0, kBasicSubs, COUNT(kBasicSubs)};
const DialogDescriptor kPaperSourceTab = {521, pap_PaperSourcePageProc, 2, PGE_NONE, 0, kPaperSourceSubs,
                                          COUNT(kPaperSourceSubs)};
const DialogDescriptor kGraphicsTab = {505, gph_GraphicsPageProc, 3, PGE_NONE, 0, kGraphicsSubs, COUNT(kGraphicsSubs)};
// Same procedure and tab number as the colour tab, with another template and no sub-dialogs. The
// null list is never read, because the loops over sub-dialogs stop at the count of 0.
const DialogDescriptor kGraphicsMonoTab = {537, gph_GraphicsPageProc, 3, PGE_NONE, 0, nullptr, 0};
const DialogDescriptor kAdvancedTab = {504, pap_AdvancedPageProc, 13, PGE_NONE, 0, kAdvancedSubs, COUNT(kAdvancedSubs)};
const DialogDescriptor kDeviceSettingsTab = {501, dvp_DeviceSettingsPageProc, 5, PGE_NONE, 0, kDeviceSettingsSubs,
                                             COUNT(kDeviceSettingsSubs)};
// The tab number here is 46, not 5, and the list begins with the authentication panel. Choosing
// this variant therefore changes both the page index of the tab and the length of the sheet's page
// list.
const DialogDescriptor kDeviceSettingsAuthTab = {3580, dvp_DeviceSettingsExPageProc, 46, PGE_NONE, 0,
                                                 kDeviceSettingsAuthSubs, COUNT(kDeviceSettingsAuthSubs)};
const DialogDescriptor kDeviceOptionsTab = {DVP_TEMPLATE_DEVICE_OPTIONS, dvp_DeviceOptionsPageProc, 6, PGE_NONE, 0,
                                           nullptr, 0};
// The Stamp tab is in neither sheet: it opens in a sheet of its own.
const DialogDescriptor kStampTab = {STP_TEMPLATE_STAMP, stp_StampPageProc, STP_PAGE_STAMP, PGE_NONE, 0, kStampSubs,
                                    COUNT(kStampSubs)};

const PageLink kBasic = {1, &bas_BasicPage, &kBasicTab};
const PageLink kPaperSource = {2, &pap_PaperSourcePage, &kPaperSourceTab};
const PageLink kGraphics = {3, &gph_GraphicsPage, &kGraphicsTab};
// Keeps page index 3, so a lookup by index can't tell this link from the colour one; only the link
// address or its descriptor does.
const PageLink kGraphicsMono = {3, &gph_GraphicsMonoPage, &kGraphicsMonoTab};
const PageLink kAdvanced = {13, &pap_AdvancedPage, &kAdvancedTab};
const PageLink kDeviceSettings = {5, &dvp_DeviceSettingsPage, &kDeviceSettingsTab};
const PageLink kDeviceSettingsAuth = {46, &dvp_DeviceSettingsExPage, &kDeviceSettingsAuthTab};
const PageLink kDeviceOptions = {6, &dvp_DeviceOptionsPage, &kDeviceOptionsTab};
const PageLink kStamp = {STP_PAGE_STAMP, &stp_StampPage, &kStampTab};

// The tabs of each sheet in their order.
const PageLink *const kDocumentTabs[] = {&kBasic, &kPaperSource, &kGraphics, &kAdvanced};
// Both tab arrays hold the plain links only. A variant is put in by pge_SelectPageVariant while a
// page list is counted and filled, so the arrays stay constant and serve every model.
const PageLink *const kDeviceTabs[] = {&kDeviceSettings, &kDeviceOptions};

// The sub-dialog links of a tab link.
INT SubDialogCount(const PageLink *link)
{
    // A sub-dialog link has no descriptor and so counts 0, as does a null link. Lists are
    // therefore expanded one level deep, and callers need no check of their own.
    return link && link->dialog ? link->dialog->subDialogCount : 0;
}

}  // namespace

// The array returned is static and must not be freed or changed. An unknown kind leaves a null
// pointer with a count of 0, so a loop over the count never touches the pointer.
const PageLink *const *pge_GetSheetTabs(INT sheetKind, INT *count)
{
    INT n = 0;
    const PageLink *const *tabs = nullptr;
    if (sheetKind == PGE_LIST_DOCUMENT) {
        tabs = kDocumentTabs;
        n = COUNT(kDocumentTabs);
    } else if (sheetKind == PGE_LIST_DEVICE) {
        tabs = kDeviceTabs;
        n = COUNT(kDeviceTabs);
    }
    if (count)
        *count = n;
    return tabs;
}

const WCHAR *pge_GetPageName(INT page)
{
    struct Name {
        INT page;
        const WCHAR *name;
    };
    // Pages 5 and 46 share one name, so a name doesn't lead back to a single page index. Pages 29
    // and 47 are used as sub-dialogs but have no entry, so callers must expect null for them.
    static const Name kNames[] = {
        {1, TEXT("basic")},          {2, TEXT("paper-source")},    {3, TEXT("graphics")},
        {13, TEXT("advanced")},      {5, TEXT("device-settings")}, {46, TEXT("device-settings")},
        {6, TEXT("device-options")}, {16, TEXT("layout")},          {22, TEXT("secure-print")},
        {42, TEXT("sample-print")},  {43, TEXT("delayed-print")},   {44, TEXT("box-print")},
        {23, TEXT("font-substitution")}, {24, TEXT("user-forms")}, {25, TEXT("header-footer")},
        {10, TEXT("paper-options")},  {14, TEXT("binding")},         {20, TEXT("paper-feed")},
        {40, TEXT("tray-offer")},
        {11, TEXT("image-adjustment")}, {26, TEXT("colour-balance")}, {27, TEXT("colour-profiles")},
        {28, TEXT("margins")},
        {37, TEXT("page-numbers")}, {48, TEXT("page-numbers-short")}, {38, TEXT("page-38")},
        {4, TEXT("truetype-font")},  {8, TEXT("about")},           {21, TEXT("banner")},
        {35, TEXT("favourites-add")},    {36, TEXT("favourites-edit")},
        {17, TEXT("stamp")},
        {18, TEXT("new-stamp")},         {19, TEXT("edit-stamp")},
    };
    for (const Name &n : kNames)
        if (n.page == page)
            return n.name;
    return nullptr;
}

const PageLink *pge_GetStampPageLink()
{
    return &kStamp;
}

const PageLink *pge_GetTabVariant(const PageLink *tab)
{
    // The link is compared by address, not by page index. A variant handed in again gets null, so
    // choosing twice gives the same result as choosing once; a copy of a link would get no variant
    // at all.
    if (tab == &kGraphics)
        return &kGraphicsMono;
    if (tab == &kDeviceSettings)
        return &kDeviceSettingsAuth;
    return nullptr;
}

const PageLink *pge_SelectPageVariant(const PageLink *tab, SheetState *sheet)
{
    // Without a sheet there is no model to ask, so the plain tab comes back. A null tab also comes
    // back as it is.
    if (!tab || !tab->dialog || !sheet)
        return tab;
    const PageLink *variant = pge_GetTabVariant(tab);
    if (!variant)
        return tab;
    // The decision needs a case here as well as a pair in pge_GetTabVariant: a tab with a variant
    // but no case stays plain. For example, a colour kind of 2 turns the Graphics link into the
    // one with template 537, and any other kind keeps template 505.
    switch (tab->dialog->tabNumber) {
    case PGE_TAB_GRAPHICS:
        return uut_GetDeviceColourKind(sheet->model) == 2 ? variant : tab;
    case PGE_TAB_DEVICE_SETTINGS:
        return uut_HasModelOption(sheet, PGE_OPTION_AUTH_DEVICE_TAB) ? variant : tab;
    default:
        return tab;
    }
}

// Expands the links exactly as given, without choosing variants; a caller that wants them must
// select first. The Stamp link alone gives 1 + 3 = 4 entries: the tab, then pages 18, 19 and 25.
const PageLink **pge_ExpandTabLinks(const PageLink *const *tabs, INT count, INT *total)
{
    if (total)
        *total = 0;
    if (!tabs || count < 0)
        return nullptr;
    INT n = 0;
    for (INT i = 0; i < count; ++i)
        n += 1 + SubDialogCount(tabs[i]);
    // The block is zeroed and has one slot more than the links, so the list ends in a null pointer
    // and a count of 0 still gives a block. Null thus means bad arguments or no memory, and the
    // total then stays 0.
    const PageLink **list = (const PageLink **)GlobalAlloc(GPTR, (size_t)(n + 1) * sizeof(PageLink *));
    if (!list)
        return nullptr;
    INT at = 0;
    for (INT i = 0; i < count; ++i) {
        list[at++] = tabs[i];
        for (INT k = 0; k < SubDialogCount(tabs[i]); ++k)
            list[at++] = tabs[i]->dialog->subDialogs[k];
    }
    if (total)
        *total = n;
    return list;
}

// Only sizes the array; pge_CollectSheetPages fills it. A document sheet has 4 tabs with 9 + 10 +
// 3 + 2 sub-dialogs, which makes 28 entries, or 25 with the monochrome Graphics tab. A device
// sheet has 4, or 5 with the authentication tab.
const PageLink **pge_AllocSheetPageList(INT sheetKind, SheetState *sheet, INT *count)
{
    if (count)
        *count = 0;
    INT tabs = 0;
    const PageLink *const *list = pge_GetSheetTabs(sheetKind, &tabs);
    INT n = tabs;
    // Has to choose variants just as pge_CollectSheetPages does, since the sub-dialog counts
    // differ between a tab and its variant. If the two choices drifted apart, the filled list
    // would no longer match the length reported here.
    for (INT i = 0; i < tabs; ++i)
        n += SubDialogCount(pge_SelectPageVariant(list[i], sheet));
    // One slot more, so that an empty list is a block too.
    const PageLink **pages = (const PageLink **)GlobalAlloc(GPTR, (size_t)(n + 1) * sizeof(PageLink *));
    if (pages && count)
        *count = n;
    return pages;
}

// No capacity is passed in, so the array must come from pge_AllocSheetPageList for the same kind
// and sheet, with the model still giving the same answers. An unknown kind writes nothing and
// still returns 1.
DWORD pge_CollectSheetPages(INT sheetKind, SheetState *sheet, const PageLink **list)
{
    if (!list)
        return 0;
    INT tabs = 0;
    const PageLink *const *all = pge_GetSheetTabs(sheetKind, &tabs);
    INT at = 0;
    for (INT i = 0; i < tabs; ++i) {
        const PageLink *tab = pge_SelectPageVariant(all[i], sheet);
        list[at++] = tab;
        for (INT k = 0; k < SubDialogCount(tab); ++k)
            list[at++] = tab->dialog->subDialogs[k];
    }
    return 1;
}

PROPSHEETPAGEW *pge_BuildPropSheetPages(const PageLink *const *list, SheetState *sheet, INT length,
                                        INT *pageCount)
{
    if (pageCount)
        *pageCount = 0;
    if (!list || !sheet || length < 0)
        return nullptr;
    INT tabs = 0;
    const DialogDescriptor **dialogs = pge_CollectDialogDescriptors(list, length, &tabs);
    if (!dialogs)
        return nullptr;
    // Asks for at least one record, so a list without tabs yields a block and a page count of 0,
    // and null is left to mean failure.
    PROPSHEETPAGEW *pages = (PROPSHEETPAGEW *)GlobalAlloc(GPTR, (size_t)(tabs > 0 ? tabs : 1) * sizeof(PROPSHEETPAGEW));
    if (!pages || !pge_AllocTitleStrings(sheet, tabs)) {
        pge_FreeMemory(pages);
        pge_FreeMemory((void *)dialogs);
        return nullptr;
    }
    // Titles made from the model fill the sheet's array from its start, so that it stays zero-ended.
    INT titles = 0;
    // Fields not set in this loop, such as hInstance and lParam, stay zero from the allocation.
    // The template and title ids are resolved in the module that hInstance names, so that field is
    // left to the caller.
    for (INT i = 0; i < tabs; ++i) {
        const DialogDescriptor *dialog = dialogs[i];
        PROPSHEETPAGEW &page = pages[i];
        page.dwSize = sizeof(PROPSHEETPAGEW);
        page.dwFlags = PSP_HASHELP;
        page.pszTemplate = MAKEINTRESOURCEW(dialog->templateId);
        page.pfnDlgProc = dialog->procedure;
        // A string id wins over a title item. With neither, PSP_USETITLE stays off and the system
        // takes the caption of the dialog template; every descriptor defined above goes that way,
        // having PGE_NONE and 0.
        if (dialog->titleStringId != PGE_NONE) {
            page.pszTitle = MAKEINTRESOURCEW(dialog->titleStringId);
            page.dwFlags |= PSP_USETITLE;
        } else if (dialog->titleItemId != 0) {
            const WCHAR *name = nullptr;
            FeatureRecord *record = nullptr;
            WORD error = 0;
            BOOL named = ddd_GetFeatureInfo(sheet->model, dialog->titleItemId, nullptr, nullptr, &name, &record,
                                            &error) && name;
            WCHAR *title = nullptr;
            if (named) {
                // The count includes the ending zero: a name of 4 characters needs (4 + 1) * 2 =
                // 10 bytes. The copy is made before the record is released, so the title doesn't
                // depend on the record's lifetime.
                size_t bytes = ((size_t)lstrlenW(name) + 1) * sizeof(WCHAR);
                title = (WCHAR *)GlobalAlloc(GPTR, bytes);
                if (title)
                    CopyMemory(title, name, bytes);
            }
            ddd_ReleaseRecord(record);
            // A tab without a display name stays untitled; running out of memory fails the sheet.
            if ((named && !title) || (!named && error == DDD_ERR_NOMEM)) {
                // A failure at a later tab gives up the whole build, including titles stored for
                // earlier tabs. The page count is still the 0 set on entry.
                pge_FreeTitleStrings(sheet);
                pge_FreeMemory(pages);
                pge_FreeMemory((void *)dialogs);
                return nullptr;
            }
            if (title) {
                // The sheet and the page record now point at the same string, and the sheet owns
                // it. The title strings must therefore outlive any use of the records, and freeing
                // the records doesn't free them. If only tabs 0 and 2 had such titles, they would
                // take places 0 and 1.
                sheet->titleStrings[titles++] = title;
                page.pszTitle = title;
                page.dwFlags |= PSP_USETITLE;
            }
        }
    }
    // The size goes into dwSize, by which the system recognises the form of the record. A build
    // whose headers or pointer size give another layout stops here instead of failing when the
    // sheet opens.
    static_assert(sizeof(PROPSHEETPAGEW) == 96, "the page record as the system passes it");
    pge_FreeMemory((void *)dialogs);
    if (pageCount)
        *pageCount = tabs;
    return pages;
}

INT_PTR pge_RunPlaceholderPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page,
                               WORD handlerKind)
{
    return pge_RunPageProcedure(window, message, wParam, lParam, page, handlerKind);
}

namespace {

// A dialog procedure has no parameter for a page index, so each index gets an instance of its own
// with the number built in. The handler kind is looked up at every message and is 0 when the table
// has no entry.
template <INT page>
INT_PTR CALLBACK TablePage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const PageInfo *info = pge_GetPageInfo(page);
    return pge_RunPlaceholderPage(window, message, wParam, lParam, page, info ? info->handlerKind : 0);
}

template <INT... pages>
constexpr std::array<DLGPROC, sizeof...(pages)> TableProcedures(std::integer_sequence<INT, pages...>)
{
    return {TablePage<pages>...};
}

// Element i is TablePage<i>, so the page index serves directly as the array index. For example,
// element 16 runs the common steps for page 16.
const std::array<DLGPROC, PGE_PAGE_SLOTS> kTableProcedures =
    TableProcedures(std::make_integer_sequence<INT, PGE_PAGE_SLOTS>());

}  // namespace

DLGPROC pge_GetPageProcedure(INT page)
{
    // Pages whose own code is here run on their own procedure.
    struct Own {
        INT page;
        DLGPROC procedure;
    };
    // Searched before the page table, so a page listed here gets its procedure whether or not the
    // table has a template for it. Tabs such as 1, 2 and 3 are absent: pge_BuildPropSheetPages
    // takes theirs from the tab descriptors.
    static const Own kOwn[] = {
        {23, dvp_FontSubstDlgProc},   {24, dvp_UserFormsDlgProc},       {10, pap_Page10DlgProc},
        {14, pap_CustomSizeDlgProc},  {20, pap_FeedDlgProc},            {29, pap_Page29DlgProc},
        {40, pap_Page40DlgProc},      {28, pap_PaperMarginDlgProc},     {37, pap_PageNumbersDlgProc},
        {48, pap_PageNumbersShortDlgProc}, {38, pap_Page38DlgProc},  {4, pap_TrueTypeFontDlgProc},
        {8, pap_AboutDlgProc},        {21, pap_BannerSheetDlgProc},     {35, fav_AddFavoriteDlgProc},
        {36, fav_EditFavoritesDlgProc}, {25, stp_AnnotationDlgProc}, {17, stp_StampPageProc},
        {18, stp_NewStampDlgProc},    {19, stp_EditStampDlgProc},
    };
    for (const Own &own : kOwn)
        if (own.page == page)
            return own.procedure;
    const PageInfo *info = pge_GetPageInfo(page);
    if (!info || !info->templateId)
        return nullptr;
    // The null check on the page information is the only bound on this index. It relies on
    // pge_GetPageInfo giving null for any number outside the table.
    return kTableProcedures[(size_t)page];
}
