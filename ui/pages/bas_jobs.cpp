// The job-type dialogs: secure print (page 22), sample print (42), delayed
// print (43) and box print (44). Their edits take the user id, password, box
// number and password, print time and document name of the job, each under the
// edit rules the model's options choose; OK and Cancel check that what
// the job type needs is there.
#include "pages/bas.h"
#include "pages/bas_rows.h"

#include "controls/ctl_edit.h"
#include "engine/pge.h"
#include "engine/pge_values.h"

#include "itm_ids.h"
#include "utl.h"
#include "uut.h"

#include <commctrl.h>
#include <prsht.h>

// Controls of the job-type dialogs.
#define BAS_ID_USER_ID 1549
#define BAS_ID_PASSWORD 1550
#define BAS_ID_DOCUMENT_NAME 1552
#define BAS_ID_NAME_MODE 1553
#define BAS_ID_BOX_NUMBER 1557
#define BAS_ID_BOX_PASSWORD 1558
#define BAS_ID_HOUR 3371
#define BAS_ID_HOUR_SPIN 3372
#define BAS_ID_MINUTE 3374
#define BAS_ID_MINUTE_SPIN 3375

// The character lists of names: printable single-byte characters (9235, 9220,
// 9221) and double-byte ones (9222), or double-byte digits only (9233) where
// the short form is sent.
#define BAS_STR_NAME_CHARS_A 9235
#define BAS_STR_NAME_CHARS_B 9220
#define BAS_STR_NAME_CHARS_C 9221
#define BAS_STR_NAME_WIDE_CHARS 9222

// Room of the warning texts, terminator included.
#define BAS_WARNING_CHARS 512

