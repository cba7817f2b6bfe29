// Constraint messages: display texts of settings and values, the lines that
// list the settings involved in a conflict, the message texts built from
// resource strings, and the boxes that put them to the user.
#include "cst_message.h"

#include "ddd.h"
#include "utl.h"

#include <cstring>

namespace {

// One pointer serves the whole process, and no lock guards it. While it is null,
// cst_GetUnitOptions answers 0, and the box functions that ask for the units give up before they
// build a text: cst_ShowConflictMessage and cst_ConfirmPosterPaper answer CST_NEXT_FAILED,
// cst_ShowNoticeList skips its box, and cst_ShowChangedSettings answers 1. The frame therefore has
// to register its source before a box can appear.
CstUnitOptionsSource g_unitSource = nullptr;

// Items never listed in any list, and those left out of item or change lines.
const WORD kNeverListed[] = {ITEM_AT_600_DPI, ITEM_LIST_HIDDEN, ITEM_STREAM_VERSION};

// ConflictItemBits in their table order and the item each stands for.
const struct {
    // cst_ListConflictBitLines walks the rows from top to bottom, so their order is also the order
    // of the lines the user reads.
    WORD bit, item;
} kConflictBitItems[] = {
    {CST_BIT_PAPER, ITEM_DM_PAPER_SIZE},
    {CST_BIT_OUTPUT_PAPER, ITEM_OUTPUT_PAPER},
    {CST_BIT_DM_SOURCE, ITEM_DM_DEFAULT_SOURCE},
    {CST_BIT_TRAY, ITEM_PAPER_TRAY},
    {CST_BIT_SOURCE_A, ITEM_SOURCE_A},
    {CST_BIT_SOURCE_B, ITEM_SOURCE_B},
    {CST_BIT_INSERT_PAPER, ITEM_INSERT_PAPER_SIZE},
    {CST_BIT_INSERTER_PAPER, ITEM_INSERTER_PAPER_SIZE},
    {CST_BIT_COVER_TRAY, ITEM_COVER_TRAY},
    {CST_BIT_TRAILING_TRAY, ITEM_TRAILING_TRAY},
    {CST_BIT_INSERT_TRAY, ITEM_INSERT_TRAY},
    {CST_BIT_BANNER_TRAY, ITEM_BANNER_TRAY},
};

// Items whose value is shown as a plain number.
const WORD kNumberItems[] = {ITEM_DM_COPIES,     ITEM_SCALING,        ITEM_BINDING_MARGIN, ITEM_MARGIN_B,
                             ITEM_BRIGHTNESS,    ITEM_BRIGHTNESS + 1, ITEM_BRIGHTNESS + 2, ITEM_BRIGHTNESS + 3,
                             ITEM_SATURATION,    ITEM_SATURATION + 1, ITEM_SATURATION + 2, ITEM_SATURATION + 3,
                             ITEM_CONTRAST,      ITEM_CONTRAST + 1,   ITEM_CONTRAST + 2,   ITEM_CONTRAST + 3,
                             ITEM_BOOKLET_SHEETS};

bool msg_InList(const WORD *list, size_t n, WORD item)
{
    for (size_t i = 0; i < n; ++i)
        if (list[i] == item)
            return true;
    return false;
}

// Consulted for item, condition and action lines. The lines made from conflict bits do not ask it,
// since their items come from kConflictBitItems.
bool msg_NeverListed(WORD item)
{
    return msg_InList(kNeverListed, sizeof(kNeverListed) / sizeof(kNeverListed[0]), item);
}

// Copies text into a buffer of chars characters; false when it does not fit.
bool msg_Copy(WCHAR *buffer, DWORD chars, const WCHAR *text)
{
    DWORD n = (DWORD)lstrlenW(text);
    // The extra one is the terminating NUL: 127 characters fit a buffer of 128, 128 do not. On a
    // refusal the buffer keeps its former content, so a caller must not read it as the new text.
    if (n + 1 > chars)
        return false;
    memcpy(buffer, text, (n + 1) * sizeof(WCHAR));
    return true;
}

// Appends text when the whole of it fits in a buffer of room characters.
void msg_Append(WCHAR *buffer, DWORD room, const WCHAR *text)
{
    DWORD have = (DWORD)lstrlenW(buffer), add = (DWORD)lstrlenW(text);
    // An addition that does not fit is dropped as a whole and the caller is not told, so a list
    // ends in a complete line rather than a cut one. A later, shorter line can still be added. The
    // copy takes the NUL along, which keeps the buffer terminated for the next call.
    if (have + add + 1 <= room)
        memcpy(buffer + have, text, (add + 1) * sizeof(WCHAR));
}

// Fills string id of the module with arguments into buffer; false when missing or cut.
bool msg_Format(HMODULE module, UINT id, WCHAR *buffer, DWORD chars, const ULONGLONG *arguments)
{
    WCHAR format[CST_MESSAGE_CHARS];
    // LoadStringW answers 0 for a string the module does not have, which makes a missing resource
    // a failure here instead of an empty message.
    if (!module || chars < 2 || LoadStringW(module, id, format, CST_MESSAGE_CHARS) <= 0)
        return false;
    INT n = utl_FormatNumbered(buffer, (WORD)(chars > 0xFFFF ? 0xFFFF : chars), format, arguments);
    // The text has to leave one character free besides its NUL, because a result that fills the
    // buffer cannot be told from one that was cut. With 128 characters of room, a result of 126 is
    // accepted and one of 127 is refused. The length passed to the formatter is a WORD, hence the
    // cap at 0xFFFF above.
    return n >= 0 && (DWORD)n + 2 <= chars;
}

// Packs a text pointer into one of the 64-bit argument slots of msg_Format. Only the address is
// stored, so the text must stay alive until the message is formatted. Going through ULONG_PTR
// widens a 32-bit address without extending its sign.
ULONGLONG msg_Text(const WCHAR *text)
{
    return (ULONGLONG)(ULONG_PTR)text;
}

// The value type of an item from the map, 0 when it has no storage.
WORD msg_ItemType(WORD item)
{
    const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
    return entry ? entry->type : 0;
}

// Reads the item's current value; the pointer a value text takes for it.
const void *msg_Current(ConstraintContext *context, WORD item, ValueSlot *slot, WORD *type)
{
    DWORD size = 0;
    // Cleared first because cst_FormatValueText reads a WORD from a value whatever its type; a
    // BYTE value then has a zero byte beside it rather than leftover stack content.
    slot->raw = 0;
    if (itm_GetValue(item, context->document, context->device, type, &size, slot) != ITM_STATUS_OK)
        return nullptr;
    // A STRING is handed on as the address of the slot that holds the text pointer, other types as
    // the address of their bytes. In both cases the answer points into the caller's slot, so the
    // slot has to outlive every use of the value.
    return *type == ITEM_TYPE_STRING ? (const void *)slot : (const void *)slot->bytes;
}

// The model's name of the item's record for a value (or of the item) into buffer.
bool msg_OptionName(ConstraintContext *context, WORD item, const void *value, WCHAR *buffer, DWORD chars)
{
    WCHAR *name = nullptr;
    ModelSession *s = context->session;
    // A null value asks for the name of the item itself, otherwise for the name of the option with
    // that value. The name arrives in a block of its own, which is why it can be shortened in
    // place below and must be freed whether or not it fits the buffer.
    if (ddd_GetOptionName(s->mainFile, s->linkedFile, item, value, &name) != DDD_OK || !name)
        return false;
    // A name is shown up to its first line break.
    for (WCHAR *p = name; *p; ++p)
        if (*p == '\n' || *p == '\r') {
            *p = 0;
            break;
        }
    bool copied = msg_Copy(buffer, chars, name);
    GlobalFree(name);
    return copied;
}

// A number of a type read from its bytes; false for a type without a number.
bool msg_ReadNumber(WORD type, const void *value, LONGLONG *out, bool *isSigned)
{
    if (!value)
        return false;
    // The type decides how many bytes are read and whether they carry a sign. The 64-bit result
    // holds a large DWORD such as 4000000000 without turning negative, which the sign handling of
    // the number printers relies on.
    switch (type) {
    case ITEM_TYPE_SHORT: *out = *(const SHORT *)value; *isSigned = true; return true;
    case ITEM_TYPE_WORD: *out = *(const WORD *)value; *isSigned = false; return true;
    case ITEM_TYPE_BYTE: *out = *(const BYTE *)value; *isSigned = false; return true;
    case ITEM_TYPE_LONG: case ITEM_TYPE_INT: *out = *(const INT *)value; *isSigned = true; return true;
    case ITEM_TYPE_DWORD: *out = *(const DWORD *)value; *isSigned = false; return true;
    default: return false;
    }
}

// Fetches a rule of type 7 (release with ddd_ReleaseRecord), or null.
ConstraintRuleRecord *msg_FetchRule(ConstraintContext *context, WORD id)
{
    void *loaded = nullptr;
    ModelSession *s = context->session;
    if (ddd_FetchRecord(DDD_FULL, s->mainFile, s->linkedFile, DDD_T_RULE7, id, 0, &loaded) != DDD_OK)
        return nullptr;
    return (ConstraintRuleRecord *)loaded;
}

const WORD *msg_Rules7(const ConstraintResult *result)
{
    // Falls back on the inline room for a result whose list pointer was not set. Readers should
    // come through here rather than use rules7 directly, because the list lies either inline or in
    // a heap block once it has outgrown that room.
    return result->rules7 ? result->rules7 : result->rules7Inline;
}

// One line: the item's name and a value's text (its current value for null);
// empty when the name begins with "!". False when a text cannot be had.
bool cst_FormatSettingLine(HMODULE module, ConstraintContext *context, WORD item, const void *value, INT withRanges,
                           const INT units[2], WCHAR *line)
{
    WCHAR name[CST_NAME_CHARS], text[CST_VALUE_CHARS];
    line[0] = 0;
    if (!cst_FormatValueText(0, module, context, name, item, nullptr, units))
        return false;
    // This is a success with an empty line. The list builders then append nothing but still mark
    // the item as listed, whereas an answer of false makes them abandon the whole list.
    if (name[0] == '!')
        return true;
    ValueSlot slot;
    WORD type = 0;
    // Fetches the current value only when the caller proposes none. The value then points into the
    // local slot, which stays alive until the text has been made.
    if (!value && !(value = msg_Current(context, item, &slot, &type)))
        return false;
    if (!cst_FormatValueText(withRanges, module, context, text, item, value, units))
        return false;
    ULONGLONG arguments[2] = {msg_Text(name), msg_Text(text)};
    return msg_Format(module, CST_STR_LINE, line, CST_LINE_CHARS, arguments);
}

// Shows a box with the module's caption; the answer, 0 when it cannot be shown.
int msg_Show(HWND owner, HMODULE module, const WCHAR *text, UINT style)
{
    WCHAR caption[CST_NAME_CHARS];
    // Accepts a null text, so callers can pass on the outcome of a failed build without testing
    // it. The answer 0 then means the same as a box that MessageBoxW could not show.
    if (!text || LoadStringW(module, CST_STR_CAPTION, caption, CST_NAME_CHARS) <= 0)
        return 0;
    return MessageBoxW(owner, text, caption, cst_BoxFlags(module, style));
}

// A new copy of text (GlobalFree) in *out; false when memory is short.
bool msg_NewText(WCHAR **out, const WCHAR *text, DWORD chars)
{
    *out = (WCHAR *)GlobalAlloc(GPTR, chars * sizeof(WCHAR));
    // chars is the size of the new buffer, not the length of the text, so the copy fails when the
    // text and its NUL need more than that. The out pointer is null after either failure.
    if (!*out)
        return false;
    if (!msg_Copy(*out, chars, text)) {
        GlobalFree(*out);
        *out = nullptr;
        return false;
    }
    return true;
}

} // namespace

