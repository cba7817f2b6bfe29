// The device settings tab, the first page of the printer-properties sheet, in
// its two variants, and the authentication panel of the variant: the account
// mode, the user-id selector and the user id typed by the user, the lock value
// and the button that opens the user-defined forms.
#include "pages/dvp_pages.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_edit.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"
#include "uut.h"

#include "itm.h"
#include "itm_behav.h"

#include <prsht.h>

namespace {

// Both message boxes use this caption. The truncation text is a format string that takes the
// selector's displayed text as its argument.
const INT kStrCaption = 265;
const INT kStrTruncate = 492;
const INT kStrUserIdMissing = 5191;

// The user id's character lists (letters and digits, marks, the space and
// half-width katakana; the double-byte characters) and their refusal message.
const UINT kUserIdSingle[] = {9235, 9220, 9221, 0};
const UINT kUserIdDouble[] = {9222, 0};
// The two lists also go to dvp_FillLoginUserName, so a login name shown in the edit is held to the
// same characters as a typed one.
const CharFilter kUserIdFilter = {kUserIdSingle, kUserIdDouble, nullptr, nullptr, 425};

// The description of the user-id edit; its length limit is each sheet's own
// (SheetState::userIdLimit), copied in before the edit's default handler runs.
const EditSpec UserIdEditSpec = {0x0202, DVP_USER_ID_CHARS, &kUserIdFilter, nullptr, 0xFF};

// The item the user-id edit shows by account mode and selector value; the first match wins.
struct UserIdItemRow {
    WORD mode;
    // Not part of the match: it is handed on in the probe, which asks the selector about this item
    // later.
    WORD selectorItem;
    WORD selectorValue;
    WORD editItem;
};
// Four WORDs leave no padding, so a field added or widened stops the build here.
static_assert(sizeof(UserIdItemRow) == 8, "four 16-bit fields");
// In account mode 1, selector value 7 gives ITEM_ACCOUNT_USER_NAME; a pair without a row, such as
// mode 0 with value 1, gives DVP_ITEM_NONE. Each editItem must also stand in kUserId, or
// SelectRowItem cannot make it current.
const UserIdItemRow UserIdItemTable[] = {
    {0, ITEM_USER_ID_MODE, 0, DVP_ITEM_LOGON_NAME},
    {1, ITEM_ACCOUNT_USER_ID_MODE, 0, DVP_ITEM_LOGON_NAME},
    {0, ITEM_USER_ID_MODE, 7, ITEM_USER_NAME},
    {1, ITEM_ACCOUNT_USER_ID_MODE, 7, ITEM_ACCOUNT_USER_NAME},
};

// The item a panel control shows in each account mode.
struct AuthItemRow {
    WORD mode;
    DWORD controlId;
    WORD item;
};
// An account mode other than 0 or 1 matches no row, and the selector then keeps the item it has.
const AuthItemRow AuthItemTable[] = {
    {0, DVP_ID_SELECTOR, ITEM_USER_ID_MODE},
    {1, DVP_ID_SELECTOR, ITEM_ACCOUNT_USER_ID_MODE},
};

// Selector values for which the id is shortened by 9 characters.
const INT kShortIdValues[] = {4, 6};
const INT kShortIdCut = 9;

// The account mode (item 5163); 1 read, else 0.
INT ReadAccountMode(MessageContext *context, INT *mode)
{
    // Only the first byte of the slot is used. On failure the caller's variable stays as it was.
    ValueSlot value = {};
    if (!uut_ReadPageSetting(context, ITEM_ACCOUNT_MODE, &value))
        return 0;
    *mode = value.bytes[0];
    return 1;
}

INT IsShowPass(UINT message, LPARAM lParam)
{
    return ctl_IsShowPass(message, lParam);
}

// Makes the item the row's current one; 1 when it is among the row's items.
INT SelectRowItem(HWND window, const ControlRow *row, WORD item)
{
    INT index = 0;
    // The index is set only after the item was found, so a row without the item keeps its current
    // one.
    return pge_FindItemIndex(row, item, &index) && pge_SetCurrentIndex(window, row, index);
}

// Passes the given kind data rather than the row's own, which lets the user-id edit hand over a
// description with its current limit. Answers 0 when the context has no default handler.
INT_PTR CallDefault(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                    const void *kindData)
{
    RowHandler handler = pge_GetDefaultHandler(context);
    return handler ? handler(context, message, wParam, lParam, row, kindData) : 0;
}

} // namespace

