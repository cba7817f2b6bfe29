// Job header builder: walks the model's header template (type 15) for one job
// and writes the universal exit and the PJL lines, LF-ended, into the caller's
// buffer, never past its capacity.
#include "jhd.h"

#include <winspool.h>

#include "ddd_session.h"
#include "dmv.h"
#include "utl.h"
#include "utl_text.h"

#include <cstring>

// Turns the model's header line records into the PJL text of one job. jhd_BuildHeader writes the
// universal exit, then loads records by rising index and takes each through the skip check, the
// chained tests and a writer. A HeaderContext carries buffer, length and flags to the writers,
// with jhd_Put as the bounded append; a HeaderLineState carries what was last remembered from
// record to record. Writers return the bytes added, 0 for nothing or a negative code, which ends
// the build unless attribute mode turns it into an omitted line. jhd_GetHeaderSize is a separate
// estimate that the build does not consult.
#define JHD_UEL_LENGTH 9
#define JHD_SET_JOBATTR "@PJL SET JOBATTR="

// Paper names of items 410 and 411 by paper code.
struct HeaderPaperName {
    WORD code;
    const CHAR *name;
};

// The HeaderPaperName table: the header's paper name of each paper code.
static const HeaderPaperName jhd_PaperNames[] = {
    {8, "A3"},          {9, "A4"},         {11, "A5"},
    {70, "A6"},         {12, "B4"},        {13, "B5"},
    {1, "INCH85_11"},   {14, "INCH85_13"}, {5, "INCH85_14"},
    {3, "INCH11_17"},   {6, "INCH55_85"},  {259, "INCH8_10"},
    {260, "INCH12_18"}, {261, "SRA3"},     {257, "8KAI"},
    {258, "16KAI"},     {43, "HAGAKI"},    {PAPER_CODE_USER_FIRST, "UNFIXED:%hu:%hu"},
};

// A header field of the main file as a number of its stored size.
static DWORD jhd_HeaderNumber(ModelFile *file, DWORD key)
{
    const HeaderFieldRow *row = ddd_HeaderFieldRow(key);
    // A missing row, a stored size of 0 or one above 4 falls back to 4 bytes, so the size asked
    // for stays within 1 to 4 and fits the DWORD result.
    WORD size = row && row->size && row->size <= 4 ? row->size : 4;
    return ddd_GetHeaderNumber(file, key, size, 0);
}

// Upper bound of the header from the model header and its flags.
INT jhd_GetHeaderSize(ModelFile *mainFile, ModelFile *linkedFile)
{
    (void)linkedFile;
    INT templateSize = (INT)jhd_HeaderNumber(mainFile, 2);
    if (templateSize <= 0)
        return JHD_E_SIZE_BOUND;
    DWORD flags = jhd_HeaderNumber(mainFile, 26);
    // In attribute mode most parts are counted some 20 bytes larger, for the longer form of their
    // line. With no flags set and a job control kind other than 2, the fixed parts add up to 1036,
    // so a template size of 1000 gives 2036.
    BOOL a = (flags & JHF_ATTRIBUTE_LINES) != 0;
    LONGLONG size = templateSize + 1 + 8 + (a ? 20 : 0) + 84;
    if (flags & JHF_BKTP)
        size += a ? 41 : 23;
    if (flags & JHF_NUP)
        size += a ? 37 : 18;
    if (flags & JHF_HOST_ADDRESS)
        size += a ? 47 : 28;
    if (flags & JHF_HOST_NAME)
        size += a ? 66 : 47;
    size += a ? 66 : 47;
    size += 178;
    if (ddd_GetJobControlKind(mainFile) == 2) {
        DWORD f24 = jhd_HeaderNumber(mainFile, 24);
        DWORD f25 = jhd_HeaderNumber(mainFile, 25);
        // A zero factor would make the product vanish from the bound without notice, so it is
        // reported as an error instead.
        if (f24 == 0 || f25 == 0)
            return JHD_E_SIZE_BOUND;
        size += (LONGLONG)f24 * f25 + (a ? 40 : 21);
    }
    size += 3 * 13 + 663 + 6 + 5 + 5;
    if (size > 0x7FFFFFFF)
        return JHD_E_SIZE_BOUND;
    return (INT)size;
}

// ESC and "%-12345X".
INT jhd_WriteUel(CHAR *out)
{
    if (!out)
        return JHD_E_COPY;
    // The copy takes 10 bytes, the nine of the sequence and the NUL. There is no capacity
    // argument, so the caller must have checked the room first, as jhd_BuildHeader does.
    std::memcpy(out, "\x1b%-12345X", JHD_UEL_LENGTH + 1);
    return JHD_UEL_LENGTH;
}

// The line end: LF alone.
INT jhd_GetLineEnd()
{
    return 1;
}

// Appends count bytes and keeps the text NUL-terminated within the capacity.
INT jhd_Put(HeaderContext *context, const CHAR *bytes, DWORD count)
{
    if (!context || !context->buffer || (!bytes && count))
        return JHD_E_COPY;
    // The sum is formed in 64 bits so that a large count cannot wrap past the test, and the extra
    // 1 keeps room for the NUL. With capacity 10 and length 9, a count of 0 still fits, while a
    // count of 1 needs 11 and is refused. On refusal neither buffer nor length changes.
    if ((ULONGLONG)context->length + count + 1 > context->capacity)
        return JHD_E_FULL;
    if (count)
        std::memcpy(context->buffer + context->length, bytes, count);
    context->length += count;
    context->buffer[context->length] = 0;
    return (INT)count;
}

// Copies ANSI text as it is.
INT jhd_AppendAnsi(HeaderContext *context, const CHAR *text)
{
    if (!text)
        return JHD_E_COPY;
    return jhd_Put(context, text, (DWORD)std::strlen(text));
}

// Converts wide text to ANSI and appends it.
INT jhd_AppendWideAsAnsi(HeaderContext *context, const WCHAR *text)
{
    if (!text)
        return JHD_E_COPY;
    // Empty text is a valid piece of zero bytes and needs no conversion, so it returns 0 rather
    // than a code.
    if (!text[0])
        return 0;
    LPSTR ansi = utl_WideToAnsiDbcsAlloc(CP_ACP, text);
    if (!ansi)
        return JHD_E_MEMORY;
    INT written = jhd_AppendAnsi(context, ansi);
    // The converted copy belongs to this function and is freed whether or not the append
    // succeeded; written already holds the outcome.
    GlobalFree(ansi);
    return written;
}

