// The paper-source tab and its dialogs: the rows of the tab, the tray-options,
// binding, paper-feed, paper-options and manual-feed dialogs, their
// procedures, and the handlers of the tray combo, the manual-feed offer, the
// paper-feed dialog's paper list and feed direction, and the paper-options
// dialog's image-shift controls and insert-position icons.
#include "pages/pap_source.h"
#include "pages/pcq.h"

#include "pages/bas.h"
#include "pages/bas_rows.h"
#include "pages/pic.h"
#include "pages/sum.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_edit.h"
#include "controls/ctl_helpers.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"

#include "ddd_session.h"
#include "itm.h"
#include "itm_ids.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

// Pseudo items of the tab's buttons and dialogs: the manual-feed dialog, the
// tray-options dialog, the paper-feed dialog's caption, the unit pair of the
// binding dialog and the web page.
#define PAP_ITEM_MANUAL_FEED_BUTTON 0x9022u
#define PAP_ITEM_TRAY_OPTIONS_BUTTON 0x9012u
#define PAP_ITEM_PAPER_FEED_TITLE 0x9004u
#define PAP_ITEM_BINDING_UNIT 0x9019u
#define PAP_ITEM_WEB_BUTTON 0x9021u

// Controls the handlers name.
#define PAP_ID_TRAY 1016
// The two insert-position icons are told apart by these ids alone: pap_Page29IconId picks its icon
// table by comparing the control id with them, so the rows and that function must use the same
// pair.
#define PAP_ID_INSERT_FRONT 1645
#define PAP_ID_INSERT_BACK 1646