// ---- the selector ----

INT_PTR dvp_AccountSelectorRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                      const ControlRow *row, const void *kindData)
{
    // Without a window, sheet state, row or readable account mode the answer is 0 and the default
    // handler is not run, unlike in dvp_PanelSelectorRowHandler.
    HWND window = pge_GetContextWindow(context);
    INT mode = 0;
    if (!window || !pge_GetSheetState(window) || !row || !ReadAccountMode(context, &mode))
        return 0;
    INT show = IsShowPass(message, lParam);
    // The item is chosen before the default handler runs, because the combo box lists the options
    // of the row's current item. Any mode but 0 takes the account item here.
    if (show)
        SelectRowItem(window, row, mode != 0 ? ITEM_ACCOUNT_USER_ID_MODE : ITEM_USER_ID_MODE);
    INT_PTR answer = CallDefault(context, message, wParam, lParam, row, kindData);
    // Disabling comes after the default handler, so that a state set there does not undo it. In
    // other account modes the default state stands.
    if (show && !pge_IsEditable(context) && mode == 0)
        ctl_ApplyShowState(GetDlgItem(window, (INT)row->controlId), PGE_STATE_DISABLED);
    return answer;
}

// Binds the selector to the item of the account mode when the controls are shown, then runs the
// default handler in every case. An unreadable mode only skips the binding.
INT_PTR dvp_PanelSelectorRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                    const ControlRow *row, const void *kindData)
{
    HWND window = pge_GetContextWindow(context);
    INT mode = 0;
    if (window && row && pge_GetSheetState(window) && ReadAccountMode(context, &mode) && IsShowPass(message, lParam)) {
        for (const AuthItemRow &binding : AuthItemTable)
            if (binding.controlId == row->controlId && binding.mode == (WORD)mode) {
                SelectRowItem(window, row, binding.item);
                break;
            }
    }
    return CallDefault(context, message, wParam, lParam, row, kindData);
}

// ---- the user id ----

// Picks the edit's item for a selector value: the first matching row of the
// table, the rows' empty item without one (or for value 0 without the logon
// option); the probe that later tells whether the selector still shows the row.
static WORD dvp_ChooseUserIdItem(SheetState *sheet, INT selectorValue, INT mode, ControlProbe *probe)
{
    WORD item = DVP_ITEM_NONE;
    WORD selectorItem = 0;
    for (const UserIdItemRow &row : UserIdItemTable)
        if (row.selectorValue == selectorValue && row.mode == mode) {
            item = row.editItem;
            selectorItem = row.selectorItem;
            break;
        }
    // A matched row for value 0 is dropped when the model lacks the logon option. The probe still
    // keeps that row's selector item, so it can recognise the selector's state.
    if (selectorValue == 0 && !uut_HasModelOption(sheet, DVP_OPTION_LOGON_NAME))
        item = DVP_ITEM_NONE;
    *probe = {DVP_ID_SELECTOR, selectorItem, 1, selectorValue};
    return item;
}

