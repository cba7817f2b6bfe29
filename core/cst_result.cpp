// Constraint results: the ranked result code, the id lists that grow from their
// inline room into heap blocks, value comparison, writes and the range checks.
#include "cst.h"
#include "itm_option.h"

#include "sto_stamp.h"
#include "utl.h"

#include <cstring>

namespace {

// Code and rank, most severe first.
struct SeverityRow {
    SHORT code;
    WORD rank;
};

const SeverityRow SeverityRank[] = {
    {6, 900}, {1, 800}, {7, 700}, {8, 600}, {15, 590}, {14, 580}, {12, 555}, {10, 550},
    {13, 545}, {11, 540}, {2, 500}, {5, 400}, {3, 300}, {9, 270}, {4, 200}, {0, 100},
};

// Allocates a block of n ids; null when memory is short.
WORD *NewIdBlock(DWORD n)
{
    return static_cast<WORD *>(GlobalAlloc(GMEM_FIXED, n * sizeof(WORD)));
}

// Capacity that cst_AppendUniqueId gives a list of count ids beyond its inline room.
DWORD GrownCapacity(WORD inlineCapacity, WORD count)
{
    DWORD capacity = inlineCapacity;
    while (capacity < count)
        capacity += CST_GROW_STEP;
    return capacity;
}

// Frees a list's heap block when it is not its inline room.
void FreeList(WORD *list, const WORD *inlineRoom)
{
    if (list && list != inlineRoom)
        GlobalFree(list);
}

// Points the three lists at their inline room.
void PointInline(ConstraintResult *result)
{
    result->rules7 = result->rules7Inline;
    result->rules8 = result->rules8Inline;
    result->items = result->itemsInline;
}

// Copies one list into destination storage (inline room or a new block); 2 when short of memory.
WORD CopyList(WORD inlineCapacity, WORD *inlineRoom, WORD **list, WORD *count, const WORD *source,
              WORD sourceCount)
{
    *count = 0;
    *list = inlineRoom;
    if (sourceCount > inlineCapacity) {
        WORD *block = NewIdBlock(GrownCapacity(inlineCapacity, sourceCount));
        if (!block)
            return CST_NOMEM;
        *list = block;
    }
    if (sourceCount)
        std::memcpy(*list, source, sourceCount * sizeof(WORD));
    *count = sourceCount;
    return CST_OK;
}

} // namespace

// A new zero-filled result with its lists on their inline room.
ConstraintResult *cst_NewResult()
{
    ConstraintResult *result =
        static_cast<ConstraintResult *>(GlobalAlloc(GMEM_ZEROINIT, sizeof(ConstraintResult)));
    if (result)
        PointInline(result);
    return result;
}

// Frees the outgrown lists and the result; 1, or 0 for null.
INT cst_FreeResult(ConstraintResult *result)
{
    if (!result)
        return 0;
    FreeList(result->rules7, result->rules7Inline);
    FreeList(result->rules8, result->rules8Inline);
    FreeList(result->items, result->itemsInline);
    GlobalFree(result);
    return 1;
}

// Frees outgrown lists, zero-fills the result and points the lists inline; 0.
WORD cst_ResetResult(ConstraintResult *result)
{
    if (!result)
        return 0;
    FreeList(result->rules7, result->rules7Inline);
    FreeList(result->rules8, result->rules8Inline);
    FreeList(result->items, result->itemsInline);
    std::memset(result, 0, sizeof(*result));
    PointInline(result);
    return 0;
}

// Deep copy of a result; the destination's own lists are released first.
WORD cst_CopyResult(ConstraintResult *destination, const ConstraintResult *source)
{
    if (!destination || !source)
        return CST_FAILED;
    if (destination == source)
        return CST_OK;
    cst_ResetResult(destination);
    destination->code = source->code;
    destination->conflictBits = source->conflictBits;
    WORD status = CopyList(CST_RULE_INLINE, destination->rules7Inline, &destination->rules7,
                           &destination->ruleCount7, source->rules7, source->ruleCount7);
    if (status == CST_OK)
        status = CopyList(CST_RULE_INLINE, destination->rules8Inline, &destination->rules8,
                          &destination->ruleCount8, source->rules8, source->ruleCount8);
    if (status == CST_OK)
        status = CopyList(CST_ITEM_INLINE, destination->itemsInline, &destination->items,
                          &destination->itemCount, source->items, source->itemCount);
    return status;
}