// Records the unit-options source of the user-interface frame.
void cst_SetUnitOptionsSource(CstUnitOptionsSource source)
{
    g_unitSource = source;
}

// Asks the frame for the owner sheet's unit options.
INT cst_GetUnitOptions(HWND owner, INT options[2])
{
    // The frame answers per owner window. The options array is written by the source alone, so
    // callers start it with zeros and use it only after an answer of 1.
    if (!options || !g_unitSource)
        return 0;
    return g_unitSource(owner, options) ? 1 : 0;
}

// Compares the module's language string with the right-to-left languages.
INT cst_IsRtlLanguage(HMODULE module)
{
    WCHAR language[CST_VALUE_CHARS + 1];
    INT n = module ? LoadStringW(module, CST_STR_LANGUAGE, language, CST_VALUE_CHARS + 1) : 0;
    // An empty or missing language string says nothing about the reading order.
    if (n <= 0)
        return 0;
    static const WCHAR *const kRtl[] = {TEXT("1037"), TEXT("1025")};
    // The whole language string must match one of the entries, so other language ids read from
    // left to right.
    for (const WCHAR *rtl : kRtl)
        if (lstrcmpiW(language, rtl) == 0)
            return 1;
    return 0;
}

// Adds the right-to-left flags to a box style when the module's language reads so.
UINT cst_BoxFlags(HMODULE module, UINT style)
{
    return cst_IsRtlLanguage(module) ? style | MB_RIGHT | MB_RTLREADING : style;
}

// Loads and fills one message string into a new buffer.
INT cst_LoadMessage(HMODULE module, WCHAR **text, INT capacity, UINT id, const ULONGLONG *arguments)
{
    // On each failure after this test the out pointer is null, so callers may test either the
    // answer or the pointer. On success the caller owns the buffer and releases it with
    // GlobalFree.
    if (!text)
        return 0;
    *text = nullptr;
    // The capacity counts characters, not bytes. Zero, which the message builders in this file
    // pass, selects the common message size.
    if (capacity <= 0)
        capacity = CST_MESSAGE_CHARS;
    WCHAR *buffer = (WCHAR *)GlobalAlloc(GPTR, (SIZE_T)capacity * sizeof(WCHAR));
    if (!buffer)
        return 0;
    if (!msg_Format(module, id, buffer, (DWORD)capacity, arguments)) {
        GlobalFree(buffer);
        return 0;
    }
    *text = buffer;
    return 1;
}

