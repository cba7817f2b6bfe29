// Geometry and lookups for the user interface: the placement of a rotated
// stamp text on a page (once, aligned, or tiled) and its point mapping; the
// binding edge, staple and punch positions as the printer understands them for
// an orientation and pages-per-sheet layout; the spooler's forms and the
// model's paper ids.
#pragma once

#include "itm_ids.h"

#include <windows.h>
#include <winspool.h>

struct ModelSession;

// Modes of utl_LayoutStamp.
#define STAMP_MODE_CENTRE_TURN 2  // turned about the text box's centre
// Most placements a tiled stamp answers.
#define STAMP_MAX_PLACEMENTS 0x7FFFFFF

typedef struct StampSize {
    float width;
    float height;
} StampSize;

typedef struct StampPoint {
    float x;
    float y;
} StampPoint;

// Where a stamp goes: the rotation, the first placement's origin and, when
// tiled, the cell and grid (columns and rows 0 for one placement).
typedef struct StampLayout {
    float matrix[4];  // cos a, sin a, -sin a, cos a
    float originX;
    float originY;
    float cellWidth;
    float cellHeight;
    WORD columns;
    WORD rows;
} StampLayout;
static_assert(sizeof(StampLayout) == 36);

// The settings a finishing position depends on.
typedef struct FinishingLayout {
    WORD orientation;    // item 7: 1 portrait, 2 landscape
    WORD pagesPerSheet;  // item 295
    WORD position;       // item 325 (binding), 326 (staple) or 344 (punch)
} FinishingLayout;

// Rotation classes of the pages-per-sheet layouts.
#define POSITION_CLASS_UPRIGHT 1   // 1, 4 and 16 pages per sheet
#define POSITION_CLASS_TURNED 2    // 2, 8 and 32: the sheet turns
#define POSITION_CLASS_END 99      // ends a table

typedef struct PositionRow {
    WORD orientation;
    WORD rotationClass;
    WORD result;
    WORD secondResult;
} PositionRow;

// Targets of utl_MapFinisherPosition.
#define FINISHER_TARGET_STAPLE ITEM_STAPLE
#define FINISHER_TARGET_PUNCH ITEM_PUNCH

// Lays out a stamp: 1 for one placement, columns x rows when tiled (at most
// STAMP_MAX_PLACEMENTS), -1 for a missing argument. A text box or page with no
// size tiles as one placement rather than dividing by zero.
INT utl_LayoutStamp(const StampSize *page, const StampSize *box, SHORT angle, WORD mode, WORD alignment,
                    StampLayout *out);
// Maps a point of the text to the page for a placement (0-based): 0, or -1
// for a missing argument or a placement beyond the last tile.
INT utl_MapStampPoint(const StampLayout *layout, const StampPoint *point, WORD placement, StampPoint *out);
// The first row for the layout's orientation and pages per sheet: 0 with its
// result, 1 when none matches or a row of that orientation has another class.
INT utl_LookupPositionTable(const PositionRow *rows, const FinishingLayout *layout, WORD *result);
// The physical binding position (item 267) of the logical one: 0, or 1.
INT utl_MapBindingEdge(const FinishingLayout *layout, WORD *physical);
// The physical staple (target 320) or punch (341) value of the logical one: 0, or 1.
INT utl_MapFinisherPosition(WORD target, const FinishingLayout *layout, SHORT *physical);

// ---- spooler forms ----

// Every form at level 1 in a new block (the caller frees it with GlobalFree):
// 1; 3 when the spooler fails or asks for no buffer; 10 when memory is short.
INT utl_EnumFormsAlloc(HANDLE printer, FORM_INFO_1W **forms, DWORD *needed, DWORD *returned);
// 1 when form n (1-based) exists and is built in; 0 otherwise and for n = 0.
INT utl_IsBuiltinForm(HANDLE printer, WORD n);
// A built-in form's index for a model paper id: the same number.
WORD utl_PaperIdToFormIndex(WORD id);
// A new copy (GlobalFree) of form n's name: 1; 2 beyond the last form; 3 no
// forms or the spooler failed; 10 missing argument or no memory.
INT utl_CopyFormName(HANDLE printer, WORD n, LPWSTR *name);
// utl_CopyFormName answering the copy or null.
LPWSTR utl_GetFormName(HANDLE printer, WORD n);
// 1 when an option of the paper-size item has that value, else 0.
INT utl_ModelHasPaperId(ModelSession *model, WORD id);
// The model's paper id of a form (low word 1 when found, *paperId 0 otherwise).
INT utl_FormIndexToPaperId(HANDLE printer, WORD formIndex, INT *paperId);
