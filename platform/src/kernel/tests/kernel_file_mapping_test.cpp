// File mappings and their views.
#include "plt/handles.h"
#include "root_fixture.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Checks file mappings: views that read a file, write to it or copy from it, and memory that has
// no file. Open writes fresh content to m.bin through the host and returns a handle, which goes to
// CreateFileMappingW and from there to MapViewOfFile. Slurp then shows what reached the file. The
// tests must close file and mapping handles themselves, because TearDown expects none to be open.
class FileMapping : public brtest::RootFixture {
protected:
    HANDLE Open(DWORD access, const std::string &content)
    {
        std::ofstream(RootPath("drives/c/Windows/Temp/m.bin"), std::ios::binary) << content;
        // Only reading is shared, so a test has to close this handle before it opens the file for
        // writing again.
        return CreateFileW(TEXT("C:\\Windows\\Temp\\m.bin"), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    std::string Slurp()
    {
        std::ifstream in(RootPath("drives/c/Windows/Temp/m.bin"), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void TearDown() override
    {
        EXPECT_EQ(plt_OpenHandleCount(0), 0u) << "a test left a handle open";
        RootFixture::TearDown();
    }
};

TEST_F(FileMapping, ReadOnlyViewOutlivesItsHandles)
{
    HANDLE file = Open(GENERIC_READ, "model bytes");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A maximum size of 0 takes the file's present length; length 0 in the view then maps all of
    // it.
    HANDLE map = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(map, nullptr);
    const char *view = static_cast<const char *>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // Both handles go before the view is read: the view alone has to keep the mapped bytes alive.
    CloseHandle(map);
    CloseHandle(file);
    EXPECT_EQ(std::string(view, 11), "model bytes");
    EXPECT_TRUE(UnmapViewOfFile(view));
    SetLastError(0xdeadbeef);
    // The address stands for a view only once. After the first unmap it must be refused and not
    // released again.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_ADDRESS);
}

TEST_F(FileMapping, WritableViewReachesTheFile)
{
    HANDLE file = Open(GENERIC_READ | GENERIC_WRITE, "abcdef");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Larger than the file: a writable mapping grows it.
    HANDLE map = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 8, nullptr);
    ASSERT_NE(map, nullptr);
    // The file grows from 6 to 8 bytes as soon as the mapping is made, before there is any view.
    EXPECT_EQ(GetFileSize(file, nullptr), 8u);
    char *view = static_cast<char *>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 8));
    ASSERT_NE(view, nullptr);
    // Bytes 6 and 7 exist only because the mapping grew the file.
    std::memcpy(view + 6, "gh", 2);
    view[0] = 'A';
    // The address flushed may lie inside the view and need not be on a page boundary.
    EXPECT_TRUE(FlushViewOfFile(view + 2, 2));
    EXPECT_TRUE(UnmapViewOfFile(view));
    // A copy-on-write view changes nothing in the file.
    char *copy = static_cast<char *>(MapViewOfFile(map, FILE_MAP_COPY, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    copy[1] = 'Z';
    EXPECT_TRUE(UnmapViewOfFile(copy));
    CloseHandle(map);
    CloseHandle(file);
    // A comes from the first view and gh fills the grown part. The second letter is still b,
    // because the Z went to a private copy.
    EXPECT_EQ(Slurp(), "Abcdefgh");
}

TEST_F(FileMapping, Refusals)
{
    HANDLE ro = Open(GENERIC_READ, "abc");
    ASSERT_NE(ro, INVALID_HANDLE_VALUE);
    struct Case {
        const char *what;
        HANDLE file;
        DWORD protect;
        DWORD size;
        DWORD error;
    };
    // Growing needs a writable mapping, so 10 bytes over a 3-byte file fail when read-only.
    // INVALID_HANDLE_VALUE is no bad handle here: it asks for plain memory, which has no file to
    // take a size from.
    const Case cases[] = {
        {"writable on a read handle", ro, PAGE_READWRITE, 0, ERROR_ACCESS_DENIED},
        {"read-only beyond the file", ro, PAGE_READONLY, 10, ERROR_NOT_ENOUGH_MEMORY},
        {"bad protection", ro, 0x40, 0, ERROR_INVALID_PARAMETER},
        {"not a file", reinterpret_cast<HANDLE>(0x4444), PAGE_READONLY, 0, ERROR_INVALID_HANDLE},
        {"memory of no size", INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SetLastError(0xdeadbeef);
        // Failure is a null handle here, unlike CreateFileW with its INVALID_HANDLE_VALUE.
        EXPECT_EQ(CreateFileMappingW(c.file, nullptr, c.protect, 0, c.size, nullptr), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    HANDLE map = CreateFileMappingW(ro, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(map, nullptr);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // A view may start only at a multiple of the system's allocation granularity, and 100 is not
    // one.
    EXPECT_EQ(MapViewOfFile(map, FILE_MAP_READ, 0, 100, 0), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MAPPED_ALIGNMENT);
    // The mapping is as long as the file, 3 bytes, so a view of 4 does not fit.
    EXPECT_EQ(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 4), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(map);
    CloseHandle(ro);

    // An empty file cannot be mapped whole.
    HANDLE empty = Open(GENERIC_READ, "");
    SetLastError(0xdeadbeef);
    EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_INVALID);
    CloseHandle(empty);
}

TEST_F(FileMapping, MemoryWithoutAFileIsSharedByItsViews)
{
    HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    ASSERT_NE(map, nullptr);
    char *a = static_cast<char *>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    // This view covers only the first 16 bytes, enough for "shared" and its NUL, and it sees what
    // is written through the other.
    char *b = static_cast<char *>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 16));
    ASSERT_TRUE(a && b);
    std::strcpy(a, "shared");
    EXPECT_STREQ(b, "shared");
    UnmapViewOfFile(a);
    UnmapViewOfFile(b);
    CloseHandle(map);
}

} // namespace
