/*
 * Exercises the Win32 string calls for length, copying, comparison, case mapping, character
 * classes, stepping and number parsing. Most tests walk a table of cases written as UTF-8, turn
 * them into UTF-16 with W, and turn results back with U8 for comparing. Buffers are filled
 * beforehand where a write past the terminator must show. The narrow stepping calls depend on the
 * "acp" setting of the test root, so the code page is set before they run.
 */
#include "plt/root.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <climits>
#include <string>

namespace {

using StringTest = brtest::RootFixture;
using brtest::U8;
using brtest::W;

// Lengths count UTF-16 units or bytes without the terminator.
TEST_F(StringTest, LengthsTreatNullAsEmpty)
{
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenW(TEXT("")), 0);
    EXPECT_EQ(lstrlenW(TEXT("印刷")), 2);
    EXPECT_EQ(lstrlenA("abc"), 3);
}

// The maximum includes the terminator: with 4, "abcd" becomes "abc" and a NUL, and with 5 it fits
// whole. A maximum of 1 leaves an empty string, and 0 leaves the buffer alone but still returns
// it.
TEST_F(StringTest, CopyNTruncatesAndAlwaysTerminates)
{
    struct Case {
        int max;
        const char *expected; // nullptr: buffer untouched
    } cases[] = {
        {0, nullptr}, {1, ""}, {4, "abc"}, {5, "abcd"}, {6, "abcd"}, {7, "abcd"},
    };
    for (const Case &c : cases) {
        WCHAR wide[8];
        char narrow[8];
        for (int i = 0; i < 8; ++i) {
            wide[i] = 'x';
            narrow[i] = 'x';
        }
        EXPECT_EQ(lstrcpynW(wide, TEXT("abcd"), c.max), wide) << c.max;
        EXPECT_EQ(lstrcpynA(narrow, "abcd", c.max), narrow) << c.max;
        if (!c.expected) {
            EXPECT_EQ(wide[0], 'x') << "max 0 writes nothing";
            EXPECT_EQ(narrow[0], 'x');
            continue;
        }
        EXPECT_EQ(U8(wide), c.expected) << c.max;
        EXPECT_STREQ(narrow, c.expected) << c.max;
        // Everything after the terminator must still hold the fill. For a maximum of 7, "abcd"
        // uses five elements and indexes 5 to 7 stay 'x', so the rest is not padded with zeros as
        // strncpy would do.
        size_t used = std::string(c.expected).size() + 1;
        for (size_t i = used; i < 8; ++i) {
            EXPECT_EQ(wide[i], 'x') << "max " << c.max << " wrote past the terminator at " << i;
            EXPECT_EQ(narrow[i], 'x');
        }
    }
    WCHAR buffer[4];
    // A null on either side is answered with null instead of the destination.
    EXPECT_EQ(lstrcpynW(nullptr, TEXT("a"), 4), nullptr);
    EXPECT_EQ(lstrcpynW(buffer, nullptr, 4), nullptr);
}

// Both calls return the destination, and a null destination or source gives null. The caller
// provides the room, as no size is passed: the joined path takes 17 of the 32 elements with its
// NUL.
TEST_F(StringTest, CopyAndConcatenate)
{
    WCHAR buffer[32];
    EXPECT_EQ(lstrcpyW(buffer, TEXT("Favorite")), buffer);
    EXPECT_EQ(lstrcatW(buffer, TEXT("\\UserSel")), buffer);
    EXPECT_EQ(U8(buffer), "Favorite\\UserSel");
    char narrow[16];
    lstrcpyA(narrow, "@PJL");
    lstrcatA(narrow, " EOJ");
    EXPECT_STREQ(narrow, "@PJL EOJ");
    EXPECT_EQ(lstrcpyW(nullptr, TEXT("a")), nullptr);
    EXPECT_EQ(lstrcatW(buffer, nullptr), nullptr);
}