namespace {

// Help ids of the built-in buttons of a sub-dialog (OK, Cancel, defaults, help).
const INT kDialogHelp[] = {1092, 1520, 1091, 1530, 1090, 1540, 1341, 7777, 0, 0};

// ---- kind data ----

// Lengths in the dialog's unit: the binding margins and the image shifts.
const EditSpec kLengthEdit = {UUT_EDIT_NUMERIC | UUT_EDIT_LENGTH, 5, nullptr, &bas_NoDecimals, 0xFF};
// The edit rows take the address of this pointer as kind data, one level of indirection more than
// the combo, radio and text rows, which pass their spec directly. Passing &kLengthEdit to an edit
// row would compile, because kind data is an untyped pointer.
const EditSpec *const kLengthEditPointer = &kLengthEdit;

// Each radio group has one id list and one spec. Both rows of the group share the spec, and the
// count in it must match the length of the list.
const DWORD kBindingUnitIds[] = {1757, 1758};
const RadioSpec kBindingUnitRadios = {2, kBindingUnitIds};
const DWORD kShiftUnitIds[] = {2782, 2785};
const RadioSpec kShiftUnitRadios = {2, kShiftUnitIds};
// This pair runs from the higher id to the lower, unlike the other radio pairs, so do not sort it.
const DWORD kShiftModeIds[] = {2787, 2786};
const RadioSpec kShiftModeRadios = {2, kShiftModeIds};
const DWORD kFaceIds[] = {1780, 1781};
const RadioSpec kFaceRadios = {2, kFaceIds};

const TextSpec kOptionText = {PGE_TEXT_MODE_OPTION, PGE_NONE, {0, 0}};
// A template without a string: pap_FeedDirectionTextHandler clones it and puts the string id for
// the current settings into the copy, so this constant keeps PGE_NONE.
const TextSpec kResourceText = {PGE_TEXT_MODE_STRING, PGE_NONE, {0, 0}};
const StaticTextSpec kEntryText = {PGE_NONE};
const IconSpec kOptionIcon = {1, 0, 0, 0};

// For a button whose work is done entirely by its row handler, here bas_PrinterWebPageButton: the
// button kind still gets an action, but one that opens nothing.
const ButtonAction kNoAction = {CTL_ACTION_NOTHING, nullptr};

// Variadic because the preprocessor does not treat braces as grouping: the comma inside
// {ITEM_PAPER_TRAY, 3} splits it into two arguments, which __VA_ARGS__ joins again into one
// RowItem.
#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kTray, {ITEM_PAPER_TRAY, 3});
ITEMS(kManualFeedButton, {(WORD)PAP_ITEM_MANUAL_FEED_BUTTON, 3});
ITEMS(kTrayOptionsButton, {(WORD)PAP_ITEM_TRAY_OPTIONS_BUTTON, 3});
ITEMS(kCollate, {ITEM_DM_COLLATE, 3});
ITEMS(kWebButton, {(WORD)PAP_ITEM_WEB_BUTTON, 3});
ITEMS(kSourceCheck, {ITEM_SOURCE_A_ON, 3});
ITEMS(kSourceKind, {ITEM_SOURCE_A_KIND, 3});
ITEMS(kSource, {ITEM_SOURCE_A, 3});
// Used by the tray-options dialog (control 2711) and by the manual-feed dialog (control 3461), so
// both combos edit the same setting.
ITEMS(kManualSource, {ITEM_MANUAL_SOURCE_KIND, 3});
ITEMS(kBindingEdge, {ITEM_BINDING_EDGE, 3});
ITEMS(kShrinks, {ITEM_SCALING_SHRINKS_GUTTER, 3});
// One item list serves the edit box, its spin control, the unit label and the range label (1204,
// 1029, 1208 and 1202), which ties all four to the same margin. The second margin and the two
// image shifts are wired in the same way.
ITEMS(kBindingMargin, {ITEM_BINDING_MARGIN, 3});
ITEMS(kMarginB, {ITEM_MARGIN_B, 3});
// The binding dialog's unit radios are tied to this pseudo item, while the unit radios of the
// paper-options dialog have no item at all.
ITEMS(kBindingUnit, {(WORD)PAP_ITEM_BINDING_UNIT, 3});
ITEMS(kFeedPunch, {ITEM_FEED_PUNCH, 3});
ITEMS(kPaper, {ITEM_DM_PAPER_SIZE, 3});
ITEMS(kOrientation, {ITEM_DM_ORIENTATION, 3});
ITEMS(kPerPageFirst, {ITEM_PER_PAGE_FIRST, 3});
ITEMS(kPerPageSecond, {ITEM_PER_PAGE_SECOND, 3});
ITEMS(kTurnPages, {ITEM_TURN_PAGES, 3});
ITEMS(kFeedStaple, {ITEM_FEED_STAPLE, 3});
ITEMS(kPunchHoles, {ITEM_PUNCH_HOLES, 3});
ITEMS(kFeedExtra, {ITEM_FEED_EXTRA_ON, 3});
ITEMS(kAlignment, {ITEM_PAGE_ALIGNMENT, 3});
ITEMS(kShiftMode, {ITEM_IMAGE_SHIFT_MODE, 3});
ITEMS(kShiftX, {ITEM_IMAGE_SHIFT_X, 3});
ITEMS(kShiftY, {ITEM_IMAGE_SHIFT_Y, 3});
ITEMS(kFeedEdge, {ITEM_FEED_EDGE, 3});
#undef ITEMS

// Works on real arrays only; given a pointer it would yield a wrong count without an error. The
// cast makes the result a signed INT, and the page descriptors narrow it to WORD.
#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))

// The watch list of a page with a layout preview.
#define WATCH_ROW \
    {PGE_PAGE_CONTROL, BAS_SUMMARY_ITEMS, bas_SummaryItems, PGE_KIND_NONE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr}

// ---- the dialogs the tab's buttons open ----

const SubDialogDescriptor kTrayOptionsDialog = {PAP_TEMPLATE_TRAY_OPTIONS, pap_Page10DlgProc, PAP_PAGE_TRAY_OPTIONS,
                                                PGE_NONE, 0};
// A button reaches its dialog through a chain: the row's kind data is a ButtonAction, which names
// this spec, which names the descriptor with the template, the procedure and the page number. The
// SHORT cast is needed because 0x9012 is above 32767, and brace initialization rejects such a
// narrowing constant; the sixteen bits stay the same.
const SubDialogSpec kTrayOptionsSpec = {&kTrayOptionsDialog, 1, (SHORT)PAP_ITEM_TRAY_OPTIONS_BUTTON};
const ButtonAction kTrayOptionsAction = {CTL_ACTION_SUB_DIALOG, &kTrayOptionsSpec};
const SubDialogSpec kManualFeedSpec = {&pap_ManualFeedDialog, 1, (SHORT)PAP_ITEM_MANUAL_FEED_BUTTON};
const ButtonAction kManualFeedAction = {CTL_ACTION_SUB_DIALOG, &kManualFeedSpec};

// ---- page 2, the tab ----

const ControlRow kPaperSourceRows[] = {
    {PAP_ID_TRAY, N(kTray), kTray, PGE_KIND_COMBO, pap_TrayComboHandler, &pcq_TrayListSpec, 1182, 9096, nullptr},
    {1006, N(kManualFeedButton), kManualFeedButton, PGE_KIND_BUTTON, pap_TrayOfferButtonHandler, &kManualFeedAction,
     1006, 9097, nullptr},
    {1001, N(kTrayOptionsButton), kTrayOptionsButton, PGE_KIND_BUTTON, nullptr, &kTrayOptionsAction, 1001, 9100,
     nullptr},
    {1031, N(kCollate), kCollate, PGE_KIND_CHECK, nullptr, nullptr, 1031, 9103, nullptr},
    {1187, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, &bas_KeepOnReadOnly},
    {1186, 0, nullptr, PGE_KIND_NONE, sum_IconsItemHandler, nullptr, PGE_NONE, PGE_NONE, &bas_KeepOnReadOnly},
    WATCH_ROW,
    {3831, N(kWebButton), kWebButton, PGE_KIND_BUTTON, bas_PrinterWebPageButton, &kNoAction, PGE_NONE, PGE_NONE,
     &bas_KeepOnReadOnly},
    {3838, 0, nullptr, PGE_KIND_TEXT, ctl_SummaryTextHandler, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
};
// The number is written out on purpose: a row added or removed stops the build here until the page
// table entry is brought into line as well. The other row tables are guarded in the same way.
static_assert(N(kPaperSourceRows) == 9, "the paper-source tab's rows as its page table entry counts them");

// Pairs of control id and help id, closed by a pair of zeros. Several controls may share a help
// id: 1182 and the tray combo 1016 both lead to 9096. A new entry has to go in before the zeros.
const INT kPaperSourceHelp[] = {1182, 9096, 1016, 9096, 1006, 9097, 1001, 9100, 1031, 9103, 3831, 10110,
                                3838, 10130, 1092, 1520, 1091, 1530, 1341, 7777, 0,    0};

// ---- page 10, tray options ----

const ControlRow kTrayOptionsRows[] = {
    {1211, N(kSourceCheck), kSourceCheck, PGE_KIND_CHECK, nullptr, nullptr, 1211, 9084, nullptr},
    {1213, N(kSourceKind), kSourceKind, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1214, 9085, nullptr},
    {1210, N(kSource), kSource, PGE_KIND_COMBO, nullptr, &pcq_TrayListSpec, 1209, 9086, nullptr},
    {1212, 0, nullptr, PGE_KIND_NONE, sum_IconsItemHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    WATCH_ROW,
    {2711, N(kManualSource), kManualSource, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 2710, 9087, nullptr},
    {1619, N(kSourceCheck), kSourceCheck, PGE_KIND_ENTRY_TEXT, nullptr, &kEntryText, PGE_NONE, PGE_NONE, nullptr},
    {3838, 0, nullptr, PGE_KIND_TEXT, ctl_SummaryTextHandler, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
};
static_assert(N(kTrayOptionsRows) == 8, "the tray-options dialog's rows as its page table entry counts them");

// ---- page 14, binding ----

const ControlRow kBindingRows[] = {
    {1006, N(kBindingEdge), kBindingEdge, PGE_KIND_COMBO, pap_BindingEdgeComboHandler, &bas_PlainCombo, PGE_NONE,
     PGE_NONE, nullptr},
    {1201, N(kShrinks), kShrinks, PGE_KIND_CHECK, nullptr, nullptr, 1201, 9072, nullptr},
    {1204, N(kBindingMargin), kBindingMargin, PGE_KIND_EDIT, nullptr, &kLengthEditPointer, PGE_NONE, PGE_NONE,
     nullptr},
    {1010, N(kMarginB), kMarginB, PGE_KIND_EDIT, nullptr, &kLengthEditPointer, PGE_NONE, PGE_NONE, nullptr},
    {1029, N(kBindingMargin), kBindingMargin, PGE_KIND_UPDOWN, nullptr, &bas_PlainSpin, PGE_NONE, PGE_NONE, nullptr},
    {1206, N(kMarginB), kMarginB, PGE_KIND_UPDOWN, nullptr, &bas_PlainSpin, PGE_NONE, PGE_NONE, nullptr},
    {1208, N(kBindingMargin), kBindingMargin, PGE_KIND_TEXT, ctl_UnitLabelHandler, &bas_StateText, PGE_NONE,
     PGE_NONE, nullptr},
    {1209, N(kMarginB), kMarginB, PGE_KIND_TEXT, ctl_UnitLabelHandler, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
    {1199, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1205, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1202, N(kBindingMargin), kBindingMargin, PGE_KIND_TEXT, ctl_RangeLabelHandler, &bas_StateText, PGE_NONE, 9073,
     nullptr},
    {1203, N(kMarginB), kMarginB, PGE_KIND_TEXT, ctl_RangeLabelHandler, &bas_StateText, PGE_NONE, 9074, nullptr},
    WATCH_ROW,
    {1756, N(kBindingUnit), kBindingUnit, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1757, N(kBindingUnit), kBindingUnit, PGE_KIND_STATE, ctl_UnitRadioHandler, &kBindingUnitRadios, PGE_NONE, 9207,
     nullptr},
    {1758, N(kBindingUnit), kBindingUnit, PGE_KIND_STATE, ctl_UnitRadioHandler, &kBindingUnitRadios, PGE_NONE, 9208,
     nullptr},
};
static_assert(N(kBindingRows) == 16, "the binding dialog's rows as its page table entry counts them");

// ---- page 20, paper feed ----

const ControlRow kPaperFeedRows[] = {
    {1531, N(kFeedPunch), kFeedPunch, PGE_KIND_CHECK, nullptr, nullptr, 1531, 9075, nullptr},
    {1529, N(kPaper), kPaper, PGE_KIND_COMBO, pap_FeedPaperComboHandler, &bas_PlainCombo, 1528, 9076, nullptr},
    {1007, N(kOrientation), kOrientation, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1175, 9077, nullptr},
    {1530, N(kPerPageFirst), kPerPageFirst, PGE_KIND_TEXT, nullptr, &kOptionText, 1176, PGE_NONE, nullptr},
    {1009, N(kPerPageSecond), kPerPageSecond, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1177, 9078, nullptr},
    {1524, 0, nullptr, PGE_KIND_TEXT, pap_FeedDirectionTextHandler, &kResourceText, PGE_NONE, PGE_NONE, nullptr},
    {1527, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    WATCH_ROW,
    {1779, N(kTurnPages), kTurnPages, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1778, 9079, nullptr},
    {1532, N(kFeedStaple), kFeedStaple, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1178, 9080, nullptr},
    {1780, N(kPunchHoles), kPunchHoles, PGE_KIND_RADIO, nullptr, &kFaceRadios, PGE_NONE, PGE_NONE, nullptr},
    {1781, N(kPunchHoles), kPunchHoles, PGE_KIND_RADIO, nullptr, &kFaceRadios, PGE_NONE, PGE_NONE, nullptr},
    {1533, N(kFeedExtra), kFeedExtra, PGE_KIND_CHECK, nullptr, nullptr, 1533, 9081, nullptr},
};
static_assert(N(kPaperFeedRows) == 13, "the paper-feed dialog's rows as its page table entry counts them");

// ---- page 29, paper options ----

const ControlRow kPaperOptionsRows[] = {
    {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_NONE, pap_Page29Handler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1648, N(kAlignment), kAlignment, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1647, 9138, nullptr},
    {PAP_ID_INSERT_FRONT, N(kAlignment), kAlignment, PGE_KIND_NONE, pap_Page29IconHandler, nullptr, PGE_NONE,
     PGE_NONE, nullptr},
    {PAP_ID_INSERT_BACK, N(kAlignment), kAlignment, PGE_KIND_NONE, pap_Page29IconHandler, nullptr, PGE_NONE,
     PGE_NONE, nullptr},
    {1651, 0, nullptr, PGE_KIND_TEXT, nullptr, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
    {1653, 0, nullptr, PGE_KIND_TEXT, nullptr, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
    {2787, N(kShiftMode), kShiftMode, PGE_KIND_RADIO, nullptr, &kShiftModeRadios, PGE_NONE, PGE_NONE, nullptr},
    {2786, N(kShiftMode), kShiftMode, PGE_KIND_RADIO, nullptr, &kShiftModeRadios, PGE_NONE, PGE_NONE, nullptr},
    {2782, 0, nullptr, PGE_KIND_STATE, ctl_UnitRadioHandler, &kShiftUnitRadios, PGE_NONE, 9207, nullptr},
    {2785, 0, nullptr, PGE_KIND_STATE, ctl_UnitRadioHandler, &kShiftUnitRadios, PGE_NONE, 9208, nullptr},
    {2773, N(kShiftX), kShiftX, PGE_KIND_TEXT, ctl_RangeLabelHandler, &bas_StateText, PGE_NONE, 9139, nullptr},
    {2777, N(kShiftY), kShiftY, PGE_KIND_TEXT, ctl_RangeLabelHandler, &bas_StateText, PGE_NONE, 9140, nullptr},
    {2774, N(kShiftX), kShiftX, PGE_KIND_EDIT, nullptr, &kLengthEditPointer, PGE_NONE, PGE_NONE, nullptr},
    {2778, N(kShiftY), kShiftY, PGE_KIND_EDIT, nullptr, &kLengthEditPointer, PGE_NONE, PGE_NONE, nullptr},
    {2775, N(kShiftX), kShiftX, PGE_KIND_UPDOWN, nullptr, &bas_PlainSpin, PGE_NONE, PGE_NONE, nullptr},
    {2779, N(kShiftY), kShiftY, PGE_KIND_UPDOWN, nullptr, &bas_PlainSpin, PGE_NONE, PGE_NONE, nullptr},
    {2776, N(kShiftX), kShiftX, PGE_KIND_TEXT, ctl_UnitLabelHandler, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
    {2780, N(kShiftY), kShiftY, PGE_KIND_TEXT, ctl_UnitLabelHandler, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
};
// The first row stands for the page itself, not for a control; through it pap_Page29Handler
// receives the activation and the refreshes that switch the image-shift controls.
static_assert(N(kPaperOptionsRows) == 18, "the paper-options dialog's rows as its page table entry counts them");

// ---- page 40, manual feed ----

const ControlRow kManualFeedRows[] = {
    {3461, N(kManualSource), kManualSource, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 3462, PGE_NONE, nullptr},
    {3463, N(kFeedEdge), kFeedEdge, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 3464, PGE_NONE, nullptr},
    {3465, N(kFeedEdge), kFeedEdge, PGE_KIND_ICON, nullptr, &kOptionIcon, PGE_NONE, PGE_NONE, nullptr},
};
static_assert(N(kManualFeedRows) == 3, "the manual-feed dialog's rows as its page table entry counts them");

#undef WATCH_ROW

}  // namespace

// The row count is taken from the array, so the descriptor follows the table without an edit; only
// the asserted number has to be changed by hand.
PageDescriptor pap_PaperSourcePage = {kPaperSourceRows, (WORD)N(kPaperSourceRows), 9999, kPaperSourceHelp,
                                      nullptr, 0};
PageDescriptor pap_TrayOptionsPage = {kTrayOptionsRows, (WORD)N(kTrayOptionsRows), 1550, kDialogHelp, nullptr, 0};
PageDescriptor pap_BindingPage = {kBindingRows, (WORD)N(kBindingRows), 1630, kDialogHelp, nullptr, 0};
PageDescriptor pap_PaperFeedPage = {kPaperFeedRows, (WORD)N(kPaperFeedRows), 1990, kDialogHelp, nullptr, 0};
PageDescriptor pap_PaperOptionsPage = {kPaperOptionsRows, (WORD)N(kPaperOptionsRows), 8040, kDialogHelp, nullptr,
                                       0};
PageDescriptor pap_ManualFeedPage = {kManualFeedRows, (WORD)N(kManualFeedRows), 96050, kDialogHelp, nullptr, 0};

const SubDialogDescriptor pap_PaperFeedDialog = {PAP_TEMPLATE_PAPER_FEED, pap_FeedDlgProc, PAP_PAGE_PAPER_FEED,
                                                 PGE_NONE, (WORD)PAP_ITEM_PAPER_FEED_TITLE};
// A const object at namespace scope is private to its source file unless it was declared extern
// before. The declaration in the header gives this one external linkage, and it also lets
// kManualFeedSpec take its address further up, ahead of the definition.
const SubDialogDescriptor pap_ManualFeedDialog = {PAP_TEMPLATE_MANUAL_FEED, pap_Page40DlgProc, PAP_PAGE_MANUAL_FEED,
                                                  PGE_NONE, 0};

// ---- procedures ----

INT_PTR CALLBACK pap_PaperSourcePageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The setup handler is chosen for WM_INITDIALOG only; every other message carries the
    // activation handler. The last argument of the call below, 1 or 2, switches on the same
    // condition, so the two tests must stay in step.
    SlotHandler own = message == WM_INITDIALOG ? bas_InitPageWithPrinterTips : bas_ActivatePageWithPrinterTips;
    return bas_RunProcedure(window, message, wParam, lParam, PAP_PAGE_PAPER_SOURCE, PGE_HANDLER_PAGE, own,
                            message == WM_INITDIALOG ? 1 : 2);
}

INT_PTR CALLBACK pap_Page10DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The page has no handler of its own for setup or activation, hence the null handler and the
    // zero; its behaviour comes from the rows of page 10 and the shared procedure.
    return bas_RunProcedure(window, message, wParam, lParam, PAP_PAGE_TRAY_OPTIONS, PGE_HANDLER_ACTIVATE, nullptr, 0);
}

namespace {

// A dialog page activated by its own code: as a tab of the Basic tab's paper
// sheet its WM_INITDIALOG carries the page record and the sheet activates it;
// opened on its own it activates itself once its controls are bound.
INT_PTR RunSelfActivatedPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, DLGPROC procedure)
{
    // Only WM_INITDIALOG needs the special handling. The notification sent further down comes back
    // through this branch, so it cannot start a second setup.
    if (message != WM_INITDIALOG)
        return bas_RunProcedure(window, message, wParam, lParam, page, PGE_HANDLER_DIALOG, nullptr, 0);
    // The result tells the two ways of opening apart: when it equals lParam the dialog was opened
    // on its own, and when it differs lParam was a sheet's page record from which the session was
    // taken.
    LPARAM session = bas_DialogSession(lParam, procedure);
    // Must run before the activation below, since this is the call that binds the controls the
    // activation handlers work on.
    INT_PTR answer = bas_RunProcedure(window, message, wParam, session, page, PGE_HANDLER_DIALOG, nullptr, 0);
    // Opened on its own, the dialog has no property sheet to send PSN_SETACTIVE, so it sends the
    // notification to itself. In the paper-options dialog this is what makes pap_Page29Handler
    // show or hide the shift controls for the first time. As a tab the step is skipped, because
    // the sheet activates the page.
    if (session == lParam) {
        NMHDR header = {};
        header.hwndFrom = window;
        header.code = (UINT)PSN_SETACTIVE;
        // SendMessageW returns only after the message has been handled, so the page is fully
        // activated before WM_INITDIALOG ends and header can live on the stack.
        SendMessageW(window, WM_NOTIFY, 0, (LPARAM)&header);
    }
    // The caller gets the answer to WM_INITDIALOG, which decides about the initial focus, and not
    // the result of the activation.
    return answer;
}

}  // namespace

INT_PTR CALLBACK pap_CustomSizeDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The right-to-left layout is applied before the shared setup runs, so the controls are bound
    // in a window that already has its final direction.
    if (message == WM_INITDIALOG && uut_IsRtlUiLanguage())
        uut_ApplyRtlLayout(window);
    // The procedure hands over its own address, which bas_DialogSession needs to work out how the
    // dialog was opened. A copy of this function for another page must pass its own name, not this
    // one.
    return RunSelfActivatedPage(window, message, wParam, lParam, PAP_PAGE_BINDING, pap_CustomSizeDlgProc);
}

INT_PTR CALLBACK pap_FeedDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return bas_RunProcedure(window, message, wParam, lParam, PAP_PAGE_PAPER_FEED, PGE_HANDLER_ACTIVATE, nullptr, 0);
}

INT_PTR CALLBACK pap_Page29DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Needs the self-activation because the image-shift controls get their visible state from an
    // activation and not from the setup.
    return RunSelfActivatedPage(window, message, wParam, lParam, PAP_PAGE_PAPER_OPTIONS, pap_Page29DlgProc);
}

INT_PTR CALLBACK pap_Page40DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return bas_RunProcedure(window, message, wParam, lParam, PAP_PAGE_MANUAL_FEED, PGE_HANDLER_ACTIVATE, nullptr, 0);
}

// ---- the tab's handlers ----

INT_PTR pap_TrayComboHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    // The trays a constraint rules out are tested again on each refresh, as the page-order box's are.
    return bas_CheckOptionsHandler(context, message, wParam, lParam, row, kindData);
}

namespace {

// The context's number of an item; FALSE when it cannot be read.
BOOL ReadNumber(MessageContext *context, WORD item, INT *value)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    // The second call runs only when the first has supplied both settings blocks, so it does not
    // see the null pointers. Callers must test the result, since a zero left in their variable
    // does not tell a failure from a real zero.
    return pge_GetSettingsPair(context, &document, &device) && ctl_ReadItemNumber(document, device, item, value);
}

// The tray list of the context's page (acquired for the sheet when the page
// holds none yet); null when the model has none.
OptionList *TrayList(MessageContext *context)
{
    OptionList *list = pge_FindOptionList(context, ITEM_PAPER_TRAY);
    // Acquiring reports success as 0, the opposite of the BOOL calls around it, so a nonzero
    // result is the failure that leads to null.
    if (!list && pge_AcquireOptionList(pge_GetContextWindow(context), utl_ResourceModule(),
                                       pge_GetModelData(context), ITEM_PAPER_TRAY, 0, nullptr, &list) != 0)
        return nullptr;
    return list;
}

// Asks whether the tray is to be the manual feed, and sets it on Yes.
void OfferManualFeed(MessageContext *context)
{
    HWND page = pge_GetContextWindow(context);
    OptionList *list = TrayList(context);
    if (!list || !list->entries || list->count <= 0)
        return;
    ValueSlot manual = {};
    // The search value is built in the list's own value type, because the lookup below compares it
    // with entries stored in that type.
    ctl_PutNumber(list->valueType, PAP_TRAY_MANUAL_FEED, &manual);
    INT option = pge_FindOptionByValue(list, &manual, list->valueType);
    // The model's tray list has no manual feed, so there is nothing to offer and the click goes on
    // to its normal handling.
    if (option < 0)
        return;
    SHORT state = 0;
    INT extra = 0;
    // A manual-feed tray that is hidden or disabled at the moment is not offered, as choosing it
    // would get round the constraint that ruled it out.
    if (!pge_GetOptionState(page, ITEM_PAPER_TRAY, option, &state, &extra) || state != PGE_STATE_SELECTABLE)
        return;
    INT tray = 0;
    // No question is asked when the manual feed is already the chosen tray, or when the current
    // tray cannot be read.
    if (!ReadNumber(context, ITEM_PAPER_TRAY, &tray) || tray == PAP_TRAY_MANUAL_FEED)
        return;
    // Missing texts become empty strings, so that the formatting below is not handed a null
    // pointer.
    const WCHAR *name = list->label ? list->label : TEXT("");
    const WCHAR *text = list->entries[option].text ? list->entries[option].text : TEXT("");
    // The message takes three inserts in this order: the list's label, then the tray's name twice.
    // The resource string depends on the order. Going through ULONG_PTR widens a 32-bit pointer
    // without extending its sign.
    const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)name, (ULONGLONG)(ULONG_PTR)text,
                                   (ULONGLONG)(ULONG_PTR)text};
    WCHAR *question = nullptr;
    // On success the formatted text belongs to this function and is released with GlobalFree as
    // soon as the box has closed, whatever the answer was.
    if (!uut_LoadFormattedString(nullptr, &question, 0, PAP_STR_OFFER_MANUAL_FEED, arguments))
        return;
    INT answer = uut_ResourceMessageBox(page, BAS_STR_CAPTION, nullptr, MB_YESNO | MB_ICONINFORMATION, UUT_NO_STRING,
                                        question);
    GlobalFree(question);
    if (answer != IDYES)
        return;
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot current = {};
    // The value is read for its type and size, which the write below needs; the current tray in it
    // is not used. The type comes from the item here and not from the list, so the new value is
    // built afresh instead of reusing the one made for the search.
    if (!pge_GetSettingsPair(context, &document, &device) ||
        itm_GetValue(ITEM_PAPER_TRAY, document, device, &type, &size, &current) != ITM_STATUS_OK)
        return;
    ValueSlot value = {};
    ctl_PutNumber(type, PAP_TRAY_MANUAL_FEED, &value);
    // The combo is touched only after the setting has been written, so a refused write leaves the
    // box showing the tray still in force.
    if (itm_SetValue(ITEM_PAPER_TRAY, document, device, type, size, &value) != ITM_STATUS_OK)
        return;
    // The option's place among the trays the combo lists: it leaves out the
    // disabled trays as well as the hidden ones, so both are skipped here.
    INT position = 0;
    // Turns the index in the option list into the index in the combo. With option 4 and the
    // entries before it selectable, hidden, disabled and selectable, the position is 2. An entry
    // whose state cannot be read counts as listed.
    for (INT i = 0; i < option; ++i) {
        SHORT code = 0;
        INT more = 0;
        if (!pge_GetOptionState(page, ITEM_PAPER_TRAY, i, &code, &more) ||
            (code != PGE_STATE_HIDDEN && code != PGE_STATE_DISABLED))
            ++position;
    }
    // CB_SETCURSEL does not send CBN_SELCHANGE to the page, so the row has to be told about the
    // new value by the call that follows.
    SendDlgItemMessageW(page, PAP_ID_TRAY, CB_SETCURSEL, (WPARAM)position, 0);
    // Relies on the tray combo being the first row of the table; a row inserted ahead of it would
    // make this reload the wrong control.
    pge_ReloadRowValues(context, &kPaperSourceRows[0]);
}

}  // namespace

