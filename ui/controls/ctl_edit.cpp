// Edit fields: the working cache of an edit, the unit and decimals of a
// length on its sheet, show, read and commit, the live update of text
// settings, secrets and the warnings of refused text.
#include "controls/ctl_edit.h"

#include "cst_message.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"
#include "itm_ids.h"
#include "itm_option.h"
#include "scr.h"
#include "uut.h"

#include <cstring>

namespace {

// Lists of the character check of numbers.
const UINT kDigitRanges[] = {UUT_STR_DIGITS, 0};
// Like the list above it, this one ends with 0. The numeric branch of ctl_ReadEditValue passes
// both lists, so a number may be typed in single-width or wide digits.
const UINT kWideDigitRanges[] = {UUT_STR_WIDE_DIGITS, 0};

// A null text becomes an empty string, so a null result means out of memory and not "no text". The
// caller frees the copy with GlobalFree.
WCHAR *CopyText(LPCWSTR text)
{
    if (!text)
        text = TEXT("");
    size_t n = 0;
    while (text[n])
        n++;
    WCHAR *copy = static_cast<WCHAR *>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, text, (n + 1) * sizeof(WCHAR));
    return copy;
}

// Compares two texts character by character, with case. A null on either side counts as different,
// even when both are null.
bool SameText(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b)
        return false;
    size_t i = 0;
    for (; a[i] && a[i] == b[i]; i++) {
    }
    // The loop stops at the end of a or at the first difference, so this last comparison also
    // catches unequal lengths: for "12" and "123" it compares 0 with '3'.
    return a[i] == b[i];
}

// Copies text into a buffer of room characters, cut to fit.
void PutText(WCHAR *buffer, DWORD room, LPCWSTR text)
{
    if (!buffer || !room)
        return;
    DWORD i = 0;
    // One place is kept for the terminator: with room for 4, "abcde" ends as "abc". A null text
    // leaves an empty string.
    for (; text && text[i] && i + 1 < room; i++)
        buffer[i] = text[i];
    buffer[i] = 0;
}

// The length in UTF-16 units, not bytes, with 0 for a null text. ctl_LiveUpdateEdit compares it
// with maxLength, while the row's range is compared with AnsiLength.
DWORD Chars(LPCWSTR text)
{
    DWORD n = 0;
    while (text && text[n])
        n++;
    return n;
}

// A new copy of a window's whole text (GlobalFree), null when out of memory.
WCHAR *WindowText(HWND control)
{
    INT length = GetWindowTextLengthW(control);
    if (length < 0)
        length = 0;
    // GPTR zeroes the block, so an empty window gives a valid empty string although GetWindowTextW
    // is not called for it.
    WCHAR *text = static_cast<WCHAR *>(GlobalAlloc(GPTR, ((size_t)length + 1) * sizeof(WCHAR)));
    if (text && length)
        GetWindowTextW(control, text, length + 1);
    return text;
}

// Gives null for a missing window, a null row or an absent control. Callers that test the result
// therefore need no separate test of window and row before they use row->controlId.
HWND RowControl(MessageContext *context, const ControlRow *row)
{
    HWND window = pge_GetContextWindow(context);
    return window && row ? GetDlgItem(window, (INT)row->controlId) : nullptr;
}

// The numeric flag wins when both flags are set. The answer decides whether a cache gets text
// buffers, whether the live update runs and which branch reads and commits the field.
bool IsTextSpec(const EditSpec *editing)
{
    return editing && (editing->flags & UUT_EDIT_TEXT) && !(editing->flags & UUT_EDIT_NUMERIC);
}

bool IsSecretSpec(const EditSpec *editing)
{
    return editing && (editing->flags & UUT_EDIT_SECRET);
}

// Room of a secret's stored form: the scrambled Base64 text of max length
// double-byte characters, two ANSI bytes each, with its terminator.
DWORD SecretRoom(DWORD maxLength)
{
    // Doubling is capped before it can leave the INT range: 0x3FFFFFFF gives 0x7FFFFFFE, but
    // 0x40000000 would give 0x80000000, a negative size. A room of 0 makes ctl_CreateEditCache
    // give up.
    INT bytes = maxLength > 0x3FFFFFFFu ? 0x7FFFFFFF : (INT)(2 * maxLength);
    INT room = scr_EncodedSize(bytes);
    return room > 0 ? (DWORD)room + 1 : 0;
}

// The text as the settings hold it, in a new block for GlobalFree. It is null on failure, which
// callers treat differently from an empty text.
WCHAR *StoredForm(const EditSpec *editing, LPCWSTR text)
{
    return ctl_MakeStoredText(editing ? editing->flags : 0, text);
}

// Frees the cache with its three texts but does not take it off the control data list, so a listed
// cache has to be removed there first. A half-built cache is fine, since GlobalFree accepts null.
void FreeCache(EditCache *cache)
{
    if (!cache)
        return;
    GlobalFree(cache->committed);
    GlobalFree(cache->typed);
    GlobalFree(cache->shown);
    GlobalFree(cache);
}

