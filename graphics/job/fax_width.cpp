// The width reader over a device font's metrics block: the fixed fields, the
// single-byte widths from the first to the last code, and the double-byte
// extension with its pair list (sorted by code), range widths and range
// tables. Every read is checked against the block: one that falls outside
// marks the table bad and reads as 0, so a hostile block never leads past its end.
#include "fax.h"

namespace {

bool Inside(const WidthTable *t, ULONGLONG at, ULONGLONG bytes)
{
    return at <= t->size && bytes <= t->size - at;
}

BYTE Byte(WidthTable *t, ULONGLONG at)
{
    if (!Inside(t, at, 1)) {
        t->bad = 1;
        return 0;
    }
    return t->base[at];
}

WORD U16(WidthTable *t, ULONGLONG at)
{
    if (!Inside(t, at, 2)) {
        t->bad = 1;
        return 0;
    }
    return static_cast<WORD>(t->base[at] | (t->base[at + 1] << 8));
}

DWORD U32(WidthTable *t, ULONGLONG at)
{
    if (!Inside(t, at, 4)) {
        t->bad = 1;
        return 0;
    }
    return static_cast<DWORD>(t->base[at]) | (static_cast<DWORD>(t->base[at + 1]) << 8) |
           (static_cast<DWORD>(t->base[at + 2]) << 16) | (static_cast<DWORD>(t->base[at + 3]) << 24);
}

// The value of the zero-terminated hexadecimal text at offset: -1 when a
// character is not a hexadecimal digit or the value passes 31 bits; 0 when
// the text is empty or does not end inside the block.
INT HexText(WidthTable *t, DWORD at)
{
    DWORD value = 0;
    for (ULONGLONG i = at;; i++) {
        if (!Inside(t, i, 1)) {
            t->bad = 1;
            return 0;
        }
        BYTE c = t->base[i];
        if (c == 0)
            return static_cast<INT>(value);
        DWORD digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10u;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10u;
        else
            return -1;
        if (value > 0x7FFFFFFu)
            return -1;
        value = value * 16u + digit;
    }
}

// Step 1 of a double-byte code: the pair list, searched by halves.
INT FromPairs(WidthTable *t, DWORD code)
{
    if (!t->pairs)
        return -1;
    WORD count = U16(t, t->pairs);
    INT low = 0, high = static_cast<INT>(count) - 1;
    while (low <= high && !t->bad) {
        INT middle = low + (high - low) / 2;
        ULONGLONG entry = t->pairs + 2ull + 4ull * static_cast<ULONGLONG>(middle);
        WORD at = U16(t, entry);
        if (at == code)
            return U16(t, entry + 2);
        if (at < code)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

// Step 2: the first range of the range-width list that holds the code.
INT FromRanges(WidthTable *t, DWORD code)
{
    if (!t->rangeWidths)
        return -1;
    WORD count = U16(t, t->rangeWidths);
    for (WORD i = 0; i < count && !t->bad; i++) {
        ULONGLONG entry = t->rangeWidths + 2ull + 6ull * i;
        WORD first = U16(t, entry), last = U16(t, entry + 2);
        if (code >= first && code <= last)
            return U16(t, entry + 4);
    }
    return -1;
}

// Step 3: the first range table that holds the code, its width array read at the code.
INT FromTables(WidthTable *t, DWORD code)
{
    if (!t->rangeTables)
        return -1;
    WORD count = U16(t, t->rangeTables + 4ull);
    for (WORD i = 0; i < count && !t->bad; i++) {
        ULONGLONG entry = t->rangeTables + 6ull + 8ull * i;
        WORD first = U16(t, entry), last = U16(t, entry + 2);
        if (code >= first && code <= last) {
            DWORD array = U32(t, entry + 4);
            return U16(t, static_cast<ULONGLONG>(array) + 2ull * (code - first));
        }
    }
    return -1;
}

} // namespace

INT fax_OpenWidthTable(const BYTE *metrics, WidthTable *table, DWORD size)
{
    if (!table)
        return -1;
    *table = WidthTable{};
    table->fontId = -1;
    if (!metrics || size < 6) {
        table->bad = 1;
        return -1;
    }
    table->base = metrics + 6;
    table->size = size - 6;
    table->deviceFlag = Byte(table, WIDTH_AT_FLAG) & 1;
    table->averageWidth = U16(table, WIDTH_AT_AVERAGE);
    table->firstCode = Byte(table, WIDTH_AT_FIRST);
    table->lastCode = Byte(table, WIDTH_AT_LAST);
    table->value35 = U16(table, WIDTH_AT_35);
    table->nameOffset = U16(table, WIDTH_AT_NAMES);
    table->value53 = U16(table, WIDTH_AT_53);
    if (table->value53 == 0)
        table->value53 = 81;
    table->singleWidths = U16(table, WIDTH_AT_SINGLE);
    WORD idText = U16(table, WIDTH_AT_FONT_ID);
    table->fontId = idText ? HexText(table, idText) : 0;
    table->extension = U16(table, WIDTH_AT_EXTENSION);
    if (table->extension) {
        table->rangeWidths = U32(table, table->extension + WIDTH_EXT_RANGES) & 0xFFFFu;
        table->rangeTables = U32(table, table->extension + WIDTH_EXT_TABLES) & 0xFFFFu;
        table->pairs = U32(table, table->extension + WIDTH_EXT_PAIRS) & 0xFFFFu;
    }
    return table->bad ? -1 : 0;
}

INT fax_GetCharWidth(WidthTable *table, DWORD code)
{
    if (!table || !table->base || code > 0xFFFFu)
        return -1;
    if (code >= table->firstCode && code <= table->lastCode) {
        if (!table->singleWidths)
            return -1;
        return U16(table, table->singleWidths + 2ull * (code - table->firstCode));
    }
    if (!table->extension)
        return -1;
    INT width = FromPairs(table, code);
    if (width < 0)
        width = FromRanges(table, code);
    if (width < 0)
        width = FromTables(table, code);
    return width;
}

INT fax_AverageWidth(WidthTable *table)
{
    if (!table || !table->base)
        return 0;
    if (table->averageWidth)
        return table->averageWidth;
    if (!table->singleWidths || table->lastCode < table->firstCode)
        return 0;
    DWORD n = static_cast<DWORD>(table->lastCode - table->firstCode) + 1u;
    DWORD sum = 0;
    for (DWORD i = 0; i < n; i++)
        sum += U16(table, table->singleWidths + 2ull * i);
    return static_cast<INT>((sum + n / 2) / n);
}
