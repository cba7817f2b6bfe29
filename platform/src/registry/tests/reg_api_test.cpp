// The registry calls: Windows' buffer and error rules, names without case,
// enumeration order, deletion, access rights and the per-user hives.
#include "plt/registry.h"
#include "plt/root.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using brtest::W;

// The helpers check their own calls with EXPECT, which records a failure and carries on. A test
// therefore continues with a null handle when Create fails.
class RegApiTest : public brtest::RootFixture {
protected:
    // Creates a key below HKEY_CURRENT_USER and answers its handle.
    HKEY Create(const std::u16string &path, HKEY root = HKEY_CURRENT_USER)
    {
        // Starts as null, so a failed create returns a null handle and not an undefined one.
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    void SetBytes(HKEY key, const char16_t *name, DWORD type, const std::string &data)
    {
        // The size goes in as bytes, and a NUL is stored only if the caller put one into data.
        EXPECT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE *>(data.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    void SetDword(HKEY key, const char16_t *name, DWORD v)
    {
        EXPECT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), 4), ERROR_SUCCESS);
    }
    // Reads a value back whole: its type and bytes, or the error.
    LSTATUS Read(HKEY key, const char16_t *name, DWORD &type, std::string &data)
    {
        // The first call passes no buffer and learns the size, the second fetches the bytes. An
        // error in the first, such as a missing value, is returned with data untouched.
        DWORD size = 0;
        LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS)
            return rc;
        data.assign(size, '\0');
        rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(data.data()), &size);
        // Cut to the size the second call reported, so a wrong count shows up when the test
        // compares the bytes.
        data.resize(size);
        return rc;
    }
    std::vector<std::string> SubKeys(HKEY key)
    {
        std::vector<std::string> out;
        // Room for the longest key name allowed, 255 characters, and its NUL.
        WCHAR name[256];
        for (DWORD i = 0;; ++i) {
            // Set again on each round, because the call replaces it with the length of the name it
            // returned.
            DWORD n = 256;
            LSTATUS rc = RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            EXPECT_EQ(rc, ERROR_SUCCESS);
            // EXPECT does not stop the test, so without this break an unexpected error would
            // repeat for ever with rising indexes.
            if (rc != ERROR_SUCCESS)
                break;
            // The reported length leaves out the NUL, unlike the size passed in, which has to
            // include room for it.
            EXPECT_EQ(n, static_cast<DWORD>(std::u16string(name).size()));
            out.push_back(brtest::U8(name));
        }
        return out;
    }
    std::vector<std::string> Values(HKEY key)
    {
        std::vector<std::string> out;
        WCHAR name[256];
        // Walks by index until ERROR_NO_MORE_ITEMS and keeps the order of the calls, so the tests
        // can compare it with the order in which values were set.
        for (DWORD i = 0;; ++i) {
            DWORD n = 256;
            LSTATUS rc = RegEnumValueW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            EXPECT_EQ(rc, ERROR_SUCCESS);
            if (rc != ERROR_SUCCESS)
                break;
            out.push_back(brtest::U8(name));
        }
        return out;
    }
};

using Strings = std::vector<std::string>;

std::string Utf16Bytes(const std::u16string &s, bool withNul)
{
    // Copies the units as they lie in memory, two bytes each: "0.01" gives 8 bytes, or 10 with the
    // NUL.
    std::string out(reinterpret_cast<const char *>(s.data()), s.size() * 2);
    if (withNul)
        out.append(2, '\0');
    return out;
}

TEST_F(RegApiTest, CreateMakesEveryLevelAndReportsTheDisposition)
{
    HKEY key = nullptr;
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Veltran\\Printer"), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    // Differs from the creation in case and has a trailing backslash, and still must open the same
    // key rather than create a second one.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("SOFTWARE\\veltran\\PRINTER\\"), 0, nullptr, 0, KEY_READ,
                              nullptr, &key, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
    HKEY soft = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("software"), 0, KEY_READ, &soft), ERROR_SUCCESS);
    EXPECT_EQ(SubKeys(soft), Strings{"Veltran"});  // the spelling of the creation stays
    RegCloseKey(soft);
    // The count is zero only if each handle opened in the test was closed, the ones from both
    // create calls included.
    EXPECT_EQ(plt_RegOpenKeyCount(), 0u);
}

