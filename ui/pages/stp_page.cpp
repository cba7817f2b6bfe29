// The Stamp tab: its rows and procedure, the check of the document's stamp
// against the stored stamps when it opens, the stamp list, New, Edit and
// Delete, the header-and-footer button, the font list of the stamp faces, the
// preview control with its window procedure, and the sheet of its own that
// the tab opens in.
#include "pages/pic.h"
#include "pages/stp.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_helpers.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_sheets.h"

#include "itm.h"
#include "itm_ids.h"
#include "itm_option.h"
#include "trc.h"
#include "ui_sheet.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

#include <cstring>

namespace {

// The longest message text of the tab's boxes.
const INT kMessageChars = 512;

// ---- the font list ----

// One face of the list: its name (the option's text and value) and LOGFONT.
struct StampFace {
    // Both the installed families and the device font names fill this LOGFONT. A device entry
    // carries just a name, the default character set and the default pitch, while an installed one
    // is the record that the enumeration delivered.
    LOGFONTW font;
    // TRUE for a name from the model's substitution pairs, FALSE for an installed family. A name
    // found in both places keeps FALSE, because the installed families are added first and AddFace
    // skips repeats.
    BOOL device;
};

// The font list of one sheet, from the Stamp tab's activation to its
// deactivation; the editor reads it while it is open over the tab.
struct StampFontList {
    // The key of the list: lookups and releases compare this pointer and don't read through it. It
    // is never null, since stp_BuildFontList gives up without a sheet.
    SheetState *sheet;
    // A GlobalAlloc block that moves when it grows, so pointers into it, names among them, hold
    // only once the last face has been added.
    StampFace *faces;
    INT count;
    INT room;
    // Made after the last AddFace, because growing would move the strings. The block is
    // zero-filled and has one entry too many, so a null pointer follows the last name.
    WCHAR **names;    // count + 1 pointers into faces, the option lists' argument
    // Indexed like kFontItems. An entry is nonzero only when the acquisition succeeded, so the
    // release gives back just what was taken.
    INT acquired[2];  // the option lists of 305 and 358 taken
    StampFontList *next;
};

// Head of the chain of font lists, newest first, with at most one per sheet because
// stp_BuildFontList releases the sheet's earlier list before it links a new one.
StampFontList *g_fontLists = nullptr;

// The order matters: StampFontList::acquired uses the same indexes.
const WORD kFontItems[2] = {ITEM_STAMP_FACE_NAME, ITEM_ANNOTATION_FACE_NAME};

// A null sheet simply finds nothing, as no linked list has a null key.
StampFontList *FindFontList(SheetState *sheet)
{
    for (StampFontList *list = g_fontLists; list; list = list->next)
        if (list->sheet == sheet)
            return list;
    return nullptr;
}

// The comparison is exact and case-sensitive, as in stp_FindFontEntry, so two names that differ
// only in case are two entries.
bool HasFace(const StampFontList *list, const WCHAR *face)
{
    for (INT i = 0; i < list->count; ++i)
        if (lstrcmpW(list->faces[i].font.lfFaceName, face) == 0)
            return true;
    return false;
}

// Appends a face not yet listed; false when memory ran out.
bool AddFace(StampFontList *list, const LOGFONTW *font, BOOL device)
{
    // Skipping an empty or repeated name counts as success. Returning false here would make
    // AddFamily stop the enumeration and the whole list be dropped.
    if (!font->lfFaceName[0] || HasFace(list, font->lfFaceName))
        return true;
    // The room starts at 32 and doubles: with 32 faces listed, the 33rd allocates 64 entries,
    // copies the 32 and frees the old block. If the allocation fails, the old block and the count
    // stay as they were, so the caller can still free the list.
    if (list->count == list->room) {
        INT room = list->room ? list->room * 2 : 32;
        StampFace *faces = (StampFace *)GlobalAlloc(GPTR, (SIZE_T)room * sizeof(StampFace));
        if (!faces)
            return false;
        if (list->faces) {
            std::memcpy(faces, list->faces, (size_t)list->count * sizeof(StampFace));
            GlobalFree(list->faces);
        }
        list->faces = faces;
        list->room = room;
    }
    StampFace &face = list->faces[list->count++];
    face.font = *font;
    // Guarantees a terminated name, as later code passes it to string functions and into the
    // option lists.
    face.font.lfFaceName[LF_FACESIZE - 1] = 0;
    face.device = device;
    return true;
}

// State passed through the enumeration's LPARAM. The failed flag tells stp_BuildFontList that the
// walk ended for lack of memory and not because the families ran out.
struct FamilyWalk {
    StampFontList *list;
    bool failed;
};

// EnumFontFamiliesW callback: each family once, the vertical "@" faces left out.
int CALLBACK AddFamily(const LOGFONTW *font, const TEXTMETRICW *, DWORD, LPARAM data)
{
    FamilyWalk *walk = (FamilyWalk *)data;
    // Returning 1 goes on with the next family; only a failed AddFace returns 0 and ends the walk.
    if (!font || font->lfFaceName[0] == TEXT('@'))
        return 1;
    if (!AddFace(walk->list, font, FALSE)) {
        walk->failed = true;
        return 0;
    }
    return 1;
}

// The model's device font names: the values of its font-substitution pairs.
bool AddDeviceFonts(StampFontList *list, ModelSession *model)
{
    // The table is a run of terminated strings, substituted name then device name, closed by an
    // empty string. For A, B, C, D the loop steps over A, adds B, steps over C and adds D. The
    // block belongs to this function and is freed below whether or not the adding succeeded.
    LPWSTR pairs = model ? utl_BuildFontSubstTable(model) : nullptr;
    bool ok = true;
    for (LPCWSTR p = pairs; ok && p && *p;) {
        p += lstrlenW(p) + 1;
        // A first name without a partner ends the walk instead of adding an empty face.
        if (!*p)
            break;
        LOGFONTW font = {};
        // Cuts the name to 31 characters and a terminator, the most that a LOGFONT holds. The walk
        // still advances by the full length of p, so a longer name doesn't upset the pairing.
        lstrcpynW(font.lfFaceName, p, LF_FACESIZE);
        font.lfCharSet = DEFAULT_CHARSET;
        font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
        ok = AddFace(list, &font, TRUE);
        p += lstrlenW(p) + 1;
    }
    if (pairs)
        GlobalFree(pairs);
    return ok;
}

// Frees the memory alone, also for a half-built list. Unlinking it from g_fontLists and releasing
// its option lists is up to the caller and must come first. The strings in names lie inside faces
// and aren't freed one by one.
void FreeFontList(StampFontList *list)
{
    if (!list)
        return;
    if (list->faces)
        GlobalFree(list->faces);
    if (list->names)
        GlobalFree(list->names);
    GlobalFree(list);
}

// ---- settings ----

bool ReadNumber(DocumentSettings *document, DeviceSettings *device, WORD item, INT *value)
{
    return ctl_ReadItemNumber(document, device, item, value) != FALSE;
}

// The text of a string item (a pointer into the settings block), null when unreadable.
const WCHAR *ReadText(DocumentSettings *document, DeviceSettings *device, WORD item)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    // Any type other than a string is refused, since the slot would then not hold a text pointer.
    // Callers that need the text after the item is written again must copy it first.
    if (itm_GetValue(item, document, device, &type, &size, &value) != ITM_STATUS_OK || type != ITEM_TYPE_STRING)
        return nullptr;
    return (const WCHAR *)value.pointer;
}

