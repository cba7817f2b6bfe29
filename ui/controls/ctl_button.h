// Push-button actions (kind data of a kind-6 row): OK and Cancel of a
// sub-dialog, the page's defaults with the other settings brought in line with
// the constraints, a modal sub-dialog or a nested property sheet on a working
// copy of the settings that is merged back when it closes, the page's help,
// the open and save file dialogs that store the chosen path in settings, and
// a target opened through the shell. Page rows name an action by giving the
// row a ButtonAction; a row handler may run one of its choice through
// ctl_RunButtonAction.
#pragma once

#include "controls/ctl.h"

#include <commdlg.h>

#include <cstddef>

struct CharFilter;

// Action kinds; kinds below 1 and above 10 do nothing.
#define CTL_ACTION_OK 1
#define CTL_ACTION_CANCEL 2
#define CTL_ACTION_DEFAULTS 3
#define CTL_ACTION_SUB_DIALOG 4    // SubDialogSpec
#define CTL_ACTION_NESTED_SHEET 5  // NestedSheetSpec
#define CTL_ACTION_HELP 6
#define CTL_ACTION_NOTHING 7
#define CTL_ACTION_OPEN_FILE 8     // FileDialogSpec
#define CTL_ACTION_SAVE_FILE 9     // FileDialogSpec
#define CTL_ACTION_SHELL 10        // ShellTarget

// Action results in the MessageContext: page defaults 1 done or accepted, 2
// cancelled; file dialogs 1 chosen, 2 cancelled, -1 error.
#define CTL_RESULT_DONE 1
#define CTL_RESULT_CANCELLED 2
#define CTL_RESULT_ERROR (-1)

// The kind data of a push-button row: the action and its data (null where the
// action takes none).
struct ButtonAction {
    INT kind;
    const void *data;
};

// Kind 4: the sub-dialog's descriptor, and a setting tested against the
// constraints before it opens (preCheck 1).
struct SubDialogSpec {
    const SubDialogDescriptor *dialog;
    DWORD preCheck;
    SHORT preCheckItem;
};

// Kind 5: one descriptor a tab; the tab shown first by its template id
// (PGE_NONE the first); the title the model's name of titleItem, else the
// string titleStringId (PGE_NONE none). The pre-check fields are carried as a
// sub-dialog's are and not evaluated.
struct NestedSheetSpec {
    const SubDialogDescriptor *tabs;
    WORD count;
    INT startTemplateId;
    INT preCheck;
    INT preCheckItem;
    INT titleStringId;
    SHORT titleItem;
};

// Check flags of a FileDialogSpec.
#define CTL_FILE_CHECK_DIRECTORY_CHARS 0x01u
#define CTL_FILE_CHECK_NAME_CHARS 0x02u
#define CTL_FILE_CHECK_DIRECTORY_LENGTH 0x04u
#define CTL_FILE_CHECK_NAME_LENGTH 0x08u
#define CTL_FILE_CHECK_PATH_LENGTH 0x10u
#define CTL_FILE_DROP_EXTENSION 0x20u

// Dialog flags standing for OFN_NONETWORKBUTTON | OFN_PATHMUSTEXIST |
// OFN_HIDEREADONLY | OFN_READONLY.
#define CTL_FILE_FLAGS_STANDARD 0xFFFFFFFFu
#define CTL_FILE_FLAGS_STANDARD_VALUE 0x20805u

// Accepts a chosen path (non-zero) or refuses it; offsets as OPENFILENAMEW's.
typedef INT (*FileChoiceCheck)(MessageContext *context, LPCWSTR path, WORD nameOffset, WORD extensionOffset);