// The ANSI byte length of a text, -1 when it cannot be converted.
INT AnsiLength(LPCWSTR text)
{
    LPSTR ansi = nullptr;
    INT length = 0;
    // The converted text is needed just for its length, because the range of a text field limits
    // ANSI bytes.
    if (!uut_WideToAnsi(text, &ansi, &length))
        return -1;
    GlobalFree(ansi);
    return length;
}

// A value of the item's type in a slot, 0 when it does not fit the type's width.
INT PutNumber(WORD type, INT value, ValueSlot *slot)
{
    // Clearing the slot first leaves zeros in whatever the copy of one INT below does not
    // overwrite.
    slot->raw = 0;
    switch (type) {
    case ITEM_TYPE_BYTE:
        if (value < 0 || value > 0xFF)
            return 0;
        break;
    case ITEM_TYPE_WORD:
        if (value < 0 || value > 0xFFFF)
            return 0;
        break;
    case ITEM_TYPE_SHORT:
        if (value < -0x8000 || value > 0x7FFF)
            return 0;
        break;
    case ITEM_TYPE_FLAG:
        if (value != 0 && value != 1)
            return 0;
        break;
    case ITEM_TYPE_STRING:
    case ITEM_TYPE_LOGFONT:
    case ITEM_TYPE_FLOAT:
        return 0;
    default:
        break;
    }
    // The whole INT is copied for narrow types too. The range tests above make sure that the low
    // bytes alone hold the value: a short of -2 has FE FF in its low half.
    std::memcpy(slot->bytes, &value, sizeof value);
    return 1;
}

// Stored units to shown units and back for a number of the row's item: the
// decimals' conversion and the sheet's unit.
INT ToShown(HWND window, WORD item, WORD type, INT value, const EditSpec *editing)
{
    // The decimals' conversion comes first and the sheet's unit second. ToStored undoes them in
    // the opposite order, so a change of order here needs the same change there.
    if (editing->decimals && editing->decimals->convert == 1)
        uut_ConvertItemUnits(UUT_TO_SHOWN, item, 0, &value, &value);
    if (editing->flags & UUT_EDIT_LENGTH)
        ctl_ConvertEditUnits(window, UUT_TO_SHOWN, item, type, value, &value, editing);
    return value;
}

INT ToStored(HWND window, WORD item, WORD type, INT value, const EditSpec *editing)
{
    // Mirror of ToShown: the unit of the sheet is taken off first, because it was put on last.
    if (editing->flags & UUT_EDIT_LENGTH)
        ctl_ConvertEditUnits(window, UUT_TO_STORED, item, type, value, &value, editing);
    if (editing->decimals && editing->decimals->convert == 1)
        uut_ConvertItemUnits(UUT_TO_STORED, item, 0, &value, &value);
    return value;
}

// The range message of a number outside the row's range, in the field's own
// units and decimals (the message of the constraint engine's range check).
void ShowRangeMessage(MessageContext *context, const ControlRow *row, const EditSpec *editing, WORD item,
                      INT minimum, INT maximum)
{
    HWND window = pge_GetContextWindow(context);
    DWORD flags = 0;
    INT decimals = 0;
    ctl_GetEditFormat(window, item, editing, &flags, &decimals);
    (void)row;
    // The limits are handled as full INTs whatever the type of the item, so a converted limit need
    // not fit the item's own width.
    WORD type = ITEM_TYPE_LONG;
    INT low = ToShown(window, item, type, minimum, editing);
    INT high = ToShown(window, item, type, maximum, editing);
    DWORD divisor = 1;
    INT whole = 1;
    // Limits of a fixed point field are scaled integers, and the divisor tells the message where
    // the point belongs: two decimals give 100, so 150 stands for 1.50. The loop stops at 10000,
    // which still fits the WORD in info.
    if ((flags & UUT_EDIT_FIXED_POINT) && decimals > 0) {
        for (INT i = 0; i < decimals && divisor < 10000; i++)
            divisor *= 10;
        whole = 0;
    }
    RangeErrorInfo info;
    std::memset(&info, 0, sizeof info);
    info.minimum = low;
    info.maximum = high;
    info.type = type;
    info.divisor = (WORD)divisor;
    info.wholeNumbers = (DWORD)whole;
    info.decimals = decimals;
    INT units[2] = {0, 0};
    uut_GetUnitOptions(pge_GetSheetState(window), units);
    ConstraintContext constraints = {pge_GetModelData(context), context->document, context->device};
    cst_ShowRangeError(window, &constraints, divisor, whole, item, &info, type, &low, &high, units);
}

// Hands a value to the engine: 1 asks for the refresh with the changed ids,
// anything else shows the stored value again (2 also refocuses the field).
INT ApplyValue(MessageContext *context, const ControlRow *row, const EditSpec *editing, const ValueRecord *current,
               const ValueSlot *value)
{
    WORD *changed = nullptr;
    // The list of changed ids comes back through changed. On acceptance it goes along with the
    // refresh request and is not freed here; in the other cases it is released below.
    INT answer = pge_ApplyUserChoice(context, row, current, value, &changed);
    if (answer == PGE_CHOICE_ACCEPTED) {
        pge_RequestRefresh(context, 1, changed, row);
        return answer;
    }
    pge_FreeMemory(changed);
    // The engine did not take the value as a change, so the field goes back to the stored value
    // instead of keeping what was typed.
    ctl_ShowEditValue(context, row, editing);
    if (answer == PGE_CHOICE_REFUSED)
        SetFocus(RowControl(context, row));
    return answer;
}

} // namespace

