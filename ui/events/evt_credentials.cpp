// The print-time credentials prompt: the field rules and their charsets, the
// checks of a typed and a left field, the stored (scrambled) form, the
// opening steps, the group radio buttons, OK, Cancel and help. Field texts
// never reach a trace line: three of the five fields are secrets and the third
// field of the first group is kept as typed but may be masked.
#include "events/evt_credentials.h"

#include "controls/ctl_edit.h"
#include "ddd.h"
#include "ddd_session.h"
#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "itm_behav.h"
#include "itm_ids.h"
#include "itm_option.h"
#include "scr.h"
#include "trc.h"
#include "utl.h"
#include "uut.h"

#include <cstring>

namespace {

// The character lists of the fields (resource strings of byte lists).
const UINT kIdentitySingle[] = {9235, 9220, 9221, 0};
const UINT kIdentityDouble[] = {9222, 0};
const UINT kPasswordSingle[] = {9235, 9220, 0};
const UINT kWideDigits[] = {UUT_STR_WIDE_DIGITS, 0};
const UINT kDigits[] = {UUT_STR_DIGITS, 0};

const CredentialCharset kIdentityCharset = {kIdentitySingle, kIdentityDouble, nullptr, nullptr, CTL_STR_LENGTH_RULE};
const CredentialCharset kPasswordCharset = {kPasswordSingle, kWideDigits, nullptr, nullptr, CTL_STR_FROM_RULE};
const CredentialCharset kPinCharset = {kDigits, kWideDigits, nullptr, nullptr, CTL_STR_RANGE_RULE_C};

// Context help of the prompt's controls (control, help id), ended by 0.
const DWORD kHelpPairs[] = {
    EVT_ID_GROUP_FIRST,  42710, EVT_ID_GROUP_SECOND,  42720, EVT_ID_IDENTITY_LABEL, 40080, EVT_ID_IDENTITY, 40080,
    EVT_ID_PASSWORD_LABEL, 40090, EVT_ID_PASSWORD, 40090, EVT_ID_THIRD_LABEL, 42530, EVT_ID_THIRD, 42530,
    EVT_ID_SECOND_ID_LABEL, 42580, EVT_ID_SECOND_ID, 42580, EVT_ID_SECOND_PASSWORD_LABEL, 42590,
    EVT_ID_SECOND_PASSWORD, 42590, EVT_ID_OK_BUTTON, 1520, EVT_ID_CANCEL_BUTTON, 1530, 1090, 1540,
    EVT_ID_HELP_BUTTON, 7777, 0, 0,
};

// HTML Help's commands for WinHelp's HELP_CONTEXT, HELP_CONTEXTMENU and HELP_WM_HELP.
const UINT kHtmlHelpContext = 15;
const UINT kHtmlHelpContextMenu = 16;
const UINT kHtmlHelpWmHelp = 17;

// The controls of each group, shown or hidden together.
const INT kFirstGroupControls[] = {EVT_ID_IDENTITY_LABEL, EVT_ID_IDENTITY, EVT_ID_PASSWORD_LABEL,
                                   EVT_ID_PASSWORD, EVT_ID_THIRD_LABEL, EVT_ID_THIRD};
const INT kSecondGroupControls[] = {EVT_ID_SECOND_ID_LABEL, EVT_ID_SECOND_ID, EVT_ID_SECOND_PASSWORD_LABEL,
                                    EVT_ID_SECOND_PASSWORD};
// The fields in the order the opening fills them.
const INT kFillOrder[] = {EVT_ID_PASSWORD, EVT_ID_SECOND_PASSWORD, EVT_ID_IDENTITY, EVT_ID_SECOND_ID, EVT_ID_THIRD};

// The working state of one showing, in the dialog's window user data (the
// prompt record itself is in DWLP_USER): the last accepted stored form of
// each field, to which a refused entry rolls back (typing stores at once, so
// the setting alone may hold an unchecked text), and the flags that keep the
// handlers from running into each other.
struct DialogState {
    WCHAR *accepted[EVT_CREDENTIAL_FIELDS];
    DWORD filling;    // the dialog sets a field's text: no store, no check
    DWORD reporting;  // a refused field's message is up, or the focus is on its way back to it
};

// Posted to the dialog to put the focus back into a refused field (wParam its
// control) once the focus change that left it is over.
const UINT kRefocusMessage = WM_APP + 0x117;

INT RuleIndex(const CredentialFieldRule *rule)
{
    return rule ? (INT)(rule - CredentialFieldRules) : -1;
}

DialogState *StateOf(HWND dialog)
{
    return dialog ? reinterpret_cast<DialogState *>(GetWindowLongPtrW(dialog, GWLP_USERDATA)) : nullptr;
}

CredentialsPrompt *PromptOf(HWND dialog)
{
    return dialog ? reinterpret_cast<CredentialsPrompt *>(GetWindowLongPtrW(dialog, DWLP_USER)) : nullptr;
}

WCHAR *CopyText(LPCWSTR text)
{
    if (!text)
        text = TEXT("");
    size_t n = (size_t)lstrlenW(text);
    WCHAR *copy = static_cast<WCHAR *>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, text, n * sizeof(WCHAR));
    return copy;
}

