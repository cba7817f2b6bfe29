// Raster line encoder: the codes are written straight into the caller's output
// with no allocation. Runs are taken first; the byte table is counted only when
// the line reaches a stretch that is not a run, or when its size can decide
// between the coded and the raw form.
#include "pls_compress.h"

#include <string.h>

#include <bit>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace {

// No table index for this byte value.
const BYTE kNoIndex = 0xFF;

// Eight copies of a byte, and the high bit of each of eight bytes.
const ULONGLONG kOnes = 0x0101010101010101ull;
const ULONGLONG kHighBits = 0x8080808080808080ull;

// Words are read and written in the machine's order, and the first byte of a
// line must be the low byte of its word (Windows targets are all little-endian).
static_assert(std::endian::native == std::endian::little, "the word operations need a little-endian machine");

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// True when the processor has AVX2.
bool HaveAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

// True while the encoder uses AVX2: the processor has it and the encoder is
// not held to its portable path. Asked at load, so that the many tests of it
// a line makes are a load each.
bool g_avx2 = HaveAvx2();

inline bool UseAvx2() { return g_avx2; }
#endif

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

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// RunLength with AVX2 for a line of at least 32 bytes: 32 bytes a compare,
// the last ones in the line's last 32 bytes, so that a run of any length ends
// without a loop over its bytes or words.
__attribute__((target("avx2,bmi"))) DWORD RunLengthAvx2(const BYTE *line, DWORD pos, DWORD length)
{
    const __m256i pattern = _mm256_set1_epi8((char)line[pos]);
    DWORD end = pos;
    while (length - end >= 32) {
        const __m256i at = _mm256_loadu_si256((const __m256i *)(line + end));
        const DWORD differ = ~(DWORD)_mm256_movemask_epi8(_mm256_cmpeq_epi8(at, pattern));
        if (differ != 0) {
            return end + (DWORD)std::countr_zero(differ) - pos;
        }
        end += 32;
    }
    // Fewer than 32 bytes from end (none when the run reached the end): the
    // line's last 32, from end on.
    const DWORD from = length - 32;
    const __m256i last = _mm256_loadu_si256((const __m256i *)(line + from));
    const ULONGLONG differ = (ULONGLONG)(DWORD)~_mm256_movemask_epi8(_mm256_cmpeq_epi8(last, pattern)) >> (end - from);
    return differ != 0 ? end + (DWORD)std::countr_zero(differ) - pos : length - pos;
}
#endif

// Number of bytes equal to line[pos] from pos on (at least 1); compares whole
// words, since blank stretches make up most of a page.
inline DWORD RunLength(const BYTE *line, DWORD pos, DWORD length)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (length >= 32 && UseAvx2()) {
        return RunLengthAvx2(line, pos, length);
    }
#endif
    const BYTE b = line[pos];
    const ULONGLONG pattern = kOnes * b;
    DWORD end = pos;
    // Blank stretches are passed 32 bytes at a time.
    while (length - end >= 32 &&
           ((Load8(line + end) ^ pattern) | (Load8(line + end + 8) ^ pattern) | (Load8(line + end + 16) ^ pattern) |
            (Load8(line + end + 24) ^ pattern)) == 0) {
        end += 32;
    }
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

// The same as RunLength; runs shorter than 16 bytes (most runs inside text)
// are measured from two loads without a branch.
inline DWORD RunLengthAt(const BYTE *line, DWORD pos, DWORD length)
{
    if (length - pos < 16) {
        return RunLength(line, pos, length);
    }
    const ULONGLONG pattern = kOnes * line[pos];
    // countr_zero of 0 is 64: eight equal bytes.
    DWORD n = (DWORD)std::countr_zero(Load8(line + pos) ^ pattern) / 8;
    DWORD next = (DWORD)std::countr_zero(Load8(line + pos + 8) ^ pattern) / 8;
    n += n == 8 ? next : 0;
    if (n == 16) {
        n = 15 + RunLength(line, pos + 15, length);
    }
    return n;
}

