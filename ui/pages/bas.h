// The Basic tab (page 1), the layout dialog it opens (page 16) and the four
// job-type dialogs (secure print 22, sample print 42, delayed print 43, box
// print 44): their page descriptors and rows, their dialog procedures, and the
// row handlers of their own, each of which does its part and then runs its
// control kind's default handler.
#pragma once

#include "engine/pge_records.h"

struct EditSpec;

// Page indexes of these pages.
#define BAS_PAGE_BASIC 1
#define BAS_PAGE_LAYOUT 16
#define BAS_PAGE_SECURE_PRINT 22
#define BAS_PAGE_SAMPLE_PRINT 42
#define BAS_PAGE_DELAYED_PRINT 43
#define BAS_PAGE_BOX_PRINT 44

// Model options the pages test (bits of the model's capability words).
#define BAS_OPTION_LONG_NAMES 0x2u           // 24-character user id and document name
#define BAS_OPTION_LONG_SECRETS 0x40000000u  // the long, scrambled password forms
#define BAS_OPTION_OPEN_JOB_DIALOG 0x10000000u  // choosing a job type opens its dialog at once

// Job types (values of ITEM_JOB_TYPE).
#define BAS_JOB_NORMAL 0
#define BAS_JOB_SECURE 1
#define BAS_JOB_SAMPLE 2
#define BAS_JOB_BOX 3
#define BAS_JOB_DELAYED 4
#define BAS_JOB_TYPES 5

// Resource strings of these pages.
#define BAS_STR_CAPTION 265
#define BAS_STR_NONE 306
#define BAS_STR_MISSING_VALUE 701   // job type's name, its value, the settings line
#define BAS_STR_RESET_LINE 702      // a settings line: name and value
#define BAS_STR_SETTING_LINE 706    // a settings line: name and value
#define BAS_STR_CHANGED 711         // the changed settings' lines
#define BAS_STR_POSTER_MODE 438
#define BAS_STR_BOOKLET_MODE 439
#define BAS_STR_BOX_RANGE 446       // name, minimum, maximum
#define BAS_STR_SHEET_COUNT 1814    // sheets of a section, pages of a section
#define BAS_STR_DOCUMENT_NAME_RULE 4723
#define BAS_STR_BOX_NUMBER_RULE 4726

// The box numbers a box takes.
#define BAS_BOX_FIRST 1
#define BAS_BOX_LAST 500

// ---- page descriptors (for the sheets' page lists) ----

extern PageDescriptor bas_BasicPage;
extern PageDescriptor bas_LayoutPage;
extern PageDescriptor bas_SecurePrintPage;
extern PageDescriptor bas_SamplePrintPage;
extern PageDescriptor bas_DelayedPrintPage;
extern PageDescriptor bas_BoxPrintPage;

// ---- dialog procedures (the common pattern of every page) ----

INT_PTR CALLBACK bas_BasicPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK bas_LayoutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK bas_SecurePrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK bas_SamplePrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK bas_DelayedPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK bas_BoxPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- slot handlers of the Basic and Paper-source tabs ----

struct PageCall;
// Slot 1 (WM_INITDIALOG): the engine's initialisation, then the printer
// picture's tools; the initialisation's answer.
INT_PTR bas_InitPageWithPrinterTips(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page,
                                    PageCall *call);
// Slot 2 (PSN_SETACTIVE): the printer picture's tools updated, then the
// engine's activation.
INT_PTR bas_ActivatePageWithPrinterTips(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page,
                                        PageCall *call);

// ---- row handlers (the row handler signature) ----

// The zoom edit's show pass: manual zoom switched on sets 100 and the focus,
// off shows the computed fit; 1, 0 when a read or the choice failed.
INT bas_SyncZoom(MessageContext *context, UINT message, const ControlRow *row);

INT_PTR bas_ZoomEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData);
INT_PTR bas_CopiesEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR bas_PaperListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
INT_PTR bas_CheckOptionsHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData);
INT_PTR bas_OpenJobTypeDialog(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR bas_RestoreDefaultsButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData);
INT_PTR bas_PrinterWebPageButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData);
INT_PTR bas_LayoutModeHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);

INT_PTR bas_DocumentNameHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData);
INT_PTR bas_UserIdHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRow *row, const void *kindData);
INT_PTR bas_PasswordHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData);
INT_PTR bas_BoxNumberHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
INT_PTR bas_BoxPasswordHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData);
INT_PTR bas_PrintTimeEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData);
INT_PTR bas_PrintTimeSpinHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData);

// ---- helpers of the job-type dialogs ----

// 1 when the control's text is empty (or there is no such control).
INT bas_IsEditEmpty(MessageContext *context, INT controlId);
// Sets the password the dialog serves (5159 with the long form, else 5130)
// to the empty text; 1 when it was set.
INT bas_ClearPassword(MessageContext *context);
// Shows hour and minute with a leading zero below 10; 1.
INT bas_ShowPrintTime(MessageContext *context);
// Warns that the job type goes back to normal and sets it to 0; 1, 0 when
// it could not be set.
INT bas_ResetJobType(MessageContext *context);
// Warns that the user id is missing for the current job type; 1.
INT bas_WarnMissingUserId(MessageContext *context);
// The box number's check: 1 accepted, 0 refused (warned for a number
// outside 1 to 500, its stored value shown again).
INT bas_CheckBoxNumber(MessageContext *context, const ControlRow *row, const EditSpec *editing);
// The short-box-password check: 1 accepted, 2 refused (warned), 3 not checked.
INT bas_CheckBoxPasswordLength(MessageContext *context, const ControlRow *row, const EditSpec *editing);

// The edit rules the job-type dialogs give an edit on the context's
// sheet (by model option, and for the document name by the job type); the
// long forms without a SheetState. Null for another control.
const EditSpec *bas_ChooseEditSpec(MessageContext *context, DWORD controlId);
