// The page-number dialogs of the paper-source tab: page 37 and its reduced
// form page 48, whose list edit takes up to twenty page numbers as one
// comma-separated text, and page 38, whose radio pair stands for one of two
// settings by the choice of setting 448.
#include "pages/pap.h"

#include "pages/bas_rows.h"
#include "pages/pcq.h"
#include "pages/pic.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_edit.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"

#include "itm.h"
#include "itm_ids.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

// Controls and strings of the dialogs.
#define PAP_ID_PAGE_LIST 1632
#define PAP_ID_DEFAULTS 1090
#define PAP_ID_ITEM_TEXT 1772
#define PAP_STR_CAPTION 265
#define PAP_STR_BAD_LIST 4730
#define PAP_STR_DUPLICATE 4731
#define PAP_STR_TOO_MANY 4732
#define PAP_STR_COMMA_RANGE 9283  // the comma as a byte range
// Control-data list of the list edit's record.
#define PAP_LIST_DATA 1
// Room of a radio title and of its suffix, terminators included.
#define PAP_TITLE_CHARS 64
#define PAP_SUFFIX_CHARS 16
// Page indexes.
#define PAP_PAGE_NUMBERS 37
#define PAP_PAGE_NUMBER_CHOICE 38
#define PAP_PAGE_NUMBERS_SHORT 48

