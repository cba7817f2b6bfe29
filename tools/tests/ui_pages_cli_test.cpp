// brenna ui pages: the two sheets of each sample model with the variants the
// models choose, the page table's slots a sheet does not hold, and the
// statuses of an unknown printer or sheet (1) and a wrong command line (2);
// run as the built binary on a fresh system root.
#include "brenna_run_testing.h"
#include "root_fixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using Result = brtest::BrennaResult;

class UiPagesCli : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        for (const auto &p : std::vector<std::pair<std::string, std::string>>{
                 {"Colour", "brc5150"}, {"Mono", "brk2040"}, {"Fax", "brf300"}}) {
            Result add = brtest::RunBrenna(
                {"printer", "add", "--name", p.first, "--model", std::string(BRENNA_MODELS_DIR) + "/" + p.second + ".ddd"});
            ASSERT_EQ(add.status, 0) << add.out;
        }
    }
    // The page indexes of the sheet's list, in order, and its variant lines.
    std::vector<int> Listed(const std::string &out, std::vector<std::string> *variants)
    {
        std::vector<int> pages;
        std::istringstream in(out);
        std::string line;
        bool table = false;
        while (std::getline(in, line)) {
            if (line.rfind("variant: ", 0) == 0)
                variants->push_back(line);
            if (line.rfind("pages of the page table", 0) == 0)
                table = true;
            if (!table && line.rfind("  ", 0) == 0)
                pages.push_back(std::stoi(line));
        }
        return pages;
    }
};

TEST_F(UiPagesCli, EachSampleModelGetsItsTabsAndVariants)
{
    const std::vector<int> colour = {1,  16, 28, 29, 35, 36, 22, 42, 44, 43, 2,  10, 20, 21,
                                     37, 38, 14, 29, 28, 40, 48, 3,  11, 26, 27, 13, 4,  8};
    const std::vector<int> mono = {1,  16, 28, 29, 35, 36, 22, 42, 44, 43, 2, 10, 20,
                                   21, 37, 38, 14, 29, 28, 40, 48, 3,  13, 4, 8};
    struct Case {
        const char *printer, *sheet;
        std::vector<int> pages;
        const char *variant;
    };
    const Case cases[] = {
        {"Colour", "document", colour, "variant: graphics from template 505: the model is a colour device"},
        {"Mono", "document", mono, "variant: graphics from template 537: the model is a monochrome device"},
        {"Fax", "document", mono, "variant: graphics from template 537: the model is a monochrome device"},
        {"Colour", "device", {5, 23, 24, 6},
         "variant: device-settings from template 501: the model lacks option 0x2000000 (authentication)"},
        // The monochrome sample takes the tab with the authentication panel, page 47 on the tab's window.
        {"Mono", "device", {46, 47, 23, 24, 6},
         "variant: device-settings from template 3580: the model has option 0x2000000 (authentication)"},
    };
    for (const Case &c : cases) {
        Result r = brtest::RunBrenna({"ui", "pages", "--printer", c.printer, "--sheet", c.sheet});
        ASSERT_EQ(r.status, 0) << r.out;
        std::vector<std::string> variants;
        EXPECT_EQ(Listed(r.out, &variants), c.pages) << c.printer << " " << c.sheet << "\n" << r.out;
        EXPECT_EQ(variants, std::vector<std::string>{c.variant}) << r.out;
    }
    Result mono537 = brtest::RunBrenna({"ui", "pages", "--printer", "Mono"});
    ASSERT_EQ(mono537.status, 0);
    EXPECT_NE(mono537.out.find("  3   graphics         template 537   kind 1  rows 17  help 9999"), std::string::npos)
        << mono537.out;
    // The colour dialogs a monochrome sheet does not hold are listed with the page table's other slots.
    size_t table = mono537.out.find("pages of the page table the sheet does not hold:");
    ASSERT_NE(table, std::string::npos);
    for (const char *slot : {"  11  image-adjustment", "  26  colour-balance", "  27  colour-profiles", "  17  stamp",
                             "  46  device-settings"})
        EXPECT_NE(mono537.out.find(slot, table), std::string::npos) << slot;
}

TEST_F(UiPagesCli, UnknownPrintersAndSheetsFailAndWrongCommandLinesAnswerTwo)
{
    struct Case {
        std::vector<std::string> words;
        int status;
        const char *says;
    };
    const Case cases[] = {
        {{"ui", "pages", "--printer", "Nobody"}, 1, "no printer 'Nobody'"},
        {{"ui", "pages", "--printer", "Colour", "--sheet", "stamp"}, 1, "there is no sheet 'stamp'"},
        {{"ui", "pages"}, 2, "--printer NAME is needed"},
        {{"ui", "pages", "--printer"}, 2, "unknown or incomplete option '--printer'"},
        {{"ui", "pages", "--printer", "Colour", "--wide"}, 2, "unknown or incomplete option '--wide'"},
    };
    for (const Case &c : cases) {
        Result r = brtest::RunBrenna(c.words);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.rfind("brenna: ui pages: ", 0), 0u) << r.out;
    }
    Result help = brtest::RunBrenna({"ui", "pages", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("brenna ui pages --printer NAME [--sheet document|device]"), std::string::npos);
}

}  // namespace
