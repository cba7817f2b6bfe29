// The soundness check of packed DIBs: sound images pass with their facts,
// damaged or hostile ones are refused without a byte read outside the block.
#include <windows.h>

#include "dib_writer.h"
#include "root_fixture.h"
#include "utl.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using brtest::DibBytes;
using brtest::MakeDib;
using brtest::SetLe16;
using brtest::SetLe32;

// Pixel source for MakeDib. It gives 0 everywhere because these tests look at headers and sizes,
// not at pixel values.
DWORD Zero(int, int) { return 0; }

// The block copied into a buffer of exactly its size, so that AddressSanitizer
// sees any read past it.
INT Check(const DibBytes &b, DWORD flags = 0, PackedDibInfo *info = nullptr)
{
    // An empty block still gets one allocated byte while the length passed on stays 0, so that
    // case tests the length and not a null pointer.
    std::unique_ptr<BYTE[]> exact(new BYTE[b.size() ? b.size() : 1]);
    // data() of an empty block may be null, which memcpy must not be given even for zero bytes.
    if (!b.empty())
        memcpy(exact.get(), b.data(), b.size());
    return utl_CheckPackedDib(exact.get(), (DWORD)b.size(), flags, info);
}

TEST(UtlPackedDib, SoundImagesPassWithWhereTheirPixelsStart)
{
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 9 bytes, stored as 12, and two rows make
    // 24. Nine 4-bit pixels take 5 bytes, stored as 8, so two rows make 16. A colour table entry
    // takes 4 bytes, so 16 entries move the pixels from 40 to 104.
    struct Case {
        const char *name;
        int width, height, bits;
        DWORD colours, expectColours, pixelsOffset, pixelBytes;
    } cases[] = {
        {"24-bit with colours used 0 has no table", 3, 2, 24, 0, 0, 40, 24},
        {"8-bit with colours used 0 has 256", 5, 1, 8, 0, 256, 40 + 1024, 8},
        {"8-bit with a short table", 5, 1, 8, 16, 16, 40 + 64, 8},
        {"4-bit full table", 9, 2, 4, 0, 16, 40 + 64, 16},
        {"1-bit", 33, 1, 1, 0, 2, 48, 8},
        {"32-bit", 2, 2, 32, 0, 0, 40, 16},
    };
    for (const Case &c : cases) {
        PackedDibInfo info;
        // ASSERT ends the test on a refusal, so info is compared only after a successful check.
        ASSERT_EQ(Check(MakeDib(c.width, c.height, c.bits, Zero, c.colours), 0, &info), 1) << c.name;
        EXPECT_EQ(info.colours, c.expectColours) << c.name;
        EXPECT_EQ(info.pixelsOffset, c.pixelsOffset) << c.name;
        EXPECT_EQ(info.pixelBytes, c.pixelBytes) << c.name;
        EXPECT_EQ(info.height, c.height) << c.name;
    }
    // A top-down image counts its rows the same.
    DibBytes top = MakeDib(2, 3, 24, Zero);
    // A negative height marks a top-down image. The stored -3 must come back as 3 rows, with the
    // direction told apart in topDown.
    SetLe32(top, brtest::kDibHeight, (DWORD)-3);
    PackedDibInfo info;
    ASSERT_EQ(Check(top, 0, &info), 1);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.topDown, 1);
}

