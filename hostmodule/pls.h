// The page-stream parser: the body of PYX_Write.
#pragma once

#include "hst.h"

// The universal exit, ESC "%-12345X".
#define PLS_UEL "\x1b%-12345X"
#define PLS_UEL_LENGTH 9u

// Parses the bytes of one PYX_Write call; answers how many were consumed.
DWORD pls_ParseStream(HostContext *context, const BYTE *data, DWORD length);
// Stores one whole data block (bytes at its tag) into the current page; the
// bytes it occupies, or 0 when it is not complete yet.
DWORD pls_StoreDataBlock(HostContext *context, const BYTE *bytes, DWORD available);
// Frees the carry-over buffer; FALSE when its release failed.
BOOL pls_FreeCarry(HostContext *context);
// Frees the buffer that merges carried bytes with a call's data.
void pls_FreeMerge(HostContext *context);
