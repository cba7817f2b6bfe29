// The page files "brenna host run" writes: the side of the sheet each printed
// page lands on, which way its PNG is turned to stand upright, the turned
// bitmap itself, and the module's messages one a line.
#include "pgf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A printed page of the given size, with or without the first-side mark of a duplex group.
SimPage Page(DWORD width, DWORD height, bool firstSide = false, DWORD job = 1)
{
    SimPage page{};
    page.job = job;
    page.copy = page.copies = 1;
    page.width = width;
    page.height = height;
    page.duplexFirst = firstSide ? 0x80 : 0;
    return page;
}

TEST(PageFiles, SidesAreTheSidesOfTheSheetThePagesLandOn)
{
    struct Case {
        const char *what;
        std::vector<bool> marks;  // the first-side mark of each printed page
        std::vector<std::string> sides;
    } cases[] = {
        {"simplex pages", {false, false}, {"simplex", "simplex"}},
        {"a sheet: its back prints first", {true, false}, {"back", "front"}},
        {"a four-page group: two backs, then two fronts", {true, true, false, false}, {"back", "back", "front", "front"}},
        {"a last page alone after a sheet", {true, false, false}, {"back", "front", "simplex"}},
    };
    for (const Case &c : cases) {
        std::vector<SimPage> printed;
        for (bool mark : c.marks)
            printed.push_back(Page(6656, 5120, mark));
        EXPECT_EQ(pgf_Sides(printed), c.sides) << c.what;
    }
}

TEST(PageFiles, TurnedPagesStandUprightByTheirJobsBinding)
{
    const std::string longEdge = "@PJL JOB\r\n@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n@PJL ENTER LANGUAGE=KRDL\r\n";
    const std::string shortEdge = "@PJL JOB\r\n@PJL SET BINDING=SHORTEDGE\r\n@PJL ENTER LANGUAGE=KRDL\r\n";
    const std::string unset = "@PJL JOB\r\n@PJL ENTER LANGUAGE=KRDL\r\n";
    struct Case {
        const char *what;
        std::string stream;
        std::vector<SimPage> printed;
        std::vector<PgfTurn> turns;
    } cases[] = {
        {"a page wider than high is turned left", unset, {Page(6656, 5120)}, {PGF_TURN_LEFT}},
        {"a page higher than wide came upright", unset, {Page(4992, 7040)}, {PGF_TURN_NONE}},
        {"a back bound on its long edge is turned right", longEdge, {Page(6656, 5120, true), Page(6656, 5120)},
         {PGF_TURN_RIGHT, PGF_TURN_LEFT}},
        {"long edge is the binding when the job sets none", unset, {Page(6656, 5120, true), Page(6656, 5120)},
         {PGF_TURN_RIGHT, PGF_TURN_LEFT}},
        {"a back bound on its short edge is turned left", shortEdge, {Page(6656, 5120, true), Page(6656, 5120)},
         {PGF_TURN_LEFT, PGF_TURN_LEFT}},
        {"each job keeps its own binding", shortEdge + longEdge,
         {Page(6656, 5120, true, 1), Page(6656, 5120, false, 1), Page(6656, 5120, true, 2), Page(6656, 5120, false, 2)},
         {PGF_TURN_LEFT, PGF_TURN_LEFT, PGF_TURN_RIGHT, PGF_TURN_LEFT}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pgf_Turns(c.printed, pgf_Sides(c.printed), c.stream), c.turns) << c.what;
}

TEST(PageFiles, TurningMovesEveryDotAQuarterRound)
{
    // 3 x 2 dots: the top row is X . X, the bottom row X X .
    const std::vector<BYTE> page = {0xA0, 0xC0};
    struct Case {
        const char *what;
        PgfTurn turn;
        std::vector<BYTE> turned;  // 2 dots wide, 3 high
    } cases[] = {
        // Turned left the right column becomes the top row, the top row the left column.
        {"left", PGF_TURN_LEFT, {0x80, 0x40, 0xC0}},
        // Turned right the left column becomes the top row, the top row the right column.
        {"right", PGF_TURN_RIGHT, {0xC0, 0x80, 0x40}},
        {"none", PGF_TURN_NONE, {0xA0, 0xC0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pgf_TurnBits(3, 2, page, c.turn), c.turned) << c.what;
    // A page of 70 x 9 dots (rows of several bytes) turned left, then right, is the page again.
    std::vector<BYTE> wide(9 * 9);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<BYTE>((i * 37 + 11) & (i % 9 == 8 ? 0xFC : 0xFF));
    std::vector<BYTE> left = pgf_TurnBits(70, 9, wide, PGF_TURN_LEFT);
    EXPECT_EQ(left.size(), 2u * 70);
    EXPECT_EQ(pgf_TurnBits(9, 70, left, PGF_TURN_RIGHT), wide);
}

TEST(PageFiles, MessagesAreOneReadableLineEach)
{
    struct Case {
        const char *what;
        std::string replies, lines;
    } cases[] = {
        {"none", "", ""},
        {"line breaks become spaces", "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"a\"\r\n\f",
         "@PJL USTATUS JOB START NAME=\"a\"\n"},
        {"each message on its own line", "@PJL USTATUS PAGE\r\n1\r\n\f@PJL USTATUS DEVICE\r\nCODE=42005\r\n\f",
         "@PJL USTATUS PAGE 1\n@PJL USTATUS DEVICE CODE=42005\n"},
        {"a message cut short still shows", "@PJL INFO STATUS\r\nCODE=10001", "@PJL INFO STATUS CODE=10001\n"},
        {"other control bytes are named", std::string("@PJL ECHO \x1b\x00x\f", 14), "@PJL ECHO \\x1B\\x00x\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pgf_MessageLines(c.replies), c.lines) << c.what;
}

} // namespace
