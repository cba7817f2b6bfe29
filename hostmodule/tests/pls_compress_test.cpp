// Raster line encoder: golden lines, the output bound, a round trip through the
// decoder of the tools, and a byte-for-byte comparison with a plain encoder over
// random and structured lines of every width up to 700 bytes.
#include "pls_compress.h"
#include "pls_plain_encoder.h"
#include "rst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

typedef std::vector<BYTE> Bytes;

// Encodes a line into a buffer of exactly length + 1 bytes guarded by a canary.
Bytes Encode(const Bytes &line)
{
    Bytes out(line.size() + 1 + 16, 0xA5);
    DWORD n = pls_CompressLine(line.data(), out.data(), (DWORD)line.size());
    for (size_t i = line.size() + 1; i < out.size(); i++) {
        EXPECT_EQ(out[i], 0xA5) << "wrote past length + 1 at " << i;
    }
    out.resize(n);
    return out;
}

Bytes Repeat(DWORD count, BYTE value) { return Bytes(count, value); }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Decodes what the encoder wrote and checks it gives the line back and that
// every encoded byte was used.
void ExpectRoundTrip(const Bytes &line, const Bytes &encoded)
{
    Bytes back(line.size() + 1, 0x5A);
    DWORD used = rst_DecodeLine(encoded.data(), (DWORD)encoded.size(), back.data(), (DWORD)line.size());
    ASSERT_EQ(used, encoded.size());
    back.resize(line.size());
    EXPECT_EQ(back, line);
}

// Encodes into an output of exactly length + 1 bytes from a line of exactly
// its length, both on the heap, so that the sanitizer sees any byte read or
// written past them.
Bytes EncodeExact(const Bytes &line)
{
    Bytes input(line);
    std::unique_ptr<BYTE[]> out(new BYTE[line.size() + 1]);
    DWORD n = pls_CompressLine(input.empty() ? NULL : input.data(), out.get(), (DWORD)line.size());
    return Bytes(out.get(), out.get() + n);
}

// State of a line being made: a random source and what the kinds of line keep
// from byte to byte (reset at the start of each line).
struct LineMaker {
    std::mt19937 rng;
    DWORD left = 0, kind = 0, size = 1;
    BYTE value = 0, palette[20] = {};
};

typedef BYTE (*FillByte)(LineMaker &m, DWORD at);

// Starts a piece of 1 to 200 bytes (or of a length next to a code limit) of
// one of five kinds: a run, a palette, noise, alternation with zero, sparse marks.
void NextPiece(LineMaker &m)
{
    static const DWORD lengths[] = {1, 2, 3, 4, 5, 8, 63, 64, 65, 66, 67, 127, 128, 129, 130};
    m.left = m.rng() % 2 ? lengths[m.rng() % 15] : 1 + m.rng() % 200;
    m.kind = m.rng() % 5;
    m.value = (BYTE)m.rng();
    m.size = 1 + m.rng() % 20;
    for (BYTE &p : m.palette) {
        p = (BYTE)(m.rng() % 4 ? m.rng() : m.rng() % 4);
    }
}

// The comparisons with the plain encoder run on the wide path (where the
// processor has it) and on the portable path.
class PlsCompressPaths : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { pls_UseWideInstructions(GetParam() ? TRUE : FALSE); }
    void TearDown() override { pls_UseWideInstructions(TRUE); }
};

