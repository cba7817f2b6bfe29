// Job header: what goes at the template's marker line (the @BKTP line or its
// placeholder, the job-attribute lines of the maker's library, the fax entry
// lines) and the user values (account, document name, user name).
#include "jhd.h"

#include "ddd_session.h"
#include "sto.h"
#include "utl.h"
#include "utl_text.h"

#include <cstring>

// Opens a quoted attribute. Whoever appends it must also append the closing quote, as
// jhd_PutAttribute does.
#define JHD_QUOTE_OPEN "@PJL SET JOBATTR=\""
#define JHD_UNKNOWN_USER "UnknownUser"

// Reads a number item of a type; 1 or the code.
static INT jhd_Number(HeaderContext *context, WORD item, WORD type, DWORD *value)
{
    // On failure *value keeps what the caller put there, so callers preset it. The typed value is
    // cut to its low 32 bits.
    ULONGLONG v = 0;
    INT r = jhd_ReadTypedValue(item, context->request, type, &v);
    if (r < 0)
        return r;
    *value = (DWORD)v;
    return 1;
}

// Appends LF.
static INT jhd_LineEnd(HeaderContext *context)
{
    return jhd_Put(context, "\n", 1);
}

// The @BKTP line, or spaces the graphics module overwrites later.
INT jhd_WriteBktpPlaceholder(HeaderContext *context)
{
    // Attribute mode wraps the line in the 18-byte quoted prefix and a closing quote, which is why
    // its placeholder is 18 bytes longer (38 against 20). The longest real line, with value 65535,
    // takes 30 bytes in attribute mode and 11 otherwise, so it fits the space reserved in either
    // mode.
    BOOL a = (context->flags & JHF_ATTRIBUTE_LINES) != 0;
    WORD value = context->request->bktpValue;
    CHAR text[64];
    if (value == 0) {
        DWORD n = a ? 38 : 20;
        std::memset(text, ' ', n);
        text[n] = 0;
    } else if (a) {
        wsprintfA(text, "@PJL SET JOBATTR=\"@BKTP=%u\"", value);
    } else {
        wsprintfA(text, "@BKTP=%u", value);
    }
    return jhd_AppendAnsi(context, text);
}

// Finds a function of the job-attribute library, loading it on first need.
INT jhd_GetAttributeFunction(HeaderContext *context, const CHAR *name, FARPROC *function)
{
    *function = NULL;
    // The handle stays in the context, so later lookups for the same header reuse it until
    // jhd_FreeAttributeLibrary. A failed load is not remembered, and the next lookup tries again.
    if (!context->attributeLibrary) {
        WCHAR *fileName = NULL;
        if (ddd_GetModelString(context->mainFile, 3, &fileName) != 0 || !fileName)
            return 0;
        WCHAR path[MAX_PATH + 1];
        INT ok = itm_CopyDriverDirectory(path, sizeof(path));
        // The lengths may add up to MAX_PATH exactly, because path has one more element for the
        // NUL. No separator is put between directory and file name, so the strings themselves must
        // supply it.
        if (ok && lstrlenW(path) + lstrlenW(fileName) <= MAX_PATH) {
            lstrcpynW(path + lstrlenW(path), fileName, MAX_PATH + 1 - lstrlenW(path));
            context->attributeLibrary = LoadLibraryW(path);
        }
        // The model string belongs to this function once returned and is freed whether or not the
        // load worked.
        GlobalFree(fileName);
        if (!context->attributeLibrary)
            return 0;
    }
    *function = GetProcAddress(context->attributeLibrary, name);
    // A missing name answers 0 but leaves the library loaded for the other lookups.
    return *function ? 1 : 0;
}

namespace {

// A function found by name, as the type the library defines it with (through the
// plain function type, which converts to and from every other).
template <typename Function> Function AsFunction(FARPROC f)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(f));
}

} // namespace

// Frees the library this header loaded.
void jhd_FreeAttributeLibrary(HeaderContext *context)
{
    // Function pointers obtained from the library must not be called after this. Clearing the
    // handle makes a second call do nothing and lets a later lookup load the library afresh.
    if (context->attributeLibrary)
        FreeLibrary(context->attributeLibrary);
    context->attributeLibrary = NULL;
}

