// Settings lifecycle: item reads with the colour-mode rules, DEVMODE migration
// and DrvConvertDevMode's size and mode rules, device-settings migration, load
// and save.
#include "dmv.h"

#include "cst_testing.h"
#include "itm_behav.h"
#include "plt/root.h"
#include "plt/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace csttest;

// Every test starts with an open test model, a queue named Office bound to it, a handle to that
// queue and default settings in both blocks. The tests then change single fields of those blocks,
// so a difference from the defaults comes from the test itself.
class Lifecycle : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The order matters: building the defaults needs the session opened here, and OpenPrinterW
        // can only find a queue that has been added.
        OpenModel(TestModel());
        ASSERT_TRUE(plt_AddTestPrinter(u"Office", u"Brenna Test", u"model.ddd"));
        std::u16string name = u"Office";
        // The null printer defaults ask for no particular access. The save test depends on that,
        // because this handle has to be refused when it tries to write.
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer_, nullptr));
        ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("Office")), 1);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an ASSERT ended SetUp early, so the handle may still
        // be null here.
        if (printer_)
            ClosePrinter(printer_);
        EngineFixture::TearDown();
    }
    // The private part's u16 at an offset.
    static void PutWord(DriverDevmode *dm, DWORD offset, WORD v) { std::memcpy(dm->driverPrivate + offset, &v, 2); }
    // The size is passed by value, so the size the conversion writes back is lost. Tests of that
    // size call dmv_ConvertDevmode directly.
    INT Convert(const DEVMODEW *in, DriverDevmode *out, DWORD size = DRIVER_DEVMODE_SIZE,
                DWORD mode = DMV_CDM_CONVERT)
    {
        return dmv_ConvertDevmode(TEXT("Office"), session_, in, out ? &out->dm : nullptr, &size, mode);
    }

    HANDLE printer_ = nullptr;
};

TEST_F(Lifecycle, ColourModeRulesOfReads)
{
    // The stored values are all nonzero, so a 0 read back below comes from a colour-mode rule and
    // not from an empty field.
    Set(ITEM_COLOR_MATCHING, 2);
    Set(ITEM_COLOR_WORD_FIRST, 7);
    Set(ITEM_BLACK_PRINT, 3);
    struct Case {
        INT colour;
        WORD item;
        ULONGLONG value;
    } cases[] = {{1, ITEM_COLOR_WORD_FIRST, 0},
                 {1, ITEM_BLACK_PRINT, 3},
                 {0, ITEM_COLOR_WORD_FIRST, 7},
                 {0, ITEM_BLACK_PRINT, 0}};
    // The rules mask on reading and leave the stored value alone. Colour mode 1 hides the 7 of
    // ITEM_COLOR_WORD_FIRST in the first row, and the third row gets it back just by setting the
    // mode to 0. ITEM_BLACK_PRINT works the other way round and reads 0 in mode 0.
    for (const Case &c : cases) {
        Set(ITEM_COLOR_MODE, c.colour);
        EXPECT_EQ(c.value, dmv_GetValueOrMinusOne(Doc(), Dev(), c.item)) << c.colour << " " << c.item;
    }
    // This item depends on the print quality in the same way: the stored 5 reads as 0 at 300 and
    // as 5 at 600.
    Set(ITEM_AT_600_DPI, 5);
    Set(ITEM_DM_PRINT_QUALITY, 300);
    EXPECT_EQ(0u, dmv_GetValueOrMinusOne(Doc(), Dev(), ITEM_AT_600_DPI));
    Set(ITEM_DM_PRINT_QUALITY, 600);
    EXPECT_EQ(5u, dmv_GetValueOrMinusOne(Doc(), Dev(), ITEM_AT_600_DPI));
    Set(ITEM_HEADER_MODE, 1);
    EXPECT_EQ(0x1010802u, dmv_GetValueOrMinusOne(Doc(), Dev(), ITEM_STREAM_VERSION));
    // A document item without its block fails.
    EXPECT_EQ(0xFFFFFFFFu, dmv_GetValueOrMinusOne(nullptr, Dev(), ITEM_COLOR_WORD_FIRST));
}

