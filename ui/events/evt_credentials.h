// The print-time credentials prompt (dialog template 3550): the identity and
// password a printer asks for at the start of a job, edited in a copy of the
// job's settings. Each field is checked when it is left (and all fields of the
// chosen group again on OK); secret fields are stored only in scrambled form;
// OK leaves the chosen group filled and resets the other group to the model's
// defaults, Cancel changes nothing the job sees.
#pragma once

#include <windows.h>

#include "itm.h"

struct ModelSession;

// The dialog's parameter, filled by whoever starts the prompt and kept in the
// dialog's user data while it shows.
struct CredentialsPrompt {
    HANDLE printer;              // the printer the job goes to (its driver's help file)
    DocumentSettings *document;  // the copy of the job's document settings the dialog edits
    DeviceSettings *device;      // the printer's device settings (where the credentials live)
    ModelSession *model;         // the model data (the settings' features and their length options)
    DWORD faxFlag;               // 1 on a fax model unless setting 381 is 1: only the first group
    DWORD accountMode;           // 1 when setting 5163 is 0
};

// The dialog template and its controls.
#define EVT_TEMPLATE_CREDENTIALS 3550
#define EVT_ID_OK IDOK
#define EVT_ID_CANCEL IDCANCEL
#define EVT_ID_OK_BUTTON 1092
#define EVT_ID_CANCEL_BUTTON 1091
#define EVT_ID_HELP_BUTTON 1341
#define EVT_ID_GROUP_FIRST 3552   // radio button of the first group
#define EVT_ID_GROUP_SECOND 3553  // radio button of the second group
#define EVT_ID_IDENTITY_LABEL 1299
#define EVT_ID_IDENTITY 1343      // first group: identity (setting 5174)
#define EVT_ID_PASSWORD_LABEL 1300
#define EVT_ID_PASSWORD 1347      // first group: password (setting 5175)
#define EVT_ID_THIRD_LABEL 3522
#define EVT_ID_THIRD 3523         // first group: third field (setting 5176)
#define EVT_ID_SECOND_ID_LABEL 3529
#define EVT_ID_SECOND_ID 3531     // second group: identity (setting 5184)
#define EVT_ID_SECOND_PASSWORD_LABEL 3530
#define EVT_ID_SECOND_PASSWORD 3532  // second group: password (setting 5185)

// Resource strings of the prompt.
#define EVT_STR_CANCEL_NOTICE 5192  // shown when the prompt is cancelled
#define EVT_STR_CAPTION 265         // caption of its message boxes

// Help contexts: the Help button's topic.
#define EVT_HELP_PROMPT 42730

// The allowed and refused characters of a field: four zero-ended lists of
// resource string ids (allowed single-byte ranges, allowed double-byte ranges,
// refused single-byte characters, refused double-byte characters;
// uut_CheckTextChars; null for no list) and the message of a refused value
// (UUT_NO_STRING: none).
struct CredentialCharset {
    const UINT *singleRanges;
    const UINT *doubleRanges;
    const UINT *refusedSingle;
    const UINT *refusedDouble;
    INT messageId;
};

// One field of the prompt: its control and setting, the rule flags (those of
// an edit field: UUT_EDIT_SECRET stored scrambled, UUT_EDIT_ALLOW_EMPTY an
// empty value accepted whatever the limits say; the whole word goes to the
// character check), the most characters the control takes and its charset.
// An identity is what the printer knows the user by: it is never taken empty
// while the model asks for at least a byte, whatever the flags say (OK follows
// it, and an empty one would reach the job as no identity at all).
struct CredentialFieldRule {
    WORD control;
    WORD item;
    DWORD flags;
    DWORD maxChars;
    const CredentialCharset *charset;
    DWORD identity;
};

// The five fields, first group (1343, 1347, 3523) then second (3531, 3532).
#define EVT_CREDENTIAL_FIELDS 5
extern const CredentialFieldRule CredentialFieldRules[EVT_CREDENTIAL_FIELDS];
// The rule of a field's control, or null.
const CredentialFieldRule *evt_FindCredentialRule(INT control);

// Shows the prompt modally over owner (may be null) on the prompt's settings:
// 1 when the user pressed OK (the settings hold the chosen credentials), 0 on
// Cancel, -1 when the dialog cannot be shown (nothing changed).
INT evt_RunCredentialsPrompt(HWND owner, CredentialsPrompt *prompt);

// The dialog procedure; the prompt record comes in WM_INITDIALOG's lParam.
// The dialog ends with TRUE (OK) or FALSE (Cancel).
INT_PTR CALLBACK evt_CredentialsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The model's length limits of a setting in ANSI bytes: option 1 of its
// feature (a length range, control kind 6) the minimum, option 2 the maximum.
// 1, or 0 when the feature has no such range.
INT evt_GetCredentialLengthLimits(ModelSession *model, WORD item, INT *minimum, INT *maximum);

