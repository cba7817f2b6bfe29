// The stamp editor: the new-stamp and edit-stamp dialogs, which share one
// template and one control table. The user sets a stamp's name, text, font,
// colour, frame, angle and position on the document settings, and OK keeps
// the stamp in the user's stamp store.
#pragma once

#include "engine/pge_records.h"
#include "pages/stp.h"

#include "sto_stamp.h"

// The template of the two dialogs.
#define STP_EDITOR_TEMPLATE 525

// Controls of the editor.
#define STP_ID_NAME 1369
#define STP_ID_TEXT 1388
#define STP_ID_FACE 1371
#define STP_ID_SIZE 1390
#define STP_ID_BOLD 1435
#define STP_ID_ITALIC 1436
#define STP_ID_REPEAT 1405
#define STP_ID_LIGHT 1368
#define STP_ID_COLOUR_CHOICE 1372
#define STP_ID_CUSTOM_COLOUR 1424
#define STP_ID_FRAME_NONE 1398
#define STP_ID_FRAME_RECTANGLE 1373
#define STP_ID_FRAME_ELLIPSE 1392
#define STP_ID_ANGLE_SLIDER 1383
#define STP_ID_ANGLE_SPIN 1399
#define STP_ID_ANGLE_EDIT 1397
#define STP_ID_POSITION_FIRST 1437  // the nine position radios, 1437 to 1445
#define STP_ID_POSITION_LAST 1445
#define STP_ID_SAVE 1408            // the dialog's OK
#define STP_ID_RESET 1406

// Resource strings of the editor.
#define STP_STR_NEW_TITLE 423
#define STP_STR_EDIT_TITLE 424
#define STP_STR_STORE_FULL 427
#define STP_STR_NAME_TAKEN 428      // %1s: the name
#define STP_STR_SAVE_FAILED 9300
#define STP_STR_NAME_NEEDED 9301

// The rows of both dialogs.
extern PageDescriptor stp_StampEditorPage;

// Dialog procedures of the new-stamp and the edit-stamp dialog.
INT_PTR CALLBACK stp_NewStampDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK stp_EditStampDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Row handlers of the editor (the page engine's row handler form).
// The page itself: initialisation, and the sample fonts while the dialog is active.
INT_PTR stp_EditorPageHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
// The text: on the new-stamp dialog an untouched name follows it.
INT_PTR stp_StampTextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
// The face: the chosen face's font fields go into the settings.
INT_PTR stp_FontFaceHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData);
// The colour choice: the stamp colour becomes the preset or the custom colour.
INT_PTR stp_ColourChoiceHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData);
// The custom colour button: the colour dialog, once every row accepts its value.
INT_PTR stp_ChooseStampColor(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
// The reset button: the built-in stamp of the name, or the new stamp's template.
INT_PTR stp_ResetStampButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
// The first position radio: on a read-only sheet the position's labels and
// frames take the radios' state.
INT_PTR stp_PositionRadioHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData);
// OK: the stamp is kept in the store, or the dialog stays open (1 objects).
INT_PTR stp_SaveStamp(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                      const void *kindData);

// The editor's start: the title, the new stamp's template, the name kept as
// given at opening and a face the font list lacks replaced by the list's
// entry for it; 1, or 0 without the editor's state or settings.
INT stp_EditorInit(MessageContext *context);
// Makes (make 1) or deletes (0) the bold and italic sample fonts of the two
// check boxes; 1, or 0 when a font cannot be made.
INT stp_MakeSampleFonts(MessageContext *context, INT make);
// Copies the font fields of a font-list entry into the settings: for the
// stamp (annotation 0) face 305, 312 to 318 and width 319; for the header and
// footer (1) face 358, 365 to 371 and width 372; the ids go to the context's
// changed list. 1, or 0 when a setting cannot be written.
INT stp_ApplyFontDetails(MessageContext *context, const LOGFONTW *entry, INT annotation);
// The name a text gives a stamp: the text cut to 32 bytes of its ANSI form,
// 31 where the 32nd byte would split a double-byte character. 1, 0 for null.
INT stp_NameFromText(LPCWSTR text, WCHAR name[STAMP_NAME_CHARS]);
