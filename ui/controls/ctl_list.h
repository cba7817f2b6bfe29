// List boxes and combo boxes (kinds 2 and 1): one body serves both, picking its
// window messages from a table by an index (0 list box, 1 combo box). It fills
// the control from the settings, either with the options of the row's current
// item (a single-item list) or with one line per item of the row showing its
// current option (a multi-item list); draws the entries with state icons, toggle
// icons, colour swatches or a page's own callback; and turns a selection, a
// double click or a key into a value change. An editable combo box checks its
// typed text as an edit field does.
#pragma once

#include <windows.h>

#include "controls/ctl.h"

struct ListSpec;

// A page's own fill (draw null) or draw (draw the entry to paint) of a list
// row; the list-or-combo index says which messages the control takes; 1 done.
typedef INT (*ListCallback)(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT index,
                            const DRAWITEMSTRUCT *draw);
// A page's own painter of an entry's text, called after the entry's background
// and icons are drawn with its colours set; x and y are where the text would
// start. 1 drawn.
typedef INT (*ListTextPainter)(MessageContext *context, const ControlRow *row, const DRAWITEMSTRUCT *draw, INT index,
                               INT x, INT y);
// The resource id of the second icon of an entry (0 = none).
typedef INT (*ListIconCallback)(DWORD controlId, const OptionEntry *entry, DocumentSettings *document,
                                DeviceSettings *device);

// Layouts of ListSpec.mode.
#define CTL_LIST_SINGLE 1  // the options of the row's current item
#define CTL_LIST_MULTI 2   // one line per item of the row
// ListSpec.columns bits: the item's name, then after a tab its current option.
#define CTL_COLUMN_NAME 0x01u
#define CTL_COLUMN_VALUE 0x02u

// ListSpec.flags bits.
#define CTL_LIST_CYCLE 0x0001u        // a double click moves a line's item to its next option
#define CTL_LIST_TOGGLE 0x0002u       // two-valued entries with icons 253/252; a commit inverts the value
#define CTL_LIST_STATE_ICONS 0x0004u  // entries carry the icon of their constraint state
#define CTL_LIST_EDITABLE 0x0008u     // a combo box whose edit part follows the edit record
#define CTL_LIST_OWN_FILL 0x0010u     // the callback fills the control
#define CTL_LIST_OWN_DRAW 0x0020u     // the callback draws the entries
#define CTL_LIST_KEEP_ON_REFRESH 0x0040u  // another control's refresh does not rebuild a list box
#define CTL_LIST_IN_PLACE 0x0080u     // multi-item lines are replaced where they stand
#define CTL_LIST_SWATCH 0x0100u       // entries carry a colour swatch
#define CTL_LIST_SECOND_ICON 0x0200u  // entries are indented and carry the icon callback's icon

// Kind data of list and combo rows.
struct ListSpec {
    SHORT mode;         // CTL_LIST_SINGLE or CTL_LIST_MULTI
    BYTE columns;       // CTL_COLUMN_* (both: the tab stop is set)
    BYTE reserved;
    WORD tabStop;       // dialog units, for two-column lines
    WORD flags;         // CTL_LIST_*
    const EditSpec *edit;          // the edit part (CTL_LIST_EDITABLE)
    ListCallback callback;         // fill (CTL_LIST_OWN_FILL) or draw (CTL_LIST_OWN_DRAW)
    ListIconCallback iconCallback; // CTL_LIST_SECOND_ICON
};

// Indexes of the message table.
#define CTL_LISTBOX 0
#define CTL_COMBOBOX 1

// The messages, notifications, error answers and sorting style of one control class.
struct ListMessages {
    UINT selectString, add, setItemData, getItemData, getText, getCurSel, getTextLength, reset, setCurSel,
        setTabStops;     // 0: the class has none
    WORD selectionNotification;
    WORD rebuildNotification;  // 0: none
    UINT deleteString, insert;
    LRESULT error, errorSpace;
    DWORD sortStyle;
};
extern const ListMessages ctl_ListMessages[2];

// Resource ids of the entries' icons, and of the texts of multi-item lists.
#define CTL_ICON_CONFLICT 859  // states 2, 10, 11, 12, 13
#define CTL_ICON_QUESTION 384  // states 3, 5
#define CTL_ICON_OFF 252
#define CTL_ICON_ON 253
#define CTL_STR_NO_LINES 391     // the only line of a list without items (at most 256 characters)
#define CTL_STR_UNAVAILABLE 5157 // the value of an item in state 15 (at most 20 characters)

// Entry heights at 96 dpi: plain lines and lines of controls with option pictures.
#define CTL_ITEM_HEIGHT 15
#define CTL_PICTURE_ITEM_HEIGHT 26
// Room of the text an entry is drawn with; longer entries are drawn cut.
#define CTL_DRAW_TEXT_CHARS 128

// ---- handlers (ctl_list.cpp) ----

// ctl_ComboHandler and ctl_ListHandler, the default handlers of kinds 1 and 2,
// and ctl_ListOrComboHandler, their body with the message table's index, are
// declared with the kind table in ctl.h.

// ---- fill (ctl_list_fill.cpp) ----

// Fills the control (clear: rebuild it; forced: the activation's fill, which
// never replaces lines in place); 1 done, 0 when a fill failed.
INT ctl_FillList(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT index, INT clear,
                 INT forced);
// Recomputes the constraint state of every option of the row's current item;
// 1, or 0 when an evaluation failed.
INT ctl_CheckAllOptions(MessageContext *context, const ControlRow *row);
// The item data of an option's entry (an icon of the image cache or a swatch
// colour); 1 with it, 0 when the entry carries none.
INT ctl_SetEntryIcon(MessageContext *context, const ListSpec *listing, WORD item, INT option, ULONG_PTR *data);
// A new text (GlobalFree) of an option text up to its last carriage return;
// null when out of memory.
WCHAR *ctl_CopyEntryText(const WCHAR *text);

// ---- image cache (ctl_list_fill.cpp) ----

// Loads icons 859, 384, 252 and 253 of the resource module into control-data
// list 2 of the page's session; 1, or 0 when one could not be loaded.
INT ctl_LoadImageCache(HWND page);
// Drops them; 1.
INT ctl_FreeImageCache(HWND page);
// The cached icon, null when it is not loaded.
HICON ctl_GetCachedIcon(HWND page, INT iconId);

// ---- drawing and measuring (ctl_list_draw.cpp) ----

// Draws one entry of a list or combo row for WM_DRAWITEM, its text by painter
// when one is given; 1 drawn, 0 nothing to draw.
INT ctl_DrawListEntry(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT index,
                      const DRAWITEMSTRUCT *draw, ListTextPainter painter = nullptr);
// The option entry of the row's current item whose text (up to its last
// carriage return) is a single-item line's text, or null.
const OptionEntry *ctl_GetLineEntry(HWND page, const ControlRow *row, LPCWSTR text);
// Draws an entry's text of text (at most CTL_DRAW_TEXT_CHARS - 1 characters shown),
// its item data and the second icon; 1.
INT ctl_DrawListItem(const DRAWITEMSTRUCT *draw, const ListSpec *listing, INT index, LPCWSTR text, HICON secondIcon);
// The height of a list or combo entry of the control on the page's device.
INT ctl_GetItemHeight(HWND page, INT controlId);