TEST_F(Lifecycle, ConvertSizeAndModeRules)
{
    auto in = std::make_unique<DriverDevmode>(Doc()->devmode);
    auto out = std::make_unique<DriverDevmode>();
    // The needed size is 1548 and comes back in each row, also when the buffer is larger or the
    // mode is refused. One byte less gives -1, while a mode other than the two named ones gives -2
    // even with enough room.
    struct Case {
        DWORD size;
        DWORD mode;
        INT result;
        DWORD sizeAfter;
        DWORD error;
    } cases[] = {
        {1547, DMV_CDM_CONVERT, -1, 1548, ERROR_INSUFFICIENT_BUFFER},
        {0, DMV_CDM_CONVERT, -1, 1548, ERROR_INSUFFICIENT_BUFFER},
        {1548, DMV_CDM_CONVERT, 2, 1548, 0xdeadbeef},
        {1549, DMV_CDM_CONVERT, 2, 1548, 0xdeadbeef},
        {1547, DMV_CDM_DRIVER_DEFAULT, -1, 1548, ERROR_INSUFFICIENT_BUFFER},
        {1548, DMV_CDM_DRIVER_DEFAULT, 3, 1548, 0xdeadbeef},
        {1548, 2, -2, 1548, 0xdeadbeef},
        {1548, 3, -2, 1548, 0xdeadbeef},
        {1548, 0, -2, 1548, 0xdeadbeef},
    };
    for (const Case &c : cases) {
        DWORD size = c.size;
        // A marker value in the last error shows whether the call set it. A short buffer replaces
        // it, but a refused mode leaves it as it was.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(c.result, dmv_ConvertDevmode(TEXT("Office"), session_, &in->dm, &out->dm, &size, c.mode))
            << c.size << " " << c.mode;
        EXPECT_EQ(c.sizeAfter, size);
        // The last error is compared for failures only, so the error column means nothing in rows
        // with result 2 or 3.
        if (c.result < 0) {
            EXPECT_EQ(c.error, GetLastError());
        }
    }
    // Unlike a refused mode, a missing size pointer gives -2 and also sets the last error.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(-2, dmv_ConvertDevmode(TEXT("Office"), session_, &in->dm, &out->dm, nullptr, DMV_CDM_CONVERT));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    DWORD size = 1548;
    EXPECT_EQ(-2, dmv_ConvertDevmode(TEXT("Office"), nullptr, &in->dm, &out->dm, &size, DMV_CDM_CONVERT));
    EXPECT_EQ(-2, dmv_ConvertDevmode(TEXT("Office"), session_, nullptr, &out->dm, &size, DMV_CDM_CONVERT));
}

