// brenna print, settings check, jobheader and jobs save as a person asks for
// jobs: settings given on the command line and in scripts, values the model
// does not take, combinations its constraints refuse, jobs that fail and
// output files that cannot be written. Run as the built binary on a fresh
// system root with printers "Office" (the monochrome sample) and "Colour"
// (the colour sample).
#include "brenna_run_testing.h"
#include "root_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Result = brtest::BrennaResult;

bool Has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The words as one line, for failure messages.
std::string Joined(const std::vector<std::string> &words)
{
    std::string all;
    for (const std::string &w : words)
        all += w + " ";
    return all;
}

std::string Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PrintRequests : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        for (const auto &[name, model] : {std::pair<const char *, const char *>{"Office", "brk2040.ddd"},
                                          std::pair<const char *, const char *>{"Colour", "brc5150.ddd"}}) {
            Result add = brtest::RunBrenna(
                {"printer", "add", "--name", name, "--model", std::string(BRENNA_MODELS_DIR "/") + model});
            ASSERT_EQ(add.status, 0) << add.out;
        }
    }
    std::string At(const std::string &name) const
    {
        return RootPath(name);
    }
    // Writes a script file in the root; answers its path.
    std::string Script(const std::string &name, const std::string &text)
    {
        std::ofstream(At(name)) << text;
        return At(name);
    }
    // The error case: status 1 (or the one given) and exactly one line starting "brenna: <want>".
    void ExpectOneErrorLine(const std::vector<std::string> &words, const std::string &want, int status = 1)
    {
        Result r = brtest::RunBrenna(words);
        EXPECT_EQ(r.status, status) << Joined(words) << "\n" << r.out;
        EXPECT_EQ(r.out.rfind("brenna: " + want, 0), 0u) << Joined(words) << "\n" << r.out;
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "not one line: " << Joined(words) << "\n" << r.out;
    }
};

// A text setting given on the command line or in a script's set line prints
// (the sanitizer build would stop on a text read after its change was gone).
TEST_F(PrintRequests, TextSettingsPrint)
{
    Result line = brtest::RunBrenna({"print", "--printer", "Office", "--pages", "1", "299=Hello", "-o", At("a.prn")});
    EXPECT_EQ(line.status, 0) << line.out;
    EXPECT_FALSE(Has(line.out, "AddressSanitizer")) << line.out;
    std::string script = Script("text.txt", "set 299=Greetings\npage\nRectangle 100 100 200 200\n");
    Result set = brtest::RunBrenna({"print", "--printer", "Office", "--draw", script, "-o", At("b.prn")});
    EXPECT_EQ(set.status, 0) << set.out;
    EXPECT_FALSE(Has(set.out, "AddressSanitizer")) << set.out;
}

// An output file that cannot be written whole (here a name for the full
// device) fails the command with one line, and the name is left as it was:
// the job's bytes of print and pdl run, and print's call log.
TEST_F(PrintRequests, OutputThatCannotBeWrittenFails)
{
    std::string full = At("full.prn");
    std::filesystem::create_symlink("/dev/full", full);
    Result calls = brtest::RunBrenna({"print", "--printer", "Office", "--pages", "1", "--calls", At("calls.log")});
    ASSERT_EQ(calls.status, 0) << calls.out;
    struct Case {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {{"print", "--printer", "Office", "--pages", "1", "-o", full}, "print: cannot write " + full + ": "},
        {{"print", "--printer", "Office", "--pages", "1", "--calls", full}, "print: cannot write " + full + ": "},
        {{"pdl", "run", At("calls.log"), "--printer", "Office", "-o", full}, "pdl run: cannot write " + full + ": "},
    };
    for (const Case &c : cases) {
        ExpectOneErrorLine(c.words, c.error);
        EXPECT_TRUE(std::filesystem::is_symlink(full)) << Joined(c.words) << ": the name was replaced";
    }
}

// A job that did not complete is saved only when its partial bytes are asked for.
TEST_F(PrintRequests, AnAbortedJobIsSavedOnlyAsAPart)
{
    std::string script = Script("abort.txt", "page\nRectangle 100 100 500 500\nabort\n");
    brtest::RunBrenna({"print", "--printer", "Office", "--draw", script});
    Result list = brtest::RunBrenna({"jobs", "list"});
    ASSERT_TRUE(Has(list.out, "\n1\tOffice\tabort.txt\talice\t1\t")) << list.out;
    ASSERT_TRUE(Has(list.out, "\taborted\n")) << list.out;
    ExpectOneErrorLine({"jobs", "save", "1", "-o", At("part.prn")},
                       "jobs save: job 1 is incomplete (aborted); --partial saves the bytes it has");
    EXPECT_FALSE(std::filesystem::exists(At("part.prn")));
    Result part = brtest::RunBrenna({"jobs", "save", "1", "-o", At("part.prn"), "--partial"});
    EXPECT_EQ(part.status, 0) << part.out;
    EXPECT_FALSE(Slurp(At("part.prn")).empty());
}