// Appends an id unless present; a list at a step boundary moves to a block 5 ids larger.
WORD cst_AppendUniqueId(WORD id, WORD inlineCapacity, WORD **list, WORD *count)
{
    if (!list || !*list || !count)
        return CST_FAILED;
    for (WORD i = 0; i < *count; i++) {
        if ((*list)[i] == id)
            return CST_OK;
    }
    WORD n = *count;
    if (n == 0xFFFF)
        return CST_NOMEM;
    if (n >= inlineCapacity && (n - inlineCapacity) % CST_GROW_STEP == 0) {
        WORD *block = NewIdBlock(static_cast<DWORD>(n) + CST_GROW_STEP);
        if (!block)
            return CST_NOMEM;
        std::memcpy(block, *list, n * sizeof(WORD));
        // Only a heap block is freed: the first move leaves the inline room.
        if (n > inlineCapacity)
            GlobalFree(*list);
        *list = block;
    }
    (*list)[n] = id;
    *count = n + 1;
    return CST_OK;
}

// Appends a rule id to list 1 (selector 0) or list 2.
WORD cst_AppendRuleId(WORD selector, ConstraintResult *result, WORD id)
{
    if (!result)
        return CST_FAILED;
    if (selector == 0)
        return cst_AppendUniqueId(id, CST_RULE_INLINE, &result->rules7, &result->ruleCount7);
    return cst_AppendUniqueId(id, CST_RULE_INLINE, &result->rules8, &result->ruleCount8);
}

// Appends n ids in turn; the first failure ends it.
WORD cst_AppendIds(WORD inlineCapacity, WORD **list, WORD *count, const WORD *ids, WORD n)
{
    if (!list || !count)
        return CST_FAILED;
    if (!ids || n == 0)
        return CST_OK;
    for (WORD i = 0; i < n; i++) {
        WORD status = cst_AppendUniqueId(ids[i], inlineCapacity, list, count);
        if (status != CST_OK)
            return status;
    }
    return CST_OK;
}

// Rank of a code; 0 for one outside the table.
WORD cst_SeverityRank(SHORT code)
{
    for (const SeverityRow &row : SeverityRank) {
        if (row.code == code)
            return row.rank;
    }
    return 0;
}

// Keeps the more severe code; 0 or an unknown code never replaces anything.
void cst_MergeSeverity(SHORT *held, SHORT code)
{
    if (!held || code == 0)
        return;
    WORD rank = cst_SeverityRank(code);
    if (rank && rank > cst_SeverityRank(*held))
        *held = code;
}

namespace {

// A number of a comparable type widened to 64 bits with its signedness.
bool ReadNumber(WORD type, const void *value, LONGLONG *out)
{
    switch (type) {
    case ITEM_TYPE_SHORT: { SHORT v; std::memcpy(&v, value, 2); *out = v; return true; }
    case ITEM_TYPE_WORD: { WORD v; std::memcpy(&v, value, 2); *out = v; return true; }
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_INT: { INT v; std::memcpy(&v, value, 4); *out = v; return true; }
    case ITEM_TYPE_DWORD:
    case ITEM_TYPE_FLAG: { DWORD v; std::memcpy(&v, value, 4); *out = v; return true; }
    case ITEM_TYPE_BYTE: { BYTE v; std::memcpy(&v, value, 1); *out = v; return true; }
    default: return false;
    }
}

// Equality of two texts up to and including the terminator.
bool SameText(const WCHAR *a, const WCHAR *b)
{
    for (;; a++, b++) {
        if (*a != *b)
            return false;
        if (*a == 0)
            return true;
    }
}

} // namespace