// Reduces a result to -1, 0 or 1, because only the sign of a comparison has a meaning.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// Case breaks a tie only when the letters are otherwise equal. So "éa" comes before "ÉB" because a
// precedes b, although "é" and "É" differ in case, while "abc" against "ABC" is decided by case
// alone.
TEST_F(StringTest, ComparisonsFollowWordOrder)
{
    struct Case {
        const char *a, *b;
        int cmp, cmpi;
    } cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "ABC", -1, 0},   // same letters: lower case first
        {"a", "B", -1, -1},      // letters compare without case first
        {"B", "a", 1, 1},
        {"ab", "abc", -1, -1},
        {"", "a", -1, -1},
        {"1", "a", -1, -1},      // digits before letters
        {"_", "a", -1, -1},      // symbols before letters
        {"{", "0", -1, -1},
        {"Ärger", "ärger", 1, 0},
        {"éa", "ÉB", -1, -1},
        {"ДРАЙВЕР", "драйвер", 1, 0},
    };
    for (const Case &c : cases) {
        std::u16string a = W(c.a), b = W(c.b);
        EXPECT_EQ(Sign(lstrcmpW(a.c_str(), b.c_str())), c.cmp) << c.a << " vs " << c.b;
        // Swapping the operands must flip the sign, or sorting with this order would not be
        // consistent.
        EXPECT_EQ(Sign(lstrcmpW(b.c_str(), a.c_str())), -c.cmp) << c.b << " vs " << c.a;
        EXPECT_EQ(Sign(lstrcmpiW(a.c_str(), b.c_str())), c.cmpi) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(lstrcmpiA("KRDL", "krdl"), 0);
    EXPECT_LT(lstrcmpA("krdl", "KRDL"), 0);
    // Null sorts below the empty string here, and two nulls are equal.
    EXPECT_LT(lstrcmpW(nullptr, TEXT("")), 0);
    EXPECT_EQ(lstrcmpiW(nullptr, nullptr), 0);
}

// Mapping works in place and returns the pointer it was given. Each text goes up and then down
// again, so the lower-case check starts from the upper-case result. "ÿ" leaves Latin-1 on the way,
// as its capital is U+0178.
TEST_F(StringTest, CaseMappingCoversLatin1AndBeyond)
{
    struct Case {
        const char *lower, *upper;
    } cases[] = {
        {"abc xyz 09", "ABC XYZ 09"},
        {"àéîõüýþ", "ÀÉÎÕÜÝÞ"},
        {"ÿ", "Ÿ"},
        {"ā ł ž", "Ā Ł Ž"},
        {"αβγ", "ΑΒΓ"},
        {"привет", "ПРИВЕТ"},
        {"ａｂｃ", "ＡＢＣ"},
        {"÷×ß印", "÷×ß印"}, // no case
    };
    for (const Case &c : cases) {
        std::u16string s = W(c.lower);
        EXPECT_EQ(CharUpperW(&s[0]), &s[0]);
        EXPECT_EQ(U8(s), c.upper) << c.lower;
        EXPECT_EQ(CharLowerW(&s[0]), &s[0]);
        EXPECT_EQ(U8(s), c.lower) << c.upper;
    }
    // The single-character form carries the character in the pointer.
    EXPECT_EQ((WCHAR)reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>((ULONG_PTR)'q'))), 'Q');
    // A value this small is taken as a character, not an address, and the mapped character comes
    // back in the same form: É (0xC9) becomes é (0xE9).
    EXPECT_EQ((WCHAR)reinterpret_cast<ULONG_PTR>(CharLowerW(reinterpret_cast<LPWSTR>((ULONG_PTR)0xC9))), 0xE9);

    std::u16string s = W("abcdef");
    // The Buff forms go by a count and not by a terminator, and they return the number of
    // characters processed.
    EXPECT_EQ(CharUpperBuffW(&s[0], 3), 3u);
    EXPECT_EQ(U8(s), "ABCdef");
    EXPECT_EQ(CharLowerBuffW(&s[0], 2), 2u);
    EXPECT_EQ(U8(s), "abCdef");
    EXPECT_EQ(CharUpperBuffW(nullptr, 3), 0u);
}