TEST_F(Lifecycle, StoredDevmodesByVersion)
{
    // Orientation 2 marks the user's own settings and must be set before the copy below is taken.
    // It has to survive an upgrade and a plain copy.
    Set(ITEM_DM_ORIENTATION, 2);
    const DriverDevmode own = Doc()->devmode;
    DocumentSettings defaults;
    ASSERT_EQ(1, itm_BuildDefaultSettings(session_, &defaults, nullptr, TEXT("Office")));
    // The format word is looked at together with the layout. Layout 0x5010 is upgraded when the
    // format is the older 0x2100, but gives defaults when the format claims to be current. Layout
    // 0x4005 gives defaults even with the older format, and so does a dmDriverExtra that is too
    // small or too large.
    struct Case {
        const char *what;
        WORD layout;
        WORD format;
        const char16_t *name;  // null keeps the model name
        WORD driverExtra;
        INT result;            // 1 upgraded, 2 copied, 3 defaults
    } cases[] = {
        {"own", SETTINGS_LAYOUT_VERSION, SETTINGS_CONFIG_STAMP, nullptr, DRIVER_DEVMODE_EXTRA, 2},
        {"name in other case", SETTINGS_LAYOUT_VERSION, SETTINGS_CONFIG_STAMP, u"BRENNA TEST 1", DRIVER_DEVMODE_EXTRA, 2},
        {"other model", SETTINGS_LAYOUT_VERSION, SETTINGS_CONFIG_STAMP, u"Other Model", DRIVER_DEVMODE_EXTRA, 3},
        {"older layout, current format", 0x5010, SETTINGS_CONFIG_STAMP, nullptr, DRIVER_DEVMODE_EXTRA, 3},
        {"newer format", SETTINGS_LAYOUT_VERSION, 0x2200, nullptr, DRIVER_DEVMODE_EXTRA, 3},
        {"older format", 0x5010, 0x2100, nullptr, DRIVER_DEVMODE_EXTRA, 1},
        {"old field layout", 0x4005, 0x2100, nullptr, DRIVER_DEVMODE_EXTRA, 3},
        {"short dmDriverExtra", SETTINGS_LAYOUT_VERSION, SETTINGS_CONFIG_STAMP, nullptr, 40, 3},
        {"larger dmDriverExtra", SETTINGS_LAYOUT_VERSION, SETTINGS_CONFIG_STAMP, nullptr, 1400, 3},
    };
    for (const Case &c : cases) {
        // The buffer is larger than a DriverDevmode because one row claims 1400 private bytes.
        // Zero filling gives whatever lies behind the copied block a known content.
        std::vector<BYTE> bytes(4096, 0);
        std::memcpy(bytes.data(), &own, sizeof(own));
        DriverDevmode *in = reinterpret_cast<DriverDevmode *>(bytes.data());
        // The private part starts with the layout word at 0 and the format word at 2. The model
        // name follows at 4 as UTF-16.
        PutWord(in, 0, c.layout);
        PutWord(in, 2, c.format);
        if (c.name) {
            // The name is copied without its terminator, so the 64 bytes are cleared first. "Other
            // Model" fills 22 of them, and the zeros behind it end the string and remove the rest
            // of the old name.
            std::memset(in->driverPrivate + 4, 0, 64);
            std::memcpy(in->driverPrivate + 4, c.name, std::char_traits<char16_t>::length(c.name) * 2);
        }
        in->dm.dmDriverExtra = c.driverExtra;
        auto out = std::make_unique<DriverDevmode>();
        EXPECT_EQ(c.result, Convert(&in->dm, out.get())) << c.what;
        // Defaults must match byte for byte, so no field of the rejected input may leak into the
        // output.
        if (c.result == 3) {
            EXPECT_EQ(0, std::memcmp(out.get(), &defaults.devmode, sizeof(DriverDevmode))) << c.what;
        } else {
            EXPECT_EQ(2, Get(ITEM_DM_ORIENTATION, reinterpret_cast<DocumentSettings *>(bytes.data()))) << c.what;
            // Get reads a DocumentSettings, which begins with the DEVMODE, so the result is copied
            // back into the buffer to be read the same way as the input.
            std::memcpy(bytes.data(), out.get(), sizeof(DriverDevmode));
            EXPECT_EQ(2, Get(ITEM_DM_ORIENTATION, reinterpret_cast<DocumentSettings *>(bytes.data()))) << c.what;
            // An upgraded block must carry the current layout and stamp, or the next conversion
            // would treat it as old again.
            EXPECT_EQ(SETTINGS_LAYOUT_VERSION,
                      Get(ITEM_PRIVATE_LAYOUT_WORD, reinterpret_cast<DocumentSettings *>(bytes.data())));
            EXPECT_EQ(SETTINGS_CONFIG_STAMP,
                      Get(ITEM_PRIVATE_CONFIG_STAMP, reinterpret_cast<DocumentSettings *>(bytes.data())));
        }
    }
}

