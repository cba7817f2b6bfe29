// Constraint messages: the texts that tell the user what a choice collides
// with, built from resource strings and the names and values of the settings
// involved, the message boxes that show them, and the next step for the sheet.
#pragma once

#include <windows.h>

#include "cst.h"

// Resource strings of the messages.
#define CST_STR_CAPTION 265
#define CST_STR_STAMP_LABEL 302
#define CST_STR_PER_PAGE 305
#define CST_STR_EMPTY_TEXT 306
#define CST_STR_STAMP_NONE 426
#define CST_STR_RANGE 700
#define CST_STR_RULE_WARN_VALUE 701
#define CST_STR_SIZE_MM 703
#define CST_STR_SOURCE_RANGE 704
#define CST_STR_RULE_ASK_VALUE 705
#define CST_STR_LINE 706
#define CST_STR_VALUE 707
#define CST_STR_VALUE_WARN 708
#define CST_STR_POSITION_ASK 709
#define CST_STR_CONDITION_WARN 710
#define CST_STR_NOTICE 711
#define CST_STR_CHANGED_ASK 712
#define CST_STR_ITEMS_MODE3 713
#define CST_STR_ITEMS_MODE2 714
#define CST_STR_ITEMS_MODE1 715
#define CST_STR_ITEMS_MODE0 716
#define CST_STR_RULE_WARN 724
#define CST_STR_RULE_ASK 725
#define CST_STR_VALUE_WARN2 4733
#define CST_STR_LANGUAGE 5146
#define CST_STR_SIZE_INCH 9247

// Text room of one message.
#define CST_MESSAGE_CHARS 1024
#define CST_VALUE_CHARS 128
#define CST_NAME_CHARS 128
#define CST_CONFLICT_CHARS 512
#define CST_CHANGE_CHARS 516
#define CST_LINE_CHARS 256
#define CST_LISTED_MAX 20

// Steps answered to the sheet.
#define CST_NEXT_FAILED 1
#define CST_NEXT_REJECT 3
#define CST_NEXT_NOTICE 4
#define CST_NEXT_ACCEPT 9
#define CST_NEXT_REJECT_CONDITION 10

// Unit options of a sheet: [0] inch units, [1] ranges rounded to tens.
typedef INT (*CstUnitOptionsSource)(HWND owner, INT options[2]);

// The user-interface frame names where the unit options of an owner window
// come from; without a source no box can be built.
void cst_SetUnitOptionsSource(CstUnitOptionsSource source);
// The unit options of the owner's sheet; 1, or 0 when there are none.
INT cst_GetUnitOptions(HWND owner, INT options[2]);

// 1 when the resource module's language (string 5146) reads right to left.
INT cst_IsRtlLanguage(HMODULE module);
// The box flags of a style with the right-to-left flags when they apply.
UINT cst_BoxFlags(HMODULE module, UINT style);

// Loads string id (at most capacity characters, 1024 for 0 or less) and fills
// it with the 8-byte arguments; 1 with a new text (GlobalFree), else 0 and null.
INT cst_LoadMessage(HMODULE module, WCHAR **text, INT capacity, UINT id, const ULONGLONG *arguments);

// A number of a value type, with divisor 1 as it is, else with its decimals or
// as a whole number; 1, or 0 for a type without a number form or no room.
INT cst_FormatScaledNumber(WCHAR *buffer, DWORD chars, WORD type, const void *value, DWORD divisor,
                           INT wholeNumbers);
// As cst_FormatScaledNumber with the remainder unpadded (divisor 10).
INT cst_FormatNumberText(WCHAR *buffer, DWORD chars, WORD type, const void *value, DWORD divisor);
// The size text of user paper slot 0-19 in the units of the options; 1 or 0.
INT cst_FormatUserPaperSize(HMODULE module, ConstraintContext *context, INT slot, const INT units[2],
                            WCHAR *buffer, DWORD chars);
// The custom size range of source record (type, id) that takes user paper; 1
// with the text, 0 when it takes none or cannot be read.
INT cst_FormatSourceRange(HMODULE module, ConstraintContext *context, WORD recordType, WORD id, WCHAR *buffer,
                          DWORD chars);