// Writes the library's answer, quoted in attribute mode; unsafe bytes left out.
static INT jhd_PutAttribute(HeaderContext *context, CHAR *answer, DWORD capacity)
{
    // The last byte is forced to NUL so that an answer filling the whole buffer still ends. The
    // capacity must therefore be the full size of the array, not the size the library reports
    // back.
    answer[capacity - 1] = 0;
    INT total = 0;
    if (context->flags & JHF_ATTRIBUTE_LINES) {
        // The opening text goes through jhd_AppendAnsi because jhd_AppendValueAnsi drops double
        // quotes. The closing quote is put directly for the same reason.
        total = jhd_AppendAnsi(context, JHD_QUOTE_OPEN);
        if (total < 0)
            return total;
    }
    INT v = jhd_AppendValueAnsi(context, answer);
    if (v < 0)
        return v;
    total += v;
    if (context->flags & JHF_ATTRIBUTE_LINES) {
        v = jhd_Put(context, "\"", 1);
        if (v < 0)
            return v;
        total += v;
    }
    return total;
}

// The N-up code of the job, or -1 for none.
static INT jhd_NupCode(HeaderContext *context, INT *code)
{
    // The layout kind is asked first, then the poster tiles, then the pages per sheet; the first
    // that matches decides. The result 1 only means that the settings could be read: *code may
    // still be -1.
    DWORD layout = 0, poster = 0, pages = 0;
    INT r = jhd_Number(context, ITEM_LAYOUT_KIND, ITEM_TYPE_WORD, &layout);
    if (r < 0)
        return r;
    *code = -1;
    if (layout == 2) {
        *code = 1;
        return 1;
    }
    if (layout == 1) {
        r = jhd_Number(context, ITEM_POSTER_TILES, ITEM_TYPE_WORD, &poster);
        if (r < 0)
            return r;
        // Only these three tile values end the search, giving 8, 10 and 11. A layout of 1 with
        // another tile value goes on to the pages per sheet.
        if (poster == 0x0202 || poster == 0x0303 || poster == 0x0404) {
            *code = poster == 0x0202 ? 8 : poster == 0x0303 ? 10 : 11;
            return 1;
        }
    }
    r = jhd_Number(context, ITEM_PAGES_PER_SHEET, ITEM_TYPE_WORD, &pages);
    if (r < 0)
        return r;
    // The two tables run in parallel. 16 pages stand at index 4 and give code 6; 6 pages are not
    // listed, so the code stays -1.
    static const WORD perSheet[] = {1, 2, 4, 8, 16, 32};
    static const WORD codes[] = {0, 1, 2, 4, 6, 12};
    for (DWORD i = 0; i < 6; ++i)
        if (pages == perSheet[i])
            *code = codes[i];
    return 1;
}

// The N-up attribute.
INT jhd_WriteNupAttribute(HeaderContext *context)
{
    INT code = -1;
    INT r = jhd_NupCode(context, &code);
    if (r < 0)
        return r;
    // A job without a code is no error: nothing is written and the library is not even loaded.
    if (code < 0)
        return 0;
    FARPROC f = NULL;
    if (!jhd_GetAttributeFunction(context, "DHGetVJCLStringOfNup", &f))
        return JHD_E_ATTRIBUTE_LIBRARY;
    CHAR answer[18] = {0};
    // The size goes in as the full buffer size. What comes back in it is not used, since
    // jhd_PutAttribute relies on the NUL.
    WORD size = sizeof(answer);
    BYTE slot[64] = {0};
    if (!AsFunction<JHD_NUP_FN>(f)(static_cast<WORD>(code), answer, &size, slot))
        return JHD_E_ATTRIBUTE_LIBRARY;
    return jhd_PutAttribute(context, answer, sizeof(answer));
}

// The host-address attribute.
INT jhd_WriteHostAddressAttribute(HeaderContext *context)
{
    // The codes returned here, apart from JHD_E_FULL, do not end the header, because
    // jhd_WriteJobAttributes turns them into a missing line.
    FARPROC f = NULL;
    if (!jhd_GetAttributeFunction(context, "DHGetVJCLStringOfHostAddress", &f))
        return JHD_E_ATTRIBUTE_LIBRARY;
    CHAR answer[28] = {0};
    WORD size = sizeof(answer);
    BYTE slot[64] = {0};
    if (!AsFunction<JHD_HOST_ADDRESS_FN>(f)(answer, &size, slot))
        return JHD_E_ATTRIBUTE_LIBRARY;
    return jhd_PutAttribute(context, answer, sizeof(answer));
}

