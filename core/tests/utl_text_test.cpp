// Text conversions between UTF-16 and code pages 1252 and 932, and the
// spooler queries into new memory.
#include <windows.h>
#include <winspool.h>

#include "plt/root.h"
#include "plt/spooler.h"
#include "root_fixture.h"
#include "utf16.h"
#include "utl_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The conversions under test take a code page as an argument and fall back to the system's ANSI
// page for 0 or an unknown number. Each test that depends on the fallback therefore sets that page
// first.
class TextConversions : public brtest::RootFixture {
protected:
    void UseAnsiCodePage(const char *cp) { ASSERT_TRUE(plt_SetSetting("acp", cp)); }
};

// "abc" with HIRAGANA A and KATAKANA A: three single and two double bytes in 932.
const char16_t kMixed[] = u"a\u3042b\u30A2c";
// Seven bytes. The literal is split after \xa0 and \x41 because "b" and "c" are hex digits. The
// trail byte 0x41 is also the letter A, so the text is read correctly only by stepping over lead
// bytes.
const char kMixed932[] = "a\x82\xa0" "b\x83\x41" "c";

TEST_F(TextConversions, WideToAnsiAllocCountsBytesWithoutTheNul)
{
    struct Case {
        const char *what;
        const char16_t *text;
        UINT codePage;
        const char *expected;
    };
    // Empty text is a success with a block of one byte, not a failure. The last two rows give the
    // 1252 result only because that is the ANSI page set below.
    const Case kCases[] = {
        {"empty text", u"", 1252, ""},
        {"Latin text in 1252", u"caf\u00e9", 1252, "caf\xe9"},
        {"mixed text in 932", kMixed, 932, kMixed932},
        {"page 0 takes the ANSI page", u"caf\u00e9", 0, "caf\xe9"},
        {"unknown page takes the ANSI page", u"caf\u00e9", 12345, "caf\xe9"},
    };
    UseAnsiCodePage("1252");
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        // The odd start values show that the call writes both outputs, also for empty text.
        LPSTR out = reinterpret_cast<LPSTR>(1);
        INT length = -5;
        ASSERT_EQ(utl_WideToAnsiAlloc(c.text, &out, &length, c.codePage), 1);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out), c.expected);
        EXPECT_EQ(length, (INT)std::strlen(c.expected));
        // The block is one byte larger than the reported length: "caf\xe9" reports 4 and takes 5.
        EXPECT_EQ(GlobalSize(out), std::strlen(c.expected) + 1);
        EXPECT_EQ(utl_FreeMemory(out), 1);
    }
    LPSTR out = reinterpret_cast<LPSTR>(1);
    INT length = 0;
    EXPECT_EQ(utl_WideToAnsiAlloc(u"x", nullptr, &length, 1252), 0);
    EXPECT_EQ(utl_WideToAnsiAlloc(u"x", &out, nullptr, 1252), 0);
    EXPECT_EQ(utl_WideToAnsiAlloc(nullptr, &out, &length, 1252), 0);
    // A failed call leaves null behind instead of the old pointer, and utl_FreeMemory accepts
    // null, so a caller can free without a test.
    EXPECT_EQ(out, nullptr);
}

