// The paper-margins dialog (page 28): four margins for each paper of the
// model, kept in a working table while the dialog is open and stored on OK
// per user or per printer.
#pragma once

#include "engine/pge_dispatch.h"

#include "sto_margin.h"

// One paper of the working table: its id and its margins in the dialog's
// edge order (settings 1825, 1827, 1826, 1828).
struct MarginRow {
    WORD paperId;
    LONG margins[4];
};
static_assert(sizeof(MarginRow) == 20, "a working row as the dialog keeps it");

// A paper of the model description with its own margins, in the dialog's order.
struct ModelMarginRow {
    WORD paperId;
    MarginSet margins;
};

// The dialog's working record, from WM_INITDIALOG to apply or cancel (made by
// pap_LoadPaperMargins, freed by pap_FreeMarginWork).
struct MarginWork {
    INT reset;       // the defaults button was used: the next save replaces the whole store
    INT minimum[4];  // every edge shares setting 1825's range
    INT maximum[4];
    MarginSet defaults;  // the core's defaults in the dialog's order
    MarginSet zeros;
    SHORT orientation;  // setting 7 at load: the order kind of every conversion
    INT modelCount;
    ModelMarginRow *modelRows;
    INT rowCount;  // the options of setting 1824
    MarginRow *rows;
    WCHAR *keyPrefix;  // model header string 30: the key that seeds the per-user one
};

// Edge index (0 to 3) of a margin setting, -1 for any other.
INT pap_MarginEdgeOf(WORD item);
// The page's work record, null when none was loaded.
MarginWork *pap_GetMarginWork(HWND page);
// Frees the page's work record; 1, 0 when there was none.
INT pap_FreeMarginWork(HWND page);

// Page 28 (handler kind 3), with pap_SavePaperMargins as its PSN_APPLY.
INT_PTR CALLBACK pap_PaperMarginDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Builds the work record of the dialog: 1 loaded, 0 failed (nothing is kept).
INT pap_LoadPaperMargins(MessageContext *context, HWND dialog);
// Writes the working table at the level of the sheet's host: 1 stored, 0 a
// write failed (the user was told; the dialog and its work stay).
INT pap_StorePaperMargins(MessageContext *context, HWND dialog);
// The PSN_APPLY slot of page 28: the store, then the engine's apply.
INT_PTR pap_SavePaperMargins(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
// Validates the margin the edit shows against its range and the paper: 0
// accepted (the working row takes it), 1 refused (told, the old value back).
INT pap_ValidateMarginEdit(MessageContext *context, const ControlRow *row);
// The icon of a margin-position control by the orientation; 0 with the id, 1 none.
INT pap_MarginIconId(MessageContext *context, WORD item, INT controlId, INT *iconId);

INT_PTR pap_MarginPageHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR pap_MarginPaperListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                   const ControlRow *row, const void *kindData);
INT_PTR pap_MarginUnitHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR pap_MarginEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR pap_MarginSpinHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR pap_MarginIconHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR pap_MarginDefaultsHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData);

// The page's rows.
extern PageDescriptor pap_PaperMarginPage;