// Reads the item before writing it, only to learn its type, so that callers can pass an INT
// whatever type the item has. An item that can't be read is therefore not written either.
bool WriteNumber(DocumentSettings *document, DeviceSettings *device, WORD item, INT number)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    if (itm_GetValue(item, document, device, &type, &size, &value) != ITM_STATUS_OK)
        return false;
    ValueSlot slot = {};
    slot.raw = 0;
    // The slot is cleared first and the number's four bytes are copied to its start, so no stray
    // bytes remain beyond them.
    std::memcpy(slot.bytes, &number, sizeof number);
    return itm_SetItemValue(item, document, device, -1, type, &slot) == 1;
}

bool WriteText(DocumentSettings *document, DeviceSettings *device, WORD item, const WCHAR *text)
{
    ValueSlot slot = {};
    slot.pointer = (void *)text;
    // The byte count includes the terminator: "ab" gives 3 characters and 6 bytes.
    DWORD bytes = (DWORD)(lstrlenW(text) + 1) * sizeof(WCHAR);
    return itm_SetValue(item, document, device, ITEM_TYPE_STRING, bytes, &slot) == ITM_STATUS_OK;
}

// Copies at most room - 1 characters, never ending on the first half of a surrogate pair.
void CopyCut(WCHAR *target, const WCHAR *source, INT room)
{
    // A null source gives an empty string, and room must be at least 1 for the terminator. With
    // room 4, "abcd" becomes "abc".
    INT n = 0;
    while (source && source[n] && n < room - 1)
        ++n;
    // Only a real cut can split a pair, hence the test that source goes on. With room 4 and two
    // letters followed by a surrogate pair, n reaches 3, source[2] is the first half of the pair,
    // and n drops to 2.
    if (n > 0 && n == room - 1 && source[n] && source[n - 1] >= 0xD800 && source[n - 1] <= 0xDBFF)
        --n;
    for (INT i = 0; i < n; ++i)
        target[i] = source[i];
    target[n] = 0;
}

// Null when the window has no sheet state, which the callers test before they use the printer or
// the model.
SheetState *SheetOf(MessageContext *context)
{
    return pge_GetSheetState(pge_GetContextWindow(context));
}

// A message box of the tab with caption 265, the stamp's name as %1.
INT ShowMessage(HWND owner, UINT style, UINT id, const WCHAR *name)
{
    // The name travels as a pointer widened to a 64-bit argument, so it must stay valid until the
    // text has been formatted. A null name is shown as empty.
    const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)(name ? name : TEXT("")), 0, 0};
    WCHAR *text = nullptr;
    // When the text can't be loaded no box appears and -1 comes back. Callers compare the answer
    // with IDOK, so this counts as a refusal: nothing is deleted or overwritten.
    if (!uut_LoadFormattedString(nullptr, &text, kMessageChars, id, arguments))
        return -1;
    INT answer = uut_ResourceMessageBox(owner, STP_STR_CAPTION, nullptr, style, UUT_NO_STRING, text);
    GlobalFree(text);
    return answer;
}

// The stamp items a loaded stamp changes, as the list's selection marks them;
// the font's fields 305 to 319 follow them.
const WORD kLoadedItems[] = {ITEM_STAMP_NAME,         ITEM_STAMP_TEXT,  ITEM_STAMP_COLOR,       ITEM_STAMP_OWN_COLOR,
                             ITEM_STAMP_LIGHT,        ITEM_STAMP_FRAME, ITEM_STAMP_ALIGNMENT,   ITEM_STAMP_REPEAT,
                             ITEM_STAMP_COLOR_CHOICE, ITEM_STAMP_FONT,  ITEM_STAMP_COLOR_CHOICE};

// Element count of a real array; a pointer would give a wrong number. Being a constant expression,
// it also serves for array sizes and the static_assert below.
#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))

// Asks for a refresh only if the ids were added to the context's changed list. The row is passed
// on as the source of the refresh, which stp_StampListHandler later compares with its own row;
// null stands for a change that no row made.
void MarkChanged(MessageContext *context, const ControlRow *row, const WORD *ids, INT count)
{
    if (ctl_AddChangedIds(context, ids, count))
        pge_RequestRefresh(context, 1, pge_GetChangedIds(context), row);
}

// Marks the items of a loaded stamp changed.
void MarkLoaded(MessageContext *context, const ControlRow *row)
{
    // Sized for the 11 listed items plus the font range 305 to 319, which is 15 ids, 26 in all.
    // The size and the loop below both rely on the font ids being consecutive, so a new entry in
    // kLoadedItems needs no change here.
    WORD ids[N(kLoadedItems) + ITEM_STAMP_FONT_WIDTH - ITEM_STAMP_FACE_NAME + 1];
    INT count = 0;
    for (WORD id : kLoadedItems)
        ids[count++] = id;
    for (WORD id = ITEM_STAMP_FACE_NAME; id <= ITEM_STAMP_FONT_WIDTH; ++id)
        ids[count++] = id;
    MarkChanged(context, row, ids, count);
}