// kindData points to a pointer to the EditSpec, hence the double indirection. Null gives null, on
// which ctl_EditHandler leaves the message alone.
const EditSpec *ctl_GetRowEditSpec(const void *kindData)
{
    return kindData ? *static_cast<const EditSpec *const *>(kindData) : nullptr;
}

// Items 268, 269 and 324 show one decimal in inches and none in millimetres
// (fixed point only in inches); 460, 461 and the margins two and one. Worked
// out from the sheet's unit at each use and never written into the EditSpec
// or DecimalSpec, which every sheet of the process shares.
INT ctl_GetEditFormat(HWND window, WORD item, const EditSpec *editing, DWORD *flags, INT *decimals)
{
    DWORD f = editing ? editing->flags : 0;
    INT d = editing && editing->decimals ? editing->decimals->decimals : 0;
    // Becomes 1 when the sheet's unit decided the decimals. It stays 0 when they come straight
    // from the spec, also for a length field whose item is not listed below.
    INT length = 0;
    if (editing && (editing->flags & UUT_EDIT_LENGTH)) {
        WORD unit = pge_GetMeasureSystem(pge_GetSheetState(window));
        INT unitDecimals = 0;
        bool inch = unit == PGE_UNIT_INCH;
        if (item == ITEM_BINDING_MARGIN || item == ITEM_MARGIN_B || item == ITEM_MARGIN_C) {
            uut_GetItemDecimals(item, inch ? 1 : 0, &unitDecimals);
            d = unitDecimals;
            // The flag is forced both ways, because the spec's own flag can be right for just one
            // of the two units. ctl_ShowEditValue and ctl_ReadEditValue both take it from here, so
            // a number is parsed in the same form as it was printed.
            f = inch ? (f | UUT_EDIT_FIXED_POINT) : (f & ~UUT_EDIT_FIXED_POINT);
            length = 1;
        } else if (item == ITEM_IMAGE_SHIFT_X || item == ITEM_IMAGE_SHIFT_Y ||
                   (item >= ITEM_MARGIN_FIRST && item <= ITEM_MARGIN_LAST)) {
            uut_GetItemDecimals(item, inch ? 1 : 0, &unitDecimals);
            d = unitDecimals;
            length = 1;
        }
    }
    if (flags)
        *flags = f;
    if (decimals)
        *decimals = d;
    return length;
}

// Converts between tenths of a millimetre, as stored, and hundredths of an inch, as shown on an
// inch sheet. On a millimetre sheet the value passes unchanged but the result is still 1; 0 means
// that the item is no length known here. The value is handed through out in both cases.
INT ctl_ConvertEditUnits(HWND window, INT direction, WORD item, WORD type, INT in, INT *out, const EditSpec *editing)
{
    (void)type;
    (void)editing;
    INT value = in;
    bool lowHalf = item == ITEM_BINDING_MARGIN || item == ITEM_MARGIN_B || item == ITEM_MARGIN_C ||
                   (item >= ITEM_MARGIN_FIRST && item <= ITEM_MARGIN_LAST);
    bool whole = item == ITEM_IMAGE_SHIFT_X || item == ITEM_IMAGE_SHIFT_Y;
    if (!lowHalf && !whole) {
        if (out)
            *out = in;
        return 0;
    }
    if (pge_GetMeasureSystem(pge_GetSheetState(window)) == PGE_UNIT_INCH) {
        if (whole) {
            value = direction == UUT_TO_SHOWN ? uut_TenthMmToHundredthInch(in, item) : uut_HundredthInchToTenthMm(in);
        } else {
            // These values are non-negative 16-bit numbers: the low half is
            // converted and the high half kept.
            INT low = (INT)(WORD)(in & 0xFFFF);
            INT converted = direction == UUT_TO_SHOWN ? uut_TenthMmToHundredthInch(low, item)
                                                      : uut_HundredthInchToTenthMm(low);
            DWORD high = (DWORD)in & 0xFFFF0000u;
            // With an input of 0x000100FE, 0xFE is converted and 0x00010000 is put back above it.
            // With an empty high half the result is not cut to 16 bits, so a conversion that grows
            // past 0xFFFF still reaches the range check of ctl_CommitEdit.
            value = high ? (INT)(high | ((DWORD)converted & 0xFFFFu)) : converted;
        }
    }
    if (out)
        *out = value;
    return 1;
}

// Caches are found by page window and control id. Null means that none was created yet or that it
// was dropped.
EditCache *ctl_FindEditCache(HWND window, INT controlId)
{
    return static_cast<EditCache *>(pge_FindControlData(CTL_EDIT_CACHE_LIST, window, controlId, window));
}

