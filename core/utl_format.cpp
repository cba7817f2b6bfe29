// Message texts with numbered placeholders, the default name of user-defined
// papers, and the font-substitution pair lists (UTF-16 strings back to back in
// key, value pairs, ended by an empty string; printer data "FontSubTable").
#include "utl.h"

#include "ddd.h"

#include <cstdarg>
#include <cstring>

namespace {

// The built-in label of user-defined papers, used when resource string 16 is missing.
const WCHAR kUserDefinedLabel[] = TEXT("ユーザー定義");

// Placeholder type letters: kind and whether the argument is shown.
bool utl_PlaceholderKind(WCHAR letter, WORD *kind, BOOL *shown)
{
    switch (letter) {
    case 's': *kind = UTL_PIECE_STRING; *shown = TRUE; return true;
    case 'S': *kind = UTL_PIECE_STRING; *shown = FALSE; return true;
    case 'd': *kind = UTL_PIECE_NUMBER; *shown = TRUE; return true;
    case 'D': *kind = UTL_PIECE_NUMBER; *shown = FALSE; return true;
    }
    return false;
}

// Appends count characters to the output when they stay below the capacity.
void utl_Emit(LPWSTR output, DWORD *length, WORD capacity, LPCWSTR text, DWORD count)
{
    if (capacity && (ULONGLONG)*length + count >= capacity)
        return;
    std::memcpy(output + *length, text, count * sizeof(WCHAR));
    *length += count;
    output[*length] = 0;
}

// Writes the pieces with the fetched arguments; the output length.
INT utl_WritePieces(LPWSTR output, WORD capacity, const FormatPiece *pieces, INT count, INT arguments,
                    const ULONGLONG *slots)
{
    DWORD length = 0;
    output[0] = 0;
    for (INT i = 0; i < count; ++i) {
        const FormatPiece &p = pieces[i];
        if (p.kind == UTL_PIECE_TEXT) {
            utl_Emit(output, &length, capacity, p.start, p.length);
        } else if (p.argument >= arguments) {
            utl_Emit(output, &length, capacity, p.start, p.length);
        } else if (p.shown && p.kind == UTL_PIECE_STRING) {
            LPCWSTR text = reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(slots[i]));
            if (text)
                utl_Emit(output, &length, capacity, text, (DWORD)lstrlenW(text));
        } else if (p.shown) {
            WCHAR number[16];
            INT n = wsprintfW(number, TEXT("%d"), (INT)(DWORD)slots[i]);
            utl_Emit(output, &length, capacity, number, (DWORD)n);
        }
    }
    return (INT)length;
}

// Bytes of a list up to and including its closing empty string (unbounded).
size_t utl_ListBytes(LPCWSTR list)
{
    const WCHAR *p = list;
    while (*p)
        p += lstrlenW(p) + 1;
    return (size_t)(p - list + 1) * sizeof(WCHAR);
}

// A new block with the pieces given one after another.
LPWSTR utl_JoinPieces(const void *a, size_t aBytes, const void *b, size_t bBytes, const void *c, size_t cBytes)
{
    BYTE *out = static_cast<BYTE *>(GlobalAlloc(GPTR, aBytes + bBytes + cBytes + sizeof(WCHAR)));
    if (!out)
        return nullptr;
    if (aBytes)
        std::memcpy(out, a, aBytes);
    if (bBytes)
        std::memcpy(out + aBytes, b, bBytes);
    if (cBytes)
        std::memcpy(out + aBytes + bBytes, c, cBytes);
    return reinterpret_cast<LPWSTR>(out);
}

// Adds one pair to a growing list buffer (grown by 1280 bytes as needed).
bool utl_AddPair(BYTE **buffer, size_t *size, size_t *used, LPCWSTR key, LPCWSTR value)
{
    size_t keyBytes = ((size_t)lstrlenW(key) + 1) * sizeof(WCHAR);
    size_t valueBytes = ((size_t)lstrlenW(value) + 1) * sizeof(WCHAR);
    while (*used + keyBytes + valueBytes > *size - 2) {
        BYTE *grown = static_cast<BYTE *>(GlobalAlloc(GPTR, *size + 1280));
        if (!grown)
            return false;
        std::memcpy(grown, *buffer, *used);
        GlobalFree(*buffer);
        *buffer = grown;
        *size += 1280;
    }
    std::memcpy(*buffer + *used, key, keyBytes);
    std::memcpy(*buffer + *used + keyBytes, value, valueBytes);
    *used += keyBytes + valueBytes;
    return true;
}

} // namespace

