// Fax destination list and the fax job attribute line: list blocks checked by
// their count, the element and groups, the limits, encoded credential groups
// and the capacity rule.
#include "scr.h"
#include "sto_testing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace stotest;
using brtest::W;

// Copies a UTF-8 text into a fixed UTF-16 field.
template <size_t N> void Put(WCHAR (&field)[N], const char *text)
{
    // Clears the field first, so a shorter text leaves nothing of a longer one behind. At most N -
    // 1 characters are copied, which keeps the last one as the NUL; longer text is cut without
    // notice.
    std::u16string w = W(text);
    memset(field, 0, sizeof(field));
    memcpy(field, w.data(), std::min(w.size(), N - 1) * sizeof(WCHAR));
}

// The other fields are zero, which means no prefix, third-group choice 0 and no optional groups.
// Tests set just the fields they are about.
FaxDestination Number(const char *number)
{
    FaxDestination d;
    memset(&d, 0, sizeof(d));
    Put(d.destination, number);
    return d;
}

// The prefixes and flags differ so that the output shows which was picked. For number 55, choice 2
// gives "955" with {21}, choice 1 gives "055" with {20}, and choice 0 gives "55" with {21} from
// the no-prefix flag.
FaxPrefixRecord Prefixes()
{
    FaxPrefixRecord p;
    memset(&p, 0, sizeof(p));
    Put(p.firstPrefix, "9");
    p.firstFlag = 1;
    Put(p.secondPrefix, "0");
    p.secondFlag = 0;
    p.noPrefixFlag = 1;
    return p;
}

// The line for a destination, or "" with the length output when it fails.
std::string Line(const FaxDestination &d, SHORT mode = 1, BOOL attribute = FALSE, INT *length = nullptr,
                 DWORD capacity = 512)
{
    FaxPrefixRecord p = Prefixes();
    // The buffer matches the default capacity; a caller must not pass a capacity above 512.
    char out[512];
    // A value the function does not return in these tests, so a length output that was left alone
    // would be noticed.
    INT n = -99;
    INT ok = sto_MakeFaxJobAttribute(mode, &d, &p, capacity, attribute, FALSE, out, &n);
    if (length)
        *length = n;
    return ok ? std::string(out) : std::string();
}

class StoFax : public StoreFixture {};

TEST_F(StoFax, ElementAndGroups)
{
    FaxDestination named = Number("Office");
    named.kind = 1;
    // Set to show that it has no effect here: with kind 1 the text is quoted and the groups are
    // left out.
    named.optionKind = 2;
    EXPECT_EQ(Line(named), "@FANU='Office'\r\n") << "a named destination has no groups";

    FaxDestination d = Number("55");
    d.prefixChoice = 2;
    // The third group's digit depends on this choice: 0 gives {30}, 1 gives {32} and 2 gives {34}.
    // A choice of 3 makes the whole line fail.
    d.group3Choice = 1;
    EXPECT_EQ(Line(d), "@FANU=955{21}{32}\r\n");
    // As a job attribute the element moves inside the quotes of a PJL line, and the line end
    // follows the closing quote.
    EXPECT_EQ(Line(d, 1, TRUE), "@PJL SET JOBATTR=\"@FANU=955{21}{32}\"\r\n");
    d.prefixChoice = 1;
    EXPECT_EQ(Line(d), "@FANU=055{20}{32}\r\n");
    d.prefixChoice = 0;
    d.group3Choice = 2;
    EXPECT_EQ(Line(d), "@FANU=55{21}{34}\r\n") << "no prefix: the no-prefix flag";
    d.group3Choice = 3;
    EXPECT_EQ(Line(d), "");
    d.group3Choice = 0;

    d.optionKind = 1;
    // The number is padded to four digits after the group's own digit: 5 becomes {40005}.
    d.group4Number = 5;
    EXPECT_EQ(Line(d), "@FANU=55{40005}{21}{30}\r\n");
    d.optionKind = 2;
    // The group reads as 1, then 0012 for the number, 1 for the flag, and 0001 0023 for the list
    // "1,23". The fourth group set above disappears, because option kind 2 writes the first group
    // in its place.
    d.group1Number = 12;
    d.group1Flag = 1;
    Put(d.group1List, "1,23");
    Put(d.group5Text, "memo");
    EXPECT_EQ(Line(d), "@FANU=55{10012100010023}{21}{30}{5memo}\r\n");
    FaxDestination empty = Number("");
    EXPECT_EQ(Line(empty), "") << "an empty element fails";
}

