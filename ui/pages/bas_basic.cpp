// The Basic tab: its rows, its procedure with the printer picture's tools,
// and the handlers of the zoom and copies edits, the paper lists, the page
// order box, the job-type button, restore defaults and the printer's web page.
#include "pages/bas.h"
#include "pages/bas_rows.h"

#include "pages/fav.h"
#include "pages/pap_source.h"
#include "pages/pap_margin.h"
#include "pages/pcq.h"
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

#include "cst_message.h"
#include "itm_behav.h"
#include "itm_ids.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

// Controls of the Basic tab that the handlers name.
#define BAS_ID_MANUAL_ZOOM 1184
#define BAS_ID_ZOOM 1010
#define BAS_ID_JOB_TYPE_BUTTON 3833

// The notification the zoom edit posts itself after it lost the focus.
#define BAS_ZOOM_LEFT 0x7001

// Pseudo items of the Basic tab's buttons: the layout dialog, the paper
// dialogs, the job-type dialog and the web page.
#define BAS_ITEM_LAYOUT_BUTTON 0x901bu
#define BAS_ITEM_PAPER_BUTTON 0x9010u
#define BAS_ITEM_JOB_TYPE_BUTTON 0x9020u
#define BAS_ITEM_WEB_BUTTON 0x9021u

// The table hangs on the second page-control row of kBasicRows and so belongs to the page, not to
// one control. The array has a fixed size: fewer entries than BAS_SUMMARY_ITEMS would still
// compile and leave items of id 0 at the end.
const RowItem bas_SummaryItems[BAS_SUMMARY_ITEMS] = {
    {8, 0},    {262, 0}, {294, 0},  {7, 0},    {18, 0},   {16, 0},   {270, 0},  {1313, 0}, {295, 0},  {264, 0},
    {321, 0},  {296, 0}, {1285, 0}, {297, 0},  {322, 0},  {446, 0},  {320, 0},  {341, 0},  {342, 0},  {343, 0},
    {327, 0},  {328, 0}, {437, 0},  {441, 0},  {5154, 0}, {445, 0},  {1328, 0}, {332, 0},  {458, 0},  {339, 0},
    {1330, 0}, {448, 0}, {449, 0},  {450, 0},  {1296, 0}, {1297, 0}, {1298, 0}, {1299, 0}, {1300, 0}, {1301, 0},
};

// The filter stores a bare pointer to this list and no count, so the closing 0 has to stay last.
const UINT bas_DigitRanges[] = {UUT_STR_DIGITS, 0};
const UINT bas_WideDigitRanges[] = {UUT_STR_WIDE_DIGITS, 0};
const CharFilter bas_DigitFilter = {bas_DigitRanges, bas_WideDigitRanges, nullptr, nullptr, PGE_NONE};
const DecimalSpec bas_NoDecimals = {0, 0};
const TextSpec bas_StateText = {PGE_TEXT_MODE_STATE, PGE_NONE, {0, 0}};
const SpinSpec bas_PlainSpin = {0};
const ListSpec bas_PlainCombo = {CTL_LIST_SINGLE, 0, 0, 0, 0, nullptr, nullptr, nullptr};
const RowFlags bas_KeepOnReadOnly = PGE_ROW_KEEP_READONLY;
const RowFlags bas_LabelFollows = PGE_ROW_LABEL_FOLLOWS;

INT_PTR bas_RunProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, WORD handlerKind,
                         SlotHandler own, WORD ownSlot)
{
    // The engine's table gives the handler and slot for the message; without one the answer is 0,
    // which tells the dialog manager that the message was not handled. The page's own handler is
    // then offered with the slot it is meant for and the slot that was found, and whichever
    // handler results is dispatched. A page without a handler of its own passes null.
    SlotHandler handler = nullptr;
    WORD slot = 0;
    if (!pge_LookupHandler(message, wParam, lParam, handlerKind, &handler, &slot))
        return 0;
    if (own)
        pge_OverrideHandler(own, ownSlot, &handler, slot);
    return pge_DispatchMessage(window, message, wParam, lParam, page, handlerKind, handler);
}

LPARAM bas_DialogSession(LPARAM lParam, DLGPROC procedure)
{
    // The same procedure can serve as a property sheet page, where lParam points to the page
    // record and the session is in its lParam, or as a plain dialog, where lParam is the session
    // itself. A non-null lParam must point to readable memory, because its first field is read
    // before it is known which of the two it is.
    const PROPSHEETPAGEW *page = reinterpret_cast<const PROPSHEETPAGEW *>(lParam);
    // A session is never taken for a page record: the record names this very procedure.
    if (page && page->dwSize == sizeof(PROPSHEETPAGEW) && page->pfnDlgProc == procedure)
        return page->lParam;
    return lParam;
}