TEST_F(RegApiTest, PathAndNameRules)
{
    // Create and open have separate expectations: for a malformed path create answers
    // ERROR_BAD_PATHNAME, while open just finds nothing. The first row creates A\B, so the row
    // with the doubled backslash shows that an empty name is not skipped.
    struct Case {
        const char *what;
        std::u16string path;
        LSTATUS create, open;
    } cases[] = {
        {"trailing backslash allowed", u"A\\B\\", ERROR_SUCCESS, ERROR_SUCCESS},
        {"leading backslash refused", u"\\A", ERROR_BAD_PATHNAME, ERROR_FILE_NOT_FOUND},
        {"empty name inside refused", u"A\\\\B", ERROR_BAD_PATHNAME, ERROR_FILE_NOT_FOUND},
        {"255-character name allowed", std::u16string(255, u'k'), ERROR_SUCCESS, ERROR_SUCCESS},
        {"256-character name refused", std::u16string(256, u'k'), ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A non-null start value, so the null check below proves that a failing call clears the
        // handle.
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  c.create);
        if (c.create == ERROR_SUCCESS)
            RegCloseKey(key);
        else
            EXPECT_EQ(key, nullptr);
        // Set again because the create call above changed it; the open must clear it by itself.
        key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, c.path.c_str(), 0, KEY_READ, &key), c.open);
        if (c.open == ERROR_SUCCESS)
            RegCloseKey(key);
        else
            EXPECT_EQ(key, nullptr);
    }
    HKEY key = Create(u"Names");
    // One name exactly at the limit and one a single character longer, so a limit shifted by one
    // fails one of the two checks.
    std::u16string longest(PLT_REG_MAX_VALUE_NAME, u'v'), tooLong(PLT_REG_MAX_VALUE_NAME + 1, u'v');
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(key, longest.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE *>(&one), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, tooLong.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE *>(&one), 4),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegApiTest, ValuesComeBackByteForByteAfterARestart)
{
    // The rows cover the forms a hive file uses: quoted text, hex for an odd length or an unpaired
    // surrogate, a number for the full dword and qword, hex for the two-byte dword, and
    // "type(153)" for 0x99.
    struct Case {
        const char16_t *name;
        DWORD type;
        std::string data;
    } cases[] = {
        {u"SzWithNul", REG_SZ, Utf16Bytes(u"0.01", true)},
        {u"SzWithoutNul", REG_SZ, Utf16Bytes(u"0.01", false)},  // "Stamp Version" is 8 bytes
        {u"SzOddLength", REG_SZ, std::string("A\0B", 3)},
        {u"SzLoneSurrogate", REG_SZ, Utf16Bytes(std::u16string(1, char16_t(0xd800)) + u"x", true)},
        {u"Expand", REG_EXPAND_SZ, Utf16Bytes(u"%windir%\\x \"q\"\n", true)},
        {u"Multi", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"a\0b\0\0", 5), false)},
        {u"Binary", REG_BINARY, std::string("\x00\xff\x10\x0a\x0d", 5)},
        {u"Dword", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
        {u"DwordShort", REG_DWORD, std::string("\x01\x02", 2)},
        {u"Qword", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {u"None", REG_NONE, std::string()},
        {u"Unknown type", 0x99, std::string("\x01", 1)},
        {u"", REG_SZ, Utf16Bytes(u"[2026,12/19,03:11:00]", true)},  // the default value
        {u"Name \"quoted\" \\ back\ttab", REG_BINARY, std::string(768, '\x5a')},
        {u"日本語 \U0001F600", REG_SZ, Utf16Bytes(u"印刷", true)},
    };
    HKEY key = Create(u"Types");
    for (const Case &c : cases)
        SetBytes(key, c.name, c.type, c.data);
    RegCloseKey(key);
    // The first pass may be answered from memory. plt_ResetForTest at its end drops the cached
    // hives, so the second pass has to read the values from the file.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "after a restart" : "in the same process");
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("types"), 0, KEY_READ, &key), ERROR_SUCCESS);
        for (const Case &c : cases) {
            SCOPED_TRACE(brtest::U8(c.name));
            // Not a type used in the table, so a call that leaves it unset cannot pass by chance.
            DWORD type = 0xdead;
            std::string data;
            EXPECT_EQ(Read(key, c.name, type, data), ERROR_SUCCESS);
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(data, c.data);
        }
        RegCloseKey(key);
        plt_ResetForTest();
    }
}

