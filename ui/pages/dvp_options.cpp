// The device options tab: the printer's installed options, its trays with
// the paper and media each holds, the custom media names, and the button
// that asks the printer for all of them.
#include "pages/dvp_pages.h"
#include "pages/bas_rows.h"
#include "pages/pcq.h"
#include "pages/pic.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_edit.h"
#include "controls/ctl_helpers.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"
#include "uut.h"

#include "itm.h"
#include "itm_ids.h"
#include "utl.h"

#include <prsht.h>

// The custom media table: media values 13 to 17 hold their names in the items 6401 to 6405.
INT dvp_CustomMediaItem(INT value, WORD *item)
{
    if (value < DVP_FIRST_CUSTOM_MEDIA || value > DVP_LAST_CUSTOM_MEDIA)
        return 0;
    // A null item is accepted, so a caller may ask only whether the value is custom. Value 15
    // gives 6401 + 15 - 13 = 6403.
    if (item)
        *item = static_cast<WORD>(DVP_FIRST_CUSTOM_MEDIA_ITEM + value - DVP_FIRST_CUSTOM_MEDIA);
    return 1;
}

// One argument n offsets three parallel runs of items, so width, height and name of a row stay in
// step. The paper code is given by hand because the codes jump from 266 to 287 between rows 4 and
// 5.
#define PAPER(n, code) {code, (WORD)(ITEM_USER_PAPER_WIDTH + n), (WORD)(ITEM_USER_PAPER_HEIGHT + n), \
                        (WORD)(ITEM_USER_PAPER_NAME + n)}
// The position in this table is the paper's index: dvp_GetUserPaper takes it one-based, so moving
// a row renumbers the papers for its callers.
const UserPaperRow UserPaperTable[DVP_USER_PAPERS] = {
    PAPER(0, 262),  PAPER(1, 263),  PAPER(2, 264),  PAPER(3, 265),  PAPER(4, 266),
    PAPER(5, 287),  PAPER(6, 288),  PAPER(7, 289),  PAPER(8, 290),  PAPER(9, 291),
    PAPER(10, 292), PAPER(11, 293), PAPER(12, 294), PAPER(13, 295), PAPER(14, 296),
    PAPER(15, 297), PAPER(16, 298), PAPER(17, 299), PAPER(18, 300), PAPER(19, 301),
};
#undef PAPER

// Works in two modes chosen by the incoming *index: 0 asks for the number of papers, anything else
// reads one paper through its three items in the settings.
INT dvp_GetUserPaper(WORD *index, DeviceSettings *device, WORD *paperCode, WORD *width, WORD *height,
                     const WCHAR **name)
{
    if (!index)
        return 0;
    if (*index == 0) {
        // The count mode refuses any output pointer, so a caller that forgot to set the index gets
        // 0 instead of unfilled outputs. The device is not looked at here and may be null.
        if (paperCode || width || height || name)
            return 0;
        *index = DVP_USER_PAPERS;
        return 1;
    }
    // The upper bound is checked before the table is indexed, and zero has already been dealt
    // with, so *index - 1 stays within 0 to 19. Every output is required in this mode, even one
    // the caller does not need.
    if (*index > DVP_USER_PAPERS || !device || !paperCode || !width || !height || !name)
        return 0;
    // The index is one-based: 1 reads the first row with paper code 262, and 20 reads the last
    // with 301.
    const UserPaperRow &row = UserPaperTable[*index - 1];
    WORD type = 0;
    DWORD size = 0;
    ValueSlot w = {}, h = {}, n = {};
    if (itm_GetValue(row.widthItem, nullptr, device, &type, &size, &w) != ITM_STATUS_OK)
        return 0;
    // The number is taken out at once because type and size are shared by the three reads and the
    // next one overwrites them.
    INT widthValue = itm_ReadIntValue(type, &w);
    if (itm_GetValue(row.heightItem, nullptr, device, &type, &size, &h) != ITM_STATUS_OK)
        return 0;
    INT heightValue = itm_ReadIntValue(type, &h);
    // The slot is used as a pointer below, so a name of any other type counts as a failure. The
    // outputs are written only after all three reads succeed, so a failed call leaves them as they
    // were.
    if (itm_GetValue(row.nameItem, nullptr, device, &type, &size, &n) != ITM_STATUS_OK || type != ITEM_TYPE_STRING)
        return 0;
    *paperCode = row.paperCode;
    *width = (WORD)widthValue;
    *height = (WORD)heightValue;
    *name = (const WCHAR *)n.pointer;
    return 1;
}