EditCache *ctl_CreateEditCache(HWND window, INT controlId, const EditSpec *editing)
{
    // An existing cache is returned as it is, without a look at editing. The first call therefore
    // decides whether the text buffers exist.
    if (EditCache *cache = ctl_FindEditCache(window, controlId))
        return cache;
    EditCache *cache = static_cast<EditCache *>(GlobalAlloc(GPTR, sizeof(EditCache)));
    if (!cache)
        return nullptr;
    // Numeric fields and a null spec get no text buffers. Other methods test committed and typed
    // for null to tell such a cache from that of a text field.
    if (IsTextSpec(editing)) {
        DWORD room = editing->maxLength + 1;
        // The two buffers hold different forms: committed the stored form, which is scrambled and
        // longer for a secret, and typed the clear text as the field shows it.
        cache->committedChars = IsSecretSpec(editing) ? SecretRoom(editing->maxLength) : room;
        cache->typedChars = room;
        cache->committed = static_cast<WCHAR *>(GlobalAlloc(GPTR, (size_t)cache->committedChars * sizeof(WCHAR)));
        cache->typed = static_cast<WCHAR *>(GlobalAlloc(GPTR, (size_t)cache->typedChars * sizeof(WCHAR)));
        if (!cache->committedChars || !cache->committed || !cache->typed) {
            FreeCache(cache);
            return nullptr;
        }
    }
    // A result other than 0 means that the list did not take the cache, so it still belongs to
    // this method and is freed here.
    if (pge_AddControlData(CTL_EDIT_CACHE_LIST, window, controlId, window, cache) != 0) {
        FreeCache(cache);
        return nullptr;
    }
    return cache;
}

INT ctl_DropEditCache(HWND window, INT controlId)
{
    EditCache *cache = ctl_FindEditCache(window, controlId);
    if (!cache)
        return 0;
    // The entry leaves the list before the memory is freed, so that no lookup can return a freed
    // cache. Pointers obtained earlier from ctl_FindEditCache are invalid after this.
    pge_RemoveControlData(CTL_EDIT_CACHE_LIST, window, controlId, window);
    FreeCache(cache);
    return 1;
}

// While stepping is not 0, the loss of focus does not commit the field (see EN_KILLFOCUS in
// ctl_EditHandler). Without a cache there is nowhere to keep the flag and the result is 0.
INT ctl_SetEditStepping(HWND page, DWORD controlId, DWORD stepping)
{
    EditCache *cache = ctl_FindEditCache(page, (INT)controlId);
    if (!cache)
        return 0;
    cache->stepping = stepping;
    return 1;
}

// Takes the present text of the control as the one shown, so ctl_CommitEdit sees it as unchanged.
// A missing cache is created without a spec, and thus without text buffers. If the text cannot be
// read, the earlier one is kept.
INT ctl_NoteShownEditText(HWND window, INT controlId)
{
    HWND control = window ? GetDlgItem(window, controlId) : nullptr;
    EditCache *cache = control ? ctl_CreateEditCache(window, controlId, nullptr) : nullptr;
    WCHAR *text = cache ? WindowText(control) : nullptr;
    if (!text)
        return 0;
    GlobalFree(cache->shown);
    cache->shown = text;
    return 1;
}

// Compares texts, not edits: "1.5" changed to "1.6" and back counts as unchanged. With no cache or
// no noted text the answer is 0, so a commit then reads the field.
INT ctl_IsEditTextUnchanged(HWND window, INT controlId)
{
    EditCache *cache = ctl_FindEditCache(window, controlId);
    HWND control = window ? GetDlgItem(window, controlId) : nullptr;
    if (!cache || !cache->shown || !control)
        return 0;
    WCHAR *text = WindowText(control);
    INT same = text && SameText(text, cache->shown) ? 1 : 0;
    GlobalFree(text);
    return same;
}

INT ctl_ShowEditValue(MessageContext *context, const ControlRow *row, const EditSpec *editing)
{
    HWND window = pge_GetContextWindow(context);
    HWND control = RowControl(context, row);
    const ValueRecord *value = window ? pge_GetCurrentValue(window, row) : nullptr;
    if (!control || !value || !editing)
        return 0;
    WCHAR *owned = nullptr;
    LPCWSTR text = nullptr;
    // The type of the stored value decides here, not the flags of the spec. The text still belongs
    // to the value record, which is why owned stays null unless a secret was decoded.
    if (value->type == ITEM_TYPE_STRING) {
        text = static_cast<LPCWSTR>(value->value.pointer);
        if (IsSecretSpec(editing) && text && text[0]) {
            LPWSTR clear = nullptr;
            if (scr_ConvertSecretText(0, text, &clear))
                text = owned = clear;
        }
    } else {
        DWORD flags = 0;
        INT decimals = 0;
        ctl_GetEditFormat(window, value->item, editing, &flags, &decimals);
        // The value is read at the width of its own type and then turned into the sheet's unit, so
        // number is a full INT from here on.
        INT number = ToShown(window, value->item, value->type, itm_ReadIntValue(value->type, &value->value), editing);
        INT signAllowed = (flags & UUT_EDIT_SIGN_ALLOWED) ? 1 : 0;
        if (flags & UUT_EDIT_FIXED_POINT) {
            uut_FormatFixedPoint(&owned, decimals, signAllowed, flags, number);
        } else {
            // number is now 32 bits wide whatever the item's type was, so narrow types are
            // formatted as LONG. DWORD keeps its own type, because its upper half would read as
            // negative in a LONG.
            WORD type = value->type == ITEM_TYPE_DWORD ? ITEM_TYPE_DWORD : ITEM_TYPE_LONG;
            uut_FormatItemValue(&owned, decimals, signAllowed, type, &number);
        }
        if (!owned)
            return 0;
        text = owned;
    }
    SetWindowTextW(control, text ? text : TEXT(""));
    GlobalFree(owned);
    if (EditCache *cache = ctl_FindEditCache(window, (INT)row->controlId)) {
        GlobalFree(cache->shown);
        // The text is read back from the control instead of copied from the string set above,
        // because ctl_IsEditTextUnchanged will compare it with what the control returns.
        cache->shown = WindowText(control);
    }
    if (pge_IsEditable(context))
        ctl_UpdateControlState(window, row, nullptr);
    return 1;
}

