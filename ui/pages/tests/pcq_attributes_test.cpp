// One attribute of the printer query from the port monitor's data, good and
// hostile, and from the device-access library, with the computed pseudo
// attributes.
#include <windows.h>
#include <winspool.h>

#include "driver_install.h"
#include "itm.h"
#include "pages/pcq.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "root_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// "LM_InputTray" bytes: a count and the records given.
struct TrayRecord {
    INT number, level, subCode, media, unused, feed, crossFeed, direction;
};
// The records are copied as raw memory, so the struct must be exactly eight 4-byte integers with
// no padding.
static_assert(sizeof(TrayRecord) == 32);

// The count is written as given and is not taken from the records, so a test can make the two
// disagree: Trays(2, one record) yields 36 bytes whose count claims two trays.
std::vector<BYTE> Trays(DWORD count, const std::vector<TrayRecord> &records)
{
    std::vector<BYTE> bytes(4 + records.size() * sizeof(TrayRecord));
    std::memcpy(bytes.data(), &count, 4);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!records.empty())
        std::memcpy(bytes.data() + 4, records.data(), records.size() * sizeof(TrayRecord));
    return bytes;
}

class PcqAttributes : public brtest::RootFixture {
protected:
    // The base fixture comes first because the printer is installed inside the root it sets up.
    // The handle is opened with full access, since writing printer data through it needs
    // administrative rights on the printer.
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(brtest::AddSamplePrinter(u"Query", "brf300"));
        WCHAR name[] = u"Query";
        PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name, &printer_, &defaults));
    }
    // This runs even when an assertion stopped SetUp early, so the handle may still be null. It is
    // closed while the root fixture still stands.
    void TearDown() override
    {
        if (printer_)
            ClosePrinter(printer_);
        RootFixture::TearDown();
    }
    // SetPrinterDataW takes non-const pointers, hence the copied name and the cast. A failing
    // assertion leaves only this helper; the calling test goes on.
    void Put(const char16_t *name, const void *bytes, DWORD size, DWORD type = REG_BINARY)
    {
        std::u16string n = name;
        ASSERT_EQ(SetPrinterDataW(printer_, n.data(), type, static_cast<BYTE *>(const_cast<void *>(bytes)), size),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    void PutTrays(const std::vector<BYTE> &bytes) { Put(u"LM_InputTray", bytes.data(), bytes.size()); }
    HANDLE printer_ = nullptr;
};

TEST_F(PcqAttributes, TrayFieldsAndPseudoAttributesFromMonitorData)
{
    PutTrays(Trays(3, {{1, 3, 1, 14, 0, 2970, 2100, 1}, {2, 3, 0, 99, 0, 100, 200, 2}, {3, 4, 0, 1, 0, 1, 2, 0}}));
    // The index is the zero-based position of the record, not the tray number stored in it: index
    // 1 of InputTrayIndex answers 2, the number field of the second record.
    struct Case {
        const char16_t *name;
        INT kind;
        WORD index;
        INT answer;
        DWORD value;
    };
    // Capacity follows the level and the sub-code: level 3 with sub-code 1 gives 4, level 3 with
    // sub-code 0 gives 3, and level 4 gives 5. Past the last tray the attributes differ:
    // InputTrayIndex fails and leaves the value alone, while InputTrayMaxCapacityLevel succeeds
    // with 0.
    const Case cases[] = {
        {u"NumberOfInputTray", PCQ_KIND_INTEGER, 0, 1, 3},
        {u"InputTrayIndex", PCQ_KIND_INTEGER, 1, 1, 2},
        {u"InputTrayMediaDirection", PCQ_KIND_INTEGER, 1, 1, 2},
        {u"InputTrayMediaDimFeedDirChosen", PCQ_KIND_INTEGER, 0, 1, 2970},
        {u"InputTrayMediaDimXFeedDirChosen", PCQ_KIND_INTEGER, 0, 1, 2100},
        {u"InputTrayIndex", PCQ_KIND_INTEGER, 3, 0, 0xAAAA},           // past the count
        {u"InputTrayIndex", PCQ_KIND_UNSIGNED, 0, 0, 0xAAAA},          // integer kind only
        {u"InputTrayMaxCapacityLevel", PCQ_KIND_INTEGER, 0, 1, 4},     // level 3, sub-code 1
        {u"InputTrayMaxCapacityLevel", PCQ_KIND_INTEGER, 1, 1, 3},     // level 3
        {u"InputTrayMaxCapacityLevel", PCQ_KIND_INTEGER, 2, 1, 5},     // level 4
        {u"InputTrayMaxCapacityLevel", PCQ_KIND_INTEGER, 9, 1, 0},     // no such tray
        {u"InTrayEx1", PCQ_KIND_INTEGER, 0, 1, 1},
        {u"InTrayEx2", PCQ_KIND_INTEGER, 0, 1, 0},
    };
    for (const Case &c : cases) {
        // The filler shows whether a failing query wrote to its output; the rows with answer 0
        // expect it back unchanged.
        DWORD value = 0xAAAA;
        EXPECT_EQ(pcq_GetAttribute(c.kind, printer_, nullptr, c.name, c.index, &value), c.answer)
            << std::string(c.name, c.name + std::u16string(c.name).size()) << " " << c.index;
        EXPECT_EQ(value, c.value) << std::string(c.name, c.name + std::u16string(c.name).size()) << " " << c.index;
    }
    WCHAR media[PCQ_STRING_CHARS] = {};
    // The media field is a code that the query turns into a name: 14 in the first record becomes
    // postCard, and 99 in the second becomes Anything.
    EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_STRING, printer_, nullptr, u"InputTrayMediaType", 0, media), 1);
    EXPECT_EQ(std::u16string(media), u"postCard");
    EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_STRING, printer_, nullptr, u"InputTrayMediaType", 1, media), 1);
    EXPECT_EQ(std::u16string(media), u"Anything");
}

