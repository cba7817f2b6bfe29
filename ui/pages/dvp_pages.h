// Pages of the printer-properties sheet: the device settings tab in its two
// variants (page 5, and page 46 with the authentication panel, page 47, for
// models with option 0x2000000), the user-defined forms dialog (page 24) that
// its button 1065 opens, the font substitution dialog (page 23) and the device
// options tab (page 6). Each is a
// table-driven page of the page engine: the descriptors here are the ones the
// sheet's page lists name, with the row handlers that refine the kinds'
// default handlers.
#pragma once

#include "engine/pge_dispatch.h"

#include "utl.h"

// Page indexes.
#define DVP_PAGE_DEVICE 5
#define DVP_PAGE_DEVICE_AUTH 46
#define DVP_PAGE_AUTH_PANEL 47
#define DVP_PAGE_FONT_SUBST 23
#define DVP_PAGE_USER_FORMS 24
#define DVP_PAGE_DEVICE_OPTIONS 6

// Dialog templates.
#define DVP_TEMPLATE_DEVICE 501
#define DVP_TEMPLATE_DEVICE_AUTH 3580
#define DVP_TEMPLATE_FONT_SUBST 513
#define DVP_TEMPLATE_USER_FORMS 514
#define DVP_TEMPLATE_DEVICE_OPTIONS 503

// Model options the tab tests.
#define DVP_OPTION_AUTH_TAB 0x2000000u   // the variant tab with the panel
#define DVP_OPTION_LOGON_NAME 0x1000000u // selector value 0 shows the logon name

// Controls of the tabs and the panel.
#define DVP_ID_ACCOUNT_MODE 3474
#define DVP_ID_SELECTOR 1061
#define DVP_ID_LOCK 1063
#define DVP_ID_FONT_BUTTON 1064  // hidden: nothing opens the font dialog from the tab
#define DVP_ID_FORMS_BUTTON 1065
#define DVP_ID_RESET_BUTTON 1090
#define DVP_ID_USER_ID 1343
#define DVP_ID_USER_ID_LABEL 1299
#define DVP_ID_PANEL_DEFAULTS 3533

// Controls of the forms dialog.
#define DVP_ID_FORM_LIST 1286
#define DVP_ID_FORM_WIDTH 1010
#define DVP_ID_FORM_WIDTH_SPIN 1029
#define DVP_ID_FORM_HEIGHT 1011
#define DVP_ID_FORM_HEIGHT_SPIN 1030
#define DVP_ID_FORM_MM 1565
#define DVP_ID_FORM_INCH 1566
#define DVP_ID_FORM_NAME_CHECK 1014
#define DVP_ID_FORM_NAME_LABEL 1274
#define DVP_ID_FORM_NAME 1204
#define DVP_ID_FORM_DEFAULTS 1304
#define DVP_ID_FORM_OK 1306
#define DVP_ID_FORM_CANCEL 1305
#define DVP_ID_FORM_WIDTH_RANGE 1275
#define DVP_ID_FORM_HEIGHT_RANGE 1276
#define DVP_ID_FORM_WIDTH_UNIT 1278
#define DVP_ID_FORM_HEIGHT_UNIT 1279

// Controls of the font substitution dialog.
#define DVP_ID_FACE_LIST 1223
#define DVP_ID_DEVICE_FONTS 1268
#define DVP_ID_FONT_OK 1307
#define DVP_ID_FONT_CANCEL 1308
#define DVP_ID_FONT_DEFAULTS 1309
#define DVP_ID_FONT_COLUMN 1318  // its width places the list's second column

// Pseudo items of the panel's edit: the logon name (shows a text, stores
// nothing) and the rows' entry for no item.
#define DVP_ITEM_LOGON_NAME 0x9017u
#define DVP_ITEM_NONE 0x9032u

// Slots of the forms dialog, their name length (ANSI bytes) and the size a
// form that cannot be read takes (0.1 mm).
#define DVP_FORM_SLOTS 20
#define DVP_FORM_NAME_BYTES 14
#define DVP_FORM_DEFAULT_WIDTH 2100
#define DVP_FORM_DEFAULT_HEIGHT 2970

