// The stamp editor (new-stamp and edit-stamp dialogs): its rows, the faces it
// offers with their fonts, the name that follows the text of a new stamp, the
// colour choice and the colour dialog, the reset to the built-in stamp, and
// the save into the user's stamp store.
#include "pages/stp_editor.h"

#include "pages/bas_rows.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_helpers.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"

#include "itm.h"
#include "itm_ids.h"
#include "itm_option.h"
#include "utl.h"
#include "uut.h"

#include <commdlg.h>
#include <prsht.h>

namespace {

// The control-data list and key the editor's state is kept under.
const INT kWorkList = 1;

// Colour choice 8 stands for the custom colour (item 1855).
const BYTE kCustomChoice = 8;

// Settings the editor binds or writes that the item ids header leaves unnamed.
const WORD kItemSize = 306;
const WORD kItemWeight = 307;
const WORD kItemItalic = 308;
const WORD kItemFontBytes = 312;     // 312 to 318: lfUnderline to lfPitchAndFamily
const WORD kItemFontWidth = 319;
const WORD kItemLight = 1287;
const WORD kItemRepeat = 1288;
const WORD kAnnotationBytes = ITEM_ANNOTATION_FONT_BYTES;
const WORD kAnnotationWidth = ITEM_ANNOTATION_FONT_WIDTH;
// The font fields items 312 to 318 copy, from lfUnderline on.
const INT kFontByteCount = 7;

// Every setting a stamp is made of, marked changed when a whole stamp is loaded.
const WORD kStampItems[] = {ITEM_STAMP_NAME,  ITEM_STAMP_TEXT,  ITEM_STAMP_COLOR_CHOICE, ITEM_STAMP_COLOR,
                            ITEM_STAMP_FRAME, ITEM_STAMP_ALIGNMENT, ITEM_STAMP_FONT, ITEM_STAMP_FACE_NAME,
                            kItemSize,        kItemWeight,      kItemItalic,      ITEM_STAMP_ESCAPEMENT,
                            ITEM_STAMP_ORIENTATION, ITEM_STAMP_ESCAPEMENT_2, 312, 313, 314, 315, 316, 317, 318,
                            kItemFontWidth,   kItemLight,       kItemRepeat,      ITEM_STAMP_OWN_COLOR};

// What one open editor keeps: the name given at opening, the faces it offers
// and the sample fonts of the bold and italic boxes.
struct EditorWork {
    WCHAR keptName[STAMP_NAME_CHARS];
    FontTable fonts;          // one LOGFONTW a face, in the order the face list shows them
    WCHAR **names;            // count face names (pointing into fonts) and a null
    INT faceListHeld;         // 1 while the editor holds a reference on the face list
    INT followPending;        // the text lost the focus; the name may follow it
    HFONT boldSample;
    HFONT italicSample;
};

EditorWork *WorkOf(HWND window)
{
    return window ? (EditorWork *)pge_FindControlData(kWorkList, window, (INT)PGE_PAGE_CONTROL, window) : nullptr;
}

HWND PageOf(MessageContext *context)
{
    return pge_GetContextWindow(context);
}

bool IsNewDialog(MessageContext *context)
{
    return pge_GetPageIndex(context) == STP_PAGE_NEW_STAMP;
}

// ---- the faces ----

// Whether the table's first count entries hold the face.
bool HasFace(const LOGFONTW *fonts, INT count, LPCWSTR face)
{
    for (INT i = 0; i < count; ++i)
        if (lstrcmpW(fonts[i].lfFaceName, face) == 0)
            return true;
    return false;
}

// The desktop's families without the vertical "@" faces, then the model's
// device fonts that are not among them; false when out of memory.
bool BuildFaces(ModelSession *model, EditorWork *work)
{
    FontFamilyList *families = ctl_BuildFontFamilyList(model);
    if (!families)
        return false;
    INT room = families->count;
    LOGFONTW *fonts = (LOGFONTW *)GlobalAlloc(GPTR, (SIZE_T)(room + 1) * sizeof(LOGFONTW));
    WCHAR **names = (WCHAR **)GlobalAlloc(GPTR, (SIZE_T)(room + 1) * sizeof(WCHAR *));
    if (!fonts || !names) {
        GlobalFree(fonts);
        GlobalFree(names);
        uut_FreeFontList(families);
        return false;
    }
    INT count = 0;
    for (FontFamilyNode *node = families->first; node && count < room; node = node->next)
        if (node->font && node->faceName && node->faceName[0] != '@' && !HasFace(fonts, count, node->faceName))
            fonts[count++] = *node->font;
    for (INT slot = 0; families->modelNames && slot < families->modelSlots && count < room; ++slot) {
        const WCHAR *name = families->modelNames + (SIZE_T)slot * CTL_FONT_NAME_CHARS;
        if (!name[0] || HasFace(fonts, count, name))
            continue;
        LOGFONTW *device = &fonts[count++];
        lstrcpynW(device->lfFaceName, name, LF_FACESIZE);
        device->lfWeight = FW_NORMAL;
    }
    uut_FreeFontList(families);
    for (INT i = 0; i < count; ++i)
        names[i] = fonts[i].lfFaceName;
    work->fonts.count = count;
    work->fonts.fonts = fonts;
    work->fonts.model = model;
    work->names = names;
    return true;
}

// The editor's state for a dialog about to be initialised on session: the
// faces, and the face list of item 305 made from them unless the sheet
// already holds one. Null when out of memory.
EditorWork *StartWork(HWND window, SettingsSession *session)
{
    SheetState *sheet = session ? session->sheet : nullptr;
    if (!sheet || !sheet->model)
        return nullptr;
    EditorWork *work = (EditorWork *)GlobalAlloc(GPTR, sizeof(EditorWork));
    if (!work)
        return nullptr;
    if (!BuildFaces(sheet->model, work) ||
        pge_AddControlData(kWorkList, window, (INT)PGE_PAGE_CONTROL, window, work) != 0) {
        GlobalFree(work->fonts.fonts);
        GlobalFree(work->names);
        GlobalFree(work);
        return nullptr;
    }
    OptionList *list = nullptr;
    work->faceListHeld = pge_AcquireOptionList(window, utl_ResourceModule(), sheet->model, ITEM_STAMP_FACE_NAME,
                                               (WORD)work->fonts.count, work->names, &list) == 0;
    return work;
}

void DeleteSamples(EditorWork *work)
{
    if (work->boldSample)
        DeleteObject(work->boldSample);
    if (work->italicSample)
        DeleteObject(work->italicSample);
    work->boldSample = work->italicSample = nullptr;
}

// Frees the editor's state when its window goes.
void EndWork(HWND window)
{
    EditorWork *work = WorkOf(window);
    if (!work)
        return;
    if (work->faceListHeld)
        pge_ReleaseOptionList(window, ITEM_STAMP_FACE_NAME);
    DeleteSamples(work);
    pge_RemoveControlData(kWorkList, window, (INT)PGE_PAGE_CONTROL, window);
    GlobalFree(work->fonts.fonts);
    GlobalFree(work->names);
    GlobalFree(work);
}

// The common procedure of both dialogs: the editor's state made before the
// engine binds the rows, freed with the window.
INT_PTR RunEditor(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page)
{
    if (message == WM_INITDIALOG) {
        SettingsSession *session = (SettingsSession *)lParam;
        // The face list is acquired on the window's session, which the engine sets again.
        SetWindowLongPtrW(window, DWLP_USER, (LONG_PTR)session);
        StartWork(window, session);
    }
    INT_PTR answer = pge_RunPageProcedure(window, message, wParam, lParam, page, PGE_HANDLER_ACTIVATE);
    if (message == WM_DESTROY)
        EndWork(window);
    return answer;
}

// ---- settings ----

bool WriteSlot(MessageContext *context, WORD item, WORD type, ValueSlot *slot)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    return pge_GetSettingsPair(context, &document, &device) &&
           itm_SetItemValue(item, document, device, -1, type, slot) == 1;
}