TEST_F(PcqAttributes, HostileTrayDataFailsEveryTrayAttribute)
{
    struct Case {
        const char *what;
        std::vector<BYTE> bytes;
        bool grow;  // the value grows between the two reads
    };
    // 0x08000001 times 32 is 0x100000020, which cut to 32 bits leaves 0x20, the size of the one
    // record present. A size check done in 32 bits would therefore accept this count.
    std::vector<BYTE> product = Trays(0x08000001, {{1, 0, 0, 0, 0, 0, 0, 0}});  // x 32 passes 32 bits
    // The second row claims two trays, which needs 4 + 64 = 68 bytes, but holds 36. The last row
    // is well formed, so only the failure injected below can make it fail.
    const Case cases[] = {
        {"no count", Trays(0xFFFFFFFF, {{1, 0, 0, 0, 0, 0, 0, 0}}), false},
        {"a count beyond the data", Trays(2, {{1, 0, 0, 0, 0, 0, 0, 0}}), false},
        {"a count past 32 bits times 32", product, false},
        {"shorter than a count", {1, 0}, false},
        {"grown between the reads", Trays(1, {{1, 0, 0, 0, 0, 0, 0, 0}}), true},
    };
    for (const Case &c : cases) {
        PutTrays(c.bytes);
        // The second read of the value reports that more data is available, as it would if the
        // value had grown after the first read gave its size.
        if (c.grow)
            plt_FailSpoolerCall(PLT_SPL_GET_PRINTER_DATA, 2, ERROR_MORE_DATA);
        DWORD value = 0xAAAA;
        EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_INTEGER, printer_, nullptr, u"NumberOfInputTray", 0, &value), 0) << c.what;
        EXPECT_EQ(value, 0xAAAAu) << c.what;
        // The injected failure is withdrawn here so that it cannot reach the next row or the check
        // after the loop.
        plt_FailSpoolerCall(PLT_SPL_GET_PRINTER_DATA, 0, 0);
    }
    // No value at all.
    std::u16string name = u"LM_InputTray";
    DeletePrinterDataW(printer_, name.data());
    DWORD value = 0;
    // InTrayEx1 is computed from the tray data, so without that data it fails instead of answering
    // 0 as a value.
    EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_INTEGER, printer_, nullptr, u"InTrayEx1", 0, &value), 0);
}

