// The body of both sheet callbacks: the context and pages at INIT, the title
// bar, the teardown; and the loader of the common property-sheet library.
#include "ui_sheet.h"

#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "pages/fav.h"
#include "pages/pcq.h"
#include "utl.h"
#include "uut.h"

namespace {

// Message id of the sheet-open checks' model warning.
const INT kOpenCheckMessage = 711;

// Frees the pages made but not handed to the library, and the context; -1.
LONG FailInit(SettingsSession *session, HPROPSHEETPAGE *made, INT count)
{
    // Only pages the library has not taken may be passed in; it destroys the others itself, and a
    // second destruction would hit freed pages.
    for (INT i = 0; i < count; ++i)
        if (made[i])
            DestroyPropertySheetPage(made[i]);
    // The cache hangs on the sheet, so it is released while the context still exists, and the
    // pointer is cleared so that nothing later can reach the freed cache.
    if (session && session->sheet) {
        pge_FreePageCache(session->sheet->pageCache);
        session->sheet->pageCache = nullptr;
    }
    ui_DestroySheetContext(session);
    return -1;
}

// Makes the tabs of the sheet kind and hands them to the library in list
// order, the sheet keeping the handles; 1, or 0. *created counts the pages
// made; those from the sheet's handle count on were not handed over.
INT AddPages(INT sheetKind, SettingsSession *session, PPROPSHEETUI_INFO info, LPFNPSPCALLBACKW pageCallback,
             INT *created, const PageLink ***links, INT *linkCount)
{
    SheetState *sheet = session->sheet;
    INT count = 0;
    const PageLink **list = pge_AllocSheetPageList(sheetKind, sheet, &count);
    *links = list;
    // The list is already stored in *links here, so the caller can free it whichever step fails.
    if (!list || !pge_CollectSheetPages(sheetKind, sheet, list))
        return 0;
    *linkCount = count;
    INT tabs = 0;
    PROPSHEETPAGEW *pages = pge_BuildPropSheetPages(list, sheet, count, &tabs);
    HPROPSHEETPAGE *handles =
        pages && tabs > 0 ? (HPROPSHEETPAGE *)GlobalAlloc(GPTR, (size_t)tabs * sizeof(HPROPSHEETPAGE)) : nullptr;
    // The sheet gets the array before any page is made and the count starts at 0, so after a
    // failure the caller can tell the pages handed over from those still to destroy.
    sheet->pageHandles = handles;
    sheet->pageHandleCount = 0;
    INT ok = handles != nullptr;
    HMODULE resources = utl_GetResourceModule();
    for (INT i = 0; ok && i < tabs; ++i) {
        // Without PSP_USECALLBACK the library ignores pfnCallback. The session in lParam is how
        // each page finds the shared state when its dialog is created.
        pages[i].dwFlags |= PSP_USECALLBACK;
        pages[i].dwSize = sizeof(PROPSHEETPAGEW);
        pages[i].hInstance = resources;
        pages[i].lParam = (LPARAM)session;
        pages[i].pfnCallback = pageCallback;
        // All pages are made before the first is handed over, so a failed creation leaves none
        // with the library.
        handles[i] = CreatePropertySheetPageW(&pages[i]);
        ok = handles[i] != nullptr;
        if (ok)
            *created = i + 1;
    }
    pge_FreeMemory(pages);
    // The first page the library refuses ends the adding; the pages it took
    // are its own from then on.
    for (INT i = 0; ok && i < tabs; ++i) {
        // An answer of 0 means refused. If the third of 5 pages is refused, *created is 5 and
        // pageHandleCount is 2, and InitSheet destroys the remaining 3 from index 2 on.
        ok = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, (LPARAM)handles[i], 0) != 0;
        if (ok)
            sheet->pageHandleCount = i + 1;
    }
    return ok;
}

