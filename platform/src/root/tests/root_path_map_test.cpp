// Windows paths mapped into the system root.
#include "plt/paths.h"
#include "plt/root.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using brtest::W;

namespace {

// Checks the translation between Windows paths and host paths in both directions, the normalising
// step, and the current folder that relative paths build on. Each test starts from the same small
// tree under drive C, and the expected host paths are spelled as that tree is on disk, not as the
// Windows path was typed.
class PathMap : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        std::filesystem::create_directories(RootPath("drives/c/Data/Sub"));
        std::ofstream(RootPath("drives/c/Data/Report.TXT")) << "x";
        // These two names differ only in case, so the host file system must be case-sensitive;
        // otherwise the second write would replace the first and the exact-spelling rows would
        // prove nothing.
        std::ofstream(RootPath("drives/c/Data/Twin.txt")) << "lower";
        std::ofstream(RootPath("drives/c/Data/TWIN.TXT")) << "upper";
    }
};

TEST_F(PathMap, MapsDrivePathsToTheRoot)
{
    struct Case {
        const char *windows;
        const char *host;  // relative to the root
        bool forCreate;
    };
    // Only the row with missing parent folders passes forCreate. A missing last name, as in "new
    // file.txt", is accepted without it and keeps the spelling it was given.
    const Case cases[] = {
        {"C:\\Windows\\System32", "drives/c/Windows/System32", false},
        {"c:/windows/system32", "drives/c/Windows/System32", false},
        {"C:\\\\Windows//System32\\", "drives/c/Windows/System32", false},
        {"C:\\Windows\\.\\Temp\\..\\System32", "drives/c/Windows/System32", false},
        {"C:\\DATA\\report.txt", "drives/c/Data/Report.TXT", false},
        {"C:\\Data\\new file.txt", "drives/c/Data/new file.txt", false},
        {"C:\\Data\\Twin.txt", "drives/c/Data/Twin.txt", false},   // exact spelling wins
        {"C:\\Data\\TWIN.TXT", "drives/c/Data/TWIN.TXT", false},
        {"C:\\Data\\Report.txt.", "drives/c/Data/Report.TXT", false},  // trailing dot dropped
        {"C:\\Data\\New\\Deeper\\x.txt", "drives/c/Data/New/Deeper/x.txt", true},
        {"C:\\", "drives/c", false},
        {"spool\\drivers", "drives/c/Windows/System32/spool/drivers", false},  // current folder
        {"..\\Temp", "drives/c/Windows/Temp", false},
        {"\\Data\\Sub", "drives/c/Data/Sub", false},  // current drive
        {"C:spool", "drives/c/Windows/System32/spool", false},
        {"\\\\?\\C:\\Data\\Sub", "drives/c/Data/Sub", false},
    };
    for (const Case &c : cases) {
        // A preset value shows that a successful call really writes the result.
        std::string host = "unchanged";
        EXPECT_EQ(plt_MapPath(W(c.windows).c_str(), host, c.forCreate), (DWORD)ERROR_SUCCESS) << c.windows;
        EXPECT_EQ(host, RootPath(c.host)) << c.windows;
    }
}

