// Edit fields of the page engine (kind 4, and the edit part of editable combo
// boxes and the buddy of up-down controls): the value shown in the sheet's
// unit with its decimals, what the user types checked against character
// lists, lengths and the value range, the commit when the field is left, the
// live update of text settings while typing, secrets stored scrambled, and the
// warnings of refused text.
//
// Lengths never drift: a field commits only when its text differs from the
// text it last showed, so leaving a page in inches keeps the stored 0.1 mm.
// The decimals and fixed-point flag that the unit gives a length are worked
// out per sheet (ctl_GetEditFormat) and never written into the shared EditSpec.
#pragma once

#include "controls/ctl.h"

// Character lists of a text field: four zero-ended lists of resource string
// ids (allowed single-byte ranges, allowed double-byte ranges, refused
// single-byte characters, refused double-byte characters; uut_CheckTextChars),
// then the warning text shown when a text is refused (PGE_NONE: none).
struct CharFilter {
    const UINT *singleRanges;
    const UINT *doubleRanges;
    const UINT *refusedSingle;
    const UINT *refusedDouble;
    INT warningId;
};

// The working record of one edit on one page window, kept in the session's
// control-data list 0 from PSN_SETACTIVE to the next PSN_KILLACTIVE, PSN_APPLY
// or PSN_RESET (made by ctl_CreateEditCache, freed by ctl_DropEditCache).
struct EditCache {
    WCHAR *committed;      // text edits: the last committed text, stored form (scrambled for a secret)
    WCHAR *typed;          // text edits: the text of the last accepted keystroke
    DWORD committedChars;  // room of committed, terminator included
    DWORD typedChars;      // room of typed, terminator included
    DWORD stepping;        // set while an up-down control steps the edit: the focus loss does not commit
    DWORD warning;         // set while a warning box is shown: no second box opens
    WCHAR *shown;          // the text the field last showed (every edit)
};

// Control-data list of the edit caches.
#define CTL_EDIT_CACHE_LIST 0

// Resource strings of the edit warnings.
#define CTL_STR_WARNING_CAPTION 265
#define CTL_STR_LENGTH_RULE 425     // name, min, max, max, max / 2
#define CTL_STR_RANGE_RULE_A 445    // name, min, max
#define CTL_STR_RANGE_RULE_B 447    // name, min, max
#define CTL_STR_MAX_RULE 737        // name, max
#define CTL_STR_FROM_RULE 738       // name, 1 (setting 5147) or min, max
#define CTL_STR_RANGE_RULE_C 743    // name, min, max

// Answers of ctl_ReadEditValue (ctl.h, with ctl_ShowEditValue, ctl_EditHandler
// and ctl_SetEditStepping).
#define CTL_READ_ACCEPTED 0
#define CTL_READ_FAILED (-1)
#define CTL_READ_REFUSED (-2)

// Answers of ctl_CommitEdit (those of pge_ApplyUserChoice, and 3 for a
// disabled field or a text that is what the field showed).
#define CTL_COMMIT_ACCEPTED 1
#define CTL_COMMIT_REFUSED 2
#define CTL_COMMIT_UNCHANGED 3
#define CTL_COMMIT_FAILED (-1)

// The EditSpec a row's kind data leads to (a pointer to a pointer), or null.
const EditSpec *ctl_GetRowEditSpec(const void *kindData);

// The flags and decimals the field shows an item with on this page window's
// sheet: the edit record's own, and for a length (UUT_EDIT_LENGTH) those of the
// sheet's unit; 1 when the item is a length.
INT ctl_GetEditFormat(HWND window, WORD item, const EditSpec *editing, DWORD *flags, INT *decimals);

// Converts a value of a length item between 0.1 mm and the sheet's unit
// (direction UUT_TO_SHOWN or UUT_TO_STORED): items 268, 269, 324 and 1825 to
// 1828 on their low 16 bits, 460 and 461 whole; 1 for a length item (out is in
// unchanged in millimetres), 0 for any other (out = in).
INT ctl_ConvertEditUnits(HWND window, INT direction, WORD item, WORD type, INT in, INT *out, const EditSpec *editing);

// Commits the field's text when it differs from the text last shown: 1
// accepted (a refresh is asked for), 2 refused (the stored value shown again,
// the focus back in the field), 3 disabled or unchanged, -1 failed. A refused
// entry is never stored.
INT ctl_CommitEdit(MessageContext *context, UINT message, const ControlRow *row, const EditSpec *editing, INT check);

// The live update of a text field while typing (EN_CHANGE): a keystroke past
// the limit is undone, else the text is applied at once; 1, 0 when nothing
// was done, -1 failed.
INT ctl_LiveUpdateEdit(MessageContext *context, const ControlRow *row, const EditSpec *editing);

// Shows the warning of a refused text (the filter's text id with its
// arguments, caption 265); 1 when the box was shown, 0 when none could open.
INT ctl_WarnEditText(MessageContext *context, const ControlRow *row, const EditSpec *editing);
// Shows a text rule's warning (caption 265, warning icon): string id formatted
// with the setting's name and its limits as the id takes them (425 name, min,
// max, max, max / 2; 445, 447, 743 name, min, max; 737 name, max; 738 name,
// from, max), the unformatted string when formatting fails; 1 when shown.
INT ctl_ShowTextRuleWarning(HWND owner, INT id, LPCWSTR name, INT minimum, INT maximum, INT from);

// The stored form of a text field's text (flags of its edit record): scrambled
// for UUT_EDIT_SECRET, as typed otherwise; an emptied secret stores the empty
// text, since the scrambler has no form for it. A new copy (GlobalFree), null
// when out of memory or the text cannot be scrambled.
WCHAR *ctl_MakeStoredText(DWORD flags, LPCWSTR text);

// The cache of an edit on a page window, made empty when missing (text
// buffers only for a text field; no edit record: none); null when out of memory.
EditCache *ctl_CreateEditCache(HWND window, INT controlId, const EditSpec *editing);
// The cache of an edit on a page window, or null.
EditCache *ctl_FindEditCache(HWND window, INT controlId);
// Drops an edit's cache (its texts) from control-data list 0; 1, 0 when absent.
INT ctl_DropEditCache(HWND window, INT controlId);

// The no-drift rule, for every field that commits a shown value: remembers
// the text the field now shows (making its cache when needed); 1 or 0.
INT ctl_NoteShownEditText(HWND window, INT controlId);
// 1 when the field holds exactly the text it last showed, so that committing
// it would only turn a rounded value back into a different one; 0 when it
// differs or nothing was shown.
INT ctl_IsEditTextUnchanged(HWND window, INT controlId);