// Sum of the eight byte lanes of x (each lane at most 255).
inline DWORD SumLanes(ULONGLONG x)
{
    x = (x & 0x00FF00FF00FF00FFull) + ((x >> 8) & 0x00FF00FF00FF00FFull);
    return (DWORD)((x * 0x0001000100010001ull) >> 48);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// CountTwoValues with AVX2: 32 bytes a compare, into byte counters that are
// summed every 255 steps. Answers the bytes counted (a multiple of 32).
__attribute__((target("avx2"))) DWORD CountTwoValuesAvx2(const BYTE *line, DWORD length, BYTE hot, DWORD *zeros,
                                                          DWORD *hots)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i hotBytes = _mm256_set1_epi8((char)hot);
    __m256i zeroSums = zero;
    __m256i hotSums = zero;
    DWORD i = 0;
    while (length - i >= 32) {
        DWORD steps = (length - i) / 32 < 255 ? (length - i) / 32 : 255;
        __m256i zeroLanes = zero;
        __m256i hotLanes = zero;
        for (DWORD j = 0; j < steps; j++, i += 32) {
            __m256i x = _mm256_loadu_si256((const __m256i *)(line + i));
            // A compare gives -1 in each equal byte: subtracting it counts one.
            zeroLanes = _mm256_sub_epi8(zeroLanes, _mm256_cmpeq_epi8(x, zero));
            hotLanes = _mm256_sub_epi8(hotLanes, _mm256_cmpeq_epi8(x, hotBytes));
        }
        zeroSums = _mm256_add_epi64(zeroSums, _mm256_sad_epu8(zeroLanes, zero));
        hotSums = _mm256_add_epi64(hotSums, _mm256_sad_epu8(hotLanes, zero));
    }
    alignas(32) ULONGLONG lanes[8];
    _mm256_store_si256((__m256i *)lanes, zeroSums);
    _mm256_store_si256((__m256i *)(lanes + 4), hotSums);
    *zeros = (DWORD)(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
    *hots = (DWORD)(lanes[4] + lanes[5] + lanes[6] + lanes[7]);
    return i;
}
#endif

// Counts the bytes of the line equal to 0 and to hot into *zeros and *hots,
// eight bytes a word (or 32 a compare with AVX2) into byte lanes that are
// summed every 255 words.
void CountTwoValues(const BYTE *line, DWORD length, BYTE hot, DWORD *zeros, DWORD *hots)
{
    DWORD zeroCount = 0;
    DWORD hotCount = 0;
    DWORD i = 0;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (UseAvx2()) {
        i = CountTwoValuesAvx2(line, length, hot, &zeroCount, &hotCount);
    }
#endif
    const ULONGLONG hotPattern = kOnes * hot;
    while (length - i >= 8) {
        DWORD words = (length - i) / 8 < 255 ? (length - i) / 8 : 255;
        ULONGLONG zeroLanes = 0;
        ULONGLONG hotLanes = 0;
        for (DWORD j = 0; j < words; j++, i += 8) {
            ULONGLONG w = Load8(line + i);
            zeroLanes += ZeroBytes(w) >> 7;
            hotLanes += ZeroBytes(w ^ hotPattern) >> 7;
        }
        zeroCount += SumLanes(zeroLanes);
        hotCount += SumLanes(hotLanes);
    }
    for (; i < length; i++) {
        zeroCount += line[i] == 0;
        hotCount += line[i] == hot;
    }
    *zeros = zeroCount;
    *hots = hotCount;
}

// Adds to counts[256] the bytes of the line other than 0 and hot, one by one,
// except that an eight-byte word of one value adds to a pending run.
template <typename Count> void CountOtherBytes(const BYTE *line, DWORD length, BYTE hot, Count *counts)
{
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
        if (rest == kHighBits) {
            // Eight bytes of other values (noise): counted without a loop.
            for (DWORD j = 0; j < 64; j += 8) {
                counts[(BYTE)(w >> j)]++;
            }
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

// Number of values whose count is at least least (a loop that compilers turn
// into wide compares).
template <typename Count> DWORD CountAtLeast(const Count *counts, DWORD least)
{
    // Counted in the width of the counts, which is what lets the compare go wide.
    Count n = 0;
    for (DWORD v = 0; v < 256; v++) {
        n = (Count)(n + (counts[v] >= least));
    }
    return n;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Marks in masks[8] (bit j of masks[i] for value 32 i + j) the values whose
// 16-bit count is at least least, sixteen counts to a compare.
__attribute__((target("avx2"))) void ReachingAvx2(const WORD *counts, DWORD least, DWORD *masks)
{
    const __m256i floor = _mm256_set1_epi16((short)least);
    for (DWORD i = 0; i < 8; i++) {
        __m256i a = _mm256_loadu_si256((const __m256i *)(counts + 32 * i));
        __m256i b = _mm256_loadu_si256((const __m256i *)(counts + 32 * i + 16));
        // Unsigned c >= least exactly when max(c, least) is c.
        __m256i ra = _mm256_cmpeq_epi16(_mm256_max_epu16(a, floor), a);
        __m256i rb = _mm256_cmpeq_epi16(_mm256_max_epu16(b, floor), b);
        // Packing takes the lanes in the order a0 b0 a1 b1: put back a0 a1 b0 b1.
        __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(ra, rb), 0xD8);
        masks[i] = (DWORD)_mm256_movemask_epi8(bytes);
    }
}
#endif

// The least count a table value has: the largest count that at least 16
// values reach, 2 when fewer than 16 values occur twice. Found from a count of
// the counts, and by halving past its cap.
template <typename Count> DWORD LeastCount(const Count *counts)
{
    // How many values have each count, counts from 63 on together; four
    // tables take the values in turn, since most counts are alike and one
    // table would have each addition wait on the one before.
    const DWORD kCap = 63;
    BYTE valuesWith[4][kCap + 1];
    memset(valuesWith, 0, sizeof(valuesWith));
    for (DWORD v = 0; v < 256; v += 4) {
        for (DWORD j = 0; j < 4; j++) {
            valuesWith[j][counts[v + j] < kCap ? counts[v + j] : kCap]++;
        }
    }
    // least: the largest count that at least 16 values reach, 2 when fewer
    // than 16 values occur twice.
    DWORD least = 2;
    DWORD reached = 0;
    for (DWORD c = kCap; c >= 2; c--) {
        reached += (DWORD)valuesWith[0][c] + valuesWith[1][c] + valuesWith[2][c] + valuesWith[3][c];
        if (reached >= PLS_TABLE_MAX) {
            least = c;
            break;
        }
    }
    if (least == kCap) {
        // Sixteen values reach the cap: least is found by halving up to the largest count.
        DWORD high = 0;
        for (DWORD v = 0; v < 256; v++) {
            high = counts[v] > high ? counts[v] : high;
        }
        while (least < high) {
            DWORD mid = (least + high + 1) / 2;
            if (CountAtLeast<Count>(counts, mid) >= PLS_TABLE_MAX) {
                least = mid;
            } else {
                high = mid - 1;
            }
        }
    }
    return least;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// LeastCount for 16-bit counts with AVX2: halving over the counts, each step
// a count of the values that reach the middle, sixteen counts to a compare.
__attribute__((target("avx2,popcnt"))) DWORD LeastCountAvx2(const WORD *counts)
{
    __m256i most = _mm256_setzero_si256();
    for (DWORD i = 0; i < 256; i += 16) {
        most = _mm256_max_epu16(most, _mm256_loadu_si256((const __m256i *)(counts + i)));
    }
    alignas(32) WORD lanes[16];
    _mm256_store_si256((__m256i *)lanes, most);
    DWORD high = 0;
    for (WORD lane : lanes) {
        high = lane > high ? lane : high;
    }
    DWORD least = 2;
    while (least < high) {
        DWORD mid = (least + high + 1) / 2;
        DWORD masks[8];
        ReachingAvx2(counts, mid, masks);
        DWORD reached = 0;
        for (DWORD m : masks) {
            reached += (DWORD)__builtin_popcount(m);
        }
        if (reached >= PLS_TABLE_MAX) {
            least = mid;
        } else {
            high = mid - 1;
        }
    }
    return least;
}
#endif

// Picks the table from the counts: up to 16 values that occur at least twice,
// largest count first, a tie to the smaller value; answers the table size.
// Values above the least count taken (LeastCount) are all in the table,
// values at it go in from the smallest while there is room.
// The least count a table value has and, with AVX2, the values that reach it
// (as ReachingAvx2 marks them), once found for a line.
struct LeastFound {
    DWORD least;
    bool marked;
    DWORD masks[8];
};

template <typename Count> DWORD PickTable(const Count *counts, BYTE *table, const LeastFound *found)
{
    DWORD least = 2;
    if (found != NULL) {
        least = found->least;
    } else
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        if (sizeof(Count) == sizeof(WORD) && UseAvx2()) {
        least = LeastCountAvx2((const WORD *)counts);
    } else
#endif
    {
        least = LeastCount<Count>(counts);
    }
    // Fewer than 16 values are above least, taken in the order of their values
    // and then sorted by count (stable, so a tie keeps the smaller value first).
    DWORD aboveCount[PLS_TABLE_MAX];
    BYTE atLeast[PLS_TABLE_MAX];
    DWORD above = 0;
    DWORD equal = 0;
    // The values that reach least are gathered first without a branch (on a
    // noisy line whether a count reaches it is a toss-up to the processor).
    BYTE reaching[256];
    DWORD reachCount = 0;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (sizeof(Count) == sizeof(WORD) && UseAvx2()) {
        DWORD masks[8];
        if (found != NULL && found->marked) {
            memcpy(masks, found->masks, sizeof(masks));
        } else {
            ReachingAvx2((const WORD *)counts, least, masks);
        }
        for (DWORD i = 0; i < 8; i++) {
            for (DWORD m = masks[i]; m != 0; m &= m - 1) {
                reaching[reachCount++] = (BYTE)(32 * i + (DWORD)std::countr_zero(m));
            }
        }
    } else
#endif
    {
        for (DWORD v = 0; v < 256; v++) {
            reaching[reachCount] = (BYTE)v;
            reachCount += counts[v] >= least;
        }
    }
    for (DWORD r = 0; r < reachCount; r++) {
        const DWORD v = reaching[r];
        const DWORD c = counts[v];
        if (c > least) {
            DWORD at = above++;
            while (at > 0 && aboveCount[at - 1] < c) {
                aboveCount[at] = aboveCount[at - 1];
                table[at] = table[at - 1];
                at--;
            }
            aboveCount[at] = c;
            table[at] = (BYTE)v;
        } else if (equal < PLS_TABLE_MAX) {
            atLeast[equal++] = (BYTE)v;
        }
    }
    DWORD size = above;
    for (DWORD i = 0; i < equal && size < PLS_TABLE_MAX; i++) {
        table[size++] = atLeast[i];
    }
    return size;
}

// Adds to counts[256] every byte of the line; four tables of counts take the
// bytes in turn, so that a value repeated close by does not wait on its own count.
template <typename Count> void CountAllBytes(const BYTE *line, DWORD length, Count *counts)
{
    Count more[3][256];
    memset(more, 0, sizeof(more));
    DWORD i = 0;
    for (; length - i >= 8; i += 8) {
        ULONGLONG w = Load8(line + i);
        counts[(BYTE)w]++;
        more[0][(BYTE)(w >> 8)]++;
        more[1][(BYTE)(w >> 16)]++;
        more[2][(BYTE)(w >> 24)]++;
        counts[(BYTE)(w >> 32)]++;
        more[0][(BYTE)(w >> 40)]++;
        more[1][(BYTE)(w >> 48)]++;
        more[2][(BYTE)(w >> 56)]++;
    }
    for (; i < length; i++) {
        counts[line[i]]++;
    }
    for (DWORD v = 0; v < 256; v++) {
        counts[v] = (Count)(counts[v] + more[0][v] + more[1][v] + more[2][v]);
    }
}

// A set of byte values as the wide scan's shuffles take it: byte l of low holds
// bit h for each value 16 h + l with h below 8, byte l of high bit h - 8 for
// each with h from 8.
struct ValueSet {
    alignas(16) BYTE low[16];
    alignas(16) BYTE high[16];
};

inline void AddToSet(ValueSet *values, DWORD v)
{
    (v < 0x80 ? values->low : values->high)[v & 15] |= (BYTE)(1u << ((v >> 4) & 7));
}

bool BoundPassesLength(const BYTE *line, DWORD length, const BYTE *member, const ValueSet *values, DWORD k);

// True when the line is sure to be stored raw whatever its table, known from
// its counts alone: every table value is among the values that reach the
// least count a table value has, so a bound over all of those holds for the
// table too; k is the table's size (16, or the values that occur twice).
template <typename Count>
bool SureRawFromCounts(const BYTE *line, DWORD length, const Count *counts, LeastFound *found)
{
    ValueSet values = {};
    DWORD size = 0;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (sizeof(Count) == sizeof(WORD) && UseAvx2()) {
        found->least = LeastCountAvx2((const WORD *)counts);
        found->marked = true;
        ReachingAvx2((const WORD *)counts, found->least, found->masks);
        for (DWORD i = 0; i < 8; i++) {
            for (DWORD m = found->masks[i]; m != 0; m &= m - 1) {
                AddToSet(&values, 32 * i + (DWORD)std::countr_zero(m));
                size++;
            }
        }
        return BoundPassesLength(line, length, NULL, &values, size < PLS_TABLE_MAX ? size : PLS_TABLE_MAX);
    }
#endif
    const DWORD least = LeastCount<Count>(counts);
    found->least = least;
    found->marked = false;
    BYTE member[256];
    for (DWORD v = 0; v < 256; v++) {
        member[v] = counts[v] >= least ? 0 : kNoIndex;
        size += counts[v] >= least;
    }
    return BoundPassesLength(line, length, member, &values, size < PLS_TABLE_MAX ? size : PLS_TABLE_MAX);
}

// Counts every byte value of a line that holds more than zero and the hot
// value and picks its table; answers the table size. Count is WORD for lines
// of at most 65535 bytes (less memory to clear), else DWORD.
template <typename Count> DWORD PickFromAllCounts(const BYTE *line, DWORD length, BYTE hot, DWORD zeros, DWORD hots,
                                                  BYTE *table, bool *raw)
{
    Count counts[256];
    memset(counts, 0, sizeof(counts));
    if (length - zeros - hots > length / 4) {
        // A noisy line (a photograph, a scan): every byte is counted, and most
        // such lines are known to go raw before their table is picked.
        CountAllBytes<Count>(line, length, counts);
        LeastFound found;
        if (SureRawFromCounts<Count>(line, length, counts, &found)) {
            *raw = true;
            return 0;
        }
        return PickTable<Count>(counts, table, &found);
    }
    counts[0] = (Count)zeros;
    counts[hot] = (Count)hots;
    CountOtherBytes<Count>(line, length, hot, counts);
    return PickTable<Count>(counts, table, NULL);
}

// Builds the table of the line: up to 16 values that occur at least twice, the
// most frequent first, a tie to the smaller value. Fills index[256] (kNoIndex
// for values not in it) and answers the table size. Zero and the first nonzero
// byte (the hot value) are counted first; a line of those two values alone
// (text on white) is done then; *dense tells that every byte of such a line is
// in its table of two. *raw tells that the line is sure to be stored raw,
// known from its counts (the table is not picked then).
DWORD BuildTable(const BYTE *line, DWORD length, BYTE *index, BYTE *table, bool *dense, bool *raw)
{
    *dense = false;
    *raw = false;
    memset(index, kNoIndex, 256);
    DWORD first = 0;
    while (length - first >= 8 && Load8(line + first) == 0) {
        first += 8;
    }
    while (first < length && line[first] == 0) {
        first++;
    }
    // Never 0, so that the two counts never take the same byte.
    const BYTE hot = first < length ? line[first] : 0xFF;
    DWORD zeros;
    DWORD hots;
    CountTwoValues(line, length, hot, &zeros, &hots);
    DWORD size = 0;
    if (zeros + hots == length) {
        // Zero is the smaller value, so it goes first on a tie.
        if (hots > zeros) {
            table[size++] = hot;
        }
        if (zeros >= 2) {
            table[size++] = 0;
        }
        if (hots >= 2 && hots <= zeros) {
            table[size++] = hot;
        }
        *dense = size == 2;
    } else if (length <= 0xFFFF) {
        size = PickFromAllCounts<WORD>(line, length, hot, zeros, hots, table, raw);
    } else {
        size = PickFromAllCounts<DWORD>(line, length, hot, zeros, hots, table, raw);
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

// Emits the run of n copies (n at least 3) that starts at pos; answers the bytes it covers.
inline DWORD TakeRun(CodeSink *sink, const BYTE *line, DWORD pos, DWORD n)
{
    if (n < 64 && sink->room - sink->used >= 2) {
        // The runs inside text and pictures: one short run.
        sink->at[sink->used] = (BYTE)(PLS_CODE_SHORT_RUN + n);
        sink->at[sink->used + 1] = line[pos];
        sink->used += 2;
        return n;
    }
    // A remainder of 1 or 2 would need a short run of its own that saves
    // nothing; those bytes are scanned again.
    if (n % 64 == 1 || n % 64 == 2) {
        n -= n % 64;
    }
    PutRun(sink, line[pos], n);
    return n;
}

// Writes at at[0..3] the pair bytes of the eight bytes at p and answers a bit j
// for each pair j that cannot join a nibble string: a byte outside the table,
// or a run starting at it (read from runs, the form ZeroBytes gives).
inline DWORD PutFourPairs(BYTE *at, const BYTE *p, const BYTE *index, ULONGLONG runs)
{
    DWORD stops = 0;
    for (DWORD j = 0; j < 4; j++) {
        BYTE hi = index[p[2 * j]];
        BYTE lo = index[p[2 * j + 1]];
        at[j] = (BYTE)(hi << 4 | lo);
        stops |= (DWORD)(((hi | lo) >= PLS_TABLE_MAX) | ((runs >> (16 * j + 7)) & 1)) << j;
    }
    return stops;
}

// The run starts among the eight positions from p, in the form ZeroBytes gives
// (needs ten bytes at p).
inline ULONGLONG RunStarts(const BYTE *p)
{
    ULONGLONG w = Load8(p);
    return ZeroBytes(w ^ Load8(p + 1)) & ZeroBytes(w ^ Load8(p + 2));
}

// Ends the nibble string that began at start and has reached pos, a pair at a
// time, and writes its code byte at codeAt; answers the bytes it covers.
DWORD EndNibbles(CodeSink *sink, const BYTE *line, DWORD start, DWORD pos, DWORD length, const BYTE *index,
                 DWORD codeAt)
{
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

// Emits the nibble string that starts at pos when the four bytes there are in
// the table; answers the bytes it covers, 0 when they are not (or the sink is
// full). A pair joins while fewer than 128 bytes are covered, at least three
// bytes remain, no run starts at it and both its bytes are in the table.
DWORD TakeNibbles(CodeSink *sink, const BYTE *line, DWORD pos, DWORD length, const BYTE *index)
{
    const DWORD start = pos;
    const DWORD codeAt = sink->used;
    if (length - pos >= 10 && sink->room - sink->used >= 5) {
        // Most positions of a noisy line start no string: four lookups tell.
        if (!NibblesAt(line, pos, length, index)) {
            return 0;
        }
        // Four pairs written at once: the first two must be in the table, the
        // others are kept up to the first that ends the string.
        BYTE *at = sink->at + codeAt + 1;
        DWORD stops = PutFourPairs(at, line + pos, index, RunStarts(line + pos) & ~0xFFFFFFFFull);
        if ((stops & 3) != 0) {
            return 0;
        }
        DWORD pairs = (DWORD)std::countr_zero(stops | 16u);
        sink->used += 1 + pairs;
        pos += 2 * pairs;
        // Four more pairs at a time while the next ten bytes exist, 8 more bytes
        // stay within 128 and the sink has room for four.
        while (pairs == 4 && length - pos >= 10 && pos - start <= 120 && sink->room - sink->used >= 4) {
            stops = PutFourPairs(sink->at + sink->used, line + pos, index, RunStarts(line + pos));
            pairs = (DWORD)std::countr_zero(stops | 16u);
            sink->used += pairs;
            pos += 2 * pairs;
        }
        if (pairs < 4) {
            sink->at[codeAt] = (BYTE)(PLS_CODE_NIBBLE_BASE + (sink->used - codeAt - 1));
            return pos - start;
        }
    } else {
        if (!NibblesAt(line, pos, length, index)) {
            return 0;
        }
        if (sink->room - sink->used < 3) {
            sink->full = true;
            return 0;
        }
        sink->at[codeAt + 1] = (BYTE)(index[line[pos]] << 4 | index[line[pos + 1]]);
        sink->at[codeAt + 2] = (BYTE)(index[line[pos + 2]] << 4 | index[line[pos + 3]]);
        sink->used += 3;
        pos += 4;
    }
    return EndNibbles(sink, line, start, pos, length, index, codeAt);
}

// Writes at at[0..3] the pair bytes of the eight bytes at p, on a line whose
// bytes all lie in a table of two values; second holds eight copies of the
// value of index 1.
inline void PutFourDensePairs(BYTE *at, const BYTE *p, ULONGLONG second)
{
    // Each byte becomes its index (0 or 1); pairs are joined in 16-bit lanes,
    // then the four lanes are packed into four bytes, pair 0 first.
    ULONGLONG indexes = ZeroBytes(Load8(p) ^ second) >> 7;
    ULONGLONG lanes = ((indexes & 0x00FF00FF00FF00FFull) << 4) | ((indexes >> 8) & 0x00FF00FF00FF00FFull);
    lanes = (lanes | lanes >> 8) & 0x0000FFFF0000FFFFull;
    DWORD pairs = (DWORD)(lanes | lanes >> 16);
    // Stored little-endian, as every load here reads: pair 0 first.
    memcpy(at, &pairs, 4);
}

// Run-start bits of the four pairs at p (bit 16 j + 7 for pair j).
const ULONGLONG kPairRunBits = 0x0080008000800080ull;

// TakeNibbles for a line whose bytes all lie in a table of two values: a
// nibble string ends only at a run, at 128 bytes or near the end of the line,
// and its pairs are made eight bytes at a time without the table.
DWORD TakeDenseNibbles(CodeSink *sink, const BYTE *line, DWORD pos, DWORD length, const BYTE *index,
                       ULONGLONG second)
{
    if (length - pos < 10 || sink->room - sink->used < 5) {
        return TakeNibbles(sink, line, pos, length, index);
    }
    const DWORD start = pos;
    const DWORD codeAt = sink->used;
    PutFourDensePairs(sink->at + codeAt + 1, line + pos, second);
    // countr_zero of 0 is 64: four pairs.
    DWORD pairs = (DWORD)std::countr_zero(RunStarts(line + pos) & kPairRunBits & ~0xFFFFFFFFull) / 16;
    sink->used += 1 + pairs;
    pos += 2 * pairs;
    while (pairs == 4 && length - pos >= 10 && pos - start <= 120 && sink->room - sink->used >= 4) {
        PutFourDensePairs(sink->at + sink->used, line + pos, second);
        pairs = (DWORD)std::countr_zero(RunStarts(line + pos) & kPairRunBits) / 16;
        sink->used += pairs;
        pos += 2 * pairs;
    }
    if (pairs < 4) {
        sink->at[codeAt] = (BYTE)(PLS_CODE_NIBBLE_BASE + (sink->used - codeAt - 1));
        return pos - start;
    }
    return EndNibbles(sink, line, start, pos, length, index, codeAt);
}

// Defined below, with the literal search that uses it too.
inline DWORD HighBitsToMask(ULONGLONG x);

// What the coding of a dense line (every byte in a table of two) reads of a
// stretch of it, made up front a block of 32 positions at a time, so that each
// code is then found from a few bit operations instead of reading the bytes
// again: bit p of runStarts for three equal bytes at p, bit p of ends for
// bytes p and p + 1 that differ, and the pair byte of the bytes p and p + 1
// at pairs[p / 2] for even p and at pairs[kOddPairs + p / 2] for odd p.
struct DenseMasks {
    // Positions of a stretch: the codes start in the first kSpan, and read up to 64 more.
    static const DWORD kSpan = 1024;
    static const DWORD kPositions = kSpan + 64;
    BYTE runStarts[kPositions / 8];
    BYTE ends[kPositions / 8];
    // The pairs of even positions from 0, of odd ones from kOddPairs.
    static const DWORD kOddPairs = 1024;
    BYTE pairs[2 * kOddPairs];
};
static_assert(DenseMasks::kOddPairs >= DenseMasks::kPositions / 2, "the pairs of odd positions follow the even ones");

// Bytes of the line a block of the masks reads from its first position.
const DWORD kDenseBlockReads = 34;

// The four pair bytes of eight bytes from their indexes (0 or 1), bit j for
// byte j: byte j of of[bits] holds 16 times bit 2 j plus bit 2 j + 1.
struct DensePairTable {
    DWORD of[256];
    constexpr DensePairTable() : of()
    {
        for (DWORD bits = 0; bits < 256; bits++) {
            for (DWORD j = 0; j < 4; j++) {
                of[bits] |= (((bits >> (2 * j)) & 1) << 4 | ((bits >> (2 * j + 1)) & 1)) << (8 * j);
            }
        }
    }
};
constexpr DensePairTable kDensePairs;

// One block of the masks (positions block to block + 31) from the 34 bytes at
// p; second holds eight copies of the table value of index 1. The line holds
// two values only, so two bytes are equal exactly when their indexes are, and
// the masks come from the bits of the indexes.
inline void DenseBlock(DenseMasks *masks, DWORD block, const BYTE *p, ULONGLONG second)
{
    // Bit j for each of the 34 bytes from p that has index 1.
    ULONGLONG indexes = (ULONGLONG)(p[32] == (BYTE)second) << 32 | (ULONGLONG)(p[33] == (BYTE)second) << 33;
    for (DWORD j = 0; j < 32; j += 8) {
        indexes |= (ULONGLONG)HighBitsToMask(ZeroBytes(Load8(p + j) ^ second)) << j;
    }
    // Bit j: bytes j and j + 1 differ (for j up to 32); three equal bytes at j.
    const ULONGLONG differ = indexes ^ indexes >> 1;
    const DWORD ends = (DWORD)differ;
    const DWORD runStarts = (DWORD) ~(differ | differ >> 1);
    memcpy(masks->runStarts + block / 8, &runStarts, 4);
    memcpy(masks->ends + block / 8, &ends, 4);
    for (DWORD j = 0; j < 4; j++) {
        const DWORD even = kDensePairs.of[(indexes >> (8 * j)) & 0xFF];
        const DWORD odd = kDensePairs.of[(indexes >> (8 * j + 1)) & 0xFF];
        memcpy(masks->pairs + block / 2 + 4 * j, &even, 4);
        memcpy(masks->pairs + DenseMasks::kOddPairs + block / 2 + 4 * j, &odd, 4);
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// DenseBlock with AVX2: the 32 positions from three loads and their pair
// bytes from a multiply-add of neighbouring bytes.
__attribute__((target("avx2"), always_inline)) inline void DenseBlockAvx2(DenseMasks *masks, DWORD block, const BYTE *p,
                                                                          BYTE second)
{
    const __m256i at0 = _mm256_loadu_si256((const __m256i *)p);
    const __m256i at1 = _mm256_loadu_si256((const __m256i *)(p + 1));
    const __m256i at2 = _mm256_loadu_si256((const __m256i *)(p + 2));
    const __m256i same = _mm256_cmpeq_epi8(at0, at1);
    const DWORD runStarts = (DWORD)_mm256_movemask_epi8(_mm256_and_si256(same, _mm256_cmpeq_epi8(at0, at2)));
    const DWORD ends = ~(DWORD)_mm256_movemask_epi8(same);
    memcpy(masks->runStarts + block / 8, &runStarts, 4);
    memcpy(masks->ends + block / 8, &ends, 4);
    // The index (0 or 1) of each byte, then 16 times the first of a pair plus the second.
    const __m256i values = _mm256_set1_epi8((char)second);
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i weights = _mm256_set1_epi16(0x0110);
    const __m256i even = _mm256_maddubs_epi16(_mm256_and_si256(_mm256_cmpeq_epi8(at0, values), one), weights);
    const __m256i odd = _mm256_maddubs_epi16(_mm256_and_si256(_mm256_cmpeq_epi8(at1, values), one), weights);
    // Packing takes the halves in the order even0 odd0 even1 odd1: put back even0 even1 odd0 odd1.
    const __m256i pairs = _mm256_permute4x64_epi64(_mm256_packus_epi16(even, odd), 0xD8);
    _mm_storeu_si128((__m128i *)(masks->pairs + block / 2), _mm256_castsi256_si128(pairs));
    _mm_storeu_si128((__m128i *)(masks->pairs + DenseMasks::kOddPairs + block / 2), _mm256_extracti128_si256(pairs, 1));
}
#endif

// Where the blocks of the masks of the stretch of the line from base read:
// answers the positions of the stretch (up to kPositions) and sets *direct to
// those whose blocks read the line itself; the blocks from *direct on, whose
// reads would pass the line, read tail[96], a copy of its end padded with zeros
// (what the padding gives is never read back).
inline DWORD DenseSources(const BYTE *line, DWORD base, DWORD length, DWORD *direct, BYTE *tail)
{
    const DWORD positions = length - base < DenseMasks::kPositions ? length - base : DenseMasks::kPositions;
    // The blocks from 0 to the last one that has kDenseBlockReads bytes.
    DWORD block = length - base >= kDenseBlockReads ? ((length - base - kDenseBlockReads) / 32 + 1) * 32 : 0;
    block = block < positions ? block : (positions + 31) / 32 * 32;
    *direct = block;
    if (block < positions) {
        // At most 33 bytes remain, and two blocks read 66 from here.
        memset(tail, 0, 96);
        memcpy(tail, line + base + block, length - (base + block));
    }
    return positions;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// MakeDenseMasks with AVX2.
__attribute__((target("avx2"))) void MakeDenseMasksAvx2(DenseMasks *masks, const BYTE *line, DWORD base, DWORD length,
                                                        BYTE second)
{
    BYTE tail[96];
    DWORD direct;
    const DWORD positions = DenseSources(line, base, length, &direct, tail);
    for (DWORD block = 0; block < direct; block += 32) {
        DenseBlockAvx2(masks, block, line + base + block, second);
    }
    for (DWORD block = direct; block < positions; block += 32) {
        DenseBlockAvx2(masks, block, tail + (block - direct), second);
    }
}
#endif

// Makes the masks of the stretch of the line from base.
void MakeDenseMasks(DenseMasks *masks, const BYTE *line, DWORD base, DWORD length, BYTE second)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (UseAvx2()) {
        MakeDenseMasksAvx2(masks, line, base, length, second);
        return;
    }
#endif
    BYTE tail[96];
    DWORD direct;
    const DWORD positions = DenseSources(line, base, length, &direct, tail);
    const ULONGLONG secondBytes = kOnes * second;
    for (DWORD block = 0; block < direct; block += 32) {
        DenseBlock(masks, block, line + base + block, secondBytes);
    }
    for (DWORD block = direct; block < positions; block += 32) {
        DenseBlock(masks, block, tail + (block - direct), secondBytes);
    }
}

// Bits 4, 6, ... 56: where a nibble string from bit 0 may stop.
const ULONGLONG kStringStops = 0x0155555555555550ull;

// Where the codes of a dense line stand: the position in the stretch of the
// masks, the bytes of codes written and whether a nibble string was written
// (nonzero).
struct DenseCursor {
    DWORD rel;
    DWORD used;
    DWORD strings;
};

// Codes a stretch of a dense line from cursor->rel while it is at most
// relLimit and the codes at most usedLimit, each step a nibble string when no
// run starts at rel, then the run it stops at or that starts at rel; from
// holds the stretch, out the codes. Answers false when it stopped at a step of
// more than 56 bytes, left to the caller. The mask words of a step are loaded
// at the step before it and shifted by that step's length, so that where a
// step ends waits on no load.
inline bool TakeDenseSteps(const DenseMasks *masks, const BYTE *from, BYTE *out, DWORD relLimit, DWORD usedLimit,
                           DenseCursor *cursor)
{
    DWORD rel = cursor->rel;
    BYTE *at = out + cursor->used;
    BYTE *const atLimit = out + usedLimit;
    DWORD strings = cursor->strings;
    const BYTE *const evenPairs = masks->pairs;
    const BYTE *const oddPairs = masks->pairs + DenseMasks::kOddPairs;
    // The position the words were loaded at.
    DWORD wordAt = rel & ~7u;
    ULONGLONG runWord = Load8(masks->runStarts + rel / 8);
    ULONGLONG endWord = Load8(masks->ends + rel / 8);
    bool done = true;
    while ((rel <= relLimit) & (at <= atLimit)) {
        const DWORD shift = rel - wordAt;
        // Bit 0 for rel; the bits past those loaded are zeros.
        const ULONGLONG runs = runWord >> shift;
        const ULONGLONG ends = endWord >> shift;
        wordAt = rel & ~7u;
        runWord = Load8(masks->runStarts + rel / 8);
        endWord = Load8(masks->ends + rel / 8);
        // The string's length is 0 when a run starts at rel (bit 0). The top
        // bit ends the counts of zeros without a test for zero, and gives
        // lengths past 56 when nothing was found.
        const DWORD stringLength = (DWORD)std::countr_zero((runs & (kStringStops | 1)) | 1ull << 63);
        // All ones when a string comes first.
        const DWORD isString = (DWORD)(runs & 1) - 1;
        const DWORD runLength = (DWORD)std::countr_zero(ends >> stringLength | 1ull << 63) + 1;
        const DWORD step = stringLength + runLength;
        if (step > 56) {
            if (shift >= 8) {
                // The words loaded before may end too soon: again with those loaded at rel.
                continue;
            }
            done = false;
            break;
        }
        // The string is written whether it comes or not, and the run after it.
        memcpy(at + 1, ((rel & 1) != 0 ? oddPairs : evenPairs) + rel / 2, 32);
        at[0] = (BYTE)(PLS_CODE_NIBBLE_BASE + stringLength / 2);
        at += (1 + stringLength / 2) & isString;
        at[0] = (BYTE)(PLS_CODE_SHORT_RUN + runLength);
        at[1] = from[rel + stringLength];
        at += 2;
        rel += step;
        strings |= isString;
    }
    cursor->rel = rel;
    cursor->used = (DWORD)(at - out);
    cursor->strings = strings;
    return done;
}

// Codes a dense line from pos while 64 bytes remain and the sink has room for
// 33 more, the codes found from the masks: a run where three equal bytes start
// (up to the first byte that differs), else a nibble string of two pairs and
// then pairs up to the first position two apart where three equal bytes start
// (a string never ends elsewhere while 64 bytes remain), then the run there.
// A string and its run of more than 56 bytes together go one code at a time
// to TakeDenseNibbles and to RunLength and TakeRun. Answers the position
// reached; *nibbles tells that a string was written.
DWORD TakeDenseStretch(CodeSink *sink, const BYTE *line, DWORD pos, DWORD length, const BYTE *index, BYTE second,
                       bool *nibbles)
{
    DenseMasks masks;
    DenseCursor cursor = {0, sink->used, 0};
    while (length - pos >= 64 && sink->room - sink->used >= 33 && !sink->full) {
        const DWORD base = pos;
        MakeDenseMasks(&masks, line, base, length, second);
        const DWORD posLimit = length - 64 < base + DenseMasks::kSpan - 1 ? length - 64 : base + DenseMasks::kSpan - 1;
        cursor.rel = 0;
        cursor.used = sink->used;
        while (!TakeDenseSteps(&masks, line + base, sink->at, posLimit - base, sink->room - 33, &cursor)) {
            // One code the long way (a long run at the margin, a long string).
            const DWORD at = base + cursor.rel;
            sink->used = cursor.used;
            if (line[at] == line[at + 1] && line[at] == line[at + 2]) {
                cursor.rel += TakeRun(sink, line, at, RunLength(line, at, length));
            } else {
                cursor.rel += TakeDenseNibbles(sink, line, at, length, index, kOnes * second);
                cursor.strings = 1;
            }
            cursor.used = sink->used;
            if (sink->full || cursor.rel >= DenseMasks::kSpan) {
                break;
            }
        }
        pos = base + cursor.rel;
        sink->used = cursor.used;
    }
    *nibbles = cursor.strings != 0;
    return pos;
}

// Number of bits set in x (the portable form: no instruction for it is assumed).
inline DWORD BitCount(DWORD x)
{
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    return (((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// BitCount for 64 bits.
inline DWORD BitCount64(ULONGLONG x)
{
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    return (DWORD)((((x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full) * kOnes) >> 56);
}

// Bit j set for each byte j of x whose high bit is set (the form ZeroBytes gives).
inline DWORD HighBitsToMask(ULONGLONG x)
{
    // The multiplier moves the high bit of byte j to bit 56 + j, with no carries.
    return (DWORD)((((x >> 7) & kOnes) * 0x0102040810204080ull) >> 56);
}

// Emits the literal that starts at pos (at least three bytes remain); answers
// the bytes it covers: at least three and at most 64, ending before a position
// where a run or a nibble string could start.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
DWORD LiteralStopAvx2(const BYTE *line, DWORD pos, DWORD length, const ValueSet *values, DWORD count, bool *stopped);
#endif

DWORD TakeLiteral(CodeSink *sink, const BYTE *line, DWORD pos, DWORD length, const BYTE *index,
                  const ValueSet *values)
{
    DWORD count = 3;
    bool stopped = false;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (UseAvx2()) {
        count = LiteralStopAvx2(line, pos, length, values, count, &stopped);
    }
#endif
    // Eight positions at a time while sixteen bytes remain: a stop where three
    // equal bytes or four table bytes begin.
    while (!stopped && count < 64 && length - (pos + count) >= 16) {
        const BYTE *at = line + pos + count;
        ULONGLONG w = Load8(at);
        DWORD stops = HighBitsToMask(ZeroBytes(w ^ Load8(at + 1)) & ZeroBytes(w ^ Load8(at + 2)));
        DWORD inTable = 0;
        for (DWORD j = 0; j < 11; j++) {
            inTable |= (DWORD)(index[at[j]] < PLS_TABLE_MAX) << j;
        }
        stops |= inTable & inTable >> 1 & inTable >> 2 & inTable >> 3 & 0xFF;
        if (stops != 0) {
            count += (DWORD)std::countr_zero(stops);
            break;
        }
        count += 8;
    }
    if (count > 64) {
        count = 64;
    }
    while (count < 64 && pos + count < length && !RunAt(line, pos + count, length) &&
           !NibblesAt(line, pos + count, length, index)) {
        count++;
    }
    PutLiteral(sink, line + pos, count);
    return count;
}

// The scan of a line for the lower bound of its coded size below: bytes found
// that a run may cover, other bytes found that a nibble string may cover, the
// positions from pos on already known to be covered (bit 0 is pos) and the
// count of bytes that ends the scan (the bound cannot pass the line then).
struct BoundScan {
    DWORD runBytes;
    DWORD halfBytes;
    DWORD runCarry;
    DWORD tableCarry;
    DWORD pos;
    DWORD limit;
};

// Adds the coverage of one stretch of positions to the scan (width bits at
// most 32 of runs and tables, with the bits past width carried to the next);
// answers false once the bound cannot pass the line.
inline bool AddCoverage(BoundScan *scan, ULONGLONG runStarts, ULONGLONG tableStarts, DWORD width)
{
    const ULONGLONG mask = (1ull << width) - 1;
    ULONGLONG runs = runStarts | runStarts << 1 | runStarts << 2 | scan->runCarry;
    ULONGLONG tables = tableStarts | tableStarts << 1 | tableStarts << 2 | tableStarts << 3 | scan->tableCarry;
    scan->runBytes += BitCount((DWORD)(runs & mask));
    scan->halfBytes += BitCount((DWORD)(tables & ~runs & mask));
    scan->runCarry = (DWORD)(runs >> width);
    scan->tableCarry = (DWORD)(tables >> width);
    return scan->runBytes + scan->halfBytes / 2 < scan->limit;
}

// The scan eight positions at a time from scan->pos while sixteen bytes more
// remain, then one at a time to the end; answers false when it gave up.
bool ScanRest(const BYTE *line, DWORD length, const BYTE *index, BoundScan *scan)
{
    DWORD pos = scan->pos;
    if (length - pos >= 24) {
        // Table membership of the bytes from pos, sixteen at a time (bit j for pos + j).
        DWORD inTable = 0;
        for (DWORD j = 0; j < 16; j++) {
            inTable |= (DWORD)(index[line[pos + j]] < PLS_TABLE_MAX) << j;
        }
        for (; length - pos >= 24; pos += 8) {
            DWORD runStarts = HighBitsToMask(RunStarts(line + pos));
            DWORD tableStarts = inTable & inTable >> 1 & inTable >> 2 & inTable >> 3 & 0xFF;
            if (!AddCoverage(scan, runStarts, tableStarts, 8)) {
                return false;
            }
            DWORD next = 0;
            for (DWORD j = 0; j < 8; j++) {
                next |= (DWORD)(index[line[pos + 16 + j]] < PLS_TABLE_MAX) << j;
            }
            inTable = inTable >> 8 | next << 8;
        }
    }
    // The last positions, with the carries as counts of positions still covered.
    DWORD runLeft = (DWORD)std::bit_width(scan->runCarry);
    DWORD tableLeft = (DWORD)std::bit_width(scan->tableCarry);
    for (; pos < length; pos++) {
        if (length - pos >= 3 && line[pos] == line[pos + 1] && line[pos] == line[pos + 2]) {
            runLeft = 3;
        }
        if (length - pos >= 4 && index[line[pos]] < PLS_TABLE_MAX && index[line[pos + 1]] < PLS_TABLE_MAX &&
            index[line[pos + 2]] < PLS_TABLE_MAX && index[line[pos + 3]] < PLS_TABLE_MAX) {
            tableLeft = 4;
        }
        if (runLeft > 0) {
            scan->runBytes++;
        } else if (tableLeft > 0) {
            scan->halfBytes++;
        }
        runLeft -= runLeft > 0;
        tableLeft -= tableLeft > 0;
    }
    scan->pos = pos;
    return true;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Bit j for each of the 32 bytes from p that is in the set (see ValueSet).
__attribute__((target("avx2"), always_inline)) inline ULONGLONG InSetAvx2(const BYTE *p, __m256i lowSet,
                                                                          __m256i highSet)
{
    // Bit h & 7 of a byte whose high nibble is h.
    const __m256i bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                                          32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    __m256i x = _mm256_loadu_si256((const __m256i *)p);
    __m256i lo = _mm256_and_si256(x, nibble);
    __m256i hi = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
    __m256i set = _mm256_blendv_epi8(_mm256_shuffle_epi8(lowSet, lo), _mm256_shuffle_epi8(highSet, lo), x);
    __m256i bit = _mm256_shuffle_epi8(bits, hi);
    return (DWORD)_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(set, bit), bit));
}

// One step of the wide scan: the 32 positions from p, with the membership of
// the 64 bytes from p in inSet; counts only the first width positions (the
// rest lie past the line). Answers false once the bound cannot pass the line.
__attribute__((target("avx2,popcnt"), always_inline)) inline bool ScanStepAvx2(BoundScan *scan, const BYTE *p,
                                                                               ULONGLONG inSet, DWORD width)
{
    __m256i at0 = _mm256_loadu_si256((const __m256i *)p);
    __m256i at1 = _mm256_loadu_si256((const __m256i *)(p + 1));
    __m256i at2 = _mm256_loadu_si256((const __m256i *)(p + 2));
    ULONGLONG runStarts =
        (DWORD)_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(at0, at1), _mm256_cmpeq_epi8(at0, at2)));
    ULONGLONG tableStarts = inSet & inSet >> 1 & inSet >> 2 & inSet >> 3 & 0xFFFFFFFFull;
    ULONGLONG runs = runStarts | runStarts << 1 | runStarts << 2 | scan->runCarry;
    ULONGLONG tables = tableStarts | tableStarts << 1 | tableStarts << 2 | tableStarts << 3 | scan->tableCarry;
    const ULONGLONG mask = (1ull << width) - 1;
    scan->runBytes += (DWORD)__builtin_popcountll(runs & mask);
    scan->halfBytes += (DWORD)__builtin_popcountll(tables & ~runs & mask);
    scan->runCarry = (DWORD)(runs >> 32);
    scan->tableCarry = (DWORD)(tables >> 32);
    return scan->runBytes + scan->halfBytes / 2 < scan->limit;
}

// The scan of the whole line 32 positions at a time with AVX2 byte compares
// and shuffles, for processors that have them; answers false when it gave up.
// The last positions (fewer than 96 bytes) are scanned in a copy padded with
// zeros: what the padding adds can only lower the bound, never raise it.
__attribute__((target("avx2,popcnt"))) bool ScanWideAvx2(const BYTE *line, DWORD length, const ValueSet *values,
                                                          BoundScan *scan)
{
    const __m256i lowSet = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)values->low));
    const __m256i highSet = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)values->high));
    DWORD pos = 0;
    if (length >= 96) {
        // Membership of the 64 bytes from pos.
        ULONGLONG inSet = InSetAvx2(line, lowSet, highSet) | InSetAvx2(line + 32, lowSet, highSet) << 32;
        for (; length - pos >= 96; pos += 32) {
            if (!ScanStepAvx2(scan, line + pos, inSet, 32)) {
                return false;
            }
            inSet = inSet >> 32 | InSetAvx2(line + pos + 64, lowSet, highSet) << 32;
        }
    }
    // The rest, fewer than 96 bytes, in a copy with room for the loads of its
    // last step (its membership reaches 64 bytes past the step).
    alignas(32) BYTE rest[160];
    const DWORD n = length - pos;
    memcpy(rest, line + pos, n);
    memset(rest + n, 0, sizeof(rest) - n);
    ULONGLONG inSet = InSetAvx2(rest, lowSet, highSet) | InSetAvx2(rest + 32, lowSet, highSet) << 32;
    for (DWORD at = 0; at < n; at += 32) {
        if (!ScanStepAvx2(scan, rest + at, inSet, n - at < 32 ? n - at : 32)) {
            return false;
        }
        inSet = inSet >> 32 | InSetAvx2(rest + at + 64, lowSet, highSet) << 32;
    }
    scan->pos = length;
    return true;
}
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// TakeLiteral's search for its end with AVX2, 32 positions a step while 64
// bytes remain from them: the first position from count on where three equal
// bytes or four table values begin. Answers the count reached and sets
// *stopped when it found such a position.
__attribute__((target("avx2,bmi"))) DWORD LiteralStopAvx2(const BYTE *line, DWORD pos, DWORD length,
                                                          const ValueSet *values, DWORD count, bool *stopped)
{
    const __m256i lowSet = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)values->low));
    const __m256i highSet = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)values->high));
    while (count < 64 && length - (pos + count) >= 64) {
        const BYTE *at = line + pos + count;
        __m256i at0 = _mm256_loadu_si256((const __m256i *)at);
        __m256i at1 = _mm256_loadu_si256((const __m256i *)(at + 1));
        __m256i at2 = _mm256_loadu_si256((const __m256i *)(at + 2));
        const ULONGLONG runStarts =
            (DWORD)_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(at0, at1), _mm256_cmpeq_epi8(at0, at2)));
        const ULONGLONG inSet = InSetAvx2(at, lowSet, highSet) | InSetAvx2(at + 32, lowSet, highSet) << 32;
        const ULONGLONG stops = runStarts | (inSet & inSet >> 1 & inSet >> 2 & inSet >> 3 & 0xFFFFFFFFull);
        if (stops != 0) {
            *stopped = true;
            return count + (DWORD)std::countr_zero(stops);
        }
        count += 32;
    }
    return count;
}
#endif