bool WriteNumber(MessageContext *context, WORD item, WORD type, INT number)
{
    ValueSlot slot = {};
    ctl_PutNumber(type, number, &slot);
    return WriteSlot(context, item, type, &slot);
}

bool WriteText(MessageContext *context, WORD item, LPCWSTR text)
{
    ValueSlot slot = {};
    slot.pointer = (void *)text;
    return WriteSlot(context, item, ITEM_TYPE_STRING, &slot);
}

ULONGLONG Read(MessageContext *context, WORD item, WORD type)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    return pge_GetSettingsPair(context, &document, &device) ? itm_GetTypedValue(document, device, item, type) : 0;
}

// The text of a setting into out (chars with the NUL), empty when it cannot be read.
void ReadText(MessageContext *context, WORD item, WCHAR *out, INT chars)
{
    const WCHAR *text = (const WCHAR *)(ULONG_PTR)Read(context, item, ITEM_TYPE_STRING);
    out[0] = 0;
    if (text)
        lstrcpynW(out, text, chars);
}

// Puts a stamp's nine settings into the context's settings; false when one
// cannot be written.
bool LoadStamp(MessageContext *context, const StampRecord *stamp)
{
    LOGFONTW font = stamp->font;
    ValueSlot slot = {};
    slot.pointer = &font;
    return WriteText(context, ITEM_STAMP_NAME, stamp->name) && WriteText(context, ITEM_STAMP_TEXT, stamp->text) &&
           WriteNumber(context, ITEM_STAMP_COLOR, ITEM_TYPE_DWORD, (INT)stamp->color) &&
           WriteNumber(context, kItemLight, ITEM_TYPE_FLAG, stamp->flag1287 ? 1 : 0) &&
           WriteNumber(context, ITEM_STAMP_FRAME, ITEM_TYPE_BYTE, stamp->item302) &&
           WriteNumber(context, ITEM_STAMP_ALIGNMENT, ITEM_TYPE_WORD, stamp->alignment) &&
           WriteNumber(context, kItemRepeat, ITEM_TYPE_FLAG, stamp->flag1288 ? 1 : 0) &&
           WriteNumber(context, ITEM_STAMP_COLOR_CHOICE, ITEM_TYPE_BYTE, stamp->item300) &&
           WriteSlot(context, ITEM_STAMP_FONT, ITEM_TYPE_LOGFONT, &slot);
}

