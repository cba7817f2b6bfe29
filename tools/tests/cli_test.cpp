// The brenna subcommands item, printer data, caps, favourites, jobheader and
// model session, run as the built binary on a fresh system root with the
// sample model brk2040 installed as printer "Office".
#include "windows.h"
#include "winspool.h"

#include "ddd_session.h"
#include "sto.h"

#include "plt/root.h"

#include "brenna_run_testing.h"
#include "root_fixture.h"
#include "utf16.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using brtest::W;

using Result = brtest::BrennaResult;

// Runs the command with words as its arguments.
Result Brenna(const std::vector<std::string> &words)
{
    return brtest::RunBrenna(words);
}

// A plain substring search. Callers pin a match to the edges of a line by putting the leading
// spaces or the closing newline into the text they look for.
bool Has(const std::string &text, const std::string &line)
{
    return text.find(line) != std::string::npos;
}

// The error case: a failing status and one line "brenna: <want>..." (usage may follow it).
void ExpectError(const std::vector<std::string> &words, const std::string &want)
{
    Result r = Brenna(words);
    std::string all;
    // The joined words serve only to tell in a failure message which command was run.
    for (const auto &w : words)
        all += w + " ";
    EXPECT_NE(r.status, 0) << all << "\n" << r.out;
    // The error line may open the output or follow other lines, but it has to start a line. In the
    // second case the position found is that of the newline before it.
    size_t at = r.out.rfind("brenna: ", 0) == 0 ? 0 : r.out.find("\nbrenna: ");
    // A fatal failure leaves only this helper, and the calling test goes on with its next check.
    // It also keeps the lines below from indexing with npos.
    ASSERT_NE(at, std::string::npos) << all << "\n" << r.out;
    at += r.out[at] == '\n' ? 1 : 0;
    // The 8 is the length of "brenna: ". Just as many characters as want holds are compared, so
    // want may stop partway through a line or run on into the usage text.
    EXPECT_EQ(r.out.compare(at, 8 + want.size(), "brenna: " + want), 0) << all << "\n" << r.out;
    // Looks through everything after the error's first character. Usage lines do not trip it, as
    // they have a space after "brenna" and not a colon.
    EXPECT_EQ(r.out.find("brenna: ", at + 1), std::string::npos) << "more than one error line: " << r.out;
}

