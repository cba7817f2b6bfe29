// Page engine, dispatch: every page and sub-dialog procedure maps its window
// message through the message map to a slot, takes the slot's handler from
// the handler table of its handler kind (or one of its own for one slot) and
// lets pge_DispatchMessage run it with a fresh message context. The standard
// slot handlers initialise and bind the page, run activation, deactivation,
// apply and reset, route control messages to the row of the control, keep the
// labels and read-only states in step with the constraint states, show the
// sheet-open warnings and give context help.
#pragma once

#include "engine/pge.h"

// Palette messages as the window manager numbers them.
#ifndef WM_QUERYNEWPALETTE
#define WM_QUERYNEWPALETTE 0x030F
#endif
#ifndef WM_PALETTECHANGED
#define WM_PALETTECHANGED 0x0311
#endif

// Private messages and codes handed to the rows or sent to a page.
#ifndef PGE_MSG_REFRESH
#define PGE_MSG_REFRESH 2524        // the refresh pass after a change
#endif
#ifndef PGE_MSG_VALIDATE
#define PGE_MSG_VALIDATE 2526       // before a push-button action; the first objection ends it
#endif
#define PGE_MSG_RESET_NOTICE 2527   // before PSN_RESET
#define PGE_MSG_SHOW_WARNINGS 2528  // posted to a page window
#define PGE_MSG_PAGE_INDEX 2529     // lParam: INT * the page writes its index to
#define PGE_MSG_CONTROL_A 2530      // routed like WM_COMMAND by the control id in wParam
#define PGE_MSG_CONTROL_B 2531

// wParam of an activation run again after a refused deactivation: the
// display unit stays as it is.
#define PGE_RERUN_ACTIVATION ((WPARAM)(INT_PTR)-201)

// Slots of the message map and the handler tables.
#define PGE_SLOTS 26
#define PGE_LAST_SLOT 24
#define PGE_MAP_ROWS 25

// What every slot handler is handed besides the message.
struct PageCall {
    MessageContext *context;
    const ControlRow *rows;  // null for a page without rows
    INT count;
    WORD handlerKind;
};

// Slot handler: the answer is what the dialog procedure returns.
typedef INT_PTR (*SlotHandler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);

// {message, WM_NOTIFY code (low 16 bits), slot}.
struct MessageMapRow {
    WORD message;
    WORD code;
    WORD slot;
};

struct HandlerTable {
    SlotHandler slots[PGE_SLOTS];
};

// The 25 rows ended by a zero row.
extern const MessageMapRow MessageMap[PGE_MAP_ROWS + 1];
// Kind 1, 3 and 4; they differ only in slot 1.
extern const HandlerTable PageHandlers;
extern const HandlerTable DialogHandlers;
extern const HandlerTable ActiveDialogHandlers;

// ---- dispatch (pge_dispatch.cpp) ----

// 1 with the slot and its handler (null where the slot has none), 0 for a
// message or notification code the map does not hold or another handler kind.
INT pge_LookupHandler(UINT message, WPARAM wParam, LPARAM lParam, WORD handlerKind, SlotHandler *handler,
                      WORD *slot);
// Puts own into *handler when slot is the slot found; 0 when either slot is
// above 24, else 1.
INT pge_OverrideHandler(SlotHandler own, WORD slot, SlotHandler *handler, WORD found);
// Runs the handler with a new message context; its answer, 0 without one.
INT_PTR pge_DispatchMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, WORD handlerKind,
                            SlotHandler handler);
// The three steps of a page procedure with the standard tables.
INT_PTR pge_RunPageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, WORD handlerKind);

// ---- slot handlers ----
// Each checks its message and notification code and answers 1 for any other.

// WM_COMMAND, WM_DRAWITEM, WM_VKEYTOITEM, the scroll messages, 2530, 2531.
INT_PTR pge_OnControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
INT_PTR pge_OnInitPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
INT_PTR pge_OnInitDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
INT_PTR pge_OnInitDialogActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page,
                               PageCall *call);
INT_PTR pge_OnSetActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
INT_PTR pge_OnKillActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
INT_PTR pge_OnReset(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
INT_PTR pge_OnApply(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
// PSN_HELP, WM_HELP, WM_CONTEXTMENU.
INT_PTR pge_OnHelpMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
INT_PTR pge_OnMeasureItem(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
INT_PTR pge_OnEraseBackground(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page,
                              PageCall *call);
// WM_PAINT, WM_QUERYNEWPALETTE, WM_PALETTECHANGED.
INT_PTR pge_OnPaintBroadcast(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
INT_PTR pge_OnPageIndexQuery(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page,
                             PageCall *call);
INT_PTR pge_OnShowWarnings(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);

// ---- window init and activation (pge_activate.cpp) ----

// WM_INITDIALOG common to every kind: the session in DWLP_USER, the pending
// title, the tooltip window, the binding and the broadcast; its answer, 0 on
// failure.
INT pge_InitPageWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, SettingsSession *session,
                       MessageContext *context, const ControlRow **rows, INT *count, INT page, WORD handlerKind);
// The activation pass; 0.
INT pge_ActivatePage(MessageContext *context, HWND window, UINT message, WPARAM wParam, const NMHDR *header,
                     const ControlRow *rows, INT count);
// Asks the rows whether the page may be left; the rows' answer (1 keeps it).
INT pge_DeactivatePage(MessageContext *context, HWND window, UINT message, LPARAM lParam, const ControlRow *rows,
                       INT count);

// ---- apply and reset (pge_apply.cpp) ----

// Stores the settings (the sheet-wide part once per cycle), passes PSN_APPLY
// to the rows and unbinds the page; the rows' answer, 0 on failure.
INT pge_ApplyPage(MessageContext *context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                  const ControlRow *rows, INT count, WORD handlerKind);
// Restores the settings (once per cycle), passes the reset to the rows and
// unbinds the page.
void pge_ResetPage(MessageContext *context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                   const ControlRow *rows, INT count, WORD handlerKind);

// ---- labels and read-only pages (pge_labels.cpp) ----

// Label texts and states of the rows (refresh 1: only those the changed ids
// touch); 1, or 0 without window, SheetState or text buffer.
INT pge_UpdateLabels(MessageContext *context, const ControlRow *rows, INT count, INT refresh);
// Shows, hides, enables or disables a row's label for a state code.
void pge_ShowLabel(HWND label, const ControlRow *row, INT editable, SHORT state);
// Disables what a read-only sheet must not change.
void pge_ApplyReadOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