namespace {

// Each of these lists holds resource string ids and closes with a 0 in place of an id, so a new id
// goes before the 0.
const UINT kNameRanges[] = {BAS_STR_NAME_CHARS_A, BAS_STR_NAME_CHARS_B, BAS_STR_NAME_CHARS_C, 0};
const UINT kNameWideRanges[] = {BAS_STR_NAME_WIDE_CHARS, 0};
const UINT kWideDigits[] = {UUT_STR_WIDE_DIGITS, 0};

const CharFilter kLongNameFilter = {kNameRanges, kNameWideRanges, nullptr, nullptr, CTL_STR_LENGTH_RULE};
const CharFilter kShortNameFilter = {kNameRanges, kWideDigits, nullptr, nullptr, CTL_STR_RANGE_RULE_A};
const CharFilter kSecretFilter = {bas_DigitRanges, kWideDigits, nullptr, nullptr, PGE_NONE};
const CharFilter kBoxNumberFilter = {bas_DigitRanges, kWideDigits, nullptr, nullptr, BAS_STR_BOX_NUMBER_RULE};
const CharFilter kBoxPasswordFilter = {bas_DigitRanges, kWideDigits, nullptr, nullptr, CTL_STR_MAX_RULE};
const CharFilter kBoxNameFilter = {kNameRanges, kNameWideRanges, nullptr, nullptr, BAS_STR_DOCUMENT_NAME_RULE};
const CharFilter kLongDocumentFilter = {kNameRanges, kNameWideRanges, nullptr, nullptr, CTL_STR_LENGTH_RULE};
const CharFilter kShortDocumentFilter = {kNameRanges, kWideDigits, nullptr, nullptr, CTL_STR_RANGE_RULE_A};

// The eleven sets of edit rules: flags, most characters, filter, decimals,
// check mask (0xFF every check; 0x35 and 0x11 not on leaving the field).
const EditSpec kUserIdLong = {0x302, 24, &kLongNameFilter, nullptr, 0xFF};
const EditSpec kUserIdShort = {0x302, 8, &kShortNameFilter, nullptr, 0xFF};
const EditSpec kPasswordLong = {0x2602, 12, &kSecretFilter, nullptr, 0xFF};
const EditSpec kPasswordShort = {0x602, 4, &kSecretFilter, nullptr, 0xFF};
// The box number and the two box password rules leave out the check on leaving the field because
// bas_BoxNumberHandler and bas_BoxPasswordHandler do their own on EN_KILLFOCUS, with warnings of
// their own.
const EditSpec kBoxNumber = {0x102, 3, &kBoxNumberFilter, nullptr, 0x35};
const EditSpec kBoxPasswordLong = {0x2302, 20, &kBoxPasswordFilter, nullptr, 0x35};
const EditSpec kBoxPasswordShort = {0x302, 4, &kBoxPasswordFilter, nullptr, 0x35};
// Two characters are enough for the hour and the minute, which bas_ShowPrintTime pads to two
// digits. This rule has no character filter, so code that reads filter->warningId must not be
// given it.
const EditSpec kPrintTime = {0x21, 2, nullptr, &bas_NoDecimals, 0xFF};
const EditSpec kDocumentNameBox = {0x102, 24, &kBoxNameFilter, nullptr, 0x11};
const EditSpec kDocumentNameLong = {0x202, 24, &kLongDocumentFilter, nullptr, 0xFF};
const EditSpec kDocumentNameShort = {0x202, 12, &kShortDocumentFilter, nullptr, 0xFF};
// An edit row's kindData is the address of a pointer to its EditSpec, not of the EditSpec itself,
// so the fixed rules need these pointer objects to be pointed at. RunEdit passes the chosen rules
// in the same shape.
const EditSpec *const kBoxNumberPointer = &kBoxNumber;
const EditSpec *const kPrintTimePointer = &kPrintTime;

// The braced items contain commas, which the preprocessor would take as argument breaks, hence the
// variadic form that puts them back together unchanged.
#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kUserId, {ITEM_USER_ID, 3});
// The short and the long password are separate settings behind one edit. bas_PasswordHandler makes
// one of them current through ServeItem before the default handler runs, so both must stay in this
// row's list. The box password row works the same way.
ITEMS(kPassword, {ITEM_PASSWORD, 3}, {ITEM_LONG_PASSWORD, 3});
ITEMS(kBoxNumberItem, {ITEM_BOX_NUMBER, 3});
ITEMS(kBoxPassword, {ITEM_BOX_PASSWORD, 3}, {ITEM_LONG_BOX_PASSWORD, 3});
ITEMS(kHour, {ITEM_PRINT_HOUR, 3});
ITEMS(kMinute, {ITEM_PRINT_MINUTE, 3});
ITEMS(kNameMode, {ITEM_JOB_NAME_MODE, 3});
ITEMS(kDocumentName, {ITEM_JOB_NAME, 3});
#undef ITEMS

// Works on true arrays only; given a pointer it would divide the pointer's size and yield a wrong
// row or item count.
#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
#define USER_ID_ROW                                                                                               \
    {BAS_ID_USER_ID, N(kUserId), kUserId, PGE_KIND_EDIT, bas_UserIdHandler, nullptr, 1545, 9209, nullptr}
// Expands to two rows, the name mode and the document name, with no comma at the end, so the table
// that uses it supplies the comma. It therefore adds 2 to a table's row count.
#define NAME_ROWS                                                                                                  \
    {BAS_ID_NAME_MODE, N(kNameMode), kNameMode, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1547, 9210, nullptr},   \
        {BAS_ID_DOCUMENT_NAME, N(kDocumentName), kDocumentName, PGE_KIND_EDIT, bas_DocumentNameHandler, nullptr,   \
         1548, 9211, nullptr}

// Null kindData on an edit row means that its handler picks the EditSpec itself with
// bas_ChooseEditSpec at each message, because the choice depends on the model's options or the job
// type. Rows with fixed rules, such as the hour and the box number, name them here.
const ControlRow kSecureRows[] = {
    USER_ID_ROW,
    {BAS_ID_PASSWORD, N(kPassword), kPassword, PGE_KIND_EDIT, bas_PasswordHandler, nullptr, 1546, 9142, nullptr},
    NAME_ROWS,
};
const ControlRow kSampleRows[] = {USER_ID_ROW, NAME_ROWS};
// The hour edit and its spin share one item list, as do the minute's, so both controls of a pair
// read and write the same setting. The edits run bas_PrintTimeEditHandler and the spins
// bas_PrintTimeSpinHandler.
const ControlRow kDelayedRows[] = {
    {BAS_ID_HOUR, N(kHour), kHour, PGE_KIND_EDIT, bas_PrintTimeEditHandler, &kPrintTimePointer, 3370, 9022, nullptr},
    {BAS_ID_HOUR_SPIN, N(kHour), kHour, PGE_KIND_UPDOWN, bas_PrintTimeSpinHandler, &bas_PlainSpin, PGE_NONE,
     PGE_NONE, nullptr},
    {BAS_ID_MINUTE, N(kMinute), kMinute, PGE_KIND_EDIT, bas_PrintTimeEditHandler, &kPrintTimePointer, 3373, 9023,
     nullptr},
    {BAS_ID_MINUTE_SPIN, N(kMinute), kMinute, PGE_KIND_UPDOWN, bas_PrintTimeSpinHandler, &bas_PlainSpin, PGE_NONE,
     PGE_NONE, nullptr},
    NAME_ROWS,
};
const ControlRow kBoxRows[] = {
    {BAS_ID_BOX_NUMBER, N(kBoxNumberItem), kBoxNumberItem, PGE_KIND_EDIT, bas_BoxNumberHandler, &kBoxNumberPointer,
     1551, 9070, nullptr},
    {BAS_ID_BOX_PASSWORD, N(kBoxPassword), kBoxPassword, PGE_KIND_EDIT, bas_BoxPasswordHandler, nullptr, 1556, 9071,
     nullptr},
    NAME_ROWS,
};
#undef USER_ID_ROW
#undef NAME_ROWS
// The counts include the two rows of NAME_ROWS, so the delayed print table is 4 of its own plus 2,
// which makes 6. Adding a row here stops the build until the number, and the entry it stands for,
// are brought into line.
static_assert(N(kSecureRows) == 4 && N(kSampleRows) == 3 && N(kDelayedRows) == 6 && N(kBoxRows) == 4,
              "the job-type dialogs' rows as their page table entries count them");

// The help pairs all four dialogs share, with the built-in buttons.
const INT kJobHelp[] = {1545, 90010, 1549, 90010, 1546, 90020, 1550, 90020, 1547, 90030, 1553, 90030,
                        1548, 90060, 1552, 90060, 1554, 90070, 3370, 90130, 3371, 90130, 3372, 90130,
                        3373, 90140, 3374, 90140, 3375, 90140, 1551, 90120, 1557, 90120, 1559, 90120,
                        1556, 90110, 1558, 90110, 1560, 90110, 1092, 1520,  1091, 1530,  1090, 1540,
                        1341, 7777,  0,    0};

HWND Control(MessageContext *context, INT controlId)
{
    return GetDlgItem(pge_GetContextWindow(context), controlId);
}

SheetState *Sheet(MessageContext *context)
{
    return pge_GetSheetState(pge_GetContextWindow(context));
}

// The long forms serve without a SheetState.
bool HasOption(MessageContext *context, DWORD option)
{
    SheetState *sheet = Sheet(context);
    return !sheet || uut_HasModelOption(sheet, option);
}

bool IsShowPass(UINT message, LPARAM lParam)
{
    return ctl_IsShowPass(message, lParam) != 0;
}

bool IsReset(UINT message, LPARAM lParam)
{
    // The property sheet sends PSN_RESET when the user cancels. The handlers use it to drop a job
    // type whose required field is empty, while OK reaches them as PGE_MSG_VALIDATE.
    return ctl_NotifyCode(message, lParam) == (UINT)PSN_RESET;
}

// Makes the row's current item the one the edit serves.
void ServeItem(MessageContext *context, const ControlRow *row, WORD item)
{
    // When the row does not list the item, nothing is set and the index the page already holds
    // stays current.
    INT index = 0;
    if (pge_FindItemIndex(row, item, &index))
        pge_SetCurrentIndex(pge_GetContextWindow(context), row, index);
}

// The default edit handler with the chosen edit rules.
INT_PTR RunEdit(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                const EditSpec *editing)
{
    // The default handler expects the address of a pointer to the rules, so this passes the
    // address of its own parameter. That address is good only until the call returns and must not
    // be kept by anything called from here. Null rules become null kindData, not a pointer to
    // null.
    return bas_RunDefault(context, message, wParam, lParam, row, editing ? &editing : nullptr);
}

// A warning box of the pages: caption 265, the text made from a resource
// string and its arguments.
void ShowWarning(MessageContext *context, UINT stringId, const ULONGLONG *arguments)
{
    // If the text cannot be built, no box appears and the caller is not told, so callers must not
    // rely on the user having seen the warning. The formatted block belongs to this function and
    // is freed once the box closes.
    WCHAR *text = nullptr;
    if (!uut_LoadFormattedString(nullptr, &text, BAS_WARNING_CHARS, stringId, arguments))
        return;
    uut_ResourceMessageBox(pge_GetContextWindow(context), BAS_STR_CAPTION, nullptr, MB_ICONWARNING, UUT_NO_STRING,
                           text);
    GlobalFree(text);
}

// The name of the row's current item, or "" when its list has none.
const WCHAR *CurrentItemName(MessageContext *context, const ControlRow *row)
{
    HWND page = pge_GetContextWindow(context);
    // A negative index, meaning no current item, falls back to the name of the row's first item,
    // so a warning still has something to call the field.
    INT index = pge_GetCurrentIndex(page, row);
    const WCHAR *name = pge_GetItemListName(page, row, index < 0 ? 0 : index);
    return name ? name : TEXT("");
}

// The edit's text (at most chars - 1 characters) into a new block, null when
// out of memory.
WCHAR *EditText(HWND control, INT chars)
{
    // GPTR clears the block, so the text is an empty string even if the window gives nothing. The
    // count includes the terminator, and the caller frees the block with GlobalFree.
    WCHAR *text = (WCHAR *)GlobalAlloc(GPTR, (size_t)chars * sizeof(WCHAR));
    if (text)
        GetWindowTextW(control, text, chars);
    return text;
}

// The row's edit when it takes input, with its cache in *cache (null when it
// has none); null when the row has no edit rules or its edit is disabled.
HWND EnabledEdit(MessageContext *context, const ControlRow *row, const EditSpec *editing, EditCache **cache)
{
    // A null row gives a null control and so a null result. Callers take null as "nothing to
    // check" and let the message go on, which keeps a disabled field from blocking OK.
    HWND page = pge_GetContextWindow(context);
    HWND control = row ? GetDlgItem(page, (INT)row->controlId) : nullptr;
    *cache = nullptr;
    if (!editing || !control || !IsWindowEnabled(control))
        return nullptr;
    *cache = ctl_FindEditCache(page, (INT)row->controlId);
    return control;
}

// Shows the warning unless one of this edit is showing already; the cache's
// flag keeps the focus change the box makes from warning again.
void WarnOnce(MessageContext *context, EditCache *cache, UINT id, const ULONGLONG *arguments)
{
    // The box takes the focus from the edit, which sends EN_KILLFOCUS back into the same handler
    // while the box is still open. The flag is cleared afterwards, so the next mistake is warned
    // of again. An edit without a cache has no such guard.
    if (cache && cache->warning)
        return;
    if (cache)
        cache->warning = 1;
    ShowWarning(context, id, arguments);
    if (cache)
        cache->warning = 0;
}

}  // namespace

