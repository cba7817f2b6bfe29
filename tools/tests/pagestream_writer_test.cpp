// Page-stream writer: golden bytes of a tiny page, every command and block form
// read back by a reader of the grammar written here, whole jobs split into PJL
// lines and records and their pages rebuilt, and the expected print order.
#include "psw.h"
#include "rst.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<BYTE> Bytes;

// Copies the bytes out, so they stay valid after psw_Free.
Bytes Of(const PswStream &s) { return Bytes(s.data, s.data + s.length); }

// One record of the byte code as the parser splits it.
struct Record {
    BYTE tag;
    Bytes value; // attribute value bytes, or a data block's data
    // Set for 0xA4 records and 0 for the others. The one-byte commands leave value empty as well.
    DWORD form;  // data block length form
};

// Splits byte code into records by the length of each tag; stops at a
// universal exit (answered in *end). Fails the test on a byte it cannot place.
std::vector<Record> Split(const Bytes &code, size_t at, size_t *end)
{
    // Attributes are laid out as the tag, one byte that is skipped here, then the value. A size of
    // 3 therefore means one value byte, 4 means two, and 6 means two words of two bytes.
    std::vector<Record> out;
    while (at < code.size()) {
        BYTE tag = code[at];
        Record r = {tag, {}, 0};
        if (tag == 0x1B) {
            // min keeps the nine-byte comparison inside the code when the stream is cut short.
            // Leaving the loop here makes *end point at the exit's first byte, where ReadStream
            // goes on.
            EXPECT_EQ(std::string(code.begin() + at, code.begin() + std::min(code.size(), at + 9)), PSW_UEL);
            break;
        }
        size_t size = 0;
        if (tag >= 0x41 && tag <= 0x54) {
            size = 1;
        } else if (tag == 0x81 || tag == 0x91 || tag == 0x92 || tag == 0x93 || tag == 0x94 || tag == 0x96 ||
                   tag == 0x9C) {
            size = 3;
            r.value.assign(code.begin() + at + 2, code.begin() + at + 3);
        } else if (tag == 0x82 || tag == 0x83 || tag == 0xB1) {
            size = 4;
            r.value.assign(code.begin() + at + 2, code.begin() + at + 4);
        } else if (tag == 0x95 || tag == 0x97) {
            size = 6;
            r.value.assign(code.begin() + at + 2, code.begin() + at + 6);
        } else if (tag == 0xA4) {
            // The low four bits choose how wide the length field is: form 1 has one byte, 2 and 3
            // have two, 4 and 5 have four. The header is three bytes plus that field. For A4 00 01
            // 02 F0 0F the header is 4, the length 2 and the whole record 6 bytes.
            r.form = code[at + 2] & 0x0F;
            DWORD length = 0;
            size_t header = 3;
            if (r.form == 1) {
                header = 4;
                length = code[at + 3];
            } else if (r.form == 2 || r.form == 3) {
                header = 5;
                length = code[at + 3] | code[at + 4] << 8;
            } else if (r.form == 4 || r.form == 5) {
                header = 7;
                // The cast matters for a top byte of 0x80 or more, which would not fit a signed
                // int once shifted by 24.
                length = code[at + 3] | code[at + 4] << 8 | code[at + 5] << 16 | (DWORD)code[at + 6] << 24;
            }
            // An unknown form leaves the length at 0 and so fails here too.
            EXPECT_NE(length, 0u) << "a length of 0 is read as 1";
            size = header + length;
            EXPECT_LE(at + size, code.size());
            r.value.assign(code.begin() + at + header, code.begin() + at + size);
        } else {
            ADD_FAILURE() << "byte " << (int)tag << " at " << at << " has no place in the byte code";
            // Without the break, size would stay 0 and the loop would never move past this byte.
            break;
        }
        out.push_back(r);
        at += size;
    }
    *end = at;
    return out;
}

// The page of a parsed job: attributes and the rebuilt bitmap.
struct ReadPage {
    // These values stand for a page whose stream leaves an attribute out. Compression 1 means raw
    // lines, so such a page is read without the decoder.
    BYTE orientation = 0, paper = 2, source = 0, compression = 1, unit = 0;
    WORD customWidth = 0, customHeight = 0;
    std::vector<Bytes> lines; // decoded raster lines of the page's width
};

