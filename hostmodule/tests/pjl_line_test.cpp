// Cutting PJL lines, the "@PJL" prefix and the tokenizer.
#include "hm_testing.h"

#include <string>

using namespace hmtest;

namespace {

// The line functions are called directly on a context made without PYX_Open. It refers to the
// fixture's device and is therefore freed before the base fixture is torn down.
class PjlLine : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        context = hst_NewContext(&device, FakeDevice::Write, FakeDevice::Read);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(hst_FreeContext(context));
        HostFixture::TearDown();
    }
    HostContext *context = nullptr;
};

// The result is the number of bytes used, and 0 means that the line is not complete yet. A CR in
// last place counts as incomplete, since an LF may still follow and belongs to the same line end.
// An at sign or ESC that cuts a line is not consumed but starts the next one.
TEST_F(PjlLine, CutsLinesAtTheirEnds)
{
    struct Case {
        const char *name;
        std::string bytes;
        DWORD taken;
        std::string line;
    };
    const Case cases[] = {
        {"line feed ends the line", "@PJL JOB\nrest", 9, "@PJL JOB"},
        {"CR LF both consumed", "@PJL JOB\r\nrest", 10, "@PJL JOB"},
        {"lone CR ends after the CR", "@PJL JOB\rX", 9, "@PJL JOB"},
        {"CR as last byte is incomplete", "@PJL JOB\r", 0, ""},
        {"no line end is incomplete", "@PJL JOB", 0, ""},
        {"empty line", "\n", 1, ""},
        {"at sign cuts a second command", "@PJL JOB@PJL EOJ\n", 8, "@PJL JOB"},
        {"ESC cuts before the universal exit", "@PJL EOJ\x1b%-12345X", 8, "@PJL EOJ"},
        {"ESC first is part of the line", "\x1b%-12345X@PJL\n", 9, "\x1b%-12345X"},
        {"at sign inside quotes does not cut", "@PJL JOB NAME=\"a@b\"\n", 20, "@PJL JOB NAME=\"a@b\""},
        {"at sign after the quotes cuts", "@PJL JOB NAME=\"a\"@PJL\n", 17, "@PJL JOB NAME=\"a\""},
    };
    for (const Case &c : cases) {
        CHAR line[PJL_LINE_SIZE] = {};
        const BYTE *bytes = (const BYTE *)c.bytes.data();
        DWORD taken = pjl_ReadLine(bytes, line, bytes + c.bytes.size());
        EXPECT_EQ(taken, c.taken) << c.name;
        // With 0 bytes taken the contents of the line buffer carry no meaning and are not
        // compared.
        if (c.taken) {
            EXPECT_EQ(std::string(line), c.line) << c.name;
        }
    }
}

// An overlong line is split, not dropped: of 301 bytes the first call takes 255 without waiting
// for a line end, and the second takes the other 45 and the line feed, together 46.
TEST_F(PjlLine, LongLineIsCutAt255Characters)
{
    std::string text(300, 'x');
    text += "\n";
    CHAR line[PJL_LINE_SIZE];
    const BYTE *bytes = (const BYTE *)text.data();
    const BYTE *end = bytes + text.size();
    DWORD first = pjl_ReadLine(bytes, line, end);
    EXPECT_EQ(first, 255u);
    EXPECT_EQ(std::string(line), std::string(255, 'x'));
    DWORD second = pjl_ReadLine(bytes + first, line, end);
    EXPECT_EQ(second, 46u);
    EXPECT_EQ(std::string(line), std::string(45, 'x'));
}

// On a match the cursor moves over blanks and the universal exit to the at sign; on a mismatch it
// stays where it was. The prefix must be followed by a blank, a tab or the end, so "@PJLX" is
// refused.
TEST_F(PjlLine, MatchesThePrefix)
{
    struct Case {
        const char *line;
        BOOL match;
        size_t at;  // offset of "@PJL" when it matches
    };
    const Case cases[] = {
        {"@PJL JOB", TRUE, 0},
        {"  \t@PJL JOB", TRUE, 3},
        {"\x1b%-12345X@PJL JOB", TRUE, 9},
        {" \x1b%-12345X@PJL\tENTER", TRUE, 10},
        {"@pjl enter", TRUE, 0},
        {"@PJL", TRUE, 0},
        {"@PJLX JOB", FALSE, 0},
        {"PJL JOB", FALSE, 0},
        {"x@PJL JOB", FALSE, 0},
        {"\x1b%-12345", FALSE, 0},
        {"", FALSE, 0},
    };
    for (const Case &c : cases) {
        const CHAR *cursor = c.line;
        EXPECT_EQ(pjl_MatchPrefix(&cursor), c.match) << c.line;
        EXPECT_EQ((size_t)(cursor - c.line), c.match ? c.at : 0) << c.line;
    }
}