TEST_F(PathMap, RefusesBadAndEscapingPaths)
{
    // Three kinds of link: one to an existing folder outside the root, one whose outside target is
    // absent, and one that stays inside the root and must keep working.
    std::filesystem::create_symlink("/tmp", RootPath("drives/c/Data/out"));
    std::filesystem::create_symlink("/nonexistent-brenna/x", RootPath("drives/c/Data/dangling"));
    std::filesystem::create_symlink(RootPath("drives/c/Windows"), RootPath("drives/c/Data/win"));
    std::string longName(300, 'a');
    // Each name here is under 255 characters, but the whole is 3 + 120 + 1 + 140 = 264, so this
    // row tests the total length and not the length of a single name.
    std::string longPath = "C:\\" + std::string(120, 'b') + "\\" + std::string(140, 'c');
    struct Case {
        std::string windows;
        DWORD error;
    };
    const Case cases[] = {
        {"C:\\..", ERROR_ACCESS_DENIED},
        {"C:\\Data\\..\\..\\x", ERROR_ACCESS_DENIED},
        {"..\\..\\..\\..", ERROR_ACCESS_DENIED},
        {"C:\\Data\\out\\passwd", ERROR_ACCESS_DENIED},  // a link that leads out
        {"C:\\Data\\out", ERROR_ACCESS_DENIED},
        {"C:\\Data\\dangling", ERROR_ACCESS_DENIED},     // creating through it would leave
        {"\\\\server\\share\\file", ERROR_BAD_NETPATH},
        {"//server/share", ERROR_BAD_NETPATH},
        {"\\\\?\\UNC\\server\\share", ERROR_BAD_NETPATH},
        {"\\\\.\\pipe\\spool", ERROR_FILE_NOT_FOUND},
        {"C:\\Data\\a*b", ERROR_INVALID_NAME},
        {"C:\\Data\\a?b", ERROR_INVALID_NAME},
        {"C:\\Data\\a|b", ERROR_INVALID_NAME},
        {"C:\\Data\\a:b", ERROR_INVALID_NAME},
        {"1:\\x", ERROR_INVALID_NAME},
        {"C:\\Missing\\x.txt", ERROR_PATH_NOT_FOUND},
        {"C:\\Data\\Report.TXT\\x", ERROR_PATH_NOT_FOUND},  // a file is no folder
        {"D:\\x", ERROR_PATH_NOT_FOUND},                     // no such drive
        {"", ERROR_PATH_NOT_FOUND},
        {"C:\\" + longName, ERROR_FILENAME_EXCED_RANGE},
        {longPath, ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case &c : cases) {
        std::string host = "unchanged";
        EXPECT_EQ(plt_MapPath(W(c.windows).c_str(), host), c.error) << c.windows;
    }
    std::string host;
    EXPECT_EQ(plt_MapPath(nullptr, host), (DWORD)ERROR_PATH_NOT_FOUND);
    // A link that stays inside the root is followed.
    EXPECT_EQ(plt_MapPath(TEXT("C:\\Data\\win\\temp"), host), (DWORD)ERROR_SUCCESS);
    // The link's own name stays in the host path instead of being replaced by its target, while
    // "temp" below it takes the on-disk spelling.
    EXPECT_EQ(host, RootPath("drives/c/Data/win/Temp"));
}

TEST_F(PathMap, MaxPathCountsTheTerminatingNul)
{
    // "C:\" and a name: 259 characters fit, 260 do not.
    std::string fits = "C:\\" + std::string(200, 'f') + "\\" + std::string(55, 'g');
    ASSERT_EQ(fits.size(), 259u);
    std::string host;
    // The long parent folder does not exist, so forCreate is needed here; without it the missing
    // folder could hide the length check.
    EXPECT_EQ(plt_MapPath(W(fits).c_str(), host, true), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(plt_MapPath(W(fits + "h").c_str(), host, true), (DWORD)ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(PathMap, FullWindowsPathNormalises)
{
    struct Case {
        const char *in;
        const char *out;
        bool trailing;
    };
    // Normalising works on the text alone: drive D has no folder in the root, yet its path is
    // accepted here, while mapping it fails. Trailing dots and spaces go from inner names as well
    // as the last.
    const Case cases[] = {
        {"c:/a//b/./c/../d/", "C:\\a\\b\\d", true},
        {"C:\\", "C:\\", true},
        {"x.txt", "C:\\Windows\\System32\\x.txt", false},
        {"d:\\Q\\R", "D:\\Q\\R", false},
        {"C:\\dir name \\file. ", "C:\\dir name\\file", false},
    };
    for (const Case &c : cases) {
        std::u16string full;
        // Starts as the opposite of the expected value, so a call that never sets the flag fails
        // the test.
        bool trailing = !c.trailing;
        EXPECT_EQ(plt_FullWindowsPath(W(c.in).c_str(), full, &trailing), (DWORD)ERROR_SUCCESS) << c.in;
        EXPECT_EQ(brtest::U8(full), c.out) << c.in;
        EXPECT_EQ(trailing, c.trailing) << c.in;
    }
}

TEST_F(PathMap, WindowsPathOfHostPaths)
{
    EXPECT_EQ(brtest::U8(plt_WindowsPathOf(RootPath("drives/c/Windows/System32"))), "C:\\Windows\\System32");
    EXPECT_EQ(brtest::U8(plt_WindowsPathOf(RootPath("drives/c"))), "C:\\");
    // Nothing exists at this host path; the answer comes from its position below drives.
    EXPECT_EQ(brtest::U8(plt_WindowsPathOf(RootPath("drives/d/x/y.txt"))), "D:\\x\\y.txt");
    EXPECT_EQ(brtest::U8(plt_WindowsPathOf(RootPath("drives/c/Data/../Data/Sub"))), "C:\\Data\\Sub");
    EXPECT_EQ(plt_WindowsPathOf("/etc/passwd"), u"");
    EXPECT_EQ(plt_WindowsPathOf(RootPath("registry")), u"");
    // A drive folder is a single letter, so "cc" belongs to no drive and gives an empty path, as
    // do places outside drives.
    EXPECT_EQ(plt_WindowsPathOf(RootPath("drives/cc/x")), u"");
}

TEST_F(PathMap, CurrentFolderMovesAndStaysProcessWide)
{
    WCHAR buf[MAX_PATH];
    // A call that succeeds returns the length without the NUL: 3 + 7 + 1 + 8 = 19.
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buf), 19u);
    EXPECT_EQ(brtest::U8(buf), "C:\\Windows\\System32");
    // Too short: the size needed with the NUL, buffer untouched.
    buf[0] = 'Z';
    EXPECT_EQ(GetCurrentDirectoryW(19, buf), 20u);
    EXPECT_EQ(buf[0], 'Z');
    EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), 20u);

    // A marker value, so the error read below must come from the failing call.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetCurrentDirectoryW(TEXT("C:\\Nowhere")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectoryW(TEXT("C:\\Data\\Report.txt")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    EXPECT_TRUE(SetCurrentDirectoryW(TEXT("c:/data")));
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buf), 7u);
    // The current folder keeps the typed case with the drive letter raised; matching the on-disk
    // "Data" happens only when a path is mapped.
    EXPECT_EQ(brtest::U8(buf), "C:\\data");
    std::string host;
    EXPECT_EQ(plt_MapPath(TEXT("Sub"), host), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(host, RootPath("drives/c/Data/Sub"));

    WCHAR *part = nullptr;
    EXPECT_EQ(GetFullPathNameW(TEXT("Sub\\..\\x.txt"), MAX_PATH, buf, &part), 13u);
    EXPECT_EQ(brtest::U8(buf), "C:\\data\\x.txt");
    ASSERT_NE(part, nullptr);
    // The part pointer leads into buf, at the last name.
    EXPECT_EQ(brtest::U8(part), "x.txt");
    // The trailing backslash is kept and counted, 7 + 1 + 3 + 1 = 12, and leaves no file name to
    // point at.
    EXPECT_EQ(GetFullPathNameW(TEXT("Sub\\"), MAX_PATH, buf, &part), 12u);
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(GetFullPathNameW(TEXT("x.txt"), 13, buf, &part), 14u);  // one short
    EXPECT_EQ(GetFullPathNameW(TEXT("x.txt"), 14, buf, &part), 13u);  // exact
}

} // namespace
