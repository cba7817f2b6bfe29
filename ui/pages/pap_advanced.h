// The Advanced tab (page 13) and the dialogs it and the paper-source tab
// open: TrueType fonts (page 4), About (page 8) and the banner sheet (page
// 21). Their page descriptors and rows, their dialog procedures, and the row
// handlers of their own, each of which does its part and runs its control
// kind's default handler. The tab and the About dialog each hold a static
// control that only a double click with both buttons, Shift and Ctrl shows.
#pragma once

#include "engine/pge_records.h"

// Page indexes of these pages.
#define PAP_PAGE_TRUETYPE 4
#define PAP_PAGE_ABOUT 8
#define PAP_PAGE_ADVANCED 13
#define PAP_PAGE_BANNER 21

// Settings of these pages that the item list does not name.
#define PAP_ITEM_FEATURE_440 440u
#define PAP_ITEM_FEATURE_1336 1336u
#define PAP_ITEM_FEATURE_1345 1345u
#define PAP_ITEM_FEATURE_1316 1316u
#define PAP_ITEM_FEATURE_1302 1302u
#define PAP_ITEM_FEATURE_330 330u
#define PAP_ITEM_FEATURE_1319 1319u
#define PAP_ITEM_FEATURE_1325 1325u
#define PAP_ITEM_FEATURE_386 386u
#define PAP_ITEM_SERVICE_VALUE 1854u     // shown in the value combo as PAP_ITEM_SERVICE_PLACE
#define PAP_ITEM_ADVANCED_CHECK 1320u
#define PAP_ITEM_DOWNLOAD_FORMAT 384u
#define PAP_ITEM_ABOUT_BUTTON 0x9024u    // the About button
#define PAP_ITEM_WEB_BUTTON 0x900Du      // the About dialog's web-site button
#define PAP_ITEM_SERVICE_PLACE 0x9032u   // the value combo's stand-in for 1854
#define PAP_ITEM_VALUE_NAME 0x800Bu      // the model's value-name record of a value

// Model option of the banner note: bit 37.
#define PAP_OPTION_BANNER_NOTE 0xFFFF0025u

// Controls of the pages that rows do not name.
#define PAP_ID_SCALE_LABEL 3305
#define PAP_ID_SCALE_UNIT 1185
#define PAP_ID_SCOPE_NOTE 3302
#define PAP_ID_SERVICE_NOTE 3309
#define PAP_ID_HIDDEN_TAB_TEXT 3313
#define PAP_ID_HIDDEN_ABOUT_TEXT 3281
#define PAP_ID_HIDDEN_BUTTON 3311
#define PAP_ID_VALUE_LABEL 3304
#define PAP_ID_FEATURE_LIST 3300
#define PAP_ID_TRUETYPE_NOTE 1315
#define PAP_ID_ABOUT_TITLE 1215
#define PAP_ID_ABOUT_BODY 1213
#define PAP_ID_BANNER_NOTE 1572
#define PAP_ID_BANNER_NOTE_2 1573
#define PAP_ID_HIDDEN_CHECK 3292
#define PAP_ID_HIDDEN_EDIT 3294

// The key state that reveals a hidden control: both buttons, Shift and Ctrl.
#define PAP_REVEAL_KEYS (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL)

// Resource strings of these pages.
#define PAP_STR_CAPTION 265
#define PAP_STR_NOT_AVAILABLE 392
#define PAP_STR_VERSION 490         // four version numbers, then the model file's format version
#define PAP_STR_ABOUT_TEXT 491
#define PAP_STR_SCALE_RANGE 700     // name, minimum, maximum
#define PAP_STR_MISSING_ENTRY 739   // setting text, 742, setting text, 740
#define PAP_STR_MISSING_HINT 740
#define PAP_STR_MISSING_WHAT 742
#define PAP_STR_COPYRIGHT 1815
#define PAP_STR_TITLE_FACE 5182
#define PAP_STR_TITLE_SIZE 5183
#define PAP_STR_BODY_FACE 5185
#define PAP_STR_BODY_SIZE 5186
#define PAP_STR_TRUETYPE_NOTE_1 9257
#define PAP_STR_TRUETYPE_NOTE_2 9258

