// The About dialog (page 8): the model's title and notice in two fonts of
// its own, the version of the driver and of the model file, a line of text,
// the printer's picture and the button that opens the printer's web site.
// The two fonts are made at the first paint and deleted with the dialog.
#include "pages/pap_advanced.h"
#include "pages/bas_rows.h"

#include "pages/pic.h"

#include "controls/ctl_button.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"

#include "ddd.h"
#include "ddd_session.h"
#include "ui_sheet.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

namespace {

// The driver's own version, the first four numbers of the version text.
const ULONGLONG kDriverVersion[] = {2, 5, 35, 0};

// Character sets whose fonts keep the built-in set: the dialog font's would
// give the title a face without its glyphs.
// Shift-JIS 128, Hangul 129, GB2312 134 and Big5 136.
const BYTE kKeptCharsets[] = {128, 129, 134, 136};

// The module-wide fonts of the About dialog; only one paints at a time.
HFONT g_titleFont = nullptr;
HFONT g_bodyFont = nullptr;

const ShellTarget kWebSite = {PGE_NONE};
const ButtonAction kWebSiteAction = {CTL_ACTION_SHELL, &kWebSite};
const TextSpec kAboutText = {PGE_TEXT_MODE_STATE, PGE_NONE, {0, 0}};

#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kWebButton, {(WORD)PAP_ITEM_WEB_BUTTON, 3});
#undef ITEMS

#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
const ControlRow kAboutRows[] = {
    {1761, 0, nullptr, PGE_KIND_TEXT, pap_AboutTextHandler, &kAboutText, PGE_NONE, PGE_NONE, nullptr},
    {1353, N(kWebButton), kWebButton, PGE_KIND_BUTTON, nullptr, &kWebSiteAction, PGE_NONE, 9154, &bas_KeepOnReadOnly},
    {1217, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
};
static_assert(N(kAboutRows) == 3, "the About dialog's rows as its page table entry counts them");

const INT kAboutHelp[] = {1092, 1520, 1091, 1530, 1090, 1540, 1341, 7777, 0, 0};
const INT kAboutExtras[] = {PGE_NONE};

// Appends text to the buffer of room characters, cut where it would not fit;
// the buffer stays terminated.
void Append(WCHAR *buffer, INT room, const WCHAR *text)
{
    INT used = lstrlenW(buffer);
    if (text && used < room - 1)
        lstrcpynW(buffer + used, text, room - used);
}

// The number a resource string holds; 1 with it, 0 when it is missing or not a number.
INT LoadNumber(UINT id, INT *value)
{
    WCHAR text[16] = {0};
    CHAR narrow[16] = {0};
    INT length = utl_LoadResourceString(id, text, 16);
    if (length <= 0)
        return 0;
    for (INT i = 0; i < length && i < 15; ++i)
        narrow[i] = text[i] < 0x80 ? (CHAR)text[i] : '?';
    return uut_ParseDecimalInt(narrow, value);
}

// One About font: the built-in Arial of height 12 with the dialog font's
// character set (unless kept), at points and weight, then the face and size
// of the resource strings when they load; null when it cannot be made.
HFONT MakeFont(HWND dialog, HDC dc, INT points, LONG weight, UINT faceId, UINT sizeId)
{
    LOGFONTW font = {};
    font.lfHeight = 12;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = ANSI_CHARSET;
    lstrcpynW(font.lfFaceName, TEXT("Arial"), LF_FACESIZE);
    HFONT dialogFont = (HFONT)SendMessageW(dialog, WM_GETFONT, 0, 0);
    LOGFONTW own = {};
    if (dialogFont && GetObjectW(dialogFont, sizeof own, &own) == (INT)sizeof own)
        font.lfCharSet = pap_AboutFontCharset(own.lfCharSet);
    INT perInch = GetDeviceCaps(dc, LOGPIXELSY);
    font.lfHeight = -MulDiv(points, perInch, 72);
    font.lfWeight = weight;
    WCHAR face[LF_FACESIZE] = {0};
    if (utl_LoadResourceString(faceId, face, LF_FACESIZE) > 0)
        lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    INT size = 0;
    if (LoadNumber(sizeId, &size))
        font.lfHeight = -MulDiv(size, perInch, 72);
    return CreateFontIndirectW(&font);
}

// A model header string as a new text (GlobalFree), or null.
WCHAR *HeaderString(ModelSession *model, DWORD field)
{
    return model ? ddd_GetHeaderStringOrNull(model->mainFile, field, 0) : nullptr;
}

// The control's text and font: a missing font leaves the dialog's.
void SetTextAndFont(HWND dialog, INT controlId, HFONT font, const WCHAR *text)
{
    HWND control = GetDlgItem(dialog, controlId);
    if (!control)
        return;
    if (font)
        SendMessageW(control, WM_SETFONT, (WPARAM)font, FALSE);
    SetWindowTextW(control, text ? text : TEXT(""));
}

}  // namespace

PageDescriptor pap_AboutPage = {kAboutRows, (WORD)N(kAboutRows), 9999, kAboutHelp, kAboutExtras, 0};

BYTE pap_AboutFontCharset(BYTE dialogCharset)
{
    for (BYTE set : kKeptCharsets)
        if (dialogCharset == set)
            return ANSI_CHARSET;
    return dialogCharset;
}

HFONT pap_GetAboutTitleFont()
{
    return g_titleFont;
}

HFONT pap_GetAboutBodyFont()
{
    return g_bodyFont;
}

INT pap_FormatVersionText(MessageContext *context, WCHAR *text, INT room)
{
    if (!text || room <= 0)
        return 0;
    text[0] = 0;
    ModelSession *model = pge_GetModelData(context);
    DWORD packed = model && model->mainFile ? model->mainFile->formatVersion : 0;
    // A 2.5 model file counts its versions in the low half only.
    if ((packed >> 24) == 2 && ((packed >> 16) & 0xFF) == 5)
        packed &= 0xFFFF;
    const ULONGLONG arguments[] = {kDriverVersion[0], kDriverVersion[1], kDriverVersion[2], kDriverVersion[3],
                                   (ULONGLONG)packed};
    WCHAR *formatted = nullptr;
    if (!uut_LoadFormattedString(nullptr, &formatted, room, PAP_STR_VERSION, arguments))
        return 0;
    lstrcpynW(text, formatted, room);
    GlobalFree(formatted);
    HWND window = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(window);
    if (sheet && ui_DetectPreferencesHost(window, sheet->printerName, sheet->sheetMode) == UI_HOST_UNKNOWN)
        Append(text, room, TEXT("."));
    return 1;
}

INT_PTR CALLBACK pap_AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        pap_HideAtStart(window, PAP_ID_HIDDEN_ABOUT_TEXT);
    else if (message == WM_LBUTTONDBLCLK)
        pap_RevealOnDoubleClick(window, wParam, lParam, PAP_ID_HIDDEN_ABOUT_TEXT);
    // The fonts go with the window even where the engine no longer serves it.
    if (message == WM_DESTROY)
        pap_AboutFreeFonts(window, message, wParam, lParam, PAP_PAGE_ABOUT, nullptr);
    return bas_RunProcedure(window, message, wParam, lParam, PAP_PAGE_ABOUT, PGE_HANDLER_ACTIVATE,
                            message == WM_PAINT ? pap_AboutPaint : nullptr, 18);
}

