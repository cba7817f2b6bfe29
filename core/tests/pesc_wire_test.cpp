// The escape records' wire bytes: each record laid out by pesc.h matches
// bytes written here by hand, and the reader of pesc_testing.h splits those
// bytes back into the fields; the reader refuses records of a wrong size or
// with a text or entry running past its field.
#include "pesc.h"

#include "pesc_testing.h"

#include <gtest/gtest.h>

namespace {

using pesctest::Bytes;

// Bytes of size n, zero but for the given stretches.
Bytes Sparse(size_t n, std::initializer_list<std::pair<size_t, Bytes>> parts)
{
    // Bytes that no part names stay zero, so a golden record also checks its gaps and padding when
    // it is compared whole. The copy has no bound of its own: offset plus length of a part must
    // stay within n.
    Bytes b(n, 0);
    for (const auto &part : parts)
        std::copy(part.second.begin(), part.second.end(), b.begin() + static_cast<std::ptrdiff_t>(part.first));
    return b;
}

// The record is compared as bytes in one direction and split from the same bytes in the other, so
// writer and reader are checked apart. The top margin 0x0102 has two different bytes and must
// appear as 02 01, low byte first; 500 is 0x01F4 and appears as F4 01.
TEST(PescWire, MarginTrailerIsPaperThenLeftRightTopBottom)
{
    const Bytes golden = {0x09, 0x00, 0x2E, 0x00, 0x32, 0x00, 0x02, 0x01, 0xF4, 0x01};
    MarginTrailer t{.paperId = 9, .left = 46, .right = 50, .top = 0x0102, .bottom = 500};
    EXPECT_EQ(pesctest::Of(t), golden);
    pesctest::Trailer f;
    ASSERT_TRUE(pesctest::SplitTrailer(golden, &f));
    EXPECT_EQ(f.paper, 9);
    EXPECT_EQ(f.left, 46);
    EXPECT_EQ(f.right, 50);
    EXPECT_EQ(f.top, 0x0102);
    EXPECT_EQ(f.bottom, 500);
    EXPECT_EQ(MARGIN_TRAILER_EXTRA, 1338u);
}

TEST(PescWire, OverlayInfoIsThreeWordsAndTwoRectanglesOfFloats)
{
    // Bytes 4 to 7 and 28 to 39 are left to the zero fill: they are the page stamp and the first
    // three printable values. The floats are little-endian IEEE singles: 100.5 is 0x42C90000,
    // stored as 00 00 C9 42, and -3 is 0xC0400000.
    const Bytes golden = Sparse(44, {{0, {1, 0, 0, 0}},
                                     {8, {2, 0, 0, 0}},
                                     {12, {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40}},
                                     {20, {0x00, 0x00, 0xC9, 0x42, 0x00, 0x00, 0x40, 0xC0}},
                                     {40, {0x00, 0x00, 0x80, 0x3F}}});
    OverlayInfo o{.sheetOverlay = 1, .pageStamp = 0, .annotation = 2, .area = {1.0f, 2.0f, 100.5f, -3.0f},
                  .printable = {0, 0, 0, 1.0f}};
    EXPECT_EQ(pesctest::Of(o), golden);
    pesctest::Overlay f;
    ASSERT_TRUE(pesctest::SplitOverlay(golden, &f));
    EXPECT_EQ(f.sheet, 1u);
    EXPECT_EQ(f.stamp, 0u);
    EXPECT_EQ(f.annotation, 2u);
    // Exact comparison works here because these values have exact binary forms and the reader
    // copies their bits without arithmetic.
    EXPECT_EQ(f.area[2], 100.5f);
    EXPECT_EQ(f.area[3], -3.0f);
    EXPECT_EQ(f.printable[3], 1.0f);
}

TEST(PescWire, AppEscapeStateIsTwoWordsAndAHalfWord)
{
    // The last two bytes are the pad. They count in the whole-record comparison, which is why pad
    // is initialised below, but SplitAppEsc does not look at them.
    const Bytes golden = {1, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0, 0};
    AppEscapeState a{.enabled = 1, .colourOverrideActive = 0x01020304, .colourOverrideMode = 0x0506, .pad = {}};
    EXPECT_EQ(pesctest::Of(a), golden);
    pesctest::AppEsc f;
    ASSERT_TRUE(pesctest::SplitAppEsc(golden, &f));
    EXPECT_EQ(f.enabled, 1u);
    EXPECT_EQ(f.active, 0x01020304u);
    EXPECT_EQ(f.mode, 0x0506);
}

TEST(PescWire, JobInfoTextsSitAtTheirOffsets)
{
    const Bytes golden = Sparse(768, {{0, {1, 0, 0, 0}},
                                      {4, {0x01, 0x01, 0xFF, 0xFF, 0x02, 0x02, 0xFF, 0xFF, 0x03, 0x01, 0xFF, 0xFF}},
                                      {16, {'A', 0, 'n', 0, 'n', 0}},
                                      {144, {'A', 0, '\\', 0, 'B', 0}},
                                      {208, {'d', 0}},
                                      {730, {7, 0}},
                                      {732, {'2', 0, '0', 0, '2', 0, '6', 0}},
                                      {754, {'1', 0, '0', 0, ':', 0, '0', 0, '5', 0, '!', 0}}});
    // The zeroed record supplies the text terminators: the copies below bring only the characters,
    // such as 6 bytes for the three units of "Ann".
    JobInfo j{};
    j.annotationOn = 1;
    // Six signed 16-bit values fill bytes 4 to 15; -1 must come out as FF FF and be read back with
    // its sign.
    const SHORT positions[6] = {0x101, -1, 0x202, -1, 0x103, -1};
    std::memcpy(j.positions, positions, sizeof(positions));
    std::memcpy(j.userText, u"Ann", 6);
    std::memcpy(j.ownerText, u"A\\B", 6);
    j.documentName[0] = u'd';
    j.pageNumber = 7;
    std::memcpy(j.dateBlock, u"2026", 8);
    // The time field runs on from timeBlock into reserved: seven units.
    std::memcpy(j.timeBlock, u"10:05!", 12);
    EXPECT_EQ(pesctest::Of(j), golden);

    pesctest::JobInfoFields f;
    ASSERT_TRUE(pesctest::SplitJobInfo(golden, &f));
    EXPECT_EQ(f.content, 1u);
    EXPECT_EQ(f.positions[0], 0x101);
    EXPECT_EQ(f.positions[1], -1);
    EXPECT_EQ(f.positions[4], 0x103);
    EXPECT_EQ(f.user, u"Ann");
    EXPECT_EQ(f.owner, u"A\\B");
    EXPECT_EQ(f.document, u"d");
    EXPECT_EQ(f.page, 7);
    EXPECT_EQ(f.date, u"2026");
    EXPECT_EQ(f.time, u"10:05!");
}

TEST(PescWire, HeaderTableEntriesThenPlaceholders)
{
    // Two entries of bound 6: 16 + 2 x (6 + 8) = 44 bytes.
    const Bytes golden = {2, 0, 0, 0, 6, 0, 0, 0, 16, 0, 0, 0, 36, 0, 0, 0,
                          3, 0, 0, 0, 'A', '\n', 'B', 0, 0, 0,
                          6, 0, 0, 0, '@', 'B', 'K', 'T', 'P', '=',
                          0, 0, 0, 0, 6, 0, 0, 0};
    // An entry takes 4 bytes of length plus the bound, here 10, so two entries end at 16 + 2 x 10
    // = 36, where the placeholders start.
    HeaderStringTable head{.count = 2, .bound = 6, .entriesOffset = PESC_HEADER_HEAD_BYTES, .placeholderOffset = 36};
    // The structure covers just the head, so it is compared with the front of the golden table;
    // the entries behind it are checked through the reader.
    Bytes headBytes = pesctest::Of(head);
    EXPECT_TRUE(std::equal(headBytes.begin(), headBytes.end(), golden.begin()));
    pesctest::HeaderTable t;
    ASSERT_TRUE(pesctest::SplitHeaderTable(golden, &t));
    ASSERT_EQ(t.headers.size(), 2u);
    EXPECT_EQ(t.headers[0], "A\nB");
    // This header fills its bound of 6 and has no NUL after it, so its end can come only from the
    // length word. The first header, 3 long, has zeros in the rest of its entry.
    EXPECT_EQ(t.headers[1], "@BKTP=");
    EXPECT_EQ(t.placeholders, (std::vector<uint32_t>{0, 6}));
}

TEST(PescWire, ReaderRefusesRecordsThatDoNotHoldTogether)
{
    // One entry of bound 2 makes 16 + 1 x (2 + 8) = 26 bytes, with the placeholder at 16 + 6 = 22.
    // The table must be accepted first, so that a refusal below comes from the one change made to
    // it.
    Bytes table = {1, 0, 0, 0, 2, 0, 0, 0, 16, 0, 0, 0, 22, 0, 0, 0, 2, 0, 0, 0, 'A', 'B', 0, 0, 0, 0};
    pesctest::HeaderTable t;
    ASSERT_TRUE(pesctest::SplitHeaderTable(table, &t));
    struct Case {
        const char *what;
        Bytes bytes;
    };
    Bytes longEntry = table;
    // Byte 16 is the low byte of the entry's length word: 3 against a bound of 2.
    longEntry[16] = 3;
    Bytes dirtyTail = Bytes(table.begin(), table.end());
    dirtyTail[4] = 1;  // bound 1: the size no longer matches
    Bytes huge = table;
    // The reader works the size out in 64 bits: 0xFFFFFFFF x 10 + 16 is 42949672966, which cannot
    // match the 26 bytes given.
    huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;  // a count whose size overflows 32 bits
    const Case tables[] = {{"entry longer than the bound", longEntry},
                           {"size that does not match", dirtyTail},
                           {"count past any size", huge},
                           {"short head", Bytes(table.begin(), table.begin() + 15)}};
    for (const Case &c : tables)
        EXPECT_FALSE(pesctest::SplitHeaderTable(c.bytes, &t)) << c.what;

    // The other texts are empty and pass, so the refusal comes from the time field, whose seven
    // units from 754 to the record's end are all filled.
    Bytes info(768, 0);
    for (size_t i = 754; i < 768; i += 2)
        info[i] = 'x';
    pesctest::JobInfoFields f;
    EXPECT_FALSE(pesctest::SplitJobInfo(info, &f)) << "time text without its terminator";
    EXPECT_FALSE(pesctest::SplitJobInfo(Bytes(767, 0), &f));
    pesctest::Trailer tr;
    EXPECT_FALSE(pesctest::SplitTrailer(Bytes(11, 0), &tr));
    pesctest::Overlay o;
    EXPECT_FALSE(pesctest::SplitOverlay(Bytes(40, 0), &o));
}

}  // namespace