// A stamp record of the context's settings (zeros where they cannot be read).
void BuildStamp(MessageContext *context, StampRecord *stamp)
{
    ZeroMemory(stamp, sizeof(*stamp));
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (pge_GetSettingsPair(context, &document, &device))
        stp_BuildStampFromSettings(document, device, stamp);
}

// The new stamp's template (row 0 of the built-ins).
void DefaultStamp(StampRecord *stamp)
{
    sto_BuildBuiltinStamp(stamp, &STO_BUILTIN_STAMPS[0]);
}

// Adds the ids to the context's changed list (none: the list as it is) and
// asks for the page's refresh after the row's message.
void MarkChanged(MessageContext *context, const ControlRow *row, const WORD *ids, INT count)
{
    if (count > 0)
        ctl_AddChangedIds(context, ids, count);
    pge_RequestRefresh(context, 1, pge_GetChangedIds(context), row);
}

// Runs the kind's default handler for the message into *answer; true when
// the message was a control's and the user's choice changed the setting.
bool ChoiceChanged(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                   const void *kindData, INT_PTR *answer)
{
    *answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    return message == WM_COMMAND && pge_GetRefreshFlag(context) == 1;
}

// A message box of the editor over its window (caption 265).
INT Message(MessageContext *context, UINT style, INT textId, LPCWSTR text)
{
    return uut_ResourceMessageBox(PageOf(context), STP_STR_CAPTION, nullptr, style, textId, text);
}

void FocusName(MessageContext *context)
{
    SetFocus(GetDlgItem(PageOf(context), STP_ID_NAME));
}

// Writes the stamp of the settings into the store; a refused write is told
// and keeps the editor open (1), else 0.
INT WriteStamp(MessageContext *context)
{
    SheetState *sheet = pge_GetSheetState(PageOf(context));
    if (!sheet)
        return 0;
    StampRecord stamp;
    BuildStamp(context, &stamp);
    // A stamp the store refuses stays on the screen with a message, never lost silently.
    if (sto_WriteStamp(sheet->printer, &stamp, sheet->model) != STAMP_OK) {
        Message(context, MB_OK | MB_ICONWARNING, STP_STR_SAVE_FAILED, nullptr);
        FocusName(context);
        return 1;
    }
    return 0;
}

