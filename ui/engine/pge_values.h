// Page engine, values and conflicts: loads the settings into the value slots
// of a page's bindings, picks the item and option each control shows, asks the
// constraint engine for the state of every item and option, and runs a user's
// choice (or a restored default) through the conflict rules: ignore, range
// check, question or warning, then the writes of the value and of every setting
// the resolution changes, and the refresh of the page with the changed ids.
//
// A resolution works on a scratch copy of the settings pair and copies it into
// the current blocks only when every write succeeded, so a write refused
// half-way leaves both blocks as they were; the value slots keep pointing into
// the current blocks, whose addresses never change.
#pragma once

#include <windows.h>

#include "cst.h"
#include "cst_message.h"
#include "engine/pge.h"

// ---- the conflict rule table (pge_conflict.cpp) ----

// One row: the class of a re-check of the current value and the class of a
// new value; a new-value class holding PGE_CLASS_USE_RECHECK uses the re-check
// class instead.
struct ConflictRule {
    WORD item;
    WORD recheckClass;
    WORD newValueClass;
};

#define PGE_CONFLICT_RULES 54
#define PGE_CLASS_DEFAULT 4u          // settings that have no row
#define PGE_CLASS_USE_RECHECK 0x02u   // in a new-value class: take the re-check class
#define PGE_CLASS_RANGE_CONTEXT 0x08u // give the range check the page's edit context
#define PGE_CLASS_STAMP_LAYOUT 0x20u  // run the stamp-layout check before asking
#define PGE_CLASS_FINISHER 0x80u      // recompute the physical finisher positions

// The rows, ended by a zero row.
extern const ConflictRule pge_ConflictRules[PGE_CONFLICT_RULES + 1];

// The class of a change of the item: the re-check class without a new value.
WORD pge_GetConflictClass(WORD item, BOOL newValue);

// Results of a resolution.
#define PGE_RESOLVE_ERROR 1u
#define PGE_RESOLVE_NO_MEMORY 2u
#define PGE_RESOLVE_NOTHING 3u   // unchanged value, ignored, or the user declined
#define PGE_RESOLVE_APPLIED 4u   // with a changed-id list
#define PGE_RESOLVE_REFUSED 10u  // refused after a warning
#define PGE_RESOLVE_NO_QUESTION 11u

// Message kinds of pge_AskConflict.
#define PGE_ASK_QUESTION 1u
#define PGE_ASK_RANGE 2u
#define PGE_ASK_FULL_STAMPS 3u
#define PGE_ASK_POSTER 4u

// Resource string of the full stamp store (caption CST_STR_CAPTION).
#define PGE_STR_STAMPS_FULL 427

// Modes of a resolution.
#define PGE_MODE_CHOICE 0u
#define PGE_MODE_DEFAULT 1u

// Resolves a change (or a re-check without a new value) of one setting; on 4
// *changed is a new zero-ended id list (pge_FreeMemory), else null.
WORD pge_ResolveConflict(HWND window, HANDLE printer, WORD mode, ModelSession *session, DocumentSettings *document,
                         DeviceSettings *device, WORD item, WORD type, const void *value, WORD **changed,
                         ConstraintResult *result);
// Shows what the message kind asks for and answers the next step: 3 declined,
// 9 apply, 10 refused, 1 error.
WORD pge_AskConflict(HWND window, HANDLE printer, ConstraintContext *context, const FeatureChange *change,
                     const ConstraintResult *result, WORD messageKind, const RangeErrorInfo *editContext,
                     const StampClearBlock *prepared);
// The edit context of a range check: the decimals of the first edit row of the
// sheet's current page that shows the item (mode 0: as its current item, mode
// 1: among its items) and the flags CST_RANGE_UNIT_CONVERT (its decimals
// convert), CST_RANGE_TENTH_MM_TO_INCH (a length edit) or
// CST_RANGE_FIXED_TABLE (no such edit); 1.
INT pge_GetRangeContext(HWND window, WORD mode, WORD item, INT *decimals, WORD *flags);
// Writes a resolved change with the result's rules and the prepared values:
// 4 changed, 3 nothing, 1 or the core's error. The ids go to the list of
// CST_CHANGED_INLINE inline room.
WORD pge_ApplyResolvedChange(ConstraintContext *context, const FeatureChange *change, WORD preparedCount,
                             const ValueEntry *prepared, WORD **changed, WORD *changedCount,
                             const ConstraintResult *result);