// ---- the pages the tab opens ----

// The editor and the header-and-footer dialog run on the procedures of their
// page-table slots.
template <INT page> INT_PTR CALLBACK SlotProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The procedure is looked up at each message, so the constant descriptors below don't depend
    // on the page table being filled before them. Each page number makes its own function, because
    // a plain DLGPROC has no place to carry the number. A page without a procedure answers FALSE,
    // meaning not handled.
    DLGPROC procedure = pge_GetPageProcedure(page);
    return procedure ? procedure(window, message, wParam, lParam) : FALSE;
}

// The data of a button is a chain: action, spec, descriptor, each pointing to the next. All of
// them are constants at namespace scope, as the rows keep only pointers to them.
const SubDialogDescriptor kNewStampDialog = {STP_TEMPLATE_EDITOR, SlotProcedure<STP_PAGE_NEW_STAMP>, STP_PAGE_NEW_STAMP,
                                             423, 0};
const SubDialogSpec kNewStampSpec = {&kNewStampDialog, 0, 0};
const ButtonAction kNewStampAction = {CTL_ACTION_SUB_DIALOG, &kNewStampSpec};
// The same template as for a new stamp; the page slot, and so the dialog procedure, and the title
// string make the difference.
const SubDialogDescriptor kEditStampDialog = {STP_TEMPLATE_EDITOR, SlotProcedure<STP_PAGE_EDIT_STAMP>,
                                              STP_PAGE_EDIT_STAMP, 424, 0};
const SubDialogSpec kEditStampSpec = {&kEditStampDialog, 0, 0};
const ButtonAction kEditStampAction = {CTL_ACTION_SUB_DIALOG, &kEditStampSpec};
const SubDialogDescriptor kAnnotationDialog = {STP_TEMPLATE_ANNOTATION, SlotProcedure<STP_PAGE_ANNOTATION>,
                                               STP_PAGE_ANNOTATION, PGE_NONE, 0};
const SubDialogSpec kAnnotationSpec = {&kAnnotationDialog, 0, 0};
const ButtonAction kAnnotationAction = {CTL_ACTION_SUB_DIALOG, &kAnnotationSpec};
// For Delete, whose handler does the work itself, and for the hidden button: neither has a dialog
// to open.
const ButtonAction kNoAction = {CTL_ACTION_NOTHING, nullptr};

// ---- rows ----

const ListSpec kStampList = {CTL_LIST_SINGLE, 0, 0, 0, 0, nullptr, nullptr, nullptr};
// The list box is bound to the choice item. The stamp's other items are filled by
// stp_StampListHandler once a choice has been made.
const RowItem kStampChoice[] = {{ITEM_STAMP_CHOICE, 3}};
const RowItem kFirstPage[] = {{ITEM_STAMP_FIRST_PAGE_ONLY, 3}};
const RowItem kStampText[] = {{ITEM_STAMP_TEXT, 3}};

// New and Edit share one handler and differ only in their action data. The page's own row ties the
// stamp text to the page rather than to a control. The preview row has no items, as its handler
// reads the settings when it paints.
const ControlRow kStampRows[] = {
    {STP_ID_STAMP_LIST, N(kStampChoice), kStampChoice, PGE_KIND_LIST, stp_StampListHandler, &kStampList, PGE_NONE,
     PGE_NONE, nullptr},
    {STP_ID_NEW, 0, nullptr, PGE_KIND_BUTTON, stp_NewEditButtonHandler, &kNewStampAction, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_EDIT, 0, nullptr, PGE_KIND_BUTTON, stp_NewEditButtonHandler, &kEditStampAction, PGE_NONE, PGE_NONE,
     nullptr},
    {STP_ID_DELETE, 0, nullptr, PGE_KIND_BUTTON, stp_DeleteStamp, &kNoAction, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_FIRST_PAGE, N(kFirstPage), kFirstPage, PGE_KIND_CHECK, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {PGE_PAGE_CONTROL, N(kStampText), kStampText, PGE_KIND_NONE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_TAB_PREVIEW, 0, nullptr, PGE_KIND_NONE, stp_PreviewControlHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {STP_ID_ANNOTATION, 0, nullptr, PGE_KIND_BUTTON, stp_OpenAnnotationButtonHandler, &kAnnotationAction, PGE_NONE,
     PGE_NONE, nullptr},
    {STP_ID_HIDDEN, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kNoAction, PGE_NONE, PGE_NONE, nullptr},
};
static_assert(N(kStampRows) == 9, "the Stamp tab's rows as its page table entry counts them");

// Number pairs closed by 0, 0, the usual layout of a context-help table. New entries go in as
// pairs before the closing one.
const INT kStampHelp[] = {1361, 9290, 1358, 9291, 1359, 9292, 1360, 9293, 1362, 9294,
                          1451, 9295, 1091, 9296, 1092, 1520, 1341, 7777, 0,    0};

// ---- slot handlers of the tab ----

// WM_INITDIALOG after the engine's own: 1547 hidden and disabled, then the document's stamp checked.
INT_PTR stp_OnStampPageInit(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    // The engine's initialisation comes first because the check below may rebuild the stamp list
    // and request a refresh of the rows. Its answer is what the dialog manager gets, whatever the
    // check finds.
    INT_PTR answer = pge_OnInitPage(window, message, wParam, lParam, page, call);
    HWND hidden = GetDlgItem(window, STP_ID_HIDDEN);
    if (hidden) {
        ShowWindow(hidden, SW_HIDE);
        EnableWindow(hidden, FALSE);
    }
    if (call && call->context)
        stp_CheckCurrentStamp(call->context);
    return answer;
}

// PSN_SETACTIVE: the font list made before the engine's activation.
INT_PTR stp_OnStampPageActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    // The result is ignored: without a font list the tab still works, and the preview then shows
    // the page without a stamp.
    if (call && call->context)
        stp_BuildFontList(call->context);
    return pge_OnSetActive(window, message, wParam, lParam, page, call);
}

// Deactivation, reset and apply: the engine's own, then the font lists released.
INT_PTR stp_OnStampPageKill(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    INT_PTR answer = pge_OnKillActive(window, message, wParam, lParam, page, call);
    stp_ReleaseFontLists(window);
    return answer;
}

// Leaving the tab may already have released the list. Releasing again finds no entry for the sheet
// and does nothing, so reset and apply needn't know what went before.
INT_PTR stp_OnStampPageReset(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    INT_PTR answer = pge_OnReset(window, message, wParam, lParam, page, call);
    stp_ReleaseFontLists(window);
    return answer;
}

INT_PTR stp_OnStampPageApply(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    INT_PTR answer = pge_OnApply(window, message, wParam, lParam, page, call);
    stp_ReleaseFontLists(window);
    return answer;
}

// The five slots the tab overrides: initialisation, activation, deactivation, reset and apply.
struct OwnSlot {
    WORD slot;
    SlotHandler handler;
};
// The numbers are the engine's slots, compared in stp_StampPageProc with the slot found for the
// message.
const OwnSlot kOwnSlots[] = {
    {1, stp_OnStampPageInit},  {2, stp_OnStampPageActive}, {3, stp_OnStampPageKill},
    {4, stp_OnStampPageReset}, {5, stp_OnStampPageApply},
};

}  // namespace

