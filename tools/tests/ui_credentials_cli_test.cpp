// brenna ui credentials: the print-time prompt on the colour sample, an empty
// identity refused with its message (status 1), valid entries of both groups
// with their secrets shown as stars, Cancel, the picture, the bare template of
// brenna ui show, and the statuses of a wrong command line (2); run as the
// built binary on a fresh system root.
#include "brenna_run_testing.h"
#include "pgf.h"
#include "root_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Result = brtest::BrennaResult;

// A case-sensitive substring search, used both for texts that must appear and for those that must
// not.
bool Has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

class UiCredentialsCli : public brtest::RootFixture {
protected:
    // The base goes first so that the printer lands on the root it prepares. If the assertion
    // fails, GoogleTest does not run the test body, which would otherwise fail on an unknown
    // printer "Colour".
    void SetUp() override
    {
        RootFixture::SetUp();
        Result add = brtest::RunBrenna(
            {"printer", "add", "--name", "Colour", "--model", std::string(BRENNA_MODELS_DIR) + "/brc5150.ddd"});
        ASSERT_EQ(add.status, 0) << add.out;
    }
};

// The stars match the length of the entry: "s3cret" shows as six and "2468" as four. Looking for
// the stars alone would not show that the plain text is absent, so the accepted cases also list
// the secret among the texts that must not appear.
TEST_F(UiCredentialsCli, EntriesAreCheckedAsTheyAreLeftAndSecretsShowAsStars)
{
    struct Case {
        std::vector<std::string> words;
        int status;
        // Each text is searched for on its own, so their order in the output is not checked.
        std::vector<std::string> says;
        std::vector<std::string> never;  // texts the output must not hold
    };
    // A refusal has status 1, whereas Cancel is a normal end with status 0 that must not print
    // "would store". The rows for group 1 still expect the fields of the other group to be listed,
    // with 5174 empty.
    const Case cases[] = {
        {{"5174=", "--ok"}, 1, {"message: User name must be 1 to 32", "brenna: ui credentials: refused: User name"}, {}},
        {{"5174=alice", "5175=s3cret", "5176=Sales", "--ok"},
         0,
         {"would store (group 0):", "5174 (User name): \"alice\"", "5175 (Password): \"******\"",
          "5176 (Department): \"Sales\"", "5184 (Account ID): \"\""},
         {"s3cret", "message:"}},
        {{"--group", "1", "5184=acct9", "5185=2468", "--ok"},
         0,
         {"would store (group 1):", "5184 (Account ID): \"acct9\"", "5185 (PIN): \"****\"", "5174 (User name): \"\""},
         {"2468"}},
        {{"--group", "1", "5184=acct9", "5185=12", "--ok"}, 1, {"refused: PIN can hold only digits"}, {}},
        {{"5174=bob", "--cancel"}, 0, {"message: The document is not printed", "cancelled: nothing would be stored"},
         {"would store"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words = {"ui", "credentials", "--printer", "Colour"};
        // The printer option is put in front of the row's words, so the first row runs as: ui
        // credentials --printer Colour 5174= --ok.
        words.insert(words.end(), c.words.begin(), c.words.end());
        Result r = brtest::RunBrenna(words);
        EXPECT_EQ(r.status, c.status) << c.words[0] << ": " << r.out;
        for (const std::string &part : c.says)
            EXPECT_TRUE(Has(r.out, part)) << part << " in\n" << r.out;
        for (const std::string &part : c.never)
            EXPECT_FALSE(Has(r.out, part)) << part << " in\n" << r.out;
    }
}

// The last row is the contrast: its command line is well formed but names an unknown printer, so
// it expects 1 instead of 2.
TEST_F(UiCredentialsCli, WrongCommandLinesAnswerTwo)
{
    struct Case {
        std::vector<std::string> words;
        int status;
        const char *says;
    };
    // The row with "abc=x" asks only for the common prefix and so does not fix the wording of that
    // message.
    const Case cases[] = {
        {{"ui", "credentials"}, 2, "--printer NAME is needed"},
        {{"ui", "credentials", "--printer", "Colour", "--group", "2"}, 2, "--group takes 0 or 1"},
        {{"ui", "credentials", "--printer", "Colour", "12=x"}, 2, "setting 12 has no field in the prompt"},
        {{"ui", "credentials", "--printer", "Colour", "abc=x"}, 2, "brenna: ui credentials: "},
        {{"ui", "credentials", "--printer", "Colour", "--ok", "--cancel"}, 2, "give one of --ok and --cancel"},
        {{"ui", "credentials", "--printer", "Colour", "--out", "prompt.bmp"}, 2, "--out takes a FILE.png"},
        {{"ui", "credentials", "--printer", "Colour", "--wide"}, 2, "unknown or incomplete option '--wide'"},
        {{"ui", "credentials", "--printer", "Nobody", "--ok"}, 1, "Nobody"},
    };
    for (const Case &c : cases) {
        Result r = brtest::RunBrenna(c.words);
        EXPECT_EQ(r.status, c.status) << c.words.back() << ": " << r.out;
        EXPECT_TRUE(Has(r.out, c.says)) << r.out;
        // Beyond containing the row's text, the output must begin with the command's prefix; rfind
        // with start 0 matches nowhere else.
        EXPECT_EQ(r.out.rfind("brenna: ui credentials: ", 0), 0u) << r.out;
    }
    Result help = brtest::RunBrenna({"ui", "credentials", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(Has(help.out, "brenna ui credentials --printer NAME [--group 0|1]")) << help.out;
}

TEST_F(UiCredentialsCli, ThePromptAndItsBareTemplateArePictured)
{
    std::string out = Root() + "/prompt.png", bare = Root() + "/bare.png";
    // Only the password is typed. Leaving 5174 out is expected to pass with --ok, unlike "5174=",
    // which empties the field explicitly and is refused in the test above.
    Result r = brtest::RunBrenna({"ui", "credentials", "--printer", "Colour", "5175=abc", "--out", out, "--ok"});
    // Fatal, because the picture read below exists only if this run succeeded.
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "picture: " + out)) << r.out;
    PgfImage image;
    std::string why;
    ASSERT_TRUE(pgf_ReadPng(out, image, why)) << why;
    EXPECT_GT(image.width, 232u);
    // The same printer's template is drawn through ui show, without the prompt's entries, to a
    // second file so that the two pictures do not overwrite each other.
    Result show = brtest::RunBrenna({"ui", "show", "--printer", "Colour", "--template", "3550", "--out", bare});
    ASSERT_EQ(show.status, 0) << show.out;
    // For the bare template it is enough that the PNG can be read; its size is not compared.
    ASSERT_TRUE(pgf_ReadPng(bare, image, why)) << why;
}

}  // namespace
