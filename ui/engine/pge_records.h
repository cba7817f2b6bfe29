// Records of the page engine: the settings session of a sheet or sub-dialog,
// the sheet's state, the page cache with its page table, the static page,
// dialog and row records, the bindings of controls to value slots, the cached
// option lists, the constraint states of items and the context of one
// dispatched message. The operations on them are declared in pge.h.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <compstui.h>
#include <prsht.h>

#include <cstddef>

#include "cst.h"
#include "ddd_session.h"
#include "itm.h"
#include "itm_option.h"

struct KeyedList;
struct ControlRow;
struct MessageContext;
struct PageDescriptor;
struct SheetState;

// Records of later parts of the sheet, held by the SheetState as pointers.
struct WarningPair;
struct FavoritesState;
struct PrinterTipRecord;
struct SummaryIconRecord;
struct FontSubstState;
struct UserFormEntry;
struct ColorSampleRecord;

// Page table size and the page index of a dialog without a slot.
#define PGE_PAGE_SLOTS 49
#define PGE_NO_PAGE (-4)
// -3 stands for "none" in every table (string ids, label ids, lists); as a
// control id it names the page itself.
#define PGE_NONE (-3)
#define PGE_PAGE_CONTROL ((DWORD)-3)
// Current item index of a binding before the selection pass sets one.
#define PGE_NO_INDEX (-6)
// Pseudo items from here on name a button, group or picture, never a setting.
#define PGE_PSEUDO_ITEM 0x9000u

// Text room of the sheet's fields, terminators included.
#define PGE_HELP_PATH_CHARS 260
#define PGE_TIP_TEXT_CHARS 128

// Handler kinds of a page.
#define PGE_HANDLER_PAGE 1      // property page of a sheet
#define PGE_HANDLER_DIALOG 3    // modal dialog whose own code runs the activation
#define PGE_HANDLER_ACTIVATE 4  // modal dialog activated right after WM_INITDIALOG

// Sheet modes.
#define PGE_SHEET_USER_DEFAULT 17  // document sheet opened with DM_USER_DEFAULT
#define PGE_SHEET_DOCUMENT 33      // other document sheets
#define PGE_SHEET_DEVICE 18        // printer-properties sheet

// Units of lengths shown.
#define PGE_UNIT_MM 0
#define PGE_UNIT_INCH 1

// Control kinds of a row.
#define PGE_KIND_NONE 0
#define PGE_KIND_COMBO 1
#define PGE_KIND_LIST 2
#define PGE_KIND_CUSTOM 3
#define PGE_KIND_EDIT 4
#define PGE_KIND_RADIO 5
#define PGE_KIND_BUTTON 6
#define PGE_KIND_CHECK 7
#define PGE_KIND_SCROLL 8
#define PGE_KIND_UPDOWN 9
#define PGE_KIND_TEXT 10
#define PGE_KIND_ENTRY_TEXT 11
#define PGE_KIND_TRACKBAR 12
#define PGE_KIND_ICON 13
#define PGE_KIND_STATE 14

// Pass mask bits of a row item; 0 = loaded only.
#define PGE_PASS_ACTIVATE 0x1u
#define PGE_PASS_REFRESH 0x2u

// RowFlags bits.
#define PGE_ROW_KEEP_READONLY 0x1u    // stays enabled with its label on a read-only sheet
#define PGE_ROW_NO_DEFAULTS 0x2u      // left out when a page is reset to defaults
#define PGE_ROW_LABEL_FOLLOWS 0x4u    // on a read-only sheet the label takes its control's state

// State codes of items and options, as the constraint engine answers them.
#define PGE_STATE_SELECTABLE 0
#define PGE_STATE_DISABLED 1
#define PGE_STATE_HIDDEN 6
#define PGE_STATE_LABEL_DISABLED 15

// One copy of a sheet's settings; valid when both blocks are present.
struct SettingsCopy {
    DocumentSettings *document;  // 5364 bytes, carried by device sheets too
    DeviceSettings *device;      // 4492 bytes
    DWORD tmbLength;             // bytes of the TMBINFO data
    BYTE *tmbData;               // null when there is none
};

// The bindings of a session: ControlBindings keyed by (control id, page
// window) and ItemStates keyed by setting id.
struct BindingPair {
    KeyedList *bindings;
    KeyedList *states;
};

