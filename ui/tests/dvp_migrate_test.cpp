// The migration of a printer's stored settings through DrvUpgradePrinter: what
// is rebuilt (absent or damaged blocks), what is kept (a block that cannot be
// read, or one a newer driver wrote), the old device layouts converted, and no
// printer handle left open on any path.
#include "ui_exports_testing.h"

#include "dmv.h"
#include "dvp.h"
#include "plt/spooler.h"
#include "sto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture for the tests below. device_ holds the settings loaded in SetUp, and the Put and Mark
// helpers change copies of it, so one case's edits never reach the next. The document block is
// stored in chunks under K_Dev with its length in K_DevSize, the device block likewise under
// PrinterData and PrinterDataSize.
class MigrationTest : public exportstests::AdminFixture {
protected:
    void SetUp() override
    {
        AdminFixture::SetUp();
        ASSERT_TRUE(dmv_LoadDeviceSettings(admin_, &device_, session_));
    }
    void TearDown() override
    {
        // The injected read failure outlives a test that a failed ASSERT ended early, so it is
        // cleared here before the base class cleans up.
        plt_FailPrinterDataRead(u"", 0);
        AdminFixture::TearDown();
    }
    // The upgrade as the spooler calls it; FALSE with the last error.
    BOOL Upgrade()
    {
        // Level 1 of the call goes with DRIVER_UPGRADE_INFO_1; the null second member names no old
        // driver directory.
        DRIVER_UPGRADE_INFO_1 info = {name_.data(), nullptr};
        return DrvUpgradePrinter(1, (LPBYTE)&info);
    }
    // The stored bytes of a chunked value, empty when it cannot be read.
    std::string Stored(const char16_t *base, const char16_t *size)
    {
        void *data = nullptr;
        DWORD length = 0;
        // An absent value and one whose read fails both give an empty string, so callers compare
        // bytes only while no read failure is injected.
        if (!sto_ReadChunkedPrinterData(admin_, &data, &length, base, size))
            return {};
        // The length is passed because the block is binary and can hold zero bytes.
        std::string bytes((const char *)data, length);
        GlobalFree(data);
        return bytes;
    }
    std::string StoredDevice() { return Stored(u"PrinterData", u"PrinterDataSize"); }
    std::string StoredDocument() { return Stored(u"K_Dev", u"K_DevSize"); }
    void PutDocument(const std::string &bytes)
    {
        // A failed ASSERT in a helper marks the test failed but returns only from the helper; the
        // test body carries on.
        ASSERT_TRUE(sto_WriteChunkedPrinterData(admin_, bytes.data(), (DWORD)bytes.size(), u"K_Dev", u"K_DevSize"));
    }
    // A device block of the given versions stored as the printer's.
    void PutDevice(WORD format, WORD layout)
    {
        DeviceSettings block = device_;
        SetWord(&block, ITEM_DEVICE_CONFIG_STAMP, format);
        SetWord(&block, ITEM_DEVICE_LAYOUT_WORD, layout);
        ASSERT_TRUE(sto_WriteChunkedData(admin_, &block, sizeof block, CHUNK_PRINTER_DATA));
    }
    // Stored settings that differ from the defaults but read well.
    void MarkDocument()
    {
        ExtendedSettings block;
        ASSERT_TRUE(sto_LoadSettingsSections(admin_, session_, nullptr, STORE_PRINTER_DATA, nullptr, &block, nullptr,
                                             nullptr));
        // XOR with a nonzero mask changes the byte whatever it held, for example 0x00 becomes
        // 0x5A, so a later rebuild from the defaults shows up as different bytes.
        block.bytes[EXTENDED_SETTINGS_SIZE - 1] ^= 0x5A;
        ASSERT_TRUE(sto_SaveSettingsSections(admin_, session_, nullptr, STORE_PRINTER_DATA, nullptr, 0, &block,
                                             nullptr, 0));
    }
    void MarkDevice()
    {
        DeviceSettings block = device_;
        SetWord(&block, ITEM_UI_LANGUAGE, 77);
        ASSERT_TRUE(sto_WriteChunkedData(admin_, &block, sizeof block, CHUNK_PRINTER_DATA));
    }
    static void SetWord(DeviceSettings *block, WORD item, WORD value)
    {
        ValueSlot slot;
        slot.raw = value;
        ASSERT_TRUE(itm_SetItemValue(item, nullptr, block, -1, ITEM_TYPE_WORD, &slot)) << item;
    }
    // The stored device block's version words, 0 when it cannot be read.
    DWORD StoredDeviceWord(WORD item)
    {
        std::string bytes = StoredDevice();
        // The size is checked before the memcpy below, which would otherwise read past a shorter
        // block.
        if (bytes.size() != sizeof(DeviceSettings))
            return 0;
        DeviceSettings block;
        std::memcpy(&block, bytes.data(), sizeof block);
        return (DWORD)dmv_GetValueOrMinusOne(nullptr, &block, item);
    }

