// Printers and drivers: opening with access rights, information levels with the
// buffer protocol, installing drivers and printers, persistence.
#include "windows.h"
#include "winspool.h"

#include "plt/root.h"
#include "plt/spooler.h"
#include "root_fixture.h"
#include "utf16.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using brtest::W;

// Fixture that gives each test an initialized spooler and one installed printer, "Office Printer",
// on the driver "brenna test". The tests call the Win32 printing functions and check the result,
// the last error and the bytes written. Where a test sets the last error to 0xdeadbeef first, the
// code found afterwards must come from that call and not be left over from an earlier one.
class SpoolPrinterTest : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes the framework skip the test body, so no test goes on
        // without the spooler or the printer.
        RootFixture::SetUp();
        ASSERT_TRUE(plt_InitSpooler());
        ASSERT_TRUE(plt_AddTestPrinter(name_, TEXT("brenna test"), TEXT("test.ddd")));
    }

    // Answers null after a failed open, and marks the test failed without stopping it, since
    // ASSERT cannot be used in a function that returns a value. The caller owns the handle and
    // must close it.
    HANDLE Open(DWORD access)
    {
        // The members are datatype, DEVMODE and access, in that order; the two nulls leave only
        // the access rights as a request.
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW(name_.data(), &h, &defaults)) << GetLastError();
        return h;
    }

    // Puts empty files of these names into the driver directory.
    void StageDriverFiles(const std::vector<std::string> &names)
    {
        // The temporary stream closes at the end of each statement, so the files are on disk when
        // the function returns. AddPrinterDriverW looks for them there, so staging must come
        // first.
        for (const auto &n : names)
            std::ofstream(plt_DriverDirectoryHostPath() + "/" + n) << "x";
    }

    // Not const, because OpenPrinterW takes a pointer to writable characters and data() gives one
    // only on a non-const string.
    std::u16string name_ = W("Office Printer");
};

TEST_F(SpoolPrinterTest, OpenAnswersHandlesAndRefusesUnknownNames)
{
    struct Case {
        const char *name;
        bool ok;
        DWORD error;
    };
    // The error column is compared only when the open fails, so the 0 in the successful rows is
    // never looked at.
    const Case cases[] = {
        {"Office Printer", true, 0},
        {"office printer", true, 0},             // names match without case
        {"\\\\BRENNA-PC\\Office Printer", true, 0},  // this computer's name in front
        {"\\\\OTHER-PC\\Office Printer", false, ERROR_INVALID_PRINTER_NAME},
        {"Missing Printer", false, ERROR_INVALID_PRINTER_NAME},
        {"", false, ERROR_INVALID_PRINTER_NAME},
    };
    for (const Case &c : cases) {
        std::u16string name = W(c.name);
        // Starts as a non-null value so that the null expected after a failure proves that the
        // call cleared the handle, not that it left it alone.
        HANDLE h = reinterpret_cast<HANDLE>(1);
        SetLastError(0xdeadbeef);
        BOOL ok = OpenPrinterW(name.data(), &h, nullptr);
        EXPECT_EQ(ok != FALSE, c.ok) << c.name;
        if (ok) {
            EXPECT_NE(h, nullptr);
            EXPECT_TRUE(ClosePrinter(h));
        } else {
            EXPECT_EQ(h, nullptr) << c.name;
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
    }
    // The successful opens were closed in the loop, so a count above zero would mean that a
    // refused open or a close left a handle behind.
    EXPECT_EQ(plt_OpenPrinterCount(), 0u);
}

TEST_F(SpoolPrinterTest, AdministerAccessNeedsAnAdministrator)
{
    // Takes administrator rights away only after SetUp has installed the printer, so the rows
    // below test opening alone.
    ASSERT_TRUE(plt_SetSetting("admin", "0"));
    struct Case {
        DWORD access;
        bool ok;
    };
    // PRINTER_ALL_ACCESS contains the PRINTER_ACCESS_ADMINISTER bit and GENERIC_ALL asks for full
    // rights, so both are refused like the plain administer request. An access of 0 asks for
    // nothing special and opens.
    const Case cases[] = {
        {PRINTER_ACCESS_USE, true},
        {0, true},
        {GENERIC_READ, true},
        {PRINTER_ACCESS_ADMINISTER, false},
        {PRINTER_ALL_ACCESS, false},
        {GENERIC_ALL, false},
    };
    for (const Case &c : cases) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, c.access};
        HANDLE h = nullptr;
        SetLastError(0xdeadbeef);
        BOOL ok = OpenPrinterW(name_.data(), &h, &defaults);
        EXPECT_EQ(ok != FALSE, c.ok) << std::hex << c.access;
        if (ok) {
            ClosePrinter(h);
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        }
    }
}

