// brenna pdl run: library calls played through the page-description library
// the sample model names, the job's KRDL pages read back by the host module's
// parser on their own papers, and the command's errors.
#include "plt/root.h"

#include "brenna_run_testing.h"
#include "office_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Result = brtest::BrennaResult;

const char kInit[] =
    "KR_Initialize {size=296 dots=[600 600] resolution=[600 600] w24=[600 600] w28=7200 largest=21260 duplex=1} "
    "{size=552 printer=1 path=\"C:\\\\drv\\\\krpdlIS.dll\"} {size=236 language=8} {output=4} {size=268} "
    "{size=264 name=\"KRDL\"}\n";
// Three lines of calls; "\\x1b" and "\\r\\n" reach the file as escape text, not as control bytes.
const char kHeader[] = "KR_StartJob 2\nKR_SetRasterSmoothingMode 0 0\n"
                       "KR_SendJobHeader \"\\x1b%-12345X@PJL JOB MODE=PRINTER\\r\\n@PJL SET COPIES=1\\r\\n"
                       "@PJL SET QTY=1\\r\\n@PJL ENTER LANGUAGE=KRDL\\r\\n\"\n";
const char kTrailer[] = "KR_SendJobTrailer \"\\x1b%-12345X@PJL EOJ\\r\\n\\x1b%-12345X\"\nKR_EndJob\nKR_Finalize\n";

// One page of a paper: its library code and size in 600-dpi dots, with a bar
// and a grey disc at places of its own.
std::string Page(int code, int w, int h, int n)
{
    // The page number n moves the bar 50 dots right and widens the disc by 40: page 0 has a bar
    // from 100 to 600 and radius 200, page 3 one from 250 to 750 and radius 320. Pages in the
    // wrong order therefore can't compare equal.
    std::ostringstream s;
    s << "KR_StartPage {size=20 colour=1 dots=[" << w << " " << h << "] one=1 width=" << w << " height=" << h
      << "} {size=552 printer=1} {size=48 paper=" << code << " tray=1}\n"
      << "KR_SetColorParameter {output=4}\nKR_SetAxis 1 0 0 1 0 0\nKR_SetSolidColor 3 3 <ff>\nKR_SetDrawMode 2\n"
      << "KR_DrawRectangle " << 100 + 50 * n << " 100 " << 600 + 50 * n << " 160 1\n"
      << "KR_SetSolidColor 3 3 <60>\nKR_DrawCircleArc " << w / 2 << " " << h / 3 << " " << 200 + 40 * n
      << " 0 360\nKR_ShowPage\nKR_EndPage null\n";
    return s.str();
}

// Compares two files byte for byte. A file that can't be opened, or a pair of empty ones, counts
// as different, so missing output can't pass as a match.
bool Same(const std::string &a, const std::string &b)
{
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::stringstream sa, sb;
    sa << fa.rdbuf();
    sb << fb.rdbuf();
    return fa && fb && !sa.str().empty() && sa.str() == sb.str();
}