TEST_F(RegApiTest, QueryFollowsTheSizeQueryProtocol)
{
    HKEY key = Create(u"Proto");
    SetBytes(key, u"Blob", REG_BINARY, "0123456789");
    // The stored value has 10 bytes; the rows try sizes just below, at and just above that.
    // sizeAfter is 10 in each row, as the call reports the needed size on success and on
    // ERROR_MORE_DATA alike.
    struct Case {
        const char *what;
        bool withBuffer;
        DWORD size;
        LSTATUS rc;
        DWORD sizeAfter;
        bool copied;
    } cases[] = {
        {"null data asks for the size", false, 0, ERROR_SUCCESS, 10, false},
        {"null data with a size given", false, 3, ERROR_SUCCESS, 10, false},
        {"exact size", true, 10, ERROR_SUCCESS, 10, true},
        {"one less", true, 9, ERROR_MORE_DATA, 10, false},
        {"one more", true, 11, ERROR_SUCCESS, 10, true},
        {"zero", true, 0, ERROR_MORE_DATA, 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        char buf[16];
        // Filled with a marker, so the test can see whether bytes were copied and whether the copy
        // went past the value.
        std::memset(buf, '#', sizeof buf);
        DWORD size = c.size, type = 0;
        // A marker value that must survive the call.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(RegQueryValueExW(key, TEXT("blob"), nullptr, &type, c.withBuffer ? reinterpret_cast<BYTE *>(buf) : nullptr,
                                   &size),
                  c.rc);
        EXPECT_EQ(GetLastError(), 0xdeadbeefu);  // registry calls answer by their result only
        EXPECT_EQ(size, c.sizeAfter);
        EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
        // Compares two truth values: the buffer must hold the data exactly when the row says so.
        // With too little room nothing complete may appear.
        EXPECT_EQ(std::string(buf, 10) == "0123456789", c.copied);
        // Byte 10 lies just behind the value and stays untouched, even in the row that offers 11
        // bytes.
        EXPECT_EQ(buf[10], '#');
    }
    BYTE buf[4];
    // A buffer without a size pointer is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExW(key, TEXT("Blob"), nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
    DWORD reserved = 0, size = 4;
    // The reserved argument must be null, even when it points to a zero.
    EXPECT_EQ(RegQueryValueExW(key, TEXT("Blob"), &reserved, nullptr, buf, &size), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key, TEXT("Missing"), nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A null name asks for the default value, which was not set on this key.
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Null data is an error only together with a size; the next check stores an empty value with
    // null and 0.
    EXPECT_EQ(RegSetValueExW(key, TEXT("X"), 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    EXPECT_EQ(RegSetValueExW(key, TEXT("Empty"), 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegApiTest, BadAndClosedHandles)
{
    HKEY key = Create(u"H");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    DWORD size = 0;
    HKEY out = nullptr;
    // Three kinds of bad handle: one already closed, null, and a number that was not given out.
    // Each must be refused alike, and closing twice must not succeed.
    for (HKEY bad : {key, static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(0x1234)}) {
        EXPECT_EQ(RegQueryValueExW(bad, TEXT("x"), nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegSetValueExW(bad, TEXT("x"), 0, REG_NONE, nullptr, 0), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegOpenKeyExW(bad, TEXT("x"), 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegFlushKey(bad), ERROR_INVALID_HANDLE);
    }
    // A predefined key may be closed with success, and the flush of another one works without
    // opening it first.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("H"), 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegApiTest, NamesMatchWithoutCaseAndKeepTheirSpelling)
{
    // Four writes make two values: the second spelling finds the first value, replaces its data
    // and leaves the stored name alone. The second pair checks the same beyond ASCII.
    HKEY key = Create(u"Case");
    SetDword(key, u"Name", 1);
    SetDword(key, u"NAME", 2);
    SetDword(key, u"Ärger", 3);
    SetDword(key, u"äRGER", 4);
    EXPECT_EQ(Values(key), (Strings{"Name", "Ärger"}));
    DWORD type, v = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(key, TEXT("name"), nullptr, &type, reinterpret_cast<BYTE *>(&v), &size), ERROR_SUCCESS);
    // The data of the later write, reached through a third spelling.
    EXPECT_EQ(v, 2u);
    EXPECT_EQ(RegQueryValueExW(key, TEXT("ÄRGER"), nullptr, &type, reinterpret_cast<BYTE *>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 4u);
    RegCloseKey(key);
}

TEST_F(RegApiTest, EnumerationOrder)
{
    HKEY key = Create(u"Order");
    // Created out of order on purpose, so the sorted result cannot come from the order of
    // creation.
    for (const char16_t *name : {u"b", u"_x", u"C", u"a", u"B2"})
        RegCloseKey(Create(name, key));
    // Sub-keys sort by their upper-case form: '_' comes after the letters.
    EXPECT_EQ(SubKeys(key), (Strings{"a", "b", "B2", "C", "_x"}));
    for (const char16_t *name : {u"z", u"m", u"a"})
        SetDword(key, name, 1);
    SetDword(key, u"M", 2);  // a new value for an old name keeps its place
    EXPECT_EQ(Values(key), (Strings{"z", "m", "a"}));
    // Deleting and setting again moves "z" to the end, whereas replacing the data of "m" above
    // left it in place.
    EXPECT_EQ(RegDeleteValueW(key, TEXT("Z")), ERROR_SUCCESS);
    SetDword(key, u"z", 3);
    EXPECT_EQ(Values(key), (Strings{"m", "a", "z"}));
    EXPECT_EQ(RegDeleteValueW(key, TEXT("Z")), ERROR_SUCCESS);
    // The first delete removed the value, so the same call now finds nothing.
    EXPECT_EQ(RegDeleteValueW(key, TEXT("Z")), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegApiTest, EnumerationBuffers)
{
    HKEY key = Create(u"Enum");
    RegCloseKey(Create(u"Four", key));
    SetBytes(key, u"Val", REG_BINARY, "12345");
    // "Four" needs 5 characters with its NUL: 5 and 6 succeed, while 4 and 0 answer
    // ERROR_MORE_DATA.
    struct Case {
        DWORD size;
        LSTATUS rc;
    } names[] = {{5, ERROR_SUCCESS}, {4, ERROR_MORE_DATA}, {6, ERROR_SUCCESS}, {0, ERROR_MORE_DATA}};
    for (const Case &c : names) {
        SCOPED_TRACE(c.size);
        WCHAR buf[8];
        DWORD n = c.size;
        EXPECT_EQ(RegEnumKeyExW(key, 0, buf, &n, nullptr, nullptr, nullptr, nullptr), c.rc);
        if (c.rc == ERROR_SUCCESS) {
            EXPECT_EQ(n, 4u);
        }
        // The older call takes the size by value and gives no length back, so its result alone is
        // checked.
        EXPECT_EQ(RegEnumKeyW(key, 0, buf, c.size), c.rc);
        // "Val" needs 4 with its NUL, so the sizes become 4, 3, 5 and 0 and the expected results
        // stay the same. Zero is kept, as taking 1 from it would wrap to a huge size.
        n = c.size - (c.size ? 1 : 0);  // "Val" is one shorter than "Four"
        DWORD size = 0;
        // No data buffer is passed, so size only reports the 5 bytes of the value.
        EXPECT_EQ(RegEnumValueW(key, 0, buf, &n, nullptr, nullptr, nullptr, &size), c.rc);
        if (c.rc == ERROR_SUCCESS) {
            EXPECT_EQ(n, 3u);
            EXPECT_EQ(size, 5u);
        }
    }
    WCHAR name[8];
    DWORD n = 8, type = 0, size = 4;
    BYTE data[8];
    // The name fits but the data does not: 4 bytes are offered for 5. The type and the needed size
    // are still given.
    EXPECT_EQ(RegEnumValueW(key, 0, name, &n, nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // Room for the name is restored, so the calls below can fail by their index and not by a short
    // buffer.
    n = 8;
    EXPECT_EQ(RegEnumKeyExW(key, 1, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumValueW(key, 1, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKeyExW(key, 0, nullptr, &n, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);

    // Starts at 9, which none of the expected results equals, so an output left unwritten is
    // noticed.
    DWORD subs = 9, maxSub = 9, values = 9, maxName = 9, maxData = 9;
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subs, &maxSub, nullptr, &values, &maxName, &maxData,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subs, 1u);
    // Longest names are counted in characters without the NUL: 4 for "Four", 3 for "Val".
    EXPECT_EQ(maxSub, 4u);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(maxName, 3u);
    EXPECT_EQ(maxData, 5u);
    RegCloseKey(key);
}

TEST_F(RegApiTest, DeleteRules)
{
    HKEY top = Create(u"Del");
    // Creates "Parent" on the way, which gives the next check a key that has a sub-key.
    HKEY leaf = Create(u"Parent\\Leaf", top);
    SetDword(leaf, u"v", 1);
    EXPECT_EQ(RegDeleteKeyW(top, TEXT("Parent")), ERROR_ACCESS_DENIED);  // it has a sub-key
    EXPECT_EQ(RegDeleteKeyW(top, TEXT("Missing")), ERROR_FILE_NOT_FOUND);
    // A null name is refused here, while RegDeleteTreeW below takes it to mean the key itself.
    EXPECT_EQ(RegDeleteKeyW(top, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyW(top, TEXT("parent\\LEAF")), ERROR_SUCCESS);  // values go with it
    // A handle outlives its key: every call but closing answers ERROR_KEY_DELETED.
    DWORD size = 0, n = 8;
    WCHAR name[8];
    HKEY out = nullptr;
    // leaf still refers to the deleted key. The answer is ERROR_KEY_DELETED, not
    // ERROR_INVALID_HANDLE, because the handle itself is still open.
    EXPECT_EQ(RegQueryValueExW(leaf, TEXT("v"), nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueExW(leaf, TEXT("v"), 0, REG_NONE, nullptr, 0), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExW(leaf, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyExW(leaf, TEXT("x"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
              ERROR_KEY_DELETED);
    // A new key of the same name is another key.
    RegCloseKey(Create(u"Del\\Parent\\Leaf"));
    // Matching by path would find the new key here. reg_AddSubKey gives the new record an id of
    // its own, so the two can be told apart.
    EXPECT_EQ(RegQueryValueExW(leaf, TEXT("v"), nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    // Closing still works after the deletion, and the count at the end of the test depends on it.
    EXPECT_EQ(RegCloseKey(leaf), ERROR_SUCCESS);

    HKEY deep = Create(u"Tree\\A\\B\\C");
    SetDword(deep, u"x", 1);
    RegCloseKey(deep);
    HKEY tree = Create(u"Tree");
    SetDword(tree, u"kept", 1);
    // Removes A with B and C below it in one call, where RegDeleteKeyW would refuse because of the
    // sub-keys.
    EXPECT_EQ(RegDeleteTreeW(tree, TEXT("A")), ERROR_SUCCESS);
    EXPECT_EQ(SubKeys(tree), Strings{});
    // Gives the key a sub-key again besides the value "kept", so the call with null has both kinds
    // to remove.
    RegCloseKey(Create(u"B", tree));
    EXPECT_EQ(RegDeleteTreeW(tree, nullptr), ERROR_SUCCESS);  // empties the key itself
    EXPECT_EQ(SubKeys(tree), Strings{});
    EXPECT_EQ(Values(tree), Strings{});
    // The handle to the emptied key still works; A is simply no longer there.
    EXPECT_EQ(RegDeleteTreeW(tree, TEXT("A")), ERROR_FILE_NOT_FOUND);
    RegCloseKey(tree);
    RegCloseKey(top);
    EXPECT_EQ(plt_RegOpenKeyCount(), 0u);
}

TEST_F(RegApiTest, LocalMachineIsWritableOnlyForAdministrators)
{
    // As administrator: the machine key can be written.
    HKEY soft = Create(u"SOFTWARE", HKEY_LOCAL_MACHINE);
    SetDword(soft, u"WriteCheck", 1);
    EXPECT_EQ(RegDeleteValueW(soft, TEXT("WriteCheck")), ERROR_SUCCESS);
    // Prepared while writing is allowed, for the checks below that delete and open it without
    // administrator rights.
    RegCloseKey(Create(u"SOFTWARE\\Old", HKEY_LOCAL_MACHINE));
    RegCloseKey(soft);

    // From here on the calls run without administrator rights, against the keys made above.
    ASSERT_TRUE(plt_SetSetting("admin", "0"));
    HKEY key = nullptr;
    DWORD one = 1;
    const BYTE *data = reinterpret_cast<const BYTE *>(&one);
    // Rights that include writing fail at the open itself. MAXIMUM_ALLOWED succeeds but must yield
    // a handle that cannot write, which the loop checks.
    struct Case {
        const char *what;
        REGSAM sam;
        LSTATUS open;
    } opens[] = {
        {"read", KEY_READ, ERROR_SUCCESS},
        {"query only", KEY_QUERY_VALUE, ERROR_SUCCESS},
        {"write", KEY_WRITE, ERROR_ACCESS_DENIED},
        {"all", KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
        {"set value", KEY_SET_VALUE, ERROR_ACCESS_DENIED},
        {"generic write", GENERIC_WRITE, ERROR_ACCESS_DENIED},
        {"maximum allowed gives read", MAXIMUM_ALLOWED, ERROR_SUCCESS},
    };
    for (const Case &c : opens) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software"), 0, c.sam, &key), c.open);
        if (c.open == ERROR_SUCCESS) {
            // A handle that opened must still refuse to write, so the protection does not end with
            // the open call.
            EXPECT_EQ(RegSetValueExW(key, TEXT("WriteCheck"), 0, REG_DWORD, data, 4), ERROR_ACCESS_DENIED);
            RegCloseKey(key);
        }
    }
    // The predefined handle needs no open call, so the rights have to be checked on the write as
    // well.
    EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, TEXT("WriteCheck"), 0, REG_DWORD, data, 4), ERROR_ACCESS_DENIED);
    // KEY_READ is all that is asked for, yet the call would have to add a key below the machine
    // key, and that is what is refused.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\New"), 0, nullptr, 0, KEY_READ, nullptr, &key,
                              nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, TEXT("Software\\New"), &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("Software\\Old")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, TEXT("Software")), ERROR_ACCESS_DENIED);
    // An existing key opens for reading through the create calls.
    EXPECT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, TEXT("Software\\Old"), &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // The user's own hive stays writable, and a system service writes anywhere.
    RegCloseKey(Create(u"Software\\Mine"));
    // "Spooler" does not exist yet, so success here means the system call created it although the
    // admin setting is "0".
    ASSERT_EQ(plt_RegOpenSystemKey(HKEY_LOCAL_MACHINE, TEXT("Software\\Spooler"), true, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, TEXT("v"), 0, REG_DWORD, data, 4), ERROR_SUCCESS);
    RegCloseKey(key);
    // The dump shows "SOFTWARE" although the path above said "Software", because a key keeps the
    // spelling of its creation.
    EXPECT_NE(plt_DumpRegistry("HKLM").find("[SOFTWARE\\Spooler]\n\"v\"=dword:0x00000001\n"), std::string::npos);
    // The administrator's value was deleted at the start, so finding the name would mean that a
    // refused write reached the hive after all.
    EXPECT_EQ(plt_DumpRegistry("HKLM").find("WriteCheck"), std::string::npos);
}

TEST_F(RegApiTest, HandleRightsLimitTheCalls)
{
    // Gives "Rights" a sub-key, so the enumeration below has something to return and fails because
    // of the handle's rights.
    RegCloseKey(Create(u"Rights\\Sub"));
    HKEY key = nullptr;
    DWORD size = 0, n = 8;
    WCHAR name[8];
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Rights"), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, TEXT("v"), 0, REG_NONE, nullptr, 0), ERROR_ACCESS_DENIED);
    // No value "v" exists yet, and the answer is still ERROR_ACCESS_DENIED: the handle's rights
    // are checked before the name is looked up.
    EXPECT_EQ(RegDeleteValueW(key, TEXT("v")), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    // The opposite case: the right to set values brings neither reading nor enumerating with it.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Rights"), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, TEXT("v"), 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
    // The value was just written through this handle, so the refusal cannot come from a missing
    // value.
    EXPECT_EQ(RegQueryValueExW(key, TEXT("v"), nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(RegApiTest, CurrentUserIsTheRootsUser)
{
    HKEY key = Create(u"Software\\Per");
    SetDword(key, u"alice", 1);
    RegCloseKey(key);
    // Switches the user within the running process; HKEY_CURRENT_USER must follow at once, without
    // a reset.
    ASSERT_TRUE(plt_SetSetting("user", "bob"));
    // The key exists for the first user alone, so the second must not find it.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Per"), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    key = Create(u"Software\\Per");
    SetDword(key, u"bob", 1);
    RegCloseKey(key);
    ASSERT_TRUE(plt_SetSetting("user", "alice"));
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Per"), 0, KEY_READ, &key), ERROR_SUCCESS);
    // Shows that the second user's write to the same path went into another hive.
    EXPECT_EQ(Values(key), Strings{"alice"});
    RegCloseKey(key);
    EXPECT_NE(plt_RegistryHivePath("HKU\\alice"), plt_RegistryHivePath("HKU\\bob"));
    // The user setting is back at "alice" here, so both names must lead to the same file.
    EXPECT_EQ(plt_RegistryHivePath("HKCU"), plt_RegistryHivePath("HKU\\alice"));
    // Another user's hive can be dumped by its full name while "alice" is the current user.
    EXPECT_NE(plt_DumpRegistry("HKU\\bob").find("\"bob\"=dword:0x00000001"), std::string::npos);
}

TEST_F(RegApiTest, ClassesRootIsTheMachinesClassesKey)
{
    HKEY key = nullptr;
    // A narrow string, because it goes to the ANSI calls as it is and through W for the wide one.
    const char *clsid = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, clsid, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, W(clsid).c_str(), &key), ERROR_SUCCESS);
    // The size passed is 0, yet the whole string has to be stored; the length check below would
    // show a value cut short.
    ASSERT_EQ(RegSetValueW(key, nullptr, REG_SZ, TEXT("C:\\Windows\\System32\\hhctrl.ocx"), 0), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, clsid, 0, KEY_READ, &key), ERROR_SUCCESS);
    char path[261];
    DWORD size = 260, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(path), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The path has 30 characters and its NUL makes 31. The ANSI call counts bytes of the converted
    // text, not the 62 bytes of the UTF-16 form.
    EXPECT_EQ(size, 31u);
    EXPECT_STREQ(path, "C:\\Windows\\System32\\hhctrl.ocx");
    // One byte short, which leaves no room for the NUL. The call must refuse and name the full 31
    // bytes.
    size = 30;
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(path), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 31u);
    RegCloseKey(key);
    // Finds the key just created through the machine key's path, so both names lead to the same
    // place.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Classes\\CLSID"), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegApiTest, WorkFileListWithTheOlderCalls)
{
    // One sub-key a file, the path's '\' written as '/', the default value the time.
    const char16_t *base = u"Software\\Veltran\\VT QVD Printer Driver\\TempFile\\";
    // With forward slashes the file's path is one key name; backslashes would split it into
    // several levels.
    std::u16string entry = std::u16string(base) + u"C:/Windows/Temp/VTP1.tmp";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, entry.c_str(), &key), ERROR_SUCCESS);
    const char16_t *stamp = u"[2026,12/19,03:11:00]";
    // The stamp has 21 characters; with the NUL that is 22 units, or 44 bytes.
    EXPECT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(stamp), 44), ERROR_SUCCESS);
    RegCloseKey(key);
    // base ends in a backslash, which the open call accepts.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, base, 0, KEY_READ, &key), ERROR_SUCCESS);
    WCHAR name[260];
    ASSERT_EQ(RegEnumKeyW(key, 0, name, 260), ERROR_SUCCESS);
    EXPECT_EQ(brtest::U8(name), "C:/Windows/Temp/VTP1.tmp");
    WCHAR text[40];
    // Counted in bytes, not characters: 80 for this buffer. The call replaces it with the 44 bytes
    // it used, the NUL included.
    LONG size = sizeof text;
    EXPECT_EQ(RegQueryValueW(key, name, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 44);
    EXPECT_EQ(brtest::U8(text), "[2026,12/19,03:11:00]");
    // Deletes by the full path from the predefined key while the parent's handle stays open. The
    // enumeration below must see the change through that older handle.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, entry.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumKeyW(key, 0, name, 260), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
    // The old calls give back a predefined key itself for an empty path.
    EXPECT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, nullptr, &key), ERROR_SUCCESS);
    // The same handle value comes back, not a new one that would need closing.
    EXPECT_EQ(key, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, TEXT(""), &key), ERROR_SUCCESS);
    EXPECT_EQ(key, HKEY_CURRENT_USER);
}

} // namespace