// Lines of up to this many bytes are coded from bit masks of the whole line,
// longer ones position by position.
const DWORD kMaskedLineMax = 8192;
// Words of one mask: the line's, and one more of zeros, so that a window of
// 64 positions can be read from any position up to the line's end.
const DWORD kMaskWords = kMaskedLineMax / 64 + 2;

// What each position of a line starts, one bit a position (bit p % 64 of word
// p / 64), zero past the line.
struct LineMasks {
    ULONGLONG equal[kMaskWords];   // the byte equals the next one
    ULONGLONG runs[kMaskWords];    // three equal bytes (a run)
    ULONGLONG nibbles[kMaskWords]; // four table bytes (a nibble string)
    ULONGLONG joins[kMaskWords];   // a pair that may join a nibble string: both
                                   // bytes in the table, no run, three bytes left
    ULONGLONG stops[kMaskWords];   // a run or a nibble string (a literal ends there)
};

// The 64 bits of mask from position pos on (bit 0 is pos).
inline ULONGLONG Window(const ULONGLONG *mask, DWORD pos)
{
    const DWORD shift = pos % 64;
    const ULONGLONG *word = mask + pos / 64;
    // Shifted in two steps, so that a shift of 0 takes nothing from the next word.
    return word[0] >> shift | (word[1] << 1) << (63 - shift);
}