INT_PTR pap_TrayOfferButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                   const ControlRow *row, const void *kindData)
{
    // The offer comes before the default handling, which then carries out kManualFeedAction and
    // opens the manual-feed dialog. That happens after Yes and No alike, and also when no question
    // was asked.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        OfferManualFeed(context);
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

// ---- the binding dialog ----

INT_PTR pap_BindingEdgeComboHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                    const ControlRow *row, const void *kindData)
{
    // Each side of the sheet has two physical edges, of which the current
    // orientation and pages per sheet reach one: the other is not listed, so
    // that each side is offered once and the edge chosen is the one the
    // layout keeps.
    INT orientation = 0, pagesPerSheet = 0;
    // If either number cannot be read the edges keep the states they have, rather than being
    // judged by a made-up orientation or page count.
    if (ctl_IsShowPass(message, lParam) && ReadNumber(context, ITEM_DM_ORIENTATION, &orientation) &&
        ReadNumber(context, ITEM_PAGES_PER_SHEET, &pagesPerSheet)) {
        HWND page = pge_GetContextWindow(context);
        OptionList *list = pge_GetCurrentOptionList(page, row);
        for (INT i = 0; list && list->entries && i < list->count; ++i) {
            INT edge = itm_ReadIntValue(list->valueType, &list->entries[i].value);
            SHORT state = 0;
            INT extra = 0;
            // An edge whose state cannot be read is left alone, since the code below could not
            // tell whether it had been hidden.
            if (!pge_GetOptionState(page, list->item, i, &state, &extra))
                continue;
            if (!pge_IsBindingEdgeReachable((WORD)orientation, (WORD)pagesPerSheet, edge))
                pge_SetOptionState(page, list->item, i, PGE_STATE_HIDDEN);
            else if (state == PGE_STATE_HIDDEN)
                pge_SetOptionState(page, list->item, i, PGE_STATE_SELECTABLE);
        }
    }
    // Runs after the states have been settled, so that the combo is handled with the edges as they
    // now stand.
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

// ---- the paper-feed dialog ----

INT_PTR pap_FeedPaperComboHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData)
{
    // Opening the list is answered here and does not reach the default handling; the papers ruled
    // out below are dealt with on the show pass instead.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN)
        return 0;
    if (ctl_IsShowPass(message, lParam)) {
        HWND page = pge_GetContextWindow(context);
        ModelSession *model = pge_GetModelData(context);
        OptionList *list = pge_GetCurrentOptionList(page, row);
        WORD count = 0;
        void *block = nullptr;
        // The model's file holds the papers that can be fed as an array of two-byte numbers. If
        // there is no file or the array cannot be read, no paper is disabled here; if it is read
        // but empty, all of them are.
        if (model && model->mainFile && list && list->entries &&
            ddd_ReadHeaderArray(model->mainFile, PAP_FIELD_FEED_PAPERS, 2, &count, &block) == DDD_OK) {
            const WORD *papers = (const WORD *)block;
            for (INT i = 0; i < list->count; ++i) {
                INT value = itm_ReadIntValue(list->valueType, &list->entries[i].value);
                bool offered = false;
                // The list's value is cut to sixteen bits for the comparison, because the array
                // holds WORDs. The loop ends at the first match.
                for (WORD k = 0; k < count && !offered; ++k)
                    offered = papers[k] == (WORD)value;
                // This step only disables. A paper found in the array keeps its present state, so
                // one ruled out elsewhere is not made selectable again.
                if (!offered)
                    pge_SetOptionState(page, list->item, i, PGE_STATE_DISABLED);
            }
            // The array was allocated by the read and belongs to this handler, so it is released
            // in the same branch, after the last comparison.
            GlobalFree(block);
        }
    }
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

INT pap_FeedDirectionStringId(INT paper, INT orientation, INT perPageSecond, INT turnPages, BOOL faceUp)
{
    // Orientation and perPageSecond together give a number from 0 to 3: orientation 1 gives 0 or 1
    // and orientation 2 gives 2 or 3, the lower of each pair for perPageSecond 1. Any other value
    // of either leaves the direction undecided, and no string is named.
    INT r = orientation == 1 ? 1 : orientation == 2 ? 3 : -1;
    if (r < 0 || (perPageSecond != 1 && perPageSecond != 2))
        return PGE_NONE;
    if (perPageSecond == 1)
        r -= 1;
    // The papers fall into two groups, each matching one value of r. The first matches only r 1
    // (orientation 1, perPageSecond 2) and the second only r 2 (orientation 2, perPageSecond 1); a
    // paper in neither group gets no text.
    INT edge = 0;
    if (paper == 1 || paper == 9 || paper == 13 || paper == 258)
        edge = 1;
    else if (paper == 3 || paper == 8 || paper == 12 || paper == 257)
        edge = 2;
    else
        return PGE_NONE;
    bool plain = turnPages == 0 || turnPages == 3;
    bool turned = turnPages == 1 || turnPages == 2;
    // Turning the pages by 1 or 2 reverses the answer. Paper 9, orientation 1, perPageSecond 2 and
    // turnPages 0 give r 1 and edge 1, hence the usual text; turnPages 1 makes it the turned one.
    // With perPageSecond 1, r is 0 and the two results swap. A turnPages value outside 0 to 3 is
    // neither plain nor turned and ends in the usual text.
    bool other = (r != edge && plain) || (r == edge && turned);
    if (other)
        return faceUp ? PAP_STR_FEED_TURNED_FACE_UP : PAP_STR_FEED_TURNED;
    return faceUp ? PAP_STR_FEED_USUAL_FACE_UP : PAP_STR_FEED_USUAL;
}

INT_PTR pap_FeedDirectionTextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                     const ControlRow *row, const void *kindData)
{
    if (!ctl_IsShowPass(message, lParam))
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    INT paper = 0, orientation = 0, second = 0, turn = 0;
    INT id = PGE_NONE;
    // All four settings are needed. If one cannot be read, id stays PGE_NONE and the text is
    // cleared instead of showing a direction based on a zero.
    if (ReadNumber(context, ITEM_DM_PAPER_SIZE, &paper) && ReadNumber(context, ITEM_DM_ORIENTATION, &orientation) &&
        ReadNumber(context, ITEM_PER_PAGE_SECOND, &second) && ReadNumber(context, ITEM_TURN_PAGES, &turn)) {
        SheetState *sheet = pge_GetSheetState(pge_GetContextWindow(context));
        id = pap_FeedDirectionStringId(paper, orientation, second, turn,
                                       uut_HasModelOption(sheet, PAP_OPTION_FACE_UP_FEED) ? TRUE : FALSE);
    }
    // No text clears the control: the direction shown before no longer holds.
    if (id == PGE_NONE)
        SetWindowTextW(ctl_GetRowControl(context, row), TEXT(""));
    TextSpec *text = nullptr;
    // The spec in the row table is constant and shared, so the string id goes into a private copy.
    // If the copy cannot be made, the default handling is skipped and 0 is returned.
    if (!pge_CloneValueWithInt((const TextSpec *)kindData, id, &text))
        return 0;
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, text);
    // The copy serves this one call and is released once the default handling has returned;
    // nothing may keep a pointer to it beyond that.
    uut_FreeBlock(text);
    return answer;
}