// Builds user\host, or the user alone when userOnly is set, and cuts the joined text to the limit,
// so the end of the host is lost first. The copy into output is not bounded: the caller's buffer
// needs the size of the local text, 2 * DVP_NAME_CHARS + 2.
INT dvp_FillLoginUserName(INT limit, const UINT *singleRanges, const UINT *doubleRanges, DWORD flags,
                          INT userOnly, LPWSTR output)
{
    if (!output)
        return 0;
    // Emptied first, so that a failed cut leaves an empty string and not old contents.
    output[0] = 0;
    WCHAR user[DVP_NAME_CHARS] = {};
    // The returned pointer is what counts, not the buffer. A null, empty or refused name is
    // replaced by a fixed one, so there is always a user part.
    LPCWSTR name = utl_GetLogonUserName(user, DVP_NAME_CHARS);
    if (!name || !name[0] || !uut_CheckTextChars(name, singleRanges, doubleRanges, nullptr, nullptr, flags, 0))
        name = TEXT("UnknownUser");
    WCHAR computer[DVP_NAME_CHARS] = {};
    DWORD size = DVP_NAME_CHARS;
    LPCWSTR host = computer;
    if (!GetComputerNameW(computer, &size) || !computer[0] ||
        !uut_CheckTextChars(computer, singleRanges, doubleRanges, nullptr, nullptr, flags, 0))
        host = TEXT("UnknownHost");
    // Room for two names, the backslash and the terminator; wsprintfW is given no buffer size.
    WCHAR text[2 * DVP_NAME_CHARS + 2];
    if (userOnly)
        lstrcpynW(text, name, DVP_NAME_CHARS);
    else
        wsprintfW(text, TEXT("%s\\%s"), name, host);
    if (!uut_TruncateToAnsiBytes(limit, text))
        return 0;
    lstrcpyW(output, text);
    return 1;
}

// Looks at the text in the edit, not at the stored item, so an id just typed or deleted counts at
// once. A mode or prompt setting that cannot be read counts as not missing.
INT dvp_UserIdMissing(MessageContext *context)
{
    INT mode = 0;
    ValueSlot prompt = {};
    // The account mode decides which prompt setting applies; a value of 0 there means that an
    // empty id is reported.
    if (!ReadAccountMode(context, &mode) ||
        !uut_ReadPageSetting(context, mode == 0 ? ITEM_PROMPT_ADMIN : ITEM_PROMPT_USER, &prompt))
        return 0;
    // Only the first character is tested, so it does not matter that a longer id is cut to 32
    // characters here.
    WCHAR text[33] = {};
    GetDlgItemTextW(pge_GetContextWindow(context), DVP_ID_USER_ID, text, 33);
    return prompt.bytes[0] == 0 && text[0] == 0;
}

// Asks whether a stored id longer than the limit may be cut: 3 go on (cut and
// stored), 1 stop (it cannot be stored), 0 the selector was put back.
static INT dvp_ConfirmUserIdTruncation(MessageContext *context, WORD item, INT limit, const ControlRow *selector)
{
    HWND window = pge_GetContextWindow(context);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetSettingsPair(context, &document, &device))
        return 1;
    const WCHAR *stored = (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(document, device, item, ITEM_TYPE_STRING);
    // The length is taken in ANSI bytes, where a double-byte character counts twice. An id that
    // fits, or none at all, needs no question.
    if (!stored || uut_AnsiByteLength(stored) <= limit)
        return 3;
    WCHAR shown[128] = {};
    GetDlgItemTextW(window, DVP_ID_SELECTOR, shown, 128);
    const ULONGLONG arguments[] = {(ULONGLONG)(UINT_PTR)shown};
    WCHAR *question = nullptr;
    // Preset to cancel, so a question that cannot be loaded counts as refused and nothing is cut
    // without consent.
    INT answer = IDCANCEL;
    if (uut_LoadFormattedString(nullptr, &question, 0, kStrTruncate, arguments) && question) {
        answer = uut_ResourceMessageBox(window, kStrCaption, nullptr, MB_ICONINFORMATION | MB_OKCANCEL, UUT_NO_STRING,
                                        question);
        GlobalFree(question);
    }
    if (answer == IDOK) {
        WCHAR cut[DVP_USER_ID_CHARS + 36] = {};
        // The cut is made in a local copy, and the settings change only through itm_SetItemValue.
        lstrcpynW(cut, stored, DVP_USER_ID_CHARS + 36);
        uut_TruncateToAnsiBytes(limit, cut);
        ValueSlot value = {};
        value.pointer = cut;
        return itm_SetItemValue(item, document, device, -1, ITEM_TYPE_STRING, &value) ? 3 : 1;
    }
    SheetState *sheet = pge_GetSheetState(window);
    ValueSlot previous = {};
    previous.raw = sheet ? pge_GetTitleId(sheet) : 0;
    itm_SetItemValue(pge_GetCurrentItemId(window, selector), document, device, 2, ITEM_TYPE_WORD, &previous);
    pge_RequestRefresh(context, 1, nullptr, selector);
    return 0;
}