// A new stamp's name still given at opening becomes its text, cut to a
// name's bytes; the name is marked changed.
void FollowText(MessageContext *context, const ControlRow *row, EditorWork *work)
{
    WCHAR name[STAMP_NAME_CHARS] = {};
    ReadText(context, ITEM_STAMP_NAME, name, STAMP_NAME_CHARS);
    if (lstrcmpW(name, work->keptName) != 0)
        return;
    WCHAR text[STAMP_TEXT_CHARS] = {};
    ReadText(context, ITEM_STAMP_TEXT, text, STAMP_TEXT_CHARS);
    WCHAR follows[STAMP_NAME_CHARS] = {};
    stp_NameFromText(text, follows);
    if (lstrcmpW(follows, name) == 0 || !WriteText(context, ITEM_STAMP_NAME, follows))
        return;
    const WORD changed[] = {ITEM_STAMP_NAME};
    MarkChanged(context, row, changed, 1);
}

// ---- kind data ----

const EditSpec kNameEdit = {UUT_EDIT_TEXT | UUT_EDIT_ALLOW_EMPTY, STAMP_NAME_CHARS - 1, nullptr, nullptr, 0xFF};
const EditSpec *const kNameEditPointer = &kNameEdit;
const EditSpec kTextEdit = {UUT_EDIT_TEXT | UUT_EDIT_ALLOW_EMPTY, STAMP_TEXT_CHARS - 1, nullptr, nullptr, 0xFF};
const EditSpec *const kTextEditPointer = &kTextEdit;
// The angle in degrees with one decimal (the setting holds tenths).
const DecimalSpec kTenths = {1, 0};
const EditSpec kAngleEdit = {UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED | UUT_EDIT_FIXED_POINT, 6, nullptr, &kTenths,
                             0xFF};
const EditSpec *const kAngleEditPointer = &kAngleEdit;
const TrackbarSpec kAngleSlider = {150, 0, 0};

const DWORD kFrameIds[] = {STP_ID_FRAME_NONE, STP_ID_FRAME_RECTANGLE, STP_ID_FRAME_ELLIPSE};
const RadioSpec kFrameRadios = {3, kFrameIds};
const DWORD kPositionIds[] = {1437, 1438, 1439, 1440, 1441, 1442, 1443, 1444, 1445};
const RadioSpec kPositionRadios = {9, kPositionIds};
// The labels and frames of the position radios.
const INT kPositionLabels[] = {1385, 1367, 1386, 1387, 1365};

const ButtonAction kSaveAction = {CTL_ACTION_OK, nullptr};

#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kName, {ITEM_STAMP_NAME, 3});
ITEMS(kText, {ITEM_STAMP_TEXT, 3});
ITEMS(kFace, {ITEM_STAMP_FACE_NAME, 3});
ITEMS(kSize, {kItemSize, 3});
ITEMS(kBold, {kItemWeight, 3});
ITEMS(kItalic, {kItemItalic, 3});
ITEMS(kRepeat, {kItemRepeat, 3});
ITEMS(kLight, {kItemLight, 3});
ITEMS(kColourChoice, {ITEM_STAMP_COLOR_CHOICE, 3});
ITEMS(kColour, {ITEM_STAMP_COLOR, 3});
ITEMS(kFrame, {ITEM_STAMP_FRAME, 3});
ITEMS(kAngle, {ITEM_STAMP_ESCAPEMENT_2, 3});
ITEMS(kPosition, {ITEM_STAMP_ALIGNMENT, 3});
#undef ITEMS

#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
#define POSITION(id, handler) \
    {id, N(kPosition), kPosition, PGE_KIND_RADIO, handler, &kPositionRadios, PGE_NONE, PGE_NONE, nullptr}