// ---- the paper-options dialog ----

namespace {

// The controls that only an image shift (setting 459 = 1) shows.
const INT kShiftControls[] = {2781, 2782, 2785, 2784, 2771, 2772};

}  // namespace

INT_PTR pap_Page29Handler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRow *row, const void *kindData)
{
    (void)wParam;
    (void)row;
    (void)kindData;
    bool activation = ctl_NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE;
    // Refreshes caused by other settings are ignored, so the controls are not switched again on
    // each change in the dialog.
    bool refresh = message == PGE_MSG_REFRESH && pge_IsIdChanged(context, ITEM_IMAGE_SHIFT_MODE);
    if (!activation && !refresh)
        return 0;
    INT mode = 0;
    // With an unreadable mode the controls stay as they are.
    if (!ReadNumber(context, ITEM_IMAGE_SHIFT_MODE, &mode))
        return 0;
    HWND page = pge_GetContextWindow(context);
    // Of these controls only 2782 and 2785 have rows in kPaperOptionsRows; the other four have no
    // row there that would keep their state in step with the mode.
    for (INT id : kShiftControls) {
        HWND control = GetDlgItem(page, id);
        // Hiding alone would not be enough, since a hidden control that is still enabled can be
        // reached through its keyboard mnemonic.
        EnableWindow(control, mode == 1 ? TRUE : FALSE);
        ShowWindow(control, mode == 1 ? SW_SHOW : SW_HIDE);
    }
    return 0;
}