// Appends two wide texts; the sum of their bytes.
INT jhd_AppendTwo(HeaderContext *context, const WCHAR *first, const WCHAR *second)
{
    INT a = jhd_AppendWideAsAnsi(context, first);
    if (a < 0)
        return a;
    // If this second append fails, the first text stays in the buffer. The code goes up to the
    // caller, which must give up the header or wind the length back.
    INT b = jhd_AppendWideAsAnsi(context, second);
    if (b < 0)
        return b;
    return a + b;
}

// 1 for CR, LF, ESC and the double quote.
INT jhd_IsUnsafeByte(BYTE c)
{
    // CR and LF would end a PJL line, ESC could start a universal exit, and a double quote would
    // close a quoted value. Setting texts must not bring these in.
    return c == '\r' || c == '\n' || c == 0x1b || c == '"';
}

// Appends a setting's text without the bytes that could end its line or quote.
INT jhd_AppendValueAnsi(HeaderContext *context, const CHAR *text)
{
    if (!text)
        return JHD_E_COPY;
    INT total = 0;
    // The text is copied in runs between the bytes left out, so a clean text takes one append. For
    // a"b, the quote flushes "a", run moves on to "b", the NUL flushes that, and the total is 2.
    // Two unsafe bytes side by side give an empty run, which jhd_Put accepts.
    const CHAR *run = text;
    for (const CHAR *p = text;; ++p) {
        if (*p && !jhd_IsUnsafeByte((BYTE)*p))
            continue;
        INT r = jhd_Put(context, run, (DWORD)(p - run));
        if (r < 0)
            return r;
        total += r;
        if (!*p)
            break;
        run = p + 1;
    }
    return total;
}

// A wide setting text in ANSI, unsafe bytes left out.
INT jhd_AppendValueWide(HeaderContext *context, const WCHAR *text)
{
    if (!text)
        return JHD_E_COPY;
    if (!text[0])
        return 0;
    // Filtering comes after the conversion, so it is the final ANSI bytes that are checked,
    // including any character the code page conversion turned into a quote.
    LPSTR ansi = utl_WideToAnsiDbcsAlloc(CP_ACP, text);
    if (!ansi)
        return JHD_E_MEMORY;
    INT written = jhd_AppendValueAnsi(context, ansi);
    GlobalFree(ansi);
    return written;
}

// Reads an item from the request's blocks; the status mapped to a code, or 1.
static INT jhd_ReadItem(WORD item, HeaderRequest *request, WORD *type, DWORD *size, ValueSlot *slot)
{
    // The raw value is cleared first, so a caller never sees leftover stack bytes in the slot.
    slot->raw = 0;
    WORD status = itm_GetValue(item, request->documentSettings, request->deviceSettings, type, size, slot);
    if (status == 1)
        return JHD_E_UNKNOWN_ITEM;
    if (status != ITM_STATUS_OK)
        return JHD_E_SETTINGS;
    return 1;
}

// The value of a slot taken as a type (numbers widened without sign).
static INT jhd_SlotAs(WORD type, const ValueSlot *slot, ULONGLONG *out)
{
    // The type asked for, not the stored one, decides how many bits are kept. Short values are
    // zero-extended: a SHORT of -1 comes out as 65535, so a caller that needs the sign must cast
    // back.
    switch (type) {
    case ITEM_TYPE_FLAG:
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_DWORD:
    case ITEM_TYPE_INT:
        *out = (DWORD)slot->raw;
        return 1;
    case ITEM_TYPE_SHORT:
    case ITEM_TYPE_WORD:
        *out = (WORD)slot->raw;
        return 1;
    case ITEM_TYPE_STRING:
        *out = (ULONGLONG)(ULONG_PTR)slot->pointer;
        return 1;
    case ITEM_TYPE_BYTE:
        *out = (BYTE)slot->raw;
        return 1;
    default:
        return JHD_E_SETTINGS;
    }
}

// Reads an item as the type into out.
INT jhd_ReadTypedValue(WORD item, HeaderRequest *request, WORD type, ULONGLONG *out)
{
    WORD actual = 0;
    DWORD size = 0;
    ValueSlot slot;
    INT r = jhd_ReadItem(item, request, &actual, &size, &slot);
    if (r < 0)
        return r;
    // The item's own type and size are dropped here, so the caller has to name the right type.
    // Asking for ITEM_TYPE_STRING yields a pointer carried in the 64-bit number.
    return jhd_SlotAs(type, &slot, out);
}

// 1 when the item's value differs from the operand.
INT jhd_ValueDiffers(WORD item, HeaderRequest *request, WORD type, ULONGLONG operand)
{
    ULONGLONG value = 0;
    INT r = jhd_ReadTypedValue(item, request, type, &value);
    if (r < 0)
        return r;
    if (type == ITEM_TYPE_STRING) {
        const WCHAR *a = (const WCHAR *)(ULONG_PTR)value;
        const WCHAR *b = (const WCHAR *)(ULONG_PTR)operand;
        // Two null texts count as equal, and a null against a real text as different; lstrcmpW is
        // reached with two real pointers.
        if (!a || !b)
            return a != b;
        return lstrcmpW(a, b) != 0;
    }
    return value != operand;
}

// A WORD or BYTE item read into value; 1 or a code.
static INT jhd_ReadNumber(HeaderRequest *request, WORD item, WORD type, DWORD *value)
{
    ULONGLONG v = 0;
    INT r = jhd_ReadTypedValue(item, request, type, &v);
    if (r < 0)
        return r;
    *value = (DWORD)v;
    return 1;
}

// 1 when a text has no room to be remembered.
static BOOL jhd_TooLong(const WCHAR *text)
{
    // The text must be shorter than JHD_REMEMBERED so that its terminator fits in the state field
    // as well.
    return utl_BoundedWideLength(text, JHD_REMEMBERED) >= JHD_REMEMBERED;
}