class PdlCliTest : public brtest::OfficeFixture {
protected:
    std::string Write(const std::string &name, const std::string &text)
    {
        // The temporary stream closes at the end of its statement, so the text is on disk before a
        // command reads the file.
        std::string path = RootPath(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// The job goes out through pdl run, which also leaves the rendered sheets, and comes back through
// host parse. The two sets of PBM files must then be identical page by page.
TEST_F(PdlCliTest, PagesComeBackFromTheHostModuleOnTheirPapersAsRendered)
{
    // A4, Letter, A5 and an envelope (DL, a code the host module lacks).
    struct Paper {
        int code, w, h;
        // The trailing comma belongs to the match: without it "paper 5" would also accept a paper
        // 50.
        const char *hostPaper;  // the internal paper the host module gives the page
    } papers[] = {{2, 4961, 7016, "paper 5,"},
                  {0, 5100, 6600, "paper 28,"},
                  {15, 3496, 4961, "paper 9,"},
                  {20, 2598, 5197, "paper 49,"}};
    std::string calls = std::string(kInit) + kHeader;
    int n = 0;
    for (const Paper &p : papers)
        calls += Page(p.code, p.w, p.h, n++);
    // The trailer follows all four pages, so they share one job and n runs from 0 to 3.
    calls += kTrailer;
    std::string file = Write("pages.calls", calls), job = RootPath("pages.prn"), sheets = RootPath("sheets"),
                parsed = RootPath("parsed");
    Result run = brtest::RunBrenna({"pdl", "run", file, "--printer", "Office", "-o", job, "--out", sheets});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("4 sheet(s)"), std::string::npos) << run.out;
    Result parse = brtest::RunBrenna({"host", "parse", job, "--out", parsed});
    ASSERT_EQ(parse.status, 0) << parse.out;
    EXPECT_NE(parse.out.find("4 page(s) written"), std::string::npos) << parse.out;
    std::istringstream lines(parse.out);
    std::string line;
    int page = 0;
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 tests only the start of the line, so the "4 page(s)
        // written" summary isn't counted as a page.
        if (line.rfind("page ", 0) != 0)
            continue;
        // Guards the papers index below against a parser that reports more than four pages.
        ASSERT_LT(page, 4);
        EXPECT_NE(line.find(papers[page].hostPaper), std::string::npos) << line;
        char name[32];
        // The number counts from one, pairing sheet0001.pbm with page0001.pbm.
        std::snprintf(name, sizeof(name), "%04d.pbm", page + 1);
        EXPECT_TRUE(Same(sheets + "/sheet" + name, parsed + "/page" + name)) << "page " << page + 1;
        ++page;
    }
    // Too few page lines would simply end the loop early, so the count is checked here.
    EXPECT_EQ(page, 4);
}

TEST_F(PdlCliTest, ABadLineOrARefusedCallFailsWithItsLineNumberAndLeavesNoJob)
{
    struct Case {
        std::string calls;
        std::string error;
    } cases[] = {
        {std::string(kInit) + "KR_StartJob 2\nKR_SetLineCap x\n", ":3: argument 1 of KR_SetLineCap"},
        {std::string(kInit) + "\n# a note\nKR_ShowPage\n", ":4: KR_ShowPage answered -1"},
        {"KR_Bogus\n", ":1: 'KR_Bogus' is not a call of the library"},
    };
    for (const Case &c : cases) {
        std::string file = Write("bad.calls", c.calls), job = RootPath("bad.prn");
        // The cases share one job path, so a leftover file would spoil the check that a failed run
        // leaves none.
        fs::remove(job);
        Result r = brtest::RunBrenna({"pdl", "run", file, "--printer", "Office", "-o", job});
        EXPECT_NE(r.status, 0) << r.out;
        // Position 0 means the message opens the output, with nothing printed ahead of it.
        EXPECT_EQ(r.out.find("brenna: pdl run: " + file + c.error), 0u) << r.out;
        // The first newline has to be the last character, which holds the error to one line.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
        EXPECT_FALSE(fs::exists(job));
    }
    // The calls are acceptable here, so the unknown printer is what stops the run.
    Result none = brtest::RunBrenna({"pdl", "run", Write("ok.calls", kInit), "--printer", "Nobody", "-o", "x.prn"});
    EXPECT_NE(none.status, 0);
    EXPECT_EQ(none.out, "brenna: pdl run: no printer 'Nobody' (brenna printer list shows the installed printers).\n");
    Result help = brtest::RunBrenna({"pdl", "run", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.find("usage: brenna pdl run CALLS"), 0u);
    Result missing = brtest::RunBrenna({"pdl", "run", "x.calls"});
    EXPECT_NE(missing.status, 0);
}

}  // namespace

namespace {

TEST_F(PdlCliTest, PrinterAddInstallsTheLibraryUnderTheNameItsModelGives)
{
    // The two models bring different libraries, and both must end up in the same driver folder
    // under their own names.
    for (const char *model : {"brc5150", "brf300"}) {
        Result add = brtest::RunBrenna({"printer", "add", "--name", std::string("P-") + model, "--model",
                                        std::string(BRENNA_MODELS_DIR "/") + model + ".ddd"});
        ASSERT_EQ(add.status, 0) << add.out;
    }
    std::string dir = RootPath("drives/c/Windows/System32/spool/drivers/x64/3/");
    EXPECT_TRUE(fs::is_regular_file(dir + "krpdl.dll"));
    EXPECT_TRUE(fs::is_regular_file(dir + "pxlpdl.dll"));
    // The staged folder is not copied as it stands.
    EXPECT_FALSE(fs::exists(dir + "pdl"));
    // The colour model's library writes PCL XL: a page played on it comes out after the stream header.
    std::string calls = std::string(kInit) +
                        "KR_StartJob 2\n"
                        "KR_SendJobHeader \"\\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\\r\\n) HP-PCL XL;2;0\\n\"\n" +
                        Page(2, 600, 800, 0) + kTrailer;
    // The first match is the one in kInit, and the 11 characters cover name="KRDL" with its
    // quotes. kHeader is left out of these calls because it enters the KRDL language.
    size_t at = calls.find("name=\"KRDL\"");
    calls.replace(at, 11, "name=\"PCLXL\"");
    std::string job = RootPath("c.prn");
    Result run = brtest::RunBrenna({"pdl", "run", Write("c.calls", calls), "--printer", "P-brc5150", "-o", job});
    ASSERT_EQ(run.status, 0) << run.out;
    // The output names the library that played the calls, which shows the printer's model chose
    // it.
    EXPECT_NE(run.out.find("through pxlpdl.dll"), std::string::npos) << run.out;
    std::ifstream in(job, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The search text ends in a real newline while the calls file held a backslash and an n, so a
    // match also shows the escape was resolved.
    EXPECT_NE(bytes.str().find(") HP-PCL XL;2;0\n"), std::string::npos);
}

}  // namespace