// OK comes last, so that every other row has taken its value when it saves.
const ControlRow kEditorRows[] = {
    {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_NONE, stp_EditorPageHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_NAME, N(kName), kName, PGE_KIND_EDIT, nullptr, &kNameEditPointer, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_TEXT, N(kText), kText, PGE_KIND_EDIT, stp_StampTextHandler, &kTextEditPointer, PGE_NONE, PGE_NONE,
     nullptr},
    {STP_ID_FACE, N(kFace), kFace, PGE_KIND_COMBO, stp_FontFaceHandler, &bas_PlainCombo, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_SIZE, N(kSize), kSize, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_BOLD, N(kBold), kBold, PGE_KIND_CHECK, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_ITALIC, N(kItalic), kItalic, PGE_KIND_CHECK, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_REPEAT, N(kRepeat), kRepeat, PGE_KIND_CHECK, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_LIGHT, N(kLight), kLight, PGE_KIND_CHECK, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_COLOUR_CHOICE, N(kColourChoice), kColourChoice, PGE_KIND_COMBO, stp_ColourChoiceHandler, &bas_PlainCombo,
     PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_CUSTOM_COLOUR, N(kColour), kColour, PGE_KIND_BUTTON, stp_ChooseStampColor, nullptr, PGE_NONE, PGE_NONE,
     nullptr},
    {STP_ID_FRAME_NONE, N(kFrame), kFrame, PGE_KIND_RADIO, nullptr, &kFrameRadios, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_FRAME_RECTANGLE, N(kFrame), kFrame, PGE_KIND_RADIO, nullptr, &kFrameRadios, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_FRAME_ELLIPSE, N(kFrame), kFrame, PGE_KIND_RADIO, nullptr, &kFrameRadios, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_ANGLE_SLIDER, N(kAngle), kAngle, PGE_KIND_TRACKBAR, nullptr, &kAngleSlider, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_ANGLE_SPIN, N(kAngle), kAngle, PGE_KIND_UPDOWN, nullptr, &bas_PlainSpin, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_ANGLE_EDIT, N(kAngle), kAngle, PGE_KIND_EDIT, nullptr, &kAngleEditPointer, PGE_NONE, PGE_NONE, nullptr},
    POSITION(1437, stp_PositionRadioHandler),
    POSITION(1438, nullptr),
    POSITION(1439, nullptr),
    POSITION(1440, nullptr),
    POSITION(1441, nullptr),
    POSITION(1442, nullptr),
    POSITION(1443, nullptr),
    POSITION(1444, nullptr),
    POSITION(1445, nullptr),
    {STP_ID_RESET, 0, nullptr, PGE_KIND_BUTTON, stp_ResetStampButton, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_EDITOR_PREVIEW, 0, nullptr, PGE_KIND_NONE, stp_PreviewControlHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_SAVE, 0, nullptr, PGE_KIND_BUTTON, stp_SaveStamp, &kSaveAction, PGE_NONE, PGE_NONE, nullptr},
};
static_assert(N(kEditorRows) == 29, "the editor's rows as its page table entry counts them");
#undef POSITION

const INT kEditorHelp[] = {STP_ID_SAVE, 1520, 1091, 1530, 0, 0};

// Whether a message is a show pass of the rows (activation or refresh).
bool ShowPass(UINT message, LPARAM lParam)
{
    return ctl_IsShowPass(message, lParam) != 0;
}

}  // namespace

PageDescriptor stp_StampEditorPage = {kEditorRows, (WORD)N(kEditorRows), 7250, kEditorHelp, nullptr, 0};

INT_PTR CALLBACK stp_NewStampDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RunEditor(window, message, wParam, lParam, STP_PAGE_NEW_STAMP);
}

INT_PTR CALLBACK stp_EditStampDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RunEditor(window, message, wParam, lParam, STP_PAGE_EDIT_STAMP);
}

INT stp_NameFromText(LPCWSTR text, WCHAR name[STAMP_NAME_CHARS])
{
    if (!text || !name)
        return 0;
    WCHAR cut[STAMP_TEXT_CHARS] = {};
    lstrcpynW(cut, text, STAMP_TEXT_CHARS);
    uut_TruncateToAnsiBytes(STAMP_NAME_CHARS - 1, cut);
    lstrcpynW(name, cut, STAMP_NAME_CHARS);
    return 1;
}

