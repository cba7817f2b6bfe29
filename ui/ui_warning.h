// Warnings of the sheet opening: the checks that run before a sheet's pages are
// shown keep at most two texts for the user in a WarningPair of the sheet's
// state; the page engine shows them once, at the first paint of a page.
#pragma once

#include <windows.h>

// The pair and its two texts in global memory (GlobalAlloc), a text null where
// there is none: slot 0 holds the first warning, slot 1 the conflict warning when slot 0 was taken.
struct WarningPair {
    WCHAR *texts[2];
};

#define UI_WARNING_SLOTS 2

// The text of slot 0 or 1 with *error 0; null with *error 1 for another index;
// null with *error 0 without a pair.
WCHAR *ui_GetWarningText(const WarningPair *pair, INT index, INT *error);
// Frees both texts and the pair and clears *pair; 1 (also for nothing to free).
INT ui_FreeWarningPair(WarningPair **pair);
