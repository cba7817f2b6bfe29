// The display-list format without a channel: varints, "C," list points,
// colour packing, and the opcode table with the player's dispatch tables.
#include "draw/dl.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

// Pins down the display list's encoding rules through its free functions, with no channel or
// stored page involved. The first tests cover the values inside a command: variable-length
// integers, accumulated list points, packed colours and mask sizes. The later ones hold the opcode
// table and the dispatch lookup to the same counts, since a command's first byte selects a group
// and its second a slot within it. The last test keeps the status names apart.
TEST(DlFormat, VarintsDecodeByTheirTable)
{
    struct Case {
        const char *name;
        std::vector<BYTE> bytes;
        DWORD used;  // 0: refused
        INT value;
    };
    // In the first byte 0x80 means more bytes follow, 0x40 is the sign and six bits are value;
    // later bytes add seven bits, highest group first. So 0x45 is -5, and 0x81 0x00 is 1 x 128 +
    // 0. The five-byte row gives 32 one bits, which read as an INT are -1.
    const Case cases[] = {
        {"one byte, sign bit set", {0x45}, 1, -5},
        {"one byte positive", {0x05}, 1, 5},
        {"zero", {0x00}, 1, 0},
        {"largest single byte", {0x3F}, 1, 63},
        {"two bytes", {0x81, 0x00}, 2, 128},
        {"two bytes negative", {0xC1, 0x00}, 2, -128},
        {"trailing bytes are not read", {0x01, 0x99}, 1, 1},
        {"five bytes", {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 5, -1},
        {"six bytes are refused", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 0, 0},
        {"cut after a more bit", {0x81}, 0, 0},
        {"empty", {}, 0, 0},
    };
    for (const Case &c : cases) {
        INT value = 12345;
        DWORD used = dl_DecodeVarint(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &value);
        EXPECT_EQ(used, c.used) << c.name;
        if (c.used) {
            EXPECT_EQ(value, c.value) << c.name;
        }
    }
}

TEST(DlFormat, VarintsRoundTripAtTheirGroupEdges)
{
    // The groups fill up at 6, 13 and 20 bits, so 63, 8191 and 1048575 are the last values of one,
    // two and three bytes. The magnitude of INT_MIN does not fit an INT, which makes it the hard
    // case.
    const INT values[] = {0, 1, -1, 63, -63, 64, -64, 8191, 8192, -8192, 1048575, 1048576, 32767, -32768,
                          INT_MAX, INT_MIN + 1, INT_MIN};
    for (INT v : values) {
        BYTE bytes[DL_VARINT_MAX_BYTES + 1] = {};
        DWORD n = dl_EncodeVarint(v, bytes);
        ASSERT_GE(n, 1u);
        ASSERT_LE(n, static_cast<DWORD>(DL_VARINT_MAX_BYTES)) << v;
        INT back = 0;
        EXPECT_EQ(dl_DecodeVarint(bytes, n, &back), n) << v;
        EXPECT_EQ(back, v) << v;
        // A shorter read of the same bytes runs out.
        if (n > 1) {
            // Without its final byte the sequence ends on one that promises more, so the decoder
            // must return 0.
            EXPECT_EQ(dl_DecodeVarint(bytes, n - 1, &back), 0u) << v;
        }
    }
}

TEST(DlFormat, PointListTriplesAreRelativeAfterTheFirst)
{
    // The point carries the running totals and must be passed on from call to call. The second
    // value accumulates separately: 10 + 3 = 13, then 13 + 5 + 1 = 19, not the new first value 15
    // plus 1.
    DlListPoint p{};
    dl_NextListPoint(0, 10, 20, 3, &p);
    EXPECT_EQ(p.first, 10);
    EXPECT_EQ(p.second, 13);
    EXPECT_EQ(p.third, 20);
    dl_NextListPoint(1, 5, -2, 1, &p);
    EXPECT_EQ(p.first, 15);
    EXPECT_EQ(p.third, 18);
    EXPECT_EQ(p.second, 13 + 5 + 1);
    // Each value of a triple is cut to 16 bits.
    DlListPoint q{};
    // The low 16 bits are read as signed: 0x10005 leaves 5, and 0x1FFFF leaves 0xFFFF, which is
    // -1.
    dl_NextListPoint(0, 0x10005, 0x1FFFF, 0, &q);
    EXPECT_EQ(q.first, 5);
    EXPECT_EQ(q.third, -1);
}

TEST(DlFormat, ColoursPackByKind)
{
    const BYTE grey[] = {0x80};
    const BYTE rgb[] = {0x12, 0x34, 0x56};
    // A grey byte is repeated in all three components, while RGB puts its first byte highest.
    EXPECT_EQ(dl_PackColour(DL_COLOUR_GREY, grey), 0x808080u);
    EXPECT_EQ(dl_PackColour(DL_COLOUR_RGB, rgb), 0x123456u);
    EXPECT_EQ(dl_ColourBytes(DL_COLOUR_GREY), 1u);
    EXPECT_EQ(dl_ColourBytes(DL_COLOUR_RGB), 3u);
    for (DWORD kind : {0u, 1u, 2u, 5u, 10u, 11u, 255u})
        EXPECT_EQ(dl_ColourBytes(kind), 0u) << kind;
    // Rows are padded to whole bytes: 10 bits need 2 bytes, and 3 rows make 6.
    EXPECT_EQ(dl_MaskBytes(10, 3), 6u);
    EXPECT_EQ(dl_MaskBytes(8, 3), 3u);
    EXPECT_EQ(dl_MaskBytes(0, 3), 0u);
}

TEST(DlFormat, OpcodeTableKnowsSeventyTwoAndWritesFortyFour)
{
    const DlOpcode *table = dl_OpcodeTable();
    std::set<WORD> codes;
    int written = 0;
    for (int i = 0; i < DL_KNOWN_OPCODES; ++i) {
        // A set drops duplicates, so its size of 72 after the loop proves that no code occurs
        // twice.
        codes.insert(table[i].code);
        EXPECT_STRNE(table[i].mnemonic, DL_NOT_DEFINED);
        EXPECT_EQ(dl_FindOpcode(table[i].code), &table[i]);
        written += table[i].written;
    }
    EXPECT_EQ(codes.size(), 72u);
    EXPECT_EQ(written, DL_WRITTEN_OPCODES);
    // The float forms the form rules choose.
    for (const char *chars : {"Ab", "Ad", "Ag", "Ah", "An", "Ao", "Bb", "Bp", "Bu", "Cg"}) {
        const DlOpcode *info = dl_FindOpcode(DL_OP(chars[0], chars[1]));
        ASSERT_NE(info, nullptr) << chars;
        EXPECT_EQ(info->written, 1) << chars;
    }
    int perGroup[DL_GROUP_COUNT] = {};
    for (WORD code : codes)
        ++perGroup[dl_GroupOf(static_cast<BYTE>(code >> 8))];
    // Index 0 stands for no command group and stays empty; A to F follow, and 24 + 15 + 15 + 10 +
    // 4 + 4 = 72.
    const int expected[DL_GROUP_COUNT] = {0, 24, 15, 15, 10, 4, 4};
    for (int g = 0; g < DL_GROUP_COUNT; ++g) {
        EXPECT_EQ(perGroup[g], expected[g]) << g;
        EXPECT_EQ(dl_SlotCount(static_cast<BYTE>(g)), expected[g]) << g;
    }
}

TEST(DlFormat, DispatchTablesMapBytesToSlots)
{
    struct Case {
        const char *name;
        BYTE group, selector;
        bool known;
        const char *mnemonic;
    };
    const Case cases[] = {
        {"first slot of A", 'A', 'B', true, "RC(I)"},
        {"float axis", 'A', 'a', true, "SA(R)"},
        {"selector not in the map", 'A', 'z', false, DL_NOT_DEFINED},
        {"selector of another group", 'A', '0', false, DL_NOT_DEFINED},
        {"move point float keeps its label", 'B', 'b', true, "MP(I)"},
        {"varint stub", 'B', '0', true, "RL(V)"},
        {"point list", 'C', ',', true, "QS(V)"},
        {"image", 'C', 'q', true, "DI(R)"},
        {"glyph", 'D', 'E', true, "FC(I)"},
        {"page start", 'E', 'c', true, "PN"},
        {"graphics mode", 'F', 'F', true, "SG"},
        {"the selector 0x00", 'F', 0x00, false, DL_NOT_DEFINED},
    };
    for (const Case &c : cases) {
        BYTE group = dl_GroupOf(c.group);
        BYTE slot = dl_SlotOf(group, c.selector);
        // Slot 0 means the selector is not known in that group, and its label is the not-defined
        // one.
        EXPECT_EQ(slot != 0, c.known) << c.name;
        EXPECT_STREQ(dl_SlotMnemonic(group, slot), c.mnemonic) << c.name;
    }
    EXPECT_EQ(dl_GroupOf(0x00), DL_GROUP_PADDING);
    // Byte 0 is left out because it is padding, which is neither a command group nor invalid.
    for (int b = 1; b < 256; ++b) {
        BYTE group = dl_GroupOf(static_cast<BYTE>(b));
        EXPECT_EQ(group != DL_GROUP_INVALID, b >= 'A' && b <= 'F') << b;
    }
    EXPECT_EQ(dl_SlotOf(DL_GROUP_INVALID, 'B'), 0);
    EXPECT_EQ(dl_SlotOf(DL_GROUP_PADDING, 'B'), 0);
    // Group A has 24 slots, so 25 is the first number past its end.
    EXPECT_STREQ(dl_SlotMnemonic(1, 25), DL_NOT_DEFINED);
    EXPECT_EQ(dl_FindOpcode(DL_OP('G', 'A')), nullptr);
}

TEST(DlFormat, StatusNamesAreDistinct)
{
    std::set<std::string> names;
    for (INT s : {DL_OK, DL_FAILED, DL_END_OF_DATA, DL_BAD_DATA, DL_HANDLER_FAILED})
        names.insert(dl_StatusName(s));
    EXPECT_EQ(names.size(), 5u);
    EXPECT_STREQ(dl_StatusName(DL_BAD_DATA), "DL_BAD_DATA");
}

}  // namespace
