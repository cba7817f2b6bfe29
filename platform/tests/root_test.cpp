/*
 * Checks that a system root starts with its default settings and driver folder, and that stored
 * settings read back while absent or non-numeric ones give the caller's fallback.
 */
#include "plt/root.h"
#include "root_fixture.h"

#include <filesystem>

namespace {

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
    // The value itself holds an equals sign, which must come back intact.
    EXPECT_TRUE(plt_SetSetting("newkey", "x=y"));
    EXPECT_EQ(plt_GetSetting("acp"), "932");
    EXPECT_EQ(plt_GetSetting("newkey"), "x=y");
    EXPECT_EQ(plt_GetSetting("absent", "dflt"), "dflt");
    EXPECT_EQ(plt_GetSettingInt("user", -5), -5);  // not a number
}

} // namespace