INT dvp_ListTouchesDeviceItems(const WORD *changed)
{
    struct Range {
        WORD first, last;
    };
    // Both ends of a range belong to it. The three middle ranges are the fifteen-row tray runs
    // that kTrayPapers, kTrayOrientations and kTrayMedia list, so a change to those tables must be
    // followed here.
    static const Range kRanges[] = {
        {4097, 4362}, {6145, 6159}, {6160, 6174}, {6175, 6189}, {6401, 6410},
    };
    // The walk stops at the first zero id, so the list must end with one. The first hit decides:
    // for 5000, 6161, 0 the first id matches nothing and the second falls in 6160 to 6174, which
    // answers 1.
    for (const WORD *id = changed; id && *id; ++id)
        for (const Range &range : kRanges)
            if (*id >= range.first && *id <= range.last)
                return 1;
    return 0;
}

namespace {

// Makes the item the row's current one; 1 when it is among the row's items.
INT SelectRowItem(HWND window, const ControlRow *row, WORD item)
{
    INT index = 0;
    // The engine selects by position, so the item is first turned into its index in this row. An
    // item the row does not list leaves the selection alone and answers 0.
    return pge_FindItemIndex(row, item, &index) && pge_SetCurrentIndex(window, row, index);
}

// The context's value of an item as a number; FALSE when it cannot be read.
BOOL ReadNumber(MessageContext *context, WORD item, INT *number)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    return pge_GetSettingsPair(context, &document, &device) && ctl_ReadItemNumber(document, device, item, number);
}

// Writes a WORD item; 1 when written.
INT WriteWord(MessageContext *context, WORD item, INT number)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    ValueSlot value = {};
    // The number is cut to 16 bits to match the size of 2 and the WORD type passed below.
    value.raw = (WORD)number;
    return pge_GetSettingsPair(context, &document, &device) &&
           itm_SetItemValue(item, document, device, 2, ITEM_TYPE_WORD, &value);
}

// Writes a text item; 1 when written.
INT WriteText(MessageContext *context, WORD item, const WCHAR *text)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    ValueSlot value = {};
    // The slot's pointer is not const, hence the cast. The size goes in as -1 instead of a byte
    // count, as for the other values this page stores without a fixed size.
    value.pointer = const_cast<WCHAR *>(text);
    return pge_GetSettingsPair(context, &document, &device) &&
           itm_SetItemValue(item, document, device, -1, ITEM_TYPE_STRING, &value);
}

// The number of a row's current value; FALSE without one.
BOOL CurrentNumber(HWND window, const ControlRow *row, INT *number)
{
    // A null row is allowed and counts as having no value, so callers can pass on the result of a
    // failed row lookup.
    const ValueRecord *current = row ? pge_GetCurrentValue(window, row) : nullptr;
    WORD item = 0, type = 0;
    DWORD size = 0;
    const ValueSlot *data = nullptr;
    if (!current || !pge_GetValueFields(current, &item, &type, &size, &data) || !data)
        return FALSE;
    *number = itm_ReadIntValue(type, data);
    return TRUE;
}

// The place of each tray combo's item among the five a tray key names.
struct TrayComboRow {
    DWORD controlId;
    // Index into the array that utl_GetModeSettingIds fills for a tray key.
    INT related;
};
const TrayComboRow kTrayCombos[] = {
    {DVP_ID_TRAY_PAPER, 0},
    {DVP_ID_TRAY_ORIENTATION, 1},
    {DVP_ID_TRAY_MEDIA, 2},
};

void ShowControl(HWND window, INT controlId, SHORT state)
{
    // A control that the dialog does not contain is passed over silently.
    if (HWND control = GetDlgItem(window, controlId))
        ctl_ApplyShowState(control, state);
}

} // namespace

