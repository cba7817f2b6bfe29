// Raster line encoder: one counting pass for the table, one pass for the codes,
// written straight into the caller's output with no allocation.
#include "pls_compress.h"

#include <string.h>

#include <bit>

namespace {

// No table index for this byte value.
const BYTE kNoIndex = 0xFF;

// Number of bytes equal to line[pos] from pos on (at least 1); compares eight
// bytes at a time, since blank stretches make up most of a page.
inline DWORD RunLength(const BYTE *line, DWORD pos, DWORD length)
{
    const BYTE b = line[pos];
    const ULONGLONG pattern = 0x0101010101010101ull * b;
    DWORD end = pos + 1;
    while (length - end >= 8) {
        ULONGLONG word;
        memcpy(&word, line + end, 8);
        ULONGLONG diff = word ^ pattern;
        if (diff != 0) {
            // The first differing byte: the lowest nonzero byte of a little-endian load.
            return end + (DWORD)std::countr_zero(diff) / 8 - pos;
        }
        end += 8;
    }
    while (end < length && line[end] == b) {
        end++;
    }
    return end - pos;
}

// Counts each byte value of the line into counts[256]. Four partial counts keep
// repeated values from waiting on one counter; 32 equal bytes (blank stretches)
// are one addition. Count is WORD for lines of at most 65535 bytes (less memory
// to clear and merge), else DWORD.
template <typename Count> void CountBytes(const BYTE *line, DWORD length, Count *counts)
{
    Count part[4][256];
    memset(part, 0, sizeof(part));
    DWORD i = 0;
    for (; length - i >= 32; i += 32) {
        ULONGLONG w[4];
        memcpy(w, line + i, 32);
        // All 32 bytes equal: the four words match and each byte its neighbour.
        if (((w[0] ^ w[1]) | (w[0] ^ w[2]) | (w[0] ^ w[3]) | ((w[0] ^ (w[0] >> 8)) & 0x00FFFFFFFFFFFFFFull)) == 0) {
            part[0][line[i]] += 32;
            continue;
        }
        for (DWORD j = 0; j < 32; j += 4) {
            part[0][line[i + j]]++;
            part[1][line[i + j + 1]]++;
            part[2][line[i + j + 2]]++;
            part[3][line[i + j + 3]]++;
        }
    }
    for (; i < length; i++) {
        part[0][line[i]]++;
    }
    for (DWORD v = 0; v < 256; v++) {
        counts[v] = (Count)(part[0][v] + part[1][v] + part[2][v] + part[3][v]);
    }
}

// Picks the table from the counts: up to 16 values that occur at least twice,
// largest count first, a tie to the smaller value; fills index[256] (kNoIndex
// for values not in it) and answers the table size.
template <typename Count> DWORD PickTable(const Count *counts, BYTE *index, BYTE *table)
{
    memset(index, kNoIndex, 256);
    DWORD topCount[PLS_TABLE_MAX];
    DWORD size = 0;
    for (DWORD base = 0; base < 256; base += 4) {
        // Most lines hold few distinct values: four counts below 2 are passed at once.
        if ((counts[base] | counts[base + 1] | counts[base + 2] | counts[base + 3]) < 2) {
            continue;
        }
        for (DWORD v = base; v < base + 4; v++) {
            DWORD c = counts[v];
            if (c < 2 || (size == PLS_TABLE_MAX && c <= topCount[size - 1])) {
                continue;
            }
            DWORD at = size < PLS_TABLE_MAX ? size++ : size - 1;
            while (at > 0 && topCount[at - 1] < c) {
                topCount[at] = topCount[at - 1];
                table[at] = table[at - 1];
                at--;
            }
            topCount[at] = c;
            table[at] = (BYTE)v;
        }
    }
    for (DWORD i = 0; i < size; i++) {
        index[table[i]] = (BYTE)i;
    }
    return size;
}

// Builds the table of the line; answers its size.
DWORD BuildTable(const BYTE *line, DWORD length, BYTE *index, BYTE *table)
{
    if (length <= 0xFFFF) {
        WORD counts[256];
        CountBytes<WORD>(line, length, counts);
        return PickTable<WORD>(counts, index, table);
    }
    DWORD counts[256];
    CountBytes<DWORD>(line, length, counts);
    return PickTable<DWORD>(counts, index, table);
}

// Output cursor over the room left for the codes; full once a code would pass it.
struct CodeSink {
    BYTE *at;
    DWORD used;
    DWORD room;
    bool full;
};

// Appends one byte; answers false (and marks the sink full) when there is no room.
inline bool Put(CodeSink *sink, BYTE value)
{
    if (sink->used >= sink->room) {
        sink->full = true;
        return false;
    }
    sink->at[sink->used++] = value;
    return true;
}

// True when three equal bytes start at pos.
inline bool RunAt(const BYTE *line, DWORD pos, DWORD length)
{
    // Evaluated without branches on the bytes: on noise these tests go either way.
    return length - pos >= 3 && ((line[pos] == line[pos + 1]) & (line[pos] == line[pos + 2]));
}

// True when a four-byte nibble string can start at pos.
inline bool NibblesAt(const BYTE *line, DWORD pos, DWORD length, const BYTE *index)
{
    // Table indexes are below 16 and kNoIndex is 0xFF, so the four are all in
    // the table exactly when their bitwise or is below 16.
    return length - pos >= 4 &&
           (index[line[pos]] | index[line[pos + 1]] | index[line[pos + 2]] | index[line[pos + 3]]) < PLS_TABLE_MAX;
}

// Emits count literal bytes (1 to 64).
void PutLiteral(CodeSink *sink, const BYTE *bytes, DWORD count)
{
    if (sink->room - sink->used < count + 1) {
        sink->full = true;
        return;
    }
    sink->at[sink->used] = (BYTE)(count - 1);
    memcpy(sink->at + sink->used + 1, bytes, count);
    sink->used += count + 1;
}

// Emits a run of n copies of b (n not 1 or 2 modulo 64).
void PutRun(CodeSink *sink, BYTE b, DWORD n)
{
    // 0xE0 is a long run of 32 x 64; two of them carry 4096 copies.
    while (n >= 4096 && !sink->full) {
        Put(sink, 0xE0);
        Put(sink, b);
        Put(sink, 0xE0);
        Put(sink, b);
        n -= 4096;
    }
    if (n >= 64) {
        Put(sink, (BYTE)(PLS_CODE_LONG_RUN + n / 64));
        Put(sink, b);
    }
    if (n % 64 != 0) {
        Put(sink, (BYTE)(PLS_CODE_SHORT_RUN + n % 64));
        Put(sink, b);
    }
}

} // namespace