INT_PTR pap_AboutPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    if (message != WM_PAINT)
        return 1;
    PAINTSTRUCT paint = {};
    HDC dc = BeginPaint(window, &paint);
    if (!dc)
        return 0;
    if (!g_titleFont)
        g_titleFont = MakeFont(window, dc, 18, FW_BOLD, PAP_STR_TITLE_FACE, PAP_STR_TITLE_SIZE);
    if (!g_bodyFont)
        g_bodyFont = MakeFont(window, dc, 9, FW_NORMAL, PAP_STR_BODY_FACE, PAP_STR_BODY_SIZE);
    ModelSession *model = call && call->context ? pge_GetModelData(call->context) : nullptr;
    WCHAR *title = HeaderString(model, PAP_HEADER_TITLE);
    SetTextAndFont(window, PAP_ID_ABOUT_TITLE, g_titleFont, title);
    GlobalFree(title);
    // Without its font the body stays as the template has it.
    if (g_bodyFont) {
        // Header strings of any length are cut to the body's room.
        WCHAR body[PAP_ABOUT_TEXT_CHARS] = {0}, version[PAP_VERSION_CHARS] = {0}, notice[256] = {0};
        if (call && call->context)
            pap_FormatVersionText(call->context, version, PAP_VERSION_CHARS);
        utl_LoadResourceString(PAP_STR_COPYRIGHT, notice, 256);
        WCHAR *product = HeaderString(model, PAP_HEADER_PRODUCT);
        WCHAR *remark = HeaderString(model, PAP_HEADER_NOTICE);
        Append(body, PAP_ABOUT_TEXT_CHARS, product);
        Append(body, PAP_ABOUT_TEXT_CHARS, TEXT(" "));
        Append(body, PAP_ABOUT_TEXT_CHARS, version);
        Append(body, PAP_ABOUT_TEXT_CHARS, TEXT("\n"));
        Append(body, PAP_ABOUT_TEXT_CHARS, notice);
        Append(body, PAP_ABOUT_TEXT_CHARS, TEXT("\n\n"));
        Append(body, PAP_ABOUT_TEXT_CHARS, remark);
        GlobalFree(product);
        GlobalFree(remark);
        SetTextAndFont(window, PAP_ID_ABOUT_BODY, g_bodyFont, body);
    }
    EndPaint(window, &paint);
    // The picture rows paint after the texts, as the engine's paint would have them.
    return pge_OnPaintBroadcast(window, message, wParam, lParam, page, call);
}

INT_PTR pap_AboutFreeFonts(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    (void)window;
    (void)wParam;
    (void)lParam;
    (void)page;
    (void)call;
    if (message != WM_DESTROY)
        return 1;
    if (g_titleFont)
        DeleteObject(g_titleFont);
    if (g_bodyFont)
        DeleteObject(g_bodyFont);
    g_titleFont = nullptr;
    g_bodyFont = nullptr;
    return 0;
}

INT_PTR pap_AboutTextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (ctl_NotifyCode(message, lParam) != (UINT)PSN_SETACTIVE)
        return answer;
    WCHAR text[256] = {0};
    HWND control = ctl_GetRowControl(context, row);
    if (control && utl_LoadResourceString(PAP_STR_ABOUT_TEXT, text, 256) > 0)
        SetWindowTextW(control, text);
    return answer;
}