// Frees a text that may hold a secret in clear, wiping it first.
void FreeClear(WCHAR *text)
{
    if (text)
        ZeroMemory(text, (size_t)lstrlenW(text) * sizeof(WCHAR));
    GlobalFree(text);
}

void FreeState(DialogState *state)
{
    if (!state)
        return;
    for (WCHAR *text : state->accepted)
        FreeClear(text);
    GlobalFree(state);
}

// A number setting (byte or flag) of the prompt's settings; 0 when it cannot be read.
bool ReadNumber(const CredentialsPrompt *prompt, WORD item, INT *value)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    if (itm_GetValue(item, prompt->document, prompt->device, &type, &size, &slot) != ITM_STATUS_OK)
        return false;
    *value = itm_ReadIntValue(type, slot.bytes);
    return true;
}

bool WriteGroup(const CredentialsPrompt *prompt, INT group)
{
    ValueSlot slot = {};
    slot.bytes[0] = (BYTE)group;
    return itm_SetValue(ITEM_OWNER_FROM_INPUT, prompt->document, prompt->device, ITEM_TYPE_BYTE, 1, &slot) ==
           ITM_STATUS_OK;
}

// The selected group, 0 or 1 (-1 when 5183 cannot be read).
INT SelectedGroup(const CredentialsPrompt *prompt)
{
    INT group = 0;
    if (!ReadNumber(prompt, ITEM_OWNER_FROM_INPUT, &group))
        return -1;
    return group ? 1 : 0;
}

// A new copy of an edit's whole text, null when out of memory.
WCHAR *FieldText(HWND field, DWORD maxChars)
{
    INT length = GetWindowTextLengthW(field);
    if (length < 0)
        length = 0;
    if ((DWORD)length > maxChars)
        length = (INT)maxChars;
    WCHAR *text = static_cast<WCHAR *>(GlobalAlloc(GPTR, ((size_t)length + 1) * sizeof(WCHAR)));
    if (text && length)
        GetWindowTextW(field, text, length + 1);
    return text;
}

// Shows a text in a field without the field's notifications being taken as typing.
void PutFieldText(HWND dialog, INT control, LPCWSTR text)
{
    DialogState *state = StateOf(dialog);
    if (state)
        state->filling++;
    HWND field = GetDlgItem(dialog, control);
    SetWindowTextW(field, text ? text : TEXT(""));
    SendMessageW(field, EM_SETSEL, (WPARAM)-1, (LPARAM)-1);
    if (state)
        state->filling--;
}

// The shown form of a stored text: unscrambled for a secret (the stored text
// itself when it does not decode); a new copy.
WCHAR *ShownForm(const CredentialFieldRule *rule, LPCWSTR stored)
{
    if ((rule->flags & UUT_EDIT_SECRET) && stored && stored[0]) {
        LPWSTR clear = nullptr;
        if (scr_ConvertSecretText(0, stored, &clear))
            return clear;
    }
    return CopyText(stored);
}

// Remembers a field's stored form as the one to roll back to.
void NoteAccepted(HWND dialog, const CredentialFieldRule *rule, LPCWSTR stored)
{
    DialogState *state = StateOf(dialog);
    INT index = RuleIndex(rule);
    if (!state || index < 0)
        return;
    WCHAR *copy = CopyText(stored);
    if (!copy)
        return;
    FreeClear(state->accepted[index]);
    state->accepted[index] = copy;
}

