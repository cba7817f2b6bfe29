#include "root_fixture.h"

#include "plt/fonts.h"
#include "plt/root.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace brtest {

namespace {

std::mutex g_rootsLock;
std::vector<std::string> *g_roots; // made by this program, to go if it passes

// A program whose tests all passed removes the roots it made (each holds a copy
// of every installed driver file); one with a failure keeps them to be looked at.
void RemoveRootsOfPassedProgram()
{
    std::lock_guard<std::mutex> hold(g_rootsLock);
    if (!g_roots || ::testing::UnitTest::GetInstance()->Failed())
        return;
    std::error_code ec;
    for (const std::string &dir : *g_roots)
        std::filesystem::remove_all(dir, ec);
    g_roots->clear();
}

void RememberRoot(const std::string &dir)
{
    std::lock_guard<std::mutex> hold(g_rootsLock);
    if (!g_roots) {
        g_roots = new std::vector<std::string>;
        std::atexit(RemoveRootsOfPassedProgram);
    }
    g_roots->push_back(dir);
}

} // namespace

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
    RememberRoot(dir);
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
