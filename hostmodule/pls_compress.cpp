// Raster line encoder: the codes are written straight into the caller's output
// with no allocation. Runs are taken first; the byte table is counted only when
// the line reaches a stretch that is not a run, or when its size can decide
// between the coded and the raw form.
#include "pls_compress.h"

#include <string.h>

#include <bit>

namespace {

// No table index for this byte value.
const BYTE kNoIndex = 0xFF;

// Eight copies of a byte, and the high bit of each of eight bytes.
const ULONGLONG kOnes = 0x0101010101010101ull;
const ULONGLONG kHighBits = 0x8080808080808080ull;

// Eight bytes from p as one little-endian word (no alignment needed).
inline ULONGLONG Load8(const BYTE *p)
{
    ULONGLONG word;
    memcpy(&word, p, 8);
    return word;
}

// The high bit of each byte of x that is zero, and nothing else; exact for
// every byte (no borrow from one byte reaches the next).
inline ULONGLONG ZeroBytes(ULONGLONG x)
{
    return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// Number of bytes equal to line[pos] from pos on (at least 1); compares eight
// bytes at a time, since blank stretches make up most of a page.
inline DWORD RunLength(const BYTE *line, DWORD pos, DWORD length)
{
    const BYTE b = line[pos];
    const ULONGLONG pattern = kOnes * b;
    DWORD end = pos + 1;
    while (length - end >= 8) {
        ULONGLONG diff = Load8(line + end) ^ pattern;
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

// Counts the bytes of the line equal to 0 and to hot into *zeros and *hots. The
// counts go through byte lanes of at most 255 bytes, a loop that compilers turn
// into wide compares.
void CountTwoValues(const BYTE *line, DWORD length, BYTE hot, DWORD *zeros, DWORD *hots)
{
    DWORD zeroCount = 0;
    DWORD hotCount = 0;
    for (DWORD i = 0; i < length;) {
        DWORD n = length - i < 255 ? length - i : 255;
        const BYTE *p = line + i;
        BYTE zeroLane = 0;
        BYTE hotLane = 0;
        for (DWORD j = 0; j < n; j++) {
            zeroLane += p[j] == 0;
            hotLane += p[j] == hot;
        }
        zeroCount += zeroLane;
        hotCount += hotLane;
        i += n;
    }
    *zeros = zeroCount;
    *hots = hotCount;
}

// Counts each byte value of the line into counts[256]. Zero bytes and bytes of
// one other value (the first nonzero byte of the line) are counted first with
// wide compares; a line of those two values (text on white) is done then.
// Otherwise the other bytes are counted one by one, except that an eight-byte
// word of one value adds to a pending run. Count is WORD for lines of at most
// 65535 bytes (less memory to clear), else DWORD.
template <typename Count> void CountBytes(const BYTE *line, DWORD length, Count *counts)
{
    memset(counts, 0, 256 * sizeof(Count));
    DWORD first = 0;
    while (length - first >= 8 && Load8(line + first) == 0) {
        first += 8;
    }
    while (first < length && line[first] == 0) {
        first++;
    }
    // Never 0, so that the two counts never take the same byte.
    const BYTE hot = first < length ? line[first] : 0xFF;
    DWORD zeroCount;
    DWORD hotCount;
    CountTwoValues(line, length, hot, &zeroCount, &hotCount);
    counts[0] = (Count)zeroCount;
    counts[hot] = (Count)hotCount;
    if (zeroCount + hotCount == length) {
        return;
    }
    const ULONGLONG hotPattern = kOnes * hot;
    BYTE runValue = 0;
    DWORD runCount = 0;
    DWORD i = 0;
    for (; length - i >= 8; i += 8) {
        ULONGLONG w = Load8(line + i);
        ULONGLONG rest = ~(ZeroBytes(w) | ZeroBytes(w ^ hotPattern)) & kHighBits;
        if (rest == 0) {
            continue;
        }
        if (((w ^ (w >> 8)) << 8) == 0) {
            // Eight copies of one value that is neither zero nor the hot one.
            if ((BYTE)w != runValue) {
                counts[runValue] = (Count)(counts[runValue] + runCount);
                runValue = (BYTE)w;
                runCount = 0;
            }
            runCount += 8;
            continue;
        }
        do {
            DWORD bit = (DWORD)std::countr_zero(rest);
            counts[(BYTE)(w >> (bit - 7))]++;
            rest &= rest - 1;
        } while (rest != 0);
    }
    counts[runValue] = (Count)(counts[runValue] + runCount);
    for (; i < length; i++) {
        BYTE b = line[i];
        counts[b] = (Count)(counts[b] + (b != 0 && b != hot));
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

// Emits a run of n copies of b (n at least 3, not 1 or 2 modulo 64).
inline void PutRun(CodeSink *sink, BYTE b, DWORD n)
{
    if (n < 4096 && sink->room - sink->used >= 4) {
        // Both codes are written and only those needed are kept: a long run
        // when n is at least 64, a short run when n modulo 64 is not 0.
        BYTE *at = sink->at + sink->used;
        at[0] = (BYTE)(PLS_CODE_LONG_RUN + n / 64);
        at[1] = b;
        DWORD longBytes = n >= 64 ? 2 : 0;
        at[longBytes] = (BYTE)(PLS_CODE_SHORT_RUN + n % 64);
        at[longBytes + 1] = b;
        sink->used += longBytes + (n % 64 != 0 ? 2 : 0);
        return;
    }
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

// Emits the run that starts at pos (three equal bytes); answers the bytes it covers.
inline DWORD TakeRun(CodeSink *sink, const BYTE *line, DWORD pos, DWORD length)
{
    DWORD n = RunLength(line, pos, length);
    // A remainder of 1 or 2 would need a short run of its own that saves
    // nothing; those bytes are scanned again.
    if (n % 64 == 1 || n % 64 == 2) {
        n -= n % 64;
    }
    PutRun(sink, line[pos], n);
    return n;
}

// Emits the nibble string that starts at pos (four table bytes); answers the
// bytes it covers. A pair joins while fewer than 128 bytes are covered, at
// least three bytes remain, no run starts at it and both its bytes are in the table.
DWORD TakeNibbles(CodeSink *sink, const BYTE *line, DWORD pos, DWORD length, const BYTE *index)
{
    DWORD codeAt = sink->used;
    if (sink->room - sink->used < 3) {
        sink->full = true;
        return 0;
    }
    sink->at[codeAt + 1] = (BYTE)(index[line[pos]] << 4 | index[line[pos + 1]]);
    sink->at[codeAt + 2] = (BYTE)(index[line[pos + 2]] << 4 | index[line[pos + 3]]);
    sink->used += 3;
    DWORD start = pos;
    pos += 4;
    // Four pairs at a time while the next ten bytes exist, 8 more bytes stay
    // within 128 and the sink has room for four: the four pair bytes are
    // written, and only those before the first pair that ends the string are kept.
    while (length - pos >= 10 && pos - start <= 120 && sink->room - sink->used >= 4) {
        ULONGLONG w = Load8(line + pos);
        ULONGLONG runs = ZeroBytes(w ^ Load8(line + pos + 1)) & ZeroBytes(w ^ Load8(line + pos + 2));
        BYTE *at = sink->at + sink->used;
        DWORD stops = 0;
        for (DWORD j = 0; j < 4; j++) {
            BYTE hi = index[line[pos + 2 * j]];
            BYTE lo = index[line[pos + 2 * j + 1]];
            at[j] = (BYTE)(hi << 4 | lo);
            // A pair ends the string when a byte is outside the table or a run starts at it.
            stops |= (DWORD)(((hi | lo) >= PLS_TABLE_MAX) | ((runs >> (16 * j + 7)) & 1)) << j;
        }
        DWORD pairs = (DWORD)std::countr_zero(stops | 16u);
        sink->used += pairs;
        pos += 2 * pairs;
        if (pairs < 4) {
            sink->at[codeAt] = (BYTE)(PLS_CODE_NIBBLE_BASE + (sink->used - codeAt - 1));
            return pos - start;
        }
    }
    while (pos - start < 128 && length - pos >= 3 && !RunAt(line, pos, length) && index[line[pos]] != kNoIndex &&
           index[line[pos + 1]] != kNoIndex) {
        if (!Put(sink, (BYTE)(index[line[pos]] << 4 | index[line[pos + 1]]))) {
            return pos - start;
        }
        pos += 2;
    }
    sink->at[codeAt] = (BYTE)(PLS_CODE_NIBBLE_BASE + (sink->used - codeAt - 1));
    return pos - start;
}

// Emits the literal that starts at pos (at least three bytes remain); answers
// the bytes it covers: at least three and at most 64, ending before a position
// where a run or a nibble string could start.
DWORD TakeLiteral(CodeSink *sink, const BYTE *line, DWORD pos, DWORD length, const BYTE *index)
{
    DWORD count = 3;
    while (count < 64 && pos + count < length && !RunAt(line, pos + count, length) &&
           !NibblesAt(line, pos + count, length, index)) {
        count++;
    }
    PutLiteral(sink, line + pos, count);
    return count;
}

} // namespace

// Encodes one line; answers the bytes written to output (at most length + 1).
DWORD pls_CompressLine(const BYTE *line, BYTE *output, DWORD length)
{
    if (output == NULL || (line == NULL && length != 0)) {
        return 0;
    }
    // The codes are written at output + 1 and moved behind the table when the
    // line needs it. Until the table is counted the sink may use all length
    // bytes; a line whose table and codes would not fit in length bytes is
    // stored raw, so the codes never need more room than length - k.
    BYTE index[256];
    BYTE table[PLS_TABLE_MAX];
    DWORD k = 0;
    bool counted = false;
    CodeSink sink = {output + 1, 0, length, false};
    bool needsTable = false;
    DWORD pos = 0;

    // Runs need no table: a line of runs (a blank line, a flat grey) is coded
    // before anything is counted.
    while (RunAt(line, pos, length) && !sink.full) {
        pos += TakeRun(&sink, line, pos, length);
    }
    if (length - pos >= 3 && !sink.full) {
        k = BuildTable(line, length, index, table);
        counted = true;
        sink.room = length - k;
        sink.full = sink.used > sink.room;
        while (length - pos >= 3 && !sink.full) {
            if (RunAt(line, pos, length)) {
                pos += TakeRun(&sink, line, pos, length);
            } else if (NibblesAt(line, pos, length, index)) {
                pos += TakeNibbles(&sink, line, pos, length, index);
                needsTable = true;
            } else {
                pos += TakeLiteral(&sink, line, pos, length, index);
            }
        }
    }
    if (!sink.full && pos < length) {
        PutLiteral(&sink, line + pos, length - pos);
    }
    if (!counted && !sink.full && sink.used + PLS_TABLE_MAX > length) {
        // Only a table that would take the codes past length bytes matters to
        // a line that does not use it.
        k = BuildTable(line, length, index, table);
        sink.full = sink.used > length - k;
    }

    if (!sink.full) {
        output[0] = (BYTE)(PLS_LINE_CODED + (needsTable ? k : 0));
        if (needsTable) {
            memmove(output + 1 + k, output + 1, sink.used);
            memcpy(output + 1, table, k);
            return 1 + k + sink.used;
        }
        return 1 + sink.used;
    }
    output[0] = PLS_LINE_RAW;
    memcpy(output + 1, line, length);
    return length + 1;
}