// The display text of an item (null value) or of a value of it, into a buffer
// of 128 characters; 1, or 0 when a name or value cannot be had.
INT cst_FormatValueText(INT withRanges, HMODULE module, ConstraintContext *context, WCHAR *buffer, WORD item,
                        const void *value, const INT units[2]);

// Adds an id to a zero-terminated list of at most 20 ids unless present or full.
void cst_AddToZeroList(WORD *listed, WORD item);
// 1 when the zero-terminated list holds the id.
INT cst_IsListed(const WORD *listed, WORD item);

// Line lists appended to a text of room characters; each answers 1, or 0 on a
// failure to read a name or value (lines that would not fit are left out).
INT cst_ListItemLines(HMODULE module, ConstraintContext *context, const WORD *items, WORD count, WORD *listed,
                      const INT units[2], WCHAR *text, DWORD room);
INT cst_ListConditionLines(HMODULE module, ConstraintContext *context, const FeatureChange *change,
                           const ConstraintResult *result, INT withRanges, WORD *listed, const INT units[2],
                           WCHAR *text, DWORD room);
INT cst_ListConflictBitLines(HMODULE module, ConstraintContext *context, const FeatureChange *change,
                             const ConstraintResult *result, WORD *listed, const INT units[2], WCHAR *text,
                             DWORD room);
INT cst_ListRuleActionLines(HMODULE module, ConstraintContext *context, const WORD *rules, WORD count,
                            INT withRanges, WORD *listed, const INT units[2], WCHAR *text, DWORD room);

// Text builders: 1 with a new text (GlobalFree), else 0 and null.
INT cst_BuildItemListMessage(WCHAR **text, HMODULE module, ConstraintContext *context, const WORD *items,
                             WORD count, INT stringId, const INT units[2]);
INT cst_BuildValueMessage(WCHAR **text, HMODULE module, ConstraintContext *context, WORD item,
                          const INT units[2]);
INT cst_BuildConflictMessage(WCHAR **text, WORD mode, HMODULE module, ConstraintContext *context,
                             const FeatureChange *change, const WCHAR *name, const WCHAR *valueText,
                             const WORD *items, const INT units[2]);
INT cst_BuildRuleConflictMessage(WCHAR **text, HMODULE module, ConstraintContext *context,
                                 const FeatureChange *change, const ConstraintResult *result, INT question,
                                 const WCHAR *extra1, const WCHAR *extra2, const INT units[2]);
INT cst_BuildPositionMessage(WCHAR **text, HMODULE module, ConstraintContext *context, const FeatureChange *change,
                             const ConstraintResult *result, const INT units[2]);
INT cst_BuildConditionMessage(WCHAR **text, HMODULE module, ConstraintContext *context,
                              const FeatureChange *change, const ConstraintResult *result, const INT units[2]);
INT cst_BuildNoticeMessage(WCHAR **text, HMODULE module, ConstraintContext *context, const ConstraintResult *result,
                           const INT units[2]);
INT cst_BuildValueChangeMessage(WCHAR **text, HMODULE module, ConstraintContext *context,
                                const FeatureChange *change, SHORT code, const INT units[2]);

// Message steps of the property sheets.
WORD cst_ShowConflictMessage(HWND owner, ConstraintContext *context, const FeatureChange *change,
                             const WCHAR *extra1, const WCHAR *extra2, const ConstraintResult *result);
// The poster-fit information box: 9 fits or shown, 3 not shown, 1 error.
WORD cst_ConfirmPosterPaper(HWND owner, ConstraintContext *context, const FeatureChange *change);
WORD cst_ShowNoticeList(HWND owner, ConstraintContext *context, const ConstraintResult *result);
WORD cst_ShowChangedSettings(HWND owner, ModelSession *session, DocumentSettings *document, DeviceSettings *device,
                             const WORD *items, WORD count);
WORD cst_ShowRangeError(HWND owner, ConstraintContext *context, DWORD divisor, INT wholeNumbers, WORD item,
                        const RangeErrorInfo *info, WORD type, const void *minimum, const void *maximum,
                        const INT units[2]);
