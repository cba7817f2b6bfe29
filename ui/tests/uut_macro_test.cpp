// Directory macros of file-dialog paths: each known macro expands to its
// folder and ends the text, anything else refuses the path, and nothing is
// left allocated either way.
#include "uut.h"
#include "uut_macro.h"

#include "plt/memory.h"
#include "root_fixture.h"
#include "utf16.h"

namespace {

using brtest::U8;
using brtest::W;

class UutMacro : public brtest::RootFixture {};

TEST_F(UutMacro, ExpandsKnownMacrosAndRefusesTheRest)
{
    struct Case {
        const char *path;
        DWORD result;
        const char *expanded;  // for result 1
    };
    const Case cases[] = {
        {"%SYSTEM%", 1, "C:\\Windows\\System32"},
        {"%ICM%", 1, "C:\\Windows\\System32\\Spool\\Drivers\\Color"},
        {"%DRIVER%", 1, "C:\\Windows\\System32\\Spool\\Drivers\\x64\\3"},
        // The expansion ends the text: a file name after the macro is not kept.
        {"%DRIVER%\\brenna.chm", 1, "C:\\Windows\\System32\\Spool\\Drivers\\x64\\3"},
        {"D:\\%ICM%\\x.icm", 1, "D:\\C:\\Windows\\System32\\Spool\\Drivers\\Color"},
        {"C:\\Profiles\\sRGB.icm", 1, "C:\\Profiles\\sRGB.icm"},  // no macro: copied
        {"", 1, ""},
        {"%system%", 0, nullptr},  // names compare exactly
        {"%TEMP%", 0, nullptr},    // unknown macro
        {"%%", 0, nullptr},        // empty name
        {"a%DRIVER", 0, nullptr},  // no closing "%"
        {"%", 0, nullptr},
        {"%SYSTEM %", 0, nullptr},
        {"%SYSTEMX%", 0, nullptr},
        {"%SYS%", 0, nullptr},
    };
    for (const Case &c : cases) {
        size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
        std::u16string path = W(c.path);
        LPWSTR out = (LPWSTR)(ULONG_PTR)0x1;
        EXPECT_EQ(uut_ExpandPathMacros(path.c_str(), &out), c.result) << c.path;
        if (c.result) {
            ASSERT_NE(out, nullptr) << c.path;
            EXPECT_EQ(U8(out), c.expanded) << c.path;
            EXPECT_EQ(uut_FreeBlock(out), 1u);
        } else {
            EXPECT_EQ(out, nullptr) << c.path << ": a refusal hands nothing out";
        }
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before) << c.path;
    }
}

TEST_F(UutMacro, NullArgumentsAreRefused)
{
    LPWSTR out = nullptr;
    EXPECT_EQ(uut_ExpandPathMacros(nullptr, &out), 0u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(uut_ExpandPathMacros(TEXT("%SYSTEM%"), nullptr), 0u);
}

TEST_F(UutMacro, AnOutOfMemoryExpansionHandsNothingOut)
{
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    LPWSTR out = nullptr;
    EXPECT_EQ(uut_ExpandPathMacros(TEXT("%ICM%"), &out), 0u);
    EXPECT_EQ(out, nullptr);
    plt_FailAllocation(PLT_MEM_GLOBAL, 0);
}

}  // namespace