INT_PTR bas_RunDefault(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                       const void *kindData)
{
    // The context's default handler comes first, then the one of the row's control kind. With
    // neither, or with no row to take the kind from, the answer is 0. The row handlers of this tab
    // go through here once their own part is done, or before it where they need the default's
    // result.
    RowHandler fallback = pge_GetDefaultHandler(context);
    if (!fallback && row)
        fallback = ctl_GetKindHandler((WORD)row->kind);
    return fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
}

namespace {

// ---- kind data of the rows ----

// The zoom percentage and the copies: numbers of digits only. The copies'
// length follows the model's most copies on each sheet (bas_CopiesEditHandler).
const EditSpec kZoomEdit = {UUT_EDIT_NUMERIC, 3, &bas_DigitFilter, &bas_NoDecimals, 0xFF};
// An edit row's kind data is the address of a pointer to the rule, not of the rule itself. This
// extra step is what lets bas_CopiesEditHandler hand over a rule of its own for a single call.
const EditSpec *const kZoomEditPointer = &kZoomEdit;
// The length 4 applies when the model's range cannot be read; otherwise it is replaced for the
// call.
const EditSpec kCopiesEdit = {UUT_EDIT_NUMERIC, 4, &bas_DigitFilter, &bas_NoDecimals, 0xFF};
const EditSpec *const kCopiesEditPointer = &kCopiesEdit;

const DWORD kOrientationIds[] = {3836, 3837};
// Both orientation rows, 3836 and 3837, use this one record and the same item, so the two buttons
// act as one setting. The count must match the id list.
const RadioSpec kOrientationRadios = {2, kOrientationIds};

// Sub-dialogs of the Basic tab's buttons.
const SubDialogDescriptor kLayoutDialog = {529, bas_LayoutDlgProc, BAS_PAGE_LAYOUT, PGE_NONE,
                                           (WORD)BAS_ITEM_LAYOUT_BUTTON};
// The pseudo item is stored as a signed 16-bit number here and as a WORD in the rows: 0x901b is
// 36891 and becomes -28645, with the same 16 bits. The cast is required, because a braced
// initialiser does not accept the narrowing.
const SubDialogSpec kLayoutSpec = {&kLayoutDialog, 1, (SHORT)BAS_ITEM_LAYOUT_BUTTON};
const ButtonAction kLayoutAction = {CTL_ACTION_SUB_DIALOG, &kLayoutSpec};

// The favourites dialogs.
const SubDialogDescriptor kAddFavouriteDialog = {FAV_TEMPLATE_ADD, fav_AddFavoriteDlgProc, FAV_PAGE_ADD, PGE_NONE, 0};
const SubDialogSpec kAddFavouriteSpec = {&kAddFavouriteDialog, 0, 0};
const ButtonAction kAddFavouriteAction = {CTL_ACTION_SUB_DIALOG, &kAddFavouriteSpec};
const SubDialogDescriptor kEditFavouritesDialog = {FAV_TEMPLATE_EDIT, fav_EditFavoritesDlgProc, FAV_PAGE_EDIT,
                                                   PGE_NONE, 0};
const SubDialogSpec kEditFavouritesSpec = {&kEditFavouritesDialog, 0, 0};
const ButtonAction kEditFavouritesAction = {CTL_ACTION_SUB_DIALOG, &kEditFavouritesSpec};

// The paper dialogs of the nested sheet: binding, paper options and paper
// margins.
const SubDialogDescriptor kPaperTabs[] = {
    {PAP_TEMPLATE_BINDING, pap_CustomSizeDlgProc, PAP_PAGE_BINDING, PGE_NONE, 0},
    {PAP_TEMPLATE_PAPER_OPTIONS, pap_Page29DlgProc, PAP_PAGE_PAPER_OPTIONS, PGE_NONE, 0},
    {2440, pap_PaperMarginDlgProc, 28, PGE_NONE, 0},
};
// The 3 is the number of entries in kPaperTabs and must change with it.
const NestedSheetSpec kPaperSheet = {kPaperTabs, 3, PGE_NONE, 0, 0, PGE_NONE, (SHORT)BAS_ITEM_PAPER_BUTTON};
const ButtonAction kPaperAction = {CTL_ACTION_NESTED_SHEET, &kPaperSheet};

const ButtonAction kDefaultsAction = {CTL_ACTION_DEFAULTS, nullptr};
// Used by the web page button, whose work is done by its row handler after the default handler has
// found nothing to do.
const ButtonAction kNoAction = {CTL_ACTION_NOTHING, nullptr};

// The job-type button's five rows, by job type: none for a normal job, else
// the dialog of the type after a re-check of the button's pseudo item.
const SubDialogDescriptor kSecurePrintDialog = {533, bas_SecurePrintDlgProc, BAS_PAGE_SECURE_PRINT, PGE_NONE, 0};
const SubDialogDescriptor kSamplePrintDialog = {3340, bas_SamplePrintDlgProc, BAS_PAGE_SAMPLE_PRINT, PGE_NONE, 0};
const SubDialogDescriptor kBoxPrintDialog = {3400, bas_BoxPrintDlgProc, BAS_PAGE_BOX_PRINT, PGE_NONE, 0};
const SubDialogDescriptor kDelayedPrintDialog = {3377, bas_DelayedPrintDlgProc, BAS_PAGE_DELAYED_PRINT, PGE_NONE,
                                                 0};
// The index is the job type, so the empty entry 0 has to stay, and the order is secure, sample,
// box, delayed. Box is 3 and delayed is 4, although their page numbers 44 and 43 run the other
// way.
const SubDialogSpec kJobTypeSpecs[BAS_JOB_TYPES] = {
    {nullptr, 0, 0},
    {&kSecurePrintDialog, 1, (SHORT)BAS_ITEM_JOB_TYPE_BUTTON},
    {&kSamplePrintDialog, 1, (SHORT)BAS_ITEM_JOB_TYPE_BUTTON},
    {&kBoxPrintDialog, 1, (SHORT)BAS_ITEM_JOB_TYPE_BUTTON},
    {&kDelayedPrintDialog, 1, (SHORT)BAS_ITEM_JOB_TYPE_BUTTON},
};
const ButtonAction kJobTypeActions[BAS_JOB_TYPES] = {
    {CTL_ACTION_NOTHING, nullptr},
    {CTL_ACTION_SUB_DIALOG, &kJobTypeSpecs[1]},
    {CTL_ACTION_SUB_DIALOG, &kJobTypeSpecs[2]},
    {CTL_ACTION_SUB_DIALOG, &kJobTypeSpecs[3]},
    {CTL_ACTION_SUB_DIALOG, &kJobTypeSpecs[4]},
};
const RowItem kJobTypeButtonItem[] = {{(WORD)BAS_ITEM_JOB_TYPE_BUTTON, 3}};
// The rows differ in their action alone, and bas_OpenJobTypeDialog picks one by job type. For type
// 3 the path is kJobTypeRows[3], kJobTypeActions[3], kJobTypeSpecs[3] and kBoxPrintDialog with
// template 3400. These tables must keep the same order. The handler column is null, so the rows do
// not lead back into bas_OpenJobTypeDialog.
const ControlRow kJobTypeRows[BAS_JOB_TYPES] = {
    {BAS_ID_JOB_TYPE_BUTTON, 1, kJobTypeButtonItem, PGE_KIND_BUTTON, nullptr, &kJobTypeActions[0], 3833, 9125,
     &bas_LabelFollows},
    {BAS_ID_JOB_TYPE_BUTTON, 1, kJobTypeButtonItem, PGE_KIND_BUTTON, nullptr, &kJobTypeActions[1], 3833, 9125,
     &bas_LabelFollows},
    {BAS_ID_JOB_TYPE_BUTTON, 1, kJobTypeButtonItem, PGE_KIND_BUTTON, nullptr, &kJobTypeActions[2], 3833, 9125,
     &bas_LabelFollows},
    {BAS_ID_JOB_TYPE_BUTTON, 1, kJobTypeButtonItem, PGE_KIND_BUTTON, nullptr, &kJobTypeActions[3], 3833, 9125,
     &bas_LabelFollows},
    {BAS_ID_JOB_TYPE_BUTTON, 1, kJobTypeButtonItem, PGE_KIND_BUTTON, nullptr, &kJobTypeActions[4], 3833, 9125,
     &bas_LabelFollows},
};

// ---- the rows ----

#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kManualZoom, {ITEM_SCALING_ON, 3});
// Three rows share this item: the edit 1010 and the texts 1177 and 1185. The copies item below is
// shared in the same way by the edit 1011 and the spin control 1029.
ITEMS(kZoom, {ITEM_SCALING, 3});
ITEMS(kCopies, {ITEM_DM_COPIES, 3});
ITEMS(kPaper, {ITEM_DM_PAPER_SIZE, 3});
ITEMS(kOrientation, {ITEM_DM_ORIENTATION, 3});
ITEMS(kOutputPaper, {ITEM_OUTPUT_PAPER, 3});
ITEMS(kPagesPerSheet, {ITEM_PAGES_PER_SHEET, 3});
ITEMS(kPageOrder, {ITEM_PAGE_ORDER, 3});
ITEMS(kPageFrames, {ITEM_PAGE_FRAMES, 3});
ITEMS(kDuplex, {ITEM_DM_DUPLEX, 3});
ITEMS(kLayoutButton, {(WORD)BAS_ITEM_LAYOUT_BUTTON, 3});
ITEMS(kColourMode, {ITEM_COLOR_MODE, 3});
ITEMS(kJobType, {ITEM_JOB_TYPE, 3});
ITEMS(kPaperButton, {(WORD)BAS_ITEM_PAPER_BUTTON, 3});
ITEMS(kWebButton, {(WORD)BAS_ITEM_WEB_BUTTON, 3});
#undef ITEMS

// Works on true arrays only; given a pointer it would compile and yield a wrong count.
#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))

// The fixed bitmaps of the picture controls 1105, 1761 and 1762 (kind data:
// their bitmap resource ids).
const INT kBitmap1105 = 1105;
const INT kBitmap1761 = 1761;
const INT kBitmap1762 = 1762;
// Each row ties a control to its items, control kind, optional own handler and kind data, and the
// kind data must have the form which that kind and handler expect. Where the handler is null, the
// kind's default does the work. The job-type button starts with the action that does nothing, and
// the real one is chosen at the click. Rows marked bas_KeepOnReadOnly lead to dialogs, pictures or
// the web page rather than changing a setting directly.
const ControlRow kBasicRows[] = {
    {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_NONE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1184, N(kManualZoom), kManualZoom, PGE_KIND_CHECK, nullptr, nullptr, 1184, 9110, nullptr},
    {BAS_ID_ZOOM, N(kZoom), kZoom, PGE_KIND_EDIT, bas_ZoomEditHandler, &kZoomEditPointer, PGE_NONE, PGE_NONE,
     nullptr},
    {1177, N(kZoom), kZoom, PGE_KIND_TEXT, nullptr, &bas_StateText, 1177, 9111, nullptr},
    {1185, N(kZoom), kZoom, PGE_KIND_TEXT, nullptr, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
    {1011, N(kCopies), kCopies, PGE_KIND_EDIT, bas_CopiesEditHandler, &kCopiesEditPointer, 1327, 9112, nullptr},
    {1029, N(kCopies), kCopies, PGE_KIND_UPDOWN, nullptr, &bas_PlainSpin, PGE_NONE, PGE_NONE, nullptr},
    {1006, N(kPaper), kPaper, PGE_KIND_COMBO, bas_PaperListHandler, &bas_PlainCombo, 1174, 9113, nullptr},
    {3836, N(kOrientation), kOrientation, PGE_KIND_RADIO, nullptr, &kOrientationRadios, PGE_NONE, PGE_NONE, nullptr},
    {3837, N(kOrientation), kOrientation, PGE_KIND_RADIO, nullptr, &kOrientationRadios, PGE_NONE, PGE_NONE, nullptr},
    {1008, N(kOutputPaper), kOutputPaper, PGE_KIND_COMBO, bas_PaperListHandler, &bas_PlainCombo, 1175, 9114,
     nullptr},
    {1351, N(kPagesPerSheet), kPagesPerSheet, PGE_KIND_COMBO, nullptr, &pic_PagesPerSheetCombo, 1350, 9115, nullptr},
    {1007, N(kPageOrder), kPageOrder, PGE_KIND_COMBO, bas_CheckOptionsHandler, &pic_PageOrderCombo, 1176, 9116, nullptr},
    {3834, N(kPageFrames), kPageFrames, PGE_KIND_CHECK, nullptr, nullptr, 3834, 9282, nullptr},
    {1012, N(kDuplex), kDuplex, PGE_KIND_COMBO, nullptr, &pic_DuplexCombo, 1179, 9118, nullptr},
    {1352, N(kLayoutButton), kLayoutButton, PGE_KIND_BUTTON, nullptr, &kLayoutAction, 1352, 9120,
     &bas_KeepOnReadOnly},
    {1187, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, &bas_KeepOnReadOnly},
    {1186, 0, nullptr, PGE_KIND_NONE, sum_IconsItemHandler, nullptr, PGE_NONE, PGE_NONE, &bas_KeepOnReadOnly},
    {PGE_PAGE_CONTROL, BAS_SUMMARY_ITEMS, bas_SummaryItems, PGE_KIND_NONE, nullptr, nullptr, PGE_NONE, PGE_NONE,
     nullptr},
    {1615, N(kColourMode), kColourMode, PGE_KIND_COMBO, nullptr, &pic_ColourModeCombo, 1616, 9121, nullptr},
    {1013, 0, nullptr, PGE_KIND_COMBO, fav_FavoritesBoxHandler, &bas_PlainCombo, PGE_NONE, PGE_NONE, nullptr},
    {1355, 0, nullptr, PGE_KIND_BUTTON, fav_AddButtonHandler, &kAddFavouriteAction, PGE_NONE, PGE_NONE, nullptr},
    {1356, 0, nullptr, PGE_KIND_BUTTON, fav_EditButtonHandler, &kEditFavouritesAction, PGE_NONE, PGE_NONE,
     &bas_KeepOnReadOnly},
    {1105, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, &kBitmap1105, PGE_NONE, PGE_NONE, nullptr},
    {1761, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, &kBitmap1761, PGE_NONE, PGE_NONE, nullptr},
    {1762, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, &kBitmap1762, PGE_NONE, PGE_NONE, nullptr},
    {1699, N(kJobType), kJobType, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1698, 9123, nullptr},
    {1354, N(kPaperButton), kPaperButton, PGE_KIND_BUTTON, nullptr, &kPaperAction, 1354, 9124, &bas_KeepOnReadOnly},
    {3831, N(kWebButton), kWebButton, PGE_KIND_BUTTON, bas_PrinterWebPageButton, &kNoAction, PGE_NONE, PGE_NONE,
     &bas_KeepOnReadOnly},
    {3838, 0, nullptr, PGE_KIND_TEXT, ctl_SummaryTextHandler, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
    {BAS_ID_JOB_TYPE_BUTTON, N(kJobTypeButtonItem), kJobTypeButtonItem, PGE_KIND_BUTTON, bas_OpenJobTypeDialog,
     &kJobTypeActions[0], 3833, 9125, &bas_LabelFollows},
    {1090, 0, nullptr, PGE_KIND_BUTTON, bas_RestoreDefaultsButton, &kDefaultsAction, PGE_NONE, PGE_NONE, nullptr},
};
static_assert(N(kBasicRows) == 32, "the Basic tab's rows as its page table entry counts them");

// Pairs of control id and help id, closed by 0, 0. Controls that belong together share a help id:
// the copies label 1327, its edit 1011 and its spin control 1029 all lead to 1020.
const INT kBasicHelp[] = {
    1186,  1000,  1187,  1010,  1327,  1020,  1011,  1020,  1029, 1020,  1174, 1030,  1006, 1030,  1175,  1040,
    1008,  1040,  1184,  1050,  1177,  1060,  1010,  1065,  1185, 1065,  1179, 1100,  1012, 1100,  1350,  1080,
    1351,  1080,  1176,  1195,  1007,  1195,  1352,  1095,  1698, 10090, 1699, 10090, 3833, 10100, 3831,  10110,
    1354,  10120, 1615,  10020, 1616,  10020, 1090,  1190,  1013, 10050, 1716, 10050, 1355, 10060, 1356,  10070,
    3835,  10140, 3836,  10150, 3837,  10160, 3838,  10130, 3834, 10170, 1092, 1520,  1091, 1530,  1341,  7777,
    0,     0,
};
// Control 3835 has a help entry but no row in kBasicRows. The list carries no count, so PGE_NONE
// must end it.
const INT kBasicExtras[] = {3835, PGE_NONE};

// The digits of a positive number (999 has 3).
DWORD DecimalDigits(INT value)
{
    // Starting at 1 gives one digit for values below 10, zero included. For 9999 the loop passes
    // 999, 99 and 9 and ends with 4.
    DWORD digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

PageDescriptor bas_BasicPage = {kBasicRows, (WORD)N(kBasicRows), 9999, kBasicHelp, kBasicExtras, 0};

// ---- procedure and slot handlers ----

INT_PTR CALLBACK bas_BasicPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The right-to-left layout is applied to the window before the dispatch below lets the engine
    // initialise the page.
    if (message == WM_INITDIALOG && uut_IsRtlUiLanguage())
        uut_ApplyRtlLayout(window);
    // For messages other than WM_INITDIALOG the activation handler is offered with slot 2,
    // whatever the message is. The slot number therefore has to be right: it is what separates
    // PSN_SETACTIVE from the messages that stay with the engine's handlers.
    SlotHandler own = message == WM_INITDIALOG ? bas_InitPageWithPrinterTips : bas_ActivatePageWithPrinterTips;
    return bas_RunProcedure(window, message, wParam, lParam, BAS_PAGE_BASIC, PGE_HANDLER_PAGE, own,
                            message == WM_INITDIALOG ? 1 : 2);
}

INT_PTR bas_InitPageWithPrinterTips(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page,
                                    PageCall *call)
{
    if (message != WM_INITDIALOG)
        return 1;
    // The engine initialises the page before the tools are added. Its answer is returned
    // unchanged, because for WM_INITDIALOG it decides whether Windows sets the initial focus;
    // failing to create the tools does not alter it.
    INT_PTR answer = pge_OnInitPage(window, message, wParam, lParam, page, call);
    if (pcq_EnsurePrinterTips(window))
        pcq_AddPrinterTips(window);
    return answer;
}

INT_PTR bas_ActivatePageWithPrinterTips(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page,
                                        PageCall *call)
{
    // The cast alone reads nothing. The fields are read after the message is known to be
    // WM_NOTIFY, since for other messages lParam need not be a pointer to a header.
    const NMHDR *header = reinterpret_cast<const NMHDR *>(lParam);
    if (message != WM_NOTIFY || !header || header->code != (UINT)PSN_SETACTIVE)
        return 1;
    pcq_UpdatePrinterTips(call ? call->context : nullptr, window);
    return pge_OnSetActive(window, message, wParam, lParam, page, call);
}

// ---- zoom ----

INT bas_SyncZoom(MessageContext *context, UINT message, const ControlRow *row)
{
    // Two cases are kept apart here. With manual zoom on, the number belongs to the user and is
    // set to 100 once, at the moment of switching on. With manual zoom off, the number follows the
    // fit computed from the settings and is applied like a user's choice. A result of 0 makes
    // bas_ZoomEditHandler stop before the default handler.
    HWND page = pge_GetContextWindow(context);
    ValueRecord *current = pge_GetCurrentValue(page, row);
    ValueSlot manual = {};
    SHORT state = 0;
    if (!current || !pge_GetCurrentOptionList(page, row) || !uut_ReadPageSetting(context, ITEM_SCALING_ON, &manual) ||
        !ctl_UpdateControlState(page, row, &state))
        return 0;
    if (itm_ReadIntValue(ITEM_TYPE_FLAG, &manual) != 0) {
        // Only the refresh right after the user switched manual zoom on.
        if (message != PGE_MSG_REFRESH || !pge_IsIdChanged(context, ITEM_SCALING_ON))
            return 1;
        // On other passes the user's number is left alone: someone who typed 85 keeps 85 when the
        // page is merely shown again.
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        if (!pge_GetSettingsPair(context, &document, &device))
            return 0;
        SetFocus(ctl_GetRowControl(context, row));
        ValueSlot hundred = {};
        ctl_PutNumber(ITEM_TYPE_SHORT, 100, &hundred);
        if (itm_SetValue(ITEM_SCALING, document, device, current->type, 2, &hundred) != ITM_STATUS_OK)
            return 0;
        // The settings and the page's current value record are separate, so the 100 is written to
        // both. Otherwise the handler that runs next would find the old number in the record.
        ctl_PutNumber(current->type, 100, &current->value);
        return 1;
    }
    // In other control states the fit is not computed and the old value stays, which counts as
    // success.
    if (state != PGE_STATE_SELECTABLE && state != CTL_STATE_READ_ONLY)
        return 1;
    INT percent = 0;
    if (!ctl_GetZoomPercent(context, &percent))
        return 0;
    ValueSlot computed = {};
    ctl_PutNumber(current->type, percent, &computed);
    WORD *changed = nullptr;
    INT answer = pge_ApplyUserChoice(context, row, current, &computed, &changed);
    // The list of changed ids belongs to this function once the call returns. It is freed before
    // the answer is tested, so the failure path releases it too.
    pge_FreeMemory(changed);
    if (answer == PGE_CHOICE_FAILED)
        return 0;
    ctl_PutNumber(current->type, percent, &current->value);
    return 1;
}

namespace {
// The page whose zoom edit lost the focus and awaits its leave check.
thread_local HWND g_zoomLeavePending = nullptr;
}  // namespace

INT_PTR bas_ZoomEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData)
{
    // The value is brought up to date before the default handler runs, so that the default handler
    // shows the new number. The rest of the function decides whether the user has just left the
    // edit, and if so has the zoom checked against the poster paper. Three events can lead there:
    // the loss of focus, the message posted after it, and the page being left.
    if (ctl_IsShowPass(message, lParam) && !bas_SyncZoom(context, message, row))
        return 0;
    HWND page = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(page);
    HWND edit = ctl_GetRowControl(context, row);
    // Without a sheet the handler counts as guarded. The three places that set check all require
    // it not to be, so the sheet can be used without a further null test below.
    bool check = false, guarded = !sheet || sheet->choiceGuard;
    INT_PTR answer = 0;
    HWND manual = GetDlgItem(page, BAS_ID_MANUAL_ZOOM);
    if (message == WM_COMMAND && HIWORD(wParam) == BAS_ZOOM_LEFT) {
        // The focus has moved by now: the check is made unless it went to 1184.
        check = !guarded && g_zoomLeavePending == page && GetFocus() != manual;
        // The mark is cleared even when the check was skipped, so one loss of focus leads to one
        // check at most. A mark set by another page is left as it is.
        if (g_zoomLeavePending == page)
            g_zoomLeavePending = nullptr;
    } else {
        // Leaving the page cannot wait for a posted message, so a pending check is made now.
        // Clearing the mark keeps the message still in the queue from causing a second check. The
        // focus is looked at before the default handler runs, as that handler may move it.
        if (!guarded && ctl_NotifyCode(message, lParam) == (UINT)PSN_KILLACTIVE) {
            check = (edit && GetFocus() == edit) || g_zoomLeavePending == page;
            g_zoomLeavePending = g_zoomLeavePending == page ? nullptr : g_zoomLeavePending;
        }
        answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
        if (!guarded && message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
            if (GetFocus() != edit) {
                // Moving to the manual zoom box skips the check, because a click there decides
                // whether this number stays the user's or is computed anew.
                check = GetFocus() != manual;
            } else {
                // The edit keeps the focus while told of its loss: the check waits until the focus has moved.
                g_zoomLeavePending = page;
                // The message carries the edit's own id, so it comes back to this row, and its
                // code tells it from a real edit notification. With id 1010 and code 0x7001,
                // wParam is 0x700103F2.
                PostMessageW(page, WM_COMMAND, MAKEWPARAM(BAS_ID_ZOOM, BAS_ZOOM_LEFT), (LPARAM)edit);
            }
        }
    }
    if (!check)
        return answer;
    // The value is read from the settings after the default handler has run, so the check sees
    // what that handler stored. If something cannot be read, the check is left out and the answer
    // stays the default handler's.
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    const ValueRecord *current = pge_GetCurrentValue(page, row);
    ValueSlot value = {};
    if (!current || !pge_GetSettingsPair(context, &document, &device) ||
        !uut_ReadPageSetting(context, current->item, &value))
        return answer;
    // Anything in the confirmation that moves the focus sends this edit new notifications, which
    // would start the check again inside itself. The guard blocks that and must be taken off
    // afterwards, so no return may be put between the two lines.
    sheet->choiceGuard = 1;
    ConstraintContext constraints = {pge_GetModelData(context), document, device};
    // The change and the constraints point to local variables and hold for this call alone.
    FeatureChange change = {current->item, current->type, &value};
    cst_ConfirmPosterPaper(page, &constraints, &change);
    sheet->choiceGuard = 0;
    return answer;
}

// ---- copies, paper lists, page order ----

INT_PTR bas_CopiesEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    // The length is this sheet's own: the shared record stays as it is, so
    // that sheets of models with 999 and 9999 copies open side by side.
    const EditSpec *shared = ctl_GetRowEditSpec(kindData);
    INT minimum = 0, maximum = 0;
    // Without a rule, a readable range or a positive maximum the shared record is used as it
    // stands, with its length of 4.
    if (!shared || !pge_GetNumericRange(context, row, &minimum, &maximum) || maximum <= 0)
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    // A maximum of 999 gives a length of 3, one of 9999 gives 4. The copy and the pointer to it
    // live on the stack, so they are valid only until the default handler returns.
    EditSpec own = *shared;
    own.maxLength = DecimalDigits(maximum);
    const EditSpec *ownPointer = &own;
    return bas_RunDefault(context, message, wParam, lParam, row, &ownPointer);
}

INT_PTR bas_PaperListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    if (ctl_NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE && row && row->itemCount > 0) {
        // A list this row alone holds is built again: the user's papers may have changed.
        HWND page = pge_GetContextWindow(context);
        WORD item = row->items[0].item;
        OptionList *list = nullptr;
        // The release has to come before the acquire, since the old list would otherwise still be
        // held and be found again. The new hold replaces the one given up here, so the page's
        // count stays balanced.
        pge_ReleaseOptionList(page, item);
        // The list pointer itself is not needed here; the call is made for the hold it gives the
        // page. On failure the default handler is not run, because there is no list to fill the
        // control from.
        if (pge_AcquireOptionList(page, utl_ResourceModule(), pge_GetModelData(context), item, 0, nullptr, &list) ==
            -1)
            return 0;
    }
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR bas_CheckOptionsHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData)
{
    // The options are checked before the default handler runs, so that it works with the new
    // result of the check in the same refresh.
    if (message == PGE_MSG_REFRESH)
        ctl_CheckAllOptions(context, row);
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

// ---- buttons ----

INT_PTR bas_OpenJobTypeDialog(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    // Messages other than a click keep the row they came with, whose action does nothing.
    const ControlRow *chosen = row;
    const void *data = kindData;
    if (message == WM_COMMAND) {
        ValueSlot type = {};
        if (!uut_ReadPageSetting(context, ITEM_JOB_TYPE, &type))
            return 0;
        INT job = itm_ReadIntValue(ITEM_TYPE_BYTE, &type);
        // The job type is used as an index below, so a value outside 0 to 4 ends the click without
        // a dialog.
        if (job < BAS_JOB_NORMAL || job >= BAS_JOB_TYPES)
            return 0;
        chosen = &kJobTypeRows[job];
        // The click's kind data has to come from the chosen row, since it holds the action.
        // Passing the original data would run the action that does nothing.
        data = chosen->kindData;
    } else if (message == PGE_MSG_REFRESH && pge_IsIdChanged(context, ITEM_JOB_TYPE)) {
        SheetState *sheet = pge_GetSheetState(pge_GetContextWindow(context));
        // The click is posted, not sent, so the dialog opens after the current refresh has
        // finished. It then returns through the branch above, which reads the job type anew:
        // choosing type 2 leads to the sample print dialog, while type 0 ends in the action that
        // does nothing.
        if (uut_HasModelOption(sheet, BAS_OPTION_OPEN_JOB_DIALOG))
            PostMessageW(pge_GetContextWindow(context), WM_COMMAND, MAKEWPARAM(BAS_ID_JOB_TYPE_BUTTON, BN_CLICKED),
                         (LPARAM)GetDlgItem(pge_GetContextWindow(context), BAS_ID_JOB_TYPE_BUTTON));
    }
    return bas_RunDefault(context, message, wParam, lParam, chosen, data);
}

namespace {

// 1 when the item holds its model default, 0 when not or the model gives it
// none; -1 when either cannot be read.
INT HoldsDefault(MessageContext *context, WORD item)
{
    ValueSlot current = {}, fallback = {};
    WORD type = 0;
    DWORD size = 0;
    if (!uut_ReadPageSetting(context, item, &current))
        return -1;
    INT found = itm_GetItemDefault(pge_GetModelData(context), item, &type, &size, &fallback);
    // The result 2 means that the model has no default for the item, which is an answer and not an
    // error.
    if (found == 2)
        return 0;
    if (found != 1)
        return -1;
    // Both values are read with the type the default reports. The default is released after the
    // comparison, and only on this path, where one was delivered.
    INT same = itm_ReadIntValue(type, &current) == itm_ReadIntValue(type, &fallback) ? 1 : 0;
    itm_FreeItemDefault(item, &fallback, type);
    return same;
}

// Writes the item's default into the context's settings; 1 or 0.
INT RestoreDefault(MessageContext *context, WORD item)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    // The settings pair must be there before the default is applied; if it is not, the second call
    // is skipped and the result is 0.
    return pge_GetSettingsPair(context, &document, &device) &&
           itm_ApplyItemDefault(pge_GetModelData(context), document, item, device) == 1;
}

}  // namespace