// A copy count outside 1 to the model's highest (999 on the sample, what
// DC_COPIES answers) is refused wherever it is given, with one line, and no
// job is made; the highest count itself prints with that count.
TEST_F(PrintRequests, CopyCountsOutsideTheModelsRangeAreRefused)
{
    Result caps = brtest::RunBrenna({"caps", "--printer", "Office", "DC_COPIES"});
    ASSERT_TRUE(Has(caps.out, "999")) << caps.out;
    for (const char *copies : {"-5", "0", "1000", "5000"}) {
        std::string change = std::string("12=") + copies;
        std::string want = std::string("'") + copies + "' is not a copy count for item 12 (1 to 999)";
        ExpectOneErrorLine({"print", "--printer", "Office", "--pages", "1", change, "-o", At("x.prn")},
                           "print: " + want);
        EXPECT_FALSE(std::filesystem::exists(At("x.prn"))) << change;
        ExpectOneErrorLine({"settings", "check", "--printer", "Office", change}, "settings check: " + want);
        ExpectOneErrorLine({"jobheader", "--printer", "Office", change}, "jobheader: " + want);
        std::string script = Script("copies.txt", "set " + change + "\npage\n");
        ExpectOneErrorLine({"print", "--printer", "Office", "--draw", script},
                           "print: " + script + ": line 1: " + want);
    }
    Result most = brtest::RunBrenna({"print", "--printer", "Office", "--pages", "1", "12=999", "-o", At("most.prn")});
    ASSERT_EQ(most.status, 0) << most.out;
    EXPECT_TRUE(Has(Slurp(At("most.prn")), "@PJL SET COPIES=999\n"));
}

// A script whose job is aborted, a script without a page and a value the
// model does not offer each fail with one line, and nothing is written.
TEST_F(PrintRequests, ScriptsThatCannotPrintFail)
{
    struct Case {
        const char *name;
        const char *text;
        std::string error;  // after "print: <script>"
    } cases[] = {
        {"abort.txt", "page\nRectangle 100 100 500 500\nabort\n", ""},
        {"empty.txt", "", ": the script has no page to print"},
        {"comments.txt", "# nothing\n\n", ": the script has no page to print"},
        {"settings.txt", "set 7=2\n", ": the script has no page to print"},
        {"paper.txt", "set 8=12345\npage\n", ": line 1: '12345' is not a choice of Paper size: 9 A4, "},
        {"late.txt", "page\nset 7=2 8=12345\npage\n", ": line 2: '12345' is not a choice of Paper size: "},
    };
    for (const Case &c : cases) {
        std::string script = Script(c.name, c.text);
        std::string out = At(std::string(c.name) + ".prn");
        std::vector<std::string> words = {"print", "--printer", "Office", "--draw", script, "-o", out};
        if (c.error.empty())
            ExpectOneErrorLine(words, "print: job ");
        else
            ExpectOneErrorLine(words, "print: " + script + c.error);
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
    }
    Result aborted = brtest::RunBrenna({"print", "--printer", "Office", "--draw", At("abort.txt")});
    EXPECT_TRUE(Has(aborted.out, " was aborted, nothing is written (see brenna jobs list).\n")) << aborted.out;
}

// The last call of a name before the given place in a trace ("" when none).
std::string LastCallBefore(const std::string &trace, const std::string &name, size_t before)
{
    size_t at = trace.rfind("\n" + name + " ", before);
    if (at == std::string::npos)
        return "";
    return trace.substr(at + 1, trace.find('\n', at + 1) - at - 1);
}

