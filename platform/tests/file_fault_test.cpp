// Injected failures of opens, writes and reads.
#include "plt/files.h"
#include "plt/root.h"
#include "root_fixture.h"

#include <windows.h>

#include <fstream>
#include <sstream>

namespace {

class FileFault : public brtest::RootFixture {
protected:
    // Share mode 0 asks for sole access, so a test closes its handle before it opens the same path
    // again. CREATE_ALWAYS empties an existing file, which lets each round of a loop start from
    // nothing.
    HANDLE Create(const WCHAR *path)
    {
        return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    }
    // Reads the host file under the root directly instead of through ReadFile, so an armed read
    // fault cannot touch the check. A missing file gives an empty string.
    std::string Slurp(const std::string &relative)
    {
        std::ifstream in(RootPath(relative), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(FileFault, NthMatchingOpenIsRefused)
{
    // The 2 counts matching opens only: other.txt is passed over, a.txt is the first match and
    // b.txt the second, which fails. SPOOL and the forward slashes below show that matching
    // ignores case and slash direction.
    plt_FailCreateFile(TEXT("spool\\"), 2);
    EXPECT_EQ(plt_PendingFileFaults(), 1);
    HANDLE other = Create(TEXT("C:\\Windows\\Temp\\other.txt"));  // does not match: not counted
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    CloseHandle(other);
    HANDLE first = Create(TEXT("C:\\Windows\\System32\\SPOOL\\a.txt"));
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    CloseHandle(first);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(Create(TEXT("c:/windows/system32/spool/b.txt")), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // CREATE_ALWAYS would have made b.txt, so its absence shows that the refusal came before
    // anything was created.
    EXPECT_EQ(GetFileAttributesW(TEXT("C:\\Windows\\System32\\spool\\b.txt")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(plt_PendingFileFaults(), 0);
    HANDLE third = Create(TEXT("C:\\Windows\\System32\\spool\\c.txt"));
    EXPECT_NE(third, INVALID_HANDLE_VALUE);
    CloseHandle(third);

    // Several in a row, with a chosen error, for the ANSI form too.
    plt_FailCreateFile(TEXT(""), 1, ERROR_SHARING_VIOLATION, 2);
    EXPECT_EQ(CreateFileA("C:\\Windows\\Temp\\x", GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Create(TEXT("C:\\Windows\\Temp\\y")), INVALID_HANDLE_VALUE);
    // The fault covered two opens in a row, x and y, so the third goes through.
    HANDLE fine = Create(TEXT("C:\\Windows\\Temp\\z"));
    EXPECT_NE(fine, INVALID_HANDLE_VALUE);
    CloseHandle(fine);
}

TEST_F(FileFault, WritesFailOrComeShort)
{
    struct Case {
        PltWriteFault kind;
        DWORD shortBytes;
        BOOL result;
        DWORD written;
        DWORD error;
        const char *content;
    };
    // With 3 bytes let through, "012345" adds "012" after "head"; a limit of 50 is capped at the
    // six bytes asked for. 0xdeadbeef means the call left the last error as it was set beforehand.
    const Case cases[] = {
        {PLT_WRITE_FAIL, 0, FALSE, 0, ERROR_DISK_FULL, "head"},
        {PLT_WRITE_SHORT_TRUE, 3, TRUE, 3, 0xdeadbeef, "head012"},
        {PLT_WRITE_SHORT_FALSE, 2, FALSE, 2, ERROR_DISK_FULL, "head01"},
        {PLT_WRITE_SHORT_TRUE, 50, TRUE, 6, 0xdeadbeef, "head012345"},  // no shorter than asked
    };
    for (const Case &c : cases) {
        HANDLE h = Create(TEXT("C:\\Windows\\Temp\\job.prn"));
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // Armed for the second write, so "head" lands whole and only "012345" meets the fault.
        plt_FailWriteFile(TEXT("JOB.PRN"), 2, c.kind, c.shortBytes);
        // Neither 99 nor the 4 bytes of the first write is an expected count, so a faulted write
        // that leaves done alone is noticed.
        DWORD done = 99;
        EXPECT_TRUE(WriteFile(h, "head", 4, &done, nullptr));
        SetLastError(0xdeadbeef);
        EXPECT_EQ(WriteFile(h, "012345", 6, &done, nullptr), c.result) << c.kind;
        EXPECT_EQ(done, c.written) << c.kind;
        EXPECT_EQ(GetLastError(), c.error) << c.kind;
        CloseHandle(h);
        EXPECT_EQ(Slurp("drives/c/Windows/Temp/job.prn"), c.content) << c.kind;
        EXPECT_EQ(plt_PendingFileFaults(), 0);
    }
}

TEST_F(FileFault, ReadsFailAndResetClearsEverything)
{
    // The temporary stream closes at the end of this statement, so the data is on disk before the
    // open below.
    std::ofstream(RootPath("drives/c/Windows/Temp/in.bin")) << "data";
    HANDLE h = CreateFileW(TEXT("C:\\Windows\\Temp\\in.bin"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    plt_FailReadFile(TEXT("in.bin"), 1);
    char buf[8];
    DWORD done = 5;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(ReadFile(h, buf, 4, &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_READ_FAULT);
    EXPECT_TRUE(ReadFile(h, buf, 4, &done, nullptr));  // the position did not move
    EXPECT_EQ(std::string(buf, done), "data");
    CloseHandle(h);

    plt_FailCreateFile(TEXT(""), 1);
    plt_FailWriteFile(TEXT(""), 1, PLT_WRITE_FAIL);
    plt_FailReadFile(TEXT(""), 3, ERROR_READ_FAULT, 4);
    // Pending counts the failures still to come, not the calls that armed them: 1 + 1 + 4.
    EXPECT_EQ(plt_PendingFileFaults(), 6);
    plt_ResetForTest();
    EXPECT_EQ(plt_PendingFileFaults(), 0);
    h = CreateFileW(TEXT("C:\\Windows\\Temp\\in.bin"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST_F(FileFault, TempNamesAreNotCountedAsOpens)
{
    // The layer's own open inside GetTempFileNameW is not one of the system's opens.
    plt_FailCreateFile(TEXT("VTP"), 1);
    WCHAR name[MAX_PATH];
    // A unique number of 0 makes the function create the file, so the OPEN_EXISTING below can fail
    // only through the fault, still pending.
    EXPECT_NE(GetTempFileNameW(TEXT("C:\\Windows\\Temp"), TEXT("VTP"), 0, name), 0u);
    EXPECT_EQ(plt_PendingFileFaults(), 1);
    EXPECT_EQ(CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

} // namespace
