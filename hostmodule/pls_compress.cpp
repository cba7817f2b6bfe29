// Raster line encoder: one counting pass for the table, one pass for the codes,
// written straight into the caller's output with no allocation.
#include "pls_compress.h"

#include <string.h>

namespace {

// No table index for this byte value.
const BYTE kNoIndex = 0xFF;

// Fills index[256] with the table index of each byte value (kNoIndex when not in
// the table) and table with the chosen values; answers the table size.
DWORD BuildTable(const BYTE *line, DWORD length, BYTE *index, BYTE *table)
{
    DWORD counts[256];
    memset(counts, 0, sizeof(counts));
    for (DWORD i = 0; i < length; i++) {
        counts[line[i]]++;
    }
    memset(index, kNoIndex, 256);
    DWORD size = 0;
    while (size < PLS_TABLE_MAX) {
        DWORD best = 0;
        DWORD bestCount = 0;
        for (DWORD v = 0; v < 256; v++) {
            if (counts[v] > bestCount) {
                bestCount = counts[v];
                best = v;
            }
        }
        // Only values that occur at least twice are candidates.
        if (bestCount < 2) {
            break;
        }
        index[best] = (BYTE)size;
        table[size++] = (BYTE)best;
        counts[best] = 0;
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
    return length - pos >= 3 && line[pos] == line[pos + 1] && line[pos] == line[pos + 2];
}

// True when a four-byte nibble string can start at pos.
inline bool NibblesAt(const BYTE *line, DWORD pos, DWORD length, const BYTE *index)
{
    return length - pos >= 4 && index[line[pos]] != kNoIndex && index[line[pos + 1]] != kNoIndex &&
           index[line[pos + 2]] != kNoIndex && index[line[pos + 3]] != kNoIndex;
}

// Emits count literal bytes from line + pos (1 to 64).
void PutLiteral(CodeSink *sink, const BYTE *bytes, DWORD count)
{
    Put(sink, (BYTE)(count - 1));
    for (DWORD i = 0; i < count && !sink->full; i++) {
        Put(sink, bytes[i]);
    }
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
    DWORD k = BuildTable(line, length, index, table);

    // The codes go after the header and the room for the table; a line whose
    // table and codes would not fit in length bytes is stored raw, so the codes
    // never need more room than length - k.
    CodeSink sink = {output + 1 + k, 0, length - k, false};
    bool needsTable = false;
    DWORD pos = 0;
    while (length - pos >= 3 && !sink.full) {
        if (RunAt(line, pos, length)) {
            BYTE b = line[pos];
            DWORD n = 3;
            while (pos + n < length && line[pos + n] == b) {
                n++;
            }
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