// ---- the installed options ----

INT_PTR dvp_OptionValueRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData)
{
    // The option list and this combo share the items of kOptions. The combo is brought to the
    // option chosen in the list before the default handler runs, so that handler already works
    // with the right item.
    if (ctl_IsShowPass(message, lParam))
        pge_SyncRowSelection(pge_GetContextWindow(context), context, row, pge_GetPageIndex(context),
                             DVP_ID_OPTION_LIST);
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

// ---- the trays ----

INT_PTR dvp_TraySelectorRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                   const ControlRow *row, const void *kindData)
{
    // The default handler runs first for every message. The steps below build on its work and are
    // taken only when the page becomes active.
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (ctl_NotifyCode(message, lParam) != (UINT)PSN_SETACTIVE || !row)
        return answer;
    HWND window = pge_GetContextWindow(context);
    SendDlgItemMessageW(window, (INT)row->controlId, LB_SETCURSEL, 0, 0);
    OptionList *list = pge_FindOptionList(context, DVP_ITEM_TRAY_SHOWN);
    if (!list || !list->entries)
        return answer;
    // Each activation starts at the first tray the user may choose.
    for (INT i = 0; i < list->count; ++i) {
        SHORT code = 0;
        INT extra = 0;
        // An option whose state cannot be read is skipped just like a disabled or hidden one. If
        // no entry passes, the stored tray stays as it is and the default's answer is returned.
        if (!pge_GetOptionState(window, DVP_ITEM_TRAY_SHOWN, i, &code, &extra) || code == PGE_STATE_DISABLED ||
            code == PGE_STATE_HIDDEN)
            continue;
        // The tray combos read this item in their own show pass to find which tray to display, so
        // writing it here steers them as well as the list.
        if (!WriteWord(context, DVP_ITEM_TRAY_SHOWN, itm_ReadIntValue(list->valueType, &list->entries[i].value)))
            return answer;
        // The answer is inverted on purpose of the return value: 0 when the reload succeeded and 1
        // when it failed, in place of the default handler's answer.
        return pge_ReloadRowValues(context, row) ? 0 : 1;
    }
    return answer;
}