// Each attribute is looked up under its name with LM_ in front, and the stored size has to match
// what the kind asks: 2 bytes for a boolean, 4 for an integer or unsigned, 512 for a string.
TEST_F(PcqAttributes, MonitorValuesOfTheSizeTheKindAsks)
{
    WORD yes = 1;
    DWORD four = 0x01020304;
    std::vector<char16_t> text(256, u'\0');
    std::u16string hello = u"Saddle";
    std::copy(hello.begin(), hello.end(), text.begin());
    // All 256 characters are filled, so the 512 bytes have the right size for a string but hold no
    // terminator.
    std::vector<char16_t> unterminated(256, u'x');
    Put(u"LM_Duplex", &yes, 2);
    Put(u"LM_Disk", &four, 4);
    Put(u"LM_Wide", &four, 4);
    Put(u"LM_Finisher", text.data(), 512);
    Put(u"LM_Open", unterminated.data(), 512);
    // Only three of the four bytes are stored, one short of an integer.
    Put(u"LM_Short", &four, 3);
    struct Case {
        const char16_t *name;
        INT kind;
        INT answer;
        DWORD value;
    };
    // A boolean writes just two bytes of the caller's variable: 0xAAAAAAAA becomes 0xAAAA0001 with
    // the upper half kept. Callers passing a DWORD must clear it first. The composite kind fails
    // even though the stored value exists.
    const Case cases[] = {
        {u"Duplex", PCQ_KIND_BOOLEAN, 1, 0xAAAA0001},  // the low 16 bits
        {u"Disk", PCQ_KIND_INTEGER, 1, 0x01020304},
        {u"Disk", PCQ_KIND_UNSIGNED, 1, 0x01020304},
        {u"Wide", PCQ_KIND_BOOLEAN, 0, 0xAAAAAAAA},    // 4 bytes for a boolean
        {u"Short", PCQ_KIND_INTEGER, 0, 0xAAAAAAAA},   // 3 bytes
        {u"Missing", PCQ_KIND_INTEGER, 0, 0xAAAAAAAA},
        {u"Disk", PCQ_KIND_COMPOSITE, 0, 0xAAAAAAAA},
    };
    for (const Case &c : cases) {
        DWORD value = 0xAAAAAAAA;
        EXPECT_EQ(pcq_GetAttribute(c.kind, printer_, nullptr, c.name, 0, &value), c.answer) << c.kind;
        EXPECT_EQ(value, c.value) << c.kind;
    }
    // The preset text shows that a refused string leaves the buffer as it was, with no partial
    // copy of the unterminated data.
    WCHAR out[PCQ_STRING_CHARS] = u"untouched";
    EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_STRING, printer_, nullptr, u"Open", 0, out), 0);
    EXPECT_EQ(std::u16string(out), u"untouched");
    EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_STRING, printer_, nullptr, u"Disk", 0, out), 0);
    EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_STRING, printer_, nullptr, u"Finisher", 0, out), 1);
    EXPECT_EQ(std::u16string(out), u"Saddle");
}

class PcqLibraryAttributes : public brtest::RootFixture {
protected:
    // The library file has to be in the driver directory before its path is set, and the path has
    // to be set before Open uses lib_. The path is narrowed character by character, which holds
    // for ASCII paths only.
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(brtest::InstallDriverFile("brdev.dll"));
        std::filesystem::create_directories(RootPath("drives/c/brdev"));
        std::u16string w = std::u16string(brtest::kDriverDirectory) + u"brdev.dll";
        std::string path(w.begin(), w.end());
        ASSERT_EQ(pcq_SetLibraryPath(&lib_, path.c_str()), 1);
    }
    void TearDown() override
    {
        // A test that never reached a successful open leaves the device at zero, and there is
        // nothing to close.
        if (lib_.device)
            pcq_LibCloseDevice(&lib_, lib_.device);
        RootFixture::TearDown();
    }
    // The text file plays the device on port USB001. It is written before the device is opened and
    // selected, and the selection needs the handle that the opening stored in lib_.
    void Open(const std::string &device)
    {
        ASSERT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/brdev/USB001.txt"), device));
        ASSERT_NE(pcq_LibOpenDevice(&lib_, "USB", "BRF300", 0), 0u);
        ASSERT_EQ(pcq_LibSelectDevice(&lib_, lib_.device, nullptr, "USB001", "BR-F300", "KRDL"), VIDIZA_OK);
    }
    PcqLibrary lib_{};
};

