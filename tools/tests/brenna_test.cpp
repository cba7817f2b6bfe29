// The brenna command end to end: root init, printer add and list, and the demo,
// run as the built binary on a fresh system root.
#include "windows.h"
#include "winspool.h"

#include "brenna_run_testing.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "root_fixture.h"
#include "utf16.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <vector>

namespace {

using brtest::W;

using Result = brtest::BrennaResult;

// Runs the command with words as its arguments.
Result Brenna(const std::vector<std::string> &words, const std::string &env = "")
{
    // RunBrenna puts env in front of the quoted binary path, so "env -u BRENNA_ROOT" makes the
    // shell start the command without that variable while this process keeps its own environment.
    // Each word goes between single quotes, so a word must not contain a single quote itself.
    return brtest::RunBrenna(words, env);
}

class BrennaCommandTest : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the path built below lies under its root; this
        // override replaces it, so it runs only because of this call.
        RootFixture::SetUp();
        // The sample model under another name: the printer's data file is named after the file.
        model_ = RootPath("model.ddd");
        // This overload throws when the source is missing or the target already exists; gtest then
        // reports a failure and skips the test body.
        std::filesystem::copy_file(BRENNA_MODELS_DIR "/brk2040.ddd", model_);
    }
    // Host path of the copy. Its last part, model.ddd, is the name expected later in the printer
    // list and in the driver directory.
    std::string model_;
};

TEST_F(BrennaCommandTest, RootInitMakesARootWithTheBuiltinForms)
{
    // The new root lies beside the fixture's root, not inside it, so the test deletes it itself.
    // The checks below are EXPECT, which do not leave the test, so the removal is reached even
    // when one of them fails.
    std::string dir = Root() + "-init";
    Result r = Brenna({"root", "init", dir});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("user alice on BRENNA-PC, 118 built-in forms"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/printers/.drivers"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/printers/forms.conf"));
    std::filesystem::remove_all(dir);
}