// Splits a format into text and placeholder pieces (at most 20).
INT utl_ParseNumberedFormat(LPCWSTR format, FormatPiece pieces[UTL_FORMAT_MAX_PIECES], INT *argumentCount)
{
    INT count = 0;
    INT arguments = 0;
    bool textOpen = false;  // the last piece is text that plain characters may join
    if (argumentCount)
        *argumentCount = 0;
    if (!format || !pieces)
        return 0;
    for (LPCWSTR p = format; *p;) {
        if (*p == '%' && count < UTL_FORMAT_MAX_PIECES - 1) {
            WORD kind = 0;
            BOOL shown = FALSE;
            if (p[1] >= '1' && p[1] <= '9' && utl_PlaceholderKind(p[2], &kind, &shown)) {
                pieces[count++] = {kind, (WORD)(p[1] - '1'), p, 3, shown};
                ++arguments;
                p += 3;
                textOpen = false;
                continue;
            }
            if (utl_PlaceholderKind(p[1], &kind, &shown)) {
                pieces[count++] = {kind, (WORD)arguments, p, 2, shown};
                ++arguments;
                p += 2;
                textOpen = false;
                continue;
            }
            if (p[1] == '%') {
                // One '%' shown for two; the next text starts a piece of its own.
                pieces[count++] = {UTL_PIECE_TEXT, 0, p, 1, TRUE};
                p += 2;
                textOpen = false;
                continue;
            }
        }
        if (textOpen) {
            ++pieces[count - 1].length;
        } else if (count < UTL_FORMAT_MAX_PIECES) {
            pieces[count++] = {UTL_PIECE_TEXT, 0, p, 1, TRUE};
            textOpen = true;
        }
        ++p;
    }
    if (argumentCount)
        *argumentCount = arguments;
    return count;
}

// Formats from an array of 8-byte argument slots.
INT utl_FormatNumbered(LPWSTR output, WORD capacity, LPCWSTR format, const ULONGLONG *arguments)
{
    if (!output)
        return 0;
    output[0] = 0;
    FormatPiece pieces[UTL_FORMAT_MAX_PIECES];
    INT argumentCount = 0;
    INT count = utl_ParseNumberedFormat(format, pieces, &argumentCount);
    ULONGLONG slots[UTL_FORMAT_MAX_PIECES] = {0};
    INT next = 0;
    for (INT index = 0; index < argumentCount; ++index)
        for (INT i = 0; i < count; ++i)
            if (pieces[i].kind != UTL_PIECE_TEXT && pieces[i].argument == index)
                slots[i] = arguments ? arguments[next++] : 0;
    return utl_WritePieces(output, capacity, pieces, count, argumentCount, slots);
}

// Formats with the arguments given directly: each placeholder piece takes the
// next argument in the fetching order, a pointer for a string, an INT for a number.
INT utl_FormatNumberedV(LPWSTR output, WORD capacity, LPCWSTR format, ...)
{
    if (!output)
        return 0;
    output[0] = 0;
    FormatPiece pieces[UTL_FORMAT_MAX_PIECES];
    INT argumentCount = 0;
    INT count = utl_ParseNumberedFormat(format, pieces, &argumentCount);
    ULONGLONG slots[UTL_FORMAT_MAX_PIECES] = {0};
    va_list list;
    va_start(list, format);
    for (INT index = 0; index < argumentCount; ++index) {
        for (INT i = 0; i < count; ++i) {
            if (pieces[i].kind == UTL_PIECE_TEXT || pieces[i].argument != index)
                continue;
            if (pieces[i].kind == UTL_PIECE_STRING)
                slots[i] = (ULONGLONG)(uintptr_t)va_arg(list, LPCWSTR);
            else
                slots[i] = (DWORD)va_arg(list, INT);
        }
    }
    va_end(list);
    return utl_WritePieces(output, capacity, pieces, count, argumentCount, slots);
}

// The label (string 16, else the built-in text) without trailing digits, and n + 1.
INT utl_MakeUserDefinedName(WORD n, LPWSTR output, DWORD capacity)
{
    if (!output || capacity < 12)
        return 0;
    WCHAR label[UTL_USER_DEFINED_LABEL_MAX + 1] = {0};
    if (utl_LoadResourceString(UTL_USER_DEFINED_LABEL_STRING, label, UTL_USER_DEFINED_LABEL_MAX + 1) <= 0)
        lstrcpynW(label, kUserDefinedLabel, UTL_USER_DEFINED_LABEL_MAX + 1);
    INT length = lstrlenW(label);
    while (length > 0 && label[length - 1] >= '0' && label[length - 1] <= '9')
        label[--length] = 0;
    WCHAR number[8];
    INT digits = wsprintfW(number, TEXT("%d"), (INT)n + 1);
    if ((DWORD)(length + digits) >= capacity)
        label[capacity - 1 - digits] = 0;
    wsprintfW(output, TEXT("%s%s"), label, number);
    return 1;
}