TEST_F(PcqLibraryAttributes, CapacityLevelsAndTrayCountsFromTheLibrary)
{
    // The four trays cover the capacity cases in turn: 250 sheets named Large(L) gives 4, 250
    // named Small gives 3, 500 gives 5 and 100 gives 0.
    Open("tray 1 0 0 0 250 PLAIN Large(L)\ntray 2 0 0 0 250 PLAIN Small\ntray 3 0 0 0 500 - -\n"
         "tray 4 0 0 0 100 - -\nbool Duplex 0 1\nstring Name 0 BR-F300\n");
    const DWORD levels[] = {4, 3, 5, 0};
    for (WORD i = 0; i < 4; ++i) {
        DWORD value = 0xAAAA;
        // With a null printer and a library passed, the answers come from the opened device; the
        // monitor tests pass the reverse.
        EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_INTEGER, nullptr, &lib_, u"InputTrayMaxCapacityLevel", i, &value), 1);
        EXPECT_EQ(value, levels[i]) << i;
    }
    DWORD value = 0;
    EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_INTEGER, nullptr, &lib_, u"InTrayEx1", 0, &value), 1);
    // InTrayEx1 is 0 and InTrayEx2 is 1 for this device, the opposite of the three-tray monitor
    // data in the first test.
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_INTEGER, nullptr, &lib_, u"InTrayEx2", 0, &value), 1);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_BOOLEAN, nullptr, &lib_, u"Duplex", 0, &value), 1);
    EXPECT_EQ(value, 1u);
    WCHAR text[PCQ_STRING_CHARS] = {};
    EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_STRING, nullptr, &lib_, u"Name", 0, text), 1);
    EXPECT_EQ(std::u16string(text), u"BR-F300");
    EXPECT_EQ(pcq_GetAttribute(PCQ_KIND_STRING, nullptr, &lib_, u"Missing", 0, text), 0);
}


