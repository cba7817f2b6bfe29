// Constraint engine: checks a proposed value of one setting against the model's
// rules and a few built-in checks, ranks the outcome, lists the rules that fired
// and the items involved, and applies the actions of fired rules.
//
// Status words: 0 done, 1 bad argument or a failed model or settings read,
// 2 out of memory; the verdict is the result code inside the ConstraintResult.
#pragma once

#include <windows.h>

#include "ddd_session.h"
#include "itm.h"

#include <cstddef>

#define CST_OK 0
#define CST_FAILED 1
#define CST_NOMEM 2

// Inline room of the result's lists and of the engine's working lists.
#define CST_RULE_INLINE 8
#define CST_ITEM_INLINE 20
#define CST_CHANGED_INLINE 5
#define CST_GROW_STEP 5

// Rule flag bits.
#define CST_RULE_CODE_MASK 0x00FFu
#define CST_RULE_SKIP_MODE2 0x0100u
#define CST_RULE_SKIP_MODE1 0x0200u
#define CST_RULE_CLASS_MASK 0x3C00u
#define CST_RULE_MODE3_ONLY 0x4000u

// Answers of comparisons and conditions.
#define CST_TRUE 9
#define CST_FALSE 10
#define CST_MISSING 6
#define CST_TYPES_DIFFER 7
#define CST_NOT_COMPARABLE 8
#define CST_OP_NOT_ALLOWED 11

// Steps answered by cst_ClassifyConflict and the numeric range check.
#define CST_STEP_NOTHING 3
#define CST_STEP_ACCEPT 9
#define CST_STEP_ASK 11

// Most user stamps the stamp store holds.
#define CST_MAX_STAMPS 32

// ConflictItemBits.
#define CST_BIT_PAPER 0x0001u
#define CST_BIT_OUTPUT_PAPER 0x0002u
#define CST_BIT_DM_SOURCE 0x0004u
#define CST_BIT_TRAY 0x0008u
#define CST_BIT_SOURCE_A 0x0010u
#define CST_BIT_SOURCE_B 0x0020u
#define CST_BIT_INSERT_PAPER 0x0040u
#define CST_BIT_INSERTER_PAPER 0x0080u
#define CST_BIT_COVER_TRAY 0x0100u
#define CST_BIT_TRAILING_TRAY 0x0200u
#define CST_BIT_INSERT_TRAY 0x0400u
#define CST_BIT_BANNER_TRAY 0x0800u

// The arguments every check works on; all three must be present.
struct ConstraintContext {
    ModelSession *session;
    DocumentSettings *document;
    DeviceSettings *device;
};

// A proposed change; a null value means the item's current value is checked.
// For a STRING the value points at a slot that holds the text pointer.
struct FeatureChange {
    WORD item;
    WORD type;
    const void *value;
};

// One id list of a result: count, inline room and the storage in use.
struct ConstraintResult {
    SHORT code;
    WORD conflictBits;
    WORD ruleCount7;
    WORD rules7Inline[CST_RULE_INLINE];
    WORD *rules7;
    WORD ruleCount8;
    WORD rules8Inline[CST_RULE_INLINE];
    WORD *rules8;
    WORD itemCount;
    WORD itemsInline[CST_ITEM_INLINE];
    WORD *items;
};

// An entry of a value list written by cst_ApplyValueList.
struct ValueEntry {
    WORD item;
    WORD type;
    void *value;
};

// A fixed numeric range: item, maximum, minimum, divisor of the shown numbers.
struct NumericRangeRow {
    WORD item;
    WORD maximum;
    WORD minimum;
    WORD divisor;
};

// What the range message shows.
#define CST_RANGE_UNIT_CONVERT 0x1u
#define CST_RANGE_TENTH_MM_TO_INCH 0x2u
#define CST_RANGE_FIXED_TABLE 0x4u
struct RangeErrorInfo {
    WCHAR text[128];
    INT minimum;
    INT maximum;
    WORD type;
    DWORD wholeNumbers;
    WORD divisor;
    WORD flags;
    DWORD unitMode;
    INT decimals;
};

// ---- results and id lists (cst_result.cpp) ----

// A new zero-filled result with its lists on their inline room; null when out of memory.
ConstraintResult *cst_NewResult();
// Frees the result and the heap blocks of lists that outgrew their room; 1, or 0 for null.
INT cst_FreeResult(ConstraintResult *result);
// Frees outgrown lists, zero-fills the result and points the lists inline again; 0.
WORD cst_ResetResult(ConstraintResult *result);
// Deep copy of code, bits and the three lists; 2 when memory is short.
WORD cst_CopyResult(ConstraintResult *destination, const ConstraintResult *source);
// Appends an id unless present: 0 appended or present, 1 no list, 2 out of memory.
WORD cst_AppendUniqueId(WORD id, WORD inlineCapacity, WORD **list, WORD *count);
// Appends a rule id to list 1 (selector 0) or list 2 (otherwise).
WORD cst_AppendRuleId(WORD selector, ConstraintResult *result, WORD id);
// Appends n ids in turn; 1 without a list, 0 for an empty array.
WORD cst_AppendIds(WORD inlineCapacity, WORD **list, WORD *count, const WORD *ids, WORD n);
// Rank of a result code in the severity table; 0 for a code not in it.
WORD cst_SeverityRank(SHORT code);
// Replaces the held code by the new one when its rank is strictly higher.
void cst_MergeSeverity(SHORT *held, SHORT code);
// Compares a rule value (left) with a setting value: 9, 10, 6, 7, 8 or 11.
WORD cst_CompareValues(WORD op, WORD ruleType, const void *ruleValue, WORD settingType, const void *settingValue);
// Writes one value with the size its type takes: 0 written, 1 refused.
WORD cst_SetValue(ConstraintContext *context, WORD item, WORD type, const void *value);
// Writes each entry and appends its id; 3 none, 4 some, 1 when appending fails.
WORD cst_ApplyValueList(ConstraintContext *context, WORD **changed, WORD *changedCount, WORD n,
                        const ValueEntry *entries);
