// ANSI and double-byte text in code pages 1252 and 932 (no character split),
// text cuts, paths and directories, and the administrator write probe as an
// administrator, as a user and with the probe's delete failing.
#include "uut_testing.h"

#include "plt/registry.h"

#include <string>

namespace {

class UutPath : public uuttest::UutFixture {};

TEST_F(UutPath, AnsiFormsInBothCodePages)
{
    struct Case {
        const char *page;
        const char16_t *text;
        // Bytes without the terminator. In 932 "a", the ideographic space and "b" take 1 + 2 + 1 =
        // 4, although the text has three characters.
        INT bytes;
    } cases[] = {{"1252", u"abc", 3}, {"1252", u"\u00E9t\u00E9", 3}, {"932", u"abc", 3}, {"932", u"\u3042\u3044", 4},
                 {"932", u"a\u3000b", 4}, {"932", u"\uFF71", 1},  // half-width katakana is one byte
                 {"1252", u"", 0}};
    for (const Case &c : cases) {
        // The conversions take no code page argument and follow the system setting, so it has to
        // be switched before the first call of each row.
        CodePage(c.page);
        LPCWSTR text = reinterpret_cast<LPCWSTR>(c.text);
        EXPECT_EQ(uut_AnsiByteLength(text), c.bytes) << brtest::U8(text) << " in " << c.page;
        LPSTR ansi = nullptr;
        // Starting at -1 makes the empty text prove that a length of 0 is really written.
        INT length = -1;
        ASSERT_EQ(uut_WideToAnsi(text, &ansi, &length), 1);
        EXPECT_EQ(length, c.bytes);
        LPWSTR back = nullptr;
        INT chars = 0;
        ASSERT_EQ(uut_AnsiToWide(ansi, &back, &chars), 1);
        EXPECT_EQ(std::u16string(back), std::u16string(c.text)) << "the text comes back in " << c.page;
        // The two directions count differently: for "abc" uut_WideToAnsi reports 3, without the
        // NUL, and uut_AnsiToWide reports 4, with it.
        EXPECT_EQ(chars, lstrlenW(text) + 1) << "characters with the NUL";
        GlobalFree(ansi);
        GlobalFree(back);
    }
    EXPECT_EQ(uut_AnsiByteLength(nullptr), 0);
    LPSTR none = reinterpret_cast<LPSTR>(1);
    INT length = 0;
    EXPECT_EQ(uut_WideToAnsi(nullptr, &none, &length), 0);
    EXPECT_EQ(none, nullptr);
}

TEST_F(UutPath, CutsNeverSplitADoubleByteCharacter)
{
    struct Case {
        const char *page;
        const char16_t *text;
        // A budget in ANSI bytes, not in characters. Two kana cut to 3 bytes keep only the first,
        // because the second would need bytes 3 and 4; cut to 1 byte they leave an empty text.
        INT n;
        const char16_t *cut;
    } cases[] = {
        {"932", u"a\u3042b", 2, u"a"},         // the kana would take bytes 2 and 3
        {"932", u"a\u3042b", 3, u"a\u3042"},
        {"932", u"\u3042\u3044", 3, u"\u3042"},
        {"932", u"\u3042\u3044", 1, u""},
        {"932", u"ab", 5, u"ab"},
        {"1252", u"a\u00E9b", 2, u"a\u00E9"},  // one byte each in 1252
        {"1252", u"abc", 0, u""},
    };
    for (const Case &c : cases) {
        CodePage(c.page);
        // The cut is made in place, so each row works on its own writable copy of the literal.
        std::u16string text(c.text);
        EXPECT_EQ(uut_TruncateToAnsiBytes(c.n, reinterpret_cast<LPWSTR>(text.data())), 1);
        // The string object keeps its old size after the cut; going through c_str() stops at the
        // new NUL and so compares only what is left.
        EXPECT_EQ(std::u16string(text.c_str()), std::u16string(c.cut)) << brtest::U8(c.text) << " to " << c.n;
    }
    EXPECT_EQ(uut_TruncateToAnsiBytes(3, nullptr), 0);
}

TEST_F(UutPath, RemovedCharactersStepOverDoubleByteOnes)
{
    struct Case {
        const char *page;
        const char *text;
        // A set of single characters, not a substring: " ," removes every blank and every comma.
        // In 932 a lead byte makes the scan skip its trail byte too, so 0x40 goes only where it
        // stands alone.
        const char *remove;
        const char *after;
    } cases[] = {
        {"1252", "a-b-c", "-", "abc"},
        {"1252", "a b,c", " ,", "abc"},
        {"1252", "\x81\x40x", "\x40", "\x81x"},   // no lead bytes in 1252
        {"932", "\x81\x40x@", "\x40", "\x81\x40x"},  // the trail byte 0x40 is no "@"
        {"932", "\x82\xA0-\x82\xA2", "-", "\x82\xA0\x82\xA2"},
        {"1252", "abc", "", "abc"},
    };
    for (const Case &c : cases) {
        CodePage(c.page);
        std::string text(c.text);
        EXPECT_EQ(uut_RemoveChars(text.data(), c.remove), 1);
        EXPECT_EQ(std::string(text.c_str()), c.after) << c.text << " in " << c.page;
    }
    EXPECT_EQ(uut_RemoveChars(nullptr, "-"), 0);
}

TEST_F(UutPath, SmallTextCuts)
{
    std::u16string text = u"Letter (8.5 x 11) (inch)";
    // The cut falls at the last "(", so the size in the first pair survives, and the blank before
    // the cut stays as well. Without a parenthesis the answer is 0 and the text is left as it was.
    EXPECT_EQ(uut_CutAtParenthesis(reinterpret_cast<LPWSTR>(text.data())), 1);
    EXPECT_EQ(std::u16string(text.c_str()), u"Letter (8.5 x 11) ");
    std::u16string plain = u"A4";
    EXPECT_EQ(uut_CutAtParenthesis(reinterpret_cast<LPWSTR>(plain.data())), 0);
    EXPECT_EQ(std::u16string(plain.c_str()), u"A4");

    struct Append {
        const char16_t *start;
        const char16_t *text;
        // Counts characters with the NUL: "ab" + "cd" needs 5, and 4 leaves "abc". A start text
        // that is already too long is shortened too, so "abcd" with 3 becomes "ab".
        INT capacity;
        const char16_t *after;
    } appends[] = {{u"ab", u"cd", 10, u"abcd"}, {u"ab", u"cd", 5, u"abcd"}, {u"ab", u"cd", 4, u"abc"},
                   {u"ab", u"cd", 3, u"ab"},     {u"", u"xyz", 2, u"x"},    {u"abcd", u"e", 3, u"ab"}};
    for (const Append &a : appends) {
        // Larger than every capacity in the table, so the limit at work is the argument and not
        // the array.
        WCHAR buffer[16] = {0};
        lstrcpyW(buffer, reinterpret_cast<LPCWSTR>(a.start));
        EXPECT_EQ(uut_AppendBounded(buffer, reinterpret_cast<LPCWSTR>(a.text), a.capacity), 1);
        EXPECT_EQ(std::u16string(buffer), std::u16string(a.after)) << brtest::U8(a.start) << " + " << a.capacity;
    }
    WCHAR buffer[4] = {0};
    // With a capacity of 0 not even the NUL has room, so the call is refused rather than cut.
    EXPECT_EQ(uut_AppendBounded(buffer, TEXT("x"), 0), 0);

    struct Extract {
        const char16_t *text;
        INT answer;
        // The span runs from the first opening mark to the last closing one: "[x]y]" gives "x]y"
        // and "a[b[c]" gives "b[c". In "]x[" the closing mark comes first, so there is no span.
        const char16_t *inside;
    } extracts[] = {{u"a[bc]d", 1, u"bc"},   {u"[x]y]", 1, u"x]y"}, {u"[]", 1, u""},  {u"x[", 0, nullptr},
                    {u"]x[", 0, nullptr},    {u"[", 0, nullptr},     {u"", 0, nullptr}, {u"ab", 0, nullptr},
                    {u"a[b[c]", 1, u"b[c"}};
    for (const Extract &e : extracts) {
        LPWSTR out = reinterpret_cast<LPWSTR>(1);
        INT length = -1;
        EXPECT_EQ(uut_ExtractDelimited(&out, &length, reinterpret_cast<LPCWSTR>(e.text), '[', ']'), e.answer)
            << brtest::U8(e.text);
        if (e.answer) {
            EXPECT_EQ(std::u16string(out), std::u16string(e.inside));
            EXPECT_EQ(length, lstrlenW(out));
            GlobalFree(out);
        } else {
            EXPECT_EQ(out, nullptr) << brtest::U8(e.text);
        }
    }
}

TEST_F(UutPath, PathsAndDirectories)
{
    EXPECT_EQ(std::u16string(uut_PathTail(TEXT("C:\\a\\b.chm"))), u"b.chm");
    EXPECT_EQ(std::u16string(uut_PathTail(TEXT("b.chm"))), u"b.chm");
    EXPECT_EQ(std::u16string(uut_PathTail(TEXT("C:\\a\\"))), u"");
    EXPECT_EQ(uut_PathTail(nullptr), nullptr);

    WCHAR before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    EXPECT_EQ(uut_DirectoryExists(TEXT("C:\\Windows")), 1);
    EXPECT_EQ(uut_DirectoryExists(TEXT("C:\\NoSuchFolder")), 0);
    WCHAR after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_EQ(std::u16string(after), std::u16string(before)) << "the current directory is restored";

    // None of the three folders is there at first, so the call has to create each prefix in turn.
    EXPECT_TRUE(uut_CreateDirectoryPath(TEXT("C:\\Made\\Two\\Three")));
    EXPECT_EQ(uut_DirectoryExists(TEXT("C:\\Made\\Two\\Three")), 1);
    // FALSE doesn't mean that the folder is missing; a caller who needs to know that has to ask
    // uut_DirectoryExists.
    EXPECT_FALSE(uut_CreateDirectoryPath(TEXT("C:\\Made\\Two\\Three"))) << "the last create answers: it exists";
    // A trailing backslash makes the folder as a prefix; the whole path then exists.
    EXPECT_FALSE(uut_CreateDirectoryPath(TEXT("C:\\Made\\Two\\Four\\")));
    EXPECT_EQ(uut_DirectoryExists(TEXT("C:\\Made\\Two\\Four")), 1);
    EXPECT_TRUE(uut_CreateDirectoryPath(TEXT("Single")));
    EXPECT_EQ(uut_DirectoryExists(TEXT("Single")), 1) << "a path without a backslash is one folder";
    EXPECT_FALSE(uut_CreateDirectoryPath(nullptr));
}

TEST_F(UutPath, WriteProbeAsAdministratorAndAsUser)
{
    struct Case {
        const char *admin;
        INT answer;
    } cases[] = {{"1", 1}, {"0", 0}};
    for (const Case &c : cases) {
        // Decides whether writing under HKEY_LOCAL_MACHINE is allowed, so it is set before the
        // probe runs.
        ASSERT_TRUE(plt_SetSetting("admin", c.admin));
        EXPECT_EQ(uut_TestAdminWrite(), c.answer) << "admin=" << c.admin;
        EXPECT_EQ(plt_DumpRegistry("HKLM").find("WriteCheck"), std::string::npos) << "no probe value stays";
    }
}

TEST_F(UutPath, AFailedDeleteOfTheProbeIsTraced)
{
    ASSERT_TRUE(plt_SetSetting("admin", "1"));
    // Tracing has to be on before the probe, since the message is looked for in the log file
    // afterwards.
    TraceOn();
    plt_FailRegistryWrite(2, ERROR_ACCESS_DENIED);  // the write succeeds, its delete fails
    // The write alone decides the answer; a failed delete is only logged. The "error 5" in the
    // message is ERROR_ACCESS_DENIED, the code injected above.
    EXPECT_EQ(uut_TestAdminWrite(), 1);
    // Ends the injected failure, so that later registry writes aren't affected.
    plt_FailRegistryWrite(0, 0);
    EXPECT_NE(TraceText().find("write-check value under HKEY_LOCAL_MACHINE cannot be deleted (error 5)"),
              std::string::npos)
        << TraceText();
}

} // namespace
