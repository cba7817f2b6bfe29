// brenna ui show: the brennarc-compiled fixture drawn as a dialog and as a
// sheet of two tabs, a script acting on it, and the statuses of a wrong
// command line (2) and of a failure (1); run as the built binary on a fresh
// system root.
#include "brenna_run_testing.h"
#include "pgf.h"
#include "root_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Result = brtest::BrennaResult;
using UiCli = brtest::RootFixture;

// Finds the part at any position; where the position matters, the tests use rfind with start 0
// instead.
bool Has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(UiCli, WrongCommandLinesAnswerTwoAndFailuresOne)
{
    const std::string res = BRENNA_DIALOG_FIXTURE;
    struct Case {
        std::vector<std::string> words;
        int status;
        const char *says;
    };
    // Rows with status 2 fail on the words alone: 0 lies below the id range, and "100," leaves an
    // empty entry after the comma. Rows with status 1 are well formed but name a template, file or
    // printer that cannot be found.
    const Case cases[] = {
        {{"ui", "draw"}, 2, "unknown subcommand 'draw'"},
        {{"ui", "show", "--template", "100"}, 2, "give one of --printer NAME and --resources FILE"},
        {{"ui", "show", "--resources", res, "--printer", "Office", "--template", "100"}, 2, "give one of"},
        {{"ui", "show", "--resources", res}, 2, "--template ID is needed"},
        {{"ui", "show", "--resources", res, "--template", "0"}, 2, "ids from 1 to 65535"},
        {{"ui", "show", "--resources", res, "--template", "100,"}, 2, "ids from 1 to 65535"},
        {{"ui", "show", "--resources", res, "--template", "100", "--ok", "--cancel"}, 2, "give one of --ok"},
        {{"ui", "show", "--resources", res, "--template", "100", "--wide"}, 2, "unknown or incomplete option"},
        {{"ui", "show", "--resources", res, "--template", "999"}, 1, "template 999 is not in"},
        {{"ui", "show", "--resources", Root() + "/none.res", "--template", "100"}, 1, "none.res"},
        {{"ui", "show", "--printer", "Nobody", "--template", "100"}, 1, "no printer 'Nobody'"},
    };
    // The last word labels a failure, so a row must not have an empty word list.
    for (const Case &c : cases) {
        Result r = brtest::RunBrenna(c.words);
        EXPECT_EQ(r.status, c.status) << c.words.back() << ": " << r.out;
        EXPECT_TRUE(Has(r.out, c.says)) << r.out;
        // The message must open the output, so nothing may be printed before the error.
        EXPECT_EQ(r.out.rfind("brenna: ", 0), 0u) << r.out;
    }
    Result help = brtest::RunBrenna({"ui", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(Has(help.out, "exit status: 0 drawn, 1 failed (one line on standard error), 2 a wrong command line"));
}

TEST_F(UiCli, TheFixtureIsDrawnAsADialogAndAsASheetOfTwoTabs)
{
    // Used in two ways: as the parent of a named PNG for a single template, and as the --out
    // directory itself for two templates, where the files are named page-ID.png.
    std::string out = Root() + "/pictures";
    Result one = brtest::RunBrenna({"ui", "show", "--resources", BRENNA_DIALOG_FIXTURE, "--template", "100", "--out",
                                    out + "/fixture.png", "--ok"});
    ASSERT_EQ(one.status, 0) << one.out;
    EXPECT_TRUE(Has(one.out, "closed with ok")) << one.out;
    PgfImage image;
    std::string why;
    // Reading the file back proves it is a decodable PNG and gives the size that the printed line
    // is compared with. It is fatal because the later checks use that size.
    ASSERT_TRUE(pgf_ReadPng(out + "/fixture.png", image, why)) << why;
    EXPECT_TRUE(Has(one.out, "fixture.png: " + std::to_string(image.width) + " x " + std::to_string(image.height)))
        << one.out;
    EXPECT_GT(image.width, 240u);  // the dialog's 240 units are wider in pixels

    Result sheet =
        brtest::RunBrenna({"ui", "show", "--resources", BRENNA_DIALOG_FIXTURE, "--template", "100,101", "--out", out});
    ASSERT_EQ(sheet.status, 0) << sheet.out;
    // One picture is expected for each id in "100,101", named by the template id and not by the
    // tab's position.
    for (const char *page : {"/page-100.png", "/page-101.png"}) {
        PgfImage tab;
        ASSERT_TRUE(pgf_ReadPng(out + page, tab, why)) << page << ": " << why;
        // The reference is the picture of template 100 drawn alone as a dialog, so both tabs must
        // come out wider than that.
        EXPECT_GT(tab.width, image.width) << page;  // the frame holds the page with a margin
    }
}

TEST_F(UiCli, TheScriptActsAsAUserAndStopsAtAnActionAUserCouldNotTake)
{
    std::string script = Root() + "/act.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the binary reads it. "page 1" selects the second tab, so tabs count from 0.
    std::ofstream(script) << "# on the second tab\npage 1\ncheck 1102\ntype 1108 Some words\nclick 1114\n";
    Result r = brtest::RunBrenna({"ui", "show", "--resources", BRENNA_DIALOG_FIXTURE, "--template", "100,101",
                                  "--script", script});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Has(r.out, "brenna: ui show: script line 5: ")) << r.out;
    EXPECT_TRUE(Has(r.out, "disabled")) << r.out;

    // Opening the same path again truncates it, so nothing of the first script remains.
    std::ofstream(script) << "type 1001 Name\npicture " << Root() << "/typed.png\n";
    Result ok = brtest::RunBrenna(
        {"ui", "show", "--resources", BRENNA_DIALOG_FIXTURE, "--template", "100", "--script", script, "--cancel"});
    EXPECT_EQ(ok.status, 0) << ok.out;
    // No --out is given, so this file can come only from the script's picture line; it is expected
    // although the dialog is then cancelled.
    EXPECT_TRUE(std::filesystem::is_regular_file(Root() + "/typed.png")) << ok.out;
}

}  // namespace