// The equal and table bits of the 64 positions from p (whose bytes, and the
// one after them, may be read), from words and table lookups.
inline void MarkWord(const BYTE *p, const BYTE *index, ULONGLONG *equal, ULONGLONG *table)
{
    ULONGLONG e = 0;
    ULONGLONG t = 0;
    for (DWORD j = 0; j < 64; j += 8) {
        e |= (ULONGLONG)HighBitsToMask(ZeroBytes(Load8(p + j) ^ Load8(p + j + 1))) << j;
    }
    for (DWORD j = 0; j < 64; j++) {
        t |= (ULONGLONG)(index[p[j]] < PLS_TABLE_MAX) << j;
    }
    *equal = e;
    *table = t;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// MarkWord with AVX2 byte compares and the set's shuffles.
__attribute__((target("avx2"))) void MarkWordAvx2(const BYTE *p, const ValueSet *values, ULONGLONG *equal,
                                                   ULONGLONG *table)
{
    const __m256i lowSet = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)values->low));
    const __m256i highSet = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)values->high));
    __m256i a0 = _mm256_loadu_si256((const __m256i *)p);
    __m256i a1 = _mm256_loadu_si256((const __m256i *)(p + 1));
    __m256i b0 = _mm256_loadu_si256((const __m256i *)(p + 32));
    __m256i b1 = _mm256_loadu_si256((const __m256i *)(p + 33));
    *equal = (ULONGLONG)(DWORD)_mm256_movemask_epi8(_mm256_cmpeq_epi8(a0, a1)) |
             (ULONGLONG)(DWORD)_mm256_movemask_epi8(_mm256_cmpeq_epi8(b0, b1)) << 32;
    *table = InSetAvx2(p, lowSet, highSet) | InSetAvx2(p + 32, lowSet, highSet) << 32;
}
#endif