// Remembers a text in a state field; an over-long text empties it and the line counts as not written.
static void jhd_Remember(HeaderLineState *state, WCHAR *field, const WCHAR *text, DWORD written)
{
    // The field is emptied before anything else, so a text that cannot be stored leaves no older
    // one behind. Clearing written as well stops the next line from being judged a repeat of
    // something not remembered. A cut-off copy is avoided because two long texts with the same
    // start would then look alike.
    field[0] = 0;
    if (!text || jhd_TooLong(text)) {
        state->written = 0;
        return;
    }
    lstrcpynW(field, text, JHD_REMEMBERED);
    state->written = written;
}

// The attribute name of an attributeText: up to and including its first '=',
// without a leading '"'; 0 when it holds no '='.
static INT jhd_AttributeName(const WCHAR *attribute, WCHAR *name)
{
    const WCHAR *start = attribute[0] == '"' ? attribute + 1 : attribute;
    DWORD n = 0;
    while (start[n] && start[n] != '=')
        ++n;
    // The '=' and the NUL both have to fit: with '=' at index n, the NUL goes to n + 1, which must
    // stay below JHD_REMEMBERED. From "NAME=ON with its leading quote, the name kept is NAME= with
    // n equal to 4.
    if (start[n] != '=' || n + 1 >= JHD_REMEMBERED)
        return 0;
    std::memcpy(name, start, (n + 1) * sizeof(WCHAR));
    name[n + 1] = 0;
    return 1;
}

// 1 when a wide text is exactly the ANSI text.
static BOOL jhd_IsText(const WCHAR *text, const CHAR *ansi)
{
    if (!text)
        return FALSE;
    // A wide text that is shorter meets its own NUL against a non-zero byte and returns there, so
    // the loop does not run past its end.
    for (; *ansi; ++ansi, ++text)
        if (*text != (WCHAR)(BYTE)*ansi)
            return FALSE;
    return *text == 0;
}

// 1 when needle occurs in haystack.
static BOOL jhd_Contains(const WCHAR *haystack, const WCHAR *needle)
{
    DWORD n = lstrlenW(needle);
    for (; *haystack; ++haystack)
        if (std::memcmp(haystack, needle, n * sizeof(WCHAR)) == 0)
            return TRUE;
    return n == 0;
}

// Which attribute rule a line follows: 1 valueItem with attributeText, 2 the
// bare "@PJL SET JOBATTR=" line with attributeText, 0 other.
static INT jhd_AttributeKind(const HeaderLineRecord *line, DWORD flags)
{
    // Outside attribute mode every line is of kind 0 and is therefore compared and remembered by
    // its text alone.
    if (!(flags & JHF_ATTRIBUTE_LINES) || !line->attributeText)
        return 0;
    if (line->valueItem)
        return 1;
    if (jhd_IsText(line->text, JHD_SET_JOBATTR))
        return 2;
    return 0;
}

// Skips a repeat of the remembered line, and every unflagged line while item 336 is 1.
INT jhd_ShouldSkipLine(const HeaderLineRecord *line, HeaderRequest *request, HeaderLineState *state,
                       DWORD flags)
{
    (void)request;
    // The kind picks the state field to compare with and to update. It must be worked out as in
    // jhd_EvaluateLineTests, or a line would be stored in one field and looked up in another.
    INT kind = jhd_AttributeKind(line, flags);
    WCHAR name[JHD_REMEMBERED];
    BOOL hasName = kind == 2 && jhd_AttributeName(line->attributeText, name);
    // This lets a template list several alternatives of one line: once one has passed its tests,
    // the like lines after it are dropped. If its tests failed, written is 0 and the next
    // alternative gets its turn. A dropped repeat leaves the state alone, so a whole run is
    // measured against the same remembered line.
    if (state->written == 1) {
        BOOL repeat = FALSE;
        // A kind 1 line is matched by its whole attributeText, since its value comes from an item.
        // A kind 2 line holds the value in attributeText, so the name decides: after NAME=ON has
        // passed, NAME=OFF is a repeat.
        if (kind == 1)
            repeat = lstrcmpW(line->attributeText, state->lastAttribute) == 0;
        else if (kind == 2)
            repeat = hasName && jhd_Contains(state->lastAttribute, name);
        else
            repeat = line->text && lstrcmpW(line->text, state->lastText) == 0;
        if (repeat)
            return 1;
    }
    if (!(state->flags & 1))
        return 0;
    WORD lineFlags = 0;
    // Bit 1 of the record flags lets a line through while this mode is on. If the flags cannot be
    // read, the line is treated as unflagged and left out.
    if (ddd_GetRecordFlags(line, &lineFlags) == 0 && (lineFlags & 1))
        return 0;
    // The line is remembered as written although nothing goes out, so alternatives that follow are
    // dropped by the repeat check too. A kind 2 line without '=' passes NULL, which clears
    // written.
    if (kind == 1)
        jhd_Remember(state, state->lastAttribute, line->attributeText, 1);
    else if (kind == 2)
        jhd_Remember(state, state->lastAttribute, hasName ? name : NULL, 1);
    else
        jhd_Remember(state, state->lastText, line->text, 1);
    return 1;
}

// Reads a little-endian number of n bytes from an operand.
static ULONGLONG jhd_OperandNumber(const void *value, DWORD n)
{
    // The operand is copied out bytewise because it may not be aligned, and n must not exceed 8.
    // The bytes 34 12 with n equal to 2 give 0x1234: the loop starts at the highest byte and
    // shifts.
    BYTE bytes[8] = {0};
    std::memcpy(bytes, value, n);
    ULONGLONG v = 0;
    for (DWORD i = n; i-- > 0;)
        v = (v << 8) | bytes[i];
    return v;
}

// Applies an operator to the ordering of operand against value (-1, 0, 1).
static INT jhd_ApplyOperator(BYTE op, INT order)
{
    // The operand stands on the left. With operator 3, operand 5 and item value 3, the order is 1
    // and the test holds; with operator 5 it fails.
    switch (op) {
    case 1: return order == 0;
    case 2: return order != 0;
    case 3: return order > 0;
    case 4: return order >= 0;
    case 5: return order < 0;
    case 6: return order <= 0;
    default: return order == 0;  // 7, 8, 10, 11, 12
    }
}

