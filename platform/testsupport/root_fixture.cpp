#include "root_fixture.h"

#include "plt/fonts.h"
#include "plt/root.h"

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace brtest {

std::string MakeFreshRoot()
{
    static std::atomic<int> serial{0};
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "root";
    for (char &c : name)
        if (c == '/' || c == ' ')
            c = '_';
    std::string dir = std::string(BRENNA_TEST_TMP) + "/" + name + "-" + std::to_string(getpid()) + "-" +
                      std::to_string(serial++);
    std::filesystem::remove_all(dir);
    if (!plt_InitRoot(dir))
        ADD_FAILURE() << "cannot make system root " << dir;
    else if (!plt_WriteDefaultFontList())
        ADD_FAILURE() << "cannot write the font list of " << dir;
    plt_ResetForTest();
    return dir;
}

void RootFixture::SetUp()
{
    root_ = MakeFreshRoot();
}

void RootFixture::TearDown()
{
    plt_ResetForTest();
    std::error_code ec;
    if (!HasFailure())
        std::filesystem::remove_all(root_, ec);
}

} // namespace brtest
