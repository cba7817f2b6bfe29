// The quarter turn of images into the job's rotation buffer: the mapping, each
// depth, the block reused and replaced, and the images that stay unturned.
#include <windows.h>

#include "draw/clr.h"
#include "plt/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Turns small images with clr_RotateImage and checks the pixels, the size of the block and the
// refusals. A RotateBuffer is made once, passed to one turn after another and freed at the end; it
// owns the block the turned pixels are in, and the caller gets a pointer into it. That pointer
// holds until a larger image replaces the block or the buffer is freed.
TEST(ClrRotate, ThreeByTwoTurnsClockwise)
{
    RotateBuffer *buffer = clr_NewRotateBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->size, 0u);
    const BYTE image[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    BYTE *out = nullptr;
    ASSERT_EQ(clr_RotateImage(buffer, 3, 2, 3, 8, image, 1, &out), CLR_ROTATED);
    ASSERT_EQ(out, buffer->data);
    // The rows abc and def become da, eb and fc: the left column, read from the bottom up, is the
    // new top row.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 6), "daebfc");
    clr_FreeRotateBuffer(buffer);
}

TEST(ClrRotate, EachDepthMovesWholePixels)
{
    for (DWORD bits : {8u, 16u, 24u, 32u}) {
        DWORD n = bits / 8;
        // The three extra bytes make a turn that steps by width times pixel size, not by rowBytes,
        // go wrong from the second row on.
        const DWORD width = 5, height = 3, rowBytes = width * n + 3;  // rows with padding
        std::vector<BYTE> image(rowBytes * height);
        // No two bytes of the pattern are equal and the largest is 2 * 50 + 4 * 8 + 3 = 135, so
        // the cast loses nothing and a misplaced byte shows.
        for (DWORD j = 0; j < height; ++j)
            for (DWORD i = 0; i < width; ++i)
                for (DWORD k = 0; k < n; ++k)
                    image[j * rowBytes + i * n + k] = static_cast<BYTE>(j * 50 + i * 8 + k);
        RotateBuffer *buffer = clr_NewRotateBuffer();
        BYTE *out = nullptr;
        ASSERT_EQ(clr_RotateImage(buffer, width, height, rowBytes, bits, image.data(), 4, &out), CLR_ROTATED) << bits;
        // A turned row holds height pixels and is rounded up to the alignment of 4 passed in: 3,
        // 6, 9 and 12 bytes become 4, 8, 12 and 12.
        DWORD outRow = (height * n + 3) / 4 * 4;
        EXPECT_EQ(buffer->size, outRow * width) << bits;
        for (DWORD i = 0; i < width; ++i)
            for (DWORD j = 0; j < height; ++j)
                for (DWORD k = 0; k < n; ++k)
                    ASSERT_EQ(out[i * outRow + (height - 1 - j) * n + k], image[j * rowBytes + i * n + k])
                        << bits << " " << i << " " << j;
        clr_FreeRotateBuffer(buffer);
    }
}

TEST(ClrRotate, TheBlockIsReusedUntilALargerImageReplacesIt)
{
    RotateBuffer *buffer = clr_NewRotateBuffer();
    std::vector<BYTE> big(100 * 80 * 3, 0xAB), small(50 * 50 * 3, 0x11), large(200 * 200 * 3, 0x22);
    BYTE *out = nullptr;
    ASSERT_EQ(clr_RotateImage(buffer, 100, 80, 300, 24, big.data(), 1, &out), CLR_ROTATED);
    // 80 pixels of 3 bytes make rows of 240, and there are 100 of them.
    EXPECT_EQ(buffer->size, 24000u);
    BYTE *first = buffer->data;
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    ASSERT_EQ(clr_RotateImage(buffer, 50, 50, 150, 24, small.data(), 1, &out), CLR_ROTATED);
    // The size is that of the block, not of the image last turned, so it does not shrink.
    EXPECT_EQ(buffer->size, 24000u);
    EXPECT_EQ(buffer->data, first);
    EXPECT_EQ(out[7499], 0x11);
    EXPECT_EQ(out[7500], 0xAB);  // past the 7,500 bytes zeroed and written the old image stays
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
    ASSERT_EQ(clr_RotateImage(buffer, 200, 200, 600, 24, large.data(), 1, &out), CLR_ROTATED);
    EXPECT_EQ(buffer->size, 120000u);
    // The count is unchanged because the old block was freed when the new one of 600 * 200 bytes
    // took its place.
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
    clr_FreeRotateBuffer(buffer);
    clr_FreeRotateBuffer(nullptr);
}

TEST(ClrRotate, ImagesThatStayUnturned)
{
    RotateBuffer *buffer = clr_NewRotateBuffer();
    const BYTE image[64] = {};
    BYTE *out = nullptr;
    struct Case {
        const char *what;
        RotateBuffer *buffer;
        DWORD width, height, rowBytes, bits;
    };
    // Eight pixels of 8 bits need 8 bytes, so rows of 7 are refused. In the last row 65536 * 65536
    // is 2 to the power 32, which cut to 32 bits would be 0 and look like a block that fits.
    const Case cases[] = {
        {"one bit", buffer, 8, 8, 1, 1},
        {"four bits", buffer, 8, 8, 4, 4},
        {"no buffer", nullptr, 2, 2, 2, 8},
        {"rows shorter than the width", buffer, 8, 2, 7, 8},
        // 65,535 x 65,535 x 4 bytes does not fit the limit, and the product is not wrapped to 32 bits.
        {"block above the limit", buffer, 65535, 65535, 65535 * 4, 32},
        {"product that wraps 32 bits", buffer, 65536, 65536, 65536, 8},
    };
    for (const Case &c : cases) {
        out = nullptr;
        EXPECT_EQ(clr_RotateImage(c.buffer, c.width, c.height, c.rowBytes, c.bits, image, 1, &out), CLR_NOT_ROTATED)
            << c.what;
        // A refusal leaves the caller's pointer alone, so it has to be set before the call to mean
        // anything afterwards.
        EXPECT_EQ(out, nullptr) << c.what;
    }
    EXPECT_EQ(buffer->size, 0u);
    // No memory for the block: not turned, the buffer as it was.
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    EXPECT_EQ(clr_RotateImage(buffer, 4, 4, 4, 8, image, 1, &out), CLR_NOT_ROTATED);
    plt_FailAllocation(PLT_MEM_GLOBAL, 0);
    // Had the size been set before the allocation failed, the next turn would take it for a block
    // that is there.
    EXPECT_EQ(buffer->size, 0u);
    clr_FreeRotateBuffer(buffer);
}

}  // namespace