PageDescriptor bas_SecurePrintPage = {kSecureRows, (WORD)N(kSecureRows), 90080, kJobHelp, nullptr, 0};
PageDescriptor bas_SamplePrintPage = {kSampleRows, (WORD)N(kSampleRows), 90150, kJobHelp, nullptr, 0};
PageDescriptor bas_DelayedPrintPage = {kDelayedRows, (WORD)N(kDelayedRows), 90160, kJobHelp, nullptr, 0};
PageDescriptor bas_BoxPrintPage = {kBoxRows, (WORD)N(kBoxRows), 90170, kJobHelp, nullptr, 0};

// The four dialog procedures pass their messages to bas_RunProcedure in the same way and differ
// only in the page constant, which has to match the dialog the procedure is used for.
INT_PTR CALLBACK bas_SecurePrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return bas_RunProcedure(window, message, wParam, lParam, BAS_PAGE_SECURE_PRINT, PGE_HANDLER_ACTIVATE, nullptr,
                            0);
}

INT_PTR CALLBACK bas_SamplePrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return bas_RunProcedure(window, message, wParam, lParam, BAS_PAGE_SAMPLE_PRINT, PGE_HANDLER_ACTIVATE, nullptr,
                            0);
}

INT_PTR CALLBACK bas_DelayedPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return bas_RunProcedure(window, message, wParam, lParam, BAS_PAGE_DELAYED_PRINT, PGE_HANDLER_ACTIVATE, nullptr,
                            0);
}