// Puts a field back to its stored value: the last accepted form (written
// back into the setting too, since typing may have stored a text since), else
// what the setting holds.
void RollBack(HWND dialog, const CredentialsPrompt *prompt, const CredentialFieldRule *rule)
{
    DialogState *state = StateOf(dialog);
    INT index = RuleIndex(rule);
    WCHAR *shown = nullptr;
    if (state && index >= 0 && state->accepted[index]) {
        evt_WriteCredential(prompt, rule, state->accepted[index]);
        shown = ShownForm(rule, state->accepted[index]);
    } else {
        shown = evt_ReadCredentialText(prompt, rule);
    }
    PutFieldText(dialog, rule->control, shown);
    FreeClear(shown);
}

bool InGroup(INT control, INT group)
{
    bool first = control == EVT_ID_IDENTITY || control == EVT_ID_PASSWORD || control == EVT_ID_THIRD;
    return group == 0 ? first : !first;
}

void EnableControl(HWND dialog, INT control, BOOL enable)
{
    if (HWND window = GetDlgItem(dialog, control))
        EnableWindow(window, enable);
}

// The help file's viewer and path (pge_FreeMemory), or PGE_HELP_NONE.
INT HelpFile(const CredentialsPrompt *prompt, WCHAR **path)
{
    *path = prompt && prompt->printer ? pge_GetDriverHelpFile(prompt->printer) : nullptr;
    INT viewer = *path ? pge_GetHelpViewer(*path) : PGE_HELP_NONE;
    if (viewer == PGE_HELP_NONE) {
        pge_FreeMemory(*path);
        *path = nullptr;
    }
    return viewer;
}

// Opening: the six steps; FALSE when the prompt is missing (the dialog ends).
BOOL OnInitDialog(HWND dialog, CredentialsPrompt *prompt)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(prompt));
    DialogState *state = static_cast<DialogState *>(GlobalAlloc(GPTR, sizeof(DialogState)));
    SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    if (!prompt || !state)
        return FALSE;
    INT keep = 1;
    WORD keepItem = prompt->accountMode ? ITEM_CREDENTIALS_KEEP_ACCOUNT : ITEM_CREDENTIALS_KEEP;
    if (ReadNumber(prompt, keepItem, &keep) && keep == 0)
        evt_CommitCredentials(prompt, EVT_COMMIT_ALL);
    evt_SetCredentialMask(dialog, prompt);
    evt_InitCredentialGroupRadio(dialog, prompt);
    for (INT control : kFillOrder)
        evt_FillCredentialField(dialog, prompt, control);
    evt_ShowCredentialGroup(dialog, prompt);
    INT group = SelectedGroup(prompt);
    evt_UpdateCredentialButtons(dialog, prompt, group == 1 ? EVT_ID_SECOND_ID : EVT_ID_IDENTITY);
    return TRUE;
}

// OK: every field of the chosen group is checked as leaving it would check
// it (Enter presses OK without the field losing the focus), so an unchecked
// value never reaches the job; the first refused one keeps the dialog open.
void OnOk(HWND dialog, CredentialsPrompt *prompt)
{
    INT group = SelectedGroup(prompt);
    if (group < 0)
        return;
    for (const CredentialFieldRule &rule : CredentialFieldRules) {
        if (!InGroup(rule.control, group))
            continue;
        HWND field = GetDlgItem(dialog, rule.control);
        if (field && !IsWindowEnabled(field))
            continue;
        if (evt_CheckCredentialOnLeave(dialog, prompt, rule.control) != 1)
            return;
    }
    if (!evt_CommitCredentials(prompt, group == 0 ? EVT_COMMIT_SECOND_GROUP : EVT_COMMIT_FIRST_GROUP))
        return;
    EndDialog(dialog, TRUE);
}

void OnCancel(HWND dialog)
{
    WCHAR notice[8] = {0};
    if (utl_LoadResourceString(EVT_STR_CANCEL_NOTICE, notice, 8) > 0)
        uut_ResourceMessageBox(dialog, EVT_STR_CAPTION, nullptr, MB_OK | MB_ICONWARNING, EVT_STR_CANCEL_NOTICE,
                               nullptr);
    EndDialog(dialog, FALSE);
}