// Reads the field without storing anything. The character check and the length range of texts
// depend on check; maxLength and the parsing of numbers apply regardless. A text handed out
// through text belongs to the caller, also when the answer is a refusal.
INT ctl_ReadEditValue(MessageContext *context, const ControlRow *row, INT *value, WCHAR **text,
                      const EditSpec *editing, INT check)
{
    if (text)
        *text = nullptr;
    HWND window = pge_GetContextWindow(context);
    HWND control = RowControl(context, row);
    const ValueRecord *current = window ? pge_GetCurrentValue(window, row) : nullptr;
    if (!control || !current || !editing || !value)
        return CTL_READ_FAILED;
    WCHAR *typed = WindowText(control);
    if (!typed)
        return CTL_READ_FAILED;
    INT minimum = 0, maximum = 0;
    bool ranged = pge_GetNumericRange(context, row, &minimum, &maximum) != 0;
    DWORD flags = 0;
    INT decimals = 0;
    ctl_GetEditFormat(window, current->item, editing, &flags, &decimals);
    size_t chars = 0;
    while (typed[chars])
        chars++;
    INT answer = CTL_READ_ACCEPTED;
    // This limit counts characters, while the range of a text further down counts ANSI bytes.
    if (chars > editing->maxLength)
        answer = CTL_READ_REFUSED;
    if (IsTextSpec(editing)) {
        if (answer == CTL_READ_ACCEPTED && check) {
            const CharFilter *filter = editing->filter;
            if (!uut_CheckTextChars(typed, filter ? filter->singleRanges : nullptr,
                                    filter ? filter->doubleRanges : nullptr, filter ? filter->refusedSingle : nullptr,
                                    filter ? filter->refusedDouble : nullptr, flags, decimals)) {
                answer = CTL_READ_REFUSED;
            } else {
                // With a range of 4 to 8, three double-byte characters count as 6 bytes and pass.
                // An empty text passes below the minimum if the spec allows it. A text without a
                // range cannot be judged, which is a failure and not a refusal.
                INT length = AnsiLength(typed);
                if (length < 0 || !ranged) {
                    answer = CTL_READ_FAILED;
                } else if (!(length == 0 && (flags & UUT_EDIT_ALLOW_EMPTY)) &&
                           (length < minimum || length > maximum)) {
                    answer = CTL_READ_REFUSED;
                }
            }
        }
        *value = 0;
    } else {
        LPSTR ansi = nullptr;
        INT length = 0;
        // The parsers below take ANSI text, so the conversion has to succeed before the number can
        // be read.
        if (answer == CTL_READ_ACCEPTED && !uut_WideToAnsi(typed, &ansi, &length))
            answer = CTL_READ_FAILED;
        if (answer == CTL_READ_ACCEPTED && check &&
            !uut_CheckTextChars(typed, kDigitRanges, kWideDigitRanges, nullptr, nullptr, flags, decimals))
            answer = CTL_READ_REFUSED;
        INT number = 0;
        if (answer == CTL_READ_ACCEPTED) {
            INT parsed = (flags & UUT_EDIT_FIXED_POINT) ? ctl_ParseFixedPoint(ansi, &number, decimals, flags)
                                                        : uut_ParseDecimalInt(ansi, &number);
            if (!parsed)
                answer = CTL_READ_REFUSED;
        }
        GlobalFree(ansi);
        // A refused entry reports a number just past the limit in shown units: a maximum of 99
        // without conversion gives 100. With no range there is no such number, and the refusal
        // becomes a failure.
        if (answer == CTL_READ_REFUSED) {
            if (!ranged)
                answer = CTL_READ_FAILED;
            else
                number = ToShown(window, current->item, current->type, maximum, editing) + 1;
        }
        *value = number;
    }
    // The text goes to the caller unless the read failed or nobody asked for it; then it is freed
    // here.
    if (answer == CTL_READ_FAILED || !text)
        GlobalFree(typed);
    else
        *text = typed;
    return answer;
}