// The opening and the trays, through the library and through monitor data
// written from the same device.
class PcqDevice : public PcqAttributes {
protected:
    // The library path goes into info_ instead of being set on lib_, because pcq_OpenDevice takes
    // it from there. The log setting names a C: path, which Log reads back below drives/c of the
    // test root.
    void SetUp() override
    {
        PcqAttributes::SetUp();
        ASSERT_TRUE(plt_SetSetting("brdev_log", "C:\\brdev.log"));
        std::filesystem::create_directories(RootPath("drives/c/brdev"));
        std::u16string w = std::u16string(brtest::kDriverDirectory) + u"brdev.dll";
        std::string path(w.begin(), w.end());
        std::strcpy(info_.port, "USB001");
        std::strcpy(info_.device, "BR-F300");
        std::strcpy(info_.libraryPath, path.c_str());
        std::strcpy(info_.connection, "USB");
        std::strcpy(info_.model, "BRF300");
        std::strcpy(info_.select, "KRDL:BRF300");
        // The user-interface module's paths, through which the language string is found.
        std::u16string ui = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
        itm_InitModulePaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e480000)), ui.c_str());
    }
    // The teardown undoes SetUp in reverse: the device first, then the module paths, then the
    // printer and the root in the base class.
    void TearDown() override
    {
        if (lib_.device)
            pcq_LibCloseDevice(&lib_, lib_.device);
        itm_ReleaseModule();
        PcqAttributes::TearDown();
    }
    void Device(const std::string &text)
    {
        ASSERT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/brdev/USB001.txt"), text));
    }
    // The file is read afresh on each call, so the result covers the calls logged so far; a file
    // that does not exist yet gives an empty list.
    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        std::ifstream in(RootPath("drives/c/brdev.log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Matching part of a line lets a test look for a call without knowing the handle number the
    // line contains.
    bool Logged(const std::string &text) const
    {
        for (const std::string &line : Log())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    DeviceOpenInfo info_{};
    PcqLibrary lib_{};
};

TEST_F(PcqDevice, OpensWithLanguageModeAndPort)
{
    Device("int NumberOfInputTray 0 0\n");
    VIDIZAHANDLE h = pcq_OpenDevice(nullptr, &info_, &lib_, PCQ_MODE_WEB_PAGE, u"10.0.0.7");
    ASSERT_NE(h, 0u);
    std::string id = std::to_string(h);
    // The order matters here: language, mode and address are set on the open handle before the
    // device is selected. The handle differs between runs, so it is spliced into the expected
    // lines.
    std::vector<std::string> want = {
        "VIDIZA_OpenDevice USB BRF300 0 -> " + id,
        "VIDIZA_SetAttribute " + id + " _VIDIZA_LangId 1033 -> 0",
        "VIDIZA_SetAttribute " + id + " _VIDIZA_Mode 2 -> 0",
        "VIDIZA_SetAttribute " + id + " _VIDIZA_EWSTryAddress 10.0.0.7 -> 0",
        "VIDIZA_SelectDevice " + id + " USB001 BR-F300 KRDL:BRF300 -> 0",
    };
    // Comparing the whole log also shows that no other call was made, in particular no close after
    // a successful opening.
    EXPECT_EQ(Log(), want);
}

TEST_F(PcqDevice, EachFailingCallClosesTheDevice)
{
    Device("int NumberOfInputTray 0 0\n");
    // The number after the colon picks which call of that function fails. By the order in the test
    // above, the first SetAttribute sets the language and the second the mode.
    const char *faults[] = {"VIDIZA_OpenDevice:1", "VIDIZA_SetAttribute:1", "VIDIZA_SetAttribute:2",
                            "VIDIZA_SelectDevice:1"};
    for (const char *fault : faults) {
        ASSERT_TRUE(plt_SetSetting("brdev_fault", fault));
        EXPECT_EQ(pcq_OpenDevice(nullptr, &info_, &lib_, PCQ_MODE_QUERY, nullptr), 0u) << fault;
        // A failed opening must also let go of the library module, not just return a zero handle.
        EXPECT_EQ(lib_.module, nullptr) << fault;
        ASSERT_TRUE(plt_SetSetting("brdev_fault", ""));
    }
    // Another library path for the same opening is refused.
    std::strcpy(info_.libraryPath, "C:\\other\\brdev.dll");
    EXPECT_EQ(pcq_OpenDevice(nullptr, &info_, &lib_, PCQ_MODE_QUERY, nullptr), 0u);
}

TEST_F(PcqDevice, TheSameTraysThroughTheLibraryAndTheMonitor)
{
    // The device gives sizes in micrometres, so 297000 here has to equal the monitor's 2970 tenths
    // of a millimetre times 100.
    Device("tray 1 1 297000 210000 500 PLAIN Large\ntray 2 2 148000 105000 100 postCard -\n");
    ASSERT_NE(pcq_OpenDevice(nullptr, &info_, &lib_, PCQ_MODE_QUERY, nullptr), 0u);
    TrayInfo *fromLibrary = nullptr;
    DWORD libraryCount = 0;
    // The tray array is allocated by the callee with new[] and belongs to the caller, who frees it
    // with delete[].
    ASSERT_EQ(pcq_ReadDeviceTrays(nullptr, &lib_, &fromLibrary, &libraryCount), 1);
    // The monitor writes tenths of a millimetre and media codes.
    PutTrays(Trays(2, {{1, 0, 0, 1, 0, 2970, 2100, 1}, {2, 0, 0, 14, 0, 1480, 1050, 2}}));
    TrayInfo *fromMonitor = nullptr;
    DWORD monitorCount = 0;
    ASSERT_EQ(pcq_ReadDeviceTrays(printer_, nullptr, &fromMonitor, &monitorCount), 1);
    ASSERT_EQ(libraryCount, 2u);
    ASSERT_EQ(monitorCount, 2u);
    for (DWORD i = 0; i < 2; ++i) {
        EXPECT_EQ(fromLibrary[i].number, fromMonitor[i].number);
        EXPECT_EQ(fromLibrary[i].mediaDirection, fromMonitor[i].mediaDirection);
        EXPECT_EQ(fromLibrary[i].feedSize, fromMonitor[i].feedSize);
        EXPECT_EQ(fromLibrary[i].crossFeedSize, fromMonitor[i].crossFeedSize);
    }
    EXPECT_EQ(std::u16string(fromLibrary[1].mediaName), u"postCard");
    EXPECT_EQ(std::u16string(fromMonitor[1].mediaName), u"postCard");
    // The monitor's media code 1 is named stationery, while the device text calls its first tray's
    // media PLAIN, so that tray's name is checked on the monitor side alone.
    EXPECT_EQ(std::u16string(fromMonitor[0].mediaName), u"stationery");
    delete[] fromLibrary;
    delete[] fromMonitor;
}

TEST_F(PcqDevice, ImpossibleTrayCountsAndSizesAreRefused)
{
    // The counts are negative, above 65535, and larger than the number of trays the device
    // describes; in the last one the second tray cannot be read.
    const char *devices[] = {"int NumberOfInputTray 0 -1\n", "int NumberOfInputTray 0 70000\n",
                             "int NumberOfInputTray 0 2\ntray 1 0 0 0 1 - -\n"};
    for (const char *device : devices) {
        Device(device);
        ASSERT_NE(pcq_OpenDevice(nullptr, &info_, &lib_, PCQ_MODE_QUERY, nullptr), 0u);
        TrayInfo *trays = nullptr;
        // A non-zero start makes it visible that a refused read sets the count to 0.
        DWORD count = 7;
        EXPECT_EQ(pcq_ReadDeviceTrays(nullptr, &lib_, &trays, &count), 0) << device;
        EXPECT_EQ(trays, nullptr);
        EXPECT_EQ(count, 0u);
        // The device is closed in each round so that the next opening starts from a closed
        // library.
        pcq_LibCloseDevice(&lib_, lib_.device);
    }
    // A monitor size whose micrometres pass 31 bits matches no paper.
    PutTrays(Trays(1, {{1, 0, 0, 1, 0, 0x7FFFFFFF, 2100, 1}}));
    TrayInfo *trays = nullptr;
    DWORD count = 0;
    ASSERT_EQ(pcq_ReadDeviceTrays(printer_, nullptr, &trays, &count), 1);
    // 0x7FFFFFFF times 100 does not fit, so the size becomes all ones instead of a wrapped number
    // that might equal a real paper. The read still succeeds, and the other side converts
    // normally: 2100 times 100 is 210000.
    EXPECT_EQ(trays[0].feedSize, 0xFFFFFFFFu);
    EXPECT_EQ(trays[0].crossFeedSize, 210000u);
    delete[] trays;
}

}  // namespace

namespace {

TEST_F(PcqDevice, NetworkAddressInWebPageMode)
{
    Device("address 192.168.7.20\n");
    WCHAR address[PCQ_STRING_CHARS] = u"x";
    ASSERT_EQ(pcq_QueryNetworkAddress(nullptr, &info_, u"10.0.0.7", address), 1);
    EXPECT_EQ(std::u16string(address), u"192.168.7.20");
    EXPECT_TRUE(Logged("_VIDIZA_Mode 2 -> 0"));
    EXPECT_TRUE(Logged("VIDIZA_CloseDevice"));
    Device("int Other 0 1\n");
    EXPECT_EQ(pcq_QueryNetworkAddress(nullptr, &info_, nullptr, address), 0);
    // On failure the buffer is emptied, so the address from the first query does not linger;
    // pcq_GetAttribute, by contrast, leaves its output untouched.
    EXPECT_EQ(address[0], 0);
}

TEST(PcqAddress, OnlyHostAndIpCharactersGoIntoAUrl)
{
    struct Case {
        const char16_t *address;
        BOOL plain;
    };
    // Dots, hyphens, colons and square brackets pass, which covers host names and both IP forms. A
    // slash, quote, space or question mark is refused, as are an empty and a null address.
    const Case cases[] = {{u"192.168.7.20", TRUE},   {u"printer-3.example", TRUE}, {u"[fe80::1]", TRUE},
                          {u"", FALSE},             {u"a/b", FALSE},             {u"x\" /c calc", FALSE},
                          {u"host?q", FALSE},       {nullptr, FALSE}};
    for (const Case &c : cases)
        EXPECT_EQ(pcq_IsPlainAddress(c.address), c.plain);
}

// The parts are placed at bits 16, 8 and 0, so 1, 2, 3 gives 0x010203. High bits shifted out are
// dropped: 0xFFFFFFFF as the first part leaves 0xFFFF0000.
TEST(PcqVersion, ThresholdNumbersInUnsignedArithmetic)
{
    EXPECT_EQ(pcq_VersionNumber(1, 2, 3), 0x010203u);
    EXPECT_EQ(pcq_VersionNumber(0xFFFFFFFF, 0, 0), 0xFFFF0000u);
    // The parts overlap here and are combined bitwise; adding them would give 0xFFFEFEFF instead.
    EXPECT_EQ(pcq_VersionNumber(-1, -1, -1), 0xFFFFFFFFu);
}

}  // namespace