#define PGE_CONTROL_DATA_LISTS 3

// One per open sheet and sub-dialog; it sits in the DWLP_USER slot of every
// page and dialog window that works on it.
struct SettingsSession {
    SheetState *sheet;      // shared by the sheet and its sub-dialogs
    SettingsCopy current;   // what the controls show and change
    SettingsCopy initial;   // as the session was made
    SettingsCopy applied;   // empty until the first apply commits one
    HWND owner;             // the sheet frame, or the page that opened a sub-dialog
    KeyedList *controlData[PGE_CONTROL_DATA_LISTS];  // ControlDataRecords by (control id, window)
    BindingPair *bindingPair;
};

// 49 descriptor pointers by page index; null where no page is.
struct PageTable {
    PageDescriptor *pages[PGE_PAGE_SLOTS];
};

// Per sheet: the page table and the OptionListRefs by setting id that every
// page and sub-dialog of the sheet shares.
struct PageCache {
    PageTable *table;
    KeyedList *optionLists;
};

// A shown picture control's off-screen copy, one node per control.
struct ControlSnapshot {
    INT controlId;
    HDC memoryDc;
    HBITMAP bitmap;  // selected into memoryDc
    INT refreshPending;
    INT refreshed;
    ControlSnapshot *next;
};

// The state of one open sheet (zero-filled when made).
struct SheetState {
    WCHAR *printerName;               // copy of PRINTER_INFO_2's name
    HANDLE printer;
    ModelSession *model;              // open for the whole sheet
    PFNCOMPROPSHEET pfnComPropSheet;
    HANDLE hComPropSheet;
    HPROPSHEETPAGE *pageHandles;      // the handles of the added tabs
    INT pageHandleCount;
    INT applied;                      // 1 after the sheet reported OK
    INT editable;                     // 1 the user may change settings, 0 read-only
    WarningPair *warnings;            // sheet-open warnings
    INT choiceGuard;                  // 1 while a user choice is being resolved
    WCHAR *portName;                  // from PRINTER_INFO_2, loaded once
    WORD sheetMode;                   // PGE_SHEET_*
    WCHAR *machineSource;             // copy of the model's header string 30
    CapabilitySet modelOptions;       // 64 bits from the model description
    WORD displayUnit;                 // PGE_UNIT_*
    WORD localeUnit;
    INT edited;                       // set by some pages on WM_COMMAND
    WCHAR helpPath[PGE_HELP_PATH_CHARS];
    INT applyDone;                    // the sheet-wide part of apply or reset ran
    INT warningsShown;
    PageCache *pageCache;
    FavoritesState *favorites;
    INT currentPage;                  // page index of the active page
    ControlSnapshot *snapshots;
    PrinterTipRecord *pictureTips;
    WORD titleId;
    WORD pendingTitle;                // item whose name captions the next dialog
    WCHAR **titleStrings;             // zero-ended, one per tab
    HWND pageTooltip;                 // tooltip window of property pages
    HWND dialogTooltip;               // tooltip window of dialogs
    WCHAR tipText[PGE_TIP_TEXT_CHARS];
    SummaryIconRecord *summaryIcons;
    WORD restrictions;                // 0x0001: header-and-footer lock
    FontSubstState *fontSubst;        // font substitution dialog, while it is open
    UserFormEntry *userForms;         // user-defined forms dialog, while it is open
    DWORD userIdLimit;                // length limit of the panel's user id, 0 until first worked out
    void *extraBlock;                 // last extra block, freed with the state
    ColorSampleRecord *colorSample;   // image-adjustment sample, while its page is active
    WNDPROC staticProc;               // the static controls' own procedure, from the first subclassed
    WNDPROC pictureProc;              // the procedure every picture control of the sheet is given
};

// {setting id, pass mask} of a row.
struct RowItem {
    WORD item;
    WORD passMask;  // PGE_PASS_*
};

// Bits of a row: PGE_ROW_*.
typedef DWORD RowFlags;

// Row handler: does its part and calls the default handler of its kind (held
// by the context); 0 means done or no objection.
typedef INT_PTR (*RowHandler)(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);