TEST_F(Lifecycle, DeviceSettingsByVersion)
{
    Set(ITEM_UI_LANGUAGE, 77);
    const DeviceSettings own = *Dev();
    DeviceSettings defaults;
    ASSERT_EQ(1, itm_BuildDefaultSettings(session_, nullptr, &defaults, TEXT("DummyName")));
    // Result 1 keeps the block, 0 upgrades it and 2 replaces it with defaults. Unlike the DEVMODE,
    // an older format is upgraded here from layouts as low as 0x0100, provided the recorded size
    // fits: 5000 and 900 both end in defaults.
    struct Case {
        const char *what;
        WORD format;
        WORD layout;
        WORD size;
        INT result;
    } cases[] = {
        {"own", DMV_FORMAT_WORD, DMV_LAYOUT_WORD, DEVICE_SETTINGS_SIZE, 1},
        {"current format, other layout", DMV_FORMAT_WORD, 0x5010, DEVICE_SETTINGS_SIZE, 2},
        {"newer format", 0x2200, DMV_LAYOUT_WORD, DEVICE_SETTINGS_SIZE, 2},
        {"older format", 0x2100, 0x5010, DEVICE_SETTINGS_SIZE, 0},
        {"older format, oversized", 0x2100, 0x5010, 5000, 2},
        {"layout 0x4006", 0x2100, 0x4006, DEVICE_SETTINGS_SIZE, 0},
        {"layout 0x4005", 0x2100, 0x4005, DEVICE_SETTINGS_SIZE, 0},
        {"layout 0x4002", 0x2100, 0x4002, DEVICE_SETTINGS_SIZE, 0},
        {"layout 0x3000", 0x2100, 0x3000, DEVICE_SETTINGS_SIZE, 0},
        {"layout 0x0100", 0x2100, 0x0100, DEVICE_SETTINGS_SIZE, 0},
        {"layout 0x0100, short", 0x2100, 0x0100, 900, 2},
    };
    for (const Case &c : cases) {
        DeviceSettings stored = own;
        // Set writes to the fixture's device block, so dev_ is pointed at the local copy for three
        // calls. Both release calls are needed: the first keeps the real block from being deleted,
        // the second keeps dev_ from deleting a stack object. Nothing may leave the loop body in
        // between.
        DeviceSettings *keep = dev_.release();
        dev_.reset(&stored);
        Set(ITEM_DEVICE_CONFIG_STAMP, c.format);
        Set(ITEM_DEVICE_LAYOUT_WORD, c.layout);
        Set(ITEM_DEVICE_SIZE, c.size);
        (void)dev_.release();
        dev_.reset(keep);
        DeviceSettings out;
        // The filler makes bytes that the migration does not write show up in the comparison with
        // the defaults.
        std::memset(&out, 0xAB, sizeof(out));
        EXPECT_EQ(c.result, dmv_MigrateDeviceSettings(&stored, &out, session_)) << c.what;
        if (c.result == 2)
            EXPECT_EQ(0, std::memcmp(&out, &defaults, sizeof(out))) << c.what;
        else
            EXPECT_EQ(DMV_FORMAT_WORD, dmv_GetValueOrMinusOne(nullptr, &out, ITEM_DEVICE_CONFIG_STAMP)) << c.what;
        // The language is checked only for upgrades from layout 0x5000 on, which in this table is
        // the row with 0x5010.
        if (c.result == 0 && c.layout >= 0x5000) {
            EXPECT_EQ(77u, dmv_GetValueOrMinusOne(nullptr, &out, ITEM_UI_LANGUAGE)) << c.what;
        }
    }
    EXPECT_EQ(-1, dmv_MigrateDeviceSettings(nullptr, Dev(), session_));
}

TEST_F(Lifecycle, LoadAndSaveKeepTheUsersFields)
{
    // Nothing stored: the model defaults.
    DeviceSettings loaded;
    ASSERT_EQ(1, dmv_LoadDeviceSettings(printer_, &loaded, session_));
    EXPECT_EQ(DMV_FORMAT_WORD, dmv_GetValueOrMinusOne(nullptr, &loaded, ITEM_DEVICE_CONFIG_STAMP));
    // Saving leaves the caller's user field and stores the block without it.
    std::u16string userName = u"alice";
    ValueSlot slot;
    slot.pointer = (void *)userName.c_str();
    ASSERT_EQ(1, itm_SetItemValue(ITEM_USER_ID, nullptr, Dev(), -1, ITEM_TYPE_STRING, &slot));
    // The snapshot is taken after the user name is set, so the comparison below also proves that
    // saving leaves that name in the caller's block.
    const DeviceSettings before = *Dev();
    HANDLE admin = nullptr;
    // Saving needs a handle opened with this access; printer_ was opened without it.
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string name = u"Office";
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &admin, &all));
    EXPECT_EQ(0, dmv_SaveDeviceSettings(printer_, Dev(), session_, 1));  // a handle that may not write
    ASSERT_EQ(1, dmv_SaveDeviceSettings(admin, Dev(), session_, 1));
    ClosePrinter(admin);
    EXPECT_EQ(0, std::memcmp(&before, Dev(), sizeof(before)));
    void *holder = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(sto_ReadChunkedData(printer_, &size, CHUNK_PRINTER_DATA, 0, &holder, FALSE));
    ASSERT_EQ(DEVICE_SETTINGS_SIZE, size);
    // A text item comes back as a pointer in the number, so the string must be compared before
    // GlobalFree releases the block that was read.
    ULONGLONG text = dmv_GetValueOrMinusOne(nullptr, (DeviceSettings *)holder, ITEM_USER_ID);
    ASSERT_NE(0xFFFFFFFFull, text);
    EXPECT_NE(u"alice", std::u16string((const char16_t *)(ULONG_PTR)text));
    GlobalFree(holder);
    EXPECT_EQ(0, dmv_SaveDeviceSettings(printer_, Dev(), session_, 0));
}

} // namespace
