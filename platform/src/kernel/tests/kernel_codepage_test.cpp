/*
 * Checks the Windows code page calls: page settings, page information, lead bytes, and conversion
 * in both directions with its sizes, flags and errors. Two helpers run a conversion as callers
 * usually do, a size query followed by the real call, and the tests compare their results with
 * literal bytes and text. Tests of buffer limits and errors call the API directly, because the
 * helpers hide a failed call behind an empty result. Last error is set to 0xdeadbeef before such
 * calls, so a value left untouched can be told from one that was written.
 */
#include "plt/root.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <string>

namespace {

using CodePageTest = brtest::RootFixture;
using brtest::U8;
using brtest::W;

// Converts bytes of a page to UTF-16 with the size query first; "" and the error on failure.
std::u16string ToWide(UINT cp, const std::string &bytes, DWORD flags = 0)
{
    // The length is passed explicitly, so the count holds no terminating NUL and the string can be
    // sized with it directly.
    int n = MultiByteToWideChar(cp, flags, bytes.data(), (int)bytes.size(), nullptr, 0);
    if (n <= 0)
        return u"";
    std::u16string out(n, u'\0');
    // The real call must report the same count as the query; a mismatch fails the test but still
    // returns the buffer.
    EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), (int)bytes.size(), &out[0], n), n);
    return out;
}

// Mirrors ToWide for the other direction. The flags, default character and used pointer go to both
// calls, so what the caller finds in used is what the second call left there.
std::string ToBytes(UINT cp, const std::u16string &text, DWORD flags = 0, LPCSTR defaultChar = nullptr,
                    BOOL *used = nullptr)
{
    int n = WideCharToMultiByte(cp, flags, text.data(), (int)text.size(), nullptr, 0, defaultChar, used);
    if (n <= 0)
        return "";
    std::string out(n, '\0');
    EXPECT_EQ(WideCharToMultiByte(cp, flags, text.data(), (int)text.size(), &out[0], n, defaultChar, used), n);
    return out;
}

TEST_F(CodePageTest, AnsiAndOemPagesComeFromTheSettings)
{
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 850u);
    // ASSERT stops here if the setting is refused, as the checks below depend on it. They show
    // that the change takes effect at once, for the page numbers, for IsDBCSLeadByte and for
    // CP_ACP conversions.
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    ASSERT_TRUE(plt_SetSetting("oemcp", "932"));
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(GetOEMCP(), 932u);
    EXPECT_TRUE(IsDBCSLeadByte(0x88));
    EXPECT_EQ(U8(ToWide(CP_ACP, "\x88\xf3")), "印");
}

TEST_F(CodePageTest, PageInformation)
{
    // The lead bytes are pairs of first and last value, closed by zeros: 932 has the two ranges
    // 0x81-0x9F and 0xE0-0xFC. CP_ACP expects the single-byte answer of the default page 1252.
    struct Case {
        UINT cp;
        UINT maxCharSize;
        BYTE leads[6];
    } cases[] = {
        {1252, 1, {0}},
        {850, 1, {0}},
        {932, 2, {0x81, 0x9F, 0xE0, 0xFC, 0, 0}},
        {936, 2, {0x81, 0xFE, 0, 0}},
        {949, 2, {0x81, 0xFE, 0, 0}},
        {950, 2, {0x81, 0xFE, 0, 0}},
        {CP_UTF8, 4, {0}},
        {CP_ACP, 1, {0}},
    };
    for (const Case &c : cases) {
        CPINFO info;
        // Filled with a nonzero pattern so that the zeros expected below must have been written by
        // the call.
        memset(&info, 0xcc, sizeof info);
        ASSERT_TRUE(GetCPInfo(c.cp, &info)) << c.cp;
        EXPECT_EQ(info.MaxCharSize, c.maxCharSize) << c.cp;
        EXPECT_EQ(info.DefaultChar[0], '?') << c.cp;
        EXPECT_EQ(info.DefaultChar[1], 0) << c.cp;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(info.LeadByte[i], c.leads[i]) << c.cp << " lead byte entry " << i;
        // The rest of the array must be cleared too, not just the entries in the table.
        for (int i = 6; i < MAX_LEADBYTES; ++i)
            EXPECT_EQ(info.LeadByte[i], 0) << c.cp;
    }
    CPINFO info;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetCPInfo(12345, &info));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetCPInfo(1252, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(IsValidCodePage(932));
    EXPECT_FALSE(IsValidCodePage(12345));
}

