// Injected failures of opens, writes and reads.
#include "plt/files.h"
#include "plt/root.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <fstream>
#include <sstream>

namespace {

// Checks that injected faults on opens, writes and reads strike the chosen call with the chosen
// error and then expire. A test arms a rule with a path fragment and a count, makes ordinary Win32
// calls and watches the pending count fall to zero. Create supplies a read-write handle, and Slurp
// reads the outcome straight from the host folder behind drive C:. The rules are state shared by
// the file calls, so one left unspent would strike a later call. The last test covers short path
// aliases, which the same reset clears.
class FileFault : public brtest::RootFixture {
protected:
    HANDLE Create(const WCHAR *path)
    {
        // Share mode 0 means a caller must close this handle before opening the same path again;
        // CREATE_ALWAYS empties a file left by an earlier use.
        return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    }
    std::string Slurp(const std::string &relative)
    {
        // A file that cannot be opened gives an empty string, so a missing file and an empty one
        // look alike to the caller.
        std::ifstream in(RootPath(relative), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(FileFault, NthMatchingOpenIsRefused)
{
    // The 2 picks the second matching open: a.txt passes, b.txt is refused and c.txt passes again.
    // The fragment matches inside the path without regard to case or to the kind of slash.
    plt_FailCreateFile(TEXT("spool\\"), 2);
    // Pending counts failures still to come, not matching opens, so the rule stands at 1 although
    // it will let one open through first.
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
    // A refused open must have no side effect: even with CREATE_ALWAYS no file may appear.
    EXPECT_EQ(GetFileAttributesW(TEXT("C:\\Windows\\System32\\spool\\b.txt")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(plt_PendingFileFaults(), 0);
    HANDLE third = Create(TEXT("C:\\Windows\\System32\\spool\\c.txt"));
    EXPECT_NE(third, INVALID_HANDLE_VALUE);
    CloseHandle(third);

    // Several in a row, with a chosen error, for the ANSI form too.
    plt_FailCreateFile(TEXT(""), 1, ERROR_SHARING_VIOLATION, 2);
    // This rule begins at the next open and refuses two in a row: x through the ANSI call and y
    // through the wide one. The third open, z, finds it spent.
    EXPECT_EQ(CreateFileA("C:\\Windows\\Temp\\x", GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Create(TEXT("C:\\Windows\\Temp\\y")), INVALID_HANDLE_VALUE);
    HANDLE fine = Create(TEXT("C:\\Windows\\Temp\\z"));
    EXPECT_NE(fine, INVALID_HANDLE_VALUE);
    CloseHandle(fine);
}

TEST_F(FileFault, WritesFailOrComeShort)
{
    // One row describes the second of two writes: the bytes a short write lets through, the
    // result, count and last error it must give, and the file's final content after the untouched
    // "head".
    struct Case {
        PltWriteFault kind;
        DWORD shortBytes;
        BOOL result;
        DWORD written;
        DWORD error;
        const char *content;
    };
    // Six bytes are asked for each time. With 3 let through, "012" lands and the call still claims
    // success; with 2, "01" lands although the call returns FALSE. A limit of 50 exceeds the
    // request, so all 6 are written.
    const Case cases[] = {
        {PLT_WRITE_FAIL, 0, FALSE, 0, ERROR_DISK_FULL, "head"},
        {PLT_WRITE_SHORT_TRUE, 3, TRUE, 3, 0xdeadbeef, "head012"},
        {PLT_WRITE_SHORT_FALSE, 2, FALSE, 2, ERROR_DISK_FULL, "head01"},
        {PLT_WRITE_SHORT_TRUE, 50, TRUE, 6, 0xdeadbeef, "head012345"},  // no shorter than asked
    };
    for (const Case &c : cases) {
        HANDLE h = Create(TEXT("C:\\Windows\\Temp\\job.prn"));
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // The rule is armed after the open and still applies, so it goes by the path the handle
        // was opened with. The 2 lets the "head" write pass.
        plt_FailWriteFile(TEXT("JOB.PRN"), 2, c.kind, c.shortBytes);
        DWORD done = 99;
        EXPECT_TRUE(WriteFile(h, "head", 4, &done, nullptr));
        // Set between the two writes so that the value read later belongs to the second one. Rows
        // that return TRUE expect it unchanged.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(WriteFile(h, "012345", 6, &done, nullptr), c.result) << c.kind;
        EXPECT_EQ(done, c.written) << c.kind;
        EXPECT_EQ(GetLastError(), c.error) << c.kind;
        CloseHandle(h);
        EXPECT_EQ(Slurp("drives/c/Windows/Temp/job.prn"), c.content) << c.kind;
        // A rule left over here would strike the next row's writes and blur which row failed.
        EXPECT_EQ(plt_PendingFileFaults(), 0);
    }
}

TEST_F(FileFault, ReadsFailAndResetClearsEverything)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before it is opened below.
    std::ofstream(RootPath("drives/c/Windows/Temp/in.bin")) << "data";
    HANDLE h = CreateFileW(TEXT("C:\\Windows\\Temp\\in.bin"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    plt_FailReadFile(TEXT("in.bin"), 1);
    char buf[8];
    // Starting from 5 shows that the failed read itself sets the count to 0.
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
    // Failures add up over the three kinds: 1 open, 1 write and 4 reads make 6. The 3 that delays
    // the read rule does not count.
    EXPECT_EQ(plt_PendingFileFaults(), 6);
    plt_ResetForTest();
    EXPECT_EQ(plt_PendingFileFaults(), 0);
    h = CreateFileW(TEXT("C:\\Windows\\Temp\\in.bin"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST_F(FileFault, TempNamesAreMadeThroughTheCreateRules)
{
    // GetTempFileNameW creates its file as CreateFileW does: a rule for the
    // prefix fails it with the rule's error and leaves no file behind.
    plt_FailCreateFile(TEXT("VTP"), 1, ERROR_DISK_FULL);
    WCHAR name[MAX_PATH] = {};
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetTempFileNameW(TEXT("C:\\Windows\\Temp"), TEXT("VTP"), 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(plt_PendingFileFaults(), 0);
    // The failed call gives no number to look up, so a wildcard search shows that no file with the
    // prefix was left.
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(TEXT("C:\\Windows\\Temp\\VTP*.tmp"), &found);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
    // The rule used up, the next name is made and its file exists.
    ASSERT_NE(GetTempFileNameW(TEXT("C:\\Windows\\Temp"), TEXT("VTP"), 0, name), 0u);
    // OPEN_EXISTING proves the file was really made, and share mode 0 proves that no handle to it
    // was left open.
    HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST_F(FileFault, ShortNamesComeFromTheAliasesOfTheirFolder)
{
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Print Jobs"), nullptr));
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Print Jobs\\Second Level"), nullptr));
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Other"), nullptr));
    // The folder is given here in another case and with a trailing backslash, yet the alias
    // applies to every spelling in the table below.
    ASSERT_TRUE(plt_SetShortPathAlias(TEXT("c:\\print jobs\\"), TEXT("C:\\PRINTJ~1")));
    struct Case {
        const char16_t *path;
        const char16_t *expected;  // null: no short form (the path does not exist)
    } cases[] = {
        {u"C:\\Print Jobs", u"C:\\PRINTJ~1"},
        {u"C:\\Print Jobs\\", u"C:\\PRINTJ~1\\"},
        {u"c:\\PRINT JOBS\\Second Level", u"C:\\PRINTJ~1\\Second Level"},
        {u"C:\\Other\\", u"C:\\Other\\"},  // no alias: the path as given
        {u"C:\\Print Jobs2", nullptr},
        {u"C:\\Missing\\", nullptr},
    };
    // An alias replaces the leading folder only and keeps the rest as given, so Second Level stays
    // long. "Print Jobs2" begins with the same text but is another folder, and a missing one at
    // that.
    for (const auto &c : cases) {
        WCHAR out[MAX_PATH] = {};
        SetLastError(0xdeadbeef);
        DWORD n = GetShortPathNameW(c.path, out, MAX_PATH);
        if (!c.expected) {
            EXPECT_EQ(n, 0u) << brtest::U8(c.path);
            EXPECT_NE(GetLastError(), 0xdeadbeefu);
            continue;
        }
        std::u16string want(c.expected);
        EXPECT_EQ(n, want.size()) << brtest::U8(c.path);
        EXPECT_EQ(std::u16string(out), want);
        // A buffer one short answers the size needed with the NUL and stays as it was.
        WCHAR small[MAX_PATH];
        small[0] = 'x';
        // A size equal to the text length leaves no room for the NUL: the 11 characters of
        // C:\PRINTJ~1 with a buffer of 11 give 12.
        EXPECT_EQ(GetShortPathNameW(c.path, small, static_cast<DWORD>(want.size())), want.size() + 1);
        EXPECT_EQ(small[0], 'x');
        EXPECT_EQ(GetShortPathNameW(c.path, nullptr, 0), want.size() + 1);
    }
    // Removing the alias gives the path itself again; a reset removes every alias.
    ASSERT_TRUE(plt_SetShortPathAlias(TEXT("C:\\Print Jobs"), nullptr));
    WCHAR out[MAX_PATH] = {};
    EXPECT_EQ(GetShortPathNameW(TEXT("C:\\Print Jobs"), out, MAX_PATH), 13u);
    ASSERT_TRUE(plt_SetShortPathAlias(TEXT("C:\\Other"), TEXT("C:\\OTH")));
    plt_ResetForTest();
    // The folder itself outlives the reset; only its alias is gone, so the answer has 8 characters
    // and not the 6 of C:\OTH.
    EXPECT_EQ(GetShortPathNameW(TEXT("C:\\Other"), out, MAX_PATH), 8u);
    EXPECT_EQ(std::u16string(out), u"C:\\Other");
}

} // namespace