// Length limit of the user id at start, and the room the logon text takes.
#define DVP_USER_ID_CHARS 31
#define DVP_NAME_CHARS 260

// One slot of the forms dialog, chained; the first also holds the dialog's
// state. Lengths in 0.1 mm.
struct UserFormEntry {
    WCHAR formName[32];     // the core's user-defined name of the slot
    WORD paperCode;         // the slot's size-range paper, 0 when the model has fewer
    WORD width;
    WORD height;
    WORD readWidth;         // the size read from the spooler at opening
    WORD readHeight;
    WORD added;             // 1 while OK has added the slot's form to the spooler
    WCHAR displayName[33];
    UserFormEntry *next;
    // first entry only
    DWORD minWidth, maxWidth, minHeight, maxHeight;
    WORD thumb[2];          // last positions of the width and height up-downs
    WORD suppress;          // 1: the next validation on leaving an edit is skipped
    WORD unit;              // PGE_UNIT_MM or PGE_UNIT_INCH
    INT writePermission;    // 1 when the machine key takes a test value
    WCHAR shown[2][32];     // what the width and height edits last showed: an unchanged text is not stored
};

// The font substitution dialog's state: the core's face list (its derived
// blocks hold each face's chosen index and the device font names), the pair
// list being edited and the model's device font names.
struct FontSubstState {
    FontFaceList *faces;    // derived[0]: INT chosen index per face; derived[1]: the names below
    LPWSTR pairs;           // the current pair list (GlobalFree)
    WCHAR (*deviceFonts)[33];
    INT deviceFontCount;
    HDC dc;                 // the working device context while faces are enumerated
    DWORD goOn;             // 0 once storing a face failed
};

// ---- descriptors the sheet's page lists name ----

extern PageDescriptor dvp_DeviceSettingsPage;     // page 5
extern PageDescriptor dvp_DeviceSettingsExPage;   // page 46
extern PageDescriptor dvp_AuthPanelPage;          // page 47
extern PageDescriptor dvp_FontSubstPage;          // page 23
extern PageDescriptor dvp_UserFormsPage;          // page 24
extern PageDescriptor dvp_DeviceOptionsPage;      // page 6
// The sub-dialog descriptions of the forms and the font substitution dialog,
// and the button action that opens the font substitution dialog (no row of
// the tab uses it: its button 1064 stays hidden).
extern const SubDialogDescriptor dvp_UserFormsDialog;
extern const SubDialogDescriptor dvp_FontSubstDialog;
struct ButtonAction;
extern const ButtonAction dvp_FontSubstAction;

// ---- device settings tab and panel (dvp_device.cpp) ----

INT_PTR CALLBACK dvp_DeviceSettingsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK dvp_DeviceSettingsExPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR dvp_AccountSelectorRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                      const ControlRow *row, const void *kindData);
INT_PTR dvp_PanelSelectorRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                    const ControlRow *row, const void *kindData);
INT_PTR dvp_UserIdEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR dvp_ResetAccountButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                      const ControlRow *row, const void *kindData);
INT_PTR dvp_UpdateAuthPanel(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData);
// Writes the logon text of the panel's edit into output (limit + 1 characters
// at least): the user name alone or "user\computer", each replaced by
// "UnknownUser" or "UnknownHost" when it cannot be had or the filter refuses
// it, cut to limit ANSI bytes; 1, or 0 with output empty.
INT dvp_FillLoginUserName(INT limit, const UINT *singleRanges, const UINT *doubleRanges, DWORD flags,
                          INT userOnly, LPWSTR output);
// 1 when the user must type a user id (the prompt switch of the account mode
// is 0) and the edit is empty; 0 otherwise or on a failed read.
INT dvp_UserIdMissing(MessageContext *context);

// ---- the sub-dialogs' common steps (dvp_dialog.cpp) ----

// The procedure of a sub-dialog of the tab: the engine's kind-4 steps with
// its own WM_INITDIALOG handler; Escape frees its state and ends it.
INT_PTR dvp_RunSubDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, SlotHandler init);
// A button that ends the dialog with its id after freeing the dialog's state; 0, 1 for other messages.
INT_PTR dvp_CloseSubDialog(MessageContext *context, UINT message, WPARAM wParam, const ControlRow *row);
// Frees the forms chain and the font substitution state of the window's sheet.
void dvp_FreeDialogState(HWND window);

