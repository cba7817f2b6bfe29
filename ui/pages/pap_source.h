// The paper-source tab (page 2) and the dialogs it opens: tray options (page
// 10), binding (page 14), paper feed (page 20), paper options (page 29) and the
// manual-feed dialog (page 40): their page descriptors and rows, their dialog
// procedures and the row handlers of their own, each of which does its part
// and then runs its control kind's default handler.
#pragma once

#include "engine/pge_records.h"

// Page indexes of these pages.
#define PAP_PAGE_PAPER_SOURCE 2
#define PAP_PAGE_TRAY_OPTIONS 10
#define PAP_PAGE_BINDING 14
#define PAP_PAGE_PAPER_FEED 20
#define PAP_PAGE_PAPER_OPTIONS 29
#define PAP_PAGE_MANUAL_FEED 40

// Templates of the sub-dialogs.
#define PAP_TEMPLATE_TRAY_OPTIONS 509
#define PAP_TEMPLATE_BINDING 2590
#define PAP_TEMPLATE_PAPER_FEED 532
#define PAP_TEMPLATE_PAPER_OPTIONS 2770
#define PAP_TEMPLATE_MANUAL_FEED 3460

// The tray value the manual-feed button offers, and the model header field
// that lists the papers the paper-feed dialog offers.
#define PAP_TRAY_MANUAL_FEED 4
#define PAP_FIELD_FEED_PAPERS 34
// Model option bit 32: the paper is fed face up (the feed texts 748 and 749).
#define PAP_OPTION_FACE_UP_FEED 0xFFFF0020u

// Resource strings of these pages.
#define PAP_STR_OFFER_MANUAL_FEED 5189  // tray setting's name, the option's text twice
#define PAP_STR_FEED_TURNED 441
#define PAP_STR_FEED_USUAL 442
#define PAP_STR_FEED_TURNED_FACE_UP 748
#define PAP_STR_FEED_USUAL_FACE_UP 749

// ---- page descriptors (for the sheets' page lists) ----

extern PageDescriptor pap_PaperSourcePage;
extern PageDescriptor pap_TrayOptionsPage;
extern PageDescriptor pap_BindingPage;
extern PageDescriptor pap_PaperFeedPage;
extern PageDescriptor pap_PaperOptionsPage;
extern PageDescriptor pap_ManualFeedPage;

// ---- dialog procedures ----

INT_PTR CALLBACK pap_PaperSourcePageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK pap_Page10DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK pap_CustomSizeDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK pap_FeedDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK pap_Page29DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK pap_Page40DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The sub-dialogs no button of a tab opens (pages 20 and 40 through the
// paper-source tab): their descriptors, for the sub-dialog action.
extern const SubDialogDescriptor pap_PaperFeedDialog;
extern const SubDialogDescriptor pap_ManualFeedDialog;

// ---- row handlers (the row handler signature) ----

INT_PTR pap_TrayComboHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
INT_PTR pap_TrayOfferButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                   const ControlRow *row, const void *kindData);
INT_PTR pap_BindingEdgeComboHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                    const ControlRow *row, const void *kindData);
INT_PTR pap_FeedPaperComboHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData);
INT_PTR pap_FeedDirectionTextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                     const ControlRow *row, const void *kindData);
INT_PTR pap_Page29Handler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRow *row, const void *kindData);
INT_PTR pap_Page29IconHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);

// The string id of the feed-direction text for paper, orientation, setting
// 328 and setting 437 (faceUp: model option bit 32); PGE_NONE for no text.
INT pap_FeedDirectionStringId(INT paper, INT orientation, INT perPageSecond, INT turnPages, BOOL faceUp);

// The icon of control 1645 or 1646 for the value of setting 382: 0 with
// *iconId, 1 when the value has no icon (the icon stays), 3 when a setting
// cannot be read.
INT pap_Page29IconId(MessageContext *context, WORD item, INT controlId, INT *iconId);