LONG InitSheet(INT sheetKind, PPROPSHEETUI_INFO info, void *header, LPFNPSPCALLBACKW pageCallback)
{
    if (!header || !info->pfnComPropSheet)
        return -1;
    HANDLE printer = nullptr;
    const DEVMODEW *input = nullptr;
    // The values for the device sheet are the defaults; the document branch replaces them. Only a
    // document sheet has an input DEVMODE.
    WORD mode = PGE_SHEET_DEVICE;
    INT editable = 1;
    if (sheetKind == UI_SHEET_DOCUMENT) {
        const DOCUMENTPROPERTYHEADER *document = (const DOCUMENTPROPERTYHEADER *)header;
        printer = document->hPrinter;
        input = document->pdmIn;
        mode = (document->fMode & DM_USER_DEFAULT) ? PGE_SHEET_USER_DEFAULT : PGE_SHEET_DOCUMENT;
        editable = (document->fMode & DM_NOPERMISSION) ? 0 : 1;
    } else if (sheetKind == UI_SHEET_DEVICE) {
        const DEVICEPROPERTYHEADER *device = (const DEVICEPROPERTYHEADER *)header;
        printer = device->hPrinter;
        editable = (device->Flags & DPS_NOPERMISSION) ? 0 : 1;
    } else {
        return -1;
    }
    SettingsSession *session = ui_CreateSheetContext(printer, input);
    if (!session)
        return -1;
    SheetState *sheet = session->sheet;
    // The model is opened only if the new context doesn't already have one; from then on it
    // belongs to the sheet.
    if (!sheet->model && !(sheet->model = ddd_OpenSession(printer)))
        return FailInit(session, nullptr, 0);
    // The sheet's mode, edit right and model options are filled in before AddPages, which builds
    // the pages from this state.
    sheet->pfnComPropSheet = info->pfnComPropSheet;
    sheet->hComPropSheet = info->hComPropSheet;
    sheet->sheetMode = mode;
    sheet->editable = editable;
    if (!pge_LoadModelOptions(sheet))
        return FailInit(session, nullptr, 0);
    pge_LoadMeasureSystem(sheet);
    pge_ResetUnit(sheet);

    INT created = 0;
    const PageLink **links = nullptr;
    INT linkCount = 0;
    if (!AddPages(sheetKind, session, info, pageCallback, &created, &links, &linkCount)) {
        pge_FreeMemory((void *)links);
        // Pages the library took are destroyed by it; the rest here.
        INT handed = sheet->pageHandleCount;
        // The offset skips the pages already handed over. FailInit reads the handle array before
        // it destroys the context.
        return FailInit(session, sheet->pageHandles ? sheet->pageHandles + handed : nullptr, created - handed);
    }
    WCHAR *help = pge_GetDriverHelpFile(printer);
    pge_LoadHelpPath(sheet, help);
    pge_FreeMemory(help);
    // The cache is built from the link list, so the list is freed only afterwards.
    sheet->pageCache = pge_CreatePageCache(links, linkCount);
    pge_FreeMemory((void *)links);

    INT units[2] = {};
    INT ok = sheet->pageCache != nullptr && uut_GetUnitOptions(sheet, units);
    // The checks work on the session's current settings, so repairs reach the sheet's copy before
    // it is shown; the warnings are kept on the sheet.
    if (ok)
        ok = ui_RunSheetOpenChecks(utl_GetResourceModule(), printer, sheet->model, session->current.document,
                                   session->current.device, 1, 3, mode == PGE_SHEET_DEVICE ? 0 : 1,
                                   kOpenCheckMessage, units, nullptr, &sheet->warnings);
    // By now the library owns all pages, so none are passed for destruction.
    if (!ok)
        return FailInit(session, nullptr, 0);
    // Stored only when everything has succeeded, so a failed INIT doesn't leave a pointer to a
    // destroyed session for later callbacks.
    info->UserData = (ULONG_PTR)session;
    info->Result = 0;
    return 1;
}

} // namespace

UINT CALLBACK ui_PageCallback(HWND window, UINT message, LPPROPSHEETPAGEW page)
{
    (void)window;
    (void)message;
    (void)page;
    // At a page's creation, a zero answer would keep the page from being created; for other
    // messages the value doesn't matter.
    return 1;
}

LONG ui_PropSheetCallback(INT sheetKind, PPROPSHEETUI_INFO info, LPARAM lParam, void *header,
                          LPFNPSPCALLBACKW pageCallback)
{
    if (!info)
        return -1;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        return InitSheet(sheetKind, info, header, pageCallback ? pageCallback : ui_PageCallback);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        PROPSHEETUI_INFO_HEADER *title = (PROPSHEETUI_INFO_HEADER *)lParam;
        if (!title)
            return -1;
        title->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        title->hInst = utl_GetResourceModule();
        title->IconID = UI_SHEET_ICON_ID;
        // Both headers carry the printer's name at the same place.
        LPWSTR name = nullptr;
        if (sheetKind == UI_SHEET_DOCUMENT && header)
            name = ((DOCUMENTPROPERTYHEADER *)header)->pszPrinterName;
        else if (sheetKind == UI_SHEET_DEVICE && header)
            name = ((DEVICEPROPERTYHEADER *)header)->pszPrinterName;
        SettingsSession *session = (SettingsSession *)info->UserData;
        // The header's name comes first, and the name kept in the sheet fills in only when the
        // header has none. Just the pointer is handed on, so the string must outlive this call.
        if (!name && session && session->sheet)
            name = session->sheet->printerName;
        title->pTitle = name;
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY: {
        SettingsSession *session = (SettingsSession *)info->UserData;
        if (session && session->sheet) {
            SheetState *sheet = session->sheet;
            // Runs first, because it still needs the current settings and the sheet, which the
            // teardown below releases.
            fav_SaveOnClose(session->current.document, session->current.device, sheet, sheet->applied);
            pge_FreePageCache(sheet->pageCache);
            sheet->pageCache = nullptr;
            pcq_FreePrinterTips(sheet);
        }
        ui_DestroySheetContext(session);
        // Cleared so that a repeated DESTROY finds no session and skips the sheet's cleanup.
        info->UserData = 0;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        return 0;
    default:
        return -1;
    }
}

LONG ui_CallCommonPropertySheet(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, DWORD *result)
{
    // The library is loaded at run time and released once the sheet has closed, since the call
    // returns only then. If the library or its function is missing, the answer is -1 and *result
    // is not written.
    HMODULE library = LoadLibraryW(TEXT("compstui.dll"));
    if (!library)
        return -1;
    typedef LONG(WINAPI * CommonSheet)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);
    CommonSheet run = (CommonSheet)(void *)GetProcAddress(library, "CommonPropertySheetUIW");
    LONG answer = -1;
    if (run)
        answer = run(owner, function, lParam, result);
    FreeLibrary(library);
    return answer;
}
