// The conflict rules of a change: the class table, the questions and
// messages, and the writes of a resolved change with its dependent settings.
#include "engine/pge_values.h"

#include "cst.h"
#include "controls/ctl.h"
#include "controls/ctl_helpers.h"
#include "cst_message.h"
#include "utl_stamp.h"
#include "uut.h"

#include <cstring>

// The class of each setting that is not checked as a plain question (class 4).
// Only 296, 295 and 7 give a new value a class of its own.
const ConflictRule pge_ConflictRules[PGE_CONFLICT_RULES + 1] = {
    // numbers range-checked, then confirmed
    {ITEM_DM_SCALE, 12, 2},
    {ITEM_DM_COPIES, 12, 2},
    {ITEM_RANGED_NUMBER_B, 12, 2},
    {ITEM_FAX_SEND_HOUR, 12, 2},
    {ITEM_FAX_SEND_MINUTE, 12, 2},
    {ITEM_RANGED_NUMBER_A, 12, 2},
    {ITEM_DEVICE_RANGED_NUMBER, 12, 2},
    {ITEM_BOOKLET_SHEETS, 12, 2},
    // numbers range-checked only
    {ITEM_PRINT_HOUR, 8, 2},
    {ITEM_PRINT_MINUTE, 8, 2},
    {ITEM_BINDING_MARGIN, 8, 2},
    {ITEM_MARGIN_B, 8, 2},
    {ITEM_IMAGE_SHIFT_X, 8, 2},
    {ITEM_IMAGE_SHIFT_Y, 8, 2},
    {ITEM_BRIGHTNESS + 0, 8, 2},
    {ITEM_BRIGHTNESS + 1, 8, 2},
    {ITEM_BRIGHTNESS + 2, 8, 2},
    {ITEM_BRIGHTNESS + 3, 8, 2},
    {ITEM_SATURATION + 0, 8, 2},
    {ITEM_SATURATION + 1, 8, 2},
    {ITEM_SATURATION + 2, 8, 2},
    {ITEM_SATURATION + 3, 8, 2},
    {ITEM_CONTRAST + 0, 8, 2},
    {ITEM_CONTRAST + 1, 8, 2},
    {ITEM_CONTRAST + 2, 8, 2},
    {ITEM_CONTRAST + 3, 8, 2},
    {ITEM_MARGIN_C, 8, 2},
    {ITEM_COLOR_BALANCE_FIRST + 9, 8, 2},
    {ITEM_COLOR_BALANCE_FIRST + 0, 8, 2},
    {ITEM_COLOR_BALANCE_FIRST + 1, 8, 2},
    {ITEM_COLOR_BALANCE_FIRST + 2, 8, 2},
    {ITEM_COLOR_BALANCE_FIRST + 3, 8, 2},
    {ITEM_COLOR_BALANCE_FIRST + 4, 8, 2},
    {ITEM_COLOR_BALANCE_FIRST + 5, 8, 2},
    {ITEM_COLOR_BALANCE_FIRST + 6, 8, 2},
    {ITEM_COLOR_BALANCE_FIRST + 7, 8, 2},
    {ITEM_COLOR_BALANCE_FIRST + 8, 8, 2},
    {ITEM_COLOR_BALANCE_FIRST + 10, 8, 2},
    {ITEM_COLOR_BALANCE_LAST, 8, 2},
    {ITEM_SCALING, 8, 2},
    {ITEM_STAMP_FONT_HEIGHT, 8, 2},
    {ITEM_ANNOTATION_FONT_HEIGHT, 8, 2},
    {ITEM_NUMERIC_CHOICE, 8, 2},
    {ITEM_STAMP_ESCAPEMENT_2, 8, 2},
    {ITEM_STAMP_ESCAPEMENT, 8, 2},
    {ITEM_STAMP_ORIENTATION, 8, 2},
    // the stamp count
    {ITEM_STAMP_ADD, 16, 2},
    {ITEM_OBJECT_CLASS, 16, 2},
    // poster tiles: a re-check asks after the stamp-layout check, a new value as poster paper
    {ITEM_POSTER_TILES, 36, 68},
    {ITEM_LAYOUT_KIND, 100, 2},
    {ITEM_OUTPUT_PAPER, 68, 2},
    {ITEM_DM_PAPER_SIZE, 68, 2},
    // a new orientation or pages per sheet moves the finisher positions
    {ITEM_PAGES_PER_SHEET, 1, 132},
    {ITEM_DM_ORIENTATION, 1, 132},
    {0, 0, 0},
};