INSTANTIATE_TEST_SUITE_P(Paths, PlsCompressPaths, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Wide" : "Portable"; });

TEST_P(PlsCompressPaths, SameBytesAsThePlainEncoder)
{
    // Every kind of line at every width from 0 to 700; the kinds that draw
    // random bytes from several seeds.
    struct Kind {
        const char *name;
        DWORD seeds;
        FillByte fill;
    } kinds[] = {
        {"random bytes", 3, [](LineMaker &m, DWORD) { return (BYTE)m.rng(); }},
        {"all zero", 1, [](LineMaker &, DWORD) { return (BYTE)0x00; }},
        {"all 0xFF", 1, [](LineMaker &, DWORD) { return (BYTE)0xFF; }},
        {"alternating 0x0F 0xF0", 1, [](LineMaker &, DWORD at) { return (BYTE)(at % 2 ? 0xF0 : 0x0F); }},
        {"alternating 0x00 0xAA", 1, [](LineMaker &, DWORD at) { return (BYTE)(at % 2 ? 0xAA : 0x00); }},
        {"two values at random (text on white)", 3,
         [](LineMaker &m, DWORD) { return (BYTE)(m.rng() % 3 ? 0x00 : 0xF0); }},
        {"three values at random", 2, [](LineMaker &m, DWORD) { return (BYTE)(0x55 * (m.rng() % 3)); }},
        {"4 to 24 values: ties and more candidates than the table holds", 3,
         [](LineMaker &m, DWORD at) {
             if (at == 0) {
                 m.size = 4 + m.rng() % 21;
             }
             return (BYTE)(7 * (m.rng() % m.size));
         }},
        {"short runs of three to five", 3,
         [](LineMaker &m, DWORD) {
             if (m.left == 0) {
                 m.value = (BYTE)(m.value + 1 + m.rng() % 3);
                 m.left = 3 + m.rng() % 3;
             }
             m.left--;
             return m.value;
         }},
        {"repeated pattern of period 2 to 9", 2,
         [](LineMaker &m, DWORD at) {
             if (at == 0) {
                 m.size = 2 + m.rng() % 8;
                 for (BYTE &b : m.palette) {
                     b = (BYTE)m.rng();
                 }
             }
             return m.palette[at % m.size];
         }},
        {"strokes and gaps of two values (text), either the more frequent, runs up to 70", 3,
         [](LineMaker &m, DWORD at) {
             if (at == 0) {
                 m.size = 1 + m.rng() % 3;
             }
             if (m.left == 0) {
                 m.left = m.rng() % 8 ? 1 + m.rng() % 4 : 5 + m.rng() % 66;
                 m.value = (BYTE)(m.rng() % 4 < m.size ? 0xF0 : 0x00);
             }
             m.left--;
             return m.value;
         }},
        {"blank stretch, then marks of two values", 2,
         [](LineMaker &m, DWORD at) {
             if (at == 0) {
                 m.size = 200 + m.rng() % 400;
             }
             return (BYTE)(at < m.size || m.rng() % 2 ? 0x00 : 0xC0);
         }},
        {"pieces of runs, palettes, noise and alternation", 4,
         [](LineMaker &m, DWORD) {
             if (m.left == 0) {
                 NextPiece(m);
             }
             m.left--;
             switch (m.kind) {
             case 0:
                 return m.value;
             case 1:
                 return m.palette[m.rng() % m.size];
             case 2:
                 return (BYTE)m.rng();
             case 3:
                 return (BYTE)(m.left % 2 ? m.value : 0x00);
             default:
                 return (BYTE)(m.rng() % 8 ? 0x00 : m.palette[0]);
             }
         }},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (DWORD seed = 1; seed <= kind.seeds; seed++) {
            LineMaker maker;
            maker.rng.seed(seed);
            for (DWORD width = 0; width <= 700; width++) {
                maker.left = 0;
                Bytes line(width);
                for (DWORD at = 0; at < width; at++) {
                    line[at] = kind.fill(maker, at);
                }
                ASSERT_EQ(EncodeExact(line), PlainEncode(line)) << "width " << width << " seed " << seed;
            }
        }
    }
}

TEST_P(PlsCompressPaths, LinesAtTheRawBoundarySameBytesAsThePlainEncoder)
{
    // Noise with a few runs and a few stretches of a small palette, at widths
    // of real lines and below: the lines whose table and codes come to one byte
    // less than the line, exactly the line, and one byte more are kept, so that
    // a shortcut that decides raw from a bound is tried where it must not err.
    std::mt19937 rng(31337);
    const BYTE palette[3] = {0x00, 0x81, 0xFF};
    size_t found[3] = {};
    for (int iteration = 0; iteration < 40000 && (found[0] < 40 || found[1] < 40 || found[2] < 40); iteration++) {
        DWORD n = iteration % 4 == 0 ? 620 + rng() % 8 : 8 + rng() % 400;
        Bytes line(n);
        for (BYTE &b : line) {
            b = (BYTE)rng();
        }
        // Stretches: a run (3 to 70 bytes) or palette bytes (4 to 40), up to six.
        DWORD stretches = rng() % 7;
        for (DWORD i = 0; i < stretches; i++) {
            bool run = rng() % 2 != 0;
            DWORD length = run ? 3 + rng() % 68 : 4 + rng() % 37;
            DWORD at = rng() % n;
            BYTE value = (BYTE)rng();
            for (DWORD j = at; j < n && j < at + length; j++) {
                line[j] = run ? value : palette[rng() % 3];
            }
        }
        size_t size = 0;
        Bytes plain = PlainEncode(line, &size);
        long over = (long)size - (long)n;
        if (over < -1 || over > 1 || found[over + 1] >= 40) {
            continue;
        }
        found[over + 1]++;
        ASSERT_EQ(EncodeExact(line), plain) << "width " << n << ", table and codes " << size;
        EXPECT_EQ(plain[0] == PLS_LINE_RAW, over > 0) << "width " << n;
    }
    EXPECT_EQ(found[0], 40u) << "lines one byte under the raw form";
    EXPECT_EQ(found[1], 40u) << "lines exactly at the raw form";
    EXPECT_EQ(found[2], 40u) << "lines one byte over the raw form";
}

TEST_P(PlsCompressPaths, LinesAtTheRawBoundaryWithTiesAtTheLeastCountSameBytesAsThePlainEncoder)
{
    // Noise whose counts tie at the least count a table value has: fifteen
    // values above it, four at it (only the smallest of them joins the table)
    // and the rest below, at widths up to 2000 (counts past 63 included).
    // Stretches of table values are made by swapping bytes, which keeps every
    // count. Lines whose table and codes come to one byte under, exactly at
    // and one byte over the line are kept: a shortcut that decides raw from
    // the counts, over every value that reaches the least count, is tried
    // where the ties must not make it err.
    std::mt19937 rng(4242);
    size_t found[3] = {};
    for (int iteration = 0; iteration < 20000 && (found[0] < 20 || found[1] < 20 || found[2] < 20); iteration++) {
        DWORD n = iteration % 4 == 0 ? 700 + rng() % 1300 : 100 + rng() % 600;
        BYTE order[256];
        for (DWORD v = 0; v < 256; v++) {
            order[v] = (BYTE)v;
        }
        std::shuffle(order, order + 256, rng);
        // order[0..14] above the least count, order[15..18] at it, the other
        // 237 below it (room for n bytes at least).
        const DWORD least = iteration % 4 == 0 ? 2 + n / 150 + rng() % 3 : 6 + rng() % 10;
        Bytes line;
        for (DWORD i = 0; i < 19; i++) {
            line.insert(line.end(), i < 15 ? least + 1 + rng() % 3 : least, order[i]);
        }
        n = std::max<DWORD>(n, (DWORD)line.size() + 20);
        DWORD below[256] = {};
        for (DWORD pass = 0; pass < 2 && line.size() < n; pass++) {
            for (DWORD i = 19; i < 256 && line.size() < n; i++) {
                DWORD more = pass == 0 ? 1 + rng() % (least - 1) : least - 1 - below[i];
                more = std::min<DWORD>(more, n - (DWORD)line.size());
                line.insert(line.end(), more, order[i]);
                below[i] += more;
            }
        }
        std::shuffle(line.begin(), line.end(), rng);
        // Stretches of the smallest tied value (the one that joins the table)
        // alternating with a value above it: without the tied value in the
        // table they hold no four table values in a row. Stretches of two
        // values above it bring the line near the raw size.
        const BYTE tie = std::min({order[15], order[16], order[17], order[18]});
        const DWORD tied = 1 + rng() % 2;
        const DWORD stretches = tied + rng() % 4;
        for (DWORD s = 0; s < stretches; s++) {
            const DWORD at = rng() % line.size();
            const DWORD end = std::min<DWORD>((DWORD)line.size(), at + (s < tied ? 2 * least : 4 + rng() % 125));
            const BYTE first = s < tied ? tie : order[rng() % 15];
            const BYTE second = order[rng() % 15];
            for (DWORD j = at; j < end; j++) {
                const BYTE want = (j - at) % 2 ? second : first;
                // A byte of that value from outside the stretch is swapped in.
                for (DWORD from = 0; from < line.size() && line[j] != want; from++) {
                    if ((from < at || from >= end) && line[from] == want) {
                        std::swap(line[j], line[from]);
                    }
                }
            }
        }
        size_t size = 0;
        Bytes plain = PlainEncode(line, &size);
        long over = (long)size - (long)line.size();
        if (over < -1 || over > 1 || found[over + 1] >= 20) {
            continue;
        }
        found[over + 1]++;
        ASSERT_EQ(EncodeExact(line), plain) << "width " << line.size() << ", table and codes " << size;
    }
    EXPECT_EQ(found[0], 20u) << "lines one byte under the raw form";
    EXPECT_EQ(found[1], 20u) << "lines exactly at the raw form";
    EXPECT_EQ(found[2], 20u) << "lines one byte over the raw form";
}

TEST_P(PlsCompressPaths, NoisyLinesWithFewRunsSameBytesAsThePlainEncoder)
{
    // Dithered photographs and scans: noise over a few values or all 256, with
    // a few runs of three to nine bytes, at the widths of real pages.
    std::mt19937 rng(2718);
    for (int iteration = 0; iteration < 600; iteration++) {
        DWORD n = iteration % 2 ? 624 : 1 + rng() % 1500;
        DWORD values = iteration % 3 == 0 ? 256 : 8 + rng() % 40;
        Bytes line(n);
        for (BYTE &b : line) {
            b = (BYTE)(rng() % values * (256 / values));
        }
        DWORD runs = rng() % 5;
        for (DWORD i = 0; i < runs && n > 0; i++) {
            DWORD at = rng() % n;
            DWORD length = 3 + rng() % 7;
            for (DWORD j = at; j < n && j < at + length; j++) {
                line[j] = line[at];
            }
        }
        ASSERT_EQ(EncodeExact(line), PlainEncode(line)) << "width " << n << ", values " << values;
    }
}

TEST_P(PlsCompressPaths, LongLinesSameBytesAsThePlainEncoder)
{
    // Runs past 4096, lines past 65535 bytes (32-bit counts), blank lines with
    // one mark, and long mixed lines.
    std::mt19937 rng(2024);
    struct Case {
        const char *name;
        DWORD width;
        std::function<BYTE(DWORD)> fill;
    } cases[] = {
        {"blank 8191 with a mark at the end", 8191, [](DWORD at) { return (BYTE)(at == 8190 ? 0x80 : 0); }},
        {"run of 4097 then noise", 5000, [&rng](DWORD at) { return (BYTE)(at < 4097 ? 0x11 : rng()); }},
        {"runs of 4094 to 4098 alternating values", 40960,
         [](DWORD at) { return (BYTE)((at / 4094 + at / 4098) % 2 ? 0xFF : 0x00); }},
        {"70000 bytes of two values", 70000, [&rng](DWORD) { return (BYTE)(rng() % 4 ? 0x00 : 0x3C); }},
        {"70000 bytes of strokes and gaps of two values", 70000,
         [&rng, left = 0u, value = (BYTE)0](DWORD) mutable {
             if (left == 0) {
                 left = rng() % 8 ? 1 + rng() % 4 : 5 + rng() % 140;
                 value = (BYTE)(rng() % 3 ? 0x00 : 0x0F);
             }
             left--;
             return value;
         }},
        {"70000 bytes of runs and palettes", 70000,
         [&rng](DWORD at) { return (BYTE)((at / 700) % 2 ? 0 : rng() % 6 * 0x11); }},
        {"66000 bytes of noise", 66000, [&rng](DWORD) { return (BYTE)rng(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes line(c.width);
        for (DWORD at = 0; at < c.width; at++) {
            line[at] = c.fill(at);
        }
        EXPECT_EQ(EncodeExact(line), PlainEncode(line));
    }
}

TEST(PlsCompress, GoldenLines)
{
    Bytes alternating;
    for (int i = 0; i < 16; i++) {
        alternating.push_back(0x0F);
        alternating.push_back(0xF0);
    }
    Bytes distinct = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Bytes nibbles32 = Concat({{0x82, 0x0F, 0xF0, 0x4E}, Repeat(15, 0x01), {0x01, 0x0F, 0xF0}});
    struct Case {
        const char *name;
        Bytes line;
        Bytes expected;
    } cases[] = {
        {"blank 880 bytes: long run 13 x 64, short run 48, no table", Repeat(880, 0), {0x80, 0xCD, 0x00, 0xB0, 0x00}},
        {"alternating 0F F0: table of two, nibble string, closing literal", alternating, nibbles32},
        {"ten different bytes are stored raw", distinct, Concat({{0x00}, distinct})},
        {"two bytes are stored raw", {0x12, 0x34}, {0x00, 0x12, 0x34}},
        {"one byte is stored raw", {0x77}, {0x00, 0x77}},
        {"run of exactly 64", Repeat(64, 0xFF), {0x80, 0xC1, 0xFF}},
        {"run of 65: long run of 64, the last byte a literal", Repeat(65, 0xAA), {0x80, 0xC1, 0xAA, 0x00, 0xAA}},
        {"run of 8192: two pairs of 0xE0", Repeat(8192, 0x00), {0x80, 0xE0, 0x00, 0xE0, 0x00, 0xE0, 0x00, 0xE0, 0x00}},
        {"run of 4032 is one long run", Repeat(4032, 0x11), {0x80, 0xFF, 0x11}},
        {"run of 4096 + 63", Repeat(4159, 0x22), {0x80, 0xE0, 0x22, 0xE0, 0x22, 0xBF, 0x22}},
        {"run of three", {9, 9, 9}, {0x80, 0x83, 0x09}},
        {"empty line is an empty coded line", {}, {0x80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes got = Encode(c.line);
        EXPECT_EQ(got, c.expected);
        ExpectRoundTrip(c.line, got);
    }
}

TEST(PlsCompress, RunRemaindersOfOneOrTwoAreScannedAgain)
{
    // 65 and 66 equal bytes followed by other data: the run gives 64 and the
    // remainder starts the next code.
    struct Case {
        DWORD run;
        Bytes expectedStart;
    } cases[] = {
        {65, {0xC1, 0x00}},
        {66, {0xC1, 0x00}},
        {67, {0xC1, 0x00, 0x83, 0x00}},
        {129, {0xC2, 0x00}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.run);
        Bytes line = Concat({Repeat(c.run, 0x00), Repeat(200, 0x55)});
        Bytes got = Encode(line);
        ASSERT_GE(got[0], 0x80);
        size_t codes = 1 + (got[0] - 0x80u);
        ASSERT_GT(got.size(), codes + c.expectedStart.size());
        EXPECT_EQ(Bytes(got.begin() + codes, got.begin() + codes + c.expectedStart.size()), c.expectedStart);
        ExpectRoundTrip(line, got);
    }
}

TEST(PlsCompress, NibbleStringsStopAt128BytesAndBeforeRuns)
{
    // 300 bytes cycling over four values: nibble strings of 64 code bytes.
    Bytes line;
    for (int i = 0; i < 300; i++) {
        line.push_back((BYTE)(0x10 * (i % 4)));
    }
    Bytes got = Encode(line);
    ASSERT_EQ(got[0], 0x84);
    EXPECT_EQ(got[5], 0x7F) << "first nibble string covers 128 bytes";
    EXPECT_EQ(got[5 + 65], 0x7F);
    ExpectRoundTrip(line, got);

    // A nibble string ends where three equal bytes begin.
    Bytes mixed = Concat({{1, 2, 1, 2, 1, 2}, Repeat(10, 1), {2, 1, 2, 1}});
    Bytes enc = Encode(mixed);
    ASSERT_GE(enc.size(), 4u);
    EXPECT_EQ(enc[0], 0x82);
    EXPECT_EQ(enc[3], 0x42) << "six bytes of pairs stop before the run";
    ExpectRoundTrip(mixed, enc);
}

TEST(PlsCompress, IncompressibleLinesStayWithinLengthPlusOne)
{
    std::mt19937 rng(12345);
    // Widths of real pages (A4 and letter at 600 dpi) and the widest line.
    const DWORD lengths[] = {3, 4, 5, 63, 64, 65, 127, 128, 129, 620, 880, 4096, 8192};
    for (DWORD n : lengths) {
        SCOPED_TRACE(n);
        Bytes line(n);
        for (DWORD i = 0; i < n; i++) {
            line[i] = (BYTE)i; // no value twice within 256: no table, no runs
        }
        Bytes got = Encode(line);
        EXPECT_LE(got.size(), n + 1);
        ExpectRoundTrip(line, got);
        if (n <= 256) {
            EXPECT_EQ(got[0], 0x00) << "literals alone cost more than the raw form";
        }
        for (DWORD i = 0; i < n; i++) {
            line[i] = (BYTE)rng();
        }
        got = Encode(line);
        EXPECT_LE(got.size(), n + 1);
        ExpectRoundTrip(line, got);
    }
}

TEST(PlsCompress, RandomLinesRoundTrip)
{
    std::mt19937 rng(4711);
    for (int iteration = 0; iteration < 3000; iteration++) {
        DWORD n = rng() % 1200;
        if (iteration % 100 == 0) {
            n = 8192 + rng() % 64;
        }
        Bytes line(n);
        // Pieces of runs, few-valued stretches and noise, as on real pages.
        DWORD at = 0;
        while (at < n) {
            DWORD piece = 1 + rng() % 150;
            DWORD kind = rng() % 4;
            BYTE v = (BYTE)rng();
            BYTE palette[3] = {(BYTE)rng(), (BYTE)rng(), (BYTE)rng()};
            for (DWORD i = 0; i < piece && at < n; i++, at++) {
                line[at] = kind == 0 ? v : kind == 1 ? palette[rng() % 3] : kind == 2 ? (BYTE)rng() : (BYTE)(i & 1 ? 0xFF : 0);
            }
        }
        Bytes got = Encode(line);
        ASSERT_LE(got.size(), n + 1);
        ASSERT_NE(got[0], 0x40);
        ExpectRoundTrip(line, got);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(PlsCompress, NoCode0x40AndCodesInTheirRanges)
{
    // Walk the codes of many encoded lines and check each is a form the
    // printer knows: 0x40 never, runs with at least one copy.
    std::mt19937 rng(99);
    for (int iteration = 0; iteration < 500; iteration++) {
        DWORD n = 1 + rng() % 700;
        Bytes line(n);
        for (DWORD i = 0; i < n; i++) {
            line[i] = (BYTE)(rng() % 5 == 0 ? rng() : (rng() % 3) * 0x55);
        }
        Bytes got = Encode(line);
        if (got[0] == 0x00) {
            continue;
        }
        size_t at = 1 + (got[0] - 0x80);
        while (at < got.size()) {
            BYTE c = got[at++];
            ASSERT_NE(c, 0x40);
            ASSERT_NE(c, 0x80);
            ASSERT_NE(c, 0xC0);
            at += c <= 0x3F ? c + 1u : c < 0x80 ? c - 0x3Fu : 1u;
        }
        ASSERT_EQ(at, got.size());
    }
}

TEST(PlsCompress, TableTakesTheSixteenMostFrequentTiesToTheSmallerValue)
{
    // 0x05 and 0x10 both occur 30 times, 0x11 29 times ... 0x23 11 times, in
    // rounds so that no two neighbours are equal.
    Bytes line;
    for (int round = 0; round < 30; round++) {
        line.push_back(0x05);
        for (int i = 0; i < 20; i++) {
            if (round < 30 - i) {
                line.push_back((BYTE)(0x10 + i));
            }
        }
    }
    Bytes got = Encode(line);
    ASSERT_EQ(got[0], 0x90);
    Bytes table(got.begin() + 1, got.begin() + 17);
    Bytes expected = {0x05, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E};
    EXPECT_EQ(table, expected);
    ExpectRoundTrip(line, got);
}

TEST(PlsCompress, LinesLongerThan65535Bytes)
{
    // Beyond the widest page line; counts of a value pass 16 bits.
    Bytes blank = Repeat(100000, 0);
    Bytes got = Encode(blank);
    EXPECT_EQ(got.size(), 1u + 24 * 4 + 2 + 2) << "24 pairs of 4096, 1696 = 26 x 64 + 32";
    ExpectRoundTrip(blank, got);
    std::mt19937 rng(5);
    Bytes mixed(70001);
    for (size_t i = 0; i < mixed.size(); i++) {
        mixed[i] = (i / 700) % 2 ? 0 : (BYTE)(rng() % 4 * 0x11);
    }
    got = Encode(mixed);
    EXPECT_LT(got.size(), mixed.size());
    ExpectRoundTrip(mixed, got);
}

TEST(PlsCompress, MissingPointersWriteNothing)
{
    BYTE out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    BYTE line[3] = {1, 1, 1};
    EXPECT_EQ(pls_CompressLine(NULL, out, 3), 0u);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(pls_CompressLine(line, NULL, 3), 0u);
    EXPECT_EQ(pls_CompressLine(NULL, out, 0), 1u) << "an empty line needs no bytes";
}

TEST(RstDecode, DamagedLinesAreRefused)
{
    BYTE line[8];
    struct Case {
        const char *name;
        Bytes encoded;
        DWORD lineLength;
    } cases[] = {
        {"raw line truncated", {0x00, 1, 2}, 3},
        {"header 0x01", {0x01, 0x83, 0x00}, 3},
        {"table of 17", {0x91, 0x83, 0x00}, 3},
        {"table truncated", {0x83, 1, 2}, 3},
        {"codes end early", {0x80, 0x82, 0x00}, 3},
        {"run past the line", {0x80, 0x89, 0x00}, 8},
        {"long run past the line", {0x80, 0xC1, 0x00}, 8},
        {"literal past the line", {0x80, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 8},
        {"literal truncated", {0x80, 0x03, 1, 2}, 4},
        {"code 0x40", {0x80, 0x40, 0x00}, 2},
        {"nibble index beyond the table", {0x81, 0x07, 0x41, 0x01, 0x00}, 4},
        {"nibble string without a table", {0x80, 0x41, 0x00, 0x00}, 4},
        {"run of no copies", {0x80, 0x80, 0x00, 0x83, 0x00}, 3},
        {"run byte missing", {0x80, 0x83}, 3},
        {"nothing at all", {}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rst_DecodeLine(c.encoded.data(), (DWORD)c.encoded.size(), line, c.lineLength), 0u);
    }
}

TEST(RstDecode, RandomBytesNeverPassTheirBuffers)
{
    // Exact-size heap buffers, so that any read or write past them is caught.
    std::mt19937 rng(77);
    for (int iteration = 0; iteration < 20000; iteration++) {
        DWORD srcLength = 1 + rng() % 40;
        DWORD lineLength = rng() % 300;
        std::vector<BYTE> src(srcLength);
        for (BYTE &b : src) {
            b = (BYTE)rng();
        }
        src[0] = (BYTE)(iteration % 3 == 0 ? 0x80 + rng() % 17 : src[0]);
        std::vector<BYTE> line(lineLength);
        DWORD used = rst_DecodeLine(src.data(), srcLength, line.data(), lineLength);
        ASSERT_LE(used, srcLength);
    }
}

TEST(RstDecode, LinesBackToBack)
{
    std::vector<Bytes> lines = {Repeat(100, 0), Repeat(100, 0xFF), Bytes(100, 0x3C)};
    for (int i = 0; i < 100; i++) {
        lines[2][i] = (BYTE)(i * 7);
    }
    Bytes stream;
    for (const Bytes &l : lines) {
        Bytes e = Encode(l);
        stream.insert(stream.end(), e.begin(), e.end());
    }
    Bytes bitmap(3 * 104, 0xCC);
    EXPECT_EQ(rst_DecodeLines(stream.data(), (DWORD)stream.size(), 100, 3, bitmap.data(), 104), stream.size());
    for (int r = 0; r < 3; r++) {
        EXPECT_EQ(Bytes(bitmap.begin() + r * 104, bitmap.begin() + r * 104 + 100), lines[r]);
        EXPECT_EQ(bitmap[r * 104 + 100], 0xCC) << "stride padding is left alone";
    }
    // One byte short: the last line cannot be read.
    EXPECT_EQ(rst_DecodeLines(stream.data(), (DWORD)stream.size() - 1, 100, 3, bitmap.data(), 104), 0u);
}

} // namespace
