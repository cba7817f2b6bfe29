// RAW jobs: capture of the bytes with a readable record, pages, aborts, the
// calls outside a document and injected write failures.
#include "windows.h"
#include "winspool.h"

#include "plt/root.h"
#include "plt/spooler.h"
#include "root_fixture.h"
#include "utf16.h"

#include <filesystem>
#include <vector>

namespace {

using brtest::W;

// Sends documents through one printer handle, h_, and checks what was captured by reading the job
// records back. Start opens a document and returns its job id, or 0 on refusal; Write adds bytes
// until the document is ended, aborted or cut off by the deletion of its job. A handle carries one
// document at a time, so a test has to finish one before it starts the next. TearDown closes h_
// and expects no printer left open, so a test that closes h_ itself has to open it again.
class SpoolJobsTest : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(plt_InitSpooler());
        ASSERT_TRUE(plt_AddTestPrinter(name_, W("brenna test"), W("test.ddd")));
        ASSERT_TRUE(OpenPrinterW(name_.data(), &h_, nullptr));
    }
    void TearDown() override
    {
        ClosePrinter(h_);
        EXPECT_EQ(plt_OpenPrinterCount(), 0u);
        RootFixture::TearDown();
    }
    DWORD Start(const char *doc, const WCHAR *datatype = TEXT("RAW"))
    {
        // The strings live in members because the record only holds pointers to them. Some tests
        // also build their own record from doc_ after a call to Start.
        doc_ = W(doc);
        datatype_ = datatype ? std::u16string(datatype) : std::u16string();
        // A null data type is passed on as null and not as an empty string, so that a test can
        // check the default.
        DOC_INFO_1W info{doc_.data(), nullptr, datatype ? datatype_.data() : nullptr};
        return StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&info));
    }
    BOOL Write(const std::string &bytes, DWORD *written)
    {
        // The length comes from the string object, so zero bytes inside the data are sent as well.
        return WritePrinter(h_, const_cast<char *>(bytes.data()), static_cast<DWORD>(bytes.size()), written);
    }

    std::u16string name_ = W("Job Printer"), doc_, datatype_;
    HANDLE h_ = nullptr;
};

TEST_F(SpoolJobsTest, RawJobIsCapturedWithItsRecord)
{
    DWORD id = Start("Report.txt");
    ASSERT_NE(id, 0u);
    DWORD written = 0;
    ASSERT_TRUE(StartPagePrinter(h_));
    ASSERT_TRUE(Write("\x1b%-12345X@PJL\r\n", &written));
    // The escape byte, 8 characters of "%-12345X", 4 of "@PJL" and the line end of 2 make 15.
    EXPECT_EQ(written, 15u);
    ASSERT_TRUE(Write(std::string("\0\1\2", 3), &written));
    // An empty write succeeds and must set the count back from 3 to 0.
    ASSERT_TRUE(Write("", &written));
    EXPECT_EQ(written, 0u);
    ASSERT_TRUE(EndPagePrinter(h_));
    ASSERT_TRUE(StartPagePrinter(h_));
    ASSERT_TRUE(EndPagePrinter(h_));
    PltSpoolJob job;
    // The record can already be read while the document is open, and its state tells the two
    // phases apart.
    ASSERT_TRUE(plt_ReadSpoolJob(id, job));
    EXPECT_EQ(job.state, "printing");
    ASSERT_TRUE(EndDocPrinter(h_));

    std::string bytes;
    ASSERT_TRUE(plt_ReadSpoolJob(id, job, &bytes));
    // The three writes join without gaps: 15, 3 and 0 bytes make 18. The length is explicit
    // because the data contains a zero.
    EXPECT_EQ(bytes, std::string("\x1b%-12345X@PJL\r\n\0\1\2", 18));
    EXPECT_EQ(job.state, "completed");
    // The second page counts although nothing was written in it.
    EXPECT_EQ(job.pages, 2u);
    EXPECT_EQ(job.bytes, 18u);
    EXPECT_EQ(job.printer, name_);
    EXPECT_EQ(job.document, W("Report.txt"));
    EXPECT_EQ(job.user, W("alice"));
    EXPECT_EQ(job.datatype, W("RAW"));

    DWORD second = Start("Second", nullptr);  // no data type means RAW
    // Job ids grow, which also keeps the list below in the order the jobs were started.
    EXPECT_GT(second, id);
    ASSERT_TRUE(AbortPrinter(h_));
    std::vector<PltSpoolJob> jobs = plt_ListSpoolJobs();
    ASSERT_EQ(jobs.size(), 2u);
    // An aborted job keeps its record and stays in the list until it is cleared.
    EXPECT_EQ(jobs[1].state, "aborted");
    plt_ClearSpoolJobs();
    EXPECT_TRUE(plt_ListSpoolJobs().empty());
}

