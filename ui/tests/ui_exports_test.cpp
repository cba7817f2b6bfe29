// The exports' answers to the cases Windows' callers meet: sizes, copies of
// the public part only, the printing check's error text in buffers of every
// size, the colour profile's buffer protocol, the printer events; each with a
// sentinel last error before the call.
#include "ui_exports_testing.h"

#include "dmv.h"
#include "itm_caps.h"
#include "plt/spooler.h"
#include "plt/user.h"
#include "sto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// A value the calls under test would not set themselves, so finding it afterwards shows that the
// last error was left alone. Cases that call CurrentDevmode first set it again, because that
// helper goes through an export too.
constexpr DWORD kSentinel = 0xDEADBEEF;

// The tests expect an open printer count of 2 whenever a call is over. That is the fixture's own
// baseline, with admin_ as one of the two, so a third handle is one the call did not close.
class ExportsTest : public exportstests::AdminFixture {
protected:
    // The printer's current DEVMODE as DrvDocumentProperties copies it out.
    std::vector<BYTE> CurrentDevmode()
    {
        std::vector<BYTE> out(UI_DEVMODE_BYTES, 0);
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one. After a failure the caller goes on with whatever
        // the buffer holds.
        EXPECT_EQ(DrvDocumentProperties(nullptr, Printer(), name_.data(), (PDEVMODEW)out.data(), nullptr, DM_COPY),
                  IDOK);
        return out;
    }
};

// The check of DevQueryPrintEx on a DEVMODE of another driver, with an error
// buffer of chars characters inside a larger one filled with 'X'.
struct QueryResult {
    // The answer is kept beside cchNeeded and a copy of all 16 characters, so a test can look past
    // the size it claimed.
    BOOL answer;
    DWORD needed;
    std::u16string buffer;
};
// The chars argument is only what the call is told. The real buffer has 16 characters, so a write
// past a smaller claim lands on an 'X' and shows in the result. Do not pass more than 16 together
// with a buffer.
QueryResult QueryForeign(DWORD chars, bool withBuffer)
{
    DEVMODEW foreign = {};
    foreign.dmSpecVersion = 0x0300;
    foreign.dmSize = sizeof(DEVMODEW);
    // No private part follows the public one. The variable is a bare DEVMODEW, so a larger value
    // would claim bytes behind it that do not belong to it.
    foreign.dmDriverExtra = 0;
    std::u16string buffer(16, u'X');
    DEVQUERYPRINT_INFO info = {};
    info.cbSize = sizeof(info);
    info.pDevMode = &foreign;
    // Without a buffer the pointer is null while cchErrorStr still holds chars, so the call must
    // look at the pointer and not at the count alone.
    info.pszErrorStr = withBuffer ? buffer.data() : nullptr;
    info.cchErrorStr = chars;
    BOOL answer = DevQueryPrintEx(&info);
    return {answer, info.cchNeeded, buffer};
}