// Fills the masks of the line from the word that holds pos on; answers false
// for a line too long for them.
bool MarkLine(const BYTE *line, DWORD pos, DWORD length, const BYTE *index, const ValueSet *values, LineMasks *m)
{
    if (length > kMaskedLineMax) {
        return false;
    }
    const DWORD first = pos / 64;
    const DWORD words = (length + 63) / 64;
    ULONGLONG table[kMaskWords];
    bool wide = false;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    wide = UseAvx2();
#endif
    // Whole words while 65 bytes can be read; the last in a copy padded with
    // zeros, whose bits past the line are cleared below.
    DWORD w = first;
    for (; 64 * w + 65 <= length; w++) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        if (wide) {
            MarkWordAvx2(line + 64 * w, values, &m->equal[w], &table[w]);
            continue;
        }
#endif
        MarkWord(line + 64 * w, index, &m->equal[w], &table[w]);
    }
    for (; w < words; w++) {
        BYTE rest[72] = {};
        memcpy(rest, line + 64 * w, length - 64 * w);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        if (wide) {
            MarkWordAvx2(rest, values, &m->equal[w], &table[w]);
            continue;
        }
#endif
        (void)wide;
        MarkWord(rest, index, &m->equal[w], &table[w]);
    }
    for (; w < words + 2 && w < kMaskWords; w++) {
        m->equal[w] = 0;
        table[w] = 0;
    }
    // The last byte has no next one; no byte past the line is in the table.
    const DWORD end = length % 64;
    const ULONGLONG inLine = end == 0 ? ~0ull : (1ull << end) - 1;
    table[words - 1] &= inLine;
    m->equal[words - 1] &= inLine >> 1;
    for (w = first; w < words; w++) {
        const ULONGLONG e = m->equal[w];
        const ULONGLONG t = table[w];
        const ULONGLONG t1 = t >> 1 | table[w + 1] << 63;
        const ULONGLONG t2 = t >> 2 | table[w + 1] << 62;
        const ULONGLONG t3 = t >> 3 | table[w + 1] << 61;
        m->runs[w] = e & (e >> 1 | m->equal[w + 1] << 63);
        m->nibbles[w] = t & t1 & t2 & t3;
        m->joins[w] = t & t1 & ~m->runs[w];
        m->stops[w] = m->runs[w] | m->nibbles[w];
    }
    // A pair joins only where three bytes remain.
    for (DWORD p = length >= 2 ? length - 2 : 0; p < length; p++) {
        m->joins[p / 64] &= ~(1ull << (p % 64));
    }
    for (w = words; w < words + 2 && w < kMaskWords; w++) {
        m->runs[w] = m->nibbles[w] = m->joins[w] = m->stops[w] = 0;
    }
    return true;
}

