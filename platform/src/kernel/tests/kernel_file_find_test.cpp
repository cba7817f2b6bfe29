// Folder searches, well-known folders and temporary names.
#include "plt/handles.h"
#include "plt/root.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks folder searches, the calls that name well-known folders, and temporary file names. SetUp
// fills C:\Data through the host file system, so the searches run over files that the Win32 layer
// did not create. Names runs one whole search, from first match to close, and returns what it
// found in order; the wildcard and failure tables are built on it. The other tests call the
// functions directly and compare lengths, errors and buffers.
class FileFind : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        fs::create_directories(RootPath("drives/c/Data/Sub"));
        // Each file holds its own name as content, which fixes its size: gamma.dat is 9 bytes
        // long.
        for (const char *name : {"alpha.txt", "Beta.TXT", "gamma.dat", "delta", "a1.txt", "a22.txt"})
            std::ofstream(RootPath(std::string("drives/c/Data/") + name)) << name;
    }
    // Every name a search answers, in order.
    std::vector<std::string> Names(const WCHAR *pattern, DWORD *error = nullptr)
    {
        std::vector<std::string> out;
        WIN32_FIND_DATAW data;
        SetLastError(0xdeadbeef);
        HANDLE h = FindFirstFileW(pattern, &data);
        // A failed search gives no handle to close. The error is passed out here only, so a
        // caller's variable keeps its old value when the search succeeds.
        if (h == INVALID_HANDLE_VALUE) {
            if (error)
                *error = GetLastError();
            return out;
        }
        // FindFirstFileW has already filled in the first match, so the name is stored before the
        // next one is asked for.
        do
            out.push_back(brtest::U8(data.cFileName));
        while (FindNextFileW(h, &data));
        // The loop ends on any failure, and this check tells the normal end from a real error. It
        // has to come before FindClose, which may change the last error.
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return out;
    }
};

TEST_F(FileFind, WildcardsWithoutCase)
{
    using V = std::vector<std::string>;
    struct Case {
        const WCHAR *pattern;
        V names;
    };
    // Results come sorted without regard to case and keep their stored spelling. A ? stands for
    // one character, so A?.TXT finds a1.txt but not a22.txt, and *.* also finds delta and Sub,
    // which have no dot.
    const Case cases[] = {
        {TEXT("C:\\Data\\*.txt"), V{"a1.txt", "a22.txt", "alpha.txt", "Beta.TXT"}},
        {TEXT("c:/data/A?.TXT"), V{"a1.txt"}},
        {TEXT("C:\\Data\\a*"), V{"a1.txt", "a22.txt", "alpha.txt"}},
        {TEXT("C:\\Data\\*"), V{".", "..", "a1.txt", "a22.txt", "alpha.txt", "Beta.TXT", "delta", "gamma.dat", "Sub"}},
        {TEXT("C:\\Data\\*.*"), V{".", "..", "a1.txt", "a22.txt", "alpha.txt", "Beta.TXT", "delta", "gamma.dat", "Sub"}},
        {TEXT("C:\\Data\\beta.txt"), V{"Beta.TXT"}},
        {TEXT("C:\\Data\\sub"), V{"Sub"}},
        {TEXT("C:\\Data\\*lt*"), V{"delta"}},
        {TEXT("C:\\*"), V{"Data", "Users", "Windows"}},  // no dot entries at a drive's top
    };
    for (const Case &c : cases)
        EXPECT_EQ(Names(c.pattern), c.names) << brtest::U8(c.pattern);
    // Each search in the table must have given its handle back, including those that matched a
    // single entry.
    EXPECT_EQ(plt_OpenHandleCount(PLT_HANDLE_FIND), 0u);
}