namespace {

// The list edit's working record on one dialog window.
struct PageListData {
    // EN_CHANGE puts this text back when the new one is too long. It starts as the stored list
    // shown at the first activation and follows each change that fits.
    WCHAR accepted[PAP_PAGE_LIST_TEXT_MAX + 1];  // the text as last accepted
    INT busy;                                    // a message box of a commit is up
    WCHAR refused[PAP_PAGE_LIST_TEXT_MAX + 1];   // the text last refused, until the user types
};

// The list edit: digits and commas, 99 characters.
const UINT kListRanges[] = {UUT_STR_DIGITS, PAP_STR_COMMA_RANGE, 0};
const UINT kWideDigitRanges[] = {UUT_STR_WIDE_DIGITS, 0};
const CharFilter kListFilter = {kListRanges, kWideDigitRanges, nullptr, nullptr, PGE_NONE};
const DecimalSpec kNoDecimals = {0, 0};
// Used twice: the edit's row reaches it through kListEditPointer, and pap_CommitPageNumberList
// hands it to the parser, so typing and commit follow the same character ranges and length.
const EditSpec kListEdit = {UUT_EDIT_TEXT, PAP_PAGE_LIST_TEXT_MAX, &kListFilter, &kNoDecimals, 0};
const EditSpec *const kListEditPointer = &kListEdit;

const ListSpec kCombo = {CTL_LIST_SINGLE, 0, 0, 0, 0, nullptr, nullptr, nullptr};
const TextSpec kPlainText = {PGE_TEXT_MODE_STATE, PGE_NONE, {0, 0}};
const IconSpec kIcon = {0, 0, 0, 0};
const StaticTextSpec kEntryText = {1768};
// The place in this array is the button number, and pap_Page38RadioHandler uses the same number as
// the index of the option whose text the button shows: 1773 is 0, 1774 is 1.
const DWORD kRadioIds[] = {1773, 1774};
const RadioSpec kRadios = {2, kRadioIds};

// Each item list becomes a named array, because N takes the count for the row from the array
// itself.
#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(k404, {404, 3});
ITEMS(k405, {405, 3});
ITEMS(k406, {406, 3});
ITEMS(k407, {407, 3});
ITEMS(k408, {408, 3});
ITEMS(k409, {409, 3});
ITEMS(k410, {410, 3});
ITEMS(k411, {411, 3});
ITEMS(k412, {412, 3});
ITEMS(k413, {413, 3});
ITEMS(k414, {414, 3});
ITEMS(k447, {447, 3});
ITEMS(k1340, {1340, 3});
ITEMS(k448, {448, 3});
ITEMS(k449, {449, 3});
// Both settings belong to the row, and ChooseItem makes one of them current by the value of
// setting 448.
ITEMS(kRadioItems, {449, 3}, {450, 3});
// The twenty settings of the list in slot order, 1834 to 1853. ShowListState takes the first of
// them to stand for the whole edit.
ITEMS(kPages, {1834, 3}, {1835, 3}, {1836, 3}, {1837, 3}, {1838, 3}, {1839, 3}, {1840, 3}, {1841, 3}, {1842, 3},
      {1843, 3}, {1844, 3}, {1845, 3}, {1846, 3}, {1847, 3}, {1848, 3}, {1849, 3}, {1850, 3}, {1851, 3}, {1852, 3},
      {1853, 3});
#undef ITEMS

#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
// The item count comes from the array, so items must be the array's name; a pointer would give a
// wrong count.
#define ROW(id, items, kind, handler, data, label, mnemonic)                                                           \
    {                                                                                                                  \
        id, N(items), items, kind, handler, data, label, mnemonic, nullptr                                             \
    }
#define PLAIN(id, kind, handler, data)                                                                                 \
    {                                                                                                                  \
        id, 0, nullptr, kind, handler, data, PGE_NONE, PGE_NONE, nullptr                                               \
    }

// Each of the first three checks is followed by the combo of its own setting: 404 with 407, 405
// with 408, 406 with 409. The list edit is the one row with a handler of its own. Settings 410 and
// 411 each have a state row beside their combo, and 412 and 413 an icon besides theirs.
const ControlRow kPageNumberRows[] = {
    ROW(1620, k404, PGE_KIND_CHECK, nullptr, nullptr, 1620, 9009),
    ROW(1628, k407, PGE_KIND_COMBO, nullptr, &kCombo, 1625, 9010),
    ROW(1621, k405, PGE_KIND_CHECK, nullptr, nullptr, 1621, 9011),
    ROW(1629, k408, PGE_KIND_COMBO, nullptr, &kCombo, 1626, 9012),
    ROW(1622, k406, PGE_KIND_CHECK, nullptr, nullptr, 1622, 9013),
    ROW(1630, k409, PGE_KIND_COMBO, nullptr, &kCombo, 1627, 9014),
    ROW(PAP_ID_PAGE_LIST, kPages, PGE_KIND_EDIT, pap_PageListEditHandler, &kListEditPointer, 1631, 9015),
    ROW(1623, k410, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE),
    ROW(1634, k410, PGE_KIND_COMBO, nullptr, &kCombo, 1633, 9016),
    ROW(1636, k414, PGE_KIND_COMBO, nullptr, &kCombo, 1635, 9017),
    ROW(1638, k412, PGE_KIND_COMBO, nullptr, &kCombo, 1637, 9018),
    ROW(1624, k411, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE),
    ROW(1640, k411, PGE_KIND_COMBO, nullptr, &kCombo, 1639, 9019),
    ROW(1646, k447, PGE_KIND_COMBO, nullptr, &kCombo, 1645, 9020),
    ROW(1642, k413, PGE_KIND_COMBO, nullptr, &kCombo, 1641, 9021),
    ROW(1569, k412, PGE_KIND_ICON, nullptr, &kIcon, PGE_NONE, PGE_NONE),
    ROW(1570, k413, PGE_KIND_ICON, nullptr, &kIcon, PGE_NONE, PGE_NONE),
    PLAIN(1643, PGE_KIND_TEXT, nullptr, &kPlainText),
};
static_assert(N(kPageNumberRows) == 18, "page 37's rows as its page table entry counts them");

// The list edit keeps the control id, items and handler it has on page 37, so the handler and the
// commit serve both pages unchanged. Control 1624 follows setting 447 here and 411 there, and the
// three combos of 407 to 409 take pcq_TrayListSpec in place of kCombo.
const ControlRow kShortPageNumberRows[] = {
    ROW(1620, k404, PGE_KIND_CHECK, nullptr, nullptr, 1620, 9009),
    ROW(3671, k1340, PGE_KIND_CHECK, nullptr, nullptr, 3671, 9259),
    ROW(1628, k407, PGE_KIND_COMBO, nullptr, &pcq_TrayListSpec, 1625, 9010),
    ROW(1621, k405, PGE_KIND_CHECK, nullptr, nullptr, 1621, 9011),
    ROW(1629, k408, PGE_KIND_COMBO, nullptr, &pcq_TrayListSpec, 1626, 9012),
    ROW(1622, k406, PGE_KIND_CHECK, nullptr, nullptr, 1622, 9013),
    ROW(1630, k409, PGE_KIND_COMBO, nullptr, &pcq_TrayListSpec, 1627, 9014),
    ROW(PAP_ID_PAGE_LIST, kPages, PGE_KIND_EDIT, pap_PageListEditHandler, &kListEditPointer, 1631, 9015),
    ROW(1624, k447, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE),
    ROW(1646, k447, PGE_KIND_COMBO, nullptr, &kCombo, 1645, 9020),
    PLAIN(1643, PGE_KIND_TEXT, nullptr, &kPlainText),
};
static_assert(N(kShortPageNumberRows) == 11, "page 48's rows as its page table entry counts them");

// Setting 448 in the first row decides the rows below it: the text 1772 and both radio buttons
// carry 449 and 450, and their handlers pick the current one from 448 on each show pass.
const ControlRow kPageNumberChoiceRows[] = {
    ROW(1768, k448, PGE_KIND_COMBO, nullptr, &kCombo, 1767, 9045),
    ROW(PAP_ID_ITEM_TEXT, kRadioItems, PGE_KIND_STATE, pap_Page38ItemHandler, nullptr, PGE_NONE, PGE_NONE),
    ROW(1773, kRadioItems, PGE_KIND_RADIO, pap_Page38RadioHandler, &kRadios, PGE_NONE, PGE_NONE),
    ROW(1774, kRadioItems, PGE_KIND_RADIO, pap_Page38RadioHandler, &kRadios, PGE_NONE, PGE_NONE),
    ROW(1771, k448, PGE_KIND_ENTRY_TEXT, nullptr, &kEntryText, PGE_NONE, PGE_NONE),
    ROW(1770, k449, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE),
    PLAIN(1766, PGE_KIND_NONE, pic_PictureItemHandler, nullptr),
};
static_assert(N(kPageNumberChoiceRows) == 7, "page 38's rows as its page table entry counts them");
#undef ROW
#undef PLAIN

const INT kHelp[] = {1092, 1520, 1091, 1530, 1090, 1540, 1341, 7777, 0, 0};
const INT kExtras[] = {PGE_NONE};

// Null until the first PSN_SETACTIVE makes the record, after PSN_APPLY or PSN_RESET frees it, and
// when its allocation failed, so each user tests it. The page window is part of the key, which
// keeps the records of two open dialogs apart.
PageListData *ListData(HWND page)
{
    return (PageListData *)pge_FindControlData(PAP_LIST_DATA, page, PAP_ID_PAGE_LIST, page);
}

void FreeListData(HWND page)
{
    if (PageListData *data = ListData(page)) {
        // Taken off the control before it is freed, so that no later lookup returns freed memory.
        // With no record nothing happens, so a second call does no harm.
        pge_RemoveControlData(PAP_LIST_DATA, page, PAP_ID_PAGE_LIST, page);
        GlobalFree(data);
    }
}

// The stored list as the edit shows it.
void FormatList(MessageContext *context, WCHAR text[PAP_PAGE_LIST_TEXT_MAX + 1])
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    // Emptied first, so the caller has a valid text even when the settings cannot be had.
    text[0] = 0;
    if (pge_GetSettingsPair(context, &document, &device))
        pap_FormatPageNumberList(text, (PAP_PAGE_LIST_TEXT_MAX + 1) * sizeof(WCHAR), pge_GetContextWindow(context),
                                 document, nullptr, PAP_PAGE_LIST_COUNT);
}

