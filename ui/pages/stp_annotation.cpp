// The header-and-footer dialog (page 25): a list of the six annotation texts
// with a check box and six radios for the text chosen in the list, the
// colour and font the texts print in, and the lock that keeps users who may
// not change machine settings from changing them.
#include "pages/stp_annotation.h"
#include "pages/stp_editor.h"
#include "pages/bas_rows.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_helpers.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"

#include "itm.h"
#include "itm_ids.h"
#include "ui_sheet.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

namespace {

// Control-data list of the page that holds the sample fonts, by control.
const INT kSampleFontList = 1;
// Room of one list line: three texts and two tabs.
const INT kLineChars = 3 * ITM_OPTION_TEXT_CHARS + 2;

#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kTexts, {ITEM_ANNOTATION_USER, 3}, {ITEM_ANNOTATION_USER_COMPUTER, 3}, {ITEM_ANNOTATION_DOCUMENT, 3},
      {ITEM_ANNOTATION_PAGE, 3}, {ITEM_ANNOTATION_DATE, 3}, {ITEM_ANNOTATION_TIME, 3});
ITEMS(kPlaces, {ITEM_ANNOTATION_VALUE_FIRST, 3}, {ITEM_ANNOTATION_VALUE_FIRST + 1, 3},
      {ITEM_ANNOTATION_VALUE_FIRST + 2, 3}, {ITEM_ANNOTATION_VALUE_FIRST + 3, 3},
      {ITEM_ANNOTATION_VALUE_FIRST + 4, 3}, {ITEM_ANNOTATION_VALUE_FIRST + 5, 3});
ITEMS(kFont, {ITEM_ANNOTATION_FONT, 3});
ITEMS(kColour, {ITEM_ANNOTATION_COLOR, 3});
ITEMS(kFace, {ITEM_ANNOTATION_FACE_NAME, 3});
ITEMS(kSize, {ITEM_ANNOTATION_FONT_HEIGHT, 3});
ITEMS(kBold, {STP_ITEM_ANNOTATION_WEIGHT, 3});
ITEMS(kItalic, {STP_ITEM_ANNOTATION_ITALIC, 3});
#undef ITEMS

// The texts: a line each with its label, its value and its place; a double
// click turns the line's text on or off.
const ListSpec kTextList = {CTL_LIST_MULTI, CTL_COLUMN_NAME | CTL_COLUMN_VALUE, 0, STP_LIST_TAB_NAME,
                            CTL_LIST_CYCLE | CTL_LIST_OWN_FILL, nullptr, stp_FillAnnotationList, nullptr};
const DWORD kPlaceIds[] = {1603, 1604, 1605, 1606, 1607, 1608};
const RadioSpec kPlaceRadios = {6, kPlaceIds};
const ButtonAction kDefaultsAction = {CTL_ACTION_DEFAULTS, nullptr};

#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
#define PLACE(id) \
    {id, N(kPlaces), kPlaces, PGE_KIND_RADIO, stp_AnnotationRadioHandler, &kPlaceRadios, PGE_NONE, PGE_NONE, nullptr}
const ControlRow kRows[] = {
    {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_NONE, stp_AnnotationPageHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_ANNOTATION_NOTE, N(kFont), kFont, PGE_KIND_NONE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_ANNOTATION_LIST, N(kTexts), kTexts, PGE_KIND_LIST, stp_AnnotationListHandler, &kTextList, PGE_NONE,
     PGE_NONE, nullptr},
    {STP_ID_ANNOTATION_CHECK, N(kTexts), kTexts, PGE_KIND_CHECK, stp_AnnotationCheckHandler, nullptr, PGE_NONE,
     PGE_NONE, nullptr},
    PLACE(1603),
    PLACE(1604),
    PLACE(1605),
    PLACE(1606),
    PLACE(1607),
    PLACE(1608),
    {STP_ID_ANNOTATION_COLOUR, N(kColour), kColour, PGE_KIND_COMBO, stp_LockedRowHandler, &bas_PlainCombo, PGE_NONE,
     PGE_NONE, nullptr},
    {STP_ID_ANNOTATION_FACE, N(kFace), kFace, PGE_KIND_COMBO, stp_AnnotationFontHandler, &bas_PlainCombo, PGE_NONE,
     PGE_NONE, nullptr},
    {STP_ID_ANNOTATION_SIZE, N(kSize), kSize, PGE_KIND_COMBO, stp_LockedRowHandler, &bas_PlainCombo, PGE_NONE,
     PGE_NONE, nullptr},
    {STP_ID_ANNOTATION_BOLD, N(kBold), kBold, PGE_KIND_CHECK, stp_LockedRowHandler, nullptr, PGE_NONE, PGE_NONE,
     nullptr},
    {STP_ID_ANNOTATION_ITALIC, N(kItalic), kItalic, PGE_KIND_CHECK, stp_LockedRowHandler, nullptr, PGE_NONE,
     PGE_NONE, nullptr},
    {STP_ID_ANNOTATION_DEFAULTS, 0, nullptr, PGE_KIND_BUTTON, stp_AnnotationApplyButton, &kDefaultsAction, PGE_NONE,
     PGE_NONE, nullptr},
};
#undef PLACE
static_assert(N(kRows) == 16, "the dialog's rows as its page table entry counts them");