// The first row of the item decides; settings without one get class 4.
WORD pge_GetConflictClass(WORD item, BOOL newValue)
{
    for (const ConflictRule *rule = pge_ConflictRules; rule->item; ++rule) {
        if (rule->item != item)
            continue;
        if (!newValue || (rule->newValueClass & PGE_CLASS_USE_RECHECK))
            return rule->recheckClass;
        return rule->newValueClass;
    }
    return PGE_CLASS_DEFAULT;
}

namespace {

// The edit row of the sheet's current page that shows the item, or null.
const ControlRow *FindEditRow(HWND window, WORD mode, WORD item)
{
    SheetState *sheet = pge_GetSheetState(window);
    if (!sheet)
        return nullptr;
    const ControlRow *rows = nullptr;
    INT count = 0;
    if (!pge_GetPageRows(window, pge_GetCurrentPage(sheet), &rows, &count) || !rows)
        return nullptr;
    for (INT i = 0; i < count; ++i) {
        const ControlRow *row = &rows[i];
        if (row->kind != PGE_KIND_EDIT)
            continue;
        if (mode == PGE_MODE_CHOICE) {
            if (pge_GetCurrentItemId(window, row) == item)
                return row;
            continue;
        }
        INT index = 0;
        if (pge_FindItemIndex(row, item, &index))
            return row;
    }
    return nullptr;
}

// Frees the lines and values a stamp-layout check prepared.
void FreePrepared(StampClearBlock *block)
{
    cst_FreeStampClear(block);
}

// A heap copy of a zero-ended id list that still sits in its inline room.
WORD *ToHeap(const WORD *ids, WORD count)
{
    WORD *copy = static_cast<WORD *>(GlobalAlloc(GPTR, count * sizeof(WORD)));
    if (copy)
        std::memcpy(copy, ids, count * sizeof(WORD));
    return copy;
}

// Frees a changed-id list unless it is still the inline room.
void FreeIds(WORD *ids, const WORD *inlineRoom)
{
    if (ids && ids != inlineRoom)
        GlobalFree(ids);
}

} // namespace

// Fills the edit context from the first edit row that shows the item.
INT pge_GetRangeContext(HWND window, WORD mode, WORD item, INT *decimals, WORD *flags)
{
    if (decimals)
        *decimals = 0;
    if (flags)
        *flags = 0;
    const ControlRow *row = FindEditRow(window, mode, item);
    const EditSpec *edit = nullptr;
    if (row && row->kindData)
        edit = *static_cast<const EditSpec *const *>(row->kindData);
    if (!edit) {
        if (flags)
            *flags = CST_RANGE_FIXED_TABLE;
        return 1;
    }
    WORD found = 0;
    if (edit->flags & UUT_EDIT_LENGTH)
        found |= CST_RANGE_TENTH_MM_TO_INCH;
    if (edit->decimals) {
        if (edit->decimals->convert == 1)
            found |= CST_RANGE_UNIT_CONVERT;
        if (decimals)
            *decimals = edit->decimals->decimals;
    }
    if (flags)
        *flags = found;
    return 1;
}