// The selector's value and the account mode decide which item the edit shows. On a show pass the
// handler binds that item and sets the length limit before the default handler runs, and sets the
// login name and the read-only state after it.
INT_PTR dvp_UserIdEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    if (!kindData)
        return 1;
    HWND window = pge_GetContextWindow(context);
    SheetState *sheet = window ? pge_GetSheetState(window) : nullptr;
    HWND edit = window && row ? GetDlgItem(window, (INT)row->controlId) : nullptr;
    const ControlRow *selector =
        sheet ? pge_FindRowByControlId(window, pge_GetPageIndex(context), DVP_ID_SELECTOR) : nullptr;
    // The sheet's own copy of the description, with the sheet's length limit.
    if (sheet && !sheet->userIdLimit)
        sheet->userIdLimit = DVP_USER_ID_CHARS;
    // A local copy leaves the shared constant unchanged, so sheets with different limits do not
    // affect each other.
    EditSpec own = UserIdEditSpec;
    own.maxLength = sheet ? sheet->userIdLimit : DVP_USER_ID_CHARS;
    // An edit's kind data is the address of a pointer to the description, as with kUserIdSpec, so
    // &ownSpec is passed on and not &own. Both are locals and hold only during the call.
    const EditSpec *ownSpec = &own;
    if (!sheet || !edit || !selector)
        return CallDefault(context, message, wParam, lParam, row, &ownSpec);
    const ValueRecord *current = pge_GetCurrentValue(window, selector);
    if (!current)
        return 0;
    WORD selectorItem = 0, type = 0;
    DWORD size = 0;
    const ValueSlot *data = nullptr;
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    INT mode = 0;
    if (!pge_GetValueFields(current, &selectorItem, &type, &size, &data) || !data ||
        !pge_GetSettingsPair(context, &document, &device) || !ReadAccountMode(context, &mode))
        return 1;
    // The selector's items may differ in type, so the value is read by the type stored with it.
    INT selectorValue = itm_ReadIntValue(type, data);
    INT show = IsShowPass(message, lParam);
    ControlProbe probe = {};
    WORD item = dvp_ChooseUserIdItem(sheet, selectorValue, mode, &probe);
    if (show) {
        pge_SetTitleId(sheet, (WORD)selectorValue);
        // The limit comes from the constant each time, so that it is never lowered twice.
        INT limit = DVP_USER_ID_CHARS;
        INT shortened = 0;
        // For values 4 and 6 the limit becomes DVP_USER_ID_CHARS - 9; for others it stays at the
        // constant.
        for (INT value : kShortIdValues)
            if (selectorValue == value) {
                limit -= kShortIdCut;
                shortened = 1;
            }
        // Must come before the range is asked for, because pge_GetNumericRange is given the row
        // and not an item. DVP_ITEM_NONE can be selected too, as the last entry of kUserId.
        INT selected = SelectRowItem(window, row, item);
        INT minimum = 0, maximum = 0;
        // A positive maximum of the item replaces the limit, even a shortened one: a maximum of 20
        // makes it 20. With a maximum of 0 the limit computed above stays.
        if (item != DVP_ITEM_NONE && selected && pge_GetNumericRange(context, row, &minimum, &maximum) &&
            maximum > 0)
            limit = maximum;
        // Kept in the sheet because messages that are not show passes skip this block and take
        // their limit from there.
        sheet->userIdLimit = (DWORD)limit;
        own.maxLength = (DWORD)limit;
        if (shortened && item != DVP_ITEM_NONE && dvp_ConfirmUserIdTruncation(context, item, limit, selector) != 3)
            return 0;
        // EM_LIMITTEXT restricts only what the user types; text already in the edit or set by the
        // program is not shortened.
        if (selected && item != DVP_ITEM_NONE)
            SendMessageW(edit, EM_LIMITTEXT, (WPARAM)limit, 0);
    }
    // Checked before the default handler, so a missing id is reported first. The nonzero answer is
    // the objection that ValidatePanel looks for.
    if (message == PGE_MSG_VALIDATE) {
        if (uut_HasModelOption(sheet, DVP_OPTION_AUTH_TAB) && dvp_UserIdMissing(context)) {
            uut_ResourceMessageBox(window, kStrCaption, nullptr, MB_ICONWARNING, kStrUserIdMissing, nullptr);
            return 1;
        }
    }
    INT_PTR answer = CallDefault(context, message, wParam, lParam, row, &ownSpec);
    if (show) {
        // The login name is composed here and written after the default handler, so that nothing
        // that handler puts into the edit replaces it.
        if (item == DVP_ITEM_LOGON_NAME) {
            WCHAR text[2 * DVP_NAME_CHARS + 2] = {};
            dvp_FillLoginUserName((INT)own.maxLength, kUserIdSingle, kUserIdDouble, UserIdEditSpec.flags,
                                  uut_HasModelOption(sheet, DVP_OPTION_AUTH_TAB), text);
            SetWindowTextW(edit, text);
            // The login name may be seen but not edited. The other branch lifts this again,
            // because the same edit serves the typed ids once the selector changes.
            SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
        } else {
            SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
        }
        INT shows = 0;
        // The edit and its label are disabled only while the selector still shows the item and
        // value that were recorded in the probe.
        if (!pge_IsEditable(context) && mode == 0 && ctl_TestControlValue(context, window, &probe, &shows) && shows) {
            EnableWindow(edit, FALSE);
            EnableWindow(GetDlgItem(window, DVP_ID_USER_ID_LABEL), FALSE);
        }
    }
    return answer;
}