// Serves the paper, orientation and media combos alike. Each holds one item per tray, fifteen in
// all, and must be pointed at the item of the tray shown before the default handler runs.
INT_PTR dvp_TrayMediaRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData)
{
    HWND window = pge_GetContextWindow(context);
    INT tray = 0;
    WORD related[5] = {};
    if (row && ctl_IsShowPass(message, lParam) && ReadNumber(context, DVP_ITEM_TRAY_SHOWN, &tray) &&
        utl_GetModeSettingIds((WORD)tray, related)) {
        for (const TrayComboRow &combo : kTrayCombos) {
            // Only the entry of the row being handled is used. For the media combo that is
            // related[2], for the paper combo related[0].
            if (combo.controlId != row->controlId)
                continue;
            WORD item = related[combo.related];
            SelectRowItem(window, row, item);
            // Paper size 275 is offered only while the tray already holds it.
            OptionList *list = combo.controlId == DVP_ID_TRAY_PAPER ? pge_FindOptionList(context, item) : nullptr;
            INT held = 0;
            if (list && ReadNumber(context, item, &held)) {
                ValueSlot only = {};
                // The paper size is put into the list's own value type, since the search below
                // compares in that type.
                ctl_PutNumber(list->valueType, DVP_PAPER_ONLY_HELD, &only);
                INT option = pge_FindOptionByValue(list, &only, list->valueType);
                // A negative index means the list has no such size. Otherwise the state is set in
                // both directions, so going from a tray that holds 275 to one that holds 262
                // disables the choice again.
                if (option >= 0)
                    pge_SetOptionState(window, item, option,
                                       held == DVP_PAPER_ONLY_HELD ? (SHORT)PGE_STATE_SELECTABLE
                                                                   : (SHORT)PGE_STATE_DISABLED);
            }
        }
    }
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR dvp_CustomMediaNameRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                      const ControlRow *row, const void *kindData)
{
    HWND window = pge_GetContextWindow(context);
    bool show = row && ctl_IsShowPass(message, lParam);
    // Outside a show pass the media row is not looked up. That leaves media null and custom false,
    // and the handler does no more than the default.
    const ControlRow *media =
        show ? pge_FindRowByControlId(window, pge_GetPageIndex(context), DVP_ID_TRAY_MEDIA) : nullptr;
    INT value = 0;
    WORD nameItem = 0;
    // The tray's media decides which name is edited: media value 14 leads to item 6402, while a
    // value outside 13 to 17 leaves custom false. It reads the media row's current item, which
    // dvp_TrayMediaRowHandler sets to the tray shown.
    bool custom = media && CurrentNumber(window, media, &value) && dvp_CustomMediaItem(value, &nameItem);
    // The selection has to precede the default handler, which then works with the chosen name.
    // DVP_ITEM_NONE is itself listed in kMediaNames, so it can be selected when there is no name
    // to edit.
    if (show)
        SelectRowItem(window, row, custom ? nameItem : (WORD)DVP_ITEM_NONE);
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (!show)
        return answer;
    SHORT code = 0;
    INT extra = 0;
    // The name belongs to the media choice, so the edit and its label disappear together with a
    // hidden media combo. This comes after the default handler so that its own show state does not
    // win.
    if (media && pge_GetControlState(window, media, &code, &extra) && code == PGE_STATE_HIDDEN) {
        ShowControl(window, (INT)row->controlId, PGE_STATE_HIDDEN);
        ShowControl(window, DVP_ID_MEDIA_NAME_LABEL, PGE_STATE_HIDDEN);
        return answer;
    }
    // A read-only sheet keeps the name disabled: nothing typed there could be stored.
    SHORT state = custom && pge_IsEditable(context) ? (SHORT)PGE_STATE_SELECTABLE : (SHORT)PGE_STATE_DISABLED;
    ShowControl(window, (INT)row->controlId, state);
    ShowControl(window, DVP_ID_MEDIA_NAME_LABEL, state);
    // Without a custom media there is no name to show, and the text of the tray shown before would
    // otherwise remain in the disabled edit.
    if (!custom)
        SetDlgItemTextW(window, (INT)row->controlId, TEXT(""));
    return answer;
}

// ---- the query ----

namespace {

// Stores the query's answer: the address, the rules' values as the user's
// choice (the constraints decide which stay), the trays' and other values as
// they are.
void StoreQueryResult(MessageContext *context, const ControlRow *row, const PrinterConfigResult *result)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetSettingsPair(context, &document, &device))
        return;
    // An answer without an address empties the stored one, so the address of an earlier query does
    // not stay beside the new configuration.
    if (result->address)
        itm_SetItemValue(result->address->item, document, device, -1, result->address->type,
                         const_cast<ValueSlot *>(&result->address->value));
    else
        WriteText(context, DVP_ITEM_NETWORK_ADDRESS, TEXT(""));
    for (DWORD i = 0; i < result->targetCount; ++i) {
        const ValueRecord &target = result->targetValues[i];
        // An entry with item 0 is an empty place in the array and is skipped, here and in the
        // direct lists below.
        if (!target.item)
            continue;
        // The user-choice step needs the present value next to the wanted one, so the current
        // record is read first. An item that cannot be read is left out, and the remaining ones
        // still go through.
        ValueRecord current = {target.item, 0, 0, {}};
        if (itm_GetValue(target.item, document, device, &current.type, &current.size, &current.value) !=
            ITM_STATUS_OK)
            continue;
        // Each call may hand back a list of changed items. It is not used here, but it has to be
        // freed on every turn of the loop.
        WORD *changed = nullptr;
        pge_ApplyUserChoice(context, row, &current, &target.value, &changed);
        pge_FreeMemory(changed);
    }
    // These two lists are written straight to the settings, without the user-choice step. Coming
    // last, they overwrite whatever that step may have left in the same items.
    const struct {
        const ValueRecord *values;
        DWORD count;
    } direct[] = {{result->trayValues, result->trayCount}, {result->otherValues, result->otherCount}};
    // Either array may be null, which counts as an empty list.
    for (const auto &list : direct)
        for (DWORD i = 0; list.values && i < list.count; ++i)
            if (list.values[i].item)
                itm_SetItemValue(list.values[i].item, document, device, -1, list.values[i].type,
                                 const_cast<ValueSlot *>(&list.values[i].value));
}

} // namespace