void OnGroupRadio(HWND dialog, CredentialsPrompt *prompt, INT group)
{
    if (prompt->faxFlag && group != 0)
        return;
    if (!WriteGroup(prompt, group))
        return;
    for (INT control : kFillOrder)
        evt_FillCredentialField(dialog, prompt, control);
    evt_ShowCredentialGroup(dialog, prompt);
    evt_UpdateCredentialButtons(dialog, prompt, group == 1 ? EVT_ID_SECOND_ID : EVT_ID_IDENTITY);
}

} // namespace

const CredentialFieldRule CredentialFieldRules[EVT_CREDENTIAL_FIELDS] = {
    {EVT_ID_IDENTITY, ITEM_ACCOUNT_OWNER_NAME, 0x0202, 32, &kIdentityCharset, 1},
    {EVT_ID_PASSWORD, ITEM_ACCOUNT_OWNER_PASSWORD, 0x2202, 12, &kPasswordCharset, 0},
    {EVT_ID_THIRD, ITEM_ACCOUNT_OWNER_EXTRA, 0x0202, 32, &kPasswordCharset, 0},
    {EVT_ID_SECOND_ID, ITEM_ACCOUNT_SECOND_ID, 0x0302, 24, &kIdentityCharset, 1},
    {EVT_ID_SECOND_PASSWORD, ITEM_ACCOUNT_SECOND_PASSWORD, 0x2602, 12, &kPinCharset, 0},
};

const CredentialFieldRule *evt_FindCredentialRule(INT control)
{
    for (const CredentialFieldRule &rule : CredentialFieldRules)
        if (rule.control == control)
            return &rule;
    return nullptr;
}

INT evt_GetCredentialLengthLimits(ModelSession *model, WORD item, INT *minimum, INT *maximum)
{
    if (!model || !minimum || !maximum)
        return 0;
    WORD kind = 0, error = 0;
    DWORD options = 0;
    const WCHAR *name = nullptr;
    FeatureRecord *record = nullptr;
    if (!ddd_GetFeatureInfo(model, item, &kind, &options, &name, &record, &error))
        return 0;
    if (record)
        ddd_ReleaseRecord(record);
    if (kind != ITM_CONTROL_RANGE2 || options < 2)
        return 0;
    INT limits[2] = {0, 0};
    for (WORD n = 1; n <= 2; n++) {
        OptionValue *option = nullptr;
        WORD error = 0;
        if (!ddd_GetOptionValue(model, item, n, &option, &error) || !option)
            return 0;
        void *raw = nullptr;
        WORD type = 0;
        ddd_GetOptionValueFields(option, &raw, nullptr, &type, nullptr);
        bool number = raw && type != ITEM_TYPE_STRING && type != ITEM_TYPE_LOGFONT;
        if (number)
            limits[n - 1] = itm_ReadIntValue(type, raw);
        ddd_FreeOptionValue(&option);
        if (!number)
            return 0;
    }
    *minimum = limits[0];
    *maximum = limits[1];
    return 1;
}

INT evt_CheckCredentialText(const CredentialsPrompt *prompt, const CredentialFieldRule *rule, LPCWSTR text,
                            INT check, WCHAR **stored)
{
    if (stored)
        *stored = nullptr;
    if (!prompt || !rule || !text)
        return EVT_CREDENTIAL_FAILED;
    INT minimum = 0, maximum = 0;
    if (!evt_GetCredentialLengthLimits(prompt->model, rule->item, &minimum, &maximum))
        return EVT_CREDENTIAL_FAILED;
    INT bytes = uut_AnsiByteLength(text);
    if (bytes < 0)
        return EVT_CREDENTIAL_FAILED;
    // The length counts ANSI bytes against the model and characters against
    // the field, so that n characters of the field take n double-byte ones
    // where the model allows 2n bytes.
    if (bytes > maximum || (DWORD)lstrlenW(text) > rule->maxChars)
        return EVT_CREDENTIAL_TOO_LONG;
    if (check) {
        const CredentialCharset *charset = rule->charset;
        // An empty identity is refused by the model's minimum even though its
        // rule flags take empty text, so that a job never goes out without one.
        bool emptyTaken = text[0] == 0 && (rule->flags & UUT_EDIT_ALLOW_EMPTY) && !(rule->identity && minimum > 0);
        if (!emptyTaken) {
            if (bytes < minimum)
                return EVT_CREDENTIAL_REFUSED;
            if (!uut_CheckTextChars(text, charset ? charset->singleRanges : nullptr,
                                    charset ? charset->doubleRanges : nullptr,
                                    charset ? charset->refusedSingle : nullptr,
                                    charset ? charset->refusedDouble : nullptr, rule->flags, 0))
                return EVT_CREDENTIAL_REFUSED;
        }
    }
    WCHAR *form = ctl_MakeStoredText(rule->flags, text);
    if (!form)
        return EVT_CREDENTIAL_FAILED;
    // A stored form the setting has no room for is refused like an overlong
    // text: its write would fail and leave the old value stored while the
    // field shows the new one (the scrambled form of double-byte text grows).
    DWORD room = itm_EntryFieldSize(itm_FindEntry(rule->item, nullptr));
    if (((DWORD)lstrlenW(form) + 1) * sizeof(WCHAR) > room) {
        GlobalFree(form);
        return EVT_CREDENTIAL_TOO_LONG;
    }
    if (stored)
        *stored = form;
    else
        GlobalFree(form);
    return EVT_CREDENTIAL_VALID;
}