// Positions from pos on covered by the runs and by the nibble strings that the
// masks mark, for BoundPassesLength's bound.
void MaskCoverage(const LineMasks *m, DWORD pos, DWORD length, DWORD *runBytes, DWORD *halfBytes)
{
    ULONGLONG runCarry = 0;
    ULONGLONG tableCarry = 0;
    DWORD r = 0;
    DWORD h = 0;
    const DWORD words = (length + 63) / 64;
    for (DWORD w = pos / 64; w < words; w++) {
        ULONGLONG rs = m->runs[w];
        ULONGLONG ts = m->nibbles[w];
        if (w == pos / 64) {
            rs &= ~0ull << (pos % 64);
            ts &= ~0ull << (pos % 64);
        }
        const ULONGLONG runs = rs | rs << 1 | rs << 2 | runCarry;
        const ULONGLONG tables = ts | ts << 1 | ts << 2 | ts << 3 | tableCarry;
        runCarry = rs >> 63 | rs >> 62;
        tableCarry = ts >> 63 | ts >> 62 | ts >> 61;
        r += BitCount64(runs);
        h += BitCount64(tables & ~runs);
    }
    *runBytes = r;
    *halfBytes = h;
}

// Emits the nibble string that starts at pos, where the masks mark four table
// bytes; answers the bytes it covers (0 when the sink is full). Pairs after
// the first two join up to the first that the masks do not mark, and up to 64 pairs.
DWORD PutNibblesFromMasks(CodeSink *sink, const BYTE *line, DWORD pos, const BYTE *index, const LineMasks *m)
{
    const ULONGLONG kEvenBits = 0x5555555555555555ull;
    DWORD pairs = 2;
    for (;;) {
        // countr_zero of 0 is 64: all 32 pairs of the window join.
        const DWORD more = (DWORD)std::countr_zero(~Window(m->joins, pos + 2 * pairs) & kEvenBits) / 2;
        pairs += more;
        if (more < 32 || pairs >= 64) {
            break;
        }
    }
    pairs = pairs < 64 ? pairs : 64;
    if (sink->room - sink->used < pairs + 1) {
        sink->full = true;
        return 0;
    }
    BYTE *at = sink->at + sink->used;
    at[0] = (BYTE)(PLS_CODE_NIBBLE_BASE + pairs);
    const BYTE *p = line + pos;
    for (DWORD i = 0; i < pairs; i++) {
        at[1 + i] = (BYTE)(index[p[2 * i]] << 4 | index[p[2 * i + 1]]);
    }
    sink->used += pairs + 1;
    return 2 * pairs;
}