// Prints a number by its type, scaled by a divisor.
INT cst_FormatScaledNumber(WCHAR *buffer, DWORD chars, WORD type, const void *value, DWORD divisor,
                           INT wholeNumbers)
{
    // A divisor of zero is refused for every type, texts included, before it could reach the
    // divisions below.
    if (!buffer || !value || !divisor)
        return 0;
    // Here a STRING value points straight at the characters. cst_FormatValueText differs: it
    // expects the address of a slot that holds the text pointer, so the two kinds of pointer must
    // not be exchanged.
    if (type == ITEM_TYPE_STRING)
        return msg_Copy(buffer, chars, (const WCHAR *)value) ? 1 : 0;
    LONGLONG number = 0;
    bool isSigned = false;
    if (!msg_ReadNumber(type, value, &number, &isSigned))
        return 0;
    WCHAR text[64];
    if (divisor == 1) {
        wsprintfW(text, isSigned ? TEXT("%d") : TEXT("%u"), isSigned ? (INT)number : (UINT)number);
    } else {
        // The sign is taken off and printed on its own because the whole part may be zero and
        // would lose it: -5 with divisor 10 gives whole 0 and rest 5, shown as "-0.5". Negating in
        // 64 bits also covers the smallest INT, whose magnitude does not fit an INT.
        bool negative = number < 0;
        ULONGLONG magnitude = negative ? (ULONGLONG)(-number) : (ULONGLONG)number;
        UINT whole = (UINT)(magnitude / divisor), rest = (UINT)(magnitude % divisor);
        const WCHAR *sign = negative ? TEXT("-") : TEXT("");
        // The remainder is cut off, not rounded: 1299 with divisor 100 is shown as "12".
        if (wholeNumbers) {
            wsprintfW(text, TEXT("%s%u"), sign, whole);
        } else {
            // The remainder padded to as many digits as the divisor has zeros.
            WCHAR zeros[16] = {0};
            // For 1205 with divisor 100, whole is 12 and rest is 5. The first loop counts two
            // places and the second leaves restDigits at 1, so one zero is put in front and the
            // text reads "12.05" instead of "12.5". The digits are true decimals only for a
            // divisor that is a power of ten.
            UINT places = 0, restDigits = 1;
            for (DWORD d = divisor; d >= 10 && places < 15; d /= 10)
                places++;
            for (UINT r = rest; r >= 10; r /= 10)
                restDigits++;
            for (UINT i = 0; restDigits + i < places; ++i)
                zeros[i] = '0';
            wsprintfW(text, TEXT("%s%u.%s%u"), sign, whole, zeros, rest);
        }
    }
    return msg_Copy(buffer, chars, text) ? 1 : 0;
}

// Prints a number with its remainder unpadded.
INT cst_FormatNumberText(WCHAR *buffer, DWORD chars, WORD type, const void *value, DWORD divisor)
{
    // Nothing has to be padded for these two cases, so the scaled printer does the work, including
    // the copy of a STRING.
    if (divisor == 1 || type == ITEM_TYPE_STRING)
        return cst_FormatScaledNumber(buffer, chars, type, value, divisor, 0);
    LONGLONG number = 0;
    bool isSigned = false;
    if (!buffer || !divisor || !msg_ReadNumber(type, value, &number, &isSigned))
        return 0;
    bool negative = number < 0;
    ULONGLONG magnitude = negative ? (ULONGLONG)(-number) : (ULONGLONG)number;
    WCHAR text[64];
    // With divisor 10 the remainder is a single digit, so 125 becomes "12.5" without padding. For
    // a larger divisor a short remainder loses its leading zeros, and a caller that needs them has
    // to use cst_FormatScaledNumber.
    wsprintfW(text, TEXT("%s%u.%u"), negative ? TEXT("-") : TEXT(""), (UINT)(magnitude / divisor),
              (UINT)(magnitude % divisor));
    return msg_Copy(buffer, chars, text) ? 1 : 0;
}

// The size text of a user paper slot.
INT cst_FormatUserPaperSize(HMODULE module, ConstraintContext *context, INT slot, const INT units[2],
                            WCHAR *buffer, DWORD chars)
{
    // The slot is an offset from the first width and height items, so the bounds keep the reads
    // below within the twenty user papers.
    if (!context || !units || !buffer || slot < 0 || slot > 19)
        return 0;
    UINT width = (WORD)itm_GetTypedValue(context->document, context->device, (WORD)(ITEM_USER_PAPER_WIDTH + slot),
                                         ITEM_TYPE_WORD);
    UINT height = (WORD)itm_GetTypedValue(context->document, context->device, (WORD)(ITEM_USER_PAPER_HEIGHT + slot),
                                          ITEM_TYPE_WORD);
    WCHAR w[32], h[32];
    UINT id = CST_STR_SIZE_MM;
    // units[0] chooses inches, and units[1] then cuts them to one decimal. A width of 826
    // hundredths is written "8.2" with units[1] set and "8.26" without. The two-digit form pads
    // with a zero, so 805 becomes "8.05".
    if (units[0]) {
        UINT wi = (UINT)utl_MmTenthsToInchHundredths((INT)width), hi = (UINT)utl_MmTenthsToInchHundredths((INT)height);
        if (units[1]) {
            wsprintfW(w, TEXT("%u.%u"), wi / 100, wi / 10 % 10);
            wsprintfW(h, TEXT("%u.%u"), hi / 100, hi / 10 % 10);
        } else {
            wsprintfW(w, TEXT("%u.%02u"), wi / 100, wi % 100);
            wsprintfW(h, TEXT("%u.%02u"), hi / 100, hi % 100);
        }
        id = CST_STR_SIZE_INCH;
    } else {
        // Sizes are kept in tenths of a millimetre and shown in whole ones, with the last digit
        // cut off: 2975 is shown as "297".
        wsprintfW(w, TEXT("%u"), width / 10);
        wsprintfW(h, TEXT("%u"), height / 10);
    }
    ULONGLONG arguments[2] = {msg_Text(w), msg_Text(h)};
    return msg_Format(module, id, buffer, chars, arguments) ? 1 : 0;
}

// The custom size range of a paper source that takes user paper.
INT cst_FormatSourceRange(HMODULE module, ConstraintContext *context, WORD recordType, WORD id, WCHAR *buffer,
                          DWORD chars)
{
    if (!context || !context->session || !buffer)
        return 0;
    ModelSession *s = context->session;
    void *source = nullptr;
    if (ddd_FetchRecord(DDD_FULL, s->mainFile, s->linkedFile, recordType, id, 0, &source) != DDD_OK || !source)
        return 0;
    bool userPaper = false;
    WORD paper = 0;
    // Papers are numbered from 1, and the first call that fails ends the list. The upper bound
    // keeps the WORD counter from wrapping to 0 and starting over on a very long list.
    for (WORD n = 1; n < 0xFFFF && ddd_GetSourcePaper(source, n, &paper) == DDD_OK; ++n)
        if (paper == PAPER_CODE_USER_FIRST) {
            userPaper = true;
            break;
        }
    SizePair least{}, most{};
    INT done = 0;
    // A source without the first user paper code has no custom range. The answer is then 0 and the
    // buffer is left alone, which cst_FormatValueText takes as nothing to add rather than as an
    // error.
    if (userPaper && ddd_GetSourceMinSize(source, &least) == DDD_OK && ddd_GetSourceMaxSize(source, &most) == DDD_OK) {
        // The resource string receives its numbers as least width, most width, least height and
        // most height. The division cuts the last digit, so 1480 is passed as 148.
        ULONGLONG arguments[4] = {least.cx / 10u, most.cx / 10u, least.cy / 10u, most.cy / 10u};
        done = msg_Format(module, CST_STR_SOURCE_RANGE, buffer, chars, arguments) ? 1 : 0;
    }
    ddd_ReleaseRecord(source);
    return done;
}