PageDescriptor stp_StampPage = {kStampRows, (WORD)N(kStampRows), 9999, kStampHelp, nullptr, 0};

INT_PTR CALLBACK stp_StampPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The engine first finds the handler and slot for the message. The loop then offers each of
    // the tab's own handlers, which takes over only where its slot matches, and the dispatcher
    // runs the result. Messages in other slots keep the engine's handler.
    SlotHandler handler = nullptr;
    WORD slot = 0;
    if (!pge_LookupHandler(message, wParam, lParam, PGE_HANDLER_PAGE, &handler, &slot))
        return 0;
    for (const OwnSlot &own : kOwnSlots)
        pge_OverrideHandler(own.handler, own.slot, &handler, slot);
    return pge_DispatchMessage(window, message, wParam, lParam, STP_PAGE_STAMP, PGE_HANDLER_PAGE, handler);
}

// ---- stamps and settings ----

INT stp_LoadStampToSettings(DocumentSettings *document, DeviceSettings *device, const StampRecord *stamp)
{
    // Storage for the blank stamp used when the caller passes null: the first built-in stamp with
    // name and text emptied, so that font, colour, frame and position still have usable values. It
    // lives at function level because stamp points to it until the end.
    StampRecord empty;
    if (!stamp) {
        sto_BuildBuiltinStamp(&empty, &STO_BUILTIN_STAMPS[0]);
        empty.name[0] = 0;
        empty.text[0] = 0;
        stamp = &empty;
    }
    if (!document)
        return 0;
    WCHAR name[STAMP_NAME_CHARS];
    WCHAR text[STAMP_TEXT_CHARS];
    // Name, text and font are copied to local buffers so that each is certain to be terminated
    // before it is written, without altering the caller's record.
    CopyCut(name, stamp->name, STAMP_NAME_CHARS);
    CopyCut(text, stamp->text, STAMP_TEXT_CHARS);
    LOGFONTW font = stamp->font;
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    ValueSlot fontSlot = {};
    fontSlot.pointer = &font;
    // The settings are left as they were when the stamp's font cannot be written.
    if (itm_SetItemValue(ITEM_STAMP_FONT, document, device, (INT)sizeof(LOGFONTW), ITEM_TYPE_LOGFONT, &fontSlot) != 1)
        return 0;
    // The write stands to the left of "&& ok", so one failed item doesn't keep the later ones from
    // being written. The result is 1 only if all of them succeeded; on 0 after this point the
    // settings may hold part of the new stamp.
    bool ok = WriteText(document, device, ITEM_STAMP_NAME, name);
    ok = WriteText(document, device, ITEM_STAMP_TEXT, text) && ok;
    ok = WriteNumber(document, device, ITEM_STAMP_COLOR, (INT)stamp->color) && ok;
    ok = WriteNumber(document, device, ITEM_STAMP_LIGHT, stamp->flag1287 ? 1 : 0) && ok;
    ok = WriteNumber(document, device, ITEM_STAMP_FRAME, stamp->item302) && ok;
    ok = WriteNumber(document, device, ITEM_STAMP_ALIGNMENT, stamp->alignment) && ok;
    ok = WriteNumber(document, device, ITEM_STAMP_REPEAT, stamp->flag1288 ? 1 : 0) && ok;
    ok = WriteNumber(document, device, ITEM_STAMP_COLOR_CHOICE, stamp->item300) && ok;
    return ok ? 1 : 0;
}

// The reverse of stp_LoadStampToSettings. The record is cleared first so that no unset bytes are
// left in it. On 0 it may be partly filled and must not be used.
INT stp_BuildStampFromSettings(DocumentSettings *document, DeviceSettings *device, StampRecord *out)
{
    if (!document || !out)
        return 0;
    std::memset(out, 0, sizeof(StampRecord));
    const WCHAR *name = ReadText(document, device, ITEM_STAMP_NAME);
    const WCHAR *text = ReadText(document, device, ITEM_STAMP_TEXT);
    WORD type = 0;
    DWORD size = 0;
    // The size is checked as well as the type, because a whole LOGFONTW is copied from the pointer
    // below.
    ValueSlot font = {};
    if (!name || !text || itm_GetValue(ITEM_STAMP_FONT, document, device, &type, &size, &font) != ITM_STATUS_OK ||
        type != ITEM_TYPE_LOGFONT || !font.pointer || size < sizeof(LOGFONTW))
        return 0;
    CopyCut(out->name, name, STAMP_NAME_CHARS);
    CopyCut(out->text, text, STAMP_TEXT_CHARS);
    std::memcpy(&out->font, font.pointer, sizeof(LOGFONTW));
    out->font.lfFaceName[LF_FACESIZE - 1] = 0;
    INT colour = 0, light = 0, frame = 0, alignment = 0, repeat = 0, choice = 0;
    if (!ReadNumber(document, device, ITEM_STAMP_COLOR, &colour) ||
        !ReadNumber(document, device, ITEM_STAMP_LIGHT, &light) ||
        !ReadNumber(document, device, ITEM_STAMP_FRAME, &frame) ||
        !ReadNumber(document, device, ITEM_STAMP_ALIGNMENT, &alignment) ||
        !ReadNumber(document, device, ITEM_STAMP_REPEAT, &repeat) ||
        !ReadNumber(document, device, ITEM_STAMP_COLOR_CHOICE, &choice))
        return 0;
    // The numbers are narrowed to the record's field types, and the two flags become exactly 0 or
    // 1: a setting of 5 is kept as 1.
    out->color = (DWORD)colour;
    out->flag1287 = light ? 1 : 0;
    out->item302 = (WORD)frame;
    out->alignment = (WORD)alignment;
    out->flag1288 = repeat ? 1 : 0;
    out->item300 = (WORD)choice;
    return 1;
}