// Fixture whose tests work on one root from two sides: the command runs as a separate process,
// while some tests also change the printer from this process through the spooler calls.
class BrennaCliTest : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        Result add = Brenna({"printer", "add", "--name", "Office", "--model", BRENNA_MODELS_DIR "/brk2040.ddd"});
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // printer.
        ASSERT_EQ(add.status, 0) << add.out;
    }

    // Writes a zero-filled file of the given size in the root; answers its path.
    std::string Block(const std::string &name, size_t size)
    {
        std::string path = RootPath(name);
        // The stream is a temporary, destroyed at the end of the statement. The file is therefore
        // written out and closed before a command reads it.
        std::ofstream(path, std::ios::binary) << std::string(size, '\0');
        return path;
    }

    // The printer opened with every right, as setting printer data needs.
    static HANDLE OpenAsAdministrator()
    {
        std::u16string name = W("Office");
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE h = nullptr;
        // The caller owns the handle and closes it with ClosePrinter. Failure gives null, which
        // the tests check before using it.
        return OpenPrinterW(name.data(), &h, &all) ? h : nullptr;
    }

    // Answers the bytes unchanged. A file that cannot be opened gives an empty string and no
    // error, so a caller that must tell the two apart has to check the size.
    static std::string Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(BrennaCliTest, ItemGetAndSetChangeOneSettingOfABlockFile)
{
    // The command tells the kind of block by the file's size alone: 1548 bytes is a DEVMODE block
    // and 4492 a device settings block. Being all zero, both files read 0 for the settings fetched
    // first.
    std::string devmode = Block("devmode.bin", 1548), device = Block("device.bin", 4492);
    struct Case {
        std::vector<std::string> words;
        std::string out;
    };
    // The order matters, as each get reads what the set before it left in the file. The third case
    // also shows that 0x7 and 7 name the same item.
    const Case cases[] = {
        {{"get", devmode, "7"}, "0\n"},
        {{"set", devmode, "7", "2"}, ""},
        {{"get", devmode, "0x7"}, "2\n"},
        {{"get", device, "4098"}, "0\n"},
        {{"set", device, "4098", "1"}, ""},
        {{"get", device, "4098"}, "1\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words = {"item"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        Result r = Brenna(words);
        // Words 0 and 2 of a case are the verb and the item id, enough to tell the cases apart.
        EXPECT_EQ(r.status, 0) << c.words[0] << " " << c.words[2] << "\n" << r.out;
        EXPECT_EQ(r.out, c.out) << c.words[0] << " " << c.words[2];
    }
    // Setting an item has to rewrite the block in place: any other size would no longer be
    // recognised as a settings block.
    EXPECT_EQ(Read(devmode).size(), 1548u);
    EXPECT_EQ(Read(device).size(), 4492u);

    // A refused value leaves the file as it was.
    std::string before = Read(devmode);
    ExpectError({"item", "set", devmode, "7", "70000"}, "item: '70000' is not a SHORT value for item 7 (-32768 to 32767).\n");
    ExpectError({"item", "set", devmode, "7", "x"}, "item: 'x' is not a SHORT value for item 7");
    // Hexadecimal takes digits only: a sign or a 64-bit wrap must not become -1.
    ExpectError({"item", "set", devmode, "7", "0x-1"}, "item: '0x-1' is not a SHORT value for item 7");
    ExpectError({"item", "set", devmode, "7", "0xFFFFFFFFFFFFFFFF"},
                "item: '0xFFFFFFFFFFFFFFFF' is not a SHORT value for item 7");
    EXPECT_EQ(Read(devmode), before);

    // One byte short of a DEVMODE block, so it matches none of the accepted sizes.
    std::string small = Block("small.bin", 1547);
    // The refusals differ by how far the id gets. 0 and a bare 0x are no ids at all, 65536 is a
    // number past the range, 12345 is in range but kept in no block, and 4098 exists but belongs
    // to the other kind of block.
    ExpectError({"item", "get", devmode, "0"}, "item: '0' is not an item id (1 to 65535, decimal or 0x hex).\n");
    ExpectError({"item", "get", devmode, "65536"}, "item: there is no setting 65536 (setting ids run from 1 to 65535).\n");
    ExpectError({"item", "get", devmode, "0x"}, "item: '0x' is not an item id");
    ExpectError({"item", "get", devmode, "12345"}, "item: there is no setting 12345 (no settings block has a place for it).\n");
    ExpectError({"item", "get", devmode, "4098"}, "item: item 4098 is not kept in a DEVMODE block (1548 bytes).\n");
    ExpectError({"item", "get", device, "7"}, "item: item 7 is not kept in a device settings block (4492 bytes).\n");
    ExpectError({"item", "get", small, "7"}, "item: " + small + " holds 1547 bytes; a settings block has 5364, 1548 or 4492.\n");
    ExpectError({"item", "get", RootPath("none.bin"), "7"}, "item: cannot read " + RootPath("none.bin") + ": no such file.\n");
    // The expected text stops after ITEM, so the rest of the usage line is not checked.
    ExpectError({"item", "get", devmode}, "item get: unknown or missing arguments.\nusage: brenna item get FILE ITEM");
    ExpectError({"item", "set", devmode, "7"}, "item set: unknown or missing arguments.\nusage: brenna item get FILE ITEM");
    ExpectError({"item", "put", devmode, "7"}, "item: unknown subcommand 'put'.\nusage: brenna item get FILE ITEM");
}

TEST_F(BrennaCliTest, PrinterDataListsValuesAndHidesSecretBlocks)
{
    // Adding the printer initialised it: its identity and stored settings.
    Result added = Brenna({"printer", "data", "--printer", "Office"});
    for (const char *line : {"  PRNID ", "  SPLUserModePrinterDriver REG_SZ ", "  PrinterData              block    4492"})
        EXPECT_TRUE(Has(added.out, line)) << line << "\n" << added.out;

    HANDLE h = OpenAsAdministrator();
    ASSERT_NE(h, nullptr);
    DWORD counter = 7;
    std::u16string label = W("hello");
    // A K_Dev block of one chunk: one KDEV001 section (name, version, size) with 16 bytes of content.
    std::vector<BYTE> kdev(40, 0xAB);
    std::u16string section = W("KDEV001");
    // Clears the 24-byte header and leaves bytes 24 to 39 as the 16 bytes of content, 0xAB each.
    // This has to precede the copies below, which fill parts of the header.
    std::memset(kdev.data(), 0, 24);
    // Seven UTF-16 characters take 14 bytes; bytes 14 and 15 stay zero and end the name. The
    // version follows at offset 16 and the content size at 20.
    std::memcpy(kdev.data(), section.data(), 14);
    DWORD version = 0x0102, body = 16, size = (DWORD)kdev.size();
    std::memcpy(kdev.data() + 16, &version, 4);
    std::memcpy(kdev.data() + 20, &body, 4);
    struct Value {
        const char *name;
        DWORD type;
        // Borrowed: it points at the locals above, which outlive the loop that stores the values.
        const void *data;
        DWORD bytes;
    };
    // The sizes return in the listing. "hello" with its terminator is (5 + 1) * 2 = 12 bytes, and
    // K_DevSize gives the 40 bytes that the single chunk K_Dev1 holds in full.
    const Value values[] = {
        {"Counter", REG_DWORD, &counter, 4},
        {"Label", REG_SZ, label.c_str(), (DWORD)(label.size() + 1) * 2},
        {"K_DevSize", REG_DWORD, &size, 4},
        {"K_Dev1", REG_BINARY, kdev.data(), (DWORD)kdev.size()},
    };
    for (const Value &v : values) {
        // A copy of its own, because the call takes a pointer to non-const characters.
        std::u16string n = W(v.name);
        ASSERT_EQ(SetPrinterDataW(h, n.data(), v.type, (LPBYTE)v.data, v.bytes), (DWORD)ERROR_SUCCESS) << v.name;
    }
    ClosePrinter(h);

    Result r = Brenna({"printer", "data", "--printer", "Office"});
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char *line : {"  Counter                  REG_DWORD       4 bytes  7\n",
                             "  Label                    REG_SZ         12 bytes  \"hello\"\n",
                             "  K_Dev                    block      40 bytes in 1 chunks  ******** "
                             "KDEV001(version 0x0102, 16 bytes)\n"})
        EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
    EXPECT_FALSE(Has(r.out, "K_Dev1")) << "a chunk of a secret block is listed on its own:\n" << r.out;
    // ABAB is how two neighbouring content bytes would look in a plain hexadecimal dump, so its
    // absence shows that the content is not printed.
    EXPECT_FALSE(Has(r.out, "ABAB")) << r.out;

    ExpectError({"printer", "data", "--printer", "Nobody"},
                "printer data: no printer 'Nobody' (brenna printer list shows the installed printers).\n");
    // Three ways to get the option wrong: left out, given without a value, and unknown. The last
    // two share one message, which names the option.
    ExpectError({"printer", "data"}, "printer data: --printer is required.\n");
    ExpectError({"printer", "data", "--printer"}, "printer data: unknown or incomplete option '--printer'.\n");
    ExpectError({"printer", "data", "--bogus", "x"}, "printer data: unknown or incomplete option '--bogus'.\n");
}