// A click gathers the model name, the port and the twenty user papers, asks the printer, stores
// the answer and then refreshes the page. A step that fails before the storing returns early and
// leaves the settings as they were.
INT_PTR dvp_QueryDeviceButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (message != WM_COMMAND || !row)
        return answer;
    HWND window = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(window);
    DeviceSettings *device = pge_GetDeviceSettings(context);
    // The shown address is cleared before anything can fail, so a query that does not succeed
    // leaves the field blank instead of showing an old address.
    SetDlgItemTextW(window, DVP_ID_ADDRESS, TEXT(""));
    ValueSlot name = {};
    WORD count = 0;
    // With count at 0, dvp_GetUserPaper answers how many papers there are. The upper bound
    // protects the fixed array below.
    if (!sheet || !device || !uut_ReadPageSetting(context, ITEM_MODEL_NAME, &name) || !name.pointer ||
        !dvp_GetUserPaper(&count, device, nullptr, nullptr, nullptr, nullptr) || count > DVP_USER_PAPERS)
        return answer;
    UserPaperEntry papers[DVP_USER_PAPERS] = {};
    for (WORD i = 1; i <= count; ++i) {
        // The function takes the index by pointer, so it gets a copy and the loop counter cannot
        // be changed.
        WORD index = i;
        const WCHAR *paperName = nullptr;
        UserPaperEntry &paper = papers[i - 1];
        // The name is fetched only because the function refuses a null output; the query takes
        // just code and size. One unreadable paper gives up the whole query.
        if (!dvp_GetUserPaper(&index, device, &paper.paperCode, &paper.width, &paper.height, &paperName))
            return answer;
    }
    // Fills the port name in the sheet state, which the query reads in the next step.
    pge_LoadPortName(sheet);
    PrinterConfigResult result = {};
    if (!pcq_QueryPrinterConfig(window, pge_GetModelData(context), sheet->portName, (const WCHAR *)name.pointer,
                                count, papers, &result))
        return answer;
    StoreQueryResult(context, row, &result);
    // The value is used as text only when its type says string and its pointer is set; in any
    // other case the field shows an empty text.
    const WCHAR *address = result.address && result.address->type == ITEM_TYPE_STRING && result.address->value.pointer
                               ? (const WCHAR *)result.address->value.pointer
                               : TEXT("");
    SetDlgItemTextW(window, DVP_ID_ADDRESS, address);
    // The option lists of the tray items are reloaded after the new values are stored and before
    // the page is refreshed, so the refresh works with lists that match the new configuration.
    for (WORD item = ITEM_TRAY_TABLE; item < ITEM_TRAY_TABLE + ITEM_TRAY_TABLE_ROWS; ++item)
        ctl_ReloadItemOptions(window, DVP_PAGE_DEVICE_OPTIONS, item);
    pge_RequestRefresh(context, 1, nullptr, row);
    pge_RefreshPage(context, nullptr);
    pge_SetRefreshFlag(context, 0);
    // The address shown and the records stored above point into the result, so it is released only
    // after their last use.
    pcq_FreeQueryResult(&result);
    return answer;
}

