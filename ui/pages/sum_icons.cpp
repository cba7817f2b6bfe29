// The summary icons' tooltips: six tools over the icons the picture control
// draws beside the layout preview, each spelling out the settings its icon
// stands for (orientation, duplex, output options, overlays, finishing, the
// output icon). The sheet keeps their texts in its SummaryIconRecord.
#include "pages/sum.h"

#include "pages/pic.h"

#include "ddd_session.h"
#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "itm.h"
#include "itm_ids.h"
#include "utl.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstring>

namespace {

// Size and spacing of the icons in the control: columns of four, 34 pixels apart.
const LONG kIconSize = 32;
const LONG kColumnStep = 34;
const LONG kColumnIndent = 2;
const INT kIconsPerColumn = 4;
// Tip width of a tooltip window made here.
const INT kTipWidth = 256;
// Room of a resource text of the tooltips: no piece is longer than an entry.
const INT kPieceChars = SUM_ICON_TEXT_CHARS;

// An entry being built, and whether its text was already cut.
struct IconText {
    SummaryIconEntry *record;
    bool cut;
};

// Appends part to an entry's text, cut so that it fits with its terminator at
// a whole character: a surrogate pair goes in whole or not at all, a unit of a
// broken pair (a resource text cut by its loader) is never written, and once
// cut nothing more is added.
void AppendWhole(IconText *entry, const WCHAR *part)
{
    WCHAR *text = entry->record->text;
    INT used = lstrlenW(text);
    for (const WCHAR *p = part; !entry->cut && p && *p; ++p) {
        bool high = *p >= 0xD800 && *p <= 0xDBFF;
        bool low = *p >= 0xDC00 && *p <= 0xDFFF;
        bool pair = high && p[1] >= 0xDC00 && p[1] <= 0xDFFF;
        if ((high && !pair) || low)
            continue;
        INT needed = pair ? 2 : 1;
        if (used + needed > SUM_ICON_TEXT_CHARS - 1) {
            entry->cut = true;
            break;
        }
        text[used++] = *p;
        if (pair)
            text[used++] = *++p;
    }
    text[used] = 0;
}

// What an entry is built from: the page and its settings.
struct IconSource {
    HWND window;
    ModelSession *model;
    DocumentSettings *document;
    DeviceSettings *device;
};

bool LoadPiece(INT id, WCHAR *text)
{
    return utl_LoadResourceString((UINT)id, text, kPieceChars) > 0;
}

// Starts a new line of the entry (the line break when it holds text already).
void StartLine(IconText *entry)
{
    if (!entry->record->text[0])
        return;
    WCHAR text[kPieceChars];
    if (LoadPiece(SUM_STR_ICON_BREAK, text))
        AppendWhole(entry, text);
}

// A line "name, separator, value text" of a setting with the value given;
// false when the setting has no name or no option has the value.
bool AddValueLine(const IconSource &source, IconText *entry, WORD item, WORD type, const ValueSlot *value)
{
    WCHAR name[kPieceChars], separator[kPieceChars], shown[SUM_ICON_TEXT_CHARS];
    if (!sum_SettingName(source.model, item, name, kPieceChars) ||
        !sum_OptionText(source.window, source.model, item, type, value, source.document, source.device, shown,
                        SUM_ICON_TEXT_CHARS))
        return false;
    if (!LoadPiece(SUM_STR_ICON_SEPARATOR, separator))
        separator[0] = 0;
    StartLine(entry);
    AppendWhole(entry, name);
    AppendWhole(entry, separator);
    AppendWhole(entry, shown);
    return true;
}

// A line of a fixed name and value (resource strings, or a text for the value).
void AddFixedLine(IconText *entry, INT nameId, INT valueId, const WCHAR *valueText)
{
    WCHAR name[kPieceChars], separator[kPieceChars], value[kPieceChars];
    if (!LoadPiece(nameId, name))
        name[0] = 0;
    if (!LoadPiece(SUM_STR_ICON_SEPARATOR, separator))
        separator[0] = 0;
    if (valueId && !LoadPiece(valueId, value))
        value[0] = 0;
    StartLine(entry);
    AppendWhole(entry, name);
    AppendWhole(entry, separator);
    AppendWhole(entry, valueId ? value : valueText);
}

bool Read(const IconSource &source, WORD item, WORD *type, ValueSlot *value)
{
    DWORD size = 0;
    value->raw = 0;
    return itm_GetValue(item, source.document, source.device, type, &size, value) == ITM_STATUS_OK;
}

// The setting's number; false when it cannot be read.
bool Number(const IconSource &source, WORD item, INT *number)
{
    WORD type = 0;
    ValueSlot value;
    if (!Read(source, item, &type, &value) || type == ITEM_TYPE_STRING)
        return false;
    *number = itm_ReadIntValue(type, &value);
    return true;
}

// The line of a setting with its own value.
bool AddLine(const IconSource &source, IconText *entry, WORD item)
{
    WORD type = 0;
    ValueSlot value;
    return Read(source, item, &type, &value) && AddValueLine(source, entry, item, type, &value);
}

// The line of a setting when its number passes the test; true when left out.
template <typename Test> bool AddLineWhen(const IconSource &source, IconText *entry, WORD item, Test test)
{
    INT number = 0;
    if (!Number(source, item, &number))
        return false;
    return !test(number) || AddLine(source, entry, item);
}

bool Orientation(const IconSource &source, IconText *entry)
{
    return AddLine(source, entry, ITEM_DM_ORIENTATION) &&
           AddLineWhen(source, entry, ITEM_TURN_PAGES, [](INT v) { return v != 0; });
}

bool Duplex(const IconSource &source, IconText *entry)
{
    SheetState *sheet = pge_GetSheetState(source.window);
    if (sheet && sheet->model && ddd_GetJobControlKind(sheet->model->mainFile) == 2)
        return true;
    INT number = 0;
    WORD type = 0;
    ValueSlot value;
    if (!Read(source, ITEM_DM_COLLATE, &type, &value) || type == ITEM_TYPE_STRING)
        return false;
    number = itm_ReadIntValue(type, &value) == 1 ? 1 : 0;
    value.raw = 0;
    itm_PutValue(type, &value, &number);
    return AddValueLine(source, entry, ITEM_DM_COLLATE, type, &value);
}

bool Output(const IconSource &source, IconText *entry)
{
    return AddLineWhen(source, entry, ITEM_SOURCE_A_ON, [](INT v) { return v != 0; }) &&
           AddLineWhen(source, entry, ITEM_BANNER_SHEET, [](INT v) { return v != 0; }) &&
           AddLineWhen(source, entry, ITEM_BANNER_PLACE, [](INT v) { return v == 1; });
}

bool Overlays(const IconSource &source, IconText *entry)
{
    WORD type = 0;
    ValueSlot value;
    if (!Read(source, ITEM_STAMP_NAME, &type, &value) || type != ITEM_TYPE_STRING)
        return false;
    const WCHAR *stamp = static_cast<const WCHAR *>(value.pointer);
    if (stamp && stamp[0])
        AddFixedLine(entry, SUM_STR_STAMP, 0, stamp);
    bool annotated = false;
    for (WORD item = ITEM_ANNOTATION_SWITCH_FIRST; item <= ITEM_ANNOTATION_TIME; ++item) {
        INT on = 0;
        if (!Number(source, item, &on))
            return false;
        annotated = annotated || on != 0;
    }
    if (annotated)
        AddFixedLine(entry, SUM_STR_ANNOTATION, SUM_STR_ANNOTATION_ON, nullptr);
    return AddLineWhen(source, entry, ITEM_RESET_EVERY_SIDE, [](INT v) { return v == 1; });
}

bool Finishing(const IconSource &source, IconText *entry)
{
    return AddLineWhen(source, entry, ITEM_STAPLE, [](INT v) { return v == 9 || v == 10; }) &&
           AddLineWhen(source, entry, ITEM_PUNCH, [](INT v) { return v == 5; }) &&
           AddLineWhen(source, entry, ITEM_LAYOUT_SWITCH, [](INT v) { return v != 0; });
}

bool OutputIcon(const IconSource &source, IconText *entry)
{
    return AddLineWhen(source, entry, ITEM_OUTPUT_ICON, [](INT v) { return v != 0; });
}

// The builders of entries 0 to 5.
typedef bool (*EntryBuilder)(const IconSource &source, IconText *entry);
const EntryBuilder kBuilders[SUM_ICON_COUNT] = {Orientation, Duplex, Output, Overlays, Finishing, OutputIcon};

// The tooltip window of the context's kind, made when the sheet has none.
HWND TooltipOf(MessageContext *context, SheetState *sheet, HWND page)
{
    WORD kind = pge_GetHandlerKind(context);
    HWND tooltip = pge_GetTooltipWindow(sheet, kind);
    if (!tooltip) {
        tooltip = pge_CreateTooltipWindow(page, kTipWidth);
        if (tooltip)
            pge_SetTooltipWindow(sheet, kind, tooltip);
    }
    return tooltip;
}

}  // namespace