// The first item the row's current one, and the control shown by its state.
void ShowListState(MessageContext *context, const ControlRow *row)
{
    HWND page = pge_GetContextWindow(context);
    // Index 0 is setting 1834: the edit stands for twenty settings, but its state is taken from
    // one.
    pge_SetCurrentIndex(page, row, 0);
    ctl_UpdateControlState(page, row, nullptr);
}

// The length of a text in bytes of the ANSI code page, -1 when it cannot be converted.
INT AnsiLength(LPCWSTR text)
{
    // The conversion is made for its length alone, and the converted text is freed at once.
    LPSTR ansi = nullptr;
    INT length = 0;
    if (!uut_WideToAnsi(text, &ansi, &length))
        return -1;
    GlobalFree(ansi);
    return length;
}

void Warn(HWND page, INT stringId)
{
    uut_ResourceMessageBox(page, PAP_STR_CAPTION, nullptr, MB_ICONWARNING, stringId, nullptr);
}

// The setting the radio pair of page 38 stands for by setting 448: 449 for 0
// and 1, 450 for 2 to 4; 0 for any other value or an unreadable one.
WORD RadioSetting(MessageContext *context)
{
    ValueSlot value = {};
    if (!uut_ReadPageSetting(context, 448, &value))
        return 0;
    INT choice = itm_ReadIntValue(ITEM_TYPE_BYTE, &value);
    // The value 3 gives 450. A 5 gives 0, on which both page 38 handlers leave item and text as
    // they are and go on to the default handling.
    return choice == 0 || choice == 1 ? 449 : choice >= 2 && choice <= 4 ? 450 : 0;
}