// The host-name attribute.
INT jhd_WriteHostNameAttribute(HeaderContext *context)
{
    FARPROC f = NULL;
    if (!jhd_GetAttributeFunction(context, "DHGetVJCLStringOfHostNameEx", &f))
        return JHD_E_ATTRIBUTE_LIBRARY;
    CHAR answer[47] = {0};
    WORD size = sizeof(answer);
    BYTE slot[64] = {0};
    if (!AsFunction<JHD_HOST_NAME_FN>(f)(32, answer, &size, 0, slot))
        return JHD_E_ATTRIBUTE_LIBRARY;
    return jhd_PutAttribute(context, answer, sizeof(answer));
}

// The paper-source code of the owner attribute.
INT jhd_GetSourceCode(HeaderContext *context, WORD *code)
{
    // Both settings are read before either is used, so a failure of one fails the call even when
    // the other would have decided.
    DWORD tray = 0, source = 0;
    INT r = jhd_Number(context, ITEM_PAPER_TRAY, ITEM_TYPE_WORD, &tray);
    if (r >= 0)
        r = jhd_Number(context, ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, &source);
    if (r < 0)
        return r;
    // With the flag, the devmode source wins unless it is SOURCE_CODE_FORM_SOURCE, and then the
    // tray decides. Without it, the tray wins unless it is SOURCE_CODE_AUTO_SELECT, and then the
    // devmode source decides.
    DWORD deciding = (context->flags & JHF_SOURCE_FROM_DEVMODE) ? (source != SOURCE_CODE_FORM_SOURCE ? source : tray)
                                                                : (tray != SOURCE_CODE_AUTO_SELECT ? tray : source);
    // The position in the table is the code: 7 gives 0, 265 gives 3 and 257 gives 7. Reordering
    // the entries changes what is sent. A value that is not listed keeps 11, unless the manual
    // case below applies.
    static const WORD values[] = {7, 1, 3, 265, 266, 267, 2, 257};
    *code = 11;
    for (WORD i = 0; i < 8; ++i)
        if (deciding == values[i])
            *code = i;
    // These two values are not in the table; the manual source kind splits them into codes 8, 9
    // and 10. Kind 3 gives 9, kinds 1, 2, 7 and 8 give 10, and the rest give 8.
    if (deciding == 4 || deciding == 260) {
        DWORD kind = 0;
        r = jhd_Number(context, ITEM_MANUAL_SOURCE_KIND, ITEM_TYPE_WORD, &kind);
        if (r < 0)
            return r;
        *code = kind == 3 ? 9 : (kind == 1 || kind == 2 || kind == 7 || kind == 8) ? 10 : 8;
    }
    return 1;
}

// A text item as a new ANSI string (GlobalFree); a code on failure.
static INT jhd_TextItemAnsi(HeaderContext *context, WORD item, CHAR **ansi)
{
    // A null text becomes an empty string, so after success *ansi is not null and callers can
    // index it at once. The caller frees the ANSI string; the item's own text is not freed here.
    ULONGLONG v = 0;
    INT r = jhd_ReadTypedValue(item, context->request, ITEM_TYPE_STRING, &v);
    if (r < 0)
        return r;
    const WCHAR *text = (const WCHAR *)(ULONG_PTR)v;
    *ansi = utl_WideToAnsiDbcsAlloc(CP_ACP, text ? text : TEXT(""));
    return *ansi ? 1 : JHD_E_MEMORY;
}

