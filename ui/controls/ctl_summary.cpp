// The one-line summary of the paper, the output paper and the zoom that the
// basic, paper-source and layout pages show, with its tooltip.
#include "controls/ctl_helpers.h"

#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "itm.h"
#include "utl.h"
#include "uut.h"

#include <commctrl.h>
#include <prsht.h>

namespace {

// Longest separator and zoom texts taken from the resource module.
const int kSeparatorChars = 8;
const int kZoomChars = 16;

// Appends text to line (CTL_SUMMARY_CHARS units).
void Append(LPWSTR line, LPCWSTR text)
{
    uut_AppendBounded(line, text, CTL_SUMMARY_CHARS);
}

// Appends the current option text of the item, cut at its last "(" and then
// by one more byte (the blank before it); FALSE when the item has no option text.
BOOL AppendOptionText(MessageContext *context, WORD item, LPWSTR line)
{
    LPCWSTR option = nullptr;
    if (!pge_GetCurrentOption(context, item, &option) || !option)
        return FALSE;
    WCHAR tidy[CTL_SUMMARY_CHARS] = {};
    // The option text is copied so that the cuts below work on a local buffer; lstrcpynW counts
    // the terminator, so at most CTL_SUMMARY_CHARS - 1 units are kept.
    lstrcpynW(tidy, option, CTL_SUMMARY_CHARS);
    int before = lstrlenW(tidy);
    uut_CutAtParenthesis(tidy);
    // A shorter text means a parenthesis was cut, and only then is the blank removed: "A4 (210 x
    // 297)" becomes "A4 " with 3 bytes, then "A4" with 2. A text without a parenthesis keeps its
    // last character.
    if (lstrlenW(tidy) < before) {
        int bytes = (int)uut_AnsiByteLength(tidy);
        if (bytes > 0)
            uut_TruncateToAnsiBytes(bytes - 1, tidy);
    }
    Append(line, tidy);
    return TRUE;
}

}  // namespace

// Joins paper, output paper and zoom in a local line and copies it to text only at the end, so a
// return of 0 leaves the caller's buffer untouched. The buffer must hold CTL_SUMMARY_CHARS units.
DWORD ctl_BuildSummaryLine(MessageContext *context, LPWSTR text)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!text || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    INT pages = 0, layout = 0, output = 0;
    if (!ctl_ReadItemNumber(document, device, ITEM_PAGES_PER_SHEET, &pages) ||
        !ctl_ReadItemNumber(document, device, ITEM_LAYOUT_KIND, &layout) ||
        !ctl_ReadItemNumber(document, device, ITEM_OUTPUT_PAPER, &output))
        return 0;
    HMODULE resources = utl_ResourceModule();
    WCHAR line[CTL_SUMMARY_CHARS] = {};
    if (!AppendOptionText(context, ITEM_DM_PAPER_SIZE, line))
        return 0;
    // The output paper appears only when it differs from the paper; otherwise the zoom follows the
    // paper name directly.
    if (output != PAPER_CODE_SAME_AS_PAPER) {
        WCHAR separator[kSeparatorChars + 1] = {};
        LoadStringW((HINSTANCE)resources, CTL_IDS_SUMMARY_SEPARATOR, separator, kSeparatorChars + 1);
        Append(line, separator);
        if (!AppendOptionText(context, ITEM_OUTPUT_PAPER, line))
            return 0;
    }
    WCHAR zoom[kZoomChars + 1] = {};
    // A percentage is read only for one page per sheet with a layout other than 2; every other
    // combination gets the fixed text.
    if (pages != 1 || layout == 2) {
        LoadStringW((HINSTANCE)resources, CTL_IDS_NO_ZOOM, zoom, kZoomChars + 1);
    } else {
        INT percent = 0;
        WCHAR format[kZoomChars + 1] = {};
        if (!ctl_GetZoomPercent(context, &percent))
            return 0;
        LoadStringW((HINSTANCE)resources, CTL_IDS_ZOOM_FORMAT, format, kZoomChars + 1);
        utl_FormatNumberedV(zoom, kZoomChars + 1, format, percent);
    }
    Append(line, zoom);
    lstrcpynW(text, line, CTL_SUMMARY_CHARS);
    return 1;
}

// Runs the kind's default handler first and returns its result on every path, so the summary work
// never changes the answer to the message.
INT_PTR ctl_SummaryTextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData)
{
    INT_PTR result = 0;
    RowHandler kindHandler = pge_GetDefaultHandler(context);
    if (kindHandler)
        result = kindHandler(context, message, wParam, lParam, row, kindData);
    HWND page = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(page);
    DWORD controlId = 0;
    if (!sheet || !pge_GetControlId(row, &controlId))
        return result;
    HWND tooltip = pge_GetTooltipWindow(sheet, pge_GetHandlerKind(context));
    // The tool is registered with an empty text; later passes find it by the same page and control
    // id to set its rectangle and text.
    if (message == WM_INITDIALOG) {
        pge_AddTool(page, tooltip, (UINT_PTR)controlId, 0, TEXT(""));
        return result;
    }
    BOOL activation = message == WM_NOTIFY && lParam && ((const NMHDR *)lParam)->code == PSN_SETACTIVE;
    if (!activation && message != PGE_MSG_REFRESH)
        return result;
    WCHAR line[CTL_SUMMARY_CHARS];
    // When no line can be built, the control and its tooltip keep their previous text.
    if (!ctl_BuildSummaryLine(context, line))
        return result;
    HWND control = GetDlgItem(page, (INT)controlId);
    SetWindowTextW(control, line);
    RECT rect = {};
    GetWindowRect(control, &rect);
    // GetWindowRect gives screen coordinates; mapping the two corners makes them relative to the
    // page, the window the tool is registered with.
    MapWindowPoints(nullptr, page, (POINT *)&rect, 2);
    pge_SetToolRect(page, tooltip, (UINT_PTR)controlId, 0, &rect);
    pge_SetTipText(sheet, line);
    // The tooltip is given the text held by the sheet, not the local line, which ends with this
    // call.
    pge_UpdateToolText(page, tooltip, (UINT_PTR)controlId, 0, pge_GetTipText(sheet));
    return result;
}