TEST_F(CodePageTest, LeadByteRanges)
{
    // The values sit on both sides of the range edges, such as 0x9F and 0xA0 for 932. 0xE3 starts
    // a multi-byte sequence in UTF-8, yet it is no lead byte here, because the term covers only
    // double-byte pages.
    struct Case {
        UINT cp;
        BYTE byte;
        bool lead;
    } cases[] = {
        {932, 0x80, false}, {932, 0x81, true},  {932, 0x9F, true},  {932, 0xA0, false}, {932, 0xB1, false},
        {932, 0xDF, false}, {932, 0xE0, true},  {932, 0xFC, true},  {932, 0xFD, false}, {932, 'A', false},
        {936, 0x80, false}, {936, 0x81, true},  {936, 0xFE, true},  {936, 0xFF, false}, {949, 0xB0, true},
        {950, 0xA4, true},  {1252, 0x81, false}, {CP_UTF8, 0xE3, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!!IsDBCSLeadByteEx(c.cp, c.byte), c.lead) << c.cp << " " << std::hex << (int)c.byte;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(IsDBCSLeadByteEx(12345, 0x81));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(IsDBCSLeadByte(0x81)) << "the default ANSI page is 1252";
}

TEST_F(CodePageTest, Cp1252RoundTripsEveryByteIncludingUndefinedOnes)
{
    std::string all;
    // NUL is left out, so byte b lands at index b - 1 and the result has 255 characters.
    for (int b = 1; b < 256; ++b)
        all.push_back((char)b);
    std::u16string wide = ToWide(1252, all, MB_ERR_INVALID_CHARS);
    // ASSERT, because the fixed indexes below would run past a shorter result.
    ASSERT_EQ(wide.size(), 255u);
    EXPECT_EQ(wide[0x80 - 1], 0x20AC) << "0x80 is the euro sign";
    EXPECT_EQ(wide[0x9F - 1], 0x0178);
    EXPECT_EQ(wide[0xE9 - 1], 0x00E9);
    for (int hole : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(wide[hole - 1], hole) << "undefined byte " << std::hex << hole << " maps to the same code point";
    // 77 is neither TRUE nor FALSE, so the check below also proves that the call wrote the flag.
    // Best fit is switched off, so only exact mappings can give the bytes back.
    BOOL used = 77;
    EXPECT_EQ(ToBytes(1252, wide, WC_NO_BEST_FIT_CHARS, nullptr, &used), all);
    EXPECT_EQ(used, FALSE);
}

TEST_F(CodePageTest, Cp932DoubleByteTextWithHalfWidthKatakana)
{
    // The literal is split because a hex escape takes every hex digit that follows: "\xfcA" would
    // be read as one escape. The ten bytes make seven characters, mixing one- and two-byte forms;
    // 0xFC serves as a trail byte here although it is also in the lead range.
    const std::string sjis = "\x88\xf3\x8d\xfc" "A" "\xb1\xdf" "\x82\xa0" "\\"; // 印刷Aｱﾟあ\ .
    const std::u16string text = W("印刷Aｱﾟあ\\");
    EXPECT_EQ(ToWide(932, sjis, MB_ERR_INVALID_CHARS), text);
    EXPECT_EQ(ToBytes(932, text), sjis);
    EXPECT_EQ(ToWide(932, "\xb1"), W("ｱ")) << "0xB1 is one half-width katakana, not a lead byte";

    // A lead byte without its trail becomes the page's default character.
    EXPECT_EQ(U8(ToWide(932, "A\x88")), "A・");
    // With MB_ERR_INVALID_CHARS the same input fails already in the size query, instead of giving
    // a replacement character.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "A\x88", 2, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION);
}

TEST_F(CodePageTest, OtherDoubleBytePagesAndTheOemPage)
{
    // Each row is converted both ways, so it must be an exact round trip. CP_OEMCP stands for the
    // default page 850, and the last row has a character that takes four bytes in UTF-8 and a
    // surrogate pair in UTF-16.
    struct Case {
        UINT cp;
        const char *bytes;
        const char *text;
    } cases[] = {
        {936, "\xd6\xd0\xce\xc4", "中文"},
        {949, "\xc7\xd1\xb1\xb9", "한국"},
        {950, "\xa4\xa4\xa4\xe5", "中文"},
        {850, "\x82\x9c", "é£"},
        {CP_OEMCP, "\x82", "é"},
        {CP_UTF8, "\xe5\x8d\xb0\xf0\x9f\x98\x80", "印\U0001F600"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(U8(ToWide(c.cp, c.bytes)), c.text) << c.cp;
        EXPECT_EQ(ToBytes(c.cp, W(c.text)), c.bytes) << c.cp;
    }
}

TEST_F(CodePageTest, SizeQueryAndBufferProtocol)
{
    const char text[] = "\x88\xf3\x8d\xfcZ"; // 3 characters, 5 bytes
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, nullptr, 0), 4) << "-1 counts the NUL";
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, 5, nullptr, 0), 3);
    // Exact fit, one unit to spare and one too few. Success must leave the last error as it was,
    // hence 0xdeadbeef in the first two rows.
    struct Case {
        int capacity;
        int answer;
        DWORD error;
    } cases[] = {{4, 4, 0xdeadbeef}, {5, 4, 0xdeadbeef}, {3, 0, ERROR_INSUFFICIENT_BUFFER}};
    for (const Case &c : cases) {
        // Eight units, so that out[capacity] is still inside the array for the largest capacity
        // and can show a write past the limit.
        WCHAR out[8];
        for (WCHAR &w : out)
            w = 'x';
        SetLastError(0xdeadbeef);
        EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, out, c.capacity), c.answer) << c.capacity;
        EXPECT_EQ(GetLastError(), c.error) << c.capacity;
        EXPECT_EQ(out[c.capacity], 'x') << "wrote past the capacity " << c.capacity;
        if (c.answer) {
            // Three characters come first, so the NUL copied from the input is at index 3.
            EXPECT_EQ(out[3], 0);
        }
    }
    const std::u16string wide = W("印刷Z");
    // Two double-byte characters, one single byte and the NUL make 6.
    EXPECT_EQ(WideCharToMultiByte(932, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr), 6);
    for (const Case &c : {Case{6, 6, 0xdeadbeef}, Case{7, 6, 0xdeadbeef}, Case{5, 0, ERROR_INSUFFICIENT_BUFFER}}) {
        char out[8];
        memset(out, 'x', sizeof out);
        SetLastError(0xdeadbeef);
        EXPECT_EQ(WideCharToMultiByte(932, 0, wide.c_str(), -1, out, c.capacity, nullptr, nullptr), c.answer);
        EXPECT_EQ(GetLastError(), c.error) << c.capacity;
        EXPECT_EQ(out[c.capacity], 'x') << "wrote past the capacity " << c.capacity;
    }
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "", -1, nullptr, 0), 1);
}