const ControlRow &kListRow = kRows[2];

const INT kDialogHelp[] = {1092, 1520, 1091, 1530, 1090, 1540, 1341, 7777, 0, 0};
const INT kNoExtras[] = {PGE_NONE};

// Appends text to a line of kLineChars units, cut where the line is full.
void Append(WCHAR *line, const WCHAR *text)
{
    INT used = lstrlenW(line);
    if (text && used < kLineChars - 1)
        lstrcpynW(line + used, text, kLineChars - used);
}

// The text of a slot's current option up to its last carriage return (a new
// text, GlobalFree), "" when it has none; null when out of memory.
WCHAR *SlotOptionText(HWND page, const ControlRow *row, INT slot)
{
    const OptionEntry *entry =
        itm_GetOptionAt(pge_GetRowOptionList(page, row, slot), pge_GetSlotOptionIndex(page, row, slot));
    return ctl_CopyEntryText(entry && entry->text ? entry->text : TEXT(""));
}

// Whether the list shows an item: any state but disabled (1) and hidden (6).
bool Listed(HWND page, WORD item)
{
    SHORT state = PGE_STATE_SELECTABLE;
    return !pge_GetItemState(page, item, &state, nullptr) ||
           (state != PGE_STATE_DISABLED && state != PGE_STATE_HIDDEN);
}

// The desktop's font families (vertical "@" faces left out), then the model's
// device fonts: one list whose texts point into families; the count.
INT CollectFaceNames(FontFamilyList *families, WCHAR ***names)
{
    *names = nullptr;
    if (!families || families->count <= 0)
        return 0;
    WCHAR **list = (WCHAR **)GlobalAlloc(GPTR, (size_t)(families->count + 1) * sizeof(WCHAR *));
    if (!list)
        return -1;
    INT count = 0;
    for (FontFamilyNode *node = families->first; node && count < families->count; node = node->next)
        if (node->faceName && node->faceName[0] && node->faceName[0] != u'@')
            list[count++] = node->faceName;
    for (INT slot = 0; slot < families->modelSlots && count < families->count; ++slot) {
        WCHAR *name = families->modelNames + (size_t)slot * CTL_FONT_NAME_CHARS;
        if (name[0])
            list[count++] = name;
    }
    *names = list;
    return count;
}

// Caches the face combo's option list with the font names, so that the
// binding takes it; the reference taken here is dropped after the binding.
// 1 when the list is cached (or was already), 0 when it cannot be made.
INT AcquireFaceList(HWND window, ModelSession *model)
{
    FontFamilyList *families = model ? ctl_BuildFontFamilyList(model) : nullptr;
    WCHAR **names = nullptr;
    INT count = families ? CollectFaceNames(families, &names) : 0;
    OptionList *list = nullptr;
    INT acquired = count < 0 ? -1
                             : pge_AcquireOptionList(window, utl_ResourceModule(), model, ITEM_ANNOTATION_FACE_NAME,
                                                     (WORD)count, names, &list);
    GlobalFree(names);
    uut_FreeFontList(families);
    return acquired == 0 ? 1 : 0;
}

