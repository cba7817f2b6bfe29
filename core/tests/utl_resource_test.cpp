// The resource module: loaded as data from the driver directory on first use
// while module references are held, kept, tried again after a failure and
// freed with the last reference; the texts the core takes from it.
#include <windows.h>

#include "driver_install.h"
#include "itm_testing.h"
#include "utf16.h"
#include "utl.h"

#include <string>

namespace {

class UtlResource : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        itm_InitModulePaths(itmtest::FakeModule(), itmtest::ModulePath().c_str());
    }
    void TearDown() override
    {
        itm_ReleaseModule();
        RootFixture::TearDown();
    }
    // Installs the built resource module under the name the module paths give.
    void Install()
    {
        WCHAR path[MAX_PATH + 1];
        ASSERT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
        std::string name = brtest::U8(path);
        name = name.substr(name.rfind('\\') + 1);
        ASSERT_TRUE(brtest::InstallDriverFile("brennares.zrs", name));
    }
    std::u16string String(UINT id)
    {
        WCHAR text[256];
        INT n = utl_LoadResourceString(id, text, 256);
        return std::u16string(text, n > 0 ? n : 0);
    }
};

TEST_F(UtlResource, MissingModuleIsTriedAgainThenKept)
{
    EXPECT_EQ(utl_GetResourceModule(), nullptr);
    EXPECT_EQ(String(265), u"");
    Install();
    HMODULE module = utl_GetResourceModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(utl_ResourceModule(), module);
    EXPECT_EQ(itm_GetResourceModule(), module);
    EXPECT_EQ(utl_LoadResourceModule(), module);
}

TEST_F(UtlResource, TextsOfTheModule)
{
    Install();
    struct Case { UINT id; const char *text; };
    const Case cases[] = {{265, "Printer Settings"}, {16, "Custom"}, {17, "1033"}, {5146, "1033"},
                          {703, "%1s x %2s mm"}, {706, "\n\t%1s : %2s"}, {1770, "Urgent"}, {1789, "Message"},
                          {6, "Printer Driver"}, {3, "This printer is shared on the network. Print the document on it?"}};
    for (const Case &c : cases)
        EXPECT_EQ(brtest::U8(String(c.id)), c.text) << c.id;
    EXPECT_EQ(String(4321), u"");  // an id the module does not hold
    // Reading direction: neither text reads right to left.
    EXPECT_NE(String(5146), u"1037");
    EXPECT_NE(String(5146), u"");
    WCHAR name[32];
    ASSERT_EQ(utl_MakeUserDefinedName(4, name, 32), 1);
    EXPECT_EQ(std::u16string(name), u"Custom5");
    EXPECT_EQ(utl_LoadResourceString(265, nullptr, 10), 0);
    WCHAR shortBuffer[4];
    EXPECT_EQ(utl_LoadResourceString(265, shortBuffer, 4), 3);
    EXPECT_EQ(std::u16string(shortBuffer), u"Pri");
}

TEST_F(UtlResource, EveryConstraintMessageTakesItsArguments)
{
    Install();
    // Each message the constraint steps show, with the number of numbered arguments it is filled with.
    struct Case { UINT id; int arguments; };
    const Case cases[] = {{700, 3}, {701, 3}, {705, 4}, {707, 2}, {708, 2}, {709, 4}, {710, 2},
                          {711, 1}, {712, 1}, {713, 1}, {714, 1}, {715, 3}, {716, 3}, {724, 2},
                          {725, 3}, {4733, 2}, {703, 2}, {704, 4}, {706, 2}, {9247, 2}};
    for (const Case &c : cases) {
        std::string text = brtest::U8(String(c.id));
        ASSERT_FALSE(text.empty()) << c.id;
        for (int k = 1; k <= c.arguments + 1; ++k) {
            bool used = text.find("%" + std::to_string(k)) != std::string::npos;
            EXPECT_EQ(used, k <= c.arguments) << c.id << " argument " << k << ": " << text;
        }
    }
    for (UINT id : {265u, 302u, 305u, 306u, 426u})
        EXPECT_FALSE(String(id).empty()) << id;
}

TEST_F(UtlResource, FreedWithTheLastReference)
{
    Install();
    itm_InitModulePaths(itmtest::FakeModule(), itmtest::ModulePath().c_str());  // a second reference
    ASSERT_NE(utl_GetResourceModule(), nullptr);
    itm_FreeResourceModule();
    EXPECT_NE(itm_GetResourceModule(), nullptr);
    itm_FreeResourceModule();
    EXPECT_EQ(itm_GetResourceModule(), nullptr);
    // Without references nothing is loaded again.
    EXPECT_EQ(utl_GetResourceModule(), nullptr);
}

TEST_F(UtlResource, DamagedModuleGivesNoTexts)
{
    WCHAR path[MAX_PATH + 1];
    ASSERT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
    std::string name = brtest::U8(path);
    ASSERT_TRUE(brtest::WriteDriverFile(name.substr(name.rfind('\\') + 1), "BRSC\x01\x00\xff\xff"));
    EXPECT_EQ(String(265), u"");
    WCHAR label[32];
    ASSERT_EQ(utl_MakeUserDefinedName(0, label, 32), 1);
    EXPECT_EQ(std::u16string(label), u"ユーザー定義1");
}

} // namespace
