// Page-number lists: the parser of the typed text and the formatter of the
// stored settings.
#include "pages/pap.h"

#include "controls/ctl.h"
#include "controls/ctl_edit.h"
#include "itm.h"
#include "engine/pge.h"
#include "uut.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Checks one token (a run of characters between commas) and appends its number.
INT TakeNumber(LPCWSTR start, INT chars, const PageListRules *rules, DWORD *values, INT maximumCount, INT *count)
{
    // The room is checked before the token is read, so with room for twenty the twenty-first token
    // answers "too many" even when it is no number.
    if (*count >= maximumCount)
        return PAP_LIST_TOO_MANY;
    WCHAR token[PAP_PAGE_LIST_TEXT_MAX + 1];
    if (chars > PAP_PAGE_LIST_TEXT_MAX)
        return PAP_LIST_BAD_NUMBER;
    std::memcpy(token, start, (size_t)chars * sizeof(WCHAR));
    token[chars] = 0;
    LPSTR ansi = nullptr;
    INT length = 0;
    if (!uut_WideToAnsi(token, &ansi, &length))
        return PAP_LIST_FAILED;
    // PAP_LIST_BAD_NUMBER stands for a number the user can correct. PAP_LIST_FAILED covers a
    // failed parse and an unknown range, and pap_CommitPageNumberList shows no message for it.
    INT answer = PAP_LIST_ACCEPTED;
    INT number = 0;
    if (length > PAP_PAGE_NUMBER_BYTES_MAX)
        answer = PAP_LIST_BAD_NUMBER;
    else if (!uut_ParseDecimalInt(ansi, &number))
        answer = PAP_LIST_FAILED;
    else if (!rules->rangeKnown)
        answer = PAP_LIST_FAILED;
    else if ((DWORD)number < rules->minimum || (DWORD)number > rules->maximum)
        answer = PAP_LIST_BAD_NUMBER;
    GlobalFree(ansi);
    if (answer == PAP_LIST_ACCEPTED)
        values[(*count)++] = (DWORD)number;
    return answer;
}

// The character check of the edit's lists: a list is text, so the number
// rules of the edit's flags are left out.
bool CharactersAllowed(LPCWSTR text, const EditSpec *edit)
{
    if (!edit || !edit->filter)
        return true;
    const CharFilter *filter = edit->filter;
    DWORD flags = (edit->flags & ~(UUT_EDIT_NUMERIC | UUT_EDIT_FIXED_POINT)) | UUT_EDIT_TEXT;
    return uut_CheckTextChars(text, filter->singleRanges, filter->doubleRanges, filter->refusedSingle,
                              filter->refusedDouble, flags, 0) != 0;
}

} // namespace

// Reads the text token by token into values, packed from the front with zeros behind. Any refusal
// after the argument check leaves the whole array zero and the count 0, so a caller never sees
// half a list.
INT pap_ParsePageNumberText(LPCWSTR text, const PageListRules *rules, DWORD *values, INT maximumCount, INT *count)
{
    INT taken = 0;
    if (count)
        *count = 0;
    if (!text || !rules || !values || maximumCount < 0)
        return PAP_LIST_FAILED;
    for (INT i = 0; i < maximumCount; i++)
        values[i] = 0;
    // An empty text is an accepted empty list, while a text of commas alone ends below with no
    // token and is refused.
    if (!text[0])
        return PAP_LIST_ACCEPTED;
    if (!CharactersAllowed(text, rules->edit))
        return PAP_LIST_BAD_TEXT;
    INT tokens = 0;
    for (LPCWSTR p = text; *p;) {
        // Empty places between commas are skipped: "1,,3" gives 1 and 3.
        if (*p == u',') {
            p++;
            continue;
        }
        LPCWSTR start = p;
        while (*p && *p != u',')
            p++;
        tokens++;
        INT answer = TakeNumber(start, (INT)(p - start), rules, values, maximumCount, &taken);
        if (answer != PAP_LIST_ACCEPTED) {
            for (INT i = 0; i < maximumCount; i++)
                values[i] = 0;
            return answer;
        }
    }
    if (tokens == 0)
        return PAP_LIST_BAD_TEXT;
    // Tested after the tokens, so a bad number is reported before an unknown mode.
    if (!rules->modeKnown) {
        for (INT i = 0; i < maximumCount; i++)
            values[i] = 0;
        return PAP_LIST_FAILED;
    }
    if (rules->mode == 1 && taken > 1) {
        // The copy is sorted to bring equal numbers together, and values keeps the typed order. In
        // mode 1 "5,3,5" sorts to 3, 5, 5 and is refused; in another mode it is accepted as typed.
        std::vector<DWORD> sorted(values, values + taken);
        std::sort(sorted.begin(), sorted.end());
        bool twice = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        if (twice) {
            for (INT i = 0; i < maximumCount; i++)
                values[i] = 0;
            return PAP_LIST_DUPLICATE;
        }
    }
    if (count)
        *count = taken;
    return PAP_LIST_ACCEPTED;
}

INT pap_ParsePageNumberList(MessageContext *context, const ControlRow *row, LPCWSTR text, const EditSpec *edit,
                            DWORD *values, INT maximumCount)
{
    PageListRules rules = {};
    rules.edit = edit;
    INT minimum = 0, maximum = 0;
    // Without a range any number ends in PAP_LIST_FAILED, but an empty text is still accepted.
    if (context && row && pge_GetNumericRange(context, row, &minimum, &maximum)) {
        rules.rangeKnown = 1;
        rules.minimum = (DWORD)minimum;
        rules.maximum = (DWORD)maximum;
    }
    if (context && uut_GetPageListMode(pge_GetSheetState(context->window), &rules.mode))
        rules.modeKnown = 1;
    return pap_ParsePageNumberText(text, &rules, values, maximumCount, nullptr);
}

INT pap_FormatPageNumberList(WCHAR *text, DWORD textBytes, HWND window, DocumentSettings *document,
                             const WORD *items, INT count)
{
    (void)window;
    DWORD room = textBytes / sizeof(WCHAR);
    if (!text || room == 0)
        return 0;
    text[0] = 0;
    DWORD used = 0;
    bool started = false;
    for (INT i = 0; i < count; i++) {
        WORD item = items ? items[i] : (WORD)(PAP_PAGE_LIST_FIRST + i);
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        if (itm_GetValue(item, document, nullptr, &type, &size, &slot) != ITM_STATUS_OK)
            return 0;
        DWORD value = (DWORD)itm_ReadIntValue(type, &slot);
        // Leading zeros are skipped and the first zero after a number ends the list: 0, 4, 7, 0, 9
        // gives "4,7".
        if (value == 0) {
            if (started)
                break;
            continue;
        }
        WCHAR digits[12];
        INT n = 0;
        do {
            // The digits come out last first, 120 as 0, 2, 1, and are copied backwards below.
            digits[n++] = (WCHAR)(u'0' + value % 10);
            value /= 10;
        } while (value);
        // Counts the digits and the comma; the test adds one for the terminator. With room for 6
        // and "12,3" written, a 5 needs 4 + 2 + 1 = 7 and is left out.
        DWORD needed = (DWORD)n + (started ? 1u : 0u);
        // A number that does not fit ends the text at the last whole one.
        if (used + needed + 1 > room)
            break;
        if (started)
            text[used++] = u',';
        while (n > 0)
            text[used++] = digits[--n];
        // Ended after each number, so the text is a whole string even when a later setting cannot
        // be read.
        text[used] = 0;
        started = true;
    }
    return 1;
}