INT_PTR CALLBACK bas_BoxPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return bas_RunProcedure(window, message, wParam, lParam, BAS_PAGE_BOX_PRINT, PGE_HANDLER_ACTIVATE, nullptr, 0);
}

// Returns rules that live as long as the program, so nobody frees them. An id without a case gives
// null; the handlers here pass ids that have one and so use the result without a test.
const EditSpec *bas_ChooseEditSpec(MessageContext *context, DWORD controlId)
{
    switch (controlId) {
    case BAS_ID_USER_ID:
        return HasOption(context, BAS_OPTION_LONG_NAMES) ? &kUserIdLong : &kUserIdShort;
    case BAS_ID_PASSWORD:
        return HasOption(context, BAS_OPTION_LONG_SECRETS) ? &kPasswordLong : &kPasswordShort;
    case BAS_ID_BOX_NUMBER:
        return &kBoxNumber;
    case BAS_ID_BOX_PASSWORD:
        return HasOption(context, BAS_OPTION_LONG_SECRETS) ? &kBoxPasswordLong : &kBoxPasswordShort;
    case BAS_ID_HOUR:
    case BAS_ID_MINUTE:
        return &kPrintTime;
    case BAS_ID_DOCUMENT_NAME: {
        // Box print has its own document name rules, 24 characters whatever the model's options
        // are. If there is no sheet or the job type cannot be read, the choice falls through to
        // the other forms, 24 characters with the long names option and 12 without.
        ValueSlot type = {};
        if (Sheet(context) && uut_ReadPageSetting(context, ITEM_JOB_TYPE, &type) &&
            itm_ReadIntValue(ITEM_TYPE_BYTE, &type) == BAS_JOB_BOX)
            return &kDocumentNameBox;
        return HasOption(context, BAS_OPTION_LONG_NAMES) ? &kDocumentNameLong : &kDocumentNameShort;
    }
    default:
        return nullptr;
    }
}