TEST_F(SpoolPrinterTest, OpenRefusesADatatypeOtherThanRaw)
{
    std::u16string emf = W("NT EMF 1.008");
    // The access asked for is one that opens elsewhere in these tests, so the refusal can only be
    // about the datatype.
    PRINTER_DEFAULTSW defaults{emf.data(), nullptr, PRINTER_ACCESS_USE};
    HANDLE h = nullptr;
    EXPECT_FALSE(OpenPrinterW(name_.data(), &h, &defaults));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));
}

TEST_F(SpoolPrinterTest, ClosedOrForeignHandlesAreInvalid)
{
    HANDLE h = Open(PRINTER_ACCESS_USE);
    ASSERT_TRUE(ClosePrinter(h));
    DWORD needed = 0;
    // Three kinds of bad handle: one closed a moment ago, null, and a number that was never handed
    // out. The casts give the list a single element type, which the range loop needs to deduce it.
    for (HANDLE bad : {h, static_cast<HANDLE>(nullptr), reinterpret_cast<HANDLE>(0x1234)}) {
        SetLastError(0xdeadbeef);
        // On a live handle a null buffer of size 0 gives ERROR_INSUFFICIENT_BUFFER, so
        // ERROR_INVALID_HANDLE here shows that the handle is checked before the buffer.
        EXPECT_FALSE(GetPrinterW(bad, 2, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(ClosePrinter(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

// Probes a level at size 0 (null), the exact size, one byte less and one more.
TEST_F(SpoolPrinterTest, GetPrinterFollowsTheBufferProtocol)
{
    HANDLE h = Open(PRINTER_ACCESS_USE);
    for (DWORD level : {1u, 2u, 4u, 5u, 8u, 9u}) {
        DWORD needed = 0;
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(GetPrinterW(h, level, nullptr, 0, &needed)) << level;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << level;
        ASSERT_GT(needed, 0u);
        // The extra byte is a guard. If needed were 300, the buffer would hold 301 bytes: size 299
        // must fail, size 300 must succeed and leave buf[300] at 0xcc.
        std::vector<BYTE> buf(needed + 1, 0xcc);
        DWORD again = 0;
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(GetPrinterW(h, level, buf.data(), needed - 1, &again)) << level;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        // A call that is one byte short must report the full size again, so a caller can always
        // size its next attempt from the last answer.
        EXPECT_EQ(again, needed);
        EXPECT_TRUE(GetPrinterW(h, level, buf.data(), needed, &again)) << level;
        // Checked before the call with needed + 1, because that call is told the guard byte
        // belongs to it and may write there.
        EXPECT_EQ(buf[needed], 0xcc) << "wrote past the buffer at level " << level;
        EXPECT_TRUE(GetPrinterW(h, level, buf.data(), needed + 1, &again)) << level;
    }
    DWORD needed = 0;
    SetLastError(0xdeadbeef);
    // An unsupported level is reported as such even with a null buffer, so a caller does not take
    // it for a request to allocate more.
    EXPECT_FALSE(GetPrinterW(h, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    ClosePrinter(h);
}

TEST_F(SpoolPrinterTest, LevelTwoCarriesTheFieldsWithStringsInsideTheBuffer)
{
    HANDLE h = Open(PRINTER_ACCESS_USE);
    DWORD needed = 0;
    // This call is expected to fail; it is made only to learn the size.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
    auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
    // Strings must start after the fixed structure and before the end of the buffer. A pointer
    // into the spooler's own memory would fail this, and could dangle once the spooler changes its
    // records.
    auto inside = [&](const void *p) {
        return p >= buf.data() + sizeof(PRINTER_INFO_2W) && p < buf.data() + buf.size();
    };
    EXPECT_EQ(pi->pServerName, nullptr);
    EXPECT_TRUE(inside(pi->pPrinterName));
    EXPECT_EQ(std::u16string(pi->pPrinterName), name_);
    EXPECT_EQ(std::u16string(pi->pPortName), W("LPT1:"));
    EXPECT_EQ(std::u16string(pi->pDriverName), W("brenna test"));
    EXPECT_EQ(std::u16string(pi->pPrintProcessor), W("winprint"));
    EXPECT_EQ(std::u16string(pi->pDatatype), W("RAW"));
    EXPECT_EQ(pi->pDevMode, nullptr);  // no default DEVMODE yet
    ClosePrinter(h);
}

TEST_F(SpoolPrinterTest, DefaultDevmodeIsStoredAndAnsweredAligned)
{
    // A DEVMODEW followed by 12 bytes of private driver data. The total must equal dmSize +
    // dmDriverExtra, which is why both are filled in below.
    std::string dm(sizeof(DEVMODEW) + 12, '\0');
    DEVMODEW pub{};
    pub.dmSize = sizeof(DEVMODEW);
    pub.dmDriverExtra = 12;
    pub.dmSpecVersion = DM_SPECVERSION;
    pub.dmPaperSize = DMPAPER_A4;
    std::memcpy(dm.data(), &pub, sizeof pub);
    // Marks the very last private byte, so a copy that drops the tail or stops at the public part
    // fails the comparison below.
    dm[sizeof(DEVMODEW) + 11] = 'Z';
    ASSERT_TRUE(plt_SetPrinterDevmode(name_, dm));
    // One byte short: the header announces sizeof(DEVMODEW) + 12 bytes but the string holds 11
    // after the structure. The refused call must also leave the stored block as it was, since the
    // loop below still compares against dm.
    EXPECT_FALSE(plt_SetPrinterDevmode(name_, dm.substr(0, dm.size() - 1)));  // sizes must match

    HANDLE h = Open(PRINTER_ACCESS_USE);
    for (DWORD level : {2u, 8u}) {
        DWORD needed = 0;
        GetPrinterW(h, level, nullptr, 0, &needed);
        std::vector<BYTE> buf(needed);
        ASSERT_TRUE(GetPrinterW(h, level, buf.data(), needed, &needed));
        LPDEVMODEW got = level == 2 ? reinterpret_cast<PRINTER_INFO_2W *>(buf.data())->pDevMode
                                    : reinterpret_cast<PRINTER_INFO_8W *>(buf.data())->pDevMode;
        ASSERT_NE(got, nullptr);
        // The strings in the same buffer need only two-byte alignment, so a DEVMODE put straight
        // after one could start off an 8-byte boundary. It has to be padded into place.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(got) % 8, 0u);
        EXPECT_EQ(std::memcmp(got, dm.data(), dm.size()), 0);
    }
    ClosePrinter(h);
}

TEST_F(SpoolPrinterTest, SetPrinterNeedsAdministerAccessAndKeepsChanges)
{
    HANDLE use = Open(PRINTER_ACCESS_USE);
    DWORD needed = 0;
    GetPrinterW(use, 2, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterW(use, 2, buf.data(), needed, &needed));
    auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
    std::u16string comment = W("second floor");
    // An input structure may point outside its own buffer, so comment has to stay alive until the
    // last SetPrinterW call.
    pi->pComment = comment.data();
    pi->Attributes = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetPrinterW(use, 2, buf.data(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(use);

    HANDLE admin = Open(PRINTER_ALL_ACCESS);
    // The same buffer that was refused above now succeeds, which shows that the refusal came from
    // the handle's access and not from the data.
    EXPECT_TRUE(SetPrinterW(admin, 2, buf.data(), 0));
    ClosePrinter(admin);
    plt_ResetForTest();  // nothing may come from memory

    HANDLE h = Open(PRINTER_ACCESS_USE);
    // The size is asked for again because the longer comment makes the record bigger than the
    // first answer.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> again(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, again.data(), needed, &needed));
    pi = reinterpret_cast<PRINTER_INFO_2W *>(again.data());
    EXPECT_EQ(std::u16string(pi->pComment), comment);
    // Compared as a whole, so a bit added on the way, such as PRINTER_ATTRIBUTE_LOCAL, would fail
    // the test.
    EXPECT_EQ(pi->Attributes, static_cast<DWORD>(PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK));
    ClosePrinter(h);
}

TEST_F(SpoolPrinterTest, EnumPrintersListsSortedWithCounts)
{
    // Added after "Office Printer" but expected before it, so a list in order of creation would
    // fail.
    ASSERT_TRUE(plt_AddTestPrinter(W("Archive"), W("brenna test"), W("test.ddd")));
    // Starts at 7 so that the 0 expected after the short call must have been written by it.
    DWORD needed = 0, returned = 7;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(returned, 0u);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buf.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 2u);
    auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
    EXPECT_EQ(std::u16string(pi[0].pPrinterName), W("Archive"));
    EXPECT_EQ(std::u16string(pi[1].pPrinterName), name_);

    // Either outcome is accepted because only the size matters here; the real check is the next
    // call.
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &returned) ||
                GetLastError() == ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> one(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, one.data(), needed, &needed, &returned));
    auto *p1 = reinterpret_cast<PRINTER_INFO_1W *>(one.data());
    // Printer name, driver name and a third part joined by commas. The third part is empty here,
    // which leaves the trailing comma.
    EXPECT_EQ(std::u16string(p1[1].pDescription), W("Office Printer,brenna test,"));
}

TEST_F(SpoolPrinterTest, DriverInformationNamesFullPathsInTheDriverDirectory)
{
    StageDriverFiles({"brennagr.dll", "brennaui.dll", "model.ddd", "brenna.chm", "brennamod.dll", "brennares.dll"});
    std::u16string drv = W("brenna model"), env = W("Windows x64");
    std::u16string gr = W("brennagr.dll"), data = W("model.ddd"), ui = W("BRENNAUI.DLL"), help = W("brenna.chm");
    // Builds a list of strings, each with its own terminator, ended by an empty one. The last
    // pushed zero ends "brennares.dll" and the string's built-in terminator closes the list.
    std::u16string deps = W("brennamod.dll");
    deps.push_back(u'\0');
    deps += W("brennares.dll");
    deps.push_back(u'\0');
    DRIVER_INFO_3W di{};
    di.cVersion = 3;
    di.pName = drv.data();
    di.pEnvironment = env.data();
    di.pDriverPath = gr.data();
    di.pDataFile = data.data();
    di.pConfigFile = ui.data();  // found without case
    di.pHelpFile = help.data();
    di.pDependentFiles = deps.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di))) << GetLastError();

    std::u16string printer = W("Model Printer"), port = W("FILE:");
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = printer.data();
    pi.pPortName = port.data();
    pi.pDriverName = drv.data();
    // AddPrinterW answers an open handle to the new printer, which the test uses throughout and
    // closes at the end.
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    ASSERT_NE(h, nullptr) << GetLastError();

    const std::u16string dir = W("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");
    DWORD needed = 0;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed + 1, 0xcc);
    // needed is both the input size and the output. The short call must write the full size back,
    // because the next call and the guard check rely on it.
    EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 3, buf.data(), needed - 1, &needed));
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buf.data(), needed, &needed));
    EXPECT_EQ(buf[needed], 0xcc);
    auto *d3 = reinterpret_cast<DRIVER_INFO_3W *>(buf.data());
    EXPECT_EQ(d3->cVersion, 3u);
    EXPECT_EQ(std::u16string(d3->pName), drv);
    EXPECT_EQ(std::u16string(d3->pEnvironment), env);
    EXPECT_EQ(std::u16string(d3->pDriverPath), dir + W("brennagr.dll"));
    EXPECT_EQ(std::u16string(d3->pDataFile), dir + W("model.ddd"));
    // The path keeps the spelling the caller gave, although the file on disk is named in lower
    // case.
    EXPECT_EQ(std::u16string(d3->pConfigFile), dir + W("BRENNAUI.DLL"));
    EXPECT_EQ(std::u16string(d3->pHelpFile), dir + W("brenna.chm"));
    // Walks the list by stepping over each string and its terminator. After two names the pointer
    // must stand on the zero that ends the list.
    const WCHAR *dep = d3->pDependentFiles;
    EXPECT_EQ(std::u16string(dep), dir + W("brennamod.dll"));
    dep += std::char_traits<char16_t>::length(dep) + 1;
    EXPECT_EQ(std::u16string(dep), dir + W("brennares.dll"));
    dep += std::char_traits<char16_t>::length(dep) + 1;
    EXPECT_EQ(*dep, u'\0');

    // Level 2 is the head of level 3; another environment is refused.
    GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> two(needed);
    // The size came from a call with a null environment and the read names "Windows x64", so both
    // must select the same driver.
    ASSERT_TRUE(GetPrinterDriverW(h, env.data(), 2, two.data(), needed, &needed));
    EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_2W *>(two.data())->pDataFile), dir + W("model.ddd"));
    std::u16string x86 = W("Windows NT x86");
    SetLastError(0xdeadbeef);
    // The buffer is large enough for the driver, so the error can only be about the environment.
    EXPECT_FALSE(GetPrinterDriverW(h, x86.data(), 2, two.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
    ClosePrinter(h);
}

TEST_F(SpoolPrinterTest, InstallingRefusesMissingFilesDriversAndDuplicates)
{
    std::u16string drv = W("brenna other"), gr = W("brennagr.dll"), data = W("absent.ddd"), ui = W("brennaui.dll");
    DRIVER_INFO_2W di{3, drv.data(), nullptr, gr.data(), data.data(), ui.data()};
    // Stages the driver and configuration files but not "absent.ddd", so the data file is the one
    // missing.
    StageDriverFiles({"brennagr.dll", "brennaui.dll"});
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&di)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    struct Case {
        const char *name;
        const char *driver;
        DWORD error;
    };
    // Names clash without regard to case. A backslash is refused because it sets a computer name
    // apart from the printer name, and a comma because it separates the parts of the level 1
    // description.
    const Case cases[] = {
        {"Office Printer", "brenna test", ERROR_PRINTER_ALREADY_EXISTS},
        {"OFFICE PRINTER", "brenna test", ERROR_PRINTER_ALREADY_EXISTS},
        {"New Printer", "no such driver", ERROR_UNKNOWN_PRINTER_DRIVER},
        {"Bad\\Name", "brenna test", ERROR_INVALID_PRINTER_NAME},
        {"Bad,Name", "brenna test", ERROR_INVALID_PRINTER_NAME},
        {"", "brenna test", ERROR_INVALID_PRINTER_NAME},
    };
    for (const Case &c : cases) {
        std::u16string name = W(c.name), driver = W(c.driver), port = W("LPT1:");
        PRINTER_INFO_2W pi{};
        pi.pPrinterName = name.data();
        pi.pPortName = port.data();
        pi.pDriverName = driver.data();
        SetLastError(0xdeadbeef);
        EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi)), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