// Compares a test's operand (on the left) with the item's current value.
INT jhd_CompareTest(const ChainedCondition *test, HeaderRequest *request)
{
    BYTE op = test->op;
    // Operators are checked before the item is read, so a bad record is reported as such even when
    // its item could not be read either.
    if (op == 0 || op == 9 || op > 12)
        return JHD_E_OPERATOR;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    INT r = jhd_ReadItem(test->itemId, request, &type, &size, &slot);
    if (r < 0)
        return r;
    // The types must match exactly, with no conversion between, say, WORD and SHORT. A differing
    // type is an error that ends the header, not a test that fails.
    if (test->value.type != type)
        return JHD_E_TEST_TYPE;
    DWORD need = 0;
    switch (type) {
    case ITEM_TYPE_FLAG: case ITEM_TYPE_LONG: case ITEM_TYPE_INT: case ITEM_TYPE_DWORD: need = 4; break;
    case ITEM_TYPE_SHORT: case ITEM_TYPE_WORD: need = 2; break;
    case ITEM_TYPE_BYTE: need = 1; break;
    case ITEM_TYPE_STRING: need = 0; break;
    default: return JHD_E_VALUE_TYPE;
    }
    // Flags and texts have no order here, so just the equal and not-equal operators 1 and 2 are
    // accepted for them.
    if ((type == ITEM_TYPE_FLAG || type == ITEM_TYPE_STRING) && op != 1 && op != 2)
        return JHD_E_TEXT_OPERATOR;
    if (need && size != need)
        return JHD_E_ITEM_SIZE;
    if (type == ITEM_TYPE_STRING) {
        const WCHAR *a = (const WCHAR *)test->value.value;
        const WCHAR *b = (const WCHAR *)slot.pointer;
        // Both pointers null counts as equal. Unequal texts are given order 1 whichever sorts
        // first, which is enough for the two operators allowed above.
        INT equal = a && b ? lstrcmpW(a, b) == 0 : a == b;
        return jhd_ApplyOperator(op, equal ? 0 : 1);
    }
    // The operand must hold at least as many bytes as the type needs, because jhd_OperandNumber
    // copies that many without a check of its own.
    if (test->value.length < need)
        return JHD_E_ITEM_SIZE;
    ULONGLONG operand = jhd_OperandNumber(test->value.value, need);
    INT order = 0;
    // The casts bring back the sign that the widened number lost. The bytes FF FF are -1 as a
    // SHORT and sort below 1, but 65535 as a WORD and sort above it, so a new type needs its own
    // case.
    switch (type) {
    case ITEM_TYPE_SHORT: {
        SHORT a = (SHORT)(WORD)operand, b = (SHORT)(WORD)slot.raw;
        order = a > b ? 1 : a < b ? -1 : 0;
        break;
    }
    case ITEM_TYPE_WORD: {
        WORD a = (WORD)operand, b = (WORD)slot.raw;
        order = a > b ? 1 : a < b ? -1 : 0;
        break;
    }
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_INT: {
        INT a = (INT)(DWORD)operand, b = (INT)(DWORD)slot.raw;
        order = a > b ? 1 : a < b ? -1 : 0;
        break;
    }
    case ITEM_TYPE_BYTE: {
        BYTE a = (BYTE)operand, b = (BYTE)slot.raw;
        order = a > b ? 1 : a < b ? -1 : 0;
        break;
    }
    default: {
        DWORD a = (DWORD)operand, b = (DWORD)slot.raw;
        order = a > b ? 1 : a < b ? -1 : 0;
        break;
    }
    }
    return jhd_ApplyOperator(op, order);
}

// Walks the line's chained tests and remembers the line.
INT jhd_EvaluateLineTests(const HeaderLineRecord *line, HeaderRequest *request, HeaderLineState *state,
                          DWORD flags)
{
    // A line without tests is written. Otherwise the combinators steer the walk: 2 joins a test to
    // the next as an alternative, and 3 or 4 closes a group. A group that holds settles the line
    // at once; one that fails hands over to the group after it.
    INT write = 1;
    WORD count = line->tests.count;
    if (count && line->tests.items) {
        INT counter = 0;
        BOOL decided = FALSE;
        WORD i = 0;
        while (i < count) {
            const ChainedCondition *t = &line->tests.items[i];
            INT holds = 0;
            // A test without an operand compares nothing and counts as not holding.
            if (t->value.value || t->value.length) {
                holds = jhd_CompareTest(t, request);
                // An error leaves before the line is remembered, which does no harm since the
                // build stops on it.
                if (holds < 0)
                    return holds;
            }
            BYTE c = t->combinator;
            if (holds) {
                ++counter;
                // Reaching the closing test of a group with that test holding means the group is
                // satisfied, so later groups need not be read.
                if (c == 3 || c == 4) {
                    decided = TRUE;
                    break;
                }
                // One holding alternative is enough, so the rest of its chain is skipped unread.
                // With combinators 2, 2, 1, 0 and the first test holding, j stops at index 2, the
                // chain's last member, and the walk goes on at index 3. Had that member carried 3
                // or 4, the chain would also have closed the group and settled the line.
                if (c == 2) {
                    WORD j = i + 1;
                    while (j < count && line->tests.items[j].combinator == 2)
                        ++j;
                    if (j >= count) {
                        decided = TRUE;
                        break;
                    }
                    BYTE cj = line->tests.items[j].combinator;
                    if (cj == 3 || cj == 4) {
                        decided = TRUE;
                        break;
                    }
                    i = j + 1;
                    continue;
                }
                ++i;
                continue;
            }
            // A failed alternative is not final while another one follows it, so the counter is
            // kept.
            if (c == 2) {
                ++i;
                continue;
            }
            // The group has failed: what it counted is dropped and the walk moves behind its
            // closing test. With combinators 1, 3, 0 and the first test failing, j finds index 1
            // and the walk resumes at index 2.
            counter = 0;
            WORD j = i;
            while (j < count && line->tests.items[j].combinator != 3 && line->tests.items[j].combinator != 4)
                ++j;
            i = j < count ? j + 1 : i + 1;
        }
        write = decided || counter > 0 ? 1 : 0;
    }
    INT kind = jhd_AttributeKind(line, flags);
    if (kind == 1) {
        // The outcome is stored even when the line is not written, because a 0 here is what allows
        // the next alternative past jhd_ShouldSkipLine.
        jhd_Remember(state, state->lastAttribute, line->attributeText, write ? 1 : 0);
    } else if (kind == 2) {
        WCHAR name[JHD_REMEMBERED];
        // A bare JOBATTR line without '=' has no name to remember, and this is an error that ends
        // the header.
        if (!jhd_AttributeName(line->attributeText, name)) {
            state->written = 0;
            return JHD_E_NO_EQUALS;
        }
        jhd_Remember(state, state->lastAttribute, name, write ? 1 : 0);
    } else {
        jhd_Remember(state, state->lastText, line->text, write ? 1 : 0);
    }
    return write;
}

