// brenna settings defaults and settings check, run as the built binary on a
// fresh system root with the sample model brk2040 installed as printer "Office".
#include "brenna_run_testing.h"
#include "root_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using Result = brtest::BrennaResult;

// Runs the command with words as its arguments.
Result Brenna(const std::vector<std::string> &words)
{
    // The list starts with the subcommand and leaves out the program's own name. An option and its
    // value are two separate words, as in "--name", "Office".
    return brtest::RunBrenna(words);
}

// Plain substring search: it says nothing about where the part stands or how often it occurs, and
// an empty part is found in any text.
bool Has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

class SettingsCliTest : public brtest::RootFixture {
protected:
    // The base set-up runs first, because the printer is to be installed on the root that it
    // prepares. The name "Office" given here is the one the tests pass to --printer.
    void SetUp() override
    {
        RootFixture::SetUp();
        // The path is built by joining adjacent string literals, so BRENNA_MODELS_DIR must expand
        // to a literal here.
        Result add = Brenna({"printer", "add", "--name", "Office", "--model", BRENNA_MODELS_DIR "/brk2040.ddd"});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a failed installation
        // is reported once instead of as a series of wrong settings.
        ASSERT_EQ(add.status, 0) << add.out;
    }
};

TEST_F(SettingsCliTest, DefaultsListEveryDocumentAndDeviceSetting)
{
    Result r = Brenna({"settings", "defaults", "--printer", "Office"});
    ASSERT_EQ(r.status, 0) << r.out;
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test:
    // nothing may be printed before the heading.
    EXPECT_EQ(r.out.rfind("document settings:\n", 0), 0u) << r.out;
    // The newline in front ties the heading to the start of a line. The offset found here is the
    // boundary for the order check in the loop below.
    size_t device = r.out.find("\ndevice settings:\n");
    // This has to be fatal: npos is the largest size_t, so with it as the boundary any line found
    // would pass as standing before the device settings.
    ASSERT_NE(device, std::string::npos) << r.out;
    EXPECT_FALSE(Has(r.out, "brenna:")) << r.out;  // every default was built
    // Column spacing is part of the expected text. The entries ending in a newline fix the whole
    // rest of their line, while the one for item 13 stops after the 7 and leaves open what
    // follows.
    const char *lines[] = {
        "    1  dm device name               \"Office\"\n",
        "    7  Orientation                  1 (Portrait)\n",
        "    8  Paper size                   1 (Letter)\n",
        "   13  Paper source                 7",
        "   16  Two-sided printing           1 (Off)\n",
        "   19  dm form name                 \"Letter\"\n",
        "  357  annotation font              (font)\n",
    };
    for (const char *line : lines) {
        size_t at = r.out.find(line);
        EXPECT_NE(at, std::string::npos) << line << r.out;
        EXPECT_LT(at, device) << line;  // all of these are document settings
    }
}

// The third and fourth cases hold the same three changes in different orders. In the fourth, 16=2
// comes before 4103=1 and still gets code 2, not the code 1 it gets without the unit, so a change
// is judged together with those that follow it.
TEST_F(SettingsCliTest, CheckPrintsTheVerdictWithRulesAndItems)
{
    struct Case {
        std::vector<std::string> changes;
        // In these cases one refused change is enough for status 2, even when another change in
        // the same command is accepted; 0 means none was refused.
        int status;
        std::vector<std::string> parts;
    } cases[] = {
        // No duplex unit: two-sided printing is shown as unavailable.
        {{"16=2"},
         2,
         {"16=2 (Two-sided printing): code 1, refused (shown as unavailable)\n  rules of list 7: 4\n"
          "  rules of list 8: -\n  items involved: 4103 8\n     4103  Duplex unit                  0x0 (Not installed)\n"}},
        // With the unit it is accepted.
        {{"4103=1", "16=2"}, 0, {"16=2 (Two-sided printing): code 0, accepted\n"}},
        // An envelope refuses two-sided printing, and its rule then drops it.
        {{"4103=1", "8=20", "16=2"},
         2,
         {"8=20 (Paper size): code 4, accepted; the rules' changes are made\n  rules of list 7: -\n"
          "  rules of list 8: 1\n  items involved: 8\n  rule 1 of list 8: (no text)\n",
          "16=2 (Two-sided printing): code 2, refused: conflicts with other settings\n  rules of list 7: 5\n",
          "  changed by the rules of 8=20: 16 = 1 (Off)\n"}},
        // The same verdicts whatever the order of the changes.
        {{"16=2", "8=20", "4103=1"},
         2,
         {"16=2 (Two-sided printing): code 2, refused: conflicts with other settings\n  rules of list 7: 5\n",
          "8=20 (Paper size): code 4, accepted; the rules' changes are made\n", "4103=1 (Duplex unit): code 0"}},
        {{"7=2"}, 0, {"7=2 (Orientation): code 0, accepted\n"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words = {"settings", "check", "--printer", "Office"};
        // The changes follow the fixed words in table order, so the second case runs as: settings
        // check --printer Office 4103=1 16=2.
        words.insert(words.end(), c.changes.begin(), c.changes.end());
        Result r = Brenna(words);
        // The first change labels a failure, so a case needs at least one change.
        EXPECT_EQ(r.status, c.status) << c.changes[0] << "\n" << r.out;
        // Parts are looked up independently; their order in the output is not checked.
        for (const std::string &part : c.parts)
            EXPECT_TRUE(Has(r.out, part)) << part << "\n---\n" << r.out;
    }
}

TEST_F(SettingsCliTest, BadArgumentsGiveOneErrorLine)
{
    struct Case {
        std::vector<std::string> words;
        // The complete expected output with its final newline, not a fragment.
        std::string error;
    } cases[] = {
        {{"settings", "check", "--printer", "Office", "16=x"},
         "brenna: settings check: 'x' is not a SHORT value for item 16 (-32768 to 32767).\n"},
        {{"settings", "check", "--printer", "Office", "16"}, "brenna: settings check: '16' is not ID=VALUE.\n"},
        {{"settings", "check", "--printer", "Nobody", "16=2"}, "brenna: settings check: no printer 'Nobody' (brenna printer list shows the installed printers).\n"},
        {{"settings", "defaults", "--printer", "Nobody"}, "brenna: settings defaults: no printer 'Nobody' (brenna printer list shows the installed printers).\n"},
    };
    for (const Case &c : cases) {
        Result r = Brenna(c.words);
        EXPECT_NE(r.status, 0) << r.out;
        // Equality instead of a search also rules out a second line or a usage text after the
        // error.
        EXPECT_EQ(r.out, c.error);
    }
    // With a printer but no ID=VALUE word the command answers with its usage. Only a part of that
    // text is compared, so it stands outside the table of exact errors.
    Result usage = Brenna({"settings", "check", "--printer", "Office"});
    EXPECT_NE(usage.status, 0);
    EXPECT_TRUE(Has(usage.out, "usage: brenna settings defaults --printer NAME")) << usage.out;
}

} // namespace