INT sum_FillIconTexts(HWND window, DocumentSettings *document, SummaryIconRecord *record)
{
    if (!record)
        return 0;
    for (SummaryIconEntry &entry : record->entries) {
        entry.shown = 0;
        entry.text[0] = 0;
    }
    SheetState *sheet = pge_GetSheetState(window);
    DocumentSettings *current = nullptr;
    DeviceSettings *device = nullptr;
    pge_GetCurrentSettings(window, &current, &device);
    if (!sheet || !document)
        return 0;
    LayoutState state;
    if (pic_CollectLayoutState(document, window, &state) != 0)
        return 0;
    IconSource source = {window, sheet->model, document, device};
    for (INT i = 0; i < SUM_ICON_COUNT; ++i) {
        IconText entry = {&record->entries[i], false};
        if (!kBuilders[i](source, &entry)) {
            entry.record->text[0] = 0;
            return 0;
        }
        entry.record->shown = entry.record->text[0] ? 1 : 0;
    }
    return 1;
}

INT sum_CreateIcons(MessageContext *context)
{
    HWND page = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(page);
    if (!sheet)
        return 0;
    if (!sheet->summaryIcons) {
        sheet->summaryIcons = static_cast<SummaryIconRecord *>(GlobalAlloc(GPTR, sizeof(SummaryIconRecord)));
        if (!sheet->summaryIcons)
            return 0;
    }
    HWND tooltip = TooltipOf(context, sheet, page);
    if (!tooltip)
        return 0;
    for (INT i = 0; i < SUM_ICON_COUNT; ++i)
        pge_AddTool(page, tooltip, (UINT_PTR)(SUM_ICON_TOOL_FIRST + i), TTF_SUBCLASS,
                    sheet->summaryIcons->entries[i].text);
    return 1;
}

