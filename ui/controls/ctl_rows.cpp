// Row bodies that pages share: the icon of the current value and the
// resolution that follows the print mode.
#include "controls/ctl_helpers.h"

#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "itm.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

namespace {

// Print-mode values (setting 271) and the resolutions they print at.
struct ModeResolution {
    INT mode;
    SHORT dpi;
};
const ModeResolution kModeResolutions[] = {{257, 600}, {776, 600}, {264, 300}};
// The resolution a print mode of 0 (setting 443) asks for after a colour-setting change.
const SHORT kPrintModeOffResolution = 300;
// The model option that couples the resolution to the print mode.
const DWORD kCoupledResolutionOption = 0x80000;

}  // namespace

INT_PTR ctl_IconItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, CtlIconCallback callback)
{
    (void)wParam;
    BOOL activation = message == WM_NOTIFY && lParam && ((const NMHDR *)lParam)->code == PSN_SETACTIVE;
    if (!callback || (!activation && message != PGE_MSG_REFRESH))
        return 0;
    HWND page = pge_GetContextWindow(context);
    DWORD controlId = 0;
    INT iconId = 0;
    if (!pge_GetControlId(row, &controlId))
        return 0;
    WORD item = pge_GetCurrentItemId(page, row);
    if (callback(context, item, (INT)controlId, &iconId) != 0)
        return 0;
    HICON icon = LoadIconW((HINSTANCE)utl_ResourceModule(), MAKEINTRESOURCEW(iconId));
    if (!icon)
        return 0;
    SendDlgItemMessageW(page, (INT)controlId, STM_SETICON, (WPARAM)icon, 0);
    // The icon is shared by the resource module, so the static keeps showing it.
    DestroyIcon(icon);
    return 0;
}

DWORD ctl_CoupleResolution(MessageContext *context, WORD changedItem)
{
    HWND page = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(page);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!sheet || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    if (!uut_HasModelOption(sheet, kCoupledResolutionOption))
        return 1;
    SHORT dpi = 0;
    if (changedItem == ITEM_COLOR_SETTING) {
        INT printMode = 0;
        if (!ctl_ReadItemNumber(document, device, ITEM_PRINT_MODE, &printMode))
            return 0;
        if (printMode == 0)
            dpi = kPrintModeOffResolution;
    } else {
        INT mode = 0;
        if (!ctl_ReadItemNumber(document, device, ITEM_COLOR_SETTING, &mode))
            return 0;
        for (const ModeResolution &m : kModeResolutions)
            if (m.mode == mode)
                dpi = m.dpi;
    }
    if (dpi == 0)
        return 1;
    ValueSlot value = {};
    itm_PutValue(ITEM_TYPE_SHORT, &value, &dpi);
    WORD across = itm_SetValue(ITEM_DM_PRINT_QUALITY, document, device, ITEM_TYPE_SHORT, 2, &value);
    WORD down = itm_SetValue(ITEM_DM_Y_RESOLUTION, document, device, ITEM_TYPE_SHORT, 2, &value);
    return across == ITM_STATUS_OK && down == ITM_STATUS_OK ? 1 : 0;
}