// 1 for items whose value is a text.
static BOOL jhd_IsTextItem(WORD item)
{
    const ItemMapEntry *entry = itm_FindEntry(item, NULL);
    // An item missing from the map counts as not being a text, so it gets no quotes on that
    // ground.
    return entry && entry->type == ITEM_TYPE_STRING;
}

// Writes one template line (its line end is the caller's).
INT jhd_WriteTemplateLine(const HeaderLineRecord *line, HeaderContext *context)
{
    if (!line->text)
        return JHD_E_NO_TEXT;
    if (!line->valueItem) {
        if (!line->attributeText)
            return JHD_E_NO_ATTRIBUTE;
        return jhd_AppendTwo(context, line->text, line->attributeText);
    }
    // Outside attribute mode the writer's code goes straight back, so a value that cannot be
    // formed ends the header.
    if (!(context->flags & JHF_ATTRIBUTE_LINES))
        return jhd_FormatItemValue(line->text, line->valueItem, context);
    // The length before the line is kept so that a half-written line can be taken back below.
    DWORD start = context->length;
    BOOL quoted = line->attributeText != NULL || jhd_IsTextItem(line->valueItem);
    // The prefix: the text, a quote and the attribute name (or a quote before a text value).
    DWORD prefixChars = lstrlenW(line->text) + 2 + (line->attributeText ? lstrlenW(line->attributeText) : 0);
    WCHAR *prefix = (WCHAR *)GlobalAlloc(GPTR, (prefixChars + 1) * sizeof(WCHAR));
    if (!prefix)
        return JHD_E_MEMORY;
    // The block has room for the text, the attribute, the quote, one spare and the NUL. For the
    // text @PJL SET JOBATTR= and the attribute NAME= that is 17 + 5 + 2 + 1 = 25 characters, of
    // which the prefix with its quote and NUL uses 24.
    lstrcpynW(prefix, line->text, prefixChars + 1);
    if (quoted) {
        DWORD n = lstrlenW(prefix);
        prefix[n] = '"';
        prefix[n + 1] = 0;
    }
    if (line->attributeText)
        lstrcpynW(prefix + lstrlenW(prefix), line->attributeText, prefixChars + 1 - lstrlenW(prefix));
    INT r = jhd_FormatItemValue(prefix, line->valueItem, context);
    GlobalFree(prefix);
    // The closing quote follows only a value that was really written, as the opening one is part
    // of the prefix and is withdrawn with it. Its byte is added to the count.
    if (r > 0 && quoted) {
        INT q = jhd_Put(context, "\"", 1);
        r = q < 0 ? q : r + 1;
    }
    // A copy count the model cannot print ends the header here too, rather than leaving the count out.
    if (r == JHD_E_FULL || r == JHD_E_COPIES)
        return r;
    if (r <= 0) {
        // A value that fails in attribute mode writes nothing and the header goes on.
        context->length = start;
        context->buffer[start] = 0;
        return 0;
    }
    return r;
}

// Formats with wsprintfA into a small buffer and appends.
static INT jhd_PutNumber(HeaderContext *context, const CHAR *format, INT value)
{
    // The longest number is -2147483648, 11 characters and a NUL, well inside 32. Formats passed
    // here must take a single integer and add little text.
    CHAR text[32];
    wsprintfA(text, format, value);
    return jhd_AppendAnsi(context, text);
}

// Writes the text and the typed value of the item.
INT jhd_FormatTypedValue(const WCHAR *text, WORD item, HeaderContext *context)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    INT r = jhd_ReadItem(item, context->request, &type, &size, &slot);
    if (r < 0)
        return r;
    // This check comes before the text is appended, so a type outside the range leaves the buffer
    // as it was. The size check further down comes after it and leaves the text behind for the
    // caller to deal with.
    if (type < 1 || type == 9 || type > 10)
        return JHD_E_ITEM_TYPE;
    INT head = jhd_AppendWideAsAnsi(context, text);
    if (head < 0)
        return head;
    DWORD need = type == ITEM_TYPE_SHORT || type == ITEM_TYPE_WORD ? 2 : type == ITEM_TYPE_BYTE ? 1
                 : type == ITEM_TYPE_STRING || type == ITEM_TYPE_FLOAT ? 0 : 4;
    if (need && size != need)
        return JHD_E_ITEM_SIZE;
    INT v = 0;
    switch (type) {
    // A flag prints ON for exactly 1; another non-zero value prints OFF.
    case ITEM_TYPE_FLAG: v = jhd_AppendAnsi(context, (DWORD)slot.raw == 1 ? "ON" : "OFF"); break;
    case ITEM_TYPE_SHORT: v = jhd_PutNumber(context, "%d", (SHORT)(WORD)slot.raw); break;
    case ITEM_TYPE_WORD: v = jhd_PutNumber(context, "%u", (WORD)slot.raw); break;
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_INT: v = jhd_PutNumber(context, "%d", (INT)(DWORD)slot.raw); break;
    case ITEM_TYPE_DWORD: v = jhd_PutNumber(context, "%u", (INT)(DWORD)slot.raw); break;
    // User text goes through the filtering append. A null text adds nothing, and the line then
    // consists of its leading text alone.
    case ITEM_TYPE_STRING: v = slot.pointer ? jhd_AppendValueWide(context, (const WCHAR *)slot.pointer) : 0; break;
    case ITEM_TYPE_BYTE: v = jhd_PutNumber(context, "%d", (BYTE)slot.raw); break;
    default: return JHD_E_VALUE_TYPE;
    }
    if (v < 0)
        return v;
    return head + v;
}

