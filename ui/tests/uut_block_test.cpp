// The plain-block helper frees what GlobalAlloc made and refuses null.
#include "uut.h"

#include "plt/memory.h"
#include "root_fixture.h"

namespace {

class UutBlock : public brtest::RootFixture {};

TEST_F(UutBlock, FreesABlockAndAnswersOne)
{
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    void *block = GlobalAlloc(GPTR, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(uut_FreeBlock(block), 1u);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before);
}

TEST_F(UutBlock, NullAnswersZero)
{
    EXPECT_EQ(uut_FreeBlock(nullptr), 0u);
}

} // namespace
