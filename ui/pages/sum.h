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

// Resource strings of the summary: group captions and line names.
#define SUM_STR_BASIC 5102
#define SUM_STR_SOURCE 5103
#define SUM_STR_GRAPHICS 5104
#define SUM_STR_MARGINS 5110
#define SUM_STR_ADJUST 5117
#define SUM_STR_BALANCE 5118
#define SUM_STR_MATCHING 5119
#define SUM_STR_ADVANCED 5120
#define SUM_STR_BALANCE_A 5123
#define SUM_STR_BALANCE_B 5124
#define SUM_STR_BALANCE_C 5125
#define SUM_STR_BALANCE_D 5126
#define SUM_STR_ADJUST_B 5127
#define SUM_STR_ADJUST_C 5128
#define SUM_STR_ADJUST_D 5129
#define SUM_STR_ADJUST_A 5130
#define SUM_STR_MARGIN_GROUP 5133  // the per-paper margins (the group made from the store)
#define SUM_STR_BINDING_EDGE 5134
#define SUM_STR_INSERT_A 5136
#define SUM_STR_INSERT_B 5137
#define SUM_STR_INSERT_PAPER 5147
#define SUM_STR_PER_PAGE 5148
#define SUM_STR_OPTIONS 5177
#define SUM_STR_INSERT_C 9260
// The two states of the colour profiles: none, and the same as text and graphics.
#define SUM_STR_NO_PROFILE 79
#define SUM_STR_SAME_PROFILE 80
// Icon tooltips: the separator after a name, the break between lines, the
// stamp line's name, and the header-and-footer line's name and value.
#define SUM_STR_ICON_SEPARATOR 5314
#define SUM_STR_ICON_BREAK 5315
#define SUM_STR_STAMP 481
#define SUM_STR_ANNOTATION 5122
#define SUM_STR_ANNOTATION_ON 5316

// The root list of the summary template.
const SummaryNode *sum_RootTemplate();
// The list a group takes in place of list on a monochrome device, or null.
const SummaryNode *sum_MonochromeList(const SummaryNode *list);
// The children of the layout line (setting 321) for its value, of the job-type
// line (334) for its value, and of the page-number list group for the
// page-list mode; null for none.
const SummaryNode *sum_LayoutModeList(INT mode);
const SummaryNode *sum_JobTypeList(INT jobType);
const SummaryNode *sum_PageListModeList(INT mode);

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

// The setting's display name cut at its first line feed; 1, or 0 when it has
// none or it is hidden (starts with "!").
INT sum_SettingName(ModelSession *model, WORD item, WCHAR *name, INT chars);
// The display text of the setting's option whose value equals, cut at its
// last carriage return (the options as the window's pages list them); 1, or 0
// when no option has the value.
INT sum_OptionText(HWND window, ModelSession *model, WORD item, WORD type, const ValueSlot *value,
                   DocumentSettings *document, DeviceSettings *device, WCHAR *text, INT chars);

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