// Makes the setting the row's current item; its index, -1 when the row has none.
INT ChooseItem(MessageContext *context, const ControlRow *row, WORD item)
{
    // Page 38's handlers call this before bas_RunDefault, so the default handling finds the row
    // already set to the chosen setting.
    INT index = -1;
    if (!pge_FindItemIndex(row, item, &index) || index < 0)
        return -1;
    pge_SetCurrentIndex(pge_GetContextWindow(context), row, index);
    return index;
}

INT_PTR RunPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page)
{
    SlotHandler handler = nullptr;
    WORD slot = 0;
    // A message without a slot returns 0, which tells the dialog manager that it was not handled.
    // The three dialog procedures differ in the page index alone.
    if (!pge_LookupHandler(message, wParam, lParam, PGE_HANDLER_ACTIVATE, &handler, &slot))
        return 0;
    return pge_DispatchMessage(window, message, wParam, lParam, page, PGE_HANDLER_ACTIVATE, handler);
}

}  // namespace

PageDescriptor pap_PageNumbersPage = {kPageNumberRows, (WORD)N(kPageNumberRows), 1295, kHelp, kExtras, 0};
PageDescriptor pap_PageNumbersShortPage = {kShortPageNumberRows, (WORD)N(kShortPageNumberRows), 0, kHelp, kExtras, 0};
PageDescriptor pap_Page38Page = {kPageNumberChoiceRows, (WORD)N(kPageNumberChoiceRows), 94070, kHelp, kExtras, 0};

INT_PTR CALLBACK pap_PageNumbersDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RunPage(window, message, wParam, lParam, PAP_PAGE_NUMBERS);
}

INT_PTR CALLBACK pap_PageNumbersShortDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RunPage(window, message, wParam, lParam, PAP_PAGE_NUMBERS_SHORT);
}

INT_PTR CALLBACK pap_Page38DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RunPage(window, message, wParam, lParam, PAP_PAGE_NUMBER_CHOICE);
}

// Checks the edit's text and stores it in the twenty settings. It returns 0 for a refused text,
// with the focus put back in the edit, and 1 otherwise, also when there was nothing to store.
// Focus loss ignores the answer; PSN_KILLACTIVE and PGE_MSG_VALIDATE keep the page on a 0.
INT pap_CommitPageNumberList(MessageContext *context, const ControlRow *row)
{
    HWND page = pge_GetContextWindow(context);
    HWND edit = GetDlgItem(page, PAP_ID_PAGE_LIST);
    // A disabled edit is not checked, so a bad text left in it cannot hold the page.
    if (!edit || !IsWindowEnabled(edit))
        return 1;
    WCHAR text[PAP_PAGE_LIST_TEXT_MAX + 1] = {0};
    GetWindowTextW(edit, text, PAP_PAGE_LIST_TEXT_MAX + 1);
    DWORD values[PAP_PAGE_LIST_COUNT] = {0};
    INT parsed = pap_ParsePageNumberList(context, row, text, &kListEdit, values, PAP_PAGE_LIST_COUNT);
    PageListData *data = ListData(page);
    if (parsed != PAP_LIST_ACCEPTED) {
        // PAP_LIST_FAILED maps to 0, which shows no box: the text is still refused and the focus
        // goes back. A bad number and a bad character share one message.
        INT stringId = parsed == PAP_LIST_TOO_MANY    ? PAP_STR_TOO_MANY
                       : parsed == PAP_LIST_DUPLICATE ? PAP_STR_DUPLICATE
                       : parsed == PAP_LIST_FAILED    ? 0
                                                      : PAP_STR_BAD_LIST;
        // The focus change the box makes commits again: it shows no second box.
        if (data)
            lstrcpynW(data->refused, text, PAP_PAGE_LIST_TEXT_MAX + 1);
        if (stringId && !(data && data->busy)) {
            if (data)
                data->busy = 1;
            Warn(page, stringId);
        }
        SetFocus(edit);
        if (data)
            data->busy = 0;
        return 0;
    }
    if (data)
        data->busy = 0;
    // The text the stored list shows is no entry: a stored list with a gap keeps
    // what follows the gap until the user changes the text.
    WCHAR shown[PAP_PAGE_LIST_TEXT_MAX + 1];
    // With 4, 7, 0, 9 stored the edit shows "4,7". Storing that text again would write 4, 7 and
    // then zeros, and the 9 would be lost, so an equal text ends here.
    FormatList(context, shown);
    if (lstrcmpW(shown, text) == 0)
        return 1;
    // The twenty settings are written to a copy and taken together, so that a
    // write refused half-way leaves the stored list as it was.
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetSettingsPair(context, &document, &device) || !document)
        return 1;
    // GPTR gives zeroed, fixed memory, so the returned handle is the pointer itself.
    DocumentSettings *scratch = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    if (!scratch)
        return 1;
    CopyMemory(scratch, document, sizeof(DocumentSettings));
    bool written = true;
    WORD changed[PAP_PAGE_LIST_COUNT + 1] = {0};
    // All twenty slots are written, also those past the typed numbers, which the parser left at
    // zero. Typing "4,7" over 4, 7, 9 thus clears the third slot. The first refused write ends the
    // loop.
    for (INT i = 0; written && i < PAP_PAGE_LIST_COUNT; ++i) {
        ValueSlot slot = {};
        ctl_PutNumber(ITEM_TYPE_WORD, (INT)values[i], &slot);
        changed[i] = (WORD)(PAP_PAGE_LIST_FIRST + i);
        written = itm_SetValue(changed[i], scratch, device, ITEM_TYPE_WORD, 2, &slot) == ITM_STATUS_OK;
    }
    if (written) {
        // The order matters: the settings must be in place and their ids added before the refresh,
        // which is given the changed ids and makes the page's handlers read the document again.
        CopyMemory(document, scratch, sizeof(DocumentSettings));
        ctl_AddChangedIds(context, changed, PAP_PAGE_LIST_COUNT);
        pge_RequestRefresh(context, 1, pge_GetChangedIds(context), row);
    }
    GlobalFree(scratch);
    return 1;
}