// Answers of evt_CheckCredentialText.
#define EVT_CREDENTIAL_VALID 1
#define EVT_CREDENTIAL_TOO_LONG 2  // past the model maximum, the field's characters or the setting's room
#define EVT_CREDENTIAL_REFUSED 3   // a character, the minimum or an empty value the rule does not take
#define EVT_CREDENTIAL_FAILED (-1) // no rule, no limits or no memory

// Checks a field's text as leaving the field does (check 1) or as typing does
// (check 0: only the upper limits): its ANSI byte length against the model's
// limits, its characters against the rule's most, the characters (check 1), and
// whether its stored form (scrambled for a secret) fits the setting's room. On
// EVT_CREDENTIAL_VALID *stored (may be null) gets a new copy of the stored form
// (GlobalFree).
INT evt_CheckCredentialText(const CredentialsPrompt *prompt, const CredentialFieldRule *rule, LPCWSTR text,
                            INT check, WCHAR **stored);
// Writes a stored form into the rule's setting as a UTF-16 string; 1, or 0
// when the setting cannot be written.
INT evt_WriteCredential(const CredentialsPrompt *prompt, const CredentialFieldRule *rule, LPCWSTR stored);
// A new copy (GlobalFree) of a field's setting as it is shown: unscrambled
// for a secret; an empty text for an empty or unreadable setting; null only
// when out of memory.
WCHAR *evt_ReadCredentialText(const CredentialsPrompt *prompt, const CredentialFieldRule *rule);

// The steps of the dialog (dialog is the prompt's window).
// Limits a field, reads its setting and shows it (unscrambled for a secret); 1 or 0.
INT evt_FillCredentialField(HWND dialog, const CredentialsPrompt *prompt, INT control);
// Shows the controls of the group setting 5183 selects and hides the other's; 1 or 0.
INT evt_ShowCredentialGroup(HWND dialog, const CredentialsPrompt *prompt);
// Masks fields 1343, 3531 and 3523 as settings 5170 to 5172 say; 1 or 0.
INT evt_SetCredentialMask(HWND dialog, const CredentialsPrompt *prompt);
// Checks the radio button of the selected group (the fax flag: the first,
// with both disabled and 5183 set to 0); 1 or 0.
INT evt_InitCredentialGroupRadio(HWND dialog, const CredentialsPrompt *prompt);
// OK follows the identity of the selected group (and the second group's
// password with its label follow its identity) after a change of control.
INT evt_UpdateCredentialButtons(HWND dialog, const CredentialsPrompt *prompt, INT control);
// EN_CHANGE: stores the typed text at once, or puts the stored value back when
// it is too long. 1 stored, 0 put back, -1 failed.
INT evt_StoreCredentialOnChange(HWND dialog, const CredentialsPrompt *prompt, INT control);
// EN_KILLFOCUS (and OK for each field of the group): stores a valid text, or
// reports the field's message, puts the focus back and the stored value
// back. 1 valid, 0 refused, -1 failed.
INT evt_CheckCredentialOnLeave(HWND dialog, const CredentialsPrompt *prompt, INT control);
// Sends a field's notification to the check (EN_KILLFOCUS) or the store (EN_CHANGE).
INT evt_DispatchCredentialEdit(HWND dialog, const CredentialsPrompt *prompt, INT control, WORD code);
// Shows the message of a refused field, formatted with the setting's name and
// limits; 1 shown, 0 for a field without message.
INT evt_ReportCredentialError(HWND dialog, const CredentialsPrompt *prompt, INT control);

// Modes of evt_CommitCredentials: which settings get their model defaults.
#define EVT_COMMIT_FIRST_GROUP 0   // 5174, 5175, 5176
#define EVT_COMMIT_SECOND_GROUP 1  // 5184, 5185
#define EVT_COMMIT_ALL 2           // 5183 and both groups
// Writes the model defaults of a mode's settings; 1 done, 0 when one cannot be written.
INT evt_CommitCredentials(const CredentialsPrompt *prompt, INT mode);

// Help on the prompt: the driver's help file through WinHelp (".hlp") or HTML
// Help (".chm", HELP_CONTEXT 15, HELP_CONTEXTMENU 16, HELP_WM_HELP 17);
// HELP_CONTEXT takes the context, the other two the context help of control.
// 1 asked, 0 nothing shown (no help file or another extension).
INT evt_ShowCredentialHelp(HWND dialog, const CredentialsPrompt *prompt, UINT command, HWND control,
                           DWORD context);