TEST_F(BrennaCliTest, CapsAnswersWhatApplicationsAreOffered)
{
    Result all = Brenna({"caps", "--printer", "Office"});
    EXPECT_EQ(all.status, 0) << all.out;
    // The paper lists run in parallel: the first entry is A4 in the names, 2100 x 2970 tenths of a
    // millimetre in the sizes and 9 in the ids. DC_SIZE and DC_EXTRA add up to 220 + 1328 = 1548,
    // the size of the DEVMODE block the item command accepts.
    for (const char *line : {"DC_PAPERNAMES = 9\n  A4\n  Letter\n", "DC_PAPERSIZE = 9\n  2100 x 2970\n",
                             "DC_PAPERS = 9\n  9\n  1\n", "DC_ENUMRESOLUTIONS = 2\n  600 x 600\n  1200 x 1200\n",
                             "DC_SIZE = 220\n", "DC_EXTRA = 1328\n"})
        EXPECT_TRUE(Has(all.out, line)) << line << "\n" << all.out;
    EXPECT_FALSE(Has(all.out, "second call answered")) << all.out;
    // Standard error is part of the output, so this also catches an error line printed in the
    // middle of a listing that ends with status 0.
    EXPECT_FALSE(Has(all.out, "brenna:")) << all.out;

    Result one = Brenna({"caps", "--printer", "Office", "DC_ENUMRESOLUTIONS"});
    EXPECT_EQ(one.status, 0);
    // Equality, not a search: naming one capability must leave out all the others.
    EXPECT_EQ(one.out, "DC_ENUMRESOLUTIONS = 2\n  600 x 600\n  1200 x 1200\n");

    ExpectError({"caps", "--printer", "Nobody"}, "caps: no printer 'Nobody' (brenna printer list shows the installed printers).\n");
    ExpectError({"caps", "--printer", "Office", "DC_NOTHING"}, "caps: unknown capability 'DC_NOTHING'.\n");
    ExpectError({"caps", "--printer"},
                "caps: unknown or missing arguments.\nusage: brenna caps --printer NAME [DC_NAME] [ID=VALUE...]\n");
    ExpectError({"caps", "--model", "Office"},
                "caps: unknown or missing arguments.\nusage: brenna caps --printer NAME [DC_NAME] [ID=VALUE...]\n");
}