TEST_F(TextConversions, AnsiToWideAllocCountsCharactersWithTheNul)
{
    UseAnsiCodePage("932");
    struct Case {
        const char *text;
        UINT codePage;
        const char16_t *expected;
    };
    // The third row finds 932 through page 0. The last shows that a page named by the caller wins
    // over the ANSI page.
    const Case kCases[] = {{"", 932, u""}, {kMixed932, 932, kMixed}, {kMixed932, 0, kMixed}, {"caf\xe9", 1252, u"caf\u00e9"}};
    for (const Case &c : kCases) {
        LPWSTR out = nullptr;
        INT length = 0;
        ASSERT_EQ(utl_AnsiToWideAlloc(c.text, &out, &length, c.codePage), 1);
        EXPECT_EQ(std::u16string(out), c.expected);
        // Here the length includes the NUL, unlike in utl_WideToAnsiAlloc: kMixed gives 6 and
        // empty text gives 1. Code that passes lengths between the two directions has to allow for
        // that.
        EXPECT_EQ(length, (INT)std::u16string(c.expected).size() + 1);
        utl_FreeMemory(out);
    }
    LPWSTR out = reinterpret_cast<LPWSTR>(1);
    INT length = 0;
    EXPECT_EQ(utl_AnsiToWideAlloc(nullptr, &out, &length, 932), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(utl_AnsiToWideAlloc("x", nullptr, &length, 932), 0);
    // The ANSI forms.
    ASSERT_EQ(utl_AcpToWide(kMixed932, &out, &length), 1);
    EXPECT_EQ(std::u16string(out), kMixed);
    utl_FreeMemory(out);
    LPSTR narrow = nullptr;
    ASSERT_EQ(utl_WideToAcp(kMixed, &narrow, &length), 1);
    EXPECT_EQ(std::string(narrow), kMixed932);
    // Bytes without the NUL: three single ones and two pairs.
    EXPECT_EQ(length, 7);
    utl_FreeMemory(narrow);
}

TEST_F(TextConversions, DoubleByteCountAndBufferProbes)
{
    UseAnsiCodePage("1252");
    // With no buffer and capacity 0 the answer is the size needed, NUL included: 3 + 2 x 2 + 1 =
    // 8. With a buffer the answer is the bytes written without the NUL, here 7.
    EXPECT_EQ(utl_WideToAnsiDbcs(932, kMixed, nullptr, 0), 8);
    EXPECT_EQ(utl_WideToAnsiDbcs(1252, u"abc", nullptr, 0), 4);
    EXPECT_EQ(utl_WideToAnsiDbcs(932, u"", nullptr, 0), 1);
    struct Case {
        INT capacity;
        INT result;
    };
    // Capacity 7 would hold the text but not its NUL, so the call refuses it whole instead of
    // cutting it.
    const Case kCases[] = {{8, 7}, {7, 0}, {9, 7}};  // exact, one less, one more
    for (const Case &c : kCases) {
        char buffer[16];
        std::memset(buffer, 0x55, sizeof(buffer));
        EXPECT_EQ(utl_WideToAnsiDbcs(932, kMixed, buffer, c.capacity), c.result) << c.capacity;
        if (c.result) {
            EXPECT_EQ(std::string(buffer), kMixed932);
            // The NUL is at index 7, so index 8 must keep its fill even when the capacity is 9.
            EXPECT_EQ(buffer[8], 0x55);
        } else {
            EXPECT_EQ(buffer[0], 0x55);  // nothing written
        }
    }
    char buffer[4];
    EXPECT_EQ(utl_WideToAnsiDbcs(932, kMixed, buffer, -1), 0);
    EXPECT_EQ(utl_WideToAnsiDbcs(932, kMixed, nullptr, 8), 0);
    EXPECT_EQ(utl_WideToAnsiDbcs(932, nullptr, buffer, 4), 0);
    // Empty text gives 0, the same number as a failure. Only the NUL in the buffer tells them
    // apart.
    EXPECT_EQ(utl_WideToAnsiDbcs(932, u"", buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);

    LPSTR copy = utl_WideToAnsiDbcsAlloc(932, kMixed);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy), kMixed932);
    // One byte more than the 8 that the text and its NUL need.
    EXPECT_EQ(GlobalSize(copy), 9u);
    utl_FreeMemory(copy);
    copy = utl_WideToAnsiDbcsAlloc(932, u"");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[0], 0);
    utl_FreeMemory(copy);
    EXPECT_EQ(utl_WideToAnsiDbcsAlloc(932, nullptr), nullptr);
}