// The fixed ranges of the numeric check.
extern const NumericRangeRow cst_NumericRanges[3];
// Range check of a change: 9 inside, 11 outside (kind 2, info filled), 3 no value, 1 error.
WORD cst_CheckNumericRange(ConstraintContext *context, const FeatureChange *change, ConstraintResult *result,
                           WORD *messageKind, RangeErrorInfo *info);
// The class the user interface keeps for each item; it picks the check a change gets.
using ConflictClass = WORD;
// Next step for a user-interface conflict class: 3, 9, 11 with the message kind, 1.
WORD cst_ClassifyConflict(HANDLE printer, ConstraintContext *context, const FeatureChange *change,
                          ConstraintResult *result, ConflictClass conflictClass, WORD *messageKind,
                          RangeErrorInfo *info);

// Room for another user stamp (class 16): 9 item 272, 3 or 11 (kind 3) item 0x9001, 1.
WORD cst_CheckStampCount(HANDLE printer, ConstraintContext *context, const FeatureChange *change, WORD *messageKind);

// ---- papers, poster fit and stamp layout (cst_paper.cpp) ----

// Room of a stamp-layout line and of each text it is made from (128 and a NUL).
#define CST_STAMP_TEXT_CHARS 129
#define CST_STAMP_LINE_CHARS (2 * CST_STAMP_TEXT_CHARS + 8)

// What clearing the stamp in use shows and writes: two message lines and the
// STRING entries that empty items 297 and 299 (each value a slot holding the text).
struct StampClearBlock {
    WCHAR *line1;
    WCHAR *line2;
    WORD count;
    ValueEntry *entries;
};

// 1 and a paper's size in 0.1 mm (a user paper from its width and height items,
// else its record's first size pair); 0 when not found.
INT cst_GetPaperSize(ConstraintContext *context, WORD paper, SizePair *size);
// 1 and a paper's printable area in 0.1 mm; 0 when not found.
INT cst_GetPrintableArea(ConstraintContext *context, WORD paper, SizePair *area);
// Poster fit: 0 fits or no poster layout, 13 page larger than the tiles, 14 a
// row and column would stay empty (involved: a new zero-ended list), 1 error.
WORD cst_CheckPosterPaper(ConstraintContext *context, const FeatureChange *change, WORD **involved);
// The stamp clear of item 296 or 321 (value 1): 0 (block filled when a stamp
// name is set), 1 read failure or another item, 2 out of memory.
WORD cst_CheckStampLayout(HANDLE printer, ConstraintContext *context, const FeatureChange *change,
                          StampClearBlock *block);
// Frees what a stamp-clear block holds and empties it.
void cst_FreeStampClear(StampClearBlock *block);

// ---- rules (cst_rules.cpp) ----

// One rule condition on the current settings, as the engine evaluates it
// (the paper-against-tray tests included): 1 holds, 0 not, 2 cannot be
// evaluated. The change and the rule-carrying record (both may be null) serve
// operator 9; bits (or null) gathers the conflict bits.
WORD cst_EvaluateCondition(ConstraintContext *context, const FeatureChange *change, const void *carrier, BYTE op,
                           WORD item, TypedValue *value, WORD *bits);
// 9 when the item's current value equals the value, 10 when it differs, 1 unreadable.
WORD cst_TestCondition(ConstraintContext *context, WORD item, WORD type, const void *value);
// Walks one rule list of a feature or option record (list selector 0: list 7,
// 1: list 8), collecting fired rules (collect 1) or applying their actions (0).
WORD cst_EvaluateRules(WORD mode, WORD collect, WORD selector, HANDLE printer, ConstraintContext *context,
                       const FeatureChange *change, ConstraintResult *result, const void *record, WORD **applied,
                       WORD *appliedCount, WORD **involved, WORD *involvedCount);
// Writes a rule's actions; 3 without actions, 4 all written, else the failed write's status.
WORD cst_ApplyRuleActions(ConstraintContext *context, const ConstraintRuleRecord *rule, WORD **changed,
                          WORD *changedCount);
// Fetches rules by id (selector 1: type 7, 0: type 8) and applies them: 3 none changed, 4 some, 1.
WORD cst_ApplyRuleList(WORD selector, ConstraintContext *context, WORD **changed, WORD *changedCount, WORD n,
                       const WORD *ruleIds);
// Checks a proposed value (or the current one) of an item: 0, 1, 2; the verdict
// in the result. changed receives null or a new zero-ended list (GlobalFree).
WORD cst_CheckChange(WORD mode, HANDLE printer, ModelSession *session, DocumentSettings *document,
                     DeviceSettings *device, const WORD *filter, WORD item, WORD type, const void *value,
                     ConstraintResult *result, WORD **changed, WORD scope);