// Equals signs and colons are tokens of their own even without blanks around them, and quotes hold
// a word together and stay in it. After a word that begins with COMMENT, in either case, the rest
// is one token; there an open quote is allowed, while elsewhere it gives -1.
TEST_F(PjlLine, SplitsTokens)
{
    struct Case {
        const char *line;
        INT count;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"@PJL SET COPIES=3", 5, {"@PJL", "SET", "COPIES", "=", "3"}},
        {"@PJL SET  COPIES \t= 3 ", 5, {"@PJL", "SET", "COPIES", "=", "3"}},
        {"@PJL DEFAULT LPARM:PCL POWERSAVE=ON", 8, {"@PJL", "DEFAULT", "LPARM", ":", "PCL", "POWERSAVE", "=", "ON"}},
        {"@PJL JOB NAME=\"my job\" MODE=PRINTER", 8,
         {"@PJL", "JOB", "NAME", "=", "\"my job\"", "MODE", "=", "PRINTER"}},
        {"@PJL X a\"b c\"d", 3, {"@PJL", "X", "a\"b c\"d"}},
        {"@PJL X \"\"", 3, {"@PJL", "X", "\"\""}},
        {"@PJL COMMENT a = b : c", 3, {"@PJL", "COMMENT", "a = b : c"}},
        {"@PJL comments \"open", 3, {"@PJL", "comments", "\"open"}},
        {"@PJL JOB NAME=\"open", -1, {}},
        {"@PJL", 1, {"@PJL"}},
        {"@PJL ==::", 5, {"@PJL", "=", "=", ":", ":"}},
    };
    for (const Case &c : cases) {
        INT count = pjl_Tokenize(context, c.line);
        EXPECT_EQ(count, c.count) << c.line;
        for (size_t i = 0; i < c.tokens.size(); ++i)
            EXPECT_EQ(std::string(pjl_Token(context, (INT)i)), c.tokens[i]) << c.line << " token " << i;
        // The place after the last token reads as empty, which lets the token tests look ahead
        // without checking the count first.
        if (count >= 0) {
            EXPECT_STREQ(pjl_Token(context, count), "") << c.line;
        }
    }
}

// The line has 30 words, @PJL and t1 to t29. The first 20 are kept, so index 19 holds t19, and an
// index outside the array reads as empty.
TEST_F(PjlLine, MakesAtMostTwentyTokens)
{
    std::string line = "@PJL";
    for (int i = 1; i < 30; ++i)
        line += " t" + std::to_string(i);
    EXPECT_EQ(pjl_Tokenize(context, line.c_str()), PJL_TOKEN_COUNT);
    EXPECT_STREQ(pjl_Token(context, 19), "t19");
    EXPECT_STREQ(pjl_Token(context, 20), "");
    EXPECT_STREQ(pjl_Token(context, -1), "");
    // Tests near the end of the array read past it as empty: the words after
    // the twentieth are not there.
    EXPECT_FALSE(pjl_IsAssignment(context, 18, "t18"));
    // True although t20 followed in the text: the surplus words are dropped without a trace, so
    // t19 counts as the last.
    EXPECT_TRUE(pjl_IsLastWord(context, 19, "t19"));
}

// An assignment needs the name, an equals sign, a value and then nothing more. For index 2 that
// means tokens 3 and 4 are filled and token 5 is empty. Names are compared without regard to case.
TEST_F(PjlLine, TokenTests)
{
    pjl_Tokenize(context, "@PJL SET copies = 3");
    EXPECT_TRUE(pjl_IsAssignment(context, 2, "COPIES"));
    EXPECT_FALSE(pjl_IsAssignment(context, 2, "QTY"));
    pjl_Tokenize(context, "@PJL SET COPIES = 3 4");
    EXPECT_FALSE(pjl_IsAssignment(context, 2, "COPIES")) << "a further word after the value";
    pjl_Tokenize(context, "@PJL SET COPIES =");
    EXPECT_FALSE(pjl_IsAssignment(context, 2, "COPIES")) << "no value";
    pjl_Tokenize(context, "@PJL INFO id");
    EXPECT_TRUE(pjl_IsLastWord(context, 2, "ID"));
    pjl_Tokenize(context, "@PJL INFO ID X");
    EXPECT_FALSE(pjl_IsLastWord(context, 2, "ID"));

    struct Case {
        const char *text;
        BOOL quoted;
    };
    // A single quote mark is not a quoted text, because one character cannot be both the opening
    // and the closing mark.
    const Case quotes[] = {{"\"a b\"", TRUE}, {"\"\"", TRUE}, {"\"", FALSE}, {"a", FALSE}, {"\"a", FALSE},
                           {"a\"", FALSE},    {"", FALSE}};
    for (const Case &c : quotes)
        EXPECT_EQ(pjl_IsQuoted(c.text), c.quoted) << c.text;
}

} // namespace
