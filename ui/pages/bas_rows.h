// What the rows of the Basic tab, the layout dialog and the job-type dialogs
// share: the summary items, the small kind-data records, and the common steps
// of their procedures and handlers.
#pragma once

#include "pages/bas.h"

#include "controls/ctl.h"
#include "controls/ctl_edit.h"
#include "controls/ctl_list.h"
#include "engine/pge_dispatch.h"

// The 40 items the summary icons and the summary line read, pass mask 0.
#define BAS_SUMMARY_ITEMS 40
extern const RowItem bas_SummaryItems[BAS_SUMMARY_ITEMS];

// Digits (9219, and 9233 in double-byte text) without a warning of their own.
extern const UINT bas_DigitRanges[];
extern const UINT bas_WideDigitRanges[];
extern const CharFilter bas_DigitFilter;
extern const DecimalSpec bas_NoDecimals;
// A text row that shows only its state; an up-down without unit conversion;
// a combo box of its item's options.
extern const TextSpec bas_StateText;
extern const SpinSpec bas_PlainSpin;
extern const ListSpec bas_PlainCombo;
extern const RowFlags bas_KeepOnReadOnly;
extern const RowFlags bas_LabelFollows;

// A page procedure's three steps, with the page's own handler in one slot
// (own null: the standard tables alone).
INT_PTR bas_RunProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, WORD handlerKind,
                         SlotHandler own, WORD ownSlot);
// The session a dialog page's WM_INITDIALOG hands over: the lParam itself for
// a sub-dialog, the page record's lParam where the page is a tab of a nested
// sheet (its PROPSHEETPAGEW names the procedure).
LPARAM bas_DialogSession(LPARAM lParam, DLGPROC procedure);
// The default handler of the row's kind (the context's, else the kind table's)
// with the given kind data; 0 when the kind has none.
INT_PTR bas_RunDefault(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                       const void *kindData);

// 1 when the setting holds its model default, 0 when not (or it has none), -1
// when it cannot be read.
INT bas_HoldsDefault(MessageContext *context, WORD item);
// Writes the setting's model default into the context's settings; 1 or 0.
INT bas_RestoreDefault(MessageContext *context, WORD item);
// After a page's defaults: 350 back to its default when 271 holds its own, and
// 345 and the DEVMODE colour back to theirs when the colour mode is not 1 and
// 345 is 1; 1, or 0 when a setting cannot be read or written.
INT bas_AlignColourDefaults(MessageContext *context);