// Shows the question, range message or warning of the message kind.
WORD pge_AskConflict(HWND window, HANDLE printer, ConstraintContext *context, const FeatureChange *change,
                     const ConstraintResult *result, WORD messageKind, const RangeErrorInfo *editContext,
                     const StampClearBlock *prepared)
{
    (void)printer;
    INT units[2] = {0, 0};
    if (!uut_GetUnitOptions(pge_GetSheetState(window), units))
        return CST_NEXT_FAILED;
    const WCHAR *line1 = prepared ? prepared->line1 : nullptr;
    const WCHAR *line2 = prepared ? prepared->line2 : nullptr;
    switch (messageKind) {
    case PGE_ASK_QUESTION:
        return cst_ShowConflictMessage(window, context, change, line1, line2, result);
    case PGE_ASK_RANGE:
        if (!editContext)
            return CST_NEXT_FAILED;
        cst_ShowRangeError(window, context, editContext->divisor, static_cast<INT>(editContext->wholeNumbers),
                           change ? change->item : 0, editContext, editContext->type, &editContext->minimum,
                           &editContext->maximum, units);
        return CST_NEXT_REJECT;
    case PGE_ASK_FULL_STAMPS:
        uut_ResourceMessageBox(window, CST_STR_CAPTION, nullptr, MB_ICONEXCLAMATION, PGE_STR_STAMPS_FULL, nullptr);
        return CST_NEXT_REJECT_CONDITION;
    case PGE_ASK_POSTER: {
        WORD step = cst_ShowConflictMessage(window, context, change, line1, line2, result);
        if (step == CST_NEXT_ACCEPT)
            step = cst_ConfirmPosterPaper(window, context, change);
        return step;
    }
    default:
        return CST_NEXT_REJECT;
    }
}

// Writes the value, the result's rules of lists 7 and 8, then the prepared values.
WORD pge_ApplyResolvedChange(ConstraintContext *context, const FeatureChange *change, WORD preparedCount,
                             const ValueEntry *prepared, WORD **changed, WORD *changedCount,
                             const ConstraintResult *result)
{
    if (!context || !change || !changed || !changedCount || !result)
        return PGE_RESOLVE_ERROR;
    WORD answer = PGE_RESOLVE_NOTHING;
    if (change->value) {
        WORD status = cst_SetValue(context, change->item, change->type, change->value);
        if (status != CST_OK)
            return status;
        status = cst_AppendUniqueId(change->item, CST_CHANGED_INLINE, changed, changedCount);
        if (status != CST_OK)
            return status;
        answer = PGE_RESOLVE_APPLIED;
    }
    if (result->code == 0)
        return answer;
    if (cst_ApplyRuleList(1, context, changed, changedCount, result->ruleCount7, result->rules7) == CST_FAILED ||
        cst_ApplyRuleList(0, context, changed, changedCount, result->ruleCount8, result->rules8) == CST_FAILED ||
        cst_ApplyValueList(context, changed, changedCount, preparedCount, prepared) == CST_FAILED)
        return PGE_RESOLVE_ERROR;
    return PGE_RESOLVE_APPLIED;
}

namespace {

// A model without pages per sheet leaves the setting 0: its sheets hold one
// page each, and the position tables know no 0, which made every mapping fail.
WORD LayoutPagesPerSheet(WORD pagesPerSheet)
{
    return pagesPerSheet == 0 ? 1 : pagesPerSheet;
}

// The orientation and pages per sheet of the settings, the change's value in
// place of the one it changes; FALSE when either cannot be read.
bool ReadFinishingLayout(ConstraintContext *context, const FeatureChange *change, FinishingLayout *layout)
{
    INT pagesPerSheet = 0, orientation = 0;
    if (!ctl_ReadItemNumber(context->document, context->device, ITEM_PAGES_PER_SHEET, &pagesPerSheet) ||
        !ctl_ReadItemNumber(context->document, context->device, ITEM_DM_ORIENTATION, &orientation))
        return false;
    layout->pagesPerSheet = static_cast<WORD>(pagesPerSheet);
    layout->orientation = static_cast<WORD>(orientation);
    if (change && change->value) {
        WORD value = static_cast<WORD>(itm_ReadIntValue(change->type, change->value));
        if (change->item == ITEM_PAGES_PER_SHEET)
            layout->pagesPerSheet = value;
        else if (change->item == ITEM_DM_ORIENTATION)
            layout->orientation = value;
    }
    layout->pagesPerSheet = LayoutPagesPerSheet(layout->pagesPerSheet);
    return true;
}

}  // namespace

INT pge_BindingSideOfEdge(INT edge)
{
    // The sides of the physical edges 0 to 8: 1 and 3 left, 2 and 7 right, 4
    // and 8 top, 5 and 6 bottom, as logical positions (3, 4, 2, 1).
    static const INT kSide[9] = {0, 3, 4, 3, 2, 1, 1, 4, 2};
    return edge >= 0 && edge <= 8 ? kSide[edge] : -1;
}