// WM_INITDIALOG: the face list first, then the engine's initialisation and
// activation of the dialog.
INT_PTR InitWithFaceList(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    if (message != WM_INITDIALOG)
        return 1;
    SettingsSession *session = (SettingsSession *)bas_DialogSession(lParam, stp_AnnotationDlgProc);
    bool held = false;
    if (session && session->sheet) {
        // The session goes where the engine will put it, so that the list is the sheet's.
        SetWindowLongPtrW(window, DWLP_USER, (LONG_PTR)session);
        held = AcquireFaceList(window, session->sheet->model) != 0;
    }
    INT_PTR answer = pge_OnInitDialogActive(window, message, wParam, lParam, page, call);
    if (held)
        pge_ReleaseOptionList(window, ITEM_ANNOTATION_FACE_NAME);
    return answer;
}

// The bold and italic check boxes' sample fonts: made at activation, dropped
// when the page is left, reset or applied.
void MakeSampleFonts(HWND page)
{
    HDC dc = GetDC(page);
    INT height = -MulDiv(STP_SAMPLE_POINTS, dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96, 72);
    if (dc)
        ReleaseDC(page, dc);
    const INT controls[] = {STP_ID_ANNOTATION_BOLD, STP_ID_ANNOTATION_ITALIC};
    for (INT i = 0; i < 2; ++i) {
        HWND control = GetDlgItem(page, controls[i]);
        if (!control || pge_FindControlData(kSampleFontList, page, controls[i], page))
            continue;
        LOGFONTW sample = {};
        sample.lfHeight = height;
        sample.lfWeight = FW_BOLD;
        sample.lfItalic = i == 1 ? TRUE : FALSE;
        sample.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(sample.lfFaceName, STP_SAMPLE_FACE, LF_FACESIZE);
        HFONT font = CreateFontIndirectW(&sample);
        if (!font)
            continue;
        if (pge_AddControlData(kSampleFontList, page, controls[i], page, font) != 0) {
            DeleteObject(font);
            continue;
        }
        SendMessageW(control, WM_SETFONT, (WPARAM)font, TRUE);
    }
}

void DeleteSampleFonts(HWND page)
{
    const INT controls[] = {STP_ID_ANNOTATION_BOLD, STP_ID_ANNOTATION_ITALIC};
    for (INT id : controls) {
        HFONT font = (HFONT)pge_FindControlData(kSampleFontList, page, id, page);
        if (!font)
            continue;
        // The control gives up the font before it is deleted.
        if (HWND control = GetDlgItem(page, id))
            SendMessageW(control, WM_SETFONT, 0, FALSE);
        pge_RemoveControlData(kSampleFontList, page, id, page);
        DeleteObject(font);
    }
}

// The row's control locked after the kind's default at activation and refresh.
INT_PTR DefaultThenLock(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                        const void *kindData)
{
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (ctl_IsShowPass(message, lParam))
        stp_ApplyLock(context, ctl_GetRowControl(context, row));
    return answer;
}

// The installed fonts as a table of their LOGFONTs; the table's fonts are
// freed by the caller (GlobalFree). 1, or 0 when they cannot be had.
INT BuildFontTable(ModelSession *model, FontTable *table)
{
    *table = {0, nullptr, model};
    FontFamilyList *families = model ? ctl_BuildFontFamilyList(model) : nullptr;
    if (!families)
        return 0;
    INT nodes = 0;
    for (FontFamilyNode *node = families->first; node; node = node->next)
        ++nodes;
    table->fonts = nodes ? (LOGFONTW *)GlobalAlloc(GPTR, (size_t)nodes * sizeof(LOGFONTW)) : nullptr;
    for (FontFamilyNode *node = families->first; table->fonts && node; node = node->next)
        if (node->font)
            table->fonts[table->count++] = *node->font;
    uut_FreeFontList(families);
    return nodes == 0 || table->fonts ? 1 : 0;
}

}  // namespace

PageDescriptor stp_AnnotationPage = {kRows, (WORD)N(kRows), 9260, kDialogHelp, kNoExtras, 0};

INT_PTR CALLBACK stp_AnnotationDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return bas_RunProcedure(window, message, wParam, lParam, STP_PAGE_ANNOTATION, PGE_HANDLER_ACTIVATE,
                            message == WM_INITDIALOG ? InitWithFaceList : nullptr, 1);
}

