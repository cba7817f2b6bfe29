// The simulated printer's violations collapsed into one line per kind, as
// "brenna host run" prints them.
#include "sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Members of a kind need not be adjacent: the 'R' texts with sequences 5, 9 and 12 have a stray
// byte line between them, yet give one line with the first text and a count of 3. Identical texts
// get the shorter "(3 times)" form, and a count of one adds no suffix.
TEST(SimViolationSummary, OneLinePerKindWithItsCount)
{
    struct Case {
        const char *what;
        // Order matters here: the first text of a kind decides both the wording shown and the
        // place of its line.
        std::vector<std::string> violations;
        std::vector<std::string> lines;
    } cases[] = {
        {"nothing to report", {}, {}},
        {"a single violation stays as it is", {"'@' packet inside a session"}, {"'@' packet inside a session"}},
        {"the same text is counted",
         {"'@' packet inside a session", "'@' packet inside a session", "'@' packet inside a session"},
         {"'@' packet inside a session (3 times)"}},
        {"texts that differ in their numbers are one kind",
         {"'R' packet: sequence 5, expected 4", "'R' packet: sequence 9, expected 8", "stray byte 1b outside a packet",
          "'R' packet: sequence 12, expected 10"},
         {"'R' packet: sequence 5, expected 4 (3 of this kind, the first shown)", "stray byte 1b outside a packet"}},
        {"kinds keep the order they first came in",
         {"status request of type 7", "'p' packet: unexpected payload", "status request of type 7"},
         {"status request of type 7 (2 times)", "'p' packet: unexpected payload"}},
        {"words of letters are not numbers",
         {"'a' packet: bad checksum ff", "'b' packet: bad checksum 0f"},
         {"'a' packet: bad checksum ff", "'b' packet: bad checksum 0f"}},
    };
    // Whole vectors are compared, so a missing, additional or reordered line fails as well as a
    // wrong count.
    for (const Case &c : cases)
        EXPECT_EQ(sim_ViolationSummary(c.violations), c.lines) << c.what;
}

} // namespace