// Compares a rule value (left) with a setting value by the operator's low byte.
WORD cst_CompareValues(WORD op, WORD ruleType, const void *ruleValue, WORD settingType, const void *settingValue)
{
    if (!ruleValue || !settingValue)
        return CST_MISSING;
    if (ruleType != settingType)
        return CST_TYPES_DIFFER;
    BYTE code = static_cast<BYTE>(op & 0xFF);
    bool equality = code <= 1 || code == 7 || code == 8 || (code >= 10 && code <= 12);
    bool notEqual = code == 2;
    bool ordered = code >= 3 && code <= 6;
    if (ruleType == ITEM_TYPE_STRING) {
        const WCHAR *a = *static_cast<const WCHAR *const *>(ruleValue);
        const WCHAR *b = *static_cast<const WCHAR *const *>(settingValue);
        if (!a || !b)
            return CST_MISSING;
        if (!equality && !notEqual)
            return CST_OP_NOT_ALLOWED;
        bool same = SameText(a, b);
        return (same == equality) ? CST_TRUE : CST_FALSE;
    }
    LONGLONG a = 0, b = 0;
    if (!ReadNumber(ruleType, ruleValue, &a) || !ReadNumber(settingType, settingValue, &b))
        return CST_NOT_COMPARABLE;
    if (ruleType == ITEM_TYPE_FLAG && !equality && !notEqual)
        return CST_OP_NOT_ALLOWED;
    bool holds;
    if (equality)
        holds = a == b;
    else if (notEqual)
        holds = a != b;
    else if (ordered) {
        switch (code) {
        case 3: holds = a > b; break;
        case 4: holds = a >= b; break;
        case 5: holds = a < b; break;
        default: holds = a <= b; break;
        }
    } else
        return CST_OP_NOT_ALLOWED;
    return holds ? CST_TRUE : CST_FALSE;
}

// Writes one value with the size of its type (a STRING's text and its NUL).
WORD cst_SetValue(ConstraintContext *context, WORD item, WORD type, const void *value)
{
    if (!context || !value)
        return CST_FAILED;
    DWORD size;
    ValueSlot slot;
    slot.raw = 0;
    switch (type) {
    case ITEM_TYPE_FLAG: case ITEM_TYPE_LONG: case ITEM_TYPE_DWORD: case ITEM_TYPE_INT:
        size = 4; std::memcpy(slot.bytes, value, 4); break;
    case ITEM_TYPE_SHORT: case ITEM_TYPE_WORD:
        size = 2; std::memcpy(slot.bytes, value, 2); break;
    case ITEM_TYPE_BYTE:
        size = 1; std::memcpy(slot.bytes, value, 1); break;
    case ITEM_TYPE_STRING: {
        const WCHAR *text = *static_cast<const WCHAR *const *>(value);
        if (!text)
            return CST_FAILED;
        size = static_cast<DWORD>(lstrlenW(text)) * 2 + 2;
        slot.pointer = const_cast<WCHAR *>(text);
        break;
    }
    default:
        return CST_FAILED;
    }
    if (itm_SetValue(item, context->document, context->device, type, size, &slot) != ITM_STATUS_OK)
        return CST_FAILED;
    return CST_OK;
}

// Writes each entry in turn and records its id.
WORD cst_ApplyValueList(ConstraintContext *context, WORD **changed, WORD *changedCount, WORD n,
                        const ValueEntry *entries)
{
    if (!context || (n && !entries))
        return CST_FAILED;
    WORD written = 0;
    for (WORD i = 0; i < n; i++) {
        WORD status = cst_SetValue(context, entries[i].item, entries[i].type, entries[i].value);
        if (status != CST_OK)
            return status;
        written++;
        if (changed && changedCount &&
            cst_AppendUniqueId(entries[i].item, CST_CHANGED_INLINE, changed, changedCount) != CST_OK)
            return CST_FAILED;
    }
    return written ? 4 : 3;
}

