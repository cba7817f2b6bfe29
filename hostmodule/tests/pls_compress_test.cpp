// Raster line encoder: golden lines, the output bound, and a round trip through
// the decoder of the tools over random and structured lines.
#include "pls_compress.h"
#include "rst.h"

#include <gtest/gtest.h>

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
