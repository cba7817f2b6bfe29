// The print-time credentials prompt (dialog template 3550): the identity and
// password a printer asks for at the start of a job, edited in a copy of the
// job's settings. Secret fields are stored only in scrambled form; OK leaves
// the chosen group filled and resets the other group to the model's defaults.
#pragma once

#include <windows.h>

#include "itm.h"

struct ModelSession;

// The dialog's parameter, filled by whoever starts the prompt and kept in the
// dialog's user data while it shows.
struct CredentialsPrompt {
    HANDLE printer;            // the printer the job goes to (its help file, its name)
    DocumentSettings *document; // the copy of the job's document settings the dialog edits
    DeviceSettings *device;    // the printer's device settings
    ModelSession *model;       // the model data (the settings' features and their options)
    DWORD faxFlag;             // 1 on a fax model unless setting 381 is 1: only the first group
    DWORD accountMode;         // 1 when setting 5163 is 0
};

// Shows the prompt modally over owner (may be null) on the prompt's settings:
// 1 when the user pressed OK (the settings hold the chosen credentials), 0 on
// Cancel, -1 when the dialog cannot be shown (nothing changed).
INT evt_RunCredentialsPrompt(HWND owner, CredentialsPrompt *prompt);