// The display text of an item or of a value of it.
INT cst_FormatValueText(INT withRanges, HMODULE module, ConstraintContext *context, WCHAR *buffer, WORD item,
                        const void *value, const INT units[2])
{
    // No size is passed in, so the buffer must have room for CST_VALUE_CHARS characters. The value
    // pointer follows the convention of msg_Current: the address of the bytes, or for a STRING the
    // address of the slot with the text pointer.
    if (!context || !context->session || !buffer)
        return 0;
    buffer[0] = 0;
    WCHAR extra[CST_VALUE_CHARS];
    extra[0] = 0;
    // Without a value the item's own name is wanted. The two per-page items get a further resource
    // text behind their name, and a missing one makes the whole name fail.
    if (!value) {
        if (!msg_OptionName(context, item, nullptr, buffer, CST_VALUE_CHARS))
            return 0;
        if ((item == ITEM_PER_PAGE_FIRST || item == ITEM_PER_PAGE_SECOND) &&
            LoadStringW(module, CST_STR_PER_PAGE, extra, CST_VALUE_CHARS) <= 0)
            return 0;
        msg_Append(buffer, CST_VALUE_CHARS, extra);
        return 1;
    }
    // Read for each item before its type is known, but compared only for paper and source items,
    // whose values are codes of this size. At least two readable bytes must therefore stand behind
    // the pointer.
    WORD code = *(const WORD *)value;
    // The model has no name for a user paper, so its text is put together from the stored name, a
    // blank and the size in the user's units. The output paper code for "same as paper" is
    // excepted and gets the model's name further down.
    if ((item == ITEM_DM_PAPER_SIZE || item == ITEM_OUTPUT_PAPER) && itm_IsCustomPaperCode(code) &&
        !(item == ITEM_OUTPUT_PAPER && code == PAPER_CODE_SAME_AS_PAPER)) {
        SHORT slot = itm_CustomPaperIndex(code);
        WORD type = 0;
        DWORD size = 0;
        ValueSlot stored{};
        if (itm_GetValue((WORD)(ITEM_USER_PAPER_NAME + slot), context->document, context->device, &type, &size,
                         &stored) != ITM_STATUS_OK ||
            type != ITEM_TYPE_STRING || !stored.pointer)
            return 0;
        if (!msg_Copy(buffer, CST_VALUE_CHARS, (const WCHAR *)stored.pointer))
            return 0;
        // The size is a required part of the text: without units, or when the size string cannot
        // be made, the whole value fails even though the name is already in the buffer.
        if (!units || !cst_FormatUserPaperSize(module, context, slot, units, extra, CST_VALUE_CHARS))
            return 0;
        msg_Append(buffer, CST_VALUE_CHARS, TEXT(" "));
        msg_Append(buffer, CST_VALUE_CHARS, extra);
        return 1;
    }
    if (msg_InList(kNumberItems, sizeof(kNumberItems) / sizeof(kNumberItems[0]), item)) {
        WORD type = msg_ItemType(item);
        // The two margins are shown with one decimal, so a stored 125 reads "12.5". The other
        // number items are printed as they are. The type comes from the item map because the
        // caller passes only a pointer.
        DWORD divisor = (item == ITEM_BINDING_MARGIN || item == ITEM_MARGIN_B) ? 10 : 1;
        return cst_FormatNumberText(buffer, CST_VALUE_CHARS, type, value, divisor);
    }
    if (item == ITEM_USER_ID) {
        // The value is the address of a slot, so it is dereferenced once to reach the text. A null
        // or empty text is shown by a resource string instead, so that the line does not end after
        // the item's name.
        const WCHAR *text = *(const WCHAR *const *)value;
        if (text && text[0])
            return msg_Copy(buffer, CST_VALUE_CHARS, text) ? 1 : 0;
        return LoadStringW(module, CST_STR_EMPTY_TEXT, buffer, CST_VALUE_CHARS) > 0 ? 1 : 0;
    }
    if (!msg_OptionName(context, item, value, buffer, CST_VALUE_CHARS))
        return 0;
    // The form-source and auto-select codes name no particular source, so there is no record whose
    // size range could be fetched for them.
    bool sourceItem = (item == ITEM_DM_DEFAULT_SOURCE && code != SOURCE_CODE_FORM_SOURCE) ||
                      (item == ITEM_PAPER_TRAY && code != SOURCE_CODE_AUTO_SELECT) || item == ITEM_SOURCE_A ||
                      item == ITEM_SOURCE_B;
    // A range that cannot be had is no failure: the text then stays the plain option name. The
    // item decides the record type, as source B has its own and the others share that of source A.
    if (withRanges && sourceItem &&
        cst_FormatSourceRange(module, context, item == ITEM_SOURCE_B ? DDD_T_SOURCE_B : DDD_T_SOURCE_A, code, extra,
                              CST_VALUE_CHARS))
        msg_Append(buffer, CST_VALUE_CHARS, extra);
    return 1;
}

// Adds an id to a zero-terminated list of listed ids.
void cst_AddToZeroList(WORD *listed, WORD item)
{
    // An id of 0 cannot be stored, since it marks the end of the list. A null list is allowed and
    // turns the duplicate check off, as cst_IsListed answers 0 for it.
    if (!listed || !item)
        return;
    for (WORD i = 0; i < CST_LISTED_MAX; ++i) {
        if (listed[i] == item)
            return;
        if (listed[i] == 0) {
            listed[i] = item;
            // Renews the terminator behind the new id unless the last counted entry was just
            // filled. The callers' arrays have one entry more than CST_LISTED_MAX and start with
            // zeros, so they stay terminated even then. Once full, the list takes no further ids
            // and gives no sign of it.
            if (i + 1 < CST_LISTED_MAX)
                listed[i + 1] = 0;
            return;
        }
    }
}

// Tests a zero-terminated list for an id.
INT cst_IsListed(const WORD *listed, WORD item)
{
    if (!listed)
        return 0;
    for (WORD i = 0; i < CST_LISTED_MAX && listed[i]; ++i)
        if (listed[i] == item)
            return 1;
    return 0;
}

// Lines of items with their current values.
INT cst_ListItemLines(HMODULE module, ConstraintContext *context, const WORD *items, WORD count, WORD *listed,
                      const INT units[2], WCHAR *text, DWORD room)
{
    if (!items || !text)
        return 0;
    // A count of 0 means that the list ends at its first zero id, not that it is empty; callers
    // with an empty counted list must not come here with 0. With a count, the entries are taken up
    // to it and their values are not tested for an end.
    for (WORD i = 0; count ? i < count : items[i] != 0; ++i) {
        WORD item = items[i];
        if (msg_NeverListed(item) || item == ITEM_PRINT_MODE || cst_IsListed(listed, item))
            continue;
        WCHAR line[CST_LINE_CHARS];
        // One line that cannot be made ends the whole list with 0. Lines appended before it stay
        // in the text, so the caller has to discard the text on failure.
        if (!cst_FormatSettingLine(module, context, item, nullptr, 0, units, line))
            return 0;
        msg_Append(text, room, line);
        cst_AddToZeroList(listed, item);
    }
    // Also the answer when every item was skipped, with nothing added to the text. Callers that
    // need a line test the first character of the text as well.
    return 1;
}

