// The Graphics tab of the document sheet (page 3: template 505, and 537 on
// monochrome devices) and the nested sheet of its three colour tabs: image
// adjustment (page 11), colour balance (page 26) with its swatch, and colour
// profiles (page 27) with the profile files chosen through open-file dialogs
// and checked before they are kept. Each page is a table of rows of the page
// engine; the handlers here refine the kinds' default handlers.
#pragma once

#include "engine/pge_dispatch.h"

// Page indexes.
#define GPH_PAGE_GRAPHICS 3
#define GPH_PAGE_IMAGE_ADJUST 11
#define GPH_PAGE_COLOR_BALANCE 26
#define GPH_PAGE_COLOR_PROFILES 27

// Dialog templates.
#define GPH_TEMPLATE_GRAPHICS 505
#define GPH_TEMPLATE_GRAPHICS_MONO 537
#define GPH_TEMPLATE_IMAGE_ADJUST 506
#define GPH_TEMPLATE_COLOR_BALANCE 512
#define GPH_TEMPLATE_COLOR_PROFILES 507

// Controls the handlers name.
#define GPH_ID_HINT 1092
#define GPH_ID_BALANCE_ON 1227
#define GPH_ID_SWATCH 2607
#define GPH_ID_GRAPHICS_PROFILE 1081
#define GPH_ID_IMAGE_PROFILE 1082

// Pseudo item of a row that shows no setting.
#define GPH_ITEM_NONE 0x9032u

// Settings only these pages name.
#define GPH_ITEM_HINT_OFF 4104u         // the hint of text 1092 is not shown
#define GPH_ITEM_MATCHING_SECOND 390u   // what list box 1224 edits with colour matching 2
#define GPH_ITEM_IMAGE_PROFILE_SAME 1305u  // images take the text-and-graphics profile
#define GPH_ITEM_BALANCE_ON 1315u       // the colour balance applies

// Resource strings.
#define GPH_STR_SHEET_TITLE 76
#define GPH_STR_NO_PROFILE 79
#define GPH_STR_SAME_PROFILE 80
#define GPH_STR_CAPTION 265
#define GPH_STR_PATH_TOO_LONG 380
#define GPH_STR_CANNOT_OPEN 381
#define GPH_STR_PROFILE_TITLE 386
#define GPH_STR_NOT_USABLE 388
#define GPH_STR_FILTER_NAME 467
#define GPH_STR_FILTER_PATTERN 468
#define GPH_STR_DEFAULT_EXTENSION 469
#define GPH_STR_INITIAL_DIRECTORY 470

// ANSI bytes of a profile path the dialogs take, and the room of the stored path.
#define GPH_PROFILE_PATH_BYTES 128
#define GPH_PROFILE_SETTING_BYTES 258

// The swatch: three rows of seven cells.
#define GPH_SWATCH_ROWS 3
#define GPH_SWATCH_CELLS 7
#define GPH_SWATCH_CHANNELS 4

// ---- descriptors the sheet's page lists name ----

extern PageDescriptor gph_GraphicsPage;      // page 3, template 505
extern PageDescriptor gph_GraphicsMonoPage;  // page 3, template 537
extern PageDescriptor gph_ImageAdjustPage;   // page 11
extern PageDescriptor gph_ColorBalancePage;  // page 26
extern PageDescriptor gph_ColorProfilePage;  // page 27

// ---- procedures ----

INT_PTR CALLBACK gph_GraphicsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK gph_ImageAdjustDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK gph_ColorBalanceDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK gph_ColorProfileDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The procedure of a tab of the colour sheet: the right-to-left layout at
// WM_INITDIALOG where the interface reads so, then the engine's dialog steps
// over the session its page record carries.
INT_PTR gph_RunColourTab(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page);

// ---- row handlers of the tab (gph_graphics.cpp) ----

// The number a setting of the context's settings holds, widened; 1, or 0 when
// it cannot be read.
INT gph_ReadSetting(MessageContext *context, WORD item, INT *value);
// Asks for the page to be shown again with what the settings of ids hold now
// (row: the row that changed them, may be null).
void gph_RequestRefresh(MessageContext *context, const ControlRow *row, const WORD *ids, INT count);

INT_PTR gph_SelectListItem(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRow *row, const void *kindData);
INT_PTR gph_SelectEntryText(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData);
INT_PTR gph_ShowHintText(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRow *row, const void *kindData);
INT_PTR gph_RestoreDefaults(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData);
INT_PTR gph_SelectAdjustItem(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);

// ---- colour balance (gph_balance.cpp) ----

INT_PTR gph_SelectBalanceItem(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR gph_PaintColorSwatch(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
// The level (1 to 7) of a swatch row in a tone value: the position of the
// first of the row's seven level bits that is set, 0 when none is.
INT gph_SwatchLevel(DWORD value, INT row);

// ---- colour profiles (gph_profiles.cpp) ----

INT_PTR gph_GraphicsProfileCombo(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData);
INT_PTR gph_ImageProfileCombo(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR gph_ProfileLabelHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData);
INT_PTR gph_ProfileDefaultsButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData);
// Checks of the two open-file dialogs: 1 the chosen profile is kept in the
// settings (and the page refreshed), 0 refused after its message (the dialog
// asks again).
INT gph_AcceptGraphicsProfile(MessageContext *context, LPCWSTR path, WORD nameOffset, WORD extensionOffset);
INT gph_AcceptImageProfile(MessageContext *context, LPCWSTR path, WORD nameOffset, WORD extensionOffset);
// 1 when the profile file can be used for printing; 0 after the message that
// says why not (caption 265, warning icon): 381 and the file's name when it
// cannot be opened, its path does not convert to the ANSI code page exactly
// or needs more than 128 bytes there; 388 for any other fault.
INT gph_CheckProfileFile(HWND owner, HMODULE resources, LPCWSTR path);
// Message 381, a line feed and the file's name.
void gph_ShowProfileOpenError(HWND owner, HMODULE resources, LPCWSTR fileName);