TEST_F(FileFind, FindDataAndFailures)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(TEXT("C:\\Data\\gamma.dat"), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 9u);
    // Compared for equality, not by mask: no other attribute bit may be set.
    EXPECT_EQ(data.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(data.cAlternateFileName[0], 0);
    FindClose(h);
    h = FindFirstFileW(TEXT("C:\\Data\\Sub"), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);

    struct Case {
        const WCHAR *pattern;
        DWORD error;
    };
    // A folder that exists without a match gives ERROR_FILE_NOT_FOUND. A folder part that is
    // missing, or is a file such as delta, gives ERROR_PATH_NOT_FOUND. Wildcards are allowed in
    // the last part only, hence the error for Da*.
    const Case cases[] = {
        {TEXT("C:\\Data\\*.none"), ERROR_FILE_NOT_FOUND},
        {TEXT("C:\\Data\\"), ERROR_FILE_NOT_FOUND},
        {TEXT("C:\\Nope\\*"), ERROR_PATH_NOT_FOUND},
        {TEXT("C:\\Data\\delta\\*"), ERROR_PATH_NOT_FOUND},
        {TEXT("C:\\Da*\\x"), ERROR_INVALID_NAME},
        {TEXT("C:\\Data\\a|b"), ERROR_INVALID_NAME},
        {TEXT("\\\\srv\\share\\*"), ERROR_BAD_NETPATH},
        {TEXT(""), ERROR_PATH_NOT_FOUND},
    };
    for (const Case &c : cases) {
        // No row expects 0, so a search that wrongly succeeds shows up here as well.
        DWORD error = 0;
        EXPECT_TRUE(Names(c.pattern, &error).empty()) << brtest::U8(c.pattern);
        EXPECT_EQ(error, c.error) << brtest::U8(c.pattern);
    }
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(FindNextFileW(INVALID_HANDLE_VALUE, &data));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST_F(FileFind, WellKnownFoldersByTheBufferRule)
{
    struct Case {
        const char *what;
        UINT (*call)(LPWSTR, UINT);
        const char *text;
    };
    // These two functions take the size first, so small wrappers swap the arguments to fit the
    // table. They capture nothing, which lets them convert to plain function pointers.
    auto temp = [](LPWSTR b, UINT n) -> UINT { return GetTempPathW(n, b); };
    auto cwd = [](LPWSTR b, UINT n) -> UINT { return GetCurrentDirectoryW(n, b); };
    const Case cases[] = {
        {"windows", GetWindowsDirectoryW, "C:\\Windows"},
        {"system", GetSystemDirectoryW, "C:\\Windows\\System32"},
        {"temp", temp, "C:\\Windows\\Temp\\"},
        {"current", cwd, "C:\\Windows\\System32"},
    };
    for (const Case &c : cases) {
        UINT len = static_cast<UINT>(std::string(c.text).size());
        WCHAR buf[MAX_PATH];
        buf[0] = 'Z';
        // Too small a buffer gives the size with the NUL, success the length without it. For the
        // 10 characters of C:\Windows, sizes 0 and 10 both answer 11, and size 11 answers 10.
        EXPECT_EQ(c.call(nullptr, 0), len + 1) << c.what;
        EXPECT_EQ(c.call(buf, len), len + 1) << c.what;  // one short: untouched
        EXPECT_EQ(buf[0], 'Z') << c.what;
        EXPECT_EQ(c.call(buf, len + 1), len) << c.what;  // exact
        EXPECT_EQ(brtest::U8(buf), c.text) << c.what;
        EXPECT_EQ(c.call(buf, len + 2), len) << c.what;
    }
    ASSERT_TRUE(plt_SetSetting("temp_path", "c:/users/alice/appdata/local/temp"));
    WCHAR buf[MAX_PATH];
    // The setting is brought into Windows form: the drive letter is raised, the slashes are turned
    // and a closing backslash is added, which makes 34 characters.
    EXPECT_EQ(GetTempPathW(MAX_PATH, buf), 34u);
    EXPECT_EQ(brtest::U8(buf), "C:\\users\\alice\\appdata\\local\\temp\\");
}

TEST_F(FileFind, TempFileNames)
{
    WCHAR name[MAX_PATH];
    SetLastError(0xdeadbeef);
    // The 0 asks for a free number and for the file to be made. Only three letters of the prefix
    // are used, so VTPX gives names that begin with VTP.
    UINT n = GetTempFileNameW(TEXT("C:\\Windows\\Temp\\"), TEXT("VTPX"), 0, name);
    ASSERT_NE(n, 0u);
    std::string text = brtest::U8(name);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(C:\\Windows\\Temp\\VTP[0-9A-F]{1,4}\.tmp)"))) << text;
    char hex[8];
    snprintf(hex, sizeof hex, "%X", n);
    // The returned number is the one in the name, in upper-case hex without leading zeros.
    EXPECT_NE(text.find(std::string("VTP") + hex + ".tmp"), std::string::npos);
    EXPECT_EQ(GetFileAttributesW(name), (DWORD)FILE_ATTRIBUTE_ARCHIVE);  // made, empty

    // Each call makes a new file.
    WCHAR second[MAX_PATH];
    // The first file still exists, so its number is taken. The folder is given without a closing
    // backslash this time.
    UINT m = GetTempFileNameW(TEXT("C:\\Windows\\Temp"), TEXT("VTP"), 0, second);
    EXPECT_NE(m, n);
    EXPECT_NE(brtest::U8(second), text);

    // A given number only names the file.
    EXPECT_EQ(GetTempFileNameW(TEXT("C:\\Windows"), nullptr, 0x1ab2c, name), 0x1ab2cu);
    // The name uses the low 16 bits only, so 0x1ab2c becomes AB2C, while the call returns the full
    // number. A null prefix adds nothing.
    EXPECT_EQ(brtest::U8(name), "C:\\Windows\\AB2C.tmp");
    EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);

    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetTempFileNameW(TEXT("C:\\NoSuchFolder"), TEXT("VTP"), 0, name), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    // This makes 3 + 244 = 247 characters. The folder does not exist either, but the length is
    // what gets reported.
    std::u16string deep = u"C:\\" + std::u16string(MAX_PATH - 16, u'd');
    EXPECT_EQ(GetTempFileNameW(deep.c_str(), TEXT("VTP"), 0, name), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(GetTempFileNameW(nullptr, TEXT("VTP"), 0, name), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

} // namespace
