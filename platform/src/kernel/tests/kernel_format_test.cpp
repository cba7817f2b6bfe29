/*
 * Checks the text, the returned count and the limits of wsprintfW, wsprintfA and wvsprintfW. Most
 * wide cases go through CASE_W, which formats into a pre-filled buffer by way of FormatW and
 * compares both the text as UTF-8 and the count in UTF-16 units. The narrow cases use FormatA and
 * keep the raw bytes. Conversion between the widths depends on the "acp" setting, so the test for
 * it sets the page before it formats.
 */
#include "plt/root.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <string>

namespace {

using FormatTest = brtest::RootFixture;
using brtest::U8;

// Formats with the wide form and answers the text; count gets the answer.
template <typename... Args>
std::string FormatW(int *count, LPCWSTR format, Args... args)
{
    // The size leaves room for the 1023 characters and the terminator that
    // OutputStopsAt1023Characters expects at most. With the x filling, a missing terminator would
    // show up as extra text.
    WCHAR buffer[1100];
    for (WCHAR &c : buffer)
        c = 'x';
    *count = wsprintfW(buffer, format, args...);
    return U8(buffer);
}

// The bytes come back unconverted, so the expected text must be written in the ANSI page in force,
// unlike FormatW, which answers UTF-8.
template <typename... Args>
std::string FormatA(int *count, LPCSTR format, Args... args)
{
    char buffer[1100];
    for (char &c : buffer)
        c = 'x';
    *count = wsprintfA(buffer, format, args...);
    return buffer;
}

// The count starts at -1 so that an unset answer is noticed. It is compared with the UTF-16 length
// of the expected text: 印 takes three bytes in UTF-8 but counts as 1.
#define CASE_W(expected, ...)                                                                    \
    do {                                                                                       \
        int n = -1;                                                                            \
        std::string got = FormatW(&n, __VA_ARGS__);                                            \
        EXPECT_EQ(got, expected) << #__VA_ARGS__;                                              \
        EXPECT_EQ(n, (int)brtest::W(expected).size()) << #__VA_ARGS__;                       \
    } while (0)

TEST_F(FormatTest, IntegerDirectives)
{
    CASE_W("42", TEXT("%d"), 42);
    CASE_W("-42", TEXT("%i"), -42);
    // The same 32 bits read without a sign: 4294967296 - 42 = 4294967254.
    CASE_W("4294967254", TEXT("%u"), -42);
    CASE_W("-1", TEXT("%ld"), (LONG)-1);
    CASE_W("4294967295", TEXT("%lu"), (DWORD)0xFFFFFFFF);
    CASE_W("ff FF", TEXT("%x %X"), 255, 255);
    CASE_W("0x1f 0X1F", TEXT("%#x %#X"), 31, 31);
    CASE_W("0x0000ABCD", TEXT("0x%08lX"), (DWORD)0xABCD);
    // The h prefix keeps the low 16 bits: 0xFFFF is 65535 unsigned and -1 signed, and 0x10001 in
    // the next case becomes 1.
    CASE_W("65535 -1", TEXT("%hu %hd"), 0xFFFF, 0xFFFF);
    CASE_W("1 2", TEXT("%hu %hu"), 0x10001, 2) ;
    CASE_W("-9223372036854775807", TEXT("%I64d"), (LONGLONG)-9223372036854775807LL);
    CASE_W("18446744073709551615", TEXT("%I64u"), (ULONGLONG)~0ULL);
    CASE_W("123456789abcdef", TEXT("%I64x"), (ULONGLONG)0x123456789abcdefULL);
    CASE_W("7 8", TEXT("%I32d %d"), 7, 8);
    CASE_W("fedcba9876543210", TEXT("%Ix"), (ULONG_PTR)0xfedcba9876543210ULL);
    CASE_W("2147483648", TEXT("%u"), 0x80000000u);
}

TEST_F(FormatTest, WidthPrecisionAndFlags)
{
    CASE_W("   42", TEXT("%5d"), 42);
    CASE_W("42   |", TEXT("%-5d|"), 42);
    CASE_W("00042", TEXT("%05d"), 42);
    // The sign counts towards the width and stands before the zeros: one sign and four digits make
    // five.
    CASE_W("-0042", TEXT("%05d"), -42);
    CASE_W("  -42", TEXT("%5d"), -42);
    // Left alignment wins over the zero flag, so the padding is blanks on the right.
    CASE_W("42   |", TEXT("%-05d|"), 42);
    // The precision first makes 007, then the width of 5 adds two blanks.
    CASE_W("  007", TEXT("%5.3d"), 7);
    // The 0x prefix is part of the width of 6, which leaves four places for 00ff.
    CASE_W("0x00ff", TEXT("%#06x"), 255);
    CASE_W("UserSel07", TEXT("UserSel%02d"), 7);
    // A width is a minimum, so a longer number is printed whole.
    CASE_W("UserSel123", TEXT("UserSel%02d"), 123);
    CASE_W("temp0042.tmp", TEXT("temp%04d.tmp"), 42);
    CASE_W("[2026,01/02,03 04 05]", TEXT("[%04d,%02d/%02d,%02d %02d %02d]"), 2026, 1, 2, 3, 4, 5);
    CASE_W("12.05", TEXT("%ld.%02ld"), (LONG)12, (LONG)5);
    CASE_W("L1,R2,T3,B4", TEXT("L%ld,R%ld,T%ld,B%ld"), (LONG)1, (LONG)2, (LONG)3, (LONG)4);
}

TEST_F(FormatTest, TextAndCharacterDirectives)
{
    const char narrow[] = "narrow";
    // In the wide form %s and %ls take wide text, while %S and %hs take narrow text.
    CASE_W("wide|narrow|narrow|wide", TEXT("%s|%S|%hs|%ls"), TEXT("wide"), narrow, narrow, TEXT("wide"));
    CASE_W("   ab|ab   |", TEXT("%5s|%-5s|"), TEXT("ab"), TEXT("ab"));
    CASE_W("abc|ab", TEXT("%.3s|%.2hs"), TEXT("abcdef"), "abcdef");
    CASE_W("(null) (null)", TEXT("%s %hs"), (LPCWSTR) nullptr, (LPCSTR) nullptr);
    CASE_W("(nu", TEXT("%.3s"), (LPCWSTR) nullptr);
    CASE_W("x|y|z|w", TEXT("%c|%C|%hc|%lc"), (int)'x', (int)'y', (int)'z', (int)'w');
    CASE_W("印", TEXT("%c"), (int)u'印');
    CASE_W("NAME=Brenna\r\n", TEXT("NAME=%s\r\n"), TEXT("Brenna"));
    CASE_W("a\tb", TEXT("%s\t%s"), TEXT("a"), TEXT("b"));
    CASE_W("    x", TEXT("%5c"), (int)'x');
    // A character of value 0 adds nothing, so the text is not cut at that place and the count is
    // 2.
    CASE_W("ab", TEXT("a%cb"), 0);
    CASE_W("wide", TEXT("%ws"), TEXT("wide"));

    // A precision bounds how far an unterminated text is read.
    const WCHAR unterminated[3] = {'a', 'b', 'c'};
    CASE_W("abc", TEXT("%.3s"), unterminated);
}

TEST_F(FormatTest, PercentUnknownAndFloatingPointDirectives)
{
    CASE_W("100%", TEXT("100%%"), 0);
    // An unknown type prints itself and takes no argument; %f is unknown.
    CASE_W("y7", TEXT("%y%d"), 7);
    CASE_W("f 5", TEXT("%f %d"), 5);
    // The width and precision in front of an unknown type are dropped with it, leaving just the
    // letter.
    CASE_W("g", TEXT("%5.2g"), 1);
    // A lone percent sign at the end prints nothing.
    CASE_W("ab", TEXT("ab%"), 0);
    CASE_W("1 2", TEXT("%d %d"), 1, 2);
}

TEST_F(FormatTest, PointerPrintsSixteenHexDigits)
{
    CASE_W("00000000DEADBEEF", TEXT("%p"), reinterpret_cast<void *>(0xDEADBEEFull));
    CASE_W("0000000000000000", TEXT("%p"), nullptr);
}

// The limit of 1023 leaves out the terminator, so 1023 characters fit whole and 1024 lose their
// last one.
TEST_F(FormatTest, OutputStopsAt1023Characters)
{
    std::u16string big(2000, u'z');
    struct Case {
        size_t length;
        int expected;
    } cases[] = {{1022, 1022}, {1023, 1023}, {1024, 1023}, {2000, 1023}};
    for (const Case &c : cases) {
        std::u16string text = big.substr(0, c.length);
        WCHAR buffer[1100];
        for (WCHAR &w : buffer)
            w = 'x';
        EXPECT_EQ(wsprintfW(buffer, TEXT("%s"), text.c_str()), c.expected) << c.length;
        EXPECT_EQ(buffer[c.expected], 0) << c.length;
        // The cell after the terminator must still hold the filling.
        EXPECT_EQ(buffer[c.expected + 1], 'x') << "no write past the terminator, length " << c.length;
        char narrow[1100];
        std::string n(c.length, 'q');
        EXPECT_EQ(wsprintfA(narrow, "%s", n.c_str()), c.expected);
        EXPECT_EQ(narrow[c.expected], 0);
    }
    WCHAR buffer[1100];
    EXPECT_EQ(wsprintfW(buffer, TEXT("%2000d"), 1), 1023) << "padding is capped too";
}

TEST_F(FormatTest, AnsiFormSwapsTextWidths)
{
    int n = 0;
    EXPECT_EQ(FormatA(&n, "%s|%S|%hs|%ls", "narrow", TEXT("wide"), "narrow", TEXT("wide")), "narrow|wide|narrow|wide");
    // 6 + 4 + 6 + 4 letters and three bars make 23.
    EXPECT_EQ(n, 23);
    EXPECT_EQ(FormatA(&n, "%c%C", (int)'a', (int)u'b'), "ab");
    EXPECT_EQ(FormatA(&n, "@PJL SET QTY=%d", 3), "@PJL SET QTY=3");
    EXPECT_EQ(FormatA(&n, "%S", (LPCWSTR) nullptr), "(null)");
}

TEST_F(FormatTest, TextOfTheOtherWidthConvertsThroughTheAnsiPage)
{
    // In page 932 each of these two characters takes two bytes, hence a count of 2 in the wide
    // form and 4 in the narrow one.
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    int n = 0;
    EXPECT_EQ(FormatW(&n, TEXT("%hs"), "\x88\xf3\x8d\xfc"), "印刷");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(FormatA(&n, "%ls", TEXT("印刷")), "\x88\xf3\x8d\xfc");
    EXPECT_EQ(n, 4);
    ASSERT_TRUE(plt_SetSetting("acp", "1252"));
    EXPECT_EQ(FormatW(&n, TEXT("%hs"), "\x80"), "€");
}

TEST_F(FormatTest, VaListFormAndLastError)
{
    // A variadic lambda is used because wvsprintfW needs a real va_list.
    auto call = [](LPWSTR buffer, LPCWSTR format, ...) {
        va_list args;
        va_start(args, format);
        int n = wvsprintfW(buffer, format, args);
        va_end(args);
        return n;
    };
    WCHAR buffer[64];
    SetLastError(0xdeadbeef);
    EXPECT_EQ(call(buffer, TEXT("OUT>> %s %d"), TEXT("DrvEnablePDEV"), 1), 21);
    EXPECT_EQ(U8(buffer), "OUT>> DrvEnablePDEV 1");
    EXPECT_EQ(GetLastError(), 0xdeadbeefu) << "formatting leaves the last error alone";
    // A null buffer is answered with 0.
    EXPECT_EQ(wsprintfW(nullptr, TEXT("x")), 0);
}

} // namespace
