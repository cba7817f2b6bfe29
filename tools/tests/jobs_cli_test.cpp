// brenna jobs: the spooler's jobs, a job's bytes, and the work files a failed
// job left under the printer model's registry base, with their cleanup; run
// as the built binary on a fresh system root with printer "Office".
#include "windows.h"
#include "winspool.h"

#include "och.h"
#include "plt/root.h"

#include "brenna_run_testing.h"
#include "office_testing.h"
#include "utf16.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

using Result = brtest::BrennaResult;

bool Has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Job goes through the spooler API in the test's own process, while the checks run the built
// command, so a test passes only when the command finds the jobs the spooler recorded.
class JobsCli : public brtest::OfficeFixture {
protected:
    // A RAW job of printer Office holding the bytes; its id.
    DWORD Job(const std::string &bytes, const char16_t *document)
    {
        // OpenPrinterW takes a writable string pointer, which data() gives only for a non-const
        // string; a literal could not be passed directly.
        std::u16string name = u"Office";
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
        DOC_INFO_1W doc{};
        doc.pDocName = const_cast<LPWSTR>(document);
        // Level 1 goes with DOC_INFO_1W. The braces on doc leave its output file and datatype
        // null. StartDocPrinterW answers the job's id, or 0 on failure, and Job hands that on
        // unchanged.
        DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<BYTE *>(&doc));
        // The start, write and end calls must keep this order. One page is opened and closed
        // around the single write, which is the 1 the list shows under pages.
        StartPagePrinter(h);
        DWORD wrote = 0;
        WritePrinter(h, const_cast<char *>(bytes.data()), static_cast<DWORD>(bytes.size()), &wrote);
        EndPagePrinter(h);
        EndDocPrinter(h);
        ClosePrinter(h);
        return id;
    }
};

TEST_F(JobsCli, JobsAreListedAndSaved)
{
    // These are 19 bytes: 9 for the escape character and %-12345X, 8 for @PJL JOB and 2 for the
    // line end. The bytes column of the list must show the same 19.
    DWORD id = Job("\x1b%-12345X@PJL JOB\r\n", u"Report");
    Result list = brtest::RunBrenna({"jobs", "list"});
    ASSERT_EQ(list.status, 0) << list.out;
    EXPECT_TRUE(Has(list.out, "id\tprinter\tdocument\tuser\tpages\tbytes\tstate\n")) << list.out;
    // The whole row is compared, tabs included, so a changed column order or a missing column
    // fails here. The id is the one StartDocPrinterW gave.
    EXPECT_TRUE(Has(list.out, std::to_string(id) + "\tOffice\tReport\talice\t1\t19\tcompleted\n")) << list.out;
    Result office = brtest::RunBrenna({"jobs", "list", "--printer", "office"});
    EXPECT_TRUE(Has(office.out, "\tReport\t")) << "printer names match without case: " << office.out;
    std::string file = RootPath("saved.prn");
    Result save = brtest::RunBrenna({"jobs", "save", std::to_string(id), "-o", file});
    ASSERT_EQ(save.status, 0) << save.out;
    // Binary mode keeps the carriage return and line feed as they were saved; a text read may
    // change them on some platforms.
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "\x1b%-12345X@PJL JOB\r\n");

    struct Case {
        std::vector<std::string> words;
        // The start of the expected output, not all of it: the entry for the unwritable file stops
        // before the path, and the one for missing arguments stops within the usage text.
        const char *error;
    } errors[] = {
        {{"jobs", "list", "--printer", "Nobody"}, "brenna: jobs list: no printer 'Nobody' (brenna printer list shows the installed printers).\n"},
        {{"jobs", "save", "99", "-o", file}, "brenna: jobs save: no job 99.\n"},
        {{"jobs", "save", "x1", "-o", file}, "brenna: jobs save: 'x1' is not a job id.\n"},
        {{"jobs", "save", std::to_string(id), "-o", RootPath("no/such/folder/f.prn")},
         "brenna: jobs save: cannot write "},
        {{"jobs", "workfiles"}, "brenna: jobs workfiles: unknown or missing arguments.\nusage: brenna jobs list"},
        {{"jobs", "workfiles", "--printer", "Nobody"}, "brenna: jobs workfiles: no printer 'Nobody' (brenna printer list shows the installed printers).\n"},
        {{"jobs", "drop"}, "brenna: jobs: unknown subcommand 'drop'.\n"},
    };
    for (const auto &e : errors) {
        Result r = brtest::RunBrenna(e.words);
        EXPECT_EQ(r.status, 1) << r.out;
        // rfind with position 0 can match only at the start, so nothing may be printed ahead of
        // the error.
        EXPECT_EQ(r.out.rfind(e.error, 0), 0u) << r.out;
    }
}