INT pge_IsBindingEdgeReachable(WORD orientation, WORD pagesPerSheet, INT edge)
{
    FinishingLayout probe = {orientation, LayoutPagesPerSheet(pagesPerSheet), 0};
    for (WORD position = 0; position <= 4; ++position) {
        probe.position = position;
        WORD mapped = 0;
        if (utl_MapBindingEdge(&probe, &mapped) == 0 && (INT)mapped == edge)
            return TRUE;
    }
    return FALSE;
}

WORD pge_FollowBindingEdge(ConstraintContext *context, const FeatureChange *change)
{
    if (!context || !change || !change->value)
        return PGE_RESOLVE_ERROR;
    // A chosen edge becomes the logical position the layout rule maps from,
    // so that a later change of orientation or pages per sheet, or the next
    // opening of the sheet, keeps the chosen side instead of resetting it.
    INT side = pge_BindingSideOfEdge(itm_ReadIntValue(change->type, change->value));
    if (side < 0)
        return 0;
    BYTE logical = static_cast<BYTE>(side);
    WORD status = cst_SetValue(context, ITEM_BINDING_POSITION, ITEM_TYPE_BYTE, &logical);
    if (status != CST_OK)
        return status;
    // The edge itself is the one that side maps to in the current layout.
    FinishingLayout layout = {};
    WORD edge = 0;
    if (!ReadFinishingLayout(context, nullptr, &layout))
        return PGE_RESOLVE_ERROR;
    layout.position = logical;
    if (utl_MapBindingEdge(&layout, &edge) != 0)
        return PGE_RESOLVE_ERROR;
    BYTE physical = static_cast<BYTE>(edge);
    return cst_SetValue(context, ITEM_BINDING_EDGE, ITEM_TYPE_BYTE, &physical);
}

// Maps the logical binding, staple and punch positions for the new orientation
// or pages per sheet and writes the physical ones (267, 320, 341).
WORD pge_RecomputeFinisherPositions(ConstraintContext *context, const FeatureChange *change)
{
    if (!context || !change)
        return PGE_RESOLVE_ERROR;
    DocumentSettings *document = context->document;
    DeviceSettings *device = context->device;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    FinishingLayout layout = {};
    if (!ReadFinishingLayout(context, change, &layout))
        return PGE_RESOLVE_ERROR;
    struct Target {
        WORD logical;
        WORD physical;
    };
    // The physical positions are stored as bytes: they are written as the item
    // map stores them, which the settings library insists on.
    const Target targets[] = {
        {ITEM_BINDING_POSITION, ITEM_BINDING_EDGE},
        {ITEM_STAPLE_POSITION, ITEM_STAPLE},
        {ITEM_PUNCH_POSITION, ITEM_PUNCH},
    };
    for (const Target &t : targets) {
        slot.raw = 0;
        if (itm_GetValue(t.logical, document, device, &type, &size, &slot) != ITM_STATUS_OK)
            return PGE_RESOLVE_ERROR;
        layout.position = static_cast<WORD>(itm_ReadIntValue(type, slot.bytes));
        BYTE physical = 0;
        if (t.physical == ITEM_BINDING_EDGE) {
            WORD edge = 0;
            if (utl_MapBindingEdge(&layout, &edge) != 0)
                return PGE_RESOLVE_ERROR;
            physical = static_cast<BYTE>(edge);
        } else {
            SHORT position = 0;
            if (utl_MapFinisherPosition(t.physical, &layout, &position) != 0)
                return PGE_RESOLVE_ERROR;
            physical = static_cast<BYTE>(position);
        }
        WORD status = cst_SetValue(context, t.physical, ITEM_TYPE_BYTE, &physical);
        if (status != CST_OK)
            return status;
    }
    return 0;
}

