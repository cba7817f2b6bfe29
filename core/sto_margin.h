// Paper margins: per user under the printer's per-user key ("Paper Margin",
// one value per paper, seeded from the model's machine-level key), per printer
// as a chunked printer-data array, and the defaults; each set is kept in a
// stored edge order that callers convert from and to their own.
#pragma once

#include <windows.h>

#include <cstddef>

struct ModelSession;

// Four edges in tenths of a millimetre.
typedef struct MarginSet {
    LONG edges[4];
} MarginSet;
static_assert(sizeof(MarginSet) == 16);

#define MARGIN_DEFAULT_EDGE 46
// Margin order kinds: 1 swaps the last two edges, 2 the two halves.
#define MARGIN_ORDER_SWAP_LAST 1
#define MARGIN_ORDER_SWAP_HALVES 2
// Conversion directions.
#define MARGIN_TO_STORED 1
#define MARGIN_TO_CALLER 2

// Codes of the margin operations.
#define MARGIN_OK 1
#define MARGIN_OPEN_FAILED (-1)
#define MARGIN_ABSENT (-2)
#define MARGIN_WRITE_FAILED (-3)
#define MARGIN_NO_MEMORY (-4)
#define MARGIN_BAD (-5)
#define MARGIN_NONE (-100)

// One entry of the printer-level array, 20 bytes.
typedef struct PaperMarginEntry {
    WORD paperId;
    WORD zero;
    MarginSet margins;  // stored order
} PaperMarginEntry;
static_assert(sizeof(PaperMarginEntry) == 20);
static_assert(offsetof(PaperMarginEntry, margins) == 4);

// A per-user value, 20 bytes.
typedef struct UserPaperMargin {
    DWORD paperId;
    MarginSet margins;  // stored order
} UserPaperMargin;
static_assert(sizeof(UserPaperMargin) == 20);

// The printer-level array in memory; new global memory owned by the caller,
// freed with sto_FreePaperMarginTable.
typedef struct PaperMarginTable {
    PaperMarginEntry *entries;
    DWORD byteSize;
    DWORD count;
} PaperMarginTable;

INT sto_ConvertMarginOrder(SHORT direction, SHORT kind, MarginSet *stored, MarginSet *caller);
INT sto_GetDefaultMargins(MarginSet *out);
INT sto_GetDefaultMarginsInOrder(MarginSet *out, SHORT kind);

PaperMarginTable *sto_LoadPaperMarginTable(HANDLE printer);
INT sto_SavePaperMarginTable(HANDLE printer, const PaperMarginTable *table);
INT sto_FreePaperMarginTable(PaperMarginTable *table);
INT sto_FindPaperMargin(HANDLE printer, const PaperMarginTable *table, WORD paperId, MarginSet *out);
INT sto_PutPaperMarginEntry(HANDLE printer, PaperMarginTable *table, WORD paperId, const MarginSet *stored);
INT sto_GetPaperMarginInOrder(HANDLE printer, WORD paperId, MarginSet *out, const PaperMarginTable *table,
                              SHORT kind);
INT sto_SetPaperMargin(HANDLE printer, WORD paperId, const MarginSet *caller, PaperMarginTable *table, SHORT kind);

// A new string (GlobalFree): prefix + "Paper Margin".
INT sto_MakeMarginSourcePath(LPCWSTR prefix, LPWSTR *out);
INT sto_OpenUserMarginKey(HANDLE printer, ModelSession *model, LPCWSTR prefix, HKEY *out, LPWSTR *path);
INT sto_ReadUserPaperMargin(HANDLE printer, ModelSession *model, LPCWSTR prefix, WORD paperId, MarginSet *out);
INT sto_WriteUserPaperMargin(HANDLE printer, ModelSession *model, LPCWSTR prefix, WORD paperId,
                             const MarginSet *stored);
INT sto_ReadUserPaperMarginInOrder(HANDLE printer, ModelSession *model, WORD paperId, MarginSet *out,
                                   LPCWSTR prefix, SHORT kind);
INT sto_WriteUserPaperMarginInOrder(HANDLE printer, ModelSession *model, WORD paperId, const MarginSet *caller,
                                    LPCWSTR prefix, SHORT kind);
// The per-user value (when useUser), else the printer table's, else the
// defaults; always 1, in the caller's order.
INT sto_GetPaperMarginWithFallback(HANDLE printer, ModelSession *model, WORD paperId, MarginSet *out,
                                   LPCWSTR prefix, const PaperMarginTable *table, BOOL useUser, SHORT kind);
INT sto_ResetPaperMargins(HANDLE printer, ModelSession *model, BOOL userLevel, LPCWSTR prefix);
