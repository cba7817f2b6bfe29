// The settings summary tree of the sheets and its icons.
#pragma once

#include "engine/pge_records.h"

// Frees the sheet's summary-icon record and clears the slot; 1.
INT sum_FreeIconRecord(SheetState *sheet);