// Lines of the conditions that hold in the rules of list 1.
INT cst_ListConditionLines(HMODULE module, ConstraintContext *context, const FeatureChange *change,
                           const ConstraintResult *result, INT withRanges, WORD *listed, const INT units[2],
                           WCHAR *text, DWORD room)
{
    if (!context || !result || !text)
        return 0;
    const WORD *rules = msg_Rules7(result);
    for (WORD r = 0; r < result->ruleCount7; ++r) {
        ConstraintRuleRecord *rule = msg_FetchRule(context, rules[r]);
        if (!rule)
            return 0;
        // The whole flags word is compared, not just its code bits, so a rule of code 4 that has a
        // further flag set is still listed.
        if (rule->flags == 4) {
            ddd_ReleaseRecord(rule);
            continue;
        }
        ChainedCondition *c = rule->conditions.items;
        WORD n = rule->conditions.count, groupStart = 0, i = 0;
        while (i < n) {
            // The engine's own evaluator, so that a line is made only for a condition that conflicts.
            WORD holds = cst_EvaluateCondition(context, nullptr, nullptr, c[i].op, c[i].itemId, &c[i].value, nullptr);
            // A condition that cannot be evaluated fails the entire list, because the message
            // would otherwise name an incomplete set of causes. The fetched rule is released on
            // this and every other way out of the loop.
            if (holds == 2) {
                ddd_ReleaseRecord(rule);
                return 0;
            }
            if (holds == 1) {
                WORD last = i;
                // Combinator 2 joins alternatives: once one of them holds, the rest of the run is
                // passed over without being evaluated. Take A with combinator 1, B with 2 and C
                // with 3. A holds, but 1 links on, so nothing is listed yet. B holds, last moves
                // on to C, and the 3 there closes the group: A, B and C are listed and the next
                // group starts at index 3.
                while (last + 1 < n && c[last].combinator == 2)
                    last++;
                if (c[last].combinator != 1)
                    for (WORD k = groupStart; k <= last; ++k) {
                        WORD item = c[k].itemId;
                        // Left out are conditions of operator 9, items already shown and the item
                        // being changed, which the messages name separately from these lines.
                        if (c[k].op == 9 || (change && item == change->item) || cst_IsListed(listed, item) ||
                            msg_NeverListed(item))
                            continue;
                        WCHAR line[CST_LINE_CHARS];
                        if (!cst_FormatSettingLine(module, context, item, nullptr, withRanges, units, line)) {
                            ddd_ReleaseRecord(rule);
                            return 0;
                        }
                        msg_Append(text, room, line);
                        cst_AddToZeroList(listed, item);
                    }
                if (c[last].combinator == 3 || c[last].combinator == 4)
                    groupStart = (WORD)(last + 1);
                i = (WORD)(last + 1);
            } else if (c[i].combinator == 2) {
                // Another alternative follows, so the failure of this one does not decide the
                // group yet.
                i++;
            } else {
                WORD end = i;
                // Looks for the combinator 3 or 4 that closes the failed group. When there is one,
                // the walk resumes behind it and the group start moves along, so that conditions
                // of the failed group are not listed with the next one.
                while (end < n && c[end].combinator != 3 && c[end].combinator != 4)
                    end++;
                if (end < n) {
                    groupStart = (WORD)(end + 1);
                    i = (WORD)(end + 1);
                } else {
                    i++;
                }
            }
        }
        ddd_ReleaseRecord(rule);
    }
    return 1;
}

// Lines of the items named by the result's conflict bits.
INT cst_ListConflictBitLines(HMODULE module, ConstraintContext *context, const FeatureChange *change,
                             const ConstraintResult *result, WORD *listed, const INT units[2], WCHAR *text,
                             DWORD room)
{
    if (!context || !result || !text)
        return 0;
    for (const auto &row : kConflictBitItems) {
        // Passing the same listed array as for the condition lines keeps an item that is both a
        // condition and a conflict bit to one line.
        if (!(result->conflictBits & row.bit) || (change && row.item == change->item) || cst_IsListed(listed, row.item))
            continue;
        WCHAR line[CST_LINE_CHARS];
        if (!cst_FormatSettingLine(module, context, row.item, nullptr, 1, units, line))
            return 0;
        msg_Append(text, room, line);
        cst_AddToZeroList(listed, row.item);
    }
    return 1;
}

// Lines of the actions of rules of type 7, each item with the value it will take.
INT cst_ListRuleActionLines(HMODULE module, ConstraintContext *context, const WORD *rules, WORD count,
                            INT withRanges, WORD *listed, const INT units[2], WCHAR *text, DWORD room)
{
    // An empty list may come with a null pointer and succeeds without adding a line.
    if (!context || !text || (count && !rules))
        return 0;
    ModelSession *s = context->session;
    for (WORD r = 0; r < count; ++r) {
        ConstraintRuleRecord *rule = msg_FetchRule(context, rules[r]);
        if (!rule)
            return 0;
        for (WORD a = 0; a < rule->actions.count; ++a) {
            ItemCondition *action = &rule->actions.items[a];
            WORD item = action->itemId;
            if (msg_NeverListed(item) || item == ITEM_COLOR_CHANNEL || cst_IsListed(listed, item) ||
                !action->value.value)
                continue;
            // The action's value is copied so that a placeholder can be replaced without changing
            // the fetched rule record, and so that a short value is followed by zero bytes.
            ValueSlot slot{};
            const void *value = slot.bytes;
            if (action->value.type == ITEM_TYPE_STRING) {
                // Only the text pointer is taken over, so the rule must not be released before the
                // line is made. The value becomes the slot's address, the form cst_FormatValueText
                // expects for a STRING.
                slot.pointer = action->value.value;
                value = &slot;
            } else {
                // A value without a stated length is taken as four bytes, and more than eight are
                // not copied, which is the room used in the slot.
                WORD length = action->value.length ? action->value.length : 4;
                memcpy(slot.bytes, action->value.value, length > 8 ? 8 : length);
            }
            if (action->value.type == ITEM_TYPE_SHORT || action->value.type == ITEM_TYPE_WORD) {
                // Placeholders for the model's default of the item (0x8000) or of the paper (0x8001).
                WORD v = 0;
                memcpy(&v, slot.bytes, 2);
                if (v == 0x8000 || v == 0x8001) {
                    void *block = nullptr;
                    WORD type = 0;
                    // The placeholder is resolved before the line is made, so the user reads the
                    // value that will be set. For 0x8001 the default of item 8 is fetched, yet the
                    // line still carries the name of the action's own item.
                    if (ddd_ReadItemDefault(s->mainFile, s->linkedFile, v == 0x8000 ? item : 8, &block, &type) !=
                            DDD_OK ||
                        !block) {
                        ddd_ReleaseRecord(rule);
                        return 0;
                    }
                    memcpy(slot.bytes, block, 2);
                    GlobalFree(block);
                }
            }
            WCHAR line[CST_LINE_CHARS];
            if (!cst_FormatSettingLine(module, context, item, value, withRanges, units, line)) {
                ddd_ReleaseRecord(rule);
                return 0;
            }
            msg_Append(text, room, line);
            cst_AddToZeroList(listed, item);
        }
        ddd_ReleaseRecord(rule);
    }
    return 1;
}