TEST_F(ExportsTest, EveryExportAnswersItsEdgeCaseAndKeepsTheLastError)
{
    struct Case {
        // Worded as the failure, not as the expected behaviour, because it is read in the trace of
        // a case that failed.
        const char *name;
        std::function<void()> run;
        DWORD lastError;  // what the call leaves
    };
    const Case cases[] = {
        {"fMode 0 does not answer the DEVMODE size",
         [&] { EXPECT_EQ(DrvDocumentProperties(nullptr, Printer(), name_.data(), nullptr, nullptr, 0), 1548); },
         kSentinel},
        {"a copy of an input without driver extra writes more than the public part",
         [&] {
             // The private bytes stay in the vector behind the public part, but a dmDriverExtra of
             // 0 declares them not part of the input. The output has to follow that declaration.
             std::vector<BYTE> in = CurrentDevmode();
             ((DEVMODEW *)in.data())->dmDriverExtra = 0;
             // The output has room for the full size, and its 0xAB filling shows how far the call
             // wrote. The loop below starts at sizeof(DEVMODEW) and leaves the case at the first
             // byte that changed.
             std::vector<BYTE> out(UI_DEVMODE_BYTES, 0xAB);
             SetLastError(kSentinel);
             EXPECT_EQ(DrvDocumentProperties(nullptr, Printer(), name_.data(), (PDEVMODEW)out.data(),
                                             (PDEVMODEW)in.data(), DM_COPY),
                       IDOK);
             EXPECT_EQ(((DEVMODEW *)out.data())->dmDriverExtra, 0);
             EXPECT_EQ(((DEVMODEW *)out.data())->dmSize, sizeof(DEVMODEW));
             for (size_t i = sizeof(DEVMODEW); i < out.size(); i++)
                 ASSERT_EQ(out[i], 0xAB) << "byte " << i << " written";
         },
         kSentinel},
        {"a mode without DM_COPY or DM_UPDATE writes the output",
         [&] {
             std::vector<BYTE> out(UI_DEVMODE_BYTES, 0xAB);
             EXPECT_EQ(DrvDocumentProperties(nullptr, Printer(), name_.data(), (PDEVMODEW)out.data(), nullptr,
                                             DM_MODIFY),
                       IDOK);
             // One byte is enough: a DEVMODE copied out would begin here, with the first character
             // of dmDeviceName.
             EXPECT_EQ(out[0], 0xAB);
         },
         kSentinel},
        {"the advanced properties without an output open a sheet",
         [&] {
             EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, Printer(), name_.data(), nullptr, nullptr), TRUE);
             // The loop empties the log before each case, so a box found here was shown by this
             // call.
             EXPECT_TRUE(plt_MessageBoxLog().empty());
         },
         kSentinel},
        {"the printing check does not cut its text to 9 characters and a NUL",
         [&] {
             // Ten characters hold nine of text and the NUL: "Invalid D" and the terminator. The
             // other 16 - 10 = 6 characters must still be 'X'.
             QueryResult r = QueryForeign(10, true);
             EXPECT_FALSE(r.answer);
             // The length reported is that of the whole text and not of the part that fitted, so
             // it is 27 for a buffer of 10 characters, for one of 0 and for none.
             EXPECT_EQ(r.needed, 27u);
             EXPECT_EQ(r.buffer.substr(0, 10), std::u16string(u"Invalid D") + u'\0');
             EXPECT_EQ(r.buffer.substr(10), std::u16string(6, u'X'));
         },
         kSentinel},
        {"the printing check writes into an error buffer of 0 characters",
         [&] {
             // With a size of 0 there is no room even for the terminator, so all 16 characters
             // stay as they were.
             QueryResult r = QueryForeign(0, true);
             EXPECT_FALSE(r.answer);
             EXPECT_EQ(r.needed, 27u);
             EXPECT_EQ(r.buffer, std::u16string(16, u'X'));
         },
         kSentinel},
        {"the printing check without a buffer does not report the length",
         [&] { EXPECT_EQ(QueryForeign(10, false).needed, 27u); }, kSentinel},
        {"the printing check refuses the driver's own DEVMODE, or none",
         [&] {
             std::vector<BYTE> own = CurrentDevmode();
             DEVQUERYPRINT_INFO info = {};
             info.cbSize = sizeof(info);
             info.pDevMode = (PDEVMODEW)own.data();
             SetLastError(kSentinel);
             EXPECT_TRUE(DevQueryPrintEx(&info));
             // A missing DEVMODE is accepted, while a missing info structure is refused. Neither
             // answer touches the last error.
             info.pDevMode = nullptr;
             EXPECT_TRUE(DevQueryPrintEx(&info));
             EXPECT_FALSE(DevQueryPrintEx(nullptr));
         },
         kSentinel},
        {"the colour profile answers a query other than the device profile",
         [&] {
             std::vector<BYTE> own = CurrentDevmode();
             WCHAR profile[64];
             // The buffer is larger than the profile name needs, so the refusal comes from the
             // kind of query and not from the size.
             ULONG bytes = sizeof(profile), kind = 0;
             SetLastError(kSentinel);
             EXPECT_FALSE(DrvQueryColorProfile(Printer(), (PDEVMODEW)own.data(), 1, profile, &bytes, &kind));
         },
         kSentinel},
        {"a profile buffer one byte short does not get the exact size",
         [&] {
             std::vector<BYTE> own = CurrentDevmode();
             WCHAR profile[64] = {};
             // The size is in bytes and includes the NUL: 11 characters and the terminator make 12
             // × 2 = 24. The first call offers 23.
             const ULONG exact = sizeof(u"brc5150.icm");
             ULONG bytes = exact - 1, kind = 0;
             SetLastError(kSentinel);
             EXPECT_FALSE(DrvQueryColorProfile(Printer(), (PDEVMODEW)own.data(), QCP_DEVICEPROFILE, profile, &bytes,
                                               &kind));
             // The failed call puts the size it needs into bytes, and the second call passes that
             // same variable back. This is the usual way to ask for a size and then retry.
             EXPECT_EQ(bytes, exact);
             EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
             // The refusal has just left ERROR_INSUFFICIENT_BUFFER. Without the reset the loop
             // could not tell whether the successful call keeps the last error.
             SetLastError(kSentinel);
             EXPECT_TRUE(DrvQueryColorProfile(Printer(), (PDEVMODEW)own.data(), QCP_DEVICEPROFILE, profile, &bytes,
                                              &kind));
             EXPECT_EQ(std::u16string(profile), u"brc5150.icm");
             EXPECT_EQ(kind, (ULONG)QCP_PROFILEDISK);
         },
         kSentinel},
        {"the paper count through the export differs from the core's",
         [&] {
             // Without an output buffer the capability answers only how many papers there are. The
             // second call must give the same number, since a caller sizes its array by the first.
             LONG count = (LONG)DrvDeviceCapabilities(Printer(), name_.data(), DC_PAPERS, nullptr, nullptr);
             EXPECT_GT(count, 0);
             // One element more than the count, filled with 0xFFFF, as a guard behind the last
             // paper.
             std::vector<WORD> papers(count + 1, 0xFFFF);
             EXPECT_EQ((LONG)DrvDeviceCapabilities(Printer(), name_.data(), DC_PAPERS, papers.data(), nullptr),
                       count);
             EXPECT_EQ(papers[count], 0xFFFF) << "written past the count";
         },
         kSentinel},
        {"an unknown capability does not answer GDI_ERROR",
         [&] { EXPECT_EQ(DrvDeviceCapabilities(Printer(), name_.data(), 999, nullptr, nullptr), UI_CAPS_ERROR); },
         kSentinel},
        {"a level 2 upgrade is not refused with ERROR_INVALID_PARAMETER",
         [&] {
             // The structure is a filled level 1 block, so the first call is refused for its
             // level. The second has the right level and no block. The loop reads the last error
             // once, after both.
             DRIVER_UPGRADE_INFO_1 info = {name_.data(), nullptr};
             EXPECT_FALSE(DrvUpgradePrinter(2, (LPBYTE)&info));
             EXPECT_FALSE(DrvUpgradePrinter(1, nullptr));
         },
         (DWORD)ERROR_INVALID_PARAMETER},
        {"a conversion without a printer name does not fail",
         [&] {
             LONG needed = UI_DEVMODE_BYTES;
             EXPECT_FALSE(DrvConvertDevMode(nullptr, nullptr, nullptr, &needed, CDM_DRIVER_DEFAULT));
         },
         kSentinel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plt_ClearMessageBoxLog();
        // Set before every run, so a case starts with neither the error nor, through the line
        // above, the message boxes of the one before it.
        SetLastError(kSentinel);
        c.run();
        // Read straight after the run, before another platform call could replace it.
        EXPECT_EQ(GetLastError(), c.lastError);
        EXPECT_EQ(plt_OpenPrinterCount(), 2u) << "a printer handle left open";
    }
}