// The owner attribute.
INT jhd_WriteOwnerAttribute(HeaderContext *context)
{
    // The account mode selects which of two parallel sets of items is read: for the id mode, the
    // prompt and the user name. The id mode m then steers both the mode argument and the choice of
    // library function further down.
    DWORD account = 0, m = 0;
    INT r = jhd_Number(context, ITEM_ACCOUNT_MODE, ITEM_TYPE_BYTE, &account);
    if (r < 0)
        return r;
    r = jhd_Number(context, account ? ITEM_ACCOUNT_USER_ID_MODE : ITEM_USER_ID_MODE, ITEM_TYPE_WORD, &m);
    if (r < 0)
        return r;
    CHAR *owner = NULL;
    // An owner set in this block takes precedence over the user name item, because the later steps
    // fetch a name only while owner is still null.
    if (context->flags & JHF_OWNER_FROM_INPUT) {
        DWORD prompt = 0;
        r = jhd_Number(context, account ? ITEM_PROMPT_USER : ITEM_PROMPT_ADMIN, ITEM_TYPE_BYTE, &prompt);
        if (r < 0)
            return r;
        if (prompt == 1) {
            DWORD unknown = 0;
            r = jhd_Number(context, ITEM_OWNER_FROM_INPUT, ITEM_TYPE_BYTE, &unknown);
            if (r < 0)
                return r;
            if (unknown == 1) {
                // Allocated rather than pointed at the literal, so that the GlobalFree calls below
                // fit both this owner and the one from jhd_TextItemAnsi. The sizeof counts the
                // NUL.
                owner = (CHAR *)GlobalAlloc(GPTR, sizeof(JHD_UNKNOWN_USER));
                if (!owner)
                    return JHD_E_MEMORY;
                std::memcpy(owner, JHD_UNKNOWN_USER, sizeof(JHD_UNKNOWN_USER));
            } else {
                r = jhd_TextItemAnsi(context, ITEM_ACCOUNT_OWNER_NAME, &owner);
                if (r < 0)
                    return r;
            }
        }
    }
    WORD mode = 0, layout = 0, source = 0;
    // When N-up or host address lines are in use, layout and source stay 0 and only the mode is
    // passed, 5 with a host name and 1 without. Otherwise this one call carries layout and source
    // as well.
    if (context->flags & (JHF_NUP | JHF_HOST_ADDRESS)) {
        mode = (context->flags & JHF_HOST_NAME) ? 5 : 1;
    } else {
        DWORD pages = 0, kind = 0;
        r = jhd_Number(context, ITEM_PAGES_PER_SHEET, ITEM_TYPE_WORD, &pages);
        if (r >= 0)
            r = jhd_Number(context, ITEM_LAYOUT_KIND, ITEM_TYPE_WORD, &kind);
        if (r >= 0)
            r = jhd_GetSourceCode(context, &source);
        if (r < 0) {
            GlobalFree(owner);
            return r;
        }
        // The layout is normally the page count, so 4 pages give 4. With one page per sheet,
        // layout kind 1 gives 100 and kind 2 gives 2.
        layout = (WORD)pages;
        if (pages == 1 && kind == 1)
            layout = 100;
        else if (pages == 1 && kind == 2)
            layout = 2;
        if (m == 0 || m == 1 || m == 5 || m == 7)
            mode = 3;
        else if (m == 3 || m == 4 || m == 6)
            mode = 4;
        else {
            // Id mode 2 or one above 7 means no owner line. An owner may already be allocated here
            // and has to be freed before leaving.
            GlobalFree(owner);
            return 0;
        }
    }
    BOOL fromInput = owner != NULL;
    if (!fromInput) {
        // Id modes 1 and 4 to 7 send the user name from the settings. Modes 0 and 3 leave owner
        // null and use the library function that takes no owner text. Other modes write nothing,
        // and at that point there is no owner to free.
        if (m == 1 || (m >= 4 && m <= 7)) {
            r = jhd_TextItemAnsi(context, account ? ITEM_ACCOUNT_USER_NAME : ITEM_USER_NAME, &owner);
            if (r < 0)
                return r;
            fromInput = TRUE;
        } else if (m != 0 && m != 3) {
            return 0;
        }
    }
    FARPROC f = NULL;
    CHAR answer[47] = {0};
    WORD size = sizeof(answer);
    BYTE slot[64] = {0};
    BOOL ok = FALSE;
    if (fromInput) {
        // A missing function leaves ok FALSE, so it ends in the same code as a failed call, after
        // owner has been freed.
        if (jhd_GetAttributeFunction(context, "DHGetVJCLStringOfJobOwnerFromInputA", &f))
            ok = AsFunction<JHD_OWNER_INPUT_FN>(f)(mode, owner, layout, source, answer, &size, slot);
    } else if (jhd_GetAttributeFunction(context, "DHGetVJCLStringOfJobOwnerStringFromUserHostName", &f)) {
        ok = AsFunction<JHD_OWNER_HOST_FN>(f)(mode, layout, source, answer, &size, slot);
    }
    GlobalFree(owner);
    if (!ok)
        return JHD_E_ATTRIBUTE_LIBRARY;
    return jhd_PutAttribute(context, answer, sizeof(answer));
}