// ---- user-defined forms (dvp_forms.cpp) ----

INT_PTR CALLBACK dvp_UserFormsDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A length text in display units (0.1 mm, or 0.01 inch), -1 when it does not parse.
INT dvp_ParseFormLength(LPCWSTR text, INT unit);
// The chain of the twenty slots for a sheet; null when it cannot be completed
// (nothing is left behind). Freed with dvp_FreeUserForms.
UserFormEntry *dvp_LoadUserForms(SheetState *sheet, const DeviceSettings *device);
void dvp_FreeUserForms(UserFormEntry **chain);

// ---- font substitution (dvp_fontsub.cpp) ----

INT_PTR CALLBACK dvp_FontSubstDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Frees the state and clears the pointer.
void dvp_FreeFontSubstState(FontSubstState **state);

// ---- device options tab (dvp_options.cpp) ----

// Custom media values 13 to 17 name the items 6401 to 6405 that hold their names.
#define DVP_FIRST_CUSTOM_MEDIA 13
#define DVP_LAST_CUSTOM_MEDIA 17
#define DVP_FIRST_CUSTOM_MEDIA_ITEM 6401

// 1 with the name item in *item when value is a custom media value, else 0 (*item untouched).
INT dvp_CustomMediaItem(INT value, WORD *item);

// Controls of the device options tab.
#define DVP_ID_OPTION_LIST 1046
#define DVP_ID_OPTION_VALUE 3742
#define DVP_ID_TRAY_LIST 1739
#define DVP_ID_TRAY_PAPER 1743
#define DVP_ID_TRAY_ORIENTATION 1744
#define DVP_ID_TRAY_MEDIA 1741
#define DVP_ID_MEDIA_NAME 1752
#define DVP_ID_MEDIA_NAME_LABEL 1748
#define DVP_ID_QUERY_BUTTON 1749
#define DVP_ID_QUERY_STATE 1738
#define DVP_ID_ADDRESS 1750

// Items of the tab: the tray shown (a tray key), the printer's network
// address of the last query, the query button's pseudo item, and the option
// whose value 0 makes page defaults choose tray 4.
#define DVP_ITEM_TRAY_SHOWN 8208u
#define DVP_ITEM_NETWORK_ADDRESS 8209u
#define DVP_ITEM_QUERY_BUTTON 0x901Fu
#define DVP_ITEM_DEFAULTS_OPTION 4360u
#define DVP_DEFAULTS_TRAY 4

// The paper size the combo offers only while the tray holds it.
#define DVP_PAPER_ONLY_HELD 275

// The twenty user-defined papers: their paper code and the items of their
// width, height (0.1 mm) and name.
struct UserPaperRow {
    WORD paperCode;
    WORD widthItem;
    WORD heightItem;
    WORD nameItem;
};
static_assert(sizeof(UserPaperRow) == 8, "four 16-bit fields");
#define DVP_USER_PAPERS 20
extern const UserPaperRow UserPaperTable[DVP_USER_PAPERS];

INT_PTR CALLBACK dvp_DeviceOptionsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR dvp_OptionValueRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData);
INT_PTR dvp_TraySelectorRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                   const ControlRow *row, const void *kindData);
INT_PTR dvp_TrayMediaRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData);
INT_PTR dvp_CustomMediaNameRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                      const ControlRow *row, const void *kindData);
INT_PTR dvp_QueryDeviceButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR dvp_NetworkAddressRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                     const ControlRow *row, const void *kindData);
INT_PTR dvp_OptionsResetButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                      const ControlRow *row, const void *kindData);

// With *index 0 and no outputs: *index becomes the count 20, answer 1. For an
// index 1 to 20: the row's paper code, width, height and name (pointing into
// the settings); 1, or 0 for another index or an item that cannot be read.
INT dvp_GetUserPaper(WORD *index, DeviceSettings *device, WORD *paperCode, WORD *width, WORD *height,
                     const WCHAR **name);
// 1 when the zero-ended id list names an installable option, a tray item or a
// custom media name; 0 otherwise and for a null list.
INT dvp_ListTouchesDeviceItems(const WORD *changed);
