#include "plt/root.h"
#include "root_fixture.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace {

// The process's environment as it stands.
std::vector<std::string> Environment()
{
    std::vector<std::string> all;
    for (char **e = environ; e && *e; ++e)
        all.emplace_back(*e);
    return all;
}

// Threads that use the process's shared state of the layer (files, the root
// folder) while the main thread reads the root: the environment must already
// hold everything the layer publishes, since a change of it while another
// thread reads it can crash the reader. Runs as the first thing of its process.
DWORD WINAPI UseTheLayer(LPVOID p)
{
    auto *stop = static_cast<std::atomic<bool> *>(p);
    while (!stop->load()) {
        HANDLE f = CreateFileW(TEXT("C:\\Windows\\Temp\\env.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE)
            CloseHandle(f);
        (void)plt_RootDir();
    }
    return 0;
}

TEST(RootEnvironmentTest, TheLayerPublishesItsStateAsTheProgramLoadsAndNeverChangesTheEnvironmentLater)
{
    // Nothing of the layer has been called in this test's process yet.
    EXPECT_NE(std::getenv("BRENNA_PLT_PROCESS"), nullptr);
    EXPECT_NE(std::getenv("BRENNA_PLT_KERNEL"), nullptr);
    std::vector<std::string> before = Environment();
    std::atomic<bool> stop{false};
    HANDLE threads[3];
    for (HANDLE &t : threads)
        t = CreateThread(nullptr, 0, UseTheLayer, &stop, 0, nullptr);
    for (int i = 0; i < 2000; ++i)
        (void)plt_RootDir();
    stop = true;
    for (HANDLE t : threads) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
        CloseHandle(t);
    }
    EXPECT_EQ(Environment(), before);
}

using RootTest = brtest::RootFixture;

TEST_F(RootTest, FreshRootHasDefaultSettingsAndFolders)
{
    EXPECT_EQ(plt_RootDir(), Root());
    EXPECT_EQ(plt_GetSetting("acp"), "1252");
    EXPECT_EQ(plt_GetSettingInt("lcid", 0), 1033);
    EXPECT_TRUE(std::filesystem::is_directory(RootPath("drives/c/Windows/System32/spool/drivers/x64/3")));
}

TEST_F(RootTest, SettingsPersistAndMissingOnesFallBack)
{
    EXPECT_TRUE(plt_SetSetting("acp", "932"));
    EXPECT_TRUE(plt_SetSetting("newkey", "x=y"));
    EXPECT_EQ(plt_GetSetting("acp"), "932");
    EXPECT_EQ(plt_GetSetting("newkey"), "x=y");
    EXPECT_EQ(plt_GetSetting("absent", "dflt"), "dflt");
    EXPECT_EQ(plt_GetSettingInt("user", -5), -5);  // not a number
}

} // namespace
