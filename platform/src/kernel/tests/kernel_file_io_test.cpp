// Opening, reading, writing, positioning and sizing files.
#include "plt/handles.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Checks the basic file calls: how a file is opened, read, written, positioned, sized, shared and
// closed. Most tests work on one file known by two names, kPath for the Win32 calls and kHost for
// the host file behind it. Put prepares that file and Slurp inspects it without going through the
// code under test. Tables hold the cases that differ only in arguments and expected error. A test
// must close what it opens, because TearDown counts the file handles still open.
class FileIo : public brtest::RootFixture {
protected:
    std::string Slurp(const std::string &relative)
    {
        // A missing file reads as an empty string, so a test that must tell the two apart has to
        // ask whether the file exists.
        std::ifstream in(RootPath(relative), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Put(const std::string &relative, const std::string &bytes)
    {
        // The stream is a temporary and closes at the end of the statement, so the bytes are in
        // place before any open that follows.
        std::ofstream(RootPath(relative), std::ios::binary) << bytes;
    }
    void TearDown() override
    {
        // Counted before the base fixture is torn down, so the number shows what the test itself
        // left behind.
        EXPECT_EQ(plt_OpenHandleCount(PLT_HANDLE_FILE), 0u) << "a test left a file open";
        RootFixture::TearDown();
    }
};

// kPath and kHost must go on naming the same file. If one changed alone, the content checks would
// look at a file the calls never touched.
const WCHAR *kPath = TEXT("C:\\Windows\\Temp\\data.bin");
const char *kHost = "drives/c/Windows/Temp/data.bin";
// Where the share-mode test tries to move the file while it is held.
const WCHAR *kMoved = TEXT("C:\\Windows\\Temp\\moved.bin");

TEST_F(FileIo, DispositionsOnMissingAndExistingFiles)
{
    // The exists field tells whether the file is there with "old" in it before the open; opens
    // tells whether a handle must come back.
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;          // last error after the call
        const char *content;  // file afterwards ("-" = none)
    };
    // An open can succeed and still set an error: CREATE_ALWAYS and OPEN_ALWAYS report
    // ERROR_ALREADY_EXISTS for a file they found, the first emptying it and the second keeping
    // "old". The other successes must clear the last error to ERROR_SUCCESS. The values 0 and 6
    // lie just outside the valid dispositions 1 to 5.
    const Case cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
        {0, true, false, ERROR_INVALID_PARAMETER, "old"},
        {6, false, false, ERROR_INVALID_PARAMETER, "-"},
    };
    for (const Case &c : cases) {
        // Rows must not depend on each other, so the file is taken away first; remove does not
        // fail when there is none.
        std::filesystem::remove(RootPath(kHost));
        if (c.exists)
            Put(kHost, "old");
        SetLastError(0xdeadbeef);
        HANDLE h = CreateFileW(kPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        // Read at once, before the trace message or CloseHandle can change it.
        DWORD error = GetLastError();
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(error, c.error);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        if (std::string(c.content) == "-")
            EXPECT_FALSE(std::filesystem::exists(RootPath(kHost)));
        else
            EXPECT_EQ(Slurp(kHost), c.content);
    }
}

TEST_F(FileIo, OpenRefusals)
{
    std::filesystem::create_directories(RootPath("drives/c/Data/Folder"));
    Put("drives/c/Data/ro.txt", "ro");
    // Taking away the host's write permission is what makes the file count as read-only in the
    // rows below.
    chmod(RootPath("drives/c/Data/ro.txt").c_str(), 0444);
    struct Case {
        const WCHAR *path;
        DWORD access;
        DWORD disposition;
        DWORD flags;
        DWORD error;
    };
    // A read-only file refuses more than write access. CREATE_ALWAYS would replace its content and
    // delete-on-close would remove it, so both fail even with GENERIC_READ. Backup semantics let a
    // folder be opened but not created over, and a closing backslash after a file name makes the
    // name invalid.
    const Case cases[] = {
        {TEXT("C:\\Missing\\x.txt"), GENERIC_WRITE, CREATE_ALWAYS, 0, ERROR_PATH_NOT_FOUND},
        {TEXT("C:\\Data\\Folder"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
        {TEXT("C:\\Data\\Folder"), GENERIC_WRITE, CREATE_ALWAYS, FILE_FLAG_BACKUP_SEMANTICS, ERROR_ACCESS_DENIED},
        {TEXT("C:\\Data\\ro.txt"), GENERIC_WRITE, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
        {TEXT("C:\\Data\\ro.txt"), GENERIC_READ, CREATE_ALWAYS, 0, ERROR_ACCESS_DENIED},
        {TEXT("C:\\Data\\ro.txt"), GENERIC_READ, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, ERROR_ACCESS_DENIED},
        {TEXT("C:\\Data\\ro.txt\\"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_INVALID_NAME},
        {TEXT("C:\\Data\\a*.txt"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_INVALID_NAME},
        {TEXT("\\\\.\\pipe\\x"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_FILE_NOT_FOUND},
        {TEXT("\\\\host\\share\\x"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_BAD_NETPATH},
        {TEXT("C:\\..\\x"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
        {TEXT(""), GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
        {nullptr, GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
    };
    for (const Case &c : cases) {
        SetLastError(0xdeadbeef);
        HANDLE h = CreateFileW(c.path, c.access, 0, nullptr, c.disposition, c.flags, nullptr);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << brtest::U8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << brtest::U8(c.path);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    // Read access to a read-only file is fine; a folder opens with backup semantics.
    HANDLE h = CreateFileW(TEXT("c:\\data\\RO.TXT"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // Access 0 asks for attributes only, which is enough to read the times of the folder.
    h = CreateFileW(TEXT("C:\\Data\\Folder"), 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME write{};
    EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &write));
    // The high half of a FILETIME grows by one about every seven minutes from 1601 on, so any
    // present-day time has a nonzero value there.
    EXPECT_NE(write.dwHighDateTime, 0u);
    CloseHandle(h);
}

TEST_F(FileIo, WriteReadSeekAndSize)
{
    HANDLE h = CreateFileW(kPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 77;
    SetLastError(0xdeadbeef);
    EXPECT_TRUE(WriteFile(h, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);  // success leaves the last error alone
    // Writing no bytes succeeds, sets the count to 0 and leaves the size at 11, as the next check
    // shows.
    EXPECT_TRUE(WriteFile(h, "", 0, &done, nullptr));
    EXPECT_EQ(done, 0u);

    // The 5 shows that the call overwrites the high half even when the size fits into 32 bits.
    DWORD high = 5;
    EXPECT_EQ(GetFileSize(h, &high), 11u);
    EXPECT_EQ(high, 0u);
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 11);

    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buf[32] = {};
    // 32 bytes are asked for and only 5 are left after position 6. A short read at the end is a
    // success, and the count tells how much of the buffer is valid.
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(std::string(buf, done), "world");
    // At the end a read succeeds with nothing.
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));
    EXPECT_EQ(done, 0u);

    // The size is 11, so 5 back from the end is 6, and one back from there is 5. Another 6 back
    // would be -1, which is refused.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 5u);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 5u);  // not moved
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    // The file is cut at the current position, so the failed seeks above must have left it at 5.
    // That keeps "hello".
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);
    // Past the end: the file grows at the next write, with zeros between.
    LARGE_INTEGER to, now;
    to.QuadPart = 8;
    // Positions 5 to 7 are skipped, and the one byte written at 8 makes the file 9 bytes long.
    EXPECT_TRUE(SetFilePointerEx(h, to, &now, FILE_BEGIN));
    EXPECT_EQ(now.QuadPart, 8);
    EXPECT_TRUE(WriteFile(h, "!", 1, &done, nullptr));
    CloseHandle(h);
    // The length is given because the text contains NULs; without it the string would end after
    // "hello".
    EXPECT_EQ(Slurp(kHost), std::string("hello\0\0\0!", 9));
}

TEST_F(FileIo, PositionsBeyondFourGigabytes)
{
    // Nothing is written in this test, so the file needs no disk space however far the pointer
    // goes.
    HANDLE h = CreateFileW(kPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // 0x1FFFFFFFF: the low part is INVALID_SET_FILE_POINTER, so only the last error tells success.
    LONG high = 1;
    SetLastError(0xdeadbeef);
    // With a high part given, the low part counts as unsigned: -1 is 0xFFFFFFFF, and high 1 puts
    // it at 0x1FFFFFFFF.
    EXPECT_EQ(SetFilePointer(h, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(high, 1);
    // Success has to clear the last error here. If the old value stayed, a caller could not tell
    // this valid result from a failure.
    EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
    // Without the high part, a position past 32 bits is refused and nothing moves.
    EXPECT_EQ(SetFilePointer(h, 0x7fffffff, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    LARGE_INTEGER zero{}, now{};
    EXPECT_TRUE(SetFilePointerEx(h, zero, &now, FILE_CURRENT));
    EXPECT_EQ(now.QuadPart, 0x1ffffffffll);
    // High -1 with low -2 is the 64-bit value -2, a position before the start of the file.
    high = -1;
    EXPECT_EQ(SetFilePointer(h, -2, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
    CloseHandle(h);
}

TEST_F(FileIo, ArgumentAndAccessChecks)
{
    Put(kHost, "abc");
    // Both handles stay open together, so each must share reading and writing or the second open
    // would be refused.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE ro = CreateFileW(kPath, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE wo = CreateFileW(kPath, GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(ro, INVALID_HANDLE_VALUE);
    ASSERT_NE(wo, INVALID_HANDLE_VALUE);
    char buf[4];
    DWORD done = 9;
    struct Case {
        const char *what;
        std::function<BOOL()> call;
        DWORD error;
    };
    // The lambdas capture by reference, so they see the value of done that the loop sets anew
    // before each call.
    const Case cases[] = {
        {"write on a read handle", [&] { return WriteFile(ro, "x", 1, &done, nullptr); }, ERROR_ACCESS_DENIED},
        {"read on a write handle", [&] { return ReadFile(wo, buf, 1, &done, nullptr); }, ERROR_ACCESS_DENIED},
        {"read without count", [&] { return ReadFile(ro, buf, 1, nullptr, nullptr); }, ERROR_INVALID_USER_BUFFER},
        {"write without count", [&] { return WriteFile(wo, "x", 1, nullptr, nullptr); }, ERROR_INVALID_USER_BUFFER},
        {"read into null", [&] { return ReadFile(ro, nullptr, 1, &done, nullptr); }, ERROR_NOACCESS},
        {"read bad handle", [&] { return ReadFile(INVALID_HANDLE_VALUE, buf, 1, &done, nullptr); }, ERROR_INVALID_HANDLE},
        {"write null handle", [&] { return WriteFile(nullptr, "x", 1, &done, nullptr); }, ERROR_INVALID_HANDLE},
        {"end on read handle", [&] { return SetEndOfFile(ro); }, ERROR_ACCESS_DENIED},
        {"flush read handle", [&] { return FlushFileBuffers(ro); }, ERROR_ACCESS_DENIED},
        {"size ex null", [&] { return GetFileSizeEx(ro, nullptr); }, ERROR_INVALID_PARAMETER},
        {"close unknown", [&] { return CloseHandle(reinterpret_cast<HANDLE>(0x12345)); }, ERROR_INVALID_HANDLE},
    };
    for (const Case &c : cases) {
        done = 9;
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        // A failed call may clear the count or leave it alone, but it must not report bytes. In
        // the rows that pass no count it stays at 9.
        EXPECT_TRUE(done == 0 || done == 9) << c.what;
    }
    SetLastError(0xdeadbeef);
    // Failure is shown by INVALID_FILE_SIZE and not by FALSE, which is why this call stands
    // outside the table.
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileType(ro), (DWORD)FILE_TYPE_DISK);
    // Flushing needs write access: the same call was refused on the read handle in the table.
    EXPECT_TRUE(FlushFileBuffers(wo));
    CloseHandle(ro);
    CloseHandle(wo);
}

TEST_F(FileIo, OverlappedOffsetsOnASynchronousHandle)
{
    Put(kHost, "0123456789");
    HANDLE h = CreateFileW(kPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Zeroed because the structure also holds the high half of the offset and an event handle,
    // which would otherwise be random.
    OVERLAPPED at{};
    at.Offset = 4;
    char buf[3];
    DWORD done = 0;
    // The read starts at the offset given, not at the file pointer: 3 bytes from 4 are "456", and
    // the pointer ends at 4 + 3 = 7.
    EXPECT_TRUE(ReadFile(h, buf, 3, &done, &at));
    EXPECT_EQ(std::string(buf, done), "456");
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 7u);  // the pointer follows
    at.Offset = 2;
    EXPECT_TRUE(WriteFile(h, "ab", 2, &done, &at));
    at.Offset = 20;
    SetLastError(0xdeadbeef);
    // Offset 20 is beyond the 10 bytes. With an OVERLAPPED this is a failure with
    // ERROR_HANDLE_EOF, whereas a plain read at the end succeeds with a count of 0.
    EXPECT_FALSE(ReadFile(h, buf, 3, &done, &at));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_HANDLE_EOF);
    CloseHandle(h);
    // The "ab" replaced bytes 2 and 3 in place, so the length is still 10.
    EXPECT_EQ(Slurp(kHost), "01ab456789");
}

TEST_F(FileIo, DeleteOnCloseAndReadOnlyCreation)
{
    HANDLE h = CreateFileW(kPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The file is an ordinary one while the handle is open; only the close removes it, without any
    // call to delete it.
    EXPECT_TRUE(std::filesystem::exists(RootPath(kHost)));
    CloseHandle(h);
    EXPECT_FALSE(std::filesystem::exists(RootPath(kHost)));

    // A new file with the read-only attribute is still writable through its handle.
    h = CreateFileW(kPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done;
    EXPECT_TRUE(WriteFile(h, "r", 1, &done, nullptr));
    CloseHandle(h);
    // Masked, because other attribute bits may be set beside this one.
    EXPECT_EQ(GetFileAttributesW(kPath) & FILE_ATTRIBUTE_READONLY, (DWORD)FILE_ATTRIBUTE_READONLY);
    SetLastError(0xdeadbeef);
    // The attribute binds at the next open, while the handle that created the file kept its write
    // access.
    EXPECT_EQ(CreateFileW(kPath, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
}

TEST_F(FileIo, ShareModesWithinTheProcess)
{
    // Written once for the whole table, so no row may change or remove the file. Opening with
    // DELETE access alone deletes nothing.
    Put(kHost, "shared");
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
    const DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
    struct Case {
        DWORD access1, share1, access2, share2;
        bool second;  // whether the second open succeeds
    };
    // The check runs both ways: what each open wants to do must be shared by the other. In the
    // fourth row the second open only reads, which the first allows, but it does not share writing
    // while the first holds write access.
    const Case cases[] = {
        {W, 0, W, SR | SW, false},          // the first shares nothing
        {R, SR, R, SR, true},
        {R, SR, W, SR | SW, false},         // the first does not share writing
        {RW, SR | SW, R, SR, false},        // the second does not share the first's writing
        {RW, SR | SW, RW, SR | SW, true},
        {0, 0, RW, 0, true},                // attributes only: no data access to clash with
        {R, SR | SW, DELETE, SR, false},    // the first does not share deleting
        {R, SR | SD, DELETE, SR | SW | SD, true},
    };
    for (const Case &c : cases) {
        HANDLE first = CreateFileW(kPath, c.access1, c.share1, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        SetLastError(0xdeadbeef);
        // The first handle must still be open here, since the clash exists only while both are
        // held.
        HANDLE second = CreateFileW(kPath, c.access2, c.share2, nullptr, OPEN_EXISTING, 0, nullptr);
        SCOPED_TRACE(testing::Message() << std::hex << c.access1 << "/" << c.share1 << " then " << c.access2 << "/"
                                        << c.share2);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second);
        if (second != INVALID_HANDLE_VALUE)
            CloseHandle(second);
        else
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
        CloseHandle(first);
    }
    // A refused CREATE_ALWAYS leaves the content alone; after the close all is free again.
    HANDLE held = CreateFileW(kPath, W, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(CreateFileW(kPath, W, SR | SW, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    // Read through the host, where the held handle's share mode does not apply. The sharing check
    // has to come before the file is emptied, or "shared" would be lost.
    EXPECT_EQ(Slurp(kHost), "shared");
    SetLastError(0xdeadbeef);
    // Deleting and moving count as accesses too, so a handle that shares nothing blocks both.
    EXPECT_FALSE(DeleteFileW(kPath));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileW(kPath, kMoved));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_EQ(GetFileAttributesW(kMoved), INVALID_FILE_ATTRIBUTES) << "a refused move leaves no target";
    CloseHandle(held);
    // Once the file is free the same move goes through, to a well-formed name.
    EXPECT_TRUE(MoveFileW(kPath, kMoved));
    EXPECT_NE(GetFileAttributesW(kMoved), INVALID_FILE_ATTRIBUTES);
    // Moved back because the steps below expect the file at kPath again.
    EXPECT_TRUE(MoveFileW(kMoved, kPath));
    HANDLE sharing = CreateFileW(kPath, R, SR | SD, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(DeleteFileW(kPath));  // shared for deleting
    CloseHandle(sharing);
    // CREATE_NEW works only when the name is free, so the delete must be complete once the sharing
    // handle is closed.
    HANDLE again = CreateFileW(kPath, RW, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST_F(FileIo, AnsiNamesAndFileTimes)
{
    HANDLE h = CreateFileA("C:\\Windows\\Temp\\ansi.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // 2020-01-01 00:00:00 UTC.
    ULONGLONG when = 132223104000000000ull;
    // A FILETIME is two 32-bit halves: the first cast keeps the low bits, the shift brings down
    // the high ones.
    FILETIME set{static_cast<DWORD>(when), static_cast<DWORD>(when >> 32)};
    // A null pointer leaves that time unchanged, so only the last write time is set.
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &set));
    FILETIME got{}, access{};
    EXPECT_TRUE(GetFileTime(h, nullptr, &access, &got));
    EXPECT_EQ(got.dwLowDateTime, set.dwLowDateTime);
    EXPECT_EQ(got.dwHighDateTime, set.dwHighDateTime);
    CloseHandle(h);
    struct stat st;
    ASSERT_EQ(stat(RootPath("drives/c/Windows/Temp/ansi.txt").c_str(), &st), 0);
    // The same moment in Unix seconds: 132223104000000000 units of 100 ns are 13222310400 s since
    // 1601, and 11644473600 s of these lie before 1970.
    EXPECT_EQ(st.st_mtim.tv_sec, 1577836800);

    // ANSI names are in the system's code page (1252 here): 0xE9 is "é".
    HANDLE accented = CreateFileA("C:\\Windows\\Temp\\caf\xe9.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(accented, INVALID_HANDLE_VALUE);
    CloseHandle(accented);
    // The host name is UTF-8, so the single byte E9 has become the two bytes C3 A9.
    EXPECT_TRUE(std::filesystem::exists(RootPath("drives/c/Windows/Temp/caf\xc3\xa9.txt")));

    h = CreateFileW(TEXT("C:\\Windows\\Temp\\ansi.txt"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetLastError(0xdeadbeef);
    // Setting times needs write access to attributes, which a handle opened with GENERIC_READ
    // lacks.
    EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &set));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(h);
}

} // namespace
