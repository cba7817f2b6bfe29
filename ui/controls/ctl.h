// Control handlers of the page engine: the default handler of each control
// kind, found by kind, with the records their rows point to, and the readers
// of what the user typed into a field.
#pragma once

#include <windows.h>

#include "engine/pge_records.h"

// The default handler of a control kind (a RowHandler of the engine), or null
// for kinds without one.
RowHandler ctl_GetKindHandler(WORD kind);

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