TEST_F(BrennaCliTest, FavouritesListAndShowReadTheUsersStore)
{
    // A printer set up before it had an identity.
    HANDLE bare = OpenAsAdministrator();
    ASSERT_NE(bare, nullptr);
    // Adding the printer stored a PRNID, as the printer data test shows, so it is deleted here to
    // reach the state without an identity.
    ASSERT_EQ(DeletePrinterDataW(bare, (LPWSTR)u"PRNID"), (DWORD)ERROR_SUCCESS);
    ClosePrinter(bare);
    // Nothing is stored for it: a list says so and succeeds; show has nothing to show.
    Result bareList = Brenna({"favourites", "list", "--printer", "Office"});
    EXPECT_EQ(bareList.status, 0) << bareList.out;
    EXPECT_EQ(bareList.out, "the printer has no identity yet: nothing is stored for it\n");
    ExpectError({"favourites", "show", "--printer", "Office", "1"},
                "favourites show: the printer has no identity yet: nothing is stored for it.\n");

    // Two favourites stored as the user interface stores them, shown in the order 2, 1.
    HANDLE h = OpenAsAdministrator();
    ASSERT_NE(h, nullptr);
    ModelSession *session = ddd_OpenSession(h);
    ASSERT_NE(session, nullptr);
    // The type decides which member is used: text for REG_SZ, number for REG_DWORD. The other one
    // is only a filler.
    struct Value {
        const char *key, *name;
        DWORD type;
        std::u16string text;
        DWORD number;
    };
    // Each favourite has its own key ending in a two-digit number. Flag is what the listing turns
    // into a word: 0 for Draft shows as "preset", 1 for Booklet as "user".
    const Value values[] = {
        {"Favorite\\UserSel01", "Name", REG_SZ, W("Draft"), 0},
        {"Favorite\\UserSel01", "Comment", REG_SZ, W("toner saving"), 0},
        {"Favorite\\UserSel01", "Flag", REG_DWORD, u"", 0},
        {"Favorite\\UserSel02", "Name", REG_SZ, W("Booklet"), 0},
        {"Favorite\\UserSel02", "Flag", REG_DWORD, u"", 1},
    };
    for (const Value &v : values) {
        std::u16string key = W(v.key), value = W(v.name);
        const void *data = v.type == REG_SZ ? (const void *)v.text.c_str() : (const void *)&v.number;
        // A string is stored with its terminator, so "Draft" takes (5 + 1) * 2 = 12 bytes; a
        // number takes 4.
        DWORD bytes = v.type == REG_SZ ? (DWORD)(v.text.size() + 1) * 2 : 4;
        ASSERT_TRUE(sto_SetUserValue(h, session, data, bytes, v.type, key.c_str(), value.c_str())) << v.name;
    }
    // Three 16-bit numbers, low byte first: 2, 1 and 0. The listing prints "order: 2 1", so the
    // closing 0 does not count as a favourite.
    const BYTE order[] = {2, 0, 1, 0, 0, 0};
    std::u16string favourite = W("Favorite"), index = W("UserIndex");
    ASSERT_TRUE(sto_SetUserValue(h, session, order, sizeof order, REG_BINARY, favourite.c_str(), index.c_str()));
    // The session was opened on the printer handle, so it is closed before the handle is.
    ddd_CloseSession(session);
    ClosePrinter(h);

    Result list = Brenna({"favourites", "list", "--printer", "Office"});
    EXPECT_EQ(list.status, 0) << list.out;
    for (const char *line : {"order: 2 1\n", " 1  Draft", "preset  toner saving\n", " 2  Booklet", "user  "})
        EXPECT_TRUE(Has(list.out, line)) << line << "\n" << list.out;

    Result show = Brenna({"favourites", "show", "--printer", "Office", "2"});
    EXPECT_EQ(show.status, 0) << show.out;
    for (const char *line : {" 2  Booklet", "settings: none stored\n", "margins: none stored\n"})
        EXPECT_TRUE(Has(show.out, line)) << line << "\n" << show.out;
    // Draft is stored under number 1, so finding it here would mean that show printed more than
    // the favourite asked for.
    EXPECT_FALSE(Has(show.out, "Draft")) << show.out;

    // Another user has nothing stored.
    Result other = Brenna({"favourites", "list", "--printer", "Office", "--user", "bob"});
    EXPECT_EQ(other.status, 0) << other.out;
    // This differs from the answer for a printer without an identity: the printer has one by now,
    // and it is only this user's store that is empty.
    EXPECT_EQ(other.out, "order: (none stored)\nno favourites stored\n");

    const char usage[] = "usage: brenna favourites list|show --printer NAME [--user USER] [N]\n";
    // 3 is a valid number with nothing stored under it, while 0, 100 and 1x are refused as
    // numbers. The 1x case shows that digits followed by other characters do not pass as 1.
    ExpectError({"favourites", "show", "--printer", "Office", "3"}, "favourites show: no favourite 3.\n");
    ExpectError({"favourites", "show", "--printer", "Office", "0"}, "favourites show: a favourite number is 1 to 99.\n");
    ExpectError({"favourites", "show", "--printer", "Office", "100"}, "favourites show: a favourite number is 1 to 99.\n");
    ExpectError({"favourites", "show", "--printer", "Office", "1x"}, "favourites show: a favourite number is 1 to 99.\n");
    ExpectError({"favourites", "list", "--printer", "Nobody"},
                "favourites list: no printer 'Nobody' (brenna printer list shows the installed printers).\n");
    const std::string missing = "unknown or missing arguments.\n";
    ExpectError({"favourites", "show", "--printer", "Office"}, "favourites show: " + missing + usage);
    ExpectError({"favourites", "list", "--printer", "Office", "1"}, "favourites list: " + missing + usage);
    // An unknown subcommand is reported by "favourites:" alone, whereas errors in list and show
    // carry the subcommand's name. The explicit std::string is needed because two character arrays
    // cannot be joined with +.
    ExpectError({"favourites", "drop", "--printer", "Office"},
                std::string("favourites: unknown subcommand 'drop'.\n") + usage);
    ExpectError({"favourites", "list"}, "favourites list: " + missing + usage);
}