// An item list message, or the bare lines for string id -3.
INT cst_BuildItemListMessage(WCHAR **text, HMODULE module, ConstraintContext *context, const WORD *items,
                             WORD count, INT stringId, const INT units[2])
{
    if (!text)
        return 0;
    *text = nullptr;
    WORD listed[CST_LISTED_MAX + 1] = {0};
    WCHAR lines[CST_MESSAGE_CHARS];
    lines[0] = 0;
    // A list whose items were all skipped makes no message, so the answer 0 covers both nothing to
    // say and a failure.
    if (!cst_ListItemLines(module, context, items, count, listed, units, lines, CST_MESSAGE_CHARS) || !lines[0])
        return 0;
    // The caller gets the bare lines in a buffer of full message size, released with GlobalFree
    // like a built message.
    if (stringId == -3)
        return msg_NewText(text, lines, CST_MESSAGE_CHARS) ? 1 : 0;
    ULONGLONG arguments[1] = {msg_Text(lines)};
    return cst_LoadMessage(module, text, 0, (UINT)stringId, arguments);
}

// The value message of one item.
INT cst_BuildValueMessage(WCHAR **text, HMODULE module, ConstraintContext *context, WORD item, const INT units[2])
{
    if (!text)
        return 0;
    *text = nullptr;
    WCHAR name[CST_NAME_CHARS], valueText[CST_VALUE_CHARS];
    ValueSlot slot;
    WORD type = 0;
    const void *value = context ? msg_Current(context, item, &slot, &type) : nullptr;
    // Both texts come from the same routine: the null value yields the item's name, the second
    // call the text of its current value.
    if (!value || !cst_FormatValueText(0, module, context, name, item, nullptr, units) ||
        !cst_FormatValueText(0, module, context, valueText, item, value, units))
        return 0;
    ULONGLONG arguments[2] = {msg_Text(name), msg_Text(valueText)};
    return cst_LoadMessage(module, text, 0, CST_STR_VALUE, arguments);
}

// An item list message by mode, with the changed item's name and value.
INT cst_BuildConflictMessage(WCHAR **text, WORD mode, HMODULE module, ConstraintContext *context,
                             const FeatureChange *change, const WCHAR *name, const WCHAR *valueText,
                             const WORD *items, const INT units[2])
{
    static const UINT kStrings[4] = {CST_STR_ITEMS_MODE0, CST_STR_ITEMS_MODE1, CST_STR_ITEMS_MODE2,
                                     CST_STR_ITEMS_MODE3};
    if (!text)
        return 0;
    *text = nullptr;
    WORD kind = mode & 0xF;
    if (kind > 3 || !items || !context)
        return 0;
    WORD listed[CST_LISTED_MAX + 1] = {0};
    WCHAR lines[CST_MESSAGE_CHARS];
    lines[0] = 0;
    // The count of 0 makes this list end at its first zero id, the form in which
    // cst_CheckPosterPaper hands back the involved items.
    if (!cst_ListItemLines(module, context, items, 0, listed, units, lines, CST_MESSAGE_CHARS) || !lines[0])
        return 0;
    ULONGLONG arguments[3] = {msg_Text(lines), 0, 0};
    WCHAR nameText[CST_NAME_CHARS], proposed[CST_VALUE_CHARS];
    // Modes 0 and 1 fill their string with name, value and lines, in that order. Modes 2 and 3
    // take the lines alone, as the first argument, and ignore the name and value.
    if (kind <= 1) {
        if (!(mode & 0x2)) {
            // Texts given by the caller win; the change is used only for what is missing. Without
            // a value text the change must carry a value, or no message is made.
            if (!name) {
                if (!change || !cst_FormatValueText(0, module, context, nameText, change->item, nullptr, units))
                    return 0;
                name = nameText;
            }
            if (!valueText) {
                if (!change || !change->value ||
                    !cst_FormatValueText(1, module, context, proposed, change->item, change->value, units))
                    return 0;
                valueText = proposed;
            }
        }
        arguments[0] = msg_Text(name ? name : TEXT(""));
        arguments[1] = msg_Text(valueText ? valueText : TEXT(""));
        arguments[2] = msg_Text(lines);
    }
    return cst_LoadMessage(module, text, 0, kStrings[kind], arguments);
}

// The rule warning or question of codes 2, 3 and 8.
INT cst_BuildRuleConflictMessage(WCHAR **text, HMODULE module, ConstraintContext *context,
                                 const FeatureChange *change, const ConstraintResult *result, INT question,
                                 const WCHAR *extra1, const WCHAR *extra2, const INT units[2])
{
    if (!text)
        return 0;
    *text = nullptr;
    if (!context || !change || !result)
        return 0;
    // One listed array serves the three lists below, so an item gets one line in the whole
    // message. The order matters: an item already shown among the conflicts is left out of the
    // changes that follow.
    WORD listed[CST_LISTED_MAX + 1] = {0};
    INT withRanges = result->conflictBits != 0;
    WCHAR conflicts[CST_CONFLICT_CHARS], changes[CST_CHANGE_CHARS];
    conflicts[0] = changes[0] = 0;
    if (!cst_ListConditionLines(module, context, change, result, withRanges, listed, units, conflicts,
                                CST_CONFLICT_CHARS))
        return 0;
    if (withRanges &&
        !cst_ListConflictBitLines(module, context, change, result, listed, units, conflicts, CST_CONFLICT_CHARS))
        return 0;
    if (extra1)
        msg_Append(conflicts, CST_CONFLICT_CHARS, extra1);
    // A plain warning leaves the changes text empty and does not use extra2. The empty text is
    // still passed as an argument, so both forms can share the same layout.
    if (question) {
        if (!cst_ListRuleActionLines(module, context, msg_Rules7(result), result->ruleCount7, withRanges, listed,
                                     units, changes, CST_CHANGE_CHARS))
            return 0;
        if (extra2)
            msg_Append(changes, CST_CHANGE_CHARS, extra2);
    }
    WCHAR name[CST_NAME_CHARS], proposed[CST_VALUE_CHARS];
    if (!cst_FormatValueText(0, module, context, name, change->item, nullptr, units))
        return 0;
    bool withValue = change->value != nullptr;
    if (withValue && !cst_FormatValueText(1, module, context, proposed, change->item, change->value, units))
        return 0;
    ULONGLONG arguments[4];
    UINT id;
    // Without a value the arguments after the name move up by one, so the strings with and without
    // a value number their arguments differently and cannot be exchanged.
    if (withValue) {
        ULONGLONG list[4] = {msg_Text(name), msg_Text(proposed), msg_Text(conflicts), msg_Text(changes)};
        memcpy(arguments, list, sizeof(list));
        id = question ? CST_STR_RULE_ASK_VALUE : CST_STR_RULE_WARN_VALUE;
    } else {
        ULONGLONG list[4] = {msg_Text(name), msg_Text(conflicts), msg_Text(changes), 0};
        memcpy(arguments, list, sizeof(list));
        id = question ? CST_STR_RULE_ASK : CST_STR_RULE_WARN;
    }
    return cst_LoadMessage(module, text, 0, id, arguments);
}

