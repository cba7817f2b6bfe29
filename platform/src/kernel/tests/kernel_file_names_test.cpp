// Deleting, moving, copying, folders and attributes.
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Each test starts from the same small tree under drives/c, which the calls under test address as
// C:. Results are then checked through RootPath with the host's own file functions, so an answer
// from the Windows calls is not taken on trust.
class FileNames : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the lines after it resolve names with RootPath.
        RootFixture::SetUp();
        // Missing parents are created too, so this also makes Data, which Put needs because
        // opening a stream creates no folders. Inner keeps Full from being empty, which the
        // refused RemoveDirectoryW call relies on.
        fs::create_directories(RootPath("drives/c/Data/Full/Inner"));
        fs::create_directories(RootPath("drives/c/Data/Empty"));
        // The contents differ in text and length, so a replaced b.txt shows up as AAA instead of
        // BB, and the size of 2 expected in Attributes comes from BB.
        Put("drives/c/Data/a.txt", "AAA");
        Put("drives/c/Data/b.txt", "BB");
        Put("drives/c/Data/ro.txt", "RO");
        // Removing the write bits is what the tests expect to see as FILE_ATTRIBUTE_READONLY. It
        // comes after Put, which has to open the file for writing.
        chmod(RootPath("drives/c/Data/ro.txt").c_str(), 0444);
    }
    // Binary mode keeps the bytes as stored. A file that cannot be opened yields an empty string,
    // so comparing with a non-empty text also proves that the file exists.
    std::string Slurp(const std::string &relative)
    {
        std::ifstream in(RootPath(relative), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Creates or truncates the file. The stream is a temporary that closes at the end of the
    // statement, so the bytes are written before the next call looks at them.
    void Put(const std::string &relative, const std::string &bytes)
    {
        std::ofstream(RootPath(relative), std::ios::binary) << bytes;
    }
};

struct Refusal {
    const char *what;
    BOOL result;
    DWORD error;
};

// The rows run in order and share one tree: the first deletes a.txt through an upper-case name,
// which is why the second finds the same file missing.
TEST_F(FileNames, DeleteFile)
{
    struct Case {
        const WCHAR *path;
        BOOL ok;
        DWORD error;
    };
    // An expected error of 0xdeadbeef means that the call succeeded and left the last error
    // untouched. A missing file and a missing folder on the way to it have separate codes.
    const Case cases[] = {
        {TEXT("C:\\Data\\A.TXT"), TRUE, 0xdeadbeef},
        {TEXT("C:\\Data\\a.txt"), FALSE, ERROR_FILE_NOT_FOUND},
        {TEXT("C:\\Nope\\a.txt"), FALSE, ERROR_PATH_NOT_FOUND},
        {TEXT("C:\\Data\\Empty"), FALSE, ERROR_ACCESS_DENIED},
        {TEXT("C:\\Data\\ro.txt"), FALSE, ERROR_ACCESS_DENIED},
    };
    for (const Case &c : cases) {
        // Set again for each row, so a code left by the row before cannot satisfy the check.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(DeleteFileW(c.path), c.ok) << brtest::U8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << brtest::U8(c.path);
    }
    EXPECT_FALSE(fs::exists(RootPath("drives/c/Data/a.txt")));
    EXPECT_TRUE(fs::exists(RootPath("drives/c/Data/ro.txt")));
}

// The refusals come first and must leave a.txt in place with its AAA, because the successful move
// further down uses it as the source.
TEST_F(FileNames, MoveFile)
{
    SetLastError(0xdeadbeef);
    // B.TXT matches the existing b.txt without regard to case, so the target counts as taken.
    EXPECT_FALSE(MoveFileW(TEXT("C:\\Data\\a.txt"), TEXT("C:\\Data\\B.TXT")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFileW(TEXT("C:\\Data\\none.txt"), TEXT("C:\\Data\\c.txt")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // A missing target folder gives the path error, whereas the missing source just above gives
    // the file error.
    EXPECT_FALSE(MoveFileW(TEXT("C:\\Data\\a.txt"), TEXT("C:\\Nope\\c.txt")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    // MOVEFILE_REPLACE_EXISTING does not override a read-only target, nor does it let a file
    // replace a folder, even an empty one.
    EXPECT_FALSE(MoveFileExW(TEXT("C:\\Data\\a.txt"), TEXT("C:\\Data\\ro.txt"), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExW(TEXT("C:\\Data\\a.txt"), TEXT("C:\\Data\\Empty"), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // A null target has a meaning in Windows only together with a delayed move, so with flags of 0
    // it is a bad parameter.
    EXPECT_FALSE(MoveFileExW(TEXT("C:\\Data\\a.txt"), nullptr, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    EXPECT_TRUE(MoveFileExW(TEXT("C:\\Data\\a.txt"), TEXT("C:\\Data\\b.txt"), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Slurp("drives/c/Data/b.txt"), "AAA");
    EXPECT_FALSE(fs::exists(RootPath("drives/c/Data/a.txt")));
    // A change of case only renames the file.
    EXPECT_TRUE(MoveFileW(TEXT("C:\\Data\\b.txt"), TEXT("C:\\Data\\B.txt")));
    // The two spellings are separate names on the host, so both checks are needed to show a rename
    // and not a second file.
    EXPECT_TRUE(fs::exists(RootPath("drives/c/Data/B.txt")));
    EXPECT_FALSE(fs::exists(RootPath("drives/c/Data/b.txt")));
    // Folders move too.
    EXPECT_TRUE(MoveFileW(TEXT("C:\\Data\\Full"), TEXT("C:\\Moved")));
    // Finding Inner at the new place shows that the contents went along with the folder.
    EXPECT_TRUE(fs::is_directory(RootPath("drives/c/Moved/Inner")));
}

TEST_F(FileNames, CopyFile)
{
    SetLastError(0xdeadbeef);
    // The last argument of TRUE forbids overwriting. The code is ERROR_FILE_EXISTS here, while
    // MoveFileW reports ERROR_ALREADY_EXISTS for the same situation.
    EXPECT_FALSE(CopyFileW(TEXT("C:\\Data\\a.txt"), TEXT("C:\\Data\\B.txt"), TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    EXPECT_FALSE(CopyFileW(TEXT("C:\\Data\\none.txt"), TEXT("C:\\Data\\c.txt"), FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // Overwriting is allowed by FALSE, yet the read-only target still refuses it.
    EXPECT_FALSE(CopyFileW(TEXT("C:\\Data\\a.txt"), TEXT("C:\\Data\\RO.txt"), FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(CopyFileW(TEXT("C:\\Data\\Empty"), TEXT("C:\\Data\\c.txt"), FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);

    SetLastError(0xdeadbeef);
    EXPECT_TRUE(CopyFileW(TEXT("C:\\Data\\a.txt"), TEXT("C:\\Data\\b.txt"), FALSE));
    EXPECT_EQ(Slurp("drives/c/Data/b.txt"), "AAA");
    // A read-only source is no obstacle, and TRUE is harmless because the target does not exist
    // yet.
    EXPECT_TRUE(CopyFileW(TEXT("C:\\Data\\ro.txt"), TEXT("C:\\Data\\Empty\\ro2.txt"), TRUE));
    EXPECT_EQ(Slurp("drives/c/Data/Empty/ro2.txt"), "RO");
    // The copy keeps the read-only attribute and the last-write time.
    EXPECT_EQ(GetFileAttributesW(TEXT("C:\\Data\\Empty\\ro2.txt")), (DWORD)(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    struct stat a, b;
    stat(RootPath("drives/c/Data/ro.txt").c_str(), &a);
    stat(RootPath("drives/c/Data/Empty/ro2.txt").c_str(), &b);
    // The times are compared in whole seconds, so a lost fraction does not fail the test.
    EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
}

TEST_F(FileNames, Folders)
{
    SetLastError(0xdeadbeef);
    EXPECT_TRUE(CreateDirectoryW(TEXT("C:\\Data\\New"), nullptr));
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
    EXPECT_TRUE(fs::is_directory(RootPath("drives/c/Data/New")));
    struct Case {
        const char *what;
        BOOL ok;
        DWORD error;
    };
    // The call under test runs while the arguments are evaluated, so its last error is still in
    // place when the body reads it. The marker is then restored for the next check.
    auto check = [](const char *what, BOOL result, DWORD error) {
        EXPECT_FALSE(result) << what;
        EXPECT_EQ(GetLastError(), error) << what;
        SetLastError(0xdeadbeef);
    };
    check("existing folder", CreateDirectoryW(TEXT("C:\\DATA\\new"), nullptr), ERROR_ALREADY_EXISTS);
    check("existing file", CreateDirectoryW(TEXT("C:\\Data\\a.txt"), nullptr), ERROR_ALREADY_EXISTS);
    // CreateDirectoryW makes just the last folder of a path: X is missing, so Y is refused.
    check("missing parent", CreateDirectoryW(TEXT("C:\\Data\\X\\Y"), nullptr), ERROR_PATH_NOT_FOUND);
    check("not empty", RemoveDirectoryW(TEXT("C:\\Data\\Full")), ERROR_DIR_NOT_EMPTY);
    check("a file", RemoveDirectoryW(TEXT("C:\\Data\\a.txt")), ERROR_DIRECTORY);
    check("missing", RemoveDirectoryW(TEXT("C:\\Data\\Gone")), ERROR_FILE_NOT_FOUND);
    check("drive top", RemoveDirectoryW(TEXT("C:\\")), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(RemoveDirectoryW(TEXT("C:\\Data\\Empty")));
    EXPECT_FALSE(fs::exists(RootPath("drives/c/Data/Empty")));
}

TEST_F(FileNames, Attributes)
{
    struct Case {
        const WCHAR *path;
        DWORD attributes;
        DWORD error;
    };
    // A folder reads as FILE_ATTRIBUTE_DIRECTORY without the archive bit, with or without a
    // trailing backslash. After a file name the same backslash makes the name invalid.
    const Case cases[] = {
        {TEXT("C:\\Data\\a.txt"), FILE_ATTRIBUTE_ARCHIVE, 0xdeadbeef},
        {TEXT("C:\\Data\\ro.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 0xdeadbeef},
        {TEXT("C:\\Data\\Full"), FILE_ATTRIBUTE_DIRECTORY, 0xdeadbeef},
        {TEXT("C:\\Data\\Full\\"), FILE_ATTRIBUTE_DIRECTORY, 0xdeadbeef},
        {TEXT("C:\\"), FILE_ATTRIBUTE_DIRECTORY, 0xdeadbeef},
        {TEXT("C:\\Data\\none.txt"), INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {TEXT("C:\\None\\none.txt"), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {TEXT("C:\\Data\\a.txt\\"), INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
    };
    for (const Case &c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GetFileAttributesW(c.path), c.attributes) << brtest::U8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << brtest::U8(c.path);
    }
    // The hidden bit is accepted but does not read back, and the archive bit is reported although
    // it was not passed.
    EXPECT_TRUE(SetFileAttributesW(TEXT("C:\\Data\\a.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesW(TEXT("C:\\Data\\a.txt")), (DWORD)(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeleteFileW(TEXT("C:\\Data\\a.txt")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // FILE_ATTRIBUTE_NORMAL clears the read-only state, which is what lets the delete that was
    // just refused succeed.
    EXPECT_TRUE(SetFileAttributesW(TEXT("C:\\Data\\a.txt"), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(TEXT("C:\\Data\\a.txt")));
    EXPECT_FALSE(SetFileAttributesW(TEXT("C:\\Data\\a.txt"), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

    WIN32_FILE_ATTRIBUTE_DATA info{};
    EXPECT_TRUE(GetFileAttributesExW(TEXT("C:\\Data\\b.txt"), GetFileExInfoStandard, &info));
    EXPECT_EQ(info.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(info.nFileSizeLow, 2u);
    EXPECT_EQ(info.nFileSizeHigh, 0u);
    // The high half of a FILETIME grows by one about every 429 seconds counted from 1601, so a
    // real write time cannot have zero there.
    EXPECT_NE(info.ftLastWriteTime.dwHighDateTime, 0u);
    SetLastError(0xdeadbeef);
    // GetFileExMaxInfoLevel marks the end of the enumeration and is not a level that can be asked
    // for.
    EXPECT_FALSE(GetFileAttributesExW(TEXT("C:\\Data\\b.txt"), GetFileExMaxInfoLevel, &info));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetFileAttributesExW(TEXT("C:\\Data\\zz.txt"), GetFileExInfoStandard, &info));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

} // namespace