// Model header strings of the About dialog.
#define PAP_HEADER_TITLE 38
#define PAP_HEADER_PRODUCT 31
#define PAP_HEADER_NOTICE 32

// Text room of the About body and of the TrueType note, terminators included.
#define PAP_ABOUT_TEXT_CHARS 1024
#define PAP_VERSION_CHARS 128
#define PAP_TRUETYPE_PART_CHARS 256
#define PAP_TRUETYPE_NOTE_CHARS 771

// ---- page descriptors (for the sheets' page lists) ----

extern PageDescriptor pap_AdvancedPage;
extern PageDescriptor pap_TrueTypeFontPage;
extern PageDescriptor pap_AboutPage;
extern PageDescriptor pap_BannerPage;

// ---- dialog procedures ----

INT_PTR CALLBACK pap_AdvancedPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK pap_TrueTypeFontDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK pap_AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK pap_BannerSheetDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- slot handlers ----

struct PageCall;
// WM_INITDIALOG of the TrueType-font dialog: the engine's initialisation,
// then the note of 1315; the initialisation's answer.
INT_PTR pap_TrueTypeFontInit(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
// WM_PAINT of the About dialog: makes the two fonts once and sets the title
// and body texts; 1.
INT_PTR pap_AboutPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);
// WM_DESTROY of the About dialog: deletes both fonts, so that the next
// dialog makes them again; the engine's answer.
INT_PTR pap_AboutFreeFonts(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call);

// ---- shared helpers ----

// What pap_ShowForFeature tests: the list control, the feature it must
// show and the label that goes with the row's control (PGE_NONE none).
struct FeatureShowing {
    DWORD listControl;
    WORD feature;
    INT labelControl;
};
// Shows and enables the row's control and its label when the list shows the
// feature, else hides and disables both; 1 done, 0 when the list cannot be asked.
INT pap_ShowForFeature(MessageContext *context, HWND page, const ControlRow *row, const FeatureShowing *showing);

// Clears WS_VISIBLE of a template control at initialisation; a missing
// control is passed over.
void pap_HideAtStart(HWND window, INT controlId);
// Reveals the hidden control when the double click (key state wParam, point
// lParam in the window's client coordinates) had the four keys down and lies
// in the control's window; 1 revealed, else 0.
INT pap_RevealOnDoubleClick(HWND window, WPARAM wParam, LPARAM lParam, INT controlId);

// The version text of the About dialog: string 490 with the driver's version
// and the model file's format version, a period after it when the sheet's
// host is not known; at most room characters. 1, 0 when the string is missing.
INT pap_FormatVersionText(MessageContext *context, WCHAR *text, INT room);

// The character set of an About font for the dialog font's set: the
// dialog's, except Shift-JIS, Hangul, GB2312 and Big5 (128, 129, 134, 136),
// whose fonts keep the built-in set 0.
BYTE pap_AboutFontCharset(BYTE dialogCharset);

// The About fonts while a dialog has them (null before the first paint and
// after WM_DESTROY).
HFONT pap_GetAboutTitleFont();
HFONT pap_GetAboutBodyFont();

// ---- row handlers (the row handler signature) ----

INT_PTR pap_FeatureListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData);
INT_PTR pap_FeatureValueHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData);
INT_PTR pap_ScaleEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
INT_PTR pap_FeatureResetHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData);
INT_PTR pap_AboutButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData);
INT_PTR pap_HiddenButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData);
INT_PTR pap_AboutTextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
INT_PTR pap_BannerNoteHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
// The TrueType dialog's outline-size combo: lists the setting's numeric range
// and writes the chosen line's size.
INT_PTR pap_OutlineSizeHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData);