// Drops all references to the option list and the item states, then takes the same number again,
// so the holders' counts stay balanced while the content comes fresh from the store. Call it after
// any change to the stored stamps.
INT stp_ReloadStampList(MessageContext *context)
{
    HWND window = pge_GetContextWindow(context);
    SheetState *sheet = SheetOf(context);
    if (!window || !sheet)
        return 1;
    // The list is made again from the store for every holder, and its states with it.
    INT holders = 0;
    // Counts the references while releasing them. One left over would keep the old list alive, and
    // the acquisition below would have no reason to build a new one.
    while (pge_ReleaseOptionList(window, ITEM_STAMP_CHOICE))
        ++holders;
    ItemStates *states = pge_FindItemStates(window, ITEM_STAMP_CHOICE);
    // The count is read before the releases, as the states may be gone after the last one.
    INT stateHolders = states ? states->refs : 0;
    SettingsSession *session = pge_GetWindowSession(window);
    KeyedList *stateList = session && session->bindingPair ? session->bindingPair->states : nullptr;
    for (INT i = 0; i < stateHolders && stateList; ++i)
        pge_ReleaseItemStates(ITEM_STAMP_CHOICE, stateList);
    OptionList *list = nullptr;
    for (INT i = 0; i < holders; ++i)
        pge_AcquireOptionList(window, utl_ResourceModule(), sheet->model, ITEM_STAMP_CHOICE, 0, nullptr, &list);
    // The states are made for the new number of options, which is why the list has to be acquired
    // first. With no holders of the list, list stays null and no states are made.
    INT options = list ? itm_GetOptionListCount(list) : 0;
    for (INT i = 0; i < stateHolders && list; ++i)
        pge_CreateItemStates(window, ITEM_STAMP_CHOICE, options);
    const WORD changed[] = {ITEM_STAMP_NAME, ITEM_STAMP_CHOICE};
    MarkChanged(context, nullptr, changed, N(changed));
    return 1;
}

// Runs when the tab is initialised, so that a document brought from elsewhere and the user's store
// agree on the stamp of that name. It returns 0 only when the stamp couldn't be read, and 1 in all
// other cases, whatever the user answers.
INT stp_CheckCurrentStamp(MessageContext *context)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    SheetState *sheet = SheetOf(context);
    StampRecord stamp;
    if (!sheet || !pge_GetSettingsPair(context, &document, &device) ||
        !stp_BuildStampFromSettings(document, device, &stamp))
        return 0;
    // An empty name means that the document has no stamp, so there is nothing to compare.
    if (!stamp.name[0])
        return 1;
    HWND window = pge_GetContextWindow(context);
    INT compared = sto_CompareStamp(sheet->printer, &stamp, sheet->model);
    if (compared == STAMP_ABSENT) {
        // An unknown document stamp is stored at once, Cancel or not: the box only tells of it.
        if (sto_CanAddStamp(sheet->printer, stamp.name, sheet->model) == STAMP_OK) {
            ShowMessage(window, MB_OK | MB_ICONWARNING, STP_STR_STORED, stamp.name);
            sto_WriteStamp(sheet->printer, &stamp, sheet->model);
            stp_ReloadStampList(context);
        } else {
            ShowMessage(window, MB_OK | MB_ICONWARNING, STP_STR_NOT_STORED, stamp.name);
            // A stamp that can't be kept is also taken out of the document, which gets the blank
            // stamp instead.
            stp_LoadStampToSettings(document, device, nullptr);
            MarkLoaded(context, nullptr);
        }
    } else if (compared == STAMP_DIFFERS) {
        // OK keeps the document's version and overwrites the stored one; any other answer, a box
        // that failed to load included, keeps the store and brings its version into the document.
        if (ShowMessage(window, MB_OKCANCEL | MB_ICONWARNING, STP_STR_DIFFERS, stamp.name) == IDOK) {
            sto_WriteStamp(sheet->printer, &stamp, sheet->model);
        } else {
            StampRecord stored;
            if (sto_GetStamp(sheet->printer, stamp.name, &stored, FALSE, sheet->model) == STAMP_OK) {
                stp_LoadStampToSettings(document, device, &stored);
                MarkLoaded(context, nullptr);
            }
        }
    }
    return 1;
}

// ---- the font list ----

INT stp_BuildFontList(MessageContext *context)
{
    // Builds the whole list before linking it, so a failure leaves nothing in g_fontLists and
    // stp_FindFontEntry finds no half-made list. Installed families are collected first and the
    // model's device names after them.
    HWND window = pge_GetContextWindow(context);
    SheetState *sheet = SheetOf(context);
    if (!window || !sheet)
        return 0;
    // Activation can happen again and again on one sheet; without this release each one would add
    // another list and take the option lists once more.
    stp_ReleaseFontLists(window);
    StampFontList *list = (StampFontList *)GlobalAlloc(GPTR, sizeof(StampFontList));
    if (!list)
        return 0;
    list->sheet = sheet;
    FamilyWalk walk = {list, false};
    HDC dc = GetDC(nullptr);
    if (dc) {
        EnumFontFamiliesW(dc, nullptr, AddFamily, (LPARAM)&walk);
        ReleaseDC(nullptr, dc);
    }
    // The device fonts are tried only if the enumeration didn't run out of memory. A failure in
    // either drops the whole list rather than offering a part of it.
    bool ok = !walk.failed && AddDeviceFonts(list, sheet->model);
    list->names = ok ? (WCHAR **)GlobalAlloc(GPTR, (SIZE_T)(list->count + 1) * sizeof(WCHAR *)) : nullptr;
    if (!list->names) {
        FreeFontList(list);
        return 0;
    }
    for (INT i = 0; i < list->count; ++i)
        list->names[i] = list->faces[i].font.lfFaceName;
    list->next = g_fontLists;
    g_fontLists = list;
    for (INT i = 0; i < 2; ++i) {
        OptionList *options = nullptr;
        // A return of 0 means that the list was taken. If one of the two fails, the font list
        // still stands for lookups and only the other is released later.
        list->acquired[i] = pge_AcquireOptionList(window, utl_ResourceModule(), sheet->model, kFontItems[i],
                                                  (WORD)list->count, list->names, &options) == 0;
    }
    return 1;
}