TEST_F(StoFax, NumberListFormatting)
{
    struct Case {
        const char *list;
        INT ok;
        const char *formatted;
    };
    // A piece has one or two characters and is padded with zeros to four. One comma at the end is
    // allowed, but an empty piece at the start or in the middle is refused, as is a piece of
    // three. The characters need not be digits: "ab,c" gives "00ab000c".
    const Case cases[] = {{"1,23", 1, "00010023"}, {"1,", 1, "0001"}, {"", 1, ""},     {"1,,2", 0, ""},
                          {"123", 0, ""},          {",1", 0, ""},     {"ab,c", 1, "00ab000c"}};
    for (const Case &c : cases) {
        WCHAR out[81];
        std::u16string list = W(c.list);
        EXPECT_EQ(sto_FormatFaxNumberList(list.c_str(), out, 81), c.ok) << c.list;
        if (c.ok) {
            EXPECT_EQ(std::u16string(out), W(c.formatted)) << c.list;
        }
    }
    // 20 pieces make 80 characters; 21 are refused.
    std::string twenty, more;
    for (int i = 0; i < 20; i++)
        twenty += "1,";
    // The comma at the end of the first list makes the added "2" piece 21.
    more = twenty + "2";
    // Has room for the 84 characters and NUL of 21 pieces, so the refusal comes from the number of
    // pieces and not from the buffer.
    WCHAR out[90];
    EXPECT_EQ(sto_FormatFaxNumberList(W(twenty).c_str(), out, 90), 1);
    EXPECT_EQ(lstrlenW(out), 80);
    EXPECT_EQ(sto_FormatFaxNumberList(W(more).c_str(), out, 90), 0);
}

TEST_F(StoFax, LimitsAndCapacity)
{
    // The element and groups 2 and 3 ("{21}{30}", 8 characters) reach 128 exactly.
    std::string number(120, '7');
    FaxDestination d = Number(number.c_str());
    INT length = 0;
    EXPECT_NE(Line(d, 1, FALSE, &length), "");
    FaxPrefixRecord p = Prefixes();
    // The prefix "9" brings the total to 129. Breaking this limit sets the length to -1, whereas a
    // buffer that is too small sets it to 0.
    d.prefixChoice = 2;  // one more character
    EXPECT_EQ(Line(d, 1, FALSE, &length), "");
    EXPECT_EQ(length, -1);
    d.prefixChoice = 0;

    // Groups 5 and 6 together at most 46 ({5...} + {6...} with 20 characters each is 46).
    FaxDestination t = Number("1");
    // A group costs its braces and digit besides the text: 3 + 20 = 23, and two of them make
    // exactly 46.
    Put(t.group5Text, "aaaaaaaaaaaaaaaaaaaa");
    Put(t.group6Text, "bbbbbbbbbbbbbbbbbbbb");
    EXPECT_NE(Line(t), "");

    // Without an output: the limits and the length of element and groups 1 to 4.
    INT n = 0;
    // A null output with capacity 0 is a valid query. The length returned is 9 for "1{21}{30}",
    // without the keyword, the line end or groups 5 and 6.
    EXPECT_EQ(sto_MakeFaxJobAttribute(1, &t, &p, 0, FALSE, FALSE, nullptr, &n), 1);
    EXPECT_EQ(n, (INT)strlen("1{21}{30}"));

    // "@FANU=1{21}{30}\r\n" is 17 characters: it needs 18 with the NUL.
    FaxDestination s = Number("1");
    struct Case {
        DWORD capacity;
        bool ok;
    };
    // Tries the exact fit, one too few and one to spare. The returned length stays 17 when the
    // line fits, because the NUL is needed in the buffer but not counted.
    for (const Case &c : {Case{18, true}, Case{17, false}, Case{19, true}}) {
        char out[32];
        memset(out, '#', sizeof(out));
        INT len = -5;
        EXPECT_EQ(sto_MakeFaxJobAttribute(1, &s, &p, c.capacity, FALSE, FALSE, out, &len), c.ok ? 1 : 0);
        EXPECT_EQ(len, c.ok ? 17 : 0) << c.capacity;
        if (!c.ok) {
            EXPECT_EQ(out[0], '#') << "nothing written before the line fits";
        }
    }
    EXPECT_EQ(sto_MakeFaxJobAttribute(1, nullptr, &p, 64, FALSE, FALSE, nullptr, &n), 0);
}