// ---- document name, user id, password ----

INT_PTR bas_DocumentNameHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData)
{
    (void)kindData;
    // The value read here is not used; the read only tests that the job type is available. Without
    // it the edit runs with no rules at all, since the right ones depend on the type.
    ValueSlot type = {};
    if (!uut_ReadPageSetting(context, ITEM_JOB_TYPE, &type))
        return RunEdit(context, message, wParam, lParam, row, nullptr);
    const EditSpec *editing = bas_ChooseEditSpec(context, BAS_ID_DOCUMENT_NAME);
    // The limit is set again at each show pass because a change of job type can change the rules.
    // EM_LIMITTEXT restricts what the user types, not text that a program puts into the edit.
    if (IsShowPass(message, lParam))
        SendMessageW(Control(context, BAS_ID_DOCUMENT_NAME), EM_LIMITTEXT, editing->maxLength, 0);
    return RunEdit(context, message, wParam, lParam, row, editing);
}

INT_PTR bas_UserIdHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRow *row, const void *kindData)
{
    (void)kindData;
    // This handler serves both secure print and sample print. The emptiness is read before the
    // default handler runs, so it describes the edit as the message found it.
    const EditSpec *editing = bas_ChooseEditSpec(context, BAS_ID_USER_ID);
    bool empty = bas_IsEditEmpty(context, BAS_ID_USER_ID) != 0;
    // A job of these types needs a user id, so cancelling with the field empty puts the job type
    // back to normal. The default handler still gets the message afterwards.
    if (IsReset(message, lParam) && empty)
        bas_ResetJobType(context);
    if (IsShowPass(message, lParam)) {
        SendMessageW(Control(context, BAS_ID_USER_ID), EM_LIMITTEXT, editing->maxLength, 0);
        INT_PTR answer = RunEdit(context, message, wParam, lParam, row, editing);
        // The edit is tested again here because the default handler may have filled it since the
        // first test. With no user id, the stored password is cleared too. This acts on the
        // settings, not on a control, so it also works in the sample print dialog, which has no
        // password field.
        if (bas_IsEditEmpty(context, BAS_ID_USER_ID))
            bas_ClearPassword(context);
        return answer;
    }
    // Answering 1 without calling the default handler holds back the OK, whether or not the
    // warning could be shown.
    if (message == PGE_MSG_VALIDATE && empty) {
        bas_WarnMissingUserId(context);
        return 1;
    }
    return RunEdit(context, message, wParam, lParam, row, editing);
}