INT evt_WriteCredential(const CredentialsPrompt *prompt, const CredentialFieldRule *rule, LPCWSTR stored)
{
    if (!prompt || !rule || !stored)
        return 0;
    ValueSlot slot = {};
    slot.pointer = const_cast<LPWSTR>(stored);
    DWORD size = ((DWORD)lstrlenW(stored) + 1) * sizeof(WCHAR);
    if (itm_SetValue(rule->item, prompt->document, prompt->device, ITEM_TYPE_STRING, size, &slot) != ITM_STATUS_OK) {
        trc_Printf(TEXT("The credentials prompt cannot write setting %u."), (UINT)rule->item);
        return 0;
    }
    return 1;
}

WCHAR *evt_ReadCredentialText(const CredentialsPrompt *prompt, const CredentialFieldRule *rule)
{
    if (!prompt || !rule)
        return CopyText(nullptr);
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    if (itm_GetValue(rule->item, prompt->document, prompt->device, &type, &size, &slot) != ITM_STATUS_OK ||
        type != ITEM_TYPE_STRING || !slot.pointer)
        return CopyText(nullptr);
    // The text is bounded by the setting's field; a copy cut there keeps an
    // unterminated field from being read past its end.
    DWORD chars = size / sizeof(WCHAR);
    const WCHAR *text = static_cast<const WCHAR *>(slot.pointer);
    DWORD n = 0;
    while (n < chars && text[n])
        n++;
    WCHAR *bounded = static_cast<WCHAR *>(GlobalAlloc(GPTR, ((size_t)n + 1) * sizeof(WCHAR)));
    if (!bounded)
        return nullptr;
    std::memcpy(bounded, text, (size_t)n * sizeof(WCHAR));
    WCHAR *shown = ShownForm(rule, bounded);
    FreeClear(bounded);
    return shown;
}

INT evt_FillCredentialField(HWND dialog, const CredentialsPrompt *prompt, INT control)
{
    const CredentialFieldRule *rule = evt_FindCredentialRule(control);
    HWND field = dialog ? GetDlgItem(dialog, control) : nullptr;
    if (!rule || !field || !prompt)
        return 0;
    SendMessageW(field, EM_LIMITTEXT, rule->maxChars, 0);
    WCHAR *shown = evt_ReadCredentialText(prompt, rule);
    if (!shown)
        return 0;
    PutFieldText(dialog, control, shown);
    WCHAR *stored = ctl_MakeStoredText(rule->flags, shown);
    FreeClear(shown);
    if (stored)
        NoteAccepted(dialog, rule, stored);
    GlobalFree(stored);
    return 1;
}

INT evt_ShowCredentialGroup(HWND dialog, const CredentialsPrompt *prompt)
{
    INT group = prompt ? SelectedGroup(prompt) : -1;
    if (!dialog || group < 0)
        return 0;
    for (INT control : kFirstGroupControls)
        ShowWindow(GetDlgItem(dialog, control), group == 0 ? SW_SHOW : SW_HIDE);
    for (INT control : kSecondGroupControls)
        ShowWindow(GetDlgItem(dialog, control), group == 1 ? SW_SHOW : SW_HIDE);
    return 1;
}