INT sum_UpdateIconRects(MessageContext *context, INT iconId)
{
    HWND page = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(page);
    if (!sheet || !sheet->summaryIcons)
        return 0;
    SummaryIconRecord *record = sheet->summaryIcons;
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetCurrentSettings(page, &document, &device) || !sum_FillIconTexts(page, document, record))
        return 0;
    HWND control = GetDlgItem(page, iconId);
    HWND tooltip = pge_GetTooltipWindow(sheet, pge_GetHandlerKind(context));
    if (!control || !tooltip)
        return 0;
    RECT place = {};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, page, (POINT *)&place, 2);
    for (INT j = 0; j < SUM_ICON_COUNT; ++j) {
        RECT rect = {0, 0, 0, 0};
        if (record->entries[j].shown) {
            rect.left = place.left + kColumnStep * (j / kIconsPerColumn) + kColumnIndent;
            rect.top = place.top + kIconSize * (j % kIconsPerColumn);
            rect.right = rect.left + kIconSize;
            rect.bottom = rect.top + kIconSize;
        }
        UINT_PTR tool = (UINT_PTR)(SUM_ICON_TOOL_FIRST + j);
        pge_SetToolRect(page, tooltip, tool, TTF_SUBCLASS, &rect);
        pge_UpdateToolText(page, tooltip, tool, TTF_SUBCLASS, record->entries[j].text);
    }
    return 1;
}

INT_PTR sum_IconsItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    DWORD controlId = 0;
    if (message == WM_INITDIALOG) {
        sum_CreateIcons(context);
    } else if ((message == WM_NOTIFY && lParam && ((const NMHDR *)lParam)->code == PSN_SETACTIVE) ||
               message == PGE_MSG_REFRESH) {
        if (pge_GetControlId(row, &controlId))
            sum_UpdateIconRects(context, (INT)controlId);
    }
    return pic_PictureItemHandler(context, message, wParam, lParam, row, kindData);
}

INT sum_FreeIconRecord(SheetState *sheet)
{
    if (!sheet)
        return 1;
    if (sheet->summaryIcons)
        GlobalFree(sheet->summaryIcons);
    sheet->summaryIcons = nullptr;
    return 1;
}