INT_PTR bas_PasswordHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData)
{
    (void)kindData;
    bool isLong = HasOption(context, BAS_OPTION_LONG_SECRETS);
    const EditSpec *editing = bas_ChooseEditSpec(context, BAS_ID_PASSWORD);
    // The item and the length limit follow the same option and must stay in step: the long
    // password with 12 characters, the short one with 4. The item is chosen first, so that the
    // default handler then works on the right setting.
    if (IsShowPass(message, lParam)) {
        ServeItem(context, row, isLong ? ITEM_LONG_PASSWORD : ITEM_PASSWORD);
        SendMessageW(Control(context, BAS_ID_PASSWORD), EM_LIMITTEXT, editing->maxLength, 0);
    }
    return RunEdit(context, message, wParam, lParam, row, editing);
}

INT bas_IsEditEmpty(MessageContext *context, INT controlId)
{
    HWND control = Control(context, controlId);
    // A control missing from the dialog counts as empty. The comparison and the "or" bind before
    // the question mark, so the whole condition chooses between 1 and 0.
    return !control || GetWindowTextLengthW(control) == 0 ? 1 : 0;
}

INT bas_ClearPassword(MessageContext *context)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetSettingsPair(context, &document, &device))
        return 0;
    // Only the password item the model uses is cleared; the other keeps its value. The size is
    // that of one WCHAR, since an empty string is its terminator alone.
    WORD item = HasOption(context, BAS_OPTION_LONG_SECRETS) ? ITEM_LONG_PASSWORD : ITEM_PASSWORD;
    static WCHAR empty[1] = {0};
    ValueSlot value = {};
    value.pointer = empty;
    return itm_SetValue(item, document, device, ITEM_TYPE_STRING, sizeof(WCHAR), &value) == ITM_STATUS_OK ? 1 : 0;
}

INT bas_ResetJobType(MessageContext *context)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetSettingsPair(context, &document, &device))
        return 0;
    OptionList *types = pge_FindOptionList(context, ITEM_JOB_TYPE);
    const WCHAR *name = itm_GetOptionListName(types);
    const WCHAR *normal = itm_GetOptionText(types, 0);
    // A missing name costs only the warning; the job type is reset below in either case. The text
    // is built in two steps: a line naming the setting and its normal option, then the warning
    // that takes this line as its argument.
    if (name && normal) {
        WCHAR *line = nullptr;
        const ULONGLONG lineArguments[] = {(ULONGLONG)(ULONG_PTR)name, (ULONGLONG)(ULONG_PTR)normal};
        if (uut_LoadFormattedString(nullptr, &line, BAS_WARNING_CHARS, BAS_STR_RESET_LINE, lineArguments)) {
            const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)line};
            ShowWarning(context, BAS_STR_CHANGED, arguments);
            GlobalFree(line);
        }
    }
    // The job type is a byte item: written as its own type, so that the
    // settings access takes it (another type would be refused and the job
    // would stay of the type the warning says was dropped).
    ValueSlot value = {};
    ctl_PutNumber(ITEM_TYPE_BYTE, BAS_JOB_NORMAL, &value);
    return itm_SetValue(ITEM_JOB_TYPE, document, device, ITEM_TYPE_BYTE, 1, &value) == ITM_STATUS_OK ? 1 : 0;
}

INT bas_WarnMissingUserId(MessageContext *context)
{
    OptionList *types = pge_FindOptionList(context, ITEM_JOB_TYPE);
    OptionList *users = pge_FindOptionList(context, ITEM_USER_ID);
    const WCHAR *current = nullptr;
    WCHAR none[64] = {0};
    const WCHAR *typeName = itm_GetOptionListName(types);
    const WCHAR *userName = itm_GetOptionListName(users);
    // If a name, the current option or the "none" text cannot be had, the warning is skipped. The
    // result is 1 on every path, so it does not tell whether a box was shown.
    if (!typeName || !userName || !pge_GetCurrentOption(context, ITEM_JOB_TYPE, &current) || !current ||
        utl_LoadResourceString(BAS_STR_NONE, none, 64) <= 0)
        return 1;
    WCHAR *line = nullptr;
    // Strings and numbers share one array of 64-bit slots. Pointers are cast through ULONG_PTR
    // first, so that on 32-bit builds they widen without sign extension.
    const ULONGLONG lineArguments[] = {(ULONGLONG)(ULONG_PTR)userName, (ULONGLONG)(ULONG_PTR)none};
    if (!uut_LoadFormattedString(nullptr, &line, BAS_WARNING_CHARS, BAS_STR_SETTING_LINE, lineArguments))
        return 1;
    const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)typeName, (ULONGLONG)(ULONG_PTR)current,
                                   (ULONGLONG)(ULONG_PTR)line};
    ShowWarning(context, BAS_STR_MISSING_VALUE, arguments);
    GlobalFree(line);
    return 1;
}