// Kinds 8 and 9. Limits are ANSI byte lengths; string ids PGE_NONE for none.
struct FileDialogSpec {
    INT filterNameId;          // description of the filter (PGE_NONE no filter)
    INT filterPatternId;       // its pattern
    DWORD filterIndex;         // nFilterIndex
    INT nameLimit;             // the file-name part
    INT directoryLimit;        // the directory part
    INT pathLimit;             // the whole path
    INT lengthWarningId;       // shown when a limit is exceeded (PGE_NONE none)
    INT refusalWarningId;      // shown when the callback refuses (0: ask again silently)
    SHORT initialFileItem;     // setting with the initial file name (0 none)
    INT initialDirectoryId;    // string of the initial directory (PGE_NONE: the item below)
    SHORT initialDirectoryItem;  // item whose model default is the initial directory (0 none)
    INT titleId;
    DWORD dialogFlags;         // OPENFILENAMEW Flags, CTL_FILE_FLAGS_STANDARD
    INT defaultExtensionId;
    FileChoiceCheck check;     // null accepts
    SHORT directoryItem;       // receives the directory part, the next initial directory (0 none)
    SHORT nameItem;            // receives the file-name part (0 none)
    SHORT pathItem;            // receives the whole path (0 none)
    BYTE checkFlags;           // CTL_FILE_*
    const CharFilter *directoryFilter;
    const CharFilter *nameFilter;
};

// Kind 10: the string of the target, PGE_NONE the model's header string 29.
struct ShellTarget {
    INT stringId;
};

// Room of the file dialog's texts, terminators included.
#define CTL_FILE_PATH_CHARS 261
#define CTL_FILE_TEXT_CHARS 127
#define CTL_FILE_FILTER_CHARS (2 * (CTL_FILE_TEXT_CHARS + 1) + 1)

// One showing of a file dialog, zero-filled before each.
struct FileDialogBuffer {
    WCHAR initialDirectory[CTL_FILE_PATH_CHARS];
    WCHAR path[CTL_FILE_PATH_CHARS];  // lpstrFile, nMaxFile 261
    WCHAR title[CTL_FILE_TEXT_CHARS];
    WCHAR defaultExtension[CTL_FILE_TEXT_CHARS];
    WCHAR filter[CTL_FILE_FILTER_CHARS];  // description, 0, pattern, 0, 0
    LPWSTR expandedDirectory;             // uut_ExpandPathMacros' copy, or null
    OPENFILENAMEW dialog;
};
static_assert(sizeof(OPENFILENAMEW) == 152);

// Answers of ctl_CheckFileChoice.
#define CTL_CHOICE_STORED 0
#define CTL_CHOICE_LENGTH 1    // a limit exceeded
#define CTL_CHOICE_CHARS 2     // refused by a character filter
#define CTL_CHOICE_CALLBACK 3  // refused by the check callback
#define CTL_CHOICE_FAILED (-1) // a store failed

// Resource strings of the file dialogs.
#define CTL_STR_FILE_CAPTION 265
#define CTL_STR_FILE_LIMITS 448  // formatted: 1, directory limit twice, directory limit / 2, name limit
#define CTL_HEADER_SHELL_TARGET 29

// Sub-dialog and nested sheet (kinds 4 and 5) on a new session over copies of
// the page's settings, merged back when it closes: 1 done, 0 not done.
INT ctl_RunSubDialog(HWND page, MessageContext *context, const ControlRow *row, const ButtonAction *action);
// The nested sheet over the new session: 1 OK, 2 cancelled, -1 error.
INT ctl_RunNestedSheet(HWND page, MessageContext *context, const ControlRow *row, const ButtonAction *action,
                       SettingsSession *session);
// Open or save file dialog until a choice is accepted and stored: 1 chosen, 2
// cancelled, -1 error.
INT ctl_RunFileDialog(HWND page, MessageContext *context, const ControlRow *row, const ButtonAction *action);
// Checks a chosen path (cut in place by CTL_FILE_DROP_EXTENSION) against the
// file dialog's limits, filters and callback, showing the warning of a refusal, and
// stores its parts: CTL_CHOICE_*.
INT ctl_CheckFileChoice(MessageContext *context, const FileDialogSpec *fileDialog, LPWSTR path, WORD nameOffset,
                        WORD extensionOffset);
// Page defaults with the other settings brought in line: 1 done, 0 failed.
INT ctl_RecheckAllSettings(MessageContext *context, const ControlRow *row);
// The same, with the number of passes of the defaults builder in *rounds (may be null).
INT ctl_RestorePageDefaults(MessageContext *context, const ControlRow *row, INT *rounds);