// The message test has to stay first in the condition: lParam is an id list only in a refresh
// message, and reading it as one for another message would follow an arbitrary value.
INT_PTR dvp_NetworkAddressRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                     const ControlRow *row, const void *kindData)
{
    // A change of the configuration by hand clears the address of the last query.
    if (message == PGE_MSG_REFRESH && dvp_ListTouchesDeviceItems(reinterpret_cast<const WORD *>(lParam)) &&
        WriteText(context, DVP_ITEM_NETWORK_ADDRESS, TEXT("")))
        pge_ReloadRowValues(context, row);
    // The default handler runs after the clearing and the reload, so it already meets the empty
    // address.
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR dvp_OptionsResetButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                      const ControlRow *row, const void *kindData)
{
    if (message != WM_COMMAND)
        return 0;
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    // The default handler performs the reset. Unless it reports the reset as done, the tray below
    // is not touched.
    if (pge_GetActionResult(context) != CTL_RESULT_DONE)
        return answer;
    INT option = 0;
    // The option is read after the reset, so the test sees its default value and not the one the
    // user had chosen.
    if (!ReadNumber(context, DVP_ITEM_DEFAULTS_OPTION, &option))
        return 0;
    if (option == 0 && !WriteWord(context, ITEM_PAPER_TRAY, DVP_DEFAULTS_TRAY))
        return 0;
    return answer;
}

// ---- the page ----