TEST_F(SpoolJobsTest, CallsOutsideADocumentAreRefused)
{
    // Starts at 7 so that the 0 expected at the end must come from the refused write.
    DWORD written = 7;
    struct Case {
        const char *call;
        // The four calls take nothing but the handle, so one table of function pointers covers
        // them; WritePrinter needs more arguments and is tested separately.
        BOOL (*run)(HANDLE);
    };
    const Case cases[] = {
        {"StartPagePrinter", StartPagePrinter},
        {"EndPagePrinter", EndPagePrinter},
        {"EndDocPrinter", EndDocPrinter},
        {"AbortPrinter", AbortPrinter},
    };
    for (const Case &c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(c.run(h_)) << c.call;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC)) << c.call;
    }
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(Write("x", &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
    EXPECT_EQ(written, 0u);
}

TEST_F(SpoolJobsTest, StartDocRefusesOtherDatatypesLevelsAndASecondDocument)
{
    SetLastError(0xdeadbeef);
    EXPECT_EQ(Start("emf", TEXT("NT EMF 1.008")), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));
    // The name and the null data type are acceptable, so level 2 is the only thing wrong.
    DOC_INFO_1W info{doc_.data(), nullptr, nullptr};
    SetLastError(0xdeadbeef);
    EXPECT_EQ(StartDocPrinterW(h_, 2, reinterpret_cast<LPBYTE>(&info)), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    ASSERT_NE(Start("first"), 0u);
    SetLastError(0xdeadbeef);
    // The first document is still open on this handle, and the refusal must not disturb it: ending
    // it below still succeeds.
    EXPECT_EQ(Start("again"), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
    EXPECT_TRUE(EndDocPrinter(h_));
    // Only "first" left a job; the three refused starts left no record.
    EXPECT_TRUE(plt_ListSpoolJobs().size() == 1);
}

TEST_F(SpoolJobsTest, InjectedFailedAndShortWrites)
{
    ASSERT_NE(Start("faults"), 0u);
    // Both injections count from here: the second write fails and the third is cut to 2 bytes,
    // while the first and fourth go through whole.
    plt_FailWritePrinter(2, ERROR_WRITE_FAULT);
    plt_ShortWritePrinter(3, 2);
    DWORD written = 99;
    EXPECT_TRUE(Write("aaaa", &written));
    EXPECT_EQ(written, 4u);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(Write("bbbb", &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    EXPECT_EQ(written, 0u);
    // A short write still returns TRUE, so a caller notices the lost bytes only by comparing the
    // count with what it sent.
    EXPECT_TRUE(Write("cccc", &written));
    EXPECT_EQ(written, 2u);
    EXPECT_TRUE(Write("dddd", &written));
    EXPECT_EQ(written, 4u);
    ASSERT_TRUE(EndDocPrinter(h_));
    std::string bytes;
    PltSpoolJob job;
    ASSERT_TRUE(plt_ReadSpoolJob(plt_ListSpoolJobs().back().id, job, &bytes));
    // "aaaa", nothing of "bbbb", "cc" and "dddd": the failed write adds no bytes and the short one
    // only its first two.
    EXPECT_EQ(bytes, "aaaaccdddd");
}

TEST_F(SpoolJobsTest, AJobMadeThroughOneHandleSurvivesAResetAndCloseEndsIt)
{
    DWORD id = Start("open at close");
    DWORD written = 0;
    ASSERT_TRUE(Write("zz", &written));
    // The reset falls in the middle of an open document, and the handle must still know its job
    // afterwards.
    plt_ResetForTest();
    ASSERT_TRUE(ClosePrinter(h_));
    // Cleared and opened again so that TearDown has a valid handle to close.
    h_ = nullptr;
    ASSERT_TRUE(OpenPrinterW(name_.data(), &h_, nullptr));
    PltSpoolJob job;
    ASSERT_TRUE(plt_ReadSpoolJob(id, job));
    // Closing the handle ends the document as EndDocPrinter would, not as an abort.
    EXPECT_EQ(job.state, "completed");
    EXPECT_EQ(job.bytes, 2u);
}

TEST_F(SpoolJobsTest, SetJobDeletesAJobThroughItsPrinterOrTheServer)
{
    DWORD id = Start("to delete");
    DWORD written = 0;
    ASSERT_TRUE(Write("bytes", &written));
    ASSERT_TRUE(EndDocPrinter(h_));
    struct Refusal {
        const char *what;
        // Each row departs from a valid delete of this job in its level, command or job id, so the
        // error can be traced to that argument.
        DWORD job, level, command, error;
    } refusals[] = {
        {"a job information level the stand-in does not keep", id, 1, JOB_CONTROL_DELETE, ERROR_INVALID_LEVEL},
        {"no command", id, 0, 0, ERROR_INVALID_PARAMETER},
        {"a command other than delete", id, 0, JOB_CONTROL_PAUSE, ERROR_NOT_SUPPORTED},
        {"an unknown job", id + 100, 0, JOB_CONTROL_DELETE, ERROR_INVALID_PARAMETER},
        {"job id 0", 0, 0, JOB_CONTROL_DELETE, ERROR_INVALID_PARAMETER},
    };
    for (const Refusal &r : refusals) {
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(SetJobW(h_, r.job, r.level, nullptr, r.command)) << r.what;
        EXPECT_EQ(GetLastError(), r.error) << r.what;
    }
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetJobW(nullptr, id, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    PltSpoolJob job;
    ASSERT_TRUE(plt_ReadSpoolJob(id, job)) << "a refused command deleted the job";
    // The path is kept now because the record that holds it cannot be read once the job is
    // deleted.
    std::string bytesPath = job.dataPath;
    ASSERT_TRUE(SetJobW(h_, id, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_FALSE(plt_ReadSpoolJob(id, job));
    EXPECT_FALSE(std::filesystem::exists(bytesPath)) << "the job's bytes stay";
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetJobW(h_, id, 0, nullptr, JOB_CONTROL_DELETE)) << "deleted twice";
    // A job deleted before is reported just like an id that never existed.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A job of another printer is out of this printer's reach; once that
    // printer is deleted, the server's handle still deletes its job.
    std::u16string other = W("Other Printer");
    ASSERT_TRUE(plt_AddTestPrinter(other, W("brenna test"), W("test.ddd")));
    HANDLE o = nullptr;
    // Full access is asked for because this handle also has to delete its printer.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(other.data(), &o, &all));
    DOC_INFO_1W info{doc_.data(), nullptr, nullptr};
    DWORD orphan = StartDocPrinterW(o, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(orphan, 0u);
    ASSERT_TRUE(EndDocPrinter(o));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetJobW(h_, orphan, 0, nullptr, JOB_CONTROL_DELETE));
    // The error is the same as for an unknown job, so h_ cannot tell that the job exists
    // elsewhere.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(DeletePrinter(o));
    // Deleting the printer does not close the handle; it must still be closed for the count in
    // TearDown to reach zero.
    ClosePrinter(o);
    ASSERT_EQ(plt_ListSpoolJobs().size(), 1u) << "the deleted printer's job is listed";
    HANDLE server = nullptr;
    ASSERT_TRUE(OpenPrinterW(nullptr, &server, nullptr));
    // Cancel removes the job just as delete does.
    EXPECT_TRUE(SetJobW(server, orphan, 0, nullptr, JOB_CONTROL_CANCEL));
    ClosePrinter(server);
    EXPECT_TRUE(plt_ListSpoolJobs().empty());
}

TEST_F(SpoolJobsTest, AnotherUsersJobNeedsAdministerAccess)
{
    // The job belongs to whoever is the user when it starts, so the setting is changed only around
    // the document and then put back.
    ASSERT_TRUE(plt_SetSetting("user", "bob"));
    DWORD id = Start("bob's");
    ASSERT_TRUE(EndDocPrinter(h_));
    ASSERT_TRUE(plt_SetSetting("user", "alice"));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetJobW(h_, id, 0, nullptr, JOB_CONTROL_DELETE)) << "a handle for use only";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(plt_SetSetting("admin", "1"));
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // h_ stays a use-only handle; it takes this second one, with full access, to delete the job of
    // another user.
    ASSERT_TRUE(OpenPrinterW(name_.data(), &admin, &all));
    EXPECT_TRUE(SetJobW(admin, id, 0, nullptr, JOB_CONTROL_DELETE));
    ClosePrinter(admin);
}

TEST_F(SpoolJobsTest, AJobDeletedWhileItsDocumentIsOpenEndsTheDocument)
{
    DWORD id = Start("open");
    DWORD written = 0;
    ASSERT_TRUE(Write("ab", &written));
    // The document is still open on the very handle that deletes its job.
    ASSERT_TRUE(SetJobW(h_, id, 0, nullptr, JOB_CONTROL_DELETE));
    SetLastError(0xdeadbeef);
    // The next write is the call that learns of the deletion. It reports the cancel and ends the
    // document, so EndDocPrinter below finds none open.
    EXPECT_FALSE(Write("cd", &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(EndDocPrinter(h_));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC)) << "the document was ended";
    EXPECT_TRUE(plt_ListSpoolJobs().empty()) << "a write brought the job back";
    EXPECT_NE(Start("next"), 0u) << "the handle takes a new document";
    EXPECT_TRUE(EndDocPrinter(h_));
}

} // namespace
