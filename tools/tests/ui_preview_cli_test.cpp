// brenna ui preview: the layers the layout and paper-feed previews choose on
// the sample printers with the changes given, and the one-line refusals of an
// unknown kind or setting and of a combination the tables do not draw; run as
// the built binary on a fresh system root.
#include "brenna_run_testing.h"
#include "root_fixture.h"

#include <string>
#include <vector>

namespace {

using Result = brtest::BrennaResult;

class UiPreviewCli : public brtest::RootFixture {
protected:
    // Installs two models so that the same settings can be compared between them. The assertion
    // leaves SetUp at the first printer that cannot be added, and GoogleTest then skips the test
    // body.
    void SetUp() override
    {
        RootFixture::SetUp();
        for (const auto &p :
             std::vector<std::pair<std::string, std::string>>{{"Colour", "brc5150"}, {"Fax", "brf300"}}) {
            Result add = brtest::RunBrenna({"printer", "add", "--name", p.first, "--model",
                                            std::string(BRENNA_MODELS_DIR) + "/" + p.second + ".ddd"});
            ASSERT_EQ(add.status, 0) << add.out;
        }
    }
};

// The rows are best read in pairs. Adding 7=2 to 16=1 on Colour moves the first layer from 7000 at
// 95, 15 to 7001 at 87, 27. The same 16=1 on Fax gives the same first four layers as on Colour but
// lacks 7715.
TEST_F(UiPreviewCli, TheLayersEachCombinationChooses)
{
    struct Case {
        std::vector<std::string> args;
        // One line per layer, as "ID at X, Y", in the order printed.
        const char *layers;
    } cases[] = {
        {{"--printer", "Colour", "--kind", "layout", "16=1"},
         "7000 at 95, 15\n7002 at 99, 19\n7126 at 104, 24\n7706 at 2, 0\n7715 at 2, 32\n"},
        {{"--printer", "Colour", "--kind", "layout", "16=1", "7=2"},
         "7001 at 87, 27\n7004 at 91, 31\n7128 at 96, 36\n7710 at 2, 0\n7715 at 2, 32\n"},
        {{"--printer", "Colour", "--kind", "layout", "321=2"},
         "7538 at 95, 15\n7547 at 104, 24\n7706 at 2, 0\n7715 at 2, 32\n"},
        {{"--printer", "Fax", "--kind", "layout", "16=1"},
         "7000 at 95, 15\n7002 at 99, 19\n7126 at 104, 24\n7706 at 2, 0\n"},
        {{"--printer", "Colour", "--kind", "feed", "8=9", "7=1", "328=1"},
         "7583 at 32, 31\n7589 at 30, 20\n7585 at 27, 26\n7591 at 60, 40\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"ui", "preview"};
        // The row's words follow the subcommand, so options and ID=VALUE changes reach the binary
        // in table order.
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = brtest::RunBrenna(args);
        EXPECT_EQ(r.status, 0) << r.out;
        // The whole output is compared, so an additional layer, a changed offset or a different
        // order fails.
        EXPECT_EQ(r.out, c.layers) << c.args.back();
    }
}

// Status 1 stands for a request that is well formed but cannot be met, such as an unknown kind,
// setting or printer. A missing --printer or an unknown option gives 2.
TEST_F(UiPreviewCli, RefusalsAreOneLineAndStatusOne)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        // Only the beginning of the output; some rows give no more than the command's prefix and
        // leave the rest of the message open.
        const char *line;
    } cases[] = {
        {{"--printer", "Colour", "--kind", "sideways"}, 1, "brenna: ui preview: unknown kind 'sideways'"},
        {{"--printer", "Colour", "--kind", "layout", "9999=1"}, 1, "brenna: ui preview: there is no setting 9999"},
        {{"--printer", "Colour", "--kind", "layout", "320=12"},
         1,
         "brenna: ui preview: the layout preview has no picture for these settings"},
        {{"--printer", "Nobody", "--kind", "layout"}, 1, "brenna: ui preview: "},
        {{"--kind", "layout"}, 2, "brenna: ui preview: "},
        {{"--printer", "Colour", "--kind", "layout", "--sideways"}, 2, "brenna: ui preview: unknown or incomplete"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"ui", "preview"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = brtest::RunBrenna(args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.out;
        EXPECT_EQ(r.out.rfind(c.line, 0), 0u) << r.out;
        // The rows with status 2 are left out of the one-line check, so what follows their first
        // line stays open.
        if (c.status == 1) {
            // The first newline must also be the last character. Empty output would pass here,
            // since size() - 1 wraps round to npos, but it already fails the prefix check above.
            EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
        }
    }
    Result help = brtest::RunBrenna({"ui", "preview", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("brenna ui preview --printer NAME --kind layout|feed|colour"), std::string::npos);
    // The leading newline requires the description to start a line of its own in the help.
    EXPECT_NE(help.out.find("\npreview: the preview a page paints"), std::string::npos) << help.out;
}

}  // namespace
