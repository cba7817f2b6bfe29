// The fax destination list HFAX001 (from the caller, from the printer data
// value "FaxSendList" or after the stored extended settings) and the fax job
// attribute line of one destination.
#include "sto.h"

#include "scr.h"
#include "utl_text.h"

#include <cstring>

static const WCHAR kFaxListName[] = TEXT("HFAX001");

// Bytes of the attribute line's text before the mode word is added.
#define FAX_LINE_CHARS 1024u
// Limits of the element with groups 1 to 4, and of groups 5 and 6.
#define FAX_MAIN_LIMIT 128u
#define FAX_TAIL_LIMIT 46u
#define FAX_LIST_LIMIT 80u

INT sto_GetFaxListChunks(HANDLE printer, void **holder, DWORD *size)
{
    if (!printer || !holder || !size)
        return 0;
    void *block = NULL;
    DWORD length = 0;
    if (!sto_ReadChunkedPrinterData(printer, &block, &length, TEXT("FaxSendList"), TEXT("FaxSendListSize")))
        return 0;
    if (!length || !block) {
        GlobalFree(block);
        return 0;
    }
    *holder = block;
    *size = length;
    return 1;
}

// A block that holds its header, the name HFAX001 and every entry its count names.
static BOOL FaxListFits(const BYTE *block, DWORD length)
{
    if (length < FAX_LIST_HEADER_SIZE)
        return FALSE;
    if (memcmp(block, kFaxListName, sizeof(kFaxListName)) != 0)
        return FALSE;
    WORD count = (WORD)(block[16] | (block[17] << 8));
    return length >= FAX_LIST_HEADER_SIZE + (DWORD)FAX_DESTINATION_SIZE * count;
}

void *sto_GetFaxList(HANDLE printer, ULONG_PTR reserved, DWORD length, const void *bytes, WORD *count)
{
    (void)reserved;
    BYTE *block = NULL;
    DWORD size = 0;
    if (bytes) {
        if (length < FAX_LIST_HEADER_SIZE)
            return NULL;
        block = (BYTE *)GlobalAlloc(GPTR, length);
        if (!block)
            return NULL;
        CopyMemory(block, bytes, length);
        size = length;
    } else {
        void *read = NULL;
        if (!sto_GetFaxListChunks(printer, &read, &size))
            return NULL;
        block = (BYTE *)read;
    }
    if (!FaxListFits(block, size)) {
        GlobalFree(block);
        return NULL;
    }
    if (count)
        *count = (WORD)(block[16] | (block[17] << 8));
    return block;
}

INT sto_GetFaxListHeader(const void *block, FaxListHeader *out)
{
    if (!block || !out)
        return 0;
    CopyMemory(out, block, FAX_LIST_HEADER_SIZE);
    return 1;
}

INT sto_GetFaxListEntry(const void *block, WORD index, FaxDestination *out)
{
    if (!block || !out)
        return 0;
    const BYTE *bytes = (const BYTE *)block;
    WORD count = (WORD)(bytes[16] | (bytes[17] << 8));
    if (index >= count)
        return 0;
    CopyMemory(out, bytes + FAX_LIST_HEADER_SIZE + (DWORD)FAX_DESTINATION_SIZE * index, FAX_DESTINATION_SIZE);
    return 1;
}

// Appends "{" digit text "}" in the ANSI code page (digit 0: the text alone
// replaces the buffer); 0 when it does not fit the capacity.
INT sto_PutFaxGroup(INT digit, LPCWSTR text, char *buffer, DWORD capacity)
{
    if (!text || !buffer || !capacity)
        return 0;
    LPSTR ansi = NULL;
    INT length = 0;
    if (text[0]) {
        if (!utl_WideToAcp(text, &ansi, &length) || !ansi)
            return 0;
    }
    DWORD used = digit == 0 ? 0 : (DWORD)strlen(buffer);
    DWORD extra = (DWORD)length + (digit == 0 ? 0 : 3);
    if ((ULONGLONG)used + extra + 1 > capacity) {
        utl_FreeMemory(ansi);
        return 0;
    }
    char *p = buffer + used;
    if (digit != 0) {
        *p++ = '{';
        *p++ = (char)('0' + digit);
    }
    if (length)
        CopyMemory(p, ansi, (SIZE_T)length);
    p += length;
    if (digit != 0)
        *p++ = '}';
    *p = 0;
    utl_FreeMemory(ansi);
    return 1;
}