INT ctl_WarnEditText(MessageContext *context, const ControlRow *row, const EditSpec *editing)
{
    HWND window = pge_GetContextWindow(context);
    // A filter whose warning is PGE_NONE refuses silently: the result is 0 and no box opens.
    if (!window || !row || !editing || !editing->filter || editing->filter->warningId == PGE_NONE)
        return 0;
    EditCache *cache = ctl_FindEditCache(window, (INT)row->controlId);
    // One box at a time: a commit while the box is open opens no second one.
    if (cache && cache->warning)
        return 0;
    INT id = editing->filter->warningId;
    const OptionList *list = pge_GetCurrentOptionList(window, row);
    LPCWSTR name = list && list->label ? list->label : TEXT("");
    INT minimum = 0, maximum = 0;
    pge_GetNumericRange(context, row, &minimum, &maximum);
    WORD item = pge_GetCurrentItemId(window, row);
    // The flag is up just while the box is open. The box takes the focus, and the EN_KILLFOCUS
    // this may cause leads back through ctl_CommitEdit to this method.
    if (cache)
        cache->warning = 1;
    INT shown = ctl_ShowTextRuleWarning(window, id, name, minimum, maximum, item == ITEM_USER_TEXT ? 1 : minimum);
    if (cache)
        cache->warning = 0;
    return shown;
}

INT ctl_ShowTextRuleWarning(HWND owner, INT id, LPCWSTR name, INT minimum, INT maximum, INT from)
{
    ULONGLONG arguments[5] = {(ULONGLONG)(ULONG_PTR)(name ? name : TEXT("")), 0, 0, 0, 0};
    // Going through LONGLONG extends the sign, so a negative limit keeps its value in the 64-bit
    // argument.
    auto number = [](INT v) { return (ULONGLONG)(LONGLONG)v; };
    bool known = true;
    switch (id) {
    case CTL_STR_LENGTH_RULE:
        // The last argument is the limit in double-byte characters, which take two bytes each: a
        // maximum of 16 gives 8, and an odd one is rounded down.
        arguments[1] = number(minimum), arguments[2] = number(maximum), arguments[3] = number(maximum);
        arguments[4] = number(maximum / 2);
        break;
    case CTL_STR_RANGE_RULE_A:
    case CTL_STR_RANGE_RULE_B:
    case CTL_STR_RANGE_RULE_C:
        arguments[1] = number(minimum), arguments[2] = number(maximum);
        break;
    case CTL_STR_MAX_RULE:
        arguments[1] = number(maximum);
        break;
    case CTL_STR_FROM_RULE:
        arguments[1] = number(from), arguments[2] = number(maximum);
        break;
    default:
        known = false;
        break;
    }
    WCHAR *text = nullptr;
    if (known)
        uut_LoadFormattedString(nullptr, &text, 0, (UINT)id, arguments);
    // An id without a rule above, or a text that could not be formatted, is shown straight from
    // its resource by id, without arguments.
    INT shown = text ? uut_ResourceMessageBox(owner, CTL_STR_WARNING_CAPTION, nullptr, MB_ICONWARNING, UUT_NO_STRING,
                                              text)
                     : uut_ResourceMessageBox(owner, CTL_STR_WARNING_CAPTION, nullptr, MB_ICONWARNING, id, nullptr);
    GlobalFree(text);
    return shown > 0 ? 1 : 0;
}

WCHAR *ctl_MakeStoredText(DWORD flags, LPCWSTR text)
{
    // An empty secret is stored as an empty text and not scrambled. ctl_ShowEditValue matches this
    // by decoding non-empty secrets only.
    if (!(flags & UUT_EDIT_SECRET) || !text || !text[0])
        return CopyText(text);
    LPWSTR scrambled = nullptr;
    if (!scr_ConvertSecretText(SCR_MODE_ENCODE, text, &scrambled))
        return nullptr;
    return scrambled;
}