// The job-attribute lines, each with its line end as the rules give it.
INT jhd_WriteJobAttributes(HeaderContext *context)
{
    // The order is N-up, host address, owner, host name. Only the host address may fail without
    // ending the header; an error from the others is passed on.
    INT total = 0;
    INT r = 0;
    if (context->flags & JHF_NUP) {
        r = jhd_WriteNupAttribute(context);
        if (r < 0)
            return r;
        total += r;
        // This line end is written even when jhd_WriteNupAttribute had no code and wrote 0 bytes,
        // unlike the line ends of the other attributes.
        if ((r = jhd_LineEnd(context)) < 0)
            return r;
        total += r;
    }
    if (context->flags & JHF_HOST_ADDRESS) {
        // The start is kept so that a failed attribute can be taken back. jhd_PutAttribute may
        // already have appended the opening quote when a later step fails.
        DWORD start = context->length;
        r = jhd_WriteHostAddressAttribute(context);
        // A full buffer must be reported, since dropping the line would hide that the header does
        // not fit.
        if (r == JHD_E_FULL)
            return r;
        if (r > 0) {
            total += r;
            if ((r = jhd_LineEnd(context)) < 0)
                return r;
            total += r;
        } else {
            // Resetting the length and putting the NUL back at the old end removes the partial
            // line. The total was not yet raised, so it still matches the buffer.
            context->length = start;
            context->buffer[start] = 0;
        }
    }
    r = jhd_WriteOwnerAttribute(context);
    if (r < 0)
        return r;
    if (r > 0) {
        total += r;
        if ((r = jhd_LineEnd(context)) < 0)
            return r;
        total += r;
    }
    if (context->flags & JHF_HOST_NAME) {
        r = jhd_WriteHostNameAttribute(context);
        if (r < 0)
            return r;
        if (r > 0) {
            total += r;
            if ((r = jhd_LineEnd(context)) < 0)
                return r;
            total += r;
        }
    }
    return total;
}

// A text item copied into a fixed wide field (cut to fit).
static INT jhd_TextInto(HeaderContext *context, WORD item, WCHAR *field, DWORD chars)
{
    // The chars argument includes the NUL, so a field of 6 takes at most 5 characters and a longer
    // text is cut without an error.
    ULONGLONG v = 0;
    INT r = jhd_ReadTypedValue(item, context->request, ITEM_TYPE_STRING, &v);
    if (r < 0)
        return r;
    const WCHAR *text = (const WCHAR *)(ULONG_PTR)v;
    field[0] = 0;
    if (text)
        lstrcpynW(field, text, (int)chars);
    return 1;
}