// ---- box print ----

INT_PTR bas_BoxNumberHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    const EditSpec *editing = ctl_GetRowEditSpec(kindData);
    // Cancelling without a box number drops the box print type, then lets the default handler
    // finish the message. This comes before the range check, which accepts an empty field.
    if (IsReset(message, lParam) && bas_IsEditEmpty(context, BAS_ID_BOX_NUMBER)) {
        bas_ResetJobType(context);
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    }
    bool leaving = message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS;
    // A refused number stops here with 1, so the default handler does not see the message and
    // cannot take the number over.
    if ((leaving || message == PGE_MSG_VALIDATE) && !bas_CheckBoxNumber(context, row, editing))
        return 1;
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

INT bas_CheckBoxNumber(MessageContext *context, const ControlRow *row, const EditSpec *editing)
{
    EditCache *cache = nullptr;
    HWND control = EnabledEdit(context, row, editing, &cache);
    if (!control)
        return 1;
    // The room is one character more than the rules allow, plus the terminator. With a limit of 3
    // the block holds 5, so a pasted 1234 is read as 1234 and tested as such, not cut to 123 and
    // accepted.
    WCHAR *text = EditText(control, (INT)editing->maxLength + 2);
    if (!text)
        return 0;
    INT accepted = 1;
    if (text[0]) {
        LPSTR ansi = nullptr;
        INT length = 0;
        INT number = 0;
        // Text that cannot be converted or parsed is refused without a warning; only a number
        // outside the range gets one. The converted string may exist even when parsing fails, so
        // it is freed after both outcomes.
        if (!uut_WideToAnsi(text, &ansi, &length) || !uut_ParseDecimalInt(ansi, &number)) {
            accepted = 0;
        } else if (number < BAS_BOX_FIRST || number > BAS_BOX_LAST) {
            accepted = 0;
            const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)CurrentItemName(context, row), BAS_BOX_FIRST,
                                           BAS_BOX_LAST};
            WarnOnce(context, cache, BAS_STR_BOX_RANGE, arguments);
            // The edit is shown anew and given the focus only after the box has closed, because
            // the box itself takes the focus away.
            ctl_ShowEditValue(context, row, editing);
            SetFocus(control);
        }
        if (ansi)
            GlobalFree(ansi);
    }
    GlobalFree(text);
    return accepted;
}

INT_PTR bas_BoxPasswordHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData)
{
    (void)kindData;
    bool isLong = HasOption(context, BAS_OPTION_LONG_SECRETS);
    const EditSpec *editing = bas_ChooseEditSpec(context, BAS_ID_BOX_PASSWORD);
    if (IsShowPass(message, lParam)) {
        ServeItem(context, row, isLong ? ITEM_LONG_BOX_PASSWORD : ITEM_BOX_PASSWORD);
        SendMessageW(Control(context, BAS_ID_BOX_PASSWORD), EM_LIMITTEXT, editing->maxLength, 0);
    }
    // Only the answer 2, a password that is too short, keeps the focus here and withholds the
    // message from the default handler. The answers 1 and 3 let it go on.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS &&
        bas_CheckBoxPasswordLength(context, row, editing) == 2) {
        SetFocus(Control(context, BAS_ID_BOX_PASSWORD));
        return 0;
    }
    // OK by Enter leaves the focus in the field: the length is checked before
    // the dialog commits, so a short password is never stored.
    if (message == PGE_MSG_VALIDATE && bas_CheckBoxPasswordLength(context, row, editing) == 2) {
        SetFocus(Control(context, BAS_ID_BOX_PASSWORD));
        return 1;
    }
    return RunEdit(context, message, wParam, lParam, row, editing);
}