// Reads, checks and stores the field. Texts and numbers take separate paths, but both can return
// the answer of ApplyValue as it is, so the PGE_CHOICE_ values have to agree with the CTL_COMMIT_
// values that ctl_EditHandler compares with.
INT ctl_CommitEdit(MessageContext *context, UINT message, const ControlRow *row, const EditSpec *editing, INT check)
{
    (void)message;
    HWND window = pge_GetContextWindow(context);
    HWND control = RowControl(context, row);
    if (!control || !editing)
        return CTL_COMMIT_FAILED;
    if (!IsWindowEnabled(control))
        return CTL_COMMIT_UNCHANGED;
    // The no-drift rule: a text the field showed and nobody changed is not
    // read back, so that a value rounded for the sheet's unit stays as stored.
    if (ctl_IsEditTextUnchanged(window, (INT)row->controlId))
        return CTL_COMMIT_UNCHANGED;
    const ValueRecord *current = pge_GetCurrentValue(window, row);
    if (!current)
        return CTL_COMMIT_FAILED;
    EditCache *cache = ctl_FindEditCache(window, (INT)row->controlId);
    INT number = 0;
    WCHAR *typed = nullptr;
    INT read = ctl_ReadEditValue(context, row, &number, &typed, editing, check);
    if (read == CTL_READ_FAILED)
        return CTL_COMMIT_FAILED;
    if (IsTextSpec(editing)) {
        INT answer = CTL_COMMIT_FAILED;
        if (read == CTL_READ_REFUSED) {
            ctl_WarnEditText(context, row, editing);
            SetFocus(control);
            // While typing the text went into the settings unchecked: the last
            // committed text goes back, so a refused text never stays stored.
            if (cache && cache->committed) {
                ValueSlot slot = {};
                slot.pointer = cache->committed;
                WORD *changed = nullptr;
                pge_ApplyUserChoice(context, row, current, &slot, &changed);
                pge_FreeMemory(changed);
                // With typed emptied, the next live update sees a non-empty text as changed and
                // does not skip it as already stored.
                PutText(cache->typed, cache->typedChars, nullptr);
            }
            ctl_ShowEditValue(context, row, editing);
            // The request names no row, unlike that of an accepted value, because the text put
            // back did not come from this field's typing.
            pge_RequestRefresh(context, 1, nullptr, nullptr);
            answer = CTL_COMMIT_REFUSED;
        } else {
            WCHAR *stored = StoredForm(editing, typed);
            if (stored) {
                ValueSlot slot = {};
                slot.pointer = stored;
                answer = ApplyValue(context, row, editing, current, &slot);
                // An unchanged value counts as committed too. The live update has often stored the
                // same text already, and the commit is the moment when it becomes the one a later
                // refusal returns to.
                if (cache && answer != PGE_CHOICE_REFUSED && answer != PGE_CHOICE_FAILED) {
                    PutText(cache->committed, cache->committedChars, stored);
                    PutText(cache->typed, cache->typedChars, typed);
                }
                GlobalFree(stored);
            }
        }
        GlobalFree(typed);
        return answer;
    }
    GlobalFree(typed);
    INT minimum = 0, maximum = 0;
    if (!pge_GetNumericRange(context, row, &minimum, &maximum))
        return CTL_COMMIT_FAILED;
    INT stored = ToStored(window, current->item, current->type, number, editing);
    ValueSlot slot = {};
    // A refused entry, and a number outside the range however it converts
    // back (a 16-bit maximum plus 1 wraps, a rounding lands on the maximum),
    // gets the range message here and is never handed on to be stored.
    if (read == CTL_READ_REFUSED || stored < minimum || stored > maximum ||
        !PutNumber(current->type, stored, &slot)) {
        // The message comes while the refused entry is still visible. After it the stored value
        // replaces the entry and the focus returns to the field.
        ShowRangeMessage(context, row, editing, current->item, minimum, maximum);
        ctl_ShowEditValue(context, row, editing);
        SetFocus(control);
        return CTL_COMMIT_REFUSED;
    }
    return ApplyValue(context, row, editing, current, &slot);
}

// Stores a text field while it is being typed in. The result is 1 when the settings or the field
// changed, 0 when nothing was to be done or the engine did not take the text, and -1 on failure.
INT ctl_LiveUpdateEdit(MessageContext *context, const ControlRow *row, const EditSpec *editing)
{
    HWND window = pge_GetContextWindow(context);
    HWND control = RowControl(context, row);
    EditCache *cache = window && row ? ctl_FindEditCache(window, (INT)row->controlId) : nullptr;
    if (!control || !IsTextSpec(editing) || !cache || !cache->typed)
        return 0;
    const ValueRecord *current = pge_GetCurrentValue(window, row);
    WCHAR *text = WindowText(control);
    if (!current || !text) {
        GlobalFree(text);
        return -1;
    }
    INT answer = 0;
    INT minimum = 0, maximum = 0;
    INT length = AnsiLength(text);
    // Just the maximum is applied during typing. With a minimum of 4 the first three characters
    // could otherwise not be entered; ctl_CommitEdit checks the minimum later if its check is on.
    bool ranged = pge_GetNumericRange(context, row, &minimum, &maximum) != 0;
    if (length < 0) {
        answer = -1;
    } else if ((ranged && length > maximum) || Chars(text) > editing->maxLength) {
        // The keystroke past the limit is undone. The range counts ANSI bytes
        // and the field's length characters, so that a field of n characters
        // takes n double-byte characters where its range allows 2n bytes.
        SetWindowTextW(control, cache->typed);
        SendMessageW(control, EM_SETSEL, (WPARAM)-1, (LPARAM)-1);
        answer = 1;
    } else if (!SameText(text, cache->typed)) {
        // Reached when the text differs from typed. This comparison also ends the loop after an
        // undone keystroke: setting the text can bring another EN_CHANGE, but the text then equals
        // typed and nothing is stored.
        WCHAR *stored = StoredForm(editing, text);
        if (!stored) {
            answer = -1;
        } else {
            ValueSlot slot = {};
            slot.pointer = stored;
            WORD *changed = nullptr;
            INT applied = pge_ApplyUserChoice(context, row, current, &slot, &changed);
            if (applied == PGE_CHOICE_ACCEPTED) {
                pge_RequestRefresh(context, 1, changed, row);
                // typed follows the field, but committed is left alone, so ctl_CommitEdit can
                // still go back to the text from before the typing.
                PutText(cache->typed, cache->typedChars, text);
                answer = 1;
            } else {
                pge_FreeMemory(changed);
                if (applied == PGE_CHOICE_UNCHANGED)
                    PutText(cache->typed, cache->typedChars, text);
                answer = applied == PGE_CHOICE_FAILED ? -1 : 0;
            }
            GlobalFree(stored);
        }
    }
    GlobalFree(text);
    return answer;
}