// Copies 64 bytes in 16-byte moves where every processor of the kind has them,
// else in words (a copy of 64 bytes at once may become a string instruction,
// which is slow to start).
inline void Copy64(BYTE *to, const BYTE *from)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
    for (DWORD j = 0; j < 64; j += 16) {
        _mm_storeu_si128((__m128i *)(to + j), _mm_loadu_si128((const __m128i *)(from + j)));
    }
#else
    for (DWORD j = 0; j < 64; j += 8) {
        const ULONGLONG word = Load8(from + j);
        memcpy(to + j, &word, 8);
    }
#endif
}

// Emits the literal of count bytes at pos; whole 64 bytes are copied where the
// line and the sink have them, since a copy of a fixed size costs no call.
inline void PutLiteralAt(CodeSink *sink, const BYTE *line, DWORD pos, DWORD length, DWORD count)
{
    if (length - pos >= 64 && sink->room - sink->used >= 65) {
        BYTE *at = sink->at + sink->used;
        at[0] = (BYTE)(count - 1);
        Copy64(at + 1, line + pos);
        sink->used += count + 1;
        return;
    }
    PutLiteral(sink, line + pos, count);
}

// Codes the line from pos on as the byte-by-byte loop of pls_CompressLine
// would, deciding each code from the masks: a run where three equal bytes
// start, a nibble string where four table bytes start, else a literal up to
// the next of those (at least three bytes, at most 64). Answers the position
// reached (fewer than three bytes remain, or the sink is full).
DWORD CodeFromMasks(CodeSink *sink, const BYTE *line, DWORD pos, DWORD length, const BYTE *index,
                    const LineMasks *m, bool *needsTable)
{
    while (length - pos >= 3 && !sink->full) {
        if (Window(m->runs, pos) & 1) {
            // countr_one of all ones is 64: at least 65 equal bytes, measured on.
            DWORD run = (DWORD)std::countr_one(Window(m->equal, pos)) + 1;
            run = run <= 64 ? run : RunLength(line, pos, length);
            pos += TakeRun(sink, line, pos, run);
        } else if (Window(m->nibbles, pos) & 1) {
            const DWORD covered = PutNibblesFromMasks(sink, line, pos, index, m);
            pos += covered;
            *needsTable = true;
        } else {
            // The first stop three or more bytes on.
            const ULONGLONG stops = Window(m->stops, pos) & ~7ull;
            DWORD count = stops != 0 ? (DWORD)std::countr_zero(stops) : 64;
            count = count <= length - pos ? count : length - pos;
            PutLiteralAt(sink, line, pos, length, count);
            pos += count;
        }
    }
    return pos;
}

