// User and system helpers: the user name for jobs, the administrator test,
// file age, the read-only file view, multibyte counting and the TrueType face list.
#include <windows.h>

#include "plt/clock.h"
#include "plt/fonts.h"
#include "plt/memory.h"
#include "plt/registry.h"
#include "plt/root.h"
#include "root_fixture.h"
#include "utf16.h"
#include "utl.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using brtest::W;

// Every test here runs against a fixture root: it plants settings, files or registry values there,
// calls one utl_ helper, and compares the result with a table of cases. Only the user name test
// needs the extra registry writer below.
class UtlSystem : public brtest::RootFixture {
protected:
    // An ASSERT in a void helper leaves only this helper. The calling test goes on after the
    // failure is recorded.
    void SetDefaultUserName(const std::u16string &name)
    {
        HKEY key = nullptr;
        ASSERT_EQ(plt_RegOpenSystemKey(HKEY_LOCAL_MACHINE,
                                       TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"), true, &key),
                  ERROR_SUCCESS);
        // The byte count includes the closing NUL, so "bob" is stored as 4 x 2 = 8 bytes and
        // "bobby" as 12. The two rows with capacity 8 depend on this.
        ASSERT_EQ(RegSetValueExW(key, TEXT("DefaultUserName"), 0, REG_SZ, reinterpret_cast<const BYTE *>(name.c_str()),
                                 (DWORD)((name.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(UtlSystem, LogonUserName)
{
    // A null fallback means that DefaultUserName is not written at all. The answer is the text at
    // the returned pointer, or null for a null return, while buffer is the text from the start of
    // the caller's memory.
    struct Case { const char *user; const char *fallback; DWORD capacity; const char *answer; const char *buffer; };
    // Leading blanks, U+3000 among them, are skipped by moving the returned pointer, so the buffer
    // still holds them. An empty or blank name, or SYSTEM in either spelling, gives way to the
    // registry value. If that is no use either, the buffer gets "UnknownUser", cut to 7 characters
    // and a NUL at capacity 8.
    const Case cases[] = {
        {"alice", nullptr, 64, "alice", "alice"},
        {"  alice", nullptr, 64, "alice", "  alice"},
        {"\xE3\x80\x80\xE3\x80\x80\xE3\x80\x80", nullptr, 64, nullptr, "UnknownUser"},
        {"", nullptr, 64, nullptr, "UnknownUser"},
        {"", "bob", 64, "bob", "bob"},
        {"SYSTEM", "\xE3\x80\x80 bob", 64, "bob", "\xE3\x80\x80 bob"},
        {"System", nullptr, 64, nullptr, "UnknownUser"},
        {"", "bob", 8, "bob", "bob"},        // 8 bytes of the value fit the capacity number 8
        {"", "bobby", 8, nullptr, "Unknown"},  // 12 bytes do not; the text is cut to fit
        {"", "   ", 64, nullptr, "UnknownUser"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + (c.fallback ? c.fallback : "-"));
        // A fresh root for each row keeps a DefaultUserName from an earlier row out of the later
        // ones. The "System" row follows two "bob" rows and still expects no fallback. The last
        // SetUp is paired with the TearDown that the test framework runs itself.
        brtest::RootFixture::TearDown();
        brtest::RootFixture::SetUp();
        ASSERT_TRUE(plt_SetSetting("user", c.user));
        if (c.fallback)
            SetDefaultUserName(W(c.fallback));
        // The non-zero fill means that any NUL ending the text must have been written by the call.
        std::vector<WCHAR> buffer(c.capacity, 0x7777);
        LPWSTR name = utl_GetLogonUserName(buffer.data(), c.capacity);
        if (c.answer) {
            ASSERT_NE(name, nullptr);
            // The result points into the caller's buffer, so it needs no freeing and lives as long
            // as the buffer. For "  alice" it is the buffer's start plus 2.
            EXPECT_GE(name, buffer.data());
            EXPECT_LT(name, buffer.data() + c.capacity);
            EXPECT_EQ(brtest::U8(name), c.answer);
        } else {
            EXPECT_EQ(name, nullptr);
        }
        // This is checked for null answers too: the buffer then still holds a printable name.
        EXPECT_EQ(brtest::U8(buffer.data()), c.buffer);
    }
}

TEST_F(UtlSystem, AdministratorCountsOnlyWhenEnabledAndNotDenyOnly)
{
    // Each entry is 19 characters and a comma, so 100 of them make 2000 characters of list. The
    // administrators' SID comes after them all and is found only if the whole list is read.
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "S-1-5-21-1-2-3-" + std::to_string(1000 + i) + ",";
    // The groups text "\x01" is a marker for "no setting", because an empty string is itself a
    // case, the empty list. The admin value decides only where the default list applies; rows with
    // their own groups set it to the opposite of the expected answer.
    struct Case { const char *name; const char *admin; std::string groups; const char *fail; INT expected; };
    const Case cases[] = {
        {"default groups of an administrator", "1", "\x01", "", 1},
        {"default groups of a user", "0", "\x01", "", 0},
        {"enabled entry", "0", "S-1-1-0,S-1-5-32-544", "", 1},
        {"enabled by word", "0", "S-1-5-32-544:enabled", "", 1},
        {"deny-only entry", "1", "S-1-1-0,S-1-5-32-544:denyonly", "", 0},
        {"disabled entry", "1", "S-1-5-32-544:disabled", "", 0},
        {"missing entry", "1", "S-1-1-0,S-1-5-32-545", "", 0},
        {"empty list", "1", "", "", 0},
        {"a longer SID is another SID", "1", "S-1-5-32-544-1", "", 0},
        {"group list above 1024 bytes", "0", many + "S-1-5-32-544", "", 1},
        {"token cannot be opened", "1", "\x01", "open", 0},
        {"groups cannot be read", "1", "\x01", "query", 0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(plt_SetSetting("admin", c.admin));
        // The marker rows write an empty setting first, so that a "groups=" line surely exists to
        // be cut out below.
        ASSERT_TRUE(plt_SetSetting("groups", c.groups == "\x01" ? std::string() : c.groups));
        if (c.groups == "\x01") {
            // Remove the setting so that the default list applies.
            std::string conf;
            ASSERT_TRUE(plt_ReadFile(Root() + "/system.conf", conf));
            size_t at = conf.find("groups=");
            ASSERT_NE(at, std::string::npos);
            conf.erase(at, conf.find('\n', at) - at + 1);
            ASSERT_TRUE(plt_WriteFileAtomic(Root() + "/system.conf", conf));
            // The file was edited directly and not through plt_SetSetting, so the reset has to
            // follow the write for the default list to apply.
            plt_ResetForTest();
        }
        // Set in every row, with "" for no failure, so that "open" does not carry over into the
        // next row.
        ASSERT_TRUE(plt_SetSetting("token_fail", c.fail));
        // Counted after the settings are in place, so that a difference can come only from the
        // call under test. The failing rows and the long list must give back their memory as well.
        size_t blocks = plt_LiveBlocks(PLT_MEM_GLOBAL);
        EXPECT_EQ(utl_IsUserAdministrator(), c.expected) << c.name;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), blocks) << c.name;
    }
}

TEST_F(UtlSystem, FileAgeOnTheVirtualClock)
{
    plt_UseVirtualClock(PLT_DEFAULT_VIRTUAL_FILETIME);
    const WCHAR path[] = TEXT("C:\\old.tmp");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A FILETIME counts units of 100 ns, 10,000,000 to the second, so the file is exactly 10
    // seconds old on the stopped clock.
    ULONGLONG written = PLT_DEFAULT_VIRTUAL_FILETIME - 10ull * 10000000ull;
    FILETIME ft = {(DWORD)written, (DWORD)(written >> 32)};
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &ft));
    CloseHandle(file);
    struct Case { DWORD seconds; INT older; };
    // An age equal to the limit counts as older: 10 gives 1 and 11 gives 0. The largest DWORD
    // stands for about 136 years.
    const Case cases[] = {{0, 1}, {9, 1}, {10, 1}, {11, 0}, {0xFFFFFFFF, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(utl_IsFileOlderThan(path, c.seconds), c.older) << c.seconds;
    // An existing file answers 1 for 0 seconds, so the 0 here comes from the path and not from the
    // age.
    EXPECT_EQ(utl_IsFileOlderThan(TEXT("C:\\missing.tmp"), 0), 0);
    EXPECT_EQ(utl_IsFileOlderThan(nullptr, 0), 0);
    EXPECT_TRUE(utl_DeleteFile(path));
    EXPECT_FALSE(utl_DeleteFile(path));
}

TEST_F(UtlSystem, ReadOnlyViewOfAWholeFile)
{
    ASSERT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/data.bin"), "0123456789"));
    ASSERT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/empty.bin"), ""));
    MappedFile record = {nullptr, 0};
    void *view = nullptr;
    DWORD size = 0;
    ASSERT_EQ(utl_MapFileReadOnly(TEXT("C:\\data.bin"), &record, &view, &size), 1);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(record.view, view);
    EXPECT_EQ(record.size, 10u);
    // The view holds the bare file bytes with no NUL after them, so it is compared by length.
    EXPECT_EQ(std::memcmp(view, "0123456789", 10), 0);
    // Unmapping clears the view in the record, which is how the second call knows that nothing is
    // left to release and answers 0.
    EXPECT_EQ(utl_UnmapFile(&record), 1);
    EXPECT_EQ(record.view, nullptr);
    EXPECT_EQ(utl_UnmapFile(&record), 0);
    // The record and the size are optional. Without a record the caller has to unmap the view
    // itself.
    ASSERT_EQ(utl_MapFileReadOnly(TEXT("C:\\data.bin"), nullptr, &view, nullptr), 1);
    UnmapViewOfFile(view);
    // Windows cannot map a file of zero length, so this fails. The variable still held the address
    // of the view released above, so the null check proves that the call overwrote it.
    EXPECT_EQ(utl_MapFileReadOnly(TEXT("C:\\empty.bin"), &record, &view, &size), 0);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(utl_MapFileReadOnly(TEXT("C:\\missing.bin"), &record, &view, &size), 0);
    EXPECT_EQ(utl_MapFileReadOnly(nullptr, &record, &view, &size), 0);
}

TEST_F(UtlSystem, MultibyteCountsAndCodePages)
{
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    plt_ResetForTest();
    // The literal is split because "b" would otherwise be read as another hex digit of \xa0. The
    // text is 4 bytes but 3 characters.
    const char text[] = "a\x82\xa0" "b";  // 'a', a double-byte character, 'b'
    struct Case { INT capacity; INT count; const char16_t *out; };
    // The count is the full length without the NUL, whatever the capacity. The capacity includes
    // the NUL: 3 leaves room for two characters, 1 for the NUL alone, and 0 writes nothing.
    const Case cases[] = {{0, 3, nullptr}, {4, 3, u"a\u3042b"}, {3, 3, u"a\u3042"}, {2, 3, u"a"}, {1, 3, u""}};
    for (const Case &c : cases) {
        WCHAR out[8];
        for (WCHAR &w : out)
            w = 0x7777;
        EXPECT_EQ(utl_AnsiToWideCounted(0, out, text, c.capacity), c.count) << c.capacity;
        if (c.out) {
            EXPECT_EQ(std::u16string(out), c.out) << c.capacity;
        }
        for (INT i = c.capacity; i < 8; ++i)
            EXPECT_EQ(out[i], 0x7777) << "written beyond capacity " << c.capacity;
    }
    EXPECT_EQ(utl_AnsiToWideCounted(0, nullptr, nullptr, 4), 0);
    EXPECT_EQ(utl_AnsiToWideCounted(932, nullptr, "\x82", 0), 1);  // a lead byte before the NUL
    EXPECT_EQ(utl_ValidCodePage(1252), 1252u);
    // Page 0 and a page that does not exist both fall back to the ANSI page, set to 932 above.
    EXPECT_EQ(utl_ValidCodePage(0), 932u);
    EXPECT_EQ(utl_ValidCodePage(12345), 932u);
    EXPECT_EQ(utl_BoundedByteLength("abcdef", 4), 4u);
    EXPECT_EQ(utl_BoundedByteLength("ab", 4), 2u);
    EXPECT_EQ(utl_BoundedByteLength(nullptr, 4), 0u);
    // The comparison is unsigned; read as signed, 0xFFFFFFFF would be -1 and less than 1.
    EXPECT_EQ(utl_IsAtLeast(0xFFFFFFFF, 1), 1);
    EXPECT_EQ(utl_IsAtLeast(1, 0xFFFFFFFF), 0);
    EXPECT_EQ(utl_IsAtLeast(5, 5), 1);
}

class UtlFaces : public brtest::RootFixture {
protected:
    // A made-up handle value, passed along and stored in the list but never released.
    HDC Dc() { return reinterpret_cast<HDC>(static_cast<uintptr_t>(0x1dc)); }
    // Follows the links from the head, so a comparison checks the order and the linking as well as
    // the names.
    std::vector<std::string> Names(const FontFaceList *list)
    {
        std::vector<std::string> names;
        for (const FontFaceNode *n = list->head; n; n = n->next)
            names.push_back(brtest::U8(n->name));
        return names;
    }
};

TEST_F(UtlFaces, TrueTypeFacesOnceEach)
{
    ASSERT_TRUE(plt_SetFontList("Arial|Arial|Regular|truetype\n"
                                "Courier|Courier|Regular|device\n"
                                "Arial|Arial Bold|Bold|truetype\n"
                                "MS Sans Serif|MS Sans Serif|Regular|raster\n"
                                "Arial|Arial|Regular|truetype\n"
                                "Century|Century|Regular|truetype\n"
                                "Arial|arial|Regular|truetype\n"));
    // GPTR clears the block, so the head, the count and the byte total start at zero. The list
    // itself is allocated because utl_FreeFontList disposes of it and nulls the caller's pointer.
    FontFaceList *list = static_cast<FontFaceList *>(GlobalAlloc(GPTR, sizeof(FontFaceList)));
    ASSERT_NE(list, nullptr);
    list->dc = Dc();
    list->goOn = 1;
    EXPECT_EQ(EnumFontFamiliesW(Dc(), nullptr, utl_EnumFontFamilyProc, reinterpret_cast<LPARAM>(list)), 1);
    // Names come from the second field of each font line and are compared with regard to case, so
    // "Arial" and "arial" both stay while the repeated "Arial" is dropped. The raster and device
    // fonts are left out.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Arial", "Arial Bold", "arial", "Century"}));
    EXPECT_EQ(list->count, 4);
    // The total counts the names in bytes with their NULs: 31 characters, 62 bytes.
    EXPECT_EQ(list->totalBytes, 2u * (6 + 11 + 6 + 8));
    FontFaceList *owner = list;
    utl_FreeFontList(&owner);
    EXPECT_EQ(owner, nullptr);
    utl_FreeFontList(&owner);
    utl_FreeFontList(nullptr);
}

TEST_F(UtlFaces, OutOfMemoryStopsTheEnumeration)
{
    // This list is on the stack, so its nodes are freed by hand at the end.
    FontFaceList list = {};
    list.dc = Dc();
    list.goOn = 1;
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    plt_FailAllocation(PLT_MEM_GLOBAL, 3);  // the second face's node
    EXPECT_EQ(EnumFontFamiliesW(Dc(), nullptr, utl_EnumFontFamilyProc, reinterpret_cast<LPARAM>(&list)), 0);
    EXPECT_EQ(list.goOn, 0u);
    EXPECT_EQ(list.count, 1);
    // The first face's name and node remain, and the failed second face leaves nothing behind.
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before + 2);
    FontFaceNode *n = list.head;
    // The name goes first, because its pointer is read from the node.
    GlobalFree(n->name);
    GlobalFree(n);
}

} // namespace