TEST_F(BrennaCliTest, JobHeaderShowsTheHeaderWithControlCharactersVisible)
{
    // 8=9: the job's paper, A4.
    Result r = Brenna({"jobheader", "--printer", "Office", "8=9"});
    EXPECT_EQ(r.status, 0) << r.out;
    // Position 0 ties the match to the very start, so nothing may be printed ahead of the header.
    EXPECT_EQ(r.out.rfind("<ESC>%-12345X@PJL", 0), 0u) << "the header opens with the universal exit:\n" << r.out;
    // Each line feed of the header appears as the mark <LF> followed by a real line break, which
    // keeps one header line to one line of output.
    for (const char *line : {"@PJL SET PAPER=A4<LF>\n", "@PJL SET USERNAME=alice<LF>\n",
                             "@PJL ENTER LANGUAGE=KRDL<LF>\n"})
        EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "a raw escape in the output";
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << "a raw CR in the output";

    // A changed setting shows in the header.
    Result landscape = Brenna({"jobheader", "--printer", "Office", "8=9", "7=2"});
    EXPECT_EQ(landscape.status, 0) << landscape.out;
    // 7=2 is the Landscape choice of item 7, as the model session listing shows.
    EXPECT_TRUE(Has(landscape.out, "@PJL SET ORIENTATION=LANDSCAPE<LF>\n")) << landscape.out;

    const char usage[] = "usage: brenna jobheader --printer NAME [--document NAME] [ID=VALUE...]\n";
    ExpectError({"jobheader", "--printer", "Nobody", "410=9"},
                "jobheader: no printer 'Nobody' (brenna printer list shows the installed printers).\n");
    // Without digits before the equals sign there is no id, so both x=1 and =1 fail as a whole
    // argument, before a setting is looked up.
    ExpectError({"jobheader", "--printer", "Office", "x=1"}, "jobheader: 'x=1' is not ID=VALUE.\n");
    ExpectError({"jobheader", "--printer", "Office", "=1"}, "jobheader: '=1' is not ID=VALUE.\n");
    ExpectError({"jobheader", "--printer", "Office", "70000=1"}, "jobheader: there is no setting 70000 (setting ids run from 1 to 65535).\n");
    ExpectError({"jobheader", "--printer", "Office", "12345=1"},
                "jobheader: there is no setting 12345 (no settings block has a place for it).\n");
    ExpectError({"jobheader", "--printer", "Office", "7=abc"},
                "jobheader: 'abc' is not a SHORT value for item 7 (-32768 to 32767).\n");
    // An empty value is refused and not read as 0. The 65538 tried next is 65536 + 2: cut to 16
    // bits it would become 2 and pass for landscape.
    ExpectError({"jobheader", "--printer", "Office", "7="},
                "jobheader: '' is not a SHORT value for item 7 (-32768 to 32767).\n");
    // A number outside the item's type is refused, not cut to 16 bits.
    ExpectError({"jobheader", "--printer", "Office", "7=65538"},
                "jobheader: '65538' is not a SHORT value for item 7 (-32768 to 32767).\n");
    // A paper that is not one of the item's choices is refused before any header is built.
    ExpectError({"jobheader", "--printer", "Office", "410=12345"},
                "jobheader: '12345' is not a choice of Insert paper size: 9 A4, 1 Letter, ");
    ExpectError({"jobheader"}, std::string("jobheader: unknown or missing arguments.\n") + usage);
    ExpectError({"jobheader", "--printer", "Office", "extra"}, std::string("jobheader: unknown or missing arguments.\n") + usage);
}