TEST_F(SpoolPrinterTest, DeletePrinterRemovesItAndItsHandlesStopWorking)
{
    HANDLE use = Open(PRINTER_ACCESS_USE);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeletePrinter(use));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE admin = Open(PRINTER_ALL_ACCESS);
    EXPECT_TRUE(DeletePrinter(admin));
    DWORD needed = 0;
    SetLastError(0xdeadbeef);
    // The handle is still a known one, so the error names the vanished printer rather than the
    // handle. It must still be closed, as the test does next.
    EXPECT_FALSE(GetPrinterW(use, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_TRUE(ClosePrinter(use));
    EXPECT_TRUE(ClosePrinter(admin));
    HANDLE h = nullptr;
    EXPECT_FALSE(OpenPrinterW(name_.data(), &h, nullptr));
}

TEST_F(SpoolPrinterTest, UnusualNamesKeepPrintersApart)
{
    // Names that would clash or leave their directory if used directly as file names: "." and ".."
    // are path steps, "a/b" holds a separator, and "%41" is the percent escape of "A", which is
    // also in the list. "drivers" and ".drivers" test against the directory checked at the end.
    const char *names[] = {"drivers", ".", "..", ".drivers", "a/b", "%41", "A", "印刷 Ünïcode"};
    for (const char *n : names)
        ASSERT_TRUE(plt_AddTestPrinter(W(n), W("brenna test"), W("test.ddd"))) << n << " " << GetLastError();
    DWORD needed = 0, returned = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buf.data(), needed, &needed, &returned));
    // The one extra is the fixture's own printer.
    EXPECT_EQ(returned, ARRAYSIZE(names) + 1);
    for (const char *n : names) {
        std::u16string name = W(n);
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr)) << n;
        GetPrinterW(h, 1, nullptr, 0, &needed);
        std::vector<BYTE> one(needed);
        ASSERT_TRUE(GetPrinterW(h, 1, one.data(), needed, &needed));
        EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_1W *>(one.data())->pName), name);
        ClosePrinter(h);
    }
    EXPECT_TRUE(std::filesystem::is_directory(RootPath("printers/.drivers")));
}