INT stp_ApplyFontDetails(MessageContext *context, const LOGFONTW *entry, INT annotation)
{
    if (!context || !entry)
        return 0;
    WORD face = annotation ? ITEM_ANNOTATION_FACE_NAME : ITEM_STAMP_FACE_NAME;
    WORD bytes = annotation ? kAnnotationBytes : kItemFontBytes;
    WORD width = annotation ? kAnnotationWidth : kItemFontWidth;
    const BYTE fields[kFontByteCount] = {entry->lfUnderline,     entry->lfStrikeOut,   entry->lfCharSet,
                                         entry->lfOutPrecision,  entry->lfClipPrecision, entry->lfQuality,
                                         entry->lfPitchAndFamily};
    WCHAR name[LF_FACESIZE + 1] = {};
    lstrcpynW(name, entry->lfFaceName, LF_FACESIZE);
    bool ok = WriteText(context, face, name) && WriteNumber(context, width, ITEM_TYPE_INT, entry->lfWidth);
    WORD ids[kFontByteCount + 2] = {face, width};
    for (INT i = 0; ok && i < kFontByteCount; ++i) {
        ok = WriteNumber(context, (WORD)(bytes + i), ITEM_TYPE_BYTE, fields[i]);
        ids[2 + i] = (WORD)(bytes + i);
    }
    return ok && ctl_AddChangedIds(context, ids, kFontByteCount + 2) ? 1 : 0;
}

INT stp_EditorInit(MessageContext *context)
{
    HWND window = PageOf(context);
    EditorWork *work = WorkOf(window);
    if (!work)
        return 0;
    WCHAR title[128] = {};
    if (LoadStringW((HINSTANCE)utl_ResourceModule(), IsNewDialog(context) ? STP_STR_NEW_TITLE : STP_STR_EDIT_TITLE,
                    title, 128) > 0)
        SetWindowTextW(window, title);
    if (IsNewDialog(context)) {
        StampRecord stamp;
        DefaultStamp(&stamp);
        if (!LoadStamp(context, &stamp))
            return 0;
    }
    ReadText(context, ITEM_STAMP_NAME, work->keptName, STAMP_NAME_CHARS);
    // A face the list lacks becomes the face the list offers for it.
    INT kind = CTL_FONT_NONE;
    LOGFONTW *entry = ctl_ResolveFontEntry(window, &work->fonts, ITEM_STAMP_FACE_NAME, &kind, nullptr, nullptr);
    if (entry && kind != CTL_FONT_BY_NAME)
        stp_ApplyFontDetails(context, entry, 0);
    return 1;
}

INT stp_MakeSampleFonts(MessageContext *context, INT make)
{
    HWND window = PageOf(context);
    EditorWork *work = WorkOf(window);
    if (!work)
        return 0;
    DeleteSamples(work);
    if (!make)
        return 1;
    HDC dc = GetDC(window);
    INT pixels = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ReleaseDC(window, dc);
    LOGFONTW font = {};
    font.lfHeight = -MulDiv(10, pixels, 72);
    font.lfWeight = FW_BOLD;
    lstrcpynW(font.lfFaceName, TEXT("Times New Roman"), LF_FACESIZE);
    work->boldSample = CreateFontIndirectW(&font);
    font.lfItalic = TRUE;
    work->italicSample = CreateFontIndirectW(&font);
    if (!work->boldSample || !work->italicSample) {
        DeleteSamples(work);
        return 0;
    }
    SendMessageW(GetDlgItem(window, STP_ID_BOLD), WM_SETFONT, (WPARAM)work->boldSample, TRUE);
    SendMessageW(GetDlgItem(window, STP_ID_ITALIC), WM_SETFONT, (WPARAM)work->italicSample, TRUE);
    return 1;
}

INT_PTR stp_EditorPageHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    (void)wParam;
    (void)row;
    (void)kindData;
    if (message == WM_INITDIALOG) {
        stp_EditorInit(context);
        return 0;
    }
    UINT code = ctl_NotifyCode(message, lParam);
    if (code == (UINT)PSN_SETACTIVE)
        stp_MakeSampleFonts(context, 1);
    else if (code == (UINT)PSN_KILLACTIVE || code == (UINT)PSN_RESET || code == (UINT)PSN_APPLY) {
        // The boxes drop the fonts before they go.
        HWND window = PageOf(context);
        SendMessageW(GetDlgItem(window, STP_ID_BOLD), WM_SETFONT, 0, FALSE);
        SendMessageW(GetDlgItem(window, STP_ID_ITALIC), WM_SETFONT, 0, FALSE);
        stp_MakeSampleFonts(context, 0);
    }
    return 0;
}