// A job stream read back: PJL lines before and after the byte code, and pages.
struct ReadJob {
    std::vector<std::string> before, after;
    std::vector<ReadPage> pages;
    bool uelFirst = false, uelLast = false;
};

// Splits PJL text into lines (CR LF) from at up to the end or an ESC that
// is not the first byte of a line.
std::vector<std::string> PjlLines(const Bytes &s, size_t *at, bool stopAtEnter)
{
    std::vector<std::string> lines;
    while (*at < s.size()) {
        // A universal exit at the start of a line ends the PJL text; at is left on it for the
        // caller to check or skip.
        if (s.size() - *at >= 9 && std::string(s.begin() + *at, s.begin() + *at + 9) == PSW_UEL) {
            break;
        }
        size_t lf = *at;
        while (lf < s.size() && s[lf] != '\n') {
            lf++;
        }
        EXPECT_LT(lf, s.size()) << "PJL line without its line feed";
        EXPECT_EQ(s[lf - 1], '\r');
        // Leaves out the CR as well as the LF, so lines compare as plain text.
        lines.emplace_back(s.begin() + *at, s.begin() + lf - 1);
        *at = lf + 1;
        // The bytes after this line are byte code. Reading on would search binary data for line
        // feeds. The closing PJL part has no such line, so it is read with stopAtEnter false.
        if (stopAtEnter && lines.back() == "@PJL ENTER LANGUAGE=KRDL") {
            break;
        }
    }
    return lines;
}

// Takes a whole job apart in stream order: exit, PJL lines, byte code, exit, PJL lines, exit. The
// records are then replayed with page and bytes as the running state, so each attribute and raster
// line goes to the page begun last.
ReadJob ReadStream(const Bytes &s)
{
    ReadJob job;
    size_t at = 0;
    job.uelFirst = s.size() >= 9 && std::string(s.begin(), s.begin() + 9) == PSW_UEL;
    at = job.uelFirst ? 9 : 0;
    job.before = PjlLines(s, &at, true);
    size_t end = 0;
    // Split stops at the exit behind the byte code, and the nine bytes of that exit are skipped
    // before the closing lines are read.
    std::vector<Record> records = Split(s, at, &end);
    EXPECT_TRUE(end + 9 <= s.size());
    at = end + 9;
    job.after = PjlLines(s, &at, false);
    // The last exit must also be the end of the stream, so trailing bytes make this false.
    job.uelLast = at + 9 == s.size() && std::string(s.begin() + at, s.end()) == PSW_UEL;

    // Set again at every begin-page, because growing the vector may move the pages and leave an
    // older pointer dangling.
    ReadPage *page = nullptr;
    DWORD bytes = 0;
    for (const Record &r : records) {
        switch (r.tag) {
        case 0x43:
            job.pages.emplace_back();
            page = &job.pages.back();
            break;
        case 0x91: page->orientation = r.value[0]; break;
        case 0x92: page->source = r.value[0]; break;
        case 0x94: page->paper = r.value[0]; break;
        case 0x96: page->unit = r.value[0]; break;
        case 0x9C: page->compression = r.value[0]; break;
        case 0x95:
            // Both words come low byte first: 02 01 is 0x0102.
            page->customWidth = (WORD)(r.value[0] | r.value[1] << 8);
            page->customHeight = (WORD)(r.value[2] | r.value[3] << 8);
            break;
        // The page size can be worked out here because the attributes come before the data
        // section. bytes is the width rounded up to whole bytes: 4992 dots give 4991 / 8 + 1 =
        // 624. It then holds for each line of this page.
        case 0x51: {
            PswPage p = {};
            p.paper = page->paper;
            p.orientation = page->orientation;
            p.customWidth = page->customWidth;
            p.customHeight = page->customHeight;
            p.customUnit = page->unit;
            WORD w = 0, h = 0;
            EXPECT_TRUE(psw_PageSize(&p, nullptr, &w, &h));
            bytes = (w - 1u) / 8u + 1u;
            break;
        }
        case 0xA4: {
            // Starts out white, so a block shorter than the page's width is filled up on the
            // right.
            Bytes line(bytes, 0);
            if (page->compression == 3) {
                // The decoder must use up the whole block; bytes left over would mean that the
                // line was longer than the page or wrongly encoded.
                EXPECT_EQ(rst_DecodeLine(r.value.data(), (DWORD)r.value.size(), line.data(), bytes), r.value.size());
            } else {
                std::copy(r.value.begin(), r.value.begin() + std::min<size_t>(bytes, r.value.size()), line.begin());
            }
            page->lines.push_back(line);
            break;
        }
        case 0xB1:
            // One record stands for a run of white lines, its count again low byte first.
            for (int i = 0; i < (r.value[0] | r.value[1] << 8); i++) {
                page->lines.push_back(Bytes(bytes, 0));
            }
            break;
        // The remaining commands only open or close sections, and job attributes do not change how
        // a page is rebuilt.
        default:
            break;
        }
    }
    return job;
}

