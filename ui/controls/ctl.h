// Control handlers of the page engine: the default handler of each control
// kind, found by kind, with the records their rows point to, and the readers
// of what the user typed into a field.
#pragma once

#include <windows.h>

#include "engine/pge_records.h"

struct ListSpec;
struct ButtonAction;

// ---- the kind table (ctl_kinds.cpp) ----

// One row of the kind table: the kind (matched on its low 16 bits) and its
// default handler.
typedef struct ControlKindRow {
    ULONGLONG kind;
    RowHandler handler;
} ControlKindRow;

// Rows of the kind table with a handler; the table holds one more, the end row.
#define CTL_KIND_ROWS 13

// Kinds 1, 2, 4 to 14 in order, ended by a row whose handler is null.
extern const ControlKindRow ControlKindTable[CTL_KIND_ROWS + 1];

// The default handler of a control kind (a RowHandler of the engine), or null
// for kinds without one (0, 3 and unknown kinds).
RowHandler ctl_GetKindHandler(WORD kind);

// The default handlers, one per kind, each with the RowHandler signature: 0
// means done, or no objection when the page is left or validated.
INT_PTR ctl_ComboHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                         const void *kindData);
INT_PTR ctl_ListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                        const void *kindData);
// kindData points to a pointer to the row's EditSpec.
INT_PTR ctl_EditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                        const void *kindData);
INT_PTR ctl_RadioGroupHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR ctl_PushButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR ctl_CheckBoxHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData);
INT_PTR ctl_ScrollBarHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
INT_PTR ctl_UpDownHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRow *row, const void *kindData);
INT_PTR ctl_TextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                        const void *kindData);
INT_PTR ctl_StaticTextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR ctl_TrackbarHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData);
INT_PTR ctl_IconDisplayHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData);
INT_PTR ctl_StateOnlyHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);

// The body that list boxes (index 0) and combo boxes (index 1) share.
INT_PTR ctl_ListOrComboHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const ListSpec *listing, INT index);

// A push button's action on WM_COMMAND; 0 (1 for a null row).
INT_PTR ctl_RunButtonAction(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const ButtonAction *action);

// ---- control states (ctl_kinds.cpp) ----

// The state code that shows an edit enabled but read-only (the other codes
// are the engine's PGE_STATE_*).
#define CTL_STATE_READ_ONLY 14

// Shows a control for a state code: 1 and 15 disabled, 6 hidden and
// disabled, any other code enabled and shown; 1.
INT ctl_ApplyShowState(HWND control, SHORT state);
// The edit variant: 1 disabled (writable), 6 hidden and disabled, 14 enabled
// and read-only, any other code enabled and writable; 1.
INT ctl_ApplyEditShowState(HWND control, SHORT state);
// Reads the state of the row's current value and shows the row's control by
// it (the edit variant for kind 4); 1 with the state (may be null), 0 when
// the control or the state cannot be had.
INT ctl_UpdateControlState(HWND page, const ControlRow *row, SHORT *state);

// The decimals of a fixed-point field. convert 1: the stored value differs
// from the shown one by uut_ConvertItemUnits.
typedef struct DecimalSpec {
    WORD decimals;
    DWORD convert;
} DecimalSpec;

struct CharFilter;

// The description of an edit field (kind 4, and the edit part of a combo box):
// UUT_EDIT_ flags (uut.h), the most characters it takes, the character filter
// of a text field, the decimals of a fixed-point one, and when an entry is
// checked: bit 2 at PSN_KILLACTIVE, bit 3 when the field loses the focus,
// bit 4 on the validation message 2526.
typedef struct EditSpec {
    WORD flags;
    DWORD maxLength;
    const CharFilter *filter;
    const DecimalSpec *decimals;
    BYTE checkMask;
} EditSpec;

// Check-mask bits of EditSpec.
#define CTL_CHECK_ON_KILLACTIVE 0x04u
#define CTL_CHECK_ON_FOCUS_LOSS 0x08u
#define CTL_CHECK_ON_VALIDATE 0x10u

// Reads an ANSI fixed-point text (its "." is overwritten with the NUL) into
// units of 10^-decimals under the UUT_EDIT_ flags; 1 and the value, 0 for a
// bad text.
INT ctl_ParseFixedPoint(LPSTR text, INT *value, INT decimals, DWORD flags);

// ---- kind data of the small kinds ----

// Radio group (kind 5): button i stands for option i of the item; every
// button of the group is a row of its own with the same record. The unit
// radio pair uses the same shape: {2, {millimetre button, inch button}}.
typedef struct RadioSpec {
    INT count;
    const DWORD *controlIds;
} RadioSpec;

// Scroll bar (kind 8): direction 0 = top (line-up and page-up increase the
// value), any other value = bottom (line-down and page-down increase it).
typedef struct ScrollSpec {
    DWORD direction;
    WORD pageStep;
} ScrollSpec;

// Up-down control (kind 9): convert 1 = values pass through uut_ConvertItemUnits.
typedef struct SpinSpec {
    INT convert;
} SpinSpec;