// Pieces of one or two characters padded to four with leading zeros, joined;
// 0 for an empty piece before a comma, a piece of another length or a result
// beyond 80 characters (or the capacity).
INT sto_FormatFaxNumberList(LPCWSTR list, LPWSTR out, DWORD capacity)
{
    if (!list || !out || !capacity)
        return 0;
    DWORD o = 0;
    DWORD i = 0;
    for (;;) {
        DWORD start = i;
        while (list[i] && list[i] != ',')
            i++;
        DWORD piece = i - start;
        BOOL comma = list[i] == ',';
        if (piece == 0) {
            if (comma)
                return 0;
            break;  // a trailing empty piece is ignored
        }
        if (piece > 2)
            return 0;
        if (o + 4 > FAX_LIST_LIMIT || o + 4 + 1 > capacity)
            return 0;
        for (DWORD z = piece; z < 4; z++)
            out[o++] = '0';
        for (DWORD k = 0; k < piece; k++)
            out[o++] = list[start + k];
        if (!comma)
            break;
        i++;
    }
    out[o] = 0;
    return 1;
}

// Copies a fixed field's text with its NUL guaranteed inside the field.
static void FieldText(const WCHAR *field, DWORD chars, WCHAR *out)
{
    DWORD n = 0;
    while (n + 1 < chars && field[n]) {
        out[n] = field[n];
        n++;
    }
    out[n] = 0;
}

// The clear and the written form of a credential group: in encoded mode the
// written text is encoded (or, when stored encoded, the clear form is decoded).
static INT SecretForms(SHORT mode, BOOL textsEncoded, LPCWSTR stored, LPWSTR *clear, LPWSTR *written)
{
    *clear = NULL;
    *written = NULL;
    if (!stored[0])
        return 1;
    if (textsEncoded) {
        if (!scr_ConvertSecretText(2, stored, clear))
            return 0;
        return 1;
    }
    if (mode == 2 && !scr_ConvertSecretText(SCR_MODE_ENCODE, stored, written))
        return 0;
    return 1;
}

// Wipes and frees a text that may hold a credential.
static void FreeSecret(LPWSTR text)
{
    if (text) {
        ZeroMemory(text, (SIZE_T)lstrlenW(text) * sizeof(WCHAR));
        GlobalFree(text);
    }
}

// One group with a number and a text, "{" digit "%04d" text "}", on both forms.
static INT PutNumberedGroup(INT digit, WORD number, LPCWSTR clearText, LPCWSTR writtenText, char *clear,
                            char *line)
{
    WCHAR text[64];
    wsprintfW(text, TEXT("%04d"), (INT)number);
    DWORD n = (DWORD)lstrlenW(text);
    WCHAR clearGroup[64], writtenGroup[128];
    if (lstrlenW(clearText) + n >= 64 || lstrlenW(writtenText) + n >= 128)
        return 0;
    lstrcpyW(clearGroup, text);
    lstrcatW(clearGroup, clearText);
    lstrcpyW(writtenGroup, text);
    lstrcatW(writtenGroup, writtenText);
    return sto_PutFaxGroup(digit, clearGroup, clear, FAX_LINE_CHARS) &&
           sto_PutFaxGroup(digit, writtenGroup, line, FAX_LINE_CHARS);
}

namespace {

// Group 4, the numbered credential, on both forms; its clear texts are wiped after use.
INT sto_MakeFaxGroup4(SHORT mode, BOOL textsEncoded, const FaxDestination *destination, char *clear, char *line)
{
    WCHAR text[9];
    FieldText(destination->group4Text, 9, text);
    LPWSTR clearText = NULL, writtenText = NULL;
    INT ok = SecretForms(mode, textsEncoded, text, &clearText, &writtenText);
    if (ok)
        ok = PutNumberedGroup(4, destination->group4Number, clearText ? clearText : text,
                              writtenText ? writtenText : text, clear, line);
    FreeSecret(clearText);
    FreeSecret(writtenText);
    ZeroMemory(text, sizeof(text));
    return ok;
}

// Group 6, a credential text, on both forms; the caller's text is wiped after use.
INT sto_MakeFaxGroup6(SHORT mode, BOOL textsEncoded, WCHAR text6[21], char *clear, char *line)
{
    LPWSTR clearText = NULL, writtenText = NULL;
    INT ok = SecretForms(mode, textsEncoded, text6, &clearText, &writtenText) &&
             sto_PutFaxGroup(6, clearText ? clearText : text6, clear, FAX_LINE_CHARS) &&
             sto_PutFaxGroup(6, writtenText ? writtenText : text6, line, FAX_LINE_CHARS);
    FreeSecret(clearText);
    FreeSecret(writtenText);
    ZeroMemory(text6, 21 * sizeof(WCHAR));
    return ok;
}

}  // namespace

