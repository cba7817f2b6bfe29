// Small helpers of the property sheets that the driver core also calls.
#pragma once

#include <windows.h>

// Frees a plain heap block with nothing of its own; 1, or 0 for null.
DWORD uut_FreeBlock(void *block);
