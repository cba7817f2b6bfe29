// Resource texts with numbered arguments and the message boxes of the module,
// which read right to left when the resource module's language does.
#include "uut.h"

#include "cst_message.h"
#include "utl.h"

namespace {

// Longest caption and text of a message box, and room for a format string.
const INT kCaptionChars = 128;
const INT kTextChars = 256;
const INT kFormatChars = 2048;
const INT kDefaultCapacity = 256;
// The scratch text is larger than any capacity a caller may ask, so that a
// piece the formatter leaves out for lack of room shows as a text too long.
const INT kMostCapacity = 4096;
const WORD kScratchChars = 0xFFFF;

} // namespace

// Formats into a scratch text first and copies only a text that fits.
INT uut_LoadFormattedString(void *unused, WCHAR **text, INT capacity, UINT id, const ULONGLONG *arguments)
{
    (void)unused;
    if (!text)
        return 0;
    *text = nullptr;
    if (capacity <= 0)
        capacity = kDefaultCapacity;
    if (capacity > kMostCapacity)
        capacity = kMostCapacity;
    WCHAR *format = static_cast<WCHAR *>(GlobalAlloc(GPTR, kFormatChars * sizeof(WCHAR)));
    WCHAR *scratch = static_cast<WCHAR *>(GlobalAlloc(GPTR, kScratchChars * sizeof(WCHAR)));
    INT ok = 0;
    if (format && scratch && utl_LoadResourceString(id, format, kFormatChars) > 0) {
        INT n = utl_FormatNumbered(scratch, kScratchChars, format, arguments);
        if (n >= 0 && n < capacity) {
            *text = static_cast<WCHAR *>(GlobalAlloc(GPTR, (SIZE_T)capacity * sizeof(WCHAR)));
            if (*text) {
                lstrcpynW(*text, scratch, capacity);
                ok = 1;
            }
        }
    }
    GlobalFree(format);
    GlobalFree(scratch);
    return ok;
}

// The core's right-to-left rule over the resource module.
INT uut_IsRtlUiLanguage()
{
    return cst_IsRtlLanguage(utl_ResourceModule());
}

// The frame and its tab controls get the mirrored layout, their children not.
INT uut_ApplyRtlLayout(HWND page)
{
    HWND frame = page ? GetParent(page) : nullptr;
    if (!frame)
        return 0;
    const LONG_PTR rtl = WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT;
    SetWindowLongPtrW(frame, GWL_EXSTYLE, GetWindowLongPtrW(frame, GWL_EXSTYLE) | rtl);
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR cls[64];
        if (GetClassNameW(child, cls, 64) > 0 && lstrcmpiW(cls, TEXT("SysTabControl32")) == 0)
            SetWindowLongPtrW(child, GWL_EXSTYLE, GetWindowLongPtrW(child, GWL_EXSTYLE) | rtl);
    }
    return 1;
}

// Loads caption and text by id (or takes the given ones) and shows the box.
INT uut_ResourceMessageBox(HWND owner, INT captionId, LPCWSTR caption, UINT style, INT textId, LPCWSTR text)
{
    WCHAR captionText[kCaptionChars + 1] = {0};
    WCHAR bodyText[kTextChars + 1] = {0};
    if (captionId != UUT_NO_STRING) {
        if (utl_LoadResourceString((UINT)captionId, captionText, kCaptionChars + 1) <= 0)
            return -1;
        caption = captionText;
    }
    if (textId != UUT_NO_STRING) {
        // A text that cannot be loaded shows as an empty box, as the caption still tells what failed.
        utl_LoadResourceString((UINT)textId, bodyText, kTextChars + 1);
        text = bodyText;
    }
    if (!text)
        return -1;
    return MessageBoxW(owner, text, caption, cst_BoxFlags(utl_ResourceModule(), style));
}