// The position question of code 5.
INT cst_BuildPositionMessage(WCHAR **text, HMODULE module, ConstraintContext *context, const FeatureChange *change,
                             const ConstraintResult *result, const INT units[2])
{
    if (!text)
        return 0;
    *text = nullptr;
    if (!context || !change || !result)
        return 0;
    WORD listed[CST_LISTED_MAX + 1] = {0};
    WCHAR changes[CST_CHANGE_CHARS];
    changes[0] = 0;
    if (!cst_ListRuleActionLines(module, context, msg_Rules7(result), result->ruleCount7, result->conflictBits != 0,
                                 listed, units, changes, CST_CHANGE_CHARS))
        return 0;
    WCHAR name[CST_NAME_CHARS], proposed[CST_VALUE_CHARS], option[CST_VALUE_CHARS];
    // The question always quotes the proposed value, so a check of the current value, which has
    // none, makes no message here.
    if (!cst_FormatValueText(0, module, context, name, change->item, nullptr, units) || !change->value ||
        !cst_FormatValueText(1, module, context, proposed, change->item, change->value, units))
        return 0;
    bool found = false;
    const WORD *rules = msg_Rules7(result);
    for (WORD r = 0; r < result->ruleCount7 && !found; ++r) {
        ConstraintRuleRecord *rule = msg_FetchRule(context, rules[r]);
        if (!rule)
            return 0;
        for (WORD i = 0; i < rule->conditions.count && !found; ++i) {
            WORD item = rule->conditions.items[i].itemId;
            // The message quotes the current option of one position setting. The first binding
            // edge or staple condition found in the fired rules supplies it, and both loops then
            // stop. When no rule has such a condition, there is no message.
            if (item != ITEM_BINDING_EDGE && item != ITEM_STAPLE)
                continue;
            ValueSlot slot;
            WORD type = 0;
            const void *value = msg_Current(context, item, &slot, &type);
            if (!value || !msg_OptionName(context, item, value, option, CST_VALUE_CHARS)) {
                ddd_ReleaseRecord(rule);
                return 0;
            }
            found = true;
        }
        ddd_ReleaseRecord(rule);
    }
    if (!found)
        return 0;
    ULONGLONG arguments[4] = {msg_Text(name), msg_Text(proposed), msg_Text(option), msg_Text(changes)};
    return cst_LoadMessage(module, text, 0, CST_STR_POSITION_ASK, arguments);
}

// The condition warning of code 7.
INT cst_BuildConditionMessage(WCHAR **text, HMODULE module, ConstraintContext *context,
                              const FeatureChange *change, const ConstraintResult *result, const INT units[2])
{
    if (!text)
        return 0;
    *text = nullptr;
    if (!context || !change || !result)
        return 0;
    WORD listed[CST_LISTED_MAX + 1] = {0};
    WCHAR conditions[CST_CONFLICT_CHARS], name[CST_NAME_CHARS];
    conditions[0] = 0;
    // The conflict bits only decide whether paper ranges are shown; their items get no lines of
    // their own in this message.
    if (!cst_ListConditionLines(module, context, change, result, result->conflictBits != 0, listed, units,
                                conditions, CST_CONFLICT_CHARS) ||
        !cst_FormatValueText(0, module, context, name, change->item, nullptr, units))
        return 0;
    ULONGLONG arguments[2] = {msg_Text(name), msg_Text(conditions)};
    return cst_LoadMessage(module, text, 0, CST_STR_CONDITION_WARN, arguments);
}

// The notice of the fired rules whose code is 9.
INT cst_BuildNoticeMessage(WCHAR **text, HMODULE module, ConstraintContext *context, const ConstraintResult *result,
                           const INT units[2])
{
    if (!text)
        return 0;
    *text = nullptr;
    if (!context || !result)
        return 0;
    WORD notices[CST_RULE_INLINE * 4];
    WORD n = 0;
    const WORD *rules = msg_Rules7(result);
    // Collects at most the room of the array, 8 * 4 = 32 rules; matching rules beyond that are not
    // shown.
    for (WORD r = 0; r < result->ruleCount7 && n < sizeof(notices) / sizeof(notices[0]); ++r) {
        ConstraintRuleRecord *rule = msg_FetchRule(context, rules[r]);
        if (!rule)
            return 0;
        // Only the low byte holds the code, so a rule with flags 0x0209 counts as code 9 as well.
        if ((rule->flags & CST_RULE_CODE_MASK) == 9)
            notices[n++] = rules[r];
        ddd_ReleaseRecord(rule);
    }
    if (!n)
        return 0;
    WORD listed[CST_LISTED_MAX + 1] = {0};
    WCHAR changes[CST_CHANGE_CHARS];
    changes[0] = 0;
    if (!cst_ListRuleActionLines(module, context, notices, n, 0, listed, units, changes, CST_CHANGE_CHARS))
        return 0;
    ULONGLONG arguments[1] = {msg_Text(changes)};
    return cst_LoadMessage(module, text, 0, CST_STR_NOTICE, arguments);
}

// The value warning of codes 10 to 13.
INT cst_BuildValueChangeMessage(WCHAR **text, HMODULE module, ConstraintContext *context,
                                const FeatureChange *change, SHORT code, const INT units[2])
{
    if (!text)
        return 0;
    *text = nullptr;
    // An id of 0 stands for a code that this message does not serve, and the next test turns it
    // into a failure.
    UINT id = (code == 10 || code == 11) ? CST_STR_VALUE_WARN : (code == 12 || code == 13) ? CST_STR_VALUE_WARN2 : 0;
    if (!id || !context || !change || !change->value)
        return 0;
    WCHAR name[CST_NAME_CHARS], proposed[CST_VALUE_CHARS];
    if (!cst_FormatValueText(0, module, context, name, change->item, nullptr, units) ||
        !cst_FormatValueText(1, module, context, proposed, change->item, change->value, units))
        return 0;
    ULONGLONG arguments[2] = {msg_Text(name), msg_Text(proposed)};
    return cst_LoadMessage(module, text, 0, id, arguments);
}