// "1" for the copies of a collated job the printer repeats itself, else the typed value.
static INT jhd_FormatCopies(const WCHAR *text, HeaderContext *context)
{
    HeaderRequest *q = context->request;
    // A copy count outside 1 to the model's highest copy count is refused, never sent to the printer.
    SHORT copies = (SHORT)dmv_GetValueOrMinusOne(q->documentSettings, q->deviceSettings, ITEM_DM_COPIES);
    // A highest count of 0 means the model states none, and then just the lower bound applies.
    // With 99 as the highest, 99 passes and 100 is refused.
    WORD most = (WORD)ddd_GetHeaderNumber(context->mainFile, 4, 2, 0);
    if (copies < 1 || (most && (WORD)copies > most))
        return JHD_E_COPIES;
    // All bits of JHF_COPIES_RULE must be set, not merely one, and every condition must hold. If
    // any fails, the real copy count is printed.
    if ((context->flags & JHF_COPIES_RULE) == JHF_COPIES_RULE &&
        (DWORD)dmv_GetValueOrMinusOne(q->documentSettings, q->deviceSettings, ITEM_COLLATE_OPTION_A) == 0 &&
        (DWORD)dmv_GetValueOrMinusOne(q->documentSettings, q->deviceSettings, ITEM_COLLATE_OPTION_B) == 0 &&
        (DWORD)dmv_GetValueOrMinusOne(q->documentSettings, q->deviceSettings, ITEM_STREAM_VERSION) >= 0x1010903u &&
        (WORD)dmv_GetValueOrMinusOne(q->documentSettings, q->deviceSettings, ITEM_DM_COLLATE) == 1) {
        INT head = jhd_AppendWideAsAnsi(context, text);
        if (head < 0)
            return head;
        INT v = jhd_AppendAnsi(context, "1");
        return v < 0 ? v : head + v;
    }
    return jhd_FormatTypedValue(text, ITEM_DM_COPIES, context);
}

// The size of custom paper slot n from its spooler form, in millimetres.
static INT jhd_GetCustomPaperSize(HeaderContext *context, SHORT slot, DWORD *width, DWORD *height)
{
    WCHAR name[16];
    // The sign is tested before the cast to WORD, which would turn a negative slot into a large
    // valid-looking number.
    if (slot < 0 || !utl_MakeUserDefinedName((WORD)slot, name, 16))
        return JHD_E_SPECIAL;
    DWORD needed = 0;
    // The first call passes no buffer and serves to learn the size; if the form is not found,
    // needed stays too small and the next test catches it.
    GetFormW(context->request->printer, name, 1, NULL, 0, &needed);
    if (needed < sizeof(FORM_INFO_1W))
        return JHD_E_SPECIAL;
    BYTE *block = (BYTE *)GlobalAlloc(GPTR, needed);
    if (!block)
        return JHD_E_MEMORY;
    INT r = JHD_E_SPECIAL;
    if (GetFormW(context->request->printer, name, 1, block, needed, &needed)) {
        // Form sizes are in thousandths of a millimetre and are rounded first to tenths, then to
        // whole millimetres. A width of 215900 becomes 2159 and then 216.
        const FORM_INFO_1W *form = (const FORM_INFO_1W *)block;
        *width = ((DWORD)form->Size.cx + 50) / 100;
        *width = (*width + 5) / 10;
        *height = ((DWORD)form->Size.cy + 50) / 100;
        *height = (*height + 5) / 10;
        r = 1;
    }
    GlobalFree(block);
    return r;
}

// The orientation item of a custom paper, by the tray that feeds it (item 409): the insert tray's or the
// inserter's; 0, or -610 for another tray or a read error.
static INT jhd_GetCustomPaperOrientation(HeaderContext *context, DWORD *direction)
{
    DWORD orientation = 0;
    if (jhd_ReadNumber(context->request, ITEM_INSERT_TRAY, ITEM_TYPE_WORD, &orientation) < 0)
        return JHD_E_SPECIAL;
    // At this point the variable orientation holds the paper source read above, not a direction.
    // It selects which orientation item is read into direction.
    WORD orientationItem = orientation == DMBIN_MANUAL           ? ITEM_INSERT_PAPER_ORIENTATION
                           : orientation == SOURCE_CODE_INSERTER ? ITEM_INSERTER_PAPER_ORIENTATION
                                                                 : 0;
    if (!orientationItem || jhd_ReadNumber(context->request, orientationItem, ITEM_TYPE_BYTE, direction) < 0)
        return JHD_E_SPECIAL;
    return 0;
}

// Writes the header paper name of a paper item.
INT jhd_FormatPaperName(const WCHAR *text, WORD item, HeaderContext *context)
{
    DWORD code = 0;
    INT r = jhd_ReadNumber(context->request, item, ITEM_TYPE_WORD, &code);
    if (r < 0)
        return r;
    BOOL custom = itm_IsCustomPaperCode((WORD)code);
    // Custom codes share one table row, so the code is replaced by that row's key for the lookup;
    // the real code is still needed later to find the slot. A code with no row fails before any
    // text is written.
    WORD key = custom ? PAPER_CODE_USER_FIRST : (WORD)code;
    const HeaderPaperName *row = NULL;
    for (const HeaderPaperName &p : jhd_PaperNames)
        if (p.code == key)
            row = &p;
    if (!row)
        return JHD_E_SPECIAL;
    INT head = jhd_AppendWideAsAnsi(context, text);
    if (head < 0)
        return head;
    if (!custom) {
        INT v = jhd_AppendAnsi(context, row->name);
        return v < 0 ? v : head + v;
    }
    DWORD width = 0, height = 0;
    // The leading text is already in the buffer here. If the form or the tray cannot be read, the
    // code returned makes the caller withdraw the line or end the header.
    r = jhd_GetCustomPaperSize(context, itm_CustomPaperIndex((WORD)code), &width, &height);
    if (r < 0)
        return r;
    DWORD direction = 0;
    r = jhd_GetCustomPaperOrientation(context, &direction);
    if (r < 0)
        return r;
    CHAR value[48];
    // The order of the two sizes carries the direction. A form of 100 by 200 mm gives
    // UNFIXED:100:200 for direction 2 and UNFIXED:200:100 for other values.
    if (direction == 2)
        wsprintfA(value, row->name, (WORD)width, (WORD)height);
    else
        wsprintfA(value, row->name, (WORD)height, (WORD)width);
    INT v = jhd_AppendAnsi(context, value);
    return v < 0 ? v : head + v;
}