// True when the line is sure to be stored raw: a lower bound of k + E (table
// and codes) already passes length. Every byte is covered by one code, so E is
// at least the sum of what each byte can cost at best: nothing in a stretch of
// three or more equal bytes (a run may cover it), half a byte in a stretch of
// four or more values of the set (a nibble string may cover it; the set holds
// every table value, and may hold more), else one byte, in a literal, whose
// codes add one byte per 64 bytes at least. member[v] is below 16 for the
// values of the set and values holds them for the wide scan. The scan gives up
// as soon as the bytes that may cost less than one make the bound fail.
bool BoundPassesLength(const BYTE *line, DWORD length, const BYTE *member, const ValueSet *values, DWORD k)
{
    // With R bytes in runs and H others in nibble stretches, F = length - R - H
    // bytes are literal, and the bound passes length exactly when
    // k + ceil(F / 64) > R + floor(H / 2); ceil(F / 64) is at most ceil(length / 64).
    BoundScan scan = {0, 0, 0, 0, 0, k + (length + 63) / 64};
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (UseAvx2()) {
        if (!ScanWideAvx2(line, length, values, &scan)) {
            return false;
        }
    } else
#endif
        if (!ScanRest(line, length, member, &scan)) {
        return false;
    }
    const DWORD literalBytes = length - scan.runBytes - scan.halfBytes;
    return k + (literalBytes + 63) / 64 > scan.runBytes + scan.halfBytes / 2;
}

// BoundPassesLength for the line's own table.
bool MustGoRaw(const BYTE *line, DWORD length, const BYTE *index, const BYTE *table, DWORD k)
{
    ValueSet values = {};
    for (DWORD i = 0; i < k; i++) {
        AddToSet(&values, table[i]);
    }
    return BoundPassesLength(line, length, index, &values, k);
}


// Once the table of k values is known, moves the codes written so far to
// where they stay when the line uses the table (behind it), and leaves the
// codes the room that the table leaves them.
void MoveBehindTable(CodeSink *sink, DWORD k)
{
    sink->room -= k;
    sink->full = sink->used > sink->room;
    if (!sink->full && k != 0) {
        memmove(sink->at + k, sink->at, sink->used);
        sink->at += k;
    }
}

} // namespace

// Encodes one line; answers the bytes written to output (at most length + 1).
DWORD pls_CompressLine(const BYTE *line, BYTE *output, DWORD length)
{
    if (output == NULL || (line == NULL && length != 0)) {
        return 0;
    }
    // The codes are written at output + 1; once the table is counted they go
    // on behind it, and are moved back only when the line does not use it.
    // Until the table is counted the sink may use all length bytes; a line
    // whose table and codes would not fit in length bytes is stored raw, so
    // the codes never need more room than length - k.
    BYTE index[256];
    BYTE table[PLS_TABLE_MAX];
    DWORD k = 0;
    bool counted = false;
    CodeSink sink = {output + 1, 0, length, false};
    bool needsTable = false;
    DWORD pos = 0;

    // Runs need no table: a line of runs (a blank line, a flat grey) is coded
    // before anything is counted.
    DWORD run = 0;
    while (length - pos >= 3 && !sink.full && (run = RunLength(line, pos, length)) >= 3) {
        pos += TakeRun(&sink, line, pos, run);
    }
    if (length - pos >= 3 && !sink.full) {
        bool dense;
        bool raw;
        k = BuildTable(line, length, index, table, &dense, &raw);
        const ULONGLONG second = dense ? kOnes * table[1] : 0;
        counted = true;
        ValueSet values = {};
        for (DWORD i = 0; i < k && !raw; i++) {
            AddToSet(&values, table[i]);
        }
        LineMasks masks;
        bool marked = false;
        if (!raw && !dense && MarkLine(line, pos, length, index, &values, &masks)) {
            marked = true;
            // The bound of BoundPassesLength over the rest of the line, with
            // the codes of the runs before it as they are.
            DWORD runBytes;
            DWORD halfBytes;
            MaskCoverage(&masks, pos, length, &runBytes, &halfBytes);
            const DWORD literalBytes = length - pos - runBytes - halfBytes;
            raw = k + sink.used + (literalBytes + 63) / 64 > pos + runBytes + halfBytes / 2;
            if (!raw) {
                MoveBehindTable(&sink, k);
                pos = CodeFromMasks(&sink, line, pos, length, index, &masks, &needsTable);
            }
        } else if (!raw && !dense) {
            raw = MustGoRaw(line, length, index, table, k);
        }
        if (raw) {
            output[0] = PLS_LINE_RAW;
            memcpy(output + 1, line, length);
            return length + 1;
        }
        if (!marked) {
            MoveBehindTable(&sink, k);
        }
        if (dense) {
            bool strings = false;
            pos = TakeDenseStretch(&sink, line, pos, length, index, table[1], &strings);
            needsTable = needsTable || strings;
        }
        while (length - pos >= 3 && !sink.full) {
            run = RunLengthAt(line, pos, length);
            if (run >= 3) {
                pos += TakeRun(&sink, line, pos, run);
                continue;
            }
            DWORD nibbles = dense ? TakeDenseNibbles(&sink, line, pos, length, index, second)
                                  : TakeNibbles(&sink, line, pos, length, index);
            if (nibbles != 0) {
                pos += nibbles;
                needsTable = true;
            } else if (!sink.full) {
                pos += TakeLiteral(&sink, line, pos, length, index, &values);
            }
        }
    }
    if (!sink.full && pos < length) {
        PutLiteral(&sink, line + pos, length - pos);
    }
    if (!counted && !sink.full && sink.used + PLS_TABLE_MAX > length) {
        // Only a table that would take the codes past length bytes matters to
        // a line that does not use it.
        bool dense;
        bool raw;
        k = BuildTable(line, length, index, table, &dense, &raw);
        sink.full = raw || sink.used > length - k;
    }

    if (!sink.full) {
        output[0] = (BYTE)(PLS_LINE_CODED + (needsTable ? k : 0));
        if (needsTable) {
            if (sink.at != output + 1 + k) {
                memmove(output + 1 + k, sink.at, sink.used);
            }
            memcpy(output + 1, table, k);
            return 1 + k + sink.used;
        }
        if (sink.at != output + 1) {
            memmove(output + 1, sink.at, sink.used);
        }
        return 1 + sink.used;
    }
    output[0] = PLS_LINE_RAW;
    memcpy(output + 1, line, length);
    return length + 1;
}

void pls_UseWideInstructions(BOOL use)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    g_avx2 = use != FALSE && HaveAvx2();
#else
    (void)use;
#endif
}