// Answers 3 when there is no enabled edit to check, 2 when the password is too short and the
// warning has been asked for, and 1 otherwise. Callers must compare with 2, since no answer is
// zero.
INT bas_CheckBoxPasswordLength(MessageContext *context, const ControlRow *row, const EditSpec *editing)
{
    EditCache *cache = nullptr;
    HWND control = EnabledEdit(context, row, editing, &cache);
    if (!control)
        return 3;
    // While the warning is open, the focus loss it causes answers 1, so the handler does not pull
    // the focus back from the box.
    if (cache && cache->warning)
        return 1;
    INT length = GetWindowTextLengthW(control);
    // A box password is either empty or of full length. Under the short rules 3 characters give a
    // warning and 4 pass; under the long rules 19 give one and 20 pass. Zero is ruled out first,
    // which also makes the cast to unsigned harmless.
    if (length <= 0 || (DWORD)length >= editing->maxLength)
        return 1;
    const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)CurrentItemName(context, row), editing->maxLength};
    // The long and short rules share one filter and so one warning text; the length put into it,
    // 20 or 4, tells them apart.
    WarnOnce(context, cache, (UINT)editing->filter->warningId, arguments);
    return 2;
}

// ---- delayed print ----

INT bas_ShowPrintTime(MessageContext *context)
{
    struct Field {
        WORD item;
        INT controlId;
    };
    static const Field kFields[] = {{ITEM_PRINT_HOUR, BAS_ID_HOUR}, {ITEM_PRINT_MINUTE, BAS_ID_MINUTE}};
    // Both fields are rewritten from the settings, not from what the edits show, so this has to
    // run after the default handler has handled the change. A setting that cannot be read skips
    // its own field only.
    for (const Field &f : kFields) {
        ValueSlot value = {};
        if (!uut_ReadPageSetting(context, f.item, &value))
            continue;
        INT number = itm_ReadIntValue(ITEM_TYPE_BYTE, &value);
        // A stored 7 is shown as 07, while 12 is left as the default handler wrote it. The zeros
        // after the digit end the string.
        if (number < 10) {
            WCHAR text[4] = {u'0', (WCHAR)(u'0' + number), 0, 0};
            SetWindowTextW(Control(context, f.controlId), text);
        }
    }
    return 1;
}

INT_PTR bas_PrintTimeEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData)
{
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    bool show = IsShowPass(message, lParam);
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        // While the cache is marked as stepping, the loss of focus does not rewrite the fields. An
        // edit without a cache is rewritten.
        EditCache *cache = row ? ctl_FindEditCache(pge_GetContextWindow(context), (INT)row->controlId) : nullptr;
        show = !cache || !cache->stepping;
    }
    if (show)
        bas_ShowPrintTime(context);
    return answer;
}

INT_PTR bas_PrintTimeSpinHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData)
{
    if (message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBPOSITION && row && row->itemCount > 0) {
        INT minimum = 0, maximum = 0;
        ValueSlot held = {};
        HWND spin = GetDlgItem(pge_GetContextWindow(context), (INT)row->controlId);
        if (pge_GetNumericRange(context, row, &minimum, &maximum) &&
            uut_ReadPageSetting(context, row->items[0].item, &held)) {
            // An up-down control reports its new position in the high word of wParam. The cast to
            // SHORT keeps the sign, so a negative position is not read as a large positive one.
            INT position = (SHORT)HIWORD(wParam);
            INT value = itm_ReadIntValue(ITEM_TYPE_BYTE, &held);
            INT wrapped = position;
            // The control stops at its ends, so a step past an end reports that end again. With a
            // range of 0 to 23, position 0 while 0 is stored becomes 23, and 23 while 23 is stored
            // becomes 0. Position 0 while 1 is stored is an ordinary step and stays. The stored
            // value must therefore be read before the default handler changes it.
            if (position == minimum && value == minimum)
                wrapped = maximum;
            else if (position == maximum && value == maximum)
                wrapped = minimum;
            if (wrapped != position) {
                // The control has to be moved as well as the message changed; otherwise it would
                // stay at the old end and the next step would start from there.
                SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(wrapped, 0));
                // The step is taken to the wrapped position.
                wParam = MAKEWPARAM(SB_THUMBPOSITION, (WORD)wrapped);
            }
        }
    }
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    // The padding is put back after the default handler, since a step can leave a single digit in
    // the edit.
    if (message == WM_VSCROLL)
        bas_ShowPrintTime(context);
    return answer;
}