// The pair list of the model's device fonts.
LPWSTR utl_BuildFontSubstTableFromFiles(ModelFile *mainFile, ModelFile *linkedFile)
{
    if (!mainFile)
        return nullptr;
    size_t size = 1279;
    size_t used = 0;
    BYTE *buffer = static_cast<BYTE *>(GlobalAlloc(GPTR, size));
    if (!buffer)
        return nullptr;
    for (WORD index = 1;; ++index) {
        void *record = nullptr;
        WORD status = ddd_LoadRecordByIndex(DDD_FULL, mainFile, linkedFile, DDD_T_FONT, index, &record);
        if (status == DDD_END)
            break;
        FontRecord *font = static_cast<FontRecord *>(record);
        bool ok = status == DDD_OK && font;
        for (WORD i = 0; ok && i < font->faceNames.count; ++i) {
            LPCWSTR face = font->faceNames.items[i].text;
            if (face && font->name)
                ok = utl_AddPair(&buffer, &size, &used, face, font->name);
        }
        if (record)
            ddd_FreeRecord(&record, -1);
        if (!ok) {
            GlobalFree(buffer);
            return nullptr;
        }
        if (index == 0xFFFF)
            break;
    }
    // The zero-filled buffer already holds the closing empty string after used.
    return reinterpret_cast<LPWSTR>(buffer);
}

// Bytes of a list read from stored data, when it closes within maxBytes.
DWORD utl_PairListBytes(LPCWSTR list, DWORD maxBytes)
{
    if (!list)
        return 0;
    DWORD units = maxBytes / sizeof(WCHAR);
    DWORD i = 0;
    while (i < units) {
        if (!list[i])
            return (i + 1) * sizeof(WCHAR);
        while (i < units && list[i])
            ++i;
        ++i;  // the string's terminator
    }
    return 0;
}

// The value of a key, exact comparison.
LPCWSTR utl_FindPairValue(LPCWSTR list, LPCWSTR key)
{
    if (!list || !key)
        return nullptr;
    for (LPCWSTR p = list; *p;) {
        LPCWSTR value = p + lstrlenW(p) + 1;
        if (lstrcmpW(p, key) == 0)
            return value;
        if (!*value)
            return nullptr;  // a key without its value ends a damaged list
        p = value + lstrlenW(value) + 1;
    }
    return nullptr;
}

// A new list with the key's value set, added or removed.
LPWSTR utl_SetPairValue(LPCWSTR list, LPCWSTR key, LPCWSTR value)
{
    if (!list || !key)
        return nullptr;
    size_t total = utl_ListBytes(list);
    LPCWSTR oldValue = utl_FindPairValue(list, key);
    if (oldValue) {
        LPCWSTR oldKey = oldValue - 1;
        while (oldKey > list && oldKey[-1])
            --oldKey;
        LPCWSTR after = oldValue + lstrlenW(oldValue) + 1;
        size_t afterBytes = total - (size_t)(after - list) * sizeof(WCHAR);
        if (value) {
            size_t before = (size_t)(oldValue - list) * sizeof(WCHAR);
            return utl_JoinPieces(list, before, value, ((size_t)lstrlenW(value) + 1) * sizeof(WCHAR), after,
                                  afterBytes);
        }
        return utl_JoinPieces(list, (size_t)(oldKey - list) * sizeof(WCHAR), after, afterBytes, nullptr, 0);
    }
    if (!value)
        return utl_JoinPieces(list, total, nullptr, 0, nullptr, 0);
    size_t keyBytes = ((size_t)lstrlenW(key) + 1) * sizeof(WCHAR);
    size_t valueBytes = ((size_t)lstrlenW(value) + 1) * sizeof(WCHAR);
    BYTE *pair = static_cast<BYTE *>(GlobalAlloc(GPTR, keyBytes + valueBytes));
    if (!pair)
        return nullptr;
    std::memcpy(pair, key, keyBytes);
    std::memcpy(pair + keyBytes, value, valueBytes);
    // The old list without its closing string, the pair, and a new closing string.
    LPWSTR out = utl_JoinPieces(list, total - sizeof(WCHAR), pair, keyBytes + valueBytes, nullptr, 0);
    GlobalFree(pair);
    return out;
}