TEST(UtlPackedDib, DamagedImagesAreRefused)
{
    // Each damage hits a fresh 4 x 4 image of 8 bits: 40 header, 1024 table and 16 pixel bytes.
    // Some values aim at 32-bit arithmetic: 0x40000000 rows of 4 bytes are 2^32, which wraps to 0,
    // and 0x80000000 has no positive counterpart in a 32-bit int.
    struct Case {
        const char *name;
        std::function<void(DibBytes &)> damage;
    } cases[] = {
        {"truncated by one pixel byte", [](DibBytes &b) { b.pop_back(); }},
        {"truncated inside the colour table", [](DibBytes &b) { b.resize(40 + 100); }},
        {"truncated inside the header", [](DibBytes &b) { b.resize(20); }},
        {"only the size field's first bytes", [](DibBytes &b) { b.resize(3); }},
        {"empty", [](DibBytes &b) { b.clear(); }},
        {"huge width", [](DibBytes &b) { SetLe32(b, brtest::kDibWidth, 0x7FFFFFFF); }},
        {"width past 32767", [](DibBytes &b) { SetLe32(b, brtest::kDibWidth, 32768); }},
        {"huge height", [](DibBytes &b) { SetLe32(b, brtest::kDibHeight, 0x40000000); }},
        {"most negative height", [](DibBytes &b) { SetLe32(b, brtest::kDibHeight, 0x80000000u); }},
        {"zero width", [](DibBytes &b) { SetLe32(b, brtest::kDibWidth, 0); }},
        {"negative width", [](DibBytes &b) { SetLe32(b, brtest::kDibWidth, (DWORD)-4); }},
        {"zero height", [](DibBytes &b) { SetLe32(b, brtest::kDibHeight, 0); }},
        {"two planes", [](DibBytes &b) { SetLe16(b, brtest::kDibPlanes, 2); }},
        {"bit count 3", [](DibBytes &b) { SetLe16(b, brtest::kDibBitCount, 3); }},
        {"unknown compression", [](DibBytes &b) { SetLe32(b, brtest::kDibCompression, 7); }},
        {"run-length compression", [](DibBytes &b) { SetLe32(b, brtest::kDibCompression, BI_RLE8); }},
        {"bit fields on an 8-bit image", [](DibBytes &b) { SetLe32(b, brtest::kDibCompression, BI_BITFIELDS); }},
        {"colour count past the bit count", [](DibBytes &b) { SetLe32(b, brtest::kDibColoursUsed, 257); }},
        {"colour count past the block", [](DibBytes &b) { SetLe32(b, brtest::kDibColoursUsed, 0xFFFFFFFF); }},
        {"header size 41", [](DibBytes &b) { SetLe32(b, 0, 41); }},
        {"header size past the block", [](DibBytes &b) { SetLe32(b, 0, 0xFFFFFFF0); }},
    };
    for (const Case &c : cases) {
        DibBytes b = MakeDib(4, 4, 8, Zero);
        c.damage(b);
        EXPECT_EQ(Check(b), 0) << c.name;
    }
    // A 24-bit image keeps no colour table: colours used 0 is no 2^24 entries,
    // and a colour count of its own is refused.
    DibBytes deep = MakeDib(4, 4, 24, Zero);
    EXPECT_EQ(Check(deep), 1);
    DibBytes shortDeep = deep;
    shortDeep.resize(deep.size() - 1);
    EXPECT_EQ(Check(shortDeep), 0) << "a 24-bit image with colours used 0 one byte short";
    SetLe32(deep, brtest::kDibColoursUsed, 16);
    EXPECT_EQ(Check(deep), 0) << "a colour table on a 24-bit image";
    // Called directly because Check never passes a null block.
    EXPECT_EQ(utl_CheckPackedDib(nullptr, 100, 0, nullptr), 0);
}

TEST(UtlPackedDib, BitFieldsAndIconMasksAreCounted)
{
    DibBytes fields = MakeDib(2, 2, 32, Zero);
    // With a 40-byte header, BI_BITFIELDS puts three 4-byte masks before the pixels. The 56-byte
    // block is then 12 bytes short; the 12 inserted at offset 40 move the pixels to 52.
    SetLe32(fields, brtest::kDibCompression, BI_BITFIELDS);
    EXPECT_EQ(Check(fields), 0) << "the three masks are missing";
    fields.insert(fields.begin() + 40, 12, 0);
    PackedDibInfo info;
    ASSERT_EQ(Check(fields, 0, &info), 1);
    EXPECT_EQ(info.pixelsOffset, 52u);
    // An icon: 32 x 32 at 4 bits, its mask below; its stored height counts both.
    DibBytes icon = MakeDib(32, 64, 4, Zero);
    // MakeDib made 64 rows of 16 bytes. The icon needs 32 colour rows of 16 bytes and 32 mask rows
    // of 4, so the block is cut to 40 + 64 + 512 + 128 = 744 bytes.
    icon.resize(40 + 64 + 32 * 16 + 32 * 4);
    ASSERT_EQ(Check(icon, UTL_DIB_ICON, &info), 1);
    EXPECT_EQ(info.height, 32);
    icon.pop_back();
    EXPECT_EQ(Check(icon, UTL_DIB_ICON), 0) << "the mask's last byte is missing";
}

} // namespace