TEST_F(SpoolPrinterTest, DriverDirectoryFollowsTheBufferProtocol)
{
    const std::u16string expect = W("C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    DWORD needed = 0;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The size is in bytes and includes the terminator: the path has 39 characters, so 40 * 2 =
    // 80.
    EXPECT_EQ(needed, (expect.size() + 1) * 2);
    // One character more than needed, as a guard: with 39 characters of path, index 39 takes the
    // terminator and index 40 must keep its '#'.
    std::vector<WCHAR> buf(expect.size() + 2, u'#');
    EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buf.data()), needed - 1,
                                            &needed));
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buf.data()), needed,
                                           &needed));
    EXPECT_EQ(std::u16string(buf.data()), expect);
    EXPECT_EQ(buf[expect.size() + 1], u'#');
}

TEST_F(SpoolPrinterTest, HandlesWorkAcrossResetsAndPrintersPersist)
{
    HANDLE h = Open(PRINTER_ACCESS_USE);
    plt_ResetForTest();
    DWORD needed = 0;
    // Failing for want of a buffer, and not for a bad handle, shows that the handle still reaches
    // its printer after the reset.
    EXPECT_FALSE(GetPrinterW(h, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(plt_OpenPrinterCount(), 1u);
    EXPECT_TRUE(ClosePrinter(h));
    EXPECT_EQ(plt_OpenPrinterCount(), 0u);
}

} // namespace

namespace {

using brtest::W;

// Fixture whose handle stays open for the whole test, so the table's calls can build on one
// another: a document begun by one row is continued and ended by later ones.
class SpoolCallFailureTest : public brtest::RootFixture {
public:  // the case table's functions reach the printer through the fixture
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(plt_InitSpooler());
        ASSERT_TRUE(plt_AddTestPrinter(name_, W("brenna test"), W("test.ddd")));
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name_.data(), &h_, &all));
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early. h_ is then still null, which ClosePrinter
        // answers with an error and nothing more.
        ClosePrinter(h_);
        RootFixture::TearDown();
    }
    std::u16string name_ = W("Failing Printer");
    HANDLE h_ = nullptr;
};

