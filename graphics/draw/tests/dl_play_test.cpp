// The player on hand-made bytes from the page store against the stand-in
// library's call log: the edge cases of reading and dispatch, every stub,
// the refused records, the player-only opcodes, the buffer capacities and the
// store position handed back.
#include "dl_testing.h"

namespace {

using dltest::Hex;

// A page is open on the library, so that marking calls are taken.
class DlPlay : public dltest::LibraryFixture {
protected:
    void SetUp() override
    {
        // The base must be set up first, as OpenPage needs its device and channel. The mark after
        // it keeps the calls that open the page out of the first comparison.
        LibraryFixture::SetUp();
        if (HasFatalFailure())
            return;
        OpenPage();
        Mark();
    }
    void TearDown() override
    {
        // Skipped when the set-up failed before there was a device; the base is torn down either
        // way.
        if (pdev_)
            ClosePage();
        LibraryFixture::TearDown();
    }
};

// One stretch of bytes with the status and the exact list of calls that playing it must give. An
// empty list means that the refused command must not reach the library even in part.
struct PlayCase {
    const char *name;
    const char *bytes;  // hex
    INT result;
    std::vector<std::string> calls;
};

// Many entries start with 41 45 02, a valid line cap, to show that commands before the bad one
// have already been carried out. Two statuses are told apart: -3 for an opcode that is not in the
// map or a command that ends too early, and -4 for a stub or for arguments that are read but
// refused.
TEST_F(DlPlay, EdgeCasesEndWithTheirStatusAfterTheCallsBeforeThem)
{
    // Command fields are big-endian, but the length inside a glyph record or download block is
    // little-endian: 04000000 means 4, less than the 8 bytes of the record's head. Counts are
    // checked against the sizes: a 10 x 3 mask needs 2 x 3 = 6 bytes, so 5 is refused, and 2
    // palette entries need 6 bytes, not 5. The float cf000001 is -2147483904, just below the
    // smallest 32-bit integer, and 7fc00000 is not a number.
    const PlayCase cases[] = {
        {"empty stretch", "", 0, {}},
        {"padding before an opcode is skipped", "00 00 41 45 02 00", 0, {"KR_SetLineCap 2"}},
        {"selector not in the map", "41 45 02 41 7a", -3, {"KR_SetLineCap 2"}},
        {"group byte that is no group", "41 45 02 47 41", -3, {"KR_SetLineCap 2"}},
        {"cut between group and selector", "41 45 02 41", -3, {"KR_SetLineCap 2"}},
        {"cut inside the arguments", "41 45 02 41 42 00 01 00", -3, {"KR_SetLineCap 2"}},
        {"stub AQ", "41 45 02 41 51 46 42", -4, {"KR_SetLineCap 2"}},
        {"stub B0", "41 45 02 42 30", -4, {"KR_SetLineCap 2"}},
        {"stub C!", "41 45 02 43 21", -4, {"KR_SetLineCap 2"}},
        {"stub DF", "41 45 02 44 46", -4, {"KR_SetLineCap 2"}},
        {"stub DL", "41 45 02 44 4c", -4, {"KR_SetLineCap 2"}},
        {"stub DM", "41 45 02 44 4d", -4, {"KR_SetLineCap 2"}},
        {"stub Db", "41 45 02 44 62", -4, {"KR_SetLineCap 2"}},
        {"stub Fa", "41 45 02 46 61", -4, {"KR_SetLineCap 2"}},
        {"solid colour of kind 5", "41 4d 01 05 00 00 00", -4, {}},
        {"hatch with background kind 7", "41 4e 0000 0000 01 03 10 00 01 07 00", -4, {}},
        {"image of height 0", "43 71" "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
                              " 0001 0000 01 01", -4, {}},
        {"image mask count that is not the rows'",
         "43 71 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 000a 0003 02 00 00000005 01",
         -4, {}},
        {"palette count that is not 3 a entry",
         "43 71 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 0001 0001 01 02"
         " 0b 08 0002 0005 0102030405 01 08 01 00000001 00",
         -4, {}},
        {"image colour kind 6", "43 71 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
                                " 0001 0001 01 02 06 01 08 01 00000001 00", -4, {}},
        {"image bytes above the limit",
         "43 71 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 0001 0001 01 02"
         " 04 01 08 01 7fffffff",
         -4, {}},
        {"raster pattern above the limit", "41 50 0000 0000 02 04 08 0001 0001 01 ffffffff", -4, {}},
        {"glyph record shorter than its head", "44 45 00000000 00000000 00000000 01000000 04000000", -4, {}},
        {"glyph record above the limit", "44 45 00000000 00000000 00000000 01000000 00000080", -4, {}},
        {"download block shorter than its length word", "44 48 00000000 03000000", -4, {}},
        {"varint of six bytes", "43 2c 0001 80 80 80 80 80 00 00 00", -4, {}},
        {"point list cut short", "43 2c 0002 01 02 03 04", -3, {}},
        {"clip edge beyond every integer", "41 62 7149f2ca 00000000 00000000 00000000", -4, {}},
        {"clip edge that is not a number", "41 62 00000000 7fc00000 00000000 00000000", -4, {}},
        {"hatch origin beyond every integer", "41 6e 00000000 cf000001 01 03 10 00 01 03 00", -4, {}},
        {"mask pattern origin that is not a number",
         "41 6f 7fc00000 00000000 01 03 10 01 0001 0001 80 01 03 00", -4, {}},
        {"mask without a source uses up its bytes",
         "43 71 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 0008 0002 02 00 00000002 01"
         " aa55 41 45 01",
         0, {"KR_SetLineCap 1"}},
    };
    for (const PlayCase &c : cases) {
        EXPECT_EQ(Play(Hex(c.bytes)), c.result) << c.name;
        EXPECT_EQ(Calls(), c.calls) << c.name;
        // A command refused halfway may already hold a block, so the count of live blocks must be
        // back at its base after each case.
        EXPECT_EQ(channel_->liveBlocks, liveBase_) << c.name;
    }
}

// These opcodes are ones the player must understand although the recorders' tests do not produce
// them. Records that are dropped or skipped are followed by 41 45 01: the line cap call appears
// only if the player used up exactly the record's length and found the next opcode.
TEST_F(DlPlay, PlayerOnlyOpcodesReachTheirLibraryCalls)
{
    // The line of opcode 43 41 stores one less than its number of points: a count of 1 goes with
    // four coordinates and reaches the library as 2. Rectangle path sizes are signed, so fffe
    // arrives as -2. Graphics mode byte 05 sets both bits and gives 1 1. The float clip holds 1.5,
    // 2.5, 100.5 and 100, and its fractions are cut off to (1,2) (100,100).
    const PlayCase cases[] = {
        {"integer rectangle path", "42 41 42 42 0001 0001 42 56 0003 fffe", 0,
         {"KR_InitPath", "KR_MovePoint 1 1", "KR_AddRectanglePath 3 -2"}},
        {"float rectangle path", "42 41 42 42 0001 0001 42 76 3f800000 40200000", 0,
         {"KR_InitPath", "KR_MovePoint 1 1", "KR_AddRectanglePath 1 2.5"}},
        {"pie path", "42 6f 3f800000 40000000 40400000 40800000 00000000 42c80000", 0,
         {"KR_AddEllipsePiePath 1 2 3 4 0 100"}},
        {"arc path", "42 72 3f800000 40000000 40400000 40800000 00000000 42c80000", 0,
         {"KR_AddEllipseArcPath 1 2 3 4 0 100"}},
        {"chord path", "42 73 3f800000 40000000 40400000 40800000 00000000 42c80000", 0,
         {"KR_AddEllipseChordPath 1 2 3 4 0 100"}},
        {"round rectangle path", "42 77 3f800000 40000000 40400000 40800000 3f800000 3f800000", 0,
         {"KR_AddRoundRectanglePath 1 2 3 4 1 1"}},
        {"integer line of n + 1 points", "43 41 0001 0001 0002 0003 0004", 0, {"KR_DrawLine 2 [1 2 3 4]"}},
        {"float line", "43 61 0000 3f800000 40000000", 0, {"KR_DrawLine 1 [1 2]"}},
        {"circle arc", "43 62 3f800000 40000000 40400000 00000000 42c80000", 0, {"KR_DrawCircleArc 1 2 3 0 100"}},
        {"ellipse chord", "43 64 3f800000 40000000 40400000 40800000 00000000 42c80000", 0,
         {"KR_DrawEllipseChord 1 2 3 4 0 100"}},
        {"circle pie", "43 65 3f800000 40000000 40400000 00000000 42c80000", 0, {"KR_DrawCirclePie 1 2 3 0 100"}},
        {"bezier curves", "43 66 0001 3f800000 40000000 3f800000 40000000 40400000 40800000 40a00000 40c00000", 0,
         {"KR_DrawBezier 1 1 2 [1 2 3 4 5 6]"}},
        {"round rectangle", "43 68 3f800000 40000000 40400000 40800000 3f800000 3f800000", 0,
         {"KR_DrawRoundRectangle 1 2 3 4 1 1"}},
        {"ellipse pie", "43 6a 3f800000 40000000 40400000 40800000 00000000 42c80000", 0,
         {"KR_DrawEllipsePie 1 2 3 4 0 100"}},
        {"point list decoded and dropped", "43 2c 0002 45 01 02 c1 00 00 00 41 45 01", 0, {"KR_SetLineCap 1"}},
        {"font definition dropped", "44 49 0001 0002 00000003 41 45 01", 0, {"KR_SetLineCap 1"}},
        {"font record skipped",
         "44 41 00000000 00000000 00000000 00000000 00000000 0102030405060708 03 aabbcc 01 02 41 45 01", 0,
         {"KR_SetLineCap 1"}},
        {"text record skipped",
         "44 43 00000000 00000000 01 0001 3f800000 0002 aabb 01 0000 0000 0003 80 0000"
         " 00000000 00000000 00000000 00000000 41 45 01",
         0, {"KR_SetLineCap 1"}},
        {"text extent with an RGB colour skipped",
         "44 44 00000000 00000000 01 0000 0000 01 0000 0000 0004 102030 0000"
         " 00000000 00000000 00000000 00000000 41 45 01",
         0, {"KR_SetLineCap 1"}},
        {"download block skipped", "44 48 00000001 08000000 aabbccdd 41 45 01", 0, {"KR_SetLineCap 1"}},
        {"graphics mode bits", "46 46 05", 0, {"KR_SetGraphicsMode 1 1"}},
        {"pattern resolution alone", "46 41 02 012c", 0, {"KR_SetPatternResolution 300"}},
        {"float clip truncated", "41 62 3fc00000 40200000 42c90000 42c80000", 0,
         {"KR_SetRectangleClip 1 (1,2) (100,100)"}},
    };
    for (const PlayCase &c : cases) {
        EXPECT_EQ(Play(Hex(c.bytes)), c.result) << c.name;
        EXPECT_EQ(Calls(), c.calls) << c.name;
    }
}

TEST_F(DlPlay, EveryCapacityGivesTheSameCalls)
{
    // The raster is 250 x 20 with one byte a pixel: 0xfa is 250, and 0x1388 is 5000 = 250 x 20.
    // That is more than the largest buffer used here, so its data has to be gathered over several
    // reads.
    std::string raster = Hex("41 50 0001 0002 02 03 08 00fa 0014 fa 00001388");
    for (int i = 0; i < 5000; ++i)
        raster += static_cast<char>(i * 7);
    // A zero byte in front makes the commands start at an odd offset.
    std::string stream = Hex("00 41 45 02 41 64 40200000 42 42 0005 fffe 42 50 0002 0001 ffff 012c 0002") + raster +
                         Hex("41 48 06 0005 03 0001 0002 0003 43 2c 0002 45 01 02 c1 00 00 00 46 46 05");
    ASSERT_EQ(Play(stream, 1024), 0);
    std::vector<std::string> expected = Calls();
    // Eight commands give seven calls, because the point list 43 2c is decoded without a call.
    ASSERT_EQ(expected.size(), 7u);
    // At capacity 1 each field of two or more bytes is split between reads, and the other sizes
    // move the split to different places. The calls must not depend on it.
    for (WORD capacity = 1; capacity <= 17; ++capacity) {
        EXPECT_EQ(Play(stream, capacity), 0) << capacity;
        EXPECT_EQ(Calls(), expected) << capacity;
    }
    EXPECT_EQ(channel_->liveBlocks, liveBase_);
}

TEST_F(DlPlay, BytesNotPlayedAreHandedBackToTheStore)
{
    std::string stream = Hex("41 45 02 41 51 41 46 01 46 42");
    StorePage(stream);
    // Kept because the position is where the page's bytes start in the store, not zero.
    DWORD start = channel_->cursor.readPosition;
    BYTE buffer[1024];
    // The buffer could hold the whole stream of 10 bytes, so the player may have read past the
    // stub when it stops.
    ASSERT_EQ(dl_Play(channel_, sizeof buffer, buffer), -4);
    // The stub "AQ" was used up; the bytes after it are the store's again.
    EXPECT_EQ(channel_->cursor.readPosition, start + 5);
    BYTE rest[16];
    // Asks for 16 bytes but gets the 5 that are left, which shows that the position handed back
    // can be read from at once.
    EXPECT_EQ(och_ReadStoreBytes(channel_, sizeof rest, rest), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(rest), 5), Hex("41 46 01 46 42"));
}

TEST_F(DlPlay, ReadErrorEndsThePlayWithMinusOne)
{
    StorePage(Hex("41 45 02"));
    // Must come after StorePage, which needs a working store to put the bytes there.
    channel_->cursor.state = STORE_IDLE;  // the store refuses to read
    BYTE buffer[64];
    EXPECT_EQ(dl_Play(channel_, sizeof buffer, buffer), -1);
    EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(DlPlay, AllocationFailureOfABlockFailsTheCommand)
{
    std::string stream = Hex("41 50 0001 0002 02 04 08 0001 0001 01 00000003 010203");
    StorePage(stream);
    Mark();
    // Armed only after the page is stored, so that the failure meets the player's block and not
    // the set-up. The record itself is valid, one RGB pixel with its 3 bytes, so -4 can only come
    // from the allocation.
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    BYTE buffer[64];
    EXPECT_EQ(dl_Play(channel_, sizeof buffer, buffer), -4);
    // Switched off again before the checks and TearDown, which may allocate.
    plt_FailAllocation(PLT_MEM_GLOBAL, 0);
    EXPECT_EQ(Calls(), std::vector<std::string>{});
}

}  // namespace