    DeviceSettings device_;
};

TEST_F(MigrationTest, RebuildsOnlyWhatIsAbsentOrDamagedAndKeepsWhatItCannotRead)
{
    // A KDEV001 section a newer driver wrote: the head with a higher version.
    std::string newer(24 + EXTENDED_SETTINGS_SIZE, '\x11');
    // The head is 24 bytes: the tag takes 16 (seven UTF-16 characters and the terminator), the
    // version sits at 16 and the payload size at 20. The payload of 0x11 bytes follows at 24.
    std::memcpy(newer.data(), u"KDEV001", 16);
    DWORD version = 0x6000, size = EXTENDED_SETTINGS_SIZE;
    std::memcpy(newer.data() + 16, &version, 4);
    std::memcpy(newer.data() + 20, &size, 4);
    struct Case {
        // Worded as the fault that a failure would mean, since SCOPED_TRACE prints it next to the
        // failed check.
        const char *name;
        std::function<void()> damage;  // what is stored before the upgrade
        const char16_t *unreadable;    // a value every read of which fails
        BOOL answer;
        bool documentKept, deviceKept;  // the bytes stored before stay as they were
    } cases[] = {
        {"missing document settings are not given the defaults",
         [&] { ASSERT_TRUE(DeletePrinterDataW(admin_, (LPWSTR)u"K_DevSize") == ERROR_SUCCESS); }, nullptr, TRUE,
         false, true},
        {"damaged document settings are not rebuilt", [&] { PutDocument("not a section at all"); }, nullptr, TRUE,
         false, true},
        {"document settings of a newer driver are overwritten", [&] { PutDocument(newer); }, nullptr, TRUE, true,
         true},
        {"unreadable document settings are overwritten or reported as migrated", [&] { MarkDocument(); },
         u"K_DevSize", FALSE, true, true},
        {"device settings of a newer driver are overwritten", [&] { PutDevice(0x2200, DMV_LAYOUT_WORD); }, nullptr,
         TRUE, true, true},
        {"unreadable device settings are overwritten or reported as migrated", [&] { MarkDevice(); },
         u"PrinterDataSize", FALSE, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from freshly rebuilt stores.
        sto_DeleteChunkedData(admin_, CHUNK_PRINTER_DATA);
        // Removing the size value is enough for the document block to count as absent, even with
        // its chunks still stored.
        DeletePrinterDataW(admin_, (LPWSTR)u"K_DevSize");
        ASSERT_TRUE(Upgrade());
        c.damage();
        // Taken after the damage but before the read failure is injected; later, the unreadable
        // block would come back empty and the comparison would mean nothing.
        std::string document = StoredDocument(), device = StoredDevice();
        if (c.unreadable)
            plt_FailPrinterDataRead(c.unreadable, ERROR_NOT_ENOUGH_MEMORY);
        // A marker value: finding it unchanged after the call shows that the migration leaves the
        // last error alone, whether it succeeds or fails.
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(Upgrade(), c.answer);
        EXPECT_EQ(GetLastError(), 0xDEADBEEFu) << "a failed migration sets a last error";
        // Reads have to work again before the stored bytes are compared.
        plt_FailPrinterDataRead(u"", 0);
        // With the size value deleted, for example, document is empty and the rebuilt block is
        // not, so the comparison is false, as documentKept expects.
        EXPECT_EQ(StoredDocument() == document, c.documentKept);
        EXPECT_EQ(StoredDevice() == device, c.deviceKept);
        ExtendedSettings block;
        if (!c.documentKept) {
            EXPECT_TRUE(sto_LoadSettingsSections(admin_, session_, nullptr, STORE_PRINTER_DATA, nullptr, &block,
                                                 nullptr, nullptr))
                << "the rebuilt document settings do not load";
        }
        // The count must be back at two after each case; a handle leaked by either Upgrade call
        // would raise it.
        EXPECT_EQ(plt_OpenPrinterCount(), 2u) << "a printer handle left open";
    }
}

TEST_F(MigrationTest, ConvertsEveryOldDeviceLayoutToTheCurrentOne)
{
    for (WORD layout : {0x5010, 0x4006, 0x4005, 0x4002, 0x3000, 0x0100}) {
        SCOPED_TRACE(layout);
        // The format word stays at 0x2100 while the layout varies, so each pass exercises one
        // layout conversion.
        PutDevice(0x2100, layout);
        EXPECT_TRUE(Upgrade());
        EXPECT_EQ(StoredDeviceWord(ITEM_DEVICE_CONFIG_STAMP), DMV_FORMAT_WORD);
        EXPECT_EQ(StoredDeviceWord(ITEM_DEVICE_LAYOUT_WORD), DMV_LAYOUT_WORD);
        INT status = -1;
        DeviceSettings loaded;
        EXPECT_TRUE(dmv_LoadDeviceSettingsStatus(admin_, &loaded, session_, &status));
        // The status is what proves the conversion, because the loader also returns TRUE when it
        // falls back to the defaults.
        EXPECT_EQ(status, STO_LOAD_OK);
    }
}

TEST_F(MigrationTest, TheLoadersSayWhyABlockWasNotTaken)
{
    struct Case {
        const char *name;
        std::function<void()> make;
        INT device, document;
    } cases[] = {
        {"stored blocks", [] {}, STO_LOAD_OK, STO_LOAD_OK},
        {"nothing stored",
         [&] {
             ASSERT_TRUE(sto_DeleteChunkedData(admin_, CHUNK_PRINTER_DATA));
             ASSERT_EQ(DeletePrinterDataW(admin_, (LPWSTR)u"K_DevSize"), (DWORD)ERROR_SUCCESS);
         },
         STO_LOAD_ABSENT, STO_LOAD_ABSENT},
        {"a chunk missing",
         [&] {
             // The size values stay, so the blocks count as damaged and not as absent.
             ASSERT_EQ(DeletePrinterDataW(admin_, (LPWSTR)u"PrinterData1"), (DWORD)ERROR_SUCCESS);
             ASSERT_EQ(DeletePrinterDataW(admin_, (LPWSTR)u"K_Dev1"), (DWORD)ERROR_SUCCESS);
         },
         STO_LOAD_DAMAGED, STO_LOAD_DAMAGED},
        {"unreadable",
         [&] {
             // Only a device chunk fails to read, so the document status stays OK.
             plt_FailPrinterDataRead(u"PrinterData1", ERROR_ACCESS_DENIED);
         },
         STO_LOAD_FAILED, STO_LOAD_OK},
        {"newer", [&] { PutDevice(0x2200, DMV_LAYOUT_WORD); }, STO_LOAD_NEWER, STO_LOAD_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sto_DeleteChunkedData(admin_, CHUNK_PRINTER_DATA);
        DeletePrinterDataW(admin_, (LPWSTR)u"K_DevSize");
        ASSERT_TRUE(Upgrade());
        c.make();
        DeviceSettings device;
        ExtendedSettings document;
        INT deviceStatus = -1, documentStatus = -1;
        EXPECT_TRUE(dmv_LoadDeviceSettingsStatus(admin_, &device, session_, &deviceStatus))
            << "the old answer (the defaults) changed";
        sto_LoadSettingsSectionsStatus(admin_, session_, nullptr, STORE_PRINTER_DATA, nullptr, &document, nullptr,
                                       nullptr, &documentStatus);
        EXPECT_EQ(deviceStatus, c.device);
        EXPECT_EQ(documentStatus, c.document);
        // Left in place, the failure would also hit the next case's rebuild.
        plt_FailPrinterDataRead(u"", 0);
    }
}

TEST_F(MigrationTest, TheFontTableModeOnlyMakesSureTheTableExists)
{
    ASSERT_TRUE(sto_DeleteChunkedData(admin_, CHUNK_FONT_SUB_TABLE));
    ASSERT_TRUE(sto_DeleteChunkedData(admin_, CHUNK_PRINTER_DATA));
    // Both stores were deleted above, so whatever exists afterwards was written by this call.
    EXPECT_EQ(dvp_MigratePrinterSettings(admin_, session_, DVP_MIGRATE_FONTS), 1);
    LPWSTR table = sto_ReadStoredFontSubstTable(admin_);
    EXPECT_NE(table, nullptr);
    GlobalFree(table);
    EXPECT_TRUE(StoredDevice().empty()) << "the font mode migrated the device settings";
}

TEST_F(MigrationTest, APrinterWithoutItsModelFailsAndIsClosed)
{
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(name_.data(), &h, nullptr));
    std::vector<BYTE> info(4096);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 2, info.data(), (DWORD)info.size(), &needed));
    // Closed here so that this handle is not part of the count checked at the end.
    ClosePrinter(h);
    std::u16string data = ((DRIVER_INFO_2W *)info.data())->pDataFile;
    // Keeps what follows the last backslash. Without one, rfind gives npos, adding 1 wraps to 0
    // and the whole name is used.
    std::string host = brtest::DriverDirectoryHostPath() + "/" + brtest::U8(data.substr(data.rfind(u'\\') + 1));
    // Removing the data file from the driver directory is what leaves the printer without its
    // model.
    ASSERT_EQ(std::remove(host.c_str()), 0) << host;
    SetLastError(0xDEADBEEF);
    EXPECT_FALSE(Upgrade());
    EXPECT_EQ(GetLastError(), 0xDEADBEEFu);
    EXPECT_EQ(plt_OpenPrinterCount(), 2u) << "the printer was left open";
}

} // namespace