// "LEF" or "SEF" by item 438, swapped for a custom paper wider than high.
static INT jhd_FormatFeedEdge(const WCHAR *text, HeaderContext *context)
{
    DWORD edge = 0;
    INT r = jhd_ReadNumber(context->request, ITEM_FEED_EDGE, ITEM_TYPE_BYTE, &edge);
    if (r < 0)
        return r;
    BOOL longEdge = edge == 2;
    SHORT paper = context->request->paperId;
    if (paper > 0 && itm_IsCustomPaperCode((WORD)paper)) {
        DWORD width = 0, height = 0;
        r = jhd_GetCustomPaperSize(context, itm_CustomPaperIndex((WORD)paper), &width, &height);
        if (r < 0)
            return JHD_E_SPECIAL;
        // The stored edge refers to the upright sheet. A custom form of 300 by 200 mm with edge 2
        // therefore prints SEF; a square form is not swapped.
        if (width > height)
            longEdge = !longEdge;
    }
    INT head = jhd_AppendWideAsAnsi(context, text);
    if (head < 0)
        return head;
    INT v = jhd_AppendAnsi(context, longEdge ? "LEF" : "SEF");
    return v < 0 ? v : head + v;
}

// Item 435's text without its leading zeros.
static INT jhd_FormatTrimmedNumber(const WCHAR *text, HeaderContext *context)
{
    ULONGLONG value = 0;
    INT r = jhd_ReadTypedValue(ITEM_BOX_NUMBER, context->request, ITEM_TYPE_STRING, &value);
    if (r < 0)
        return r;
    const WCHAR *digits = (const WCHAR *)(ULONG_PTR)value;
    // "0042" prints as 42. A text of zeros alone leaves nothing, so the line then has no number
    // after its text.
    while (digits && *digits == '0')
        ++digits;
    INT head = jhd_AppendWideAsAnsi(context, text);
    if (head < 0)
        return head;
    INT v = digits ? jhd_AppendValueWide(context, digits) : 0;
    return v < 0 ? v : head + v;
}

// The paper list of the insert pages.
INT jhd_FormatPaperList(const WCHAR *text, HeaderContext *context)
{
    // The array holds 20 entries, so the item range in the loop must not span more than 20 items.
    WORD values[20];
    DWORD n = 0;
    for (WORD item = ITEM_INSERT_PAGE_FIRST; item <= ITEM_INSERT_PAGE_LAST; ++item) {
        DWORD v = 0;
        INT r = jhd_ReadNumber(context->request, item, ITEM_TYPE_WORD, &v);
        if (r < 0)
            return r;
        if (v < 2 || v > 9998)
            continue;
        // Insertion keeps the list sorted and free of duplicates. Pages 7, 3, 7 and 0 end as 3, 7
        // and print as 3:7, the 0 having been dropped by the range check.
        DWORD at = 0;
        while (at < n && values[at] < v)
            ++at;
        if (at < n && values[at] == v)
            continue;
        std::memmove(values + at + 1, values + at, (n - at) * sizeof(WORD));
        values[at] = (WORD)v;
        ++n;
    }
    // Without a usable page the result is 0 and the text is left out too, so no line appears.
    if (!n)
        return 0;
    INT total = jhd_AppendWideAsAnsi(context, text);
    if (total < 0)
        return total;
    for (DWORD i = 0; i < n; ++i) {
        CHAR part[16];
        wsprintfA(part, i ? ":%u" : "%u", values[i]);
        INT v = jhd_AppendAnsi(context, part);
        if (v < 0)
            return v;
        total += v;
    }
    return total;
}

// The delayed-print time: today at hour:minute, or tomorrow when that has passed.
INT jhd_FormatDelayedTime(const WCHAR *text, HeaderContext *context)
{
    DWORD hour = 0, minute = 0;
    INT r = jhd_ReadNumber(context->request, ITEM_PRINT_HOUR, ITEM_TYPE_BYTE, &hour);
    if (r >= 0)
        r = jhd_ReadNumber(context->request, ITEM_PRINT_MINUTE, ITEM_TYPE_BYTE, &minute);
    if (r < 0)
        return r;
    SYSTEMTIME now;
    GetLocalTime(&now);
    SYSTEMTIME day = now;
    // Both times are compared as hour times 100 plus minute. At 14:30, a wanted 9:05 compares 1430
    // with 905 and moves to tomorrow, while a wanted 14:30 stays today because the test is strict.
    if ((DWORD)now.wHour * 100 + now.wMinute > hour * 100 + minute) {
        // One day on, through the file-time scale, which normalises the month and year.
        FILETIME ft;
        day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
        if (!SystemTimeToFileTime(&day, &ft))
            return 0;
        ULARGE_INTEGER t;
        t.LowPart = ft.dwLowDateTime;
        t.HighPart = ft.dwHighDateTime;
        // File time counts units of 100 ns, and one day has 864000000000 of them. The 64-bit union
        // carries from the low to the high half, so 31 December runs on to 1 January.
        t.QuadPart += 864000000000ull;
        ft.dwLowDateTime = t.LowPart;
        ft.dwHighDateTime = t.HighPart;
        if (!FileTimeToSystemTime(&ft, &day))
            return 0;
    }
    INT head = jhd_AppendWideAsAnsi(context, text);
    if (head < 0)
        return head;
    CHAR value[40];
    wsprintfA(value, "%04d:%02d:%02d:%02d:%02d", day.wYear, day.wMonth, day.wDay, (INT)hour, (INT)minute);
    INT v = jhd_AppendAnsi(context, value);
    return v < 0 ? v : head + v;
}