// Static text showing the second text of an entry (kind 11): the row whose
// shown item it follows (PGE_NONE none).
typedef struct StaticTextSpec {
    INT partnerId;
} StaticTextSpec;

// Trackbar (kind 12): tick frequency 0 = no ticks set; convert as SpinSpec.
typedef struct TrackbarSpec {
    WORD pageSize;
    WORD tickFrequency;
    DWORD convert;
} TrackbarSpec;

// Icon static (kind 13): subclass 1 = the static paints the icon of the
// current option itself; redraw bit 0 applies the control state before each
// redraw unless exception bit 0 is set.
typedef struct IconSpec {
    SHORT subclass;
    BYTE redrawFlags;
    BYTE reserved;
    BYTE redrawExceptions;
} IconSpec;
static_assert(sizeof(IconSpec) == 6, "the table records keep their byte fields packed after the i16");

// ---- operations the handlers share (ctl_kinds.cpp) ----

// The control of a row on the context's page (the page itself for a row of
// the page); null when there is none.
HWND ctl_GetRowControl(MessageContext *context, const ControlRow *row);
// The notification code of a WM_NOTIFY message, 0 for other messages.
UINT ctl_NotifyCode(UINT message, LPARAM lParam);
// 1 for the passes that show a row's value: PSN_SETACTIVE and the refresh 2524.
INT ctl_IsShowPass(UINT message, LPARAM lParam);
// Hands a new value of the row's current item to the engine; when it is
// accepted the refresh is requested with the ids it changed. The engine's
// answer (PGE_CHOICE_*).
INT ctl_ApplyRowValue(MessageContext *context, const ControlRow *row, const void *value);
// A number in a value slot as the type holds it (the slot's other bytes 0).
void ctl_PutNumber(WORD type, INT number, ValueSlot *slot);
// Appends setting ids to the context's zero-ended changed-id list (a new list
// replaces the old one, which is freed); 1, 0 when out of memory.
INT ctl_AddChangedIds(MessageContext *context, const WORD *ids, INT count);

// A question about the value a control of the page shows.
typedef struct ControlProbe {
    DWORD controlId;
    WORD item;
    INT compare;  // 1: the value must also equal value
    INT value;
} ControlProbe;
// 1 with *result 1 when the row of the probe's control on the context's page
// shows the probe's setting (and, with compare 1, its value), else *result 0;
// 0 without a page, row or result.
INT ctl_TestControlValue(MessageContext *context, HWND page, const ControlProbe *probe, INT *result);
// Builds the setting's option list again from the model and makes new states
// for its count, dropping the cached ones; 1, 0 on failure.
INT ctl_ReloadItemOptions(HWND page, INT pageIndex, WORD item);

// ---- scroll bars, trackbars and up-down controls (ctl_ranges.cpp) ----

// Steps the up-down row's value from its buddy edit's entry; the answer of
// the change, 0 when nothing was stepped.
INT ctl_StepSpinValue(MessageContext *context, const ControlRow *row, const SpinSpec *spin, WPARAM wParam);

// ---- length fields (ctl_lengths.cpp) ----

// The range text of a length item: both limits in the unit (0 millimetres,
// 1 inches) into string 730 with the unit's name; a new text (GlobalFree) in
// *text. 1, 0 when it cannot be made.
INT ctl_FormatRangeText(HWND page, WORD item, INT minimum, INT maximum, INT unit, LPWSTR *text);
// Sets the unit's name (string 460 or 461) as the text of every control of
// the zero-ended id list; 1, 0 when the name cannot be loaded.
INT ctl_SetUnitLabels(HWND page, INT unit, const INT *controlIds);
// Row handler of the label that shows a length's range.
INT_PTR ctl_RangeLabelHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
// Row handler of the label that names the sheet's unit.
INT_PTR ctl_UnitLabelHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
// Row handler of the millimetre and inch radio pair (kind 14, RadioSpec).
INT_PTR ctl_UnitRadioHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);

// Resource strings of the length fields.
#define CTL_STR_RANGE 730       // the range text: minimum, maximum, unit name
#define CTL_STR_RANGE_SUFFIX 466

// ---- edit fields (ctl_edit*.cpp) ----

// Reads an edit's text under its EditSpec, checked when check is not 0: 0
// accepted with the number in shown units in *value (and, when text is not
// null, a new copy of the text, freed with GlobalFree), -2 refused (the value
// then the range maximum in shown units plus 1), -1 failed.
INT ctl_ReadEditValue(MessageContext *context, const ControlRow *row, INT *value, LPWSTR *text, const EditSpec *editing,
                      INT check);
// Shows the row's current value in its edit; 1 shown.
INT ctl_ShowEditValue(MessageContext *context, const ControlRow *row, const EditSpec *editing);
// Sets or clears the stepping flag of an edit's cache, which keeps the focus
// loss from committing while an up-down control steps the edit; 1, 0 when
// the edit has no cache.
INT ctl_SetEditStepping(HWND page, DWORD controlId, DWORD stepping);