TEST_F(CodePageTest, UnmappableCharactersBecomeTheDefaultCharacter)
{
    // used must be TRUE only where the default character was put in. A best fit, such as Ā to A,
    // counts as a normal conversion, until WC_NO_BEST_FIT_CHARS turns it into a default.
    struct Case {
        UINT cp;
        const char *text;
        DWORD flags;
        const char *defaultChar;
        const char *expected;
        BOOL used;
    } cases[] = {
        {1252, "a印b", 0, nullptr, "a?b", TRUE},
        {1252, "a印b", 0, "*", "a*b", TRUE},
        {1252, "plain", 0, nullptr, "plain", FALSE},
        {1252, "Āｚ", 0, nullptr, "Az", FALSE},                    // best fit
        {1252, "Āｚ", WC_NO_BEST_FIT_CHARS, nullptr, "??", TRUE},
        {1252, "\U0001F600", 0, nullptr, "?", TRUE},               // a pair is one character
        {932, "a€", 0, nullptr, "a?", TRUE},
        {932, "a€", 0, "\x81\x45", "a\x81\x45", TRUE},            // double-byte default
    };
    for (const Case &c : cases) {
        BOOL used = 77;
        EXPECT_EQ(ToBytes(c.cp, W(c.text), c.flags, c.defaultChar, &used), c.expected) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

TEST_F(CodePageTest, Utf8RulesAndInvalidInput)
{
    // The stray 0xFF and the cut-off sequence 0xE5 0x8D give one U+FFFD each, so a truncated but
    // well-begun sequence is replaced as a whole.
    EXPECT_EQ(U8(ToWide(CP_UTF8, "a\xff" "b\xe5\x8d")), "a\uFFFDb\uFFFD");
    EXPECT_EQ(ToWide(CP_UTF8, "\xc0\xaf").size(), 2u) << "an overlong form is two invalid bytes";
    // A high surrogate followed by a plain letter has no partner; it becomes U+FFFD, which is EF
    // BF BD in UTF-8, and the letter after it is kept.
    std::u16string lone = {u'a', (WCHAR)0xD800, u'b'};
    EXPECT_EQ(ToBytes(CP_UTF8, lone), "a\xef\xbf\xbd" "b");

    // Each row is one call that must return 0 with its own error. The lambdas capture nothing, so
    // they convert to plain function pointers and keep their buffers local.
    struct Call {
        const char *name;
        int (*run)();
        DWORD error;
    } calls[] = {
        {"strict decoding",
         [] { WCHAR o[8]; return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xff", 2, o, 8); },
         ERROR_NO_UNICODE_TRANSLATION},
        {"used-default pointer",
         [] {
             // UTF-8 accepts neither this pointer nor a default character, so a non-null value is
             // an error even for plain ASCII input.
             BOOL u;
             char b[8];
             return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 8, nullptr, &u);
         },
         ERROR_INVALID_PARAMETER},
        {"flag for UTF-8", [] { WCHAR o[8]; return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, o, 8); },
         ERROR_INVALID_FLAGS},
        {"unknown page", [] { WCHAR o[8]; return MultiByteToWideChar(12345, 0, "a", 1, o, 8); },
         ERROR_INVALID_PARAMETER},
        {"strict encoding",
         [] {
             // The high surrogate is the last unit, so the pair is incomplete at the end of the
             // input.
             const WCHAR lone[] = {u'a', 0xD800};
             char b[8];
             return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 2, b, 8, nullptr, nullptr);
         },
         ERROR_NO_UNICODE_TRANSLATION},
        {"default character",
         [] { char b[8]; return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 8, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 flag elsewhere",
         [] { char b[8]; return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, b, 8, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
        {"null input", [] { WCHAR o[8]; return MultiByteToWideChar(1252, 0, nullptr, 1, o, 8); },
         ERROR_INVALID_PARAMETER},
        {"empty input", [] { WCHAR o[8]; return MultiByteToWideChar(1252, 0, "a", 0, o, 8); },
         ERROR_INVALID_PARAMETER},
        {"null output", [] { return MultiByteToWideChar(1252, 0, "a", 1, nullptr, 8); }, ERROR_INVALID_PARAMETER},
        {"null wide input",
         [] { char b[8]; return WideCharToMultiByte(1252, 0, nullptr, 1, b, 8, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"negative output size",
         [] { char b[8]; return WideCharToMultiByte(1252, 0, u"a", 1, b, -2, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"overlapping buffers",
         [] {
             // Input covers bytes 0 to 2 and output starts at byte 2, so one shared byte is enough
             // for refusal.
             char b[16] = "abc";
             return MultiByteToWideChar(1252, 0, b, 3, reinterpret_cast<WCHAR *>(b + 2), 4);
         },
         ERROR_INVALID_PARAMETER},
    };
    for (const Call &c : calls) {
        // Reset for each row, so an error left by the previous call cannot satisfy the check.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(c.run(), 0) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

} // namespace