// Each injected call fails once with the error given, then works again.
TEST_F(SpoolCallFailureTest, InjectedCallsFailOnceWithTheGivenError)
{
    // The table holds plain function pointers, and only lambdas without captures convert to those,
    // so what they use must be static. self is assigned separately because a static initializer
    // runs once and would keep the first fixture if the test were repeated.
    static SpoolCallFailureTest *self;
    self = this;
    static std::u16string formName = W("Injected Form"), a4 = W("A4"), value = W("v"), doc = W("doc");
    static BYTE buf[4096];
    struct Case {
        PltSpoolerCall call;
        const char *what;
        bool (*run)();
    };
    // The order of the rows matters. Each row fails once and then works, and the working run
    // leaves what later rows need: AddFormW makes the form that SetFormW changes, and
    // StartDocPrinterW opens the document for the page calls and EndDocPrinter.
    const Case cases[] = {
        {PLT_SPL_OPEN_PRINTER, "OpenPrinterW",
         [] {
             HANDLE h = nullptr;
             bool ok = OpenPrinterW(self->name_.data(), &h, nullptr);
             if (ok)
                 ClosePrinter(h);
             return ok;
         }},
        {PLT_SPL_GET_PRINTER, "GetPrinterW",
         [] { DWORD n = 0; return GetPrinterW(self->h_, 2, buf, sizeof buf, &n) != FALSE; }},
        {PLT_SPL_GET_PRINTER_DRIVER, "GetPrinterDriverW",
         [] { DWORD n = 0; return GetPrinterDriverW(self->h_, nullptr, 2, buf, sizeof buf, &n) != FALSE; }},
        {PLT_SPL_GET_PRINTER_DATA, "GetPrinterDataW",
         [] {
             DWORD n = 0;
             DWORD rc = GetPrinterDataW(self->h_, value.data(), nullptr, buf, sizeof buf, &n);
             // GetPrinterDataW returns its error code, so the code is copied into the last error
             // for the loop below to check like the others.
             SetLastError(rc);
             return rc == ERROR_FILE_NOT_FOUND;  // the value does not exist: the call itself worked
         }},
        {PLT_SPL_ENUM_FORMS, "EnumFormsW",
         [] { DWORD n = 0, c = 0; return EnumFormsW(self->h_, 1, nullptr, 0, &n, &c) || n > 0; }},
        {PLT_SPL_GET_FORM, "GetFormW",
         [] { DWORD n = 0; return GetFormW(self->h_, a4.data(), 1, buf, sizeof buf, &n) != FALSE; }},
        {PLT_SPL_ADD_FORM, "AddFormW",
         [] {
             FORM_INFO_1W f{0, formName.data(), {1000, 1000}, {0, 0, 1000, 1000}};
             return AddFormW(self->h_, 1, reinterpret_cast<LPBYTE>(&f)) != FALSE;
         }},
        {PLT_SPL_SET_FORM, "SetFormW",
         [] {
             // Uses the form name added by the row before, with a new size.
             FORM_INFO_1W f{0, formName.data(), {2000, 2000}, {0, 0, 2000, 2000}};
             return SetFormW(self->h_, formName.data(), 1, reinterpret_cast<LPBYTE>(&f)) != FALSE;
         }},
        {PLT_SPL_START_DOC, "StartDocPrinterW",
         [] {
             DOC_INFO_1W d{doc.data(), nullptr, nullptr};
             return StartDocPrinterW(self->h_, 1, reinterpret_cast<LPBYTE>(&d)) != 0;
         }},
        {PLT_SPL_START_PAGE, "StartPagePrinter", [] { return StartPagePrinter(self->h_) != FALSE; }},
        {PLT_SPL_END_PAGE, "EndPagePrinter", [] { return EndPagePrinter(self->h_) != FALSE; }},
        {PLT_SPL_END_DOC, "EndDocPrinter", [] { return EndDocPrinter(self->h_) != FALSE; }},
    };
    for (const Case &c : cases) {
        // Arms exactly one failure, so the first run must fail with this error and the second must
        // get through.
        plt_FailSpoolerCall(c.call, 1, ERROR_NOT_ENOUGH_MEMORY);
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(c.run()) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << c.what;
        EXPECT_TRUE(c.run()) << c.what << " still fails";
    }
    // The refused StartDocPrinterW must leave no job behind and the refused page calls must not
    // count, so one job with one page remains.
    std::vector<PltSpoolJob> jobs = plt_ListSpoolJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, "completed");
    EXPECT_EQ(jobs[0].pages, 1u);
}

} // namespace