// ---- buttons and the panel ----

INT_PTR dvp_ResetAccountButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                      const ControlRow *row, const void *kindData)
{
    // With editable settings this is an ordinary defaults button. The code below handles the other
    // case, where only the account items are reset.
    if (pge_IsEditable(context))
        return ctl_PushButtonHandler(context, message, wParam, lParam, row, kindData);
    ModelSession *model = pge_GetModelData(context);
    INT mode = 0;
    if (!model || !ReadAccountMode(context, &mode))
        return 1;
    HWND window = pge_GetContextWindow(context);
    if (message == WM_COMMAND) {
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        if (!pge_GetSettingsPair(context, &document, &device))
            return 1;
        // The order matters: the user-id mode stands last, so that a count of 3 leaves it out.
        // Account mode 1 resets all four items, other modes the first three.
        static const WORD kItems[] = {ITEM_ACCOUNT_USER_NAME, ITEM_ACCOUNT_GROUP, ITEM_ACCOUNT_CODE,
                                      ITEM_ACCOUNT_USER_ID_MODE};
        INT count = mode == 1 ? 4 : 3;
        for (INT i = 0; i < count; ++i)
            if (!itm_ApplyItemDefault(model, document, kItems[i], device))
                return 1;
        // The ids are recorded before the refresh is requested, because the request passes on the
        // context's changed list.
        ctl_AddChangedIds(context, kItems, count);
        pge_RequestRefresh(context, 1, pge_GetChangedIds(context), row);
        SetFocus(GetDlgItem(window, (INT)row->controlId));
    }
    // Outside the WM_COMMAND branch, so the button is disabled on whatever message reaches this
    // point in account mode 0.
    if (mode == 0)
        EnableWindow(GetDlgItem(window, DVP_ID_RESET_BUTTON), FALSE);
    return 0;
}