TEST_F(TextConversions, DoubleByteWideningCountsLeadBytes)
{
    UseAnsiCodePage("1252");
    struct Case {
        const char *what;
        const char *text;
        UINT codePage;
        INT count;
    };
    // Counts leave out the NUL. In 932 the 7 bytes of the mixed text make 5 characters, and a lead
    // byte with nothing after it still counts as one. The last row shows that the same bytes pair
    // up only under a double-byte page.
    const Case kCases[] = {
        {"mixed text", kMixed932, 932, 5},
        {"empty text", "", 932, 0},
        {"lead byte before the NUL ends the text", "ab\x82", 932, 3},
        {"bytes of 1252 are one character each", "a\x82\xa0", 1252, 3},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        INT count = -1;
        LPWSTR out = utl_AnsiToWideDbcsAlloc(c.codePage, c.text, &count);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(count, c.count);
        // The text is exactly as long as the count, so the NUL follows directly and a lone lead
        // byte still becomes a real character.
        EXPECT_EQ(std::u16string(out).size(), (size_t)c.count);
        // Only a lower bound: the block may be larger than the characters need.
        EXPECT_GE(GlobalSize(out), ((size_t)c.count + 1) * sizeof(WCHAR));
        utl_FreeMemory(out);
    }
    INT count = 0;
    LPWSTR out = utl_AnsiToWideDbcsAlloc(932, kMixed932, &count);
    EXPECT_EQ(std::u16string(out), kMixed);
    utl_FreeMemory(out);
    EXPECT_EQ(utl_AnsiToWideDbcsAlloc(932, nullptr, &count), nullptr);
    // The variable held 5 from the call before, so the 0 was written by the failing call.
    EXPECT_EQ(count, 0);
}

TEST_F(TextConversions, BoundedLengthParseAndFree)
{
    EXPECT_EQ(utl_BoundedWideLength(u"0123456789", 4), 4u);
    // The bound limits the scan, so the text needs no NUL within that many characters.
    EXPECT_EQ(utl_BoundedWideLength(u"0123456789", 0), 0u);
    EXPECT_EQ(utl_BoundedWideLength(u"0123456789", 100), 10u);
    EXPECT_EQ(utl_BoundedWideLength(nullptr, 100), 0u);
    // Leading blanks and a sign are accepted, and parsing stops at the first character that is no
    // digit. Text without a number and a null pointer both give 0, so a caller cannot tell them
    // from a real "0".
    EXPECT_EQ(utl_ParseInt(u"  42abc"), 42);
    EXPECT_EQ(utl_ParseInt(u"-7"), -7);
    EXPECT_EQ(utl_ParseInt(u"x1"), 0);
    EXPECT_EQ(utl_ParseInt(nullptr), 0);
    EXPECT_EQ(utl_FreeMemory(nullptr), 1);
}

TEST_F(TextConversions, PrinterRecordsComeInNewMemory)
{
    ASSERT_TRUE(plt_AddTestPrinter(u"Office", u"brenna driver", u"model.ddd"));
    HANDLE printer = nullptr;
    // OpenPrinterW takes a pointer to writable text, hence a string variable and not a literal.
    std::u16string name = u"Office";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    // The record and the strings it points to share one block. Its names are therefore read before
    // the single free.
    LPBYTE info = utl_GetPrinterAlloc(printer, 2);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(brtest::U8(reinterpret_cast<PRINTER_INFO_2W *>(info)->pPrinterName), "Office");
    utl_FreeMemory(info);
    LPBYTE driver = utl_GetPrinterDriverAlloc(printer, 2);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(brtest::U8(reinterpret_cast<DRIVER_INFO_2W *>(driver)->pName), "brenna driver");
    utl_FreeMemory(driver);
    // 77 is no record level, so the query fails and there is nothing to free.
    EXPECT_EQ(utl_GetPrinterAlloc(printer, 77), nullptr);
    ASSERT_TRUE(ClosePrinter(printer));
    // The handle is closed by now, and a failed spooler query shows up as null.
    EXPECT_EQ(utl_GetPrinterAlloc(printer, 2), nullptr);
    EXPECT_EQ(utl_GetPrinterDriverAlloc(printer, 2), nullptr);
}

} // namespace