TEST_F(BrennaCliTest, ModelSessionShowsTheModelAsTheDriverSeesIt)
{
    // Fragments that both ways of opening the model must print. The options of an item line up
    // because the star and the blank in its place are equally wide; the last entry stops at the
    // bracket and leaves the paper count open.
    const char *const expected[] = {
        "model: Brenna BR-K2040\n", "linked file: none\n", "kind: printer\n", "highest copy count: 999\n",
        "registry base (user): Software\\Brenna\\BR-K2040\\\n", "  7 Orientation (document, control 2, 2 options)\n",
        "   * 7=1  Portrait  (option 1, short)\n", "     7=2  Landscape  (option 2, short)\n",
        "   * 8=9  A4  (option 1, short)  paper 9\n",
        "  4098 Lower tray (device, control 1, 2 options, extra)\n", "papers ("};
    Result byPrinter = Brenna({"model", "session", "--printer", "Office"});
    EXPECT_EQ(byPrinter.status, 0) << byPrinter.out;
    // Only the listing by printer starts with these two lines, and its data file is the installed
    // copy in the driver directory, not the file the printer was added from.
    EXPECT_EQ(byPrinter.out.rfind("printer: Office\ndata file: C:\\Windows\\System32\\spool\\drivers\\x64\\3\\brk2040.ddd\n", 0),
              0u)
        << byPrinter.out;
    // A model file on the root's drive C:, by its host path.
    std::string copy = RootPath("drives/c/models/brk2040.ddd");
    ASSERT_TRUE(plt_WriteFileAtomic(copy, Read(BRENNA_MODELS_DIR "/brk2040.ddd")));
    Result byFile = Brenna({"model", "session", copy});
    EXPECT_EQ(byFile.status, 0) << byFile.out;
    // Goes over pointers, so the results are not copied. The comparison after the loop cuts both
    // texts at "model: ", and without that label substr would throw.
    for (const Result *r : {&byPrinter, &byFile})
        for (const char *line : expected)
            EXPECT_TRUE(Has(r->out, line)) << line << "\n" << r->out;
    // Both ways see the same model: the same text after the data file line.
    EXPECT_EQ(byPrinter.out.substr(byPrinter.out.find("model: ")), byFile.out.substr(byFile.out.find("model: ")));

    const char usage[] = "usage: brenna model session --printer NAME | model session FILE\n";
    ExpectError({"model", "session", "--printer", "Nobody"},
                "model session: no printer 'Nobody' (brenna printer list shows the installed printers).\n");
    ExpectError({"model", "session", RootPath("none.ddd")},
                "model session: cannot read " + RootPath("none.ddd") + ": no such file.\n");
    const std::string missing = std::string("model session: unknown or missing arguments.\n") + usage;
    ExpectError({"model", "session"}, missing);
    // A printer and a file together are refused, so neither silently wins over the other. In the
    // next case an unknown option is not taken for a file name.
    ExpectError({"model", "session", "--printer", "Office", "file.ddd"}, missing);
    ExpectError({"model", "session", "--bogus"}, missing);
}

} // namespace