// Classifies the change, asks or checks as its class says, and writes it with
// its dependent settings when the answer is to apply.
WORD pge_ResolveConflict(HWND window, HANDLE printer, WORD mode, ModelSession *session, DocumentSettings *document,
                         DeviceSettings *device, WORD item, WORD type, const void *value, WORD **changed,
                         ConstraintResult *result)
{
    if (!window || !session || !document || !device || !changed || !result)
        return PGE_RESOLVE_ERROR;
    // The out list is cleared before anything can end the resolution, so that
    // the caller never frees what it did not get.
    *changed = nullptr;
    ConstraintContext context = {session, document, device};
    if (value) {
        WORD same = cst_TestCondition(&context, item, type, value);
        if (same == CST_TRUE && item != ITEM_SCALING && item != ITEM_SOURCE_B)
            return PGE_RESOLVE_NOTHING;
        if (same != CST_TRUE && same != CST_FALSE)
            return PGE_RESOLVE_ERROR;
    }
    if (item == 0)
        return PGE_RESOLVE_ERROR;
    WORD conflictClass = pge_GetConflictClass(item, value != nullptr);
    RangeErrorInfo info;
    std::memset(&info, 0, sizeof(info));
    if (conflictClass & PGE_CLASS_RANGE_CONTEXT) {
        SheetState *sheet = pge_GetSheetState(window);
        info.unitMode = sheet ? pge_GetMeasureSystem(sheet) : 0;
        pge_GetRangeContext(window, mode, item, &info.decimals, &info.flags);
    }
    FeatureChange change = {item, type, value};
    WORD messageKind = 0;
    WORD step = cst_ClassifyConflict(printer, &context, &change, result, conflictClass, &messageKind, &info);
    if (step == CST_NEXT_FAILED)
        return PGE_RESOLVE_ERROR;
    StampClearBlock prepared = {};
    WORD answer = step;
    if (step == CST_STEP_ASK) {
        if ((conflictClass & PGE_CLASS_STAMP_LAYOUT) && cst_CheckStampLayout(printer, &context, &change, &prepared) != 0)
            answer = PGE_RESOLVE_NO_QUESTION;
        else
            answer = step = pge_AskConflict(window, printer, &context, &change, result, messageKind, &info, &prepared);
    }
    WORD inlineIds[CST_CHANGED_INLINE];
    WORD *ids = inlineIds;
    WORD idCount = 0;
    if (step == CST_STEP_ACCEPT) {
        // The writes go to a scratch copy of the pair that replaces the
        // current blocks only when all of them succeeded.
        SettingsCopy scratch = {};
        SettingsCopy current = {document, device, 0, nullptr};
        if (!pge_AllocSettingsCopy(&scratch) || !pge_CopySettings(&scratch, &current)) {
            answer = PGE_RESOLVE_NO_MEMORY;
        } else {
            ConstraintContext work = {session, scratch.document, scratch.device};
            answer = pge_ApplyResolvedChange(&work, &change, prepared.count, prepared.entries, &ids, &idCount, result);
            if (answer == PGE_RESOLVE_APPLIED && (conflictClass & PGE_CLASS_FINISHER) &&
                pge_RecomputeFinisherPositions(&work, &change) != 0)
                answer = PGE_RESOLVE_ERROR;
            if (answer == PGE_RESOLVE_APPLIED && item == ITEM_BINDING_EDGE && value &&
                pge_FollowBindingEdge(&work, &change) != 0)
                answer = PGE_RESOLVE_ERROR;
            if (answer == PGE_RESOLVE_APPLIED) {
                pge_CopySettings(&current, &scratch);
                if (result->code == CST_STEP_ACCEPT)
                    cst_ShowNoticeList(window, &context, result);
            }
        }
        pge_FreeSettingsCopy(&scratch);
    }
    FreePrepared(&prepared);
    if (answer != PGE_RESOLVE_APPLIED) {
        FreeIds(ids, inlineIds);
        return answer == PGE_RESOLVE_NO_MEMORY ? PGE_RESOLVE_ERROR : answer;
    }
    if (cst_AppendUniqueId(0, CST_CHANGED_INLINE, &ids, &idCount) != CST_OK) {
        FreeIds(ids, inlineIds);
        return PGE_RESOLVE_NO_MEMORY;
    }
    if (ids == inlineIds) {
        ids = ToHeap(inlineIds, idCount);
        if (!ids)
            return PGE_RESOLVE_NO_MEMORY;
    }
    *changed = ids;
    return PGE_RESOLVE_APPLIED;
}
