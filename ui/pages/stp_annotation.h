// The header-and-footer dialog (page 25): which annotation texts print, where,
// in which colour and font, and the rule that locks the dialog for users who
// may not change machine settings.
#pragma once

#include "engine/pge_records.h"
#include "pages/stp.h"

struct ListSpec;

// The dialog's page index and template.

// Bit of the sheet's restriction word that asks for the lock.
#define STP_RESTRICT_ANNOTATION 0x0001u

// The font fields the check boxes show: lfWeight and lfItalic of item 357.
#define STP_ITEM_ANNOTATION_WEIGHT 360u
#define STP_ITEM_ANNOTATION_ITALIC 361u

// Controls of the dialog.
#define STP_ID_ANNOTATION_NOTE 1579   // shows item 357
#define STP_ID_ANNOTATION_LIST 1578   // the six texts
#define STP_ID_ANNOTATION_CHECK 1369  // the selected text prints
#define STP_ID_PLACE_FIRST 1603       // 1603-1608: the six places
#define STP_ID_PLACE_LAST 1608
#define STP_ID_PLACE_FRAME_FIRST 1609 // 1609-1613: the group box and labels of the places
#define STP_ID_PLACE_FRAME_LAST 1613
#define STP_ID_ANNOTATION_COLOUR 1587
#define STP_ID_ANNOTATION_FACE 1581
#define STP_ID_ANNOTATION_SIZE 1583
#define STP_ID_ANNOTATION_BOLD 1584
#define STP_ID_ANNOTATION_ITALIC 1585
#define STP_ID_ANNOTATION_DEFAULTS 1614

// Tab stops of the list's lines, in dialog units.
#define STP_LIST_TAB_NAME 70
#define STP_LIST_TAB_PLACE 100

// The sample fonts of the bold and italic check boxes: face and points.
#define STP_SAMPLE_FACE TEXT("Times New Roman")
#define STP_SAMPLE_POINTS 10

// The dialog's page: its rows, help and the extra controls.
extern PageDescriptor stp_AnnotationPage;

// The page procedure: the engine's tables for page 25, the font list of the
// face combo made before the controls are bound.
INT_PTR CALLBACK stp_AnnotationDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Row handlers of the dialog. Each runs its kind's default handler and, at
// activation and refresh, locks its control when the dialog is locked.
// The page: the face check at initialisation, the sample fonts while active.
INT_PTR stp_AnnotationPageHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData);
// The list of texts; a double click is swallowed while the dialog is locked.
INT_PTR stp_AnnotationListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData);
// The list's own fill: "label\ttext\tplace" for each text that is not hidden,
// string 391 alone when none is; the line of the current text selected. 1.
INT stp_FillAnnotationList(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT index,
                           const DRAWITEMSTRUCT *draw);
// The check box shows whether the text selected in the list prints.
INT_PTR stp_AnnotationCheckHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                   const ControlRow *row, const void *kindData);
// The radios show the place of the selected text; 1609 to 1613 go with them.
INT_PTR stp_AnnotationRadioHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                   const ControlRow *row, const void *kindData);
// A row with nothing of its own but the lock.
INT_PTR stp_LockedRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
// The face combo: a chosen face brings its font's details into the settings.
INT_PTR stp_AnnotationFontHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData);
// Button 1614: the defaults' re-check, then the font details of the face.
INT_PTR stp_AnnotationApplyButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData);

// Copies the details of the annotation face's font (its font-list entry, a
// device font's character set and pitch from the model) into items 358 and
// 365 to 372 and marks them changed; with row, asks for the refresh. 1 done,
// 0 when no font is found or a setting cannot be written.
INT stp_ApplyAnnotationFont(MessageContext *context, const ControlRow *row);

// -1 editing allowed (the machine key can be written, or the test failed),
// 0 the sheet does not ask for the lock, 1 the dialog is locked.
INT stp_CanWriteMachineSettings(MessageContext *context);
// Disables one control of the dialog when it is locked; 1 when it was locked.
INT stp_ApplyLock(MessageContext *context, HWND control);