TEST_F(JobsCli, WorkFilesAFailedJobLeftAreShownAndCleaned)
{
    // What a job that ended without deleting its work files leaves: listed
    // files, one still there and one gone.
    ASSERT_EQ(och_SetTempKeyBase(TEXT("SOFTWARE\\Brenna\\BR-K2040\\")), 0);
    // Share mode 0 keeps others from opening the file while the handle is open, so it is closed
    // before the command runs. The empty file is enough, because the list only tells whether it
    // exists.
    HANDLE h = CreateFileW(TEXT("C:\\Windows\\Temp\\VTP1.tmp"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    ASSERT_EQ(och_RegisterWorkFile(TEXT("C:\\Windows\\Temp\\VTP1.tmp")), 0);
    // VTP2.tmp is registered but not created, which gives the row marked missing.
    ASSERT_EQ(och_RegisterWorkFile(TEXT("C:\\Windows\\Temp\\VTP2.tmp")), 0);
    Result shown = brtest::RunBrenna({"jobs", "workfiles", "--printer", "Office"});
    ASSERT_EQ(shown.status, 0) << shown.out;
    EXPECT_TRUE(Has(shown.out, "work files under HKEY_LOCAL_MACHINE\\SOFTWARE\\Brenna\\BR-K2040\\TempFile:\n"))
        << shown.out;
    EXPECT_TRUE(Has(shown.out, "  C:\\Windows\\Temp\\VTP1.tmp  exists\n")) << shown.out;
    EXPECT_TRUE(Has(shown.out, "  C:\\Windows\\Temp\\VTP2.tmp  missing\n")) << shown.out;
    EXPECT_TRUE(Has(shown.out, "  [")) << "with the creation time: " << shown.out;
    Result cleaned = brtest::RunBrenna({"jobs", "workfiles", "--printer", "Office", "--clean"});
    ASSERT_EQ(cleaned.status, 0) << cleaned.out;
    // Both entries must be gone, the one whose file was already missing too; a cleanup that
    // stopped at the missing file would leave a row in place of none.
    EXPECT_TRUE(Has(cleaned.out, "after the cleanup:\nwork files under HKEY_LOCAL_MACHINE\\SOFTWARE\\Brenna\\BR-K2040\\"
                                 "TempFile:\n  none\n"))
        << cleaned.out;
    // An empty list alone does not show that the file was deleted, so the file is looked up as
    // well. INVALID_FILE_ATTRIBUTES is the answer for a path that does not exist.
    EXPECT_EQ(GetFileAttributesW(TEXT("C:\\Windows\\Temp\\VTP1.tmp")), INVALID_FILE_ATTRIBUTES);
    // Without an administrator the list cannot be changed: one line and a failing status.
    ASSERT_EQ(och_RegisterWorkFile(TEXT("C:\\Windows\\Temp\\VTP2.tmp")), 0);
    // The entry is registered before the setting changes, so the refused cleanup has something on
    // its list to remove.
    ASSERT_TRUE(plt_SetSetting("admin", "0"));
    Result refused = brtest::RunBrenna({"jobs", "workfiles", "--printer", "Office", "--clean"});
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_TRUE(Has(refused.out, "brenna: jobs workfiles: the list cannot be cleaned")) << refused.out;
}

} // namespace