TEST_F(StoFax, CredentialGroupsAreEncodedInMode2)
{
    FaxDestination d = Number("1");
    d.optionKind = 1;
    d.group4Number = 42;
    Put(d.group4Text, "pin");
    Put(d.group6Text, "bbbbbbbbbbbbbbbbbbbb");
    Put(d.group5Text, "aaaaaaaaaaaaaaaaaaaa");
    LPWSTR pin = nullptr, six = nullptr;
    // The expected text is built with the converter the line itself should use, so the test does
    // not depend on what the encoded form looks like.
    ASSERT_EQ(scr_ConvertSecretText(1, TEXT("pin"), &pin), 1);
    ASSERT_EQ(scr_ConvertSecretText(1, d.group6Text, &six), 1);
    // Mode 2 changes the keyword to @FAEN and encodes the texts of groups 4 and 6, while group 5
    // stays readable. The number 42 is padded to 0042 ahead of the encoded text.
    std::string want = "@FAEN=1{40042" + brtest::U8(pin) + "}{21}{30}{5aaaaaaaaaaaaaaaaaaaa}{6" + brtest::U8(six) +
                       "}\r\n";
    EXPECT_EQ(Line(d, 2), want) << "the limit of 46 counts the clear text";
    EXPECT_EQ(Line(d, 1).find("pin") != std::string::npos, true);

    // Texts stored encoded are written as they are.
    GlobalFree(six);
    six = nullptr;
    ASSERT_EQ(scr_ConvertSecretText(1, TEXT("secret"), &six), 1);
    want = "@FAEN=1{40042" + brtest::U8(pin) + "}{21}{30}{5aaaaaaaaaaaaaaaaaaaa}{6" + brtest::U8(six) + "}\r\n";
    FaxDestination stored = d;
    Put(stored.group4Text, brtest::U8(pin).c_str());
    Put(stored.group6Text, brtest::U8(six).c_str());
    FaxPrefixRecord p = Prefixes();
    char out[256];
    INT n = 0;
    // The TRUE says that the texts of groups 4 and 6 are already encoded. Without it they would be
    // encoded a second time and differ from the expected line.
    ASSERT_EQ(sto_MakeFaxJobAttribute(2, &stored, &p, sizeof(out), FALSE, TRUE, out, &n), 1);
    EXPECT_EQ(std::string(out), want);
    GlobalFree(pin);
    GlobalFree(six);
}

TEST_F(StoFax, ListBlocksAreCheckedByTheirCount)
{
    std::vector<BYTE> block(FAX_LIST_HEADER_SIZE + 2 * FAX_DESTINATION_SIZE, 0);
    // Seven characters and the NUL of two bytes each fill the first 16 bytes, so the count starts
    // at offset 16.
    memcpy(block.data(), TEXT("HFAX001"), 16);
    // Sets the low byte of the count; the rest of the block is zero.
    block[16] = 2;
    FaxDestination second = Number("222");
    memcpy(block.data() + FAX_LIST_HEADER_SIZE + FAX_DESTINATION_SIZE, &second, sizeof(second));
    struct Case {
        size_t length;
        bool ok;
    };
    // The length has to agree with the count in the header: a block one byte short is refused
    // although its header is intact.
    for (const Case &c : {Case{block.size(), true}, Case{block.size() - 1, false}, Case{1441, false}}) {
        WORD count = 0;
        // Returns a block of its own, which the caller frees; the buffer passed in stays with the
        // test.
        void *copy = sto_GetFaxList(nullptr, 0, (DWORD)c.length, block.data(), &count);
        EXPECT_EQ(copy != nullptr, c.ok) << c.length;
        if (copy) {
            EXPECT_EQ(count, 2);
            FaxDestination entry;
            // Entries are numbered from 0, so index 1 is the second destination and index 2 is
            // past the end of a list of two.
            EXPECT_EQ(sto_GetFaxListEntry(copy, 1, &entry), 1);
            EXPECT_EQ(std::u16string(entry.destination), W("222"));
            EXPECT_EQ(sto_GetFaxListEntry(copy, 2, &entry), 0);
            FaxListHeader header;
            EXPECT_EQ(sto_GetFaxListHeader(copy, &header), 1);
            GlobalFree(copy);
        }
    }
    std::vector<BYTE> wrongName = block;
    // The length and count stay right, so the name alone causes the refusal.
    wrongName[0] = 'X';
    EXPECT_EQ(sto_GetFaxList(nullptr, 0, (DWORD)wrongName.size(), wrongName.data(), nullptr), nullptr);

    // "FaxSendList" in printer data, as the outside component writes it.
    EXPECT_EQ(sto_GetFaxList(printer_, 0, 0, nullptr, nullptr), nullptr);
    ASSERT_EQ(sto_WriteChunkedPrinterData(printer_, block.data(), (DWORD)block.size(), TEXT("FaxSendList"),
                                          TEXT("FaxSendListSize")),
              1);
    WORD count = 0;
    // With no buffer given, the list comes from the printer's data. The same call returned null
    // before the list was written.
    void *read = sto_GetFaxList(printer_, 0, 0, nullptr, &count);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(memcmp(read, block.data(), block.size()), 0);
    GlobalFree(read);
}

} // namespace
