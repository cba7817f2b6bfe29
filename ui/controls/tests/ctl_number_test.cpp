// The fixed-point reader with each edit flag and signed fractions refused.
#include "controls/ctl.h"

#include "root_fixture.h"
#include "uut.h"

#include <cstring>
#include <string>

namespace {

// Feeds texts to ctl_ParseFixedPoint and checks its answer, 1 for read and 0 for refused, and the
// INT it yields: the number times ten to the power of decimals, so "1.5" with 2 decimals gives
// 150. The first test runs a table of texts, decimals and flags. The second looks at what a call
// does to the caller's buffer and at null or out-of-range arguments.
class CtlNumber : public brtest::RootFixture {};

TEST_F(CtlNumber, FixedPointWithEachFlag)
{
    // With cut, surplus fraction digits are dropped instead of refused. With half, only the first
    // fraction digit changes and the rest stay, so 1.37 gives 107 and not 100. With both, 1.999
    // loses its last digit and its first 9 becomes 5: 159.
    const DWORD cut = UUT_EDIT_ALLOW_EMPTY, half = UUT_EDIT_HALF_STEPS;
    struct Case {
        const char *text;
        INT decimals;
        DWORD flags;
        INT answer;
        INT value;
    } cases[] = {
        {"1.5", 2, 0, 1, 150},
        {"1.05", 2, 0, 1, 105},
        {"1.234", 2, 0, 0, 0},          // too many digits
        {"1.234", 2, cut, 1, 123},      // cut, not rounded
        {"1.239", 2, cut, 1, 123},
        {"1.12345678901", 2, cut, 1, 112},
        {"12", 2, 0, 1, 1200},
        {"12.", 2, 0, 1, 1200},
        {"0.07", 2, 0, 1, 7},
        {"-1.5", 2, 0, 1, -150},
        {"+1.5", 2, 0, 1, 150},
        {"-0.05", 2, 0, 1, -5},
        {"1.2.3", 2, 0, 0, 0},
        {"1..2", 2, 0, 0, 0},
        {".5", 2, 0, 0, 0},             // no whole part
        {"-.5", 2, 0, 0, 0},
        {"", 2, 0, 0, 0},
        {"a.5", 2, 0, 0, 0},
        {"1.5a", 2, 0, 0, 0},
        {"1.-5", 2, 0, 0, 0},           // a signed fraction is refused
        {"1.+5", 2, 0, 0, 0},
        {"--1.5", 2, 0, 0, 0},          // one sign only
        {"-+1.5", 2, 0, 0, 0},
        {"1. 5", 2, 0, 0, 0},
        {"1.37", 2, half, 1, 107},      // first fraction digit 1-4 becomes 0
        {"1.74", 2, half, 1, 154},      // 6-9 becomes 5
        {"1.7", 2, half, 1, 150},       // a short fraction is lowered like its full form
        {"1.50", 2, half, 1, 150},
        {"1.05", 2, half, 1, 105},
        {"-1.87", 2, half, 1, -157},
        {"2.9", 1, half, 1, 25},
        {"2.3", 1, half, 1, 20},
        {"1.999", 2, half | cut, 1, 159},
        {"7", 0, half, 1, 7},           // no decimals: nothing to lower
        {"7.", 0, 0, 1, 7},
        {"7.1", 0, 0, 0, 0},
        {"21474836.47", 2, 0, 1, 2147483647},
        {"-21474836.48", 2, 0, 1, (INT)0x80000000u},
        {"21474836.48", 2, 0, 0, 0},    // beyond 32 bits: refused, not wrapped
        {"4294967295.5", 1, 0, 0, 0},
        {"-2147483648", 0, 0, 1, (INT)0x80000000u},
        {"4294967296", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // The reader writes into its text, so it gets a copy and not the literal, which must not
        // be modified. A new case has to fit in 64 bytes with its terminator.
        char text[64];
        std::strcpy(text, c.text);
        INT value = 12345;
        EXPECT_EQ(ctl_ParseFixedPoint(text, &value, c.decimals, c.flags), c.answer)
            << '"' << c.text << "\" decimals " << c.decimals << " flags " << c.flags;
        // After a refusal the output is not compared, so the 0 in those rows of the table promises
        // nothing about it.
        if (c.answer) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST_F(CtlNumber, ThePointIsOverwrittenAndBadArgumentsRefused)
{
    char text[] = "3.25";
    INT value = 0;
    ASSERT_EQ(ctl_ParseFixedPoint(text, &value, 2, 0), 1);
    EXPECT_EQ(value, 325);
    EXPECT_EQ(std::string(text), "3") << "the point became the end of the whole part";
    EXPECT_EQ(ctl_ParseFixedPoint(nullptr, &value, 2, 0), 0);
    char other[] = "1.5";
    EXPECT_EQ(ctl_ParseFixedPoint(other, nullptr, 2, 0), 0);
    // Decimals of -1 and 10 lie outside the accepted range; ten to the tenth power would not fit
    // in an INT.
    EXPECT_EQ(ctl_ParseFixedPoint(other, &value, -1, 0), 0);
    EXPECT_EQ(ctl_ParseFixedPoint(other, &value, 10, 0), 0);
}

} // namespace
