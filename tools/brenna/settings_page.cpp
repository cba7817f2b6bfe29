// A page window over a printer's settings for the subcommands that run the
// pages' code.
#include "settings_page.h"

#include "plt/desktop.h"

#include <vector>

namespace brenna {

namespace {

// Returning TRUE for WM_INITDIALOG leaves the first focus to the dialog manager; FALSE hands every
// other message to its default handling.
INT_PTR CALLBACK PageProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

} // namespace

// Teardown runs from the user inwards: beforeClose still finds a live window, and the session goes
// only after the window whose DWLP_USER slot points to it.
SettingsPage::~SettingsPage()
{
    if (window) {
        if (beforeClose)
            beforeClose(window);
        DestroyWindow(window);
    }
    pge_DestroySession(&session);
    if (sheet)
        GlobalFree(sheet);
}

bool OpenSettingsPage(PrinterDefaults &run, SettingsPage &page)
{
    page.sheet = static_cast<SheetState *>(GlobalAlloc(GPTR, sizeof(SheetState)));
    if (!page.sheet)
        return false;
    // The printer handle and model are borrowed from run, which closes them itself, so run must
    // outlive the page.
    page.sheet->printer = run.printer;
    page.sheet->model = run.session;
    page.sheet->editable = 1;
    page.sheet->sheetMode = PGE_SHEET_DOCUMENT;
    pge_LoadModelOptions(page.sheet);
    SettingsCopy start = {run.document.get(), run.device.get(), 0, nullptr};
    page.session = pge_CreateSession(nullptr, page.sheet, &start, nullptr);
    if (!page.session)
        return false;
    PltDialogLayout layout;
    layout.style = WS_POPUP;
    layout.cx = 160;
    layout.cy = 120;
    layout.face = u"MS Shell Dlg";
    layout.pointSize = 8;
    std::vector<BYTE> bytes = plt_WriteDialogTemplate(layout);
    page.window =
        CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, PageProc, 0);
    // A failed step leaves the earlier ones in page, and its destructor releases them.
    if (!page.window)
        return false;
    SetWindowLongPtrW(page.window, DWLP_USER, reinterpret_cast<LONG_PTR>(page.session));
    return true;
}

} // namespace brenna