INT_PTR stp_StampTextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    HWND window = PageOf(context);
    EditorWork *work = WorkOf(window);
    if (!work || !IsNewDialog(context))
        return answer;
    // The edit hears the focus go before it has moved: where it went is seen
    // from a message posted to the page, once the move and its click are done.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        work->followPending = 1;
        PostMessageW(window, PGE_MSG_CONTROL_A, STP_ID_TEXT, 0);
    } else if (message == PGE_MSG_CONTROL_A && work->followPending) {
        work->followPending = 0;
        if (GetFocus() != GetDlgItem(window, STP_ID_RESET))
            FollowText(context, row, work);
    }
    return answer;
}

INT_PTR stp_FontFaceHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData)
{
    INT_PTR answer = 0;
    if (!ChoiceChanged(context, message, wParam, lParam, row, kindData, &answer))
        return answer;
    EditorWork *work = WorkOf(PageOf(context));
    WCHAR face[LF_FACESIZE + 1] = {};
    ReadText(context, ITEM_STAMP_FACE_NAME, face, LF_FACESIZE + 1);
    INT status = 0;
    LOGFONTW *entry = work ? ctl_FindFontEntry(&work->fonts, face, &status) : nullptr;
    if (entry && stp_ApplyFontDetails(context, entry, 0))
        MarkChanged(context, row, nullptr, 0);
    return answer;
}

INT_PTR stp_ColourChoiceHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData)
{
    INT_PTR answer = 0;
    if (!ChoiceChanged(context, message, wParam, lParam, row, kindData, &answer))
        return answer;
    BYTE choice = (BYTE)Read(context, ITEM_STAMP_COLOR_CHOICE, ITEM_TYPE_BYTE);
    COLORREF colour = 0;
    if (choice == kCustomChoice)
        colour = (COLORREF)Read(context, ITEM_STAMP_OWN_COLOR, ITEM_TYPE_DWORD);
    else if (!itm_GetPresetColor(choice, &colour, -1))
        return answer;
    const WORD changed[] = {ITEM_STAMP_COLOR};
    if (WriteNumber(context, ITEM_STAMP_COLOR, ITEM_TYPE_DWORD, (INT)colour))
        MarkChanged(context, row, changed, 1);
    return answer;
}

INT_PTR stp_ChooseStampColor(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    if (message != WM_COMMAND)
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (HIWORD(wParam) != BN_CLICKED)
        return 0;
    HWND window = PageOf(context);
    const ControlRow *rows = nullptr;
    INT count = 0;
    if (!pge_GetPageRows(window, pge_GetPageIndex(context), &rows, &count) || !rows)
        return 0;
    // A row that does not accept its value keeps the colour dialog closed.
    if (pge_BroadcastToControls(context, PGE_MSG_VALIDATE, 0, 0, rows, count, 0) != 0)
        return 0;
    COLORREF custom[16];
    for (COLORREF &c : custom)
        c = RGB(255, 255, 255);
    CHOOSECOLORW choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = window;
    choose.rgbResult = (COLORREF)Read(context, ITEM_STAMP_OWN_COLOR, ITEM_TYPE_DWORD);
    choose.lpCustColors = custom;
    choose.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (!ChooseColorW(&choose))
        return 0;
    if (!WriteNumber(context, ITEM_STAMP_OWN_COLOR, ITEM_TYPE_DWORD, (INT)choose.rgbResult) ||
        !WriteNumber(context, ITEM_STAMP_COLOR, ITEM_TYPE_DWORD, (INT)choose.rgbResult))
        return 0;
    const WORD changed[] = {ITEM_STAMP_OWN_COLOR, ITEM_STAMP_COLOR};
    MarkChanged(context, row, changed, 2);
    return 0;
}