// The result has three values, so it must not be tested as a plain truth value: -1, a failed read,
// would count as yes.
INT bas_HoldsDefault(MessageContext *context, WORD item)
{
    return HoldsDefault(context, item);
}

INT bas_RestoreDefault(MessageContext *context, WORD item)
{
    return RestoreDefault(context, item);
}

INT bas_AlignColourDefaults(MessageContext *context)
{
    // Settings that follow others: aligned with their defaults once the page's are back.
    INT same = HoldsDefault(context, ITEM_COLOR_SETTING);
    // The linked setting is reset only when the colour setting itself is at its default. With a
    // result of 0 it keeps its value, and with -1 the function gives up.
    if (same < 0 || (same == 1 && !RestoreDefault(context, ITEM_COLOR_SETTING_LINKED)))
        return 0;
    ValueSlot mode = {}, request = {};
    if (!uut_ReadPageSetting(context, ITEM_COLOR_MODE, &mode) ||
        !uut_ReadPageSetting(context, ITEM_MONOCHROME_REQUEST, &request))
        return 0;
    // There is something to do only when the colour mode is not 1 and the monochrome request is 1;
    // then the request and the colour item both go back to their defaults. With mode 1, or with a
    // request of 0, the result is 1 and nothing is written.
    return itm_ReadIntValue(ITEM_TYPE_BYTE, &mode) == 1 || itm_ReadIntValue(ITEM_TYPE_BYTE, &request) != 1 ||
           (RestoreDefault(context, ITEM_MONOCHROME_REQUEST) && RestoreDefault(context, ITEM_DM_COLOR));
}

