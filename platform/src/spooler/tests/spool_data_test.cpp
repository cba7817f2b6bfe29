// Printer data: values of any type under keys, the size protocols, access
// rights, enumeration, injected write failures and persistence.
#include "windows.h"
#include "winspool.h"

#include "plt/root.h"
#include "plt/spooler.h"
#include "root_fixture.h"
#include "utf16.h"

#include <cstring>
#include <vector>

namespace {

using brtest::W;

// Runs the printer-data calls through two handles on one test printer: admin_, opened with full
// access, and use_, opened for use only. Set and SetEx write through admin_, while Get takes
// whichever handle it is given, so a read through use_ also shows that both handles see the same
// values and that reading needs no administer right. SetUp must add the printer before Open can
// find it by name, and TearDown closes both handles before it counts the open ones. Tests that
// call plt_ResetForTest go on using the handles they already have.
class SpoolDataTest : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(plt_InitSpooler());
        ASSERT_TRUE(plt_AddTestPrinter(name_, W("brenna test"), W("test.ddd")));
        admin_ = Open(PRINTER_ALL_ACCESS);
        use_ = Open(PRINTER_ACCESS_USE);
    }
    void TearDown() override
    {
        ClosePrinter(admin_);
        ClosePrinter(use_);
        // A test that opens a further handle and forgets to close it fails here.
        EXPECT_EQ(plt_OpenPrinterCount(), 0u);
        RootFixture::TearDown();
    }
    HANDLE Open(DWORD access)
    {
        PRINTER_DEFAULTSW d{nullptr, nullptr, access};
        HANDLE h = nullptr;
        // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function that
        // returns void. On failure the caller gets whatever OpenPrinterW left in h, which starts
        // as null.
        EXPECT_TRUE(OpenPrinterW(name_.data(), &h, &d));
        return h;
    }
    DWORD Set(const char *name, DWORD type, const std::string &bytes)
    {
        // SetPrinterDataW takes a non-const name, so the text needs a writable copy; the Ex call
        // in SetEx takes const names and gets by with c_str().
        std::u16string n = W(name);
        return SetPrinterDataW(admin_, n.data(), type, reinterpret_cast<LPBYTE>(const_cast<char *>(bytes.data())),
                               static_cast<DWORD>(bytes.size()));
    }
    DWORD SetEx(const char *key, const char *name, const std::string &bytes, DWORD type = REG_BINARY)
    {
        std::u16string k = W(key), n = W(name);
        return SetPrinterDataExW(admin_, k.c_str(), n.c_str(), type,
                                 reinterpret_cast<LPBYTE>(const_cast<char *>(bytes.data())),
                                 static_cast<DWORD>(bytes.size()));
    }
    // The value's bytes through GetPrinterDataW, or the error code as text.
    std::string Get(HANDLE h, const char *name, DWORD *type = nullptr)
    {
        std::u16string n = W(name);
        DWORD needed = 0;
        // The first call passes no buffer and only learns the size. An empty value may answer
        // ERROR_SUCCESS at once because it needs no room, so both codes lead on to the real read.
        DWORD rc = GetPrinterDataW(h, n.data(), type, nullptr, 0, &needed);
        if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS)
            return "error " + std::to_string(rc);
        // For an empty value out.data() is still a valid pointer, so the second call gets a
        // non-null buffer of size 0.
        std::string out(needed, '\0');
        rc = GetPrinterDataW(h, n.data(), type, reinterpret_cast<LPBYTE>(out.data()), needed, &needed);
        return rc == ERROR_SUCCESS ? out : "error " + std::to_string(rc);
    }

    std::u16string name_ = W("Data Printer");
    HANDLE admin_ = nullptr, use_ = nullptr;
};