INT evt_SetCredentialMask(HWND dialog, const CredentialsPrompt *prompt)
{
    if (!dialog || !prompt)
        return 0;
    struct Mask {
        INT control;
        WORD item;
    };
    const Mask masks[] = {
        {EVT_ID_THIRD, (WORD)(prompt->accountMode ? ITEM_CREDENTIALS_MASK_THIRD : ITEM_CREDENTIALS_MASK)},
        {EVT_ID_IDENTITY, (WORD)(prompt->accountMode ? ITEM_CREDENTIALS_MASK_IDS : ITEM_CREDENTIALS_MASK)},
        {EVT_ID_SECOND_ID, (WORD)(prompt->accountMode ? ITEM_CREDENTIALS_MASK_IDS : ITEM_CREDENTIALS_MASK)},
    };
    for (const Mask &mask : masks) {
        INT on = 0;
        if (!ReadNumber(prompt, mask.item, &on))
            continue;
        SendMessageW(GetDlgItem(dialog, mask.control), EM_SETPASSWORDCHAR, on ? (WPARAM)TEXT('*') : 0, 0);
    }
    return 1;
}

INT evt_InitCredentialGroupRadio(HWND dialog, const CredentialsPrompt *prompt)
{
    if (!dialog || !prompt)
        return 0;
    if (prompt->faxFlag) {
        WriteGroup(prompt, 0);
        CheckRadioButton(dialog, EVT_ID_GROUP_FIRST, EVT_ID_GROUP_SECOND, EVT_ID_GROUP_FIRST);
        EnableControl(dialog, EVT_ID_GROUP_FIRST, FALSE);
        EnableControl(dialog, EVT_ID_GROUP_SECOND, FALSE);
        return 1;
    }
    INT group = SelectedGroup(prompt);
    if (group < 0)
        return 0;
    CheckRadioButton(dialog, EVT_ID_GROUP_FIRST, EVT_ID_GROUP_SECOND,
                     group == 1 ? EVT_ID_GROUP_SECOND : EVT_ID_GROUP_FIRST);
    return 1;
}

INT evt_UpdateCredentialButtons(HWND dialog, const CredentialsPrompt *prompt, INT control)
{
    INT group = prompt ? SelectedGroup(prompt) : -1;
    if (!dialog || group < 0)
        return 0;
    INT identity = group == 0 ? EVT_ID_IDENTITY : EVT_ID_SECOND_ID;
    if (control != identity)
        return 0;
    WCHAR *text = evt_ReadCredentialText(prompt, evt_FindCredentialRule(identity));
    BOOL filled = text && text[0];
    FreeClear(text);
    EnableControl(dialog, EVT_ID_OK_BUTTON, filled);
    if (group == 1) {
        EnableControl(dialog, EVT_ID_SECOND_PASSWORD_LABEL, filled);
        EnableControl(dialog, EVT_ID_SECOND_PASSWORD, filled);
    }
    return 1;
}

namespace {

// The field's text checked by its rule (leaving: the whole entry, else a
// keystroke's); the check's answer with the stored form in *stored, or
// EVT_CREDENTIAL_FAILED when the field, its rule or its text is missing.
INT CheckFieldText(HWND dialog, const CredentialsPrompt *prompt, INT control, INT leaving,
                   const CredentialFieldRule **rule, HWND *field, WCHAR **stored)
{
    *stored = nullptr;
    *rule = evt_FindCredentialRule(control);
    *field = dialog ? GetDlgItem(dialog, control) : nullptr;
    if (!*rule || !*field || !prompt)
        return EVT_CREDENTIAL_FAILED;
    WCHAR *text = FieldText(*field, (*rule)->maxChars);
    if (!text)
        return EVT_CREDENTIAL_FAILED;
    INT checked = evt_CheckCredentialText(prompt, *rule, text, leaving, stored);
    FreeClear(text);
    return checked;
}

} // namespace

INT evt_StoreCredentialOnChange(HWND dialog, const CredentialsPrompt *prompt, INT control)
{
    const CredentialFieldRule *rule = nullptr;
    HWND field = nullptr;
    WCHAR *stored = nullptr;
    INT checked = CheckFieldText(dialog, prompt, control, 0, &rule, &field, &stored);
    if (!rule || !field || !prompt)
        return -1;
    INT answer = -1;
    if (checked == EVT_CREDENTIAL_VALID) {
        answer = evt_WriteCredential(prompt, rule, stored) ? 1 : -1;
    } else if (checked == EVT_CREDENTIAL_TOO_LONG) {
        // The keystroke that made it too long is undone: the stored value goes back.
        WCHAR *shown = evt_ReadCredentialText(prompt, rule);
        PutFieldText(dialog, control, shown);
        FreeClear(shown);
        answer = 0;
    }
    GlobalFree(stored);
    if (control == EVT_ID_IDENTITY || control == EVT_ID_SECOND_ID)
        evt_UpdateCredentialButtons(dialog, prompt, control);
    return answer;
}