TEST(PageStreamWriter, TinyPageGoldenBytes)
{
    // A4 portrait (paper 2 maps to code 5 only in landscape; 5 is portrait A4,
    // here paper 5 portrait = code 2), raw lines of 2 bytes: one black line,
    // three blank lines.
    PswStream s;
    psw_Init(&s);
    BYTE line[2] = {0xF0, 0x0F};
    BYTE bitmap[8] = {0xF0, 0x0F, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(psw_BeginJob(&s));
    ASSERT_TRUE(psw_JobAttribute(&s, PSW_ATTR_STRICT, 1));
    ASSERT_TRUE(psw_BeginPage(&s));
    ASSERT_TRUE(psw_PageAttribute(&s, PSW_ATTR_ORIENTATION, 0));
    ASSERT_TRUE(psw_PageAttribute(&s, PSW_ATTR_PAPER, 5));
    ASSERT_TRUE(psw_PageAttribute2(&s, PSW_ATTR_CUSTOM_SIZE, 0x0102, 0x0304));
    ASSERT_TRUE(psw_PageAttribute(&s, PSW_ATTR_COMPRESSION, 1));
    // No psw_BeginData or psw_EndData is called here: the raster call opens and closes the section
    // itself. It also writes 0x52 before data blocks and 0x54 before blank runs, so the three zero
    // rows become a single 0xB1 record.
    ASSERT_TRUE(psw_WriteRaster(&s, bitmap, 2, 2, 4, PSW_COMPRESSION_RAW));
    ASSERT_TRUE(psw_EndPage(&s));
    // The second page starts with no attributes carried over in the bytes; just the compression
    // set below is written for it.
    ASSERT_TRUE(psw_BeginPage(&s));
    ASSERT_TRUE(psw_PageAttribute(&s, PSW_ATTR_COMPRESSION, 3));
    ASSERT_TRUE(psw_WriteRaster(&s, line, 2, 2, 1, PSW_COMPRESSION_ENCODED));
    ASSERT_TRUE(psw_EndPage(&s));
    ASSERT_TRUE(psw_EndJob(&s));
    Bytes expected = {
        0x41,                   // begin job
        0x81, 0x00, 0x01,       // strict
        0x43,                   // begin page
        0x91, 0x00, 0x00,       // portrait
        0x94, 0x00, 0x05,       // paper 5
        0x95, 0x00, 0x02, 0x01, 0x04, 0x03, // custom size, little-endian
        0x9C, 0x00, 0x01,       // raw lines
        0x51,                   // begin data
        0x52,                   // data blocks
        0xA4, 0x00, 0x01, 0x02, 0xF0, 0x0F, // one line, 1-byte length form
        0x54,                   // blank lines
        0xB1, 0x00, 0x03, 0x00, // three
        0x53,                   // end data
        0x44,                   // end page
        0x43, 0x9C, 0x00, 0x03, 0x51, 0x52,
        0xA4, 0x00, 0x01, 0x03, 0x00, 0xF0, 0x0F, // an encoded line: raw form of 2 bytes
        0x53, 0x44,
        0x42, // end job
    };
    EXPECT_EQ(Of(s), expected);
    EXPECT_FALSE(s.failed);
    psw_Free(&s);
}

// The lengths lie on both sides of each change of form: 255 is the last to fit one byte, 65535 the
// last to fit two.
TEST(PageStreamWriter, DataBlockLengthForms)
{
    struct Case {
        DWORD length;
        BYTE form;
        size_t header;
    } cases[] = {{1, 1, 4}, {255, 1, 4}, {256, 2, 5}, {65535, 2, 5}, {65536, 4, 7}, {70000, 4, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        PswStream s;
        psw_Init(&s);
        Bytes data(c.length);
        for (DWORD i = 0; i < c.length; i++) {
            // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a block
            // read one byte off would not match.
            data[i] = (BYTE)(i * 31 + 7);
        }
        psw_BeginJob(&s);
        psw_BeginPage(&s);
        psw_BeginData(&s);
        ASSERT_TRUE(psw_DataBlock(&s, data.data(), c.length));
        ASSERT_TRUE(psw_EndData(&s));
        Bytes got = Of(s);
        // Four command bytes come first (41 43 51 52), then the block's header and data, then one
        // byte for end data. For 256 bytes that is 4 + 5 + 256 + 1 = 266.
        ASSERT_EQ(got.size(), 4 + c.header + c.length + 1);
        EXPECT_EQ(got[4], 0xA4);
        EXPECT_EQ(got[6], c.form);
        size_t end = 0;
        std::vector<Record> records = Split(got, 0, &end);
        // Begin job, begin page, begin data, data blocks, the block itself and end data; the block
        // is therefore record 4.
        ASSERT_EQ(records.size(), 6u);
        EXPECT_EQ(records[4].value, data);
        psw_Free(&s);
    }
}

TEST(PageStreamWriter, BlankLineCountsSplitAt65535)
{
    PswStream s;
    psw_Init(&s);
    psw_BeginJob(&s);
    psw_BeginPage(&s);
    psw_BeginData(&s);
    // The count is 131075, which a 16-bit field cannot hold, so it goes out as 65535, 65535 and 5
    // behind a single 0x54.
    ASSERT_TRUE(psw_BlankLines(&s, 65535u * 2 + 5));
    // Zero lines succeed and add no bytes.
    ASSERT_TRUE(psw_BlankLines(&s, 0));
    Bytes got = Of(s);
    Bytes expected = {0x41, 0x43, 0x51, 0x54, 0xB1, 0, 0xFF, 0xFF, 0xB1, 0, 0xFF, 0xFF, 0xB1, 0, 5, 0};
    EXPECT_EQ(got, expected);
    psw_Free(&s);
}

TEST(PageStreamWriter, CommandsOutOfPlaceAreRefused)
{
    BYTE b = 1;
    struct Case {
        const char *name;
        // The steps build on each other: 3 also opens the job and the page, and 4 closes the data
        // section that 3 opened.
        int setup; // 0 nothing, 1 job, 2 page, 3 data, 4 page after an attribute's data
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        BOOL (*call)(PswStream *);
    } cases[] = {
        {"end job outside a job", 0, [](PswStream *s) { return psw_EndJob(s); }},
        {"begin page outside a job", 0, [](PswStream *s) { return psw_BeginPage(s); }},
        {"second begin job", 1, [](PswStream *s) { return psw_BeginJob(s); }},
        {"end job inside a page", 2, [](PswStream *s) { return psw_EndJob(s); }},
        {"page attribute in a job", 1, [](PswStream *s) { return psw_PageAttribute(s, PSW_ATTR_ORIENTATION, 1); }},
        {"job attribute in a page", 2, [](PswStream *s) { return psw_JobAttribute(s, PSW_ATTR_STRICT, 1); }},
        {"page attribute in a data section", 3, [](PswStream *s) { return psw_PageAttribute(s, PSW_ATTR_PAPER, 5); }},
        {"page attribute after the data section", 4, [](PswStream *s) { return psw_PageAttribute(s, PSW_ATTR_PAPER, 5); }},
        {"two-word tag as one byte", 2, [](PswStream *s) { return psw_PageAttribute(s, PSW_ATTR_CUSTOM_SIZE, 5); }},
        {"one-byte tag as two words", 2, [](PswStream *s) { return psw_PageAttribute2(s, PSW_ATTR_PAPER, 1, 2); }},
        {"data block outside data", 2, [](PswStream *s) { BYTE d = 1; return psw_DataBlock(s, &d, 1); }},
        {"data block of length 0", 3, [](PswStream *s) { BYTE d = 1; return psw_DataBlock(s, &d, 0); }},
        {"blank lines outside data", 2, [](PswStream *s) { return psw_BlankLines(s, 3); }},
        {"end page inside data", 3, [](PswStream *s) { return psw_EndPage(s); }},
    };
    (void)b;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PswStream s;
        psw_Init(&s);
        if (c.setup >= 1) psw_BeginJob(&s);
        if (c.setup >= 2) psw_BeginPage(&s);
        if (c.setup >= 3) psw_BeginData(&s);
        if (c.setup == 4) psw_EndData(&s);
        // Makes sure the preparing calls were legal, so that the failure seen next comes from the
        // tested call alone.
        ASSERT_FALSE(s.failed);
        DWORD before = s.length;
        EXPECT_FALSE(c.call(&s));
        EXPECT_TRUE(s.failed);
        EXPECT_EQ(s.length, before) << "nothing written";
        // With setup 1 an end job would normally be in place here; its refusal shows that one
        // error blocks what follows.
        EXPECT_FALSE(psw_EndJob(&s)) << "a failed stream stays failed";
        psw_Free(&s);
    }
}

// A page bitmap of width x height dots with text-like and blank stretches.
struct TestBitmap {
    // stride is the distance between rows in bytes and is larger than the width needs, so code
    // that confuses the two reads wrong rows.
    DWORD width, height, stride;
    Bytes bits;
};
// Three padding bytes end each row: 700 dots take 88 bytes and a stride of 91. The generator's
// sequence is fixed by the C++ standard, so a seed gives the same bitmap on every platform.
TestBitmap MakeBitmap(DWORD width, DWORD height, unsigned seed)
{
    TestBitmap b = {width, height, (width + 7) / 8 + 3, {}};
    b.bits.assign((size_t)b.stride * height, 0);
    std::mt19937 rng(seed);
    for (DWORD r = 0; r < height; r++) {
        // Of every seven rows the first three stay blank and four carry ink, so the writer has to
        // switch between data blocks and blank runs many times.
        if (r % 7 < 3) {
            continue; // blank rows between text lines
        }
        for (DWORD i = 0; i < (width + 7) / 8; i++) {
            b.bits[(size_t)r * b.stride + i] = rng() % 3 == 0 ? (BYTE)rng() : 0;
        }
        // Marks the first padding byte. Were it taken for dots, the line read back would differ
        // from the expected bitmap.
        b.bits[(size_t)r * b.stride + (width + 7) / 8] = 0xEE; // stride padding is never written
    }
    return b;
}

// Compares two independent results: the stream taken apart by ReadStream, and the pages that
// psw_ExpectedPages and psw_ExpectedBitmap foretell from the same job. The four pages cover raw
// and encoded lines, a custom size, and bitmaps both smaller and wider than the paper.
TEST(PageStreamWriter, WholeJobReadsBackLineByLine)
{
    TestBitmap small = MakeBitmap(700, 90, 1);   // narrower and shorter than the paper
    TestBitmap wide = MakeBitmap(7300, 40, 2);   // wider than A4: cut to the page
    PswPage pages[] = {
        {5, 1, 0, PSW_COMPRESSION_RAW, 0, 0, 0, {}, small.width, small.height, small.stride, small.bits.data()},
        {5, 2, 0, PSW_COMPRESSION_ENCODED, 0, 0, 0, {}, small.width, small.height, small.stride, small.bits.data()},
        {255, 0, 1, PSW_COMPRESSION_ENCODED, 1000, 500, 2, {}, wide.width, wide.height, wide.stride, wide.bits.data()},
        {2, 0, 1, PSW_COMPRESSION_RAW, 0, 0, 0, {}, wide.width, wide.height, wide.stride, wide.bits.data()},
    };
    const char *extra[] = {"@PJL SET RESOLUTION=600"};
    PswJob job = {"report \"q\"", 3, 1, FALSE, PSW_MEDIA_PAPER, PSW_SLIP_OFF, {}, extra, 1, pages, 4};
    PswStream s;
    psw_Init(&s);
    EXPECT_FALSE(psw_WriteJob(&s, &job)) << "a name with quotes cannot stand in the JOB line";
    // The stream is used again below without another psw_Init, so the test counts on psw_Free
    // clearing the failure and leaving an empty stream.
    psw_Free(&s);
    job.name = "report";
    ASSERT_TRUE(psw_WriteJob(&s, &job));
    ReadJob read = ReadStream(Of(s));
    EXPECT_TRUE(read.uelFirst);
    EXPECT_TRUE(read.uelLast);
    std::vector<std::string> before = {"@PJL JOB NAME=\"report\" MODE=PRINTER", "@PJL SET COPIES=3", "@PJL SET QTY=1",
                                       "@PJL SET DUPLEX=OFF", "@PJL SET MEDIATYPE=PAPER", "@PJL SET SLIPSHEET=OFF",
                                       "@PJL SET RESOLUTION=600", "@PJL ENTER LANGUAGE=KRDL"};
    EXPECT_EQ(read.before, before);
    EXPECT_EQ(read.after, std::vector<std::string>{"@PJL EOJ NAME=\"report\""});
    ASSERT_EQ(read.pages.size(), 4u);

    // Room for more entries than expected, so a surplus would show in the count.
    std::vector<PswPrinted> printed(8);
    ASSERT_EQ(psw_ExpectedPages(&job, printed.data(), 8), 4u);
    for (int p = 0; p < 4; p++) {
        SCOPED_TRACE(p);
        const PswPrinted &e = printed[p];
        EXPECT_EQ(e.page, p);
        // The three copies are one entry with a count, not three entries, which is why four pages
        // give four entries.
        EXPECT_EQ(e.copies, 3);
        DWORD bytes = (e.width - 1u) / 8u + 1u;
        Bytes want((size_t)bytes * e.height);
        ASSERT_TRUE(psw_ExpectedBitmap(&job, &e, want.data(), bytes));
        // The stream carries the bitmap's rows; the page end pads the rest.
        const ReadPage &got = read.pages[p];
        EXPECT_EQ(got.source, pages[p].source);
        EXPECT_EQ(got.compression, pages[p].compression);
        // A bitmap of 90 rows yields fewer lines than the page is high. The missing ones count as
        // white below, but more lines than the page holds would be an error.
        ASSERT_LE(got.lines.size(), e.height);
        for (size_t r = 0; r < e.height; r++) {
            Bytes row(want.begin() + r * bytes, want.begin() + (r + 1) * bytes);
            Bytes have = r < got.lines.size() ? got.lines[r] : Bytes(bytes, 0);
            ASSERT_EQ(have, row) << "row " << r;
        }
    }
    psw_Free(&s);
}

// The custom sizes fit 600 dots an inch rounded up to a multiple of 64: 11 inches is 6600 and
// becomes 6656, while 8 inches is 4800 already. 200 inches would be 120000 dots, beyond the 65535
// of a WORD, and is refused.
TEST(PageStreamWriter, PageSizes)
{
    struct Case {
        const char *name;
        BYTE paper, orientation, unit;
        WORD cw, ch;
        BOOL ok;
        BYTE code;
        WORD width, height;
        // Equal dots do not mean an equal class: the same custom sheet has class 1 when given in
        // tenths of a millimetre and class 0 in whole millimetres.
        DWORD duplexClass;
    } cases[] = {
        {"identifier 0 portrait has no code: default 5", 0, 0, 0, 0, 0, TRUE, 5, 7040, 4992, 2},
        {"identifier 0 landscape", 0, 1, 0, 0, 0, TRUE, 28, 6656, 5120, 2},
        {"identifier 5 portrait", 5, 0, 0, 0, 0, TRUE, 2, 7040, 9984, 1},
        {"unknown identifier keeps 2: landscape 5", 77, 1, 0, 0, 0, TRUE, 5, 7040, 4992, 2},
        {"custom 210 x 297 mm in 0.1 mm", 255, 0, 2, 2100, 2970, TRUE, 49, 4992, 7040, 1},
        {"custom in mm", 255, 0, 1, 210, 297, TRUE, 49, 4992, 7040, 0},
        {"custom 8.5 x 11 in landscape swaps", 255, 1, 0, 8, 11, TRUE, 49, 6656, 4800, 0},
        {"custom zero width", 255, 0, 1, 0, 297, FALSE, 49, 0, 0, 0},
        {"custom beyond 16 bits", 255, 0, 0, 200, 11, FALSE, 49, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PswPage p = {};
        p.paper = c.paper;
        p.orientation = c.orientation;
        p.customUnit = c.unit;
        p.customWidth = c.cw;
        p.customHeight = c.ch;
        BYTE code = 0;
        WORD w = 0, h = 0;
        EXPECT_EQ(psw_PageSize(&p, &code, &w, &h), c.ok);
        // Checked for refused sizes too. They expect 49 although code starts at 0, so psw_PageSize
        // has to set the code before it refuses the custom size.
        EXPECT_EQ(code, c.code);
        if (c.ok) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
            EXPECT_EQ(psw_DuplexClass(&p), c.duplexClass);
        }
    }
}

TEST(PageStreamWriter, ExpectedPrintOrder)
{
    BYTE bits[1] = {0x80};
    // The pages made here all point at the same bits array, which must outlive them; the print
    // order does not depend on the dots.
    auto page = [&](BYTE paper, BYTE source) {
        PswPage p = {};
        p.paper = paper;
        p.source = source;
        p.compression = 1;
        p.width = 8;
        p.height = 1;
        p.stride = 1;
        p.bitmap = bits;
        return p;
    };
    // Paper 5 portrait is code 2 (class 1); 15 landscape is code 9 (class 2); 14 is code 13 (class 0).
    PswPage p1[] = {page(5, 1)};
    PswPage four[] = {page(5, 1), page(5, 2), page(5, 0), page(5, 1)};
    PswPage three2[] = {page(5, 0), page(5, 0), page(5, 0)};
    PswPage class2[4];
    for (PswPage &p : class2) {
        p = page(15, 0);
        p.orientation = 1;
    }
    // The class-0 page breaks up the pairing. Page 0 is already waiting for a partner and comes
    // out alone, page 1 follows alone, and just pages 3 and 2 form a sheet.
    PswPage mixed[] = {page(5, 0), page(14, 0), page(5, 0), page(5, 0)};
    struct Slot {
        // Index into the job's pages from 0, or PSW_PAGE_BLANK for an inserted sheet. The case
        // names count pages from 1, so "2, 1, 3" reads 1, 0, 2 in the table.
        INT page;
        // copies is a byte, so 600 copies take entries of 255, 255 and 90, and 999 takes 255 three
        // times and then 234. side is the place within a duplex group in printing order, 0 for a
        // page printed alone. source is not the page's own number: in the QTY 3 case 1 comes out
        // as 0, 2 as 1 and 0 as 255, and the later half of a duplex group has 64.
        BYTE copies, source, side;
    };
    struct Case {
        const char *name;
        PswJob job;
        std::vector<Slot> expected;
    } cases[] = {
        {"COPIES 600: 255, 255, 90", {nullptr, 600, 1, FALSE, 0, 0, {}, nullptr, 0, p1, 1},
         {{0, 255, 0, 0}, {0, 255, 0, 0}, {0, 90, 0, 0}}},
        {"COPIES 2000 is limited to 999", {nullptr, 2000, 1, FALSE, 0, 0, {}, nullptr, 0, p1, 1},
         {{0, 255, 0, 0}, {0, 255, 0, 0}, {0, 255, 0, 0}, {0, 234, 0, 0}}},
        {"QTY 3 with four pages: three passes", {nullptr, 1, 3, FALSE, 0, 0, {}, nullptr, 0, four, 4},
         {{0, 1, 0, 0}, {1, 1, 1, 0}, {2, 1, 255, 0}, {3, 1, 0, 0},
          {0, 1, 0, 0}, {1, 1, 1, 0}, {2, 1, 255, 0}, {3, 1, 0, 0},
          {0, 1, 0, 0}, {1, 1, 1, 0}, {2, 1, 255, 0}, {3, 1, 0, 0}}},
        {"COPIES and QTY both above 1: QTY wins", {nullptr, 4, 2, FALSE, 0, 0, {}, nullptr, 0, p1, 1},
         {{0, 1, 0, 0}, {0, 1, 0, 0}}},
        {"SLIPSHEET BLANK: a blank page from source 1 after each", {nullptr, 1, 1, FALSE, 2, PSW_SLIP_BLANK, {}, nullptr, 0, four, 2},
         {{0, 1, 0, 0}, {PSW_PAGE_BLANK, 1, 1, 0}, {1, 1, 0, 0}, {PSW_PAGE_BLANK, 1, 1, 0}}},
        {"SLIPSHEET COPY with COPIES 2: pairs again", {nullptr, 2, 1, FALSE, 2, PSW_SLIP_COPY, {}, nullptr, 0, p1, 1},
         {{0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 0, 0}, {0, 1, 1, 0}}},
        {"duplex, three class-1 pages: 2, 1, 3", {nullptr, 1, 1, TRUE, 0, 0, {}, nullptr, 0, three2, 3},
         {{1, 1, 255, 1}, {0, 1, 64, 2}, {2, 1, 255, 0}}},
        {"duplex, four class-2 pages: 2, 4, 1, 3", {nullptr, 1, 1, TRUE, 0, 0, {}, nullptr, 0, class2, 4},
         {{1, 1, 255, 1}, {3, 1, 255, 2}, {0, 1, 64, 3}, {2, 1, 64, 4}}},
        {"duplex, a class-0 page between: alone, sheet", {nullptr, 1, 1, TRUE, 0, 0, {}, nullptr, 0, mixed, 4},
         {{0, 1, 255, 0}, {1, 1, 255, 0}, {3, 1, 255, 1}, {2, 1, 64, 2}}},
        {"duplex with QTY 2: each pass alike", {nullptr, 1, 2, TRUE, 0, 0, {}, nullptr, 0, three2, 3},
         {{1, 1, 255, 1}, {0, 1, 64, 2}, {2, 1, 255, 0}, {1, 1, 255, 1}, {0, 1, 64, 2}, {2, 1, 255, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PswPrinted> got(32);
        DWORD n = psw_ExpectedPages(&c.job, got.data(), (DWORD)got.size());
        // Stops the case on a wrong count, because the loop below indexes the expected list with
        // it.
        ASSERT_EQ(n, c.expected.size());
        for (DWORD i = 0; i < n; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].page, c.expected[i].page);
            EXPECT_EQ(got[i].copies, c.expected[i].copies);
            EXPECT_EQ(got[i].source, c.expected[i].source);
            EXPECT_EQ(got[i].side, c.expected[i].side);
        }
    }
    // A list too small answers the count and fills what fits.
    PswJob job = {nullptr, 1, 3, FALSE, 0, 0, {}, nullptr, 0, four, 4};
    PswPrinted two[2];
    // Three passes of four pages make 12, though the list holds two. The full count lets a caller
    // see how much room it needs.
    EXPECT_EQ(psw_ExpectedPages(&job, two, 2), 12u);
    EXPECT_EQ(psw_ExpectedPages(&job, nullptr, 0), 12u);
    // Duplex copies are not modelled.
    job.duplex = TRUE;
    job.copies = 2;
    // Back to 1 because QTY takes precedence when both are above 1, and then the copies would not
    // be what is tested.
    job.qty = 1;
    EXPECT_EQ(psw_ExpectedPages(&job, two, 2), 0u);
}

} // namespace