TEST_F(BrennaCommandTest, PrinterAddInstallsTheDriverAndListShowsIt)
{
    EXPECT_EQ(Brenna({"printer", "list"}).out, "no printers\n");
    Result add = Brenna({"printer", "add", "--name", "Office", "--model", model_, "--shared", "--network"});
    ASSERT_EQ(add.status, 0) << add.out;
    Result list = Brenna({"printer", "list"});
    EXPECT_EQ(list.status, 0);
    // The whole output is compared, so a second printer or a stray message would fail here too.
    // The attributes combine the two flags given to add: shared is 0x08 and network is 0x10,
    // together 0x18.
    EXPECT_EQ(list.out, "Office  port=LPT1:  driver=brenna model  data=model.ddd  attributes=0x00000018 "
                        "(shared,network)\n");

    // The printer is there for this process too, with its files in the driver directory.
    std::u16string name = W("Office");
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    DWORD needed = 0;
    // Called without a buffer just for the byte count it leaves in needed, so its result is not
    // checked. The second call then gets a buffer of exactly that size.
    GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buf.data(), needed, &needed));
    // The path pointers in the structure lead into the same buffer, so buf has to outlive every
    // use of di.
    auto *di = reinterpret_cast<DRIVER_INFO_3W *>(buf.data());
    EXPECT_EQ(brtest::U8(di->pDriverPath), "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\brennagr.dll");
    EXPECT_EQ(brtest::U8(di->pConfigFile), "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\brennaui.dll");
    EXPECT_EQ(brtest::U8(di->pDataFile), "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\model.ddd");
    ClosePrinter(h);
    std::string dir = plt_DriverDirectoryHostPath();
    for (const char *f : {"brennagr.dll", "brennaui.dll", "model.ddd"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/" + f)) << f;
}

TEST_F(BrennaCommandTest, ErrorsGiveOneLineAndAFailingStatus)
{
    // Takes the name Office first, so that the case asking for 'office' meets an existing printer:
    // names clash even when only their case differs.
    ASSERT_EQ(Brenna({"printer", "add", "--name", "Office", "--model", model_}).status, 0);
    struct Case {
        std::vector<std::string> words;
        std::string env;
        // The complete expected output, which for some cases runs on into a usage line.
        std::string line;
    };
    const Case cases[] = {
        {{"printer", "add", "--name", "office", "--model", model_}, "", "brenna: printer add: printer 'office' already exists.\n"},
        {{"printer", "add", "--name", "Other", "--model", Root() + "/none.ddd"}, "",
         "brenna: printer add: model file '" + Root() + "/none.ddd' not found.\n"},
        {{"printer", "add", "--name", "Other", "--model", model_}, "env -u BRENNA_ROOT",
         "brenna: printer add: BRENNA_ROOT names no system root (make one with: brenna root init DIR).\n"},
        {{"printer", "list"}, "env -u BRENNA_ROOT",
         "brenna: printer list: BRENNA_ROOT names no system root (make one with: brenna root init DIR).\n"},
        {{"printer", "frobnicate"}, "",
         "brenna: printer: unknown subcommand 'frobnicate'.\n"
         "usage: brenna printer add|list|show|remove|data|forms|fontsub|margins|query|monitor ... (see 'brenna help printer')\n"},
        {{"root", "init"}, "", "brenna: root init: unknown or missing arguments.\nusage: brenna root init DIR\n"},
        {{"demo", "extra"}, "",
         "brenna: demo: unknown, repeated or incomplete argument 'extra' (usage: brenna demo [--out DIR] [--short]).\n"},
    };
    for (const Case &c : cases) {
        Result r = Brenna(c.words, c.env);
        EXPECT_NE(r.status, 0) << c.line;
        EXPECT_EQ(r.out, c.line);
    }
    Result bad = Brenna({"printer", "add", "--name", "X"});
    EXPECT_EQ(bad.status, 1);
    // Only the start is compared: rfind with position 0 can match nowhere else, so more text may
    // follow this line.
    EXPECT_EQ(bad.out.rfind("brenna: printer add: --name and --model are required.\n", 0), 0u) << bad.out;
}

// A model file whose header names a linked file (the name at offset 160).
std::string ModelWithLink(const std::string &linked)
{
    std::string bytes(300, '\0');
    // Nine bytes make way for the eight characters of the name, so the string shrinks from 300 to
    // 299 bytes. Byte 8 is still zero and ends the name. This has to come before the next step, or
    // the linked name would slide from offset 160 to 159.
    bytes.replace(0, 9, "main.ddd");
    // Replaces as many bytes as it writes, so nothing moves: "absent.ddd" fills offsets 160 to 169
    // and the zero at 170 ends it.
    bytes.replace(160, linked.size(), linked);
    return bytes;
}

TEST_F(BrennaCommandTest, TheLinkedFileANamesIsInstalledBesideIt)
{
    // The colour sample model names its linked file brc5150x.ddd.
    std::filesystem::create_directories(RootPath("src"));
    // Both files go into one directory, because add looks for the linked file beside the model it
    // is given.
    for (const char *file : {"brc5150.ddd", "brc5150x.ddd"})
        std::filesystem::copy_file(std::string(BRENNA_MODELS_DIR "/") + file, RootPath("src/") + file);
    Result add = Brenna({"printer", "add", "--name", "Linked", "--model", RootPath("src/brc5150.ddd")});
    ASSERT_EQ(add.status, 0) << add.out;
    std::string bytes, linked;
    ASSERT_TRUE(plt_ReadFile(plt_DriverDirectoryHostPath() + "/brc5150x.ddd", bytes));
    ASSERT_TRUE(plt_ReadFile(RootPath("src/brc5150x.ddd"), linked));
    EXPECT_EQ(bytes, linked);

    std::u16string name = W("Linked");
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    DWORD needed = 0;
    GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buf.data(), needed, &needed));
    bool listed = false;
    // pDependentFiles is a run of zero-terminated strings closed by an empty one. Each step skips
    // a string and its terminator; the loop ends at the empty string, or at once when the pointer
    // is null.
    for (const WCHAR *p = reinterpret_cast<DRIVER_INFO_3W *>(buf.data())->pDependentFiles; p && *p;
         p += std::char_traits<char16_t>::length(p) + 1)
        listed = listed || brtest::U8(p) == "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\brc5150x.ddd";
    EXPECT_TRUE(listed);
    ClosePrinter(h);

    struct Case {
        const char *linked;
        std::string line;
    };
    const Case cases[] = {
        {"absent.ddd", "brenna: printer add: model file '" + RootPath("bad/main.ddd") +
                           "' names the linked file 'absent.ddd', which is not beside it.\n"},
        {"../main_x.ddd", "brenna: printer add: model file '" + RootPath("bad/main.ddd") +
                              "' names a linked file that is not a plain file name.\n"},
    };
    // Each round overwrites the same bad/main.ddd with another linked name. The first name is well
    // formed but has no file beside the model; the second contains a directory part and is refused
    // for its form.
    for (const Case &c : cases) {
        ASSERT_TRUE(plt_WriteFileAtomic(RootPath("bad/main.ddd"), ModelWithLink(c.linked)));
        Result r = Brenna({"printer", "add", "--name", "Bad", "--model", RootPath("bad/main.ddd")});
        EXPECT_EQ(r.status, 1) << c.linked;
        EXPECT_EQ(r.out, c.line);
    }
}

TEST_F(BrennaCommandTest, DemoRunsItsStepsAndCapturesTheJob)
{
    // The short demo (the whole one is the demo preset's test), its pages in this test's root.
    Result r = Brenna({"demo", "--short", "--out", RootPath("pages")}, "env -u BRENNA_ROOT");
    EXPECT_EQ(r.status, 0) << r.out;
    // Each fragment may appear anywhere in the output, so their order is not checked. The doubled
    // backslash stands for a printed one: the demo must show the four characters \x1b, not a raw
    // escape byte.
    for (const char *expect : {"[1] make a throwaway system root", "printer 'brenna Demo' added",
                               "brenna Demo  port=LPT1:  driver=brenna ",
                               "data file   C:\\Windows\\System32\\spool\\drivers\\x64\\3\\",
                               "1 page(s), 57 bytes, completed", "KR_SendJobHeader \"\\x1b%-12345X@PJL",
                               "KR_StartPage {size=20 colour=1", "KR_SendJobTrailer \"\\x1b%-12345X",
                               ": 2 pages, ", "job printed: 2 page(s)", "demo done"})
        EXPECT_NE(r.out.find(expect), std::string::npos) << expect << "\n" << r.out;
    size_t at = r.out.find("system root ");
    ASSERT_NE(at, std::string::npos);
    // The label "system root " is 12 characters long, so the path starts at at + 12 and runs up to
    // the next space. The demo therefore has to print a space straight after the path, and the
    // path itself must contain none.
    std::string dir = r.out.substr(at + 12, r.out.find(' ', at + 12) - at - 12);
    // RunBrenna returns only after pclose has waited for the command, so the demo has already had
    // its chance to clean up.
    EXPECT_FALSE(std::filesystem::exists(dir)) << "the throwaway root is left behind: " << dir;
}

} // namespace