// Rewrites the physical binding edge, staple and punch positions from their
// logical ones after orientation or pages per sheet changed: 0, else the error.
WORD pge_RecomputeFinisherPositions(ConstraintContext *context, const FeatureChange *change);
// The logical position (325) of a physical binding edge's side: 0 none, 1
// bottom, 2 top, 3 left, 4 right; -1 for a value that is no edge.
INT pge_BindingSideOfEdge(INT edge);
// TRUE when some logical position maps to the physical edge for the
// orientation and pages per sheet.
INT pge_IsBindingEdgeReachable(WORD orientation, WORD pagesPerSheet, INT edge);
// After the user chose a physical binding edge (267): sets the logical
// position of its side and the edge that side takes in the current layout.
// 0, else the error.
WORD pge_FollowBindingEdge(ConstraintContext *context, const FeatureChange *change);

// ---- value passes (pge_values.cpp) ----

// Reads every bound setting of the rows into its slot; 1, 0 on a failed read.
INT pge_LoadPageValues(MessageContext *context, const ControlRow *rows, INT count);
INT pge_ReloadRowValues(MessageContext *context, const ControlRow *row);
// Picks the current item and the option index of every slot; 1 or 0.
INT pge_UpdateSelections(MessageContext *context, const ControlRow *rows, INT count);
// The constraint states of the slots whose pass mask shares a bit with the pass.
INT pge_ApplyConstraintsToPage(MessageContext *context, const ControlRow *rows, INT count, WORD pass,
                               const WORD *changed);
// The states of one item and its options (pass 1 every option, 2 the slot's).
INT pge_ComputeItemStates(HWND window, DocumentSettings *document, DeviceSettings *device, const ControlRow *row,
                          WORD item, WORD type, const OptionList *list, INT slot, WORD pass, const WORD *changed);

// Answers of pge_ApplyUserChoice.
#define PGE_CHOICE_ACCEPTED 1
#define PGE_CHOICE_REFUSED 2
#define PGE_CHOICE_UNCHANGED 3
#define PGE_CHOICE_FAILED (-1)

// A user's choice of a new value for the row's current value record: 1 with
// *changed a new zero-ended id list (the caller hands it to
// pge_RequestRefresh), 2 refused, 3 unchanged, -1 failure.
INT pge_ApplyUserChoice(MessageContext *context, const ControlRow *row, const ValueRecord *current,
                        const void *value, WORD **changed);

// ---- defaults (pge_defaults.cpp) ----

// Restores one setting's default through the conflict rules; 1 handled, 0 failure.
INT pge_ApplyItemDefault(HWND window, ModelSession *session, DocumentSettings *document, WORD item,
                         DeviceSettings *device);
// 1 with the number of slots restore-defaults visits on the context's page.
INT pge_CountDefaultableSlots(MessageContext *context, INT *count);
// Restores the defaults of the page's rows (those flagged 2 left alone); 1 with
// a new id list of the restored settings (pge_FreeMemory) and its count, or 0.
INT pge_ResetPageToDefaults(MessageContext *context, DocumentSettings *document, DeviceSettings *device,
                            INT *count, WORD **ids);
// Makes the row show the item that the row of the control on the page shows;
// 1 when it now does.
INT pge_SyncRowSelection(HWND window, MessageContext *context, const ControlRow *row, INT pageIndex,
                         INT controlId);

// ---- refresh (pge_refresh.cpp) ----

// Private messages handed to the rows: the refresh after a change, and the
// validation before a push-button action (the first objection ends it).
#ifndef PGE_MSG_REFRESH
#define PGE_MSG_REFRESH 2524
#endif
#ifndef PGE_MSG_VALIDATE
#define PGE_MSG_VALIDATE 2526
#endif

// Hands the message to every row's handler, else its kind's default handler
// (rows with neither are passed over); the expected answer, or the last
// answer that differed from it (for 2526 the first).
INT pge_BroadcastToControls(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *rows, INT count, INT expected);

// Re-reads the page after a change with the changed ids and broadcasts 2524
// to the rows; 1, or 0 when a pass failed.
INT pge_RefreshPage(MessageContext *context, const WORD *changed);