const NumericRangeRow cst_NumericRanges[3] = {
    {ITEM_STAMP_FONT_HEIGHT, 600, 7, 1},
    {ITEM_ANNOTATION_FONT_HEIGHT, 24, 5, 1},
    {ITEM_NUMERIC_CHOICE, 240, 50, 10},
};

namespace {

// Bounds of the angle items 309-311 in tenths of a degree.
const INT kAngleLimit = 900;

// The first or last option value of an item's feature, widened by the change's type.
bool ReadLimit(ConstraintContext *context, const FeatureRecord *feature, WORD n, WORD changeType, INT *out)
{
    WORD type = 0;
    void *record = nullptr;
    ModelSession *s = context->session;
    if (ddd_LoadFeatureOption(0, s->mainFile, s->linkedFile, feature, n, &type, &record) != DDD_OK || !record)
        return false;
    bool ok = false;
    if (type == DDD_T_DOCUMENT_OPTION || type == DDD_T_DEVICE_OPTION) {
        const OptionRecord *option = static_cast<const OptionRecord *>(record);
        const void *value = option->value.value;
        if (value) {
            if (changeType == ITEM_TYPE_SHORT || changeType == ITEM_TYPE_WORD) {
                WORD v16;
                std::memcpy(&v16, value, 2);
                *out = itm_GetIntFromValue(changeType, &v16);
            } else {
                DWORD v32 = 0;
                std::memcpy(&v32, value, option->value.length >= 4 ? 4 : option->value.length);
                *out = itm_GetIntFromValue(changeType, &v32);
            }
            ok = true;
        }
    }
    ddd_ReleaseRecord(record);
    return ok;
}

// Fills the info of a refusal and answers 11 with message kind 2.
WORD RefuseRange(WORD *messageKind, RangeErrorInfo *info, INT minimum, INT maximum, WORD divisor, DWORD whole,
                 WORD type)
{
    info->minimum = minimum;
    info->maximum = maximum;
    info->divisor = divisor;
    info->wholeNumbers = whole;
    info->type = type;
    *messageKind = 2;
    return CST_STEP_ASK;
}

} // namespace