// Routes the messages of a page to one edit row. The cache lives from PSN_SETACTIVE until the page
// is left, applied or reset, and each commit passes the checkMask bit of its own occasion. While
// the action is a cancel, nothing is committed.
INT_PTR ctl_EditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                        const void *kindData)
{
    const EditSpec *editing = ctl_GetRowEditSpec(kindData);
    HWND window = pge_GetContextWindow(context);
    HWND control = RowControl(context, row);
    if (!editing || !window || !control)
        return 0;
    INT id = (INT)row->controlId;
    UINT code = message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR *>(lParam)->code : 0;
    bool cancelling = pge_GetActionKind(context) == 2;
    switch (message) {
    case WM_NOTIFY:
        if (code == (UINT)PSN_SETACTIVE) {
            SendMessageW(control, row->kind == PGE_KIND_COMBO ? CB_LIMITTEXT : EM_LIMITTEXT, editing->maxLength, 0);
            // The cache has to exist before the value is shown, because ctl_ShowEditValue notes
            // the shown text in an existing cache and creates none. The text buffers are then
            // filled from the control.
            EditCache *cache = ctl_CreateEditCache(window, id, editing);
            ctl_ShowEditValue(context, row, editing);
            if (cache && cache->committed) {
                WCHAR *text = WindowText(control);
                WCHAR *stored = text ? StoredForm(editing, text) : nullptr;
                PutText(cache->committed, cache->committedChars, stored);
                PutText(cache->typed, cache->typedChars, text);
                GlobalFree(stored);
                GlobalFree(text);
            }
            return 0;
        }
        if (code == (UINT)PSN_KILLACTIVE) {
            INT_PTR answer = 0;
            // A refusal alone gives 1. A failed or unchanged commit does not hold the page.
            if (!cancelling && ctl_CommitEdit(context, message, row, editing, editing->checkMask & CTL_CHECK_ON_KILLACTIVE) ==
                                   CTL_COMMIT_REFUSED)
                answer = 1;
            ctl_DropEditCache(window, id);
            return answer;
        }
        if (code == (UINT)PSN_APPLY || code == (UINT)PSN_RESET)
            ctl_DropEditCache(window, id);
        return 0;
    case WM_COMMAND: {
        WORD notification = HIWORD(wParam);
        if (notification == EN_KILLFOCUS) {
            EditCache *cache = ctl_FindEditCache(window, id);
            // Without a cache the page is not active yet or was already left, so there is nothing
            // to commit.
            if (cache && !cache->stepping && !cancelling)
                ctl_CommitEdit(context, message, row, editing, editing->checkMask & CTL_CHECK_ON_FOCUS_LOSS);
            return 0;
        }
        if (notification == EN_CHANGE) {
            ctl_LiveUpdateEdit(context, row, editing);
            return 0;
        }
        return 1;
    }
    case PGE_MSG_VALIDATE:
        if (cancelling)
            return 0;
        return ctl_CommitEdit(context, message, row, editing, editing->checkMask & CTL_CHECK_ON_VALIDATE) ==
                       CTL_COMMIT_REFUSED
                   ? 1
                   : 0;
    case PGE_MSG_REFRESH: {
        if (IsTextSpec(editing)) {
            // The field that caused the refresh already holds its text. Setting it again would
            // move the caret while the user types.
            if (pge_GetRefreshSource(context) == row)
                return 0;
            EditCache *cache = ctl_FindEditCache(window, id);
            // The record holds the stored form, scrambled for a secret, which is the form
            // committed needs, so it is copied without conversion.
            const ValueRecord *value = pge_GetCurrentValue(window, row);
            if (cache && cache->committed && value && value->type == ITEM_TYPE_STRING)
                PutText(cache->committed, cache->committedChars, static_cast<LPCWSTR>(value->value.pointer));
        }
        ctl_ShowEditValue(context, row, editing);
        if (EditCache *cache = ctl_FindEditCache(window, id)) {
            // typed is brought level with the text just shown, so the next live update measures
            // the user's change against it.
            if (cache->typed) {
                WCHAR *text = WindowText(control);
                PutText(cache->typed, cache->typedChars, text);
                GlobalFree(text);
            }
        }
        return 0;
    }
    case PGE_MSG_RESET_NOTICE:
        ctl_ShowEditValue(context, row, editing);
        return 0;
    default:
        return 0;
    }
}