// The fax entry lines of a recipient range: the bytes, 0 when the list is not the settings' one, or -610.
static INT jhd_WriteFaxEntryLines(HeaderContext *context, const FaxEntryRange *range)
{
    DWORD n = 0;
    if (jhd_Number(context, ITEM_FAX_RECIPIENT_COUNT, ITEM_TYPE_WORD, &n) < 0)
        return JHD_E_SPECIAL;
    // The range is zero-based with last included: 3 recipients allow 0 to 2. With no recipients,
    // every range is refused.
    if (range->first > range->last || range->last >= n || !range->list)
        return JHD_E_SPECIAL;
    FaxPrefixRecord prefixes;
    ZeroMemory(&prefixes, sizeof(prefixes));
    DWORD v = 0;
    // Each later step runs only while r is not negative, so the first failed read skips the rest
    // and its code is returned below. Unlike the recipient count, these reads keep their own codes
    // instead of JHD_E_SPECIAL.
    INT r = jhd_Number(context, ITEM_FAX_PREFIX_OPTION, ITEM_TYPE_WORD, &v);
    prefixes.item4111 = v;
    if (r >= 0)
        r = jhd_TextInto(context, ITEM_FAX_FIRST_PREFIX, prefixes.firstPrefix, 6);
    if (r >= 0 && (r = jhd_Number(context, ITEM_FAX_FIRST_PREFIX_ON, ITEM_TYPE_WORD, &v)) >= 0)
        prefixes.firstFlag = (WORD)v;
    if (r >= 0)
        r = jhd_TextInto(context, ITEM_FAX_SECOND_PREFIX, prefixes.secondPrefix, 6);
    if (r >= 0 && (r = jhd_Number(context, ITEM_FAX_SECOND_PREFIX_ON, ITEM_TYPE_WORD, &v)) >= 0)
        prefixes.secondFlag = (WORD)v;
    if (r >= 0 && (r = jhd_Number(context, ITEM_FAX_NO_PREFIX, ITEM_TYPE_WORD, &v)) >= 0)
        prefixes.noPrefixFlag = (WORD)v;
    if (r < 0)
        return r;
    FaxListHeader header;
    if (!sto_GetFaxListHeader(range->list, &header))
        return JHD_E_SPECIAL;
    // The indexes were checked against the settings' count, so they are only used on a list with
    // that same count.
    if (header.count != n)
        return 0;
    CHAR *line = (CHAR *)GlobalAlloc(GPTR, 512);
    FaxDestination *entry = (FaxDestination *)GlobalAlloc(GPTR, sizeof(FaxDestination));
    INT total = 0;
    if (!line || !entry)
        total = JHD_E_MEMORY;
    // Testing total first keeps the loop from running after a failed allocation and stops it after
    // a failed append.
    for (DWORD i = range->first; total >= 0 && i <= range->last; ++i) {
        INT length = 0;
        // The 512 passed on and the check on length both follow the allocation of line; change all
        // three together.
        if (!sto_GetFaxListEntry(range->list, (WORD)i, entry) ||
            !sto_MakeFaxJobAttribute((context->flags & JHF_FAX_ENCODED) ? 2 : 1, entry, &prefixes, 512,
                                     (context->flags & JHF_ATTRIBUTE_LINES) != 0,
                                     FALSE, line, &length) ||
            length < 0 || length >= 512) {
            total = JHD_E_SPECIAL;
            break;
        }
        // The bytes go out exactly as made, with no LF added here.
        r = jhd_Put(context, line, (DWORD)length);
        total = r < 0 ? r : total + r;
    }
    // Reached on success and on failure alike, also when only one of the two allocations worked;
    // GlobalFree accepts a null handle.
    GlobalFree(line);
    GlobalFree(entry);
    return total;
}

// The fax entry lines of the request's recipient range; 0 when it has none.
INT jhd_WriteFaxEntries(HeaderContext *context)
{
    const FaxEntryRange *range = context->request->faxEntries;
    return range ? jhd_WriteFaxEntryLines(context, range) : 0;
}

// The marker line: the @BKTP line, the job attributes and the fax entries.
INT jhd_WriteMarkerLine(HeaderContext *context)
{
    INT total = 0;
    DWORD layout = 0, bktp = 0, ready = 0;
    // Comparing each result with 1 makes a setting that cannot be read count as "no @BKTP line"
    // instead of an error. The flag is tested first, so models without it read none of these
    // items.
    if ((context->flags & JHF_BKTP) && jhd_Number(context, ITEM_LAYOUT_KIND, ITEM_TYPE_WORD, &layout) == 1 &&
        layout == 2 && jhd_Number(context, ITEM_BOOKLET_KIND, ITEM_TYPE_BYTE, &bktp) == 1 && bktp == 1 &&
        jhd_Number(context, ITEM_BKTP_LINE_ON, ITEM_TYPE_FLAG, &ready) == 1 && ready == 1) {
        // Taken before anything is appended, because this is where the spaces begin.
        DWORD before = context->length;
        INT r = jhd_WriteBktpPlaceholder(context);
        if (r < 0)
            return r;
        if (r > 0) {
            // With 300 bytes already written and no value yet, the offset becomes 300, where the
            // spaces are to be overwritten. When the real value was written there is nothing to
            // overwrite, and the offset is 0.
            context->request->bktpOffset = context->request->bktpValue == 0 ? before : 0;
            total += r;
            if ((r = jhd_LineEnd(context)) < 0)
                return r;
            total += r;
        }
    }
    if (context->request->jobAttributes) {
        INT r = jhd_WriteJobAttributes(context);
        if (r < 0)
            return r;
        total += r;
    }
    if (ddd_GetJobControlKind(context->mainFile) == 2) {
        INT r = jhd_WriteFaxEntries(context);
        if (r < 0)
            return r;
        total += r;
    }
    return total;
}