// Writes the text followed by the item's value, with the special items formed apart.
INT jhd_FormatItemValue(const WCHAR *text, WORD item, HeaderContext *context)
{
    HeaderRequest *q = context->request;
    switch (item) {
    case ITEM_DM_COPIES: return jhd_FormatCopies(text, context);
    case ITEM_ACCOUNT_STRING: return jhd_WriteAccountLine(text, context);
    case ITEM_INSERT_PAPER_SIZE:
    case ITEM_INSERTER_PAPER_SIZE: return jhd_FormatPaperName(text, item, context);
    case ITEM_INSERT_PAPER_ORIENTATION:
    case ITEM_FEED_EDGE: return jhd_FormatFeedEdge(text, context);
    case ITEM_BOX_NUMBER: return jhd_FormatTrimmedNumber(text, context);
    // Mode 1 prints the document name and mode 0 the stored job name; other modes are an error.
    // JHD_E_FULL is passed on unchanged because jhd_WriteTemplateLine must tell it from a value it
    // may omit.
    case ITEM_JOB_NAME: {
        DWORD mode = 0;
        INT r = jhd_ReadNumber(q, ITEM_JOB_NAME_MODE, ITEM_TYPE_BYTE, &mode);
        if (r < 0)
            return r;
        if (mode == 1)
            return jhd_WriteDocumentName(text, context);
        if (mode != 0)
            return JHD_E_NAME_MODE;
        r = jhd_FormatTypedValue(text, ITEM_JOB_NAME, context);
        return r < 0 && r != JHD_E_FULL ? JHD_E_SPECIAL : r;
    }
    case ITEM_INSERT_PAGE_FIRST: return jhd_FormatPaperList(text, context);
    case ITEM_HEADER_USER_NAME: return jhd_WriteUserName(text, context);
    case ITEM_PER_COPY_HEADER_TEXT: {
        if (q->perCopyTextFlag != 1)
            return 0;
        INT head = jhd_AppendWideAsAnsi(context, text);
        if (head < 0)
            return head;
        CHAR copy[JHD_PER_COPY_TEXT];
        // The fixed-size field is copied so that a terminator can be forced into the last byte
        // without altering the request; the append then stops within the copy.
        std::memcpy(copy, q->perCopyText, sizeof(copy));
        copy[JHD_PER_COPY_TEXT - 1] = 0;
        INT v = jhd_AppendValueAnsi(context, copy);
        return v < 0 ? v : head + v;
    }
    case ITEM_HEADER_PRINT_TIME: return jhd_FormatDelayedTime(text, context);
    case ITEM_HEADER_DOCUMENT_NAME: return jhd_WriteDocumentName(text, context);
    default: break;
    }
    if (ddd_GetJobControlKind(context->mainFile) == 2) {
        ULONGLONG on = 0;
        if (jhd_ReadTypedValue(ITEM_FAX_SEND_TIME_ON, q, ITEM_TYPE_BYTE, &on) == 1 && on == 1) {
            DWORD h = 0, m = 0;
            INT r = jhd_ReadNumber(q, ITEM_FAX_SEND_HOUR, ITEM_TYPE_BYTE, &h);
            if (r >= 0)
                r = jhd_ReadNumber(q, ITEM_FAX_SEND_MINUTE, ITEM_TYPE_BYTE, &m);
            if (r < 0)
                return r;
            INT head = jhd_AppendWideAsAnsi(context, text);
            if (head < 0)
                return head;
            CHAR value[16];
            wsprintfA(value, "%02d:%02d", (INT)h, (INT)m);
            INT v = jhd_AppendAnsi(context, value);
            return v < 0 ? v : head + v;
        }
    }
    return jhd_FormatTypedValue(text, item, context);
}

// Builds the whole header into the caller's buffer.
INT jhd_BuildHeader(ModelFile *mainFile, ModelFile *linkedFile, HeaderRequest *request, CHAR *out,
                    DWORD capacity)
{
    if (!mainFile || !request || !out)
        return JHD_E_COPY;
    // jhd_WriteUel writes 10 bytes unchecked, so this test has to come before it.
    if (capacity < JHD_UEL_LENGTH + 1)
        return JHD_E_FULL;
    HeaderContext context = {};
    context.request = request;
    context.mainFile = mainFile;
    context.linkedFile = linkedFile;
    context.flags = jhd_HeaderNumber(mainFile, 26);
    context.buffer = out;
    context.capacity = capacity;
    // The request may have served an earlier job, so the offset from that one is cleared before
    // any line is written.
    request->bktpOffset = 0;
    out[0] = 0;
    HeaderLineState state;
    ZeroMemory(&state, sizeof(state));
    ULONGLONG keep = 0;
    // If the item cannot be read, the mode stays off and the header is built with its usual lines.
    if (jhd_ReadTypedValue(ITEM_HEADER_MODE, request, ITEM_TYPE_WORD, &keep) == 1 && keep == 1)
        state.flags |= 1;
    context.length = (DWORD)jhd_WriteUel(out);
    INT result = 0;
    // Records are numbered from 1, and status 2 marks the end of the template. Every way out of
    // the loop passes the clean-up behind it.
    for (WORD n = 1; result >= 0; ++n) {
        void *record = NULL;
        WORD status = ddd_LoadRecordByIndex(DDD_FULL, mainFile, linkedFile, DDD_T_HEADER_LINE, n, &record);
        if (status == 2)
            break;
        if (status != 0 || !record) {
            ddd_ReleaseRecord(record);
            result = JHD_E_RECORD;
            break;
        }
        const HeaderLineRecord *line = (const HeaderLineRecord *)record;
        // The skip check must run before the tests, since the tests overwrite the state it
        // compares with.
        if (jhd_ShouldSkipLine(line, request, &state, context.flags)) {
            ddd_ReleaseRecord(record);
            continue;
        }
        INT verdict = jhd_EvaluateLineTests(line, request, &state, context.flags);
        // A verdict of 0 drops this line and lets the loop go on; a negative one ends the header.
        if (verdict <= 0) {
            ddd_ReleaseRecord(record);
            result = verdict;
            if (verdict == 0)
                result = 0;
            if (verdict < 0)
                break;
            continue;
        }
        INT written = 0;
        // Marker lines are told by a leading '%' and handed over whole. No LF is added to them
        // here.
        if (line->text && line->text[0] == '%')
            written = jhd_WriteMarkerLine(&context);
        else {
            written = jhd_WriteTemplateLine(line, &context);
            // The LF follows just a line that wrote something, so an omitted value leaves no blank
            // line behind.
            if (written > 0)
                written = jhd_Put(&context, "\n", 1);
        }
        // The release stands first in the test so that it runs even after a failed write. An
        // earlier error code is kept and not replaced by the release error. The record's texts
        // must not be used after this.
        if (!ddd_ReleaseRecord(record) && written >= 0)
            written = JHD_E_RECORD;
        if (written < 0)
            result = written;
    }
    jhd_FreeAttributeLibrary(&context);
    // After an error the buffer still holds the part written so far, so the caller must go by the
    // result. On success the length returned does not count the NUL.
    if (result < 0)
        return result;
    return (INT)context.length;
}
