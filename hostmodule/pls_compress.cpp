// Raster line encoder: one counting pass for the table, one pass for the codes,
// written straight into the caller's output with no allocation.
#include "pls_compress.h"

#include <string.h>

namespace {

// No table index for this byte value.
const BYTE kNoIndex = 0xFF;

// Number of bytes equal to line[pos] from pos on (at least 1); compares eight
// bytes at a time, since blank stretches make up most of a page.
inline DWORD RunLength(const BYTE *line, DWORD pos, DWORD length)
{
    const BYTE b = line[pos];
    const unsigned long long pattern = 0x0101010101010101ull * b;
    DWORD end = pos + 1;
    while (length - end >= 8) {
        unsigned long long word;
        memcpy(&word, line + end, 8);
        unsigned long long diff = word ^ pattern;
        if (diff != 0) {
            // The first differing byte in memory order.
            unsigned long long probe = diff;
            DWORD same = 0;
            while ((((const BYTE *)&probe)[same]) == 0) {
                same++;
            }
            return end + same - pos;
        }
        end += 8;
    }
    while (end < length && line[end] == b) {
        end++;
    }
    return end - pos;
}

// Adds the occurrences of each byte value of the line to counts[256]. Four
// partial counts keep repeated values from waiting on one counter, and eight
// equal bytes (blank stretches) are one addition. Count is WORD for lines of
// at most 65535 bytes (half the memory to clear), else DWORD.
template <typename Count> void CountBytes(const BYTE *line, DWORD length, DWORD *counts)
{
    Count part[4][256];
    memset(part, 0, sizeof(part));
    DWORD i = 0;
    for (; length - i >= 8; i += 8) {
        unsigned long long word;
        memcpy(&word, line + i, 8);
        // All eight bytes equal: each byte matches its neighbour.
        if (((word ^ (word >> 8)) & 0x00FFFFFFFFFFFFFFull) == 0) {
            part[0][line[i]] += 8;
            continue;
        }
        part[0][line[i]]++;
        part[1][line[i + 1]]++;
        part[2][line[i + 2]]++;
        part[3][line[i + 3]]++;
        part[0][line[i + 4]]++;
        part[1][line[i + 5]]++;
        part[2][line[i + 6]]++;
        part[3][line[i + 7]]++;
    }
    for (; i < length; i++) {
        part[0][line[i]]++;
    }
    for (DWORD v = 0; v < 256; v++) {
        counts[v] = (DWORD)part[0][v] + part[1][v] + part[2][v] + part[3][v];
    }
}

// Fills index[256] with the table index of each byte value (kNoIndex when not in
// the table) and table with the chosen values; answers the table size.
DWORD BuildTable(const BYTE *line, DWORD length, BYTE *index, BYTE *table)
{
    DWORD counts[256];
    if (length <= 0xFFFF) {
        CountBytes<WORD>(line, length, counts);
    } else {
        CountBytes<DWORD>(line, length, counts);
    }
    // The values that occur at least twice, gathered without a branch per value.
    BYTE candidates[256];
    DWORD candidateCount = 0;
    for (DWORD v = 0; v < 256; v++) {
        candidates[candidateCount] = (BYTE)v;
        candidateCount += counts[v] >= 2 ? 1 : 0;
    }
    memset(index, kNoIndex, 256);
    // The (up to) 16 of largest count, kept in order in one pass: largest count
    // first, a tie to the smaller value (the one seen first).
    DWORD topCount[PLS_TABLE_MAX];
    DWORD size = 0;
    for (DWORD n = 0; n < candidateCount; n++) {
        BYTE v = candidates[n];
        DWORD c = counts[v];
        if (size == PLS_TABLE_MAX && c <= topCount[size - 1]) {
            continue;
        }
        DWORD at = size < PLS_TABLE_MAX ? size++ : size - 1;
        while (at > 0 && topCount[at - 1] < c) {
            topCount[at] = topCount[at - 1];
            table[at] = table[at - 1];
            at--;
        }
        topCount[at] = c;
        table[at] = v;
    }
    for (DWORD i = 0; i < size; i++) {
        index[table[i]] = (BYTE)i;
    }
    return size;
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