INT_PTR bas_RestoreDefaultsButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData)
{
    // The default handler carries out the reset first. The steps below build on the restored
    // values, so they run only for a click whose action reports that it was done.
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (message != WM_COMMAND || pge_GetActionResult(context) != CTL_RESULT_DONE)
        return answer;
    // From here on a failure is answered with 1 instead of the default handler's answer.
    if (!bas_AlignColourDefaults(context))
        return 1;
    ValueSlot feed = {}, fallback = {};
    WORD type = 0;
    DWORD size = 0;
    if (!uut_ReadPageSetting(context, ITEM_FEED_EDGE, &feed))
        return 1;
    INT found = itm_GetItemDefault(pge_GetModelData(context), ITEM_FEED_EDGE, &type, &size, &fallback);
    // A model without a default for the feed edge leaves nothing to align, so the click counts as
    // successful.
    if (found == 2)
        return answer;
    if (found != 1)
        return 1;
    // Only the low byte counts: 0x0101 and 0x0001 are taken as equal, and the feed edge is then
    // not written.
    bool differs = (itm_ReadIntValue(type, &feed) & 0xFF) != (itm_ReadIntValue(type, &fallback) & 0xFF);
    // The value is released before the restore, which fetches the default for itself, so both
    // outcomes of the comparison release it.
    itm_FreeItemDefault(ITEM_FEED_EDGE, &fallback, type);
    if (differs && !RestoreDefault(context, ITEM_FEED_EDGE))
        return 1;
    return answer;
}

INT_PTR bas_PrinterWebPageButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData)
{
    // The default handler runs for each message, but the button's action does nothing, so opening
    // the page is left to the call below.
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (message != WM_COMMAND)
        return answer;
    // The result is turned round: 0 stands for a page that was opened, 1 for a failure.
    return pcq_OpenStatusOrWebPage(context) ? 0 : 1;
}