TEST_F(ExportsTest, DocumentPropertiesWithoutTheCommonSheetLibraryFailWithTheLoadersError)
{
    std::string library = RootPath("drives/c/Windows/System32/compstui.dll");
    ASSERT_EQ(std::remove(library.c_str()), 0) << library;
    std::vector<BYTE> out(UI_DEVMODE_BYTES, 0xAB);
    SetLastError(kSentinel);
    // The prompt is what needs the library. The answer -1 differs from both IDOK and IDCANCEL, so
    // a caller can tell a sheet that could not open from one the user closed.
    EXPECT_EQ(DrvDocumentProperties(nullptr, Printer(), name_.data(), (PDEVMODEW)out.data(), nullptr,
                                    DM_COPY | DM_PROMPT),
              -1);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(out[0], 0xAB) << "something was written as if the user pressed OK";
}

TEST_F(ExportsTest, PrinterPropertiesStoreTheDeviceSheetOnlyThroughAHandleThatMayChangeThePrinter)
{
    struct Case {
        const char *name;
        HANDLE printer;
        bool stored;  // the write probe and the sheet's settings reach printer data
    };
    const Case cases[] = {
        {"a handle that may administer the printer does not store", admin_, true},
        {"a handle that may only print stores, as if the sheet were writable", Printer(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are removed before each run. Otherwise the second case would find what the
        // first one stored and could not show that its own handle wrote nothing.
        DeletePrinterDataW(admin_, (LPWSTR)u"Permission");
        DeletePrinterDataW(admin_, (LPWSTR)u"PrinterDataSize");
        Script(std::string(sheettests::kDeviceOpen) + "ok\n");
        // OK is reported for both handles: the answer tells how the user closed the sheet, not
        // whether the settings could be stored.
        EXPECT_TRUE(PrinterProperties(Owner(), c.printer)) << "OK on the sheet reported as cancelled";
        DWORD type = 0, needed = 0, probe = 0;
        EXPECT_EQ(GetPrinterDataW(admin_, (LPWSTR)u"Permission", &type, (LPBYTE)&probe, sizeof probe, &needed) ==
                      ERROR_SUCCESS,
                  c.stored);
        void *stored = nullptr;
        DWORD size = 0;
        EXPECT_EQ(sto_ReadChunkedData(admin_, &size, CHUNK_PRINTER_DATA, 0, &stored, FALSE) != 0, c.stored);
        GlobalFree(stored);
        EXPECT_EQ(plt_OpenPrinterCount(), 2u);
    }
}

TEST_F(ExportsTest, InitialisingAPrinterKeepsItsIdentityAndMigratesItsSettings)
{
    HANDLE admin = admin_;
    BYTE before[STO_PRNID_BYTES] = {}, after[STO_PRNID_BYTES] = {};
    // The printer must already have an identity, or the comparison below would prove nothing about
    // keeping it.
    ASSERT_TRUE(sto_ReadPrnId(admin, before));
    SetLastError(kSentinel);
    EXPECT_TRUE(DrvPrinterEvent(name_.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
    ASSERT_TRUE(sto_ReadPrnId(admin, after));
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << "the identity was made anew";
    void *kdev = nullptr;
    DWORD size = 0;
    EXPECT_TRUE(sto_ReadChunkedPrinterData(admin, &kdev, &size, u"K_Dev", u"K_DevSize"))
        << "no default document settings stored";
    GlobalFree(kdev);
    DWORD type = 0, needed = 0;
    WCHAR value[64];
    EXPECT_EQ(GetPrinterDataW(admin, (LPWSTR)u"SPLUserModePrinterDriver", &type, (LPBYTE)value, sizeof value,
                              &needed),
              (DWORD)ERROR_SUCCESS);
    // Events the driver does not handle, and a printer that cannot be found, are both answered
    // with TRUE.
    EXPECT_TRUE(DrvPrinterEvent(name_.data(), 99, 0, 0)) << "another event reports a failure";
    EXPECT_TRUE(DrvPrinterEvent((LPWSTR)u"no such printer", PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_EQ(plt_OpenPrinterCount(), 2u);
}

TEST_F(ExportsTest, TheDirectoryServiceValuesFollowTheInstalledOptions)
{
    struct Case {
        const char *name;
        DWORD options;
        BYTE stapler;
        BYTE duplex, stapling;
    } cases[] = {
        {"nothing installed publishes a capability", 0, 1, 0, 0},
        {"the duplex unit is not published", 0x40, 0, 1, 0},
        {"a stapler not in use is published", 0x10, 0, 0, 0},
        {"a stapler in use is not published", 0x10, 1, 0, 1},
        {"the other stapler bit is not read", 0x80000, 1, 0, 1},
    };
    HANDLE admin = admin_;
    DeviceSettings device;
    // Loaded once and then changed in memory. Each case sets both the options and the stapler
    // item, so nothing carries over from the case before.
    ASSERT_TRUE(dmv_LoadDeviceSettings(admin, &device, session_));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::memcpy(device.bytes + 8, &c.options, sizeof c.options);
        ValueSlot slot;
        WORD type = 0;
        DWORD size = 0;
        // Read first to learn the item's type and to fill the slot. Only the raw value is then
        // replaced, and the item is written back with the type it reported.
        ASSERT_EQ(itm_GetValue(ITEM_STAPLER_IN_USE, nullptr, &device, &type, &size, &slot), ITM_STATUS_OK);
        slot.raw = c.stapler;
        ASSERT_TRUE(itm_SetItemValue(ITEM_STAPLER_IN_USE, nullptr, &device, -1, type, &slot));
        EXPECT_TRUE(ui_PublishDsCapabilities(admin, &device));
        // A start value of 9 is neither answer, so a value that was not published cannot pass for
        // 0 or 1.
        BYTE duplex = 9, stapling = 9;
        DWORD dataType = 0, needed = 0;
        GetPrinterDataExW(admin, u"DsDriver", u"printDuplexSupported", &dataType, &duplex, 1, &needed);
        EXPECT_EQ(dataType, (DWORD)REG_BINARY);
        GetPrinterDataExW(admin, u"DsDriver", u"printStaplingSupported", &dataType, &stapling, 1, &needed);
        EXPECT_EQ(duplex, c.duplex);
        EXPECT_EQ(stapling, c.stapling);
    }
    // With a data write made to fail, the answer must be FALSE, so the caller learns that the
    // published values may be incomplete.
    plt_FailPrinterDataWrite(2, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ui_PublishDsCapabilities(admin, &device)) << "a failed write is reported as success";
}

} // namespace

namespace {

// What the spooler's calls into the printer's configuration module answer:
// the installed module, loaded by the spooler as Windows loads it.
TEST_F(ExportsTest, TheSpoolerReachesTheConfigurationModule)
{
    // The count comes from the export itself, so the check compares the two ways in and does not
    // depend on how many papers the model has.
    LONG papers = (LONG)DrvDeviceCapabilities(Printer(), name_.data(), DC_PAPERS, nullptr, nullptr);
    EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_PAPERS, nullptr, nullptr), papers);
    SetLastError(kSentinel);
    EXPECT_EQ(DeviceCapabilitiesW(u"no such printer", nullptr, DC_PAPERS, nullptr, nullptr), -1);
    // Which error is set is left open; it only has to differ from the sentinel.
    EXPECT_NE(GetLastError(), kSentinel) << "a failure without its reason";

    EXPECT_EQ(DocumentPropertiesW(nullptr, Printer(), name_.data(), nullptr, nullptr, 0), UI_DEVMODE_BYTES);
    std::vector<BYTE> out(UI_DEVMODE_BYTES, 0);
    // No handle is passed here, so the printer must be found by its name alone. The handle count
    // at the end covers whatever is opened for that.
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name_.data(), (PDEVMODEW)out.data(), nullptr, DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(((DEVMODEW *)out.data())->dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(((DEVMODEW *)out.data())->dmDriverExtra, UI_DEVMODE_BYTES - sizeof(DEVMODEW));

    // A printer made for a test is not initialised unless the test asks.
    BYTE id[STO_PRNID_BYTES];
    for (bool initialise : {false, true}) {
        SCOPED_TRACE(initialise ? "initialised" : "left as made");
        // Each pass makes a printer of its own, so the one left as made cannot gain an identity
        // from the other pass.
        std::u16string other = initialise ? u"Second" : u"First";
        ASSERT_TRUE(plt_AddTestPrinter(other, u"brenna brc5150", u"brc5150.ddd", 0, initialise));
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(other.data(), &h, nullptr));
        EXPECT_EQ(sto_ReadPrnId(h, id) != 0, initialise);
        ClosePrinter(h);
    }

    // The driver installed again: each of its printers is migrated.
    DeletePrinterDataW(admin_, (LPWSTR)u"K_DevSize");
    void *none = nullptr;
    DWORD length = 0;
    // Only the size value was deleted, and that alone makes the stored settings unreadable. The
    // check must hold here, or reading them after the installation would not prove a migration.
    ASSERT_FALSE(sto_ReadChunkedPrinterData(admin_, &none, &length, u"K_Dev", u"K_DevSize"));
    std::vector<BYTE> info(4096);
    DWORD needed = 0;
    // The strings of a level 2 block lie in the same buffer as the structure and are reached by
    // pointers into it, so info must stay unchanged until AddPrinterDriverW has returned.
    ASSERT_TRUE(GetPrinterDriverW(admin_, nullptr, 2, info.data(), (DWORD)info.size(), &needed));
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, info.data())) << GetLastError();
    void *kdev = nullptr;
    DWORD size = 0;
    EXPECT_TRUE(sto_ReadChunkedPrinterData(admin_, &kdev, &size, u"K_Dev", u"K_DevSize"))
        << "the printer was not migrated";
    GlobalFree(kdev);
    EXPECT_EQ(plt_OpenPrinterCount(), 2u);
}

} // namespace