// Checks a change against the fixed table or the first and last option of its feature.
WORD cst_CheckNumericRange(ConstraintContext *context, const FeatureChange *change, ConstraintResult *result,
                           WORD *messageKind, RangeErrorInfo *info)
{
    (void)result;
    if (!context || !context->session || !context->document || !context->device || !change || !messageKind ||
        !info)
        return CST_FAILED;
    if (!change->value)
        return CST_STEP_NOTHING;
    if (info->flags & CST_RANGE_FIXED_TABLE) {
        for (const NumericRangeRow &row : cst_NumericRanges) {
            if (row.item != change->item)
                continue;
            WORD v;
            std::memcpy(&v, change->value, 2);
            if (v >= row.minimum && v <= row.maximum)
                return CST_STEP_ACCEPT;
            info->text[0] = 0;
            utl_LoadResourceString(301, info->text, static_cast<INT>(sizeof(info->text) / sizeof(WCHAR)));
            return RefuseRange(messageKind, info, row.minimum / row.divisor, row.maximum / row.divisor, 1, 1,
                               change->type);
        }
        if (change->item >= ITEM_STAMP_ANGLE_FIRST && change->item <= ITEM_STAMP_ANGLE_LAST) {
            INT v = itm_GetIntFromValue(change->type, change->value);
            if (v >= -kAngleLimit && v <= kAngleLimit)
                return CST_STEP_ACCEPT;
            info->text[0] = 0;
            utl_LoadResourceString(300, info->text, static_cast<INT>(sizeof(info->text) / sizeof(WCHAR)));
            return RefuseRange(messageKind, info, -kAngleLimit, kAngleLimit, 10, 1, change->type);
        }
        return CST_FAILED;
    }
    if (change->item == ITEM_SCALING &&
        itm_GetTypedValue(context->document, context->device, ITEM_SCALING_ON, ITEM_TYPE_FLAG) == 0)
        return CST_STEP_ACCEPT;
    WORD controlKind = 0, error = 0;
    DWORD count = 0;
    const WCHAR *name = nullptr;
    FeatureRecord *feature = nullptr;
    if (!ddd_GetFeatureInfo(context->session, change->item, &controlKind, &count, &name, &feature, &error) ||
        !feature)
        return CST_FAILED;
    INT low = 0, high = 0;
    // A range's options are its minimum, its maximum and then its default (as
    // the sheets read them): the maximum is the second, not the last option.
    WORD last = controlKind == ITM_CONTROL_RANGE && count > 2 ? 2 : static_cast<WORD>(count);
    bool ok = count > 0 && ReadLimit(context, feature, 1, change->type, &low) &&
              ReadLimit(context, feature, last, change->type, &high);
    ddd_ReleaseRecord(feature);
    if (!ok)
        return CST_FAILED;
    INT v = itm_GetIntFromValue(change->type, change->value);
    if (v >= low && v <= high)
        return CST_STEP_ACCEPT;
    WORD divisor = 1;
    DWORD whole = 1;
    if ((info->flags & (CST_RANGE_UNIT_CONVERT | CST_RANGE_TENTH_MM_TO_INCH)) && info->decimals > 0) {
        divisor = 1;
        for (INT i = 0; i < info->decimals && divisor < 10000; i++)
            divisor = static_cast<WORD>(divisor * 10);
        whole = 0;
    }
    // The limits in the form the user interface shows them: tenths and
    // colour-balance steps, then in inches where the sheet shows inches.
    DWORD steps = 0;
    if (info->flags & CST_RANGE_UNIT_CONVERT)
        steps |= UTL_ITEM_TO_SHOWN;
    if ((info->flags & CST_RANGE_TENTH_MM_TO_INCH) && info->unitMode == 1)
        steps |= UTL_ITEM_TO_INCH;
    utl_ConvertItemValue(change->item, low, steps, &low);
    utl_ConvertItemValue(change->item, high, steps, &high);
    info->text[0] = 0;
    return RefuseRange(messageKind, info, low, high, divisor, whole, ITEM_TYPE_LONG);
}

// Maps a conflict class to the next step of the user interface.
WORD cst_ClassifyConflict(HANDLE printer, ConstraintContext *context, const FeatureChange *change,
                          ConstraintResult *result, ConflictClass conflictClass, WORD *messageKind,
                          RangeErrorInfo *info)
{
    if (!messageKind)
        return CST_FAILED;
    *messageKind = 1;
    switch (conflictClass) {
    case 1:
        return CST_STEP_NOTHING;
    case 4: case 36: case 132:
        return CST_STEP_ASK;
    case 68: case 100:
        *messageKind = 4;
        return CST_STEP_ASK;
    case 8:
        return cst_CheckNumericRange(context, change, result, messageKind, info);
    case 12: {
        WORD step = cst_CheckNumericRange(context, change, result, messageKind, info);
        if (step == CST_STEP_ACCEPT) {
            *messageKind = 1;
            return CST_STEP_ASK;
        }
        return step;
    }
    case 16:
        return cst_CheckStampCount(printer, context, change, messageKind);
    default:
        return CST_FAILED;
    }
}

// Room for another user stamp: item 272 9; item 0x9001 3 below the most stamps,
// else 11 with the stamp-count message; 1 a failed count or another item.
WORD cst_CheckStampCount(HANDLE printer, ConstraintContext *context, const FeatureChange *change, WORD *messageKind)
{
    if (!context || !change || !messageKind)
        return CST_FAILED;
    if (change->item == ITEM_OBJECT_CLASS)
        return CST_STEP_ACCEPT;
    if (change->item != ITEM_STAMP_ADD)
        return CST_FAILED;
    WORD count = 0;
    if (sto_CountStamps(printer, &count, context->session) != STAMP_OK)
        return CST_FAILED;
    if (count < CST_MAX_STAMPS)
        return CST_STEP_NOTHING;
    *messageKind = 3;
    return CST_STEP_ASK;
}