// The account line of item 329: written once, then cleared in the settings.
INT jhd_WriteAccountLine(const WCHAR *text, HeaderContext *context)
{
    DWORD off = 0;
    INT r = jhd_Number(context, ITEM_ACCOUNT_LINE_OFF, ITEM_TYPE_FLAG, &off);
    if (r < 0)
        return r;
    CHAR *account = NULL;
    r = jhd_TextItemAnsi(context, ITEM_ACCOUNT_STRING, &account);
    if (r < 0)
        return r;
    // At most 48 bytes are kept, and fewer when the cut would fall inside a double-byte character.
    DWORD cut = jhd_TruncateToBytes(account, 48);
    account[cut] = 0;
    // A line that is switched off or empty leaves before the clearing step, so a switched-off
    // account string stays in the settings.
    if (off != 0 || !account[0]) {
        GlobalFree(account);
        return 0;
    }
    INT head = jhd_AppendWideAsAnsi(context, text);
    INT v = head < 0 ? head : jhd_AppendValueAnsi(context, account);
    GlobalFree(account);
    if (v < 0)
        return v;
    // Reached only when both parts were appended, so a header that ran out of room keeps its
    // account string. This changes the caller's settings, not a copy held by the builder.
    ValueSlot empty;
    empty.pointer = (void *)TEXT("");
    itm_SetValue(ITEM_ACCOUNT_STRING, context->request->documentSettings, context->request->deviceSettings,
                 ITEM_TYPE_STRING, sizeof(WCHAR), &empty);
    return head + v;
}

// Lead byte of a double-byte character of the ANSI code page.
static BOOL jhd_IsLead(BYTE c)
{
    return IsDBCSLeadByte(c) != FALSE;
}

// Checks a name's characters (the document name rules).
INT jhd_CheckCharacterClasses(const CHAR *text, DWORD flags)
{
    // One disallowed character refuses the whole name; nothing is replaced or removed. An empty
    // name and one made only of spaces are refused too.
    BOOL onlySpaces = TRUE;
    const BYTE *p = (const BYTE *)text;
    if (!*p)
        return 0;
    while (*p) {
        // A lead byte directly before the NUL is not taken as a pair, so the step of 2 cannot jump
        // past the end. It falls to the single-byte test instead, where 0x81, for example, is
        // refused.
        if (jhd_IsLead(*p) && p[1]) {
            WORD c = (WORD)((p[0] << 8) | p[1]);
            // Double-byte characters pass only for models with long document names. 0x8140, the
            // Shift-JIS full-width space, is allowed but counts as a space.
            if (!(flags & JHF_LONG_DOCUMENT_NAME) || c < 0x8140 || c > 0xFCFC)
                return 0;
            if (c != 0x8140)
                onlySpaces = FALSE;
            p += 2;
            continue;
        }
        BYTE c = *p;
        if (!((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF)))
            return 0;
        if (c != ' ')
            onlySpaces = FALSE;
        ++p;
    }
    return onlySpaces ? 0 : 1;
}

// The longest prefix within limit bytes that splits no double-byte character.
DWORD jhd_TruncateToBytes(const CHAR *text, DWORD limit)
{
    DWORD at = 0;
    const BYTE *p = (const BYTE *)text;
    while (p[at]) {
        // With limit 12 and a double-byte character starting at byte 11, the step would reach 13,
        // so the result is 11. The result never exceeds the text's length, so callers can put a
        // NUL there.
        DWORD step = jhd_IsLead(p[at]) && p[at + 1] ? 2 : 1;
        if (at + step > limit)
            break;
        at += step;
    }
    return at;
}