TEST_F(SpoolDataTest, ValuesKeepTypeAndBytes)
{
    struct Case {
        const char *name;
        DWORD type;
        std::string bytes;
    };
    // Bytes with embedded zeros are built with an explicit length, because a plain literal would
    // end at its first zero: "a\0b\0\0\0" would shrink from 6 bytes to 1.
    const Case cases[] = {
        {"PrinterDataSize", REG_DWORD, std::string("\x8c\x11\0\0", 4)},
        {"PrinterData1", REG_BINARY, std::string(768, '\x5a')},
        {"Empty", REG_BINARY, std::string()},
        {"Text", REG_SZ, std::string("a\0b\0\0\0", 6)},
        {"Nul bytes", REG_NONE, std::string("\0\0\0", 3)},
    };
    for (const Case &c : cases)
        ASSERT_EQ(Set(c.name, c.type, c.bytes), static_cast<DWORD>(ERROR_SUCCESS)) << c.name;
    // All writes lie before the reset and all reads after it, so the values have to outlast the
    // spooler's state in memory.
    plt_ResetForTest();
    for (const Case &c : cases) {
        // The odd start value proves that the call stores the type. REG_NONE is 0, so starting
        // from 0 would let its case pass without anything being written.
        DWORD type = 0xdeadbeef;
        EXPECT_EQ(Get(use_, c.name, &type), c.bytes) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
    EXPECT_EQ(Get(use_, "printerdata1"), cases[1].bytes);  // names match without case
    EXPECT_EQ(Get(use_, "Missing"), "error 2");
}

TEST_F(SpoolDataTest, GetFollowsTheSizeProtocol)
{
    ASSERT_EQ(Set("V", REG_BINARY, "12345678"), 0u);
    std::u16string n = W("V");
    struct Case {
        DWORD size;
        bool nullBuffer;
        DWORD rc;
    };
    // The sizes bracket the 8-byte value: nothing, one byte short, exact and one byte over.
    const Case cases[] = {
        {0, true, ERROR_MORE_DATA}, {7, false, ERROR_MORE_DATA}, {8, false, ERROR_SUCCESS}, {9, false, ERROR_SUCCESS},
    };
    for (const Case &c : cases) {
        BYTE buf[16];
        std::memset(buf, 0xcc, sizeof buf);
        DWORD needed = 0;
        EXPECT_EQ(GetPrinterDataW(use_, n.data(), nullptr, c.nullBuffer ? nullptr : buf, c.size, &needed), c.rc)
            << c.size;
        // The size reported is that of the value, not of the buffer: still 8 when 9 bytes are
        // offered.
        EXPECT_EQ(needed, 8u);
        // After a success, byte 8 is the first one past the value and must keep its fill. After a
        // refusal byte 0 is checked instead, so a 7-byte buffer must not receive a partial copy.
        EXPECT_EQ(buf[c.rc == ERROR_SUCCESS ? 8 : 0], 0xcc) << "wrote beyond what was allowed";
    }
}

TEST_F(SpoolDataTest, ChangesNeedAdministerAccess)
{
    std::u16string n = W("Permission"), k = W("DsDriver");
    DWORD one = 1;
    EXPECT_EQ(SetPrinterDataW(use_, n.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SetPrinterDataExW(use_, k.c_str(), n.c_str(), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The value has to exist before the refused delete below, so that the read after it can show
    // that the refusal left it in place.
    ASSERT_EQ(SetPrinterDataW(admin_, n.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4), 0u);
    EXPECT_EQ(DeletePrinterDataW(use_, n.data()), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(DeletePrinterKeyW(use_, k.c_str()), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Get(use_, "Permission"), std::string("\1\0\0\0", 4));
    EXPECT_EQ(DeletePrinterDataW(admin_, n.data()), 0u);
    // Deleting is not idempotent: the second call reports that the value is gone.
    EXPECT_EQ(DeletePrinterDataW(admin_, n.data()), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SpoolDataTest, KeysHoldTheirOwnValuesAndEnumerate)
{
    ASSERT_EQ(SetEx("DsDriver", "printDuplexSupported", "\1"), 0u);
    // The subkey is written before its parent holds any value, and "Alpha\\Beta\\Gamma" below asks
    // for three levels in one call, so a write has to create the levels it passes through.
    ASSERT_EQ(SetEx("PrinterDriverData\\Sub", "inner", "x"), 0u);
    ASSERT_EQ(SetEx("PrinterDriverData", "outer", "y"), 0u);
    ASSERT_EQ(SetEx("Alpha\\Beta\\Gamma", "deep", "z"), 0u);
    EXPECT_EQ(Get(use_, "outer"), "y");   // GetPrinterDataW reads "PrinterDriverData"
    // A value in a subkey does not show through the parent key.
    EXPECT_EQ(Get(use_, "inner"), "error 2");

    // Lists the direct subkeys of a key as "name;name;", or gives the error as text. Each return
    // has to be a std::string for the lambda's return type to be deduced, hence the explicit
    // conversion in the middle one.
    auto keys = [&](const char *parent) {
        std::u16string p = W(parent);
        DWORD needed = 0;
        // A key without subkeys is expected to answer ERROR_MORE_DATA too, since even an empty
        // list needs room for its terminator. That is how "Alpha\\Beta\\Gamma" gives "" while
        // "Nowhere" gives an error.
        DWORD rc = EnumPrinterKeyW(use_, p.c_str(), nullptr, 0, &needed);
        if (rc != ERROR_MORE_DATA)
            return "error " + std::to_string(rc);
        // The size comes in bytes and a WCHAR takes two, so the element count is half of it.
        std::vector<WCHAR> buf(needed / 2);
        // One byte too few must be refused, although the buffer itself is large enough.
        rc = EnumPrinterKeyW(use_, p.c_str(), buf.data(), needed - 1, &needed);
        if (rc != ERROR_MORE_DATA)
            return std::string("short buffer accepted");
        rc = EnumPrinterKeyW(use_, p.c_str(), buf.data(), needed, &needed);
        std::string out;
        // The names follow one another, each with its own terminator, and an empty name ends the
        // list. The step is therefore the length plus one.
        for (const WCHAR *s = buf.data(); *s; s += std::char_traits<char16_t>::length(s) + 1)
            out += brtest::U8(s) + ";";
        return out;
    };
    // The names come back sorted, not in the order written, which began with DsDriver. Deeper
    // levels such as Beta are left out.
    EXPECT_EQ(keys(""), "Alpha;DsDriver;PrinterDriverData;");
    // Key names match without case, as value names do.
    EXPECT_EQ(keys("printerdriverdata"), "Sub;");
    EXPECT_EQ(keys("Alpha"), "Beta;");
    EXPECT_EQ(keys("Alpha\\Beta\\Gamma"), "");
    EXPECT_EQ(keys("Nowhere"), "error 2");

    std::u16string alpha = W("Alpha");
    // Deleting a key takes its whole subtree along, which the read of "deep" at the end confirms.
    EXPECT_EQ(DeletePrinterKeyW(admin_, alpha.c_str()), 0u);
    EXPECT_EQ(keys(""), "DsDriver;PrinterDriverData;");
    std::u16string deep = W("Alpha\\Beta\\Gamma"), dn = W("deep");
    DWORD needed = 0;
    EXPECT_EQ(GetPrinterDataExW(use_, deep.c_str(), dn.c_str(), nullptr, nullptr, 0, &needed),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SpoolDataTest, BadKeyNamesAreRefused)
{
    // Each of these has an empty part somewhere: the whole name, before the first bar, after the
    // last one or between two.
    for (const char *key : {"", "\\Lead", "Trail\\", "Two\\\\Bars"}) {
        std::u16string k = W(key), n = W("v");
        BYTE b = 1;
        EXPECT_EQ(SetPrinterDataExW(admin_, k.c_str(), n.c_str(), REG_BINARY, &b, 1),
                  static_cast<DWORD>(ERROR_INVALID_PARAMETER))
            << key;
    }
    DWORD needed = 0;
    std::u16string n = W("v");
    EXPECT_EQ(GetPrinterDataExW(use_, nullptr, n.c_str(), nullptr, nullptr, 0, &needed),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Null is refused here although an empty string is valid for this call and means the top
    // level.
    EXPECT_EQ(EnumPrinterKeyW(use_, nullptr, nullptr, 0, &needed), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SpoolDataTest, EnumPrinterDataExPacksRecordsNamesAndData)
{
    ASSERT_EQ(SetEx("K", "first", "abc", REG_BINARY), 0u);
    ASSERT_EQ(SetEx("K", "second", std::string("\7\0\0\0", 4), REG_DWORD), 0u);
    ASSERT_EQ(SetEx("K", "empty", ""), 0u);
    std::u16string k = W("K");
    // count starts at 9 so that the 0 expected below must have been written by the sizing call.
    DWORD needed = 0, count = 9;
    EXPECT_EQ(EnumPrinterDataExW(use_, k.c_str(), nullptr, 0, &needed, &count), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(count, 0u);
    // The extra byte is a guard: it must keep its fill after a call that uses exactly the size
    // asked for.
    std::vector<BYTE> buf(needed + 1, 0xcc);
    EXPECT_EQ(EnumPrinterDataExW(use_, k.c_str(), buf.data(), needed - 1, &needed, &count),
              static_cast<DWORD>(ERROR_MORE_DATA));
    ASSERT_EQ(EnumPrinterDataExW(use_, k.c_str(), buf.data(), needed, &needed, &count), 0u);
    EXPECT_EQ(buf[needed], 0xcc);
    ASSERT_EQ(count, 3u);
    // The records stand at the front of buf and their name and data pointers lead into the same
    // buffer, so buf has to outlive v.
    auto *v = reinterpret_cast<PRINTER_ENUM_VALUESW *>(buf.data());
    EXPECT_EQ(std::u16string(v[0].pValueName), W("first"));  // creation order
    // The name size is in bytes and includes the terminator: five letters and a zero make 6 units,
    // or 12 bytes.
    EXPECT_EQ(v[0].cbValueName, 12u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(v[0].pData), v[0].cbData), "abc");
    EXPECT_EQ(v[1].dwType, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(v[1].cbData, 4u);
    EXPECT_EQ(std::u16string(v[2].pValueName), W("empty"));
    EXPECT_EQ(v[2].cbData, 0u);
    std::u16string missing = W("Missing");
    // An unknown key is reported as such even in a sizing call, rather than as a need for more
    // room.
    EXPECT_EQ(EnumPrinterDataExW(use_, missing.c_str(), nullptr, 0, &needed, &count),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SpoolDataTest, EnumPrinterDataHasTheTwoSizeProtocols)
{
    std::u16string idle;
    DWORD nameBytes = 0, dataBytes = 0, type = 0;
    // With no values at all, even a sizing call ends the enumeration.
    EXPECT_EQ(EnumPrinterDataW(use_, 0, nullptr, 0, &nameBytes, &type, nullptr, 0, &dataBytes),
              static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    ASSERT_EQ(Set("a", REG_BINARY, std::string(40, 'x')), 0u);
    ASSERT_EQ(Set("longer name", REG_DWORD, "1234"), 0u);

    // Sizing call: the largest name and the largest data, whatever the index.
    EXPECT_EQ(EnumPrinterDataW(use_, 5, nullptr, 0, &nameBytes, &type, nullptr, 0, &dataBytes), 0u);
    // The two maxima come from different values: "longer name" has 11 letters and a terminator, 24
    // bytes, while the 40 bytes of data belong to "a".
    EXPECT_EQ(nameBytes, 24u);
    EXPECT_EQ(dataBytes, 40u);

    WCHAR name[32];
    BYTE data[64];
    // The name size counts bytes, not characters, so 23 is one short of the 24 needed even though
    // the array is larger.
    EXPECT_EQ(EnumPrinterDataW(use_, 1, name, 23, &nameBytes, &type, data, 64, &dataBytes),
              static_cast<DWORD>(ERROR_MORE_DATA));
    // With buffers passed, the sizes describe the value at the index, so the data size is now 4
    // and not the maximum of 40.
    EXPECT_EQ(nameBytes, 24u);
    EXPECT_EQ(dataBytes, 4u);
    // Now the name fits and the data is one byte short; either one alone is enough to refuse the
    // call.
    EXPECT_EQ(EnumPrinterDataW(use_, 1, name, 24, &nameBytes, &type, data, 3, &dataBytes),
              static_cast<DWORD>(ERROR_MORE_DATA));
    ASSERT_EQ(EnumPrinterDataW(use_, 1, name, 24, &nameBytes, &type, data, 4, &dataBytes), 0u);
    EXPECT_EQ(std::u16string(name), W("longer name"));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(std::memcmp(data, "1234", 4), 0);
    // Index 2 is past the last value and ends the loop of a caller, whereas the sizing call above
    // succeeded even with index 5.
    EXPECT_EQ(EnumPrinterDataW(use_, 2, name, 64, &nameBytes, &type, data, 64, &dataBytes),
              static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
}

TEST_F(SpoolDataTest, InjectedWriteFailureChangesNothing)
{
    ASSERT_EQ(Set("Chunk1", REG_BINARY, "old"), 0u);
    // The count starts at the next write: "new1" is the first and passes, "new2" is the second and
    // fails, and "new3" passes again.
    plt_FailPrinterDataWrite(2, ERROR_DISK_FULL);
    EXPECT_EQ(Set("Chunk1", REG_BINARY, "new1"), 0u);
    EXPECT_EQ(Set("Chunk2", REG_BINARY, "new2"), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(Set("Chunk3", REG_BINARY, "new3"), 0u);  // only the count-th fails
    EXPECT_EQ(Get(use_, "Chunk1"), "new1");
    // The failed write must not leave an empty or partial value behind.
    EXPECT_EQ(Get(use_, "Chunk2"), "error 2");
    EXPECT_EQ(Get(use_, "Chunk3"), "new3");

    // Armed for the very next write, so the Set after the reset would fail if the injection were
    // still in force.
    plt_FailPrinterDataWrite(1, ERROR_ACCESS_DENIED);
    plt_ResetForTest();  // ends the injection
    EXPECT_EQ(Set("Chunk4", REG_BINARY, "4"), 0u);
}

TEST_F(SpoolDataTest, DamagedStoreLinesAreSkipped)
{
    ASSERT_EQ(Set("Good", REG_BINARY, "ok"), 0u);
    std::string path = RootPath("printers/Data Printer/data.conf");
    std::string text;
    ASSERT_TRUE(plt_ReadFile(path, text));
    // Each line is malformed in its own way: three digits after the colon, no type before it, no
    // equals sign, and a type that is not a number. They are appended, so the line of "Good" stays
    // as the spooler wrote it.
    text += "Broken=3:abc\nNoType=:00\nnot a line\nOdd=x:00\n";
    ASSERT_TRUE(plt_WriteFileAtomic(path, text));
    EXPECT_EQ(Get(use_, "Good"), "ok");
    EXPECT_EQ(Get(use_, "Broken"), "error 2");
    EXPECT_EQ(Get(use_, "NoType"), "error 2");
}

} // namespace