INT stp_ReleaseFontLists(HWND window)
{
    SheetState *sheet = window ? pge_GetSheetState(window) : nullptr;
    // Walks the links rather than the entries, so the first list is unlinked in the same way as a
    // later one. It stops at the match, as a sheet has at most one list.
    for (StampFontList **at = &g_fontLists; sheet && *at; at = &(*at)->next) {
        StampFontList *list = *at;
        if (list->sheet != sheet)
            continue;
        // The option lists were made with pointers into faces, so they are released before that
        // memory is freed.
        for (INT i = 0; i < 2; ++i)
            if (list->acquired[i])
                pge_ReleaseOptionList(window, kFontItems[i]);
        *at = list->next;
        FreeFontList(list);
        break;
    }
    return 1;
}

// Both outputs are optional and stay untouched when the result is 0, whether the face is unknown
// or the sheet has no list at the moment.
INT stp_FindFontEntry(HWND window, const WCHAR *face, LOGFONTW *font, BOOL *device)
{
    StampFontList *list = window && face ? FindFontList(pge_GetSheetState(window)) : nullptr;
    for (INT i = 0; list && i < list->count; ++i) {
        if (lstrcmpW(list->faces[i].font.lfFaceName, face) != 0)
            continue;
        if (font)
            *font = list->faces[i].font;
        if (device)
            *device = list->faces[i].device;
        return 1;
    }
    return 0;
}

// ---- row handlers ----

INT_PTR stp_StampListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                             const void *kindData)
{
    HWND window = pge_GetContextWindow(context);
    // A double-click is turned into a click on Edit, and only if that button is enabled, since a
    // sent WM_COMMAND would otherwise reach it even while disabled. The engine's handler is not
    // called for it.
    if (message == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK) {
        HWND edit = window ? GetDlgItem(window, STP_ID_EDIT) : nullptr;
        if (edit && IsWindowEnabled(edit))
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(STP_ID_EDIT, BN_CLICKED), (LPARAM)edit);
        return 0;
    }
    // The engine's handler must run first: it writes the choice to the settings, and the code
    // below reads the stamp's name from there. The refresh source is tested so that a change made
    // by another row doesn't load a stamp.
    RowHandler fallback = pge_GetDefaultHandler(context);
    INT_PTR answer = fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
    // A choice in the list named the stamp: the stamp itself is loaded from the store.
    if (message == WM_COMMAND && pge_GetRefreshFlag(context) && pge_GetRefreshSource(context) == row &&
        pge_IsIdChanged(context, ITEM_STAMP_CHOICE)) {
        SheetState *sheet = SheetOf(context);
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        if (sheet && pge_GetSettingsPair(context, &document, &device)) {
            const WCHAR *name = ReadText(document, device, ITEM_STAMP_NAME);
            StampRecord stored;
            // Three cases: a name found in the store loads that stamp, an empty or unreadable name
            // loads the blank one, and a name that the store doesn't return leaves the settings as
            // they are. The items are marked changed in each case.
            if (name && name[0] && sto_GetStamp(sheet->printer, name, &stored, FALSE, sheet->model) == STAMP_OK)
                stp_LoadStampToSettings(document, device, &stored);
            else if (!name || !name[0])
                stp_LoadStampToSettings(document, device, nullptr);
            MarkLoaded(context, row);
        }
    }
    return answer;
}

INT_PTR stp_NewEditButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData)
{
    HWND window = pge_GetContextWindow(context);
    bool clicked = message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED;
    // Tells the property sheet that the page has changed before the dialog opens, without waiting
    // for its outcome.
    if (clicked && window && GetParent(window))
        SendMessageW(GetParent(window), PSM_CHANGED, (WPARAM)window, 0);
    RowHandler fallback = pge_GetDefaultHandler(context);
    // The engine's handler opens the sub-dialog named by the row's action. The list is rebuilt
    // only after it returns, because the editor may have changed the store by then.
    INT_PTR answer = fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
    if (clicked)
        stp_ReloadStampList(context);
    return answer;
}

INT_PTR stp_DeleteStamp(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                        const void *kindData)
{
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) {
        RowHandler fallback = pge_GetDefaultHandler(context);
        return fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
    }
    SheetState *sheet = SheetOf(context);
    HWND window = pge_GetContextWindow(context);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!sheet || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    // The name is copied because ReadText returns a pointer into the settings, and these are
    // overwritten further down. An unreadable name becomes empty and ends the deletion.
    const WCHAR *stored = ReadText(document, device, ITEM_STAMP_NAME);
    WCHAR name[STAMP_NAME_CHARS];
    CopyCut(name, stored, STAMP_NAME_CHARS);
    // Only the user's own stamps go; a built-in one is kept without a word.
    if (!name[0] || sto_StampExists(sheet->printer, name, sheet->model) != STAMP_OK)
        return 0;
    if (ShowMessage(window, MB_OKCANCEL | MB_ICONWARNING, STP_STR_DELETE, name) != IDOK)
        return 0;
    // The document is changed only after the store has really dropped the stamp. Then the order is
    // blank stamp, new list, marked items, so the refresh finds settings that no longer name the
    // deleted stamp.
    if (sto_DeleteStamp(sheet->printer, name, sheet->model) != STAMP_OK)
        return 0;
    stp_LoadStampToSettings(document, device, nullptr);
    stp_ReloadStampList(context);
    MarkLoaded(context, row);
    // Puts the keyboard focus on the list, the control that the user is likely to need next.
    HWND list = window ? GetDlgItem(window, STP_ID_STAMP_LIST) : nullptr;
    if (list)
        SetFocus(list);
    return 0;
}

