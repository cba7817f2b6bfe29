// Tooltip windows of the pages and their tools: every tool record is made
// fresh, in the 64-byte form, with the resource module as the instance that
// resolves a text given as a string id.
#include "engine/pge_sheets.h"

#include "utl.h"

#include <commctrl.h>

#include <cstddef>

namespace {

// The tool record as the pages send it: the layout without the trailing
// reserved pointer.
const UINT kToolRecordSize = 64;
static_assert(offsetof(TTTOOLINFOW, lParam) + sizeof(LPARAM) == kToolRecordSize, "tool record of the second version");

// A zeroed tool record of the owner's tool id with the caller's flags.
TTTOOLINFOW ToolRecord(HWND owner, UINT_PTR toolId, UINT flags)
{
    TTTOOLINFOW tool = {};
    tool.cbSize = kToolRecordSize;
    tool.uFlags = flags;
    tool.hwnd = owner;
    tool.uId = toolId;
    tool.hinst = (HINSTANCE)utl_ResourceModule();
    return tool;
}

// Sends a tool record with the text (adding the tool or replacing its text); 0 for no text.
DWORD SendToolText(UINT message, HWND owner, HWND tooltip, UINT_PTR toolId, UINT flags, LPCWSTR text)
{
    if (!text)
        return 0;
    TTTOOLINFOW tool = ToolRecord(owner, toolId, flags);
    tool.lpszText = (LPWSTR)text;
    SendMessageW(tooltip, message, 0, (LPARAM)&tool);
    return 1;
}

}  // namespace

// A tooltip window owned by the window (always tipping); with a width other
// than 0 its tips wrap at that width. Null when it cannot be made.
HWND pge_CreateTooltipWindow(HWND owner, INT maxTipWidth)
{
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, (HINSTANCE)utl_ResourceModule(), nullptr);
    if (tip && maxTipWidth != 0)
        SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, (LPARAM)maxTipWidth);
    return tip;
}

// Adds a tool of the owner with a text (a string or a resource string id); 0 for no text.
DWORD pge_AddTool(HWND owner, HWND tooltip, UINT_PTR toolId, UINT flags, LPCWSTR text)
{
    return SendToolText(TTM_ADDTOOLW, owner, tooltip, toolId, flags, text);
}

// Gives a tool of the owner a new text; 0 for no text.
DWORD pge_UpdateToolText(HWND owner, HWND tooltip, UINT_PTR toolId, UINT flags, LPCWSTR text)
{
    return SendToolText(TTM_UPDATETIPTEXTW, owner, tooltip, toolId, flags, text);
}

// Moves a tool of the owner to the rectangle (the owner's client coordinates); 1.
DWORD pge_SetToolRect(HWND owner, HWND tooltip, UINT_PTR toolId, UINT flags, const RECT *rect)
{
    TTTOOLINFOW tool = ToolRecord(owner, toolId, flags);
    if (rect)
        tool.rect = *rect;
    SendMessageW(tooltip, TTM_NEWTOOLRECTW, 0, (LPARAM)&tool);
    return 1;
}