// Letters without case, such as kana and ideographs, are alphabetic but neither upper nor lower.
// The full-width digit 0xFF11 counts as alphanumeric only, just like '5'.
TEST_F(StringTest, CharacterClasses)
{
    struct Case {
        WCHAR ch;
        bool alpha, alnum, upper, lower;
    } cases[] = {
        {'a', true, true, false, true},     {'Z', true, true, true, false},  {'5', false, true, false, false},
        {'_', false, false, false, false},  {' ', false, false, false, false}, {0xE9, true, true, false, true},
        {0xD7, false, false, false, false}, {0xDF, true, true, false, true},  {0x3042, true, true, false, false},
        {0x5370, true, true, false, false}, {0xFF71, true, true, false, false}, {0xFF11, false, true, false, false},
    };
    for (const Case &c : cases) {
        // The calls may answer any nonzero value for true, so !! brings it to a bool first.
        EXPECT_EQ(!!IsCharAlphaW(c.ch), c.alpha) << std::hex << (int)c.ch;
        EXPECT_EQ(!!IsCharAlphaNumericW(c.ch), c.alnum) << std::hex << (int)c.ch;
        EXPECT_EQ(!!IsCharUpperW(c.ch), c.upper) << std::hex << (int)c.ch;
        EXPECT_EQ(!!IsCharLowerW(c.ch), c.lower) << std::hex << (int)c.ch;
    }
}

TEST_F(StringTest, CharNextAndPrevStepOverWholeCharacters)
{
    // The units are e, the combining mark, x and two surrogates, with the terminator at index 5.
    std::u16string s = W("e\u0301x\U0001F600");
    LPCWSTR p = s.c_str();
    EXPECT_EQ(CharNextW(p), p + 2) << "a combining mark belongs to its base";
    EXPECT_EQ(CharNextW(p + 2), p + 3);
    EXPECT_EQ(CharNextW(p + 3), p + 5) << "a surrogate pair is one character";
    EXPECT_EQ(CharNextW(p + 5), p + 5) << "stays at the terminator";
    EXPECT_EQ(CharPrevW(p, p + 5), p + 3);
    EXPECT_EQ(CharPrevW(p, p + 2), p);
    // Stepping back stops at the start of the string.
    EXPECT_EQ(CharPrevW(p, p), p);

    // Code page 932 has two-byte characters, so CharNextA and CharPrevA must know the lead bytes
    // from here on.
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    const char sjis[] = "\x88\xf3\xb1z\x82"; // 印, half-width ｱ, z, a lone lead byte
    EXPECT_EQ(CharNextA(sjis), sjis + 2);
    EXPECT_EQ(CharNextA(sjis + 2), sjis + 3) << "half-width katakana is one byte";
    EXPECT_EQ(CharNextA(sjis + 4), sjis + 5) << "a lead byte before the NUL is one byte";
    EXPECT_EQ(CharNextA(sjis + 5), sjis + 5);
    // Going back from 3 lands on the one-byte katakana at 2, and from 2 it lands on 0, as bytes 0
    // and 1 form one character.
    EXPECT_EQ(CharPrevA(sjis, sjis + 3), sjis + 2);
    EXPECT_EQ(CharPrevA(sjis, sjis + 2), sjis);
    // The code page passed in counts, not the setting: in 1252 the first byte is a character of
    // its own.
    EXPECT_EQ(CharNextExA(1252, sjis, 0), sjis + 1);
}

// Parsing skips white space, takes one sign directly before the digits and stops at the first
// other character. Values out of range stick at INT_MAX or INT_MIN instead of wrapping, so
// 2147483648 reads as 2147483647.
TEST_F(StringTest, WtoiFollowsTheRunTime)
{
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"42", 42},           {"  -17xyz", -17},   {"+8", 8},          {"\t\n 3", 3},
        {"", 0},              {"abc", 0},          {"- 5", 0},         {"2147483647", INT_MAX},
        {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN},
        {"007", 7},
    };
    for (const Case &c : cases) {
        std::u16string s = W(c.text);
        EXPECT_EQ(_wtoi(s.c_str()), c.value) << c.text;
        EXPECT_EQ(_wtol(s.c_str()), c.value) << c.text;
    }
    EXPECT_EQ(_wtoi(nullptr), 0);
}

} // namespace