INT evt_CheckCredentialOnLeave(HWND dialog, const CredentialsPrompt *prompt, INT control)
{
    const CredentialFieldRule *rule = nullptr;
    HWND field = nullptr;
    WCHAR *stored = nullptr;
    INT checked = CheckFieldText(dialog, prompt, control, 1, &rule, &field, &stored);
    if (checked == EVT_CREDENTIAL_FAILED)
        return -1;
    if (checked == EVT_CREDENTIAL_VALID) {
        INT written = evt_WriteCredential(prompt, rule, stored);
        if (written)
            NoteAccepted(dialog, rule, stored);
        GlobalFree(stored);
        return written ? 1 : -1;
    }
    DialogState *state = StateOf(dialog);
    if (state)
        state->reporting++;
    evt_ReportCredentialError(dialog, prompt, control);
    RollBack(dialog, prompt, rule);
    // The focus goes back once the change that took it away is done; until
    // then the field that took it is not being left by the user.
    SetFocus(field);
    if (!state || !PostMessageW(dialog, kRefocusMessage, (WPARAM)control, 0)) {
        if (state)
            state->reporting--;
    }
    if (control == EVT_ID_IDENTITY || control == EVT_ID_SECOND_ID)
        evt_UpdateCredentialButtons(dialog, prompt, control);
    return 0;
}

INT evt_DispatchCredentialEdit(HWND dialog, const CredentialsPrompt *prompt, INT control, WORD code)
{
    DialogState *state = StateOf(dialog);
    if (!evt_FindCredentialRule(control) || (state && state->filling))
        return 0;
    if (code == EN_KILLFOCUS) {
        // The focus leaving another field while a refused one takes it back is
        // no leaving by the user.
        if (state && state->reporting)
            return 0;
        return evt_CheckCredentialOnLeave(dialog, prompt, control);
    }
    if (code == EN_CHANGE)
        return evt_StoreCredentialOnChange(dialog, prompt, control);
    return 0;
}

INT evt_ReportCredentialError(HWND dialog, const CredentialsPrompt *prompt, INT control)
{
    const CredentialFieldRule *rule = evt_FindCredentialRule(control);
    if (!rule || !rule->charset || rule->charset->messageId == UUT_NO_STRING || !prompt)
        return 0;
    INT minimum = 0, maximum = 0;
    evt_GetCredentialLengthLimits(prompt->model, rule->item, &minimum, &maximum);
    const WCHAR *name = nullptr;
    FeatureRecord *record = nullptr;
    WORD kind = 0, error = 0;
    DWORD options = 0;
    ddd_GetFeatureInfo(prompt->model, rule->item, &kind, &options, &name, &record, &error);
    INT shown = ctl_ShowTextRuleWarning(dialog, rule->charset->messageId, name, minimum, maximum, 1);
    if (record)
        ddd_ReleaseRecord(record);
    return shown;
}

INT evt_CommitCredentials(const CredentialsPrompt *prompt, INT mode)
{
    if (!prompt || mode < EVT_COMMIT_FIRST_GROUP || mode > EVT_COMMIT_ALL)
        return 0;
    static const WORD kFirst[] = {ITEM_ACCOUNT_OWNER_NAME, ITEM_ACCOUNT_OWNER_PASSWORD, ITEM_ACCOUNT_OWNER_EXTRA};
    static const WORD kSecond[] = {ITEM_ACCOUNT_SECOND_ID, ITEM_ACCOUNT_SECOND_PASSWORD};
    INT done = 1;
    if (mode == EVT_COMMIT_ALL && !itm_ApplyItemDefault(prompt->model, prompt->document, ITEM_OWNER_FROM_INPUT,
                                                        prompt->device))
        done = 0;
    if (mode != EVT_COMMIT_SECOND_GROUP)
        for (WORD item : kFirst)
            if (!itm_ApplyItemDefault(prompt->model, prompt->document, item, prompt->device))
                done = 0;
    if (mode != EVT_COMMIT_FIRST_GROUP)
        for (WORD item : kSecond)
            if (!itm_ApplyItemDefault(prompt->model, prompt->document, item, prompt->device))
                done = 0;
    return done;
}

