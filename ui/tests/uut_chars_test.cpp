// The character check of edit fields in code pages 1252 and 932: ranges and
// refused characters from resource byte lists, the double-byte space counted
// as two spaces, trail bytes never taken for characters, numbers prepared
// first, and byte lists that do not read refusing the text.
#include "uut_testing.h"

#include <cstring>

namespace {

// Extra lists of the tests beside the module's own texts.
const UINT kAt = 9300;            // "40": the byte 0x40 ("@", and a trail byte in 932)
const UINT kWideSpacePair = 9301; // "81,40": the double-byte space as a refused pair
// The g is no hexadecimal digit, so the string as a whole does not read, although its first
// character would.
const UINT kBadDigit = 9302;      // "3g"
// Nothing stands between the two commas. If the gap were skipped, this would read as 30 to 39 and
// let the digit "1" of the test through.
const UINT kEmptyValue = 9303;    // "30,,39"
// List values are hexadecimal: 0x130 is 304, more than the 255 a byte can hold.
const UINT kTooBig = 9304;        // "130"
const UINT kSpaced = 9305;        // " 0x41 ,\t5A ": A-Z with blanks and a 0x prefix
// A double-byte range takes two bytes for either end, here 0x889F to 0x9872. U+6F22 in the cases
// is 0x8ABF in code page 932, so it lies inside this range but outside the full-width digits,
// 0x824F to 0x8258.
const UINT kKanji = 9306;         // "88,9F,98,72": the first level of kanji in 932

class UutChars : public uuttest::UutFixture {
protected:
    void SetUp() override
    {
        UutFixture::SetUp();
        // In the single-byte lists two values are the first and last byte of a range, so "30,39"
        // is 0 to 9, while a lone "40" is one byte. The sign and point entries hold the characters
        // themselves, not byte values.
        InstallStrings({{UUT_STR_DIGITS, u"30,39"},
                        {UUT_STR_WIDE_DIGITS, u"82,4F,82,58"},
                        {UUT_STR_WIDE_SPACE, u"81,40"},
                        {UUT_STR_MINUS, u"-"},
                        {UUT_STR_PLUS, u"+"},
                        {UUT_STR_POINT, u"."},
                        {kAt, u"40"},
                        {kWideSpacePair, u"81,40"},
                        {kBadDigit, u"3g"},
                        {kEmptyValue, u"30,,39"},
                        {kTooBig, u"130"},
                        {kSpaced, u" 0x41 ,\t5A "},
                        {kKanji, u"88,9F,98,72"}});
    }
};

// A list is an array of string resource IDs ended by 0; the terminator must stay when IDs are
// added.
const UINT kDigits[] = {UUT_STR_DIGITS, 0};
const UINT kWideDigits[] = {UUT_STR_WIDE_DIGITS, 0};
// An empty list is not the same as a null pointer: null sets no rule for its class of characters,
// while this one permits none of them. The "1" case with it as the single-byte list is refused.
const UINT kNone[] = {0};
const UINT kAtList[] = {kAt, 0};
const UINT kSpacePair[] = {kWideSpacePair, 0};
const UINT kLetters[] = {kSpaced, 0};
const UINT kKanjiList[] = {kKanji, 0};
// The ranges of both strings count together, 0x30 to 0x39 and 0x41 to 0x5A, so "A1Z9" passes
// although neither string covers it alone.
const UINT kDigitsAndLetters[] = {UUT_STR_DIGITS, kSpaced, 0};

// One call of the check with its answers in both code pages. The lists single and wide hold what
// is permitted, noSingle and noWide what is refused; a null pointer leaves that rule out.
struct Case {
    const char *what;
    const char16_t *text;
    const UINT *single;
    const UINT *wide;
    const UINT *noSingle;
    const UINT *noWide;
    DWORD flags;
    INT decimals;
    // The two answers can differ because the rules apply to the bytes of the converted text:
    // U+FF11 is a double-byte character in 932 but a plain "1" in 1252, so an empty double-byte
    // list refuses it only in 932.
    INT in1252;
    INT in932;
};

// Number flags change the text before the lists see it: "-12" with signs allowed becomes "12" and
// passes, but without a sign flag the "-" stays and fails the digit list. With two decimals "1.25"
// passes and "1.255" fails, unless UUT_EDIT_ALLOW_EMPTY is set, which also lifts that limit.
// U+3000 is 0x81 0x40 in 932; its second byte must not match the refused 0x40, as it belongs to
// the pair.
const Case kCases[] = {
    {"digits", u"0123456789", kDigits, kWideDigits, nullptr, nullptr, UUT_EDIT_NUMERIC, 0, 1, 1},
    {"a letter among digits", u"12a", kDigits, kWideDigits, nullptr, nullptr, UUT_EDIT_NUMERIC, 0, 0, 0},
    // Code page 1252 has no full-width digits: they convert to their plain forms.
    {"full-width digits", u"\uFF11\uFF12", kDigits, kWideDigits, nullptr, nullptr, 0, 0, 1, 1},
    {"a kanji outside the wide digits", u"\u6F22", kDigits, kWideDigits, nullptr, nullptr, 0, 0, 0, 0},
    {"a kanji in its range", u"\u6F22", nullptr, kKanjiList, nullptr, nullptr, 0, 0, 1, 1},  // "?" in 1252
    {"a kanji without a double-byte rule", u"\u6F22x", nullptr, nullptr, nullptr, nullptr, 0, 0, 1, 1},
    {"an empty single-byte list refuses its class", u"1", kNone, nullptr, nullptr, nullptr, 0, 0, 0, 0},
    {"an empty double-byte list refuses its class", u"\uFF11", nullptr, kNone, nullptr, nullptr, 0, 0, 1, 0},
    {"an empty double-byte list leaves single bytes", u"1", nullptr, kNone, nullptr, nullptr, 0, 0, 1, 1},
    {"a sign dropped", u"-12", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED, 0, 1, 1},
    {"a plus dropped", u"+12", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED, 0, 1, 1},
    {"a sign refused", u"-12", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_REFUSED, 0, 0, 0},
    {"a sign kept is no digit", u"-12", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_NUMERIC, 0, 0, 0},
    {"a lone sign leaves nothing", u"-", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED, 0, 0, 0},
    {"a fixed point", u"1.25", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_FIXED_POINT, 2, 1, 1},
    {"a fixed point with too many digits", u"1.255", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_FIXED_POINT, 2, 0, 0},
    {"extra digits allowed", u"1.255", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_FIXED_POINT | UUT_EDIT_ALLOW_EMPTY, 2, 1, 1},
    {"two points", u"1.2.3", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_FIXED_POINT, 2, 0, 0},
    {"only a point", u".", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_FIXED_POINT, 2, 0, 0},
    {"a negative fixed point", u"-1.5", kDigits, nullptr, nullptr, nullptr,
     UUT_EDIT_NUMERIC | UUT_EDIT_FIXED_POINT | UUT_EDIT_SIGN_ALLOWED, 1, 1, 1},
    {"an empty text", u"", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_NUMERIC, 0, 0, 0},
    {"an empty text allowed", u"", kDigits, nullptr, nullptr, nullptr, UUT_EDIT_NUMERIC | UUT_EDIT_ALLOW_EMPTY, 0, 1, 1},
    {"a refused single byte", u"a@b", nullptr, nullptr, kAtList, nullptr, 0, 0, 0, 0},
    {"a trail byte is no character", u"\u3000", nullptr, nullptr, kAtList, nullptr, 0, 0, 1, 1},
    {"a refused double-byte pair", u"a\u3000", nullptr, nullptr, nullptr, kSpacePair, 0, 0, 1, 0},
    {"blanks and a 0x prefix in a list", u"AZQ", kLetters, nullptr, nullptr, nullptr, 0, 0, 1, 1},
    {"a lower-case letter outside A-Z", u"AzQ", kLetters, nullptr, nullptr, nullptr, 0, 0, 0, 0},
    {"two strings joined", u"A1Z9", kDigitsAndLetters, nullptr, nullptr, nullptr, 0, 0, 1, 1},
    {"spaces only", u"  ", nullptr, nullptr, nullptr, nullptr, UUT_EDIT_NO_BLANK, 0, 0, 0},
    {"spaces allowed without the flag", u"  ", nullptr, nullptr, nullptr, nullptr, 0, 0, 1, 1},
    {"a double-byte space counts two", u"\u3000", nullptr, nullptr, nullptr, nullptr, UUT_EDIT_NO_BLANK, 0, 1, 0},
    {"double-byte and single spaces", u" \u3000\t", nullptr, nullptr, nullptr, nullptr, UUT_EDIT_NO_BLANK, 0, 1, 0},
    {"a space beside a letter", u"\u3000a", nullptr, nullptr, nullptr, nullptr, UUT_EDIT_NO_BLANK, 0, 1, 1},
};

TEST_F(UutChars, EachCaseInBothCodePages)
{
    for (const char *page : {"1252", "932"}) {
        // The page must be set before the checks, since it decides how the same wide text splits
        // into single and double bytes.
        CodePage(page);
        bool dbcs = std::strcmp(page, "932") == 0;
        for (const Case &c : kCases) {
            INT expected = dbcs ? c.in932 : c.in1252;
            EXPECT_EQ(uut_CheckTextChars(reinterpret_cast<LPCWSTR>(c.text), c.single, c.wide, c.noSingle, c.noWide,
                                         c.flags, c.decimals),
                      expected)
                << c.what << " in code page " << page;
        }
    }
}

TEST_F(UutChars, ListsThatDoNotReadRefuseTheTextWithATraceLine)
{
    TraceOn();
    // No string is installed under 9399, so a missing string is held to the same answer as a
    // malformed one.
    const UINT bad[][2] = {{kBadDigit, 0}, {kEmptyValue, 0}, {kTooBig, 0}, {9399, 0}};
    for (const auto &ids : bad) {
        EXPECT_EQ(uut_CheckTextChars(TEXT("1"), ids, nullptr, nullptr, nullptr, 0, 0), 0) << ids[0];
        // As a refusal list the unreadable string could not name "1", yet the text is still
        // refused: a rule that cannot be read does not count as absent.
        EXPECT_EQ(uut_CheckTextChars(TEXT("1"), nullptr, nullptr, ids, nullptr, 0, 0), 0) << ids[0];
        // The trace is not cleared between rounds, so the ID in the searched words is what ties a
        // line to this list.
        EXPECT_NE(TraceText().find("string " + std::to_string(ids[0]) + " does not read"), std::string::npos)
            << ids[0];
    }
    EXPECT_EQ(uut_CheckTextChars(nullptr, kDigits, nullptr, nullptr, nullptr, 0, 0), 0);
}

TEST_F(UutChars, TheDriversOwnListsReadAsTheyShould)
{
    // From here the digit lists come from the driver's built strings instead of the texts of
    // SetUp, under the same IDs.
    InstallBuiltStrings();
    CodePage("932");
    const UINT flags = UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED;
    EXPECT_EQ(uut_CheckTextChars(TEXT("-0123456789"), kDigits, kWideDigits, nullptr, nullptr, flags, 0), 1);
    // U+FF10 and U+FF19 are the full-width 0 and 9, so both ends of the range are shown to belong
    // to it.
    EXPECT_EQ(uut_CheckTextChars(u"\uFF10\uFF19", kDigits, kWideDigits, nullptr, nullptr, flags, 0), 1);
    EXPECT_EQ(uut_CheckTextChars(TEXT("1a"), kDigits, kWideDigits, nullptr, nullptr, flags, 0), 0);
    EXPECT_EQ(uut_CheckTextChars(TEXT("2.50"), kDigits, kWideDigits, nullptr, nullptr, UUT_EDIT_FIXED_POINT, 2), 1);
    EXPECT_EQ(uut_CheckTextChars(u"\u3000", nullptr, nullptr, nullptr, nullptr, UUT_EDIT_NO_BLANK, 0), 0);
}

TEST_F(UutChars, PreparedCopies)
{
    // The sign goes only from the front, so "1-2" is kept whole. The point is taken out, giving
    // "325" for "3.25" at two decimals; at one decimal the second digit is too many and the text
    // is refused, unless UUT_EDIT_ALLOW_EMPTY is set.
    struct Prep {
        DWORD flags;
        INT decimals;
        const char *text;
        const char *copy;  // null: refused
    } cases[] = {
        {UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED, 0, "-12", "12"},
        {UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_REFUSED, 0, "+12", nullptr},
        {UUT_EDIT_NUMERIC, 0, "-12", "-12"},
        {UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED, 0, "1-2", "1-2"},
        {UUT_EDIT_FIXED_POINT, 2, "3.25", "325"},
        {UUT_EDIT_FIXED_POINT, 2, "3.", "3"},
        {UUT_EDIT_FIXED_POINT, 1, "3.25", nullptr},
        {UUT_EDIT_FIXED_POINT | UUT_EDIT_ALLOW_EMPTY, 1, "3.25", "325"},
        {UUT_EDIT_FIXED_POINT, 2, "3.2.5", nullptr},
        {UUT_EDIT_FIXED_POINT, 2, ".", nullptr},
        {0, 0, "", nullptr},
    };
    for (const Prep &c : cases) {
        INT length = (INT)std::strlen(c.text);
        // Starting from a non-null value shows that a refusal sets the pointer to null itself.
        LPSTR copy = reinterpret_cast<LPSTR>(1);
        // The length goes in as that of the text and comes back as that of the copy: "3.25" enters
        // with 4 and returns with 3.
        INT answer = uut_PrepareNumberText(c.flags, c.decimals, c.text, &length, &copy);
        EXPECT_EQ(answer, c.copy ? 1 : 0) << c.text;
        if (c.copy && copy) {
            EXPECT_EQ(std::string(copy), c.copy);
            EXPECT_EQ(length, (INT)std::strlen(c.copy));
            // The copy belongs to the caller, who frees it with GlobalFree.
            GlobalFree(copy);
        } else {
            EXPECT_EQ(copy, nullptr) << c.text;
        }
    }
    // Only the first two of the four characters may be read, so the text need not end at its
    // length.
    INT length = 2;
    LPSTR copy = nullptr;
    EXPECT_EQ(uut_PrepareNumberText(UUT_EDIT_NUMERIC, 0, "1234", &length, &copy), 1) << "the length bounds the text";
    EXPECT_EQ(std::string(copy), "12");
    GlobalFree(copy);
}

} // namespace
