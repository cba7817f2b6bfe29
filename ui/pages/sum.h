// The settings summary: the tree of a whole set of document settings (one line
// a setting, "name : value", a star before every value that differs from the
// model's default, the groups holding such values expanded), and the tooltips
// of the six summary icons beside the layout pictures.
#pragma once

#include "engine/pge_records.h"

#include <commctrl.h>

// One node of the summary template. A node with a setting and no children is
// a value line, with children a group captioned with the setting's name; a
// node with only a string is a group (children) or a fixed line. A list ends
// with a node whose stringId is SUM_LIST_END.
typedef struct SummaryNode {
    INT stringId;                  // resource string, 0 none
    WORD item;                     // setting, 0 none
    const struct SummaryNode *children; // null for a leaf
} SummaryNode;
#define SUM_LIST_END (-3)

// The star of a changed value and the separator between name and value.
#define SUM_STAR TEXT("*")
#define SUM_SEPARATOR TEXT(" : ")
// Room of one tree line, terminator included.
#define SUM_LINE_CHARS 512

// The summary icons: six tools 7000 to 7005, each with a tooltip text.
#define SUM_ICON_COUNT 6
#define SUM_ICON_TEXT_CHARS 256
#define SUM_ICON_TOOL_FIRST 7000

typedef struct SummaryIconEntry {
    INT shown;
    WCHAR text[SUM_ICON_TEXT_CHARS];
} SummaryIconEntry;

// One per sheet, held in SheetState::summaryIcons from the first page that
// shows the icons to the sheet's end (sum_FreeIconRecord).
struct SummaryIconRecord {
    SummaryIconEntry entries[SUM_ICON_COUNT];
};
static_assert(sizeof(SummaryIconEntry) == 4 + 2 * SUM_ICON_TEXT_CHARS, "icon entry layout");
static_assert(sizeof(SummaryIconRecord) == SUM_ICON_COUNT * sizeof(SummaryIconEntry), "icon record layout");

// Answers of sum_ValueText.
#define SUM_VALUE_FAILED 0
#define SUM_VALUE_SHOWN 1
#define SUM_VALUE_LEFT_OUT 3

// The root list of the summary template.
const SummaryNode *sum_RootTemplate();

// Shows the summary of settings (null: favourite number favorite, read from
// the window's current settings pair) in the tree-view control treeId of
// window: its items are deleted and the tree built anew. 1, or 0.
INT sum_ShowTree(MessageContext *context, HWND window, ModelSession *session, const DocumentSettings *settings,
                 INT favorite, INT treeId);
// Builds the nodes of list under parent; *changed is set when a line below
// carries the star. 1.
INT sum_BuildTree(MessageContext *context, HWND window, ModelSession *session, DocumentSettings *settings,
                  const SummaryNode *list, HTREEITEM parent, INT treeId, INT favorite, INT *changed);
// The line of a value node into text (textChars with the terminator), *changed
// set when it carries the star: SUM_VALUE_SHOWN, SUM_VALUE_LEFT_OUT, or
// SUM_VALUE_FAILED. Lines of settings 321 and 334 also insert their
// value-chosen children under the line (the tree's parent item).
INT sum_ValueText(HWND window, ModelSession *model, DeviceSettings *device, INT treeId, HTREEITEM parent,
                  DocumentSettings *document, const SummaryNode *node, WCHAR *text, INT textChars, INT *changed);

// Row handler of the summary icons (1186 on the Basic tab, 1534 on the layout
// dialog, and the previews 1212 and 1556): the tooltips are made at
// WM_INITDIALOG and refreshed at activation and refresh; the picture handler
// paints the icons.
INT_PTR sum_IconsItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
// Makes the sheet's SummaryIconRecord once and adds tools 7000 to 7005 to the
// sheet's tooltip window of the context's handler kind; 1, or 0.
INT sum_CreateIcons(MessageContext *context);
// Fills the entries from the window's current settings and places the tools
// of the shown ones over the icon control iconId; 1, or 0.
INT sum_UpdateIconRects(MessageContext *context, INT iconId);
// Fills the six entries in order; 1, or 0 when an entry cannot be built (the
// entries after it are left cleared).
INT sum_FillIconTexts(HWND window, DocumentSettings *document, SummaryIconRecord *record);
// Frees the sheet's summary-icon record and clears the slot; 1.
INT sum_FreeIconRecord(SheetState *sheet);