namespace {

// Every item listed with O takes part in both the activation and the refresh pass.
#define PASS (PGE_PASS_ACTIVATE | PGE_PASS_REFRESH)
#define O(item) {(WORD)(item), PASS}
// The installable options in list order.
const RowItem kOptions[] = {
    O(4097), O(4098), O(4099), O(4100), O(4101), O(4102), O(4103), O(4105), O(4106), O(4107),
    O(4108), O(4109), O(4110), O(4111), O(4112), O(4113), O(4114), O(4115), O(4116), O(4117),
    O(4118), O(4119), O(4120), O(5154), O(4121), O(4122), O(5158), O(4128), O(4123), O(4124),
    O(4125), O(4126), O(4360), O(4361), O(4353), O(4354), O(4355), O(4357), O(4356), O(4358),
};
// Guards against an option being dropped or doubled by count only; the order and the ids are not
// checked.
static_assert(sizeof(kOptions) / sizeof(kOptions[0]) == 40, "the forty installable options");
// Each tray item of one kind: the fifteen rows of the tray table.
#define T(base) O(base), O(base + 1), O(base + 2), O(base + 3), O(base + 4), O(base + 5), O(base + 6), \
                O(base + 7), O(base + 8), O(base + 9), O(base + 10), O(base + 11), O(base + 12),          \
                O(base + 13), O(base + 14)
// T expands a first id to fifteen consecutive ones: 6145 to 6159 here, then 6160 to 6174 and 6175
// to 6189 below. The same position in the three arrays means the same tray row.
const RowItem kTrayPapers[] = {T(6145)};
const RowItem kTrayOrientations[] = {T(6160)};
const RowItem kTrayMedia[] = {T(6175)};
#undef T
const RowItem kTrayShown[] = {O(DVP_ITEM_TRAY_SHOWN)};
// The entry for no item comes first and is what dvp_CustomMediaNameRowHandler selects when the
// tray's media has no custom name.
const RowItem kMediaNames[] = {O(DVP_ITEM_NONE), O(6401), O(6402), O(6403), O(6404), O(6405)};
const RowItem kQuery[] = {O(DVP_ITEM_QUERY_BUTTON)};
const RowItem kAddress[] = {O(DVP_ITEM_NETWORK_ADDRESS)};
const RowItem kPage[] = {O(ITEM_DEVICE_RANGED_NUMBER)};
const RowItem kHidden[] = {O(4609), O(4610), O(4611), O(4612), O(4621), O(4622), O(4614),
                           O(4615), O(4616), O(4617), O(4618), O(4619), O(4613)};
#undef O
#undef PASS

// Option lines: the option's name and, after a tab, its value.
const ListSpec kOptionLines = {CTL_LIST_MULTI, CTL_COLUMN_NAME | CTL_COLUMN_VALUE, 0, 70, 0,
                               nullptr,        nullptr,                          nullptr};
// The custom media name and the address: texts of the items' lengths.
const EditSpec kMediaNameEdit = {UUT_EDIT_TEXT | UUT_EDIT_ALLOW_EMPTY, 24, nullptr, nullptr, 0};
// An edit row's kind data is the address of a pointer to its EditSpec, not of the spec itself, so
// the pointer needs storage of its own.
const EditSpec *const kMediaNameEditPointer = &kMediaNameEdit;
const EditSpec kAddressEdit = {UUT_EDIT_TEXT | UUT_EDIT_ALLOW_EMPTY, 21, nullptr, nullptr, 0};
const EditSpec *const kAddressEditPointer = &kAddressEdit;
// The query button's action is its own handler's; the reset takes the page's defaults.
const ButtonAction kQueryAction = {0, nullptr};
const ButtonAction kDefaultsAction = {CTL_ACTION_DEFAULTS, nullptr};

// Counts the elements of a true array; given a pointer it would compile and yield a wrong number.
#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
// Ties each control to its items, kind, handler and kind data. A null handler leaves the row to
// its kind alone, and rows that share an item array, such as the option list and its value combo,
// are two views of the same items.
const ControlRow kOptionRows[] = {
    {DVP_ID_OPTION_LIST, N(kOptions), kOptions, PGE_KIND_LIST, nullptr, &kOptionLines, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_OPTION_VALUE, N(kOptions), kOptions, PGE_KIND_COMBO, dvp_OptionValueRowHandler, &bas_PlainCombo, 3741,
     9088, nullptr},
    {1310, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_TRAY_LIST, N(kTrayShown), kTrayShown, PGE_KIND_LIST, dvp_TraySelectorRowHandler, &pcq_TrayListSpec, 1740,
     9089, nullptr},
    {DVP_ID_TRAY_PAPER, N(kTrayPapers), kTrayPapers, PGE_KIND_COMBO, dvp_TrayMediaRowHandler, &bas_PlainCombo, 1745,
     9090, nullptr},
    {DVP_ID_TRAY_ORIENTATION, N(kTrayOrientations), kTrayOrientations, PGE_KIND_COMBO, dvp_TrayMediaRowHandler,
     &bas_PlainCombo, 1746, 9091, nullptr},
    {DVP_ID_TRAY_MEDIA, N(kTrayMedia), kTrayMedia, PGE_KIND_COMBO, dvp_TrayMediaRowHandler, &bas_PlainCombo, 1747,
     9092, nullptr},
    {DVP_ID_MEDIA_NAME, N(kMediaNames), kMediaNames, PGE_KIND_EDIT, dvp_CustomMediaNameRowHandler,
     &kMediaNameEditPointer, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_QUERY_BUTTON, N(kQuery), kQuery, PGE_KIND_BUTTON, dvp_QueryDeviceButton, &kQueryAction, PGE_NONE,
     PGE_NONE, nullptr},
    {DVP_ID_QUERY_STATE, N(kQuery), kQuery, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_ADDRESS, N(kAddress), kAddress, PGE_KIND_EDIT, dvp_NetworkAddressRowHandler, &kAddressEditPointer, 1751,
     PGE_NONE, nullptr},
    {DVP_ID_RESET_BUTTON, 0, nullptr, PGE_KIND_BUTTON, dvp_OptionsResetButtonHandler, &kDefaultsAction, PGE_NONE,
     PGE_NONE, nullptr},
    {PGE_PAGE_CONTROL, N(kPage), kPage, PGE_KIND_NONE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1189, N(kHidden), kHidden, PGE_KIND_NONE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
};
// Adding or removing a row stops the build here until the count in the page table is brought into
// line.
static_assert(N(kOptionRows) == 14, "the tab's rows as its page table entry counts them");

// Pairs of a control id and its help id, closed by a pair of zeros; the reset button 1090, for
// instance, has help id 1540.
const INT kOptionsHelp[] = {1092, 1520, 1091, 1530, 1090, 1540, 1341, 7777, 0, 0};

} // namespace

PageDescriptor dvp_DeviceOptionsPage = {kOptionRows, (WORD)N(kOptionRows), 9999, kOptionsHelp, nullptr, 0};
#undef N

INT_PTR CALLBACK dvp_DeviceOptionsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The page index selects this tab's table in the engine, so it must be the one that names
    // dvp_DeviceOptionsPage.
    return pge_RunPageProcedure(window, message, wParam, lParam, DVP_PAGE_DEVICE_OPTIONS, PGE_HANDLER_PAGE);
}