INT stp_ApplyAnnotationFont(MessageContext *context, const ControlRow *row)
{
    HWND page = pge_GetContextWindow(context);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    FontTable table = {};
    if (!page || !pge_GetSettingsPair(context, &document, &device) ||
        !BuildFontTable(pge_GetModelData(context), &table))
        return 0;
    INT kind = CTL_FONT_NONE;
    BYTE charSet = 0, pitchAndFamily = 0;
    LOGFONTW *entry =
        ctl_ResolveFontEntry(page, &table, ITEM_ANNOTATION_FACE_NAME, &kind, &charSet, &pitchAndFamily);
    LOGFONTW font = entry ? *entry : LOGFONTW{};
    GlobalFree(table.fonts);
    if (!entry)
        return 0;
    if (kind == CTL_FONT_BY_MODEL) {
        // A device font's character set and pitch are the model's, and it keeps its own name:
        // only an installed face replaces the setting's.
        font.lfCharSet = charSet;
        font.lfPitchAndFamily = pitchAndFamily;
        const WCHAR *own = (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(document, device, ITEM_ANNOTATION_FACE_NAME,
                                                                        ITEM_TYPE_STRING);
        lstrcpynW(font.lfFaceName, own ? own : TEXT(""), LF_FACESIZE);
    }
    bool written = stp_ApplyFontDetails(context, &font, 1) != 0;
    if (row)
        pge_RequestRefresh(context, 1, pge_GetChangedIds(context), row);
    return written ? 1 : 0;
}

INT_PTR stp_AnnotationPageHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData)
{
    (void)wParam;
    (void)row;
    (void)kindData;
    HWND page = pge_GetContextWindow(context);
    if (message == WM_INITDIALOG) {
        // A face the font list does not hold takes the details of the font that stands for it.
        OptionEntry *entry = nullptr;
        if (!pge_FindCurrentOptionEntry(context, ITEM_ANNOTATION_FACE_NAME, &entry))
            stp_ApplyAnnotationFont(context, nullptr);
        return 0;
    }
    UINT code = ctl_NotifyCode(message, lParam);
    if (code == (UINT)PSN_SETACTIVE)
        MakeSampleFonts(page);
    else if (code == (UINT)PSN_KILLACTIVE || code == (UINT)PSN_RESET || code == (UINT)PSN_APPLY)
        DeleteSampleFonts(page);
    return 0;
}

INT stp_FillAnnotationList(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT index,
                           const DRAWITEMSTRUCT *draw)
{
    (void)listing;
    (void)index;
    (void)draw;
    HWND page = pge_GetContextWindow(context);
    HWND control = ctl_GetRowControl(context, row);
    if (!control || !row)
        return 0;
    INT stops[2] = {STP_LIST_TAB_NAME, STP_LIST_TAB_PLACE};
    SendMessageW(control, LB_SETTABSTOPS, 2, (LPARAM)stops);
    INT currentSlot = pge_GetCurrentIndex(page, row);
    INT lines = 0, currentLine = -1;
    WCHAR *line = (WCHAR *)GlobalAlloc(GPTR, (size_t)kLineChars * sizeof(WCHAR));
    if (!line)
        return 0;
    for (INT slot = 0; slot < row->itemCount; ++slot) {
        WORD item = row->items[slot].item;
        if (!pge_GetRowOptionList(page, row, slot) || !Listed(page, item))
            continue;
        line[0] = 0;
        const WCHAR *label = pge_GetItemListName(page, row, slot);
        Append(line, label ? label : TEXT(""));
        Append(line, TEXT("\t"));
        WCHAR *value = SlotOptionText(page, row, slot);
        Append(line, value);
        GlobalFree(value);
        Append(line, TEXT("\t"));
        const ValueRecord *printed = pge_GetSlotValue(context, row, slot);
        if (printed && itm_ReadIntValue(printed->type, &printed->value) != 0) {
            const WCHAR *place = nullptr;
            if (pge_GetCurrentOption(context, (WORD)(ITEM_ANNOTATION_VALUE_FIRST + slot), &place) && place) {
                WCHAR *cut = ctl_CopyEntryText(place);
                Append(line, cut);
                GlobalFree(cut);
            }
        }
        LRESULT at = SendMessageW(control, LB_ADDSTRING, 0, (LPARAM)line);
        if (at < 0)
            break;
        if (slot == currentSlot)
            currentLine = lines;
        ++lines;
    }
    GlobalFree(line);
    if (lines == 0) {
        WCHAR text[257] = {};
        LoadStringW(utl_ResourceModule(), CTL_STR_NO_LINES, text, 257);
        SendMessageW(control, LB_ADDSTRING, 0, (LPARAM)text);
        return 1;
    }
    SendMessageW(control, LB_SETCURSEL, (WPARAM)currentLine, 0);
    return 1;
}