// On activation, disables the panel's controls when the settings are not editable and the account
// mode is 0. It does not enable them again, and it answers 0 in every case, so it never objects.
INT_PTR dvp_UpdateAuthPanel(MessageContext *context, UINT message, WPARAM, LPARAM lParam, const ControlRow *,
                            const void *)
{
    static const INT kPanelControls[] = {1061, 1343, 1347, 3523, 3531, 3532, 3525, 3526, 3527, 3521, 3524, 3533, 3534};
    INT mode = 0;
    if (ctl_NotifyCode(message, lParam) != (UINT)PSN_SETACTIVE || pge_IsEditable(context) || !utl_ResourceModule() ||
        !ReadAccountMode(context, &mode) || mode != 0)
        return 0;
    HWND window = pge_GetContextWindow(context);
    for (INT id : kPanelControls)
        ctl_ApplyShowState(GetDlgItem(window, id), PGE_STATE_DISABLED);
    return 0;
}

// ---- the pages ----

namespace {

const RowItem kAccountMode[] = {{ITEM_ACCOUNT_MODE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
// Both candidates must be listed, because the selector handlers can only switch between items of
// the row.
const RowItem kSelector[] = {{ITEM_USER_ID_MODE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH},
                             {ITEM_ACCOUNT_USER_ID_MODE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const RowItem kLock[] = {{ITEM_LOCK, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
// Holds every item that dvp_ChooseUserIdItem can return, the empty one included.
const RowItem kUserId[] = {{DVP_ITEM_LOGON_NAME, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH},
                           {ITEM_USER_NAME, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH},
                           {ITEM_ACCOUNT_USER_NAME, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH},
                           {DVP_ITEM_NONE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};

// Button actions of the rows: page defaults, and the forms dialog without a pre-check.
const ButtonAction kDefaultsAction = {CTL_ACTION_DEFAULTS, nullptr};
const SubDialogSpec kFormsDialog = {&dvp_UserFormsDialog, 0, 0};
const ButtonAction kFormsAction = {CTL_ACTION_SUB_DIALOG, &kFormsDialog};

// The table needs an address of a pointer. dvp_UserIdEditHandler only tests that it is not null
// and passes its own copy on.
const EditSpec *const kUserIdSpec = &UserIdEditSpec;
// The combo boxes list the options of their current item.
const ListSpec kOptions = {CTL_LIST_SINGLE, 0, 0, 0, 0, nullptr, nullptr, nullptr};

// The second column is the length of the item array beside it and is written by hand, so it must
// change with the array.
const ControlRow kDeviceRows[] = {
    {DVP_ID_ACCOUNT_MODE, 1, kAccountMode, PGE_KIND_COMBO, nullptr, &kOptions, 3473, PGE_NONE, nullptr},
    {DVP_ID_SELECTOR, 2, kSelector, PGE_KIND_COMBO, dvp_AccountSelectorRowHandler, &kOptions, 1298, PGE_NONE, nullptr},
    {DVP_ID_FORMS_BUTTON, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kFormsAction, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_RESET_BUTTON, 0, nullptr, PGE_KIND_BUTTON, dvp_ResetAccountButtonHandler, &kDefaultsAction, PGE_NONE,
     PGE_NONE, nullptr},
};

// The selector and the user id are absent here because they stand in kPanelRows, which the variant
// tab runs on the same window.
const ControlRow kDeviceExRows[] = {
    {DVP_ID_FORMS_BUTTON, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kFormsAction, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_RESET_BUTTON, 0, nullptr, PGE_KIND_BUTTON, dvp_ResetAccountButtonHandler, &kDefaultsAction, PGE_NONE,
     PGE_NONE, nullptr},
    {DVP_ID_LOCK, 1, kLock, PGE_KIND_COMBO, nullptr, &kOptions, 1301, PGE_NONE, nullptr},
};

// This table also steers messages: IsPanelControl searches it, so adding or removing a row changes
// which page receives that control's messages.
const ControlRow kPanelRows[] = {
    {DVP_ID_SELECTOR, 2, kSelector, PGE_KIND_COMBO, dvp_PanelSelectorRowHandler, &kOptions, 1298, PGE_NONE, nullptr},
    {DVP_ID_USER_ID, 4, kUserId, PGE_KIND_EDIT, dvp_UserIdEditHandler, &kUserIdSpec, DVP_ID_USER_ID_LABEL, PGE_NONE,
     nullptr},
    {DVP_ID_PANEL_DEFAULTS, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kDefaultsAction, PGE_NONE, PGE_NONE, nullptr},
    {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_NONE, dvp_UpdateAuthPanel, nullptr, PGE_NONE, PGE_NONE, nullptr},
};

// Pairs of control id and help id, ended by two zeros. Two controls may share a help id, as 1298
// and 1061 share 40070.
const INT kDeviceHelp[] = {1298, 40070, 1061, 40070, 1299, 40080, 1343, 40080, 1300, 40090, 1347, 40090,
                           3470, 40110, 1064, 4030, 1065, 4040, 1090, 1540, 3473, 40120, 3474, 40120, 0, 0};
const INT kDeviceExHelp[] = {3474, 42420, 3581, 42410, 1301, 40100, 1063, 40100, 3470, 40110,
                             1064, 4030,  1065, 4040,  1090, 1540,  0,    0};
const INT kPanelHelp[] = {3521, 42510, 1298, 40070, 1061, 40070, 1299, 40080, 1343, 40080, 1300, 40090,
                          1347, 40090, 3522, 42530, 3523, 42530, 3529, 42580, 3531, 42580, 3530, 42590,
                          3532, 42590, 3524, 42520, 3525, 42540, 3526, 42550, 3527, 42560, 3534, 1520,
                          3533, 1540,  1091, 1530,  1341, 7777,  0,    0};

// Expands to two initialisers, the rows and their count. It works on arrays only, since sizeof of
// a pointer would give a wrong count.
#define ROWS(a) a, (WORD)(sizeof(a) / sizeof((a)[0]))

// Clears the visible bit in the style directly. This is done at WM_INITDIALOG, before the engine
// sees the message.
void HideFontButton(HWND window)
{
    HWND button = GetDlgItem(window, DVP_ID_FONT_BUTTON);
    if (button)
        SetWindowLongPtrW(button, GWL_STYLE, GetWindowLongPtrW(button, GWL_STYLE) & ~(LONG_PTR)WS_VISIBLE);
}

// 1 when a control of the window's message is one of the panel's.
INT IsPanelControl(DWORD controlId)
{
    // Only the rows' own controls count. A label named in a row's label column is not found, so
    // its messages go to the tab.
    for (const ControlRow &row : kPanelRows)
        if (row.controlId == controlId)
            return 1;
    return 0;
}

// The control a control message is for, 0 when it names none.
DWORD MessageControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The high word holds the notification code and must be cut off before the id is compared.
    case WM_COMMAND: return LOWORD(wParam);
    case WM_DRAWITEM:
    case PGE_MSG_CONTROL_A:
    case PGE_MSG_CONTROL_B: return (DWORD)wParam;
    case WM_HSCROLL:
    case WM_VSCROLL:
    // These messages carry the control's window handle in lParam. It is null for a window's own
    // scroll bar, which gives 0.
    case WM_VKEYTOITEM: return lParam ? (DWORD)GetDlgCtrlID((HWND)lParam) : 0;
    case WM_HELP: return lParam ? (DWORD)((const HELPINFO *)lParam)->iCtrlId : 0;
    default: return 0;
    }
}

// The validation of the panel's rows (2526); 1 when one objects.
INT ValidatePanel(HWND window)
{
    const ControlRow *rows = nullptr;
    INT count = 0;
    // A panel without rows has nothing that could object, so the apply goes on.
    if (!pge_GetPageRows(window, DVP_PAGE_AUTH_PANEL, &rows, &count) || !rows)
        return 0;
    // GPTR returns zeroed memory, so the context's fields start empty before pge_InitContext fills
    // them.
    MessageContext *context = (MessageContext *)GlobalAlloc(GPTR, sizeof(MessageContext));
    if (!context)
        return 0;
    pge_InitContext(context, window, GetParent(window), DVP_PAGE_AUTH_PANEL, PGE_MSG_VALIDATE, PGE_HANDLER_PAGE);
    INT objection = pge_BroadcastToControls(context, PGE_MSG_VALIDATE, 0, 0, rows, count, 0);
    // The list hangs on the context, so it is released before the context itself.
    pge_FreeMemory(context->changedIds);
    GlobalFree(context);
    return objection != 0;
}

} // namespace

PageDescriptor dvp_DeviceSettingsPage = {ROWS(kDeviceRows), 9999, kDeviceHelp, nullptr, 0};
PageDescriptor dvp_DeviceSettingsExPage = {ROWS(kDeviceExRows), 9999, kDeviceExHelp, nullptr, 0};
PageDescriptor dvp_AuthPanelPage = {ROWS(kPanelRows), 9999, kPanelHelp, nullptr, 0};

INT_PTR CALLBACK dvp_DeviceSettingsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        HideFontButton(window);
    return pge_RunPageProcedure(window, message, wParam, lParam, DVP_PAGE_DEVICE, PGE_HANDLER_PAGE);
}

// The variant tab also runs the panel's rows: each message goes to the engine
// for page 47 and then page 46 on the same window (a control's message only to
// the page that has the control); the first objection keeps the page, and 46
// stays the current page.
INT_PTR CALLBACK dvp_DeviceSettingsExPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        HideFontButton(window);
    switch (message) {
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_HELP:
    case PGE_MSG_CONTROL_A:
    case PGE_MSG_CONTROL_B:
        // One page only gets the message: running both would handle a single click or scroll
        // twice.
        return pge_RunPageProcedure(window, message, wParam, lParam,
                                    IsPanelControl(MessageControl(window, message, wParam, lParam))
                                        ? DVP_PAGE_AUTH_PANEL
                                        : DVP_PAGE_DEVICE_AUTH,
                                    PGE_HANDLER_PAGE);
    case WM_CONTEXTMENU:
    case PGE_MSG_PAGE_INDEX:
    case PGE_MSG_SHOW_WARNINGS:
        return pge_RunPageProcedure(window, message, wParam, lParam, DVP_PAGE_DEVICE_AUTH, PGE_HANDLER_PAGE);
    default: break;
    }
    UINT code = ctl_NotifyCode(message, lParam);
    if (code == (UINT)PSN_HELP)
        return pge_RunPageProcedure(window, message, wParam, lParam, DVP_PAGE_DEVICE_AUTH, PGE_HANDLER_PAGE);
    SheetState *sheet = pge_GetSheetState(window);
    // The panel is validated before the tab applies anything: an objection keeps the page and stores nothing.
    if (sheet && code == (UINT)PSN_APPLY && ValidatePanel(window)) {
        // A property sheet reads the result of a notification from DWLP_MSGRESULT, and only when
        // the procedure returns TRUE. This value keeps the sheet open on the current page.
        SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
        return TRUE;
    }
    // An apply binds the page in view again: the panel counts as in view while it applies.
    if (sheet && code == (UINT)PSN_APPLY)
        pge_SetCurrentPage(sheet, DVP_PAGE_AUTH_PANEL);
    INT_PTR panel = pge_RunPageProcedure(window, message, wParam, lParam, DVP_PAGE_AUTH_PANEL, PGE_HANDLER_PAGE);
    // Only for these three does the panel's answer end the message. Otherwise it is dropped and
    // the tab's answer below is returned.
    if (panel && (code == (UINT)PSN_KILLACTIVE || code == (UINT)PSN_APPLY || message == PGE_MSG_VALIDATE)) {
        // The early return needs its own reset, or the sheet would be left with the panel as its
        // current page.
        if (sheet)
            pge_SetCurrentPage(sheet, DVP_PAGE_DEVICE_AUTH);
        return panel;
    }
    // Set before the tab's run, so that an apply there binds the tab's page and no longer the
    // panel's.
    if (sheet)
        pge_SetCurrentPage(sheet, DVP_PAGE_DEVICE_AUTH);
    return pge_RunPageProcedure(window, message, wParam, lParam, DVP_PAGE_DEVICE_AUTH, PGE_HANDLER_PAGE);
}