INT_PTR stp_OpenAnnotationButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                        const ControlRow *row, const void *kindData)
{
    // Opening the dialog is left to the engine's handler, which gets kAnnotationAction as the
    // row's data; unlike New and Edit, no stamp list has to be rebuilt afterwards.
    RowHandler fallback = pge_GetDefaultHandler(context);
    return fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
}

// ---- the preview ----

namespace {

// Redraws the control now, its background with it.
void Redraw(HWND control)
{
    if (!control)
        return;
    // TRUE asks for the background to be erased too, and UpdateWindow sends the paint message at
    // once instead of leaving it to the message queue.
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
}

// Reads the stamp the preview draws; false when a setting cannot be read or
// the face is not in the font list.
bool ReadDrawing(HWND page, DocumentSettings *document, DeviceSettings *device, StampDrawing *stamp)
{
    std::memset(stamp, 0, sizeof(StampDrawing));
    // Name and text are pointers into the settings, not copies, so the drawing must be used before
    // those items are written again.
    stamp->name = ReadText(document, device, ITEM_STAMP_NAME);
    stamp->text = ReadText(document, device, ITEM_STAMP_TEXT);
    const WCHAR *face = ReadText(document, device, ITEM_STAMP_FACE_NAME);
    INT angle = 0, frame = 0, alignment = 0, colour = 0;
    if (!stamp->name || !stamp->text || !face ||
        !ReadNumber(document, device, ITEM_DM_PRINT_QUALITY, &stamp->resolution) ||
        !ReadNumber(document, device, ITEM_STAMP_FONT_HEIGHT, &stamp->size) ||
        !ReadNumber(document, device, ITEM_STAMP_FONT_WIDTH, &stamp->fontWidth) ||
        !ReadNumber(document, device, ITEM_STAMP_WEIGHT, &stamp->weight) ||
        !ReadNumber(document, device, ITEM_STAMP_ITALIC, &stamp->italic) ||
        !ReadNumber(document, device, ITEM_STAMP_ESCAPEMENT_2, &angle) ||
        !ReadNumber(document, device, ITEM_STAMP_FRAME, &frame) ||
        !ReadNumber(document, device, ITEM_STAMP_ALIGNMENT, &alignment) ||
        !ReadNumber(document, device, ITEM_STAMP_REPEAT, &stamp->repeat) ||
        !ReadNumber(document, device, ITEM_STAMP_LIGHT, &stamp->light) ||
        !ReadNumber(document, device, ITEM_STAMP_COLOR, &colour))
        return false;
    // The cast restores the sign of an angle that was read as an unsigned 16-bit number: 65086
    // becomes -450.
    stamp->angle = (SHORT)angle;
    stamp->frame = (WORD)frame;
    stamp->alignment = (WORD)alignment;
    stamp->colour = (COLORREF)colour;
    stamp->monochrome = uut_GetOutputColourKind(document, pge_GetWindowModelData(page)) == 1;
    return stp_FindFontEntry(page, face, &stamp->font, nullptr) != 0;
}

}  // namespace

// Returns -1 when nothing was painted, 0 when the page was painted without a stamp, and otherwise
// the result of stp_DrawStamp. Everything is drawn on a bitmap in memory and copied to the control
// in one step, which avoids flicker.
INT stp_DrawPreviewPage(HWND page, HWND control, HDC dc)
{
    HMODULE module = utl_ResourceModule();
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    RECT client;
    if (!page || !control || !dc || !module || !pge_GetCurrentSettings(page, &document, &device) ||
        !GetClientRect(control, &client) || client.right <= 0 || client.bottom <= 0)
        return -1;
    INT orientation = 0;
    StampPreviewPage place;
    // An orientation that can't be read counts as portrait. The result gives both the page picture
    // and the box on it within which the stamp is placed.
    stp_PreviewPageBox(
        ReadNumber(document, device, ITEM_DM_ORIENTATION, &orientation) && orientation == DMORIENT_LANDSCAPE, &place);
    // Each step needs the one before it, so a failure leaves the later handles null, and the
    // clean-up at the end tests each handle before it frees it.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP canvas = memory ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
    HGDIOBJ oldCanvas = canvas ? SelectObject(memory, canvas) : nullptr;
    HBITMAP sheet = nullptr;
    HPALETTE palette = nullptr;
    PictureLayer *layers = oldCanvas ? pic_NewLayers(2) : nullptr;
    INT drawn = -1;
    if (layers && pic_LoadBitmapResource(module, control, place.bitmap, &palette, &sheet) == PIC_OK) {
        layers[0] = {sheet, place.box.left, place.box.top};
        // From here pic_FreeLayers deletes the bitmap. Clearing the variable keeps the clean-up
        // below from deleting it a second time; if the picture was loaded but not handed over,
        // that clean-up still catches it.
        sheet = nullptr;  // the layers own it now
        DWORD background = GetDlgCtrlID(control) == STP_ID_EDITOR_PREVIEW ? PIC_BACK_BUTTON_FACE : PIC_BACK_SNAPSHOT;
        if (pic_ComposeLayers(module, control, memory, &client, layers, palette, TRUE, TRUE, background) == PIC_OK) {
            StampDrawing stamp;
            // A setting that cannot be read or a face not in the list shows the page alone.
            drawn = ReadDrawing(page, document, device, &stamp) ? stp_DrawStamp(memory, &place.box, &stamp) : 0;
            BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        }
    }
    pic_FreeLayers(layers);
    if (sheet)
        DeleteObject(sheet);
    if (palette)
        DeleteObject(palette);
    // A bitmap can't be deleted while it is selected into a device context, so the old one goes
    // back first, then the canvas and the context are deleted.
    if (oldCanvas)
        SelectObject(memory, oldCanvas);
    if (canvas)
        DeleteObject(canvas);
    if (memory)
        DeleteDC(memory);
    return drawn;
}