INT pap_Page29IconId(MessageContext *context, WORD item, INT controlId, INT *iconId)
{
    (void)item;
    INT turn = 0, alignment = 0;
    // The results are 3 when the settings cannot be read or there is no place for the answer, 1
    // when no icon fits, and 0 when *iconId has been written. It is left untouched in the first
    // two cases.
    if (!iconId || !ReadNumber(context, ITEM_TURN_PAGES, &turn) ||
        !ReadNumber(context, ITEM_PAGE_ALIGNMENT, &alignment))
        return 3;
    // The icons of values 0 to 4, first and second column.
    static const INT kFront[5][2] = {{893, 1003}, {875, 1001}, {896, 1004}, {890, 1002}, {887, 1005}};
    static const INT kBack[5][2] = {{891, 892}, {897, 898}, {894, 895}, {888, 889}, {885, 886}};
    OptionList *list = pge_FindOptionList(context, ITEM_PAGE_ALIGNMENT);
    // Caps the usable alignments at the five rows of the icon tables: a list of 3 entries allows 0
    // to 2, a list of 7 still only 0 to 4, and a missing or empty list counts as 5. Without the
    // cap a longer list could lead to an index past the tables.
    INT known = list && list->count > 0 ? (list->count < 5 ? list->count : 5) : 5;
    if (alignment < 0 || alignment >= known)
        return 1;
    // The front icon changes column for turn 2 and 3, the back icon for turn 1 and 3. With
    // alignment 1, turn 2 gives front 1001 and back 897, turn 1 gives 875 and 898, and turn 3
    // gives 1001 and 898.
    if (controlId == PAP_ID_INSERT_FRONT) {
        *iconId = kFront[alignment][turn == 2 || turn == 3 ? 1 : 0];
        return 0;
    }
    if (controlId == PAP_ID_INSERT_BACK) {
        *iconId = kBack[alignment][turn == 1 || turn == 3 ? 1 : 0];
        return 0;
    }
    return 1;
}

INT_PTR pap_Page29IconHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    (void)kindData;
    // The shared icon handler calls pap_Page29IconId back for the icon to show, so both rows use
    // this one handler and differ only in the control id.
    return ctl_IconItemHandler(context, message, wParam, lParam, row, pap_Page29IconId);
}