// Follows the list edit through the dialog's life. Activation shows the stored list and makes the
// working record, EN_CHANGE keeps the record up to date, focus loss and leaving the page commit
// the text, and apply or reset frees the record. A return of 1 comes from the validation branch
// and refuses to leave the page.
INT_PTR pap_PageListEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData)
{
    (void)kindData;
    HWND page = pge_GetContextWindow(context);
    HWND edit = GetDlgItem(page, PAP_ID_PAGE_LIST);
    UINT code = ctl_NotifyCode(message, lParam);
    if (message == WM_INITDIALOG) {
        // This limit counts characters and holds for what the user types or pastes; the length in
        // ANSI bytes is checked at EN_CHANGE.
        if (edit)
            SendMessageW(edit, EM_LIMITTEXT, PAP_PAGE_LIST_TEXT_MAX, 0);
        return 0;
    }
    if (code == (UINT)PSN_SETACTIVE || message == PGE_MSG_REFRESH) {
        WCHAR text[PAP_PAGE_LIST_TEXT_MAX + 1];
        FormatList(context, text);
        // A refresh shows the stored list only after the defaults button.
        if (edit && (code == (UINT)PSN_SETACTIVE || GetFocus() == GetDlgItem(page, PAP_ID_DEFAULTS)))
            SetWindowTextW(edit, text);
        // Made after the text is set, so the EN_CHANGE of that first fill finds no record and
        // returns. A record that exists is kept when the user comes back to the page.
        if (code == (UINT)PSN_SETACTIVE && !ListData(page)) {
            PageListData *data = (PageListData *)GlobalAlloc(GPTR, sizeof(PageListData));
            if (data) {
                lstrcpynW(data->accepted, text, PAP_PAGE_LIST_TEXT_MAX + 1);
                // On success the control data holds the record until FreeListData; on a nonzero
                // answer nobody else has it, so it is freed here.
                if (pge_AddControlData(PAP_LIST_DATA, page, PAP_ID_PAGE_LIST, page, data) != 0)
                    GlobalFree(data);
            }
        }
        ShowListState(context, row);
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
        PageListData *data = ListData(page);
        // One character more than the limit is read, so that a text that is too long shows as such
        // and is not cut to a length that would pass.
        WCHAR text[PAP_PAGE_LIST_TEXT_MAX + 2] = {0};
        if (!data || !edit)
            return 0;
        GetWindowTextW(edit, text, PAP_PAGE_LIST_TEXT_MAX + 2);
        INT length = AnsiLength(text);
        // Wide digits can take two bytes each: sixty of them make 120 bytes, over the limit of 99,
        // though the character limit let them in. Putting the accepted text back can raise
        // EN_CHANGE again; that pass finds a text that fits and ends there.
        if (length < 0 || length > PAP_PAGE_LIST_TEXT_MAX)
            SetWindowTextW(edit, data->accepted);
        else
            lstrcpynW(data->accepted, text, PAP_PAGE_LIST_TEXT_MAX + 1);
        // Any change clears the refusal, so even the same bad text typed anew is checked and
        // reported at the next focus loss.
        data->refused[0] = 0;
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        // A text refused and not typed over since is said once: the focus the
        // refusal puts back and takes again does not say it a second time.
        PageListData *data = ListData(page);
        WCHAR text[PAP_PAGE_LIST_TEXT_MAX + 1] = {0};
        if (edit)
            GetWindowTextW(edit, text, PAP_PAGE_LIST_TEXT_MAX + 1);
        // The commit is skipped in one case: a record exists and its refused text is what the edit
        // still shows. Without a record each focus loss commits.
        if (!data || !data->refused[0] || lstrcmpW(data->refused, text) != 0)
            pap_CommitPageNumberList(context, row);
        return 0;
    }
    if (code == (UINT)PSN_KILLACTIVE || message == PGE_MSG_VALIDATE) {
        // Cancel leaves without a check, so a bad text cannot keep the user in the dialog.
        if (pge_GetActionKind(context) == CTL_ACTION_CANCEL)
            return 0;
        if (!pap_CommitPageNumberList(context, row))
            return 1;
        // The commit accepts an empty text as an empty list, so a cleared edit can lose the focus
        // without a message. Leaving the page is stricter: while the edit is enabled it must hold
        // a text.
        if (edit && IsWindowEnabled(edit) && GetWindowTextLengthW(edit) == 0) {
            Warn(page, PAP_STR_BAD_LIST);
            SetFocus(edit);
            return 1;
        }
        if (code == (UINT)PSN_KILLACTIVE)
            ctl_DropEditCache(page, PAP_ID_PAGE_LIST);
        return 0;
    }
    if (code == (UINT)PSN_APPLY || code == (UINT)PSN_RESET)
        FreeListData(page);
    return 0;
}

