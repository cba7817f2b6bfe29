// Which pages a sheet has: the page lists of the printing-preferences and the
// printer-properties sheet with the variant of each tab that fits the model,
// and the PROPSHEETPAGEW records of their tabs; the tooltip windows and tools
// of the pages; the HTML Help viewer that context help calls for ".chm" files.
#pragma once

#include "engine/pge.h"

// Refresh code handed to the rows after a change.
#ifndef PGE_MSG_REFRESH
#define PGE_MSG_REFRESH 2524
#endif

// Sheet kinds of the page lists.
#define PGE_LIST_DEVICE 1
#define PGE_LIST_DOCUMENT 2

// Tab numbers that have a variant (the tab's page index).
#define PGE_TAB_GRAPHICS 3
#define PGE_TAB_DEVICE_SETTINGS 5
// Model option of the device-settings tab with authentication (tab 46).
#define PGE_OPTION_AUTH_DEVICE_TAB 0x2000000u

// Width at which the page engine's tooltips wrap.
#define PGE_TIP_WIDTH 256

// ---- page lists (pge_sheets.cpp) ----

// A zeroed array for the sheet's page list (freed with pge_FreeMemory) and its
// length: the tabs and, for each tab's chosen variant, its sub-dialog links.
// An unknown kind gives an empty list (count 0); null when out of memory.
const PageLink **pge_AllocSheetPageList(INT sheetKind, SheetState *sheet, INT *count);
// Fills an array from pge_AllocSheetPageList: each tab's chosen variant
// followed by its sub-dialog links; 1, or 0 for a null argument.
DWORD pge_CollectSheetPages(INT sheetKind, SheetState *sheet, const PageLink **list);
// The variant of a tab that fits the sheet's model: the monochrome Graphics
// tab, the Device settings tab with authentication, else the tab itself.
const PageLink *pge_SelectPageVariant(const PageLink *tab, SheetState *sheet);
// A new array (pge_FreeMemory) of each tab link followed by its sub-dialog
// links, and its length; null when out of memory.
const PageLink **pge_ExpandTabLinks(const PageLink *const *tabs, INT count, INT *total);
// A new array of one zeroed PROPSHEETPAGEW per tab of the page list (freed by
// the caller with pge_FreeMemory), with size, help flag, template, dialog
// procedure and title filled in, and the number of tabs; the titles made from
// the model live in the sheet's title strings. Null on failure.
PROPSHEETPAGEW *pge_BuildPropSheetPages(const PageLink *const *list, SheetState *sheet, INT length,
                                        INT *pageCount);
// The tab links of a sheet kind before a variant is chosen, and their number;
// null (count 0) for another kind.
const PageLink *const *pge_GetSheetTabs(INT sheetKind, INT *count);
// The name a page goes by in the command line: the tabs' names ("basic",
// "paper-source", "graphics", "advanced", "device-settings",
// "device-options"), the Basic tab's dialogs ("layout", "secure-print",
// "sample-print", "delayed-print", "box-print"), the device tab's dialogs
// ("font-substitution", "user-forms"), the Stamp tab ("stamp") with its
// dialogs ("new-stamp", "edit-stamp", "header-footer") and the other dialogs,
// null for a page that has none yet.
const WCHAR *pge_GetPageName(INT page);
// The Stamp tab's link with its dialogs (the editor's pages 18 and 19, the
// header-and-footer dialog 25); no sheet holds it, it opens in a sheet of its own.
const PageLink *pge_GetStampPageLink();
// The variant a tab link stands for when the sheet's model asks for it, or null.
const PageLink *pge_GetTabVariant(const PageLink *tab);
// The dialog procedure of a page whose own code comes later: the page engine's
// common steps for the page index and handler kind, with no rows.
INT_PTR pge_RunPlaceholderPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page,
                               WORD handlerKind);
// The dialog procedure of a page index of the page table: the page's own
// where its code has one, else the engine's common steps with the handler
// kind the table gives it; null outside 0 to 48 or for an index without a
// template.
DLGPROC pge_GetPageProcedure(INT page);

// ---- tooltips (pge_tooltip.cpp) ----

// A tooltip window of the owner (TTS_ALWAYSTIP); a width other than 0 wraps
// its tips there. Null when it cannot be made.
HWND pge_CreateTooltipWindow(HWND owner, INT maxTipWidth);
// Adds the owner's tool with a text (a string or MAKEINTRESOURCEW of a string
// of the resource module); 1, or 0 for a null text.
DWORD pge_AddTool(HWND owner, HWND tooltip, UINT_PTR toolId, UINT flags, LPCWSTR text);
// Gives the owner's tool a new text; 1, or 0 for a null text.
DWORD pge_UpdateToolText(HWND owner, HWND tooltip, UINT_PTR toolId, UINT flags, LPCWSTR text);
// Moves the owner's tool to a rectangle of the owner's client area; 1.
DWORD pge_SetToolRect(HWND owner, HWND tooltip, UINT_PTR toolId, UINT flags, const RECT *rect);

// ---- HTML Help (pge_help.cpp) ----

// Calls the HTML Help viewer's help function with the four arguments
// unchanged; the viewer is the server the registry names for its class, else
// "hhctrl.ocx", loaded once and kept; does nothing when none can be had.
void pge_LoadHtmlHelp(HWND owner, LPCWSTR path, UINT command, DWORD_PTR data);

// ---- context help (pge_help.cpp) ----

// How a help file is shown, by the extension after its last '.' (compared
// exactly, case included): HTML Help for ".chm", WinHelp for ".hlp", else none.
#define PGE_HELP_NONE 0
#define PGE_HELP_HTML 1
#define PGE_HELP_WINHELP 2
INT pge_GetHelpViewer(LPCWSTR path);
// A new copy (pge_FreeMemory) of the help file the printer's driver
// registers (DRIVER_INFO_3W.pHelpFile), or null when it has none.
WCHAR *pge_GetDriverHelpFile(HANDLE printer);
// Shows the help of a page for WM_NOTIFY PSN_HELP (the page's help id), WM_HELP
// (the help id its help pairs give the control) or WM_CONTEXTMENU (consumed,
// no help): through HTML Help for a ".chm" help file, WinHelp for ".hlp",
// nothing for any other name, page -4, a page without descriptor, help id 0 or
// a control without a pair. 1.
DWORD pge_ShowContextHelp(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page);
