// The recorders' bytes in channel mode 2, each form against its golden byte
// string written by hand, and the recorders' refusals.
#include "dl_testing.h"

#include <functional>

namespace {

using dltest::Hex;
using dltest::HexOf;

// Records into the page store and compares the stored bytes with hex strings, so a change in field
// order, width or byte order shows up at once. The large test sends its whole table into one page
// and then cuts the stored stretch into pieces by the lengths of the expected strings; order in
// the table therefore matters, and a refused recorder still counts with the bytes it wrote before
// failing. The smaller tests cover the start of a page, a failure late in a record and the closed
// channel. The pattern background lives in the session and is shared by the recorders that follow
// its setting.
class DlRecordBytes : public dltest::StoreFixture {};

// A table entry. The result defaults to 0, so that only the refusals need to name theirs.
struct GoldenCase {
    const char *name;
    std::function<INT(OutputChannel *)> record;
    const char *bytes;  // hex
    INT result = 0;
};

// Multi-byte fields come out with the high byte first: 300 is 012c and 1.0 is 3f800000.
// Sixteen-bit forms keep the low half of the argument without a range check, so 0x12345 is written
// as 2345 and -2 as fffe.
TEST_F(DlRecordBytes, EveryFormWritesItsGoldenBytes)
{
    static const FLOAT axis[6] = {1.0f, 0.0f, 0.0f, -1.0f, 2.5f, 0.5f};
    static const WORD dashes[3] = {1, 2, 3};
    static const FLOAT realDashes[2] = {2.5f, 0.5f};
    // Rows of 10 dots take 2 bytes, so 3 rows use the six bytes; the 8 x 1 case uses just the
    // first.
    static const BYTE mask[6] = {0xA1, 0xA2, 0xB1, 0xB2, 0xC1, 0xC2};
    static const BYTE raster[3] = {9, 8, 7};
    static const INT linePoints[4] = {1, -1, 300, 2};
    // Fixed-point values with 4 fraction bits: 0x50 / 16 = 5.0 and 0x28 / 16 = 2.5, the floats
    // 40a00000 and 40200000 in the expected bytes.
    static const INT fixedPoints[2] = {0x50, 0x28};
    static const INT curve[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    // The four bytes at offset 4 are the record's whole length, 12 with its 8-byte head. The
    // record is copied as it stands, so this length stays little-endian inside a big-endian
    // command.
    static const BYTE glyph[12] = {1, 0, 0, 0, 12, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF};
    static const BYTE palette[6] = {1, 2, 3, 4, 5, 6};
    // The same kind of head with a length of 11: 8 bytes of head and the 3 letters of the payload.
    static const BYTE jobBlock[11] = {11, 0, 0, 0, 3, 0, 0, 0, 'J', 'O', 'B'};
    const GoldenCase cases[] = {
        {"axis as six floats", [](OutputChannel *c) { return dl_RecordSetAxis(c, axis); },
         "41 61 3f800000 00000000 00000000 bf800000 40200000 3f000000"},
        {"init clip", dl_RecordInitClip, "41 52"},
        {"rectangle clip, low 16 bits", [](OutputChannel *c) { return dl_RecordRectClip(c, 1, -2, 0x12345, 4); },
         "41 42 0001 fffe 2345 0004"},
        {"float rectangle clip", [](OutputChannel *c) { return dl_RecordRectClipReal(c, 1.0f, 2.5f, 40000.0f, 0.5f); },
         "41 62 3f800000 40200000 471c4000 3f000000"},
        {"clip path", dl_RecordClipPath, "41 43"},
        {"init path", dl_RecordInitPath, "42 41"},
        {"close path", dl_RecordClosePath, "42 43"},
        {"draw path", dl_RecordDrawPath, "42 44"},
        {"line width", [](OutputChannel *c) { return dl_RecordLineWidth(c, 3); }, "41 44 0003"},
        {"float line width", [](OutputChannel *c) { return dl_RecordLineWidthReal(c, 2.5f); }, "41 64 40200000"},
        {"line cap", [](OutputChannel *c) { return dl_RecordLineCap(c, 2); }, "41 45 02"},
        {"line join", [](OutputChannel *c) { return dl_RecordLineJoin(c, 1); }, "41 46 01"},
        {"miter limit", [](OutputChannel *c) { return dl_RecordMiterLimit(c, 10); }, "41 47 0a"},
        {"float miter limit", [](OutputChannel *c) { return dl_RecordMiterLimitReal(c, 200.0f); }, "41 67 43480000"},
        {"named line type has one byte", [](OutputChannel *c) { return dl_RecordLineType(c, 2, 7, 3, dashes); },
         "41 48 02"},
        {"custom dash: offset, count, three dashes",
         [](OutputChannel *c) { return dl_RecordLineType(c, 6, 5, 3, dashes); }, "41 48 06 0005 03 0001 0002 0003"},
        {"float custom dash", [](OutputChannel *c) { return dl_RecordLineTypeReal(c, 6, 1.0f, 2, realDashes); },
         "41 68 06 3f800000 02 40200000 3f000000"},
        {"float named line type", [](OutputChannel *c) { return dl_RecordLineTypeReal(c, 1, 1.0f, 2, realDashes); },
         "41 68 01"},
        {"adjust stroke", [](OutputChannel *c) { return dl_RecordAdjustStroke(c, 1); }, "41 49 01"},
        {"fill mode", [](OutputChannel *c) { return dl_RecordFillMode(c, 2); }, "41 4a 02"},
        {"draw mode", [](OutputChannel *c) { return dl_RecordDrawMode(c, 2); }, "41 4b 02"},
        {"rop mode", [](OutputChannel *c) { return dl_RecordRopMode(c, 3, 0xAACC); }, "41 4c 03 0000aacc"},
        {"grey solid colour is one byte", [](OutputChannel *c) { return dl_RecordSolidColor(c, 2, 3, 0x808080); },
         "41 4d 02 03 80"},
        {"RGB solid colour is three bytes", [](OutputChannel *c) { return dl_RecordSolidColor(c, 1, 4, 0x123456); },
         "41 4d 01 04 12 34 56"},
        {"solid colour of kind 5 fails after its kind",
         [](OutputChannel *c) { return dl_RecordSolidColor(c, 1, 5, 0x123456); }, "41 4d 01 05", -1},
        {"hatch with the session's background",
         [](OutputChannel *c) { return dl_RecordHatchPattern(c, -1, 2, 2, 4, 0x35, 0x0A0B0C); },
         "41 4e ffff 0002 02 04 0a0b0c 35 02 03 77"},
        {"float hatch", [](OutputChannel *c) { return dl_RecordHatchPatternReal(c, 2.5f, 1.0f, 1, 3, 1, 0x404040); },
         "41 6e 40200000 3f800000 01 03 40 01 02 03 77"},
        {"mask pattern 10 x 3 carries 6 bytes",
         [](OutputChannel *c) { return dl_RecordMaskPattern(c, 3, 4, 2, 3, 0x202020, 10, 3, mask); },
         "41 4f 0003 0004 02 03 20 01 000a 0003 a1a2b1b2c1c2 02 03 77"},
        {"float mask pattern",
         [](OutputChannel *c) { return dl_RecordMaskPatternReal(c, 0.5f, 1.0f, 2, 4, 0x010203, 8, 1, mask); },
         "41 6f 3f000000 3f800000 02 04 010203 01 0008 0001 a1 02 03 77"},
        {"raster pattern", [](OutputChannel *c) { return dl_RecordRasterPattern(c, 1, 2, 2, 4, 8, 1, 1, 1, 3, raster); },
         "41 50 0001 0002 02 04 08 0001 0001 01 00000003 090807"},
        {"move point, low 16 bits", [](OutputChannel *c) { return dl_RecordMovePoint(c, 5, -2); }, "42 42 0005 fffe"},
        {"float move point", [](OutputChannel *c) { return dl_RecordMovePointReal(c, 5.0625f, 2.5f); },
         "42 62 40a20000 40200000"},
        {"line path", [](OutputChannel *c) { return dl_RecordLinePath(c, 2, linePoints); },
         "42 50 0002 0001 ffff 012c 0002"},
        {"float line path from 28.4", [](OutputChannel *c) { return dl_RecordLinePathReal(c, 1, fixedPoints); },
         "42 70 0001 40a00000 40200000"},
        {"bezier from 28.4 as floats", [](OutputChannel *c) { return dl_RecordBezierPath(c, 1, curve); },
         "42 75 0001 3f800000 40000000 40400000 40800000 40a00000 40c00000"},
        {"ellipse", [](OutputChannel *c) { return dl_RecordEllipse(c, 1.0f, 2.5f, 0.5f, 3.0f, 0.0f, 100.0f); },
         "43 63 3f800000 40200000 3f000000 40400000 00000000 42c80000"},
        {"rectangle", [](OutputChannel *c) { return dl_RecordRectangle(c, 1, 2, 300, -1); },
         "43 47 0001 0002 012c ffff"},
        {"float rectangle", [](OutputChannel *c) { return dl_RecordRectangleReal(c, 1.0f, 2.5f, 40000.0f, 0.5f); },
         "43 67 3f800000 40200000 471c4000 3f000000"},
        {"glyph: position, id, the record for its own length",
         [](OutputChannel *c) {
             return dl_RecordDataFont(c, 1.0f, 2.5f, 7, reinterpret_cast<const GlyphRecordHead *>(glyph));
         },
         "44 45 3f800000 40200000 00000007 010000000c000000deadbeef"},
        {"glyph at a 16-bit position has id 0",
         [](OutputChannel *c) {
             // The 16-bit position is widened to floats, 3 to 40400000 and -1 to bf800000, so both
             // ways of recording a glyph share the opcode 44 45.
             DlGlyphAt at = {3, -1};
             return dl_RecordDataFontAt(c, &at, reinterpret_cast<const GlyphRecordHead *>(glyph));
         },
         "44 45 40400000 bf800000 00000000 010000000c000000deadbeef"},
        {"start job", [](OutputChannel *c) { return dl_RecordStartJob(c, 0xC5, 1, 0x0203); }, "45 41 c5 0001 0203"},
        {"end job", dl_RecordEndJob, "45 42"},
        {"end page", dl_RecordEndPage, "45 44"},
        {"show page", dl_RecordShowPage, "46 42"},
        {"pattern resolution", [](OutputChannel *c) { return dl_RecordPatternResolution(c, 1, 600); }, "46 41 01 0258"},
        {"graphics mode 5, 0", [](OutputChannel *c) { return dl_RecordGraphicsMode(c, 5, 0); }, "46 46 01"},
        {"graphics mode 0, 7", [](OutputChannel *c) { return dl_RecordGraphicsMode(c, 0, 7); }, "46 46 04"},
        {"image with mask and indexed source",
         [](OutputChannel *c) {
             // Zeroed first, so that the fields not set here appear as zeros in the bytes. The
             // matrix follows the position, with m[0] and m[3] as the first and fourth of its six
             // floats.
             ImageHeader h{};
             h.x = 1.0f;
             h.y = 2.5f;
             h.m[0] = 0.5f;
             h.m[3] = 1.0f;
             h.width = 10;
             h.height = 3;
             h.maskKind = 2;
             // Mask kind 2 makes the record carry this count: 2 bytes a row x 3 rows.
             h.maskBytes = 6;
             h.sourceKind = 2;
             h.colourKind = 11;
             h.paletteBits = 8;
             h.paletteEntries = 2;
             // Two entries of three bytes. The palette travels inside the record, between its
             // count and the compression.
             h.paletteBytes = 6;
             h.palette = palette;
             h.compression = 1;
             h.bitsPerComponent = 8;
             h.attributesInline = 1;
             // 10 x 3 pixels of one byte, written as 0000001e. It only announces the data; the
             // pixels are sent by later calls.
             h.imageBytes = 30;
             return dl_RecordImage(c, &h);
         },
         "43 71 3f800000 40200000 3f000000 00000000 00000000 3f800000 00000000 00000000 000a 0003 02 00 00000006 02"
         " 0b 08 0002 0006 010203040506 01 08 01 0000001e"},
        {"image without source ends at its source kind",
         [](OutputChannel *c) {
             ImageHeader h{};
             h.width = 1;
             h.height = 1;
             // Mask kind 1 has no byte count, so the source kind follows it directly and the
             // record closes with 01 01.
             h.maskKind = 1;
             h.sourceKind = 1;
             return dl_RecordImage(c, &h);
         },
         "43 71 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 0001 0001 01 01"},
        {"image mask",
         [](OutputChannel *c) {
             ImageMaskHeader h{};
             h.x = 1.0f;
             h.y = 0.5f;
             h.width = 10;
             h.height = 3;
             h.paintWhereZero = 1;
             // In this record the matrix comes after the size and the flag, unlike in the image
             // record, where it stands before the size.
             h.m[0] = 1.0f;
             h.maskBytes = 6;
             return dl_RecordImageMask(c, &h);
         },
         "43 70 3f800000 3f000000 000a 0003 01 3f800000 00000000 00000000 00000000 00000000 00000000 00000006"},
        {"image data as it stands", [](OutputChannel *c) { return dl_RecordImageData(c, raster, 3); }, "090807"},
        {"job block: its payload alone",
         [](OutputChannel *c) {
             // The 8-byte head is dropped: 11 - 8 = 3 bytes go out, without an opcode of their
             // own.
             return dl_SendJobBlock(c, reinterpret_cast<const JobBlockHead *>(jobBlock), 11, DL_JOB_HEADER);
         },
         "4a4f42"},
        {"job block of 8 bytes has no payload",
         [](OutputChannel *c) {
             // The length argument decides, not the length in the block's head, which still says
             // 11: 8 - 8 leaves nothing to write, and that is a success.
             return dl_SendJobBlock(c, reinterpret_cast<const JobBlockHead *>(jobBlock), 8, DL_JOB_TRAILER);
         },
         ""},
        {"job block below 8 bytes is refused",
         [](OutputChannel *c) {
             // Below 8 bytes the head itself would be incomplete.
             return dl_SendJobBlock(c, reinterpret_cast<const JobBlockHead *>(jobBlock), 7, DL_JOB_TRAILER);
         },
         "", -1},
        {"glyph record shorter than its head is refused",
         [](OutputChannel *c) {
             // The length word says 4, less than the head that holds it; the record is refused
             // before its opcode is written.
             BYTE shortGlyph[8] = {1, 0, 0, 0, 4, 0, 0, 0};
             return dl_RecordDataFont(c, 0, 0, 0, reinterpret_cast<const GlyphRecordHead *>(shortGlyph));
         },
         "", -1},
    };
    // The session's pattern background: flag 2 (opaque), grey 0x77.
    ASSERT_EQ(dl_SetPatternBackground(channel_, 4, 3, 1, 0x777777), 0);
    EXPECT_EQ(session_.patternSlot, 4);
    // The flag is stored as one more than the argument: 1 becomes 2 here, and 0 becomes 1 in the
    // test of the bad background kind.
    EXPECT_EQ(session_.patternFlag, 2);
    std::string expected;
    // The commands run one after another into the same page without a reset, which also shows that
    // none leaves anything behind that disturbs the next.
    for (const GoldenCase &c : cases) {
        EXPECT_EQ(c.record(channel_), c.result) << c.name;
        expected += Hex(c.bytes);
    }
    // One stretch: compare command by command for a readable failure.
    std::string stored = Stored();
    // The position moves by the expected length, not the real one. A command of the wrong length
    // therefore shifts the ones after it, and the first failure reported is the one to look at.
    size_t at = 0;
    for (const GoldenCase &c : cases) {
        std::string want = Hex(c.bytes);
        EXPECT_EQ(HexOf(stored.substr(at, want.size())), HexOf(want)) << c.name;
        at += want.size();
    }
    // Catches extra bytes after the last command, which the piecewise comparison would not see.
    EXPECT_EQ(stored.size(), expected.size());
}

TEST_F(DlRecordBytes, StartPageCarriesTheThreeBlocksAsTheyStand)
{
    // A few distinct values are set so that the blocks are not just zeros; a block taken from the
    // wrong place would then differ.
    session_.pageSetup.size = PDL_PAGE_SETUP_SIZE;
    session_.pageSetup.paperCode = 0x1234;
    spool_.size = PDL_SPOOL_BLOCK_SIZE;
    spool_.path[0] = 'Z';
    session_.pageMode.size = PDL_PAGE_MODE_SIZE;
    session_.pageMode.colourMode = 2;
    ASSERT_EQ(dl_RecordStartPage(channel_), 0);
    std::string stored = Stored();
    // Two opcode bytes and the blocks of 48, 552 and 20 bytes make 622. This has to be an ASSERT,
    // as the comparisons below read at the offsets 2, 50 and 602 and need the full length.
    ASSERT_EQ(stored.size(), 2u + 48 + 552 + 20);
    EXPECT_EQ(HexOf(stored.substr(0, 2)), "45 63");
    EXPECT_EQ(std::memcmp(stored.data() + 2, &session_.pageSetup, 48), 0);
    EXPECT_EQ(std::memcmp(stored.data() + 50, &spool_, 552), 0);
    EXPECT_EQ(std::memcmp(stored.data() + 602, &session_.pageMode, 20), 0);
}

TEST_F(DlRecordBytes, BadBackgroundKindFailsAfterTheFieldsBeforeIt)
{
    // Kind 7 is accepted here and found only when a pattern is recorded, as the result 0 shows.
    ASSERT_EQ(dl_SetPatternBackground(channel_, 0, 7, 0, 0), 0);
    EXPECT_EQ(session_.patternFlag, 1);
    EXPECT_EQ(dl_RecordHatchPattern(channel_, 0, 0, 1, 3, 0, 0x101010), -1);
    // The record breaks off after flag 01 and kind 07, with no colour behind them. The bytes
    // already written are not taken back.
    EXPECT_EQ(HexOf(Stored()), "41 4e 00 00 00 00 01 03 10 00 01 07");
}

TEST_F(DlRecordBytes, ModeZeroDoesNothingAndSucceeds)
{
    // Empties the buffer before the mode is changed by hand, so that nothing pending can be
    // mistaken for output of the closed channel.
    ASSERT_EQ(och_Flush(channel_), 0);
    channel_->mode = CHANNEL_CLOSED;
    EXPECT_EQ(dl_RecordLineCap(channel_, 1), 0);
    // Kind 9 would be refused in a mode that records. Success here shows that the closed mode
    // returns before the arguments are looked at.
    EXPECT_EQ(dl_RecordSolidColor(channel_, 1, 9, 0), 0);
    // Stored reads the page back, so the channel is returned to the store mode first.
    channel_->mode = CHANNEL_STORE;
    EXPECT_EQ(Stored(), "");
}

}  // namespace