// Shows the message of a result code and answers the sheet's next step.
WORD cst_ShowConflictMessage(HWND owner, ConstraintContext *context, const FeatureChange *change,
                             const WCHAR *extra1, const WCHAR *extra2, const ConstraintResult *result)
{
    if (!result)
        return CST_NEXT_FAILED;
    SHORT code = result->code;
    // Answered before the context and units are looked at, so these codes succeed without a box
    // and without a registered frame. Code 9 is accepted here and has its own box in
    // cst_ShowNoticeList.
    if (code == 0 || code == 4 || code == 9)
        return CST_NEXT_ACCEPT;
    bool known = code == 2 || code == 3 || code == 5 || code == 7 || code == 8 || (code >= 10 && code <= 13);
    if (!known)
        return CST_NEXT_FAILED;
    INT units[2] = {0, 0};
    if (!context || !change || !cst_GetUnitOptions(owner, units))
        return CST_NEXT_FAILED;
    HMODULE module = utl_GetResourceModule();
    WCHAR *text = nullptr;
    switch (code) {
    case 2:
        // The answer need not be tested: a failed build leaves the text null, and msg_Show then
        // shows nothing. The change is turned down either way.
        cst_BuildRuleConflictMessage(&text, module, context, change, result, 0, extra1, extra2, units);
        msg_Show(owner, module, text, MB_ICONWARNING);
        break;
    case 3:
    case 5:
    case 8: {
        if (code == 5)
            cst_BuildPositionMessage(&text, module, context, change, result, units);
        else
            cst_BuildRuleConflictMessage(&text, module, context, change, result, 1, extra1, extra2, units);
        // Only OK accepts. Cancel, a text that could not be built and a box that could not be
        // shown all reject the change, so settings are not altered without the user's consent.
        int answer = text ? msg_Show(owner, module, text, MB_OKCANCEL | MB_ICONINFORMATION) : 0;
        if (text)
            GlobalFree(text);
        if (answer == IDOK)
            return CST_NEXT_ACCEPT;
        // Code 8 asks the same question as code 3 but reports its rejection with the step that
        // code 7 uses, so the sheet can tell the two apart.
        return code == 8 ? CST_NEXT_REJECT_CONDITION : CST_NEXT_REJECT;
    }
    case 7:
        cst_BuildConditionMessage(&text, module, context, change, result, units);
        msg_Show(owner, module, text, MB_ICONWARNING);
        if (text)
            GlobalFree(text);
        return CST_NEXT_REJECT_CONDITION;
    default:
        cst_BuildValueChangeMessage(&text, module, context, change, code, units);
        msg_Show(owner, module, text, MB_ICONWARNING);
        break;
    }
    if (text)
        GlobalFree(text);
    return CST_NEXT_REJECT;
}

// Tells the user when the scaled page does not fit the poster tiles: 9 when
// it fits or after the box, 3 when the box cannot be shown, 1 on error.
WORD cst_ConfirmPosterPaper(HWND owner, ConstraintContext *context, const FeatureChange *change)
{
    WORD *involved = nullptr;
    WORD code = cst_CheckPosterPaper(context, change, &involved);
    if (code == CST_OK)
        return CST_NEXT_ACCEPT;
    // The involved list belongs to this function once the check returns, so it is freed on each
    // path from here on.
    if ((code != 13 && code != 14) || !involved) {
        if (involved)
            GlobalFree(involved);
        return CST_NEXT_FAILED;
    }
    INT units[2] = {0, 0};
    if (!cst_GetUnitOptions(owner, units)) {
        GlobalFree(involved);
        return CST_NEXT_FAILED;
    }
    HMODULE module = utl_GetResourceModule();
    WCHAR *text = nullptr;
    // Code 13 lists the settings the page is too large for, code 14 those that leave tiles empty.
    cst_BuildConflictMessage(&text, code == 13 ? 1 : 0, module, context, change, nullptr, nullptr, involved, units);
    GlobalFree(involved);
    int answer = text ? msg_Show(owner, module, text, MB_ICONINFORMATION) : 0;
    if (text)
        GlobalFree(text);
    // The box has only an OK button, so any answer but 0 means that the user has seen it, and the
    // change goes ahead.
    return answer ? CST_NEXT_ACCEPT : CST_NEXT_REJECT;
}

// Shows the notice of the fired list-7 rules of code 9.
WORD cst_ShowNoticeList(HWND owner, ConstraintContext *context, const ConstraintResult *result)
{
    INT units[2] = {0, 0};
    // The notice only informs, so the answer is the same whether or not the box appears, and a
    // failure cannot hold up the sheet.
    if (!context || !result || !cst_GetUnitOptions(owner, units))
        return CST_NEXT_NOTICE;
    HMODULE module = utl_GetResourceModule();
    WCHAR *text = nullptr;
    if (cst_BuildNoticeMessage(&text, module, context, result, units)) {
        msg_Show(owner, module, text, MB_ICONINFORMATION);
        GlobalFree(text);
    }
    return CST_NEXT_NOTICE;
}

// Asks before a re-check changes the listed settings.
WORD cst_ShowChangedSettings(HWND owner, ModelSession *session, DocumentSettings *document, DeviceSettings *device,
                             const WORD *items, WORD count)
{
    INT units[2] = {0, 0};
    // An empty list answers 1 like a failure, so a caller with no changed items should not ask at
    // all.
    if (!session || !document || !device || !items || !count || !cst_GetUnitOptions(owner, units))
        return 1;
    ConstraintContext context = {session, document, device};
    HMODULE module = utl_GetResourceModule();
    WORD listed[CST_LISTED_MAX + 1] = {0};
    WCHAR lines[CST_MESSAGE_CHARS];
    lines[0] = 0;
    if (!cst_ListItemLines(module, &context, items, count, listed, units, lines, CST_MESSAGE_CHARS))
        return 1;
    // Every changed item is one that is not shown to the user. There is nothing to ask, and the
    // answer is the same as for OK.
    if (!lines[0])
        return 0;
    WCHAR *text = nullptr;
    ULONGLONG arguments[1] = {msg_Text(lines)};
    if (!cst_LoadMessage(module, &text, 0, CST_STR_CHANGED_ASK, arguments))
        return 1;
    int answer = msg_Show(owner, module, text, MB_OKCANCEL | MB_ICONINFORMATION);
    GlobalFree(text);
    if (answer == IDOK)
        return 0;
    // Cancel is kept apart from a box that could not be shown: 8 is the user's refusal, 1 a
    // failure.
    return answer == IDCANCEL ? 8 : 1;
}

// Shows the range message of a value outside its range.
WORD cst_ShowRangeError(HWND owner, ConstraintContext *context, DWORD divisor, INT wholeNumbers, WORD item,
                        const RangeErrorInfo *info, WORD type, const void *minimum, const void *maximum,
                        const INT units[2])
{
    if (!context || !minimum || !maximum)
        return 1;
    HMODULE module = utl_GetResourceModule();
    WCHAR name[CST_NAME_CHARS], low[CST_VALUE_CHARS], high[CST_VALUE_CHARS];
    // A text in the range info takes precedence over the item's name, and only without it must the
    // item be other than 0.
    if (info && info->text[0]) {
        if (!msg_Copy(name, CST_NAME_CHARS, info->text))
            return 1;
    } else if (!item || !cst_FormatValueText(0, module, context, name, item, nullptr, units)) {
        return 1;
    }
    if (!divisor)
        divisor = 1;
    // Both limits are printed with the same type, divisor and rounding, so they can be compared in
    // the message. With divisor 10 and wholeNumbers 0, the limits 0 and 999 read "0.0" and "99.9".
    if (!cst_FormatScaledNumber(low, CST_VALUE_CHARS, type, minimum, divisor, wholeNumbers) ||
        !cst_FormatScaledNumber(high, CST_VALUE_CHARS, type, maximum, divisor, wholeNumbers))
        return 1;
    WCHAR *text = nullptr;
    ULONGLONG arguments[3] = {msg_Text(name), msg_Text(low), msg_Text(high)};
    if (!cst_LoadMessage(module, &text, 0, CST_STR_RANGE, arguments))
        return 1;
    int answer = msg_Show(owner, module, text, MB_ICONWARNING);
    GlobalFree(text);
    return answer ? 0 : 1;
}