// The N-up cell frames (setting 1337) are drawn with their own solid black
// pen after a page that drew dashed and red, and the axis comes back to
// the identity after them, in 2-up and in 4-up.
TEST_F(PrintRequests, CellFramesTakeTheirOwnPen)
{
    std::string script = Script("dashed.txt", "page\nCreatePen PS_DASH 1 0x0000FF\nSelectObject $1\n"
                                              "MoveToEx 100 100\nLineTo 2000 1000\npage\n");
    for (const char *pages : {"295=2", "295=4"}) {
        Result r = brtest::RunBrenna({"print", "--printer", "Office", "--draw", script, "--trace", pages, "1337=1"});
        ASSERT_EQ(r.status, 0) << pages << "\n" << r.out;
        ASSERT_TRUE(Has(r.out, "KR_SetLineType 6 ")) << "the page's dashed line: " << r.out;
        size_t shown = r.out.rfind("\nKR_ShowPage");
        ASSERT_NE(shown, std::string::npos) << r.out;
        size_t frames = r.out.rfind("\nKR_SetLineWidth ", shown);
        ASSERT_NE(frames, std::string::npos) << r.out;
        EXPECT_LT(r.out.rfind("\nKR_SetLineType 6 ", shown), frames) << pages << ": the frames are not dashed";
        for (const char *call : {"KR_SetLineType 1 0 0 null", "KR_SetLineCap 2", "KR_SetLineJoin 2", "KR_SetDrawMode 1",
                                 "KR_SetRopMode 1 13", "KR_SetSolidColor 1 4 <000000>", "KR_SetAxis 1 0 0 1 0 0"}) {
            std::string name = std::string(call).substr(0, std::string(call).find(' '));
            EXPECT_EQ(LastCallBefore(r.out, name, shown), call) << pages;
            EXPECT_GT(r.out.rfind("\n" + name + " ", shown), frames) << pages << ": " << call;
        }
    }
}

// The office samples name the page order, layout and booklet binding with
// their choices, and default to what a western reader expects.
TEST_F(PrintRequests, PageOrderLayoutAndBindingAreNamedSettings)
{
    for (const char *printer : {"Office", "Colour"}) {
        Result r = brtest::RunBrenna({"settings", "defaults", "--printer", printer});
        ASSERT_EQ(r.status, 0) << r.out;
        std::istringstream lines(r.out);
        std::vector<std::string> found;
        for (std::string line; std::getline(lines, line);)
            for (const char *item : {"  264  Page order ", "  321  Layout ", "  322  Booklet binding "})
                if (line.rfind(item, 0) == 0)
                    found.push_back(line.substr(line.find_last_of(' ', line.find('(') - 2) + 1));
        EXPECT_EQ(found, (std::vector<std::string>{"3 (Left to right, then down)", "0 (Normal)", "1 (Left)"}))
            << printer << "\n"
            << r.out;
    }
}

// The constraints judge the changes as a whole: two-sided envelopes are
// refused in either order, by settings check with its verdict and by print
// and jobheader with the same line, and nothing is printed; two-sided printing
// without the duplex unit is refused until the unit is said to be installed.
TEST_F(PrintRequests, ConstraintsJudgeTheChangesAsAWholeEverywhere)
{
    const std::string refused = "16=2 (Two-sided printing): code 2, refused: conflicts with other settings";
    for (const auto &order : {std::vector<std::string>{"8=20", "16=2"}, std::vector<std::string>{"16=2", "8=20"}}) {
        std::vector<std::string> check = {"settings", "check", "--printer", "Colour"};
        check.insert(check.end(), order.begin(), order.end());
        Result r = brtest::RunBrenna(check);
        EXPECT_EQ(r.status, 2) << Joined(check) << "\n" << r.out;
        EXPECT_TRUE(Has(r.out, refused + "\n")) << Joined(check) << "\n" << r.out;
        EXPECT_TRUE(Has(r.out, "8=20 (Paper size): code 0, accepted\n")) << Joined(check) << "\n" << r.out;
        std::vector<std::string> print = {"print", "--printer", "Colour", "--pages", "1", "-o", At("env.prn")};
        print.insert(print.end(), order.begin(), order.end());
        ExpectOneErrorLine(print, "print: " + refused);
        EXPECT_FALSE(std::filesystem::exists(At("env.prn")));
        std::vector<std::string> header = {"jobheader", "--printer", "Colour"};
        header.insert(header.end(), order.begin(), order.end());
        ExpectOneErrorLine(header, "jobheader: " + refused);
    }
    ExpectOneErrorLine({"print", "--printer", "Office", "--pages", "1", "16=2"},
                       "print: 16=2 (Two-sided printing): code 1, refused (shown as unavailable)");
    Result unit = brtest::RunBrenna({"print", "--printer", "Office", "--pages", "2", "16=2", "4103=1"});
    EXPECT_EQ(unit.status, 0) << unit.out;
}

}  // namespace
