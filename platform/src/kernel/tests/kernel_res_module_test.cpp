// Resources of data modules: the resource file written here byte by byte,
// string tables with the Windows buffer rules, lookups and damaged files.
#include "windows.h"

#include "res_file.h"
#include "root_fixture.h"
#include "utf16.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {

using brtest::Bytes;
using brtest::ResourceFile;
using brtest::Put16;
using brtest::Put32;
using brtest::StringBlock;


// Each test writes a resource file into its own drive tree and loads it as a data module. The
// modules that Load and LoadStrings return belong to the test, which frees them.
class ResModule : public brtest::RootFixture {
protected:
    // The same file is named twice: by its host path for writing and by its Windows path for
    // loading. Damaged bytes are also expected to give a module, so a bad file shows up in the
    // lookups and not in the load.
    HMODULE Load(const Bytes &bytes, const char *name = "res.dll")
    {
        std::string host = RootPath(std::string("drives/c/Windows/System32/") + name);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the load reads it.
        std::ofstream(host, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
        std::u16string path = brtest::W(std::string("C:\\Windows\\System32\\") + name);
        HMODULE module = LoadLibraryExW((LPCWSTR)path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(module, nullptr);
        return module;
    }
    // String ids 16 ("Paper") and 18 ("Kassette") in block 2; id 5 ("A4") in block 1.
    HMODULE LoadStrings()
    {
        // String id n sits in block n / 16 + 1 at slot n % 16, so 18 is slot 2 of block 2 and 5 is
        // slot 5 of block 1. Type 6 is RT_STRING and type 2 is RT_BITMAP. Bitmap 7 is there twice,
        // neutral with three bytes and 0x0409 with two, so its size tells which entry a lookup
        // chose.
        return Load(ResourceFile({{6, 2, 0, StringBlock({u"Paper", u"", u"Kassette"})},
                                  {6, 1, 0, StringBlock({u"", u"", u"", u"", u"", u"A4"})},
                                  {2, 7, 0, {1, 2, 3}},
                                  {2, 7, 0x0409, {4, 5}}}));
    }
};

TEST_F(ResModule, LoadStringBufferRules)
{
    HMODULE module = LoadStrings();
    struct Case {
        UINT id;
        int bufferMax;
        int answer;
        const char16_t *text;
    } cases[] = {
        {16, 100, 5, u"Paper"},
        {16, 6, 5, u"Paper"},   // exact: five characters and the NUL
        {16, 5, 4, u"Pape"},    // one less: cut and terminated
        {16, 7, 5, u"Paper"},   // one more
        {16, 1, 0, u""},        // room for the NUL only
        {18, 100, 8, u"Kassette"},
        {5, 100, 2, u"A4"},
        {17, 100, 0, u""},      // empty slot of a block
        {40, 100, 0, u""},      // block absent
    };
    for (const Case &c : cases) {
        // The largest bufferMax is 100, so index 100 is still inside the array for the check
        // behind the end.
        WCHAR buffer[101];
        for (WCHAR &w : buffer)
            w = u'#';
        SetLastError(0xdeadbeef);
        EXPECT_EQ(LoadStringW((HINSTANCE)module, c.id, buffer, c.bufferMax), c.answer) << c.id << "/" << c.bufferMax;
        EXPECT_EQ(std::u16string(buffer), std::u16string(c.text)) << c.id << "/" << c.bufferMax;
        EXPECT_EQ(buffer[c.bufferMax], u'#') << "nothing written past bufferMax";
    }
    const WCHAR *pointer = NULL;
    // The buffer argument is here the address of a pointer, which receives the place of the string
    // inside the module. Strings in a block carry a length and no NUL, so the text is read with
    // the returned 8.
    EXPECT_EQ(LoadStringW((HINSTANCE)module, 18, (LPWSTR)&pointer, 0), 8) << "bufferMax 0 hands out a pointer";
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(std::u16string(pointer, 8), u"Kassette");
    SetLastError(0xdeadbeef);
    EXPECT_EQ(LoadStringW((HINSTANCE)module, 16, NULL, 10), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    CHAR ansi[8];
    EXPECT_EQ(LoadStringA((HINSTANCE)module, 18, ansi, sizeof(ansi)), 7) << "cut to seven bytes and a NUL";
    EXPECT_STREQ(ansi, "Kassett");
    EXPECT_EQ(LoadStringA((HINSTANCE)module, 16, ansi, sizeof(ansi)), 5);
    EXPECT_STREQ(ansi, "Paper");
    FreeLibrary(module);
}

// Finding gives an entry handle, and size, load and lock all start from it. The two bitmaps with
// id 7 show how a language is picked.
TEST_F(ResModule, FindLoadLockAndSize)
{
    HMODULE module = LoadStrings();
    HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(7), RT_BITMAP);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(module, r), 3u) << "the neutral resource comes first";
    const BYTE *p = (const BYTE *)LockResource(LoadResource(module, r));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[2], 3);
    // An exact language match wins over the earlier neutral entry: two bytes, not three.
    r = FindResourceExW(module, RT_BITMAP, MAKEINTRESOURCEW(7), 0x0409);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(module, r), 2u);
    r = FindResourceExW(module, RT_BITMAP, MAKEINTRESOURCEW(7), 0x0407);
    ASSERT_NE(r, nullptr) << "another language falls back to the first";
    EXPECT_EQ(SizeofResource(module, r), 3u);
    // FALSE is what FreeResource answers on success.
    EXPECT_FALSE(FreeResource(LoadResource(module, r)));

    // The error tells how far the search came: bitmaps exist but not with id 8 or this name, while
    // no dialog exists at all.
    struct Miss {
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    } misses[] = {
        {MAKEINTRESOURCEW(8), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(7), RT_DIALOG, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {(LPCWSTR)u"NAMED", RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Miss &m : misses) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(FindResourceW(module, m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
    SetLastError(0xdeadbeef);
    EXPECT_EQ(SizeofResource(module, (HRSRC)(ULONG_PTR)0x1234), 0u) << "a handle that is no entry";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_DATA_NOT_FOUND);
    EXPECT_EQ(LoadResource(module, NULL), nullptr);
    FreeLibrary(module);
}

// A damaged file still loads, but its strings read as missing: the answer is 0 and the buffer
// becomes an empty string.
TEST_F(ResModule, DamagedOrForeignFilesHoldNoResources)
{
    Bytes good = ResourceFile({{6, 2, 0, StringBlock({u"Paper"})}});
    Bytes longCount = good;
    // Byte 6 belongs to the entry count in the header.
    longCount[6] = 50;  // fifty entries that the file does not hold
    Bytes pastEnd = good;
    pastEnd[8 + 12] = 0xFF;  // data size far past the end
    Bytes shortBlock = ResourceFile({{6, 2, 0, {5, 0, 'P', 0}}});  // "Paper" claimed, one character stored
    struct Case {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"not a resource file", {'M', 'Z', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"too short for the header", {'B', 'R', 'S'}},
        {"entry count past the end", longCount},
        {"data past the end", pastEnd},
        {"string longer than its block", shortBlock},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A new name for each case makes each load read its own file.
        std::string name = "bad" + std::to_string(n++) + ".dll";
        HMODULE module = Load(c.bytes, name.c_str());
        WCHAR buffer[16] = {u'#'};
        EXPECT_EQ(LoadStringW((HINSTANCE)module, 16, buffer, 16), 0) << c.what;
        EXPECT_EQ(buffer[0], 0) << c.what;
        FreeLibrary(module);
    }
    SetLastError(0xdeadbeef);
    // With no module given, the error is about missing resource data, not about a missing type or
    // name.
    EXPECT_EQ(FindResourceW(NULL, MAKEINTRESOURCEW(1), RT_STRING), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_DATA_NOT_FOUND);
}

} // namespace