INT_PTR stp_ResetStampButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    if (message != WM_COMMAND)
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (HIWORD(wParam) != BN_CLICKED)
        return 0;
    HWND window = PageOf(context);
    SheetState *sheet = pge_GetSheetState(window);
    if (!sheet)
        return 0;
    // The text that lost the focus to this button gives the name nothing.
    if (EditorWork *work = WorkOf(window))
        work->followPending = 0;
    WCHAR typed[STAMP_NAME_CHARS] = {};
    GetWindowTextW(GetDlgItem(window, STP_ID_NAME), typed, STAMP_NAME_CHARS);
    StampRecord stamp;
    if (IsNewDialog(context) || !sto_IsBuiltinStampName(typed) ||
        sto_GetStamp(sheet->printer, typed, &stamp, TRUE, sheet->model) != STAMP_OK)
        DefaultStamp(&stamp);
    lstrcpynW(stamp.name, typed, STAMP_NAME_CHARS);
    if (LoadStamp(context, &stamp))
        MarkChanged(context, row, kStampItems, (INT)(sizeof(kStampItems) / sizeof(kStampItems[0])));
    return 0;
}

INT_PTR stp_PositionRadioHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData)
{
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (!ShowPass(message, lParam) || pge_IsEditable(context))
        return answer;
    // The read-only pass disables the radios after the rows have shown them,
    // and hides them where the position is hidden: the labels take that state.
    HWND window = PageOf(context);
    SHORT state = PGE_STATE_SELECTABLE;
    INT extra = 0;
    bool hidden = pge_GetItemState(window, ITEM_STAMP_ALIGNMENT, &state, &extra) && state == PGE_STATE_HIDDEN;
    for (INT id : kPositionLabels) {
        HWND label = GetDlgItem(window, id);
        EnableWindow(label, FALSE);
        if (hidden)
            ShowWindow(label, SW_HIDE);
    }
    return answer;
}

INT_PTR stp_SaveStamp(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                      const void *kindData)
{
    if (message != PGE_MSG_VALIDATE)
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    // The rows are asked before other actions too (the colour dialog); only OK saves.
    if (pge_GetActionKind(context) != CTL_ACTION_OK)
        return 0;
    HWND window = PageOf(context);
    SheetState *sheet = pge_GetSheetState(window);
    EditorWork *work = WorkOf(window);
    if (!sheet || !work)
        return 0;
    // The text left for OK: the name follows it before the stamp is kept.
    if (work->followPending && IsNewDialog(context)) {
        work->followPending = 0;
        FollowText(context, row, work);
    }
    WCHAR name[STAMP_NAME_CHARS] = {};
    ReadText(context, ITEM_STAMP_NAME, name, STAMP_NAME_CHARS);
    // A stamp without a name cannot be kept: the user is asked for one.
    if (!name[0]) {
        Message(context, MB_OK | MB_ICONWARNING, STP_STR_NAME_NEEDED, nullptr);
        FocusName(context);
        return 1;
    }
    switch (sto_CanAddStamp(sheet->printer, name, sheet->model)) {
    case STAMP_OK: return WriteStamp(context);
    case STAMP_LIST_FULL:
        Message(context, MB_OK | MB_ICONWARNING, STP_STR_STORE_FULL, nullptr);
        FocusName(context);
        return 1;
    case STAMP_NAME_TAKEN: {
        if (!IsNewDialog(context) && lstrcmpW(name, work->keptName) == 0)
            return WriteStamp(context);
        const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)name};
        WCHAR *text = nullptr;
        INT answer = uut_LoadFormattedString(nullptr, &text, 0, STP_STR_NAME_TAKEN, arguments)
                         ? Message(context, MB_OKCANCEL | MB_ICONWARNING, UUT_NO_STRING, text)
                         : IDCANCEL;
        GlobalFree(text);
        if (answer == IDOK)
            return WriteStamp(context);
        FocusName(context);
        return 1;
    }
    default:
        // A store that cannot be asked keeps the stamp on the screen with the save message.
        Message(context, MB_OK | MB_ICONWARNING, STP_STR_SAVE_FAILED, nullptr);
        FocusName(context);
        return 1;
    }
}
