// The sheet-open checks: settings handed to a sheet that no longer fit the
// printer (another model's paper, rules of changed installed options, a job
// type without its user id, user papers whose stored margins no longer fit,
// a poster that does not fit its paper) are repaired in the sheet's copy and
// described in at most two warnings; and the margin-fit test the margin and
// user-form dialogs ask while the user edits.
#pragma once

#include <windows.h>

#include "cst.h"
#include "engine/pge_records.h"
#include "sto_margin.h"
#include "ui_warning.h"

// Answers of the model check and the conflict check.
#define UI_CHECK_CHANGED 4
#define UI_CHECK_NOTHING 3
#define UI_CHECK_FAILED 1
#define UI_CONFLICT_FOUND 11
#define UI_CONFLICT_NONE 12

// Check flags of ui_RunSheetOpenChecks.
#define UI_CHECK_MODEL 1
#define UI_CHECK_CONFLICTS 2

// User papers a model has at most, and the room of the warning texts.
#define UI_MAX_USER_PAPERS 20
#define UI_CONFLICT_TEXT_BYTES 1024
#define UI_MARGIN_TEXT_BYTES 2048

// Resource strings of the margin warning: the line format, the size
// separator, the words after a paper's description, the unit.
#define UI_STR_LINE_FORMAT 706
#define UI_STR_MARGINS_RESET 729
#define UI_STR_SIZE_BY 736
#define UI_STR_UNIT_MM 460

// Margin levels (setting 463).
#define UI_MARGINS_PRINTER 0
#define UI_MARGINS_USER 1

// Forms of ui_CheckPaperMarginValue.
#define UI_FIT_MARGIN_EDIT 0
#define UI_FIT_SIZE_EDIT 1

// Settings ids changed by the checks, each once in change order. The list's
// first room is inline; the engine's appends grow it on the heap.
struct ChangedList {
    WORD room[CST_CHANGED_INLINE];
    WORD *ids;
    WORD count;
};

void ui_InitChangedList(ChangedList *list);
void ui_FreeChangedList(ChangedList *list);

// A settings record is the constraint context {model, document, device}.
// 4 changed with a new text (GlobalFree), 3 nothing to report, 1 failure.
INT ui_CheckSettingsAgainstModel(INT paperFlag, HMODULE resources, HANDLE printer, ConstraintContext *record,
                                 INT messageId, const INT units[2], WCHAR **text);
// Puts setting 8 right for the model (a form's name matched, else the default); 0 done, 1 failed.
INT ui_CheckPaperSetting(INT paperFlag, HANDLE printer, ConstraintContext *record, ChangedList *changed);
// Setting 8 by the spooler form's name when it is no built-in form of the
// model; 0 done, 1 failed, 2 the form has no name.
INT ui_ResolvePaperToForm(HANDLE printer, ConstraintContext *record);
// Applies the model's rules of every current value and recomputes the
// physical finishing positions; 0 done, 1 failed.
INT ui_ForceModelSettings(HANDLE printer, ConstraintContext *record, ChangedList *changed);
// The poster-paper rule: 11 with a new 1024-byte text (GlobalFree), 12 none, 1 failure.
INT ui_CheckSettingConflicts(HMODULE resources, HANDLE printer, ModelSession *model, DocumentSettings *document,
                             DeviceSettings *device, const INT units[2], WCHAR **text);
// The user papers whose stored margins (per user or per printer by the
// level) do not fit their size: 1 all fit, -1 some do not (listed, 0 ends),
// 0 failed.
INT ui_FindUnfitUserPapers(HANDLE printer, DocumentSettings *document, DeviceSettings *device, ModelSession *model,
                           INT marginLevel, WORD unfit[UI_MAX_USER_PAPERS]);
// Whether the two margins across an axis leave room on the paper: 1 fits, -1
// does not, 0 failed. Margin form: edgeOrAxis is the edited edge, margins the
// four edges (null: the stored ones). Size form (lookUp 1): edgeOrAxis 0 width
// or 1 height, size the edited size replacing the paper's own on that axis.
INT ui_MarginsFitPaper(HANDLE printer, ConstraintContext *record, WORD paperId, INT edgeOrAxis,
                       const MarginSet *margins, const SizePair *size, const PaperMarginTable *table,
                       INT marginLevel, INT lookUp);
// Writes the default margins of every unfit paper at the level and setting 463; 1 or 0.
INT ui_ResetUnfitMargins(HANDLE printer, ConstraintContext *record, INT marginLevel,
                         const WORD unfit[UI_MAX_USER_PAPERS]);
// The warning of reset papers into *text (new, GlobalFree; appended to the
// text there with append); message id -3 leaves the lines unwrapped. 1 or 0.
INT ui_BuildMarginWarning(HMODULE resources, ConstraintContext *record, INT messageId,
                          const WORD unfit[UI_MAX_USER_PAPERS], WCHAR **text, INT append);
// The margin-fit test of an edit on a page: 1 fits, -1 does not, 0 a piece is missing.
INT ui_CheckPaperMarginValue(const MessageContext *context, const MarginSet *margins, WORD paperId, INT edgeOrAxis,
                             LONG value, INT form);