// Encodes one line; answers the bytes written to output (at most length + 1).
DWORD pls_CompressLine(const BYTE *line, BYTE *output, DWORD length)
{
    if (output == NULL || (line == NULL && length != 0)) {
        return 0;
    }
    BYTE index[256];
    BYTE table[PLS_TABLE_MAX];
    DWORD k;
    if (length != 0 && RunLength(line, 0, length) == length) {
        // A line of one value (a blank line) is all runs and a literal of the
        // last one or two bytes: its table has that one value (when it occurs
        // twice) and is never used, so the counting is skipped.
        k = length >= 2 ? 1 : 0;
        memset(index, kNoIndex, sizeof(index));
    } else {
        k = BuildTable(line, length, index, table);
    }

    // The codes go after the header and the room for the table; a line whose
    // table and codes would not fit in length bytes is stored raw, so the codes
    // never need more room than length - k.
    CodeSink sink = {output + 1 + k, 0, length - k, false};
    bool needsTable = false;
    DWORD pos = 0;
    while (length - pos >= 3 && !sink.full) {
        if (RunAt(line, pos, length)) {
            BYTE b = line[pos];
            DWORD n = RunLength(line, pos, length);
            // A remainder of 1 or 2 would need a short run of its own that saves
            // nothing; those bytes are scanned again.
            if (n % 64 == 1 || n % 64 == 2) {
                n -= n % 64;
            }
            PutRun(&sink, b, n);
            pos += n;
        } else if (NibblesAt(line, pos, length, index)) {
            DWORD codeAt = sink.used;
            if (!Put(&sink, 0)) {
                break;
            }
            DWORD pairs = 0;
            DWORD covered = 0;
            do {
                Put(&sink, (BYTE)(index[line[pos]] << 4 | index[line[pos + 1]]));
                pos += 2;
                covered += 2;
                pairs++;
            } while (!sink.full &&
                     (covered < 4 ||
                      (covered < 128 && length - pos >= 3 && !RunAt(line, pos, length) &&
                       index[line[pos]] != kNoIndex && index[line[pos + 1]] != kNoIndex)));
            if (!sink.full) {
                sink.at[codeAt] = (BYTE)(PLS_CODE_NIBBLE_BASE + pairs);
            }
            needsTable = true;
        } else {
            DWORD count = 3;
            while (count < 64 && pos + count < length && !RunAt(line, pos + count, length) &&
                   !NibblesAt(line, pos + count, length, index)) {
                count++;
            }
            PutLiteral(&sink, line + pos, count);
            pos += count;
        }
    }
    if (!sink.full && pos < length) {
        PutLiteral(&sink, line + pos, length - pos);
    }

    if (!sink.full) {
        output[0] = (BYTE)(PLS_LINE_CODED + (needsTable ? k : 0));
        if (needsTable) {
            memcpy(output + 1, table, k);
            return 1 + k + sink.used;
        }
        if (k != 0) {
            memmove(output + 1, output + 1 + k, sink.used);
        }
        return 1 + sink.used;
    }
    output[0] = PLS_LINE_RAW;
    memcpy(output + 1, line, length);
    return length + 1;
}