INT_PTR pap_Page38ItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    // Item 0 means that there is nothing to choose: another message than a show pass, or a value
    // of 448 with no setting. The index is then -1 and the label stays, but the default handling
    // below runs in every case.
    WORD item = ctl_IsShowPass(message, lParam) ? RadioSetting(context) : 0;
    INT index = item ? ChooseItem(context, row, item) : -1;
    if (index >= 0) {
        HWND page = pge_GetContextWindow(context);
        const WCHAR *name = pge_GetItemListName(page, row, index);
        SetDlgItemTextW(page, PAP_ID_ITEM_TEXT, name ? name : TEXT(""));
    }
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR pap_Page38RadioHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData)
{
    // Each button makes this choice for its own row, since the current item is kept per row.
    WORD item = ctl_IsShowPass(message, lParam) ? RadioSetting(context) : 0;
    INT index = item ? ChooseItem(context, row, item) : -1;
    const RadioSpec *radios = (const RadioSpec *)kindData;
    HWND page = pge_GetContextWindow(context);
    OptionList *list = index >= 0 ? pge_GetRowOptionList(page, row, index) : nullptr;
    // Both rows share kRadios, so the loop looks for the button with this row's control id. For
    // 1774 with 448 at 3 it stops at button 1 of setting 450 and takes suffix 9218. A button with
    // no option at its index keeps its title.
    for (INT button = 0; list && radios && button < radios->count && button < 2; ++button) {
        if (radios->controlIds[button] != row->controlId || button >= list->count)
            continue;
        // The option's text followed by the words of its setting and place.
        UINT suffixId = item == 449 ? (button == 0 ? 9215 : 9216) : (button == 0 ? 9217 : 9218);
        WCHAR suffix[PAP_SUFFIX_CHARS] = {0};
        WCHAR title[PAP_TITLE_CHARS] = {0};
        utl_LoadResourceString(suffixId, suffix, PAP_SUFFIX_CHARS);
        lstrcpynW(title, list->entries[button].text ? list->entries[button].text : TEXT(""), PAP_TITLE_CHARS);
        // The suffix gets the room that is left, terminator included. An option text that fills
        // the title with 63 characters leaves 64 - 63 = 1, so just the terminator is copied and
        // the suffix drops out.
        INT used = lstrlenW(title);
        lstrcpynW(title + used, suffix, PAP_TITLE_CHARS - used);
        SetDlgItemTextW(page, (INT)row->controlId, title);
    }
    // The kind's handler checks the button after its title is set.
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}