INT_PTR stp_AnnotationListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData)
{
    // A double click turns a text on or off: never while locked or on a read-only sheet.
    if (message == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK &&
        (!pge_IsEditable(context) || stp_CanWriteMachineSettings(context) == 1))
        return 0;
    return DefaultThenLock(context, message, wParam, lParam, row, kindData);
}

INT_PTR stp_AnnotationCheckHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                   const ControlRow *row, const void *kindData)
{
    if (ctl_IsShowPass(message, lParam))
        pge_SyncRowSelection(pge_GetContextWindow(context), context, row, pge_GetPageIndex(context),
                             STP_ID_ANNOTATION_LIST);
    return DefaultThenLock(context, message, wParam, lParam, row, kindData);
}

INT_PTR stp_AnnotationRadioHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                   const ControlRow *row, const void *kindData)
{
    if (!ctl_IsShowPass(message, lParam))
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    HWND page = pge_GetContextWindow(context);
    // The radios hold the places in the order the list holds the texts.
    INT selected = pge_GetCurrentIndex(page, &kListRow);
    if (selected >= 0 && selected < row->itemCount)
        pge_SetCurrentIndex(page, row, selected);
    INT_PTR answer = DefaultThenLock(context, message, wParam, lParam, row, kindData);
    SHORT state = PGE_STATE_SELECTABLE;
    bool readOnly = !pge_IsEditable(context);
    if (readOnly && pge_GetControlState(page, row, &state, nullptr) && state != PGE_STATE_HIDDEN)
        state = PGE_STATE_DISABLED;
    for (INT id = STP_ID_PLACE_FRAME_FIRST; id <= STP_ID_PLACE_FRAME_LAST; ++id) {
        HWND control = GetDlgItem(page, id);
        if (readOnly && control)
            ctl_ApplyShowState(control, state);
        stp_ApplyLock(context, control);
    }
    return answer;
}

INT_PTR stp_LockedRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    return DefaultThenLock(context, message, wParam, lParam, row, kindData);
}

INT_PTR stp_AnnotationFontHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData)
{
    INT_PTR answer = DefaultThenLock(context, message, wParam, lParam, row, kindData);
    if (message == WM_COMMAND && pge_GetRefreshFlag(context))
        stp_ApplyAnnotationFont(context, row);
    return answer;
}

INT_PTR stp_AnnotationApplyButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData)
{
    INT_PTR answer = DefaultThenLock(context, message, wParam, lParam, row, kindData);
    if (message == WM_COMMAND && pge_GetActionResult(context) == CTL_RESULT_DONE)
        stp_ApplyAnnotationFont(context, row);
    return answer;
}

INT stp_CanWriteMachineSettings(MessageContext *context)
{
    HWND page = context ? pge_GetContextWindow(context) : nullptr;
    SheetState *sheet = page ? pge_GetSheetState(page) : nullptr;
    if (!sheet)
        return -1;  // no sheet to ask: the lock fails open
    if ((sheet->restrictions & STP_RESTRICT_ANNOTATION) == 0)
        return 0;
    // The shell's printing-preferences window (host codes 2 to 4) skips the
    // administrator probe; every other host tries the machine-key write.
    SettingsSession *session = pge_GetWindowSession(page);
    HWND frame = session && session->owner ? session->owner : page;
    INT host = ui_DetectPreferencesHost(frame, sheet->printerName, sheet->sheetMode);
    bool shell = host >= UI_HOST_MODULE_TITLE && host <= UI_HOST_SYSTEM_TITLE;
    if (!shell && uut_TestAdminWrite())
        return -1;
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetSettingsPair(context, &document, &device))
        return -1;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    if (itm_GetValue((WORD)ITEM_LOCK, document, device, &type, &size, &value) != ITM_STATUS_OK)
        return -1;
    return itm_ReadIntValue(type, &value) == 1 ? 1 : 0;
}

INT stp_ApplyLock(MessageContext *context, HWND control)
{
    if (!control || stp_CanWriteMachineSettings(context) != 1)
        return 0;
    EnableWindow(control, FALSE);
    return 1;
}
