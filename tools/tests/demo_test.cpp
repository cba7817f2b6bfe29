// brenna demo --short, run once by the built command: every document of the
// road prints on the simulated printer as the library rendered it, in order
// and on its sides; the job stream and the USTATUS messages are those of a
// normal job; the pages' digests are those kept in the repository. To update
// the digests after a change of drawing made on purpose, look at the PNG pages
// of "brenna demo --short --out DIR" and copy DIR/digests.txt over
// tools/tests/demo_short.digests.
#include "brenna_run_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// One run of the short demo (it takes a while under the sanitizers), its
// pages checked in turn.
TEST(Demo, ShortDemoPrintsEveryDocumentAsTheLibraryRenderedIt)
{
    std::string out = std::string(BRENNA_TEST_TMP) + "/demo-short-" + std::to_string(getpid());
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    brtest::BrennaResult r = brtest::RunBrenna({"demo", "--short", "--out", out});
    ASSERT_EQ(r.status, 0) << r.out;
    {
        SCOPED_TRACE("every document prints as the library rendered it");
        EXPECT_EQ(Count(r.out, "the printed pages are the rendered pages, in order, with their copies, on their sides"),
                  5u)
            << r.out;
        EXPECT_NE(r.out.find("the pages read back are the library's 24-bit pages"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("demo done"), std::string::npos);
        // The throwaway root is gone; the pages stay.
        EXPECT_FALSE(std::filesystem::exists(out + "/root"));
        for (const char *folder : {"plain", "nup-duplex", "collated", "booklet", "letter"}) {
            EXPECT_FALSE(Slurp(out + "/" + folder + "/pages.txt").empty()) << folder;
            EXPECT_NE(Slurp(out + "/" + folder + "/summary.txt").find("USTATUS messages:"), std::string::npos)
                << folder;
        }
    }
    {
        SCOPED_TRACE("copies and sides of each variant");
        std::string plain = Slurp(out + "/plain/pages.txt");
        EXPECT_EQ(Count(plain, "side simplex"), 2u) << plain;
        EXPECT_EQ(Count(Slurp(out + "/letter/pages.txt"), "side simplex"), 1u);
        std::string collated = Slurp(out + "/collated/pages.txt");
        EXPECT_EQ(Count(collated, "side simplex"), 4u) << collated;
        for (const char *folder : {"nup-duplex", "booklet"}) {
            std::string duplex = Slurp(out + "/" + folder + "/pages.txt");
            EXPECT_EQ(Count(duplex, "side front"), 1u) << duplex;
            EXPECT_EQ(Count(duplex, "side back"), 1u) << duplex;
        }
    }
    {
        SCOPED_TRACE("the colour job went through the driver in colour and reads back as 24-bit pages");
        std::string calls = Slurp(out + "/colour/calls.log"), job = Slurp(out + "/colour/job.prn");
        EXPECT_EQ(Count(calls, "KR_StartPage {size=20 colour=2 "), 2u) << "not two colour sheets";
        EXPECT_EQ(Count(calls, "KR_StartPage "), 2u);
        size_t enter = job.find("@PJL ENTER LANGUAGE=PCLXL");
        ASSERT_NE(enter, std::string::npos);
        EXPECT_NE(job.find(") HP-PCL XL;", enter), std::string::npos) << "no stream header after the language line";
        EXPECT_EQ(Count(Slurp(out + "/colour/summary.txt"), " dots, 24-bit -> page"), 2u);
    }
    {
        SCOPED_TRACE("the job stream holds header, page stream and trailer in order");
        std::string job = Slurp(out + "/plain/job.prn");
        ASSERT_EQ(job.rfind("\x1b%-12345X@PJL", 0), 0u);
        size_t enter = job.find("@PJL ENTER LANGUAGE=KRDL\n");
        size_t trailer = job.rfind("\x1b%-12345X@PJL EOJ");
        ASSERT_NE(enter, std::string::npos);
        ASSERT_NE(trailer, std::string::npos);
        size_t stream = enter + std::strlen("@PJL ENTER LANGUAGE=KRDL\n");
        EXPECT_LT(stream, trailer) << "no page stream between the header and the trailer";
        EXPECT_EQ(job.find("@PJL", stream), trailer + 9) << "PJL inside the page stream";
        EXPECT_EQ(job.substr(trailer), "\x1b%-12345X@PJL EOJ\n") << "the job does not end with its trailer";
    }
    {
        SCOPED_TRACE("the USTATUS messages of a normal job");
        std::string replies = Slurp(out + "/plain/ustatus.raw");
        size_t start = replies.find("@PJL USTATUS JOB\r\nSTART");
        size_t page1 = replies.find("@PJL USTATUS PAGE\r\n1\r\n");
        size_t page2 = replies.find("@PJL USTATUS PAGE\r\n2\r\n");
        size_t end = replies.find("@PJL USTATUS JOB\r\nEND");
        ASSERT_NE(start, std::string::npos) << replies;
        ASSERT_NE(end, std::string::npos) << replies;
        EXPECT_LT(start, page1) << replies;
        EXPECT_LT(page1, page2) << replies;
        EXPECT_LT(page2, end) << replies;
        EXPECT_EQ(replies.find("CANCELED"), std::string::npos) << replies;
    }
    {
        SCOPED_TRACE("every page has the digest kept in the repository");
        std::string kept = Slurp(DEMO_DIGESTS), made = Slurp(out + "/digests.txt");
        EXPECT_FALSE(made.empty());
        EXPECT_EQ(made, kept) << "a printed page changed: look at the PNG pages in " << out
                              << " and, when the change is meant, copy digests.txt over " << DEMO_DIGESTS;
    }
    if (!::testing::Test::HasFailure())
        std::filesystem::remove_all(out, ec);
}

// A wrong command line or an output folder that cannot be made: one line on
// standard error, nothing else, and a failing status.
TEST(DemoCommand, BadInputGivesOneLineBeforeAnythingPrints)
{
    std::string file = std::string(BRENNA_TEST_TMP) + "/demo-not-a-folder-" + std::to_string(getpid());
    std::ofstream(file) << "x";
    struct Case {
        std::vector<std::string> words;
        const char *says;
    } cases[] = {
        {{"demo", "--bogus"}, "brenna: demo: unknown, repeated or incomplete argument '--bogus'"},
        {{"demo", "--out"}, "brenna: demo: unknown, repeated or incomplete argument '--out'"},
        {{"demo", "--short", "--short"}, "brenna: demo: unknown, repeated or incomplete argument '--short'"},
        {{"demo", "--out", file + "/pages"}, "brenna: demo: cannot make the output folder"},
    };
    for (const Case &c : cases) {
        brtest::BrennaResult r = brtest::RunBrenna(c.words);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(r.out.rfind(c.says, 0), 0u) << r.out;
        EXPECT_EQ(Count(r.out, "\n"), 1u) << r.out;
    }
    std::remove(file.c_str());
}

} // namespace