INT sto_MakeFaxJobAttribute(SHORT mode, const FaxDestination *destination, const FaxPrefixRecord *prefixes,
                            DWORD capacity, BOOL attributeMode, BOOL textsEncoded, char *out, INT *length)
{
    if (!destination || !prefixes || !length)
        return 0;
    *length = 0;
    char clear[FAX_LINE_CHARS] = {0};
    char line[FAX_LINE_CHARS] = {0};
    WCHAR number[130];
    FieldText(destination->destination, 129, number);
    WCHAR element[150];
    const WCHAR *prefix = NULL;
    WORD prefixFlag = prefixes->noPrefixFlag;
    WCHAR prefixText[6] = {0};
    if (destination->kind == 1) {
        wsprintfW(element, TEXT("'%s'"), number);
    } else {
        if (destination->prefixChoice == 2) {
            prefix = prefixes->firstPrefix;
            prefixFlag = prefixes->firstFlag;
        } else if (destination->prefixChoice == 1) {
            prefix = prefixes->secondPrefix;
            prefixFlag = prefixes->secondFlag;
        }
        if (prefix)
            FieldText(prefix, 6, prefixText);
        lstrcpyW(element, prefixText);
        lstrcatW(element, number);
        if (!element[0])
            return 0;
    }
    if (!sto_PutFaxGroup(0, element, clear, FAX_LINE_CHARS) || !sto_PutFaxGroup(0, element, line, FAX_LINE_CHARS))
        return 0;
    DWORD tailStart = 0;
    if (destination->kind != 1) {
        INT ok = 1;
        if (destination->optionKind == 2) {
            WCHAR list[60], formatted[FAX_LIST_LIMIT + 1];
            FieldText(destination->group1List, 60, list);
            if (!sto_FormatFaxNumberList(list, formatted, FAX_LIST_LIMIT + 1))
                return 0;
            WCHAR rest[FAX_LIST_LIMIT + 2];
            rest[0] = destination->group1Flag == 1 ? '1' : '0';
            lstrcpyW(rest + 1, formatted);
            ok = PutNumberedGroup(1, destination->group1Number, rest, rest, clear, line);
        }
        if (ok && destination->optionKind == 1)
            ok = sto_MakeFaxGroup4(mode, textsEncoded, destination, clear, line);
        if (!ok)
            return 0;
        static const WCHAR *const kGroup3[3] = {TEXT("0"), TEXT("2"), TEXT("4")};
        if (destination->group3Choice > 2)
            return 0;
        LPCWSTR group2 = prefixFlag ? TEXT("1") : TEXT("0");
        if (!sto_PutFaxGroup(2, group2, clear, FAX_LINE_CHARS) || !sto_PutFaxGroup(2, group2, line, FAX_LINE_CHARS) ||
            !sto_PutFaxGroup(3, kGroup3[destination->group3Choice], clear, FAX_LINE_CHARS) ||
            !sto_PutFaxGroup(3, kGroup3[destination->group3Choice], line, FAX_LINE_CHARS))
            return 0;
        tailStart = (DWORD)strlen(clear);
        WCHAR text5[21], text6[21];
        FieldText(destination->group5Text, 21, text5);
        FieldText(destination->group6Text, 21, text6);
        if (text5[0] && (!sto_PutFaxGroup(5, text5, clear, FAX_LINE_CHARS) ||
                         !sto_PutFaxGroup(5, text5, line, FAX_LINE_CHARS)))
            return 0;
        if (text6[0] && !sto_MakeFaxGroup6(mode, textsEncoded, text6, clear, line))
            return 0;
    } else {
        tailStart = (DWORD)strlen(clear);
    }
    DWORD clearLength = (DWORD)strlen(clear);
    ZeroMemory(clear, sizeof(clear));
    if (tailStart > FAX_MAIN_LIMIT || clearLength - tailStart > FAX_TAIL_LIMIT) {
        *length = -1;
        return 0;
    }
    if (!out) {
        *length = (INT)tailStart;
        ZeroMemory(line, sizeof(line));
        return 1;
    }
    const char *word = mode == 2 ? "@FAEN=" : "@FANU=";
    DWORD textLength = (DWORD)strlen(line);
    DWORD total = 6 + textLength + 2 + (attributeMode ? 19 : 0);
    if ((ULONGLONG)total + 1 > capacity) {
        ZeroMemory(line, sizeof(line));
        return 0;
    }
    char *p = out;
    if (attributeMode) {
        CopyMemory(p, "@PJL SET JOBATTR=\"", 18);
        p += 18;
    }
    CopyMemory(p, word, 6);
    p += 6;
    CopyMemory(p, line, textLength);
    p += textLength;
    if (attributeMode)
        *p++ = '"';
    *p++ = '\r';
    *p++ = '\n';
    *p = 0;
    ZeroMemory(line, sizeof(line));
    *length = (INT)total;
    return 1;
}
