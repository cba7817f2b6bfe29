// A page window over a printer's settings, as a sheet's page is: a sheet state
// with the printer and its model, a settings session over the settings, and a
// plain dialog window holding the session; for subcommands that run the
// pages' code (previews, the settings summary) without showing a sheet.
#pragma once

#include "tool_settings.h"

#include "engine/pge.h"

namespace brenna {

struct SettingsPage {
    SheetState *sheet = nullptr;
    SettingsSession *session = nullptr;
    HWND window = nullptr;
    void (*beforeClose)(HWND window) = nullptr;  // what the page's user frees with the window

    ~SettingsPage();
};

// Opens the page over run's printer, model and settings (the session takes a
// copy of them); false when the sheet, the session or the window cannot be made.
bool OpenSettingsPage(PrinterDefaults &run, SettingsPage &page);

} // namespace brenna