// The document name line (ITEM_HEADER_DOCUMENT_NAME and ITEM_JOB_NAME).
INT jhd_WriteDocumentName(const WCHAR *text, HeaderContext *context)
{
    // Nothing is written without a name, not even the leading text. The same goes for a name that
    // fails the character check.
    const WCHAR *name = context->request->documentName;
    if (!name)
        return 0;
    LPSTR ansi = utl_WideToAnsiDbcsAlloc(CP_ACP, name);
    if (!ansi)
        return JHD_E_MEMORY;
    BOOL longName = (context->flags & JHF_LONG_DOCUMENT_NAME) != 0;
    INT result = 0;
    if (jhd_CheckCharacterClasses(ansi, context->flags)) {
        DWORD limit = longName ? 24 : 12;
        DWORD length = (DWORD)std::strlen(ansi);
        // A long-name model cuts to 24 bytes, or 23 if a pair straddles the limit. Other models do
        // not cut: a name of 13 bytes drops the whole line.
        if (length > limit && longName)
            ansi[jhd_TruncateToBytes(ansi, limit)] = 0;
        if (length <= limit || longName) {
            INT head = jhd_AppendWideAsAnsi(context, text);
            INT v = head < 0 ? head : jhd_AppendValueAnsi(context, ansi);
            result = v < 0 ? v : head + v;
        }
    }
    GlobalFree(ansi);
    return result;
}

// Checks a user name's characters; 0 also for a name of spaces only.
INT jhd_CheckUserNameChars(const CHAR *text)
{
    // Differs from jhd_CheckCharacterClasses in that double-byte characters need no model flag,
    // but their second byte must be 0x40 to 0xFC. Empty text also answers 0, because no character
    // clears onlySpaces.
    BOOL onlySpaces = TRUE;
    const BYTE *p = (const BYTE *)text;
    while (*p) {
        if (p[0] >= 0x81 && p[0] <= 0xFC && jhd_IsLead(p[0]) && p[1] >= 0x40 && p[1] <= 0xFC) {
            if (((p[0] << 8) | p[1]) != 0x8140)
                onlySpaces = FALSE;
            p += 2;
            continue;
        }
        BYTE c = *p;
        if (!((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF)))
            return 0;
        if (c != ' ')
            onlySpaces = FALSE;
        ++p;
    }
    return onlySpaces ? 0 : 1;
}

// The logon name, or the Winlogon default name for the system account.
static void jhd_LogonName(WCHAR *name, DWORD chars)
{
    // Leaves name empty when neither source gives one, and jhd_WriteUserName then uses its
    // fallback.
    DWORD size = chars;
    name[0] = 0;
    BOOL ok = GetUserNameW(name, &size);
    // Both spellings are listed because lstrcmpW distinguishes case.
    if (ok && lstrcmpW(name, TEXT("System")) != 0 && lstrcmpW(name, TEXT("SYSTEM")) != 0)
        return;
    name[0] = 0;
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"), 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD type = 0;
    // One character is held back for the NUL, because registry text need not be stored with one:
    // 513 characters allow 1024 bytes. A longer value makes the query fail and leaves the name
    // empty.
    DWORD bytes = (chars - 1) * sizeof(WCHAR);
    if (RegQueryValueExW(key, TEXT("DefaultUserName"), NULL, &type, (LPBYTE)name, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        name[0] = 0;
    else
        name[bytes / sizeof(WCHAR) < chars ? bytes / sizeof(WCHAR) : chars - 1] = 0;
    RegCloseKey(key);
}

// The user name line (item 8193).
INT jhd_WriteUserName(const WCHAR *text, HeaderContext *context)
{
    WCHAR *name = (WCHAR *)GlobalAlloc(GPTR, 513 * sizeof(WCHAR));
    if (!name)
        return JHD_E_MEMORY;
    jhd_LogonName(name, 513);
    // An empty name and a failed conversion both give null here and lead to the fallback user, so
    // this line is still written, unlike the document name line.
    LPSTR ansi = name[0] ? utl_WideToAnsiDbcsAlloc(CP_ACP, name) : NULL;
    GlobalFree(name);
    const CHAR *value = JHD_UNKNOWN_USER;
    if (ansi) {
        // The cut comes before the check, so only the bytes that would be sent are judged.
        ansi[jhd_TruncateToBytes(ansi, 255)] = 0;
        if (jhd_CheckUserNameChars(ansi) && ansi[0])
            value = ansi;
    }
    INT head = jhd_AppendWideAsAnsi(context, text);
    INT v = head < 0 ? head : jhd_AppendValueAnsi(context, value);
    // value may point into ansi, so it is freed only after the append.
    GlobalFree(ansi);
    return v < 0 ? v : head + v;
}

// The job information hook reads and changes nothing.
INT jhd_SubmitJobInfo(void *jobInfo)
{
    (void)jobInfo;
    return 1;
}