// One control of a page tied to one or more setting items.
struct ControlRow {
    DWORD controlId;         // PGE_PAGE_CONTROL = the page itself
    INT itemCount;           // 0 = no items
    const RowItem *items;
    SHORT kind;              // PGE_KIND_*
    RowHandler handler;      // null = the kind's default handler
    const void *kindData;
    INT labelId;             // PGE_NONE = no label
    INT labelMnemonicId;     // PGE_NONE = none
    const RowFlags *flags;   // null = none
};

// A page: its rows, help and the flag that asks for binding again.
struct PageDescriptor {
    const ControlRow *rows;
    WORD rowCount;
    DWORD helpId;               // 9999 on every tab
    const INT *helpPairs;       // {control id, help id} pairs ended by control id 0
    const INT *extraControls;   // disabled with the page when read-only; ended by -3
    DWORD rebind;               // 1 after an apply: the next activation binds again
};

struct DialogDescriptor;

// {page index, page, dialog}: only tabs carry a dialog descriptor.
struct PageLink {
    INT pageIndex;
    PageDescriptor *page;
    const DialogDescriptor *dialog;
};

// Sub-dialog form of a dialog descriptor (reached from a push button's kind data).
struct SubDialogDescriptor {
    WORD templateId;     // dialog resource of the resource module
    DLGPROC procedure;
    INT tabNumber;       // page index
    INT titleStringId;   // PGE_NONE = none
    WORD titleItemId;    // 0 = none; else the item's name is the caption
};

// Tab form: the same first fields followed by the tab's sub-dialogs.
struct DialogDescriptor {
    WORD templateId;
    DLGPROC procedure;
    INT tabNumber;
    INT titleStringId;
    WORD titleItemId;
    const PageLink *const *subDialogs;
    WORD subDialogCount;
};
static_assert(offsetof(DialogDescriptor, titleItemId) == offsetof(SubDialogDescriptor, titleItemId),
              "both forms share their first fields");

// What the page table says of one page index (all 0 where no page is).
struct PageInfo {
    INT page;
    WORD templateId;
    WORD altTemplateId;   // monochrome devices' template, 0 = none
    WORD handlerKind;     // PGE_HANDLER_*
    WORD rowCount;
    WORD altRowCount;     // rows of the alternative template
    DWORD helpId;
};

// {setting id, value type, size, value}; a string or font points into the
// session's settings blocks and is never freed through the record.
struct ValueRecord {
    WORD item;
    WORD type;
    DWORD size;
    ValueSlot value;
};
static_assert(sizeof(ValueRecord) == 16);

// One item of a binding: option index (-1 = the value is not among the
// options) and the value.
struct BindingSlot {
    INT optionIndex;
    ValueRecord value;
};

// One per control and page window.
struct ControlBinding {
    INT controlId;
    INT currentIndex;    // PGE_NO_INDEX = none
    INT slotCount;       // the row's item count
    BindingSlot *slots;  // one per item, in the same block
};

// A cached option list and the bindings that hold it.
struct OptionListRef {
    WORD item;
    OptionList *list;
    INT refs;
};

// Constraint state of one setting in a session: the whole item's result and
// one per option (the state code is the result code).
struct ItemStates {
    WORD item;
    INT optionCount;
    ConstraintResult *whole;
    ConstraintResult **options;  // optionCount results
    INT refs;                    // bindings that hold the states
};

// Kind data of a text row (kind 10): mode 1 the option's text, 2 the resource
// string stringId, 3 no text.
struct TextSpec {
    SHORT mode;
    INT stringId;
    INT reserved[2];
};
static_assert(sizeof(TextSpec) == 16);

// Node data of the control data lists.
struct ControlDataRecord {
    INT controlId;
    void *data;
};

// Made for every dispatched message and freed after it.
struct MessageContext {
    INT message;                     // served, or handed to the rows by a broadcast
    INT actionResult;                // of the last push-button action
    HWND window;                     // page window
    HWND owner;                      // sheet frame, or the session's owner for dialogs
    INT editable;                    // copied from the SheetState
    INT pageIndex;
    INT refresh;                     // a handler asks for a refresh after it returns
    WORD *changedIds;                // zero-ended, owned by the context
    RowHandler defaultHandler;       // of the kind of the row being served
    const ControlRow *refreshSource; // the row whose change caused the refresh
    INT actionKind;                  // push-button action in progress, 0 none
    ModelSession *model;
    DocumentSettings *document;      // the session's current copy
    DeviceSettings *device;
    WORD handlerKind;
};