LRESULT CALLBACK stp_PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The control's parent is the page, and the sheet found through it holds the original window
    // procedure. Until that has been saved, messages go to DefWindowProcW.
    HWND page = window ? GetParent(window) : nullptr;
    SheetState *sheet = page ? pge_GetSheetState(page) : nullptr;
    if (!sheet || !sheet->staticProc)
        return DefWindowProcW(window, message, wParam, lParam);
    INT id = GetDlgCtrlID(window);
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint and EndPaint are paired even when the drawing fails. This marks the area as
        // painted; otherwise Windows would keep sending WM_PAINT. A failure is only traced.
        HDC dc = BeginPaint(window, &paint);
        if (dc) {
            INT drawn = stp_DrawPreviewPage(page, window, dc);
            if (drawn < 0)
                trc_Printf(TEXT("stp_PreviewWndProc: control %d not painted\r\n"), id);
            EndPaint(window, &paint);
        }
        return 0;
    }
    if (message == WM_ERASEBKGND && id == STP_ID_TAB_PREVIEW) {
        // The tab's preview is erased to the page colour, never over an old snapshot.
        pge_RemoveControlSnapshot(sheet, id);
        RECT client;
        PictureLayer *none = pic_NewLayers(1);
        if (none && wParam && GetClientRect(window, &client))
            pic_ComposeLayers(utl_ResourceModule(), window, (HDC)wParam, &client, none, nullptr, FALSE, TRUE,
                              PIC_BACK_SNAPSHOT);
        pic_FreeLayers(none);
        // 1 says that the background has been dealt with, so the static control's own erasing is
        // bypassed. Other controls with this procedure don't enter this branch and leave erasing
        // to the original one.
        return 1;
    }
    return CallWindowProcW(sheet->staticProc, window, message, wParam, lParam);
}

INT_PTR stp_PreviewControlHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData)
{
    HWND page = pge_GetContextWindow(context);
    HWND control = page && row ? GetDlgItem(page, (INT)row->controlId) : nullptr;
    SheetState *sheet = page ? pge_GetSheetState(page) : nullptr;
    if (message == WM_INITDIALOG && control && sheet) {
        WNDPROC own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
        // The original procedure is saved once per sheet and shared by its preview controls. The
        // second test matters if a control is initialised again: saving stp_PreviewWndProc as the
        // original would make it call itself without end.
        if (!sheet->staticProc && own != stp_PreviewWndProc)
            sheet->staticProc = own;
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(stp_PreviewWndProc));
    } else if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR *>(lParam)->code == (UINT)PSN_SETACTIVE) {
        // On activation and on each refresh the control is redrawn from the current settings,
        // which is how a change in another row shows up in the preview.
        Redraw(control);
    } else if (message == PGE_MSG_REFRESH) {
        Redraw(control);
    }
    RowHandler fallback = pge_GetDefaultHandler(context);
    if (fallback)
        fallback(context, message, wParam, lParam, row, kindData);
    // The engine's handler is run for its effects only; its answer is dropped.
    return 0;
}

// ---- the sheet of its own ----

INT stp_RunStampSheet(HWND owner, HANDLE printer, const DEVMODEW *input, DocumentSettings *output)
{
    // Shows the Stamp tab by itself as a modal property sheet. The result is 1 when the settings
    // were applied, 0 when the sheet closed without that, and -1 when it couldn't be set up or
    // shown. The output is written only with 1.
    HMODULE resources = utl_GetResourceModule();
    SettingsSession *session = resources ? ui_CreateSheetContext(printer, input) : nullptr;
    if (!session)
        return -1;
    SheetState *sheet = session->sheet;
    sheet->sheetMode = PGE_SHEET_DOCUMENT;
    sheet->editable = 1;
    // A session is opened only if the new context came without one; the model options and the page
    // cache below need it.
    if (!sheet->model)
        sheet->model = ddd_OpenSession(printer);
    const PageLink *const tab[] = {pge_GetStampPageLink()};
    INT count = 0;
    const PageLink **links = pge_ExpandTabLinks(tab, 1, &count);
    if (links && sheet->model && pge_LoadModelOptions(sheet)) {
        pge_LoadMeasureSystem(sheet);
        pge_ResetUnit(sheet);
        sheet->pageCache = pge_CreatePageCache(links, count);
    }
    // The links are needed only until the cache has been made. They are freed here whether or not
    // that worked, and the missing cache then skips the sheet and leaves the result at -1.
    pge_FreeMemory((void *)links);
    INT result = -1;
    if (sheet->pageCache) {
        WCHAR title[128] = {};
        utl_LoadResourceString(STP_STR_CAPTION, title, 128);
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_HASHELP;
        page.hInstance = (HINSTANCE)resources;
        page.pszTemplate = MAKEINTRESOURCEW(STP_TEMPLATE_STAMP);
        page.pfnDlgProc = stp_StampPageProc;
        // The page finds its session through this parameter when it is initialised.
        page.lParam = (LPARAM)session;
        PROPSHEETHEADERW header = {};
        header.dwSize = sizeof header;
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
        header.hwndParent = owner;
        header.hInstance = (HINSTANCE)resources;
        header.pszCaption = title;
        header.nPages = 1;
        header.ppsp = &page;
        // The call returns only when the sheet has been closed, so the page, header and title can
        // be local variables.
        INT_PTR answer = PropertySheetW(&header);
        result = answer < 0 ? -1 : sheet->applied ? 1 : 0;
        if (result == 1 && output && session->current.document)
            std::memcpy(output, session->current.document, sizeof(DocumentSettings));
    }
    // The font list goes with the sheet whichever way it ended.
    for (StampFontList **at = &g_fontLists; *at;) {
        StampFontList *list = *at;
        if (list->sheet == sheet) {
            *at = list->next;
            FreeFontList(list);
        } else {
            at = &list->next;
        }
    }
    pge_FreePageCache(sheet->pageCache);
    // Cleared so that the context being destroyed next doesn't hold a pointer to the freed cache.
    sheet->pageCache = nullptr;
    ui_DestroySheetContext(session);
    return result;
}