INT evt_ShowCredentialHelp(HWND dialog, const CredentialsPrompt *prompt, UINT command, HWND control,
                           DWORD context)
{
    WCHAR *path = nullptr;
    INT viewer = HelpFile(prompt, &path);
    if (viewer == PGE_HELP_NONE)
        return 0;
    HWND caller = control ? control : dialog;
    ULONG_PTR data = command == HELP_CONTEXT ? (ULONG_PTR)context : (ULONG_PTR)kHelpPairs;
    if (viewer == PGE_HELP_WINHELP) {
        WinHelpW(caller, path, command, data);
    } else {
        UINT html = command == HELP_CONTEXT       ? kHtmlHelpContext
                    : command == HELP_CONTEXTMENU ? kHtmlHelpContextMenu
                                                  : kHtmlHelpWmHelp;
        pge_LoadHtmlHelp(caller, path, html, (DWORD_PTR)data);
    }
    pge_FreeMemory(path);
    return 1;
}

INT_PTR CALLBACK evt_CredentialsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (!OnInitDialog(dialog, reinterpret_cast<CredentialsPrompt *>(lParam)))
            EndDialog(dialog, FALSE);
        return TRUE;
    }
    if (message == kRefocusMessage) {
        SetFocus(GetDlgItem(dialog, (INT)wParam));
        SendDlgItemMessageW(dialog, (INT)wParam, EM_SETSEL, 0, (LPARAM)-1);
        if (DialogState *state = StateOf(dialog))
            if (state->reporting)
                state->reporting--;
        return TRUE;
    }
    if (message == WM_DESTROY) {
        FreeState(StateOf(dialog));
        SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
        return FALSE;
    }
    CredentialsPrompt *prompt = PromptOf(dialog);
    if (!prompt)
        return FALSE;
    switch (message) {
    case WM_COMMAND: {
        INT control = LOWORD(wParam);
        WORD code = HIWORD(wParam);
        if (evt_FindCredentialRule(control)) {
            evt_DispatchCredentialEdit(dialog, prompt, control, code);
            return TRUE;
        }
        if (code != BN_CLICKED)
            return FALSE;
        switch (control) {
        case EVT_ID_OK:
        case EVT_ID_OK_BUTTON:
            OnOk(dialog, prompt);
            return TRUE;
        case EVT_ID_CANCEL:
        case EVT_ID_CANCEL_BUTTON:
            OnCancel(dialog);
            return TRUE;
        case EVT_ID_GROUP_FIRST:
        case EVT_ID_GROUP_SECOND:
            OnGroupRadio(dialog, prompt, control == EVT_ID_GROUP_SECOND ? 1 : 0);
            return TRUE;
        case EVT_ID_HELP_BUTTON:
            evt_ShowCredentialHelp(dialog, prompt, HELP_CONTEXT, nullptr, EVT_HELP_PROMPT);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_HELP: {
        const HELPINFO *info = reinterpret_cast<const HELPINFO *>(lParam);
        if (info)
            evt_ShowCredentialHelp(dialog, prompt, HELP_WM_HELP, (HWND)info->hItemHandle, 0);
        return TRUE;
    }
    case WM_CONTEXTMENU:
        evt_ShowCredentialHelp(dialog, prompt, HELP_CONTEXTMENU, (HWND)wParam, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

INT evt_RunCredentialsPrompt(HWND owner, CredentialsPrompt *prompt)
{
    if (!prompt || !prompt->model)
        return -1;
    HMODULE resources = utl_GetResourceModule();
    if (!resources)
        return -1;
    INT_PTR answer = DialogBoxParamW((HINSTANCE)resources, MAKEINTRESOURCEW(EVT_TEMPLATE_CREDENTIALS), owner,
                                     evt_CredentialsDialogProc, reinterpret_cast<LPARAM>(prompt));
    if (answer == -1) {
        trc_Printf(TEXT("The credentials prompt (template %d) cannot be shown."), EVT_TEMPLATE_CREDENTIALS);
        return -1;
    }
    // Only OK ends the dialog with TRUE; a dialog closed any other way changes nothing.
    return answer == TRUE ? 1 : 0;
}
